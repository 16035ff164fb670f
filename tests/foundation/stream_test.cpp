/*
 * Drives the memory, window and file readers, the memory and file writers, the bit reader and the
 * file buffer archive against data whose bytes are known beforehand. Much of that data comes from
 * Counting, where a byte's value is its offset modulo 256, so a wrong position shows up as a wrong
 * value. CheckRanges puts readers of different kinds through one table of offsets and lengths, and
 * further tests count the read system calls behind the file reader. Sources are declared before
 * the windows and bit readers built on them and so outlive them. Files being written are flushed
 * or closed before they are compared.
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "test_support.h"
#include "vx/vx_stream.h"

namespace {

template <class T>
struct Deleter {
  // The caller owns what the Create functions return and releases it with a plain delete. A null
  // result needs no care, because unique_ptr does not call its deleter for null.
  void operator()(T* p) const { delete p; }
};
typedef std::unique_ptr<vxi_stream_reader, Deleter<vxi_stream_reader>> ReaderPtr;
typedef std::unique_ptr<vxi_stream_writer, Deleter<vxi_stream_writer>> WriterPtr;

// n bytes 0, 1, 2, ... (mod 256).
std::string Counting(int n) {
  std::string s;
  // The mask restarts the values at 0 after 255, so byte 300 would hold 44. Above 127 the value is
  // negative where char is signed, hence the casts in later comparisons.
  for (int i = 0; i < n; ++i) s += (char)(i & 0xFF);
  return s;
}

ReaderPtr MemoryReaderOver(const std::string& data) {
  // The final 0 makes the reader borrow the bytes instead of owning them, so the string has to
  // stay alive and unchanged while the reader is read.
  return ReaderPtr(vxi_stream_reader::CreateMemoryStreamReader((unsigned char*)data.data(),
                                                               (unsigned long)data.size(), 0));
}

bool SameFiles(const std::string& a, const std::string& b) {
  // cmp exits with 0 only when both files have identical content. The paths pass through a shell,
  // so they are quoted.
  return vxtest::RunCommand("cmp " + vxtest::ShellQuote(a) + " " + vxtest::ShellQuote(b)) == 0;
}

// ---------------------------------------------------------------------------
// Reads common to every reader: a table of (offset, length) against a known
// size, for ReadAt, and Read after SeekPos.

struct RangeCase {
  int offset, length;
  bool ok;
};

void CheckRanges(vxi_stream_reader* r, const std::string& model) {
  const int size = (int)model.size();
  // A failed ASSERT leaves this helper only; the calling test carries on with its next line.
  ASSERT_EQ(r->GetSize(), size);
  // With size 64, offset 60 and length 4 end exactly at 64 and pass, while 61 and 4 would end at
  // 65 and fail. An empty read at the very end is valid. INT_MAX - 1 plus 4 overflows an int, so a
  // check that simply adds the two could take the request for a small one.
  const RangeCase cases[] = {
      {0, size, true},     {size - 4, 4, true},     {size - 3, 4, false}, {size, 0, true},
      {size, 1, false},    {-1, 1, false},          {0, -1, false},       {1, INT_MAX, false},
      {INT_MAX, 1, false}, {INT_MAX - 1, 4, false}, {0, 0, true},         {size / 2, 1, true},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " length " << c.length);
    // The buffer is the requested length plus 8 guard bytes: 12 bytes for a length of 4. For
    // negative or oversized lengths only the guard remains, since such a request must not write
    // anything.
    std::string buf(8 + (c.length > 0 && c.length <= size ? (size_t)c.length : 0), '\xEE');
    EXPECT_EQ(!!r->ReadAt(c.offset, &buf[0], c.length), c.ok);
    if (c.ok && c.length > 0) {
      EXPECT_EQ(buf.substr(0, (size_t)c.length), model.substr((size_t)c.offset, (size_t)c.length));
    }
    // Nothing is written past the asked length, whatever the result.
    EXPECT_EQ(buf.substr(buf.size() - 8), std::string(8, '\xEE'));
    // Offsets outside 0 to size are left out here because readers differ on them: a memory reader
    // accepts a seek past its end, a window does not. Offset size stays in, so a one-byte Read at
    // the end is tried and must fail.
    if (c.offset >= 0 && c.offset <= size && r->SeekPos(c.offset)) {
      std::string buf2(buf.size(), '\xEE');
      EXPECT_EQ(!!r->Read(&buf2[0], c.length), c.ok);
      if (c.ok) {
        // Read is compared with what ReadAt delivered for the same range, which was itself checked
        // against the model above.
        EXPECT_EQ(buf2.substr(0, (size_t)c.length), buf.substr(0, (size_t)c.length));
        EXPECT_EQ(r->GetPos(), c.offset + c.length);
      }
    }
  }
}

TEST(MemoryStreamReader, Ranges) {
  const std::string model = Counting(64);
  ReaderPtr r = MemoryReaderOver(model);
  CheckRanges(r.get(), model);
  // A borrowing reader exposes the caller's own block, not a copy. The calls after this one
  // concern file handles, which a memory reader lacks, so they report failure.
  EXPECT_EQ(r->GetBuffer(), (VX_LPBYTE)model.data());
  EXPECT_EQ(r->CloseFilePointer(), -1);
  EXPECT_FALSE(r->ResetFilePointer("x", 0));
  EXPECT_EQ(r->GetFileDescriptor(), -1);
}

TEST(MemoryStreamReader, SeekPastTheEndThenRead) {
  const std::string model = Counting(10);
  ReaderPtr r = MemoryReaderOver(model);
  // A memory reader refuses only negative positions. Position 1000 in 10 bytes is accepted and
  // kept, and it is the read that fails; the refused seek to -1 then leaves 1000 in place.
  EXPECT_TRUE(r->SeekPos(1000));
  EXPECT_EQ(r->GetPos(), 1000);
  char c;
  EXPECT_FALSE(r->Read(&c, 1));
  EXPECT_FALSE(r->SeekPos(-1));
  EXPECT_EQ(r->GetPos(), 1000);
  // A position near the top of the range cannot wrap a read around.
  EXPECT_TRUE(r->SeekPos(INT_MAX));
  EXPECT_FALSE(r->Read(&c, 1));
  ASSERT_TRUE(r->SeekPos(9));
  EXPECT_TRUE(r->Read(&c, 1));
  EXPECT_EQ(c, 9);
  EXPECT_FALSE(r->Read(&c, 1));
}

TEST(MemoryStreamReader, Factory) {
  unsigned char byte = 7;
  // Null data is refused when a size is claimed for it, but null with size 0 gives a valid empty
  // reader. A size above INT_MAX is refused because GetSize reports an int.
  EXPECT_EQ(vxi_stream_reader::CreateMemoryStreamReader(nullptr, 4, 0), nullptr);
  EXPECT_EQ(vxi_stream_reader::CreateMemoryStreamReader(&byte, (unsigned long)INT_MAX + 1, 0),
            nullptr);
  ReaderPtr empty(vxi_stream_reader::CreateMemoryStreamReader(nullptr, 0, 0));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetSize(), 0);
  char c;
  EXPECT_FALSE(empty->Read(&c, 1));
}

TEST(MemoryStreamReader, Clones) {
  // An owning reader's clone owns a copy; a borrowing one shares the block.
  VX_LPBYTE block = (VX_LPBYTE)VX_AllocMemory(6);
  memcpy(block, "abcdef", 6);
  // The final 1 hands the block over to the reader, which is why it comes from VX_AllocMemory and
  // is not freed by the test.
  ReaderPtr owner(vxi_stream_reader::CreateMemoryStreamReader(block, 6, 1));
  owner->SeekPos(2);
  ReaderPtr copy(owner->Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->GetBuffer(), block);
  // The clone takes over the position as well, so the four bytes it reads next start at 'c'.
  EXPECT_EQ(copy->GetPos(), 2);
  owner.reset();  // frees the block; the clone keeps its own
  char buf[4] = {};
  ASSERT_TRUE(copy->Read(buf, 4));
  EXPECT_EQ(std::string(buf, 4), "cdef");

  const std::string data = "xyz";
  ReaderPtr borrower = MemoryReaderOver(data);
  ReaderPtr shared(borrower->Clone());
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->GetBuffer(), (VX_LPBYTE)data.data());
}

// ---------------------------------------------------------------------------
// Window reader

TEST(SubStreamReader, FactoryChecksTheSource) {
  struct Case {
    int source_size;
    unsigned long offset, size;
    bool ok;
  };
  // A window of 20 bytes at 10 ends at 30, so a 29-byte source is one byte short and a 30-byte one
  // just fits. An empty window may start at the very end, but not after it. ULONG_MAX + 2 wraps to
  // 1, which a plain comparison of the sum with 30 would let through.
  const Case cases[] = {
      {29, 10, 20, false},
      {30, 10, 20, true},
      {30, 30, 0, true},
      {30, 31, 0, false},
      {30, 0, 31, false},
      // Sums that wrap around must not pass for small ones.
      {30, ULONG_MAX, 2, false},
      {30, 2, ULONG_MAX, false},
      {30, (unsigned long)INT_MAX + 1, 0, false},
  };
  const std::string data = Counting(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source_size << " " << c.offset << " " << c.size);
    ReaderPtr src = MemoryReaderOver(data.substr(0, (size_t)c.source_size));
    ReaderPtr win(vxi_stream_reader::CreateSubStreamReader(src.get(), c.offset, c.size));
    EXPECT_EQ(win != nullptr, c.ok);
    if (win) {
      EXPECT_EQ(win->GetSize(), (int)c.size);
      // A new window starts at its own position 0, whatever its offset in the source.
      EXPECT_EQ(win->GetPos(), 0);
    }
  }
  EXPECT_EQ(vxi_stream_reader::CreateSubStreamReader(nullptr, 0, 0), nullptr);
}

TEST(SubStreamReader, ReadsStayInsideTheWindow) {
  // Window of 20 bytes at 10 in a 40-byte source: bytes 30 ... 39 of the
  // source follow the window and must never come out of it.
  const std::string data = Counting(40);
  ReaderPtr src = MemoryReaderOver(data);
  ReaderPtr win(vxi_stream_reader::CreateSubStreamReader(src.get(), 10, 20));
  ASSERT_NE(win, nullptr);
  // Offset 0 of the window is byte 10 of the source, so the model is the matching slice.
  CheckRanges(win.get(), data.substr(10, 20));

  ASSERT_TRUE(win->SeekPos(15));
  char buf[10];
  // From 15, ten bytes would end at 25, beyond the window's 20, although the source has them. The
  // failed read leaves the position at 15, and five bytes then finish exactly at the end.
  EXPECT_FALSE(win->Read(buf, 10));
  EXPECT_EQ(win->GetPos(), 15);
  EXPECT_TRUE(win->Read(buf, 5));
  EXPECT_EQ(std::string(buf, 5), data.substr(25, 5));
  EXPECT_EQ(win->GetPos(), 20);
  EXPECT_FALSE(win->ReadAt(19, buf, 2));
  // The window's end at 20 is a legal position, but one past it is not, unlike with a memory
  // reader.
  EXPECT_FALSE(win->SeekPos(21));
  EXPECT_FALSE(win->SeekPos(-1));
  EXPECT_EQ(win->GetBuffer(), nullptr);
  EXPECT_EQ(win->Clone(), nullptr);
}

TEST(SubStreamReader, WindowOnAWindow) {
  const std::string data = Counting(100);
  ReaderPtr src = MemoryReaderOver(data);
  ReaderPtr outer(vxi_stream_reader::CreateSubStreamReader(src.get(), 20, 50));
  // The outer window covers source bytes 20 to 69 and the inner one its last ten, so the offsets
  // add up to 20 + 40 = 60. Starting at 41 would need 51 bytes from a window of 50 and is refused,
  // even though the source goes on to byte 99.
  ReaderPtr inner(vxi_stream_reader::CreateSubStreamReader(outer.get(), 40, 10));
  ASSERT_NE(inner, nullptr);
  CheckRanges(inner.get(), data.substr(60, 10));
  EXPECT_EQ(vxi_stream_reader::CreateSubStreamReader(outer.get(), 41, 10), nullptr);
}

// ---------------------------------------------------------------------------
// Memory writer

TEST(MemoryStreamWriter, SeekAndOverwrite) {
  WriterPtr w(vxi_stream_writer::CreateMemoryStreamWriter());
  ASSERT_TRUE(w->Write("abcde", 5));
  // The writer can be positioned from 0 up to its current size, here 5, and no further. A gap can
  // only be made through WriteAt.
  EXPECT_FALSE(w->SeekPos(6));
  EXPECT_FALSE(w->SeekPos(-1));
  EXPECT_TRUE(w->SeekPos(5));
  EXPECT_TRUE(w->SeekPos(2));
  // Overwriting bytes 2 to 4 leaves the size at 5. The next two bytes go past the old end and
  // bring it to 7.
  ASSERT_TRUE(w->Write("XYZ", 3));
  EXPECT_EQ(w->GetSize(), 5);
  EXPECT_EQ(w->GetPos(), 5);
  ASSERT_TRUE(w->Write("fg", 2));
  EXPECT_EQ(std::string((const char*)w->GetBuffer(), 7), "abXYZfg");
  EXPECT_TRUE(w->Flush());
}

TEST(MemoryStreamWriter, WriteAtPastTheEndZeroFillsTheGap) {
  struct Case {
    int offset;
    const char* expected;  // '.' stands for a zero byte
  };
  const Case cases[] = {
      {10, "abcde.....Q"}, {5, "abcdeQ"},  {4, "abcdQ"},
      {0, "Qbcde"},        {200, nullptr},  // a gap beyond the first allocation step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    WriterPtr w(vxi_stream_writer::CreateMemoryStreamWriter());
    w->Write("abcde", 5);
    ASSERT_TRUE(w->WriteAt(c.offset, "Q", 1));
    // WriteAt on a memory writer leaves the position where Write put it. The file writer behaves
    // differently and moves to the end of what was written.
    EXPECT_EQ(w->GetPos(), 5);
    std::string expected;
    if (c.expected) {
      expected = c.expected;
      for (char& ch : expected)
        if (ch == '.') ch = '\0';
    } else {
      // For offset 200 the gap is 195 zero bytes, giving 201 bytes in total.
      expected = "abcde" + std::string((size_t)c.offset - 5, '\0') + "Q";
    }
    ASSERT_EQ(w->GetSize(), (int)expected.size());
    EXPECT_EQ(std::string((const char*)w->GetBuffer(), expected.size()), expected);
  }
}

TEST(MemoryStreamWriter, BadArgumentsChangeNothing) {
  WriterPtr w(vxi_stream_writer::CreateMemoryStreamWriter());
  w->Write("abc", 3);
  EXPECT_FALSE(w->Write("x", -1));
  EXPECT_FALSE(w->Write(nullptr, 2));
  EXPECT_FALSE(w->WriteAt(-1, "x", 1));
  // The end of these two writes, at INT_MAX + 2, does not fit in an int. They have to be refused
  // before the size is touched, as the checks at the bottom confirm.
  EXPECT_FALSE(w->WriteAt(INT_MAX, "xy", 2));
  EXPECT_FALSE(w->WriteAt(INT_MAX - 1, "xyz", 3));
  // Writing nothing counts as success and moves neither the size nor the position.
  EXPECT_TRUE(w->Write("x", 0));
  EXPECT_EQ(w->GetSize(), 3);
  EXPECT_EQ(w->GetPos(), 3);
  EXPECT_EQ(std::string((const char*)w->GetBuffer(), 3), "abc");
}

TEST(MemoryStreamWriter, ReadCloneAndDetach) {
  vx_memory_streamwriter w;
  w.Write("hello world", 11);
  w.SeekPos(6);
  char buf[8] = {};
  // Only five bytes follow position 6, so six are refused outright and the position stays for the
  // next read to get "world".
  EXPECT_FALSE(w.Read(buf, 6));
  ASSERT_TRUE(w.Read(buf, 5));
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_EQ(w.GetPos(), 11);

  std::unique_ptr<vx_memory_streamwriter, Deleter<vx_memory_streamwriter>> copy(w.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetPos(), 11);
  copy->SeekPos(0);
  // Overwriting the first byte of the clone must not show in the original, which proves that the
  // two have separate blocks.
  copy->Write("J", 1);
  EXPECT_EQ(std::string((const char*)w.GetBuffer(), 11), "hello world");
  EXPECT_EQ(std::string((const char*)copy->GetBuffer(), 11), "Jello world");

  // Output written into memory becomes the data of an owning reader.
  const int size = w.GetSize();
  // Detaching resets the writer's size to 0, so the size is taken beforehand. The block now
  // belongs to the test, which passes it on to an owning reader.
  VX_LPBYTE block = w.DetachBuffer();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(w.GetSize(), 0);
  EXPECT_EQ(w.GetPos(), 0);
  EXPECT_EQ(w.GetBuffer(), nullptr);
  ReaderPtr r(vxi_stream_reader::CreateMemoryStreamReader(block, (unsigned long)size, 1));
  ASSERT_TRUE(r->ReadAt(0, buf, 5));
  EXPECT_EQ(std::string(buf, 5), "hello");
  // The writer starts over after the detach.
  ASSERT_TRUE(w.Write("again", 5));
  EXPECT_EQ(std::string((const char*)w.GetBuffer(), 5), "again");
}

// ---------------------------------------------------------------------------
// File streams

TEST(FileStreamReader, RangesAndPositions) {
  const std::string dir = vxtest::ScratchDir();
  const std::string path = dir + "/data.bin";
  const std::string model = Counting(300);
  ASSERT_TRUE(vxtest::WriteFile(path, model));
  ReaderPtr r(vxi_stream_reader::CreateFileStreamReader(path.c_str()));
  ASSERT_NE(r, nullptr);
  CheckRanges(r.get(), model);
  EXPECT_EQ(r->GetBuffer(), nullptr);
  EXPECT_EQ(r->Clone(), nullptr);
  EXPECT_FALSE(r->SeekPos(-1));

  // A read past the end fails without touching the buffer.
  ASSERT_TRUE(r->SeekPos(298));
  char buf[4] = {'k', 'k', 'k', 'k'};
  // Two bytes are left at 298 and four are wanted. The two that exist are not delivered either.
  EXPECT_FALSE(r->Read(buf, 4));
  EXPECT_EQ(std::string(buf, 4), "kkkk");

  // The descriptor reads the same bytes in place and leaves the reader's
  // position alone.
  const int fd = r->GetFileDescriptor();
  ASSERT_GE(fd, 0);
  char direct[3];
  // pread takes its own offset and does not move the descriptor's, so sharing the descriptor with
  // the reader does not disturb it.
  ASSERT_EQ(pread(fd, direct, 3, 297), 3);
  EXPECT_EQ(std::string(direct, 3), model.substr(297));
  EXPECT_EQ(r->GetPos(), 298);

  // Giving up the file handle and taking it up again.
  ASSERT_TRUE(r->SeekPos(123));
  // Closing returns the current position, so that it can be handed to ResetFilePointer later. A
  // second close has nothing to give up and returns -1.
  EXPECT_EQ(r->CloseFilePointer(), 123);
  EXPECT_EQ(r->CloseFilePointer(), -1);
  EXPECT_EQ(r->GetFileDescriptor(), -1);
  EXPECT_FALSE(r->Read(buf, 1));
  EXPECT_FALSE(r->ReadAt(0, buf, 1));
  // The file gets shorter while the reader has no handle on it. Reopening must measure it again
  // and report 200 instead of 300.
  ASSERT_TRUE(vxtest::WriteFile(path, model.substr(0, 200)));
  ASSERT_TRUE(r->ResetFilePointer(path.c_str(), 150));
  EXPECT_GE(r->GetFileDescriptor(), 0);
  EXPECT_EQ(r->GetSize(), 200);
  EXPECT_EQ(r->GetPos(), 150);
  ASSERT_TRUE(r->Read(buf, 2));
  // The byte at offset 150 has the value 150, which is negative where char is signed, hence the
  // cast.
  EXPECT_EQ(buf[0], (char)150);
  // A failed reopen leaves the reader without a file: it does not fall back to the one it had
  // before.
  EXPECT_FALSE(r->ResetFilePointer((dir + "/missing").c_str(), 0));
  EXPECT_FALSE(r->ReadAt(0, buf, 1));
  // Widening byte by byte is enough only for a path made of ASCII characters.
  const std::wstring wpath(path.begin(), path.end());
  EXPECT_FALSE(r->ResetFilePointer(wpath.c_str(), -1));
  ASSERT_TRUE(r->ResetFilePointer(wpath.c_str(), 0));
  EXPECT_EQ(r->GetSize(), 200);
}

TEST(FileStreamReader, OpeningFailures) {
  const std::string dir = vxtest::ScratchDir();
  EXPECT_EQ(vxi_stream_reader::CreateFileStreamReader((dir + "/missing").c_str()), nullptr);
  EXPECT_EQ(vxi_stream_reader::CreateFileStreamReader((const char*)nullptr), nullptr);
  EXPECT_EQ(vxi_stream_reader::CreateFileStreamReader((const wchar_t*)nullptr), nullptr);
  // A folder has no size to measure.
  EXPECT_EQ(vxi_stream_reader::CreateFileStreamReader(dir.c_str()), nullptr);
  ASSERT_TRUE(vxtest::WriteFile(dir + "/empty", ""));
  ReaderPtr empty(vxi_stream_reader::CreateFileStreamReader((dir + "/empty").c_str()));
  ASSERT_NE(empty, nullptr);
  // An empty file opens as a valid reader of size 0, unlike a missing file or a folder.
  EXPECT_EQ(empty->GetSize(), 0);
}

TEST(FileStreamReader, WidePath) {
  const std::string dir = vxtest::ScratchDir();
  ASSERT_TRUE(vxtest::WriteFile(dir + "/\xE4\xB8\xAD.pdf", "%PDF-1.7"));
  // The file was created under the three UTF-8 bytes of U+4E2D and is opened through the wide
  // character, so the reader has to convert the path to UTF-8.
  const std::wstring wpath = std::wstring(dir.begin(), dir.end()) + L"/\x4E2D.pdf";
  ReaderPtr r(vxi_stream_reader::CreateFileStreamReader(wpath.c_str()));
  ASSERT_NE(r, nullptr);
  char buf[8];
  ASSERT_TRUE(r->ReadAt(0, buf, 8));
  EXPECT_EQ(std::string(buf, 8), "%PDF-1.7");
}

TEST(FileStreamReader, SizeLimit) {
  // Sparse files: the largest size a stream can address opens, one more does not.
  const std::string dir = vxtest::ScratchDir();
  const std::string big = dir + "/big", bigger = dir + "/bigger";
  ASSERT_TRUE(vxtest::WriteFile(big, "") && vxtest::WriteFile(bigger, ""));
  if (truncate(big.c_str(), (off_t)INT_MAX) != 0 ||
      truncate(bigger.c_str(), (off_t)INT_MAX + 1) != 0)
    GTEST_SKIP() << "no sparse files here";
  ReaderPtr r(vxi_stream_reader::CreateFileStreamReader(big.c_str()));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetSize(), INT_MAX);
  // Filled with ones, so that the zero found afterwards must have come from the file's hole.
  char buf[4] = {1, 1, 1, 1};
  // The four bytes end exactly at INT_MAX, the file's size. One byte further on, the same request
  // must fail without its end overflowing.
  EXPECT_TRUE(r->ReadAt(INT_MAX - 4, buf, 4));
  EXPECT_EQ(buf[3], 0);
  EXPECT_FALSE(r->ReadAt(INT_MAX - 3, buf, 4));
  EXPECT_EQ(vxi_stream_reader::CreateFileStreamReader(bigger.c_str()), nullptr);
}

// ---------------------------------------------------------------------------
// The file reader's read-ahead block: the read system calls that reach the
// file, counted by the kernel.

namespace {

// The tables below are written in terms of these two constants, so their offsets follow a change
// of the block's size.
const int kBlock = vx_file_streamreader::kReadAhead;
const int kBehind = vx_file_streamreader::kReadBehind;

// A file reader over a fresh file holding `data`.
ReaderPtr ReaderOverFile(const std::string& data, std::string* path = nullptr) {
  const std::string name = vxtest::ScratchDir() + "/data.bin";
  if (path) *path = name;
  // A failed write and a failed open both give null, so callers need a single check.
  if (!vxtest::WriteFile(name, data)) return nullptr;
  return ReaderPtr(vxi_stream_reader::CreateFileStreamReader(name.c_str()));
}

bool CanCountReads() {
  // The account must be there, and a look alone must count as nothing.
  const long start = vxtest::ReadCalls();
  // On a system without this count the test returns early, since its expected numbers would mean
  // nothing.
  return vxtest::Require(start >= 0 && vxtest::ReadCallsSince(start) == 0,
                         "the kernel's count of read calls (/proc/thread-self/io)");
}

enum step_kind : int { kReadAt, kSeek, kRead };

struct block_step {
  const char* what;
  step_kind kind;
  int offset;  // ReadAt and SeekPos
  int length;  // ReadAt and Read
  bool ok;
  int reads;  // reads that reach the file
};

}  // namespace

TEST(FileStreamReader, ReadAheadServesRequestsFromItsBlock) {
  const int size = 3 * kBlock + 1000;
  const std::string model = Counting(size);
  if (!CanCountReads()) return;
  ReaderPtr r = ReaderOverFile(model);
  ASSERT_NE(r, nullptr);
  // What is left after the seek to 5, two block-sized reads and one of 100 bytes: the position is
  // then 2 * kBlock + 105. The read of this length therefore stops exactly at the end of the file.
  const int tail = size - 2 * kBlock - 105;
  // The steps form one sequence on one reader: the block left by a step decides whether the next
  // needs the file, so inserting or moving a row changes the counts after it. For example, the
  // step back to kBlock - 100 costs nothing because the fill before it began somewhat ahead of its
  // request at kBlock - 8. A read of a whole block bypasses the buffer, so the short read after
  // two of them has to go to the file.
  const block_step steps[] = {
      {"first bytes fill the block", kReadAt, 0, 16, true, 1},
      {"more of the same block", kReadAt, 100, 400, true, 0},
      {"the block's last byte", kReadAt, kBlock - 1, 1, true, 0},
      {"across the block's end", kReadAt, kBlock - 8, 16, true, 1},
      {"a step back, kept", kReadAt, kBlock - 100, 50, true, 0},
      {"inside the block that followed", kReadAt, kBlock, 1000, true, 0},
      {"far back", kReadAt, 10, 10, true, 1},
      {"the middle", kReadAt, 2 * kBlock, 512, true, 1},
      {"a little before the block: a backward scan", kReadAt, 2 * kBlock - kBehind - 512, 512, true,
       1},
      {"further back, kept by that block", kReadAt, kBlock - kBehind + 100, 512, true, 0},
      {"the last bytes", kReadAt, size - 4, 4, true, 1},
      {"a block's length before the end, kept", kReadAt, size - kBlock, 8, true, 0},
      {"one byte past the end", kReadAt, size - 3, 4, false, 0},
      {"nothing at the end", kReadAt, size, 0, true, 0},
      {"nothing past the end", kReadAt, size + 1, 0, false, 0},
      {"a negative offset", kReadAt, -1, 1, false, 0},
      {"a negative length", kReadAt, 0, -1, false, 0},
      {"seek past the end", kSeek, size + 10, 0, true, 0},
      {"read there", kRead, 0, 1, false, 0},
      {"seek back", kSeek, 5, 0, true, 0},
      {"a block's length goes straight to the file", kRead, 0, kBlock, true, 1},
      {"and the next one", kRead, 0, kBlock, true, 1},
      {"a short read after them", kRead, 0, 100, true, 1},
      {"up to the end", kRead, 0, tail, true, 1},
      {"read at the end", kRead, 0, 1, false, 0},
      {"read nothing at the end", kRead, 0, 0, true, 0},
      {"a negative seek", kSeek, -1, 0, false, 0},
  };
  for (const block_step& s : steps) {
    SCOPED_TRACE(s.what);
    const long calls = vxtest::ReadCalls();
    const int before = r->GetPos();
    // Read has no offset of its own, so the bytes it should deliver start at the position held
    // before the call.
    const int at = s.kind == kRead ? before : s.offset;
    // A negative length leaves just the 8 guard bytes, so any write at all would be noticed.
    std::string buf((size_t)(s.length > 0 ? s.length : 0) + 8, '\xEE');
    bool ok = false;
    switch (s.kind) {
      case kReadAt:
        ok = r->ReadAt(s.offset, &buf[0], s.length);
        break;
      case kSeek:
        ok = r->SeekPos(s.offset);
        break;
      case kRead:
        ok = r->Read(&buf[0], s.length);
        break;
    }
    // The count is compared right after the call, before other work in the loop could add reads of
    // its own.
    EXPECT_EQ(vxtest::ReadCallsSince(calls), s.reads);
    EXPECT_EQ(ok, s.ok);
    if (s.kind != kSeek && ok && s.length > 0) {
      EXPECT_EQ(buf.substr(0, (size_t)s.length), model.substr((size_t)at, (size_t)s.length));
    }
    // A refused read has to leave the entire buffer alone, not just the guard.
    if (s.kind != kSeek && !ok) {
      EXPECT_EQ(buf, std::string(buf.size(), '\xEE'));
    }
    EXPECT_EQ(buf.substr(buf.size() - 8), std::string(8, '\xEE'));
    // Reads, at an offset or not, leave the position after what they read;
    // failures and reads of nothing leave it.
    int expected_pos = ok && s.length > 0 ? at + s.length : before;
    if (s.kind == kSeek && ok) expected_pos = s.offset;
    EXPECT_EQ(r->GetPos(), expected_pos);
  }
}

TEST(FileStreamReader, ScansReadEachBlockOnce) {
  struct scan_case {
    int size;
    int window;  // bytes per request
    bool backwards;
  };
  // The sizes lie below, at and just above one block, then span several, which is where a fill
  // could be repeated or cut short. A window of 777 does not divide the file evenly, and one of
  // 512 exceeds the 100-byte file altogether.
  const scan_case cases[] = {
      {100, 512, false},
      {100, 512, true},
      {100, 1, false},
      {kBlock, 512, false},
      {kBlock, 512, true},
      {kBlock + 1, 512, false},
      {kBlock + 1, 512, true},
      {3 * kBlock + 17, 512, false},
      {3 * kBlock + 17, 512, true},
      {1 << 20, 512, false},
      {1 << 20, 512, true},
      {1 << 20, 1, false},
      {1 << 20, 777, true},
      {1 << 20, 4096, false},
  };
  if (!CanCountReads()) return;
  for (const scan_case& sc : cases) {
    SCOPED_TRACE(testing::Message() << sc.size << " bytes in requests of " << sc.window
                                    << (sc.backwards ? " backwards" : " forwards"));
    const std::string model = Counting(sc.size);
    ReaderPtr r = ReaderOverFile(model);
    ASSERT_NE(r, nullptr);
    std::string got(model.size(), '\0');
    const long start = vxtest::ReadCalls();
    if (sc.window == 1) {
      // A byte at a time through Read, as a lexer asks.
      ASSERT_TRUE(r->SeekPos(0));
      for (int i = 0; i < sc.size; i++) ASSERT_TRUE(r->Read(&got[(size_t)i], 1));
    } else if (!sc.backwards) {
      for (int pos = 0; pos < sc.size; pos += sc.window) {
        // The last request is cut to what remains, since one reaching past the end would fail as a
        // whole.
        const int n = std::min(sc.window, sc.size - pos);
        ASSERT_TRUE(r->ReadAt(pos, &got[(size_t)pos], n));
      }
    } else {
      for (int end = sc.size; end > 0; end -= sc.window) {
        // Going backwards, the piece at the start of the file is the short one: with 100 bytes and
        // a window of 512, from is 0 and the request is 100 bytes.
        const int from = std::max(0, end - sc.window);
        ASSERT_TRUE(r->ReadAt(from, &got[(size_t)from], end - from));
      }
    }
    // Taken before the comparison, so only the scan is counted. A later fill overlaps its
    // neighbour by up to kBehind bytes and so covers at least kBlock - kBehind new ones; the 2 in
    // the limit allows for rounding down and for one extra fill.
    const long reads = vxtest::ReadCallsSince(start);
    EXPECT_TRUE(got == model);
    // Each block but the first starts a little before its request.
    EXPECT_LE(reads, sc.size / (kBlock - kBehind) + 2);
  }
}

TEST(FileStreamReader, EmptyFileReadsNothing) {
  if (!CanCountReads()) return;
  ReaderPtr r = ReaderOverFile("");
  ASSERT_NE(r, nullptr);
  const long start = vxtest::ReadCalls();
  char b = 'k';
  EXPECT_EQ(r->GetSize(), 0);
  // Reading nothing succeeds at the end of an empty file, while a single byte is refused. Neither
  // may cost a system call.
  EXPECT_TRUE(r->ReadAt(0, &b, 0));
  EXPECT_TRUE(r->Read(&b, 0));
  EXPECT_FALSE(r->ReadAt(0, &b, 1));
  EXPECT_FALSE(r->Read(&b, 1));
  EXPECT_EQ(vxtest::ReadCallsSince(start), 0);
  EXPECT_EQ(b, 'k');
}

TEST(FileStreamReader, FileThatShrankGivesWhatItHolds) {
  // Reads beyond what is left fail without writing; what is left still reads.
  const std::string model = Counting(1000);
  std::string path;
  ReaderPtr r = ReaderOverFile(model, &path);
  ASSERT_NE(r, nullptr);
  // The file is cut behind the back of an open reader that measured 1000 bytes, so these requests
  // are within the size it knew and only the file itself can show that the bytes are gone.
  ASSERT_EQ(truncate(path.c_str(), 300), 0);
  const RangeCase cases[] = {
      {500, 10, false}, {0, 10, true}, {290, 20, false}, {290, 10, true}, {0, 300, true},
  };
  for (const RangeCase& rc : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << rc.offset << " length " << rc.length);
    std::string buf((size_t)rc.length, '\xEE');
    EXPECT_EQ(!!r->ReadAt(rc.offset, &buf[0], rc.length), rc.ok);
    // At 290 only ten of the twenty bytes still exist. Those ten must not leak into the buffer,
    // which has to keep its fill.
    EXPECT_EQ(buf, rc.ok ? model.substr((size_t)rc.offset, (size_t)rc.length)
                         : std::string((size_t)rc.length, '\xEE'));
  }
}

TEST(FileStreamReader, ReopenedFileIsReadAnew) {
  // Nothing read before the file was given up survives its change.
  const std::string dir = vxtest::ScratchDir();
  const std::string path = dir + "/f.bin";
  ASSERT_TRUE(vxtest::WriteFile(path, std::string(1000, 'a')));
  ReaderPtr r(vxi_stream_reader::CreateFileStreamReader(path.c_str()));
  ASSERT_NE(r, nullptr);
  char buf[4];
  ASSERT_TRUE(r->ReadAt(500, buf, 4));
  EXPECT_EQ(std::string(buf, 4), "aaaa");
  // ReadAt moves the file reader's position, so after four bytes at 500 it stands at 504.
  ASSERT_EQ(r->CloseFilePointer(), 504);
  ASSERT_TRUE(vxtest::WriteFile(path, std::string(800, 'b')));
  ASSERT_TRUE(r->ResetFilePointer(path.c_str(), 504));
  EXPECT_EQ(r->GetSize(), 800);
  // An 'a' here would mean that a block read from the old file was still being served.
  ASSERT_TRUE(r->Read(buf, 4));
  EXPECT_EQ(std::string(buf, 4), "bbbb");
  EXPECT_FALSE(r->ReadAt(797, buf, 4));
}

TEST(FileStreamWriter, WritesExactlyWhatWasAsked) {
  const std::string dir = vxtest::ScratchDir();
  const std::string path = dir + "/out.bin";
  std::string expected;
  {
    // The writer lives in an inner scope, so that it is closed and its buffered bytes are in the
    // file before cmp looks at it.
    WriterPtr w(vxi_stream_writer::CreateFileStreamWriter(path.c_str()));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetBuffer(), nullptr);
    EXPECT_EQ(w->DetachBuffer(), nullptr);
    const std::string block = Counting(1000);
    ASSERT_TRUE(w->Write(block.data(), 1000));
    EXPECT_TRUE(w->Write("", 0));
    EXPECT_FALSE(w->Write("x", -1));
    EXPECT_FALSE(w->Write(nullptr, 1));
    EXPECT_EQ(w->GetSize(), 1000);
    EXPECT_EQ(w->GetPos(), 1000);
    // Overwrite inside, then write past the end: the gap reads as zeros.
    ASSERT_TRUE(w->WriteAt(10, "ten", 3));
    // For a file writer, WriteAt moves the position: 10 + 3 = 13.
    EXPECT_EQ(w->GetPos(), 13);
    ASSERT_TRUE(w->WriteAt(1010, "end", 3));
    EXPECT_FALSE(w->WriteAt(-1, "x", 1));
    EXPECT_FALSE(w->WriteAt(INT_MAX - 1, "xyz", 3));
    // The file ended at 1000 and the write began at 1010, so ten zero bytes lie between them and
    // the size is 1013. The refused writes have not changed it.
    EXPECT_EQ(w->GetSize(), 1013);
    ASSERT_TRUE(w->SeekPos(0));
    ASSERT_TRUE(w->Write("S", 1));
    EXPECT_FALSE(w->SeekPos(-5));
    EXPECT_TRUE(w->Flush());
    // The expected content repeats the accepted writes on a string, in the same order.
    expected = block;
    expected.replace(10, 3, "ten");
    expected += std::string(10, '\0') + "end";
    expected[0] = 'S';
  }
  ASSERT_TRUE(vxtest::WriteFile(dir + "/expected.bin", expected));
  EXPECT_TRUE(SameFiles(path, dir + "/expected.bin"));

  // Creating truncates; wide paths work.
  const std::wstring wpath(path.begin(), path.end());
  {
    WriterPtr w(vxi_stream_writer::CreateFileStreamWriter(wpath.c_str()));
    ASSERT_NE(w, nullptr);
    w->Write("new", 3);
  }
  std::string got;
  ASSERT_TRUE(vxtest::ReadFile(path, &got));
  // Three bytes and nothing after them show that the 1013 from before were dropped on opening.
  EXPECT_EQ(got, "new");

  EXPECT_EQ(vxi_stream_writer::CreateFileStreamWriter((dir + "/no/such/dir").c_str()), nullptr);
  EXPECT_EQ(vxi_stream_writer::CreateFileStreamWriter((const char*)nullptr), nullptr);
}

TEST(FileStreamWriter, DiskFullIsReportedByFlush) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full missing";
  // /dev/full can be opened like a normal file, but writes that reach it fail as on a full disk.
  WriterPtr w(vxi_stream_writer::CreateFileStreamWriter("/dev/full"));
  ASSERT_NE(w, nullptr);
  w->Write("abc", 3);  // buffered by stdio: the failure shows on Flush
  EXPECT_FALSE(w->Flush());
}

TEST(FileStreams, RoundTripThroughMemory) {
  // File -> memory writer -> file: byte-identical.
  const std::string dir = vxtest::ScratchDir();
  std::string model;
  // This sequence does not simply repeat every 256 bytes as Counting does, so blocks that are
  // swapped or repeated would show. The largest product, 4999 * 7919, still fits in an int.
  for (int i = 0; i < 5000; ++i) model += (char)((i * 7919) >> 3);
  ASSERT_TRUE(vxtest::WriteFile(dir + "/in", model));
  ReaderPtr in(vxi_stream_reader::CreateFileStreamReader((dir + "/in").c_str()));
  ASSERT_NE(in, nullptr);
  WriterPtr mem(vxi_stream_writer::CreateMemoryStreamWriter());
  // 333 does not divide 5000: fifteen full pieces make 4995 bytes and the last one has 5.
  char buf[333];
  int left = in->GetSize();
  while (left > 0) {
    const int n = left < (int)sizeof buf ? left : (int)sizeof buf;
    ASSERT_TRUE(in->Read(buf, n));
    ASSERT_TRUE(mem->Write(buf, n));
    left -= n;
  }
  WriterPtr out(vxi_stream_writer::CreateFileStreamWriter((dir + "/out").c_str()));
  ASSERT_TRUE(out->Write(mem->GetBuffer(), mem->GetSize()));
  // Closes the output, so that everything buffered is in the file before the comparison.
  out.reset();
  EXPECT_TRUE(SameFiles(dir + "/in", dir + "/out"));
}

// ---------------------------------------------------------------------------
// Bit reader

TEST(BitStream, BitsMostSignificantFirst) {
  const std::string data("\xA5\x0F", 2);
  ReaderPtr src = MemoryReaderOver(data);
  vx_bitstream bs;
  ASSERT_TRUE(bs.Init(src.get()));
  EXPECT_EQ(bs.GetSize(), 2u);
  unsigned v = 0;
  // The data is 1010 0101 0000 1111 in bits. The first four give 0xA, and the next twelve, 0101
  // 0000 1111, give 0x50F across the byte boundary.
  ASSERT_TRUE(bs.ReadBits(4, &v));
  EXPECT_EQ(v, 0xAu);
  ASSERT_TRUE(bs.ReadBits(12, &v));
  EXPECT_EQ(v, 0x50Fu);
  int bit;
  EXPECT_FALSE(bs.ReadBit(&bit));
  // Once the data is used up, even a request for no bits fails, although the same request succeeds
  // while data is left.
  EXPECT_FALSE(bs.ReadBits(0, &v));

  bs.Rewind();
  const int expected[] = {1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1};
  for (int e : expected) {
    ASSERT_TRUE(bs.ReadBit(&bit));
    EXPECT_EQ(bit, e);
  }
  // ReadBit does not look past the end after advancing; the next read fails.
  EXPECT_TRUE(bs.IsEOF());
}

TEST(BitStream, ReadBitsPastTheEnd) {
  const std::string data("\xFF\x80", 2);
  ReaderPtr src = MemoryReaderOver(data);
  vx_bitstream bs;
  bs.Init(src.get());
  unsigned v = 0;
  ASSERT_TRUE(bs.ReadBits(0, &v));
  EXPECT_EQ(v, 0u);
  ASSERT_TRUE(bs.ReadBits(6, &v));
  EXPECT_EQ(v, 0x3Fu);
  // 10 bits are left; 12 are wanted: the 10 taken stay in the result.
  EXPECT_FALSE(bs.ReadBits(12, &v));
  // After six bits, 11 and 10000000 remain. Joined they are 1110000000, which is 0x380, and the
  // position stands at the end of the data.
  EXPECT_EQ(v, 0x380u);
  EXPECT_EQ(bs.GetBytePos(), 2u);
}

TEST(BitStream, ReadBitsAcrossBytes) {
  struct Case {
    int skip;  // bits read first
    unsigned long count;
    unsigned expected;
  };
  // Skipping 6 bits of 0001 0010 0011 0100 and taking 5 gives 10001, which is 0x11. When more than
  // 32 bits are read, the earliest ones are shifted out of the result, so 40 bits from
  // 0x123456789A leave 0x3456789A.
  const Case cases[] = {
      {0, 8, 0x12},        {4, 12, 0x234},      {6, 5, 0x11},
      {1, 7, 0x12},        {0, 32, 0x12345678}, {0, 40, 0x3456789A},  // only the last 32 bits fit
      {3, 37, 0x3456789A}, {8, 1, 0},
  };
  const std::string data("\x12\x34\x56\x78\x9A", 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.skip << " " << c.count);
    ReaderPtr src = MemoryReaderOver(data);
    vx_bitstream bs;
    bs.Init(src.get());
    unsigned v;
    for (int i = 0; i < c.skip; ++i) ASSERT_TRUE(bs.ReadBits(1, &v));
    ASSERT_TRUE(bs.ReadBits(c.count, &v));
    EXPECT_EQ(v, c.expected);
    // The position advances by the full count, including bits that no longer fit in the result.
    EXPECT_EQ(bs.GetBytePos() * 8 + bs.GetBitPos(), c.skip + c.count);
  }
}

TEST(BitStream, BytesIgnoreTheBitPosition) {
  const std::string data("\x12\x34\x56\x78\x9A", 5);
  ReaderPtr src = MemoryReaderOver(data);
  vx_bitstream bs;
  bs.Init(src.get());
  unsigned v;
  bs.ReadBits(3, &v);
  unsigned char b;
  // Three bits have been read, but the byte calls take whole bytes at the byte position and leave
  // the bit position at 3. The Read calls advance, while the Get calls only look, so the byte
  // position is still 1 after GetByte and GetShort.
  ASSERT_TRUE(bs.ReadByte(&b));
  EXPECT_EQ(b, 0x12);
  EXPECT_EQ(bs.GetBitPos(), 3u);
  EXPECT_EQ(bs.GetBytePos(), 1u);
  ASSERT_TRUE(bs.GetByte(&b));
  EXPECT_EQ(b, 0x34);
  unsigned short s;
  ASSERT_TRUE(bs.GetShort(&s));
  // The first byte is the high one: 0x34 followed by 0x56 gives 0x3456.
  EXPECT_EQ(s, 0x3456);
  EXPECT_EQ(bs.GetBytePos(), 1u);
  ASSERT_TRUE(bs.ReadShort(&s));
  EXPECT_EQ(s, 0x3456);
  ASSERT_TRUE(bs.GetByteAt(4, &b));
  EXPECT_EQ(b, 0x9A);
  EXPECT_FALSE(bs.GetByteAt(5, &b));
  unsigned i;
  // Only two bytes are left: the failure leaves the position past them.
  EXPECT_FALSE(bs.ReadInteger(&i));
  EXPECT_EQ(bs.GetBytePos(), 5u);
  bs.Rewind();
  ASSERT_TRUE(bs.ReadInteger(&i));
  EXPECT_EQ(i, 0x12345678u);
  // At byte 4 only one byte is left, so a two-byte look fails. As a Get call it leaves the
  // position alone, unlike the failed ReadInteger above.
  EXPECT_FALSE(bs.GetShort(&s));
  EXPECT_EQ(bs.GetBytePos(), 4u);
}

TEST(BitStream, Alignment) {
  struct Case {
    int bits;  // bits read first
    size_t byte_after_align, byte_after_align4;
  };
  // After 33 bits the position is byte 4, bit 1: aligning to a byte goes to 5, and to four bytes
  // then to 8. A position already on a boundary stays, as the rows for 0 and 32 bits show.
  const Case cases[] = {{0, 0, 0}, {1, 1, 4}, {8, 1, 4}, {9, 2, 4}, {32, 4, 4}, {33, 5, 8}};
  const std::string data(16, '\x55');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    ReaderPtr src = MemoryReaderOver(data);
    vx_bitstream bs;
    bs.Init(src.get());
    unsigned v;
    for (int i = 0; i < c.bits; ++i) bs.ReadBits(1, &v);
    bs.AlignByte();
    EXPECT_EQ(bs.GetBytePos(), c.byte_after_align);
    EXPECT_EQ(bs.GetBitPos(), 0u);
    bs.Align4Byte();
    EXPECT_EQ(bs.GetBytePos(), c.byte_after_align4);
  }
}

TEST(BitStream, StartsAtTheSourcePositionAndCrossesTheCache) {
  // 700 bytes, bit reader from byte 100: reads cross two cache refills and
  // go back before the cached range.
  const std::string data = Counting(700);
  ReaderPtr src = MemoryReaderOver(data);
  ASSERT_TRUE(src->SeekPos(100));
  vx_bitstream bs;
  ASSERT_TRUE(bs.Init(src.get()));
  // The bit reader counts from where the source stood at Init, so its size is 700 - 100 and its
  // byte 0 is source byte 100.
  EXPECT_EQ(bs.GetSize(), 600u);
  unsigned char b;
  for (size_t i = 0; i < 600; ++i) {
    ASSERT_TRUE(bs.ReadByte(&b));
    ASSERT_EQ(b, (unsigned char)((100 + i) & 0xFF)) << i;
  }
  EXPECT_FALSE(bs.ReadByte(&b));
  // By now the cache holds the end of the data, so looking at byte 3 makes it load an earlier part
  // again. The value is 100 + 3.
  ASSERT_TRUE(bs.GetByteAt(3, &b));
  EXPECT_EQ(b, 103);
  ASSERT_TRUE(bs.GetByteAt(599, &b));
  EXPECT_EQ(b, (unsigned char)699);

  bs.Rewind();
  ASSERT_TRUE(bs.ReadByte(&b));
  char buf[300];
  // One byte has been taken since the rewind, so the copy starts at source byte 101 and leaves the
  // position at 301.
  ASSERT_TRUE(bs.ReadBuf(buf, 300));
  EXPECT_EQ(std::string(buf, 300), data.substr(101, 300));
  EXPECT_EQ(bs.GetBytePos(), 301u);
  // 301 + 300 is one more than the 600 available, so nothing is taken. 299 bytes then fit exactly
  // and bring the position to the end.
  EXPECT_FALSE(bs.ReadBuf(buf, 300));
  EXPECT_TRUE(bs.ReadBuf(buf, 299));
  // At the end even an empty copy is refused. ULONG_MAX added to the position would wrap around to
  // a small number, so it must not pass as one that fits.
  EXPECT_FALSE(bs.ReadBuf(buf, 0));
  EXPECT_FALSE(bs.ReadBuf(buf, ULONG_MAX));
}

TEST(BitStream, SourcesThatGiveNothing) {
  vx_bitstream none;
  EXPECT_FALSE(none.Init(nullptr));
  unsigned char b;
  EXPECT_FALSE(none.ReadByte(&b));

  // A source positioned past its end leaves an empty bit stream.
  const std::string data = Counting(10);
  ReaderPtr src = MemoryReaderOver(data);
  // Position 50 lies beyond the 10 bytes, and the remaining length has to come out as 0 instead of
  // wrapping to a huge unsigned size.
  src->SeekPos(50);
  vx_bitstream bs;
  ASSERT_TRUE(bs.Init(src.get()));
  EXPECT_EQ(bs.GetSize(), 0u);
  EXPECT_FALSE(bs.ReadByte(&b));

  // A file source that lost its file: the cache is never taken for data.
  const std::string dir = vxtest::ScratchDir();
  ASSERT_TRUE(vxtest::WriteFile(dir + "/f", data));
  ReaderPtr file(vxi_stream_reader::CreateFileStreamReader((dir + "/f").c_str()));
  vx_bitstream fb;
  ASSERT_TRUE(fb.Init(file.get()));
  ASSERT_TRUE(fb.ReadByte(&b));
  EXPECT_EQ(b, 0);
  // The first bit reader has already loaded the data, but the second starts after the close and
  // must not report bytes it could not load.
  file->CloseFilePointer();
  vx_bitstream closed;
  closed.Init(file.get());  // size known, fill fails
  EXPECT_FALSE(closed.ReadByte(&b));
}

}  // namespace

namespace {

TEST(FileStreams, CorpusFilesCopyByteForByte) {
  // A real PDF read through a file reader and a window onto it, in uneven
  // pieces, and written back through the file buffer archive, is unchanged.
  const char* files[] = {"001-trivial/minimal-document.pdf",
                         "004-pdflatex-4-pages/pdflatex-4-pages.pdf",
                         "009-pdflatex-geotopo/GeoTopo-komprimiert.pdf"};
  const std::string dir = vxtest::ScratchDir();
  for (const char* name : files) {
    SCOPED_TRACE(name);
    const std::string path = vxtest::CorpusDir() + "/sample-files/" + name;
    std::string original;
    ASSERT_TRUE(vxtest::ReadFile(path, &original));
    ReaderPtr file(vxi_stream_reader::CreateFileStreamReader(path.c_str()));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetSize(), (int)original.size());
    ReaderPtr win(
        vxi_stream_reader::CreateSubStreamReader(file.get(), 0, (unsigned long)file->GetSize()));
    ASSERT_NE(win, nullptr);
    const std::string out = dir + "/copy.pdf";
    // The buffer is smaller than the largest pieces appended below, so the archive has to handle
    // blocks that fit in it as well as blocks that do not.
    vx_filebuffer_archive ar(32768);
    ASSERT_TRUE(ar.AttachFile(out.c_str()));
    std::string chunk(40000, '\0');
    int pos = 0, step = 1;
    while (pos < win->GetSize()) {
      int n = step;
      // The last piece is cut to what is left, because a read reaching past the window's end fails
      // without giving anything.
      if (n > win->GetSize() - pos) n = win->GetSize() - pos;
      ASSERT_TRUE(win->Read(&chunk[0], n));
      ASSERT_EQ(ar.AppendBlock(chunk.data(), (size_t)n), n);
      pos += n;
      // The piece sizes run 1, 11, 81, 571, 4001, 28011, 36085 and so on. The remainder keeps them
      // between 1 and 39999, which fits in the 40000-byte chunk.
      step = (step * 7 + 3) % 39999 + 1;
    }
    char extra;
    EXPECT_FALSE(win->Read(&extra, 1));
    // Writes out what the archive still holds in its buffer; without it the end of the copy could
    // be missing when cmp runs.
    ASSERT_TRUE(ar.Flush());
    ar.Clear();
    EXPECT_TRUE(SameFiles(path, out));
  }
}

}  // namespace
