// Adding, drawing and removing annotations: what the document saves is
// checked by qpdf and drawn by pdftoppm; removal lets go of every hold.
#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>

#include "docmodel_fixture.h"
#include "pdf/pdf_objects.h"

using namespace docfix;

namespace {

// Builds small PDFs with WriteDoc, changes them through an open_doc, and judges the outcome with
// other programs: QpdfObject reads a saved object back as JSON and PdftoppmPixel samples the
// rendered page. In tests that reopen or inspect a file, the first open_doc sits in its own block,
// so the document is closed before the tools or a second session read the path. Pages take object
// numbers from 3 and the extra bodies follow them, which is why a one-page file has its first
// annotation at 4. Hold, appearance and accessor tests stay in memory, and the last test covers
// SaveAs and its modification records.
Json::Value QpdfObject(const std::string& path, int num) {
  std::string text;
  vxtest::RunCommand("qpdf --json --json-key=qpdf --json-object=" + std::to_string(num) + " " +
                         vxtest::ShellQuote(path) + " 2>/dev/null",
                     &text);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  // If qpdf fails, the text is empty and the parse fails too. The null value returned then makes
  // the caller's comparison fail instead of throwing.
  if (!Json::parseFromStream(builder, in, &root, &errors)) return Json::Value();
  // Element 1 of the "qpdf" array maps "obj:N G R" keys to objects. Generation 0 is assumed, and
  // an absent object yields null.
  const Json::Value& obj = root["qpdf"][1]["obj:" + std::to_string(num) + " 0 R"];
  // qpdf nests a stream's dictionary one level deeper than a plain object's value. Unwrapping both
  // here lets callers index an annotation and a form alike.
  return obj.isMember("stream") ? obj["stream"]["dict"] : obj["value"];
}

// qpdf's JSON writes references as strings such as "4 0 R", so equality with this array checks
// both the members and their order.
Json::Value Refs(const std::vector<int>& nums) {
  Json::Value out(Json::arrayValue);
  for (int n : nums) out.append(std::to_string(n) + " 0 R");
  return out;
}

// The RGB pixel at PDF point (x, y) of page 1 drawn by pdftoppm at 72 dpi
// (a 100 × 100 page).
bool PdftoppmPixel(const std::string& path, int x, int y, int rgb[3]) {
  std::string prefix = vxtest::ScratchDir() + "/drawn";
  // With -singlefile the output is exactly prefix.ppm, with no page number added. Each call
  // overwrites the previous picture.
  if (vxtest::RunCommand("pdftoppm -r 72 -f 1 -l 1 -singlefile " + vxtest::ShellQuote(path) + " " +
                         vxtest::ShellQuote(prefix) + " 2>/dev/null") != 0)
    return false;
  std::string ppm;
  if (!vxtest::ReadFile(prefix + ".ppm", &ppm)) return false;
  std::istringstream in(ppm);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  // One whitespace byte separates the header from the pixels. Skipping whitespace in general could
  // swallow pixel bytes that happen to look like it.
  in.get();
  size_t start = (size_t)in.tellg();
  // PDF y grows upwards while image rows run downwards: on a 100-pixel-high page, y = 40 is row
  // 59.
  int row = height - 1 - y;
  // Three bytes per pixel: (40, 40) on a 100-pixel-wide page starts 17820 bytes after the header.
  size_t at = start + ((size_t)row * width + x) * 3;
  if (magic != "P6" || at + 2 >= ppm.size()) return false;
  // Plain char may be signed, in which case 255 would come out as -1 without the cast.
  for (int i = 0; i < 3; i++) rgb[i] = (unsigned char)ppm[at + i];
  return true;
}

TEST(DocumentAnnots, AddedSquareSavedCheckedAndDrawn) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdftoppm");
  std::string path =
      WriteDoc("square.pdf", {"4 0 R"}, {"<< /Type /Annot /Subtype /Text /Rect [1 1 5 5] >>"});
  int square_num = 0, ap_num = 0;
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    CRF_Page* page = d.doc->GetPage(0);
    // pdf_rect takes left, right, bottom, top. The sides are passed swapped on purpose: the
    // annotation must store them in order, as 20 to 60 both ways.
    CRF_Annot* square = page->AddAnnot("Square", pdf_rect(60, 20, 60, 20));
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->GetRect(), pdf_rect(20, 60, 20, 60));
    // The box is as large as the annotation's rectangle, so the blue fill should cover the page
    // from 20 to 60 in both directions.
    pdf_stream* ap = square->WriteAppearance("N", pdf_rect(0, 40, 0, 40), vx_matrix(),
                                             "0 0 1 rg 0 0 40 40 re f", "", 0);
    ASSERT_NE(ap, nullptr);
    EXPECT_TRUE(square->IsAppearanceValid());
    // Pointers into the document end with this block. Object numbers survive the save and are what
    // the later checks and the second session use.
    square_num = (int)square->GetAnnotDict()->GetObjNum();
    ap_num = (int)ap->GetObjNum();
    EXPECT_TRUE(d.doc->Save(nullptr, 0));
  }
  std::string report;
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(path) + " 2>&1", &report), 0)
      << report;
  // The new reference is appended, so the annotation already on the page keeps its place.
  EXPECT_EQ(QpdfObject(path, 3)["/Annots"], Refs({4, square_num}));
  Json::Value annot = QpdfObject(path, square_num);
  EXPECT_EQ(annot["/Subtype"].asString(), "/Square");
  EXPECT_EQ(annot["/P"].asString(), "3 0 R");
  EXPECT_EQ(annot["/AP"]["/N"].asString(), std::to_string(ap_num) + " 0 R");
  Json::Value form = QpdfObject(path, ap_num);
  EXPECT_EQ(form["/Subtype"].asString(), "/Form");
  Json::Value bbox(Json::arrayValue), matrix(Json::arrayValue);
  for (int v : {0, 0, 40, 40}) bbox.append(v);
  for (int v : {1, 0, 0, 1, 0, 0}) matrix.append(v);
  EXPECT_EQ(form["/BBox"], bbox);
  EXPECT_EQ(form["/Matrix"], matrix);
  int rgb[3];
  // (40, 40) is the centre of the square; (70, 40) below lies 10 points past its right edge and
  // must still be bare page.
  ASSERT_TRUE(PdftoppmPixel(path, 40, 40, rgb));
  EXPECT_EQ(std::vector<int>(rgb, rgb + 3), std::vector<int>({0, 0, 255}));
  ASSERT_TRUE(PdftoppmPixel(path, 70, 40, rgb));
  EXPECT_EQ(std::vector<int>(rgb, rgb + 3), std::vector<int>({255, 255, 255}));

  // Reopened, the square is there and can be taken out again.
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    CRF_Page* page = d.doc->GetPage(0);
    page->LoadAnnots();
    ASSERT_EQ(page->CountAnnots(), 2);
    // Annotation objects are made afresh in each session, so the square is found by its
    // dictionary, reached through the saved object number.
    CRF_Annot* square =
        page->FindAnnot(d.doc->GetPDFDocument()->GetIndirectObject(square_num)->GetDict());
    ASSERT_NE(square, nullptr);
    page->RemoveAnnot(square);
    EXPECT_EQ(page->CountAnnots(), 1);
    EXPECT_TRUE(d.doc->Save(nullptr, 0));
  }
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(path) + " 2>&1", &report), 0)
      << report;
  EXPECT_EQ(QpdfObject(path, 3)["/Annots"], Refs({4}));
}

