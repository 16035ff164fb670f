// Growable arrays of the core library.
//
// vx_basic_array is one contiguous block of fixed-size units that knows
// nothing of what the units hold: units are raw bytes moved with block moves,
// every unit that enters use is zero-filled, and the whole block never exceeds
// 0x10000000 bytes. Operations report success as 1 and failure as 0, and a
// failed operation leaves the array unchanged.
//
// vx_array_tmpl<T> gives typed access for plain values and pointers;
// vx_objectarray_tmpl<T> constructs and destroys elements that have
// constructors (vx_string, vx_wstring, ...). Such elements must tolerate being
// moved by a byte copy, which holds for every value type of this library.
//
// vx_base_segment_array keeps units in fixed-size segments under a tree of
// small index nodes: units never move once added.
#ifndef VX_ARRAY_H
#define VX_ARRAY_H

#include <new>
#include <type_traits>

#include "vx/vx_memory.h"
#include "vx/vx_system.h"

// Largest block, in bytes, that a vx_basic_array may hold.
#define VX_ARRAY_MAX_BYTES 0x10000000

class vx_basic_array : public vx_object {
 public:
  // unitSize: bytes per unit. A size of 0 or above VX_ARRAY_MAX_BYTES (which
  // includes every negative value) is replaced by 4.
  explicit vx_basic_array(int unitSize);
  ~vx_basic_array();

  vx_basic_array(const vx_basic_array&) = delete;
  vx_basic_array& operator=(const vx_basic_array&) = delete;

  // Sets the number of units. growBy >= 0 first becomes the grow step
  // (0 = automatic), -1 keeps the current one. Size 0 frees the block.
  // Growth adds at least an eighth of the size (at least 4 units, or the
  // grow step when larger), so filling an array unit by unit costs linear
  // time.
  VX_BOOL SetSize(int newSize, int growBy = -1);
  // Appends a copy of every unit of src. Fails (and copies nothing) when
  // the unit sizes differ or the array cannot grow.
  VX_BOOL Append(const vx_basic_array& src);
  // Makes this array a copy of src (same unit-size rule as Append).
  VX_BOOL Copy(const vx_basic_array& src);
  // Opens nCount zero-filled units at nIndex and returns the first one; an
  // index at or past the end grows the array to nIndex + nCount. Null for a
  // negative index, a count below 1 or a failed growth.
  void* InsertSpaceAt(int nIndex, int nCount);
  // Removes nCount units from nIndex; later units move down. The allocation
  // never shrinks here.
  VX_BOOL RemoveAt(int nIndex, int nCount);
  VX_BOOL RemoveAt(int nIndex) { return RemoveAt(nIndex, 1); }
  // Inserts every unit of pSrc at nStartIndex (pSrc may be this array).
  VX_BOOL InsertAt(int nStartIndex, const vx_basic_array* pSrc);
  // Address of the unit at index, or null outside 0 .. size-1.
  void* GetDataPtr(int index) const;

  int GetSize() const { return m_nSize; }
  int GetUpperBound() const { return m_nSize - 1; }
  int GetAllocSize() const { return m_nMaxSize; }
  int GetUnitSize() const { return m_nUnitSize; }
  int GetGrowBy() const { return m_nGrowBy; }
  VX_BOOL IsEmpty() const { return m_nSize == 0; }
  void* GetBuffer() const { return m_pData; }
  // Empties the array and frees its block.
  void RemoveAll() { SetSize(0, -1); }

 protected:
  VX_BYTE* m_pData;
  int m_nSize;
  int m_nMaxSize;
  int m_nGrowBy;
  int m_nUnitSize;
};

// Typed array of plain values or pointers (no constructors run).
template <class TYPE>
class vx_array_tmpl : public vx_basic_array {
 public:
  static_assert(std::is_trivially_copyable<TYPE>::value,
                "vx_array_tmpl holds plain data; use vx_objectarray_tmpl");

  vx_array_tmpl() : vx_basic_array((int)sizeof(TYPE)) {}

  int GetSize() const { return m_nSize; }
  TYPE* GetData() { return (TYPE*)m_pData; }
  const TYPE* GetData() const { return (const TYPE*)m_pData; }

  VX_BOOL SetSize(int nNewSize, int nGrowBy = -1) {
    return vx_basic_array::SetSize(nNewSize, nGrowBy);
  }

  const TYPE& GetAt(int index) const {
    VX_ASSERT(index < m_nSize);
    VX_ASSERT(index >= 0);
    return ((const TYPE*)m_pData)[index];
  }
  TYPE& ElementAt(int index) {
    VX_ASSERT(index < m_nSize);
    VX_ASSERT(index >= 0);
    return ((TYPE*)m_pData)[index];
  }
  TYPE& operator[](int index) {
    VX_ASSERT(index < m_nSize);
    VX_ASSERT(index >= 0);
    return ((TYPE*)m_pData)[index];
  }
  const TYPE& operator[](int index) const {
    VX_ASSERT(index < m_nSize);
    VX_ASSERT(index >= 0);
    return ((const TYPE*)m_pData)[index];
  }

