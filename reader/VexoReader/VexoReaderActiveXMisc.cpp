// The page's small methods outside the form families: the local file cache,
// catalog entries, auto-save copies, application-wide parameters, focus and
// modal dialogs, and the facade's event log.
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QUuid>

#include "VexoPDFViewer.h"
#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_scramble.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/security/rf_seal.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"

// ------------------------------------------------------------ file cache

QString VexoReaderActiveX::FileCacheFolder() {
  return RF_GetAppDataDir() + QStringLiteral("/cache");
}

// Turns a cache key into one file name by writing each UTF-8 byte outside letters, digits,
// underscore, hyphen and a dot after the first place as % and two hex digits. A slash or a leading
// dot is escaped, so a key cannot name another folder: "../a" becomes "%2E.%2Fa". The percent sign
// is escaped as well, so keys with different bytes get different names.
QString VexoReaderActiveX::FileCacheName(const QString& key) {
  QByteArray bytes = key.toUtf8();
  QString name;
  for (int i = 0; i < bytes.size(); i++) {
    // Where char is signed, a byte above 0x7F would be negative and print as eight hex digits.
    // With the cast, é comes out as "%C3%A9".
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '-' || (c == '.' && i > 0);
    if (plain)
      name += QLatin1Char(static_cast<char>(c));
    else
      name += QString::asprintf("%%%02X", c);
  }
  return name;
}

// An empty key, a file that will not open and an empty file all give an empty string, so a caller
// cannot tell them apart.
QString VexoReaderActiveX::ReadFileCache(const QString& key) {
  if (key.isEmpty()) return QString();
  QFile file(FileCacheFolder() + QLatin1Char('/') + FileCacheName(key));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QByteArray bytes = file.readAll();
  // The text ends at the first NUL byte, and whatever follows it in the file is dropped.
  int end = bytes.indexOf('\0');
  return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

// Replaces the whole entry for the key. Empty data deletes the file, and a later ReadFileCache
// then returns an empty string just the same. A file that cannot be opened is passed over without
// a message.
void VexoReaderActiveX::WriteFileCache(const QString& key, const QString& data) {
  if (key.isEmpty()) return;
  const QString folder = FileCacheFolder();
  // mkpath also creates missing parent folders and succeeds when the folder is already there.
  QDir().mkpath(folder);
  // The page's cached texts are the user's alone.
  QFile::setPermissions(folder,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString path = folder + QLatin1Char('/') + FileCacheName(key);
  if (data.isEmpty()) {
    QFile::remove(path);
    return;
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  // Set after opening, since the file must exist, and before writing, so that the text goes into a
  // file already restricted to its owner.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.write(data.toUtf8());
}

QString VexoReaderActiveX::GetFileCache(QString file_name) { return ReadFileCache(file_name); }

void VexoReaderActiveX::SetFileCache(QString file_name, QString file_data) {
  // The key is logged but the cached text is not.
  RF_Log(RF_LOG_READER, "SetFileCache(%s)", file_name.toUtf8().constData());
  WriteFileCache(file_name, file_data);
}

// ------------------------------------------------------------ catalog entries

QString VexoReaderActiveX::GetMetaData(QString item) {
  CRF_Document* doc = CurrentDocument();
  pdf_document* pdf = doc ? doc->GetPDFDocument() : nullptr;
  pdf_dictionary* catalog = pdf ? pdf->GetRoot() : nullptr;
  if (item.isEmpty() || !catalog) return QString();
  // The named array keeps the UTF-8 bytes alive while constData() is in use on the next line.
  QByteArray key = item.toUtf8();
  return RF_VXWS2QString(catalog->GetUnicodeText(vx_stringc(key.constData())).c_str());
}

void VexoReaderActiveX::SetMetaData(QString item, QString value) {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "SetMetaData(%s, %s)", item.toUtf8().constData(),
         value.toUtf8().constData());
  CRF_Document* doc = CurrentDocument();
  pdf_document* pdf = doc ? doc->GetPDFDocument() : nullptr;
  pdf_dictionary* catalog = pdf ? pdf->GetRoot() : nullptr;
  if (item.isEmpty() || !catalog) return;
  QByteArray key = item.toUtf8();
  vx_wstring wide = RF_QString2VXWS(value);
  // PDF_EncodeText makes a PDF text string of the wide text, and GetUnicodeText in GetMetaData
  // decodes it again.
  catalog->SetAtString(vx_stringc(key.constData()), PDF_EncodeText(wide.c_str()));
  // Without the mark a save would pass the changed catalog over.
  doc->SetModified(1, 1);
}

// ------------------------------------------------------------ auto-save copies

QString VexoReaderActiveX::GetAutoSaveList() {
  CRF_Document* doc = CurrentDocument();
  return doc ? doc->GetAutoSaveList() : QString();
}

void VexoReaderActiveX::ClearAutoSaveList() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ClearAutoSaveList()");
  CRF_Document* doc = CurrentDocument();
  // The records are chosen by the current document's source address, so without a current document
  // nothing is cleared.
  if (doc) CRF_Document::ClearAutoSaveRecords(doc->m_wsSourceURL.c_str());
}

// Replaces the open document by one of its auto-saved copies. The copy is duplicated to a
// temporary file and opened under the old document's addresses and title, and the old document is
// closed last. Each earlier failure returns with the old document still open.
void VexoReaderActiveX::RestoreByAutoSave(QString file_name) {
  if (!m_pReader) return;
  // The closure repeats this call and holds file_name by value, so it can still run after this
  // call has returned.
  if (HeldBack("RestoreByAutoSave()", [this, file_name]() { RestoreByAutoSave(file_name); }))
    return;
  RF_Log(RF_LOG_READER, "RestoreByAutoSave(%s)", file_name.toUtf8().constData());
  CRF_Document* doc = CurrentDocument();
  if (file_name.isEmpty() || !doc) return;
  QString jsonPath;
  const QString copyPath = doc->GetAutoSaveFilePath(file_name, jsonPath);
  if (copyPath.isEmpty() || !QFileInfo::exists(copyPath)) return;
  // The current document may be a child of another. The topmost parent is the one that is replaced
  // and closed.
  CRF_Document* root = doc;
  while (root->GetParentDocument()) root = root->GetParentDocument();
  // The new document takes over these values, so it goes by the old document's address and title
  // and not by the temporary path.
  const vx_wstring url = root->m_wsSourceURL;
  const int flag = root->m_bWebURL;
  const vx_wstring title = root->m_wsTitle;
  const vx_wstring saveURL = root->m_wsSURL;

  QByteArray uuid = QUuid::createUuid().toString().toLocal8Bit();
  // The MD5 of a fresh UUID gives 32 hex digits, a new name for each restore without the braces of
  // the UUID text.
  const QString temp =
      QDir::tempPath() + QLatin1Char('/') +
      QString::fromLatin1(QCryptographicHash::hash(uuid, QCryptographicHash::Md5).toHex());
  // QFile::copy refuses to overwrite, so a file already under this name has to go first.
  QFile::remove(temp);
  // The open document stays until its copy is in place and has opened.
  if (!QFile::copy(copyPath, temp)) {
    RF_Log(RF_LOG_READER, "RestoreByAutoSave: the copy could not be made");
    return;
  }
  // Taken before opening, so that the sum describes the file as it was copied.
  const QString md5 = RF_GetMD5(temp);
  vx_wstring widePath = RF_QString2VXWS(temp);
  CRF_Document* restored =
      m_pReader->openURLStream(widePath.c_str(), url, flag, saveURL, vx_wstring(), title,
                               RF_QString2VXWS(jsonPath), RF_LayoutScroll(), nullptr);
  if (!restored) {
    QFile::remove(temp);
    RF_Log(RF_LOG_READER, "RestoreByAutoSave: the copy did not open");
    return;
  }
  restored->m_wsFileMD5 = RF_QString2VXWS(md5);
  // Only now the replaced document goes, without asking and without an
  // upload, through the window so that its frame goes with it.
  root->SetModified(0, 0);
  root->m_bUserModified = 0;
  root->m_bUploadNeeded = 0;
  root->m_bNoPromptOnClose = 1;
  m_pReader->Close(root);
  // The index is looked up after Close because closing can shift positions: a restored document at
  // 1 may stand at 0 once the old one at 0 is gone.
  m_pReader->SetCurrentDocumentIndex(m_pReader->GetDocumentIndex(restored));
}

// ------------------------------------------------------------ global parameters

QVariant VexoReaderActiveX::GetGlobalParameter(QString param_name) {
  // The parameters belong to the application object, so this pair works without a reader.
  CRF_App* app = CRF_App::Get();
  return app ? app->GetGlobalParameter(param_name) : QVariant();
}

void VexoReaderActiveX::SetGlobalParameter(QString param_name, QVariant param_value) {
  RF_Log(RF_LOG_READER, "SetGlobalParameter(%s, %s)", param_name.toUtf8().constData(),
         param_value.toString().toUtf8().constData());
  if (CRF_App* app = CRF_App::Get()) app->SetGlobalParameter(param_name, param_value);
}

void VexoReaderActiveX::ClearAllPasswordsCache() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ClearAllPasswordsCache()");
  m_pReader->GetSealStore()->ClearAllPasswordsCache();
}

