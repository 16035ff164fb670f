// Signs a form's unsigned signature field "sig" with the first seal of a
// seal folder, as the reader's signing command does, for the signing
// benchmark; or times the sign dialog's preview at a given size.
//
//   vxsignform sign in.pdf seals-folder password out.pdf
//                                 prints the signing time in milliseconds
//   vxsignform preview W H moves  prints the mean and worst time of one
//                                 slider move (repaint included), ms
//   vxsignform screen in.pdf seals-folder password font out.pdf shot.png
//                                 on a real display: signs a new rectangle
//                                 through the sign dialog with the face font,
//                                 saves the dialog's preview as grabbed from
//                                 the screen and prints "scale <s>", the
//                                 preview's pixels per point
#include <stdio.h>
#include <string.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTextEdit>
#include <QThread>

#include <algorithm>
#include <memory>

#include "Signature/SG_Commands.h"
#include "Signature/SG_Dialogs.h"
#include "Signature/SG_Module.h"
#include "Signature/SG_Sign.h"
#include "Signature/SG_Signature.h"
#include "framework/base/rf_convert.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_seal.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_memory.h"

namespace {

class view : public CRF_DocView {
 public:
  view(CRF_Reader* reader, CRF_Document* doc) : CRF_DocView(reader, doc) {
    doc->AddDocView(this);
    doc->SetCurrentDocView(this);
  }
  ~view() override {
    if (m_pDocument) m_pDocument->DeleteDocView(this);
  }
};

int Sign(const char* in, const char* seals, const char* password, const char* out) {
  CRF_Reader reader;
  // The sources first: the store reads its seals when it is made.
  reader.SetSealSources(RF_SEALS_LOCAL);
  reader.GetSealStore()->SetSealFolder(QString::fromUtf8(seals));
  vx_wstring path = vx_wstring::FromUTF8(in);
  CRF_Document* doc = CRF_Document::ParseFile(&reader, path.c_str(), RF_OPEN_LOCAL);
  if (!doc) {
    fprintf(stderr, "%s: does not open\n", in);
    return 2;
  }
  reader.SetCurrentDocumentIndex(reader.GetDocumentIndex(doc));
  int status = 0;
  {
    view v(&reader, doc);
    CRF_PageView* pageView = v.GetPageView(0);
    CSG_Module* module = CSG_Module::FromReader(&reader);
    CSG_Signatures* sigs = CSG_Signatures::GetSignatures(doc, module);
    if (pageView && pageView->GetPage()) pageView->GetPage()->LoadAnnots();
    pdf_form_field* field = RF_GetInterForm(doc)->GetPDFInterForm()->GetField(0, L"sig");
    CSG_SignatureField* sig = field && field->CountControls()
                                  ? sigs->GetSignature(field->GetControl(0)->GetWidget())
                                  : nullptr;
    if (!sig || !pageView) {
      fprintf(stderr, "%s: no unsigned field \"sig\"\n", in);
      status = 2;
    } else {
      SG_CommandUI ui;
      ui.runDialog = [&](SG_DialogKind, SG_VALUEPARAM* request, CSG_Module*) {
        CRF_Seal* seal = reader.GetSealStore()->GetSeal(0);
        if (!seal || !seal->AquireCertByPass(password)) return 0;
        request->pSeal = seal;
        request->bSealAcquired = 1;
        request->wsReason = L"Benchmark";
        return 1;
      };
      SG_SetCommandUI(ui);
      QElapsedTimer timer;
      timer.start();
      int ok = module->AddSignSignatureByField(pageView, sig);
      double ms = timer.nsecsElapsed() / 1e6;
      if (!ok) {
        fprintf(stderr, "%s: signing failed\n", in);
        status = 3;
      } else {
        printf("%.1f\n", ms);
      }
    }
  }
  QCoreApplication::sendPostedEvents();
  CRF_Document* current = reader.GetCurrentDocument();
  if (!status && current) {
    QString signedPath = RF_VXWS2QString(current->GetFilePath().c_str());
    QFile::remove(QString::fromUtf8(out));
    if (!QFile::copy(signedPath, QString::fromUtf8(out))) status = 4;
  }
  while (reader.CountDocuments() > 0) CRF_Document::CloseDocument(&reader, reader.GetDocument(0));
  return status;
}

// Lets the window system show and paint what was just shown.
void Settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

int Screen(const char* in, const char* seals, const char* password, const char* font,
           const char* out, const char* shot) {
  CRF_Reader reader;
  reader.SetSealSources(RF_SEALS_LOCAL);
  reader.GetSealStore()->SetSealFolder(QString::fromUtf8(seals));
  vx_wstring path = vx_wstring::FromUTF8(in);
  CRF_Document* doc = CRF_Document::ParseFile(&reader, path.c_str(), RF_OPEN_LOCAL);
  if (!doc) {
    fprintf(stderr, "%s: does not open\n", in);
    return 2;
  }
  reader.SetCurrentDocumentIndex(reader.GetDocumentIndex(doc));
  int status = 0;
  {
    view v(&reader, doc);
    CRF_PageView* pageView = v.GetPageView(0);
    CSG_Module* module = CSG_Module::FromReader(&reader);
    float scale = 0;
    bool grabbed = false;
    SG_CommandUI ui;
    ui.runDialog = [&](SG_DialogKind, SG_VALUEPARAM* request, CSG_Module* m) {
      SG_SignDocDlg dialog(request, m, nullptr);
      dialog.reasonTextEdit->setPlainText("Checked by the monitor");
      dialog.GetPreview()->SetFont(vx_wstring::FromUTF8(font), 1);
      dialog.show();
      dialog.raise();
      Settle(1500);
      SG_SignaturePreviewWidget* preview = dialog.PreviewCtrl()->GetPreviewWidget();
      QScreen* screen = preview->screen();
      QPoint at = preview->mapToGlobal(QPoint(0, 0));
      QPixmap pixels = screen->grabWindow(0, at.x(), at.y(), preview->width(), preview->height());
      grabbed = !pixels.isNull() && pixels.save(QString::fromUtf8(shot), "PNG");
      // The face fills the preview at the screen's resolution, shrunk
      // when it does not fit.
      const pdf_rect& face = preview->GetPreview()->GetRect();
      scale = static_cast<float>(screen->logicalDotsPerInchX() / 72.0);
      float cw = face.right - face.left, ch = face.top - face.bottom;
      if (cw * scale > preview->width() || ch * scale > preview->height())
        scale *= std::min(preview->width() / (cw * scale), preview->height() / (ch * scale));
      dialog.signButton->click();
      CRF_Seal* seal = request->pSeal;
      if (!seal || !seal->AquireCertByPass(password)) return 0;
      request->bSealAcquired = 1;
      return 1;
    };
    SG_SetCommandUI(ui);
    if (!pageView || !module->AddSignSignature(pageView, pdf_rect(40, 200, 120, 180))) {
      fprintf(stderr, "%s: signing failed\n", in);
      status = 3;
    } else if (!grabbed) {
      fprintf(stderr, "%s: the screen could not be grabbed\n", shot);
      status = 5;
    } else {
      printf("scale %.4f\n", scale);
    }
    SG_SetCommandUI(SG_CommandUI());
  }
  QCoreApplication::sendPostedEvents();
  CRF_Document* current = reader.GetCurrentDocument();
  if (!status && current) {
    QString signedPath = RF_VXWS2QString(current->GetFilePath().c_str());
    QFile::remove(QString::fromUtf8(out));
    if (!QFile::copy(signedPath, QString::fromUtf8(out))) status = 4;
  }
  while (reader.CountDocuments() > 0) CRF_Document::CloseDocument(&reader, reader.GetDocument(0));
  return status;
}

int Preview(int width, int height, int moves) {
  CRF_Reader reader;
  CSG_Module* module = CSG_Module::FromReader(&reader);
  SG_VALUEPARAM request;
  request.Rect = pdf_rect(50, 250, 50, 120);
  SG_SignatureCtrl ctrl(module, &request, nullptr);
  ctrl.resize(width, height);
  ctrl.GetPreviewWidget()->resize(width - 30, height - 30);
  RF_SignatureStyle style;
  style.wsSigner = L"Benchmark Signer";
  style.wsReason = L"Reviewed and approved";
  ctrl.GetPreview()->SetSignatureStyle(&style, 0);
  double total = 0, worst = 0;
  for (int i = 0; i < moves; ++i) {
    QElapsedTimer timer;
    timer.start();
    ctrl.HorizontalSlider()->setValue((i % 100) - 50);
    const QImage& frame = ctrl.GetPreviewWidget()->RenderFrame();
    double ms = timer.nsecsElapsed() / 1e6;
    if (frame.isNull()) return 3;
    total += ms;
    worst = std::max(worst, ms);
  }
  printf("%.2f %.2f\n", total / moves, worst);
  return 0;
}

}  // namespace

