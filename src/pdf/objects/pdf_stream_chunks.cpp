#include "pdf/pdf_stream_chunks.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "pdf/pdf_filters.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"

namespace {

// How the stored bytes decode: plainly, through Flate alone, or otherwise
// (decoded whole).
enum { kPlain, kFlate, kOther };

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
    uint32_t n = (uint32_t)std::min<size_t>(size, chunk);
    if (!sink(data, n)) return 0;
    data += n;
    size -= n;
  }
  return 1;
}

int ReadWhole(const pdf_stream* stream, const pdf_chunk_sink& sink, uint32_t chunk) {
  pdf_stream_acc acc;
  if (!acc.LoadAllData(stream, FALSE)) return PDF_CHUNKS_DAMAGED;
  if (!acc.GetData() && acc.GetSize()) return PDF_CHUNKS_UNREADABLE;
  return Hand(sink, acc.GetData(), acc.GetSize(), chunk) ? PDF_CHUNKS_OK : PDF_CHUNKS_STOPPED;
}

}  // namespace

int PDF_ReadStreamChunks(const pdf_stream* stream, const pdf_chunk_sink& sink, uint32_t chunk) {
  if (!stream || !sink || !chunk) return PDF_CHUNKS_UNREADABLE;
  if (KindOf(stream) == kOther) return ReadWhole(stream, sink, chunk);
  // The pull reader decrypts and inflates as it reads; the stored bytes
  // come from the file a block at a time.
  std::unique_ptr<pdf_stream_filter> reader(pdf_stream_filter::Create(stream));
  if (!reader) return PDF_CHUNKS_UNREADABLE;
  std::vector<unsigned char> out(chunk);
  while (unsigned n = reader->ReadBlock(out.data(), chunk))
    if (!sink(out.data(), n)) return PDF_CHUNKS_STOPPED;
  if (reader->IsUnreadable()) return PDF_CHUNKS_UNREADABLE;
  if (reader->IsDamaged()) return PDF_CHUNKS_DAMAGED;
  return PDF_CHUNKS_OK;
}