// Saving twice in one session keeps the first save's changes: each save
// writes the file's original bytes and every change made since opening.
TEST(DocumentAnnots, SecondSaveKeepsTheFirst) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = WriteDoc("twice.pdf", {"", ""}, {});
  std::vector<int> nums;
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    for (int i = 0; i < 2; i++) {
      CRF_Annot* a = d.doc->GetPage(i)->AddAnnot("Circle", pdf_rect(10, 20, 10, 20));
      ASSERT_NE(a, nullptr);
      nums.push_back((int)a->GetAnnotDict()->GetObjNum());
      EXPECT_TRUE(d.doc->Save(nullptr, 0));
    }
  }
  std::string report;
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(path) + " 2>&1", &report), 0)
      << report;
  // With two pages and no extra bodies, objects 3 and 4 are the pages. Page one's annotation went
  // in before the first save and must survive the second.
  EXPECT_EQ(QpdfObject(path, 3)["/Annots"], Refs({nums[0]}));
  EXPECT_EQ(QpdfObject(path, 4)["/Annots"], Refs({nums[1]}));
}

TEST(DocumentAnnots, AppearanceStatesAndSharedStreams) {
  std::string path = WriteDoc("states.pdf", {"4 0 R"},
                              {"<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /AS /Yes >>"});
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  CRF_Page* page = d.doc->GetPage(0);
  page->LoadAnnots();
  CRF_Annot* w = page->GetAnnotAt(0);
  // Naming a state makes /N a dictionary of streams, one per state, instead of a single stream.
  pdf_stream* yes = w->WriteAppearance("N", pdf_rect(0, 10, 0, 10), vx_matrix(), "q Q", "Yes", 0);
  pdf_stream* off = w->WriteAppearance("N", pdf_rect(0, 10, 0, 10), vx_matrix(), "", "Off", 0);
  ASSERT_NE(yes, nullptr);
  ASSERT_NE(off, nullptr);
  EXPECT_NE(yes, off);
  pdf_dictionary* n = w->GetAnnotDict()->GetDict("AP")->GetDict("N");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->GetStream("Yes"), yes);
  // Writing again reuses the stream; the drawn form is parsed anew.
  EXPECT_NE(w->GetPDFAnnot()->GetAPForm(page->GetPDFPage(), pdf_annot::Normal), nullptr);
  EXPECT_EQ(w->WriteAppearance("N", pdf_rect(0, 5, 0, 5), vx_matrix(), "q Q", "Yes", 0), yes);
  // The GetAPForm call above filled the cache. Rewriting must empty it, or the form parsed from
  // the old content would still be drawn.
  EXPECT_EQ(w->GetPDFAnnot()->CountCachedAP(), 0);
}

