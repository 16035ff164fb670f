// Preview mode's samples: the date-pattern conversion, the sample of each
// kind and data type from a seeded generator, and a preview copy filled
// while the template keeps its values. Today's date comes from Python.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <memory>
#include <set>

#include "../../TemplateConfig/TemplateConfigPreview.h"
#include "designer_fixture.h"
#include "form_builder.h"
#include "pdf/pdf_interform.h"

namespace {

using formbuild::form;
using formbuild::W;

// In the PDF patterns lower-case mm is the month and upper-case MM the minutes, while Qt has them
// the other way round. The conversion therefore has to swap both in one go: "yyyy-mm-dd HH:MM:ss"
// must give "yyyy-MM-dd HH:mm:ss", and two replacements in a row would merge the two meanings.
TEST(TemplatePreview, DatePatternsTurnIntoQtPatterns) {
  struct row {
    const char* pdf;
    const char* qt;
  } rows[] = {
      {"yyyy-mm-dd HH:MM:ss", "yyyy-MM-dd HH:mm:ss"},
      {"yyyy-mm-dd", "yyyy-MM-dd"},
      {"HH:MM:ss", "HH:mm:ss"},
      {"dd/mm/yyyy", "dd/MM/yyyy"},
      // The scripts' single-letter and long months are months too.
      {"m/d/yy", "M/d/yy"},
      {"mmm d, yyyy", "MMM d, yyyy"},
      {"mmmm", "MMMM"},
      {"h:MM tt", "h:mm AP"},
      // Digits of the pattern stay digits.
      {"dd.mm.11", "dd.MM.11"},
      {"", ""},
  };
  for (const row& r : rows)
    EXPECT_EQ(convertDTFormat_PDF2QT(QString::fromLatin1(r.pdf)), QString::fromLatin1(r.qt))
        << r.pdf;
}

TEST(TemplatePreview, SamplesFollowKindAndDataType) {
  // A fixed moment lets the date rows match exact text. Its single-digit month, day, hour, minute
  // and second also show that the samples are zero-padded, as in 07/03/2024 and 09:05:02.
  const QDateTime now(QDate(2024, 3, 7), QTime(9, 5, 2));
  struct row {
    int kind;
    const char* type;
    const char* pattern;
    int precision;
    const char* match;  // a regular expression; null: no sample
  } rows[] = {
      {pdf_form_field::Text, "text", "", -1, "^String$"},
      {pdf_form_field::RichText, "text", "", -1, "^String$"},
      {pdf_form_field::Text, "integer", "", 0, "^[0-9]+$"},
      {pdf_form_field::Text, "float", "", -1, "^[0-9]+\\.[0-9]{2}$"},
      {pdf_form_field::Text, "float", "", 0, "^[0-9]+\\.[0-9]{2}$"},
      {pdf_form_field::Text, "float", "", 3, "^[0-9]+\\.[0-9]{3}$"},
      {pdf_form_field::Text, "percent", "", -1, "^[0-9]+\\.[0-9]{2}%$"},
      {pdf_form_field::Text, "percent", "", 1, "^[0-9]+\\.[0-9]%$"},
      {pdf_form_field::Text, "date", "", -1, "^2024-03-07$"},
      {pdf_form_field::Text, "date", "dd/mm/yyyy", -1, "^07/03/2024$"},
      {pdf_form_field::Text, "time", "", -1, "^09:05:02$"},
      {pdf_form_field::Text, "time", "HH:MM", -1, "^09:05$"},
      {pdf_form_field::Text, "datetime", "", -1, "^2024-03-07 09:05:02$"},
      {pdf_form_field::Text, "file", "", -1, "^$"},
      {pdf_form_field::PushButton, "text", "", -1, nullptr},
      {pdf_form_field::File, "file", "", -1, nullptr},
      {pdf_form_field::Sign, "signature", "", -1, nullptr},
      {pdf_form_field::CheckBox, "text", "", -1, nullptr},  // no controls
      {pdf_form_field::ListBox, "text", "", -1, nullptr},   // no options
  };
  for (const row& r : rows) {
    // The choices stay empty for each row, which is why the check box and list box rows expect no
    // sample.
    TC_SampleField field;
    field.kind = r.kind;
    field.type = r.type;
    field.pattern = QString::fromLatin1(r.pattern);
    field.precision = r.precision;
    // A new sampler for each row keeps its sample independent of the rows before it, so rows can
    // be added or reordered freely.
    TC_PreviewSampler sampler(7);
    QString sample = TC_PreviewSample(field, sampler, now);
    SCOPED_TRACE(std::string(r.type) + " kind " + std::to_string(r.kind));
    // A null string means the field gets no sample, while an empty one is a sample without text.
    // The text field of type "file" expects the latter, and its pattern ^$ alone could not tell
    // them apart because a null QString is empty too.
    if (!r.match) {
      EXPECT_TRUE(sample.isNull()) << sample.toStdString();
      continue;
    }
    EXPECT_FALSE(sample.isNull());
    // hasMatch also accepts a match inside a longer string, so each pattern needs its ^ and $ to
    // check the whole sample.
    EXPECT_TRUE(QRegularExpression(QString::fromLatin1(r.match)).match(sample).hasMatch())
        << sample.toStdString();
  }
}

TEST(TemplatePreview, ChoicesAndNumbersRepeatWithTheSeed) {
  const QDateTime now = QDateTime::currentDateTime();
  TC_SampleField box;
  box.kind = pdf_form_field::ComboBox;
  box.choices = QStringList{"1", "2", "3", "4", "5"};
  TC_SampleField number;
  number.kind = pdf_form_field::Text;
  number.type = "integer";
  // Box and number draws alternate on one sampler, so the list holds 80 entries with the box
  // samples at even indexes. The loop that collects the seen options steps by two for that reason.
  auto draw = [&](quint32 seed) {
    TC_PreviewSampler sampler(seed);
    QStringList out;
    for (int i = 0; i < 40; i++) {
      out << TC_PreviewSample(box, sampler, now);
      out << TC_PreviewSample(number, sampler, now);
    }
    return out;
  };
  QStringList first = draw(42);
  EXPECT_EQ(first, draw(42));
  EXPECT_NE(first, draw(43));
  // Every option is reachable and nothing else comes.
  std::set<QString> seen;
  for (int i = 0; i < first.size(); i += 2) seen.insert(first[i]);
  EXPECT_EQ(seen, (std::set<QString>{"1", "2", "3", "4", "5"}));
  // The window's shared generator repeats after seeding too.
  TC_SeedPreviewSamples(5);
  QString a = TC_PreviewSample(number, TC_GetPreviewSampler(), now);
  // The draw above has moved the shared generator on, so it is seeded again before the second draw
  // is compared.
  TC_SeedPreviewSamples(5);
  EXPECT_EQ(a, TC_PreviewSample(number, TC_GetPreviewSampler(), now));
}

// The format ends up inside double quotes within a single-quoted shell argument, so it must
// contain neither kind of quote. The trailing line break that print adds is stripped so the result
// compares directly with a field value.
std::string PythonToday(const char* format) {
  std::string out;
  EXPECT_EQ(0, vxtest::RunCommand(std::string("python3 -c 'import datetime; print(datetime.date."
                                              "today().strftime(\"") +
                                      format + "\"))'",
                                  &out));
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// A template with a field of every kind and data type, a filled one, the
// hidden parameter field, a signature, and a field that a handwriting
// value locks.
form PreviewForm() {
  form f;
  f.pages = {"/MediaBox [0 0 300 700]"};
  // Each row is 15 units high and starts 22 below the one before: row 0 spans 680 to 695 and row
  // 15 spans 350 to 365, still inside the 700-unit page.
  auto row = [](int i) { return W(0, 10, 680 - 22 * i, 120, 695 - 22 * i); };
  // The script is placed in a PDF string delimited by parentheses, so callers write its own
  // parentheses with a backslash.
  auto fmt = [](const std::string& js) {
    return "/AA << /F << /S /JavaScript /JS (" + js + ") >> >>";
  };
  formbuild::widget chk = row(0);
  chk.state = "Yes";
  formbuild::widget radA = row(1), radB = row(2);
  radA.state = "A";
  radB.state = "B";
  f.fields = {
      {"chk", "Btn", "", {chk}},
      {"rad", "Btn", "/Ff 49152", {radA, radB}},
      {"name", "Tx", "", {row(3)}},
      {"age", "Tx", fmt("AFNumber_Format\\(0, 0, 0, 0, \"\", true\\);"), {row(4)}},
      {"weight", "Tx", fmt("AFNumber_Format\\(3, 0, 0, 0, \"\", true\\);"), {row(5)}},
      {"ratio", "Tx", fmt("AFPercent_Format\\(0, 0\\);"), {row(6)}},
      {"visit", "Tx", fmt("AFDate_FormatEx\\(\"dd/mm/yyyy\"\\);"), {row(7)}},
      {"lst", "Ch", "/Opt [(a) (b)]", {row(8)}},
      {"cmb", "Ch", "/Ff 131072 /Opt [[(2) (Female)] [(1) (Male)]]", {row(9)}},
      {"filled", "Tx", "/V (kept)", {row(10)}},
      {"_tabrix_params_", "Tx", "/F 2", {row(11)}},
      {"sig", "Sig", "", {row(12)}},
      {"btn", "Btn", "/Ff 65536", {row(13)}},
      {"locked", "Tx", "", {row(14)}},
  };
  // This field must come last: the next statement reaches it through back(), and the object number
  // it refers to depends on all fields being in the list already.
  f.fields.push_back({"pen", "Tx", "", {row(15)}});
  // The handwriting value is the first object after the fields.
  f.fields.back().extra = "/V " + std::to_string(f.FirstExtraObject()) +
                          " 0 R /Lock << /Type /SigFieldLock /Action /Include /Fields "
                          "[(locked)] >>";
  f.extraObjects = {"<< /HW true /Length 0 >>\nstream\n\nendstream"};
  return f;
}

struct preview_rig {
  preview_rig() { d.reset(new designfix::designer(PreviewForm().Write("preview.pdf"), {}, true)); }
  // Works on the template and on a copy alike. A missing field records a failure before the empty
  // string is returned, so a wrong name cannot pass where "" is expected.
  vx_wstring Value(CRF_Document* doc, const wchar_t* name) {
    pdf_interactive_form* pdf = RF_GetInterForm(doc, 1)->GetPDFInterForm();
    pdf_form_field* field = pdf->GetField(0, vx_wstring(name));
    EXPECT_NE(field, nullptr) << name;
    return field ? field->GetFieldValue() : vx_wstring();
  }
  std::string U8(CRF_Document* doc, const wchar_t* name) {
    return Value(doc, name).UTF8Encode().c_str();
  }
  std::unique_ptr<designfix::designer> d;
};

TEST(TemplatePreview, CopyGetsSamplesAndTheTemplateKeepsItsValues) {
  preview_rig rig;
  ASSERT_NE(rig.d->doc, nullptr);
  CRF_Document* copy = CRF_Document::ParseCopyedVersion(&rig.d->reader, rig.d->doc);
  ASSERT_NE(copy, nullptr);
  TC_PreviewSampler sampler(11);
  int filled = TC_FillPreviewSamples(copy, sampler, QDateTime::currentDateTime());
  // This is the visit field's dd/mm/yyyy in Python's notation, so the expected text does not pass
  // through the pattern conversion being tested.
  const std::string today = PythonToday("%d/%m/%Y");

  EXPECT_EQ(rig.U8(copy, L"chk"), "Yes");
  EXPECT_TRUE(rig.U8(copy, L"rad") == "A" || rig.U8(copy, L"rad") == "B") << rig.U8(copy, L"rad");
  EXPECT_EQ(rig.U8(copy, L"name"), "String");
  EXPECT_TRUE(
      QRegularExpression("^[0-9]+$").match(QString::fromStdString(rig.U8(copy, L"age"))).hasMatch())
      << rig.U8(copy, L"age");
  EXPECT_TRUE(QRegularExpression("^[0-9]+\\.[0-9]{3}$")
                  .match(QString::fromStdString(rig.U8(copy, L"weight")))
                  .hasMatch())
      << rig.U8(copy, L"weight");
  EXPECT_TRUE(QRegularExpression("^[0-9]+\\.[0-9]{2}%$")
                  .match(QString::fromStdString(rig.U8(copy, L"ratio")))
                  .hasMatch())
      << rig.U8(copy, L"ratio");
  EXPECT_EQ(rig.U8(copy, L"visit"), today);
  EXPECT_TRUE(rig.U8(copy, L"lst") == "a" || rig.U8(copy, L"lst") == "b");
  // The options are pairs of export value and label, and the field holds the export value: "1" or
  // "2", not "Male" or "Female".
  EXPECT_TRUE(rig.U8(copy, L"cmb") == "1" || rig.U8(copy, L"cmb") == "2");
  // Filled, hidden, signature, push button and locked fields stay as they are.
  EXPECT_EQ(rig.U8(copy, L"filled"), "kept");
  EXPECT_EQ(rig.U8(copy, L"_tabrix_params_"), "");
  EXPECT_EQ(rig.U8(copy, L"sig"), "");
  EXPECT_EQ(rig.U8(copy, L"locked"), "");
  // The nine are chk, rad, name, age, weight, ratio, visit, lst and cmb. The two rad widgets count
  // as one field, and pen is left out because it already has a value.
  EXPECT_EQ(filled, 9);

  // The template itself holds no sample.
  for (const wchar_t* name : {L"chk", L"name", L"age", L"visit", L"lst", L"cmb"})
    EXPECT_EQ(rig.U8(rig.d->doc, name), "") << vx_wstring(name).UTF8Encode().c_str();
  EXPECT_EQ(rig.U8(rig.d->doc, L"filled"), "kept");
  CRF_Document::CloseDocument(&rig.d->reader, copy);
}

TEST(TemplatePreview, SameSeedSameCopy) {
  preview_rig rig;
  ASSERT_NE(rig.d->doc, nullptr);
  auto fill = [&](quint32 seed) {
    // Each call parses its own copy, because a second fill of the same copy would find the fields
    // filled and leave them alone.
    CRF_Document* copy = CRF_Document::ParseCopyedVersion(&rig.d->reader, rig.d->doc);
    EXPECT_NE(copy, nullptr);
    if (!copy) return std::string();
    TC_PreviewSampler sampler(seed);
    TC_FillPreviewSamples(copy, sampler, QDateTime::currentDateTime());
    std::string all;
    // Only fields whose sample depends on the seed are compared; chk, name and visit would be the
    // same for any seed on the same day. The separator keeps neighbouring values from running
    // together.
    for (const wchar_t* name : {L"rad", L"age", L"weight", L"ratio", L"lst", L"cmb"})
      all += rig.U8(copy, name) + "|";
    CRF_Document::CloseDocument(&rig.d->reader, copy);
    return all;
  };
  std::string first = fill(3);
  EXPECT_EQ(first, fill(3));
  EXPECT_NE(first, fill(4));
}

}  // namespace
