// The file writer: full saves and incremental updates, classic tables or
// cross-reference streams, with the encryption in force.
#include "pdf/pdf_creator.h"
#include "pdf/pdf_limits.h"
#include "pdf_creator_internal.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "pdf/pdf_crypthandler.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_serial.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_text.h"
#include "vx/vx_codec.h"
#include "vx/vx_flate.h"
#include "vx/vx_pause.h"
#include "vx/vx_stream.h"
#include "vx/vx_util.h"

namespace {

// Turns objects, trailer entries and cross-reference data into the bytes of a saved file. Objects
// go through PDF_SerializeObject into a memory buffer, and the buffer then goes to the archive or
// the creator. Small objects can be gathered in a pdf_object_stream; ending it writes the
// container and adds cross-reference entries for the container and its members. GenerateXRefStream
// comes last, since it turns the collected entries into a table and must know the offsets of
// everything before it. The sparse array at the top maps object numbers to values in blocks of
// 1024.
const int kArchiveBufferSize = 32768;
const int kCopyChunk = 4096;
const int kMaxDepth = PDF_MAX_WRITE_DEPTH;
const int64_t kMaxOffset = 0x7FFFFFFF;

// How references and indirect values held in place end: a reference
// object, an indirect object held in an array, one held as a dictionary
// value. Direct streams fail; the writer writes streams as numbered objects.
const pdf_serial_style kCreatorStyle = {" R", " R", " R ", false, false, false, true, true};
const pdf_serial_style kAppendStyle = {" R ", " R", " R", false, false, false, true, true};
const pdf_serial_style kObjStmStyle = {" R ", " R", " R ", false, false, false, true, true};

void AppendText(vx_binary_buf& buf, const char* text) { buf.AppendBlock(text, strlen(text)); }
void AppendText(vx_binary_buf& buf, const vx_stringc& text) {
  buf.AppendBlock(text.GetCStr(), text.GetLength());
}
void AppendNumber(vx_binary_buf& buf, int64_t value) {
  char tmp[32];
  snprintf(tmp, sizeof(tmp), "%lld", (long long)value);
  AppendText(buf, tmp);
}

// References carry the generation the document knows only in an
// incremental update; a full save writes every object as generation 0.
pdf_serial_options GenerationOptions(pdf_creator* creator, VX_BOOL incremental) {
  pdf_serial_options options;
  // A null creator counts as a full save, so callers without one get generation 0 in their
  // references.
  options.table = creator && incremental ? creator->GetDocument() : nullptr;
  options.zero_generations = !options.table;
  return options;
}

}  // namespace

// ---------------------------------------------------------------------------
// Sparse table of object numbers
// ---------------------------------------------------------------------------
VX_BOOL vx_sparse_int_array::AddSegment(uint32_t first, uint32_t count) {
  segment seg;
  seg.first = first;
  seg.count = count;
  seg.values = (int32_t*)VX_AllocMemory(sizeof(int32_t) * count);
  seg.present = (uint8_t*)VX_AllocMemory(count);
  if (!seg.values || !seg.present) {
    if (seg.values) VX_FreeMemory(seg.values);
    if (seg.present) VX_FreeMemory(seg.present);
    return FALSE;
  }
  memset(seg.values, 0, sizeof(int32_t) * count);
  memset(seg.present, 0, count);
  int lo = 0, hi = m_Segments.GetSize();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (m_Segments[mid].first < first)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (!m_Segments.InsertAt(lo, seg)) {
    VX_FreeMemory(seg.values);
    VX_FreeMemory(seg.present);
    return FALSE;
  }
  // The insert may have shifted the remembered segment to another index.
  m_LastHit = -1;
  return TRUE;
}

