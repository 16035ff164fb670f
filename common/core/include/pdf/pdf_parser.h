// The PDF file parser: finds the header, reads the cross-reference data
// (classic tables, cross-reference streams or both), assembles the trailer,
// rebuilds damaged files by scanning their bytes, installs the security
// handler, creates the document, and afterwards serves objects on demand and
// answers byte-level questions about the opened file.
#ifndef PDF_PARSER_H
#define PDF_PARSER_H

#include <memory>
#include <unordered_map>
#include <vector>

#include "pdf/pdf_objects.h"
#include "pdf/pdf_syntax.h"
#include "vx/vx_array.h"
#include "vx/vx_map.h"
#include "vx/vx_string.h"

class pdf_document;
class pdf_securityhandler;
class pdf_crypthandler;
class pdf_stream_acc;

// Results of StartParse and SetEncryptHandler.
#define PDFPARSE_ERROR_SUCCESS 0
#define PDFPARSE_ERROR_FILE 1      // the file cannot be opened
#define PDFPARSE_ERROR_FORMAT 2    // not a PDF file, or its structure cannot be used
#define PDFPARSE_ERROR_PASSWORD 3  // the password was not accepted
#define PDFPARSE_ERROR_HANDLER 4   // security handler missing or failing
#define PDFPARSE_ERROR_CERT 5      // the public-key handler refused the file

// Object types of the cross-reference data.
#define PDFOBJTYPE_FREE 0
#define PDFOBJTYPE_FILE 1
#define PDFOBJTYPE_OBJSTM_MEMBER 2
#define PDFOBJTYPE_OBJSTM 0xFF

// One column of the cross-reference data, indexed by object number. Stored
// in blocks allocated when an entry in them is first written, so that a file
// using a few very large object numbers costs only the blocks it touches;
// reading an entry never allocates.
template <class T>
class pdf_xref_column {
 public:
  static const int kBlock = 1024;

  class ref {
   public:
    ref(pdf_xref_column* column, int index) : m_pColumn(column), m_Index(index) {}
    operator T() const { return m_pColumn->Get(m_Index); }
    ref& operator=(T value) {
      m_pColumn->Set(m_Index, value);
      return *this;
    }
    ref& operator=(const ref& other) { return *this = (T)other; }

   private:
    pdf_xref_column* m_pColumn;
    int m_Index;
  };

  pdf_xref_column() = default;
  pdf_xref_column(pdf_xref_column&&) = default;
  pdf_xref_column& operator=(pdf_xref_column&&) = default;
  // A copy holds its own blocks.
  pdf_xref_column(const pdf_xref_column& other) : m_Blocks(other.m_Blocks.size()) {
    m_Size = other.m_Size;
    for (size_t b = 0; b < other.m_Blocks.size(); b++) {
      if (!other.m_Blocks[b]) continue;
      m_Blocks[b].reset(new T[kBlock]);
      for (int i = 0; i < kBlock; i++) m_Blocks[b][i] = other.m_Blocks[b][i];
    }
  }
  pdf_xref_column& operator=(const pdf_xref_column& other) {
    if (this != &other) *this = pdf_xref_column(other);
    return *this;
  }

  int GetSize() const { return m_Size; }
  // New entries read 0. FALSE when the size is negative.
  bool SetSize(int size) {
    if (size < 0) return false;
    size_t blocks = ((size_t)size + kBlock - 1) / kBlock;
    if (size < m_Size && size % kBlock && blocks <= m_Blocks.size() && m_Blocks[blocks - 1]) {
      T* last = m_Blocks[blocks - 1].get();
      for (int i = size % kBlock; i < kBlock; i++) last[i] = T();
    }
    m_Blocks.resize(blocks);
    m_Size = size;
    return true;
  }
  T Get(int index) const {
    VX_ASSERT(index >= 0 && index < m_Size);
    const T* block = m_Blocks[(size_t)index / kBlock].get();
    return block ? block[index % kBlock] : T();
  }
  void Set(int index, T value) {
    VX_ASSERT(index >= 0 && index < m_Size);
    std::unique_ptr<T[]>& block = m_Blocks[(size_t)index / kBlock];
    if (!block) {
      if (value == T()) return;
      block.reset(new T[kBlock]());
    }
    block[index % kBlock] = value;
  }
  T operator[](int index) const { return Get(index); }
  ref operator[](int index) { return ref(this, index); }
  // The first index at or after `index` whose block holds data (entries
  // there may still be 0); GetSize() when there is none.
  int NextPresent(int index) const {
    if (index < 0) index = 0;
    while (index < m_Size) {
      if (m_Blocks[(size_t)index / kBlock]) return index;
      index = (index / kBlock + 1) * kBlock;
    }
    return m_Size;
  }

