// The configuration a form template carries inside its PDF, as the embedded
// file "__tabrix_config__.xml": per field an export name, an auto-fill
// rule, a dictionary name, a fill address and an ECS text, and dictionaries
// of words that may have several levels. Beside it, the reader's dictionary
// configuration built from JSON ({"item", "name"} objects in an array).
//
// The XML is outside input: it is parsed without network, DTD or entity
// expansion, and names read from it may be empty, so every name-keyed call
// answers an empty name with null or nothing.
#ifndef RF_FORMCONFIG_H
#define RF_FORMCONFIG_H

#include "vx/vx_array.h"
#include "vx/vx_map.h"
#include "vx/vx_string.h"
#include "vx/vx_xml2.h"

class IRF_NetworkHost;
class QThread;
class CRF_InterForm;
class pdf_document;
class vxi_stream_reader;
class vxi_stream_writer;

// The embedded file's name, compared exactly (letter case included).
#define RF_FORMCONFIG_FILENAME L"__tabrix_config__.xml"
// Embedded configurations that decode to more than this are not read: a
// compressed bomb costs nothing but the refusal.
#define RF_FORMCONFIG_MAX_BYTES (64u << 20)

class CRF_FormConfig {
 public:
  // An empty configuration: the root "config" only. It starts modified, so
  // a template embeds it at its next save.
  static CRF_FormConfig* Create();
  // Null for an empty path, a file that cannot be read or text that is not
  // a configuration.
  static CRF_FormConfig* LoadFile(const wchar_t* path);
  static CRF_FormConfig* LoadStream(vxi_stream_reader* stream);
  // The first embedded file named RF_FORMCONFIG_FILENAME in name-tree
  // order; null when there is none or it cannot be read.
  static CRF_FormConfig* LoadFromDocument(pdf_document* doc);

  ~CRF_FormConfig();

  // Gives a configuration without XML a new one with the root "config".
  void _Create();
  // Takes the document (also on failure) and indexes it; 0 without a root.
  int _LoadXMLDoc(vxi_xml2_doc* doc);

  // UTF-8 text. SaveFile: 0 when the file cannot be written.
  int SaveFile(const wchar_t* path);
  int SaveStream(vxi_stream_writer* stream);
  // Embeds the XML (replacing the data of the existing embedded file, else
  // adding a new one). 1 and the modified flag cleared on success; 0 with
  // the flag kept and nothing added to the document on failure.
  int SaveToDocument(pdf_document* doc);

  int IsModified() const;
  void ClearModified();

  // Dictionaries. AddDict appends a new "dict" even when the name exists;
  // the new element then answers GetDict.
  vxi_xml2_node* AddDict(const wchar_t* name);
  vxi_xml2_node* GetDict(const wchar_t* name) const;
  void RemoveDict(const wchar_t* name);
  void RemoveAllDicts();
  void GetAllDictNames(vx_objectarray_tmpl<vx_wstring>& names) const;

  // Fields, under the "fields" element (made when missing).
  vxi_xml2_node* AddField(const wchar_t* name);
  vxi_xml2_node* GetField(const wchar_t* name) const;
  void RemoveField(const wchar_t* name);
  // Files the entry under a new name (its "name" too); 0 when there is no
  // entry under the old name or one under the new name already.
  int RenameField(const wchar_t* oldName, const wchar_t* newName);
  void RemoveAllFields();
  void GetAllFieldNames(vx_objectarray_tmpl<vx_wstring>& names) const;

  // Merges the other configuration in: its dictionaries and fields replace
  // those of the same name here as whole elements; the rest stays. 0 when
  // this configuration has no root. The form layer is not used.
  int Import(CRF_FormConfig* other, CRF_InterForm* form);

  vxi_xml2_doc* GetXMLDoc() const { return m_pXMLDoc; }

 private:
  CRF_FormConfig();
  CRF_FormConfig(const CRF_FormConfig&) = delete;
  CRF_FormConfig& operator=(const CRF_FormConfig&) = delete;
  vxi_xml2_node* Root() const;
  vxi_xml2_node* FieldsElement(int create);

