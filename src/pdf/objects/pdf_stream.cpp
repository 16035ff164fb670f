// Streams held in memory or as windows on a file reader, and loading their
// data decrypted and decoded.
#include "pdf/pdf_crypthandler.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_internal.h"
#include "vx/vx_buffer.h"
#include "vx/vx_stream.h"

#include "pdf/pdf_decoders.h"

// ---------------------------------------------------------------- pdf_stream

namespace {

// A file-held stream's generation as files and object keys use it: the low
// 16 bits. A damaged header may say 4294967295 ("-1", or digits that
// overflow), the value that marks a memory-held stream; taken whole it would
// make the stream free the file reader as if it were its data.
uint32_t FileGeneration(uint32_t gennum) { return gennum & 0xFFFF; }

}  // namespace

// The buffer is kept without a copy and later freed with VX_FreeMemory, so it must come from
// VX_AllocMemory and belong to the stream from here on. The generation of all ones marks the
// stream as memory-held.
pdf_stream::pdf_stream(unsigned char* data, uint32_t size, pdf_dictionary* dict)
    : pdf_object(PDFOBJ_STREAM),
      m_pDict(dict),
      m_dwSize(size),
      m_GenNum((uint32_t)-1),
      m_pDataBuf(data),
      m_FileOffset(0),
      m_pCryptHandler(nullptr) {}

// The reader is kept but not owned: the destructor frees memory-held data, not the reader, which
// must therefore outlive the stream. A generation of 4294967295 is stored as 65535, so the stream
// still counts as file-held.
pdf_stream::pdf_stream(vxi_stream_reader* reader, pdf_crypthandler* crypt, int offset,
                       uint32_t size, pdf_dictionary* dict, uint32_t gennum)
    : pdf_object(PDFOBJ_STREAM),
      m_pDict(dict),
      m_dwSize(size),
      m_GenNum(FileGeneration(gennum)),
      m_pFile(reader),
      m_FileOffset(offset),
      m_pCryptHandler(crypt) {
  VX_ASSERT(dict != nullptr);
  // A Length already in the dictionary is left alone even if it differs from size; reads go by
  // m_dwSize.
  if (!dict->KeyExist("Length")) {
    dict->SetAtInteger("Length", (int)size);
    // The entry is bookkeeping of the load, not a change of the document.
    pdf_object* top = dict;
    while (top->m_pContainer) top = top->m_pContainer;
    top->m_bModified = 0;
  }
}

pdf_stream::~pdf_stream() {
  FreeMemoryData();
  // A dictionary with object number 0 is direct and belongs to the stream. One with a number of
  // its own is an indirect object and is not destroyed here.
  if (m_pDict && m_pDict->m_ObjNum == 0) m_pDict->Destroy();
}

// Goes by the kind the stream has at the moment of the call, so callers must run it before they
// change m_GenNum or set a new reader or buffer. On a file-held stream it does nothing.
void pdf_stream::FreeMemoryData() {
  if (IsMemoryBased() && m_pDataBuf) VX_FreeMemory(m_pDataBuf);
  if (IsMemoryBased()) m_pDataBuf = nullptr;
}

// With adopt the stream takes over the caller's buffer, which must come from VX_AllocMemory;
// otherwise it makes a copy. For a copy, data must not point into the stream's present buffer, as
// that is freed first.
void pdf_stream::SetData(const unsigned char* data, uint32_t size, VX_BOOL keep_filters,
                         VX_BOOL adopt) {
  MarkModified();
  FreeMemoryData();
  m_GenNum = (uint32_t)-1;
  m_pCryptHandler = nullptr;
  m_FileOffset = 0;
  if (adopt) {
    m_pDataBuf = const_cast<unsigned char*>(data);
  } else {
    m_pDataBuf = size ? (unsigned char*)VX_AllocMemory(size) : nullptr;
    if (m_pDataBuf && data) memcpy(m_pDataBuf, data, size);
    // After a failed allocation the size drops to 0, so that m_dwSize and Length agree with the
    // missing buffer.
    if (!m_pDataBuf) size = 0;
  }
  m_dwSize = size;
  if (!m_pDict) {
    m_pDict = new pdf_dictionary;
    m_pDict->m_pContainer = this;
  }
  m_pDict->SetAt("Length", new pdf_number((int)size));
  // Unless the caller says that the new bytes are still encoded, the filter entries have to go, or
  // a later load would try to decode plain data.
  if (!keep_filters) {
    m_pDict->RemoveAt("Filter");
    m_pDict->RemoveAt("DecodeParms");
  }
}

