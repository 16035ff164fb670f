// The widget handler: which widgets take events (by kind, state and the
// document's permissions) and which one delegate gets each event.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../document/docmodel_fixture.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/form/rf_widget_handler.h"
#include "pdf/pdf_document.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

using docfix::journal;
using docfix::open_doc;

std::string Widget(const std::string& name, const std::string& type, int ff,
                   const std::string& extra = "") {
  return "<< /Type /Annot /Subtype /Widget /FT /" + type + " /Ff " + std::to_string(ff) + " /T (" +
         name + ") /Rect [10 10 40 20] " + extra + " >>";
}

// Objects from 4 (one page).
const std::vector<std::string> kWidgets = {
    Widget("pb", "Btn", 0x10000 | 1),            // 4 read-only push button
    Widget("pbhidden", "Btn", 0x10000, "/F 2"),  // 5
    Widget("pbmask", "Btn", 0x10000),            // 6
    Widget("txro", "Tx", 1),                     // 7 read-only plain text
    Widget("tx", "Tx", 0),                       // 8
    Widget("cbro", "Btn", 1),                    // 9 read-only check box
    Widget("chro", "Ch", 0x20000 | 1),           // 10 read-only combo box
    Widget("pickro", "Tx", 1,                    // 11 read-only date picker
           "/AA << /F << /S /JavaScript /JS (AFDate_FormatEx\\(\"dd/mm/yyyy\"\\);) >> >>"),
    Widget("pick", "Tx", 0,  // 12 date picker
           "/AA << /F << /S /JavaScript /JS (AFDate_FormatEx\\(\"dd/mm/yyyy\"\\);) >> >>"),
    Widget("frozen", "Tx", 0),                       // 13
    Widget("locked", "Tx", 0),                       // 14
    Widget("frozenro", "Tx", 1),                     // 15 frozen, read-only plain text
    Widget("sig", "Sig", 0),                         // 16
    Widget("file", "Tx", 0x100000),                  // 17
    Widget("rich", "Tx", 0x2000000),                 // 18
    Widget("richfile", "Tx", 0x2000000 | 0x100000),  // 19
};

std::string FormPdf(const std::string& file, const std::vector<std::string>& widgets = kWidgets) {
  std::string annots, fields;
  for (size_t i = 0; i < widgets.size(); i++) annots += std::to_string(4 + i) + " 0 R ";
  return docfix::WriteDoc(file, {annots}, widgets, "/AcroForm << /Fields [" + annots + "] >>");
}

struct form_doc {
  explicit form_doc(const std::string& file, const std::vector<std::string>& widgets = kWidgets)
      : d(FormPdf(file, widgets),
          [](CRF_Document* doc) { doc->RegisterAnnotHandler(RF_CreateWidgetHandler(doc)); }) {
    if (!d.doc) return;
    d.doc->SetInitialized(1);
    d.reader.m_bFillPermission = 1;
    d.reader.m_bDesignPermission = 0;
    d.reader.SetMaskFields("[\"pbmask\"]");
    d.reader.SetFrozenFields("[\"frozen\", \"frozenro\"]");
    d.reader.SetExternalLockedFields("[\"locked\"]");
    page = d.doc->GetPage(0);
    page->LoadAnnots();
  }
  CRF_Annot* Find(const std::string& name) {
    for (int i = 0; i < page->CountAnnots(); i++) {
      CRF_Annot* a = page->GetAnnotAt(i);
      if (PDF_GetFullName(a->GetAnnotDict()) == vx_wstring::FromUTF8(name.c_str())) return a;
    }
    return nullptr;
  }
  open_doc d;
  CRF_Page* page = nullptr;
};

// Gives the field a handwriting value, and marks it not applicable.
void Handwrite(form_doc& f, const char* name, bool na) {
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(f.Find(name));
  ASSERT_NE(widget, nullptr);
  pdf_form_field* field = widget->GetFormField();
  ASSERT_TRUE(field->SetFieldHWBase64Value("data:image/jpeg;base64,AAAA", "D:20200101000000"));
  ASSERT_TRUE(field->IsFieldValueHW());
  if (na) field->SetFieldNA(TRUE, L"why", L"u", L"user", "D:20200101000000");
}

