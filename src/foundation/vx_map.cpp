#include "vx/vx_map.h"

#include <string.h>

#include <new>

namespace {

// Nodes carved per block: the owner's block size at first, then as many as
// the owner already holds, up to this many, so that a large list or map costs
// few allocations and a small one wastes little.
const int kMaxNodesPerBlock = 1024;

int NodesForNextBlock(int nBlockSize, int nCount) {
  int n = nCount < kMaxNodesPerBlock ? nCount : kMaxNodesPerBlock;
  return n > nBlockSize ? n : nBlockSize;
}

}  // namespace

// ---------------------------------------------------------------------------
// CVX_Plex

CVX_Plex* CVX_Plex::Create(CVX_Plex*& head, size_t nMax, size_t cbElement) {
  VX_ASSERT(nMax > 0 && cbElement <= (((size_t)-1) - sizeof(CVX_Plex)) / nMax);
  CVX_Plex* p = (CVX_Plex*)VX_AllocMemoryOrAbort(sizeof(CVX_Plex) + nMax * cbElement);
  p->pNext = head;
  head = p;
  return p;
}

void CVX_Plex::FreeDataChain() {
  CVX_Plex* p = this;
  while (p) {
    CVX_Plex* pNext = p->pNext;
    VX_FreeMemory(p);
    p = pNext;
  }
}

// ---------------------------------------------------------------------------
// vx_ptr_list

vx_ptr_list::vx_ptr_list(int nBlockSize)
    : m_pNodeHead(nullptr),
      m_pNodeTail(nullptr),
      m_nCount(0),
      m_pNodeFree(nullptr),
      m_pBlocks(nullptr),
      m_nBlockSize(nBlockSize) {
  VX_ASSERT(nBlockSize > 0);
}

vx_ptr_list::~vx_ptr_list() {
  RemoveAll();
  VX_ASSERT(m_nCount == 0);
}

void vx_ptr_list::RemoveAll() {
  m_nCount = 0;
  m_pNodeHead = m_pNodeTail = m_pNodeFree = nullptr;
  if (m_pBlocks) m_pBlocks->FreeDataChain();
  m_pBlocks = nullptr;
}

vx_ptr_list::CNode* vx_ptr_list::NewNode(CNode* pPrev, CNode* pNext) {
  if (!m_pNodeFree) {
    int n = NodesForNextBlock(m_nBlockSize, m_nCount);
    CVX_Plex* pNewBlock = CVX_Plex::Create(m_pBlocks, n, sizeof(CNode));
    // Chain the new nodes so they are handed out first to last.
    CNode* pNode = (CNode*)pNewBlock->data() + (n - 1);
    for (int i = n - 1; i >= 0; i--, pNode--) {
      pNode->pNext = m_pNodeFree;
      m_pNodeFree = pNode;
    }
  }
  VX_ASSERT(m_pNodeFree != nullptr);
  CNode* pNode = m_pNodeFree;
  m_pNodeFree = m_pNodeFree->pNext;
  pNode->pPrev = pPrev;
  pNode->pNext = pNext;
  pNode->data = nullptr;
  m_nCount++;
  VX_ASSERT(m_nCount > 0);
  return pNode;
}

void vx_ptr_list::FreeNode(CNode* pNode) {
  pNode->pNext = m_pNodeFree;
  m_pNodeFree = pNode;
  m_nCount--;
  VX_ASSERT(m_nCount >= 0);
  if (m_nCount == 0) RemoveAll();
}

VX_POSITION vx_ptr_list::AddHead(void* newElement) {
  CNode* pNewNode = NewNode(nullptr, m_pNodeHead);
  pNewNode->data = newElement;
  if (m_pNodeHead) {
    m_pNodeHead->pPrev = pNewNode;
  } else {
    m_pNodeTail = pNewNode;
  }
  m_pNodeHead = pNewNode;
  return (VX_POSITION)pNewNode;
}

VX_POSITION vx_ptr_list::AddTail(void* newElement) {
  CNode* pNewNode = NewNode(m_pNodeTail, nullptr);
  pNewNode->data = newElement;
  if (m_pNodeTail) {
    m_pNodeTail->pNext = pNewNode;
  } else {
    m_pNodeHead = pNewNode;
  }
  m_pNodeTail = pNewNode;
  return (VX_POSITION)pNewNode;
}

VX_POSITION vx_ptr_list::InsertAfter(VX_POSITION position, void* newElement) {
  if (!position) return AddTail(newElement);
  CNode* pOldNode = (CNode*)position;
  CNode* pNewNode = NewNode(pOldNode, pOldNode->pNext);
  pNewNode->data = newElement;
  if (pOldNode->pNext) {
    pOldNode->pNext->pPrev = pNewNode;
  } else {
    m_pNodeTail = pNewNode;
  }
  pOldNode->pNext = pNewNode;
  return (VX_POSITION)pNewNode;
}

void vx_ptr_list::RemoveAt(VX_POSITION position) {
  CNode* pOldNode = (CNode*)position;
  if (!pOldNode) return;
  if (pOldNode == m_pNodeHead) {
    m_pNodeHead = pOldNode->pNext;
  } else {
    pOldNode->pPrev->pNext = pOldNode->pNext;
  }
  if (pOldNode == m_pNodeTail) {
    m_pNodeTail = pOldNode->pPrev;
  } else {
    pOldNode->pNext->pPrev = pOldNode->pPrev;
  }
  FreeNode(pOldNode);
}

