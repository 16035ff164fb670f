// A fatal error of the script engine (it ends the process) first keeps what
// the user typed: each open document with unsaved changes is written where
// auto-save puts it, the cause is logged, the copy opens with the changes
// in it, and its note lists it for the file. Each fault runs in a child
// process (a death test).
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <string>

#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_rescue.h"
#include "js_form_scripts.h"

namespace {

using jsform::FormScripts;

class EngineFault : public FormScripts {
 protected:
  QStringList Copies(const QString& prefix) {
    return QDir(RF_GetAutoSavePath() + QStringLiteral("/local"))
        .entryList({prefix + QStringLiteral("-*.pdf")}, QDir::Files, QDir::Name);
  }
};

TEST_F(EngineFault, UnsavedChangesAreKeptAndTheCauseLogged) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const struct {
    const char* name;
    std::function<void(v8::Isolate*)> fault;
    const char* cause;
  } rows[] = {
      // The engine's own check, through the handler it was given.
      {"a failed check", [](v8::Isolate*) { v8::MaybeLocal<v8::Value>().ToLocalChecked(); },
       "the program must end: the script engine failed (v8::ToLocalChecked"},
      {"out of memory", [](v8::Isolate*) { JS_OnEngineOutOfMemory("invalid array length", true); },
       "the program must end: the script engine ran out of heap memory (invalid array length)"},
  };
  m_pApp->SetCurrentReader(m_pReader.get());
  CRF_Document* changed = Open("rescue.pdf");
  CRF_Document* untouched = Open("untouched.pdf");
  ASSERT_NE(nullptr, changed);
  ASSERT_NE(nullptr, untouched);
  EXPECT_EQ("typed before the fault",
            Eval(changed, "getField('t').value = 'typed before the fault'", "getField('t').value"));
  ASSERT_TRUE(changed->IsModified());
  Eval(untouched, "getField('t').value");
  const QString logPath = m_pApp->GetLogDir() + QStringLiteral("/log.txt");
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QFile::remove(logPath);
    v8::Isolate* isolate = Runtime(changed)->GetIsolate();
    EXPECT_EXIT(
        {
          v8::Locker locker(isolate);
          v8::Isolate::Scope scope(isolate);
          v8::HandleScope handles(isolate);
          row.fault(isolate);
        },
        testing::KilledBySignal(SIGABRT), "");
    n++;
    const QStringList copies = Copies(QStringLiteral("rescue"));
    ASSERT_EQ(n, copies.size());
    EXPECT_TRUE(Copies(QStringLiteral("untouched")).isEmpty());
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains(row.cause)) << text.toStdString();
    EXPECT_TRUE(text.contains("unsaved changes kept in " +
                              (RF_GetAutoSavePath() + "/local/" + copies.last()).toUtf8()))
        << text.toStdString();
    // Its note lists it for the file it came from, newest first.
    const QVector<RF_KeptCopy> kept =
        RF_ListKeptCopies(RF_KeptCopiesFolder(), RF_VXWS2QString(changed->GetFilePath().c_str()));
    ASSERT_EQ(n, kept.size());
    EXPECT_EQ(QFileInfo(RF_GetAutoSavePath() + "/local/" + copies.last()).canonicalFilePath(),
              kept.first().copy);
    EXPECT_TRUE(
        RF_ListKeptCopies(RF_KeptCopiesFolder(), RF_VXWS2QString(untouched->GetFilePath().c_str()))
            .isEmpty());
    // The copy holds what was typed.
    CRF_Document* copy = OpenPath((RF_GetAutoSavePath() + "/local/" + copies.last()).toStdString());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ("typed before the fault", Eval(copy, "getField('t').value"));
  }
  m_pApp->RemoveReader(m_pReader.get());
}

}  // namespace
