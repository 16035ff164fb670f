/*
 * Exercises a settings object that keeps typed values in an XML tree under dotted keys such as
 * app.annot.common.color. Setters create the elements a valid key needs, getters fall back to the
 * caller's default, and the tree reaches disk through Save or, for changes still unsaved, through
 * the destructor. CreateFromFile gives null for a file it can't parse, while Open sets such a file
 * aside and returns an empty object. A round trip ends the first object's life before a second one
 * loads the file.
 */
#include "framework/base/rf_setting.h"

#include <memory>
#include <string>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "framework/base/rf_scramble.h"
#include "test_support.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_stream.h"
#include "vx/vx_xml.h"

namespace {

const unsigned int kRed = 0x0000FF;  // framework colour: red in the low byte

class RFSettingTest : public ::testing::Test {
 protected:
  void SetUp() override { m_path = vxtest::ScratchDir() + "/config.xml"; }
  vx_string Path() const { return vx_string(m_path.c_str()); }
  std::string FileText() const {
    std::string text;
    vxtest::ReadFile(m_path, &text);
    return text;
  }
  void ExpectXmllintClean() {
    VX_REQUIRE_TOOL("xmllint");
    EXPECT_EQ(0, vxtest::RunCommand("xmllint --noout " + vxtest::ShellQuote(m_path) + " 2>&1"));
  }
  std::string m_path;
};

TEST_F(RFSettingTest, FreshObjectCreatesElementsOnSet) {
  CRF_Setting setting(Path());
  EXPECT_EQ(10.0f, setting.GetFloat("app.form.common.fontsize", 10));
  EXPECT_EQ(0, setting.KeyExist("app.annot.common.color"));
  setting.SetColor("app.annot.common.color", kRed);
  setting.SetFloat("app.annot.common.opacity", 1);
  EXPECT_EQ(1, setting.KeyExist("app.annot.common.color"));
  EXPECT_EQ(kRed, setting.GetColor("app.annot.common.color", 0));
  ASSERT_EQ(1, setting.Save(0));
  // The exact text pins the file format: a line break follows each closing tag, kRed is written
  // red first although red sits in its low byte, and 1.0 is written as 1. The font size asked for
  // above is missing because a getter creates nothing.
  EXPECT_EQ(
      "<app><annot><common><color>#ff0000</color>\r\n<opacity>1</opacity>\r\n</common>\r\n"
      "</annot>\r\n</app>\r\n",
      FileText());
  ExpectXmllintClean();
}

TEST_F(RFSettingTest, TypedValuesSurviveSaveAndReload) {
  // Two characters outside ASCII and the five that XML markup reserves, so both encoding and
  // escaping are tested.
  const wchar_t kFont[] = L"\u5b8b\u4f53 <&>\"'";
  {
    CRF_Setting setting(Path());
    setting.SetUnicodeString("app.annot.common.font", kFont);
    setting.SetString("app.signature.timestamp.url", "https://tsa.example/?a=1&b=2");
    setting.SetUTF8String("app.signature.timestamp.user", "J\xc3\xbcrgen");
    setting.SetInteger("app.annot.common.linewidth", -42);
    setting.SetFloat("app.form.common.fontsize", 10.5f);
    setting.SetBoolean("app.signature.timestamp.requirelogin", 5);
    setting.SetColor("app.annot.highlight.color", vx_rgb_encode(0xFF, 0xFF, 0));
    ASSERT_EQ(1, setting.Save(1));
  }
  ExpectXmllintClean();
  std::unique_ptr<CRF_Setting> loaded(CRF_Setting::CreateFromFile(Path()));
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->GetUnicodeString("app.annot.common.font", L"") == vx_wstring(kFont));
  EXPECT_STREQ("https://tsa.example/?a=1&b=2",
               loaded->GetString("app.signature.timestamp.url", "").c_str());
  EXPECT_STREQ("J\xc3\xbcrgen", loaded->GetUTF8String("app.signature.timestamp.user", "").c_str());
  EXPECT_EQ(-42, loaded->GetInteger("app.annot.common.linewidth", 1));
  EXPECT_EQ(10.5f, loaded->GetFloat("app.form.common.fontsize", 10));
  EXPECT_EQ(1, loaded->GetBoolean("app.signature.timestamp.requirelogin", 0));
  EXPECT_EQ(vx_rgb_encode(0xFF, 0xFF, 0), loaded->GetColor("app.annot.highlight.color", 0));
  // Written again unchanged, the file is the same.
  std::string before = FileText();
  ASSERT_EQ(1, loaded->Save(0));
  EXPECT_EQ(before, FileText());
}

