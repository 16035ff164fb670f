// The markup base reads and writes the shared entries in the dictionary
// (checked by qpdf after an incremental save), and the DA editor keeps every
// byte it does not change.
#include "framework/annot/rf_markupannot.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>

#include "../document/docmodel_fixture.h"
#include "pdf/pdf_objects.h"

using namespace docfix;

namespace {

// Makes markup objects for Square annotations, as the modules' handlers do.
class markup_handler : public IRF_AnnotHandler {
 public:
  // Matches the /Subtype that Sq writes, so the Square annotations become CRF_MarkupAnnot objects,
  // which the dynamic_cast in Get depends on.
  vx_string GetType() const override { return "Square"; }
  CRF_Annot* NewAnnot(void* pdfAnnot, CRF_Page* page) override {
    return new CRF_MarkupAnnot((pdf_annot*)pdfAnnot, page);
  }
  // Pairs with the plain new in NewAnnot; change both together.
  void ReleaseAnnot(CRF_Annot* annot) override { delete annot; }
};

// Builds one annotation dictionary. Both arguments are pasted in unescaped, so name must hold no
// unbalanced parenthesis or backslash, and extra must be complete key and value pairs.
std::string Sq(const std::string& name, const std::string& extra) {
  return "<< /Type /Annot /Subtype /Square /Rect [10 10 30 30] /NM (" + name + ") " + extra + " >>";
}

// The handler is registered in the callback handed to open_doc, ahead of GetPage and LoadAnnots,
// because the annotation objects are made through it. The page stays null when the document did
// not open, so tests assert on it before using Get.
struct markup_doc {
  explicit markup_doc(const std::string& path)
      : d(path, [](CRF_Document* doc) { doc->RegisterAnnotHandler(new markup_handler); }) {
    if (d.doc) {
      page = d.doc->GetPage(0);
      page->LoadAnnots();
    }
  }
  // Returns the first annotation with this NM, or null when there is no page, no such name, or the
  // object is not a CRF_MarkupAnnot. The tests dereference the result directly, so a name used
  // there must appear in the WriteDoc list.
  CRF_MarkupAnnot* Get(const char* name) {
    for (int i = 0; page && i < page->CountAnnots(); i++)
      if (Name(page->GetAnnotAt(i)) == name)
        return dynamic_cast<CRF_MarkupAnnot*>(page->GetAnnotAt(i));
    return nullptr;
  }
  open_doc d;
  CRF_Page* page = nullptr;
};

// Gives the saved Square annotations as qpdf sees them, or a null value when its output does not
// parse. qpdf marks text strings with a "u:" prefix, so an annotation written with /NM (a) is
// found under "u:a".
Json::Value QpdfAnnots(const std::string& path) {
  std::string text;
  vxtest::RunCommand("qpdf --json --json-key=qpdf " + vxtest::ShellQuote(path) + " 2>/dev/null",
                     &text);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  if (!Json::parseFromStream(builder, in, &root, &errors)) return Json::Value();
  // Keyed by NM, so the table below can name them.
  Json::Value out;
  // The "qpdf" member is a two-element array: file information first, then the map of objects.
  const Json::Value& objects = root["qpdf"][1];
  for (const std::string& key : objects.getMemberNames()) {
    const Json::Value& obj = objects[key]["value"];
    // Stream objects carry "stream" instead of "value", so obj is null for them and isObject
    // filters them out before the lookups.
    if (obj.isObject() && obj["/Subtype"].asString() == "/Square") out[obj["/NM"].asString()] = obj;
  }
  return out;
}

TEST(MarkupAnnot, ReadsTheSharedEntries) {
  // The annotations take object numbers from 4 in list order. That makes "head" object 10, which
  // the /IRT entries of "member" and "review" point at; inserting a row before it means
  // renumbering those references.
  std::string path = WriteDoc(
      "markup_read.pdf", {"4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R"},
      {Sq("gray", "/C [0.5] /CA 1.7 /Rotate -90 /LE /OpenArrow /BS << /W 20 >>"),
       Sq("red", "/C [1 0 0] /CA 0.25 /LE [/Circle] /Border [0 0 2 5] /Subj (Hello)"),
       Sq("black", "/C [0 0 0 1] /LE [/Slash /Diamond] /BS << /S /X >> /Border [0 0 1 [3 2]]"),
       Sq("over", "/C [2 0 0] /Border [0 0 1] /BE << /S /C /I 2 >>"),
       Sq("short", "/C [0.1 0.2] /BS << /S /B >> /Border [0 0 1 []]"),
       Sq("cmyk", "/C [0.5 0 0 0.25] /Border 3"), Sq("head", "/CreationDate (D:20240102030405Z)"),
       Sq("member", "/IRT 10 0 R /RT /Group"), Sq("review", "/IRT 10 0 R /State /Accepted")});
  markup_doc m(path);
  ASSERT_NE(m.page, nullptr);
  ASSERT_EQ(m.page->CountAnnots(), 9);

  // Colours are packed with red in the low byte. Components are clamped and then truncated: 0.5 *
  // 255 = 127.5 gives 0x7F, and the 2 in "over" counts as 1. For "cmyk", red is 1 - (0.5 + 0.25) =
  // 0.25, or 0x3F, while green and blue are 0.75, or 0xBF, hence 0xBFBF3F.
  struct color_case {
    const char* name;
    int found;
    unsigned int color;
  } colors[] = {{"gray", 1, 0x7F7F7F}, {"red", 1, 0x0000FF},   {"black", 1, 0},
                {"over", 1, 0x0000FF}, {"short", 0, 0xABCDEF}, {"cmyk", 1, 0xBFBF3F},
                {"head", 0, 0xABCDEF}};
  for (const color_case& c : colors) {
    // A marker value: "short", with two components, and "head", with no /C, must leave it as it
    // is.
    unsigned int color = 0xABCDEF;
    EXPECT_EQ(m.Get(c.name)->GetColor(color), c.found) << c.name;
    EXPECT_EQ(color, c.color) << c.name;
  }

  float opacity = -1;
  EXPECT_EQ(m.Get("gray")->GetOpacity(opacity), 1);
  // The stored 1.7 is clamped to 1.
  EXPECT_FLOAT_EQ(opacity, 1.0f);
  EXPECT_EQ(m.Get("head")->GetOpacity(opacity), 0);
  int angle = 5;
  EXPECT_EQ(m.Get("gray")->GetRotate(angle), 1);
  // -90 is brought into the range of a full turn: -90 + 360 = 270.
  EXPECT_EQ(angle, 270);
  // Unlike GetColor, a failed GetRotate still writes its output: the 270 from the call before
  // becomes 0.
  EXPECT_EQ(m.Get("red")->GetRotate(angle), 0);
  EXPECT_EQ(angle, 0);
  vx_wstring subject;
  EXPECT_EQ(m.Get("red")->GetSubject(subject), 1);
  EXPECT_EQ(subject, vx_wstring(L"Hello"));

  // A single name under /LE counts for both ends, while a one-element array sets the start and
  // leaves the end at none. With no /LE the call reports 0 but still writes none to both outputs.
  struct le_case {
    const char* name;
    int found;
    MKA_LineEndStyle start, end;
  } ends[] = {{"gray", 1, MKA_LES_OPENARROW, MKA_LES_OPENARROW},
              {"red", 1, MKA_LES_CIRCLE, MKA_LES_NONE},
              {"black", 1, MKA_LES_SLASH, MKA_LES_DIAMOND},
              {"head", 0, MKA_LES_NONE, MKA_LES_NONE}};
  for (const le_case& c : ends) {
    // No row expects the butt style, so a getter that failed to write s or e would show up.
    MKA_LineEndStyle s = MKA_LES_BUTT, e = MKA_LES_BUTT, one = MKA_LES_BUTT;
    EXPECT_EQ(m.Get(c.name)->GetLineStyle(s, e), c.found) << c.name;
    EXPECT_EQ(s, c.start) << c.name;
    EXPECT_EQ(e, c.end) << c.name;
    m.Get(c.name)->GetLineStartingStyle(one);
    EXPECT_EQ(one, c.start) << c.name;
    m.Get(c.name)->GetLineEndingStyle(one);
    EXPECT_EQ(one, c.end) << c.name;
  }

  // Style and width are found separately. "over" has a width in its three-element /Border but no
  // style, and "short" has a style in /BS but no /W, so its width is reported as not found with
  // the default 1. The red row's width 2 is the third element of its /Border.
  struct border_case {
    const char* name;
    int style_found;
    MKA_BorderStyle style;
    int width_found, width;
  } borders[] = {
      {"gray", 1, MKA_BS_SOLID, 1, 12},   // BS without S is solid; W 20 clamps
      {"red", 1, MKA_BS_PLAIN, 1, 2},     // Border with a non-array fourth element
      {"black", 1, MKA_BS_DASHED, 0, 1},  // unknown S falls back to Border; BS without W
      {"over", 0, MKA_BS_SOLID, 1, 1},    // three-element Border
      {"short", 1, MKA_BS_BEVELED, 0, 1},
      {"cmyk", 1, MKA_BS_PLAIN, 0, 1},  // Border that is not an array
      {"head", 0, MKA_BS_SOLID, 0, 1},
  };
  for (const border_case& c : borders) {
    // No row expects these starting values, which shows that both outputs are written even when
    // the call returns 0.
    MKA_BorderStyle style = MKA_BS_UNDERLINE;
    int width = -7;
    EXPECT_EQ(m.Get(c.name)->GetBorderStyle(style), c.style_found) << c.name;
    EXPECT_EQ(style, c.style) << c.name;
    EXPECT_EQ(m.Get(c.name)->GetBorderWidth(width), c.width_found) << c.name;
    EXPECT_EQ(width, c.width) << c.name;
  }
  MKA_BorderEffect effect;
  int intensity = -1;
  EXPECT_EQ(m.Get("over")->GetBorderEffect(effect), 1);
  EXPECT_EQ(effect, MKA_BE_CLOUDY);
  EXPECT_EQ(m.Get("over")->GetCloudyIntensity(intensity), 1);
  EXPECT_EQ(intensity, 2);
  // "gray" has no /BE dictionary, so both the effect and its intensity are reported as absent.
  EXPECT_EQ(m.Get("gray")->GetBorderEffect(effect), 0);
  EXPECT_EQ(m.Get("gray")->GetCloudyIntensity(intensity), 0);

  pdf_datetime date;
  ASSERT_EQ(m.Get("head")->GetCreationDate(date), 1);
  EXPECT_EQ(date.year, 2024);
  EXPECT_EQ(m.Get("gray")->GetCreationDate(date), 0);

  // Groups and replies.
  CRF_MarkupAnnot* head = m.Get("head");
  CRF_MarkupAnnot* member = m.Get("member");
  CRF_MarkupAnnot* review = m.Get("review");
  // Nothing in the dictionary of "head" says it leads a group; it is a header only because
  // "member" refers to it with /RT /Group.
  EXPECT_EQ(head->IsHeader(), 1);
  EXPECT_EQ(head->IsGroup(), 1);
  EXPECT_EQ(member->IsGroup(), 1);
  EXPECT_EQ(member->IsHeader(), 0);
  EXPECT_EQ(member->GetHeader(), head);
  EXPECT_EQ(head->GetHeader(), head);
  // "member" has no /IT entry; the string expected here is the name under its /RT.
  EXPECT_EQ(member->GetIT(), vx_string("Group"));
  EXPECT_EQ(member->IsReply(), 0);
  EXPECT_EQ(review->IsReply(), 0);  // a review state is not a reply
  EXPECT_EQ(review->IsGroup(), 0);
  vx_array_tmpl<CRF_Annot*> members;
  // The header itself is not among the members it returns.
  head->GetGroupMembers(members);
  ASSERT_EQ(members.GetSize(), 1);
  EXPECT_EQ(members[0], member);
  EXPECT_EQ(head->UnGroup(), 0);  // a header stays
  // This ends the group, so the group checks above have to run first. With its only member gone,
  // "head" stops being a header on the next line.
  EXPECT_EQ(member->UnGroup(), 1);
  EXPECT_EQ(head->IsHeader(), 0);
  EXPECT_FALSE(member->GetAnnotDict()->KeyExist("IRT"));
}

TEST(MarkupAnnot, LineStyleNames) {
  // The names are checked in both directions. "None" is left to the checks below because it is
  // also the answer for unknown input.
  struct {
    const char* name;
    MKA_LineEndStyle style;
  } cases[] = {{"Square", MKA_LES_SQUARE},
               {"Circle", MKA_LES_CIRCLE},
               {"Diamond", MKA_LES_DIAMOND},
               {"OpenArrow", MKA_LES_OPENARROW},
               {"ClosedArrow", MKA_LES_CLOSEDARROW},
               {"Butt", MKA_LES_BUTT},
               {"ROpenArrow", MKA_LES_ROPENARROW},
               {"RClosedArrow", MKA_LES_RCLOSEDARROW},
               {"Slash", MKA_LES_SLASH}};
  for (const auto& c : cases) {
    EXPECT_EQ(MKA_GetLineStyleFromName(c.name), c.style) << c.name;
    EXPECT_EQ(MKA_GetLineStyleFromEnum(c.style), vx_string(c.name));
  }
  // Matching is case-sensitive, so "square" is as unknown as "Arrow".
  for (const char* other : {"None", "", "square", "Arrow"})
    EXPECT_EQ(MKA_GetLineStyleFromName(other), MKA_LES_NONE) << other;
  // Values outside the enumeration, above or below, give a name as well, so a caller can write the
  // result without a range check.
  EXPECT_EQ(MKA_GetLineStyleFromEnum((MKA_LineEndStyle)10), vx_string("None"));
  EXPECT_EQ(MKA_GetLineStyleFromEnum((MKA_LineEndStyle)-1), vx_string("None"));
}

// Every setter, saved incrementally and read back through qpdf.
TEST(MarkupAnnot, WritesReachTheSavedFile) {
  VX_REQUIRE_TOOL("qpdf");
  // Numbering starts at 4 again, so "head" is object 7, the reference expected for c's /IRT below.
  std::string path = WriteDoc(
      "markup_write.pdf", {"4 0 R 5 0 R 6 0 R 7 0 R 8 0 R"},
      {Sq("a", "/LE /OpenArrow /Border [0 0 1]"), Sq("b", "/LE [/Square /Square] /Border [0]"),
       Sq("c", "/LE [/Square]"), Sq("head", ""), Sq("direct", "")});
  {
    // The block ends the life of the markup_doc before qpdf reads the file.
    markup_doc m(path);
    ASSERT_NE(m.page, nullptr);
    CRF_MarkupAnnot* a = m.Get("a");
    a->SetOpacity(1.7f);
    // -450 + 720 = 270, so more than one turn is removed, not just one.
    a->SetRotate(-450);
    // The old /LE is a single name. Setting one end turns it into an array whose other end is
    // none: [/None /Butt], not [/OpenArrow /Butt].
    a->SetLineEndingStyle(MKA_LES_BUTT);
    // Negative widths are stored as 0, both in /BS and in the third element of /Border.
    a->SetBorderWidth(-3);
    a->SetBorderEffect(MKA_BE_CLOUDY);
    a->SetCloudyIntensity(2);
    a->SetSubject(L"R\u00e9sum\u00e9 \u4e2d");
    a->SetCreationDate(pdf_datetime(2025, 6, 7, 8, 9, 10, 0, 0));
    CRF_MarkupAnnot* b = m.Get("b");
    b->SetLineStyle(MKA_LES_CIRCLE, MKA_LES_SLASH);
    // Two whole turns come to 0.
    b->SetRotate(720);
    b->SetOpacity(-0.5f);
    b->SetBorderStyle(MKA_BS_DASHED);
    // 30 is clamped to 12, and the one-element /Border is filled up with zeros to reach the width
    // slot: [0] becomes [0 0 12].
    b->SetBorderWidth(30);
    CRF_MarkupAnnot* c = m.Get("c");
    // The start, /Square, is kept here and replaced three lines on, where the /Diamond set now has
    // to survive in turn.
    c->SetLineEndingStyle(MKA_LES_DIAMOND);
    // A style value with no name leaves /S out of /BS, whereas the unknown effect on the next line
    // is written as /S, the plain one.
    c->SetBorderStyle((MKA_BorderStyle)9);
    c->SetBorderEffect((MKA_BorderEffect)5);
    c->SetLineStartingStyle(MKA_LES_BUTT);
    // Writes /IRT and /RT on c only; the header's dictionary needs no entry of its own.
    c->GroupTo(m.Get("head"));
    EXPECT_EQ(m.Get("head")->IsHeader(), 1);

    // A direct dictionary cannot be the target of IRT: nothing changes.
    std::unique_ptr<pdf_dictionary, void (*)(pdf_dictionary*)> loose(
        new pdf_dictionary, [](pdf_dictionary* p) { p->Release(); });
    // Dictionaries are released rather than deleted, hence the custom deleter. The two objects
    // built on this one are declared after it and so are destroyed before it.
    loose->SetAtName("Subtype", "Square");
    pdf_annot direct_annot(loose.get());
    CRF_MarkupAnnot direct(&direct_annot, m.page);
    // Tried both ways round: the loose annotation as the member, then as the header. Neither call
    // may leave /RT behind, since a group type without a usable /IRT would mean nothing.
    direct.GroupTo(m.Get("head"));
    EXPECT_FALSE(loose->KeyExist("RT"));
    m.Get("direct")->GroupTo(&direct);
    EXPECT_FALSE(m.Get("direct")->GetAnnotDict()->KeyExist("RT"));
    ASSERT_TRUE(m.d.doc->Save(nullptr, 0));
  }
  std::string report;
  // qpdf returns 0 only when it has neither errors nor warnings, so this is stricter than the file
  // merely opening.
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(path) + " 2>&1", &report), 0)
      << report;
  Json::Value all = QpdfAnnots(path);
  Json::Value a = all["u:a"], b = all["u:b"], c = all["u:c"];
  ASSERT_TRUE(a.isObject()) << all.toStyledString();
  EXPECT_EQ(a["/CA"].asDouble(), 1.0);
  EXPECT_EQ(a["/Rotate"].asInt(), 270);
  // Comparing the whole printed array checks the number and order of its elements as well as their
  // names.
  EXPECT_EQ(a["/LE"].toStyledString(), "[\n\t\"/None\",\n\t\"/Butt\"\n]\n");
  EXPECT_EQ(a["/BS"]["/W"].asInt(), 0);
  EXPECT_EQ(a["/Border"][2].asInt(), 0);
  EXPECT_EQ(a["/BE"]["/S"].asString(), "/C");
  EXPECT_EQ(a["/BE"]["/I"].asInt(), 2);
  EXPECT_EQ(a["/Subj"].asString(), "u:R\u00e9sum\u00e9 \u4e2d");
  // Sixteen characters cover the "u:D:" prefix and the date down to the minute; seconds and zone
  // are not compared.
  EXPECT_EQ(a["/CreationDate"].asString().substr(0, 16), "u:D:202506070809");
  EXPECT_EQ(b["/LE"].toStyledString(), "[\n\t\"/Circle\",\n\t\"/Slash\"\n]\n");
  EXPECT_EQ(b["/Rotate"].asInt(), 0);
  EXPECT_EQ(b["/CA"].asDouble(), 0.0);
  EXPECT_EQ(b["/BS"]["/S"].asString(), "/D");
  EXPECT_EQ(b["/BS"]["/W"].asInt(), 12);
  EXPECT_EQ(b["/Border"].toStyledString(), "[\n\t0,\n\t0,\n\t12\n]\n");
  EXPECT_EQ(c["/LE"].toStyledString(), "[\n\t\"/Butt\",\n\t\"/Diamond\"\n]\n");
  EXPECT_FALSE(c["/BS"].isMember("/S"));
  EXPECT_EQ(c["/BE"]["/S"].asString(), "/S");
  EXPECT_EQ(c["/RT"].asString(), "/Group");
  EXPECT_EQ(c["/IRT"].asString(), "7 0 R");
  EXPECT_FALSE(all["u:direct"].isMember("/RT"));
}

