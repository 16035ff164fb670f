// JPEG images decoded three ways on the same data, at full size and at 1/8:
// through the image source of a DCTDecode image XObject, through the JPEG
// line decoder alone, and by a bare libjpeg loop fed the way djpeg feeds it
// (4096-byte reads, as its file source does) and from one memory buffer (as
// with djpeg -memsrc). The data are written to /tmp/vx_bench_image_source/photo.jpg
// so that djpeg can be timed on the same file:
//   perf stat -r 30 djpeg [-scale 1/8] -outfile /dev/null /tmp/vx_bench_image_source/photo.jpg
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench_check.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_image_source.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_jpeg.h"
#include "vx/vx_memory.h"

namespace {

// Builds one JPEG picture in memory and times three ways of decoding it. The picture is made on
// first use, before a timed loop starts, and is then shared by the benchmarks. Each benchmark
// creates its decoder or source inside the timed loop, so set-up counts towards the figure, and
// takes the scale denominator from its first argument. It counts the rows delivered and compares
// that with the expected number after the loop. The bare libjpeg loop reads through a small source
// manager whose callbacks move a pointer along the shared data without copying it.
const int kWidth = 3000, kHeight = 2000;

// A textured photo-like picture, quality 90: enough entropy-coded data for
// the decoder's input handling to show.
const std::string& PhotoJpeg() {
  // The lambda runs once, on the first call; later calls return the same string. The seed is
  // fixed, so the picture is identical in each run. If encoding fails, the string stays empty.
  static const std::string data = [] {
    std::vector<uint8_t> rows((size_t)kWidth * kHeight * 3);
    uint32_t x32 = 2463534242u;
    for (int y = 0; y < kHeight; y++) {
      for (int x = 0; x < kWidth; x++) {
        x32 ^= x32 << 13;
        x32 ^= x32 >> 17;
        x32 ^= x32 << 5;
        uint8_t* p = &rows[((size_t)y * kWidth + x) * 3];
        // The cast keeps the low 8 bits, so ramp plus noise may wrap: at x = 2999 the ramp is 254,
        // and noise of 15 makes 269, stored as 13.
        p[0] = (uint8_t)((x * 255 / kWidth) + (x32 & 15));
        p[1] = (uint8_t)((y * 255 / kHeight) ^ ((x / 17 + y / 13) & 31));
        p[2] = (uint8_t)(((x ^ y) & 127) + (x32 >> 28));
      }
    }
    vx_jpeg_module module;
    VX_LPBYTE buf = nullptr;
    VX_DWORD size = 0;
    std::string out;
    if (module.EncodeRows(rows.data(), kWidth, kHeight, kWidth * 3, 24, FALSE, buf, size, 90)) {
      out.assign((const char*)buf, size);
      VX_FreeMemory(buf);
      // The result is ignored because the folder may exist already. The benchmarks decode the
      // string, so they do not depend on the file being written.
      mkdir("/tmp/vx_bench_image_source", 0755);
      if (FILE* f = fopen("/tmp/vx_bench_image_source/photo.jpg", "wb")) {
        fwrite(out.data(), 1, out.size(), f);
        fclose(f);
      }
    }
    return out;
  }();
  return data;
}

// ----------------------------------------------------------- bare libjpeg
struct chunk_source {
  // Must stay the first member: libjpeg only knows a jpeg_source_mgr pointer, and _Fill casts it
  // back to chunk_source.
  jpeg_source_mgr pub;
  const uint8_t* data;
  size_t size;
  // Offset of the next byte to hand out. It runs ahead of the decoder by whatever is still unread
  // in the current buffer.
  size_t pos;
  size_t chunk;
};

void _Nothing(j_decompress_ptr) {}

// Hands out the next piece by pointing into the data. Once the data are used up it supplies an
// end-of-image marker, so a truncated stream ends instead of asking for input forever. The marker
// is static because libjpeg reads it after the return.
boolean _Fill(j_decompress_ptr cinfo) {
  chunk_source* src = reinterpret_cast<chunk_source*>(cinfo->src);
  static const JOCTET kEoi[2] = {0xFF, 0xD9};
  if (src->pos >= src->size) {
    src->pub.next_input_byte = kEoi;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
  }
  size_t n = std::min(src->chunk, src->size - src->pos);
  src->pub.next_input_byte = src->data + src->pos;
  src->pub.bytes_in_buffer = n;
  src->pos += n;
  return TRUE;
}

// Skips may cross pieces. With 100 bytes left and n = 5000, the first refill leaves 4900 to go,
// the second 804, and the pointer then moves 804 into that 4096-byte piece.
void _Skip(j_decompress_ptr cinfo, long n) {
  while (n > (long)cinfo->src->bytes_in_buffer) {
    n -= (long)cinfo->src->bytes_in_buffer;
    _Fill(cinfo);
  }
  cinfo->src->next_input_byte += n;
  cinfo->src->bytes_in_buffer -= (size_t)n;
}

// range(0): scale denominator; range(1): 0 one memory buffer, 1 4096-byte reads.
void BM_LibjpegLoop(benchmark::State& state) {
  const std::string& jpeg = PhotoJpeg();
  const int scale = (int)state.range(0);
  // A piece as large as the whole file makes the first _Fill hand over everything at once.
  const size_t chunk = state.range(1) ? 4096 : jpeg.size();
  std::vector<uint8_t> row((size_t)kWidth * 3);
  bench_check check(state);
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    // Has to be set before jpeg_create_decompress, which already reports its errors through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    // Zeroing leaves bytes_in_buffer at 0, so the first read goes to _Fill.
    chunk_source src = {};
    src.pub.init_source = _Nothing;
    src.pub.term_source = _Nothing;
    src.pub.fill_input_buffer = _Fill;
    src.pub.skip_input_data = _Skip;
    src.pub.resync_to_restart = jpeg_resync_to_restart;
    src.data = (const uint8_t*)jpeg.data();
    src.size = jpeg.size();
    src.chunk = chunk;
    cinfo.src = &src.pub;
    jpeg_read_header(&cinfo, TRUE);
    // jpeg_read_header resets the scale to its default and jpeg_start_decompress fixes the output
    // size, so the scale must be set between them.
    cinfo.scale_num = 1;
    cinfo.scale_denom = (unsigned)scale;
    jpeg_start_decompress(&cinfo);
    int lines = 0;
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW r = row.data();
      lines += (int)jpeg_read_scanlines(&cinfo, &r, 1);
    }
    check.Add(lines);
    jpeg_abort_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
  }
  // Rounded up as libjpeg rounds its output height: 2000 rows at full size, (2000 + 7) / 8 = 250
  // at 1/8.
  check.Expect((kHeight + scale - 1) / scale, "decoded rows");
  // Counts full-size RGB bytes at either scale, so the rates for 1 and 8 relate to the same
  // picture.
  state.SetBytesProcessed(state.iterations() * (int64_t)kWidth * kHeight * 3);
}
BENCHMARK(BM_LibjpegLoop)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Unit(benchmark::kMillisecond);

