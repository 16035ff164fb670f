/*
 * Shows one X.509 certificate in a fixed-size dialog with three tabs and saves it as DER or PEM.
 * The constructor builds the widgets by hand, then fills the tabs once from m_pCert. The path tab
 * rests on two free functions: SG_BuildCertPath climbs from the certificate to its issuers in the
 * store, and SG_BuildCertPathTree hangs the names found in reverse, highest issuer first. A click
 * on a path entry opens a further dialog of this class for that entry's certificate. Certificates
 * are held as plain pointers and not freed here, so they must outlive the dialog.
 */
#include "Signature/SG_CertPropertiesDlg.h"

#include <openssl/evp.h>
#include <openssl/x509v3.h>

#include <QDir>
#include <QGridLayout>
#include <QIcon>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

#include "framework/base/rf_convert.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_cert_pcks11.h"

namespace {

// Shared by all dialogs of this class. While it is empty, Export asks with the real save dialog.
SG_CertPropertiesDlg::SaveAsker g_SaveAsker;

QString Q(const vx_wstring& text) { return RF_VXWS2QString(text.c_str()); }
QString QB(const vx_string& text) { return RF_VXBS2QString(text.c_str()); }

QString Local(const pdf_datetime& time) {
  return QString::fromUtf8(RF_GetLocalDateTimeString(time).c_str());
}

QString Hex(const vx_binary_buf& data) { return QB(RF_CertHexStringFromData(data)); }

// A store certificate that issued `cert`: its name matches, its key
// signed it. A look-alike with the same common name is not one.
X509* FindRealIssuer(CRF_CertStore* store, X509* cert) {
  // With no store the search finds nothing, which ends the path at the certificate reached so far.
  if (!store || !cert) return nullptr;
  int n = store->GetCertCount();
  for (int i = 0; i < n; i++) {
    X509* candidate = store->GetCert(i);
    // This check compares names and, where the certificates have them, key identifiers and key
    // usage, but does no cryptography. It thins out the candidates before the costlier signature
    // check below.
    if (!candidate || X509_check_issued(candidate, cert) != X509_V_OK) continue;
    // The key still belongs to the candidate, so it must not be freed here. X509_verify gives 1
    // for a good signature, 0 for a bad one and a negative number on an error; comparing with 1
    // makes an error count as "not the issuer", and the search goes on.
    EVP_PKEY* key = X509_get0_pubkey(candidate);
    if (key && X509_verify(cert, key) == 1) return candidate;
  }
  return nullptr;
}

// The pointer test comes first and also makes two nulls equal. X509_cmp then matches separate
// copies of one certificate, such as the one shown and the same one loaded from the store.
bool SameCert(X509* a, X509* b) { return a == b || (a && b && X509_cmp(a, b) == 0); }

}  // namespace

// Appends to `names` and `certs` without emptying them, so callers pass empty vectors. Index 0 is
// the certificate itself and the last index the highest issuer found: leaf, intermediate and root
// give three names with the root at index 2. A null `cert` adds nothing.
void SG_BuildCertPath(X509* cert, CRF_CertStore* store, std::vector<vx_wstring>& names,
                      std::vector<X509*>* certs) {
  // Kept apart from `certs`, which may be null, because the check for a repeated certificate below
  // needs the path in any case.
  std::vector<X509*> path;
  while (cert) {
    path.push_back(cert);
    names.push_back(CRF_Cert(cert).GetSubjectCommonName());
    if (certs) certs->push_back(cert);
    // Self-issued: the top of the path.
    if (X509_check_issued(cert, cert) == X509_V_OK) break;
    X509* issuer = FindRealIssuer(store, cert);
    // Two certificates naming each other would never end: stop at one
    // already on the path.
    if (!issuer || std::any_of(path.begin(), path.end(),
                               [issuer](X509* seen) { return SameCert(seen, issuer); }))
      break;
    cert = issuer;
  }
}

// `depth` is the number of names, counted from the top, that already have an item. With the names
// leaf, intermediate, root and depth 1, the index 3 - 1 - 1 = 1 adds the intermediate, then 3 - 2
// - 1 = 0 adds the leaf below it, and depth 3 ends the loop. Each new item becomes the parent of
// the next, so the result is a single chain.
void SG_BuildCertPathTree(QTreeWidgetItem* item, int depth, const std::vector<vx_wstring>& names) {
  int count = static_cast<int>(names.size());
  while (item && depth < count) {
    QTreeWidgetItem* child = new QTreeWidgetItem(item);
    child->setText(0, Q(names[count - depth - 1]));
    child->setExpanded(true);
    item = child;
    depth++;
  }
}

