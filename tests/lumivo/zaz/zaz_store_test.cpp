// The offline store: its tree and the names it refuses, whole-file writes
// and side files beside md5sum, remembered sign-ins, the catalogue, the
// subjects, and the file parameters and global data beside jq.
#include <json/json.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "framework/base/rf_file.h"
#include "framework/reader/rf_app.h"
#include "test_support.h"
#include "zaz/store/zaz_store.h"
#include "zaz_store_fixture.h"

namespace {

using zazstore::kServer;
using zazstore::ZazStoreTest;

// The last argument chooses between working out a path (0) and making its folders as well (1). The
// calls with 0 have to come before the first call with 1, or the check that no data folder exists
// would prove nothing. The expected paths also show the naming rules: the dots of the host become
// underscores, so trial.example.org is kept under trial_example_org, and a record name gains
// ".pdf" while an image keeps the name it was given.
TEST_F(ZazStoreTest, TreeIsMadeOnlyWhenAsked) {
  EXPECT_EQ(m_App + "/data/trial_example_org/u1/P1/records",
            ZAZ_GetRecordsPath(kServer, "u1", "P1", 0));
  EXPECT_EQ(m_App + "/data/trial_example_org/u1/P1/records/r.pdf",
            ZAZ_GetRecordFilePath(kServer, "u1", "P1", "r", 0));
  EXPECT_EQ(m_App + "/data/trial_example_org/u1/P1/images/Photo.JPG",
            ZAZ_GetImageRecordFilePath(kServer, "u1", "P1", "Photo.JPG", 0));
  EXPECT_FALSE(QFileInfo::exists(m_App + "/data"));
  // Reading below a folder that was never made gives empty bytes, so a reader needs no check for
  // the file first.
  EXPECT_TRUE(
      ZAZ_GetFileData(ZAZ_GetProjectPath(kServer, "u1", "P1", 0) + "/forms.json").isEmpty());

  // One call for the deepest folder makes each level above it too: host, user, project, then
  // records.
  ZAZ_GetRecordsPath(kServer, "u1", "P1", 1);
  EXPECT_EQ(QStringList({"trial_example_org", "trial_example_org/u1", "trial_example_org/u1/P1",
                         "trial_example_org/u1/P1/records"}),
            Tree());
  // Qt reports the owner's rights a second time as those of the current user, so both sets are
  // listed. The comparison is for equality, so a right granted to the group or to others would
  // fail it as well.
  EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser,
            QFileInfo(m_App + "/data").permissions());

  // One host, one folder, whatever the scheme, port or path.
  const char* same[] = {"http://trial.example.org", "https://trial.example.org:1/x?y=1",
                        "HTTP://user@trial.example.org/"};
  // The third URL also carries a user part and an upper-case scheme, and neither may reach the
  // folder name.
  for (const char* url : same)
    EXPECT_EQ(ZAZ_GetServerPath(kServer, 0), ZAZ_GetServerPath(url, 0)) << url;
}

