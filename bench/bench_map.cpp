// Map insert and lookup figures of the core library's maps, side by side with
// std::unordered_map doing the same work on the same keys. Arguments: the
// number of keys.
//
// Lookups are timed per key over a fixed sample of stored keys taken in a
// shuffled order, so that a large map's figure is a cost per lookup rather
// than a walk through memory in insertion order, and so that a slow table
// still finishes an iteration in bounded time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_check.h"
#include "vx/vx_map.h"

namespace {

// Pointer keys: addresses of consecutive 32-byte objects, as engine objects
// laid out by an allocator would give.
struct Object32 {
  char bytes[32];
};

std::vector<void*> PointerKeys(int n) {
  static std::vector<Object32> objects(1 << 20);
  std::vector<void*> keys;
  for (int i = 0; i < n; i++) keys.push_back(&objects[i]);
  return keys;
}

// Object numbers 1..n as the indirect object table stores them.
std::vector<void*> ObjNumKeys(int n) {
  std::vector<void*> keys;
  for (int i = 1; i <= n; i++) keys.push_back((void*)(VX_UINTPTR)i);
  return keys;
}

// String keys shaped like PDF names and resource names.
std::vector<std::string> StringKeys(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; i++) keys.push_back("Resource" + std::to_string(i * 7919));
  return keys;
}

// Up to 10,000 of the keys, shuffled with a fixed seed.
template <class K>
std::vector<K> LookupSample(const std::vector<K>& keys) {
  std::vector<K> sample = keys;
  std::mt19937 rng(12345);
  std::shuffle(sample.begin(), sample.end(), rng);
  if (sample.size() > 10000) sample.resize(10000);
  return sample;
}