TEST(WidgetHandler, CanAnswerByKindStateAndPermission) {
  struct row {
    const char* field;
    std::function<void(form_doc&)> setup;
    int expected;
  };
  auto none = [](form_doc&) {};
  const row rows[] = {
      // A push button answers whatever its state, unless hidden or masked.
      {"pb", none, 1},
      {"pbhidden", none, 0},
      {"pbmask", none, 0},
      // A read-only plain text field shows its text: it answers.
      {"txro", none, 1},
      {"tx", none, 1},
      // Read-only check and combo boxes take nothing.
      {"cbro", none, 0},
      {"chro", none, 0},
      // A picker field follows its read-only state.
      {"pickro", none, 0},
      {"pick", none, 1},
      // A picker field holding handwriting answers even when read-only,
      // but not when not applicable.
      {"pickro", [](form_doc& f) { Handwrite(f, "pickro", false); }, 1},
      {"pickro", [](form_doc& f) { Handwrite(f, "pickro", true); }, 0},
      // Frozen or externally locked: nothing, unless a read-only plain
      // text field answered first.
      {"frozen", none, 0},
      {"locked", none, 0},
      {"frozenro", none, 1},
      // The document: uninitialised, without fill bits, in a reader without
      // fill permission, with design permission and modify + annotate.
      {"tx", [](form_doc& f) { f.d.doc->SetInitialized(0); }, 0},
      {"tx", [](form_doc& f) { f.d.doc->SetPermissions(0xFFFFFFFFu & ~0x120u); }, 0},
      {"tx", [](form_doc& f) { f.d.reader.m_bFillPermission = 0; }, 0},
      {"tx",
       [](form_doc& f) {
         f.d.reader.m_bFillPermission = 0;
         f.d.reader.m_bDesignPermission = 1;
         f.d.doc->SetPermissions(0x28);
       },
       1},
      {"tx",
       [](form_doc& f) {
         f.d.reader.m_bFillPermission = 0;
         f.d.reader.m_bDesignPermission = 1;
         f.d.doc->SetPermissions(0x20);
       },
       0},
      // A signed version loses 0x528: no filling.
      {"tx", [](form_doc& f) { f.d.doc->SetPermissions(0xFFFFFFFFu & ~0x528u); }, 0},
      // A read-only reader: its fill permission is off.
      {"tx", [](form_doc& f) { f.d.reader.SetReadOnlyMode(1); }, 0},
      {"pb", [](form_doc& f) { f.d.reader.SetReadOnlyMode(1); }, 1},
      // A file marked not applicable: nothing but push buttons and
      // read-only plain text.
      {"tx",
       [](form_doc& f) { f.d.doc->GetPDFDocument()->SetFileStatus(PDF_FILESTATUS_NA, L"why"); }, 0},
      {"txro",
       [](form_doc& f) { f.d.doc->GetPDFDocument()->SetFileStatus(PDF_FILESTATUS_NA, L"why"); }, 1},
      // Special categories without their handler answer 0 (the reader
      // loads the rich-text module, which answers for its fields).
      {"sig", none, 0},
      {"file", none, 0},
  };
  int n = 0;
  for (const row& r : rows) {
    form_doc f("can_answer_" + std::to_string(n++) + ".pdf");
    ASSERT_NE(f.page, nullptr);
    r.setup(f);
    CRF_Annot* annot = f.Find(r.field);
    ASSERT_NE(annot, nullptr) << r.field;
    IRF_AnnotHandler* handler = annot->GetAnnotHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->CanAnswer(annot), r.expected) << r.field << " row " << n - 1;
  }
}

// Delegates that write what they were given.
struct recording_filler : IRF_WidgetFiller {
  explicit recording_filler(journal* log) : m_pLog(log) {}
  int OnLButtonDown(CRF_PageView*, CRF_Annot* a, unsigned flags, vx_point) override {
    m_pLog->push_back("filler:ldown:" + std::to_string(flags));
    return 7;
  }
  int OnKeyDown(CRF_Annot*, unsigned key, unsigned flags) override {
    m_pLog->push_back("filler:key");
    return 1;
  }
  journal* m_pLog;
};

