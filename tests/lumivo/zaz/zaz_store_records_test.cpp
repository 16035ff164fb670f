// The store's record lists: form records, trial records and image records
// through zazcli beside cmp and md5sum, the state each change leaves, the
// trial-record match, and writes that fail without leaving copies behind.
#include <unistd.h>

#include <json/json.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "framework/base/rf_json.h"
#include "framework/base/rf_scramble.h"
#include "test_support.h"
#include "zaz/store/zaz_store.h"
#include "zaz_store_fixture.h"

namespace {

using zazstore::kServer;
using zazstore::ZazStoreTest;

// Exercises the store's record lists through the zazcli tool and through direct ZAZ_ calls, then
// compares the returned entries with the list files and copied documents on disk.
// ZazRecordsTest::SetUp writes one template and a small form list that the form and trial tests
// build on. An add returns an entry whose taid or ea_id the later update, clear and remove calls
// use to find it again. A refused operation shows as an empty dictionary, or as null from the
// tool, and the tests then check that lists and folders are unchanged. Md5sum and Cmp give a
// second opinion from outside the store.
const std::string S = kServer.toStdString();

// Text that does not parse, or whose root is not an object, gives an empty dictionary. The tool's
// "null" therefore reads as empty, and so would a mistyped literal in a test.
ZAZ_Dict Dict(const std::string& json) {
  ZAZ_Dict dict;
  Json::Value root;
  if (ZAZ_ParseJson(QByteArray::fromStdString(json), root) && root.isObject())
    RF_JsonObjToDict(root, dict);
  return dict;
}

// md5sum prints 32 hex digits and then the file name, so the first 32 characters are the hash. A
// failed run gives an empty string, which cannot equal a real hash.
std::string Md5sum(const QString& path) {
  std::string out;
  if (vxtest::RunCommand("md5sum " + vxtest::ShellQuote(path.toStdString()), &out) != 0) return "";
  return out.substr(0, 32);
}

// cmp -s reports by exit status alone: 0 means identical bytes. A missing file gives another
// status and so counts as different.
bool Cmp(const QString& a, const QString& b) {
  return vxtest::RunCommand("cmp -s " + vxtest::ShellQuote(a.toStdString()) + " " +
                            vxtest::ShellQuote(b.toStdString())) == 0;
}

class ZazRecordsTest : public ZazStoreTest {
 protected:
  void SetUp() override {
    // The base set-up must run first, since it creates the application and clears the data folder
    // that the paths below lie in.
    ZazStoreTest::SetUp();
    m_Project = ZAZ_GetProjectPath(kServer, "u", "p", 1);
    const QString forms = ZAZ_GetFormsPath(kServer, "u", "p", 1);
    m_Template = forms + "/tpl.pdf";
    // The explicit length is needed because of the zero byte: 9 characters up to the first line
    // end, 2 raw bytes and 10 more make 21. Without it the array would end after 9.
    ASSERT_TRUE(ZAZ_SetFileData(m_Template, QByteArray("%PDF-1.4\n\x00\xff template\n", 21)));
    // F1 can be used. F2 names a template that does not exist, F3 has an empty name, and F4 climbs
    // out of the template folder. The trial test relies on all four.
    ASSERT_TRUE(ZAZ_SetFileData(
        m_Project + "/forms.json",
        R"([{"RZBH":"F1","version":"1","name":"Vitals","certified_name":"tpl.pdf","afid":"a1",
             "form_flags":3,"gcp_form_type":2},
            {"RZBH":"F2","version":"1","name":"NoTemplate","certified_name":"gone.pdf"},
            {"RZBH":"F3","version":"1","name":"","certified_name":"tpl.pdf"},
            {"RZBH":"F4","version":"1","name":"Escape","certified_name":"../forms.json"}])"));
  }
  ZAZ_Dict Entry(const std::string& out) { return Dict(out); }

  QString m_Project;
  QString m_Template;
};

