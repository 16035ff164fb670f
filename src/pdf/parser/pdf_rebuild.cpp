// Rebuilding the cross-reference data of a damaged file by one scan over its
// bytes: every "N G obj" header and every trailer is found, and a
// cross-reference stream that describes the document is taken over.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_text.h"

static const int kScanBlock = 4096;
static const uint32_t kMaxRebuildObjNum = 0x1000000;

namespace {

// Reads the file block by block for the scanner; positions are relative to
// the header.
class block_reader {
 public:
  block_reader(vxi_stream_reader* input, int header, int length)
      : m_pInput(input), m_Header(header), m_Length(length), m_Start(0), m_Valid(0) {}
  // The byte at pos, or false at the end or when a block cannot be read.
  bool Get(int pos, uint8_t& ch) {
    if (pos < 0 || pos >= m_Length) return false;
    if (pos < m_Start || pos >= m_Start + m_Valid) {
      int n = std::min(kScanBlock, m_Length - pos);
      if (!m_pInput->ReadAt(m_Header + pos, m_Buf, n)) {
        m_Valid = 0;
        return false;
      }
      m_Start = pos;
      m_Valid = n;
    }
    ch = m_Buf[pos - m_Start];
    return true;
  }

 private:
  vxi_stream_reader* m_pInput;
  int m_Header;
  int m_Length;
  int m_Start;
  int m_Valid;
  uint8_t m_Buf[kScanBlock];
};

enum scan_state : int {
  kDefault = 0,
  kAfterSpace = 1,
  kObjNum = 2,
  kAfterObjNum = 3,
  kGenNum = 4,
  kAfterGenNum = 5,
  kObjKeyword = 6,
  kTrailer = 7,
  kXRef = 8,
  kComment = 9,
  kString = 10,
  kHexOrDict = 11,
  kDictOpen = 12,
  kEscape = 13,
  kWord = 14,
};

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Keys of a cross-reference stream's dictionary that describe the stream
// itself, not the document.
bool IsStreamKey(const vx_string& key) {
  static const char* const kKeys[] = {"Type",        "Size",         "Index", "W",       "Filter",
                                      "DecodeParms", "Length",       "Prev",  "XRefStm", "F",
                                      "FFilter",     "FDecodeParms", "DL"};
  for (const char* k : kKeys)
    if (key == k) return true;
  return false;
}

// Merges a trailer the scan met into the rebuilt one (takes the
// dictionary). A trailer whose Root names an object the scan did not find
// is not merged, but its Info, ID and Encrypt still fill entries the
// rebuilt trailer lacks: losing them would lose the document's metadata,
// identifier or key. With root_elsewhere (a cross-reference stream's
// dictionary) an unknown Root is taken: it may sit in an object stream,
// whose members the scan can't see; the catalog is checked afterwards.
void MergeTrailer(pdf_parser* parser, pdf_dictionary* dict, bool root_elsewhere) {
  if (!parser->m_pTrailer) {
    parser->m_pTrailer = dict;
    return;
  }
  pdf_object* root = dict->GetElement("Root");
  bool take = !root;
  if (root && root->GetType() == PDFOBJ_REFERENCE) {
    uint32_t num = static_cast<pdf_reference*>(root)->GetRefObjNum();
    bool found = num < (uint32_t)parser->m_CrossRef.GetSize() && parser->m_CrossRef[(int)num] != 0;
    take = found || root_elsewhere;
  }
  VX_POSITION p = dict->GetStartPosition();
  while (p) {
    vx_string key;
    pdf_object* value = dict->GetNextElement(p, key);
    if (!value) continue;
    if (!take &&
        ((key != "Info" && key != "ID" && key != "Encrypt") || parser->m_pTrailer->KeyExist(key)))
      continue;
    parser->m_pTrailer->SetAt(key, value->Clone(FALSE));
  }
  dict->Destroy();
}

// The trailer entries of a cross-reference stream's dictionary.
pdf_dictionary* XRefStreamTrailer(const pdf_dictionary* dict) {
  pdf_dictionary* trailer = new pdf_dictionary;
  VX_POSITION p = dict->GetStartPosition();
  while (p) {
    vx_string key;
    pdf_object* value = dict->GetNextElement(p, key);
    if (value && !IsStreamKey(key)) trailer->SetAt(key, value->Clone(FALSE));
  }
  return trailer;
}

// Whether "objnum G obj" starts at the offset.
bool HeaderAt(pdf_parser* parser, int offset, uint32_t objnum) {
  pdf_syntax_parser& syntax = parser->m_Syntax;
  int saved = syntax.GetPos();
  syntax.SetPos(offset);
  VX_BOOL is_number = FALSE;
  vx_string word = syntax.GetNextWord(is_number);
  bool ok = is_number && strtoul(word.c_str(), nullptr, 10) == objnum;
  if (ok) {
    word = syntax.GetNextWord(is_number);
    ok = is_number && syntax.GetKeyword() == "obj";
  }
  syntax.SetPos(saved);
  return ok;
}

// A cross-reference stream taken over by the rebuild may give offsets that
// no longer hold their objects (bytes inserted before them): where the scan
// found the object elsewhere, the scan's place is kept.
void KeepScannedOffsets(pdf_parser* parser, const pdf_xref_column<int>& scanned,
                        const pdf_xref_column<uint16_t>& scanned_gen) {
  int n = std::min({scanned.GetSize(), scanned_gen.GetSize(), parser->m_CrossRef.GetSize(),
                    parser->m_V5Type.GetSize(), parser->m_ObjVersion.GetSize()});
  for (int i = parser->m_V5Type.NextPresent(1); i < n; i = parser->m_V5Type.NextPresent(i + 1)) {
    uint8_t type = parser->m_V5Type[i];
    if (type != PDFOBJTYPE_FILE && type != PDFOBJTYPE_OBJSTM) continue;
    int offset = parser->m_CrossRef[i];
    if (!scanned[i] || offset == scanned[i] || HeaderAt(parser, offset, (uint32_t)i)) continue;
    parser->m_CrossRef[i] = scanned[i];
    parser->m_ObjVersion[i] = scanned_gen[i];
  }
}

// Drops free entries past the highest object present, so that new objects
// are numbered right after the file's own (the arrays grow ahead while the
// scan fills them).
void TrimToLastObject(pdf_parser* parser) {
  int n = std::min(parser->m_V5Type.GetSize(), parser->m_CrossRef.GetSize());
  while (n > 1 && parser->m_V5Type[n - 1] == PDFOBJTYPE_FREE) n--;
  if (n < parser->m_CrossRef.GetSize()) parser->m_CrossRef.SetSize(n);
  if (n < parser->m_V5Type.GetSize()) parser->m_V5Type.SetSize(n);
  if (n < parser->m_ObjVersion.GetSize()) parser->m_ObjVersion.SetSize(n);
}

}  // namespace

