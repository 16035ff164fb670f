// A free-text annotation (text box, callout or typewriter) as the free-text
// module sees it: typed accessors over its dictionary, the geometry of its
// text, border and callout line, its fonts, its appearance stream and the
// creation of new ones. The class keeps no state: every value is read from
// and written to the dictionary each time, so what is shown is the file.
#ifndef FREETEXT_FT_ANNOT_H
#define FREETEXT_FT_ANNOT_H

#include "framework/annot/rf_markupannot.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class CFT_Edit;
class CRF_Document;
class CRF_PageView;
class pdf_font;

typedef int FTType;
enum : int { FT_TEXTBOX = 0, FT_TYPEWRITER = 1, FT_CALLOUT = 2 };

// What the tools create a free-text annotation with.
struct FT_FormatInfo {
  vx_string sFontName;
  float fFontSize = 12;
  unsigned int nTextColor = 0;
  unsigned int nBorderColor = 0;
  unsigned int nFillColor = 0xFFFFFF;
  int bNoFill = 1;
  int bBold = 0;
  int bItalic = 0;
  int nAlign = 0;
  float fCharSpace = 0;
  int nHorzScale = 100;
  float fLineLeading = 0;
  float fOpacity = 1;
};

class CFT_Annot : public CRF_MarkupAnnot {
 public:
  CFT_Annot(pdf_annot* annot, CRF_Page* page) : CRF_MarkupAnnot(annot, page) {}
  ~CFT_Annot() override {}

  // ---- kind
  static int GetFTType(pdf_dictionary* dict);
  int GetFTType() const;

  // ---- text state in DA
  void SetFont(const vx_string& resName, float size);
  vx_string GetFont() const;
  float GetFontSize() const;
  void SetTextColor(unsigned int color);
  unsigned int GetTextColor() const;
  void SetBorderColor(unsigned int color);
  unsigned int GetBorderColor() const;
  void SetCharSpace(float space);
  float GetCharSpace() const;
  void SetHorzScale(int scale);
  int GetHorzScale() const;
  void SetLineLeading(float leading);
  float GetLineLeading() const;

  // ---- other entries
  void SetAlign(int align);
  int GetAlign() const;
  void SetFillColor(unsigned int color);
  int GetFillColor(unsigned int& color) const;
  void RemoveFillColor();
  void SetRDRect(const pdf_rect& rd);
  pdf_rect GetRDRect() const;
  int HasRDRect() const;
  // Rotate as stored.
  int GetRotate() const;
  // Rotate in 0..359 when it is a quarter turn, else 0: what geometry,
  // matrices and boxes follow.
  int GetQuarterRotate() const;
  static int NormalizeRotate(long long angle);
  void SetCalloutPoints(const vx_gpoint& start, const vx_gpoint& knee, const vx_gpoint& end);
  void SetCalloutPoints(const vx_gpoint& start, const vx_gpoint& end);
  vx_gpoint GetStartingPoint() const;
  vx_gpoint GetEndingPoint() const;
  int HasKneePoint() const;
  vx_gpoint GetKneePoint() const;
  float GetKneeLength() const;
  float GetDefaultKneeLength() const;

  // ---- geometry (PDF user space)
  pdf_rect GetTextRect() const;
  pdf_rect GetControlRect() const;
  int HasControlRect() const;
  float GetControlRectMinWidth() const;
  float GetControlRectMinHeight() const;
  float GetMinWidth() const;
  float GetMinHeight() const;
  void SetSmartRect(const pdf_rect& rect);
  static pdf_rect ClipPageRect(pdf_rect page, pdf_rect rect, int noShift);
  static vx_gpoint ClipPagePoint(const pdf_rect& page, const vx_gpoint& pt);
  static void CalculateKneePoint(const vx_gpoint& start, const pdf_rect& text, vx_gpoint& knee,
                                 vx_gpoint& end, float kneeLength);
  static int CalculateCloudyIntensity(const pdf_rect& rect, int intensity);
  static pdf_rect UnionPDFRect(const pdf_rect& a, const pdf_rect& b);
  // The page's visible box, bounded so that a damaged page cannot blow up
  // layout; the zero box without a page.
  pdf_rect GetPageBox() const;

  // ---- fonts
  static int GetStandardFont(const vx_string& name, vx_string& stdName);
  static vx_string GetFontFullName(const vx_string& name, int bold, int italic);
  static pdf_font* AddAnnotFont(CRF_Document* doc, const vx_string& name, vx_string& resName);
  static float GetFontHeight(pdf_font* font, float size);
  pdf_font* GetDefaultFont(vx_string& resName);
  pdf_font* FindAnnotFont(const vx_string& baseName, vx_string& resName);
  static int HasBoldItalicFont(const vx_string& name);
  static int IsFontBold(const vx_string& name);
  static int IsFontItalic(const vx_string& name);
  static int GetCharSetByFontName(const vx_wstring&) { return -1; }

  // ---- appearance
  int ResetAppearance() override;
  // resize != 0 fits Rect to the text first. Returns 0 when the entries
  // are beyond what can be laid out (nothing is then written).
  int ResetAppearance(int resize);
  void ResetAppearance_TB(int resize);
  void ResetAppearance_TW(int resize);
  void ResetAppearance_CO(int resize);

  // ---- callout geometry
  pdf_rect GetBBoxByTextRect(const pdf_rect& t, int recomputeKnee);
  static pdf_rect GetLineStartingStream(vx_string& path, const vx_gpoint& point, vx_vector& dir,
                                        MKA_LineEndStyle style, int borderWidth);
  void ReadyAppearance_CO(int resize);
  void AjustPosition(const vx_matrix& m, const pdf_rect& oldRect, const pdf_rect& newRect);
  int CorrectCallOutTextArea(const pdf_rect& rect, const pdf_rect& rd);

  // ---- creation
  static CFT_Annot* Create(CRF_PageView* view, const vx_point& point, FTType kind,
                           const FT_FormatInfo& info, const vx_rect& viewRect);

  // Width 0..12, 1 when none is set.
  int BorderWidth() const;
  int IsCloudy() const;
  // The entries can be laid out: finite and bounded Rect, RD, page box
  // and font size.
  int IsLayoutSane() const;

 private:
  pdf_dictionary* Dict(const char* accessor) const;
  CMKA_DefaultAppearance ReadDA(const char* accessor) const;
  void WriteDA(const CMKA_DefaultAppearance& da);
  // The cloud's box around t (bump count from t), grown by bw / 2.
  pdf_rect CloudBox(const pdf_rect& t, vx_string* path) const;
  // The normal appearance, listing the fonts the edit's text took up.
  void WriteStream(const CFT_Edit& edit, const pdf_rect& bbox, const vx_matrix& matrix,
                   const vx_string& content, float opacity, int hasOpacity);
};

#endif  // FREETEXT_FT_ANNOT_H