 private:
  std::vector<std::unique_ptr<T[]>> m_Blocks;
  int m_Size = 0;
};

// One cross-reference section as it was read (a table with its XRefStm, or
// a cross-reference stream): where it starts, every object number its
// entries name (in use, free or compressed; object 0 left out), and the
// numbers it names ambiguously: twice in the section, or in the table and
// the stream of one hybrid section with entries that disagree. Of a number
// named twice the first entry holds.
struct pdf_xref_section_info {
  int offset = 0;
  int stream_offset = 0;  // a table's XRefStm (0: none, or a stream section)
  std::vector<uint32_t> named;
  std::vector<uint32_t> ambiguous;
};

class pdf_parser : public vx_object {
 public:
  pdf_parser();
  ~pdf_parser();

  pdf_parser(const pdf_parser&) = delete;
  pdf_parser& operator=(const pdf_parser&) = delete;

  // Opening and closing.
  int StartParse(const char* path, int reparse = 0);
  int StartParse(const wchar_t* path, int reparse = 0);
  // The block is read in place and stays the caller's; keep it alive while
  // the parser is open.
  int StartParse(const unsigned char* data, unsigned size, int reparse = 0);
  int StartParse(vxi_stream_reader* input, int reparse = 0, int owns_input = 1);
  void CloseParser(int reparse = 0);

  // The password tried as owner, then as user password. It is wiped from
  // memory as soon as the file key is known.
  void SetPassword(const char* password);
  void SetPassword(const vx_stringc& password);
  const vx_string& GetPassword() const { return m_Password; }
  // For an earlier revision of a file `source` has open: the next parse
  // decrypts with the file key the source holds, needing no password. A
  // file whose encryption differs (dictionary, or the first file identifier
  // the key was derived from) fails that parse with PDFPARSE_ERROR_PASSWORD.
  // FALSE when the source is not encrypted.
  VX_BOOL UseFileKeyOf(pdf_parser* source);

  VX_BOOL LoadAllCrossRefV4(int offset);
  VX_BOOL LoadAllCrossRefV5(int offset);
  VX_BOOL LoadCrossRefV4(int offset, int stream_offset, VX_BOOL skip, VX_BOOL first);
  VX_BOOL LoadCrossRefV5(int offset, int& prev, VX_BOOL main);
  pdf_dictionary* LoadTrailerV4();
  VX_BOOL RebuildCrossRef();

  void ReleaseEncryptHandler();
  int SetEncryptHandler();
  int SetSecurityHandler(pdf_securityhandler* handler);
  void SetEncryptDictionary(pdf_dictionary* dict) { m_pEncryptDict = dict; }

  // Queries.
  pdf_document* GetDocument() const { return m_pDocument; }
  pdf_dictionary* GetTrailer() const { return m_pTrailer; }
  pdf_dictionary* GetEncryptDict() const { return m_pEncryptDict; }
  int GetFileVersion() const { return m_FileVersion; }
  int GetLastXRefOffset() const { return m_LastXRefOffset; }
  VX_BOOL IsXRefStream() const { return m_bXRefStream; }
  VX_BOOL IsVersionUpdated() const { return m_bVersionUpdated; }
  VX_BOOL WasRebuilt() const { return m_bRebuilt; }
  pdf_securityhandler* GetSecurityHandler() const { return m_pSecurityHandler; }
  pdf_crypthandler* GetCryptoHandler() const { return m_Syntax.GetCryptoHandler(); }
  pdf_syntax_parser* GetSyntax() { return &m_Syntax; }
  vxi_stream_reader* GetFileAccess() const { return m_Syntax.GetFileAccess(); }
  const vx_array_tmpl<pdf_dictionary*>& GetOtherTrailers() const { return m_Trailers; }
  uint32_t GetRootObjNum();
  uint32_t GetInfoObjNum();
  pdf_array* GetIDArray();
  uint32_t GetPermissions() const;
  VX_BOOL IsOwner() const;

