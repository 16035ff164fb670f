// The event a context's next script runs in: its id, the field (or other
// object) it concerns, the keystroke details and the caller's own variables
// (value, change text, selection, accept flag), which the script's `event`
// object reads and writes in place so that the caller sees the changes
// after the run. The caller keeps those variables alive until it has read
// them back; where an event gives none, the state answers scratch values
// of its own that nobody reads back.
#ifndef JS_EVENTHANDLER_H
#define JS_EVENTHANDLER_H

#include "vx/vx_string.h"

class CJS_Context;
class CJS_EmbedObj;
class CRF_Annot;
class CRF_Document;
class pdf_bookmark;
class pdf_form_field;

enum JS_EVENT_T : int {
  JET_UNKNOWN = 0,
  JET_APP_INIT = 1,
  JET_DOC_OPEN,
  JET_DOC_WILLPRINT,
  JET_DOC_DIDPRINT,
  JET_DOC_WILLSAVE,
  JET_DOC_DIDSAVE,
  JET_DOC_WILLCLOSE,
  JET_PAGE_OPEN,
  JET_PAGE_CLOSE,
  JET_PAGE_INVIEW,
  JET_PAGE_OUTVIEW,
  JET_FIELD_MOUSEDOWN,
  JET_FIELD_MOUSEUP,
  JET_FIELD_MOUSEENTER,
  JET_FIELD_MOUSEEXIT,
  JET_FIELD_FOCUS,
  JET_FIELD_BLUR,
  JET_FIELD_KEYSTROKE,
  JET_FIELD_VALIDATE,
  JET_FIELD_CALCULATE,
  JET_FIELD_FORMAT,
  JET_FIELD_LOGICALCONTROL,
  JET_FIELD_LOGICALVERIFY,
  JET_SCREEN_FOCUS,
  JET_SCREEN_BLUR,
  JET_SCREEN_OPEN,
  JET_SCREEN_CLOSE,
  JET_SCREEN_MOUSEDOWN,
  JET_SCREEN_MOUSEUP,
  JET_SCREEN_MOUSEENTER,
  JET_SCREEN_MOUSEEXIT,
  JET_SCREEN_INVIEW,
  JET_SCREEN_OUTVIEW,
  JET_BATCH_EXEC,
  JET_MENU_EXEC,
  JET_CONSOLE_EXEC,
  JET_EXTERNAL_EXEC,
  JET_BOOKMARK_MOUSEUP,
  JET_LINK_MOUSEUP
};

class CJS_EventHandler {
 public:
  explicit CJS_EventHandler(CJS_Context* context);
  virtual ~CJS_EventHandler() {}

  // ---- event operations: each resets the state, then stores its event.
  void OnApp_Init();
  void Initial(JS_EVENT_T id);
  void OnDoc_Open(CRF_Document* document, const vx_wstring& name);
  void OnDoc_WillPrint(CRF_Document* document);
  void OnDoc_DidPrint(CRF_Document* document);
  void OnDoc_WillSave(CRF_Document* document);
  void OnDoc_DidSave(CRF_Document* document);
  void OnDoc_WillClose(CRF_Document* document);
  void OnDoc_LogicalControl(CRF_Document* document, pdf_form_field* field);
  void OnDoc_LogicalVerify(CRF_Document* document, pdf_form_field* field);
  void OnPage_Open(CRF_Document* document);
  void OnPage_Close(CRF_Document* document);
  void OnPage_InView(CRF_Document* document);
  void OnPage_OutView(CRF_Document* document);
  void OnField_MouseDown(bool modifier, bool shift, pdf_form_field* target);
  void OnField_MouseEnter(bool modifier, bool shift, pdf_form_field* target);
  void OnField_MouseExit(bool modifier, bool shift, pdf_form_field* target);
  void OnField_MouseUp(bool modifier, bool shift, pdf_form_field* target, vx_wstring* value);
  void OnField_Focus(bool modifier, bool shift, pdf_form_field* target, vx_wstring* value);
  void OnField_Blur(bool modifier, bool shift, pdf_form_field* target, vx_wstring* value);
  // A value change: reported as "Blur".
  void OnField_Change(pdf_form_field* target, vx_wstring* value);
  void OnField_Keystroke(vx_wstring* change, const vx_wstring& changeEx, bool keyDown,
                         bool modifier, int* selEnd, int* selStart, bool shift,
                         pdf_form_field* target, vx_wstring* value, bool willCommit, bool fieldFull,
                         bool* rc);
  void OnField_Validate(vx_wstring* change, const vx_wstring& changeEx, bool keyDown, bool modifier,
                        bool shift, pdf_form_field* target, vx_wstring* value, bool* rc);
  void OnField_Calculate(pdf_form_field* source, pdf_form_field* target, vx_wstring* value,
                         bool* rc);
  void OnField_Format(pdf_form_field* target, vx_wstring* value);
  void OnScreen_Focus(bool modifier, bool shift, CRF_Annot* screen);
  void OnScreen_Blur(bool modifier, bool shift, CRF_Annot* screen);
  void OnScreen_Open(bool modifier, bool shift, CRF_Annot* screen);
  void OnScreen_Close(bool modifier, bool shift, CRF_Annot* screen);
  void OnScreen_MouseDown(bool modifier, bool shift, CRF_Annot* screen);
  void OnScreen_MouseUp(bool modifier, bool shift, CRF_Annot* screen);
  void OnScreen_MouseEnter(bool modifier, bool shift, CRF_Annot* screen);
  void OnScreen_MouseExit(bool modifier, bool shift, CRF_Annot* screen);
  void OnScreen_InView(bool modifier, bool shift, CRF_Annot* screen);
  void OnScreen_OutView(bool modifier, bool shift, CRF_Annot* screen);
  void OnBookmark_MouseUp(pdf_bookmark* bookmark);
  void OnLink_MouseUp(CRF_Document* document);
  void OnMenu_Exec(CRF_Document* document, const vx_wstring& name);
  void OnBatchExec(CRF_Document* document);
  void OnConsole_Exec();
  void OnExternal_Exec();

