// Lists and maps of the core library. None of them owns the values it holds:
// entries only refer to objects that the caller owns.
//
// - vx_ptr_list: doubly linked list of pointers.
// - vx_ptr2ptr_map, vx_string2ptr_map, vx_wstring2ptr_map: chained hash maps
//   from a pointer-sized key, a byte string or a wide string to a pointer.
//   The table starts at 17 buckets unless InitHashTable says otherwise,
//   doubles whenever the entries outnumber the buckets, is made on the first
//   insert and is freed (back to its starting size) whenever the map becomes
//   empty. Iteration runs in the order of the keys' mixed hashes, which does
//   not depend on the table size or on the order of insertion.
//   vx_map_tmpl / vx_mapptr_tmpl are typed wrappers of vx_ptr2ptr_map.
// - vx_compact_string2ptr_map: small insertion-ordered map of byte-string
//   keys (the storage of PDF dictionaries); keys of up to 15 bytes live
//   inside the entry.
// - vx_compact_dword2dword_map: sorted pairs of 32-bit keys and values.
//
// Lists and hash maps iterate through VX_POSITION handles; a null position
// means iteration has ended.
#ifndef VX_MAP_H
#define VX_MAP_H

#include <type_traits>

#include "vx/vx_array.h"
#include "vx/vx_memory.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

// A chain of raw blocks from which list and map nodes are carved. Each block
// is a pointer to the next block followed by the nodes.
struct CVX_Plex {
  CVX_Plex* pNext;
  void* data() { return this + 1; }

  // Allocates a block of nMax nodes of cbElement bytes and links it in front
  // of head. Null when memory runs out.
  static CVX_Plex* Create(CVX_Plex*& head, size_t nMax, size_t cbElement);
  // Frees this block and every block after it.
  void FreeDataChain();
};

// Doubly linked list of untyped pointers.
class vx_ptr_list : public vx_object {
 protected:
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    void* data;
  };

 public:
  // nBlockSize: nodes allocated at a time while the list is small; blocks
  // grow with the list.
  explicit vx_ptr_list(int nBlockSize = 10);
  ~vx_ptr_list();

  vx_ptr_list(const vx_ptr_list&) = delete;
  vx_ptr_list& operator=(const vx_ptr_list&) = delete;

  int GetCount() const { return m_nCount; }
  VX_BOOL IsEmpty() const { return m_nCount == 0; }

  VX_POSITION GetHeadPosition() const { return (VX_POSITION)m_pNodeHead; }
  VX_POSITION GetTailPosition() const { return (VX_POSITION)m_pNodeTail; }
  // Returns the data at rPosition and moves it to the next (or previous)
  // node; the position becomes null past the end.
  void*& GetNext(VX_POSITION& rPosition) const {
    CNode* pNode = (CNode*)rPosition;
    VX_ASSERT(pNode != nullptr);
    rPosition = (VX_POSITION)pNode->pNext;
    return pNode->data;
  }
  void*& GetPrev(VX_POSITION& rPosition) const {
    CNode* pNode = (CNode*)rPosition;
    VX_ASSERT(pNode != nullptr);
    rPosition = (VX_POSITION)pNode->pPrev;
    return pNode->data;
  }
  VX_POSITION GetNextPosition(VX_POSITION pos) const {
    VX_ASSERT(pos != nullptr);
    return (VX_POSITION)((CNode*)pos)->pNext;
  }
  VX_POSITION GetPrevPosition(VX_POSITION pos) const {
    VX_ASSERT(pos != nullptr);
    return (VX_POSITION)((CNode*)pos)->pPrev;
  }
  void*& GetAt(VX_POSITION rPosition) const {
    VX_ASSERT(rPosition != nullptr);
    return ((CNode*)rPosition)->data;
  }
  void SetAt(VX_POSITION pos, void* newElement) {
    VX_ASSERT(pos != nullptr);
    ((CNode*)pos)->data = newElement;
  }
  void* GetHead() const { return m_pNodeHead ? m_pNodeHead->data : nullptr; }
  void* GetTail() const { return m_pNodeTail ? m_pNodeTail->data : nullptr; }

  // New node at the front or back; returns its position (null only when
  // memory runs out).
  VX_POSITION AddHead(void* newElement);
  VX_POSITION AddTail(void* newElement);
  // New node after pos (at the back when pos is null).
  VX_POSITION InsertAfter(VX_POSITION pos, void* newElement);
  // Unlinks the node; the value is not touched.
  void RemoveAt(VX_POSITION pos);
  void RemoveAll();

  // Position of the nIndex-th node from the head, or null.
  VX_POSITION FindIndex(int nIndex) const;
  // First node after startAfter (from the head when null) holding
  // searchValue, or null.
  VX_POSITION Find(void* searchValue, VX_POSITION startAfter = nullptr) const;

 protected:
  CNode* NewNode(CNode* pPrev, CNode* pNext);
  void FreeNode(CNode* pNode);

  CNode* m_pNodeHead;
  CNode* m_pNodeTail;
  int m_nCount;
  CNode* m_pNodeFree;
  CVX_Plex* m_pBlocks;
  int m_nBlockSize;
};

