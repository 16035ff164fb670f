// Random-access input and positioned output over files and memory, a window
// onto another reader, and a bit reader.
//
// Sizes, offsets, positions and lengths are signed 32-bit numbers: a stream
// addresses at most 2^31 - 1 bytes. Every operation reports failure through
// its result; a failed read, write or seek leaves the stream usable. Negative
// lengths and offsets, and ranges whose end cannot be represented, fail.
#ifndef VX_STREAM_H
#define VX_STREAM_H

#include <stdio.h>

#include "vx/vx_buffer.h"
#include "vx/vx_memory.h"
#include "vx/vx_system.h"

// Random-access input with a fixed size. Delete through this interface.
class vxi_stream_reader : public vx_object {
 public:
  // Opens the file "rb"; null when it cannot be opened or is 2 GiB or larger.
  static vxi_stream_reader* CreateFileStreamReader(const char* path);
  static vxi_stream_reader* CreateFileStreamReader(const wchar_t* path);
  // A reader over `size` bytes at `data`; when `take_over` is non-zero the
  // reader frees the block with VX_FreeMemory. Null when `size` exceeds
  // 2^31 - 1 or `data` is null with a non-zero size.
  static vxi_stream_reader* CreateMemoryStreamReader(unsigned char* data, unsigned long size,
                                                     int take_over);
  // A window of `size` bytes at `offset` of `source` (not owned; it must
  // outlive the window). Null when the source is null or shorter than
  // offset + size.
  static vxi_stream_reader* CreateSubStreamReader(vxi_stream_reader* source, unsigned long offset,
                                                  unsigned long size);

  virtual ~vxi_stream_reader() {}
  virtual int GetSize() const = 0;
  virtual int GetPos() const = 0;
  virtual VX_BOOL SeekPos(int pos) = 0;
  // 1 only when every byte was read.
  virtual VX_BOOL Read(void* buf, int size) = 0;
  virtual VX_BOOL ReadAt(int offset, void* buf, int size) = 0;
  // The whole data as one block, or null.
  virtual VX_LPBYTE GetBuffer() const { return nullptr; }
  // An independent reader over the same data at the same position, or null.
  virtual vxi_stream_reader* Clone() const { return nullptr; }
  // Closes the underlying file and returns its position; -1 without one.
  virtual int CloseFilePointer() { return -1; }
  // (Re)opens the underlying file and seeks to `offset`.
  virtual VX_BOOL ResetFilePointer(const wchar_t* path, int offset) { return FALSE; }
  virtual VX_BOOL ResetFilePointer(const char* path, int offset) { return FALSE; }
  // The descriptor of the open file whose bytes 0 .. GetSize() this reader
  // gives, for reading them in place; the reader keeps it. -1 without one.
  virtual int GetFileDescriptor() const { return -1; }
};

// Output with a position. Delete through this interface.
class vxi_stream_writer : public vx_object {
 public:
  // Creates or truncates the file ("wb"); null on failure.
  static vxi_stream_writer* CreateFileStreamWriter(const char* path);
  static vxi_stream_writer* CreateFileStreamWriter(const wchar_t* path);
  static vxi_stream_writer* CreateMemoryStreamWriter();

  virtual ~vxi_stream_writer() {}
  // Extent of the output so far.
  virtual int GetSize() const = 0;
  virtual int GetPos() const = 0;
  virtual VX_BOOL SeekPos(int pos) = 0;
  // 1 only when every byte was written.
  virtual VX_BOOL Write(const void* buf, int size) = 0;
  virtual VX_BOOL WriteAt(int offset, const void* buf, int size) = 0;
  // Pushes buffered output to its destination; 0 when that failed (for a
  // file: the disk refused bytes that earlier writes had only buffered).
  virtual VX_BOOL Flush() = 0;
  virtual VX_LPBYTE GetBuffer() const { return nullptr; }
  // Hands the output block to the caller and empties the writer, or null.
  virtual VX_LPBYTE DetachBuffer() { return nullptr; }
};

