/*
 * Implements the document object that form scripts use: its information entries, its state, its
 * file properties and the lookup of fields. A Document remembers its CRF_Document by serial number
 * as well as by pointer, and CheckObject renews the pointer from the serial through Refresh.
 * Members that assert m_pDocument depend on that renewal having succeeded. Property members serve
 * both reading and writing and ask the CJS_PropValue which one is meant; returning false reports
 * failure. The object also owns a bounded list of delayed changes.
 */
#include "Javascript_v8_3_27/src/Document.h"

#include <stdio.h>

#include <atomic>
#include <new>

#include "Javascript_v8_3_27/src/Field.h"
#include "Javascript_v8_3_27/src/Icon.h"
#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "Javascript_v8_3_27/src/app.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"

BEGIN_JS_STATIC_CONST(CJS_Document)
END_JS_STATIC_CONST()

BEGIN_JS_STATIC_PROP(CJS_Document)
JS_STATIC_PROP_ENTRY(ADBE)
JS_STATIC_PROP_ENTRY(author)
JS_STATIC_PROP_ENTRY(baseURL)
JS_STATIC_PROP_ENTRY(bookmarkRoot)
JS_STATIC_PROP_ENTRY(calculate)
JS_STATIC_PROP_ENTRY(Collab)
JS_STATIC_PROP_ENTRY(creationDate)
JS_STATIC_PROP_ENTRY(creator)
JS_STATIC_PROP_ENTRY(delay)
JS_STATIC_PROP_ENTRY(dirty)
JS_STATIC_PROP_ENTRY(documentFileName)
JS_STATIC_PROP_ENTRY(external)
JS_STATIC_PROP_ENTRY(filesize)
JS_STATIC_PROP_ENTRY(icons)
JS_STATIC_PROP_ENTRY(info)
JS_STATIC_PROP_ENTRY(keywords)
JS_STATIC_PROP_ENTRY(layout)
JS_STATIC_PROP_ENTRY(media)
JS_STATIC_PROP_ENTRY(modDate)
JS_STATIC_PROP_ENTRY(mouseX)
JS_STATIC_PROP_ENTRY(mouseY)
JS_STATIC_PROP_ENTRY(numFields)
JS_STATIC_PROP_ENTRY(numPages)
JS_STATIC_PROP_ENTRY(pageNum)
JS_STATIC_PROP_ENTRY(pageWindowRect)
JS_STATIC_PROP_ENTRY(path)
JS_STATIC_PROP_ENTRY(producer)
JS_STATIC_PROP_ENTRY(subject)
JS_STATIC_PROP_ENTRY(title)
JS_STATIC_PROP_ENTRY(zoom)
JS_STATIC_PROP_ENTRY(zoomType)
END_JS_STATIC_PROP()

