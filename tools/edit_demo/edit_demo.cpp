// edit_demo OUT.pdf: writes a one-page file whose content is the appearance
// text of two edits laid out over a font map: a multi-line edit holding
// "Hello (World)" and a Chinese line, and a comb of five cells. The fonts are
// the ones the map picked, listed under its aliases (Helvetica_00,
// SimSun_86), so outside tools can check what the engine wrote.
#include <stdio.h>

#include <string>

#include "PDFEdit/vxe_edit.h"
#include "PDFEdit/vxe_fontmap.h"
#include "edit_demo_edits.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_memory.h"

namespace {

// The edit's characters as a text object, in black; a comb's characters
// each at their own cell, the others a line at a time.
std::string EditText(IVXE_Edit* edit) {
  int continuous = edit->GetCharArray() > 0 ? 0 : 1;
  vx_string ap = IVXE_Edit::GetEditAppearanceStream(edit, vx_gpoint(), nullptr, continuous, 0);
  return "BT\n0 g\n" + std::string(ap.c_str(), ap.GetLength()) + "ET\n";
}

int Run(const char* out) {
  CVXE_FontMap map;
  map.Initial(nullptr);
  pdf_document* doc = map.GetDocument();
  if (!doc) {
    fprintf(stderr, "edit_demo: no document to write into\n");
    return 1;
  }
  IVXE_Edit* lines = MakeDemoLines(&map);
  IVXE_Edit* comb = MakeDemoComb(&map);

  std::string content = EditText(lines) + EditText(comb);
  pdf_dictionary* page = doc->CreateNewPage(0);
  pdf_array* box = new pdf_array;
  box->AddInteger(0);
  box->AddInteger(0);
  box->AddInteger(300);
  box->AddInteger(200);
  page->SetAt("MediaBox", box);
  pdf_dictionary* fonts = new pdf_dictionary;
  for (int i = 0; i < map.GetFontMapCount(); i++) {
    pdf_font* font = map.GetPDFFont(i);
    if (!font || !font->GetFontDict()) continue;
    fonts->SetAtReference(map.GetPDFFontAlias(i), doc, font->GetFontDict()->GetObjNum());
  }
  pdf_dictionary* resources = new pdf_dictionary;
  resources->SetAt("Font", fonts);
  page->SetAt("Resources", resources);
  pdf_stream* stream = new pdf_stream(nullptr, 0, new pdf_dictionary);
  stream->SetData(reinterpret_cast<const unsigned char*>(content.data()),
                  static_cast<uint32_t>(content.size()), FALSE, FALSE);
  page->SetAtReference("Contents", doc, doc->AddIndirectObject(stream));

  IVXE_Edit::DelEdit(lines);
  IVXE_Edit::DelEdit(comb);
  pdf_creator creator(doc);
  if (!creator.Create(out)) {
    fprintf(stderr, "edit_demo: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: edit_demo OUT.pdf\n");
    return 2;
  }
  vx_context::Create();
  int rc = Run(argv[1]);
  vx_context::Destroy();
  return rc;
}
