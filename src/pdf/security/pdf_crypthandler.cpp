// Whole-string decryption over the piecewise interface.
#include "pdf/pdf_crypthandler.h"

#include "vx/vx_buffer.h"

void pdf_crypthandler::Decrypt(uint32_t objnum, uint32_t gennum, vx_string& text) {
  vx_binary_buf out;
  void* context = DecryptStart(objnum, gennum);
  uint32_t size = (uint32_t)text.GetLength();
  out.EstimateSize(DecryptGetSize(size), 0);
  DecryptStream(context, (const unsigned char*)text.c_str(), size, out);
  DecryptFinish(context, out);
  text = out.GetString();
}
