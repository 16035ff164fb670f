// The Document and Field objects inside one process: field lookup and
// binding, value writes and their records, locks and permissions asked at
// every write, the clinical states and flags beside qpdf, delayed-change
// records, the page number in a view, and the collection of field objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_form_scripts.h"

namespace {

using jsform::FormScripts;
using jsform::Out;
using jsform::Sh;
using jstest::U8;

TEST_F(FormScripts, AttachFieldBindsNamesAndWidgetIndices) {
  CRF_Document* doc = Open("attach.pdf");
  struct row {
    const char* name;
    bool attached;
    const char* boundName;
    int index;
    const char* value;  // String(f.value)
  } rows[] = {
      {"person..name", true, "person.name", -1, "Ann"},
      {"person.name", true, "person.name", -1, "Ann"},
      {"w.1", true, "w", 1, "both"},
      {"nothing.1", true, "nothing", 1, "undefined"},
      {"w.00", false, "", -1, "undefined"},
      {"w.x", false, "", -1, "undefined"},
      {"w.-0", false, "", -1, "undefined"},
      {"w.2x", true, "w", 2, "both"},
      {"w. 0", true, "w", 0, "both"},
      {"w..1", true, "w", 1, "both"},
      {"", false, "", -1, "undefined"},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // A variable of its own for each row (f0, f1 and so on) lets the later Eval calls reach the
    // object that was just bound.
    std::string var = "f" + std::to_string(n++);
    bool attached = false;
    Field* field = AttachedField(doc, var, r.name, &attached);
    EXPECT_EQ(r.attached, attached);
    EXPECT_EQ(r.boundName, U8(field->GetName()));
    EXPECT_EQ(r.index, field->GetControlIndex());
    // A failed binding selects no field (never the form's first one).
    EXPECT_EQ(r.value, Eval(doc, var + ".value"));
    // && binds tighter than ?:, so a name is expected only when the binding succeeded and the
    // field has a value; the row nothing.1 attaches and still reads undefined.
    EXPECT_EQ(r.attached && r.value != std::string("undefined") ? r.boundName : "undefined",
              Eval(doc, var + ".name"));
  }
  std::wstring name;
  int index = 0;
  // The split is at the last dot, and both outputs are written even when there is no index: the 2
  // left from this call must turn into -1 for abc. A space before the digit keeps the name whole
  // here, although the table above accepts "w. 0".
  Field::ParseFieldName(L"a.b.2", name, index);
  EXPECT_EQ(L"a.b", name);
  EXPECT_EQ(2, index);
  Field::ParseFieldName(L"abc", name, index);
  EXPECT_EQ(L"abc", name);
  EXPECT_EQ(-1, index);
  Field::ParseFieldName(L"a. 1", name, index);
  EXPECT_EQ(L"a. 1", name);
  EXPECT_EQ(-1, index);
}

// The two kinds of nothing differ: a missing, undefined or empty name gives undefined, while a
// name that finds no field gives null. Each call makes a new object, so two results for t are not
// identical. The names count from 0 to numFields - 1, here 12, and an index outside that gives
// undefined.
TEST_F(FormScripts, GetFieldAndGetNthFieldName) {
  CRF_Document* doc = Open("lookup.pdf");
  struct row {
    const char* expr;
    const char* answer;
  } rows[] = {
      {"getField()", "undefined"},
      {"getField(undefined)", "undefined"},
      {"getField('')", "undefined"},
      {"getField('nope')", "null"},
      {"getField('w.1')", "null"},
      {"getField('t').name", "t"},
      {"getField('person').name", "person"},
      {"getField('person').value", "Ann"},
      {"getField('person..age').value", "40"},
      {"getField('w..1').name", "w"},
      {"getField('t') === getField('t')", "false"},
      {"getField('t').doc === this", "true"},
      {"getField('w').page", "0,1"},
      {"getField('t').page", "0"},
      {"getField('t').type + getField('cb').type + getField('lb').type + getField('cmb').type + "
       "getField('r').type",
       "textcheckboxlistboxcomboboxradiobutton"},
      {"getField('r').exportValues", "r1,r2"},
      {"getField('cmb').numItems", "2"},
      {"getField('locked').locked + ',' + getField('t').locked", "true,false"},
      {"getField('t').source", "undefined"},
      {"getNthFieldName()", "undefined"},
      {"getNthFieldName(-1)", "undefined"},
      {"getNthFieldName(-2)", "undefined"},
      {"getNthFieldName(numFields)", "undefined"},
      {"getNthFieldName(0)", "t"},
      {"getNthFieldName(1)", "person.name"},
      {"getNthFieldName(numFields - 1)", "lbl"},
      {"numFields", "13"},
  };
  for (const row& r : rows) EXPECT_EQ(r.answer, Eval(doc, r.expr)) << r.expr;
}

// The rows run in order on one document, and the field's changes merge into one record of the form
// old>new. After 5 and then null the record reads >null, not 5>null, because the old side stays
// the empty starting value. Writing undefined returns to that value and the record vanishes. An
// array stores its first element only.
TEST_F(FormScripts, ValueWritesConvertRecordAndCheckTheWidget) {
  CRF_Document* doc = Open("values.pdf");
  struct row {
    const char* assigned;
    const char* stored;
    const char* record;  // the field's merged record afterwards
  } rows[] = {{"5", "5", ">5"},          {"null", "null", ">null"},
              {"undefined", "", "none"},  // back where it started
              {"['a', 'b']", "a", ">a"}, {"1.5", "1.5", ">1.5"},
              {"true", "true", ">true"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.assigned);
    EXPECT_EQ(r.stored,
              Eval(doc, std::string("getField('t').value = ") + r.assigned, "getField('t').value"));
    EXPECT_EQ(r.record, Rec(doc, L"t"));
  }
  // The last row left the text true in the field. Writing the string 'true' matches it, so the
  // count taken here must not grow.
  int records = Records(doc);
  // The same value again: no record, and the document stays unmarked.
  doc->SetModified(0, 1);
  EXPECT_EQ("true,false",
            Eval(doc, "getField('t').value = 'true'", "getField('t').value + ',' + dirty"));
  EXPECT_EQ(records, Records(doc));
  // A parent's name changes no field.
  EXPECT_EQ(
      "Ann,40,false",
      Eval(doc, "getField('person').value = 'z'",
           "getField('person.name').value + ',' + getField('person.age').value + ',' + dirty"));
  // The write to the parent must not leave a record under its children either.
  EXPECT_EQ("none", Rec(doc, L"person.name"));
  // A check box takes the widget whose export value matches.
  EXPECT_EQ("Yes", Eval(doc, "getField('cb').value = 'Yes'", "getField('cb').value"));
  EXPECT_EQ("Yes", WidgetAS(doc, 11));
  EXPECT_EQ(">Yes", Rec(doc, L"cb"));
  EXPECT_EQ("", Eval(doc, "getField('cb').value = 'Off'", "getField('cb').value"));
  // Off is the state of the widget, while the script reads an empty string for an unticked box.
  EXPECT_EQ("Off", WidgetAS(doc, 11));
  // A widget's binding sets the whole group.
  EXPECT_EQ("r2", Eval(doc, "getField('r..0').value = 'r2'", "getField('r').value"));
  // The binding names widget 0, but r2 is the export value of the other one. The write has to
  // switch that one on and the first one off, or two buttons of a group could disagree with the
  // value.
  EXPECT_EQ("r2", WidgetAS(doc, 19));
  EXPECT_EQ("Off", WidgetAS(doc, 18));
  EXPECT_EQ(">r2", Rec(doc, L"r"));
}

// A refused write raises nothing the script can see, so each check assigns first and then reads
// the old value back. The counts of records and the modified mark are compared with 0 at the end
// of both halves, which catches a write that changed nothing visible but still left a trace.
TEST_F(FormScripts, LockedFieldsAndReadOnlyReaderChangeNothing) {
  CRF_Document* doc = Open("locks.pdf");
  EXPECT_EQ("true,true", Eval(doc, "getField('locked').locked + ',' + getField('lbl').locked"));
  EXPECT_EQ("kept", Eval(doc, "getField('locked').value = 'x'", "getField('locked').value"));
  EXPECT_EQ("false", Eval(doc, "getField('locked').NA = true", "getField('locked').NA"));
  EXPECT_EQ("false",
            Eval(doc, "getField('locked').readonly = true", "getField('locked').readonly"));
  EXPECT_EQ("x", Eval(doc, "getField('lbl').value = 'y'", "getField('lbl').value"));
  EXPECT_EQ("0", Eval(doc, "getField('lbl').currentValueIndices = 1",
                      "getField('lbl').currentValueIndices"));
  EXPECT_EQ(0, Records(doc));
  EXPECT_EQ(0, doc->IsModified());
  // From here the refusal comes from the reader and not from the field, so the checks move to t
  // and lb, which are not locked.
  m_pReader->SetReadOnlyMode(1);
  EXPECT_EQ("", Eval(doc, "getField('t').value = 'x'", "getField('t').value"));
  EXPECT_EQ("false", Eval(doc, "getField('t').NA = true", "getField('t').NA"));
  EXPECT_EQ("false", Eval(doc, "getField('t').allowEmpty = true", "getField('t').allowEmpty"));
  EXPECT_EQ("-1", Eval(doc, "getField('lb').currentValueIndices = 1",
                       "getField('lb').currentValueIndices"));
  EXPECT_EQ(0, Records(doc));
  EXPECT_EQ(0, doc->IsModified());
}

// A Field kept from before a change of permissions or fill rights obeys
// the rights of the moment it writes.
TEST_F(FormScripts, PermissionsAreAskedAtEveryWrite) {
  CRF_Document* doc = Open("later.pdf");
  // Both objects are made while writing is still allowed and stay in script globals, so the later
  // Eval calls use these same objects and not fresh ones.
  Eval(doc, "var kept = getField('t'); var list = getField('lb');", "0");
  unsigned all = doc->GetPermissions();
  // Clears the bits 0x100, 0x20 and 0x8 and leaves the rest, so that the saved value can restore
  // them exactly.
  doc->SetPermissions(all & ~0x128u);
  EXPECT_EQ(",false,-1", Eval(doc, "kept.value = '9'; kept.NA = true; list.currentValueIndices = 0",
                              "kept.value + ',' + kept.NA + ',' + list.currentValueIndices"));
  doc->SetPermissions(all);
  // The permissions are back by now, so this flag alone must stop the next write.
  m_pReader->m_bFillPermission = 0;
  EXPECT_EQ(",false", Eval(doc, "kept.value = '9'; kept.NA = true", "kept.value + ',' + kept.NA"));
  m_pReader->m_bFillPermission = 1;
  // The same objects write once both rights are back, which shows that a refusal is not remembered
  // in them.
  EXPECT_EQ("9,true", Eval(doc, "kept.value = '9'; kept.NA = true", "kept.value + ',' + kept.NA"));
  // One record from empty to 9: the refused attempts left none.
  EXPECT_EQ(">9", Rec(doc, L"t"));
}

TEST_F(FormScripts, StatesAndFlagsReachTheFile) {
  CRF_Document* doc = Open("states.pdf");
  // Read right after Open, since back() is the newest entry; qpdf later reads the saved file under
  // this path.
  std::string path = m_Paths.back();
  // NA twice: one record, and the second write changes nothing.
  Eval(doc, "getField('t').NA = true", "0");
  EXPECT_EQ(1, Records(doc));
  doc->SetModified(0, 1);
  Eval(doc, "getField('t').NA = true", "0");
  EXPECT_EQ(1, Records(doc));
  // The mark was cleared just before the second write, so 0 here shows that a repeated NA does not
  // set it again.
  EXPECT_EQ(0, doc->IsModified());
  EXPECT_EQ("true", Eval(doc, "getField('t').NA"));
  // allowEmpty and readonly mark the document: a save must carry them.
  doc->SetModified(0, 1);
  Eval(doc, "getField('person.age').allowEmpty = true", "0");
  EXPECT_EQ(1, doc->IsModified());
  // Clearing the mark between the two writes makes each property prove on its own that it marks
  // the document.
  doc->SetModified(0, 1);
  Eval(doc, "getField('t').readonly = true", "0");
  EXPECT_EQ(1, doc->IsModified());
  EXPECT_EQ("true,true",
            Eval(doc, "getField('t').readonly + ',' + getField('person.age').allowEmpty"));
  ASSERT_TRUE(doc->Save(nullptr, 0));
  // The flag is stored under the MD5 of the field name. printf %s adds no newline, which would
  // change the hash.
  std::string key = Out("printf %s person.age | md5sum | cut -d' ' -f1");
  // The entry may be written inside its parent or as a reference, and both forms must work. jq
  // takes the last object that has the key. A direct dictionary yields its /AllowEmpty at once. A
  // reference such as "45 0 R" is cut to 45 by sed, and a second qpdf run reads /AllowEmpty from
  // that object.
  EXPECT_EQ("true",
            Out("qpdf --json=1 --json-key=objects " + Sh(path) +
                " | jq -r '[.objects[] | objects | select(has(\"/" + key + "\")) | .[\"/" + key +
                "\"]] | last | if type == \"string\" then . else "
                ".\"/AllowEmpty\" end' | head -1 | xargs -I{} sh -c 'echo {}' | "
                "sed 's/ 0 R//' | { read v; if [ \"$v\" = true ]; then echo true; else "
                "qpdf --json=1 --json-key=objects " +
                Sh(path) + " | jq -r \".objects[\\\"$v 0 R\\\"][\\\"/AllowEmpty\\\"]\"; fi; }"));
  // The lowest bit of /Ff is the read-only flag in PDF, so the remainder by 2 tests it without
  // regard to the higher flags.
  EXPECT_EQ("1", Out("qpdf --json=1 --json-key=objects " + Sh(path) +
                     " | jq -r '.objects[\"7 0 R\"][\"/Ff\"] % 2'"));
  // Clearing the flag writes the bit back.
  Eval(doc, "getField('t').readonly = false", "0");
  ASSERT_TRUE(doc->Save(nullptr, 0));
  // A missing /Ff counts as 0, so the save may either write a zero or drop the entry.
  EXPECT_EQ("0", Out("qpdf --json=1 --json-key=objects " + Sh(path) +
                     " | jq -r '.objects[\"7 0 R\"][\"/Ff\"] // 0 % 2'"));
}

// Rows share one document and build on each other, so their order matters. A single-selection list
// reads as a number and keeps only the first of [0, 2]; a multiple one reads as an array and keeps
// both. The string '1' is not taken as an index and clears the selection to -1.
TEST_F(FormScripts, ChoiceIndicesRecordAndHonourRefusals) {
  CRF_Document* doc = Open("choices.pdf");
  Run(doc, jstest::RizivaStandIn());
  struct row {
    const char* script;
    const char* expr;
    const char* answer;
  } rows[] = {
      {"", "getField('lb').currentValueIndices", "-1"},
      {"", "getField('lbm').currentValueIndices", "0,1"},
      {"", "Array.isArray(getField('lbm').currentValueIndices)", "true"},
      {"", "getField('cmb').currentValueIndices", "0"},
      {"", "typeof getField('t').currentValueIndices", "undefined"},
      {"getField('lb').currentValueIndices = [0, 2]", "getField('lb').currentValueIndices", "0"},
      {"getField('lb').currentValueIndices = '1'", "getField('lb').currentValueIndices", "-1"},
      {"getField('lbm').currentValueIndices = [0, 2]", "getField('lbm').currentValueIndices",
       "0,2"},
      {"getField('lb').currentValueIndices = 2", "getField('lb').value", "z"},
      {"getField('cmb').currentValueIndices = 1", "getField('cmb').value", "q"},
      // The validate script of lbv refuses: its selection stays.
      {"getField('lbv').currentValueIndices = 1",
       "getField('lbv').currentValueIndices + ',' + "
       "getField('lbv').value",
       "0,1"},
  };
  for (const row& r : rows) EXPECT_EQ(r.answer, Eval(doc, r.script, r.expr)) << r.script << r.expr;
  // The changes are in the audit trail; the refused one is not.
  EXPECT_EQ(">z", Rec(doc, L"lb"));
  // (a multiple selection reports its first value, which stayed x)
  EXPECT_EQ("p>q", Rec(doc, L"cmb"));
  // The validate script ran and refused, and a refusal must not be recorded as a change.
  EXPECT_EQ("none", Rec(doc, L"lbv"));
  // A list box's value write is recorded too, and the same value again
  // writes nothing.
  EXPECT_EQ("y", Eval(doc, "getField('lb').value = 'y'", "getField('lb').value"));
  // The earlier z is merged away: the record still starts from the empty value.
  EXPECT_EQ(">y", Rec(doc, L"lb"));
  int records = Records(doc);
  // An array of one element counts as that element, so this is the same value and adds no record.
  EXPECT_EQ("y", Eval(doc, "getField('lb').value = ['y']", "getField('lb').value"));
  EXPECT_EQ(records, Records(doc));
}

TEST_F(FormScripts, DelayedChangesAreRecordedOrRefused) {
  CRF_Document* doc = Open("delay.pdf");
  Eval(doc, "var f = getField('w..1'); var g = getField('lbm');", "0");
  // Native gives the C++ object behind the script variable, so switching delay on here affects the
  // writes that the script makes through f and g.
  Field* f = Native<Field>(doc, "f", L"Field");
  Field* g = Native<Field>(doc, "g", L"Field");
  ASSERT_TRUE(f && g);
  f->SetDelay(true);
  g->SetDelay(true);
  // The records gather in the Document object, not in the fields, so those of f and g share one
  // list in the order of writing.
  Document* document = GlobalDocument(doc);
  ASSERT_NE(nullptr, document);
  // Five writes leave four records, numbered from 0: the value a, the value b and c, the indices,
  // the colour. Two writes to the same property are kept apart, and f.value still reads both
  // because nothing has been applied yet.
  EXPECT_EQ("both", Eval(doc,
                         "f.value = 'a'; f.value = ['b', 'c']; g.currentValueIndices = [2]; "
                         "f.readonly = true; f.textColor = ['RGB', 1, 0, 0]",
                         "f.value"));
  // readonly never delays; a colour is recorded (and later dropped).
  ASSERT_EQ(4, document->CountDelayData());
  EXPECT_EQ(FP_TEXTCOLOR, document->GetDelayData(3)->propId);
  const CJS_DelayData* first = document->GetDelayData(0);
  EXPECT_EQ("w", U8(first->targetName));
  // The index comes from the binding w..1; g was bound without one and its record has -1.
  EXPECT_EQ(1, first->targetIndex);
  EXPECT_EQ(FP_VALUE, first->propId);
  ASSERT_EQ(1, first->textList.GetSize());
  EXPECT_EQ("a", U8(first->textList.GetAt(0)));
  // A delayed array keeps every element, whereas a direct write to a text field takes the first.
  EXPECT_EQ(2, document->GetDelayData(1)->textList.GetSize());
  EXPECT_EQ(FP_CURRENTVALUEINDICES, document->GetDelayData(2)->propId);
  EXPECT_EQ(-1, document->GetDelayData(2)->targetIndex);
  // readonly never delays; the field's own state changed at once.
  EXPECT_EQ("true", Eval(doc, "getField('w').readonly"));
  // A record that cannot be kept fails the write instead of vanishing.
  Document::SetPendingLimit(4);
  // Four records already wait, so a limit of 4 leaves no room for a fifth.
  EXPECT_TRUE(f->AddDelay_Int(FP_TEXTSIZE, 12) == false);
  EXPECT_EQ(4, document->CountDelayData());
  // The limit is set on the class and not on one document, so it has to be raised again before
  // anything else can be delayed.
  Document::SetPendingLimit(1 << 16);
  EXPECT_TRUE(f->AddDelay_Int(FP_TEXTSIZE, 12));
  // A write refused by the lock records nothing.
  Eval(doc, "var l = getField('locked');", "0");
  Field* l = Native<Field>(doc, "l", L"Field");
  ASSERT_NE(nullptr, l);
  l->SetDelay(true);
  Eval(doc, "l.value = 'x'", "0");
  // Four records plus the text size that went in after the limit was raised; the locked field adds
  // none.
  EXPECT_EQ(5, document->CountDelayData());
  EXPECT_EQ(0, Records(doc));
}

// A script may clear the modified mark, but the audit trail must not depend on it: the record is
// still counted and has to be in the saved file.
TEST_F(FormScripts, DirtyFalseKeepsRecordsForTheSave) {
  CRF_Document* doc = Open("dirty.pdf");
  std::string path = m_Paths.back();
  EXPECT_EQ("false", Eval(doc, "getField('t').value = '7'; dirty = false", "dirty"));
  EXPECT_EQ(0, doc->IsModified());
  EXPECT_EQ(1, Records(doc));
  ASSERT_TRUE(doc->Save(nullptr, 0));
  // jq joins all records of t with spaces, so exactly >7 also proves that there is just one.
  EXPECT_EQ(">7", Out(std::string(VX_MODREC) + " " + Sh(path) +
                      " export | jq -r '[.[].records[] | select(.name == \"t\") | .old_val + "
                      "\">\" + .new_val] | join(\" \")'"));
}

// A document view that shows page indices.
class page_view : public CRF_DocView {
 public:
  // Registers itself and becomes the current view, which is where the script's pageNum looks for
  // one.
  page_view(CRF_Reader* reader, CRF_Document* doc) : CRF_DocView(reader, doc) {
    doc->AddDocView(this);
    doc->SetCurrentDocView(this);
  }
  // Takes the view off the document's list, which would otherwise point at a dead object. The
  // pointer is tested because it may already be null.
  ~page_view() override {
    if (m_pDocument) m_pDocument->DeleteDocView(this);
  }
  // Turns no page; it notes the index that the script asked for, after clamping.
  int GotoPage(int index) override {
    shown.push_back(index);
    return 1;
  }
  std::vector<int> shown;
};

TEST_F(FormScripts, PageNumClampsInAView) {
  CRF_Document* doc = Open("pages.pdf");
  // No view: undefined, and nothing turns.
  EXPECT_EQ("undefined", Eval(doc, "pageNum = 1", "pageNum"));
  page_view view(m_pReader.get(), doc);
  // The document has three pages, so 1000 stops at index 2 and -4 at 0. Text is converted to a
  // number, 1.9 loses its fraction, and 'x', which is no number, goes to 0.
  struct row {
    const char* assigned;
    int shown;
  } rows[] = {{"1000", 2}, {"-4", 0}, {"'2'", 2}, {"1.9", 1}, {"'x'", 0}};
  for (const row& r : rows) {
    Eval(doc, std::string("pageNum = ") + r.assigned, "0");
    // back() on an empty vector is undefined, so a write that never reached the view has to stop
    // the test here.
    ASSERT_FALSE(view.shown.empty()) << r.assigned;
    EXPECT_EQ(r.shown, view.shown.back()) << r.assigned;
  }
  // Exactly one page turn for each of the five writes.
  EXPECT_EQ(5u, view.shown.size());
}

// The comma operator assigns and reads within one expression. Read-only properties ignore the
// write, so numPages stays 3. The string 'false' sets dirty to true, since any text that is not
// empty is true in JavaScript.
TEST_F(FormScripts, DocumentPropertiesOfTheTable) {
  CRF_Document* doc = Open("props.pdf");
  struct row {
    const char* expr;
    const char* answer;
  } rows[] = {
      {"numPages = 5, numPages", "3"},
      {"external + typeof external", "1number"},
      {"ADBE", "null"},
      {"[typeof bookmarkRoot, typeof mouseX, typeof zoom, typeof icons, typeof delay].join()",
       "undefined,undefined,undefined,object,number"},
      {"baseURL = 'http://x/', baseURL", "http://x/"},
      {"creationDate", "D:20260301101500+01'00'"},
      {"calculate = false, calculate", "false"},
      {"calculate = 1, calculate", "true"},
      {"info.Trapped + '|' + typeof info.Custom + '|' + info.Flag + '|' + ('List' in info)",
       "False|number|true|false"},
      {"dirty = 'false', dirty", "true"},
      {"dirty = 0, dirty", "false"},
      {"typeof addField + typeof getField + typeof mailDoc", "functionfunctionfunction"},
      {"getAnnots3D()", "8"},
  };
  for (const row& r : rows) EXPECT_EQ(r.answer, Eval(doc, r.expr)) << r.expr;
  struct path_row {
    const wchar_t* path;
    const char* name;
    const char* pdfPath;
  } paths[] = {{L"/Users/a/form.pdf", "form.pdf", "//Users/a/form.pdf"},
               {L"C:\\forms\\a.pdf", "a.pdf", "/C/forms/a.pdf"},
               {L"/Users/a/", "", "//Users/a/"},
               {L"plain", "", "/plain"}};
  // The loop puts made-up paths on the document, and its own path is put back afterwards. The path
  // seen by scripts gains a leading slash, loses the drive's colon and has its backslashes turned:
  // C:\forms\a.pdf becomes /C/forms/a.pdf. The file name is what follows the last separator, and a
  // path without one gives an empty name.
  vx_wstring kept = doc->GetFilePath();
  for (const path_row& p : paths) {
    doc->SetFilePath(p.path);
    EXPECT_EQ(p.name, Eval(doc, "documentFileName"));
    EXPECT_EQ(p.pdfPath, Eval(doc, "path"));
    EXPECT_EQ("0", Eval(doc, "filesize"));
  }
  doc->SetFilePath(kept);
}

TEST_F(FormScripts, ManyGetFieldCallsLeaveNoObjectsBehind) {
  CRF_Document* doc = Open("many.pdf");
  Eval(doc, "0");  // the runtime and its static objects first
  int live = CJS_Object::GetLiveCount();
  // Each round makes a Field object that nothing holds afterwards. The index i % numFields goes
  // through every field in turn, and n reaches 100000 only if each lookup gives a name.
  EXPECT_EQ("100000", Eval(doc,
                           "var n = 0; for (var i = 0; i < 100000; i++) "
                           "if (getField(getNthFieldName(i % numFields)).name) n++;",
                           "n"));
  CJS_Runtime* runtime = Runtime(doc);
  {
    v8::Locker locker(runtime->GetIsolate());
    // Asks V8 for a full collection. Without it the dropped script objects could still be waiting,
    // and their native halves would be counted as live.
    runtime->GetIsolate()->LowMemoryNotification();
  }
  EXPECT_EQ(live, CJS_Object::GetLiveCount());
}

// The event's source and target are Field objects bound to their fields.
TEST_F(FormScripts, EventSourceAndTargetAreFields) {
  CRF_Document* doc = Open("event.pdf");
  // Makes sure that the runtime exists before it is asked for a new context.
  Eval(doc, "0");
  CJS_Runtime* runtime = Runtime(doc);
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  CJS_Context* context = static_cast<CJS_Context*>(runtime->NewContext());
  vx_wstring value;
  bool rc = true;
  // The source is passed first and the target second; the checks below would catch the two being
  // swapped.
  context->OnField_Calculate(form->GetField(L"person.age"), form->GetField(L"t"), &value, &rc);
  {
    v8::Isolate* isolate = runtime->GetIsolate();
    // The lock comes first, then the isolate, the handles and the context. The scopes end in
    // reverse order at the closing brace, before the context is released.
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope scope(isolate);
    v8::Context::Scope contextScope(runtime->NewJSContext());
    Field* target = static_cast<Field*>(context->GetEventHandler()->Target_Field());
    Field* source = static_cast<Field*>(context->GetEventHandler()->Source());
    ASSERT_TRUE(target && source);
    EXPECT_EQ("t", U8(target->GetName()));
    EXPECT_EQ("person.age", U8(source->GetName()));
    // Checked before it is followed on the next line: the field has to know its Document object,
    // and through it the reader's document.
    ASSERT_NE(nullptr, target->GetJSDoc());
    EXPECT_EQ(doc, target->GetJSDoc()->GetReaderDoc());
  }
  runtime->ReleaseContext(context);
}

}  // namespace