template <class M>
struct vx_hashmap_ops;

// Hash map from a pointer-sized key to a pointer.
class vx_ptr2ptr_map : public vx_object {
  friend struct vx_hashmap_ops<vx_ptr2ptr_map>;

 protected:
  struct CAssoc {
    CAssoc* pNext;
    void* key;
    void* value;
  };

 public:
  explicit vx_ptr2ptr_map(int nBlockSize = 10);
  ~vx_ptr2ptr_map();

  vx_ptr2ptr_map(const vx_ptr2ptr_map&) = delete;
  vx_ptr2ptr_map& operator=(const vx_ptr2ptr_map&) = delete;

  int GetCount() const { return m_nCount; }
  VX_BOOL IsEmpty() const { return m_nCount == 0; }

  VX_BOOL Lookup(void* key, void*& rValue) const;
  // The value of key, or null when absent (nothing is inserted).
  void* GetValueAt(void* key) const;
  // Value slot of key; an absent key is inserted first with a null value.
  void*& operator[](void* key);
  void SetAt(void* key, void* newValue) { (*this)[key] = newValue; }
  // 1 when the key was found and removed.
  VX_BOOL RemoveKey(void* key);
  void RemoveAll();

  VX_POSITION GetStartPosition() const {
    return m_nCount == 0 ? nullptr : (VX_POSITION)(VX_UINTPTR)-1;
  }
  // Returns the entry at rNextPosition and advances it; null after the last.
  // Removing entries other than the one the position names is safe; an entry
  // inserted during a walk may or may not be visited, and the entries that
  // were there before are each still visited once, even when the insertion
  // grows the table.
  void GetNextAssoc(VX_POSITION& rNextPosition, void*& rKey, void*& rValue) const;

  // Current bucket count.
  VX_DWORD GetHashTableSize() const { return m_nHashTableSize; }
  // Sets the starting bucket count of an empty map (the table grows from
  // there); allocates the table now when bAllocNow is set.
  void InitHashTable(VX_DWORD hashSize, VX_BOOL bAllocNow = TRUE);

  // Multiply-shift (Fibonacci) hash: every bit of the key reaches the high
  // bits that pick the bucket, and runs of object numbers or of addresses of
  // equal-sized objects spread evenly, mostly one to a bucket, which keeps
  // chain walks short and predictable.
  static VX_DWORD HashKey(void* key) {
    return (VX_DWORD)(((VX_UINT64)(VX_UINTPTR)key * 0x9E3779B97F4A7C15ull) >> 32);
  }

 protected:
  CAssoc* NewAssoc();
  void FreeAssoc(CAssoc* pAssoc);
  CAssoc* GetAssocAt(void* key, VX_DWORD& hash) const;

  CAssoc** m_pHashTable;
  VX_DWORD m_nHashTableSize;
  VX_DWORD m_nInitHashTableSize;  // the size the table starts from
  int m_nCount;
  CAssoc* m_pFreeList;
  CVX_Plex* m_pBlocks;
  int m_nBlockSize;
};

