// Small utilities: log line, colour conversions, hashes, folder listing,
// random numbers, private data, base64 and the MD5 digest string.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"
#include "vx/vx_util.h"

namespace {

// ------------------------------------------------------------------ log

TEST(Log, LongOutputIsCutToTheLineBuffer) {
  // At 5000 characters the argument overfills both buffer sizes tested here, so the output length
  // shows the buffer's size and not the argument's.
  std::string big(5000, 'x');
  struct Case {
    const char* format;
    size_t expected;  // characters written before the line end
  } cases[] = {
      {"%s", 511},  // short format: the 512-byte buffer
      {"ab %d", 4},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    // The format decides the type of the variadic argument: "%s" must get a pointer and "%d" an
    // int, so one shared call would not do.
    if (std::string(c.format) == "%s")
      VX_Log(c.format, big.c_str());
    else
      VX_Log(c.format, 7);
    std::string out = testing::internal::GetCapturedStdout();
    // The extra 1 is the line end. A 512-byte buffer keeps one byte for the terminator, leaving
    // 511 characters; "ab 7" is 4.
    EXPECT_EQ(c.expected + 1, out.size()) << c.format;
    EXPECT_EQ('\n', out.back());
  }
  // A long format gets its length + 256 bytes.
  std::string fmt(300, 'f');
  fmt += "%s";
  testing::internal::CaptureStdout();
  VX_Log(fmt.c_str(), big.c_str());
  std::string out = testing::internal::GetCapturedStdout();
  // The format is 302 characters, so the buffer is 558 bytes: 557 characters after the terminator
  // is taken off, then 1 for the line end, giving 558.
  EXPECT_EQ(fmt.size() + 256 - 1 + 1, out.size());
}

// ------------------------------------------------------------------ colour

// The generated lattice as committed, read back from the source tree.
std::vector<int> ReadLattice() {
  std::string text;
  std::string path = vxtest::DataDir() + "/../../src/foundation/vx_cmyk_table.inc";
  // An ASSERT macro cannot be used in a function that returns a value. After a failed read the
  // vector comes back empty, and the size assertion in each caller stops that test before it
  // indexes anything.
  EXPECT_TRUE(vxtest::ReadFile(path, &text)) << path;
  std::vector<int> values;
  size_t i = 0;
  while (i < text.size()) {
    // Comments are skipped whole, since digits inside them would otherwise be counted as table
    // values. The index stops on the newline, which the next round steps over.
    if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    // strtol starts on a digit, so it consumes at least one character and the loop moves on.
    // Everything else, including a minus sign, is treated as a separator.
    if (isdigit(static_cast<unsigned char>(text[i]))) {
      char* end = nullptr;
      values.push_back(int(strtol(text.c_str() + i, &end, 10)));
      i = size_t(end - text.c_str());
    } else {
      ++i;
    }
  }
  return values;
}

TEST(CmykLattice, HoldsThePressRowsAndIsReproducible) {
  std::vector<int> grid = ReadLattice();
  // Nine nodes on each of four ink axes, three channels per node: 19683 values. The indexing below
  // relies on this size.
  ASSERT_EQ(9u * 9 * 9 * 9 * 3, grid.size());
  struct Row {
    int c, m, y, k, r, g, b;
  } rows[] = {
      {0, 0, 0, 0, 255, 255, 255}, {8, 0, 0, 0, 0, 174, 239}, {0, 8, 0, 0, 237, 0, 140},
      {0, 0, 8, 0, 255, 241, 0},   {0, 0, 0, 8, 34, 30, 31},  {0, 0, 0, 4, 147, 149, 152},
      {4, 4, 4, 4, 82, 74, 71},    {8, 8, 8, 8, 0, 0, 0},
  };
  for (const Row& row : rows) {
    // K varies fastest and C slowest. Row {4, 4, 4, 4} is node 2916 + 324 + 36 + 4 = 3280, so its
    // red value is at 9840 and green and blue follow.
    size_t off = 3 * (729 * row.c + 81 * row.m + 9 * row.y + row.k);
    EXPECT_EQ(row.r, grid[off]) << row.c << row.m << row.y << row.k;
    EXPECT_EQ(row.g, grid[off + 1]) << row.c << row.m << row.y << row.k;
    EXPECT_EQ(row.b, grid[off + 2]) << row.c << row.m << row.y << row.k;
  }
  // More ink never gives a lighter colour along any axis.
  for (int node = 0; node < 6561; ++node) {
    // Splits the node number into its base-9 digits in C, M, Y, K order, the reverse of the offset
    // formula above: 3280 gives 4, 4, 4, 4.
    int idx[4] = {node / 729, node / 81 % 9, node / 9 % 9, node % 9};
    static const int kStride[4] = {729, 81, 9, 1};
    for (int a = 0; a < 4; ++a) {
      // The last node of an axis has no heavier neighbour. Adding the stride there would land in a
      // different row or past the end of the table.
      if (idx[a] == 8) continue;
      for (int ch = 0; ch < 3; ++ch)
        ASSERT_LE(grid[3 * (node + kStride[a]) + ch], grid[3 * node + ch]) << node << " axis " << a;
    }
  }
  // The committed table is what the generator makes.
  if (vxtest::RequireTool("python3")) {
    std::string generated, committed;
    std::string src = vxtest::DataDir() + "/../..";
    ASSERT_EQ(0,
              vxtest::RunCommand("python3 " + vxtest::ShellQuote(src + "/tools/gen_cmyk_table.py"),
                                 &generated));
    ASSERT_TRUE(vxtest::ReadFile(src + "/src/foundation/vx_cmyk_table.inc", &committed));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both complete files, as
    // EXPECT_EQ would.
    EXPECT_TRUE(generated == committed) << "regenerate src/foundation/vx_cmyk_table.inc";
  }
}

// Rows converted through the colour cache give each pixel what the
// single-pixel conversion gives: fresh colours, repeats, colours that
// share a cache slot and then come back, no ink, and a wider pixel step.
TEST(CmykToRgb, RowsMatchSinglePixels) {
  std::mt19937 rng(7);
  std::vector<uint8_t> random_row(20000 * 4);
  for (uint8_t& v : random_row) v = (uint8_t)rng();
  std::vector<uint8_t> repeats;
  for (int i = 0; i < 3000; i++) {
    // Integer division holds one colour for 500 pixels at a time: C is 0 and Y 255 for the first
    // run, C 40 and Y 254 for the second, up to C 200 and Y 250 in the sixth.
    const uint8_t pixel[4] = {(uint8_t)(i / 500 * 40), 30, (uint8_t)(255 - i / 500), 5};
    repeats.insert(repeats.end(), pixel, pixel + 4);
  }
  // Every value of every channel alone, so that most slots get reused by
  // other colours before the earlier ones come back.
  std::vector<uint8_t> sweep;
  for (int pass = 0; pass < 2; pass++)
    for (int channel = 0; channel < 4; channel++)
      for (int v = 0; v < 256; v++) {
        uint8_t pixel[4] = {0, 0, 0, 0};
        pixel[channel] = (uint8_t)v;
        sweep.insert(sweep.end(), pixel, pixel + 4);
      }
  struct row_case {
    const char* what;
    std::vector<uint8_t> cmyk;
    // Bytes from one output pixel to the next; 3 is packed BGR, 4 leaves a spare byte after each
    // pixel.
    int step;
  } cases[] = {
      {"random", random_row, 3},         {"repeats", repeats, 3},
      {"channel sweep twice", sweep, 3}, {"no ink", std::vector<uint8_t>(64, 0), 3},
      {"four-byte step", random_row, 4}, {"random again", random_row, 3},
  };
  // The random row is converted again at the end, after the other colours, so a stale result kept
  // from an earlier row would show up as a wrong pixel.
  for (const row_case& c : cases) {
    SCOPED_TRACE(c.what);
    const int pixels = (int)c.cmyk.size() / 4;
    // The 0xAB fill makes stray writes visible: with a step of 4, the fourth byte of each pixel
    // has to keep this value.
    std::vector<uint8_t> got((size_t)pixels * c.step, 0xAB);
    vx_cmyk_row_to_bgr(got.data(), c.step, c.cmyk.data(), pixels);
    int wrong = 0;
    for (int i = 0; i < pixels; i++) {
      const uint8_t* p = &c.cmyk[(size_t)i * 4];
      int r, g, b;
      vx_cmyk_to_srgb_adobe_1(p[0], p[1], p[2], p[3], r, g, b);
      const uint8_t* d = &got[(size_t)i * c.step];
      // The row is stored blue first, while the single-pixel call returns red first. Counting bad
      // pixels gives one failure per case instead of up to 20000 messages.
      wrong += d[0] != b || d[1] != g || d[2] != r || (c.step == 4 && d[3] != 0xAB);
    }
    EXPECT_EQ(0, wrong);
  }
}

// Nodes are 32 ink units apart, so 128 falls exactly on node 4 and has to return the stored row
// without any interpolation.
TEST(CmykToRgb, TableConversionAtNodesAndBetweenThem) {
  std::vector<int> grid = ReadLattice();
  ASSERT_EQ(9u * 9 * 9 * 9 * 3, grid.size());
  struct Case {
    int c, m, y, k, r, g, b;
  } cases[] = {
      {0, 0, 0, 0, 255, 255, 255},
      {0, 0, 0, 128, 147, 149, 152},
      {128, 128, 128, 128, 82, 74, 71},
  };
  for (const Case& t : cases) {
    int r, g, b;
    vx_cmyk_to_srgb_adobe_1(t.c, t.m, t.y, t.k, r, g, b);
    EXPECT_EQ(t.r, r);
    EXPECT_EQ(t.g, g);
    EXPECT_EQ(t.b, b);
  }
  // Half-way between nodes 0 and 1 of one axis: the mean of the two nodes.
  static const int kStride[4] = {729, 81, 9, 1};
  for (int a = 0; a < 4; ++a) {
    int ink[4] = {0, 0, 0, 0};
    // 16 is half of the 32-unit spacing, so both neighbouring nodes weigh the same. The expected
    // mean uses integer division and therefore rounds down.
    ink[a] = 16;
    int out[3];
    vx_cmyk_to_srgb_adobe_1(ink[0], ink[1], ink[2], ink[3], out[0], out[1], out[2]);
    for (int ch = 0; ch < 3; ++ch)
      EXPECT_EQ((grid[ch] + grid[3 * kStride[a] + ch]) / 2, out[ch])
          << "axis " << a << " channel " << ch;
  }
  // Full ink is one step short of the last node: close to it, never wrapped.
  int r, g, b;
  // 255 / 32 is 7 with 31 left over, so the result is 31/32 of the way from node 7 to node 8. Node
  // 8 is pure black, hence the small allowance.
  vx_cmyk_to_srgb_adobe_1(255, 255, 255, 255, r, g, b);
  EXPECT_LE(r, 3);
  EXPECT_LE(g, 3);
  EXPECT_LE(b, 3);
  float fr, fg, fb;
  // The float form takes inks from 0 to 1. 128/255 corresponds to ink 128, so node 4 of the K axis
  // is expected again, scaled to 0..1.
  vx_cmyk_to_srgb_adobe(0, 0, 0, 128 / 255.0f, fr, fg, fb);
  EXPECT_FLOAT_EQ(147 / 255.0f, fr);
  EXPECT_FLOAT_EQ(152 / 255.0f, fb);
}

TEST(ColourConversions, SimpleFormulas) {
  int r, g, b;
  // Each channel is 255 minus its ink minus black, held at 0: red is 255 - 300, which becomes 0,
  // and green and blue are 255 - 100 = 155.
  vx_cmyk_to_srgb_1(200, 0, 0, 100, r, g, b);
  EXPECT_EQ(0, r);
  EXPECT_EQ(155, g);
  EXPECT_EQ(155, b);
  float fr, fg, fb;
  // The same formula on a 0..1 scale: red 1 - 0.5, green 1 - 0.75, and blue 1 - 1.25 held at 0.
  vx_cmyk_to_srgb(0.25f, 0.5f, 1.0f, 0.25f, fr, fg, fb);
  EXPECT_FLOAT_EQ(0.5f, fr);
  EXPECT_FLOAT_EQ(0.25f, fg);
  EXPECT_FLOAT_EQ(0.0f, fb);
  float c, m, y, k;
  vx_srgb_to_cmyk(1, 0.5f, 0, c, m, y, k);
  EXPECT_FLOAT_EQ(0, c);
  EXPECT_FLOAT_EQ(0.5f, m);
  EXPECT_FLOAT_EQ(1, y);
  EXPECT_FLOAT_EQ(0, k);
  // Black is the smallest of the three complements 0.8, 0.6 and 0.7, which is 0.6.
  vx_srgb_to_cmyk(0.2f, 0.4f, 0.3f, c, m, y, k);
  EXPECT_FLOAT_EQ(0.6f, k);
  EXPECT_FLOAT_EQ(0.8f, c);  // not reduced by k
}

TEST(ColourConversions, XyzToSrgb) {
  struct Case {
    float x, y, z, r, g, b;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},
      {0.9505f, 1.0f, 1.089f, 1, 1, 1},  // D65 white
      {-1, -1, -1, 0, 0, 0},             // clamped
      {5, 5, 5, 1, 1, 1},
  };
  for (const Case& t : cases) {
    float r, g, b;
    vx_xyz_to_srgb(t.x, t.y, t.z, r, g, b);
    // The tolerance is one and a half 8-bit levels, enough for rounding in the matrix and the
    // transfer curve.
    EXPECT_NEAR(t.r, r, 1.5 / 255) << t.x;
    EXPECT_NEAR(t.g, g, 1.5 / 255) << t.x;
    EXPECT_NEAR(t.b, b, 1.5 / 255) << t.x;
  }
  // A linear 18% grey encodes near sRGB 118.
  float r, g, b;
  // Scaling the white point by 0.18 keeps the colour neutral. The sRGB curve gives 1.055 *
  // 0.18^(1/2.4) - 0.055, about 0.461, or 117.6 of 255.
  vx_xyz_to_srgb(0.18f * 0.9505f, 0.18f, 0.18f * 1.089f, r, g, b);
  EXPECT_NEAR(118 / 255.0, g, 2.0 / 255);
}