  // The job is over: the event no longer applies.
  void Destroy() { m_bValid = false; }
  bool IsValid() const { return m_bValid; }

  // ---- accessors
  // The event's name and type ("Keystroke", "Field"); empty for id 0 and
  // any id outside the table.
  const wchar_t* Name() const;
  const wchar_t* Type() const;
  // The caller's change text when the event gave one, else scratch.
  vx_wstring& Change();
  vx_wstring ChangeEx() const { return m_WideStrChangeEx; }
  int CommitKey() const { return m_nCommitKey; }
  bool FieldFull() const { return m_bFieldFull; }
  bool KeyDown() const { return m_bKeyDown; }
  bool Modifier() const { return m_bModifier; }
  bool Shift() const { return m_bShift; }
  bool WillCommit() const { return m_bWillCommit; }
  // The caller's accept flag after Keystroke, Validate and Calculate, else
  // scratch (false after each event).
  bool& Rc();
  int& SelEnd();
  int& SelStart();
  // The caller's value text; null when the event has none.
  vx_wstring* Value() { return m_pValue; }
  vx_wstring TargetName() const { return m_strTargetName; }
  vx_wstring SourceName() const { return m_strSourceName; }
  // New script field objects (their native Field) for the source or the
  // target field, bound to the event's document or the context's; null
  // while the Document or Field class is not registered.
  CJS_EmbedObj* Source();
  CJS_EmbedObj* Target_Field();

  JS_EVENT_T EventType() const { return m_eEventType; }
  CJS_Context* GetJSContext() const { return m_pJSContext; }
  CRF_Document* GetTargetDocument() const { return m_pTargetDoc; }
  pdf_bookmark* GetBookmark() const { return m_pTargetBookMark; }
  CRF_Annot* GetScreen() const { return m_pTargetAnnot; }

  // How a new native Field is bound to a Document native and a field name;
  // the Field class installs it when it registers.
  typedef bool (*FieldAttachFunc)(CJS_EmbedObj* field, CJS_EmbedObj* document,
                                  const vx_wstring& name);
  static void SetFieldAttach(FieldAttachFunc attach);

 private:
  CJS_EventHandler(const CJS_EventHandler&) = delete;
  CJS_EventHandler& operator=(const CJS_EventHandler&) = delete;

  void Reset(JS_EVENT_T id);
  void SetField(pdf_form_field* target);
  void SetFieldMouse(JS_EVENT_T id, bool modifier, bool shift, pdf_form_field* target);
  void SetScreen(JS_EVENT_T id, bool modifier, bool shift, CRF_Annot* screen);
  CJS_EmbedObj* MakeField(const vx_wstring& name);

  CJS_Context* m_pJSContext;
  JS_EVENT_T m_eEventType;
  bool m_bValid;
  vx_wstring m_strTargetName;
  vx_wstring m_strSourceName;
  vx_wstring* m_pWideStrChange;
  vx_wstring m_WideStrChangeDu;
  vx_wstring m_WideStrChangeEx;
  int m_nCommitKey;
  bool m_bKeyDown;
  bool m_bModifier;
  bool m_bShift;
  int* m_pISelEnd;
  int m_nSelEndDu;
  int* m_pISelStart;
  int m_nSelStartDu;
  bool m_bWillCommit;
  vx_wstring* m_pValue;
  bool m_bFieldFull;
  bool* m_pbRc;
  bool m_bRcDu;
  pdf_bookmark* m_pTargetBookMark;
  CRF_Document* m_pTargetDoc;
  CRF_Annot* m_pTargetAnnot;
};

#endif  // JS_EVENTHANDLER_H