  // Stores a value at an existing index; 0 outside 0 .. size-1.
  VX_BOOL SetAt(int index, const TYPE& value) {
    if (index < 0 || index >= m_nSize) return FALSE;
    ((TYPE*)m_pData)[index] = value;
    return TRUE;
  }
  // Stores a value, growing the array when the index is past the end.
  VX_BOOL SetAtGrow(int index, const TYPE& value) {
    if (index < 0) return FALSE;
    if (index >= m_nSize && !SetSize(index + 1, -1)) return FALSE;
    ((TYPE*)m_pData)[index] = value;
    return TRUE;
  }

  // Appends one element; 0 when the array cannot grow. The value is copied
  // before growth, so appending one of the array's own elements is safe.
  VX_BOOL Add(const TYPE& value) {
    TYPE copy = value;
    if (m_nSize < m_nMaxSize) {
      m_nSize++;
    } else if (!SetSize(m_nSize + 1, -1)) {
      return FALSE;
    }
    ((TYPE*)m_pData)[m_nSize - 1] = copy;
    return TRUE;
  }

  // Inserts nCount copies of value at index (an index past the end pads with
  // zero-filled units).
  VX_BOOL InsertAt(int index, const TYPE& value, int nCount = 1) {
    TYPE copy = value;
    TYPE* p = (TYPE*)InsertSpaceAt(index, nCount);
    if (!p) return FALSE;
    for (int i = 0; i < nCount; i++) p[i] = copy;
    return TRUE;
  }
  VX_BOOL InsertAt(int nStartIndex, const vx_basic_array* pSrc) {
    return vx_basic_array::InsertAt(nStartIndex, pSrc);
  }

  VX_BOOL RemoveAt(int index, int nCount = 1) { return vx_basic_array::RemoveAt(index, nCount); }

  // Index of the first element equal to value at or after iStart, or -1.
  int Find(const TYPE& value, int iStart = 0) const {
    if (iStart < 0) return -1;
    const TYPE* p = (const TYPE*)m_pData;
    for (int i = iStart; i < m_nSize; i++) {
      if (p[i] == value) return i;
    }
    return -1;
  }
};

// Typed array of elements with constructors and destructors. Elements are
// copy-constructed into units the base has zero-filled, and destroyed before
// the base forgets them.
template <class ObjectClass>
class vx_objectarray_tmpl : public vx_basic_array {
 public:
  vx_objectarray_tmpl() : vx_basic_array((int)sizeof(ObjectClass)) {}
  vx_objectarray_tmpl(const vx_objectarray_tmpl& other) : vx_basic_array((int)sizeof(ObjectClass)) {
    Copy(other, 0, -1);
  }
  ~vx_objectarray_tmpl() { RemoveAll(); }

  vx_objectarray_tmpl& operator=(const vx_objectarray_tmpl& other) {
    if (this != &other) Copy(other, 0, -1);
    return *this;
  }

  int GetSize() const { return m_nSize; }

  ObjectClass& operator[](int index) const {
    VX_ASSERT(index < m_nSize);
    VX_ASSERT(index >= 0);
    return ((ObjectClass*)m_pData)[index];
  }
  ObjectClass& GetAt(int index) const { return (*this)[index]; }
  ObjectClass* GetDataPtr(int index) const {
    return (ObjectClass*)vx_basic_array::GetDataPtr(index);
  }

  // Appends a copy of data; 0 when the array cannot grow.
  VX_BOOL Add(const ObjectClass& data) {
    if (IsInside(&data)) {
      // The element may move when the block grows: copy it first.
      ObjectClass copy(data);
      return Add(copy);
    }
    void* p = InsertSpaceAt(m_nSize, 1);
    if (!p) return FALSE;
    new (p) ObjectClass(data);
    return TRUE;
  }
  // Appends a default-constructed element and returns it (null on failure).
  ObjectClass* AddSpace() {
    void* p = InsertSpaceAt(m_nSize, 1);
    if (!p) return nullptr;
    return new (p) ObjectClass();
  }

  // Appends nCount elements of src from nStart (nCount < 0: to the end).
  // Returns the number appended; 0 for a count of 0 or an empty source.
  int Append(const vx_objectarray_tmpl& src, int index = 0, int nCount = -1) {
    if (nCount == 0) return 0;
    int nSize = src.GetSize();
    if (!nSize) return 0;
    VX_ASSERT(index >= 0 && index < nSize);
    if (nCount < 0 || nCount > nSize - index) nCount = nSize - index;
    if (nCount == 0) return 0;
    int nOld = m_nSize;
    if (!InsertSpaceAt(nOld, nCount)) return 0;
    // Read the source by index after growth: src may be this array.
    for (int i = 0; i < nCount; i++) {
      new ((ObjectClass*)m_pData + nOld + i) ObjectClass(((ObjectClass*)src.m_pData)[index + i]);
    }
    return nCount;
  }

