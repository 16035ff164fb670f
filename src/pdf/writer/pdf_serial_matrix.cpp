// Writing a matrix into content streams.
#include "pdf/pdf_serial.h"
#include "vx/vx_coordinates.h"

vx_bytetext_buf& operator<<(vx_bytetext_buf& buf, const vx_matrix& m) {
  buf << m.a << " " << m.b << " " << m.c << " " << m.d << " " << m.e << " " << m.f;
  return buf;
}
