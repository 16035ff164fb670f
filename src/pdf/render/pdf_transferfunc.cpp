/*
 * Samples transfer functions into 256-entry tables for red, green and blue, stored one after
 * another, and applies them to single colours and to bitmaps. Build calls the functions for each
 * level and then frees them, so later work is table lookup alone. TranslateImage wraps a bitmap in
 * a filter that holds pointers into the tables, so the pdf_transfer_function must outlive that
 * filter.
 */
#include "pdf/pdf_transferfunc.h"

#include <string.h>

#include "pdf/pdf_function.h"
#include "pdf/pdf_objects.h"

namespace {
// Rounds half away from zero, then keeps the low byte (a function without a
// Range may leave 0..1).
uint8_t SampleByte(float y) {
  // 0.5 gives 127.5 and so 128, while 1.2 gives 306, whose low byte is 50.
  const float v = y * 255;
  return (uint8_t)(int)(v > 0 ? v + 0.5f : v - 0.5f);
}

float Sample(const pdf_function* func, float x) {
  float outputs[16] = {0};
  float input = x;
  int count = 0;
  // The output count is checked before the call because outputs holds 16 values. On failure the
  // input comes back, which leaves that level unchanged.
  if (func->CountOutputs() > 16 || !func->Call(&input, 1, outputs, count) || count < 1) return x;
  return outputs[0];
}
}  // namespace

// An array supplies one function per channel from its first three elements; anything else is
// loaded as one function for all three. The caller owns the result, and null means that a function
// is absent or did not load.
pdf_transfer_function* pdf_transfer_function::Build(pdf_object* tr) {
  if (!tr) return nullptr;
  pdf_function* funcs[3] = {nullptr, nullptr, nullptr};
  int count = 1;
  pdf_object* direct = tr->GetDirect();
  if (direct && direct->GetType() == PDFOBJ_ARRAY) {
    pdf_array* array = static_cast<pdf_array*>(direct);
    if (array->GetCount() < 3) return nullptr;
    count = 3;
    for (int i = 0; i < 3; i++) {
      funcs[i] = pdf_function::Load(array->GetElementValue(i));
      if (!funcs[i]) {
        for (int j = 0; j < i; j++) delete funcs[j];
        return nullptr;
      }
    }
  } else {
    funcs[0] = pdf_function::Load(tr);
    if (!funcs[0]) return nullptr;
  }
  pdf_transfer_function* result = new pdf_transfer_function;
  for (int v = 0; v < 256; v++) {
    const float x = (float)v / 255;
    // Channel 0 must come first: with a single function, channels 1 and 2 copy the sample it has
    // just stored.
    for (int c = 0; c < 3; c++) {
      uint8_t o;
      if (c < count)
        o = SampleByte(Sample(funcs[c], x));
      else
        o = result->m_Samples[v];
      result->m_Samples[c * 256 + v] = o;
      if (o != v) result->m_bIdentity = 0;
    }
  }
  for (int i = 0; i < count; i++) delete funcs[i];
  return result;
}

// Red is the low byte here, the reverse of the blue-first pixels below. The top byte is dropped
// and comes back as 0.
uint32_t pdf_transfer_function::TranslateColor(uint32_t rgb) const {
  return m_Samples[rgb & 0xFF] | (uint32_t)m_Samples[256 + ((rgb >> 8) & 0xFF)] << 8 |
         (uint32_t)m_Samples[512 + ((rgb >> 16) & 0xFF)] << 16;
}

pdf_transfered_dib* pdf_transfer_function::TranslateImage(const vx_dib_source* source,
                                                          int auto_delete) const {
  return new pdf_transfered_dib(source, this, auto_delete);
}

// ------------------------------------------------------------ filtered bitmap

pdf_transfered_dib::pdf_transfered_dib(const vx_dib_source* source,
                                       const pdf_transfer_function* func, int auto_delete)
    : m_RampR(func->m_Samples), m_RampG(func->m_Samples + 256), m_RampB(func->m_Samples + 512) {
  LoadSrc(source, auto_delete);
}

// The choice fixes how many bytes per pixel TranslateScanline must write: one for masks, four with
// alpha, otherwise three.
VX_DibFormat pdf_transfered_dib::GetDestFormat() {
  if (m_pSrc->IsAlphaMask()) return VX_DIB_8bppMask;
  if (m_pSrc->HasAlpha()) return VX_DIB_Argb;
  return VX_DIB_Rgb;
}

void pdf_transfered_dib::TranslateScanline(uint8_t* dest, const uint8_t* src) const {
  const int width = m_pSrc->GetWidth();
  const uint32_t* palette = m_pSrc->GetPalette();
  switch (m_pSrc->GetFormat()) {
    case VX_DIB_1bppIndexed:
      for (int i = 0; i < width; i++) {
        // Bits run from the high end: pixel 10 is bit 0x20 of byte 1.
        const int v = (src[i / 8] & (0x80 >> (i % 8))) ? 255 : 0;
        *dest++ = m_RampB[v];
        *dest++ = m_RampG[v];
        *dest++ = m_RampR[v];
      }
      break;
    case VX_DIB_8bppIndexed:
      for (int i = 0; i < width; i++) {
        if (palette) {
          const uint32_t argb = palette[src[i]];
          *dest++ = m_RampB[argb & 0xFF];
          *dest++ = m_RampG[(argb >> 8) & 0xFF];
          *dest++ = m_RampR[(argb >> 16) & 0xFF];
        } else {
          *dest++ = m_RampB[src[i]];
          *dest++ = m_RampG[src[i]];
          *dest++ = m_RampR[src[i]];
        }
      }
      break;
    case VX_DIB_Rgb:
    case VX_DIB_Rgb32:
    case VX_DIB_Argb: {
      const int step = m_pSrc->GetBPP() / 8;
      const bool alpha = m_pSrc->GetFormat() == VX_DIB_Argb;
      for (int i = 0; i < width; i++, src += step) {
        *dest++ = m_RampB[src[0]];
        *dest++ = m_RampG[src[1]];
        *dest++ = m_RampR[src[2]];
        if (alpha) *dest++ = src[3];
      }
      break;
    }
    case VX_DIB_1bppMask:
      for (int i = 0; i < width; i++) *dest++ = m_RampR[(src[i / 8] & (0x80 >> (i % 8))) ? 255 : 0];
      break;
    case VX_DIB_8bppMask:
      for (int i = 0; i < width; i++) *dest++ = m_RampR[src[i]];
      break;
    default:
      break;
  }
}

void pdf_transfered_dib::TranslateDownSamples(uint8_t* dest, const uint8_t* src, int pixels,
                                              int bpp) const {
  if (bpp == 8) {
    for (int i = 0; i < pixels; i++) dest[i] = m_RampR[src[i]];
    return;
  }
  const int step = bpp == 24 ? 3 : 4;
  for (int i = 0; i < pixels; i++, src += step, dest += step) {
    // The colour bytes are read before any is written, so dest and src may be the same buffer.
    const uint8_t b = src[0], g = src[1], r = src[2];
    dest[0] = m_RampB[b];
    dest[1] = m_RampG[g];
    dest[2] = m_RampR[r];
    if (step == 4) dest[3] = src[3];
  }
}
