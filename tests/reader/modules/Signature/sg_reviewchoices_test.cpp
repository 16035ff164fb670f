// What a reviewer can state: code-list lookups (only text fields
// translate), the popup's labels, and the data-review list's entries and
// preview text.
#include <gtest/gtest.h>

#include "Signature/SG_ReviewChoices.h"

namespace {

TEST(SgReviewChoices, CodeListLookupsAndLabels) {
  const QStringList codes = {"1", "2"}, titles = {"Male", "Female"};
  struct row {
    const char* name;
    const char* type;
    bool checkable;
    const char* shownFor2;   // the old value 2 as shown
    const char* storedFor1;  // what picking "1:Male" stores
    QStringList labels;
  } rows[] = {
      {"text field translates", "text", false, "Female", "1", {"1:Male", "2:Female"}},
      {"check box ends with Empty", "text", true, "Female", "1", {"1:Male", "2:Female", ":Empty"}},
      {"integer is not translated", "integer", false, "2", "1", {"1:Male", "2:Female"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    CSG_ReviewChoices choices(r.type, codes, titles);
    EXPECT_TRUE(choices.HasPicker());
    EXPECT_EQ(r.shownFor2, choices.TitleFor("2").toStdString());
    QMap<QString, QString> labelToCode;
    EXPECT_EQ(r.labels, choices.ChoiceLabels(r.checkable, &labelToCode));
    // Picking "1:Male": the box shows the title of the code, Sign stores
    // the code of the box's text.
    QString shown = choices.TitleFor(labelToCode.value("1:Male"));
    EXPECT_EQ(r.storedFor1, choices.CodeFor(shown).toStdString());
    if (r.checkable) {
      EXPECT_TRUE(labelToCode.contains(":Empty"));
      EXPECT_EQ("", choices.CodeFor(choices.TitleFor(labelToCode.value(":Empty"))).toStdString());
    }
  }
  // Equal code and title: the label is the title alone; unknown values
  // pass through.
  CSG_ReviewChoices same("text", {"Y"}, {"Y"});
  EXPECT_EQ(QStringList({"Y"}), same.ChoiceLabels(false, nullptr));
  EXPECT_EQ("Z", same.TitleFor("Z").toStdString());
  EXPECT_FALSE(CSG_ReviewChoices("text", {}, {}).HasPicker());
  EXPECT_TRUE(CSG_ReviewChoices("date", {}, {}).HasPicker());
}

QVariantMap Option(const char* name, const char* alt, QList<QVariant> codes = {}) {
  QVariantMap m;
  m["name"] = name;
  m["alt_name"] = alt;
  m["codes"] = codes;
  return m;
}

QVariant Code(const char* code, const char* title) {
  QVariantMap m;
  m["code"] = code;
  m["title"] = title;
  return m;
}

TEST(SgReviewChoices, DataReviewEntries) {
  QList<QVariant> sex = {Code("1", "Male"), Code("2", "Female")};
  struct row {
    const char* name;
    QList<QPair<QVariantMap, QString>> rows;
    QStringList names, values;
    const char* preview;
  } rows[] = {
      {"two rows of one field merge at the first place",
       {{Option("SEX", "Sex", sex), "Male"},
        {Option("AGE", "Age"), "40"},
        {Option("SEX", "Sex", sex), "Female"}},
       {"SEX", "AGE"},
       {"2", "40"},
       "Sex:Female\nAge:40"},
      {"a row without a name is skipped", {{Option("", "None"), "x"}}, {}, {}, ""},
      {"no rows: no entries, no review text", {}, {}, {}, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    QList<QVariant> entries = CSG_ReviewChoices::GatherFormEntries(r.rows);
    QStringList names, values;
    for (const QVariant& e : entries) {
      names << e.toMap().value("name").toString();
      values << e.toMap().value("value").toString();
    }
    EXPECT_EQ(r.names, names);
    EXPECT_EQ(r.values, values);
    EXPECT_EQ(r.preview, CSG_ReviewChoices::FormPreviewText(entries).toStdString());
  }
  // An unknown title is stored as typed.
  EXPECT_EQ("Other", CSG_ReviewChoices::CodeForForm(sex, "Other").toStdString());
}

}  // namespace
