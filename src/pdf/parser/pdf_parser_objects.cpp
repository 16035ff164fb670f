// The file parser, second half: objects by number (from the file or from an
// object stream), raw bytes and positions of objects, and revision lengths.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_stream_acc.h"

// Turns object numbers into parsed objects, raw bytes, offsets and sizes, working from the
// parallel arrays m_V5Type and m_CrossRef. The type decides what the m_CrossRef entry means: a
// byte offset for PDFOBJTYPE_FILE and PDFOBJTYPE_OBJSTM, the number of the containing object
// stream for PDFOBJTYPE_OBJSTM_MEMBER. Members go through GetObjectStream, which decodes and
// caches the container, then ReadObjStmHeader, which finds their byte range in a cached index.
// Objects at a file offset are read through the shared m_Syntax, whose position is saved and put
// back around each use. Slot packs an object number into a pointer to serve as map key.
static void* Slot(uint32_t n) { return (void*)(uintptr_t)n; }

// An empty table gives 0, the same answer as a table that holds entry 0 alone.
uint32_t pdf_parser::GetLastObjNum() const {
  int n = m_CrossRef.GetSize();
  return n ? (uint32_t)(n - 1) : 0;
}

// A number past the table reads as free, so callers need no range check of their own.
uint8_t pdf_parser::GetObjectType(uint32_t objnum) const {
  if (objnum >= (uint32_t)m_V5Type.GetSize()) return PDFOBJTYPE_FREE;
  return m_V5Type[(int)objnum];
}

// Places count from 1, so 0 means that none is known and sends ReadObjStmHeader to its search by
// number.
uint32_t pdf_parser::GetObjectStreamIndex(uint32_t objnum) const {
  if (objnum >= (uint32_t)m_MemberIndex.GetSize()) return 0;
  return m_MemberIndex[(int)objnum];
}

uint32_t pdf_parser::GetObjectGenNum(uint32_t objnum) const {
  if (objnum >= (uint32_t)m_ObjVersion.GetSize()) return 0;
  return m_ObjVersion[(int)objnum];
}

// Only the type changes. The offset stays in m_CrossRef and m_SortedOffset, so the sizes of
// neighbouring objects, measured up to the next known offset, do not shift.
void pdf_parser::DeleteIndirectObject(uint32_t objnum) {
  if (objnum < (uint32_t)m_V5Type.GetSize()) m_V5Type[(int)objnum] = PDFOBJTYPE_FREE;
}

// Null means free, unknown or unreadable. With PDF_PARSE_TYPE_ONLY set in the context the result
// is a type number cast to a pointer, which must be neither dereferenced nor released.
pdf_object* pdf_parser::ParseIndirectObject(pdf_indirect_objects* table, uint32_t objnum,
                                            PARSE_CONTEXT* ctx) {
  if (objnum >= (uint32_t)m_CrossRef.GetSize() || objnum >= (uint32_t)m_V5Type.GetSize())
    return nullptr;
  uint8_t type = m_V5Type[(int)objnum];
  if (type == PDFOBJTYPE_FILE || type == PDFOBJTYPE_OBJSTM) {
    int offset = m_CrossRef[(int)objnum];
    // Offset 0 stands for an entry without a position.
    if (!offset) return nullptr;
    return ParseIndirectObjectAt(table, offset, objnum, ctx, nullptr);
  }
  if (type != PDFOBJTYPE_OBJSTM_MEMBER) return nullptr;
  pdf_stream_acc* acc = GetObjectStream((uint32_t)m_CrossRef[(int)objnum]);
  if (!acc || !acc->GetData() || !acc->GetSize()) return nullptr;
  int start = 0, end = 0;
  if (!ReadObjStmHeader(acc, objnum, GetObjectStreamIndex(objnum), start, end)) return nullptr;
  // The reader lives in this frame only: nothing parsed may keep it (the
  // syntax parser copies streams by default, and none is read here).
  pdf_simple_memory_reader reader(acc->GetData(), (int)acc->GetSize());
  pdf_syntax_parser syntax;
  syntax.InitParser(&reader, 0);
  syntax.SetPos(start);
  // A member cannot be a stream. A broken or hostile file's stream member
  // reads as its dictionary alone, as other readers take it (a page whose
  // contents it is shows nothing), and is noted as refused.
  PARSE_CONTEXT own = {};
  // A caller may pass no context, but the flag below needs one to be set in.
  PARSE_CONTEXT* context = ctx ? ctx : &own;
  // The context belongs to the caller, who may go on to parse file objects with it. If the added
  // flag stayed set, their streams would be refused too.
  const uint8_t flags = context->m_Flags;
  context->m_Flags |= PDF_PARSE_NO_STREAM;
  // Strings inside an object stream were decrypted with the stream itself:
  // this parser has no crypt handler.
  pdf_object* obj = syntax.GetObject(table, 0, 0, 0, context);
  context->m_Flags = flags;
  bool type_only = flags & PDF_PARSE_TYPE_ONLY;
  // In type-only mode obj is a number, so it is compared as one; calling GetType on it would read
  // a bogus address.
  bool dict =
      type_only ? (intptr_t)obj == PDFOBJ_DICTIONARY : obj && obj->GetType() == PDFOBJ_DICTIONARY;
  if (dict) {
    // The dictionary has just been read, so the next word shows whether stream data was meant to
    // follow.
    syntax.GetNextWord();
    if (syntax.GetWordSize() == 6 && !memcmp(syntax.GetWordBuf(), "stream", 6))
      NoteRefusedStream(objnum);
  }
  return obj;
}

