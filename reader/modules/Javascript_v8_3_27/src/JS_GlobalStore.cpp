/*
 * Saves a document's persistent script variables in a file of its own and reads them back. The
 * path comes from a hash of the document's first identifier, and the bytes are run through RC4
 * with a key from the settings or the built-in one. Load opens the file, decrypts it and lets
 * Parse check the whole layout before the target store is touched; a file that fails is renamed,
 * not deleted. Save lays the variables out through CJS_GlobalData, encrypts them and replaces the
 * file in one step, or removes it when nothing is persistent.
 */
#include "Javascript_v8_3_27/src/JS_GlobalStore.h"

#include <string.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_setting.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_app.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_crypt.h"

namespace {

// The built-in 100-byte sealing key; the setting may replace it. It only
// keeps the file from being read at a glance: the file's owner-only mode
// is what protects it.
const char kDefaultKeyHex[] =
    "20e0435a44eae40182c52d06a0a7e61047085d1e6035b30a0005cf8ce706d12738276d73a0a8a2a382370f7396"
    "60dd4288297a1fe656f13f7f288b7be6c489083971a626531a605a9622f66482f9f713d685c86b6793239fcb80"
    "28014945ee5f8b323f6d";

// Log lines name the file alone, without the folders that lead to it.
QString ShortName(const QString& path) { return QFileInfo(path).fileName(); }

// The reverse of AppendUInt in JS_GlobalData.cpp: 2C 01 gives 300. It checks no bounds, so the
// caller first makes sure that `size` bytes, at most 4, are there.
unsigned ReadUInt(const unsigned char* p, int size) {
  unsigned value = 0;
  for (int i = 0; i < size; i++) value |= static_cast<unsigned>(p[i]) << (8 * i);
  return value;
}

// Moves a file that could not be read out of the way without losing it.
QString MoveAside(const QString& path) {
  QString target = path + QStringLiteral(".broken");
  // Earlier set-aside files are kept: the names tried are `.broken`, `.broken2`, `.broken3` and so
  // on until one is free.
  for (int n = 2; QFile::exists(target); n++)
    target = path + QStringLiteral(".broken") + QString::number(n);
  return QFile::rename(path, target) ? target : QString();
}

}  // namespace

// Empty when the document has no parser, no identifier or no data folder; Load and Save then do
// nothing. Documents with the same first identifier get the same path and so share one file.
QString CJS_GlobalStore::PathFor(CRF_Document* document) {
  pdf_parser* parser = document ? document->GetParser() : nullptr;
  pdf_array* ids = parser ? parser->GetIDArray() : nullptr;
  pdf_object* first = ids && ids->GetCount() > 0 ? ids->GetElementValue(0) : nullptr;
  vx_string bytes = first ? first->GetString() : vx_string();
  if (bytes.IsEmpty()) return QString();
  QString folder = RF_GetAppDataDir();
  if (folder.isEmpty()) return QString();
  // A hash: the identifier is the document's own bytes and must not shape
  // the path.
  QByteArray hash = QCryptographicHash::hash(QByteArray(bytes.c_str(), bytes.GetLength()),
                                             QCryptographicHash::Sha256);
  return folder + QStringLiteral("/script_globals/") + QString::fromLatin1(hash.toHex()) +
         QStringLiteral(".Data");
}

QByteArray CJS_GlobalStore::SealingKey() {
  CRF_App* app = CRF_App::Get();
  CRF_Setting* settings = app ? app->GetSetting() : nullptr;
  vx_string hex = settings ? settings->GetString(JS_GLOBALSTORE_KEY, vx_string(kDefaultKeyHex))
                           : vx_string(kDefaultKeyHex);
  QByteArray text(hex.c_str(), hex.GetLength());
  text = text.trimmed();
  QByteArray key = QByteArray::fromHex(text);
  // fromHex skips what is not hex: only a text of hex pairs counts.
  if (key.isEmpty() || key.size() > 256 || key.toHex() != text.toLower()) {
    RF_Log(RF_LOG_SCRIPT, "global variables: the setting %s holds no usable key",
           JS_GLOBALSTORE_KEY);
    return QByteArray();
  }
  return key;
}

