// The PDF object model (booleans, numbers, strings, names, arrays,
// dictionaries, streams, null and references) and the indirect object table
// that owns a document's numbered objects.
//
// Ownership follows the object number: an object whose number is 0 is direct
// and belongs to the array, dictionary or stream that holds it; an object
// with a non-zero number belongs to its pdf_indirect_objects table and is
// never destroyed by a container or by Release().
//
// Changes are recorded on the outermost object: every setter walks the
// container chain to the object without a container (normally the indirect
// object) and sets its modified flag.
#ifndef PDF_OBJECTS_H
#define PDF_OBJECTS_H

#include <pthread.h>

#include "pdf/pdf_limits.h"
#include "vx/vx_array.h"
#include "vx/vx_identity.h"
#include "vx/vx_map.h"
#include "vx/vx_memory.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

struct vx_charmap;
class vxi_stream_reader;
class pdf_crypthandler;
class pdf_parser;
class pdf_indirect_objects;
class pdf_array;
class pdf_dictionary;
class pdf_stream;
struct pdf_rect;
class vx_matrix;

// Object kinds (pdf_object::GetType).
#define PDFOBJ_INVALID 0
#define PDFOBJ_BOOLEAN 1
#define PDFOBJ_NUMBER 2
#define PDFOBJ_STRING 3
#define PDFOBJ_NAME 4
#define PDFOBJ_ARRAY 5
#define PDFOBJ_DICTIONARY 6
#define PDFOBJ_STREAM 7
#define PDFOBJ_NULL 8
#define PDFOBJ_REFERENCE 9

// Object number of an object the table has deleted.
#define PDF_DELETED_OBJNUM 0xFFFFFFFFu

// Control and report block of one object parse.
#define PDF_PARSE_TYPE_ONLY 1  // answer the kind only and build nothing
#define PDF_PARSE_NO_STREAM 2  // stop after a dictionary, do not look for a stream
struct PARSE_CONTEXT {
  uint8_t m_Flags;
  uint32_t m_DictStart;  // out: where the dictionary's parse began
  uint32_t m_DictEnd;    // out: after ">>" (or before "endobj")
  uint32_t m_DataStart;  // out: first data byte of a stream
  uint32_t m_DataEnd;    // out: data start plus the stream's length
};

class pdf_object : public vx_object {
 public:
  int GetType() const { return m_Type; }
  uint32_t GetObjNum() const { return m_ObjNum; }
  // The identity of a dictionary, array or stream (the key under which
  // caches keep what they made of it); 0 for every other kind.
  uint64_t GetIdentity() const;
  VX_BOOL IsModified() const { return m_bModified; }
  pdf_object* GetContainer() const { return m_pContainer; }

  // Destroys the object when it is direct; nothing for an indirect object.
  void Release();
  // Frees the object and every direct object it owns.
  void Destroy();

  // A reference's target (one level), else the object itself.
  pdf_object* GetDirect() const;
  // The kind; for a reference the kind of its target (0 without a table).
  int GetDirectType() const;

  int GetInteger() const;
  float GetNumber() const;
  vx_string GetString() const;
  vx_wstring GetUnicodeText(vx_charmap* map = nullptr) const;
  pdf_array* GetArray() const;
  pdf_dictionary* GetDict() const;

  void SetString(const vx_stringc& text);
  void SetUnicodeText(const wchar_t* text, int length = -1);
  // Sets this object's own flag, without walking to the outermost object.
  void SetModified(VX_BOOL modified) { m_bModified = modified ? 1 : 0; }

  VX_BOOL IsIdentical(const pdf_object* other) const;
  // Deep copy; every copy is direct, unmodified and has no container. With
  // follow_references set, references are replaced by copies of their targets.
  pdf_object* Clone(VX_BOOL follow_references = FALSE) const;
  // A direct object: Clone(); an indirect one: a new reference into the table.
  pdf_object* CloneRef(pdf_indirect_objects* table) const;

  // Walks the container chain and sets the outermost object's flag.
  void MarkModified();

  // Factories of the kinds that have no class of their own beyond the header.
  static pdf_object* CreateBoolean(VX_BOOL value);
  static pdf_object* CreateName(const vx_stringc& name);
  static pdf_object* CreateNull();

  // Boolean payload.
  VX_BOOL GetBooleanValue() const;
  void SetBooleanValue(VX_BOOL value);

 protected:
  friend class pdf_indirect_objects;
  friend class pdf_syntax_parser;
  friend class pdf_array;
  friend class pdf_dictionary;
  friend class pdf_stream;

