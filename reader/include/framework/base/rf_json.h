// Conversions between JSON values and Qt variant lists and maps, for the
// server replies of the clinical-data layer and the records it sends back.
#ifndef RF_JSON_H
#define RF_JSON_H

#include <json/reader.h>
#include <json/value.h>
#include <string.h>

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// Parses JSON text with the builder's settings. False, with `out` null, for
// text that does not parse, including nesting beyond the builder's stack
// limit, which jsoncpp reports by throwing: outside text must never end the
// program.
bool RF_ParseJson(const Json::CharReaderBuilder& builder, const char* begin, const char* end,
                  Json::Value& out);

// Appends the elements of a JSON array to `out` (not cleared first). A JSON
// null becomes a null QString variant; integers keep their full 64 bits
// (int or uint when they fit, else qlonglong or qulonglong).
void RF_JsonObjToList(const Json::Value& array, QList<QVariant>& out);
// Sets the members of a JSON object into `out` (not cleared first); members
// with an empty name are skipped.
void RF_JsonObjToDict(const Json::Value& object, QMap<QString, QVariant>& out);
// Appends the variants to `out`, which becomes an array. Types without a
// JSON form (dates, byte arrays, ...) become null.
void RF_ListToJsonObj(const QList<QVariant>& list, Json::Value& out);
// Sets the entries as members of `out`, which becomes an object.
void RF_DictToJsonObj(const QMap<QString, QVariant>& map, Json::Value& out);

// The member of an object by name (what Json::Value::find gives, without
// spelling the name's end): null when it has none.
inline const Json::Value* RF_JsonMember(const Json::Value& object, const char* name) {
  return object.find(name, name + strlen(name));
}

// "[]" or "{}" for an empty text; anything else unchanged.
QString RF_GuaranteeJsonArrayString(const QString& text);
QString RF_GuaranteeJsonDictString(const QString& text);

#endif  // RF_JSON_H