// A refused name gives an empty path even though creation is asked for with 1. The proof is in the
// two snapshots: the tree is listed before the refused calls and must be the same after them.
TEST_F(ZazStoreTest, UnsafeNamesAndHostlessServersAreRefused) {
  // A good tree has to exist first, so that a stray folder would stand out against it and the
  // project calls below fail for the name alone.
  ZAZ_GetProjectPath(kServer, "u", "p", 1);
  const QStringList before = Tree();
  // None of these can serve as one path component: nothing at all, the two dot names, a climb to
  // the parent, an absolute path, both kinds of separator, and an embedded NUL, at which a C
  // string would end.
  const QString bad[] = {"", ".", "..", "../x", "/etc", "a/b", "a\\b", QString("a") + QChar(0)};
  for (const QString& name : bad) {
    EXPECT_EQ(QString(), ZAZ_GetUserPath(kServer, name, 1)) << name.toStdString();
    EXPECT_EQ(QString(), ZAZ_GetProjectPath(kServer, name, "p", 1)) << name.toStdString();
    EXPECT_EQ(QString(), ZAZ_GetProjectPath(kServer, "u", name, 1)) << name.toStdString();
    EXPECT_EQ(QString(), ZAZ_GetRecordFilePath(kServer, "u", "p", name, 1)) << name.toStdString();
    EXPECT_EQ(QString(), ZAZ_GetTrialRecordFilePath(kServer, "u", "p", name, 1));
    EXPECT_EQ(QString(), ZAZ_GetImageRecordFilePath(kServer, "u", "p", name, 1));
    // The sign-in store applies the same rule to the user name, since the name becomes part of its
    // key.
    EXPECT_FALSE(ZAZ_SetUserPasswordByStore(kServer, name, "pw", 1)) << name.toStdString();
  }
  const char* hostless[] = {"", "trial.example.org", "file:///tmp", "http://"};
  for (const char* url : hostless) {
    EXPECT_EQ(QString(), ZAZ_GetServerPath(url, 1)) << url;
    EXPECT_EQ(QString(), ZAZ_GetProjectPath(url, "u", "p", 1)) << url;
    EXPECT_FALSE(ZAZ_SetUserPasswordByStore(url, "u", "pw", 1)) << url;
  }
  EXPECT_EQ(before, Tree());
  EXPECT_FALSE(QFileInfo::exists(m_App + "/etc"));
  // This is where "../x" would land if it were taken as a user name: data/trial_example_org/../x
  // is data/x.
  EXPECT_FALSE(QFileInfo::exists(m_App + "/data/x"));

  // The tool refuses them too and writes nothing.
  int code = 0;
  // The arguments are server, user, project, file name and source, so the bad name is the user
  // here and the file name in the next call.
  Cli("put https://h ../x p forms.json /dev/null - 2>/dev/null", &code);
  EXPECT_NE(0, code);
  Cli("put https://h u p ../../x.json /dev/null - 2>/dev/null", &code);
  EXPECT_NE(0, code);
  // From data/h/u/p the name ../../x.json leads to data/h/x.json, so that is the place to look.
  EXPECT_FALSE(QFileInfo::exists(m_App + "/data/h/x.json"));
  EXPECT_FALSE(QFileInfo::exists(m_App + "/data/x.json"));
}

// Destroying the application that the fixture made leaves the store without a root. The paths must
// then come out empty instead of turning into something relative to the working directory.
TEST_F(ZazStoreTest, NoApplicationFolderNoStore) {
  CRF_App::Destroy();
  const QString cwdData = QDir::currentPath() + "/data";
  // The working directory may hold a data folder of its own, so the test compares before and after
  // rather than expecting none.
  const bool existed = QFileInfo::exists(cwdData);
  EXPECT_EQ(QString(), ZAZ_GetDataPath(1));
  EXPECT_EQ(QString(), ZAZ_GetRecordsPath(kServer, "u", "p", 1));
  // An empty path is what a refused lookup returns, so a caller that passes it straight on must
  // get a failure here.
  EXPECT_FALSE(ZAZ_SetFileData(QString(), "x"));
  EXPECT_FALSE(ZAZ_SetUserPasswordByStore(kServer, "u", "pw", 1));
  EXPECT_EQ(existed, QFileInfo::exists(cwdData));
}

