/*
 * Checks four growable containers: an untyped array of fixed-size units, a typed wrapper for plain
 * values, an array of objects with constructors, and a segmented array whose units never move as
 * it grows. Most tests run a table of cases, each on a new container, and compare contents, size
 * and allocation with the expected values. Calls that are refused must leave the container
 * unchanged. The object tests share one static count of live elements, which they reset at the
 * start and expect to be zero once the arrays are gone. Death tests cover the preconditions that
 * assert instead of returning failure.
 */
#include <gtest/gtest.h>

#include <limits.h>

#include <vector>

#include "vx/vx_array.h"
#include "vx/vx_string.h"

namespace {

// Fills units [0, n) of an int array with 1, 2, 3, ...
void FillCounting(vx_basic_array& a, int n) {
  // A failed ASSERT in a helper leaves only the helper, so the calling test would carry on. The -1
  // keeps the grow step the array already has.
  ASSERT_TRUE(a.SetSize(n, -1));
  // Counting from 1 keeps filled units distinct from the zeroed ones that the insertion tests look
  // for.
  for (int i = 0; i < n; i++) *(int*)a.GetDataPtr(i) = i + 1;
}

// Reads each unit as an int, so the array must have been created with a unit size of at least
// sizeof(int).
std::vector<int> Contents(const vx_basic_array& a) {
  std::vector<int> v;
  for (int i = 0; i < a.GetSize(); i++) v.push_back(*(int*)a.GetDataPtr(i));
  return v;
}

bool AllZero(const void* p, size_t n) {
  const VX_BYTE* b = (const VX_BYTE*)p;
  for (size_t i = 0; i < n; i++) {
    if (b[i]) return false;
  }
  return true;
}

}  // namespace

// Sizes from 1 to 0x10000000 are kept; zero, negative and larger ones fall back to 4. The
// constructor allocates nothing, so the buffer stays null until the first growth.
TEST(BasicArray, ConstructorReplacesUnusableUnitSizes) {
  struct Case {
    int requested;
    int expected;
  } cases[] = {
      {1, 1}, {24, 24}, {0x10000000, 0x10000000}, {0x10000001, 4}, {-1, 4}, {INT_MIN, 4}, {0, 4},
  };
  for (const Case& c : cases) {
    vx_basic_array a(c.requested);
    EXPECT_EQ(a.GetUnitSize(), c.expected) << c.requested;
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetBuffer(), nullptr);
  }
}

TEST(BasicArray, SetSizeZeroFreesTheBlockAndNextGrowthStartsFresh) {
  vx_basic_array a(4);
  FillCounting(a, 20);
  ASSERT_TRUE(a.SetSize(0, -1));
  EXPECT_EQ(a.GetDataPtr(0), nullptr);
  EXPECT_EQ(a.GetBuffer(), nullptr);
  EXPECT_EQ(a.GetAllocSize(), 0);

  ASSERT_TRUE(a.SetSize(1, -1));
  EXPECT_EQ(a.GetSize(), 1);
  // Growth from nothing allocates exactly what is asked for, here one unit, with no spare room.
  // The unit reads 0 although the freed block held 1 at this position.
  EXPECT_EQ(a.GetAllocSize(), 1);
  EXPECT_EQ(*(int*)a.GetDataPtr(0), 0);
}

TEST(BasicArray, SizeCapIs256MiB) {
  // Refusals for several unit sizes: one unit past 0x10000000 bytes, and
  // negative sizes. A refused size leaves the array as it was.
  struct Case {
    int unit;
    int size;
  } refused[] = {
      {8, 33554433},   {1, 0x10000001}, {3, 0x10000000 / 3 + 1},
      {0x10000000, 2}, {4, -1},         {4, INT_MIN},
  };
  for (const Case& c : refused) {
    vx_basic_array a(c.unit);
    // Only the small units get a starting size of 2. For the unit of 0x10000000 bytes two units
    // already exceed the cap, so that case starts empty and is refused from there.
    if (c.unit <= 8) {
      ASSERT_TRUE(a.SetSize(2, -1));
    }
    int before = a.GetSize();
    EXPECT_FALSE(a.SetSize(c.size, -1)) << c.unit << " " << c.size;
    EXPECT_EQ(a.GetSize(), before);
  }

  vx_basic_array a(8);
  // 33554432 units of 8 bytes are exactly 0x10000000 bytes, so the limit itself is allowed. One
  // more unit is refused and the large array stays usable.
  ASSERT_TRUE(a.SetSize(33554432, -1));
  EXPECT_EQ(a.GetSize(), 33554432);
  EXPECT_NE(a.GetDataPtr(33554431), nullptr);
  EXPECT_FALSE(a.SetSize(33554433, -1));
  EXPECT_EQ(a.GetSize(), 33554432);
}