// Shares its log with the recording handler, so the position of its entry shows which of the two
// was told first.
class order_observer : public IRF_ObjectObserver {
 public:
  explicit order_observer(journal* log) : m_pLog(log) {}
  void OnObjectDestroyed(void* object) override { m_pLog->push_back("observer"); }
  journal* m_pLog;
};

TEST(DocumentAnnots, RemovedAnnotationLeavesNoHold) {
  std::string path = WriteDoc("remove.pdf", {"4 0 R 5 0 R"},
                              {"<< /Type /Annot /Subtype /Square /Rect [10 10 30 30] /NM (A) >>",
                               "<< /Type /Annot /Subtype /Square /Rect [50 50 80 80] /NM (B) >>"});
  // Declared before the document because the handler keeps a pointer to it until the document
  // closes.
  journal log;
  open_doc d(path, [&log](CRF_Document* doc) {
    doc->RegisterAnnotHandler(new recording_annot_handler("Square", &log));
  });
  ASSERT_NE(d.doc, nullptr);
  CRF_PageView* pv = d.view->Page(0);
  CRF_Page* page = pv->GetPage();
  page->LoadAnnots();
  CRF_Annot* a = page->GetAnnotAt(0);
  order_observer observer(&log);
  a->AddObserver(&observer);
  struct hold_case {
    const char* name;
    std::function<void(CRF_Document*, CRF_Annot*)> hold;
  } holds[] = {
      {"focus", [](CRF_Document* doc, CRF_Annot* x) { doc->SetFocusAnnot(x); }},
      {"selection", [](CRF_Document* doc, CRF_Annot* x) { doc->SetSelectedAnnot(x); }},
  };
  holds[0].hold(d.doc, a);
  d.doc->SetMouseOverAnnot(pv, a);
  // Drops what loading, focusing and hovering logged, leaving only the entries made by the
  // removal.
  log.clear();
  page->RemoveAnnot(a);
  // Observers must hear of the destruction before the handler releases the annotation. "A" is its
  // /NM.
  EXPECT_EQ(log, journal({"observer", "A:release"}));
  EXPECT_EQ(d.doc->GetCurrentAnnot(), nullptr);
  EXPECT_EQ(d.doc->GetMouseOverAnnot(), nullptr);
  EXPECT_EQ(page->CountAnnots(), 1);
  // Removal has to shrink the page dictionary's array as well as the loaded list.
  EXPECT_EQ(page->GetPageDict()->GetArray("Annots")->GetCount(), 1);
  // The other hold, on the other annotation; an annotation of no page is
  // ignored.
  CRF_Annot* b = page->GetAnnotAt(0);
  holds[1].hold(d.doc, b);
  page->RemoveAnnot(nullptr);
  page->RemoveAnnot(b);
  EXPECT_EQ(d.doc->GetCurrentAnnot(), nullptr);
  EXPECT_EQ(page->CountAnnots(), 0);
  _RF_PointerInfo info;
  // With both annotations gone, nothing is left to take the events, so both calls report 0.
  EXPECT_EQ(d.doc->OnKeyDown(65, 1, 0), 0);
  EXPECT_EQ(d.doc->OnMouseMove(pv, info, vx_point(20, 80)), 0);
}