// Frees a pointer map's buckets and nodes, never its values; returns 0.
int vx_ptr2ptr_map_Destroy(vx_ptr2ptr_map* pMap);

// Hash map from a byte string (compared over its full length, zero bytes
// included) to a pointer. The map keeps its own copy of each key.
class vx_string2ptr_map : public vx_object {
  friend struct vx_hashmap_ops<vx_string2ptr_map>;

 protected:
  struct CAssoc {
    CAssoc* pNext;
    VX_DWORD nHashValue;  // the key's mixed hash
    vx_string key;
    void* value;
  };

 public:
  explicit vx_string2ptr_map(int nBlockSize = 10);
  ~vx_string2ptr_map();

  vx_string2ptr_map(const vx_string2ptr_map&) = delete;
  vx_string2ptr_map& operator=(const vx_string2ptr_map&) = delete;

  int GetCount() const { return m_nCount; }
  VX_BOOL IsEmpty() const { return m_nCount == 0; }

  VX_BOOL Lookup(const vx_stringc& key, void*& rValue) const;
  void* GetValueAt(const vx_stringc& key) const;
  void*& operator[](const vx_stringc& key);
  void SetAt(const vx_stringc& key, void* newValue) { (*this)[key] = newValue; }
  VX_BOOL RemoveKey(const vx_stringc& key);
  void RemoveAll();

  VX_POSITION GetStartPosition() const {
    return m_nCount == 0 ? nullptr : (VX_POSITION)(VX_UINTPTR)-1;
  }
  void GetNextAssoc(VX_POSITION& rNextPosition, vx_string& rKey, void*& rValue) const;

  VX_DWORD GetHashTableSize() const { return m_nHashTableSize; }
  void InitHashTable(VX_DWORD hashSize, VX_BOOL bAllocNow = TRUE);
  VX_DWORD HashKey(const vx_stringc& key) const;

  // Stores every entry of src here (values of equal keys replaced), in src's
  // iteration order. Copy empties this map first.
  void Append(const vx_string2ptr_map& src);
  void Copy(const vx_string2ptr_map& src);

 protected:
  CAssoc* NewAssoc();
  void FreeAssoc(CAssoc* pAssoc);
  CAssoc* GetAssocAt(const vx_stringc& key, VX_DWORD& nHash) const;

  CAssoc** m_pHashTable;
  VX_DWORD m_nHashTableSize;
  VX_DWORD m_nInitHashTableSize;  // the size the table starts from
  int m_nCount;
  CAssoc* m_pFreeList;
  CVX_Plex* m_pBlocks;
  int m_nBlockSize;
};

// Hash map from a wide string to a pointer.
class vx_wstring2ptr_map : public vx_object {
  friend struct vx_hashmap_ops<vx_wstring2ptr_map>;

 protected:
  struct CAssoc {
    CAssoc* pNext;
    VX_DWORD nHashValue;  // the key's mixed hash
    vx_wstring key;
    void* value;
  };

 public:
  explicit vx_wstring2ptr_map(int nBlockSize = 10);
  ~vx_wstring2ptr_map();

  vx_wstring2ptr_map(const vx_wstring2ptr_map&) = delete;
  vx_wstring2ptr_map& operator=(const vx_wstring2ptr_map&) = delete;

  int GetCount() const { return m_nCount; }
  VX_BOOL IsEmpty() const { return m_nCount == 0; }

  VX_BOOL Lookup(const vx_wstringc& key, void*& rValue) const;
  void* GetValueAt(const vx_wstringc& key) const;
  void*& operator[](const vx_wstringc& key);
  void SetAt(const vx_wstringc& key, void* newValue) { (*this)[key] = newValue; }
  VX_BOOL RemoveKey(const vx_wstringc& key);
  void RemoveAll();

  VX_POSITION GetStartPosition() const {
    return m_nCount == 0 ? nullptr : (VX_POSITION)(VX_UINTPTR)-1;
  }
  void GetNextAssoc(VX_POSITION& rNextPosition, vx_wstring& rKey, void*& rValue) const;

