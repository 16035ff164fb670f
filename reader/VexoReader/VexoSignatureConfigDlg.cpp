/*
 * Builds a fixed-size settings dialog with tabs for seals, trusted roots, other trusted
 * certificates, PKCS#11 modules and the timestamp server. The constructor creates and scales the
 * widgets and then runs one Init method per tab, which links the buttons and loads the stored
 * state. Certificate rows carry the certificate's pointer and module rows the library path, and
 * the slots work from these instead of the shown text. Attaching or detaching a module acts on the
 * manager and the settings at once, while the timestamp fields are stored when OK is pressed.
 */
#include "VexoSignatureConfigDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "Signature/SG_CertPropertiesDlg.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_pkcs11_mgr.h"
#include "framework/security/rf_seal.h"
#include "vx/vx_xml.h"

namespace {

// While these are set, they answer in place of the file dialogs and the warning box. They are
// shared by all instances of the dialog; an empty one means the real dialog is used.
VexoSignatureConfigDlg::FileAsker g_FileAsker;
VexoSignatureConfigDlg::Warner g_Warner;

// This key leads to an element with one "provider" child per module, holding its "location" and
// "ManufacturerID". The timestamp keys below are plain single values.
const char kPkcs11Key[] = "app.signature.pkcs11";
const char kUrlKey[] = "app.signature.timestamp.url";
const char kLoginKey[] = "app.signature.timestamp.requirelogin";
const char kUserKey[] = "app.signature.timestamp.user";
const char kPasswordKey[] = "app.signature.timestamp.password";
// Each trusted-root row keeps its own certificate: names may repeat.
const int kCertRole = Qt::UserRole + 1;

QString Q(const vx_wstring& text) { return RF_VXWS2QString(text.c_str()); }

// Null when there is no application object; the callers then leave their lists and fields as they
// are.
CRF_Setting* Settings() {
  CRF_App* app = CRF_App::Get();
  return app ? app->GetSetting() : nullptr;
}

CRF_Pkcs11Mgr* Manager() {
  CRF_App* app = CRF_App::Get();
  return app ? app->GetPkcs11Mgr() : nullptr;
}

QTreeWidget* MakeTree(QWidget* page, const char* name, const QStringList& columns,
                      const QList<int>& widths) {
  QTreeWidget* tree = new QTreeWidget(page);
  tree->setObjectName(QString::fromLatin1(name));
  tree->setGeometry(0, 0, 594, 253);
  tree->setColumnCount(columns.size());
  tree->setHeaderLabels(columns);
  tree->setRootIsDecorated(false);
  // Column widths are scaled here because AdaptSceenForUI later adjusts only the geometry of the
  // trees, not their columns.
  for (int i = 0; i < widths.size(); ++i) tree->setColumnWidth(i, RFSA_AdaptWidth(widths[i]));
  // The style is bound to the object name, so it applies to this tree and does not spread to its
  // child widgets.
  tree->setStyleSheet(QStringLiteral("QTreeWidget#%1 {background:#f0f0f0;border:0px}")
                          .arg(QString::fromLatin1(name)));
  return tree;
}

// The button is made without a parent; it gets its owner when LayOutPage puts it into a bar.
QPushButton* BarButton(const QString& text, const char* icon, bool enabled) {
  QPushButton* button = new QPushButton(text);
  button->setObjectName(QStringLiteral("blue"));
  // "config_add.png" becomes ":/VexoReader/Resources/config/config_add.png", a path into the
  // resources built into the program.
  button->setIcon(QIcon(QStringLiteral(":/VexoReader/Resources/config/") + QLatin1String(icon)));
  button->setEnabled(enabled);
  return button;
}

// The page: a bar of buttons on top, the list filling the rest.
void LayOutPage(QWidget* page, QTreeWidget* tree, const QList<QPushButton*>& buttons) {
  // Once the layout is installed it decides the size of the tree, and the geometry given in
  // MakeTree no longer counts. A widget takes one layout, so this may run once for each page.
  QVBoxLayout* layout = new QVBoxLayout(page);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  QWidget* bar = new QWidget(page);
  bar->setAutoFillBackground(true);
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, QColor(0xe3, 0xe3, 0xe3));
  bar->setPalette(palette);
  bar->setFixedHeight(RFSA_AdaptHeight(30));
  QHBoxLayout* row = new QHBoxLayout(bar);
  row->setSpacing(RFSA_AdaptWidth(5));
  row->setContentsMargins(0, 0, 0, 0);
  // Adding a button makes the bar its parent, so it is deleted together with the dialog.
  for (QPushButton* button : buttons) row->addWidget(button);
  // The stretch takes up the remaining width and keeps the buttons together at the left.
  row->addStretch();
  layout->addWidget(bar);
  layout->addWidget(tree);
}

