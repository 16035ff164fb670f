// The signature fields of a file as the reader's signature module sees
// them, for the module's benchmark.
//
//   vxsigfields load file.pdf   opens the file: the collection is loaded;
//                               prints the fields and the signed ones
//   vxsigfields lock file.pdf   then locks every field for the unsigned
//                               field "sig" and asks, for every field,
//                               whether a signature locks it
#include <stdio.h>
#include <string.h>

#include <QApplication>

#include "Signature/SG_Module.h"
#include "Signature/SG_Signature.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_memory.h"

int main(int argc, char** argv) {
  if (argc != 3 || (strcmp(argv[1], "load") && strcmp(argv[1], "lock"))) {
    fprintf(stderr, "usage: vxsigfields load|lock file.pdf\n");
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  vx_context::Create();
  SG_InstallModule();
  int status = 0;
  {
    CRF_Reader reader;
    vx_wstring path = vx_wstring::FromUTF8(argv[2]);
    CRF_Document* doc = CRF_Document::ParseFile(&reader, path.c_str(), RF_OPEN_LOCAL);
    CSG_Module* module = CSG_Module::FromReader(&reader);
    CSG_Signatures* sigs = doc ? CSG_Signatures::GetSignatures(doc, module) : nullptr;
    if (!sigs) {
      fprintf(stderr, "%s: does not open\n", argv[2]);
      status = 2;
    } else if (!strcmp(argv[1], "load")) {
      printf("%d signature fields, %d signed\n", sigs->Count(), sigs->CountSignedSignatures());
    } else {
      CRF_InterForm* form = RF_GetInterForm(doc);
      pdf_interactive_form* pdfForm = form->GetPDFInterForm();
      pdf_form_field* field = pdfForm->GetField(0, L"sig");
      CSG_SignatureField* sig = field && field->CountControls()
                                    ? sigs->GetSignature(field->GetControl(0)->GetWidget())
                                    : nullptr;
      if (!sig) {
        fprintf(stderr, "%s: no signature field \"sig\"\n", argv[2]);
        status = 2;
      } else {
        vx_objectarray_tmpl<vx_wstring> prev;
        sig->LockAllFields(prev);
        // What the form layer asks the signatures for every field.
        IRF_SignatureCollection* view = sigs->GetFormView();
        vx_objectarray_tmpl<vx_wstring> names;
        pdfForm->GetAllFieldNames(names);
        int locked = 0;
        for (int i = 0; i < names.GetSize(); i++) {
          for (int k = 0; k < view->CountSignedSignatures(); k++) {
            if (view->IsFieldLocked(k, names[i])) {
              locked++;
              break;
            }
          }
        }
        printf("%d fields, %d locked by earlier signatures\n", names.GetSize(), locked);
      }
    }
    if (doc) CRF_Document::CloseDocument(&reader, doc);
  }
  vx_context::Destroy();
  return status;
}
