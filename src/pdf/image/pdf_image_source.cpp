// The image source: loading an image dictionary and its data, choosing the
// decoder and the pixel layout, and building the palette and the masks.
// Line conversion is in pdf_image_source_lines.cpp.
#include "pdf/pdf_image_source.h"

#include <math.h>
#include <string.h>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_decoders.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_image_source_internal.h"
#include "vx/vx_codec.h"
#include "vx/vx_dib.h"
#include "vx/vx_jbig2.h"
#include "vx/vx_jpeg.h"
#include "vx/vx_jpx.h"

// Turns an image dictionary and its stream into a source of bitmap lines. Load works in a fixed
// order: LoadColorInfo settles colour space, depth and components, the size budget is checked from
// them, CreateDecoder prepares the samples, and only then are pitches, buffers, palette and masks
// set up. Samples then come from one of three places: a line decoder, a fully decoded cached
// bitmap (JPEG 2000 and JBIG2), or the stream data itself when no image filter is left. The line
// conversion relies on the depth, component count and flags fixed here.
static_assert(PDF_IMAGE_MAX_BYTES <= VX_DIB_MAX_BYTES, "an image must fit in a bitmap");

uint8_t PDF_ImageColorByte(float value) {
  if (value <= 0) return 0;
  if (value >= 1) return 255;
  // Halves round away from zero: 0.5 gives 127.5 and so 128.
  return (uint8_t)lroundf(value * 255.0f);
}

pdf_image_source::pdf_image_source()
    : m_pDocument(nullptr),
      m_pStream(nullptr),
      m_pStreamAcc(nullptr),
      m_pDict(nullptr),
      m_pColorSpace(nullptr),
      m_Family(0),
      m_bpc(0),
      m_nComponents(0),
      m_bDefaultDecode(TRUE),
      m_bImageMask(FALSE),
      m_bColorKey(FALSE),
      m_pCompData(nullptr),
      m_pLineBuf(nullptr),
      m_pMaskedLine(nullptr),
      m_pCachedBitmap(nullptr),
      m_pDecoder(nullptr),
      m_SrcPitch(0),
      m_DecoderKind(PDF_IMAGEDEC_NONE),
      m_bHasPalette(FALSE),
      m_bOwnColorSpace(FALSE),
      m_bJpxReversed(FALSE),
      m_bDecoderBGR(FALSE) {
  for (int i = 0; i < 256; i++) m_Palette[i] = 0xFF000000u | (uint32_t)(i * 0x010101);
}

pdf_image_source::~pdf_image_source() {
  delete m_pStreamAcc;
  VX_FreeMemory(m_pCompData);
  VX_FreeMemory(m_pLineBuf);
  VX_FreeMemory(m_pMaskedLine);
  delete m_pCachedBitmap;
  delete m_pDecoder;
  // A colour space obtained through the document is not released here. Only one loaded without a
  // document, for which LoadColorInfo sets m_bOwnColorSpace, belongs to this object.
  if (m_bOwnColorSpace && m_pColorSpace) m_pColorSpace->ReleaseCS();
}

const char* pdf_image_source::GetDecoderName() const {
  static const char* const kNames[] = {"",          "CCITTFaxDecode", "DCTDecode", "FlateDecode",
                                       "JPXDecode", "JBIG2Decode"};
  // The kind is used directly as an index, so the names must stay in the order of the
  // PDF_IMAGEDEC_ values.
  return kNames[m_DecoderKind];
}

// The last filter's name (inline abbreviations expanded), or empty.
static vx_string _LastFilter(const pdf_dictionary* dict) {
  pdf_object* filter = dict->GetElementValue("Filter");
  if (!filter) return vx_string();
  if (filter->GetType() == PDFOBJ_ARRAY) {
    pdf_array* array = static_cast<pdf_array*>(filter);
    // Filters apply in array order, so the last one yields the samples: [ASCII85Decode DCTDecode]
    // gives DCTDecode. An empty array counts as no filter.
    return array->GetCount() ? array->GetString(array->GetCount() - 1) : vx_string();
  }
  return filter->GetString();
}

