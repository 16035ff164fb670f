/*
 * Gives its owner a bitmap for any source: one with a buffer has its rows shared, and one without
 * is cloned.
 */
#include "vx/vx_dib_extractor.h"

vx_dib_extractor::vx_dib_extractor(const vx_dib_source* source) : m_pBitmap(nullptr) {
  if (!source) return;
  if (!source->GetBuffer()) {
    m_pBitmap = source->Clone();
    return;
  }
  // Pixels belong to the source here, so it must outlive this bitmap; the alpha mask and palette
  // are copied.
  m_pBitmap = new vx_dib;
  // The source's own pitch, so that any row layout is shared correctly.
  if (!m_pBitmap->Create(source->GetWidth(), source->GetHeight(), source->GetFormat(),
                         source->GetBuffer(), (int)source->GetPitch()) ||
      (source->GetAlphaMaskPtr() &&
       !m_pBitmap->CopyAlphaMask(source->GetAlphaMaskPtr(), nullptr))) {
    delete m_pBitmap;
    m_pBitmap = nullptr;
    return;
  }
  if (source->GetPalette())
    m_pBitmap->CopyPalette(source->GetPalette(), source->GetBPP() == 1 ? 2 : 256);
}

vx_dib_extractor::~vx_dib_extractor() { delete m_pBitmap; }
