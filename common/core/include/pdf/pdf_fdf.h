// Forms Data Format documents: a small table of objects whose root dictionary
// carries an "FDF" dictionary with field values and the file they belong to.
// Every object is parsed when the document is read; there is no file parser
// behind the table.
#ifndef PDF_FDF_H
#define PDF_FDF_H

#include "pdf/pdf_objects.h"
#include "vx/vx_buffer.h"
#include "vx/vx_string.h"

class vxi_stream_reader;
class vxi_stream_writer;

class pdf_fdf_document : public pdf_indirect_objects {
 public:
  pdf_fdf_document();
  ~pdf_fdf_document();

  // A document whose root (object 1) holds an empty "FDF" dictionary.
  static pdf_fdf_document* CreateNewDoc();
  // Null when the file cannot be opened or holds no usable root.
  static pdf_fdf_document* ParseFile(const char* path);
  static pdf_fdf_document* ParseFile(const wchar_t* path);
  // The bytes are copied: the caller's block need not outlive the call.
  static pdf_fdf_document* ParseMemory(const unsigned char* data, unsigned int size);
  // With owns_reader set the document deletes the reader (also on failure).
  static pdf_fdf_document* ParseFile(vxi_stream_reader* reader, int owns_reader);

  // Reads "N G obj ... endobj" objects, an optional cross-reference table
  // and the trailer, whose "Root" becomes the root dictionary.
  void ParseStream(vxi_stream_reader* reader, int owns_reader);

  // Appends the FDF file text (objects in ascending number). 0, the buffer
  // left as it was, without root, when an object nests too deep to write or
  // when memory runs out.
  VX_BOOL WriteBuf(vx_bytetext_buf& buf) const;
  // 0 when the file cannot be created or written completely.
  VX_BOOL WriteFile(const char* path) const;
  VX_BOOL WriteFile(const wchar_t* path) const;
  VX_BOOL WriteFile(vxi_stream_writer* writer) const;

  pdf_dictionary* GetRoot() const { return m_pRootDict; }
  // The root's "FDF" dictionary, or null.
  pdf_dictionary* GetFDFDict() const { return m_pRootDict ? m_pRootDict->GetDict("FDF") : nullptr; }
  // The "FDF" dictionary's "F" file as a Windows path; empty without one.
  vx_wstring GetWin32Path() const;

 private:
  pdf_dictionary* m_pRootDict;
  vxi_stream_reader* m_pFile;
  int m_bOwnFile;
};

#endif  // PDF_FDF_H
