// Loading a stream's bytes in one piece: read from memory or from the file,
// decrypted with the stream's crypt handler and decoded through its filters,
// stopping at image filters whose decoding belongs to the image code.
#ifndef PDF_STREAM_ACC_H
#define PDF_STREAM_ACC_H

#include "pdf/pdf_objects.h"

class pdf_stream_acc : public vx_object {
 public:
  pdf_stream_acc();
  ~pdf_stream_acc();

  pdf_stream_acc(const pdf_stream_acc&) = delete;
  pdf_stream_acc& operator=(const pdf_stream_acc&) = delete;

  // Loads the stream's data. With raw set the bytes are only decrypted.
  // size_hint: the expected output size of the last decoder (0 when unknown);
  // image: stop before a Flate filter that is the last one (image data).
  // Returns 1 when the data could be read, decrypted and (unless raw)
  // decoded; 0 otherwise. After a failure GetData() is null and the size 0:
  // undecoded bytes are never handed out as decoded ones (the stored bytes
  // remain available through a raw load). The one exception is data that
  // decode only in part (damaged or cut-short Flate data): the load still
  // fails, IsPartial() is then 1 and GetData() holds the bytes decoded
  // before the damage, for callers that can use part of a stream. max_size,
  // when not 0, is the most decoded data the caller accepts: more fails (see
  // PDF_DataDecode).
  VX_BOOL LoadAllData(const pdf_stream* stream, VX_BOOL raw = FALSE, uint32_t size_hint = 0,
                      VX_BOOL image = FALSE, uint32_t max_size = 0);
  // 1 after a load that failed with part of the data decoded.
  VX_BOOL IsPartial() const { return m_bPartial; }

  const unsigned char* GetData() const { return m_pData; }
  uint32_t GetSize() const { return m_dwSize; }
  // The image filter at which decoding stopped ("DCTDecode", ...), or empty.
  const vx_string& GetImageDecoder() const { return m_ImageDecoder; }
  const pdf_dictionary* GetImageParam() const { return m_pImageParam; }
  const pdf_stream* GetStream() const { return m_pStream; }
  VX_BOOL IsOwner() const { return m_bNewBuf; }

  // The data as a buffer the caller owns (free with VX_FreeMemory); the
  // accessor keeps only the size. Null when there is no data or when
  // allocation fails.
  unsigned char* DetachData();

  // Public for the callers that read the fields directly.
  unsigned char* m_pData;
  uint32_t m_dwSize;
  int m_bNewBuf;
  vx_string m_ImageDecoder;
  const pdf_dictionary* m_pImageParam;
  const pdf_stream* m_pStream;
  unsigned char* m_pSrcData;

 private:
  VX_BOOL m_bPartial;
  void Reset();
};

#endif  // PDF_STREAM_ACC_H
