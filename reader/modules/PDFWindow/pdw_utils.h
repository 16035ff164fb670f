// Geometry and colours turned into content-stream text for the in-page
// widgets and the form layer's generated appearances. Stateless helpers:
// degenerate input gives an empty string, never an error.
#ifndef PDW_UTILS_H
#define PDW_UTILS_H

#include <vector>

#include "pdf/pdf_vt.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class IVXE_Edit;
class IVXE_FontMap;
class pdf_icon_fit;
class pdf_stream;
class vx_dib_source;
class vx_matrix;
class vx_path;
class vx_render_device;

enum {
  PDW_COLORTYPE_TRANSPARENT = 0,
  PDW_COLORTYPE_GRAY = 1,
  PDW_COLORTYPE_RGB = 2,
  PDW_COLORTYPE_CMYK = 3
};

enum {
  PDW_BORDER_SOLID = 0,
  PDW_BORDER_DASH = 1,
  PDW_BORDER_BEVELED = 2,
  PDW_BORDER_INSET = 3,
  PDW_BORDER_UNDERLINE = 4
};

enum {
  PDW_STYLE_CHECK = 0,
  PDW_STYLE_CIRCLE = 1,
  PDW_STYLE_CROSS = 2,
  PDW_STYLE_DIAMOND = 3,
  PDW_STYLE_SQUARE = 4,
  PDW_STYLE_STAR = 5
};

// Output form of an icon shape builder.
enum PDW_PATH_TYPE : int { PDWPT_PATHDATA = 0, PDWPT_APPSTREAM = 1 };

// A colour of the toolkit: gray uses fColor1, RGB the first three, CMYK all
// four; transparent paints nothing.
struct CPDW_Color {
  int nColorType;
  float fColor1;
  float fColor2;
  float fColor3;
  float fColor4;

  CPDW_Color(int type = PDW_COLORTYPE_TRANSPARENT, float c1 = 0, float c2 = 0, float c3 = 0,
             float c4 = 0)
      : nColorType(type), fColor1(c1), fColor2(c2), fColor3(c3), fColor4(c4) {}

  // Red in the lowest byte.
  void COLORREF2PDWColor(unsigned packed);
  void COLORREF2PDWColor(int r, int g, int b);
  // Converts in place when every component read lies in 0..1; the type is
  // set to target in every case.
  void ConvertColorType(int target);
};

struct CPDW_Dash {
  int nDash;
  int nGap;
  int nPhase;
  CPDW_Dash(int dash = 3, int gap = 0, int phase = 0) : nDash(dash), nGap(gap), nPhase(phase) {}
};

// One path vertex; kind 2 is the first control point of a curve whose next
// two entries are the second control point and the end point.
struct CPDW_PathData {
  enum { MOVETO = 0, LINETO = 1, BEZIERTO = 2 };
  float x;
  float y;
  int kind;
  CPDW_PathData(float px = 0, float py = 0, int k = MOVETO) : x(px), y(py), kind(k) {}
};

class IPDW_SpellCheck {
 public:
  virtual ~IPDW_SpellCheck() {}
  // word is UTF-8; non-zero for a correct word.
  virtual int CheckWord(const char* word) = 0;
  // Replacements for a rejected word, best first, UTF-8.
  virtual void GetSuggestWords(const char* word, std::vector<vx_string>& suggestions) {}
};

class CPDW_Utils {
 public:
  static pdf_rect MaxRect(const pdf_rect& a, const pdf_rect& b);
  static pdf_rect OffsetRect(const pdf_rect& r, float dx, float dy);
  static bool ContainsRect(const pdf_rect& outer, const pdf_rect& inner);
  static bool IntersectRect(const pdf_rect& a, const pdf_rect& b);
  static vx_gpoint OffsetPoint(const vx_gpoint& p, float dx, float dy);
  static pdf_rect InflateRect(const pdf_rect& r, float x);
  static pdf_rect DeflateRect(const pdf_rect& r, float x);
  static pdf_rect ScaleRect(const pdf_rect& r, float s);
  static pdf_rect GetCenterSquare(const pdf_rect& r);
  static pdf_vt_wordrange OverlapWordRange(const pdf_vt_wordrange& a, const pdf_vt_wordrange& b);

