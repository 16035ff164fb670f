// Byte and wide string figures, each beside std::string / std::wstring doing
// the same work.
#include <benchmark/benchmark.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "bench_check.h"
#include "vx/vx_conv.h"
#include "vx/vx_string.h"

namespace {

// 12 characters; sizeof also counts the terminator, hence the - 1 where the length is checked.
const char kPiece[] = "/Type /Page ";

// Building one string from short pieces: the cost per appended piece.
// 256 pieces make a 3 KiB text, 65,536 pieces a 768 KiB one; a string that
// grows by exactly each piece copies its whole text on every append.
void BM_VxStringAppend(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  bench_check check(state);
  for (auto _ : state) {
    // The string starts empty in each iteration, so all of its growth is timed.
    vx_string s;
    for (int i = 0; i < pieces; i++) s += kPiece;
    check.Add(s.GetLength());
  }
  // 16 pieces give 192 characters and 65,536 give 786,432.
  check.Expect(pieces * (sizeof kPiece - 1), "characters");
  // The rate is per piece: it stays level across the Args if an append costs the same at any
  // length, and falls if the text is copied each time.
  state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(BM_VxStringAppend)->Arg(16)->Arg(256)->Arg(65536);

void BM_StdStringAppend(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  bench_check check(state);
  for (auto _ : state) {
    std::string s;
    for (int i = 0; i < pieces; i++) s += kPiece;
    check.Add(s.size());
  }
  check.Expect(pieces * (sizeof kPiece - 1), "characters");
  state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(BM_StdStringAppend)->Arg(16)->Arg(256)->Arg(65536);

// Also 12 characters, so the piece counts match the byte string runs; with a four-byte wchar_t the
// longest text is 3 MiB.
const wchar_t kWidePiece[] = L"Visit date: ";

void BM_VxWStringAppend(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  bench_check check(state);
  for (auto _ : state) {
    vx_wstring s;
    for (int i = 0; i < pieces; i++) s += kWidePiece;
    check.Add(s.GetLength());
  }
  // wcslen runs here after the loop, outside the timing.
  check.Expect(pieces * wcslen(kWidePiece), "characters");
  state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(BM_VxWStringAppend)->Arg(16)->Arg(256)->Arg(65536);

void BM_StdWStringAppend(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  bench_check check(state);
  for (auto _ : state) {
    std::wstring s;
    for (int i = 0; i < pieces; i++) s += kWidePiece;
    check.Add(s.size());
  }
  check.Expect(pieces * wcslen(kWidePiece), "characters");
  state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(BM_StdWStringAppend)->Arg(16)->Arg(256)->Arg(65536);

// Comparing equal-prefix keys, as map lookups do.
void BM_VxStringCompare(benchmark::State& state) {
  // The keys agree in their first 39 characters and then differ at B against O, so an ordering has
  // to read through the whole prefix. Their lengths are 43 and 46, so equality can be settled by
  // length alone.
  vx_string a("/Resources/Font/F12/BaseFont/Helvetica-Bold");
  vx_string b("/Resources/Font/F12/BaseFont/Helvetica-Oblique");
  bench_check check(state);
  for (auto _ : state) {
    // The first test is true for these keys, so && goes on to the second and both comparisons are
    // timed.
    check.Add(a.Compare(b) < 0 && !(a == b));
  }
  check.Expect(1, "order of the keys");
}
BENCHMARK(BM_VxStringCompare);

void BM_StdStringCompare(benchmark::State& state) {
  std::string a("/Resources/Font/F12/BaseFont/Helvetica-Bold");
  std::string b("/Resources/Font/F12/BaseFont/Helvetica-Oblique");
  bench_check check(state);
  for (auto _ : state) {
    check.Add(a.compare(b) < 0 && !(a == b));
  }
  check.Expect(1, "order of the keys");
}
BENCHMARK(BM_StdStringCompare);

// Copying a 1 KiB string (shared block vs. deep copy).
void BM_VxStringCopy(benchmark::State& state) {
  // The temporary std::string lives until the end of this statement, long enough for the
  // constructor to read it.
  vx_string src(std::string(1024, 'x').c_str());
  bench_check check(state);
  for (auto _ : state) {
    // The copy is also destroyed in each iteration, so the time covers both ends of its life.
    vx_string copy(src);
    check.Add(copy.GetLength());
  }
  check.Expect(1024, "characters");
}
BENCHMARK(BM_VxStringCopy);

void BM_StdStringCopy(benchmark::State& state) {
  // 1024 characters are far beyond the small-string buffer, so each copy allocates and frees
  // memory.
  std::string src(1024, 'x');
  bench_check check(state);
  for (auto _ : state) {
    std::string copy(src);
    check.Add(copy.size());
  }
  check.Expect(1024, "characters");
}
BENCHMARK(BM_StdStringCopy);

// A typical object header line.
void BM_VxStringFormat(benchmark::State& state) {
  // Kept outside the loop, as in the std::string version, so each round replaces the text of the
  // one before.
  vx_string s;
  bench_check check(state);
  for (auto _ : state) {
    s.Format("%d %d obj\r\n<< /Length %d /Name (%s) >>", 12, 0, 4096, "Helvetica");
    check.Add(s.GetLength());
  }
  check.ExpectSame("characters");
}
BENCHMARK(BM_VxStringFormat);

void BM_StdStringFormat(benchmark::State& state) {
  std::string s;
  bench_check check(state);
  for (auto _ : state) {
    char buf[256];
    int n = snprintf(buf, sizeof(buf), "%d %d obj\r\n<< /Length %d /Name (%s) >>", 12, 0, 4096,
                     "Helvetica");
    // n is 46 here, well below 256, so nothing was cut off and the assigned length lies within
    // what was written.
    s.assign(buf, static_cast<size_t>(n));
    check.Add(s.size());
  }
  check.ExpectSame("characters");
}
BENCHMARK(BM_StdStringFormat);

void BM_VxStringFromFloat(benchmark::State& state) {
  float v = 0.0f;
  bench_check check(state);
  for (auto _ : state) {
    vx_string s = vx_string::FromFloat(v);
    // The length of the text changes with v, so the check is just that something was written.
    check.Add(!s.IsEmpty());
    // A new value each time (0, 1.37, 2.74) keeps the conversion from repeating one number.
    v += 1.37f;
  }
  check.Expect(1, "numbers written");
}
BENCHMARK(BM_VxStringFromFloat);

void BM_StdStringFromFloat(benchmark::State& state) {
  float v = 0.0f;
  bench_check check(state);
  for (auto _ : state) {
    char buf[64];
    // %g keeps six significant digits and turns to an exponent for large values, so 64 bytes are
    // ample.
    int n = snprintf(buf, sizeof(buf), "%g", v);
    std::string s(buf, static_cast<size_t>(n));
    check.Add(!s.empty());
    v += 1.37f;
  }
  check.Expect(1, "numbers written");
}
BENCHMARK(BM_StdStringFromFloat);

// UTF-8 decoding of mixed Latin and CJK text into a wide string.
std::string MixedUtf8() {
  std::string s;
  // Each round adds 22 bytes for 16 characters, three of them ideographs of three bytes, giving
  // 1408 bytes and 1024 characters. The space after \x85 matters: a hex escape takes in as many
  // hex digits as follow, and the d and a of "date" are hex digits.
  for (int i = 0; i < 64; i++) s += "Visit \xe5\x8f\x97\xe8\xaf\x95\xe8\x80\x85 date: ";
  return s;
}

void BM_VxWStringFromUTF8(benchmark::State& state) {
  std::string text = MixedUtf8();
  bench_check check(state);
  for (auto _ : state) {
    // The length passed is in bytes, not characters.
    vx_wstring w = vx_wstring::FromUTF8(text.c_str(), static_cast<int>(text.size()));
    check.Add(w.GetLength());
  }
  check.ExpectSame("characters");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_VxWStringFromUTF8);

void BM_StdWStringFromUTF8(benchmark::State& state) {
  // mbstowcs under a UTF-8 locale does the same work.
  std::string text = MixedUtf8();
  // This changes the locale of the whole process, so it is set once before the loop and put back
  // after it.
  setlocale(LC_CTYPE, "C.UTF-8");
  bench_check check(state);
  for (auto _ : state) {
    // A character takes at least one byte, so the byte count is always enough room; filling it
    // with zeros is part of the time.
    std::wstring w(text.size(), L'\0');
    size_t n = mbstowcs(&w[0], text.c_str(), w.size());
    // mbstowcs returns (size_t)-1 for a sequence it cannot convert, and resizing to that would
    // throw; such a result becomes an empty string instead.
    w.resize(n == static_cast<size_t>(-1) ? 0 : n);
    check.Add(w.size());
  }
  check.ExpectSame("characters");
  // "C" is the locale a program starts in, so later benchmarks run as if this one had not.
  setlocale(LC_CTYPE, "C");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_StdWStringFromUTF8);

}  // namespace
