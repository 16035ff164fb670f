// The codec manager (one module per codec, owned by the library context),
// the base of the line-by-line image decoders, and the attributes an image
// codec reports beside the pixels.
#ifndef VX_CODEC_H
#define VX_CODEC_H

#include <map>
#include <vector>

#include "vx/vx_memory.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class vxi_pause;
class vx_flate_module;
class vx_fax_module;
class vx_jpeg_module;
class vx_jpx_module;
class vx_jbig2_module;
class vx_icc_module;
class vx_png_module;

// Rows an encoder reads one at a time. A bitmap of the graphics layer hands
// itself over as one of these (VX_DibRowSource), so the encoders need not
// know bitmaps.
typedef const VX_BYTE* (*VX_RowGetter)(const void* source, int line);
struct vx_row_source {
  VX_RowGetter GetRow;
  const void* pSource;
  int width;
  int height;
  int pitch;
  // Flags x 256 + bits per pixel, as bitmaps give their format (0x220 ARGB).
  int format;
  VX_BOOL bCmyk;
  // ARGB entries for 1- and 8-bit indexed rows, null for grey.
  const VX_DWORD* palette;
};

// ---------------------------------------------------------------------------
class vx_codec_mgr : public vx_object {
 public:
  // A new manager with every module this build has.
  static vx_codec_mgr* Create();
  ~vx_codec_mgr();

  // Each creates one module into its slot (replacing any there) and returns
  // it; null while the codec is not part of the build.
  vx_flate_module* InitFlateModule();
  vx_fax_module* InitFaxModule();
  vx_jpeg_module* InitJpegModule();
  vx_jpx_module* InitJpxModule();
  vx_jbig2_module* InitJbig2Module();
  vx_icc_module* InitIccModule();
  vx_png_module* InitPngModule();

  // The modules; any of them may be null.
  vx_flate_module* GetFlateModule() const { return m_pFlateModule; }
  vx_fax_module* GetFaxModule() const { return m_pFaxModule; }
  vx_jpeg_module* GetJpegModule() const { return m_pJpegModule; }
  vx_jpx_module* GetJpxModule() const { return m_pJpxModule; }
  vx_jbig2_module* GetJbig2Module() const { return m_pJbig2Module; }
  vx_icc_module* GetIccModule() const { return m_pIccModule; }
  vx_png_module* GetPngModule() const { return m_pPngModule; }

  // PDF ASCII85Decode data (lines of at most 75 characters plus one group,
  // CR LF between lines, "~>" at the end). Returns TRUE; FALSE (no buffer)
  // when memory runs out or the input is too large to encode.
  VX_BOOL A85Encode(const VX_BYTE* src_buf, VX_DWORD src_size, VX_BYTE*& dest_buf,
                    VX_DWORD& dest_size);
  // PDF RunLengthDecode data, ended by the end byte 128 (an empty input
  // gives the end byte alone). Same results.
  VX_BOOL RunLengthEncode(const VX_BYTE* src_buf, VX_DWORD src_size, VX_BYTE*& dest_buf,
                          VX_DWORD& dest_size);

 private:
  vx_codec_mgr();
  void DestroyModules();

  vx_flate_module* m_pFlateModule;
  vx_fax_module* m_pFaxModule;
  vx_jpeg_module* m_pJpegModule;
  vx_jpx_module* m_pJpxModule;
  vx_jbig2_module* m_pJbig2Module;
  vx_icc_module* m_pIccModule;
  vx_png_module* m_pPngModule;
};

// The context's codec manager (null without a context or without a manager).
vx_codec_mgr* VX_GetCodecMgr();

// ---------------------------------------------------------------------------
// Lines cached by a line decoder after DownScale: line i at i * pitch.
struct vx_scanline_cache {
  int m_Width;
  int m_Height;
  int m_nCachedLines;
  VX_BYTE m_Data[1];
};

// Base of the line decoders: random access to decoded lines over decoders
// that can only go forward.
class vx_scanline_decoder : public vx_object {
 public:
  vx_scanline_decoder();
  virtual ~vx_scanline_decoder();

  // Encoded bytes consumed so far; 0xFFFFFFFF when the decoder can't tell.
  virtual VX_DWORD GetSrcOffset() { return 0xFFFFFFFFu; }
  // Asks for a reduced output size and (re)builds the line cache; read the
  // output width and height afterwards.
  virtual void DownScale(int dest_width, int dest_height);

