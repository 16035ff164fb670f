// Writing bitmaps and JPEG files into image streams. Everything a write
// makes (dictionary, data, lookup table, soft mask, JBIG2 globals) is built
// aside first and enters the document only once every encoder has
// succeeded, so a failed write leaves the image and the document as they
// were.
#include <string.h>

#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_codec.h"
#include "vx/vx_dib.h"
#include "vx/vx_jbig2.h"
#include "vx/vx_jpeg.h"
#include "vx/vx_stream.h"

namespace {

// An object to add to the document when the write succeeds, and the place
// that then refers to it.
struct pending_object {
  // Owned by the list from Add until Commit hands it to the document; a list dropped before that
  // destroys it.
  pdf_object* object;
  // Not owned. It has to stay alive until Commit writes into it. After a failure it may already be
  // destroyed, so the list's destructor touches only the object and never the holder.
  pdf_object* holder;  // dictionary or array
  vx_string key;       // dictionary key; empty: append to the array
};

// Owned bytes from VX_AllocMemory.
struct owned_bytes {
  // The struct is passed by pointer: a copy would hold the same address, and both destructors
  // would free it.
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ~owned_bytes() { VX_FreeMemory(data); }
  void Take(uint8_t* d, uint32_t s) {
    VX_FreeMemory(data);
    data = d;
    size = s;
  }
};

// Objects waiting to enter the document. Leaving scope without Commit destroys them, so an early
// return in Write has only its own dictionary to destroy.
class pending_list {
 public:
  ~pending_list() {
    for (pending_object& p : m_List) p.object->Destroy();
  }
  void Add(pdf_object* object, pdf_object* holder, const vx_stringc& key) {
    m_List.push_back({object, holder, vx_string(key)});
  }
  // Adds the objects (in order, so that later ones may hold earlier ones)
  // and links each to its place.
  void Commit(pdf_document* doc) {
    // With an 8-bit palette the list holds the lookup table, then the Indexed array. The table
    // gets its number first and is appended to the array as its fourth element; the array then
    // gets its own number and becomes the ColorSpace of the image dictionary.
    for (pending_object& p : m_List) {
      uint32_t objnum = doc->AddIndirectObject(p.object);
      if (p.holder->GetType() == PDFOBJ_DICTIONARY)
        static_cast<pdf_dictionary*>(p.holder)->SetAtReference(p.key, doc, objnum);
      else
        static_cast<pdf_array*>(p.holder)->AddReference(doc, objnum);
    }
    // The document holds the objects from here on, so the destructor must not find them in the
    // list.
    m_List.clear();
  }