BEGIN_JS_STATIC_METHOD(CJS_Document)
JS_STATIC_METHOD_ENTRY(addAnnot, 0)
JS_STATIC_METHOD_ENTRY(addField, 4)
JS_STATIC_METHOD_ENTRY(addLink, 0)
JS_STATIC_METHOD_ENTRY(addIcon, 0)
JS_STATIC_METHOD_ENTRY(calculateNow, 0)
JS_STATIC_METHOD_ENTRY(closeDoc, 0)
JS_STATIC_METHOD_ENTRY(createDataObject, 0)
JS_STATIC_METHOD_ENTRY(deletePages, 2)
JS_STATIC_METHOD_ENTRY(exportAsText, 3)
JS_STATIC_METHOD_ENTRY(exportAsFDF, 6)
JS_STATIC_METHOD_ENTRY(exportAsXFDF, 5)
JS_STATIC_METHOD_ENTRY(extractPages, 3)
JS_STATIC_METHOD_ENTRY(getAnnot, 0)
JS_STATIC_METHOD_ENTRY(getAnnots, 2)
JS_STATIC_METHOD_ENTRY(getAnnot3D, 2)
JS_STATIC_METHOD_ENTRY(getAnnots3D, 1)
JS_STATIC_METHOD_ENTRY(getField, 1)
JS_STATIC_METHOD_ENTRY(getIcon, 0)
JS_STATIC_METHOD_ENTRY(getLinks, 0)
JS_STATIC_METHOD_ENTRY(getNthFieldName, 1)
JS_STATIC_METHOD_ENTRY(getOCGs, 0)
JS_STATIC_METHOD_ENTRY(getPageBox, 0)
JS_STATIC_METHOD_ENTRY(getPageNthWord, 3)
JS_STATIC_METHOD_ENTRY(getPageNthWordQuads, 2)
JS_STATIC_METHOD_ENTRY(getPageNumWords, 1)
JS_STATIC_METHOD_ENTRY(getPrintParams, 0)
JS_STATIC_METHOD_ENTRY(getURL, 2)
JS_STATIC_METHOD_ENTRY(importAnFDF, 1)
JS_STATIC_METHOD_ENTRY(importAnXFDF, 1)
JS_STATIC_METHOD_ENTRY(importTextData, 2)
JS_STATIC_METHOD_ENTRY(insertPages, 4)
JS_STATIC_METHOD_ENTRY(mailForm, 6)
JS_STATIC_METHOD_ENTRY(print, 9)
JS_STATIC_METHOD_ENTRY(removeField, 1)
JS_STATIC_METHOD_ENTRY(replacePages, 4)
JS_STATIC_METHOD_ENTRY(resetForm, 1)
JS_STATIC_METHOD_ENTRY(removeIcon, 0)
JS_STATIC_METHOD_ENTRY(saveAs, 5)
JS_STATIC_METHOD_ENTRY(submitForm, 23)
JS_STATIC_METHOD_ENTRY(mailDoc, 0)
END_JS_STATIC_METHOD()

IMPLEMENT_JS_CLASS(CJS_Document, Document, Document)

bool CJS_Document::InitInstance(IRF_JSContext* cc) {
  // Ties the new script object to the runtime's document. Without a runtime nothing is attached,
  // the serial stays 0 and CheckObject answers false.
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  VX_ASSERT(context != nullptr);
  Document* document = static_cast<Document*>(GetEmbedObject());
  VX_ASSERT(document != nullptr);
  CJS_Runtime* runtime = context->GetJSRuntime();
  if (runtime) {
    document->AttachDoc(runtime->GetReaderDocument());
    document->SetIsolate(runtime->GetIsolate());
  }
  return true;
}

// Not a mere test: it also refreshes the pointer the members work with.
bool CJS_Document::CheckObject() {
  Document* document = static_cast<Document*>(GetEmbedObject());
  return document && document->Refresh();
}

namespace {

// Most delayed changes one Document may hold, 65536 unless SetPendingLimit changes it. The value
// is shared by the whole process, hence atomic.
std::atomic<int> g_PendingLimit{1 << 16};

// The nine standard entries, in the order info lists them.
const char* const kInfoKeys[] = {"Author",   "Title",        "Subject", "Keywords", "Creator",
                                 "Producer", "CreationDate", "ModDate", "Trapped"};

// Null when there is no document, no PDF behind it or no information dictionary, so callers need a
// single test.
pdf_dictionary* InfoOf(CRF_Document* document) {
  pdf_document* pdf = document ? document->GetPDFDocument() : nullptr;
  return pdf ? pdf->GetInfo() : nullptr;
}

vx_wstring Utf8(const vx_string& text) {
  return vx_wstring::FromUTF8(text.c_str(), text.GetLength());
}

}  // namespace

// Serial 0 marks an object with no document; GetReaderDoc then answers null without a lookup.
Document::Document(CJS_Object* object)
    : CJS_EmbedObj(object),
      m_pIsolate(nullptr),
      m_pDocument(nullptr),
      m_nDocSerial(0),
      m_bDelayOn(0),
      m_pIcons(nullptr) {}

// Pointer and serial are set together. The serial is what later lookups trust, as a kept pointer
// could outlive the document.
void Document::AttachDoc(CRF_Document* document) {
  m_pDocument = document;
  m_nDocSerial = document ? document->GetSerial() : 0;
}