// Reads go through a read-ahead block of its own, so that a parser asking
// for a few bytes at a time, forwards or backwards, costs one system call per
// block instead of a seek and a read per request. The file is read
// unbuffered by stdio: the block is the only copy.
class vx_file_streamreader : public vxi_stream_reader {
 public:
  // Bytes read at once; requests at least this long go straight to the
  // file. A block read for a request starts up to kReadBehind bytes before it.
  enum { kReadAhead = 64 * 1024, kReadBehind = 2 * 1024 };

  vx_file_streamreader();
  ~vx_file_streamreader() override;

  // Takes the file (fresh from fopen: its stdio buffering is turned off),
  // measures its size and rewinds. 0 (the file is not taken) when the size
  // cannot be measured or is 2 GiB or more.
  VX_BOOL Init(FILE* file);

  int GetSize() const override { return m_Size; }
  int GetPos() const override;
  VX_BOOL SeekPos(int pos) override;
  VX_BOOL Read(void* buf, int size) override;
  VX_BOOL ReadAt(int offset, void* buf, int size) override;
  int CloseFilePointer() override;
  VX_BOOL ResetFilePointer(const wchar_t* path, int offset) override;
  VX_BOOL ResetFilePointer(const char* path, int offset) override;
  int GetFileDescriptor() const override;

 private:
  VX_BOOL Reopen(FILE* file, int offset);
  // Copies [offset, offset + size) of the file (a range inside it) through
  // the block, or straight from the file for long reads.
  VX_BOOL Copy(int offset, void* buf, int size);
  bool Holds(int offset, int size) const;
  // Reads up to size bytes at offset from the file itself; the count read.
  int ReadFile(int offset, void* buf, int size);
  void DropBlock();

  FILE* m_pFile;
  int m_Size;
  int m_Pos;
  // Where the file's own position stands; -1 when not known (after a failure).
  int m_FilePos;
  // The block holds the file's bytes [m_BlockStart, m_BlockStart + m_BlockLen).
  VX_LPBYTE m_pBlock;
  int m_BlockStart;
  int m_BlockLen;
  // End of the previous request, which tells a backward scan.
  int m_LastEnd;
};

class vx_file_streamwriter : public vxi_stream_writer {
 public:
  vx_file_streamwriter();
  ~vx_file_streamwriter() override;

  // Takes the file (closed by the destructor).
  void Init(FILE* file) { m_pFile = file; }

  int GetSize() const override;
  int GetPos() const override;
  VX_BOOL SeekPos(int pos) override;
  VX_BOOL Write(const void* buf, int size) override;
  // Past the end the file system fills the gap with zero bytes.
  VX_BOOL WriteAt(int offset, const void* buf, int size) override;
  VX_BOOL Flush() override;

 private:
  FILE* m_pFile;
};

class vx_memory_streamreader : public vxi_stream_reader {
 public:
  // `size` must lie in 0 ... 2^31 - 1 (checked by the factory).
  vx_memory_streamreader(VX_LPBYTE data, int size, VX_BOOL take_over);
  ~vx_memory_streamreader() override;

  int GetSize() const override { return m_Size; }
  int GetPos() const override { return m_Pos; }
  // Any position from 0 up is accepted (reads check the bounds); negative
  // positions fail.
  VX_BOOL SeekPos(int pos) override;
  VX_BOOL Read(void* buf, int size) override;
  VX_BOOL ReadAt(int offset, void* buf, int size) override;
  VX_LPBYTE GetBuffer() const override { return m_pData; }
  // An owning reader's clone owns a copy of the block; null when the copy
  // cannot be allocated.
  vxi_stream_reader* Clone() const override;

 private:
  VX_LPBYTE m_pData;
  int m_Size;
  int m_Pos;
  VX_BOOL m_bOwns;
};

