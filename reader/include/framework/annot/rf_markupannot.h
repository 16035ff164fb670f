// The common base of the annotation classes (typed accessors over the
// entries markup annotations share) and the default-appearance string
// editor that free text and signature widgets use.
//
// Nothing here keeps data of its own: every value lives in the annotation's
// dictionary or in the DA text, so reading after writing reflects the file
// and an incremental save writes exactly what changed.
#ifndef READER_INCLUDE_FRAMEWORK_RF_MARKUPANNOT_H
#define READER_INCLUDE_FRAMEWORK_RF_MARKUPANNOT_H

#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_datetime.h"
#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class pdf_dictionary;

enum MKA_LineEndStyle : int {
  MKA_LES_NONE = 0,
  MKA_LES_SQUARE = 1,
  MKA_LES_CIRCLE = 2,
  MKA_LES_DIAMOND = 3,
  MKA_LES_OPENARROW = 4,
  MKA_LES_CLOSEDARROW = 5,
  MKA_LES_BUTT = 6,
  MKA_LES_ROPENARROW = 7,
  MKA_LES_RCLOSEDARROW = 8,
  MKA_LES_SLASH = 9
};

enum MKA_BorderEffect : int { MKA_BE_NONE = 0, MKA_BE_CLOUDY = 1 };

// 0 is a plain border given by a Border array (read only).
enum MKA_BorderStyle : int {
  MKA_BS_PLAIN = 0,
  MKA_BS_SOLID = 1,
  MKA_BS_DASHED = 2,
  MKA_BS_BEVELED = 3,
  MKA_BS_INSET = 4,
  MKA_BS_UNDERLINE = 5
};

// Exact, case-sensitive; "None", "" and unknown names give MKA_LES_NONE.
MKA_LineEndStyle MKA_GetLineStyleFromName(const vx_string& name);
// "None" for MKA_LES_NONE and any value outside the enumeration.
vx_string MKA_GetLineStyleFromEnum(MKA_LineEndStyle style);

// Pop-up notes are not shown; the class keeps the interface in place.
class CRF_MarkupPopup {
 public:
  CRF_MarkupPopup(CRF_Page*, pdf_dictionary*, pdf_dictionary*) {}
  virtual ~CRF_MarkupPopup() {}
  void SetState(int) {}
  int GetState() { return 0; }
  void ShowNote(int, CRF_PageView*) {}
  void ShowRope(int, CRF_PageView*) {}
};

// Getters answer 1 when they found (and stored) a value, 0 when the entry is
// missing or unusable; an out value they preset keeps that default then.
class CRF_MarkupAnnot : public CRF_Annot {
 public:
  CRF_MarkupAnnot(pdf_annot* annot, CRF_Page* page) : CRF_Annot(annot, page) {}

  using CRF_Annot::GetColor;
  // r | g << 8 | b << 16 from C (gray, RGB or CMYK), components clamped to
  // 0..1; 0 and the colour untouched for other lengths.
  int GetColor(unsigned int& color);
  // CA clamped to 0..1.
  int GetOpacity(float& opacity);
  void SetOpacity(float opacity);
  int GetSubject(vx_wstring& subject);
  void SetSubject(const vx_wstring& subject);
  // Rotation is kept in 0..359 both ways.
  int GetRotate(int& angle);
  void SetRotate(int angle);
  int GetCreationDate(pdf_datetime& date);
  void SetCreationDate(const pdf_datetime& date);

  int GetLineStartingStyle(MKA_LineEndStyle& style);
  int GetLineEndingStyle(MKA_LineEndStyle& style);
  int GetLineStyle(MKA_LineEndStyle& start, MKA_LineEndStyle& end);
  void SetLineStartingStyle(MKA_LineEndStyle style);
  void SetLineEndingStyle(MKA_LineEndStyle style);
  void SetLineStyle(MKA_LineEndStyle start, MKA_LineEndStyle end);

