// The script class "Document": one open reader document in form scripts.
// Every context's global object is a Document, so its members are global
// names (numPages, title, getField). The object keeps its own base URL and
// the delayed field changes recorded through it.
#ifndef JS_DOCUMENT_H
#define JS_DOCUMENT_H

#include <v8.h>

#include "Javascript_v8_3_27/src/JS_Define.h"
#include "Javascript_v8_3_27/src/PageWords.h"
#include "vx/vx_array.h"

class CRF_Document;
class IconTree;
struct CJS_DelayData;

class Document : public CJS_EmbedObj {
 public:
  explicit Document(CJS_Object* object);
  ~Document() override;

  // Binds the object to a reader document, which it never owns: it keeps
  // the document's serial and finds the document again by it (Refresh),
  // so an object kept after its document closed never reaches it.
  void AttachDoc(CRF_Document* document);
  // The reader document again, by its serial; false (no document) once
  // it has closed.
  bool Refresh();
  // The bound document while it is open; null once it has closed.
  CRF_Document* GetReaderDoc() const;
  void SetIsolate(v8::Isolate* isolate) { m_pIsolate = isolate; }

  // Takes the record; false (the record deleted) when the list is full,
  // so that the write that made it fails instead of being lost.
  bool AddDelayData(CJS_DelayData* data);
  int CountDelayData() const { return m_PendingChanges.GetSize(); }
  const CJS_DelayData* GetDelayData(int index) const { return m_PendingChanges[index]; }
  // Applies and deletes the records of that name and widget index, in
  // the order they were made; the others keep theirs.
  void DoFieldDelay(const vx_wstring& name, int index);
  // How many records one Document keeps at most; tests lower it.
  static void SetPendingLimit(int limit);
  // Whether a script may take fields or pages out of the document now:
  // not while a field event runs, nor from a script run inside another
  // member, since the reader (or that member) is then working with the
  // form's fields and widgets and would go on with freed ones. Refused
  // visibly, naming `member`.
  static bool MayRemove(IRF_JSContext* cc, const char* member);

#define JS_DOC_PROP(name) bool name(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring& error)
  JS_DOC_PROP(ADBE);
  JS_DOC_PROP(author);
  JS_DOC_PROP(baseURL);
  JS_DOC_PROP(bookmarkRoot);
  JS_DOC_PROP(calculate);
  JS_DOC_PROP(Collab);
  JS_DOC_PROP(creationDate);
  JS_DOC_PROP(creator);
  JS_DOC_PROP(delay);
  JS_DOC_PROP(dirty);
  JS_DOC_PROP(documentFileName);
  JS_DOC_PROP(external);
  JS_DOC_PROP(filesize);
  JS_DOC_PROP(icons);
  JS_DOC_PROP(info);
  JS_DOC_PROP(keywords);
  JS_DOC_PROP(layout);
  JS_DOC_PROP(media);
  JS_DOC_PROP(modDate);
  JS_DOC_PROP(mouseX);
  JS_DOC_PROP(mouseY);
  JS_DOC_PROP(numFields);
  JS_DOC_PROP(numPages);
  JS_DOC_PROP(pageNum);
  JS_DOC_PROP(pageWindowRect);
  JS_DOC_PROP(path);
  JS_DOC_PROP(producer);
  JS_DOC_PROP(subject);
  JS_DOC_PROP(title);
  JS_DOC_PROP(zoom);
  JS_DOC_PROP(zoomType);
#undef JS_DOC_PROP

#define JS_DOC_METHOD(name) \
  bool name(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result, vx_wstring& error)
  JS_DOC_METHOD(addAnnot);
  JS_DOC_METHOD(addField);
  JS_DOC_METHOD(addLink);
  JS_DOC_METHOD(addIcon);
  JS_DOC_METHOD(calculateNow);
  JS_DOC_METHOD(closeDoc);
  JS_DOC_METHOD(createDataObject);
  JS_DOC_METHOD(deletePages);
  JS_DOC_METHOD(exportAsText);
  JS_DOC_METHOD(exportAsFDF);
  JS_DOC_METHOD(exportAsXFDF);
  JS_DOC_METHOD(extractPages);
  JS_DOC_METHOD(getAnnot);
  JS_DOC_METHOD(getAnnots);
  JS_DOC_METHOD(getAnnot3D);
  JS_DOC_METHOD(getAnnots3D);
  JS_DOC_METHOD(getField);
  JS_DOC_METHOD(getIcon);
  JS_DOC_METHOD(getLinks);
  JS_DOC_METHOD(getNthFieldName);
  JS_DOC_METHOD(getOCGs);
  JS_DOC_METHOD(getPageBox);
  JS_DOC_METHOD(getPageNthWord);
  JS_DOC_METHOD(getPageNthWordQuads);
  JS_DOC_METHOD(getPageNumWords);
  JS_DOC_METHOD(getPrintParams);
  JS_DOC_METHOD(getURL);
  JS_DOC_METHOD(importAnFDF);
  JS_DOC_METHOD(importAnXFDF);
  JS_DOC_METHOD(importTextData);
  JS_DOC_METHOD(insertPages);
  JS_DOC_METHOD(mailForm);
  JS_DOC_METHOD(print);
  JS_DOC_METHOD(removeField);
  JS_DOC_METHOD(replacePages);
  JS_DOC_METHOD(resetForm);
  JS_DOC_METHOD(removeIcon);
  JS_DOC_METHOD(saveAs);
  JS_DOC_METHOD(submitForm);
  JS_DOC_METHOD(mailDoc);
#undef JS_DOC_METHOD