// The automatic step is an eighth of the size but at least 4: 10 / 8 gives 1, raised to 4, so 10
// becomes 14, while 1000 / 8 = 125 gives 1125. For 10 to 30 the stepped size of 14 is too small,
// so the allocation is exactly 30.
TEST(BasicArray, GrowthStep) {
  struct Case {
    int from;
    int to;
    int growBy;
    int expectedAlloc;
  } cases[] = {
      {10, 11, -1, 14},        // small arrays grow by 4
      {1000, 1001, -1, 1125},  // one eighth of the size
      {10, 30, -1, 30},        // a jump past the step takes exactly the new size
      {5, 6, 100, 105},        // an explicit step larger than the automatic one
      {5, 6, 0, 9},            // 0 selects the automatic step again
  };
  for (const Case& c : cases) {
    vx_basic_array a(2);
    ASSERT_TRUE(a.SetSize(c.from, -1));
    // The expected allocations count from a full array. If the first SetSize left spare room, the
    // next unit would fit without any growth and the step would not show.
    ASSERT_EQ(a.GetAllocSize(), c.from);
    if (c.growBy >= 0) {
      // Passing the current size changes only the grow step. The allocation stays at 5, which is
      // why a step of 100 then leads to 105.
      ASSERT_TRUE(a.SetSize(c.from, c.growBy));
      EXPECT_EQ(a.GetGrowBy(), c.growBy);
    }
    ASSERT_TRUE(a.SetSize(c.to, -1));
    EXPECT_EQ(a.GetSize(), c.to);
    EXPECT_EQ(a.GetAllocSize(), c.expectedAlloc) << c.from << " -> " << c.to;
  }
}

// Filling an array one unit at a time reallocates it a logarithmic number of
// times, whatever the grow step: a step of fixed size would move a large
// array once every few units and make filling it quadratic.
TEST(BasicArray, FillingUnitByUnitReallocatesRarely) {
  for (int growBy : {0, 1, 16}) {
    SCOPED_TRACE(growBy);
    vx_array_tmpl<int> a;
    ASSERT_TRUE(a.SetSize(0, growBy));
    int reallocations = 0;
    int lastAlloc = 0;
    const int n = 1000000;
    for (int i = 0; i < n; i++) {
      ASSERT_TRUE(a.Add(i));
      if (a.GetAllocSize() != lastAlloc) {
        reallocations++;
        lastAlloc = a.GetAllocSize();
      }
    }
    // Growing by an eighth each time needs roughly a hundred moves to reach a million units. A
    // fixed step of 16 would need 62500, so the bound leaves some slack yet still catches a step
    // that stops scaling.
    EXPECT_LE(reallocations, 150);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[n - 1], n - 1);
  }
}

TEST(BasicArray, HugeGrowStepIsCappedNotOverflowed) {
  vx_basic_array a(1);
  ASSERT_TRUE(a.SetSize(1, INT_MAX));
  // The old size plus a step of INT_MAX does not fit in an int. The allocation must end at the cap
  // instead, which is 0x10000000 units because each unit is one byte.
  ASSERT_TRUE(a.SetSize(2, -1));
  EXPECT_EQ(a.GetSize(), 2);
  EXPECT_EQ(a.GetAllocSize(), 0x10000000);
}

