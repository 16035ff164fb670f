// The reader's defaults, permissions, highlight repaints, user, marks and
// certificate password cache.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../document/docmodel_fixture.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_stand_ins.h"

namespace {

// The table copies its values out of a reader that was only constructed, so the first half checks
// the state a new reader starts in. The explicit Reset call comes later and has to lead back to
// the same defaults.
TEST(ReaderSwitches, ResetGivesTheDefaults) {
  CRF_Reader reader;
  struct {
    const char* name;
    int value;
    int expected;
  } cases[] = {
      {"highlight", reader.m_bHighlight, 1},
      {"signature highlight", reader.m_bSignatureHighlight, 1},
      {"data-check highlight", reader.m_bDataCheckHighlight, 1},
      {"mark highlight", reader.m_bMarkHighlight, 1},
      {"required highlight", reader.m_bRequiredHighlight, 0},
      {"copy", reader.m_bCopy, 1},
      {"print", reader.m_bPrint, 1},
      {"design", reader.m_bDesignPermission, 0},
      {"fill", reader.m_bFillPermission, 1},
      {"sign", reader.m_bSignPermission, 1},
      {"annotate", reader.m_bAnnotatePermission, 1},
      {"mark", reader.m_bMarkPermission, 1},
      {"read only", reader.IsReadOnlyMode(), 0},
      {"highlight colour", (int)reader.m_HighlightColor, 0xFFD7CC},
      {"selected colour", (int)reader.m_FieldSelectedColor, 0xFF8A00},
      {"JS alert", reader.m_bJSAlert, 1},
      {"show field name", reader.m_bShowFieldName, 0},
      {"clear signature disabled", reader.m_bDisableClearSignature, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, c.value) << c.name;
  // An empty list of visible seals means that every seal is visible. Once one name is added, only
  // listed names are, compared with case: "Seal A" passes and "seal a" does not.
  EXPECT_EQ(1, reader.IsVisibleSeal(L"any seal"));
  reader.m_VisibleSeals.Add(vx_wstring(L"Seal A"));
  EXPECT_EQ(1, reader.IsVisibleSeal(L"Seal A"));
  EXPECT_EQ(0, reader.IsVisibleSeal(L"seal a"));

  // Reset returns switches and forgets page state, but keeps the user.
  reader.SetUserInfo(QStringLiteral(R"({"user_id":"u1","user_name":"Ann","user_roles":["PI"]})"));
  // Each of the next lines changes something that Reset has to undo in its own way: a switch, the
  // frozen fields, the dictionary, and the data specs with their script.
  reader.m_bCopy = 0;
  reader.SetFrozenFields(QStringLiteral(R"(["A"])"));
  // The reader takes over this object, so nothing is deleted here. CountLive at 0 after Reset
  // shows that the reader released it.
  reader.SetGlobalDictConfig(new CRF_DictConfig());
  reader.GetDataSpecConfig()->CheckAddDataSpec(nullptr, L"AGE")->m_Name = L"AGE";
  reader.GetDataSpecConfig()->m_InitializeScript = L"init();";
  reader.Reset();
  EXPECT_EQ(1, reader.m_bCopy);
  // Only "Seal A" was listed before Reset, so "other" can be visible only if the list was emptied.
  EXPECT_EQ(1, reader.IsVisibleSeal(L"other"));
  EXPECT_EQ(QString(), reader.GetFrozenFields());
  EXPECT_EQ(0, CRF_DictConfig::CountLive());
  EXPECT_EQ(nullptr, reader.GetDataSpecConfig()->GetDataSpec(L"AGE"));
  EXPECT_TRUE(reader.GetDataSpecConfig()->m_InitializeScript.IsEmpty());
  EXPECT_EQ(vx_wstring(L"u1"), reader.MR_GetUserID());
}

TEST(ReaderSwitches, ReadOnlyRoundTripKeepsTheMode) {
  struct {
    int design;
    int perms[5];  // design, fill, sign, annotate, mark
  } cases[] = {{0, {0, 1, 1, 1, 1}}, {1, {1, 0, 0, 0, 0}}};
  for (const auto& c : cases) {
    CRF_Reader reader;
    // The mode is set before Reset, and the permissions expected afterwards are those of that
    // mode. Reset therefore keeps the design mode and sets the permissions from it, not from one
    // fixed set of defaults.
    reader.SetDesignMode(c.design);
    reader.Reset();
    // The second pass starts after read-only mode was turned off again, so it checks what comes
    // back. In design mode the five flags go 1,0,0,0,0, then all 0, then 1,0,0,0,0 again;
    // switching everything on would fail here.
    for (int pass = 0; pass < 2; ++pass) {
      int got[5] = {reader.m_bDesignPermission, reader.m_bFillPermission, reader.m_bSignPermission,
                    reader.m_bAnnotatePermission, reader.m_bMarkPermission};
      for (int i = 0; i < 5; ++i) EXPECT_EQ(c.perms[i], got[i]) << c.design << " " << i;
      EXPECT_EQ(0, reader.IsReadOnlyMode());
      reader.SetReadOnlyMode(1);
      EXPECT_EQ(1, reader.IsReadOnlyMode());
      // The flags are 0 or 1, so a sum of 0 means that all five are off.
      EXPECT_EQ(0, reader.m_bDesignPermission + reader.m_bFillPermission +
                       reader.m_bSignPermission + reader.m_bAnnotatePermission +
                       reader.m_bMarkPermission);
      reader.SetReadOnlyMode(0);
    }
  }
}

TEST(ReaderSwitches, HighlightsRepaintOnlyOnChange) {
  std::string path = docfix::WriteDoc("switches_highlight.pdf", {""}, {});
  docfix::open_doc open(path);
  ASSERT_NE(open.doc, nullptr);
  CRF_Reader& reader = open.reader;
  // The repaint steps need a current document, as it is the view of that document that gets
  // invalidated.
  reader.SetCurrentDocumentIndex(0);
  // Opening the document may already have invalidated the view, so the counts below are taken
  // relative to this point.
  size_t base = open.view->invalidated.size();
  struct {
    const char* what;
    std::function<void()> set;
    // A running total since the start, not the number for one step. The steps build on each other
    // and must keep their order: 0, 1, 1, 2, 2, 3, 3, where a repeated number means that the call
    // changed nothing and caused no repaint.
    size_t repaints;
  } steps[] = {
      {"same colour", [&] { reader.SetHighlightColor(reader.m_HighlightColor); }, 0},
      {"new colour", [&] { reader.SetHighlightColor(0x123456); }, 1},
      {"new colour again", [&] { reader.SetHighlightColor(0x123456); }, 1},
      {"highlight off", [&] { reader.EnableHighlight(0); }, 2},
      {"still off", [&] { reader.EnableHighlight(0); }, 2},
      {"required on", [&] { reader.EnableRequiredHighlight(1); }, 3},
      {"mark colour same", [&] { reader.SetMarkHighlightColor(reader.m_MarkHighlightColor); }, 3},
  };
  for (const auto& s : steps) {
    s.set();
    EXPECT_EQ(base + s.repaints, open.view->invalidated.size()) << s.what;
  }
  EXPECT_EQ(0x123456u, reader.m_HighlightColor);
  // Without a current document the value still changes.
  reader.SetCurrentDocumentIndex(-1);
  reader.SetSignatureHighlightColor(0x010203);
  EXPECT_EQ(0x010203u, reader.m_SignatureHighlightColor);
  // The signature colour did change, but with no current document there was nothing to repaint, so
  // the total stays at 3.
  EXPECT_EQ(base + 3, open.view->invalidated.size());
}

TEST(ReaderUser, SetUserInfoTable) {
  // All rows run on one reader, so each expects what the rows before it left behind. A missing id
  // or name is emptied, while roles stay unless an array is given. A number or true becomes text
  // for the id and name ("42", "true"), but inside the roles array the 3 is dropped along with the
  // empty string.
  struct {
    const char* json;
    const char* id;
    const char* name;
    QStringList roles;
  } steps[] = {
      {R"({"user_id":"u1","user_name":"Ann","user_roles":["CRA","",3,"PI"]})",
       "u1",
       "Ann",
       {"CRA", "PI"}},
      {R"({"user_name":"Bob"})", "", "Bob", {"CRA", "PI"}},  // roles kept, id emptied
      {R"(["u9"])", "", "Bob", {"CRA", "PI"}},               // not an object: nothing
      {"{broken", "", "Bob", {"CRA", "PI"}},                 // not JSON: nothing
      {"", "", "Bob", {"CRA", "PI"}},                        // empty: nothing
      {R"({"user_id":42,"user_name":true,"user_roles":"DM"})", "42", "true", {"CRA", "PI"}},
      {R"({"user_id":"u2","user_roles":[]})", "u2", "", {}},
  };
  CRF_Reader reader;
  for (const auto& s : steps) {
    reader.SetUserInfo(QString::fromUtf8(s.json));
    EXPECT_EQ(vx_wstring::FromUTF8(s.id), reader.MR_GetUserID()) << s.json;
    EXPECT_EQ(vx_wstring::FromUTF8(s.name), reader.MR_GetUserName()) << s.json;
    EXPECT_EQ(s.roles, reader.GetUserRoles()) << s.json;
  }
  // The output is compared as text, so the spaces around the colon count. An emptied role list is
  // still written, as [].
  QString info = reader.GetUserInfo();
  EXPECT_TRUE(info.contains(QStringLiteral("\"user_roles\" : []"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("\"user_id\" : \"u2\""))) << info.toStdString();
}

TEST(ReaderUser, CachedCertificatePasswordServesOnlyItsUser) {
  CRF_Reader reader;
  reader.SetCachePass(1);
  reader.SetCachePassForOthers(1);  // kept, but never lets a password cross users
  reader.SetUserInfo(QStringLiteral(R"({"user_id":"alice"})"));
  // The password is stored while alice is the user and belongs to her alone.
  reader.CacheCertPassword(L"cert1", L"secret");
  vx_wstring got;
  EXPECT_TRUE(reader.GetCachedCertPassword(L"cert1", got));
  EXPECT_EQ(vx_wstring(L"secret"), got);
  reader.GetSealStore()->SetSealPassword(L"seal1", "pfx-secret");
  reader.SetUserInfo(QStringLiteral(R"({"user_id":"bob"})"));
  EXPECT_EQ(1, reader.IsCachePassForOthers());
  EXPECT_EQ(reader.GetSealStore()->GetSealPassword(L"seal1"), "");  // seal passwords go too
  // Emptied first, so that the check after the failed lookup shows that no password was written
  // into it.
  got = vx_wstring();
  EXPECT_FALSE(reader.GetCachedCertPassword(L"cert1", got));
  EXPECT_TRUE(got.IsEmpty());
  // Back to alice: the cache was cleared on the change, nothing comes back.
  reader.SetUserInfo(QStringLiteral(R"({"user_id":"alice"})"));
  EXPECT_FALSE(reader.GetCachedCertPassword(L"cert1", got));
  // The same user set again keeps the cache.
  reader.CacheCertPassword(L"cert1", L"secret2");
  // The name differs but the id does not. The cache is cleared on a change of user_id, not on a
  // change of the JSON text.
  reader.SetUserInfo(QStringLiteral(R"({"user_id":"alice","user_name":"A"})"));
  EXPECT_TRUE(reader.GetCachedCertPassword(L"cert1", got));
  // Caching off: nothing is kept or given.
  reader.SetCachePass(0);
  EXPECT_FALSE(reader.GetCachedCertPassword(L"cert1", got));
}

TEST(ReaderMarks, SortedWithoutDuplicatesEmptyWhenNone) {
  std::string path = docfix::WriteDoc("switches_marks.pdf", {""}, {});
  docfix::open_doc open(path);
  ASSERT_NE(open.doc, nullptr);
  CRF_Reader& reader = open.reader;
  reader.SetCurrentDocumentIndex(0);
  size_t base = open.view->invalidated.size();
  // No marks give an empty string, not an empty JSON list.
  EXPECT_EQ(QString(), reader.GetMarks());
  reader.AddMark(QStringLiteral("b"));
  reader.AddMark(QStringLiteral("a"));
  reader.AddMark(QStringLiteral("a"));
  reader.AddMark(QString());
  EXPECT_EQ(QStringLiteral("[ \"a\", \"b\" ]\n"), reader.GetMarks());
  // Four calls gave three repaints although the list gained only two marks, so repaints can't be
  // used to count marks.
  EXPECT_EQ(base + 3, open.view->invalidated.size());
  reader.RemoveMark(QStringLiteral("a"));
  EXPECT_EQ(QStringLiteral("[ \"b\" ]\n"), reader.GetMarks());
  reader.ClearMarks();
  EXPECT_EQ(QString(), reader.GetMarks());
  // Removing "a" and clearing the list add one repaint each: 3 + 2 = 5.
  EXPECT_EQ(base + 5, open.view->invalidated.size());
}

TEST(ReaderSwitches, FormClassListNeverFetchedWithoutUrl) {
  CRF_Reader reader;
  EXPECT_TRUE(reader.GetFormClassList().isEmpty());
  // Asked twice, so that something remembered from the first call would show as well.
  EXPECT_TRUE(reader.GetFormClassList().isEmpty());
  // The response starts non-empty, so finding it empty shows that the refused upload cleared it.
  vx_string response("x");
  EXPECT_EQ(0, reader.UploadFile(L"http://127.0.0.1/", L"/tmp/f", response));
  EXPECT_TRUE(response.IsEmpty());
}

}  // namespace
