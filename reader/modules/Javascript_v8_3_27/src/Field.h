// The script class "Field": one form field, or one widget of it, of the
// document that runs the script. An object keeps a name (and a widget
// index) and looks the field up again on every access, so it always sees
// the form as it is; a name of a parent node stands for every field
// beneath it.
//
// Writes are checked when they happen, not when the object was made: the
// reader's fill permission, the document's permission bits and the field's
// lock are asked on every write and on every replay of a delayed change,
// so an object kept across a signature cannot change a field the
// signature locked. An object whose binding failed selects no field.
#ifndef JS_FIELD_H
#define JS_FIELD_H

#include <v8.h>

#include <initializer_list>
#include <string>

#include "Javascript_v8_3_27/src/JS_Define.h"
#include "PDFWindow/pdw_utils.h"
#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"

class CRF_Document;
class CRF_Widget;
class Document;
class pdf_form_control;
class pdf_form_field;

// The property ids of delayed changes.
enum FIELD_PROP : int {
  FP_ALIGNMENT = 0,
  FP_BORDERSTYLE,
  FP_BUTTONALIGNX,
  FP_BUTTONALIGNY,
  FP_BUTTONFITBOUNDS,
  FP_BUTTONPOSITION,
  FP_BUTTONSCALEHOW,
  FP_BUTTONSCALEWHEN,
  FP_CALCORDERINDEX,
  FP_CHARLIMIT,
  FP_COMB,
  FP_COMMITONSELCHANGE,
  FP_CURRENTVALUEINDICES,
  FP_DEFAULTVALUE,
  FP_DONOTSCROLL,
  FP_DISPLAY,
  FP_FILLCOLOR,
  FP_HIDDEN,
  FP_HIGHLIGHT,
  FP_LINEWIDTH,
  FP_MULTILINE,
  FP_MULTIPLESELECTION,
  FP_PASSWORD,
  FP_RECT,
  FP_RICHTEXT,
  FP_RICHVALUE,
  FP_ROTATION,
  FP_STROKECOLOR,
  FP_STYLE,
  FP_TEXTCOLOR,
  FP_TEXTFONT,
  FP_TEXTSIZE,
  FP_USERNAME,
  FP_VALUE
};

// A list of wide strings that owns them.
class CJS_WideStringArray {
 public:
  CJS_WideStringArray() {}
  CJS_WideStringArray(const CJS_WideStringArray& other);
  CJS_WideStringArray& operator=(const CJS_WideStringArray& other);
  virtual ~CJS_WideStringArray();
  void Add(const vx_wstring& text);
  int GetSize() const { return m_Data.GetSize(); }
  const vx_wstring& GetAt(int index) const { return *m_Data[index]; }
  void RemoveAll();

 private:
  vx_array_tmpl<vx_wstring*> m_Data;
};

// One recorded change, kept by the Document object it was recorded
// through.
struct CJS_DelayData {
  vx_wstring targetName;
  int targetIndex = -1;
  FIELD_PROP propId = FP_VALUE;
  int intValue = 0;
  bool boolValue = false;
  vx_string byteText;
  vx_wstring wideText;
  pdf_rect rectValue;
  CPDW_Color colorValue;
  vx_array_tmpl<unsigned int> indexList;
  CJS_WideStringArray textList;
};

class Field : public CJS_EmbedObj {
 public:
  explicit Field(CJS_Object* object);
  ~Field() override;

  // Binds the object to a name, or to a widget of a field by a name that
  // ends in ".index"; false (nothing bound) for a name of neither form.
  // The object holds `document` either way.
  bool AttachField(Document* document, const vx_wstring& name);
  // "a.b.2" -> "a.b", 2; "a.0" and "a. 0 " -> "a", 0; otherwise the whole
  // name and -1.
  static void ParseFieldName(const std::wstring& name, std::wstring& fieldName, int& index);
  // The fields the name selects, in tree order; none for an empty name.
  static void GetFormFields(CRF_Document* document, const vx_wstring& name,
                            vx_array_tmpl<void*>& fields);
  void GetFormFields(const vx_wstring& name, vx_array_tmpl<void*>& fields);
  pdf_form_control* GetSmartFieldControl(pdf_form_field* field);
  static CRF_Widget* GetWidget(CRF_Document* document, pdf_form_control* control);
  static bool ValueIsOccur(pdf_form_field* field, vx_wstring text);

  static void UpdateFormField(CRF_Document* document, pdf_form_field* field, int bChangeMark,
                              int bResetAP, int bRefresh);
  static void UpdateFormControl(CRF_Document* document, pdf_form_control* control, int bChangeMark,
                                int bResetAP, int bRefresh);

