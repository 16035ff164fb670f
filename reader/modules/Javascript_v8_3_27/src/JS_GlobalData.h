// The store of typed script variables behind `global`: made by the runtime
// factory on the first request and shared by its users. Each document's
// `global` loads it once when made and never writes into it, so variables
// stay with their document.
//
// The store can lay its persistent variables out in the buffer format of
// the file "SDK_JsGlobal.Data". The shared store is never written; each
// document's persistent variables go to a file of its own, sealed, through
// CJS_GlobalStore.
#ifndef JS_GLOBALDATA_H
#define JS_GLOBALDATA_H

#include <vector>

#include "vx/vx_buffer.h"
#include "vx/vx_string.h"

class CRF_Reader;

// Variable types, as the store and `global` number them.
#define JS_GLOBALDATA_TYPE_NUMBER 0
#define JS_GLOBALDATA_TYPE_BOOLEAN 1
#define JS_GLOBALDATA_TYPE_STRING 2
#define JS_GLOBALDATA_TYPE_OBJECT 3
#define JS_GLOBALDATA_TYPE_NULL 4

// The laid-out buffer holds at most this many bytes of records.
#define JS_MAXGLOBALDATA 4088

class CJS_KeyValue;

// An ordered list of variables or object members; owns its entries.
class CJS_GlobalVariableArray {
 public:
  CJS_GlobalVariableArray() {}
  virtual ~CJS_GlobalVariableArray();

  void Add(CJS_KeyValue* entry);
  int Count() const { return static_cast<int>(m_Array.size()); }
  CJS_KeyValue* GetAt(int index) const;
  // Its entries are replaced by deep copies of the source's.
  void Copy(const CJS_GlobalVariableArray& source);
  void Empty();

 private:
  CJS_GlobalVariableArray(const CJS_GlobalVariableArray&) = delete;
  CJS_GlobalVariableArray& operator=(const CJS_GlobalVariableArray&) = delete;

  std::vector<CJS_KeyValue*> m_Array;
};

// One variable or object member: name (UTF-8), type and the value of that
// type. A setter changes the type and that value only.
class CJS_KeyValue {
 public:
  CJS_KeyValue() {}
  virtual ~CJS_KeyValue() {}

  vx_string sKey;
  int nType = JS_GLOBALDATA_TYPE_NUMBER;
  double dData = 0;
  bool bData = false;
  vx_string sData;
  CJS_GlobalVariableArray objData;
};

class CJS_GlobalData_Element {
 public:
  CJS_GlobalData_Element() {}
  virtual ~CJS_GlobalData_Element() {}

  CJS_KeyValue data;
  int bPersistent = 0;  // 1: persistent
};

class CJS_GlobalData {
 public:
  explicit CJS_GlobalData(CRF_Reader* reader);
  virtual ~CJS_GlobalData();

  // Names are compared as bytes after leading and trailing white space is
  // trimmed; an empty trimmed name changes nothing.
  int FindGlobalVariable(const char* propname) const;
  CJS_GlobalData_Element* GetGlobalVariable(const char* propname) const;
  void SetGlobalVariableNumber(const char* propname, double value);
  void SetGlobalVariableBoolean(const char* propname, bool value);
  void SetGlobalVariableString(const char* propname, const vx_string& value);
  void SetGlobalVariableObject(const char* propname, const CJS_GlobalVariableArray& value);
  void SetGlobalVariableNull(const char* propname);
  bool SetGlobalVariablePersistent(const char* propname, int flag);
  bool DeleteGlobalVariable(const char* propname);

  int GetSize() const { return static_cast<int>(m_arrayGlobalData.size()); }
  CJS_GlobalData_Element* GetAt(int index) const;

  // Lays the persistent variables out: "QZ", version 2, record count, body
  // length (little-endian), then the records; one that would take the
  // body past JS_MAXGLOBALDATA bytes is left out (logged), never those
  // after it. CJS_GlobalStore seals and writes it.
  vx_string SaveGlobalPersisitentVariables();
  // Appends the record of one variable to `buffer`.
  void MakeByteString(const vx_string& name, const CJS_KeyValue* data, vx_binary_buf& buffer);
  const vx_wstring& GetFileName() const { return m_sFilePath; }

 private:
  CJS_GlobalData(const CJS_GlobalData&) = delete;
  CJS_GlobalData& operator=(const CJS_GlobalData&) = delete;

  void LoadGlobalPersistentVariables();
  // The element for a trimmed name, made when missing; null for an empty
  // name.
  CJS_GlobalData_Element* Touch(const char* propname);

  std::vector<CJS_GlobalData_Element*> m_arrayGlobalData;
  vx_wstring m_sFilePath;
};

#endif  // JS_GLOBALDATA_H