  explicit pdf_object(int type)
      : m_Type(type), m_ObjNum(0), m_bModified(0), m_pContainer(nullptr) {}
  ~pdf_object() = default;

  struct clone_state;
  pdf_object* CloneImpl(clone_state& state, int depth) const;
  VX_BOOL IdenticalImpl(const pdf_object* other, int depth) const;

 public:
  int m_Type;
  uint32_t m_ObjNum;
  int m_bModified;
  pdf_object* m_pContainer;
};

class pdf_boolean : public pdf_object {
 public:
  explicit pdf_boolean(VX_BOOL value) : pdf_object(PDFOBJ_BOOLEAN), m_bValue(value ? 1 : 0) {}
  int m_bValue;
};

class pdf_name : public pdf_object {
 public:
  explicit pdf_name(const vx_stringc& name) : pdf_object(PDFOBJ_NAME), m_Name(name) {}
  vx_string m_Name;
};

class pdf_null : public pdf_object {
 public:
  pdf_null() : pdf_object(PDFOBJ_NULL) {}
};

class pdf_number : public pdf_object {
 public:
  explicit pdf_number(int value);
  explicit pdf_number(float value);
  explicit pdf_number(const vx_stringc& text);
  pdf_number(VX_BOOL is_integer, const void* value);

  VX_BOOL IsInteger() const { return m_bInteger; }
  int GetInteger() const { return m_bInteger ? m_Integer : (int)m_Float; }
  float GetNumber() const { return m_bInteger ? (float)m_Integer : m_Float; }
  vx_string GetString() const;

  void SetInteger(int value);
  void SetNumber(float value);
  void SetString(const vx_stringc& text);
  VX_BOOL Identical(const pdf_number* other) const;

  int m_bInteger;
  union {
    int m_Integer;
    float m_Float;
  };
};

class pdf_string : public pdf_object {
 public:
  explicit pdf_string(const vx_stringc& bytes, VX_BOOL hex = FALSE)
      : pdf_object(PDFOBJ_STRING), m_String(bytes), m_bHex(hex ? 1 : 0) {}
  // Text, held as PDF text bytes (PDFDocEncoding or UTF-16BE).
  explicit pdf_string(const vx_wstring& text);

  const vx_string& GetBytes() const { return m_String; }
  VX_BOOL IsHex() const { return m_bHex; }

  vx_string m_String;
  int m_bHex;
};

class pdf_reference : public pdf_object {
 public:
  pdf_reference(pdf_indirect_objects* table, uint32_t objnum)
      : pdf_object(PDFOBJ_REFERENCE), m_pObjList(table), m_RefObjNum(objnum) {}

  pdf_indirect_objects* GetObjList() const { return m_pObjList; }
  uint32_t GetRefObjNum() const { return m_RefObjNum; }
  // Points the reference elsewhere and marks modified.
  void SetRef(pdf_indirect_objects* table, uint32_t objnum);

  pdf_indirect_objects* m_pObjList;
  uint32_t m_RefObjNum;
};

class pdf_array : public pdf_object {
 public:
  pdf_array() : pdf_object(PDFOBJ_ARRAY) {}
  ~pdf_array();

  int GetCount() const { return m_ObjArray.GetSize(); }
  pdf_object* GetElement(int i) const;
  pdf_object* GetElementValue(int i) const;
  int GetInteger(int i) const;
  float GetNumber(int i) const;
  vx_string GetString(int i) const;
  pdf_array* GetArray(int i) const;
  pdf_dictionary* GetDict(int i) const;
  pdf_stream* GetStream(int i) const;
  pdf_rect GetRect() const;
  vx_matrix GetMatrix() const;

  void SetAt(int i, pdf_object* obj);
  void InsertAt(int i, pdf_object* obj);
  void RemoveAt(int i);
  void Add(pdf_object* obj);
  // Appends, storing a new reference into the table in place of an indirect
  // object; sets no container and marks nothing.
  void Add(pdf_object* obj, pdf_indirect_objects* table);
  void AddInteger(int value);
  void AddNumber(float value);
  void AddString(const vx_string& bytes);
  void AddName(const vx_string& name);
  void AddReference(pdf_indirect_objects* table, uint32_t objnum);

  VX_BOOL Identical(const pdf_array* other) const;

  vx_array_tmpl<pdf_object*> m_ObjArray;
  vx_identity m_Identity;
};

