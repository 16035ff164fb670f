// Persistent `global` variables across runs of the program: a form's
// scripts make a variable persistent, the program ends, and the same form
// (known by its file identifier) finds it again; other forms never do; a
// damaged store is logged, kept aside and starts empty.
#include <stdlib.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>

#include "../../../../pdf/pdf_open_test_util.h"
#include "Javascript_v8_3_27/src/JS_GlobalStore.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_setting.h"
#include "js_test_fixture.h"

using namespace jstest;

namespace {

class GlobalStore : public ScriptTest {
 protected:
  void SetUp() override {
    // The stores go to the user's data folder: a folder of the test's own.
    const char* old = getenv("XDG_DATA_HOME");
    m_OldDataHome = old ? old : "";
    m_bHadDataHome = old != nullptr;
    m_DataHome = vxtest::ScratchDir();
    setenv("XDG_DATA_HOME", m_DataHome.c_str(), 1);
    ScriptTest::SetUp();
  }
  void TearDown() override {
    CloseAll();
    ScriptTest::TearDown();
    if (m_bHadDataHome)
      setenv("XDG_DATA_HOME", m_OldDataHome.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  // A one-page form whose trailer carries `id` (hex; none when empty).
  std::string WriteForm(const std::string& name, const std::string& id) {
    std::string trailer = "/Root 1 0 R";
    if (!id.empty()) trailer += " /ID [<" + id + "> <" + id + ">]";
    std::string path = vxtest::ScratchDir() + "/" + name;
    vxtest::WriteFile(path, pdfopen::BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                               "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 "
                                               "100] >>"},
                                              trailer)
                                .data);
    return path;
  }
  CRF_Document* Open(const std::string& path) {
    CRF_Document* document = CRF_Document::ParseFile(
        m_pReader.get(), vx_wstring::FromUTF8(path.c_str()).c_str(), RF_OPEN_LOCAL);
    EXPECT_NE(nullptr, document) << path;
    if (!document) return nullptr;
    document->SetInitialized(1);
    Run(document, RizivaStandIn());
    m_Opened.push_back(document);
    return document;
  }
  void CloseAll() {
    for (CRF_Document* document : m_Opened) CRF_Document::CloseDocument(m_pReader.get(), document);
    m_Opened.clear();
  }
  // The program ends (documents, reader, application and script factory
  // go) and starts again.
  void Restart() {
    CloseAll();
    ScriptTest::TearDown();
    ScriptTest::SetUp();
  }

  QString StoreOf(const std::string& path) {
    CRF_Document* document = CRF_Document::ParseFile(
        m_pReader.get(), vx_wstring::FromUTF8(path.c_str()).c_str(), RF_OPEN_LOCAL);
    if (!document) return QString();
    QString store = CJS_GlobalStore::PathFor(document);
    CRF_Document::CloseDocument(m_pReader.get(), document);
    return store;
  }

