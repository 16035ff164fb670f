// The storage behind vx_string and vx_wstring: shared blocks with atomic
// reference counts, copy-on-write, growth and the editing operations that
// do not depend on the character type. Each class keeps its own
// conversions, searches and character classes.
#ifndef VX_STRING_CORE_H
#define VX_STRING_CORE_H

#include <limits.h>
#include <stddef.h>
#include <string.h>
#include <wchar.h>

#include <new>

#include "vx/vx_memory.h"
#include "vx/vx_string.h"

template <typename CharT>
struct vx_char_ops;

template <>
struct vx_char_ops<char> {
  static size_t Length(const char* s) { return strlen(s); }
  static size_t LengthWithin(const char* s, size_t n) { return strnlen(s, n); }
};

template <>
struct vx_char_ops<wchar_t> {
  static size_t Length(const wchar_t* s) { return wcslen(s); }
  static size_t LengthWithin(const wchar_t* s, size_t n) { return wcsnlen(s, n); }
};

template <typename CharT>
class vx_string_core {
 public:
  typedef vx_string_block<CharT> block;
  typedef vx_char_ops<CharT> ops;

  static size_t Bytes(VX_INT64 n) { return static_cast<size_t>(n) * sizeof(CharT); }

  // Block of `len` characters: reference count 1, length = capacity = len,
  // zero after the text.
  static block* Alloc(int len) {
    VX_ASSERT(len >= 0);
    size_t size = offsetof(block, data) + Bytes(static_cast<VX_INT64>(len) + 1);
    block* data = static_cast<block*>(VX_AllocMemoryOrAbort(size));
    new (&data->nRefCount) std::atomic<VX_INT32>(1);
    data->nDataLength = len;
    data->nCapacity = len;
    data->data[len] = 0;
    return data;
  }

  // Sum of two lengths; a text of 2 G characters or more is outside the
  // supported range.
  static int AddLength(int a, int b) {
    VX_INT64 sum = static_cast<VX_INT64>(a) + b;
    VX_ASSERT(sum <= INT_MAX);
    return static_cast<int>(sum);
  }

  // A block for a text that grows from `len` to `newLen` characters by an
  // append or an insertion: half as much room again as the old text (at
  // least 16), so that a text built piece by piece is copied a bounded
  // number of times over instead of once per piece. Length is `newLen`; the
  // caller copies the text.
  static block* AllocGrown(int len, int newLen) {
    VX_INT64 cap = static_cast<VX_INT64>(len) + len / 2;
    if (cap < 16) cap = 16;
    if (cap > INT_MAX) cap = INT_MAX;
    if (cap < newLen) cap = newLen;
    block* data = Alloc(static_cast<int>(cap));
    data->nDataLength = newLen;
    data->data[newLen] = 0;
    return data;
  }

  // Only this string holds the block (a locked block counts as private).
  static bool IsPrivate(const block* data) {
    return data->nRefCount.load(std::memory_order_acquire) <= 1;
  }
  static bool IsLocked(const block* data) {
    return data && data->nRefCount.load(std::memory_order_relaxed) < 0;
  }