void SetCounters(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SetLookupCounters(benchmark::State& state, size_t lookups) {
  state.SetItemsProcessed(state.iterations() * (int64_t)lookups);
}

// --- pointer keys ----------------------------------------------------------

void BM_MapPtrInsert_vx(benchmark::State& state) {
  std::vector<void*> keys = PointerKeys((int)state.range(0));
  bench_check check(state);
  for (auto _ : state) {
    vx_ptr2ptr_map m(10);
    for (void* k : keys) m[k] = k;
    check.Add(m.GetCount());
  }
  check.Expect(keys.size(), "keys inserted");
  SetCounters(state);
}

void BM_MapPtrInsert_vx1013(benchmark::State& state) {
  std::vector<void*> keys = PointerKeys((int)state.range(0));
  bench_check check(state);
  for (auto _ : state) {
    vx_ptr2ptr_map m(10);
    m.InitHashTable(1013, FALSE);
    for (void* k : keys) m[k] = k;
    check.Add(m.GetCount());
  }
  check.Expect(keys.size(), "keys inserted");
  SetCounters(state);
}

void BM_MapPtrInsert_std(benchmark::State& state) {
  std::vector<void*> keys = PointerKeys((int)state.range(0));
  bench_check check(state);
  for (auto _ : state) {
    std::unordered_map<void*, void*> m;
    for (void* k : keys) m[k] = k;
    check.Add(m.size());
  }
  check.Expect(keys.size(), "keys inserted");
  SetCounters(state);
}

// Lookups in a vx_ptr2ptr_map filled with keys; buckets 0 keeps the
// constructor's initial size.
void PtrLookupVx(benchmark::State& state, const std::vector<void*>& keys, VX_DWORD buckets) {
  vx_ptr2ptr_map m(10);
  if (buckets) m.InitHashTable(buckets, FALSE);
  for (void* k : keys) m[k] = k;
  std::vector<void*> sample = LookupSample(keys);
  bench_check check(state);
  for (auto _ : state) {
    size_t hits = 0;
    for (void* k : sample) {
      void* v;
      hits += m.Lookup(k, v) && v == k;
    }
    check.Add(hits);
  }
  check.Expect(sample.size(), "keys found");
  SetLookupCounters(state, sample.size());
}

void PtrLookupStd(benchmark::State& state, const std::vector<void*>& keys) {
  std::unordered_map<void*, void*> m;
  for (void* k : keys) m[k] = k;
  std::vector<void*> sample = LookupSample(keys);
  bench_check check(state);
  for (auto _ : state) {
    size_t hits = 0;
    for (void* k : sample) hits += m.find(k) != m.end();
    check.Add(hits);
  }
  check.Expect(sample.size(), "keys found");
  SetLookupCounters(state, sample.size());
}

void BM_MapPtrLookup_vx(benchmark::State& state) {
  PtrLookupVx(state, PointerKeys((int)state.range(0)), 0);
}
void BM_MapPtrLookup_vx1013(benchmark::State& state) {
  PtrLookupVx(state, PointerKeys((int)state.range(0)), 1013);
}
void BM_MapPtrLookup_std(benchmark::State& state) {
  PtrLookupStd(state, PointerKeys((int)state.range(0)));
}

// The indirect object table: object numbers in a map set up with 1013
// buckets.
void BM_MapObjNumLookup_vx1013(benchmark::State& state) {
  PtrLookupVx(state, ObjNumKeys((int)state.range(0)), 1013);
}
void BM_MapObjNumLookup_std(benchmark::State& state) {
  PtrLookupStd(state, ObjNumKeys((int)state.range(0)));
}

// --- string keys -----------------------------------------------------------

void BM_MapStringInsert_vx(benchmark::State& state) {
  std::vector<std::string> keys = StringKeys((int)state.range(0));
  bench_check check(state);
  for (auto _ : state) {
    vx_string2ptr_map m(10);
    for (const std::string& k : keys) m[vx_stringc(k.data(), (int)k.size())] = nullptr;
    check.Add(m.GetCount());
  }
  check.Expect(keys.size(), "keys inserted");
  SetCounters(state);
}

void BM_MapStringInsert_std(benchmark::State& state) {
  std::vector<std::string> keys = StringKeys((int)state.range(0));
  bench_check check(state);
  for (auto _ : state) {
    std::unordered_map<std::string, void*> m;
    for (const std::string& k : keys) m[k] = nullptr;
    check.Add(m.size());
  }
  check.Expect(keys.size(), "keys inserted");
  SetCounters(state);
}

void BM_MapStringLookup_vx(benchmark::State& state) {
  std::vector<std::string> keys = StringKeys((int)state.range(0));
  vx_string2ptr_map m(10);
  for (const std::string& k : keys) m[vx_stringc(k.data(), (int)k.size())] = nullptr;
  std::vector<std::string> sample = LookupSample(keys);
  bench_check check(state);
  for (auto _ : state) {
    size_t hits = 0;
    for (const std::string& k : sample) {
      void* v;
      hits += m.Lookup(vx_stringc(k.data(), (int)k.size()), v) != 0;
    }
    check.Add(hits);
  }
  check.Expect(sample.size(), "keys found");
  SetLookupCounters(state, sample.size());
}

void BM_MapStringLookup_std(benchmark::State& state) {
  std::vector<std::string> keys = StringKeys((int)state.range(0));
  std::unordered_map<std::string, void*> m;
  for (const std::string& k : keys) m[k] = nullptr;
  std::vector<std::string> sample = LookupSample(keys);
  bench_check check(state);
  for (auto _ : state) {
    size_t hits = 0;
    for (const std::string& k : sample) hits += m.find(k) != m.end();
    check.Add(hits);
  }
  check.Expect(sample.size(), "keys found");
  SetLookupCounters(state, sample.size());
}

// --- dictionary-sized maps: the compact map against both ---------------------

void BM_MapDictInsert_compact(benchmark::State& state) {
  std::vector<std::string> keys = StringKeys((int)state.range(0));
  bench_check check(state);
  for (auto _ : state) {
    vx_compact_string2ptr_map m;
    for (const std::string& k : keys) m.SetAt(vx_stringc(k.data(), (int)k.size()), &m);
    check.Add(m.GetCount());
  }
  check.Expect(keys.size(), "keys inserted");
  SetCounters(state);
}

void BM_MapDictLookup_compact(benchmark::State& state) {
  std::vector<std::string> keys = StringKeys((int)state.range(0));
  vx_compact_string2ptr_map m;
  for (const std::string& k : keys) m.SetAt(vx_stringc(k.data(), (int)k.size()), &m);
  bench_check check(state);
  for (auto _ : state) {
    size_t hits = 0;
    for (const std::string& k : keys) {
      void* v;
      hits += m.Lookup(vx_stringc(k.data(), (int)k.size()), v) && v == &m;
    }
    check.Add(hits);
  }
  check.Expect(keys.size(), "keys found");
  SetCounters(state);
}

}  // namespace

BENCHMARK(BM_MapPtrInsert_vx)->Arg(16)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MapPtrInsert_vx1013)->Arg(16)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MapPtrInsert_std)->Arg(16)->Arg(1024)->Arg(16384);
// Lookups: small maps, then 10^4, 10^5 and 10^6 keys.
BENCHMARK(BM_MapPtrLookup_vx)->Arg(16)->Arg(1024)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_MapPtrLookup_vx1013)->Arg(16)->Arg(1024)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_MapPtrLookup_std)->Arg(16)->Arg(1024)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_MapObjNumLookup_vx1013)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_MapObjNumLookup_std)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_MapStringInsert_vx)->Arg(4)->Arg(16)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MapStringInsert_std)->Arg(4)->Arg(16)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MapStringLookup_vx)->Arg(4)->Arg(64)->Arg(1024)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_MapStringLookup_std)
    ->Arg(4)
    ->Arg(64)
    ->Arg(1024)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000);
BENCHMARK(BM_MapDictInsert_compact)->Arg(4)->Arg(16)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MapDictLookup_compact)->Arg(4)->Arg(16)->Arg(64)->Arg(1024)->Arg(16384);
