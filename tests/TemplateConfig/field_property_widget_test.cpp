// The designer's field property panel over a designer reader: the rows
// each kind shows, what each finished edit writes (read back from the
// saved file with qpdf, mutool and xmllint), the editing guard, and that
// loading a selection and repeating a value write nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <iostream>
#include <set>

#include "../../TemplateConfig/field_editors.h"
#include "designer_fixture.h"
#include "framework/base/rf_utility.h"
#include "framework/reader/rf_app.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_sigfield.h"
#include "zaz_stand_in.h"

namespace {

using P = VexoFieldPropertyWidget;
using designfix::designer;

// Commits a text the way an editor reports a finished edit.
template <typename T>
void Commit(T* editor, const QString& text) {
  // Emitting the signal directly reaches the panel's handler without keyboard or focus. It does
  // not itself change the editor's own text, so a test that looks at that text afterwards sets it
  // first. The first argument is the editor, as in a real report. ASSERT_NE leaves Commit alone;
  // the calling test goes on.
  ASSERT_NE(editor, nullptr);
  emit editor->FieldTextChanged(editor, text);
}

QString Str(const QJsonValue& v) { return v.toString(); }

TEST(FieldPropertyPanel, RowsShownPerKind) {
  designer d("rows.pdf");
  ASSERT_NE(d.doc, nullptr);
  // The rows whose visibility depends on the kind. For each field the loop below checks this whole
  // list against shown in both directions, so a row missing from shown has to be hidden; a row
  // that is not listed here is not compared with shown at all.
  const P::PropertyItem variable[] = {P::MaxLenItem,      P::FontSizeItem,     P::TextPropertyItem,
                                      P::OptionValueItem, P::DefaultValueItem, P::AutoFillItem,
                                      P::OptionsItem,     P::TermsItem,        P::JavaScriptItem,
                                      P::TabFieldItem,    P::FillUrlItem,      P::PictureItem,
                                      P::DataItem,        P::SignatureLockItem};
  using S = std::set<P::PropertyItem>;
  const S choice = {P::FontSizeItem, P::OptionValueItem, P::DefaultValueItem, P::AutoFillItem,
                    P::JavaScriptItem};
  const S text = {P::MaxLenItem,   P::FontSizeItem, P::TextPropertyItem, P::DefaultValueItem,
                  P::AutoFillItem, P::OptionsItem,  P::TermsItem,        P::JavaScriptItem,
                  P::TabFieldItem, P::FillUrlItem};
  struct {
    const wchar_t* field;
    S shown;
  } cases[] = {
      {L"_tabrix_params_", {}},
      {L"btn", {P::FontSizeItem, P::JavaScriptItem}},
      {L"chk", choice},
      {L"rad", choice},
      {L"lst", choice},
      {L"cmb", choice},
      {L"txt", text},
      {L"rich", text},
      {L"hw", {P::FontSizeItem, P::TabFieldItem, P::SignatureLockItem}},
      {L"file", {P::FontSizeItem, P::JavaScriptItem, P::PictureItem, P::DataItem}},
      {L"sig", {P::FontSizeItem, P::TabFieldItem, P::SignatureLockItem}},
  };
  for (const auto& c : cases) {
    d.Select(c.field);
    std::string name = vx_wstring(c.field).UTF8Encode().c_str();
    for (P::PropertyItem fixed : {P::ExportNameItem, P::AltNameItem, P::TypeItem,
                                  P::CommonPropertyItem, P::OrientationItem})
      EXPECT_FALSE(d.panel->IsPropertyHidden(fixed)) << name << " row " << fixed;
    EXPECT_TRUE(d.panel->IsPropertyHidden(P::FormTypeItem)) << name;
    EXPECT_TRUE(d.panel->IsPropertyHidden(P::FillRuleItem)) << name;
    for (P::PropertyItem item : variable)
      EXPECT_EQ(c.shown.count(item) == 0, d.panel->IsPropertyHidden(item))
          << name << " row " << item;
  }
  // Selecting loads without writing; deselecting empties and disables,
  // keeping the rows as they were.
  EXPECT_EQ(0, d.Modified());
  d.Select(nullptr);
  EXPECT_FALSE(d.panel->GetTable()->isEnabled());
  EXPECT_EQ("", d.Editor<FieldLineEdit>(P::AltNameItem)->text().toStdString());
  // The last field of the table was sig, whose lock row is visible; that it still is after
  // deselecting shows that the rows are not set anew.
  EXPECT_FALSE(d.panel->IsPropertyHidden(P::SignatureLockItem));
}

TEST(FieldPropertyPanel, WritesReachTheFileOnceAndRepeatsWriteNothing) {
  designer d("writes.pdf");
  ASSERT_NE(d.doc, nullptr);
  d.Select(L"txt");
  EXPECT_EQ("5", d.Editor<FieldLineEdit>(P::MaxLenItem)->text().toStdString());
  EXPECT_EQ("10", d.Editor<FieldLineEdit>(P::FontSizeItem)->text().toStdString());
  EXPECT_EQ("txt", d.Editor<FieldLineEdit>(P::ExportNameItem)->text().toStdString());
  EXPECT_EQ("Text", d.Editor<FieldLineEdit>(P::TypeItem)->text().toStdString());

  auto line = [&](P::PropertyItem item) { return d.Editor<FieldLineEdit>(item); };
  auto check = [&](const char* name) { return d.panel->findChild<QCheckBox*>(name); };
  // One pass writes every value; the second pass repeats them all.
  auto pass = [&]() {
    Commit(line(P::AltNameItem), "Visit date");
    Commit(line(P::MaxLenItem), "12");
    Commit(line(P::FontSizeItem), "12.5");
    check("hideCheckBox")->setChecked(true);
    check("readOnlyCheckBox")->setChecked(true);
    check("combCheckBox")->setChecked(true);
    check("allowRichTextCheckBox")->setChecked(true);
    Commit(d.Editor<FieldTextEdit>(P::DefaultValueItem), "d1");
    Commit(line(P::TabFieldItem), "rich");
    Commit(d.Editor<FieldCheckCombox>(P::TermsItem), "T1;T2");
    Commit(line(P::ExportNameItem), "VISDAT");
    Commit(d.Editor<FieldCombox>(P::AutoFillItem), "@currentDate");
    Commit(d.Editor<FieldCombox>(P::OptionsItem), "Dict1");
    Commit(line(P::FillUrlItem), "https://example.invalid/fill?a=1&b=2");
  };
  pass();
  EXPECT_EQ(14, d.Modified());
  d.Save();
  // Object numbers belong to the fixture's file: 8 is the field txt. In qpdf's JSON, text strings
  // carry the prefix "u:".
  QJsonObject txt = d.Object(8);
  EXPECT_EQ("u:Visit date", Str(txt["/TU"]));
  EXPECT_EQ(12, txt["/MaxLen"].toInt());
  EXPECT_NE(std::string::npos, Str(txt["/DA"]).toStdString().find("12.5 Tf"))
      << Str(txt["/DA"]).toStdString();
  // Compared as whole values, so an additional flag would fail too. In PDF, 2 in /F is the hidden
  // flag; in /Ff, 1 is read-only, 0x1000000 (bit 25) comb and 0x2000000 (bit 26) rich text,
  // matching the four boxes ticked in the pass.
  EXPECT_EQ(2, txt["/F"].toInt());
  EXPECT_EQ(1 | 0x1000000 | 0x2000000, txt["/Ff"].toInt());
  EXPECT_EQ("u:d1", Str(txt["/DV"]));
  EXPECT_EQ("u:d1", Str(txt["/V"]));
  EXPECT_EQ("u:rich", Str(txt["/Tabrix"].toObject()["/TAB"]));
  EXPECT_EQ("u:T1;T2", Str(txt["/Tabrix"].toObject()["/TermCategory"]));
  // The configuration travels as the embedded file.
  std::string xml = vxtest::ScratchDir() + "/config.xml";
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --show-attachment=__tabrix_config__.xml " +
                                  vxtest::ShellQuote(d.path) + " > " + vxtest::ShellQuote(xml)));
  struct {
    const char* attr;
    const char* value;
  } attrs[] = {{"exportName", "VISDAT"},
               {"autoFill", "@currentDate"},
               {"options", "Dict1"},
               {"fillUrl", "https://example.invalid/fill?a=1&b=2"}};
  // XPath's string() returns the decoded attribute, so the plain "&" of the address matches only
  // if it was escaped in the XML. The output ends with a line break, which the expected text adds.
  for (const auto& a : attrs) {
    std::string out;
    EXPECT_EQ(0, vxtest::RunCommand("xmllint --xpath 'string(//field[@name=\"txt\"]/@" +
                                        std::string(a.attr) + ")' " + vxtest::ShellQuote(xml),
                                    &out));
    EXPECT_EQ(std::string(a.value) + "\n", out) << a.attr;
  }

  // The other way: files rewritten by qpdf and by mutool show the values.
  for (const std::string& tool :
       {std::string("qpdf --object-streams=generate"), std::string("mutool clean -gg")}) {
    SCOPED_TRACE(tool);
    std::string copy = vxtest::ScratchDir() + "/rewritten.pdf";
    ASSERT_EQ(0, vxtest::RunCommand(tool + " " + vxtest::ShellQuote(d.path) + " " +
                                    vxtest::ShellQuote(copy) + " 2>&1"));
    // A rewrite may renumber the objects, so the copy is read through a second panel and not by
    // object number.
    designer o(copy, {}, true);
    ASSERT_NE(o.doc, nullptr);
    o.Select(L"txt");
    struct {
      P::PropertyItem item;
      const char* text;
    } shown[] = {
        {P::AltNameItem, "Visit date"}, {P::MaxLenItem, "12"},
        {P::FontSizeItem, "12.5"},      {P::TabFieldItem, "rich"},
        {P::ExportNameItem, "VISDAT"},  {P::FillUrlItem, "https://example.invalid/fill?a=1&b=2"}};
    for (const auto& s : shown)
      EXPECT_EQ(s.text, o.Editor<FieldLineEdit>(s.item)->text().toStdString()) << s.item;
    EXPECT_EQ("d1", o.Editor<FieldTextEdit>(P::DefaultValueItem)->toPlainText().toStdString());
    EXPECT_EQ("T1;T2", o.Editor<FieldCheckCombox>(P::TermsItem)->currentText().toStdString());
    EXPECT_EQ("@currentDate", o.Editor<FieldCombox>(P::AutoFillItem)->currentText().toStdString());
    EXPECT_EQ("Dict1", o.Editor<FieldCombox>(P::OptionsItem)->currentText().toStdString());
    for (const char* box :
         {"hideCheckBox", "readOnlyCheckBox", "combCheckBox", "allowRichTextCheckBox"})
      EXPECT_TRUE(o.panel->findChild<QCheckBox*>(box)->isChecked()) << box;
    EXPECT_EQ(0, o.Modified());
  }

  // The same values again: no write, no event, and what the next save
  // holds of the field and the configuration is byte for byte the same.
  // (The document's save appends a revision every time, so whole files
  // cannot be compared.)
  auto dump = [&](const std::string& tag) {
    std::string dir = vxtest::ScratchDir();
    EXPECT_EQ(0, vxtest::RunCommand("qpdf --show-object=8 " + vxtest::ShellQuote(d.path) + " > " +
                                    dir + "/obj8 && qpdf --show-attachment=__tabrix_config__.xml " +
                                    vxtest::ShellQuote(d.path) + " > " + dir + "/config.xml"));
    return dir;
  };
  std::string first = dump("first");
  d.Select(L"txt");
  pass();
  EXPECT_EQ(14, d.Modified());
  // The first pass changed the configuration, so the flag must be down after that save and stay
  // down through the repeat.
  EXPECT_FALSE(d.form->GetFormConfig()->IsModified());
  d.Save();
  std::string second = dump("second");
  for (const char* file : {"/obj8", "/config.xml"}) {
    EXPECT_EQ(0, vxtest::RunCommand("cmp " + first + file + " " + second + file)) << file;
  }
  EXPECT_EQ(txt, d.Object(8));
}

