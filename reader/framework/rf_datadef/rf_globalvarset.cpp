/*
 * Holds three sets of text values loaded from JSON: a flat global map, a list of flat subject
 * maps, and a tree of domain, record, item and field. Loading replaces a whole set, and the Json
 * getters write one back out. Tree lookups, by slash-separated path or by separate keys, meet in
 * ResolveItem, which fills an empty record, visit or sequence from the global map. So
 * file_RecordIndex, file_VISITNUM and file_SequenceIndex must be set before a lookup can leave
 * those out. The vx_wstring methods convert to and from QString around counterparts prefixed with
 * a double underscore.
 */
#include "framework/rf_datadef/rf_globalvarset.h"

#include <json/json.h>

#include <algorithm>
#include <cstring>

#include <QMutexLocker>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_json.h"
#include "framework/base/rf_json_text.h"

namespace {

// jsoncpp's lenient defaults (comments allowed, any root); the parse itself
// never throws out of RF_ParseJson, deep nesting included.
bool ParseBytes(const char* begin, const char* end, Json::Value& out) {
  Json::CharReaderBuilder builder;
  return RF_ParseJson(builder, begin, end, out);
}

bool ParseText(const QString& json, Json::Value& out) {
  const QByteArray bytes = json.toUtf8();
  return ParseBytes(bytes.constData(), bytes.constData() + bytes.size(), out);
}

QString MemberName(const Json::ValueConstIterator& it) {
  const std::string name = it.name();
  return QString::fromUtf8(name.data(), static_cast<int>(name.size()));
}

// Scalar members of an object as name -> text; empty names, objects and
// arrays dropped.
QMap<QString, QString> FlatMap(const Json::Value& object) {
  QMap<QString, QString> out;
  for (Json::ValueConstIterator it = object.begin(); it != object.end(); ++it) {
    const QString name = MemberName(it);
    if (name.isEmpty() || !RF_JsonIsScalar(*it)) continue;
    out.insert(name, RF_JsonValueText(*it));
  }
  return out;
}

// The text of a SAS value: the string, or a list's only element.
QString ValueText(const QVariant& v) {
  // The list ["5"] gives "5", while an empty list and ["5", "6"] both give an empty string.
  if (v.type() == QVariant::StringList) {
    const QStringList list = v.toStringList();
    return list.size() == 1 ? list.front() : QString();
  }
  return v.toString();
}

// A lone text counts as a list of one, so "AGE" and ["AGE"] mean the same. An absent key arrives
// as an invalid QVariant and gives an empty list.
QStringList ValueList(const QVariant& v) {
  if (!v.isValid()) return QStringList();
  if (v.type() == QVariant::StringList) return v.toStringList();
  return QStringList(v.toString());
}

std::string Utf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString Styled(const Json::Value& value) {
  return QString::fromUtf8(Json::StyledWriter().write(value).c_str());
}

QString Q(const vx_wstring& text) { return RF_VXWS2QString(text.c_str()); }

}  // namespace

// Compares as numbers, so visit "9" comes before "10"; text that is no integer counts as 0. Equal
// items must return false, as std::sort needs a strict ordering, and their relative order is not
// fixed.
bool sas_item_compare(const CRF_SASItem& a, const CRF_SASItem& b) {
  static const char* const kKeys[] = {"record", "visit", "sequence"};
  for (const char* key : kKeys) {
    const int x = a.value(QLatin1String(key)).toInt();
    const int y = b.value(QLatin1String(key)).toInt();
    if (x != y) return x < y;
  }
  return false;
}

bool RF_StringList_Exist(const QStringList& list, const QString& text) {
  return list.contains(text, Qt::CaseSensitive);
}

CRF_GlobalVarSet::CRF_GlobalVarSet() = default;
CRF_GlobalVarSet::~CRF_GlobalVarSet() = default;

CRF_GlobalVarSet* CRF_GlobalVarSet::Create() { return new CRF_GlobalVarSet(); }

