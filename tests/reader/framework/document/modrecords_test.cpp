// Field-change records: merging and cancelling, kinds, keep-all, dates,
// automatic filling, and the parameters from JSON or the reader.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <json/reader.h>
#include <json/writer.h>
#include "framework/document/rf_modrecords.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_stream_acc.h"
#include "test_support.h"
#include "vx/vx_xml2.h"

namespace {

// Follows field changes through CRF_ModifyRecords. They enter as single changes, ready-made
// records, signature records or JSON, are merged or kept apart by the list's keep-all flag, and
// leave as XML streams under Info or as JSON. The provider gives constant identity values and
// counting ids, so expected texts can be written out in full. Documents for the stream tests are
// built in memory and parsed. Results are read back through the code's own loaders and, where the
// format matters, through xmllint, Qt or JsonCpp.
class fixed_provider : public IRF_ModifyRecordAppProvider {
 public:
  vx_wstring MR_GenerateUUID() override { return vx_wstring::FromFormat(L"uuid%d", ++n); }
  vx_wstring MR_GetServer() override { return L"srv"; }
  vx_wstring MR_GetUserID() override { return L"uid"; }
  vx_wstring MR_GetUserName() override { return L"Ann"; }
  vx_wstring MR_GetAppName() override { return L"Lumivo"; }
  vx_wstring MR_GetAppVersion() override { return L"1.0"; }
  vx_wstring MR_GetMachineName() override { return L"host"; }
  vx_wstring MR_GetSystemVersion() override { return L"Debian 12"; }
  int n = 0;
};

// Makes comparisons and failure messages plain UTF-8. The result ends at the first NUL, so the
// tests with NUL in a value compare the wide strings directly.
std::string U(const vx_wstring& w) { return w.UTF8Encode().c_str(); }

// One change: value and the NA, void and handwriting states after it.
struct change {
  const wchar_t* value;
  int na, vd, hw;
  // Belongs to the step that leads into this state, as do the date and the reason; in the first
  // state of a row they go unused.
  int autoFill;
  const char* date;
  const wchar_t* reason;
};

// Takes the old side from one state and the new side from the next, with date, reason and
// automatic filling from the later one. That is why the date "1" of a starting state does not turn
// up in the expected results.
CRF_ModifyRecord* Apply(CRF_ModifyRecords& list, const wchar_t* field, const change& from,
                        const change& to, const vx_wstring& id) {
  RF_ModifyParams params;
  params.m_wsUserName = L"user";
  params.m_wsReason = to.reason ? to.reason : L"";
  // Both sides are passed as value, NA, void, handwriting, the old side first. The flags are plain
  // integers, so the compiler would not notice a swap.
  return list.AddModifyRecord(params, to.date, id, to.autoFill, field, L"alt", from.value, from.na,
                              from.vd, from.hw, to.value, to.na, to.vd, to.hw);
}

// A field walks through the states in order; each step is recorded against
// the state before it.
struct merge_case {
  const char* title;
  bool keepAll;
  // n states make n - 1 recorded changes, since the first one is just the starting point.
  std::vector<change> states;
  int records;       // records left in the list
  const char* kind;  // kind of the reachable record, "" when none
  const char* oldValue;
  const char* newValue;
  // 1 when every step merged into the record was automatic; one manual step makes it 0.
  int autoFill;
  const char* created;
  const char* modified;
  const char* reason;
};

// In the three-value row, a to b creates id1 with date 2, and b to c rewrites it as a to c:
// created stays 2, modified becomes 3 and the reason is the later r2. When the last step returns
// to a, old and new are equal and the record is dropped. With keep-all both steps stay, and the
// name leads to the later one, b to a.
TEST(ModifyRecords, MergeCancelKeepAllTable) {
  // Kinds follow from the two sides: 1 entered, 2 changed, 3 cleared, 4 NA set, 5 NA removed, 6
  // void set, 7 void removed. Void goes before NA: the row for 7 also sets NA, which alone would
  // give 4. Handwriting on an empty field counts as entered although the text stays empty.
  const merge_case cases[] = {
      {"there and back cancels",
       false,
       {{L"a", 0, 0, 0, 0, "1", nullptr},
        {L"b", 0, 0, 0, 0, "2", L"r1"},
        {L"a", 0, 0, 0, 0, "3", L"r2"}},
       0,
       "",
       "",
       "",
       0,
       "",
       "",
       ""},
      {"three values merge into first->third",
       false,
       {{L"a", 0, 0, 0, 0, "1", nullptr},
        {L"b", 0, 0, 0, 0, "2", L"r1"},
        {L"c", 0, 0, 0, 0, "3", L"r2"}},
       1,
       "2",
       "a",
       "c",
       0,
       "2",
       "3",
       "r2"},
      {"keep-all keeps both and removes nothing on return",
       true,
       {{L"a", 0, 0, 0, 0, "1", nullptr},
        {L"b", 0, 0, 0, 0, "2", L"r1"},
        {L"a", 0, 0, 0, 0, "3", L"r2"}},
       2,
       "2",
       "b",
       "a",
       0,
       "3",
       "3",
       "r2"},
      {"void with NA is kind 6",
       false,
       {{L"a", 0, 0, 0, 0, "1", nullptr}, {L"a", 1, 1, 0, 0, "2", nullptr}},
       1,
       "6",
       "a",
       "a",
       0,
       "2",
       "2",
       ""},
      {"void removed is kind 7",
       false,
       {{L"a", 0, 1, 0, 0, "1", nullptr}, {L"a", 1, 0, 0, 0, "2", nullptr}},
       1,
       "7",
       "a",
       "a",
       0,
       "2",
       "2",
       ""},
      {"NA set is kind 4",
       false,
       {{L"a", 0, 0, 0, 0, "1", nullptr}, {L"a", 1, 0, 0, 0, "2", nullptr}},
       1,
       "4",
       "a",
       "a",
       0,
       "2",
       "2",
       ""},
      {"NA removed is kind 5",
       false,
       {{L"", 1, 0, 0, 0, "1", nullptr}, {L"", 0, 0, 0, 0, "2", nullptr}},
       1,
       "5",
       "",
       "",
       0,
       "2",
       "2",
       ""},
      {"handwriting alone from empty is kind 1",
       false,
       {{L"", 0, 0, 0, 0, "1", nullptr}, {L"", 0, 0, 1, 0, "2", nullptr}},
       1,
       "1",
       "",
       "",
       0,
       "2",
       "2",
       ""},
      {"entered is kind 1",
       false,
       {{L"", 0, 0, 0, 0, "1", nullptr}, {L"x", 0, 0, 0, 0, "2", nullptr}},
       1,
       "1",
       "",
       "x",
       0,
       "2",
       "2",
       ""},
      {"cleared is kind 3",
       false,
       {{L"x", 0, 0, 0, 0, "1", nullptr}, {L"", 0, 0, 0, 0, "2", nullptr}},
       1,
       "3",
       "x",
       "",
       0,
       "2",
       "2",
       ""},
      {"automatic then manual leaves auto_fill 0",
       false,
       {{L"", 0, 0, 0, 0, "1", nullptr},
        {L"a", 0, 0, 0, 1, "2", nullptr},
        {L"b", 0, 0, 0, 0, "3", nullptr}},
       1,
       "1",
       "",
       "b",
       0,
       "2",
       "3",
       ""},
      {"two automatic changes keep auto_fill 1",
       false,
       {{L"", 0, 0, 0, 0, "1", nullptr},
        {L"a", 0, 0, 0, 1, "2", nullptr},
        {L"b", 0, 0, 0, 1, "3", nullptr}},
       1,
       "1",
       "",
       "b",
       1,
       "2",
       "3",
       ""},
  };
  for (const merge_case& c : cases) {
    SCOPED_TRACE(c.title);
    CRF_ModifyRecords list(c.keepAll);
    CRF_ModifyRecord* first = nullptr;
    // Starts at 1 because a step needs the state before it; the first change is therefore id1, the
    // id a merged record has to keep.
    for (size_t i = 1; i < c.states.size(); i++) {
      CRF_ModifyRecord* r =
          Apply(list, L"f", c.states[i - 1], c.states[i], vx_wstring::FromFormat(L"id%d", (int)i));
      if (i == 1) first = r;
    }
    EXPECT_EQ(c.records, list.GetCount());
    CRF_ModifyRecord* r = list.GetModifyRecord(L"f");
    // An empty kind marks a row whose changes cancel. The name must then find nothing, and the
    // pointer kept in first is not used again.
    if (!*c.kind) {
      EXPECT_EQ(nullptr, r);
      continue;
    }
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(c.kind, std::string(r->GetModifyType().c_str()));
    EXPECT_EQ(c.oldValue, U(r->m_wsOldVal));
    EXPECT_EQ(c.newValue, U(r->m_wsNewVal));
    EXPECT_EQ(c.autoFill, r->m_nAutoFill);
    EXPECT_EQ(c.created, std::string(r->m_sCreateDate.c_str()));
    EXPECT_EQ(c.modified, std::string(r->m_sModifyDate.c_str()));
    EXPECT_EQ(c.reason, U(r->m_wsReason));
    if (!c.keepAll) {
      // Comparing the pointers shows that the merge updates the record in place and does not
      // replace it.
      EXPECT_EQ(first, r) << "merges keep the first record and its id";
      EXPECT_EQ("id1", U(r->m_wsID));
    }
  }
}

TEST(ModifyRecords, DateOrderAndSignatureRecords) {
  CRF_ModifyRecords list;
  RF_ModifyParams params;
  const struct {
    const wchar_t* name;
    const char* date;
  } adds[] = {
      {L"a", "2026-01-02"}, {L"b", "2026-01-02"}, {L"c", "2026-01-01"}, {L"d", "2026-01-03"}};
  // c arrives third but has the earliest date, so it moves to the front, while a and b share a
  // date and stay as they came.
  for (const auto& a : adds)
    list.AddModifyRecord(params, a.date, L"id", 0, a.name, L"", L"", 0, 0, 0, L"v", 0, 0, 0);
  // Equal dates keep their order of arrival; earlier dates go before.
  std::vector<std::string> order;
  for (int i = 0; i < list.GetCount(); i++) order.push_back(U(list.GetAt(i)->m_wsName));
  EXPECT_EQ((std::vector<std::string>{"c", "a", "b", "d"}), order);
  EXPECT_EQ(L"d", list.GetLastModifyRecord()->m_wsName);

  // A signature record is always added; the name reaches the newest one.
  CRF_ModifyRecord* sig = list.AddSignatureModifyRecord(
      params, "2026-01-04", L"sid", 3, 0, 1, L"a", L"", 0, L"", 0, 0, 0, L"v", 0, 0, 0, L"Sig1",
      L"Dr X", "2026-01-04", L"a,b", "{}", "01", "sig");
  // This list merges changes of one field, yet field a now has two records: the signature stands
  // beside the earlier change.
  EXPECT_EQ(5, list.GetCount());
  EXPECT_EQ(sig, list.GetModifyRecord(L"a"));
  EXPECT_EQ(3, sig->m_nFileAction);
  EXPECT_EQ(L"Sig1", sig->m_wsSignField);

  // The copy must hold its own records, and its lookup by name must lead to those and not to the
  // ones in the source list.
  CRF_ModifyRecords copy(list);
  EXPECT_EQ(5, copy.GetCount());
  EXPECT_NE(sig, copy.GetModifyRecord(L"a"));
  EXPECT_EQ(L"Sig1", copy.GetModifyRecord(L"a")->m_wsSignField);

  // Ready-made records keep their arrival order even when out of date
  // order; a dated change then goes before the first later record.
  CRF_ModifyRecords mixed;
  // One object is refilled for the three calls. The order checked below comes out only if the list
  // stores a copy; stored pointers would show r5 three times.
  CRF_ModifyRecord ready;
  const struct {
    const wchar_t* name;
    const char* date;
  } readyMade[] = {{L"r3", "3"}, {L"r1", "1"}, {L"r5", "5"}};
  for (const auto& r : readyMade) {
    ready.m_wsName = r.name;
    ready.m_sCreateDate = r.date;
    ready.m_wsNewVal = L"v";
    mixed.AddModifyRecord(ready);
  }
  // The date is 2 and the first record already has 3, so the change goes to the front. r1, though
  // earlier, stays behind r3.
  mixed.AddModifyRecord(params, "2", L"id", 0, L"c2", L"", L"", 0, 0, 0, L"v", 0, 0, 0);
  std::vector<std::string> mixedOrder;
  for (int i = 0; i < mixed.GetCount(); i++) mixedOrder.push_back(U(mixed.GetAt(i)->m_wsName));
  EXPECT_EQ((std::vector<std::string>{"c2", "r3", "r1", "r5"}), mixedOrder);

  // Removing an unknown name changes nothing, and an empty name finds no record.
  list.RemoveModifyRecord(L"zz");
  EXPECT_EQ(5, list.GetCount());
  EXPECT_EQ(nullptr, list.GetModifyRecord(L""));
  list.ClearModifyRecords();
  // Clearing has to empty the lookup by name together with the list, or the name would lead to a
  // record that is gone.
  EXPECT_EQ(nullptr, list.GetLastModifyRecord());
  EXPECT_EQ(nullptr, list.GetModifyRecord(L"a"));
}

// Whole records follow the same rule as single changes. a to b and then b to c become a to c under
// the first id and creation date, and c to a then cancels what is left.
TEST(ModifyRecords, ReadyMadeRecordsMergeAndCancel) {
  CRF_ModifyRecords list;
  CRF_ModifyRecord r;
  r.m_wsName = L"f";
  r.m_wsID = L"first";
  r.m_wsOldVal = L"a";
  r.m_wsNewVal = L"b";
  r.m_sCreateDate = "1";
  ASSERT_NE(nullptr, list.AddModifyRecord(r));
  r.m_wsID = L"second";
  r.m_wsOldVal = L"b";
  r.m_wsNewVal = L"c";
  r.m_sCreateDate = "2";
  // Set just before the second add, so finding it in the merged record shows that a merge takes
  // over extra attributes.
  r.m_ExtraAttrs["site"] = L"7";
  CRF_ModifyRecord* merged = list.AddModifyRecord(r);
  ASSERT_NE(nullptr, merged);
  EXPECT_EQ(L"first", merged->m_wsID);
  EXPECT_EQ(L"a", merged->m_wsOldVal);
  EXPECT_EQ(L"c", merged->m_wsNewVal);
  EXPECT_EQ(std::string("1"), merged->m_sCreateDate.c_str());
  EXPECT_EQ(L"7", merged->m_ExtraAttrs["site"]);
  r.m_wsOldVal = L"c";
  r.m_wsNewVal = L"a";
  // Null here reports a cancelled pair and not an error. The record that merged points to has left
  // the list, so it must not be read after this.
  EXPECT_EQ(nullptr, list.AddModifyRecord(r));
  EXPECT_EQ(0, list.GetCount());
}

TEST(ModifyParams, FromJsonOrReaderTable) {
  fixed_provider provider;
  // When the text is no JSON object, the parameters come from the provider, server included. When
  // it is one, the server stays empty unless given, while user, application and machine names are
  // completed. In the row of extras, plain values become text (1.5 as 1.500000, null as empty),
  // arrays and objects are dropped, and names that records use themselves, such as old_void, do
  // not become extras.
  const struct {
    const char* title;
    const char* json;
    bool ok;
    const char* server;
    const char* user;
    const char* reason;
    std::vector<std::pair<std::string, std::string>> extras;
  } cases[] = {
      {"reason only", "{\"reason\":\"typo\"}", true, "", "Ann", "typo", {}},
      {"extras by value",
       "{\"a\":3,\"b\":true,\"c\":1.5,\"d\":null,\"e\":[1],\"f\":{},\"modify_date\":\"x\","
       "\"old_void\":1,\"modify_type\":\"2\",\"user_name\":\"Bob\"}",
       true,
       "",
       "Bob",
       "",
       {{"a", "3"}, {"b", "true"}, {"c", "1.500000"}, {"d", ""}}},
      {"comments allowed", "/* c */ {\"server\":\"s\"}", true, "s", "Ann", "", {}},
      {"array", "[1,2]", false, "srv", "Ann", "", {}},
      {"broken", "{\"reason\":", false, "srv", "Ann", "", {}},
      {"none", nullptr, false, "srv", "Ann", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    RF_ModifyParams p;
    EXPECT_EQ(c.ok, RF_ParseModifyParams(&provider, c.json, p));
    EXPECT_EQ(c.server, U(p.m_wsServer));
    EXPECT_EQ(c.user, U(p.m_wsUserName));
    EXPECT_EQ(c.reason, U(p.m_wsReason));
    // Checked for each row, since the application and machine names come from the provider whether
    // or not the text was accepted.
    EXPECT_EQ("Lumivo", U(p.m_wsAppName));
    EXPECT_EQ("host", U(p.m_wsMachineName));
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& e : p.m_ExtraAttrs) got.push_back({e.first, U(e.second)});
    EXPECT_EQ(c.extras, got);
    if (c.ok) {
      EXPECT_TRUE(p.m_wsUserID.IsEmpty()) << "the user id is not completed";
    }
  }
}

TEST(ModifyParams, BuildAndValueParams) {
  fixed_provider provider;
  RF_ModifyParams given;
  given.m_wsUserID = L"u";
  given.m_sVoidTime = "t3";
  given.m_ExtraAttrs["site"] = L"S";
  RF_ModifyParams out;
  RF_BuildModifyParams(&provider, &given, out);
  EXPECT_EQ(std::string("t3"), out.m_sVoidTime.c_str());
  // The same output object is used again. Without given parameters the user id comes from the
  // provider, but the site from the first call survives, so a caller that reuses an object must
  // clear the extras itself.
  RF_BuildModifyParams(&provider, nullptr, out);
  EXPECT_EQ(L"uid", out.m_wsUserID);
  EXPECT_EQ(L"S", out.m_ExtraAttrs["site"]) << "extras are left as they were";

  // With neither parameters nor a record the result is empty text and not an empty object.
  EXPECT_TRUE(RF_GetValueParams(nullptr, nullptr).IsEmpty());
  CRF_ModifyRecord record;
  record.m_sModifyDate = "2026-12-14 10:00:00+00:00";
  record.m_wsReason = L"why";
  // The comparison covers the whole text, so it also pins the order: members sorted by name with
  // the extra site among them. Date and reason come from the record, user id and void time from
  // the parameters.
  EXPECT_EQ(
      "{\"app_name\":\"\",\"app_version\":\"\",\"machine_name\":\"\",\"modify_date\":\"2026-12-14 "
      "10:00:00+00:00\",\"reason\":\"why\",\"server\":\"\",\"site\":\"S\",\"system_version\":\"\","
      "\"user_id\":\"u\",\"user_name\":\"\",\"void_time\":\"t3\"}\n",
      U(RF_GetValueParams(&given, &record)));
  // Without a record the current time is used, so the check stops at the first two digits of the
  // year.
  std::string now = U(RF_GetValueParams(&given, nullptr));
  EXPECT_NE(std::string::npos, now.find("\"modify_date\":\"20")) << now;
}

}  // namespace

