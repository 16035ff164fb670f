// The form-data report: one canonical XML text with the document's
// identity, its signatures (as JSON), one element per exported field with
// its value and clinical properties, and the comments and query replies
// (as JSON). Also what the report reads of signatures: revisions closed,
// reviews, locks and certification.
#ifndef RF_EXPORT_H
#define RF_EXPORT_H

#include <string>

#include "vx/vx_array.h"
#include "vx/vx_map.h"
#include "vx/vx_string.h"

class pdf_dictionary;
class pdf_document;
class pdf_form_field;
class pdf_interactive_form;
class pdf_object;
class vxi_xml2_node;

// One revision of the file, oldest first: where it ends (just after its
// "%%EOF") and the signature field that closed it, or null.
struct _PDFVersionParam {
  int length;
  pdf_form_field* field;
};

// Empty text for a null document.
vx_string RF_GetFormData(pdf_document* doc, const wchar_t* file_name);
// Appends the "field" elements; false for a null document or form.
bool RF_GetFields(pdf_document* doc, pdf_interactive_form* form, vxi_xml2_node* parent,
                  const vx_wstring2ptr_map& reviewed, const vx_wstring2ptr_map& locked);
// The Base64 text of a file specification's embedded file; name and
// description are set for any dictionary.
vx_string GetEmbededFileData(pdf_object* file_dict, vx_wstring& name, vx_wstring& description);
// The arguments of a number-format call "F(d, sep, neg, cur, "cur", pre)":
// tokens between the parentheses, blanks skipped; missing ones keep the
// caller's values except decimals (0).
void GetNumberValues(vx_wstring& script, int& decimals, int& separator_style, int& negative_style,
                     int& currency_style, vx_wstring& currency, int& currency_prepend);

bool RF_ParseVersions(pdf_document* doc, pdf_interactive_form* form,
                      vx_array_tmpl<_PDFVersionParam>& versions);
// Fills the review map (reviewed field -> latest review's signature value),
// the locked-field map when given and, with make_json, the signatures JSON.
bool RF_GetSignatures(pdf_document* doc, pdf_interactive_form* form, vx_wstring2ptr_map& reviewed,
                      vx_wstring2ptr_map* locked, bool make_json, const vx_wstring& rzbh,
                      std::string& json);
// Fields locked through the signature values' transform parameters.
void RF_GetLockedFields(pdf_interactive_form* form, vx_wstring2ptr_map& locked);
// The names a signature field's Lock dictionary locks.
void RF_GetSignatureLockedFields(pdf_interactive_form* form, pdf_form_field* signature_field,
                                 vx_objectarray_tmpl<vx_wstring>& names);
// -1033 (no certification or level 3), -1065 (2), -1321 (1).
int RF_GetAccessPermissions(pdf_dictionary* signature_value);
bool RF_GetCertifyInformation(pdf_document* doc, vx_wstring& name, vx_wstring& rzbh,
                              vx_string& date, unsigned int& permissions);
std::string RF_GetECSInformation(pdf_document* doc);
std::string RF_GetSignatureInformation(pdf_document* doc);
// Comments and query replies as JSON arrays, ascending object numbers.
// False (texts untouched) without pages or without such annotations.
bool RF_GetAnnots(pdf_document* doc, std::string& annotations, std::string& query_replies);

#endif  // RF_EXPORT_H
