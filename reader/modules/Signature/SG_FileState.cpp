/*
 * Marks a whole document not applicable or void, or withdraws the mark, and signs that change in
 * one step; it also reads placement JSON and turns scanned pictures into masks. Both CSG_Module
 * methods go through AddFileStateSignature, which compares the present state, opens a seal, writes
 * the status and has CreateSignature sign the result. The seal is opened before the document is
 * touched, and the old status is kept before it is overwritten, so a failed signing can be undone.
 */
#include "Signature/SG_FileState.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include "Signature/QMT_Page.h"
#include "Signature/SG_Module.h"
#include "Signature/SG_Sign.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_seal.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_graphstate.h"

namespace {

// Selects the command only. The status and action numbers are derived from it in
// AddFileStateSignature, where N/A is status 1 and void is status 2.
enum file_state : int { kFileNA, kFileVoid };

// The Info entries the status lives in, as they were before a file-state
// command wrote them, so that a signing that fails leaves no status
// behind that no signature stands for.
class status_keeper {
 public:
  // Must be built before SetFileStatus runs. It clones the entries because the originals may be
  // replaced; a null slot means the entry was absent.
  explicit status_keeper(pdf_document* doc) : m_pDoc(doc) {
    pdf_dictionary* info = doc->GetInfo();
    for (int i = 0; i < 2; i++) {
      pdf_object* value = info ? info->GetElement(kKeys[i]) : nullptr;
      m_pValues[i] = value ? value->Clone() : nullptr;
    }
  }
  ~status_keeper() {
    for (pdf_object* value : m_pValues)
      if (value) value->Release();
  }
  // A copy would hold the same clones and release them a second time.
  status_keeper(const status_keeper&) = delete;
  status_keeper& operator=(const status_keeper&) = delete;

  // Works once: each clone is handed to the dictionary and its slot cleared, so the destructor
  // releases only what was not handed over. An entry that was absent before is removed, not left
  // empty.
  void Restore() {
    pdf_dictionary* info = m_pDoc->GetInfo();
    if (!info) return;
    for (int i = 0; i < 2; i++) {
      if (m_pValues[i]) {
        info->SetAt(kKeys[i], m_pValues[i]);
        m_pValues[i] = nullptr;
      } else {
        info->RemoveAt(kKeys[i]);
      }
    }
  }