// Passing an empty function brings the real save dialog back.
void SG_CertPropertiesDlg::SetSaveAsker(SaveAsker asker) { g_SaveAsker = asker; }

SG_CertPropertiesDlg::SG_CertPropertiesDlg(CRF_Reader* reader, X509* cert, QWidget* parent)
    : CQV_Dialog(reader, parent), m_pCert(cert) {
  setObjectName(QStringLiteral("SG_CertPropertiesDlg"));
  setWindowTitle(tr("Cert Attributes"));
  setWindowIcon(QIcon(QStringLiteral(":/VexoReader/Resources/vexo.png")));
  setFixedSize(RFSA_AdaptWidth(564), RFSA_AdaptHeight(608));
  tagWidget = new QTabWidget(this);
  tagWidget->setObjectName(QStringLiteral("tagWidget"));
  tagWidget->setGeometry(10, 20, 541, 541);
  // Created without a parent: addTab below hands the page to the tab widget, which then owns it.
  // The other two pages work the same way.
  QWidget* summary = new QWidget;
  summary->setObjectName(QStringLiteral("summaryView"));
  summary->setAutoFillBackground(true);
  QWidget* grid = new QWidget(summary);
  grid->setObjectName(QStringLiteral("gridLayoutWidget_2"));
  grid->setGeometry(20, 20, 501, 291);
  QGridLayout* layout = new QGridLayout(grid);
  layout->setObjectName(QStringLiteral("gridLayout_2"));
  layout->setSpacing(7);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 4);
  // QT_TR_NOOP only marks the texts for translation; tr() in the loop translates them. The three
  // arrays run in parallel, so another row needs an entry in each of them and a higher loop bound.
  const char* captions[] = {QT_TR_NOOP("Issued To:"), QT_TR_NOOP("Issuer:"),
                            QT_TR_NOOP("Not Before:"), QT_TR_NOOP("Not After:"),
                            QT_TR_NOOP("Usage:")};
  const char* names[] = {"issueToLabel", "issueByLabel", "notBeforeLabel", "notAfterLabel",
                         "purposeLabel"};
  // Addresses of the member labels, so that the loop can store each label it creates in the field
  // the summary later fills.
  QLabel** values[] = {&issueToLabel, &issueByLabel, &notBeforeLabel, &notAfterLabel,
                       &purposeLabel};
  for (int row = 0; row < 5; row++) {
    QLabel* caption = new QLabel(tr(captions[row]), grid);
    // Row 0 is named label_12 and row 4 label_16; the caption of the seal picture follows on with
    // label_17.
    caption->setObjectName(QStringLiteral("label_%1").arg(12 + row));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel* value = new QLabel(grid);
    value->setObjectName(QLatin1String(names[row]));
    // Certificate texts come from outside: shown as written.
    value->setTextFormat(Qt::PlainText);
    layout->addWidget(caption, row, 0);
    layout->addWidget(value, row, 1);
    *values[row] = value;
  }
  purposeLabel->setWordWrap(true);
  QLabel* sealCaption = new QLabel(tr("Seal Mask:"), summary);
  sealCaption->setObjectName(QStringLiteral("label_17"));
  sealCaption->setGeometry(50, 330, 71, 21);
  sealMaskLabel = new QLabel(summary);
  sealMaskLabel->setObjectName(QStringLiteral("sealMaskLabel"));
  sealMaskLabel->setGeometry(130, 340, 321, 151);
  sealMaskLabel->setAlignment(Qt::AlignCenter);
  tagWidget->addTab(summary, tr("Basic"));
  QWidget* details = new QWidget;
  details->setObjectName(QStringLiteral("detailsView"));
  details->setAutoFillBackground(true);
  detailsTextEdit = new QTextEdit(details);
  detailsTextEdit->setObjectName(QStringLiteral("detailsTextEdit"));
  detailsTextEdit->setGeometry(0, 0, 541, 511);
  detailsTextEdit->setReadOnly(true);
  detailsTextEdit->setStyleSheet(
      QStringLiteral("QTextEdit#detailsTextEdit {background:#f0f0f0;border:0px}"));
  tagWidget->addTab(details, tr("Detail"));
  QWidget* path = new QWidget;
  path->setObjectName(QStringLiteral("certPathView"));
  path->setAutoFillBackground(true);
  certPathTreeWidget = new QTreeWidget(path);
  certPathTreeWidget->setObjectName(QStringLiteral("certPathTreeWidget"));
  certPathTreeWidget->setGeometry(0, 0, 541, 511);
  certPathTreeWidget->headerItem()->setText(0, QStringLiteral("1"));
  certPathTreeWidget->setHeaderHidden(true);
  certPathTreeWidget->setExpandsOnDoubleClick(false);
  certPathTreeWidget->setStyleSheet(
      QStringLiteral("QTreeView#certPathTreeWidget {background:#f0f0f0;border:0px}"));
  tagWidget->addTab(path, tr("Cert Chain"));
  tagWidget->setCurrentIndex(0);
  exportDERButton = new QPushButton(tr("Export DER"), this);
  exportDERButton->setObjectName(QStringLiteral("exportDERButton"));
  exportDERButton->setGeometry(82, 570, 111, 28);
  exportPEMButton = new QPushButton(tr("Export PEM"), this);
  exportPEMButton->setObjectName(QStringLiteral("exportPEMButton"));
  exportPEMButton->setGeometry(220, 570, 111, 28);
  okButton = new QPushButton(tr("OK"), this);
  okButton->setObjectName(QStringLiteral("okButton"));
  okButton->setGeometry(360, 570, 111, 28);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  // Connects slots named on_<object name>_<signal> to the children with those object names. The
  // export buttons and the path tree have no other connection, so renaming an object or its slot
  // cuts the link without a compile error. It has to run after the children exist and are named.
  // The OK button has no such slot and is connected by hand above.
  QMetaObject::connectSlotsByName(this);
  RFSA_CenterWidget(this);
  InitializeSummary();
  InitializeDetails();
  InitializeCertPath();
}

