// The codec manager, the line-decoder base with its cache, the ASCII85 and
// run-length encoders, and EXIF parsing of the image attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vx/vx_codec.h"
#include "vx/vx_flate.h"
#include "vx/vx_pause.h"

namespace {

// A decoder whose line i is filled with the byte i; counts its work.
class CountingDecoder : public vx_scanline_decoder {
 public:
  // Sets the base class's geometry by hand. With one 8-bit component, a line takes exactly width
  // bytes, so the pitch equals the width.
  CountingDecoder(int width, int height) {
    m_OrigWidth = m_OutputWidth = width;
    m_OrigHeight = m_OutputHeight = height;
    m_nComps = 1;
    m_bpc = 8;
    m_Pitch = width;
    m_Line.resize(width);
  }
  int rewinds = 0;
  int decoded = 0;
  bool fail_rewind = false;

 protected:
  // The count and the position change even when the rewind is told to fail, so tests can see
  // failed attempts too.
  VX_BOOL v_Rewind() override {
    ++rewinds;
    m_Pos = 0;
    return fail_rewind ? FALSE : TRUE;
  }
  // Each call refills and returns the same buffer, so a line pointer shows new content after the
  // next decode.
  VX_BYTE* v_GetNextLine() override {
    ++decoded;
    std::fill(m_Line.begin(), m_Line.end(), (VX_BYTE)m_Pos++);
    return m_Line.data();
  }
  // Only a non-zero width below the original one changes the output; the height is ignored. Asking
  // for the original size therefore leaves the lines as they are.
  void v_DownScale(int dest_width, int dest_height) override {
    if (dest_width && dest_width < m_OrigWidth) {
      m_OutputWidth = m_Pitch = dest_width;
      m_Line.resize(dest_width);
    }
  }

 private:
  std::vector<VX_BYTE> m_Line;
  int m_Pos = 0;
};

// Makes SkipToScanline stop at every chance it gets, so its resuming can be followed line by line.
class AlwaysPause : public vxi_pause {
 public:
  VX_BOOL NeedToPauseNow() override { return TRUE; }
};

// Maps a null line to -1, which no byte value from 0 to 255 can be mistaken for.
int LineValue(VX_BYTE* line) { return line ? line[0] : -1; }

// Takes over a buffer the encoder allocated: the bytes are copied out before it is freed, so the
// caller must not use the pointer again.
std::string Take(VX_BYTE* buf, VX_DWORD size) {
  std::string s((const char*)buf, size);
  VX_FreeMemory(buf);
  return s;
}

}  // namespace

TEST(CodecMgr, CreateMakesTheFlateModule) {
  vx_codec_mgr* mgr = vx_codec_mgr::Create();
  ASSERT_NE(nullptr, mgr);
  vx_flate_module* flate = mgr->GetFlateModule();
  ASSERT_NE(nullptr, flate);
  // Re-creating one slot replaces the module.
  EXPECT_NE(nullptr, mgr->InitFlateModule());
  delete mgr;
}

// The context's codec slot and the global getter must give the same manager. Destroying the
// context ends both, so the pointer has to be fetched while the context exists.
TEST(CodecMgr, TheLibraryContextOwnsOne) {
  vx_context* ctx = vx_context::Create();
  ASSERT_NE(nullptr, ctx);
  EXPECT_NE(nullptr, ctx->GetLayerObject(VX_CONTEXT_CODEC));
  EXPECT_EQ(ctx->GetLayerObject(VX_CONTEXT_CODEC), VX_GetCodecMgr());
  EXPECT_NE(nullptr, VX_GetCodecMgr()->GetFlateModule());
  vx_context::Destroy();
  EXPECT_EQ(nullptr, VX_GetCodecMgr());
}

// ---------------------------------------------------------------------------
// Line-decoder base

TEST(ScanlineDecoder, RandomAccessOverAForwardDecoder) {
  struct Step {
    int line;
    int value;    // expected first byte, -1 for null
    int rewinds;  // totals after the step
    int decoded;
  };
  struct Case {
    const char* name;
    bool cache;
    std::vector<Step> steps;
  } cases[] = {
      {"same line again", false, {{0, 0, 1, 1}, {1, 1, 1, 2}, {1, 1, 1, 2}}},
      {"backwards rewinds", false, {{5, 5, 1, 6}, {2, 2, 2, 9}}},
      {"backwards from the cache", true, {{5, 5, 1, 6}, {2, 2, 1, 6}, {7, 7, 1, 8}}},
      {"outside the image", false, {{-1, -1, 0, 0}, {10, -1, 0, 0}, {9, 9, 1, 10}}},
  };
  for (const Case& c : cases) {
    // A fresh decoder for each case, since the expected counts are totals from zero.
    CountingDecoder d(4, 10);
    // DownScale to the unchanged size is what turns the cache on here.
    if (c.cache) d.DownScale(4, 10);
    for (const Step& s : c.steps) {
      EXPECT_EQ(s.value, LineValue(d.GetScanline(s.line))) << c.name << " line " << s.line;
      EXPECT_EQ(s.rewinds, d.rewinds) << c.name << " line " << s.line;
      EXPECT_EQ(s.decoded, d.decoded) << c.name << " line " << s.line;
    }
  }
}