  // Drops one holder; the last one frees the block.
  static void ReleaseData(block* data) {
    if (!data) return;
    if (data->nRefCount.load(std::memory_order_acquire) <= 1 ||
        data->nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
      VX_FreeMemory(data);
  }
  static void Release(block*& data) {
    ReleaseData(data);
    data = nullptr;
  }

  // A copy of `other`: the same block, or a private copy of a locked one.
  static void Share(block*& data, block* other) {
    data = nullptr;
    if (!other) return;
    if (IsLocked(other)) {
      AssignCopy(data, other->data, other->nDataLength);
      return;
    }
    other->nRefCount.fetch_add(1, std::memory_order_relaxed);
    data = other;
  }

  static void Assign(block*& data, block* other) {
    if (data == other) return;
    if (IsLocked(data) || IsLocked(other)) {
      AssignCopy(data, other ? other->data : nullptr, other ? other->nDataLength : 0);
      return;
    }
    if (other) other->nRefCount.fetch_add(1, std::memory_order_relaxed);
    ReleaseData(data);
    data = other;
  }

  // Makes the block private before a change; the text is copied before
  // the shared block is let go, which another thread may free.
  static void CopyBeforeWrite(block*& data) {
    if (!data || IsPrivate(data)) return;
    block* old = data;
    data = Alloc(old->nDataLength);
    memcpy(data->data, old->data, Bytes(static_cast<VX_INT64>(old->nDataLength) + 1));
    ReleaseData(old);
  }

  // A private block of at least `len` characters; the text is not kept.
  static void AllocBeforeWrite(block*& data, int len) {
    if (data && IsPrivate(data) && data->nCapacity >= len) return;
    Release(data);
    data = Alloc(len);
  }

  static void AssignCopy(block*& data, const CharT* src, int len) {
    if (len <= 0) {
      Release(data);
      return;
    }
    // `src` may point into our own block: keep it alive until copied.
    if (data && IsPrivate(data) && data->nCapacity >= len) {
      memmove(data->data, src, Bytes(len));
    } else {
      block* fresh = Alloc(len);
      memcpy(fresh->data, src, Bytes(len));
      Release(data);
      data = fresh;
    }
    data->nDataLength = len;
    data->data[len] = 0;
  }

  static void Concat(block*& data, const CharT* src, int len) {
    if (len <= 0) return;
    if (!data) {
      data = Alloc(len);
      memcpy(data->data, src, Bytes(len));
      return;
    }
    int oldLen = data->nDataLength;
    int newLen = AddLength(oldLen, len);
    if (IsPrivate(data) && data->nCapacity >= newLen) {
      memmove(data->data + oldLen, src, Bytes(len));
      data->nDataLength = newLen;
      data->data[newLen] = 0;
      return;
    }
    block* fresh = AllocGrown(oldLen, newLen);
    memcpy(fresh->data, data->data, Bytes(oldLen));
    memcpy(fresh->data + oldLen, src, Bytes(len));
    Release(data);
    data = fresh;
  }

  // Appending to an empty string shares the other block.
  static void Append(block*& data, block* other) {
    if (!data && other && !IsLocked(other)) {
      Share(data, other);
      return;
    }
    if (other) Concat(data, other->data, other->nDataLength);
  }

  static void SetAt(block*& data, int index, CharT ch) {
    VX_ASSERT(data != nullptr);
    VX_ASSERT(index >= 0 && index < data->nDataLength);
    CopyBeforeWrite(data);
    data->data[index] = ch;
  }

  // Index clamped to 0..length; returns the new length.
  static int Insert(block*& data, int index, CharT ch) {
    int len = data ? data->nDataLength : 0;
    if (index < 0) index = 0;
    if (index > len) index = len;
    int newLen = AddLength(len, 1);
    if (!data) {
      data = Alloc(1);
      data->data[0] = ch;
      return 1;
    }
    CopyBeforeWrite(data);
    if (data->nCapacity < newLen) {
      block* fresh = AllocGrown(len, newLen);
      memcpy(fresh->data, data->data, Bytes(static_cast<VX_INT64>(len) + 1));
      fresh->nDataLength = len;
      Release(data);
      data = fresh;
    }
    memmove(data->data + index + 1, data->data + index,
            Bytes(static_cast<VX_INT64>(len) - index + 1));
    data->data[index] = ch;
    data->nDataLength = newLen;
    return newLen;
  }

  static int Insert(block*& data, int index, const CharT* text) {
    int len = data ? data->nDataLength : 0;
    if (!text || !*text) return len;
    if (index < 0) index = 0;
    if (index > len) index = len;
    int insLen = static_cast<int>(ops::Length(text));
    int newLen = AddLength(len, insLen);
    if (data && IsPrivate(data) && data->nCapacity >= newLen &&
        !(text >= data->data && text <= data->data + data->nCapacity)) {
      memmove(data->data + index + insLen, data->data + index,
              Bytes(static_cast<VX_INT64>(len) - index + 1));
      memcpy(data->data + index, text, Bytes(insLen));
      data->nDataLength = newLen;
      return newLen;
    }
    block* fresh = AllocGrown(len, newLen);
    if (index) memcpy(fresh->data, data->data, Bytes(index));
    memcpy(fresh->data + index, text, Bytes(insLen));
    if (len - index) memcpy(fresh->data + index + insLen, data->data + index, Bytes(len - index));
    Release(data);
    data = fresh;
    return newLen;
  }

  // Index clamped to >= 0; nothing for count <= 0 or index >= length;
  // requires index + count <= length. Returns the length before the call.
  static int Delete(block*& data, int index, int count) {
    if (!data) return 0;
    int oldLen = data->nDataLength;
    if (index < 0) index = 0;
    if (count <= 0 || index >= oldLen) return oldLen;
    VX_ASSERT(static_cast<VX_INT64>(index) + count <= oldLen);
    CopyBeforeWrite(data);
    int tail = oldLen - index - count;
    memmove(data->data + index, data->data + index + count, Bytes(static_cast<VX_INT64>(tail) + 1));
    data->nDataLength = oldLen - count;
    return oldLen;
  }

  static int Remove(block*& data, CharT ch) {
    if (!data || data->nDataLength == 0) return 0;
    CopyBeforeWrite(data);
    CharT* src = data->data;
    CharT* end = src + data->nDataLength;
    CharT* dst = src;
    for (; src < end; ++src) {
      if (*src != ch) *dst++ = *src;
    }
    int removed = static_cast<int>(end - dst);
    *dst = 0;
    data->nDataLength -= removed;
    return removed;
  }

  static int Replace(block*& data, CharT oldCh, CharT newCh) {
    if (oldCh == newCh || !data) return 0;
    CopyBeforeWrite(data);
    int count = 0;
    for (int i = 0; i < data->nDataLength; i++) {
      if (data->data[i] == oldCh) {
        data->data[i] = newCh;
        count++;
      }
    }
    return count;
  }

  // Room for at least `minLength` characters; the room beyond the text
  // reads as zeros until the caller writes it.
  static CharT* GetBuffer(block*& data, int minLength) {
    VX_ASSERT(minLength >= 0);
    if (data && IsPrivate(data) && data->nCapacity >= minLength) return data->data;
    int oldLen = data ? data->nDataLength : 0;
    int cap = minLength > oldLen ? minLength : oldLen;
    block* fresh = Alloc(cap);
    memset(fresh->data, 0, Bytes(static_cast<VX_INT64>(cap) + 1));
    if (oldLen) memcpy(fresh->data, data->data, Bytes(oldLen));
    Release(data);
    data = fresh;
    data->nDataLength = cap;
    return data->data;
  }

  // Sets the length (-1: up to the first zero).
  static void ReleaseBuffer(block*& data, int newLength) {
    if (!data) {
      if (newLength <= 0) return;
      data = Alloc(newLength);
      memset(data->data, 0, Bytes(newLength));
      return;
    }
    CopyBeforeWrite(data);
    if (newLength == -1)
      newLength =
          static_cast<int>(ops::LengthWithin(data->data, static_cast<size_t>(data->nCapacity)));
    VX_ASSERT(newLength >= 0 && newLength <= data->nCapacity);
    data->nDataLength = newLength;
    data->data[newLength] = 0;
  }

  static void Reserve(block*& data, int n) {
    int len = data ? data->nDataLength : 0;
    GetBuffer(data, n);
    ReleaseBuffer(data, len);
  }

  // Private and never shared again: copies duplicate the text.
  static CharT* Lock(block*& data) {
    if (!data) return nullptr;
    CharT* p = GetBuffer(data, 0);
    data->nRefCount.store(-1, std::memory_order_relaxed);
    return p;
  }
};

#endif  // VX_STRING_CORE_H