// Marks the numbers first to first + count - 1 as present, making blocks as needed. A run of 100
// from 1000 marks 1000 to 1023 in block 0 and 1024 to 1099 in block 1024. Numbers that were
// already present keep their values. A failed allocation returns FALSE but leaves the blocks
// before it marked.
VX_BOOL vx_sparse_int_array::AddRun(uint32_t first, uint32_t count) {
  // Segments are aligned blocks of 1024 numbers.
  uint64_t end = (uint64_t)first + count;
  for (uint64_t i = first; i < end;) {
    uint32_t block = (uint32_t)(i & ~(uint64_t)1023);
    int32_t* slot = nullptr;
    // Find or make the block.
    int lo = 0, hi = m_Segments.GetSize();
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (m_Segments[mid].first < block)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo >= m_Segments.GetSize() || m_Segments[lo].first != block) {
      if (!AddSegment(block, 1024)) return FALSE;
    }
    // AddSegment searches by the same rule, so a block it has just made stands at lo as well.
    segment& seg = m_Segments[lo];
    uint64_t stop = std::min<uint64_t>(end, (uint64_t)block + 1024);
    for (; i < stop; i++) seg.present[i - block] = 1;
    (void)slot;
  }
  return TRUE;
}

// Returns the slot for writing, or null for a number that was never added or was removed. Number
// 2050 is slot 2 of block 2048. The pointer stays good while further runs are added, since
// inserting a segment does not move its value array; RemoveAll ends it.
int32_t* vx_sparse_int_array::Find(uint32_t index) const {
  uint32_t block = index & ~1023u;
  int n = m_Segments.GetSize();
  int hit = -1;
  // Neighbouring numbers mostly share a block, so the last segment found is tried before the
  // binary search.
  if (m_LastHit >= 0 && m_LastHit < n && m_Segments[m_LastHit].first == block) {
    hit = m_LastHit;
  } else {
    int lo = 0, hi = n;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (m_Segments[mid].first < block)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo < n && m_Segments[lo].first == block) hit = lo;
  }
  if (hit < 0) return nullptr;
  m_LastHit = hit;
  const segment& seg = m_Segments[hit];
  if (!seg.present[index - block]) return nullptr;
  return &seg.values[index - block];
}

void vx_sparse_int_array::RemoveSlot(uint32_t index) {
  if (!Find(index)) return;
  // A successful Find has just set m_LastHit to the segment holding this index, so no second
  // search is needed.
  segment& seg = m_Segments[m_LastHit];
  seg.present[index - seg.first] = 0;
  // Zeroed as well as unmarked, so that the number starts from 0 if a later run adds it again.
  seg.values[index - seg.first] = 0;
}

void vx_sparse_int_array::RemoveAll() {
  for (int i = 0; i < m_Segments.GetSize(); i++) {
    VX_FreeMemory(m_Segments[i].values);
    VX_FreeMemory(m_Segments[i].present);
  }
  m_Segments.RemoveAll();
  m_LastHit = -1;
}

// ---------------------------------------------------------------------------
// Free helpers
// ---------------------------------------------------------------------------
int32_t PDF_CreatorAppendObject(const pdf_object* obj, vx_filebuffer_archive* file,
                                int64_t& count) {
  VX_ASSERT(file);
  // Everything is gathered here first, so an object that fails to serialize puts nothing in the
  // file and leaves count alone.
  vx_binary_buf buf;
  const pdf_serial_options options = GenerationOptions(nullptr, FALSE);
  // The append style refuses direct streams, so the dictionary, the keywords and the data are put
  // together by hand.
  if (obj && obj->GetType() == PDFOBJ_STREAM) {
    const pdf_stream* s = static_cast<const pdf_stream*>(obj);
    if (!PDF_SerializeObject(buf, s->GetDict(), kAppendStyle, options)) return -1;
    AppendText(buf, "stream\r\n");
    pdf_stream_acc acc;
    if (!acc.LoadAllData(s, TRUE)) return -1;
    buf.AppendBlock(acc.GetData(), acc.GetSize());
    AppendText(buf, "\r\nendstream");
  } else if (!PDF_SerializeObject(buf, obj, kAppendStyle, options)) {
    return -1;
  }
  if (buf.GetSize() && file->AppendBlock(buf.GetBuffer(), buf.GetSize()) < 0) return -1;
  count += (int64_t)buf.GetSize();
  return 1;
}

VX_BOOL IsSignatureDict(const pdf_dictionary* dict) {
  if (!dict) return FALSE;
  pdf_object* type = dict->GetElementValue("Type");
  // FT is consulted only where Type is absent: a dictionary with Type Annot and FT Sig gives
  // FALSE.
  if (!type) type = dict->GetElementValue("FT");
  if (!type) return FALSE;
  return type->GetString() == "Sig";
}