VX_BOOL pdf_parser::RebuildCrossRef() {
  m_CrossRef.SetSize(0);
  m_V5Type.SetSize(0);
  m_SortedOffset.SetSize(0);
  m_ObjVersion.SetSize(0);
  m_Decided.SetSize(0);
  m_MemberIndex.SetSize(0);
  m_Sections.clear();
  if (m_pTrailer) m_pTrailer->Destroy();
  m_pTrailer = nullptr;
  vxi_stream_reader* input = m_Syntax.GetFileAccess();
  if (!input) return FALSE;
  int header = m_Syntax.GetHeaderOffset();
  int length = m_Syntax.GetFileLen() - header;
  block_reader reader(input, header, length);

  int state = kDefault;
  int depth = 0;
  uint32_t objnum = 0, gennum = 0;
  int obj_start = 0, gen_start = 0;
  int matched = 0;
  int endobj_match = 0;
  int last_xref = -1;
  int last_trailer = -1;
  int last_obj = -1;
  bool found_obj = false;
  static const char kObj[] = "obj";
  static const char kTrailerWord[] = "trailer";
  static const char kXRefWord[] = "xref";
  static const char kEndObj[] = "endobj";

  int pos = 0;
  while (pos < length) {
    uint8_t ch;
    if (!reader.Get(pos, ch)) break;
    bool again = false;  // process the same byte again (in state 0 unless set)
    int next_pos = pos + 1;
    switch (state) {
      case kDefault:
        if (IsDigit(ch)) {
          state = kAfterSpace;
          again = true;
        } else if (PDF_IsWhiteSpace(ch)) {
          state = kAfterSpace;
        } else if (ch == '%') {
          state = kComment;
        } else if (ch == '(') {
          depth = 1;
          state = kString;
        } else if (ch == '<') {
          state = kHexOrDict;
        } else if (ch == '\\') {
          state = kEscape;
        } else if (ch == 't') {
          state = kTrailer;
          matched = 1;
        }
        break;
      case kAfterSpace:
        if (PDF_IsWhiteSpace(ch)) {
        } else if (IsDigit(ch)) {
          obj_start = pos;
          objnum = ch - '0';
          state = kObjNum;
        } else if (ch == 't') {
          state = kTrailer;
          matched = 1;
        } else if (ch == 'x') {
          state = kXRef;
          matched = 1;
        } else {
          state = kDefault;
          again = true;
        }
        break;
      case kObjNum:
        if (IsDigit(ch)) {
          if (objnum <= kMaxRebuildObjNum) objnum = objnum * 10 + (ch - '0');
        } else if (PDF_IsWhiteSpace(ch)) {
          state = kAfterObjNum;
        } else {
          state = kWord;
          endobj_match = 0;
          again = true;
        }
        break;
      case kAfterObjNum:
        if (IsDigit(ch)) {
          gen_start = pos;
          gennum = ch - '0';
          state = kGenNum;
        } else if (PDF_IsWhiteSpace(ch)) {
        } else if (ch == 't') {
          state = kTrailer;
          matched = 1;
        } else {
          state = kDefault;
          again = true;
        }
        break;
      case kGenNum:
        if (IsDigit(ch)) {
          if (gennum <= kMaxRebuildObjNum) gennum = gennum * 10 + (ch - '0');
        } else if (PDF_IsWhiteSpace(ch)) {
          state = kAfterGenNum;
        } else {
          state = kDefault;
          again = true;
        }
        break;
      case kAfterGenNum:
        if (ch == 'o') {
          state = kObjKeyword;
          matched = 1;
        } else if (PDF_IsWhiteSpace(ch)) {
        } else if (IsDigit(ch)) {
          objnum = gennum;
          obj_start = gen_start;
          gennum = ch - '0';
          gen_start = pos;
          state = kGenNum;
        } else if (ch == 't') {
          state = kTrailer;
          matched = 1;
        } else {
          state = kDefault;
          again = true;
        }
        break;
      case kObjKeyword:
        if (matched < 3) {
          if (ch == (uint8_t)kObj[matched]) {
            matched++;
          } else {
            state = kDefault;
            again = true;
          }
        } else if (PDF_IsWhiteSpace(ch) || PDF_IsDelimiter(ch)) {
          state = kDefault;
          if (objnum <= kMaxRebuildObjNum) {
            int offset = obj_start;
            AddKnownOffset(offset);
            last_obj = offset;
            found_obj = true;
            int end = 0;
            pdf_object* obj =
                ParseIndirectObjectAtByStrict(m_pDocument, offset, objnum, nullptr, &end);
            if (obj && obj->GetType() == PDFOBJ_STREAM) {
              pdf_dictionary* dict = static_cast<pdf_stream*>(obj)->GetDict();
              if (dict && dict->GetString("Type") == "XRef" && dict->KeyExist("Size")) {
                pdf_dictionary* root = dict->GetDict("Root");
                if (!root || !root->KeyExist("Pages")) {
                  // Its catalog is not known yet (it may sit in an object
                  // stream): keep what the dictionary says of the document.
                  MergeTrailer(this, XRefStreamTrailer(dict), true);
                } else {
                  // The stream becomes the trailer; keep the old one until
                  // the stream has loaded.
                  pdf_dictionary* old_trailer = m_pTrailer;
                  m_pTrailer = nullptr;
                  int saved = m_Syntax.GetPos();
                  int ignored = 0;
                  pdf_xref_column<int> scanned(m_CrossRef);
                  pdf_xref_column<uint16_t> scanned_gen(m_ObjVersion);
                  if (LoadCrossRefV5(offset, ignored, TRUE)) {
                    if (old_trailer) old_trailer->Destroy();
                    KeepScannedOffsets(this, scanned, scanned_gen);
                  } else {
                    if (m_pTrailer) m_pTrailer->Destroy();
                    m_pTrailer = old_trailer;
                  }
                  m_Syntax.SetPos(saved);
                }
              }
            }
            if (objnum < (uint32_t)m_CrossRef.GetSize() &&
                objnum < (uint32_t)m_ObjVersion.GetSize() && m_CrossRef[(int)objnum] != 0) {
              if (obj) {
                m_CrossRef[(int)objnum] = offset;
                if (m_ObjVersion[(int)objnum] != (uint16_t)gennum) m_bVersionUpdated = 1;
                m_ObjVersion[(int)objnum] = (uint16_t)gennum;
              }
            } else if (GrowArrays(objnum + 1)) {
              m_CrossRef[(int)objnum] = offset;
              m_V5Type[(int)objnum] = PDFOBJTYPE_FILE;
              m_ObjVersion[(int)objnum] = (uint16_t)gennum;
            }
            if (obj) obj->Release();
            // Jump over the object instead of scanning its bytes.
            if (end > pos) next_pos = end;
          }
        } else {
          state = kDefault;
          again = true;
        }
        break;
      case kTrailer:
        if (matched < 7) {
          if (ch == (uint8_t)kTrailerWord[matched]) {
            matched++;
          } else {
            state = kDefault;
            again = true;
          }
        } else if (PDF_IsWhiteSpace(ch) || PDF_IsDelimiter(ch)) {
          last_trailer = pos - 7;
          int saved = m_Syntax.GetPos();
          m_Syntax.SetPos(pos);
          pdf_object* obj = m_Syntax.GetObject(m_pDocument, 0, 0, 0, nullptr);
          pdf_dictionary* dict = nullptr;
          if (obj && obj->GetType() == PDFOBJ_DICTIONARY) {
            dict = static_cast<pdf_dictionary*>(obj);
            obj = nullptr;
          } else if (obj && obj->GetType() == PDFOBJ_STREAM &&
                     static_cast<pdf_stream*>(obj)->GetDict()) {
            dict = static_cast<pdf_dictionary*>(
                static_cast<pdf_stream*>(obj)->GetDict()->Clone(FALSE));
          }
          if (obj) obj->Release();
          if (dict) {
            if (!m_pTrailer) {
              m_pTrailer = dict;
              if (m_Syntax.GetKeyword() == "startxref") {
                VX_BOOL is_number = FALSE;
                vx_string word = m_Syntax.GetNextWord(is_number);
                if (is_number && !word.IsEmpty())
                  m_LastXRefOffset = (int)strtoll(word.c_str(), nullptr, 10);
              }
            } else {
              MergeTrailer(this, dict, false);
            }
          }
          m_Syntax.SetPos(saved);
          state = kDefault;
          again = true;
        } else {
          state = kDefault;
          again = true;
        }
        break;
      case kXRef:
        if (matched < 4) {
          if (ch == (uint8_t)kXRefWord[matched]) {
            matched++;
          } else {
            state = kDefault;
            again = true;
          }
        } else {
          last_xref = pos - 4;
          state = kAfterSpace;
        }
        break;
      case kComment:
        if (ch == '\r' || ch == '\n') state = kDefault;
        break;
      case kString:
        if (ch == '(') {
          depth++;
        } else if (ch == ')') {
          if (depth > 0) depth--;
          if (depth == 0) state = kDefault;
        }
        break;
      case kHexOrDict:
        if (ch == '<')
          state = kDictOpen;
        else if (ch == '>')
          state = kDefault;
        break;
      case kDictOpen:
        state = kDefault;
        again = true;
        break;
      case kEscape:
        if (PDF_IsWhiteSpace(ch) || PDF_IsDelimiter(ch)) {
          state = kDefault;
          again = true;
        }
        break;
      case kWord:
        if (endobj_match == 6) {
          state = kDefault;
          again = true;
        } else if (PDF_IsWhiteSpace(ch)) {
          state = kDefault;
        } else if (PDF_IsDelimiter(ch)) {
          state = kDefault;
          again = true;
        } else if (ch == (uint8_t)kEndObj[endobj_match]) {
          endobj_match++;
        } else {
          endobj_match = ch == 'e' ? 1 : 0;
        }
        break;
    }
    if (again) {
      if (state == kWord) {
        // kObjNum hands the byte on to the word state itself.
      }
      continue;  // same byte, new state
    }
    pos = next_pos;
  }

  if (last_xref > last_obj)
    AddKnownOffset(last_xref);
  else if (found_obj || last_xref >= 0)
    AddKnownOffset(length);
  else if (last_trailer >= 0)
    AddKnownOffset(last_trailer);
  TrimToLastObject(this);
  return TRUE;
}