// Meant to run once on a fresh object, because it stores new allocations over the member pointers.
// After a failure the object is only fit for deletion: the destructor frees whatever had been set
// up, and LoadDIBSource and LoadMaskDIB delete the source in that case.
int pdf_image_source::Load(pdf_document* doc, const pdf_stream* stream, pdf_image_source** mask,
                           uint32_t* matte, pdf_dictionary* resources, VX_BOOL std_conversion) {
  if (mask) *mask = nullptr;
  if (matte) *matte = 0xFFFFFFFFu;
  if (!stream || !stream->GetDict()) return 0;
  m_pDocument = doc;
  m_pStream = stream;
  m_pDict = stream->GetDict();
  m_Width = m_pDict->GetInteger("Width");
  m_Height = m_pDict->GetInteger("Height");
  if (m_Width < 1 || m_Width > PDF_IMAGE_MAX_SIDE || m_Height < 1 || m_Height > PDF_IMAGE_MAX_SIDE)
    return 0;
  if (!LoadColorInfo(resources)) return 0;
  // Sizes come from the file: refuse any product beyond the budget before
  // a byte is allocated for it.
  uint64_t expected = 0;
  // Depth or components are still 0 for JPEG 2000 data that the dictionary does not fully
  // describe. No estimate is possible then, and LoadJpxBitmap applies the budget to the real size.
  if (m_bpc && m_nComponents) {
    if (m_bpc > PDF_IMAGE_MAX_BPC || m_nComponents > PDF_IMAGE_MAX_COMPONENTS) return 0;
    uint64_t bits = (uint64_t)m_bpc * m_nComponents * (uint64_t)m_Width;
    // Each row is padded to whole bytes before multiplying: 10 pixels of 1 bit take 2 bytes, so
    // 100 rows need 200 bytes, not 125.
    expected = (bits + 7) / 8 * (uint64_t)m_Height;
    if (expected > PDF_IMAGE_MAX_BYTES) return 0;
  }
  m_pStreamAcc = new pdf_stream_acc;
  m_pStreamAcc->LoadAllData(stream, FALSE, (uint32_t)expected, TRUE);
  if (!m_pStreamAcc->GetData() || !m_pStreamAcc->GetSize()) return 0;
  const vx_string& filter = m_pStreamAcc->GetImageDecoder();
  if (filter == "CCITTFaxDecode") {
    m_bpc = 1;
    // Fax data are one component whatever space the file names.
    if (m_nComponents != 1) return 0;
  }
  if (!CreateDecoder()) return 0;
  // JPEG 2000 may have changed the components and bits.
  uint64_t line_bits = (uint64_t)m_bpc * m_nComponents * (uint64_t)m_Width;
  m_SrcPitch = (uint32_t)((line_bits + 7) / 8);
  if (m_bImageMask) {
    m_bpp = 1;
    m_AlphaFlag = VX_DIBFLAG_MASK;
  } else {
    uint64_t bits = (uint64_t)m_bpc * m_nComponents;
    // Anything up to 8 bits per pixel becomes a palette index, and anything above becomes 24-bit
    // colour. 4-bit grey and 2-bit RGB (6 bits) both give 8, while 16-bit grey gives 24.
    m_bpp = bits == 1 ? 1 : bits <= 8 ? 8 : 24;
    m_AlphaFlag = 0;
  }
  // Output rows are padded to 4 bytes: 5 pixels at 8 bits give (40 + 31) / 32 * 4 = 8 bytes.
  m_Pitch = (uint32_t)(((uint64_t)m_bpp * m_Width + 31) / 32 * 4);
  m_pLineBuf = (uint8_t*)VX_AllocMemory(m_Pitch);
  if (!m_pLineBuf) return 0;
  if (m_pColorSpace && std_conversion) m_pColorSpace->EnableStdConversion(TRUE);
  LoadPalette();
  // Keyed pixels need an alpha channel, so the output changes to 32 bits. m_pLineBuf keeps the
  // size of the layout chosen above and serves as the intermediate line, while m_pMaskedLine holds
  // the result. No palette is copied, since the lines handed out are no longer indexed.
  if (m_bColorKey) {
    m_bpp = 32;
    m_AlphaFlag = VX_DIBFLAG_ALPHA;
    m_Pitch = (uint32_t)m_Width * 4;
    m_pMaskedLine = (uint8_t*)VX_AllocMemory(m_Pitch);
    if (!m_pMaskedLine) return 0;
  } else if (m_bHasPalette && (m_bpp == 1 || m_bpp == 8)) {
    CopyPalette(m_Palette, m_bpp == 1 ? 2 : 256);
  }
  if (mask) LoadMask(mask, matte);
  if (m_pColorSpace && std_conversion) m_pColorSpace->EnableStdConversion(FALSE);
  return 1;
}