// ----------------------------------------------------------- the engine
void BM_JpegLineDecoder(benchmark::State& state) {
  const std::string& jpeg = PhotoJpeg();
  const int scale = (int)state.range(0);
  vx_jpeg_module module;
  bench_check check(state);
  for (auto _ : state) {
    std::unique_ptr<vx_jpeg_decoder> dec(module.CreateDecoder(
        (const VX_BYTE*)jpeg.data(), (VX_DWORD)jpeg.size(), kWidth, kHeight, 3, TRUE));
    if (!dec) {
      state.SkipWithError("no decoder");
      return;
    }
    // At 1/8 this asks for 375 x 250. It comes before the loop, whose bound is the height the
    // decoder then reports.
    if (scale > 1) dec->DownScale(kWidth / scale, kHeight / scale);
    int lines = 0;
    for (int y = 0; y < dec->GetHeight(); y++) lines += dec->ReadNextLine() != nullptr;
    check.Add(lines);
  }
  check.Expect((kHeight + scale - 1) / scale, "decoded rows");
  state.SetBytesProcessed(state.iterations() * (int64_t)kWidth * kHeight * 3);
}
BENCHMARK(BM_JpegLineDecoder)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_ImageSourceDct(benchmark::State& state) {
  const std::string& jpeg = PhotoJpeg();
  const int scale = (int)state.range(0);
  static vx_context* ctx = vx_context::Get() ? vx_context::Get() : vx_context::Create();
  (void)ctx;
  pdf_document doc;
  doc.CreateNewDoc();
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Type", "XObject");
  dict->SetAtName("Subtype", "Image");
  dict->SetAtInteger("Width", kWidth);
  dict->SetAtInteger("Height", kHeight);
  dict->SetAtName("ColorSpace", "DeviceRGB");
  dict->SetAtInteger("BitsPerComponent", 8);
  dict->SetAtName("Filter", "DCTDecode");
  // The stream gets its own block, so the string shared by the benchmarks is not handed to the
  // document.
  unsigned char* data = (unsigned char*)VX_AllocMemory(jpeg.size());
  memcpy(data, jpeg.data(), jpeg.size());
  pdf_stream* stream = new pdf_stream(data, (uint32_t)jpeg.size(), dict);
  doc.AddIndirectObject(stream);
  bench_check check(state);
  for (auto _ : state) {
    // A new source for each iteration keeps Load inside the timing, while the document and stream
    // are built once outside it.
    pdf_image_source source;
    if (!source.Load(&doc, stream)) {
      state.SkipWithError("no source");
      return;
    }
    if (scale > 1) source.SetDownSampleSize(kWidth / scale, kHeight / scale);
    int lines = 0;
    for (int y = 0; y < source.GetHeight(); y++) lines += source.GetScanline(y) != nullptr;
    check.Add(lines);
  }
  check.Expect((kHeight + scale - 1) / scale, "decoded rows");
  state.SetBytesProcessed(state.iterations() * (int64_t)kWidth * kHeight * 3);
}
BENCHMARK(BM_ImageSourceDct)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