TEST(BasicArray, UnitsEnteringUseAreZero) {
  vx_basic_array a(4);
  ASSERT_TRUE(a.SetSize(8, -1));
  memset(a.GetBuffer(), 0xFF, 8 * 4);
  // Shrink within the allocation, then raise again: the units taken back
  // into use must not show the old bytes.
  ASSERT_TRUE(a.SetSize(3, -1));
  ASSERT_TRUE(a.SetSize(6, -1));
  // Unit 2 stayed in use through the shrink to 3 and must keep its bytes; only units 3 to 5, which
  // left and came back, are cleared.
  EXPECT_EQ(*(unsigned*)a.GetDataPtr(2), 0xFFFFFFFFu);
  EXPECT_TRUE(AllZero(a.GetDataPtr(3), 3 * 4));
  // Growth past the allocation zero-fills everything it adds.
  ASSERT_TRUE(a.SetSize(9, -1));
  EXPECT_TRUE(AllZero(a.GetDataPtr(3), 6 * 4));
  // Looks at the spare units behind the last one in use. GetDataPtr returns null for those, so the
  // address is worked out from the start of the buffer.
  EXPECT_TRUE(AllZero((VX_BYTE*)a.GetBuffer() + 9 * 4, (a.GetAllocSize() - 9) * 4));
}

// An index past the end first extends the array with zeros: index 5 and count 2 on 3 units give 7
// units, the last four zero. Negative indexes and counts below 1 are refused. So are the INT_MAX
// rows, where index plus count would overflow an int or pass the size cap.
TEST(BasicArray, InsertSpaceAt) {
  struct Case {
    int size;
    int index;
    int count;
    bool ok;
    std::vector<int> expected;  // 0 marks a zeroed unit
  } cases[] = {
      {3, 5, 2, true, {1, 2, 3, 0, 0, 0, 0}},
      {3, 3, 1, true, {1, 2, 3, 0}},
      {3, 1, 2, true, {1, 0, 0, 2, 3}},
      {3, 0, 1, true, {0, 1, 2, 3}},
      {0, 0, 2, true, {0, 0}},
      {3, -1, 1, false, {1, 2, 3}},
      {3, 1, 0, false, {1, 2, 3}},
      {3, 1, -4, false, {1, 2, 3}},
      {3, 1, INT_MAX, false, {1, 2, 3}},
      {3, INT_MAX, 1, false, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    vx_basic_array a(4);
    // For size 0 the array is left as constructed, so the insertion has to work without an
    // existing block.
    if (c.size) FillCounting(a, c.size);
    void* p = a.InsertSpaceAt(c.index, c.count);
    if (c.ok) {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p, a.GetDataPtr(c.index));
    } else {
      EXPECT_EQ(p, nullptr);
    }
    EXPECT_EQ(Contents(a), c.expected) << c.size << " " << c.index << " " << c.count;
  }
}