// Needs the labels the constructor has made. With a null certificate they stay blank.
void SG_CertPropertiesDlg::InitializeSummary() {
  if (!m_pCert) return;
  CRF_Cert cert(m_pCert);
  QString holder = Q(cert.GetSubjectCommonName());
  QString mail = Q(cert.GetSubjectEmail());
  // The mail address goes in angle brackets behind the name; a certificate without one shows the
  // bare name.
  if (!mail.isEmpty()) holder += QLatin1Char('<') + mail + QLatin1Char('>');
  issueToLabel->setText(holder);
  issueByLabel->setText(Q(cert.GetIssuerCommonName()));
  notBeforeLabel->setText(Local(cert.GetValidityNotBefore()));
  notAfterLabel->setText(Local(cert.GetValidityNotAfter()));
  QString usage = Q(cert.GetKeyUsageString());
  QString extended = Q(cert.GetExtendKeyUsageString());
  if (!extended.isEmpty()) usage += QLatin1Char(',') + extended;
  purposeLabel->setText(usage);
  QImage seal = cert.LoadSealPic();
  // A certificate that yields no picture leaves the seal area blank.
  if (!seal.isNull()) sealMaskLabel->setPixmap(QPixmap::fromImage(seal));
}

// Collects caption and value pairs in a table and turns them into one HTML text. The order of the
// table is the order on screen, and a further field needs only an entry there.
void SG_CertPropertiesDlg::InitializeDetails() {
  if (!m_pCert) return;
  CRF_Cert cert(m_pCert);
  // Filled through output parameters, so the three calls must come before the table, which reads
  // the buffers while it is being built.
  vx_binary_buf key, signature, fingerprint;
  cert.GetPublicKey(key);
  cert.GetSignature(signature);
  // The table names the algorithm as the fixed text "SHA1"; changing this call means changing that
  // entry too.
  cert.GetFingerPrint_SHA1(fingerprint);
  const std::pair<const char*, QString> items[] = {
      {QT_TR_NOOP("Version"), QString::number(cert.GetVersion())},
      {QT_TR_NOOP("Serial Number"), QB(cert.GetSerialNumber())},
      {QT_TR_NOOP("Signature Algorithm"), Q(cert.GetSignatureAlgorithm())},
      {QT_TR_NOOP("Issued to"), Q(cert.GetSubject())},
      {QT_TR_NOOP("Issued by"), Q(cert.GetIssuer())},
      {QT_TR_NOOP("Not Before"), Local(cert.GetValidityNotBefore())},
      {QT_TR_NOOP("Not After"), Local(cert.GetValidityNotAfter())},
      {QT_TR_NOOP("Public Key"), Hex(key)},
      {QT_TR_NOOP("Key ID"), QB(cert.GetKeyID())},
      {QT_TR_NOOP("Authority Key ID"), QB(cert.GetAuthorityKeyID())},
      {QT_TR_NOOP("Authority Info Access"), Q(cert.GetAuthorityInfo())},
      {QT_TR_NOOP("Key Usage"), Q(cert.GetKeyUsageString())},
      {QT_TR_NOOP("Extend Key Usage"), Q(cert.GetExtendKeyUsageString())},
      {QT_TR_NOOP("CRL Distribution Points"), Q(cert.GetCRLDistributionPoints())},
      {QT_TR_NOOP("Signature"), Hex(signature)},
      {QT_TR_NOOP("Fingerprint Algorithm"), QStringLiteral("SHA1")},
      {QT_TR_NOOP("Fingerprint"), Hex(fingerprint)}};
  QString html;
  for (const auto& item : items) {
    // Values come from the certificate: escaped, never read as markup.
    html += QStringLiteral("<h3>") + tr(item.first).toHtmlEscaped() + QStringLiteral("</h3>\r\n");
    html += QStringLiteral("<p>") + item.second.toHtmlEscaped() + QStringLiteral("</p>\r\n");
  }
  detailsTextEdit->setHtml(html);
}

