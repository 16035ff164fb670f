// Vector icons of file-attachment annotations and the colour operators
// around them: each icon is a fixed list of points given as fractions of
// a box, so it fills whatever box it is drawn in.
#ifndef READER_MODULES_FILEATTACHMENT_FA_UTILS_H
#define READER_MODULES_FILEATTACHMENT_FA_UTILS_H

#include "pdf/pdf_objects.h"
#include "vx/vx_path.h"
#include "vx/vx_string.h"

class CFA_Point {
 public:
  CFA_Point() : x(0), y(0) {}
  CFA_Point(float px, float py) : x(px), y(py) {}
  float x;
  float y;
};

// 1 move-to, 2 line-to, 3 Bezier point (three in a row make one curve).
enum FA_PATHDATA_TYPE : int { FA_PATHDATA_NONE = 0, FA_MOVETO = 1, FA_LINETO = 2, FA_BEZIERTO = 3 };
// 1 content-stream text; any other value fills a vx_path.
enum FA_PATH_TYPE : int { FA_PATH_PATH = 0, FA_PATH_APPSTREAM = 1 };

class CFA_PathData {
 public:
  CFA_PathData() : type(FA_PATHDATA_NONE) {}
  CFA_PathData(const CFA_Point& p, FA_PATHDATA_TYPE t) : point(p), type(t) {}
  CFA_Point point;
  FA_PATHDATA_TYPE type;
};

// type 0 none, 1 gray, 2 RGB, 3 CMYK; components in 0..1, unused ones 0.
class CFA_Color {
 public:
  CFA_Color(int t = 0, float c1 = 0, float c2 = 0, float c3 = 0, float c4 = 0)
      : type(t), a(c1), b(c2), c(c3), d(c4) {}
  // Converts the components and takes the new type in every case, also
  // when a component was out of range and nothing was converted; the
  // previous type.
  int ConvertColorType(int newType);
  int type;
  float a, b, c, d;
};

class CFA_Utils {
 public:
  static vx_string GetIconAppStream(const vx_string& name, const pdf_rect& box,
                                    const CFA_Color& fill, const CFA_Color& stroke);
  // Stroke form (G, RG, K) when isFill is 0, fill form otherwise; empty
  // for type 0 and unknown types.
  static vx_string GetColorAppStream(const CFA_Color& color, const int& isFill);
  static void GetGraphics_Graph(vx_string& text, vx_path& path, const pdf_rect& box,
                                FA_PATH_TYPE type);
  static void GetGraphics_Paperclip(vx_string& text, vx_path& path, const pdf_rect& box,
                                    FA_PATH_TYPE type);
  static void GetGraphics_PushPin(vx_string& text, vx_path& path, const pdf_rect& box,
                                  FA_PATH_TYPE type);
  static void GetGraphics_Tag(vx_string& text, vx_path& path, const pdf_rect& box,
                              FA_PATH_TYPE type);
  static vx_string GetAppStreamFromArray(const CFA_PathData* points, int count);
  static void GetPathDataFromArray(vx_path& path, const CFA_PathData* points, int count);

  static void ConvertGRAY2RGB(float g, float& r, float& gg, float& b);
  static void ConvertGRAY2CMYK(float g, float& c, float& m, float& y, float& k);
  static void ConvertRGB2GRAY(float r, float g, float b, float& gray);
  static void ConvertRGB2CMYK(float r, float g, float b, float& c, float& m, float& y, float& k);
  static void ConvertCMYK2GRAY(float c, float m, float y, float k, float& gray);
  static void ConvertCMYK2RGB(float c, float m, float y, float k, float& r, float& g, float& b);
};

// A number as content streams of this module write it: exactly zero as
// "0", anything else with six decimals.
vx_string FA_Number(float value);

#endif  // READER_MODULES_FILEATTACHMENT_FA_UTILS_H
