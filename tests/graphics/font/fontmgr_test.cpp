// The font manager: shared faces by reference count, collections with any
// number of faces, character sets.
#include <gtest/gtest.h>

#include "font_test_util.h"
#include "vx/vx_font.h"
#include "vx/vx_fontinfo.h"
#include "vx/vx_fontmapper.h"
#include "vx/vx_fontmgr.h"

using namespace fonttest;

namespace {

// Checks how the font manager shares FreeType faces through its cache, picks faces out of TrueType
// collections, maps characters to charsets and asks font mappers for substitutes. The cache tests
// follow one pattern: add a face, look it up again, then release it once per reference while
// watching the entry count fall to zero. Font bytes come from disk or are assembled in memory, and
// are put in VX_AllocMemory buffers that pass to the manager, so the tests do not free them. Tests
// that install a font info object hand it over in the same way.
VX_LPBYTE ReadAlloc(const std::string& path, VX_DWORD& size) {
  std::string data;
  if (!vxtest::ReadFile(path, &data)) return nullptr;
  VX_LPBYTE p = (VX_LPBYTE)VX_AllocMemory(data.size());
  memcpy(p, data.data(), data.size());
  size = (VX_DWORD)data.size();
  return p;
}

// A collection of `count` faces that all use the tables of one font file:
// each face has its own offset table, so each face index is distinct.
std::string CollectionOf(const std::string& font, int count) {
  // The table count is the big-endian 16-bit number at byte 4 of the font. The casts to VX_BYTE
  // keep bytes of 0x80 and up from being sign-extended where char is signed.
  VX_DWORD ntables = ((VX_BYTE)font[4] << 8) | (VX_BYTE)font[5];
  size_t dir_size = 12 + 16 * ntables;
  // The font is appended whole after the header, the offset list and the directories, so base is
  // where it starts. With 2 faces and 10 tables a directory takes 172 bytes and base is 12 + 8 +
  // 344 = 364.
  size_t base = 12 + 4 * (size_t)count + dir_size * count;
  std::string out = "ttcf";
  AppendBE32(out, 0x00010000);
  AppendBE32(out, (unsigned)count);
  for (int i = 0; i < count; i++) AppendBE32(out, (unsigned)(12 + 4 * count + dir_size * i));
  for (int i = 0; i < count; i++) {
    std::string dir = font.substr(0, dir_size);
    for (VX_DWORD t = 0; t < ntables; t++) {
      // A 16-byte table record holds tag, checksum, offset and length, so the offset sits 8 bytes
      // in.
      size_t at = 12 + 16 * t + 8;
      unsigned off = ((VX_BYTE)dir[at] << 24) | ((VX_BYTE)dir[at + 1] << 16) |
                     ((VX_BYTE)dir[at + 2] << 8) | (VX_BYTE)dir[at + 3];
      // Table offsets count from the start of the file, not from the directory, so each one moves
      // by base: with base 364, a table at 172 is found at 536.
      PutBE32(dir, at, (unsigned)(off + base));
    }
    out += dir;
  }
  return out + font;
}

}  // namespace

// Tests that need a live manager use this fixture; those that call just static functions of
// vx_font_mgr are plain TESTs.
class FontMgrTest : public ContextTest {};

TEST_F(FontMgrTest, SingleFacesSharedByKey) {
  vx_font_mgr* mgr = VX_GetFontMgr();
  ASSERT_TRUE(mgr);
  std::string path = Liberation("LiberationSans-Regular.ttf");
  ASSERT_TRUE(RequireFile(path));
  VX_DWORD size = 0;
  VX_LPBYTE data = nullptr;
  EXPECT_EQ(nullptr, mgr->GetCachedFace("Arial", 400, 0, data));
  VX_LPBYTE bytes = ReadAlloc(path, size);
  FT_Face regular = mgr->AddCachedFace("Arial", 400, 0, bytes, size, 0);
  ASSERT_NE(nullptr, regular);
  FT_Face again = mgr->GetCachedFace("Arial", 400, 0, data);
  EXPECT_EQ(regular, again);
  EXPECT_NE(nullptr, data);
  // Another weight or slant is another entry.
  EXPECT_EQ(nullptr, mgr->GetCachedFace("Arial", 700, 1, data));
  // The first buffer now belongs to the first entry, so the second entry needs its own copy of the
  // file.
  bytes = ReadAlloc(path, size);
  FT_Face bold_italic = mgr->AddCachedFace("Arial", 700, 1, bytes, size, 0);
  ASSERT_NE(nullptr, bold_italic);
  EXPECT_NE(regular, bold_italic);
  EXPECT_EQ(2, mgr->GetCacheEntryCount());
  // The add and the later lookup each took a reference on this face. The first release therefore
  // leaves both entries in place, and the second drops one.
  mgr->ReleaseFace(regular);
  EXPECT_EQ(2, mgr->GetCacheEntryCount());
  mgr->ReleaseFace(regular);
  EXPECT_EQ(1, mgr->GetCacheEntryCount());
  mgr->ReleaseFace(bold_italic);
  EXPECT_EQ(0, mgr->GetCacheEntryCount());
  // Data that is no font: no entry, the data freed.
  VX_LPBYTE junk = (VX_LPBYTE)VX_AllocMemory(16);
  memset(junk, 0, 16);
  EXPECT_EQ(nullptr, mgr->AddCachedFace("Junk", 400, 0, junk, 16, 0));
  EXPECT_EQ(0, mgr->GetCacheEntryCount());
}

