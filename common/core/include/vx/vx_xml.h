// The core library's own XML model: an element tree (prefix, tag, ordered
// attributes, ordered children that are elements or text runs), a lenient
// single-pass parser and a compact composer. Names are UTF-8 byte strings;
// attribute values and texts are wide strings.
#ifndef VX_XML_H
#define VX_XML_H

#include "vx/vx_memory.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

// XML elements nested deeper are skipped whole, like a broken child.
#define VX_XML_MAX_DEPTH 256

class vxi_stream_reader;
class vxi_stream_writer;
class vx_bytetext_buf;

// Splits at the first ':' (prefix before, everything after as the name).
// An empty name assigns nothing; without ':' only the name is assigned.
void VXXML_SplitQualifiedName(const vx_stringc& bsFullName, vx_string& bsSpace, vx_string& bsName);

// ------------------------------------------------------------------ attributes

class vx_xml_attribute : public vx_object {
 public:
  vx_string m_QSpaceName;
  vx_string m_AttrName;
  vx_wstring m_Value;
};

// Attributes in insertion order. A record matches (space, name) when its
// name equals the name and, only for a non-empty space, its prefix equals
// the space; the first match wins. Past a few attributes the lookups go
// through a hashed index, so that an element's attributes cost their
// number, not its square.
class vx_xml_attribute_map {
 public:
  vx_xml_attribute_map();
  ~vx_xml_attribute_map();

  int Lookup(const vx_stringc& space, const vx_stringc& name, vx_wstring& attribute) const;
  const vx_xml_attribute& GetAt(int index) const;
  void SetAt(const vx_stringc& space, const vx_stringc& name, const wchar_t* value);
  int GetSize() const { return m_nSize; }
  vx_xml_attribute& Add();
  void RemoveAt(const vx_stringc& space, const vx_stringc& name);
  void RemoveAll();

 private:
  vx_xml_attribute_map(const vx_xml_attribute_map&) = delete;
  vx_xml_attribute_map& operator=(const vx_xml_attribute_map&) = delete;
  int Find(const vx_stringc& space, const vx_stringc& name) const;
  void DropIndex();

  struct index;
  vx_xml_attribute** m_pMap;  // null while there is no attribute
  int m_nSize;
  int m_nCapacity;
  // Built at the first lookup past kIndexFrom attributes; the records from
  // m_nIndexed on join it at the next lookup (Add gives a record whose
  // names are filled in after it returns).
  mutable index* m_pIndex;
  mutable int m_nIndexed;
};

// ------------------------------------------------------------------ tree

// A text child; with m_bCDATA it is written as a CDATA section.
class vx_xml_content : public vx_object {
 public:
  vx_xml_content(const vx_wstring& content, int bCDATA) : m_bCDATA(bCDATA), m_Content(content) {}
  int m_bCDATA;
  vx_wstring m_Content;
};

class vx_xml_element : public vx_object {
 public:
  enum ChildType : int { Invalid = 0, Element = 1, Content = 2 };

  // Reads the first element of the text. Null for empty input or a broken
  // root start tag. *pParsedSize (when given) gets the position after it.
  static vx_xml_element* Parse(const void* pBuffer, unsigned int size, int bSaveSpaceChars = 0,
                               int* pParsedSize = nullptr);
  static vx_xml_element* Parse(vxi_stream_reader* pFile, int bSaveSpaceChars = 0,
                               int* pParsedSize = nullptr);

  vx_xml_element();
  vx_xml_element(const vx_stringc& qSpace, const vx_stringc& tagName);
  explicit vx_xml_element(const vx_stringc& qTagName);
  ~vx_xml_element();

  // The tree composed as UTF-8 text ("\r\n" after every element).
  vx_string OutputStream();
  // The same, written to the writer in pieces; a null writer does nothing.
  void OutputStream(vxi_stream_writer* pFile);

  vx_string GetTagName(int bQualified = 0) const;
  vx_string GetNamespace(int bQualified = 0) const;
  vx_string GetNamespaceURI(const vx_stringc& qName) const;
  vx_xml_element* GetParent() const { return m_pParent; }

  int CountAttrs() const { return m_AttrMap.GetSize(); }
  void GetAttrByIndex(int index, vx_string& space, vx_string& name, vx_wstring& value) const;
  int HasAttr(const vx_stringc& qName) const;
  int GetAttrValue(const vx_stringc& name, vx_wstring& attribute) const;
  int GetAttrValue(const vx_stringc& space, const vx_stringc& name, vx_wstring& attribute) const;
  vx_wstring GetAttrValue(const vx_stringc& name) const {
    vx_wstring v;
    GetAttrValue(name, v);
    return v;
  }
  int GetAttrInteger(const vx_stringc& name, int& attribute) const;
  int GetAttrInteger(const vx_stringc& space, const vx_stringc& name, int& attribute) const;
  int GetAttrFloat(const vx_stringc& name, float& attribute) const;
  int GetAttrFloat(const vx_stringc& space, const vx_stringc& name, float& attribute) const;

