// Documents of a reader with the file-attachment module installed (beside
// the path and ink modules of the shared annotation fixture): Letter or
// square pages, with or without Rotate, and small files to attach.
#ifndef TESTS_READER_MODULES_FILEATTACHMENT_FA_FIXTURE_H
#define TESTS_READER_MODULES_FILEATTACHMENT_FA_FIXTURE_H

#include "../PathAnnot/pa_fixture.h"
#include "FileAttachment/FA_Annot.h"
#include "FileAttachment/FA_Module.h"

namespace fafix {

struct fa_installed {
  fa_installed() { FA_InstallModule(); }
};

// An open document whose handlers come from the modules, the
// file-attachment module among them.
struct fa_doc : fa_installed, pafix::annot_doc {
  explicit fa_doc(const std::string& path, int scale = 1) : pafix::annot_doc(path, scale) {}
};

// One page of that size; `pageExtra` goes into the page dictionary,
// `pagesExtra` into the page tree node; `annots` are bodies of page 0's
// annotations (objects 4 on).
inline std::string PageDoc(const std::string& name, int w, int h, const std::string& pageExtra = "",
                           const std::string& pagesExtra = "",
                           const std::vector<std::string>& annots = {}) {
  std::string refs;
  for (size_t i = 0; i < annots.size(); i++) refs += std::to_string(4 + i) + " 0 R ";
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Count 1 /Kids [3 0 R] " + pagesExtra + " >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                                         std::to_string(w) + " " + std::to_string(h) +
                                         "] /Resources << >> " + pageExtra +
                                         (refs.empty() ? "" : " /Annots [" + refs + "]") + " >>"};
  for (const std::string& a : annots) bodies.push_back(a);
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data);
  return path;
}

inline std::string SmallFile(const std::string& name, const std::string& body = "hello\n") {
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path, body);
  return path;
}

inline std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace fafix

#endif  // TESTS_READER_MODULES_FILEATTACHMENT_FA_FIXTURE_H
