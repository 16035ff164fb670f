/*
 * Lists the server's users in a table and makes a certificate for each of them on a worker thread.
 * The first cell of a row keeps the full record and a serial number; starting a batch copies the
 * records, with password and font size added, into the worker. Its signals come back on the GUI
 * thread, where they update the row found by serial, move the progress bar and feed the callback
 * set with SetFireFunc. When the batch ends, the passwords are written to a new private file,
 * which is then opened. The batch button's enabled state also records whether a batch is under
 * way.
 */
#include "AutoCertMaker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include "CertMakerWorkerThread.h"
#include "cm_common.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "tabrix_road.h"

namespace {

const int kRowSerialRole = Qt::UserRole + 1;

bool OpenWithDesktop(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Shared by every AutoCertMaker in the process, not kept per window; SetFileOpener(nullptr) puts
// the desktop opener back.
AutoCertMaker::FileOpener g_Opener = &OpenWithDesktop;

QString Tr(const char* text) { return QCoreApplication::translate("AutoCertMaker", text); }
QString TrForm(const char* text) { return QCoreApplication::translate("AutoCertMakerClass", text); }

// A folder of this user's alone: made 0700, not a link, owned by us.
bool PrivateFolder(const QString& folder) {
  QByteArray path = QFile::encodeName(folder);
  // mkdir makes just the last level, so a missing parent folder fails here. EEXIST is let through,
  // since the checks below decide whether what is already there may be used.
  if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info;
  // lstat describes a link itself rather than its target, so a link to a directory fails S_ISDIR;
  // stat would follow it and pass.
  if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
    return false;
  // Group and other bits must be clear: 0750 & 077 gives 050, so chmod narrows the folder to 0700,
  // while 0700 & 077 is 0 and needs no change.
  return (info.st_mode & 077) == 0 || chmod(path.constData(), 0700) == 0;
}

}  // namespace

AutoCertMaker::AutoCertMaker(QWidget* parent) : QMainWindow(parent) {
  m_pWorker = new CertMakerWorkerThread();
  m_pManager = new QNetworkAccessManager(this);
  BuildForm();
  // Wires the clicked slots by matching the children's object names, so it has to follow
  // BuildForm; renaming a button there cuts its slot off without a compile error.
  QMetaObject::connectSlotsByName(this);

  // Random passwords for every batch; the default-password choice exists
  // but is hidden.
  m_pDefaultRadio->setChecked(false);
  m_pDefaultRadio->setEnabled(false);
  m_pDefaultPassword->setEnabled(false);
  m_pRandomRadio->setChecked(true);
  m_pDefaultPassword->setText(Tabrix_GenernateRandomPWD(12));
  m_pPassGroup->hide();

  m_pFontBox->setCurrentFont(QFont(Tr("APP_DEFAULTFONT")));
  InitializeFontSizeComboBox();

  // Neither TLS errors are ignored: the manager's failures end the list.
  connect(m_pManager, &QNetworkAccessManager::sslErrors, this, &AutoCertMaker::sslErrors);
  // The worker emits from its own thread while this window lives in the GUI thread, so the default
  // connection type queues the calls and both slots may touch widgets.
  connect(m_pWorker, &CertMakerWorkerThread::makeSingleCertFinished, this,
          &AutoCertMaker::makeSingleCertFinished);
  connect(m_pWorker, &CertMakerWorkerThread::makeAllCertsFinished, this,
          &AutoCertMaker::makeAllCertsFinished);
}

AutoCertMaker::~AutoCertMaker() {
  // Each exchange ends within the network time-out, so the worker stops
  // after the user in hand.
  m_pWorker->Stop();
  // Destroying a QThread that still runs aborts the program, so the join comes before the delete.
  // If no batch was ever started, wait() returns at once.
  m_pWorker->wait();
  delete m_pManager;
  m_pManager = nullptr;
  delete m_pWorker;
  m_pWorker = nullptr;
}

void AutoCertMaker::BuildForm() {
  setObjectName(QStringLiteral("AutoCertMakerClass"));
  setWindowTitle(TrForm("Cert Auto Maker"));
  resize(1161, 536);
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setSizePolicy(policy);
  QWidget* central = new QWidget(this);
  central->setObjectName(QStringLiteral("centralWidget"));
  setCentralWidget(central);

  QGroupBox* sealBox = new QGroupBox(TrForm("Seal Mask"), central);
  sealBox->setObjectName(QStringLiteral("groupBox"));
  sealBox->setGeometry(20, 10, 571, 231);
  QLabel* fontLabel = new QLabel(TrForm("Default Font:"), sealBox);
  fontLabel->setObjectName(QStringLiteral("label_18"));
  fontLabel->setGeometry(30, 70, 111, 31);
  fontLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_pFontBox = new QFontComboBox(sealBox);
  m_pFontBox->setObjectName(QStringLiteral("sealMaskFontComboBox"));
  m_pFontBox->setGeometry(150, 70, 181, 28);
  QLabel* sizeLabel = new QLabel(TrForm("Default Font Size:"), sealBox);
  sizeLabel->setObjectName(QStringLiteral("label_19"));
  sizeLabel->setGeometry(30, 120, 111, 31);
  sizeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_pSizeBox = new QComboBox(sealBox);
  m_pSizeBox->setObjectName(QStringLiteral("sealMaskFontSizeComboBox"));
  m_pSizeBox->setGeometry(150, 120, 181, 28);

  m_pProgress = new QProgressBar(central);
  m_pProgress->setObjectName(QStringLiteral("progressBar"));
  m_pProgress->setGeometry(610, 450, 531, 23);
  m_pProgress->setValue(0);
  m_pBatchButton = new QPushButton(TrForm("Batch Make"), central);
  m_pBatchButton->setObjectName(QStringLiteral("batchMakeCertPushButton"));
  m_pBatchButton->setGeometry(800, 490, 131, 28);
  m_pBatchButton->setAutoRepeatDelay(300);
  m_pExitButton = new QPushButton(TrForm("Exit"), central);
  m_pExitButton->setObjectName(QStringLiteral("exitPushButton"));
  m_pExitButton->setGeometry(980, 490, 131, 28);

  m_pPassGroup = new QGroupBox(TrForm("Password"), central);
  m_pPassGroup->setObjectName(QStringLiteral("passGroupBox"));
  m_pPassGroup->setGeometry(20, 260, 571, 181);
  m_pDefaultPassword = new QLineEdit(m_pPassGroup);
  m_pDefaultPassword->setObjectName(QStringLiteral("defaultPasswordLineEdit"));
  m_pDefaultPassword->setGeometry(150, 44, 181, 31);
  m_pDefaultRadio = new QRadioButton(TrForm("Default"), m_pPassGroup);
  m_pDefaultRadio->setObjectName(QStringLiteral("defaultPasswordRadioButton"));
  m_pDefaultRadio->setGeometry(60, 50, 81, 19);
  m_pRandomRadio = new QRadioButton(TrForm("Random"), m_pPassGroup);
  m_pRandomRadio->setObjectName(QStringLiteral("randomPasswordRadioButton"));
  m_pRandomRadio->setGeometry(60, 90, 115, 19);
  // With auto-exclusive on, Qt refuses to uncheck the checked button by code. It is off for both,
  // and the two clicked slots keep one of them checked instead.
  m_pRandomRadio->setAutoExclusive(false);
  m_pDefaultRadio->setAutoExclusive(false);

  QGroupBox* usersBox = new QGroupBox(TrForm("Users"), central);
  usersBox->setObjectName(QStringLiteral("groupBox_3"));
  usersBox->setGeometry(600, 10, 541, 431);
  m_pTable = new QTableWidget(usersBox);
  m_pTable->setObjectName(QStringLiteral("tableWidget"));
  m_pTable->setGeometry(10, 60, 511, 361);
  m_pTable->setLocale(QLocale(QLocale::Chinese, QLocale::China));
  m_pFetchButton = new QPushButton(TrForm("Refresh"), usersBox);
  m_pFetchButton->setObjectName(QStringLiteral("fetchUsersPushButton"));
  m_pFetchButton->setGeometry(260, 20, 121, 28);
  m_pDeleteButton = new QPushButton(TrForm("Remove"), usersBox);
  m_pDeleteButton->setObjectName(QStringLiteral("deleteUserPushButton"));
  m_pDeleteButton->setGeometry(400, 20, 121, 28);

  // Where a batch reports what the operator must know (an unwritten
  // password file).
  m_pReportLabel = new QLabel(central);
  m_pReportLabel->setObjectName(QStringLiteral("reportLabel"));
  m_pReportLabel->setGeometry(20, 450, 571, 60);
  m_pReportLabel->setWordWrap(true);
  QPalette palette = m_pReportLabel->palette();
  palette.setColor(QPalette::WindowText, Qt::red);
  m_pReportLabel->setPalette(palette);

  m_pTable->setColumnCount(3);
  m_pTable->setHorizontalHeaderLabels({Tr("Name"), Tr("Email"), Tr("Status")});
  // Row order is batch order, and AppendRow fills a row cell by cell; a sorting table could move
  // the row between two setItem calls.
  m_pTable->setSortingEnabled(false);
  m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pTable->setShowGrid(false);
  m_pTable->setGridStyle(Qt::DashLine);
  m_pTable->verticalHeader()->setVisible(false);
  m_pTable->horizontalHeader()->setHighlightSections(false);
  m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_pTable->setColumnWidth(0, 180);
  m_pTable->setColumnWidth(1, 200);
  m_pTable->setColumnWidth(2, 180);
}

void AutoCertMaker::SetFileOpener(FileOpener opener) {
  g_Opener = opener ? opener : &OpenWithDesktop;
}

// True from the start of a batch until makeAllCertsFinished has run, which includes the short time
// when the thread has ended but its last signal is still queued.
bool AutoCertMaker::IsBatchRunning() const { return !m_pBatchButton->isEnabled(); }

void AutoCertMaker::SetUserAPI(const QString& url) {
  m_UserAPI = url;
  InitCertList();
}

void AutoCertMaker::InitCertList() {
  m_pTable->setRowCount(0);
  m_pTable->clearContents();
  QVector<TabrixUserRecord> records;
  // The table was emptied before this call, so when no records arrive it stays empty instead of
  // keeping the old users.
  Tabrix_FetchAllUsers(m_pManager, m_UserAPI, records, Tabrix_LoadSettings());
  for (const TabrixUserRecord& record : records) AppendRow(record);
}

void AutoCertMaker::AppendRow(const QVariantMap& record) {
  int row = m_pTable->rowCount();
  m_pTable->insertRow(row);
  QTableWidgetItem* name = new QTableWidgetItem(record.value("CID").toString() + "(" +
                                                record.value("CommonName").toString() + ")");
  name->setData(Qt::UserRole, record);
  // Serials count on across reloads: after 1, 2, 3 a reload gives 4, 5, 6, so a late result for
  // serial 2 finds no row rather than a wrong one.
  name->setData(kRowSerialRole, m_nNextSerial++);
  m_pTable->setItem(row, 0, name);
  m_pTable->setItem(row, 1, new QTableWidgetItem(record.value("EmailAddress").toString()));
  m_pTable->setItem(row, 2, new QTableWidgetItem(Tr("Unprocessed")));
}

// Searches the rows as they stand now, since removals shift indexes: with serials 1, 2, 3 and
// serial 2 removed, serial 3 is found at row 1. Returns -1 when the row is gone; 0 is no valid
// serial, as counting starts at 1.
int AutoCertMaker::RowOfSerial(qint64 serial) const {
  for (int row = 0; row < m_pTable->rowCount(); ++row) {
    QTableWidgetItem* item = m_pTable->item(row, 0);
    if (item && item->data(kRowSerialRole).toLongLong() == serial) return row;
  }
  return -1;
}

// The context is kept as a bare pointer, so its owner must clear the callback with nulls before
// the context dies.
void AutoCertMaker::SetFireFunc(AutoCertMakerFireFunc fire, void* context) {
  m_pFire = fire;
  m_pFireContext = context;
}

void AutoCertMaker::ExecFireFunc(const QString& name, const QStringList& args) {
  if (m_pFire) m_pFire(m_pFireContext, name, args);
}

void AutoCertMaker::InitializeFontSizeComboBox() { CM_FillFontSizes(m_pSizeBox); }

// Shown without blocking: show() returns immediately and the box deletes itself on closing, so
// callers go on before it has been read.
void AutoCertMaker::Warn(const QString& text) {
  QMessageBox* box = new QMessageBox(QMessageBox::Warning, Tr("Tips"), text, QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName(QStringLiteral("autoCertMakerTips"));
  box->show();
}

void AutoCertMaker::sslErrors(QNetworkReply* reply, const QList<QSslError>& errors) {
  // Reported, never ignored: the list is read over verified TLS only.
  RF_Log(RF_LOG_GENERAL, "batch certificate maker: TLS error %s for the user list",
         errors.isEmpty() ? "" : errors.first().errorString().toUtf8().constData());
  Q_UNUSED(reply);
}

void AutoCertMaker::on_defaultPasswordRadioButton_clicked() {
  // Without auto-exclusive a click on the checked radio button unchecks it, so the slot sets the
  // state again.
  m_pDefaultRadio->setChecked(true);
  m_pDefaultPassword->setEnabled(true);
  m_pRandomRadio->setChecked(false);
}

void AutoCertMaker::on_randomPasswordRadioButton_clicked() {
  m_pDefaultRadio->setChecked(false);
  m_pDefaultPassword->setEnabled(false);
  m_pRandomRadio->setChecked(true);
}

void AutoCertMaker::on_fetchUsersPushButton_clicked() {
  if (m_UserAPI.isEmpty()) {
    Warn(Tr("User interface can not be empty!"));
    return;
  }
  InitCertList();
}

void AutoCertMaker::on_deleteUserPushButton_clicked() {
  QList<int> rows;
  for (int row = 0; row < m_pTable->rowCount(); ++row) {
    QTableWidgetItem* email = m_pTable->item(row, 1);
    if (email && email->isSelected()) rows.append(row);
  }
  // Removing a row moves the later ones up, so the highest goes first: for rows 1 and 3, taking
  // out 1 first would leave the old row 3 at index 2.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  for (int row : rows) m_pTable->removeRow(row);
}

void AutoCertMaker::on_batchMakeCertPushButton_clicked() {
  if (m_pWorker->isRunning()) return;
  // The cast cuts fractions off before the range check: 10.5 becomes 10 and passes, 0.5 becomes 0
  // and is refused.
  int size = static_cast<int>(CM_FontSizeOfText(m_pSizeBox->currentText()));
  if (size < 1 || size > 1024) {
    Warn(Tr("Invalid default font size!"));
    return;
  }
  TabrixRoadSettings settings = Tabrix_LoadSettings();
  m_nFinished = 0;
  // With a maximum of 0 Qt draws the endless busy animation, so an empty table leaves the bar as
  // it was. The worker is started all the same and reports the end at once.
  if (m_pTable->rowCount() > 0) {
    m_pProgress->setMaximum(m_pTable->rowCount());
    m_pProgress->setValue(0);
  }
  bool useDefault = m_pDefaultRadio->isChecked();
  QString defaultPassword = m_pDefaultPassword->text();
  // The worker gets copies: rows removed or reloaded meanwhile change
  // nothing it reads, and statuses find their rows by serial.
  QVector<QVariantMap> records;
  for (int row = 0; row < m_pTable->rowCount(); ++row) {
    QTableWidgetItem* name = m_pTable->item(row, 0);
    QVariantMap record = name ? name->data(Qt::UserRole).toMap() : QVariantMap();
    record.insert(
        QStringLiteral("password"),
        useDefault ? defaultPassword : Tabrix_GenernateRandomPWD(settings.passwordLength));
    record.insert(QStringLiteral("fontSize"), size);
    // The table's record gets the password and size but not _row, which is added afterwards and
    // travels with the worker's copy to lead its status back here.
    if (name) {
      name->setData(Qt::UserRole, record);
      record.insert(QStringLiteral("_row"), name->data(kRowSerialRole));
    }
    m_pTable->setItem(row, 2, new QTableWidgetItem(Tr("Unprocessed")));
    records.append(record);
  }
  m_pReportLabel->clear();
  // SetBatch must come before start(): the worker reads these copies without a lock while it runs.
  m_pWorker->SetBatch(records, m_pFontBox->currentFont().family(), m_CertApplyAPI, m_CertUploadAPI,
                      settings);
  m_pWorker->start();
  m_pFetchButton->setEnabled(false);
  m_pBatchButton->setEnabled(false);
}

void AutoCertMaker::on_exitPushButton_clicked() { close(); }

// Here index is the position in the batch, which the callback gets; the table row may have moved
// since, so it is looked up by the serial in _row. A removed row gets no status but still counts
// as progress.
void AutoCertMaker::makeSingleCertFinished(int index, QVariantMap cert_state) {
  int code = cert_state.value(QStringLiteral("error_code")).toInt();
  ExecFireFunc(
      code != 0 ? QStringLiteral("makeSingleCertFailed") : QStringLiteral("makeSingleCertSuccess"),
      {QString::number(index), RF_GetCertInfo(cert_state)});
  int row = RowOfSerial(cert_state.value(QStringLiteral("_row")).toLongLong());
  if (row >= 0) {
    QString status = code != 0 ? Tr("Failed: %1").arg(cert_state.value("error_message").toString())
                               : Tr("Completed");
    m_pTable->setItem(row, 2, new QTableWidgetItem(status));
  }
  m_pProgress->setValue(++m_nFinished);
}

void AutoCertMaker::makeAllCertsFinished() {
  // The signal is sent from inside run(), so the thread may not have ended yet. Without this join
  // a quick click on Batch Make could meet isRunning() and be dropped.
  m_pWorker->wait();
  QVector<QVariantMap> results = m_pWorker->Results();
  m_pBatchButton->setEnabled(true);
  m_pFetchButton->setEnabled(true);
  ExecFireFunc(QStringLiteral("batchMakeCertFinished"), {RF_GetCertInfoList(results)});
  m_LastPasswordFile = WritePasswordFile(results);
  if (m_LastPasswordFile.isEmpty()) {
    RF_Log(RF_LOG_GENERAL, "batch certificate maker: the password file could not be written");
    m_pReportLabel->setText(
        Tr("The password file could not be written: the passwords of this batch are lost."));
    return;
  }
  g_Opener(m_LastPasswordFile);
}

// One line per result (name, tab, password) in a new file that only this
// user can read, in a folder only this user can enter; never an existing
// file or a link.
QString AutoCertMaker::WritePasswordFile(const QVector<QVariantMap>& results) {
  QString folder = m_PasswordFolder.isEmpty() ? RF_GetAppDataDir() + QStringLiteral("/cert_pass")
                                              : m_PasswordFolder;
  if (!PrivateFolder(folder)) return QString();
  unsigned char random[6];
  if (RAND_bytes(random, sizeof random) != 1) return QString();
  QString path = folder + QStringLiteral("/cert_pass-") +
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + "-" +
                 QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex() +
                 QStringLiteral(".txt");
  // Results carry the whole record, so a user whose certificate failed is listed with a password
  // too.
  QByteArray text;
  for (const QVariantMap& result : results)
    text += result.value("CommonName").toString().toUtf8() + '\t' +
            result.value("password").toString().toUtf8() + '\n';
  int fd = ::open(QFile::encodeName(path).constData(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return QString();
  ssize_t written = text.isEmpty() ? 0 : ::write(fd, text.constData(), text.size());
  // A short write counts as failure: 60 of 100 bytes would leave users without their passwords. An
  // empty batch writes nothing and passes, as 0 equals 0.
  bool ok = written == text.size();
  // close() stands first so that it runs even after a failed write; with ok in front, the short
  // circuit would leave the descriptor open.
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    unlink(QFile::encodeName(path).constData());
    return QString();
  }
  return path;
}