// Two different family names resolve to the one installed file, so both fonts must hold the same
// face through a single entry. The fonts are on the heap so that each delete gives back its
// reference at a chosen moment.
TEST_F(FontMgrTest, SubstitutesShareAndReleaseFaces) {
  vx_linux_fontinfo* info = new vx_linux_fontinfo;
  info->AddPath(MakeFixtureFolder({Liberation("LiberationSans-Regular.ttf")}).c_str());
  vx_font_mgr* mgr = VX_GetFontMgr();
  mgr->SetSystemFontInfo(info);
  vx_font* a = new vx_font;
  vx_font* b = new vx_font;
  a->LoadSubst("Helvetica", 0, 0, 0, 0, 0, 0);
  b->LoadSubst("Arial", 1, 0, 0, 0, 0, 0);
  ASSERT_NE(nullptr, a->GetFace());
  EXPECT_EQ(a->GetFace(), b->GetFace());
  EXPECT_EQ(1, mgr->GetCacheEntryCount());
  delete a;
  EXPECT_EQ(1, mgr->GetCacheEntryCount());
  delete b;
  EXPECT_EQ(0, mgr->GetCacheEntryCount());
}

TEST(FontMgrCollection, FaceIndexFromHeader) {
  std::string h = "ttcf";
  AppendBE32(h, 0x00010000);
  AppendBE32(h, 3);
  AppendBE32(h, 100);
  AppendBE32(h, 200);
  AppendBE32(h, 300);
  // The full header is 24 bytes: 12 fixed, then three 4-byte offsets. Cut to 20 bytes it still
  // claims three faces but holds the offsets 100 and 200 alone, so 300 is not found.
  struct Case {
    std::string data;
    VX_DWORD offset;
    int index;
  } cases[] = {
      {h, 100, 0},
      {h, 300, 2},
      {h, 150, 0},                // not listed: face 0
      {h.substr(0, 20), 300, 0},  // the third offset lies past the data
      {h.substr(0, 8), 100, 0},   // no count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(c.index, vx_font_mgr::GetTTCIndex((const VX_BYTE*)c.data.data(),
                                                (VX_DWORD)c.data.size(), c.offset));
  }
  std::string huge = h;
  // The count at byte 8 is overwritten with a huge value. The answer must be limited to the
  // offsets that fit in the data, (24 - 12) / 4 = 3, or a loop over the faces would run past the
  // end.
  PutBE32(huge, 8, 0xFFFFFFFF);
  EXPECT_EQ(3u, vx_font_mgr::GetTTCFaceCount((const VX_BYTE*)huge.data(), (VX_DWORD)huge.size()));
  EXPECT_EQ(0u, vx_font_mgr::GetTTCFaceCount(nullptr, 0));
}