  // Whether a script may change the named field now: the reader lets the
  // user fill, the document's permissions have a bit of `mask`, and no
  // signature or handwriting lock covers the name.
  static bool CanChange(CRF_Document* document, const vx_wstring& name, unsigned mask);

  // The appliers of value writes, at once or at replay.
  static void SetValue(CRF_Document* document, const vx_wstring& name, int controlIndex,
                       const CJS_WideStringArray& values);
  static void SetCurrentValueIndices(CRF_Document* document, const vx_wstring& name,
                                     int controlIndex, const vx_array_tmpl<unsigned int>& indices);
  static void SetDefaultValue(CRF_Document* document, const vx_wstring& name, int controlIndex,
                              const vx_wstring& value);
  // The appliers of the widget properties: every field the name selects,
  // the one widget of `controlIndex` or all widgets when it is below 0.
  // Each writes only what differs and refreshes only what changed.
  static void SetDisplay(CRF_Document* document, const vx_wstring& name, int controlIndex,
                         int display);
  static void SetHidden(CRF_Document* document, const vx_wstring& name, int controlIndex,
                        bool hidden);
  static void SetRect(CRF_Document* document, const vx_wstring& name, int controlIndex,
                      const pdf_rect& rect);
  static void SetBorderStyle(CRF_Document* document, const vx_wstring& name, int controlIndex,
                             const vx_string& style);
  static void SetLineWidth(CRF_Document* document, const vx_wstring& name, int controlIndex,
                           int width);
  // Colours and the highlight are reported, never written.
  static void SetFillColor(CRF_Document*, const vx_wstring&, int, const CPDW_Color&) {}
  static void SetStrokeColor(CRF_Document*, const vx_wstring&, int, const CPDW_Color&) {}
  static void SetTextColor(CRF_Document*, const vx_wstring&, int, const CPDW_Color&) {}
  static void SetHighlight(CRF_Document*, const vx_wstring&, int, const vx_string&) {}

  // Applies one delayed change to the document; ids without an applier
  // do nothing.
  static void DoDelay(CRF_Document* document, const CJS_DelayData* data);

  // Recording of delayed changes; false when the record could not be kept
  // (then the write fails).
  bool AddDelay_String(FIELD_PROP prop, const vx_string& value);
  bool AddDelay_Int(FIELD_PROP prop, int value);
  bool AddDelay_Bool(FIELD_PROP prop, bool value);
  bool AddDelay_WordArray(FIELD_PROP prop, const vx_array_tmpl<unsigned int>& value);
  bool AddDelay_WideString(FIELD_PROP prop, const vx_wstring& value);
  bool AddDelay_Color(FIELD_PROP prop, const CPDW_Color& value);
  bool AddDelay_Rect(FIELD_PROP prop, const pdf_rect& value);
  bool AddDelay_WideStringArray(FIELD_PROP prop, const CJS_WideStringArray& value);

