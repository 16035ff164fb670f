// The file parser, first half: opening a file, reading the cross-reference
// tables and streams with the trailer, and installing the security handler.
#include "pdf/pdf_parser.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdf/pdf_crypthandler.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_stream.h"

#include "pdf/pdf_security.h"

// Classic tables hold at most this many entries (the trailer's Size) ...
static const int kMaxV4Size = 0x100000;
// ... and no subsection starts above this object number.
static const int kMaxV4Start = 0xFFFFF;
// Cross-reference streams and rebuilt data stop at this object number.
static const int kMaxObjNum = 0x1000000;
// Header search range and the distance from the end searched for startxref.
static const int kHeaderSearch = 1024;
static const int kStartXRefSearch = 4096;
// Entries of a classic table read per block (20 bytes each).
static const int kV4Block = 1024;

// The parser decodes at most this many bytes of the cross-reference and
// object streams of one file, or this many times the file's size when more.
static const uint64_t kMinDecodeBudget = 256u << 20;
static const uint64_t kDecodeBudgetRatio = 64;

static void* Slot(uint32_t n) { return (void*)(uintptr_t)n; }

uint32_t pdf_parser::DecodeAllowance() const {
  // 1, not 0, once spent: 0 would mean "no bound" to the decoder.
  if (m_DecodeBudget == 0) return 1;
  return (uint32_t)std::min<uint64_t>(m_DecodeBudget, 0xFFFFFFFFu);
}

void pdf_parser::SpendDecode(uint32_t size) {
  m_DecodeBudget -= std::min<uint64_t>(m_DecodeBudget, size);
}

pdf_parser::pdf_parser()
    : m_pDocument(nullptr),
      m_bOwnFileRead(1),
      m_ObjectStreamMap(10),
      m_FileVersion(0),
      m_pTrailer(nullptr),
      m_pEncryptDict(nullptr),
      m_LastXRefOffset(0),
      m_bXRefStream(0),
      m_pSecurityHandler(nullptr),
      m_bVersionUpdated(0),
      m_bRebuilt(FALSE),
      m_bPasswordWiped(FALSE),
      m_ObjStmIndex(10),
      m_LoadingObjStm(10),
      m_VisitedXRef(10),
      m_pKeptSecurityHandler(nullptr),
      m_pKeptCryptHandler(nullptr),
      m_pKeptEncryptDict(nullptr) {}

pdf_parser::~pdf_parser() {
  CloseParser(0);
  WipePassword();
  DropFileKeySource();
}

void pdf_parser::DropFileKeySource() {
  delete m_pFileKeySource;
  m_pFileKeySource = nullptr;
  if (m_pFileKeyEncrypt) m_pFileKeyEncrypt->Destroy();
  m_pFileKeyEncrypt = nullptr;
  m_FileKeyID = vx_string();
}

VX_BOOL pdf_parser::UseFileKeyOf(pdf_parser* source) {
  DropFileKeySource();
  pdf_dictionary* dict = source ? source->GetEncryptDict() : nullptr;
  if (!dict || !source->GetSecurityHandler()) return FALSE;
  m_pFileKeySource = PDF_CreateKeyedSecurityHandler(source->GetSecurityHandler());
  if (!m_pFileKeySource) return FALSE;
  m_pFileKeyEncrypt = dict->Clone(TRUE);
  pdf_array* id = source->GetIDArray();
  m_FileKeyID = id ? id->GetString(0) : vx_string();
  return m_pFileKeyEncrypt != nullptr;
}

// ---------------------------------------------------------------------------
// Password
// ---------------------------------------------------------------------------
void pdf_parser::SetPassword(const char* password) {
  SetPassword(vx_stringc(password ? password : ""));
}

void pdf_parser::SetPassword(const vx_stringc& password) {
  WipePassword();
  m_Password = vx_string(password.GetCStr(), password.GetLength());
  m_bPasswordWiped = FALSE;
}

// Zeroes the password's bytes where they are stored (also for any copy that
// shares the block) and drops it.
void pdf_parser::WipePassword() {
  int len = m_Password.GetLength();
  if (len) {
    volatile char* p = const_cast<volatile char*>(m_Password.c_str());
    for (int i = 0; i < len; i++) p[i] = 0;
  }
  m_Password = vx_string();
}

// ---------------------------------------------------------------------------
// Known offsets
// ---------------------------------------------------------------------------
void pdf_parser::AddKnownOffset(int offset) { m_SortedOffset.Add(offset); }

void pdf_parser::SortKnownOffsets() {
  int n = m_SortedOffset.GetSize();
  if (!n) return;
  int* p = m_SortedOffset.GetData();
  std::sort(p, p + n);
  int* end = std::unique(p, p + n);
  m_SortedOffset.SetSize((int)(end - p));
}

// Index of the offset in the sorted known offsets, or -1.
int pdf_parser::FindKnownOffset(int offset) const {
  int n = m_SortedOffset.GetSize();
  const int* p = m_SortedOffset.GetData();
  const int* it = std::lower_bound(p, p + n, offset);
  if (it == p + n || *it != offset) return -1;
  return (int)(it - p);
}

VX_BOOL pdf_parser::ResetArrays(uint32_t size) {
  m_CrossRef.SetSize(0);
  m_V5Type.SetSize(0);
  m_ObjVersion.SetSize(0);
  m_Decided.SetSize(0);
  m_MemberIndex.SetSize(0);
  m_Sections.clear();
  return GrowArrays(size);
}

VX_BOOL pdf_parser::GrowArrays(uint32_t size) {
  if (size > (uint32_t)kMaxObjNum + 1) return FALSE;
  if ((int)size <= m_CrossRef.GetSize() && (int)size <= m_V5Type.GetSize() &&
      (int)size <= m_ObjVersion.GetSize() && (int)size <= m_Decided.GetSize() &&
      (int)size <= m_MemberIndex.GetSize())
    return TRUE;
  // Grow by half again at least, so that a stream of growing numbers stays linear.
  int target = (int)size;
  int cur = m_CrossRef.GetSize();
  if (target < cur + cur / 2) target = std::min(cur + cur / 2, kMaxObjNum + 1);
  if (target < (int)size) target = (int)size;
  if (m_CrossRef.GetSize() < target && !m_CrossRef.SetSize(target)) return FALSE;
  if (m_V5Type.GetSize() < target && !m_V5Type.SetSize(target)) return FALSE;
  if (m_ObjVersion.GetSize() < target && !m_ObjVersion.SetSize(target)) return FALSE;
  if (m_Decided.GetSize() < target && !m_Decided.SetSize(target)) return FALSE;
  if (m_MemberIndex.GetSize() < target && !m_MemberIndex.SetSize(target)) return FALSE;
  return TRUE;
}

