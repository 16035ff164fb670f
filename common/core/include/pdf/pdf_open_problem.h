// Why a file does not open as a PDF document, in words a person can act
// on: the reader window and the command-line tools say the same.
#ifndef PDF_OPEN_PROBLEM_H
#define PDF_OPEN_PROBLEM_H

#include <string>

// What keeps the file at `path` from being read at all ("no such file",
// "permission denied", "it is a folder, not a file", "not a PDF file"), or
// "" when it is a regular file this process may read. Asked before
// parsing, so that a missing file or a folder is not called a bad PDF file.
std::string PDF_FileProblem(const char* path);

// The words for the parser's failure `error` (PDFPARSE_ERROR_*) on a file
// PDF_FileProblem passed: "not a PDF file", "damaged PDF file: its
// structure cannot be read", "wrong password" (`password_given`), "it is
// encrypted and needs a password", and so on.
std::string PDF_ParseProblem(int error, const char* path, bool password_given);

// Why a file that failed to open did, read again for the words alone: the
// file's own problem, else the parser's without a password.
std::string PDF_OpenProblem(const char* path);

#endif  // PDF_OPEN_PROBLEM_H