 private:
  std::vector<pending_object> m_List;
};

// JPEG at quality 75 of a bitmap of 8 bits or more without a palette.
bool _DCTEncodeBitmap(pdf_dictionary* dict, const vx_dib_source* bitmap, owned_bytes* out) {
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  vx_jpeg_module* jpeg = mgr ? mgr->GetJpegModule() : nullptr;
  if (!jpeg) return false;
  VX_LPBYTE data = nullptr;
  VX_DWORD size = 0;
  // Success takes both a true result and a nonempty buffer. Whatever was allocated before a
  // failure is freed here, and the dictionary gets its Filter only on success.
  if (!jpeg->Encode(VX_DibRowSource(bitmap), data, size, 75) || !data || !size) {
    VX_FreeMemory(data);
    return false;
  }
  out->Take(data, size);
  dict->SetAtName("Filter", "DCTDecode");
  return true;
}

// JBIG2 generic-region data of `height` rows of 1-bit pixels (1 = black).
bool _JBIG2EncodeBitmap(pdf_dictionary* dict, const uint8_t* rows, int width, int height, int pitch,
                        pending_list* pending, owned_bytes* out) {
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  vx_jbig2_module* jbig2 = mgr ? mgr->GetJbig2Module() : nullptr;
  if (!jbig2) return false;
  VX_BYTE* page = nullptr;
  VX_DWORD page_size = 0;
  VX_BYTE* globals = nullptr;
  VX_DWORD globals_size = 0;
  // Nothing is written to the dictionary or the pending list until this has succeeded. Afterwards
  // BitsPerComponent and Decode replace what the caller may have set, so callers must finish
  // reading those keys first.
  if (!jbig2->Encode(rows, width, height, pitch, 0, 0, 1, 1, page, page_size, globals, globals_size,
                     nullptr) ||
      !page || !page_size) {
    VX_FreeMemory(page);
    VX_FreeMemory(globals);
    return false;
  }
  out->Take(page, page_size);
  dict->SetAtInteger("BitsPerComponent", 1);
  dict->SetAtName("Filter", "JBIG2Decode");
  dict->SetAtBoolean("Interpolate", TRUE);
  if (globals && globals_size) {
    // The globals buffer passes to the stream, so it is not freed here. The stream has to wait in
    // the pending list because PDF streams must be indirect objects, while params is already part
    // of the dictionary and is destroyed with it on failure.
    pdf_stream* global_stream = new pdf_stream(globals, globals_size, new pdf_dictionary);
    global_stream->GetDict()->SetAtInteger("Length", (int)globals_size);
    pdf_dictionary* params = new pdf_dictionary;
    dict->SetAt("DecodeParms", params);
    pending->Add(global_stream, params, "JBIG2Globals");
  } else {
    VX_FreeMemory(globals);
  }
  // JBIG2 codes black as 1, but the filter delivers black as 0. A coded 1 therefore decodes to 0,
  // and Decode [1 0] maps it back to 1.
  pdf_array* decode = new pdf_array;
  decode->AddInteger(1);
  decode->AddInteger(0);
  dict->SetAt("Decode", decode);
  return true;
}

// The bitmap's rows as 1-bit pixels, 1 where the alpha byte is not 0.
std::vector<uint8_t> _AlphaBits(const vx_dib_source* bitmap, int* pitch) {
  int width = bitmap->GetWidth(), height = bitmap->GetHeight();
  *pitch = (width + 7) / 8;
  // Rows take whole bytes, with the leftmost pixel in the high bit. A width of 10 gives (10 + 7) /
  // 8 = 2 bytes, and pixel 9 is bit 0x80 >> 1 = 0x40 of byte 1.
  std::vector<uint8_t> bits((size_t)*pitch * height, 0);
  for (int y = 0; y < height; y++) {
    // Alpha is read at offset 3 of four-byte pixels, so the bitmap must have 32 bits; Write asks
    // for a soft mask only in that case.
    const uint8_t* row = bitmap->GetScanline(y);
    for (int x = 0; x < width; x++)
      if (row[4 * x + 3]) bits[(size_t)y * *pitch + x / 8] |= (uint8_t)(0x80 >> (x % 8));
  }
  return bits;
}

bool _Append(std::vector<uint8_t>* out, const uint8_t* data, size_t size) {
  out->insert(out->end(), data, data + size);
  return true;
}

}  // namespace

// Writes bitmaps into image streams on behalf of pdf_image.
class pdf_image_writer {
 public:
  static pdf_image_write_status Write(pdf_image* image, const vx_dib_source* bitmap, int flags,
                                      vxi_stream_writer* writer, vxi_stream_reader* reader);

 private:
  static pdf_image_write_status SoftMask(pdf_image* image, const vx_dib_source* bitmap, int flags,
                                         pdf_dictionary* dict, pending_list* pending);
  static void Install(pdf_image* image);
};