  vxi_xml2_doc* m_pXMLDoc;
  vx_wstring2ptr_map m_DictMap;   // name -> "dict" element (the XML owns it)
  vx_wstring2ptr_map m_FieldMap;  // name -> "field" element
};

// One "field" element, possibly null: then getters give empty text and
// setters do nothing.
class CRF_FCField {
 public:
  explicit CRF_FCField(vxi_xml2_node* node) : m_pNode(node) {}

  vx_wstring GetName() const { return Get("name"); }
  void SetName(const wchar_t* v) { Set("name", v); }
  vx_wstring GetExportName() const { return Get("exportName"); }
  void SetExportName(const wchar_t* v) { Set("exportName", v); }
  vx_wstring GetAutoFill() const { return Get("autoFill"); }
  void SetAutoFill(const wchar_t* v) { Set("autoFill", v); }
  vx_wstring GetOptions() const { return Get("options"); }
  void SetOptions(const wchar_t* v) { Set("options", v); }
  vx_wstring GetFillUrl() const { return Get("fillUrl"); }
  void SetFillUrl(const wchar_t* v) { Set("fillUrl", v); }
  vx_wstring GetECS() const { return Get("ECS"); }
  void SetECS(const wchar_t* v) { Set("ECS", v); }

 private:
  vx_wstring Get(const char* attr) const;
  void Set(const char* attr, const wchar_t* value);
  vxi_xml2_node* m_pNode;
};

// One "dict" or "word" element (never null) and its words.
class CRF_FCDict {
 public:
  explicit CRF_FCDict(vxi_xml2_node* node);

  vx_wstring GetName() const;
  void SetName(const wchar_t* name);
  vx_string GetName_UTF8() const;
  void SetName_UTF8(const char* name);
  // The "word" children.
  int CountSubDicts() const;
  vxi_xml2_node* GetSubDict(int index) const;
  // Every child element whatever its name; index within the count.
  int CountSubDicts_Estimate() const;
  vxi_xml2_node* GetSubDict_Estimate(int index) const;
  // A new last "word" child with that name.
  vxi_xml2_node* AddSubDict(const wchar_t* name);
  vxi_xml2_node* AddSubDict_UTF8(const char* name);

 private:
  vxi_xml2_node* m_pNode;
};

// One dictionary of the reader's configuration: its words in arrival
// order, duplicates kept.
class CRF_DCDict {
 public:
  explicit CRF_DCDict(const vx_wstring& name) : m_wsName(name) {}
  vx_wstring m_wsName;
  vx_objectarray_tmpl<vx_wstring> m_Words;
};

class CRF_DictConfig {
 public:
  CRF_DictConfig();
  ~CRF_DictConfig();

  static CRF_DictConfig* Create() { return new CRF_DictConfig(); }
  // Filled by LoadFromJson; returned (empty) also when the text does not
  // parse.
  static CRF_DictConfig* CreateFromJson(const char* text, int length);
  // {"status":"success", "dictionary_list": [...]} from the server: a new
  // configuration of the list, owned by the caller; null otherwise (and
  // without a reader).
  static CRF_DictConfig* LoadFromURL(QThread* thread, IRF_NetworkHost* reader, const wchar_t* url);
  // A JSON array of {"item", "name"} objects; elements without both texts
  // are skipped. Words are added to what is there. A length of -1: the
  // text ends with a zero. False for text that is not a JSON array.
  bool LoadFromJson(const char* text, int length);

  CRF_DCDict* GetDict(const wchar_t* name) const;
  // The dictionary of that name, made empty when missing; null for an
  // empty name.
  CRF_DCDict* AddDict(const wchar_t* name);
  void RemoveDict(const wchar_t* name);
  void RemoveAllDicts();
  void GetAllDictNames(vx_objectarray_tmpl<vx_wstring>& names) const;

  // Configurations alive in the process, for leak checks.
  static int CountLive() { return s_nLive; }

 private:
  CRF_DictConfig(const CRF_DictConfig&) = delete;
  CRF_DictConfig& operator=(const CRF_DictConfig&) = delete;
  vx_wstring2ptr_map m_DictMap;  // name -> CRF_DCDict* (owned)
  static int s_nLive;
};

#endif  // RF_FORMCONFIG_H
