// Clinical-data attributes of case report forms, kept in private
// dictionaries: a field's "Tabrix" dictionary and the records of the Info
// dictionary's "ExtraFields" array share the DataSpec binding and
// code-list entries read and written here.
#ifndef PDF_FORMEXT_H
#define PDF_FORMEXT_H

#include "pdf/pdf_objects.h"
#include "vx/vx_array.h"
#include "vx/vx_string.h"

// Text entries are written as PDF text strings; an empty text (or a null
// dictionary) removes the key (does nothing).
vx_wstring PDF_EXT_GetDataSpecName(const pdf_dictionary* dict);
void PDF_EXT_SetDataSpecName(pdf_dictionary* dict, const vx_wstring& text);
vx_wstring PDF_EXT_GetDataSpec(const pdf_dictionary* dict);
VX_BOOL PDF_EXT_SetDataSpec(pdf_dictionary* dict, const vx_wstring& text);
vx_wstring PDF_EXT_GetCodeName(const pdf_dictionary* dict);
void PDF_EXT_SetCodeName(pdf_dictionary* dict, const vx_wstring& text);
// CodeList: an array of {Code, Title} dictionaries. The getter appends (an
// element that is not a dictionary gives two empty texts); the setter
// removes the list for no codes or lists of different lengths.
void PDF_EXT_GetCodeList(const pdf_dictionary* dict, vx_objectarray_tmpl<vx_wstring>& codes,
                         vx_objectarray_tmpl<vx_wstring>& titles);
void PDF_EXT_SetCodeList(pdf_dictionary* dict, const vx_objectarray_tmpl<vx_wstring>& codes,
                         const vx_objectarray_tmpl<vx_wstring>& titles);

// One record of "ExtraFields"; does not own the dictionary.
class pdf_extra_field {
 public:
  explicit pdf_extra_field(pdf_dictionary* dict) : m_pDict(dict) {}

  pdf_dictionary* GetDict() const { return m_pDict; }
  vx_wstring GetName() const;
  void SetName(const vx_wstring& name);
  vx_wstring GetAltName() const;
  void SetAltName(const vx_wstring& name);
  vx_string GetFieldType() const;
  void SetFieldType(vx_string type);
  vx_wstring GetDataSpecName() const { return PDF_EXT_GetDataSpecName(m_pDict); }
  void SetDataSpecName(const vx_wstring& text) { PDF_EXT_SetDataSpecName(m_pDict, text); }
  vx_wstring GetDataSpec() const { return PDF_EXT_GetDataSpec(m_pDict); }
  VX_BOOL SetDataSpec(const vx_wstring& text) { return PDF_EXT_SetDataSpec(m_pDict, text); }
  vx_wstring GetCodeName() const { return PDF_EXT_GetCodeName(m_pDict); }
  void SetCodeName(const vx_wstring& text) { PDF_EXT_SetCodeName(m_pDict, text); }
  void GetCodeList(vx_objectarray_tmpl<vx_wstring>& codes,
                   vx_objectarray_tmpl<vx_wstring>& titles) const {
    PDF_EXT_GetCodeList(m_pDict, codes, titles);
  }
  void SetCodeList(const vx_objectarray_tmpl<vx_wstring>& codes,
                   const vx_objectarray_tmpl<vx_wstring>& titles) {
    PDF_EXT_SetCodeList(m_pDict, codes, titles);
  }

 private:
  pdf_dictionary* m_pDict;
};

#endif  // PDF_FORMEXT_H