  // The object's own delay switch; switching it off replays the changes
  // recorded under this name and widget index.
  void SetDelay(bool on);
  Document* GetJSDoc() const { return m_pJSDoc; }
  // The reader document again by its serial, and the Document's; false
  // once the document has closed (or the object was never attached).
  bool Refresh();
  const vx_wstring& GetName() const { return m_wsName; }
  int GetControlIndex() const { return m_nControlIndex; }
  void SetIsolate(v8::Isolate* isolate) { m_pIsolate = isolate; }

#define JS_FIELD_PROP(name) bool name(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring& error)
  JS_FIELD_PROP(alignment);
  JS_FIELD_PROP(borderStyle);
  JS_FIELD_PROP(buttonAlignX);
  JS_FIELD_PROP(buttonAlignY);
  JS_FIELD_PROP(buttonFitBounds);
  JS_FIELD_PROP(buttonPosition);
  JS_FIELD_PROP(buttonScaleHow);
  JS_FIELD_PROP(buttonScaleWhen);
  JS_FIELD_PROP(calcOrderIndex);
  JS_FIELD_PROP(charLimit);
  JS_FIELD_PROP(comb);
  JS_FIELD_PROP(commitOnSelChange);
  JS_FIELD_PROP(currentValueIndices);
  JS_FIELD_PROP(defaultStyle);
  JS_FIELD_PROP(defaultValue);
  JS_FIELD_PROP(doNotScroll);
  JS_FIELD_PROP(doNotSpellCheck);
  JS_FIELD_PROP(delay);
  JS_FIELD_PROP(display);
  JS_FIELD_PROP(doc);
  JS_FIELD_PROP(editable);
  JS_FIELD_PROP(exportValues);
  JS_FIELD_PROP(hidden);
  JS_FIELD_PROP(fileSelect);
  JS_FIELD_PROP(fillColor);
  JS_FIELD_PROP(lineWidth);
  JS_FIELD_PROP(highlight);
  JS_FIELD_PROP(multiline);
  JS_FIELD_PROP(multipleSelection);
  JS_FIELD_PROP(name);
  JS_FIELD_PROP(numItems);
  JS_FIELD_PROP(page);
  JS_FIELD_PROP(password);
  JS_FIELD_PROP(print);
  JS_FIELD_PROP(radiosInUnison);
  JS_FIELD_PROP(readonly);
  JS_FIELD_PROP(NA);
  JS_FIELD_PROP(allowEmpty);
  JS_FIELD_PROP(locked);
  JS_FIELD_PROP(rect);
  JS_FIELD_PROP(required);
  JS_FIELD_PROP(richText);
  JS_FIELD_PROP(richValue);
  JS_FIELD_PROP(rotation);
  JS_FIELD_PROP(strokeColor);
  JS_FIELD_PROP(style);
  JS_FIELD_PROP(submitName);
  JS_FIELD_PROP(textColor);
  JS_FIELD_PROP(textFont);
  JS_FIELD_PROP(textSize);
  JS_FIELD_PROP(type);
  JS_FIELD_PROP(userName);
  JS_FIELD_PROP(value);
  JS_FIELD_PROP(valueAsString);
  JS_FIELD_PROP(source);
#undef JS_FIELD_PROP

#define JS_FIELD_METHOD(name) \
  bool name(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result, vx_wstring& error)
  JS_FIELD_METHOD(browseForFileToSubmit);
  JS_FIELD_METHOD(buttonGetCaption);
  JS_FIELD_METHOD(buttonGetIcon);
  JS_FIELD_METHOD(buttonImportIcon);
  JS_FIELD_METHOD(buttonSetCaption);
  JS_FIELD_METHOD(buttonSetIcon);
  JS_FIELD_METHOD(checkThisBox);
  JS_FIELD_METHOD(clearItems);
  JS_FIELD_METHOD(defaultIsChecked);
  JS_FIELD_METHOD(deleteItemAt);
  JS_FIELD_METHOD(getArray);
  JS_FIELD_METHOD(getItemAt);
  JS_FIELD_METHOD(getLock);
  JS_FIELD_METHOD(insertItemAt);
  JS_FIELD_METHOD(isBoxChecked);
  JS_FIELD_METHOD(isDefaultChecked);
  JS_FIELD_METHOD(setAction);
  JS_FIELD_METHOD(setFocus);
  JS_FIELD_METHOD(setItems);
  JS_FIELD_METHOD(setLock);
  JS_FIELD_METHOD(signatureGetModifications);
  JS_FIELD_METHOD(signatureGetSeedValue);
  JS_FIELD_METHOD(signatureInfo);
  JS_FIELD_METHOD(signatureSetSeedValue);
  JS_FIELD_METHOD(signatureSign);
  JS_FIELD_METHOD(signatureValidate);
  JS_FIELD_METHOD(setNA);
  JS_FIELD_METHOD(setTips);
  JS_FIELD_METHOD(getDSName);
#undef JS_FIELD_METHOD

 private:
  // The first field the bound name selects; null for none.
  pdf_form_field* FirstField();
  // The widget control the reads use (GetSmartFieldControl of the first
  // field); null when there is none.
  pdf_form_control* ReadControl();
  // Whether a script may change the bound name now.
  bool Writable() const;
  bool AddDelay(CJS_DelayData* data);
  // The option properties' common paths.
  bool FlagProperty(CJS_PropValue& value, uint32_t mask, std::initializer_list<int> kinds,
                    int prop);
  template <class Read>
  bool ControlIntProperty(CJS_PropValue& value, std::initializer_list<int> kinds, FIELD_PROP prop,
                          Read read);

  // Held (CJS_EmbedObj::Hold): it lives as long as this object does.
  Document* m_pJSDoc;
  // As Refresh found it before the member now running.
  CRF_Document* m_pDocument;
  unsigned long long m_nDocSerial;
  vx_wstring m_wsName;
  int m_nControlIndex;
  int m_bWritable;
  int m_bDelayOn;
  v8::Isolate* m_pIsolate;
  // Set once a binding succeeded; an unbound object selects nothing.
  bool m_bBound;
};

class CJS_Field : public CJS_Object {
 public:
  explicit CJS_Field(v8::Local<v8::Object> object) : CJS_Object(object) {}
  bool InitInstance(IRF_JSContext* cc) override;
  // The field's reader document is still open.
  bool CheckObject() override;