TEST(ScanlineDecoder, FailedRewindGivesNoLine) {
  CountingDecoder d(4, 10);
  d.fail_rewind = true;
  EXPECT_EQ(nullptr, d.GetScanline(0));
  d.fail_rewind = false;
  EXPECT_EQ(3, LineValue(d.GetScanline(3)));
}

TEST(ScanlineDecoder, CacheSurvivesOnlyAnUnchangedSize) {
  CountingDecoder d(4, 10);
  d.DownScale(4, 10);
  d.GetScanline(3);
  ASSERT_NE(nullptr, d.GetCache());
  EXPECT_EQ(4, d.GetCache()->m_nCachedLines);
  d.DownScale(-4, -10);  // same size, signs ignored
  EXPECT_EQ(4, d.GetCache()->m_nCachedLines);
  // Cached 4-byte lines would be wrong for the new width, so the cache must be replaced by an
  // empty one, not kept.
  d.DownScale(2, 10);  // the decoder now yields 2-byte lines
  ASSERT_NE(nullptr, d.GetCache());
  EXPECT_EQ(0, d.GetCache()->m_nCachedLines);
  EXPECT_EQ(2, d.GetCache()->m_Width);
  d.ClearImageData();
  EXPECT_EQ(nullptr, d.GetCache());
}

TEST(ScanlineDecoder, SkipPausesAfterEachLineAndResumes) {
  CountingDecoder d(4, 10);
  AlwaysPause pause;
  int calls = 0;
  while (d.SkipToScanline(4, &pause)) {
    ++calls;
    EXPECT_EQ(calls, d.GetNextLine());
  }
  EXPECT_EQ(4, calls);
  EXPECT_EQ(4, d.decoded);
  EXPECT_EQ(4, LineValue(d.GetScanline(4)));
  EXPECT_EQ(5, d.decoded);
  // Nothing to do when the next line is the one asked for or just after.
  EXPECT_FALSE(d.SkipToScanline(4, &pause));
  EXPECT_FALSE(d.SkipToScanline(5, &pause));
  EXPECT_EQ(5, d.decoded);
  // Without a pause object it runs through.
  EXPECT_FALSE(d.SkipToScanline(9, nullptr));
  EXPECT_EQ(9, d.GetNextLine());
}

TEST(ScanlineDecoder, ReadNextLineWalksForward) {
  CountingDecoder d(3, 3);
  d.DownScale(3, 3);
  EXPECT_EQ(0, LineValue(d.ReadNextLine()));
  EXPECT_EQ(1, LineValue(d.ReadNextLine()));
  EXPECT_EQ(2, LineValue(d.ReadNextLine()));
  // The image has three lines; reading past the last gives null and adds nothing to the cache.
  EXPECT_EQ(nullptr, d.ReadNextLine());
  EXPECT_EQ(3, d.GetCache()->m_nCachedLines);
}

// ---------------------------------------------------------------------------
// Encoders

TEST(CodecMgr, A85Encode) {
  std::string nonzero_groups(64, '\x01');
  std::string groups_80 = "";
  // Four 0x01 bytes make 16843009, whose base-85 digits are 0, 27, 36, 18 and 4; adding 33 to each
  // gives "!<E3%". Fifteen such groups are 75 characters.
  for (int i = 0; i < 15; ++i) groups_80 += "!<E3%";
  std::string zero_line(60, 'z');
  struct Case {
    std::string in, out;
  } cases[] = {
      {std::string(4, '\0'), "z~>"},
      {std::string(1, '\0'), "!!~>"},
      {"", "~>"},
      {"Man ", "9jqo^~>"},
      {"Ma", "9jn~>"},
      {std::string(240, '\0'), zero_line + "~>"},  // 60 z in one line
      // 16 non-zero groups: the line breaks after the 15th (75 characters).
      {nonzero_groups, groups_80 + "\r\n!<E3%~>"},
      {std::string(8, '\0') + "\xff", "zzrr~>"},
  };
  vx_codec_mgr* mgr = vx_codec_mgr::Create();
  // A final group of n bytes yields n + 1 characters, so "Ma" gives three. The z shorthand stands
  // only for a full group of four zero bytes, which is why a single zero byte gives "!!".
  for (const Case& c : cases) {
    VX_BYTE* out = nullptr;
    VX_DWORD len = 0;
    ASSERT_TRUE(mgr->A85Encode((const VX_BYTE*)c.in.data(), (VX_DWORD)c.in.size(), out, len));
    // Take frees the encoder's buffer, so it may be called only once for each result.
    EXPECT_EQ(c.out, Take(out, len)) << c.in.size();
  }
  delete mgr;
}