  // Objects (served to the document's table).
  pdf_object* ParseIndirectObject(pdf_indirect_objects* table, uint32_t objnum,
                                  PARSE_CONTEXT* ctx = nullptr);
  pdf_object* ParseIndirectObjectAt(pdf_indirect_objects* table, int offset, uint32_t objnum,
                                    PARSE_CONTEXT* ctx = nullptr, uint32_t* objnum_out = nullptr);
  pdf_object* ParseIndirectObjectAtByStrict(pdf_indirect_objects* table, int offset,
                                            uint32_t objnum, PARSE_CONTEXT* ctx, int* end_out);
  pdf_stream_acc* GetObjectStream(uint32_t objnum);
  // Drops the cached object streams and what was read of their headers.
  void ReleaseObjectStreams();
  uint32_t GetLastObjNum() const;
  void DeleteIndirectObject(uint32_t objnum);
  VX_BOOL ReloadFileStream(pdf_stream* stream);
  VX_BOOL IsFormStream(uint32_t objnum, VX_BOOL& is_form);
  // The type of an object's cross-reference entry (PDFOBJTYPE_...); 0 beyond
  // the arrays.
  uint8_t GetObjectType(uint32_t objnum) const;
  // The generation number from the cross-reference data (0 when unknown).
  uint32_t GetObjectGenNum(uint32_t objnum) const;
  // For an object in an object stream: its place among the stream's
  // members as the cross-reference entry gives it, plus 1 (0 when unknown).
  uint32_t GetObjectStreamIndex(uint32_t objnum) const;
  // The object numbers an object stream's header lists, in its order;
  // FALSE when the stream cannot be read.
  VX_BOOL GetObjectStreamMembers(uint32_t objstm, std::vector<uint32_t>& numbers);
  // Members of object streams that held a stream (which a member may not
  // be): each was read as its dictionary alone. In the order met, at most
  // kMaxRefusedStreams of them.
  static const size_t kMaxRefusedStreams = 64;
  const std::vector<uint32_t>& GetRefusedStreams() const { return m_RefusedStreams; }
  // The sections read, in the order they were read (empty after a rebuild).
  const std::vector<pdf_xref_section_info>& GetSections() const { return m_Sections; }
  int GetObjectOffset(uint32_t objnum) const;
  int GetObjectSize(uint32_t objnum) const;
  void GetIndirectBinary(uint32_t objnum, unsigned char*& data, uint32_t& size);
  VX_BOOL ParseStreamPos(uint32_t objnum, int& dict_start, int& dict_end, int& data_start,
                         int& data_end);
  VX_BOOL ParseIndirectObjectsAtRange(vx_array_tmpl<uint32_t>& numbers, vx_array_tmpl<int>& offsets,
                                      int start, int length, PARSE_CONTEXT* ctx = nullptr);
  // The byte length of each saved revision, newest first.
  void GetLengthOfVersions(vx_array_tmpl<int>& lengths);

  // Saving over the opened file.
  int CloseFilePointer();
  int ResetFilePointer(const vx_wstring& path, int reparse);

