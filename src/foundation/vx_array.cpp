/*
 * Provides two growable containers of fixed-size raw units. vx_basic_array keeps its units in one
 * contiguous block and sends growth through SetSize, which may move the block, so unit pointers
 * last only until the next growth. vx_base_segment_array stores units in separate segments reached
 * through a tree of index nodes; Add attaches segments and deepens the tree, so existing units
 * keep their address as it grows. GetAt and Delete find a segment with GetSegmentSlot, while
 * Iterate walks the tree itself. Units are copied as plain bytes and get no constructor or
 * destructor calls, so they must be types that allow this.
 */
#include "vx/vx_array.h"

#include <string.h>

namespace {

// Units of the given size that fit in the largest allowed block.
inline int MaxUnits(int unitSize) { return VX_ARRAY_MAX_BYTES / unitSize; }

}  // namespace

// ---------------------------------------------------------------------------
// vx_basic_array

vx_basic_array::vx_basic_array(int unitSize)
    : m_pData(nullptr), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0), m_nUnitSize(unitSize) {
  // A zero unit size would divide by zero in the size cap.
  if (unitSize <= 0 || (unsigned)unitSize > VX_ARRAY_MAX_BYTES) m_nUnitSize = 4;
}

vx_basic_array::~vx_basic_array() { VX_FreeMemory(m_pData); }

// Units that come into view read as zero. FALSE means newSize was out of range or memory ran out,
// and the size and block pointer are then unchanged. A negative growBy keeps the stored grow step.
VX_BOOL vx_basic_array::SetSize(int newSize, int growBy) {
  if (newSize < 0 || newSize > MaxUnits(m_nUnitSize)) return FALSE;
  if (growBy >= 0) m_nGrowBy = growBy;
  const size_t unit = (size_t)m_nUnitSize;
  // Size zero also gives up the capacity. RemoveAt, by contrast, keeps the block even when it
  // takes out the last unit.
  if (newSize == 0) {
    VX_FreeMemory(m_pData);
    m_pData = nullptr;
    m_nSize = m_nMaxSize = 0;
    return TRUE;
  }
  if (!m_pData) {
    VX_BYTE* p = (VX_BYTE*)VX_AllocMemory(newSize * unit);
    if (!p) return FALSE;
    memset(p, 0, newSize * unit);
    m_pData = p;
    m_nSize = m_nMaxSize = newSize;
    return TRUE;
  }
  // Shrinking only lowers m_nSize, so the units past it keep their old bytes. They are cleared
  // here on the way back up.
  if (newSize <= m_nMaxSize) {
    if (newSize > m_nSize) memset(m_pData + m_nSize * unit, 0, (newSize - m_nSize) * unit);
    m_nSize = newSize;
    return TRUE;
  }
  // At least an eighth of the size (and at least 4 units, or the caller's
  // grow step when larger): growth stays geometric, so an array filled one
  // unit at a time is moved a bounded number of times over.
  int step = m_nSize / 8;
  if (step < 4) step = 4;
  if (m_nGrowBy > step) step = m_nGrowBy;
  // Computed wide and capped so that a large grow step cannot overflow or
  // push the block past the size limit.
  long long newMax = (long long)m_nMaxSize + step;
  // For a full array of 80 units with no grow step, asking for 81 gives a step of 10 and a
  // capacity of 90; asking for 200 gives exactly 200.
  if (newMax < newSize) newMax = newSize;
  if (newMax > MaxUnits(m_nUnitSize)) newMax = MaxUnits(m_nUnitSize);
  VX_BYTE* p = (VX_BYTE*)VX_ReallocMemory(m_pData, (size_t)newMax * unit);
  // m_pData is replaced only after this test, so a failed reallocation does not lose the current
  // block.
  if (!p) return FALSE;
  memset(p + m_nSize * unit, 0, ((size_t)newMax - m_nSize) * unit);
  m_pData = p;
  m_nSize = newSize;
  m_nMaxSize = (int)newMax;
  return TRUE;
}

VX_BOOL vx_basic_array::Append(const vx_basic_array& src) {
  // Units of another size would be read past the end of the source block.
  if (src.m_nUnitSize != m_nUnitSize) return FALSE;
  // Taken before SetSize: when src is this array its m_nSize grows too, and copying by the new
  // size would overrun the block.
  int nSrcSize = src.m_nSize;
  if (nSrcSize == 0) return TRUE;
  int nOldSize = m_nSize;
  if ((long long)nOldSize + nSrcSize > MaxUnits(m_nUnitSize)) return FALSE;
  if (!SetSize(nOldSize + nSrcSize, -1)) return FALSE;
  // src may be this array: its block is read only after the growth.
  memcpy(m_pData + (size_t)nOldSize * m_nUnitSize, src.m_pData, (size_t)nSrcSize * m_nUnitSize);
  return TRUE;
}