void pdf_parser::SetObjectEntry(uint32_t objnum, int offset, uint8_t type) {
  if (!GrowArrays(objnum + 1)) return;
  m_CrossRef[(int)objnum] = offset;
  m_V5Type[(int)objnum] = type;
}

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------
int pdf_parser::StartParse(const char* path, int reparse) {
  vxi_stream_reader* input = vxi_stream_reader::CreateFileStreamReader(path);
  if (!input) return PDFPARSE_ERROR_FILE;
  return StartParse(input, reparse, 1);
}

int pdf_parser::StartParse(const wchar_t* path, int reparse) {
  vxi_stream_reader* input = vxi_stream_reader::CreateFileStreamReader(path);
  if (!input) return PDFPARSE_ERROR_FILE;
  return StartParse(input, reparse, 1);
}

int pdf_parser::StartParse(const unsigned char* data, unsigned size, int reparse) {
  vxi_stream_reader* input =
      vxi_stream_reader::CreateMemoryStreamReader(const_cast<unsigned char*>(data), size, 0);
  if (!input) return PDFPARSE_ERROR_FORMAT;
  return StartParse(input, reparse, 1);
}

int pdf_parser::StartParse(vxi_stream_reader* input, int reparse, int owns_input) {
  int result = StartParseInternal(input, reparse, owns_input);
  // A borrowed key serves one parse; the handler made from it keeps it.
  DropFileKeySource();
  // Whatever the outcome, the password has served once the handler has
  // checked it: keep it only where a wrong password may be corrected by
  // the caller (the password and handler failures).
  if (result == PDFPARSE_ERROR_SUCCESS && m_pSecurityHandler) {
    WipePassword();
    m_bPasswordWiped = TRUE;
  }
  return result;
}

// Drops every object the table loaded from the file, so that nothing keeps
// data read under cross-reference data or handlers that were replaced.
static void ReleaseLoadedObjects(pdf_document* doc, pdf_parser* parser) {
  // Cached object streams point at the stream objects released below.
  parser->ReleaseObjectStreams();
  if (!doc) return;
  vx_array_tmpl<uint32_t> numbers;
  VX_POSITION pos = doc->GetStartPosition();
  while (pos) {
    uint32_t objnum = 0;
    pdf_object* obj = nullptr;
    doc->GetNextAssoc(pos, objnum, obj);
    if (obj && obj->GetObjNum() != PDF_DELETED_OBJNUM && !obj->IsModified()) numbers.Add(objnum);
  }
  doc->m_pRootDict = nullptr;
  doc->m_pInfoDict = nullptr;
  doc->m_PageList.SetSize(0);
  for (int i = 0; i < numbers.GetSize(); i++) doc->ReleaseIndirectObject(numbers[i]);
}

int pdf_parser::StartParseInternal(vxi_stream_reader* input, int reparse, int owns_input) {
  CloseParser(reparse);
  m_LastXRefOffset = 0;
  m_bRebuilt = FALSE;
  m_bOwnFileRead = owns_input;
  if (!input) return PDFPARSE_ERROR_FORMAT;

  // Header: "%PDF" within the first 1024 bytes (inclusive).
  int header = -1;
  {
    int filelen = input->GetSize();
    int n = std::min(filelen, kHeaderSearch + 4);
    unsigned char buf[kHeaderSearch + 4];
    if (n >= 4 && input->ReadAt(0, buf, n)) {
      for (int p = 0; p + 4 <= n && p <= kHeaderSearch; p++) {
        if (memcmp(buf + p, "%PDF", 4) == 0) {
          header = p;
          break;
        }
      }
    }
  }
  if (header < 0) {
    if (owns_input) delete input;
    m_bOwnFileRead = 0;
    return PDFPARSE_ERROR_FORMAT;
  }
  m_Syntax.InitParser(input, header);
  // The document keeps the input as long as its objects live: its streams
  // stay windows on it.
  m_Syntax.SetFileStreamOption(1);
  m_DecodeBudget =
      std::max<uint64_t>(kMinDecodeBudget, (uint64_t)input->GetSize() * kDecodeBudgetRatio);
  uint8_t major = 0, minor = 0;
  m_Syntax.GetCharAt(5, major);
  m_Syntax.GetCharAt(7, minor);
  m_FileVersion = 10 * ((int)major - '0') + ((int)minor - '0');

  if (!reparse) m_pDocument = new pdf_document(this);

  int filelen = m_Syntax.GetFileLen() - header;
  m_Syntax.SetPos(filelen - 9);
  if (!m_Syntax.SearchWord("startxref", TRUE, FALSE, kStartXRefSearch)) {
    RebuildCrossRef();
    m_bRebuilt = TRUE;
  } else {
    AddKnownOffset(m_Syntax.GetPos());
    m_Syntax.GetNextWord();
    VX_BOOL is_number = FALSE;
    vx_string word = m_Syntax.GetNextWord(is_number);
    // A "startxref" without its number (a save cut short) is repaired by
    // the rebuild like any other broken cross-reference data.
    long long value = is_number && !word.IsEmpty() ? strtoll(word.c_str(), nullptr, 10) : -1;
    m_LastXRefOffset = value < 0 || value > 0x7FFFFFFF ? 0 : (int)value;
    if (value < 0 ||
        (!LoadAllCrossRefV4(m_LastXRefOffset) && !LoadAllCrossRefV5(m_LastXRefOffset))) {
      RebuildCrossRef();
      m_LastXRefOffset = 0;
      m_bRebuilt = TRUE;
    }
  }

  if (m_bRebuilt && !reparse) ReleaseLoadedObjects(m_pDocument, this);
  // A rebuilt file whose trailer was lost is still read when its catalog
  // can be found (FindCatalogByScan); it is then taken as unencrypted.
  if (m_bRebuilt && !m_pTrailer) m_pTrailer = new pdf_dictionary;
  int err = SetEncryptHandler();
  if (err) return err;
  if (m_bRebuilt) FindCatalogByScan();

  m_pDocument->LoadDoc();
  if (!m_pDocument->GetRoot() || m_pDocument->GetPageCount() == 0) {
    if (m_bRebuilt) {
      if (!m_pDocument->GetRoot()) return PDFPARSE_ERROR_FORMAT;
      // A rebuilt file with a catalog but no pages: the page tree itself
      // may be what was lost.
      if (RepairPageTree()) m_pDocument->LoadPages();
    } else {
      ReleaseEncryptHandler();
      if (!reparse) ReleaseLoadedObjects(m_pDocument, this);
      RebuildCrossRef();
      m_bRebuilt = TRUE;
      if (!m_pTrailer) m_pTrailer = new pdf_dictionary;
      err = SetEncryptHandler();
      if (err) return err;
      FindCatalogByScan();
      m_pDocument->LoadDoc();
      if (!m_pDocument->GetRoot()) return PDFPARSE_ERROR_FORMAT;
      if (m_pDocument->GetPageCount() == 0 && RepairPageTree()) m_pDocument->LoadPages();
    }
  }
  SortKnownOffsets();

  if (GetRootObjNum() == 0) {
    ReleaseEncryptHandler();
    if (!reparse) ReleaseLoadedObjects(m_pDocument, this);
    RebuildCrossRef();
    m_bRebuilt = TRUE;
    FindCatalogByScan();
    if (GetRootObjNum() == 0) return PDFPARSE_ERROR_FORMAT;
    err = SetEncryptHandler();
    if (err) return err;
    m_pDocument->LoadDoc();
    SortKnownOffsets();
  }

  if (reparse) m_pDocument->ReloadFileStreams();
  CheckMetadataExemption();
  return PDFPARSE_ERROR_SUCCESS;
}

