// vxtext: the text of a PDF file's pages as the text pages extract it, for
// tests, benchmarks and people.
//
//   vxtext [-p password] file.pdf [out.txt]
//
// Pages follow each other in order, each ended by a form feed; lines end
// with "\n". Text goes to standard output, or to the file named, or
// nowhere with "none" (for timing: the text pages are still built).
#include <stdio.h>
#include <string.h>

#include <string>

#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_textpage.h"
#include "vx/vx_conv.h"
#include "vx/vx_system.h"

namespace {

void Usage() { fprintf(stderr, "usage: vxtext [-p password] file.pdf [out.txt|none]\n"); }

void AppendUtf8(std::string& out, uint32_t u) {
  VX_BYTE bytes[6];
  out.append(reinterpret_cast<const char*>(bytes), VX_EncodeUTF8Char(u, bytes));
}

}  // namespace

int main(int argc, char** argv) {
  std::string password, input, output;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "-p") && i + 1 < argc) {
      password = argv[++i];
    } else if (argv[i][0] == '-' && argv[i][1]) {
      Usage();
      return 1;
    } else if (input.empty()) {
      input = argv[i];
    } else if (output.empty()) {
      output = argv[i];
    } else {
      Usage();
      return 1;
    }
  }
  if (input.empty()) {
    Usage();
    return 1;
  }
  FILE* out = stdout;
  bool discard = output == "none";
  if (!output.empty() && !discard && output != "-") {
    out = fopen(output.c_str(), "wb");
    if (!out) {
      fprintf(stderr, "vxtext: cannot write %s\n", output.c_str());
      return 1;
    }
  }
  vx_context::Create();
  int result = 0;
  {
    pdf_parser parser;
    if (!password.empty()) parser.SetPassword(password.c_str());
    int error = parser.StartParse(input.c_str());
    if (error != PDFPARSE_ERROR_SUCCESS) {
      fprintf(stderr, "vxtext: cannot open %s: %s\n", input.c_str(),
              error == PDFPARSE_ERROR_PASSWORD ? "wrong password" : "not a usable PDF file");
      result = 1;
    } else {
      pdf_document* doc = parser.GetDocument();
      std::string text;
      for (int i = 0; i < doc->GetPageCount(); i++) {
        pdf_dictionary* dict = doc->GetPage(i);
        if (dict) {
          pdf_page page;
          page.Load(doc, dict, FALSE);
          pdf_parse_options options;
          page.ParseContent(&options);
          pdf_rect box = page.GetPageBBox();
          pdf_textpage chars;
          chars.AddObjects(&page, nullptr, &box);
          text.clear();
          for (int k = 0; k < chars.CountChars(); k++)
            AppendUtf8(text, chars.GetChar(k)->m_Unicode);
          text += "\n\f";
        } else {
          text = "\f";
          result = 2;
        }
        if (!discard) fwrite(text.data(), 1, text.size(), out);
      }
    }
  }
  vx_context::Destroy();
  if (out != stdout) fclose(out);
  return result;
}