// Parsing the same member again notes it once. The linear search stays cheap because the list
// cannot grow past kMaxRefusedStreams.
void pdf_parser::NoteRefusedStream(uint32_t objnum) {
  if (std::find(m_RefusedStreams.begin(), m_RefusedStreams.end(), objnum) != m_RefusedStreams.end())
    return;
  // A file of many such members notes a bounded number of them.
  if (m_RefusedStreams.size() < kMaxRefusedStreams) m_RefusedStreams.push_back(objnum);
}

// The members of one object stream, read once from its header: each object
// number with the start of its bytes and the start of the next member (or
// the data end). Sorted by number; the first pair of a number wins. The
// same members in the header's order, for entries that give their place.
struct pdf_objstm_index {
  // A start of -1 marks an offset beyond the data. Otherwise start <= end <= the decoded size,
  // with both equal for an empty member.
  struct member {
    uint32_t objnum;
    int start;
    int end;
  };
  std::vector<member> members;
  std::vector<member> ordered;
};

// A number word read as pdf_syntax_parser::GetDirectNum reads it.
static uint32_t DirectNum(const vx_string& word) {
  const char* p = word.c_str();
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint64_t v = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (uint64_t)(*p - '0');
    // Clamping at each digit keeps v small enough that the next multiplication by 10 cannot
    // overflow 64 bits, however long the word is.
    if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
  }
  uint32_t r = (uint32_t)v;
  // The negation wraps: "-5" becomes 4294967291, which then fails the range test on member starts
  // in BuildObjStmIndex.
  return negative ? (uint32_t)(0u - r) : r;
}

