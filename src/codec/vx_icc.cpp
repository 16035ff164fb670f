// Colour management glue over Little CMS.
#include "vx/vx_icc.h"

#include <lcms2.h>
#include <stdio.h>
#include <string.h>

#include "vx/vx_crypt.h"
#include "vx/vx_stream.h"
#include "vx_codec_img_mem.h"

// ---------------------------------------------------------------------------
// Cache keys.

vx_string_key::~vx_string_key() { VXC_Free(m_pData); }

// Adds raw bytes at the end of the key. The first failed allocation sets m_bFailed, and every
// later call then returns false, so a chain of appends can be checked once at its end. The bytes
// gathered so far stay owned by the object.
bool vx_string_key::Append(const void* data, size_t size) {
  if (m_bFailed) return false;
  if (m_Size + size > m_Alloc) {
    // Capacity starts at 64 and doubles until the new bytes fit: a first append of 100 bytes gives
    // 64, then 128.
    size_t want = m_Alloc ? m_Alloc * 2 : 64;
    while (want < m_Size + size) want *= 2;
    // The result goes into a local first, because on failure the old block must stay reachable
    // through m_pData for the destructor to free.
    VX_BYTE* p = (VX_BYTE*)VXC_Realloc(m_pData, want);
    if (!p) {
      m_bFailed = true;
      return false;
    }
    m_pData = p;
    m_Alloc = want;
  }
  // An empty append may come with a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (size) memcpy(m_pData + m_Size, data, size);
  m_Size += size;
  return true;
}

// Stores the value in the machine's own byte order, so keys compare correctly only within one
// running process. The result of Append is dropped here; callers test IsValid after the chain.
vx_string_key& vx_string_key::operator<<(VX_DWORD value) {
  Append(&value, sizeof value);
  return *this;
}

// ---------------------------------------------------------------------------
// Free functions.

namespace {

int CodeFromSignature(cmsColorSpaceSignature cs) {
  switch (cs) {
    case cmsSigXYZData:
      return VX_ICC_CS_XYZ;
    case cmsSigLabData:
      return VX_ICC_CS_LAB;
    case cmsSigLuvData:
      return VX_ICC_CS_LUV;
    case cmsSigYCbCrData:
      return VX_ICC_CS_YCBCR;
    case cmsSigYxyData:
      return VX_ICC_CS_YXY;
    case cmsSigHsvData:
      return VX_ICC_CS_HSV;
    case cmsSigHlsData:
      return VX_ICC_CS_HLS;
    case cmsSigGrayData:
      return VX_ICC_CS_GRAY;
    case cmsSigRgbData:
      return VX_ICC_CS_RGB;
    case cmsSigCmykData:
      return VX_ICC_CS_CMYK;
    case cmsSigCmyData:
      return VX_ICC_CS_CMY;
    default:
      return VX_ICC_CS_UNKNOWN;
  }
}

// The format's channel field holds at most 15 channels.
const int kMaxChannels = 15;

}  // namespace

int VX_GetProfileCSFromHandle(void* profile) {
  if (!profile) return VX_ICC_CS_UNKNOWN;
  return CodeFromSignature(cmsGetColorSpace((cmsHPROFILE)profile));
}

// cs is a Little CMS signature, not a VX_ICC_CS code. Without strict, gray also takes 2
// components, and RGB and CMYK take any positive count. Lab needs at least 3 and the remaining
// spaces exactly 3, whatever strict says.
int VX_CheckComponents(VX_DWORD cs, int components, VX_BOOL strict) {
  if (components <= 0) return 0;
  switch ((cmsColorSpaceSignature)cs) {
    case cmsSigGrayData:
      return components == 1 || (components == 2 && !strict);
    case cmsSigCmykData:
      return components == 4 || !strict;
    case cmsSigRgbData:
      return components == 3 || !strict;
    case cmsSigLabData:
      return components >= 3;
    default:
      return components == 3;
  }
}

int VX_IccHandler() { return 1; }