TEST_F(ZazStoreTest, WritesAreWholeAndSideFilesFollowGoodWrites) {
  // The folder is made first because a write does not make it, as the case with the missing folder
  // further down shows.
  const QString folder = ZAZ_GetProjectPath(kServer, "u", "p", 1);
  const QString path = folder + "/forms.json";
  EXPECT_TRUE(ZAZ_SetFileData(path, "[1]\n"));
  // Empty bytes are refused and keep the file.
  EXPECT_FALSE(ZAZ_SetFileData(path, QByteArray()));
  EXPECT_EQ(QByteArray("[1]\n"), ZAZ_GetFileData(path));

  // The digest of the very bytes just written, so it is the value that the side file must hold.
  const QString md5 = ZAZ_GetMd5(QByteArray("[1]\n"));
  // The rows run in order on the same file and depend on what the earlier ones left. The first
  // writes the file and its side file, and the next three only vary the digest asked for. An empty
  // digest calls for an update whatever is stored, and the comparison is exact: upper case or a
  // line end in the side file counts as different.
  struct Row {
    const char* what;
    std::function<void()> setUp;
    QString md5;
    bool needed;
  } rows[] = {
      {"empty md5", [&] { ZAZ_UpdateFile(path, "[1]\n", md5); }, QString(), true},
      {"same md5", [] {}, md5, false},
      {"other md5", [] {}, ZAZ_GetMd5(QByteArray("x")), true},
      {"upper case", [] {}, md5.toUpper(), true},
      {"side file with a line end", [&] { Write(path + ".md5", md5.toUtf8() + "\n"); }, md5, true},
      {"side file removed", [&] { ZAZ_SetFileMd5(path, QString()); }, md5, true},
      {"file lost, side file kept",
       [&] {
         // Both files are written again and then only the main one is removed. A side file that
         // still matches must not hide that the file itself is gone.
         ZAZ_UpdateFile(path, "[1]\n", md5);
         QFile::remove(path);
       },
       md5, true},
  };
  for (Row& r : rows) {
    // The state has to be prepared before the question is put, and rows with an empty function
    // keep the state of the row before.
    r.setUp();
    EXPECT_EQ(r.needed, ZAZ_IsUpdateNeeded(path, r.md5)) << r.what;
  }

  // A write that fails (its folder is missing) leaves no side file behind.
  const QString lost = folder + "/missing/forms.json";
  EXPECT_FALSE(ZAZ_UpdateFile(lost, "[]\n", md5));
  EXPECT_FALSE(QFileInfo::exists(lost + ".md5"));
  EXPECT_TRUE(ZAZ_IsUpdateNeeded(lost, md5));

  // Empty bytes give an empty digest, while two empty texts give the MD5 of empty input. With two
  // texts the digest covers them joined: "a" and "bc" give the well-known MD5 of "abc".
  struct Md5Row {
    QString got, want;
  } md5s[] = {
      {ZAZ_GetMd5(QByteArray()), QString()},
      {ZAZ_GetMd5(QString(), QString()), "d41d8cd98f00b204e9800998ecf8427e"},
      {ZAZ_GetMd5(QString("a"), QString("bc")), "900150983cd24fb0d6963f7d28e17f72"},
  };
  for (const Md5Row& r : md5s) EXPECT_EQ(r.want, r.got);
}

TEST_F(ZazStoreTest, SideFilesEqualMd5sum) {
  if (!vxtest::RequireTool("md5sum")) return;
  const std::string dir = vxtest::ScratchDir();
  const std::string forms = dir + "/forms.json";
  ASSERT_TRUE(vxtest::WriteFile(forms, "[{\"RZBH\":\"F1\",\"version\":2}]\n"));
  // The length is passed because a C string would end at the first NUL. The 12 bytes are nine of
  // text, the NUL, 0xff and the literal's own terminator, so the digest is also checked on binary
  // content.
  ASSERT_TRUE(vxtest::WriteFile(dir + "/t.pdf", std::string("%PDF-1.4\n\0\xff", 12)));
  // Starting at 1 keeps a command that never set the code from passing for a success.
  int code = 1;
  Cli("put " + kServer.toStdString() + " u p forms.json " + forms + " -", &code);
  EXPECT_EQ(0, code);
  // The forms folder is made here so that the next command cannot fail merely because its target
  // folder is missing.
  ZAZ_GetFormsPath(kServer, "u", "p", 1);
  Cli("put " + kServer.toStdString() + " u p forms/t.pdf " + dir + "/t.pdf -", &code);
  EXPECT_NE(0, code);  // a name with a separator is refused
  Cli("put " + kServer.toStdString() + " u p t.pdf " + dir + "/t.pdf -", &code);
  EXPECT_EQ(0, code);
  for (const char* name : {"forms.json", "t.pdf"}) {
    const QString path = ZAZ_GetProjectPath(kServer, "u", "p", 0) + "/" + name;
    std::string sum, side;
    // md5sum prints 32 hex digits and then the file name, so the first 32 characters are the
    // digest. The side file must be those digits alone, without a line end.
    ASSERT_EQ(0, vxtest::RunCommand("md5sum " + vxtest::ShellQuote(path.toStdString()), &sum));
    ASSERT_TRUE(vxtest::ReadFile(path.toStdString() + ".md5", &side));
    EXPECT_EQ(32u, side.size()) << name;
    EXPECT_EQ(sum.substr(0, 32), side) << name;
    // The side file's text is handed back as the wanted digest, which closes the circle between
    // what put wrote and what needs-update reads.
    EXPECT_EQ("needed=0\n",
              Cli("needs-update " + kServer.toStdString() + " u p " + name + " " + side))
        << name;
  }
}