void pdf_parser::CloseParser(int reparse) {
  m_bVersionUpdated = 0;
  if (!reparse) {
    delete m_pDocument;
    m_pDocument = nullptr;
  }
  // With a re-parse of an encrypted file whose password is already wiped,
  // the handlers that hold the file key stay for the new parse; the trailer
  // that may hold their encryption dictionary stays alive with them.
  if (reparse && m_bPasswordWiped && m_pSecurityHandler) {
    m_pKeptSecurityHandler = m_pSecurityHandler;
    m_pKeptCryptHandler = m_Syntax.GetCryptoHandler();
    m_pKeptEncryptDict = m_pEncryptDict;
    m_pSecurityHandler = nullptr;
    m_Syntax.SetEncrypt(nullptr);
    if (m_pTrailer) m_RetiredTrailers.Add(m_pTrailer);
    m_pTrailer = nullptr;
  }
  if (m_pTrailer) m_pTrailer->Destroy();
  m_pTrailer = nullptr;
  ReleaseEncryptHandler();
  m_pEncryptDict = nullptr;
  if (!reparse) {
    delete m_pKeptCryptHandler;
    delete m_pKeptSecurityHandler;
    m_pKeptCryptHandler = nullptr;
    m_pKeptSecurityHandler = nullptr;
    m_pKeptEncryptDict = nullptr;
    for (int i = 0; i < m_RetiredTrailers.GetSize(); i++) m_RetiredTrailers[i]->Destroy();
    m_RetiredTrailers.SetSize(0);
  }
  vxi_stream_reader* input = m_Syntax.GetFileAccess();
  if (input && m_bOwnFileRead) delete input;
  m_Syntax.InitParser(nullptr, 0);
  ReleaseObjectStreams();
  m_CrossRef.SetSize(0);
  m_V5Type.SetSize(0);
  m_SortedOffset.SetSize(0);
  m_ObjVersion.SetSize(0);
  m_Decided.SetSize(0);
  m_MemberIndex.SetSize(0);
  m_Sections.clear();
  m_RefusedStreams.clear();
  for (int i = 0; i < m_Trailers.GetSize(); i++) m_Trailers[i]->Destroy();
  m_Trailers.SetSize(0);
  m_bXRefStream = 0;
}

// ---------------------------------------------------------------------------
// Classic cross-reference tables
// ---------------------------------------------------------------------------
static void InsertFront(vx_array_tmpl<int>& array, int value) {
  int* slot = (int*)array.InsertSpaceAt(0, 1);
  if (slot) *slot = value;
}

static VX_BOOL LoadOlderTables(pdf_parser* parser, int offset, vx_ptr2ptr_map& visited);