// Prepares one linear map per component: value = min + sample * step. With 4-bit samples and a
// range of 0 to 1 the step is 1/15. For an indexed space the default maximum is the largest
// sample, 15 here, so the step is 1 and the sample itself is the index. m_pCompData must already
// have room for m_nComponents records. A colour key is taken only when there is no SMask entry.
void pdf_image_source::FillComponents(const pdf_dictionary* dict) {
  int max_value = m_bpc >= 31 ? 0x7FFFFFFF : (1 << m_bpc) - 1;
  pdf_array* decode = dict->GetArray("Decode");
  m_bDefaultDecode = TRUE;
  for (int i = 0; i < m_nComponents; i++) {
    float def_value = 0, def_min = 0, def_max = 1;
    m_pColorSpace->GetDefaultValue(i, def_value, def_min, def_max);
    if (m_Family == PDFCS_INDEXED) def_max = (float)max_value;
    float min = def_min, max = def_max;
    if (decode && decode->GetCount() >= 2 * i + 2) {
      min = decode->GetNumber(2 * i);
      max = decode->GetNumber(2 * i + 1);
      if (min != def_min || max != def_max) m_bDefaultDecode = FALSE;
    }
    m_pCompData[i].m_DecodeMin = min;
    m_pCompData[i].m_DecodeStep = max_value ? (max - min) / (float)max_value : 0;
  }
  if (dict->KeyExist("SMask")) return;
  pdf_array* key = dict->GetArray("Mask");
  if (!key || key->GetCount() < 2 * m_nComponents) return;
  for (int i = 0; i < m_nComponents; i++) {
    m_pCompData[i].m_ColorKeyMin = key->GetInteger(2 * i);
    m_pCompData[i].m_ColorKeyMax = key->GetInteger(2 * i + 1);
  }
  m_bColorKey = TRUE;
}

int pdf_image_source::LoadColorInfo(pdf_dictionary* form_resources) {
  const pdf_dictionary* dict = m_pDict;
  bool stencil = dict->GetBoolean("ImageMask") != 0;
  if (!stencil) {
    pdf_object* cs_obj = dict->GetElementValue("ColorSpace");
    if (cs_obj) {
      if (m_pDocument) {
        m_pColorSpace = m_pDocument->LoadColorSpace(cs_obj, form_resources);
      } else {
        m_pColorSpace = pdf_colorspace::Load(nullptr, cs_obj);
        m_bOwnColorSpace = m_pColorSpace != nullptr;
      }
      if (!m_pColorSpace) return 0;
      // Pattern spaces paint no image.
      if (m_pColorSpace->GetFamily() == PDFCS_PATTERN) return 0;
      m_bpc = dict->GetInteger("BitsPerComponent");
      m_Family = m_pColorSpace->GetFamily();
      m_nComponents = m_pColorSpace->CountComponents();
      if (m_nComponents < 1 || m_nComponents > PDF_IMAGE_MAX_COMPONENTS) return 0;
      if (m_bpc < 0) return 0;
      m_pCompData = (comp_data*)VX_AllocMemory(sizeof(comp_data) * m_nComponents);
      if (!m_pCompData) return 0;
      memset(m_pCompData, 0, sizeof(comp_data) * m_nComponents);
      // JPEG 2000 data without BitsPerComponent come out as 8-bit samples.
      bool jpx = _LastFilter(dict) == "JPXDecode";
      if (m_bpc == 0 && jpx) {
        m_bpc = 8;
        FillComponents(dict);
        // Zero marks the depth as still unknown, so Load skips its size estimate. The 8 was needed
        // only to scale the decode records, and LoadJpxBitmap sets the final depth.
        m_bpc = 0;
        return 1;
      }
      if (m_bpc == 0) return 0;
      if (m_bpc > PDF_IMAGE_MAX_BPC) return 0;
      FillComponents(dict);
      return 1;
    }
    // JPEG 2000 data bring their own components, so depth and count stay 0 for LoadJpxBitmap to
    // fill in. With any other filter, an image without a colour space falls through and is treated
    // as a stencil mask.
    if (_LastFilter(dict) == "JPXDecode") return 1;
  }
  m_bImageMask = TRUE;
  m_bpc = 1;
  m_nComponents = 1;
  pdf_array* decode = dict->GetArray("Decode");
  // A Decode array starting with a nonzero integer, such as [1 0], makes sample 1 the painting
  // one. GetScanline then copies the bits instead of inverting them.
  m_bDefaultDecode = !(decode && decode->GetInteger(0) != 0);
  return 1;
}

