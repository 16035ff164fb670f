// Binding fields to data definitions, neutral names, definition sync
// and field replace, read back with qpdf, pdffonts and node.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "../../TemplateConfig/datadef_widget.h"
#include "../../TemplateConfig/designer_fields.h"
#include "../../TemplateConfig/field_replace_dialog.h"
#include "designer_fixture.h"
#include "form_builder.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_interform.h"

namespace {

using formbuild::form;
using formbuild::W;

std::string U8(const vx_wstring& text) { return text.UTF8Encode().c_str(); }

// The rectangle's lower edge is 580 - 20 * i and the box is 10 points high, so row 0 spans 580 to
// 590 and row 2 spans 540 to 550. Rows never touch, and the lower edge alone tells which row a
// widget came from. The state names a button's on value and stays empty for other kinds.
formbuild::widget Box(int i, const std::string& state = "") {
  // Row i of a 200 × 600 page, 20 points apart.
  return W(0, 10, 580 - 20 * i, 60, 590 - 20 * i, state);
}

// A designer opened on a freshly written form. The tests change the document through it, call
// d.Save(), and then read the saved file with Fields().
struct rig {
  explicit rig(const form& f, const std::string& file)
      : d(
            f.Write(file), [](designfix::designer_reader& r) { r.m_bDesignPermission = 1; }, true) {
    // The form can fail to load. The constructor then skips this step, so that the test's own
    // ASSERT_NE on the document reports the failure.
    if (d.doc) d.reader.SetCurrentDocumentIndex(d.reader.GetDocumentIndex(d.doc));
    // Def() adds its definitions to table T, so the table has to be there before the first call.
    d.reader.GetDataSpecConfig()->AddTable(L"T", L"");
  }
  pdf_interactive_form* Form() { return d.form->GetPDFInterForm(); }
  // A field can have several widgets under one name; i picks one of them. The lookup goes by the
  // current name, so after a rename the control has to be fetched under its new name.
  pdf_form_control* Control(const wchar_t* name, int i = 0) {
    return Form()->GetControl(i, vx_wstring(name));
  }
  CRF_Widget* Widget(const wchar_t* name, int i = 0) { return d.form->GetWidget(Control(name, i)); }
  CRF_DataSpecConfig* Config() { return d.reader.GetDataSpecConfig(); }
  // The saved field dictionaries by full name (merged fields and parents).
  std::map<std::string, QJsonObject> Fields() {
    // For a widget with a parent the field's entries are in the parent, otherwise widget and field
    // share one object. Two widgets of one field therefore lead to the same dictionary and fill
    // the same key. A reference such as "12 0 R" is cut at the first blank to give object 12. The
    // list comes from the file on disk, so Save() must come first.
    std::map<std::string, QJsonObject> out;
    for (const QJsonValue& v : formbuild::QpdfFields(d.path)) {
      QString ref = v["parent"].isNull() ? v["object"].toString() : v["parent"].toString();
      out[v["fullname"].toString().toStdString()] = d.Object(ref.section(' ', 0, 0).toInt());
    }
    return out;
  }
  designfix::designer d;
};

// The pointer returned belongs to the configuration. Tests go on to set the length, default or
// codes through it, and must do so before the definition is applied.
CRF_DataSpec* Def(CRF_DataSpecConfig* config, const wchar_t* name, const wchar_t* type,
                  const wchar_t* format = L"") {
  CRF_DataSpec* def = config->CheckAddDataSpec(L"T", name);
  def->m_Name = name;
  def->m_Type = type;
  def->m_Format = format;
  def->m_JsonText = "{}";
  return def;
}

// Follows /AA, the trigger and /JS in a saved field, resolving references on the way. A missing
// script gives an empty string, and mid(2) of that is empty too, so "" in a table of expected
// scripts means that no script is left.
QString Js(rig& r, const QJsonObject& field, const char* trigger) {
  QJsonObject aa = r.d.Deref(field["/AA"]);
  QJsonObject action = r.d.Deref(aa[QString("/") + trigger]);
  return action["/JS"].toString().mid(2);  // "u:" text
}

// Closes every modal box while alive, keeping titles and texts.
struct box_closer {
  // A modal box runs its own event loop inside the call that opened it, and the timer still fires
  // there. The closer has to exist before that call, or the test would wait in the box for good.
  box_closer() {
    timer.setInterval(20);
    // The lambda holds this, so the object must stay where it was built. The connection ends with
    // the timer, which is a member.
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
        // This holds the format of the last box closed, unlike the texts, which pile up.
        plain = box->textFormat() == Qt::PlainText;
        box->accept();
      }
    });
    timer.start();
  }
  QTimer timer;
  std::vector<std::string> texts;
  bool plain = false;
};

// Bits of a field's /Ff entry. The PDF standard counts them from 1, so its bit 21, file select, is
// 1 << 20 here.
const int kReadOnly = 1, kFileSelect = 1 << 20, kNoSpell = 1 << 22, kNoScroll = 1 << 23,
          kComb = 1 << 24;

