// The crypt handler of encrypted documents: RC4 and AES-128 with per-object
// keys, AES-256 with the file key itself.
#ifndef PDF_CRYPT_H
#define PDF_CRYPT_H

#include "pdf/pdf_crypthandler.h"

// Ciphers reported by a security handler's GetCryptInfo.
#define PDFCIPHER_NONE 0
#define PDFCIPHER_RC4 1
#define PDFCIPHER_AES 2

class pdf_crypthandler_general : public pdf_crypthandler {
 public:
  pdf_crypthandler_general();
  ~pdf_crypthandler_general() override;

  pdf_crypthandler_general(const pdf_crypthandler_general&) = delete;
  pdf_crypthandler_general& operator=(const pdf_crypthandler_general&) = delete;

  VX_BOOL Init(pdf_dictionary* encrypt_dict, pdf_securityhandler* handler) override;
  // Takes the values directly; key_len at most 32.
  VX_BOOL Init(int cipher, const unsigned char* key, int key_len);

  uint32_t DecryptGetSize(uint32_t size) override;
  void* DecryptStart(uint32_t objnum, uint32_t gennum) override;
  VX_BOOL DecryptStream(void* context, const unsigned char* data, uint32_t size,
                        vx_binary_buf& out) override;
  // FALSE when AES data ended inside a block, had no block after the IV, or
  // carried an impossible padding length (nothing of that block is kept).
  VX_BOOL DecryptFinish(void* context, vx_binary_buf& out) override;
  uint32_t EncryptGetSize(uint32_t objnum, uint32_t gennum, const unsigned char* data,
                          uint32_t size) override;
  VX_BOOL EncryptContent(uint32_t objnum, uint32_t gennum, const unsigned char* data, uint32_t size,
                         unsigned char* out, uint32_t& out_size) override;

  // One-call encryption (encrypt 1); the output needs EncryptGetSize bytes.
  // For RC4 out_size must equal size. FALSE when no random IV could be had.
  VX_BOOL CryptBlock(int encrypt, uint32_t objnum, uint32_t gennum, const unsigned char* data,
                     uint32_t size, unsigned char* out, uint32_t& out_size);

  int GetCipher() const { return m_Cipher; }
  int GetKeyLength() const { return m_KeyLen; }

 protected:
  // The per-object key; returns its length.
  int ObjectKey(uint32_t objnum, uint32_t gennum, unsigned char out[32]) const;

  unsigned char m_EncryptKey[32];
  int m_KeyLen;
  int m_Cipher;
  void* m_pAESContext;
};

// Overwrites secrets in a way the compiler may not drop.
void PDF_WipeSecret(void* data, size_t size);

#endif  // PDF_CRYPT_H