  std::string m_DataHome, m_OldDataHome;
  bool m_bHadDataHome = false;
  std::vector<CRF_Document*> m_Opened;
};

// Four bytes, little-endian, as the store lays numbers out.
QByteArray LittleEndian(unsigned value) {
  QByteArray bytes(4, '\0');
  for (int i = 0; i < 4; i++) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
  return bytes;
}
unsigned Word(const QByteArray& bytes, int at) {
  unsigned value = 0;
  for (int i = 0; i < 4; i++)
    value |= static_cast<unsigned>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

const wchar_t kFirstRun[] =
    L"global.visits = 3; global.site = 'Berl\u00edn'; global.done = true; global.none = null;"
    L"global.scratch = 'not kept'; global.record = {dose: 2};"
    L"global.setPersistent('visits', true); global.setPersistent('site', true);"
    L"global.setPersistent('done', true); global.setPersistent('none', true);"
    L"global.setPersistent('record', true);";

}  // namespace

TEST_F(GlobalStore, PersistentVariablesOutliveTheProgramForTheirDocumentOnly) {
  const std::string form = WriteForm("form.pdf", "0123456789ABCDEF0123456789ABCDEF");
  const std::string other = WriteForm("other.pdf", "FEDCBA9876543210FEDCBA9876543210");
  const std::string bare = WriteForm("bare.pdf", "");
  // A copy of the form elsewhere is the same document.
  const std::string copy = vxtest::ScratchDir() + "/copy-of-form.pdf";
  ASSERT_TRUE(QFile::copy(QString::fromStdString(form), QString::fromStdString(copy)));

  bool ok = false;
  Run(Open(form), kFirstRun, &ok);
  ASSERT_TRUE(ok);
  Run(Open(bare), L"global.kept = 1; global.setPersistent('kept', true);", &ok);
  ASSERT_TRUE(ok);
  CloseAll();
  // The form without an identifier says why its variable is not kept.
  QList<QByteArray> lines = ScriptLogLines();
  ASSERT_EQ(1, lines.size());
  EXPECT_NE(-1, lines[0].indexOf("no identifier")) << lines[0].toStdString();
  Restart();

  // The store is the user's alone and does not show its variables' text.
  const QString store = StoreOf(form);
  ASSERT_FALSE(store.isEmpty());
  EXPECT_TRUE(store.startsWith(RF_GetAppDataDir() + "/")) << store.toStdString();
  QFileInfo info(store);
  ASSERT_TRUE(info.exists()) << store.toStdString();
  EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner,
            info.permissions() &
                (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                 QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                 QFileDevice::WriteOther));
  QFile sealed(store);
  ASSERT_TRUE(sealed.open(QIODevice::ReadOnly));
  const QByteArray bytes = sealed.readAll();
  EXPECT_FALSE(bytes.contains("visits")) << bytes.toHex().toStdString();
  EXPECT_FALSE(bytes.startsWith("QZ"));

  struct {
    const char* name;
    const std::string* path;
    const wchar_t* question;
    const char* want;
  } rows[] = {
      {"a number", &form, L"global.visits + 1", "4"},
      {"a string in UTF-8", &form, L"global.site", "Berl\xC3\xADn"},
      {"a boolean and a null", &form, L"[global.done === true, global.none === null]", "true,true"},
      {"a variable not made persistent is gone", &form, L"global.scratch === null", "true"},
      {"an object lasts only while its document is open", &form, L"global.record === null", "true"},
      {"a copy of the form is the same document", &copy, L"global.visits", "3"},
      {"another form sees nothing", &other, L"[global.visits, global.site].join('/')", "/"},
      {"a form without an identifier keeps nothing", &bare, L"global.kept === null", "true"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.want, Ask(Open(*row.path), row.question));
    CloseAll();
  }
  EXPECT_TRUE(ScriptLogLines().isEmpty()) << ScriptLogLines().size();
  EXPECT_FALSE(QFile::exists(StoreOf(other)));

  // Deleting a variable in a later run forgets it; the others stay.
  Run(Open(form), L"delete global.site; global.visits = 5;", &ok);
  ASSERT_TRUE(ok);
  Restart();
  EXPECT_EQ("5,true", Ask(Open(form), L"[global.visits, global.site === null]"));
  // Taking the flag back forgets the last one; the file goes.
  Run(m_Opened.back(),
      L"global.setPersistent('visits', false); global.setPersistent('done', false);"
      L"global.setPersistent('none', false);",
      &ok);
  ASSERT_TRUE(ok);
  Restart();
  EXPECT_FALSE(QFile::exists(store));
  EXPECT_EQ("true", Ask(Open(form), L"global.visits === null"));
}