TEST(FieldPropertyPanel, LengthAndSizeRefuseWhatIsNoNumber) {
  designer d("numbers.pdf");
  ASSERT_NE(d.doc, nullptr);
  d.Select(L"txt");
  FieldLineEdit* len = d.Editor<FieldLineEdit>(P::MaxLenItem);
  FieldLineEdit* size = d.Editor<FieldLineEdit>(P::FontSizeItem);
  pdf_form_field* field = d.Widget(L"txt")->GetFormField();
  // Typos and negatives are refused and the stored value comes back.
  for (const char* typo : {"abc", "-3", "1x", "4.5"}) {
    // Commit reports a text but does not put it into the box; without this line the box would
    // still read "5", and the check that the stored value comes back would prove nothing.
    len->setText(typo);
    Commit(len, typo);
    EXPECT_EQ(5, field->GetMaxLen()) << typo;
    EXPECT_EQ("5", len->text().toStdString()) << typo;
  }
  // "nan" and "inf" are words that common float parsers accept, so they need a refusal of their
  // own.
  for (const char* typo : {"abc", "-1", "nan", "inf"}) {
    size->setText(typo);
    Commit(size, typo);
    EXPECT_FLOAT_EQ(10.0f, d.Widget(L"txt")->GetFontSize()) << typo;
    EXPECT_EQ("10", size->text().toStdString()) << typo;
  }
  EXPECT_EQ(0, d.Modified());
  Commit(size, "10");  // the same size
  EXPECT_EQ(0, d.Modified());
  // "" and "0" remove the length.
  Commit(len, "");
  EXPECT_EQ(1, d.Modified());
  d.Save();
  EXPECT_FALSE(d.Object(8).contains("/MaxLen"));
  // A length has to be set again first, or "0" would find nothing to remove. The events run 1 for
  // "", 2 for "7" and 3 for "0".
  Commit(len, "7");
  Commit(len, "0");
  EXPECT_EQ(3, d.Modified());
  d.Save();
  EXPECT_FALSE(d.Object(8).contains("/MaxLen"));
}