TEST(CodecMgr, RunLengthEncode) {
  // A run is stored as 257 minus its length and holds at most 128 bytes. So 130 splits into 128
  // (0x81) and 2 (0xFF).
  std::string x130(130, 'x');
  std::string literal200;
  // Neighbours differ by 7 modulo 251, so no two are equal and the whole string stays literal. A
  // literal block is stored as its length minus 1, at most 128 bytes: 200 splits into 128 (0x7F)
  // and 72 (0x47).
  for (int i = 0; i < 200; ++i) literal200 += (char)(i * 7 % 251);
  struct Case {
    std::string in, out;
  } cases[] = {
      {"aab", std::string("\xff"
                          "a"
                          "\x00"
                          "b"
                          "\x80",
                          5)},
      {x130, "\x81x\xffx\x80"},
      {"q", std::string("\x00q\x80", 3)},
      {"", "\x80"},
      {"abcc", std::string("\x01"
                           "ab"
                           "\xff"
                           "c"
                           "\x80",
                           6)},
      {literal200, std::string(1, '\x7f') + literal200.substr(0, 128) + "\x47" +
                       literal200.substr(128) + "\x80"},
  };
  vx_codec_mgr* mgr = vx_codec_mgr::Create();
  // Expected strings that contain a zero length byte are built with an explicit size; otherwise
  // they would end at that byte. The 0x80 closing each output is the end-of-data mark.
  for (const Case& c : cases) {
    VX_BYTE* out = nullptr;
    VX_DWORD len = 0;
    ASSERT_TRUE(mgr->RunLengthEncode((const VX_BYTE*)c.in.data(), (VX_DWORD)c.in.size(), out, len));
    EXPECT_EQ(c.out, Take(out, len)) << c.in.size();
  }
  delete mgr;
}

// ---------------------------------------------------------------------------
// EXIF

namespace {

// A TIFF-structured EXIF block built entry by entry.
class ExifBuilder {
 public:
  // Writes the 8-byte TIFF header, whose first-directory offset is 8. The first Directory call
  // must therefore come before any other data.
  explicit ExifBuilder(bool big) : big_(big) {
    data_ = big ? std::string("MM\0*", 4) : std::string("II*\0", 4);
    Put4(8);
  }
  void Put2(unsigned v) {
    if (big_) {
      data_ += (char)(v >> 8);
      data_ += (char)v;
    } else {
      data_ += (char)v;
      data_ += (char)(v >> 8);
    }
  }
  // Byte order applies to the halves as well as to the bytes within them, so the high half goes
  // first only in big-endian blocks.
  void Put4(unsigned v) {
    if (big_) {
      Put2(v >> 16);
      Put2(v & 0xFFFF);
    } else {
      Put2(v & 0xFFFF);
      Put2(v >> 16);
    }
  }
  // A directory of (tag, type, count, value or offset) entries.
  void Directory(const std::vector<std::vector<unsigned>>& entries, unsigned next) {
    // A directory takes 2 + 12 * entries + 4 bytes; callers work out their offsets from that.
    Put2((unsigned)entries.size());
    for (auto& e : entries) {
      Put2(e[0]);
      Put2(e[1]);
      Put4(e[2]);
      if (e[1] == 3 && e[2] == 1) {  // a short inside the entry
        // A short occupies the first two bytes of the value field. Written with Put4 in big-endian
        // order, 2 would become 00 00 00 02 and read back as 0.
        Put2(e[3]);
        Put2(0);
      } else {
        Put4(e[3]);
      }
    }
    Put4(next);
  }
  std::string data_;

 private:
  bool big_;
};

}  // namespace

TEST(DibAttributeExif, ResolutionAndUnitInBothByteOrders) {
  for (bool big : {false, true}) {
    ExifBuilder b(big);
    // 3 entries: 8 + 2 + 36 + 4 = 50; the rationals follow at 50 and 58.
    b.Directory({{282, 5, 1, 50}, {283, 5, 1, 58}, {296, 3, 1, 2}}, 0);
    // The rationals are numerator then denominator, so 300/1 and 150/1 must follow the directory
    // in the order of the offsets 50 and 58.
    b.Put4(300);
    b.Put4(1);
    b.Put4(150);
    b.Put4(1);
    vx_dib_attribute attr;
    ASSERT_TRUE(
        attr.m_pExif->SetExifData((const VX_BYTE*)b.data_.data(), (VX_DWORD)b.data_.size()));
    VX_DWORD x = 0, y = 0;
    // Starts at a value the block does not contain, so the check below proves that it was written.
    // The stored unit 2 is reported as 1.
    VX_WORD unit = 9;
    EXPECT_TRUE(attr.m_pExif->GetInfo(282, &x));
    EXPECT_TRUE(attr.m_pExif->GetInfo(283, &y));
    EXPECT_TRUE(attr.m_pExif->GetInfo(296, &unit));
    EXPECT_EQ(300u, x) << big;
    EXPECT_EQ(150u, y) << big;
    EXPECT_EQ(1, unit) << big;  // inch
    // An absent tag: parsed, value untouched.
    const VX_BYTE* p = nullptr;
    EXPECT_TRUE(attr.m_pExif->GetInfo(271, &p));
    EXPECT_EQ(nullptr, p);
  }
}

