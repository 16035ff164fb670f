// The interface through which strings and streams of an encrypted document
// are decrypted and encrypted object by object. The concrete handler comes
// with the security handlers; the object layer only calls this interface and
// works without any handler (an unencrypted document).
#ifndef PDF_CRYPTHANDLER_H
#define PDF_CRYPTHANDLER_H

#include "vx/vx_memory.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class vx_binary_buf;
class pdf_dictionary;
class pdf_securityhandler;

class pdf_crypthandler : public vx_object {
 public:
  virtual ~pdf_crypthandler() {}
  // Takes the cipher and key from the security handler; non-zero on success.
  virtual VX_BOOL Init(pdf_dictionary* encrypt_dict, pdf_securityhandler* handler) = 0;
  // An upper bound of the plain size of size encrypted bytes.
  virtual uint32_t DecryptGetSize(uint32_t size) = 0;
  // A decryption context for one string or stream (may be null).
  virtual void* DecryptStart(uint32_t objnum, uint32_t gennum) = 0;
  // Decrypts the next piece, appending plain bytes to out.
  virtual VX_BOOL DecryptStream(void* context, const unsigned char* data, uint32_t size,
                                vx_binary_buf& out) = 0;
  // Appends what is left and frees the context.
  virtual VX_BOOL DecryptFinish(void* context, vx_binary_buf& out) = 0;
  virtual uint32_t EncryptGetSize(uint32_t objnum, uint32_t gennum, const unsigned char* data,
                                  uint32_t size) = 0;
  virtual VX_BOOL EncryptContent(uint32_t objnum, uint32_t gennum, const unsigned char* data,
                                 uint32_t size, unsigned char* out, uint32_t& out_size) = 0;

  // Decrypts a whole string in place.
  void Decrypt(uint32_t objnum, uint32_t gennum, vx_string& text);
};

#endif  // PDF_CRYPTHANDLER_H