// ------------------------------------------------------------ window

void VexoReaderActiveX::ActivateWindow() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "ActivateWindow()");
  if (VexoPDFViewer* frame = m_pReader->GetActivePDFViewer()) frame->setFocus(Qt::OtherFocusReason);
}

bool VexoReaderActiveX::HasActiveModal() {
  if (!m_pReader) return false;
  RF_Log(RF_LOG_READER, "HasActiveModal()");
  // Qt answers for the whole application, so a modal widget opened outside this control counts
  // too.
  return QApplication::activeModalWidget() != nullptr;
}

void VexoReaderActiveX::CloseActiveModal() {
  if (!m_pReader) return;
  RF_Log(RF_LOG_READER, "CloseActiveModal()");
  // Stacked dialogs are closed from the top down, one in each round: two dialogs take two rounds.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    modal->close();
    // Lets the close take effect before the test below. Other queued handlers can run inside this
    // call too.
    QCoreApplication::processEvents();
    // A dialog that refuses to close would keep this loop going for ever.
    if (QApplication::activeModalWidget() == modal) break;
  }
}

void VexoReaderActiveX::CheckViewer() {
  if (!m_pReader) return;
  QString text =
      QStringLiteral("VexoReaderActiveX::CheckViewer() =") +
      (m_pReader->GetActivePDFViewer() ? QStringLiteral("true") : QStringLiteral("false"));
  // Sent before the message box, which blocks until the user answers it.
  m_pReader->ExecFireFunc(QStringLiteral("javascriptLog"), QStringList() << text);
  QMessageBox::information(this, tr("Tips"), text, QMessageBox::Ok);
}

// Logs on the way and then hands the event to QWidget in all cases. Mouse moves and paints are
// left out because they come so often that they would flood the log.
bool VexoReaderActiveX::event(QEvent* event) {
  CRF_App* app = CRF_App::Get();
  if (m_pReader && app && app->m_bEventLog && event->type() != QEvent::MouseMove &&
      event->type() != QEvent::Paint)
    RF_Log(RF_LOG_READER, "VexoReaderActiveX event: %s",
           qt_event_type_string(event->type()).toUtf8().constData());
  return QWidget::event(event);
}
