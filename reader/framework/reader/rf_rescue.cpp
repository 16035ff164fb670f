#include "framework/reader/rf_rescue.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_setting.h"
#include "framework/document/rf_doc_changes.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_document_host.h"
#include "framework/document/rf_file_stamp.h"
#include "framework/document/rf_kept_snapshot.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/form/rf_widget_handler.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"

namespace {

// A note larger than this is not one of ours.
const qint64 kMaxNoteSize = 64 * 1024;

std::atomic<int> g_RescueRan{0};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");
CRF_UnsavedKeeper* g_Keeper = nullptr;

// The copy and its note go.
void RemoveKeptCopy(const QString& copy) {
  if (copy.isEmpty()) return;
  QFile::remove(copy + QStringLiteral(".json"));
  QFile::remove(copy);
}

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
  kept->device = object.value(QStringLiteral("device")).toString().toULongLong();
  kept->inode = object.value(QStringLiteral("inode")).toString().toULongLong();
  return true;
}

// The widget of `doc` whose open editor holds its typing (focused, or
// being left while its value is committed) and its handler; null when
// none.
CRF_Annot* TypingWidget(CRF_Document* doc, CRF_WidgetHandler** handler) {
  CRF_Annot* focus = doc ? doc->GetFocusAnnot() : nullptr;
  if (!focus) focus = CRF_WidgetHandler::LeavingAnnot(doc);
  if (!focus || !focus->IsWidget()) return nullptr;
  *handler = dynamic_cast<CRF_WidgetHandler*>(focus->GetAnnotHandler());
  return *handler ? focus : nullptr;
}

// The typing of `doc` not committed yet; false when there is none.
bool PendingTyping(CRF_Document* doc, vx_wstring* text) {
  CRF_WidgetHandler* handler = nullptr;
  CRF_Annot* widget = TypingWidget(doc, &handler);
  return widget && handler->PendingInput(widget, text);
}

// The text typed into the focused field stands in the field's value (and
// appearance) while a copy is written, and leaves it again afterwards:
// leaving the field still commits it with its scripts, as it would have.
// The field's open editor never learns of it: the widgets' ages go back
// too, as a newer value or appearance would make the editor start again
// from the field's value and drop what it shows.
class typing_in_copy {
 public:
  explicit typing_in_copy(CRF_Document* doc) {
    CRF_WidgetHandler* handler = nullptr;
    CRF_Annot* annot = TypingWidget(doc, &handler);
    m_pWidget = annot ? static_cast<CRF_Widget*>(annot) : nullptr;
    pdf_form_field* field = m_pWidget ? m_pWidget->GetFormField() : nullptr;
    if (!field) return;
    m_Value = field->GetFieldValue();
    m_bWasModified = doc->IsModified();
    m_bWasUserModified = doc->m_bUserModified;
    m_pDoc = doc;
    CRF_InterForm* form = m_pWidget->GetInterForm();
    for (int i = 0; form && i < field->CountControls(); i++) {
      CRF_Widget* widget = form->GetWidget(field->GetControl(i));
      if (widget) m_Ages.push_back({widget, widget->m_nAppearanceAge, widget->m_nValueAge});
    }
    m_bIn = handler->KeepPendingInput(annot) != 0;
  }
  ~typing_in_copy() {
    if (!m_bIn) return;
    if (pdf_form_field* field = m_pWidget->GetFormField()) {
      field->SetFieldValue(m_Value, 0, 0);
      m_pWidget->ResetFieldAppearances();
    }
    for (const ages& kept : m_Ages) {
      kept.widget->m_nAppearanceAge = kept.appearance;
      kept.widget->m_nValueAge = kept.value;
    }
    // Nothing but the typing marked the document: it is as before (the
    // title still marks the typing).
    if (!m_bWasModified) {
      m_pDoc->SetModified(0, 0);
      m_pDoc->m_bUserModified = m_bWasUserModified;
    }
  }
  typing_in_copy(const typing_in_copy&) = delete;
  typing_in_copy& operator=(const typing_in_copy&) = delete;

 private:
  struct ages {
    CRF_Widget* widget;
    unsigned appearance, value;
  };
  CRF_Document* m_pDoc = nullptr;
  CRF_Widget* m_pWidget = nullptr;
  vx_wstring m_Value;
  std::vector<ages> m_Ages;
  bool m_bIn = false;
  int m_bWasModified = 0, m_bWasUserModified = 0;
};