TEST_F(GlobalStore, ADamagedStoreIsLoggedKeptAsideAndStartsEmpty) {
  const std::string form = WriteForm("form.pdf", "00112233445566778899AABBCCDDEEFF");
  const std::string other = WriteForm("other.pdf", "99887766554433221100FFEEDDCCBBAA");
  bool ok = false;
  for (const std::string* path : {&form, &other}) {
    Run(Open(*path), L"global.n = 7; global.setPersistent('n', true);", &ok);
    ASSERT_TRUE(ok);
  }
  Restart();
  const QString store = StoreOf(form);
  QFile file(store);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray good = file.readAll();
  file.close();
  const QByteArray key = CJS_GlobalStore::SealingKey();
  ASSERT_FALSE(key.isEmpty());
  const QByteArray plain = CJS_GlobalStore::Crypt(good, key);
  ASSERT_TRUE(plain.startsWith("QZ"));

  struct {
    const char* name;
    QByteArray bytes;  // written over the form's store
  } rows[] = {
      {"not sealed with the key", QByteArray("this is not a store")},
      {"cut short", good.left(good.size() - 3)},
      {"bytes past the body", CJS_GlobalStore::Crypt(plain + QByteArray(4, '\x09'), key)},
      {"an unknown version",
       CJS_GlobalStore::Crypt(plain.left(2) + QByteArray("\x03\x00", 2) + plain.mid(4), key)},
      {"an unknown type",
       CJS_GlobalStore::Crypt(
           plain.left(12 + 4 + 1) + QByteArray("\x07\x00", 2) + plain.mid(12 + 4 + 1 + 2), key)},
      // A record of an unknown type that ends the file, with nothing after
      // its type, is as unreadable as one in the middle.
      {"an unknown type in the last record",
       CJS_GlobalStore::Crypt(plain.left(4) + LittleEndian(1 + Word(plain, 4)) +
                                  LittleEndian(7 + Word(plain, 8)) + plain.mid(12) +
                                  QByteArray("\x01\x00\x00\x00z\x09\x00", 7),
                              key)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const QString& stale : QDir(QFileInfo(store).absolutePath())
                                    .entryList({QFileInfo(store).fileName() + ".broken*"}))
      QFile::remove(QFileInfo(store).absolutePath() + "/" + stale);
    QFile::remove(m_pApp->GetLogDir() + QStringLiteral("/log.txt"));
    ASSERT_TRUE(vxtest::WriteFile(store.toStdString(), row.bytes.toStdString()));

    // The form opens and runs; its variables start empty.
    EXPECT_EQ("true", Ask(Open(form), L"global.n === null"));
    QList<QByteArray> lines = ScriptLogLines();
    ASSERT_EQ(1, lines.size());
    EXPECT_NE(-1, lines[0].indexOf(QFileInfo(store).fileName().toUtf8() + " could not be read"))
        << lines[0].toStdString();
    // Nothing is lost: the damaged bytes wait beside, the other form's
    // variables are where they were.
    QFile aside(store + ".broken");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(row.bytes, aside.readAll());
    EXPECT_FALSE(QFile::exists(store));
    EXPECT_EQ("7", Ask(Open(other), L"global.n"));
    CloseAll();
  }

  // A store sealed under another key (the setting changed) is not read,
  // and is kept aside too; with the key back, a fresh store works.
  ASSERT_TRUE(vxtest::WriteFile(store.toStdString(), good.toStdString()));
  m_pApp->GetSetting()->SetString(JS_GLOBALSTORE_KEY, "00112233");
  EXPECT_EQ("true", Ask(Open(form), L"global.n === null"));
  CloseAll();
  EXPECT_TRUE(QFile::exists(store + ".broken2"));
  m_pApp->GetSetting()->SetString(JS_GLOBALSTORE_KEY, "not hex");
  Run(Open(form), L"global.n = 8; global.setPersistent('n', true);", &ok);
  CloseAll();
  EXPECT_FALSE(QFile::exists(store));  // no usable key: nothing written
  m_pApp->GetSetting()->RemoveKey(JS_GLOBALSTORE_KEY);
  Run(Open(form), L"global.n = 9; global.setPersistent('n', true);", &ok);
  Restart();
  EXPECT_EQ("9", Ask(Open(form), L"global.n"));
}

