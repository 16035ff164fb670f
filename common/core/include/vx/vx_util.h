// Small utilities of the core library: console log line, device colour
// conversions, string hash codes, folder listing, random numbers, keyed
// private data, base64 and the hexadecimal MD5 digest of a string.
#ifndef VX_UTIL_H
#define VX_UTIL_H

#include "vx/vx_string.h"
#include "vx/vx_system.h"

// ------------------------------------------------------------------ log

// printf-style; writes the text as one line to standard output. Text that
// does not fit the line buffer is cut, never written past it.
void VX_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ------------------------------------------------------------------ colour

// Press conversion through the 9x9x9x9 CMYK lattice, interpolated per axis.
void vx_cmyk_to_srgb_adobe_1(int c, int m, int y, int k, int& r, int& g, int& b);
// B, G, R bytes, `dest_step` bytes apart (3 or more), of `pixels` C, M,
// Y, K pixels, as vx_cmyk_to_srgb_adobe_1 gives them. Colours seen lately
// come from a small cache of the calling thread: image rows repeat colours
// far more often than they bring new ones.
void vx_cmyk_row_to_bgr(uint8_t* dest, int dest_step, const uint8_t* src, int pixels);
// The same for components 0..1.
void vx_cmyk_to_srgb_adobe(float c, float m, float y, float k, float& r, float& g, float& b);
// Naive conversions: r = 1 - (c + k) clamped at 0, and so on.
void vx_cmyk_to_srgb(float c, float m, float y, float k, float& r, float& g, float& b);
void vx_cmyk_to_srgb_1(int c, int m, int y, int k, int& r, int& g, int& b);
// c = 1 - r, m = 1 - g, y = 1 - b, k = min(c, m, y); c, m, y are not reduced.
void vx_srgb_to_cmyk(float r, float g, float b, float& c, float& m, float& y, float& k);
void vx_xyz_to_srgb(float x, float y, float z, float& r, float& g, float& b);

// ------------------------------------------------------------------ hashes

// h = h * 31 + byte (bytes read as signed); fold maps A-Z to a-z; a negative
// length means up to the terminating zero.
VX_DWORD VX_HashCode_String_GetA(const char* pStr, int iLength, VX_BOOL bIgnoreCase = FALSE);
// h = h * 1313 + code point.
VX_DWORD VX_HashCode_String_GetW(const wchar_t* pStr, int iLength, VX_BOOL bIgnoreCase = FALSE);

// ------------------------------------------------------------------ folders

// A directory listing, null when the folder cannot be opened. "." and ".."
// are returned like any other entry.
void* VX_OpenFolder(const char* path);
void* VX_OpenFolder(const wchar_t* path);
VX_BOOL VX_GetNextFile(void* handle, vx_string& filename, VX_BOOL& bFolder);
VX_BOOL VX_GetNextFile(void* handle, vx_wstring& filename, VX_BOOL& bFolder);
void VX_CloseFolder(void* handle);
wchar_t VX_GetFolderSeparator();

// ------------------------------------------------------------------ random

// Mersenne twister over an 848-word state (a variant of MT19937).
void* VX_Random_MT_Start(VX_DWORD dwSeed);
VX_DWORD VX_Random_MT_Generate(void* pContext);
void VX_Random_MT_Close(void* pContext);
// Clock-seeded generators; both wait for the clock's second to tick.
void VX_Random_GenerateMT(VX_DWORD* pBuffer, int iCount);
void VX_Random_GenerateBase(VX_DWORD* pBuffer, int iCount);
// Fills the buffer from the operating system's cryptographic random source.
// Returns FALSE (buffer zeroed) only when that source cannot be read.
VX_BOOL VX_Random_GenerateCrypto(VX_DWORD* pBuffer, int iCount);

// ------------------------------------------------------------------ private data

typedef void (*PD_CALLBACK_FREEDATA)(void* pData);

// An object stored as private data is released by deleting it.
class vx_destruct_object {
 public:
  virtual ~vx_destruct_object() {}
};

struct VX_PRIVATEDATA {
  void FreeData();

  void* m_pModuleId;
  void* m_pData;
  PD_CALLBACK_FREEDATA m_pCallback;
  int m_bSelfDestruct;  // 1: m_pData is a vx_destruct_object
};

// Data keyed by pointer identity, released by a callback or by deletion.
class vx_private_data {
 public:
  vx_private_data();
  ~vx_private_data();

  void SetPrivateData(void* module_id, void* pData, PD_CALLBACK_FREEDATA callback);
  void SetPrivateObj(void* module_id, vx_destruct_object* pObj);
  void* GetPrivateData(void* module_id);
  // Removes the entry without releasing its data; FALSE when absent.
  VX_BOOL RemovePrivateData(void* module_id);
  void ClearAll();

 private:
  vx_private_data(const vx_private_data&) = delete;
  vx_private_data& operator=(const vx_private_data&) = delete;
  void AddData(void* module_id, void* pData, PD_CALLBACK_FREEDATA callback, int bSelfDestruct);

  VX_PRIVATEDATA* m_pEntries;
  int m_nSize;
  int m_nCapacity;
};

// ------------------------------------------------------------------ base64

typedef wchar_t (*VX_Base64EncodeFn)(VX_BYTE sixBits);
typedef VX_BYTE (*VX_Base64DecodeFn)(wchar_t ch);  // 0xFF for an invalid character

wchar_t VX_DefaultBase64Encoder(VX_BYTE sixBits);
VX_BYTE VX_DefaultBase64Decoder(wchar_t ch);

class vx_base64_encoder {
 public:
  explicit vx_base64_encoder(wchar_t wEqual = L'=');
  void SetEncoder(VX_Base64EncodeFn pEncoder) { m_pEncoder = pEncoder; }
  // Characters written, or needed when pDst is null; no line breaks.
  int Encode(const VX_BYTE* pSrc, int iSrcLen, wchar_t* pDst);
  int Encode(const vx_stringc& src, vx_wstring& dst);
  int Encode(const vx_stringc& src, vx_string& dst);

 private:
  VX_Base64EncodeFn m_pEncoder;
  wchar_t m_wEqual;
};

class vx_base64_decoder {
 public:
  explicit vx_base64_decoder(wchar_t wEqual = L'=');
  void SetDecoder(VX_Base64DecodeFn pDecoder) { m_pDecoder = pDecoder; }
  // Bytes written, or needed when pDst is null. Lenient: invalid characters
  // decode as all-ones bits, white space is not skipped.
  int Decode(const wchar_t* pSrc, int iSrcLen, VX_BYTE* pDst);
  int Decode(const vx_wstringc& src, vx_string& dst);
  int Decode(const vx_stringc& src, vx_string& dst);
  // Strict form for outside input: groups of four alphabet characters, the
  // last ones of a group may be padding; line breaks are skipped when allowed.
  // Returns the byte count, or -1 (dst untouched) on anything else.
  int DecodeStrict(const vx_stringc& src, vx_string& dst, VX_BOOL bSkipLineBreaks = TRUE);

 private:
  VX_Base64DecodeFn m_pDecoder;
  wchar_t m_wEqual;
};

#endif  // VX_UTIL_H