QLabel* FormLabel(QWidget* page, const char* name, const QString& text, const QRect& rect) {
  QLabel* label = new QLabel(text, page);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(rect);
  // Right alignment ends the text beside its input field, however long the translation is.
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

}  // namespace

// Takes effect from the next question on, also in a dialog that is already open. Passing an empty
// function brings the real file dialog back.
void VexoSignatureConfigDlg::SetFileAsker(FileAsker asker) { g_FileAsker = std::move(asker); }
void VexoSignatureConfigDlg::SetWarner(Warner warner) { g_Warner = std::move(warner); }

VexoSignatureConfigDlg::VexoSignatureConfigDlg(CRF_Reader* reader, QWidget* parent)
    : CQV_Dialog(reader, parent) {
  setObjectName(QStringLiteral("VexoSignatureConfigDlg"));
  setWindowIcon(QIcon(QStringLiteral(":/VexoReader/Resources/vexo.png")));
  setFixedSize(600, 320);
  setWindowTitle(tr("Signature Settings"));

  tabWidget = new QTabWidget(this);
  tabWidget->setObjectName(QStringLiteral("tabWidget"));
  tabWidget->setGeometry(0, 0, 600, 281);
  tabWidget->setAutoFillBackground(true);
  // The pages are created without a parent and handed to the tab widget by addTab. The order of
  // the calls below is the order of the tabs.
  auto page = [this](const char* name, const QString& title) {
    QWidget* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    w->setAutoFillBackground(true);
    tabWidget->addTab(w, title);
    return w;
  };
  QWidget* sealsView = page("sealsView", tr("Seals"));
  QWidget* cacertsView = page("cacertsView", tr("Trusted Roots"));
  QWidget* trustcertsView = page("trustcertsView", tr("Trusted Certs"));
  QWidget* pkcs11View = page("pkcs11View", tr("PKCS#11 Modules"));
  QWidget* timestampView = page("timestampView", tr("Timestamp"));
  tabWidget->setCurrentIndex(0);

  sealsTreeWidget =
      MakeTree(sealsView, "sealsTreeWidget", {tr("Name"), tr("Email"), tr("UKEY"), tr("Vendor")},
               {200, 240, 70, 50});
  sealsTreeWidget->setHeaderHidden(true);
  cacertsTreeWidget = MakeTree(cacertsView, "cacertsTreeWidget",
                               {tr("Name"), tr("Not Before"), tr("Not After")}, {300, 140, 140});
  trustcertsTreeWidget =
      MakeTree(trustcertsView, "trustcertsTreeWidget",
               {tr("Name"), tr("Issuer"), tr("Not Before"), tr("Not After")}, {200, 200, 100, 90});
  pkcs11TreeWidget =
      MakeTree(pkcs11View, "pkcs11TreeWidget", {tr("Vendor"), tr("Module Path")}, {200, 390});

  label_9 = FormLabel(timestampView, "label_9", tr("Server URL:"), QRect(30, 40, 101, 32));
  urlLineEdit = new QLineEdit(timestampView);
  urlLineEdit->setObjectName(QStringLiteral("urlLineEdit"));
  urlLineEdit->setGeometry(140, 40, 321, 32);
  requireLoginCheckBox = new QCheckBox(tr("This server requires authentication"), timestampView);
  requireLoginCheckBox->setObjectName(QStringLiteral("requireLoginCheckBox"));
  requireLoginCheckBox->setGeometry(50, 90, 411, 32);
  // Wider to the left than the classic form: this platform's font is larger.
  label_7 = FormLabel(timestampView, "label_7", tr("Account:"), QRect(20, 140, 111, 32));
  userLineEdit = new QLineEdit(timestampView);
  userLineEdit->setObjectName(QStringLiteral("userLineEdit"));
  userLineEdit->setGeometry(140, 140, 321, 32);
  label_8 = FormLabel(timestampView, "label_8", tr("Password:"), QRect(20, 180, 111, 32));
  passwordLineEdit = new QLineEdit(timestampView);
  passwordLineEdit->setObjectName(QStringLiteral("passwordLineEdit"));
  passwordLineEdit->setGeometry(140, 180, 321, 32);
  passwordLineEdit->setEchoMode(QLineEdit::Password);

  okButton = new QPushButton(tr("OK"), this);
  okButton->setObjectName(QStringLiteral("okButton"));
  okButton->setGeometry(250, 290, 93, 28);

  // The last argument is the state at the start. Detail and Detach begin disabled because no row
  // is selected yet, and the selection slots switch them; Attach and Refresh need no row and begin
  // enabled.
  m_pSealsAdd = BarButton(tr("Add Seal"), "config_add.png", false);
  m_pSealsRemove = BarButton(tr("Remove Seal"), "config_delete.png", false);
  m_pSealsRefresh = BarButton(tr("Refresh"), "config_refresh.png", true);
  m_pCacertsImport = BarButton(tr("Import CA"), "config_import.png", false);
  m_pCacertsExport = BarButton(tr("Export CA"), "config_export.png", false);
  m_pCacertsDetail = BarButton(tr("Certificate Detail"), "config_detail.png", false);
  m_pCacertsRemove = BarButton(tr("Remove CA"), "config_delete.png", false);
  m_pTrustImport = BarButton(tr("Import Certificate"), "config_import.png", false);
  m_pTrustExport = BarButton(tr("Export Certificate"), "config_export.png", false);
  m_pTrustDetail = BarButton(tr("Certificate Detail"), "config_detail.png", false);
  m_pTrustRemove = BarButton(tr("Remove Certificate"), "config_delete.png", false);
  m_pPkcs11Attach = BarButton(tr("Attach Library"), "config_add.png", true);
  m_pPkcs11Detach = BarButton(tr("Detach Library"), "config_delete.png", false);
  m_pPkcs11Refresh = BarButton(tr("Refresh"), "config_refresh.png", true);

  // The bar buttons' slots have no objects of their names: explicit links.
  connect(okButton, &QPushButton::clicked, this, &VexoSignatureConfigDlg::on_okButton_clicked);
  connect(requireLoginCheckBox, &QCheckBox::clicked, this,
          &VexoSignatureConfigDlg::on_requireLoginCheckBox_clicked);
  // Scaling comes first because the coordinates above are written for a dialog of 600 by 320.
  // Centring depends on the final size, so it follows. The Init methods come last, as they need
  // the widgets made above.
  AdaptSceenForUI();
  RFSA_CenterWidget(this);
  InitSealsView();
  InitCacertsView();
  InitTrustcertsView();
  InitPkcs11View();
  InitTimestampView();
}