VX_BOOL pdf_parser::LoadAllCrossRefV4(int offset) {
  if (!LoadCrossRefV4(offset, 0, TRUE, FALSE)) return FALSE;
  pdf_dictionary* trailer = LoadTrailerV4();
  if (!trailer) return FALSE;
  if (m_pTrailer) m_pTrailer->Destroy();
  m_pTrailer = trailer;
  pdf_object* size_obj = trailer->GetElementValue("Size");
  if (!size_obj || size_obj->GetType() != PDFOBJ_NUMBER) return FALSE;
  int size = size_obj->GetInteger();
  if (size < 1 || size > kMaxV4Size) return FALSE;
  if (!ResetArrays((uint32_t)size)) return FALSE;

  vx_array_tmpl<int> sections;
  vx_array_tmpl<int> streams;
  sections.Add(offset);
  pdf_object* xrefstm = trailer->GetElementValue("XRefStm");
  streams.Add(xrefstm && xrefstm->GetType() == PDFOBJ_NUMBER ? xrefstm->GetInteger() : 0);
  pdf_object* prev_obj = trailer->GetElementValue("Prev");
  if (prev_obj && prev_obj->GetType() != PDFOBJ_NUMBER) return FALSE;
  int prev = prev_obj ? prev_obj->GetInteger() : 0;
  if (prev == offset) return FALSE;
  // Every section is read once: a Prev chain that comes back to a section
  // already visited is refused like one that names itself.
  vx_ptr2ptr_map visited(10);
  visited.SetAt(Slot((uint32_t)offset), Slot(1));
  // A file with cross-reference streams updated with a classic table: the
  // older sections are streams, read under the tables below.
  int older_streams = 0;
  while (prev) {
    void* seen = nullptr;
    if (visited.Lookup(Slot((uint32_t)prev), seen)) return FALSE;
    visited.SetAt(Slot((uint32_t)prev), Slot(1));
    m_Syntax.SetPos(prev);
    if (m_Syntax.GetKeyword() != "xref") {
      older_streams = prev;
      break;
    }
    InsertFront(sections, prev);
    LoadCrossRefV4(prev, 0, TRUE, FALSE);
    pdf_dictionary* older = LoadTrailerV4();
    if (!older) return FALSE;
    m_Trailers.Add(older);
    pdf_object* older_prev = older->GetElementValue("Prev");
    if (older_prev && older_prev->GetType() != PDFOBJ_NUMBER) return FALSE;
    int next = older_prev ? older_prev->GetInteger() : 0;
    if (next == prev) return FALSE;
    InsertFront(streams, older->GetInteger("XRefStm"));
    prev = next;
  }
  // Streams fill entries newest first; the tables then override them. A
  // stream whose Prev is a table again (a file of tables updated once with
  // a stream, then with tables) reads those older tables under itself.
  while (older_streams) {
    int next = 0;
    if (!LoadCrossRefV5(older_streams, next, FALSE)) {
      if (older_streams == prev) return FALSE;
      if (!LoadOlderTables(this, older_streams, visited)) return LoadChainOfAnyForm(offset);
      break;
    }
    void* seen = nullptr;
    if (!next || visited.Lookup(Slot((uint32_t)next), seen)) break;
    visited.SetAt(Slot((uint32_t)next), Slot(1));
    older_streams = next;
  }
  for (int i = 0; i < sections.GetSize(); i++) {
    if (!LoadCrossRefV4(sections[i], streams[i], FALSE, i == 0)) return FALSE;
  }
  return TRUE;
}

// Reads a decimal number from at most `len` bytes (leading spaces skipped).
static int EntryNumber(const uint8_t* p, int len) {
  int i = 0;
  while (i < len && p[i] == ' ') i++;
  long long v = 0;
  for (; i < len && p[i] >= '0' && p[i] <= '9'; i++) {
    v = v * 10 + (p[i] - '0');
    if (v > 0x7FFFFFFF) return 0x7FFFFFFF;
  }
  return (int)v;
}

VX_BOOL pdf_parser::LoadCrossRefV4(int offset, int stream_offset, VX_BOOL skip, VX_BOOL first) {
  if (offset < 0) return FALSE;
  m_Syntax.SetPos(offset);
  if (m_Syntax.GetKeyword() != "xref") return FALSE;
  AddKnownOffset(offset);
  if (stream_offset) AddKnownOffset(stream_offset);
  bool first_entry = first;
  uint8_t* block = nullptr;
  VX_BOOL result = TRUE;
  // What this table names: an in-use entry's offset, -1 for a free one.
  // Of a number named twice the first entry holds, as other readers take
  // it, and the section is marked ambiguous for it.
  std::unordered_map<uint32_t, int> named;
  pdf_xref_section_info info;
  info.offset = offset;
  info.stream_offset = stream_offset;
  for (;;) {
    int saved = m_Syntax.GetPos();
    VX_BOOL is_number = FALSE;
    vx_string word = m_Syntax.GetNextWord(is_number);
    if (word.IsEmpty()) {
      result = FALSE;
      break;
    }
    if (!is_number) {
      m_Syntax.SetPos(saved);
      if (stream_offset && !skip) {
        // A hybrid section: an object its table does not name (or names
        // free) is looked up in its stream before any older section.
        int ignored = 0;
        result = LoadStreamSection(stream_offset, ignored, FALSE, &named, &info);
      }
      break;
    }
    long long start = strtoll(word.c_str(), nullptr, 10);
    if (start < 0 || start > kMaxV4Start) {
      result = FALSE;
      break;
    }
    word = m_Syntax.GetNextWord(is_number);
    long long count = is_number ? strtoll(word.c_str(), nullptr, 10) : -1;
    // (strtoll gives LLONG_MAX for a count too long to read: compared so
    // that nothing overflows.)
    if (count < 0 || count > kMaxObjNum - start) {
      result = FALSE;
      break;
    }
    m_Syntax.ToNextWord();
    int entries_start = m_Syntax.GetPos();
    if ((long long)entries_start + count * 20 > 0x7FFFFFFF) {
      result = FALSE;
      break;
    }
    if (!skip && count > 0) {
      if (!block) block = (uint8_t*)VX_AllocMemory(kV4Block * 20);
      if (!block) {
        result = FALSE;
        break;
      }
      for (long long done = 0; done < count && result;) {
        int n = (int)std::min<long long>(kV4Block, count - done);
        m_Syntax.SetPos(entries_start + (int)done * 20);
        if (!m_Syntax.ReadBlock(block, (uint32_t)n * 20)) {
          result = FALSE;
          break;
        }
        for (int k = 0; k < n; k++) {
          const uint8_t* e = block + k * 20;
          uint32_t objnum = (uint32_t)(start + done + k);
          bool head = first_entry;
          first_entry = false;
          // The head of the free list is object 0 whatever the subsection says.
          if (e[17] == 'f' && head) objnum = 0;
          if (objnum && named.count(objnum)) {
            info.ambiguous.push_back(objnum);
            continue;
          }
          if (objnum) info.named.push_back(objnum);
          if (e[17] == 'f') {
            named[objnum] = -1;
            SetObjectEntry(objnum, 0, PDFOBJTYPE_FREE);
            continue;
          }
          int off = EntryNumber(e, 10);
          if (off == 0) {
            for (int c = 0; c < 10; c++) {
              if (e[c] < '0' || e[c] > '9') {
                result = FALSE;
                break;
              }
            }
            if (!result) break;
          }
          int gen = EntryNumber(e + 11, 5);
          named[objnum] = off;
          SetObjectEntry(objnum, off, PDFOBJTYPE_FILE);
          if (GrowArrays(objnum + 1)) m_ObjVersion[(int)objnum] = (uint16_t)gen;
          if (gen > 0) m_bVersionUpdated = 1;
          AddKnownOffset(off);
        }
        done += n;
      }
      if (!result) break;
    }
    first_entry = false;
    m_Syntax.SetPos(entries_start + (int)count * 20);
  }
  if (block) VX_FreeMemory(block);
  if (!skip) m_Sections.push_back(std::move(info));
  return result;
}