int pdf_image_source::CreateDecoder() {
  const vx_string& filter = m_pStreamAcc->GetImageDecoder();
  const uint8_t* data = m_pStreamAcc->GetData();
  uint32_t size = m_pStreamAcc->GetSize();
  const pdf_dictionary* params = m_pStreamAcc->GetImageParam();
  // With no image filter left the data are plain samples, and SourceLine reads them straight from
  // the stream accessor.
  if (filter.IsEmpty()) return 1;
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  if (filter == "CCITTFaxDecode") {
    m_DecoderKind = PDF_IMAGEDEC_FAX;
    m_pDecoder = PDF_CreateFaxDecoder(data, size, m_Width, m_Height, params);
  } else if (filter == "DCTDecode") {
    m_DecoderKind = PDF_IMAGEDEC_DCT;
    if (!m_nComponents || m_bpc != 8) return 0;
    int transform = params ? params->GetInteger("ColorTransform", 1) : 1;
    vx_jpeg_module* jpeg = mgr ? mgr->GetJpegModule() : nullptr;
    vx_jpeg_decoder* decoder =
        jpeg ? jpeg->CreateDecoder(data, size, m_Width, m_Height, m_nComponents, transform ? 1 : 0)
             : nullptr;
    // RGB photos are the common case: the library can deliver bitmap order
    // itself (a colour key is tested on the samples in file order).
    if (decoder && m_nComponents == 3 && m_bDefaultDecode && !m_bColorKey &&
        (m_Family == PDFCS_DEVICERGB || m_Family == PDFCS_CALRGB))
      m_bDecoderBGR = decoder->SetOutputBGR();
    m_pDecoder = decoder;
  } else if (filter == "FlateDecode") {
    m_DecoderKind = PDF_IMAGEDEC_FLATE;
    m_pDecoder =
        PDF_CreateFlateDecoder(data, size, m_Width, m_Height, m_nComponents, m_bpc, params);
  } else if (filter == "JPXDecode") {
    m_DecoderKind = PDF_IMAGEDEC_JPX;
    LoadJpxBitmap();
    return m_pCachedBitmap != nullptr;
  } else if (filter == "JBIG2Decode") {
    m_DecoderKind = PDF_IMAGEDEC_JBIG2;
    if (m_bpc != 1 || m_nComponents != 1) return 0;
    LoadJbig2Bitmap();
    return m_pCachedBitmap != nullptr;
  } else {
    return 0;
  }
  if (!m_pDecoder) return 0;
  // The decoder may report fewer components or bits than the dictionary promises. At 8-bit RGB and
  // width 100 a line needs 300 bytes; a decoder giving one component has only 100 and is refused,
  // because the line conversion would read past its row.
  uint64_t need = ((uint64_t)m_bpc * m_nComponents * (uint64_t)m_Width + 7) / 8;
  uint64_t have = ((uint64_t)m_pDecoder->CountComps() * m_pDecoder->GetWidth() *
                       (uint64_t)m_pDecoder->GetBPC() +
                   7) /
                  8;
  if (have < need || (uint64_t)m_pDecoder->GetPitch() < need) {
    delete m_pDecoder;
    m_pDecoder = nullptr;
    return 0;
  }
  return 1;
}

