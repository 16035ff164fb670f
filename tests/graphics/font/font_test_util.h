// Shared helpers of the font tests: fixture font folders made of faces from
// the installed Debian font packages (linked, never committed), a small
// sfnt builder for hand-made faces, and a library context per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "vx/vx_memory.h"

namespace fonttest {

const char kUrwDir[] = "/usr/share/fonts/opentype/urw-base35";
const char kType1Dir[] = "/usr/share/fonts/X11/Type1";
const char kLiberationDir[] = "/usr/share/fonts/truetype/liberation2";
const char kNotoDir[] = "/usr/share/fonts/opentype/noto";

inline std::string Urw(const std::string& f) { return std::string(kUrwDir) + "/" + f; }
inline std::string Liberation(const std::string& f) {
  return std::string(kLiberationDir) + "/" + f;
}
inline std::string Noto(const std::string& f) { return std::string(kNotoDir) + "/" + f; }
inline std::string Type1(const std::string& f) { return std::string(kType1Dir) + "/" + f; }

// A package file the test needs; the test fails (never skips) without it.
inline bool RequireFile(const std::string& path) {
  bool ok = access(path.c_str(), R_OK) == 0;
  EXPECT_TRUE(ok) << path << " missing: install the font packages of scripts/packages.txt";
  return ok;
}

// A scratch folder holding links to the given package files, each under
// its own name or the name given after '='.
inline std::string MakeFixtureFolder(const std::vector<std::string>& files) {
  std::string dir = vxtest::ScratchDir();
  for (const std::string& entry : files) {
    std::string src = entry;
    std::string name;
    size_t eq = entry.find('=');
    if (eq != std::string::npos) {
      src = entry.substr(0, eq);
      name = entry.substr(eq + 1);
    } else {
      name = src.substr(src.rfind('/') + 1);
    }
    if (!RequireFile(src)) continue;
    EXPECT_EQ(0, symlink(src.c_str(), (dir + "/" + name).c_str())) << name;
  }
  return dir;
}

inline void PutBE16(std::string& s, size_t pos, unsigned v) {
  s[pos] = (char)(v >> 8);
  s[pos + 1] = (char)v;
}
inline void PutBE32(std::string& s, size_t pos, unsigned v) {
  s[pos] = (char)(v >> 24);
  s[pos + 1] = (char)(v >> 16);
  s[pos + 2] = (char)(v >> 8);
  s[pos + 3] = (char)v;
}
inline void AppendBE16(std::string& s, unsigned v) {
  s.push_back((char)(v >> 8));
  s.push_back((char)v);
}
inline void AppendBE32(std::string& s, unsigned v) {
  AppendBE16(s, v >> 16);
  AppendBE16(s, v & 0xFFFF);
}

// A 'name' table with Windows Unicode records for ids 1 and 2 (and 6 when
// a PostScript name is given).
inline std::string MakeNameTable(const std::string& family, const std::string& style,
                                 const std::string& ps = "") {
  std::vector<std::pair<int, std::string>> names = {{1, family}, {2, style}};
  if (!ps.empty()) names.push_back({6, ps});
  std::string storage;
  std::string t;
  AppendBE16(t, 0);
  AppendBE16(t, (unsigned)names.size());
  AppendBE16(t, (unsigned)(6 + 12 * names.size()));
  for (auto& n : names) {
    std::string utf16;
    for (char c : n.second) AppendBE16(utf16, (unsigned char)c);
    AppendBE16(t, 3);
    AppendBE16(t, 1);
    AppendBE16(t, 0x409);
    AppendBE16(t, (unsigned)n.first);
    AppendBE16(t, (unsigned)utf16.size());
    AppendBE16(t, (unsigned)storage.size());
    storage += utf16;
  }
  return t + storage;
}

// An 86-byte 'OS/2' table announcing the given ulCodePageRange1 bits.
inline std::string MakeOS2Table(unsigned codepages) {
  std::string t(86, '\0');
  PutBE32(t, 78, codepages);
  return t;
}

struct Table {
  std::string tag;
  std::string data;
};

// An sfnt face whose table offsets are counted from `base` (its position
// in the final file).
inline std::string MakeSfnt(const std::vector<Table>& tables, size_t base = 0) {
  std::string out;
  AppendBE32(out, 0x00010000);
  AppendBE16(out, (unsigned)tables.size());
  AppendBE16(out, 0);
  AppendBE16(out, 0);
  AppendBE16(out, 0);
  size_t data_pos = base + 12 + 16 * tables.size();
  std::string data;
  for (const Table& t : tables) {
    out += t.tag.substr(0, 4);
    AppendBE32(out, 0);
    AppendBE32(out, (unsigned)(data_pos + data.size()));
    AppendBE32(out, (unsigned)t.data.size());
    data += t.data;
    while (data.size() % 4) data.push_back('\0');
  }
  return out + data;
}

inline std::string MakeFace(const std::string& family, const std::string& style,
                            unsigned codepages = 0, size_t base = 0) {
  return MakeSfnt({{"OS/2", MakeOS2Table(codepages)}, {"name", MakeNameTable(family, style)}},
                  base);
}

// A collection of faces built by `make(base)` for their positions.
template <class Make>
std::string MakeCollection(int count, Make make) {
  std::string out = "ttcf";
  AppendBE32(out, 0x00010000);
  AppendBE32(out, (unsigned)count);
  size_t pos = 12 + 4 * (size_t)count;
  std::string faces;
  for (int i = 0; i < count; i++) {
    AppendBE32(out, (unsigned)(pos + faces.size()));
    faces += make(i, pos + faces.size());
  }
  return out + faces;
}

// A library context for one test.
class ContextTest : public ::testing::Test {
 protected:
  void SetUp() override { vx_context::Create(); }
  void TearDown() override { vx_context::Destroy(); }
};

}  // namespace fonttest
