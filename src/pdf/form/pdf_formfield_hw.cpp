// Handwriting values of text fields, with the field locks they set.
#include <string.h>

#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_sigfield.h"
#include "vx/vx_dib.h"
#include "vx/vx_memory.h"

namespace {

// The own V (DV) as a handwriting stream, or null.
pdf_stream* HandwritingStream(const pdf_dictionary* dict, const char* key) {
  pdf_object* v = dict ? dict->GetElementValue(key) : nullptr;
  if (!v || v->GetType() != PDFOBJ_STREAM) return nullptr;
  pdf_stream* stream = (pdf_stream*)v;
  return stream->GetDict() && stream->GetDict()->GetBoolean("HW") ? stream : nullptr;
}

}  // namespace

VX_BOOL pdf_form_field::IsFieldValueHW() const {
  return HandwritingStream(m_pDict, "V") != nullptr;
}

vx_string pdf_form_field::GetFieldValueHWFormat() const {
  pdf_object* v = m_pDict ? m_pDict->GetElementValue("V") : nullptr;
  if (!v || v->GetType() != PDFOBJ_STREAM || !v->GetDict()) return vx_string();
  return v->GetDict()->GetString("HWFormat");
}

VX_BOOL pdf_form_field::InternalSetHWObjectValue(pdf_object* object, VX_BOOL bDefault, int notify) {
  if (!m_pDict) return FALSE;
  pdf_form_notify* notifier = Notifier(notify);
  vx_wstring announced;
  if (notifier && notifier->BeforeValueChange(this, announced) < 0) return FALSE;
  const char* key = bDefault ? "DV" : "V";
  if (!object) {
    m_pDict->RemoveAt(key);
  } else if (object->GetObjNum() != 0) {
    m_pDict->SetAtReference(key, m_pForm ? m_pForm->GetDocument() : nullptr, object->GetObjNum());
  } else {
    m_pDict->SetAt(key, object);
  }
  // Before anyone is told: lock checks keep which fields hold handwriting.
  if (!bDefault) PDF_NoteHandwritingChange();
  if (!bDefault) RefreshAP();
  if (notifier) notifier->AfterValueChange(this);
  return TRUE;
}

VX_BOOL pdf_form_field::SetFieldHWBase64Value(const vx_string& data, const vx_string& time,
                                              int notify) {
  pdf_document* doc = m_pForm ? m_pForm->GetDocument() : nullptr;
  if (!m_pDict || !doc) return FALSE;
  VX_BOOL had_handwriting = IsFieldValueHW();
  // Asked first, so that a refusal leaves no orphan stream in the document.
  pdf_form_notify* notifier = Notifier(notify);
  vx_wstring announced;
  if (notifier && notifier->BeforeValueChange(this, announced) < 0) return FALSE;
  uint32_t size = (uint32_t)data.GetLength();
  unsigned char* bytes = (unsigned char*)VX_AllocMemory(size ? size : 1);
  if (!bytes) return FALSE;
  if (size) memcpy(bytes, data.c_str(), size);
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtBoolean("HW", TRUE);
  dict->SetAtName("HWFormat", "Base64");
  dict->SetAtString("M", time);
  pdf_stream* stream = new pdf_stream(bytes, size, dict);
  doc->AddIndirectObject(stream);
  StoreHWStream(stream, had_handwriting);
  if (notifier) notifier->AfterValueChange(this);
  return TRUE;
}

void pdf_form_field::StoreHWStream(pdf_stream* stream, VX_BOOL had_handwriting) {
  // The earlier value's lock is undone while its PrevReadonly is still
  // there, so fields read-only before it stay so.
  pdf_handwriting_field hw(m_pDict);
  if (had_handwriting) hw.UnlockFields(m_pForm);
  InternalSetHWObjectValue(stream, FALSE, 0);
  vx_objectarray_tmpl<vx_wstring> prev_readonly;
  hw.LockFields(m_pForm, prev_readonly);
  hw.SetSignaturePrevReadOnly(prev_readonly);
}

VX_BOOL pdf_form_field::SetFieldHWValue(const vx_dib_source* bitmap, float hdpi, float vdpi,
                                        const vx_string& time, int notify) {
  pdf_document* doc = m_pForm ? m_pForm->GetDocument() : nullptr;
  if (!m_pDict || !doc || !bitmap) return FALSE;
  VX_BOOL had_handwriting = IsFieldValueHW();
  pdf_form_notify* notifier = Notifier(notify);
  vx_wstring announced;
  if (notifier && notifier->BeforeValueChange(this, announced) < 0) return FALSE;
  pdf_image image(doc);
  if (image.SetImage(bitmap, 0) != PDF_IMAGEWRITE_OK || !image.GetStream()) return FALSE;
  pdf_stream* stream = image.GetStream();
  pdf_dictionary* dict = stream->GetDict();
  dict->SetAtBoolean("HW", TRUE);
  dict->SetAtInteger("Width", bitmap->GetWidth());
  dict->SetAtInteger("Height", bitmap->GetHeight());
  dict->SetAtNumber("HDPI", hdpi);
  dict->SetAtNumber("VDPI", vdpi);
  dict->SetAtString("M", time);
  // Numbered, the stream belongs to the document, not to the image.
  if (stream->GetObjNum() == 0) doc->AddIndirectObject(stream);
  StoreHWStream(stream, had_handwriting);
  if (notifier) notifier->AfterValueChange(this);
  return TRUE;
}

VX_BOOL pdf_form_field::ClearFieldHWValue(int notify) {
  // Only a handwriting value is cleared; text stays, and so do the locks.
  if (!IsFieldValueHW()) return FALSE;
  pdf_form_notify* notifier = Notifier(notify);
  vx_wstring announced;
  if (notifier && notifier->BeforeValueChange(this, announced) < 0) return FALSE;
  pdf_signature_field(m_pDict).UnlockFields(m_pForm);
  InternalSetHWObjectValue(nullptr, FALSE, 0);
  if (notifier) notifier->AfterValueChange(this);
  return TRUE;
}
