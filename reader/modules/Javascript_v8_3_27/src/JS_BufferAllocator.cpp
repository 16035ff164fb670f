/*
 * Counts the bytes of each request against the bound before the engine's default allocator sees
 * it, and takes them off again when the memory is freed or could not be had.
 */
#include "Javascript_v8_3_27/src/JS_BufferAllocator.h"

CJS_BufferAllocator::CJS_BufferAllocator(size_t bound)
    : m_pMemory(v8::ArrayBuffer::Allocator::NewDefaultAllocator()), m_nBound(bound), m_nHeld(0) {}

bool CJS_BufferAllocator::Reserve(size_t length) {
  size_t held = m_nHeld.load();
  do {
    // Subtracting avoids the wrap that held + length could have: with a bound of 100 and 90 held,
    // 11 is refused. A failed exchange reloads `held`, so the test is repeated.
    if (length > m_nBound || held > m_nBound - length) return false;
  } while (!m_nHeld.compare_exchange_weak(held, held + length));
  return true;
}

void* CJS_BufferAllocator::Allocate(size_t length) {
  if (!Reserve(length)) return nullptr;
  void* data = m_pMemory->Allocate(length);
  if (!data) m_nHeld -= length;
  return data;
}

void* CJS_BufferAllocator::AllocateUninitialized(size_t length) {
  if (!Reserve(length)) return nullptr;
  void* data = m_pMemory->AllocateUninitialized(length);
  if (!data) m_nHeld -= length;
  return data;
}

void CJS_BufferAllocator::Free(void* data, size_t length) {
  m_pMemory->Free(data, length);
  m_nHeld -= length;
}
