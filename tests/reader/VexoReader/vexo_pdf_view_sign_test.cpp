// The page view's signing commands reaching the real signature module: the
// rectangle tools driven by mouse events on the view, the posted sign,
// certify, by-field and review commands, and Return on a signature field.
// The dialog is a stand-in that records the request it is given.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <memory>

#include "../modules/Signature/sg_sign_env.h"
#include "VexoPDFView.h"
#include "framework/reader/rf_module_commands.h"

namespace {

using sgtest::W;

// What the dialog stand-in was asked.
struct asked {
  // Copied out of the request as plain values, so a test can compare them after the dialog call
  // has returned.
  SG_DialogKind kind;
  pdf_rect rect;
  int byField;
  // Full name of the request's signature field in UTF-8, empty when the request carries no field,
  // as with a drawn rectangle.
  std::string field;
};

// A reader with the signature module and its seals, one form in a shown
// page view, and a dialog stand-in.
struct signing_view {
  // Builds reader, document, frame and view in that order, then hooks the dialog. If the file does
  // not parse, it returns with `doc` null and no frame or view, so each test must assert `doc`
  // before it touches `view`.
  explicit signing_view(const std::string& path) {
    const sgsign::pki& p = sgsign::Pki();
    reader.GetSealStore()->SetSealFolder(QString::fromStdString(p.seals));
    reader.SetSealSources(RF_SEALS_LOCAL);
    doc = CRF_Document::ParseFile(&reader, W(path).c_str(), RF_OPEN_LOCAL);
    if (!doc) return;
    doc->SetInitialized(1);
    reader.SetCurrentDocumentIndex(reader.GetDocumentIndex(doc));
    frame.reset(new CRF_PdfFrame(doc));
    view.reset(new VexoPDFView(nullptr));
    view->resize(400, 400);
    RF_LayoutScroll layout;
    // A fixed zoom of 1 rather than a fit mode keeps the scale at 96 view pixels to 72 points,
    // which the rectangle test relies on for its expected width.
    layout.m_Layout.m_nFitMode = RF_ZOOM_VALUE;
    layout.m_Layout.m_dbZoom = 1;
    view->InitPDFView(frame.get(), doc, &layout);
    doc->SetCurrentDocView(view.get());
    view->SetScrolls();
    view->show();
    view->RenderNow(0);
    SG_CommandUI ui;
    // Stands in for the modal dialog: it records the request first, so a refused call still leaves
    // an entry. It captures `this`, so the hook must not outlive this object; the destructor
    // replaces it.
    ui.runDialog = [this](SG_DialogKind kind, SG_VALUEPARAM* request, CSG_Module*) {
      std::string name;
      if (request->pSignField) name = request->pSignField->GetFullName().UTF8Encode().c_str();
      dialogs.push_back({kind, request->Rect, request->bByField, name});
      // Zero answers as a cancelled dialog and leaves the request as it came.
      if (!accept) return 0;
      // The accepting path needs a seal from the folder set above. If there is none or it does not
      // open, the answer is that of a cancelled dialog, and the test then fails on its count of
      // finished signatures.
      CRF_Seal* seal = reader.GetSealStore()->GetSeal(0);
      if (!seal || !seal->AquireCertByPass("secret")) return 0;
      request->pSeal = seal;
      request->bSealAcquired = 1;
      request->wsReason = L"Approved";
      return 1;
    };
    // Answers Yes at once, so no modal box stops the run, and keeps the text in `boxes`.
    ui.messageBox = [this](QMessageBox::Icon, const QString&, const QString& text,
                           QMessageBox::StandardButtons) {
      boxes.push_back(text.toStdString());
      return static_cast<int>(QMessageBox::Yes);
    };
    SG_SetCommandUI(ui);
  }
  // The order matters. The hooks go first because they capture `this`; the view goes before the
  // frame it was given as a raw pointer; pending events are delivered while the documents still
  // exist. The loop closes whatever the reader has open instead of `doc`, since signing can make
  // the reader reopen the file.
  ~signing_view() {
    SG_SetCommandUI(SG_CommandUI());
    view.reset();
    frame.reset();
    QCoreApplication::sendPostedEvents();
    while (reader.CountDocuments() > 0) CRF_Document::CloseDocument(&reader, reader.GetDocument(0));
  }
  // Looks on the first page only. The annotations must be loaded before they can be counted, and
  // null means no widget has that full name.
  CRF_Annot* Widget(const char* name) {
    CRF_Page* page = doc->GetPage(0);
    page->LoadAnnots();
    for (int i = 0; i < page->CountAnnots(); i++)
      if (PDF_GetFullName(page->GetAnnotAt(i)->GetAnnotDict()) == vx_wstring::FromUTF8(name))
        return page->GetAnnotAt(i);
    return nullptr;
  }
  // The view posts its signing commands instead of running them inside the call, so a test must
  // flush before it looks at `dialogs`.
  void Flush() {
    for (int i = 0; i < 3; i++) QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  // `button` is the one that changed and `held` the buttons down afterwards: a press passes left
  // and left, a drag move none and left, a release left and none. The event is delivered before
  // the call returns.
  void Mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, button, held, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &event);
  }