// Builds a DeviceGray image from the alpha bytes and queues it as the SMask of dict.
// PDF_IMAGE_SMASK_DCT wins if both mask flags are set; with neither, the alpha is stored
// unfiltered, one byte a pixel. On failure mask_dict is destroyed here, while dict is left to the
// caller.
pdf_image_write_status pdf_image_writer::SoftMask(pdf_image* image, const vx_dib_source* bitmap,
                                                  int flags, pdf_dictionary* dict,
                                                  pending_list* pending) {
  int width = bitmap->GetWidth(), height = bitmap->GetHeight();
  pdf_dictionary* mask_dict = new pdf_dictionary;
  mask_dict->SetAtName("Type", "XObject");
  mask_dict->SetAtName("Subtype", "Image");
  mask_dict->SetAtInteger("Width", width);
  mask_dict->SetAtInteger("Height", height);
  mask_dict->SetAtName("ColorSpace", "DeviceGray");
  mask_dict->SetAtInteger("BitsPerComponent", 8);
  owned_bytes data;
  bool ok = true;
  if (flags & PDF_IMAGE_SMASK_DCT) {
    // The mask is a separate bitmap that has to be deleted here. A null one counts as an encoder
    // failure.
    vx_dib* alpha = bitmap->GetAlphaMask();
    ok = alpha && _DCTEncodeBitmap(mask_dict, alpha, &data);
    delete alpha;
  } else if (flags & PDF_IMAGE_SMASK_JBIG2) {
    int pitch = 0;
    std::vector<uint8_t> bits = _AlphaBits(bitmap, &pitch);
    ok = _JBIG2EncodeBitmap(mask_dict, bits.data(), width, height, pitch, pending, &data);
  } else {
    uint8_t* bytes = (uint8_t*)VX_AllocMemory((size_t)width * height);
    ok = bytes != nullptr;
    if (ok) {
      for (int y = 0; y < height; y++) {
        const uint8_t* row = bitmap->GetScanline(y);
        for (int x = 0; x < width; x++) bytes[(size_t)y * width + x] = row[4 * x + 3];
      }
      data.Take(bytes, (uint32_t)width * height);
    }
  }
  if (!ok) {
    mask_dict->Destroy();
    return PDF_IMAGEWRITE_ENCODER;
  }
  pdf_stream* mask = new pdf_stream(data.data, data.size, mask_dict);
  // The stream has the buffer now; without this line owned_bytes would free it on return.
  data.data = nullptr;
  pending->Add(mask, dict, "SMask");
  return PDF_IMAGEWRITE_OK;
}

// Gives the image a stream of its own if it has none. Write calls this after the last step that
// can fail, so a failed write does not leave an empty stream behind.
void pdf_image_writer::Install(pdf_image* image) {
  if (!image->m_pStream) {
    image->m_pStream = new pdf_stream(nullptr, 0, nullptr);
    image->m_bOwnsStream = TRUE;
  }
}

