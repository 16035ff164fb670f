// Symbol dictionaries and text regions: streams made by the test writer,
// decoded here and compared with the page the writer meant and with two
// outside decoders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../src/codec/jbig2/vx_jbig2_context.h"
#include "../../../src/codec/jbig2/vx_jbig2_text.h"
#include "jbig2_test_symbol.h"
#include "jbig2_test_util.h"
#include "test_support.h"
#include "vx/vx_jbig2.h"

using namespace jbig2test;

namespace {

// A glyph-like symbol: random pixels with a solid frame, so that every
// edge shows when it lands in the wrong place.
Bitmap Glyph(int w, int h, uint32_t seed) {
  Bitmap b = RandomBitmap(w, h, seed, 450);
  for (int x = 0; x < w; x++) b.Set(x, 0, 1);
  for (int y = 0; y < h; y++) b.Set(0, y, 1);
  return b;
}

// `symbol` moved by (dx, dy) onto a w x h bitmap with a few pixels flipped:
// what a refinement makes of it.
Bitmap Refined(const Bitmap& symbol, int w, int h, int dx, int dy, uint32_t seed) {
  Bitmap b(w, h);
  uint32_t s = seed;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      s = s * 1664525u + 1013904223u;
      b.Set(x, y, symbol.Get(x - dx, y - dy) ^ ((s >> 12) % 9 == 0));
    }
  }
  return b;
}

// Four symbols in two height classes, all exported.
DictParams GenericDict(const std::vector<Bitmap>& glyphs, bool huff, bool mmr = false) {
  DictParams d;
  d.huff = huff;
  HeightClass a, b;
  a.dh = glyphs[0].height;
  a.mmr = b.mmr = mmr;
  int w = 0;
  for (int i = 0; i < 2; i++) {
    DictSymbol s;
    s.dw = glyphs[i].width - w;
    w = glyphs[i].width;
    s.bitmap = glyphs[i];
    a.symbols.push_back(s);
  }
  b.dh = glyphs[2].height - glyphs[0].height;
  w = 0;
  for (int i = 2; i < 4; i++) {
    DictSymbol s;
    s.dw = glyphs[i].width - w;
    w = glyphs[i].width;
    s.bitmap = glyphs[i];
    b.symbols.push_back(s);
  }
  d.classes = {a, b};
  d.num_exported = 4;
  d.export_runs = {0, 4};
  return d;
}

std::vector<Bitmap> FourGlyphs() {
  return {Glyph(5, 7, 1), Glyph(8, 7, 2), Glyph(6, 11, 3), Glyph(9, 11, 4)};
}

// Which outside decoders a case is compared with. mupdf (1.21.1) decodes
// the refined instances of Huffman text regions differently from poppler
// and from the encoded page (they share the region's refinement contexts);
// those cases are compared with poppler. For symbol dictionaries: mupdf
// decodes aggregate and refined symbols differently (arithmetic) or refuses
// them (Huffman); neither continues the contexts a dictionary retained
// (poppler starts afresh, mupdf refuses). Both refuse a symbol of width 0 and a dictionary
// exporting fewer symbols than it announces, which this decoder reads (an empty entry; the symbols
// flagged).
enum Oracles : int { kNeither = 0, kPoppler = 1, kMupdf = 2, kBoth = 3 };

struct TextCase {
  const char* name;
  int oracles;
  bool huff;
  int refcorner;
  bool transposed;
  int logstrips;
  bool refine;
  int dsoffset;
  int combop;
  int defpixel;
};