TEST_F(ZazStoreTest, UnreadableListIsKeptAside) {
  const QString folder = ZAZ_GetProjectPath(kServer, "u", "p", 1);
  struct Row {
    const char* what;
    QByteArray bytes;
    bool aside;
    int entries;
  } rows[] = {
      {"list", "[{\"a\":1},{\"b\":2}]", false, 2},
      {"garbage", "[{\"a\":1},", true, 0},
      {"object", "{\"a\":1}", true, 0},
      {"deep", QByteArray(100000, '['), true, 0},
  };
  // Each row starts in a folder that was emptied and made again, so the count of files set aside
  // belongs to that row alone. The row of 100000 opening brackets checks that very deep nesting is
  // treated as unreadable too, without exhausting the stack.
  for (const Row& r : rows) {
    QDir(folder).removeRecursively();
    ZAZ_GetProjectPath(kServer, "u", "p", 1);
    const QString path = folder + "/subjects.json";
    ASSERT_TRUE(Write(path, r.bytes));
    Json::Value list;
    // The call succeeds even for unreadable bytes: the caller gets an empty list to go on with,
    // and the old content is kept in a second file whose name starts with
    // "subjects.json.unreadable-".
    EXPECT_TRUE(ZAZ_ReadListForUpdate(path, list)) << r.what;
    EXPECT_EQ(static_cast<unsigned>(r.entries), list.size()) << r.what;
    const QStringList aside = QDir(folder).entryList({"subjects.json.unreadable-*"}, QDir::Files);
    EXPECT_EQ(r.aside ? 1 : 0, aside.size()) << r.what;
    if (r.aside && !aside.isEmpty()) {
      EXPECT_EQ(r.bytes, ZAZ_GetFileData(folder + "/" + aside[0]));
    }
  }
}

TEST_F(ZazStoreTest, RememberedSignIns) {
  // The type starts at -1 so that the 0 for an unknown user is seen to be written by the call.
  int type = -1;
  EXPECT_EQ(QString(), ZAZ_GetUserPasswordByStore(kServer, "nobody", type));
  EXPECT_EQ(0, type);
  ASSERT_TRUE(ZAZ_SetUserPasswordByStore(kServer, "alice", "Pa55-w0rd", 2));
  ASSERT_TRUE(ZAZ_SetUserPasswordByStore(kServer, "bob", "other", 1));
  // Same host and user as the first call, with another scheme and a trailing slash, so it replaces
  // alice's entry instead of adding one.
  ASSERT_TRUE(ZAZ_SetUserPasswordByStore("http://trial.example.org/", "alice", "Second-pw", 5));
  const char* urls[] = {"https://trial.example.org", "http://trial.example.org:81/a/b",
                        "HTTPS://TRIAL.example.org"};
  for (const char* url : urls) {
    // Reset on each round, or the 5 from the round before would pass for an answer.
    type = -1;
    EXPECT_EQ(QStringLiteral("Second-pw"), ZAZ_GetUserPasswordByStore(url, "alice", type)) << url;
    EXPECT_EQ(5, type) << url;
  }
  EXPECT_EQ(QStringLiteral("other"), ZAZ_GetUserPasswordByStore(kServer, "bob", type));
  EXPECT_EQ(1, type);
  EXPECT_EQ(QString(), ZAZ_GetUserPasswordByStore("https://elsewhere.org", "alice", type));
  EXPECT_EQ(0, type);

  const QString path = ZAZ_GetDataPath(0) + "/user.dat";
  const ZAZ_Dict cache = ZAZ_GetUserCacheDict(ZAZ_GetFileData(path));
  // Entries are keyed by host folder and user joined with a bar. Three calls leave two keys
  // because the third replaced the first.
  EXPECT_EQ(QStringList({"trial_example_org|alice", "trial_example_org|bob"}), cache.keys());
  EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                QFileDevice::WriteUser,
            QFileInfo(path).permissions());
  std::string out;
  // grep ends with 1 when it ran and matched no line, and with 2 on an error, so this shows that
  // the file exists and holds neither the passwords nor the word "password" as plain text.
  EXPECT_EQ(1, vxtest::RunCommand("grep -c -e Second-pw -e Pa55 -e password " +
                                      vxtest::ShellQuote(path.toStdString()),
                                  &out));

  // The tool recalls what the library remembered.
  EXPECT_EQ("password=other\nuser_type=1\n", Cli("recall http://trial.example.org:9/ bob"));
  EXPECT_EQ("password=\nuser_type=0\n", Cli("recall http://trial.example.org:9/ carol"));

  // user.json gives the display name.
  const QString user = ZAZ_GetUserPath(kServer, "alice", 1);
  struct Row {
    QByteArray json;
    const char* name;
  } rows[] = {{"{\"real_name\":\"\xe6\x9d\x8e\"}", "\xe6\x9d\x8e"},
              {"{\"real_name\":12}", "12"},
              {"[\"x\"]", ""},
              {"{\"other\":1}", ""}};
  // A number is turned into text, while a root that is not an object or a missing member gives an
  // empty name.
  for (const Row& r : rows) {
    ASSERT_TRUE(Write(user + "/user.json", r.json));
    EXPECT_EQ(QString::fromUtf8(r.name), ZAZ_GetUserName(kServer, "alice")) << r.json.data();
  }
}