class pdf_dictionary : public pdf_object {
 public:
  pdf_dictionary() : pdf_object(PDFOBJ_DICTIONARY) {}
  ~pdf_dictionary();

  int GetCount() const { return m_Map.GetCount(); }
  pdf_object* GetElement(const vx_stringc& key) const;
  pdf_object* GetElementValue(const vx_stringc& key) const;
  VX_BOOL KeyExist(const vx_stringc& key) const;
  VX_BOOL GetBoolean(const vx_stringc& key, VX_BOOL def = FALSE) const;
  int GetInteger(const vx_stringc& key) const;
  int GetInteger(const vx_stringc& key, int def) const;
  float GetNumber(const vx_stringc& key) const;
  vx_string GetString(const vx_stringc& key) const;
  vx_string GetString(const vx_stringc& key, const vx_stringc& def) const;
  vx_wstring GetUnicodeText(const vx_stringc& key, vx_charmap* map = nullptr) const;
  pdf_array* GetArray(const vx_stringc& key) const;
  pdf_dictionary* GetDict(const vx_stringc& key) const;
  pdf_stream* GetStream(const vx_stringc& key) const;
  pdf_rect GetRect(const vx_stringc& key) const;
  vx_matrix GetMatrix(const vx_stringc& key) const;

  VX_POSITION GetStartPosition() const;
  pdf_object* GetNextElement(VX_POSITION& pos, vx_string& key) const;

  void SetAt(const vx_stringc& key, pdf_object* obj);
  // Stores a new reference in place of an indirect object; sets no container
  // and marks nothing.
  void SetAt(const vx_stringc& key, pdf_object* obj, pdf_indirect_objects* table);
  // Stores the object under the key; a value it displaces is destroyed when
  // direct, so a key is never held twice.
  void AddValue(const vx_stringc& key, pdf_object* obj);
  void RemoveAt(const vx_stringc& key);
  void RemoveAll();
  void ReplaceKey(const vx_stringc& oldkey, const vx_stringc& newkey);
  void SetAtBoolean(const vx_stringc& key, VX_BOOL value);
  void SetAtInteger(const vx_stringc& key, int value);
  void SetAtNumber(const vx_stringc& key, float value);
  void SetAtString(const vx_stringc& key, const vx_string& bytes);
  void SetAtName(const vx_stringc& key, const vx_string& name);
  void SetAtReference(const vx_stringc& key, pdf_indirect_objects* table, uint32_t objnum);
  void SetAtRect(const vx_stringc& key, const pdf_rect& rect);
  void SetAtMatrix(const vx_stringc& key, const vx_matrix& matrix);

  VX_BOOL Identical(const pdf_dictionary* other) const;

  vx_compact_string2ptr_map m_Map;
  vx_identity m_Identity;

 protected:
  friend class pdf_syntax_parser;
  friend class pdf_object;
  // Appends an entry whose key the caller knows to be absent.
  void AppendNew(const vx_stringc& key, pdf_object* obj);
  VX_BOOL IdenticalImpl(const pdf_dictionary* other, int depth) const;
};

// A dictionary plus a block of bytes, held in memory or as a window on a
// file reader.
class pdf_stream : public pdf_object {
 public:
  // Memory-held stream over a buffer from VX_AllocMemory, which it takes over.
  pdf_stream(unsigned char* data, uint32_t size, pdf_dictionary* dict);
  // File-held stream; a dictionary without "Length" gets one equal to size.
  pdf_stream(vxi_stream_reader* reader, pdf_crypthandler* crypt, int offset, uint32_t size,
             pdf_dictionary* dict, uint32_t gennum);
  ~pdf_stream();

  pdf_dictionary* GetDict() const { return m_pDict; }
  uint32_t GetRawSize() const { return m_dwSize; }
  uint32_t GetGenNum() const { return m_GenNum; }
  VX_BOOL IsMemoryBased() const { return m_GenNum == (uint32_t)-1; }
  const unsigned char* GetMemoryData() const { return IsMemoryBased() ? m_pDataBuf : nullptr; }
  vxi_stream_reader* GetFileReader() const { return IsMemoryBased() ? nullptr : m_pFile; }
  int GetFileOffset() const { return m_FileOffset; }
  pdf_crypthandler* GetCryptHandler() const { return m_pCryptHandler; }

