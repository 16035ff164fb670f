// vxattach: embeds a file into a PDF's attachments or extracts one, as the
// attachments panel does, for its benchmark beside qpdf and pdfdetach.
//
//   vxattach add in.pdf file out.pdf
//   vxattach extract in.pdf name out-file
//
// Exit codes: 0 done, 1 bad arguments or an unreadable input, 2 the work
// failed.
#include <stdio.h>
#include <string.h>

#include <string>

#include <QString>

#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_embedded_file.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_memory.h"

namespace {

vx_wstring Wide(const char* s) { return vx_wstring::FromUTF8(s); }

int Add(pdf_document* doc, const char* file, const char* out) {
  CRF_FileSpec attached(nullptr);
  if (!attached.CreateFileSpecObj(doc) || !attached.AttachFile(Wide(file)) ||
      !CRF_FileAttachment(doc).AddFileAttachment(attached.GetDict())) {
    fprintf(stderr, "vxattach: cannot attach %s\n", file);
    return 2;
  }
  pdf_creator creator(doc);
  if (!creator.Create(out, 0)) {
    fprintf(stderr, "vxattach: cannot save %s\n", out);
    return 2;
  }
  return 0;
}

int Extract(pdf_document* doc, const char* name, const char* out) {
  vx_array_tmpl<pdf_object*> list;
  CRF_FileAttachment(doc).GetFileAttachments(list);
  for (int i = 0; i < list.GetSize(); i++) {
    pdf_object* o = list[i] ? list[i]->GetDirect() : nullptr;
    if (!o || o->GetType() != PDFOBJ_DICTIONARY) continue;
    CRF_FileSpec attached(o->GetDict());
    if (attached.GetDA_F() != Wide(name)) continue;
    pdf_stream* stream = attached.GetFileStream();
    if (!stream) break;
    // Streamed to the file a chunk at a time; a damaged attachment leaves
    // no file behind.
    QString error;
    if (!RF_SaveEmbeddedFile(stream, QString::fromLocal8Bit(out), &error)) {
      fprintf(stderr, "vxattach: %s\n", error.toLocal8Bit().constData());
      return 2;
    }
    return 0;
  }
  fprintf(stderr, "vxattach: no attachment %s\n", name);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || (strcmp(argv[1], "add") && strcmp(argv[1], "extract"))) {
    fprintf(stderr, "usage: vxattach add in.pdf file out.pdf | extract in.pdf name out-file\n");
    return 1;
  }
  vx_context::Create();
  int result = 0;
  {
    pdf_parser parser;
    if (parser.StartParse(argv[2]) != PDFPARSE_ERROR_SUCCESS) {
      fprintf(stderr, "vxattach: cannot open %s\n", argv[2]);
      result = 1;
    } else if (!strcmp(argv[1], "add")) {
      result = Add(parser.GetDocument(), argv[3], argv[4]);
    } else {
      result = Extract(parser.GetDocument(), argv[3], argv[4]);
    }
  }
  vx_context::Destroy();
  return result;
}