// add -> update -> complete -> clear -> remove, through the tool.
TEST_F(ZazRecordsTest, FormRecordLifecycle) {
  if (!vxtest::RequireTool("md5sum") || !vxtest::RequireTool("cmp")) return;
  // Cli passes its arguments to a shell as written, so each JSON argument has to bring its own
  // single quotes.
  const std::string form =
      R"('{"RZBH":"F1","version":"1","name":"Vitals","certified_name":"tpl.pdf","afid":"a1","form_flags":3,"gcp_form_type":2}')";
  // Starts at 1 so that the 0 asserted below must come from the tool.
  int code = 1;
  const ZAZ_Dict added =
      Entry(Cli("add-record " + S + " u p tc9 " + form +
                    R"( '{"VISITNUM":2,"VISITNAME":"V2"}' '{"dm_id":"d1","NAME":"Li"}')",
                &code));
  ASSERT_EQ(0, code);
  const QString taid = added.value("taid").toString();
  ASSERT_EQ(32, taid.size());
  // Pins the number of keys in a new entry; a key added to or dropped from the entry changes this
  // figure.
  EXPECT_EQ(27, added.size());
  const QString file = ZAZ_GetRecordFilePath(kServer, "u", "p", taid, 0);
  EXPECT_TRUE(Cmp(m_Template, file));
  EXPECT_EQ(QString::fromStdString(Md5sum(file)), added.value("att_file_md5").toString());
  // Equal hashes mark a document that has not changed since it was added. The steps below use the
  // same comparison to tell modified from unmodified.
  EXPECT_EQ(added.value("att_file_md5"), added.value("new_md5"));
  EXPECT_TRUE(added.value("record_name").toString().startsWith("Vitals_"));
  // "Vitals_" takes 7 characters, which leaves 17, the length of a creation time to the
  // millisecond once its separators are removed.
  EXPECT_EQ(24, added.value("record_name").toString().size());
  EXPECT_EQ(3, added.value("form_flags").toInt());
  EXPECT_EQ(QStringLiteral("2"), added.value("VISITNUM").toString());
  const QString list = m_Project + "/local_records.json";
  EXPECT_EQ(Md5sum(list), ZAZ_GetFileMd5(list).toStdString());

  const std::string rec = "'{\"taid\":\"" + taid.toStdString() + "\"}'";
  // The expected state after each operation, in order; every step builds on the one before.
  // Updating with 0 marks the record modified and filled, updating with 1 also completes and dates
  // it, and clearing resets just the modified mark.
  struct Step {
    const char* op;
    const char* arg;
    int modified, fill, completed;
    bool dated;
  } steps[] = {
      {"update-record", " 0", 1, 1, 0, false},
      {"update-record", " 1", 1, 1, 1, true},
      {"update-record", " 1", 1, 1, 1, true},
      {"clear-record", "", 0, 1, 1, true},
  };
  QString completedAt;
  for (const Step& st : steps) {
    // The record is saved with new content before each update.
    if (std::string(st.op) == "update-record") {
      // The new bytes differ from the template, so new_md5 moves away from att_file_md5. Without
      // this write the hash comparison at the end of an update step would fail.
      ASSERT_TRUE(ZAZ_SetFileData(file, QByteArray("%PDF-1.4 saved ") + st.arg));
    }
    const ZAZ_Dict e = Entry(Cli(std::string(st.op) + " " + S + " u p " + rec + st.arg, &code));
    ASSERT_EQ(0, code) << st.op;
    EXPECT_EQ(st.modified, e.value("is_modified").toInt()) << st.op << st.arg;
    EXPECT_EQ(st.fill, e.value("fill_flag").toInt()) << st.op << st.arg;
    EXPECT_EQ(st.completed, e.value("is_completed").toInt()) << st.op << st.arg;
    const QString date = e.value("complete_date").toString();
    // 19 characters are a date and time to the second. Before completion the date is empty.
    EXPECT_EQ(st.dated ? 19 : 0, date.size()) << st.op << st.arg;
    if (st.dated && completedAt.isEmpty()) completedAt = date;
    if (st.dated) {
      EXPECT_EQ(completedAt, date) << "the first completion stays";
    }
    EXPECT_EQ(QString::fromStdString(Md5sum(file)), e.value("new_md5").toString());
    // The two hashes differ while the record is modified and are equal again after the clear,
    // which must bring att_file_md5 up to the saved document.
    EXPECT_EQ(st.modified == 0, e.value("att_file_md5") == e.value("new_md5"));
    EXPECT_EQ(Md5sum(list), ZAZ_GetFileMd5(list).toStdString());
  }
  // With false the list returns all entries, with true just the modified ones. The record was
  // cleared last, so the counts are 1 and 0.
  EXPECT_EQ(1, ZAZ_GetRecordList(ZAZ_GetFileData(list), false).size());
  EXPECT_EQ(0, ZAZ_GetRecordList(ZAZ_GetFileData(list), true).size());
  // Passing false takes the completion back: the flag drops to 0 and the user who completed the
  // record is emptied.
  const ZAZ_Dict uncompleted = ZAZ_UpdateRecord(kServer, "u", "p", ZAZ_Dict{{"taid", taid}}, false);
  EXPECT_EQ(0, uncompleted.value("is_completed").toInt());
  EXPECT_EQ(QString(), uncompleted.value("complete_uid").toString());

  Cli("remove-record " + S + " u p " + rec, &code);
  // Removing the last entry leaves an empty array in the file; the list file itself is not
  // deleted.
  EXPECT_EQ(QByteArray("[]\n"), ZAZ_GetFileData(list));
  EXPECT_TRUE(QFileInfo::exists(file));  // the PDF stays
}

