// Whole image files: reading and writing a 24-megapixel photo as BMP, JPEG,
// PNG and TIFF files in /tmp/vx_bench_image/, where ImageMagick's convert
// can be timed on the same files.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "bench_check.h"
#include "vx/vx_image.h"
#include "vx/vx_memory.h"
#include "vx/vx_progressive_decoder.h"

namespace {

const char kDir[] = "/tmp/vx_bench_image";
const int kWidth = 6000, kHeight = 4000;

// The result of mkdir is ignored because the folder usually exists after the first call. A file
// that cannot be opened is skipped without notice; the function reports no failure to its caller.
void WriteFile(const std::string& name, const std::string& data) {
  mkdir(kDir, 0755);
  FILE* f = fopen((std::string(kDir) + "/" + name).c_str(), "wb");
  if (!f) return;
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
}

// A photo-like 24-bit bitmap: smooth gradients with some texture.
std::unique_ptr<vx_dib> Photo() {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  if (!dib->Create(kWidth, kHeight, VX_DIB_Rgb)) return nullptr;
  // A xorshift generator with a fixed seed, so the picture is the same in every run. The seed must
  // not be zero, because the generator would then give only zeros.
  uint32_t x32 = 12345;
  for (int y = 0; y < kHeight; y++) {
    // Rows are found by the pitch, which can be larger than the 3 * kWidth bytes of pixels when
    // rows are padded.
    uint8_t* p = dib->GetBuffer() + (size_t)y * dib->GetPitch();
    for (int x = 0; x < kWidth; x++, p += 3) {
      x32 ^= x32 << 13;
      x32 ^= x32 >> 17;
      x32 ^= x32 << 5;
      p[0] = (uint8_t)((x * 255 / kWidth) ^ (x32 & 7));
      // The 40-pixel checkerboard adds 30 to every other square, and the cast to 8 bits wraps the
      // sum: on row 3999 the gradient is 254, so 284 becomes 28. The other two channels stay
      // within 255.
      p[1] = (uint8_t)((y * 255 / kHeight) + ((x / 40 + y / 40) % 2) * 30);
      p[2] = (uint8_t)(((x + y) * 127 / (kWidth + kHeight)) + (x32 >> 29));
    }
  }
  return dib;
}

// An empty string means that no encoder was made or that encoding failed. The bytes are copied out
// because the writer's buffer ends with the writer.
std::string Encode(vx_dib* dib, int format) {
  std::unique_ptr<vxi_image_encoder> encoder(VX_CreateImageEncoder(format));
  vx_memory_streamwriter writer;
  if (!encoder || !encoder->Encode(dib, &writer)) return std::string();
  return std::string((const char*)writer.GetBuffer(), (size_t)writer.GetSize());
}

// Indexed by the VX_IMAGE_ format codes, so the order must follow them; entry 0 is a filler.
// Inputs::files is indexed in the same way.
const char* const kNames[] = {"", "photo.bmp", "photo.jpg", "photo.png", "photo.tif"};

// The photo, and each file made when first asked for.
struct Inputs {
  std::unique_ptr<vx_dib> photo = Photo();
  std::string files[5];
  const std::string& File(int format) {
    // Empty also stands for a failed encoding, so such a format is tried again at the next
    // request.
    if (files[format].empty()) {
      files[format] = Encode(photo.get(), format);
      WriteFile(kNames[format], files[format]);
    }
    return files[format];
  }
};

// One instance serves all the benchmarks, so the photo is generated once, and references returned
// by File() stay valid between them.
Inputs& Get() {
  static Inputs in;
  return in;
}

// From the file, as convert reads it.
void BM_ImageRead(benchmark::State& state) {
  const int format = (int)state.range(0);
  // Called for its side effect, writing the file that the loop reads. Done here, the encoding
  // stays out of the timing.
  Get().File(format);
  const std::string path = std::string(kDir) + "/" + kNames[format];
  state.SetLabel(kNames[format]);
  bench_check check(state);
  for (auto _ : state) {
    // Declared before the decoder, which is given a pointer to it, so the reader is destroyed
    // last.
    std::unique_ptr<vxi_stream_reader> reader(
        vxi_stream_reader::CreateFileStreamReader(path.c_str()));
    std::unique_ptr<vxi_image_decoder> decoder(VX_CreateImageDecoder(format));
    std::unique_ptr<vx_dib> dib(reader && decoder->Init(reader.get(), FALSE) ? decoder->Decode()
                                                                             : nullptr);
    if (!dib) {
      state.SkipWithError("decode failed");
      return;
    }
    check.Add((uint64_t)dib->GetWidth() * dib->GetHeight());
  }
  check.Expect((uint64_t)kWidth * kHeight, "decoded pixels");
  state.SetItemsProcessed(state.iterations() * (int64_t)kWidth * kHeight);
}
BENCHMARK(BM_ImageRead)->DenseRange(VX_IMAGE_BMP, VX_IMAGE_TIFF)->Unit(benchmark::kMillisecond);

// Into a file, as convert writes it.
void BM_ImageWrite(benchmark::State& state) {
  const int format = (int)state.range(0);
  vx_dib* photo = Get().photo.get();
  // The out_ prefix keeps this output apart from the files that BM_ImageRead reads, for example
  // out_photo.jpg beside photo.jpg.
  const std::string path = std::string(kDir) + "/out_" + kNames[format];
  // Needed when this benchmark is run by itself, as nothing else has then made the folder.
  mkdir(kDir, 0755);
  state.SetLabel(kNames[format]);
  bench_check check(state);
  uint64_t want = 0;
  for (auto _ : state) {
    std::unique_ptr<vxi_stream_writer> writer(
        vxi_stream_writer::CreateFileStreamWriter(path.c_str()));
    std::unique_ptr<vxi_image_encoder> encoder(VX_CreateImageEncoder(format));
    // The flush is part of the timed work, and the size is taken only after it succeeds.
    if (!writer || !encoder->Encode(photo, writer.get()) || !writer->Flush()) {
      state.SkipWithError("encode failed");
      return;
    }
    // The same photo encodes to the same number of bytes every time.
    const uint64_t bytes = (uint64_t)writer->GetSize();
    if (!want) want = bytes;
    check.Add(bytes);
  }
  if (bench_check::Require(state, want > 0, "nothing written")) check.Expect(want, "file bytes");
  state.SetItemsProcessed(state.iterations() * (int64_t)kWidth * kHeight);
}
BENCHMARK(BM_ImageWrite)->DenseRange(VX_IMAGE_BMP, VX_IMAGE_TIFF)->Unit(benchmark::kMillisecond);

// The progressive decoder on the JPEG and PNG files, at full size into an
// ARGB bitmap (as the form layer reads pictures) and into a 1/8 region.
void BM_ProgressiveDecode(benchmark::State& state) {
  const int format = (int)state.range(0), reduce = (int)state.range(1);
  const std::string& file = Get().File(format);
  // Created once and shared by all four registered runs.
  static vx_codec_mgr* mgr = vx_codec_mgr::Create();
  vx_dib dib;
  // Both sides divide evenly by the factors used: a reduction of 8 gives 750 by 500 pixels.
  if (!dib.Create(kWidth / reduce, kHeight / reduce, VX_DIB_Argb)) {
    state.SkipWithError("no bitmap");
    return;
  }
  state.SetLabel(std::string(kNames[format]) + " 1/" + std::to_string(reduce));
  bench_check check(state);
  for (auto _ : state) {
    vx_memory_streamreader reader((VX_LPBYTE)file.data(), (int)file.size(), FALSE);
    vx_progressive_decoder decoder(mgr);
    int frames = 0;
    // The four steps must run in this order, and || stops at the first that fails. StartDecode
    // only prepares the work, so its success value is "to be continued"; ContinueDecode gets no
    // pause object and has to finish in a single call.
    if (decoder.LoadImageInfo(&reader, 0, nullptr) != VXCODEC_IMAGE_INFO_LOADED ||
        decoder.GetFrames(&frames, nullptr) != VXCODEC_FRAMES_READY ||
        decoder.StartDecode(&dib, 0, 0, dib.GetWidth(), dib.GetHeight(), 0, TRUE) !=
            VXCODEC_TOBECONTINUE ||
        decoder.ContinueDecode(nullptr) != VXCODEC_DECODE_FINISH) {
      state.SkipWithError("decode failed");
      return;
    }
    check.Add(frames);
  }
  check.Expect(1, "frames decoded");
  // Counts the pixels of the source picture even for the 1/8 region, so the rates at both sizes
  // refer to the same amount of input.
  state.SetItemsProcessed(state.iterations() * (int64_t)kWidth * kHeight);
}
BENCHMARK(BM_ProgressiveDecode)
    ->Args({VX_IMAGE_JPEG, 1})
    ->Args({VX_IMAGE_JPEG, 8})
    ->Args({VX_IMAGE_PNG, 1})
    ->Args({VX_IMAGE_PNG, 8})
    ->Unit(benchmark::kMillisecond);

}  // namespace