// The pending typing of a server document, kept once it has stood for
// `seconds`; `kept` is the typing kept last, `since` when typing it lacks
// was first seen.
void KeepServerTyping(CRF_Document* doc, int seconds, qint64 now, vx_wstring* kept, qint64* since) {
  // Each committed change of a server document is an auto-save record of
  // its own already; the typing in a field never left is not, until it is
  // kept here as one (the page may have turned auto-save off).
  vx_wstring typing;
  IRF_DocumentHost* host = doc->GetReader();
  if (!PendingTyping(doc, &typing) || !host || !host->IsAutoSaveOn()) {
    kept->Empty();
    *since = now;
    return;
  }
  if (typing == *kept) {
    *since = now;
    return;
  }
  if (now - *since < seconds * 1000LL) return;
  bool saved;
  {
    typing_in_copy held(doc);
    saved = RF_KeepUnsavedChanges(doc, nullptr);
  }
  if (saved)
    *kept = typing;
  else
    RF_Log(RF_LOG_READER, "the typing in %s could not be kept",
           RF_VXWS2QString(doc->m_wsSourceURL.c_str()).toUtf8().constData());
  *since = now;
}

// Where a copy of `source` kept at `time` goes.
QString KeptCopyPath(const QString& dir, const QString& source, const QDateTime& time) {
  return dir + QLatin1Char('/') + QFileInfo(source).completeBaseName() + QLatin1Char('-') +
         time.toString(QStringLiteral("yyyyMMddhhmmsszzz")) + QStringLiteral(".pdf");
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
  const QDateTime now = QDateTime::currentDateTime();
  const QString path = KeptCopyPath(dir, source, now);
  if (where) *where = path;
  // Halves of copies a kill interrupted are of no use, and take room.
  RF_RemoveStaleKeptTemps(source);
  if (!doc->SaveAutoSaveCopy(RF_QString2VXWS(path).c_str())) return false;
  // Without its note the copy is never offered back: it is not kept, and
  // it goes (a full disk is the usual cause; it needs the room).
  const RF_FileStamp& stamp = doc->GetDiskStamp();
  if (source.isEmpty() ||
      !RF_WriteKeptCopyNote(path, source, now, stamp.valid ? stamp.device : 0, stamp.inode)) {
    RF_Log(RF_LOG_READER, "the note of %s could not be written", path.toUtf8().constData());
    QFile::remove(path);
    return false;
  }
  return true;
}

QString RF_KeptCopiesFolder() {
  // Without the application there is no data folder to keep it in.
  if (RF_GetAppDataDir().isEmpty()) return QString();
  return RF_GetAutoSavePath() + QStringLiteral("/local");
}

int RF_RemoveStaleKeptTemps(const QString& source) {
  const QString dir = RF_KeptCopiesFolder();
  if (dir.isEmpty() || source.isEmpty()) return 0;
  // A kept copy's name is the form's base name and a time stamp; a save
  // of one killed before its rename leaves ".<copy>.<32 hex>.tmp".
  const QString base = QRegularExpression::escape(QFileInfo(source).completeBaseName());
  const QRegularExpression name(QStringLiteral("^\\.(") + base +
                                QStringLiteral("-\\d{17}\\.pdf)\\.[0-9a-f]{32}\\.tmp$"));
  QStringList copies;
  const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& entry : names) {
    const QRegularExpressionMatch match = name.match(entry);
    if (match.hasMatch() && !copies.contains(match.captured(1))) copies.append(match.captured(1));
  }
  int removed = 0;
  for (const QString& copy : copies)
    removed += RF_RemoveStaleSaveTemps(dir + QLatin1Char('/') + copy);
  return removed;
}