TEST(FieldPropertyPanel, OrientationRelativeToThePage) {
  designer d("rotate.pdf");
  ASSERT_NE(d.doc, nullptr);
  EXPECT_EQ(90, CRF_Utility::GetPageRotate(d.Widget(L"rot")->GetPage()));
  d.Select(L"rot");
  FieldCombox* combo = d.Editor<FieldCombox>(P::OrientationItem);
  EXPECT_EQ("0 degrees", combo->currentText().toStdString());
  EXPECT_EQ(QColor(Qt::black), combo->palette().color(QPalette::Text));
  // The field stores an absolute angle while the panel shows the one relative to the page: the
  // page is turned by 90, so the 270 expected in /R is 180 as seen on it. Black stands for the
  // relative angle 0, red for the turned field.
  combo->setCurrentIndex(2);
  EXPECT_EQ(QColor(Qt::red), combo->palette().color(QPalette::Text));
  EXPECT_EQ(1, d.Modified());
  d.Save();
  EXPECT_EQ(270, d.Object(19)["/MK"].toObject()["/R"].toInt());
  // Loading has to undo the sum: 270 less the page's 90 leads back to the same entry, without an
  // event.
  d.Select(L"rot");
  EXPECT_EQ(2, combo->currentIndex());
  EXPECT_EQ(1, d.Modified());
}

TEST(FieldPropertyPanel, GuardOffFillsButLocksEditors) {
  struct {
    const char* cause;
    std::function<void(designer&)> apply;
  } causes[] = {
      {"read-only mode", [](designer& d) { d.reader.SetReadOnlyMode(1); }},
      {"no design permission", [](designer& d) { d.reader.m_bDesignPermission = 0; }},
      {"file not applicable",
       [](designer& d) { d.doc->GetPDFDocument()->SetFileStatus(PDF_FILESTATUS_NA, L"x"); }},
      {"no modify bit", [](designer& d) { d.doc->SetPermissions(~0x08u); }},
      {"no form bit", [](designer& d) { d.doc->SetPermissions(~0x20u); }},
  };
  // Each cause is set alone on a new designer, so one of them has to be enough to lock. ~0x08 and
  // ~0x20 clear a single permission bit and leave the rest set.
  for (const auto& c : causes) {
    SCOPED_TRACE(c.cause);
    designer d(std::string("guard_") + c.cause[0] + ".pdf");
    ASSERT_NE(d.doc, nullptr);
    c.apply(d);
    // Taken after the cause is applied, in case that counts as a modification itself; the end of
    // the loop compares with this number, not with 0.
    int events = d.Modified();
    d.Select(L"txt");
    FieldLineEdit* alt = d.Editor<FieldLineEdit>(P::AltNameItem);
    EXPECT_EQ("5", d.Editor<FieldLineEdit>(P::MaxLenItem)->text().toStdString());
    EXPECT_TRUE(alt->isReadOnly());
    EXPECT_TRUE(d.Editor<FieldTextEdit>(P::DefaultValueItem)->isReadOnly());
    EXPECT_FALSE(d.panel->findChild<QCheckBox*>("readOnlyCheckBox")->isEnabled());
    EXPECT_FALSE(d.panel->findChild<QCheckBox*>("handwritingCheckBox")->isEnabled());
    EXPECT_FALSE(d.Editor<FieldCombox>(P::OrientationItem)->isEnabled());
    EXPECT_FALSE(d.Editor<FieldCombox>(P::AutoFillItem)->isEnabled());
    // Nothing reaches the field even when an edit is reported.
    Commit(alt, "changed");
    EXPECT_EQ(
        "", std::string(d.Widget(L"txt")->GetFormField()->GetAlternateName().UTF8Encode().c_str()));
    // sig accepts Ctrl+Q in an editable document, as the picking test shows, so the refusal here
    // comes from the guard and not from the kind of field.
    d.Select(L"sig");
    EXPECT_FALSE(d.panel->HandleShotcutKey(Qt::Key_Q, Qt::ControlModifier, "q"));
    d.panel->ChangePickFieldsStatus();
    EXPECT_FALSE(d.reader.IsFieldMultiSelection());
    EXPECT_EQ(events, d.Modified());
  }
}

