/*
 * Makes a single certificate from a form with subject fields, key size, user, password and a seal
 * mask. The mask is drawn from the name and font or imported from a picture; both ways end in
 * UpdateSealMask, which keeps the picture and its encoded bytes in step. Making a certificate runs
 * request, apply, PKCS12 and upload in sequence; the first failure ends the chain, and its text
 * goes to the page callback and a message. Users come from the server or from JSON and are
 * filtered by certificate type into m_Listed, whose order must match the user box.
 */
#include "CertMaker.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QFontComboBox>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QUuid>

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>
#include <openssl/crypto.h>

#include "ImageProcessDialog.h"
#include "cm_common.h"
#include "tabrix_road.h"

namespace {

// Process-wide replacements for the message box and the image dialog; null means the real ones are
// shown.
CertMaker::MessageHook g_MessageHook = nullptr;
CertMaker::ProcessHook g_ProcessHook = nullptr;

QString Tr(const char* text) { return QCoreApplication::translate("CertMaker", text); }
QString TrForm(const char* text) { return QCoreApplication::translate("CertMakerClass", text); }

// The CA's own words when it gave any.
QString ApplyFailedMessage(const TabrixExchangeExtras& extras) {
  if (extras.serverMessage.isEmpty()) return Tr("Apply certificate failed!");
  return QCoreApplication::translate("QObject", "Apply certificate failed: ") +
         extras.serverMessage;
}

// OPENSSL_cleanse is used because the compiler may drop a plain memset on memory that is about to
// be freed. data() detaches a shared array, so a second copy held elsewhere would keep its bytes.
void Cleanse(QByteArray& bytes) {
  OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
  bytes.clear();
}

// A picture that is not already 1-bit (most significant bit first) becomes
// one: ink where any component is below 193.
QImage ToSealMask(const QImage& image) {
  if (image.format() == QImage::Format_Mono) return image;
  QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  QImage mono(rgb.size(), QImage::Format_Mono);
  // Index 0 is white and index 1 black; on a 1-bit image setPixel takes such an index, not a
  // colour.
  mono.setColorTable({0xFFFFFFFFu, 0xFF000000u});
  mono.setDotsPerMeterX(rgb.dotsPerMeterX());
  mono.setDotsPerMeterY(rgb.dotsPerMeterY());
  for (int y = 0; y < rgb.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      QRgb c = row[x];
      // One dark component is enough: (255, 255, 192) gives 1, while (193, 193, 193) gives 0.
      mono.setPixel(x, y, qRed(c) < 193 || qGreen(c) < 193 || qBlue(c) < 193 ? 1 : 0);
    }
  }
  return mono;
}

}  // namespace

CertMaker::CertMaker(bool embedded, QWidget* parent) : QMainWindow(parent) {
  m_pManager = new QNetworkAccessManager(this);
  BuildForm();
  InitializeFontSizeComboBox();
  m_pFont->setCurrentFont(QFont(Tr("APP_DEFAULTFONT")));
  // The slots are wired after the font and size boxes are filled, so filling them does not redraw
  // a mask from a half-built form. SetDefaults then runs with the slots live.
  QMetaObject::connectSlotsByName(this);
  SetDefaults();
  if (embedded) {
    findChild<QPushButton*>(QStringLiteral("makeCertCSRButton"))->hide();
    findChild<QPushButton*>(QStringLiteral("makeTestCertButton"))->hide();
  }
  MakeTextMask();
}

CertMaker::~CertMaker() = default;