// ------------------------------------------------------------ streams

namespace {

// A document parsed from memory: catalog, pages, Info (object 3) and the
// extra objects from 4 on; `modRecords` goes into Info as it is.
struct mem_doc {
  // Computes the cross-reference table from the bodies as they are appended, so a test can pass
  // objects of any length and still get a sound file.
  mem_doc(const std::string& modRecords, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Count 0 /Kids [] >>",
                                       "<< /Title (t) " + modRecords + " >>"};
    for (const std::string& e : extra) bodies.push_back(e);
    std::string data = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < bodies.size(); i++) {
      // The offset must point at the object's header, so it is taken before the header is
      // appended.
      offsets.push_back(data.size());
      data += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    size_t xref = data.size();
    // Counts object 0 as well: without extra objects there are three bodies and the section says
    // 4.
    data += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
      char line[32];
      // Ten digits, five digits, the letter and the separators give the 20 bytes that an entry
      // must have.
      snprintf(line, sizeof line, "%010zu 00000 n \n", off);
      data += line;
    }
    data += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) +
            " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    // Moved into the member before parsing, because the local string ends with the constructor
    // while the parser has been given a pointer to the bytes.
    bytes = data;
    ok = parser.StartParse((const unsigned char*)bytes.data(), (unsigned)bytes.size()) ==
         PDFPARSE_ERROR_SUCCESS;
  }
  pdf_document* doc() { return parser.GetDocument(); }
  // Declared before the parser and so destroyed after it, which keeps the buffer alive for the
  // parser's whole life.
  std::string bytes;
  pdf_parser parser;
  // A constructor has no return value, so the outcome of the parse is left here, and tests assert
  // it before they use doc().
  bool ok = false;
};