void pdf_image_source::LoadJpxBitmap() {
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  vx_jpx_module* jpx = mgr ? mgr->GetJpxModule() : nullptr;
  if (!jpx) return;
  CJPX_Decoder* decoder = jpx->CreateDecoder(m_pStreamAcc->GetData(), m_pStreamAcc->GetSize(),
                                             m_pColorSpace == nullptr);
  if (!decoder) return;
  VX_DWORD width = 0, height = 0, comps = 0, out_comps = 0;
  jpx->GetImageInfo(decoder, width, height, comps, out_comps, nullptr);
  // Larger data are accepted and only the top left part is used. Smaller data are refused, since
  // the line code reads m_Width by m_Height pixels.
  if ((int)width < m_Width || (int)height < m_Height || comps == 0 ||
      comps > PDF_IMAGE_MAX_COMPONENTS) {
    jpx->DestroyDecoder(decoder);
    return;
  }
  bool swap = false;
  if (m_pColorSpace) {
    if ((int)comps != m_pColorSpace->CountComponents()) {
      jpx->DestroyDecoder(decoder);
      return;
    }
    // Stock RGB needs no conversion beyond byte order, so the space is dropped and the decoder is
    // asked to write blue first. GetScanline then copies the line as it is.
    if (m_pColorSpace == pdf_colorspace::GetStockCS(PDFCS_DEVICERGB)) {
      m_pColorSpace = nullptr;
      m_Family = 0;
      swap = true;
    }
  } else {
    if (comps == 3) swap = true;
    if (comps == 4) {
      // No decode records exist on this path. That works because default decoding at 8 bits sends
      // TranslateScanline24bpp through TranslateImageLine, which is not given any, and LoadPalette
      // returns early without them.
      m_pColorSpace = pdf_colorspace::GetStockCS(PDFCS_DEVICECMYK);
      m_Family = PDFCS_DEVICECMYK;
    }
  }
  // The decoder writes whole pixels; the JPEG 2000 data may be wider and
  // taller than the dictionary says, so the bitmap takes the data's size.
  VX_DibFormat format = VX_DIB_Rgb;
  int bitmap_width = (int)width;
  // Above four components the bitmap is just storage, widened so that a row of 24-bit pixels holds
  // every sample: 5 components at width 100 need 500 bytes, so (500 + 2) / 3 = 167 pixels give
  // 501.
  if (comps == 1)
    format = VX_DIB_8bppIndexed;
  else if (comps == 4)
    format = VX_DIB_Rgb32;
  else if (comps > 4)
    bitmap_width = (int)((comps * width + 2) / 3);
  uint64_t bytes = (uint64_t)bitmap_width * 4 * height;
  vx_dib* bitmap = new vx_dib;
  if (bytes > PDF_IMAGE_MAX_BYTES || !bitmap->Create(bitmap_width, (int)height, format)) {
    delete bitmap;
    jpx->DestroyDecoder(decoder);
    return;
  }
  uint8_t offsets[PDF_IMAGE_MAX_COMPONENTS];
  for (VX_DWORD i = 0; i < comps; i++) offsets[i] = (uint8_t)(swap && comps == 3 ? 2 - i : i);
  if (!jpx->Decode(decoder, bitmap->GetBuffer(), (int)bitmap->GetPitch(), comps != 4, offsets)) {
    delete bitmap;
    jpx->DestroyDecoder(decoder);
    return;
  }
  jpx->DestroyDecoder(decoder);
  // The index sits in the top bits of each decoded byte: at 4 bits, 0xB0 >> 4 gives index 11. This
  // must come before m_bpc becomes 8 below, as the shift is taken from the dictionary's depth.
  if (m_Family == PDFCS_INDEXED && m_bpc > 0 && m_bpc < 8) {
    int shift = 8 - m_bpc;
    for (int y = 0; y < bitmap->GetHeight(); y++) {
      uint8_t* row = bitmap->GetBuffer() + (size_t)y * bitmap->GetPitch();
      for (uint32_t x = 0; x < bitmap->GetPitch(); x++) row[x] >>= shift;
    }
  }
  m_bJpxReversed = swap;
  m_bpc = 8;
  m_nComponents = (int)comps;
  m_pCachedBitmap = bitmap;
  // Without a space the samples are used as they are; decode records for
  // the components the data brought.
  if (!m_pColorSpace) {
    VX_FreeMemory(m_pCompData);
    m_pCompData = (comp_data*)VX_AllocMemory(sizeof(comp_data) * comps);
    if (m_pCompData) {
      for (VX_DWORD i = 0; i < comps; i++) {
        m_pCompData[i].m_DecodeMin = 0;
        m_pCompData[i].m_DecodeStep = 1.0f / 255;
        m_pCompData[i].m_ColorKeyMin = m_pCompData[i].m_ColorKeyMax = 0;
      }
    }
    m_bColorKey = FALSE;
  }
}