// Applies a definition of each listed type to a text field that starts out wrong in flags and
// scripts. A type that has no script of its own must also remove the old one, not just leave it.
TEST(DataSpecRule, TypesGiveScriptsAndFlags) {
  // The float rows show how a format becomes a number of decimals: " 3 " is trimmed to 3, blanks
  // alone count as no format and give 2, and "x" is no number and gives 0. An empty date or time
  // format falls back to a default pattern.
  struct row {
    const wchar_t* type;
    const wchar_t* format;
    const char* formatJs;
    const char* keystrokeJs;
    // The exact state expected of these three bits: a bit missing here must be cleared, not merely
    // ignored.
    int flags;  // of kFileSelect, kNoSpell, kNoScroll
    bool comb;
  } rows[] = {
      {L"integer", L"", "AFNumber_Format(0, 1, 0, 0, \"\", false);",
       "AFNumber_Keystroke(0, 1, 0, 0, \"\", false);", 0, false},
      {L"float", L" 3 ", "AFNumber_Format(3, 1, 0, 0, \"\", false);",
       "AFNumber_Keystroke(3, 1, 0, 0, \"\", false);", 0, false},
      {L"float", L"  ", "AFNumber_Format(2, 1, 0, 0, \"\", false);",
       "AFNumber_Keystroke(2, 1, 0, 0, \"\", false);", 0, false},
      {L"float", L"x", "AFNumber_Format(0, 1, 0, 0, \"\", false);",
       "AFNumber_Keystroke(0, 1, 0, 0, \"\", false);", 0, false},
      {L"percent", L"", "AFPercent_Format(2, 1);", "AFPercent_Keystroke(2, 1);", 0, false},
      {L"date", L"", "AFDate_FormatEx(\"yyyy-mm-dd\");", "AFDate_KeystrokeEx(\"yyyy-mm-dd\");", 0,
       false},
      {L"time", L"", "AFTime_FormatEx(\"HH:MM:ss\");", "AFTime_Keystroke(\"HH:MM:ss\");", 0, false},
      {L"datetime", L"dd/mm/yyyy HH:MM", "AFDate_FormatEx(\"dd/mm/yyyy HH:MM\");",
       "AFDate_KeystrokeEx(\"dd/mm/yyyy HH:MM\");", 0, false},
      {L"file", L"", "", "", kFileSelect | kNoSpell, false},
      {L"text", L"", "", "", 0, false},
      {L"text", L"", "", "", kNoSpell | kNoScroll, true},
  };
  form f;
  f.pages = {"/MediaBox [0 0 200 600]"};
  int n = 0;
  // The starting flags are the complement of the wanted ones within the three bits. The file row
  // wants file select and no spell check, so it starts with no scroll alone; an integer row wants
  // none and starts with all three. The comb row starts with comb and file select and must end
  // with no spell check and no scroll, which the plain text row must lose.
  for (const row& r : rows) {
    // Every field starts with the opposite flags and old scripts.
    std::string extra =
        "/Ff " +
        std::to_string((r.comb ? kComb : 0) | (~r.flags & (kNoSpell | kNoScroll | kFileSelect))) +
        (r.comb ? " /MaxLen 4" : "") +
        " /AA << /F << /S /JavaScript /JS (old\\(\\);) >> /K << /S /JavaScript "
        "/JS (old\\(\\);) >> >>";
    f.fields.push_back({"f" + std::to_string(n), "Tx", extra, {Box(n)}});
    n++;
  }
  rig r(f, "types.pdf");
  ASSERT_NE(r.d.doc, nullptr);
  for (int i = 0; i < n; i++) {
    // "T/..." names keep the read-only flag out of the picture.
    std::wstring name = L"T/S" + std::to_wstring(i);
    CRF_DataSpec* def = Def(r.Config(), name.c_str(), rows[i].type, rows[i].format);
    RF_ApplyDataSpecToWidget(&r.d.reader, r.d.doc,
                             r.Widget(RF_QString2VXWS(QString("f%1").arg(i)).c_str()), def,
                             RF_ApplyOptions());
  }
  // qpdf reads the file, not the open document, so the changes have to be saved before Fields() is
  // called.
  r.d.Save();
  std::map<std::string, QJsonObject> fields = r.Fields();
  for (int i = 0; i < n; i++) {
    const row& w = rows[i];
    QJsonObject field = fields["f" + std::to_string(i)];
    SCOPED_TRACE(QString::fromWCharArray(w.type).toStdString() + " " + std::to_string(i));
    EXPECT_EQ(Js(r, field, "F").toStdString(), w.formatJs);
    EXPECT_EQ(Js(r, field, "K").toStdString(), w.keystrokeJs);
    int ff = field["/Ff"].toInt();
    // The mask leaves other bits, comb among them, out of the comparison.
    EXPECT_EQ(ff & (kNoSpell | kNoScroll | kFileSelect), w.flags);
    EXPECT_EQ(ff & kReadOnly, 0);
  }
}