pdf_dictionary* pdf_parser::LoadTrailerV4() {
  if (m_Syntax.GetKeyword() != "trailer") return nullptr;
  pdf_object* obj = m_Syntax.GetObject(m_pDocument, 0, 0, 0, nullptr);
  if (!obj) return nullptr;
  if (obj->GetType() != PDFOBJ_DICTIONARY) {
    obj->Destroy();
    return nullptr;
  }
  return static_cast<pdf_dictionary*>(obj);
}

// ---------------------------------------------------------------------------
// Cross-reference streams
// ---------------------------------------------------------------------------
// An update written as cross-reference streams over a file whose own
// sections are classic tables: the stream's Prev names a table. Reads that
// table chain (oldest first, as LoadAllCrossRefV4 does) under the entries
// the newer streams already set, which win.
static VX_BOOL LoadOlderTables(pdf_parser* parser, int offset, vx_ptr2ptr_map& visited) {
  pdf_syntax_parser& syntax = parser->m_Syntax;
  syntax.SetPos(offset);
  if (syntax.GetKeyword() != "xref") return FALSE;
  std::vector<int> sections, streams;
  int prev = offset;
  while (prev) {
    void* seen = nullptr;
    if (prev != offset && visited.Lookup(Slot((uint32_t)prev), seen)) return FALSE;
    visited.SetAt(Slot((uint32_t)prev), Slot(1));
    if (!parser->LoadCrossRefV4(prev, 0, TRUE, FALSE)) return FALSE;
    pdf_dictionary* trailer = parser->LoadTrailerV4();
    if (!trailer) return FALSE;
    parser->m_Trailers.Add(trailer);
    sections.insert(sections.begin(), prev);
    streams.insert(streams.begin(), trailer->GetInteger("XRefStm"));
    pdf_object* prev_obj = trailer->GetElementValue("Prev");
    if (prev_obj && prev_obj->GetType() != PDFOBJ_NUMBER) return FALSE;
    prev = prev_obj ? prev_obj->GetInteger() : 0;
  }
  int size = parser->m_V5Type.GetSize();
  pdf_xref_column<int> newer_offset;
  pdf_xref_column<uint8_t> newer_type;
  pdf_xref_column<uint16_t> newer_gen;
  pdf_xref_column<uint32_t> newer_place;
  pdf_xref_column<uint8_t> newer_decided;
  std::swap(newer_offset, parser->m_CrossRef);
  std::swap(newer_type, parser->m_V5Type);
  std::swap(newer_gen, parser->m_ObjVersion);
  std::swap(newer_place, parser->m_MemberIndex);
  std::swap(newer_decided, parser->m_Decided);
  parser->m_CrossRef.SetSize(newer_offset.GetSize());
  parser->m_V5Type.SetSize(size);
  parser->m_ObjVersion.SetSize(newer_gen.GetSize());
  parser->m_MemberIndex.SetSize(newer_place.GetSize());
  parser->m_Decided.SetSize(newer_decided.GetSize());
  for (size_t i = 0; i < sections.size(); i++) {
    if (!parser->LoadCrossRefV4(sections[i], streams[i], FALSE, i == 0)) return FALSE;
  }
  // What the newer streams decided holds, a free entry too; an object
  // stream they only pointed into keeps the older sections' place for it.
  auto overlay = [&](int i) {
    bool decided = i < newer_decided.GetSize() && newer_decided[i];
    if (!decided && newer_type[i] != PDFOBJTYPE_OBJSTM) return;
    if (!decided) {
      if (parser->m_V5Type[i] == PDFOBJTYPE_FREE) parser->m_CrossRef[i] = newer_offset[i];
      parser->m_V5Type[i] = PDFOBJTYPE_OBJSTM;
      return;
    }
    parser->m_CrossRef[i] = newer_offset[i];
    parser->m_V5Type[i] = newer_type[i];
    parser->m_ObjVersion[i] = newer_gen[i];
    parser->m_MemberIndex[i] = newer_place[i];
  };
  for (int i = newer_type.NextPresent(0); i < size; i = newer_type.NextPresent(i + 1)) overlay(i);
  for (int i = newer_decided.NextPresent(0); i < size && i < newer_decided.GetSize();
       i = newer_decided.NextPresent(i + 1)) {
    if (i < newer_type.GetSize() && newer_type[i] == PDFOBJTYPE_FREE) overlay(i);
  }
  std::swap(newer_decided, parser->m_Decided);
  return TRUE;
}

VX_BOOL pdf_parser::LoadAllCrossRefV5(int offset) {
  int prev = 0;
  if (!LoadCrossRefV5(offset, prev, TRUE)) return FALSE;
  // Every stream is read once, so a Prev chain with a cycle ends.
  vx_ptr2ptr_map visited(10);
  visited.SetAt(Slot((uint32_t)offset), Slot(1));
  while (prev) {
    void* seen = nullptr;
    if (visited.Lookup(Slot((uint32_t)prev), seen)) break;
    visited.SetAt(Slot((uint32_t)prev), Slot(1));
    int next = 0;
    if (!LoadCrossRefV5(prev, next, FALSE)) {
      if (!LoadOlderTables(this, prev, visited)) {
        if (!LoadChainOfAnyForm(offset)) return FALSE;
      }
      break;
    }
    prev = next;
  }
  m_ObjectStreamMap.InitHashTable(101, TRUE);
  m_bXRefStream = 1;
  return TRUE;
}