TEST_F(ZazRecordsTest, AddingRefusesWhatItCannotMake) {
  const QString list = m_Project + "/local_records.json";
  // One good add comes first, so the later comparison runs against a list with content and a
  // folder holding exactly one document.
  ASSERT_FALSE(ZAZ_AddRecordByFormParams(kServer, "u", "p", "t",
                                         Dict(R"({"name":"Vitals","certified_name":"tpl.pdf"})"),
                                         {}, {{"dm_id", "d"}})
                   .isEmpty());
  const QByteArray before = ZAZ_GetFileData(list);
  // In order: a template that is missing, an empty name, a path that climbs out, an absolute path,
  // and no fields at all.
  const char* forms[] = {R"({"name":"X","certified_name":"gone.pdf"})",
                         R"({"name":"","certified_name":"tpl.pdf"})",
                         R"({"name":"X","certified_name":"../forms.json"})",
                         R"({"name":"X","certified_name":"/etc/passwd"})", "{}"};
  for (const char* form : forms)
    EXPECT_TRUE(ZAZ_AddRecordByFormParams(kServer, "u", "p", "t", Dict(form), {}, {}).isEmpty())
        << form;
  EXPECT_TRUE(ZAZ_AddRecordByFormParams(kServer, "", "p", "t", Dict(forms[0]), {}, {}).isEmpty());
  EXPECT_EQ(before, ZAZ_GetFileData(list));
  // Still the one document from the first add, so no refused form left a copy of a template
  // behind.
  EXPECT_EQ(1, QDir(ZAZ_GetRecordsPath(kServer, "u", "p", 0)).entryList(QDir::Files).size());
}

