// Marked-content tags of page objects.
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobj.h"

// Keeps an ordered list of marks, each with a name and at most one parameter: an MCID number or a
// dictionary. AddMark chooses the kind of parameter, and that kind decides ownership: a DirectDict
// item holds its own clone and releases it in the destructor, while a PropertiesDict item only
// borrows the caller's dictionary. Copying the list copies each item, so either list can be
// destroyed alone.
pdf_content_mark_item::pdf_content_mark_item(const pdf_content_mark_item& src)
    : m_MarkName(src.m_MarkName),
      m_ParamType(src.m_ParamType),
      m_pParam(src.m_pParam),
      m_MCID(src.m_MCID) {
  // The initialiser copied only the pointer; without this clone both destructors would release one
  // dictionary.
  if (m_ParamType == DirectDict && src.m_pParam)
    m_pParam = static_cast<pdf_dictionary*>(src.m_pParam->Clone());
}

pdf_content_mark_item::~pdf_content_mark_item() {
  if (m_ParamType == DirectDict && m_pParam) m_pParam->Release();
}

// The copy starts with a count of its own, 1, whatever the source's count is.
pdf_content_mark_data::pdf_content_mark_data(const pdf_content_mark_data& src)
    : vx_object(), m_RefCount(1) {
  for (int i = 0; i < src.m_Marks.GetSize(); i++)
    m_Marks.Add(new pdf_content_mark_item(*src.m_Marks[i]));
}

pdf_content_mark_data::~pdf_content_mark_data() {
  for (int i = 0; i < m_Marks.GetSize(); i++) delete m_Marks[i];
}

int pdf_content_mark_data::GetMCID() const {
  for (int i = 0; i < m_Marks.GetSize(); i++)
    if (m_Marks[i]->m_ParamType == pdf_content_mark_item::MCID) return m_Marks[i]->m_MCID;
  return -1;
}

void pdf_content_mark_data::AddMark(const vx_stringc& name, pdf_dictionary* dict, VX_BOOL copy) {
  pdf_content_mark_item* item = new pdf_content_mark_item;
  item->m_MarkName = name;
  if (!dict) {
    item->m_ParamType = pdf_content_mark_item::None;
  } else if (dict->KeyExist("MCID")) {
    // Only the number is kept, so LookupMark finds such a mark but hands back a null dictionary.
    item->m_ParamType = pdf_content_mark_item::MCID;
    item->m_MCID = dict->GetInteger("MCID");
  } else if (copy) {
    item->m_ParamType = pdf_content_mark_item::DirectDict;
    item->m_pParam = static_cast<pdf_dictionary*>(dict->Clone());
  } else {
    // Borrowed, so the dictionary must outlive this mark.
    item->m_ParamType = pdf_content_mark_item::PropertiesDict;
    item->m_pParam = dict;
  }
  m_Marks.Add(item);
}

void pdf_content_mark_data::DeleteLastMark() {
  int n = m_Marks.GetSize();
  if (n == 0) return;
  delete m_Marks[n - 1];
  m_Marks.RemoveAt(n - 1);
}

// Removes the first match only; later marks of the same name stay.
void pdf_content_mark_data::DeleteMark(const vx_stringc& name) {
  for (int i = 0; i < m_Marks.GetSize(); i++) {
    if (m_Marks[i]->m_MarkName == name) {
      delete m_Marks[i];
      m_Marks.RemoveAt(i);
      return;
    }
  }
}

VX_BOOL pdf_content_mark::HasMark(const vx_stringc& name) const {
  if (!m_pObject) return FALSE;
  for (int i = 0; i < m_pObject->m_Marks.GetSize(); i++)
    if (m_pObject->m_Marks[i]->m_MarkName == name) return TRUE;
  return FALSE;
}

// On FALSE dict is left untouched; TRUE can still come with a null dict.
VX_BOOL pdf_content_mark::LookupMark(const vx_stringc& name, pdf_dictionary*& dict) const {
  if (!m_pObject) return FALSE;
  for (int i = 0; i < m_pObject->m_Marks.GetSize(); i++) {
    const pdf_content_mark_item* item = m_pObject->m_Marks[i];
    if (item->m_MarkName != name) continue;
    dict = item->m_ParamType == pdf_content_mark_item::PropertiesDict ||
                   item->m_ParamType == pdf_content_mark_item::DirectDict
               ? item->m_pParam
               : nullptr;
    return TRUE;
  }
  return FALSE;
}
