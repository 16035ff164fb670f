// File, folder and path helpers of the reader framework: copies and
// removals, temporary files, identifiers, the application data folder and
// its sub-folders, local backup settings, system information and the
// parameters of a document opened from the server.
#ifndef RF_FILE_H
#define RF_FILE_H

#include <QByteArray>
#include <QString>

#include <stddef.h>

#include "vx/vx_stream.h"
#include "vx/vx_string.h"

class vx_dib;

// True when no file is there or the file opens for reading and writing.
bool RF_CanWriteFile(const wchar_t* path);
// Creates a new, empty temporary file only this user may read and returns
// its path; the file stays and belongs to the caller. `name` is a
// QTemporaryFile template below the temporary folder ("XXXXXX" is
// replaced); an empty name gives a name of 32 hex digits. Empty when no file
// could be made.
QString RF_GetUniqueTempFile(const QString& name);
// 32 lower-case hex digits, new each call.
vx_wstring RF_GenerateUUID();
QString RF_GenerateUUIDString();

// With `failIfExists` and an existing target: false, target untouched.
bool RF_CopyFile(const wchar_t* from, const wchar_t* to, int failIfExists);
bool RF_DeleteFile(const wchar_t* path);
// Copies the entries of `from` (hidden ones too) into the existing folder
// `to`; false when `from` is missing or any entry could not be copied (the
// others are still copied). With `makeWritable` the copies get owner write
// permission.
bool RF_CopyDirectory(const QString& from, const QString& to, bool makeWritable);
// Removes the folder with its visible entries and then every parent that has
// become empty; true when the folder is gone (or was never there).
bool RF_RemoveDirectory(const QString& path);
// The whole file; empty when it cannot be read.
QByteArray RF_GetFileData(const QString& path);
// Empty data removes the file; otherwise the file is replaced through a
// temporary file and a rename, so a failed write keeps the old content.
// True on success.
bool RF_SetFileData(const QString& path, const QByteArray& data);
// Writes all `size` bytes to the descriptor, going on after interrupted or
// short writes; false on an error.
bool RF_WriteAll(int fd, const char* data, qint64 size);
// Lower-case hex MD5; a null string for empty data.
QString RF_GetMd5(const QByteArray& data);

// Writes the bitmap as a BMP file. False for a null bitmap, an empty path,
// or a failed write, which leaves no file behind.
bool RF_SaveBMP(const QString& path, vx_dib* bitmap);

// A file name that stays inside the folder it is meant for: the last path
// part of `name`, without control characters, separators and reserved
// characters, and not "." or ".."; `fallback` (made safe the same way) when
// nothing is left.
QString RF_SafeFileName(const QString& name, const QString& fallback);

// The application data folder: the parent of Qt's application data location
// plus "/Lumivo"; null while no application object (CRF_App) exists. Not created here.
QString RF_GetAppDataDir();
// The data folder and a "/" as a NUL-terminated wide string in `out`,
// which holds `capacity` characters. Returns the characters needed with the
// NUL; when that is more than `capacity` nothing is written but an empty
// string (when there is room for it).
size_t RF_GetAppDataDirWithSlash(wchar_t* out, size_t capacity);
QString RF_GetAppBrowserCachePath();
QString RF_GetAutoSavePath();
// The platform setting "backup_path", else the data folder + "/backup".
QString RF_GetLocalBackupPath();
// The platform setting "backup_days": 30 when absent or negative, 0 when it
// is no number.
int RF_GetLocalBackupDays();

QString RF_GetMachineName();
QString RF_GetSystemVersion();
QString RF_GetUserName();
QString RF_GetCpuID();
QString RF_GetVolumeSerial();
QString RF_GetProductVersion(void* unused);
// Compact JSON describing this machine and its IPv4 interfaces.
QString RF_GetSystemInfo();

// Reads "project_id", "title", "user_id" and "file_id" of a JSON object as
// text; false (outputs untouched) for anything else.
bool RF_GetFileParams(const QString& json, QString& projectId, QString& title, QString& userId,
                      QString& fileId);
// A safe local file name for a document from the server: the "title" of the
// parameters, or the parameter text itself when it is no JSON object;
// `fallback` for empty parameters.
QString RF_GetFileNameFromFileParams(const QString& params, const QString& fallback);

bool RF_IsIPhone();
bool RF_IsIPad();
void RF_PushLocalNotification(const QString& title, const QString& text);

// A read-only window onto the first bytes of another stream (not owned).
class CRF_SubStreamReader : public vxi_stream_reader {
 public:
  CRF_SubStreamReader(vxi_stream_reader* base, int size);
  ~CRF_SubStreamReader() override {}

  int GetSize() const override { return m_nSize; }
  int GetPos() const override { return m_nPos; }
  VX_BOOL SeekPos(int pos) override;
  VX_BOOL Read(void* buffer, int length) override;
  VX_BOOL ReadAt(int offset, void* buffer, int length) override;
  VX_LPBYTE GetBuffer() const override { return nullptr; }
  vxi_stream_reader* Clone() const override { return nullptr; }
  int CloseFilePointer() override { return -1; }
  VX_BOOL ResetFilePointer(const wchar_t*, int) override { return FALSE; }
  VX_BOOL ResetFilePointer(const char*, int) override { return FALSE; }

 private:
  vxi_stream_reader* m_pBase;
  int m_nOffset;
  int m_nPos;
  int m_nSize;
};

// A window of min(size, base size) bytes; null for a null base.
CRF_SubStreamReader* RF_CreateSubStreamReader(vxi_stream_reader* base, unsigned long size);

#endif  // RF_FILE_H
