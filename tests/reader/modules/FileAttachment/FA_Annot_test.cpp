// File-attachment annotations: what creation writes, the appearance each
// colour, opacity and rotation gives, regeneration in place, the icons'
// text and colour conversions, and the passive handler.
#include "fa_fixture.h"

using namespace fafix;
using pafix::ExpectNear;
using pafix::RectOf;
using pafix::StreamText;

namespace {

// Fetches one appearance stream from the annotation's AP dictionary: N is the normal look, D the
// one shown while the button is held down. An annotation without AP gives null, so tests assert on
// the result before they read it.
pdf_stream* AP(CRF_Annot* a, const char* key) {
  pdf_dictionary* ap = a->GetAnnotDict()->GetDict("AP");
  return ap ? ap->GetStream(key) : nullptr;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Creation centres a 24 by 24 box on the given point and then shifts it, unresized, until it lies
// inside the page. For (605, 790) the centred box is 593..617 by 778..802; on a 612 by 792 page it
// moves left 5 and down 10, to 588..612 by 768..792.
TEST(FA_AnnotTest, CreationEntriesAndPlacement) {
  struct row {
    const char* name;
    float x, y;
    int hidden;
    std::vector<float> rect;
  };
  const row rows[] = {
      {"origin is pushed into the page", 0, 0, 0, {0, 0, 24, 24}},
      {"top right corner is pushed back", 605, 790, 1, {588, 768, 612, 792}},
      {"inside stays centred", 300, 400, 0, {288, 388, 312, 412}},
  };
  std::string file = SmallFile("notes.txt", "some notes\n");
  fa_doc t(PageDoc("fa_create.pdf", 612, 792));
  ASSERT_NE(nullptr, t.doc());
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    CRF_MarkupAnnot* made =
        CFA_Annot::CreateFileAnnot(t.page(0), vx_gpoint(r.x, r.y), Wide(file).c_str(), r.hidden);
    CFA_Annot* a = dynamic_cast<CFA_Annot*>(made);
    ASSERT_NE(nullptr, a);
    pdf_dictionary* d = a->GetAnnotDict();
    ExpectNear(r.rect, RectOf(d));
    // The flags are sums of PDF bits: NoZoom 8 and NoRotate 16 make 24, and Hidden adds 2 to make
    // 26.
    EXPECT_EQ(r.hidden ? 26 : 24, d->GetInteger("F"));
    EXPECT_EQ("PushPin", std::string(d->GetString("Name").c_str()));
    EXPECT_EQ("FileAttachment", std::string(a->GetType().c_str()));
    // RectOf also reads other number arrays, here the three RGB components of C: a new annotation
    // is red.
    ExpectNear({1, 0, 0}, RectOf(d, "C"));
    EXPECT_FLOAT_EQ(1, d->GetNumber("CA"));
    EXPECT_EQ(std::string(d->GetString("CreationDate").c_str()),
              std::string(d->GetString("M").c_str()));
    pdf_dictionary* fs = d->GetDict("FS");
    ASSERT_NE(nullptr, fs);
    // A direct object has number 0, so this demands that the file specification is an indirect
    // object of its own.
    EXPECT_NE(0u, fs->GetObjNum());
    // The contents hold the bare file name, without the scratch folder that the path passed in
    // begins with.
    EXPECT_EQ(L"notes.txt", std::wstring(a->GetContents().c_str()));
    EXPECT_EQ("some notes\n", StreamText(CRF_FileSpec(fs).GetFileStream()));
    // No appearance until it is asked for.
    EXPECT_FALSE(d->KeyExist("AP"));
  }
}

// The Rotate entry written is the page's own Rotate plus 90 for each quarter turn of the view,
// modulo 360. A page at 270 in a half-turned view gives 270 + 180 = 450, so 90. A Rotate that the
// page only inherits from the Pages node counts as 0, which is why that page in a view turned once
// gives 90 and not 180.
TEST(FA_AnnotTest, CreationRotationAndFailures) {
  struct row {
    const char* name;
    std::string page, pages;
    int viewTurns;
    int want;
  };
  const row rows[] = {
      {"upright", "", "", 0, 0},
      {"page 90 in a quarter-turned view", "/Rotate 90", "", 1, 180},
      {"inherited Rotate counts 0", "", "/Rotate 90", 0, 0},
      {"inherited, view turned", "", "/Rotate 90", 1, 90},
      {"page 270 in a half-turned view", "/Rotate 270", "", 2, 90},
  };
  std::string file = SmallFile("r.txt");
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fa_doc t(PageDoc("fa_rot.pdf", 612, 792, r.page, r.pages));
    ASSERT_NE(nullptr, t.doc());
    // Counted in quarter turns, not degrees, and set before creation, because the entry is worked
    // out at that moment.
    t.iv->rotation = r.viewTurns;
    CRF_MarkupAnnot* a =
        CFA_Annot::CreateFileAnnot(t.page(0), vx_gpoint(100, 100), Wide(file).c_str(), 0);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(r.want, a->GetAnnotDict()->GetInteger("Rotate"));
  }
  // A file that cannot be read: no annotation, the page unchanged.
  fa_doc t(PageDoc("fa_missing.pdf", 612, 792));
  // Taken before the failing call so that the page's list can be shown not to have grown.
  int before = t.page(0)->CountAnnots();
  EXPECT_EQ(nullptr, CFA_Annot::CreateFileAnnot(t.page(0), vx_gpoint(10, 10),
                                                L"/nonexistent/dir/none.bin", 0));
  EXPECT_EQ(before, t.page(0)->CountAnnots());
  // An absent Annots array and an empty one both pass; only an entry left behind in the page
  // dictionary fails.
  EXPECT_FALSE(t.page(0)->GetPageDict()->KeyExist("Annots") &&
               t.page(0)->GetPageDict()->GetArray("Annots")->GetCount() > 0);
}

