// A document's file as it stood when it was read, kept readable whatever
// another program does to the file afterwards (writes over it in place,
// appends to it, truncates it, moves another file over it).
//
// The document reads its file as it goes (objects, streams, the bytes an
// incremental save copies), so a file changed in place would leave it with
// nothing whole to write: no save elsewhere, no kept copy. The reader
// therefore makes a private copy of the file as it opens, in an unnamed
// file of the data folder that no other program can reach and that goes
// with the process (even on kill -9): a clone of the file's blocks where
// the file system shares them (no room, no time), else a copy made by the
// kernel, at once for small files and beside the window for large ones so
// that the first screen never waits for it. Reads go to the file itself
// until the copy is whole, then to the copy. A copy the file changed under
// while it was made is dropped: the document is then as safe as its file.
#ifndef RF_SOURCE_FILE_H
#define RF_SOURCE_FILE_H

#include <QString>

#include <memory>

#include "vx/vx_stream.h"

class CRF_SourceFile : public vxi_stream_reader {
 public:
  // Files up to this size are copied before Open returns.
  static const int kCopyAtOnce = 8 * 1024 * 1024;

  // The file at `path` (read as it is now); null when it cannot be opened
  // or is 2 GiB or more. The private copy starts at once.
  static CRF_SourceFile* Open(const wchar_t* path);
  ~CRF_SourceFile() override;
  CRF_SourceFile(const CRF_SourceFile&) = delete;
  CRF_SourceFile& operator=(const CRF_SourceFile&) = delete;

  int GetSize() const override;
  int GetPos() const override;
  VX_BOOL SeekPos(int pos) override;
  VX_BOOL Read(void* buf, int size) override;
  VX_BOOL ReadAt(int offset, void* buf, int size) override;
  int GetFileDescriptor() const override;

  // Waits for the private copy to end; true when it holds the bytes read
  // at opening, whatever happens to the file from now on.
  bool WaitForCopy();
  // True, without waiting, when the private copy is whole.
  bool HasCopy() const;
  // True when the file at `path` holds exactly the bytes this source reads
  // (a copy of them moved over the file, a touch): only asked once the
  // private copy is whole, since until then both read the same file.
  bool SameBytesAs(const QString& path);

  struct job;

 private:
  CRF_SourceFile() = default;
  vxi_stream_reader* Current();

  std::unique_ptr<vxi_stream_reader> m_pFile;  // the file itself
  std::unique_ptr<vxi_stream_reader> m_pCopy;  // the private copy, once whole
  std::unique_ptr<job> m_pJob;
  int m_Pos = 0;
};

#endif  // RF_SOURCE_FILE_H