// Copying an empty array goes through SetSize(0) and so frees this array's block.
VX_BOOL vx_basic_array::Copy(const vx_basic_array& src) {
  if (&src == this) return TRUE;
  if (src.m_nUnitSize != m_nUnitSize) return FALSE;
  if (!SetSize(src.m_nSize, -1)) return FALSE;
  if (src.m_nSize) memcpy(m_pData, src.m_pData, (size_t)src.m_nSize * m_nUnitSize);
  return TRUE;
}

// Opens a zeroed gap and returns its address, or null on bad arguments or failed growth. The index
// may lie past the end: inserting 2 units at index 5 into an array of 3 gives size 7, with units 3
// and 4 zero as well.
void* vx_basic_array::InsertSpaceAt(int nIndex, int nCount) {
  if (nIndex < 0 || nCount <= 0) return nullptr;
  const size_t unit = (size_t)m_nUnitSize;
  if (nIndex >= m_nSize) {
    if ((long long)nIndex + nCount > MaxUnits(m_nUnitSize)) return nullptr;
    if (!SetSize(nIndex + nCount, -1)) return nullptr;
  } else {
    int nOldSize = m_nSize;
    if ((long long)nOldSize + nCount > MaxUnits(m_nUnitSize)) return nullptr;
    if (!SetSize(nOldSize + nCount, -1)) return nullptr;
    // The old and new places of the tail overlap when it is longer than the gap, hence memmove.
    // The gap still holds old bytes afterwards and is cleared next.
    memmove(m_pData + (nIndex + nCount) * unit, m_pData + nIndex * unit,
            (nOldSize - nIndex) * unit);
    memset(m_pData + nIndex * unit, 0, nCount * unit);
  }
  return m_pData + nIndex * unit;
}

// The range must lie wholly inside the array, otherwise nothing is removed. Capacity is kept for
// later growth.
VX_BOOL vx_basic_array::RemoveAt(int nIndex, int nCount) {
  if (nIndex < 0 || nCount <= 0 || (long long)nIndex + nCount > m_nSize) return FALSE;
  const size_t unit = (size_t)m_nUnitSize;
  int nMoveCount = m_nSize - (nIndex + nCount);
  if (nMoveCount) {
    memmove(m_pData + nIndex * unit, m_pData + (nIndex + nCount) * unit, nMoveCount * unit);
  }
  m_nSize -= nCount;
  return TRUE;
}

VX_BOOL vx_basic_array::InsertAt(int nStartIndex, const vx_basic_array* pSrc) {
  if (!pSrc || nStartIndex < 0) return FALSE;
  // An empty source succeeds before the unit sizes are compared.
  if (pSrc->m_nSize == 0) return TRUE;
  if (pSrc->m_nUnitSize != m_nUnitSize) return FALSE;
  if (pSrc == this) {
    // Opening the gap would move and split the units being copied.
    vx_basic_array tmp(m_nUnitSize);
    if (!tmp.Copy(*this)) return FALSE;
    return InsertAt(nStartIndex, &tmp);
  }
  int nCount = pSrc->m_nSize;
  void* p = InsertSpaceAt(nStartIndex, nCount);
  if (!p) return FALSE;
  memcpy(p, pSrc->m_pData, (size_t)nCount * m_nUnitSize);
  return TRUE;
}

void* vx_basic_array::GetDataPtr(int index) const {
  if (index < 0 || index >= m_nSize || !m_pData) return nullptr;
  return m_pData + (size_t)index * m_nUnitSize;
}

// ---------------------------------------------------------------------------
// vx_base_segment_array

vx_base_segment_array::vx_base_segment_array(int unitSize, int segmentUnits, int indexSize)
    : m_UnitSize(0),
      m_SegmentSize(0),
      m_IndexSize(0),
      m_IndexDepth(0),
      m_DataSize(0),
      m_pIndex(nullptr) {
  SetUnitSize(unitSize, segmentUnits, indexSize);
}

vx_base_segment_array::~vx_base_segment_array() { RemoveAll(); }

