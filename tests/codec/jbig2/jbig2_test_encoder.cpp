/*
 * Turns bitmaps into JBIG2 test streams and wraps them in a small PDF that outside decoders can
 * open. For arithmetic coding, a context number is formed per pixel and passed with the pixel to
 * MQEncoder, whose Finish hands back the bytes; MMR data comes from the fax module instead. The
 * region functions put position, size and flags in front of the coded bytes, and Segment adds the
 * header. Adaptive contexts live in the MQEncoder, so bitmaps coded through one encoder share what
 * it has learned until Restart clears it.
 */
#include "jbig2_test_encoder.h"

#include <stdio.h>
#include <string.h>

#include "vx/vx_fax.h"
#include "vx/vx_memory.h"

namespace jbig2test {

namespace {

// One probability state: the size of the less probable symbol's interval, the next state after a
// more or less probable symbol, and whether the latter also swaps which bit counts as more
// probable.
struct Qe {
  uint16_t qe;
  uint8_t nmps, nlps, sw;
};
// Probability states of the MQ coder (the same table the decoder uses,
// kept apart so that a typo in one of them shows up as a mismatch).
const Qe kQe[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},
    {0x0521, 5, 29, 0},  {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},
    {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0}, {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0},
    {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1}, {0x5401, 16, 14, 0},
    {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0},
    {0x1C01, 25, 22, 0}, {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0},
    {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0}, {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0},
    {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0}, {0x02A1, 36, 33, 0},
    {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0},
    {0x0005, 45, 42, 0}, {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

// Steps the generator in 32-bit wrapping arithmetic, so a seed gives the same bitmap on every
// platform. The low eight bits are dropped because they repeat with short periods, which would
// show in the small moduli the callers take.
uint32_t NextRandom(uint32_t* s) {
  *s = *s * 1664525u + 1013904223u;
  return *s >> 8;
}

// Gathers already coded neighbours, to the left and in the rows above, into 16, 13, 10 or 10 bits
// for templates 0 to 3. `at` holds (x, y) pairs: template 0 reads four, the others just the first.
// Positions may lie outside the bitmap, so this leans on Get accepting them.
int GenericContext(const Bitmap& b, int t, int x, int y, const int* at) {
  auto p = [&](int dx, int dy) { return b.Get((long long)x + dx, (long long)y + dy); };
  auto a = [&](int n) { return p(at[2 * n], at[2 * n + 1]); };
  // Pixels in the order of the context bits, bit 0 first.
  std::vector<int> bits;
  switch (t) {
    case 0:
      bits = {p(-1, 0),  p(-2, 0),  p(-3, 0), p(-4, 0), a(0),     p(2, -1), p(1, -1),  p(0, -1),
              p(-1, -1), p(-2, -1), a(1),     a(2),     p(1, -2), p(0, -2), p(-1, -2), a(3)};
      break;
    case 1:
      bits = {p(-1, 0),  p(-2, 0),  p(-3, 0), a(0),     p(2, -1), p(1, -1), p(0, -1),
              p(-1, -1), p(-2, -1), p(2, -2), p(1, -2), p(0, -2), p(-1, -2)};
      break;
    case 2:
      bits = {p(-1, 0),  p(-2, 0),  a(0),     p(1, -1), p(0, -1),
              p(-1, -1), p(-2, -1), p(1, -2), p(0, -2), p(-1, -2)};
      break;
    default:
      bits = {p(-1, 0), p(-2, 0), p(-3, 0),  p(-4, 0),  a(0),
              p(1, -1), p(0, -1), p(-1, -1), p(-2, -1), p(-3, -1)};
      break;
  }
  // The list order is the bit order, so moving an entry changes the stream. With template 0, a
  // black left neighbour alone gives 1, and a black first adaptive pixel alone gives 16.
  int c = 0;
  for (size_t i = 0; i < bits.size(); i++) c |= bits[i] << i;
  return c;
}

// For row 0 the comparison is with row -1, outside the bitmap.
bool SameRow(const Bitmap& b, int y) {
  for (int x = 0; x < b.width; x++) {
    if (b.Get(x, y) != b.Get(x, y - 1)) return false;
  }
  return true;
}

}  // namespace

Bitmap RandomBitmap(int width, int height, uint32_t seed, int black_per_mille) {
  Bitmap b(width, height);
  uint32_t s = seed;
  for (int y = 0; y < height; y++) {
    // About a quarter of the rows after the first repeat the row above, which gives typical
    // prediction rows to leave out.
    if (y > 0 && NextRandom(&s) % 4 == 0) {
      for (int x = 0; x < width; x++) b.Set(x, y, b.Get(x, y - 1));
      continue;
    }
    for (int x = 0; x < width; x++) b.Set(x, y, (int)(NextRandom(&s) % 1000) < black_per_mille);
  }
  return b;
}

// Draws overlapping rectangles 2 to 10 wide and 3 to 14 high, cut at the right and bottom edges. A
// 96 x 72 bitmap gets 6912 / 400 + 1 = 18 of them. Width and height must be at least 1, as both
// are used as divisors.
Bitmap BlobBitmap(int width, int height, uint32_t seed) {
  Bitmap b(width, height);
  uint32_t s = seed;
  const int blobs = width * height / 400 + 1;
  for (int i = 0; i < blobs; i++) {
    const int cx = (int)(NextRandom(&s) % (uint32_t)width);
    const int cy = (int)(NextRandom(&s) % (uint32_t)height);
    const int w = 2 + (int)(NextRandom(&s) % 9), h = 3 + (int)(NextRandom(&s) % 12);
    for (int y = cy; y < cy + h && y < height; y++) {
      for (int x = cx; x < cx + w && x < width; x++) b.Set(x, y, 1);
    }
  }
  return b;
}

// The first byte of out_ is a placeholder, so ByteOut has a previous byte to look at; Finish drops
// it.
MQEncoder::MQEncoder() : out_(1, 0), mps_(65536, 0), index_(65536, 0) {}

// Moves the top bits of c_ to the output. After a 0xFF byte just seven new bits follow, leaving
// room for a later carry; otherwise eight do. `b` refers into out_, so it must not be touched
// after a push_back.
void MQEncoder::ByteOut() {
  uint8_t& b = out_.back();
  if (b == 0xFF) {
    out_.push_back((uint8_t)(c_ >> 20));
    c_ &= 0xFFFFF;
    ct_ = 7;
  } else if (c_ < 0x8000000) {
    out_.push_back((uint8_t)(c_ >> 19));
    c_ &= 0x7FFFF;
    ct_ = 8;
  } else {
    // Bit 27 of c_ is a carry into the byte already written. If that byte becomes 0xFF, the carry
    // is masked off before the seven-bit step; in the other case the cast to uint8_t discards it.
    b++;
    if (b == 0xFF) {
      c_ &= 0x7FFFFFF;
      out_.push_back((uint8_t)(c_ >> 20));
      c_ &= 0xFFFFF;
      ct_ = 7;
    } else {
      out_.push_back((uint8_t)(c_ >> 19));
      c_ &= 0x7FFFF;
      ct_ = 8;
    }
  }
}

// Shifts at least once, so callers come here only with a_ below 0x8000. a_ must not be 0, or the
// loop would not end.
void MQEncoder::RenormE() {
  do {
    a_ <<= 1;
    c_ <<= 1;
    ct_--;
    if (ct_ == 0) ByteOut();
  } while (!(a_ & 0x8000));
}

// The less probable symbol normally takes the lower q.qe of the interval and the more probable one
// the rest. When the rest is smaller than q.qe, the two swap. In state 0 with a_ = 0x8000 the rest
// is 0x29FF, below 0x5601, so the more probable symbol gets 0x5601, which one shift turns into
// 0xAC02.
void MQEncoder::Encode(int cx, int bit) {
  // Contexts past the initial 65536 are added on demand, starting in state 0 with 0 as the more
  // probable bit.
  if ((size_t)cx >= mps_.size()) {
    mps_.resize((size_t)cx + 1, 0);
    index_.resize((size_t)cx + 1, 0);
  }
  const Qe& q = kQe[index_[cx]];
  if (bit == mps_[cx]) {
    a_ -= q.qe;
    if (!(a_ & 0x8000)) {
      if (a_ < q.qe) {
        a_ = q.qe;
      } else {
        c_ += q.qe;
      }
      // After a more probable symbol the state moves on only when the interval has to be
      // renormalised.
      index_[cx] = q.nmps;
      RenormE();
    } else {
      c_ += q.qe;
    }
  } else {
    a_ -= q.qe;
    if (a_ < q.qe) {
      c_ += q.qe;
    } else {
      a_ = q.qe;
    }
    if (q.sw) mps_[cx] = (uint8_t)(1 - mps_[cx]);
    index_[cx] = q.nlps;
    RenormE();
  }
}

std::vector<uint8_t> MQEncoder::Finish() {
  // Picks a value inside the final interval that ends in as many 1 bits as possible. With c_ =
  // 0x12000 and a_ = 0x8000, 0x1FFFF is not below 0x1A000, so 0x17FFF is used.
  const uint32_t tempc = c_ + a_;
  c_ |= 0xFFFF;
  if (c_ >= tempc) c_ -= 0x8000;
  c_ <<= ct_;
  ByteOut();
  c_ <<= ct_;
  ByteOut();
  // The data ends in the marker 0xFF 0xAC; a final 0xFF already written serves as its first half.
  if (out_.back() != 0xFF) out_.push_back(0xFF);
  out_.push_back(0xAC);
  return std::vector<uint8_t>(out_.begin() + 1, out_.end());
}

// Starts a new stream but keeps the adapted contexts numbered below `keep_below`; 0 forgets them
// all. Needed after Finish before coding again, since Finish leaves its bytes and registers in
// place.
void MQEncoder::Restart(int keep_below) {
  out_.assign(1, 0);
  a_ = 0x8000;
  c_ = 0;
  ct_ = 12;
  for (size_t i = (size_t)keep_below; i < mps_.size(); i++) mps_[i] = index_[i] = 0;
}

// Fills all eight entries, with zeros where the template has no adaptive pixel.
void NominalAt(int tmpl, int* at) {
  static const int kAt0[8] = {3, -1, -3, -1, 2, -2, -2, -2};
  for (int i = 0; i < 8; i++) at[i] = tmpl == 0 ? kAt0[i] : 0;
  if (tmpl == 1) {
    at[0] = 3;
    at[1] = -1;
  } else if (tmpl >= 2) {
    at[0] = 2;
    at[1] = -1;
  }
}

std::vector<uint8_t> EncodeGeneric(const Bitmap& bm, const GenericParams& p) {
  MQEncoder enc;
  EncodeGenericTo(&enc, 0, bm, p);
  return enc.Finish();
}

// `base` shifts the context numbers, so one encoder can hold separate sets for different kinds of
// bitmap.
void EncodeGenericTo(MQEncoder* coder, int base, const Bitmap& bm, const GenericParams& p) {
  static const int kSltp[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};
  struct Offset {
    MQEncoder* e;
    int base;
    void Encode(int cx, int bit) { e->Encode(base + cx, bit); }
  } enc{coder, base};
  int ltp = 0;
  for (int y = 0; y < bm.height; y++) {
    if (p.tpgdon) {
      const int same = SameRow(bm, y);
      // The coded bit says whether the row's state differs from the last one: rows new, same,
      // same, new give 0, 1, 0, 1. A row equal to the one above has no pixels coded.
      enc.Encode(kSltp[p.tmpl], same ^ ltp);
      ltp = same;
      if (same) continue;
    }
    for (int x = 0; x < bm.width; x++) {
      // Skipped pixels still enter their neighbours' contexts, so `bm` must hold 0 there, the
      // value a decoder assumes.
      if (p.skip && p.skip->Get(x, y)) continue;
      enc.Encode(GenericContext(bm, p.tmpl, x, y, p.at), bm.Get(x, y));
    }
  }
}

std::vector<uint8_t> EncodeRefine(const Bitmap& bm, const Bitmap& ref, const RefineParams& p) {
  MQEncoder enc;
  EncodeRefineTo(&enc, 0, bm, ref, p);
  return enc.Finish();
}

void EncodeRefineTo(MQEncoder* coder, int base, const Bitmap& bm, const Bitmap& ref,
                    const RefineParams& p) {
  struct Offset {
    MQEncoder* e;
    int base;
    void Encode(int cx, int bit) { e->Encode(base + cx, bit); }
  } enc{coder, base};
  int ltp = 0;
  // Maps a position in the new bitmap to the reference: with dx = 1, column 5 looks at reference
  // column 4.
  auto R = [&](int x, int y) { return ref.Get((long long)x - p.dx, (long long)y - p.dy); };
  for (int y = 0; y < bm.height; y++) {
    if (p.tpgron) {
      // A row is typical when every pixel with a uniform 3 x 3 reference
      // neighbourhood equals that reference.
      int typical = 1;
      for (int x = 0; x < bm.width && typical; x++) {
        int v = R(x, y), uniform = 1;
        for (int oy = -1; oy <= 1; oy++)
          for (int ox = -1; ox <= 1; ox++) uniform &= R(x + ox, y + oy) == v;
        if (uniform && bm.Get(x, y) != v) typical = 0;
      }
      // This shares the context of ordinary pixels whose only black neighbour is the central
      // reference pixel: bit 3 in template 1, bit 4 in template 0.
      enc.Encode(p.tmpl ? 0x0008 : 0x0010, typical ^ ltp);
      ltp = typical;
    }
    for (int x = 0; x < bm.width; x++) {
      auto r = [&](int ox, int oy) { return R(x + ox, y + oy); };
      auto d = [&](int ox, int oy) { return bm.Get((long long)x + ox, (long long)y + oy); };
      // In a typical row the decoder takes these pixels from the reference, so coding them would
      // put it out of step.
      if (ltp) {
        int v = r(0, 0), uniform = 1;
        for (int oy = -1; oy <= 1; oy++)
          for (int ox = -1; ox <= 1; ox++) uniform &= r(ox, oy) == v;
        if (uniform) continue;
      }
      int c;
      // Template 1 has 10 context bits, template 0 has 13. In template 0 the first adaptive pair
      // looks into the new bitmap and the second into the reference.
      if (p.tmpl) {
        c = r(1, 1) | r(0, 1) << 1 | r(1, 0) << 2 | r(0, 0) << 3 | r(-1, 0) << 4 | r(0, -1) << 5 |
            d(-1, 0) << 6 | d(1, -1) << 7 | d(0, -1) << 8 | d(-1, -1) << 9;
      } else {
        c = r(1, 1) | r(0, 1) << 1 | r(-1, 1) << 2 | r(1, 0) << 3 | r(0, 0) << 4 | r(-1, 0) << 5 |
            r(1, -1) << 6 | r(0, -1) << 7 | r(p.at[2], p.at[3]) << 8 | d(-1, 0) << 9 |
            d(1, -1) << 10 | d(0, -1) << 11 | d(p.at[0], p.at[1]) << 12;
      }
      enc.Encode(c, bm.Get(x, y));
    }
  }
}

std::vector<uint8_t> EncodeMMR(const Bitmap& bm) {
  const int pitch = (bm.width + 7) / 8;
  // The fax encoder is given 1 for white, so rows start all ones and black pixels clear their bit:
  // x = 10 clears 0x20 in byte 1. If encoding fails, the result is empty.
  std::vector<uint8_t> rows((size_t)pitch * bm.height, 0xFF);
  for (int y = 0; y < bm.height; y++)
    for (int x = 0; x < bm.width; x++)
      if (bm.Get(x, y)) rows[(size_t)y * pitch + x / 8] &= (uint8_t) ~(0x80 >> (x % 8));
  vx_fax_module fax;
  VX_LPBYTE out = nullptr;
  VX_DWORD size = 0;
  std::vector<uint8_t> data;
  if (fax.Encode(rows.data(), bm.width, bm.height, pitch, out, size)) data.assign(out, out + size);
  VX_FreeMemory(out);
  return data;
}

void AppendBE32(std::vector<uint8_t>* out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out->push_back((uint8_t)(v >> s));
}

void Append(std::vector<uint8_t>* out, const std::vector<uint8_t>& more) {
  out->insert(out->end(), more.begin(), more.end());
}

// Writes the short header form: the reference count sits in the top three bits of one byte (one
// reference gives 0x20), and each number takes one byte. Keep to four references at most, with
// numbers below 256.
std::vector<uint8_t> Segment(uint32_t number, int type, const std::vector<uint32_t>& referred,
                             const std::vector<uint8_t>& data, bool unknown_length) {
  std::vector<uint8_t> s;
  AppendBE32(&s, number);
  s.push_back((uint8_t)type);
  s.push_back((uint8_t)(referred.size() << 5));
  for (uint32_t r : referred) s.push_back((uint8_t)r);
  s.push_back(1);  // page association
  AppendBE32(&s, unknown_length ? 0xFFFFFFFF : (uint32_t)data.size());
  Append(&s, data);
  return s;
}

// Gives 19 bytes; the two zeros mean unknown resolution.
std::vector<uint8_t> PageInfo(uint32_t width, uint32_t height, int flags, uint16_t striping) {
  std::vector<uint8_t> d;
  AppendBE32(&d, width);
  AppendBE32(&d, height);
  AppendBE32(&d, 0);
  AppendBE32(&d, 0);
  d.push_back((uint8_t)flags);
  d.push_back((uint8_t)(striping >> 8));
  d.push_back((uint8_t)striping);
  return d;
}

// Gives 17 bytes, so the region's own flags start at offset 17. Tests that patch bytes rely on
// this.
std::vector<uint8_t> RegionInfo(uint32_t width, uint32_t height, int32_t x, int32_t y, int op) {
  std::vector<uint8_t> d;
  AppendBE32(&d, width);
  AppendBE32(&d, height);
  AppendBE32(&d, (uint32_t)x);
  AppendBE32(&d, (uint32_t)y);
  d.push_back((uint8_t)op);
  return d;
}

std::vector<uint8_t> GenericRegionData(const Bitmap& bm, int x, int y, int op, bool mmr,
                                       const GenericParams& p) {
  std::vector<uint8_t> d = RegionInfo(bm.width, bm.height, x, y, op);
  // Bit 0 is MMR, bits 1 and 2 the template, bit 3 typical prediction: template 2 with prediction
  // gives 0x0C. MMR data carries no adaptive pixel bytes.
  d.push_back((uint8_t)((mmr ? 1 : 0) | p.tmpl << 1 | (p.tpgdon ? 8 : 0)));
  if (mmr) {
    Append(&d, EncodeMMR(bm));
    return d;
  }
  const int count = p.tmpl == 0 ? 8 : 2;
  for (int i = 0; i < count; i++) d.push_back((uint8_t)(int8_t)p.at[i]);
  Append(&d, EncodeGeneric(bm, p));
  return d;
}

// The offsets p.dx and p.dy shape the coded pixels but are not written into the data.
std::vector<uint8_t> RefineRegionData(const Bitmap& bm, int x, int y, int op, const Bitmap& ref,
                                      const RefineParams& p) {
  std::vector<uint8_t> d = RegionInfo(bm.width, bm.height, x, y, op);
  d.push_back((uint8_t)((p.tmpl ? 1 : 0) | (p.tpgron ? 2 : 0)));
  if (!p.tmpl) {
    for (int i = 0; i < 4; i++) d.push_back((uint8_t)(int8_t)p.at[i]);
  }
  Append(&d, EncodeRefine(bm, ref, p));
  return d;
}

Bitmap FromRows(const uint8_t* rows, int width, int height, int pitch) {
  Bitmap b(width, height);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      b.Set(x, y, (rows[(size_t)y * pitch + x / 8] >> (7 - x % 8)) & 1);
  return b;
}

// Objects are numbered in the order they are added, and the references between them are written as
// fixed numbers. The image must stay fifth and the globals sixth, so a new object belongs at the
// end.
std::string WrapInPdf(const std::vector<uint8_t>& data, const std::vector<uint8_t>& globals,
                      int width, int height) {
  std::string pdf = "%PDF-1.5\n";
  std::vector<size_t> offsets;
  auto object = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  const std::string w = std::to_string(width), h = std::to_string(height);
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // Scales the unit square to the page, one unit per image pixel.
  const std::string content = "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q";
  object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
         "] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>");
  object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
         "\nendstream");
  std::string parms = globals.empty() ? "" : " /DecodeParms << /JBIG2Globals 6 0 R >>";
  object("<< /Type /XObject /Subtype /Image /Width " + w + " /Height " + h +
         " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode" + parms + " /Length " +
         std::to_string(data.size()) + " >>\nstream\n" + std::string(data.begin(), data.end()) +
         "\nendstream");
  if (!globals.empty()) {
    object("<< /Length " + std::to_string(globals.size()) + " >>\nstream\n" +
           std::string(globals.begin(), globals.end()) + "\nendstream");
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char line[32];
    // A cross-reference entry must be exactly 20 bytes, which is why a space precedes the newline.
    snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace jbig2test
