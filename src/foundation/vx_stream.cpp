#include "vx/vx_stream.h"

#include <limits.h>
#include <new>

#include "vx/vx_conv.h"

namespace {

// True when [offset, offset + size) is a valid range inside `total` bytes.
// Works in 64 bits so that no sum of two ints can overflow.
bool RangeInside(int64_t offset, int64_t size, int64_t total) {
  return offset >= 0 && size >= 0 && offset + size <= total;
}

// Measures an open file and rewinds it. -1 when the size cannot be measured
// or does not fit a signed 32-bit number.
int MeasureFile(FILE* file) {
  if (fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = ftell(file);
  if (size < 0 || size > (long)INT_MAX) return -1;
  if (fseek(file, 0, SEEK_SET) != 0) return -1;
  return (int)size;
}

}  // namespace

// ---------------------------------------------------------------------------
// Factories

vxi_stream_reader* vxi_stream_reader::CreateFileStreamReader(const char* path) {
  if (!path) return nullptr;
  FILE* file = fopen(path, "rb");
  if (!file) return nullptr;
  vx_file_streamreader* reader = new vx_file_streamreader;
  if (!reader->Init(file)) {
    fclose(file);
    delete reader;
    return nullptr;
  }
  return reader;
}

vxi_stream_reader* vxi_stream_reader::CreateFileStreamReader(const wchar_t* path) {
  if (!path) return nullptr;
  FILE* file = VXSYS_wfopen(path, L"rb");
  if (!file) return nullptr;
  vx_file_streamreader* reader = new vx_file_streamreader;
  if (!reader->Init(file)) {
    fclose(file);
    delete reader;
    return nullptr;
  }
  return reader;
}

vxi_stream_reader* vxi_stream_reader::CreateMemoryStreamReader(unsigned char* data,
                                                               unsigned long size, int take_over) {
  if (size > (unsigned long)INT_MAX) return nullptr;
  if (!data && size) return nullptr;
  return new vx_memory_streamreader(data, (int)size, take_over);
}

vxi_stream_reader* vxi_stream_reader::CreateSubStreamReader(vxi_stream_reader* source,
                                                            unsigned long offset,
                                                            unsigned long size) {
  vx_sub_stream_reader* reader = new vx_sub_stream_reader;
  if (!reader->Init(source, offset, size)) {
    delete reader;
    return nullptr;
  }
  return reader;
}

vxi_stream_writer* vxi_stream_writer::CreateFileStreamWriter(const char* path) {
  if (!path) return nullptr;
  FILE* file = fopen(path, "wb");
  if (!file) return nullptr;
  vx_file_streamwriter* writer = new vx_file_streamwriter;
  writer->Init(file);
  return writer;
}

vxi_stream_writer* vxi_stream_writer::CreateFileStreamWriter(const wchar_t* path) {
  if (!path) return nullptr;
  FILE* file = VXSYS_wfopen(path, L"wb");
  if (!file) return nullptr;
  vx_file_streamwriter* writer = new vx_file_streamwriter;
  writer->Init(file);
  return writer;
}

vxi_stream_writer* vxi_stream_writer::CreateMemoryStreamWriter() {
  return new vx_memory_streamwriter;
}

// ---------------------------------------------------------------------------
// vx_file_streamreader

vx_file_streamreader::vx_file_streamreader()
    : m_pFile(nullptr),
      m_Size(0),
      m_Pos(0),
      m_FilePos(-1),
      m_pBlock(nullptr),
      m_BlockStart(0),
      m_BlockLen(0),
      m_LastEnd(0) {}

vx_file_streamreader::~vx_file_streamreader() {
  DropBlock();
  if (m_pFile) fclose(m_pFile);
}

VX_BOOL vx_file_streamreader::Init(FILE* file) {
  if (!file) return FALSE;
  setvbuf(file, nullptr, _IONBF, 0);
  const int size = MeasureFile(file);
  if (size < 0) return FALSE;
  if (m_pFile && m_pFile != file) fclose(m_pFile);
  DropBlock();
  m_pFile = file;
  m_Size = size;
  m_Pos = 0;
  m_FilePos = 0;
  return TRUE;
}

int vx_file_streamreader::GetPos() const { return m_pFile ? m_Pos : -1; }

VX_BOOL vx_file_streamreader::SeekPos(int pos) {
  if (!m_pFile || pos < 0) return FALSE;
  m_Pos = pos;
  return TRUE;
}

VX_BOOL vx_file_streamreader::Read(void* buf, int size) {
  if (!m_pFile || size < 0) return FALSE;
  // Like every other read, one past the measured end fails before copying
  // anything: the caller's buffer is sized for what it asked, not the file.
  if (!RangeInside(m_Pos, size, m_Size)) return FALSE;
  if (size == 0) return TRUE;
  if (!buf || !Copy(m_Pos, buf, size)) return FALSE;
  m_Pos += size;
  return TRUE;
}

VX_BOOL vx_file_streamreader::ReadAt(int offset, void* buf, int size) {
  if (!m_pFile || !RangeInside(offset, size, m_Size)) return FALSE;
  if (size == 0) return TRUE;
  if (!buf || !Copy(offset, buf, size)) return FALSE;
  // A read at an offset has always moved the file's position past the bytes
  // read; callers that go on with Read see what they saw before.
  m_Pos = offset + size;
  return TRUE;
}

VX_BOOL vx_file_streamreader::Copy(int offset, void* buf, int size) {
  const int cap = m_Size < (int)kReadAhead ? m_Size : (int)kReadAhead;
  const int last_end = m_LastEnd;
  m_LastEnd = offset + size;
  if (size >= cap) return ReadFile(offset, buf, size) == size;
  if (!Holds(offset, size)) {
    // A block that cannot be had only costs speed: read what was asked.
    if (!m_pBlock) m_pBlock = (VX_LPBYTE)VX_AllocMemory((size_t)cap);
    if (!m_pBlock) return ReadFile(offset, buf, size) == size;
    // Reading on from here is the common case; a lexer that steps back a
    // little finds the bytes just before still there. A request that ends a
    // little before the previous one ended comes from a scan towards the
    // start of the file: the block then ends with it, so that the bytes
    // before it are there for the next request.
    const int end = offset + size;
    int start = offset - (int)kReadBehind;
    if (end < last_end && last_end - end <= cap / 4) start = end - cap;
    if (start > m_Size - cap) start = m_Size - cap;
    if (start < 0) start = 0;
    // A file that shrank since it was measured gives less: the block keeps
    // what it still holds, and a request beyond fails with nothing copied.
    m_BlockLen = ReadFile(start, m_pBlock, cap);
    m_BlockStart = start;
    if (!Holds(offset, size)) return FALSE;
  }
  memcpy(buf, m_pBlock + (offset - m_BlockStart), (size_t)size);
  return TRUE;
}

bool vx_file_streamreader::Holds(int offset, int size) const {
  return m_BlockLen > 0 && offset >= m_BlockStart &&
         (int64_t)offset + size <= (int64_t)m_BlockStart + m_BlockLen;
}

int vx_file_streamreader::ReadFile(int offset, void* buf, int size) {
  // Reads that follow one another need no seek in between.
  if (m_FilePos != offset) {
    m_FilePos = -1;
    if (fseek(m_pFile, offset, SEEK_SET) != 0) return 0;
  }
  const size_t got = fread(buf, 1, (size_t)size, m_pFile);
  if (got != (size_t)size) {
    clearerr(m_pFile);
    m_FilePos = -1;
  } else {
    m_FilePos = offset + size;
  }
  return (int)got;
}

void vx_file_streamreader::DropBlock() {
  if (m_pBlock) VX_FreeMemory(m_pBlock);
  m_pBlock = nullptr;
  m_BlockStart = 0;
  m_BlockLen = 0;
  m_LastEnd = 0;
}

int vx_file_streamreader::CloseFilePointer() {
  if (!m_pFile) return -1;
  const int pos = m_Pos;
  fclose(m_pFile);
  m_pFile = nullptr;
  m_FilePos = -1;
  // The file may change while it is closed: nothing read before is kept.
  DropBlock();
  return pos;
}

VX_BOOL vx_file_streamreader::Reopen(FILE* file, int offset) {
  DropBlock();
  m_FilePos = -1;
  if (!file) return FALSE;
  setvbuf(file, nullptr, _IONBF, 0);
  const int size = MeasureFile(file);
  if (size < 0 || offset < 0) {
    fclose(file);
    return FALSE;
  }
  m_pFile = file;
  m_Size = size;
  m_Pos = offset;
  m_FilePos = 0;
  return TRUE;
}

VX_BOOL vx_file_streamreader::ResetFilePointer(const wchar_t* path, int offset) {
  CloseFilePointer();
  if (!path) return FALSE;
  return Reopen(VXSYS_wfopen(path, L"rb"), offset);
}

VX_BOOL vx_file_streamreader::ResetFilePointer(const char* path, int offset) {
  CloseFilePointer();
  if (!path) return FALSE;
  return Reopen(fopen(path, "rb"), offset);
}

int vx_file_streamreader::GetFileDescriptor() const { return m_pFile ? fileno(m_pFile) : -1; }

// ---------------------------------------------------------------------------
// vx_file_streamwriter

vx_file_streamwriter::vx_file_streamwriter() : m_pFile(nullptr) {}

vx_file_streamwriter::~vx_file_streamwriter() {
  if (m_pFile) fclose(m_pFile);
}

int vx_file_streamwriter::GetSize() const {
  if (!m_pFile) return 0;
  const long pos = ftell(m_pFile);
  if (pos < 0 || fseek(m_pFile, 0, SEEK_END) != 0) return -1;
  const long size = ftell(m_pFile);
  fseek(m_pFile, pos, SEEK_SET);
  if (size < 0 || size > (long)INT_MAX) return -1;
  return (int)size;
}

int vx_file_streamwriter::GetPos() const {
  if (!m_pFile) return -1;
  const long pos = ftell(m_pFile);
  if (pos < 0 || pos > (long)INT_MAX) return -1;
  return (int)pos;
}

VX_BOOL vx_file_streamwriter::SeekPos(int pos) {
  if (!m_pFile || pos < 0) return FALSE;
  return fseek(m_pFile, pos, SEEK_SET) == 0;
}

VX_BOOL vx_file_streamwriter::Write(const void* buf, int size) {
  if (!m_pFile || size < 0) return FALSE;
  if (size == 0) return TRUE;
  if (!buf) return FALSE;
  // Positions must stay representable: refuse to grow past 2^31 - 1 bytes.
  const long pos = ftell(m_pFile);
  if (pos < 0 || !RangeInside(pos, size, INT_MAX)) return FALSE;
  return fwrite(buf, 1, (size_t)size, m_pFile) == (size_t)size;
}

VX_BOOL vx_file_streamwriter::WriteAt(int offset, const void* buf, int size) {
  if (!m_pFile || !RangeInside(offset, size, INT_MAX)) return FALSE;
  if (fseek(m_pFile, offset, SEEK_SET) != 0) return FALSE;
  return Write(buf, size);
}

VX_BOOL vx_file_streamwriter::Flush() {
  if (!m_pFile) return FALSE;
  return fflush(m_pFile) == 0 && !ferror(m_pFile);
}

// ---------------------------------------------------------------------------
// vx_memory_streamreader

vx_memory_streamreader::vx_memory_streamreader(VX_LPBYTE data, int size, VX_BOOL take_over)
    : m_pData(data), m_Size(size < 0 ? 0 : size), m_Pos(0), m_bOwns(take_over ? TRUE : FALSE) {
  if (!m_pData) m_Size = 0;
}

vx_memory_streamreader::~vx_memory_streamreader() {
  if (m_bOwns && m_pData) VX_FreeMemory(m_pData);
}

VX_BOOL vx_memory_streamreader::SeekPos(int pos) {
  if (pos < 0) return FALSE;
  m_Pos = pos;
  return TRUE;
}

VX_BOOL vx_memory_streamreader::Read(void* buf, int size) {
  if (!ReadAt(m_Pos, buf, size)) return FALSE;
  m_Pos += size;
  return TRUE;
}

VX_BOOL vx_memory_streamreader::ReadAt(int offset, void* buf, int size) {
  if (!RangeInside(offset, size, m_Size)) return FALSE;
  if (size == 0) return TRUE;
  if (!buf) return FALSE;
  memcpy(buf, m_pData + offset, (size_t)size);
  return TRUE;
}

vxi_stream_reader* vx_memory_streamreader::Clone() const {
  VX_LPBYTE data = m_pData;
  if (m_bOwns && m_pData) {
    data = (VX_LPBYTE)VX_AllocMemory(m_Size ? (size_t)m_Size : 1);
    if (!data) return nullptr;
    memcpy(data, m_pData, (size_t)m_Size);
  }
  vx_memory_streamreader* clone = new vx_memory_streamreader(data, m_Size, m_bOwns);
  clone->m_Pos = m_Pos;
  return clone;
}

// ---------------------------------------------------------------------------
// vx_memory_streamwriter

vx_memory_streamwriter::vx_memory_streamwriter() : m_Pos(0) {}

vx_memory_streamwriter::~vx_memory_streamwriter() {}

VX_BOOL vx_memory_streamwriter::SeekPos(int pos) {
  if (pos < 0 || (size_t)pos > m_Data.GetSize()) return FALSE;
  m_Pos = pos;
  return TRUE;
}

VX_BOOL vx_memory_streamwriter::WriteAt(int offset, const void* buf, int size) {
  if (!RangeInside(offset, size, INT_MAX)) return FALSE;
  if (size == 0) return TRUE;
  if (!buf) return FALSE;
  const size_t old_size = m_Data.GetSize();
  const size_t end = (size_t)offset + (size_t)size;
  if (end > old_size) {
    if (!m_Data.SetSize(end, 0)) return FALSE;
    // Never let uninitialised memory reach the output.
    if ((size_t)offset > old_size)
      memset(m_Data.GetBuffer() + old_size, 0, (size_t)offset - old_size);
  }
  memcpy(m_Data.GetBuffer() + offset, buf, (size_t)size);
  return TRUE;
}

VX_BOOL vx_memory_streamwriter::Write(const void* buf, int size) {
  if (!WriteAt(m_Pos, buf, size)) return FALSE;
  m_Pos += size;
  return TRUE;
}

VX_LPBYTE vx_memory_streamwriter::DetachBuffer() {
  m_Pos = 0;
  return m_Data.DetachBuffer();
}

VX_BOOL vx_memory_streamwriter::Read(void* buf, int size) {
  if (!RangeInside(m_Pos, size, (int64_t)m_Data.GetSize())) return FALSE;
  if (size == 0) return TRUE;
  if (!buf) return FALSE;
  memcpy(buf, m_Data.GetBuffer() + m_Pos, (size_t)size);
  m_Pos += size;
  return TRUE;
}

vx_memory_streamwriter* vx_memory_streamwriter::Clone() const {
  vx_memory_streamwriter* clone = new vx_memory_streamwriter;
  if (m_Data.GetSize() && !clone->m_Data.CopyBuffer(m_Data.GetBuffer(), m_Data.GetSize())) {
    delete clone;
    return nullptr;
  }
  clone->m_Pos = m_Pos;
  return clone;
}

// ---------------------------------------------------------------------------
// vx_sub_stream_reader

vx_sub_stream_reader::vx_sub_stream_reader()
    : m_pSource(nullptr), m_Offset(0), m_Size(0), m_Pos(0) {}

VX_BOOL vx_sub_stream_reader::Init(vxi_stream_reader* source, unsigned long offset,
                                   unsigned long size) {
  if (!source) return FALSE;
  const int total = source->GetSize();
  if (total < 0 || offset > (unsigned long)INT_MAX || size > (unsigned long)INT_MAX ||
      offset + size > (unsigned long)total)
    return FALSE;
  m_pSource = source;
  m_Offset = (VX_DWORD)offset;
  m_Size = (int)size;
  m_Pos = 0;
  return TRUE;
}

VX_BOOL vx_sub_stream_reader::SeekPos(int pos) {
  if (pos < 0 || pos > m_Size) return FALSE;
  m_Pos = pos;
  return TRUE;
}

VX_BOOL vx_sub_stream_reader::ReadAt(int offset, void* buf, int size) {
  // The whole read must lie in the window, not only its start: the source
  // goes on past the window with bytes that are not ours to hand out.
  if (!m_pSource || !RangeInside(offset, size, m_Size)) return FALSE;
  return m_pSource->ReadAt((int)m_Offset + offset, buf, size);
}

VX_BOOL vx_sub_stream_reader::Read(void* buf, int size) {
  if (!ReadAt(m_Pos, buf, size)) return FALSE;
  m_Pos += size;
  return TRUE;
}
