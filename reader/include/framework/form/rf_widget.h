// One widget annotation of a form field: the facade through which the
// reader reads and changes the field behind it. Every operation resolves
// the engine field and control first; a widget whose field has no type (an
// orphan in a damaged file) answers neutrally (empty, 0, nothing changed)
// and says so once in the log.
#ifndef RF_WIDGET_H
#define RF_WIDGET_H

#include <QList>
#include <QString>
#include <QVariant>

#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_action.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_array.h"
#include "vx/vx_string.h"

class CRF_InterForm;
class QTextDocument;
class vx_dib;
class vx_render_device;
class pdf_render_options;

// The light yellow behind a field a reviewer has checked.
#define RF_USERCHECKED_R 255
#define RF_USERCHECKED_G 243
#define RF_USERCHECKED_B 123

// Calculation kinds of a simple calculate script.
#define RF_CALC_NONE 0
#define RF_CALC_SUM 1
#define RF_CALC_PRD 2
#define RF_CALC_AVG 3
#define RF_CALC_MIN 4
#define RF_CALC_MAX 5
#define RF_CALC_SCRIPT 6

// A file-select field's use of its file.
enum RF_FileIntent : int {
  RF_FileIntent_None = 0,
  RF_FileIntent_Picture = 1,
  RF_FileIntent_Data = 2
};
// How a picture fills its widget.
enum RF_PictureAspect : int {
  RF_PictureAspect_Fit = 0,
  RF_PictureAspect_Actual = 1,
  RF_PictureAspect_Scale = 2,
  RF_PictureAspect_Height = 3,
  RF_PictureAspect_Width = 4
};

class CRF_Widget : public CRF_Annot {
 public:
  CRF_Widget(pdf_annot* annot, CRF_Page* page, CRF_InterForm* form);
  ~CRF_Widget() override;

  int IsAppearanceShared(unsigned int objnum) override;

  CRF_InterForm* GetInterForm() const { return m_pInterForm; }
  // Null when the widget has no dictionary or no typed field above it.
  pdf_form_field* GetFormField();
  pdf_form_control* GetFormControl();

  // ---- identity
  int GetFieldType();
  int GetFieldFlags();
  int IsFormParamsField();
  vx_wstring GetName();
  // Refused (nothing changes) onto the name of a signature field.
  void SetName(const vx_wstring& name);
  vx_wstring GetAltName();
  void SetAltName(const vx_wstring& name);

  // ---- values
  vx_wstring GetWidgetValue(int unused = 0);
  vx_wstring GetWidgetDefaultValue();
  vx_wstring GetWidgetExportValue();
  vx_wstring GetPlainText();
  // Refuses a locked field; records the change.
  void SetWidgetValue(const vx_wstring& value);
  void SetWidgetDefaultValue(const vx_wstring& value);
  void SetWidgetExportValue(const vx_wstring& value);

  // ---- flags (Ff); the setters neither check locks nor record
  int IsReadOnly();
  void SetReadOnly(int on);
  int IsRequired();
  int IsMultiLine();
  void SetMultiLine(int on);
  int IsPassword();
  void SetPassword(int on);
  int IsSort();
  int IsFileSelect();
  void SetFileSelect(int on);
  int IsMultiSelect();
  // Spell checking and scrolling are on while their "do not" bits are clear.
  int IsSpellCheck();
  void SetSpellCheck(int on);
  int IsScroll();
  void SetScroll(int on);
  int IsComb();
  void SetComb(int on);
  int IsRichText();
  void SetRichText(int on);
  int IsRadioInUnison();
  int IsCommitOnSelChange();
  int IsFileSelectWidget();

  // ---- text attributes
  int GetMaxLen();
  void SetMaxLen(int len);
  int GetAlignment();
  void SetAlignment(int q);
  int GetHighlightMode();

  // ---- marks
  int IsWidgetNA();
  int IsWidgetVoid();
  int IsAllowEmpty();
  int IsUserChecked();
  void SetWidgetNA(int on, const vx_wstring& reason);
  void SetWidgetVoid(int on, const vx_wstring& reason);
  void SetAllowEmpty(int on);
  // Marks the field checked by the reader's user (light yellow background)
  // or clears the mark; refused for a locked field.
  void SetUserChecked(int on);
  int IsForbidReviewSign();

  // ---- check boxes and radio buttons
  int IsChecked();
  int IsDefaultChecked();
  void SetCheck(int check);

  // ---- choices
  int CountOptions();
  vx_wstring GetOptionLabel(int index);
  vx_wstring GetOptionValue(int index);
  int GetTopVisibleIndex();
  void SetTopVisibleIndex(int index);
  int CountSelectedItems();
  int IsItemSelected(int index);
  int IsItemDefaultSelected(int index);
  int GetDefaultSelectedItem();
  int GetSelectedItemIndex(int n);
  void SetItemSelection(int index, int selected);
  void ClearSelection();
  void GetCodeList(vx_objectarray_tmpl<vx_wstring>& codes, vx_objectarray_tmpl<vx_wstring>& titles);
  void SetCodeList(const vx_objectarray_tmpl<vx_wstring>& codes,
                   const vx_objectarray_tmpl<vx_wstring>& titles);

