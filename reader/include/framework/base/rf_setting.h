// The reader's own settings file ("config.xml"): an XML tree below the root
// element "app", addressed by dotted keys such as "app.annot.common.color".
#ifndef RF_SETTING_H
#define RF_SETTING_H

#include <functional>
#include <map>
#include <string>

#include "vx/vx_string.h"

class vx_xml_element;
class vxi_stream_reader;
class vxi_stream_writer;

class CRF_Setting {
 public:
  // The parsed file; null when it cannot be opened, is empty or is not
  // well-formed XML.
  static CRF_Setting* CreateFromFile(const vx_string& path);
  // The settings the application uses: the parsed file, or empty settings
  // for a missing one. A file that exists but cannot be read or parsed is
  // never overwritten: it is first moved aside to "<path>.broken" (or
  // "<path>.broken<N>"); when even that fails, the object keeps its values
  // in memory only and never writes.
  static CRF_Setting* Open(const vx_string& path);

  explicit CRF_Setting(const vx_string& path);
  // Writes the tree like Save(0).
  ~CRF_Setting();

  // Parses the stream into an object that has no tree yet; 1 on success.
  int Init(vxi_stream_reader* stream);
  // Writes the tree through a temporary file renamed over the path, so a
  // failed write leaves the old file whole. 0 without a tree (the file is
  // then left as it is) or when the file cannot be written. With `notify`
  // and success, calls the change handler.
  int Save(int notify);
  int SaveStream(vxi_stream_writer* stream);
  // Called after each notifying Save (the application tells its readers).
  void SetChangeHandler(std::function<void()> handler) { m_ChangeHandler = std::move(handler); }
  const vx_string& GetFilePath() const { return m_FilePath; }
  bool IsWritable() const { return m_bWritable; }

  vx_string GetString(const vx_stringc& key, const vx_string& def);
  vx_wstring GetUnicodeString(const vx_stringc& key, const vx_wstring& def);
  vx_string GetUTF8String(const vx_stringc& key, const vx_string& def);
  int GetInteger(const vx_stringc& key, int def);
  float GetFloat(const vx_stringc& key, float def);
  int GetBoolean(const vx_stringc& key, int def);
  unsigned int GetColor(const vx_stringc& key, unsigned int def);

  void SetString(const vx_stringc& key, const vx_string& value);
  void SetUnicodeString(const vx_stringc& key, const vx_wstring& value);
  void SetUTF8String(const vx_stringc& key, const vx_string& value);
  void SetInteger(const vx_stringc& key, int value);
  void SetFloat(const vx_stringc& key, float value);
  void SetBoolean(const vx_stringc& key, int value);
  void SetColor(const vx_stringc& key, unsigned int value);

  int LookupString(const vx_stringc& key, vx_string& value);
  int LookupUnicodeString(const vx_stringc& key, vx_wstring& value);
  int LookupUTF8String(const vx_stringc& key, vx_string& value);
  int LookupInteger(const vx_stringc& key, int& value);
  int LookupFloat(const vx_stringc& key, float& value);
  int LookupBoolean(const vx_stringc& key, int& value);
  int LookupColor(const vx_stringc& key, unsigned int& value);

  // Passwords (such as the time-stamp authority's) are kept sealed under
  // the user's secret key ("enc2:..."), never as typed. A value written as
  // typed by an older version still reads; one that no longer opens reads
  // as empty.
  void SetPassword(const vx_stringc& key, const vx_wstring& value);
  vx_wstring GetPassword(const vx_stringc& key, const vx_wstring& def);

  // A value for this run of the program only (a tool's command line): it
  // reads like a stored one, hides the file's, and is never written. A
  // later Set or RemoveKey of the key ends it.
  void SetRunValue(const vx_stringc& key, const vx_wstring& value);

  int KeyExist(const vx_stringc& key);
  // Removes the key's element with everything below it; 0 when absent.
  int RemoveKey(const vx_stringc& key);
  // The key's element, created along the path with `create`; null when it
  // does not exist or the key cannot address one (no "app." prefix, or a
  // part that is not an XML name).
  vx_xml_element* GetElement(const vx_string& key, int create);

 private:
  CRF_Setting(const CRF_Setting&) = delete;
  CRF_Setting& operator=(const CRF_Setting&) = delete;
  int LookupText(const vx_stringc& key, vx_wstring& text);
  void SetText(const vx_stringc& key, const vx_wstring& text);

  vx_xml_element* m_pRoot;
  vx_string m_FilePath;
  bool m_bWritable;
  std::function<void()> m_ChangeHandler;
  std::map<std::string, vx_wstring> m_RunValues;
};

#endif  // RF_SETTING_H
