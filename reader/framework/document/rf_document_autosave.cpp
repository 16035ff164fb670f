// Local auto-save copies of a document from the server and the import of
// records from a JSON file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "framework/base/rf_app_services.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_action_handler.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_kept_snapshot.h"
#include "framework/document/rf_modrecords.h"
#include "framework/document/rf_source_file.h"
#include "framework/storage/rf_autosave.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_stream.h"

namespace {

const char kFileParamsName[] = "file_params.json";

struct file_params {
  QString projectId, title, userId, fileId;
};

// The parameters the application kept for the URL; false without a file id.
bool ParamsOfURL(const QString& url, file_params& out) {
  IRF_AppServices* app = RF_GetAppServices();
  if (!app || url.isEmpty()) return false;
  const QMap<QString, QString> params = app->GetURLFileParams();
  auto it = params.constFind(url);
  if (it == params.constEnd()) return false;
  return RF_GetFileParams(it.value(), out.projectId, out.title, out.userId, out.fileId) &&
         RF_IsValidAutoSaveFileID(out.fileId);
}

// A name the page may hand back: one plain file name in the folder.
bool IsPlainFileName(const QString& name) {
  return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
         !name.contains('\\') && RF_SafeFileName(name, QString()) == name;
}

bool IsCopyName(const QString& name) { return name.endsWith(".pdf") || name.endsWith(".pdf.enc"); }

bool WriteWhole(const QString& path, const QByteArray& data) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) return false;
  return file.commit();
}

}  // namespace

int CRF_Document::ImportModifiedData(const wchar_t* path) {
  if (!path || !*path) return 0;
  QFile file(RF_VXWS2QString(path));
  // Record files are small; anything far larger is not one.
  if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024 * 1024) return 0;
  QByteArray data = file.readAll();
  // A file can claim anything: records are checked and marked as imported.
  vx_wstring marker = vx_wstring::FromUTF8(RF_ModifyRecordDate().c_str());
  if (m_pReader) marker += L" " + m_pReader->MR_GetUserName();
  int skipped = 0;
  int added =
      m_pModifyRecords->ImportCheckedData(data.constData(), (size_t)data.size(), marker, &skipped);
  if (skipped)
    RF_Log(RF_LOG_READER, "modification records: %d invalid imported records skipped", skipped);
  if (added > 0) SetModified(1, 1);
  return added;
}

bool CRF_Document::AddAutoSaveRecord() {
  QString url = RF_VXWS2QString(m_wsSourceURL.c_str());
  file_params params;
  if (!m_pPDFDoc || !ParamsOfURL(url, params)) return false;
  QString folder = RF_GetAutoSaveFolder(params.fileId);
  if (folder.isEmpty()) return false;
  bool newFolder = !QFileInfo(folder).isDir();
  if (newFolder && !QDir().mkpath(folder)) return false;

  // Time stamps name the copies; two in one millisecond take the next one.
  QDateTime now = QDateTime::currentDateTime();
  QString stamp;
  for (int i = 0; i < 1000; i++) {
    stamp = now.addMSecs(i).toString("yyyyMMddhhmmsszzz");
    if (!QFile::exists(folder + "/" + stamp + ".pdf") &&
        !QFile::exists(folder + "/" + stamp + ".json"))
      break;
  }
  QString copyName = stamp + ".pdf", modName = stamp + ".json";
  QString copyPath = folder + "/" + copyName, modPath = folder + "/" + modName;
  auto undo = [&]() {
    QFile::remove(copyPath);
    QFile::remove(modPath);
    if (newFolder) QDir(folder).removeRecursively();
    return false;
  };
  if (!SaveAutoSaveCopy(RF_QString2VXWS(copyPath).c_str())) return undo();
  vx_string records = m_pModifyRecords->ExportModifiedData();
  if (!WriteWhole(modPath, QByteArray(records.c_str(), records.GetLength()))) return undo();

  QString saveURL = RF_VXWS2QString(m_wsSURL.c_str());
  QString md5 = RF_VXWS2QString(m_wsFileMD5.c_str());
  if (newFolder) {
    QJsonObject description{{"file_id", params.fileId},
                            {"file_md5", md5},
                            {"project_id", params.projectId},
                            {"user_id", params.userId},
                            {"title", params.title},
                            {"file_url", url},
                            {"save_url", saveURL},
                            {"file_name", copyName},
                            {"mod_file_name", modName},
                            {"status", 0}};
    if (!WriteWhole(folder + "/" + kFileParamsName,
                    QJsonDocument(description).toJson(QJsonDocument::Indented)))
      return undo();
  }
  RF_AutoSaveRecord record{{"file_id", params.fileId}, {"project_id", params.projectId},
                           {"user_id", params.userId}, {"title", params.title},
                           {"file_url", url},          {"save_url", saveURL},
                           {"file_md5", md5},          {"file_name", copyName},
                           {"mod_file_name", modName}};
  if (RF_AddAutoSaveRecord(record) < 0) {
    RF_Log(RF_LOG_READER, "The auto-save copy could not be recorded");
    return undo();
  }
  return true;
}