TEST(DibAttributeExif, ChainsDuplicatesAndBadBlocks) {
  // Two directories; the first entry for a tag wins.
  ExifBuilder chain(false);
  // Directory 1 at 8: 1 entry (18 bytes) -> next directory at 26.
  chain.Directory({{271, 2, 3, 0x00434241}}, 26);
  // The packed text comes out low byte first: 0x00465a59 is "YZF", which must lose to the first
  // directory's "ABC", while 0x00313233 is "321".
  chain.Directory({{271, 2, 3, 0x00465a59}, {272, 2, 3, 0x00313233}}, 0);
  vx_dib_attribute_exif exif;
  exif.SetExifData((const VX_BYTE*)chain.data_.data(), (VX_DWORD)chain.data_.size());
  const VX_BYTE* make = nullptr;
  const VX_BYTE* model = nullptr;
  ASSERT_TRUE(exif.GetInfo(271, &make));
  ASSERT_TRUE(exif.GetInfo(272, &model));
  ASSERT_NE(nullptr, make);
  ASSERT_NE(nullptr, model);
  EXPECT_EQ("ABC", std::string((const char*)make, 3));
  EXPECT_EQ("321", std::string((const char*)model, 3));

  struct Bad {
    const char* name;
    std::string data;
    bool parsed;
  } bad[] = {
      {"too short", std::string("II*\0\x08\0\0\0", 8), false},
      {"no byte-order mark", std::string("XX*\0\x08\0\0\0\0\0\0\0", 12), false},
      {"first offset 0", std::string("II*\0\0\0\0\0\0\0\0\0", 12), false},
      // A value offset far outside the block is skipped, not read.
      {"value outside",
       [] {
         ExifBuilder e(false);
         // Forty bytes do not fit in the entry, so the last field is an offset. Adding 40 to it
         // gives 0x80000018, beyond the signed 32-bit range, so a bounds check must not rely on a
         // signed sum.
         e.Directory({{305, 2, 40, 0x7FFFFFF0}}, 0);
         return e.data_;
       }(),
       true},
      // A directory that points at itself ends after a bounded walk.
      {"loop",
       [] {
         ExifBuilder e(false);
         // The next offset, 8, is this directory's own start.
         e.Directory({{305, 2, 2, 0x4142}}, 8);
         return e.data_;
       }(),
       true},
      {"unknown type",
       [] {
         ExifBuilder e(false);
         e.Directory({{305, 13, 1, 0}}, 0);
         return e.data_;
       }(),
       false},
  };
  // GetInfo's result tells whether the block gave any usable directory content, not whether tag
  // 305 has a value: "value outside" returns true yet leaves the pointer null.
  for (const Bad& c : bad) {
    vx_dib_attribute_exif e;
    e.SetExifData((const VX_BYTE*)c.data.data(), (VX_DWORD)c.data.size());
    const VX_BYTE* v = nullptr;
    EXPECT_EQ(c.parsed, !!e.GetInfo(305, &v)) << c.name;
    if (std::string(c.name) == "value outside") {
      EXPECT_EQ(nullptr, v);
    }
  }
  vx_dib_attribute_exif empty;
  // With no block set, GetInfo reports false even for a null destination.
  EXPECT_FALSE(empty.GetInfo(282, nullptr));
}

TEST(DibAttribute, Defaults) {
  vx_dib_attribute attr;
  EXPECT_EQ(-1, attr.m_nXDPI);
  EXPECT_EQ(-1, attr.m_nYDPI);
  EXPECT_FLOAT_EQ(-1.0f, attr.m_fAspectRatio);
  EXPECT_EQ(0, attr.m_wDPIUnit);
  EXPECT_TRUE(attr.m_strAuthor.IsEmpty());
  // The EXIF object exists from construction, so SetExifData can be called on it at once, but it
  // holds no data until then.
  ASSERT_NE(nullptr, attr.m_pExif);
  EXPECT_EQ(nullptr, attr.m_pExif->GetExifData());
}