namespace {
struct abbrev {
  const char* full;
  const char* abbr;
};
const abbrev kKeyAbbrev[] = {{"BitsPerComponent", "BPC"}, {"ColorSpace", "CS"}, {"Decode", "D"},
                             {"DecodeParms", "DP"},       {"Filter", "F"},      {"Height", "H"},
                             {"ImageMask", "IM"},         {"Interpolate", "I"}, {"Width", "W"}};
const abbrev kValueAbbrev[] = {
    {"DeviceGray", "G"},       {"DeviceRGB", "RGB"},      {"DeviceCMYK", "CMYK"},
    {"Indexed", "I"},          {"ASCIIHexDecode", "AHx"}, {"ASCII85Decode", "A85"},
    {"LZWDecode", "LZW"},      {"FlateDecode", "Fl"},     {"RunLengthDecode", "RL"},
    {"CCITTFaxDecode", "CCF"}, {"DCTDecode", "DCT"}};
template <size_t N>
const char* FindAbbrev(const abbrev (&table)[N], const vx_string& name) {
  for (size_t i = 0; i < N; i++)
    if (name == table[i].full) return table[i].abbr;
  return nullptr;
}
void ReplaceFull(pdf_object* obj, int depth) {
  if (!obj || depth > kMaxDepth) return;
  if (obj->GetType() == PDFOBJ_ARRAY) {
    pdf_array* a = static_cast<pdf_array*>(obj);
    for (int i = 0; i < a->GetCount(); i++) {
      pdf_object* e = a->GetElement(i);
      // An element with an object number is an object of its own that others may refer to, so it
      // is not rewritten from here.
      if (!e || e->GetObjNum()) continue;
      if (e->GetType() == PDFOBJ_NAME) {
        const char* ab = FindAbbrev(kValueAbbrev, static_cast<pdf_name*>(e)->m_Name);
        if (ab) a->SetAt(i, pdf_object::CreateName(ab));
      } else {
        ReplaceFull(e, depth + 1);
      }
    }
  } else if (obj->GetType() == PDFOBJ_DICTIONARY) {
    pdf_dictionary* d = static_cast<pdf_dictionary*>(obj);
    // Collect the keys first: replacing keys while walking must visit each
    // original entry exactly once.
    std::vector<vx_string> keys;
    VX_POSITION pos = d->GetStartPosition();
    while (pos) {
      vx_string key;
      d->GetNextElement(pos, key);
      keys.push_back(key);
    }
    for (const vx_string& k : keys) {
      vx_string key = k;
      const char* ab = FindAbbrev(kKeyAbbrev, key);
      // If the short key is already there, the full key stays, so that the existing entry is not
      // overwritten; its value is still shortened below.
      if (ab && !d->KeyExist(ab)) {
        d->ReplaceKey(key, ab);
        key = ab;
      }
      pdf_object* v = d->GetElement(key);
      if (!v || v->GetObjNum()) continue;
      if (v->GetType() == PDFOBJ_NAME) {
        const char* vab = FindAbbrev(kValueAbbrev, static_cast<pdf_name*>(v)->m_Name);
        if (vab) d->SetAtName(key, vab);
      } else {
        ReplaceFull(v, depth + 1);
      }
    }
  }
}
}  // namespace

void PDF_ReplaceFull(pdf_object* obj) { ReplaceFull(obj, 0); }

VX_BOOL PDF_GenerateFileID(uint32_t seed1, uint32_t seed2, uint32_t* out) {
  // Identifiers feed the key derivation of encrypted files: they come from
  // the system's secure generator, not from a seeded sequence.
  (void)seed1;
  (void)seed2;
  if (!out) return FALSE;
  // Filled locally and copied only on success, so out keeps its content when the generator fails.
  // The caller must provide room for four values.
  VX_DWORD values[4] = {0, 0, 0, 0};
  if (!VX_Random_GenerateCrypto(values, 4)) return FALSE;
  for (int i = 0; i < 4; i++) out[i] = values[i];
  return TRUE;
}