  // Replaces the data (becoming memory-held). Without keep_filters the
  // "Filter" and "DecodeParms" entries are removed; with adopt the buffer
  // (from VX_AllocMemory) is taken over instead of copied.
  void SetData(const unsigned char* data, uint32_t size, VX_BOOL keep_filters, VX_BOOL adopt);
  void InitStream(pdf_dictionary* dict);
  void InitStream(const unsigned char* data, uint32_t size, pdf_dictionary* dict);
  void InitStream(vxi_stream_reader* reader, pdf_dictionary* dict);
  void ResetFileStream(vxi_stream_reader* reader, pdf_crypthandler* crypt, int offset,
                       pdf_dictionary* dict, uint32_t gennum = 0);
  // Copies stored bytes from a position inside the data.
  VX_BOOL ReadRawData(uint32_t offset, unsigned char* buffer, uint32_t size) const;
  VX_BOOL Identical(const pdf_stream* other) const;

 protected:
  friend class pdf_object;
  friend class pdf_stream_acc;
  void FreeMemoryData();

  pdf_dictionary* m_pDict;
  uint32_t m_dwSize;
  uint32_t m_GenNum;
  union {
    unsigned char* m_pDataBuf;
    vxi_stream_reader* m_pFile;
  };
  int m_FileOffset;
  pdf_crypthandler* m_pCryptHandler;

 public:
  vx_identity m_Identity;
};

// The table of a document's numbered objects. Owns every object it holds.
class pdf_indirect_objects : public vx_object {
 public:
  explicit pdf_indirect_objects(pdf_parser* parser = nullptr);
  ~pdf_indirect_objects();

  pdf_indirect_objects(const pdf_indirect_objects&) = delete;
  pdf_indirect_objects& operator=(const pdf_indirect_objects&) = delete;

  pdf_object* GetIndirectObject(uint32_t objnum, PARSE_CONTEXT* context = nullptr);
  // The object stored under the number, never parsed from the file; null
  // when none is loaded or it was deleted.
  pdf_object* GetLoadedObject(uint32_t objnum);
  int GetIndirectType(uint32_t objnum);
  uint32_t AddIndirectObject(pdf_object* obj);
  void ReleaseIndirectObject(uint32_t objnum);
  void DeleteIndirectObject(uint32_t objnum);
  void InsertIndirectObject(uint32_t objnum, pdf_object* obj);
  pdf_object* ImportIndirectObject(const unsigned char* data, uint32_t size);
  pdf_object* ImportExternalObject(pdf_object* obj,
                                   vx_map_tmpl<unsigned int, unsigned int>* numbers);
  void ReloadFileStreams();
  VX_BOOL IsModified() const;
  void ClearModified();

  uint32_t GetLastObjNum() const { return m_LastObjNum; }
  // The generation number of an object: one recorded with SetObjectGenNum,
  // else the file parser's, else 0 (objects made in memory).
  uint32_t GetObjectGenNum(uint32_t objnum);
  void SetObjectGenNum(uint32_t objnum, uint32_t gennum);
  pdf_parser* GetParser() const { return m_pParser; }

  // Iteration over the stored objects (deleted ones included, object number
  // PDF_DELETED_OBJNUM), in no particular order. Takes no lock.
  VX_POSITION GetStartPosition() const;
  void GetNextAssoc(VX_POSITION& pos, uint32_t& objnum, pdf_object*& obj) const;

  void Lock() { pthread_mutex_lock(&m_Mutex); }
  void Unlock() { pthread_mutex_unlock(&m_Mutex); }

 protected:
  pdf_object* ImportExternalImpl(pdf_object* obj, vx_map_tmpl<unsigned int, unsigned int>* numbers,
                                 int depth);
  void RemapReferences(pdf_object* obj, vx_map_tmpl<unsigned int, unsigned int>* numbers,
                       int depth);

  // Calls into the file parser; each answers "nothing" while there is none.
  pdf_object* ParserParseObject(uint32_t objnum, PARSE_CONTEXT* context);
  int ParserObjectType(uint32_t objnum);
  uint32_t ParserLastObjNum();
  uint32_t ParserGenNum(uint32_t objnum);
  void ParserDeleteObject(uint32_t objnum);
  void ParserReloadFileStream(pdf_stream* stream);

  pthread_mutex_t m_Mutex;
  pdf_parser* m_pParser;
  vx_ptr2ptr_map m_IndirectObjs;
  uint32_t m_LastObjNum;
  vx_map_tmpl<uint32_t, uint32_t> m_GenNums;
  // Numbers being loaded from the file right now, outermost first.
  uint32_t m_Loading[PDF_MAX_NESTED_LOADS];
  int m_LoadDepth;
};

#endif  // PDF_OBJECTS_H