TEST_F(ZazRecordsTest, TrialRecordsCheckAppendRedo) {
  // "extra" has to be carried into the entry as given, while the 7 in is_modified must be replaced
  // by the store's own 1.
  const ZAZ_Dict t = Dict(R"({"name":"Vitals","RZBH":"F1","form_version":"1","VISITNUM":"3",
                              "period":1,"sequence":0,"extra":"kept","is_modified":7})");
  const ZAZ_Dict subject{{"dm_id", "d1"}, {"NAME", "Li"}};
  const QString list = m_Project + "/local_trial_records.json";
  const ZAZ_Dict first = ZAZ_CheckAddTrialRecord(kServer, "u", "p", "tc", t, subject);
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(QStringLiteral("kept"), first.value("extra").toString());
  EXPECT_EQ(1, first.value("is_modified").toInt());
  EXPECT_EQ(23, first.value("create_date").toString().size());
  // The absent record_action is what makes this the primary record; appended and redone ones carry
  // 1 and 2.
  EXPECT_FALSE(first.contains("record_action"));
  // Both the list and the hash file beside it are kept, since a needless rewrite could show in
  // either.
  const QByteArray bytes = ZAZ_GetFileData(list), side = ZAZ_GetFileData(list + ".md5");
  // The same trial content and subject: the same record, nothing written.
  const ZAZ_Dict again = ZAZ_CheckAddTrialRecord(kServer, "u", "p", "tc", t, subject);
  EXPECT_EQ(first.value("taid"), again.value("taid"));
  EXPECT_EQ(bytes, ZAZ_GetFileData(list));
  EXPECT_EQ(side, ZAZ_GetFileData(list + ".md5"));
  // VISITNUM "3" matches the entry's 3; a number matches its text.
  ZAZ_Dict numeric = t;
  numeric.insert("VISITNUM", 3);
  EXPECT_EQ(first.value("taid"),
            ZAZ_GetTrialRecordByTrialContent(kServer, "u", "p", numeric, subject).value("taid"));

  // Unlike the check above, append and redo make a new record even though the content and subject
  // are already in the list.
  const ZAZ_Dict a1 = ZAZ_AppendTrialRecord(kServer, "u", "p", "tc", t, subject);
  const ZAZ_Dict a2 = ZAZ_AppendTrialRecord(kServer, "u", "p", "tc", t, subject);
  const ZAZ_Dict redo = ZAZ_RedoTrialRecord(kServer, "u", "p", "tc", t, subject);
  ASSERT_FALSE(a1.isEmpty());
  ASSERT_FALSE(a2.isEmpty());
  EXPECT_NE(a1.value("taid"), a2.value("taid"));
  EXPECT_EQ(1, a1.value("record_action").toInt());
  EXPECT_EQ(2, redo.value("record_action").toInt());
  // record_name is the name and the creation time to the millisecond.
  QString stamp = a1.value("create_date").toString();
  // The hyphen stands first in the brackets and so is literal. Of the 23 characters, 2 hyphens, 1
  // space, 2 colons and 1 dot go, leaving 17 digits.
  stamp.remove(QRegExp("[- :.]"));
  EXPECT_EQ("Vitals_" + stamp, a1.value("record_name").toString());
  for (const ZAZ_Dict& e : {a1, a2, redo}) {
    const QString file =
        ZAZ_GetTrialRecordFilePath(kServer, "u", "p", e.value("taid").toString(), 0);
    EXPECT_EQ(ZAZ_GetFileData(m_Template), ZAZ_GetFileData(file));
  }
  // The first record, two appended and one redone make 4. The repeated check added none, and the
  // folder holds one document for each entry.
  EXPECT_EQ(4, ZAZ_GetTrialRecordList(ZAZ_GetFileData(list), false).size());
  EXPECT_EQ(4, QDir(ZAZ_GetTrialRecordsPath(kServer, "u", "p", 0)).entryList(QDir::Files).size());
  // An appended record is not the primary one.
  ZAZ_Dict appended = t;
  // Both appended records share content, subject and action, so record_name is what selects the
  // second of them.
  appended.insert("record_action", 1);
  appended.insert("record_name", a2.value("record_name"));
  EXPECT_EQ(a2.value("taid"),
            ZAZ_GetTrialRecordByTrialContent(kServer, "u", "p", appended, subject).value("taid"));

  // A form or template that is not there: nothing is made or written.
  const QByteArray full = ZAZ_GetFileData(list);
  // F2 lacks its template, F1 has no version 2, F3 has an empty name in the form list and F4
  // climbs out. The content's own name is filled in each case, so the refusal has to come from the
  // form.
  const char* missing[] = {R"({"name":"V","RZBH":"F2","form_version":"1"})",
                           R"({"name":"V","RZBH":"F1","form_version":"2"})",
                           R"({"name":"V","RZBH":"F3","form_version":"1"})",
                           R"({"name":"V","RZBH":"F4","form_version":"1"})"};
  for (const char* c : missing) {
    EXPECT_TRUE(ZAZ_CheckAddTrialRecord(kServer, "u", "p", "tc", Dict(c), subject).isEmpty()) << c;
    EXPECT_TRUE(ZAZ_AppendTrialRecord(kServer, "u", "p", "tc", Dict(c), subject).isEmpty()) << c;
  }
  EXPECT_EQ(full, ZAZ_GetFileData(list));
  EXPECT_EQ(4, QDir(ZAZ_GetTrialRecordsPath(kServer, "u", "p", 0)).entryList(QDir::Files).size());
  // Unsafe names refuse the whole operation.
  EXPECT_TRUE(ZAZ_CheckAddTrialRecord(kServer, "../u", "p", "tc", t, subject).isEmpty());
  EXPECT_TRUE(ZAZ_CheckAddTrialRecord(kServer, "u", "/etc", "tc", t, subject).isEmpty());
}