// Gives an index in every case, an empty one when the header is unusable, so that ObjStmIndex can
// cache that outcome too. The caller takes ownership.
static pdf_objstm_index* BuildObjStmIndex(pdf_stream_acc* acc) {
  pdf_objstm_index* index = new pdf_objstm_index;
  const pdf_stream* stream = acc->GetStream();
  pdf_dictionary* dict = stream ? stream->GetDict() : nullptr;
  if (!dict || !acc->GetData()) return index;
  int n = dict->GetInteger("N");
  int first = dict->GetInteger("First");
  int size = (int)acc->GetSize();
  // With first > size, size - first would be negative and its unsigned form below huge, letting
  // offsets past the data through.
  if (n <= 0 || first < 0 || first > size) return index;
  pdf_simple_memory_reader reader(acc->GetData(), size);
  pdf_syntax_parser syntax;
  syntax.InitParser(&reader, 0);
  // Offsets as read: -1 for one that is not a number, so that it neither
  // starts a member nor ends the one before.
  struct pair {
    uint32_t objnum;
    long long off;
    uint32_t direct;  // the offset as GetDirectNum reads it
    bool number;
  };
  std::vector<pair> pairs;
  for (int i = 0; i < n; i++) {
    // N is only an upper limit. Stopping at First as well keeps a too large N from starting pairs
    // inside the members' own bytes.
    if (syntax.GetPos() >= first) break;
    pair p;
    p.objnum = syntax.GetDirectNum();
    VX_BOOL is_number = FALSE;
    vx_string word = syntax.GetNextWord(is_number);
    p.number = is_number && !word.IsEmpty();
    p.off = p.number ? strtoll(word.c_str(), nullptr, 10) : 0;
    p.direct = p.number ? DirectNum(word) : 0;
    pairs.push_back(p);
  }
  index->members.reserve(pairs.size());
  // With N = 2, First = 10, 30 bytes of data and the header "7 0 9 12", object 7 gets start 10 and
  // end 22, object 9 start 22 and end 30.
  for (size_t i = 0; i < pairs.size(); i++) {
    uint32_t off = pairs[i].direct;
    pdf_objstm_index::member m;
    m.objnum = pairs[i].objnum;
    // Compared unsigned before the cast to int, so only an offset that fits the data is ever added
    // to first.
    m.start = off > (uint32_t)(size - first) ? -1 : first + (int)off;
    m.end = size;
    if (i + 1 < pairs.size() && pairs[i + 1].number) {
      long long next_off = pairs[i + 1].off;
      // The next offset ends this member only if it does not go backwards and lies within the
      // data. Offsets 20 then 5 leave the first member running to the data end.
      if (next_off >= off && next_off <= size - first) m.end = first + (int)next_off;
    }
    index->members.push_back(m);
  }
  // Copied before the sort, since places refer to the header's order.
  index->ordered = index->members;
  // The sort must be stable: pairs with the same number keep their header order, which is what
  // makes lower_bound in ReadObjStmHeader land on the first of them.
  std::stable_sort(index->members.begin(), index->members.end(),
                   [](const pdf_objstm_index::member& a, const pdf_objstm_index::member& b) {
                     return a.objnum < b.objnum;
                   });
  return index;
}

// Builds the index on first use and keeps it under the container's object number. The map owns it
// until ReleaseObjectStreams, so callers must not delete it. It holds offsets, no pointers into
// the decoded data.
pdf_objstm_index* pdf_parser::ObjStmIndex(pdf_stream_acc* acc) {
  const pdf_stream* stream = acc->GetStream();
  uint32_t container = stream ? stream->GetObjNum() : 0;
  void* value = nullptr;
  if (m_ObjStmIndex.Lookup(Slot(container), value)) return static_cast<pdf_objstm_index*>(value);
  pdf_objstm_index* index = BuildObjStmIndex(acc);
  m_ObjStmIndex.SetAt(Slot(container), index);
  return index;
}

// Finds the member's start in the decoded data of an object stream (from the
// N pairs of its header) and the start of the next member or the data end.
// The place its entry gives is taken when the header names the object
// there, as other readers take it (a stream may name a number twice);
// otherwise the first pair of that number.
VX_BOOL pdf_parser::ReadObjStmHeader(pdf_stream_acc* acc, uint32_t objnum, uint32_t place,
                                     int& start, int& end) {
  pdf_objstm_index* index = ObjStmIndex(acc);
  // With the header "7 0 9 12", place 2 looks at ordered[1] and is taken only for object 9. A
  // place that is 0, too large or names another object falls through to the search.
  if (place > 0 && place <= index->ordered.size()) {
    const pdf_objstm_index::member& m = index->ordered[place - 1];
    if (m.objnum == objnum && m.start >= 0) {
      start = m.start;
      end = m.end;
      return TRUE;
    }
  }
  auto it = std::lower_bound(
      index->members.begin(), index->members.end(), objnum,
      [](const pdf_objstm_index::member& m, uint32_t num) { return m.objnum < num; });
  // Only the first pair of a number is tried; if its start is -1 the lookup fails, whatever later
  // pairs say.
  if (it == index->members.end() || it->objnum != objnum || it->start < 0) return FALSE;
  start = it->start;
  end = it->end;
  return TRUE;
}

