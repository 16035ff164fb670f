/*
 * Lists, adds and removes the file specifications in the document's "EmbeddedFiles" name tree,
 * which is opened anew for each call.
 */
#include <set>

#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"

int CRF_FileAttachment::GetFileAttachments(vx_array_tmpl<pdf_object*>& list) const {
  if (!m_pDocument) return 0;
  vx_objectarray_tmpl<vx_wstring> names;
  CRF_NameTree(m_pDocument, "EmbeddedFiles").EnumerateAllNames(names, list);
  return list.GetSize();
}

int CRF_FileAttachment::AddFileAttachment(pdf_object* filespec) {
  pdf_object* target = filespec && m_pDocument ? filespec->GetDirect() : nullptr;
  // The tree entry is made from an object number, so a direct object cannot be added.
  if (!target || !target->GetObjNum()) return 0;
  CRF_NameTree tree(m_pDocument, "EmbeddedFiles");
  vx_objectarray_tmpl<vx_wstring> names;
  vx_array_tmpl<pdf_object*> values;
  tree.EnumerateAllNames(names, values);
  std::set<vx_wstring> taken;
  for (int i = 0; i < values.GetSize(); i++) {
    // An object already in the tree counts as success and gets no second entry.
    if (values[i] == target) return 1;
    taken.insert(names[i]);
  }
  vx_wstring name = FileSpec_GetName(target->GetDict());
  vx_wstring key = name;
  if (name.IsEmpty()) {
    for (int n = 1;; n++) {
      key.Format(L"Untitled Object %d", n);
      if (!taken.count(key)) break;
    }
  } else {
    // Each try starts from the original name: with "a.txt" taken comes "a.txt (2)", then "a.txt
    // (3)".
    for (int n = 2; taken.count(key); n++) key.Format(L"%ls (%d)", name.c_str(), n);
  }
  return tree.SetName(key, target->GetObjNum());
}

int CRF_FileAttachment::DelFileAttachment(pdf_object* filespec) {
  if (!m_pDocument || !filespec) return 0;
  return CRF_NameTree(m_pDocument, "EmbeddedFiles").RemoveValue(filespec);
}