  // The module goes into the table before the reader loads its modules.
  struct installer {
    installer() {
      SG_InstallModule();
      RF_InstallFormLayerFactory();
    }
  } install;
  // Members are built in the order declared and destroyed in reverse, so the context is there
  // before the reader and outlives it.
  pdfopen::context_scope ctx;
  sgsign::sign_reader reader;
  // Not owned here: it is closed through the reader. Once an accepted signature has made the
  // reader reopen the file, ask the reader for its current document instead.
  CRF_Document* doc = nullptr;
  std::unique_ptr<CRF_PdfFrame> frame;
  std::unique_ptr<VexoPDFView> view;
  std::vector<asked> dialogs;
  std::vector<std::string> boxes;
  int accept = 0;
};

// Allows a hundredth of a point for rounding. The checks are not fatal, so one failure still
// reports the other sides.
void ExpectRect(const pdf_rect& want, const pdf_rect& got) {
  EXPECT_NEAR(want.left, got.left, 0.01);
  EXPECT_NEAR(want.right, got.right, 0.01);
  EXPECT_NEAR(want.bottom, got.bottom, 0.01);
  EXPECT_NEAR(want.top, got.top, 0.01);
}

// Runs a table of commands on one shared view. The dialog stays on cancel throughout, so no row
// signs the file and the same widgets serve all the rows.
TEST(VexoPDFViewSigning, TheModuleTakesTheViewsCommands) {
  signing_view s(sgtest::Fixture("viewsign.pdf", "form"));
  ASSERT_TRUE(s.doc);
  IRF_SignatureCommands* commands = RF_GetSignatureCommands(&s.reader);
  ASSERT_TRUE(commands) << "the signature module takes no commands";
  // The cast brings the module to its `IRF_Module` base, so both sides compare as pointers to the
  // same type. Equality shows that both lookups find one module instance.
  EXPECT_EQ(static_cast<IRF_Module*>(CSG_Module::FromReader(&s.reader)),
            s.reader.GetModuleByName("module_signature"));
  CRF_PageView* pv = s.view->GetPageView(0);
  ASSERT_TRUE(pv);
  CRF_Annot* sig = s.Widget("sig");
  ASSERT_TRUE(sig);
  CRF_Annot* text = s.Widget("a");
  ASSERT_TRUE(text);
  EXPECT_EQ(1, commands->IsSimpleSignatureField(sig));
  EXPECT_EQ(0, commands->IsSimpleSignatureField(text));
  EXPECT_EQ(0, commands->IsSimpleSignatureField(nullptr));

  struct row {
    const char* name;
    std::function<void()> post;
    // Dialogs expected, in order. An empty list means none may open, and the row's rectangle, flag
    // and field name are then not compared.
    std::vector<SG_DialogKind> kinds;
    pdf_rect rect;
    int byField;
    const char* field;
  };
  // The arguments run left, right, bottom, top: x from 40 to 180 and y from 120 to 170, in page
  // points.
  const pdf_rect drawn(40, 180, 120, 170);
  pdf_rect sigRect = sig->GetRect();
  vx_array_tmpl<tag_RectPointInfo> quads;
  std::vector<row> rows = {
      {"posted sign", [&] { s.view->AddSignSignature(pv, drawn); }, {SG_DIALOG_SIGN}, drawn, 0, ""},
      {"posted certify",
       [&] { s.view->AddCertifySignature(pv, drawn); },
       {SG_DIALOG_CERTIFY},
       drawn,
       0,
       ""},
      {"posted by field",
       [&] { s.view->AddSignSignatureByField(pv, sig); },
       {SG_DIALOG_SIGN},
       sigRect,
       1,
       "sig"},
      // A text field is no signature: nothing opens.
      {"posted by field on a text field",
       [&] { s.view->AddSignSignatureByField(pv, text); },
       {},
       pdf_rect(),
       0,
       ""},
      // Review callouts are not built yet: no dialog, nothing signed.
      {"posted review",
       [&] { s.view->AddReviewSignature(pv, vx_gpoint(50, 50), drawn, nullptr, quads); },
       {},
       pdf_rect(),
       0,
       ""},
      {"Return on the focused signature field",
       [&] {
         // Return acts on the focused annotation, so the focus is set and checked first. A failed
         // assertion here leaves only the lambda; the loop below still runs its own checks.
         s.doc->SetFocusAnnot(sig);
         ASSERT_EQ(sig, s.doc->GetFocusAnnot());
         QTest::keyClick(s.view.get(), Qt::Key_Return);
       },
       {SG_DIALOG_SIGN},
       sigRect,
       1,
       "sig"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    s.dialogs.clear();
    r.post();
    s.Flush();
    // Fatal, because the loop below indexes `dialogs` by the expected count.
    ASSERT_EQ(r.kinds.size(), s.dialogs.size());
    for (size_t i = 0; i < r.kinds.size(); ++i) {
      EXPECT_EQ(r.kinds[i], s.dialogs[i].kind);
      ExpectRect(r.rect, s.dialogs[i].rect);
      EXPECT_EQ(r.byField, s.dialogs[i].byField);
      EXPECT_EQ(std::string(r.field), s.dialogs[i].field);
    }
    // A cancelled dialog signs nothing.
    EXPECT_EQ(0, s.reader.Count("signatureStarted"));
    // Drops the focus so that the next row does not start with a field left over from this one.
    s.doc->SetFocusAnnot(nullptr);
  }
}

// The rectangle tools on the view: the drag in view pixels becomes the
// request's rectangle in page space; the tool steps down after a drag and
// stays for a click.
TEST(VexoPDFViewSigning, RectangleToolsDrivenByTheMouse) {
  signing_view s(sgtest::Fixture("viewtool.pdf", "form --nosig"));
  ASSERT_TRUE(s.doc);
  CRF_PageView* pv = s.view->GetPageView(0);
  ASSERT_TRUE(pv);
  // In view pixels. The drag points are taken from this rectangle, so the test does not depend on
  // where the view places the page.
  const vx_rect page = pv->GetPageViewRect();
  // Keeps the farther drag point, 180 pixels from the left edge, on the page.
  ASSERT_GT(page.right - page.left, 200);
  struct row {
    const char* tool;
    SG_DialogKind kind;
    QPoint from, to;
    bool drawsRect;
  };
  const QPoint a(page.left + 40, page.top + 60), b(page.left + 180, page.top + 120);
  const row rows[] = {
      {"tool_sign", SG_DIALOG_SIGN, a, b, true},
      {"tool_certify", SG_DIALOG_CERTIFY, a, b, true},
      {"tool_sign", SG_DIALOG_SIGN, b, a, true},                      // reversed drag
      {"tool_sign", SG_DIALOG_SIGN, a, a, false},                     // a click
      {"tool_sign", SG_DIALOG_SIGN, a, QPoint(b.x(), a.y()), false},  // flat
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.tool) + " " + std::to_string(r.from.x()) + "," +
                 std::to_string(r.from.y()) + " -> " + std::to_string(r.to.x()) + "," +
                 std::to_string(r.to.y()));
    IRF_ToolHandler* tool = s.doc->GetToolHandlerByName(r.tool);
    ASSERT_TRUE(tool) << "the module registers no " << r.tool;
    // Set again for each row, because a completed drag leaves the document with no current tool.
    s.doc->SetCurrentToolHandler(tool);
    s.dialogs.clear();
    s.Mouse(QEvent::MouseButtonPress, r.from, Qt::LeftButton, Qt::LeftButton);
    // A stop halfway gives the tool more than one move, as a real drag does.
    s.Mouse(QEvent::MouseMove, (r.from + r.to) / 2, Qt::NoButton, Qt::LeftButton);
    s.Mouse(QEvent::MouseMove, r.to, Qt::NoButton, Qt::LeftButton);
    s.Mouse(QEvent::MouseButtonRelease, r.to, Qt::LeftButton, Qt::NoButton);
    s.Flush();
    // A rectangle without width or height counts as a click: from a to (b.x, a.y) the drag is 140
    // pixels wide but 0 high, so no dialog opens and the tool stays current.
    if (!r.drawsRect) {
      EXPECT_TRUE(s.dialogs.empty());
      EXPECT_EQ(tool, s.doc->GetCurrentToolHandler());
      continue;
    }
    ASSERT_EQ(1u, s.dialogs.size());
    EXPECT_EQ(r.kind, s.dialogs[0].kind);
    vx_gpoint p = pv->DocPointFromViewPoint(vx_point(r.from.x(), r.from.y()));
    vx_gpoint q = pv->DocPointFromViewPoint(vx_point(r.to.x(), r.to.y()));
    // View y grows downwards and page y upwards, and a drag may run either way, so the corners are
    // sorted by coordinate. For 140 pixels the width should be 140 × 72 / 96 = 105 points.
    pdf_rect want(std::min(p.x, q.x), std::max(p.x, q.x), std::min(p.y, q.y), std::max(p.y, q.y));
    ExpectRect(want, s.dialogs[0].rect);
    // 140 x 60 view pixels at zoom 1.
    EXPECT_NEAR(140 * 72.0 / 96, want.right - want.left, 0.1 * 140);
    // The tool is put down even though the dialog was cancelled.
    EXPECT_EQ(nullptr, s.doc->GetCurrentToolHandler());
  }
}