// The range must lie wholly inside the array and is not cut to fit: index 2 with count 3 reaches 5
// in an array of 4, so nothing is removed.
TEST(BasicArray, RemoveAt) {
  struct Case {
    int index;
    int count;
    bool ok;
    std::vector<int> expected;
  } cases[] = {
      {2, 3, false, {1, 2, 3, 4}},       {1, 3, true, {1}},           {0, 4, true, {}},
      {1, 1, true, {1, 3, 4}},           {3, 1, true, {1, 2, 3}},     {4, 1, false, {1, 2, 3, 4}},
      {-1, 1, false, {1, 2, 3, 4}},      {0, 0, false, {1, 2, 3, 4}}, {0, -1, false, {1, 2, 3, 4}},
      {1, INT_MAX, false, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    vx_basic_array a(4);
    FillCounting(a, 4);
    EXPECT_EQ(a.RemoveAt(c.index, c.count), c.ok ? 1 : 0) << c.index << " " << c.count;
    EXPECT_EQ(Contents(a), c.expected);
    // This holds even for the row that removes all four units. Emptying the array by RemoveAt
    // keeps the block, whereas SetSize(0) frees it.
    EXPECT_EQ(a.GetAllocSize(), 4);  // removal never reallocates
  }

  vx_basic_array a(4);
  FillCounting(a, 2);
  // Without a count, one unit is removed. Index 2 is just past the end of the two units and is
  // refused.
  EXPECT_FALSE(a.RemoveAt(2));
  EXPECT_FALSE(a.RemoveAt(-1));
  EXPECT_TRUE(a.RemoveAt(0));
  EXPECT_EQ(Contents(a), std::vector<int>({2}));
}

TEST(BasicArray, AppendCopyInsertAt) {
  vx_basic_array a(4), b(4), empty(4);
  FillCounting(a, 3);
  FillCounting(b, 2);

  EXPECT_TRUE(a.Append(b));
  EXPECT_EQ(Contents(a), std::vector<int>({1, 2, 3, 1, 2}));
  EXPECT_TRUE(a.Append(empty));
  EXPECT_EQ(a.GetSize(), 5);

  EXPECT_TRUE(a.InsertAt(1, &b));
  EXPECT_EQ(Contents(a), std::vector<int>({1, 1, 2, 2, 3, 1, 2}));
  // The array has 7 units here, so positions 7 and 8 become zeros and the two units of b land at 9
  // and 10, for a size of 11.
  EXPECT_TRUE(a.InsertAt(9, &b));  // past the end: zero-filled gap first
  EXPECT_EQ(Contents(a), std::vector<int>({1, 1, 2, 2, 3, 1, 2, 0, 0, 1, 2}));
  // Inserting an empty array succeeds and changes nothing, while a null source or a negative index
  // is a failure. The size check below covers all three.
  EXPECT_TRUE(a.InsertAt(0, &empty));
  EXPECT_FALSE(a.InsertAt(0, nullptr));
  EXPECT_FALSE(a.InsertAt(-1, &b));
  EXPECT_EQ(a.GetSize(), 11);

  EXPECT_TRUE(a.Copy(b));
  EXPECT_EQ(Contents(a), std::vector<int>({1, 2}));
  EXPECT_TRUE(a.Copy(empty));
  EXPECT_EQ(a.GetSize(), 0);
}

TEST(BasicArray, ArrayCombinedWithItself) {
  vx_basic_array a(4);
  FillCounting(a, 3);
  // Growth can move the block that is also the source, and it changes the source's size. The count
  // has to be taken before growing and the source address looked up after it.
  EXPECT_TRUE(a.Append(a));
  EXPECT_EQ(Contents(a), std::vector<int>({1, 2, 3, 1, 2, 3}));
  // Opening the gap at index 1 shifts five of the six source units. The inserted run must still be
  // the old contents 1, 2, 3, 1, 2, 3, so the copy has to allow for the part that moved.
  EXPECT_TRUE(a.InsertAt(1, &a));
  EXPECT_EQ(Contents(a), std::vector<int>({1, 1, 2, 3, 1, 2, 3, 2, 3, 1, 2, 3}));
  EXPECT_TRUE(a.Copy(a));
  EXPECT_EQ(a.GetSize(), 12);
}

TEST(BasicArray, ArraysOfOtherUnitSizesAreRefused) {
  // Copying with this array's unit size would read past the source's block.
  vx_basic_array a(8), narrow(4);
  FillCounting(narrow, 3);
  ASSERT_TRUE(a.SetSize(1, -1));
  // The source holds 3 units of 4 bytes, 12 in all, while copying 3 units of 8 bytes would read
  // 24.
  EXPECT_FALSE(a.Append(narrow));
  EXPECT_FALSE(a.Copy(narrow));
  EXPECT_FALSE(a.InsertAt(0, &narrow));
  EXPECT_EQ(a.GetSize(), 1);
}

TEST(BasicArray, GetDataPtrOutsideTheArray) {
  vx_basic_array a(4);
  EXPECT_EQ(a.GetDataPtr(0), nullptr);
  FillCounting(a, 2);
  EXPECT_EQ(a.GetDataPtr(-1), nullptr);
  EXPECT_EQ(a.GetDataPtr(2), nullptr);
  EXPECT_EQ((VX_BYTE*)a.GetDataPtr(1), (VX_BYTE*)a.GetBuffer() + 4);
}

TEST(ArrayTmpl, AddFillsAndGrows) {
  vx_array_tmpl<double> a;
  EXPECT_EQ(a.GetUnitSize(), (int)sizeof(double));
  for (int i = 0; i < 100; i++) ASSERT_TRUE(a.Add(i * 0.5));
  ASSERT_EQ(a.GetSize(), 100);
  for (int i = 0; i < 100; i++) EXPECT_EQ(a[i], i * 0.5);
  // Multiples of 0.5 are exact in binary, so equality is reliable, and 15 * 0.5 = 7.5 sits at
  // index 15. The optional second argument is where the search starts, so starting at 16 misses
  // it.
  EXPECT_EQ(a.Find(7.5), 15);
  EXPECT_EQ(a.Find(7.5, 16), -1);
  EXPECT_EQ(a.Find(-1.0), -1);
  EXPECT_TRUE(a.SetAt(3, 9.0));
  // SetAt writes only to existing elements, so index 100 in an array of 100 fails. SetAtGrow is
  // the call that extends the array.
  EXPECT_FALSE(a.SetAt(100, 9.0));
  EXPECT_EQ(a.GetAt(3), 9.0);
}

TEST(ArrayTmpl, AddOfOwnElementSurvivesGrowth) {
  vx_array_tmpl<int> a;
  a.Add(42);
  for (int i = 0; i < 50; i++) {
    ASSERT_TRUE(a.Add(a[0]));  // the source unit moves when the block grows
  }
  for (int i = 0; i < a.GetSize(); i++) EXPECT_EQ(a[i], 42);
}

TEST(ArrayTmpl, InsertRemoveSetAtGrow) {
  vx_array_tmpl<int> a;
  // Writing index 3 of an empty array makes its size 4, with zeros in the three elements before
  // it.
  EXPECT_TRUE(a.SetAtGrow(3, 7));
  EXPECT_EQ(a.GetSize(), 4);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[3], 7);
  EXPECT_FALSE(a.SetAtGrow(-1, 1));
  // The value comes before the count: two elements of 5 go in at index 1 and the old elements from
  // there on move up by two.
  EXPECT_TRUE(a.InsertAt(1, 5, 2));
  std::vector<int> v(a.GetData(), a.GetData() + a.GetSize());
  EXPECT_EQ(v, std::vector<int>({0, 5, 5, 0, 0, 7}));
  EXPECT_TRUE(a.RemoveAt(0, 3));
  EXPECT_EQ(a.GetSize(), 3);
  a.RemoveAll();
  EXPECT_EQ(a.GetData(), nullptr);
}

