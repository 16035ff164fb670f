// The scanline compositor against a slow per-pixel model of the compositing
// rules, over random rows of every format pair, blend kind, clip and colour
// transform; then the fixed cases that pin single rules down.
#include "vx/vx_scanline_compositor.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <math.h>
#include <string.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "composite_reference.h"
#include "test_support.h"
#include "vx/vx_blend.h"
#include "vx/vx_icc.h"
#include "vx/vx_memory.h"
#include "vx/vx_util.h"

using composite_ref::Line;
using composite_ref::Rows;
using composite_ref::Setup;

namespace {

// The one input taken from the system. When it cannot be opened the suite fails in SetUp and does
// not skip.
const char kCmykProfile[] = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// The colour transforms of the tests, built with Little CMS directly and
// handed to the compositor wrapped as the ICC module wraps its own.
class Transforms {
 public:
  // These values index cmm_ as [in][out], so their order must match that of the profile, format
  // and channel arrays in Load.
  enum Kind : int { kRgb, kCmyk, kGray };

  // Opens the profiles and fills the table with all nine pairs of RGB, CMYK and grey. On failure
  // it returns at once; whatever was made up to then already sits in members, where the destructor
  // finds it.
  bool Load() {
    cmyk_ = cmsOpenProfileFromFile(kCmykProfile, "r");
    if (!cmyk_) return false;
    srgb_ = cmsCreate_sRGBProfile();
    cmsCIExyY d50;
    cmsWhitePointFromTemp(&d50, 5003);
    // A gamma of 1.0 is a straight line. Output profiles with this curve differ from the sRGB and
    // gamma 2.2 inputs, so even RGB to RGB and grey to grey change the values, and a transform
    // that was left out would show in the comparison.
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    linear_rgb_ = cmsCreateRGBProfile(&d50, &primaries, curves);
    gray_out_ = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    gray_in_ = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    // Little CMS copies the curves into the profiles, so they can be freed here. The linear one is
    // shared by three channels and the grey output but is freed just once.
    cmsFreeToneCurve(gamma);
    cmsFreeToneCurve(linear);
    const cmsHPROFILE in[3] = {srgb_, cmyk_, gray_in_};
    const cmsHPROFILE out[3] = {linear_rgb_, cmyk_, gray_out_};
    // BGR order matches the blue-first rows of the compositor, so pixels go to Little CMS without
    // swapping.
    const cmsUInt32Number in_fmt[3] = {TYPE_BGR_8, TYPE_CMYK_8, TYPE_GRAY_8};
    const cmsUInt32Number out_fmt[3] = {TYPE_BGR_8, TYPE_CMYK_8, TYPE_GRAY_8};
    const int in_n[3] = {3, 4, 1}, out_n[3] = {3, 4, 1};
    for (int i = 0; i < 3; i++) {
      for (int o = 0; o < 3; o++) {
        cmsHTRANSFORM t = cmsCreateTransform(in[i], in_fmt[i], out[o], out_fmt[o],
                                             INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
        if (!t) return false;
        // Storing the handle right away gives it an owner, so a failure on a later pair does not
        // leak it.
        cmm_[i][o] = VX_LcmsCmm{t, in_n[i], out_n[o], FALSE};
      }
    }
    return true;
  }
  // Null handles are skipped, which lets a Load that stopped early be cleaned up too. The object
  // owns raw handles, so a copy of it would release them twice.
  ~Transforms() {
    for (auto& row : cmm_)
      for (auto& c : row)
        if (c.m_hTransform) cmsDeleteTransform((cmsHTRANSFORM)c.m_hTransform);
    for (cmsHPROFILE p : {srgb_, cmyk_, linear_rgb_, gray_in_, gray_out_})
      if (p) cmsCloseProfile(p);
  }
  // The pointer leads into the table of this object and is good only while the object lives.
  VX_LcmsCmm* Get(Kind in, Kind out) { return &cmm_[in][out]; }

 private:
  cmsHPROFILE srgb_ = nullptr, cmyk_ = nullptr, linear_rgb_ = nullptr, gray_in_ = nullptr,
              gray_out_ = nullptr;
  VX_LcmsCmm cmm_[3][3] = {};
};

// One library context for the whole suite: transforms run through the ICC
// module of the current context.
class CompositorTest : public ::testing::Test {
 protected:
  // The result of Load is kept instead of asserted, so that SetUp can report the missing profile
  // for each test by name.
  static void SetUpTestSuite() {
    vx_context::Create();
    transforms_ = new Transforms;
    loaded_ = transforms_->Load();
  }
  // Undoes SetUpTestSuite in reverse order, the transforms first and the context last.
  static void TearDownTestSuite() {
    delete transforms_;
    transforms_ = nullptr;
    vx_context::Destroy();
  }
  void SetUp() override {
    ASSERT_TRUE(loaded_) << kCmykProfile << " is missing or unreadable (package libgs-common)";
  }
  static Transforms* transforms_;
  static bool loaded_;
};
Transforms* CompositorTest::transforms_ = nullptr;
bool CompositorTest::loaded_ = false;

const char* FormatName(VX_DibFormat f) {
  switch (f) {
    case VX_DIB_1bppIndexed:
      return "1bppIndexed";
    case VX_DIB_8bppIndexed:
      return "8bppIndexed";
    case VX_DIB_Rgb:
      return "Rgb";
    case VX_DIB_Rgb32:
      return "Rgb32";
    case VX_DIB_1bppMask:
      return "1bppMask";
    case VX_DIB_8bppMask:
      return "8bppMask";
    case VX_DIB_8bppIndexedAlpha:
      return "8bppIndexedAlpha";
    case VX_DIB_RgbAlpha:
      return "RgbAlpha";
    case VX_DIB_Argb:
      return "Argb";
    case VX_DIB_1bppCmykIndexed:
      return "1bppCmykIndexed";
    case VX_DIB_8bppCmykIndexed:
      return "8bppCmykIndexed";
    case VX_DIB_Cmyk:
      return "Cmyk";
    case VX_DIB_8bppCmykIndexedAlpha:
      return "8bppCmykIndexedAlpha";
    case VX_DIB_Cmyka:
      return "Cmyka";
    default:
      return "?";
  }
}

// Used as destinations, so it holds the 1-bit formats as well: pairs that Init must refuse are
// part of the test.
const VX_DibFormat kAllFormats[] = {VX_DIB_1bppIndexed,
                                    VX_DIB_8bppIndexed,
                                    VX_DIB_Rgb,
                                    VX_DIB_Rgb32,
                                    VX_DIB_1bppMask,
                                    VX_DIB_8bppMask,
                                    VX_DIB_8bppIndexedAlpha,
                                    VX_DIB_RgbAlpha,
                                    VX_DIB_Argb,
                                    VX_DIB_1bppCmykIndexed,
                                    VX_DIB_8bppCmykIndexed,
                                    VX_DIB_Cmyk,
                                    VX_DIB_8bppCmykIndexedAlpha,
                                    VX_DIB_Cmyka};

bool IsCmyk(VX_DibFormat f) { return (f & 0x400) != 0; }
int Bits(VX_DibFormat f) { return f & 0xFF; }

// Bytes per pixel of a format's colour row when its alpha is in a row of
// its own (3 for RgbAlpha, 4 for Cmyka, 1 for the 8-bit formats).
int RowBytesPerPixel(VX_DibFormat f) { return Bits(f) / 8; }

// An edge-heavy byte: 0 and 255 a quarter of the time each.
uint8_t EdgeByte(std::mt19937& rng) {
  const unsigned r = rng() % 4;
  return r == 0 ? 0 : r == 1 ? 255 : (uint8_t)(rng() % 256);
}

// Builds the rows a setup needs and leaves the others empty. Everything is drawn from the one
// generator of the caller, so an added or dropped draw changes all rows that follow it.
Rows RandomRows(std::mt19937& rng, const Setup& st, int n, int src_left) {
  Rows r;
  r.n = n;
  r.src_left = src_left;
  const Line line = composite_ref::LineFor(st.src);
  if (Bits(st.src) == 1) {
    // Rounded up to whole bytes with the offset included: 9 pixels from bit 5 need 14 bits, and (5
    // + 9 + 7) / 8 = 2 bytes.
    r.src.resize((size_t)(src_left + n + 7) / 8);
    for (uint8_t& b : r.src) b = (uint8_t)(rng() % 256);
  } else {
    const int bpp = RowBytesPerPixel(st.src);
    r.src.resize((size_t)n * bpp);
    for (size_t i = 0; i < r.src.size(); i++) {
      // Alpha and coverage get the edge-heavy bytes because 0 and 255 are where the rules branch.
      // Only Argb has alpha inside the row; the fourth byte of Rgb32 stays plain random.
      const bool alpha_byte = st.src == VX_DIB_Argb && i % 4 == 3;
      r.src[i] = (alpha_byte || line == composite_ref::kByteMaskLine) ? EdgeByte(rng)
                                                                      : (uint8_t)(rng() % 256);
    }
  }
  if (composite_ref::HasAlphaRow(st.src)) {
    r.src_alpha.resize((size_t)n);
    for (uint8_t& b : r.src_alpha) b = EdgeByte(rng);
  }
  if (st.clip) {
    r.clip.resize((size_t)n);
    for (uint8_t& b : r.clip) b = EdgeByte(rng);
  }
  // A 1-bit destination gets an empty row, since 1 / 8 is 0.
  r.dst.resize((size_t)n * RowBytesPerPixel(st.dst));
  for (size_t i = 0; i < r.dst.size(); i++)
    r.dst[i] = st.dst == VX_DIB_Argb && i % 4 == 3 ? EdgeByte(rng) : (uint8_t)(rng() % 256);
  if (composite_ref::HasAlphaRow(st.dst)) {
    r.dst_alpha.resize((size_t)n);
    for (uint8_t& b : r.dst_alpha) b = EdgeByte(rng);
  }
  if (st.palette) {
    r.palette.resize(Bits(st.src) == 1 ? 2 : 256);
    for (uint32_t& w : r.palette) w = (uint32_t)rng();
  }
  return r;
}

// Runs the line method for the source over the rows in place. It asks the reference for the line,
// so the model and the compositor cannot disagree about which one applies. Formats without an
// alpha row pass null for it.
void RunCompositor(vx_scanline_compositor* comp, const Setup& st, Rows* r) {
  uint8_t* d = r->dst.data();
  const uint8_t* s = r->src.data();
  const uint8_t* clip = st.clip ? r->clip.data() : nullptr;
  const uint8_t* sa = r->src_alpha.empty() ? nullptr : r->src_alpha.data();
  uint8_t* da = r->dst_alpha.empty() ? nullptr : r->dst_alpha.data();
  switch (composite_ref::LineFor(st.src)) {
    case composite_ref::kRgbLine:
      comp->CompositeRgbBitmapLine(d, s, r->n, clip, sa, da);
      break;
    case composite_ref::kCmykLine:
      comp->CompositeCmykBitmapLine(d, s, r->n, clip, sa, da);
      break;
    case composite_ref::kPalLine:
      comp->CompositePalBitmapLine(d, s, r->src_left, r->n, clip, sa, da);
      break;
    case composite_ref::kByteMaskLine:
      comp->CompositeByteMaskLine(d, s, r->n, clip, da);
      break;
    case composite_ref::kBitMaskLine:
      comp->CompositeBitMaskLine(d, s, r->src_left, r->n, clip, da);
      break;
  }
}

std::string Describe(const Setup& st, int n, int left) {
  char buf[200];
  snprintf(buf, sizeof buf,
           "%s -> %s blend %d clip %d byte-order %d transform %d palette %d "
           "flag %d n %d left %d",
           FormatName(st.src), FormatName(st.dst), st.blend, st.clip, st.byte_order,
           st.transform != nullptr, st.palette, st.alpha_flag, n, left);
  return buf;
}

// The transform for a source and destination, as the render device would
// pick it: into grey for 8-bit destinations, into CMYK for CMYK ones.
VX_LcmsCmm* TransformFor(Transforms* t, const Setup& st) {
  Transforms::Kind in;
  const Line line = composite_ref::LineFor(st.src);
  // A mask has no colours of its own, so the input side follows the mask colour: a flag of 256 or
  // more means inks.
  if (line == composite_ref::kByteMaskLine || line == composite_ref::kBitMaskLine)
    in = st.alpha_flag >= 256 ? Transforms::kCmyk : Transforms::kRgb;
  else if (line == composite_ref::kPalLine && !st.palette)
    in = Transforms::kGray;
  else
    in = IsCmyk(st.src) ? Transforms::kCmyk : Transforms::kRgb;
  // Depth is tested before the CMYK flag because an 8-bit CMYK destination holds a single value
  // and takes the grey output, not four inks.
  Transforms::Kind out = Bits(st.dst) <= 8 ? Transforms::kGray
                         : IsCmyk(st.dst)  ? Transforms::kCmyk
                                           : Transforms::kRgb;
  return t->Get(in, out);
}

TEST_F(CompositorTest, EveryKernelMatchesTheReferenceOnRandomRows) {
  const VX_DibFormat sources[] = {VX_DIB_Rgb,
                                  VX_DIB_Rgb32,
                                  VX_DIB_Argb,
                                  VX_DIB_RgbAlpha,
                                  VX_DIB_Cmyk,
                                  VX_DIB_Cmyka,
                                  VX_DIB_1bppIndexed,
                                  VX_DIB_8bppIndexed,
                                  VX_DIB_8bppIndexedAlpha,
                                  VX_DIB_1bppCmykIndexed,
                                  VX_DIB_8bppCmykIndexed,
                                  VX_DIB_8bppCmykIndexedAlpha,
                                  VX_DIB_8bppMask,
                                  VX_DIB_1bppMask};
  // Normal, two separable modes (one with its own table), and the
  // non-separable modes that take black and luminosity from either side.
  const int blends[] = {0, 1, 9, 21, 24};
  // Lengths 0 and 1, and rows long enough to mix every edge value; 1-bit
  // rows start at odd bit offsets too.
  const struct { int n, left; } spans[] = {{0, 0}, {1, 0}, {1, 7}, {9, 5}, {23, 3}, {23, 0}};
  struct Mask {
    uint32_t color;
    int flag;
  };
  // An RGB colour with alpha 0xB4 = 180 in its top byte, and a CMYK colour whose alpha 200 comes
  // from the flag. Both are partly transparent, so the scaling by the mask alpha is always at
  // work.
  const Mask masks[] = {{0xB4FF3010u, 0}, {0x20C08010u, 256 + 200}};

  std::mt19937 rng(20201);
  std::map<std::string, std::set<uint32_t>> reached;
  int failures = 0;
  int compared = 0;
  for (VX_DibFormat src : sources) {
    const Line line = composite_ref::LineFor(src);
    const bool is_mask =
        line == composite_ref::kByteMaskLine || line == composite_ref::kBitMaskLine;
    for (VX_DibFormat dst : kAllFormats) {
      for (int blend : blends) {
        // Three switches in one number: 1 is the clip, 2 the byte order and 4 the transform, so 5
        // means clip and transform.
        for (int flags = 0; flags < 8; flags++) {
          for (int variant = 0; variant < 2; variant++) {
            // The variant has a meaning for two kinds of source only. Palette rows run with a
            // given palette and then with the default one, masks run with each of the two colours,
            // and other sources run once.
            if (!is_mask && line != composite_ref::kPalLine && variant) continue;
            composite_ref::Setup st{};
            st.src = src;
            st.dst = dst;
            st.blend = blend;
            st.clip = flags & 1;
            st.byte_order = (flags & 2) != 0;
            st.palette = line == composite_ref::kPalLine && variant == 0;
            if (is_mask) {
              st.mask_color = masks[variant].color;
              st.alpha_flag = masks[variant].flag;
            }
            // This has to come after palette and alpha_flag are set, because TransformFor reads
            // both to choose the input side.
            VX_LcmsCmm* cmm = (flags & 4) ? TransformFor(transforms_, st) : nullptr;
            st.transform = cmm ? (cmsHTRANSFORM)cmm->m_hTransform : nullptr;

            for (const auto& span : spans) {
              if (span.left && Bits(src) != 1) continue;
              // The rows come before Init because the palette passed to it is one of them.
              Rows rows = RandomRows(rng, st, span.n, span.left);
              vx_scanline_compositor comp;
              const int ok =
                  comp.Init(dst, src, st.palette ? rows.palette.data() : nullptr, st.mask_color,
                            blend, st.clip, st.byte_order, st.alpha_flag, cmm);
              SCOPED_TRACE(Describe(st, span.n, span.left));
              // Refusals are compared as well, so a pair wrongly accepted fails here just like one
              // wrongly refused.
              ASSERT_EQ(composite_ref::ExpectedInit(st), ok);
              if (!ok) continue;
              if (Bits(dst) >= 24 && !is_mask) {
                // Mirrors the cases in which byte order has a table of its own: destinations Rgb,
                // Rgb32 and Argb, from a source without an alpha row. Elsewhere the code is filed
                // under the plain key.
                const bool order = st.byte_order && Bits(dst) >= 24 && dst != VX_DIB_RgbAlpha &&
                                   dst != VX_DIB_Cmyk && dst != VX_DIB_Cmyka &&
                                   !composite_ref::HasAlphaRow(src);
                const std::string key = std::to_string(line) + (order ? " byte-order" : "");
                reached[key].insert(comp.GetSelectionCode());
              }
              // Copied before the compositor runs, since both sides update their destination in
              // place and must start from equal rows.
              Rows expected = rows;
              composite_ref::Composite(st, &expected);
              RunCompositor(&comp, st, &rows);
              compared++;
              if (rows.dst != expected.dst || rows.dst_alpha != expected.dst_alpha) {
                // Finds the first differing colour byte. If the colours agree and just the alpha
                // row differs, this ends at the row size and the message prints -1 for both
                // values.
                size_t at = 0;
                while (at < rows.dst.size() && rows.dst[at] == expected.dst[at]) at++;
                ADD_FAILURE() << "code " << comp.GetSelectionCode() << ": first colour byte " << at
                              << " of " << rows.dst.size() << " is "
                              << (at < rows.dst.size() ? rows.dst[at] : -1) << ", expected "
                              << (at < rows.dst.size() ? expected.dst[at] : -1)
                              << (rows.dst_alpha != expected.dst_alpha ? " (alpha row differs)"
                                                                       : "");
                // Twenty reports are enough to see a pattern. Returning here also skips the
                // coverage checks below, which would be incomplete.
                if (++failures >= 20) return;
              }
            }
          }
        }
      }
    }
  }
  // Guards against a run that passes because almost every pair was refused.
  EXPECT_GT(compared, 1000);

  // Every selection code of the tables is met by some row above.
  auto range = [](std::set<uint32_t>* out, uint32_t from, uint32_t to) {
    for (uint32_t c = from; c <= to; c++) out->insert(c);
  };
  std::set<uint32_t> rgb, rgb_order, cmyk, pal;
  // RGB sources: 0 to 15 without a transform, 64 more with one, and another 32 when the
  // destination is CMYK. The range 32 to 47 is absent because RGB into CMYK without a transform is
  // refused.
  range(&rgb, 0, 15);
  range(&rgb, 64, 79);
  range(&rgb, 96, 111);
  // Byte order does not apply to CMYK destinations, so 96 to 111 is missing here.
  range(&rgb_order, 0, 15);
  range(&rgb_order, 64, 79);
  range(&cmyk, 16, 31);
  range(&cmyk, 48, 63);
  range(&cmyk, 80, 95);
  range(&cmyk, 112, 127);
  pal = {0, 2, 3, 4, 6, 8, 10, 11, 12, 14};
  EXPECT_EQ(rgb, reached[std::to_string(composite_ref::kRgbLine)]);
  EXPECT_EQ(rgb_order, reached[std::to_string(composite_ref::kRgbLine) + " byte-order"]);
  std::set<uint32_t> cmyk_reached = reached[std::to_string(composite_ref::kCmykLine)];
  // CMYK rows are filed under either key depending on the byte order flag, but they draw on a
  // single set of codes, so the two are joined before comparing.
  for (uint32_t c : reached[std::to_string(composite_ref::kCmykLine) + " byte-order"])
    cmyk_reached.insert(c);
  EXPECT_EQ(cmyk, cmyk_reached);
  std::set<uint32_t> pal_reached = reached[std::to_string(composite_ref::kPalLine)];
  EXPECT_EQ(pal, pal_reached);
}

// Opaque RGB into CMYK through a transform is the transform's output,
// pixel for pixel, in both the run and the pixel-by-pixel forms.
TEST_F(CompositorTest, RgbIntoCmykIsWhatLittleCmsGives) {
  VX_LcmsCmm* cmm = transforms_->Get(Transforms::kRgb, Transforms::kCmyk);
  const uint8_t rgb[9] = {0, 0, 255, 40, 200, 90, 255, 255, 255};
  uint8_t want[12];
  cmsDoTransform((cmsHTRANSFORM)cmm->m_hTransform, rgb, want, 3);
  struct Case {
    VX_DibFormat src;
    int blend;
    uint32_t code;
  } cases[] = {{VX_DIB_Rgb, 0, 103}, {VX_DIB_Rgb, 1, 99}, {VX_DIB_Rgb32, 0, 103}};
  for (const Case& c : cases) {
    vx_scanline_compositor comp;
    // The refusal comes first and the same object is then set up again with the transform, so a
    // failed Init must leave the compositor fit for another try.
    ASSERT_EQ(0, comp.Init(VX_DIB_Cmyk, c.src, nullptr, 0, c.blend, 0, 0, 0, nullptr));
    ASSERT_EQ(1, comp.Init(VX_DIB_Cmyk, c.src, nullptr, 0, c.blend, 0, 0, 0, cmm));
    // 103 is 64 for the transform, 32 for the CMYK destination, 4 for normal mode, and 2 and 1 for
    // the opaque formats. Multiply lacks the 4, which gives 99.
    EXPECT_EQ(c.code, comp.GetSelectionCode());
    std::vector<uint8_t> src;
    const int bpp = c.src == VX_DIB_Rgb32 ? 4 : 3;
    for (int i = 0; i < 3; i++) {
      src.insert(src.end(), rgb + 3 * i, rgb + 3 * i + 3);
      // The padding byte of Rgb32 must not reach the transform, which reads three bytes per pixel.
      if (bpp == 4) src.push_back(0);
    }
    // White paper: multiply then leaves the converted inks as they are.
    std::vector<uint8_t> dst(12, 0);
    comp.CompositeRgbBitmapLine(dst.data(), src.data(), 3, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(want, want + 12), dst) << FormatName(c.src) << " " << c.blend;
  }
}

// A 4-byte source onto a 3-byte destination with a transform goes through
// 4-byte scratch slots; the scratch row is sized for them.
TEST_F(CompositorTest, TransformScratchHoldsFourBytesPerPixel) {
  VX_LcmsCmm* cmm = transforms_->Get(Transforms::kRgb, Transforms::kRgb);
  const int n = 1001;
  std::mt19937 rng(3);
  // The backdrop is fully transparent, so each pixel should simply take the converted colour and
  // the alpha of the source, whatever the 9s in the row were.
  std::vector<uint8_t> src(4 * n), dst(3 * n, 9), alpha(n, 0);
  for (uint8_t& b : src) b = (uint8_t)(rng() % 256);
  vx_scanline_compositor comp;
  ASSERT_EQ(1, comp.Init(VX_DIB_RgbAlpha, VX_DIB_Argb, nullptr, 0, 0, 0, 0, 0, cmm));
  EXPECT_EQ(68u, comp.GetSelectionCode());
  comp.CompositeRgbBitmapLine(dst.data(), src.data(), n, nullptr, nullptr, alpha.data());
  // The number of 3-byte pixels would need just 3003 bytes; the slots of four need 4004.
  EXPECT_GE(comp.GetScratchSize(), 4 * n);
  for (int i = 0; i < n; i++) {
    uint8_t want[3];
    // The transform reads three bytes from each 4-byte pixel, so the alpha behind them stays out
    // of the colour and is compared on its own below.
    cmsDoTransform((cmsHTRANSFORM)cmm->m_hTransform, &src[4 * i], want, 1);
    ASSERT_EQ(0, memcmp(want, &dst[3 * i], 3)) << "pixel " << i;
    ASSERT_EQ(src[4 * i + 3], alpha[i]) << "pixel " << i;
  }
}

// Without a library context there is no ICC module: the transform is
// dropped, so RGB cannot go into CMYK, and RGB into RGB is untransformed.
TEST(CompositorWithoutContext, DropsTheTransform) {
  // The test removes the current context for its duration, so it remembers the one that was there,
  // which may be null.
  vx_context* saved = vx_context::Get();
  vx_context::Use(nullptr);
  // The handle is null, so the test relies on Init dropping the transform before anything tries to
  // use it.
  VX_LcmsCmm fake = {nullptr, 3, 4, FALSE};
  vx_scanline_compositor cmyk;
  EXPECT_EQ(0, cmyk.Init(VX_DIB_Cmyk, VX_DIB_Rgb, nullptr, 0, 0, 0, 0, 0, &fake));
  vx_scanline_compositor rgb;
  EXPECT_EQ(1, rgb.Init(VX_DIB_Rgb, VX_DIB_Rgb, nullptr, 0, 0, 0, 0, 0, &fake));
  // 7 is normal mode with two opaque formats. A transform still in use would add 64.
  EXPECT_EQ(7u, rgb.GetSelectionCode());
  if (saved) {
    vx_context::Use(saved);  // current again; Use counted one more use
    saved->m_nUseCount--;
  }
}

}  // namespace
