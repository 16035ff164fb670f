// The file that keeps one document's persistent `global` variables from
// one run of the program to the next. Documents are told apart by the
// first string of their trailer's ID (which a save keeps), so a copy of a
// form finds its variables and another form never sees them. The files
// live in "<application data>/script_globals" (folder 0700, files 0600),
// named by the SHA-256 of that identifier, and hold the sealed layout of
// CJS_GlobalData (RC4 under the key of the setting JS_GLOBALSTORE_KEY).
#ifndef JS_GLOBALSTORE_H
#define JS_GLOBALSTORE_H

#include <QByteArray>
#include <QString>

#include "Javascript_v8_3_27/src/JS_GlobalData.h"

class CRF_Document;

// The sealing key, as hex text; a missing setting gives the built-in one.
#define JS_GLOBALSTORE_KEY "app.javascript.global.sealkey"

class CJS_GlobalStore {
 public:
  // The store file of the document; empty when the document carries no
  // identifier (its variables then last only while it is open).
  static QString PathFor(CRF_Document* document);
  // The key the setting names (or the built-in one); empty when the
  // setting holds no usable key.
  static QByteArray SealingKey();

  // Reads the persistent variables of the file into `into` (persistent
  // flag 1). A missing file gives nothing. A file that cannot be opened
  // with the key or whose layout is damaged is logged, moved aside to
  // "<file>.broken" (never overwritten, never lost) and gives nothing.
  static void Load(const QString& path, CJS_GlobalData* into);
  // Writes the persistent variables of `from` (removes the file when
  // there are none); false when it could not be written, which is logged.
  static bool Save(const QString& path, CJS_GlobalData* from);

  // The laid-out buffer back into variables; false (with the reason) when
  // it is not a whole, well-formed layout.
  static bool Parse(const QByteArray& plain, CJS_GlobalData* into, QString& why);
  // RC4 both ways.
  static QByteArray Crypt(const QByteArray& data, const QByteArray& key);
};

#endif  // JS_GLOBALSTORE_H