void vx_base_segment_array::SetUnitSize(int unitSize, int segmentUnits, int indexSize) {
  VX_ASSERT(m_DataSize == 0);
  // A segment must hold at least one unit and an index node two children,
  // or the tree could never grow.
  VX_ASSERT(unitSize > 0 && segmentUnits > 0 && segmentUnits <= 0x7FFF);
  VX_ASSERT(indexSize >= 2 && indexSize <= 255);
  RemoveAll();
  m_UnitSize = unitSize;
  // The narrowing casts rely on the ranges asserted above.
  m_SegmentSize = (short)segmentUnits;
  m_IndexSize = (VX_BYTE)indexSize;
}

// Returns the address of the leaf entry for segment seg. With X = 3, depth 2 and seg 7, the root
// digit is 7 / 3 = 2 and the leaf entry is 7 % 3 = 1. The depth must be at least 1, because at
// depth 0 m_pIndex is a segment and not a node.
void** vx_base_segment_array::GetSegmentSlot(int seg, bool bCreate) {
  // Walk from the root down depth-1 levels along seg's base-X digits.
  const int X = m_IndexSize;
  long long divisor = 1;
  for (int i = 1; i < m_IndexDepth; i++) divisor *= X;
  void** pNode = (void**)m_pIndex;
  for (int level = m_IndexDepth; level > 1; level--) {
    int digit = (int)((seg / divisor) % X);
    // A reference, so that assigning child below links a new node into its parent.
    void*& child = pNode[digit];
    if (!child) {
      if (!bCreate) return nullptr;
      void* pNew = VX_AllocMemoryOrAbort(sizeof(void*) * X);
      // Null entries mark absent children, so a node is cleared before it is linked.
      memset(pNew, 0, sizeof(void*) * X);
      child = pNew;
    }
    pNode = (void**)child;
    divisor /= X;
  }
  return &pNode[seg % X];
}

void** vx_base_segment_array::GetIndex(int seg) const {
  VX_ASSERT(m_IndexDepth != 0);
  void** pSlot = const_cast<vx_base_segment_array*>(this)->GetSegmentSlot(seg, false);
  if (!pSlot) return nullptr;
  // The node is the slot's address rounded down to the node's start.
  return pSlot - (seg % m_IndexSize);
}

// m_pIndex changes its role as the array grows: first it is the only segment (depth 0), then a
// node above the segments, then a taller tree. The returned unit is not cleared here, and null
// means the count has reached its int limit.
void* vx_base_segment_array::Add() {
  const int S = m_SegmentSize;
  const int X = m_IndexSize;
  const int n = m_DataSize;
  if (n == 0x7FFFFFFF) return nullptr;
  if (n % S) {
    // The count is raised first because GetAt refuses an index at or above m_DataSize.
    m_DataSize++;
    return GetAt(n);
  }
  VX_BYTE* pSegment = (VX_BYTE*)VX_AllocMemoryOrAbort((size_t)S * m_UnitSize);
  if (!m_pIndex) {
    VX_ASSERT(m_IndexDepth == 0);
    m_pIndex = pSegment;
  } else if (m_IndexDepth == 0) {
    if (n == 0) {
      // Not reachable: the root segment is freed when the array empties.
      VX_FreeMemory(m_pIndex);
      m_pIndex = pSegment;
    } else {
      void** pNode = (void**)VX_AllocMemoryOrAbort(sizeof(void*) * X);
      memset(pNode, 0, sizeof(void*) * X);
      pNode[0] = m_pIndex;
      pNode[1] = pSegment;
      m_pIndex = pNode;
      m_IndexDepth = 1;
    }
  } else {
    int k = n / S;
    long long capacity = S;
    for (int i = 0; i < m_IndexDepth; i++) capacity *= X;
    // With S = 4 and X = 3, depth 1 holds 12 units. Adding unit 12 puts a new root above the old
    // one, and segment 3 is then reached through root digit 1 and leaf entry 0.
    if (k % X == 0 && n == capacity) {
      void** pNode = (void**)VX_AllocMemoryOrAbort(sizeof(void*) * X);
      memset(pNode, 0, sizeof(void*) * X);
      pNode[0] = m_pIndex;
      m_pIndex = pNode;
      m_IndexDepth++;
    }
    *GetSegmentSlot(k, true) = pSegment;
  }
  m_DataSize++;
  return pSegment;
}