TEST_F(ZazRecordsTest, TrialRecordUpdatesAndEmptyIdentifiers) {
  const QString list = m_Project + "/local_trial_records.json";
  // An entry without taid must never be picked by an empty one.
  ASSERT_TRUE(ZAZ_SetFileData(list, R"([null,5,{"name":"no id"},{"taid":"x","fill_flag":1},
                                        {"taid":"x","n":2}])"));
  // Four calls follow that select nothing: no taid, an empty one, none again, and an unknown one.
  // The list was written without a hash file, so a hash file appearing would show that one of them
  // saved it.
  const QByteArray before = ZAZ_GetFileData(list);
  EXPECT_TRUE(ZAZ_ClearTrialRecordModified(kServer, "u", "p", ZAZ_Dict()).isEmpty());
  EXPECT_TRUE(ZAZ_UpdateTrialRecord(kServer, "u", "p", ZAZ_Dict{{"taid", ""}}, true).isEmpty());
  ZAZ_RemoveTrialRecord(kServer, "u", "p", ZAZ_Dict());
  ZAZ_RemoveTrialRecord(kServer, "u", "p", ZAZ_Dict{{"taid", "nope"}});
  EXPECT_EQ(before, ZAZ_GetFileData(list));
  EXPECT_FALSE(QFileInfo::exists(list + ".md5"));

  const ZAZ_Dict e = ZAZ_UpdateTrialRecord(kServer, "u", "p", ZAZ_Dict{{"taid", "x"}}, true);
  EXPECT_EQ(1, e.value("fill_flag").toInt());
  EXPECT_EQ(19, e.value("modify_date").toString().size());
  // Completing a record stores the user from the call, here "u".
  EXPECT_EQ(QStringLiteral("u"), e.value("complete_uid").toString());
  EXPECT_EQ(QString(), e.value("new_md5").toString());  // no file yet
  const ZAZ_DictList after = ZAZ_GetTrialRecordList(ZAZ_GetFileData(list), false);
  ASSERT_EQ(3, after.size());  // null and 5 dropped
  EXPECT_FALSE(after[0].contains("taid"));
  // Two entries share the taid "x", and the update changes the first one found. After the two
  // non-objects are dropped, the second "x" stands at index 2.
  EXPECT_FALSE(after[2].contains("is_modified"));  // the second "x" untouched
  EXPECT_EQ(ZAZ_GetMd5(ZAZ_GetFileData(list)), ZAZ_GetFileMd5(list));

  // Parts that are absent keep their place between the underscores. The first key reads V2, empty
  // group, X, empty, 1; the second reads V3, A, F01 and two empty parts.
  struct Key {
    const char* json;
    const char* key;
  } keys[] = {{R"({"VISITNUM":2,"RZBH":"X","sequence":1})", "V2__X__1"},
              {R"({"VISITNUM":3,"trial_group":"A","RZBH":"F01"})", "V3_A_F01__"}};
  for (const Key& k : keys) EXPECT_EQ(QString(k.key), ZAZ_GetTrialContentKey(Dict(k.json)));

  // A number matches its text, and a period of "x" matches 0. Names are compared with their case,
  // and neither a different subject nor an entry with an action the content lacks may match.
  struct Match {
    const char *entry, *content, *dm;
    bool match;
  } matches[] = {
      {R"({"VISITNUM":"2","name":"F","dm_id":"d"})", R"({"VISITNUM":2,"name":"F"})", "d", true},
      {R"({"name":"Form","dm_id":"d"})", R"({"name":"form"})", "d", false},
      {R"({"name":"F","dm_id":"d","record_action":1})", R"({"name":"F"})", "d", false},
      {R"({"name":"F","dm_id":"d","period":"x"})", R"({"name":"F","period":0})", "d", true},
      {R"({"name":"F","dm_id":"e"})", R"({"name":"F"})", "d", false},
  };
  for (const Match& m : matches)
    EXPECT_EQ(m.match, ZAZ_IsTrialRecordMatch(Dict(m.entry), Dict(m.content), m.dm)) << m.entry;
  // This pair matches with the subject "d" in the table above, so the empty subject alone must be
  // what prevents the find.
  EXPECT_TRUE(ZAZ_GetTrialRecordByTrialContent(ZAZ_DictList{Dict(matches[0].entry)},
                                               Dict(matches[0].content), "")
                  .isEmpty());

  // The two F entries have the same period, once as text and once as a number, so both match. The
  // first has fill_flag 0 and decides, whatever the second says. G shows that a flag stored as the
  // text "1" counts as filled.
  ASSERT_TRUE(ZAZ_SetFileData(m_Project + "/trial_records.json",
                              R"([{"name":"F","dm_id":"d","period":"2","fill_flag":0},
                                  {"name":"F","dm_id":"d","period":2,"fill_flag":1},
                                  {"name":"G","dm_id":"d","VISITNUM":1,"fill_flag":"1"}])"));
  struct Filled {
    const char* content;
    const char* dm;
    bool filled;
  } filled[] = {{R"({"name":"F","period":2})", "d", false},  // the first match decides
                {R"({"name":"G","VISITNUM":1})", "d", true},
                {R"({"name":"G","VISITNUM":1})", "e", false},
                {"{}", "d", false}};
  for (const Filled& f : filled)
    EXPECT_EQ(f.filled, ZAZ_IsWorkContentFilled(kServer, "u", "p", f.dm, Dict(f.content)))
        << f.content;
  EXPECT_FALSE(ZAZ_IsWorkContentNA("", "", "", "", "", ZAZ_Dict()));
}