// Works in three stages: the dictionary with its colour description, the pixel data, then the
// installation. Once dict exists, each early return has to destroy it; pending and encoded clean
// up after themselves. The writer and reader count only as a pair: with just one of them, the data
// is taken from memory as if neither had been given.
pdf_image_write_status pdf_image_writer::Write(pdf_image* image, const vx_dib_source* bitmap,
                                               int flags, vxi_stream_writer* writer,
                                               vxi_stream_reader* reader) {
  if (!bitmap || bitmap->GetWidth() < 1 || bitmap->GetHeight() < 1) return PDF_IMAGEWRITE_EMPTY;
  int width = bitmap->GetWidth(), height = bitmap->GetHeight();
  int bpp = bitmap->GetBPP();
  if ((bpp != 1 && bpp != 8 && bpp != 24 && bpp != 32) || bitmap->IsCmykImage())
    return PDF_IMAGEWRITE_FORMAT;
  bool mask_only = bitmap->IsAlphaMask();
  bool has_palette = !mask_only && (bpp == 1 || bpp == 8) && bitmap->GetPalette();
  // DCT takes no palette: such a bitmap is written as 24-bit RGB.
  if ((flags & PDF_IMAGE_DCT) && !(flags & PDF_IMAGE_JBIG2) && bpp == 8 && has_palette) {
    vx_dib* rgb = bitmap->CloneConvert(VX_DIB_Rgb);
    if (!rgb) return PDF_IMAGEWRITE_FORMAT;
    // The clone has 24 bits and so fails the test above, which keeps the recursion to one level.
    // The nested call does all the work, including setting the image's fields.
    pdf_image_write_status status = Write(image, rgb, flags, writer, reader);
    delete rgb;
    return status;
  }
  // JBIG2 is for 1-bit bitmaps only; other depths are refused rather than
  // written without data.
  if ((flags & PDF_IMAGE_JBIG2) && bpp != 1) return PDF_IMAGEWRITE_FORMAT;
  pending_list pending;
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Type", "XObject");
  dict->SetAtName("Subtype", "Image");
  dict->SetAtInteger("Width", width);
  dict->SetAtInteger("Height", height);
  uint32_t row_bytes = 0;
  if (bpp == 8) {
    if (has_palette) {
      uint8_t* lookup = (uint8_t*)VX_AllocMemory(768);
      if (!lookup) {
        dict->Destroy();
        return PDF_IMAGEWRITE_IO;
      }
      // Palette entries hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Entry
      // 0xFF102030 is stored as 10 20 30, and 256 such entries fill the 768 bytes.
      for (int i = 0; i < 256; i++) {
        uint32_t argb = bitmap->GetPaletteEntry(i);
        lookup[3 * i] = (uint8_t)(argb >> 16);
        lookup[3 * i + 1] = (uint8_t)(argb >> 8);
        lookup[3 * i + 2] = (uint8_t)argb;
      }
      pdf_stream* table = new pdf_stream(lookup, 768, new pdf_dictionary);
      pdf_array* indexed = new pdf_array;
      indexed->AddName("Indexed");
      indexed->AddName("DeviceRGB");
      indexed->AddInteger(255);
      // The lookup table goes in first, so that the array can refer to it.
      pending.Add(table, indexed, "");
      pending.Add(indexed, dict, "ColorSpace");
    } else {
      dict->SetAtName("ColorSpace", "DeviceGray");
    }
    dict->SetAtInteger("BitsPerComponent", 8);
    row_bytes = (uint32_t)width;
  } else if (bpp == 1) {
    uint32_t e0 = mask_only ? 0 : bitmap->GetPaletteEntry(0);
    uint32_t e1 = mask_only ? 0 : bitmap->GetPaletteEntry(1);
    // A fully transparent palette entry turns the image into a stencil, which must not have a
    // ColorSpace. By default a stencil paints where the sample is 0. If entry 0 is transparent, or
    // the bitmap is an alpha mask, the 1 bits must paint instead and Decode [1 0] says so. If only
    // entry 1 is transparent, the default is already right.
    if (mask_only || (e0 >> 24) == 0 || (e1 >> 24) == 0) {
      dict->SetAtBoolean("ImageMask", TRUE);
      if (mask_only || (e0 >> 24) == 0) {
        pdf_array* decode = new pdf_array;
        decode->AddInteger(1);
        decode->AddInteger(0);
        dict->SetAt("Decode", decode);
      }
    } else if (has_palette) {
      pdf_array* indexed = new pdf_array;
      indexed->AddName("Indexed");
      indexed->AddName("DeviceRGB");
      indexed->AddInteger(1);
      // Two colours take six bytes, which fit in a string inside the array, so this palette adds
      // no object to the document. Black and white give 00 00 00 FF FF FF.
      uint8_t rgb[6] = {(uint8_t)(e0 >> 16), (uint8_t)(e0 >> 8), (uint8_t)e0,
                        (uint8_t)(e1 >> 16), (uint8_t)(e1 >> 8), (uint8_t)e1};
      pdf_string* table = new pdf_string(vx_string((const char*)rgb, 6), TRUE);
      indexed->Add(table);
      dict->SetAt("ColorSpace", indexed);
    } else {
      dict->SetAtName("ColorSpace", "DeviceGray");
    }
    dict->SetAtInteger("BitsPerComponent", 1);
    // Rounded up to whole bytes: a width of 17 gives 24 / 8 = 3.
    row_bytes = (uint32_t)(width + 7) / 8;
  } else {
    dict->SetAtName("ColorSpace", "DeviceRGB");
    dict->SetAtInteger("BitsPerComponent", 8);
    if (bpp == 32 && bitmap->HasAlpha()) {
      pdf_image_write_status status = SoftMask(image, bitmap, flags, dict, &pending);
      if (status != PDF_IMAGEWRITE_OK) {
        dict->Destroy();
        return status;
      }
    }
    row_bytes = (uint32_t)width * 3;
  }
  // The pixel data.
  owned_bytes encoded;
  std::vector<uint8_t> raw;
  bool compressed = false;
  if ((flags & PDF_IMAGE_JBIG2) && bpp == 1) {
    // JBIG2Decode hands out the inverse of the coded bits and the data get
    // Decode [1 0], which turns them back: the bitmap's bits are coded as
    // they are. A stencil that already had Decode [1 0] (1 paints) would
    // lose it, so its bits are coded inverted.
    int pitch = (int)row_bytes;
    // The rows are copied because a stencil's bits may have to be inverted and the bitmap is
    // const.
    std::vector<uint8_t> rows((size_t)pitch * height);
    for (int y = 0; y < height; y++)
      memcpy(&rows[(size_t)y * pitch], bitmap->GetScanline(y), pitch);
    // In such a stencil a 1 bit paints: it is coded as 0, decodes to 1 and paints under the new
    // Decode [1 0]. A stencil without Decode paints its 0 bits, which are coded as 0 and come out
    // the same way, so it needs no inversion. The test must come before the encoder call, which
    // sets Decode itself.
    if (dict->GetBoolean("ImageMask") && dict->KeyExist("Decode"))
      for (uint8_t& b : rows) b = (uint8_t)~b;
    if (!_JBIG2EncodeBitmap(dict, rows.data(), width, height, pitch, &pending, &encoded)) {
      dict->Destroy();
      return PDF_IMAGEWRITE_ENCODER;
    }
    compressed = true;
  } else if ((flags & PDF_IMAGE_DCT) && bpp != 1) {
    if (!_DCTEncodeBitmap(dict, bitmap, &encoded)) {
      dict->Destroy();
      return PDF_IMAGEWRITE_ENCODER;
    }
    compressed = true;
  } else {
    raw.reserve((size_t)row_bytes * height);
    std::vector<uint8_t> line(row_bytes);
    for (int y = 0; y < height; y++) {
      const uint8_t* src = bitmap->GetScanline(y);
      if (!src) {
        dict->Destroy();
        return PDF_IMAGEWRITE_FORMAT;
      }
      // Samples of 1 and 8 bits are already in PDF order. Copying just row_bytes leaves out any
      // padding at the end of the scanline.
      if (bpp <= 8) {
        _Append(&raw, src, row_bytes);
        continue;
      }
      // Scanlines hold blue, green, red and, at 32 bits, a fourth byte; DeviceRGB wants red first.
      // The bytes 30 20 10 FF become 10 20 30, and the fourth byte matters only to the soft mask.
      int step = bpp / 8;
      for (int x = 0; x < width; x++) {
        line[3 * x] = src[step * x + 2];
        line[3 * x + 1] = src[step * x + 1];
        line[3 * x + 2] = src[step * x];
      }
      _Append(&raw, line.data(), row_bytes);
    }
  }
  // Points into encoded or raw, both of which live until Write returns.
  const uint8_t* data = compressed ? encoded.data : raw.data();
  uint32_t size = compressed ? encoded.size : (uint32_t)raw.size();
  // Writing out can still fail, so it comes before anything in the image or the document changes.
  if (writer && reader) {
    if (!writer->Write(data, (int)size) || !writer->Flush()) {
      dict->Destroy();
      return PDF_IMAGEWRITE_IO;
    }
  }
  // Every encoder succeeded: the new objects enter the document.
  Install(image);
  // Fills in the references for ColorSpace, SMask and JBIG2Globals, so that dict is complete when
  // InitStream receives it.
  pending.Commit(image->m_pDocument);
  if (writer && reader)
    image->m_pStream->InitStream(reader, dict);
  else
    image->m_pStream->InitStream(data, size, dict);
  image->m_bIsMask = mask_only ? 1 : 0;
  image->m_Width = width;
  image->m_Height = height;
  return PDF_IMAGEWRITE_OK;
}