// Three strips of instances over the four symbols; with `refine` the second
// instance of every strip is refined (RDW -3 on the first strip).
TextParams MakeText(const TextCase& c, const std::vector<Bitmap>& glyphs) {
  TextParams p;
  p.huff = c.huff;
  p.refine = c.refine;
  p.logstrips = c.logstrips;
  p.refcorner = c.refcorner;
  p.transposed = c.transposed;
  p.combop = c.combop;
  p.defpixel = c.defpixel;
  p.dsoffset = c.dsoffset;
  const int strips = 1 << c.logstrips;
  // Huffman strip increments start at 1.
  p.first_dt = c.huff ? 1 : 0;
  int prev_t = -p.first_dt * strips;
  const int targets[3] = {12, 28, 44};
  for (int k = 0; k < 3; k++) {
    TextStrip st;
    st.dt = (targets[k] - prev_t) / strips;
    prev_t += st.dt * strips;
    for (int i = 0; i < 4; i++) {
      TextInstance in;
      in.ds = i == 0 ? (k == 0 ? 6 : 3 * k - 2) : (i % 2 ? 2 : -1) - c.dsoffset;
      in.curt = (i * 3 + k) % strips;
      in.id = (i + k) % 4;
      if (c.refine && i == 1) {
        const Bitmap& sym = glyphs[in.id];
        in.refine = true;
        in.rdw = k == 0 ? -3 : 2;
        in.rdh = k == 2 ? -1 : 1;
        in.rdx = k == 1 ? 1 : 0;
        in.rdy = k == 2 ? -1 : 0;
        in.refined = Refined(sym, sym.width + in.rdw, sym.height + in.rdh, (in.rdw >> 1) + in.rdx,
                             (in.rdh >> 1) + in.rdy, 77 + k);
      }
      st.instances.push_back(in);
    }
    p.strips.push_back(st);
  }
  return p;
}

const TextCase kTextCases[] = {
    {"topleft", kBoth, false, 1, false, 0, false, 0, 0, 0},
    {"bottomleft", kBoth, false, 0, false, 0, false, 0, 0, 0},
    {"bottomright", kBoth, false, 2, false, 0, false, 0, 0, 0},
    {"topright", kBoth, false, 3, false, 0, false, 0, 0, 0},
    {"transposed_topleft", kBoth, false, 1, true, 0, false, 0, 0, 0},
    {"transposed_bottomleft", kBoth, false, 0, true, 0, false, 0, 0, 0},
    {"transposed_bottomright", kBoth, false, 2, true, 0, false, 0, 0, 0},
    {"transposed_topright", kBoth, false, 3, true, 0, false, 0, 0, 0},
    {"strips4_dsoffset", kBoth, false, 1, false, 2, false, -3, 0, 0},
    {"xor_on_black", kBoth, false, 1, false, 1, false, 5, 2, 1},
    {"refined", kBoth, false, 1, false, 0, true, 0, 0, 0},
    {"refined_transposed_bottomright", kBoth, false, 2, true, 2, true, 0, 0, 0},
    {"huff_topleft", kBoth, true, 1, false, 0, false, 0, 0, 0},
    {"huff_bottomright", kBoth, true, 2, false, 0, false, 0, 0, 0},
    {"huff_transposed_topright", kBoth, true, 3, true, 0, false, 0, 0, 0},
    {"huff_transposed_bottomleft", kBoth, true, 0, true, 1, false, 0, 0, 0},
    {"huff_strips8", kBoth, true, 1, false, 3, false, 2, 0, 0},
    {"huff_refined", kPoppler, true, 1, false, 0, true, 0, 0, 0},
    {"huff_refined_transposed", kPoppler, true, 0, true, 2, true, 0, 0, 0},
};

constexpr int kPageW = 96, kPageH = 72;

// Globals hold the dictionary; the page one text region over it.
Bitmap TextPage(const TextCase& c, std::vector<uint8_t>* data, std::vector<uint8_t>* globals) {
  const std::vector<Bitmap> glyphs = FourGlyphs();
  *globals = Segment(0, 0, {}, SymbolDictData(GenericDict(glyphs, false), {}));
  const TextParams p = MakeText(c, glyphs);
  *data = Segment(1, 48, {}, PageInfo(kPageW, kPageH));
  Append(data, Segment(2, 6, {0}, TextRegionData(p, glyphs, kPageW, kPageH, 0, 0, 0)));
  Append(data, Segment(3, 49, {}, {}));
  return PlaceText(p, glyphs, kPageW, kPageH);
}

int DecodePage(const std::vector<uint8_t>& data, const std::vector<uint8_t>& globals, int w, int h,
               Bitmap* out) {
  const int pitch = (w + 7) / 8 + 1;
  std::vector<VX_BYTE> rows((size_t)pitch * h, 0);
  const int ret = VX_Jbig2DecodeFirstPage(
      globals.empty() ? nullptr : globals.data(), (VX_DWORD)globals.size(), data.data(),
      (VX_DWORD)data.size(), VX_JBIG2_ORG_EMBEDDED, rows.data(), w, h, pitch);
  *out = FromRows(rows.data(), w, h, pitch);
  return ret;
}