bool RF_WriteKeptCopyNote(const QString& copy, const QString& source, const QDateTime& time,
                          quint64 device, quint64 inode) {
  QJsonObject object;
  object.insert(QStringLiteral("copy"), QFileInfo(copy).fileName());
  object.insert(QStringLiteral("source"), CanonicalPath(source));
  object.insert(QStringLiteral("time"), time.toUTC().toString(Qt::ISODateWithMs));
  // The file itself, so that it is found again after its folder moved.
  struct stat st;
  if (!device && ::stat(QFile::encodeName(source).constData(), &st) == 0) {
    device = st.st_dev;
    inode = st.st_ino;
  }
  if (device) {
    object.insert(QStringLiteral("device"), QString::number((qulonglong)device));
    object.insert(QStringLiteral("inode"), QString::number((qulonglong)inode));
  }
  // Written whole or not at all: a half note would be read as damaged.
  const QString path = copy + QStringLiteral(".json");
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray data = QJsonDocument(object).toJson();
  if (file.write(data) != data.size() || !file.commit()) return false;
  // Read back: a file system that took less than it said (a full disk)
  // leaves a note no start could read.
  QFile back(path);
  if (back.open(QIODevice::ReadOnly) && back.read(data.size() + 1) == data) return true;
  QFile::remove(path);
  return false;
}

