// Fuzz entry point: nib files. Each input is read as a nib file, and also
// used to damage files that SaveNibFile wrote (round nibs, and mask nibs
// stored plain and run-length encoded), with the size field patched so the
// damage reaches the records.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include "vx/vx_stream.h"
#include "vx/vxg_ink.h"

namespace {

vx_dib* Mask(int w, int h, int seed) {
  vx_dib* d = new vx_dib;
  d->Create(w, h, VX_DIB_8bppMask);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < (int)d->GetPitch(); x++)
      d->GetBuffer()[y * d->GetPitch() + x] = (uint8_t)(seed ? (x * seed + y) : (x < w / 2) * 255);
  return d;
}

const std::vector<uint8_t>& Seed() {
  static std::vector<uint8_t> seed = [] {
    vxg_paint_mgr mgr;
    VXG_RoundNibParams a = {5, 0, 0, 0.0f, 1.0f, 0.25f, 1.0f};
    VXG_RoundNibParams b = {12, 1, 1, 0.125f, 0.5f, 0.5f, 0.7f};
    mgr.CreatePaintNib("Round", 1, &a);
    mgr.CreatePaintNib("Oval", 1, &b);
    mgr.AddPaintNib(vxg_paint_nib::CreateMaskNib("Runs", 9, 0, 0, 0, 1, 0.25f, Mask(9, 6, 0)));
    mgr.AddPaintNib(vxg_paint_nib::CreateMaskNib("Noise", 7, 0, 0, 0, 1, 0.25f, Mask(7, 5, 37)));
    std::unique_ptr<vxi_stream_writer> w(vxi_stream_writer::CreateMemoryStreamWriter());
    mgr.SaveNibFile(w.get());
    return std::vector<uint8_t>(w->GetBuffer(), w->GetBuffer() + w->GetSize());
  }();
  return seed;
}

void Load(std::vector<uint8_t> bytes) {
  vxg_paint_mgr mgr;
  std::unique_ptr<vxi_stream_reader> r(
      vxi_stream_reader::CreateMemoryStreamReader(bytes.data(), bytes.size(), 0));
  if (!r) return;
  if (mgr.LoadPaintNib(r.get(), 1) != VXG_NIB_OK) return;
  std::vector<vxg_paint_nib*> nibs;
  mgr.ListAllPaintNib(nibs);
  for (vxg_paint_nib* nib : nibs) {
    if (!nib->Prepare() || nib->m_Params.size > 64) continue;
    nib->GetNib();
    nib->GetNib(3.5f, 0);
  }
  std::unique_ptr<vxi_stream_writer> w(vxi_stream_writer::CreateMemoryStreamWriter());
  mgr.SaveNibFile(w.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Load(std::vector<uint8_t>(data, data + size));
  // The input as (offset, xor) pairs over the seed.
  std::vector<uint8_t> damaged = Seed();
  for (size_t i = 0; i + 2 < size && i < 64; i += 3) {
    size_t at = ((size_t)data[i] << 8 | data[i + 1]) % damaged.size();
    damaged[at] ^= data[i + 2];
  }
  Load(damaged);
  uint32_t total = (uint32_t)damaged.size();
  for (int k = 0; k < 4; k++) damaged[8 + k] = (uint8_t)(total >> (8 * k));
  Load(damaged);
  return 0;
}
