// The text of a JSON value, as the clinical variables hold it. One rule for
// the reader's variables and the clinical variable set, so that a value read
// by either comes out the same.
#ifndef RF_JSON_TEXT_H
#define RF_JSON_TEXT_H

#include <json/value.h>

#include <QString>

// Strings decoded from UTF-8; integers with all their digits (identifiers
// beyond 32 bits must not lose any); reals with at most six significant
// digits (QString::number 'g', 6); "true" / "false"; null, arrays and
// objects give an empty text.
QString RF_JsonValueText(const Json::Value& value);

// Whether `value` is a scalar or null, the kinds a flat variable accepts.
bool RF_JsonIsScalar(const Json::Value& value);

#endif  // RF_JSON_TEXT_H