TEST(FieldPropertyPanel, HandwritingRowsAndLock) {
  designer d("handwriting.pdf");
  ASSERT_NE(d.doc, nullptr);
  QCheckBox* hw = d.panel->findChild<QCheckBox*>("handwritingCheckBox");
  // Only plain text fields with a text value may take handwriting.
  d.Select(L"rich");
  EXPECT_FALSE(hw->isEnabled());
  d.Select(L"dt");
  EXPECT_FALSE(hw->isEnabled());
  d.Select(L"txt");
  ASSERT_TRUE(hw->isEnabled());
  // Ticking moves the field from the rows of txt to those of hw in RowsShownPerKind: eight rows go
  // and the lock row comes, with a single event.
  hw->setChecked(true);
  EXPECT_EQ(1, d.Modified());
  for (P::PropertyItem item :
       {P::MaxLenItem, P::TextPropertyItem, P::DefaultValueItem, P::AutoFillItem, P::OptionsItem,
        P::TermsItem, P::JavaScriptItem, P::FillUrlItem})
    EXPECT_TRUE(d.panel->IsPropertyHidden(item)) << item;
  EXPECT_FALSE(d.panel->IsPropertyHidden(P::SignatureLockItem));
  // A lock on the handwriting field, then handwriting off drops it.
  d.Editor<FieldCombox>(P::SignatureLockItem)->setCurrentIndex(3);
  EXPECT_EQ(2, d.Modified());
  d.Save();
  EXPECT_TRUE(d.Object(8).contains("/Lock"));
  // One event covers both changes, the handwriting mark and the lock that goes with it.
  hw->setChecked(false);
  EXPECT_EQ(3, d.Modified());
  EXPECT_FALSE(d.panel->IsPropertyHidden(P::MaxLenItem));
  EXPECT_TRUE(d.panel->IsPropertyHidden(P::SignatureLockItem));
  d.Save();
  EXPECT_FALSE(d.Object(8).contains("/Lock"));
  EXPECT_FALSE(d.Object(8)["/Tabrix"].toObject()["/HW"].toBool());
  // A field that lost its text type loses handwriting on sync.
  CRF_Widget* dt = d.Widget(L"dt");
  // Sets directly what the panel did not offer for dt, whose box was disabled above; the sync call
  // has to clear it.
  dt->SetFieldHandwriting(1);
  RF_SyncFieldHandwritingState(d.doc, dt);
  EXPECT_EQ(0, dt->IsFieldHandwriting());
}

class FormParams : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
  }
  // Runs after the designer of the test body is gone, and also when an ASSERT ended the body
  // early. Destroy is repeated until Get returns null, so no application object is left for the
  // next test.
  void TearDown() override {
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  QString m_Folder;
  CRF_App* m_pApp = nullptr;
};

TEST_F(FormParams, ClassesWrittenAsCompactJsonKeepingMembers) {
  nettest::StandIn server;
  // The classes vary the JSON kinds the panel has to cope with: a type as string, as number and as
  // a string full of JSON signs; a support_period as number and as boolean; and no
  // support_sequence at all in the last.
  QJsonArray classes{
      QJsonObject{
          {"name", "Class A"}, {"type", "A"}, {"support_period", 1}, {"support_sequence", 0}},
      QJsonObject{
          {"name", "Class B"}, {"type", 7}, {"support_period", true}, {"support_sequence", 1}},
      QJsonObject{{"name", "Odd"}, {"type", "\"},{\"a\":1"}, {"support_period", false}}};
  QJsonObject routes;
  routes["/classes"] =
      QJsonObject{{"json", QJsonObject{{"status", "success"}, {"form_class_list", classes}}}};
  ASSERT_TRUE(server.Start(QJsonObject{{"routes", routes}}));
  // The address has to be set while the designer is being built, because the three classes are
  // expected in the list as soon as it stands.
  designer d("params.pdf", [&](designfix::designer_reader& r) {
    r.m_wsFCURL = RF_QString2VXWS(server.Url(QStringLiteral("/classes")));
  });
  ASSERT_NE(d.doc, nullptr);
  FieldCombox* type = d.Editor<FieldCombox>(P::FormTypeItem);
  ASSERT_NE(type, nullptr);
  ASSERT_EQ(3, type->count());
  // Selecting the parameter field shows its class and writes nothing,
  // though the class's flags are missing from the field.
  type->setCurrentIndex(2);
  d.Select(L"_tabrix_params_");
  EXPECT_EQ(0, type->currentIndex());
  EXPECT_EQ(0, d.Modified());
  EXPECT_EQ(
      designfix::Params(),
      std::string(d.Widget(L"_tabrix_params_")->GetWidgetDefaultValue().UTF8Encode().c_str()));
  // Choosing the second class writes its type as a string and the flags
  // as 0/1, keeping the other members.
  type->setCurrentIndex(1);
  EXPECT_EQ(1, d.Modified());
  d.Save();
  QString dv = Str(d.Object(18)["/DV"]);
  ASSERT_TRUE(dv.startsWith("u:"));
  std::string json = dv.mid(2).toStdString();
  EXPECT_EQ(json, Str(d.Object(18)["/V"]).mid(2).toStdString());
  std::string out;
  std::string file = vxtest::ScratchDir() + "/params.json";
  vxtest::WriteFile(file, json);
  ASSERT_EQ(0,
            vxtest::RunCommand("python3 -m json.tool --compact " + vxtest::ShellQuote(file), &out))
      << json;
  EXPECT_EQ(
      "{\"VISITNUM\":3,\"sequence\":1,\"support_period\":1,\"support_sequence\":1,\"type\":\"7\"}"
      "\n",
      out);
  // A class type that looks like JSON stays one string.
  type->setCurrentIndex(2);
  d.Save();
  json = Str(d.Object(18)["/DV"]).mid(2).toStdString();
  vxtest::WriteFile(file, json);
  out.clear();
  ASSERT_EQ(0, vxtest::RunCommand("python3 -c 'import json,sys; o=json.load(open(sys.argv[1])); "
                                  "print(len(o), o[\"type\"], o[\"support_period\"])' " +
                                      vxtest::ShellQuote(file),
                                  &out));
  EXPECT_EQ("5 \"},{\"a\":1 0\n", out);
  // The fill rule joins the same object.
  Commit(d.Editor<FieldTextEdit>(P::FillRuleItem), "rule 1");
  EXPECT_EQ(3, d.Modified());
  vx_wstring ft, fr;
  int sp = 0, ss = 0;
  // Reads the rule back through the parser for the whole parameter text, which shows that the rule
  // did not go to a place of its own. The three events above are two class choices and this rule.
  ASSERT_EQ(1, ParseFormParams_ByWidget(d.Widget(L"_tabrix_params_"), ft, sp, ss, fr));
  EXPECT_EQ("rule 1", std::string(fr.UTF8Encode().c_str()));
}

