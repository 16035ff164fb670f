// Any bitmap source as an in-memory bitmap: the source's pixels are shared
// when it has a buffer, copied otherwise.
#ifndef VX_DIB_EXTRACTOR_H
#define VX_DIB_EXTRACTOR_H

#include "vx/vx_dib.h"

class vx_dib_extractor {
 public:
  explicit vx_dib_extractor(const vx_dib_source* source);
  ~vx_dib_extractor();
  vx_dib_extractor(const vx_dib_extractor&) = delete;
  vx_dib_extractor& operator=(const vx_dib_extractor&) = delete;

  // The bitmap (sharing the source's buffer, which must outlive it), or
  // null when it could not be made.
  vx_dib* GetBitmap() const { return m_pBitmap; }

 private:
  vx_dib* m_pBitmap;
};

#endif  // VX_DIB_EXTRACTOR_H
