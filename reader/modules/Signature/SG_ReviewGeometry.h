// The geometry and look of a review callout as its widget dictionary keeps
// them: callout line (CL), insets of the text box (RD), the reviewed text
// (QuadRect, QuadPoints), border width (BS/Border), colours (C, DA), and the
// content that draws line, arrow, frame and strike lines. Nothing is cached:
// every getter reads the dictionary afresh. No Qt here, so the rules can be
// checked on a bare dictionary.
#ifndef SG_REVIEWGEOMETRY_H
#define SG_REVIEWGEOMETRY_H

#include <vector>

#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class pdf_array;
class pdf_dictionary;

// One piece of selected text as four corners p1..p4 (x, y each).
struct tag_RectPointInfo;

class CSG_ReviewGeometry {
 public:
  // `dict` is the widget's annotation dictionary (not owned); `rotate` the
  // widget's rotation in degrees.
  CSG_ReviewGeometry(pdf_dictionary* dict, int rotate);

  // ---- border and colours; colours are red | green << 8 | blue << 16
  // 1 when a width was stored; `width` is 1 when none was, else 0..12.
  int GetBorderWidth(int& width) const;
  int BorderWidth() const;
  void SetBorderWidth(int width);
  void SetFillColor(unsigned colour);
  // 0 without a usable C; components are limited to 0..255.
  int GetFillColor(unsigned& colour) const;
  void RemoveFillColor();
  void SetBorderColor(unsigned colour);
  unsigned GetBorderColor() const;  // red when DA has no stroke colour
  void SetTextColor(unsigned colour);
  unsigned GetTextColor() const;  // black when DA has no fill colour

  // ---- rectangles (page space)
  pdf_rect GetRect() const;
  pdf_rect GetRDRect() const;  // left, right, bottom, top insets; zeros when absent
  int HasRDRect() const;
  void SetRDRect(const pdf_rect& insets);
  pdf_rect GetTextRect() const;
  pdf_rect GetControlRect() const;
  pdf_rect GetQuadRect() const;
  void SetQuadRect(const pdf_rect& rect);
  // The numbers of QuadPoints; empty when absent or not all finite.
  std::vector<float> GetQuadPoints() const;
  void SetQuadPoints(pdf_array* points);  // the dictionary takes the array
  float GetMinWidth() const;
  float GetMinHeight() const;
  float GetControlRectMinWidth() const;
  float GetControlRectMinHeight() const;
  void SetSmartRect(const pdf_rect& rect);

  // ---- callout line
  vx_gpoint GetStartingPoint() const;
  vx_gpoint GetEndingPoint() const;
  vx_gpoint GetKneePoint() const;
  int HasKneePoint() const;
  void SetCalloutPoints(const vx_gpoint& start, const vx_gpoint& knee, const vx_gpoint& end);
  void SetCalloutPoints(const vx_gpoint& start, const vx_gpoint& end);
  float GetKneeLength() const;
  float GetDefaultKneeLength() const;
  static void CalculateKneePoint(const vx_gpoint& start, const pdf_rect& box, vx_gpoint& knee,
                                 vx_gpoint& end, float kneeLength);
  static pdf_rect ClipPageRect(pdf_rect page, pdf_rect rect, int noMove);
  static vx_gpoint ClipPagePoint(const pdf_rect& page, const vx_gpoint& point);
  static pdf_rect UnionPDFRect(const pdf_rect& a, const pdf_rect& b);
  void AjustPosition(const vx_matrix& matrix, const pdf_rect& oldRect, const pdf_rect& newRect);

  // ---- drawing
  // Strike lines, callout line with its open arrow and the frame (or a
  // filled box when too small for a frame), in form space.
  vx_string GetReviewDecoratorAppearanceStream() const;
  // The rectangle the whole callout needs around a text box.
  pdf_rect GetBBoxByTextRect(const pdf_rect& text, int recomputeKnee) const;
  static void CalcTextRectPointInfo(const vx_array_tmpl<tag_RectPointInfo>& pieces, pdf_rect& box,
                                    vx_array_tmpl<vx_gpoint>* outline, pdf_array* quadPoints);

 private:
  // The numbers of an array entry; empty when absent or any is not finite,
  // so a hostile file cannot push NaN or infinities into the geometry.
  std::vector<float> Numbers(const char* key) const;
  float BW() const { return static_cast<float>(BorderWidth()); }

  pdf_dictionary* m_pDict;
  int m_nRotate;
};

#endif  // SG_REVIEWGEOMETRY_H