 private:
  static constexpr const char* kKeys[2] = {"FileStatus", "FileStatusReason"};
  pdf_document* m_pDoc;
  pdf_object* m_pValues[2] = {nullptr, nullptr};
};

// The seal a file-state signature uses: in client mode the user's own
// (by common name, among the seals the reader shows), else the first.
CRF_Seal* ChooseSeal(CRF_Reader* reader, CRF_SealStore* store) {
  CRF_App* app = CRF_App::Get();
  const bool clientMode = app && app->m_bClientMode;
  for (int i = 0; i < store->GetSealCount(); i++) {
    CRF_Seal* seal = store->GetSeal(i);
    if (!seal) continue;
    if (!clientMode) return seal;
    // Visibility is asked only of seals of the user type; other types go straight to the name
    // comparison.
    if (seal->GetType() == RF_SEAL_USER && !reader->IsVisibleSeal(seal->GetName())) continue;
    // The name is compared before any password is used, so in client mode a seal that gives no
    // certificate yet is passed over.
    X509* cert = seal->GetCert();
    if (!cert) continue;
    std::unique_ptr<CRF_Cert> info(CRF_Cert::CreateWith(cert, 0));
    if (info && info->GetSubjectCommonName() == reader->MR_GetUserName()) return seal;
  }
  return nullptr;
}

// The signature rectangle in the page's default user space; all zero for
// an invisible placement.
pdf_rect PlaceSignature(CRF_Document* doc, CRF_PageView* view, RF_SignatureStyle& style,
                        const RF_ExtSignParams& place) {
  if (!place.visible) return pdf_rect();
  CRF_Page* page = view->GetPage();
  pdf_dictionary* pageDict = page ? page->GetPageDict() : nullptr;
  pdf_document* pdfDoc = doc->GetPDFDocument();
  const float h = QMT_GetPageHeight(pdfDoc, pageDict);
  pdf_rect rect;
  if (place.width != 0 && place.height != 0) {
    // Turns the top-left origin into PDF's bottom-left one; the arguments are left, right, bottom,
    // top. On a page 800 high, y 100 and height 50 give bottom 650 and top 700.
    pdf_rect box(place.x, place.x + place.width, h - place.y - place.height, h - place.y);
    pdf_rect size = QMT_EstimateSignatureRect(doc, style, box, true);
    // The estimated size replaces the requested one while the left and top edges stay. An estimate
    // 40 high in the box above runs from 660 to 700.
    rect = pdf_rect(box.left, box.left + size.Width(), box.top - size.Height(), box.top);
  } else {
    const float cx = place.x, cy = h - place.y;
    pdf_rect size = QMT_EstimateSignatureRect(doc, style, pdf_rect(cx, cx, cy, cy), true);
    // Here the point is the centre: with cx 200 and an estimated width of 120, the rectangle runs
    // from 140 to 260.
    rect = pdf_rect(cx - size.Width() / 2, cx + size.Width() / 2, cy - size.Height() / 2,
                    cy + size.Height() / 2);
  }
  // A matrix that turns the page can swap edges, so the rectangle is normalized afterwards.
  rect = QMT_doc_rect_page_to_default(QMT_GetPageMatrix(pdfDoc, pageDict), rect);
  rect.Normalize();
  return rect;
}

// Returns CreateSignature's result, or 0 when it stops earlier. That includes a state that is
// already as asked, so 0 does not always mean that signing failed.
int AddFileStateSignature(CSG_Module* module, file_state kind, CRF_PageView* view, bool set,
                          const vx_wstring& reason, const vx_string& password,
                          const QString& params) {
  CRF_DocView* docView = view ? view->GetDocView() : nullptr;
  CRF_Document* doc = docView ? docView->GetDocument() : nullptr;
  pdf_document* pdfDoc = doc ? doc->GetPDFDocument() : nullptr;
  CRF_Reader* reader = module->GetReader();
  if (!pdfDoc || !reader) return 0;
  const bool current = kind == kFileNA ? pdfDoc->IsFileNA() : pdfDoc->IsFileVoid();
  if (current == set) return 0;

  CRF_SealStore* store = reader->GetSealStore();
  if (!store) return 0;
  store->RefreshSeals();
  if (store->GetSealCount() == 0) return 0;
  CRF_Seal* seal = ChooseSeal(reader, store);
  if (!seal) return 0;
  if (!seal->AquireCertByPass(password.c_str())) {
    RF_Log(RF_LOG_READER, "File state: the seal did not open");
    return 0;
  }
  X509* cert = seal->GetCert();
  if (!cert) return 0;

  RF_ExtSignParams place;
  QByteArray json = params.toUtf8();
  // With empty params the placement keeps its defaults, so the signature is invisible.
  RF_ParseExtSignParams(params.isEmpty() ? nullptr : json.constData(), place);

  // Everything the command changes before the signed file is written goes
  // back when the signing fails: the status as well as what the signing
  // itself puts back.
  status_keeper keptStatus(pdfDoc);
  // Taken before SetFileStatus, like the kept status, so that both describe the untouched
  // document.
  std::unique_ptr<SG_SignSnapshot> snapshot(new SG_SignSnapshot(doc, nullptr));
  const int status = set ? (kind == kFileNA ? 1 : 2) : 0;
  pdfDoc->SetFileStatus(status, reason);

  std::unique_ptr<SG_VALUEPARAM> request(new SG_VALUEPARAM);
  request->pDocument = doc;
  request->pSeal = seal;
  request->bSealAcquired = 1;
  // Setting gives 1 for N/A and 2 for void, withdrawing 3 and 4.
  // CSG_ModifyDetector::CheckFileStatus expects status 1 with action 1, 2 with 2, and 0 with 3 or
  // 4, so the two mappings must change together.
  request->nFileAction = kind == kFileNA ? (set ? 1 : 3) : (set ? 2 : 4);
  request->wsReason = reason;
  std::unique_ptr<CRF_Cert> certInfo(CRF_Cert::CreateWith(cert, 0));
  RF_SignatureStyle style;
  style.wsSigner = certInfo ? certInfo->GetSubjectCommonName() : vx_wstring();
  style.wsSignerDetail = certInfo ? certInfo->GetSubjectEmail() : vx_wstring();
  style.fSealDpiX = seal->GetDpiX();
  style.fSealDpiY = seal->GetDpiY();
  style.wsReason = reason;
  request->SetStyle(style, seal->GetSealPic());
  // SetStyle has to come first, because the size is estimated from the request's own style.
  request->Rect = PlaceSignature(doc, view, *request->pStyle, place);
  CRF_Page* page = view->GetPage();
  request->PageMatrix = QMT_GetPageMatrix(pdfDoc, page ? page->GetPageDict() : nullptr);

  int result = module->CreateSignature(view, nullptr, request.get(), place.visible ? 1 : 0);
  if (!result) {
    // The document is still the one the command changed.
    keptStatus.Restore();
    snapshot->Restore();
  }
  return result;
}

}  // namespace