// Each field shows one rule of the single apply: how a length is read, when a default value is
// taken, which names make a field read-only, and what becomes of handwriting.
TEST(DataSpecRule, LengthReadOnlyDefaultHandwritingAndFont) {
  form f;
  f.pages = {"/MediaBox [0 0 200 600]"};
  f.fields = {
      {"len12", "Tx", "", {Box(0)}},
      {"lenblank", "Tx", "/MaxLen 7", {Box(1)}},
      {"plain", "Tx", "/DV (kept)", {Box(2)}},
      {"slash", "Tx", "", {Box(3)}},
      {"hw", "Tx", "/Tabrix << /HW true >>", {Box(4)}},
  };
  rig r(f, "rule.pdf");
  ASSERT_NE(r.d.doc, nullptr);
  CRF_DataSpec* a = Def(r.Config(), L"A", L"text");
  // The leading digits count and the rest is dropped, so "12ab" gives a /MaxLen of 12.
  a->m_Length = L"12ab";
  a->m_Default = L"new";
  CRF_DataSpec* b = Def(r.Config(), L"T/B", L"text");
  // A leading blank means that no length is read. The field lenblank therefore keeps its /MaxLen
  // of 7 and does not get 12.
  b->m_Length = L" 12";
  b->m_Default = L"new";
  CRF_DataSpec* date = Def(r.Config(), L"T/D", L"date");
  RF_ApplyOptions single;
  RF_ApplyDataSpecToWidget(&r.d.reader, r.d.doc, r.Widget(L"len12"), a, single);
  RF_ApplyDataSpecToWidget(&r.d.reader, r.d.doc, r.Widget(L"lenblank"), b, single);
  RF_ApplyDataSpecToWidget(&r.d.reader, r.d.doc, r.Widget(L"plain"), a, single);
  RF_ApplyDataSpecToWidget(&r.d.reader, r.d.doc, r.Widget(L"slash"), b, single);
  // Checked before the apply; otherwise the check after it would also pass on a field that never
  // had handwriting.
  ASSERT_TRUE(r.Widget(L"hw")->IsFieldHandwriting());
  RF_ApplyDataSpecToWidget(&r.d.reader, r.d.doc, r.Widget(L"hw"), date, single);
  EXPECT_FALSE(r.Widget(L"hw")->IsFieldHandwriting());
  r.d.Save();
  auto fields = r.Fields();
  EXPECT_EQ(fields["len12"]["/MaxLen"].toInt(), 12);
  EXPECT_EQ(fields["lenblank"]["/MaxLen"].toInt(), 7);
  // Definition A has no slash in its name and makes its field read-only; T/B has one and does not.
  EXPECT_EQ(fields["len12"]["/Ff"].toInt() & kReadOnly, kReadOnly);
  EXPECT_EQ(fields["slash"]["/Ff"].toInt() & kReadOnly, 0);
  EXPECT_EQ(fields["len12"]["/DV"].toString().toStdString(), "u:new");
  // The definition's default fills a missing /DV but does not replace one that is there.
  EXPECT_EQ(fields["plain"]["/DV"].toString().toStdString(), "u:kept");
  EXPECT_EQ(r.d.Deref(fields["len12"]["/Tabrix"])["/DSName"].toString().toStdString(), "u:A");

  // The form's default font: added by the first apply, found by the next.
  QJsonObject acro = r.d.Deref(r.d.Object(1)["/AcroForm"]);
  // Five applies leave two fonts in the form's resources, /Helv and a single added one. A third
  // would mean that a later apply had not found the font added by the first.
  QJsonObject fonts = r.d.Deref(r.d.Deref(acro["/DR"])["/Font"]);
  EXPECT_EQ(fonts.size(), 2) << QJsonDocument(fonts).toJson().toStdString();
  std::string da = fields["len12"]["/DA"].toString().toStdString();
  // /Helv is passed over, so the field's /DA has to name the added font. The blank after the tag
  // keeps a longer tag with the same beginning from matching.
  for (const QString& tag : fonts.keys()) {
    if (tag == "/Helv") continue;
    EXPECT_NE(da.find(tag.toStdString() + " "), std::string::npos) << da;
  }
  std::string out;
  ASSERT_EQ(0, vxtest::RunCommand("pdffonts " + vxtest::ShellQuote(r.d.path) + " 2>&1", &out))
      << out;
}