void CertMaker::BuildForm() {
  setObjectName(QStringLiteral("CertMakerClass"));
  setWindowTitle(TrForm("Cert Maker"));
  setWindowIcon(QIcon(QStringLiteral(":/CertMaker/Resources/icon.png")));
  resize(1161, 579);
  QWidget* central = new QWidget(this);
  central->setObjectName(QStringLiteral("centralWidget"));
  setCentralWidget(central);

  QGroupBox* basic = new QGroupBox(TrForm("Basic Information"), central);
  basic->setObjectName(QStringLiteral("groupBox"));
  basic->setGeometry(20, 20, 561, 501);
  // Shared by the lambdas below: label and hint place themselves on the current row, edit and
  // combo then move on. Rows are 42 apart, so Name sits at y 30 and the password, row 10, at 450.
  int row = 0;
  auto label = [&](const char* text) {
    QLabel* l = new QLabel(TrForm(text), basic);
    l->setGeometry(10, 30 + row * 42, 121, 31);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  };
  auto hint = [&](const char* text) {
    if (!text) return;
    QLabel* l = new QLabel(TrForm(text), basic);
    l->setGeometry(330, 30 + row * 42, 221, 31);
    l->setWordWrap(true);
  };
  auto edit = [&](const char* text, const char* name, const char* tip) {
    label(text);
    QLineEdit* e = new QLineEdit(basic);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(140, 30 + row * 42, 181, 31);
    hint(tip);
    ++row;
    return e;
  };
  auto combo = [&](const char* text, const char* name) {
    label(text);
    QComboBox* c = new QComboBox(basic);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(140, 30 + row * 42, 181, 31);
    ++row;
    return c;
  };
  m_pName = edit("Name:", "domainLineEdit", "(Required: cert name)");
  m_pEmail = edit("Email:", "emailLineEdit", "(Optional)");
  m_pCountry =
      edit("Country:", "countryLineEdit", "(Optional: Two country codes. e.g. 'CN' for China)");
  m_pProvince = edit("Province:", "provinceLineEdit", "(Optional)");
  m_pCity = edit("City:", "cityLineEdit", "(Optional)");
  m_pCompany = edit("Organization:", "companyNameLineEdit", "(Optional)");
  m_pDepartment = edit("Department:", "departmentLineEdit", "(Optional)");
  m_pCipher = combo("Encryption ALG:", "cipherComboBox");
  // The order matters: FieldsRecord takes index 1 as 1024 bits and any other as 2048.
  m_pCipher->addItems({TrForm("2048 bits"), TrForm("1024 bits")});
  m_pCertType = combo("Cert Type:", "certTypeComboBox");
  // IsOfficial and the type slot take index 1 as the official seal.
  m_pCertType->addItems({TrForm("Ordinary Cert"), TrForm("Official Seal Cert")});
  m_pUser = combo("Cert User:", "certUIDComboBox");
  m_pUser->setEditable(true);
  // Typed text must not become an item, or the box's indexes would no longer match m_Listed.
  m_pUser->setInsertPolicy(QComboBox::NoInsert);
  m_pPassword = edit("Cert Password:", "certPasswordLineEdit", nullptr);

  QGroupBox* seal = new QGroupBox(TrForm("Seal Mask"), central);
  seal->setObjectName(QStringLiteral("groupBox_2"));
  seal->setGeometry(590, 20, 561, 501);
  m_pFont = new QFontComboBox(seal);
  m_pFont->setObjectName(QStringLiteral("sealMaskFontComboBox"));
  m_pFont->setGeometry(10, 30, 191, 28);
  m_pSize = new QComboBox(seal);
  m_pSize->setObjectName(QStringLiteral("sealMaskFontSizeComboBox"));
  m_pSize->setGeometry(210, 30, 111, 28);
  QPushButton* import = new QPushButton(TrForm("Import"), seal);
  import->setObjectName(QStringLiteral("sealMaskImportPushButton"));
  import->setGeometry(330, 30, 101, 28);
  QPushButton* process = new QPushButton(TrForm("Process"), seal);
  process->setObjectName(QStringLiteral("sealMaskProcessPushButton"));
  process->setGeometry(440, 30, 101, 28);
  m_pPreview = new QLabel(seal);
  m_pPreview->setObjectName(QStringLiteral("sealMaskPreview"));
  m_pPreview->setGeometry(10, 70, 540, 371);
  m_pPreview->setFrameShape(QFrame::StyledPanel);
  m_pPreview->setAlignment(Qt::AlignCenter);
  m_pTips = new QLabel(seal);
  m_pTips->setObjectName(QStringLiteral("imageTipsLabel"));
  m_pTips->setGeometry(0, 380, 561, 60);
  m_pTips->setAlignment(Qt::AlignCenter);
  QFont tipsFont = m_pTips->font();
  tipsFont.setPointSize(12);
  m_pTips->setFont(tipsFont);
  QPalette palette = m_pTips->palette();
  palette.setColor(QPalette::WindowText, Qt::red);
  m_pTips->setPalette(palette);

  auto button = [&](const char* name, const char* text, int x) {
    QPushButton* b = new QPushButton(TrForm(text), central);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, 540, 111, 28);
    return b;
  };
  // SetBusy disables these during an exchange. Exit stays out of the list, so the window can still
  // be closed meanwhile.
  m_Actions << button("makeCertCSRButton", "Make CSR", 440)
            << button("makeTestCertButton", "Make Test Cert", 630)
            << button("makeCertButton", "Make Cert", 830) << import << process;
  button("exitButton", "Exit", 1020);
}