// A signed field takes no by-field command, by click or by Return; an
// accepted by-field command from the view signs the file and keeps the
// field's rectangle.
TEST(VexoPDFViewSigning, ByFieldSignsOnceAndKeepsTheRectangle) {
  {
    // Kept in its own block so that this reader is gone before the next one is built: the dialog
    // hooks are global, and a later destructor would clear those of the second view.
    signing_view s(sgtest::MutoolSigned("viewsigned.pdf"));
    ASSERT_TRUE(s.doc);
    CRF_Annot* sig = s.Widget("sig");
    ASSERT_TRUE(sig);
    IRF_SignatureCommands* commands = RF_GetSignatureCommands(&s.reader);
    ASSERT_TRUE(commands);
    EXPECT_EQ(0, commands->IsSimpleSignatureField(sig));
    s.view->AddSignSignatureByField(s.view->GetPageView(0), sig);
    s.Flush();
    EXPECT_TRUE(s.dialogs.empty());
  }
  signing_view s(sgtest::Fixture("viewbyfield.pdf", "form"));
  ASSERT_TRUE(s.doc);
  CRF_Annot* sig = s.Widget("sig");
  ASSERT_TRUE(sig);
  // Taken before signing, as a value: the widget belongs to the document as it was before the
  // reader reopened the file.
  const pdf_rect before = sig->GetRect();
  s.accept = 1;
  s.view->AddSignSignatureByField(s.view->GetPageView(0), sig);
  s.Flush();
  ASSERT_EQ(1u, s.dialogs.size());
  EXPECT_EQ(1, s.reader.Count("signatureFinished"));
  EXPECT_EQ(1, s.reader.reopens);
  // The reader reopened the file once, so the path comes from its current document and not from
  // `s.doc`.
  CRF_Document* current = s.reader.GetCurrentDocument();
  ASSERT_TRUE(current);
  std::string signedPath = sgtest::U8(current->GetFilePath());
  std::string out;
  // An outside tool checks the signature against the certificate database of the test keys. Its
  // error output is joined in, so a failure message shows why.
  vxtest::RunCommand("pdfsig -nssdir sql:" + vxtest::ShellQuote(sgsign::Pki().dir + "/nss") + " " +
                         vxtest::ShellQuote(signedPath) + " 2>&1",
                     &out);
  EXPECT_NE(std::string::npos, out.find("Signature is Valid.")) << out;
  EXPECT_NE(std::string::npos, out.find("Total document signed")) << out;
  // The widget's rectangle in the signed file is the one it had.
  std::string shown;
  // Reads the rectangle from the saved file through qpdf's JSON output: it finds the field named
  // `sig`, follows its annotation to the object and prints the four numbers of `/Rect`.
  vxtest::RunCommand("python3 -c " +
                         vxtest::ShellQuote("import json,subprocess,sys\n"
                                            "j=json.loads(subprocess.run(['qpdf','--json',sys."
                                            "argv[1]],capture_output=True).stdout)\n"
                                            "f=[x for x in j['acroform']['fields'] if "
                                            "x['fullname']=='sig'][0]\n"
                                            "o=j['qpdf'][1]['obj:'+f['annotation']['object']]\n"
                                            "print(' '.join(str(v) for v in o['value']['/Rect']))"
                                            "\n") +
                         " " + vxtest::ShellQuote(signedPath),
                     &shown);
  float l = 0, b = 0, r = 0, t = 0;
  // Four conversions mean the whole array was read. The file stores left, bottom, right, top,
  // while `pdf_rect` takes left, right, bottom, top, hence the changed order below.
  ASSERT_EQ(4, sscanf(shown.c_str(), "%f %f %f %f", &l, &b, &r, &t)) << shown;
  ExpectRect(before, pdf_rect(l, r, b, t));
}

}  // namespace
