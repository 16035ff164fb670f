#include "framework/base/rf_utility.h"

#include <math.h>

#include <string>

vx_string CRF_Utility::StringToHex(const vx_string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  int len = bytes.GetLength();
  if (len == 0) return vx_string();
  std::string out;
  out.reserve(static_cast<size_t>(len) * 2);
  const VX_BYTE* p = bytes.GetPtr();
  for (int i = 0; i < len; ++i) {
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 0x0F];
  }
  return vx_string(out.data(), static_cast<int>(out.size()));
}

float CRF_Utility::PointToLine(const vx_gpoint& p, const vx_gpoint& a, const vx_gpoint& b) {
  const float kTolerance = 0.0001f;
  float dx = a.x - b.x;
  float dy = a.y - b.y;
  if (sqrtf(dx * dx + dy * dy) <= kTolerance)
    return sqrtf((p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y));
  if (fabsf(dx) <= kTolerance) return fabsf(p.x - a.x);
  float k = dy / dx;
  return fabsf(p.x * k - p.y + (b.y * a.x - a.y * b.x) / dx) / sqrtf(k * k + 1);
}

static int PageRotation(pdf_page* page) {
  pdf_object* rotate = page ? page->GetPageAttr("Rotate") : nullptr;
  long long r = rotate ? rotate->GetInteger() : 0;
  return (int)(((r % 360) + 360) % 360);
}

vx_matrix CRF_Utility::GetTransformMatrix(pdf_page* source, pdf_page* destination,
                                          const pdf_rect& sr, const pdf_rect& dr) {
  VX_ASSERT(source != nullptr);
  VX_ASSERT(destination != nullptr);
  int d = (PageRotation(destination) - PageRotation(source) + 360) % 360;
  vx_matrix m;
  if (d == 0) {
    m.Translate(dr.left - sr.left, dr.bottom - sr.bottom);
    return m;
  }
  if (d != 90 && d != 180 && d != 270) return m;
  m.Translate(-sr.left, -sr.bottom);
  if (d == 90) {
    m.Concat(vx_matrix(0, 1, -1, 0, 0, 0));
    m.Translate(sr.top - sr.bottom, 0);
  } else if (d == 180) {
    m.Concat(vx_matrix(-1, 0, 0, -1, 0, 0));
    m.Translate(sr.right - sr.left, sr.top - sr.bottom);
  } else {
    m.Concat(vx_matrix(0, -1, 1, 0, 0, 0));
    m.Translate(0, sr.right - sr.left);
  }
  m.Translate(dr.left, dr.bottom);
  return m;
}

void QMT_SplitStdString(const std::string& text, const std::string& delimiters,
                        std::vector<std::string>& pieces) {
  size_t start = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (delimiters.find(text[at]) == std::string::npos) continue;
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.push_back(text.substr(start));
}
