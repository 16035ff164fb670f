// Reading DataSpec JSON elements into records, in the Qt and the
// jsoncpp form. Private to the DataSpec configuration.
#ifndef RF_DATADEF_READ_H
#define RF_DATADEF_READ_H

#include <json/value.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "framework/rf_datadef/rf_datadef.h"

namespace rf_datadef {

// Where an element stands decides which of its keys are read.
enum class Place { kCheckList, kTable, kExtField, kLoad };

// Texts and flags by each reader's rules.
vx_wstring TextOf(const QJsonValue& value);
vx_wstring TextOf(const Json::Value& value);
int FlagOf(const QJsonValue& value);
int FlagOf(const Json::Value& value);

// Fills the record from the element; the code list last. `tableName` is
// the enclosing table's name (kTable only); `text` is the input bytes
// (kLoad only).
void ReadDataSpec(CRF_DataSpec& ds, const QJsonObject& element, Place place,
                  const vx_wstring& tableName);
void ReadDataSpec(CRF_DataSpec& ds, const Json::Value& element, Place place,
                  const vx_wstring& tableName, const vx_string& text = vx_string());

void ReadLogicalScript(CRF_LogicalScript& script, const QJsonObject& element);
void ReadLogicalScript(CRF_LogicalScript& script, const Json::Value& element);

// The entry of a DVP element; false when the element has no script.
bool ReadDVP(const QJsonValue& element, RF_DVPEntry& entry);
bool ReadDVP(const Json::Value& element, RF_DVPEntry& entry);

// The "script" text of a script holder, empty for anything else.
vx_wstring ReadScriptHolder(const QJsonValue& holder);
vx_wstring ReadScriptHolder(const Json::Value& holder);

// jsoncpp parsing with comments accepted; false on failure.
bool ParseJson(const char* text, int length, Json::Value& out);

}  // namespace rf_datadef

#endif  // RF_DATADEF_READ_H
