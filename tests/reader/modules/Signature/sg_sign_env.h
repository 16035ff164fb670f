// A reader that signs: the signature module, a seal folder with a PKCS#12
// seal issued by a test root, stand-ins for the dialogs and boxes, and the
// oracles' views of signed files.
#ifndef SG_SIGN_ENV_H
#define SG_SIGN_ENV_H

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Signature/SG_Commands.h"
#include "Signature/SG_Sign.h"
#include "framework/security/rf_seal.h"
#include "sg_test_fixture.h"

namespace sgsign {

using sgtest::Shell;
using sgtest::W;

// A root and a signer it issued (digital signature, e-mail protection),
// the signer as "seals/Signer.cer" + ".pfx" (password "secret"), made once.
// `trust` holds the root and its current CRL: without one the signer's
// revocation is unknown and no verdict reads valid.
struct pki {
  std::string dir, root, trust, seals;
};

inline const pki& Pki() {
  static pki p;
  if (!p.dir.empty()) return p;
  p.dir = vxtest::ScratchDir() + "/pki";
  p.root = p.dir + "/root.pem";
  p.trust = p.dir + "/trust.pem";
  p.seals = p.dir + "/seals";
  std::string script =
      "set -e; mkdir -p " + vxtest::ShellQuote(p.seals) + "; cd " + vxtest::ShellQuote(p.dir) +
      "; openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days 30 "
      "-subj /CN=Test\\ Root -addext basicConstraints=critical,CA:true "
      "-addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null;"
      "openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr "
      "-subj /CN=Signer/emailAddress=signer@example.org 2>/dev/null;"
      "printf 'basicConstraints=CA:false\\nkeyUsage=critical,digitalSignature,nonRepudiation\\n"
      "extendedKeyUsage=emailProtection\\n' > ext.cnf;"
      "openssl x509 -req -in signer.csr -CA root.pem -CAkey root.key -CAcreateserial "
      "-out signer.pem -days 20 -extfile ext.cnf 2>/dev/null;"
      "openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile root.pem "
      "-out seals/Signer.pfx -passout pass:secret;"
      "cp signer.pem seals/Signer.cer;"
      "printf '[ca]\\ndefault_ca=my\\n[my]\\ndatabase=index.txt\\ncrlnumber=crlnum\\n"
      "default_md=sha256\\ndefault_crl_days=30\\n' > ca.cnf; touch index.txt; echo 01 > crlnum;"
      "openssl ca -config ca.cnf -gencrl -keyfile root.key -cert root.pem -out root.crl "
      "2>/dev/null; cat root.pem root.crl > trust.pem;"
      "rm -rf nss; mkdir nss; certutil -N -d sql:nss --empty-password;"
      "certutil -A -d sql:nss -n root -t C,C, -i root.pem";
  EXPECT_EQ(0, vxtest::RunCommand("bash -c " + vxtest::ShellQuote(script))) << script;
  return p;
}

struct fired {
  std::string event, payload;
};

// Records what a reader tells the page, uploads and reopens.
class sign_reader : public CRF_Reader {
 public:
  void ExecFireFunc(const QString& event, const QStringList& arguments) override {
    events.push_back({event.toStdString(), arguments.value(0).toStdString()});
    if (event == "signatureStarted") signingFlagAtStart = IsSigning();
  }
  int InstallMessageHandlers(CRF_Document* document) override {
    return CRF_Reader::InstallMessageHandlers(document);
  }
  int SaveURL(const vx_wstring& url, int, CRF_ModifyRecord*) override {
    uploads.push_back(RF_VXWS2QString(url.c_str()).toStdString());
    return 1;
  }
  CRF_Document* openURLStream(const wchar_t* path, const vx_wstring& sourceURL, int sourceFlag,
                              const vx_wstring& surl, const vx_wstring& uploadURL,
                              const vx_wstring& title, const vx_wstring& extra,
                              const RF_LayoutScroll& scroll, CRF_Document* replaced) override {
    reopens++;
    return CRF_Reader::openURLStream(path, sourceURL, sourceFlag, surl, uploadURL, title, extra,
                                     scroll, replaced);
  }
  int Count(const std::string& event) const {
    int n = 0;
    for (const fired& f : events) n += f.event == event;
    return n;
  }
  std::string Payload(const std::string& event) const {
    for (const fired& f : events)
      if (f.event == event) return f.payload;
    return std::string();
  }
  std::vector<fired> events;
  std::vector<std::string> uploads;
  int reopens = 0;
  int signingFlagAtStart = -1;
};

// What the sign dialog stand-in chooses.
struct choice {
  int accept = 1;
  std::wstring reason = L"Approved";
  int visible = 1;
  int lockAll = 0;
  int certify = 0;
  int permission = 2;
  std::wstring number = L"CN-0042";
  const char* password = "secret";
  // A review's new value as a code and the text its face shows.
  std::wstring reviewValue = L"2";
  std::wstring reviewText = L"Female";
  // Runs last on an accepted request (data-review entries and the like).
  std::function<void(SG_VALUEPARAM*)> complete;
};

// One open document of a signing reader in a view; the reader's current
// document follows a reopen.
struct env {
  explicit env(const std::string& path) {
    const pki& p = Pki();
    reader.GetSealStore()->SetSealFolder(QString::fromStdString(p.seals));
    reader.SetSealSources(RF_SEALS_LOCAL);
    doc = CRF_Document::ParseFile(&reader, W(path).c_str(), RF_OPEN_LOCAL);
    EXPECT_TRUE(doc) << path;
    reader.SetCurrentDocumentIndex(reader.GetDocumentIndex(doc));
    if (doc) view.reset(new docfix::test_view(&reader, doc));
    SG_CommandUI ui;
    ui.runDialog = [this](SG_DialogKind kind, SG_VALUEPARAM* request, CSG_Module*) {
      dialogs.push_back(kind);
      if (!pick.accept) return 0;
      CRF_Seal* seal = reader.GetSealStore()->GetSeal(0);
      if (!seal || !seal->AquireCertByPass(pick.password)) return 0;
      request->pSeal = seal;
      request->bSealAcquired = 1;
      request->wsReason = vx_wstring(pick.reason.c_str());
      request->bLockAll = pick.lockAll;
      if (kind == SG_DIALOG_CERTIFY) {
        request->bCertify = 1;
        request->nCertifyPermission = pick.permission;
        request->wsCertifyNumber = vx_wstring(pick.number.c_str());
      }
      if (pick.visible) {
        request->pStyle = new RF_SignatureStyle;
        request->pStyle->wsSigner = L"Signer";
        request->pStyle->wsReason = request->wsReason;
      }
      if (request->pReviewControl) {
        request->wsReviewValue = vx_wstring(pick.reviewValue.c_str());
        if (request->pStyle) {
          request->pStyle->bReview = 1;
          request->pStyle->wsReviewText = vx_wstring(pick.reviewText.c_str());
        }
      }
      if (pick.complete) pick.complete(request);
      return 1;
    };
    ui.messageBox = [this](QMessageBox::Icon, const QString& title, const QString& text,
                           QMessageBox::StandardButtons) {
      boxes.push_back((title + "|" + text).toStdString());
      return answer;
    };
    SG_SetCommandUI(ui);
  }
  ~env() {
    view.reset();
    Settle();
    view.reset();
    while (reader.CountDocuments() > 0) CRF_Document::CloseDocument(&reader, reader.GetDocument(0));
    SG_SetCommandUI(SG_CommandUI());
  }
  // Lets a replaced document close and follows the reader's current one.
  void Settle() {
    view.reset();
    QCoreApplication::sendPostedEvents();
    CRF_Document* current = reader.GetCurrentDocument();
    if (current && current != doc) doc = current;
    if (doc && !view) view.reset(new docfix::test_view(&reader, doc));
  }
  CRF_PageView* page_view(int index = 0) {
    CRF_PageView* v = view ? view->Page(index) : nullptr;
    if (v && v->GetPage()) v->GetPage()->LoadAnnots();
    return v;
  }
  CSG_Module* module() { return CSG_Module::FromReader(&reader); }
  CSG_SignatureField* sig(const char* name) {
    CSG_Signatures* s = CSG_Signatures::GetSignatures(doc, module());
    CRF_InterForm* interForm = RF_GetInterForm(doc);
    pdf_form_field* f = interForm ? interForm->GetPDFInterForm()->GetField(0, W(name)) : nullptr;
    if (!s || !f || !f->CountControls()) return nullptr;
    page_view(0);
    return s->GetSignature(f->GetControl(0)->GetWidget());
  }
  std::string current_path() { return doc ? sgtest::U8(doc->GetFilePath()) : std::string(); }

  // The module goes into the table before the reader loads its modules.
  struct installer {
    installer() {
      SG_InstallModule();
      RF_InstallFormLayerFactory();
    }
  } install;
  pdfopen::context_scope ctx;
  sign_reader reader;
  CRF_Document* doc = nullptr;
  std::unique_ptr<docfix::test_view> view;
  choice pick;
  std::vector<SG_DialogKind> dialogs;
  std::vector<std::string> boxes;
  int answer = QMessageBox::Yes;
};

// A JSON payload's object.
inline QJsonObject Json(const std::string& text) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

inline std::string FileBytes(const std::string& path) {
  std::string data;
  vxtest::ReadFile(path, &data);
  return data;
}

}  // namespace sgsign

#endif  // SG_SIGN_ENV_H