  VX_DWORD GetHashTableSize() const { return m_nHashTableSize; }
  void InitHashTable(VX_DWORD hashSize, VX_BOOL bAllocNow = TRUE);
  VX_DWORD HashKey(const vx_wstringc& key) const;

  void Append(const vx_wstring2ptr_map& src);
  void Copy(const vx_wstring2ptr_map& src);

 protected:
  CAssoc* NewAssoc();
  void FreeAssoc(CAssoc* pAssoc);
  CAssoc* GetAssocAt(const vx_wstringc& key, VX_DWORD& nHash) const;

  CAssoc** m_pHashTable;
  VX_DWORD m_nHashTableSize;
  VX_DWORD m_nInitHashTableSize;  // the size the table starts from
  int m_nCount;
  CAssoc* m_pFreeList;
  CVX_Plex* m_pBlocks;
  int m_nBlockSize;
};

// Conversions between pointer-sized map slots and the typed wrappers' key and
// value types (integers, enums or pointers of at most pointer size).
template <class T>
inline void* VX_ToMapSlot(T v) {
  static_assert(sizeof(T) <= sizeof(void*), "map keys and values are pointer-sized");
  if constexpr (std::is_pointer<T>::value) {
    return (void*)v;
  } else {
    return (void*)(VX_UINTPTR)v;
  }
}
template <class T>
inline T VX_FromMapSlot(void* p) {
  static_assert(sizeof(T) <= sizeof(void*), "map keys and values are pointer-sized");
  if constexpr (std::is_pointer<T>::value) {
    return (T)p;
  } else {
    return (T)(VX_UINTPTR)p;
  }
}

// Typed pointer map for integer or pointer keys and values (for example
// object-number translation tables).
template <class KeyType, class ValueType>
class vx_map_tmpl : public vx_ptr2ptr_map {
 public:
  explicit vx_map_tmpl(int nBlockSize = 10) : vx_ptr2ptr_map(nBlockSize) {}

  VX_BOOL Lookup(KeyType key, ValueType& rValue) const {
    void* pValue = nullptr;
    if (!vx_ptr2ptr_map::Lookup(VX_ToMapSlot(key), pValue)) return FALSE;
    rValue = VX_FromMapSlot<ValueType>(pValue);
    return TRUE;
  }
  ValueType GetValueAt(KeyType key) const {
    return VX_FromMapSlot<ValueType>(vx_ptr2ptr_map::GetValueAt(VX_ToMapSlot(key)));
  }
  void SetAt(KeyType key, ValueType value) {
    vx_ptr2ptr_map::SetAt(VX_ToMapSlot(key), VX_ToMapSlot(value));
  }
  VX_BOOL RemoveKey(KeyType key) { return vx_ptr2ptr_map::RemoveKey(VX_ToMapSlot(key)); }
  void GetNextAssoc(VX_POSITION& rNextPosition, KeyType& rKey, ValueType& rValue) const {
    void* pKey = nullptr;
    void* pValue = nullptr;
    vx_ptr2ptr_map::GetNextAssoc(rNextPosition, pKey, pValue);
    rKey = VX_FromMapSlot<KeyType>(pKey);
    rValue = VX_FromMapSlot<ValueType>(pValue);
  }
};

// Typed pointer map whose values are pointers: adds a typed value slot.
template <class KeyType, class ValueType>
class vx_mapptr_tmpl : public vx_map_tmpl<KeyType, ValueType> {
 public:
  static_assert(std::is_pointer<ValueType>::value, "vx_mapptr_tmpl holds pointer values");
  explicit vx_mapptr_tmpl(int nBlockSize = 10) : vx_map_tmpl<KeyType, ValueType>(nBlockSize) {}

  ValueType& operator[](KeyType key) {
    return (ValueType&)vx_ptr2ptr_map::operator[](VX_ToMapSlot(key));
  }
};