TEST(FieldPropertyPanel, OptionValueFromTheCodeList) {
  designer d("options.pdf");
  ASSERT_NE(d.doc, nullptr);
  // Code and title belong together by position: entry 0 shows as "1 Male", entry 1 as "2 Female".
  // The list is filled before the selection, whose text is looked up in it.
  CRF_DataSpec* sex = d.reader.GetDataSpecConfig()->CheckAddDataSpec(nullptr, L"SEX");
  sex->m_CodeArray.Add(L"1");
  sex->m_TitleArray.Add(L"Male");
  sex->m_CodeArray.Add(L"2");
  sex->m_TitleArray.Add(L"Female");
  FieldCombox* combo = d.Editor<FieldCombox>(P::OptionValueItem);
  auto red = [&]() { return combo->palette().color(QPalette::Text) == QColor(Qt::red); };
  d.Select(L"chk");
  EXPECT_EQ("2 Female", combo->currentText().toStdString());
  EXPECT_FALSE(red());
  // The entry named by the text applies, not the list's current (first)
  // entry: "2 Female" is what it already is.
  combo->setEditText("2 Female");
  Commit(combo, "2 Female");
  EXPECT_EQ(0, d.Modified());
  // Unknown values write nothing and stay red.
  combo->setEditText("9");
  Commit(combo, "9");
  EXPECT_EQ(0, d.Modified());
  EXPECT_TRUE(red());
  combo->setEditText("1 Male");
  Commit(combo, "1 Male");
  EXPECT_EQ(1, d.Modified());
  d.Save();
  // A check box keeps its export value as the name of its "on" state in /AP /N, so the new value
  // has to replace the key /2 by /1, not add a second one.
  QJsonObject normal = d.Object(10)["/AP"].toObject()["/N"].toObject();
  EXPECT_TRUE(normal.contains("/1"));
  EXPECT_FALSE(normal.contains("/2"));
  // A combo selects the option whose export value is the code, wherever
  // it stands.
  d.Select(L"cmb");
  EXPECT_EQ("2 Female", combo->currentText().toStdString());
  combo->setEditText("1");  // a code names its entry too
  Commit(combo, "1");
  EXPECT_EQ("1 Male", combo->currentText().toStdString());
  EXPECT_EQ(2, d.Modified());
  d.Save();
  EXPECT_EQ("u:1", Str(d.Object(14)["/V"]));
  // A value in no entry shows as itself, red.
  d.Widget(L"chk")->SetWidgetExportValue(L"7");
  d.Select(L"chk");
  EXPECT_EQ("7", combo->currentText().toStdString());
  EXPECT_TRUE(red());
}

TEST(FieldPropertyPanel, ScriptsByKind) {
  designer d("scripts.pdf");
  ASSERT_NE(d.doc, nullptr);
  // One row holds both editors, told apart by their type: the list chooses the event and the text
  // box edits its script. By the keys checked below, entry 0 is /C, 1 is /V, 2 is mouse up and 3
  // is /Bl.
  FieldCombox* kind = d.Editor<FieldCombox>(P::JavaScriptItem);
  FieldTextEdit* edit = d.Editor<FieldTextEdit>(P::JavaScriptItem);
  ASSERT_NE(kind, nullptr);
  ASSERT_NE(edit, nullptr);
  d.Select(L"txt");
  kind->setCurrentIndex(0);
  Commit(edit, "event.value = 1;");
  kind->setCurrentIndex(1);
  Commit(edit, "event.rc = true;");
  kind->setCurrentIndex(3);
  Commit(edit, "blur();");
  EXPECT_EQ(3, d.Modified());
  kind->setCurrentIndex(1);
  EXPECT_EQ("event.rc = true;", edit->toPlainText().toStdString());
  Commit(edit, "event.rc = true;");  // equal: nothing
  EXPECT_EQ(3, d.Modified());
  d.Select(L"act");
  kind->setCurrentIndex(2);
  Commit(edit, "up1;");
  // The list stays on mouse up across this selection, which the next Commit relies on to reach /U
  // of btn.
  d.Select(L"btn");
  Commit(edit, "up2;");
  EXPECT_EQ(5, d.Modified());
  d.Save();
  QJsonObject txt = d.Object(8);
  QJsonObject aa = d.Deref(txt["/AA"]);
  EXPECT_TRUE(aa.contains("/C"));
  EXPECT_TRUE(aa.contains("/V"));
  EXPECT_TRUE(aa.contains("/Bl"));
  // PDF keeps the calculation order in /CO of the form; a field with a /C script has to be listed
  // there, and 8 0 R is txt.
  QJsonArray co = d.Object(1)["/AcroForm"].toObject()["/CO"].toArray();
  EXPECT_TRUE(co.contains(QJsonValue("8 0 R"))) << QJsonDocument(co).toJson().toStdString();
  // Mouse up goes to the activation action where there is one.
  EXPECT_EQ("u:up1;", Str(d.Deref(d.Object(23)["/A"])["/JS"]));
  EXPECT_FALSE(d.Object(23).contains("/AA"));
  EXPECT_EQ("u:up2;", Str(d.Deref(d.Deref(d.Object(12)["/AA"])["/U"])["/JS"]));
  EXPECT_NE(std::string::npos, d.Show("12").find("/AA"));
  // An empty script removes the action.
  d.Select(L"txt");
  kind->setCurrentIndex(3);
  Commit(edit, "");
  d.Save();
  // Just the emptied event goes; /C in the same dictionary has to stay.
  EXPECT_FALSE(d.Deref(d.Object(8)["/AA"]).contains("/Bl"));
  EXPECT_TRUE(d.Deref(d.Object(8)["/AA"]).contains("/C"));
}

TEST(FieldPropertyPanel, FileIntentsAndAspects) {
  designer d("intents.pdf");
  ASSERT_NE(d.doc, nullptr);
  d.Select(L"file");
  QCheckBox* picture = d.panel->findChild<QCheckBox*>("pictureCheckBox");
  QCheckBox* data = d.panel->findChild<QCheckBox*>("dataCheckBox");
  FieldCombox* aspect = d.Editor<FieldCombox>(P::PictureItem);
  FieldLineEdit* names = d.Editor<FieldLineEdit>(P::DataItem);
  picture->setChecked(true);
  EXPECT_EQ(1, d.Modified());
  EXPECT_TRUE(aspect->isEnabled());
  // "Fit to field" is what an absent aspect reads as: nothing to write.
  Commit(aspect, "Fit to field");
  EXPECT_EQ(1, d.Modified());
  // The order matters: with no aspect stored, "Fit to field" above wrote nothing, but here it
  // comes last, after "Width", so it is a real change and has to be stored as "Fit".
  struct {
    const char* entry;
    const char* stored;
  } aspects[] = {{"Actual size", "Actual"},
                 {"Scale to field size", "Scale"},
                 {"Fit to field height", "Height"},
                 {"Fit to field width", "Width"},
                 {"Fit to field", "Fit"}};
  int events = d.Modified();
  for (const auto& a : aspects) {
    Commit(aspect, a.entry);
    EXPECT_EQ(++events, d.Modified()) << a.entry;
    Commit(aspect, a.entry);
    EXPECT_EQ(events, d.Modified()) << a.entry;
    d.Save();
    QJsonObject tabrix = d.Object(15)["/Tabrix"].toObject();
    EXPECT_EQ("u:Picture", Str(tabrix["/FI"]));
    EXPECT_EQ(QString("u:") + a.stored, Str(tabrix["/ASPECT"])) << a.entry;
  }
  // The two intents exclude each other, so ticking one unticks the other, and both changes
  // together make a single event. One for the box and one for the names give events + 2; the
  // repeated names add none.
  data->setChecked(true);
  EXPECT_FALSE(picture->isChecked());
  EXPECT_FALSE(aspect->isEnabled());
  EXPECT_TRUE(names->isEnabled());
  Commit(names, "a;b");
  Commit(names, "a;b");
  EXPECT_EQ(events + 2, d.Modified());
  d.Save();
  QJsonObject tabrix = d.Object(15)["/Tabrix"].toObject();
  EXPECT_EQ("u:Data", Str(tabrix["/FI"]));
  EXPECT_EQ("u:a;b", Str(tabrix["/FNS"]));
}