// Returns the number of bytes written, so the caller can advance its offset: object 12 gives
// "/Encrypt 12 0 R " and 16. Without a dictionary nothing is written and the result is 0.
int32_t PDF_CreatorWriteEncrypt(const pdf_dictionary* encrypt_dict, uint32_t objnum,
                                vx_filebuffer_archive* file) {
  VX_ASSERT(file);
  if (!encrypt_dict) return 0;
  char tmp[64];
  int n = snprintf(tmp, sizeof(tmp), "/Encrypt %u 0 R ", objnum);
  if (file->AppendBlock(tmp, (size_t)n) < 0) return -1;
  return n;
}

namespace {
// The trailer entries copied from the opened file (or Root and Info of a new
// document), for a classic trailer or a cross-reference stream dictionary.
VX_BOOL BuildTrailerEntries(pdf_document* doc, vx_binary_buf& buf, VX_BOOL drop_decode_parms,
                            VX_BOOL incremental, pdf_creator* creator) {
  pdf_parser* parser = doc->GetParser();
  const pdf_serial_options options = GenerationOptions(creator, incremental);
  pdf_dictionary* trailer = parser ? parser->GetTrailer() : nullptr;
  if (trailer) {
    // Keys the writer produces itself, or that described the old table; copying them would give
    // duplicates or stale values. DecodeParms must stay last, at index 10, because the test below
    // drops the first ten in any case and that one on request. A new key has to go before it, with
    // the 10 raised to match.
    static const char* const kSkip[] = {"Encrypt", "Size", "Filter",     "Index",
                                        "Length",  "Prev", "W",          "XRefStm",
                                        "Type",    "ID",   "DecodeParms"};
    VX_POSITION pos = trailer->GetStartPosition();
    while (pos) {
      vx_string key;
      pdf_object* v = trailer->GetNextElement(pos, key);
      bool skip = false;
      for (size_t i = 0; i < sizeof(kSkip) / sizeof(kSkip[0]); i++)
        if (key == kSkip[i] && (i < 10 || drop_decode_parms)) skip = true;
      if (skip) continue;
      AppendText(buf, "/");
      AppendText(buf, PDF_NameEncode(key));
      // A value with an object number is written as a reference and not expanded in place. The
      // number that marks deleted objects is no valid target, so such values go to the serializer.
      if (v && v->GetObjNum() && v->GetObjNum() != PDF_DELETED_OBJNUM) {
        AppendText(buf, " ");
        AppendNumber(buf, v->GetObjNum());
        AppendText(buf, " ");
        AppendNumber(buf, options.table ? options.table->GetObjectGenNum(v->GetObjNum()) : 0);
        AppendText(buf, " R ");
      } else if (!PDF_SerializeObject(buf, v, kAppendStyle, options)) {
        return FALSE;
      }
    }
  } else {
    AppendText(buf, "\r\n/Root ");
    AppendNumber(buf, doc->GetRoot() ? doc->GetRoot()->GetObjNum() : 0);
    AppendText(buf, " 0 R\r\n");
    // Info is optional: it is written only when the document has one with an object number to
    // refer to.
    if (doc->GetInfo() && doc->GetInfo()->GetObjNum()) {
      AppendText(buf, "/Info ");
      AppendNumber(buf, doc->GetInfo()->GetObjNum());
      AppendText(buf, " 0 R\r\n");
    }
  }
  return TRUE;
}
}  // namespace

// Writes the copied entries and, if given, the ID, and returns the bytes written or -1. The
// trailer keyword, Size, Prev and Encrypt are not written here. References get generation 0, as in
// a full save.
int32_t PDF_CreatorWriteTrailer(pdf_document* doc, vx_filebuffer_archive* file, pdf_array* id,
                                VX_BOOL drop_decode_parms) {
  VX_ASSERT(doc && file);
  vx_binary_buf buf;
  if (!BuildTrailerEntries(doc, buf, drop_decode_parms, FALSE, nullptr)) return -1;
  if (buf.GetSize() && file->AppendBlock(buf.GetBuffer(), buf.GetSize()) < 0) return -1;
  int64_t count = (int64_t)buf.GetSize();
  if (id) {
    if (file->AppendBlock("/ID", 3) < 0) return -1;
    count += 3;
    // Adds its own byte count to count through the reference.
    if (PDF_CreatorAppendObject(id, file, count) < 0) return -1;
  }
  return (int32_t)count;
}