void VexoSignatureConfigDlg::AdaptSceenForUI() {
  // setFixedSize has pinned the minimum and the maximum to the unscaled size, and a resize is held
  // between the two. Both limits are therefore scaled before the size itself.
  RFSA_AdaptWidgetMinimumSize(this);
  RFSA_AdaptWidgetMaximumSize(this);
  RFSA_AdaptWidgetSize(this);
  // These are the widgets placed by fixed coordinates. A new one has to be added here, or it stays
  // at its unscaled place; the bar buttons are missing because their layout positions them.
  for (QWidget* w : std::initializer_list<QWidget*>{
           tabWidget, sealsTreeWidget, cacertsTreeWidget, trustcertsTreeWidget, pkcs11TreeWidget,
           label_7, label_8, label_9, requireLoginCheckBox, urlLineEdit, userLineEdit,
           passwordLineEdit, okButton})
    RFSA_AdaptWidgetGeometry(w);
}

// An empty result means that no file was chosen, and the callers stop on it. A set asker is used
// for opening and saving alike and is not told which of the two it is.
QString VexoSignatureConfigDlg::AskFile(const QString& caption, const QString& filter, bool save) {
  if (g_FileAsker) return g_FileAsker(caption, filter);
  return save ? RF_GetSaveFileName(GetReader(), caption, QString(), filter)
              : RF_GetOpenFileName(GetReader(), caption, QString(), filter);
}

