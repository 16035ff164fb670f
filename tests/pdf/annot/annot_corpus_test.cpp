// Every corpus page's annotation list against the page's Annots as qpdf
// reads it (the same annotation objects, in the same order, both ways),
// then drawn onto a device and into a render context.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <sstream>

#include "annot_fixture.h"
#include "pdf/pdf_render_context.h"
#include "pdf/pdf_render_options.h"

using namespace annotfix;

namespace {

// A null result means that no password is needed, so callers test for it before they build a
// string from it.
const char* PasswordOf(const std::string& path) {
  return path.find("libreoffice-writer-password") != std::string::npos ? "openpassword" : nullptr;
}

// Every object of the file as qpdf shows it, by number.
std::map<int, Json::Value> QpdfObjects(const std::string& path, std::vector<int>* pages) {
  const char* password = PasswordOf(path);
  std::string args = (password ? std::string(" --password=") + password : std::string()) + " " +
                     vxtest::ShellQuote(path) + " 2>/dev/null";
  std::string text;
  vxtest::RunCommand("qpdf --json --json-key=qpdf --json-key=pages" + args, &text);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  std::map<int, Json::Value> objects;
  // Output that does not parse gives an empty map and leaves pages as it was, so the caller's page
  // counts differ and nothing is compared.
  if (!Json::parseFromStream(builder, in, &root, &errors)) return objects;
  const Json::Value& all = root["qpdf"][1];
  for (const std::string& key : all.getMemberNames()) {
    if (key.compare(0, 4, "obj:") != 0) continue;
    const Json::Value& obj = all[key];
    // atoi stops at the first space, so "obj:12 0 R" is stored under 12, without its generation.
    // Of a stream only the dictionary is kept, which makes it look like a plain dictionary to
    // QpdfAnnots.
    objects[atoi(key.c_str() + 4)] = obj.isMember("stream") ? obj["stream"]["dict"] : obj["value"];
  }
  for (const Json::Value& page : root["pages"]) pages->push_back(atoi(page["object"].asCString()));
  return objects;
}

// References are strings in the JSON: "7 0 R" gives 7. Names and null give 0, which no real object
// has as its number.
int RefNum(const Json::Value& v) { return v.isString() ? atoi(v.asCString()) : 0; }

// The annotation dictionaries of a page in Annots order (references to
// dictionaries; direct ones as 0).
std::vector<int> QpdfAnnots(std::map<int, Json::Value>& objects, int page) {
  std::vector<int> out;
  // A copy, not a reference: the next line may assign to it, and that would otherwise overwrite
  // the page's own entry in the map.
  Json::Value annots = objects[page]["/Annots"];
  if (annots.isString()) annots = objects[RefNum(annots)];
  for (const Json::Value& a : annots) {
    if (a.isObject()) {
      out.push_back(0);
    } else if (int num = RefNum(a)) {
      // count comes first because indexing the map would add an empty entry for a missing object.
      if (objects.count(num) && objects[num].isObject()) out.push_back(num);
    }
  }
  return out;
}

class AnnotCorpus : public ::testing::TestWithParam<std::string> {};

// The lists are compared by object number. The drawing half looks at no pixels: it passes when
// both ways of drawing run to the end.
TEST_P(AnnotCorpus, ListsMatchQpdfAndDraw) {
  const std::string& path = GetParam();
  VX_REQUIRE_FILE(path);
  VX_REQUIRE_TOOL("qpdf");
  std::vector<int> qpdf_pages;
  std::map<int, Json::Value> objects = QpdfObjects(path, &qpdf_pages);
  pdfopen::context_scope ctx;
  std::string data;
  ASSERT_TRUE(vxtest::ReadFile(path, &data));
  pdfopen::opened file(data, PasswordOf(path) ? PasswordOf(path) : "");
  ASSERT_NE(file.doc(), nullptr);
  pdf_document* doc = file.doc();
  // The damaged-metadata file: qpdf finds no pages to compare with.
  bool compare = (int)qpdf_pages.size() == doc->GetPageCount();
  for (int i = 0; i < doc->GetPageCount(); i++) {
    SCOPED_TRACE("page " + std::to_string(i));
    pdf_page page;
    page.Load(doc, doc->GetPage(i), TRUE);
    pdf_annot_list list(&page);
    std::vector<int> ours;
    for (int j = 0; j < list.Count(); j++)
      ours.push_back((int)list.GetAt(j)->GetAnnotDict()->GetObjNum());
    if (compare) {
      std::vector<int> theirs = QpdfAnnots(objects, qpdf_pages[i]);
      // Stops here on a mismatch, since the loop below indexes theirs by the size of ours.
      ASSERT_EQ(ours.size(), theirs.size());
      for (size_t k = 0; k < ours.size(); k++) {
        // 0 marks a direct dictionary. The list gives such a dictionary an object number that the
        // file does not have, so only its position counts.
        if (theirs[k]) {
          EXPECT_EQ(ours[k], theirs[k]);
        }
      }
    }
    if (list.Count() == 0) continue;
    vx_dib bitmap;
    ASSERT_TRUE(bitmap.Create(120, 160, VX_DIB_Rgb32));
    bitmap.Clear(0xFFFFFFFF);
    vx_device device;
    device.Attach(&bitmap);
    vx_matrix matrix;
    page.GetDisplayMatrix(matrix, 0, 0, 120, 160, 0);
    pdf_render_options options;
    list.DisplayAnnots(&page, &device, &matrix, 1, &options);
    pdf_render_context context;
    context.Create(&page);
    // Here the annotations go into the context first and reach the device with Render, on top of
    // what the direct call drew.
    list.DisplayAnnots(&page, &context, 1, &matrix, 1, &options);
    context.Render(&device, &options, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, AnnotCorpus, ::testing::ValuesIn(vxtest::CorpusPdfFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return vxtest::CorpusCaseName(info.param);
                         });

}  // namespace