namespace {

// Persistent variables of every type and size the store holds, read back in
// the same run and after a restart.
struct stored_value {
  const char* name;
  const wchar_t* expression;  // the value, as script
};
const stored_value kStoredValues[] = {
    {"zero", L"0"},
    {"negative", L"-1.5e-300"},
    {"largest", L"Number.MAX_VALUE"},
    {"infinite", L"-Infinity"},
    {"nan", L"NaN"},
    {"yes", L"true"},
    {"no", L"false"},
    {"nothing", L"null"},
    {"empty", L"''"},
    {"nul", L"'a\\0b'"},
    {"nuls", L"'\\0\\0'"},
    {"astral", L"'\\u{1F600}\\u4E2D\\u00E9'"},
    {"controls", L"'\\r\\n\\t\\u0001'"},
};

}  // namespace

TEST_F(GlobalStore, EveryValueTheStoreCanHoldComesBackWhole) {
  const std::string form = WriteForm("values.pdf", "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF");
  std::wstring set, check = L"[";
  for (const stored_value& row : kStoredValues) {
    std::wstring name = vx_wstring::FromUTF8(row.name).c_str();
    set += L"global." + name + L" = " + row.expression + L"; global.setPersistent('" + name +
           L"', true);";
    check += L"Object.is(global." + name + L", " + row.expression + L"),";
  }
  check += L"]";
  std::string want = "true";
  for (size_t i = 1; i < sizeof(kStoredValues) / sizeof(kStoredValues[0]); i++) want += ",true";
  bool ok = false;
  Run(Open(form), set.c_str(), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(want, Ask(m_Opened.back(), check)) << "in the same run";
  Restart();
  EXPECT_EQ(want, Ask(Open(form), check)) << "after a restart";
  EXPECT_TRUE(ScriptLogLines().isEmpty());
}

// The store's body holds 4088 bytes of records: one string variable "s"
// takes 4 + 1 + 2 + 4 bytes besides its text, so a text of 4077 bytes is
// the largest kept whole, and one byte more is refused with an error the
// script can catch, naming the variable and the limit. The refused value
// changes nothing: the variable keeps its old value, and the variables
// that sort after it stay kept.
TEST_F(GlobalStore, AValueTooLargeForTheStoreIsAnErrorAndNothingIsDropped) {
  const std::string form = WriteForm("large.pdf", "B0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF");
  const std::string other = WriteForm("largest.pdf", "C0C1C2C3C4C5C6C7C8C9CACBCCCDCECF");
  bool ok = false;
  // The largest text, in two-byte characters and one ASCII character.
  Run(Open(other), L"global.s = '\\u00e9'.repeat(2038) + 'x'; global.setPersistent('s', true);",
      &ok);
  ASSERT_TRUE(ok);
  const wchar_t kScript[] =
      L"global.a = 1; global.s = 'short'; global.z = 'last';"
      L"global.setPersistent('a', true); global.setPersistent('s', true);"
      L"global.setPersistent('z', true);"
      L"var caught = [];"
      L"try { global.s = 'x'.repeat(5000); } catch (e) { caught.push(e.name + ': ' + e.message); }"
      L"global.big = 'y'.repeat(5000);"
      L"try { global.setPersistent('big', true); } catch (e) { caught.push(e.name); }"
      L"RIZIVA.result.ret_val = caught.join('|') + '|' + global.s;";
  IRF_JSContext* context = Open(form)->GetJSRuntime()->NewContext();
  vx_wstring info, answer;
  EXPECT_TRUE(context->EvalScriptString(kScript, info, answer)) << U8(info);
  m_Opened.back()->GetJSRuntime()->ReleaseContext(context);
  EXPECT_EQ(
      "RangeError: global.s: the persistent variables would take 5041 bytes, more than the "
      "store's limit of 4088 bytes|RangeError|short",
      U8(answer));
  QList<QByteArray> lines = ScriptLogLines();
  ASSERT_EQ(2, lines.size());
  EXPECT_NE(-1, lines[0].indexOf("global variables: s refused")) << lines[0].toStdString();
  Restart();
  EXPECT_EQ("1,short,last,true",
            Ask(Open(form), L"[global.a, global.s, global.z, global.big === null]"));
  EXPECT_EQ("4077", Ask(Open(other), L"unescape(encodeURIComponent(global.s)).length"));
  EXPECT_EQ("true", Ask(m_Opened.back(), L"global.s === '\\u00e9'.repeat(2038) + 'x'"));
}