QVector<RF_KeptCopy> RF_ListKeptCopies(const QString& folder, const QString& file) {
  QVector<RF_KeptCopy> found;
  const QString dir = QFileInfo(folder).canonicalFilePath();
  if (dir.isEmpty() || file.isEmpty()) return found;
  const QString source = CanonicalPath(file);
  struct stat now;
  const bool there = ::stat(QFile::encodeName(source).constData(), &now) == 0;
  const QStringList notes = QDir(dir).entryList({QStringLiteral("*.pdf.json")},
                                                QDir::Files | QDir::NoSymLinks, QDir::Name);
  for (const QString& name : notes) {
    RF_KeptCopy kept;
    if (!ReadNote(dir, name, &kept)) continue;
    if (kept.source == source) {
      found.append(kept);
      continue;
    }
    // The same file under another name (its folder renamed or moved since
    // the copy was kept): the very file, no longer at the old name, that
    // the copy still starts as.
    struct stat old;
    if (there && kept.inode && (quint64)now.st_ino == kept.inode &&
        (quint64)now.st_dev == kept.device &&
        (::stat(QFile::encodeName(kept.source).constData(), &old) != 0 ||
         old.st_ino != now.st_ino || old.st_dev != now.st_dev) &&
        RF_FileStartsWith(kept.copy, source))
      found.append(kept);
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
  g_RescueRan.store(1);
  RF_Log(RF_LOG_READER, "the program must end: %s; keeping the unsaved changes of open documents",
         cause ? cause : "unknown fault");
  CRF_App* app = CRF_App::Get();
  int kept = 0;
  for (int i = 0; app && i < app->CountReaders(); ++i) {
    CRF_Reader* reader = app->GetReader(i);
    for (int d = 0; reader && d < reader->CountDocuments(); ++d) {
      CRF_Document* doc = reader->GetDocument(d);
      if (!doc) continue;
      // Strokes a drawing tool holds, the one still being drawn among
      // them, become their annotation.
      if (IRF_ToolHandler* tool = doc->GetCurrentToolHandler()) tool->CommitPending();
      // The text being typed was on the screen: it is part of the changes,
      // also while the field's value is being committed as it is left.
      CRF_WidgetHandler* widgets = nullptr;
      if (CRF_Annot* focus = TypingWidget(doc, &widgets)) widgets->KeepPendingInput(focus);
      if (!RF_HasUnsavedChanges(doc)) continue;
      QString where;
      const bool saved = RF_KeepUnsavedChanges(doc, &where);
      if (saved) kept++;
      // The copy made now holds all the periodic one held and more.
      if (saved && g_Keeper) g_Keeper->Forget(doc);
      // A failure names the document, not the copy that is not there.
      if (where.isEmpty() || (!saved && doc->m_wsSourceURL.IsEmpty()))
        where = RF_VXWS2QString(doc->GetFilePath().c_str());
      RF_Log(RF_LOG_READER,
             saved ? "unsaved changes kept in %s" : "unsaved changes of %s could not be kept",
             where.toUtf8().constData());
    }
  }
  return kept;
}

int RF_RescueRan() { return g_RescueRan.load(); }

int RF_KeepInterval() {
  const int kDefault = 15;
  CRF_App* app = CRF_App::Get();
  CRF_Setting* settings = app ? app->GetSetting() : nullptr;
  vx_string text;
  if (!settings || !settings->LookupUTF8String("app.autosave.interval", text)) return kDefault;
  text.Trim();
  bool ok = false;
  const int seconds = QByteArray(text.c_str(), text.GetLength()).toInt(&ok);
  return ok && seconds >= 0 && seconds <= 86400 ? seconds : kDefault;
}

// ------------------------------------------------------------ periodic keeps

struct CRF_UnsavedKeeper::state {
  struct kept {
    QString source;     // the document's file when its state was kept
    QString copy;       // the copy kept last, empty before the first
    unsigned count;     // the document's change count the copy holds
    vx_wstring typing;  // the focused field's typing the copy holds
    qint64 since;       // when a change the copy lacks was first seen
    bool writing;       // a copy is being written off the GUI thread
  };
  // A copy written off the GUI thread from a snapshot of its document, so
  // that a large form never holds the window while it is kept.
  struct job {
    quint64 serial = 0;
    QString source, path, previous;
    QDateTime time;
    quint64 device = 0, inode = 0;  // the file as the document read it
    RF_KeptSnapshot snapshot;
    std::thread thread;
    std::atomic<int> result{-1};  // -1 while writing, then 0 or 1
  };
  int seconds = 0;
  bool localCopies = true;
  QTimer timer;
  QTimer poll;                   // looks for written copies while jobs run
  std::map<quint64, kept> docs;  // by document serial
  std::list<std::unique_ptr<job>> jobs;

  // Starts writing `doc`'s copy off the GUI thread; false when its file
  // cannot serve (then the copy is written here and now).
  bool Start(CRF_Document* doc, const QString& source, const QString& previous) {
    const QString dir = RF_KeptCopiesFolder();
    if (dir.isEmpty() || source.isEmpty() || !QDir().mkpath(dir)) return false;
    std::unique_ptr<job> j(new job);
    if (!doc->SnapshotKeptCopy(&j->snapshot)) return false;
    j->serial = doc->GetSerial();
    j->source = source;
    j->time = QDateTime::currentDateTime();
    j->path = KeptCopyPath(dir, source, j->time);
    j->previous = previous;
    const RF_FileStamp& stamp = doc->GetDiskStamp();
    if (stamp.valid) {
      j->device = stamp.device;
      j->inode = stamp.inode;
    }
    RF_RemoveStaleKeptTemps(source);
    job* raw = j.get();
    raw->thread = std::thread([raw]() {
      bool ok = RF_WriteKeptSnapshot(raw->snapshot, raw->path);
      // Without its note the copy is never offered back: it goes.
      if (ok && !RF_WriteKeptCopyNote(raw->path, raw->source, raw->time, raw->device, raw->inode)) {
        QFile::remove(raw->path);
        ok = false;
      }
      // The newer copy holds all the one before held: one copy a document.
      if (ok) RemoveKeptCopy(raw->previous);
      raw->result.store(ok ? 1 : 0);
    });
    jobs.push_back(std::move(j));
    if (!poll.isActive()) poll.start();
    return true;
  }

  // The copies written since the last look take their documents' places
  // (`wait`: every job, at the end).
  void Finish(bool wait) {
    for (auto it = jobs.begin(); it != jobs.end();) {
      job& j = **it;
      if (!wait && j.result.load() < 0) {
        ++it;
        continue;
      }
      j.thread.join();
      auto doc = docs.find(j.serial);
      const bool mine = doc != docs.end() && doc->second.source == j.source && doc->second.writing;
      if (j.result.load() == 1 && mine) {
        doc->second.copy = j.path;
      } else if (j.result.load() == 1) {
        // Saved or closed meanwhile: the copy holds nothing to offer.
        RemoveKeptCopy(j.path);
      } else {
        RF_Log(RF_LOG_READER, "unsaved changes of %s could not be kept in %s",
               j.source.toUtf8().constData(), j.path.toUtf8().constData());
        // Kept again at the next look.
        if (mine) doc->second.count = 0;
      }
      if (mine) doc->second.writing = false;
      it = jobs.erase(it);
    }
    if (jobs.empty()) poll.stop();
  }
};

CRF_UnsavedKeeper::CRF_UnsavedKeeper(int seconds, bool localCopies) : m_pState(new state) {
  m_pState->seconds = seconds;
  m_pState->localCopies = localCopies;
  m_pState->poll.setInterval(50);
  QObject::connect(&m_pState->poll, &QTimer::timeout, [this]() { m_pState->Finish(false); });
  g_Keeper = this;
  if (seconds <= 0) return;
  m_pState->timer.setInterval(1000);
  QObject::connect(&m_pState->timer, &QTimer::timeout, [this]() { Check(); });
  m_pState->timer.start();
}

CRF_UnsavedKeeper::~CRF_UnsavedKeeper() {
  // A normal end: every document was saved or closed with the person's
  // answer, and what is kept would offer work they already decided on.
  m_pState->Finish(true);
  for (auto& entry : m_pState->docs) RemoveKeptCopy(entry.second.copy);
  if (g_Keeper == this) g_Keeper = nullptr;
  delete m_pState;
}

QString CRF_UnsavedKeeper::CopyOf(CRF_Document* doc) const {
  auto it = m_pState->docs.find(doc->GetSerial());
  return it == m_pState->docs.end() ? QString() : it->second.copy;
}

void CRF_UnsavedKeeper::Forget(CRF_Document* doc) {
  auto it = m_pState->docs.find(doc->GetSerial());
  if (it == m_pState->docs.end()) return;
  RemoveKeptCopy(it->second.copy);
  m_pState->docs.erase(it);
}

void CRF_UnsavedKeeper::Check() {
  CRF_App* app = CRF_App::Get();
  if (!app || m_pState->seconds <= 0) return;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  m_pState->Finish(false);
  std::map<quint64, state::kept> seen;
  for (int i = 0; i < app->CountReaders(); ++i) {
    CRF_Reader* reader = app->GetReader(i);
    for (int d = 0; reader && d < reader->CountDocuments(); ++d) {
      CRF_Document* doc = reader->GetDocument(d);
      // An attachment is kept with the document that holds it.
      if (!doc || doc->GetParentDocument()) continue;
      const bool server = !doc->m_wsSourceURL.IsEmpty();
      if (!server && !m_pState->localCopies) continue;
      const QString source = RF_VXWS2QString(doc->GetFilePath().c_str());
      auto it = m_pState->docs.find(doc->GetSerial());
      state::kept entry{source, QString(), 0, vx_wstring(), now, false};
      // The document may stand for another file by now (a signed copy
      // moved to the user's).
      if (it != m_pState->docs.end() && it->second.source == source) {
        entry = it->second;
        m_pState->docs.erase(it);
      }
      if (server) {
        KeepServerTyping(doc, m_pState->seconds, now, &entry.typing, &entry.since);
        seen[doc->GetSerial()] = entry;
        continue;
      }
      // Typing in a field never left and a stroke with the pen still down
      // are work too: what an end nothing sees would lose.
      vx_wstring typing;
      const bool typed = PendingTyping(doc, &typing);
      IRF_ToolHandler* tool = doc->GetCurrentToolHandler();
      const bool drawing = tool && tool->HasPending();
      if (!RF_HasUnsavedChanges(doc) && !typed && !drawing) {
        RemoveKeptCopy(entry.copy);
        if (!entry.copy.isEmpty()) RF_RemoveStaleKeptTemps(source);
        continue;
      }
      const unsigned count = RF_DocumentChangeCount(doc);
      if (entry.writing) {
        // The copy being written is looked at once it is there.
      } else if (!entry.copy.isEmpty() && entry.count == count && entry.typing == typing &&
                 !drawing) {
        entry.since = now;
      } else if (now - entry.since >= m_pState->seconds * 1000LL) {
        QString where;
        // The tool's strokes are in the copy as a save makes them, and only
        // there: a stroke being drawn goes on as the same one.
        if (drawing) tool->KeepPending();
        bool kept = false;
        {
          typing_in_copy held(doc);
          entry.writing = m_pState->Start(doc, source, entry.copy);
          if (!entry.writing) kept = RF_KeepUnsavedChanges(doc, &where);
        }
        if (drawing) tool->KeptPending();
        if (entry.writing) {
          // Taking the snapshot may itself mark the document.
          entry.count = RF_DocumentChangeCount(doc);
          entry.typing = typing;
        } else if (kept) {
          RemoveKeptCopy(entry.copy);
          entry.copy = where;
          // Writing the copy may itself mark the document.
          entry.count = RF_DocumentChangeCount(doc);
          entry.typing = typing;
        } else {
          RF_Log(RF_LOG_READER, "unsaved changes of %s could not be kept in %s",
                 source.toUtf8().constData(), where.toUtf8().constData());
        }
        entry.since = now;
      }
      seen[doc->GetSerial()] = entry;
    }
  }
  // Documents closed since the last look.
  for (auto& entry : m_pState->docs) RemoveKeptCopy(entry.second.copy);
  m_pState->docs.swap(seen);
}