// Lists the numbers in header order, repeats included, as the header states them and without
// checking them against the cross-reference entries. TRUE with an empty list is possible when the
// header is unusable.
VX_BOOL pdf_parser::GetObjectStreamMembers(uint32_t objstm, std::vector<uint32_t>& numbers) {
  numbers.clear();
  pdf_stream_acc* acc = GetObjectStream(objstm);
  if (!acc || !acc->GetData()) return FALSE;
  for (const pdf_objstm_index::member& m : ObjStmIndex(acc)->ordered) numbers.push_back(m.objnum);
  return TRUE;
}

// Drops both caches together, as each index describes the decoded data of one cached stream.
// Pointers obtained earlier from GetObjectStream or ObjStmIndex dangle after this call.
void pdf_parser::ReleaseObjectStreams() {
  VX_POSITION pos = m_ObjectStreamMap.GetStartPosition();
  while (pos) {
    void* key = nullptr;
    void* value = nullptr;
    m_ObjectStreamMap.GetNextAssoc(pos, key, value);
    // The map stores plain void pointers, so each value is cast back and deleted here before
    // RemoveAll forgets it.
    delete static_cast<pdf_stream_acc*>(value);
  }
  m_ObjectStreamMap.RemoveAll();
  pos = m_ObjStmIndex.GetStartPosition();
  while (pos) {
    void* key = nullptr;
    void* value = nullptr;
    m_ObjStmIndex.GetNextAssoc(pos, key, value);
    delete static_cast<pdf_objstm_index*>(value);
  }
  m_ObjStmIndex.RemoveAll();
}

// Reads "N G obj" at the offset, then the object. An objnum of 0 accepts whatever number stands
// there, and objnum_out reports it; objnum_out is left untouched when the header does not match.
pdf_object* pdf_parser::ParseIndirectObjectAt(pdf_indirect_objects* table, int offset,
                                              uint32_t objnum, PARSE_CONTEXT* ctx,
                                              uint32_t* objnum_out) {
  // Reading one object may call for another midway, such as a stream's Length, and both use
  // m_Syntax. Without putting the position back, the outer read would go on from the wrong place.
  int saved = m_Syntax.GetPos();
  m_Syntax.SetPos(offset);
  VX_BOOL is_number = FALSE;
  vx_string word = m_Syntax.GetNextWord(is_number);
  if (!is_number || word.IsEmpty()) {
    m_Syntax.SetPos(saved);
    return nullptr;
  }
  uint32_t parsed = (uint32_t)strtoul(word.c_str(), nullptr, 10);
  // A stale or wrong offset shows here: asking for 13 where "12 0 obj" stands gives null rather
  // than another object.
  if (objnum && parsed != objnum) {
    m_Syntax.SetPos(saved);
    return nullptr;
  }
  word = m_Syntax.GetNextWord(is_number);
  if (!is_number || word.IsEmpty()) {
    m_Syntax.SetPos(saved);
    return nullptr;
  }
  uint32_t gennum = (uint32_t)strtoul(word.c_str(), nullptr, 10);
  if (m_Syntax.GetKeyword() != "obj") {
    m_Syntax.SetPos(saved);
    return nullptr;
  }
  pdf_object* obj = m_Syntax.GetObject(table, objnum, gennum, 0, ctx);
  m_Syntax.SetPos(saved);
  if (objnum_out) *objnum_out = parsed;
  return obj;
}