  int CountChildren() const { return m_nChildren; }
  int GetChildType(unsigned int index) const;
  vx_wstring GetContent(unsigned int index) const;
  int IsContentCDATA(unsigned int index) const;
  vx_xml_element* GetElement(unsigned int index) const;
  vx_xml_element* GetElement(const vx_stringc& qTagName) const;
  int CountElements(const vx_stringc& space, const vx_stringc& tag) const;
  vx_xml_element* GetElement(const vx_stringc& space, const vx_stringc& tag, int index) const;
  int FindElement(vx_xml_element* pChild) const;

  void SetTag(const vx_stringc& qSpace, const vx_stringc& tagname);
  void SetTag(const vx_stringc& qTagName);
  void SetParent(vx_xml_element* pParent) { m_pParent = pParent; }
  void SetAttrValue(const vx_stringc& name, const vx_wstring& value);
  void SetAttrValue(const vx_stringc& name, int value);
  void SetAttrValue(const vx_stringc& name, float value);
  void RemoveAttr(const vx_stringc& name);

  // The element takes ownership of a child element (also when it cannot be
  // stored for lack of memory: it is then destroyed).
  void AddChildElement(vx_xml_element* pElement);
  void AddChildContent(const vx_wstring& content, int bCDATA = 0);
  void InsertChildElement(unsigned int index, vx_xml_element* pElement);
  void InsertChildContent(unsigned int index, const vx_wstring& content, int bCDATA = 0);
  void RemoveChildren();
  void RemoveChild(unsigned int index);

  // Used by the parser: attributes are stored with the map's SetAt rule.
  vx_xml_attribute_map& GetAttrMap() { return m_AttrMap; }
  const vx_xml_attribute_map& GetAttrMap() const { return m_AttrMap; }

 private:
  friend class vx_xml_composer;
  struct ChildSlot {
    int kind;
    void* ptr;
  };
  vx_xml_element(const vx_xml_element&) = delete;
  vx_xml_element& operator=(const vx_xml_element&) = delete;
  bool InsertSlot(unsigned int index, int kind, void* ptr);
  static void DestroySlot(const ChildSlot& slot);

  vx_xml_element* m_pParent;
  vx_string m_QSpaceName;
  vx_string m_TagName;
  vx_xml_attribute_map m_AttrMap;
  ChildSlot* m_pChildren;
  int m_nChildren;
  int m_nChildCapacity;
};

// ------------------------------------------------------------------ block readers

// A source of consecutive blocks of bytes for the parser.
class vxi_buffer_reader {
 public:
  virtual ~vxi_buffer_reader() {}
  virtual void Release() { delete this; }
  virtual int IsEOF() = 0;
  virtual int GetPosition() = 0;
  virtual size_t ReadBlock(void* buffer, size_t size) = 0;
  virtual int ReadNextBlock(int bRestart = 0) = 0;
  virtual const VX_BYTE* GetBlockBuffer() = 0;
  virtual size_t GetBlockSize() = 0;
  virtual int GetBlockOffset() = 0;
};

// A caller's memory block as one block; never owns it.
class vx_xml_databuf_acc : public vxi_buffer_reader, public vx_object {
 public:
  vx_xml_databuf_acc(const VX_BYTE* pBuffer, unsigned int size)
      : m_pBuffer(pBuffer), m_dwSize(size), m_dwCurPos(0) {}
  void Release() override { delete this; }
  int IsEOF() override { return m_dwCurPos >= m_dwSize; }
  int GetPosition() override { return static_cast<int>(m_dwCurPos); }
  size_t ReadBlock(void*, size_t) override { return 0; }
  int ReadNextBlock(int bRestart = 0) override;
  const VX_BYTE* GetBlockBuffer() override { return m_pBuffer; }
  size_t GetBlockSize() override { return m_dwSize; }
  int GetBlockOffset() override { return 0; }

 private:
  const VX_BYTE* m_pBuffer;
  unsigned int m_dwSize;
  unsigned int m_dwCurPos;
};

