// Growable byte buffers, text builders on top of them, and a fixed-size output
// buffer in front of a stream writer (the PDF writer's file output).
#ifndef VX_BUFFER_H
#define VX_BUFFER_H

#include "vx/vx_memory.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class vxi_stream_writer;

// A growable block of bytes owned by the buffer (allocated through the memory
// manager). Bytes past the data size are not initialised.
//
// Growth rounds the needed size up to a multiple of a step: the grow step
// set by SetSize or EstimateSize, or automatically 128 bytes, but never less
// than a quarter of the current allocation, so that appending costs
// amortised constant time whatever step the caller chose.
//
// Growing operations return TRUE on success. When the new size cannot be
// represented or the memory manager refuses the block, they change nothing
// and return FALSE; callers that ignore the result keep a buffer that is
// merely shorter than they asked for, never a buffer written through null.
class vx_binary_buf : public vx_object {
 public:
  vx_binary_buf();
  // A block of exactly `size` bytes (uninitialised); data size = `size`.
  explicit vx_binary_buf(size_t size);
  ~vx_binary_buf();

  vx_binary_buf(const vx_binary_buf&) = delete;
  vx_binary_buf& operator=(const vx_binary_buf&) = delete;

  VX_LPBYTE GetBuffer() const { return m_pBuffer; }
  size_t GetSize() const { return m_DataSize; }
  size_t GetAllocSize() const { return m_AllocSize; }
  size_t GetAllocStep() const { return m_AllocStep; }
  bool IsEmpty() const { return m_DataSize == 0; }

  // The data bytes as a byte string (empty when larger than 2^31 - 1 bytes).
  vx_string GetString() const;

  // Room for data size + `extra` bytes; the data size stays.
  VX_BOOL ExpandBuf(size_t extra);
  // Sets the grow step (0 = automatic), grows when needed, data size = `size`.
  VX_BOOL SetSize(size_t size, size_t step = 0);
  // As SetSize but only reserves: the data size stays.
  VX_BOOL EstimateSize(size_t size, size_t step = 0);
  // Data size 0; the block stays allocated for reuse.
  void Clear() { m_DataSize = 0; }

  // Appends `size` bytes from `buf`; a null `buf` only extends the data size
  // (the caller fills the bytes). `buf` may point into this buffer.
  VX_BOOL AppendBlock(const void* buf, size_t size);
  // Inserts at `pos` (0 ... data size); a null `buf` leaves the gap unfilled.
  // FALSE, changing nothing, when `pos` lies past the data.
  VX_BOOL InsertBlock(size_t pos, const void* buf, size_t size);
  VX_BOOL AppendByte(VX_BYTE byte) {
    if (m_DataSize < m_AllocSize) {
      m_pBuffer[m_DataSize++] = byte;
      return TRUE;
    }
    return AppendBlock(&byte, 1);
  }
  VX_BOOL AppendByte(VX_BYTE byte, size_t count);
  // Removes `count` bytes at `pos`; nothing when they do not all lie in the data.
  void Delete(size_t pos, size_t count);
  // Replaces the contents with `size` bytes from `buf` (0 empties).
  VX_BOOL CopyBuffer(const void* buf, size_t size);
  // Frees the own block and adopts `buf` (from the memory manager).
  void SetBuffer(VX_LPBYTE buf, size_t size);
  // Hands the block to the caller (who frees it with VX_FreeMemory); the
  // buffer is left without a block.
  VX_LPBYTE DetachBuffer();
  // Takes the other buffer's block and sizes; the grow steps stay put.
  void TakeOver(vx_binary_buf& other);

 protected:
  // Makes the allocation hold at least `needed` bytes.
  VX_BOOL Reserve(size_t needed);

  size_t m_AllocStep;
  VX_LPBYTE m_pBuffer;
  size_t m_DataSize;
  size_t m_AllocSize;
};

// Byte text builder: each << appends and returns the builder. No terminating
// zero is kept.
class vx_bytetext_buf : public vx_binary_buf {
 public:
  vx_bytetext_buf() {}

  vx_bytetext_buf& operator=(const char* str);
  vx_bytetext_buf& operator=(const vx_stringc& str);
  vx_bytetext_buf& operator=(const vx_string& str);

