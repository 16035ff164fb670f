// What a review signature can state: the title/code lookups of a reviewed
// field's code list, the labels its choice popup offers, and the entries of
// the data-review list (one per extra field, later rows replacing earlier
// ones) with the text the preview shows for them.
#ifndef SG_REVIEWCHOICES_H
#define SG_REVIEWCHOICES_H

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class CSG_ReviewChoices {
 public:
  // The reviewed field: its type name as the form layer reports it ("text",
  // "integer", "date" ...) and its code list, index-aligned.
  CSG_ReviewChoices(const QString& fieldType, const QStringList& codes, const QStringList& titles);

  // Only text fields translate between codes and titles; every other type,
  // and a value missing from the list, is shown and stored as it is.
  QString TitleFor(const QString& code) const;
  QString CodeFor(const QString& title) const;
  // The popup's labels ("code:title", or the title when both are equal) and
  // the label-to-code map; check boxes and radio buttons end with
  // ":Empty", the empty code.
  QStringList ChoiceLabels(bool checkable, QMap<QString, QString>* labelToCode) const;
  // A read-only new-value box with a picker: dates, times and code lists.
  bool HasPicker() const;

  // The same lookups over an extra field's "codes" list of {"code", "title"}.
  static QString TitleForForm(const QList<QVariant>& codes, const QString& code);
  static QString CodeForForm(const QList<QVariant>& codes, const QString& title);
  // The entries of the data-review list: each row is an extra field's
  // option map and the text shown in its value box. One entry per name, at
  // its first row's place with its last row's value; rows without a name
  // are skipped.
  static QList<QVariant> GatherFormEntries(const QList<QPair<QVariantMap, QString>>& rows);
  // The preview's review text: one line "alt_name:title" per entry.
  static QString FormPreviewText(const QList<QVariant>& entries);

 private:
  QString m_FieldType;
  QStringList m_Codes;
  QStringList m_Titles;
};

#endif  // SG_REVIEWCHOICES_H
