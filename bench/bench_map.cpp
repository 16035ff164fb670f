// Map insert and lookup figures of the core library's maps, side by side with
// std::unordered_map doing the same work on the same keys. Arguments: the
// number of keys.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "vx/vx_map.h"

namespace {

// Pointer keys: addresses of consecutive 32-byte objects, as engine objects
// laid out by an allocator would give.
struct Object32 {
  char bytes[32];
};

std::vector<void*> PointerKeys(int n) {
  static std::vector<Object32> objects(1 << 16);
  std::vector<void*> keys;
  for (int i = 0; i < n; i++) keys.push_back(&objects[i]);
  return keys;
}

// String keys shaped like PDF names and resource names.
std::vector<std::string> StringKeys(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; i++) keys.push_back("Resource" + std::to_string(i * 7919));
  return keys;
}

void SetCounters(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// --- pointer keys ----------------------------------------------------------

void BM_MapPtrInsert_vx(benchmark::State& state) {
  std::vector<void*> keys = PointerKeys((int)state.range(0));
  for (auto _ : state) {
    vx_ptr2ptr_map m(10);
    for (void* k : keys) m[k] = k;
    benchmark::DoNotOptimize(m.GetCount());
  }
  SetCounters(state);
}

void BM_MapPtrInsert_vx1013(benchmark::State& state) {
  std::vector<void*> keys = PointerKeys((int)state.range(0));
  for (auto _ : state) {
    vx_ptr2ptr_map m(10);
    m.InitHashTable(1013, FALSE);
    for (void* k : keys) m[k] = k;
    benchmark::DoNotOptimize(m.GetCount());
  }
  SetCounters(state);
}

void BM_MapPtrInsert_std(benchmark::State& state) {
  std::vector<void*> keys = PointerKeys((int)state.range(0));
  for (auto _ : state) {
    std::unordered_map<void*, void*> m;
    for (void* k : keys) m[k] = k;
    benchmark::DoNotOptimize(m.size());
  }
  SetCounters(state);
}

void BM_MapPtrLookup_vx(benchmark::State& state) {
  std::vector<void*> keys = PointerKeys((int)state.range(0));
  vx_ptr2ptr_map m(10);
  for (void* k : keys) m[k] = k;
  for (auto _ : state) {
    for (void* k : keys) {
      void* v;
      benchmark::DoNotOptimize(m.Lookup(k, v));
    }
  }
  SetCounters(state);
}

void BM_MapPtrLookup_vx1013(benchmark::State& state) {
  std::vector<void*> keys = PointerKeys((int)state.range(0));
  vx_ptr2ptr_map m(10);
  m.InitHashTable(1013, FALSE);
  for (void* k : keys) m[k] = k;
  for (auto _ : state) {
    for (void* k : keys) {
      void* v;
      benchmark::DoNotOptimize(m.Lookup(k, v));
    }
  }
  SetCounters(state);
}

void BM_MapPtrLookup_std(benchmark::State& state) {
  std::vector<void*> keys = PointerKeys((int)state.range(0));
  std::unordered_map<void*, void*> m;
  for (void* k : keys) m[k] = k;
  for (auto _ : state) {
    for (void* k : keys) benchmark::DoNotOptimize(m.find(k));
  }
  SetCounters(state);
}

// --- string keys -----------------------------------------------------------

void BM_MapStringInsert_vx(benchmark::State& state) {
  std::vector<std::string> keys = StringKeys((int)state.range(0));
  for (auto _ : state) {
    vx_string2ptr_map m(10);
    for (const std::string& k : keys) m[vx_stringc(k.data(), (int)k.size())] = nullptr;
    benchmark::DoNotOptimize(m.GetCount());
  }
  SetCounters(state);
}

void BM_MapStringInsert_std(benchmark::State& state) {
  std::vector<std::string> keys = StringKeys((int)state.range(0));
  for (auto _ : state) {
    std::unordered_map<std::string, void*> m;
    for (const std::string& k : keys) m[k] = nullptr;
    benchmark::DoNotOptimize(m.size());
  }
  SetCounters(state);
}

void BM_MapStringLookup_vx(benchmark::State& state) {
  std::vector<std::string> keys = StringKeys((int)state.range(0));
  vx_string2ptr_map m(10);
  for (const std::string& k : keys) m[vx_stringc(k.data(), (int)k.size())] = nullptr;
  for (auto _ : state) {
    for (const std::string& k : keys) {
      void* v;
      benchmark::DoNotOptimize(m.Lookup(vx_stringc(k.data(), (int)k.size()), v));
    }
  }
  SetCounters(state);
}

void BM_MapStringLookup_std(benchmark::State& state) {
  std::vector<std::string> keys = StringKeys((int)state.range(0));
  std::unordered_map<std::string, void*> m;
  for (const std::string& k : keys) m[k] = nullptr;
  for (auto _ : state) {
    for (const std::string& k : keys) benchmark::DoNotOptimize(m.find(k));
  }
  SetCounters(state);
}

// --- dictionary-sized maps: the compact map against both ---------------------

void BM_MapDictInsert_compact(benchmark::State& state) {
  std::vector<std::string> keys = StringKeys((int)state.range(0));
  for (auto _ : state) {
    vx_compact_string2ptr_map m;
    for (const std::string& k : keys) m.SetAt(vx_stringc(k.data(), (int)k.size()), &m);
    benchmark::DoNotOptimize(m.GetCount());
  }
  SetCounters(state);
}

void BM_MapDictLookup_compact(benchmark::State& state) {
  std::vector<std::string> keys = StringKeys((int)state.range(0));
  vx_compact_string2ptr_map m;
  for (const std::string& k : keys) m.SetAt(vx_stringc(k.data(), (int)k.size()), &m);
  for (auto _ : state) {
    for (const std::string& k : keys) {
      void* v;
      benchmark::DoNotOptimize(m.Lookup(vx_stringc(k.data(), (int)k.size()), v));
    }
  }
  SetCounters(state);
}

}  // namespace

BENCHMARK(BM_MapPtrInsert_vx)->Arg(16)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MapPtrInsert_vx1013)->Arg(16)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MapPtrInsert_std)->Arg(16)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MapPtrLookup_vx)->Arg(16)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MapPtrLookup_vx1013)->Arg(16)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MapPtrLookup_std)->Arg(16)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MapStringInsert_vx)->Arg(4)->Arg(16)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MapStringInsert_std)->Arg(4)->Arg(16)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MapStringLookup_vx)->Arg(4)->Arg(16)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MapStringLookup_std)->Arg(4)->Arg(16)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MapDictInsert_compact)->Arg(4)->Arg(16)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MapDictLookup_compact)->Arg(4)->Arg(16)->Arg(64)->Arg(1024)->Arg(16384);
