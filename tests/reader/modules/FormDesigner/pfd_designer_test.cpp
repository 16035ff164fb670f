// The form designer module: clicks select or pick, Return toggles lock
// picking on signature fields, signature locks, and the design view drawn
// over white.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "../../framework/document/docmodel_fixture.h"
#include "PFD_Module.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_reader.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

// Stands in for the document's frame and notes what it is told. The constructor hangs it on the
// document and the destructor takes it off again through GetDocument(), so it must be destroyed
// while the document is still open.
class recording_frame : public CRF_PdfFrame {
 public:
  explicit recording_frame(CRF_Document* doc) : CRF_PdfFrame(doc) { doc->m_pFrame = this; }
  ~recording_frame() override { GetDocument()->m_pFrame = nullptr; }
  void SetSelectedControl(pdf_form_control* c) override { selected.push_back(c); }
  void ChangePickFieldsStatus() override { picks++; }
  // Holds a null entry for each call that reports a cleared selection, so back() tells the current
  // state and the size the number of reports.
  std::vector<pdf_form_control*> selected;
  int picks = 0;
};

std::string Widget(const std::string& name, const std::string& rect, const std::string& extra) {
  return "<< /Type /Annot /Subtype /Widget /T (" + name + ") /Rect [" + rect + "] " + extra + " >>";
}

// Objects from 4: t, bound, sig (locks t), s2..s8 with other locks.
struct installed {
  installed() { PFD_InstallModule(); }
};

// An open document in design mode with a view, a recording frame and the designer under test. If
// parsing fails, the pointers keep their null initialisers, which is why the tests assert on doc
// or designer before using the rest.
struct design_doc {
  design_doc() {
    // The position in this list fixes the object number, starting at 4: the signature's "/Lock 7 0
    // R" and the /Fields array below break if an entry is inserted or moved.
    std::vector<std::string> bodies = {
        Widget("t", "10 60 50 90", "/FT /Tx"),                                  // 4
        Widget("bound", "60 60 90 90", "/FT /Tx /Tabrix << /DSName (AGE) >>"),  // 5
        Widget("sig", "10 10 40 30", "/FT /Sig /Lock 7 0 R"),                   // 6
        "<< /Type /SigFieldLock /Action /Include /Fields [(t) () (other)] >>",  // 7
    };
    std::string annots = "4 0 R 5 0 R 6 0 R";
    path = docfix::WriteDoc("designer.pdf", {annots}, bodies,
                            "/AcroForm << /Fields [4 0 R 5 0 R 6 0 R] >>");
    reader.SetDesignMode(1);
    // Must be set before ParseFile, so that the hook is in place by the time the document is
    // opened.
    reader.install = [](CRF_Document* d) { d->RegisterAnnotHandler(RF_CreateWidgetHandler(d)); };
    doc = CRF_Document::ParseFile(&reader, docfix::W(path).c_str(), RF_OPEN_LOCAL);
    if (!doc) return;
    view.reset(new docfix::test_view(&reader, doc));
    frame.reset(new recording_frame(doc));
    designer = dynamic_cast<CPFD_FormDesigner*>(reader.GetWidgetDesigner());
    page = doc->GetPage(0);
    page->LoadAnnots();
    pageView = view->Page(0);
    form = RF_GetInterForm(doc, 1);
    // Gives the reader a data spec under the name that the second field's /DSName carries, so that
    // the binding has something to refer to.
    CRF_DataSpec* age = reader.GetDataSpecConfig()->CheckAddDataSpec(nullptr, L"AGE");
    age->m_Name = L"AGE";
  }
  ~design_doc() {
    // The order matters: the frame's destructor writes to the document and the view was built on
    // it, so both go before the document is closed.
    frame.reset();
    view.reset();
    if (doc) CRF_Document::CloseDocument(&reader, doc);
  }
  CRF_Widget* W(const wchar_t* name) {
    return form->GetWidget(form->GetPDFInterForm()->GetControl(0, vx_wstring(name)));
  }
  // The painter pass over white.
  QImage Paint() {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    vx_rect clip(0, 0, 100, 100);
    for (int i = 0; i < page->CountAnnots(); i++)
      designer->OnDraw(pageView, page->GetAnnotAt(i), &p, clip);
    return image;
  }
  // The device pass over white: the colour at a point.
  unsigned DevicePixel(CRF_Widget* w, int x, int y) {
    vx_dib dib;
    dib.Create(100, 100, VX_DIB_Rgb32);
    dib.Clear(0xFFFFFFFF);
    vx_device device;
    device.Attach(&dib);
    // The tests count on this mapping being one to one with y flipped on a page 100 high: the
    // rectangle "10 60 50 90" of field t covers x 10 to 50 and y 10 to 40 in the image.
    vx_matrix m = pageView->GetDisplayMatrix();
    designer->OnDraw(pageView, w, &device, &m);
    // The mask drops the top byte, so results compare as 0xRRGGBB and an untouched point reads
    // 0xFFFFFF.
    return dib.GetPixel(x, y) & 0xFFFFFF;
  }
  // Members are constructed in declaration order, so this one has to stay above the reader.
  installed install;  // before the reader loads its modules
  pdfopen::context_scope ctx;
  docfix::test_reader reader;
  std::string path;
  CRF_Document* doc = nullptr;
  std::unique_ptr<docfix::test_view> view;
  std::unique_ptr<recording_frame> frame;
  CPFD_FormDesigner* designer = nullptr;
  CRF_Page* page = nullptr;
  CRF_PageView* pageView = nullptr;
  CRF_InterForm* form = nullptr;
};

