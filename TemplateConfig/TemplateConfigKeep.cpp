// The designer's unsaved work: what is kept while templates are edited (a
// periodic copy, the auto-save identity of a template from the server that
// the end-signal rescue needs), what is offered back when a template opens
// again, and how the client's close settles every changed template.
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMutexLocker>
#include <QSet>
#include <QTimer>
#include <map>

#include "TemplateConfig.h"
#include "VexoPdfDesigner.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_doc_changes.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_rescue.h"
#include "framework/storage/rf_autosave.h"

namespace {

// Never a trial's project: the reader's upload of auto-save records lists
// by project and so never takes a template's.
const char kTemplateProject[] = "template-designer";

QByteArray U8(const QString& text) { return text.toUtf8(); }

QString TitleOf(CRF_Document* doc) {
  QString title = RF_VXWS2QString(doc->m_wsTitle.c_str());
  if (title.isEmpty()) title = QFileInfo(RF_VXWS2QString(doc->GetFilePath().c_str())).fileName();
  return title;
}

bool FromServer(CRF_Document* doc) { return !doc->m_wsSourceURL.IsEmpty() && doc->m_bWebURL; }

void RemoveCopy(const QString& copy) {
  if (copy.isEmpty()) return;
  QFile::remove(copy + QStringLiteral(".json"));
  QFile::remove(copy + QStringLiteral(".offered.json"));
  QFile::remove(copy);
}

}  // namespace

struct TemplateConfig::keep_state {
  struct kept {
    QString source;  // the document's file when it was kept
    QString copy;    // the local copy kept last (none for a server template)
    unsigned count;  // the change count the copy holds
    qint64 since;    // when a change the copy lacks was first seen
    bool any;        // something was kept
  };
  QTimer timer;
  std::map<quint64, kept> docs;      // by document serial
  std::map<quint64, QString> taken;  // restored documents: the copy they came from
  std::map<quint64, QString> older;  // an older version's kept changes: its aside id
  QSet<quint64> settled;             // decided for the client's end
  QStringList urls;                  // URLs whose file parameters this window registered
};

void TemplateConfig::StartKeeping() {
  m_pKeep = new keep_state;
  m_pKeep->timer.setInterval(1000);
  connect(&m_pKeep->timer, &QTimer::timeout, this, &TemplateConfig::KeepCheck);
  if (RF_KeepInterval() > 0) m_pKeep->timer.start();
}

void TemplateConfig::StopKeeping() {
  if (!m_pKeep) return;
  m_pKeep->timer.stop();
  // A normal end: every template was saved or given up with the person's
  // answer, and a periodic copy would offer work already decided on.
  for (auto& entry : m_pKeep->docs) RemoveCopy(entry.second.copy);
  CRF_App* app = CRF_App::Get();
  if (app)
    for (const QString& url : m_pKeep->urls) app->m_URLFileParams.remove(url);
  delete m_pKeep;
  m_pKeep = nullptr;
}

void TemplateConfig::CommitFormConfig(CRF_Document* doc) {
  CRF_InterForm* form = doc ? RF_GetInterForm(doc, 0) : nullptr;
  CRF_FormConfig* config = form ? form->GetFormConfig() : nullptr;
  if (config && config->IsModified()) config->SaveToDocument(doc->GetPDFDocument());
}

void TemplateConfig::KeepCheck() {
  if (!m_pKeep) return;
  const int seconds = RF_KeepInterval();
  if (seconds <= 0) return;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  std::map<quint64, keep_state::kept> seen;
  for (int d = 0; d < CountDocuments(); ++d) {
    CRF_Document* doc = GetDocument(d);
    if (!doc || doc->GetParentDocument() || !doc->m_pFrame) continue;
    // A property edit lives in the form configuration until it is written
    // into the document: what the end-signal rescue keeps must hold it.
    CommitFormConfig(doc);
    const QString source = RF_VXWS2QString(doc->GetFilePath().c_str());
    keep_state::kept entry{source, QString(), 0, now, false};
    auto it = m_pKeep->docs.find(doc->GetSerial());
    if (it != m_pKeep->docs.end() && it->second.source == source) entry = it->second;
    if (it != m_pKeep->docs.end()) m_pKeep->docs.erase(it);
    if (!RF_HasUnsavedChanges(doc)) {
      RemoveCopy(entry.copy);
      continue;
    }
    const unsigned count = RF_DocumentChangeCount(doc);
    if (entry.any && entry.count == count) {
      entry.since = now;
    } else if (now - entry.since >= seconds * 1000LL) {
      QString where;
      if (RF_KeepUnsavedChanges(doc, &where)) {
        if (!FromServer(doc)) {
          RemoveCopy(entry.copy);
          entry.copy = where;
        }
        entry.any = true;
        entry.count = RF_DocumentChangeCount(doc);
        RF_Log(RF_LOG_CONFIG, "unsaved changes of the template kept in %s",
               U8(FromServer(doc) ? QStringLiteral("its auto-save record") : where).constData());
      } else {
        RF_Log(RF_LOG_CONFIG, "unsaved changes of the template %s could not be kept",
               U8(TitleOf(doc)).constData());
      }
      entry.since = now;
    }
    seen[doc->GetSerial()] = entry;
  }
  // Templates closed since the last look.
  for (auto& entry : m_pKeep->docs) RemoveCopy(entry.second.copy);
  m_pKeep->docs.swap(seen);
}