QString CRF_Document::GetAutoSaveFilePath(const QString& fileName, QString& jsonPath) const {
  jsonPath.clear();
  file_params params;
  if (!IsPlainFileName(fileName) || !ParamsOfURL(RF_VXWS2QString(m_wsSourceURL.c_str()), params))
    return QString();
  QString folder = RF_GetAutoSaveFolder(params.fileId);
  if (folder.isEmpty()) return QString();
  int dot = fileName.indexOf('.');
  jsonPath = folder + "/" + (dot < 0 ? fileName : fileName.left(dot)) + ".json";
  return folder + "/" + fileName;
}

QString CRF_Document::GetAutoSaveList() const {
  QJsonArray list;
  file_params params;
  QString folder;
  if (ParamsOfURL(RF_VXWS2QString(m_wsSourceURL.c_str()), params))
    folder = RF_GetAutoSaveFolder(params.fileId);
  if (!folder.isEmpty()) {
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
      if (!IsCopyName(info.fileName())) continue;
      list.append(QJsonObject{{"file_name", info.fileName()}, {"file_size", info.size()}});
    }
  }
  return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

bool CRF_Document::ClearAutoSaveRecords(const wchar_t* fileURL) {
  file_params params;
  if (!fileURL || !ParamsOfURL(RF_VXWS2QString(fileURL), params)) return false;
  return RF_ClearAutoSaveRecordsByFiledID(params.fileId);
}

bool CRF_Document::SnapshotKeptCopy(RF_KeptSnapshot* snapshot) {
  if (!snapshot || !m_pPDFDoc || !m_pParser || !m_bIncrementalSave) return false;
  vxi_stream_reader* source = m_pParser->GetFileAccess();
  const QString path = RF_VXWS2QString(GetFilePath().c_str());
  if (!source || path.isEmpty()) return false;
  int fd = -1;
  RF_FileStamp stamp;
  // The private copy, once whole, holds the bytes read whatever another
  // program has done to the file since: the copy follows it. Nothing but
  // this process writes it, so its own stamp is what the writer checks.
  CRF_SourceFile* own = GetSourceFile();
  if (own && own->HasCopy() && own->GetFileDescriptor() >= 0) {
    fd = ::fcntl(own->GetFileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd >= 0) stamp = RF_ReadFileStampOf(fd);
    if (fd >= 0 && (!stamp.valid || stamp.size != (qint64)source->GetSize())) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    // Else the very file the document reads, as it was noted: its inode
    // and size here (its time and last bytes are read by the writer, off
    // this thread). A copy it was opened from, a file replaced or written
    // over since: the copy is written whole, the usual way, or refused.
    if (!m_DiskStamp.valid || m_DiskStamp.size != (qint64)source->GetSize()) return false;
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || (quint64)st.st_dev != m_DiskStamp.device ||
        (quint64)st.st_ino != m_DiskStamp.inode || (qint64)st.st_size != m_DiskStamp.size) {
      ::close(fd);
      return false;
    }
    stamp = m_DiskStamp;
  }
  int added = 0;
  WriteModifyData(1, nullptr, nullptr, &added);
  // The trailing auto-save version stays in the document, as with
  // SaveAutoSaveCopy: the next save rewrites it.
  vx_memory_streamwriter out;
  pdf_creator creator(m_pPDFDoc);
  if (!creator.Create(&out, PDFCREATE_INCREMENTAL | PDFCREATE_NO_ORIGINAL)) {
    ::close(fd);
    return false;
  }
  snapshot->update = QByteArray(reinterpret_cast<const char*>(out.GetBuffer()), (int)out.GetSize());
  if (snapshot->fd >= 0) ::close(snapshot->fd);
  snapshot->fd = fd;
  snapshot->length = stamp.size;
  snapshot->stamp = stamp;
  return true;
}