// ---------------------------------------------------------------------------
// Object streams and cross-reference streams
// ---------------------------------------------------------------------------
pdf_object_stream::pdf_object_stream() : m_dwObjNum(0), m_Index(0) {}
pdf_object_stream::~pdf_object_stream() {}

int pdf_object_stream::CompressIndirectObject(uint32_t objnum, const pdf_object* obj) {
  vx_binary_buf buf;
  // No encryption is requested for the member, because End encrypts the container as a whole.
  if (!PDF_SerializeObject(buf, obj, kObjStmStyle, GenerationOptions(nullptr, FALSE))) return -1;
  return CompressIndirectObject(objnum, buf.GetBuffer(), (uint32_t)buf.GetSize());
}

int pdf_object_stream::CompressIndirectObject(uint32_t objnum, const unsigned char* data,
                                              uint32_t size) {
  // The offset must be taken before the data goes in. Objects of 5 and 8 bytes get offsets 0 and
  // 6, since the separator adds one byte to each.
  if (!m_ObjNumArray.Add(objnum) || !m_OffsetArray.Add((uint32_t)m_Buffer.GetSize())) return -1;
  // A separator keeps adjacent objects apart.
  if ((size && !m_Buffer.AppendBlock(data, size)) || !m_Buffer.AppendBlock(" ", 1)) return -1;
  return 1;
}

int pdf_object_stream::Start() {
  m_ObjNumArray.RemoveAll();
  m_OffsetArray.RemoveAll();
  m_Buffer.Clear();
  // With the number back at 0, the next End asks the creator for a new one.
  m_dwObjNum = 0;
  m_Index = 0;
  return 1;
}

// Writes the gathered objects as one numbered stream and returns its file offset, 0 if nothing was
// gathered, or -1 on failure. The member list and the object number survive the call, because the
// caller still needs them for the cross-reference entries; Start clears them.
int64_t pdf_object_stream::End(pdf_creator* creator) {
  VX_ASSERT(creator);
  int count = m_ObjNumArray.GetSize();
  if (!count) return 0;
  if (!m_dwObjNum) m_dwObjNum = creator->NextObjNum();
  // Taken before any byte is written, so it points at the object's first byte.
  int64_t offset = creator->GetOffset();
  vx_binary_buf header;
  // The header holds a number and an offset for each member, and First is its length. Object 7 at
  // 0 and object 9 at 6 give "7 0 9 6 ", so First is 8 and the offsets count from there.
  for (int i = 0; i < count; i++) {
    AppendNumber(header, m_ObjNumArray[i]);
    AppendText(header, " ");
    AppendNumber(header, m_OffsetArray[i]);
    AppendText(header, " ");
  }
  vx_binary_buf head;
  AppendNumber(head, m_dwObjNum);
  AppendText(head, " 0 obj\r\n<</Type /ObjStm /N ");
  AppendNumber(head, count);
  AppendText(head, "/First ");
  AppendNumber(head, (int64_t)header.GetSize());
  AppendText(head, "/Length ");
  vx_binary_buf joined;
  if (!joined.AppendBlock(header.GetBuffer(), header.GetSize()) ||
      !joined.AppendBlock(m_Buffer.GetBuffer(), m_Buffer.GetSize()))
    return -1;
  VX_BOOL compress = creator->IsCompress();
  pdf_flate_encoder flate;
  if (!flate.Initialize(joined.GetBuffer(), (uint32_t)joined.GetSize(), compress, FALSE)) return -1;
  // The stream is encrypted as a whole under its own number.
  pdf_encryptor enc;
  // Encryption comes after compression, since a reader decrypts before it applies the filters.
  // Length has to be the encrypted size, which is why the dictionary is finished only after this
  // step.
  if (!enc.Initialize(creator->GetCryptoHandler(), m_dwObjNum, flate.m_pData, flate.m_dwSize))
    return -1;
  AppendNumber(head, enc.m_dwSize);
  if (compress) AppendText(head, "/Filter /FlateDecode");
  AppendText(head, ">>stream\r\n");
  int64_t ok = creator->AppendBytes(head.GetBuffer(), head.GetSize());
  if (ok >= 0) ok = creator->AppendBytes(enc.m_pData, enc.m_dwSize);
  if (ok >= 0) ok = creator->AppendString("\r\nendstream\r\nendobj\r\n");
  if (ok < 0) return -1;
  return offset;
}