// Builds a standalone transform outside the caches. The caller owns the record and releases it
// with DestroyTransform. Failures after both profiles are open only clear ok or leave result null,
// so that control still reaches the two closes at the end.
VX_LcmsCmm* VX_CreateTransform(const VX_BYTE* src, VX_DWORD src_size, int src_components,
                               const VX_BYTE* dst, VX_DWORD dst_size, int dst_components,
                               int intent, VX_DWORD src_flags, VX_DWORD dst_flags) {
  if (!src || src_size == 0) return nullptr;
  cmsHPROFILE src_profile = cmsOpenProfileFromMem(src, src_size);
  if (!src_profile) return nullptr;
  cmsHPROFILE dst_profile = nullptr;
  // Built-in sRGB stands in only when pointer, size and component count all ask for it. A null
  // pointer with a nonzero size, or the reverse, leaves dst_profile null and fails below.
  if (!dst && dst_size == 0 && dst_components == 3)
    dst_profile = cmsCreate_sRGBProfile();
  else if (dst && dst_size)
    dst_profile = cmsOpenProfileFromMem(dst, dst_size);
  if (!dst_profile) {
    cmsCloseProfile(src_profile);
    return nullptr;
  }
  VX_LcmsCmm* result = nullptr;
  cmsUInt32Number in_format = 0, out_format = 0;
  VX_BOOL lab = FALSE;
  // Checked before any shift: CHANNELS_SH(16) would run past the channel field and set the lowest
  // bit of the extra-channel field.
  bool ok = src_components > 0 && src_components <= kMaxChannels;
  if (ok) {
    switch (cmsGetColorSpace(src_profile)) {
      case cmsSigGrayData:
        ok = src_components <= 2;
        in_format = CHANNELS_SH(src_components) | BYTES_SH(1);
        break;
      case cmsSigLabData:
        // Doubles; components past the third are carried along unread.
        ok = src_components >= 3;
        // A byte size of 0 together with the float bit is how Little CMS denotes 8-byte doubles.
        // The conditional keeps a count below 3 from producing a negative shift operand before ok
        // is tested.
        in_format = COLORSPACE_SH(PT_Lab) | CHANNELS_SH(3) | EXTRA_SH(ok ? src_components - 3 : 0) |
                    BYTES_SH(0) | FLOAT_SH(1);
        lab = TRUE;
        break;
      case cmsSigRgbData:
        in_format = CHANNELS_SH(src_components) | BYTES_SH(1);
        // With the flag set, the components of a pixel are read last to first, so three of them
        // are taken as BGR instead of RGB.
        if (src_flags & 0x400) in_format |= DOSWAP_SH(1);
        break;
      case cmsSigCmykData:
        in_format = CHANNELS_SH(src_components) | BYTES_SH(1);
        break;
      default:
        // The colour space field stays 0, which is PT_ANY, so Little CMS does not compare the
        // format with the profile's space. That lets one format serve all remaining
        // three-component spaces.
        ok = src_components == 3;
        in_format = CHANNELS_SH(3) | BYTES_SH(1);
        break;
    }
  }
  if (ok) {
    ok = dst_components > 0;
    switch (cmsGetColorSpace(dst_profile)) {
      case cmsSigGrayData:
        ok = ok && dst_components == 1;
        out_format = TYPE_GRAY_8;
        break;
      case cmsSigCmykData:
        ok = ok && dst_components == 4;
        out_format = (dst_flags & 0x400) ? TYPE_KYMC_8 : TYPE_CMYK_8;
        break;
      case cmsSigRgbData:
        ok = ok && dst_components == 3;
        // Output is blue first; Translate relies on this order when it reverses three-component
        // results.
        out_format = TYPE_BGR_8;
        break;
      default:
        ok = false;
        break;
    }
  }
  if (ok) {
    cmsHTRANSFORM transform =
        cmsCreateTransform(src_profile, in_format, dst_profile, out_format, intent, 0);
    if (transform) {
      result = (VX_LcmsCmm*)VXC_Alloc(sizeof(VX_LcmsCmm));
      if (result) {
        // The block comes from VXC_Alloc and no constructor runs, so the fields must be filled in
        // by hand. From here on the record owns the transform.
        result->m_hTransform = transform;
        result->m_nSrcComponents = src_components;
        result->m_nDstComponents = dst_components;
        result->m_bLab = lab;
      } else {
        cmsDeleteTransform(transform);
      }
    }
  }
  // A finished transform no longer needs its profiles, so both are closed on success as well as on
  // failure.
  cmsCloseProfile(src_profile);
  cmsCloseProfile(dst_profile);
  return result;
}