  // State read directly by the document and the writer.
  pdf_document* m_pDocument;
  pdf_syntax_parser m_Syntax;
  int m_bOwnFileRead;
  vx_ptr2ptr_map m_ObjectStreamMap;
  int m_FileVersion;
  pdf_dictionary* m_pTrailer;
  pdf_dictionary* m_pEncryptDict;
  int m_LastXRefOffset;
  int m_bXRefStream;
  pdf_securityhandler* m_pSecurityHandler;
  vx_string m_Password;
  pdf_xref_column<int> m_CrossRef;          // offsets, or containing object stream numbers
  pdf_xref_column<uint8_t> m_V5Type;        // PDFOBJTYPE_...
  vx_array_tmpl<int> m_SortedOffset;        // known offsets
  pdf_xref_column<uint16_t> m_ObjVersion;   // generations
  pdf_xref_column<uint32_t> m_MemberIndex;  // object stream members' index + 1
  // Numbers some newer stream section already decided (in use or free),
  // while a stream chain is read newest first.
  pdf_xref_column<uint8_t> m_Decided;
  vx_array_tmpl<pdf_dictionary*> m_Trailers;  // earlier trailers, owned
  int m_bVersionUpdated;

 private:
  int StartParseInternal(vxi_stream_reader* input, int reparse, int owns_input);
  void AddKnownOffset(int offset);
  void SortKnownOffsets();
  int FindKnownOffset(int offset) const;
  void SetObjectEntry(uint32_t objnum, int offset, uint8_t type);
  VX_BOOL GrowArrays(uint32_t size);
  // Every per-object array emptied, then grown to `size` entries.
  VX_BOOL ResetArrays(uint32_t size);
  void WipePassword();
  void DropFileKeySource();
  void CheckMetadataExemption();
  // `place` is the member's index plus 1 from its entry (0: by number only).
  VX_BOOL ReadObjStmHeader(pdf_stream_acc* acc, uint32_t objnum, uint32_t place, int& start,
                           int& end);
  struct pdf_objstm_index* ObjStmIndex(pdf_stream_acc* acc);
  // One stream section. `table` (object number → offset, -1 when free) is
  // the hybrid table the stream belongs to: its in-use entries hold, the
  // stream's entries take every other number over what older sections
  // said. Without it the stream is read newest first and fills only
  // numbers no newer section decided. What it names goes to `info` (a new
  // section of its own when null).
  // A Prev chain that alternates between tables and streams more than
  // once, read section by section, oldest first.
  VX_BOOL LoadChainOfAnyForm(int offset);
  VX_BOOL LoadStreamSection(int offset, int& prev, VX_BOOL main,
                            const std::unordered_map<uint32_t, int>* table,
                            pdf_xref_section_info* info);
  std::vector<pdf_xref_section_info> m_Sections;
  void NoteRefusedStream(uint32_t objnum);
  std::vector<uint32_t> m_RefusedStreams;
  pdf_dictionary* FindCatalogByScan();
  VX_BOOL RepairPageTree();

  // What the parser may still decode of the streams it reads itself
  // (cross-reference and object streams): bounds the whole open, however
  // many streams a file holds.
  uint32_t DecodeAllowance() const;
  void SpendDecode(uint32_t size);
  uint64_t m_DecodeBudget = 0;

  VX_BOOL m_bRebuilt;
  VX_BOOL m_bPasswordWiped;
  // Per object stream (by number): its members and their byte ranges, read
  // once from the header so that loading every member stays linear.
  vx_ptr2ptr_map m_ObjStmIndex;
  // Object streams being loaded right now, so that an object stream whose
  // loading needs itself ends instead of recursing.
  vx_ptr2ptr_map m_LoadingObjStm;
  // Offsets of the cross-reference sections read, to stop Prev cycles.
  vx_ptr2ptr_map m_VisitedXRef;
  // Handlers kept across a re-parse once the password is wiped.
  pdf_securityhandler* m_pKeptSecurityHandler;
  pdf_crypthandler* m_pKeptCryptHandler;
  // What UseFileKeyOf took from its source, for the next parse only.
  pdf_securityhandler* m_pFileKeySource = nullptr;
  pdf_object* m_pFileKeyEncrypt = nullptr;
  vx_string m_FileKeyID;
  pdf_dictionary* m_pKeptEncryptDict;
  vx_array_tmpl<pdf_dictionary*> m_RetiredTrailers;
};

#endif  // PDF_PARSER_H