// Puts dict in the place of field, which is a reference to the stream's own pointer, and destroys
// the old dictionary if it was direct.
static void ReplaceDict(pdf_stream* stream, pdf_dictionary*& field, pdf_dictionary* dict,
                        bool set_container) {
  // Passing the current dictionary again must stop here, since the code below would destroy it and
  // then store the dead pointer.
  if (!dict || dict == field) return;
  if (field && field->GetObjNum() == 0) field->Destroy();
  field = dict;
  if (set_container) dict->m_pContainer = stream;
}

// Leaves the stream file-held but without a reader, so ReadRawData returns FALSE until data or a
// reader are set.
void pdf_stream::InitStream(pdf_dictionary* dict) {
  MarkModified();
  ReplaceDict(this, m_pDict, dict, true);
  FreeMemoryData();
  m_GenNum = 0;
  m_pFile = nullptr;
  m_FileOffset = 0;
  m_pCryptHandler = nullptr;
}

// Copies the data and, unlike SetData without keep_filters, leaves Filter and DecodeParms in
// place: the bytes must already be encoded as the dictionary says.
void pdf_stream::InitStream(const unsigned char* data, uint32_t size, pdf_dictionary* dict) {
  MarkModified();
  ReplaceDict(this, m_pDict, dict, true);
  FreeMemoryData();
  m_GenNum = (uint32_t)-1;
  m_pCryptHandler = nullptr;
  m_FileOffset = 0;
  m_pDataBuf = size ? (unsigned char*)VX_AllocMemory(size) : nullptr;
  if (!m_pDataBuf) size = 0;
  if (m_pDataBuf && data) memcpy(m_pDataBuf, data, size);
  m_dwSize = size;
  if (!m_pDict) {
    m_pDict = new pdf_dictionary;
    m_pDict->m_pContainer = this;
  }
  m_pDict->SetAtInteger("Length", (int)size);
}

void pdf_stream::InitStream(vxi_stream_reader* reader, pdf_dictionary* dict) {
  MarkModified();
  ReplaceDict(this, m_pDict, dict, true);
  FreeMemoryData();
  m_GenNum = 0;
  m_pFile = reader;
  m_FileOffset = 0;
  m_pCryptHandler = nullptr;
  int size = reader ? reader->GetSize() : 0;
  // The stream covers the reader from offset 0 to its end; a negative size from the reader counts
  // as empty.
  m_dwSize = size > 0 ? (uint32_t)size : 0;
  if (!m_pDict) {
    m_pDict = new pdf_dictionary;
    m_pDict->m_pContainer = this;
  }
  m_pDict->SetAtInteger("Length", (int)m_dwSize);
}

// Points the stream at another place in a file. Unlike the InitStream methods it neither marks the
// stream modified nor makes it the container of dict, and m_dwSize keeps its value.
void pdf_stream::ResetFileStream(vxi_stream_reader* reader, pdf_crypthandler* crypt, int offset,
                                 pdf_dictionary* dict, uint32_t gennum) {
  FreeMemoryData();
  m_pFile = reader;
  m_pCryptHandler = crypt;
  m_FileOffset = offset;
  m_GenNum = gennum == (uint32_t)-1 ? 0 : FileGeneration(gennum);
  ReplaceDict(this, m_pDict, dict, false);
}

