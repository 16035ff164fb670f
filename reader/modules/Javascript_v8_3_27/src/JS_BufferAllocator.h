// The memory of one document's array buffers and typed arrays. The engine
// keeps it outside the script heap, so the heap limit alone would let a
// script take gigabytes through them; this allocator counts what the
// document's buffers hold and refuses past its bound (the script gets the
// engine's RangeError).
#ifndef JS_BUFFERALLOCATOR_H
#define JS_BUFFERALLOCATOR_H

#include <v8.h>

#include <atomic>
#include <memory>

class CJS_BufferAllocator : public v8::ArrayBuffer::Allocator {
 public:
  // `bound`: the bytes all of the document's buffers may hold at once.
  explicit CJS_BufferAllocator(size_t bound);

  void* Allocate(size_t length) override;
  void* AllocateUninitialized(size_t length) override;
  // Called by the engine's sweeper thread too.
  void Free(void* data, size_t length) override;

  size_t Held() const { return m_nHeld.load(); }
  size_t Bound() const { return m_nBound; }

 private:
  bool Reserve(size_t length);

  std::unique_ptr<v8::ArrayBuffer::Allocator> m_pMemory;
  const size_t m_nBound;
  std::atomic<size_t> m_nHeld;
};

#endif  // JS_BUFFERALLOCATOR_H