TEST_F(ZazStoreTest, CatalogueLookups) {
  const QByteArray projects =
      R"([null, 5, {"project_id":"A","centers":[{"CENTID":"c1"},3,{"CENTID":"c2"}],
           "trial_group":"a;b;"},
          {"project_id":"A","centers":[{"CENTID":"other"}],"trial_group":"z"},
          {"project_id":12,"centers":{}}, {"project_id":"E","trial_group":""}])";
  // The null and the 5 are dropped, which leaves the four objects.
  EXPECT_EQ(4, ZAZ_GetProjectList(projects).size());
  // Two projects have the identifier A and the first one wins, so "z" is never seen.
  EXPECT_EQ(QStringLiteral("a;b;"), ZAZ_GetProject(projects, "A").value("trial_group").toString());
  EXPECT_EQ(2, ZAZ_GetProjectCenterList(projects, "A").size());
  EXPECT_EQ(QStringLiteral("c2"),
            ZAZ_GetProjectCenterList(projects, "A")[1].value("CENTID").toString());
  // The split keeps the empty piece after the last semicolon, so "a;b;" gives three groups. An
  // empty text, as in project E, gives no group at all rather than one empty group.
  EXPECT_EQ(QStringList({"a", "b", ""}), ZAZ_GetProjectTrialGroupList(projects, "A"));
  // The identifier is the number 12 in the JSON and is found by its text. Its centers member is an
  // object and not an array, so it counts as no centers.
  EXPECT_FALSE(ZAZ_GetProject(projects, "12").isEmpty());
  EXPECT_TRUE(ZAZ_GetProjectCenterList(projects, "12").isEmpty());
  EXPECT_TRUE(ZAZ_GetProjectTrialGroupList(projects, "E").isEmpty());
  EXPECT_TRUE(ZAZ_GetProject(projects, "a").isEmpty());
  EXPECT_TRUE(ZAZ_GetProject("{broken", "A").isEmpty());

  const QString folder = ZAZ_GetProjectPath(kServer, "u", "p", 1);
  const char* forms_json = R"J([
      {"RZBH":"F","version":2,"n":1,"init_script":{"script":"i()"},"verify_scripts":[]},
      {"RZBH":"F","version":2.0,"n":2,"init_script":"plain"},
      {"RZBH":"F","version":"2","n":3},
      {"RZBH":"G","version":"2.0","n":4,"control_script":{"script":"c()"}}])J";
  ASSERT_TRUE(ZAZ_SetFileData(folder + "/forms.json", forms_json));
  struct Row {
    const char *code, *version;
    int n;  // 0: not found
  } rows[] = {{"F", "2", 1}, {"G", "2.0", 4}, {"G", "2", 0}, {"f", "2", 0}, {"F", "", 0}};
  // Versions are compared as text. The string "2.0" of form G stays as it is and is not found by
  // "2", whereas the number 2.0 of form F has become "2".
  for (const Row& r : rows) {
    const ZAZ_Dict form = ZAZ_GetForm(kServer, "u", "p", r.code, r.version);
    EXPECT_EQ(r.n, form.value("n").toInt()) << r.code << " " << r.version;
  }
  const ZAZ_DictList forms = ZAZ_GetFormList(ZAZ_GetFileData(folder + "/forms.json"));
  ASSERT_EQ(4, forms.size());
  // A script held in an object gives its inner text, and an array is written out as JSON with a
  // line end. A plain string for init_script and an absent verify_scripts both read as empty.
  EXPECT_EQ(QStringLiteral("i()"), forms[0].value("init_script").toString());
  EXPECT_EQ(QStringLiteral("[]\n"), forms[0].value("verify_scripts").toString());
  EXPECT_EQ(QString(), forms[1].value("init_script").toString());
  EXPECT_EQ(QString(), forms[1].value("verify_scripts").toString());
  EXPECT_EQ(QStringLiteral("c()"), forms[3].value("control_script").toString());
  // Versions 2, 2.0 and "2" all answer "2"; the first wins.
  for (int i = 0; i < 3; i++) EXPECT_EQ("2", forms[i].value("version").toString()) << i;

  const ZAZ_DictList dvp = ZAZ_CheckFetchDVPList(
      R"([{"dvp_no":3,"script":"a"},{"dvp_no":2.5,"script":"b"},{"dvp_no":1234567.0,"script":"c"},
          {"dvp_no":true,"script":"d"},{"dvp_no":"x9","script":"e"},{"dvp_no":1,"script":7},
          {"script":"f"}, null])");
  QStringList got;
  for (const ZAZ_Dict& item : dvp)
    got << item.value("dvp_no").toString() + ":" + item.value("script").toString();
  // Numbers are written with six significant digits, so 1234567 becomes 1.23457e+06. A boolean or
  // absent dvp_no leaves the number empty but keeps the item, while the item whose script is the
  // number 7 is dropped, as is the null.
  EXPECT_EQ(QStringList({"3:a", "2.5:b", "1.23457e+06:c", ":d", "x9:e", ":f"}), got);
}