void pdf_image_source::LoadJbig2Bitmap() {
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  vx_jbig2_module* jbig2 = mgr ? mgr->GetJbig2Module() : nullptr;
  if (!jbig2) return;
  pdf_stream_acc globals;
  const pdf_dictionary* params = m_pStreamAcc->GetImageParam();
  pdf_stream* global_stream = params ? params->GetStream("JBIG2Globals") : nullptr;
  // The decoder refuses pages beyond its pixel budget: refuse them here
  // before the bitmap is allocated.
  if ((int64_t)m_Width * m_Height > VX_JBIG2_MAX_PIXELS) return;
  if (global_stream) globals.LoadAllData(global_stream, FALSE, 0, FALSE);
  vx_dib* bitmap = new vx_dib;
  if (!bitmap->Create(m_Width, m_Height, m_bImageMask ? VX_DIB_1bppMask : VX_DIB_1bppIndexed)) {
    delete bitmap;
    return;
  }
  if (!jbig2->Decode((VX_DWORD)m_Width, (VX_DWORD)m_Height, m_pStreamAcc->GetData(),
                     m_pStreamAcc->GetSize(), globals.GetData(), globals.GetSize(),
                     bitmap->GetBuffer(), bitmap->GetPitch(), nullptr)) {
    delete bitmap;
    return;
  }
  m_pCachedBitmap = bitmap;
}

void pdf_image_source::LoadPalette() {
  if (!m_pColorSpace || !m_pCompData) return;
  int bits = m_bpc * m_nComponents;
  if (bits > 8 || bits < 1) return;
  float color[PDF_IMAGE_MAX_COMPONENTS];
  if (bits == 1) {
    if (m_bDefaultDecode && (m_Family == PDFCS_DEVICEGRAY || m_Family == PDFCS_DEVICERGB)) return;
    uint32_t entries[2];
    for (int v = 0; v < 2; v++) {
      // With Decode [1 0] the minimum is 1 and the step -1, so in a grey space entry 0 comes out
      // white and entry 1 black.
      color[0] = m_pCompData[0].m_DecodeMin + v * m_pCompData[0].m_DecodeStep;
      float r = 0, g = 0, b = 0;
      m_pColorSpace->GetRGB(color, r, g, b);
      entries[v] = 0xFF000000u | (uint32_t)PDF_ImageColorByte(r) << 16 |
                   (uint32_t)PDF_ImageColorByte(g) << 8 | PDF_ImageColorByte(b);
    }
    if (entries[0] == 0xFF000000u && entries[1] == 0xFFFFFFFFu) return;
    m_Palette[0] = entries[0];
    m_Palette[1] = entries[1];
    m_bHasPalette = TRUE;
    return;
  }
  // Plain 8-bit grey needs no table: the line code expands index i to an opaque grey of the same
  // value.
  if (m_bpc == 8 && m_bDefaultDecode &&
      m_pColorSpace == pdf_colorspace::GetStockCS(PDFCS_DEVICEGRAY))
    return;
  int count = 1 << bits;
  int comp_max = (1 << m_bpc) - 1;
  // Each index packs one sample per component, component 0 in the lowest bits. For three 2-bit
  // components, index 27 splits into 3, then 2, then 1. GetScanline packs its indices the same
  // way, so the two must change together.
  for (int i = 0; i < count; i++) {
    int index = i;
    for (int j = 0; j < m_nComponents; j++) {
      int value = index & comp_max;
      index >>= m_bpc;
      color[j] = m_pCompData[j].m_DecodeMin + value * m_pCompData[j].m_DecodeStep;
    }
    float r = 0, g = 0, b = 0;
    m_pColorSpace->GetRGB(color, r, g, b);
    m_Palette[i] = 0xFF000000u | (uint32_t)PDF_ImageColorByte(r) << 16 |
                   (uint32_t)PDF_ImageColorByte(g) << 8 | PDF_ImageColorByte(b);
  }
  m_bHasPalette = TRUE;
}