  // The bytes of decoded line `line` (GetPitch() long, owned by the decoder,
  // valid until the next call), or null for a line outside the image or
  // when decoding can't start.
  VX_BYTE* GetScanline(int line);
  // Decodes up to just before `line`. Returns TRUE when the pause asked to
  // stop first (call again to go on), else FALSE.
  VX_BOOL SkipToScanline(int line, vxi_pause* pause);
  // The next decoded line.
  VX_BYTE* ReadNextLine();
  // Frees the line cache; lines are then decoded on demand again.
  void ClearImageData();

  int GetWidth() const { return m_OutputWidth; }
  int GetHeight() const { return m_OutputHeight; }
  int CountComps() const { return m_nComps; }
  int GetBPC() const { return m_bpc; }
  int GetPitch() const { return m_Pitch; }
  VX_BOOL IsColorTransformed() const { return m_bColorTransformed; }
  int GetNextLine() const { return m_NextLine; }
  const vx_scanline_cache* GetCache() const { return m_pDataCache; }

  int m_OrigWidth;
  int m_OrigHeight;
  int m_DownScale;
  int m_OutputWidth;
  int m_OutputHeight;
  int m_nComps;
  int m_bpc;
  int m_Pitch;
  VX_BOOL m_bColorTransformed;

 protected:
  // Restarts decoding at line 0; FALSE on failure.
  virtual VX_BOOL v_Rewind() = 0;
  // Decodes the next line; null on failure.
  virtual VX_BYTE* v_GetNextLine() = 0;
  // May change the output width, height and pitch for a requested size.
  virtual void v_DownScale(int dest_width, int dest_height) = 0;

  int m_NextLine;
  VX_BYTE* m_pLastScanline;
  vx_scanline_cache* m_pDataCache;

 private:
  VX_BYTE* DecodeAndCache();
};

// ---------------------------------------------------------------------------
// EXIF data of an image: a TIFF-structured block and the entries parsed
// from it on first use.
class vx_dib_attribute_exif : public vx_object {
 public:
  vx_dib_attribute_exif();
  ~vx_dib_attribute_exif();

  // Takes a copy of the block (a TIFF header first); parsed on the next
  // GetInfo. Returns FALSE when memory runs out.
  VX_BOOL SetExifData(const VX_BYTE* data, VX_DWORD size);
  const VX_BYTE* GetExifData() const { return m_pExifData; }
  VX_DWORD GetExifDataLen() const { return m_dwExifDataLen; }

  // Looks a tag up. Tags 282 and 283 (resolution) write the numerator as a
  // VX_DWORD, 296 (resolution unit) writes a VX_WORD of 0 none, 1 inch,
  // 2 centimetre; other tags write a const VX_BYTE* to the value bytes (in
  // the data's byte order). `val` is left alone when the tag is absent.
  // Returns TRUE when the data could be parsed, whether or not the tag is
  // present.
  VX_BOOL GetInfo(VX_WORD tag, void* val);
  // Frees the data and every parsed entry.
  void clear();

 private:
  VX_BOOL ParseDirectories();
  VX_WORD Read2(const VX_BYTE* p) const;
  VX_DWORD Read4(const VX_BYTE* p) const;

  // One directory entry: its type and count, and a copy of its value bytes
  // (in the data's byte order).
  struct Entry {
    VX_WORD type;
    VX_DWORD count;
    std::vector<VX_BYTE, vx_std_allocator<VX_BYTE> > value;
  };
  typedef std::map<VX_WORD, Entry, std::less<VX_WORD>,
                   vx_std_allocator<std::pair<const VX_WORD, Entry> > >
      EntryMap;

  VX_BYTE* m_pExifData;
  VX_DWORD m_dwExifDataLen;
  VX_BOOL m_bBigEndian;
  EntryMap m_Entries;
};

// Attributes that an image codec reports beside the pixels or takes for an
// encoder.
class vx_dib_attribute : public vx_object {
 public:
  vx_dib_attribute();
  ~vx_dib_attribute();

  int m_nXDPI;  // -1 when not given
  int m_nYDPI;  // -1 when not given
  VX_FLOAT m_fAspectRatio;
  VX_WORD m_wDPIUnit;  // 0 none, 1 per inch, 2 per centimetre, 3 per metre
  vx_string m_strAuthor;
  VX_BYTE m_strTime[20];
  int m_nGifLeft;
  int m_nGifTop;
  VX_DWORD* m_pGifLocalPalette;
  VX_DWORD m_nGifLocalPalNum;
  int m_nBmpCompressType;
  vx_dib_attribute_exif* m_pExif;
};

#endif  // VX_CODEC_H