// After a rebuild: registers the members of the object streams the scan
// found (their entries are unknown once the cross-reference stream is lost)
// and, when the trailer leads to no catalog, points it at the last catalog
// found in the file.
pdf_dictionary* pdf_parser::FindCatalogByScan() {
  if (!m_pDocument) return nullptr;
  int count = std::min(m_CrossRef.GetSize(), m_V5Type.GetSize());
  // Object streams first: their members may hold the catalog and the page tree.
  for (int n = m_V5Type.NextPresent(1); n < count; n = m_V5Type.NextPresent(n + 1)) {
    uint8_t type = m_V5Type[n];
    if (type != PDFOBJTYPE_FILE && type != PDFOBJTYPE_OBJSTM) continue;
    PARSE_CONTEXT ctx = {};
    ctx.m_Flags = PDF_PARSE_NO_STREAM;
    pdf_object* head = ParseIndirectObjectAt(nullptr, m_CrossRef[n], (uint32_t)n, &ctx, nullptr);
    bool objstm = head && head->GetType() == PDFOBJ_DICTIONARY &&
                  static_cast<pdf_dictionary*>(head)->GetString("Type") == "ObjStm";
    if (head) head->Release();
    if (!objstm) continue;
    pdf_stream_acc* acc = GetObjectStream((uint32_t)n);
    if (!acc || !acc->GetData() || !acc->GetStream() || !acc->GetStream()->GetDict()) continue;
    int members = acc->GetStream()->GetDict()->GetInteger("N");
    int first = acc->GetStream()->GetDict()->GetInteger("First");
    pdf_simple_memory_reader reader(acc->GetData(), (int)acc->GetSize());
    pdf_syntax_parser syntax;
    syntax.InitParser(&reader, 0);
    for (int i = 0; i < members && syntax.GetPos() < first; i++) {
      uint32_t num = syntax.GetDirectNum();
      syntax.GetDirectNum();
      if (!num || num > kMaxRebuildObjNum) continue;
      if (num < (uint32_t)m_V5Type.GetSize() && m_V5Type[(int)num] != PDFOBJTYPE_FREE) continue;
      if (!GrowArrays(num + 1)) break;
      m_CrossRef[(int)num] = n;
      m_V5Type[(int)num] = PDFOBJTYPE_OBJSTM_MEMBER;
    }
    m_V5Type[n] = PDFOBJTYPE_OBJSTM;
  }
  TrimToLastObject(this);
  if (!m_pTrailer) m_pTrailer = new pdf_dictionary;
  uint32_t root_num = GetRootObjNum();
  if (root_num) {
    pdf_object* root = m_pDocument->GetIndirectObject(root_num);
    if (root && root->GetType() == PDFOBJ_DICTIONARY &&
        static_cast<pdf_dictionary*>(root)->GetDict("Pages"))
      return static_cast<pdf_dictionary*>(root);
  }
  // The catalog at the highest offset wins: the newest revision's.
  count = std::min(m_CrossRef.GetSize(), m_V5Type.GetSize());
  pdf_dictionary* best = nullptr;
  long long best_pos = -1;
  for (int n = m_V5Type.NextPresent(1); n < count; n = m_V5Type.NextPresent(n + 1)) {
    uint8_t type = m_V5Type[n];
    if (type == PDFOBJTYPE_FREE || type == PDFOBJTYPE_OBJSTM) continue;
    pdf_object* obj = m_pDocument->GetIndirectObject((uint32_t)n);
    if (!obj || obj->GetType() != PDFOBJ_DICTIONARY) continue;
    pdf_dictionary* dict = static_cast<pdf_dictionary*>(obj);
    if (dict->GetString("Type") != "Catalog" || !dict->GetDict("Pages")) continue;
    long long at = type == PDFOBJTYPE_FILE ? m_CrossRef[n]
                                           : ((long long)GetObjectOffset((uint32_t)n) << 20) + n;
    if (type == PDFOBJTYPE_FILE) at <<= 20;
    if (at > best_pos) {
      best_pos = at;
      best = dict;
    }
  }
  if (best) m_pTrailer->SetAtReference("Root", m_pDocument, best->GetObjNum());
  return best;
}