// Drives the definition panel both ways: a double click applies to the selected widget, a batch to
// several controls. Applying also renames the field, which is why a name held by another kind of
// field matters.
TEST(DataSpecRule, SingleApplyRefusesAnotherKindAndBatchSkipsIt) {
  form f;
  f.pages = {"/MediaBox [0 0 200 600]"};
  f.fields = {
      {"t", "Tx", "/AA << /F << /S /JavaScript /JS (keep\\(\\);) >> >>", {Box(0)}},
      {"chk", "Btn", "", {Box(1, "On")}},
      {"cmb", "Ch", "/Ff 131072 /Opt [(a) (b)]", {Box(2)}},
      {"cb1", "Btn", "", {Box(3, "A")}},
      {"cb2", "Btn", "", {Box(4, "B")}},
      {"N1", "Btn", "", {Box(5, "On")}},
  };
  rig r(f, "kinds.pdf");
  ASSERT_NE(r.d.doc, nullptr);
  VexoDataDefWidget panel(&r.d.reader);
  // Named like the check box on purpose, so that applying it to the text field t would need a name
  // that a button already has.
  Def(r.Config(), L"chk", L"text");
  CRF_DataSpec* coded = Def(r.Config(), L"T/CMB", L"text");
  // The tree is filled from the definitions, so they have to be added before this call for item()
  // to find them.
  panel.LoadDefinitionsFromDocument(r.d.doc);
  auto item = [&](const char* name) {
    QList<QTreeWidgetItem*> found =
        panel.GetTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.first();
  };
  {
    box_closer closer;
    r.d.doc->SetSelectedAnnot(r.Widget(L"t"));
    emit panel.GetTree()->itemDoubleClicked(item("chk"), 0);
    ASSERT_EQ(closer.texts.size(), 1u);
    EXPECT_EQ(closer.texts[0], "Tips: Field name exist and type mismatch");
  }
  // After the refusal the field still has its name, is bound to no definition, and the document
  // does not count as modified.
  EXPECT_NE(r.Control(L"t"), nullptr);
  EXPECT_TRUE(r.Widget(L"t")->GetDSName().IsEmpty());
  EXPECT_EQ(r.d.Modified(), 0);

  // The single apply keeps a combo box's options for an empty code list.
  r.d.doc->SetSelectedAnnot(r.Widget(L"cmb"));
  emit panel.GetTree()->itemDoubleClicked(item("T/CMB"), 0);
  ASSERT_NE(r.Control(L"T/CMB"), nullptr);
  EXPECT_EQ(r.Widget(L"T/CMB")->CountOptions(), 2);

  // A batch: N1 is a check box, so the text field named N1 is skipped;
  // check boxes take the first one's export value; the combo box loses
  // its options.
  r.d.doc->m_bControlSelection = 1;
  // The order of selection sets the numbers: cb1 is to become N0, t N1, cb2 N2 and T/CMB N3.
  for (const wchar_t* n : {L"cb1", L"t", L"cb2", L"T/CMB"}) r.d.doc->SelectControl(r.Control(n));
  {
    box_closer closer;
    // Three of the four are applied. The skipped t still uses up its number, so cb2 becomes N2 and
    // not N1.
    EXPECT_EQ(panel.BatchApplyDataSpec(r.d.doc, coded, nullptr, L"N", 0), 3);
    ASSERT_EQ(closer.texts.size(), 1u);
    EXPECT_EQ(closer.texts[0], "Tips: Field name exist and type mismatch\nt -> N1");
    // The message contains field names, which plain text keeps from being read as markup.
    EXPECT_TRUE(closer.plain);
  }
  EXPECT_NE(r.Control(L"t"), nullptr);
  r.d.Save();
  auto fields = r.Fields();
  EXPECT_EQ(Js(r, fields["t"], "F").toStdString(), "keep();");
  EXPECT_EQ(fields["N0"]["/AP"].toObject().isEmpty(), false);
  // The on state is a key of the appearance dictionary /N. N2 was cb2 with the state B, and now
  // has A from cb1, the first check box in the batch.
  for (const char* name : {"N0", "N2"}) {
    QJsonObject n = r.d.Deref(r.d.Deref(fields[name]["/AP"])["/N"]);
    EXPECT_TRUE(n.contains("/A")) << name << QJsonDocument(n).toJson().toStdString();
  }
  // The definition has no codes. The batch takes that as an empty list of options, where the
  // double click above left both options in place. A missing /Opt and an empty one count the same.
  QJsonValue opt = fields["N3"]["/Opt"];
  EXPECT_TRUE(opt.isUndefined() || opt.toArray().isEmpty());
}

// ------------------------------------------------------------ safety

TEST(DataSpecRule, DateFormatIsAStringToTheScript) {
  // The first format would close the string literal with its quote. The second has a backslash
  // before the quote, so escaping the quote alone would still end the literal. The third has line
  // breaks, the two Unicode separators and control characters, which a literal may not accept as
  // they are.
  const QString formats[] = {
      QStringLiteral("x\");app.alert(1);(\""),
      QStringLiteral("a\\\");app.alert(2);//"),
      QStringLiteral("l1\nl2\r\u2028\u2029'\t\x01"),
  };
  for (const QString& format : formats) {
    CRF_DataSpec def;
    def.m_Type = L"date";
    def.m_Format = RF_QString2VXWS(format);
    RF_TypeScripts s = RF_ScriptsForDefinition(&def, 0);
    for (const vx_wstring& script : {s.format, s.keystroke}) {
      std::string js =
          "var got = [];\nfunction AFDate_FormatEx(f) { got.push(f); }\n"
          "function AFDate_KeystrokeEx(f) { got.push(f); }\n"
          "var app = { alert: function () { got.push('ALERT'); } };\n" +
          U8(script) + "\nprocess.stdout.write(JSON.stringify(got));\n";
      std::string path = vxtest::ScratchDir() + "/format.js";
      vxtest::WriteFile(path, js);
      std::string out;
      ASSERT_EQ(0, vxtest::RunCommand("node " + vxtest::ShellQuote(path) + " 2>&1", &out)) << out;
      QJsonArray got = QJsonDocument::fromJson(QByteArray::fromStdString(out)).array();
      ASSERT_EQ(got.size(), 1) << out;
      EXPECT_EQ(got[0].toString(), format) << out;
    }
  }
}

// ------------------------------------------------------------ neutral names

