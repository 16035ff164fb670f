#include "Javascript_v8_3_27/src/JS_EventHandler.h"

#include "Javascript_v8_3_27/src/Document.h"
#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Object.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "Javascript_v8_3_27/src/rf_v8.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_system.h"

namespace {

struct event_name {
  const wchar_t* name;
  const wchar_t* type;
};

// Indexed by id; a value change reports as "Blur".
const event_name kEvents[] = {
    {L"", L""},
    {L"Init", L"App"},
    {L"Open", L"Doc"},
    {L"WillPrint", L"Doc"},
    {L"DidPrint", L"Doc"},
    {L"WillSave", L"Doc"},
    {L"DidSave", L"Doc"},
    {L"WillClose", L"Doc"},
    {L"Open", L"Page"},
    {L"Close", L"Page"},
    {L"InView", L"Page"},
    {L"OutView", L"Page"},
    {L"Mouse Down", L"Field"},
    {L"Mouse Up", L"Field"},
    {L"Mouse Enter", L"Field"},
    {L"Mouse Exit", L"Field"},
    {L"Focus", L"Field"},
    {L"Blur", L"Field"},
    {L"Keystroke", L"Field"},
    {L"Validate", L"Field"},
    {L"Calculate", L"Field"},
    {L"Format", L"Field"},
    {L"LogicalControl", L"Field"},
    {L"LogicalVerify", L"Field"},
    {L"Focus", L"Screen"},
    {L"Blur", L"Screen"},
    {L"Open", L"Screen"},
    {L"Close", L"Screen"},
    {L"Mouse Down", L"Screen"},
    {L"Mouse Up", L"Screen"},
    {L"Mouse Enter", L"Screen"},
    {L"Mouse Exit", L"Screen"},
    {L"InView", L"Screen"},
    {L"OutView", L"Screen"},
    {L"Exec", L"Batch"},
    {L"Exec", L"Menu"},
    {L"Exec", L"Console"},
    {L"Exec", L"External"},
    {L"Mouse Up", L"BookMark"},
    {L"Mouse Up", L"Link"},
};

const event_name& Entry(JS_EVENT_T id) {
  int index = static_cast<int>(id);
  if (index < 1 || index >= static_cast<int>(sizeof(kEvents) / sizeof(kEvents[0])))
    return kEvents[0];
  return kEvents[index];
}

CJS_EventHandler::FieldAttachFunc g_FieldAttach = nullptr;

}  // namespace

CJS_EventHandler::CJS_EventHandler(CJS_Context* context) : m_pJSContext(context) {
  Reset(JET_UNKNOWN);
  m_bValid = false;
}

void CJS_EventHandler::SetFieldAttach(FieldAttachFunc attach) { g_FieldAttach = attach; }

void CJS_EventHandler::Reset(JS_EVENT_T id) {
  m_eEventType = id;
  m_bValid = true;
  m_strTargetName.Empty();
  m_strSourceName.Empty();
  m_pWideStrChange = nullptr;
  m_WideStrChangeDu.Empty();
  m_WideStrChangeEx.Empty();
  m_nCommitKey = -1;
  m_bKeyDown = false;
  m_bModifier = false;
  m_bShift = false;
  m_pISelEnd = nullptr;
  m_nSelEndDu = 0;
  m_pISelStart = nullptr;
  m_nSelStartDu = 0;
  m_bWillCommit = false;
  m_pValue = nullptr;
  m_bFieldFull = false;
  m_pbRc = nullptr;
  m_bRcDu = false;
  m_pTargetBookMark = nullptr;
  m_pTargetDoc = nullptr;
  m_pTargetAnnot = nullptr;
}

// The form layer always names the field; a missing one leaves the target
// name empty rather than stopping the reader with its unsaved data.
void CJS_EventHandler::SetField(pdf_form_field* target) {
  if (target) m_strTargetName = target->GetFullName();
}

void CJS_EventHandler::SetFieldMouse(JS_EVENT_T id, bool modifier, bool shift,
                                     pdf_form_field* target) {
  Reset(id);
  m_bModifier = modifier;
  m_bShift = shift;
  SetField(target);
}

