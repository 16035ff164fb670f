// DataSpec records and the rules by which JSON elements fill them.
#include "rf_datadef_read.h"

#include <json/reader.h>
#include <json/writer.h>
#include <stdio.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include <QJsonArray>
#include <QJsonDocument>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_json.h"
#include "vx/vx_conv.h"

// All five flags start cleared. ReadMembers later assigns each of them, so a key absent from the
// element resets its flag to false.
CRF_DataSpec::CRF_DataSpec()
    : m_bIncludeMin(0),
      m_bIncludeMax(0),
      m_bAllowEmpty(0),
      m_bDisablePastDate(0),
      m_bDisableFutureDate(0) {}

CRF_LogicalScript::CRF_LogicalScript() : m_bForbidden(0) {}

namespace rf_datadef {
namespace {

vx_wstring FromUtf8(const std::string& bytes) {
  return vx_string_converter::utf8_to_unicode(bytes.data(), static_cast<int>(bytes.size()));
}

// Reads by begin and end pointers, so a NUL inside the string does not cut it short. A value that
// is not a string gives an empty result.
std::string JsonString(const Json::Value& value) {
  const char* begin = nullptr;
  const char* end = nullptr;
  if (!value.getString(&begin, &end) || !begin) return std::string();
  return std::string(begin, end);
}

// The shortest decimal text that reads back as the same number, so a limit
// or code given as a number keeps its value ("5", "2.5", "1e+21").
QString ShortestNumber(double value) {
  if (!std::isfinite(value)) return QString();
  // Whole numbers keep all their digits: a code 3000000000 stays itself.
  if (value == std::floor(value) && std::fabs(value) < 9007199254740992.0)
    return QString::number(static_cast<qint64>(value));
  // Fractions and magnitudes from 2^53 up come here. to_chars picks the shorter of fixed and
  // exponent form, so without the branch above 100000 would come out as "1e+05".
  char buffer[64];
  std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  if (result.ec != std::errc()) return QString();
  return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

// Booleans, null, objects, arrays and absent keys give an empty string; the jsoncpp TextOf differs
// in giving "true" or "false" for a boolean.
QString QtText(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble()) return ShortestNumber(value.toDouble());
  return QString();
}

// Needed before a double is cast to int, because an out-of-range cast is undefined behaviour. NaN
// fails both comparisons and is refused too.
bool FitsInt32(double value) { return value >= -2147483648.0 && value <= 2147483647.0; }

QJsonValue At(const QJsonObject& object, const char* key) {
  return object.value(QLatin1String(key));
}

// Gives a shared null for an absent key or a value that is no object, so the result can go
// straight into TextOf or FlagOf. The isObject test must come first, since find accepts only
// objects and null.
const Json::Value& At(const Json::Value& object, const char* key) {
  static const Json::Value kNull;
  if (!object.isObject()) return kNull;
  const Json::Value* found = object.find(key, key + strlen(key));
  return found ? *found : kNull;
}

// m_CodeArray and m_TitleArray run in parallel, so a title is added even when empty; skipping it
// would pair later titles with the wrong codes. Items are appended to what the arrays already
// hold, without a check for duplicates.
template <class Object>
void ReadCodeList(CRF_DataSpec& ds, const Object& element) {
  auto list = At(element, "code_list");
  if (!list.isArray()) return;
  // An item without a code is dropped, whatever its title.
  auto add = [&ds](const auto& item) {
    vx_wstring code = TextOf(At(item, "item_code"));
    if (code.IsEmpty()) return;
    ds.m_CodeArray.Add(code);
    ds.m_TitleArray.Add(TextOf(At(item, "item_title")));
  };
  if constexpr (std::is_same<Object, QJsonObject>::value) {
    for (const QJsonValue& item : list.toArray()) {
      if (item.isObject()) add(item.toObject());
    }
  } else {
    for (Json::ArrayIndex i = 0; i < list.size(); i++) {
      if (list[i].isObject()) add(list[i]);
    }
  }
}

// Serves both JSON forms through the At, TextOf and FlagOf overloads. Members are assigned
// outright, so a missing key blanks what the record held before.
template <class Object>
void ReadMembers(CRF_DataSpec& ds, const Object& element, Place place) {
  ds.m_Name = TextOf(At(element, "name"));
  // For kTable, ReadDataSpec sets the enclosing table's name instead; a check list leaves the
  // record's present name alone.
  if (place == Place::kExtField || place == Place::kLoad)
    ds.m_TableName = TextOf(At(element, "table_name"));
  // A check list keeps these four as they were, so it can be laid over a record that is already
  // filled.
  if (place != Place::kCheckList) {
    ds.m_FieldName = TextOf(At(element, "field_name"));
    ds.m_Length = TextOf(At(element, "length"));
    ds.m_Code = TextOf(At(element, "code"));
    ds.m_Default = TextOf(At(element, "default"));
  }
  ds.m_CnName = TextOf(At(element, "cn_name"));
  ds.m_Type = TextOf(At(element, "type"));
  ds.m_Format = TextOf(At(element, "format"));
  ds.m_Min = TextOf(At(element, "min"));
  ds.m_Max = TextOf(At(element, "max"));
  ds.m_Desc = TextOf(At(element, "desc"));
  ds.m_bIncludeMin = FlagOf(At(element, "include_min")) != 0;
  ds.m_bIncludeMax = FlagOf(At(element, "include_max")) != 0;
  ds.m_bAllowEmpty = FlagOf(At(element, "allow_empty")) != 0;
  ds.m_bDisablePastDate = FlagOf(At(element, "disable_past_date")) != 0;
  ds.m_bDisableFutureDate = FlagOf(At(element, "disable_future_date")) != 0;
  // A check list restates the whole code list; tables and ext fields add.
  if (place == Place::kCheckList) {
    // Has to happen before ReadCodeList, which only appends. A check list without a code_list
    // therefore ends up with no codes.
    ds.m_CodeArray.RemoveAll();
    ds.m_TitleArray.RemoveAll();
  }
}

template <class Object>
void ReadScripts(CRF_LogicalScript& script, const Object& element) {
  script.m_Name = TextOf(At(element, "name"));
  script.m_DSName = TextOf(At(element, "ds_name"));
  script.m_CalcScript = TextOf(At(element, "calc_script"));
  script.m_CheckScript = TextOf(At(element, "check_script"));
  script.m_CheckDesc = TextOf(At(element, "check_desc"));
  script.m_ValidScript = TextOf(At(element, "valid_script"));
  script.m_ButtonUpScript = TextOf(At(element, "button_up_script"));
  script.m_BlurScript = TextOf(At(element, "blur_script"));
  script.m_ChangeScript = TextOf(At(element, "change_script"));
}

}  // namespace

vx_wstring TextOf(const QJsonValue& value) { return RF_QString2VXWS(QtText(value)); }

// Integers within 32 bits print plainly, but reals and wider integers get six decimals: 2.5 gives
// "2.500000" and 5000000000 gives "5000000000.000000". The Qt overload gives "2.5" and
// "5000000000", so the text depends on the reader.
vx_wstring TextOf(const Json::Value& value) {
  char buffer[512];
  switch (value.type()) {
    case Json::stringValue:
      return FromUtf8(JsonString(value));
    case Json::intValue:
    case Json::uintValue:
      if (value.isInt()) {
        snprintf(buffer, sizeof(buffer), "%d", value.asInt());
        return FromUtf8(buffer);
      }
      if (value.isUInt()) {
        snprintf(buffer, sizeof(buffer), "%u", value.asUInt());
        return FromUtf8(buffer);
      }
      // Wider than 32 bits: read as a real, like any other number.
      snprintf(buffer, sizeof(buffer), "%f", value.asDouble());
      return FromUtf8(buffer);
    case Json::realValue:
      snprintf(buffer, sizeof(buffer), "%f", value.asDouble());
      return FromUtf8(buffer);
    case Json::booleanValue:
      return value.asBool() ? L"true" : L"false";
    default:
      return vx_wstring();
  }
}

// Only a whole number within int range counts: 1.5, true and "1" all give 0 here, while the
// jsoncpp overload gives 1 for each of them.
int FlagOf(const QJsonValue& value) {
  if (!value.isDouble()) return 0;
  double number = value.toDouble();
  if (number != std::floor(number) || !FitsInt32(number)) return 0;
  return static_cast<int>(number);
}

int FlagOf(const Json::Value& value) {
  switch (value.type()) {
    case Json::stringValue:
      // atoi takes the leading number, so "2x" gives 2 and "true" gives 0.
      return atoi(JsonString(value).c_str());
    case Json::intValue:
    case Json::uintValue:
      if (value.isInt()) return value.asInt();
      // Beyond the signed range: still a set flag.
      return 1;
    case Json::realValue: {
      double number = value.asDouble();
      if (FitsInt32(number)) return static_cast<int>(number);
      return std::isnan(number) || number == 0 ? 0 : 1;
    }
    case Json::booleanValue:
      return value.asBool() ? 1 : 0;
    default:
      return 0;
  }
}

void ReadDataSpec(CRF_DataSpec& ds, const QJsonObject& element, Place place,
                  const vx_wstring& tableName) {
  ReadMembers(ds, element, place);
  if (place == Place::kTable) ds.m_TableName = tableName;
  if (place == Place::kTable || place == Place::kExtField) {
    QByteArray text = QJsonDocument(element).toJson(QJsonDocument::Indented);
    ds.m_JsonText = vx_string(text.constData(), text.size());
  }
  ReadCodeList(ds, element);
}

// m_JsonText depends on the place: tables and ext fields get the element written out again, kLoad
// keeps the input text, and a check list leaves the old text alone.
void ReadDataSpec(CRF_DataSpec& ds, const Json::Value& element, Place place,
                  const vx_wstring& tableName, const vx_string& text) {
  ReadMembers(ds, element, place);
  if (place == Place::kTable) ds.m_TableName = tableName;
  if (place == Place::kTable || place == Place::kExtField) {
    Json::StreamWriterBuilder builder;
    // An empty indentation puts the element on one line, whereas the Qt overload writes indented
    // text, so the two results differ byte for byte.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    std::string written = Json::writeString(builder, element) + "\n";
    ds.m_JsonText = vx_string(written.data(), static_cast<int>(written.size()));
  } else if (place == Place::kLoad) {
    ds.m_JsonText = text;
  }
  ReadCodeList(ds, element);
}

void ReadLogicalScript(CRF_LogicalScript& script, const QJsonObject& element) {
  ReadScripts(script, element);
  script.m_bForbidden = FlagOf(element.value(QLatin1String("forbidden"))) != 0;
}

void ReadLogicalScript(CRF_LogicalScript& script, const Json::Value& element) {
  ReadScripts(script, element);
  script.m_bForbidden = FlagOf(At(element, "forbidden"));
}

// The entry is cleared only once a script is known to exist, so on false it is unchanged. A
// missing dvp_no is stored as empty text.
bool ReadDVP(const QJsonValue& element, RF_DVPEntry& entry) {
  if (!element.isObject()) return false;
  QJsonObject object = element.toObject();
  QString script = QtText(object.value(QLatin1String("script")));
  if (script.isEmpty()) return false;
  entry.clear();
  entry.insert(QStringLiteral("dvp_no"), QtText(object.value(QLatin1String("dvp_no"))));
  entry.insert(QStringLiteral("script"), script);
  return true;
}

bool ReadDVP(const Json::Value& element, RF_DVPEntry& entry) {
  if (!element.isObject()) return false;
  QString script = RF_VXWS2QString(TextOf(At(element, "script")).c_str());
  if (script.isEmpty()) return false;
  const Json::Value& number = At(element, "dvp_no");
  QString dvp;
  // Integers keep all their digits, but a real is cut to six significant ones: 1234567.5 gives
  // "1.23457e+06".
  switch (number.type()) {
    case Json::intValue:
      dvp = QString::number(number.asLargestInt(), 10);
      break;
    case Json::uintValue:
      dvp = QString::number(number.asLargestUInt(), 10);
      break;
    case Json::realValue:
      dvp = QString::number(number.asDouble(), 'g', 6);
      break;
    case Json::stringValue:
      dvp = QString::fromStdString(JsonString(number));
      break;
    default:
      break;
  }
  entry.clear();
  entry.insert(QStringLiteral("dvp_no"), dvp);
  entry.insert(QStringLiteral("script"), script);
  return true;
}

vx_wstring ReadScriptHolder(const QJsonValue& holder) {
  if (!holder.isObject()) return vx_wstring();
  return TextOf(holder.toObject().value(QLatin1String("script")));
}

vx_wstring ReadScriptHolder(const Json::Value& holder) {
  if (!holder.isObject()) return vx_wstring();
  return TextOf(At(holder, "script"));
}

bool ParseJson(const char* text, int length, Json::Value& out) {
  Json::CharReaderBuilder builder;
  // Comments are accepted but not attached to values, so writing a value out again does not bring
  // them back.
  builder["collectComments"] = false;
  builder["allowComments"] = true;
  return RF_ParseJson(builder, text, text + length, out);
}

}  // namespace rf_datadef

// Length -1 means NUL-terminated text, measured here; zero and other negative lengths are refused.
// Null is also returned when parsing fails, the root is no object, or the name is absent or empty.
// Otherwise the caller receives a newly allocated record.
CRF_DataSpec* CRF_DataSpec::LoadFromJson(const char* text, int length) {
  if (!text) return nullptr;
  if (length == -1) length = static_cast<int>(strlen(text));
  if (length <= 0) return nullptr;
  Json::Value root;
  if (!rf_datadef::ParseJson(text, length, root) || !root.isObject()) return nullptr;
  // The const operator[] gives null for a missing key, where the non-const one would insert a
  // "name" member into root.
  if (rf_datadef::TextOf(static_cast<const Json::Value&>(root)["name"]).IsEmpty()) return nullptr;
  CRF_DataSpec* ds = new CRF_DataSpec();
  rf_datadef::ReadDataSpec(*ds, root, rf_datadef::Place::kLoad, vx_wstring(),
                           vx_string(text, length));
  return ds;
}
