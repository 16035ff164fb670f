// Why a PDF file cannot be opened, in words a person can act on. Shared by
// the tools that open a file named on their command line (vxrender, vxview).
#ifndef TOOLS_VXRENDER_OPEN_PROBLEM_H
#define TOOLS_VXRENDER_OPEN_PROBLEM_H

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "pdf/pdf_parser.h"

namespace vxtool {

// What keeps the file from being read at all, or "" when it is a regular
// file this process may read. Asked before parsing, so that a missing file
// or a folder is not reported as a bad PDF file.
inline std::string FileProblem(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "no such file";
    if (errno == EACCES) return "permission denied";
    return strerror(errno);
  }
  if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
  // Devices, pipes and sockets hold no PDF file (/dev/null among them).
  if (!S_ISREG(st.st_mode)) return "not a PDF file";
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return errno == EACCES ? "permission denied" : strerror(errno);
  close(fd);
  if (st.st_size == 0) return "not a PDF file (it is empty)";
  return "";
}

// Whether the file's first kilobyte holds the "%PDF-" header.
inline bool HasPdfHeader(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  char head[1024];
  const ssize_t n = read(fd, head, sizeof(head));
  close(fd);
  for (ssize_t i = 0; i + 5 <= n; i++) {
    if (!memcmp(head + i, "%PDF-", 5)) return true;
  }
  return false;
}

// The words for a parser's failure on a file FileProblem passed.
inline std::string ParseProblem(int error, const std::string& path, bool password_given) {
  switch (error) {
    case PDFPARSE_ERROR_PASSWORD:
      return password_given ? "wrong password"
                            : "it is encrypted and needs a password; give it with -p PASSWORD";
    case PDFPARSE_ERROR_HANDLER:
    case PDFPARSE_ERROR_CERT:
      return "it is encrypted in a way this program cannot open";
    case PDFPARSE_ERROR_FILE:
      return "it cannot be read";
    default:
      return HasPdfHeader(path) ? "damaged PDF file: its structure cannot be read"
                                : "not a PDF file";
  }
}

}  // namespace vxtool

#endif  // TOOLS_VXRENDER_OPEN_PROBLEM_H