TEST_F(ZazRecordsTest, ImageRecords) {
  const std::string dir = vxtest::ScratchDir();
  const QString photo = QString::fromStdString(dir) + "/Photo.JPG";
  ASSERT_TRUE(vxtest::WriteFile(photo.toStdString(), "\xff\xd8 jpeg bytes"));
  const ZAZ_Dict subject{{"dm_id", "d1"}};
  const ZAZ_Dict primary = Dict(R"({"name":"Vitals","VISITNUM":2,"taid":"t1","RZBH":"F1"})");
  const ZAZ_Dict e = ZAZ_AddImageRecord(kServer, "u", "p", "tc", subject, primary, photo);
  ASSERT_FALSE(e.isEmpty());
  const QString eaId = e.value("ea_id").toString();
  // The extension is taken from the image and put in lower case, so Photo.JPG is saved under its
  // ea_id with .jpg.
  EXPECT_EQ(eaId + ".jpg", e.value("save_name").toString());
  // The add moves the image into the store rather than copying it. That is also why adding the
  // same path again further down returns an empty entry.
  EXPECT_FALSE(QFileInfo::exists(photo));
  const QString stored = ZAZ_GetImageRecordFilePath(kServer, "u", "p", eaId + ".jpg", 0);
  EXPECT_EQ(QByteArray("\xff\xd8 jpeg bytes"), ZAZ_GetFileData(stored));
  EXPECT_EQ(RF_GetMD5(stored), e.value("att_file_md5").toString());

  const QString noDot = QString::fromStdString(dir) + "/scan";
  ASSERT_TRUE(vxtest::WriteFile(noDot.toStdString(), "x"));
  const ZAZ_Dict other = ZAZ_AddImageRecord(kServer, "u", "p", "tc", ZAZ_Dict{{"dm_id", "d2"}},
                                            Dict(R"({"name":"Other","VISITNUM":2})"), noDot);
  // A file without an extension still gets the dot, so the saved name is the ea_id followed by a
  // bare ".".
  EXPECT_TRUE(other.value("save_name").toString().endsWith("."));
  EXPECT_TRUE(ZAZ_AddImageRecord(kServer, "u", "p", "tc", subject, primary, photo).isEmpty());

  const QByteArray list = ZAZ_GetFileData(m_Project + "/local_images.json");
  // An empty dictionary places no restriction: both empty gives 2, the subject or the primary
  // record alone gives 1. The same content with record_action 1 gives 0, because the stored image
  // belongs to the primary record.
  struct Filter {
    ZAZ_Dict subject, record;
    bool onlyModified;
    int count;
  } filters[] = {{{}, {}, false, 2},
                 {subject, {}, false, 1},
                 {{}, primary, false, 1},
                 {{}, Dict(R"({"name":"Vitals","VISITNUM":2,"record_action":1})"), false, 0},
                 {{{"dm_id", "zz"}}, {}, false, 0}};
  for (const Filter& f : filters)
    EXPECT_EQ(f.count, ZAZ_GetImageRecordList(list, f.subject, f.record, f.onlyModified).size());

  const ZAZ_Dict updated = ZAZ_UpdateImageRecord(kServer, "u", "p", e);
  EXPECT_EQ(23, updated.value("modify_date").toString().size());
  EXPECT_FALSE(ZAZ_ClearImageRecordModified(kServer, "u", "p", e).isEmpty());
  // Both images were new and so modified; after clearing the first, the one without an extension
  // is left.
  EXPECT_EQ(1,
            ZAZ_GetImageRecordList(ZAZ_GetFileData(m_Project + "/local_images.json"), {}, {}, true)
                .size());
  // An empty ea_id selects nothing.
  EXPECT_TRUE(ZAZ_UpdateImageRecord(kServer, "u", "p", ZAZ_Dict{{"x", 1}}).isEmpty());
  ZAZ_RemoveImageRecord(kServer, "u", "p", e);
  EXPECT_EQ(1,
            ZAZ_GetImageRecordList(ZAZ_GetFileData(m_Project + "/local_images.json"), {}, {}, false)
                .size());
  // Removing takes the entry out of the list and leaves the image file in place, as with form
  // records.
  EXPECT_TRUE(QFileInfo::exists(stored));
  EXPECT_EQ(QByteArray("null\n"), ZAZ_GetImageRecordJson(ZAZ_Dict()));
  EXPECT_EQ(QByteArray("[]\n"), ZAZ_GetImageRecordListJson(ZAZ_DictList()));
}