VX_BOOL pdf_parser::LoadChainOfAnyForm(int offset) {
  // The chain, newest first: each section's offset, its kind and a
  // table's XRefStm; the trailers in that order.
  struct section {
    int offset;
    bool table;
    int stream;
  };
  std::vector<section> chain;
  for (int i = 0; i < m_Trailers.GetSize(); i++) m_Trailers[i]->Destroy();
  m_Trailers.SetSize(0);
  std::unordered_set<int> seen;
  pdf_dictionary* newest = nullptr;
  auto fail = [&]() {
    if (newest) newest->Destroy();
    return FALSE;
  };
  for (int at = offset; at > 0 && seen.insert(at).second;) {
    m_Syntax.SetPos(at);
    section s = {at, false, 0};
    pdf_dictionary* trailer = nullptr;
    if (m_Syntax.GetKeyword() == "xref") {
      if (!LoadCrossRefV4(at, 0, TRUE, FALSE)) return fail();
      trailer = LoadTrailerV4();
      s.table = true;
      if (trailer) s.stream = trailer->GetInteger("XRefStm");
    } else {
      pdf_object* obj = ParseIndirectObjectAt(m_pDocument, at, 0, nullptr, nullptr);
      if (obj && obj->GetType() == PDFOBJ_STREAM && static_cast<pdf_stream*>(obj)->GetDict())
        trailer =
            static_cast<pdf_dictionary*>(static_cast<pdf_stream*>(obj)->GetDict()->Clone(FALSE));
      if (obj) obj->Destroy();
    }
    if (!trailer) return fail();
    chain.push_back(s);
    pdf_object* prev = trailer->GetElementValue("Prev");
    at = prev && prev->GetType() == PDFOBJ_NUMBER ? prev->GetInteger() : 0;
    if (!newest)
      newest = trailer;
    else
      m_Trailers.Add(trailer);
  }
  if (!newest) return FALSE;
  int size = newest->GetInteger("Size");
  if (size < 1 || size > kMaxObjNum) return fail();
  if (m_pTrailer) m_pTrailer->Destroy();
  m_pTrailer = newest;
  newest = nullptr;
  if (!ResetArrays((uint32_t)size)) return FALSE;
  // Oldest first, each section over the older ones; a stream's entries as
  // a table's, free ones included.
  const std::unordered_map<uint32_t, int> none;
  const int trailers = m_Trailers.GetSize();
  for (size_t k = chain.size(); k-- > 0;) {
    VX_BOOL ok;
    if (chain[k].table) {
      ok = LoadCrossRefV4(chain[k].offset, chain[k].stream, FALSE, k + 1 == chain.size());
    } else {
      int ignored = 0;
      ok = LoadStreamSection(chain[k].offset, ignored, FALSE, &none, nullptr);
    }
    if (!ok) return FALSE;
    // Loading added the streams' dictionaries as trailers: the chain's
    // trailers are already listed.
    while (m_Trailers.GetSize() > trailers) {
      m_Trailers[m_Trailers.GetSize() - 1]->Destroy();
      m_Trailers.RemoveAt(m_Trailers.GetSize() - 1);
    }
  }
  return TRUE;
}

static uint32_t ReadField(const uint8_t* p, int width) {
  uint32_t v = 0;
  for (int i = 0; i < width; i++) v = (v << 8) | p[i];
  return v;
}

VX_BOOL pdf_parser::LoadCrossRefV5(int offset, int& prev, VX_BOOL main) {
  return LoadStreamSection(offset, prev, main, nullptr, nullptr);
}

VX_BOOL pdf_parser::LoadStreamSection(int offset, int& prev, VX_BOOL main,
                                      const std::unordered_map<uint32_t, int>* table,
                                      pdf_xref_section_info* info) {
  prev = 0;
  if (offset < 0) return FALSE;
  pdf_object* obj = ParseIndirectObjectAt(m_pDocument, offset, 0, nullptr, nullptr);
  if (!obj) return FALSE;
  if (obj->GetType() != PDFOBJ_STREAM) {
    obj->Destroy();
    return FALSE;
  }
  pdf_stream* stream = static_cast<pdf_stream*>(obj);
  pdf_dictionary* dict = stream->GetDict();
  pdf_xref_section_info own;
  own.offset = offset;
  pdf_xref_section_info& named = info ? *info : own;
  VX_BOOL ok = FALSE;
  do {
    if (!dict) break;
    prev = dict->GetInteger("Prev");
    int size = dict->GetInteger("Size");
    if (size < 0 || size > kMaxObjNum) break;
    if (main) {
      if (m_pTrailer) m_pTrailer->Destroy();
      m_pTrailer = static_cast<pdf_dictionary*>(dict->Clone(FALSE));
      if (!ResetArrays((uint32_t)size)) break;
    } else {
      m_Trailers.Add(static_cast<pdf_dictionary*>(dict->Clone(FALSE)));
    }
    vx_array_tmpl<int> index;
    pdf_array* index_array = dict->GetArray("Index");
    if (index_array) {
      for (int i = 0; i + 1 < index_array->GetCount(); i += 2) {
        index.Add(index_array->GetInteger(i));
        index.Add(index_array->GetInteger(i + 1));
      }
    } else {
      index.Add(0);
      index.Add(size);
    }
    pdf_array* w = dict->GetArray("W");
    if (!w || w->GetCount() < 3) break;
    int widths[3] = {0, 0, 0};
    long long total = 0;
    bool bad = false;
    for (int i = 0; i < w->GetCount(); i++) {
      int v = w->GetInteger(i);
      if (v < 0 || v > 32) bad = true;
      if (i < 3) widths[i] = v;
      total += v;
    }
    if (bad || total == 0 || total > 1024) break;
    int width = (int)total;
    pdf_stream_acc acc;
    acc.LoadAllData(stream, FALSE, 0, FALSE, DecodeAllowance());
    SpendDecode(acc.GetSize());
    const uint8_t* data = acc.GetData();
    uint64_t data_size = acc.GetSize();
    uint64_t consumed = 0;
    bool failed = false;
    int types_size = m_V5Type.GetSize();
    // Numbers this stream named already: of a number named twice the first
    // entry holds.
    std::unordered_set<uint32_t> seen;
    for (int s = 0; s + 1 < index.GetSize() && !failed; s += 2) {
      long long first = index[s];
      long long count = index[s + 1];
      if (first < 0 || count <= 0) continue;
      if ((consumed + (uint64_t)count) * (uint64_t)width > data_size) continue;
      if (first + count > types_size) continue;
      for (long long k = 0; k < count; k++) {
        const uint8_t* e = data + (consumed + (uint64_t)k) * width;
        int objnum = (int)(first + k);
        uint32_t type = widths[0] ? ReadField(e, std::min(widths[0], 4)) : 1;
        if (widths[0] > 4) type = ReadField(e + widths[0] - 4, 4);
        const uint8_t* f2 = e + widths[0];
        uint32_t field2 =
            widths[1] > 4 ? ReadField(f2 + widths[1] - 4, 4) : ReadField(f2, widths[1]);
        const uint8_t* f3 = f2 + widths[1];
        uint32_t field3 =
            widths[2] > 4 ? ReadField(f3 + widths[2] - 4, 4) : ReadField(f3, widths[2]);
        if (objnum && !seen.insert((uint32_t)objnum).second) {
          named.ambiguous.push_back((uint32_t)objnum);
          continue;
        }
        if (objnum && type <= 2) named.named.push_back((uint32_t)objnum);
        if (type > 2) continue;  // reserved: as if absent
        bool apply;
        if (table) {
          auto in_table = table->find((uint32_t)objnum);
          if (in_table == table->end()) {
            apply = true;
          } else if (in_table->second < 0) {
            // The usual hybrid form: free in the table for older readers,
            // defined in the stream.
            apply = type != 0;
          } else {
            apply = false;
            bool agrees = type == 0 || (type == 1 && (int)field2 == in_table->second);
            if (!agrees) named.ambiguous.push_back((uint32_t)objnum);
          }
        } else {
          apply = !m_Decided[objnum];
          m_Decided[objnum] = 1;
        }
        if (!apply) continue;
        uint8_t current = m_V5Type[objnum];
        // An object stream that a newer entry points into takes only its
        // own place from this one.
        if (current == PDFOBJTYPE_OBJSTM && type != 1) continue;
        if (type == 2 && field2 >= (uint32_t)types_size) {
          failed = true;
          break;
        }
        if (type == 0) {
          m_V5Type[objnum] = PDFOBJTYPE_FREE;
          m_CrossRef[objnum] = 0;
          m_MemberIndex[objnum] = 0;
        } else if (type == 1) {
          // An object stream named by a newer entry keeps that mark.
          if (current != PDFOBJTYPE_OBJSTM) m_V5Type[objnum] = PDFOBJTYPE_FILE;
          m_CrossRef[objnum] = (int)field2;
          m_MemberIndex[objnum] = 0;
          AddKnownOffset((int)field2);
          if (field3 > 0) m_bVersionUpdated = 1;
        } else {
          m_V5Type[objnum] = PDFOBJTYPE_OBJSTM_MEMBER;
          m_CrossRef[objnum] = (int)field2;
          m_MemberIndex[objnum] = field3 < 0xFFFFFFFFu ? field3 + 1 : 0;
          m_V5Type[(int)field2] = PDFOBJTYPE_OBJSTM;
        }
      }
      consumed += (uint64_t)count;
    }
    if (failed) break;
    ok = TRUE;
  } while (false);
  stream->Destroy();
  if (ok && !info) m_Sections.push_back(std::move(own));
  return ok;
}