// Compares with pdfimages and mutool; both must be installed.
void CheckOracles(const std::string& name, const std::vector<uint8_t>& data,
                  const std::vector<uint8_t>& globals, int w, int h, const Bitmap& ours,
                  int oracles = kBoth) {
  const std::string pdf = vxtest::ScratchDir() + "/" + name + ".pdf";
  ASSERT_TRUE(vxtest::WriteFile(pdf, WrapInPdf(data, globals, w, h)));
  std::string error;
  Bitmap poppler, mupdf;
  if (oracles & kPoppler) {
    ASSERT_TRUE(vxtest::HaveTool("pdfimages")) << "pdfimages (poppler-utils) is needed";
    ASSERT_TRUE(DecodeWithPdfimages(pdf, &poppler, &error)) << error;
    EXPECT_TRUE(poppler == ours) << "differs from pdfimages";
  }
  if (oracles & kMupdf) {
    ASSERT_TRUE(vxtest::HaveTool("mutool")) << "mutool (mupdf-tools) is needed";
    ASSERT_TRUE(DecodeWithMutool(pdf, &mupdf, &error)) << error;
    EXPECT_TRUE(mupdf == ours) << "differs from mutool";
  }
}

class Jbig2TextRegion : public ::testing::TestWithParam<TextCase> {};

TEST_P(Jbig2TextRegion, PlacesSymbolsAsOutsideDecoders) {
  const TextCase& c = GetParam();
  std::vector<uint8_t> data, globals;
  const Bitmap expected = TextPage(c, &data, &globals);
  Bitmap ours;
  ASSERT_EQ(VX_JBIG2_OK, DecodePage(data, globals, kPageW, kPageH, &ours));
  EXPECT_TRUE(ours == expected) << "decoder differs from the encoded page";
  CheckOracles(std::string("text_") + c.name, data, globals, kPageW, kPageH, ours, c.oracles);
}