// An annotation body with that rectangle and extra entries.
std::string Body(const std::string& extra, const std::string& rect = "[100 100 124 124]") {
  // `extra` goes into the dictionary as raw PDF syntax. The default rectangle is 24 by 24, the
  // size the unscaled icon coordinates below are given for.
  return "<< /Type /Annot /Subtype /FileAttachment /Rect " + rect + " " + extra + " >>";
}

// Each row loads one annotation without AP, generates its appearance and looks for fragments in
// the N and D streams. An empty list of fragments checks nothing, so the rows about rotation test
// only the box, the matrix and the opacity.
TEST(FA_AnnotTest, AppearanceByEntries) {
  struct row {
    const char* name;
    std::string extra, rect;
    std::vector<const char*> normal_has, normal_lacks, down_has;
    std::vector<float> bbox, matrix;
    float gs;
  };
  // The red row's stroke is each fill byte XOR A0: 255 gives 95, or 0.373, and 0 gives 160, or
  // 0.627. Without C the pair is yellow and black instead, and the down look swaps them. For a
  // quarter turn the BBox swaps its sides and the matrix brings it back onto the rectangle: with 0
  // 1 -1 0 30 0 a point (x, y) goes to (30 - y, x), so the 20 by 30 box covers 30 by 20 again. The
  // pin starts at a quarter of the width and nine tenths of the height: 6 and 21.6 of 24.
  const row rows[] = {
      {"no C, no CA: yellow, black",
       "",
       "[100 100 124 124]",
       {"1.000 1.000 0.000 rg\n0.000 0.000 0.000 RG\n0.600 w\n", "6.000000 21.600000 m\n",
        "12.000000 2.400000 l\n", "B*\n"},
       {"gs\n"},
       {"0.000 0.000 0.000 rg\n1.000 1.000 0.000 RG\n"},
       {0, 0, 24, 24},
       {1, 0, 0, 1, 0, 0},
       1},
      {"red: XOR A0 stroke, darker down fill",
       "/C [1 0 0]",
       "[100 100 124 124]",
       {"1.000 0.000 0.000 rg\n0.373 0.627 0.627 RG\n"},
       {"gs\n"},
       {"0.882 0.000 0.000 rg\n1.000 0.000 0.000 RG\n"},
       {0, 0, 24, 24},
       {1, 0, 0, 1, 0, 0},
       1},
      {"half opacity",
       "/CA 0.5",
       "[100 100 124 124]",
       {"/RT0 gs\n"},
       {},
       {"/RT0 gs\n"},
       {0, 0, 24, 24},
       {1, 0, 0, 1, 0, 0},
       0.5f},
      {"Rotate 90, 30 x 20",
       "/Rotate 90",
       "[100 100 130 120]",
       {"B*\n"},
       {},
       {},
       {0, 0, 20, 30},
       {0, 1, -1, 0, 30, 0},
       1},
      {"Rotate 180",
       "/Rotate 180",
       "[100 100 130 120]",
       {},
       {},
       {},
       {0, 0, 30, 20},
       {-1, 0, 0, -1, 30, 20},
       1},
      // -90 turns the other way: 270, not 90.
      {"Rotate -90 is 270",
       "/Rotate -90",
       "[100 100 130 120]",
       {},
       {},
       {},
       {0, 0, 20, 30},
       {0, -1, 1, 0, 0, 20},
       1},
      {"Rotate 450 is 90",
       "/Rotate 450",
       "[100 100 130 120]",
       {},
       {},
       {},
       {0, 0, 20, 30},
       {0, 1, -1, 0, 30, 0},
       1},
      {"unknown icon draws the pin",
       "/Name /Star",
       "[100 100 124 124]",
       {"6.000000 21.600000 m\n"},
       {},
       {},
       {0, 0, 24, 24},
       {1, 0, 0, 1, 0, 0},
       1},
      {"Tag",
       "/Name /Tag",
       "[100 100 124 124]",
       {"9.600000 21.600000 m\n"},
       {"6.000000 21.600000 m\n"},
       {},
       {0, 0, 24, 24},
       {1, 0, 0, 1, 0, 0},
       1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fa_doc t(PageDoc("fa_ap.pdf", 300, 300, "", "", {Body(r.extra, r.rect)}));
    auto annots = t.Annots<CFA_Annot>();
    ASSERT_EQ(1u, annots.size());
    CFA_Annot* a = annots[0];
    ASSERT_TRUE(a->ResetAppearance());
    pdf_stream* n = AP(a, "N");
    pdf_stream* d = AP(a, "D");
    ASSERT_NE(nullptr, n);
    ASSERT_NE(nullptr, d);
    std::string nt = StreamText(n), dt = StreamText(d);
    for (const char* s : r.normal_has) EXPECT_TRUE(Has(nt, s)) << s << "\n" << nt;
    for (const char* s : r.normal_lacks) EXPECT_FALSE(Has(nt, s)) << s << "\n" << nt;
    for (const char* s : r.down_has) EXPECT_TRUE(Has(dt, s)) << s << "\n" << dt;
    ExpectNear(r.bbox, RectOf(n->GetDict(), "BBox"));
    ExpectNear(r.matrix, RectOf(n->GetDict(), "Matrix"));
    ExpectNear(r.matrix, RectOf(d->GetDict(), "Matrix"));
    pdf_dictionary* res = n->GetDict()->GetDict("Resources");
    ASSERT_NE(nullptr, res);
    // The RT0 state is in the resources even at full opacity, although the first two rows show
    // that the content then does not call it with gs.
    pdf_dictionary* gs =
        res->GetDict("ExtGState") ? res->GetDict("ExtGState")->GetDict("RT0") : nullptr;
    ASSERT_NE(nullptr, gs);
    // CA governs strokes and ca fills; both must carry the opacity, or outline and body would fade
    // differently.
    EXPECT_FLOAT_EQ(r.gs, gs->GetNumber("CA"));
    EXPECT_FLOAT_EQ(r.gs, gs->GetNumber("ca"));
    EXPECT_EQ("PDF", std::string(res->GetArray("ProcSet")->GetString(0).c_str()));
  }
}

// Regenerating rewrites the annotation's own streams in place: no object is
// added by a second or third run; a stream another annotation shares is
// left to it and replaced by a new one.
TEST(FA_AnnotTest, RegenerationRewritesInPlaceUnlessShared) {
  // The added bodies are numbered from 4 on, so the three annotations are objects 4 to 6 and this
  // stream is object 7, the one their AP entries name. Its content is 8 bytes, as Length says,
  // counting the newline after S.
  const std::string shared =
      "<< /Type /XObject /Subtype /Form /BBox [0 0 24 24] /Length 8 >>\nstream\n0 0 m "
      "S\n\nendstream";
  fa_doc t(PageDoc("fa_regen.pdf", 300, 300, "", "",
                   {Body("/C [0 0 1]"), Body("/AP << /N 7 0 R /D 7 0 R >>", "[10 10 34 34]"),
                    Body("/AP << /N 7 0 R >>", "[50 50 74 74]"), shared}));
  auto annots = t.Annots<CFA_Annot>();
  ASSERT_EQ(3u, annots.size());
  pdf_document* pdf = t.doc()->GetPDFDocument();
  ASSERT_TRUE(annots[0]->ResetAppearance());
  uint32_t n0 = AP(annots[0], "N")->GetObjNum(), d0 = AP(annots[0], "D")->GetObjNum();
  EXPECT_NE(n0, d0);
  // Read after the first run, which has to add the streams; from here on the highest object number
  // must stand still.
  uint32_t last = pdf->GetLastObjNum();
  for (int run = 0; run < 2; run++) {
    ASSERT_TRUE(annots[0]->ResetAppearance());
    EXPECT_EQ(n0, AP(annots[0], "N")->GetObjNum());
    EXPECT_EQ(d0, AP(annots[0], "D")->GetObjNum());
    EXPECT_EQ(last, pdf->GetLastObjNum());
  }
  // The second annotation points N and D at object 7, which the third
  // shares: both get streams of their own; object 7 keeps its content.
  ASSERT_TRUE(annots[1]->ResetAppearance());
  EXPECT_NE(7u, AP(annots[1], "N")->GetObjNum());
  EXPECT_NE(7u, AP(annots[1], "D")->GetObjNum());
  // N and D began as one object. They need separate streams now, since their colours differ and
  // writing one would overwrite the other.
  EXPECT_NE(AP(annots[1], "N")->GetObjNum(), AP(annots[1], "D")->GetObjNum());
  EXPECT_EQ(7u, AP(annots[2], "N")->GetObjNum());
  EXPECT_EQ("0 0 m S\n", StreamText(AP(annots[2], "N")));
}

// The first number of a colour is its type: 1 grey, 2 RGB, 3 CMYK. Lower-case operators fill and
// upper-case ones stroke. Type 0 and a type outside the range give an empty string, so no operator
// is written at all. Zero components print as a plain 0, others with six decimals.
TEST(FA_UtilsTest, ColourOperatorsAndIcons) {
  struct row {
    CFA_Color color;
    int fill;
    const char* want;
  };
  const row rows[] = {
      {CFA_Color(1, 0), 1, "0 g\n"},
      {CFA_Color(1, 0.5f), 0, "0.500000 G\n"},
      {CFA_Color(2, 1, 0, 0), 0, "1.000000 0 0 RG\n"},
      {CFA_Color(2, 1, 0, 0), 1, "1.000000 0 0 rg\n"},
      {CFA_Color(3, 0, 0, 0, 1), 1, "0 0 0 1.000000 k\n"},
      {CFA_Color(0), 1, ""},
      {CFA_Color(7, 1), 1, ""},
  };
  for (const row& r : rows)
    EXPECT_EQ(r.want, std::string(CFA_Utils::GetColorAppStream(r.color, r.fill).c_str()));

  pdf_rect box;
  box.left = 0;
  box.bottom = 0;
  box.right = 24;
  box.top = 24;
  struct icon {
    const char* name;
    int points;
  };
  const icon icons[] = {{"Graph", 20}, {"Paperclip", 33}, {"PushPin", 24},
                        {"Tag", 12},   {"", 24},          {"Star", 24}};
  // The reference for the fallback: an empty or unknown icon name must give exactly this text.
  std::string pin =
      CFA_Utils::GetIconAppStream("PushPin", box, CFA_Color(2, 1, 1, 0), CFA_Color(2, 0, 0, 0))
          .c_str();
  for (const icon& i : icons) {
    SCOPED_TRACE(i.name);
    std::string s =
        CFA_Utils::GetIconAppStream(i.name, box, CFA_Color(2, 1, 1, 0), CFA_Color(2, 0, 0, 0))
            .c_str();
    // The stroke colour comes first in the stream, although the fill colour is the first of the
    // two arguments.
    EXPECT_EQ(0u, s.find("0 0 0 RG\n1.000000 1.000000 0 rg\n"));
    // The paint operator must be the last three characters, after the whole outline. B* fills by
    // the even-odd rule and strokes.
    EXPECT_EQ(s.size() - 3, s.rfind("B*\n"));
    if (std::string(i.name) != "Graph" && std::string(i.name) != "Paperclip" &&
        std::string(i.name) != "Tag") {
      EXPECT_EQ(pin, s);
    }
    vx_string text;
    vx_path path;
    if (std::string(i.name) == "Graph")
      CFA_Utils::GetGraphics_Graph(text, path, box, FA_PATH_PATH);
    else if (std::string(i.name) == "Paperclip")
      CFA_Utils::GetGraphics_Paperclip(text, path, box, FA_PATH_PATH);
    else if (std::string(i.name) == "Tag")
      CFA_Utils::GetGraphics_Tag(text, path, box, FA_PATH_PATH);
    else
      CFA_Utils::GetGraphics_PushPin(text, path, box, FA_PATH_PATH);
    // In path mode the points go into the path object and the text stays empty.
    EXPECT_EQ(i.points, path.GetPointCount());
    EXPECT_TRUE(text.IsEmpty());
  }
  // Without a stroke colour the icon is only filled.
  std::string filled =
      CFA_Utils::GetIconAppStream("Tag", box, CFA_Color(1, 0.5f), CFA_Color(0)).c_str();
  EXPECT_EQ(filled.size() - 3, filled.rfind("f*\n"));
  // The grey fill's own operator is a lower-case g, so it does not trip this search for stroke
  // colours.
  EXPECT_FALSE(Has(filled, "RG") || Has(filled, " G\n"));
}

// Grey is 0.3 R + 0.59 G + 0.11 B. From CMYK the same weights apply to C, M and Y, K is added and
// the sum is taken from 1: 0.06 + 0.177 + 0.044 + 0.5 = 0.781 gives 0.219. Grey 0.25 becomes K
// 0.75 alone.
TEST(FA_UtilsTest, ColourConversions) {
  struct row {
    CFA_Color from;
    int to;
    float a, b, c, d;
  };
  const row rows[] = {
      {CFA_Color(2, 0.5f, 1.5f, 0), 1, 0.5f, 1.5f, 0, 0},  // out of range: unchanged
      {CFA_Color(2, 0.5f, 0.5f, 0.5f), 1, 0.5f, 0, 0, 0},
      {CFA_Color(2, 1, 1, 1), 3, 0, 0, 0, 0},
      {CFA_Color(3, 0, 0, 0, 1), 2, 0, 0, 0, 0},
      {CFA_Color(3, 0.2f, 0.3f, 0.4f, 0.5f), 1,
       1 - (0.3f * 0.2f + 0.59f * 0.3f + 0.11f * 0.4f + 0.5f), 0, 0, 0},
      {CFA_Color(1, 0.25f), 2, 0.25f, 0.25f, 0.25f, 0},
      {CFA_Color(1, 0.25f), 3, 0, 0, 0, 0.75f},
      {CFA_Color(2, 0.2f, 0.4f, 0.6f), 2, 0.2f, 0.4f, 0.6f, 0},
  };
  for (const row& r : rows) {
    CFA_Color c = r.from;
    // Conversion works in place and returns the former type, hence the copy. The type changes even
    // for the out-of-range row, whose components stay as they were.
    EXPECT_EQ(r.from.type, c.ConvertColorType(r.to));
    EXPECT_EQ(r.to, c.type);
    EXPECT_NEAR(r.a, c.a, 1e-5);
    EXPECT_NEAR(r.b, c.b, 1e-5);
    EXPECT_NEAR(r.c, c.c, 1e-5);
    EXPECT_NEAR(r.d, c.d, 1e-5);
  }
}

// The handler is passive: no event reaches it and the annotation is never
// found under the pointer.
TEST(FA_HandlerTest, PassiveHandler) {
  fa_doc t(PageDoc("fa_passive.pdf", 300, 300, "", "", {Body("/C [1 0 0]")}));
  auto annots = t.Annots<CFA_Annot>();
  ASSERT_EQ(1u, annots.size());
  IRF_AnnotHandler* h = t.doc()->GetAnnotHandlerByType("FileAttachment");
  ASSERT_NE(nullptr, h);
  EXPECT_EQ(0, h->CanAnswer(annots[0]));
  vx_rect box = h->GetViewBBox(t.view(0), annots[0]);
  EXPECT_TRUE(box.left == 0 && box.top == 0 && box.right == 0 && box.bottom == 0);
  // Page points 100..124 lie at view 100..124 x and 176..200 y.
  vx_point inside(112, 188);
  // The point is the centre of the icon's box, so a miss here is due to the handler and not to the
  // position.
  EXPECT_EQ(nullptr, t.page(0)->GetAnnot(t.view(0), inside));
  _RF_PointerInfo info;
  EXPECT_EQ(0, h->OnLButtonDown(t.view(0), annots[0], info, inside));
  EXPECT_EQ(0, h->OnLButtonDblClk(t.view(0), annots[0], info, inside));
  EXPECT_EQ(nullptr, t.doc()->GetFocusAnnot());
  // The same point again, now through the document's dispatch instead of direct calls to the
  // handler.
  t.Click(inside);
  EXPECT_EQ(nullptr, t.doc()->GetFocusAnnot());
  // The module files the factory under its Subtype and takes it back.
  IRF_Module* m = FA_CreateFileAttachmentModule(&t.d.reader);
  EXPECT_EQ("module_file_attachment", std::string(m->GetModuleName().c_str()));
  // The caller owns the module and deletes it while the reader it was made for still exists.
  delete m;
}

}  // namespace