  vx_bytetext_buf& operator<<(int value);
  vx_bytetext_buf& operator<<(unsigned int value);
  vx_bytetext_buf& operator<<(long value);
  vx_bytetext_buf& operator<<(unsigned long value);
  vx_bytetext_buf& operator<<(long long value);
  vx_bytetext_buf& operator<<(unsigned long long value);
  // "0" for either zero, else "%f" (six decimals).
  vx_bytetext_buf& operator<<(float value);
  vx_bytetext_buf& operator<<(double value);
  // One byte, as stream output does (not its number).
  vx_bytetext_buf& operator<<(char ch);
  // A null pointer appends nothing.
  vx_bytetext_buf& operator<<(const char* str);
  vx_bytetext_buf& operator<<(const vx_stringc& str);
  vx_bytetext_buf& operator<<(const vx_string& str);
  vx_bytetext_buf& operator<<(const vx_bytetext_buf& other);

  int GetLength() const { return (int)m_DataSize; }
  const char* GetCStr() const { return (const char*)m_pBuffer; }
};

// Wide text builder: wchar_t units of 4 bytes; the data size is in bytes.
class vx_widetext_buf : public vx_binary_buf {
 public:
  vx_widetext_buf() {}

  // Precondition: not null.
  vx_widetext_buf& operator=(const wchar_t* str);
  vx_widetext_buf& operator=(const vx_wstring& str);

  VX_BOOL AppendChar(wchar_t ch);

  vx_widetext_buf& operator<<(int value);
  vx_widetext_buf& operator<<(unsigned int value);
  vx_widetext_buf& operator<<(float value);
  vx_widetext_buf& operator<<(double value);
  vx_widetext_buf& operator<<(wchar_t ch);
  // Precondition: not null.
  vx_widetext_buf& operator<<(const wchar_t* str);
  vx_widetext_buf& operator<<(const vx_wstring& str);
  vx_widetext_buf& operator<<(const vx_wstringc& str);
  vx_widetext_buf& operator<<(const vx_widetext_buf& other);

  // Number of characters held.
  int GetLength() const { return (int)(m_DataSize / sizeof(wchar_t)); }
  const wchar_t* GetWideBuffer() const { return (const wchar_t*)m_pBuffer; }
  vx_wstring GetWideString() const;

 private:
  VX_BOOL AppendWide(const wchar_t* str, size_t count);
};

// A fixed-size output buffer in front of a stream writer: many small appends
// become writes of exactly one buffer size (the last one on Flush).
class vx_filebuffer_archive : public vx_object {
 public:
  explicit vx_filebuffer_archive(int buffer_size);
  ~vx_filebuffer_archive();

  vx_filebuffer_archive(const vx_filebuffer_archive&) = delete;
  vx_filebuffer_archive& operator=(const vx_filebuffer_archive&) = delete;

  // Attaches a writer (deleted by the archive when `take_over` is non-zero).
  // Bytes already buffered go to the new writer. 0 for a null writer.
  VX_BOOL AttachFile(vxi_stream_writer* writer, VX_BOOL take_over);
  // Creates or truncates the file and owns its writer; 0 when that fails.
  VX_BOOL AttachFile(const wchar_t* path);
  VX_BOOL AttachFile(const char* path);

  // The length on success, 0 for a null source or zero length, -1 on failure
  // (buffer not made, full buffer with no writer, writer refused the block,
  // length beyond 2^31 - 1).
  int AppendBlock(const void* buf, size_t size);
  int AppendByte(VX_BYTE byte);
  int AppendDWord(VX_DWORD value);
  int AppendString(const vx_stringc& str);

  // Writes the waiting bytes and flushes the writer. 1 on success or when
  // nothing was waiting; 0 when the writer failed or none is attached (the
  // waiting bytes are then dropped).
  VX_BOOL Flush();
  // Writes a block straight to the writer, past the buffer.
  VX_BOOL DoWork(const void* buf, size_t size);
  // Deletes an owned writer, drops the waiting bytes and frees the buffer.
  void Clear();

  int GetBufferSize() const { return m_BufSize; }
  int GetUsed() const { return m_Used; }
  vxi_stream_writer* GetWriter() const { return m_pWriter; }

 private:
  void ReleaseWriter();

  int m_BufSize;
  VX_LPBYTE m_pBuffer;
  int m_Used;
  vxi_stream_writer* m_pWriter;
  VX_BOOL m_bOwnsWriter;
};

#endif  // VX_BUFFER_H
