/*
 * Keeps typed, named variables in a list of heap-allocated elements and lays the persistent ones
 * out as one byte buffer. The setters go through Touch, which trims the name and finds or makes
 * the element, and then store a type with its value. Deletion and the persistent flag trim the
 * name the same way but never make an element. Object values are nested arrays copied in depth, so
 * no entry has two owners. For saving, MakeByteString builds one record per variable, and the
 * records that fit are joined behind a 12-byte header.
 */
#include "Javascript_v8_3_27/src/JS_GlobalData.h"

#include <string.h>

#include "framework/base/rf_log.h"
#include "vx/vx_system.h"

namespace {

vx_string Trimmed(const char* propname) {
  VX_ASSERT(propname != nullptr);
  vx_string name(propname);
  name.TrimLeft();
  name.TrimRight();
  return name;
}

// Writes the low `size` bytes of `value`, lowest first, whatever the machine's byte order: 300 in
// 2 bytes becomes 2C 01. Higher bytes are dropped, so the caller picks a size that holds the
// value.
void AppendUInt(vx_binary_buf& buffer, unsigned value, int size) {
  for (int i = 0; i < size; i++) buffer.AppendByte(static_cast<VX_BYTE>(value >> (8 * i)));
}

}  // namespace

// ------------------------------------------------------------ arrays

CJS_GlobalVariableArray::~CJS_GlobalVariableArray() { Empty(); }

// Takes ownership: the entry must come from `new` and must not be deleted by the caller, since
// Empty deletes it.
void CJS_GlobalVariableArray::Add(CJS_KeyValue* entry) { m_Array.push_back(entry); }

CJS_KeyValue* CJS_GlobalVariableArray::GetAt(int index) const {
  VX_ASSERT(index >= 0 && index < Count());
  return m_Array[index];
}

void CJS_GlobalVariableArray::Empty() {
  for (CJS_KeyValue* entry : m_Array) delete entry;
  m_Array.clear();
}

void CJS_GlobalVariableArray::Copy(const CJS_GlobalVariableArray& source) {
  // Copying onto itself must stop here, because Empty would delete the very entries about to be
  // read.
  if (&source == this) return;
  Empty();
  for (int i = 0; i < source.Count(); i++) {
    CJS_KeyValue* from = source.GetAt(i);
    VX_ASSERT(from != nullptr);
    CJS_KeyValue* to = new CJS_KeyValue();
    to->sKey = from->sKey;
    to->nType = from->nType;
    switch (from->nType) {
      case JS_GLOBALDATA_TYPE_NUMBER:
        to->dData = from->dData;
        break;
      case JS_GLOBALDATA_TYPE_BOOLEAN:
        to->bData = from->bData;
        break;
      case JS_GLOBALDATA_TYPE_STRING:
        to->sData = from->sData;
        break;
      case JS_GLOBALDATA_TYPE_OBJECT:
        // Recurses through the inner array's own Copy, so members of members are duplicated too.
        to->objData.Copy(from->objData);
        break;
      // A null has no value to copy; its key and type, set above, are all of it.
      default:
        break;
    }
    Add(to);
  }
}

// ------------------------------------------------------------ the store

CJS_GlobalData::CJS_GlobalData(CRF_Reader*) : m_sFilePath(L"SDK_JsGlobal.Data") {
  LoadGlobalPersistentVariables();
}

CJS_GlobalData::~CJS_GlobalData() {
  SaveGlobalPersisitentVariables();
  for (CJS_GlobalData_Element* element : m_arrayGlobalData) delete element;
  m_arrayGlobalData.clear();
}

// No file is read: the store starts empty.
void CJS_GlobalData::LoadGlobalPersistentVariables() {}

// Compares the name exactly as given, without trimming. Touch, the persistent flag and deletion
// trim before they call, so a direct caller has to pass a trimmed name. The index holds only until
// the next deletion, which shifts later elements down.
int CJS_GlobalData::FindGlobalVariable(const char* propname) const {
  VX_ASSERT(propname != nullptr);
  for (size_t i = 0; i < m_arrayGlobalData.size(); i++)
    if (m_arrayGlobalData[i]->data.sKey == propname) return static_cast<int>(i);
  return -1;
}

CJS_GlobalData_Element* CJS_GlobalData::GetGlobalVariable(const char* propname) const {
  int index = FindGlobalVariable(propname);
  return index < 0 ? nullptr : m_arrayGlobalData[index];
}

CJS_GlobalData_Element* CJS_GlobalData::GetAt(int index) const {
  VX_ASSERT(index >= 0 && index < GetSize());
  return m_arrayGlobalData[index];
}

// A new element starts as the number 0 and not persistent, so each setter must set the type after
// this call. An existing element keeps its persistent flag, which lets a script change a value
// without marking it again.
CJS_GlobalData_Element* CJS_GlobalData::Touch(const char* propname) {
  vx_string name = Trimmed(propname);
  if (name.IsEmpty()) return nullptr;
  CJS_GlobalData_Element* element = GetGlobalVariable(name.c_str());
  if (element) return element;
  element = new CJS_GlobalData_Element();
  element->data.sKey = name;
  m_arrayGlobalData.push_back(element);
  return element;
}

void CJS_GlobalData::SetGlobalVariableNumber(const char* propname, double value) {
  CJS_GlobalData_Element* element = Touch(propname);
  if (!element) return;
  element->data.nType = JS_GLOBALDATA_TYPE_NUMBER;
  element->data.dData = value;
}

