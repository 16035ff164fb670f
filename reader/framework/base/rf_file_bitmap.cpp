// Bitmaps written to files. Apart from the file helpers, so that a program
// using those does not load every image codec.
#include <memory>

#include <QFile>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "vx/vx_dib.h"
#include "vx/vx_image.h"
#include "vx/vx_stream.h"

bool RF_SaveBMP(const QString& path, vx_dib* bitmap) {
  if (!bitmap || path.isEmpty()) return false;
  std::unique_ptr<vxi_image_encoder> encoder(VX_CreateImageEncoder(VX_IMAGE_BMP));
  if (!encoder) return false;
  vx_wstring wide = RF_QString2VXWS(path);
  std::unique_ptr<vxi_stream_writer> writer(
      vxi_stream_writer::CreateFileStreamWriter(wide.c_str()));
  if (!writer) return false;
  bool ok = encoder->Encode(bitmap, writer.get()) != 0;
  writer.reset();  // closes the file
  // A half-written picture is worse than none.
  if (!ok) QFile::remove(path);
  return ok;
}