// With a warner set no box appears, so the call does not wait for anyone to close it.
void VexoSignatureConfigDlg::Warn(const QString& text, const QString& informative) {
  if (g_Warner) {
    g_Warner(text, informative);
    return;
  }
  RF_MessageBox_Warning(GetReader(), text, informative, QMessageBox::Ok, QMessageBox::NoButton);
}

// ------------------------------------------------------------ seals

void VexoSignatureConfigDlg::InitSealsView() {
  LayOutPage(sealsTreeWidget->parentWidget(), sealsTreeWidget,
             {m_pSealsAdd, m_pSealsRemove, m_pSealsRefresh});
  connect(m_pSealsAdd, &QPushButton::clicked, this,
          &VexoSignatureConfigDlg::on_seals_addButton_clicked);
  connect(m_pSealsRemove, &QPushButton::clicked, this,
          &VexoSignatureConfigDlg::on_seals_removeButton_clicked);
  connect(m_pSealsRefresh, &QPushButton::clicked, this,
          &VexoSignatureConfigDlg::on_seals_refreshButton_clicked);
  connect(sealsTreeWidget, &QTreeWidget::itemSelectionChanged, this,
          &VexoSignatureConfigDlg::on_seals_treeWidget_itemSelectionChanged);
  // The slot of the Refresh button also does the first filling, so both go through the same code.
  on_seals_refreshButton_clicked();
}

void VexoSignatureConfigDlg::on_seals_addButton_clicked() {}
void VexoSignatureConfigDlg::on_seals_removeButton_clicked() {}
void VexoSignatureConfigDlg::on_seals_treeWidget_itemSelectionChanged() {}

void VexoSignatureConfigDlg::on_seals_refreshButton_clicked() {
  sealsTreeWidget->clear();
  CRF_Reader* reader = GetReader();
  CRF_SealStore* store = reader ? reader->GetSealStore() : nullptr;
  if (!store) return;
  // The store is refreshed before it is counted, so that the count and the indexes in the loop
  // belong to the new list.
  store->RefreshSeals();
  for (int i = 0; i < store->GetSealCount(); ++i) {
    CRF_Seal* seal = store->GetSeal(i);
    if (!seal) continue;
    // Only user seals can be hidden by the reader; the other types are listed whatever
    // IsVisibleSeal would say.
    if (seal->GetType() == RF_SEAL_USER && !reader->IsVisibleSeal(seal->GetName())) continue;
    // A seal may have no certificate. Both reads from this object below are guarded by the same
    // test, and such a seal gets a row with empty name and email.
    CRF_Cert cert(seal->GetCert());
    QStringList row;
    // The vendor is shown for USB seals only, without its padding: "Maker   " appears as "Maker"
    // beside a "Yes", while other seals show "No" and an empty cell.
    row << (seal->GetCert() ? Q(cert.GetSubjectCommonName()) : QString())
        << (seal->GetCert() ? Q(cert.GetSubjectEmail()) : QString())
        << (seal->GetType() == RF_SEAL_USB ? tr("Yes") : tr("No"))
        << (seal->GetType() == RF_SEAL_USB ? Q(seal->GetManufacturerID()).trimmed() : QString());
    sealsTreeWidget->addTopLevelItem(new QTreeWidgetItem(row));
  }
}

// ------------------------------------------------------------ trusted roots

