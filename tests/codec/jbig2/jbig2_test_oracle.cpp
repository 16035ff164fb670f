/*
 * Gets an outside decoder's view of the JBIG2 image in a PDF, as a Bitmap to compare with. Both
 * entry points run a command line tool, give up with its log when it exits non-zero, and then read
 * the picture it left next to the PDF through one shared Netpbm parser.
 */
#include <ctype.h>
#include <stdlib.h>

#include "jbig2_test_encoder.h"
#include "test_support.h"

namespace jbig2test {

namespace {

// Reads a binary PBM (P4) or PGM (P5) file. PBM 1 bits are black; PGM
// samples below 128 count as black.
bool ReadNetpbm(const std::string& path, Bitmap* out, std::string* error) {
  std::string file;
  if (!vxtest::ReadFile(path, &file)) {
    *error = "no output file " + path;
    return false;
  }
  size_t pos = 0;
  // Skips whitespace and # comments, then returns the next word. At the end of the file it returns
  // an empty string, which atoi turns into 0 for the range check below to reject.
  auto token = [&]() {
    std::string t;
    while (pos < file.size()) {
      if (file[pos] == '#') {
        while (pos < file.size() && file[pos] != '\n') pos++;
      } else if (isspace((unsigned char)file[pos])) {
        pos++;
      } else {
        break;
      }
    }
    while (pos < file.size() && !isspace((unsigned char)file[pos])) t += file[pos++];
    return t;
  };
  const std::string magic = token();
  const int w = atoi(token().c_str()), h = atoi(token().c_str());
  const int maxval = magic == "P5" ? atoi(token().c_str()) : 1;
  // A single whitespace byte ends the header; skipping more could swallow samples that look like
  // spaces.
  pos++;
  if ((magic != "P4" && magic != "P5") || w <= 0 || h <= 0 || maxval <= 0 || maxval > 255) {
    *error = "unexpected file format " + magic;
    return false;
  }
  const size_t pitch = magic == "P4" ? (size_t)(w + 7) / 8 : (size_t)w;
  if (file.size() < pos + pitch * h) {
    *error = "short image file";
    return false;
  }
  const uint8_t* p = (const uint8_t*)file.data() + pos;
  *out = Bitmap(w, h);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      // PBM packs the leftmost pixel into the top bit. The PGM threshold follows maxval: 255 gives
      // 128, so 127 is black.
      const int v = magic == "P4" ? (p[y * pitch + x / 8] >> (7 - x % 8)) & 1
                                  : p[y * pitch + x] < (maxval + 1) / 2;
      out->Set(x, y, v);
    }
  }
  return true;
}

}  // namespace

bool DecodeWithPdfimages(const std::string& pdf_path, Bitmap* out, std::string* error) {
  const std::string prefix = pdf_path + ".img";
  std::string log;
  const int rc = vxtest::RunCommand(
      "pdfimages " + vxtest::ShellQuote(pdf_path) + " " + vxtest::ShellQuote(prefix) + " 2>&1",
      &log);
  if (rc != 0) {
    *error = "pdfimages failed: " + log;
    return false;
  }
  return ReadNetpbm(prefix + "-000.pbm", out, error);
}

bool DecodeWithMutool(const std::string& pdf_path, Bitmap* out, std::string* error) {
  const std::string png = pdf_path + ".pgm";
  std::string log;
  // At 72 dpi one PDF point becomes one pixel, and -A 0 turns off antialiasing.
  const int rc =
      vxtest::RunCommand("mutool draw -q -A 0 -r 72 -c gray -o " + vxtest::ShellQuote(png) + " " +
                             vxtest::ShellQuote(pdf_path) + " 2>&1",
                         &log);
  if (rc != 0) {
    *error = "mutool failed: " + log;
    return false;
  }
  return ReadNetpbm(png, out, error);
}

}  // namespace jbig2test