TEST_F(RFSettingTest, BooleanTexts) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"true", 1}, {"TRUE", 1}, {"True", 1}, {"1", 0}, {"yes", 0}, {"", 0}};
  CRF_Setting setting(Path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    setting.SetUTF8String("app.x.flag", c.text);
    // The default of 7 would show up if the key counted as absent. An empty text is present and
    // reads as 0, and so does the text 1, since the word true, in capitals or not, is what counts.
    EXPECT_EQ(c.value, setting.GetBoolean("app.x.flag", 7));
  }
  setting.SetBoolean("app.x.flag", 0);
  EXPECT_STREQ("false", setting.GetUTF8String("app.x.flag", "").c_str());
}

// A lookup that finds no key returns 0 and leaves its output argument untouched, so a caller can
// load the default into the variable first.
TEST_F(RFSettingTest, LookupsLeaveValuesAloneWhenAbsent) {
  CRF_Setting setting(Path());
  int i = 3;
  float f = 2.5f;
  unsigned int c = 9;
  vx_wstring w(L"keep");
  EXPECT_EQ(0, setting.LookupInteger("app.a.b", i));
  EXPECT_EQ(0, setting.LookupFloat("app.a.b", f));
  EXPECT_EQ(0, setting.LookupColor("app.a.b", c));
  EXPECT_EQ(0, setting.LookupUnicodeString("app.a.b", w));
  EXPECT_EQ(3, i);
  EXPECT_EQ(2.5f, f);
  EXPECT_EQ(9u, c);
  EXPECT_TRUE(w == vx_wstring(L"keep"));
  setting.SetUTF8String("app.a.b", "not a number");
  // The result tells whether the key exists, not whether its text parses: the call returns 1 and
  // the earlier 3 becomes 0.
  EXPECT_EQ(1, setting.LookupInteger("app.a.b", i));
  EXPECT_EQ(0, i);
}

TEST_F(RFSettingTest, SetterReplacesTextAndChildren) {
  CRF_Setting setting(Path());
  setting.SetInteger("app.annot.common.linewidth", 1);
  setting.SetInteger("app.annot.common.linewidth", 3);
  EXPECT_EQ(3, setting.GetInteger("app.annot.common.linewidth", 0));
  vx_xml_element* key = setting.GetElement("app.signature.pkcs11", 1);
  ASSERT_NE(nullptr, key);
  key->AddChildElement(new vx_xml_element("provider"));
  EXPECT_EQ(1, setting.KeyExist("app.signature.pkcs11.provider"));
  // Setting a text replaces the whole content of the element, child elements included, even when
  // the new text is empty.
  setting.SetUTF8String("app.signature.pkcs11", "");
  EXPECT_EQ(0, setting.KeyExist("app.signature.pkcs11.provider"));
}

TEST_F(RFSettingTest, RemoveKey) {
  CRF_Setting setting(Path());
  setting.SetColor("app.annot.common.color", kRed);
  setting.SetInteger("app.form.common.fontsize", 10);
  EXPECT_EQ(1, setting.RemoveKey("app.annot"));
  EXPECT_EQ(0, setting.KeyExist("app.annot.common.color"));
  // The first call took the whole branch below app.annot, so a second finds nothing and returns 0.
  // The form branch beside it stays.
  EXPECT_EQ(0, setting.RemoveKey("app.annot"));
  EXPECT_EQ(0, setting.RemoveKey(""));
  EXPECT_EQ(1, setting.KeyExist("app.form.common.fontsize"));
}

TEST_F(RFSettingTest, KeysThatAddressNothing) {
  // A usable key starts with app in lower case and a dot, has no empty part in the middle, and
  // uses parts that are legal XML names; a space, an angle bracket or a leading digit rules one
  // out.
  const char* keys[] = {"annot.common.font", "app",       "",        "appx",    "app.a..b",
                        "app.a b",           "app.<x>.y", "app.1st", "APP.font"};
  CRF_Setting setting(Path());
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    // A setter given such a key stores nothing, and GetElement gives null even though its 1 asks
    // for missing elements to be created.
    setting.SetUnicodeString(key, L"value");
    EXPECT_TRUE(setting.GetUnicodeString(key, L"default") == vx_wstring(L"default"));
    EXPECT_EQ(nullptr, setting.GetElement(key, 1));
  }
  // Nothing was created, so there is nothing to write.
  EXPECT_EQ(0, setting.Save(0));
  // A trailing dot ends at the element reached.
  setting.SetInteger("app.a.", 4);
  EXPECT_EQ(4, setting.GetInteger("app.a", 0));
}

