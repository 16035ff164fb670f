/*
 * Sends the library's heap requests to the memory manager of the current context, or to the C
 * library while there is no context or manager, and runs that context's life from creation to
 * teardown. Create publishes the context before it makes the registered layers' objects, because
 * making them already allocates through it. Objects are made in rising slot order, or on first
 * lookup for layers marked so, and released in falling order when the last use ends. The memory
 * manager outlives them all.
 */
#include "vx/vx_memory.h"

#include <stdio.h>
#include <stdlib.h>

#include <new>

// ---------------------------------------------------------------------------
// Allocation functions
// ---------------------------------------------------------------------------
extern "C" void VX_OutOfMemory(size_t size) {
  fprintf(stderr, "out of memory: an allocation of %zu bytes failed\n", size);
  // abort need not flush streams, so the message is pushed out first. Callers rely on this
  // function not returning.
  fflush(stderr);
  abort();
}

extern "C" void* VX_AllocMemory(size_t size) {
  vx_context* ctx = vx_context::Get();
  if (!ctx || !ctx->m_pMemoryMgr) return malloc(size);
  return ctx->m_pMemoryMgr->Alloc(size);
}

extern "C" void* VX_AllocMemoryDebug(size_t size, const char* file, int line) {
  vx_context* ctx = vx_context::Get();
  if (!ctx || !ctx->m_pMemoryMgr) return malloc(size);
  return ctx->m_pMemoryMgr->AllocDebug(size, file, line);
}

extern "C" void* VX_ReallocMemory(void* p, size_t size) {
  vx_context* ctx = vx_context::Get();
  if (!ctx || !ctx->m_pMemoryMgr) return realloc(p, size);
  return ctx->m_pMemoryMgr->Realloc(p, size);
}

extern "C" void* VX_ReallocMemoryDebug(void* p, size_t size, const char* file, int line) {
  vx_context* ctx = vx_context::Get();
  if (!ctx || !ctx->m_pMemoryMgr) return realloc(p, size);
  return ctx->m_pMemoryMgr->ReallocDebug(p, size, file, line);
}

extern "C" void VX_FreeMemory(void* p) {
  // Freeing null stays a no-op whichever manager is installed.
  if (!p) return;
  vx_context* ctx = vx_context::Get();
  if (!ctx || !ctx->m_pMemoryMgr) {
    // Pairs with the malloc fallback. The default manager also ends in malloc and free, so with it
    // a block may be allocated before a context exists and freed afterwards.
    free(p);
    return;
  }
  ctx->m_pMemoryMgr->Free(p);
}

extern "C" void* VX_AllocMemoryOrAbort(size_t size) {
  // malloc(0) may return null, which would pass for a failure below and abort.
  if (size == 0) size = 1;
  void* p = VX_AllocMemory(size);
  if (!p) VX_OutOfMemory(size);
  return p;
}

extern "C" void* VX_ReallocMemoryOrAbort(void* p, size_t size) {
  // realloc with size 0 may free the block and return null, which would then abort.
  if (size == 0) size = 1;
  void* q = VX_ReallocMemory(p, size);
  if (!q) VX_OutOfMemory(size);
  return q;
}

extern "C" void* VX_AllocMemoryArray(size_t count, size_t size) {
  // Dividing avoids the overflow it tests for: with a 64-bit size_t, 2^61 elements of 8 bytes
  // exceed the limit of 2^61 - 1, where the product would wrap to 0.
  if (size != 0 && count > static_cast<size_t>(-1) / size) return nullptr;
  return VX_AllocMemory(count * size);
}

// ---------------------------------------------------------------------------
// Default manager
// ---------------------------------------------------------------------------
void* vx_default_memory_mgr::Alloc(unsigned long size) { return malloc(size); }
void* vx_default_memory_mgr::AllocDebug(unsigned long size, const char*, int) {
  return malloc(size);
}
void* vx_default_memory_mgr::Realloc(void* p, unsigned long size) { return realloc(p, size); }
void* vx_default_memory_mgr::ReallocDebug(void* p, unsigned long size, const char*, int) {
  return realloc(p, size);
}
void vx_default_memory_mgr::Free(void* p) { free(p); }

void* vx_default_memory_mgr::operator new(size_t size) {
  void* p = malloc(size ? size : 1);
  if (!p) VX_OutOfMemory(size);
  return p;
}
void vx_default_memory_mgr::operator delete(void* p) { free(p); }

vxi_memory_mgr* VX_CreateDefaultMemoryMgr() { return new vx_default_memory_mgr; }

// ---------------------------------------------------------------------------
// Library context
// ---------------------------------------------------------------------------
vx_context* vx_context::s_pCurrent = nullptr;

namespace {
// These adapters ignore their first argument and use whichever context is current at the time of
// the call.
void* DefAllocDebug(void*, size_t size, const char* file, int line) {
  return VX_AllocMemoryDebug(size, file, line);
}
void* DefAlloc(void*, size_t size) { return VX_AllocMemory(size); }
void DefFree(void*, void* p) { VX_FreeMemory(p); }
}  // namespace