TEST(FormDesigner, ModuleFillsTheDesignerSlot) {
  design_doc d;
  ASSERT_NE(d.doc, nullptr);
  ASSERT_NE(d.designer, nullptr);
  IRF_Module* module = d.reader.GetModuleByName("module_form_designer");
  ASSERT_NE(dynamic_cast<CPFD_Module*>(module), nullptr);
  EXPECT_EQ(static_cast<CPFD_Module*>(module)->GetDesigner(), d.designer);
}

// With multi-selection on, a click toggles the field's name in the reader's selection and leaves
// the document's selected annotation alone. With it off, the click selects the annotation, and the
// frame hears of the form control behind it.
TEST(FormDesigner, ClickSelectsOrPicksTheField) {
  design_doc d;
  ASSERT_NE(d.designer, nullptr);
  CRF_Widget* t = d.W(L"t");
  d.reader.SetFieldMultiSelection(1);
  EXPECT_EQ(d.designer->OnLButtonDown(d.pageView, t, 0, vx_point(20, 20)), 1);
  EXPECT_TRUE(d.reader.IsFieldSelected(L"t"));
  EXPECT_EQ(d.doc->GetSelectedAnnot(), nullptr);
  d.designer->OnLButtonDown(d.pageView, t, 0, vx_point(20, 20));
  EXPECT_FALSE(d.reader.IsFieldSelected(L"t"));
  d.reader.SetFieldMultiSelection(0);
  d.designer->OnLButtonDown(d.pageView, t, 0, vx_point(20, 20));
  EXPECT_EQ(d.doc->GetSelectedAnnot(), t);
  ASSERT_FALSE(d.frame->selected.empty());
  EXPECT_EQ(d.frame->selected.back(), t->GetFormControl());
  d.doc->SetSelectedAnnot(nullptr);
  EXPECT_EQ(d.frame->selected.back(), nullptr);
}

TEST(FormDesigner, ReturnOnAFocusedSignatureTogglesPicking) {
  design_doc d;
  ASSERT_NE(d.designer, nullptr);
  CRF_Widget* sig = d.W(L"sig");
  CRF_Widget* t = d.W(L"t");
  struct row {
    CRF_Widget* widget;
    bool focused;
    unsigned key;
    int answer;
  } rows[] = {{sig, true, 0x1000004, 1},
              {sig, true, 0x1000005, 1},
              {sig, true, 'a', 0},
              {sig, false, 0x1000004, 0},
              {t, true, 0x1000004, 0}};
  int picks = 0;
  for (const row& r : rows) {
    d.doc->SetSelectedAnnot(nullptr);
    // Focus is set by hand here, since no focus event is sent. Every row starts without selection
    // or focus, so nothing carries over from the row before.
    r.widget->m_bFocus = 0;
    if (r.focused) {
      d.doc->SetSelectedAnnot(r.widget);
      r.widget->m_bFocus = 1;
    }
    EXPECT_EQ(d.designer->OnChar(r.widget, r.key, 0), r.answer);
    // Keeps a running total: after the five rows it is 2, so the frame must be told exactly once
    // for each answer of 1 and not at all for a 0.
    picks += r.answer;
    EXPECT_EQ(d.frame->picks, picks);
    r.widget->m_bFocus = 0;
  }
}

