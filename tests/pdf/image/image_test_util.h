// Helpers of the image tests: image streams built in a scratch document,
// the colour of a pixel of whatever layout a source hands out, and PNM
// files read back from the command-line oracles.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_image_source.h"
#include "pdf/pdf_objects.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

namespace imgtest {

// A library context and an empty document whose table owns the streams
// made here.
class image_doc {
 public:
  image_doc() : m_pDoc(new pdf_document) { m_pDoc->CreateNewDoc(); }
  pdf_document* doc() const { return m_pDoc.get(); }

  // An indirect image stream from dictionary text (without "<< >>") and
  // its stored bytes.
  pdf_stream* Stream(const std::string& dict_text, const std::string& data) {
    pdf_object* obj = pdftest::Parse("<< " + dict_text + " >>", m_pDoc.get());
    EXPECT_TRUE(obj && obj->GetType() == PDFOBJ_DICTIONARY) << dict_text;
    if (!obj || obj->GetType() != PDFOBJ_DICTIONARY) {
      if (obj) obj->Destroy();
      return nullptr;
    }
    unsigned char* buf = data.empty() ? nullptr : (unsigned char*)VX_AllocMemory(data.size());
    if (buf) memcpy(buf, data.data(), data.size());
    pdf_stream* stream =
        new pdf_stream(buf, (uint32_t)data.size(), static_cast<pdf_dictionary*>(obj));
    m_pDoc->AddIndirectObject(stream);
    return stream;
  }

 private:
  pdfopen::context_scope m_Context;
  std::unique_ptr<pdf_document> m_pDoc;
};

// A loaded source, or null (with the load's failure) when it doesn't load.
inline std::unique_ptr<pdf_image_source> Load(pdf_document* doc, pdf_stream* stream,
                                              pdf_image_source** mask = nullptr,
                                              uint32_t* matte = nullptr) {
  std::unique_ptr<pdf_image_source> source(new pdf_image_source);
  if (!source->Load(doc, stream, mask, matte)) return nullptr;
  return source;
}

// The ARGB colour of pixel x of a line a source handed out; a stencil mask
// gives 0xFFFFFFFF for paint and 0 otherwise.
inline uint32_t PixelArgb(const vx_dib_source* source, const uint8_t* row, int x) {
  switch (source->GetBPP()) {
    case 1: {
      int bit = (row[x >> 3] >> (7 - (x & 7))) & 1;
      if (source->IsAlphaMask()) return bit ? 0xFFFFFFFFu : 0;
      if (source->GetPalette()) return source->GetPalette()[bit];
      return bit ? 0xFFFFFFFFu : 0xFF000000u;
    }
    case 8:
      if (source->GetPalette()) return source->GetPalette()[row[x]];
      return 0xFF000000u | row[x] * 0x010101u;
    case 24:
      return 0xFF000000u | (uint32_t)row[3 * x + 2] << 16 | (uint32_t)row[3 * x + 1] << 8 |
             row[3 * x];
    default:
      return (uint32_t)row[4 * x + 3] << 24 | (uint32_t)row[4 * x + 2] << 16 |
             (uint32_t)row[4 * x + 1] << 8 | row[4 * x];
  }
}

// Every pixel of a source as ARGB, row by row.
inline std::vector<uint32_t> Pixels(const vx_dib_source* source) {
  std::vector<uint32_t> out;
  for (int y = 0; y < source->GetHeight(); y++) {
    const uint8_t* row = source->GetScanline(y);
    for (int x = 0; x < source->GetWidth(); x++) out.push_back(row ? PixelArgb(source, row, x) : 0);
  }
  return out;
}

// A PNM file (P4, P5 or P6, maxval up to 65535) as RGB triples; samples
// above 8 bits keep their high byte; a P4 1 is black.
struct pnm_image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

inline bool ParsePnm(const std::string& data, pnm_image* out) {
  size_t pos = 0;
  auto token = [&](std::string* t) {
    t->clear();
    while (pos < data.size()) {
      if (data[pos] == '#') {
        while (pos < data.size() && data[pos] != '\n') pos++;
      } else if (isspace((unsigned char)data[pos])) {
        pos++;
      } else {
        break;
      }
    }
    while (pos < data.size() && !isspace((unsigned char)data[pos])) *t += data[pos++];
    return !t->empty();
  };
  std::string magic, w, h, max = "1";
  if (!token(&magic) || !token(&w) || !token(&h)) return false;
  if (magic != "P4" && !token(&max)) return false;
  pos++;  // the one whitespace byte before the samples
  out->width = atoi(w.c_str());
  out->height = atoi(h.c_str());
  int maxval = atoi(max.c_str());
  size_t pixels = (size_t)out->width * out->height;
  out->rgb.assign(pixels * 3, 0);
  const uint8_t* p = (const uint8_t*)data.data() + pos;
  size_t left = data.size() - pos;
  if (magic == "P4") {
    size_t row = ((size_t)out->width + 7) / 8;
    if (left < row * out->height) return false;
    for (int y = 0; y < out->height; y++) {
      for (int x = 0; x < out->width; x++) {
        uint8_t v = ((p[y * row + x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
        for (int c = 0; c < 3; c++) out->rgb[((size_t)y * out->width + x) * 3 + c] = v;
      }
    }
    return true;
  }
  int comps = magic == "P5" ? 1 : magic == "P6" ? 3 : 0;
  if (!comps) return false;
  int bytes = maxval > 255 ? 2 : 1;
  if (left < pixels * comps * bytes) return false;
  for (size_t i = 0; i < pixels; i++) {
    for (int c = 0; c < 3; c++) {
      size_t s = (i * comps + (comps == 1 ? 0 : c)) * bytes;
      uint32_t v = p[s];
      if (bytes == 1 && maxval != 255) v = v * 255 / maxval;
      out->rgb[i * 3 + c] = (uint8_t)v;
    }
  }
  return true;
}

// Runs a converter command writing a PNM to standard output.
inline bool RunPnm(const std::string& cmd, pnm_image* out) {
  std::string data;
  if (vxtest::RunCommand(cmd + " 2>/dev/null", &data) != 0) return false;
  return ParsePnm(data, out);
}

}  // namespace imgtest