// A stream read in blocks of at most 32768 bytes; never deletes the stream.
class vx_xml_datastream_acc : public vxi_buffer_reader, public vx_object {
 public:
  explicit vx_xml_datastream_acc(vxi_stream_reader* pFileRead);
  ~vx_xml_datastream_acc() override;
  void Release() override { delete this; }
  int IsEOF() override;
  int GetPosition() override { return m_nStart + static_cast<int>(m_dwSize); }
  size_t ReadBlock(void*, size_t) override { return 0; }
  int ReadNextBlock(int bRestart = 0) override;
  const VX_BYTE* GetBlockBuffer() override { return m_pBuffer; }
  size_t GetBlockSize() override { return m_dwSize; }
  int GetBlockOffset() override { return m_nStart; }

 private:
  vxi_stream_reader* m_pFileRead;
  VX_BYTE* m_pBuffer;
  size_t m_dwBufferSize;
  int m_nStart;
  size_t m_dwSize;
};

// ------------------------------------------------------------------ parser

// Byte classes of the XML scanner.
extern const VX_BYTE* const g_XML_ByteTypes;  // 256 entries
inline bool g_XML_IsWhiteSpace(VX_BYTE ch) { return (g_XML_ByteTypes[ch] & 0x01) != 0; }
inline bool g_XML_IsLetter(VX_BYTE ch) { return (g_XML_ByteTypes[ch] & 0x02) != 0; }
inline bool g_XML_IsDigital(VX_BYTE ch) { return (g_XML_ByteTypes[ch] & 0x04) != 0; }
inline bool g_XML_IsNameIntro(VX_BYTE ch) { return (g_XML_ByteTypes[ch] & 0x08) != 0; }
inline bool g_XML_IsNameChar(VX_BYTE ch) { return (g_XML_ByteTypes[ch] & 0x10) != 0; }
inline bool g_XML_IsHexChar(VX_BYTE ch) { return (g_XML_ByteTypes[ch] & 0x60) != 0; }

class vx_xml_parser {
 public:
  static const int kMaxDepth = VX_XML_MAX_DEPTH;

  vx_xml_parser();
  ~vx_xml_parser();

  int Init(VX_BYTE* pBuffer, unsigned int size);
  int Init(vxi_stream_reader* pFileRead);
  int Init(vxi_buffer_reader* pBuffer);
  int Init(int bOwndedStream);
  int ReadNextBlock();
  int IsEOF();
  int HaveAvailData(unsigned int& index);

  vx_xml_element* ParseElement(vx_xml_element* pParent, int bStartTag = 0);
  int GetCurrentPos() const { return m_nOffset; }
  void SetSaveSpaceChars(int bSave) { m_bSaveSpaceChars = bSave; }

  void SkipWhiteSpaces();
  void GetName(vx_string& space, vx_string& name);
  void GetTagName(vx_string& space, vx_string& name, int& bEndTag, int bStartTag = 0);
  vx_wstring GetAttrValue();
  VX_DWORD GetCharRef();
  void SkipLiterals(const vx_stringc& str);
  void InsertContentSegment(int bCDATA, const vx_wstring& content, vx_xml_element* pElement);

 private:
  vx_xml_parser(const vx_xml_parser&) = delete;
  vx_xml_parser& operator=(const vx_xml_parser&) = delete;
  vx_xml_element* ParseElementAt(vx_xml_element* pParent, int bStartTag, int depth);
  // Reads the next byte into *ch and consumes it; false at the end of input.
  bool NextByte(VX_BYTE& ch);
  // Looks at the next byte without consuming it.
  bool PeekByte(VX_BYTE& ch);
  void SkipDeclaration();
  void SkipElementBody();
  void UpdateOffset() { m_nOffset = static_cast<int>(m_nBufferOffset + m_dwIndex); }

  vxi_buffer_reader* m_pDataAcc;
  int m_bOwnedStream;
  int m_nOffset;
  int m_bSaveSpaceChars;
  const VX_BYTE* m_pBuffer;
  size_t m_dwBufferSize;
  size_t m_nBufferOffset;
  size_t m_dwIndex;
};

// ------------------------------------------------------------------ composer

class vx_xml_composer {
 public:
  vx_xml_composer();
  ~vx_xml_composer();
  // With a writer the text goes there (returns empty); else it is returned.
  vx_string Compose(vx_xml_element* pElement, vxi_stream_writer* pFile = nullptr);
  void ComposeElement(vx_xml_element* pElement, vxi_stream_writer* pFile);

 private:
  vx_xml_composer(const vx_xml_composer&) = delete;
  vx_xml_composer& operator=(const vx_xml_composer&) = delete;
  void Flush(vxi_stream_writer* pFile);
  vx_bytetext_buf* m_pBuffer;
};

#endif  // VX_XML_H
