// A freehand drawing: an "Ink" annotation whose strokes live in InkList,
// each a run of page-space points. Its first appearance is the bitmap the
// strokes were drawn in on screen; a rebuilt one draws the strokes as
// smoothed curves.
#ifndef READER_MODULES_INKANNOT_IA_ANNOT_H
#define READER_MODULES_INKANNOT_IA_ANNOT_H

#include "framework/annot/rf_markupannot.h"
#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"

class vx_dib;

typedef vx_array_tmpl<vx_gpoint> IA_Stroke;
typedef vx_array_tmpl<IA_Stroke*> IA_InkList;

// The most points read from one InkList: a bigger one (from another
// program) is drawn and hit-tested up to here, and not rewritten.
const int IA_MAX_INK_POINTS = 200000;

class CIA_Annot : public CRF_MarkupAnnot {
 public:
  CIA_Annot(pdf_annot* annot, CRF_Page* page);
  ~CIA_Annot() override;

  // Adds a new ink annotation to the page with the strokes and the bitmap
  // (drawn over rect) as its appearance; null when the page made none.
  static CIA_Annot* CreateFromInkPathList(CRF_Page* page, IA_InkList* strokes, float width,
                                          unsigned int color, float opacity, pdf_rect rect,
                                          vx_dib* image);

  // Replaces InkList and sets Rect; an empty list changes nothing.
  void SetInkList(IA_InkList* strokes);
  // A new list the caller frees with IA_ReleaseInkList; null without
  // InkList. `complete` tells whether every point was read (false when
  // the list was cut at IA_MAX_INK_POINTS).
  IA_InkList* GetInkList(bool* complete = nullptr) const;
  pdf_rect RetrieveInkRect() const;
  pdf_rect GetInkRect() const { return m_InkRect; }
  // The bitmap stretched over rect as the normal appearance; Rect = rect.
  void ResetAppearance(pdf_rect rect, vx_dib* image);
  // Strokes as curves from InkList; 0 when there is nothing to draw.
  int ResetAppearance() override;
  int IsPointInAnnotation(CRF_PageView* view, float x, float y);
  // Moves (type 1) or scales (2..9, by the handle dragged) every point from
  // Rect into rect. 0 and nothing changed without InkList, for a list too
  // big to rewrite whole, or when a scale starts from a Rect without width
  // or height or from or into a rectangle that is no number.
  int ResizeInk(int moveType, pdf_rect rect);

  // The content text of the curves, as ResetAppearance writes it.
  static vx_string BuildStrokesContent(IA_InkList* strokes, unsigned int color, int width,
                                       float opacity);

 private:
  pdf_dictionary* m_pAnnotDict;
  pdf_rect m_InkRect;
};

void IA_ReleaseInkList(IA_InkList*& list);
void IA_SetOpacityToResource(float opacity, pdf_dictionary* annotDict);

#endif  // READER_MODULES_INKANNOT_IA_ANNOT_H