  // ---- captions and icons of MK
  vx_wstring GetNormalCaption();
  vx_wstring GetRolloverCaption();
  vx_wstring GetDownCaption();
  pdf_stream* GetNormalIcon();
  pdf_stream* GetRolloverIcon();
  pdf_stream* GetDownIcon();

  // ---- rotation (MK R) in 0..359
  int GetRotate();
  void SetRotate(int degrees);

  // ---- default appearance
  vx_string GetFont();
  float GetFontSize();
  vx_string GetBaseFont();
  void SetFont(const vx_string& name);
  void SetFontSize(float size);

  // The widget's script for the trigger; empty when it is no JavaScript.
  vx_wstring GetAActionJS(pdf_aaction::AActionType trigger);

  // Repaints only the background of the normal appearance: the user-checked
  // colour, else MK BG, else none. A shared stream is copied first.
  void ResetAppearanceWithBackground();
  // The rectangle of the unrotated appearance and the matrix that turns it.
  pdf_rect GetRotatedRect();
  vx_matrix GetMatrix();

  // ---- generated appearances, by field kind, from the field's value,
  // MK and DA. A widget without a typed field gets none (one log line).
  int IsAppearanceValid() override;
  // The entry of the mode (0 N, 1 R, 2 D; N when that one is absent) is
  // usable: a stream, or for check boxes and radios a stream under AS.
  int IsAppearanceValid(int mode);
  // Formats the value of a text field or combo box first.
  int ResetAppearance() override;
  // Regenerates under the form's lock; `text` (may be null) is the display
  // text, `valueChanged` counts a value change. 0 when nothing was made.
  int ResetAppearance(const wchar_t* text, int valueChanged, float fontSize);
  void ResetFieldAppearance(int valueChanged, float fontSize);
  // A check box or radio button without a usable normal appearance is
  // drawn as a grey hairline frame.
  int DrawAppearance(vx_render_device* device, const vx_matrix* matrix,
                     pdf_annot::AppearanceMode mode, const pdf_render_options* options) override;
  // The reader's field highlight multiplied over the widget, and the
  // required frame when the reader asks for it.
  void DrawHighlight(vx_render_device* device, CRF_PageView* pageView);
  // Repaints every widget of the field.
  void UpdateField();
  // Every widget of the field gets an appearance of the field's value as
  // it stands, with no script run (what a kept copy draws).
  void ResetFieldAppearances();
  unsigned GetAppearanceAge() const { return m_nAppearanceAge; }
  unsigned GetValueAge() const { return m_nValueAge; }
  // The rotated rectangle inside the border.
  pdf_rect GetClientRect();
  vx_string GetBackgroundAppStream();
  vx_string GetBorderAppStream();
  int HasBorderColor();
  int HasBackgroundColor();
  int HasTextColor();
  // r | g << 8 | b << 16; 1 when a colour is set.
  int GetBorderColor(unsigned& rgb);
  int GetBackgroundColor(unsigned& rgb);
  int GetTextColor(unsigned& rgb);
  int GetTextPosition();
  void GetIconFit(int& proportional, int& fittingBounds, int& scaleMethod, float& x, float& y);
  // Names the image in the XObject resources of AP[mode].
  void AddImageToAppearance(const vx_string& mode, pdf_stream* image);
  void RemoveAppearance(const vx_string& mode);

  // ---- calculation, DataSpec names, actions
  void LoadCalculateInfo();
  bool HasCalculate();
  int GetCalculateType();
  const vx_objectarray_tmpl<vx_wstring>& GetCalculateFields();
  bool IsCalculateRequired(const vx_wstring& name);
  // The next double-quoted text at or after `position`, which then points
  // past it.
  static bool CaculateGetParam(const vx_wstring& script, int& position, vx_wstring& out);
  void SetDSName(const vx_wstring& text);
  vx_wstring GetDSName();
  void SetDataSpec(const vx_wstring& text);
  vx_wstring GetDataSpec();
  bool HasAAction(pdf_aaction::AActionType trigger);
  int OnAAction(pdf_aaction::AActionType trigger, RF_FieldAction& fieldAction,
                CRF_PageView* pageView);