TEST_F(RFSettingTest, UnknownKeysAndAttributesSurviveAWrite) {
  // The file starts with attributes and an element that no setter below touches. They must outlast
  // a load, a change elsewhere and a write.
  ASSERT_TRUE(vxtest::WriteFile(
      m_path,
      "<app><custom level=\"2\">kept &amp; sound</custom><signature><pkcs11><provider "
      "location=\"/usr/lib/p11.so\" ManufacturerID=\"ACME\"/></pkcs11></signature></app>"));
  std::unique_ptr<CRF_Setting> setting(CRF_Setting::Open(Path()));
  ASSERT_TRUE(setting);
  setting->SetColor("app.annot.common.color", kRed);
  ASSERT_EQ(1, setting->Save(1));
  setting.reset();
  ExpectXmllintClean();
  std::unique_ptr<CRF_Setting> again(CRF_Setting::CreateFromFile(Path()));
  ASSERT_TRUE(again);
  EXPECT_STREQ("kept & sound", again->GetUTF8String("app.custom", "").c_str());
  EXPECT_EQ(kRed, again->GetColor("app.annot.common.color", 0));
  vx_xml_element* provider = again->GetElement("app.signature.pkcs11.provider", 0);
  ASSERT_NE(nullptr, provider);
  EXPECT_TRUE(provider->GetAttrValue("ManufacturerID") == vx_wstring(L"ACME"));
  EXPECT_EQ(2, again->GetElement("app.custom", 0)->GetAttrValue("level").GetInteger());
}

TEST_F(RFSettingTest, BrokenFileIsKeptAndNeverOverwritten) {
  const std::string broken = "<app><annot><common><color>#00ff00</color></common></annot>";
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"truncated", broken},
      {"not xml", "\x01\x02 garbage"},
      {"two roots", "<app/><app/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty folder. With config.xml.broken left from the case before, the next
    // file would be set aside under a numbered name and the check below would read the wrong
    // content.
    QDir(QString::fromStdString(vxtest::ScratchDir())).removeRecursively();
    std::string dir = vxtest::ScratchDir();
    QDir().mkpath(QString::fromStdString(dir));
    m_path = dir + "/config.xml";
    ASSERT_TRUE(vxtest::WriteFile(m_path, c.content));
    EXPECT_EQ(nullptr, CRF_Setting::CreateFromFile(Path()));
    {
      std::unique_ptr<CRF_Setting> setting(CRF_Setting::Open(Path()));
      ASSERT_TRUE(setting);
      EXPECT_EQ(0, setting->KeyExist("app.annot"));
      setting->SetInteger("app.form.common.fontsize", 12);
    }  // the destructor writes
    std::string kept;
    ASSERT_TRUE(vxtest::ReadFile(m_path + ".broken", &kept));
    EXPECT_EQ(c.content, kept);
    std::unique_ptr<CRF_Setting> fresh(CRF_Setting::CreateFromFile(Path()));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(12, fresh->GetInteger("app.form.common.fontsize", 0));
  }
  // A second broken file does not replace the first one kept.
  ASSERT_TRUE(vxtest::WriteFile(m_path, "<broken"));
  // The folder still holds config.xml.broken from the last case, so this file is kept as
  // config.xml.broken1. Opening alone sets it aside; no value is set.
  delete CRF_Setting::Open(Path());
  EXPECT_TRUE(QFile::exists(QString::fromStdString(m_path + ".broken1")));
}

TEST_F(RFSettingTest, UnreadablePathIsNeverWritten) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_path)));  // a folder in the way
  std::unique_ptr<CRF_Setting> setting(CRF_Setting::Open(Path()));
  ASSERT_TRUE(setting);
  // A path that exists but cannot be read is not replaced: values work in memory, while Save
  // returns 0 even though there is something to write.
  EXPECT_FALSE(setting->IsWritable());
  setting->SetInteger("app.x.y", 1);
  EXPECT_EQ(1, setting->GetInteger("app.x.y", 0));
  EXPECT_EQ(0, setting->Save(1));
  EXPECT_TRUE(QFileInfo(QString::fromStdString(m_path)).isDir());
}