// When the serial is no longer found the pointer becomes null, so no stale one is left behind.
bool Document::Refresh() {
  m_pDocument = GetReaderDoc();
  return m_pDocument != nullptr;
}

CRF_Document* Document::GetReaderDoc() const {
  return m_nDocSerial ? CRF_Document::FromSerial(m_nDocSerial) : nullptr;
}

// The queued changes and the icon list belong to this object. Changes still waiting are dropped
// here, not applied.
Document::~Document() {
  for (int i = 0; i < m_PendingChanges.GetSize(); i++) delete m_PendingChanges[i];
  m_PendingChanges.RemoveAll();
  delete m_pIcons;
}

// Takes effect at the next AddDelayData. A list already longer than the new limit is not
// shortened; it just accepts nothing more.
void Document::SetPendingLimit(int limit) { g_PendingLimit = limit; }

// Takes ownership of the data whatever the answer: on false it has already been deleted, so the
// caller must not touch or delete it. With a limit of 2 and two changes waiting, a third is
// deleted and refused.
bool Document::AddDelayData(CJS_DelayData* data) {
  if (!data) return false;
  if (m_PendingChanges.GetSize() >= g_PendingLimit || !m_PendingChanges.Add(data)) {
    delete data;
    return false;
  }
  return true;
}

// ---- information entries

bool Document::InfoEntry(const char* key, CJS_PropValue& value) {
  VX_ASSERT(m_pDocument != nullptr);
  pdf_dictionary* info = InfoOf(m_pDocument);
  // Without an information dictionary both reading and writing fail; none is created here.
  if (!info) return false;
  if (value.IsGetting()) {
    value << info->GetUnicodeText(key);
    return true;
  }
  // Reading needs no permission, but writing needs bit 0x08 of the document's permissions.
  if (!(m_pDocument->GetPermissions() & 0x08)) return false;
  vx_wstring text;
  value >> text;
  // The script's text is encoded as a PDF string before it is stored, and the document is then
  // marked modified so that the change counts as unsaved.
  info->SetAtString(key, PDF_EncodeText(text.c_str(), text.GetLength()));
  m_pDocument->SetModified(1, 1);
  return true;
}

bool Document::author(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return InfoEntry("Author", value);
}
// Dates go through as plain text like the other entries: nothing is parsed on reading or checked
// on writing.
bool Document::creationDate(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return InfoEntry("CreationDate", value);
}
bool Document::creator(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return InfoEntry("Creator", value);
}
bool Document::keywords(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return InfoEntry("Keywords", value);
}
bool Document::modDate(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return InfoEntry("ModDate", value);
}
bool Document::producer(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return InfoEntry("Producer", value);
}
bool Document::subject(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return InfoEntry("Subject", value);
}
bool Document::title(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return InfoEntry("Title", value);
}

// Builds a new object at each read, so a script that changes a member changes only its copy.
// Assigning to info itself is accepted and ignored.
bool Document::info(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  pdf_dictionary* dict = InfoOf(m_pDocument);
  if (!dict) return false;
  if (value.IsSetting()) return true;
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  VX_ASSERT(context != nullptr && context->GetJSRuntime() != nullptr);
  v8::Isolate* isolate = context->GetJSRuntime()->GetIsolate();
  v8::Local<v8::Object> object = JS_NewFxDynamicObj(isolate, cc, -1);
  if (object.IsEmpty()) return false;
  // First pass: the standard names go in as text and in a fixed order, whether or not the
  // dictionary has them.
  for (const char* key : kInfoKeys) {
    vx_wstring name = Utf8(key);
    JS_PutObjectString(isolate, object, name.c_str(), dict->GetUnicodeText(key).c_str());
  }
  VX_POSITION pos = dict->GetStartPosition();
  // Second pass: the entries really present, custom ones included, replace those texts with values
  // of their own type. GetNextElement moves pos on, so skipping a null entry does not stall the
  // loop.
  while (pos) {
    vx_string key;
    pdf_object* entry = dict->GetNextElement(pos, key);
    if (!entry) continue;
    vx_wstring name = Utf8(key);
    switch (entry->GetType()) {
      case PDFOBJ_STRING:
        JS_PutObjectString(isolate, object, name.c_str(), entry->GetUnicodeText().c_str());
        break;
      case PDFOBJ_NAME:
        JS_PutObjectString(isolate, object, name.c_str(), Utf8(entry->GetString()).c_str());
        break;
      case PDFOBJ_NUMBER:
        JS_PutObjectNumber(isolate, object, name.c_str(), entry->GetNumber());
        break;
      case PDFOBJ_BOOLEAN:
        JS_PutObjectBoolean(isolate, object, name.c_str(), entry->GetInteger() != 0);
        break;
      // Other kinds of object are not copied. A standard name with such a value keeps the text
      // from the first pass.
      default:
        break;
    }
  }
  value << object;
  return true;
}