// RC4 is its own inverse, so the same call seals and opens. An empty key returns the data
// unchanged, which is why Load and Save stop before this call when they have no key. A wrong key
// raises no error here; it shows only when Parse rejects the result.
QByteArray CJS_GlobalStore::Crypt(const QByteArray& data, const QByteArray& key) {
  QByteArray out = data;
  if (out.isEmpty() || key.isEmpty()) return out;
  VX_RC4CryptBlock(reinterpret_cast<VX_BYTE*>(out.data()), out.size(),
                   reinterpret_cast<const VX_BYTE*>(key.constData()), key.size());
  return out;
}

bool CJS_GlobalStore::Parse(const QByteArray& plain, CJS_GlobalData* into, QString& why) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(plain.constData());
  const unsigned size = static_cast<unsigned>(plain.size());
  if (size < 12 || p[0] != 'Q' || p[1] != 'Z') {
    why = QStringLiteral("not a store");
    return false;
  }
  if (ReadUInt(p + 2, 2) != 2) {
    why = QStringLiteral("version %1").arg(ReadUInt(p + 2, 2));
    return false;
  }
  const unsigned count = ReadUInt(p + 4, 4);
  const unsigned body = ReadUInt(p + 8, 4);
  // The size test above guarantees at least 12 bytes, so `size - 12` cannot wrap below zero.
  if (body != size - 12 || body > JS_MAXGLOBALDATA) {
    why = QStringLiteral("length %1 of %2 bytes").arg(body).arg(size - 12);
    return false;
  }
  // Read into a store of its own first: a damaged record leaves `into`
  // as it was.
  CJS_GlobalData parsed(nullptr);
  unsigned at = 12, records = 0;
  // Every stop before the end is damage, the last record's too: a record
  // that cannot be read is never skipped.
  bool damaged = false;
  // Compares with the bytes left instead of adding to `at`, since a huge length read from the file
  // could overflow the sum and pass.
  auto need = [&](unsigned n) { return n <= size - at; };
  while (at < size) {
    damaged = true;
    if (!need(4)) break;
    unsigned nameLength = ReadUInt(p + at, 4);
    at += 4;
    if (nameLength == 0 || !need(nameLength)) break;
    std::string name(reinterpret_cast<const char*>(p + at), nameLength);
    at += nameLength;
    // The setters take C strings, so a name with a zero byte inside would be cut short and stored
    // under another name.
    if (name.find('\0') != std::string::npos || !need(2)) break;
    unsigned type = ReadUInt(p + at, 2);
    at += 2;
    bool ok = true;
    switch (type) {
      case JS_GLOBALDATA_TYPE_NUMBER: {
        // This `break` leaves only the switch; `ok` carries the failure to the test below it,
        // which ends the loop.
        if (!(ok = need(8))) break;
        double number;
        // Copied bytewise because the value may start at any offset, not just one aligned for a
        // double.
        memcpy(&number, p + at, 8);
        at += 8;
        parsed.SetGlobalVariableNumber(name.c_str(), number);
        break;
      }
      case JS_GLOBALDATA_TYPE_BOOLEAN:
        if (!(ok = need(2))) break;
        parsed.SetGlobalVariableBoolean(name.c_str(), ReadUInt(p + at, 2) != 0);
        at += 2;
        break;
      case JS_GLOBALDATA_TYPE_STRING: {
        if (!(ok = need(4))) break;
        unsigned length = ReadUInt(p + at, 4);
        at += 4;
        if (!(ok = need(length))) break;
        parsed.SetGlobalVariableString(
            name.c_str(),
            vx_string(reinterpret_cast<const char*>(p + at), static_cast<int>(length)));
        at += length;
        break;
      }
      case JS_GLOBALDATA_TYPE_NULL:
        parsed.SetGlobalVariableNull(name.c_str());
        break;
      // The object type lands here as well, since the writer makes no record for it.
      default:
        ok = false;
        break;
    }
    if (!ok) break;
    parsed.SetGlobalVariablePersistent(name.c_str(), 1);
    records++;
    damaged = false;
  }
  // Objects are counted without a record of their own, so the count may
  // exceed the records but never fall short of them.
  if (damaged || at != size || records > count) {
    why = QStringLiteral("damaged record %1").arg(records + 1);
    return false;
  }
  // Merges into the target: a variable of the same name is overwritten, others stay. Each one is
  // flagged persistent again, or the next Save would drop it.
  for (int i = 0; i < parsed.GetSize(); i++) {
    const CJS_KeyValue& data = parsed.GetAt(i)->data;
    switch (data.nType) {
      case JS_GLOBALDATA_TYPE_NUMBER:
        into->SetGlobalVariableNumber(data.sKey.c_str(), data.dData);
        break;
      case JS_GLOBALDATA_TYPE_BOOLEAN:
        into->SetGlobalVariableBoolean(data.sKey.c_str(), data.bData);
        break;
      case JS_GLOBALDATA_TYPE_STRING:
        into->SetGlobalVariableString(data.sKey.c_str(), data.sData);
        break;
      default:
        into->SetGlobalVariableNull(data.sKey.c_str());
        break;
    }
    into->SetGlobalVariablePersistent(data.sKey.c_str(), 1);
  }
  return true;
}

