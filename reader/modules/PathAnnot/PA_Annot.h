// Lines (with optional line endings), rectangles and ellipses drawn as plain
// vector paths. Every value lives in the annotation dictionary; the objects
// hold nothing of their own. Appearance streams are written here as content
// text, unfiltered.
#ifndef READER_MODULES_PATHANNOT_PA_ANNOT_H
#define READER_MODULES_PATHANNOT_PA_ANNOT_H

#include "framework/annot/rf_markupannot.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class pdf_dictionary;
class pdf_document;
class pdf_stream;

// What the tools hand to the creators. Colour r | g << 8 | b << 16, 0 for
// none (black is never written); opacity 0..1; width in points.
struct _PA_BASEPROP {
  unsigned int color;
  float opacity;
  float width;
};

// The handle a shape is scaled by, in selection-handle order.
enum PA_DragType : int {
  PA_DRAG_TOPLEFT = 0,
  PA_DRAG_TOP,
  PA_DRAG_TOPRIGHT,
  PA_DRAG_RIGHT,
  PA_DRAG_BOTTOMRIGHT,
  PA_DRAG_BOTTOM,
  PA_DRAG_BOTTOMLEFT,
  PA_DRAG_LEFT
};

// The largest width the module writes or draws with, as the markup base
// keeps border widths.
const float PA_MAX_WIDTH = 12.0f;
// Beyond this a coordinate is no page position; such end points are taken
// as missing.
const float PA_MAX_COORDINATE = 1e7f;

// Opacity limited to 0..1 (anything that is no number gives 1) and width
// to 0..PA_MAX_WIDTH (no number gives 1): settings and files may hold
// anything.
float PA_SaneOpacity(float opacity);
float PA_SaneWidth(float width);

class CPA_Annot : public CRF_MarkupAnnot {
 public:
  CPA_Annot(pdf_annot* annot, CRF_Page* page) : CRF_MarkupAnnot(annot, page) {}

  int ResetAppearance() override;
  virtual void Translate(float dx, float dy);
  virtual void Scale(float sx, float sy, PA_DragType drag);
  virtual void GenerateStream(pdf_dictionary* annotDict, pdf_stream* stream) = 0;

  // A new dictionary (not attached anywhere) with Type, Subtype, P and the
  // entries the properties ask for.
  static pdf_dictionary* CreatePathAnnotDict(const char* subtype, CRF_Page* page,
                                             _PA_BASEPROP* props);
  // Adds `dict` to the page with `stream` as its normal appearance. The
  // stream becomes a document object only when the page took the
  // annotation; otherwise both are dropped and null is returned.
  static CPA_Annot* AttachToPage(pdf_dictionary* dict, pdf_stream* stream, CRF_Page* page);
  // Sets BBox and Matrix from Rect and appends colour, width and opacity
  // operators to `content`.
  static void ConstructBasicStream(pdf_dictionary* annotDict, pdf_stream* stream, pdf_document* doc,
                                   vx_string& content);

  float GetThickness() const;
  static float GetThickness(pdf_dictionary* dict);
  float GetOpacity() const;
  void SetColor(unsigned int color);
  void SetOpacity(float opacity);
  void SetThickness(float width);
  vx_rect GetViewRect(CRF_PageView* view);
  vx_rect GetControlFrame(CRF_PageView* view);
};

class CPA_LineAnnot : public CPA_Annot {
 public:
  CPA_LineAnnot(pdf_annot* annot, CRF_Page* page) : CPA_Annot(annot, page) {}

  static CRF_Annot* CreateLineAnnot(const vx_gpoint& start, const vx_gpoint& end, CRF_Page* page,
                                    int arrow, _PA_BASEPROP* props);
  // 1 and the points when L holds four usable numbers; 0 and the points
  // untouched otherwise.
  int GetStartAndEndPoint(vx_gpoint& start, vx_gpoint& end) const;
  void SetStartAndEndPoint(const vx_gpoint& start, const vx_gpoint& end);
  int IsArrow() const;
  void Translate(float dx, float dy) override;
  void GenerateStream(pdf_dictionary* annotDict, pdf_stream* stream) override;
};

class CPA_SquareAnnot : public CPA_Annot {
 public:
  CPA_SquareAnnot(pdf_annot* annot, CRF_Page* page) : CPA_Annot(annot, page) {}
  static CRF_Annot* CreateSquareAnnot(const pdf_rect& rect, CRF_Page* page, _PA_BASEPROP* props);
  void GenerateStream(pdf_dictionary* annotDict, pdf_stream* stream) override;
};

class CPA_CircleAnnot : public CPA_Annot {
 public:
  CPA_CircleAnnot(pdf_annot* annot, CRF_Page* page) : CPA_Annot(annot, page) {}
  static CRF_Annot* CreateCircleAnnot(const pdf_rect& rect, CRF_Page* page, _PA_BASEPROP* props);
  void GenerateStream(pdf_dictionary* annotDict, pdf_stream* stream) override;
};

// Reads the first four numbers of L; 0 (points untouched) when there are
// fewer or one is no finite page coordinate.
int PA_GetStartingAndEndingPoints(vx_gpoint& start, vx_gpoint& end, pdf_dictionary* annotDict);
void PA_LineGenerateStream(pdf_dictionary* annotDict, pdf_stream* stream, pdf_document* doc);
void PA_SquareGenerateStream(pdf_dictionary* annotDict, pdf_stream* stream, pdf_document* doc);
void PA_CircleGenerateStream(pdf_dictionary* annotDict, pdf_stream* stream, pdf_document* doc);
// The path of one line ending at `anchor` pointing along `direction`;
// empty (extent untouched) for an unknown style or a degenerate size.
vx_string PA_CreateLineEndingAppearance(const char* style, const vx_gpoint& anchor,
                                        const vx_gpoint& direction, float width, int noInterior,
                                        pdf_rect& extent);
vx_string PA_CreateRotatedRectAppearance(const pdf_rect& square, pdf_rect& extent, float angle);

#endif  // READER_MODULES_PATHANNOT_PA_ANNOT_H