INSTANTIATE_TEST_SUITE_P(Jbig2, Jbig2TextRegion, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// Symbol dictionaries, shown by a text region that places every exported
// symbol of the last dictionary side by side.

struct DictCase {
  const char* name;
  int oracles;
  // Writes the dictionaries into `globals`; returns the number of the
  // dictionary to show and fills what it must export.
  int (*build)(std::vector<uint8_t>* globals, std::vector<Bitmap>* exported);
};

// One strip, symbols one pixel apart, their tops on row 2.
TextParams RowOf(const std::vector<Bitmap>& symbols) {
  TextParams p;
  TextStrip st;
  st.dt = 2;
  for (size_t i = 0; i < symbols.size(); i++) {
    TextInstance in;
    in.ds = i == 0 ? 1 : 2;
    in.id = (int)i;
    st.instances.push_back(in);
  }
  p.strips.push_back(st);
  return p;
}

template <int kTemplate>
int GenericTemplateDict(std::vector<uint8_t>* globals, std::vector<Bitmap>* exported) {
  *exported = FourGlyphs();
  DictParams d = GenericDict(*exported, false);
  d.tmpl = kTemplate;
  NominalAt(kTemplate, d.at);
  // A moved adaptive pixel shows in the contexts.
  d.at[0] = kTemplate == 0 ? 2 : 1;
  *globals = Segment(0, 0, {}, SymbolDictData(d, {}));
  return 0;
}

int HuffmanRawDict(std::vector<uint8_t>* globals, std::vector<Bitmap>* exported) {
  *exported = FourGlyphs();
  *globals = Segment(0, 0, {}, SymbolDictData(GenericDict(*exported, true), {}));
  return 0;
}

int HuffmanMmrDict(std::vector<uint8_t>* globals, std::vector<Bitmap>* exported) {
  *exported = FourGlyphs();
  *globals = Segment(0, 0, {}, SymbolDictData(GenericDict(*exported, true, true), {}));
  return 0;
}

// A class with a symbol of width 0 between two others: an empty entry.
int EmptySymbolDict(std::vector<uint8_t>* globals, std::vector<Bitmap>* exported) {
  const Bitmap a = Glyph(4, 6, 8), b = Glyph(7, 6, 9);
  DictParams d;
  HeightClass c;
  c.dh = 6;
  DictSymbol s1, s2, s3;
  s1.dw = 4;
  s1.bitmap = a;
  s2.dw = -4;
  s2.bitmap = Bitmap(0, 6);
  s3.dw = 7;
  s3.bitmap = b;
  c.symbols = {s1, s2, s3};
  d.classes = {c};
  d.num_exported = 3;
  d.export_runs = {0, 3};
  *globals = Segment(0, 0, {}, SymbolDictData(d, {}));
  *exported = {a, Bitmap(0, 6), b};
  return 0;
}

// Refinement and aggregate coding over the symbols of a first dictionary:
// a refinement of an input symbol, one of a new symbol, and an aggregate
// of three instances (one of them refined).
int RefAggDict(bool huff, std::vector<uint8_t>* globals, std::vector<Bitmap>* exported) {
  const std::vector<Bitmap> glyphs = FourGlyphs();
  *globals = Segment(0, 0, {}, SymbolDictData(GenericDict(glyphs, false), {}));
  DictParams d;
  d.huff = huff;
  d.refagg = true;
  d.rtemplate = huff ? 1 : 0;
  std::vector<Bitmap> all = glyphs;
  HeightClass c;
  c.dh = 12;
  DictSymbol r1;
  r1.ninst = 1;
  r1.ref_id = 2;  // 6 x 11
  r1.rdx = 1;
  r1.rdy = 0;
  r1.bitmap = Refined(glyphs[2], 8, 12, 1, 0, 5);
  r1.dw = 8;
  all.push_back(r1.bitmap);
  DictSymbol r2;
  r2.ninst = 1;
  r2.ref_id = 4;  // the new symbol just decoded
  r2.rdx = -1;
  r2.rdy = 1;
  r2.bitmap = Refined(r1.bitmap, 8, 12, -1, 1, 6);
  r2.dw = 0;
  all.push_back(r2.bitmap);
  DictSymbol ag;
  ag.ninst = 3;
  TextParams& t = ag.aggregate;
  t.huff = huff;
  t.refine = true;
  t.rtemplate = d.rtemplate;  // the dictionary's refinement template
  t.first_dt = huff ? 1 : 0;
  TextStrip st;
  st.dt = huff ? 1 : 0;
  TextInstance i1, i2, i3;
  i1.ds = 0;
  i1.id = 0;
  i2.ds = 1;
  i2.id = 5;
  i3.ds = 1;
  i3.id = 1;
  i3.refine = true;
  i3.rdw = 1;
  i3.rdh = -1;
  i3.refined = Refined(glyphs[1], 9, 6, 0, -1, 7);
  st.instances = {i1, i2, i3};
  t.strips = {st};
  ag.bitmap = PlaceText(t, all, 24, 12);
  ag.dw = 24 - 8;
  c.symbols = {r1, r2, ag};
  d.classes = {c};
  // Export input symbol 3 and all three new ones.
  d.num_exported = 4;
  d.export_runs = {3, 4};
  Append(globals, Segment(1, 0, {0}, SymbolDictData(d, glyphs)));
  *exported = {glyphs[3], r1.bitmap, r2.bitmap, ag.bitmap};
  return 1;
}

int RefAggArithDict(std::vector<uint8_t>* g, std::vector<Bitmap>* e) {
  return RefAggDict(false, g, e);
}
int RefAggHuffmanDict(std::vector<uint8_t>* g, std::vector<Bitmap>* e) {
  return RefAggDict(true, g, e);
}

// A dictionary without new symbols re-exporting two of a first one.
int ReexportDict(std::vector<uint8_t>* globals, std::vector<Bitmap>* exported) {
  const std::vector<Bitmap> glyphs = FourGlyphs();
  *globals = Segment(0, 0, {}, SymbolDictData(GenericDict(glyphs, false), {}));
  DictParams d;
  d.num_exported = 2;
  d.export_runs = {1, 2, 1};
  Append(globals, Segment(1, 0, {0}, SymbolDictData(d, glyphs)));
  *exported = {glyphs[1], glyphs[2]};
  return 1;
}

// A second dictionary continuing the adapted contexts of the first.
int RetainedContextsDict(std::vector<uint8_t>* globals, std::vector<Bitmap>* exported) {
  const std::vector<Bitmap> glyphs = FourGlyphs();
  MQEncoder enc;
  DictParams d1 = GenericDict(glyphs, false);
  d1.ctx_retained = true;
  *globals = Segment(0, 0, {}, SymbolDictData(d1, {}, &enc));
  enc.Restart(kRefineBase);
  const std::vector<Bitmap> more = {Glyph(5, 7, 11), Glyph(9, 7, 12), Glyph(6, 11, 13),
                                    Glyph(10, 11, 14)};
  DictParams d2 = GenericDict(more, false);
  d2.ctx_used = true;
  d2.export_runs = {4, 4};
  Append(globals, Segment(1, 0, {0}, SymbolDictData(d2, glyphs, &enc)));
  *exported = more;
  return 1;
}

// Five to export, three flagged: the dictionary holds three.
int FewerExportedDict(std::vector<uint8_t>* globals, std::vector<Bitmap>* exported) {
  const std::vector<Bitmap> glyphs = FourGlyphs();
  DictParams d = GenericDict(glyphs, false);
  d.num_exported = 5;
  d.export_runs = {1, 3};
  *globals = Segment(0, 0, {}, SymbolDictData(d, {}));
  *exported = {glyphs[1], glyphs[2], glyphs[3]};
  return 0;
}

const DictCase kDictCases[] = {
    {"arith_template0", kBoth, GenericTemplateDict<0>},
    {"arith_template1", kBoth, GenericTemplateDict<1>},
    {"arith_template2", kBoth, GenericTemplateDict<2>},
    {"arith_template3", kBoth, GenericTemplateDict<3>},
    {"huffman_raw", kBoth, HuffmanRawDict},
    {"huffman_mmr", kBoth, HuffmanMmrDict},
    {"empty_symbol", kNeither, EmptySymbolDict},
    {"refagg_arith", kPoppler, RefAggArithDict},
    {"refagg_huffman", kPoppler, RefAggHuffmanDict},
    {"reexport", kBoth, ReexportDict},
    {"retained_contexts", kNeither, RetainedContextsDict},
    {"fewer_exported", kNeither, FewerExportedDict},
};

class Jbig2SymbolDict : public ::testing::TestWithParam<DictCase> {};

TEST_P(Jbig2SymbolDict, ExportsSymbolsAsOutsideDecoders) {
  const DictCase& c = GetParam();
  std::vector<uint8_t> globals;
  std::vector<Bitmap> exported;
  const int dict = c.build(&globals, &exported);

  // The dictionary itself.
  std::vector<uint8_t> data = Segment(10, 48, {}, PageInfo(kPageW, 20));
  const TextParams row = RowOf(exported);
  Append(&data,
         Segment(11, 6, {(uint32_t)dict}, TextRegionData(row, exported, kPageW, 20, 0, 0, 0)));
  Append(&data, Segment(12, 49, {}, {}));
  {
    vx_jbig2_context ctx(globals.data(), (VX_DWORD)globals.size(), data.data(),
                         (VX_DWORD)data.size(), VX_JBIG2_ORG_EMBEDDED);
    std::unique_ptr<vx_jbig2_image> page;
    ASSERT_EQ(VX_JBIG2_OK, ctx.GetFirstPage(&page));
    vx_jbig2_segment* seg = ctx.FindSegmentByNumber((VX_DWORD)dict);
    ASSERT_TRUE(seg && seg->m_pSymbolDict);
    const auto& syms = seg->m_pSymbolDict->m_Symbols;
    ASSERT_EQ(exported.size(), syms.size());
    for (size_t i = 0; i < syms.size(); i++) {
      SCOPED_TRACE(i);
      if (exported[i].width == 0 || exported[i].height == 0) {
        EXPECT_TRUE(!syms[i]) << "an empty symbol is an empty entry";
      } else {
        ASSERT_TRUE(syms[i]);
        EXPECT_TRUE(ToBitmap(*syms[i]) == exported[i]);
      }
    }
  }
  // The page, here and outside.
  const Bitmap expected = PlaceText(row, exported, kPageW, 20);
  Bitmap ours;
  ASSERT_EQ(VX_JBIG2_OK, DecodePage(data, globals, kPageW, 20, &ours));
  EXPECT_TRUE(ours == expected) << "decoder differs from the encoded page";
  CheckOracles(std::string("dict_") + c.name, data, globals, kPageW, 20, ours, c.oracles);
}

INSTANTIATE_TEST_SUITE_P(Jbig2, Jbig2SymbolDict, ::testing::ValuesIn(kDictCases),
                         [](const ::testing::TestParamInfo<DictCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

namespace {

// Decodes `globals` and a page with one text region over dictionary 0.
int DecodeWithText(const std::vector<uint8_t>& globals, const TextParams& text,
                   const std::vector<Bitmap>& symbols, Bitmap* out) {
  std::vector<uint8_t> data = Segment(10, 48, {}, PageInfo(40, 20));
  Append(&data, Segment(11, 6, {0}, TextRegionData(text, symbols, 40, 20, 0, 0, 0)));
  Append(&data, Segment(12, 49, {}, {}));
  return DecodePage(data, globals, 40, 20, out);
}

TEST(Jbig2SymbolDictErrors, BadDictionariesFailCleanly) {
  const std::vector<Bitmap> glyphs = FourGlyphs();
  struct Case {
    const char* name;
    std::vector<uint8_t> dict;
    int expected;
  };
  DictParams runs_past = GenericDict(glyphs, false);
  runs_past.export_runs = {1, 5};
  DictParams runs_short = GenericDict(glyphs, true);
  runs_short.export_runs = {1, 2};
  std::vector<uint8_t> dw2 = SymbolDictData(GenericDict(glyphs, true), {});
  dw2[1] |= 0x20;  // SDHUFFDW selection 2
  std::vector<uint8_t> dh2 = SymbolDictData(GenericDict(glyphs, true), {});
  dh2[1] |= 0x08;  // SDHUFFDH selection 2
  std::vector<uint8_t> user_table = SymbolDictData(GenericDict(glyphs, true), {});
  user_table[1] |= 0x40;  // BMSIZE from a table segment that is not there
  std::vector<uint8_t> too_many = SymbolDictData(GenericDict(glyphs, false), {});
  too_many[10 + 4] = 0x01;  // SDNUMNEWSYMS 65536 + 4
  std::vector<uint8_t> cut = SymbolDictData(GenericDict(glyphs, true), {});
  cut.resize(cut.size() - 6);
  const Case cases[] = {
      {"export runs beyond the symbols", SymbolDictData(runs_past, {}), VX_JBIG2_ERR_FAILED},
      {"export runs cut by the data end", SymbolDictData(runs_short, {}), VX_JBIG2_ERR_FAILED},
      {"width table 2", dw2, VX_JBIG2_ERR_FAILED},
      {"height table 2", dh2, VX_JBIG2_ERR_FAILED},
      {"missing user table", user_table, VX_JBIG2_ERR_FAILED},
      {"too many new symbols", too_many, VX_JBIG2_ERR_LIMIT},
      {"Huffman data cut short", cut, VX_JBIG2_ERR_FAILED},
      {"flags only", {0, 0}, VX_JBIG2_ERR_TRUNCATED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap out;
    EXPECT_EQ(c.expected, DecodeWithText(Segment(0, 0, {}, c.dict), TextParams(), {}, &out));
  }
}

TEST(Jbig2SymbolDictErrors, RetainedContextsOfAnotherTemplateStartAfresh) {
  // The first dictionary keeps template-3 contexts (1024); the second one
  // uses template 0 (65536) and must not read past them.
  const std::vector<Bitmap> glyphs = FourGlyphs();
  MQEncoder enc;
  DictParams d1 = GenericDict(glyphs, false);
  d1.tmpl = 3;
  NominalAt(3, d1.at);
  d1.ctx_retained = true;
  std::vector<uint8_t> globals = Segment(0, 0, {}, SymbolDictData(d1, {}, &enc));
  enc.Restart(0);
  DictParams d2 = GenericDict(glyphs, false);
  d2.ctx_used = true;
  d2.export_runs = {4, 4};
  Append(&globals, Segment(1, 0, {0}, SymbolDictData(d2, glyphs, &enc)));
  std::vector<uint8_t> data = Segment(10, 48, {}, PageInfo(60, 20));
  const TextParams row = RowOf(glyphs);
  Append(&data, Segment(11, 6, {1}, TextRegionData(row, glyphs, 60, 20, 0, 0, 0)));
  Append(&data, Segment(12, 49, {}, {}));
  Bitmap out;
  ASSERT_EQ(VX_JBIG2_OK, DecodePage(data, globals, 60, 20, &out));
  EXPECT_TRUE(out == PlaceText(row, glyphs, 60, 20));
}

TEST(Jbig2SymbolDictErrors, ReexportedSymbolsAreCopies) {
  std::vector<uint8_t> globals;
  std::vector<Bitmap> exported;
  ASSERT_EQ(1, ReexportDict(&globals, &exported));
  std::vector<uint8_t> data = Segment(10, 48, {}, PageInfo(8, 8));
  vx_jbig2_context ctx(globals.data(), (VX_DWORD)globals.size(), data.data(), (VX_DWORD)data.size(),
                       VX_JBIG2_ORG_EMBEDDED);
  std::unique_ptr<vx_jbig2_image> page;
  ASSERT_EQ(VX_JBIG2_OK, ctx.GetFirstPage(&page));
  const vx_jbig2_segment* first = ctx.FindSegmentByNumber(0);
  const vx_jbig2_segment* second = ctx.FindSegmentByNumber(1);
  ASSERT_TRUE(first && first->m_pSymbolDict && second && second->m_pSymbolDict);
  ASSERT_EQ(2u, second->m_pSymbolDict->m_Symbols.size());
  for (int i = 0; i < 2; i++) {
    const vx_jbig2_image* copy = second->m_pSymbolDict->m_Symbols[i];
    EXPECT_NE(first->m_pSymbolDict->m_Symbols[i + 1], copy);
    EXPECT_TRUE(ToBitmap(*copy) == exported[i]);
  }
}

TEST(Jbig2TextRegionErrors, BadRegionsFailCleanly) {
  const std::vector<Bitmap> glyphs = FourGlyphs();
  const std::vector<uint8_t> globals =
      Segment(0, 0, {}, SymbolDictData(GenericDict(glyphs, false), {}));
  TextCase tc = kTextCases[0];
  // A symbol ID past the symbols: three exported, ID 3 coded in two bits.
  DictParams three = GenericDict(glyphs, false);
  three.num_exported = 3;
  three.export_runs = {0, 3, 1};
  const std::vector<uint8_t> three_globals = Segment(0, 0, {}, SymbolDictData(three, {}));
  std::vector<uint8_t> bad_id = Segment(10, 48, {}, PageInfo(40, 20));
  Append(&bad_id,
         Segment(11, 6, {0}, TextRegionData(MakeText(tc, glyphs), glyphs, 40, 20, 0, 0, 0)));
  Bitmap out;
  EXPECT_EQ(VX_JBIG2_ERR_FAILED, DecodePage(bad_id, three_globals, 40, 20, &out));

  // Huffman regions: a symbol-ID table whose first run code repeats a
  // length that is not there, and refinement delta tables selection 2.
  tc.huff = true;
  const TextParams huff = MakeText(tc, glyphs);
  std::vector<uint8_t> region = TextRegionData(huff, glyphs, 40, 20, 0, 0, 0);
  const size_t table = 17 + 2 + 2 + 4;
  std::vector<uint8_t> run32 = region;
  // Run code 32 alone of length 1: the first symbol length repeats nothing.
  run32[table] = 0;
  for (size_t i = table; i < table + 17; i++) run32[i] = 0;
  run32[table + 16] = 0x10;  // run code 32 (nibble 33 of 70) has length 1
  std::vector<uint8_t> rd2 = region;
  rd2[17 + 2] |= 0x00;
  rd2[17 + 3] = 0x80;  // SBHUFFRDW selection 2
  struct Case {
    const char* name;
    std::vector<uint8_t> region;
  } cases[] = {{"run code 32 first", run32}, {"RDW table 2", rd2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> data = Segment(10, 48, {}, PageInfo(40, 20));
    Append(&data, Segment(11, 6, {0}, c.region));
    EXPECT_EQ(VX_JBIG2_ERR_FAILED, DecodePage(data, globals, 40, 20, &out));
  }
}

TEST(Jbig2TextRegionErrors, NoInstancesGiveTheDefaultPixel) {
  const std::vector<Bitmap> glyphs = FourGlyphs();
  const std::vector<uint8_t> globals =
      Segment(0, 0, {}, SymbolDictData(GenericDict(glyphs, false), {}));
  for (bool huff : {false, true}) {
    SCOPED_TRACE(huff ? "Huffman" : "arithmetic");
    TextParams p;
    p.huff = huff;
    p.defpixel = 1;
    std::vector<uint8_t> data = Segment(10, 48, {}, PageInfo(40, 20));
    // An intermediate region refined onto the page shows its pixels.
    Append(&data, Segment(11, 6, {0}, TextRegionData(p, glyphs, 16, 4, 3, 2, 0)));
    Bitmap out;
    ASSERT_EQ(VX_JBIG2_OK, DecodePage(data, globals, 40, 20, &out));
    Bitmap expected(40, 20);
    for (int y = 2; y < 6; y++)
      for (int x = 3; x < 19; x++) expected.Set(x, y, 1);
    EXPECT_TRUE(out == expected);
  }
}

TEST(Jbig2TextRegionErrors, SymbolIdTableRunCodes) {
  // Run codes 0-31 are lengths; 32 repeats, 33 and 34 give zeros; a run
  // is cut at the symbol count.
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> bits;  // (value, bit count) after the runs
    int count;
    std::vector<int> lengths;
    bool ok;
  };
  // Run code lengths: 2 -> length 2 ("00"), 32 -> 2 ("01"), 33 -> 2 ("10"),
  // 34 -> 2 ("11").
  const Case cases[] = {
      {"length then repeat", {{0, 2}, {1, 2}, {0, 2}}, 4, {2, 2, 2, 2}, true},
      {"zeros of 33", {{2, 2}, {1, 3}, {0, 2}}, 5, {0, 0, 0, 0, 2}, true},
      {"run 34 of 138 cut at the count", {{3, 2}, {127, 7}}, 20, std::vector<int>(20, 0), true},
      {"repeat first", {{1, 2}, {0, 2}}, 3, {}, false},
      {"data ends", {{0, 2}}, 3, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitWriter w;
    for (int r = 0; r < 35; r++) w.Put(r == 2 || r >= 32 ? 2 : 0, 4);
    for (auto& b : c.bits) w.Put((uint32_t)b.first, b.second);
    w.Align();
    vx_jbig2_bitstream stream(w.bytes.data(), (VX_DWORD)w.bytes.size());
    std::vector<VX_JBIG2_HUFFMAN_CODE> codes;
    const bool ok = VX_Jbig2DecodeSymbolIDHuffmanTable(&stream, (VX_DWORD)c.count, &codes);
    ASSERT_EQ(c.ok, ok);
    if (!ok) continue;
    ASSERT_EQ((size_t)c.count, codes.size());
    for (int i = 0; i < c.count; i++) EXPECT_EQ(c.lengths[i], codes[i].codelen) << i;
  }
}

}  // namespace

namespace {

TEST(Jbig2TextRegionErrors, HostileInstanceCountsEnd) {
  // Four billion instances announced, a few coded: past its data the
  // arithmetic decoder reads on forever, so only the work budget ends it.
  const std::vector<Bitmap> glyphs = FourGlyphs();
  const std::vector<uint8_t> globals =
      Segment(0, 0, {}, SymbolDictData(GenericDict(glyphs, false), {}));
  std::vector<uint8_t> region =
      TextRegionData(MakeText(kTextCases[0], glyphs), glyphs, 40, 20, 0, 0, 0);
  const size_t count = 17 + 2;
  for (int i = 0; i < 4; i++) region[count + i] = 0xFF;
  std::vector<uint8_t> data = Segment(10, 48, {}, PageInfo(40, 20));
  Append(&data, Segment(11, 6, {0}, region));
  Bitmap out;
  const int ret = DecodePage(data, globals, 40, 20, &out);
  EXPECT_TRUE(ret == VX_JBIG2_ERR_LIMIT || ret == VX_JBIG2_ERR_FAILED) << ret;
}

}  // namespace
