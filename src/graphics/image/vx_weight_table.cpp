/*
 * Computes which source pixels contribute to each destination pixel along one axis, and with what
 * 16.16 weight. The stretch engine builds one table for columns and another for rows, and reads
 * the entries by destination coordinate. Enlarging picks bilinear, bicubic or nearest weights
 * around the image of the pixel's centre, while a scale of 1 or more averages over the span the
 * pixel covers. Entries have a fixed size and lie in one zeroed block, which the code relies on
 * when it adds weights up.
 */
#include <math.h>
#include <string.h>

#include <algorithm>

#include "vx/vx_memory.h"
#include "vx/vx_stretch_engine.h"

// Entries 0..256: round(256 k(i / 256)); 257..512: min(0, floor(256 k) + 1).
const int SDP_Table[513] = {
    256, 256, 256, 256, 256, 256, 256, 256, 256, 255, 255, 255, 255, 255, 255, 254, 254, 254, 254,
    253, 253, 253, 252, 252, 252, 251, 251, 251, 250, 250, 249, 249, 249, 248, 248, 247, 247, 246,
    246, 245, 244, 244, 243, 243, 242, 242, 241, 240, 240, 239, 238, 238, 237, 236, 236, 235, 234,
    233, 233, 232, 231, 230, 230, 229, 228, 227, 226, 226, 225, 224, 223, 222, 221, 220, 219, 218,
    218, 217, 216, 215, 214, 213, 212, 211, 210, 209, 208, 207, 206, 205, 204, 203, 202, 201, 200,
    199, 198, 196, 195, 194, 193, 192, 191, 190, 189, 188, 186, 185, 184, 183, 182, 181, 179, 178,
    177, 176, 175, 173, 172, 171, 170, 169, 167, 166, 165, 164, 162, 161, 160, 159, 157, 156, 155,
    154, 152, 151, 150, 149, 147, 146, 145, 143, 142, 141, 140, 138, 137, 136, 134, 133, 132, 130,
    129, 128, 126, 125, 124, 122, 121, 120, 119, 117, 116, 115, 113, 112, 111, 109, 108, 107, 105,
    104, 103, 101, 100, 99,  97,  96,  95,  93,  92,  91,  89,  88,  87,  85,  84,  83,  81,  80,
    79,  77,  76,  75,  73,  72,  71,  69,  68,  67,  66,  64,  63,  62,  60,  59,  58,  57,  55,
    54,  53,  52,  50,  49,  48,  47,  45,  44,  43,  42,  40,  39,  38,  37,  36,  34,  33,  32,
    31,  30,  28,  27,  26,  25,  24,  23,  21,  20,  19,  18,  17,  16,  15,  14,  13,  11,  10,
    9,   8,   7,   6,   5,   4,   3,   2,   1,   0,   0,   -1,  -2,  -3,  -4,  -5,  -6,  -7,  -8,
    -9,  -10, -10, -11, -12, -13, -14, -14, -15, -16, -16, -17, -18, -19, -19, -20, -20, -21, -22,
    -22, -23, -23, -24, -25, -25, -26, -26, -27, -27, -28, -28, -28, -29, -29, -30, -30, -30, -31,
    -31, -32, -32, -32, -33, -33, -33, -33, -34, -34, -34, -34, -35, -35, -35, -35, -35, -36, -36,
    -36, -36, -36, -36, -37, -37, -37, -37, -37, -37, -37, -37, -37, -37, -37, -37, -37, -37, -37,
    -37, -37, -37, -37, -37, -37, -37, -37, -37, -37, -37, -37, -37, -37, -37, -37, -36, -36, -36,
    -36, -36, -36, -36, -35, -35, -35, -35, -35, -35, -34, -34, -34, -34, -34, -33, -33, -33, -33,
    -32, -32, -32, -32, -31, -31, -31, -31, -30, -30, -30, -30, -29, -29, -29, -29, -28, -28, -28,
    -27, -27, -27, -26, -26, -26, -26, -25, -25, -25, -24, -24, -24, -23, -23, -23, -22, -22, -22,
    -21, -21, -21, -20, -20, -20, -19, -19, -19, -18, -18, -18, -17, -17, -17, -16, -16, -16, -15,
    -15, -15, -14, -14, -14, -13, -13, -13, -12, -12, -12, -11, -11, -11, -11, -10, -10, -10, -9,
    -9,  -9,  -8,  -8,  -8,  -8,  -7,  -7,  -7,  -7,  -6,  -6,  -6,  -6,  -5,  -5,  -5,  -5,  -4,
    -4,  -4,  -4,  -3,  -3,  -3,  -3,  -3,  -2,  -2,  -2,  -2,  -2,  -2,  -1,  -1,  -1,  -1,  -1,
    -1,  -1,  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
};