// The length counts just the XML, not the newline before endstream. The PDF object stays sound
// even when the XML is broken or empty, which the tests of broken streams depend on.
std::string Stream(const std::string& xml) {
  return "<< /Type /ModRecords /Subtype /XML /Length " + std::to_string(xml.size()) +
         " >>\nstream\n" + xml + "\nendstream";
}

// A finished version, not an auto-save. It has one attribute the records do not know, site, and a
// stored modify_type of 9, which is neither an extra nor a kind used in the tables here.
const char* kOldVersion =
    "<mod_records><version auto_save=\"0\" id=\"v1\"><record name=\"f\" new_val=\"x\" "
    "old_void=\"1\" site=\"7\" modify_type=\"9\"></record></version></mod_records>";

// In these rows the returned number is the index of the new stream in the ModRecords array: 0 for
// the first save and 1 when a stream was there before. -1 means that nothing was written.
TEST(ModRecordsStreams, WriterEdgeCases) {
  fixed_provider provider;
  RF_ModifyParams params;
  // Describes the version being saved, while the list below holds the records that go into it.
  CRF_ModifyRecord save = CRF_ModifyRecord::MakeSaveModifyRecord(params, "d", L"v", 0);
  CRF_ModifyRecords one;
  one.AddModifyRecord(params, "d", L"r", 0, L"f", L"", L"", 0, 0, 0, L"x", 0, 0, 0);
  const struct {
    const char* title;
    std::string modRecords;
    std::vector<std::string> extra;
    bool allVersions;
    int result;
    int streams;
  } cases[] = {
      {"first save creates the array", "", {}, true, 0, 1},
      {"ordinary save with all versions off writes nothing", "", {}, false, -1, 0},
      {"a single stream becomes the array's first element",
       "/ModRecords 4 0 R",
       {Stream(kOldVersion)},
       true,
       1,
       2},
      {"a broken last stream is never reused",
       "/ModRecords [4 0 R]",
       {Stream("<mod_rec")},
       true,
       1,
       2},
      {"a saved last version is never reused",
       "/ModRecords [4 0 R]",
       {Stream(kOldVersion)},
       true,
       1,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Built anew for each row, because the update changes the document's Info dictionary.
    mem_doc m(c.modRecords, c.extra);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(c.result, CRF_ModifyRecords::UpdateModRecordsByModifiedData(
                            &provider, m.doc(), 0, save, one, c.allVersions));
    pdf_array* array = m.doc()->GetInfo()->GetArray("ModRecords");
    // When nothing was written there is no array, which counts as 0. For the row that starts with
    // a single reference, 2 shows that the old stream was kept as the first element.
    EXPECT_EQ(c.streams, array ? array->GetCount() : 0);
  }
}

// With all versions off, a signature save writes the signature records and
// reports them, so that the field records stay for a later save.
TEST(ModRecordsStreams, SignatureOnlyKeepsFieldRecords) {
  fixed_provider provider;
  RF_ModifyParams params;
  mem_doc m("");
  ASSERT_TRUE(m.ok);
  // Holds two field changes with the signature between them, so picking out the signature cannot
  // work by position at either end.
  CRF_ModifyRecords list;
  list.AddModifyRecord(params, "1", L"r1", 0, L"field", L"", L"", 0, 0, 0, L"x", 0, 0, 0);
  list.AddSignatureModifyRecord(params, "2", L"s1", 1, 0, 1, L"sig", L"", 0, L"", 0, 0, 0, L"", 0,
                                0, 0, L"sig", L"Dr X", "2", L"", "", "01", "AA");
  list.AddModifyRecord(params, "3", L"r2", 0, L"other", L"", L"", 0, 0, 0, L"y", 0, 0, 0);
  CRF_ModifyRecord version = CRF_ModifyRecord::MakeSignatureModifyRecord(
      params, "2", L"v", 1, 0, 1, L"sig", L"", 0, L"", 0, 0, 0, L"", 0, 0, 0, L"sig", L"Dr X", "2",
      L"", "", "01", "AA");
  // Receives pointers to records that still belong to the list, which is how RemoveRecords
  // recognises them. Once removed they must not be used, so the check on the first one comes
  // before.
  vx_array_tmpl<CRF_ModifyRecord*> written;
  ASSERT_EQ(0, CRF_ModifyRecords::UpdateModRecordsByModifiedData(&provider, m.doc(), 0, version,
                                                                 list, false, &written));
  ASSERT_EQ(1, written.GetSize());
  EXPECT_EQ(L"sig", written[0]->m_wsSignField);
  // The update leaves the list alone; taking out what was written is the caller's step.
  list.RemoveRecords(written);
  ASSERT_EQ(2, list.GetCount());
  EXPECT_NE(nullptr, list.GetModifyRecord(L"field"));
  EXPECT_NE(nullptr, list.GetModifyRecord(L"other"));

  // Taking out the reachable record of a name makes its last one left
  // reachable; others keep theirs.
  CRF_ModifyRecords all(true);
  CRF_ModifyRecord* f1 =
      all.AddModifyRecord(params, "1", L"a", 0, L"f", L"", L"", 0, 0, 0, L"x", 0, 0, 0);
  CRF_ModifyRecord* g1 =
      all.AddModifyRecord(params, "2", L"b", 0, L"g", L"", L"", 0, 0, 0, L"x", 0, 0, 0);
  // The second record of f in a keep-all list, and so the one its name leads to until it is
  // removed.
  CRF_ModifyRecord* f2 =
      all.AddModifyRecord(params, "3", L"c", 0, L"f", L"", L"x", 0, 0, 0, L"y", 0, 0, 0);
  vx_array_tmpl<CRF_ModifyRecord*> out;
  out.Add(f2);
  all.RemoveRecords(out);
  EXPECT_EQ(2, all.GetCount());
  EXPECT_EQ(f1, all.GetModifyRecord(L"f"));
  EXPECT_EQ(g1, all.GetModifyRecord(L"g"));

  // Reading the document back finds one record, which confirms that the two field changes did not
  // get into the stream.
  std::unique_ptr<CRF_ModifyRecords> back(
      CRF_ModifyRecords::LoadFromPDFDocument(m.doc(), nullptr, false));
  ASSERT_TRUE(back);
  ASSERT_EQ(1, back->GetCount());
  EXPECT_EQ(L"Dr X", back->GetAt(0)->m_wsSigner);
  std::string xml = CRF_ModifyRecords::LoadFromPDFDocument(m.doc()).c_str();
  // The attributes come out sorted by name, which is why these three can be searched for as one
  // piece of text.
  EXPECT_NE(std::string::npos, xml.find("sign_field=\"sig\" signature=\"AA\" signed=\"1\"")) << xml;
}

// Values XML 1.0 cannot carry, and the escape mark itself, go through the
// stream, its JSON export and the pending records' JSON and come back
// exactly; every stream passes xmllint, and both JSON texts hold the exact
// characters. Values without them are written as they always were.
TEST(ModRecordsStreams, XmlUnsafeValuesRoundTripTable) {
  VX_REQUIRE_TOOL("xmllint");
  // U+FDD0, EF B7 90 in UTF-8. An escape is this mark, the character's code in capital hex digits
  // and a semicolon, so U+0001 is stored as the mark followed by 1;. A mark in the value is
  // escaped itself, as FDD0;, or reading could not tell it from an escape.
  const wchar_t kMark = 0xFDD0;
  const struct {
    const char* title;
    // A hex escape in a C++ literal takes in every hex digit after it, so the literals are split
    // where text follows. Values with NUL are built with their length, since a literal alone would
    // end there.
    vx_wstring value;
    const char* stored;  // the new_val attribute's text as XML parsers read it
  } cases[] = {
      {"U+0001",
       vx_wstring(L"a\x01"
                  L"b"),
       "a\xEF\xB7\x90"
       "1;b"},
      {"U+0007", vx_wstring(L"\x07"),
       "\xEF\xB7\x90"
       "7;"},
      {"U+FFFE and U+FFFF", vx_wstring(L"\xFFFE\xFFFF"),
       "\xEF\xB7\x90"
       "FFFE;\xEF\xB7\x90"
       "FFFF;"},
      {"a lone surrogate", vx_wstring(L"x\xD800"),
       "x\xEF\xB7\x90"
       "D800;"},
      {"NUL inside", vx_wstring(L"a\0b", 3),
       "a\xEF\xB7\x90"
       "0;b"},
      {"NUL first", vx_wstring(L"\0", 1),
       "\xEF\xB7\x90"
       "0;"},
      {"the mark itself", vx_wstring(&kMark, 1),
       "\xEF\xB7\x90"
       "FDD0;"},
      {"text that looks like an escape",
       vx_wstring(L"\xFDD0"
                  L"1;"),
       "\xEF\xB7\x90"
       "FDD0;1;"},
      {"a mark without an escape after it",
       vx_wstring(L"\xFDD0"
                  L"zz"),
       nullptr},
      // Stored as always (canonical XML writes character references).
      {"lone CR", vx_wstring(L"a\rb"), "a\rb"},
      {"CR LF", vx_wstring(L"a\r\nb"), "a\r\nb"},
      {"tab", vx_wstring(L"a\tb"), "a\tb"},
      {"backslash", vx_wstring(L"C:\\x\\u0001"), "C:\\x\\u0001"},
      {"markup", vx_wstring(L"<a & \"b\">"), "<a & \"b\">"},
      {"outside the BMP", vx_wstring(L"\U0001F600\u00e9"), "\xF0\x9F\x98\x80\xC3\xA9"},
  };
  fixed_provider provider;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    mem_doc m("");
    ASSERT_TRUE(m.ok);
    RF_ModifyParams params;
    // The same value goes into the user name, the reason and an extra attribute, so known members
    // and extras are both put through the escaping.
    params.m_wsUserName = c.value;
    params.m_wsReason = c.value;
    params.m_ExtraAttrs["site"] = c.value;
    // Byte fields hold UTF-8; the signature also gets a byte that is none.
    vx_string bytes = c.value.UTF8Encode();
    // The value that begins with NUL is a single NUL, so its bytes are given outright, with their
    // length.
    if (c.value.GetLength() && !c.value.c_str()[0]) bytes = vx_string("\0", 1);
    // 0xFF occurs in no UTF-8 text and 0x01 is not allowed in XML 1.0, so the signature meets both
    // problems in each row.
    vx_string signature = bytes + vx_string("\xFF\x01", 2);
    CRF_ModifyRecords list(true);
    list.AddSignatureModifyRecord(params, "1", L"r1", 0, 0, 1, L"field", c.value, 0, c.value, 0, 0,
                                  0, c.value, 0, 0, 0, L"sig", c.value, bytes, c.value, "", bytes,
                                  signature);
    CRF_ModifyRecord version = CRF_ModifyRecord::MakeSaveModifyRecord(params, "d", L"v", 0);
    ASSERT_EQ(0, CRF_ModifyRecords::UpdateModRecordsByModifiedData(&provider, m.doc(), 0, version,
                                                                   list, true));

    // The stream: well-formed for xmllint, the value stored as listed.
    pdf_stream* stream = m.doc()->GetInfo()->GetArray("ModRecords")->GetStream(0);
    ASSERT_TRUE(stream);
    pdf_stream_acc acc;
    ASSERT_TRUE(acc.LoadAllData(stream));
    std::string xml((const char*)acc.GetData(), acc.GetSize());
    std::string file = vxtest::ScratchDir() + "/modrecords_unsafe.xml";
    ASSERT_TRUE(vxtest::WriteFile(file, xml));
    std::string lint;
    // Checked by an outside parser first, so that a mistake shared by the writer and the loader
    // cannot hide.
    EXPECT_EQ(0, vxtest::RunCommand("xmllint --noout " + vxtest::ShellQuote(file) + " 2>&1", &lint))
        << lint << xml;
    std::unique_ptr<vxi_xml2_doc> parsed(RF_LoadModRecords(stream));
    ASSERT_TRUE(parsed);
    vxi_xml2_node* record =
        parsed->GetRootElement()->GetElement("version", 0)->GetElement("record", 0);
    ASSERT_TRUE(record);
    // Rows without an expected text are checked through the round trip alone.
    if (c.stored) {
      // Read from the XML tree, where escapes still stand as written; the loader below turns them
      // back into characters.
      EXPECT_EQ(c.stored, std::string(record->GetAttrUTF8String("new_val", "").c_str()));
    }

    // Read back: every text exactly.
    std::unique_ptr<CRF_ModifyRecords> back(
        CRF_ModifyRecords::LoadFromPDFDocument(m.doc(), nullptr, true));
    ASSERT_TRUE(back);
    ASSERT_EQ(1, back->GetCount());
    const CRF_ModifyRecord& r = *back->GetAt(0);
    EXPECT_TRUE(r.m_wsNewVal == c.value);
    EXPECT_TRUE(r.m_wsOldVal == c.value);
    EXPECT_TRUE(r.m_wsAltName == c.value);
    EXPECT_TRUE(r.m_wsUserName == c.value);
    EXPECT_TRUE(r.m_wsReason == c.value);
    EXPECT_TRUE(r.m_wsSigner == c.value);
    EXPECT_TRUE(r.m_wsLockFields == c.value);
    EXPECT_TRUE(r.m_ExtraAttrs.at("site") == c.value);
    EXPECT_TRUE(r.m_sSignDate == bytes);
    // The byte that is no UTF-8 has to survive as well, so the signature is compared as bytes.
    EXPECT_TRUE(r.m_sSignature == signature);

    // JSON holds the exact characters; only the mark, NUL and lone
    // surrogates keep the escape.
    bool exact = true;
    // Decides whether the JSON must hold the value unchanged. With a 32-bit wchar_t, U+1F600 is a
    // single unit above the surrogate range and stays exact, while the lone D800 does not.
    for (int k = 0; k < c.value.GetLength(); k++) {
      unsigned code = (unsigned)c.value.c_str()[k];
      exact = exact && code != kMark && code != 0 && (code < 0xD800 || code > 0xDFFF);
    }
    vx_string utf8 = c.value.UTF8Encode();
    const std::string want(utf8.c_str(), (size_t)utf8.GetLength());
    vx_string text = CRF_ModifyRecords::LoadFromPDFDocumentWithJson(m.doc());
    Json::Value json;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    ASSERT_TRUE(reader->parse(text.c_str(), text.c_str() + text.GetLength(), &json, &errors))
        << errors;
    ASSERT_EQ(1u, json[0]["records"].size()) << text.c_str();
    std::string newVal = json[0]["records"][0]["new_val"].asString();
    // Unescaping can be applied in each row: a value that JSON holds exactly has no mark in it and
    // comes through as it is.
    EXPECT_TRUE(RF_UnescapeXmlText(vx_wstring::FromUTF8(newVal.c_str(), (int)newVal.size())) ==
                c.value);
    if (exact) {
      EXPECT_EQ(want, newVal);
    }

    // The pending records' JSON: the exact characters, out and back in.
    vx_string pending = list.ExportModifiedData();
    Json::Value records;
    ASSERT_TRUE(
        reader->parse(pending.c_str(), pending.c_str() + pending.GetLength(), &records, &errors))
        << errors;
    if (exact) {
      EXPECT_EQ(want, records[0]["new_val"].asString());
      EXPECT_EQ(want, records[0]["site"].asString());
    }
    CRF_ModifyRecords imported;
    ASSERT_EQ(1, imported.ImportModifiedData(pending.c_str(), (size_t)pending.GetLength()));
    const CRF_ModifyRecord& i = *imported.GetAt(0);
    EXPECT_TRUE(i.m_wsNewVal == c.value);
    EXPECT_TRUE(i.m_wsUserName == c.value);
    EXPECT_TRUE(i.m_ExtraAttrs.at("site") == c.value);
    // The stray 0xFF byte has to come through JSON too, although JSON is itself UTF-8 text.
    EXPECT_TRUE(i.m_sSignature == signature);
  }
}

