#include "framework/document/rf_source_file.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"

namespace {

enum { kCopyRunning = 0, kCopyWhole = 1, kCopyFailed = 2 };

// An unnamed file in `folder`: nobody else can open it, and it goes with
// the last descriptor, however the process ends. Where the system has no
// unnamed files, a named one removed at once does the same.
int NewPrivateFile(const QString& folder) {
  const QByteArray dir = QFile::encodeName(folder);
  int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  QByteArray name = dir + "/.source-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.constData());
  return fd;
}

int PrivateFileFor() {
  // The data folder lies on the person's own disk (where the file usually
  // is too, so that a clone of its blocks is possible); without the
  // application, the temporary folder.
  const QString data = RF_GetAppDataDir();
  if (!data.isEmpty()) {
    const QString folder = data + QStringLiteral("/sources");
    if (QDir().mkpath(folder)) {
      QFile::setPermissions(
          folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
      const int fd = NewPrivateFile(folder);
      if (fd >= 0) return fd;
    }
  }
  return NewPrivateFile(QDir::tempPath());
}

bool SameTime(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Copies `size` bytes from `from` to `to` (both at offset 0): a clone of
// the blocks where the file system can, else in the kernel, else through a
// small buffer. False when stopped or on any error (a full disk).
bool CopyBytes(int from, int to, qint64 size, const std::atomic<bool>& stop) {
  if (::ioctl(to, FICLONE, from) == 0) return true;
  const qint64 step = 8 * 1024 * 1024;
  loff_t in = 0, out = 0;
  bool kernel = true;
  std::vector<char> buffer;
  while (in < size) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const size_t want = (size_t)std::min(step, size - in);
    if (kernel) {
      const ssize_t n = ::copy_file_range(from, &in, to, &out, want, 0);
      if (n > 0) continue;
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) return false;  // shorter than it was: not what was read
      if (errno == ENOSPC || errno == EDQUOT || errno == EIO) return false;
      kernel = false;
    }
    if (buffer.empty()) buffer.resize(1024 * 1024);
    const ssize_t n = ::pread(from, buffer.data(), std::min(want, buffer.size()), in);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::pwrite(to, buffer.data() + done, (size_t)(n - done), out + done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
    in += n;
    out += n;
  }
  return true;
}

}  // namespace

struct CRF_SourceFile::job {
  int from = -1;  // the file as opened (a descriptor of its own)
  int to = -1;    // the private copy
  qint64 size = 0;
  struct stat opened;
  std::thread thread;
  pid_t owner = 0;  // the process the thread runs in
  std::atomic<int> state{kCopyRunning};
  std::atomic<bool> stop{false};

  void Run() {
    bool ok = CopyBytes(from, to, size, stop);
    // The file must not have changed while it was copied: its size and
    // time are what they were when the document read it.
    struct stat now, copied;
    ok = ok && ::fstat(from, &now) == 0 && now.st_size == opened.st_size && SameTime(now, opened) &&
         ::fstat(to, &copied) == 0 && copied.st_size == size;
    ::close(from);
    from = -1;
    state.store(ok ? kCopyWhole : kCopyFailed, std::memory_order_release);
  }
  void Wait() {
    // A copy of the process (the keeper a crash forks) has no such thread:
    // it reads the file as it stands rather than wait for ever.
    if (thread.joinable() && ::getpid() == owner) thread.join();
  }
  ~job() {
    stop.store(true);
    Wait();
    if (from >= 0) ::close(from);
    if (to >= 0) ::close(to);
  }
};

CRF_SourceFile* CRF_SourceFile::Open(const wchar_t* path) {
  vxi_stream_reader* file = vxi_stream_reader::CreateFileStreamReader(path);
  if (!file) return nullptr;
  CRF_SourceFile* source = new CRF_SourceFile;
  source->m_pFile.reset(file);
  std::unique_ptr<job> work(new job);
  const int fd = file->GetFileDescriptor();
  work->size = file->GetSize();
  if (fd < 0 || ::fstat(fd, &work->opened) != 0 || work->opened.st_size != work->size ||
      (work->from = ::fcntl(fd, F_DUPFD_CLOEXEC, 0)) < 0 || (work->to = PrivateFileFor()) < 0) {
    RF_Log(RF_LOG_READER, "the document's file has no private copy (errno %d)", errno);
    work->state.store(kCopyFailed);
  } else if (work->size <= kCopyAtOnce) {
    work->Run();
  } else {
    job* raw = work.get();
    work->owner = ::getpid();
    work->thread = std::thread([raw]() { raw->Run(); });
  }
  source->m_pJob = std::move(work);
  return source;
}

CRF_SourceFile::~CRF_SourceFile() = default;

bool CRF_SourceFile::WaitForCopy() {
  if (!m_pJob) return false;
  m_pJob->Wait();
  return HasCopy();
}

bool CRF_SourceFile::HasCopy() const {
  return m_pJob && m_pJob->state.load(std::memory_order_acquire) == kCopyWhole;
}

vxi_stream_reader* CRF_SourceFile::Current() {
  if (!m_pCopy && HasCopy()) {
    // From here on the file itself is not read again: what another program
    // does to it changes nothing the document shows or writes.
    const int fd = ::fcntl(m_pJob->to, F_DUPFD_CLOEXEC, 0);
    FILE* copy = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    std::unique_ptr<vx_file_streamreader> reader(new vx_file_streamreader);
    if (copy && reader->Init(copy) && reader->GetSize() == m_pFile->GetSize()) {
      m_pCopy.reset(reader.release());
      m_pFile.reset();
    } else {
      if (copy)
        ::fclose(copy);
      else if (fd >= 0)
        ::close(fd);
      m_pJob->state.store(kCopyFailed);
    }
  }
  return m_pCopy ? m_pCopy.get() : m_pFile.get();
}

int CRF_SourceFile::GetSize() const { return m_pCopy ? m_pCopy->GetSize() : m_pFile->GetSize(); }

int CRF_SourceFile::GetPos() const { return m_Pos; }

VX_BOOL CRF_SourceFile::SeekPos(int pos) {
  if (pos < 0) return FALSE;
  m_Pos = pos;
  return TRUE;
}

VX_BOOL CRF_SourceFile::Read(void* buf, int size) {
  if (!Current()->ReadAt(m_Pos, buf, size)) return FALSE;
  m_Pos += size;
  return TRUE;
}

VX_BOOL CRF_SourceFile::ReadAt(int offset, void* buf, int size) {
  if (!Current()->ReadAt(offset, buf, size)) return FALSE;
  m_Pos = offset + size;
  return TRUE;
}

int CRF_SourceFile::GetFileDescriptor() const {
  return const_cast<CRF_SourceFile*>(this)->Current()->GetFileDescriptor();
}

bool CRF_SourceFile::SameBytesAs(const QString& path) {
  if (!WaitForCopy()) return false;
  QFile file(path);
  const int size = GetSize();
  if (!file.open(QIODevice::ReadOnly) || file.size() != size) return false;
  const int block = 1024 * 1024;
  std::vector<char> ours(block);
  for (int at = 0; at < size; at += block) {
    const int n = std::min(block, size - at);
    const QByteArray theirs = file.read(n);
    if (theirs.size() != n || !Current()->ReadAt(at, ours.data(), n) ||
        memcmp(theirs.constData(), ours.data(), (size_t)n) != 0)
      return false;
  }
  return true;
}
