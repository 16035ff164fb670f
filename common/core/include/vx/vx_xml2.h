// XML documents over libxml2, with the core library's strings and streams.
// A tree of node wrappers sits beside libxml2's tree; every change made
// through a node attached to a document marks that document modified.
//
// libxml2 keeps process-wide state: make, parse and release these documents
// on one thread at a time.
#ifndef VX_XML2_H
#define VX_XML2_H

#include "vx/vx_memory.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"
#include "vx/vx_xml_bounds.h"

#include <vector>

struct _xmlNode;
struct _xmlDoc;
class vxi_stream_reader;
class vxi_stream_writer;
class vx_xml2_doc;

// Points libxml2's allocation hooks at the core memory manager, sets up its
// parser and arranges libxml2's global clean-up for process exit. Safe to
// call more than once; the documents and nodes here call it themselves.
void VXXML2_Init();

class vxi_xml2_node;

// Why a parse gave no document (VXXML2_PARSE_OK when it gave one).
enum VXXML2_ParseStatus : int {
  VXXML2_PARSE_OK = 0,
  VXXML2_PARSE_EMPTY = 1,      // no input
  VXXML2_PARSE_MALFORMED = 2,  // not well-formed XML, past libxml2's bounds, or no root
  VXXML2_PARSE_DOCTYPE = 3,    // a document type declaration: refused
  VXXML2_PARSE_TOO_LARGE = 4,  // more than VXXML2_MAX_INPUT_BYTES
  VXXML2_PARSE_BOUNDS = 5,     // past the bounds of vx_xml_bounds.h
};

// The most bytes one XML document is read from.
#define VXXML2_MAX_INPUT_BYTES VX_XML_MAX_INPUT_BYTES

// What a parse found out besides the tree.
struct VXXML2_ParseInfo {
  int status = VXXML2_PARSE_OK;
  // The character encoding the text was decoded from; empty for UTF-8.
  vx_string encoding;
};

// A short English phrase for a status, for log lines and messages.
const char* VXXML2_ParseStatusText(int status);

// The child elements of `node` named `name`, in document order, found in one
// pass: GetElement(name, i) starts from the first child on every call, so a
// loop over it costs the square of the children.
std::vector<vxi_xml2_node*> VXXML2_GetElements(vxi_xml2_node* node, const char* name);

// True when `name` (UTF-8) can stand as an attribute name and read back as
// the same plain attribute: an XML name without a colon, not one of the
// reserved names that start with "xml". Anything else written out makes the
// whole document unreadable.
bool VXXML2_IsAttributeName(const char* name);

enum VXXML2_NodeType : int { VXXML2_ELEMENT_NODE = 0, VXXML2_TEXT_NODE = 1 };

class vxi_xml2_node {
 public:
  // A detached element node, owned by the caller until added somewhere.
  static vxi_xml2_node* Create(const char* name);
  static vxi_xml2_node* Create(const char* name, const char* nsURI, const char* prefix);
  static vxi_xml2_node* Create(const wchar_t* name);
  static vxi_xml2_node* Create(const wchar_t* name, const char* nsURI, const char* prefix);