// Checks the header as ParseIndirectObjectAt does, but reads the body with GetObjectByStrict and
// reports where reading stopped.
pdf_object* pdf_parser::ParseIndirectObjectAtByStrict(pdf_indirect_objects* table, int offset,
                                                      uint32_t objnum, PARSE_CONTEXT* ctx,
                                                      int* end_out) {
  int saved = m_Syntax.GetPos();
  m_Syntax.SetPos(offset);
  pdf_object* obj = nullptr;
  // The loop runs once; break serves as a common exit, so a failure too sets end_out and restores
  // the position.
  do {
    VX_BOOL is_number = FALSE;
    vx_string word = m_Syntax.GetNextWord(is_number);
    if (!is_number || word.IsEmpty()) break;
    uint32_t parsed = (uint32_t)strtoul(word.c_str(), nullptr, 10);
    if (objnum && parsed != objnum) break;
    word = m_Syntax.GetNextWord(is_number);
    if (!is_number || word.IsEmpty()) break;
    uint32_t gennum = (uint32_t)strtoul(word.c_str(), nullptr, 10);
    if (m_Syntax.GetKeyword() != "obj") break;
    obj = m_Syntax.GetObjectByStrict(table, objnum, gennum, 0, ctx);
  } while (false);
  // Must come before the position is restored, or it would report the caller's old position.
  if (end_out) *end_out = m_Syntax.GetPos();
  m_Syntax.SetPos(saved);
  return obj;
}

// The map owns the returned stream. Null means no such stream, and that result is not cached, so a
// later call tries again. A cached stream may still hold no data, which is why callers check
// GetData.
pdf_stream_acc* pdf_parser::GetObjectStream(uint32_t objnum) {
  void* value = nullptr;
  if (m_ObjectStreamMap.Lookup(Slot(objnum), value)) return static_cast<pdf_stream_acc*>(value);
  if (!m_pDocument) return nullptr;
  // An object stream whose loading comes back to itself (its Length stored
  // inside it, say) gives nothing rather than recursing.
  if (m_LoadingObjStm.Lookup(Slot(objnum), value)) return nullptr;
  m_LoadingObjStm.SetAt(Slot(objnum), Slot(1));
  pdf_object* obj = m_pDocument->GetIndirectObject(objnum);
  pdf_stream_acc* acc = nullptr;
  if (obj && obj->GetType() == PDFOBJ_STREAM) {
    acc = new pdf_stream_acc;
    acc->LoadAllData(static_cast<pdf_stream*>(obj), FALSE, 0, FALSE, DecodeAllowance());
    // Charged only when a stream is really decoded; a later hit in the map costs nothing more.
    SpendDecode(acc->GetSize());
    m_ObjectStreamMap.SetAt(Slot(objnum), acc);
  }
  // Reached whether or not a stream was found. A mark left behind would make each later request
  // for an uncached number look like a recursion and give null.
  m_LoadingObjStm.RemoveKey(Slot(objnum));
  return acc;
}

VX_BOOL pdf_parser::ReloadFileStream(pdf_stream* stream) {
  if (!stream) return FALSE;
  uint32_t objnum = stream->GetObjNum();
  if (objnum >= (uint32_t)m_V5Type.GetSize()) return FALSE;
  uint8_t type = m_V5Type[(int)objnum];
  // A member's m_CrossRef entry is a container number and must not be taken for a file offset.
  if (type != PDFOBJTYPE_FILE && type != PDFOBJTYPE_OBJSTM) return FALSE;
  int offset = m_CrossRef[(int)objnum];
  if (!offset) return FALSE;
  int saved = m_Syntax.GetPos();
  VX_BOOL ok = m_Syntax.ReloadFileStream(m_pDocument, offset, stream);
  m_Syntax.SetPos(saved);
  return ok;
}

// The return value says whether the question could be settled, is_form holds the answer. Free,
// unknown and member objects settle it as not a form.
VX_BOOL pdf_parser::IsFormStream(uint32_t objnum, VX_BOOL& is_form) {
  is_form = FALSE;
  if (objnum >= (uint32_t)m_CrossRef.GetSize() || objnum >= (uint32_t)m_V5Type.GetSize())
    return TRUE;
  uint8_t type = m_V5Type[(int)objnum];
  if (type == PDFOBJTYPE_FREE || type == PDFOBJTYPE_OBJSTM_MEMBER) return TRUE;
  int offset = m_CrossRef[(int)objnum];
  int index = FindKnownOffset(offset);
  if (index < 0) return TRUE;
  // The object at the last known offset has no next one to bound the search, so the question stays
  // open.
  if (index + 1 >= m_SortedOffset.GetSize()) return FALSE;
  int limit = m_SortedOffset[index + 1] - offset;
  int saved = m_Syntax.GetPos();
  m_Syntax.SetPos(offset);
  // Two words parted by a zero byte. The length is passed explicitly, 13 - 1 = 12, since a length
  // found by scanning would stop after "/Form".
  static const char kWords[] = "/Form\0stream";
  int found = m_Syntax.SearchMultiWord(vx_stringc(kWords, (int)sizeof(kWords) - 1), TRUE, limit);
  // Index 0 is "/Form". It has to turn up before "stream", so a match inside the stream data does
  // not count.
  is_form = found == 0;
  m_Syntax.SetPos(saved);
  return TRUE;
}