class vx_memory_streamwriter : public vxi_stream_writer {
 public:
  vx_memory_streamwriter();
  ~vx_memory_streamwriter() override;

  int GetSize() const override { return (int)m_Data.GetSize(); }
  int GetPos() const override { return m_Pos; }
  // 0 for a position past the data or a negative one.
  VX_BOOL SeekPos(int pos) override;
  VX_BOOL Write(const void* buf, int size) override;
  // Past the end, the bytes between the old end and `offset` become zero.
  VX_BOOL WriteAt(int offset, const void* buf, int size) override;
  VX_BOOL Flush() override { return TRUE; }
  // The output block, still owned by the writer.
  VX_LPBYTE GetBuffer() const override { return m_Data.GetBuffer(); }
  // Hands the block to the caller and empties the writer (position 0).
  VX_LPBYTE DetachBuffer() override;
  // Reads the written data at the position, as a memory reader does.
  virtual VX_BOOL Read(void* buf, int size);
  // A writer with a copy of the data and the same position; null when the
  // copy cannot be allocated.
  virtual vx_memory_streamwriter* Clone() const;

 private:
  vx_binary_buf m_Data;
  int m_Pos;
};

// A window onto a range of another reader. Every read is bounded by the window.
class vx_sub_stream_reader : public vxi_stream_reader {
 public:
  vx_sub_stream_reader();
  ~vx_sub_stream_reader() override {}

  // 0 when the source is null or shorter than offset + size.
  VX_BOOL Init(vxi_stream_reader* source, unsigned long offset, unsigned long size);

  int GetSize() const override { return m_Size; }
  int GetPos() const override { return m_Pos; }
  VX_BOOL SeekPos(int pos) override;
  VX_BOOL Read(void* buf, int size) override;
  VX_BOOL ReadAt(int offset, void* buf, int size) override;

 private:
  vxi_stream_reader* m_pSource;
  VX_DWORD m_Offset;
  int m_Size;
  int m_Pos;
};

// Bit and byte reader over a stream reader (not owned), from the source's
// position at Init on, with a cache of 256 bytes. Bits come most significant
// first.
class vx_bitstream : public vx_object {
 public:
  vx_bitstream();

  // 0 for a null source.
  VX_BOOL Init(vxi_stream_reader* source);

  VX_BOOL ReadBit(int* bit);
  // `count` bits accumulated into `result` (at most the last 32 survive).
  VX_BOOL ReadBits(unsigned long count, unsigned* result);
  // The byte at the byte position, ignoring the bit position; ReadByte
  // advances one byte, GetByte does not; neither changes the bit position.
  VX_BOOL ReadByte(unsigned char* byte);
  VX_BOOL GetByte(unsigned char* byte);
  VX_BOOL ReadShort(unsigned short* value);
  VX_BOOL ReadInteger(unsigned* value);
  VX_BOOL GetShort(unsigned short* value);
  VX_BOOL GetByteAt(unsigned long pos, unsigned char* byte);
  // Copies straight from the source at the byte position and advances.
  VX_BOOL ReadBuf(void* buf, unsigned long size);
  void AlignByte();
  void Align4Byte();
  void Rewind();

  size_t GetSize() const { return m_Size; }
  size_t GetBytePos() const { return m_BytePos; }
  size_t GetBitPos() const { return m_BitPos; }
  bool IsEOF() const { return m_BytePos >= m_Size; }

 private:
  enum { kCacheSize = 256 };
  // Makes the byte at `pos` available in the cache.
  VX_BOOL LoadByte(size_t pos, unsigned char* byte);

  vxi_stream_reader* m_pSource;
  size_t m_Start;
  size_t m_Size;
  size_t m_BytePos;
  size_t m_BitPos;
  size_t m_CacheStart;
  size_t m_CacheSize;
  // Bytes of the cache that hold source data (a failed fill leaves 0).
  size_t m_CacheValid;
  VX_BYTE m_Cache[kCacheSize];
};

#endif  // VX_STREAM_H