vx_context::vx_context()
    : m_nUseCount(0),
      m_pMemoryMgr(nullptr),
      m_pAllocDebug(nullptr),
      m_pAlloc(nullptr),
      m_pFree(nullptr),
      m_pLayerObjects(),
      m_bLayerMade() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Recursive, so a thread that already holds the lock can take it again without deadlocking.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_Mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  m_pMemoryMgr = VX_CreateDefaultMemoryMgr();
}

vx_context::~vx_context() {
  // The memory manager goes last: the managers above still free through it.
  delete m_pMemoryMgr;
  // s_pCurrent still points here until Destroy clears it; a null manager sends late frees to the C
  // library.
  m_pMemoryMgr = nullptr;
  pthread_mutex_destroy(&m_Mutex);
}

vx_context* vx_context::Create() {
  // The context itself comes from the C library: no manager exists yet.
  void* mem = malloc(sizeof(vx_context));
  if (!mem) VX_OutOfMemory(sizeof(vx_context));
  vx_context* ctx = new (mem) vx_context;
  s_pCurrent = ctx;
  ctx->m_nUseCount = 1;
  ctx->InitDefAllocator();
  // Published first: the managers already allocate through the context.
  ctx->CreateManagers();
  return ctx;
}

vx_context* vx_context::Get() { return s_pCurrent; }

// Null detaches the current context without dropping a use of it.
void vx_context::Use(vx_context* ctx) {
  s_pCurrent = ctx;
  if (ctx) ctx->m_nUseCount++;
}

void vx_context::Destroy() {
  vx_context* ctx = s_pCurrent;
  if (!ctx) return;
  // Create counts as one use. After Create and one Use the count is 2, so the first Destroy leaves
  // 1 and returns, and the second tears down.
  if (--ctx->m_nUseCount >= 1) return;
  // Runs while the context is still current, so the layers' frees reach its manager.
  ctx->DestroyManagers();
  ctx->~vx_context();
  free(ctx);
  s_pCurrent = nullptr;
}

void vx_context::InitDefAllocator() {
  m_pAllocDebug = DefAllocDebug;
  m_pAlloc = DefAlloc;
  m_pFree = DefFree;
}

// ---------------------------------------------------------------------------
// Layers above the foundation
// ---------------------------------------------------------------------------
namespace {
// Filled before main by the layers' registrations; constant-initialised, so
// the order of static initialisation does not matter.
const vx_context_layer* g_ContextLayers[VX_CONTEXT_SLOT_COUNT];
}  // namespace

void VX_RegisterContextLayer(VX_ContextSlot slot, const vx_context_layer* layer) {
  VX_ASSERT(slot >= 0 && slot < VX_CONTEXT_SLOT_COUNT && layer != nullptr);
  // The first registration of a slot wins. Only the pointer is kept, so the layer must outlive
  // every context.
  if (!g_ContextLayers[slot]) g_ContextLayers[slot] = layer;
}

void* vx_context::MakeLayerObject(VX_ContextSlot slot) {
  VX_ASSERT(slot >= 0 && slot < VX_CONTEXT_SLOT_COUNT);
  const vx_context_layer* layer = g_ContextLayers[slot];
  if (!layer || m_bLayerMade[slot]) return m_pLayerObjects[slot];
  // Set before Create, so a nested lookup of this slot returns null instead of recursing. A null
  // result also counts as made and is not retried.
  m_bLayerMade[slot] = true;
  // Stored before Init: making the layer's modules may reach it through the
  // context.
  m_pLayerObjects[slot] = layer->Create ? layer->Create() : nullptr;
  if (layer->Init) layer->Init(m_pLayerObjects[slot]);
  return m_pLayerObjects[slot];
}

void* vx_context::GetLayerObject(VX_ContextSlot slot) {
  VX_ASSERT(slot >= 0 && slot < VX_CONTEXT_SLOT_COUNT);
  if (!m_bLayerMade[slot] && g_ContextLayers[slot] && g_ContextLayers[slot]->bOnFirstUse)
    return MakeLayerObject(slot);
  return m_pLayerObjects[slot];
}

void vx_context::ReleaseLayerObject(VX_ContextSlot slot) {
  VX_ASSERT(slot >= 0 && slot < VX_CONTEXT_SLOT_COUNT);
  const vx_context_layer* layer = g_ContextLayers[slot];
  void* object = m_pLayerObjects[slot];
  // Emptied before Destroy runs, so a lookup from there cannot return the dying object.
  m_pLayerObjects[slot] = nullptr;
  m_bLayerMade[slot] = false;
  if (layer && layer->Destroy && object) layer->Destroy(object);
}

void vx_context::CreateManagers() {
  for (int i = 0; i < VX_CONTEXT_SLOT_COUNT; i++) {
    const vx_context_layer* layer = g_ContextLayers[i];
    if (layer && !layer->bOnFirstUse) MakeLayerObject((VX_ContextSlot)i);
  }
}

void vx_context::DestroyManagers() {
  for (int i = VX_CONTEXT_SLOT_COUNT - 1; i >= 0; i--) ReleaseLayerObject((VX_ContextSlot)i);
}

// ---------------------------------------------------------------------------
// Observable
// ---------------------------------------------------------------------------
Observable::~Observable() {
  // Notify from a private copy: an observer that unregisters itself (or
  // another one) from its notification must not invalidate the walk.
  ObserverSet observers;
  observers.swap(m_Observers);
  for (Observer* observer : observers) observer->OnObservableGone();
}
