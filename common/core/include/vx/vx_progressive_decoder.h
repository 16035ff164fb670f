// Decodes an image file (JPEG, PNG, BMP or TIFF) from a stream into a region
// of a bitmap, scaling it to the region, in steps a pause object can
// interrupt.
#ifndef VX_PROGRESSIVE_DECODER_H
#define VX_PROGRESSIVE_DECODER_H

#include <memory>
#include <vector>

#include "vx/vx_codec.h"
#include "vx/vx_codec_tables.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_dib.h"
#include "vx/vx_image.h"
#include "vx/vx_jpeg.h"
#include "vx/vx_pause.h"
#include "vx/vx_png.h"
#include "vx/vx_stream.h"

enum VXCODEC_ImageType : int {
  VXCODEC_IMAGE_UNKNOWN = 0,
  VXCODEC_IMAGE_BMP = 1,
  VXCODEC_IMAGE_JPG = 2,
  VXCODEC_IMAGE_PNG = 3,
  VXCODEC_IMAGE_TIF = 4,
  // Reserved for a fifth file type; never detected.
  VXCODEC_IMAGE_OTHER = 5,
};

enum VXCODEC_Status : int {
  VXCODEC_ERROR = -1,
  VXCODEC_IMAGE_INFO_LOADED = 0,
  VXCODEC_FRAMES_READY = 2,
  VXCODEC_TOBECONTINUE = 3,
  VXCODEC_DECODE_FINISH = 4,
  VXCODEC_ERR_MEMORY = 5,
  VXCODEC_ERR_READ = 6,
  VXCODEC_ERR_FORMAT = 9,
  VXCODEC_ERR_PARAMS = 10,
};

class vx_progressive_decoder : public vx_object {
 public:
  explicit vx_progressive_decoder(vx_codec_mgr* codec_mgr);
  virtual ~vx_progressive_decoder();

  // Detects the file type (`type` first, then the others, from the
  // stream's start) and reads the header; the reader must outlive the
  // decoding.
  virtual int LoadImageInfo(vxi_stream_reader* reader, int type, vx_dib_attribute* attribute);
  virtual int GetImageType() const { return m_ImageType; }
  virtual int GetImageWidth() const { return m_SrcWidth; }
  virtual int GetImageHeight() const { return m_SrcHeight; }
  virtual int GetComponentCount() const { return m_SrcComponents; }
  virtual int GetBitsPerComponent() const { return m_SrcBPC; }
  // Part of the image to decode; clamped to the image in place.
  virtual void SetClipBox(vx_rect* clip);
  // Number of frames: the pages of a TIFF file, 1 for the other types.
  virtual int GetFrames(int* count, vxi_pause* pause);
  // Starts decoding frame `frame` into (left, top, width, height) of the
  // bitmap, which must have 8 bits per pixel or more. An 8-bit bitmap with
  // a palette gets the nearest palette colour of every pixel.
  virtual int StartDecode(vx_dib* dib, int left, int top, int width, int height, int frame,
                          VX_BOOL interpolate);
  virtual int ContinueDecode(vxi_pause* pause);

 private:
  // Layouts of the source lines handed to the resampler.
  enum LineFormat : int { kLineGrey, kLineBgr, kLineRgb, kLineBgra, kLineCmyk, kLinePalette };

  bool JpegReadMoreData();
  int DetectImageType(int type, vx_dib_attribute* attribute);
  int DetectJpeg(vx_dib_attribute* attribute);
  int DetectPng(vx_dib_attribute* attribute);
  int DetectFile(int type, vx_dib_attribute* attribute);
  bool StartPng();
  int StartFrame();
  int ContinuePng(vxi_pause* pause);
  int ContinueFrame(vxi_pause* pause);
  void PutLine(int line, const uint8_t* src, bool fill_rows);
  void PutPngRows(int end);
  void ResampleVert(int row);
  void FinishPng();
  static int PngReadHeaderFunc(void* client, int width, int height, int bpc, int passes,
                               int* color_type, double* gamma);
  static int PngAskScanlineBufFunc(void* client, int line, VX_LPBYTE& buffer);
  static void PngFillScanlineBufCompletedFunc(void* client, int pass, int line);
  int Fail(int status);
  void FinishJpeg();
  void ReadPixel(const uint8_t* p, int* c) const;
  void ReSampleScanline(const uint8_t* src, uint8_t* dest);
  bool CopyLine(const uint8_t* line, uint8_t* out) const;
  void WritePixel(uint8_t* out, const int64_t* sum, const int64_t* alpha_sums);
  uint8_t NearestPaletteIndex(int r, int g, int b);

  vxi_stream_reader* m_pFile = nullptr;
  vx_codec_mgr* m_pCodecMgr;
  vx_jpeg_context* m_pJpegContext = nullptr;
  vx_png_context* m_pPngContext = nullptr;
  // BMP and TIFF files: the whole-file decoder and the frame it decoded.
  std::unique_ptr<vxi_image_decoder> m_pFileDecoder;
  std::unique_ptr<vx_dib> m_pFrame;
  int m_FrameCount = 0;
  int m_SelectedFrame = 0;
  int m_PngPasses = 0;
  bool m_bPngHeaderSeen = false;
  // Decoded PNG rows: one row, or the whole image for interlaced files,
  // whose passes build on each other.
  std::vector<uint8_t> m_PngRows;
  size_t m_PngRowBytes = 0;
  // Interlaced PNG: rows below this one are not drawn in their final form.
  int m_PngNextRow = 0;
  LineFormat m_SrcFormat = kLineGrey;
  std::vector<uint32_t> m_SrcPalette;
  int m_ImageType = VXCODEC_IMAGE_UNKNOWN;
  int m_offSet = 0;
  std::vector<uint8_t> m_Buffer;
  vx_dib* m_pDevice = nullptr;
  VX_BOOL m_bInterpolate = TRUE;
  int m_SrcWidth = 0, m_SrcHeight = 0, m_SrcComponents = 0, m_SrcBPC = 0;
  vx_rect m_Clip;
  int m_DestLeft = 0, m_DestTop = 0, m_DestWidth = 0, m_DestHeight = 0;
  int m_DownScale = 1;
  int m_SrcRow = 0;
  std::vector<uint8_t> m_Line;
  // Lines: a box filter or two taps (JPEG, BMP, TIFF) or the column table
  // (PNG); the rows between two source lines from the row table.
  vx_codec_weight_table m_WeightTable;
  vx_codec_horz_table m_HorzTable;
  vx_codec_vert_table m_VertTable;
  bool m_bUseHorzTable = false;
  // 8-bit destinations with a palette: nearest index per colour, 6 bits a
  // channel, -1 until looked up.
  std::vector<int16_t> m_PaletteCache;
  int m_Status = VXCODEC_DECODE_FINISH;
};

#endif  // VX_PROGRESSIVE_DECODER_H
