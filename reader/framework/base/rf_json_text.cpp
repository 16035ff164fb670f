/*
 * Renders a single JSON scalar as display text; null and containers give an empty string.
 */
#include "framework/base/rf_json_text.h"

QString RF_JsonValueText(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      return QString::number(value.asLargestInt());
    case Json::uintValue:
      return QString::number(value.asLargestUInt());
    case Json::realValue:
      // Six significant digits: 0.1234567 becomes 0.123457 and 1234567.0 becomes 1.23457e+06.
      return QString::number(value.asDouble(), 'g', 6);
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      value.getString(&begin, &end);
      return QString::fromUtf8(begin, static_cast<int>(end - begin));
    }
    case Json::booleanValue:
      return value.asBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
      return QStringLiteral("");
  }
}

// Null counts as a scalar here, although its text is empty.
bool RF_JsonIsScalar(const Json::Value& value) { return !value.isObject() && !value.isArray(); }
