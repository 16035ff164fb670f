// Writing PDF objects back as PDF syntax.
//
// The writers put no line break between tokens. Numbers, booleans, null and
// references are preceded by one space; strings, names, arrays and
// dictionaries are not. So a page dictionary comes out as
//   <</Type/Page/Parent 3 0 R /MediaBox[ 0 0 612 792]>>
// References carry the generation number of the object they point to, as
// the object table knows it (0 for objects made in memory).
#ifndef PDF_SERIAL_H
#define PDF_SERIAL_H

#include "pdf/pdf_objects.h"
#include "vx/vx_buffer.h"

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
};

// The style of operator<< (object streams, FDF, marked-content properties).
extern const pdf_serial_style PDF_SERIAL_STYLE_DEFAULT;
// The style of PDF_OutputObject (a diagnostic text form).
extern const pdf_serial_style PDF_SERIAL_STYLE_DIAGNOSTIC;

// Appends obj in the given style. table: where the generation numbers of
// indirect objects held in place are looked up (references use their own
// table); may be null.
void PDF_SerializeObject(vx_bytetext_buf& buf, const pdf_object* obj, const pdf_serial_style& style,
                         pdf_indirect_objects* table = nullptr);

vx_bytetext_buf& operator<<(vx_bytetext_buf& buf, const pdf_object* obj);
void PDF_OutputObject(vx_bytetext_buf& buf, const pdf_object* obj);
vx_string PDF_ObjectToString(const pdf_object* obj);

// "<" two upper-case hex digits per byte ">".
vx_string GetHexString(const vx_string& bytes);
vx_string PDF_GetHexString(const vx_string& bytes);

// The six coefficients separated by single spaces, through the buffer's
// float writer.
vx_bytetext_buf& operator<<(vx_bytetext_buf& buf, const vx_matrix& matrix);

#endif  // PDF_SERIAL_H