int CSG_Module::AddFileNASignature(CRF_PageView* view, bool set, const vx_wstring& reason,
                                   const vx_string& password, const QString& params) {
  return AddFileStateSignature(this, kFileNA, view, set, reason, password, params);
}

int CSG_Module::AddFileVoidSignature(CRF_PageView* view, bool set, const vx_wstring& reason,
                                     const vx_string& password, const QString& params) {
  return AddFileStateSignature(this, kFileVoid, view, set, reason, password, params);
}

void RF_ParseExtSignParams(const char* json, RF_ExtSignParams& params) {
  // Reset first, so that each early return leaves an invisible placement and nothing from an
  // earlier call.
  params = RF_ExtSignParams();
  if (!json) return;
  QJsonParseError error;
  QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return;
  const QJsonObject object = doc.object();
  auto number = [&](const char* key) {
    QJsonValue value = object.value(QLatin1String(key));
    // A number written as a string, such as "12", reads as 0.
    return value.isDouble() ? static_cast<float>(value.toDouble()) : 0.0f;
  };
  params.x = number("x");
  params.y = number("y");
  params.width = number("width");
  params.height = number("height");
  QJsonValue visible = object.value(QLatin1String("visible"));
  // Only a JSON true counts; 1 or "true" leaves the signature invisible.
  params.visible = visible.isBool() && visible.toBool();
  QJsonValue reason = object.value(QLatin1String("reason"));
  if (reason.isString())
    params.reason = vx_wstring::FromUTF8(reason.toString().toUtf8().constData());
}

void RF_FilterBackground(QImage& image) {
  // Maps (x, y) to (-y, x), clockwise with y pointing down; width and height change places.
  QTransform turn(0, 1, -1, 0, 0, 0);
  image = image.transformed(turn);
  // The mask needs an alpha channel of its own: 32-bit pictures without
  // one, or with premultiplied colours, are converted too.
  if (image.format() != QImage::Format_ARGB32) image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); y++) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); x++) {
      const QRgb p = row[x];
      // Grey 128 becomes opaque black and 129 transparent. The source alpha is not looked at.
      if (vx_rgb_to_gray(qRed(p), qGreen(p), qBlue(p)) < 129)
        row[x] = qRgba(0, 0, 0, 255);
      else
        row[x] = qRgba(qRed(p), qGreen(p), qBlue(p), 0);
    }
  }
}