// The three sections are optional: one that is absent or of the wrong type leaves its set empty
// without failing the load. Null is returned only for absent or empty text, a failed parse or a
// root that is no object.
CRF_GlobalVarSet* CRF_GlobalVarSet::LoadFromJson(const char* text, int length) {
  if (!text) return nullptr;
  if (length == -1) length = static_cast<int>(strlen(text));
  if (length <= 0) return nullptr;
  Json::Value root;
  if (!ParseBytes(text, text + length, root) || !root.isObject()) return nullptr;
  CRF_GlobalVarSet* set = new CRF_GlobalVarSet();
  // The three setters called below lock m_Lock again on this thread, so it has to be recursive;
  // with a plain mutex the first call would deadlock.
  QMutexLocker locker(&set->m_Lock);
  const Json::Value& global = root["global_data"];
  if (global.isObject()) set->SetGlobalData(global);
  const Json::Value& subjects = root["subject_data"];
  if (subjects.isArray()) set->SetSubjectData(subjects);
  const Json::Value& sas = root["sas_data"];
  if (sas.isObject()) set->SetSASData(sas);
  return set;
}

void CRF_GlobalVarSet::SetGlobalData(const Json::Value& value) {
  QMutexLocker locker(&m_Lock);
  m_GlobalData.clear();
  if (!value.isObject()) return;
  m_GlobalData = FlatMap(value);
}

void CRF_GlobalVarSet::SetSubjectData(const Json::Value& value) {
  QMutexLocker locker(&m_Lock);
  m_SubjectData.clear();
  if (!value.isArray()) return;
  for (Json::ArrayIndex i = 0; i < value.size(); i++) {
    const Json::Value& subject = value[i];
    // An empty subject is skipped, but one whose members are all objects or arrays still adds an
    // empty map and keeps its place.
    if (!subject.isObject() || subject.empty()) continue;
    m_SubjectData.append(FlatMap(subject));
  }
}

// Builds m_SASTree for lookups and m_SASIndex as a sorted item list per domain, both under one
// lock so that they describe the same data. Domains, records and items with an empty name or a
// value that is no object are skipped, and the rest still load.
void CRF_GlobalVarSet::SetSASData(const Json::Value& value) {
  QMutexLocker locker(&m_Lock);
  m_SASTree.clear();
  m_SASIndex.clear();
  if (!value.isObject()) return;
  for (Json::ValueConstIterator d = value.begin(); d != value.end(); ++d) {
    const QString domain = MemberName(d);
    if (domain.isEmpty() || !d->isObject()) continue;
    RecordMap records;
    QList<CRF_SASItem> items;
    for (Json::ValueConstIterator r = d->begin(); r != d->end(); ++r) {
      const QString record = MemberName(r);
      if (record.isEmpty() || !r->isObject()) continue;
      ItemMap itemMap;
      // The key is stored as given, but ResolveItem finds an item only if its key is visit,
      // underscore, sequence, such as "2_1".
      for (Json::ValueConstIterator i = r->begin(); i != r->end(); ++i) {
        const QString itemKey = MemberName(i);
        if (itemKey.isEmpty() || !i->isObject()) continue;
        FieldMap fields;
        for (Json::ValueConstIterator f = i->begin(); f != i->end(); ++f) {
          const QString field = MemberName(f);
          if (field.isEmpty() || f->isObject()) continue;
          if (f->isArray()) {
            QStringList list;
            for (Json::ArrayIndex k = 0; k < f->size(); k++) {
              const Json::Value& element = (*f)[k];
              // An object is dropped and shortens the list, while a nested list becomes empty text
              // and keeps its position: ["a", {}, ["b"], "c"] gives "a", "", "c".
              if (element.isObject()) continue;
              list << (element.isArray() ? QStringLiteral("") : RF_JsonValueText(element));
            }
            fields.insert(field, list);
          } else {
            fields.insert(field, RF_JsonValueText(*f));
          }
        }
        // Visit and sequence come from the item's own fields, not from its key. An absent field
        // gives empty text, which sorts as 0.
        CRF_SASItem item;
        item.insert(QStringLiteral("record"), record);
        item.insert(QStringLiteral("visit"), ValueText(fields.value(QStringLiteral("VISITNUM"))));
        item.insert(QStringLiteral("sequence"),
                    ValueText(fields.value(QStringLiteral("gcp_sequence"))));
        itemMap.insert(itemKey, fields);
        items.append(item);
      }
      records.insert(record, itemMap);
    }
    // jsoncpp iterates members in key order, where record "10" precedes "9", so the numeric order
    // has to be made here.
    std::sort(items.begin(), items.end(), sas_item_compare);
    m_SASTree.insert(domain, records);
    m_SASIndex.insert(domain, items);
  }
}