void VexoSignatureConfigDlg::InitCacertsView() {
  LayOutPage(cacertsTreeWidget->parentWidget(), cacertsTreeWidget,
             {m_pCacertsImport, m_pCacertsExport, m_pCacertsDetail, m_pCacertsRemove});
  connect(m_pCacertsImport, &QPushButton::clicked, this,
          &VexoSignatureConfigDlg::on_cacerts_importButton_clicked);
  connect(m_pCacertsExport, &QPushButton::clicked, this,
          &VexoSignatureConfigDlg::on_cacerts_exportButton_clicked);
  connect(m_pCacertsDetail, &QPushButton::clicked, this,
          &VexoSignatureConfigDlg::on_cacerts_detailButton_clicked);
  connect(m_pCacertsRemove, &QPushButton::clicked, this,
          &VexoSignatureConfigDlg::on_cacerts_removeButton_clicked);
  connect(cacertsTreeWidget, &QTreeWidget::itemSelectionChanged, this,
          &VexoSignatureConfigDlg::on_cacerts_treeWidget_itemSelectionChanged);
  CRF_Reader* reader = GetReader();
  CRF_CertStore* store = reader ? reader->GetSystemCertStore() : nullptr;
  // The buttons are linked before this return, so without a store the page is complete but has no
  // rows.
  if (!store) return;
  // GetCert walks the certificates only; revocation lists get no row.
  for (int i = 0; i < store->GetCertCount(); ++i) {
    X509* x = store->GetCert(i);
    if (!x) continue;
    CRF_Cert cert(x);
    QStringList row;
    row << Q(cert.GetSubjectCommonName())
        << QString::fromUtf8(RF_GetLocalDateTimeString(cert.GetValidityNotBefore()).c_str())
        << QString::fromUtf8(RF_GetLocalDateTimeString(cert.GetValidityNotAfter()).c_str());
    QTreeWidgetItem* item = new QTreeWidgetItem(row);
    // The row carries the certificate's address as a number. No reference is taken or released
    // here, so the rows count on the store keeping its certificates while the dialog is open.
    item->setData(0, kCertRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(x)));
    cacertsTreeWidget->addTopLevelItem(item);
  }
}

void VexoSignatureConfigDlg::on_cacerts_importButton_clicked() {}
void VexoSignatureConfigDlg::on_cacerts_removeButton_clicked() {}

// Export and Detail work on one certificate and need a row; when the selection is cleared, both
// are switched off again.
void VexoSignatureConfigDlg::on_cacerts_treeWidget_itemSelectionChanged() {
  bool selected = !cacertsTreeWidget->selectedItems().isEmpty();
  m_pCacertsExport->setEnabled(selected);
  m_pCacertsDetail->setEnabled(selected);
}

namespace {
// Serves both certificate trees, since both keep the pointer in column 0 under kCertRole. It goes
// by the current row; with no such row, or one whose name cell is empty, it returns null and the
// callers do nothing.
X509* RowCert(QTreeWidget* tree) {
  QTreeWidgetItem* item = tree->currentItem();
  if (!item || item->text(0).isEmpty()) return nullptr;
  return reinterpret_cast<X509*>(item->data(0, kCertRole).value<quintptr>());
}
}  // namespace

void VexoSignatureConfigDlg::on_cacerts_exportButton_clicked() {
  X509* x = RowCert(cacertsTreeWidget);
  if (!x) return;
  // An empty path stays empty through toNativeSeparators, so the test below still recognises a
  // cancelled dialog.
  QString path =
      QDir::toNativeSeparators(AskFile(QCoreApplication::translate("QObject", "Save As"),
                                       QStringLiteral("DER File(*.der);;PEM File(*.pem)"), true));
  if (path.isEmpty()) return;
  CRF_Cert cert(x);
  // The ending of the name decides the format, in any letter case: "root.PEM" is written as PEM,
  // while "root.der", "root.crt" and a bare "root" are written as DER.
  vx_wstring wide = RF_QString2VXWS(path);
  int ok =
      path.right(4).toLower() == QLatin1String(".pem") ? cert.SavePEM(wide) : cert.SaveDER(wide);
  if (!ok) Warn(tr("Warning"), tr("The certificate could not be written to %1").arg(path));
}

void VexoSignatureConfigDlg::on_cacerts_detailButton_clicked() {
  X509* x = RowCert(cacertsTreeWidget);
  if (!x) return;
  // The dialog works on the store's certificate itself. exec returns when the window closes, so
  // the object on the stack lives as long as it is shown.
  SG_CertPropertiesDlg dialog(GetReader(), x, this);
  dialog.exec();
}

// ------------------------------------------------------------ trusted certificates

