/*
 * Puts the reason a PDF cannot be opened into a short phrase. The path is checked on disk first;
 * only when that finds nothing does a parse run, and its error code picks the phrase.
 */
#include "pdf/pdf_open_problem.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pdf/pdf_parser.h"

namespace {

// Whether the file's first kilobyte holds the "%PDF-" header.
bool HasPdfHeader(const char* path) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  char head[1024];
  const ssize_t n = read(fd, head, sizeof(head));
  close(fd);
  // A failed read gives n = -1 and the loop is skipped; with n = 1024 the last i is 1019, so
  // memcmp stays inside the buffer.
  for (ssize_t i = 0; i + 5 <= n; i++) {
    if (!memcmp(head + i, "%PDF-", 5)) return true;
  }
  return false;
}

}  // namespace

std::string PDF_FileProblem(const char* path) {
  struct stat st;
  if (!path || !*path) return "no such file";
  if (stat(path, &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "no such file";
    if (errno == EACCES) return "permission denied";
    return strerror(errno);
  }
  if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
  // Devices, pipes and sockets hold no PDF file (/dev/null among them).
  if (!S_ISREG(st.st_mode)) return "not a PDF file";
  // stat succeeds without read permission on the file, so only opening it shows that. Pipes are
  // already turned away, as opening one could block.
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return errno == EACCES ? "permission denied" : strerror(errno);
  close(fd);
  if (st.st_size == 0) return "not a PDF file (it is empty)";
  return "";
}

std::string PDF_ParseProblem(int error, const char* path, bool password_given) {
  switch (error) {
    case PDFPARSE_ERROR_PASSWORD:
      return password_given ? "wrong password" : "it is encrypted and needs a password";
    // Both codes concern the encryption method, so password_given plays no part.
    case PDFPARSE_ERROR_HANDLER:
    case PDFPARSE_ERROR_CERT:
      return "it is encrypted in a way this program cannot open";
    case PDFPARSE_ERROR_FILE:
      return "it cannot be read";
    default:
      return path && HasPdfHeader(path) ? "damaged PDF file: its structure cannot be read"
                                        : "not a PDF file";
  }
}

std::string PDF_OpenProblem(const char* path) {
  std::string problem = PDF_FileProblem(path);
  if (problem.empty()) {
    pdf_parser parser;
    // This parser was given no password, hence false.
    problem = PDF_ParseProblem(parser.StartParse(path), path, false);
  }
  return problem;
}
