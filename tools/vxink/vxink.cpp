// Replays a pen track through the ink engine into a PNG.
//   vxink [options] track.txt out.png
// Track lines: "flags x y pressure" (flags 4 start, 2 move, 8 end; 10 move
// and end). Options: --width W --height H (layer size, default 400 × 300),
// --size D (nib diameter, default 5), --filter 0|4 (0 simulates pressure,
// 4 takes it from the track; default 4), --eraser (erase instead of
// drawing), --color R,G,B[,A] (0..1), --fill AARRGGBB (the layer before the
// track, default transparent), --stats (per-event cost on standard error).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "vx/vx_codec.h"
#include "vx/vx_dib.h"
#include "vx/vx_memory.h"
#include "vx/vx_png.h"
#include "vx/vxg_ink.h"

namespace {

// Feeds a recorded track point by point to a painter whose canvas draws into one ARGB bitmap, then
// encodes that bitmap as a PNG. The brush, colour, nib, filter and layer are all set before the
// first point is read. Each point then goes through Prepare, AddPoint and Render, timed together
// with a monotonic clock. The bitmap is declared outside the painting block, so it outlives the
// paint manager and is encoded after the manager is gone.
double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// One instance serves as both the painter's host and the canvas's filter notify, so flushes from
// either add to the same count.
class Dirty : public vxgi_notify {
 public:
  void Flush(const vx_rect&) override { m_Count++; }
  long m_Count = 0;
};

int Usage() {
  fprintf(stderr,
          "usage: vxink [--width W] [--height H] [--size D] [--filter 0|4] [--eraser]\n"
          "             [--color R,G,B[,A]] [--fill AARRGGBB] [--stats] track.txt out.png\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 400, height = 300, size = 5, filter = 4, eraser = 0, stats = 0;
  float color[4] = {0, 0, 0, 1};
  uint32_t fill = 0;
  const char* files[2] = {nullptr, nullptr};
  int nfiles = 0;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    bool more = i + 1 < argc;
    if (!strcmp(a, "--width") && more)
      width = atoi(argv[++i]);
    else if (!strcmp(a, "--height") && more)
      height = atoi(argv[++i]);
    else if (!strcmp(a, "--size") && more)
      size = atoi(argv[++i]);
    else if (!strcmp(a, "--filter") && more)
      filter = atoi(argv[++i]);
    else if (!strcmp(a, "--eraser"))
      eraser = 1;
    else if (!strcmp(a, "--stats"))
      stats = 1;
    else if (!strcmp(a, "--color") && more) {
      // sscanf stops at the first part that does not match: "1,0,0" gives 3 and alpha keeps its
      // default of 1, while "1,0" gives 2 and ends in the usage text.
      int n = sscanf(argv[++i], "%f,%f,%f,%f", &color[0], &color[1], &color[2], &color[3]);
      if (n < 3) return Usage();
    } else if (!strcmp(a, "--fill") && more)
      fill = (uint32_t)strtoul(argv[++i], nullptr, 16);
    else if (a[0] == '-' && a[1] == '-')
      return Usage();
    else if (nfiles < 2)
      files[nfiles++] = a;
    else
      return Usage();
  }
  // atoi turns text that is no number into 0, so "--width abc" is refused here together with zero
  // and negative sizes.
  if (nfiles != 2 || width <= 0 || height <= 0 || size < 1 || (filter != 0 && filter != 4))
    return Usage();
  FILE* f = fopen(files[0], "r");
  if (!f) {
    fprintf(stderr, "vxink: cannot read %s\n", files[0]);
    return 1;
  }
  vx_context::Create();
  vx_dib layer;
  if (!layer.Create(width, height, VX_DIB_Argb)) {
    fprintf(stderr, "vxink: cannot create a %d x %d layer\n", width, height);
    fclose(f);
    return 1;
  }
  layer.Clear(fill);
  int rc = 0;
  {
    vxg_paint_mgr mgr;
    vxg_paint* paint = mgr.GetPaint(eraser ? vxg_paint::Eraser : vxg_paint::Pen);
    Dirty dirty;
    paint->SetHost(&dirty);
    mgr.GetCanvas()->SetFilterNotify(&dirty);
    VXG_Color c = VXG_Color::Rgb(color[0], color[1], color[2], color[3]);
    // The eraser gets a white background with alpha 0; --color has no effect in this mode.
    if (eraser) {
      VXG_Color bg = VXG_Color::Rgb(1, 1, 1, 0);
      mgr.GetCanvas()->SetBGColor(&bg);
    } else {
      mgr.GetCanvas()->SetFGColor(&c);
    }
    VXG_RoundNibParams params = {size, 0, 0, 0.0f, 1.0f, 0.25f, 1.0f};
    paint->SetPaintNib(mgr.CreatePaintNib("Round", 1, &params));
    paint->AddPathFilter(filter);
    mgr.GetCanvas()->AttachLayer(&layer);
    char line[256];
    long events = 0, bad = 0;
    // Elapsed times are never negative, so -1 marks that no event has been timed yet.
    double worst = 0, total = 0, first = -1;
    while (fgets(line, sizeof line, f)) {
      VXG_InkPoint pt;
      if (line[0] == '#' || line[0] == '\n') continue;
      if (sscanf(line, "%d %f %f %f", &pt.flags, &pt.x, &pt.y, &pt.pressure) != 4) {
        bad++;
        continue;
      }
      // The clock starts after the line is parsed, so reading the track does not count towards an
      // event's cost.
      double t0 = Now();
      // A failure leaves the loop rather than the function: the layer is still detached and the
      // track closed, and the nonzero rc keeps the PNG from being written.
      if (!paint->Prepare()) {
        fprintf(stderr, "vxink: the painter cannot start (nib size %d)\n", size);
        rc = 1;
        break;
      }
      paint->GetInkPath()->AddPoint(pt);
      paint->Render(nullptr);
      double dt = Now() - t0;
      if (first < 0) first = dt;
      total += dt;
      if (dt > worst) worst = dt;
      events++;
    }
    if (bad) fprintf(stderr, "vxink: %ld unreadable lines skipped\n", bad);
    // Times are kept in seconds and printed in milliseconds: 4 events totalling 0.008 s give a
    // mean of 2.000 ms. With no events the mean is printed as 0 instead of dividing by zero.
    if (stats)
      fprintf(stderr, "events %ld first %.3f ms worst %.3f ms mean %.3f ms flushes %ld\n", events,
              first * 1e3, worst * 1e3, events ? total / events * 1e3 : 0.0, dirty.m_Count);
    mgr.GetCanvas()->AttachLayer(nullptr);
  }
  fclose(f);
  if (rc == 0) {
    vx_png_module png;
    if (!png.EncodeRows(layer.GetBuffer(), width, height, layer.GetPitch(), VX_DIB_Argb, nullptr,
                        vxi_stream_writer::CreateFileStreamWriter(files[1]), TRUE, FALSE)) {
      fprintf(stderr, "vxink: cannot write %s\n", files[1]);
      rc = 1;
    }
  }
  vx_context::Destroy();
  return rc;
}
