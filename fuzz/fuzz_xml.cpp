// Fuzz entry point of both XML readers: the element-tree parser (then the
// composer, whose output must read back to the same tree shape) and the
// libxml2 document interface (then its saved and canonical forms).
#include <stddef.h>
#include <stdint.h>

#include "vx/vx_stream.h"
#include "vx/vx_xml.h"
#include "vx/vx_xml2.h"

static int CountNodes(vx_xml_element* e) {
  int n = 1;
  for (int i = 0; i < e->CountChildren(); ++i)
    if (vx_xml_element* c = e->GetElement(static_cast<unsigned int>(i))) n += CountNodes(c);
  return n;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  if (size > (1u << 20)) return 0;
  vx_xml_element* root =
      vx_xml_element::Parse(data, static_cast<unsigned int>(size), static_cast<int>(size & 1));
  if (root) {
    vx_string text = root->OutputStream();
    vx_xml_element* again =
        vx_xml_element::Parse(text.c_str(), static_cast<unsigned int>(text.GetLength()));
    VX_ASSERT(again != nullptr);
    VX_ASSERT(CountNodes(again) == CountNodes(root));
    delete again;
    delete root;
  }

  VXXML2_Init();
  vxi_stream_reader* reader =
      vxi_stream_reader::CreateMemoryStreamReader(const_cast<unsigned char*>(data), size, 0);
  if (!reader) return 0;
  vxi_xml2_doc* doc = (size & 2) ? vxi_xml2_doc::ParseHTML(reader) : vxi_xml2_doc::Parse(reader);
  delete reader;
  if (doc) {
    vxi_stream_writer* w = vxi_stream_writer::CreateMemoryStreamWriter();
    vxi_xml2_doc::Save(doc, w);
    vxi_xml2_doc::SaveCanonical(doc, w);
    delete w;
    vxi_xml2_node* r = doc->GetRootElement();
    if (r->CountNodes()) r->GetNode(0)->SetAttrUnicodeString("k", L"v&");
    delete doc;
  }
  return 0;
}