// Extra names come from the page's JSON. One that XML cannot hold as an
// attribute made the stream unreadable, losing every record of the save;
// such names are left out at every way in, the others kept.
TEST(ModRecordsStreams, ExtraNamesXmlCannotHoldAreLeftOut) {
  VX_REQUIRE_TOOL("xmllint");
  // A name may start with a letter or an underscore and go on with digits, hyphens and dots;
  // letters outside ASCII count as letters. Spaces, colons, quotes and markup rule a name out, as
  // does a start of xml in either case. The last rows are malformed UTF-8: F5 cannot start a
  // character, C0 AF is an overlong form, and ED A0 80 encodes a surrogate.
  const struct {
    const char* name;
    bool kept;
  } names[] = {
      {"site", true},       {"visit_2", true},        {"a-b.c", true},     {"\xC3\xA9tude", true},
      {"_x", true},         {"a b", false},           {"1x", false},       {"x:y", false},
      {"xmlns", false},     {"XMLfoo", false},        {"<", false},        {"a\"b", false},
      {"-x", false},        {"a=b", false},           {"\xFF\xFE", false}, {"a\xF5uto", false},
      {"a\xC0\xAF", false}, {"a\xED\xA0\x80", false},
  };
  Json::Value page(Json::objectValue);
  page["reason"] = "r";
  // Built as a JSON object and then written out, so that quotes and other special characters in
  // the names are escaped properly.
  for (const auto& n : names) page[n.name] = "v";
  std::string json = Json::writeString(Json::StreamWriterBuilder(), page);
  fixed_provider provider;
  RF_ModifyParams params;
  ASSERT_TRUE(RF_ParseModifyParams(&provider, json.c_str(), params));
  // A name that reaches the records some other way is not written either.
  params.m_ExtraAttrs["b c"] = L"v";

  mem_doc m("");
  ASSERT_TRUE(m.ok);
  CRF_ModifyRecords list(true);
  list.AddSignatureModifyRecord(params, "1", L"r1", 0, 0, 1, L"field", L"old", 0, L"new", 0, 0, 0,
                                L"", 0, 0, 0, L"sig", L"", "", L"", "", "", "");
  CRF_ModifyRecord version = CRF_ModifyRecord::MakeSaveModifyRecord(params, "d", L"v", 0);
  ASSERT_EQ(0, CRF_ModifyRecords::UpdateModRecordsByModifiedData(&provider, m.doc(), 0, version,
                                                                 list, true));
  pdf_stream* stream = m.doc()->GetInfo()->GetArray("ModRecords")->GetStream(0);
  ASSERT_TRUE(stream);
  pdf_stream_acc acc;
  ASSERT_TRUE(acc.LoadAllData(stream));
  std::string xml((const char*)acc.GetData(), acc.GetSize());
  std::string file = vxtest::ScratchDir() + "/modrecords_names.xml";
  ASSERT_TRUE(vxtest::WriteFile(file, xml));
  std::string lint;
  EXPECT_EQ(0, vxtest::RunCommand("xmllint --noout " + vxtest::ShellQuote(file) + " 2>&1", &lint))
      << lint << xml;
  std::unique_ptr<CRF_ModifyRecords> back(
      CRF_ModifyRecords::LoadFromPDFDocument(m.doc(), nullptr, true));
  ASSERT_TRUE(back);
  ASSERT_EQ(1, back->GetCount());
  // Refers into the loaded list, so back has to stay alive until the last check.
  const RF_ModifyExtraAttrs& stored = back->GetAt(0)->m_ExtraAttrs;
  EXPECT_EQ(0u, stored.count("b c"));

  // The pending records' JSON, as a page hands it back after a restart.
  Json::Value pending(Json::arrayValue);
  Json::Value item(Json::objectValue);
  item["name"] = "field";
  item["new_val"] = "new";
  for (const auto& n : names) item[n.name] = "v";
  pending.append(item);
  std::string pendingText = Json::writeString(Json::StreamWriterBuilder(), pending);
  CRF_ModifyRecords imported;
  ASSERT_EQ(1, imported.ImportModifiedData(pendingText.c_str(), pendingText.size()));
  // One table judges the three ways in, which therefore have to agree on each name: the page's
  // parameters, the stored stream and the import of pending records.
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ(n.kept ? 1u : 0u, params.m_ExtraAttrs.count(n.name)) << "page parameters";
    EXPECT_EQ(n.kept ? 1u : 0u, stored.count(n.name)) << "stream";
    EXPECT_EQ(n.kept ? 1u : 0u, imported.GetAt(0)->m_ExtraAttrs.count(n.name)) << "import";
  }
}