// ---- document state

bool Document::numPages(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  VX_ASSERT(m_pDocument != nullptr);
  value << m_pDocument->GetPageCount();
  return true;
}

bool Document::numFields(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  VX_ASSERT(m_pDocument != nullptr);
  CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1);
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  // The empty name asks for the count over the whole form. A document without a form reads 0
  // instead of failing.
  value << (pdfForm ? pdfForm->CountFields(vx_wstring()) : 0);
  return true;
}

bool Document::pageNum(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  CRF_DocView* view = m_pDocument->GetCurrentDocView();
  // With no view open, a read leaves the value unset and a write does nothing; neither is an
  // error.
  if (!view) return true;
  if (value.IsGetting()) {
    CRF_PageView* page = view->GetCurrentPageView();
    if (page) value << page->GetPageIndex();
    return true;
  }
  int count = m_pDocument->GetPageCount();
  if (count <= 0) return false;
  int index = 0;
  value >> index;
  // Out-of-range pages are moved to the nearest end, not refused. With 5 pages, -3 becomes 0 and 9
  // becomes 4, since pages count from 0.
  if (index < 0) index = 0;
  if (index >= count) index = count - 1;
  return view->GotoPage(index) != 0;
}

// Clearing the mark is all `dirty = false` does: records not yet saved
// stay and go with the next save.
bool Document::dirty(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsGetting()) {
    value << (m_pDocument->IsModified() != 0);
    return true;
  }
  bool modified = false;
  value >> modified;
  m_pDocument->SetModified(modified ? 1 : 0, 1);
  return true;
}

// The switch lives on the document's interactive form, not in this object, so it needs a form:
// without one both reading and writing fail.
bool Document::calculate(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1);
  if (!form) return false;
  if (value.IsGetting()) {
    value << (form->m_bCalculate != 0);
    return true;
  }
  bool on = true;
  value >> on;
  form->m_bCalculate = on ? 1 : 0;
  return true;
}

// Kept only in this object and never written to the PDF. JS_AjaxAllowed compares with URLs held by
// the CRF_Document, so setting this does not change which origins a script can reach.
bool Document::baseURL(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsGetting())
    value << m_BaseURL;
  else
    value >> m_BaseURL;
  return true;
}

bool Document::path(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  VX_ASSERT(m_pDocument != nullptr);
  value << app::SysPathToPDFPath(m_pDocument->GetFilePath());
  return true;
}

bool Document::documentFileName(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  VX_ASSERT(m_pDocument != nullptr);
  vx_wstring filePath = m_pDocument->GetFilePath();
  vx_wstring name;
  // Searches backwards for the last separator of either kind: "/a/b.pdf" stops at index 2 and
  // gives "b.pdf". A path that ends in a separator, or has none, gives an empty name.
  for (int i = filePath.GetLength() - 1; i >= 0; i--) {
    if (filePath[i] == L'/' || filePath[i] == L'\\') {
      if (i < filePath.GetLength() - 1) name = filePath.Mid(i + 1);
      break;
    }
  }
  value << name;
  return true;
}