TEST_F(ZazStoreTest, Subjects) {
  const QByteArray list = R"([
      {"dm_id":"1","is_modified":"1","tc_id":"t","trial_group":"g"},
      {"dm_id":"2","is_modified":true,"tc_id":"","trial_group":"g"},
      {"dm_id":"3","tc_id":[1],"trial_group":"g"},
      {"dm_id":7,"is_modified":0.9,"tc_id":"t","trial_group":"h"},
      {"name":"no id","is_modified":2}, 5, null])";
  struct Row {
    bool onlyModified, filter;
    const char *tc, *group;
    QStringList ids;
  } rows[] = {
      {false, false, "", "", {"1", "2", "3", "7", ""}},
      {true, false, "", "", {"1", "2", ""}},
      {false, true, "", "g", {"2", "3"}},
      {false, true, "t", "g", {"1"}},
      {true, true, "t", "h", {}},
  };
  // "1", true and 2 count as modified, but 0.9 does not, which is why the last row finds nothing.
  // With the filter on, both texts must match exactly, and an empty tc matches an empty tc_id as
  // well as one that is an array.
  for (const Row& r : rows) {
    QStringList ids;
    for (const ZAZ_Dict& s : ZAZ_GetSubjectList(list, r.onlyModified, r.filter, r.tc, r.group))
      ids << s.value("dm_id").toString();
    EXPECT_EQ(r.ids, ids) << r.onlyModified << r.filter << r.tc << r.group;
  }

  const QString folder = ZAZ_GetProjectPath(kServer, "u", "p", 1);
  ASSERT_TRUE(ZAZ_SetFileData(folder + "/subjects.json", list));
  EXPECT_EQ(QStringLiteral("h"), ZAZ_GetSubject(kServer, "u", "p", "7").value("trial_group"));
  // An empty identifier must not pick the subject without one.
  EXPECT_TRUE(ZAZ_GetSubject(kServer, "u", "p", "").isEmpty());
  EXPECT_TRUE(ZAZ_GetSubject(kServer, "u", "p", "8").isEmpty());

  ZAZ_DictList subjects = ZAZ_GetSubjectList(list, false, false, "", "");
  // An empty subject has no dm_id, and neither has the entry at index 4. The two must not be taken
  // for a match, so that entry keeps its 2 and gets no date.
  ZAZ_SetSubjectModified(subjects, ZAZ_Dict(), true);
  EXPECT_FALSE(subjects[4].contains("modify_date"));
  EXPECT_EQ(2, subjects[4].value("is_modified").toInt());
  ZAZ_SetSubjectModified(subjects, ZAZ_Dict{{"dm_id", "3"}}, true);
  EXPECT_EQ(1, subjects[2].value("is_modified").toInt());
  const QString stamped = subjects[2].value("modify_date").toString();
  EXPECT_EQ(23, stamped.size());
  // Clearing the mark resets is_modified but leaves the date from the earlier marking.
  ZAZ_SetSubjectModified(subjects, ZAZ_Dict{{"dm_id", "3"}}, false);
  EXPECT_EQ(0, subjects[2].value("is_modified").toInt());
  EXPECT_EQ(stamped, subjects[2].value("modify_date").toString());

  EXPECT_EQ(QByteArray("[]\n"), ZAZ_SyncSubjectByEnv("[]", ZAZ_Dict()));
  EXPECT_EQ(QByteArray(), ZAZ_SyncSubjectByEnv("{}", ZAZ_Dict()));
  // Each object gets the four dm_ members, empty where the environment has no value, and the
  // number 3 becomes text. The null turns into an object with just these members, while the 5
  // stays as it was.
  EXPECT_EQ(
      QByteArray("[{\"dm_DosingPeriod\":\"P\",\"dm_PeriodIndex\":\"\",\"dm_VISITNAME\":"
                 "\"\",\"dm_VISITNUM\":\"3\",\"x\":1},{\"dm_DosingPeriod\":\"P\","
                 "\"dm_PeriodIndex\":\"\",\"dm_VISITNAME\":\"\",\"dm_VISITNUM\":\"3\"},5]\n"),
      ZAZ_SyncSubjectByEnv("[{\"x\":1},null,5]", ZAZ_Dict{{"VISITNUM", 3}, {"period_name", "P"}}));
  // An empty subject is written as null, but an empty list stays a list.
  EXPECT_EQ(QByteArray("null\n"), ZAZ_GetSubjectJson(ZAZ_Dict()));
  EXPECT_EQ(QByteArray("[]\n"), ZAZ_GetSubjectListJson(ZAZ_DictList()));
}