TEST(ArrayTmplDeathTest, IndexPastTheEndAsserts) {
  vx_array_tmpl<int> a;
  a.Add(1);
  EXPECT_DEATH(a[1] = 0, "index < m_nSize");
  EXPECT_DEATH(a[-1] = 0, "index >= 0");
}

// An element type that counts its live copies, so that unbalanced
// construction or destruction shows.
struct Tracked {
  static int live;
  int value;
  int* self;  // points at this object: a bad relocation would be caught
  // The default argument makes this the default constructor too, so an element created without a
  // value holds 0. The copy constructor must count as well, because the destructor lowers the
  // count for copies and originals alike.
  Tracked(int v = 0) : value(v), self(&value) { live++; }
  Tracked(const Tracked& o) : value(o.value), self(&value) { live++; }
  ~Tracked() { live--; }
};
int Tracked::live = 0;

namespace {

std::vector<int> Values(const vx_objectarray_tmpl<Tracked>& a) {
  std::vector<int> v;
  for (int i = 0; i < a.GetSize(); i++) v.push_back(a[i].value);
  return v;
}

}  // namespace

TEST(ObjectArray, ConstructsAndDestroysEveryElement) {
  Tracked::live = 0;
  {
    vx_objectarray_tmpl<Tracked> a;
    // The temporary is destroyed at the end of the statement, so once the loop is done the count
    // covers only the elements the array owns.
    for (int i = 0; i < 10; i++) ASSERT_TRUE(a.Add(Tracked(i)));
    EXPECT_EQ(Tracked::live, 10);
    a.RemoveAt(0);
    EXPECT_EQ(Tracked::live, 9);
    EXPECT_EQ(a[0].value, 1);
    ASSERT_TRUE(a.InsertAt(0, Tracked(-1)));
    EXPECT_EQ(a[0].value, -1);
    EXPECT_EQ(Tracked::live, 10);
    // Adds a default-constructed element at the end. The array held ten, so the new one is at
    // index 10 with value 0.
    ASSERT_NE(a.AddSpace(), nullptr);
    EXPECT_EQ(a[10].value, 0);
    a.RemoveAll();
    EXPECT_EQ(Tracked::live, 0);
    a.Add(Tracked(5));
    a.Add(a[0]);  // own element while the block grows
    EXPECT_EQ(Values(a), std::vector<int>({5, 5}));
  }
  // Checked outside the inner block, after the array's destructor has run, so an element that was
  // never destroyed leaves the count above zero.
  EXPECT_EQ(Tracked::live, 0);
}

