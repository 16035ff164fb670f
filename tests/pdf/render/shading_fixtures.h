// One-page fixtures of shadings of every type, shared by the comparison
// tests and the benchmark: object 5 (or 6) is the shading, painted with sh or
// as a shading pattern filling the page.
#pragma once

#include <stdio.h>

#include <ostream>
#include <string>
#include <vector>

namespace shadingfix {

const int kPage = 200;

// A classic file of objects 1..n with the catalog as object 1 (the
// benchmark has no test helpers to lean on).
inline std::string WritePdf(const std::vector<std::string>& bodies) {
  std::string data = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < bodies.size(); i++) {
    offsets.push_back(data.size());
    data += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  size_t xref = data.size();
  data += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (size_t off : offsets) {
    snprintf(line, sizeof(line), "%010zu 00000 n \n", off);
    data += line;
  }
  data += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) +
          " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return data;
}

inline std::string Hex(const std::vector<int>& bytes) {
  std::string out;
  char buf[4];
  for (int b : bytes) {
    snprintf(buf, sizeof(buf), "%02X", b & 0xFF);
    out += buf;
  }
  return out + ">";
}

inline std::string Stream(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

inline std::string HexStream(const std::string& entries, const std::vector<int>& bytes) {
  return Stream(entries + " /Filter /ASCIIHexDecode", Hex(bytes));
}

struct oracle_case {
  const char* name;
  // Object 5 is the shading; objects 6 onwards are extras it refers to.
  std::string shading;
  std::vector<std::string> extras;
  // Empty: painted with sh; otherwise the pattern matrix of a pattern that
  // fills the whole page.
  std::string pattern_matrix;
  // Largest share of pixels allowed to differ by more than 32 levels.
  double tolerance;
  // mutool reads the function output of an Indexed shading as a fraction
  // of the highest index (index 1 of 2 comes out as the last entry), so
  // there pdftoppm alone is the reference.
  bool pdftoppm_only = false;
};

// Test names print the case's name.
inline void PrintTo(const oracle_case& c, std::ostream* os) { *os << c.name; }

// Smooth shadings are compared at 2%: sampling at pixel corners instead of
// centres shifts an edge by at most a pixel column. Meshes are compared at
// 3%: their triangles are sampled on integer rows without anti-aliasing and
// patches are filled as flat pieces of up to 3 levels' colour difference,
// so whole edge rows may differ.
const double kSmooth = 0.02, kMesh = 0.03;

inline std::vector<oracle_case> Cases() {
  std::vector<oracle_case> cases;
  const std::string red_blue = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";
  cases.push_back(
      {"FunctionPostScript",
       "<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] "
       "/Matrix [150 0 0 150 25 25] /Function 6 0 R >>",
       {Stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ 2 copy add 2 div }")},
       "",
       kSmooth});
  cases.push_back({"FunctionSampled",
                   "<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] "
                   "/Matrix [160 0 0 120 20 40] /Function 6 0 R >>",
                   {HexStream("/FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] "
                              "/Size [2 2] /BitsPerSample 8",
                              {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0})},
                   "",
                   kSmooth});
  cases.push_back({"AxialExponential",
                   "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [30 100 170 100] "
                   "/Function " +
                       red_blue + " >>",
                   {},
                   "",
                   kSmooth});
  cases.push_back({"AxialStitchingExtended",
                   "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [40 40 160 160] "
                   "/Extend [true true] /Function << /FunctionType 3 /Domain [0 1] /Functions "
                   "[<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 1 0] /N 1 >> "
                   "<< /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 0 1] /N 2 >>] "
                   "/Bounds [0.4] /Encode [0 1 0 1] >> >>",
                   {},
                   "",
                   kSmooth});
  cases.push_back({"AxialDomainExtendStart",
                   "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [20 20 180 60] "
                   "/Domain [0.2 0.8] /Extend [true false] /Function "
                   "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>",
                   {},
                   "",
                   kSmooth});
  cases.push_back({"AxialIndexed",
                   "<< /ShadingType 2 /ColorSpace [/Indexed /DeviceRGB 2 <FF000000FF000000FF>] "
                   "/Coords [20 0 180 0] /Extend [true true] /Function << /FunctionType 3 "
                   "/Domain [0 1] /Bounds [0.3 0.6] /Encode [0 1 0 1 0 1] /Functions "
                   "[<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1 >> "
                   "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [1] /N 1 >> "
                   "<< /FunctionType 2 /Domain [0 1] /C0 [2] /C1 [2] /N 1 >>] >> >>",
                   {},
                   "",
                   kSmooth,
                   true});
  cases.push_back({"AxialRotatedPattern",
                   "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
                   "/Extend [true true] /Function " +
                       red_blue + " >>",
                   {},
                   "[0.7071 0.7071 -0.7071 0.7071 100 30]",
                   kSmooth});
  cases.push_back({"RadialDeviceN",
                   "<< /ShadingType 3 /ColorSpace [/DeviceN [/A /B] /DeviceRGB 6 0 R] "
                   "/Coords [100 100 10 100 100 80] /Extend [true true] /Function "
                   "<< /FunctionType 2 /Domain [0 1] /C0 [0 1] /C1 [1 0] /N 1 >> >>",
                   {Stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ 0.5 }")},
                   "",
                   kSmooth});
  cases.push_back({"RadialOffsetCircles",
                   "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [70 90 10 120 110 70] "
                   "/Function " +
                       red_blue + " >>",
                   {},
                   "",
                   kSmooth});
  cases.push_back({"RadialBackgroundBBox",
                   "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [100 100 20 100 100 70] "
                   "/Background [0.9 0.9 0.5] /BBox [30 40 170 150] /Function " +
                       red_blue + " >>",
                   {},
                   "[1 0 0 1 0 0]",
                   kSmooth});
  cases.push_back({"RadialShrinkingExtendStart",
                   "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [100 100 60 110 100 20] "
                   "/Extend [true false] /Function " +
                       red_blue + " >>",
                   {},
                   "",
                   kSmooth});
  const std::string eight =
      "/BitsPerCoordinate 8 /BitsPerComponent 8 /Decode [0 200 0 200 0 1 0 1 0 1]";
  cases.push_back({"FreeGouraud",
                   "6 0 R",
                   {HexStream("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerFlag 8 " + eight,
                              {0, 20,  20,  255, 0, 0,   0, 180, 20,  0,   255, 0,
                               0, 20,  180, 0,   0, 255, 1, 180, 180, 255, 255, 0,
                               2, 100, 100, 255, 0, 255, 0, 150, 10,  0,   255, 255})},
                   "",
                   kMesh});
  cases.push_back(
      {"FreeGouraudFunction",
       "6 0 R",
       {HexStream("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerFlag 8 /BitsPerCoordinate 8 "
                  "/BitsPerComponent 8 /Decode [0 200 0 200 0 1] /Function " +
                      red_blue,
                  {0, 10, 10, 0, 0, 190, 30, 128, 0, 60, 190, 255, 1, 190, 150, 64})},
       "",
       kMesh});
  cases.push_back(
      {"LatticeGouraud",
       "6 0 R",
       {HexStream("/ShadingType 5 /ColorSpace /DeviceRGB /VerticesPerRow 3 " + eight,
                  {20, 20,  255, 0,   0,   100, 30,  0,   255, 0,   180, 20,  0,   0,   255,
                   30, 100, 0,   255, 255, 100, 110, 255, 255, 255, 170, 100, 255, 0,   255,
                   20, 180, 255, 255, 0,   100, 170, 0,   0,   0,   180, 180, 255, 128, 0})},
       "",
       kMesh});
  const std::vector<int> curved = {20,  20,  10,  80,  30,  140, 20,  180, 80,  190, 140, 170,
                                   180, 180, 190, 120, 170, 60,  180, 20,  120, 30,  60,  10};
  std::vector<int> coons = {0};
  coons.insert(coons.end(), curved.begin(), curved.end());
  for (int v : {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}) coons.push_back(v);
  cases.push_back(
      {"CoonsPatch",
       "6 0 R",
       {HexStream("/ShadingType 6 /ColorSpace /DeviceRGB /BitsPerFlag 8 " + eight, coons)},
       "",
       kMesh});
  std::vector<int> tensor = {0};
  tensor.insert(tensor.end(), curved.begin(), curved.end());
  // The interior points lie where a Coons patch would put them.
  for (int v : {70, 70, 70, 130, 130, 130, 130, 70}) tensor.push_back(v);
  for (int v : {0, 0, 0, 255, 0, 255, 0, 255, 255, 255, 255, 255}) tensor.push_back(v);
  cases.push_back(
      {"TensorPatch",
       "6 0 R",
       {HexStream("/ShadingType 7 /ColorSpace /DeviceRGB /BitsPerFlag 8 " + eight, tensor)},
       "",
       kMesh});
  return cases;
}

inline std::string BuildFixture(const oracle_case& c) {
  std::string content;
  std::string resources;
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Count 1 /Kids [3 0 R] >>"};
  int pattern_obj = 6 + (int)c.extras.size();
  if (c.pattern_matrix.empty()) {
    content = "/Sh0 sh";
    resources = "<< /Shading << /Sh0 5 0 R >> >>";
  } else {
    content =
        "/Pattern cs /P0 scn 0 0 " + std::to_string(kPage) + " " + std::to_string(kPage) + " re f";
    resources = "<< /Pattern << /P0 " + std::to_string(pattern_obj) + " 0 R >> >>";
  }
  bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(kPage) + " " +
                   std::to_string(kPage) + "] /Resources " + resources + " /Contents 4 0 R >>");
  bodies.push_back(Stream("", content));
  // A shading given as "6 0 R" is the stream object 6 itself.
  bool indirect = c.shading == "6 0 R";
  bodies.push_back(indirect ? "null" : c.shading);
  for (const auto& e : c.extras) bodies.push_back(e);
  if (!c.pattern_matrix.empty()) {
    bodies.push_back("<< /PatternType 2 /Matrix " + c.pattern_matrix + " /Shading " +
                     (indirect ? "6 0 R" : "5 0 R") + " >>");
  }
  std::string data = WritePdf(bodies);
  if (indirect) {
    // sh /Sh0 must name object 6.
    size_t at = data.find("/Sh0 5 0 R");
    if (at != std::string::npos) data.replace(at, 10, "/Sh0 6 0 R");
  }
  return data;
}

}  // namespace shadingfix