  DECLARE_JS_CLASS(CJS_Field);
  JS_STATIC_PROP(alignment, Field);
  JS_STATIC_PROP(borderStyle, Field);
  JS_STATIC_PROP(buttonAlignX, Field);
  JS_STATIC_PROP(buttonAlignY, Field);
  JS_STATIC_PROP(buttonFitBounds, Field);
  JS_STATIC_PROP(buttonPosition, Field);
  JS_STATIC_PROP(buttonScaleHow, Field);
  JS_STATIC_PROP(buttonScaleWhen, Field);
  JS_STATIC_PROP(calcOrderIndex, Field);
  JS_STATIC_PROP(charLimit, Field);
  JS_STATIC_PROP(comb, Field);
  JS_STATIC_PROP(commitOnSelChange, Field);
  JS_STATIC_PROP(currentValueIndices, Field);
  JS_STATIC_PROP(defaultStyle, Field);
  JS_STATIC_PROP(defaultValue, Field);
  JS_STATIC_PROP(doNotScroll, Field);
  JS_STATIC_PROP(doNotSpellCheck, Field);
  JS_STATIC_PROP(delay, Field);
  JS_STATIC_PROP(display, Field);
  JS_STATIC_PROP(doc, Field);
  JS_STATIC_PROP(editable, Field);
  JS_STATIC_PROP(exportValues, Field);
  JS_STATIC_PROP(hidden, Field);
  JS_STATIC_PROP(fileSelect, Field);
  JS_STATIC_PROP(fillColor, Field);
  JS_STATIC_PROP(lineWidth, Field);
  JS_STATIC_PROP(highlight, Field);
  JS_STATIC_PROP(multiline, Field);
  JS_STATIC_PROP(multipleSelection, Field);
  JS_STATIC_PROP(name, Field);
  JS_STATIC_PROP(numItems, Field);
  JS_STATIC_PROP(page, Field);
  JS_STATIC_PROP(password, Field);
  JS_STATIC_PROP(print, Field);
  JS_STATIC_PROP(radiosInUnison, Field);
  JS_STATIC_PROP(readonly, Field);
  JS_STATIC_PROP(NA, Field);
  JS_STATIC_PROP(allowEmpty, Field);
  JS_STATIC_PROP(locked, Field);
  JS_STATIC_PROP(rect, Field);
  JS_STATIC_PROP(required, Field);
  JS_STATIC_PROP(richText, Field);
  JS_STATIC_PROP(richValue, Field);
  JS_STATIC_PROP(rotation, Field);
  JS_STATIC_PROP(strokeColor, Field);
  JS_STATIC_PROP(style, Field);
  JS_STATIC_PROP(submitName, Field);
  JS_STATIC_PROP(textColor, Field);
  JS_STATIC_PROP(textFont, Field);
  JS_STATIC_PROP(textSize, Field);
  JS_STATIC_PROP(type, Field);
  JS_STATIC_PROP(userName, Field);
  JS_STATIC_PROP(value, Field);
  JS_STATIC_PROP(valueAsString, Field);
  JS_STATIC_PROP(source, Field);
  JS_STATIC_METHOD(browseForFileToSubmit, Field);
  JS_STATIC_METHOD(buttonGetCaption, Field);
  JS_STATIC_METHOD(buttonGetIcon, Field);
  JS_STATIC_METHOD(buttonImportIcon, Field);
  JS_STATIC_METHOD(buttonSetCaption, Field);
  JS_STATIC_METHOD(buttonSetIcon, Field);
  JS_STATIC_METHOD(checkThisBox, Field);
  JS_STATIC_METHOD(clearItems, Field);
  JS_STATIC_METHOD(defaultIsChecked, Field);
  JS_STATIC_METHOD(deleteItemAt, Field);
  JS_STATIC_METHOD(getArray, Field);
  JS_STATIC_METHOD(getItemAt, Field);
  JS_STATIC_METHOD(getLock, Field);
  JS_STATIC_METHOD(insertItemAt, Field);
  JS_STATIC_METHOD(isBoxChecked, Field);
  JS_STATIC_METHOD(isDefaultChecked, Field);
  JS_STATIC_METHOD(setAction, Field);
  JS_STATIC_METHOD(setFocus, Field);
  JS_STATIC_METHOD(setItems, Field);
  JS_STATIC_METHOD(setLock, Field);
  JS_STATIC_METHOD(signatureGetModifications, Field);
  JS_STATIC_METHOD(signatureGetSeedValue, Field);
  JS_STATIC_METHOD(signatureInfo, Field);
  JS_STATIC_METHOD(signatureSetSeedValue, Field);
  JS_STATIC_METHOD(signatureSign, Field);
  JS_STATIC_METHOD(signatureValidate, Field);
  JS_STATIC_METHOD(setNA, Field);
  JS_STATIC_METHOD(setTips, Field);
  JS_STATIC_METHOD(getDSName, Field);
};

#endif  // JS_FIELD_H
