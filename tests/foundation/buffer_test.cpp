/*
 * Exercises byte storage from the bottom up: a growable block, then builders that format text and
 * numbers into one, then an archive that collects bytes in a fixed buffer and hands them to a
 * writer. Tables of cases drive many of the tests, with a new buffer for each row so that no state
 * carries over. Contents are compared through standard strings built with explicit lengths, so
 * zero bytes count. In the archive tests, appended bytes wait in the buffer and reach the writer
 * when it fills or when Flush is called.
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "vx/vx_buffer.h"
#include "vx/vx_stream.h"
#include "vx/vx_string.h"

namespace {

std::string Bytes(const vx_binary_buf& buf) {
  return std::string((const char*)buf.GetBuffer(), buf.GetSize());
}

std::wstring Wide(const vx_widetext_buf& buf) {
  return std::wstring(buf.GetWideBuffer(), (size_t)buf.GetLength());
}

// ---------------------------------------------------------------------------
// Growth of vx_binary_buf

struct GrowthCase {
  const char* name;
  size_t initial;  // constructor size (0 = empty buffer)
  size_t step;     // grow step set before growing
  size_t needed;   // size the data must reach
  size_t alloc;    // expected allocation afterwards
};

TEST(BinaryBuf, GrowthFollowsTheStepRule) {
  const GrowthCase cases[] = {
      {"first byte of an empty buffer", 0, 0, 1, 128},
      {"129 bytes take two steps", 0, 0, 129, 256},
      {"quarter step above 512", 1000, 0, 1001, 1250},
      {"explicit step", 0, 10, 25, 30},
      {"explicit step below a quarter", 1000, 10, 1001, 1250},
      {"enough room: no growth", 300, 0, 299, 300},
  };
  for (const GrowthCase& c : cases) {
    SCOPED_TRACE(c.name);
    vx_binary_buf buf(c.initial);
    ASSERT_EQ(buf.GetAllocSize(), c.initial);
    // Marks the whole block as used, so the next byte needs growth, and stores the row's step.
    buf.SetSize(c.initial, c.step);
    // ExpandBuf takes the extra bytes, not the total. For 1001 bytes in a full block of 1000, a
    // quarter of 1000 gives a step of 250 and so 1250; step 10 with 25 bytes needed rounds up to
    // 30.
    ASSERT_TRUE(buf.ExpandBuf(c.needed > c.initial ? c.needed - c.initial : 0));
    EXPECT_EQ(buf.GetAllocSize(), c.alloc);
    EXPECT_EQ(buf.GetSize(), c.initial);
  }
}

// Appending byte by byte reallocates a logarithmic number of times, also
// under a small fixed step that the caller chose (filter output buffers set
// one): a fixed step would move a large buffer every few appends.
TEST(BinaryBuf, AppendingByteByByteReallocatesRarely) {
  // 5120 stays in force until a quarter of the block is larger, past 20480 bytes; 1 and 16 give
  // way far earlier.
  for (size_t step : {(size_t)0, (size_t)1, (size_t)16, (size_t)5120}) {
    SCOPED_TRACE(step);
    vx_binary_buf buf;
    ASSERT_TRUE(buf.EstimateSize(0, step));
    int reallocations = 0;
    size_t lastAlloc = 0;
    const size_t n = 4 << 20;
    for (size_t i = 0; i < n; i++) {
      ASSERT_TRUE(buf.AppendByte((VX_BYTE)i));
      if (buf.GetAllocSize() != lastAlloc) {
        reallocations++;
        lastAlloc = buf.GetAllocSize();
      }
    }
    // Growing by a quarter from 512 bytes to 4 MiB takes about 41 moves, and the smaller starts
    // add some more. A fixed step of 16 would need 4194304 / 16 = 262144.
    EXPECT_LE(reallocations, 80);
    EXPECT_EQ(buf.GetSize(), n);
    EXPECT_EQ(buf.GetBuffer()[n - 1], (VX_BYTE)(n - 1));
  }
}

TEST(BinaryBuf, AppendByteGrowsInSteps) {
  vx_binary_buf buf;
  EXPECT_EQ(buf.GetBuffer(), nullptr);
  buf.AppendByte('a');
  EXPECT_EQ(buf.GetAllocSize(), 128u);
  // One byte is already in, so the loop brings the count to 129, one more than the first block of
  // 128 holds.
  for (int i = 1; i < 129; ++i) buf.AppendByte((VX_BYTE)('a' + i % 26));
  EXPECT_EQ(buf.GetSize(), 129u);
  EXPECT_EQ(buf.GetAllocSize(), 256u);
  EXPECT_EQ(buf.GetBuffer()[0], 'a');
  EXPECT_EQ(buf.GetBuffer()[128], (VX_BYTE)('a' + 128 % 26));
}

TEST(BinaryBuf, SetSizeAndEstimateSize) {
  vx_binary_buf a;
  ASSERT_TRUE(a.SetSize(300, 100));
  EXPECT_EQ(a.GetAllocSize(), 300u);
  EXPECT_EQ(a.GetSize(), 300u);
  EXPECT_EQ(a.GetAllocStep(), 100u);

  vx_binary_buf b;
  // EstimateSize reserves the same block but leaves the data size at 0, so later appends can fill
  // it without a move.
  ASSERT_TRUE(b.EstimateSize(300, 100));
  EXPECT_EQ(b.GetAllocSize(), 300u);
  EXPECT_EQ(b.GetSize(), 0u);

  // Shrinking the data size keeps the block; a step of 0 is stored too.
  ASSERT_TRUE(a.SetSize(10, 0));
  EXPECT_EQ(a.GetSize(), 10u);
  EXPECT_EQ(a.GetAllocSize(), 300u);
  EXPECT_EQ(a.GetAllocStep(), 0u);
}

TEST(BinaryBuf, SizesThatCannotBeRepresentedChangeNothing) {
  vx_binary_buf buf;
  buf.AppendBlock("abc", 3);
  const VX_LPBYTE block = buf.GetBuffer();
  // 3 + SIZE_MAX wraps to 2, which would seem to fit in the 128-byte block. The refusal has to
  // come before any copying, as the source holds only two bytes.
  EXPECT_FALSE(buf.AppendBlock("x", SIZE_MAX));
  EXPECT_FALSE(buf.ExpandBuf(SIZE_MAX - 1));
  EXPECT_FALSE(buf.AppendByte('x', SIZE_MAX));
  EXPECT_FALSE(buf.InsertBlock(1, "x", SIZE_MAX));
  // Rounding up to the step would wrap around.
  EXPECT_FALSE(buf.SetSize(SIZE_MAX - 5, 0));
  EXPECT_FALSE(buf.EstimateSize(SIZE_MAX - 5, 1000));
  EXPECT_EQ(buf.GetBuffer(), block);
  EXPECT_EQ(Bytes(buf), "abc");
  EXPECT_EQ(buf.GetAllocSize(), 128u);
}

// The range has to lie wholly inside the data. Otherwise nothing is removed: the range is not cut
// to fit.
struct DeleteCase {
  const char* name;
  size_t pos, count;
  const char* expected;
};

TEST(BinaryBuf, Delete) {
  const DeleteCase cases[] = {
      {"past the end does nothing", 5, 10, "abcdefghijkl"},
      {"to the end", 2, 10, "ab"},
      {"middle", 3, 4, "abchijkl"},
      {"nothing", 4, 0, "abcdefghijkl"},
      {"everything", 0, 12, ""},
      {"start past the data", 13, 0, "abcdefghijkl"},
      {"count that would wrap", 1, SIZE_MAX, "abcdefghijkl"},
      {"position that would wrap", SIZE_MAX, 2, "abcdefghijkl"},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    vx_binary_buf buf;
    buf.AppendBlock("abcdefghijkl", 12);
    // With 12 bytes, position 5 and count 10 end at 15, so the call is ignored. The wrapping rows
    // would pass a plain check of the sum: 1 + SIZE_MAX is 0 and SIZE_MAX + 2 is 1.
    buf.Delete(c.pos, c.count);
    EXPECT_EQ(Bytes(buf), c.expected);
  }
}

// The position may equal the data size, which appends; one further is refused and leaves the
// contents as they were.
struct InsertCase {
  const char* name;
  size_t pos;
  const char* text;
  bool ok;
  const char* expected;
};

TEST(BinaryBuf, InsertBlock) {
  const InsertCase cases[] = {
      {"front", 0, "XY", true, "XYabcdef"},
      {"middle", 3, "XY", true, "abcXYdef"},
      {"end", 6, "XY", true, "abcdefXY"},
      {"past the data is refused", 7, "XY", false, "abcdef"},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.name);
    vx_binary_buf buf;
    buf.AppendBlock("abcdef", 6);
    EXPECT_EQ(!!buf.InsertBlock(c.pos, c.text, strlen(c.text)), c.ok);
    EXPECT_EQ(Bytes(buf), c.expected);
  }
}

TEST(BinaryBuf, NullSourceReservesBytesForTheCaller) {
  vx_binary_buf buf;
  buf.AppendBlock("ab", 2);
  // A null source raises the data size by 3 without giving those bytes a value; the caller has to
  // write them before reading.
  ASSERT_TRUE(buf.AppendBlock(nullptr, 3));
  EXPECT_EQ(buf.GetSize(), 5u);
  // The pointer is fetched again after each growing call, since growth may have moved the block.
  memcpy(buf.GetBuffer() + 2, "cde", 3);
  ASSERT_TRUE(buf.InsertBlock(1, nullptr, 2));
  EXPECT_EQ(buf.GetSize(), 7u);
  buf.GetBuffer()[1] = '1';
  buf.GetBuffer()[2] = '2';
  EXPECT_EQ(Bytes(buf), "a12bcde");
}

// Appending or inserting a buffer's own bytes must survive the block moving.
struct SelfCopyCase {
  const char* name;
  size_t src, len;  // source range inside the 128-byte contents
  bool insert;
  size_t pos;  // insertion point
};

TEST(BinaryBuf, OwnBytesAsSourceSurviveReallocation) {
  const SelfCopyCase cases[] = {
      {"append all", 0, 128, false, 0},
      {"append tail", 100, 28, false, 0},
      {"insert a range before the point", 10, 20, true, 64},
      {"insert a range after the point", 80, 30, true, 40},
      {"insert a range across the point", 50, 40, true, 60},
  };
  for (const SelfCopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string model;
    for (int i = 0; i < 128; ++i) model += (char)('A' + i % 50);
    vx_binary_buf buf;
    buf.AppendBlock(model.data(), model.size());
    ASSERT_EQ(buf.GetAllocSize(), 128u);  // full: the next growth moves the block
    const std::string piece = model.substr(c.src, c.len);
    if (c.insert) {
      // The source pointer goes stale when the block moves, and bytes at or after the insertion
      // point also shift. For source 50 to 89 and point 60, the first 10 bytes stay in place while
      // the other 30 move up by 40.
      ASSERT_TRUE(buf.InsertBlock(c.pos, buf.GetBuffer() + c.src, c.len));
      model.insert(c.pos, piece);
    } else {
      ASSERT_TRUE(buf.AppendBlock(buf.GetBuffer() + c.src, c.len));
      model += piece;
    }
    EXPECT_EQ(Bytes(buf), model);
  }
}

TEST(BinaryBuf, AppendByteCountAndClearKeepsTheBlock) {
  vx_binary_buf buf;
  buf.AppendByte('-', 5);
  buf.AppendByte('x', 0);
  EXPECT_EQ(Bytes(buf), "-----");
  const VX_LPBYTE block = buf.GetBuffer();
  buf.Clear();
  EXPECT_EQ(buf.GetSize(), 0u);
  EXPECT_EQ(buf.GetBuffer(), block);
  buf.AppendBlock("new", 3);
  EXPECT_EQ(buf.GetBuffer(), block);
  EXPECT_EQ(Bytes(buf), "new");
}

TEST(BinaryBuf, CopyBuffer) {
  vx_binary_buf buf;
  buf.AppendBlock("0123456789", 10);
  ASSERT_TRUE(buf.CopyBuffer("xyz", 3));
  EXPECT_EQ(Bytes(buf), "xyz");
  buf.CopyBuffer("0123456789", 10);
  // Source and destination overlap in one block here, so the copy has to cope with overlapping
  // ranges.
  ASSERT_TRUE(buf.CopyBuffer(buf.GetBuffer() + 4, 6));  // its own tail
  EXPECT_EQ(Bytes(buf), "456789");
  ASSERT_TRUE(buf.CopyBuffer("ignored", 0));
  EXPECT_EQ(buf.GetSize(), 0u);
}

TEST(BinaryBuf, OwnershipTransfers) {
  // SetBuffer adopts a block from the memory manager.
  VX_LPBYTE block = (VX_LPBYTE)VX_AllocMemory(4);
  memcpy(block, "wxyz", 4);
  vx_binary_buf a;
  a.AppendBlock("old", 3);
  // From here a owns the block and its old contents are gone; data size and allocation both become
  // the 4 passed in.
  a.SetBuffer(block, 4);
  EXPECT_EQ(Bytes(a), "wxyz");
  EXPECT_EQ(a.GetAllocSize(), 4u);
  a.SetBuffer(a.GetBuffer(), 4);  // adopting its own block frees nothing
  EXPECT_EQ(Bytes(a), "wxyz");

  // TakeOver moves block and sizes; the grow steps stay.
  vx_binary_buf b;
  b.SetSize(0, 7);
  b.AppendBlock("abc", 3);
  a.TakeOver(b);
  EXPECT_EQ(Bytes(a), "abc");
  EXPECT_EQ(a.GetAllocSize(), 7u);
  EXPECT_EQ(a.GetAllocStep(), 0u);
  EXPECT_EQ(b.GetBuffer(), nullptr);
  EXPECT_EQ(b.GetSize(), 0u);
  EXPECT_EQ(b.GetAllocSize(), 0u);
  EXPECT_EQ(b.GetAllocStep(), 7u);
  // Taking over itself has to be a no-op; emptying the source as above would lose the data.
  a.TakeOver(a);
  EXPECT_EQ(Bytes(a), "abc");

  // DetachBuffer hands the block out.
  VX_LPBYTE out = a.DetachBuffer();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(memcmp(out, "abc", 3), 0);
  EXPECT_EQ(a.GetBuffer(), nullptr);
  EXPECT_EQ(a.GetSize(), 0u);
  EXPECT_EQ(a.GetAllocSize(), 0u);
  // After detaching, the caller owns the block and has to release it through the same memory
  // manager.
  VX_FreeMemory(out);
}

TEST(BinaryBuf, GetStringKeepsZeroBytes) {
  vx_binary_buf buf;
  EXPECT_EQ(buf.GetString().GetLength(), 0);
  buf.AppendBlock("a\0b", 3);
  const vx_string s = buf.GetString();
  ASSERT_EQ(s.GetLength(), 3);
  EXPECT_EQ(memcmp(s.c_str(), "a\0b", 3), 0);
}

// ---------------------------------------------------------------------------
// Text builders

TEST(ByteTextBuf, Numbers) {
  // Each row builds its text in a lambda without captures, which converts to a plain function
  // pointer. One table can so hold calls with different argument types, and each call starts from
  // a new builder.
  struct Case {
    std::string (*append)();
    const char* expected;
  };
  const Case cases[] = {
      {[] {
         vx_bytetext_buf b;
         b << -7;
         return Bytes(b);
       },
       "-7"},
      {[] {
         vx_bytetext_buf b;
         b << 0;
         return Bytes(b);
       },
       "0"},
      {[] {
         vx_bytetext_buf b;
         // INT_MIN has no positive counterpart in int, so its digits cannot come from negating it
         // in that type.
         b << INT_MIN;
         return Bytes(b);
       },
       "-2147483648"},
      {[] {
         vx_bytetext_buf b;
         b << 3000000000u;
         return Bytes(b);
       },
       "3000000000"},
      {[] {
         vx_bytetext_buf b;
         b << 4294967295u;
         return Bytes(b);
       },
       "4294967295"},
      {[] {
         vx_bytetext_buf b;
         b << -0.0f;
         return Bytes(b);
       },
       "0"},
      {[] {
         vx_bytetext_buf b;
         b << 0.0f;
         return Bytes(b);
       },
       "0"},
      {[] {
         vx_bytetext_buf b;
         b << 0.1f;
         return Bytes(b);
       },
       "0.100000"},
      {[] {
         vx_bytetext_buf b;
         b << 1.5f;
         return Bytes(b);
       },
       "1.500000"},
      {[] {
         vx_bytetext_buf b;
         b << -2.25f;
         return Bytes(b);
       },
       "-2.250000"},
      {[] {
         vx_bytetext_buf b;
         // Only an exact zero is shortened to one digit; a value too small for six decimals still
         // prints them.
         b << 1e-7f;
         return Bytes(b);
       },
       "0.000000"},
      // Exact halves at the seventh decimal go to the even digit, as the
      // C library's "%f" rounds them; the files written before keep their bytes.
      {[] {
         vx_bytetext_buf b;
         // 0.0078125 is exactly 7812.5 millionths and goes down to the even 7812; 0.0234375 is
         // 23437.5 and goes up to 23438. The other two have no exact binary form, so they follow
         // the value actually stored.
         b << 0.0078125 << ' ' << 0.0234375 << ' ' << -1.0000005 << ' ' << 2.5e-7;
         return Bytes(b);
       },
       "0.007812 0.023438 -1.000001 0.000000"},
      // No number syntax for these: a text like "inf" would corrupt the file.
      {[] {
         vx_bytetext_buf b;
         // HUGE_VALF and NAN are floats and HUGE_VAL is a double, so both argument types are
         // covered.
         b << HUGE_VALF << ' ' << -HUGE_VAL << ' ' << NAN;
         return Bytes(b);
       },
       "0 0 0"},
      {[] {
         vx_bytetext_buf b;
         b << 1e20f;
         return Bytes(b);
       },
       "100000002004087734272.000000"},
      {[] {
         vx_bytetext_buf b;
         // Gives 301 digits, a point and six decimals, 308 characters in all, too long for a short
         // fixed text buffer.
         b << 1e300;
         return Bytes(b);
       },
       "100000000000000005250476025520442024870446858110815915491585411551180245798890819578637137"
       "508044786404370444383288387817694252323536043057564479218478670698284838720092657580373783"
       "023379478809005936895323497079994508111903896764088007465274278014249457925878882005684283"
       "8115669472196386865459400540160.000000"},
      {[] {
         vx_bytetext_buf b;
         b << (size_t)18446744073709551615ull;
         return Bytes(b);
       },
       "18446744073709551615"},
      {[] {
         vx_bytetext_buf b;
         b << (VX_INT64)-5000000000ll;
         return Bytes(b);
       },
       "-5000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.append(), c.expected);
}

TEST(ByteTextBuf, TextChainsAndAssignment) {
  vx_bytetext_buf other;
  other << "tail";
  vx_bytetext_buf b;
  // A char is appended as a character, an int as its digits, and a null const char* adds nothing.
  b << "/Type" << ' ' << vx_string("/Page") << vx_stringc("\n", 1) << (const char*)nullptr << 12
    << '\n'
    << other;
  EXPECT_EQ(Bytes(b), "/Type /Page\n12\ntail");
  b = vx_string("fresh");
  EXPECT_EQ(Bytes(b), "fresh");
  b = "literal";
  EXPECT_EQ(Bytes(b), "literal");
  b = vx_stringc("view", 2);
  EXPECT_EQ(Bytes(b), "vi");
  b = vx_string();
  EXPECT_EQ(b.GetSize(), 0u);
  // Appending a builder to itself doubles it.
  b << "ab";
  b << b;
  EXPECT_EQ(Bytes(b), "abab");
}

TEST(WideTextBuf, NumbersAndText) {
  struct Case {
    std::wstring (*append)();
    const wchar_t* expected;
  };
  const Case cases[] = {
      {[] {
         vx_widetext_buf b;
         b << -7;
         return Wide(b);
       },
       L"-7"},
      {[] {
         vx_widetext_buf b;
         b << 4294967295u;
         return Wide(b);
       },
       L"4294967295"},
      {[] {
         vx_widetext_buf b;
         b << -0.0f;
         return Wide(b);
       },
       L"0"},
      {[] {
         vx_widetext_buf b;
         b << 0.1f;
         return Wide(b);
       },
       L"0.100000"},
      {[] {
         vx_widetext_buf b;
         b << NAN;
         return Wide(b);
       },
       L"0"},
      {[] {
         vx_widetext_buf b;
         b << L"x=" << 3 << L'\x4E2D';
         return Wide(b);
       },
       L"x=3\x4E2D"},
      {[] {
         vx_widetext_buf b;
         // wchar_t is 32 bits wide here, so this character takes one unit and the length 1 covers
         // it.
         b << vx_wstring(L"\x1F600", 1);
         return Wide(b);
       },
       L"\x1F600"},
      {[] {
         vx_widetext_buf b;
         b << vx_wstringc(L"view");
         return Wide(b);
       },
       L"view"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.append(), c.expected);
}

TEST(WideTextBuf, AssignmentAndWideString) {
  vx_widetext_buf b;
  b = L"abc";
  EXPECT_EQ(b.GetLength(), 3);
  // The size is in bytes: 3 characters of 4 bytes make 12.
  EXPECT_EQ(b.GetSize(), 3 * sizeof(wchar_t));
  b.AppendChar(L'\x00E9');
  vx_widetext_buf c;
  c = vx_wstring(L"[");
  c << b;
  const vx_wstring s = c.GetWideString();
  ASSERT_EQ(s.GetLength(), 5);
  EXPECT_EQ(std::wstring(s.c_str(), 5), L"[abc\x00E9");
  c = L"";
  EXPECT_EQ(c.GetLength(), 0);
  EXPECT_EQ(c.GetWideString().GetLength(), 0);
}

// ---------------------------------------------------------------------------
// File buffer archive

// A writer that records each write and can be told to refuse them.
class RecordingWriter : public vxi_stream_writer {
 public:
  int GetSize() const override { return (int)data.size(); }
  int GetPos() const override { return (int)data.size(); }
  // Seeking and writing at an offset fail, so a test can pass only if the archive writes in
  // sequence.
  VX_BOOL SeekPos(int) override { return FALSE; }
  VX_BOOL Write(const void* buf, int size) override {
    // Recorded before the refusal check, so writes lists attempts while data holds only the
    // accepted bytes.
    writes.push_back(size);
    if (refuse) return FALSE;
    data.append((const char*)buf, (size_t)size);
    return TRUE;
  }
  VX_BOOL WriteAt(int, const void*, int) override { return FALSE; }
  VX_BOOL Flush() override {
    ++flushes;
    return !refuse;
  }

  std::string data;
  std::vector<int> writes;
  int flushes = 0;
  bool refuse = false;
};

TEST(FileBufferArchive, WritesWholeBuffersAndTheRestOnFlush) {
  RecordingWriter writer;
  {
    vx_filebuffer_archive ar(4);
    // FALSE leaves ownership with the test, which is needed because the writer lives on the stack
    // and outlasts the archive.
    ASSERT_TRUE(ar.AttachFile(&writer, FALSE));
    // With room for 4 bytes, the 10 bytes fill the buffer twice and leave 2 waiting.
    EXPECT_EQ(ar.AppendBlock("0123456789", 10), 10);
    EXPECT_EQ(writer.writes, (std::vector<int>{4, 4}));
    EXPECT_EQ(ar.GetUsed(), 2);
    EXPECT_TRUE(ar.Flush());
    EXPECT_EQ(writer.writes, (std::vector<int>{4, 4, 2}));
    EXPECT_EQ(writer.data, "0123456789");
    EXPECT_EQ(writer.flushes, 1);
    // Nothing waiting: Flush succeeds without a write.
    EXPECT_TRUE(ar.Flush());
    EXPECT_EQ(writer.writes.size(), 3u);
    // Bytes not flushed are lost with the archive (the owner flushes first).
    EXPECT_EQ(ar.AppendBlock("ab", 2), 2);
  }
  EXPECT_EQ(writer.data, "0123456789");
}

TEST(FileBufferArchive, AppendResults) {
  RecordingWriter writer;
  vx_filebuffer_archive ar(8);
  ar.AttachFile(&writer, FALSE);
  EXPECT_EQ(ar.AppendBlock(nullptr, 5), 0);
  EXPECT_EQ(ar.AppendBlock("x", 0), 0);
  // The result is an int count, so a length above INT_MAX is refused with -1 before the short
  // source is read.
  EXPECT_EQ(ar.AppendBlock("x", (size_t)INT_MAX + 1), -1);
  EXPECT_EQ(ar.AppendByte('<'), 1);
  EXPECT_EQ(ar.AppendDWord(4294967295u), 10);
  EXPECT_EQ(ar.AppendString(vx_stringc("obj")), 3);
  EXPECT_EQ(ar.AppendString(vx_stringc("")), 0);
  EXPECT_TRUE(ar.Flush());
  EXPECT_EQ(writer.data, "<4294967295obj");
  // 1 + 10 + 3 bytes make 14: one full buffer of 8, then 6 on Flush. The first write ends in the
  // middle of the number.
  EXPECT_EQ(writer.writes, (std::vector<int>{8, 6}));
}

TEST(FileBufferArchive, WithoutWriterTheFullBufferIsLostAndReported) {
  vx_filebuffer_archive ar(4);
  EXPECT_EQ(ar.AppendBlock("abc", 3), 3);
  // The fourth byte fills the buffer, which is written at once. Without a writer this fails, and
  // the buffer is emptied all the same.
  EXPECT_EQ(ar.AppendByte('d'), -1);
  EXPECT_EQ(ar.GetUsed(), 0);
  EXPECT_EQ(ar.AppendBlock("ef", 2), 2);
  EXPECT_FALSE(ar.Flush());
  EXPECT_EQ(ar.GetUsed(), 0);
  EXPECT_FALSE(ar.DoWork("x", 1));
}

TEST(FileBufferArchive, RefusedWritesAreReported) {
  RecordingWriter writer;
  writer.refuse = true;
  vx_filebuffer_archive ar(4);
  ar.AttachFile(&writer, FALSE);
  // The first 4 bytes are refused and the append gives up there: "ef" is not left waiting in the
  // buffer.
  EXPECT_EQ(ar.AppendBlock("abcdef", 6), -1);
  EXPECT_EQ(ar.GetUsed(), 0);
  EXPECT_EQ(ar.AppendBlock("ab", 2), 2);
  EXPECT_FALSE(ar.Flush());
  EXPECT_FALSE(ar.DoWork("x", 1));
  writer.refuse = false;
  // A writer that accepted the bytes but could not flush them also fails.
  EXPECT_TRUE(ar.DoWork("x", 1));
  EXPECT_TRUE(ar.DoWork(nullptr, 0));
}

TEST(FileBufferArchive, BufferSizeThatCannotHoldABytes) {
  RecordingWriter writer;
  for (int size : {0, -1}) {
    vx_filebuffer_archive ar(size);
    ar.AttachFile(&writer, FALSE);
    // With no room for even one byte, the append has to fail rather than loop without progress.
    EXPECT_EQ(ar.AppendBlock("abc", 3), -1);
  }
  EXPECT_TRUE(writer.writes.empty());
}

TEST(FileBufferArchive, AttachingWriters) {
  vx_filebuffer_archive ar(16);
  EXPECT_FALSE(ar.AttachFile((vxi_stream_writer*)nullptr, TRUE));
  EXPECT_FALSE(ar.AttachFile((const char*)nullptr));
  EXPECT_FALSE(ar.AttachFile((const wchar_t*)nullptr));
  // Owned writers are deleted when replaced or cleared (the leak checker
  // watches); re-attaching the owned writer must not delete it.
  vxi_stream_writer* mem = vxi_stream_writer::CreateMemoryStreamWriter();
  ASSERT_TRUE(ar.AttachFile(mem, TRUE));
  ASSERT_TRUE(ar.AttachFile(mem, TRUE));
  ar.AppendBlock("kept", 4);
  ASSERT_TRUE(ar.Flush());
  EXPECT_EQ(mem->GetSize(), 4);
  // Buffered bytes go to the writer attached when they are written.
  ar.AppendBlock("xy", 2);
  RecordingWriter next;
  // Deletes mem, which the archive owned, so that pointer must not be used after this line.
  ASSERT_TRUE(ar.AttachFile(&next, FALSE));
  ASSERT_TRUE(ar.Flush());
  EXPECT_EQ(next.data, "xy");
  // Drops the pointer to next, which was declared after ar and is therefore destroyed before it.
  ar.Clear();
  EXPECT_EQ(ar.GetWriter(), nullptr);
}

TEST(FileBufferArchive, WritesAFileByteForByte) {
  const std::string dir = vxtest::ScratchDir();
  const std::string path = dir + "/out.pdf";
  std::string expected;
  {
    // 20000 records of 6 to 15 bytes come to at least 120000, so the 32768-byte buffer fills
    // several times and records may be split across writes.
    vx_filebuffer_archive ar(32768);
    ASSERT_TRUE(ar.AttachFile(path.c_str()));
    for (int i = 0; i < 20000; ++i) {
      ar.AppendString(vx_stringc("obj "));
      // The product wraps modulo 2^32, which varies the number of digits: 1 gives 2654435761 and 2
      // gives 1013904226. The expected text wraps the same way.
      ar.AppendDWord((VX_DWORD)i * 2654435761u);
      ar.AppendByte('\n');
      expected += "obj " + std::to_string((uint32_t)((VX_DWORD)i * 2654435761u)) + "\n";
    }
    ASSERT_TRUE(ar.Flush());
  }
  ASSERT_TRUE(vxtest::WriteFile(dir + "/expected", expected));
  EXPECT_EQ(vxtest::RunCommand("cmp " + vxtest::ShellQuote(path) + " " +
                               vxtest::ShellQuote(dir + "/expected")),
            0);

  // A wide path is created too, and the file is truncated on attach.
  const std::wstring wpath = std::wstring(dir.begin(), dir.end()) + L"/\x00E9t\x00E9.pdf";
  // The second text is shorter, so the end of the first would remain after it if attaching did not
  // truncate.
  for (const char* text : {"longer first text", "short"}) {
    vx_filebuffer_archive ar(4);
    ASSERT_TRUE(ar.AttachFile(wpath.c_str()));
    ar.AppendString(vx_stringc(text));
    ASSERT_TRUE(ar.Flush());
  }
  std::string got;
  ASSERT_TRUE(vxtest::ReadFile(dir + "/\xC3\xA9t\xC3\xA9.pdf", &got));
  EXPECT_EQ(got, "short");

  vx_filebuffer_archive bad(16);
  EXPECT_FALSE(bad.AttachFile((dir + "/missing/dir/x.pdf").c_str()));
  EXPECT_EQ(bad.GetWriter(), nullptr);
}

TEST(FileBufferArchive, DiskFullIsReportedByFlush) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full missing";
  vx_filebuffer_archive ar(64);
  ASSERT_TRUE(ar.AttachFile("/dev/full"));
  // Ten bytes fit in the 64-byte buffer, so the append succeeds and the error surfaces only in
  // Flush, whose result has to be checked.
  EXPECT_EQ(ar.AppendBlock("some bytes", 10), 10);
  EXPECT_FALSE(ar.Flush());
}

}  // namespace