form ConfuseForm(const std::string& sigObject) {
  form f;
  f.pages = {"/MediaBox [0 0 200 600]"};
  std::string scripts =
      "/TU (Alt) /Tabrix << /DSName (AGE) /DataSpec (x) >> /AA << /C << /S /JavaScript /JS "
      "(c\\(\\);) >> "
      "/V << /S /JavaScript /JS (v\\(\\);) >> /F << /S /JavaScript /JS (f\\(\\);) >> "
      "/K << /S /JavaScript /JS (k\\(\\);) >> >>";
  // 49152 is 32768 + 16384, the flags for a radio group in which one button stays on; 131072 marks
  // a choice field as a combo box.
  f.fields = {
      {"sig", "Sig", "/Lock " + sigObject, {Box(6)}},
      {"rad", "Btn", "/Ff 49152", {Box(3, "p"), Box(1, "q"), Box(5, "r")}},
      {"txt", "Tx", scripts, {Box(2), Box(0)}},
      {"chk", "Btn", "", {Box(4, "On")}},
      {"lst", "Ch", "/Opt [(a)]", {Box(7)}},
      {"cmb", "Ch", "/Ff 131072 /Opt [(a)]", {Box(8)}},
  };
  return f;
}

// Writes the same form to two files and renames the fields in both. The names must come out the
// same each time, with lock lists and form entries following them.
TEST(Confuse, NeutralNamesInReadingOrderWithLocksAndEntries) {
  form f = ConfuseForm("0 0 R");
  // The first form serves only to learn the object number. The second differs just in the text of
  // the reference, so the number still holds.
  int lock = f.FirstExtraObject();
  f = ConfuseForm(std::to_string(lock) + " 0 R");
  f.extraObjects = {"<< /Type /SigFieldLock /Action /Include /Fields [(txt) (rad) (other)] >>"};
  std::string first = f.Write("confuse_a.pdf");
  std::string second = f.Write("confuse_b.pdf");
  std::vector<std::map<std::string, QJsonObject>> results;
  for (const std::string& path : {first, second}) {
    designfix::designer d(path, {}, true);
    ASSERT_NE(d.doc, nullptr);
    CRF_FormConfig* config = d.form->GetFormConfig();
    ASSERT_NE(config, nullptr);
    // Set under the old names before the renaming, so that the checks below can see them move. A
    // field with several widgets is split, and its entry is looked for under the first new name:
    // txt to Text0, rad to Group0.
    CRF_FCField(config->AddField(L"txt")).SetAutoFill(L"auto");
    CRF_FCField(config->AddField(L"rad")).SetAutoFill(L"radio");
    ConfuseFields(&d.reader, d.doc);
    EXPECT_EQ(d.Modified(), 1);
    EXPECT_NE(config->GetField(L"Text0"), nullptr);
    EXPECT_EQ(CRF_FCField(config->GetField(L"Text0")).GetAutoFill(), L"auto");
    EXPECT_EQ(CRF_FCField(config->GetField(L"Group0")).GetAutoFill(), L"radio");
    EXPECT_EQ(config->GetField(L"txt"), nullptr);
    d.Save();
    std::map<std::string, QJsonObject> byName;
    // After the split each widget is a field of its own, so the object itself is read here and not
    // a parent.
    for (const QJsonValue& v : formbuild::QpdfFields(path))
      byName[v["fullname"].toString().toStdString()] =
          d.Object(v["object"].toString().section(' ', 0, 0).toInt());
    results.push_back(byName);
    std::vector<std::string> names;
    for (auto& kv : byName) names.push_back(kv.first);
    // A map iterates in sorted order, so this is the complete list: nine widgets on rows 0 to 8
    // give nine names.
    EXPECT_EQ(names,
              (std::vector<std::string>{"CheckBox0", "ComboBox0", "Group0", "Group1", "Group2",
                                        "ListBox0", "Signature0", "Text0", "Text1"}));
    // Reading order: txt's widgets are rows 0 and 2, rad's rows 1, 3, 5.
    EXPECT_EQ(byName["Text0"]["/Rect"].toArray()[1].toDouble(), 580);
    // Element 1 of /Rect is the lower edge. Text1 is on row 2, 580 - 40 = 540; Group0 is on row 1
    // at 560 and Group2 on row 5 at 480.
    EXPECT_EQ(byName["Text1"]["/Rect"].toArray()[1].toDouble(), 540);
    EXPECT_EQ(byName["Group0"]["/Rect"].toArray()[1].toDouble(), 560);
    EXPECT_EQ(byName["Group2"]["/Rect"].toArray()[1].toDouble(), 480);
    QJsonObject text = byName["Text1"];
    EXPECT_FALSE(text.contains("/TU"));
    QJsonObject tabrix = d.Deref(text["/Tabrix"]);
    EXPECT_FALSE(tabrix.contains("/DSName"));
    // The calculate and validate scripts go, while the format and keystroke scripts stay.
    QJsonObject aa = d.Deref(text["/AA"]);
    EXPECT_FALSE(aa.contains("/C"));
    EXPECT_FALSE(aa.contains("/V"));
    EXPECT_TRUE(aa.contains("/F"));
    EXPECT_TRUE(aa.contains("/K"));
    // A locked name is replaced in place by the names of all its widgets: txt by two and rad by
    // three. The name other belongs to no field and stays as it was.
    QJsonArray fields = d.Object(lock)["/Fields"].toArray();
    QStringList locked;
    for (const QJsonValue& v : fields) locked << v.toString().mid(2);
    EXPECT_EQ(locked.join(",").toStdString(), "Text0,Text1,Group0,Group1,Group2,other");
  }
  ASSERT_EQ(results.size(), 2u);
  for (auto& kv : results[0]) {
    EXPECT_EQ(kv.second["/Rect"], results[1][kv.first]["/Rect"]) << kv.first;
  }
}

// ------------------------------------------------------------ sync