// ------------------------------------------------------------ DA strings

TEST(DefaultAppearance, EditsKeepOtherBytes) {
  using edit = std::function<void(CMKA_DefaultAppearance&)>;
  // The colour, scale, leading and matrix setters write their entry with a leading space.
  // Replacing one behind a separator that is kept therefore leaves two spaces, as in "Tf  1 0 0
  // rg", while appending leaves one. SetFont and SetCharSpace add none, which is why a font
  // appended to "0 g" gives "0 g/Cour 10 Tf"; the slash itself separates the tokens.
  struct {
    const char* before;
    // SetColor takes the colour with red in the low byte, then the type (1 gray, 2 RGB, 3 CMYK),
    // then 1 for stroke or 0 for fill. For 0x404040 as CMYK each ink is 1 - 64/255 = 0.74902; that
    // common part moves to black and leaves the inks at 0.
    edit op;
    // An operator with too few operands is not an entry: "1 0 Tm" stays untouched and the new
    // matrix is appended after it. An empty font name changes nothing.
    const char* after;
  } cases[] = {
      {"/Helv 12 Tf 0 g", [](CMKA_DefaultAppearance& d) { d.SetColor(0x0000FF, 2, 0); },
       "/Helv 12 Tf  1 0 0 rg"},
      {"/Helv 12 Tf", [](CMKA_DefaultAppearance& d) { d.SetColor(0x0000FF, 2, 0); },
       "/Helv 12 Tf 1 0 0 rg"},
      {"/Helv 12 Tf 0 g", [](CMKA_DefaultAppearance& d) { d.SetColor(0xFFFFFF, 1, 0); },
       "/Helv 12 Tf  1 g"},
      {"0 g", [](CMKA_DefaultAppearance& d) { d.SetColor(0x0000FF, 3, 1); }, "0 g 0 1 1 0 K"},
      // CMYK takes the black part out of the inks.
      {"", [](CMKA_DefaultAppearance& d) { d.SetColor(0x404040, 3, 0); }, " 0 0 0 0.74902 k"},
      // An entry spread over a line break is still replaced in its place.
      {"1\n0 0 rg /F 9 Tf", [](CMKA_DefaultAppearance& d) { d.SetColor(0x00FF00, 2, 0); },
       " 0 1 0 rg /F 9 Tf"},
      // Stroke and fill are separate; an unknown type removes the colour.
      {"0 G 1 g", [](CMKA_DefaultAppearance& d) { d.SetColor(0, 7, 1); }, " 1 g"},
      {"0 g /Helv 12 Tf", [](CMKA_DefaultAppearance& d) { d.SetFont("Cour", 10); },
       "0 g /Cour 10 Tf"},
      {"0 g", [](CMKA_DefaultAppearance& d) { d.SetFont("Cour", 10); }, "0 g/Cour 10 Tf"},
      {"", [](CMKA_DefaultAppearance& d) { d.SetFont("Times New", 9.5f); }, "/Times#20New 9.5 Tf"},
      {"0 g", [](CMKA_DefaultAppearance& d) { d.SetFont("", 10); }, "0 g"},
      {"/Helv 12 Tf 1 Tc", [](CMKA_DefaultAppearance& d) { d.SetCharSpace(0.5f); },
       "/Helv 12 Tf 0.5 Tc"},
      {"/Helv 12 Tf 100 Tz", [](CMKA_DefaultAppearance& d) { d.SetHorzScale(90); },
       "/Helv 12 Tf  90 Tz"},
      // Leading is written TL, and an old "Tl" is replaced by it.
      {"/Helv 12 Tf", [](CMKA_DefaultAppearance& d) { d.SetLineLeading(14); }, "/Helv 12 Tf 14 TL"},
      {"/Helv 12 Tf 3 Tl", [](CMKA_DefaultAppearance& d) { d.SetLineLeading(14); },
       "/Helv 12 Tf  14 TL"},
      {"1 0 Tm", [](CMKA_DefaultAppearance& d) { d.SetTextMatrix(vx_matrix(2, 0, 0, 2, 5, 6)); },
       "1 0 Tm 2 0 0 2 5 6 Tm"},
      {"/F 1 Tf 1 0 0 1 0 0 Tm",
       [](CMKA_DefaultAppearance& d) { d.SetTextMatrix(vx_matrix(2, 0, 0, 2, 5, 6)); },
       "/F 1 Tf  2 0 0 2 5 6 Tm"},
      {"/F 1 Tf 5 Tc", [](CMKA_DefaultAppearance& d) { d.RemoveEntry("Tc", 1); }, "/F 1 Tf"},
  };
  for (const auto& c : cases) {
    CMKA_DefaultAppearance da(c.before);
    c.op(da);
    EXPECT_EQ(std::string(da.GetText().c_str()), c.after) << "on \"" << c.before << "\"";
  }
  vx_objectarray_tmpl<vx_string> params;
  params.Add("2");
  CMKA_DefaultAppearance da("/F 1 Tf 1 Tz 0 g");
  // SetEntry does not replace in place as SetHorzScale does: the old entry is removed and the new
  // one goes to the end, behind "0 g".
  da.SetEntry("Tz", 1, params);
  EXPECT_EQ(std::string(da.GetText().c_str()), "/F 1 Tf 0 g 2 Tz");
}