TEST_F(RFSettingTest, SaveWithoutValuesLeavesTheFileAlone) {
  ASSERT_TRUE(vxtest::WriteFile(m_path, ""));
  int notified = 0;
  {
    std::unique_ptr<CRF_Setting> setting(CRF_Setting::Open(Path()));
    setting->SetChangeHandler([&notified] { ++notified; });
    EXPECT_EQ(0, setting->Save(1));
    EXPECT_EQ(0, notified);
    setting->SetInteger("app.a.b", 1);
    // The argument decides about notification and not about writing: Save(0) and Save(1) both
    // return 1 here, and the second raises the counter.
    EXPECT_EQ(1, setting->Save(0));
    EXPECT_EQ(0, notified);
    EXPECT_EQ(1, setting->Save(1));
    EXPECT_EQ(1, notified);
  }
  EXPECT_EQ(1, notified);  // the write at exit does not notify
  // A missing file stays missing when nothing was set.
  std::string missing = vxtest::ScratchDir() + "/none/config.xml";
  delete CRF_Setting::Open(vx_string(missing.c_str()));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
}

TEST_F(RFSettingTest, StreamsInAndOut) {
  static const char kText[] = "<app><a><b>7</b></a></app>";
  std::unique_ptr<vxi_stream_reader> reader(vxi_stream_reader::CreateMemoryStreamReader(
      reinterpret_cast<unsigned char*>(const_cast<char*>(kText)), sizeof(kText) - 1, 0));
  // With an empty path the tree moves through streams alone; Save has nowhere to write and returns
  // 0.
  CRF_Setting setting(vx_string(""));
  ASSERT_EQ(1, setting.Init(reader.get()));
  EXPECT_EQ(0, setting.Init(reader.get()));  // already has a tree
  EXPECT_EQ(7, setting.GetInteger("app.a.b", 0));
  std::unique_ptr<vxi_stream_writer> writer(vxi_stream_writer::CreateMemoryStreamWriter());
  EXPECT_EQ(1, setting.SaveStream(writer.get()));
  EXPECT_GT(writer->GetSize(), 0);
  EXPECT_EQ(0, setting.SaveStream(nullptr));
  EXPECT_EQ(0, setting.Save(0));  // no path
}

// A password never reaches the file as typed; older files that hold one as
// typed still read.
TEST_F(RFSettingTest, PasswordsAreSealed) {
  // This fixture has no TearDown, so the test sets the process-wide key path itself and clears it
  // on its last line.
  RF_SetSecretKeyPath(QString::fromStdString(vxtest::ScratchDir() + "/secret.key"));
  const char kKey[] = "app.signature.timestamp.password";
  {
    CRF_Setting setting(Path());
    setting.SetPassword(kKey, L"tsa-p\u00e4ss");
    EXPECT_EQ(1, setting.Save(0));
  }
  std::string text = FileText();
  EXPECT_EQ(std::string::npos, text.find("tsa-p")) << text;
  EXPECT_NE(std::string::npos, text.find("<password>enc2:")) << text;
  std::unique_ptr<CRF_Setting> again(CRF_Setting::CreateFromFile(Path()));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->GetPassword(kKey, L"x") == L"tsa-p\u00e4ss");
  EXPECT_TRUE(again->GetPassword("app.signature.timestamp.none", L"def") == L"def");

  // The enc2: prefix decides how a stored text is read. Without it the text is returned as it
  // stands; with it, a text that fails to open gives an empty password, not the caller's default.
  const struct {
    const char* name;
    const wchar_t* stored;
    const wchar_t* read;
  } cases[] = {
      {"as typed by an older version", L"plain-old", L"plain-old"},
      {"damaged", L"enc2:AAAA", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    again->SetUnicodeString(kKey, c.stored);
    EXPECT_TRUE(again->GetPassword(kKey, L"def") == c.read);
  }
  // An empty password is stored as empty text and the element stays, so the read gives empty and
  // not def.
  again->SetPassword(kKey, vx_wstring());
  EXPECT_TRUE(again->GetUnicodeString(kKey, L"def").IsEmpty());
  RF_SetSecretKeyPath(QString());
}

}  // namespace