// Include locks only listed names, Exclude locks all but the listed ones, and All ignores the
// list. A missing or unknown action locks nothing. Names compare by case: with [(T)], t is not
// locked under Include but is under Exclude. An empty entry does not end the search.
TEST(FormDesigner, LockDictionaries) {
  struct row {
    const char* lock;
    const wchar_t* name;
    int locked;
  } rows[] = {
      {"", L"t", 0},
      {"/Lock << /Action /Include >>", L"t", 0},
      {"/Lock << /Action /Include /Fields [] >>", L"t", 0},
      {"/Lock << /Action /Exclude >>", L"t", 1},
      {"/Lock << /Action /All /Fields [(x)] >>", L"t", 1},
      {"/Lock << /Action /Include /Fields [(T)] >>", L"t", 0},
      {"/Lock << /Action /Exclude /Fields [(T)] >>", L"t", 1},
      {"/Lock << /Action /Include /Fields [() (t)] >>", L"t", 1},
      {"/Lock << /Action /Exclude /Fields [(t)] >>", L"t", 0},
      {"/Lock << /Action /Foo /Fields [(t)] >>", L"t", 0},
      {"/Lock << /Fields [(t)] >>", L"t", 0},
  };
  int n = 0;
  for (const row& r : rows) {
    // Each row gets its own file, lock0.pdf to lock10.pdf. The only field in it is s; t exists
    // just as a name to look up.
    docfix::open_doc d(
        docfix::WriteDoc("lock" + std::to_string(n++) + ".pdf", {"4 0 R"},
                         {Widget("s", "10 10 40 30", "/FT /Sig " + std::string(r.lock))},
                         "/AcroForm << /Fields [4 0 R] >>"));
    ASSERT_NE(d.doc, nullptr);
    pdf_form_field* field = RF_GetInterForm(d.doc, 1)->GetPDFInterForm()->GetField(0, L"s");
    ASSERT_NE(field, nullptr);
    vx_wstring name = r.name;
    EXPECT_EQ(RF_IsFieldLocked(field, name), r.locked) << r.lock;
  }
}

TEST(FormDesigner, DesignViewTintsLabelsAndFrames) {
  design_doc d;
  ASSERT_NE(d.designer, nullptr);
  CRF_Widget* t = d.W(L"t");
  CRF_Widget* bound = d.W(L"bound");
  unsigned hl = d.reader.GetFieldHighlightColor();  // red in the low byte
  // Swaps the outer bytes to match the 0xRRGGBB pixels: 0x332211 becomes 0x112233.
  unsigned hlRgb = ((hl & 0xFF) << 16) | (hl & 0xFF00) | ((hl >> 16) & 0xFF);
  // Device pass: unbound fields in the highlight colour, bound ones not.
  EXPECT_EQ(d.DevicePixel(t, 12, 12), hlRgb);
  EXPECT_EQ(d.DevicePixel(bound, 62, 12), 0xFFFFFFu);
  d.reader.EnableHighlight(0);
  EXPECT_EQ(d.DevicePixel(t, 12, 12), 0xFFFFFFu);
  d.reader.EnableHighlight(1);

  // Painter pass: bound fields tinted whatever the highlight switch.
  for (int on : {1, 0}) {
    // The loop ends with the highlight off, and the later paints in this test run that way.
    d.reader.EnableHighlight(on);
    QImage image = d.Paint();
    EXPECT_EQ(image.pixel(62, 12) & 0xFFFFFF, 0xBFE5C6u) << on;
    EXPECT_EQ(image.pixel(12, 12) & 0xFFFFFF, 0xFFFFFFu) << on;
  }

  // Labels: the full name, or the value type in label mode 1.
  auto label = [](const QString& text) {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // The corners are inclusive, so this is the 40 by 30 area of field t. The images are compared
    // pixel by pixel, which needs the same rectangle and the same default font as the designer's
    // drawing.
    p.drawText(QRect(QPoint(10, 10), QPoint(49, 39)), Qt::AlignCenter | Qt::TextDontClip, text);
    return image.copy(10, 10, 35, 30);
  };
  EXPECT_EQ(d.Paint().copy(10, 10, 35, 30), label("t"));
  d.designer->SetLabelMode(1);
  EXPECT_EQ(d.Paint().copy(10, 10, 35, 30), label("text"));
  // If both texts drew alike, the two comparisons above would prove nothing about the label mode.
  EXPECT_NE(label("text"), label("t"));
  d.designer->SetLabelMode(0);

  // Selection: a 4-pixel blue frame on the rectangle's edge.
  d.doc->SetSelectedAnnot(t);
  QImage selected = d.Paint();
  // A 4-pixel line centred on the edge at x = 10 covers x 8 to 11, so 10 and 11 are blue and 13 is
  // already outside it.
  EXPECT_EQ(selected.pixel(10, 25) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(selected.pixel(11, 25) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(selected.pixel(13, 25) & 0xFFFFFF, 0xFFFFFFu);
  d.doc->SetSelectedAnnot(nullptr);

  // A focused signature frames what it locks with 2 pixels.
  CRF_Widget* sig = d.W(L"sig");
  d.doc->SetSelectedAnnot(sig);
  // Selection alone is not the case tested here; the lock frames are expected with the focus flag
  // set as well.
  sig->m_bFocus = 1;
  QImage locks = d.Paint();
  // Field t is named in the signature's lock list. Two pixels centred on x = 10 cover 9 and 10, so
  // 12 stays white.
  EXPECT_EQ(locks.pixel(10, 25) & 0xFFFFFF, 0x008AFFu);
  EXPECT_EQ(locks.pixel(12, 25) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(locks.pixel(60, 12) & 0xFFFFFF, 0xBFE5C6u);  // bound, not locked
  sig->m_bFocus = 0;
}

}  // namespace