void CJS_EventHandler::SetScreen(JS_EVENT_T id, bool modifier, bool shift, CRF_Annot* screen) {
  Reset(id);
  m_bModifier = modifier;
  m_bShift = shift;
  m_pTargetAnnot = screen;
}

void CJS_EventHandler::OnApp_Init() { Reset(JET_APP_INIT); }
void CJS_EventHandler::Initial(JS_EVENT_T id) { Reset(id); }

void CJS_EventHandler::OnDoc_Open(CRF_Document* document, const vx_wstring& name) {
  Reset(JET_DOC_OPEN);
  m_pTargetDoc = document;
  m_strTargetName = name;
}
void CJS_EventHandler::OnDoc_WillPrint(CRF_Document* document) {
  Reset(JET_DOC_WILLPRINT);
  m_pTargetDoc = document;
}
void CJS_EventHandler::OnDoc_DidPrint(CRF_Document* document) {
  Reset(JET_DOC_DIDPRINT);
  m_pTargetDoc = document;
}
void CJS_EventHandler::OnDoc_WillSave(CRF_Document* document) {
  Reset(JET_DOC_WILLSAVE);
  m_pTargetDoc = document;
}
void CJS_EventHandler::OnDoc_DidSave(CRF_Document* document) {
  Reset(JET_DOC_DIDSAVE);
  m_pTargetDoc = document;
}
void CJS_EventHandler::OnDoc_WillClose(CRF_Document* document) {
  Reset(JET_DOC_WILLCLOSE);
  m_pTargetDoc = document;
}
void CJS_EventHandler::OnDoc_LogicalControl(CRF_Document* document, pdf_form_field* field) {
  Reset(JET_FIELD_LOGICALCONTROL);
  m_pTargetDoc = document;
  SetField(field);
}
void CJS_EventHandler::OnDoc_LogicalVerify(CRF_Document* document, pdf_form_field* field) {
  Reset(JET_FIELD_LOGICALVERIFY);
  m_pTargetDoc = document;
  SetField(field);
}
void CJS_EventHandler::OnPage_Open(CRF_Document* document) {
  Reset(JET_PAGE_OPEN);
  m_pTargetDoc = document;
}
void CJS_EventHandler::OnPage_Close(CRF_Document* document) {
  Reset(JET_PAGE_CLOSE);
  m_pTargetDoc = document;
}
void CJS_EventHandler::OnPage_InView(CRF_Document* document) {
  Reset(JET_PAGE_INVIEW);
  m_pTargetDoc = document;
}
void CJS_EventHandler::OnPage_OutView(CRF_Document* document) {
  Reset(JET_PAGE_OUTVIEW);
  m_pTargetDoc = document;
}

void CJS_EventHandler::OnField_MouseDown(bool modifier, bool shift, pdf_form_field* target) {
  SetFieldMouse(JET_FIELD_MOUSEDOWN, modifier, shift, target);
}
void CJS_EventHandler::OnField_MouseEnter(bool modifier, bool shift, pdf_form_field* target) {
  SetFieldMouse(JET_FIELD_MOUSEENTER, modifier, shift, target);
}
void CJS_EventHandler::OnField_MouseExit(bool modifier, bool shift, pdf_form_field* target) {
  SetFieldMouse(JET_FIELD_MOUSEEXIT, modifier, shift, target);
}
void CJS_EventHandler::OnField_MouseUp(bool modifier, bool shift, pdf_form_field* target,
                                       vx_wstring* value) {
  SetFieldMouse(JET_FIELD_MOUSEUP, modifier, shift, target);
  m_pValue = value;
}
void CJS_EventHandler::OnField_Focus(bool modifier, bool shift, pdf_form_field* target,
                                     vx_wstring* value) {
  SetFieldMouse(JET_FIELD_FOCUS, modifier, shift, target);
  m_pValue = value;
}
void CJS_EventHandler::OnField_Blur(bool modifier, bool shift, pdf_form_field* target,
                                    vx_wstring* value) {
  SetFieldMouse(JET_FIELD_BLUR, modifier, shift, target);
  m_pValue = value;
}
void CJS_EventHandler::OnField_Change(pdf_form_field* target, vx_wstring* value) {
  Reset(JET_FIELD_BLUR);
  SetField(target);
  m_pValue = value;
}