TEST_F(ZazRecordsTest, UnreadableTrialListIsKeptAsideBeforeAnAdd) {
  const QString list = m_Project + "/local_trial_records.json";
  // The array breaks off after a comma, so it cannot be parsed and its old entry cannot be carried
  // over.
  ASSERT_TRUE(ZAZ_SetFileData(list, "[{\"taid\":\"old\"},"));
  const ZAZ_Dict e = ZAZ_CheckAddTrialRecord(kServer, "u", "p", "tc",
                                             Dict(R"({"name":"V","RZBH":"F1","form_version":"1"})"),
                                             ZAZ_Dict{{"dm_id", "d"}});
  ASSERT_FALSE(e.isEmpty());
  // The suffix after the hyphen varies, hence the pattern. There must be exactly one such file,
  // holding the old bytes unchanged, while the add itself still succeeds.
  const QStringList aside =
      QDir(m_Project).entryList({"local_trial_records.json.unreadable-*"}, QDir::Files);
  ASSERT_EQ(1, aside.size());
  EXPECT_EQ(QByteArray("[{\"taid\":\"old\"},"), ZAZ_GetFileData(m_Project + "/" + aside[0]));
}

// A list that cannot be written (its folder read-only): no result, no copy
// left in the store, and the image still where the caller had it. The tool
// runs as an unprivileged user, since permissions do not bind root.
TEST_F(ZazRecordsTest, FailedListWritesLeaveNothingBehind) {
  // The results are dropped: the calls are made for their effect, before the project folder
  // becomes read-only.
  ZAZ_GetTrialRecordsPath(kServer, "u", "p", 1);
  ZAZ_GetImageRecordsPath(kServer, "u", "p", 1);
  const std::string appFolder = vxtest::ScratchDir();
  const std::string dir = vxtest::ScratchDir();
  const std::string photo = dir + "/Photo.JPG";
  ASSERT_TRUE(vxtest::WriteFile(photo, "image"));
  std::string prefix;
  if (geteuid() == 0) {
    if (!vxtest::RequireTool("runuser")) return;
    // Let the unprivileged user reach and own what the tool touches.
    for (const QString& path :
         {m_App, QString::fromStdString(appFolder), QString::fromStdString(dir)}) {
      ASSERT_EQ(0, vxtest::RunCommand("chown -R nobody " + vxtest::ShellQuote(path.toStdString())));
      // The execute bit lets another user pass through a folder without listing it, so every
      // parent up to the root needs it. The walk ends at "/", which requires absolute paths; a
      // relative one would stay at ".".
      for (QString up = QFileInfo(path).path(); up != "/"; up = QFileInfo(up).path())
        ASSERT_EQ(0, vxtest::RunCommand("chmod o+x " + vxtest::ShellQuote(up.toStdString())));
    }
    prefix = "runuser -u nobody -- ";
  }
  // Blocks new files directly in the project folder, where the lists are written. Folders below it
  // keep their own permissions, so a document may be stored before the list write fails and must
  // then be taken away again.
  ASSERT_EQ(0, vxtest::RunCommand("chmod 0555 " + vxtest::ShellQuote(m_Project.toStdString())));
  // Runs the tool like Cli, but under the other user when a prefix is set. Error output is
  // discarded so that the text can be compared exactly with "null".
  auto run = [&](const std::string& args) {
    std::string out;
    const int code = vxtest::RunCommand(prefix + vxtest::ShellQuote(VX_ZAZCLI) + " --app-folder " +
                                            appFolder + " store " + args + " 2>/dev/null",
                                        &out);
    return std::make_pair(code, out);
  };
  auto trial = run("check-add-trial " + S +
                   R"( u p tc '{"name":"V","RZBH":"F1","form_version":"1"}' '{"dm_id":"d"}')");
  EXPECT_EQ(1, trial.first);
  EXPECT_EQ("null\n", trial.second);
  auto image = run("add-image " + S + R"( u p tc '{"dm_id":"d"}' '{"name":"V"}' )" + photo);
  EXPECT_EQ(1, image.first);
  EXPECT_EQ("null\n", image.second);
  auto record = run("add-record " + S +
                    R"( u p tc '{"name":"V","certified_name":"tpl.pdf"}' '{}' '{"dm_id":"d"}')");
  EXPECT_EQ(1, record.first);
  // Permissions are restored before the checks, and a later clean-up needs write access to remove
  // what the folder holds.
  vxtest::RunCommand("chmod 0755 " + vxtest::ShellQuote(m_Project.toStdString()));
  EXPECT_TRUE(QDir(ZAZ_GetTrialRecordsPath(kServer, "u", "p", 0)).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(QDir(ZAZ_GetImageRecordsPath(kServer, "u", "p", 0)).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(QDir(ZAZ_GetRecordsPath(kServer, "u", "p", 0)).entryList(QDir::Files).isEmpty());
  // An image add normally takes the source file away, so a failed one must leave it or put it back
  // with the same content.
  EXPECT_EQ(QByteArray("image"), ZAZ_GetFileData(QString::fromStdString(photo)));
  EXPECT_FALSE(QFileInfo::exists(m_Project + "/local_trial_records.json"));
  EXPECT_FALSE(QFileInfo::exists(m_Project + "/local_images.json"));
}

}  // namespace

namespace {

// A change rewrites every other entry exactly as reading the list into
// dictionaries and writing them back would.
TEST_F(ZazRecordsTest, ChangesRewriteOtherEntriesAsTheDictionariesWould) {
  const QString list = m_Project + "/local_trial_records.json";
  // Covers values that a round trip could alter: empty keys, nested nulls, empty objects, a number
  // past 32 bits, the largest unsigned 64-bit value, a fraction and an escaped character.
  const QByteArray original = R"([null, 5, "s", {}, {"":1}, {"a":null,"":2,"b":1},
      {"n":[1,null,{},[2]],"o":{"x":null,"":3}}, {"big":12345678901234,"u":18446744073709551615,
      "r":2.5,"e":1e300,"t":true,"z":"\u674e"}, {"taid":"t","x":null}, {"taid":7}])";
  ASSERT_TRUE(ZAZ_SetFileData(list, original));
  ZAZ_DictList expected = ZAZ_GetTrialRecordList(original, false);
  const ZAZ_Dict changed = ZAZ_UpdateTrialRecord(kServer, "u", "p", ZAZ_Dict{{"taid", "t"}}, false);
  ASSERT_FALSE(changed.isEmpty());
  // Of the ten elements, null, 5 and "s" are dropped but {} is kept, so the entry at index 8 in
  // the file moves to index 5.
  ASSERT_EQ(QStringLiteral("t"), expected[5].value("taid").toString());
  expected[5] = changed;
  // Compares whole files byte for byte: the original list read into dictionaries, with just the
  // changed entry replaced, must serialise to what the update wrote.
  EXPECT_EQ(ZAZ_GetTrialRecordListJson(expected), ZAZ_GetFileData(list));
  // A numeric taid is found by its text.
  EXPECT_FALSE(ZAZ_ClearTrialRecordModified(kServer, "u", "p", ZAZ_Dict{{"taid", "7"}}).isEmpty());
}

}  // namespace