  virtual ~vxi_xml2_node() {}
  virtual vx_string GetName() = 0;
  virtual vx_wstring GetUnicodeName() const = 0;
  virtual void SetNamespace(const char* nsURI, const char* prefix) = 0;
  virtual void SetAssociatedNamespace(vxi_xml2_node* pNode) = 0;
  virtual int GetType() const = 0;
  virtual void SetType(VXXML2_NodeType type) = 0;
  virtual vx_string GetContent() const = 0;
  virtual void SetContent(const char* content) = 0;
  virtual vx_wstring GetUnicodeContent() const = 0;
  virtual void SetUnicodeContent(const wchar_t* content) = 0;
  virtual vx_string GetUTF8Content() const = 0;
  virtual void SetUTF8Content(const char* content) = 0;
  virtual int CountNodes() = 0;
  virtual vxi_xml2_node* GetNode(int index) = 0;
  virtual void AddNode(vxi_xml2_node* pNode) = 0;
  virtual void InsertNode(int index, vxi_xml2_node* pNode) = 0;
  virtual void RemoveNode(vxi_xml2_node* pNode) = 0;
  virtual vxi_xml2_node* RemoveNode(int index) = 0;
  virtual void UnlinkNode(vxi_xml2_node* pNode) = 0;
  virtual void RemoveAllChildren() = 0;
  virtual int CountElements() = 0;
  virtual vxi_xml2_node* GetElement(int index) = 0;
  virtual int CountElements(const char* name) = 0;
  virtual vxi_xml2_node* GetElement(const char* name) = 0;
  virtual vxi_xml2_node* GetElement(const char* name, int index) = 0;
  virtual void RemoveElements(const char* name) = 0;
  virtual int CountTexts() = 0;
  virtual vxi_xml2_node* GetText(int index) = 0;
  virtual int GetAttrCount() = 0;
  virtual void GetAttr(int index, vx_string& name, vx_wstring& value) = 0;
  virtual void AddAttr(const char* name, const wchar_t* value) = 0;
  virtual void InsertAttr(int index, const char* name, const wchar_t* value) = 0;
  virtual void RemoveAttr(const char* name) = 0;
  virtual vx_string GetAttrString(const char* name, const char* defValue = "") = 0;
  virtual void SetAttrString(const char* name, const char* value) = 0;
  virtual vx_wstring GetAttrUnicodeString(const char* name, const wchar_t* defValue = L"") = 0;
  virtual void SetAttrUnicodeString(const char* name, const wchar_t* value) = 0;
  virtual vx_string GetAttrUTF8String(const char* name, const char* defValue = "") = 0;
  virtual void SetAttrUTF8String(const char* name, const char* value) = 0;
  virtual int GetAttrInteger(const char* name, int defValue = 0) = 0;
  virtual void SetAttrInteger(const char* name, int value) = 0;
  virtual float GetAttrFloat(const char* name, float defValue = 0) = 0;
  virtual void SetAttrFloat(const char* name, float value) = 0;
  virtual int GetAttrBoolean(const char* name, int defValue = 0) = 0;
  virtual void SetAttrBoolean(const char* name, int value) = 0;
  virtual int LookupAttr(const char* name) = 0;
  virtual int LookupAttrString(const char* name, vx_string& value) = 0;
  virtual int LookupAttrUnicodeString(const char* name, vx_wstring& value) = 0;
  virtual int LookupAttrUTF8String(const char* name, vx_string& value) = 0;
  virtual int LookupAttrInteger(const char* name, int& value) = 0;
  virtual int LookupAttrFloat(const char* name, float& value) = 0;
  virtual int LookupAttrBoolean(const char* name, int& value) = 0;
  virtual vxi_xml2_node* Clone() const = 0;
};

class vxi_xml2_doc {
 public:
  static vxi_xml2_doc* Create();
  // The one way XML is read: every document, from a file, a PDF stream, an
  // import or a server, goes through here. Null when the text is not
  // well-formed, has no root element, exceeds the bounds or carries a
  // document type declaration (*pInfo, when given, says which). The
  // declaration is refused as libxml2 meets it, after decoding whatever
  // encoding the text is in and before any entity is declared, so no entity
  // other than the predefined ones can ever be expanded, in content or in
  // attributes read later. The network, DTDs and entity substitution are
  // never used; depth and text lengths keep libxml2's default bounds.
  static vxi_xml2_doc* Parse(vxi_stream_reader* pStreamReader, VXXML2_ParseInfo* pInfo = nullptr);
  // The same over bytes in memory.
  static vxi_xml2_doc* ParseMemory(const void* data, size_t size,
                                   VXXML2_ParseInfo* pInfo = nullptr);
  static vxi_xml2_doc* ParseHTML(vxi_stream_reader* pStreamReader);
  // Indented text in the given encoding (null: UTF-8); the writer's result.
  static int Save(vxi_xml2_doc* pDoc, vxi_stream_writer* pStreamWriter,
                  const char* encoding = nullptr);
  // Canonical XML 1.0 without comments.
  static int SaveCanonical(vxi_xml2_doc* pDoc, vxi_stream_writer* pStreamWriter);

  virtual ~vxi_xml2_doc() {}
  virtual vxi_xml2_node* GetRootElement() = 0;
  virtual void SetRootElement(vxi_xml2_node* pNode) = 0;
  virtual int IsModified() = 0;
  virtual void SetModified(int bModified) = 0;
};

class vx_xml2_node : public vxi_xml2_node, public vx_object {
 public:
  vx_xml2_node(const char* name, const char* nsURI = nullptr, const char* prefix = nullptr);
  vx_xml2_node(const wchar_t* name, const char* nsURI = nullptr, const char* prefix = nullptr);
  explicit vx_xml2_node(_xmlNode* node);
  ~vx_xml2_node() override;

