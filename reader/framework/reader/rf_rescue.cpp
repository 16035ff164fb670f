#include "framework/reader/rf_rescue.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_modrecords.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"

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
  // Without the application there is no data folder to keep it in.
  const QString folder = RF_GetAppDataDir().isEmpty() ? QString() : RF_GetAutoSavePath();
  if (folder.isEmpty()) return false;
  const QString dir = folder + QStringLiteral("/local");
  QDir().mkpath(dir);
  const QString base = QFileInfo(RF_VXWS2QString(doc->GetFilePath().c_str())).completeBaseName();
  const QString path = dir + QLatin1Char('/') + base + QLatin1Char('-') +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
                       QStringLiteral(".pdf");
  if (where) *where = path;
  return doc->SaveAutoSaveCopy(RF_QString2VXWS(path).c_str());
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