// ---------------------------------------------------------------------------
// Security
// ---------------------------------------------------------------------------
void pdf_parser::ReleaseEncryptHandler() {
  delete m_Syntax.GetCryptoHandler();
  delete m_pSecurityHandler;
  m_Syntax.SetEncrypt(nullptr);
  m_pSecurityHandler = nullptr;
}

int pdf_parser::SetEncryptHandler() {
  ReleaseEncryptHandler();
  m_pEncryptDict = nullptr;
  if (!m_pTrailer) return PDFPARSE_ERROR_FORMAT;
  pdf_object* encrypt = m_pTrailer->GetElementValue("Encrypt");
  if (!encrypt) return PDFPARSE_ERROR_SUCCESS;
  pdf_dictionary* dict = nullptr;
  if (encrypt->GetType() == PDFOBJ_DICTIONARY)
    dict = static_cast<pdf_dictionary*>(encrypt);
  else if (encrypt->GetType() == PDFOBJ_STREAM)
    dict = static_cast<pdf_stream*>(encrypt)->GetDict();
  if (!dict) return PDFPARSE_ERROR_SUCCESS;
  m_pEncryptDict = dict;
  // A re-parse after the password was wiped reuses the handlers that hold
  // the file key, as long as the encryption has not changed.
  if (m_bPasswordWiped && m_pKeptSecurityHandler) {
    pdf_securityhandler* kept = m_pKeptSecurityHandler;
    pdf_crypthandler* kept_crypt = m_pKeptCryptHandler;
    bool same = m_pKeptEncryptDict && m_pKeptEncryptDict->IsIdentical(dict);
    m_pKeptSecurityHandler = nullptr;
    m_pKeptCryptHandler = nullptr;
    m_pKeptEncryptDict = nullptr;
    if (same) {
      m_pSecurityHandler = kept;
      m_Syntax.SetEncrypt(kept_crypt);
      return PDFPARSE_ERROR_SUCCESS;
    }
    delete kept_crypt;
    delete kept;
    return PDFPARSE_ERROR_PASSWORD;
  }
  vx_string filter = dict->GetString("Filter");
  pdf_securityhandler* handler = nullptr;
  int failure = PDFPARSE_ERROR_HANDLER;
  if (m_pFileKeySource) {
    // Another revision's key fits only the same encryption; revisions 2 to
    // 4 also derive it from the first file identifier.
    pdf_array* id = GetIDArray();
    bool same =
        m_pFileKeyEncrypt && m_pFileKeyEncrypt->IsIdentical(dict) &&
        (dict->GetInteger("R") >= 5 || (id ? id->GetString(0) : vx_string()) == m_FileKeyID);
    if (!same) return PDFPARSE_ERROR_PASSWORD;
    handler = PDF_CreateKeyedSecurityHandler(m_pFileKeySource);
    failure = PDFPARSE_ERROR_PASSWORD;
  } else if (filter == "Standard") {
    handler = PDF_CreateStandardSecurityHandler();
    failure = PDFPARSE_ERROR_PASSWORD;
  } else if (filter == "Adobe.PubSec") {
    handler = PDF_CreatePubKeyHandler(nullptr);
    failure = PDFPARSE_ERROR_CERT;
  } else {
    pdf_module_mgr* mgr = pdf_module_mgr::Get();
    if (mgr) {
      handler = mgr->CreateSecurityHandler(filter);
      if (!handler && mgr->GetSecurityHandlerLoader()) {
        mgr->GetSecurityHandlerLoader()(filter.c_str());
        handler = mgr->CreateSecurityHandler(filter);
      }
    }
  }
  if (!handler) return PDFPARSE_ERROR_HANDLER;
  if (!handler->OnInit(this, dict)) {
    delete handler;
    return failure;
  }
  m_pSecurityHandler = handler;
  pdf_crypthandler* crypt = handler->CreateCryptoHandler();
  if (!crypt) return PDFPARSE_ERROR_HANDLER;
  if (!crypt->Init(dict, handler)) {
    delete crypt;
    return PDFPARSE_ERROR_HANDLER;
  }
  m_Syntax.SetEncrypt(crypt);
  return PDFPARSE_ERROR_SUCCESS;
}