  vx_string GetName() override;
  vx_wstring GetUnicodeName() const override;
  void SetNamespace(const char* nsURI, const char* prefix) override;
  void SetAssociatedNamespace(vxi_xml2_node* pNode) override;
  int GetType() const override;
  void SetType(VXXML2_NodeType type) override;
  vx_string GetContent() const override;
  void SetContent(const char* content) override;
  vx_wstring GetUnicodeContent() const override;
  void SetUnicodeContent(const wchar_t* content) override;
  vx_string GetUTF8Content() const override;
  void SetUTF8Content(const char* content) override;
  int CountNodes() override;
  vxi_xml2_node* GetNode(int index) override;
  void AddNode(vxi_xml2_node* pNode) override;
  void InsertNode(int index, vxi_xml2_node* pNode) override;
  void RemoveNode(vxi_xml2_node* pNode) override;
  vxi_xml2_node* RemoveNode(int index) override;
  void UnlinkNode(vxi_xml2_node* pNode) override;
  void RemoveAllChildren() override;
  int CountElements() override;
  vxi_xml2_node* GetElement(int index) override;
  int CountElements(const char* name) override;
  vxi_xml2_node* GetElement(const char* name) override;
  vxi_xml2_node* GetElement(const char* name, int index) override;
  void RemoveElements(const char* name) override;
  int CountTexts() override;
  vxi_xml2_node* GetText(int index) override;
  int GetAttrCount() override;
  void GetAttr(int index, vx_string& name, vx_wstring& value) override;
  void AddAttr(const char* name, const wchar_t* value) override;
  void InsertAttr(int index, const char* name, const wchar_t* value) override;
  void RemoveAttr(const char* name) override;
  vx_string GetAttrString(const char* name, const char* defValue = "") override;
  void SetAttrString(const char* name, const char* value) override;
  vx_wstring GetAttrUnicodeString(const char* name, const wchar_t* defValue = L"") override;
  void SetAttrUnicodeString(const char* name, const wchar_t* value) override;
  vx_string GetAttrUTF8String(const char* name, const char* defValue = "") override;
  void SetAttrUTF8String(const char* name, const char* value) override;
  int GetAttrInteger(const char* name, int defValue = 0) override;
  void SetAttrInteger(const char* name, int value) override;
  float GetAttrFloat(const char* name, float defValue = 0) override;
  void SetAttrFloat(const char* name, float value) override;
  int GetAttrBoolean(const char* name, int defValue = 0) override;
  void SetAttrBoolean(const char* name, int value) override;
  int LookupAttr(const char* name) override;
  int LookupAttrString(const char* name, vx_string& value) override;
  int LookupAttrUnicodeString(const char* name, vx_wstring& value) override;
  int LookupAttrUTF8String(const char* name, vx_string& value) override;
  int LookupAttrInteger(const char* name, int& value) override;
  int LookupAttrFloat(const char* name, float& value) override;
  int LookupAttrBoolean(const char* name, int& value) override;
  vxi_xml2_node* Clone() const override;

  // Wraps the element children of the libxml2 node, recursively.
  void LoadSubNodes();
  void SetXMLDoc(vx_xml2_doc* pDoc, int bRecursive);
  _xmlNode* GetXmlNode() const { return m_pNode; }
  void SetOwnedByDoc(int bOwned) { m_bOwnedByDoc = bOwned; }

 private:
  vx_xml2_node(const vx_xml2_node&) = delete;
  vx_xml2_node& operator=(const vx_xml2_node&) = delete;
  void MarkModified();
  int IndexOf(vxi_xml2_node* pNode) const;
  void InsertWrapper(int index, vx_xml2_node* pNode);
  void RemoveWrapperAt(int index);
  void DestroyChildWrappers();

  vx_xml2_doc* m_pDoc;
  _xmlNode* m_pNode;
  vx_xml2_node** m_pChildren;
  int m_nChildren;
  int m_nCapacity;
  int m_bOwnedByDoc;
};

class vx_xml2_doc : public vxi_xml2_doc, public vx_object {
 public:
  vx_xml2_doc();
  // Takes over a parsed document that has a root element.
  explicit vx_xml2_doc(_xmlDoc* docPtr);
  ~vx_xml2_doc() override;

  vxi_xml2_node* GetRootElement() override { return m_pRoot; }
  void SetRootElement(vxi_xml2_node* pNode) override;
  int IsModified() override { return m_bModified; }
  void SetModified(int bModified) override { m_bModified = bModified; }
  _xmlDoc* GetXmlDoc() const { return m_pDoc; }

 private:
  vx_xml2_doc(const vx_xml2_doc&) = delete;
  vx_xml2_doc& operator=(const vx_xml2_doc&) = delete;
  vx_xml2_node* m_pRoot;
  _xmlDoc* m_pDoc;
  int m_bModified;
};

#endif  // VX_XML2_H