void CJS_GlobalStore::Load(const QString& path, CJS_GlobalData* into) {
  if (path.isEmpty() || !into || !QFile::exists(path)) return;
  QByteArray key = SealingKey();
  // Without a key nothing can be said about the file, so it stays in place and is not treated as
  // damaged.
  if (key.isEmpty()) return;
  QFile file(path);
  QString why;
  QByteArray sealed;
  if (!file.open(QIODevice::ReadOnly)) {
    why = file.errorString();
  } else {
    // Anything larger than the layout's limit is not a store.
    sealed = file.read(12 + JS_MAXGLOBALDATA + 1);
    // Closed before the possible rename, which some platforms refuse for an open file.
    file.close();
    if (Parse(Crypt(sealed, key), into, why)) return;
  }
  // Reached when opening or parsing failed. Moving the file frees the path, so a later Save
  // neither overwrites nor removes what could not be read.
  QString aside = MoveAside(path);
  RF_Log(RF_LOG_SCRIPT,
         "global variables: the store %s could not be read (%s); the document's variables start "
         "empty; the file %s",
         ShortName(path).toUtf8().constData(), why.toUtf8().constData(),
         aside.isEmpty() ? "stays where it is"
                         : ("was kept as " + ShortName(aside)).toUtf8().constData());
}

bool CJS_GlobalStore::Save(const QString& path, CJS_GlobalData* from) {
  if (path.isEmpty() || !from) return false;
  // With nothing persistent left the old file has to go, or the next Load would bring back
  // variables that were deleted or unflagged. Having no file to remove counts as success.
  bool any = false;
  for (int i = 0; i < from->GetSize(); i++) any = any || from->GetAt(i)->bPersistent;
  if (!any) {
    // A file that could not be read stays aside; a readable one goes.
    if (QFile::exists(path) && !QFile::remove(path)) {
      RF_Log(RF_LOG_SCRIPT, "global variables: the store %s could not be removed",
             ShortName(path).toUtf8().constData());
      return false;
    }
    return true;
  }
  QByteArray key = SealingKey();
  if (key.isEmpty()) return false;
  // A variable left out for its size is only logged there; Save still returns true if the rest is
  // written.
  vx_string laid = from->SaveGlobalPersisitentVariables();
  QByteArray sealed = Crypt(QByteArray(laid.c_str(), laid.GetLength()), key);
  QString folder = QFileInfo(path).absolutePath();
  bool ok = QDir().mkpath(folder);
  if (ok)
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
  // the previous store whole. Each step below runs only if those before it succeeded, and a short
  // write counts as failure, so a partial file is never committed.
  QSaveFile file(path);
  ok = ok && file.open(QIODevice::WriteOnly);
  // Owner-only before any byte is written.
  ok = ok && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  ok = ok && file.write(sealed) == sealed.size();
  ok = ok && file.commit();
  if (!ok) {
    file.cancelWriting();
    RF_Log(RF_LOG_SCRIPT, "global variables: the store %s could not be written",
           ShortName(path).toUtf8().constData());
  }
  return ok;
}
