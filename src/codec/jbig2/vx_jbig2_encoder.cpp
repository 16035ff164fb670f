// Generic region encoding and the JBIG2 segments around it.
#include "vx_jbig2_encoder.h"

#include <string.h>

#include "vx/vx_jbig2.h"
#include "vx/vx_memory.h"
#include "vx_jbig2_limits.h"

// Seeds m_Out with a byte that ByteOut can inspect as the previous one before real output exists;
// Finish leaves it out. A coder serves one run of data: Encode for each decision, then Finish
// once.
vx_jbig2_mq_encoder::vx_jbig2_mq_encoder() : m_Out(1, 0) {}

// Moves the top bits of m_C into m_Out. After a 0xFF byte it emits 7 new bits instead of 8,
// leaving room for a later carry. The reference b must not be used after push_back, which may
// reallocate the vector.
void vx_jbig2_mq_encoder::ByteOut() {
  VX_BYTE& b = m_Out.back();
  if (b == 0xFF) {
    m_Out.push_back((VX_BYTE)(m_C >> 20));
    m_C &= 0xFFFFF;
    m_CT = 7;
    return;
  }
  if (m_C >= 0x8000000) {
    // Carry into the byte already written.
    b++;
    // The carry has just turned the byte into 0xFF, so the next one needs the 7-bit form as well.
    if (b == 0xFF) {
      m_C &= 0x7FFFFFF;
      m_Out.push_back((VX_BYTE)(m_C >> 20));
      m_C &= 0xFFFFF;
      m_CT = 7;
      return;
    }
    m_C &= 0x7FFFFFF;
  }
  m_Out.push_back((VX_BYTE)(m_C >> 19));
  m_C &= 0x7FFFF;
  m_CT = 8;
}

// Doubles the interval until bit 15 of m_A is set again. The loop shifts at least once, so callers
// enter it with m_A below 0x8000.
void vx_jbig2_mq_encoder::RenormE() {
  do {
    m_A <<= 1;
    m_C <<= 1;
    if (--m_CT == 0) ByteOut();
  } while (!(m_A & 0x8000));
}

void vx_jbig2_mq_encoder::Encode(VX_JBIG2_ARITH_CTX* cx, int bit) {
  const VX_JBIG2_QE_ENTRY& q = kJbig2QeTable[cx->I < 47 ? cx->I : 46];
  m_A -= q.qe;
  if (bit == cx->MPS) {
    if (m_A & 0x8000) {
      m_C += q.qe;
      return;
    }
    // Conditional exchange: the likelier symbol gets the larger part. With m_A 0x8000 and qe
    // 0x5000, 0x3000 remains, so the MPS takes 0x5000 and m_C stays.
    if (m_A < q.qe) {
      m_A = q.qe;
    } else {
      m_C += q.qe;
    }
    cx->I = q.nmps;
  } else {
    if (m_A < q.qe) {
      m_C += q.qe;
    } else {
      m_A = q.qe;
    }
    if (q.switch_mps) cx->MPS = (VX_BYTE)(1 - cx->MPS);
    cx->I = q.nlps;
  }
  RenormE();
}

void vx_jbig2_mq_encoder::Finish(std::vector<VX_BYTE>* out) {
  // Sets as many trailing bits as possible to 1 within the interval.
  const VX_DWORD tempc = m_C + m_A;
  m_C |= 0xFFFF;
  // The value must stay below the interval's end. With m_C 0x12345 and m_A 0x9000 the end is
  // 0x1B345; 0x1FFFF is too large, so 0x17FFF is used.
  if (m_C >= tempc) m_C -= 0x8000;
  m_C <<= m_CT;
  ByteOut();
  m_C <<= m_CT;
  ByteOut();
  // A final 0xFF already serves as the first byte of the marker.
  if (m_Out.back() != 0xFF) m_Out.push_back(0xFF);
  m_Out.push_back(0xAC);
  out->insert(out->end(), m_Out.begin() + 1, m_Out.end());
}