TEST(DocumentAnnots, AccessorsReadAndWriteTheDictionary) {
  std::string path = WriteDoc(
      "access.pdf", {"4 0 R 5 0 R 6 0 R"},
      {"<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] /C [2 0 0] /F 4 >>",
       "<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] /C [0.5] /Border [0 0 3 [2 1]] >>",
       "<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] /C [0 -1 1] /BS << /S /I /W 4 >> >>"});
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  CRF_Page* page = d.doc->GetPage(0);
  page->LoadAnnots();
  // Colours carry red in the low byte. Components are clamped to 0..1, so [2 0 0] gives 0x0000FF
  // and [0 -1 1] gives 0xFF0000; a single 0.5 is grey, 127.5 rounded to 0x80 in each byte. Without
  // /Border or /BS the width is 1 and the style 0. A dash array in /Border gives style 1, and /S
  // /I gives style 3.
  struct colour_case {
    int index;
    unsigned int colour;
    int width;
    int style;
    std::vector<int> dash;
  } cases[] = {{0, 0x0000FF, 1, 0, {}}, {1, 0x808080, 3, 1, {2, 1}}, {2, 0xFF0000, 4, 3, {}}};
  for (const colour_case& c : cases) {
    SCOPED_TRACE(c.index);
    CRF_Annot* annot = page->GetAnnotAt(c.index);
    EXPECT_EQ(annot->GetColor(), c.colour);
    EXPECT_EQ(annot->GetBorderWidth(), c.width);
    EXPECT_EQ(annot->GetBorderStyle(), c.style);
    vx_array_tmpl<int> dash;
    annot->GetBorderDash(dash);
    EXPECT_EQ(std::vector<int>(dash.GetData(), dash.GetData() + dash.GetSize()), c.dash);
  }
  CRF_Annot* a = page->GetAnnotAt(0);
  // The base has no appearance to make: a file can ask, so it is no crash.
  EXPECT_EQ(a->ResetAppearance(), 0);
  a->SetColor(0x00FF00);
  EXPECT_EQ(a->GetColor(), 0x00FF00u);
  a->SetContents(L"note");
  EXPECT_EQ(a->GetContents(), vx_wstring(L"note"));
  a->SetContents(L"");
  // Empty contents remove the key instead of storing an empty string.
  EXPECT_FALSE(a->GetAnnotDict()->KeyExist("Contents"));
  a->SetVisible(0);
  // Hiding adds bit 2 to the file's /F 4, making 6; showing clears that bit alone and returns to
  // 4.
  EXPECT_EQ(a->GetFlags(), 6);
  EXPECT_FALSE(a->IsVisible());
  a->SetVisible(1);
  EXPECT_EQ(a->GetFlags(), 4);
  a->SetBorderStyle(1);
  EXPECT_EQ(a->GetBorderStyle(), 1);
  a->SetBorderWidth(2.5f);
  // The integer getter drops the fraction of 2.5.
  EXPECT_EQ(a->GetBorderWidth(), 2);
  a->SetDefaultModifiedDate();
  EXPECT_FALSE(a->GetModifiedDate().IsEmpty());
  // With neither dictionary nor page the getters fall back to defaults; -1 keeps missing flags
  // apart from flags of 0.
  CRF_Annot bare(nullptr, nullptr);
  EXPECT_EQ(bare.GetFlags(), -1);
  EXPECT_EQ(bare.GetRect(), pdf_rect());
  EXPECT_TRUE(bare.GetType().IsEmpty());
}

}  // namespace