// Returns an open profile that the caller must close, or null. The gray profile takes its own copy
// of the curve, which is why the curve is freed straight away.
void* VX_CreateProfile_Gray(double gamma) {
  cmsCIExyY white = *cmsD50_xyY();
  if (!cmsWhitePointFromTemp(&white, 6504)) return nullptr;
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  if (!curve) return nullptr;
  cmsHPROFILE profile = cmsCreateGrayProfile(&white, curve);
  cmsFreeToneCurve(curve);
  return profile;
}

// Picks the pixel format for a profile that must not be null. Zero means the space is unsupported,
// and CreateTransform gives up on it. Most formats use 8-bit channels, but Lab uses doubles and
// XYZ and Yxy use 16 bits, so buffer sizes depend on the result.
VX_DWORD VX_TransferProfileType(void* profile, VX_DWORD flags) {
  const bool swap = flags & 0x400;
  switch (cmsGetColorSpace((cmsHPROFILE)profile)) {
    case cmsSigGrayData:
      return TYPE_GRAY_8;
    case cmsSigRgbData:
      // BGR is the default here and the flag selects RGB, whereas an RGB source in
      // VX_CreateTransform is read as RGB unless the flag is set.
      return swap ? TYPE_RGB_8 : TYPE_BGR_8;
    case cmsSigCmykData:
      return swap ? TYPE_KYMC_8 : TYPE_CMYK_8;
    case cmsSigCmyData:
      return TYPE_CMY_8;
    case cmsSigLabData:
      return TYPE_Lab_DBL;
    case cmsSigXYZData:
      return TYPE_XYZ_16;
    case cmsSigYxyData:
      return TYPE_Yxy_16;
    case cmsSigYCbCrData:
      return TYPE_YCbCr_8;
    case cmsSigLuvData:
      return TYPE_YUV_8;
    case cmsSigHsvData:
      return TYPE_HSV_8;
    case cmsSigHlsData:
      return TYPE_HLS_8;
    case cmsSigMCH5Data:
      return swap ? TYPE_CMYK5_8 | DOSWAP_SH(1) : TYPE_CMYK5_8;
    case cmsSigMCH6Data:
      return TYPE_CMYK6_8;
    case cmsSigMCH7Data:
      return swap ? TYPE_CMYK7_8 | DOSWAP_SH(1) : TYPE_CMYK7_8;
    case cmsSigMCH8Data:
      return swap ? TYPE_CMYK8_8 | DOSWAP_SH(1) : TYPE_CMYK8_8;
    case cmsSigMCH9Data:
      return swap ? TYPE_CMYK9_8 | DOSWAP_SH(1) : TYPE_CMYK9_8;
    case cmsSigMCHAData:
      return swap ? TYPE_CMYK10_8 | DOSWAP_SH(1) : TYPE_CMYK10_8;
    case cmsSigMCHBData:
      return swap ? TYPE_CMYK11_8 | DOSWAP_SH(1) : TYPE_CMYK11_8;
    case cmsSigMCHCData:
      return swap ? TYPE_CMYK12_8 | DOSWAP_SH(1) : TYPE_CMYK12_8;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Module.

// One entry of either cache: a profile, or a transform with its record.
struct vx_icc_module::CacheNode {
  // Owned copy of the key bytes. They are binary and may contain zeros, so key_size is the only
  // measure of their length.
  VX_BYTE* key;
  size_t key_size;
  // A profile or a transform, depending on the list the node is in. Null records an attempt that
  // failed.
  void* handle;
  // Starts at 1 and grows with each cache hit. The destructor frees the node whatever the count.
  int ref_count;
  // Handed out to callers but owned by the node. Its m_hTransform is the same handle as above, so
  // the destructor deletes the transform once and then merely frees the record.
  VX_LcmsCmm* record;  // transforms only
  CacheNode* next;
};

vx_icc_module::vx_icc_module() {}

vx_icc_module::~vx_icc_module() {
  while (CacheNode* n = m_pProfileCache) {
    m_pProfileCache = n->next;
    if (n->handle) cmsCloseProfile((cmsHPROFILE)n->handle);
    VXC_Free(n->key);
    VXC_Free(n);
  }
  while (CacheNode* n = m_pTransformCache) {
    m_pTransformCache = n->next;
    if (n->handle) cmsDeleteTransform((cmsHTRANSFORM)n->handle);
    VXC_Free(n->record);
    VXC_Free(n->key);
    VXC_Free(n);
  }
}

vx_icc_module::CacheNode* vx_icc_module::Find(CacheNode* head, const vx_string_key& key) {
  for (CacheNode* n = head; n; n = n->next) {
    // Lengths are compared first, so memcmp cannot read past the shorter key.
    if (n->key_size == key.GetSize() && memcmp(n->key, key.GetBuffer(), n->key_size) == 0) return n;
  }
  return nullptr;
}

namespace {

// A new cache node holding a copy of the key; null when memory runs out.
template <typename Node>
Node* NewNode(const vx_string_key& key) {
  Node* n = (Node*)VXC_Alloc(sizeof(Node));
  if (!n) return nullptr;
  // Zeroing leaves handle, record and next null; the caller sets them and links the node.
  memset(n, 0, sizeof(Node));
  n->key = (VX_BYTE*)VXC_Alloc(key.GetSize());
  if (!n->key) {
    VXC_Free(n);
    return nullptr;
  }
  memcpy(n->key, key.GetBuffer(), key.GetSize());
  n->key_size = key.GetSize();
  n->ref_count = 1;
  return n;
}

}  // namespace

VX_LcmsCmm* vx_icc_module::CreateTransform_sRGB(const VX_BYTE* profile, VX_DWORD size,
                                                int components, int intent, VX_DWORD flags) {
  // Null, 0 and 3 are the combination that selects the built-in sRGB destination.
  return VX_CreateTransform(profile, size, components, nullptr, 0, 3, intent, flags, 0);
}

VX_LcmsCmm* vx_icc_module::CreateTransform_CMYK(const VX_BYTE* src, VX_DWORD src_size,
                                                int src_components, const VX_BYTE* dst,
                                                VX_DWORD dst_size, int intent, VX_DWORD src_flags,
                                                VX_DWORD dst_flags) {
  // With the count fixed at 4, a destination profile that is not CMYK yields null.
  return VX_CreateTransform(src, src_size, src_components, dst, dst_size, 4, intent, src_flags,
                            dst_flags);
}

// Meant for records from VX_CreateTransform. Those returned by the module's CreateTransform belong
// to the cache, whose destructor would free them a second time.
void vx_icc_module::DestroyTransform(void* transform) {
  if (!transform) return;
  VX_LcmsCmm* cmm = (VX_LcmsCmm*)transform;
  if (cmm->m_hTransform) cmsDeleteTransform((cmsHTRANSFORM)cmm->m_hTransform);
  VXC_Free(cmm);
}

// Converts a single pixel. src must hold m_nSrcComponents floats, and dst needs room for
// m_nDstComponents.
void vx_icc_module::Translate(void* transform, const VX_FLOAT* src, VX_FLOAT* dst) {
  if (!transform) return;
  VX_LcmsCmm* cmm = (VX_LcmsCmm*)transform;
  if (!cmm->m_hTransform) return;
  // Four bytes cover every output format VX_CreateTransform builds: gray, BGR and CMYK at one byte
  // per channel.
  VX_BYTE output[4] = {0, 0, 0, 0};
  const int n = cmm->m_nSrcComponents > 16 ? 16 : cmm->m_nSrcComponents;
  if (cmm->m_bLab) {
    double input[16];
    // Lab values go through unscaled and unclamped, since the format expects real Lab numbers as
    // doubles.
    for (int i = 0; i < n; i++) input[i] = src[i];
    cmsDoTransform((cmsHTRANSFORM)cmm->m_hTransform, input, output, 1);
  } else {
    VX_BYTE input[16];
    for (int i = 0; i < n; i++) {
      // Clamps to 0..1 and then truncates instead of rounding: 0.5 becomes 127.5 and is stored as
      // 127.
      if (src[i] > 1.0f)
        input[i] = 255;
      else if (src[i] < 0.0f)
        input[i] = 0;
      else
        input[i] = (VX_BYTE)(int)(src[i] * 255);
    }
    cmsDoTransform((cmsHTRANSFORM)cmm->m_hTransform, input, output, 1);
  }
  switch (cmm->m_nDstComponents) {
    case 4:
      for (int i = 0; i < 4; i++) dst[i] = output[i] / 255.0f;
      break;
    case 3:
      // Turns BGR bytes into RGB floats: output {0, 51, 255} gives dst {1.0, 0.2, 0.0}.
      dst[0] = output[2] / 255.0f;
      dst[1] = output[1] / 255.0f;
      dst[2] = output[0] / 255.0f;
      break;
    case 1:
      dst[0] = output[0] / 255.0f;
      break;
    default:
      break;
  }
}

void vx_icc_module::TranslateScanline(void* transform, VX_LPBYTE dst, const VX_BYTE* src,
                                      int pixels) {
  // Little CMS takes an unsigned count, so a negative one would turn into a huge run. The count is
  // in pixels, and both buffers must already be in the transform's own formats.
  if (!transform || pixels <= 0) return;
  VX_LcmsCmm* cmm = (VX_LcmsCmm*)transform;
  if (cmm->m_hTransform) cmsDoTransform((cmsHTRANSFORM)cmm->m_hTransform, src, dst, pixels);
}

int vx_icc_module::GetProfileCS(const VX_BYTE* profile, VX_DWORD size) {
  if (!profile || size == 0) return VX_ICC_CS_UNKNOWN;
  cmsHPROFILE h = cmsOpenProfileFromMem(profile, size);
  if (!h) return VX_ICC_CS_UNKNOWN;
  int cs = VX_GetProfileCSFromHandle(h);
  cmsCloseProfile(h);
  return cs;
}

int vx_icc_module::GetProfileCS(vxi_stream_reader* reader) {
  if (!reader) return VX_ICC_CS_UNKNOWN;
  const int size = reader->GetSize();
  if (size <= 0) return VX_ICC_CS_UNKNOWN;
  VX_BYTE* data = (VX_BYTE*)VXC_Alloc((size_t)size);
  if (!data) return VX_ICC_CS_UNKNOWN;
  // A failed read reports an unknown space, and the buffer is freed on either path.
  int cs = reader->ReadAt(0, data, size) ? GetProfileCS(data, (VX_DWORD)size) : VX_ICC_CS_UNKNOWN;
  VXC_Free(data);
  return cs;
}

// Returns a profile handle owned by the cache, which callers must not close. The profile's key is
// also added to transform_key, so that a transform's key covers each profile it was built from.
void* vx_icc_module::CreateProfile(_IccParam* param, Icc_CLASS ic, vx_string_key* transform_key) {
  if (!param || param->dwProfileType == 0) return nullptr;
  VX_ASSERT(transform_key);
  VX_BYTE digest[16];
  if (param->dwProfileType == 1) {
    // Hashing the content rather than the address lets equal profile data in different buffers
    // share one entry.
    VX_MD5Generate(param->pProfileData, param->pProfileData ? param->dwProfileSize : 0, digest);
  } else {
    char text[64] = "";
    // Only gray depends on gamma, so 2.2 is hashed as "2.200000". Other spaces leave the text
    // empty and are told apart by ColorSpace in the key.
    if (param->ColorSpace == VX_ICC_CS_GRAY) snprintf(text, sizeof text, "%lf", param->Gamma);
    VX_MD5Generate((const VX_BYTE*)text, strlen(text), digest);
  }
  vx_string_key key;
  // Class and type share one number: class 1 with type 2 gives 258. The same profile used as input
  // and as output therefore gets two entries.
  key << (VX_DWORD)param->ColorSpace << (VX_DWORD)(ic * 256 + param->dwProfileType);
  key.Append(digest, 16);
  if (!key.IsValid()) return nullptr;
  // Done before the lookup, so a hit and a miss contribute identical bytes to the transform key.
  transform_key->Append(key.GetBuffer(), key.GetSize());
  if (CacheNode* hit = Find(m_pProfileCache, key)) {
    hit->ref_count++;
    return hit->handle;
  }
  void* profile = nullptr;
  if (param->dwProfileType == 1) {
    if (param->pProfileData && param->dwProfileSize)
      profile = cmsOpenProfileFromMem(param->pProfileData, param->dwProfileSize);
  } else if (param->dwProfileType == 2) {
    if (param->ColorSpace == VX_ICC_CS_GRAY)
      profile = VX_CreateProfile_Gray(param->Gamma);
    else if (param->ColorSpace == VX_ICC_CS_RGB)
      profile = cmsCreate_sRGBProfile();
  }
  // A node is added even when profile is null, so asking again for data that cannot be opened is
  // answered from the cache without another parse.
  CacheNode* node = NewNode<CacheNode>(key);
  if (!node) {
    if (profile) cmsCloseProfile((cmsHPROFILE)profile);
    return nullptr;
  }
  node->handle = profile;
  node->next = m_pProfileCache;
  m_pProfileCache = node;
  return profile;
}

// Returns a record owned by the cache, or null. Early returns release no profile, because the
// profile cache keeps them until the module is destroyed.
VX_LcmsCmm* vx_icc_module::CreateTransform(_IccParam* input, _IccParam* output, _IccParam* proofing,
                                           VX_DWORD intent, VX_DWORD flags,
                                           VX_DWORD proofing_intent, VX_DWORD proofing_flags) {
  VX_ASSERT(input && output);
  vx_string_key key;
  void* in_profile = CreateProfile(input, Icc_CLASS_INPUT, &key);
  if (!in_profile) return nullptr;
  void* out_profile = CreateProfile(output, Icc_CLASS_OUTPUT, &key);
  if (!out_profile) return nullptr;
  VX_DWORD in_format = VX_TransferProfileType(in_profile, input->dwFormat);
  VX_DWORD out_format = VX_TransferProfileType(out_profile, output->dwFormat);
  if (!in_format || !out_format) return nullptr;
  // A proofing profile that cannot be opened is not an error: the key then records 0 for it and an
  // ordinary transform is built.
  void* proof_profile = proofing ? CreateProfile(proofing, Icc_CLASS_PROOF, &key) : nullptr;
  key << in_format << out_format << intent << flags << (VX_DWORD)(proof_profile ? 1 : 0)
      << proofing_intent << proofing_flags;
  if (!key.IsValid()) return nullptr;
  if (CacheNode* hit = Find(m_pTransformCache, key)) {
    hit->ref_count++;
    return hit->record;
  }
  VX_LcmsCmm* record = (VX_LcmsCmm*)VXC_Alloc(sizeof(VX_LcmsCmm));
  if (!record) return nullptr;
  // The counts come from the chosen formats, not from the caller: TYPE_CMYK_8 gives 4.
  record->m_nSrcComponents = T_CHANNELS(in_format);
  record->m_nDstComponents = T_CHANNELS(out_format);
  record->m_bLab = T_COLORSPACE(input->dwFormat) == PT_Lab;
  cmsHTRANSFORM transform;
  if (proof_profile) {
    transform = cmsCreateProofingTransform(in_profile, in_format, out_profile, out_format,
                                           proof_profile, intent, proofing_intent, proofing_flags);
  } else {
    transform = cmsCreateTransform(in_profile, in_format, out_profile, out_format, intent, flags);
  }
  record->m_hTransform = transform;
  CacheNode* node = NewNode<CacheNode>(key);
  if (!node) {
    if (transform) cmsDeleteTransform(transform);
    VXC_Free(record);
    return nullptr;
  }
  // A transform that could not be created is cached too. Callers then get a record with a null
  // m_hTransform, for which Translate and TranslateScanline leave the output untouched.
  node->handle = transform;
  node->record = record;
  node->next = m_pTransformCache;
  m_pTransformCache = node;
  return record;
}