// Gives the bytes as stored, neither decrypted nor decoded; stored_reader and LoadAllData take
// care of those steps.
VX_BOOL pdf_stream::ReadRawData(uint32_t offset, unsigned char* buffer, uint32_t size) const {
  // Subtracting instead of adding keeps the check from wrapping: offset 8 plus size 4294967290
  // would come to 2 in 32 bits and pass.
  VX_ASSERT(offset <= m_dwSize && size <= m_dwSize - offset);
  if (IsMemoryBased()) {
    if (size) memcpy(buffer, m_pDataBuf + offset, size);
    return TRUE;
  }
  if (!m_pFile) return FALSE;
  return m_pFile->ReadAt(m_FileOffset + (int)offset, buffer, (int)size);
}

VX_BOOL pdf_stream::Identical(const pdf_stream* other) const {
  if (this == other) return TRUE;
  if (!other) return FALSE;
  // The double negation compares presence alone: both streams must have a dictionary, or neither.
  if (!m_pDict != !other->m_pDict) return FALSE;
  if (m_pDict && !m_pDict->Identical(other->m_pDict)) return FALSE;
  if (m_dwSize != other->m_dwSize) return FALSE;
  // File-held data are not read for a comparison, so a file-held stream equals nothing but itself.
  if (!IsMemoryBased() || !other->IsMemoryBased()) return FALSE;
  if (!m_dwSize) return TRUE;
  if (!m_pDataBuf || !other->m_pDataBuf) return FALSE;
  return memcmp(m_pDataBuf, other->m_pDataBuf, m_dwSize) == 0;
}

// ------------------------------------------------------------ pdf_stream_acc

pdf_stream_acc::pdf_stream_acc()
    : m_pData(nullptr),
      m_dwSize(0),
      m_bNewBuf(0),
      m_pImageParam(nullptr),
      m_pStream(nullptr),
      m_pSrcData(nullptr),
      m_bPartial(FALSE) {}

pdf_stream_acc::~pdf_stream_acc() { Reset(); }

// m_bNewBuf tells whether m_pData is owned. When it is 0 the pointer may be borrowed from the
// stream and must not be freed.
void pdf_stream_acc::Reset() {
  if (m_bNewBuf && m_pData) VX_FreeMemory(m_pData);
  if (m_pSrcData && m_pSrcData != m_pData) VX_FreeMemory(m_pSrcData);
  m_pData = nullptr;
  m_pSrcData = nullptr;
  m_dwSize = 0;
  m_bNewBuf = 0;
  m_ImageDecoder = vx_string();
  m_pImageParam = nullptr;
  m_bPartial = FALSE;
}