void TemplateConfig::ForgetKept(CRF_Document* doc, bool records) {
  if (!doc || !m_pKeep) return;
  auto it = m_pKeep->docs.find(doc->GetSerial());
  if (it != m_pKeep->docs.end()) {
    RemoveCopy(it->second.copy);
    m_pKeep->docs.erase(it);
  }
  auto taken = m_pKeep->taken.find(doc->GetSerial());
  if (taken != m_pKeep->taken.end()) {
    RemoveCopy(taken->second);
    m_pKeep->taken.erase(taken);
  }
  // The kept changes of an older version were opened and are now saved
  // or given up with the person's answer: into the local backup.
  auto older = m_pKeep->older.find(doc->GetSerial());
  if (older != m_pKeep->older.end()) {
    RF_ClearAutoSaveRecordsByFiledID(older->second);
    m_pKeep->older.erase(older);
  }
  if (records && !doc->m_wsSourceURL.IsEmpty())
    CRF_Document::ClearAutoSaveRecords(doc->m_wsSourceURL.c_str());
}

// ------------------------------------------------------------ identity

QString TemplateConfig::RegisterTemplateParams(const QString& url, const QString& saveURL,
                                               const QString& title) {
  CRF_App* app = CRF_App::Get();
  if (!app || url.isEmpty()) return QString();
  QString projectId, oldTitle, userId, fileId;
  // Parameters a page gave for this URL (the reader's) stay as they are.
  if (app->m_URLFileParams.contains(url) &&
      RF_GetFileParams(app->m_URLFileParams.value(url), projectId, oldTitle, userId, fileId) &&
      RF_IsValidAutoSaveFileID(fileId))
    return fileId;
  // One identity per (URL, save URL), the pair that names an open template.
  const QByteArray key = (url + QLatin1Char('\n') + saveURL).toUtf8();
  fileId = QStringLiteral("template-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex());
  QJsonObject params{{QStringLiteral("file_id"), fileId},
                     {QStringLiteral("project_id"), QLatin1String(kTemplateProject)},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("user_id"), RF_VXWS2QString(MR_GetUserID().c_str())}};
  app->m_URLFileParams[url] =
      QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
  if (m_pKeep && !m_pKeep->urls.contains(url)) m_pKeep->urls << url;
  return fileId;
}

// ------------------------------------------------------------ offers