// Empty or unparsable text leaves the present data alone, but text that parses to something other
// than an object empties it, because SetGlobalData clears before it checks the type. The subject
// and SAS versions below behave alike with their own expected type.
void CRF_GlobalVarSet::SetGlobalDataJson(const QString& json) {
  Json::Value root;
  if (json.isEmpty() || !ParseText(json, root)) return;
  SetGlobalData(root);
}

void CRF_GlobalVarSet::SetSubjectDataJson(const QString& json) {
  Json::Value root;
  if (json.isEmpty() || !ParseText(json, root)) return;
  SetSubjectData(root);
}

void CRF_GlobalVarSet::SetSASDataJson(const QString& json) {
  Json::Value root;
  if (json.isEmpty() || !ParseText(json, root)) return;
  SetSASData(root);
}

QString CRF_GlobalVarSet::GetGlobalDataJson() const {
  // A default Json::Value is null and turns into an object on the first insertion, so an empty map
  // is written as null. GetSubjectDataJson starts from an array and gives an empty list instead.
  Json::Value root;
  for (auto it = m_GlobalData.constBegin(); it != m_GlobalData.constEnd(); ++it)
    root[Utf8(it.key())] = Utf8(it.value());
  return Styled(root);
}

QString CRF_GlobalVarSet::GetSubjectDataJson() const {
  Json::Value root(Json::arrayValue);
  for (const QMap<QString, QString>& subject : m_SubjectData) {
    Json::Value element;
    for (auto it = subject.constBegin(); it != subject.constEnd(); ++it)
      element[Utf8(it.key())] = Utf8(it.value());
    root.append(element);
  }
  return Styled(root);
}

QString CRF_GlobalVarSet::GetSASDataJson() const {
  Json::Value root;
  for (auto d = m_SASTree.constBegin(); d != m_SASTree.constEnd(); ++d) {
    Json::Value domain;
    for (auto r = d.value().constBegin(); r != d.value().constEnd(); ++r) {
      Json::Value record;
      for (auto i = r.value().constBegin(); i != r.value().constEnd(); ++i) {
        Json::Value item;
        for (auto f = i.value().constBegin(); f != i.value().constEnd(); ++f) {
          Json::Value out;  // an empty list stays null
          if (f.value().type() == QVariant::StringList) {
            // The first append turns the null into an array, so a list of one is still written as
            // a list.
            for (const QString& text : f.value().toStringList()) out.append(Utf8(text));
          } else {
            out = Utf8(f.value().toString());
          }
          item[Utf8(f.key())] = out;
        }
        record[Utf8(i.key())] = item;
      }
      domain[Utf8(r.key())] = record;
    }
    root[Utf8(d.key())] = domain;
  }
  return Styled(root);
}

void CRF_GlobalVarSet::ClearGlobalData() {
  QMutexLocker locker(&m_Lock);
  m_GlobalData.clear();
}

void CRF_GlobalVarSet::ClearSubjectData() {
  QMutexLocker locker(&m_Lock);
  m_SubjectData.clear();
}

void CRF_GlobalVarSet::ClearSASData() {
  QMutexLocker locker(&m_Lock);
  // The index is cleared along with the tree, since its entries describe items of that tree.
  m_SASTree.clear();
  m_SASIndex.clear();
}

void CRF_GlobalVarSet::SetGlobalVar(const QString& name, const QString& value) {
  if (name.isEmpty()) return;
  m_GlobalData.insert(name, value);
}