// For type 1, field2 is a file offset and field3 a generation; for type 2, field2 is the
// containing object stream and field3 the index inside it. The same number may be added more than
// once, and GenerateXRefStream sorts that out.
VX_BOOL pdf_xref_stream::SetEntry(uint32_t objnum, uint8_t type, uint32_t field2, uint16_t field3) {
  entry e;
  e.objnum = objnum;
  e.type = type;
  e.field2 = field2;
  e.field3 = field3;
  return m_Entries.Add(e);
}

int pdf_xref_stream::EndObjectStream(pdf_creator* creator) {
  pdf_object_stream& os = m_ObjStream;
  if (!os.GetCount()) return 1;
  int64_t offset = os.End(creator);
  if (offset < 0) return -1;
  // Members are found through the container's number and their index, so this loop has to run
  // before Start empties the list.
  for (int i = 0; i < os.GetCount(); i++)
    if (!SetEntry(os.m_ObjNumArray[i], 2, os.m_dwObjNum, (uint16_t)i)) return -1;
  if (!SetEntry(os.m_dwObjNum, 1, (uint32_t)offset, 0)) return -1;
  os.Start();
  return 1;
}

// Writes the table as a numbered stream that also serves as the trailer. It takes a fresh object
// number and lists itself, so open object streams must be ended first for their entries to be
// included. Returns 1, or -1 on failure.
int pdf_xref_stream::GenerateXRefStream(pdf_creator* creator) {
  uint32_t objnum = creator->NextObjNum();
  int64_t offset = creator->GetOffset();
  if (!SetEntry(objnum, 1, (uint32_t)offset, 0)) return -1;
  std::vector<entry> entries(m_Entries.GetData(), m_Entries.GetData() + m_Entries.GetSize());
  // The sort must be stable: entries for one number keep the order in which they were added, and
  // the pass below relies on that.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const entry& a, const entry& b) { return a.objnum < b.objnum; });
  // A later entry for the same number wins.
  std::vector<entry> unique;
  for (const entry& e : entries) {
    if (!unique.empty() && unique.back().objnum == e.objnum)
      unique.back() = e;
    else
      unique.push_back(e);
  }
  VX_BOOL incremental = creator->IsIncremental();
  vx_binary_buf data;
  // One row is a type byte, four bytes of field2 and two of field3, high byte first, matching the
  // W array [1 4 2]. Type 1 at offset 4660 becomes 01 00 00 12 34 00 00 in hexadecimal.
  auto put = [&](uint8_t type, uint32_t f2, uint16_t f3) {
    unsigned char b[7] = {type,
                          (unsigned char)(f2 >> 24),
                          (unsigned char)(f2 >> 16),
                          (unsigned char)(f2 >> 8),
                          (unsigned char)f2,
                          (unsigned char)(f3 >> 8),
                          (unsigned char)f3};
    data.AppendBlock(b, 7);
  };
  vx_binary_buf dict;
  AppendNumber(dict, objnum);
  AppendText(dict, " 0 obj\r\n<</Type /XRef/W[1 4 2]/Index[");
  // An update lists just the numbers it holds, as runs of start and count: objects 3, 4 and 9 give
  // "3 2 9 1 ". The rows are put in the same order as the runs.
  if (incremental) {
    size_t i = 0;
    while (i < unique.size()) {
      size_t j = i + 1;
      while (j < unique.size() && unique[j].objnum == unique[j - 1].objnum + 1) j++;
      AppendNumber(dict, unique[i].objnum);
      AppendText(dict, " ");
      AppendNumber(dict, (int64_t)(j - i));
      AppendText(dict, " ");
      for (size_t k = i; k < j; k++) put(unique[k].type, unique[k].field2, unique[k].field3);
      i = j;
    }
  } else {
    AppendText(dict, "0 ");
    AppendNumber(dict, (int64_t)objnum + 1);
    AppendText(dict, " ");
    size_t k = 0;
    // A full save covers each number from 0 to this stream's own in one run. Number 0 is the head
    // of the free list with generation 65535, and numbers without an entry are filled in as free,
    // so that row n always describes object n.
    for (uint32_t n = 0; n <= objnum; n++) {
      while (k < unique.size() && unique[k].objnum < n) k++;
      if (n == 0)
        put(0, 0, 65535);
      else if (k < unique.size() && unique[k].objnum == n)
        put(unique[k].type, unique[k].field2, unique[k].field3);
      else
        put(0, 0, 0);
    }
  }
  AppendText(dict, "]/Size ");
  AppendNumber(dict, (int64_t)objnum + 1);
  // Links back to the table before this one, so that a reader can follow the chain to older
  // entries.
  if (m_PrevOffset > 0) {
    AppendText(dict, "/Prev ");
    AppendNumber(dict, m_PrevOffset);
  }
  pdf_flate_encoder flate;
  if (!flate.Initialize(data.GetBuffer(), (uint32_t)data.GetSize(), creator->IsCompress(), TRUE))
    return -1;
  const unsigned char* out = flate.m_pData;
  uint32_t out_size = flate.m_dwSize;
  // Columns is the length of one row, so it must change together with W and the row built above.
  // The parameters are declared only when the data is really compressed.
  if (creator->IsCompress())
    AppendText(dict, "/Filter /FlateDecode/DecodeParms<</Columns 7/Predictor 12>>");
  AppendText(dict, "/Length ");
  AppendNumber(dict, out_size);
  // With compression on, this dictionary already has its own DecodeParms, so the one from the old
  // trailer is dropped.
  VX_BOOL ok = BuildTrailerEntries(creator->GetDocument(), dict, creator->IsCompress(), incremental,
                                   creator);
  if (ok && creator->GetEncryptDict()) {
    AppendText(dict, "/Encrypt ");
    AppendNumber(dict, creator->EncryptObjNumForTrailer());
    AppendText(dict, " 0 R ");
  }
  if (ok && creator->GetIDArray()) {
    AppendText(dict, "/ID");
    ok = PDF_SerializeObject(dict, creator->GetIDArray(), kAppendStyle,
                             GenerationOptions(nullptr, FALSE));
  }
  AppendText(dict, ">>stream\r\n");
  if (ok) ok = creator->AppendBytes(dict.GetBuffer(), dict.GetSize()) >= 0;
  // Written without encryption, unlike an object stream: a reader needs this table to find the
  // encryption dictionary in the first place.
  if (ok) ok = creator->AppendBytes(out, out_size) >= 0;
  if (ok) ok = creator->AppendString("\r\nendstream\r\nendobj\r\n") >= 0;
  if (!ok) return -1;
  // Remembered only after everything has been written, so a failed attempt does not become the
  // Prev of a later table.
  m_PrevOffset = offset;
  return 1;
}