TEST(Sync, AppliesBoundAndNamedDefinitions) {
  form f;
  f.pages = {"/MediaBox [0 0 200 600]"};
  f.fields = {
      {"AGE", "Tx", "/Tabrix << /DSName (GONE) >>", {Box(0)}},
      {"cmb", "Ch", "/Ff 131072 /Opt [(a) (b)] /Tabrix << /DSName (CODES) >>", {Box(1)}},
      {"two", "Btn", "/Tabrix << /DSName (YN) >>", {Box(2, "A"), Box(3, "B")}},
      {"one", "Btn", "/Tabrix << /DSName (YN) >>", {Box(4, "A")}},
      {"free", "Tx", "", {Box(5)}},
  };
  rig r(f, "sync.pdf");
  ASSERT_NE(r.d.doc, nullptr);
  Def(r.Config(), L"AGE", L"integer");
  Def(r.Config(), L"CODES", L"text");
  CRF_DataSpec* yn = Def(r.Config(), L"YN", L"text");
  // Codes and titles are two arrays matched by index, so they have to grow together.
  yn->m_CodeArray.Add(L"Y");
  yn->m_TitleArray.Add(L"Yes");
  // This counts fields, not widgets: AGE, cmb, two and one. The field two counts once for its two
  // check boxes.
  EXPECT_EQ(SyncFieldsByDataSpec(&r.d.reader, r.d.doc), 4);
  EXPECT_EQ(r.d.Modified(), 1);
  r.d.Save();
  auto fields = r.Fields();
  EXPECT_EQ(r.d.Deref(fields["AGE"]["/Tabrix"])["/DSName"].toString().toStdString(), "u:AGE");
  EXPECT_EQ(Js(r, fields["AGE"], "F").toStdString(), "AFNumber_Format(0, 1, 0, 0, \"\", false);");
  // The name AGE has no slash, yet sync does not make the field read-only as the single apply
  // does.
  EXPECT_EQ(fields["AGE"]["/Ff"].toInt() & kReadOnly, 0);
  QJsonValue opt = fields["cmb"]["/Opt"];
  EXPECT_TRUE(opt.isUndefined() || opt.toArray().isEmpty());
  // One code cannot serve two check boxes, so both keep their values; the lone check box of the
  // field one takes the code Y.
  EXPECT_EQ(r.Control(L"two", 0)->GetExportValue(), L"A");
  EXPECT_EQ(r.Control(L"two", 1)->GetExportValue(), L"B");
  EXPECT_EQ(r.Control(L"one", 0)->GetExportValue(), L"Y");
  EXPECT_FALSE(fields["free"].contains("/Tabrix"));
}

// A definition from the page never empties what the designer typed: no
// caption keeps the tool tip, a caption becomes it; a value that fits the
// new type stays; one that does not leaves the field as it was, with a
// word (qpdf reads the saved file).
TEST(Sync, ADefinitionKeepsTheTipAndTheValueOrRefusesWithAWord) {
  struct row {
    const char* name;
    const char* definition;  // of "data_check_list", or of "ext_fields" (length, default)
    bool extField;
    const char* value;  // the field's /V ("" none)
    const char* tip;    // /TU after
    const char* after;  // /V after
    const char* defaultValue;
    bool applied;
  } rows[] = {
      {"no caption", R"({"name":"a.b.c","type":"string"})", false, "hello", "Tip C", "hello", "",
       true},
      {"a caption", R"({"name":"a.b.c","type":"string","cn_name":"CN"})", false, "hello", "CN",
       "hello", "", true},
      {"a date that fits", R"({"name":"a.b.c","type":"date","format":"yyyy-mm-dd"})", false,
       "2024-01-31", "Tip C", "2024-01-31", "", true},
      {"no date", R"({"name":"a.b.c","type":"date","cn_name":"CN"})", false, "hello", "Tip C",
       "hello", "", false},
      {"a date of another pattern", R"({"name":"a.b.c","type":"date","format":"dd/mm/yyyy"})",
       false, "2024-01-31", "Tip C", "2024-01-31", "", false},
      {"no number", R"({"name":"a.b.c","type":"integer"})", false, "12a", "Tip C", "12a", "",
       false},
      {"too long", R"({"name":"a.b.c","type":"string","length":"3"})", true, "hello", "Tip C",
       "hello", "", false},
      {"a default beside a value", R"({"name":"a.b.c","type":"string","default":"dflt"})", true,
       "hello", "Tip C", "hello", "dflt", true},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    form f;
    f.pages = {"/MediaBox [0 0 200 600]"};
    std::string extra = "/TU (Tip C)";
    if (*r.value) extra += std::string(" /V (") + r.value + ")";
    f.fields = {{"a.b.c", "Tx", extra, {Box(0)}}};
    rig rg(f, "keeps" + std::to_string(n++) + ".pdf");
    ASSERT_NE(rg.d.doc, nullptr);
    // The two shapes the definitions arrive in: an array under data_check_list, or an object under
    // ext_fields, whose key x plays no part in the checks.
    const QByteArray json = r.extField ? QByteArray("{\"ext_fields\":{\"x\":") + r.definition + "}}"
                                       : QByteArray("{\"data_check_list\":[") + r.definition + "]}";
    ASSERT_TRUE(CRF_DataSpecConfig::UpdateFromJson(&rg.d.reader, json));
    QStringList refused;
    EXPECT_EQ(r.applied ? 1 : 0, SyncFieldsByDataSpec(&rg.d.reader, rg.d.doc, &refused));
    if (r.applied) {
      EXPECT_TRUE(refused.isEmpty()) << refused.join('\n').toStdString();
    } else {
      ASSERT_EQ(1, refused.size());
      // Only the start of the message is compared, since its end depends on what the value failed
      // to be.
      EXPECT_TRUE(refused[0].startsWith("a.b.c keeps its value and its definition: \"" +
                                        QString::fromLatin1(r.value) + "\" is not"))
          << refused[0].toStdString();
    }
    rg.d.Save();
    QJsonObject field = rg.Fields()["a.b.c"];
    // In the row "no date" the definition brings the caption CN, yet the tip stays Tip C: a
    // refusal takes over nothing, not even the parts that would fit.
    EXPECT_EQ(QString("u:") + r.tip, field["/TU"].toString());
    EXPECT_EQ(QString("u:") + r.after, field["/V"].toString());
    if (*r.defaultValue)
      EXPECT_EQ(QString("u:") + r.defaultValue, field["/DV"].toString());
    else
      EXPECT_FALSE(field.contains("/DV"));
    // The form is written without /Tabrix, so its presence shows that the field was bound.
    EXPECT_EQ(r.applied, field.contains("/Tabrix")) << "bound or left as it was";
  }
}