  // Replaces the contents with nCount elements of src from nStart.
  // Returns the count copied.
  int Copy(const vx_objectarray_tmpl& src, int index = 0, int nCount = -1) {
    if (nCount == 0) return 0;
    int nSize = src.GetSize();
    if (!nSize) return 0;
    VX_ASSERT(index >= 0 && index < nSize);
    if (nCount < 0 || nCount > nSize - index) nCount = nSize - index;
    if (nCount == 0) return 0;
    if (&src == this) {
      vx_objectarray_tmpl tmp;
      if (tmp.Append(src, index, nCount) != nCount) return 0;
      return Copy(tmp, 0, -1);
    }
    RemoveAll();
    if (!SetSize(nCount, -1)) return 0;
    ObjectClass* pDest = (ObjectClass*)m_pData;
    const ObjectClass* pSrc = (const ObjectClass*)src.m_pData + index;
    for (int i = 0; i < nCount; i++) new (pDest + i) ObjectClass(pSrc[i]);
    return nCount;
  }

  // Inserts a copy of data at index (0 .. size).
  VX_BOOL InsertAt(int index, const ObjectClass& data) {
    if (index < 0 || index > m_nSize) return FALSE;
    if (IsInside(&data)) {
      ObjectClass copy(data);
      return InsertAt(index, copy);
    }
    void* p = InsertSpaceAt(index, 1);
    if (!p) return FALSE;
    new (p) ObjectClass(data);
    return TRUE;
  }

  // Destroys the element at index and closes the gap.
  void RemoveAt(int index) {
    VX_ASSERT(index < m_nSize);
    VX_ASSERT(index >= 0);
    ((ObjectClass*)m_pData)[index].~ObjectClass();
    vx_basic_array::RemoveAt(index, 1);
  }

  // Destroys every element in index order and frees the block.
  void RemoveAll() {
    for (int i = 0; i < m_nSize; i++) ((ObjectClass*)m_pData)[i].~ObjectClass();
    vx_basic_array::SetSize(0, -1);
  }

 private:
  // Growing or resizing without construction would leave raw units that
  // the destructor would then destroy: keep these out of reach.
  using vx_basic_array::InsertSpaceAt;
  using vx_basic_array::SetSize;

  bool IsInside(const ObjectClass* p) const {
    const ObjectClass* b = (const ObjectClass*)m_pData;
    return b && p >= b && p < b + m_nSize;
  }
};

// Units in fixed-size segments under a tree of index nodes. A unit's address
// stays valid until it is deleted or the array is emptied.
class vx_base_segment_array : public vx_object {
 public:
  // unitSize bytes per unit, segmentUnits units per segment, indexSize
  // pointers per index node.
  vx_base_segment_array(int unitSize = 1, int segmentUnits = 512, int indexSize = 8);
  ~vx_base_segment_array();

  vx_base_segment_array(const vx_base_segment_array&) = delete;
  vx_base_segment_array& operator=(const vx_base_segment_array&) = delete;

  // Replaces the layout; the array must be empty.
  void SetUnitSize(int unitSize, int segmentUnits, int indexSize);

  // Appends one unit (bytes not initialised) and returns its address; null
  // only when the count would pass 2^31 - 1.
  void* Add();
  // Address of the unit at index, or null outside 0 .. count-1.
  void* GetAt(int index) const;
  // Lowest-level index node holding the pointer to segment number seg.
  void** GetIndex(int seg) const;
  // Removes count units from index; later units move down.
  void Delete(int index, int count = 1);
  // Calls callback(param, unit) in index order until it returns 0, and
  // returns that unit; null when every call returned non-zero.
  typedef int (*IterateCallback)(void* param, void* pData);
  void* Iterate(IterateCallback callback, void* param) const;
  void RemoveAll();

  int GetSize() const { return m_DataSize; }
  int GetUnitSize() const { return m_UnitSize; }
  int GetIndexDepth() const { return m_IndexDepth; }

 private:
  void* IterateIndex(int level, int& start, void** pIndex, IterateCallback callback,
                     void* param) const;
  void* IterateSegment(const VX_BYTE* pSegment, int count, IterateCallback callback,
                       void* param) const;
  // Slot that holds (or will hold) segment number seg; makes missing index
  // nodes when bCreate is set, else returns null at a missing one.
  void** GetSegmentSlot(int seg, bool bCreate);
  static void FreeIndex(void** pIndex, int level, int indexSize);

  int m_UnitSize;
  short m_SegmentSize;
  VX_BYTE m_IndexSize;
  VX_BYTE m_IndexDepth;
  int m_DataSize;
  void* m_pIndex;
};

#endif  // VX_ARRAY_H