// An unknown name is added with empty text, so reading has a lasting effect: afterwards
// __FindGlobalVarInGlobalData reports it as found and GetGlobalDataJson writes it.
QString CRF_GlobalVarSet::GetGlobalVar(const QString& name) {
  if (name.isEmpty()) return QString();
  auto it = m_GlobalData.find(name);
  if (it == m_GlobalData.end()) it = m_GlobalData.insert(name, QStringLiteral(""));
  return it.value();
}

// One part is a global name, two are domain/field and four are domain/visit/sequence/field; other
// counts are refused. No form carries a record, so ResolveItem picks it.
bool CRF_GlobalVarSet::__FindGlobalVar(const QString& path, QString& value) {
  if (path.isEmpty()) return false;
  // Empty parts hold their place: "VS///F" gives four parts, with visit and sequence left for
  // ResolveItem to fill.
  const QStringList parts = path.split(QLatin1Char('/'), Qt::KeepEmptyParts);
  const QString none;
  switch (parts.size()) {
    case 1:
      return __FindGlobalVarInGlobalData(parts[0], value);
    case 2:
      return __FindGlobalVarInSASData(parts[0], none, none, none, parts[1], value);
    case 4:
      return __FindGlobalVarInSASData(parts[0], none, parts[1], parts[2], parts[3], value);
    default:
      return false;
  }
}

bool CRF_GlobalVarSet::__FindGlobalVarInGlobalData(const QString& name, QString& value) const {
  auto it = m_GlobalData.constFind(name);
  if (it == m_GlobalData.constEnd()) return false;
  value = it.value();
  return true;
}

// With file_RecordIndex 3, file_VISITNUM 2 and file_SequenceIndex 1, domain "VS" and empty keys
// lead to record "3", item "2_1". The method cannot be const because GetGlobalVar may add a name.
// The result points into m_SASTree and must not be used after the tree changes. The field is only
// tested for being empty; whether the item has it is left to the caller.
const CRF_GlobalVarSet::FieldMap* CRF_GlobalVarSet::ResolveItem(const QString& domain,
                                                                const QString& record,
                                                                const QString& visit,
                                                                const QString& sequence,
                                                                const QString& field) {
  if (domain.isEmpty() || field.isEmpty()) return nullptr;
  auto d = m_SASTree.constFind(domain);
  if (d == m_SASTree.constEnd()) return nullptr;
  QString recordKey;
  // DM uses record "0" whatever record was passed, while visit and sequence are still resolved as
  // for other domains.
  if (domain == QLatin1String("DM"))
    recordKey = QStringLiteral("0");
  else
    recordKey = record.isEmpty() ? GetGlobalVar(QStringLiteral("file_RecordIndex")) : record;
  auto r = d.value().constFind(recordKey);
  if (r == d.value().constEnd()) return nullptr;
  const QString v = visit.isEmpty() ? GetGlobalVar(QStringLiteral("file_VISITNUM")) : visit;
  const QString s =
      sequence.isEmpty() ? GetGlobalVar(QStringLiteral("file_SequenceIndex")) : sequence;
  auto i = r.value().constFind(v + QLatin1Char('_') + s);
  if (i == r.value().constEnd()) return nullptr;
  return &i.value();
}

// A field holding several texts counts as found but yields an empty value, because ValueText
// returns only a list's sole element.
bool CRF_GlobalVarSet::__FindGlobalVarInSASData(const QString& domain, const QString& record,
                                                const QString& visit, const QString& sequence,
                                                const QString& field, QString& value) {
  const FieldMap* item = ResolveItem(domain, record, visit, sequence, field);
  if (!item) return false;
  auto f = item->constFind(field);
  if (f == item->constEnd()) return false;
  value = ValueText(f.value());
  return true;
}

// An item status of NA covers all its fields; otherwise the field must be listed by name. An item
// that cannot be resolved gives false.
bool CRF_GlobalVarSet::__IsFieldNAInSASData(const QString& domain, const QString& record,
                                            const QString& visit, const QString& sequence,
                                            const QString& field) {
  const FieldMap* item = ResolveItem(domain, record, visit, sequence, field);
  if (!item) return false;
  if (ValueText(item->value(QStringLiteral("ZAZ_SAS_STATUS"))) == QLatin1String("NA")) return true;
  return RF_StringList_Exist(ValueList(item->value(QStringLiteral("ZAZ_NA_FIELDS"))), field);
}

