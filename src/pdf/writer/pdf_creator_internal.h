// The writer's own helpers: object-stream and cross-reference-stream
// builders, and the one path that compresses and encrypts what it writes.
#ifndef PDF_CREATOR_INTERNAL_H
#define PDF_CREATOR_INTERNAL_H

#include <stdint.h>

#include "pdf/pdf_creator.h"

// Collects objects and writes one object stream.
class pdf_object_stream {
 public:
  pdf_object_stream();
  ~pdf_object_stream();

  int CompressIndirectObject(uint32_t objnum, const pdf_object* obj);
  int CompressIndirectObject(uint32_t objnum, const unsigned char* data, uint32_t size);
  // Writes the stream: 0 when empty, the file offset of the stream on
  // success, -1 when writing failed.
  int64_t End(pdf_creator* creator);
  int Start();

  int GetCount() const { return m_ObjNumArray.GetSize(); }
  uint32_t GetDataSize() const { return m_Buffer.GetSize(); }

  vx_array_tmpl<uint32_t> m_ObjNumArray;
  vx_binary_buf m_Buffer;
  uint32_t m_dwObjNum;
  int m_Index;
  vx_array_tmpl<uint32_t> m_OffsetArray;
};

// The cross-reference stream builder: the current object stream and the
// entries of every object written in this section.
class pdf_xref_stream {
 public:
  pdf_xref_stream() : m_PrevOffset(0) {}

  // Records an entry: type 1 (offset) or type 2 (object stream, index).
  VX_BOOL SetEntry(uint32_t objnum, uint8_t type, uint32_t field2, uint16_t field3);
  // Writes the current object stream when it holds objects. -1 on failure.
  int EndObjectStream(pdf_creator* creator);
  // Writes the final cross-reference stream with the trailer entries.
  // 1 on success, -1 on failure.
  int GenerateXRefStream(pdf_creator* creator);

  int64_t m_PrevOffset;
  pdf_object_stream m_ObjStream;

 private:
  struct entry {
    uint32_t objnum;
    uint32_t field2;
    uint16_t field3;
    uint8_t type;
  };
  vx_array_tmpl<entry> m_Entries;
};

// Prepares one stream's data for writing: Flate-compresses unfiltered data
// (compress set) into a dictionary copy with Filter FlateDecode and no
// DecodeParms, or decodes filtered data (compress clear) into a copy
// without Filter; otherwise the stored bytes and the stream's own
// dictionary. The document's stream is never changed.
class pdf_flate_encoder {
 public:
  pdf_flate_encoder();
  ~pdf_flate_encoder();
  pdf_flate_encoder(const pdf_flate_encoder&) = delete;
  pdf_flate_encoder& operator=(const pdf_flate_encoder&) = delete;

  // FALSE when the stream's stored bytes cannot be read (writing them
  // empty would lose data). Data that cannot be compressed or decoded are
  // used as stored.
  VX_BOOL Initialize(const pdf_stream* stream, VX_BOOL compress);
  // With compress: zlib data (with the PNG Up predictor, 7 columns, when
  // predictor is set); otherwise the caller's bytes. FALSE when
  // compression fails.
  VX_BOOL Initialize(const unsigned char* data, uint32_t size, VX_BOOL compress, VX_BOOL predictor);
  // Makes the dictionary an owned copy (indirect values become references),
  // so that it can be changed.
  void CloneDict();

  const unsigned char* m_pData;
  uint32_t m_dwSize;
  pdf_dictionary* m_pDict;
  int m_bCloned;
  int m_bNewData;
  pdf_stream_acc* m_pAcc;
};

// Encrypts one buffer for an object through a crypt handler (without a
// handler the caller's bytes are used as they are).
class pdf_encryptor {
 public:
  pdf_encryptor();
  ~pdf_encryptor();
  pdf_encryptor(const pdf_encryptor&) = delete;
  pdf_encryptor& operator=(const pdf_encryptor&) = delete;

  // FALSE when the output cannot be allocated or encryption fails.
  VX_BOOL Initialize(pdf_crypthandler* handler, uint32_t objnum, const unsigned char* data,
                     uint32_t size, uint32_t gennum = 0);

  const unsigned char* m_pData;
  uint32_t m_dwSize;
  int m_bNewData;
};

#endif  // PDF_CREATOR_INTERNAL_H
