// The text-markup annotations (Underline, Highlight, Squiggly, StrikeOut,
// Caret): creation on a page, their markup entries, and the normal
// appearance made from what the dictionary holds.
#ifndef READER_MODULES_COMMENTANNOT_CA_ANNOT_H
#define READER_MODULES_COMMENTANNOT_CA_ANNOT_H

#include "framework/annot/rf_markupannot.h"

class pdf_array;

class CCA_Annot : public CRF_MarkupAnnot {
 public:
  CCA_Annot(pdf_annot* annot, CRF_Page* page);
  ~CCA_Annot() override;

  // A new annotation of the subtype on the page with CreationDate and M of
  // now; null when the page made none, or made one that is not ours (the
  // module is not installed in the document): that one is taken away.
  static CRF_MarkupAnnot* CreateAnnot(const vx_string& subtype, CRF_Page* page,
                                      const pdf_rect& rect);
  static int IsCommentAnnot(CRF_Annot* annot);

  // The dictionary takes the array.
  void SetQuadPoints(pdf_array* quads);
  void SetIT(const vx_string& intent);
  void SetRD(const pdf_rect& rd);
  pdf_rect GetRD() const;
  // Keeps the signs of a, b, c, d and RD's right and top as e and f; used
  // only for the caret's appearance and not stored in the file.
  void SetMatrix(const vx_matrix& m);
  vx_matrix GetMatrix() const { return m_Matrix; }
  void SetBlendModes(const vx_string& mode);

  int ResetAppearance() override;

  int SetAPString(vx_string& content);
  int GetAPFromQuadPoint(vx_string& content);
  int GetAPFromQuadPoint_Highlight(vx_string& content, pdf_array* quads);
  int GetAPFromQuadPoint(const vx_string& subtype, vx_string& content, pdf_array* quads,
                         unsigned int index);
  // One zigzag under the quadrilateral (xs: x1..x4, ys: y1..y4); the
  // number of vertices appended after the start point.
  static int CreateSquigglyApStr(const float* xs, const float* ys, vx_string& content);

  // Complete quadrilaterals of a QuadPoints array (the surplus numbers of
  // a length that is not a multiple of 8 are ignored), at most
  // kMaxQuads: a downloaded file must not make drawing or hit tests
  // unbounded.
  static int CountQuads(pdf_array* quads);
  // Corners 1 to 4 of quadrilateral `index`; false when a number is not
  // finite or lies beyond any page.
  static bool GetQuad(pdf_array* quads, int index, float xs[4], float ys[4]);

  static constexpr int kMaxQuads = 10000;
  static constexpr int kMaxSquigglyVertices = 10000;
  // Quadrilaterals stop being added once the content is this long.
  static constexpr int kMaxContentBytes = 8 << 20;

 private:
  vx_matrix m_Matrix;
};

#endif  // READER_MODULES_COMMENTANNOT_CA_ANNOT_H