// The matte is stored as 0x00RRGGBB, so a real colour can never equal the 0xFFFFFFFF that stands
// for none. SMask is looked at first, and when it is present Mask is ignored even if the soft mask
// fails to load.
void pdf_image_source::LoadMask(pdf_image_source** mask, uint32_t* matte) {
  if (matte) *matte = 0xFFFFFFFFu;
  pdf_stream* smask = m_pDict->GetStream("SMask");
  if (smask) {
    pdf_array* matte_array = smask->GetDict() ? smask->GetDict()->GetArray("Matte") : nullptr;
    if (matte_array && m_pColorSpace && matte && m_nComponents <= PDF_IMAGE_MAX_COMPONENTS &&
        matte_array->GetCount() >= m_nComponents) {
      float color[PDF_IMAGE_MAX_COMPONENTS];
      for (int i = 0; i < m_nComponents; i++) color[i] = matte_array->GetNumber(i);
      float r = 0, g = 0, b = 0;
      m_pColorSpace->GetRGB(color, r, g, b);
      *matte = (uint32_t)PDF_ImageColorByte(r) << 16 | (uint32_t)PDF_ImageColorByte(g) << 8 |
               PDF_ImageColorByte(b);
    }
    *mask = LoadMaskDIB(smask);
    return;
  }
  pdf_object* explicit_mask = m_pDict->GetElementValue("Mask");
  if (explicit_mask && explicit_mask->GetType() == PDFOBJ_STREAM)
    *mask = LoadMaskDIB(static_cast<pdf_stream*>(explicit_mask));
}

pdf_image_source* pdf_image_source::LoadMaskDIB(const pdf_stream* mask_stream) {
  // A mask that is the image itself would only decode the same data again.
  if (mask_stream == m_pStream) return nullptr;
  pdf_image_source* source = new pdf_image_source;
  // Passing no mask pointer keeps Load from looking for a mask of the mask, so the nesting ends
  // after one level.
  if (!source->Load(m_pDocument, mask_stream, nullptr, nullptr, nullptr, TRUE)) {
    delete source;
    return nullptr;
  }
  return source;
}

// Hands out the cached bitmap itself only for a JBIG2 image that needs no conversion, and
// otherwise a new clone. ReleaseBitmap tells the two apart by pointer, so results must go back
// through it: deleting the shared bitmap directly would leave the destructor to free it again.
vx_dib* pdf_image_source::GetBitmap() const {
  if (m_pCachedBitmap && m_pCachedBitmap->GetFormat() == GetFormat() &&
      m_pCachedBitmap->GetWidth() == m_Width && m_pCachedBitmap->GetHeight() == m_Height &&
      !m_bJpxReversed && m_DecoderKind == PDF_IMAGEDEC_JBIG2 && !m_bImageMask && !m_bHasPalette)
    return m_pCachedBitmap;
  return Clone();
}

void pdf_image_source::ReleaseBitmap(vx_dib* bitmap) const {
  if (bitmap && bitmap != m_pCachedBitmap) delete bitmap;
}

void pdf_image_source::ClearImageData() {
  if (m_pDecoder) m_pDecoder->ClearImageData();
}

int pdf_image_source::SkipToScanline(int line, vxi_pause* pause) const {
  return m_pDecoder ? m_pDecoder->SkipToScanline(line, pause) : 0;
}

// Has an effect only with a line decoder; cached bitmaps and plain data keep their size. Once the
// decoder has scaled, the size and both pitches must follow it: 8-bit RGB reduced to width 250
// gives a source pitch of 750 and an output pitch of 752.
void pdf_image_source::SetDownSampleSize(int width, int height) const {
  if (!m_pDecoder || width <= 0 || height <= 0) return;
  m_pDecoder->DownScale(width, height);
  int new_width = m_pDecoder->GetWidth();
  int new_height = m_pDecoder->GetHeight();
  // Buffers were sized for the full image; a decoder never grows it.
  if (new_width < 1 || new_height < 1 || new_width > m_Width || new_height > m_Height) return;
  pdf_image_source* self = const_cast<pdf_image_source*>(this);
  self->m_Width = new_width;
  self->m_Height = new_height;
  self->m_SrcPitch = (uint32_t)(((uint64_t)m_bpc * m_nComponents * new_width + 7) / 8);
  self->m_Pitch = m_bColorKey ? (uint32_t)new_width * 4
                              : (uint32_t)(((uint64_t)m_bpp * new_width + 31) / 32 * 4);
}