void CJS_GlobalData::SetGlobalVariableBoolean(const char* propname, bool value) {
  CJS_GlobalData_Element* element = Touch(propname);
  if (!element) return;
  element->data.nType = JS_GLOBALDATA_TYPE_BOOLEAN;
  element->data.bData = value;
}

void CJS_GlobalData::SetGlobalVariableString(const char* propname, const vx_string& value) {
  CJS_GlobalData_Element* element = Touch(propname);
  if (!element) return;
  element->data.nType = JS_GLOBALDATA_TYPE_STRING;
  element->data.sData = value;
}

void CJS_GlobalData::SetGlobalVariableObject(const char* propname,
                                             const CJS_GlobalVariableArray& value) {
  CJS_GlobalData_Element* element = Touch(propname);
  if (!element) return;
  element->data.nType = JS_GLOBALDATA_TYPE_OBJECT;
  // The caller's array stays the caller's; the element gets its own copies and drops the members
  // it had before.
  element->data.objData.Copy(value);
}

void CJS_GlobalData::SetGlobalVariableNull(const char* propname) {
  CJS_GlobalData_Element* element = Touch(propname);
  if (!element) return;
  element->data.nType = JS_GLOBALDATA_TYPE_NULL;
}

bool CJS_GlobalData::SetGlobalVariablePersistent(const char* propname, int flag) {
  vx_string name = Trimmed(propname);
  if (name.IsEmpty()) return false;
  // Looks the name up instead of using Touch, so flagging an unknown name reports false and leaves
  // no empty variable behind.
  CJS_GlobalData_Element* element = GetGlobalVariable(name.c_str());
  if (!element) return false;
  element->bPersistent = flag;
  return true;
}

bool CJS_GlobalData::DeleteGlobalVariable(const char* propname) {
  vx_string name = Trimmed(propname);
  if (name.IsEmpty()) return false;
  int index = FindGlobalVariable(name.c_str());
  if (index < 0) return false;
  // The vector holds plain pointers, so erasing the slot alone would leak the element.
  delete m_arrayGlobalData[index];
  m_arrayGlobalData.erase(m_arrayGlobalData.begin() + index);
  return true;
}

// A record is name length (4 bytes), name, type (2 bytes), then the value. The boolean `n` set to
// true takes 4 + 1 + 2 + 2 = 9 bytes, a number of that name 15, and a null 7, as it ends after its
// type. CJS_GlobalStore::Parse reads this same order, so both must change together.
void CJS_GlobalData::MakeByteString(const vx_string& name, const CJS_KeyValue* data,
                                    vx_binary_buf& buffer) {
  VX_ASSERT(data != nullptr);
  // An object has no record.
  if (data->nType == JS_GLOBALDATA_TYPE_OBJECT) return;
  AppendUInt(buffer, static_cast<unsigned>(name.GetLength()), 4);
  buffer.AppendBlock(name.c_str(), name.GetLength());
  AppendUInt(buffer, static_cast<unsigned>(data->nType), 2);
  switch (data->nType) {
    case JS_GLOBALDATA_TYPE_NUMBER: {
      double number = data->dData;
      VX_BYTE bytes[8];
      memcpy(bytes, &number, 8);  // the machine's IEEE double, little-endian here
      buffer.AppendBlock(bytes, 8);
      break;
    }
    case JS_GLOBALDATA_TYPE_BOOLEAN:
      AppendUInt(buffer, data->bData ? 1 : 0, 2);
      break;
    case JS_GLOBALDATA_TYPE_STRING:
      AppendUInt(buffer, static_cast<unsigned>(data->sData.GetLength()), 4);
      buffer.AppendBlock(data->sData.c_str(), data->sData.GetLength());
      break;
    default:
      break;
  }
}

vx_string CJS_GlobalData::SaveGlobalPersisitentVariables() {
  vx_binary_buf body;
  unsigned count = 0;
  for (CJS_GlobalData_Element* element : m_arrayGlobalData) {
    VX_ASSERT(element != nullptr);
    if (!element->bPersistent) continue;
    // Each record is built apart from the body so that its full size is known before any of it is
    // added. With 4080 bytes in the body, a 15-byte record is left out, yet a 7-byte one after it
    // still fits.
    vx_binary_buf record;
    MakeByteString(element->data.sKey, &element->data, record);
    // Scripts are refused a value that would not fit; should one still be
    // too large, it alone is left out, said so, and the rest are kept.
    if (body.GetSize() + record.GetSize() > JS_MAXGLOBALDATA) {
      RF_Log(RF_LOG_SCRIPT,
             "global variables: %s not kept (%d bytes would pass the store's limit of %d)",
             element->data.sKey.c_str(), static_cast<int>(body.GetSize() + record.GetSize()),
             JS_MAXGLOBALDATA);
      continue;
    }
    body.AppendBlock(record.GetBuffer(), record.GetSize());
    // An object passes through here with an empty record and is counted all the same, so the count
    // can be higher than the number of records.
    count++;
  }
  // The header comes last because count and body length are known only now. It takes 2 + 2 + 4 + 4
  // = 12 bytes, the offset at which Parse expects the first record.
  vx_binary_buf buffer;
  buffer.AppendBlock("QZ", 2);
  AppendUInt(buffer, 2, 2);
  AppendUInt(buffer, count, 4);
  AppendUInt(buffer, static_cast<unsigned>(body.GetSize()), 4);
  buffer.AppendBlock(body.GetBuffer(), body.GetSize());
  // Sealed by the caller, under the key of the settings.
  return buffer.GetString();
}