// Faces 16 and up of a collection have slots like the others.
TEST_F(FontMgrTest, CollectionWithManyFaces) {
  std::string font;
  ASSERT_TRUE(RequireFile(Liberation("LiberationSans-Regular.ttf")));
  ASSERT_TRUE(vxtest::ReadFile(Liberation("LiberationSans-Regular.ttf"), &font));
  const int kFaces = 20;
  std::string ttc = CollectionOf(font, kFaces);
  VX_DWORD size = (VX_DWORD)ttc.size();
  // Reads entry i of the big-endian offset list, which starts at byte 12; entry 17 is at byte 80.
  // The manager is asked for a face by this offset, not by its index.
  auto offset_of = [&](int i) {
    return ((VX_BYTE)ttc[12 + 4 * i] << 24) | ((VX_BYTE)ttc[13 + 4 * i] << 16) |
           ((VX_BYTE)ttc[14 + 4 * i] << 8) | (VX_BYTE)ttc[15 + 4 * i];
  };
  vx_font_mgr* mgr = VX_GetFontMgr();
  VX_LPBYTE data = (VX_LPBYTE)VX_AllocMemory(size);
  memcpy(data, ttc.data(), size);
  FT_Face f17 = mgr->AddCachedTTCFace(size, 1234, data, size, offset_of(17));
  ASSERT_NE(nullptr, f17);
  EXPECT_EQ(17, f17->face_index);
  EXPECT_EQ(kFaces, f17->num_faces);
  VX_LPBYTE shared = nullptr;
  // Face 19 has not been opened yet. The lookup finds the collection by the same size and second
  // key value, and opens the face from the data already held.
  FT_Face f19 = mgr->GetCachedTTCFace(size, 1234, offset_of(19), shared);
  ASSERT_NE(nullptr, f19);
  EXPECT_EQ(19, f19->face_index);
  EXPECT_EQ(data, shared);
  EXPECT_EQ(f17, mgr->GetCachedTTCFace(size, 1234, offset_of(17), shared));
  EXPECT_EQ(1, mgr->GetCacheEntryCount());
  // Three references are out: two on face 17 and one on face 19. The entry counts them together,
  // so it lives until the third release, whichever face that is for.
  mgr->ReleaseFace(f17);
  mgr->ReleaseFace(f19);
  EXPECT_EQ(1, mgr->GetCacheEntryCount());
  mgr->ReleaseFace(f17);
  EXPECT_EQ(0, mgr->GetCacheEntryCount());
  // A collection whose face does not open leaves no entry behind.
  VX_LPBYTE junk = (VX_LPBYTE)VX_AllocMemory(64);
  memset(junk, 0, 64);
  memcpy(junk, "ttcf", 4);
  EXPECT_EQ(nullptr, mgr->AddCachedTTCFace(64, 1, junk, 64, 0));
  EXPECT_EQ(0, mgr->GetCacheEntryCount());
}

TEST_F(FontMgrTest, CollectionFromInstalledFolder) {
  vx_linux_fontinfo* info = new vx_linux_fontinfo;
  info->AddPath(MakeFixtureFolder({Noto("NotoSansCJK-Regular.ttc")}).c_str());
  VX_GetFontMgr()->SetSystemFontInfo(info);
  vx_font tc;
  vx_font kr;
  // The two requests differ in name and code page, 950 against 949, and must reach different faces
  // of the one installed collection.
  tc.LoadSubst("MingLiU", 0, 0, 0, 0, 950, 0);
  kr.LoadSubst("Gulim", 0, 0, 0, 0, 949, 0);
  ASSERT_NE(nullptr, tc.GetFace());
  ASSERT_NE(nullptr, kr.GetFace());
  EXPECT_STREQ("Noto Sans CJK TC", tc.GetFace()->family_name);
  EXPECT_STREQ("Noto Sans CJK KR", kr.GetFace()->family_name);
  EXPECT_EQ(1, VX_GetFontMgr()->GetCacheEntryCount());  // one collection entry
}

TEST(FontMgrCharset, FromUnicode) {
  // With set 1 the character decides: 0x0416 gives 204. With set 0 the same character gives 0, and
  // a set of 2 comes back as 2 whatever the character.
  struct Case {
    VX_WORD u;
    int set;
    int expected;
  } cases[] = {
      {0x4E2D, 1, 134}, {0x3042, 1, 128}, {0x0041, 1, 0},   {0x0416, 0, 0},   {0x0416, 1, 204},
      {0xAC00, 1, 129}, {0x0E01, 1, 222}, {0x03A9, 1, 161}, {0x0627, 1, 178}, {0x05D0, 1, 177},
      {0x0141, 1, 238}, {0x1EA0, 1, 163}, {0x00E9, 1, 0},   {0x2022, 1, 134}, {0x4E2D, 2, 2},
  };
  // GoogleTest prints failures to stdout too, so a wrong charset in the loop also makes the check
  // for empty output fail.
  testing::internal::CaptureStdout();
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, vx_font_mgr::CharSetFromUnicode(c.u, c.set)) << std::hex << c.u;
  }
  // No trace line per call.
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_EQ(134, vx_font_mgr::GetNativeCharset());
}