// A member has no offset of its own and gives its container's: member 12 of stream 5, which lies
// at 2000, gives 2000.
int pdf_parser::GetObjectOffset(uint32_t objnum) const {
  if (objnum >= (uint32_t)m_V5Type.GetSize() || objnum >= (uint32_t)m_CrossRef.GetSize()) return 0;
  uint8_t type = m_V5Type[(int)objnum];
  if (type == PDFOBJTYPE_FILE || type == PDFOBJTYPE_OBJSTM) return m_CrossRef[(int)objnum];
  if (type == PDFOBJTYPE_OBJSTM_MEMBER) {
    uint32_t container = (uint32_t)m_CrossRef[(int)objnum];
    if (container >= (uint32_t)m_CrossRef.GetSize()) return 0;
    return m_CrossRef[(int)container];
  }
  return 0;
}

// Measures up to the next known offset, so anything between the two objects counts as well. A
// member gives the size of its whole container. 0 means unknown, which includes the object at the
// last known offset.
int pdf_parser::GetObjectSize(uint32_t objnum) const {
  if (objnum >= (uint32_t)m_V5Type.GetSize() || objnum >= (uint32_t)m_CrossRef.GetSize()) return 0;
  uint8_t type = m_V5Type[(int)objnum];
  if (type == PDFOBJTYPE_OBJSTM_MEMBER) {
    uint32_t container = (uint32_t)m_CrossRef[(int)objnum];
    // A member of an object stream cannot lie inside another one.
    if (container >= (uint32_t)m_V5Type.GetSize() ||
        m_V5Type[(int)container] == PDFOBJTYPE_OBJSTM_MEMBER)
      return 0;
    // Goes one level deep at most, because the check above has ruled out a container that is
    // itself a member.
    return GetObjectSize(container);
  }
  if (type != PDFOBJTYPE_FILE && type != PDFOBJTYPE_OBJSTM) return 0;
  int offset = m_CrossRef[(int)objnum];
  if (!offset) return 0;
  int index = FindKnownOffset(offset);
  if (index < 0 || index + 1 >= m_SortedOffset.GetSize()) return 0;
  // Known offsets 1000 and 1450 give the object at 1000 a size of 450.
  return m_SortedOffset[index + 1] - offset;
}

// Hands out a buffer from VX_AllocMemory that the caller must free, or null with size 0. A file
// object comes with its "N G obj" line, a member as its decoded bytes alone.
void pdf_parser::GetIndirectBinary(uint32_t objnum, unsigned char*& data, uint32_t& size) {
  data = nullptr;
  size = 0;
  if (objnum >= (uint32_t)m_V5Type.GetSize() || objnum >= (uint32_t)m_CrossRef.GetSize()) return;
  uint8_t type = m_V5Type[(int)objnum];
  if (type == PDFOBJTYPE_OBJSTM_MEMBER) {
    pdf_stream_acc* acc = GetObjectStream((uint32_t)m_CrossRef[(int)objnum]);
    if (!acc || !acc->GetData()) return;
    int start = 0, end = 0;
    if (!ReadObjStmHeader(acc, objnum, GetObjectStreamIndex(objnum), start, end) || end <= start)
      return;
    data = (unsigned char*)VX_AllocMemory((size_t)(end - start));
    if (!data) return;
    memcpy(data, acc->GetData() + start, (size_t)(end - start));
    size = (uint32_t)(end - start);
    return;
  }
  // Object streams themselves are left out here, unlike in GetObjectSize.
  if (type != PDFOBJTYPE_FILE) return;
  int offset = m_CrossRef[(int)objnum];
  if (!offset) return;
  int index = FindKnownOffset(offset);
  if (index < 0 || index + 1 >= m_SortedOffset.GetSize()) return;
  int n = m_SortedOffset[index + 1] - offset;
  if (n <= 0) return;
  data = (unsigned char*)VX_AllocMemory((size_t)n);
  if (!data) return;
  int saved = m_Syntax.GetPos();
  m_Syntax.SetPos(offset);
  if (!m_Syntax.ReadBlock(data, (uint32_t)n)) {
    VX_FreeMemory(data);
    data = nullptr;
    // Keeps size at 0 to match the null data.
    n = 0;
  }
  m_Syntax.SetPos(saved);
  size = (uint32_t)n;
}

