// Why a PDF file cannot be opened, in words a person can act on. Shared by
// the tools that open a file named on their command line (vxrender, vxview);
// the words are the engine's, which the reader window says too.
#ifndef TOOLS_VXRENDER_OPEN_PROBLEM_H
#define TOOLS_VXRENDER_OPEN_PROBLEM_H

#include <string>

#include "pdf/pdf_open_problem.h"
#include "pdf/pdf_parser.h"

namespace vxtool {

// What keeps the file from being read at all, or "" when it is a regular
// file this process may read.
inline std::string FileProblem(const std::string& path) { return PDF_FileProblem(path.c_str()); }

// The words for a parser's failure on a file FileProblem passed; a missing
// password is asked for with the option that gives it.
inline std::string ParseProblem(int error, const std::string& path, bool password_given) {
  std::string problem = PDF_ParseProblem(error, path.c_str(), password_given);
  if (error == PDFPARSE_ERROR_PASSWORD && !password_given) problem += "; give it with -p PASSWORD";
  return problem;
}

}  // namespace vxtool

#endif  // TOOLS_VXRENDER_OPEN_PROBLEM_H