struct recording_special : IRF_AnnotHandler {
  recording_special(const char* name, journal* log) : m_Name(name), m_pLog(log) {}
  vx_string GetType() const override { return "Widget"; }
  int CanAnswer(CRF_Annot*) const override { return 1; }
  int OnLButtonDown(CRF_PageView*, CRF_Annot*, _RF_PointerInfo& info, vx_point) override {
    m_pLog->push_back(m_Name + ":ldown:" + std::to_string(info.m_nFlag));
    return 5;
  }
  int OnKeyDown(CRF_Annot*, unsigned int, unsigned int repeat, unsigned int) override {
    m_pLog->push_back(m_Name + ":key:" + std::to_string(repeat));
    return 1;
  }
  std::string m_Name;
  journal* m_pLog;
};

struct recording_designer : IRF_WidgetDesigner {
  explicit recording_designer(journal* log) : m_pLog(log) {}
  int OnLButtonDown(CRF_PageView*, CRF_Annot*, unsigned flags, vx_point) override {
    m_pLog->push_back("designer:ldown");
    return 3;
  }
  journal* m_pLog;
};

TEST(WidgetHandler, RoutesEachEventToOneDelegate) {
  struct row {
    const char* field;
    int design;
    bool installed;   // the special handlers and the designer
    const char* got;  // the delegate that logged, "" for none
    int result;
  };
  const row rows[] = {
      {"sig", 0, true, "signature:ldown:2", 5},
      {"file", 0, true, "fileselect:ldown:2", 5},
      {"rich", 0, true, "richtext:ldown:2", 5},
      // A rich-text field that also selects files is a file-select field.
      {"richfile", 0, true, "fileselect:ldown:2", 5},
      {"tx", 0, true, "filler:ldown:2", 7},
      // Missing special handlers fall through to the filler.
      {"sig", 0, false, "filler:ldown:2", 7},
      {"file", 0, false, "filler:ldown:2", 7},
      {"rich", 0, false, "filler:ldown:2", 7},
      // Design mode: the designer gets everything, or nobody does.
      {"sig", 1, true, "designer:ldown", 3},
      {"tx", 1, true, "designer:ldown", 3},
      {"tx", 1, false, "", 0},
  };
  form_doc f("routing.pdf");
  ASSERT_NE(f.page, nullptr);
  CRF_PageView* view = f.d.view->Page(0);
  for (const row& r : rows) {
    journal log;
    recording_filler filler(&log);
    recording_designer designer(&log);
    recording_special sig("signature", &log), file("fileselect", &log), rich("richtext", &log);
    CRF_WidgetHandler handler(f.d.doc, r.design);
    handler.SetWidgetFiller(&filler);
    handler.SetWidgetDesigner(r.installed ? &designer : nullptr);
    handler.SetSignatureHandler(r.installed ? &sig : nullptr);
    handler.SetFileSelectHandler(r.installed ? &file : nullptr);
    handler.SetRichTextHandler(r.installed ? &rich : nullptr);
    CRF_Annot* annot = f.Find(r.field);
    ASSERT_NE(annot, nullptr);
    _RF_PointerInfo info;
    info.m_nFlag = 2;
    EXPECT_EQ(handler.OnLButtonDown(view, annot, info, vx_point(20, 85)), r.result) << r.field;
    EXPECT_EQ(log, r.got[0] ? journal{r.got} : journal{}) << r.field << " design " << r.design;
    // Key ups never reach anyone.
    log.clear();
    EXPECT_EQ(handler.OnKeyUp(annot, 65, 1, 0), 0);
    EXPECT_TRUE(log.empty());
    // Key downs: the special handlers get the repeat count, the filler not.
    if (!r.design) {
      handler.OnKeyDown(annot, 65, 3, 0);
      std::string expect = std::string(r.got).substr(0, std::string(r.got).find(':'));
      expect += expect == "filler" ? ":key" : ":key:3";
      EXPECT_EQ(log, journal{expect}) << r.field;
    }
  }
}