// The lock as mutool prints the lock dictionary of the field.
std::string LockText(designer& d, int field) {
  // Works on the saved file, so Save has to come first. It takes the number before the first blank
  // of the reference, "30 0 R" giving "30", and drops white space from the printout so that
  // searches such as /Type/SigFieldLock do not depend on the layout. Blanks inside field names
  // vanish too.
  QJsonObject dict = d.Object(field);
  if (!dict.contains("/Lock")) return "none";
  std::string ref = Str(dict["/Lock"]).toStdString();
  std::string num = ref.substr(0, ref.find(' '));
  std::string shown = d.Show(num);
  std::string compact;
  for (char c : shown) {
    if (!isspace((unsigned char)c)) compact += c;
  }
  return compact;
}

TEST(FieldPropertyPanel, SignatureLocksAsTheStandardDefinesThem) {
  designer d("locks.pdf");
  ASSERT_NE(d.doc, nullptr);
  d.Select(L"sig");
  FieldCombox* kind = d.Editor<FieldCombox>(P::SignatureLockItem);
  FieldTextEdit* edit = d.Editor<FieldTextEdit>(P::SignatureLockItem);
  // Entry 1 is Include, 2 Exclude, 3 All, and 0 removes the lock. The choice and the names are
  // separate edits with an event each.
  kind->setCurrentIndex(1);
  Commit(edit, "a;b");
  d.Save();
  // Indirect, typed, with the action and the names.
  ASSERT_TRUE(Str(d.Object(16)["/Lock"]).endsWith(" 0 R"));
  std::string lock = LockText(d, 16);
  EXPECT_NE(std::string::npos, lock.find("/Type/SigFieldLock")) << lock;
  EXPECT_NE(std::string::npos, lock.find("/Action/Include")) << lock;
  EXPECT_NE(std::string::npos, lock.find("/Fields[(a)(b)]")) << lock;
  // The other way: qpdf's rewrite shows the same lock.
  {
    std::string copy = vxtest::ScratchDir() + "/lock_qpdf.pdf";
    ASSERT_EQ(0, vxtest::RunCommand("qpdf --object-streams=generate " + vxtest::ShellQuote(d.path) +
                                    " " + vxtest::ShellQuote(copy)));
    designer o(copy, {}, true);
    ASSERT_NE(o.doc, nullptr);
    o.Select(L"sig");
    EXPECT_EQ(1, o.Editor<FieldCombox>(P::SignatureLockItem)->currentIndex());
    EXPECT_EQ("a;b", o.Editor<FieldTextEdit>(P::SignatureLockItem)->toPlainText().toStdString());
  }
  kind->setCurrentIndex(2);
  d.Save();
  lock = LockText(d, 16);
  EXPECT_NE(std::string::npos, lock.find("/Action/Exclude")) << lock;
  EXPECT_NE(std::string::npos, lock.find("/Fields[(a)(b)]")) << lock;
  // Empty names are dropped.
  Commit(edit, ";a;;b;");
  EXPECT_EQ(3, d.Modified());
  // No name remains, yet Exclude still needs its /Fields, so an empty array is written; All,
  // below, has to go without the key.
  Commit(edit, ";;");
  d.Save();
  lock = LockText(d, 16);
  EXPECT_NE(std::string::npos, lock.find("/Fields[]")) << lock;
  kind->setCurrentIndex(3);
  d.Save();
  lock = LockText(d, 16);
  EXPECT_NE(std::string::npos, lock.find("/Action/All")) << lock;
  EXPECT_EQ(std::string::npos, lock.find("/Fields")) << lock;
  kind->setCurrentIndex(0);
  d.Save();
  EXPECT_EQ("none", LockText(d, 16));
}

TEST(FieldPropertyPanel, UnknownLockActionIsShownNotRemoved) {
  designer d("lock_unknown.pdf");
  ASSERT_NE(d.doc, nullptr);
  d.Select(L"sig2");
  // Entry 0 is also the one that removes a lock when chosen. Loading the unknown action leaves the
  // list there, so loading must not run as a choice: no event, and GetLock still finds "Foo".
  EXPECT_EQ(0, d.Editor<FieldCombox>(P::SignatureLockItem)->currentIndex());
  EXPECT_EQ(0, d.Modified());
  vx_string action;
  vx_objectarray_tmpl<vx_wstring> names;
  EXPECT_EQ(1, pdf_signature_field(d.Widget(L"sig2")->GetFormField()->GetFieldDict())
                   .GetLock(action, names));
  EXPECT_EQ("Foo", std::string(action.c_str()));
}