// ------------------------------------------------------------------ hashes

TEST(HashCode, ByteAndWideStrings) {
  // The byte hash multiplies by 31 and adds the next character; a length of -1 reads up to the
  // terminator. Bytes count as signed, so 0xE9 adds -23 and the result wraps to 32 bits. Folding
  // makes "AB" hash like "ab".
  struct Case {
    const char* text;
    int len;
    VX_BOOL fold;
    VX_DWORD hash;
  } cases[] = {
      {"ab", -1, FALSE, 97 * 31 + 98},
      {"AB", -1, TRUE, 97 * 31 + 98},
      {"AB", -1, FALSE, 65 * 31 + 66},
      {"abc", 2, FALSE, 97 * 31 + 98},
      {"abc", 0, FALSE, 0},
      {"\xE9", -1, FALSE, static_cast<VX_DWORD>(-23)},
      {"a\xE9", -1, FALSE, static_cast<VX_DWORD>(97 * 31 - 23)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.hash, VX_HashCode_String_GetA(c.text, c.len, c.fold)) << c.text;
  // The wide form uses the multiplier 1313 instead of 31, so the same text hashes differently in
  // the two forms: "ab" is 127459 here and 3105 above.
  EXPECT_EQ(97u * 1313 + 98, VX_HashCode_String_GetW(L"ab", -1, FALSE));
  EXPECT_EQ(97u * 1313 + 98, VX_HashCode_String_GetW(L"AB", -1, TRUE));
  EXPECT_EQ(0x4E2Du, VX_HashCode_String_GetW(L"\x4E2D", 1, FALSE));
}

// ------------------------------------------------------------------ folders

TEST(Folders, ListsEntriesWithTheirKind) {
  std::string dir = vxtest::ScratchDir();
  ASSERT_TRUE(vxtest::WriteFile(dir + "/f.txt", "x"));
  ASSERT_EQ(0, vxtest::RunCommand("mkdir " + vxtest::ShellQuote(dir + "/sub") + " " +
                                  vxtest::ShellQuote(dir + "/\xC3\xA9t\xC3\xA9")));
  void* h = VX_OpenFolder(dir.c_str());
  ASSERT_NE(nullptr, h);
  // Sets are used because a folder listing comes in no fixed order. The "." and ".." entries are
  // reported too, as folders.
  std::set<std::string> files, folders;
  vx_string name;
  VX_BOOL isFolder = FALSE;
  while (VX_GetNextFile(h, name, isFolder)) (isFolder ? folders : files).insert(name.c_str());
  VX_CloseFolder(h);
  EXPECT_EQ((std::set<std::string>{"f.txt"}), files);
  EXPECT_EQ((std::set<std::string>{".", "..", "sub", "\xC3\xA9t\xC3\xA9"}), folders);

  // The wide forms convert the path and the names.
  vx_wstring wdir = vx_wstring::FromUTF8(dir.c_str());
  h = VX_OpenFolder(wdir.c_str());
  ASSERT_NE(nullptr, h);
  bool sawAccented = false;
  vx_wstring wname;
  // The flag becomes true only if the accented name is found and is also reported as a folder.
  while (VX_GetNextFile(h, wname, isFolder))
    if (wname == vx_wstring(L"\xE9t\xE9")) sawAccented = isFolder != FALSE;
  VX_CloseFolder(h);
  EXPECT_TRUE(sawAccented);

  // Opening fails with a null handle both for a path that does not exist and for one that names a
  // plain file.
  EXPECT_EQ(nullptr, VX_OpenFolder((dir + "/missing").c_str()));
  EXPECT_EQ(nullptr, VX_OpenFolder((dir + "/f.txt").c_str()));
  EXPECT_EQ(L'/', VX_GetFolderSeparator());
}

// ------------------------------------------------------------------ random

TEST(MersenneTwister, MatchesTheStandardEngineWithTheSameParameters) {
  // The standard library's engine, given our state size and middle offset,
  // is an independent implementation of the same recurrence.
  typedef std::mersenne_twister_engine<uint32_t, 32, 848, 456, 31, 0x9908B0DF, 11, 0xFFFFFFFF, 7,
                                       0x9D2C5680, 15, 0xEFC60000, 18, 1812433253>
      Engine;
  for (VX_DWORD seed : {0u, 1u, 5489u, 0xFFFFFFFFu}) {
    Engine ref(seed);
    void* a = VX_Random_MT_Start(seed);
    // A second generator with the same seed runs in step with the first. If the two shared any
    // state, their outputs would drift apart.
    void* b = VX_Random_MT_Start(seed);
    // One twist yields 848 outputs, so two are used up after 1696 and the loop runs into the
    // third.
    for (int i = 0; i < 2000; ++i) {  // past two full twists
      VX_DWORD va = VX_Random_MT_Generate(a);
      ASSERT_EQ(ref(), va) << "seed " << seed << " output " << i;
      ASSERT_EQ(va, VX_Random_MT_Generate(b));
    }
    VX_Random_MT_Close(a);
    VX_Random_MT_Close(b);
  }
}

TEST(CryptoRandom, FillsTheWholeBufferWithFreshBytes) {
  std::vector<VX_DWORD> a(1000, 0), b(1000, 0);
  // The count is in 32-bit words, not bytes: 1000 words fill 4000 bytes.
  EXPECT_TRUE(VX_Random_GenerateCrypto(a.data(), 1000));
  EXPECT_TRUE(VX_Random_GenerateCrypto(b.data(), 1000));
  EXPECT_NE(a, b);
  // Every byte position is written: with 1000 random words, the number of
  // zero words is tiny; the top and bottom bytes both vary.
  EXPECT_LT(std::count(a.begin(), a.end(), 0u), 3);
  std::set<VX_DWORD> tops, bottoms;
  for (VX_DWORD w : a) tops.insert(w >> 24), bottoms.insert(w & 0xFF);
  // 1000 random draws from 256 byte values hit about 251 different ones on average, so 200 leaves
  // a wide margin. A byte that was never written would give a single value.
  EXPECT_GT(tops.size(), 200u);
  EXPECT_GT(bottoms.size(), 200u);
  // A count of zero succeeds and leaves the buffer as it was.
  VX_DWORD one = 0x12345678;
  EXPECT_TRUE(VX_Random_GenerateCrypto(&one, 0));
  EXPECT_EQ(0x12345678u, one);
}

// ------------------------------------------------------------------ private data

std::vector<std::string>* g_events;

// The destructor writes to g_events, so that pointer must be set whenever one of these objects is
// deleted.
struct Tracked : public vx_destruct_object {
  explicit Tracked(const char* n) : name(n) {}
  ~Tracked() override { g_events->push_back(std::string("delete ") + name); }
  std::string name;
};

// The callback receives nothing but the data pointer, which is why the event list is global. The
// data must be a terminated string.
void RecordFree(void* data) {
  g_events->push_back(std::string("free ") + static_cast<const char*>(data));
}

TEST(PrivateData, ReleasesEachEntryTheWayItWasStored) {
  // Declared outside the inner block so that it outlives the container, whose destructor still
  // adds events.
  std::vector<std::string> events;
  g_events = &events;
  // Only the addresses of these variables matter, as unique keys; their values are never read.
  int k1, k2, k3;
  char d2[] = "two", d3[] = "three", d4[] = "four";
  {
    vx_private_data pd;
    pd.SetPrivateObj(&k1, new Tracked("one"));
    pd.SetPrivateData(&k2, d2, RecordFree);
    pd.SetPrivateData(&k3, d3, nullptr);
    pd.SetPrivateData(nullptr, d4, RecordFree);  // a null key stores nothing
    EXPECT_EQ(d2, pd.GetPrivateData(&k2));
    EXPECT_EQ(nullptr, pd.GetPrivateData(nullptr));

    // Replacing an object with plain data: the object is deleted, the new
    // data is later released through its own callback.
    pd.SetPrivateData(&k1, d4, RecordFree);
    EXPECT_EQ((std::vector<std::string>{"delete one"}), events);
    EXPECT_EQ(d4, pd.GetPrivateData(&k1));

    // Removing hands the data back unreleased.
    EXPECT_TRUE(pd.RemovePrivateData(&k2));
    EXPECT_FALSE(pd.RemovePrivateData(&k2));
    EXPECT_EQ(nullptr, pd.GetPrivateData(&k2));
    // Only "four" is recorded here: "two" was removed earlier, and "three" was stored without a
    // callback, so it is dropped silently.
    pd.ClearAll();
    EXPECT_EQ((std::vector<std::string>{"delete one", "free four"}), events);
    EXPECT_EQ(nullptr, pd.GetPrivateData(&k1));

    pd.SetPrivateObj(&k3, new Tracked("last"));
  }  // the destructor releases what is left
  EXPECT_EQ((std::vector<std::string>{"delete one", "free four", "delete last"}), events);
  // The list is a local variable, so the global pointer must not keep pointing at it after the
  // test.
  g_events = nullptr;
}

// ------------------------------------------------------------------ base64

std::string Encode64(const std::string& bytes) {
  vx_base64_encoder enc;
  vx_string out;
  // The length is passed explicitly because the bytes may contain zeros, which would end a C
  // string early.
  enc.Encode(vx_stringc(bytes.data(), int(bytes.size())), out);
  return std::string(out.c_str(), size_t(out.GetLength()));
}

TEST(Base64, KnownValues) {
  EXPECT_EQ("TWE=", Encode64("Ma"));
  EXPECT_EQ("TQ==", Encode64("M"));
  EXPECT_EQ("TWFu", Encode64("Man"));

  vx_base64_encoder enc;
  const VX_BYTE three[] = {1, 2, 3};
  // With no output buffer the call returns just the encoded length, 4 characters for each started
  // group of 3 bytes.
  EXPECT_EQ(4, enc.Encode(three, 3, nullptr));
  EXPECT_EQ(8, enc.Encode(three, 4, nullptr));
  EXPECT_EQ(0, enc.Encode(three, 0, nullptr));
  vx_string untouched("keep");
  EXPECT_EQ(0, enc.Encode(vx_stringc(), untouched));
  EXPECT_STREQ("keep", untouched.c_str());

  vx_base64_decoder dec;
  // Padding is optional here, so "TQ" decodes like "TQ==". A lone "T" has the value 19 and still
  // gives one byte, 19 << 2 = 76, which is "L".
  struct Case {
    const wchar_t* text;
    int size;
    const char* bytes;
  } cases[] = {
      {L"TWE=", 2, "Ma"}, {L"TQ", 1, "M"},  {L"TWFu", 3, "Man"},
      {L"TQ==", 1, "M"},  {L"====", 0, ""}, {L"T", 1, "L"},
  };
  for (const Case& c : cases) {
    int n = int(wcslen(c.text));
    // The first call asks for the size without a buffer, the second writes the bytes; both must
    // report the same number.
    EXPECT_EQ(c.size, dec.Decode(c.text, n, nullptr)) << c.bytes;
    VX_BYTE out[8] = {};
    EXPECT_EQ(c.size, dec.Decode(c.text, n, out)) << c.bytes;
    if (c.size) {
      EXPECT_EQ(0, memcmp(out, c.bytes, size_t(c.size))) << c.bytes;
    }
  }
  vx_string s;
  EXPECT_EQ(3, dec.Decode(vx_stringc("TWFu"), s));
  EXPECT_STREQ("Man", s.c_str());
}

TEST(Base64, AgreesWithCoreutilsBothWays) {
  VX_REQUIRE_TOOL("base64");
  std::mt19937 rng(5);
  std::string dir = vxtest::ScratchDir();
  for (int round = 0; round < 12; ++round) {
    // Lengths run from 0 to 299, which covers different remainders modulo 3. The fixed seed makes
    // a failure repeatable.
    std::string bytes(rng() % 300, '\0');
    for (char& ch : bytes) ch = char(rng());
    ASSERT_TRUE(vxtest::WriteFile(dir + "/in.bin", bytes));
    std::string theirs;
    // -w0 turns off the tool's line wrapping, so its output can be compared as one unbroken
    // string.
    ASSERT_EQ(0, vxtest::RunCommand("base64 -w0 " + vxtest::ShellQuote(dir + "/in.bin"), &theirs));
    std::string ours = Encode64(bytes);
    EXPECT_EQ(theirs, ours);

    vx_base64_decoder dec;
    vx_string back;
    EXPECT_EQ(int(bytes.size()), dec.DecodeStrict(vx_stringc(ours.data(), int(ours.size())), back));
    EXPECT_EQ(bytes, std::string(back.c_str(), size_t(back.GetLength())));
  }
}

TEST(Base64, BadInputFailsClearlyLikeCoreutils) {
  VX_REQUIRE_TOOL("base64");
  std::string dir = vxtest::ScratchDir();
  // The accented entry is split into two literals because a hex escape takes in every hex digit
  // after it, and the F would become part of \xA9.
  const char* inputs[] = {"TWE=",
                          "TWE",
                          "TQ",
                          "T",
                          "TWFu",
                          "TW Fu",
                          "TWFu\nTWFu",
                          "TWE=TWFu",
                          "TW=E",
                          "TWFu!",
                          "TQ===",
                          "====",
                          "",
                          "TQ=",
                          "TWE==",
                          ("T\xC3\xA9"
                           "Fu"),
                          "=TWF",
                          "TQ==\n"};
  for (const char* in : inputs) {
    ASSERT_TRUE(vxtest::WriteFile(dir + "/in.txt", in));
    std::string theirs;
    // The installed tool serves as the reference, so no expected results are listed here. Its
    // error text is discarded; the exit code tells whether it accepted the input.
    int rc = vxtest::RunCommand("base64 -d " + vxtest::ShellQuote(dir + "/in.txt") + " 2>/dev/null",
                                &theirs);
    vx_base64_decoder dec;
    vx_string out("unchanged");
    int n = dec.DecodeStrict(vx_stringc(in), out);
    // On rejected input the strict decoder returns -1 and leaves the output string alone. Anything
    // the tool wrote before it failed is not compared.
    if (rc != 0) {
      EXPECT_EQ(-1, n) << "input '" << in << "'";
      EXPECT_STREQ("unchanged", out.c_str()) << in;
    } else {
      EXPECT_EQ(int(theirs.size()), n) << "input '" << in << "'";
      EXPECT_EQ(theirs, std::string(out.c_str(), size_t(out.GetLength()))) << in;
    }
    // The lenient decoder reads anything without harm.
    vx_string lenient;
    dec.Decode(vx_stringc(in), lenient);
  }
}

}  // namespace
