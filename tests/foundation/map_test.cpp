/*
 * Checks the linked list, the hash maps and the compact maps of vx/vx_map.h through their public
 * calls, plus table and block state read through Peek. Small helpers make pointer values from
 * integers and views from std strings, so expected results can be written as plain vectors, sets
 * and maps. The walks share one pattern: take a start position, let the call that returns an entry
 * advance it, and stop when it is null. Beside the hand-written cases, some tests apply random
 * edits to a container and to a simple model, with fixed seeds so that a failure repeats. The
 * typed HashMapGrowth tests run the same growth checks on three hash maps, with MapKeys making the
 * keys for each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "vx/vx_map.h"

namespace {

// This and the next three helpers pass the length explicitly, so a key such as "a\0b" keeps all
// three bytes instead of ending at the zero.
std::string Str(const vx_string& s) { return std::string(s.c_str(), s.GetLength()); }
std::wstring WStr(const vx_wstring& s) { return std::wstring(s.c_str(), s.GetLength()); }
vx_stringc View(const std::string& s) { return vx_stringc(s.data(), (int)s.size()); }
vx_wstringc WView(const std::wstring& s) { return vx_wstringc(s.data(), (int)s.size()); }
// Makes an artificial address; nothing here dereferences one. P(0) is the null pointer, which is
// why many tests store P(i + 1): a stored value then differs from the null that GetValueAt gives
// for an absent key.
void* P(VX_UINTPTR v) { return (void*)v; }

// GetNext returns the element at pos and moves pos on, so the loop header needs no step of its
// own.
std::vector<void*> ListForward(const vx_ptr_list& l) {
  std::vector<void*> v;
  for (VX_POSITION pos = l.GetHeadPosition(); pos;) v.push_back(l.GetNext(pos));
  return v;
}

// Walks the other set of links. A wrong back link would not show in ListForward, so edits to the
// list are checked in both directions.
std::vector<void*> ListBackward(const vx_ptr_list& l) {
  std::vector<void*> v;
  for (VX_POSITION pos = l.GetTailPosition(); pos;) v.push_back(l.GetPrev(pos));
  return v;
}

// Exposes the table and block state that the containers keep private.
template <class M>
struct Peek : M {
  using M::M;
  // The base class depends on the template parameter, so its members are found only through
  // this->. Member functions of a class template are compiled only when used, so Peek can also
  // wrap vx_ptr_list, where just HasBlocks is called.
  bool HasTable() const { return this->m_pHashTable != nullptr; }
  bool HasBlocks() const { return this->m_pBlocks != nullptr; }
  // Entries in the fullest bucket (hash maps only).
  int LongestChain() const {
    // Without a table the loop condition fails at once and the result is 0.
    int longest = 0;
    for (VX_DWORD i = 0; this->m_pHashTable && i < this->m_nHashTableSize; i++) {
      int n = 0;
      for (auto* p = this->m_pHashTable[i]; p; p = p->pNext) n++;
      longest = std::max(longest, n);
    }
    return longest;
  }
};

// Returns the keys in walk order with duplicates kept, so a caller can also notice a key that is
// visited twice.
std::vector<VX_UINTPTR> PtrKeys(const vx_ptr2ptr_map& m) {
  std::vector<VX_UINTPTR> keys;
  for (VX_POSITION pos = m.GetStartPosition(); pos;) {
    void *k, *v;
    m.GetNextAssoc(pos, k, v);
    keys.push_back((VX_UINTPTR)k);
  }
  return keys;
}

std::vector<std::string> StrKeys(const vx_string2ptr_map& m) {
  std::vector<std::string> keys;
  for (VX_POSITION pos = m.GetStartPosition(); pos;) {
    vx_string k;
    void* v;
    m.GetNextAssoc(pos, k, v);
    keys.push_back(Str(k));
  }
  return keys;
}

// The walk order of this map is part of its contract, so callers compare the result with an exact
// vector, where the hash map tests above it compare sets.
std::vector<std::string> CompactKeys(const vx_compact_string2ptr_map& m) {
  std::vector<std::string> keys;
  for (VX_POSITION pos = m.GetStartPosition(); pos;) {
    vx_string k;
    void* v = nullptr;
    m.GetNextAssoc(pos, k, v);
    keys.push_back(Str(k));
  }
  return keys;
}

}  // namespace

// ---------------------------------------------------------------------------
// vx_ptr_list

TEST(PtrList, AddAndInsertKeepOrderBothWays) {
  vx_ptr_list l(2);  // a small block size makes several blocks
  l.AddTail(P(2));
  l.AddHead(P(1));
  VX_POSITION p3 = l.AddTail(P(3));
  l.InsertAfter(l.GetHeadPosition(), P(15));
  l.InsertAfter(p3, P(4));       // after the tail: becomes the tail
  l.InsertAfter(nullptr, P(5));  // null position: at the back
  EXPECT_EQ(ListForward(l), std::vector<void*>({P(1), P(15), P(2), P(3), P(4), P(5)}));
  EXPECT_EQ(ListBackward(l), std::vector<void*>({P(5), P(4), P(3), P(2), P(15), P(1)}));
  EXPECT_EQ(l.GetCount(), 6);
  EXPECT_EQ(l.GetHead(), P(1));
  EXPECT_EQ(l.GetTail(), P(5));
  // p3 was taken before the last three inserts and must still name the same node.
  EXPECT_EQ(l.GetAt(p3), P(3));
}

TEST(PtrList, RemoveAt) {
  // Victims 0 to 3 cover the head, two inner nodes and the tail. Each one needs different links
  // repaired, so every case starts from a fresh list.
  for (int victim = 0; victim < 4; victim++) {
    vx_ptr_list l(10);
    std::vector<void*> expected;
    for (int i = 0; i < 4; i++) {
      l.AddTail(P(i + 1));
      if (i != victim) expected.push_back(P(i + 1));
    }
    l.RemoveAt(l.FindIndex(victim));
    EXPECT_EQ(ListForward(l), expected) << victim;
    std::vector<void*> reversed(expected.rbegin(), expected.rend());
    EXPECT_EQ(ListBackward(l), reversed) << victim;
  }
}

TEST(PtrList, EmptyingByRemovalReleasesBlocksAndListIsReusable) {
  Peek<vx_ptr_list> l(3);
  for (int round = 0; round < 2; round++) {
    // Ten nodes at three to a block need several blocks. The first element is P(0), so a null
    // element has to count as ordinary data. The second round shows that the list can build its
    // blocks again after giving them up.
    for (int i = 0; i < 10; i++) l.AddTail(P(i));
    while (l.GetCount()) l.RemoveAt(l.GetHeadPosition());
    EXPECT_FALSE(l.HasBlocks());
    EXPECT_EQ(l.GetHeadPosition(), nullptr);
    EXPECT_EQ(l.GetTailPosition(), nullptr);
  }
  l.AddHead(P(7));
  EXPECT_EQ(ListForward(l), std::vector<void*>({P(7)}));
}

TEST(PtrList, FindIndexAndFind) {
  vx_ptr_list l(10);
  // The value 1 sits at index 0 and at index 2. A plain Find gives the first, a Find that starts
  // from index 0 gives index 2, and one that starts from index 2 gives null.
  for (VX_UINTPTR v : {1, 2, 1, 3}) l.AddTail(P(v));
  struct {
    int n;
    int expectedIndex;  // -1: null position
  } indexCases[] = {{0, 0}, {3, 3}, {4, -1}, {-1, -1}};
  for (auto& c : indexCases) {
    VX_POSITION pos = l.FindIndex(c.n);
    // With four nodes, index 4 is one past the end and -1 is below the range. Both must give a
    // null position.
    if (c.expectedIndex < 0) {
      EXPECT_EQ(pos, nullptr) << c.n;
    } else {
      EXPECT_EQ(pos, l.FindIndex(c.expectedIndex));
      ASSERT_NE(pos, nullptr);
    }
  }
  VX_POSITION first = l.Find(P(1));
  EXPECT_EQ(first, l.FindIndex(0));
  EXPECT_EQ(l.Find(P(1), first), l.FindIndex(2));  // starts after the position
  EXPECT_EQ(l.Find(P(1), l.FindIndex(2)), nullptr);
  EXPECT_EQ(l.Find(P(9)), nullptr);
}

TEST(PtrList, RemovingTheCurrentNodeWhileIterating) {
  vx_ptr_list l(4);
  for (VX_UINTPTR v = 0; v < 10; v++) l.AddTail(P(v));
  for (VX_POSITION pos = l.GetHeadPosition(); pos;) {
    // GetNext moves pos to the following node before anything is removed, so current can be
    // deleted without breaking the walk. The removed values 0, 2, 4, 6 and 8 include the head.
    VX_POSITION current = pos;
    VX_UINTPTR v = (VX_UINTPTR)l.GetNext(pos);
    if (v % 2 == 0) l.RemoveAt(current);
  }
  EXPECT_EQ(ListForward(l), std::vector<void*>({P(1), P(3), P(5), P(7), P(9)}));
}

TEST(PtrListDeathTest, BlockSizeMustBePositive) {
  // The second argument is matched against what the dying process writes to stderr, so rewording
  // the assertion in the container breaks this test.
  EXPECT_DEATH({ vx_ptr_list l(0); }, "nBlockSize > 0");
}

// ---------------------------------------------------------------------------
// vx_ptr2ptr_map

TEST(PtrMap, TableIsMadeOnFirstInsertAndFreedWhenEmpty) {
  Peek<vx_ptr2ptr_map> m(10);
  EXPECT_FALSE(m.HasTable());
  // 17 is the size an untouched map reports even before it has a table.
  EXPECT_EQ(m.GetHashTableSize(), 17u);
  EXPECT_EQ(m.GetStartPosition(), nullptr);
  // The second round proves that a map which gave up its table and blocks can make them again.
  for (int round = 0; round < 2; round++) {
    m[P(0x40)] = P(1);
    EXPECT_TRUE(m.HasTable());
    EXPECT_TRUE(m.HasBlocks());
    EXPECT_TRUE(m.RemoveKey(P(0x40)));
    EXPECT_FALSE(m.HasTable());
    EXPECT_FALSE(m.HasBlocks());
    EXPECT_EQ(m.GetHashTableSize(), 17u);
  }
}

TEST(PtrMap, LookupInsertReplaceRemove) {
  vx_ptr2ptr_map m(10);
  void* v = P(99);
  EXPECT_FALSE(m.Lookup(P(5), v));
  EXPECT_EQ(v, P(99));  // untouched when absent
  EXPECT_EQ(m.GetValueAt(P(5)), nullptr);
  EXPECT_EQ(m.GetCount(), 0);  // neither inserts

  EXPECT_EQ(m[P(5)], nullptr);  // operator[] inserts a null value
  EXPECT_EQ(m.GetCount(), 1);
  EXPECT_TRUE(m.Lookup(P(5), v));
  EXPECT_EQ(v, nullptr);
  m.SetAt(P(5), P(6));
  m[P(5)] = P(7);
  EXPECT_EQ(m.GetValueAt(P(5)), P(7));
  EXPECT_EQ(m.GetCount(), 1);
  // 6 was only ever stored as a value, so as a key it is absent and the removal reports failure.
  EXPECT_FALSE(m.RemoveKey(P(6)));
  EXPECT_TRUE(m.RemoveKey(P(5)));
  EXPECT_FALSE(m.RemoveKey(P(5)));
}

TEST(PtrMap, RemovingDuringIterationVisitsEveryEntryOnce) {
  struct Case {
    int keys;
    bool removeCurrent;  // else remove the entry returned one step earlier
  } cases[] = {{1, true}, {40, true}, {40, false}};
  for (const Case& c : cases) {
    vx_ptr2ptr_map m(3);
    for (int i = 0; i < c.keys; i++) m[P(i * 8)] = P(i);  // pairs share a bucket
    std::set<VX_UINTPTR> seen;
    void* previous = nullptr;
    bool havePrevious = false;
    for (VX_POSITION pos = m.GetStartPosition(); pos;) {
      void *k, *v;
      m.GetNextAssoc(pos, k, v);
      EXPECT_TRUE(seen.insert((VX_UINTPTR)k).second);
      if (c.removeCurrent) {
        // GetNextAssoc has already moved pos past k, so the removal must leave pos usable. With a
        // single key the map becomes empty here, and pos must already be null for the loop to end.
        ASSERT_TRUE(m.RemoveKey(k));
      } else {
        if (havePrevious) {
          ASSERT_TRUE(m.RemoveKey(previous));
        }
        previous = k;
        havePrevious = true;
      }
    }
    EXPECT_EQ((int)seen.size(), c.keys);
    // Removing one step late leaves the last returned entry in place, hence 1 instead of 0.
    EXPECT_EQ(m.GetCount(), c.removeCurrent ? 0 : 1);
  }
}

TEST(PtrMap, AgreesWithAModelUnderRandomEdits) {
  for (VX_DWORD buckets : {17u, 1013u, 1u}) {
    vx_ptr2ptr_map m(10);
    m.InitHashTable(buckets, FALSE);
    std::map<VX_UINTPTR, VX_UINTPTR> model;
    // Seeding with the bucket count gives each table size its own sequence, the same on every run.
    std::mt19937 rng(buckets);
    for (int i = 0; i < 3000; i++) {
      VX_UINTPTR k = rng() % 500;
      // Two steps in three insert and one removes, over keys 0 to 499, so replacements, removals
      // of present keys and removals of absent keys all occur.
      switch (rng() % 3) {
        case 0:
        case 1:
          m[P(k)] = P(i);
          model[k] = i;
          break;
        case 2:
          // erase returns how many entries it took out, 0 or 1, so the two containers must also
          // agree on whether the key was there.
          EXPECT_EQ(m.RemoveKey(P(k)), model.erase(k) ? 1 : 0);
          break;
      }
    }
    ASSERT_EQ(m.GetCount(), (int)model.size());
    // Collecting into a std::map sorts the entries, so the comparison does not depend on the
    // bucket order.
    std::map<VX_UINTPTR, VX_UINTPTR> iterated;
    for (VX_POSITION pos = m.GetStartPosition(); pos;) {
      void *k, *v;
      m.GetNextAssoc(pos, k, v);
      iterated[(VX_UINTPTR)k] = (VX_UINTPTR)v;
    }
    EXPECT_EQ(iterated, model);
  }
}

TEST(PtrMap, ValuesAreNeverReleased) {
  int* values[3] = {new int(1), new int(2), new int(3)};
  {
    vx_ptr2ptr_map m(10);
    for (int i = 0; i < 3; i++) m[P(i)] = values[i];
    // Entries leave in three ways here: key 0 by RemoveKey, keys 1 and 2 by the destroy helper,
    // and key 9 by the map's destructor at the closing brace. The test owns the integers and
    // deletes each once, so a map that released one would cause a double delete.
    m.RemoveKey(P(0));
    vx_ptr2ptr_map_Destroy(&m);
    EXPECT_EQ(m.GetCount(), 0);
    m[P(9)] = values[1];
  }
  for (int* v : values) {
    EXPECT_GT(*v, 0);  // still alive: the map released none of them
    delete v;
  }
}

TEST(PtrMap, InitHashTable) {
  Peek<vx_ptr2ptr_map> m(10);
  m.InitHashTable(253, TRUE);
  EXPECT_TRUE(m.HasTable());
  EXPECT_EQ(m.GetHashTableSize(), 253u);
  // 253 << 4 is 4048. It is a multiple of the table size both as it stands and after a right shift
  // by 4 bits, so under either simple scheme it would share a bucket with key 0. Both entries must
  // be found in any case.
  m[P(253 << 4)] = P(1);
  m[P(0)] = P(2);
  std::vector<VX_UINTPTR> keys = PtrKeys(m);
  EXPECT_EQ(std::set<VX_UINTPTR>(keys.begin(), keys.end()), std::set<VX_UINTPTR>({0, 253 << 4}));
  m.RemoveAll();
  EXPECT_FALSE(m.HasTable());
  EXPECT_EQ(m.GetHashTableSize(), 253u);  // the size outlives RemoveAll
}

TEST(PtrMapDeathTest, MisuseAsserts) {
  vx_ptr2ptr_map m(10);
  EXPECT_DEATH(m.InitHashTable(0, TRUE), "nHashSize > 0");
  // A made-up position that is not null, used while the map is still empty so that the missing
  // table is what trips the assertion.
  VX_POSITION start = (VX_POSITION)(VX_UINTPTR)-1;
  void *k, *v;
  EXPECT_DEATH(m.GetNextAssoc(start, k, v), "m_pHashTable != nullptr");
  // The death statements run in a child process, so m is unchanged here. One entry gives it a
  // table and a count, which lets the next checks reach the count and null position assertions.
  m[P(1)] = P(1);
  EXPECT_DEATH(m.InitHashTable(31, TRUE), "m_nCount == 0");
  VX_POSITION none = nullptr;
  EXPECT_DEATH(m.GetNextAssoc(none, k, v), "pAssocRet != nullptr");
  EXPECT_DEATH({ vx_ptr2ptr_map bad(0); }, "nBlockSize > 0");
}

TEST(TypedMaps, IntegerAndPointerValues) {
  vx_map_tmpl<unsigned int, unsigned int> numbers;
  numbers.SetAt(0, 7);
  numbers.SetAt(12, 0);  // a zero value is still an entry
  // The largest key and value must come back whole, neither cut nor taken for a special marker.
  numbers.SetAt(0xFFFFFFFFu, 0xFFFFFFFFu);
  // Starting from 1 shows that Lookup really writes the stored 0.
  unsigned int v = 1;
  EXPECT_TRUE(numbers.Lookup(12, v));
  EXPECT_EQ(v, 0u);
  EXPECT_TRUE(numbers.Lookup(0xFFFFFFFFu, v));
  EXPECT_EQ(v, 0xFFFFFFFFu);
  EXPECT_EQ(numbers.GetValueAt(0), 7u);
  EXPECT_FALSE(numbers.Lookup(13, v));
  std::map<unsigned, unsigned> iterated;
  for (VX_POSITION pos = numbers.GetStartPosition(); pos;) {
    unsigned k, val;
    numbers.GetNextAssoc(pos, k, val);
    iterated[k] = val;
  }
  EXPECT_EQ(iterated, (std::map<unsigned, unsigned>{{0, 7}, {12, 0}, {0xFFFFFFFFu, 0xFFFFFFFFu}}));
  EXPECT_TRUE(numbers.RemoveKey(12));
  EXPECT_EQ(numbers.GetCount(), 2);

  int target = 5;
  vx_mapptr_tmpl<unsigned int, int*> objects;
  objects[3] = &target;
  int* found = nullptr;
  EXPECT_TRUE(objects.Lookup(3, found));
  EXPECT_EQ(found, &target);
  // Reading through operator[] inserts key 4 with a null value, so the count below is 2.
  EXPECT_EQ(objects[4], nullptr);
  EXPECT_EQ(objects.GetCount(), 2);
}

// ---------------------------------------------------------------------------
// vx_string2ptr_map, vx_wstring2ptr_map

TEST(StringMaps, Hashes) {
  vx_string2ptr_map m(10);
  vx_wstring2ptr_map w(10);
  // The hash starts at 0 and becomes hash * 33 + unit for each unit: "ab" gives 97 * 33 + 98 =
  // 3299. Two zero bytes hash to 0 just like the empty key, so the hash alone cannot tell those
  // keys apart and the maps must compare them.
  struct Case {
    std::string key;
    VX_DWORD hash;
  } cases[] = {
      {"", 0},
      {"ab", 3299},
      {std::string("\0\0", 2), 0},
      {"\xFF", 255},  // bytes count unsigned
      {"Type", ((84u * 33 + 121) * 33 + 112) * 33 + 101},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m.HashKey(View(c.key)), c.hash) << c.key;
    std::wstring wide(c.key.begin(), c.key.end());
    // Where char is signed, the byte 0xFF widens to a negative value. The cast brings it back to
    // 255, so the wide key holds the same units as the byte key and must hash the same.
    for (wchar_t& ch : wide) ch = (unsigned char)ch;
    EXPECT_EQ(w.HashKey(WView(wide)), c.hash) << c.key;
  }
  // With a 32-bit wchar_t this literal is a single unit, so the hash equals the code point.
  EXPECT_EQ(w.HashKey(vx_wstringc(L"\U0001F600")), 0x1F600u);
  // Wrapping 32-bit arithmetic over a long key.
  VX_DWORD h = 0;
  std::string longKey(100, 'z');
  for (char ch : longKey) h = h * 33 + (VX_BYTE)ch;
  EXPECT_EQ(m.HashKey(View(longKey)), h);
}

TEST(StringMaps, KeysCompareOverTheirFullLength) {
  vx_string2ptr_map m(10);
  // A comparison that stopped at a zero byte would merge "a", "a\0b" and "a\0c". The empty key and
  // the single zero byte have the same hash, 0, and differ only in length.
  std::vector<std::string> keys = {"a", std::string("a\0b", 3), std::string("a\0c", 3),
                                   "",  std::string("\0", 1),   "A"};
  for (size_t i = 0; i < keys.size(); i++) m[View(keys[i])] = P(i + 1);
  ASSERT_EQ(m.GetCount(), (int)keys.size());
  for (size_t i = 0; i < keys.size(); i++) {
    void* v = nullptr;
    EXPECT_TRUE(m.Lookup(View(keys[i]), v)) << i;
    EXPECT_EQ(v, P(i + 1));
  }
  std::vector<std::string> iterated = StrKeys(m);
  // A multiset keeps repeats, so a key returned twice would fail the comparison instead of being
  // absorbed.
  EXPECT_EQ(std::multiset<std::string>(iterated.begin(), iterated.end()),
            std::multiset<std::string>(keys.begin(), keys.end()));
  EXPECT_EQ(m.GetValueAt(vx_stringc("ab")), nullptr);
}

TEST(StringMaps, MapKeepsItsOwnCopyOfKeys) {
  vx_string2ptr_map m(10);
  char buffer[] = "Font";
  m[vx_stringc(buffer)] = P(1);
  // If the map held only a pointer into buffer, its stored key would change to "Xont" here and
  // both checks below would fail.
  buffer[0] = 'X';
  EXPECT_EQ(m.GetValueAt(vx_stringc("Font")), P(1));
  EXPECT_EQ(m.GetValueAt(vx_stringc("Xont")), nullptr);
}

TEST(StringMaps, TableLifecycleAndRemoval) {
  // With two entries to a block, the three keys need more than one block, so the final check
  // covers the release of several.
  Peek<vx_string2ptr_map> m(2);
  m["x"] = P(1);
  m["y"] = P(2);
  m["z"] = P(3);
  EXPECT_FALSE(m.RemoveKey("w"));
  EXPECT_TRUE(m.RemoveKey("y"));
  EXPECT_EQ(m.GetValueAt("y"), nullptr);
  EXPECT_EQ(m.GetCount(), 2);
  // Removing while iterating, the entry just returned each time.
  for (VX_POSITION pos = m.GetStartPosition(); pos;) {
    vx_string k;
    void* v;
    m.GetNextAssoc(pos, k, v);
    EXPECT_TRUE(m.RemoveKey(k));
  }
  EXPECT_FALSE(m.HasTable());
  EXPECT_FALSE(m.HasBlocks());
}

TEST(StringMaps, AppendAndCopyReplaceEqualKeys) {
  vx_string2ptr_map a(10), b(10);
  a["k1"] = P(1);
  a["k2"] = P(2);
  b["k2"] = P(20);
  b["k3"] = P(30);
  a.Append(b);
  EXPECT_EQ(a.GetCount(), 3);
  EXPECT_EQ(a.GetValueAt("k1"), P(1));
  EXPECT_EQ(a.GetValueAt("k2"), P(20));
  EXPECT_EQ(a.GetValueAt("k3"), P(30));
  // Each key is already present, so appending the map to itself only replaces values and the count
  // stays 3.
  a.Append(a);
  EXPECT_EQ(a.GetCount(), 3);
  a.Copy(b);
  EXPECT_EQ(a.GetCount(), 2);
  EXPECT_EQ(a.GetValueAt("k1"), nullptr);
  // Copying a map onto itself must keep its entries; clearing the target first would also empty
  // the source.
  a.Copy(a);
  EXPECT_EQ(a.GetCount(), 2);
}

TEST(StringMaps, AgreesWithAModelUnderRandomEdits) {
  vx_string2ptr_map m(10);
  std::map<std::string, VX_UINTPTR> model;
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; i++) {
    // Lengths run from 0 to 19 and every byte is 0 to 3, so the empty key and keys with zero bytes
    // in any place occur as well.
    std::string k(rng() % 20, 'a');
    for (char& ch : k) ch = (char)(rng() % 4);  // short alphabet: many near-equal keys
    if (rng() % 3) {
      m[View(k)] = P(i + 1);
      model[k] = i + 1;
    } else {
      // Values start at 1, but a removal is still judged by its return value, which must match the
      // number of entries the model erased.
      EXPECT_EQ(m.RemoveKey(View(k)), model.erase(k) ? 1 : 0);
    }
  }
  ASSERT_EQ(m.GetCount(), (int)model.size());
  for (auto& kv : model) EXPECT_EQ(m.GetValueAt(View(kv.first)), P(kv.second));
}

TEST(WideStringMap, LookupIterateRemove) {
  Peek<vx_wstring2ptr_map> m(10);
  std::vector<std::wstring> keys = {L"Name", L"name", L"\U0001F600", std::wstring(L"a\0b", 3), L""};
  for (size_t i = 0; i < keys.size(); i++) m[WView(keys[i])] = P(i + 1);
  EXPECT_EQ(m.GetCount(), (int)keys.size());
  for (size_t i = 0; i < keys.size(); i++) EXPECT_EQ(m.GetValueAt(WView(keys[i])), P(i + 1));
  // "a" is what remains of the stored key "a\0b" if its length is ignored, so it must not be
  // found.
  EXPECT_EQ(m.GetValueAt(vx_wstringc(L"a")), nullptr);
  std::multiset<std::wstring> iterated;
  for (VX_POSITION pos = m.GetStartPosition(); pos;) {
    vx_wstring k;
    void* v;
    m.GetNextAssoc(pos, k, v);
    iterated.insert(WStr(k));
  }
  EXPECT_EQ(iterated, std::multiset<std::wstring>(keys.begin(), keys.end()));

  vx_wstring2ptr_map copy(10);
  copy.Copy(m);
  EXPECT_EQ(copy.GetValueAt(vx_wstringc(L"Name")), P(1));
  // Emptying m must not affect the copy, whose count is checked after m has lost its table.
  for (const std::wstring& k : keys) EXPECT_TRUE(m.RemoveKey(WView(k)));
  EXPECT_FALSE(m.HasTable());
  EXPECT_EQ(copy.GetCount(), (int)keys.size());
}

// ---------------------------------------------------------------------------
// Growth of the three hash maps

// Keys of each hash map made from an integer, and back to text for
// comparisons.
template <class M>
struct MapKeys;

template <>
struct MapKeys<vx_ptr2ptr_map> {
  // GetNextAssoc writes the key into a variable of this type, so WalkKeys has to know it for each
  // map.
  typedef void* Out;
  static void* Make(int i) { return P((VX_UINTPTR)i); }
  static std::string Name(void* k) { return std::to_string((VX_UINTPTR)k); }
};

template <>
struct MapKeys<vx_string2ptr_map> {
  typedef vx_string Out;
  static vx_string Make(int i) { return vx_string(("Key" + std::to_string(i)).c_str()); }
  static std::string Name(const vx_string& k) { return Str(k); }
};

template <>
struct MapKeys<vx_wstring2ptr_map> {
  typedef vx_wstring Out;
  static vx_wstring Make(int i) { return vx_wstring((L"Key" + std::to_wstring(i)).c_str()); }
  // Narrows unit by unit. Nothing is lost because Make produces only ASCII letters, digits and a
  // minus sign.
  static std::string Name(const vx_wstring& k) {
    std::wstring w = WStr(k);
    return std::string(w.begin(), w.end());
  }
};

// Returns the keys as text in walk order with repeats kept, so the order of all three key types
// can be compared in the same way.
template <class M>
std::vector<std::string> WalkKeys(const M& m) {
  std::vector<std::string> keys;
  for (VX_POSITION pos = m.GetStartPosition(); pos;) {
    typename MapKeys<M>::Out k;
    void* v;
    m.GetNextAssoc(pos, k, v);
    keys.push_back(MapKeys<M>::Name(k));
  }
  return keys;
}

template <class M>
class HashMapGrowth : public ::testing::Test {};
// Each TYPED_TEST below is built once per type in this list, with TypeParam standing for the map.
// A map added here also needs its own MapKeys specialization.
typedef ::testing::Types<vx_ptr2ptr_map, vx_string2ptr_map, vx_wstring2ptr_map> HashMapTypes;
TYPED_TEST_SUITE(HashMapGrowth, HashMapTypes);

TYPED_TEST(HashMapGrowth, TableGrowsFromItsStartingSizeAndReturnsToIt) {
  typedef MapKeys<TypeParam> K;
  for (VX_DWORD start : {17u, 1013u, 1u}) {
    SCOPED_TRACE(start);
    Peek<TypeParam> m(10);
    // 17 is already the default, so that case leaves the map as constructed and tests the built-in
    // starting size.
    if (start != 17) m.InitHashTable(start, FALSE);
    const int n = 20000;
    for (int i = 0; i < n; i++) m[K::Make(i)] = P(i + 1);
    // Having at least as many buckets as entries keeps the average chain at one or less. The next
    // check bounds the worst chain, since a large table helps little if the keys crowd together.
    EXPECT_GE(m.GetHashTableSize(), (VX_DWORD)n);
    EXPECT_LE(m.LongestChain(), 10);
    for (int i = 0; i < n; i++) ASSERT_EQ(m.GetValueAt(K::Make(i)), P(i + 1)) << i;
    EXPECT_EQ(m.GetValueAt(K::Make(n)), nullptr);
    // Removals never shrink the table (a walk that removes stays valid).
    VX_DWORD grown = m.GetHashTableSize();
    // Key 0 is left in on purpose: the removal that empties the map frees its table, and the grown
    // size could then no longer be read.
    for (int i = 1; i < n; i++) ASSERT_TRUE(m.RemoveKey(K::Make(i)));
    EXPECT_EQ(m.GetHashTableSize(), grown);
    EXPECT_EQ(m.GetValueAt(K::Make(0)), P(1));
    // Emptied: no table, and the next one starts small again.
    m.RemoveKey(K::Make(0));
    EXPECT_FALSE(m.HasTable());
    // The size given to InitHashTable is the one that comes back, not the size the table had grown
    // to.
    EXPECT_EQ(m.GetHashTableSize(), start);
    for (int i = 0; i < n; i++) m[K::Make(i)] = P(1);
    // RemoveAll is the second way to empty the map and must return to the same starting size.
    m.RemoveAll();
    EXPECT_EQ(m.GetHashTableSize(), start);
  }
}

TYPED_TEST(HashMapGrowth, IterationOrderDependsOnlyOnTheKeys) {
  typedef MapKeys<TypeParam> K;
  const int n = 500;
  std::vector<int> ascending(n);
  // Keys are the multiples of 3 from 0 to 1497.
  for (int i = 0; i < n; i++) ascending[i] = i * 3;
  std::vector<int> descending(ascending.rbegin(), ascending.rend());
  std::vector<int> shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
  struct Case {
    const char* name;
    const std::vector<int>* order;
    VX_DWORD start;
    int scratch;  // keys added and removed again first: a larger table
  } cases[] = {
      {"ascending", &ascending, 17, 0},       {"descending", &descending, 17, 0},
      {"shuffled", &shuffled, 17, 0},         {"one bucket to start", &shuffled, 1, 0},
      {"1013 buckets", &descending, 1013, 0}, {"after a larger table", &shuffled, 17, 5000},
  };
  std::vector<std::string> first;
  // The first case sets the reference order. Each later case ends with the same 500 keys and must
  // walk them identically, so the position of an entry may not depend on insertion order or on the
  // starting size of the table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypeParam m(10);
    m.InitHashTable(c.start, FALSE);
    m[K::Make(-1)] = P(1);  // keeps the map from emptying
    for (int i = 0; i < c.scratch; i++) m[K::Make(100000 + i)] = P(1);
    for (int i = 0; i < c.scratch; i++) m.RemoveKey(K::Make(100000 + i));
    m.RemoveKey(K::Make(-1));
    for (int i : *c.order) m[K::Make(i)] = P(i + 1);
    if (c.scratch) {
      m.RemoveKey(K::Make(ascending[0]));  // and again, in the grown table
      m[K::Make(ascending[0])] = P(1);
    }
    std::vector<std::string> walked = WalkKeys(m);
    ASSERT_EQ(walked.size(), (size_t)n);
    if (first.empty()) {
      first = walked;
      // The size check alone would accept one key visited twice and another missed, so the
      // reference walk is also checked for distinct keys.
      std::set<std::string> distinct(walked.begin(), walked.end());
      EXPECT_EQ(distinct.size(), (size_t)n);
    } else {
      EXPECT_EQ(walked, first);
    }
  }
}

TYPED_TEST(HashMapGrowth, AWalkThatInsertsAndGrowsTheTableVisitsEveryOldEntryOnce) {
  typedef MapKeys<TypeParam> K;
  for (VX_DWORD start : {1u, 17u}) {
    SCOPED_TRACE(start);
    TypeParam m(10);
    m.InitHashTable(start, FALSE);
    const int n = 300;
    for (int i = 0; i < n; i++) m[K::Make(i)] = P(1);
    VX_DWORD before = m.GetHashTableSize();
    std::map<std::string, int> visits;
    int added = 0;
    for (VX_POSITION pos = m.GetStartPosition(); pos;) {
      typename K::Out k;
      void* v;
      m.GetNextAssoc(pos, k, v);
      visits[K::Name(k)]++;
      // The counter makes each new key unique, and 100000 keeps them apart from the old keys 0 to
      // 299. Visiting the 300 old entries alone causes 1200 inserts, which is meant to force
      // growth while pos is in use.
      for (int j = 0; j < 4; j++) m[K::Make(100000 + added++)] = P(2);
    }
    EXPECT_GT(m.GetHashTableSize(), before);  // the walk grew the table
    // Indexing visits creates a 0 for a key that was never met, so a skipped entry is reported as
    // 0 visits and a repeated one as 2 or more.
    for (int i = 0; i < n; i++) EXPECT_EQ(visits[K::Name(K::Make(i))], 1) << i;
    // Entries added during the walk may or may not be met, but none may be met twice.
    for (auto& kv : visits) EXPECT_EQ(kv.second, 1) << kv.first;
  }
}

TEST(PtrMap, ConsecutiveAndAlignedKeysSpreadOverTheBuckets) {
  // Object numbers and addresses of objects in arrays: keys that a shift of
  // the key would pile into runs sharing one bucket.
  struct Case {
    const char* name;
    // Key i is first + i * stride. The constants need a 64-bit VX_UINTPTR.
    VX_UINTPTR first;
    VX_UINTPTR stride;
  } cases[] = {
      {"object numbers", 1, 1},
      {"16-byte objects", 0x7f0000001000ull, 16},
      {"32-byte objects", 0x7f0000001000ull, 32},
      {"48-byte objects", 0x7f0000001010ull, 48},
      {"pages", 0x7f0000000000ull, 4096},
      {"high bits only", 0, (VX_UINTPTR)1 << 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Peek<vx_ptr2ptr_map> m(10);
    m.InitHashTable(1013, FALSE);
    const int n = 20000;
    // In the last case the low 32 bits of every key are zero, so a hash that looked only at those
    // bits would put all 20000 keys in one bucket.
    for (int i = 0; i < n; i++) m[P(c.first + (VX_UINTPTR)i * c.stride)] = P(1);
    EXPECT_EQ(m.GetCount(), n);
    EXPECT_LE(m.LongestChain(), 8);
  }
}

TEST(StringMaps, SimilarKeysSpreadOverTheBuckets) {
  Peek<vx_string2ptr_map> m(10);
  // Names that differ only in their last digit have hashes at most 9 apart, so the choice of
  // bucket has to scatter neighbouring hash values.
  for (int i = 0; i < 50000; i++) m[View("Resource" + std::to_string(i * 7))] = P(1);
  EXPECT_LE(m.LongestChain(), 10);
}

// ---------------------------------------------------------------------------
// vx_compact_string2ptr_map

TEST(CompactMap, RemovedPlaceIsReusedByTheNextNewKey) {
  vx_compact_string2ptr_map m;
  m.SetAt("Type", P(1));
  m.SetAt("Subtype", P(2));
  m.RemoveKey("Type");
  EXPECT_EQ(m.GetCount(), 1);
  EXPECT_EQ(CompactKeys(m), std::vector<std::string>({"Subtype"}));
  // "Length" takes the first place, which "Type" left empty, and therefore walks before the older
  // "Subtype".
  m.SetAt("Length", P(3));
  EXPECT_EQ(m.GetCount(), 2);
  EXPECT_EQ(CompactKeys(m), std::vector<std::string>({"Length", "Subtype"}));
}

TEST(CompactMap, InsertionOrderAndReplaceInPlace) {
  vx_compact_string2ptr_map m;
  for (const char* k : {"Type", "Filter", "Length", "DecodeParms"}) m.SetAt(k, P(1));
  m.SetAt("Filter", P(2));  // replaced where it stands
  EXPECT_EQ(m.GetCount(), 4);
  EXPECT_EQ(CompactKeys(m), std::vector<std::string>({"Type", "Filter", "Length", "DecodeParms"}));
  EXPECT_EQ(m.GetValueAt("Filter"), P(2));
  m.RemoveKey("Absent");  // nothing happens
  EXPECT_EQ(m.GetCount(), 4);
}

TEST(CompactMap, KeysOfEveryLength) {
  // Inline up to 15 bytes, a separate block from 16; lengths past 65535
  // must not be cut (70000 and 4464 differ by exactly 65536).
  std::vector<int> lengths = {0, 1, 14, 15, 16, 17, 255, 65535, 65536, 70000, 4464};
  vx_compact_string2ptr_map m;
  std::vector<std::string> keys;
  for (size_t i = 0; i < lengths.size(); i++) {
    std::string k(lengths[i], 'k');
    // Every key repeats the alphabet from its start, so each shorter key is a prefix of each
    // longer one and only the length separates them. A length cut to 16 bits would turn the
    // 65536-byte key into the empty key and the 70000-byte key into the 4464-byte one.
    for (int j = 0; j < lengths[i]; j++) k[j] = (char)('a' + j % 26);
    keys.push_back(k);
    m.SetAt(View(k), P(i + 1));
  }
  ASSERT_EQ(m.GetCount(), (int)keys.size());
  for (size_t i = 0; i < keys.size(); i++) {
    void* v = nullptr;
    EXPECT_TRUE(m.Lookup(View(keys[i]), v)) << lengths[i];
    EXPECT_EQ(v, P(i + 1)) << lengths[i];
  }
  EXPECT_EQ(CompactKeys(m), keys);
  // A key that differs from a stored one only in its last byte.
  std::string near = keys[4];
  // keys[4] has 16 bytes, the shortest length kept in a separate block. Its last byte changes from
  // 'p' to '!', so a match on the length and the first 15 bytes must not be enough.
  near.back() = '!';
  EXPECT_EQ(m.GetValueAt(View(near)), nullptr);
  for (const std::string& k : keys) m.RemoveKey(View(k));
  EXPECT_EQ(m.GetCount(), 0);
  EXPECT_EQ(m.GetStartPosition(), nullptr);
}

TEST(CompactMap, EmptyAndZeroByteKeys) {
  vx_compact_string2ptr_map m;
  m.SetAt("", P(1));
  m.SetAt(vx_stringc("\0", 1), P(2));
  m.SetAt(vx_stringc("a\0b", 3), P(3));
  m.SetAt("a", P(4));
  // Twenty plain keys join the four unusual ones, making 24. The early keys must still be found
  // after the map has grown.
  for (int i = 0; i < 20; i++) m.SetAt(View("key" + std::to_string(i)), P(100 + i));
  EXPECT_EQ(m.GetValueAt(""), P(1));
  EXPECT_EQ(m.GetValueAt(vx_stringc("\0", 1)), P(2));
  EXPECT_EQ(m.GetValueAt(vx_stringc("a\0b", 3)), P(3));
  EXPECT_EQ(m.GetValueAt("a"), P(4));
  EXPECT_EQ(m.GetCount(), 24);
}

TEST(CompactMap, AddValueAppendsWithoutLookingSetAtReplaces) {
  vx_compact_string2ptr_map m;
  m.AddValue("Title", P(1));
  m.AddValue("Title", P(2));
  EXPECT_EQ(m.GetCount(), 2);  // append-only: the key is held twice
  EXPECT_EQ(m.GetValueAt("Title"), P(1));
  m.SetAt("Title", P(3));  // replace-or-add touches the first one only
  EXPECT_EQ(m.GetCount(), 2);
  EXPECT_EQ(m.GetValueAt("Title"), P(3));
  // Only the first of the two entries goes, which uncovers the P(2) stored behind it.
  m.RemoveKey("Title");
  EXPECT_EQ(m.GetCount(), 1);
  EXPECT_EQ(m.GetValueAt("Title"), P(2));

  // SetAt alone never makes a duplicate.
  vx_compact_string2ptr_map once;
  for (int i = 1; i <= 3; i++) once.SetAt("Title", P(i));
  EXPECT_EQ(once.GetCount(), 1);
  EXPECT_EQ(once.GetValueAt("Title"), P(3));
}

TEST(CompactMap, RemovingWhileIteratingLargeMap) {
  vx_compact_string2ptr_map m;
  const int n = 100;  // deep enough for several index levels
  // The padding of 0 to 19 underscores mixes keys short enough to be held inline with keys that
  // need a separate block. Values run from 1 to 100.
  for (int i = 0; i < n; i++)
    m.SetAt(View("Key" + std::to_string(i) + std::string(i % 20, '_')), P(i + 1));
  std::vector<VX_UINTPTR> seen;
  for (VX_POSITION pos = m.GetStartPosition(); pos;) {
    vx_string k;
    void* v;
    m.GetNextAssoc(pos, k, v);
    seen.push_back((VX_UINTPTR)v);
    // Odd values belong to even i, so half of the entries are removed, each just after the walk
    // has moved past it.
    if ((VX_UINTPTR)v % 2) m.RemoveKey(k);
  }
  ASSERT_EQ((int)seen.size(), n);
  // All 100 values must appear in insertion order, which shows that removals neither shift nor
  // hide the entries still ahead.
  for (int i = 0; i < n; i++) EXPECT_EQ(seen[i], (VX_UINTPTR)(i + 1));
  EXPECT_EQ(m.GetCount(), n / 2);
  std::vector<VX_UINTPTR> values;
  for (VX_POSITION pos = m.GetStartPosition(); pos;)
    values.push_back((VX_UINTPTR)m.GetNextValue(pos));
  ASSERT_EQ((int)values.size(), n / 2);
  // The survivors are the even values in their old order: index 0 holds 2 and index 49 holds 100.
  for (int i = 0; i < n / 2; i++) EXPECT_EQ(values[i], (VX_UINTPTR)(2 * i + 2));
}

TEST(CompactMap, PositionsAtTheEdges) {
  vx_compact_string2ptr_map m;
  EXPECT_EQ(m.GetStartPosition(), nullptr);
  m.SetAt("A", P(1));
  m.SetAt("B", P(2));
  m.SetAt("C", P(3));

  VX_POSITION none = nullptr;
  vx_string key("untouched");
  void* value = P(42);
  // With a null position the call returns at once and leaves both outputs as they were.
  m.GetNextAssoc(none, key, value);
  EXPECT_EQ(Str(key), "untouched");
  EXPECT_EQ(value, P(42));
  EXPECT_EQ(m.GetNextValue(none), nullptr);

  // A position whose entry was removed after it was handed out moves on to
  // the next live entry.
  VX_POSITION pos = m.GetStartPosition();
  m.GetNextAssoc(pos, key, value);  // A; pos names B
  m.RemoveKey("B");
  m.GetNextAssoc(pos, key, value);
  EXPECT_EQ(Str(key), "C");
  // C was the last entry, so returning it must also end the walk.
  EXPECT_EQ(pos, nullptr);

  // A and B are now both gone, so a new walk has to begin beyond two emptied places.
  m.RemoveKey("A");
  EXPECT_EQ(CompactKeys(m), std::vector<std::string>({"C"}));
  m.RemoveAll();
  EXPECT_EQ(m.GetCount(), 0);
  m.SetAt("D", P(4));
  EXPECT_EQ(CompactKeys(m), std::vector<std::string>({"D"}));
}

// A plain model of the compact map: a vector scanned from the front.
struct CompactModel {
  struct Entry {
    std::string key;
    VX_UINTPTR value;
    // A removed entry stays in the vector with live set to false. The entries after it keep their
    // index, and SetAt can fill the place again.
    bool live;
  };
  std::vector<Entry> entries;

  // Returns the first live match, so when AddValue has stored a key twice the earlier entry wins.
  // The result is -1 if there is none.
  int Find(const std::string& k) const {
    for (size_t i = 0; i < entries.size(); i++) {
      if (entries[i].live && entries[i].key == k) return (int)i;
    }
    return -1;
  }
  void SetAt(const std::string& k, VX_UINTPTR v) {
    int i = Find(k);
    if (i >= 0) {
      entries[i].value = v;
      return;
    }
    // A new key goes into the lowest empty place and is appended only when there is none. The
    // search for the key comes first, because filling a hole early could store a key twice.
    for (Entry& e : entries) {
      if (!e.live) {
        e = {k, v, true};
        return;
      }
    }
    entries.push_back({k, v, true});
  }
  void RemoveKey(const std::string& k) {
    int i = Find(k);
    // Only the first match is marked, so a duplicate further back becomes the one that Find
    // returns.
    if (i >= 0) entries[i].live = false;
  }
};

TEST(CompactMap, AgreesWithAModelSmallAndLarge) {
  // Small maps scan; large ones also keep a hash index. Both must give the
  // same lookups and the same order, duplicates from AddValue included.
  struct Case {
    // Each number can also carry the long suffix, so the real number of keys is twice this: 12, 80
    // and 800.
    int keySpace;
    int steps;
  } cases[] = {{6, 300}, {40, 3000}, {400, 4000}};
  for (const Case& c : cases) {
    vx_compact_string2ptr_map m;
    CompactModel model;
    std::mt19937 rng(c.keySpace);
    for (int step = 1; step <= c.steps; step++) {
      std::string k = "K" + std::to_string(rng() % c.keySpace);
      if (rng() % 2) k += std::string(16, 'L');  // long keys too
      // Of eight equally likely results, two remove, one appends with AddValue and five set.
      switch (rng() % 8) {
        case 0:
        case 1:
          m.RemoveKey(View(k));
          model.RemoveKey(k);
          break;
        case 2:
          m.AddValue(View(k), P(step));
          // AddValue always appends in the model, even when an emptied place is free. This is
          // where it differs from SetAt, and the order check below depends on it.
          model.entries.push_back({k, (VX_UINTPTR)step, true});
          break;
        default:
          m.SetAt(View(k), P(step));
          model.SetAt(k, step);
          break;
      }
      int i = model.Find(k);
      // Checked after every step, so a failure names the first edit at which the two disagree.
      // Steps count from 1 because these maps assert on a null value.
      ASSERT_EQ(m.GetValueAt(View(k)), i < 0 ? nullptr : P(model.entries[i].value)) << step;
    }
    std::vector<std::string> expectedKeys;
    for (auto& e : model.entries) {
      if (e.live) expectedKeys.push_back(e.key);
    }
    EXPECT_EQ(CompactKeys(m), expectedKeys) << c.keySpace;
    EXPECT_EQ(m.GetCount(), (int)expectedKeys.size());
    for (int k = 0; k < c.keySpace; k++) {
      // Looks up every possible key in both forms, which catches damage to entries that the last
      // edits did not touch.
      for (std::string key :
           {"K" + std::to_string(k), "K" + std::to_string(k) + std::string(16, 'L')}) {
        int i = model.Find(key);
        ASSERT_EQ(m.GetValueAt(View(key)), i < 0 ? nullptr : P(model.entries[i].value)) << key;
      }
    }
  }
}

TEST(CompactMapDeathTest, NullValueAsserts) {
  vx_compact_string2ptr_map m;
  // GetValueAt uses null for an absent key, so a stored null could not be told from a missing
  // entry.
  EXPECT_DEATH(m.SetAt("Type", nullptr), "value != nullptr");
  EXPECT_DEATH(m.AddValue("Type", nullptr), "value != nullptr");
}

// ---------------------------------------------------------------------------
// vx_compact_dword2dword_map

TEST(CompactDwordMap, KeepsPairsSortedUnsigned) {
  // Keys with the top bit set must sort last: compared as signed numbers, 0x80000001 and
  // 0xFFFFFFFF would come before 0.
  struct Case {
    std::vector<std::pair<VX_DWORD, VX_DWORD>> set;
    std::vector<std::pair<VX_DWORD, VX_DWORD>> iterated;
  } cases[] = {
      {{{5, 50}, {1, 10}, {3, 30}}, {{1, 10}, {3, 30}, {5, 50}}},
      {{{0x80000001u, 1}, {7, 2}, {0xFFFFFFFFu, 3}, {0, 4}},
       {{0, 4}, {7, 2}, {0x80000001u, 1}, {0xFFFFFFFFu, 3}}},
      {{{2, 1}, {2, 9}, {1, 5}, {1, 6}}, {{1, 6}, {2, 9}}},  // later value replaces
  };
  for (const Case& c : cases) {
    vx_compact_dword2dword_map m;
    for (auto& kv : c.set) ASSERT_TRUE(m.SetAt(kv.first, kv.second));
    std::vector<std::pair<VX_DWORD, VX_DWORD>> got;
    for (VX_POSITION pos = m.GetStartPosition(); pos;) {
      VX_DWORD k, v;
      m.GetNextAssoc(pos, k, v);
      got.push_back({k, v});
    }
    EXPECT_EQ(got, c.iterated);
    for (auto& kv : c.iterated) {
      VX_DWORD v = 0;
      EXPECT_TRUE(m.Lookup(kv.first, v));
      EXPECT_EQ(v, kv.second);
    }
    // No case contains key 6, so the lookup must fail and leave the 77 in place.
    VX_DWORD v = 77;
    EXPECT_FALSE(m.Lookup(6, v));
    EXPECT_EQ(v, 77u);
  }
}

TEST(CompactDwordMap, AgreesWithAModelAndReservesWithoutAdding) {
  vx_compact_dword2dword_map m;
  // Reserving room must not create entries, so the map still counts 0 and has no start position.
  m.EstimateSize(1024, 256);
  EXPECT_EQ(m.GetStartPosition(), nullptr);
  EXPECT_EQ(m.GetCount(), 0);
  std::map<VX_DWORD, VX_DWORD> model;
  std::mt19937 rng(3);
  for (int i = 0; i < 2000; i++) {
    // Two keys in three come from 0 to 599, so many of them repeat and replace a value. The others
    // come from the full 32-bit range and land far apart in the sorted order.
    VX_DWORD k = rng() % 3 ? rng() % 600 : rng();
    m.SetAt(k, i);
    model[k] = i;
  }
  ASSERT_EQ(m.GetCount(), (int)model.size());
  auto it = model.begin();
  // std::map iterates in ascending unsigned order, so the two walks can advance together and be
  // compared pair by pair.
  for (VX_POSITION pos = m.GetStartPosition(); pos; ++it) {
    VX_DWORD k, v;
    m.GetNextAssoc(pos, k, v);
    ASSERT_EQ(k, it->first);
    ASSERT_EQ(v, it->second);
  }
  // Reaching the end of the model shows that the walk did not stop before the last entry.
  EXPECT_EQ(it, model.end());
}