// The certificates the reader trusts that are not roots themselves: those
// of its trust store issued by another (the intermediate authorities a
// bundle carries), with their issuer. The roots' page lists them too, as
// every certificate of the store.
void VexoSignatureConfigDlg::InitTrustcertsView() {
  LayOutPage(trustcertsTreeWidget->parentWidget(), trustcertsTreeWidget,
             {m_pTrustImport, m_pTrustExport, m_pTrustDetail, m_pTrustRemove});
  connect(m_pTrustDetail, &QPushButton::clicked, this,
          &VexoSignatureConfigDlg::on_trustcerts_detailButton_clicked);
  connect(trustcertsTreeWidget, &QTreeWidget::itemSelectionChanged, this,
          &VexoSignatureConfigDlg::on_trustcerts_treeWidget_itemSelectionChanged);
  CRF_Reader* reader = GetReader();
  CRF_CertStore* store = reader ? reader->GetSystemCertStore() : nullptr;
  if (!store) return;
  for (int i = 0; i < store->GetCertCount(); ++i) {
    X509* x = store->GetCert(i);
    // X509_NAME_cmp returns 0 for equal names, which marks a certificate issued under its own
    // name. A root A issued by A is left out, while B issued by A gets a row. Names are compared
    // here; no signature is checked. The null test has to stand first, as the name calls need a
    // certificate.
    if (!x || X509_NAME_cmp(X509_get_subject_name(x), X509_get_issuer_name(x)) == 0) continue;
    CRF_Cert cert(x);
    QStringList row;
    row << Q(cert.GetSubjectCommonName()) << Q(cert.GetIssuerCommonName())
        << QString::fromUtf8(RF_GetLocalDateTimeString(cert.GetValidityNotBefore()).c_str())
        << QString::fromUtf8(RF_GetLocalDateTimeString(cert.GetValidityNotAfter()).c_str());
    QTreeWidgetItem* item = new QTreeWidgetItem(row);
    // Stored in the same column and role as on the roots page, so that RowCert can read either
    // tree.
    item->setData(0, kCertRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(x)));
    trustcertsTreeWidget->addTopLevelItem(item);
  }
}

void VexoSignatureConfigDlg::on_trustcerts_importButton_clicked() {}
void VexoSignatureConfigDlg::on_trustcerts_exportButton_clicked() {}
void VexoSignatureConfigDlg::on_trustcerts_removeButton_clicked() {}

void VexoSignatureConfigDlg::on_trustcerts_treeWidget_itemSelectionChanged() {
  m_pTrustDetail->setEnabled(!trustcertsTreeWidget->selectedItems().isEmpty());
}

void VexoSignatureConfigDlg::on_trustcerts_detailButton_clicked() {
  X509* x = RowCert(trustcertsTreeWidget);
  if (!x) return;
  SG_CertPropertiesDlg dialog(GetReader(), x, this);
  dialog.exec();
}

// ------------------------------------------------------------ PKCS#11 modules

// Rows are keyed by library path: two modules may report one manufacturer.
// The identifier shows without the blanks that pad it.
void VexoSignatureConfigDlg::AddPkcs11Row(const QString& vendor, const QString& path) {
  QTreeWidgetItem* item = new QTreeWidgetItem(QStringList() << vendor.trimmed() << path);
  // The path is kept as data, exactly as given. Attach looks here for duplicates and detach takes
  // from here the key for the manager and the settings.
  item->setData(1, Qt::UserRole, path);
  pkcs11TreeWidget->addTopLevelItem(item);
}

void VexoSignatureConfigDlg::InitPkcs11View() {
  LayOutPage(pkcs11TreeWidget->parentWidget(), pkcs11TreeWidget,
             {m_pPkcs11Attach, m_pPkcs11Detach, m_pPkcs11Refresh});
  connect(m_pPkcs11Attach, &QPushButton::clicked, this,
          &VexoSignatureConfigDlg::on_pkcs11_attachButton_clicked);
  connect(m_pPkcs11Detach, &QPushButton::clicked, this,
          &VexoSignatureConfigDlg::on_pkcs11_detachButton_clicked);
  connect(m_pPkcs11Refresh, &QPushButton::clicked, this,
          &VexoSignatureConfigDlg::on_pkcs11_refreshButton_clicked);
  connect(pkcs11TreeWidget, &QTreeWidget::itemSelectionChanged, this,
          &VexoSignatureConfigDlg::on_pkcs11_treeWidget_itemSelectionChanged);
  CRF_Pkcs11Mgr* manager = Manager();
  if (!manager) return;
  int position = 0;
  vx_wstring id;
  CRF_Pkcs11Provider* provider = nullptr;
  // The first filling shows what the manager has attached, whereas Refresh lists what the settings
  // record. A module that is recorded but not attached therefore appears after a refresh only. The
  // position carries the walk from one call to the next.
  while (manager->GetNextProvider(position, id, provider)) {
    if (provider) AddPkcs11Row(Q(id), Q(provider->GetLibraryPath()));
  }
}

