/*
 * Delivers the decoded contents of a stream to a callback in pieces of bounded size, so that large
 * data need not be held in memory at once. The stream is first sorted by its filters. Unfiltered
 * data and data under a single Flate filter without a predictor flow block by block through
 * stored_reader, which reads and decrypts, and in the second case on through an inflater. Anything
 * else is decoded whole by pdf_stream_acc and then cut up. A sink that returns zero ends the run,
 * and pieces already delivered are not taken back when a later block proves damaged.
 */
#include "pdf/pdf_stream_chunks.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "pdf/pdf_filters.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_buffer.h"
#include "vx/vx_flate.h"
#include "vx/vx_memory.h"

namespace {

void* FlateAlloc(void*, unsigned int items, unsigned int size) {
  size_t total = (size_t)items * size;
  // Dividing back detects a product that wrapped: with a 32-bit size_t, 65536 items of 65536 bytes
  // give a total of 0, and 0 / 65536 is not 65536.
  if (size && total / size != items) return nullptr;
  return VX_AllocMemory(total);
}
void FlateFree(void*, void* address) { VX_FreeMemory(address); }

// How the stored bytes decode: plainly, through Flate alone, or otherwise
// (decoded whole).
enum { kPlain, kFlate, kOther };

// A filter array with one name is treated like the bare name, and an empty array like no filter.
// Longer chains and unexpected types go to the whole decoder.
int KindOf(const pdf_stream* stream) {
  pdf_dictionary* dict = stream->GetDict();
  pdf_object* filter = dict ? dict->GetElementValue("Filter") : nullptr;
  if (!filter) return kPlain;
  pdf_object* name = filter;
  if (filter->GetType() == PDFOBJ_ARRAY) {
    pdf_array* names = static_cast<pdf_array*>(filter);
    if (names->GetCount() == 0) return kPlain;
    if (names->GetCount() != 1) return kOther;
    name = names->GetElementValue(0);
  }
  if (!name || name->GetType() != PDFOBJ_NAME) return kOther;
  vx_string decoder = name->GetString();
  if (decoder != "FlateDecode" && decoder != "Fl") return kOther;
  // A predictor reshapes rows after inflating: left to the whole decoder.
  pdf_object* params = dict->GetElementValue("DecodeParms");
  if (params && params->GetType() == PDFOBJ_ARRAY) {
    pdf_array* list = static_cast<pdf_array*>(params);
    // With a single filter, the first entry of a parameter array is the one that belongs to it.
    params = list->GetCount() ? list->GetElementValue(0) : nullptr;
  }
  if (params && params->GetType() == PDFOBJ_DICTIONARY &&
      static_cast<pdf_dictionary*>(params)->GetInteger("Predictor", 1) > 1)
    return kOther;
  return kFlate;
}

// Hands `size` bytes to the sink in chunks of at most `chunk`.
int Hand(const pdf_chunk_sink& sink, const unsigned char* data, size_t size, uint32_t chunk) {
  while (size) {
    // Ten bytes with a chunk of 4 go out as 4, 4 and 2. Empty data never reach the sink and count
    // as success.
    uint32_t n = (uint32_t)std::min<size_t>(size, chunk);
    if (!sink(data, n)) return 0;
    data += n;
    size -= n;
  }
  return 1;
}

// The stored bytes, decrypted, a block at a time.
class stored_reader {
 public:
  explicit stored_reader(const pdf_stream* stream) : m_pStream(stream) {
    pdf_crypthandler* crypt = stream->GetCryptHandler();
    // Memory-held bytes are already decrypted, so a filter is set up for file-held streams alone.
    if (crypt && !stream->IsMemoryBased())
      m_pCrypt.reset(new pdf_filter_crypt(crypt, stream->GetObjNum(), stream->GetGenNum()));
  }
  // The next block (empty at the end); false when the bytes cannot be read.
  bool Next(std::vector<unsigned char>* raw, vx_binary_buf* out, const unsigned char** data,
            size_t* size) {
    *data = nullptr;
    *size = 0;
    const uint32_t total = m_pStream->GetRawSize();
    out->Clear();
    // A cipher may take in a block and give nothing out yet. Since an empty result means the end
    // to the caller, the loop reads on until there are bytes or the input is used up.
    while (out->GetSize() == 0 && !m_bDone) {
      if (m_Offset >= total) {
        m_bDone = true;
        // Finishing can release bytes that the cipher held back; m_bDone makes sure that it
        // happens once.
        if (m_pCrypt) m_pCrypt->FilterFinish(*out);
        break;
      }
      uint32_t n = std::min<uint32_t>(total - m_Offset, (uint32_t)raw->size());
      if (!m_pStream->ReadRawData(m_Offset, raw->data(), n)) return false;
      m_Offset += n;
      if (!m_pCrypt) {
        *data = raw->data();
        *size = n;
        // The block points into raw, or into out when decrypted, and stays valid until the next
        // call.
        return true;
      }
      m_pCrypt->FilterIn(raw->data(), n, *out);
    }
    *data = out->GetBuffer();
    *size = out->GetSize();
    return true;
  }