  // ---- clinical-data entries of the field's private dictionary
  vx_wstring GetCodeName();
  // An empty name removes the entry.
  void SetCodeName(const vx_wstring& name);
  int IsDirectiveReview();
  int IsArbitraryReview();
  int IsReview();
  pdf_form_field* GetDirectiveReview();
  vx_wstring GetDirectiveReviewField();
  // Null removes the review.
  void SetDirectiveReview(const pdf_form_field* reviewed);
  pdf_array* GetArbitraryReview();
  // The reviewed names joined by ";".
  QString GetArbitraryReviewFields();
  // One entry per map ("name", "alt_name", "type", "code_name", "codes" of
  // {"code", "title"}, "ds_name", "ds_data", "value"), each reviewed field
  // also kept as an extra field; an empty list removes the review.
  void SetArbitraryReview(const QList<QVariant>& reviewed);
  // File-select fields only.
  int IsPicture();
  int IsData();
  void SetFileIntent(RF_FileIntent intent);
  RF_PictureAspect GetPictureAspect();
  void SetPictureAspect(RF_PictureAspect aspect);
  vx_wstring GetDataFNS();
  void SetDataFNS(const vx_wstring& names);
  vx_wstring GetTabField();
  void SetTabField(const vx_wstring& name);
  int IsWidgetValueHW();
  int IsFieldHandwriting();
  // Switching handwriting off drops the field's lock list.
  void SetFieldHandwriting(int on);
  void ClearFieldHandwritingLocks();
  // The handwriting value as a new bitmap (the caller owns it) when it is
  // stored as Base64 text; null for any other value or text that gives no
  // picture.
  vx_dib* AquireHWImage();
  int IsBarcode();

  // ---- the field's scripts; the DataSpec's stand in for
  // Calculate and Validate. Setting a script on a shared dictionary or
  // action copies it first; an empty script removes the trigger's action.
  vx_wstring GetFormatJS();
  vx_wstring GetKeystrokeJS();
  vx_wstring GetCalculateJS();
  vx_wstring GetValidateJS();
  void SetFormatJS(const vx_wstring& script);
  void SetKeystrokeJS(const vx_wstring& script);
  void SetValidateJS(const vx_wstring& script);
  // The field joins the calculation order once.
  void SetCalculateJS(const vx_wstring& script);
  // Mouse up and lose focus belong to each widget of the field; mouse up
  // goes to a widget's activation action when it has one.
  vx_wstring GetMouseUpJS();
  vx_wstring GetBlurJS();
  void SetMouseUpJS(const vx_wstring& script);
  void SetBlurJS(const vx_wstring& script);

  // ---- date and time patterns of the format script, and date limits
  vx_wstring GetPDFDTFormat();
  static QString DTFormat_PDF2QT(const QString& pattern);
  QString GetQTDTFormat();
  int IsEnablePastDate();
  int IsEnableFutureDate();

  unsigned m_nAppearanceAge;
  unsigned m_nValueAge;
  int m_nTabOrder;

 private:
  // The field with a type, or null after one log line.
  pdf_form_field* Field();
  pdf_form_control* Control();
  int TestFlag(uint32_t bit);
  vx_wstring GetFieldOwnJS(pdf_aaction::AActionType trigger);
  void SetFieldJS(pdf_aaction::AActionType trigger, const vx_wstring& script);
  void SetControlsJS(pdf_aaction::AActionType trigger, const vx_wstring& script);
  int IsEnableDate(bool past);
  // Per-kind appearance generators (rf_widget_ap.cpp).
  void ResetAppearance_PushButton();
  void ResetAppearance_CheckBox();
  void ResetAppearance_RadioButton();
  void ResetAppearance_ComboBox(const wchar_t* text, int valueChanged);
  void ResetAppearance_ListBox();
  void ResetAppearance_TextField(const wchar_t* text, int valueChanged);
  void ResetAppearance_Signature();
  // WriteAppearance that also keeps the stream a form XObject.
  pdf_stream* WriteAP(const char* mode, const vx_string& content, const vx_string& state,
                      int newIfShared);
  void ChangeFlag(uint32_t bit, int on);
  // The recording pattern around a change: refused when locked; old and
  // new values recorded when they differ.
  template <typename Change>
  void RecordChange(Change change);

  CRF_InterForm* m_pInterForm;
  CRF_Document* m_pDocument;
  int m_bOrphanLogged;
  int m_bCalcLoaded;
  int m_nCalcType;
  vx_objectarray_tmpl<vx_wstring> m_CalcFields;
};

// The first dictionary of the Parent chain, from `dict` itself, with the key.
pdf_dictionary* RF_GetField(pdf_dictionary* dict, const char* key);
// The plain text of rich text (HTML); no resource is ever loaded.
vx_wstring RF_RichText2PlainText(const vx_wstring& richText);
// A text document that never fetches what its HTML refers to (images,
// style sheets): rich text from a file must reach no local file or network.
QTextDocument* RF_NewInertTextDocument();
// Replaces the background block ("q ... re f Q") at the head of an
// appearance text by `background`, or puts `background` in front.
vx_string RF_UpdateBackgroundForAP(const vx_string& ap, const vx_string& background);

#endif  // RF_WIDGET_H