void CJS_EventHandler::OnField_Keystroke(vx_wstring* change, const vx_wstring& changeEx,
                                         bool keyDown, bool modifier, int* selEnd, int* selStart,
                                         bool shift, pdf_form_field* target, vx_wstring* value,
                                         bool willCommit, bool fieldFull, bool* rc) {
  Reset(JET_FIELD_KEYSTROKE);
  m_nCommitKey = 0;
  m_pWideStrChange = change;
  m_WideStrChangeEx = changeEx;
  m_bKeyDown = keyDown;
  m_bModifier = modifier;
  m_pISelEnd = selEnd;
  m_pISelStart = selStart;
  m_bShift = shift;
  SetField(target);
  m_pValue = value;
  m_bWillCommit = willCommit;
  m_pbRc = rc;
  m_bFieldFull = fieldFull;
}

void CJS_EventHandler::OnField_Validate(vx_wstring* change, const vx_wstring& changeEx,
                                        bool keyDown, bool modifier, bool shift,
                                        pdf_form_field* target, vx_wstring* value, bool* rc) {
  Reset(JET_FIELD_VALIDATE);
  m_pWideStrChange = change;
  m_WideStrChangeEx = changeEx;
  m_bKeyDown = keyDown;
  m_bModifier = modifier;
  m_bShift = shift;
  SetField(target);
  m_pValue = value;
  m_pbRc = rc;
}

void CJS_EventHandler::OnField_Calculate(pdf_form_field* source, pdf_form_field* target,
                                         vx_wstring* value, bool* rc) {
  Reset(JET_FIELD_CALCULATE);
  if (source) m_strSourceName = source->GetFullName();
  SetField(target);
  m_pValue = value;
  m_pbRc = rc;
}

void CJS_EventHandler::OnField_Format(pdf_form_field* target, vx_wstring* value) {
  Reset(JET_FIELD_FORMAT);
  m_nCommitKey = 0;
  SetField(target);
  m_pValue = value;
  m_bWillCommit = false;
}

void CJS_EventHandler::OnScreen_Focus(bool modifier, bool shift, CRF_Annot* screen) {
  SetScreen(JET_SCREEN_FOCUS, modifier, shift, screen);
}
void CJS_EventHandler::OnScreen_Blur(bool modifier, bool shift, CRF_Annot* screen) {
  SetScreen(JET_SCREEN_BLUR, modifier, shift, screen);
}
void CJS_EventHandler::OnScreen_Open(bool modifier, bool shift, CRF_Annot* screen) {
  SetScreen(JET_SCREEN_OPEN, modifier, shift, screen);
}
void CJS_EventHandler::OnScreen_Close(bool modifier, bool shift, CRF_Annot* screen) {
  SetScreen(JET_SCREEN_CLOSE, modifier, shift, screen);
}
void CJS_EventHandler::OnScreen_MouseDown(bool modifier, bool shift, CRF_Annot* screen) {
  SetScreen(JET_SCREEN_MOUSEDOWN, modifier, shift, screen);
}
void CJS_EventHandler::OnScreen_MouseUp(bool modifier, bool shift, CRF_Annot* screen) {
  SetScreen(JET_SCREEN_MOUSEUP, modifier, shift, screen);
}
void CJS_EventHandler::OnScreen_MouseEnter(bool modifier, bool shift, CRF_Annot* screen) {
  SetScreen(JET_SCREEN_MOUSEENTER, modifier, shift, screen);
}
void CJS_EventHandler::OnScreen_MouseExit(bool modifier, bool shift, CRF_Annot* screen) {
  SetScreen(JET_SCREEN_MOUSEEXIT, modifier, shift, screen);
}
void CJS_EventHandler::OnScreen_InView(bool modifier, bool shift, CRF_Annot* screen) {
  SetScreen(JET_SCREEN_INVIEW, modifier, shift, screen);
}
void CJS_EventHandler::OnScreen_OutView(bool modifier, bool shift, CRF_Annot* screen) {
  SetScreen(JET_SCREEN_OUTVIEW, modifier, shift, screen);
}