// Input reaches a field only through CanAnswer: in a signed version, a
// read-only reader or a document still opening, a click or a key reaches
// no filler, focuses nothing and changes nothing.
TEST(WidgetHandler, LockedDocumentsTakeNoInput) {
  const std::function<void(form_doc&)> cases[] = {
      [](form_doc& f) { f.d.doc->SetPermissions(0xFFFFFFFFu & ~0x528u); },
      [](form_doc& f) { f.d.reader.SetReadOnlyMode(1); },
      [](form_doc& f) { f.d.doc->SetInitialized(0); },
      nullptr,  // unlocked: the filler gets the click
  };
  int n = 0;
  for (const auto& lock : cases) {
    // The filler outlives the document, which releases its widgets
    // through it.
    journal log;
    recording_filler filler(&log);
    // One field alone under the point.
    form_doc f("locked_" + std::to_string(n++) + ".pdf", {Widget("tx", "Tx", 0)});
    ASSERT_NE(f.page, nullptr);
    static_cast<CRF_WidgetHandler*>(f.d.doc->GetWidgetHandler())->SetWidgetFiller(&filler);
    if (lock) lock(f);
    CRF_PageView* view = f.d.view->Page(0);
    _RF_PointerInfo info;
    // "tx" is at (10, 10)-(40, 20) in PDF space: view (10, 80)-(40, 90).
    f.d.doc->OnLButtonDown(view, info, vx_point(20, 85));
    f.d.doc->OnChar('a', 1, 0);
    EXPECT_EQ(log, lock ? journal{} : journal{"filler:ldown:0"}) << n;
    EXPECT_EQ(f.d.doc->GetFocusAnnot(), nullptr) << n;
    EXPECT_FALSE(f.d.doc->IsModified()) << n;
  }
}

// The multi-selection frame: drawn for a selected field even when hidden,
// never in a document shown inside another.
TEST(WidgetHandler, SelectionFrame) {
  struct row {
    const char* field;
    bool child;
    bool framed;
  };
  const row rows[] = {{"tx", false, true}, {"pbhidden", false, true}, {"tx", true, false}};
  int n = 0;
  for (const row& r : rows) {
    form_doc f("frame_" + std::to_string(n++) + ".pdf");
    ASSERT_NE(f.page, nullptr);
    f.d.reader.SetFieldMultiSelection(1);
    f.d.reader.SelectField(vx_wstring::FromUTF8(r.field));
    if (r.child) f.d.doc->SetParentDocument(f.d.doc);
    CRF_Annot* annot = f.Find(r.field);
    ASSERT_NE(annot, nullptr);
    CRF_PageView* view = f.d.view->Page(0);
    vx_dib bitmap;
    ASSERT_TRUE(bitmap.Create(100, 100, VX_DIB_Rgb32));
    bitmap.Clear(0xFFFFFFFF);
    vx_device device;
    device.Attach(&bitmap);
    vx_matrix matrix = view->GetDisplayMatrix();
    CRF_WidgetHandler handler(f.d.doc, 0);
    handler.OnDraw(view, annot, &device, &matrix);
    if (r.child) f.d.doc->SetParentDocument(nullptr);
    // The frame's left edge runs through (10, 85) in view pixels: blue
    // (0, 138, 255) there, the page white elsewhere.
    const uint32_t edge = bitmap.GetPixel(10, 85) & 0xFFFFFF;
    EXPECT_EQ(edge == 0x008AFF, r.framed) << r.field << " " << std::hex << edge;
    EXPECT_EQ(bitmap.GetPixel(60, 50) & 0xFFFFFF, 0xFFFFFFu);
  }
}

TEST(WidgetHandler, GatesOfTheFramework) {
  form_doc f("gates.pdf");
  ASSERT_NE(f.page, nullptr);
  struct row {
    const char* field;
    int canFill;
    int customised;
  };
  const row rows[] = {
      {"tx", 1, 0},     {"txro", 0, 0},   {"pb", 0, 0},     {"pick", 1, 1},
      {"pickro", 0, 1}, {"frozen", 0, 0}, {"locked", 0, 0}, {"cbro", 0, 0},
  };
  for (const row& r : rows) {
    CRF_Widget* widget = dynamic_cast<CRF_Widget*>(f.Find(r.field));
    ASSERT_NE(widget, nullptr) << r.field;
    EXPECT_EQ(PFF_WidgetCanFill(widget), r.canFill) << r.field;
    EXPECT_EQ(PFF_TextFieldIsCustomizeControl(widget), r.customised) << r.field;
  }
  EXPECT_EQ(PFF_IsRichText(dynamic_cast<CRF_Widget*>(f.Find("rich"))), 1);
  EXPECT_EQ(PFF_IsRichText(dynamic_cast<CRF_Widget*>(f.Find("tx"))), 0);
  // A read-only reader fills nothing.
  f.d.reader.SetReadOnlyMode(1);
  EXPECT_EQ(PFF_WidgetCanFill(dynamic_cast<CRF_Widget*>(f.Find("tx"))), 0);
}

}  // namespace
