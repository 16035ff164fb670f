#include "framework/reader/rf_rescue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_modrecords.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"

namespace {

// A note larger than this is not one of ours.
const qint64 kMaxNoteSize = 64 * 1024;

// The file's one name for matching: links and "." resolved; for a file
// that is gone, its absolute path cleaned.
QString CanonicalPath(const QString& file) {
  const QFileInfo info(file);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// A name a note may give its copy: a plain PDF file name, no folder.
bool IsPlainCopyName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         name != QLatin1String(".") && name != QLatin1String("..") &&
         name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

// Reads one note of `folder` (canonical); false when it is not usable.
bool ReadNote(const QString& folder, const QString& noteName, RF_KeptCopy* kept) {
  QFile file(folder + QLatin1Char('/') + noteName);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxNoteSize) return false;
  QJsonParseError error;
  const QJsonDocument json = QJsonDocument::fromJson(file.read(kMaxNoteSize), &error);
  if (error.error != QJsonParseError::NoError || !json.isObject()) return false;
  const QJsonObject object = json.object();
  const QString name = object.value(QStringLiteral("copy")).toString();
  const QString source = object.value(QStringLiteral("source")).toString();
  const QDateTime time =
      QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
  // The note is outside input: its copy is the one it stands beside, and
  // that copy (links resolved) must lie in the folder itself.
  if (!IsPlainCopyName(name) || noteName != name + QStringLiteral(".json")) return false;
  if (source.isEmpty() || !time.isValid()) return false;
  const QFileInfo copy(folder + QLatin1Char('/') + name);
  if (!copy.isFile()) return false;
  const QString canonical = copy.canonicalFilePath();
  if (canonical.isEmpty() || QFileInfo(canonical).path() != folder) return false;
  kept->copy = canonical;
  kept->note = file.fileName();
  kept->source = source;
  kept->time = time;
  return true;
}

}  // namespace

bool RF_HasUnsavedChanges(CRF_Document* doc) {
  return doc && (doc->IsModified() || doc->m_bUserModified || doc->m_bUploadNeeded ||
                 doc->GetModifyRecords().GetCount() > 0);
}

bool RF_KeepUnsavedChanges(CRF_Document* doc, QString* where) {
  if (!doc) return false;
  if (!doc->m_wsSourceURL.IsEmpty()) {
    if (where) *where = RF_VXWS2QString(doc->m_wsSourceURL.c_str());
    return doc->AddAutoSaveRecord();
  }
  const QString dir = RF_KeptCopiesFolder();
  if (dir.isEmpty()) return false;
  QDir().mkpath(dir);
  const QString source = RF_VXWS2QString(doc->GetFilePath().c_str());
  const QString base = QFileInfo(source).completeBaseName();
  const QDateTime now = QDateTime::currentDateTime();
  const QString path = dir + QLatin1Char('/') + base + QLatin1Char('-') +
                       now.toString(QStringLiteral("yyyyMMddhhmmsszzz")) + QStringLiteral(".pdf");
  if (where) *where = path;
  if (!doc->SaveAutoSaveCopy(RF_QString2VXWS(path).c_str())) return false;
  // The changes are kept either way; without the note they are only not
  // offered back at the next start.
  if (!source.isEmpty() && !RF_WriteKeptCopyNote(path, source, now))
    RF_Log(RF_LOG_READER, "the note of %s could not be written: the next start will not offer it",
           path.toUtf8().constData());
  return true;
}

QString RF_KeptCopiesFolder() {
  // Without the application there is no data folder to keep it in.
  if (RF_GetAppDataDir().isEmpty()) return QString();
  return RF_GetAutoSavePath() + QStringLiteral("/local");
}

bool RF_WriteKeptCopyNote(const QString& copy, const QString& source, const QDateTime& time) {
  QJsonObject object;
  object.insert(QStringLiteral("copy"), QFileInfo(copy).fileName());
  object.insert(QStringLiteral("source"), CanonicalPath(source));
  object.insert(QStringLiteral("time"), time.toUTC().toString(Qt::ISODateWithMs));
  // Written whole or not at all: a half note would be read as damaged.
  QSaveFile file(copy + QStringLiteral(".json"));
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray data = QJsonDocument(object).toJson();
  return file.write(data) == data.size() && file.commit();
}

QVector<RF_KeptCopy> RF_ListKeptCopies(const QString& folder, const QString& file) {
  QVector<RF_KeptCopy> found;
  const QString dir = QFileInfo(folder).canonicalFilePath();
  if (dir.isEmpty() || file.isEmpty()) return found;
  const QString source = CanonicalPath(file);
  const QStringList notes = QDir(dir).entryList({QStringLiteral("*.pdf.json")},
                                                QDir::Files | QDir::NoSymLinks, QDir::Name);
  for (const QString& name : notes) {
    RF_KeptCopy kept;
    if (ReadNote(dir, name, &kept) && kept.source == source) found.append(kept);
  }
  std::stable_sort(found.begin(), found.end(), [](const RF_KeptCopy& a, const RF_KeptCopy& b) {
    return a.time != b.time ? a.time > b.time : a.copy > b.copy;
  });
  return found;
}

bool RF_MarkKeptCopyOffered(const RF_KeptCopy& kept) {
  if (!kept.note.endsWith(QLatin1String(".json"))) return false;
  QString offered = kept.note;
  offered.chop(5);
  offered += QStringLiteral(".offered.json");
  QFile::remove(offered);
  return QFile::rename(kept.note, offered);
}

int RF_RescueOpenDocuments(const char* cause) {
  RF_Log(RF_LOG_READER, "the program must end: %s; keeping the unsaved changes of open documents",
         cause ? cause : "unknown fault");
  CRF_App* app = CRF_App::Get();
  int kept = 0;
  for (int i = 0; app && i < app->CountReaders(); ++i) {
    CRF_Reader* reader = app->GetReader(i);
    for (int d = 0; reader && d < reader->CountDocuments(); ++d) {
      CRF_Document* doc = reader->GetDocument(d);
      if (!RF_HasUnsavedChanges(doc)) continue;
      QString where;
      const bool saved = RF_KeepUnsavedChanges(doc, &where);
      if (saved) kept++;
      if (where.isEmpty()) where = RF_VXWS2QString(doc->GetFilePath().c_str());
      RF_Log(RF_LOG_READER,
             saved ? "unsaved changes kept in %s" : "unsaved changes of %s could not be kept",
             where.toUtf8().constData());
    }
  }
  return kept;
}