pdf_image_write_status pdf_image::SetImage(const vx_dib_source* bitmap, int flags,
                                           vxi_stream_writer* writer, vxi_stream_reader* reader) {
  return pdf_image_writer::Write(this, bitmap, flags, writer, reader);
}

// Reads the image's size, components and bit depth from the JPEG data and returns a new dictionary
// for the caller to pass to InitStream. On null the image is unchanged. On success m_pStream is
// sure to exist, which is why both SetJpegImage overloads use it without a check.
pdf_dictionary* pdf_image::InitJPEG(const uint8_t* data, uint32_t size) {
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  vx_jpeg_module* jpeg = mgr ? mgr->GetJpegModule() : nullptr;
  if (!jpeg || !data || !size) return nullptr;
  int width = 0, height = 0, comps = 0, bpc = 0;
  VX_BOOL transform = TRUE;
  if (!jpeg->LoadInfo(data, size, width, height, comps, bpc, transform)) return nullptr;
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Type", "XObject");
  dict->SetAtName("Subtype", "Image");
  dict->SetAtInteger("Width", width);
  dict->SetAtInteger("Height", height);
  const char* space = comps == 1   ? "DeviceGray"
                      : comps == 3 ? "DeviceRGB"
                      : comps == 4 ? "DeviceCMYK"
                                   : "";
  dict->SetAtName("ColorSpace", space);
  dict->SetAtInteger("BitsPerComponent", bpc);
  dict->SetAtName("Filter", "DCTDecode");
  // For three components DCTDecode assumes a colour transform unless told otherwise, so data
  // without one has to state ColorTransform 0.
  if (!transform) {
    pdf_dictionary* params = new pdf_dictionary;
    params->SetAtInteger("ColorTransform", 0);
    dict->SetAt("DecodeParms", params);
  }
  m_bIsMask = 0;
  m_Width = width;
  m_Height = height;
  if (!m_pStream) {
    m_pStream = new pdf_stream(nullptr, 0, nullptr);
    m_bOwnsStream = TRUE;
  }
  return dict;
}