TEST_F(ZazStoreTest, FileParametersAndGlobalData) {
  ZAZ_Dict record;
  // SITEID is taken from the first dictionary and CENTID from the second; the values marked wrong
  // sit in the other one. The record is changed by the call: it goes in empty and comes back with
  // 13 members.
  QMap<QString, QString> params =
      ZAZ_MakeFileParams(ZAZ_Dict{{"CENTID", "wrong"}, {"SITEID", "S"}},
                         ZAZ_Dict{{"SITEID", "wrong"}, {"CENTID", "C"}}, "g", ZAZ_Dict(), record);
  EXPECT_EQ(23, params.size());
  EXPECT_EQ(13, record.size());
  EXPECT_EQ(QStringLiteral("S"), params.value("SITEID"));
  EXPECT_EQ(QStringLiteral("C"), params.value("CENTID"));
  ZAZ_Dict record2{{"gcp_form_type", "F"}, {"VISITNUM", 3}, {"centralized_sampling", true}};
  params = ZAZ_MakeFileParams(ZAZ_Dict(), ZAZ_Dict(), "", ZAZ_Dict(), record2);
  // The record's gcp_form_type comes out under the name form_type, and numbers and booleans become
  // text.
  EXPECT_EQ(QStringLiteral("F"), params.value("form_type"));
  EXPECT_EQ(QStringLiteral("3"), params.value("VISITNUM"));
  EXPECT_EQ(QStringLiteral("true"), params.value("centralized_sampling"));
  EXPECT_FALSE(params.contains("gcp_form_type"));

  ZAZ_Dict empty;
  const QByteArray json = ZAZ_MakeGlobalDataJson(ZAZ_Dict(), ZAZ_Dict(), "", ZAZ_Dict(), empty);
  EXPECT_EQ(10, empty.size());
  EXPECT_TRUE(json.contains("\"file_SequenceTime\":\"00:00\""));
  EXPECT_TRUE(json.contains("\"file_TimeWindow\":\"0\""));
  struct Row {
    QVariant spot, window;
    const char *time, *sixtieths;
  } rows[] = {{600, "150", "10:00", "2"},
              {61, 59, "01:01", "0"},
              {-61, -150, "-01:01", "-2"},
              {6000, "x", "100:00", "0"},
              {"90", 60, "01:30", "1"}};
  // The spot is split by sixty into two parts of at least two digits with the sign in front: 61
  // gives 01:01, -61 gives -01:01 and 6000 gives 100:00. The window is divided by sixty and cut
  // towards zero, so 150 gives 2, 59 gives 0 and -150 gives -2. Text that is no number counts as
  // 0.
  for (const Row& r : rows) {
    ZAZ_Dict rec{{"time_spot", r.spot}, {"time_window", r.window}};
    const QByteArray out = ZAZ_MakeGlobalDataJson(ZAZ_Dict(), ZAZ_Dict(), "", ZAZ_Dict(), rec);
    EXPECT_TRUE(out.contains(QByteArray("\"file_SequenceTime\":\"") + r.time + "\"")) << out.data();
    EXPECT_TRUE(out.contains(QByteArray("\"file_TimeWindow\":\"") + r.sixtieths + "\""))
        << out.data();
  }
}

