// Reading a stream's decoded bytes a chunk at a time, for data too large to
// hold whole (an embedded file of tens of megabytes): the stored bytes are
// read from the file as they are needed and handed on as they decode.
#ifndef PDF_STREAM_CHUNKS_H
#define PDF_STREAM_CHUNKS_H

#include <stdint.h>

#include <functional>

class pdf_stream;

// Takes the next decoded bytes, in order; 0 stops the reading.
using pdf_chunk_sink = std::function<int(const unsigned char* data, uint32_t size)>;

// Results of PDF_ReadStreamChunks.
enum {
  PDF_CHUNKS_OK = 0,
  PDF_CHUNKS_UNREADABLE = 1,  // the stored bytes cannot be read (or decrypted)
  PDF_CHUNKS_DAMAGED = 2,     // the data do not decode whole
  PDF_CHUNKS_STOPPED = 3,     // the sink stopped the reading
};

// The default chunk: the most decoded bytes handed to the sink at once.
#define PDF_CHUNK_SIZE (1u << 20)

// Hands the stream's decoded data to `sink` in chunks of at most `chunk`
// bytes. Data stored plainly or Flate-compressed (without a predictor) are
// read and decoded chunk by chunk; any other filter is decoded whole first,
// as pdf_stream_acc does. Data that decode only in part (damaged, or cut
// short before the compressed data end) give PDF_CHUNKS_DAMAGED: the
// chunks already handed over are then not the whole data, and the caller
// must not keep them as such.
int PDF_ReadStreamChunks(const pdf_stream* stream, const pdf_chunk_sink& sink,
                         uint32_t chunk = PDF_CHUNK_SIZE);

#endif  // PDF_STREAM_CHUNKS_H
