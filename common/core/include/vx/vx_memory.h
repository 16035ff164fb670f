// Memory manager, the engine object base, the process-wide library context
// and the destruction-notification base Observable.
//
// Thread contract: one library context serves every thread of the process;
// its layers (font manager, font cache, module manager) say how they are
// shared. Lock() guards FreeType work on faces shared between threads.
//
// Every allocation of the engine goes through the memory manager of the
// current vx_context. When no context is current (before Create, after the
// last Destroy) the allocation functions fall back to the C library's
// allocator, which is what the default manager uses as well, so blocks made
// on either side of a context's lifetime can still be freed.
#ifndef VX_MEMORY_H
#define VX_MEMORY_H

#include <pthread.h>

#include <new>
#include <set>

#include "vx/vx_system.h"

// ---------------------------------------------------------------------------
// Allocation functions (C linkage: the open-source libraries call them too).
// ---------------------------------------------------------------------------
#ifdef __cplusplus
extern "C" {
#endif
// The current context's manager; null when the allocation fails.
void* VX_AllocMemory(size_t size);
void* VX_AllocMemoryDebug(size_t size, const char* file, int line);
void* VX_ReallocMemory(void* p, size_t size);
void* VX_ReallocMemoryDebug(void* p, size_t size, const char* file, int line);
void VX_FreeMemory(void* p);

// The same, but a failed allocation ends the program with a message on
// standard error instead of returning null. A size of 0 allocates one byte.
// Strings, containers and vx_object use these: they never write through null.
void* VX_AllocMemoryOrAbort(size_t size);
void* VX_ReallocMemoryOrAbort(void* p, size_t size);

// count * size bytes; null when the product overflows or the allocation
// fails. For sizes taken from files.
void* VX_AllocMemoryArray(size_t count, size_t size);

// Ends the program with "out of memory" and the size that failed.
[[noreturn]] void VX_OutOfMemory(size_t size);
#ifdef __cplusplus
}
#endif

// ---------------------------------------------------------------------------
// Memory manager interface and the default manager.
// ---------------------------------------------------------------------------
class vxi_memory_mgr {
 public:
  virtual ~vxi_memory_mgr() {}
  virtual void* Alloc(unsigned long size) = 0;
  virtual void* AllocDebug(unsigned long size, const char* file, int line) = 0;
  virtual void* Realloc(void* p, unsigned long size) = 0;
  virtual void* ReallocDebug(void* p, unsigned long size, const char* file, int line) = 0;
  virtual void Free(void* p) = 0;
};

// malloc / realloc / free; the debug forms ignore file and line.
class vx_default_memory_mgr : public vxi_memory_mgr {
 public:
  ~vx_default_memory_mgr() override {}
  void* Alloc(unsigned long size) override;
  void* AllocDebug(unsigned long size, const char* file, int line) override;
  void* Realloc(void* p, unsigned long size) override;
  void* ReallocDebug(void* p, unsigned long size, const char* file, int line) override;
  void Free(void* p) override;

  // Made with the C library's allocator (no manager exists yet when the
  // context creates it), so it is also released there.
  static void* operator new(size_t size);
  static void operator delete(void* p);
};

// A new default manager; delete it through its virtual destructor.
vxi_memory_mgr* VX_CreateDefaultMemoryMgr();

// ---------------------------------------------------------------------------
// Engine object base: class-level allocation through the memory manager.
// ---------------------------------------------------------------------------
class vx_object {
 public:
  static void* operator new(size_t size) { return VX_AllocMemoryOrAbort(size); }
  static void* operator new[](size_t size) { return VX_AllocMemoryOrAbort(size); }
  static void* operator new(size_t size, const char* file, int line) {
    void* p = VX_AllocMemoryDebug(size ? size : 1, file, line);
    if (!p) VX_OutOfMemory(size);
    return p;
  }
  static void* operator new[](size_t size, const char* file, int line) {
    void* p = VX_AllocMemoryDebug(size ? size : 1, file, line);
    if (!p) VX_OutOfMemory(size);
    return p;
  }
  // Placement forms: the class-level operators above hide the global ones.
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void* operator new[](size_t, void* place) noexcept { return place; }

  static void operator delete(void* p) { VX_FreeMemory(p); }
  static void operator delete[](void* p) { VX_FreeMemory(p); }
  static void operator delete(void* p, const char*, int) { VX_FreeMemory(p); }
  static void operator delete[](void* p, const char*, int) { VX_FreeMemory(p); }
  static void operator delete(void*, void*) noexcept {}
  static void operator delete[](void*, void*) noexcept {}
};

// `new VX_NEW T(...)` records the source position through the debug forms.
#define VX_NEW (__FILE__, __LINE__)

// Standard-library allocator over the memory manager, for std containers
// inside the engine.
template <class T>
struct vx_std_allocator {
  typedef T value_type;
  vx_std_allocator() noexcept {}
  template <class U>
  vx_std_allocator(const vx_std_allocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) VX_OutOfMemory(static_cast<size_t>(-1));
    return static_cast<T*>(VX_AllocMemoryOrAbort(n * sizeof(T)));
  }
  void deallocate(T* p, size_t) noexcept { VX_FreeMemory(p); }
  template <class U>
  bool operator==(const vx_std_allocator<U>&) const noexcept {
    return true;
  }
  template <class U>
  bool operator!=(const vx_std_allocator<U>&) const noexcept {
    return false;
  }
};

// ---------------------------------------------------------------------------
// The library context.
// ---------------------------------------------------------------------------
// The objects that the layers above keep in the context. The context only
// stores them: each layer registers how its object is made and released
// (VX_RegisterContextLayer), so the foundation links none of those layers and
// a program has exactly the managers of the layers it links. The names below
// are opaque to the foundation; they type the getters callers use.

