// What a document notes for the form and the signing commands: queried
// fields and their tips, added signature fields, signature values as hex,
// and the form layer's value-state hook on recorded changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docmodel_fixture.h"
#include "framework/document/rf_modrecords.h"

namespace {

using docfix::open_doc;

TEST(DocumentMarks, QueriesAndTips) {
  std::string path = docfix::WriteDoc("marks.pdf", {""}, {});
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  CRF_Document* doc = d.doc;
  // Highlight 0 keeps what the field had; a later 1 turns it on.
  const struct {
    const wchar_t* name;
    int highlight;
    int queried, highlighted;  // of that name afterwards
  } steps[] = {{L"A", 0, 1, 0}, {L"A", 1, 1, 1}, {L"A", 0, 1, 1},
               {L"B", 1, 1, 1}, {L"", 1, 0, 0},  {nullptr, 1, 0, 0}};
  // The steps build on each other: A is queried without highlight, then gets it, and a third call
  // with 0 does not take it away. Empty and null names can be passed but store nothing.
  for (const auto& s : steps) {
    doc->AddQueryField(s.name, s.highlight);
    EXPECT_EQ(s.queried, doc->IsFieldQueried(s.name));
    EXPECT_EQ(s.highlighted, doc->IsFieldQueriedHighlight(s.name));
  }
  EXPECT_EQ(0, doc->IsFieldQueried(L"C"));
  doc->ClearQueryFields();
  EXPECT_EQ(0, doc->IsFieldQueried(L"A"));

  doc->AddTipMessage("A", "too old");
  // A repeated tip for the same field is dropped, and a tip without a field name is not kept; the
  // rest stay in the order added.
  doc->AddTipMessage("A", "too old");
  doc->AddTipMessage("A", "no date");
  doc->AddTipMessage("", "lost");
  EXPECT_EQ((QStringList{"too old", "no date"}), doc->GetTipMessageList("A"));
  // Replaces the whole list, where AddTipMessage appends.
  doc->SetTipMessageList("A", {"one"});
  EXPECT_EQ(QStringList{"one"}, doc->GetTipMessageList("A"));
  EXPECT_TRUE(doc->GetTipMessageList("").isEmpty());
  // The reader's query switch hides them without losing them.
  d.reader.m_bQuery = 0;
  EXPECT_TRUE(doc->GetTipMessageList("A").isEmpty());
  d.reader.m_bQuery = 1;
  EXPECT_EQ(QStringList{"one"}, doc->GetTipMessageList("A"));
  doc->ClearTipMessages();
  EXPECT_TRUE(doc->GetTipMessageList("A").isEmpty());
}

TEST(DocumentMarks, AddedSignatureFieldsAndValues) {
  std::string path =
      docfix::WriteDoc("marks_sig.pdf", {""},
                       {"<< /Type /Sig /Contents <0a1bff00> >>",
                        "<< /Length 0 >>\nstream\n\nendstream", "[1 2]", "<< /Type /Sig >>"});
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  CRF_Document* doc = d.doc;
  // The second S1 and the empty name are dropped, and null is ignored just below, which leaves S1,
  // S2, S3 in the order first added.
  doc->AddAddedSignatureFields({"S1", "S2", "S1", ""});
  doc->AddAddedSignatureField(L"S3");
  doc->AddAddedSignatureField(nullptr);
  EXPECT_EQ((QStringList{"S1", "S2", "S3"}), doc->GetAddedSignatureFields());
  EXPECT_EQ(1, doc->IsAddedSignatureField(L"S2"));
  doc->RemoveAddedSignatureField(L"S2");
  doc->RemoveAddedSignatureField(nullptr);
  EXPECT_EQ(0, doc->IsAddedSignatureField(L"S2"));
  EXPECT_EQ(0, doc->IsAddedSignatureField(nullptr));
  EXPECT_EQ((QStringList{"S1", "S3"}), doc->GetAddedSignatureFields());

  // Object 4 is a signature with contents, 5 a stream, 6 an array, 7 a signature without contents,
  // and 99 and 0 name no object. Everything but 4 gives an empty string. The hex is upper case and
  // keeps the final 00 byte.
  const struct {
    uint32_t objnum;
    const char* hex;
  } values[] = {{4, "0A1BFF00"}, {5, ""}, {6, ""}, {7, ""}, {99, ""}, {0, ""}};
  for (const auto& v : values) {
    SCOPED_TRACE(v.objnum);
    EXPECT_STREQ(v.hex, doc->GetSignature(v.objnum).c_str());
  }
}

class recording_hook : public IRF_FieldValueStateHook {
 public:
  void UpdateFieldValueState(CRF_Document*, const vx_wstring& fullName, const vx_wstring& value,
                             int handwriting, const vx_string& pdfDate, const vx_wstring& reason,
                             const vx_wstring& userID, const vx_wstring&,
                             const vx_wstring& valueParams) override {
    // One line per call with field=value, handwriting, date, reason and user, such as AGE=5 hw1
    // followed by the date, why and u1.
    calls.push_back(std::string(fullName.UTF8Encode().c_str()) + "=" + value.UTF8Encode().c_str() +
                    " hw" + std::to_string(handwriting) + " " + pdfDate.c_str() + " " +
                    reason.UTF8Encode().c_str() + " " + userID.UTF8Encode().c_str());
    params.push_back(valueParams.UTF8Encode().c_str());
  }
  std::vector<std::string> calls;
  std::vector<std::string> params;
};

// Only changes recorded with state updating reach the form layer, a
// change that cancels an earlier one too (the field's value did change).
TEST(DocumentMarks, ValueStateHook) {
  // With an Info dictionary, where the records can be stored.
  std::string path = docfix::WriteDoc("marks_hook.pdf", {""}, {"<< /Title (marks) >>"}, "",
                                      "/Root 1 0 R /Info 4 0 R");
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  recording_hook hook;
  d.doc->SetFieldValueStateHook(&hook);
  pdf_datetime t;
  // The Z of this time comes back as +00'00' in the date the hook receives.
  t.FromPDFDatetimeString("D:20260102030405Z");
  RF_ModifyParams params;
  params.m_wsUserID = L"u1";
  // Row one is reported, row two is recorded but has update 0, row three empties the field and is
  // reported, and row four changes nothing, so it returns 0 and the hook is not called.
  const struct {
    int update;
    const wchar_t* from;
    const wchar_t* to;
    int hw;
    int recorded;
  } changes[] = {
      {1, L"", L"5", 1, 1}, {0, L"5", L"6", 0, 1}, {1, L"6", L"", 0, 1}, {1, L"x", L"x", 0, 0}};
  for (const auto& c : changes)
    EXPECT_EQ(c.recorded,
              d.doc->AddDocumentModifyRecord(&params, t, c.update, 0, L"AGE", L"", c.from, 0, 0, 0,
                                             c.to, 0, 0, c.hw, L"why"));
  EXPECT_EQ((std::vector<std::string>{"AGE=5 hw1 D:20260102030405+00'00' why u1",
                                      "AGE= hw0 D:20260102030405+00'00' why u1"}),
            hook.calls);
  // Stops here on a wrong count, since params[0] is read next.
  ASSERT_EQ(2u, hook.params.size());
  EXPECT_NE(std::string::npos, hook.params[0].find("\"user_id\":\"u1\""));
  // "" → "5" → "6" → "" cancelled itself out of the list.
  EXPECT_EQ(0, d.doc->GetModifyRecords().GetCount());
  // After detaching, a change with update 1 is still recorded and returns 1, but the call count
  // stays at 2. The document also no longer points at hook, which is destroyed before d.
  d.doc->SetFieldValueStateHook(nullptr);
  EXPECT_EQ(1, d.doc->AddDocumentModifyRecord(&params, t, 1, 0, L"AGE", L"", L"", 0, 0, 0, L"7", 0,
                                              0, 0, L""));
  EXPECT_EQ(2u, hook.calls.size());
}

}  // namespace