namespace {

struct callback_seen {
  std::string temp;
  bool existed = false;
};

int OnSaved(CRF_Document*, const wchar_t* temp, void* data) {
  callback_seen* seen = static_cast<callback_seen*>(data);
  seen->temp = vx_wstring(temp).UTF8Encode().c_str();
  std::string bytes;
  // Has to be looked at during the callback, since the temporary file is gone once SaveAs returns.
  seen->existed = vxtest::ReadFile(seen->temp, &bytes) && !bytes.empty();
  return 1;
}

TEST(DocumentSave, SaveAsFormsAndRecordRule) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = WriteDoc("saveas.pdf", {""}, {});
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  d.doc->GetPage(0)->AddAnnot("Square", pdf_rect(1, 2, 1, 2));
  std::string plain = vxtest::ScratchDir() + "/plain.pdf";
  EXPECT_TRUE(d.doc->SaveAs(W(plain).c_str(), 0));
  std::string target = vxtest::ScratchDir() + "/target.pdf";
  // Starting from an existing non-PDF file means the qpdf check passes only if SaveAs really
  // replaced it.
  vxtest::WriteFile(target, "old");
  callback_seen seen;
  EXPECT_EQ(d.doc->SaveAs(0, nullptr, W(target).c_str(), OnSaved, &seen, 1), 1);
  EXPECT_TRUE(seen.existed);
  std::string leftover;
  EXPECT_FALSE(vxtest::ReadFile(seen.temp, &leftover));
  for (const std::string& out : {plain, target}) {
    std::string report;
    EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(out) + " 2>&1", &report), 0)
        << out << "\n"
        << report;
  }
  // A target that cannot be written fails and leaves nothing behind.
  std::string nowhere = vxtest::ScratchDir() + "/no/such/dir/x.pdf";
  EXPECT_EQ(d.doc->SaveAs(0, nullptr, W(nowhere).c_str(), nullptr, nullptr, 1), 0);
  EXPECT_FALSE(d.doc->SaveAs(L"", 0));

  // A change is recorded only for a named field whose value or state moved.
  pdf_datetime now;
  // The new value is fixed at "a" with its flags at 0, so an old value of "b" or an old flag of 1
  // is the whole difference. The unnamed case does change its value, yet still expects 0.
  struct record_case {
    const char* name;
    const wchar_t* field;
    const wchar_t* old_value;
    int old_na;
    int old_hw;
    int expected;
  } cases[] = {{"nothing changed", L"f", L"a", 0, 0, 0},
               {"no name", L"", L"b", 0, 0, 0},
               {"value", L"f", L"b", 0, 0, 1},
               {"not applicable", L"f", L"a", 1, 0, 1},
               {"handwriting", L"f", L"a", 0, 1, 1}};
  for (const record_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(d.doc->AddDocumentModifyRecord(nullptr, now, 1, 0, c.field, L"", c.old_value,
                                             c.old_na, 0, c.old_hw, L"a", 0, 0, 0, L"reason"),
              c.expected);
  }
}

}  // namespace