// ------------------------------------------------------------ replace

struct replace_case {
  std::vector<std::string> names;
  const char* source;
  const char* target;
  std::vector<std::string> after;
  int changed;
};

TEST(FieldReplace, RenamesEveryOccurrenceOnce) {
  // Inserted text is not searched again: x to xx turns x1x into xx1xx. In the third case a cannot
  // become aa, a name still in use, while aa becomes aaaa. Matching is case sensitive. The cases
  // with dots would give "a.", ".x" and "a..b", each with an empty part, and are refused.
  replace_case cases[] = {
      {{"A1", "A2", "C"}, "A", "B", {"B1", "B2", "C"}, 2},
      {{"x1x"}, "x", "xx", {"xx1xx"}, 1},
      {{"a", "aa"}, "a", "aa", {"a", "aaaa"}, 1},
      {{"a", "A"}, "A", "b", {"a", "b"}, 1},
      {{"A", "B"}, "A", "", {"A", "B"}, 0},
      {{"ab", "yx"}, "b", ".", {"ab", "yx"}, 0},
      {{"ab", "yx"}, "y", ".", {"ab", "yx"}, 0},
      {{"axb"}, "x", "..", {"axb"}, 0},
      {{"q"}, "q", "q", {"q"}, 0},
  };
  int n = 0;
  for (const replace_case& c : cases) {
    form f;
    f.pages = {"/MediaBox [0 0 200 600]"};
    for (size_t i = 0; i < c.names.size(); i++)
      f.fields.push_back({c.names[i], "Tx", "", {Box(i)}});
    rig r(f, "replace" + std::to_string(n++) + ".pdf");
    ASSERT_NE(r.d.doc, nullptr);
    VexoFieldReplaceDialog dialog(&r.d.reader, nullptr);
    EXPECT_EQ(dialog.ReplaceInDocument(r.d.doc, c.source, c.target), c.changed) << c.source;
    // A run that renames nothing must not mark the document as modified.
    EXPECT_EQ(r.d.Modified(), c.changed ? 1 : 0) << c.source;
    r.d.Save();
    std::vector<std::string> after;
    for (const QJsonValue& v : formbuild::QpdfFields(r.d.path))
      after.push_back(v["fullname"].toString().toStdString());
    // Both sides are sorted because the order of fields in the file does not matter here.
    std::sort(after.begin(), after.end());
    std::vector<std::string> want = c.after;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(after, want) << c.source << " -> " << c.target;
  }
}

TEST(FieldReplace, LocksAndEntriesFollowAndRefusalsLeaveThem) {
  form f;
  f.pages = {"/MediaBox [0 0 200 600]"};
  f.fields = {
      {"A1", "Tx", "", {Box(0), Box(1)}}, {"A", "Tx", "", {Box(2)}}, {"s", "Sig", "", {Box(3)}}};
  // The number is taken before the reference is added to the signature; that only lengthens an
  // existing field and moves no object.
  int lock = f.FirstExtraObject();
  f.fields[2].extra = "/Lock " + std::to_string(lock) + " 0 R";
  f.extraObjects = {"<< /Type /SigFieldLock /Action /Include /Fields [(A1) (A)] >>"};
  rig r(f, "replace_locks.pdf");
  ASSERT_NE(r.d.doc, nullptr);
  CRF_FormConfig* config = r.d.form->GetFormConfig();
  CRF_FCField(config->AddField(L"A1")).SetAutoFill(L"one");
  CRF_FCField(config->AddField(L"A")).SetAutoFill(L"bare");
  VexoFieldReplaceDialog dialog(&r.d.reader, nullptr);
  // "A" -> "" on A is refused; A1 -> 1 renames both widgets.
  EXPECT_EQ(dialog.ReplaceInDocument(r.d.doc, "A", ""), 1);
  EXPECT_EQ(dialog.GetRefused().join(";").toStdString(), "A -> ");
  // The form entry moves from A1 to 1, while the refused A keeps its own. The lock list below does
  // the same and keeps its order.
  EXPECT_NE(config->GetField(L"1"), nullptr);
  EXPECT_EQ(config->GetField(L"A1"), nullptr);
  EXPECT_EQ(CRF_FCField(config->GetField(L"A")).GetAutoFill(), L"bare");
  r.d.Save();
  QStringList locked;
  for (const QJsonValue& v : r.d.Object(lock)["/Fields"].toArray()) locked << v.toString().mid(2);
  EXPECT_EQ(locked.join(",").toStdString(), "1,A");
}

}  // namespace