TEST(FieldPropertyPanel, CtrlQPicksTheLockedFieldsInOrder) {
  designer d("pick.pdf");
  ASSERT_NE(d.doc, nullptr);
  d.Select(L"sig");
  QPushButton* pick = d.panel->findChild<QPushButton*>("signatureLockPushButton");
  // First press: "Lock these fields" and picking starts.
  QTest::keyClick(d.panel.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(d.reader.IsFieldMultiSelection());
  EXPECT_TRUE(pick->isChecked());
  EXPECT_EQ(1, d.Editor<FieldCombox>(P::SignatureLockItem)->currentIndex());
  EXPECT_EQ(1, d.Modified());
  d.reader.SelectField(L"b");
  d.reader.SelectField(L"a");
  // Second press stores them in picking order.
  EXPECT_TRUE(d.panel->HandleShotcutKey(Qt::Key_Q, Qt::ControlModifier, "q"));
  EXPECT_FALSE(d.reader.IsFieldMultiSelection());
  EXPECT_FALSE(pick->isChecked());
  EXPECT_EQ(2, d.Modified());
  EXPECT_EQ("b;a", d.Editor<FieldTextEdit>(P::SignatureLockItem)->toPlainText().toStdString());
  d.Save();
  EXPECT_NE(std::string::npos, LockText(d, 16).find("/Fields[(b)(a)]"));
  // The same order again writes nothing.
  d.panel->ChangePickFieldsStatus();
  EXPECT_TRUE(d.reader.IsFieldMultiSelection());
  // Picking starts with the stored names already selected, in their order; ending it at once
  // therefore gives an equal list and no event.
  EXPECT_EQ(QJsonArray({"b", "a"}),
            QJsonDocument::fromJson(d.reader.GetSelectedFieldsJson().toUtf8()).array());
  d.panel->ChangePickFieldsStatus();
  EXPECT_EQ(2, d.Modified());
  // Another selection while picking commits first.
  d.panel->ChangePickFieldsStatus();
  d.reader.SelectField(L"c");
  d.Select(L"txt");
  EXPECT_FALSE(d.reader.IsFieldMultiSelection());
  EXPECT_EQ(3, d.Modified());
  d.Save();
  EXPECT_NE(std::string::npos, LockText(d, 16).find("/Fields[(b)(a)(c)]"));
  // A handwriting text field does not take the shortcut.
  d.Select(L"hw");
  EXPECT_FALSE(d.panel->HandleShotcutKey(Qt::Key_Q, Qt::ControlModifier, "q"));
}

TEST(FieldPropertyPanel, UnchangedConfigValuesAddNoEntry) {
  designer d("noentry.pdf");
  ASSERT_NE(d.doc, nullptr);
  d.Select(L"rich");
  // The terms editor reports at every focus-out; empty values equal an
  // absent entry.
  Commit(d.Editor<FieldCheckCombox>(P::TermsItem), "");
  Commit(d.Editor<FieldCombox>(P::AutoFillItem), "");
  Commit(d.Editor<FieldLineEdit>(P::FillUrlItem), "");
  // Null means that no entry was created for rich, not even an empty one, which would otherwise
  // become part of the configuration.
  EXPECT_EQ(nullptr, d.form->GetFormConfig()->GetField(L"rich"));
  EXPECT_EQ(0, d.Modified());
}

TEST(FieldPropertyPanel, AnOpenEditBelongsToTheFieldItWasMadeOn) {
  designer d("open_edit.pdf");
  ASSERT_NE(d.doc, nullptr);
  // Commit is not used here: the text is typed with real keys, and the panel has to be shown and
  // active before alt can take the focus.
  d.panel->show();
  d.panel->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.panel.get()));
  d.Select(L"txt");
  FieldLineEdit* alt = d.Editor<FieldLineEdit>(P::AltNameItem);
  alt->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  ASSERT_TRUE(alt->hasFocus());
  QTest::keyClicks(alt, "Weight");
  // No Return and no focus change ended the edit. Select has to store the open text in txt before
  // it loads rich, otherwise "Weight" would be lost or written to the wrong field.
  d.Select(L"rich");
  EXPECT_EQ("Weight", std::string(d.Widget(L"txt")->GetAltName().UTF8Encode().c_str()));
  EXPECT_EQ("", std::string(d.Widget(L"rich")->GetAltName().UTF8Encode().c_str()));
  EXPECT_EQ("", alt->text().toStdString());
  EXPECT_EQ(1, d.Modified());
  // A look at the panel as a designer sees it.
  d.Select(L"txt");
  QByteArray dir = qgetenv("VX_SCREENSHOT_DIR");
  if (!dir.isEmpty()) d.panel->grab().save(QString::fromUtf8(dir) + "/field_property_panel.png");
}

TEST(FieldPropertyPanel, TableTextsArePlain) {
  designer d("plain.pdf");
  ASSERT_NE(d.doc, nullptr);
  CRF_Widget* txt = d.Widget(L"txt");
  txt->GetFormField()->SetAlternateName(vx_wstring(L"<b>x</b>"));
  txt->GetFormField()->SetFieldDefaultValue(vx_wstring(L"<i>y</i>"));
  d.Select(L"txt");
  EXPECT_EQ("<b>x</b>", d.Editor<FieldLineEdit>(P::AltNameItem)->text().toStdString());
  // QTextEdit guesses the format in setText; taken as HTML, the value would come back as "y"
  // without its tags.
  EXPECT_EQ("<i>y</i>", d.Editor<FieldTextEdit>(P::DefaultValueItem)->toPlainText().toStdString());
  EXPECT_EQ(0, d.Modified());
}

}  // namespace

namespace {

TEST(PageRotate, StoredValueInheritedAndUnnormalised) {
  // The bodies are objects 1 to 5 in this order, which the references rely on. The pages cover an
  // inherited value (180), a negative one returned as stored (-90, not 270) and an explicit 0,
  // which must win over the inherited 180.
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count 3 /Rotate 180 /Kids [3 0 R 4 0 R 5 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Rotate -90 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Rotate 0 >>",
  };
  std::string path = vxtest::ScratchDir() + "/rotate_pages.pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data));
  docfix::open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  const int expected[] = {180, -90, 0};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(expected[i], CRF_Utility::GetPageRotate(d.doc->GetPage(i))) << i;
}

}  // namespace

namespace {

// The boxes that take no typing look so: out of the tab order, with a tip
// that says why, and greyed.
TEST(FieldPropertyPanel, ReadOnlyBoxesSayTheyAreReadOnly) {
  designer d("readonly.pdf");
  ASSERT_NE(d.doc, nullptr);
  d.Select(L"txt");
  for (P::PropertyItem item : {P::ExportNameItem, P::TypeItem}) {
    FieldLineEdit* edit = d.Editor<FieldLineEdit>(item);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    // NoFocus keeps both Tab and the mouse from entering the box; isReadOnly alone would still let
    // it take the cursor.
    EXPECT_EQ(Qt::NoFocus, edit->focusPolicy());
    EXPECT_TRUE(edit->toolTip().startsWith("Read-only")) << edit->toolTip().toStdString();
    EXPECT_TRUE(edit->styleSheet().contains("background")) << "not greyed";
  }
  EXPECT_FALSE(d.Editor<FieldLineEdit>(P::AltNameItem)->isReadOnly());
}

}  // namespace