// After a rebuild that left the catalog without a usable page tree: gathers
// every page dictionary of the file, in file order, under a new page-tree
// root, so that the pages of a file whose tree was lost can still be read.
VX_BOOL pdf_parser::RepairPageTree() {
  if (!m_pDocument || !m_pDocument->GetRoot()) return FALSE;
  struct found_page {
    long long at;
    uint32_t objnum;
  };
  vx_array_tmpl<found_page> pages;
  int count = std::min(m_CrossRef.GetSize(), m_V5Type.GetSize());
  for (int n = m_V5Type.NextPresent(1); n < count; n = m_V5Type.NextPresent(n + 1)) {
    uint8_t type = m_V5Type[n];
    if (type != PDFOBJTYPE_FILE && type != PDFOBJTYPE_OBJSTM_MEMBER) continue;
    pdf_object* obj = m_pDocument->GetIndirectObject((uint32_t)n);
    if (!obj || obj->GetType() != PDFOBJ_DICTIONARY) continue;
    pdf_dictionary* dict = static_cast<pdf_dictionary*>(obj);
    if (dict->GetString("Type") != "Page" || dict->KeyExist("Kids")) continue;
    found_page p;
    p.at = type == PDFOBJTYPE_FILE ? ((long long)m_CrossRef[n] << 20)
                                   : ((long long)GetObjectOffset((uint32_t)n) << 20) + n;
    p.objnum = (uint32_t)n;
    pages.Add(p);
  }
  if (!pages.GetSize()) return FALSE;
  found_page* p = pages.GetData();
  std::sort(p, p + pages.GetSize(),
            [](const found_page& a, const found_page& b) { return a.at < b.at; });
  pdf_dictionary* node = new pdf_dictionary;
  node->SetAtName("Type", "Pages");
  pdf_array* kids = new pdf_array;
  for (int i = 0; i < pages.GetSize(); i++) kids->AddReference(m_pDocument, p[i].objnum);
  node->SetAt("Kids", kids);
  node->SetAtInteger("Count", pages.GetSize());
  uint32_t num = m_pDocument->AddIndirectObject(node);
  if (!num) {
    node->Destroy();
    return FALSE;
  }
  m_pDocument->GetRoot()->SetAtReference("Pages", m_pDocument, num);
  return TRUE;
}