TEST_F(FontMgrTest, NativeFontQueries) {
  std::string dir = vxtest::ScratchDir();
  ASSERT_TRUE(vxtest::WriteFile(dir + "/a.ttf", MakeFace("Song", "Regular", 1u << 18)));
  vx_linux_fontinfo* info = new vx_linux_fontinfo;
  info->AddPath(dir.c_str());
  vx_font_mgr* mgr = VX_GetFontMgr();
  mgr->SetSystemFontInfo(info);
  EXPECT_EQ(1, mgr->FindNativeTrueTypeFont(134, L"Song"));
  EXPECT_EQ(0, mgr->FindNativeTrueTypeFont(134, L"Nothing"));
  EXPECT_TRUE(mgr->GetNativeTrueTypeFont(134) == vx_wstring(L"Song"));
  EXPECT_TRUE(mgr->GetNativeTrueTypeFont(128).IsEmpty());
  EXPECT_TRUE(mgr->GetNativeTrueTypeFont(0).IsEmpty());
}

// An outside mapper is asked first; the built-in one answers otherwise.
TEST_F(FontMgrTest, ExternalMapperFirst) {
  struct Mapper : public vxi_fontmapper {
    explicit Mapper(vx_font_mgr* m) : vxi_fontmapper(m) {}
    FT_Face FindSubstFont(const vx_string& name, int, VX_DWORD, int, int, int,
                          vx_subst_font* s) override {
      calls++;
      if (name != vx_stringc("Special")) return nullptr;
      s->m_FamilyName = "external";
      // Borrows a face from the built-in mapper, so the result is not null and the search ends
      // here. The family name written above shows which mapper answered.
      return m_pFontMgr->GetBuiltinMapper()->GetStandardFace(4);
    }
    int calls = 0;
  };
  vx_font_mgr* mgr = VX_GetFontMgr();
  Mapper mapper(mgr);
  mgr->SetExtFontMapper(&mapper);
  vx_subst_font s1;
  vx_subst_font s2;
  EXPECT_NE(nullptr, mgr->FindSubstFont("Special", 0, 0, 0, 0, 0, &s1));
  EXPECT_STREQ("external", s1.m_FamilyName.c_str());
  EXPECT_NE(nullptr, mgr->FindSubstFont("Courier", 0, 0, 0, 0, 0, &s2));
  // The outside mapper was asked both times, though it declined "Courier" by returning null.
  EXPECT_EQ(2, mapper.calls);
  // The mapper lives on this test's stack, so the manager must let go of its pointer before the
  // test returns.
  mgr->SetExtFontMapper(nullptr);
}

TEST_F(FontMgrTest, UncachedFaces) {
  vx_font_mgr* mgr = VX_GetFontMgr();
  std::string ttc = Noto("NotoSansCJK-Regular.ttc");
  std::string ttf = Liberation("LiberationMono-Bold.ttf");
  ASSERT_TRUE(RequireFile(ttc) && RequireFile(ttf));
  struct Case {
    std::string path;
    int index;
    const char* family;  // null: no face
  } cases[] = {
      {ttf, 0, "Liberation Mono"},
      {ttc, 3, "Noto Sans CJK TC"},
      {ttc, 9, "Noto Sans Mono CJK HK"},
      {ttc, 10, nullptr},
      {ttf, 1, nullptr},
      {"/nonexistent.ttf", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.index));
    FT_Face face = mgr->GetFileFace(c.path.c_str(), c.index);
    if (!c.family) {
      EXPECT_EQ(nullptr, face);
      continue;
    }
    ASSERT_NE(nullptr, face);
    EXPECT_STREQ(c.family, face->family_name);
    // The face arrives already set to 64 pixels per em; the test sets no size itself.
    EXPECT_EQ(64, face->size->metrics.x_ppem);
    // If this release closed the face, FT_Done_Face on the next line would close it a second time.
    // The caller owns faces from GetFileFace.
    mgr->ReleaseFace(face);  // not the cache's: left alone
    FT_Done_Face(face);
  }
  EXPECT_EQ(nullptr, mgr->GetFixedFace(nullptr, 0, 0));
  EXPECT_EQ(nullptr, mgr->GetFileFace(nullptr, 0));
}