// The escape pair on its own: escaping changes only what needs it, and
// unescaping leaves what is no escape as it is.
TEST(ModRecordsStreams, XmlSafeTextEdges) {
  // Holds the letters FDD0, a semicolon and a backslash but no mark, so escaping must leave it
  // alone.
  const wchar_t plain[] = L"Name \u00e9 \\ ; FDD0";
  EXPECT_TRUE(RF_EscapeXmlText(vx_wstring(plain)) == vx_wstring(plain));
  // Only the first row is a complete escape: hex 41 is the letter A. The others lack the
  // semicolon, have no digits, use a lower-case digit, have nine digits, or consist of the mark
  // alone, and they are returned unchanged.
  const struct {
    const wchar_t* stored;
    const wchar_t* value;
  } reads[] = {
      {L"\xFDD0"
       L"41;",
       L"A"},
      {L"\xFDD0"
       L"41",
       L"\xFDD0"
       L"41"},
      {L"\xFDD0"
       L";",
       L"\xFDD0"
       L";"},
      {L"\xFDD0"
       L"a;",
       L"\xFDD0"
       L"a;"},
      {L"\xFDD0"
       L"123456789;",
       L"\xFDD0"
       L"123456789;"},
      {L"\xFDD0", L"\xFDD0"},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(U(r.stored));
    EXPECT_TRUE(RF_UnescapeXmlText(vx_wstring(r.stored)) == vx_wstring(r.value));
  }
  EXPECT_STREQ("plain \xC3\xA9", RF_EscapeXmlText(vx_string("plain \xC3\xA9")).c_str());
  // A byte that is not part of valid UTF-8 is stored as DC00 plus its value, so C3 becomes DCC3.
  // That lies among the surrogates, where no real character can be mistaken for it.
  EXPECT_STREQ(
      "\xEF\xB7\x90"
      "DCC3;",
      RF_EscapeXmlText(vx_string("\xC3")).c_str());
  // The way back gives the single byte again and not an encoded character.
  EXPECT_STREQ("\xC3", RF_UnescapeXmlText(vx_string("\xEF\xB7\x90"
                                                    "DCC3;"))
                           .c_str());
}