void VX_Jbig2EncodeGenericData(const VX_BYTE* rows, int width, int height, int pitch, bool tpgdon,
                               std::vector<VX_BYTE>* out) {
  std::vector<VX_JBIG2_ARITH_CTX> contexts(65536, VX_JBIG2_ARITH_CTX{0, 0});
  vx_jbig2_mq_encoder coder;
  // Three unpacked rows with 4 pixels of white margin on each side.
  const int margin = 4;
  std::vector<VX_BYTE> buf[3];
  for (auto& b : buf) b.assign((size_t)width + 2 * margin, 0);
  VX_BYTE* r2 = buf[0].data() + margin;  // row y - 2
  VX_BYTE* r1 = buf[1].data() + margin;  // row y - 1
  VX_BYTE* r0 = buf[2].data() + margin;  // row y
  int ltp = 0;
  for (int y = 0; y < height; y++) {
    const VX_BYTE* src = rows + (size_t)y * pitch;
    for (int x = 0; x < width; x++) r0[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
    if (tpgdon) {
      // A row equal to the one above is typical and not coded.
      const int same = memcmp(r0, r1, (size_t)width) == 0;
      // Codes whether typicality changed, not its value: rows with same = 0, 1, 1, 0 send 0, 1, 0,
      // 1. The decoder undoes this by toggling its own ltp.
      coder.Encode(&contexts[0x9B25], same ^ ltp);
      ltp = same;
    }
    if (!ltp || !tpgdon) {
      // Row above: pixels x+3 .. x-3 in bits 0..6; two above: x+2 .. x-2.
      VX_DWORD w1 = 0, w2 = 0, w0 = 0;
      // Preloads the windows for x = 0 less their rightmost pixel, which the loop shifts in. The
      // zero margins stand in for pixels beyond the row.
      for (int i = -3; i <= 2; i++) w1 = (w1 << 1) | r1[i];
      for (int i = -2; i <= 1; i++) w2 = (w2 << 1) | r2[i];
      for (int x = 0; x < width; x++) {
        w1 = ((w1 << 1) | r1[x + 3]) & 0x7F;
        w2 = ((w2 << 1) | r2[x + 2]) & 0x1F;
        const int bit = r0[x];
        // Bits 0 to 3 are the pixels to the left, 4 to 10 the row above, 11 to 15 the row two
        // above. DecodeFastTemplate<0> builds the same index, and the two must stay in step.
        coder.Encode(&contexts[w0 | w1 << 4 | w2 << 11], bit);
        w0 = ((w0 << 1) | (VX_DWORD)bit) & 0xF;
      }
    }
    // Rotate: the coded row becomes the one above.
    VX_BYTE* t = r2;
    r2 = r1;
    r1 = r0;
    r0 = t;
  }
  coder.Finish(out);
}

namespace {

void PutBE32(std::vector<VX_BYTE>* out, VX_DWORD v) {
  for (int s = 24; s >= 0; s -= 8) out->push_back((VX_BYTE)(v >> s));
}

void PutSegment(std::vector<VX_BYTE>* out, VX_DWORD number, VX_BYTE type,
                const std::vector<VX_BYTE>& data) {
  PutBE32(out, number);
  out->push_back(type);
  out->push_back(0);  // no referred-to segments
  out->push_back(1);  // page 1
  PutBE32(out, (VX_DWORD)data.size());
  out->insert(out->end(), data.begin(), data.end());
}

}  // namespace

int VX_Jbig2EncodeGeneric(const VX_BYTE* rows, int width, int height, int pitch, VX_DWORD xres,
                          VX_DWORD yres, bool embedded, bool tpgdon, VX_BYTE** out,
                          VX_DWORD* out_size) {
  if (out) *out = nullptr;
  if (out_size) *out_size = 0;
  // The outputs are cleared before this test, so a failure leaves them null and 0 where they were
  // given. The pitch is widened so that the product cannot overflow.
  if (!rows || !out || !out_size || !VX_Jbig2SizeOk(width, height) || (VX_INT64)pitch * 8 < width) {
    return VX_JBIG2_ERR_FAILED;
  }
  std::vector<VX_BYTE> file;
  if (!embedded) {
    static const VX_BYTE kId[8] = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};
    file.assign(kId, kId + 8);
    file.push_back(0x01);  // sequential, page count known
    PutBE32(&file, 1);
  }
  std::vector<VX_BYTE> page;
  PutBE32(&page, (VX_DWORD)width);
  PutBE32(&page, (VX_DWORD)height);
  PutBE32(&page, xres);
  PutBE32(&page, yres);
  page.push_back(0x01);  // lossless; default pixel 0
  page.push_back(0);
  page.push_back(0);
  PutSegment(&file, 0, 48, page);
  std::vector<VX_BYTE> region;
  PutBE32(&region, (VX_DWORD)width);
  PutBE32(&region, (VX_DWORD)height);
  PutBE32(&region, 0);
  PutBE32(&region, 0);
  region.push_back(0);                     // OR onto the page
  region.push_back(tpgdon ? 0x08 : 0x00);  // arithmetic, template 0
  // These offsets have to match the pixels that VX_Jbig2EncodeGenericData builds into its context.
  static const signed char kAt[8] = {3, -1, -3, -1, 2, -2, -2, -2};
  for (signed char a : kAt) region.push_back((VX_BYTE)a);
  VX_Jbig2EncodeGenericData(rows, width, height, pitch, tpgdon, &region);
  PutSegment(&file, 1, 38, region);
  PutSegment(&file, 2, 49, {});
  if (!embedded) PutSegment(&file, 3, 51, {});
  // The caller receives this buffer and owns it from then on.
  VX_BYTE* buffer = (VX_BYTE*)VX_AllocMemory(file.size());
  if (!buffer) return VX_JBIG2_ERR_FAILED;
  memcpy(buffer, file.data(), file.size());
  *out = buffer;
  *out_size = (VX_DWORD)file.size();
  return VX_JBIG2_OK;
}
