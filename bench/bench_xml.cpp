// XML parse speed: our element-tree parser and libxml2's own parser (with
// and without our wrapper tree) on the same documents.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <string>

#include "bench_check.h"
#include "vx/vx_stream.h"
#include "vx/vx_xml.h"
#include "vx/vx_xml2.h"

namespace {

// A form-data-like document: many small elements with attributes and text.
const std::string& FormDoc() {
  // Built once, on the first call, and shared by reference afterwards. The benchmarks fetch it
  // before their timed loops, so building the text is never measured.
  static const std::string doc = [] {
    std::string d =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xfa:data xmlns:xfa=\"urn:xfa\">\n";
    for (int i = 0; i < 5000; ++i) {
      d += "  <field name=\"visit_" + std::to_string(i) + "\" type=\"text\" required=\"true\">";
      // The entity and the two-byte UTF-8 character in each field make the parser decode text
      // rather than only copy it.
      d += "Patient reported &amp; confirmed value " + std::to_string(i * 7) +
           " caf\xC3\xA9</field>\n";
    }
    d += "</xfa:data>\n";
    return d;
  }();
  return doc;
}

// A text-heavy document: few elements, long runs of text.
const std::string& TextDoc() {
  static const std::string doc = [] {
    std::string d = "<doc>";
    for (int i = 0; i < 200; ++i) {
      d += "<p>";
      // The sentence is 57 bytes, so a paragraph holds 2,280 bytes of text and the 200 paragraphs
      // with their tags come to 457,411 bytes.
      for (int k = 0; k < 40; ++k) d += "Lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
      d += "</p>";
    }
    d += "</doc>";
    return d;
  }();
  return doc;
}

const std::string& Doc(int which) { return which == 0 ? FormDoc() : TextDoc(); }

void BM_VX_XmlParse(benchmark::State& state) {
  const std::string& doc = Doc(int(state.range(0)));
  bench_check check(state);
  for (auto _ : state) {
    vx_xml_element* root = vx_xml_element::Parse(doc.data(), unsigned(doc.size()));
    check.Add(root ? root->CountChildren() : 0);
    // Freeing the tree is inside the timed loop, so the figure covers building and tearing down.
    delete root;
  }
  check.ExpectSame("top-level elements");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

void BM_Libxml2_ReadMemory(benchmark::State& state) {
  const std::string& doc = Doc(int(state.range(0)));
  // Runs ahead of the loop so that library set-up is not counted as parsing.
  VXXML2_Init();
  bench_check check(state);
  for (auto _ : state) {
    xmlDocPtr d = xmlReadMemory(doc.data(), int(doc.size()), nullptr, nullptr, XML_PARSE_NONET);
    // A failed parse or a missing root counts as 0; otherwise this is 5,000 for the form document
    // and 200 for the text one.
    check.Add(d && xmlDocGetRootElement(d) ? xmlChildElementCount(xmlDocGetRootElement(d)) : 0);
    xmlFreeDoc(d);
  }
  check.ExpectSame("top-level elements");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

void BM_VX_Xml2Parse(benchmark::State& state) {
  const std::string& doc = Doc(int(state.range(0)));
  VXXML2_Init();
  bench_check check(state);
  for (auto _ : state) {
    vxi_stream_reader* r = vxi_stream_reader::CreateMemoryStreamReader(
        reinterpret_cast<unsigned char*>(const_cast<char*>(doc.data())), doc.size(), 0);
    vxi_xml2_doc* d = vxi_xml2_doc::Parse(r);
    // Adds 1 for a document with a root and 0 otherwise, which is why the check below expects 1.
    check.Add(d && d->GetRootElement());
    // The document is deleted before the reader it was parsed from.
    delete d;
    delete r;
  }
  check.Expect(1, "documents parsed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

void BM_VX_XmlCompose(benchmark::State& state) {
  const std::string& doc = Doc(int(state.range(0)));
  // Parsed once outside the loop, so only writing the tree out is timed.
  vx_xml_element* root = vx_xml_element::Parse(doc.data(), unsigned(doc.size()));
  bench_check check(state);
  for (auto _ : state) {
    vx_string out = root->OutputStream();
    check.Add(out.GetLength());
  }
  check.ExpectSame("characters");
  delete root;
  // Counts the bytes of the source document, not of the output, which keeps the rate on the same
  // scale as the parse rows.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

}  // namespace

// Argument 0: form-like document (~0.5 MB), 1: text-heavy document (~0.5 MB).
BENCHMARK(BM_VX_XmlParse)->Arg(0)->Arg(1);
BENCHMARK(BM_Libxml2_ReadMemory)->Arg(0)->Arg(1);
BENCHMARK(BM_VX_Xml2Parse)->Arg(0)->Arg(1);
BENCHMARK(BM_VX_XmlCompose)->Arg(0)->Arg(1);
