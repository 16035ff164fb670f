// FDF documents: reading objects and trailer up front, writing them back.
#include "pdf/pdf_fdf.h"

#include <stdlib.h>
#include <string.h>

#include "pdf/pdf_link.h"
#include "pdf/pdf_serial.h"
#include "pdf/pdf_syntax.h"
#include "vx/vx_stream.h"

namespace {

// The numbers are compared, not subtracted. In unsigned 32-bit arithmetic 1 - 3000000000 wraps to
// 1294967297, a positive result that would sort 1 after 3000000000.
int CompareObjNum(const void* a, const void* b) {
  uint32_t x = *(const uint32_t*)a, y = *(const uint32_t*)b;
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

pdf_fdf_document::pdf_fdf_document()
    : pdf_indirect_objects(nullptr), m_pRootDict(nullptr), m_pFile(nullptr), m_bOwnFile(0) {}

// Deletes the reader only if the document was given ownership of it; a borrowed reader stays with
// the caller.
pdf_fdf_document::~pdf_fdf_document() {
  if (m_bOwnFile && m_pFile) delete m_pFile;
  m_pFile = nullptr;
}

// The root is registered as an indirect object before it is kept, because WriteBuf refers to it
// from the trailer by object number.
pdf_fdf_document* pdf_fdf_document::CreateNewDoc() {
  pdf_fdf_document* doc = new pdf_fdf_document;
  pdf_dictionary* root = new pdf_dictionary;
  root->SetAt("FDF", new pdf_dictionary);
  doc->AddIndirectObject(root);
  doc->m_pRootDict = root;
  return doc;
}

// A null path travels on as a null reader, which the reader overload turns into a null result. The
// 1 makes the document the owner of the reader.
pdf_fdf_document* pdf_fdf_document::ParseFile(const char* path) {
  return ParseFile(path ? vxi_stream_reader::CreateFileStreamReader(path) : nullptr, 1);
}

pdf_fdf_document* pdf_fdf_document::ParseFile(const wchar_t* path) {
  return ParseFile(path ? vxi_stream_reader::CreateFileStreamReader(path) : nullptr, 1);
}

// Parses from a private copy, so the caller's bytes are not needed after the memcpy. The size
// limit keeps the length within a signed 32-bit int.
pdf_fdf_document* pdf_fdf_document::ParseMemory(const unsigned char* data, unsigned int size) {
  if (!data || !size || size > 0x7FFFFFFFu) return nullptr;
  unsigned char* copy = (unsigned char*)VX_AllocMemory(size);
  if (!copy) return nullptr;
  memcpy(copy, data, size);
  vxi_stream_reader* reader = vxi_stream_reader::CreateMemoryStreamReader(copy, size, 1);
  if (!reader) {
    VX_FreeMemory(copy);
    return nullptr;
  }
  return ParseFile(reader, 1);
}

// ParseStream reports nothing, so success is judged by the root alone. On failure the document is
// deleted, and an owned reader goes with it: the caller must not touch that reader again, whatever
// the result.
pdf_fdf_document* pdf_fdf_document::ParseFile(vxi_stream_reader* reader, int owns_reader) {
  if (!reader) return nullptr;
  pdf_fdf_document* doc = new pdf_fdf_document;
  doc->ParseStream(reader, owns_reader);
  if (doc->m_pRootDict) return doc;
  delete doc;
  return nullptr;
}

// Reads "N G obj ... endobj" blocks until the first trailer. An unexpected token ends the reading
// at once; objects inserted so far stay, but the root remains null because only the trailer sets
// it.
void pdf_fdf_document::ParseStream(vxi_stream_reader* reader, int owns_reader) {
  if (m_bOwnFile && m_pFile && m_pFile != reader) delete m_pFile;
  m_pFile = reader;
  m_bOwnFile = owns_reader;
  m_pRootDict = nullptr;
  if (!reader) return;
  pdf_syntax_parser parser;
  // Stream data are read into memory so the objects do not depend on the
  // reader's position or lifetime.
  parser.SetFileStreamOption(0);
  parser.InitParser(reader, 0);
  for (;;) {
    VX_BOOL is_number = FALSE;
    vx_string word = parser.GetNextWord(is_number);
    if (word.IsEmpty()) return;
    if (is_number) {
      uint32_t objnum = (uint32_t)strtoul(word.c_str(), nullptr, 10);
      // Text that strtoul cannot convert also gives 0 and stops here.
      if (objnum == 0 || objnum == PDF_DELETED_OBJNUM) return;
      int saved = parser.GetPos();
      VX_BOOL gen_is_number = FALSE;
      // The generation only has to be a number. Its value is dropped: objects are parsed as
      // generation 0 and written back as such.
      parser.GetNextWord(gen_is_number);
      if (!gen_is_number || parser.GetKeyword() != "obj") {
        parser.SetPos(saved);
        return;
      }
      pdf_object* obj = parser.GetObject(this, objnum, 0);
      if (!obj) return;
      // The object is inserted before "endobj" is checked. If that keyword is absent the trailer
      // is not reached, so the root stays null.
      InsertIndirectObject(objnum, obj);
      if (parser.GetKeyword() != "endobj") return;
      continue;
    }
    if (word == "xref") {
      // A cross-reference table is allowed in FDF and tells nothing the
      // objects did not: skip to the trailer.
      for (;;) {
        vx_string w = parser.GetKeyword();
        if (w.IsEmpty()) return;
        if (w == "trailer") break;
      }
      word = "trailer";
    }
    if (word != "trailer") return;
    pdf_object* trailer = parser.GetObject(this, 0, 0);
    if (!trailer) return;
    if (trailer->GetType() == PDFOBJ_DICTIONARY) {
      pdf_dictionary* root = static_cast<pdf_dictionary*>(trailer)->GetDict("Root");
      // Only an indirect root is kept: a direct one would die with the trailer.
      if (root && root->GetObjNum() != 0) m_pRootDict = root;
    }
    trailer->Release();
    return;
  }
}

// Appends the document to whatever the buffer already holds. Object numbers are collected and
// sorted first, so the output order does not depend on the iteration order of the object table.
VX_BOOL pdf_fdf_document::WriteBuf(vx_bytetext_buf& buf) const {
  if (!m_pRootDict) return FALSE;
  size_t start = buf.GetSize();
  vx_array_tmpl<uint32_t> numbers;
  VX_POSITION pos = GetStartPosition();
  while (pos) {
    uint32_t objnum = 0;
    pdf_object* obj = nullptr;
    GetNextAssoc(pos, objnum, obj);
    // An entry whose object carries a different number than its key is left out.
    if (obj && objnum != 0 && objnum != PDF_DELETED_OBJNUM && obj->GetObjNum() == objnum) {
      if (!numbers.Add(objnum)) return FALSE;
    }
  }
  if (numbers.GetSize() > 1)
    qsort(numbers.GetData(), (size_t)numbers.GetSize(), sizeof(uint32_t), CompareObjNum);
  buf << "%FDF-1.2\r\n";
  for (int i = 0; i < numbers.GetSize(); i++) {
    pdf_object* obj = const_cast<pdf_fdf_document*>(this)->GetIndirectObject(numbers[i]);
    if (!obj) continue;
    buf << numbers[i] << " 0 obj\r\n";
    if (!PDF_SerializeObject(buf, obj, PDF_SERIAL_STYLE_DEFAULT)) {
      buf.SetSize(start);  // the caller's buffer is left as it was
      return FALSE;
    }
    buf << "\r\nendobj\r\n\r\n";
  }
  buf << "trailer\r\n<</Root " << m_pRootDict->GetObjNum() << " 0 R>>\r\n%%EOF\r\n";
  // Appends report no failure of their own: a short buffer means memory ran out.
  if (buf.GetSize() == start || buf.GetBuffer() == nullptr) return FALSE;
  // Checking the last seven bytes catches the case where earlier appends succeeded but the final
  // one was lost.
  const char* tail = "%%EOF\r\n";
  size_t tl = strlen(tail);
  if (buf.GetSize() < tl || memcmp(buf.GetBuffer() + buf.GetSize() - tl, tail, tl) != 0)
    return FALSE;
  return TRUE;
}

namespace {

template <typename Char>
VX_BOOL WriteToPath(const pdf_fdf_document& fdf, const Char* path) {
  // The root is tested before the writer is created, so a document that cannot be written does not
  // get as far as opening the path.
  if (!path || !fdf.GetRoot()) return FALSE;
  vxi_stream_writer* writer = vxi_stream_writer::CreateFileStreamWriter(path);
  if (!writer) return FALSE;
  VX_BOOL ok = fdf.WriteFile(writer);
  delete writer;
  return ok;
}

}  // namespace

VX_BOOL pdf_fdf_document::WriteFile(const char* path) const { return WriteToPath(*this, path); }

VX_BOOL pdf_fdf_document::WriteFile(const wchar_t* path) const { return WriteToPath(*this, path); }

// The whole document is built in memory first, so a serialization failure leaves the writer
// untouched. Flush runs only after a successful write, and its result then decides the outcome.
VX_BOOL pdf_fdf_document::WriteFile(vxi_stream_writer* writer) const {
  if (!writer) return FALSE;
  vx_bytetext_buf buf;
  if (!WriteBuf(buf)) return FALSE;
  VX_BOOL ok = writer->Write(buf.GetBuffer(), (int)buf.GetSize());
  if (ok) ok = writer->Flush();
  return ok;
}

vx_wstring pdf_fdf_document::GetWin32Path() const {
  pdf_dictionary* fdf = GetFDFDict();
  if (!fdf) return vx_wstring();
  return PDF_FileSpec_GetWin32Path(fdf->GetElementValue("F"));
}