// Small insertion-ordered map from byte strings to non-null pointers, searched
// linearly. A position is an entry's index + 1. A map that grows past a few
// dozen entries also keeps a hash index of its entries, so that a dictionary
// of many keys (a hostile file can hold one) does not cost quadratic time;
// results and orders are the same with or without it.
//
// SetAt replaces the value of an existing key or adds the key; AddValue
// appends without looking, so a repeated key is then held twice (lookups see
// the first). Use AddValue only to fill tables of keys known to be distinct.
class vx_compact_string2ptr_map : public vx_object {
 public:
  vx_compact_string2ptr_map();
  ~vx_compact_string2ptr_map();

  vx_compact_string2ptr_map(const vx_compact_string2ptr_map&) = delete;
  vx_compact_string2ptr_map& operator=(const vx_compact_string2ptr_map&) = delete;

  // Number of live (not removed) entries.
  int GetCount() const { return m_nCount; }
  VX_BOOL IsEmpty() const { return m_nCount == 0; }

  // value must not be null.
  void SetAt(const vx_stringc& key, void* value);
  void AddValue(const vx_stringc& key, void* value);
  VX_BOOL Lookup(const vx_stringc& key, void*& rValue) const;
  // The value of key, or null when absent.
  void* GetValueAt(const vx_stringc& key) const;
  // Removes the first entry with an equal key; its place stays empty until a
  // later SetAt of a new key reuses it.
  void RemoveKey(const vx_stringc& key);
  void RemoveAll();

  VX_POSITION GetStartPosition() const;
  void GetNextAssoc(VX_POSITION& rNextPosition, vx_string& rKey, void*& rValue) const;
  void* GetNextValue(VX_POSITION& rNextPosition) const;

 private:
  // Index of the first live entry holding key, or -1.
  int FindEntry(const vx_stringc& key) const;
  static void WriteKey(VX_BYTE* pEntry, const vx_stringc& key);
  VX_POSITION NextLive(int index) const;
  void AppendEntry(const vx_stringc& key, void* value);
  void IndexEntry(int index);
  void RebuildIndex();
  void FreeIndex();

  vx_base_segment_array m_Buffer;
  int m_nCount;
  // Entries marked removed, and a bound below which every entry is live.
  int m_nDeleted;
  int m_nFirstDeletedHint;
  // Open-addressed table of entry indexes (-1 = empty slot), null while the
  // map is small. Slots of removed or overwritten entries stay until the
  // next rebuild; lookups check the entry itself.
  int* m_pIndex;
  int m_nIndexMask;
  int m_nIndexUsed;
};

// Sorted pairs of unsigned 32-bit keys and values, each key at most once.
// A position is a pair's index + 1.
class vx_compact_dword2dword_map : public vx_object {
 public:
  vx_compact_dword2dword_map();
  ~vx_compact_dword2dword_map();

  vx_compact_dword2dword_map(const vx_compact_dword2dword_map&) = delete;
  vx_compact_dword2dword_map& operator=(const vx_compact_dword2dword_map&) = delete;

  // Replaces the value of an existing key or inserts the pair in key order.
  // 0 only when memory runs out.
  VX_BOOL SetAt(VX_DWORD key, VX_DWORD value);
  VX_BOOL Lookup(VX_DWORD key, VX_DWORD& rValue) const;
  // Reserves room for size bytes (8 bytes a pair); step is the growth step
  // in bytes (0: automatic).
  void EstimateSize(VX_DWORD size, VX_DWORD step);

  int GetCount() const { return m_nCount; }
  VX_POSITION GetStartPosition() const {
    return m_nCount == 0 ? nullptr : (VX_POSITION)(VX_UINTPTR)1;
  }
  void GetNextAssoc(VX_POSITION& rNextPosition, VX_DWORD& rKey, VX_DWORD& rValue) const;
  void RemoveAll();

 private:
  VX_BOOL Reserve(size_t nBytes);

  VX_DWORD* m_pPairs;  // key, value, key, value, ...
  int m_nCount;
  size_t m_nAllocBytes;
  size_t m_nGrowBytes;
};

#endif  // VX_MAP_H
