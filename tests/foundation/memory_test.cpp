/*
 * Covers the process-wide context and its layers, the allocation functions that go through the
 * context's memory manager, and the notifications an Observable sends when it is destroyed. The
 * current context is shared state, so a test that creates one in this process also releases it,
 * and some tests assert at the start that none is current. Tests that install their own manager
 * put the original back before Destroy; the death tests need not, since they run in a child
 * process. The fake layers write to one global event log, which the layer tests clear before they
 * create a context.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vx/vx_memory.h"
#include "vx/vx_string.h"

namespace {

// Counts the calls that reach the manager.
class CountingMemoryMgr : public vx_default_memory_mgr {
 public:
  // Counts first, then lets the default manager do the work, so the blocks are real and can be
  // used and freed as usual.
  void* Alloc(unsigned long size) override {
    allocs++;
    return vx_default_memory_mgr::Alloc(size);
  }
  void* AllocDebug(unsigned long size, const char* file, int line) override {
    debugAllocs++;
    // Only the pointer is stored, so it stays readable as long as the caller's string does.
    lastFile = file;
    lastLine = line;
    return vx_default_memory_mgr::AllocDebug(size, file, line);
  }
  void Free(void* p) override {
    frees++;
    vx_default_memory_mgr::Free(p);
  }
  int allocs = 0;
  int debugAllocs = 0;
  int frees = 0;
  const char* lastFile = nullptr;
  int lastLine = 0;
};

// Deriving from vx_object is what sends new and delete of this type to the context's manager. The
// initial value shows that the constructor ran on the block.
struct Widget : vx_object {
  int value = 7;
};

TEST(Context, DestroyWithoutContextDoesNothing) {
  ASSERT_EQ(vx_context::Get(), nullptr);
  vx_context::Destroy();
  EXPECT_EQ(vx_context::Get(), nullptr);
}

TEST(Context, UseCountKeepsTheContextAlive) {
  vx_context* ctx = vx_context::Create();
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(vx_context::Get(), ctx);
  EXPECT_EQ(ctx->GetUseCount(), 1);
  EXPECT_NE(ctx->GetMemoryMgr(), nullptr);
  // Use raises the count from 1 to 2, so the first Destroy below only brings it back to 1 and the
  // second one ends the context.
  vx_context::Use(vx_context::Get());
  EXPECT_EQ(ctx->GetUseCount(), 2);
  vx_context::Destroy();
  // Still current and fully alive: allocation, the mutex and the callbacks.
  EXPECT_EQ(vx_context::Get(), ctx);
  void* p = VX_AllocMemory(32);
  ASSERT_NE(p, nullptr);
  VX_FreeMemory(p);
  // A mutex that is not recursive would hang on the second Lock from the same thread.
  ctx->Lock();
  ctx->Lock();  // recursive
  ctx->Unlock();
  ctx->Unlock();
  void* q = ctx->m_pAlloc(nullptr, 8);
  ASSERT_NE(q, nullptr);
  ctx->m_pFree(nullptr, q);
  vx_context::Destroy();
  EXPECT_EQ(vx_context::Get(), nullptr);
}

// Layers register their objects with the context; this binary links the
// foundation alone, so only the fake layers below exist.
std::vector<std::string> g_LayerEvents;

void* CreateFakeFontMgr() {
  g_LayerEvents.push_back("create font manager");
  return new int(1);
}
void InitFakeFontMgr(void* object) {
  // Stored before Init, so the layer's modules can reach it.
  g_LayerEvents.push_back(vx_context::Get()->GetLayerObject(VX_CONTEXT_FONT_MGR) == object
                              ? "init stored"
                              : "init unstored");
}
void DestroyFakeFontMgr(void* object) {
  g_LayerEvents.push_back("destroy font manager");
  delete static_cast<int*>(object);
}
void* CreateFakeFontCache() {
  g_LayerEvents.push_back("create font cache");
  return new int(2);
}
void DestroyFakeFontCache(void* object) {
  g_LayerEvents.push_back("destroy font cache");
  delete static_cast<int*>(object);
}
// The last field picks when the object is made: false means during Create, true means at the first
// GetLayerObject. The Init entry may be null, as the font cache shows.
const vx_context_layer kFakeFontMgr = {CreateFakeFontMgr, InitFakeFontMgr, DestroyFakeFontMgr,
                                       false};
const vx_context_layer kFakeFontCache = {CreateFakeFontCache, nullptr, DestroyFakeFontCache, true};
VX_CONTEXT_LAYER(VX_CONTEXT_FONT_MGR, kFakeFontMgr);
VX_CONTEXT_LAYER(VX_CONTEXT_FONT_CACHE, kFakeFontCache);

TEST(Context, LayersAreMadeInOrderAndReleasedBackwards) {
  // The layers are registered for the whole program, so contexts created by other tests log events
  // too.
  g_LayerEvents.clear();
  vx_context* ctx = vx_context::Create();
  // Layers that are not linked into this program leave their slots empty.
  EXPECT_EQ(ctx->GetLayerObject(VX_CONTEXT_CODEC), nullptr);
  EXPECT_EQ(ctx->GetLayerObject(VX_CONTEXT_PDF), nullptr);
  EXPECT_NE(ctx->GetLayerObject(VX_CONTEXT_FONT_MGR), nullptr);
  // The font cache is made on first use, once.
  EXPECT_EQ((std::vector<std::string>{"create font manager", "init stored"}), g_LayerEvents);
  // The first lookup makes the cache and the second must return the same pointer, so the log below
  // holds a single "create font cache".
  void* cache = ctx->GetLayerObject(VX_CONTEXT_FONT_CACHE);
  EXPECT_NE(cache, nullptr);
  EXPECT_EQ(cache, ctx->GetLayerObject(VX_CONTEXT_FONT_CACHE));
  vx_context::Destroy();
  EXPECT_EQ((std::vector<std::string>{"create font manager", "init stored", "create font cache",
                                      "destroy font cache", "destroy font manager"}),
            g_LayerEvents);
  // A new context makes its own objects again.
  g_LayerEvents.clear();
  // Nobody asks this context for the cache, so neither its creation nor its destruction is logged.
  vx_context::Create();
  vx_context::Destroy();
  EXPECT_EQ(
      (std::vector<std::string>{"create font manager", "init stored", "destroy font manager"}),
      g_LayerEvents);
}

TEST(Context, AnUnusedLazyLayerIsNeverMade) {
  g_LayerEvents.clear();
  vx_context::Create();
  vx_context::Destroy();
  for (const std::string& e : g_LayerEvents) EXPECT_NE(e, "create font cache");
}

TEST(Context, AllocationsReachTheCurrentManager) {
  vx_context* ctx = vx_context::Create();
  vxi_memory_mgr* original = ctx->m_pMemoryMgr;
  // This manager lives on the stack, so the context must stop pointing to it before the test
  // returns.
  CountingMemoryMgr counting;
  ctx->m_pMemoryMgr = &counting;

  Widget* w = new Widget;
  EXPECT_EQ(w->value, 7);
  delete w;
  Widget* arr = new Widget[3];
  delete[] arr;
  Widget* dbg = new VX_NEW Widget;
  // VX_NEW records the line of the new expression. The check has to stay directly below it, or the
  // "- 1" no longer matches.
  EXPECT_EQ(counting.lastLine, __LINE__ - 1);
  delete dbg;
  void* raw = ctx->m_pAllocDebug(nullptr, 4, "file.cpp", 12);
  EXPECT_EQ(counting.lastLine, 12);
  ctx->m_pFree(nullptr, raw);

  // Plain allocations are the single Widget and the array; debug ones are the VX_NEW Widget and
  // the raw block. Their four releases arrive through the same Free.
  EXPECT_EQ(counting.allocs, 2);
  EXPECT_EQ(counting.debugAllocs, 2);
  EXPECT_EQ(counting.frees, 4);

  ctx->m_pMemoryMgr = original;
  vx_context::Destroy();
}

TEST(Memory, WorksWithoutAContext) {
  ASSERT_EQ(vx_context::Get(), nullptr);
  void* p = VX_AllocMemory(16);
  ASSERT_NE(p, nullptr);
  p = VX_ReallocMemory(p, 64);
  ASSERT_NE(p, nullptr);
  VX_FreeMemory(p);
  VX_FreeMemory(nullptr);
  Widget* w = new Widget;
  delete w;
}

TEST(Memory, ArrayAllocationRefusesOverflow) {
  // The product is about twice what size_t can hold, so it has to be refused before any block is
  // requested. The 4 by 4 call shows that ordinary sizes pass.
  EXPECT_EQ(VX_AllocMemoryArray(static_cast<size_t>(-1) / 2, 4), nullptr);
  void* p = VX_AllocMemoryArray(4, 4);
  ASSERT_NE(p, nullptr);
  VX_FreeMemory(p);
}

// A manager whose allocations always fail.
class FailingMemoryMgr : public vx_default_memory_mgr {
 public:
  void* Alloc(unsigned long) override { return nullptr; }
  void* AllocDebug(unsigned long, const char*, int) override { return nullptr; }
  void* Realloc(void*, unsigned long) override { return nullptr; }
};

// The statements run in a child process, so the context and failing manager they leave behind do
// not reach other tests. The DeathTest suffix makes googletest run this suite first.
TEST(MemoryDeathTest, FailedAllocationEndsWithAMessageInsteadOfWritingThroughNull) {
  EXPECT_DEATH(
      {
        vx_context* ctx = vx_context::Create();
        ctx->m_pMemoryMgr = new FailingMemoryMgr;
        vx_string s("text that needs a block");
      },
      "out of memory: an allocation of [0-9]+ bytes failed");
  EXPECT_DEATH(
      {
        vx_context* ctx = vx_context::Create();
        ctx->m_pMemoryMgr = new FailingMemoryMgr;
        new Widget;
      },
      "out of memory");
}

TEST(Memory, PlainAllocationReportsFailureAsNull) {
  vx_context* ctx = vx_context::Create();
  vxi_memory_mgr* original = ctx->m_pMemoryMgr;
  FailingMemoryMgr failing;
  ctx->m_pMemoryMgr = &failing;
  // Unlike vx_string and new above, the raw functions hand the failure back, so their callers have
  // to check for null.
  EXPECT_EQ(VX_AllocMemory(16), nullptr);
  EXPECT_EQ(VX_AllocMemoryArray(4, 4), nullptr);
  ctx->m_pMemoryMgr = original;
  vx_context::Destroy();
}

TEST(Memory, StdAllocatorRoutesThroughTheManager) {
  // Growing one element at a time makes the vector move to larger blocks repeatedly, and the last
  // value must come through.
  std::vector<int, vx_std_allocator<int> > v;
  for (int i = 0; i < 100; i++) v.push_back(i);
  EXPECT_EQ(v[99], 99);
}

// --- Observable --------------------------------------------------------------

struct Recorder : Observable::Observer {
  explicit Recorder(std::vector<const Recorder*>* log) : log(log) {}
  void OnObservableGone() override { log->push_back(this); }
  std::vector<const Recorder*>* log;
};

TEST(Observable, NotifiesEachObserverOnceInAddressOrder) {
  std::vector<const Recorder*> log;
  Recorder r[3] = {Recorder(&log), Recorder(&log), Recorder(&log)};
  {
    Observable o;
    // Added out of order, with r[0] twice. Array elements have rising addresses, so the expected
    // order is r[0], r[1], r[2], with one call for r[0].
    o.AddObserver(&r[2]);
    o.AddObserver(&r[0]);
    o.AddObserver(&r[1]);
    o.AddObserver(&r[0]);
  }
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], &r[0]);
  EXPECT_EQ(log[1], &r[1]);
  EXPECT_EQ(log[2], &r[2]);
}

TEST(Observable, WithoutObserversNotifiesNothing) {
  std::vector<const Recorder*> log;
  Recorder r(&log);
  {
    Observable o;
    o.AddObserver(&r);
    o.RemoveObserver(&r);
  }
  EXPECT_TRUE(log.empty());
}

// An observer that unregisters itself and a sibling while being notified.
struct SelfRemover : Observable::Observer {
  void OnObservableGone() override {
    calls++;
    // Runs while the Observable is being destroyed, so its notification loop has to cope with
    // entries leaving the set under it.
    owner->RemoveObserver(this);
    if (other) owner->RemoveObserver(other);
  }
  Observable* owner = nullptr;
  Observable::Observer* other = nullptr;
  int calls = 0;
};

TEST(Observable, ObserversMayUnregisterDuringNotification) {
  SelfRemover a, b;
  Observable* o = new Observable;
  a.owner = b.owner = o;
  a.other = &b;
  b.other = &a;
  o->AddObserver(&a);
  o->AddObserver(&b);
  delete o;
  // Whichever observer is called first removes both, yet the other still gets its call:
  // unregistering at this stage does not cancel a notification.
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
}

}  // namespace
