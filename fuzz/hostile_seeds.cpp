// Writes the hostile pages of the render tests into a folder, as seeds of
// the render fuzzer, with pages of text drawn as paths in faces of every
// kind (standard faces substituted, embedded Type 1, CFF and TrueType
// programs, CID-keyed fonts and a Type 3 font): hostile_seeds <folder>.
#include <string>
#include <vector>

#include "pdf/render/hostile_pages.h"
#include "seed_folder.h"

namespace {

using hostile::Page;
using hostile::Stream;

const char kType1Dir[] = "/usr/share/fonts/type1/urw-base35/";
const char kOpenTypeDir[] = "/usr/share/fonts/opentype/urw-base35/";
const char kTrueTypeDir[] = "/usr/share/fonts/truetype/liberation2/";

// The bytes of a font program; empty when it cannot be read (the seed then
// fails loudly: its package is one the build needs).
std::string Program(const std::string& path) {
  std::string data;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return data;
  char buffer[1 << 16];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) data.append(buffer, n);
  fclose(file);
  return data;
}

// Glyphs far above the size of the glyph cache, in every text rendering
// mode that draws outlines or clips with them, one line leaving the page,
// then one letter a hundred thousand times the page. `text(s)` writes the
// string s in the font's codes.
std::string TextAsPaths(std::string (*text)(const std::string&)) {
  std::string content = "BT /F1 300 Tf 4 w -20 -20 Td";
  const char* modes[] = {"0", "1", "2", "5", "6"};
  const char* words[] = {"OAg", "WM", "&@", "Qj", "%#"};
  for (int i = 0; i < 5; i++)
    content += std::string(" ") + modes[i] + " Tr [" + text(words[i]) + " 778] TJ";
  content += " 7 Tr " + text("Bx") + " Tj ET 0 0 1 rg 0 0 200 200 re f";
  content += " BT /F1 20000000 Tf 1 Tr -14000000 -7200100 Td " + text("O") + " Tj ET";
  return content;
}

std::string Literal(const std::string& s) { return "(" + s + ")"; }

// Two-byte codes for Identity-H: the glyph ids of the letters in the
// Liberation and URW faces are close to their codes less 29.
std::string Cids(const std::string& s) {
  std::string hex = "<";
  char digits[8];
  for (unsigned char c : s) {
    snprintf(digits, sizeof(digits), "%04X", c > 29 ? c - 29 : c);
    hex += digits;
  }
  return hex + ">";
}

std::string SimpleFace(const std::string& font, const std::vector<std::string>& more = {}) {
  std::vector<std::string> objects = {font};
  objects.insert(objects.end(), more.begin(), more.end());
  return Page(TextAsPaths(Literal), "<< /Font << /F1 5 0 R >> >>", objects);
}

std::string Standard(const std::string& base) {
  return SimpleFace("<< /Type /Font /Subtype /Type1 /BaseFont /" + base + " >>");
}

// Objects 5 (the font), 6 (its descriptor) and 7 (the program).
std::string Embedded(const std::string& font, const std::string& file_key, const std::string& path,
                     const std::string& stream_extra) {
  const std::string program = Program(path);
  if (program.empty()) return "";
  return SimpleFace(font, {"<< /Type /FontDescriptor /FontName /Face /Flags 32 /FontBBox [-200 "
                           "-300 1200 1000] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight "
                           "700 /StemV 80 /" +
                               file_key + " 7 0 R >>",
                           Stream(program, stream_extra)});
}

// A Type 0 font over a CID font (objects 5 to 8, the program last).
std::string CidKeyed(const std::string& subtype, const std::string& file_key,
                     const std::string& path, const std::string& stream_extra) {
  const std::string program = Program(path);
  if (program.empty()) return "";
  return Page(TextAsPaths(Cids), "<< /Font << /F1 5 0 R >> >>",
              {"<< /Type /Font /Subtype /Type0 /BaseFont /Face /Encoding /Identity-H "
               "/DescendantFonts [6 0 R] >>",
               "<< /Type /Font /Subtype /" + subtype +
                   " /BaseFont /Face /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                   "/Supplement 0 >> /FontDescriptor 7 0 R /DW 600 /CIDToGIDMap /Identity >>",
               "<< /Type /FontDescriptor /FontName /Face /Flags 32 /FontBBox [-200 -300 1200 "
               "1000] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /" +
                   file_key + " 8 0 R >>",
               Stream(program, stream_extra)});
}

// A Type 3 font whose glyphs are curves, at the same sizes.
std::string Type3() {
  const std::string glyph =
      "1000 0 0 0 1000 1000 d1 500 0 m 1000 0 1000 1000 500 1000 c 0 1000 "
      "0 0 500 0 c h 300 300 m 700 300 l 500 800 l h f";
  std::string differences = "[0";
  for (int c = 0; c < 256; c++) differences += " /g";
  differences += "]";
  std::string widths = "[";
  for (int c = 0; c < 256; c++) widths += " 1000";
  widths += "]";
  return SimpleFace(
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 "
      "0 0 0.001 0 0] /CharProcs << /g 6 0 R >> /Encoding << /Type /Encoding "
      "/Differences " +
          differences + " >> /FirstChar 0 /LastChar 255 /Widths " + widths + " >>",
      {Stream(glyph)});
}

std::vector<seeds::seed> Seeds() {
  std::vector<seeds::seed> all;
  for (const hostile::page& page : hostile::Pages()) all.push_back({page.name, page.make});
  const std::string t1 = kType1Dir, otf = kOpenTypeDir, ttf = kTrueTypeDir;
  const std::vector<seeds::seed> faces = {
      {"text-face-times", [] { return Standard("Times-BoldItalic"); }},
      {"text-face-courier", [] { return Standard("Courier-Oblique"); }},
      {"text-face-symbol", [] { return Standard("Symbol"); }},
      {"text-face-dingbats", [] { return Standard("ZapfDingbats"); }},
      {"text-face-unknown-substituted", [] { return Standard("Verdana-Bold"); }},
      {"text-face-type1-embedded",
       [t1] {
         return Embedded("<< /Type /Font /Subtype /Type1 /BaseFont /Face /FontDescriptor 6 0 R >>",
                         "FontFile", t1 + "NimbusRoman-Italic.t1", "");
       }},
      {"text-face-cff-embedded",
       [otf] {
         return Embedded("<< /Type /Font /Subtype /Type1 /BaseFont /Face /FontDescriptor 6 0 R >>",
                         "FontFile3", otf + "NimbusMonoPS-Regular.otf", "/Subtype /OpenType");
       }},
      {"text-face-truetype-embedded",
       [ttf] {
         return Embedded(
             "<< /Type /Font /Subtype /TrueType /BaseFont /Face /Encoding "
             "/WinAnsiEncoding /FontDescriptor 6 0 R >>",
             "FontFile2", ttf + "LiberationSans-Regular.ttf", "");
       }},
      {"text-face-cid-truetype",
       [ttf] {
         return CidKeyed("CIDFontType2", "FontFile2", ttf + "LiberationMono-Regular.ttf", "");
       }},
      {"text-face-cid-cff",
       [otf] {
         return CidKeyed("CIDFontType0", "FontFile3", otf + "NimbusSans-Regular.otf",
                         "/Subtype /OpenType");
       }},
      {"text-face-type3", Type3},
  };
  all.insert(all.end(), faces.begin(), faces.end());
  return all;
}

}  // namespace

int main(int argc, char** argv) { return seeds::WriteFolder("hostile_seeds", argc, argv, Seeds()); }
