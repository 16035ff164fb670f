// Appearance streams written per mode and state, saved incrementally and
// read back by qpdf; a stream two annotations show is not rewritten.
#include "framework/annot/rf_appearance.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>

#include "../document/docmodel_fixture.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"

using namespace docfix;

namespace {

// Builds a small PDF with four annotations and three ready-made streams, changes their appearances
// through CMKA_Appearance, saves, and reads the result back with qpdf. While the document is open
// the checks ask the same objects that were written; after the save they look only at the file, so
// both the memory state and the saved form are covered. Object numbers tie the halves together:
// those of the new streams are carried out of the block in which the document is open. The
// annotations stand for the cases no appearance, a dictionary of states, and one stream shared by
// two.
Json::Value QpdfObjects(const std::string& path) {
  std::string text;
  vxtest::RunCommand("qpdf --json --json-key=qpdf " + vxtest::ShellQuote(path) + " 2>/dev/null",
                     &text);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  if (!Json::parseFromStream(builder, in, &root, &errors)) return Json::Value();
  return root["qpdf"][1];
}

// ref is in qpdf's form, "8 0 R". An unknown object or one that is not a stream gives a null
// value, since the map is const and nothing is added to it.
Json::Value StreamDict(const Json::Value& objects, const std::string& ref) {
  std::string key = "obj:" + ref;
  return objects[key]["stream"]["dict"];
}

// The bytes as stored, without decoding. A null stream and one without data in memory both read as
// an empty string, so a missing stream shows up as a failed comparison.
std::string Data(pdf_stream* s) {
  const unsigned char* p = s ? s->GetMemoryData() : nullptr;
  return p ? std::string((const char*)p, s->GetRawSize()) : std::string();
}

// The object must exist; the result of the lookup is used unchecked.
pdf_dictionary* AnnotDict(pdf_document* doc, int num) {
  return doc->GetIndirectObject(num)->GetDict();
}

const char* kStream = "<< /Length 3 >>\nstream\nold\nendstream";

TEST(Appearance, WritesPerModeAndState) {
  VX_REQUIRE_TOOL("qpdf");
  // The annotations become objects 4 to 7 in the order given and the streams 8 to 10, which is
  // what the references inside the texts rely on.
  std::string path = WriteDoc(
      "ap_write.pdf", {"4 0 R 5 0 R 6 0 R 7 0 R"},
      {"<< /Type /Annot /Subtype /Square /Rect [10 20 110 70] /P 3 0 R >>",
       "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /P 3 0 R /AS /On "
       "/AP << /N << /On 8 0 R /Off 9 0 R >> >> >>",
       "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /P 3 0 R /AP << /N 10 0 R >> >>",
       "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /P 3 0 R /AP << /N 10 0 R >> >>",
       kStream, kStream, kStream});
  // Declared outside the block because the file is examined after the document is closed.
  int first_num = 0, shared_new = 0;
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    pdf_document* doc = d.doc->GetPDFDocument();
    CMKA_Appearance::MKA_APPARAM param;
    // The same box as the /Rect [10 20 110 70] of annotation 4, in the constructor's order of
    // left, right, bottom, top.
    param.bbox = pdf_rect(10, 110, 20, 70);
    param.procSets.Add("PDF");
    param.extGStateName = "TEGS";
    param.opacity = 0.5f;
    const char* content = "0 0 1 rg 10 20 100 50 re f";

    // No AP yet: one new stream, linked as N.
    CMKA_Appearance plain(AnnotDict(doc, 4), doc);
    EXPECT_EQ(plain.GetAP(CMKA_Appearance::MKA_AP_NORMAL, ""), nullptr);
    // 26 is the length of content without its closing zero and has to follow any change to that
    // text.
    ASSERT_EQ(plain.WriteAP((const unsigned char*)content, 26, &param,
                            CMKA_Appearance::MKA_AP_NORMAL, ""),
              1);
    pdf_stream* made = plain.GetAP(CMKA_Appearance::MKA_AP_NORMAL, "");
    ASSERT_NE(made, nullptr);
    first_num = (int)made->GetObjNum();
    EXPECT_EQ(Data(made), content);
    // A mode that was not written reads as null; the normal appearance does not stand in for it.
    EXPECT_EQ(plain.GetAP(CMKA_Appearance::MKA_AP_DOWN, ""), nullptr);
    // A second write rewrites the same stream: no new object.
    uint32_t last = doc->GetLastObjNum();
    ASSERT_EQ(
        plain.WriteAP((const unsigned char*)"n", 1, &param, CMKA_Appearance::MKA_AP_NORMAL, ""), 1);
    // The last object number shows reuse: a replacement stream would have raised it.
    EXPECT_EQ(doc->GetLastObjNum(), last);
    EXPECT_EQ(Data(plain.GetAP(CMKA_Appearance::MKA_AP_NORMAL, "")), "n");
    ASSERT_NE(plain.GetResourceDict(CMKA_Appearance::MKA_AP_NORMAL, ""), nullptr);

    // States: On is rewritten, Off stays; the box reaches both.
    CMKA_Appearance states(AnnotDict(doc, 5), doc);
    // Stream 9 was written without /Resources, and asking for them does not create any.
    EXPECT_EQ(states.GetResourceDict(CMKA_Appearance::MKA_AP_NORMAL, "Off"), nullptr);
    EXPECT_EQ(states.GetAP(CMKA_Appearance::MKA_AP_NORMAL, "Maybe"), nullptr);
    ASSERT_EQ(
        states.WriteAP((const unsigned char*)"on", 2, &param, CMKA_Appearance::MKA_AP_NORMAL, "On"),
        1);
    // The state's stream keeps its number 8, so the reference in the annotation stays valid.
    EXPECT_EQ(states.GetAP(CMKA_Appearance::MKA_AP_NORMAL, "On")->GetObjNum(), 8u);
    EXPECT_EQ(states.SetBBox(pdf_rect(0, 5, 0, 6)), 1);
    // An empty state cannot replace a dictionary of states; a non-stream
    // object cannot be an appearance.
    EXPECT_EQ(states.SetAP(9u, CMKA_Appearance::MKA_AP_NORMAL, ""), 0);
    EXPECT_EQ(states.SetAP(4u, CMKA_Appearance::MKA_AP_DOWN, ""), 0);
    // Links the existing stream 9 under the down mode as well, creating the /D dictionary that the
    // saved file must show.
    EXPECT_EQ(states.SetAP(9u, CMKA_Appearance::MKA_AP_DOWN, "Off"), 1);

    // Stream 10 is shown by annotations 6 and 7: 6 gets its own.
    CMKA_Appearance shared(AnnotDict(doc, 6), doc);
    ASSERT_EQ(
        shared.WriteAP((const unsigned char*)"mine", 4, &param, CMKA_Appearance::MKA_AP_NORMAL, ""),
        1);
    shared_new = (int)shared.GetAP(CMKA_Appearance::MKA_AP_NORMAL, "")->GetObjNum();
    EXPECT_NE(shared_new, 10);
    // Annotation 7 must still point to the old stream, or writing for one annotation would have
    // changed the look of the other.
    EXPECT_EQ(AnnotDict(doc, 7)->GetDict("AP")->GetStream("N")->GetObjNum(), 10u);
    // Saves to the path the document was opened from, the same one that qpdf reads below.
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  std::string report;
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(path) + " 2>&1", &report), 0)
      << report;
  Json::Value objects = QpdfObjects(path);
  Json::Value form = StreamDict(objects, std::to_string(first_num) + " 0 R");
  EXPECT_EQ(form["/Type"].asString(), "/XObject");
  EXPECT_EQ(form["/Subtype"].asString(), "/Form");
  EXPECT_EQ(form["/FormType"].asInt(), 1);
  Json::Value matrix(Json::arrayValue);
  // The matrix moves the lower left corner of the box, (10, 20), to the origin.
  for (int v : {1, 0, 0, 1, -10, -20}) matrix.append(v);
  EXPECT_EQ(form["/Matrix"], matrix);
  EXPECT_EQ(form["/Resources"]["/ProcSet"][0].asString(), "/PDF");
  Json::Value gs = form["/Resources"]["/ExtGState"]["/TEGS"];
  EXPECT_EQ(gs["/Type"].asString(), "/ExtGState");
  // 0.5 is exact in binary, so the float given as opacity compares equal after the trip through
  // text.
  EXPECT_EQ(gs["/CA"].asDouble(), 0.5);
  EXPECT_EQ(gs["/ca"].asDouble(), 0.5);
  EXPECT_EQ(gs["/AIS"].asBool(), false);
  EXPECT_EQ(objects["obj:4 0 R"]["value"]["/AP"]["/N"].asString(),
            std::to_string(first_num) + " 0 R");
  Json::Value box(Json::arrayValue);
  // The PDF order is left, bottom, right, top, so pdf_rect(0, 5, 0, 6) is stored as [0 0 5 6].
  for (int v : {0, 0, 5, 6}) box.append(v);
  EXPECT_EQ(StreamDict(objects, "8 0 R")["/BBox"], box);
  EXPECT_EQ(StreamDict(objects, "9 0 R")["/BBox"], box);
  EXPECT_EQ(objects["obj:5 0 R"]["value"]["/AP"]["/D"]["/Off"].asString(), "9 0 R");
  EXPECT_EQ(objects["obj:6 0 R"]["value"]["/AP"]["/N"].asString(),
            std::to_string(shared_new) + " 0 R");
  EXPECT_EQ(objects["obj:7 0 R"]["value"]["/AP"]["/N"].asString(), "10 0 R");
  // Had the shared stream been written to, it would now have a /BBox; it began without one.
  EXPECT_FALSE(StreamDict(objects, "10 0 R").isMember("/BBox"));
  std::string data;
  vxtest::RunCommand("qpdf --show-object=10 --raw-stream-data " + vxtest::ShellQuote(path), &data);
  EXPECT_EQ(data, "old");
  data.clear();
  // Asks for decoded data, so the check holds whether or not the save compressed the new stream.
  vxtest::RunCommand("qpdf --show-object=" + std::to_string(shared_new) +
                         " --filtered-stream-data " + vxtest::ShellQuote(path),
                     &data);
  EXPECT_EQ(data, "mine");
}

}  // namespace