bool Document::filesize(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  VX_ASSERT(m_pDocument != nullptr);
  // Measures the file on disk, so unsaved changes do not count. An empty path or a file that
  // cannot be opened reads 0. The size is a double because it may exceed the range of an int.
  double size = 0;
  vx_wstring filePath = m_pDocument->GetFilePath();
  if (!filePath.IsEmpty()) {
    vx_string bytes = filePath.UTF8Encode();
    if (FILE* file = fopen(bytes.c_str(), "rb")) {
      if (fseeko(file, 0, SEEK_END) == 0) {
        off_t end = ftello(file);
        if (end > 0) size = static_cast<double>(end);
      }
      fclose(file);
    }
  }
  value << size;
  return true;
}

// Reads 1 whatever the document; writes are ignored.
bool Document::external(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsGetting()) value << 1;
  return true;
}

// Answers null rather than undefined, unlike the inert names below, which leave the value alone.
bool Document::ADBE(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsGetting()) value.AnswerNull();
  return true;
}

// Names kept for old forms: they read undefined and take any write.
#define JS_DOC_INERT_PROP(name) \
  bool Document::name(IRF_JSContext*, CJS_PropValue&, vx_wstring&) { return true; }
JS_DOC_INERT_PROP(bookmarkRoot)
JS_DOC_INERT_PROP(Collab)
JS_DOC_INERT_PROP(layout)
JS_DOC_INERT_PROP(media)
JS_DOC_INERT_PROP(mouseX)
JS_DOC_INERT_PROP(mouseY)
JS_DOC_INERT_PROP(pageWindowRect)
JS_DOC_INERT_PROP(zoom)
JS_DOC_INERT_PROP(zoomType)
#undef JS_DOC_INERT_PROP

// ---- methods

bool Document::getField(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
                        vx_wstring&) {
  // A missing, undefined or empty name makes the call fail, whereas a name the form does not know
  // succeeds with null. Scripts can therefore test for a field without catching an error.
  if (params.GetSize() < 1) return false;
  vx_wstring name = params[0].GetType() == VT_undefined ? vx_wstring() : (vx_wstring)params[0];
  if (name.IsEmpty()) return false;
  VX_ASSERT(m_pDocument != nullptr);
  CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1);
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  if (!pdfForm) return false;
  if (pdfForm->CountFields(name) == 0) {
    result.Attach(v8::Null(result.GetIsolate()), VT_null);
    return true;
  }
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  VX_ASSERT(context != nullptr && context->GetJSRuntime() != nullptr);
  v8::Isolate* isolate = context->GetJSRuntime()->GetIsolate();
  // The Field class must already be registered with this isolate, as its definition id is looked
  // up by name.
  int id = JS_GetObjDefnID(isolate, L"Field");
  if (id < 0) return false;
  v8::Local<v8::Object> object = JS_NewFxDynamicObj(isolate, cc, id);
  // The script object carries its CJS_Object as private data, and the Field inside that is what
  // gets bound to this document and the name.
  CJS_Object* jsField =
      object.IsEmpty() ? nullptr : static_cast<CJS_Object*>(JS_GetPrivate(object));
  VX_ASSERT(jsField != nullptr);
  Field* field = static_cast<Field*>(jsField->GetEmbedObject());
  VX_ASSERT(field != nullptr);
  field->AttachField(this, name);
  // The new object itself: a copy (what a value handed over gets) would
  // make and track a second object per call, and the script's object would
  // not be the one its record names.
  result.Attach(object, VT_fxobject);
  return true;
}

bool Document::getNthFieldName(IRF_JSContext*, const CJS_Parameters& params, CJS_Value& result,
                               vx_wstring&) {
  if (params.GetSize() < 1) return false;
  int index = params[0];
  // Checked before the cast below, which would turn -1 into a huge unsigned index.
  if (index < 0) return false;
  VX_ASSERT(m_pDocument != nullptr);
  CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1);
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  pdf_form_field* field = pdfForm ? pdfForm->GetField(static_cast<unsigned>(index)) : nullptr;
  // Having no form and finding no field at that index end the same way: the call fails instead of
  // giving an empty name.
  if (!field) return false;
  result = CJS_Value(result.GetIsolate(), field->GetFullName().c_str());
  return true;
}
