// Fuzz entry point of the stream decoders: every whole-buffer decoder, the
// filter chain with chains of filters, the Flate line decoder, the LZW
// decoder with a small output, the encoders' round trips and EXIF parsing.
// The first four bytes choose parameters; the rest is the data.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "pdf/pdf_decoders.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_codec.h"
#include "vx/vx_flate.h"
#include "vx/vx_memory.h"

namespace {

const char* const kFilters[] = {"FlateDecode",
                                "LZWDecode",
                                "ASCII85Decode",
                                "ASCIIHexDecode",
                                "RunLengthDecode",
                                "Fl",
                                "LZW",
                                "A85",
                                "AHx",
                                "RL",
                                "DCTDecode",
                                "CCITTFaxDecode",
                                "JBIG2Decode",
                                "Crypt"};
const int kPredictors[] = {0, 1, 2, 10, 11, 12, 13, 14, 15};
const int kBits[] = {1, 2, 4, 8, 16};

// A round trip that loses data is a fault: stop loudly.
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Free(unsigned char* p, const unsigned char* input) {
  if (p != input) VX_FreeMemory(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vx_context* ctx = vx_context::Create();
  (void)ctx;
  if (size > (16u << 20)) return 0;
  uint8_t sel[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < 4 && i < size; ++i) sel[i] = data[i];
  const uint8_t* payload = size > 4 ? data + 4 : data;
  unsigned n = size > 4 ? (unsigned)(size - 4) : (unsigned)size;

  int predictor = kPredictors[sel[0] % 9];
  int early = (sel[0] >> 4) & 1;
  int colors = 1 + (sel[1] & 3);
  int bpc = kBits[(sel[1] >> 2) % 5];
  int columns = 1 + (sel[2] & 63);
  vx_flate_module* flate = VX_GetCodecMgr()->GetFlateModule();

  // Whole-buffer decoders.
  unsigned char* out = nullptr;
  unsigned out_size = 0;
  for (int lzw = 0; lzw < 2; ++lzw) {
    flate->FlateOrLZWDecode(lzw, payload, n, early, predictor, colors, bpc, columns, sel[3] * 97u,
                            out, out_size);
    VX_FreeMemory(out);
  }
  unsigned (*const simple[])(const unsigned char*, unsigned, unsigned char*&, unsigned&) = {
      PDF_A85Decode, PDF_HexDecode, PDF_RunLengthDecode, PDF_FlateDecode};
  for (auto decode : simple) {
    out = nullptr;
    decode(payload, n, out, out_size);
    VX_FreeMemory(out);
  }

  // LZW with little room for output.
  {
    vx_lzw_decoder* lzw = (vx_lzw_decoder*)VX_AllocMemory(sizeof(vx_lzw_decoder));
    unsigned char small[64];
    VX_DWORD small_size = sel[3] % 65, in_size = n;
    lzw->Decode(small, small_size, payload, in_size, early);
    VX_FreeMemory(lzw);
  }

  // The filter chain: two or three filters named by the selector bytes.
  {
    pdf_dictionary* dict = new pdf_dictionary;
    pdf_array* filters = new pdf_array;
    pdf_array* parms = new pdf_array;
    int count = 1 + sel[3] % 3;
    for (int i = 0; i < count; ++i) {
      filters->AddName(kFilters[(sel[i] >> 1) % 14]);
      pdf_dictionary* p = new pdf_dictionary;
      p->SetAtInteger("Predictor", predictor);
      p->SetAtInteger("Colors", colors);
      p->SetAtInteger("BitsPerComponent", bpc);
      p->SetAtInteger("Columns", columns);
      p->SetAtInteger("EarlyChange", early);
      parms->Add(p);
    }
    dict->SetAt("Filter", filters);
    dict->SetAt("DecodeParms", parms);
    for (int image = 0; image < 2; ++image) {
      vx_string image_filter;
      pdf_dictionary* image_params = nullptr;
      out = nullptr;
      if (PDF_DataDecode(payload, n, dict, out, out_size, image_filter, image_params, 0, image))
        Free(out, payload);
    }
    // Inline-image decoding of the first filter.
    out = nullptr;
    out_size = n;
    PDF_DecodeInlineStream(payload, n, columns, 1 + sel[3] % 16,
                           vx_string(kFilters[(sel[0] >> 1) % 14]), parms->GetDict(0), out,
                           out_size);
    VX_FreeMemory(out);
    dict->Destroy();
  }

  // The Flate line decoder over a small image: every line, then again from
  // the start after a backwards jump.
  {
    int width = 1 + sel[2] % 40, height = 1 + sel[3] % 40;
    vx_scanline_decoder* d =
        flate->FlateCreateScanlineDecoder(payload, n, width, height, colors, bpc, predictor,
                                          sel[1] & 0x80 ? 0 : colors, bpc, columns);
    if (d) {
      for (int y = 0; y < height; ++y) d->GetScanline(y);
      d->GetScanline(height / 2);
      d->DownScale(width, height);
      d->SkipToScanline(height - 1, nullptr);
      d->GetScanline(0);
      delete d;
    }
  }

  // Encoders must give back what they were given.
  {
    vx_codec_mgr* mgr = VX_GetCodecMgr();
    unsigned char* enc = nullptr;
    VX_DWORD enc_size = 0;
    if (flate->FlateEncode(payload, n, predictor, colors, bpc, columns, enc, enc_size)) {
      out = nullptr;
      flate->FlateOrLZWDecode(FALSE, enc, enc_size, FALSE, predictor, colors, bpc, columns, 0, out,
                              out_size);
      Check(out_size == n && (n == 0 || memcmp(out, payload, n) == 0));
      VX_FreeMemory(out);
      VX_FreeMemory(enc);
    }
    if (mgr->A85Encode(payload, n, enc, enc_size)) {
      out = nullptr;
      PDF_A85Decode(enc, enc_size, out, out_size);
      Check(out_size == n && (n == 0 || memcmp(out, payload, n) == 0));
      VX_FreeMemory(out);
      VX_FreeMemory(enc);
    }
    if (mgr->RunLengthEncode(payload, n, enc, enc_size)) {
      out = nullptr;
      PDF_RunLengthDecode(enc, enc_size, out, out_size);
      Check(out_size == n && (n == 0 || memcmp(out, payload, n) == 0));
      VX_FreeMemory(out);
      VX_FreeMemory(enc);
    }
  }

  // EXIF parsing of the raw input.
  {
    vx_dib_attribute attr;
    attr.m_pExif->SetExifData(data, (VX_DWORD)size);
    VX_DWORD res = 0;
    VX_WORD unit = 0;
    const VX_BYTE* value = nullptr;
    attr.m_pExif->GetInfo(282, &res);
    attr.m_pExif->GetInfo(296, &unit);
    attr.m_pExif->GetInfo((VX_WORD)(sel[1] | (sel[2] << 8)), &value);
  }
  return 0;
}