void* vx_base_segment_array::GetAt(int index) const {
  if (index < 0 || index >= m_DataSize) return nullptr;
  const int S = m_SegmentSize;
  VX_BYTE* pSegment;
  if (m_IndexDepth == 0) {
    pSegment = (VX_BYTE*)m_pIndex;
  } else {
    void** pSlot = const_cast<vx_base_segment_array*>(this)->GetSegmentSlot(index / S, false);
    if (!pSlot) return nullptr;
    pSegment = (VX_BYTE*)*pSlot;
  }
  if (!pSegment) return nullptr;
  return pSegment + (size_t)(index % S) * m_UnitSize;
}

// Units move down one at a time because source and target may lie in different segments. Going
// upward reads each source before it is overwritten. A range outside the array is ignored.
void vx_base_segment_array::Delete(int index, int count) {
  if (index < 0 || count < 1 || (long long)index + count > m_DataSize) return;
  const int n = m_DataSize;
  for (int i = index; i < n - count; i++) {
    void* pDest = GetAt(i);
    void* pSrc = GetAt(i + count);
    memcpy(pDest, pSrc, m_UnitSize);
  }
  const int S = m_SegmentSize;
  // Both are segment counts rounded up. With S = 4, going from 9 units to 4 gives 1 and 3, so
  // segments 1 and 2 are freed.
  int firstFree = (n - count + S - 1) / S;
  int lastNeeded = (n + S - 1) / S;
  for (int seg = firstFree; seg < lastNeeded; seg++) {
    if (m_IndexDepth == 0) {
      VX_FreeMemory(m_pIndex);
      m_pIndex = nullptr;
    } else {
      // Index nodes and the depth stay as they are, so a later Add fills the emptied slots again.
      void** pSlot = GetSegmentSlot(seg, false);
      if (pSlot && *pSlot) {
        VX_FreeMemory(*pSlot);
        *pSlot = nullptr;
      }
    }
  }
  m_DataSize -= count;
}

// Returns the unit at which the callback returned false, or null if none did. IterateIndex and
// Iterate pass that pointer up, which ends the walk.
void* vx_base_segment_array::IterateSegment(const VX_BYTE* pSegment, int count,
                                            IterateCallback callback, void* param) const {
  for (int i = 0; i < count; i++) {
    void* pUnit = (void*)(pSegment + (size_t)i * m_UnitSize);
    if (!callback(param, pUnit)) return pUnit;
  }
  return nullptr;
}

void* vx_base_segment_array::IterateIndex(int level, int& start, void** pIndex,
                                          IterateCallback callback, void* param) const {
  // start counts the units visited so far, so the last segment is walked
  // only up to the array's count.
  for (int i = 0; i < m_IndexSize && start < m_DataSize; i++) {
    if (!pIndex[i]) continue;
    void* pFound;
    if (level == 1) {
      int units = m_DataSize - start;
      if (units > m_SegmentSize) units = m_SegmentSize;
      pFound = IterateSegment((const VX_BYTE*)pIndex[i], units, callback, param);
      start += units;
    } else {
      pFound = IterateIndex(level - 1, start, (void**)pIndex[i], callback, param);
    }
    if (pFound) return pFound;
  }
  return nullptr;
}

void* vx_base_segment_array::Iterate(IterateCallback callback, void* param) const {
  if (!m_pIndex || m_DataSize == 0) return nullptr;
  if (m_IndexDepth == 0) {
    return IterateSegment((const VX_BYTE*)m_pIndex, m_DataSize, callback, param);
  }
  int start = 0;
  return IterateIndex(m_IndexDepth, start, (void**)m_pIndex, callback, param);
}

// Children go before the node that holds their pointers. At level 1 they are segments, above that
// further nodes.
void vx_base_segment_array::FreeIndex(void** pIndex, int level, int indexSize) {
  if (level > 1) {
    for (int i = 0; i < indexSize; i++) {
      if (pIndex[i]) FreeIndex((void**)pIndex[i], level - 1, indexSize);
    }
  } else {
    for (int i = 0; i < indexSize; i++) VX_FreeMemory(pIndex[i]);
  }
  VX_FreeMemory(pIndex);
}

void vx_base_segment_array::RemoveAll() {
  if (m_pIndex) {
    if (m_IndexDepth == 0) {
      VX_FreeMemory(m_pIndex);
    } else {
      FreeIndex((void**)m_pIndex, m_IndexDepth, m_IndexSize);
    }
  }
  // Back at depth 0, the next Add starts again with a bare segment; the unit and segment sizes are
  // kept.
  m_pIndex = nullptr;
  m_IndexDepth = 0;
  m_DataSize = 0;
}