void CertMaker::SetDefaults() {
  m_pName->setText(QStringLiteral("TestCert"));
  m_pEmail->setText(QStringLiteral("test@example.com"));
  m_pCompany->setText(Tr("Lumivo Trials"));
  m_pDepartment->setText(QStringLiteral("Seal Maker"));
  m_pCountry->setText(QStringLiteral("CN"));
  m_pProvince->setText(Tr("Beijing"));
  m_pCity->setText(Tr("Beijing"));
  m_pPassword->setText(Tabrix_GenernateRandomPWD(Tabrix_LoadSettings().passwordLength));
}

void CertMaker::InitializeFontSizeComboBox() { CM_FillFontSizes(m_pSize); }

// Draws the mask from name and font, replacing whatever is there: changing the name after an
// import discards the imported picture.
void CertMaker::MakeTextMask() {
  float size = CM_FontSizeOfText(m_pSize->currentText());
  UpdateSealMask(tabrix_text_to_seal_mask(m_pName->text(), m_pFont->currentFont().family(), size,
                                          QColor(0, 0, 0)));
}

// Picture and encoded bytes change together here. The limit applies to the encoded bytes, and a
// mask of exactly TABRIX_MAX_MASK_BYTES still passes, as in CheckMaskSize.
void CertMaker::UpdateSealMask(const QImage& image) {
  m_SealMask = image;
  m_SealMaskData = image_to_image_data(image);
  if (image.isNull())
    m_pPreview->clear();
  else
    m_pPreview->setPixmap(QPixmap::fromImage(image));
  m_pTips->setText(m_SealMaskData.size() > TABRIX_MAX_MASK_BYTES
                       ? Tr("Seal mask size exceed 4K! Please process!")
                       : QString());
}

// False means the file could not be read as a picture and the old mask stays. True does not
// promise a mask within the limit, since the processing dialog can be cancelled; CheckMaskSize
// tests again before a request is made.
bool CertMaker::ImportSealMask(const QString& path) {
  QImageReader reader(path);
  QImage image = reader.read();
  if (image.isNull()) return false;
  UpdateSealMask(ToSealMask(image));
  if (m_SealMaskData.size() > TABRIX_MAX_MASK_BYTES) DoSealMaskProcessing();
  return true;
}

void CertMaker::DoSealMaskProcessing() {
  QImage processed;
  bool accepted;
  if (g_ProcessHook) {
    accepted = g_ProcessHook(this, m_SealMask, &processed);
  } else {
    ImageProcessDialog dialog(this);
    dialog.SetOriginalImage(m_SealMask);
    accepted = dialog.exec() == QDialog::Accepted;
    processed = dialog.CurrentImage();
  }
  // A cancelled dialog leaves the current mask and its bytes untouched.
  if (accepted) UpdateSealMask(processed);
}

void CertMaker::SetMessageHook(MessageHook hook) { g_MessageHook = hook; }
void CertMaker::SetProcessHook(ProcessHook hook) { g_ProcessHook = hook; }

