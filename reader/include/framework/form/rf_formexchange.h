// Form data leaving and entering the form: the URL-encoded body of an FDF
// file, the PDF's path relative to an FDF file, and where a submission may
// go.
#ifndef RF_FORMEXCHANGE_H
#define RF_FORMEXCHANGE_H

#include "vx/vx_array.h"
#include "vx/vx_string.h"

class CRF_Document;

// The FDF's fields as an application/x-www-form-urlencoded body ("T=V"
// pairs joined by "&", UTF-8, percent-encoded; a name value gives its state
// name). 0, no file made, when the FDF does not parse or the output file
// cannot be written.
int RF_FDFToURLEncodedData(vx_wstring fdfPath, vx_wstring outPath);

// The pieces of a path between "/", without empty ones, appended in order.
void RF_SplitPath(const vx_wstring& path, vx_objectarray_tmpl<vx_wstring>& pieces);

// How an FDF file at fdfPath names the PDF at pdfPath: the file name alone
// in the same folder, else "../" per FDF folder left and the PDF's folders
// below the common part; the full path when the first characters differ.
// Folder names compare exactly (case matters on this system).
vx_wstring RF_FDFRelativePath(const vx_wstring& fdfPath, const vx_wstring& pdfPath);

// Whether form data of the document may be sent to the URL: the origin of
// the document's source or save URL or one listed in the setting
// "app.script.ajax.origins". A refusal is logged.
bool RF_SubmitAllowed(CRF_Document* document, const vx_wstring& url);

#endif  // RF_FORMEXCHANGE_H
