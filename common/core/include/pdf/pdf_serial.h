// Writing PDF objects back as PDF syntax.
//
// The writers put no line break between tokens. Numbers, booleans, null and
// references are preceded by one space; strings, names, arrays and
// dictionaries are not. So a page dictionary comes out as
//   <</Type/Page/Parent 3 0 R /MediaBox[ 0 0 612 792]>>
// References carry the generation number of the object they point to, as
// the object table knows it (0 for objects made in memory). Containers
// nested deeper than PDF_MAX_WRITE_DEPTH fail the write: the parser never
// builds them, and their contents are never dropped or cut silently.
#ifndef PDF_SERIAL_H
#define PDF_SERIAL_H

#include "pdf/pdf_objects.h"
#include "vx/vx_buffer.h"

class pdf_crypthandler;
class vx_matrix;

// The token-level differences between the engine's writers.
struct pdf_serial_style {
  // Bytes after "N G R" for a reference object, for an indirect object held
  // in an array, and for one held as a dictionary value.
  const char* ref_suffix;
  const char* array_indirect_suffix;
  const char* dict_indirect_suffix;
  // Strings as their Unicode text in UTF-8, without delimiters (diagnostics).
  bool strings_as_text;
  // A space before the slash of a name.
  bool space_before_name;
  // Streams written with their data; otherwise streams give no bytes.
  bool write_streams;
  // A null object pointer gives " null"; otherwise nothing.
  bool null_pointer_as_null;
  // A stream met as a direct value fails the write (the file writer writes
  // streams only as numbered objects).
  bool direct_stream_fails;
};

// What one write needs beyond the style.
struct pdf_serial_options {
  // Where the generation numbers of references and of indirect objects held
  // in place are looked up (references otherwise use their own table, and
  // file streams held in place know theirs); may be null.
  pdf_indirect_objects* table = nullptr;
  // Every reference with generation 0 (a full save renumbers).
  bool zero_generations = false;
  // Strings encrypted for object (objnum, gennum), except inside
  // `plain_dict` and the Contents of signature dictionaries; null: plain.
  pdf_crypthandler* crypt = nullptr;
  const pdf_dictionary* plain_dict = nullptr;
  uint32_t objnum = 0;
  uint32_t gennum = 0;
};

// The style of FDF files and of objects written into memory.
extern const pdf_serial_style PDF_SERIAL_STYLE_DEFAULT;
// The style of PDF_OutputObject (a diagnostic text form).
extern const pdf_serial_style PDF_SERIAL_STYLE_DIAGNOSTIC;

// Appends obj in the given style. FALSE when containers nest too deep, a
// string cannot be encrypted or the style refuses a direct stream; the
// buffer is then left as it was.
VX_BOOL PDF_SerializeObject(vx_binary_buf& buf, const pdf_object* obj,
                            const pdf_serial_style& style, const pdf_serial_options& options);
// The same with only a generation table (see pdf_serial_options::table).
VX_BOOL PDF_SerializeObject(vx_binary_buf& buf, const pdf_object* obj,
                            const pdf_serial_style& style, pdf_indirect_objects* table = nullptr);

// The diagnostic form; PDF_ObjectToString gives an empty string on failure.
VX_BOOL PDF_OutputObject(vx_binary_buf& buf, const pdf_object* obj);
vx_string PDF_ObjectToString(const pdf_object* obj);

// "<" two upper-case hex digits per byte ">".
vx_string GetHexString(const vx_string& bytes);
vx_string PDF_GetHexString(const vx_string& bytes);

// The six coefficients separated by single spaces, through the buffer's
// float writer.
vx_bytetext_buf& operator<<(vx_bytetext_buf& buf, const vx_matrix& matrix);

#endif  // PDF_SERIAL_H