// A negative count takes everything from start to the end, so start 3 with count -5 takes one
// element. A count that is too large is cut: start 2 with count 10 in a source of 4 takes two.
// Both calls return the number taken.
TEST(ObjectArray, AppendAndCopyClampTheirRange) {
  struct Case {
    int start;
    int count;
    int result;
    std::vector<int> appended;
  } cases[] = {
      {0, -1, 4, {0, 1, 2, 3}}, {1, 2, 2, {1, 2}},
      {2, 10, 2, {2, 3}},  // cut to what the source holds
      {3, -5, 1, {3}},          {0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    Tracked::live = 0;
    {
      vx_objectarray_tmpl<Tracked> src, dst;
      for (int i = 0; i < 4; i++) src.Add(Tracked(i));
      dst.Add(Tracked(9));
      EXPECT_EQ(dst.Append(src, c.start, c.count), c.result);
      std::vector<int> expected = {9};
      expected.insert(expected.end(), c.appended.begin(), c.appended.end());
      EXPECT_EQ(Values(dst), expected) << c.start << " " << c.count;

      int copied = dst.Copy(src, c.start, c.count);
      EXPECT_EQ(copied, c.result);
      // When nothing is copied, only the return value is checked; what the destination then holds
      // is left open.
      if (c.result) {
        EXPECT_EQ(Values(dst), c.appended);
      }
      // The source still owns its four elements, and the rest must equal the destination's size.
      // Elements that Copy replaced without destroying them would raise the count.
      EXPECT_EQ(Tracked::live, 4 + dst.GetSize());
    }
    EXPECT_EQ(Tracked::live, 0);
  }

  vx_objectarray_tmpl<Tracked> empty, dst;
  // An empty source with start 0 returns 0 and does not assert, although no index is valid in it.
  EXPECT_EQ(dst.Append(empty, 0, -1), 0);
  EXPECT_EQ(dst.Copy(empty, 0, -1), 0);
}

TEST(ObjectArray, AppendAndCopyFromItself) {
  Tracked::live = 0;
  {
    vx_objectarray_tmpl<Tracked> a;
    for (int i = 0; i < 3; i++) a.Add(Tracked(i));
    EXPECT_EQ(a.Append(a, 0, -1), 3);
    EXPECT_EQ(Values(a), std::vector<int>({0, 1, 2, 0, 1, 2}));
    // The wanted elements belong to the array being replaced. Clearing it first would destroy
    // them, so they have to survive until the copies exist.
    EXPECT_EQ(a.Copy(a, 1, 2), 2);
    EXPECT_EQ(Values(a), std::vector<int>({1, 2}));
    vx_objectarray_tmpl<Tracked> b(a);
    EXPECT_EQ(Values(b), std::vector<int>({1, 2}));
    // The copy constructor builds its own elements: two in each array make four.
    EXPECT_EQ(Tracked::live, 4);
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(ObjectArray, HoldsSharedStrings) {
  // Strings share their blocks: moving them by byte copy as the array grows
  // and closes gaps must keep every reference count right (the leak checker
  // and the address checker see any slip).
  vx_wstring shared(L"Visit 1");
  vx_objectarray_tmpl<vx_wstring> names;
  // Odd positions copy the one shared string, so twenty elements refer to it, while each even
  // position gets a string built on the spot.
  for (int i = 0; i < 40; i++) ASSERT_TRUE(names.Add(i % 2 ? shared : vx_wstring(L"x")));
  names.RemoveAt(0);
  names.Add(names[0]);
  vx_objectarray_tmpl<vx_wstring> copy;
  // Elements 10 to 14 were at 11 to 15 before the first removal, so the copy starts with the
  // shared string. Clearing names afterwards must not release text that the copy still uses.
  EXPECT_EQ(copy.Copy(names, 10, 5), 5);
  names.RemoveAll();
  EXPECT_EQ(copy.GetSize(), 5);
  // After the first removal, even indexes hold the shared string.
  EXPECT_EQ(std::wstring(copy[0].c_str()), L"Visit 1");
  EXPECT_EQ(std::wstring(copy[1].c_str()), L"x");
  EXPECT_EQ(std::wstring(shared.c_str()), L"Visit 1");
}

TEST(ObjectArrayDeathTest, PreconditionsAssert) {
  vx_objectarray_tmpl<Tracked> a, src;
  src.Add(Tracked(1));
  EXPECT_DEATH(a[0], "index < m_nSize");
  // Unlike the untyped array, which returns failure for a bad index, the object array treats one
  // as a programming error and asserts.
  EXPECT_DEATH(a.RemoveAt(0), "index < m_nSize");
  EXPECT_DEATH(a.Append(src, 1, 1), "index >= 0 && index < nSize");
  EXPECT_DEATH(a.Copy(src, -1, 1), "index >= 0 && index < nSize");
}

namespace {

// Returning 0 ends the walk. The count only rises from 0, so a stop value of -1 is never met and
// all units are visited.
int CountAndStopAt(void* param, void* unit) {
  int* state = (int*)param;  // state[0] calls so far, state[1] stop after
  return ++state[0] == state[1] ? 0 : 1;
}

}  // namespace

TEST(SegmentArray, TreeGrowsWithoutMovingUnits) {
  // The arguments give 4-byte units, 8 units to a segment and 8 entries to an index node. Depth
  // therefore rises when 8, 64 and 512 units are exceeded.
  vx_base_segment_array a(4, 8, 8);
  EXPECT_EQ(a.GetIndexDepth(), 0);
  std::vector<int*> addresses;
  for (int i = 0; i < 600; i++) {
    int* p = (int*)a.Add();
    ASSERT_NE(p, nullptr);
    *p = i;
    addresses.push_back(p);
    // The 9th unit makes the first index node, the 65th the second level.
    int expectedDepth = i < 8 ? 0 : i < 64 ? 1 : i < 512 ? 2 : 3;
    EXPECT_EQ(a.GetIndexDepth(), expectedDepth) << i;
  }
  EXPECT_EQ(a.GetSize(), 600);
  for (int i = 0; i < 600; i++) {
    EXPECT_EQ(*addresses[i], i);
    // The pointers were taken while the tree was still growing. New levels must go on top of the
    // existing segments without moving them, or pointers held by callers would dangle.
    EXPECT_EQ(a.GetAt(i), addresses[i]);
  }
  EXPECT_EQ(a.GetAt(600), nullptr);
  EXPECT_EQ(a.GetAt(-1), nullptr);
  // Segment 9 sits in the second node of the lowest level.
  void** node = a.GetIndex(9);
  ASSERT_NE(node, nullptr);
  // 9 / 8 = 1 selects the second node and 9 % 8 = 1 the slot in it. The segment begins with unit 9
  // * 8 = 72.
  EXPECT_EQ(node[1], (void*)addresses[72]);
}

TEST(SegmentArray, Iterate) {
  vx_base_segment_array a(4, 8, 8);
  int state[2] = {0, 3};
  EXPECT_EQ(a.Iterate(CountAndStopAt, state), nullptr);
  EXPECT_EQ(state[0], 0);

  for (int layout : {5, 70}) {  // one segment, and a tree two levels deep
    vx_base_segment_array b(4, 8, 8);
    for (int i = 0; i < layout; i++) *(int*)b.Add() = i;
    int stopAtThird[2] = {0, 3};
    // Iterate returns the unit at which the callback returned 0. The third call is for index 2;
    // null means that the walk reached the end or had nothing to visit.
    EXPECT_EQ(b.Iterate(CountAndStopAt, stopAtThird), b.GetAt(2));
    int never[2] = {0, -1};
    EXPECT_EQ(b.Iterate(CountAndStopAt, never), nullptr);
    // 70 units fill eight segments and put 6 in a ninth, so the walk must stop short of the last
    // two slots there.
    EXPECT_EQ(never[0], layout);  // every unit, none past the count
  }
}

TEST(SegmentArray, Delete) {
  struct Case {
    int size;
    int index;
    int count;
    int expectedSize;
  } cases[] = {
      {20, 3, 4, 16},    {20, 0, 20, 0},  {20, 19, 1, 19}, {5, 0, 5, 0},
      {100, 10, 80, 20}, {20, 19, 2, 20}, {20, -1, 1, 20}, {20, 0, 0, 20},
  };
  for (const Case& c : cases) {
    vx_base_segment_array a(4, 8, 8);
    std::vector<int> model;
    for (int i = 0; i < c.size; i++) {
      *(int*)a.Add() = i;
      model.push_back(i);
    }
    a.Delete(c.index, c.count);
    // Ranges that reach past the end, start below 0 or have no length change nothing, so the model
    // is trimmed only where a deletion is expected. Applying such a range to the vector would be
    // undefined.
    if (c.expectedSize != c.size)
      model.erase(model.begin() + c.index, model.begin() + c.index + c.count);
    ASSERT_EQ(a.GetSize(), c.expectedSize);
    for (int i = 0; i < a.GetSize(); i++) EXPECT_EQ(*(int*)a.GetAt(i), model[i]);
    // Adding again reuses the freed positions.
    for (int i = 0; i < 30; i++) {
      *(int*)a.Add() = 1000 + i;
      model.push_back(1000 + i);
    }
    // Covers old and new units together, since units added after a deletion must follow directly
    // behind the survivors that moved down.
    for (int i = 0; i < a.GetSize(); i++) ASSERT_EQ(*(int*)a.GetAt(i), model[i]);
  }
}

TEST(SegmentArray, DeletingEverythingKeepsTheTree) {
  vx_base_segment_array a(4, 8, 8);
  for (int i = 0; i < 70; i++) *(int*)a.Add() = i;
  ASSERT_EQ(a.GetIndexDepth(), 2);
  // Delete empties the array but keeps its segments and index nodes, so the next 70 units fit
  // without adding a level. Only RemoveAll brings the depth back to 0.
  a.Delete(0, 70);
  EXPECT_EQ(a.GetSize(), 0);
  EXPECT_EQ(a.GetIndexDepth(), 2);
  for (int i = 0; i < 70; i++) *(int*)a.Add() = -i;
  EXPECT_EQ(a.GetIndexDepth(), 2);
  for (int i = 0; i < 70; i++) EXPECT_EQ(*(int*)a.GetAt(i), -i);
  a.RemoveAll();
  EXPECT_EQ(a.GetIndexDepth(), 0);
  EXPECT_EQ(a.GetSize(), 0);
}

TEST(SegmentArrayDeathTest, PreconditionsAssert) {
  vx_base_segment_array a(4, 8, 8);
  // With no units added the depth is 0 and there is no index node to return.
  EXPECT_DEATH(a.GetIndex(0), "m_IndexDepth != 0");
  a.Add();
  // Unit and segment sizes determine where each unit is found, so they may change only while the
  // array holds nothing.
  EXPECT_DEATH(a.SetUnitSize(8, 8, 8), "m_DataSize == 0");
}