// The tool's global data and file parameters beside jq: member count, all
// strings, and the text equal to jq's own sorted compact form.
TEST_F(ZazStoreTest, GlobalDataBesideJq) {
  if (!vxtest::RequireTool("jq")) return;
  const std::string dir = vxtest::ScratchDir();
  ASSERT_TRUE(vxtest::WriteFile(dir + "/subject.json",
                                "{\"NAME\":\"\xe5\xbc\xa0\xe4\xb8\x89 \\\"Zh\\\"\\n\",\"AGE\":42,"
                                "\"dm_id\":\"9\",\"SUBJID\":\"S1\"}"));
  ASSERT_TRUE(vxtest::WriteFile(dir + "/record.json",
                                "{\"time_spot\":600,\"time_window\":\"150\",\"VISITNUM\":2,"
                                "\"gcp_record_type\":\"1\",\"sequence\":0}"));
  // The order is that of the library call, with @ naming a file to read. The literal is broken
  // before the A because a hex escape would take it as a further digit.
  const std::string args =
      "'{\"STUDYID\":\"ST\"}' '{\"CENTID\":\"C\"}' "
      "'\xe7\xbb\x84"
      "A' @" +
      dir + "/subject.json @" + dir + "/record.json";
  int code = 1;
  const std::string global = Cli("global-data " + args, &code);
  ASSERT_EQ(0, code);
  ASSERT_TRUE(vxtest::WriteFile(dir + "/global.json", global));
  std::string out;
  ASSERT_EQ(0, vxtest::RunCommand("jq 'keys|length' " + dir + "/global.json", &out));
  EXPECT_EQ("53\n", out);
  out.clear();
  ASSERT_EQ(0, vxtest::RunCommand("jq '[.[]|type]|unique' -c " + dir + "/global.json", &out));
  EXPECT_EQ("[\"string\"]\n", out);
  out.clear();
  ASSERT_EQ(0, vxtest::RunCommand("jq -S -c . " + dir + "/global.json", &out));
  // jq sorts the keys and drops the spaces, so equality fixes the order, the escaping and the
  // final line end at once.
  EXPECT_EQ(out, global);
  // The subject has no SUBINI, so its SUBJID stands in for it. The spot of 600 and the window of
  // 150 give 10:00 and 2, as in the test above.
  const char* members[] = {"\"dm_NAME\":\"\xe5\xbc\xa0\xe4\xb8\x89 \\\"Zh\\\"\\n\"",
                           "\"dm_AGE\":\"42\"",
                           "\"dm_SUBINI\":\"S1\"",
                           ("\"dm_TrialGroup\":\"\xe7\xbb\x84"
                            "A\""),
                           "\"file_SequenceTime\":\"10:00\"",
                           "\"file_TimeWindow\":\"2\"",
                           "\"file_RecordIndex\":\"1\"",
                           "\"file_VISITNUM\":\"2\"",
                           "\"prj_STUDYID\":\"ST\"",
                           "\"prj_CENTID\":\"C\""};
  for (const char* m : members) EXPECT_NE(std::string::npos, global.find(m)) << m;
  // The subject's dm_id must not be passed on under any member name.
  EXPECT_EQ(std::string::npos, global.find("dm_id"));

  const std::string params = Cli("file-params " + args, &code);
  ASSERT_EQ(0, code);
  ASSERT_TRUE(vxtest::WriteFile(dir + "/params.json", params));
  out.clear();
  ASSERT_EQ(0, vxtest::RunCommand("jq 'keys|length' " + dir + "/params.json", &out));
  EXPECT_EQ("23\n", out);
  out.clear();
  ASSERT_EQ(0, vxtest::RunCommand("jq -S -c . " + dir + "/params.json", &out));
  EXPECT_EQ(out, params);
}

}  // namespace