TEST(ModRecordsStreams, ReadersTable) {
  // Two changes of field f in one version, x to y and y to z, so the second continues the first
  // and a merging load can join them.
  std::string v2 =
      "<mod_records><version id=\"v2\"><record name=\"f\" new_val=\"y\" old_val=\"x\">"
      "</record><record name=\"f\" new_val=\"z\" old_val=\"y\"></record></version></mod_records>";
  const struct {
    const char* title;
    std::string modRecords;
    std::vector<std::string> extra;
    std::string xml;
    // -1 skips the count, but the load must still return a list.
    int records;
  } cases[] = {
      {"no ModRecords", "", {}, "", -1},
      {"all streams broken",
       "/ModRecords [4 0 R 5 0 R]",
       {Stream("x<"), Stream("")},
       "<mod_records></mod_records>",
       0},
      {"other roots are skipped",
       "/ModRecords [4 0 R]",
       {Stream("<other><version/></other>")},
       "<mod_records></mod_records>",
       0},
      {"versions in order, two records of one field merge",
       "/ModRecords [4 0 R 5 0 R 6 0 R]",
       {Stream(kOldVersion), Stream("bad"), Stream(v2)},
       "<mod_records><version auto_save=\"0\" id=\"v1\"><record modify_type=\"9\" name=\"f\" "
       "new_val=\"x\" old_void=\"1\" site=\"7\"></record></version><version id=\"v2\"><record "
       "name=\"f\" new_val=\"y\" old_val=\"x\"></record><record name=\"f\" new_val=\"z\" "
       "old_val=\"y\"></record></version></mod_records>",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    mem_doc m(c.modRecords, c.extra);
    ASSERT_TRUE(m.ok);
    // Without a ModRecords entry the text is empty; with streams of which none can be used it is
    // an empty root element. In the last row the broken middle stream is passed over and the
    // versions around it stay in order.
    EXPECT_EQ(c.xml, std::string(CRF_ModifyRecords::LoadFromPDFDocument(m.doc()).c_str()));
    std::unique_ptr<CRF_ModifyRecords> list(
        CRF_ModifyRecords::LoadFromPDFDocument(m.doc(), nullptr, false));
    ASSERT_TRUE(list);
    if (c.records >= 0) {
      // The XML keeps the three records apart, while this load merges them: f was set to x, then
      // went to y and to z, which leaves one record.
      EXPECT_EQ(c.records, list->GetCount());
    }
  }
  // Extra attributes read back as extras; fixed names never do.
  mem_doc m("/ModRecords [4 0 R]", {Stream(kOldVersion)});
  std::unique_ptr<CRF_ModifyRecords> list(
      CRF_ModifyRecords::LoadFromPDFDocument(m.doc(), nullptr, false));
  ASSERT_EQ(1, list->GetCount());
  const RF_ModifyExtraAttrs& extras = list->GetAt(0)->m_ExtraAttrs;
  // Just site counts as an extra. The stored modify_type is a known attribute and must not appear
  // here.
  ASSERT_EQ(1u, extras.size());
  EXPECT_EQ(L"7", extras.at("site"));
  EXPECT_EQ(1, list->GetAt(0)->m_nOldVoid);
}

// Reading a stream costs in step with its records: 20,000 take about ten
// times what 2,000 take (finding each record from the first one made it
// grow with the square). The large stream outgrows the caches, so beside
// other work it measures 17 to 64 times the small one; the square costs
// well over a hundred.
TEST(ModRecordsStreams, ReadingCostGrowsInStepWithTheRecords) {
  // Names differ from record to record, so no two merge and the count has to come out as n.
  auto version = [](int n) {
    std::string xml = "<mod_records><version id=\"v\">";
    for (int i = 0; i < n; i++)
      xml += "<record name=\"f" + std::to_string(i) + "\" new_val=\"x\"></record>";
    return Stream(xml + "</version></mod_records>");
  };
  // Both documents are built and parsed before the measurement, so that just the reading is
  // compared.
  mem_doc small("/ModRecords [4 0 R]", {version(2000)});
  mem_doc big("/ModRecords [4 0 R]", {version(20000)});
  ASSERT_TRUE(small.ok);
  ASSERT_TRUE(big.ok);
  // Covers both readers, the one that fills a list and the one that writes JSON. It returns 0 for
  // success, as an exit code does.
  auto read = [](mem_doc& m, int n) {
    std::unique_ptr<CRF_ModifyRecords> list(
        CRF_ModifyRecords::LoadFromPDFDocument(m.doc(), nullptr, true));
    vx_string json = CRF_ModifyRecords::LoadFromPDFDocumentWithJson(m.doc());
    return list && list->GetCount() == n && !json.IsEmpty() ? 0 : 1;
  };
  // The small document is the reference and the large one the measured work, so the ratio says how
  // many times longer ten times the records take.
  vxtest::cost_ratio run = vxtest::RunAgainstReference([&] { return read(small, 2000); },
                                                       [&] { return read(big, 20000); });
  ASSERT_GE(run.code, 0) << "the child did not exit";
  EXPECT_TRUE(run.reference_ok);
  EXPECT_EQ(0, run.code);
  // Printed on success too, so that a slow drift towards the limit can be seen.
  printf("[ figures  ] 20,000 records %.3f s, %.1f times 2,000 records' %.3f s\n", run.work,
         run.Ratio(), run.reference);
  // The limit lies above the largest ratio measured for linear cost, 64, and below the hundred and
  // more that quadratic cost would give.
  EXPECT_LE(run.Ratio(), 80);
}

// A stored state other than 0 or 1 is on: the record's kind is the same
// read from the file as after its JSON export is imported.
TEST(ModRecordsStreams, StatesReadAsOnOrOff) {
  // In the first row NA is on before and after, so the kind comes from the value: empty to x, kind
  // 1. Compared as numbers, 2 and 1 would look like a change. A number too large for an int still
  // counts as on, and text that is no number as off, which makes the fourth row a removed void,
  // kind 7.
  const struct {
    const char* attrs;
    const char* kind;
  } cases[] = {
      {"old_na=\"2\" new_na=\"1\"", "1"},
      {"old_void=\"-1\" new_void=\"1\" old_na=\"1\"", "5"},
      {"new_na=\"99999999999\"", "4"},
      {"old_void=\"1\" new_void=\"x\"", "7"},
      {"old_hw=\"3\" new_hw=\"1\" old_val=\"a\"", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attrs);
    mem_doc m("/ModRecords [4 0 R]",
              {Stream(std::string("<mod_records><version id=\"v\"><record name=\"f\" "
                                  "new_val=\"x\" ") +
                      c.attrs + "/></version></mod_records>")});
    ASSERT_TRUE(m.ok);
    std::unique_ptr<CRF_ModifyRecords> list(
        CRF_ModifyRecords::LoadFromPDFDocument(m.doc(), nullptr, true));
    ASSERT_EQ(1, list->GetCount());
    const CRF_ModifyRecord& r = *list->GetAt(0);
    EXPECT_STREQ(c.kind, r.GetModifyType().c_str());
    // The loader reduces the states to 0 or 1 itself, so code that compares two of them can do so
    // directly.
    for (int state : {r.m_nOldNA, r.m_nNewNA, r.m_nOldVoid, r.m_nNewVoid, r.m_nOldHW, r.m_nNewHW})
      EXPECT_TRUE(state == 0 || state == 1) << state;
    vx_string json = list->ExportModifiedData();
    CRF_ModifyRecords back;
    ASSERT_EQ(1, back.ImportModifiedData(json.c_str(), (size_t)json.GetLength()));
    // The kind is asked of the imported record, so a state that changed in the export would show
    // here.
    EXPECT_STREQ(c.kind, back.GetAt(0)->GetModifyType().c_str());
  }
}

// Records from JSON: the cases a page or a side file may send, each
// imported into an empty list.
TEST(ModifyRecordsJson, ImportTable) {
  // Numbers are cut to whole ones before they count as on or off, so 2.9 is on and 0.5 is off.
  // Text is read by its leading digits: "12abc" is on and "0" is off. Array elements that are no
  // objects are skipped and a comment after the array is accepted, but a lone object, broken text
  // and empty text add nothing.
  const struct {
    const char* json;
    int added;
    const char* name;  // of the last record
    int newNA, oldNA, autoFill;
    const char* extra;  // "key=value" of the last record, or ""
  } cases[] = {
      {"[{\"name\": \"AGE\", \"new_na\": true, \"old_na\": \"0\"}]", 1, "AGE", 1, 0, 0, ""},
      {"[{\"name\": \"A\", \"auto_fill\": 2.9, \"old_na\": \"12abc\"}]", 1, "A", 0, 1, 1, ""},
      {"[{\"name\": \"A\", \"new_na\": 1e300, \"old_na\": -1e300, \"auto_fill\": 0.5}]", 1, "A", 1,
       1, 0, ""},
      {"[{\"name\": \"A\", \"site\": 2}]", 1, "A", 0, 0, 0, "site=2"},
      {"[{\"name\": \"A\", \"file_action\": 3, \"w\": 1.5}]", 1, "A", 0, 0, 0, "file_action=3"},
      {"[{\"name\": \"A\", \"nested\": {\"x\": 1}, \"list\": [1]}]", 1, "A", 0, 0, 0, ""},
      {"[1, \"x\", null, {\"name\": \"B\"}] // comment", 1, "B", 0, 0, 0, ""},
      {"{\"name\": \"A\"}", 0, "", 0, 0, 0, ""},
      {"[{\"name\": \"A\"", 0, "", 0, 0, 0, ""},
      {"", 0, "", 0, 0, 0, ""},
      {"null", 0, "", 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    CRF_ModifyRecords list;
    EXPECT_EQ(c.added, list.ImportModifiedData(c.json, strlen(c.json)));
    ASSERT_EQ(c.added, list.GetCount());
    // Rows that add nothing have no last record to look at.
    if (!c.added) continue;
    CRF_ModifyRecord* r = list.GetAt(list.GetCount() - 1);
    EXPECT_EQ(vx_wstring::FromUTF8(c.name), r->m_wsName);
    EXPECT_EQ(c.newNA, r->m_nNewNA);
    EXPECT_EQ(c.oldNA, r->m_nOldNA);
    EXPECT_EQ(c.autoFill, r->m_nAutoFill);
    EXPECT_TRUE(r->m_wsOldVal.IsEmpty());
    // file_action from JSON does not reach the member of that meaning; the row that sends it finds
    // it among the extras.
    EXPECT_EQ(0, r->m_nFileAction);
    std::string extra = c.extra;
    if (extra.empty()) {
      // A nested object has no text form to store, so it must not turn up as an extra.
      for (const auto& e : r->m_ExtraAttrs) EXPECT_NE("nested", e.first);
      continue;
    }
    // Splits the expected pair at its first equals sign; what follows is the value, compared as
    // text.
    std::string key = extra.substr(0, extra.find('='));
    ASSERT_TRUE(r->m_ExtraAttrs.count(key));
    EXPECT_EQ(vx_wstring::FromUTF8(extra.substr(key.size() + 1).c_str()), r->m_ExtraAttrs.at(key));
  }
}

// A side file nested too deep for the JSON reader adds nothing and ends
// nothing.
TEST(ModifyRecordsJson, TooDeepImportAddsNothing) {
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  CRF_ModifyRecords list;
  EXPECT_EQ(0, list.ImportModifiedData(deep.data(), deep.size()));
  EXPECT_EQ(0, list.GetCount());
  RF_ModifyParams params;
  // The same nesting inside an object, since parameters must be one. With no provider at hand, the
  // refusal must work without asking for identity values.
  EXPECT_FALSE(RF_ParseModifyParams(nullptr, ("{\"a\":" + deep + "}").c_str(), params));
}

// Imports never merge, and what the list exports imports back unchanged.
TEST(ModifyRecordsJson, ExportImportRoundTrip) {
  const char* twice =
      "[{\"name\": \"A\", \"new_val\": \"1\"}, {\"name\": \"A\", \"new_val\": \"2\"}]";
  // Not a keep-all list: two single changes of one field could merge here, but an import adds
  // both, and the name leads to the later one.
  CRF_ModifyRecords list;
  ASSERT_EQ(2, list.ImportModifiedData(twice, strlen(twice)));
  ASSERT_EQ(2, list.GetCount());
  EXPECT_EQ(L"2", list.GetModifyRecord(L"A")->m_wsNewVal);

  CRF_ModifyRecords source(true);
  RF_ModifyParams params;
  params.m_wsUserID = L"u7";
  params.m_ExtraAttrs["site"] = L"K\u00f6ln";
  // Combines automatic filling, NA and handwriting with text outside ASCII, so that a flag or
  // character lost on the way shows up in the comparison.
  source.AddModifyRecord(params, "2026-01-02 03:04:05+01:00", L"id-1", 1, L"VISIT.DATE", L"alt",
                         L"", 0, 0, 0, L"2026-01-02 \u2713", 1, 0, 1);
  source.AddSignatureModifyRecord(params, "2026-01-02 03:04:06+01:00", L"id-2", 2, 0, 1, L"SIG",
                                  L"", 0, L"", 0, 0, 0, L"x", 0, 0, 0, L"SIG", L"Dr. A",
                                  "D:20260102", L"A,B", "{\"v\":1}", "0A", "BEEF");
  vx_string text = source.ExportModifiedData();
  CRF_ModifyRecords back;
  ASSERT_EQ(2, back.ImportModifiedData(text.c_str(), (size_t)text.GetLength()));
  // The records are compared by position, so the import also has to keep the order of the export.
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    const CRF_ModifyRecord& a = *source.GetAt(i);
    const CRF_ModifyRecord& b = *back.GetAt(i);
    EXPECT_EQ(a.m_wsID, b.m_wsID);
    EXPECT_EQ(a.m_wsName, b.m_wsName);
    EXPECT_EQ(a.m_wsAltName, b.m_wsAltName);
    EXPECT_EQ(a.m_wsNewVal, b.m_wsNewVal);
    EXPECT_EQ(a.m_nNewNA, b.m_nNewNA);
    EXPECT_EQ(a.m_nNewHW, b.m_nNewHW);
    EXPECT_EQ(a.m_nAutoFill, b.m_nAutoFill);
    EXPECT_EQ(a.m_wsUserID, b.m_wsUserID);
    EXPECT_EQ(a.m_nSigned, b.m_nSigned);
    EXPECT_EQ(a.m_wsSigner, b.m_wsSigner);
    EXPECT_EQ(a.m_wsLockFields, b.m_wsLockFields);
    EXPECT_STREQ(a.m_sVersionJson.c_str(), b.m_sVersionJson.c_str());
    EXPECT_STREQ(a.m_sSignature.c_str(), b.m_sSignature.c_str());
    EXPECT_STREQ(a.m_sCreateDate.c_str(), b.m_sCreateDate.c_str());
    EXPECT_STREQ(a.GetModifyType().c_str(), b.GetModifyType().c_str());
    // The kind and the extras are compared as well, so an extra that was lost or wrongly added
    // fails here even if the known members match.
    EXPECT_EQ(a.m_ExtraAttrs, b.m_ExtraAttrs);
  }
}

// Versions as JSON: one object per version, streams and versions in file
// order, signature members only for signature versions.
TEST(ModifyRecordsJson, ExportOfStreams) {
  // A signature version without records, which must still give an object with an empty record
  // list.
  const std::string signedVersion =
      "<mod_records><version id=\"s\" sign_field=\"SIG\" signer=\"Dr. A\" signed=\"1\" "
      "file_action=\"2\" auto_save=\"0\"/></mod_records>";
  const struct {
    const char* title;
    std::string modRecords;
    std::vector<std::string> extra;
    const char* json;  // the whole export, compacted; null: empty text
  } cases[] = {
      {"no streams", "", {}, nullptr},
      {"two records",
       "/ModRecords [4 0 R]",
       {Stream("<mod_records><version id=\"v\" auto_save=\"1\"><record name=\"a\" old_na=\"1\" "
               "site=\"7\"/><record name=\"b\" new_val=\"\u00e9\"/></version></mod_records>")},
       "[1,\"v\",2,\"a\",1,\"b\",\"\u00e9\"]"},
      {"a signature version", "/ModRecords 4 0 R", {Stream(signedVersion)}, "[1,\"s\",0,\"SIG\"]"},
      {"streams that do not parse",
       "/ModRecords [4 0 R 5 0 R]",
       {Stream("<x"), Stream("<a/>")},
       "[0]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    mem_doc m(c.modRecords, c.extra);
    ASSERT_TRUE(m.ok);
    vx_string text = CRF_ModifyRecords::LoadFromPDFDocumentWithJson(m.doc());
    // No ModRecords entry gives empty text, whereas streams that cannot be read give an empty
    // array, whose digest is [0].
    if (!c.json) {
      EXPECT_TRUE(text.IsEmpty());
      continue;
    }
    // Parsed with Qt, so the text is judged by a JSON reader independent of the one used for the
    // pending records above.
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text.c_str(), text.GetLength()));
    ASSERT_TRUE(doc.isArray()) << text.c_str();
    QJsonArray versions = doc.array();
    // A digest of what matters per case: the count, then per version its
    // id, its records' count and per record name, old_na and new_val.
    QJsonArray digest{versions.size()};
    for (const QJsonValue& v : versions) {
      const QJsonObject version = v.toObject();
      digest.append(version["id"]);
      QJsonArray records = version["records"].toArray();
      digest.append(records.size());
      for (const QJsonValue& r : records) {
        const QJsonObject record = r.toObject();
        // Record a has the extra attribute site in its stream and still shows 30 members, so this
        // export leaves extras out, unlike the export of pending records.
        EXPECT_EQ(30, record.size()) << "every member, no extras";
        digest.append(record["name"]);
        if (record["old_na"].toInt()) digest.append(record["old_na"]);
        if (!record["new_val"].toString().isEmpty()) digest.append(record["new_val"]);
      }
      const char* sign[] = {"signed",    "review",      "signer",        "sign_field",
                            "sign_date", "lock_fields", "serial_number", "signature"};
      bool isSigned = !version["sign_field"].toString().isEmpty();
      // The names have to be present or absent together, depending on whether the version names a
      // signature field.
      for (const char* name : sign) EXPECT_EQ(isSigned, version.contains(name)) << name;
      if (isSigned) digest.append(version["sign_field"]);
      // The eight signature members make up the difference between 12 and 20.
      EXPECT_EQ(isSigned ? 20 : 12, version.size());
    }
    EXPECT_EQ(QByteArray(c.json), QJsonDocument(digest).toJson(QJsonDocument::Compact));
  }
}

}  // namespace