// Makes the root item for the top of the path, lets SG_BuildCertPathTree add the rest, then walks
// the finished chain again to tie a certificate to each item.
void SG_CertPropertiesDlg::InitializeCertPath() {
  certPathTreeWidget->clear();
  std::vector<vx_wstring> names;
  std::vector<X509*> certs;
  CRF_Reader* reader = GetReader();
  // Without a reader there is no store, and the path holds just the certificate shown.
  SG_BuildCertPath(m_pCert, reader ? reader->GetSystemCertStore() : nullptr, names, &certs);
  // Happens with a null certificate; back() below needs at least one name.
  if (names.empty()) return;
  QTreeWidgetItem* top = new QTreeWidgetItem(certPathTreeWidget);
  top->setText(0, Q(names.back()));
  top->setExpanded(true);
  // Depth 1, because `top` already shows the last name.
  SG_BuildCertPathTree(top, 1, names);
  // Each item keeps the certificate it stands for: a click opens that
  // one, not another with the same name.
  QTreeWidgetItem* item = top;
  // `certs` is ordered from the shown certificate upwards and the tree from the top downwards, so
  // the index falls while the item descends. With three certificates the root item gets certs[2],
  // its child certs[1] and the innermost item certs[0].
  for (int i = static_cast<int>(certs.size()) - 1; i >= 0 && item; i--) {
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(certs[i])));
    item = item->childCount() ? item->child(0) : nullptr;
  }
}

// Reads back the pointer InitializeCertPath stored; an item without one gives null and is ignored.
// Clicking the certificate this dialog already shows does nothing, otherwise it would open a
// second copy of itself.
void SG_CertPropertiesDlg::on_certPathTreeWidget_itemClicked(QTreeWidgetItem* item, int column) {
  if (!item) return;
  X509* cert = static_cast<X509*>(item->data(column, Qt::UserRole).value<void*>());
  if (!cert || SameCert(cert, m_pCert)) return;
  // Modal and on the stack: exec() returns when the new dialog is closed, and this one stays open
  // beneath it. The new dialog has a path tab of its own, so dialogs can be stacked further.
  SG_CertPropertiesDlg dialog(GetReader(), cert, this);
  RFSA_CenterWidget(&dialog);
  dialog.exec();
}

// Serves both export buttons; `pem` selects the file filter as well as the encoding. An empty
// path, as after a cancelled dialog, writes nothing.
void SG_CertPropertiesDlg::Export(bool pem) {
  QString filter = pem ? QStringLiteral("PEM File(*.pem)") : QStringLiteral("DER File(*.der)");
  QString path = g_SaveAsker
                     ? g_SaveAsker(filter)
                     : RF_GetSaveFileName(GetReader(), QObject::tr("Save As"), QString(), filter);
  // Turns slashes into backslashes on Windows and changes nothing elsewhere; an empty path stays
  // empty, so the test below still works.
  path = QDir::toNativeSeparators(path);
  if (path.isEmpty() || !m_pCert) return;
  CRF_Cert cert(m_pCert);
  vx_wstring target = RF_QString2VXWS(path);
  if (pem)
    cert.SavePEM(target);
  else
    cert.SaveDER(target);
}

void SG_CertPropertiesDlg::on_exportDERButton_clicked() { Export(false); }
void SG_CertPropertiesDlg::on_exportPEMButton_clicked() { Export(true); }