  int GetBorderEffect(MKA_BorderEffect& effect) const;
  void SetBorderEffect(MKA_BorderEffect effect);
  // These hide the base's border accessors, which count styles from 0.
  int GetBorderStyle(MKA_BorderStyle& style) const;
  void SetBorderStyle(MKA_BorderStyle style);
  // Widths are 0..12 both ways.
  int GetBorderWidth(int& width) const;
  void SetBorderWidth(int width);
  int GetCloudyIntensity(int& intensity);
  void SetCloudyIntensity(int intensity);

  // Replies and groups: a member has IRT to its header and RT /Group.
  int IsGroup();
  int IsHeader();
  int IsReply();
  vx_string GetIT() const;
  CRF_MarkupAnnot* GetHeader();
  void GetGroupMembers(vx_array_tmpl<CRF_Annot*>& members);
  void RemoveAllMembers();
  // Both dictionaries must be indirect objects; otherwise nothing changes.
  void GroupTo(CRF_Annot* header);
  int UnGroup();
  CRF_MarkupPopup* GetPopup(int) { return nullptr; }

 private:
  pdf_array* TakeLEArray();
  int IsMemberOf(CRF_Annot* annot, pdf_dictionary* header) const;
};

// A default-appearance string edited word by word: what an edit does not
// touch stays byte for byte. Colours are r | g << 8 | b << 16 with types 1
// gray, 2 RGB, 3 CMYK; a non-zero stroke flag selects G, RG and K.
class CMKA_DefaultAppearance {
 public:
  CMKA_DefaultAppearance() {}
  explicit CMKA_DefaultAppearance(const vx_string& da) : m_csDA(da) {}
  const vx_string& GetText() const { return m_csDA; }

  // An entry is an operator with the n words before it; only the first
  // occurrence with enough words counts.
  int HasEntry(const vx_stringc& tag, int n) const;
  // The entry's exact text, from the end of the word before its first
  // operand through the operator.
  vx_string GetEntryString(const vx_stringc& tag, int n) const;
  vx_string GetEntryParam(const vx_stringc& tag, int n, int index) const;
  void SetEntry(const vx_stringc& tag, int n, vx_objectarray_tmpl<vx_string>& params);
  void RemoveEntry(const vx_stringc& tag, int n);

  int HasFont() const;
  vx_string GetFontString() const;
  // The name without its slash and with #xx escapes decoded.
  void GetFont(vx_string& name, float& size) const;
  void SetFont(const vx_string& name, float size);

  int HasColor(int stroke) const;
  vx_string GetColorString(int stroke) const;
  void GetColor(unsigned int& color, int& type, int stroke) const;
  void SetColor(unsigned int color, int type, int stroke);

  int HasHorzScale() const;
  int HasCharSpace() const;
  int HasLineLeading() const;
  int HasTextMatrix() const;
  vx_string GetHorzScaleString() const;
  vx_string GetCharSpaceString() const;
  vx_string GetLineLeadingString() const;
  vx_string GetTextMatrixString() const;
  void GetHorzScale(float& scale) const;
  void GetCharSpace(float& space) const;
  // Reads TL and the "Tl" that older files hold.
  void GetLineLeading(float& leading) const;
  vx_matrix GetTextMatrix() const;
  void SetHorzScale(float scale);
  void SetCharSpace(float space);
  // Always written as TL.
  void SetLineLeading(float leading);
  void SetTextMatrix(const vx_matrix& m);

 private:
  // Where the entry's text starts and ends; false when there is none.
  bool FindEntry(const vx_stringc& tag, int n, int& start, int& end) const;
  // The entry's words joined by single spaces; empty when absent.
  vx_string RebuildEntry(const vx_stringc& tag, int n) const;
  // The colour entry of the kind: its operator and count, or false.
  bool FindColor(int stroke, const char*& tag, int& n) const;
  // The leading operator present ("TL" first), or null.
  const char* LeadingTag() const;
  // Puts `entry` in place of the found entry, else appends it.
  void ReplaceOrAppend(const vx_stringc& tag, int n, const vx_string& entry);

  vx_string m_csDA;
};

#endif  // READER_INCLUDE_FRAMEWORK_RF_MARKUPANNOT_H