TEST(DefaultAppearance, Reads) {
  CMKA_DefaultAppearance da("/Helv 12 Tf 0 g");
  vx_string name;
  float size = -1;
  // The name comes back without its leading slash.
  da.GetFont(name, size);
  EXPECT_EQ(name, vx_string("Helv"));
  EXPECT_EQ(size, 12.0f);
  unsigned int color = 0xABCDEF;
  int type = -1;
  da.GetColor(color, type, 0);
  EXPECT_EQ(color, 0u);
  EXPECT_EQ(type, 1);
  // The text sets only a fill colour, and the argument 1 asks for stroke.
  EXPECT_EQ(da.HasColor(1), 0);
  float scale = -1;
  da.GetHorzScale(scale);
  // Text without a Tz entry yields 100, the unscaled width in percent.
  EXPECT_EQ(scale, 100.0f);
  EXPECT_EQ(da.GetFontString(), vx_string("/Helv 12 Tf"));
  // Here the separator before the entry is part of the result, unlike GetFontString above, whose
  // entry starts the text.
  EXPECT_EQ(da.GetEntryString("g", 1), vx_string(" 0 g"));
  // The arguments are the operator, its operand count and a zero-based index; index 2 of two
  // operands gives an empty string.
  EXPECT_EQ(da.GetEntryParam("Tf", 2, 1), vx_string("12"));
  EXPECT_EQ(da.GetEntryParam("Tf", 2, 2), vx_string());

  // What SetFont writes reads back as given.
  CMKA_DefaultAppearance named;
  named.SetFont("Times New", 8);
  named.GetFont(name, size);
  // SetFont stores the space as #20, so this passes only if reading decodes it again.
  EXPECT_EQ(name, vx_string("Times New"));

  // The packing is the same as for /C above. Lower-case operators are fill and upper-case ones
  // stroke, and asking for the one that is absent must leave both outputs alone, as the last two
  // rows show.
  struct {
    const char* da;
    int stroke;
    unsigned int color;
    int type;
  } colors[] = {{"0.5 g", 0, 0x7F7F7F, 1},
                {"1 0 0 RG 0 g", 1, 0x0000FF, 2},
                {"0 0 0 1 k", 0, 0, 3},
                {"2 0 0 rg", 0, 0x0000FF, 2},  // clamped, no spill into green
                {"0.5 0 0 0.25 K", 1, 0xBFBF3F, 3},
                {"", 0, 0xABCDEF, -1},
                {"0 g", 1, 0xABCDEF, -1}};
  for (const auto& c : colors) {
    unsigned int got = 0xABCDEF;
    int got_type = -1;
    CMKA_DefaultAppearance(c.da).GetColor(got, got_type, c.stroke);
    EXPECT_EQ(got, c.color) << c.da;
    EXPECT_EQ(got_type, c.type) << c.da;
  }

  // Leading: both operators read; empty text leaves the value alone.
  float leading = -1;
  CMKA_DefaultAppearance("/F 1 Tf 3 Tl").GetLineLeading(leading);
  EXPECT_EQ(leading, 3.0f);
  CMKA_DefaultAppearance("/F 1 Tf 4 TL").GetLineLeading(leading);
  EXPECT_EQ(leading, 4.0f);
  CMKA_DefaultAppearance().GetLineLeading(leading);
  EXPECT_EQ(leading, 4.0f);
  CMKA_DefaultAppearance().GetHorzScale(scale);
  EXPECT_EQ(scale, 100.0f);
  // GetFont differs from the leading getter on empty text: it clears both outputs, here from
  // "Times New" and 8.
  CMKA_DefaultAppearance().GetFont(name, size);
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_EQ(size, 0.0f);

  // Two operands are too few for Tm, so the identity matrix comes back and HasTextMatrix says 0.
  vx_matrix m = CMKA_DefaultAppearance("1 0 Tm").GetTextMatrix();
  EXPECT_EQ(m.a, 1.0f);
  EXPECT_EQ(m.e, 0.0f);
  EXPECT_EQ(CMKA_DefaultAppearance("1 0 Tm").HasTextMatrix(), 0);
  m = CMKA_DefaultAppearance("2 0 0 3 4 5 Tm").GetTextMatrix();
  EXPECT_EQ(m.d, 3.0f);
  EXPECT_EQ(m.f, 5.0f);
  // The repeated blank inside the entry is reduced to one, and none is left in front.
  EXPECT_EQ(CMKA_DefaultAppearance("0 g  2  Tz").GetHorzScaleString(), vx_string("2 Tz"));
}

}  // namespace
