// File-dialog filters for MIME types and extensions, and the name, suffix,
// size and times of a file path.
#ifndef RF_FILEINFO_H
#define RF_FILEINFO_H

#include <QString>

#include "vx/vx_string.h"

// "description|*.ext;*.ext2" for a MIME type or a ".ext" key (exact,
// case-sensitive match); empty for unknown keys.
QString RF_MIME2FileFilter(const QString& key);

class CRF_FileInfo {
 public:
  CRF_FileInfo() {}
  explicit CRF_FileInfo(const vx_wstring& path) : m_Path(path) {}

  // After the last '.' of the path; empty without one.
  vx_wstring GetSuffix() const;
  // After the last '/' of the path; empty without one.
  vx_wstring GetFileName() const;
  // Bytes; 0 for no path or a file that cannot be opened.
  long GetFileSize() const;
  // Status-change and modification times in epoch seconds; 0 and 0 when the
  // file cannot be read.
  void GetTimeInfo(long& changed, long& modified) const;

 private:
  vx_wstring m_Path;
};

#endif  // RF_FILEINFO_H