int pdf_parser::SetSecurityHandler(pdf_securityhandler* handler) {
  VX_ASSERT(m_pSecurityHandler == nullptr);
  m_pSecurityHandler = handler;
  pdf_crypthandler* crypt = handler ? handler->CreateCryptoHandler() : nullptr;
  if (!crypt) return 0;
  m_Syntax.SetEncrypt(crypt);
  return crypt->Init(nullptr, handler);
}

uint32_t pdf_parser::GetPermissions() const {
  if (m_pSecurityHandler) return m_pSecurityHandler->GetPermissions();
  return 0xFFFFFFFFu;
}

VX_BOOL pdf_parser::IsOwner() const {
  if (m_pSecurityHandler) return m_pSecurityHandler->IsOwner();
  return TRUE;
}

// The metadata stream of an encrypted file is decrypted like every stream
// unless the encryption dictionary says EncryptMetadata false. Files written
// by earlier versions of this system kept it unencrypted in either case: when
// the decrypted stream is not XML but the stored bytes are, the stored bytes
// are read.
static bool LooksLikeXML(const pdf_stream_acc& acc) {
  const uint8_t* p = acc.GetData();
  uint32_t n = acc.GetSize();
  uint32_t i = 0;
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) i = 3;
  while (i < n && (p[i] == ' ' || p[i] == '\t' || p[i] == '\r' || p[i] == '\n')) i++;
  return i < n && p[i] == '<';
}

void pdf_parser::CheckMetadataExemption() {
  m_Syntax.SetExemptObjNum(0);
  if (!m_pSecurityHandler || !m_pDocument || !m_pDocument->GetRoot()) return;
  pdf_object* ref = m_pDocument->GetRoot()->GetElement("Metadata");
  if (!ref || ref->GetType() != PDFOBJ_REFERENCE) return;
  uint32_t objnum = static_cast<pdf_reference*>(ref)->GetRefObjNum();
  if (!objnum) return;
  if (!m_pSecurityHandler->IsMetadataEncrypted()) {
    m_Syntax.SetExemptObjNum(objnum);
    m_pDocument->ReleaseIndirectObject(objnum);
    return;
  }
  pdf_object* obj = m_pDocument->GetIndirectObject(objnum);
  if (!obj || obj->GetType() != PDFOBJ_STREAM) return;
  pdf_stream_acc decrypted;
  decrypted.LoadAllData(static_cast<pdf_stream*>(obj), FALSE, 0, FALSE);
  if (decrypted.GetSize() == 0 || LooksLikeXML(decrypted)) return;
  m_Syntax.SetExemptObjNum(objnum);
  m_pDocument->ReleaseIndirectObject(objnum);
  obj = m_pDocument->GetIndirectObject(objnum);
  bool plain = false;
  if (obj && obj->GetType() == PDFOBJ_STREAM) {
    pdf_stream_acc stored;
    stored.LoadAllData(static_cast<pdf_stream*>(obj), FALSE, 0, FALSE);
    plain = LooksLikeXML(stored);
  }
  if (!plain) {
    m_Syntax.SetExemptObjNum(0);
    m_pDocument->ReleaseIndirectObject(objnum);
  }
}

// ---------------------------------------------------------------------------
// Trailer queries
// ---------------------------------------------------------------------------
static uint32_t RefNum(pdf_dictionary* trailer, const char* key) {
  if (!trailer) return 0;
  pdf_object* obj = trailer->GetElement(key);
  if (!obj || obj->GetType() != PDFOBJ_REFERENCE) return 0;
  return static_cast<pdf_reference*>(obj)->GetRefObjNum();
}

uint32_t pdf_parser::GetRootObjNum() { return RefNum(m_pTrailer, "Root"); }

uint32_t pdf_parser::GetInfoObjNum() { return RefNum(m_pTrailer, "Info"); }

pdf_array* pdf_parser::GetIDArray() {
  if (!m_pTrailer) return nullptr;
  pdf_object* id = m_pTrailer->GetElement("ID");
  if (!id) return nullptr;
  if (id->GetType() == PDFOBJ_REFERENCE) {
    uint32_t objnum = static_cast<pdf_reference*>(id)->GetRefObjNum();
    pdf_object* target = ParseIndirectObject(nullptr, objnum, nullptr);
    if (!target) return nullptr;
    m_pTrailer->SetAt("ID", target);
    id = target;
  }
  return id->GetType() == PDFOBJ_ARRAY ? static_cast<pdf_array*>(id) : nullptr;
}

// ---------------------------------------------------------------------------
// Saving over the opened file
// ---------------------------------------------------------------------------
int pdf_parser::CloseFilePointer() {
  vxi_stream_reader* input = m_Syntax.GetFileAccess();
  if (!input) return (int)0xFFFFFFFF;
  return input->CloseFilePointer();
}

int pdf_parser::ResetFilePointer(const vx_wstring& path, int reparse) {
  vxi_stream_reader* input = m_Syntax.GetFileAccess();
  if (!input) return 0;
  if (!input->ResetFilePointer(path.c_str(), 0)) return 0;
  m_Syntax.InitParser(input, m_Syntax.GetHeaderOffset());
  if (!reparse) return 1;
  // The parser keeps the input across the re-parse and owns it again after.
  m_bOwnFileRead = 0;
  CloseParser(1);
  return StartParse(input, 1, 1) == PDFPARSE_ERROR_SUCCESS ? 1 : 0;
}