void VexoSignatureConfigDlg::on_pkcs11_treeWidget_itemSelectionChanged() {
  m_pPkcs11Detach->setEnabled(!pkcs11TreeWidget->selectedItems().isEmpty());
}

// The steps go from the harmless to the lasting: look for a duplicate, check the path, attach,
// record in the settings, add the row. An early return leaves the settings and the list as they
// were.
void VexoSignatureConfigDlg::on_pkcs11_attachButton_clicked() {
  QString path = AskFile(tr("Open"), tr("PKCS#11 module(*.so)"), false);
  if (path.isEmpty()) return;
  path = QDir::toNativeSeparators(path);
  // The duplicate test runs before anything is loaded, so a module already listed is not attached
  // a second time.
  for (int i = 0; i < pkcs11TreeWidget->topLevelItemCount(); ++i) {
    if (pkcs11TreeWidget->topLevelItem(i)
            ->data(1, Qt::UserRole)
            .toString()
            .compare(path, Qt::CaseInsensitive) == 0) {
      Warn(tr("Warning"), tr("The PKCS#11 modules has been loaded"));
      return;
    }
  }
  // A library anyone may replace must not run in this process.
  QString refusal = RF_Pkcs11CheckLibraryPath(path);
  if (!refusal.isEmpty()) {
    RF_Log(RF_LOG_READER, "PKCS#11 library refused (%s): %s", refusal.toUtf8().constData(),
           path.toUtf8().constData());
    Warn(tr("Warning"), tr("The PKCS#11 module cannot be loaded: %1").arg(refusal));
    return;
  }
  // The manager loads and keeps the module; a second, temporary load would
  // share the module's state and finalise it under the manager.
  CRF_Pkcs11Mgr* manager = Manager();
  vx_wstring wide = RF_QString2VXWS(path);
  // The row and the settings entry are made only after the manager has the module, so a failed
  // attach leaves no trace of itself in either.
  if (!manager || !manager->AttachProvider(wide)) return;
  CRF_Pkcs11Provider* provider = manager->FindProviderByLibraryPath(wide);
  if (!provider) return;
  vx_wstring id = provider->GetManufacturerID();
  CRF_Setting* setting = Settings();
  vx_xml_element* list = setting ? setting->GetElement(kPkcs11Key, 1) : nullptr;
  if (list) {
    // The entry goes into the settings held in memory. The Save call stands in SaveTimestampData,
    // which the OK button runs.
    vx_xml_element* element = new vx_xml_element("provider");
    element->SetAttrValue("location", wide);
    element->SetAttrValue("ManufacturerID", id);
    list->AddChildElement(element);
  }
  AddPkcs11Row(Q(id), path);
}

void VexoSignatureConfigDlg::on_pkcs11_detachButton_clicked() {
  CRF_Setting* setting = Settings();
  vx_xml_element* list = setting ? setting->GetElement(kPkcs11Key, 0) : nullptr;
  if (!list) return;
  CRF_Pkcs11Mgr* manager = Manager();
  // selectedItems returns a list of its own, so deleting rows inside the loop does not disturb the
  // iteration.
  const QList<QTreeWidgetItem*> rows = pkcs11TreeWidget->selectedItems();
  for (QTreeWidgetItem* item : rows) {
    vx_wstring path = RF_QString2VXWS(item->data(1, Qt::UserRole).toString());
    // By path: the row's vendor may name another module as well.
    if (manager) manager->DetachProviderByLibraryPath(path);
    // Counted again for each row, because the removal for the row before has shortened the list.
    int count = list->CountElements("", "provider");
    for (int i = 0; i < count; ++i) {
      vx_xml_element* child = list->GetElement("", "provider", i);
      if (child && child->GetAttrValue("location") == path) {
        // The index i counts only the "provider" elements, so FindElement is asked for the
        // position that RemoveChild takes. The loop must end after a removal: the later entries
        // have moved up and count is out of date.
        list->RemoveChild(list->FindElement(child));
        break;
      }
    }
    // Deleting the item also takes it out of the tree widget.
    delete item;
  }
}