// Slots in the order the context makes them; teardown runs backwards.
enum VX_ContextSlot : int {
  VX_CONTEXT_XML,         // no object: points libxml2's allocation at the manager
  VX_CONTEXT_CODEC,       // the codec layer's manager (VX_GetCodecMgr)
  VX_CONTEXT_FONT_MGR,    // the font manager (VX_GetFontMgr)
  VX_CONTEXT_FONT_CACHE,  // the shared font cache (VX_GetFontCache), made on first use
  VX_CONTEXT_PDF,         // the PDF module manager (pdf_module_mgr::Get)
  VX_CONTEXT_SLOT_COUNT
};

// How a layer makes and releases its object. Create may be null (nothing is
// stored, Init still runs); Init runs once the object is stored, since making
// the layer's modules may already reach it through the context.
struct vx_context_layer {
  void* (*Create)();
  void (*Init)(void* object);
  void (*Destroy)(void* object);
  // Made by the first GetLayerObject instead of by vx_context::Create.
  bool bOnFirstUse;
};

// Registers a layer's slot (a static object in the layer's own source calls
// it before main). Registering a slot twice keeps the first registration.
void VX_RegisterContextLayer(VX_ContextSlot slot, const vx_context_layer* layer);

// Registers at load time: VX_CONTEXT_LAYER(VX_CONTEXT_CODEC, kCodecLayer);
struct vx_context_layer_registration {
  vx_context_layer_registration(VX_ContextSlot slot, const vx_context_layer* layer) {
    VX_RegisterContextLayer(slot, layer);
  }
};
#define VX_CONTEXT_LAYER(slot, layer) \
  static const vx_context_layer_registration s_ContextLayer_##slot(slot, &(layer))

// Allocator record for libraries with hooks of the shape (opaque, size...).
// The opaque argument is ignored; the calls reach the current context.
typedef void* (*VX_AllocDebugCallback)(void* opaque, size_t size, const char* file, int line);
typedef void* (*VX_AllocCallback)(void* opaque, size_t size);
typedef void (*VX_FreeCallback)(void* opaque, void* p);

class vx_context {
 public:
  // Builds the context, publishes it as the current one (use count 1) and
  // creates the engine-wide managers. Returns it.
  static vx_context* Create();
  // The current context, or null.
  static vx_context* Get();
  // Makes `ctx` current and, when not null, adds one use. The previously
  // current context is not touched.
  static void Use(vx_context* ctx);
  // Drops one use of the current context; the last use tears it down and
  // leaves no current context. Nothing happens without a current context.
  static void Destroy();

  void InitDefAllocator();

  // Engine-wide managers: each call makes or releases the object of a
  // registered layer; without the layer linked in they do nothing.
  void InitCodecMgr() { MakeLayerObject(VX_CONTEXT_CODEC); }
  void InitFontMgr() { MakeLayerObject(VX_CONTEXT_FONT_MGR); }
  void InitPDFModuleMgr() { MakeLayerObject(VX_CONTEXT_PDF); }
  void DestroyPDFModuleMgr() { ReleaseLayerObject(VX_CONTEXT_PDF); }

  // The object in a slot, made first when its layer makes it on first use;
  // null when the layer is not linked in.
  void* GetLayerObject(VX_ContextSlot slot);
  // Makes the slot's object unless it exists; returns it.
  void* MakeLayerObject(VX_ContextSlot slot);
  // Releases the slot's object through its layer; the slot becomes empty.
  void ReleaseLayerObject(VX_ContextSlot slot);

  vxi_memory_mgr* GetMemoryMgr() const { return m_pMemoryMgr; }
  int GetUseCount() const { return m_nUseCount; }
  // Recursive; the context itself never locks it. The font code does.
  pthread_mutex_t* GetMutex() { return &m_Mutex; }
  void Lock() { pthread_mutex_lock(&m_Mutex); }
  void Unlock() { pthread_mutex_unlock(&m_Mutex); }

  pthread_mutex_t m_Mutex;
  int m_nUseCount;
  vxi_memory_mgr* m_pMemoryMgr;
  VX_AllocDebugCallback m_pAllocDebug;
  VX_AllocCallback m_pAlloc;
  VX_FreeCallback m_pFree;
  void* m_pLayerObjects[VX_CONTEXT_SLOT_COUNT];
  bool m_bLayerMade[VX_CONTEXT_SLOT_COUNT];

 private:
  vx_context();
  ~vx_context();
  vx_context(const vx_context&) = delete;
  vx_context& operator=(const vx_context&) = delete;

  // Makes every registered layer's object that is not made on first use,
  // in slot order.
  void CreateManagers();
  // Releases every slot's object, last slot first.
  void DestroyManagers();

  static vx_context* s_pCurrent;
};

// ---------------------------------------------------------------------------
// Observable: tells its observers that it is being destroyed.
// ---------------------------------------------------------------------------
class Observable {
 public:
  class Observer {
   public:
    virtual ~Observer() {}
    virtual void OnObservableGone() = 0;
  };
  typedef std::set<Observer*, std::less<Observer*>, vx_std_allocator<Observer*> > ObserverSet;

  Observable() {}
  // Calls OnObservableGone on every observer, in ascending address order.
  virtual ~Observable();

  // The observing code fills and empties the set itself.
  void AddObserver(Observer* observer) { m_Observers.insert(observer); }
  void RemoveObserver(Observer* observer) { m_Observers.erase(observer); }
  ObserverSet& GetObservers() { return m_Observers; }

  ObserverSet m_Observers;

 private:
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;
};

#endif  // VX_MEMORY_H