namespace {

// Rounds halves away from zero.
inline int RoundAway(double v) { return (int)(v < 0 ? ceil(v - 0.5) : floor(v + 0.5)); }

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Tables beyond this many bytes are refused.
const int64_t kMaxTableBytes = 0x3FFFFFFC;

}  // namespace

vx_weight_table::~vx_weight_table() { VX_FreeMemory(m_pWeights); }

// Coordinates count from the start of the whole source or destination, and the max bounds are
// exclusive. Returns false for an empty or inconsistent range, an oversized table or lack of
// memory.
bool vx_weight_table::Calc(int dest_len, int dest_min, int dest_max, int src_len, int src_min,
                           int src_max, int flags) {
  // Dropping the old table first lets an object be calculated again, and leaves a count of zero if
  // this call fails.
  VX_FreeMemory(m_pWeights);
  m_pWeights = nullptr;
  m_Count = 0;
  if (dest_len == 0 || src_len <= 0 || dest_max <= dest_min || src_min < 0 || src_max > src_len ||
      src_max <= src_min)
    return false;
  const double scale = (double)src_len / dest_len;
  // A negative dest_len mirrors: for 8 source pixels and dest_len -4, scale is -2 and base is 8,
  // so destination pixel 0 covers source pixels 7 and 6.
  const double base = dest_len < 0 ? src_len : 0;
  int64_t width = (int64_t)ceil(fabs(scale));
  if (flags & VX_DIB_BICUBIC) width += 2;
  // Two ints for first and last plus width + 1 weights. Reducing 10 pixels to 4 has a scale of
  // 2.5, so width is 3 and an entry takes 24 bytes. The two extra for bicubic make room for four
  // taps when enlarging.
  const int64_t item_size = 4 * width + 12;
  const int64_t count = (int64_t)dest_max - dest_min;
  // Testing by division keeps the product below from exceeding the limit.
  if (item_size > kMaxTableBytes || count > kMaxTableBytes / item_size) return false;
  m_pWeights = (int*)VX_AllocMemory((size_t)(item_size * count + 4));
  if (!m_pWeights) return false;
  memset(m_pWeights, 0, (size_t)(item_size * count + 4));
  m_DestMin = dest_min;
  m_bAverage = fabs(scale) >= 1;
  m_ItemSize = (int)item_size;
  m_Count = (int)count;
  // An entry has room for width + 1 weights.
  const int room = (int)width + 1;
  const int last_src = src_max - 1;
  for (int x = dest_min; x < dest_max; x++) {
    Entry* e = MutableEntry(x);
    // The image of the destination pixel's lower edge.
    double u = x * scale + base;
    if (fabs(scale) < 1) {
      // Enlarging samples at the image of the pixel's centre: the lower
      // edge shifted every enlarged picture by half a destination pixel
      // against other readers (a 1:1 picture at a fractional position came
      // out blended with its neighbour column).
      u += scale / 2;
      const double v = u;
      if (flags & VX_DIB_BILINEAR) {
        int first = (int)floor(v - 0.5);
        int last = (int)floor(v + 0.5);
        if (first < src_min) first = src_min;
        if (last > last_src) last = last_src;
        e->first = first;
        e->last = last;
        if (first == last) {
          e->weights[0] = 65536;
        } else if (first < last) {
          // Pixel centres lie at half coordinates. Enlarging 2 pixels to 4, destination pixel 1
          // has u = 0.75: first is 0, last is 1 and w is 16384, so the pixels get 49152 and 16384.
          // The second weight is the remainder, so the pair adds up to exactly 65536.
          const int w = RoundAway((u - first - 0.5) * 65536);
          e->weights[0] = 65536 - w;
          e->weights[1] = w;
        }
      } else if (flags & VX_DIB_BICUBIC) {
        // s is the pixel whose centre lies at or before the sample point, and f is the distance
        // from that centre in 1/256 steps. The taps are pixels s - 1 to s + 2, and the table is
        // indexed by distance. For f = 128 they are -31, 160, 160 and -31, with a sum of 258,
        // which scales to -7874, 40642, 40642 and -7874.
        const int s = (int)floor(v - 0.5);
        const int f = Clamp(RoundAway((u - s - 0.5) * 256), 0, 256);
        const int taps[4] = {SDP_Table[256 + f], SDP_Table[f], SDP_Table[256 - f],
                             SDP_Table[512 - f]};
        // Taps beyond the source fold onto the nearest edge pixel.
        e->first = Clamp(s - 1, src_min, last_src);
        e->last = Clamp(s + 2, src_min, last_src);
        // The kernel's taps sum to 256..258: scaled to exactly 65536 so
        // that flat areas keep their level.
        const int tap_sum = taps[0] + taps[1] + taps[2] + taps[3];
        int total = 0, largest = 0;
        for (int t = 0; t < 4; t++) {
          const int i = Clamp(s - 1 + t, src_min, last_src);
          const int w = RoundAway((double)taps[t] * 65536 / tap_sum);
          // Added rather than assigned, because several taps may fold onto one edge pixel: with s
          // = 0 and f = 128, pixel 0 receives -7874 + 40642 = 32768.
          e->weights[i - e->first] += w;
          total += w;
          if (e->weights[i - e->first] > e->weights[largest]) largest = i - e->first;
        }
        // What rounding left over goes to the largest weight, where it changes the least in
        // proportion.
        e->weights[largest] += 65536 - total;
      } else {
        const int i = Clamp((int)floor(v), src_min, last_src);
        e->first = e->last = i;
        e->weights[0] = 65536;
      }
      continue;
    }
    // Reducing: box average over the source span of the destination pixel.
    double lo = u, hi = (x + 1) * scale + base;
    if (lo > hi) std::swap(lo, hi);
    const int first = std::max((int)floor(lo), src_min);
    int last = std::min((int)ceil(hi), last_src);
    // Caps the span at the room of an entry, so the weights cannot run into the next one.
    last = std::min(last, first + room - 1);
    e->first = first;
    if (last < first) {
      e->last = first;  // no weights: the entry stays all zero
      e->weights[0] = 0;
      continue;
    }
    int overlap_of_last = 0;
    for (int i = first; i <= last; i++) {
      // Projects source pixel i back onto the destination axis; its weight is the part of
      // destination pixel x it covers. Reducing 10 to 4, pixel 1 spans 2.5 to 5: source pixels 2,
      // 3 and 4 cover 0.2, 0.4 and 0.4, giving 13107, 26214 and 26214.
      double a = (i - base) / scale, b = (i + 1 - base) / scale;
      if (a > b) std::swap(a, b);
      const double overlap = std::max(0.0, std::min(b, (double)x + 1) - std::max(a, (double)x));
      e->weights[i - first] = RoundAway(overlap * 65536);
      overlap_of_last = e->weights[i - first];
    }
    // ceil(hi) is one past the last pixel touched, so the final weight is often zero. In that
    // example pixel 5 is dropped here, which spares the engine a useless read.
    e->last = (overlap_of_last == 0 && last > first) ? last - 1 : last;
  }
  return true;
}