// Only the item's list decides, so a listed field gives true even if the item holds no value for
// it.
bool CRF_GlobalVarSet::__IsFieldAllowEmptyInSASData(const QString& domain, const QString& record,
                                                    const QString& visit, const QString& sequence,
                                                    const QString& field) {
  const FieldMap* item = ResolveItem(domain, record, visit, sequence, field);
  if (!item) return false;
  return RF_StringList_Exist(ValueList(item->value(QStringLiteral("ZAZ_ALLOW_EMPTY_FIELDS"))),
                             field);
}

// Unlike the two tests above, an unresolved item gives true. For a resolved one only the status
// decides, so a field that is merely absent from it does not count as missing.
bool CRF_GlobalVarSet::__IsFieldMissingInSASData(const QString& domain, const QString& record,
                                                 const QString& visit, const QString& sequence,
                                                 const QString& field) {
  const FieldMap* item = ResolveItem(domain, record, visit, sequence, field);
  if (!item) return true;
  return ValueText(item->value(QStringLiteral("ZAZ_SAS_STATUS"))) == QLatin1String("MISSING");
}

// The output is written only on success, so a value the caller set beforehand survives a failed
// lookup.
bool CRF_GlobalVarSet::FindGlobalVar(const vx_wstring& path, vx_wstring& value) {
  if (path.IsEmpty()) return false;
  QString text;
  if (!__FindGlobalVar(Q(path), text)) return false;
  value = RF_QString2VXWS(text);
  return true;
}

bool CRF_GlobalVarSet::FindGlobalVarInGlobalData(const vx_wstring& name, vx_wstring& value) {
  if (name.IsEmpty()) return false;
  QString text;
  if (!__FindGlobalVarInGlobalData(Q(name), text)) return false;
  value = RF_QString2VXWS(text);
  return true;
}

// Domain and field are required; record, visit and sequence may be empty and are then filled in by
// ResolveItem.
bool CRF_GlobalVarSet::FindGlobalVarInSASData(const vx_wstring& domain, const vx_wstring& record,
                                              const vx_wstring& visit, const vx_wstring& sequence,
                                              const vx_wstring& field, vx_wstring& value) {
  if (domain.IsEmpty() || field.IsEmpty()) return false;
  QString text;
  if (!__FindGlobalVarInSASData(Q(domain), Q(record), Q(visit), Q(sequence), Q(field), text))
    return false;
  value = RF_QString2VXWS(text);
  return true;
}

bool CRF_GlobalVarSet::IsFieldNAInSASData(const vx_wstring& domain, const vx_wstring& record,
                                          const vx_wstring& visit, const vx_wstring& sequence,
                                          const vx_wstring& field) {
  if (domain.IsEmpty() || field.IsEmpty()) return false;
  return __IsFieldNAInSASData(Q(domain), Q(record), Q(visit), Q(sequence), Q(field));
}

bool CRF_GlobalVarSet::IsFieldAllowEmptyInSASData(const vx_wstring& domain,
                                                  const vx_wstring& record, const vx_wstring& visit,
                                                  const vx_wstring& sequence,
                                                  const vx_wstring& field) {
  if (domain.IsEmpty() || field.IsEmpty()) return false;
  return __IsFieldAllowEmptyInSASData(Q(domain), Q(record), Q(visit), Q(sequence), Q(field));
}

// An empty domain or field gives true, in line with the result for an unresolved item, where the
// NA and allow-empty tests give false.
bool CRF_GlobalVarSet::IsFieldMissingInSASData(const vx_wstring& domain, const vx_wstring& record,
                                               const vx_wstring& visit, const vx_wstring& sequence,
                                               const vx_wstring& field) {
  if (domain.IsEmpty() || field.IsEmpty()) return true;
  return __IsFieldMissingInSASData(Q(domain), Q(record), Q(visit), Q(sequence), Q(field));
}