pdf_image_write_status pdf_image::SetJpegImage(const uint8_t* data, uint32_t size) {
  if (!data || !size) return PDF_IMAGEWRITE_EMPTY;
  pdf_dictionary* dict = InitJPEG(data, size);
  if (!dict) return PDF_IMAGEWRITE_FORMAT;
  // The JPEG bytes become the stream data as they are; nothing is decoded or compressed again.
  m_pStream->InitStream(data, size, dict);
  return PDF_IMAGEWRITE_OK;
}

pdf_image_write_status pdf_image::SetJpegImage(vxi_stream_reader* reader) {
  if (!reader) return PDF_IMAGEWRITE_EMPTY;
  int size = reader->GetSize();
  if (size <= 0) return PDF_IMAGEWRITE_EMPTY;
  // The whole file is read only so that InitJPEG can examine it. The dictionary keeps just numbers
  // and names from it, so the buffer can go before the stream is set up on the reader.
  uint8_t* buf = (uint8_t*)VX_AllocMemory((size_t)size);
  if (!buf) return PDF_IMAGEWRITE_IO;
  if (!reader->ReadAt(0, buf, size)) {
    VX_FreeMemory(buf);
    return PDF_IMAGEWRITE_IO;
  }
  pdf_dictionary* dict = InitJPEG(buf, (uint32_t)size);
  VX_FreeMemory(buf);
  if (!dict) return PDF_IMAGEWRITE_FORMAT;
  m_pStream->InitStream(reader, dict);
  return PDF_IMAGEWRITE_OK;
}