VX_POSITION vx_ptr_list::FindIndex(int nIndex) const {
  if (nIndex >= m_nCount || nIndex < 0) return nullptr;
  CNode* pNode = m_pNodeHead;
  while (nIndex--) pNode = pNode->pNext;
  return (VX_POSITION)pNode;
}

VX_POSITION vx_ptr_list::Find(void* searchValue, VX_POSITION startAfter) const {
  CNode* pNode = (CNode*)startAfter;
  pNode = pNode ? pNode->pNext : m_pNodeHead;
  for (; pNode; pNode = pNode->pNext) {
    if (pNode->data == searchValue) return (VX_POSITION)pNode;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Hash maps. The three maps differ only in their keys; the shared steps live
// in vx_hashmap_ops, the key-specific ones in the overloads below.
//
// Every entry has a 32-bit mixed hash. The bucket of an entry is the mixed
// hash scaled to the table size (its high bits pick the bucket), so bucket
// order follows the mixed hash whatever the table size, and each chain is
// kept in ascending mixed-hash order (equal hashes oldest first). Iteration
// therefore walks the entries in one global order that does not depend on
// the table size or on the order of insertion, and a walk stays correct when
// an insertion in the middle of it grows the table.
//
// The table doubles when the entries outnumber the buckets, so chains stay
// about one entry long; it starts at the size the caller asked for and
// returns to that size when the map empties. Removals never shrink it.

namespace {

inline const VX_BYTE* ViewData(const vx_stringc& s) { return (const VX_BYTE*)s.GetPtr(); }
inline const wchar_t* ViewData(const vx_wstringc& s) { return (const wchar_t*)s.GetPtr(); }

// Largest bucket count the table grows to.
const VX_DWORD kMaxBuckets = 1u << 30;

inline VX_DWORD BucketOfHash(VX_DWORD mixed, VX_DWORD nBuckets) {
  return (VX_DWORD)(((VX_UINT64)mixed * nBuckets) >> 32);
}

inline VX_DWORD HashOf(const vx_stringc& key) {
  VX_DWORD h = 0;
  const VX_BYTE* p = ViewData(key);
  for (int i = 0, n = key.GetLength(); i < n; i++) h = h * 33 + p[i];
  return h;
}

inline VX_DWORD HashOf(const vx_wstringc& key) {
  VX_DWORD h = 0;
  const wchar_t* p = ViewData(key);
  for (int i = 0, n = key.GetLength(); i < n; i++) h = h * 33 + (VX_DWORD)p[i];
  return h;
}

// The string hashes change mostly in their low bits from one key to a
// similar one; a multiply carries that into the high bits that pick the
// bucket.
inline VX_DWORD MixedOf(void* key) { return vx_ptr2ptr_map::HashKey(key); }
inline VX_DWORD MixedOf(const vx_stringc& key) { return HashOf(key) * 0x9E3779B1u; }
inline VX_DWORD MixedOf(const vx_wstringc& key) { return HashOf(key) * 0x9E3779B1u; }

inline bool KeyEquals(void* stored, void* key) { return stored == key; }

inline bool KeyEquals(const vx_string& stored, const vx_stringc& key) {
  vx_stringc s = stored;
  int n = s.GetLength();
  return n == key.GetLength() && (n == 0 || memcmp(ViewData(s), ViewData(key), n) == 0);
}

inline bool KeyEquals(const vx_wstring& stored, const vx_wstringc& key) {
  vx_wstringc s = stored;
  int n = s.GetLength();
  return n == key.GetLength() &&
         (n == 0 || memcmp(ViewData(s), ViewData(key), n * sizeof(wchar_t)) == 0);
}

inline void InitKey(void** slot, void* key) { *slot = key; }
inline void InitKey(vx_string* slot, const vx_stringc& key) { new (slot) vx_string(key); }
inline void InitKey(vx_wstring* slot, const vx_wstringc& key) { new (slot) vx_wstring(key); }

inline void DestroyKey(void**) {}
inline void DestroyKey(vx_string* slot) { slot->~vx_string(); }
inline void DestroyKey(vx_wstring* slot) { slot->~vx_wstring(); }

}  // namespace

template <class M>
struct vx_hashmap_ops {
  typedef typename M::CAssoc A;
  static constexpr bool kPtrKeys = std::is_same<decltype(A::key), void*>::value;

  static void Init(M& m, int nBlockSize) {
    m.m_pHashTable = nullptr;
    m.m_nHashTableSize = 17;
    m.m_nInitHashTableSize = 17;
    m.m_nCount = 0;
    m.m_pFreeList = nullptr;
    m.m_pBlocks = nullptr;
    m.m_nBlockSize = nBlockSize;
    VX_ASSERT(nBlockSize > 0);
  }

  // The mixed hash of an entry: the string maps keep it in the entry, the
  // pointer map recomputes it from the key (one multiply).
  static VX_DWORD MixedOfEntry(const A* a) {
    if constexpr (kPtrKeys) {
      return MixedOf(a->key);
    } else {
      return a->nHashValue;
    }
  }

  static void SetMixed(A* a, VX_DWORD mixed) {
    if constexpr (!kPtrKeys) a->nHashValue = mixed;
  }

  static A** AllocTable(VX_DWORD nBuckets, bool orAbort) {
    size_t bytes = sizeof(A*) * (size_t)nBuckets;
    A** table = (A**)(orAbort ? VX_AllocMemoryOrAbort(bytes) : VX_AllocMemory(bytes));
    if (table) memset(table, 0, bytes);
    return table;
  }

  static void InitHashTable(M& m, VX_DWORD nHashSize, VX_BOOL bAllocNow) {
    VX_ASSERT(m.m_nCount == 0);
    VX_ASSERT(nHashSize > 0);
    VX_FreeMemory(m.m_pHashTable);
    m.m_pHashTable = nullptr;
    if (bAllocNow) m.m_pHashTable = AllocTable(nHashSize, true);
    m.m_nHashTableSize = nHashSize;
    m.m_nInitHashTableSize = nHashSize;
  }

  static void RemoveAll(M& m) {
    if (m.m_pHashTable) {
      if constexpr (!kPtrKeys) {
        for (VX_DWORD i = 0; i < m.m_nHashTableSize; i++) {
          for (A* p = m.m_pHashTable[i]; p; p = p->pNext) DestroyKey(&p->key);
        }
      }
      VX_FreeMemory(m.m_pHashTable);
      m.m_pHashTable = nullptr;
    }
    m.m_nHashTableSize = m.m_nInitHashTableSize;
    m.m_nCount = 0;
    m.m_pFreeList = nullptr;
    if (m.m_pBlocks) m.m_pBlocks->FreeDataChain();
    m.m_pBlocks = nullptr;
  }

  // Doubles the table, keeping the global entry order: buckets are visited
  // upward and each entry is appended to its new bucket's chain.
  static void Grow(M& m) {
    if (m.m_nHashTableSize >= kMaxBuckets) return;
    VX_DWORD nNewSize = m.m_nHashTableSize * 2;
    // Out of memory: the map keeps working with longer chains.
    A** pNew = AllocTable(nNewSize, false);
    if (!pNew) return;
    A* pLast = nullptr;
    VX_DWORD nLastBucket = 0;
    for (VX_DWORD i = 0; i < m.m_nHashTableSize; i++) {
      A* p = m.m_pHashTable[i];
      while (p) {
        A* pNext = p->pNext;
        VX_DWORD b = BucketOfHash(MixedOfEntry(p), nNewSize);
        p->pNext = nullptr;
        if (pLast && b == nLastBucket) {
          pLast->pNext = p;
        } else {
          pNew[b] = p;
        }
        pLast = p;
        nLastBucket = b;
        p = pNext;
      }
    }
    VX_FreeMemory(m.m_pHashTable);
    m.m_pHashTable = pNew;
    m.m_nHashTableSize = nNewSize;
  }

  static A* NewAssoc(M& m) {
    if (!m.m_pFreeList) {
      int n = NodesForNextBlock(m.m_nBlockSize, m.m_nCount);
      CVX_Plex* pNewBlock = CVX_Plex::Create(m.m_pBlocks, n, sizeof(A));
      A* pAssoc = (A*)pNewBlock->data() + (n - 1);
      for (int i = n - 1; i >= 0; i--, pAssoc--) {
        pAssoc->pNext = m.m_pFreeList;
        m.m_pFreeList = pAssoc;
      }
    }
    VX_ASSERT(m.m_pFreeList != nullptr);
    A* pAssoc = m.m_pFreeList;
    m.m_pFreeList = m.m_pFreeList->pNext;
    m.m_nCount++;
    VX_ASSERT(m.m_nCount > 0);
    return pAssoc;
  }

  static void FreeAssoc(M& m, A* pAssoc) {
    DestroyKey(&pAssoc->key);
    pAssoc->pNext = m.m_pFreeList;
    m.m_pFreeList = pAssoc;
    m.m_nCount--;
    VX_ASSERT(m.m_nCount >= 0);
    if (m.m_nCount == 0) RemoveAll(m);
  }

  // The link that points at key's entry, or at the place where the entry
  // would be inserted (the first entry of a larger mixed hash, or the end of
  // the chain). Null when there is no table.
  template <class K>
  static A** FindLink(const M& m, const K& key, VX_DWORD mixed, bool& found) {
    found = false;
    if (!m.m_pHashTable) return nullptr;
    A** pp = &m.m_pHashTable[BucketOfHash(mixed, m.m_nHashTableSize)];
    for (; *pp; pp = &(*pp)->pNext) {
      A* p = *pp;
      VX_DWORD entryMixed = MixedOfEntry(p);
      if (entryMixed > mixed) break;
      if (entryMixed == mixed && KeyEquals(p->key, key)) {
        found = true;
        break;
      }
    }
    return pp;
  }

  template <class K>
  static A* GetAssocAt(const M& m, const K& key, VX_DWORD& nBucket) {
    VX_DWORD mixed = MixedOf(key);
    nBucket = BucketOfHash(mixed, m.m_nHashTableSize);
    bool found;
    A** pp = FindLink(m, key, mixed, found);
    return found ? *pp : nullptr;
  }

  template <class K>
  static void*& Slot(M& m, const K& key) {
    VX_DWORD mixed = MixedOf(key);
    bool found;
    A** pp = FindLink(m, key, mixed, found);
    if (found) return (*pp)->value;
    if (!pp) {
      m.m_pHashTable = AllocTable(m.m_nHashTableSize, true);
      pp = &m.m_pHashTable[BucketOfHash(mixed, m.m_nHashTableSize)];
    }
    A* pAssoc = NewAssoc(m);
    InitKey(&pAssoc->key, key);
    SetMixed(pAssoc, mixed);
    pAssoc->value = nullptr;
    pAssoc->pNext = *pp;
    *pp = pAssoc;
    // Nodes never move, so the slot returned stays valid across the growth.
    if ((VX_DWORD)m.m_nCount > m.m_nHashTableSize) Grow(m);
    return pAssoc->value;
  }

  template <class K>
  static VX_BOOL Lookup(const M& m, const K& key, void*& rValue) {
    bool found;
    A** pp = FindLink(m, key, MixedOf(key), found);
    if (!found) return FALSE;
    rValue = (*pp)->value;
    return TRUE;
  }

  template <class K>
  static VX_BOOL RemoveKey(M& m, const K& key) {
    bool found;
    A** pp = FindLink(m, key, MixedOf(key), found);
    if (!found) return FALSE;
    A* p = *pp;
    *pp = p->pNext;
    FreeAssoc(m, p);
    return TRUE;
  }

  template <class KOut>
  static void GetNextAssoc(const M& m, VX_POSITION& rNextPosition, KOut& rKey, void*& rValue) {
    VX_ASSERT(m.m_pHashTable != nullptr);
    A* pAssocRet = (A*)rNextPosition;
    if (pAssocRet == (A*)(VX_UINTPTR)-1) {
      pAssocRet = nullptr;
      for (VX_DWORD i = 0; i < m.m_nHashTableSize; i++) {
        if ((pAssocRet = m.m_pHashTable[i]) != nullptr) break;
      }
    }
    VX_ASSERT(pAssocRet != nullptr);
    A* pAssocNext = pAssocRet->pNext;
    if (!pAssocNext) {
      VX_DWORD nBucket = BucketOfHash(MixedOfEntry(pAssocRet), m.m_nHashTableSize);
      for (VX_DWORD i = nBucket + 1; i < m.m_nHashTableSize; i++) {
        if ((pAssocNext = m.m_pHashTable[i]) != nullptr) break;
      }
    }
    rNextPosition = (VX_POSITION)pAssocNext;
    rKey = pAssocRet->key;
    rValue = pAssocRet->value;
  }
};

// ---------------------------------------------------------------------------
// vx_ptr2ptr_map

typedef vx_hashmap_ops<vx_ptr2ptr_map> PtrOps;

vx_ptr2ptr_map::vx_ptr2ptr_map(int nBlockSize) { PtrOps::Init(*this, nBlockSize); }
vx_ptr2ptr_map::~vx_ptr2ptr_map() { PtrOps::RemoveAll(*this); }
void vx_ptr2ptr_map::RemoveAll() { PtrOps::RemoveAll(*this); }
void vx_ptr2ptr_map::InitHashTable(VX_DWORD hashSize, VX_BOOL bAllocNow) {
  PtrOps::InitHashTable(*this, hashSize, bAllocNow);
}
vx_ptr2ptr_map::CAssoc* vx_ptr2ptr_map::NewAssoc() { return PtrOps::NewAssoc(*this); }
void vx_ptr2ptr_map::FreeAssoc(CAssoc* pAssoc) { PtrOps::FreeAssoc(*this, pAssoc); }
vx_ptr2ptr_map::CAssoc* vx_ptr2ptr_map::GetAssocAt(void* key, VX_DWORD& nBucket) const {
  return PtrOps::GetAssocAt(*this, key, nBucket);
}
VX_BOOL vx_ptr2ptr_map::Lookup(void* key, void*& rValue) const {
  return PtrOps::Lookup(*this, key, rValue);
}
void* vx_ptr2ptr_map::GetValueAt(void* key) const {
  void* value = nullptr;
  return PtrOps::Lookup(*this, key, value) ? value : nullptr;
}
void*& vx_ptr2ptr_map::operator[](void* key) { return PtrOps::Slot(*this, key); }
VX_BOOL vx_ptr2ptr_map::RemoveKey(void* key) { return PtrOps::RemoveKey(*this, key); }
void vx_ptr2ptr_map::GetNextAssoc(VX_POSITION& rNextPosition, void*& rKey, void*& rValue) const {
  PtrOps::GetNextAssoc(*this, rNextPosition, rKey, rValue);
}

int vx_ptr2ptr_map_Destroy(vx_ptr2ptr_map* pMap) {
  if (pMap) pMap->RemoveAll();
  return 0;
}

// ---------------------------------------------------------------------------
// vx_string2ptr_map

typedef vx_hashmap_ops<vx_string2ptr_map> StrOps;

vx_string2ptr_map::vx_string2ptr_map(int nBlockSize) { StrOps::Init(*this, nBlockSize); }
vx_string2ptr_map::~vx_string2ptr_map() { StrOps::RemoveAll(*this); }
void vx_string2ptr_map::RemoveAll() { StrOps::RemoveAll(*this); }
void vx_string2ptr_map::InitHashTable(VX_DWORD hashSize, VX_BOOL bAllocNow) {
  StrOps::InitHashTable(*this, hashSize, bAllocNow);
}
VX_DWORD vx_string2ptr_map::HashKey(const vx_stringc& key) const { return HashOf(key); }
vx_string2ptr_map::CAssoc* vx_string2ptr_map::NewAssoc() { return StrOps::NewAssoc(*this); }
void vx_string2ptr_map::FreeAssoc(CAssoc* pAssoc) { StrOps::FreeAssoc(*this, pAssoc); }
vx_string2ptr_map::CAssoc* vx_string2ptr_map::GetAssocAt(const vx_stringc& key,
                                                         VX_DWORD& nBucket) const {
  return StrOps::GetAssocAt(*this, key, nBucket);
}
VX_BOOL vx_string2ptr_map::Lookup(const vx_stringc& key, void*& rValue) const {
  return StrOps::Lookup(*this, key, rValue);
}
void* vx_string2ptr_map::GetValueAt(const vx_stringc& key) const {
  void* value = nullptr;
  return StrOps::Lookup(*this, key, value) ? value : nullptr;
}
void*& vx_string2ptr_map::operator[](const vx_stringc& key) { return StrOps::Slot(*this, key); }
VX_BOOL vx_string2ptr_map::RemoveKey(const vx_stringc& key) {
  return StrOps::RemoveKey(*this, key);
}
void vx_string2ptr_map::GetNextAssoc(VX_POSITION& rNextPosition, vx_string& rKey,
                                     void*& rValue) const {
  StrOps::GetNextAssoc(*this, rNextPosition, rKey, rValue);
}
void vx_string2ptr_map::Append(const vx_string2ptr_map& src) {
  if (&src == this) return;
  VX_POSITION pos = src.GetStartPosition();
  while (pos) {
    vx_string key;
    void* value;
    src.GetNextAssoc(pos, key, value);
    (*this)[key] = value;
  }
}
void vx_string2ptr_map::Copy(const vx_string2ptr_map& src) {
  if (&src == this) return;
  RemoveAll();
  Append(src);
}

// ---------------------------------------------------------------------------
// vx_wstring2ptr_map

typedef vx_hashmap_ops<vx_wstring2ptr_map> WStrOps;

vx_wstring2ptr_map::vx_wstring2ptr_map(int nBlockSize) { WStrOps::Init(*this, nBlockSize); }
vx_wstring2ptr_map::~vx_wstring2ptr_map() { WStrOps::RemoveAll(*this); }
void vx_wstring2ptr_map::RemoveAll() { WStrOps::RemoveAll(*this); }
void vx_wstring2ptr_map::InitHashTable(VX_DWORD hashSize, VX_BOOL bAllocNow) {
  WStrOps::InitHashTable(*this, hashSize, bAllocNow);
}
VX_DWORD vx_wstring2ptr_map::HashKey(const vx_wstringc& key) const { return HashOf(key); }
vx_wstring2ptr_map::CAssoc* vx_wstring2ptr_map::NewAssoc() { return WStrOps::NewAssoc(*this); }
void vx_wstring2ptr_map::FreeAssoc(CAssoc* pAssoc) { WStrOps::FreeAssoc(*this, pAssoc); }
vx_wstring2ptr_map::CAssoc* vx_wstring2ptr_map::GetAssocAt(const vx_wstringc& key,
                                                           VX_DWORD& nBucket) const {
  return WStrOps::GetAssocAt(*this, key, nBucket);
}
VX_BOOL vx_wstring2ptr_map::Lookup(const vx_wstringc& key, void*& rValue) const {
  return WStrOps::Lookup(*this, key, rValue);
}
void* vx_wstring2ptr_map::GetValueAt(const vx_wstringc& key) const {
  void* value = nullptr;
  return WStrOps::Lookup(*this, key, value) ? value : nullptr;
}
void*& vx_wstring2ptr_map::operator[](const vx_wstringc& key) { return WStrOps::Slot(*this, key); }
VX_BOOL vx_wstring2ptr_map::RemoveKey(const vx_wstringc& key) {
  return WStrOps::RemoveKey(*this, key);
}
void vx_wstring2ptr_map::GetNextAssoc(VX_POSITION& rNextPosition, vx_wstring& rKey,
                                      void*& rValue) const {
  WStrOps::GetNextAssoc(*this, rNextPosition, rKey, rValue);
}
void vx_wstring2ptr_map::Append(const vx_wstring2ptr_map& src) {
  if (&src == this) return;
  VX_POSITION pos = src.GetStartPosition();
  while (pos) {
    vx_wstring key;
    void* value;
    src.GetNextAssoc(pos, key, value);
    (*this)[key] = value;
  }
}
void vx_wstring2ptr_map::Copy(const vx_wstring2ptr_map& src) {
  if (&src == this) return;
  RemoveAll();
  Append(src);
}

// ---------------------------------------------------------------------------
// vx_compact_string2ptr_map
//
// Entry of 24 bytes: byte 0 is the status (0..15 the length of a key held in
// bytes 1..15; 255 a long key; 254 a removed entry). A long key has its
// length in bytes 1..2 (most significant byte first) with the high 16 bits
// in bytes 3..4, and a pointer to its own block of key bytes in bytes 8..15.
// Bytes 16..23 hold the value.

namespace {

const int kEntrySize = 24;
const int kMaxInlineKey = 15;
const VX_BYTE kLongKey = 255;
const VX_BYTE kDeleted = 254;

inline VX_DWORD LongKeyLength(const VX_BYTE* e) {
  return ((VX_DWORD)e[3] << 24) | ((VX_DWORD)e[4] << 16) | ((VX_DWORD)e[1] << 8) | e[2];
}

inline const VX_BYTE* LongKeyData(const VX_BYTE* e) {
  const VX_BYTE* p;
  memcpy(&p, e + 8, sizeof(p));
  return p;
}

inline void* EntryValue(const VX_BYTE* e) {
  void* v;
  memcpy(&v, e + 16, sizeof(v));
  return v;
}

inline void SetEntryValue(VX_BYTE* e, void* v) { memcpy(e + 16, &v, sizeof(v)); }

// The key of a live entry as a view.
inline vx_stringc EntryKey(const VX_BYTE* e) {
  if (e[0] == kLongKey) return vx_stringc(LongKeyData(e), (int)LongKeyLength(e));
  return vx_stringc(e + 1, e[0]);
}

inline void FreeEntryKey(VX_BYTE* e) {
  if (e[0] == kLongKey) VX_FreeMemory((void*)LongKeyData(e));
}

inline bool EntryMatches(const VX_BYTE* e, const vx_stringc& key) {
  const int n = key.GetLength();
  const VX_BYTE* p = ViewData(key);
  if (e[0] <= kMaxInlineKey) return e[0] == n && (n == 0 || memcmp(e + 1, p, n) == 0);
  if (e[0] != kLongKey) return false;
  return LongKeyLength(e) == (VX_DWORD)n && memcmp(LongKeyData(e), p, n) == 0;
}

struct LookupSearch {
  const vx_stringc* key;
  int visited;
};

// Stops the walk (returns 0) at the first live entry holding the key.
int CMapLookupCallback(void* param, void* pEntry) {
  LookupSearch* s = (LookupSearch*)param;
  s->visited++;
  return EntryMatches((const VX_BYTE*)pEntry, *s->key) ? 0 : 1;
}

// Maps with more entries than this keep a hash index.
const int kIndexThreshold = 32;

inline VX_DWORD IndexHash(const vx_stringc& key) {
  VX_DWORD h = 0;
  const VX_BYTE* p = ViewData(key);
  for (int i = 0, n = key.GetLength(); i < n; i++) h = h * 33 + p[i];
  // Spread the bits: the table size is a power of two.
  return h * 2654435761u ^ (h >> 15);
}

}  // namespace

vx_compact_string2ptr_map::vx_compact_string2ptr_map()
    : m_Buffer(kEntrySize, 8, 8),
      m_nCount(0),
      m_nDeleted(0),
      m_nFirstDeletedHint(0),
      m_pIndex(nullptr),
      m_nIndexMask(0),
      m_nIndexUsed(0) {}

vx_compact_string2ptr_map::~vx_compact_string2ptr_map() { RemoveAll(); }

void vx_compact_string2ptr_map::RemoveAll() {
  int n = m_Buffer.GetSize();
  for (int i = 0; i < n; i++) FreeEntryKey((VX_BYTE*)m_Buffer.GetAt(i));
  m_Buffer.RemoveAll();
  m_nCount = 0;
  m_nDeleted = 0;
  m_nFirstDeletedHint = 0;
  FreeIndex();
}

void vx_compact_string2ptr_map::FreeIndex() {
  VX_FreeMemory(m_pIndex);
  m_pIndex = nullptr;
  m_nIndexMask = 0;
  m_nIndexUsed = 0;
}

void vx_compact_string2ptr_map::RebuildIndex() {
  FreeIndex();
  size_t slots = 64;
  while (slots < (size_t)m_nCount * 4) slots *= 2;
  m_pIndex = (int*)VX_AllocMemoryOrAbort(slots * sizeof(int));
  memset(m_pIndex, 0xFF, slots * sizeof(int));
  m_nIndexMask = (int)(slots - 1);
  int n = m_Buffer.GetSize();
  for (int i = 0; i < n; i++) {
    if (((const VX_BYTE*)m_Buffer.GetAt(i))[0] != kDeleted) IndexEntry(i);
  }
}

// Adds a slot for the entry at index (already written).
void vx_compact_string2ptr_map::IndexEntry(int index) {
  if (!m_pIndex) {
    if (m_Buffer.GetSize() > kIndexThreshold) RebuildIndex();
    return;
  }
  // Keep the table at most half full, stale slots included.
  if ((m_nIndexUsed + 1) * 2 > m_nIndexMask + 1) {
    RebuildIndex();
    return;
  }
  const VX_BYTE* e = (const VX_BYTE*)m_Buffer.GetAt(index);
  int slot = (int)(IndexHash(EntryKey(e)) & (VX_DWORD)m_nIndexMask);
  while (m_pIndex[slot] != -1) slot = (slot + 1) & m_nIndexMask;
  m_pIndex[slot] = index;
  m_nIndexUsed++;
}

int vx_compact_string2ptr_map::FindEntry(const vx_stringc& key) const {
  if (!m_pIndex) {
    LookupSearch search = {&key, 0};
    return m_Buffer.Iterate(CMapLookupCallback, &search) ? search.visited - 1 : -1;
  }
  // A key can own several slots (a key added twice, or a removed key's
  // place reused by the same key): the first entry wins, as in a scan.
  int best = -1;
  int slot = (int)(IndexHash(key) & (VX_DWORD)m_nIndexMask);
  for (; m_pIndex[slot] != -1; slot = (slot + 1) & m_nIndexMask) {
    int index = m_pIndex[slot];
    if ((best < 0 || index < best) && EntryMatches((const VX_BYTE*)m_Buffer.GetAt(index), key)) {
      best = index;
    }
  }
  return best;
}

void vx_compact_string2ptr_map::WriteKey(VX_BYTE* e, const vx_stringc& key) {
  int n = key.GetLength();
  if (n <= kMaxInlineKey) {
    e[0] = (VX_BYTE)n;
    if (n) memcpy(e + 1, ViewData(key), n);
    return;
  }
  VX_BYTE* p = (VX_BYTE*)VX_AllocMemoryOrAbort(n);
  memcpy(p, ViewData(key), n);
  memset(e, 0, 16);
  e[0] = kLongKey;
  e[1] = (VX_BYTE)(n >> 8);
  e[2] = (VX_BYTE)n;
  // Keys past 65535 bytes keep their full length instead of being cut.
  e[3] = (VX_BYTE)(n >> 24);
  e[4] = (VX_BYTE)(n >> 16);
  memcpy(e + 8, &p, sizeof(p));
}

void vx_compact_string2ptr_map::SetAt(const vx_stringc& key, void* value) {
  VX_ASSERT(value != nullptr);
  int index = FindEntry(key);
  if (index >= 0) {
    SetEntryValue((VX_BYTE*)m_Buffer.GetAt(index), value);
    return;
  }
  if (m_nDeleted == 0) {
    AppendEntry(key, value);
    return;
  }
  // Reuse the first removed entry; every entry below the hint is live.
  int n = m_Buffer.GetSize();
  for (index = m_nFirstDeletedHint; index < n; index++) {
    VX_BYTE* e = (VX_BYTE*)m_Buffer.GetAt(index);
    if (e[0] != kDeleted) continue;
    WriteKey(e, key);
    SetEntryValue(e, value);
    m_nCount++;
    m_nDeleted--;
    m_nFirstDeletedHint = index + 1;
    IndexEntry(index);
    return;
  }
  VX_ASSERT(!"removed entry not found");
}

void vx_compact_string2ptr_map::AddValue(const vx_stringc& key, void* value) {
  VX_ASSERT(value != nullptr);
  AppendEntry(key, value);
}

void vx_compact_string2ptr_map::AppendEntry(const vx_stringc& key, void* value) {
  VX_BYTE* e = (VX_BYTE*)m_Buffer.Add();
  // Only a map of 2^31 entries has no room left.
  VX_ASSERT(e != nullptr);
  WriteKey(e, key);
  SetEntryValue(e, value);
  m_nCount++;
  IndexEntry(m_Buffer.GetSize() - 1);
}

VX_BOOL vx_compact_string2ptr_map::Lookup(const vx_stringc& key, void*& rValue) const {
  int index = FindEntry(key);
  if (index < 0) return FALSE;
  rValue = EntryValue((const VX_BYTE*)m_Buffer.GetAt(index));
  return TRUE;
}

void* vx_compact_string2ptr_map::GetValueAt(const vx_stringc& key) const {
  int index = FindEntry(key);
  return index < 0 ? nullptr : EntryValue((const VX_BYTE*)m_Buffer.GetAt(index));
}

void vx_compact_string2ptr_map::RemoveKey(const vx_stringc& key) {
  int index = FindEntry(key);
  if (index < 0) return;
  VX_BYTE* e = (VX_BYTE*)m_Buffer.GetAt(index);
  FreeEntryKey(e);
  e[0] = kDeleted;
  m_nCount--;
  m_nDeleted++;
  if (index < m_nFirstDeletedHint) m_nFirstDeletedHint = index;
}

VX_POSITION vx_compact_string2ptr_map::NextLive(int index) const {
  int n = m_Buffer.GetSize();
  if (index < 0) return nullptr;
  for (; index < n; index++) {
    const VX_BYTE* e = (const VX_BYTE*)m_Buffer.GetAt(index);
    if (e[0] != kDeleted) return (VX_POSITION)(VX_UINTPTR)(index + 1);
  }
  return nullptr;
}

VX_POSITION vx_compact_string2ptr_map::GetStartPosition() const {
  return m_nCount ? NextLive(0) : nullptr;
}

void vx_compact_string2ptr_map::GetNextAssoc(VX_POSITION& rNextPosition, vx_string& rKey,
                                             void*& rValue) const {
  if (!rNextPosition) return;
  // A position whose entry was removed since it was handed out moves on to
  // the next live entry rather than reading the removed one.
  VX_POSITION pos = NextLive((int)((VX_UINTPTR)rNextPosition - 1));
  if (!pos) {
    rNextPosition = nullptr;
    return;
  }
  int index = (int)((VX_UINTPTR)pos - 1);
  const VX_BYTE* e = (const VX_BYTE*)m_Buffer.GetAt(index);
  rKey = vx_string(EntryKey(e));
  rValue = EntryValue(e);
  rNextPosition = NextLive(index + 1);
}

void* vx_compact_string2ptr_map::GetNextValue(VX_POSITION& rNextPosition) const {
  if (!rNextPosition) return nullptr;
  VX_POSITION pos = NextLive((int)((VX_UINTPTR)rNextPosition - 1));
  if (!pos) {
    rNextPosition = nullptr;
    return nullptr;
  }
  int index = (int)((VX_UINTPTR)pos - 1);
  const VX_BYTE* e = (const VX_BYTE*)m_Buffer.GetAt(index);
  rNextPosition = NextLive(index + 1);
  return EntryValue(e);
}

// ---------------------------------------------------------------------------
// vx_compact_dword2dword_map

vx_compact_dword2dword_map::vx_compact_dword2dword_map()
    : m_pPairs(nullptr), m_nCount(0), m_nAllocBytes(0), m_nGrowBytes(0) {}

vx_compact_dword2dword_map::~vx_compact_dword2dword_map() { VX_FreeMemory(m_pPairs); }

void vx_compact_dword2dword_map::RemoveAll() {
  VX_FreeMemory(m_pPairs);
  m_pPairs = nullptr;
  m_nCount = 0;
  m_nAllocBytes = 0;
}

VX_BOOL vx_compact_dword2dword_map::Reserve(size_t needed) {
  if (m_nAllocBytes >= needed) return TRUE;
  // As the byte buffer: at least a quarter of the allocation, so that a
  // small fixed step cannot make filling the map quadratic.
  size_t step = m_nAllocBytes / 4;
  if (m_nGrowBytes == 0 && step < 128) step = 128;
  if (m_nGrowBytes > step) step = m_nGrowBytes;
  size_t newAlloc = (needed + step - 1) / step * step;
  // Whole pairs only, so a byte reservation never leaves half a pair.
  newAlloc = (newAlloc + 7) / 8 * 8;
  VX_DWORD* p = (VX_DWORD*)VX_ReallocMemory(m_pPairs, newAlloc);
  if (!p) return FALSE;
  m_pPairs = p;
  m_nAllocBytes = newAlloc;
  return TRUE;
}

void vx_compact_dword2dword_map::EstimateSize(VX_DWORD size, VX_DWORD step) {
  m_nGrowBytes = step;
  Reserve(size);
}

VX_BOOL vx_compact_dword2dword_map::SetAt(VX_DWORD key, VX_DWORD value) {
  int index = m_nCount;
  if (m_nCount && key <= m_pPairs[2 * (m_nCount - 1)]) {
    int lo = 0, hi = m_nCount;
    while (lo < hi) {
      int mid = lo + (hi - lo) / 2;
      VX_DWORD midKey = m_pPairs[2 * mid];
      if (midKey == key) {
        m_pPairs[2 * mid + 1] = value;
        return TRUE;
      }
      if (midKey > key) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    index = lo;
  }
  if (m_nCount == 0x7FFFFFFF / 8) return FALSE;
  if (!Reserve((size_t)(m_nCount + 1) * 8)) return FALSE;
  if (index < m_nCount) {
    memmove(m_pPairs + 2 * (index + 1), m_pPairs + 2 * index, (size_t)(m_nCount - index) * 8);
  }
  m_pPairs[2 * index] = key;
  m_pPairs[2 * index + 1] = value;
  m_nCount++;
  return TRUE;
}

VX_BOOL vx_compact_dword2dword_map::Lookup(VX_DWORD key, VX_DWORD& rValue) const {
  int lo = 0, hi = m_nCount;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    VX_DWORD midKey = m_pPairs[2 * mid];
    if (midKey == key) {
      rValue = m_pPairs[2 * mid + 1];
      return TRUE;
    }
    if (midKey > key) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return FALSE;
}

void vx_compact_dword2dword_map::GetNextAssoc(VX_POSITION& rNextPosition, VX_DWORD& rKey,
                                              VX_DWORD& rValue) const {
  if (!rNextPosition) return;
  int index = (int)((VX_UINTPTR)rNextPosition - 1);
  if (index < 0 || index >= m_nCount) {
    rNextPosition = nullptr;
    return;
  }
  rKey = m_pPairs[2 * index];
  rValue = m_pPairs[2 * index + 1];
  rNextPosition = index + 1 < m_nCount ? (VX_POSITION)(VX_UINTPTR)(index + 2) : nullptr;
}