void CertMaker::Message(const QString& text) {
  if (g_MessageHook) {
    g_MessageHook(text);
    return;
  }
  QMessageBox* box = new QMessageBox(QMessageBox::Warning, Tr("Tips"), text, QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->show();
}

void CertMaker::SetBusy(bool busy) {
  m_bBusy = busy;
  for (QPushButton* button : m_Actions) button->setEnabled(!busy);
}

void CertMaker::on_domainLineEdit_textChanged(const QString&) { MakeTextMask(); }
void CertMaker::on_sealMaskFontComboBox_currentFontChanged(const QFont&) { MakeTextMask(); }
void CertMaker::on_sealMaskFontSizeComboBox_currentIndexChanged(int) { MakeTextMask(); }

void CertMaker::on_certTypeComboBox_currentIndexChanged(int index) {
  // Defaults go in first because InitCertList may select the first user and fill the form from
  // that record; the other way round the defaults would overwrite it.
  SetDefaults();
  if (index == 1) {
    InitCertList(true);
    m_pUser->setEditText(QString());
    m_pUser->setEnabled(false);
  } else {
    InitCertList(false);
    m_pUser->setEnabled(true);
  }
  m_pPassword->setText(Tabrix_GenernateRandomPWD(Tabrix_LoadSettings().passwordLength));
}

void CertMaker::on_certUIDComboBox_currentIndexChanged(int index) {
  // Clearing the box reports index -1, which is ignored here.
  if (index < 0 || index >= m_Listed.size()) return;
  const QVariantMap& record = m_Listed[index];
  m_pName->setText(record.value("CommonName").toString());
  m_pEmail->setText(record.value("EmailAddress").toString());
  m_pCompany->setText(record.value("OrgName").toString());
  m_pDepartment->setText(record.value("OrgUnitName").toString());
  m_pCountry->setText(record.value("CountryName").toString());
  m_pProvince->setText(record.value("ProvinceName").toString());
  m_pCity->setText(record.value("LocalityName").toString());
  m_pPassword->setText(Tabrix_GenernateRandomPWD(Tabrix_LoadSettings().passwordLength));
}

void CertMaker::on_sealMaskImportPushButton_clicked() {
  QString path = QFileDialog::getOpenFileName(
      this, Tr("Open"), QString(),
      QStringLiteral("All files(*.*);;BMP Files(*.bmp);;JPG Files(*.jpg);;PNG Files(*.png);;"
                     "TIFF Files(*.tif);;GIF Files(*.gif)"));
  if (!path.isEmpty()) ImportSealMask(path);
}

void CertMaker::on_sealMaskProcessPushButton_clicked() { DoSealMaskProcessing(); }
void CertMaker::on_exitButton_clicked() { close(); }

// Keeps the records of both types and leaves the filtering to InitCertList, so switching the type
// needs no new request.
void CertMaker::SetUserAPI(const QString& url) {
  m_UserAPI = url;
  m_Records.clear();
  QVector<TabrixUserRecord> records;
  Tabrix_FetchAllUsers(m_pManager, url, records, Tabrix_LoadSettings());
  for (const TabrixUserRecord& record : records) m_Records.append(record);
  InitCertList(IsOfficial());
}

void CertMaker::InitCertList(bool official) {
  m_Listed.clear();
  m_pUser->clear();
  m_pUser->setEditText(QString());
  for (const QVariantMap& record : m_Records) {
    // Skips records of the other kind: with official true, is_official 1 gives true != true and
    // stays, while a missing value counts as 0 and is dropped.
    if ((record.value("is_official").toInt() != 0) != official) continue;
    // Append before addItem: the first item added to an empty box becomes current and fires
    // currentIndexChanged, and the slot then looks up m_Listed[0].
    m_Listed.append(record);
    m_pUser->addItem(
        record.value("CID").toString() + "(" + record.value("CommonName").toString() + ")",
        record.value("CID").toString());
  }
}

bool CertMaker::IsOfficial() const { return m_pCertType->currentIndex() == 1; }

void CertMaker::SetOfficial(bool official) {
  m_pCertType->setCurrentIndex(official ? 1 : 0);
  // setCurrentIndex fires its slot just when the index changes, so the list is rebuilt here for
  // the case where it did not.
  InitCertList(official);
}

QString CertMaker::GetCertID() const {
  // The visible text is CID(CommonName), so the bare CID is taken from the item's data; without a
  // selected item the result is empty.
  return m_pUser->currentIndex() >= 0 ? m_pUser->currentData().toString() : QString();
}

void CertMaker::SetCertID(const QString& text) { m_pUser->setEditText(text); }

bool CertMaker::IsLockParams() const { return !m_pUser->isEnabled(); }

void CertMaker::SetLockParams(bool lock) {
  m_pUser->setEnabled(!lock);
  m_pCertType->setEnabled(!lock);
}

void CertMaker::SetCertParams(const QString& json) {
  QByteArray text = json.toUtf8();
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  // Text that does not parse, or parses to something other than an object, leaves the present list
  // as it is.
  if (!reader->parse(text.constData(), text.constData() + text.size(), &value, &errors) ||
      !value.isObject())
    return;
  // The one record replaces the whole list, and it shows up just if its is_official fits the type
  // now selected.
  m_Records.clear();
  m_Records.append(Tabrix_RecordFromJson(value));
  InitCertList(IsOfficial());
}

void CertMaker::SetFireFunc(CertMakerFireFunc fire, void* context) {
  m_pFire = fire;
  m_pFireContext = context;
}

void CertMaker::ExecFireFunc(const QString& name, const QStringList& args) {
  if (m_pFire) m_pFire(m_pFireContext, name, args);
}

// The cid is passed in rather than read from the box, since an official certificate may run under
// a generated one. The other fields are read from the form at the time of the call.
QString CertMaker::GetCertInfo(int code, const QString& text, const QString& cid) const {
  Json::Value info(Json::objectValue);
  auto put = [&](const char* key, const QString& value) {
    info[key] = value.toUtf8().toStdString();
  };
  put("CID", cid);
  put("CommonName", m_pName->text());
  put("CountryName", m_pCountry->text());
  put("EmailAddress", m_pEmail->text());
  put("LocalityName", m_pCity->text());
  put("OrgName", m_pCompany->text());
  put("OrgUnitName", m_pDepartment->text());
  put("ProvinceName", m_pProvince->text());
  info["error_code"] = code;
  put("error_message", text);
  info["is_official"] = IsOfficial() ? 1 : 0;
  // The page never receives the password; the person typed or saw it.
  info["password"] = "";
  Json::StreamWriterBuilder writer;
  // An empty indentation puts the object on one line, and emitUTF8 writes non-ASCII names as they
  // are instead of as escapes.
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return QString::fromStdString(Json::writeString(writer, info) + "\n");
}

QVariantMap CertMaker::FieldsRecord() const {
  QVariantMap record;
  record["CommonName"] = m_pName->text();
  record["OrgName"] = m_pCompany->text();
  record["OrgUnitName"] = m_pDepartment->text();
  record["CountryName"] = m_pCountry->text();
  record["ProvinceName"] = m_pProvince->text();
  record["LocalityName"] = m_pCity->text();
  record["EmailAddress"] = m_pEmail->text();
  record["encryptStrength"] = m_pCipher->currentIndex() == 1 ? 1024 : 2048;
  return record;
}

// The public key is dropped; the private key goes back to the caller, who has to wipe it with
// Cleanse.
int CertMaker::MakeRequest(QByteArray& csr, QByteArray& key) {
  QByteArray pub;
  return Tabrix_MakeCertCSRWithMask(FieldsRecord(), m_SealMaskData, csr, pub, key);
}

bool CertMaker::CheckMaskSize() {
  if (m_SealMaskData.size() <= TABRIX_MAX_MASK_BYTES) return true;
  Message(Tr("Seal mask size exceed 4K! Please process!"));
  DoSealMaskProcessing();
  // False even when the processing brought the mask under the limit: the person sees the new mask
  // and presses the button again.
  return false;
}

void CertMaker::on_makeCertCSRButton_clicked() {
  if (m_bBusy) return;
  if (m_pName->text().isEmpty()) return Message(Tr("Certificate subject name cannot be empty!"));
  if (!CheckMaskSize()) return;
  QByteArray csr, key;
  int code = MakeRequest(csr, key);
  Cleanse(key);
  Message(code == TABRIX_OK ? Tr("Generate certificate request success!")
                            : Tr("Generate certificate request failed!"));
}

void CertMaker::on_makeTestCertButton_clicked() {
  if (m_bBusy) return;
  if (m_pName->text().isEmpty()) return Message(Tr("Certificate subject name cannot be empty!"));
  if (m_pPassword->text().isEmpty()) return Message(Tr("Certificate password cannot be empty!"));
  if (m_CertApplyAPI.isEmpty()) return Message(Tr("Certificate apply interface cannot be empty!"));
  if (!CheckMaskSize()) return;
  QPointer<CertMaker> self(this);
  SetBusy(true);
  QByteArray csr, key, cert, pfx;
  QString error;
  if (MakeRequest(csr, key) != TABRIX_OK) {
    error = Tr("Generate certificate request failed!");
  } else {
    TabrixExchangeExtras extras;
    extras.isOfficial = IsOfficial() ? 1 : 0;
    // The name stands in for the CID here, as the test needs no listed user. Certificate and
    // PKCS12 stay in local variables: this run shows whether applying and packing work, and
    // uploads nothing.
    if (Tabrix_ApplyCertificate(m_pManager, m_CertApplyAPI, m_pName->text(), csr, cert,
                                Tabrix_LoadSettings(), &extras) != TABRIX_OK) {
      // self is null if the window was destroyed during the exchange; SetBusy and Message work on
      // its members, so neither may be called then.
      if (!self) return;
      error = ApplyFailedMessage(extras);
    } else if (!self) {
      return;
    } else if (Tabrix_MakePfx(cert, key, m_pPassword->text(), pfx) != TABRIX_OK) {
      error = Tr("Generate PKCS12 failed!");
    }
  }
  Cleanse(key);
  SetBusy(false);
  Message(error.isEmpty() ? Tr("Make certificate success!") : error);
}

void CertMaker::on_makeCertButton_clicked() {
  if (m_bBusy) return;
  // Read once before the exchange, so edits to the form meanwhile cannot pair the uploaded file
  // with another ID or password.
  QString cid = GetCertID();
  bool official = IsOfficial();
  QString password = m_pPassword->text();
  if (m_pName->text().isEmpty()) return Message(Tr("Certificate subject name cannot be empty!"));
  if (password.isEmpty()) return Message(Tr("Certificate password cannot be empty!"));
  if (m_CertApplyAPI.isEmpty()) return Message(Tr("Certificate apply interface cannot be empty!"));
  // An ordinary certificate needs a listed user; an official one may go without, as a CID is
  // generated below.
  if (m_CertUploadAPI.isEmpty() || (!official && cid.isEmpty()))
    return Message(Tr("Certificate upload information incomplete!"));
  if (!CheckMaskSize()) return;
  // Hashing a fresh UUID gives 32 hex digits, a name without the braces and dashes of the UUID
  // text; MD5 serves as a name here, not as protection.
  if (official && cid.isEmpty())
    cid = QString::fromLatin1(QCryptographicHash::hash(QUuid::createUuid().toString().toLocal8Bit(),
                                                       QCryptographicHash::Md5)
                                  .toHex());
  // The CID names the uploaded files and travels in the query.
  if (!Tabrix_IsSafeCID(cid)) return Message(Tr("Certificate upload information incomplete!"));

  QPointer<CertMaker> self(this);
  SetBusy(true);
  TabrixRoadSettings settings = Tabrix_LoadSettings();
  TabrixExchangeExtras extras;
  extras.isOfficial = official ? 1 : 0;
  QByteArray csr, key, cert, pfx;
  QString error;
  // Each step runs after the one before succeeded, since it uses its output: the request feeds
  // apply, certificate and key feed the PKCS12, and certificate and PKCS12 feed the upload.
  if (MakeRequest(csr, key) != TABRIX_OK) {
    error = Tr("Generate certificate request failed!");
  } else if (Tabrix_ApplyCertificate(m_pManager, m_CertApplyAPI, cid, csr, cert, settings,
                                     &extras) != TABRIX_OK) {
    if (!self) return;
    error = ApplyFailedMessage(extras);
  } else if (!self) {
    return;
  } else if (Tabrix_MakePfx(cert, key, password, pfx) != TABRIX_OK) {
    error = Tr("Generate PKCS12 failed!");
  } else {
    // extras is reused, so words the server sent with the successful apply must not appear as the
    // reason for a failed upload.
    extras.serverMessage.clear();
    int code =
        Tabrix_UploadCert(m_pManager, m_CertUploadAPI, cid, cert, pfx, password, settings, &extras);
    if (!self) return;
    if (code != TABRIX_OK)
      error = extras.serverMessage.isEmpty()
                  ? Tr("Upload certificate failed!")
                  : QCoreApplication::translate("QObject", "Upload certificate failed: ") +
                        extras.serverMessage;
  }
  // By now the key is inside the PKCS12 or the run has failed, so the loose copy can be wiped.
  Cleanse(key);
  SetBusy(false);
  // The event goes first: the page learns the result before the box opens.
  if (!error.isEmpty()) {
    // Each failure reports code -1; the text tells which step failed.
    ExecFireFunc(QStringLiteral("makeCertFailed"), {GetCertInfo(-1, error, cid)});
    Message(error);
    return;
  }
  ExecFireFunc(QStringLiteral("makeCertSuccess"), {GetCertInfo(0, QString(), cid)});
  Message(Tr("Make and upload certificate success!"));
}