void VexoSignatureConfigDlg::on_pkcs11_refreshButton_clicked() {
  // The list is emptied first, so settings without a module element leave an empty page instead of
  // old rows.
  pkcs11TreeWidget->clear();
  CRF_Setting* setting = Settings();
  vx_xml_element* list = setting ? setting->GetElement(kPkcs11Key, 0) : nullptr;
  if (!list) return;
  CRF_Pkcs11Mgr* manager = Manager();
  int count = list->CountElements("", "provider");
  for (int i = 0; i < count; ++i) {
    vx_xml_element* child = list->GetElement("", "provider", i);
    // A missing child gives an empty location and is skipped, so the code below can use child
    // without testing it.
    vx_wstring location = child ? child->GetAttrValue("location") : vx_wstring();
    if (location.IsEmpty()) continue;
    // The attached module answers for itself; loading it again would
    // finalise the manager's copy.
    CRF_Pkcs11Provider* attached = manager ? manager->FindProviderByLibraryPath(location) : nullptr;
    // The name is sought in three steps: from the attached module, then from the settings, and
    // last by loading the library for a moment. An attached module with a recorded name shows its
    // own answer, not the recorded one.
    vx_wstring id =
        attached ? attached->GetManufacturerID() : child->GetAttrValue("ManufacturerID");
    // The library is loaded only if it is neither attached nor recorded with a name. The probe is
    // deleted at once, as only its identifier is wanted; if it cannot be loaded, the row appears
    // with an empty vendor.
    if (id.IsEmpty() && !attached) {
      CRF_Pkcs11Provider* probe = CRF_Pkcs11Provider::Load(location);
      if (probe) {
        id = probe->GetManufacturerID();
        delete probe;
      }
    }
    AddPkcs11Row(Q(id), Q(location));
  }
}

// ------------------------------------------------------------ time stamp

void VexoSignatureConfigDlg::InitTimestampView() {
  // Without settings the fields keep the state the constructor gave them: empty and enabled, with
  // the box unticked.
  CRF_Setting* setting = Settings();
  if (!setting) return;
  urlLineEdit->setText(Q(setting->GetUnicodeString(kUrlKey, vx_wstring())));
  bool login = setting->GetBoolean(kLoginKey, 0) != 0;
  requireLoginCheckBox->setChecked(login);
  userLineEdit->setText(Q(setting->GetUnicodeString(kUserKey, vx_wstring())));
  passwordLineEdit->setText(Q(setting->GetPassword(kPasswordKey, vx_wstring())));
  // setChecked does not send the clicked signal, so the slot of the check box does not run here
  // and the two fields have to be set by hand.
  userLineEdit->setEnabled(login);
  passwordLineEdit->setEnabled(login);
}

// This only opens or closes the two fields. Their text stays, so unticking and ticking the box
// again loses nothing.
void VexoSignatureConfigDlg::on_requireLoginCheckBox_clicked(bool checked) {
  userLineEdit->setEnabled(checked);
  passwordLineEdit->setEnabled(checked);
}

// Account and password are stored even when the login box is off, so they are there again when it
// is ticked later.
void VexoSignatureConfigDlg::SaveTimestampData() {
  CRF_Setting* setting = Settings();
  if (!setting) return;
  setting->SetUnicodeString(kUrlKey, RF_QString2VXWS(urlLineEdit->text()));
  setting->SetBoolean(kLoginKey, requireLoginCheckBox->isChecked() ? 1 : 0);
  setting->SetUnicodeString(kUserKey, RF_QString2VXWS(userLineEdit->text()));
  // Sealed under the user's key, never as typed.
  setting->SetPassword(kPasswordKey, RF_QString2VXWS(passwordLineEdit->text()));
  // Comes after all values are set. It covers the settings as a whole, and with them the module
  // entries added or removed on the PKCS#11 page.
  setting->Save(1);
}

// Storing happens before accept closes the dialog. Closing it in another way does not pass through
// here, and the edits to the timestamp fields are dropped.
void VexoSignatureConfigDlg::on_okButton_clicked() {
  SaveTimestampData();
  accept();
}