  static CPDW_Color SubstractColor(const CPDW_Color& c, float x);
  static CPDW_Color DevideColor(const CPDW_Color& c, float x);
  static void ConvertCMYK2GRAY(float c, float m, float y, float k, float& gray);
  static void ConvertGRAY2CMYK(float gray, float& c, float& m, float& y, float& k);
  static void ConvertGRAY2RGB(float gray, float& r, float& g, float& b);
  static void ConvertRGB2GRAY(float r, float g, float b, float& gray);
  static void ConvertCMYK2RGB(float c, float m, float y, float k, float& r, float& g, float& b);
  static void ConvertRGB2CMYK(float r, float g, float b, float& c, float& m, float& y, float& k);
  static void PDWColorToARGB(const CPDW_Color& color, int& alpha, float& r, float& g, float& b);
  static unsigned PDWColorToDeviceARGB(const CPDW_Color& color, int alpha = 255);

  static vx_string GetColorAppStream(const CPDW_Color& color, const int& fill = 1);
  static vx_string GetRectFillAppStream(const pdf_rect& rect, const CPDW_Color& color);
  static vx_string GetCircleFillAppStream(const pdf_rect& rect, const CPDW_Color& color);

  static vx_string GetAP_Check(const pdf_rect& rect);
  static vx_string GetAP_Circle(const pdf_rect& rect);
  static vx_string GetAP_Cross(const pdf_rect& rect);
  static vx_string GetAP_Diamond(const pdf_rect& rect);
  static vx_string GetAP_Square(const pdf_rect& rect);
  static vx_string GetAP_Star(const pdf_rect& rect);
  static vx_string GetAP_HalfCircle(const pdf_rect& rect, float angle);

  static vx_string GetAppStream_Check(const pdf_rect& rect, const CPDW_Color& color);
  static vx_string GetAppStream_Circle(const pdf_rect& rect, const CPDW_Color& color);
  static vx_string GetAppStream_Cross(const pdf_rect& rect, const CPDW_Color& color);
  static vx_string GetAppStream_Diamond(const pdf_rect& rect, const CPDW_Color& color);
  static vx_string GetAppStream_Square(const pdf_rect& rect, const CPDW_Color& color);
  static vx_string GetAppStream_Star(const pdf_rect& rect, const CPDW_Color& color);

  static vx_string GetCheckBoxAppStream(const pdf_rect& rect, int style, const CPDW_Color& color);
  static vx_string GetRadioButtonAppStream(const pdf_rect& rect, int style,
                                           const CPDW_Color& color);

  static vx_string GetBorderAppStream(const pdf_rect& rect, float width, const CPDW_Color& color,
                                      const CPDW_Color& left_top, const CPDW_Color& right_bottom,
                                      int style, const CPDW_Dash& dash);
  static vx_string GetCircleBorderAppStream(const pdf_rect& rect, float width,
                                            const CPDW_Color& color, const CPDW_Color& left_top,
                                            const CPDW_Color& right_bottom, int style,
                                            const CPDW_Dash& dash);
  static vx_string GetDropButtonAppStream(const pdf_rect& rect);

  static vx_string GetTextAppStream(const pdf_rect& rect, IVXE_FontMap* font_map,
                                    const vx_wstring& text, int align_h, int align_v,
                                    float font_size, int multi_line, int auto_return,
                                    const CPDW_Color& color);
  static vx_string GetEditAppStream(IVXE_Edit* edit, const vx_gpoint& offset,
                                    const pdf_vt_wordrange* range = nullptr, int continuous = 1,
                                    wchar_t sub_word = 0);
  static vx_string GetEditSelAppStream(IVXE_Edit* edit, const vx_gpoint& offset,
                                       const pdf_vt_wordrange* range = nullptr);
  static vx_string GetSpellCheckAppStream(IVXE_Edit* edit, IPDW_SpellCheck* spell_check,
                                          const vx_gpoint& offset,
                                          const pdf_vt_wordrange* range = nullptr);