namespace {

// The dialog as a person types into it: a refused rename keeps it open with
// the reason, a done one closes it.
TEST(FieldReplace, TheDialogSaysWhyItRenamedNothing) {
  struct row {
    const char* name;
    const char* source;
    const char* target;
    bool closes;
    const char* reason;
  } rows[] = {
      {"another field's name", "a", "b", false,
       "a is not renamed: b is the name of another field."},
      {"an empty part", "a", "", false, "a would become \"\", a name with an empty part."},
      {"no such name", "zz", "y", false, "No field name contains \"zz\"."},
      {"renamed", "a", "c", true, ""},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    form f;
    f.pages = {"/MediaBox [0 0 200 600]"};
    f.fields = {{"a", "Tx", "", {Box(0)}}, {"b", "Tx", "", {Box(1)}}};
    rig r(f, "replace_dialog.pdf");
    ASSERT_NE(r.d.doc, nullptr);
    // The button is given no document, so the dialog has to work on the reader's current one.
    ASSERT_EQ(r.d.reader.GetCurrentDocument(), r.d.doc);
    VexoFieldReplaceDialog dialog(&r.d.reader, nullptr);
    dialog.show();
    // Keys and clicks need a window that is really on screen, and the visibility checks below
    // depend on it too.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClicks(dialog.GetSourceEdit(), QString::fromUtf8(w.source));
    QTest::keyClicks(dialog.GetReplaceEdit(), QString::fromUtf8(w.target));
    QTest::mouseClick(dialog.findChild<QPushButton*>("replacePushButton"), Qt::LeftButton);
    EXPECT_EQ(w.closes, !dialog.isVisible());
    EXPECT_EQ(w.closes, dialog.result() == QDialog::Accepted);
    // A label inside a closed dialog is not visible either, so for the row that closes, the empty
    // text in the next check says more.
    EXPECT_EQ(!w.closes, dialog.GetReasonLabel()->isVisible());
    EXPECT_EQ(dialog.GetReasonLabel()->text().toStdString(), w.closes ? "" : w.reason);
    EXPECT_EQ(w.closes, r.d.doc->IsModified() != 0);
  }
}

TEST(RenameStep, ARefusedRenameLeavesLocksAndEntries) {
  form f;
  f.pages = {"/MediaBox [0 0 200 600]"};
  f.fields = {
      {"t", "Tx", "", {Box(0)}}, {"chk", "Btn", "", {Box(1, "On")}}, {"s", "Sig", "", {Box(2)}}};
  int lock = f.FirstExtraObject();
  f.fields[2].extra = "/Lock " + std::to_string(lock) + " 0 R";
  f.extraObjects = {"<< /Type /SigFieldLock /Action /Include /Fields [(t)] >>"};
  rig r(f, "refused.pdf");
  ASSERT_NE(r.d.doc, nullptr);
  CRF_FormConfig* config = r.d.form->GetFormConfig();
  CRF_FCField(config->AddField(L"t")).SetAutoFill(L"kept");
  // The first name would put a child below chk, which is itself a check box field. The others are
  // empty or have an empty part at the middle, start or end.
  const wchar_t* refused[] = {L"chk.sub", L"", L"a..b", L".x", L"x."};
  for (const wchar_t* name : refused) {
    pdf_form_control* control = r.Control(L"t");
    // Kept for comparison, to show that a refused rename leaves the caller's pointer on the same
    // control.
    pdf_form_control* before = control;
    QString error;
    EXPECT_EQ(RF_RenameDesignerControl(r.d.form, control, name, &error), 0) << name;
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(control, before);
    // An assertion, because the next round starts from this field and the checks after the loop
    // need it as well.
    ASSERT_NE(r.Control(L"t"), nullptr);
  }
  EXPECT_EQ(CRF_FCField(config->GetField(L"t")).GetAutoFill(), L"kept");
  r.d.Save();
  QStringList locked;
  for (const QJsonValue& v : r.d.Object(lock)["/Fields"].toArray()) locked << v.toString().mid(2);
  EXPECT_EQ(locked.join(",").toStdString(), "t");
  // A rename that goes through moves both.
  pdf_form_control* control = r.Control(L"t");
  EXPECT_EQ(RF_RenameDesignerControl(r.d.form, control, L"u"), 1);
  EXPECT_EQ(CRF_FCField(config->GetField(L"u")).GetAutoFill(), L"kept");
  r.d.Save();
  // The list is used again, so the names from the first reading must go, or the result would be
  // "t,u".
  locked.clear();
  for (const QJsonValue& v : r.d.Object(lock)["/Fields"].toArray()) locked << v.toString().mid(2);
  EXPECT_EQ(locked.join(",").toStdString(), "u");
}

}  // namespace