namespace {

// An option value typed into the property table and confirmed with Return:
// the field's own option is taken; anything else is refused in red with
// the reason, and the field keeps its value (the box took the text in as
// an entry of its own, which once emptied the field).
TEST(FieldPropertyPanel, ATypedOptionValueIsTakenOrRefusedVisibly) {
  designer d("typed_option.pdf");
  ASSERT_NE(d.doc, nullptr);
  d.panel->resize(400, 900);
  d.panel->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.panel.get()));
  QApplication::setActiveWindow(d.panel.get());
  d.Select(L"cmb");
  FieldCombox* combo = d.Editor<FieldCombox>(P::OptionValueItem);
  ASSERT_NE(combo, nullptr);
  // Types as a person would: the selected text is replaced and Return ends the edit. The short
  // waits let focus changes and reports run before the next step.
  auto type = [&](const QString& text) {
    combo->setFocus();
    QTest::qWait(20);
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), text);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QTest::qWait(20);
  };
  auto red = [&]() { return combo->palette().color(QPalette::Text) == QColor(Qt::red); };
  // "Paris" is neither value nor shown text of an option, so the field keeps its "2", and the tool
  // tip names both texts.
  type("Paris");
  EXPECT_EQ(0, d.Modified()) << "the refused text changed the field";
  EXPECT_TRUE(red());
  EXPECT_TRUE(combo->toolTip().contains("Not saved: \"Paris\"")) << combo->toolTip().toStdString();
  EXPECT_TRUE(combo->toolTip().contains("keeps \"2\"")) << combo->toolTip().toStdString();
  // The entries loaded by the panel carry item data; an entry the combo box makes from typed text
  // has none, which is how a leftover would be found.
  for (int i = 0; i < combo->count(); ++i)
    EXPECT_TRUE(combo->itemData(i).isValid()) << "a typed entry stayed: " << i;
  d.Save();
  EXPECT_EQ("u:2", Str(d.Object(14)["/V"])) << "the saved value went";
  // One of the field's own options, by its shown text.
  type("Male");
  EXPECT_EQ(1, d.Modified());
  EXPECT_FALSE(red());
  EXPECT_TRUE(combo->toolTip().isEmpty());
  d.Save();
  EXPECT_EQ("u:1", Str(d.Object(14)["/V"]));
}

}  // namespace

namespace {

// The default value of a list, or of a combo box the person cannot type
// into, is one of its options (by value or shown text); anything else is
// refused in red with the reason and writes nothing, as the option value
// is. Return and Tab end the edit there and never become part of it.
TEST(FieldPropertyPanel, AClosedChoiceTakesOnlyOneOfItsOptionsAsDefault) {
  designer d("closed_default.pdf");
  ASSERT_NE(d.doc, nullptr);
  d.panel->resize(400, 900);
  d.panel->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.panel.get()));
  QApplication::setActiveWindow(d.panel.get());
  struct row {
    const wchar_t* field;
    int object;
    const char* typed;
    const char* stored;  // the /DV then in the saved file; null: refused
  } rows[] = {
      {L"cmb", 14, "Paris", nullptr},
      {L"cmb", 14, "\n\t", nullptr},
      {L"cmb", 14, "Male", "u:1"},
      {L"cmb", 14, "2", "u:2"},
      {L"lst", 13, "c", nullptr},
      {L"lst", 13, "b", "u:b"},
      {L"txt", 8, "anything", "u:anything"},
  };
  // The rows build on each other: each one saves, and the next starts from that file. "Male" is
  // taken by its shown text and stored as 1, "2" by its value; txt is no choice and takes free
  // text.
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    d.Select(r.field);
    FieldTextEdit* edit = d.Editor<FieldTextEdit>(P::DefaultValueItem);
    ASSERT_NE(edit, nullptr);
    const QJsonObject before = d.Object(r.object);
    const int modified = d.Modified();
    Commit(edit, QString::fromUtf8(r.typed));
    const bool red = edit->palette().color(QPalette::Text) == QColor(Qt::red);
    d.Save();
    const QJsonObject after = d.Object(r.object);
    if (!r.stored) {
      EXPECT_EQ(modified, d.Modified()) << "the refused text changed the field";
      EXPECT_TRUE(red);
      EXPECT_TRUE(edit->toolTip().startsWith("Not saved: \"" + QString::fromUtf8(r.typed) +
                                             "\" is no option of the field"))
          << edit->toolTip().toStdString();
      EXPECT_EQ(before["/DV"], after["/DV"]);
      EXPECT_EQ(before["/V"], after["/V"]);
    } else {
      EXPECT_FALSE(red);
      EXPECT_TRUE(edit->toolTip().isEmpty()) << edit->toolTip().toStdString();
      EXPECT_EQ(QString(r.stored), after["/DV"].toString());
    }
  }
  // A refusal belongs to its field: the next selection shows none.
  d.Select(L"cmb");
  FieldTextEdit* edit = d.Editor<FieldTextEdit>(P::DefaultValueItem);
  Commit(edit, QStringLiteral("Paris"));
  d.Select(L"txt");
  EXPECT_TRUE(edit->toolTip().isEmpty());
  EXPECT_NE(edit->palette().color(QPalette::Text), QColor(Qt::red));

  // Keys: on a choice Return ends the edit and Tab moves on; a text
  // field's default value still takes line breaks.
  for (const wchar_t* field : {L"cmb", L"txt"}) {
    d.Select(field);
    edit = d.Editor<FieldTextEdit>(P::DefaultValueItem);
    const bool choice = std::wstring(field) == L"cmb";
    edit->setFocus();
    // Focus arrives through the event loop, so the test waits for it, at most ten seconds, before
    // sending keys.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 10000));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Male"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(choice ? QString("Male") : QString("Male\n"), edit->toPlainText());
    EXPECT_EQ(!choice, edit->hasFocus());
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 10000));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(!choice, edit->hasFocus());
    EXPECT_FALSE(edit->toPlainText().contains('\t') && choice);
    // Tab left the focus in the text field's box; giving it up here ends that edit while its field
    // is still selected.
    edit->clearFocus();
  }
  d.Save();
  // The table above left "2" in cmb and "Paris" was refused, so the 1 can only stem from the typed
  // "Male".
  EXPECT_EQ("u:1", Str(d.Object(14)["/DV"]));
}

}  // namespace
