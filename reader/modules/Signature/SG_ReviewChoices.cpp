/*
 * Translates between the codes a field stores and the titles shown for them, through an object for
 * the reviewed field and through static functions over option maps for extra fields. A text that
 * matches nothing is returned as it came, so free input passes through both directions. Rows of
 * the data-review list become entries that hold codes, and the preview text turns those codes back
 * into titles.
 */
#include "Signature/SG_ReviewChoices.h"

#include <QObject>

CSG_ReviewChoices::CSG_ReviewChoices(const QString& fieldType, const QStringList& codes,
                                     const QStringList& titles)
    : m_FieldType(fieldType), m_Codes(codes), m_Titles(titles) {}

QString CSG_ReviewChoices::TitleFor(const QString& code) const {
  if (m_FieldType != "text" || m_Codes.isEmpty()) return code;
  // The index is checked against the other list as well, since the two may differ in length.
  int index = m_Codes.indexOf(code);
  return index >= 0 && index < m_Titles.size() ? m_Titles[index] : code;
}

QString CSG_ReviewChoices::CodeFor(const QString& title) const {
  if (m_FieldType != "text" || m_Codes.isEmpty()) return title;
  int index = m_Titles.indexOf(title);
  return index >= 0 && index < m_Codes.size() ? m_Codes[index] : title;
}

QStringList CSG_ReviewChoices::ChoiceLabels(bool checkable,
                                            QMap<QString, QString>* labelToCode) const {
  QStringList labels;
  for (int i = 0; i < m_Codes.size(); i++) {
    const QString& code = m_Codes[i];
    QString title = i < m_Titles.size() ? m_Titles[i] : QString();
    // Code "1" with title "Male" gives "1:Male", code "Y" with title "Y" gives "Y", and a code
    // without a title gives "1:".
    QString label = code == title ? title : code + ":" + title;
    labels << label;
    if (labelToCode) labelToCode->insert(label, code);
  }
  if (checkable) {
    QString empty = ":" + QObject::tr("Empty");
    labels << empty;
    if (labelToCode) labelToCode->insert(empty, QString());
  }
  return labels;
}

bool CSG_ReviewChoices::HasPicker() const {
  return m_FieldType == "date" || m_FieldType == "time" || m_FieldType == "datetime" ||
         !m_Codes.isEmpty();
}

// The first matching entry wins, so with duplicate codes the later titles are not reached.
QString CSG_ReviewChoices::TitleForForm(const QList<QVariant>& codes, const QString& code) {
  for (const QVariant& item : codes) {
    QVariantMap entry = item.toMap();
    if (entry.value("code").toString() == code) return entry.value("title").toString();
  }
  return code;
}

QString CSG_ReviewChoices::CodeForForm(const QList<QVariant>& codes, const QString& title) {
  for (const QVariant& item : codes) {
    QVariantMap entry = item.toMap();
    if (entry.value("title").toString() == title) return entry.value("code").toString();
  }
  return title;
}

QList<QVariant> CSG_ReviewChoices::GatherFormEntries(
    const QList<QPair<QVariantMap, QString>>& rows) {
  QStringList order;
  QMap<QString, QVariantMap> kept;
  for (const auto& row : rows) {
    QVariantMap option = row.first;
    QString name = option.value("name").toString();
    if (name.isEmpty()) continue;
    option["value"] = CodeForForm(option.value("codes").toList(), row.second);
    // A name takes its place only once, while its entry is overwritten: rows A=1, B=2, A=3 give
    // A=3, B=2.
    if (!kept.contains(name)) order << name;
    kept[name] = option;
  }
  QList<QVariant> entries;
  for (const QString& name : order) entries << kept[name];
  return entries;
}

QString CSG_ReviewChoices::FormPreviewText(const QList<QVariant>& entries) {
  QStringList lines;
  for (const QVariant& item : entries) {
    QVariantMap entry = item.toMap();
    lines << entry.value("alt_name").toString() + ":" +
                 TitleForForm(entry.value("codes").toList(), entry.value("value").toString());
  }
  return lines.join("\n");
}