// Bridges for the staged writer.
int32_t PDF_CreatorSerialize(pdf_creator* creator, vx_binary_buf& buf, uint32_t objnum,
                             uint32_t gennum, const pdf_object* obj, VX_BOOL encrypt,
                             pdf_crypthandler* crypt, const pdf_dictionary* no_crypt,
                             VX_BOOL incremental) {
  pdf_serial_options options = GenerationOptions(creator, incremental);
  // The object passed as no_crypt is written in the clear even when encryption is asked for;
  // plain_dict hands the same exception on to the serializer.
  options.crypt = encrypt && obj != no_crypt ? crypt : nullptr;
  options.plain_dict = no_crypt;
  // The number and generation of the enclosing object go along because PDF's older ciphers derive
  // the key for strings and streams from them.
  options.objnum = objnum;
  options.gennum = gennum;
  return PDF_SerializeObject(buf, obj, kCreatorStyle, options) ? 1 : -1;
}

// Gives the staged writer the same trailer entries as a cross-reference stream, with the
// generations chosen by the creator's own save mode, and turns the result into 1 or -1.
int32_t PDF_CreatorTrailerEntries(pdf_creator* creator, vx_binary_buf& buf, VX_BOOL drop_parms) {
  return BuildTrailerEntries(creator->GetDocument(), buf, drop_parms, creator->IsIncremental(),
                             creator)
             ? 1
             : -1;
}