  // A push button's face: its icon (may be null) and caption laid out by
  // the caption position (0 caption only .. 6 caption over icon), clipped
  // to rect; automatic font size when |font_size| < 0.0001.
  static vx_string GetPushButtonAppStream(const pdf_rect& rect, IVXE_FontMap* font_map,
                                          pdf_stream* icon, const pdf_icon_fit& fit,
                                          const vx_wstring& caption, const CPDW_Color& text_color,
                                          float font_size, int position);

  static vx_string GetAppStreamFromArray(const CPDW_PathData* points, int count);
  static void GetPathDataFromArray(vx_path& path, const CPDW_PathData* points, int count);

  // Painting on a render device through a page-to-device matrix; colours
  // packed as ARGB, alpha 0 paints nothing.
  static void DrawFillRect(vx_render_device* device, const vx_matrix* matrix, const pdf_rect& rect,
                           const unsigned& color);
  static void DrawFillRect(vx_render_device* device, const vx_matrix* matrix, const pdf_rect& rect,
                           const CPDW_Color& color, int alpha);
  static void DrawFillArea(vx_render_device* device, const vx_matrix* matrix,
                           const vx_gpoint* points, int count, unsigned color);
  static void DrawStrokeRect(vx_render_device* device, const vx_matrix* matrix,
                             const pdf_rect& rect, unsigned color, float width);
  static void DrawStrokeLine(vx_render_device* device, const vx_matrix* matrix, const vx_gpoint& p1,
                             const vx_gpoint& p2, unsigned color, float width);
  // The bitmap stretched over rect as the device sees it (rounded to whole
  // pixels), so a zoomed view stretches the picture with the page; nothing
  // for an empty rectangle.
  static void DrawStretchedDIB(vx_render_device* device, const vx_matrix* matrix,
                               const pdf_rect& rect, const vx_dib_source* bitmap);
  // Gray gradient of 1.5-wide lines, vertical first when both are asked.
  static void DrawShadow(vx_render_device* device, const vx_matrix* matrix, int vertical,
                         int horizontal, pdf_rect rect, int alpha, int start_gray, int end_gray);
  // Style 5 is the solid ring at half the alpha; dashes are always 3 on 3 off.
  static void DrawBorder(vx_render_device* device, const vx_matrix* matrix, const pdf_rect& rect,
                         float width, const CPDW_Color& color, const CPDW_Color& left_top,
                         const CPDW_Color& right_bottom, int style, const CPDW_Dash& dash,
                         int alpha);
  // Red zig-zags under the words of the range (the whole text without
  // one) that the checker rejects; nothing without a checker.
  static void DrawEditSpellCheck(vx_render_device* device, const vx_matrix* matrix, IVXE_Edit* edit,
                                 const pdf_rect& clip, const vx_gpoint& offset,
                                 const pdf_vt_wordrange* range, IPDW_SpellCheck* spell_check);
  // The 22 standard icons (types 0..21): each builder computes its vertices
  // from rect; form PDWPT_APPSTREAM replaces text by path text, form
  // PDWPT_PATHDATA fills path. The other output is left untouched.
  static void GetGraphics_Checkmark(vx_string& text, vx_path& path, const pdf_rect& rect,
                                    PDW_PATH_TYPE form);
  static void GetGraphics_Circle(vx_string& text, vx_path& path, const pdf_rect& rect,
                                 PDW_PATH_TYPE form);
  static void GetGraphics_Comment(vx_string& text, vx_path& path, const pdf_rect& rect,
                                  PDW_PATH_TYPE form);
  static void GetGraphics_Cross(vx_string& text, vx_path& path, const pdf_rect& rect,
                                PDW_PATH_TYPE form);
  static void GetGraphics_Help(vx_string& text, vx_path& path, const pdf_rect& rect,
                               PDW_PATH_TYPE form);
  static void GetGraphics_InsertText(vx_string& text, vx_path& path, const pdf_rect& rect,
                                     PDW_PATH_TYPE form);
  static void GetGraphics_Key(vx_string& text, vx_path& path, const pdf_rect& rect,
                              PDW_PATH_TYPE form);
  static void GetGraphics_NewParagraph(vx_string& text, vx_path& path, const pdf_rect& rect,
                                       PDW_PATH_TYPE form);
  static void GetGraphics_TextNote(vx_string& text, vx_path& path, const pdf_rect& rect,
                                   PDW_PATH_TYPE form);
  static void GetGraphics_Paragraph(vx_string& text, vx_path& path, const pdf_rect& rect,
                                    PDW_PATH_TYPE form);
  static void GetGraphics_RightArrow(vx_string& text, vx_path& path, const pdf_rect& rect,
                                     PDW_PATH_TYPE form);
  static void GetGraphics_RightPointer(vx_string& text, vx_path& path, const pdf_rect& rect,
                                       PDW_PATH_TYPE form);
  static void GetGraphics_Star(vx_string& text, vx_path& path, const pdf_rect& rect,
                               PDW_PATH_TYPE form);
  static void GetGraphics_UpArrow(vx_string& text, vx_path& path, const pdf_rect& rect,
                                  PDW_PATH_TYPE form);
  static void GetGraphics_UpLeftArrow(vx_string& text, vx_path& path, const pdf_rect& rect,
                                      PDW_PATH_TYPE form);
  static void GetGraphics_Graph(vx_string& text, vx_path& path, const pdf_rect& rect,
                                PDW_PATH_TYPE form);
  static void GetGraphics_Paperclip(vx_string& text, vx_path& path, const pdf_rect& rect,
                                    PDW_PATH_TYPE form);
  static void GetGraphics_Attachment(vx_string& text, vx_path& path, const pdf_rect& rect,
                                     PDW_PATH_TYPE form);
  static void GetGraphics_Tag(vx_string& text, vx_path& path, const pdf_rect& rect,
                              PDW_PATH_TYPE form);
  static void GetGraphics_Bands(vx_string& text, vx_path& path, const pdf_rect& rect,
                                PDW_PATH_TYPE form);
  static void GetGraphics_Forbid(vx_string& text, vx_path& path, const pdf_rect& rect,
                                 PDW_PATH_TYPE form);
  static void GetGraphics_Checkmark2(vx_string& text, vx_path& path, const pdf_rect& rect,
                                     PDW_PATH_TYPE form);
  // No icon type reaches this one: a square cut into quarter bands around
  // its upper-left corner.
  static void GetGraphics_Arcs(vx_string& text, vx_path& path, const pdf_rect& rect,
                               PDW_PATH_TYPE form);
  // Stroke colour, fill colour, the path and an even-odd paint ("B*" with a
  // stroke colour, "f*" without); empty for a type outside 0..21.
  static vx_string GetIconAppStream(int type, const pdf_rect& rect, const CPDW_Color& fill,
                                    const CPDW_Color& stroke);
  // The same icon painted on a device, even-odd, line width 1.
  static void DrawIconAppStream(vx_render_device* device, const vx_matrix* matrix, int type,
                                const pdf_rect& rect, const CPDW_Color& fill,
                                const CPDW_Color& stroke, int alpha);
  // Non-zero for a dark colour (white text reads on it).
  static int IsBlackOrWhite(const CPDW_Color& color);
  static CPDW_Color GetReverseColor(const CPDW_Color& color);
};

#endif  // PDW_UTILS_H