void CJS_EventHandler::OnBookmark_MouseUp(pdf_bookmark* bookmark) {
  Reset(JET_BOOKMARK_MOUSEUP);
  m_pTargetBookMark = bookmark;
}
void CJS_EventHandler::OnLink_MouseUp(CRF_Document* document) {
  Reset(JET_LINK_MOUSEUP);
  m_pTargetDoc = document;
}
void CJS_EventHandler::OnMenu_Exec(CRF_Document* document, const vx_wstring& name) {
  Reset(JET_MENU_EXEC);
  m_pTargetDoc = document;
  m_strTargetName = name;
}
void CJS_EventHandler::OnBatchExec(CRF_Document* document) {
  Reset(JET_BATCH_EXEC);
  m_pTargetDoc = document;
}
void CJS_EventHandler::OnConsole_Exec() { Reset(JET_CONSOLE_EXEC); }
void CJS_EventHandler::OnExternal_Exec() { Reset(JET_EXTERNAL_EXEC); }

const wchar_t* CJS_EventHandler::Name() const { return Entry(m_eEventType).name; }

const wchar_t* CJS_EventHandler::Type() const { return Entry(m_eEventType).type; }

vx_wstring& CJS_EventHandler::Change() {
  return m_pWideStrChange ? *m_pWideStrChange : m_WideStrChangeDu;
}

bool& CJS_EventHandler::Rc() { return m_pbRc ? *m_pbRc : m_bRcDu; }

int& CJS_EventHandler::SelEnd() { return m_pISelEnd ? *m_pISelEnd : m_nSelEndDu; }

int& CJS_EventHandler::SelStart() { return m_pISelStart ? *m_pISelStart : m_nSelStartDu; }

CJS_EmbedObj* CJS_EventHandler::Source() { return MakeField(m_strSourceName); }

CJS_EmbedObj* CJS_EventHandler::Target_Field() { return MakeField(m_strTargetName); }

// Runs inside a member call (engine lock, handle scope, context entered).
// Each call makes a new pair; the binding frees them when no script
// reaches them any more.
CJS_EmbedObj* CJS_EventHandler::MakeField(const vx_wstring& name) {
  VX_ASSERT(m_pJSContext != nullptr);
  CJS_Runtime* runtime = m_pJSContext->GetJSRuntime();
  if (!runtime || !g_FieldAttach) return nullptr;
  v8::Isolate* isolate = runtime->GetIsolate();
  int documentId = JS_GetObjDefnID(isolate, L"Document");
  int fieldId = JS_GetObjDefnID(isolate, L"Field");
  // Never a plain object: without both classes there is no field object.
  if (documentId < 0 || fieldId < 0) return nullptr;
  v8::Local<v8::Object> documentObject = JS_NewFxDynamicObj(isolate, m_pJSContext, documentId);
  v8::Local<v8::Object> fieldObject = JS_NewFxDynamicObj(isolate, m_pJSContext, fieldId);
  VX_ASSERT(!documentObject.IsEmpty() && !fieldObject.IsEmpty());
  CJS_Object* jsDocument = static_cast<CJS_Object*>(JS_GetPrivate(documentObject));
  CJS_Object* jsField = static_cast<CJS_Object*>(JS_GetPrivate(fieldObject));
  VX_ASSERT(jsDocument != nullptr && jsField != nullptr);
  Document* document = static_cast<Document*>(jsDocument->GetEmbedObject());
  VX_ASSERT(document != nullptr);
  document->AttachDoc(m_pTargetDoc ? m_pTargetDoc : m_pJSContext->GetReaderDocument());
  CJS_EmbedObj* field = jsField->GetEmbedObject();
  VX_ASSERT(field != nullptr);
  // An empty name, or one no field has, leaves the object unbound.
  g_FieldAttach(field, document, name);
  return field;
}