QString TemplateConfig::OfferKeptCopy(const QString& file) {
  const QVector<RF_KeptCopy> kept = RF_ListKeptCopies(RF_KeptCopiesFolder(), file);
  if (kept.isEmpty()) return QString();
  const RF_KeptCopy& newest = kept.first();
  const QString text =
      tr("Changes to %1 that were not saved were kept when the client ended on %2 (%3). Open "
         "them?")
          .arg(QFileInfo(file).fileName(),
               newest.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
               QDir::toNativeSeparators(newest.copy));
  const int answer = MessageBoxQuestion(tr("Unsaved changes were kept"), text,
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
  // Offered once either way; No gives the copies up.
  for (const RF_KeptCopy& k : kept) {
    RF_MarkKeptCopyOffered(k);
    if (answer != QMessageBox::Yes || k.copy != newest.copy) RemoveCopy(k.copy);
  }
  RF_Log(RF_LOG_CONFIG, "kept changes of %s offered: %s",
         U8(QFileInfo(file).fileName()).constData(),
         answer == QMessageBox::Yes ? "taken" : "refused");
  return answer == QMessageBox::Yes ? newest.copy : QString();
}

QString TemplateConfig::OfferAutoSaved(const QString& fileId, const QString& title,
                                       const QString& md5, QString* storedMD5) {
  if (fileId.isEmpty()) return QString();
  const RF_AutoSaveRecord record = RF_FindLastAutoSaveRecord(fileId);
  const QString folder = RF_GetAutoSaveFolder(fileId);
  if (record.isEmpty() || folder.isEmpty()) return QString();
  bool sameUser = false;
  QString stored;
  // Changes to another version of the server's file are moved aside, not
  // laid over this one.
  if (!RF_IsSameAutoSaveDirectory(folder + QStringLiteral("/file_params.json"), md5,
                                  RF_VXWS2QString(MR_GetUserID().c_str()), sameUser, stored)) {
    RF_Log(RF_LOG_CONFIG, "kept changes of %s belong to another version: moved aside",
           U8(title).constData());
    RF_BackupLocalAutoSaveVersion(fileId);
    return QString();
  }
  const QString name = record.value(QStringLiteral("file_name")).toString();
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
    return QString();
  const QString copy = folder + QLatin1Char('/') + name;
  if (!QFileInfo(copy).isFile()) return QString();
  const QString when =
      QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  const int answer =
      MessageBoxQuestion(tr("Unsaved changes were kept"),
                         tr("Changes to %1 that were not uploaded were kept on this computer on "
                            "%2. Open them?")
                             .arg(title, when),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
  RF_Log(RF_LOG_CONFIG, "kept changes of %s offered: %s", U8(title).constData(),
         answer == QMessageBox::Yes ? "taken" : "refused");
  if (answer != QMessageBox::Yes) {
    RF_ClearAutoSaveRecordsByFiledID(fileId);
    return QString();
  }
  if (storedMD5) *storedMD5 = stored;
  return copy;
}

void TemplateConfig::OfferOlderVersions(const QString& fileId, const QString& title) {
  if (fileId.isEmpty()) return;
  for (const QString& id : RF_ListAsideAutoSaveVersions(fileId)) {
    bool opened = false;
    if (m_pKeep)
      for (const auto& entry : m_pKeep->older) opened = opened || entry.second == id;
    if (opened) continue;
    const QString copy = RF_AsideVersionCopy(id, RF_VXWS2QString(MR_GetUserID().c_str()));
    if (copy.isEmpty()) continue;
    const QString when =
        QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const int answer = AskChoice(
        tr("Kept changes of an older version"),
        tr("Changes to %1 that were not uploaded were kept on this computer on %2, for an older "
           "version of the template. The server now has a newer version: it is the one open, "
           "without these changes.\n\nOpen the kept changes as a template of their own (to "
           "compare, or to save under another name), save them in a file, or decide later? "
           "Until then they stay on this computer and are offered again.")
            .arg(title, when),
        QStringList() << tr("&Open Them") << tr("&Save As...") << tr("&Later"));
    RF_Log(RF_LOG_CONFIG, "kept changes of an older version of %s offered: %s",
           U8(title).constData(),
           answer == 0   ? "opened"
           : answer == 1 ? "save as"
                         : "later");
    if (answer == 0)
      OpenOlderVersion(id, copy, title);
    else if (answer == 1)
      SaveOlderVersion(id, copy, title);
  }
}

void TemplateConfig::OpenOlderVersion(const QString& id, const QString& copy,
                                      const QString& title) {
  // A working file of its own: the kept copy stays where it is until the
  // document is saved or given up.
  const QByteArray data = RF_ReadAutoSaveCopy(copy);
  const QString working = RF_GetUniqueTempFile(QStringLiteral("older-XXXXXX.pdf"));
  CRF_Document* doc = nullptr;
  if (!data.isEmpty() && !working.isEmpty() && RF_SetFileData(working, data))
    doc = CRF_Document::ParseFile(this, RF_QString2VXWS(working).c_str(), RF_OPEN_DOWNLOAD);
  if (!doc) {
    QFile::remove(working);
    TellPerson(tr("Prompt"), tr("The kept changes of the older version of %1 could not be "
                                "opened; they stay on this computer (%2).")
                                 .arg(title, QDir::toNativeSeparators(copy)));
    return;
  }
  // No address: its save asks for a file of its own, and it never goes
  // over the server's newer version.
  const QString shown = tr("%1 (older version)").arg(title);
  doc->m_bTempFile = 1;
  doc->m_wsTitle = RF_QString2VXWS(shown);
  {
    QMutexLocker lock(&m_FrameMutex);
    ShowInNewFrame(doc, shown);
  }
  if (CRF_InterForm* form = RF_GetInterForm(doc, 1)) form->RemoveRadioReductantApppearances();
  doc->SetInitialized(1);
  doc->SetModified(1, 1);
  if (m_pKeep) m_pKeep->older[doc->GetSerial()] = id;
  enableUI(1);
}

bool TemplateConfig::SaveOlderVersion(const QString& id, const QString& copy,
                                      const QString& title) {
  QString base = QFileInfo(title).completeBaseName();
  if (base.isEmpty()) base = QStringLiteral("template");
  QString target = AskSaveFileName(tr("Save As"), base + tr(" (older version).pdf"),
                                   QStringLiteral("PDF File(*.pdf)"), true);
  if (target.isEmpty()) {
    RF_Log(RF_LOG_CONFIG, "the kept changes of the older version stay: no file chosen");
    return false;
  }
  target = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
  if (QFileInfo(target).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
    target += QStringLiteral(".pdf");
  const QByteArray data = RF_ReadAutoSaveCopy(copy);
  // Written whole or not at all; only then may the kept copy go.
  if (data.isEmpty() || !RF_SetFileData(target, data) || RF_GetFileData(target) != data) {
    TellPerson(tr("Prompt"), tr("The kept changes could not be written to %1; they stay on this "
                                "computer and are offered again.")
                                 .arg(target));
    return false;
  }
  RF_Log(RF_LOG_CONFIG, "the kept changes of the older version were saved in a file");
  RF_ClearAutoSaveRecordsByFiledID(id);
  return true;
}

void TemplateConfig::TakeRestored(CRF_Document* doc, const QString& keptCopy) {
  if (!doc) return;
  // Unsaved changes of the template: the title shows "*", a save writes
  // them (and uploads a server template), a close asks.
  doc->SetModified(1, 1);
  if (FromServer(doc)) doc->SetUploadNeeded(1);
  if (!keptCopy.isEmpty()) doc->NoteFileBehindKeptCopy(keptCopy);
  if (m_pKeep && !keptCopy.isEmpty()) m_pKeep->taken[doc->GetSerial()] = keptCopy;
}

// ------------------------------------------------------------ uploads

TemplateConfig::held_wait::held_wait(TemplateConfig* designer) : m_pDesigner(designer) {
  if (m_pDesigner) m_pDesigner->m_nHeldWaits++;
}

TemplateConfig::held_wait::~held_wait() {
  if (!m_pDesigner || --m_pDesigner->m_nHeldWaits > 0) return;
  // The waiting code may still use its template on its way out: the calls
  // held back run from the event loop, once it has returned.
  QPointer<TemplateConfig> designer = m_pDesigner;
  QTimer::singleShot(0, designer.data(), [designer]() {
    while (designer && !designer->IsHoldingWait() && !designer->m_AfterWait.isEmpty())
      designer->m_AfterWait.takeFirst()();
  });
}

void TemplateConfig::RunAfterWait(std::function<void()> call) { m_AfterWait << std::move(call); }

bool TemplateConfig::UploadAndWait(CRF_Document* doc, const QString& address, QString* why) {
  if (why) why->clear();
  if (!doc) return false;
  if (address.isEmpty()) {
    if (why) *why = tr("it has no save address");
    return false;
  }
  held_wait held(this);
  const quint64 serial = doc->GetSerial();
  bool done = false, ok = false;
  QEventLoop loop;
  m_LastUploadError.clear();
  quint64 upload = 0;
  QMetaObject::Connection c = connect(this, &TemplateConfig::uploadFinished, &loop,
                                      [&](const QString&, bool success, quint64 finished) {
                                        if (!upload || finished != upload) return;
                                        done = true;
                                        ok = success;
                                        loop.quit();
                                      });
  upload = UploadDocument(doc, address);
  if (!upload) {
    disconnect(c);
    if (why) *why = tr("the upload to %1 could not start").arg(address);
    return false;
  }
  // The transfer ends itself within the upload time-out; the timer bounds
  // one that never reports. It fires in whatever loop runs (a box the
  // designer shows meanwhile included), and the answer needs no box closed.
  QTimer guard;
  guard.setSingleShot(true);
  connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  CRF_App* app = CRF_App::Get();
  const int limit = app ? app->GetUploadTimeout() : 0;
  guard.start((limit > 0 ? limit : 120000) + 5000);
  if (!done) loop.exec();
  disconnect(c);
  if (!done) {
    // Given up: the transfer is cancelled, or a server that trickles its
    // answer would hold it (its connection and the file) for as long as it
    // trickles. Its end, now or later, settles nothing; the template stays
    // to be uploaded.
    m_AbandonedUploads.insert(upload);
    if (QObject* transfer = m_Uploads.value(upload))
      QMetaObject::invokeMethod(transfer, "cancel", Qt::DirectConnection);
    for (VexoPdfDesigner* frame : Frames()) {
      CRF_Document* open = frame ? frame->GetDocument() : nullptr;
      if (open && open->GetSerial() == serial && !open->m_bUploadNeeded) open->SetUploadNeeded(1);
    }
    if (why) *why = tr("the server did not answer in time");
  }
  if (done && !ok && why)
    *why = m_LastUploadError.isEmpty() ? tr("the server did not take it") : m_LastUploadError;
  return done && ok;
}

// ------------------------------------------------------------ the client's close

bool TemplateConfig::CloseWithoutAsking(CRF_Document* doc) const {
  return doc && m_pKeep && m_pKeep->settled.contains(doc->GetSerial());
}

bool TemplateConfig::SaveForClientClose(VexoPdfDesigner* frame, QString* why) {
  CRF_Document* doc = frame->GetDocument();
  if (FromServer(doc)) {
    if (doc->IsModified() && !doc->Save(nullptr, 1)) {
      *why = tr("its file could not be written");
      return false;
    }
    return UploadAndWait(doc, RF_VXWS2QString(doc->m_wsSURL.c_str()), why);
  }
  if (SaveFrame(frame) && !doc->IsModified()) return true;
  *why = tr("it could not be written to %1")
             .arg(QDir::toNativeSeparators(RF_VXWS2QString(doc->GetFilePath().c_str())));
  return false;
}

bool TemplateConfig::SettleBeforeClientClose() {
  if (!m_pKeep) return true;
  // The questions and uploads below wait with a template in hand.
  held_wait held(this);
  for (VexoPdfDesigner* frame : Frames()) {
    CRF_Document* doc = frame ? frame->GetDocument() : nullptr;
    if (!doc || doc->GetParentDocument() || m_pKeep->settled.contains(doc->GetSerial())) continue;
    doc->SetFocusAnnot(nullptr);
    CommitFormConfig(doc);
    if (!doc->IsModified() && !doc->m_bUploadNeeded) continue;
    SetDocumentActive(doc);
    const QString title = TitleOf(doc);
    const int answer = MessageBoxQuestion(
        tr("Unsaved template"),
        tr("The template %1 has changes that are not saved. Save them before the client "
           "closes?")
            .arg(title),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Discard) {
      RF_Log(RF_LOG_CONFIG, "client close: the changes of the template %s are given up",
             U8(title).constData());
      m_pKeep->settled << doc->GetSerial();
      ForgetKept(doc, true);
      continue;
    }
    if (answer != QMessageBox::Save) {
      RF_Log(RF_LOG_CONFIG, "client close stopped: the template %s is not saved",
             U8(title).constData());
      return false;
    }
    QString why;
    if (SaveForClientClose(frame, &why)) {
      RF_Log(RF_LOG_CONFIG, "client close: the template %s is saved", U8(title).constData());
      m_pKeep->settled << doc->GetSerial();
      ForgetKept(doc, false);
      continue;
    }
    // The client stays: the changes are kept at once, so that even an end
    // no handler sees does not lose them.
    if (FromServer(doc) && !doc->m_bUploadNeeded) doc->SetUploadNeeded(1);
    QString where;
    const bool kept = RF_KeepUnsavedChanges(doc, &where);
    if (kept && !FromServer(doc)) {
      // It stands as the template's periodic copy: a later answer (saved,
      // given up) removes it with the rest.
      keep_state::kept& entry = m_pKeep->docs[doc->GetSerial()];
      RemoveCopy(entry.copy);
      entry =
          keep_state::kept{RF_VXWS2QString(doc->GetFilePath().c_str()), where,
                           RF_DocumentChangeCount(doc), QDateTime::currentMSecsSinceEpoch(), true};
    }
    RF_Log(RF_LOG_CONFIG, "client close stopped: the template %s could not be saved: %s",
           U8(title).constData(), U8(why).constData());
    QString text = tr("The template %1 could not be saved: %2.").arg(title, why);
    text += QLatin1Char('\n');
    text += kept ? tr("The client stays open; the changes are kept on this computer and offered "
                      "when the template opens next.")
                 : tr("The client stays open.");
    MessageBoxWarning(tr("Template not saved"), text, QMessageBox::Ok, QMessageBox::Ok);
    return false;
  }
  return true;
}