// The four positions are written only when TRUE is returned; otherwise the caller's values stay as
// they were.
VX_BOOL pdf_parser::ParseStreamPos(uint32_t objnum, int& dict_start, int& dict_end, int& data_start,
                                   int& data_end) {
  if (objnum >= (uint32_t)m_V5Type.GetSize() || objnum >= (uint32_t)m_CrossRef.GetSize())
    return FALSE;
  if (m_V5Type[(int)objnum] != PDFOBJTYPE_FILE) return FALSE;
  int offset = m_CrossRef[(int)objnum];
  if (!offset) return FALSE;
  int saved = m_Syntax.GetPos();
  m_Syntax.SetPos(offset);
  VX_BOOL ok = FALSE;
  uint32_t num = m_Syntax.GetDirectNum();
  uint32_t gen = m_Syntax.GetDirectNum();
  if (num == objnum && m_Syntax.GetKeyword() == "obj") {
    PARSE_CONTEXT ctx = {};
    // Parsed only because GetObject fills the context with the positions; the object itself is
    // released below, stream or not.
    pdf_object* obj = m_Syntax.GetObject(nullptr, objnum, gen, 0, &ctx);
    if (obj && obj->GetType() == PDFOBJ_STREAM) {
      dict_start = (int)ctx.m_DictStart;
      dict_end = (int)ctx.m_DictEnd;
      data_start = (int)ctx.m_DataStart;
      data_end = (int)ctx.m_DataEnd;
      ok = TRUE;
    }
    if (obj) obj->Release();
  }
  m_Syntax.SetPos(saved);
  return ok;
}

// Scans for "N G obj" and appends each number and its absolute offset at the same index of the two
// arrays. start is absolute too, while m_Syntax counts from the header, hence the subtraction and
// addition of header.
VX_BOOL pdf_parser::ParseIndirectObjectsAtRange(vx_array_tmpl<uint32_t>& numbers,
                                                vx_array_tmpl<int>& offsets, int start, int length,
                                                PARSE_CONTEXT* ctx) {
  (void)ctx;
  int header = m_Syntax.GetHeaderOffset();
  int filelen = m_Syntax.GetFileLen();
  if (start < 0 || filelen < start) return FALSE;
  int saved = m_Syntax.GetPos();
  // Cut to the file's end: start 900 and length 500 in a file of 1000 bytes end at 1000. A
  // negative length counts as 0.
  long long range_end =
      (long long)start + std::min<long long>(length < 0 ? 0 : length, filelen - start);
  m_Syntax.SetPos(start - header);
  for (;;) {
    // Tested only between words, so an object whose header crosses the range's end is still
    // reported.
    if ((long long)m_Syntax.GetPos() + header >= range_end) break;
    int word_start = m_Syntax.GetPos();
    VX_BOOL is_number = FALSE;
    vx_string word = m_Syntax.GetNextWord(is_number);
    if (word.IsEmpty()) break;
    if (!is_number) continue;
    // The absolute start of the number word (after white space and comments).
    int after_first = m_Syntax.GetPos();
    // A word "12" that ends at position 52, with a header offset of 5, starts at 52 - 2 + 5 = 55.
    int first_abs = after_first - word.GetLength() + header;
    (void)word_start;
    vx_string second = m_Syntax.GetNextWord(is_number);
    if (!is_number || second.IsEmpty()) continue;
    if (m_Syntax.HadCommentBeforeWord()) {
      // With a comment between the two numbers they are not taken as a pair; going back lets the
      // second one be tried as an object number.
      m_Syntax.SetPos(after_first);
      continue;
    }
    int after_second = m_Syntax.GetPos();
    if (m_Syntax.GetKeyword() == "obj") {
      numbers.Add((uint32_t)strtoul(word.c_str(), nullptr, 10));
      offsets.Add(first_abs);
    } else {
      // The second number may start the next object.
      m_Syntax.SetPos(after_second - second.GetLength());
    }
  }
  m_Syntax.SetPos(saved);
  return TRUE;
}

