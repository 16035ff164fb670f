/*
 * Converts between JsonCpp values and Qt variants in both directions, and parses JSON text without
 * letting exceptions out. The two private converters handle one value each and call the public
 * list and map functions for containers, which call them back for every element, so nesting is
 * followed by recursion.
 */
#include "framework/base/rf_json.h"

#include <exception>
#include <memory>
#include <string>

namespace {

// Integers take the narrowest variant that fits: 5 becomes an Int, while an intValue of 3000000000
// becomes a LongLong.
QVariant JsonToVariant(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      if (value.isInt()) return QVariant(value.asInt());
      return QVariant(static_cast<qlonglong>(value.asInt64()));
    case Json::uintValue:
      if (value.isUInt()) return QVariant(value.asUInt());
      return QVariant(static_cast<qulonglong>(value.asUInt64()));
    case Json::realValue:
      return QVariant(value.asDouble());
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      // Taking both ends of the string keeps text after an embedded NUL, which a plain C string
      // would cut off.
      value.getString(&begin, &end);
      return QVariant(QString::fromUtf8(begin, static_cast<int>(end - begin)));
    }
    case Json::booleanValue:
      return QVariant(value.asBool());
    case Json::arrayValue: {
      QList<QVariant> list;
      RF_JsonObjToList(value, list);
      return QVariant(list);
    }
    case Json::objectValue: {
      QMap<QString, QVariant> map;
      RF_JsonObjToDict(value, map);
      return QVariant(map);
    }
    // Null becomes a null string, so a trip back through VariantToJson yields "" rather than null.
    case Json::nullValue:
    default:
      return QVariant(QString());
  }
}

Json::Value VariantToJson(const QVariant& value) {
  switch (static_cast<int>(value.type())) {
    case QVariant::Bool:
      return Json::Value(value.toBool());
    case QVariant::Int:
      return Json::Value(value.toInt());
    case QVariant::UInt:
      return Json::Value(value.toUInt());
    case QVariant::LongLong:
      return Json::Value(static_cast<Json::Int64>(value.toLongLong()));
    case QVariant::ULongLong:
      return Json::Value(static_cast<Json::UInt64>(value.toULongLong()));
    case QVariant::Double:
      return Json::Value(value.toDouble());
    case QVariant::String: {
      QByteArray bytes = value.toString().toUtf8();
      return Json::Value(bytes.constData(), bytes.constData() + bytes.size());
    }
    case QVariant::Map: {
      Json::Value object(Json::objectValue);
      RF_DictToJsonObj(value.toMap(), object);
      return object;
    }
    case QVariant::List: {
      Json::Value array(Json::arrayValue);
      RF_ListToJsonObj(value.toList(), array);
      return array;
    }
    // Variant types not listed above, a QStringList among them, become JSON null.
    default:
      return Json::Value();
  }
}

}  // namespace

bool RF_ParseJson(const Json::CharReaderBuilder& builder, const char* begin, const char* end,
                  Json::Value& out) {
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    if (reader->parse(begin, end, &out, &errors)) return true;
  } catch (const std::exception&) {
    // Too deep a nesting: the text is refused like any other bad text.
  }
  // A failed parse may have filled part of the tree, so callers get a null value instead of a
  // fragment.
  out = Json::Value();
  return false;
}

void RF_JsonObjToList(const Json::Value& array, QList<QVariant>& out) {
  // Anything but an array leaves the list untouched; elements are appended after what it already
  // holds.
  if (!array.isArray()) return;
  for (Json::ArrayIndex i = 0; i < array.size(); ++i) out.append(JsonToVariant(array[i]));
}

void RF_JsonObjToDict(const Json::Value& object, QMap<QString, QVariant>& out) {
  if (!object.isObject()) return;
  for (Json::Value::const_iterator it = object.begin(); it != object.end(); ++it) {
    const char* end = nullptr;
    const char* begin = it.memberName(&end);
    QString key = QString::fromUtf8(begin, static_cast<int>(end - begin));
    // Members with an empty name are dropped; a key already in the map has its value replaced.
    if (key.isEmpty()) continue;
    out.insert(key, JsonToVariant(*it));
  }
}

// Appends without clearing. An empty list leaves out as it was, so a caller wanting [] must pass
// in an array value, as VariantToJson does.
void RF_ListToJsonObj(const QList<QVariant>& list, Json::Value& out) {
  for (const QVariant& v : list) out.append(VariantToJson(v));
}

// Members already in out stay unless the map has the same key. An empty map adds nothing, so out
// must start as an object to end as {}.
void RF_DictToJsonObj(const QMap<QString, QVariant>& map, Json::Value& out) {
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
    QByteArray key = it.key().toUtf8();
    out[std::string(key.constData(), static_cast<size_t>(key.size()))] = VariantToJson(it.value());
  }
}

// Empty text is not valid JSON, so it is replaced by an empty array that parses.
QString RF_GuaranteeJsonArrayString(const QString& text) {
  return text.isEmpty() ? QStringLiteral("[]") : text;
}

QString RF_GuaranteeJsonDictString(const QString& text) {
  return text.isEmpty() ? QStringLiteral("{}") : text;
}