 private:
  const pdf_stream* m_pStream;
  std::unique_ptr<pdf_filter> m_pCrypt;
  uint32_t m_Offset = 0;
  bool m_bDone = false;
};

int ReadWhole(const pdf_stream* stream, const pdf_chunk_sink& sink, uint32_t chunk) {
  pdf_stream_acc acc;
  // A failed load hands nothing to the sink, even if part of the data was decoded.
  if (!acc.LoadAllData(stream, FALSE)) return PDF_CHUNKS_DAMAGED;
  if (!acc.GetData() && acc.GetSize()) return PDF_CHUNKS_UNREADABLE;
  return Hand(sink, acc.GetData(), acc.GetSize(), chunk) ? PDF_CHUNKS_OK : PDF_CHUNKS_STOPPED;
}

}  // namespace

int PDF_ReadStreamChunks(const pdf_stream* stream, const pdf_chunk_sink& sink, uint32_t chunk) {
  if (!stream || !sink || !chunk) return PDF_CHUNKS_UNREADABLE;
  const int kind = KindOf(stream);
  if (kind == kOther) return ReadWhole(stream, sink, chunk);
  stored_reader reader(stream);
  // chunk is not zero here, so the buffer has room for at least one byte; Next could not advance
  // with an empty one.
  std::vector<unsigned char> raw(std::min<uint32_t>(chunk, PDF_FILTER_BLOCK * 8));
  vx_binary_buf decrypted;
  if (kind == kPlain) {
    while (true) {
      const unsigned char* data = nullptr;
      size_t size = 0;
      if (!reader.Next(&raw, &decrypted, &data, &size)) return PDF_CHUNKS_UNREADABLE;
      if (!size) return PDF_CHUNKS_OK;
      if (!Hand(sink, data, size, chunk)) return PDF_CHUNKS_STOPPED;
    }
  }
  // VX_FlateEnd runs through the pointer on each of the returns below.
  std::unique_ptr<void, void (*)(void*)> flate(VX_FlateInit(FlateAlloc, FlateFree), VX_FlateEnd);
  if (!flate) return PDF_CHUNKS_UNREADABLE;
  std::vector<unsigned char> out(chunk);
  bool ended = false;
  while (!ended) {
    const unsigned char* data = nullptr;
    size_t size = 0;
    if (!reader.Next(&raw, &decrypted, &data, &size)) return PDF_CHUNKS_UNREADABLE;
    // The stored bytes ran out before the compressed data ended.
    if (!size) return PDF_CHUNKS_DAMAGED;
    VX_FlateInput(flate.get(), data, (VX_DWORD)size);
    while (true) {
      int ret = VX_FlateOutput(flate.get(), out.data(), chunk);
      uint32_t produced = chunk - VX_FlateGetAvailOut(flate.get());
      // Output goes to the sink before ret is examined, so bytes inflated ahead of an error or the
      // end are still delivered.
      if (produced && !sink(out.data(), produced)) return PDF_CHUNKS_STOPPED;
      if (ret == 1) {
        // Whatever follows the end of the compressed data (an end-of-line
        // before "endstream") is not part of the file.
        ended = true;
        break;
      }
      // Time to fetch more input. A full buffer does not count, as more output may be waiting:
      // with a chunk of 4096, producing 4096 calls for another round even with no input left,
      // while producing 100 does not.
      if (ret == -5 || (ret == 0 && VX_FlateGetAvailIn(flate.get()) == 0 && produced < chunk))
        break;
      if (ret != 0) return PDF_CHUNKS_DAMAGED;
    }
  }
  return PDF_CHUNKS_OK;
}