// Gathers the offsets of the cross-reference sections along the Prev chain, then appends for each
// the file length at which its revision ends. Sections not followed by both markers are skipped,
// so there may be fewer lengths than sections.
void pdf_parser::GetLengthOfVersions(vx_array_tmpl<int>& lengths) {
  if (!m_pTrailer || !m_Syntax.GetFileAccess()) return;
  vx_array_tmpl<int> sections;
  sections.Add(m_LastXRefOffset);
  int prev = m_pTrailer->GetInteger("Prev");
  // Offsets are kept strictly falling. A Prev that does not go backwards replaces the last entry
  // instead of adding one, as in a linearized file, whose section near the front points to one
  // further on: 500 with Prev 9000 leaves only 9000.
  if (prev) {
    if (prev < m_LastXRefOffset)
      sections.Add(prev);
    else
      sections[0] = prev;
  }
  for (int i = 0; i < m_Trailers.GetSize(); i++) {
    int p = m_Trailers[i]->GetInteger("Prev");
    // A missing or zero Prev ends the chain.
    if (!p) break;
    int last = sections.GetSize() - 1;
    if (last >= 0 && p >= sections[last])
      sections[last] = p;
    else
      sections.Add(p);
  }
  pdf_syntax_parser syntax;
  // A separate parser leaves m_Syntax where it is. It is set up with header offset 0, so its
  // positions are absolute and header is added below.
  syntax.InitParser(m_Syntax.GetFileAccess(), 0);
  int header = m_Syntax.GetHeaderOffset();
  for (int i = 0; i < sections.GetSize(); i++) {
    syntax.SetPos(sections[i] + header);
    if (!syntax.SearchWord("startxref", TRUE, TRUE, 0)) continue;
    if (!syntax.SearchWord("%%EOF", TRUE, TRUE, 0)) continue;
    // Adds the five characters of the marker: "%%EOF" found at 1200 gives 1205. A line end after
    // it is not counted.
    lengths.Add(syntax.GetPos() + 5);
  }
}

// ---------------------------------------------------------------------------
// The indirect-object table's calls into the file parser.
// ---------------------------------------------------------------------------
pdf_object* pdf_indirect_objects::ParserParseObject(uint32_t objnum, PARSE_CONTEXT* context) {
  return m_pParser->ParseIndirectObject(this, objnum, context);
}

// The type-only flag makes the returned pointer a type number, so it is cast back rather than
// released. 0 means that nothing could be read.
int pdf_indirect_objects::ParserObjectType(uint32_t objnum) {
  PARSE_CONTEXT context = {};
  context.m_Flags = PDF_PARSE_TYPE_ONLY;
  return (int)(intptr_t)m_pParser->ParseIndirectObject(this, objnum, &context);
}

// Works with a null m_pParser and gives 0; the other forwarding calls here need it to be set.
uint32_t pdf_indirect_objects::ParserLastObjNum() {
  return m_pParser ? m_pParser->GetLastObjNum() : 0;
}

void pdf_indirect_objects::ParserDeleteObject(uint32_t objnum) {
  m_pParser->DeleteIndirectObject(objnum);
}

void pdf_indirect_objects::ParserReloadFileStream(pdf_stream* stream) {
  m_pParser->ReloadFileStream(stream);
}

uint32_t pdf_indirect_objects::ParserGenNum(uint32_t objnum) {
  return m_pParser->GetObjectGenNum(objnum);
}