 private:
  bool InfoEntry(const char* key, CJS_PropValue& value);
  // Applies and deletes records already taken out of the pending list.
  void ReplayDetached(vx_array_tmpl<CJS_DelayData*>& records);

  v8::Isolate* m_pIsolate;
  // As Refresh found it before the member now running.
  CRF_Document* m_pDocument;
  unsigned long long m_nDocSerial;
  vx_wstring m_BaseURL;
  int m_bDelayOn;
  vx_array_tmpl<CJS_DelayData*> m_PendingChanges;
  // The named icons; none until the first icon is added.
  IconTree* m_pIcons;
  page_word_cache m_PageWords;
};

class CJS_Document : public CJS_Object {
 public:
  explicit CJS_Document(v8::Local<v8::Object> object) : CJS_Object(object) {}
  // Binds the new instance to the runtime's reader document.
  bool InitInstance(IRF_JSContext* cc) override;
  // The reader document is still open.
  bool CheckObject() override;

  DECLARE_JS_CLASS(CJS_Document);

  JS_STATIC_PROP(ADBE, Document);
  JS_STATIC_PROP(author, Document);
  JS_STATIC_PROP(baseURL, Document);
  JS_STATIC_PROP(bookmarkRoot, Document);
  JS_STATIC_PROP(calculate, Document);
  JS_STATIC_PROP(Collab, Document);
  JS_STATIC_PROP(creationDate, Document);
  JS_STATIC_PROP(creator, Document);
  JS_STATIC_PROP(delay, Document);
  JS_STATIC_PROP(dirty, Document);
  JS_STATIC_PROP(documentFileName, Document);
  JS_STATIC_PROP(external, Document);
  JS_STATIC_PROP(filesize, Document);
  JS_STATIC_PROP(icons, Document);
  JS_STATIC_PROP(info, Document);
  JS_STATIC_PROP(keywords, Document);
  JS_STATIC_PROP(layout, Document);
  JS_STATIC_PROP(media, Document);
  JS_STATIC_PROP(modDate, Document);
  JS_STATIC_PROP(mouseX, Document);
  JS_STATIC_PROP(mouseY, Document);
  JS_STATIC_PROP(numFields, Document);
  JS_STATIC_PROP(numPages, Document);
  JS_STATIC_PROP(pageNum, Document);
  JS_STATIC_PROP(pageWindowRect, Document);
  JS_STATIC_PROP(path, Document);
  JS_STATIC_PROP(producer, Document);
  JS_STATIC_PROP(subject, Document);
  JS_STATIC_PROP(title, Document);
  JS_STATIC_PROP(zoom, Document);
  JS_STATIC_PROP(zoomType, Document);

  JS_STATIC_METHOD(addAnnot, Document);
  JS_STATIC_METHOD(addField, Document);
  JS_STATIC_METHOD(addLink, Document);
  JS_STATIC_METHOD(addIcon, Document);
  JS_STATIC_METHOD(calculateNow, Document);
  JS_STATIC_METHOD(closeDoc, Document);
  JS_STATIC_METHOD(createDataObject, Document);
  JS_STATIC_METHOD(deletePages, Document);
  JS_STATIC_METHOD(exportAsText, Document);
  JS_STATIC_METHOD(exportAsFDF, Document);
  JS_STATIC_METHOD(exportAsXFDF, Document);
  JS_STATIC_METHOD(extractPages, Document);
  JS_STATIC_METHOD(getAnnot, Document);
  JS_STATIC_METHOD(getAnnots, Document);
  JS_STATIC_METHOD(getAnnot3D, Document);
  JS_STATIC_METHOD(getAnnots3D, Document);
  JS_STATIC_METHOD(getField, Document);
  JS_STATIC_METHOD(getIcon, Document);
  JS_STATIC_METHOD(getLinks, Document);
  JS_STATIC_METHOD(getNthFieldName, Document);
  JS_STATIC_METHOD(getOCGs, Document);
  JS_STATIC_METHOD(getPageBox, Document);
  JS_STATIC_METHOD(getPageNthWord, Document);
  JS_STATIC_METHOD(getPageNthWordQuads, Document);
  JS_STATIC_METHOD(getPageNumWords, Document);
  JS_STATIC_METHOD(getPrintParams, Document);
  JS_STATIC_METHOD(getURL, Document);
  JS_STATIC_METHOD(importAnFDF, Document);
  JS_STATIC_METHOD(importAnXFDF, Document);
  JS_STATIC_METHOD(importTextData, Document);
  JS_STATIC_METHOD(insertPages, Document);
  JS_STATIC_METHOD(mailForm, Document);
  JS_STATIC_METHOD(print, Document);
  JS_STATIC_METHOD(removeField, Document);
  JS_STATIC_METHOD(replacePages, Document);
  JS_STATIC_METHOD(resetForm, Document);
  JS_STATIC_METHOD(removeIcon, Document);
  JS_STATIC_METHOD(saveAs, Document);
  JS_STATIC_METHOD(submitForm, Document);
  JS_STATIC_METHOD(mailDoc, Document);
};

#endif  // JS_DOCUMENT_H