// On a real display Qt's accessibility bus client (libdbus) keeps a buffer
// until exit; the leak check of sanitizer builds is about our own memory.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main(int argc, char** argv) {
  bool sign = argc == 6 && !strcmp(argv[1], "sign");
  bool preview = argc == 5 && !strcmp(argv[1], "preview");
  bool screen = argc == 8 && !strcmp(argv[1], "screen");
  if (!sign && !preview && !screen) {
    fprintf(stderr,
            "usage: vxsignform sign in.pdf seals-folder password out.pdf\n"
            "       vxsignform preview width height moves\n"
            "       vxsignform screen in.pdf seals-folder password font out.pdf shot.png\n");
    return 1;
  }
  // The screen mode needs the display it is given; the others none.
  if (!screen) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Signing shows no window: no GUI application, so no platform, fonts or
  // image readers.
  std::unique_ptr<QCoreApplication> app;
  if (sign) {
    app.reset(new QCoreApplication(argc, argv));
  } else {
    app.reset(new QApplication(argc, argv));
  }
  vx_context::Create();
  SG_InstallModule();
  RF_InstallFormLayerFactory();
  int status = sign     ? Sign(argv[2], argv[3], argv[4], argv[5])
               : screen ? Screen(argv[2], argv[3], argv[4], argv[5], argv[6], argv[7])
                        : Preview(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
  vx_context::Destroy();
  return status;
}