// Fetches the bytes, decrypts them and decodes them, leaving the result in m_pData and m_dwSize. A
// FALSE return can still come with data: if decoding broke off midway, the part obtained is kept
// and m_bPartial is set.
VX_BOOL pdf_stream_acc::LoadAllData(const pdf_stream* stream, VX_BOOL raw, uint32_t size_hint,
                                    VX_BOOL image, uint32_t max_size) {
  Reset();
  m_pStream = stream;
  if (!stream || stream->GetType() != PDFOBJ_STREAM) return FALSE;
  const pdf_dictionary* dict = stream->GetDict();
  bool has_filter = dict && dict->KeyExist("Filter");
  if (stream->IsMemoryBased() && (!has_filter || raw)) {
    // The stream's own buffer is lent out without a copy, so this object must not be used after
    // the stream changes or frees its data.
    m_pData = stream->m_pDataBuf;
    m_dwSize = stream->m_pDataBuf ? stream->m_dwSize : 0;
    return TRUE;
  }
  uint32_t size = stream->m_dwSize;
  // An empty stream is a success with null data.
  if (!size) return TRUE;

  const unsigned char* src = nullptr;
  if (stream->IsMemoryBased()) {
    src = stream->m_pDataBuf;
    if (!src) return FALSE;
  } else {
    vxi_stream_reader* reader = stream->m_pFile;
    if (!reader) return FALSE;
    // Never allocate for bytes the reader does not have.
    int total = reader->GetSize();
    // The offset is checked against total before the subtraction, which therefore cannot go
    // negative. At offset 900 in a file of 1000 bytes, a size of 200 exceeds the 100 left and the
    // load fails.
    if (stream->m_FileOffset < 0 || total < 0 || stream->m_FileOffset > total ||
        size > (uint32_t)(total - stream->m_FileOffset))
      return FALSE;
    m_pSrcData = (unsigned char*)VX_AllocMemory(size);
    if (!m_pSrcData) return FALSE;
    if (!reader->ReadAt(stream->m_FileOffset, m_pSrcData, (int)size)) {
      VX_FreeMemory(m_pSrcData);
      m_pSrcData = nullptr;
      return FALSE;
    }
    src = m_pSrcData;
  }

  // Decrypt in one pass.
  unsigned char* plain = nullptr;
  // The key depends on the object number and generation, which is why both go to DecryptStart.
  // Decryption comes before decoding because PDF encrypts the data after the filters have been
  // applied.
  if (stream->m_pCryptHandler) {
    pdf_crypthandler* crypt = stream->m_pCryptHandler;
    vx_binary_buf buf;
    buf.EstimateSize(crypt->DecryptGetSize(size), 0);
    void* context = crypt->DecryptStart(stream->GetObjNum(), stream->m_GenNum);
    crypt->DecryptStream(context, src, size, buf);
    crypt->DecryptFinish(context, buf);
    size = (uint32_t)buf.GetSize();
    // The detached block is now owned by this function, and each way out must either free it or
    // store it in m_pData.
    plain = buf.DetachBuffer();
    if (m_pSrcData) {
      VX_FreeMemory(m_pSrcData);
      m_pSrcData = nullptr;
    }
    src = plain;
  }

  unsigned char* current = plain ? plain : m_pSrcData;  // owned by us, or null
  if (has_filter && !raw && size) {
    unsigned char* out = nullptr;
    unsigned out_size = 0;
    vx_string image_filter;
    pdf_dictionary* image_params = nullptr;
    VX_BOOL partial = FALSE;
    if (!PDF_DataDecode(src, size, dict, out, out_size, image_filter, image_params, size_hint,
                        image, &partial, max_size)) {
      // Filters that fail yield no data rather than bytes still encoded;
      // data decoded in part are kept, with the failure reported.
      if (current) VX_FreeMemory(current);
      m_pSrcData = nullptr;
      if (partial && out) {
        m_pData = out;
        m_dwSize = out_size;
        m_bNewBuf = 1;
        m_bPartial = TRUE;
      }
      return FALSE;
    }
    // The decoder may hand back its own input. Then nothing is freed, because current, if set, is
    // that same block and is still needed.
    if (out != src) {
      if (current) VX_FreeMemory(current);
      current = out;
      src = out;
    }
    size = out_size;
    m_ImageDecoder = image_filter;
    m_pImageParam = image_params;
  }
  // Ownership passes to m_pData through current, so the source pointer is dropped to leave one
  // owner.
  m_pSrcData = nullptr;
  if (current) {
    m_pData = current;
    m_bNewBuf = 1;
  } else {
    // Memory-held data that needed neither decryption nor decoding.
    m_pData = const_cast<unsigned char*>(src);
    m_bNewBuf = 0;
  }
  m_dwSize = m_pData ? size : 0;
  return TRUE;
}

// The caller receives a block to free with VX_FreeMemory in either case: an owned buffer is handed
// over, a borrowed one is copied. Null means that there were no data or the copy failed.
unsigned char* pdf_stream_acc::DetachData() {
  if (!m_pData) return nullptr;
  unsigned char* result;
  if (m_bNewBuf) {
    result = m_pData;
  } else {
    // Asking for at least one byte keeps an empty result distinct from a failure.
    result = (unsigned char*)VX_AllocMemory(m_dwSize ? m_dwSize : 1);
    if (!result) return nullptr;
    if (m_dwSize) memcpy(result, m_pData, m_dwSize);
  }
  m_pData = nullptr;
  m_bNewBuf = 0;
  return result;
}
