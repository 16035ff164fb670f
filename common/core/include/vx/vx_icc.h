// Colour management over Little CMS: ICC profiles from memory, transforms to
// sRGB, CMYK or gray, and conversion of single colours and scan lines.
#ifndef VX_ICC_H
#define VX_ICC_H

#include "vx/vx_memory.h"
#include "vx/vx_system.h"

class vxi_stream_reader;

// A transform handed to callers.
struct VX_LcmsCmm {
  void* m_hTransform;  // Little CMS transform
  int m_nSrcComponents;
  int m_nDstComponents;
  VX_BOOL m_bLab;  // source samples are Lab values given as doubles
};

// Byte string that builds cache keys; numbers are appended in machine order.
class vx_string_key {
 public:
  vx_string_key() {}
  ~vx_string_key();
  vx_string_key(const vx_string_key&) = delete;
  vx_string_key& operator=(const vx_string_key&) = delete;

  vx_string_key& operator<<(VX_DWORD value);
  // Appends raw bytes; false when memory runs out (the key is then unusable).
  bool Append(const void* data, size_t size);
  const VX_BYTE* GetBuffer() const { return m_pData; }
  size_t GetSize() const { return m_Size; }
  bool IsValid() const { return !m_bFailed; }

 private:
  VX_BYTE* m_pData = nullptr;
  size_t m_Size = 0;
  size_t m_Alloc = 0;
  bool m_bFailed = false;
};

// Colour-space codes of GetProfileCS and VX_GetProfileCSFromHandle.
enum {
  VX_ICC_CS_UNKNOWN = 0,
  VX_ICC_CS_XYZ = 1,
  VX_ICC_CS_LAB = 2,
  VX_ICC_CS_LUV = 3,
  VX_ICC_CS_YCBCR = 4,
  VX_ICC_CS_YXY = 5,
  VX_ICC_CS_HSV = 6,
  VX_ICC_CS_HLS = 7,
  VX_ICC_CS_GRAY = 8,
  VX_ICC_CS_RGB = 9,
  VX_ICC_CS_CMYK = 10,
  VX_ICC_CS_CMY = 11,
};

class vx_icc_module : public vx_object {
 public:
  enum Icc_CLASS : int { Icc_CLASS_INPUT = 0, Icc_CLASS_OUTPUT = 1, Icc_CLASS_PROOF = 2 };

  // One profile for the general entry point.
  struct _IccParam {
    VX_DWORD Version;        // not read
    VX_INT32 ColorSpace;     // colour-space code
    VX_INT32 dwProfileType;  // 0 none, 1 profile bytes, 2 built-in profile
    VX_DWORD dwFormat;       // Little CMS pixel-format word
    const VX_BYTE* pProfileData;
    VX_DWORD dwProfileSize;
    double Gamma;  // built-in gray profile
  };

  vx_icc_module();
  ~vx_icc_module();

  // Transform from a profile to sRGB (blue, green, red bytes out). The caller
  // releases it with DestroyTransform. Null when the profile can't be opened
  // or the component count doesn't suit it.
  VX_LcmsCmm* CreateTransform_sRGB(const VX_BYTE* profile, VX_DWORD size, int components,
                                   int intent = 0, VX_DWORD flags = 0);
  // Transform from one profile to a CMYK profile.
  VX_LcmsCmm* CreateTransform_CMYK(const VX_BYTE* src, VX_DWORD src_size, int src_components,
                                   const VX_BYTE* dst, VX_DWORD dst_size, int intent = 0,
                                   VX_DWORD src_flags = 0, VX_DWORD dst_flags = 0);
  void DestroyTransform(void* transform);
  // One colour, components in 0..1 (Lab sources: L, a, b as they are).
  void Translate(void* transform, const VX_FLOAT* src, VX_FLOAT* dst);
  // `pixels` pixels in the transform's byte formats.
  void TranslateScanline(void* transform, VX_LPBYTE dst, const VX_BYTE* src, int pixels);
  // Colour-space code of a profile; 0 when it can't be opened.
  int GetProfileCS(const VX_BYTE* profile, VX_DWORD size);
  // The same for a whole stream; 0 for a null or unreadable reader.
  int GetProfileCS(vxi_stream_reader* reader);

  // General entry point with content-keyed caches; the record belongs to the
  // module. Null when a profile or format is missing.
  VX_LcmsCmm* CreateTransform(_IccParam* input, _IccParam* output, _IccParam* proofing,
                              VX_DWORD intent, VX_DWORD flags, VX_DWORD proofing_intent,
                              VX_DWORD proofing_flags);
  // A cached profile (owned by the module) and its key appended to
  // `transform_key`.
  void* CreateProfile(_IccParam* param, Icc_CLASS ic, vx_string_key* transform_key);

 private:
  struct CacheNode;
  CacheNode* Find(CacheNode* head, const vx_string_key& key);
  CacheNode* m_pTransformCache = nullptr;
  CacheNode* m_pProfileCache = nullptr;
};

// Free functions of the module.
VX_LcmsCmm* VX_CreateTransform(const VX_BYTE* src, VX_DWORD src_size, int src_components,
                               const VX_BYTE* dst, VX_DWORD dst_size, int dst_components,
                               int intent, VX_DWORD src_flags, VX_DWORD dst_flags);
int VX_GetProfileCSFromHandle(void* profile);
VX_DWORD VX_TransferProfileType(void* profile, VX_DWORD flags);
void* VX_CreateProfile_Gray(double gamma);
// Little CMS colour-space signature against a component count.
int VX_CheckComponents(VX_DWORD cs_signature, int components, VX_BOOL strict);
int VX_IccHandler();

#endif  // VX_ICC_H
