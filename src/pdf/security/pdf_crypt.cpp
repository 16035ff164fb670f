// Per-object encryption and decryption of strings and streams.
#include <string.h>

#include "pdf/pdf_crypt.h"
#include "pdf/pdf_security.h"
#include "vx/vx_buffer.h"
#include "vx/vx_crypt.h"
#include "vx/vx_util.h"

void PDF_WipeSecret(void* data, size_t size) {
  if (!data || !size) return;
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  while (size--) *p++ = 0;
}

namespace {

// The piecewise AES decryption state: the first whole block is the IV; the
// last block is held back until the end because it carries the padding.
struct aes_decrypt_context {
  VX_AES_CONTEXT aes;
  int iv_pending;
  unsigned char block[16];
  int count;
  int blocks;  // blocks decrypted after the IV
};

struct rc4_decrypt_context {
  VX_RC4_CONTEXT rc4;
};

// Context records carry their cipher, so one Finish frees any of them.
struct decrypt_context {
  int cipher;
  union {
    aes_decrypt_context aes;
    rc4_decrypt_context rc4;
  };
};

}  // namespace

pdf_crypthandler_general::pdf_crypthandler_general()
    : m_KeyLen(0), m_Cipher(PDFCIPHER_NONE), m_pAESContext(nullptr) {
  memset(m_EncryptKey, 0, sizeof(m_EncryptKey));
}

pdf_crypthandler_general::~pdf_crypthandler_general() {
  PDF_WipeSecret(m_EncryptKey, sizeof(m_EncryptKey));
  if (m_pAESContext) {
    PDF_WipeSecret(m_pAESContext, VX_AES_CONTEXT_SIZE);
    VX_FreeMemory(m_pAESContext);
  }
}

VX_BOOL pdf_crypthandler_general::Init(pdf_dictionary*, pdf_securityhandler* handler) {
  if (!handler) return FALSE;
  int cipher = 0, key_len = 0;
  const unsigned char* key = nullptr;
  if (!handler->GetCryptInfo(cipher, key, key_len)) return FALSE;
  return Init(cipher, key, key_len);
}

VX_BOOL pdf_crypthandler_general::Init(int cipher, const unsigned char* key, int key_len) {
  if (key_len < 0 || key_len > 32) return FALSE;
  if (cipher != PDFCIPHER_NONE && cipher != PDFCIPHER_RC4 && cipher != PDFCIPHER_AES) return FALSE;
  // RC4 needs at least one key byte; AES keys are 16 or 32 bytes long.
  if (cipher == PDFCIPHER_RC4 && (key_len < 1 || !key)) return FALSE;
  if (cipher == PDFCIPHER_AES && (!key || (key_len != 16 && key_len != 32))) return FALSE;
  m_Cipher = cipher;
  m_KeyLen = key_len;
  PDF_WipeSecret(m_EncryptKey, sizeof(m_EncryptKey));
  if (cipher != PDFCIPHER_NONE) memcpy(m_EncryptKey, key, key_len);
  if (cipher == PDFCIPHER_AES && !m_pAESContext) {
    m_pAESContext = VX_AllocMemory(VX_AES_CONTEXT_SIZE);
    if (!m_pAESContext) return FALSE;
  }
  return TRUE;
}

int pdf_crypthandler_general::ObjectKey(uint32_t objnum, uint32_t gennum,
                                        unsigned char out[32]) const {
  if (m_Cipher == PDFCIPHER_AES && m_KeyLen == 32) {
    memcpy(out, m_EncryptKey, 32);
    return 32;
  }
  unsigned char buf[32 + 5 + 4];
  memcpy(buf, m_EncryptKey, m_KeyLen);
  int n = m_KeyLen;
  buf[n++] = (unsigned char)objnum;
  buf[n++] = (unsigned char)(objnum >> 8);
  buf[n++] = (unsigned char)(objnum >> 16);
  buf[n++] = (unsigned char)gennum;
  buf[n++] = (unsigned char)(gennum >> 8);
  if (m_Cipher == PDFCIPHER_AES) {
    buf[n++] = 0x73;  // "sAlT"
    buf[n++] = 0x41;
    buf[n++] = 0x6C;
    buf[n++] = 0x54;
  }
  unsigned char digest[16];
  VX_MD5Generate(buf, n, digest);
  PDF_WipeSecret(buf, sizeof(buf));
  int len = m_Cipher == PDFCIPHER_AES ? 16 : (m_KeyLen + 5 < 16 ? m_KeyLen + 5 : 16);
  memcpy(out, digest, len);
  PDF_WipeSecret(digest, sizeof(digest));
  return len;
}

uint32_t pdf_crypthandler_general::DecryptGetSize(uint32_t size) {
  if (m_Cipher == PDFCIPHER_AES) return size > 16 ? size - 16 : 0;
  return size;
}

void* pdf_crypthandler_general::DecryptStart(uint32_t objnum, uint32_t gennum) {
  if (m_Cipher == PDFCIPHER_NONE) return nullptr;
  decrypt_context* ctx = static_cast<decrypt_context*>(VX_AllocMemory(sizeof(decrypt_context)));
  if (!ctx) return nullptr;
  memset(ctx, 0, sizeof(*ctx));
  ctx->cipher = m_Cipher;
  unsigned char key[32];
  int len = ObjectKey(objnum, gennum, key);
  if (m_Cipher == PDFCIPHER_AES) {
    VX_AESSetKey(&ctx->aes.aes, 16, key, len);
    ctx->aes.iv_pending = 1;
  } else {
    VX_RC4Setup(&ctx->rc4.rc4, key, len);
  }
  PDF_WipeSecret(key, sizeof(key));
  return ctx;
}

VX_BOOL pdf_crypthandler_general::DecryptStream(void* context, const unsigned char* data,
                                                uint32_t size, vx_binary_buf& out) {
  if (!size) return TRUE;
  if (m_Cipher == PDFCIPHER_NONE || !context) {
    // Without a cipher the bytes pass unchanged; a context that could not be
    // made (out of memory) yields nothing rather than cipher text.
    if (m_Cipher == PDFCIPHER_NONE) out.AppendBlock(data, size);
    return m_Cipher == PDFCIPHER_NONE;
  }
  decrypt_context* ctx = static_cast<decrypt_context*>(context);
  if (ctx->cipher == PDFCIPHER_RC4) {
    size_t start = out.GetSize();
    if (!out.AppendBlock(data, size)) return FALSE;
    VX_RC4Crypt(&ctx->rc4.rc4, out.GetBuffer() + start, (int)size);
    return TRUE;
  }
  aes_decrypt_context& aes = ctx->aes;
  uint32_t pos = 0;
  while (pos < size) {
    if (aes.count == 16) {
      // A full block held from before: more data follow, so it is not last.
      unsigned char plain[16];
      VX_AESDecrypt(&aes.aes, plain, aes.block, 16);
      out.AppendBlock(plain, 16);
      aes.blocks++;
      aes.count = 0;
    }
    uint32_t take = 16 - aes.count;
    if (take > size - pos) take = size - pos;
    memcpy(aes.block + aes.count, data + pos, take);
    aes.count += take;
    pos += take;
    if (aes.count == 16 && aes.iv_pending) {
      VX_AESSetIV(&aes.aes, aes.block);
      aes.iv_pending = 0;
      aes.count = 0;
    }
  }
  return TRUE;
}

VX_BOOL pdf_crypthandler_general::DecryptFinish(void* context, vx_binary_buf& out) {
  if (!context) return m_Cipher == PDFCIPHER_NONE;
  decrypt_context* ctx = static_cast<decrypt_context*>(context);
  VX_BOOL ok = TRUE;
  if (ctx->cipher == PDFCIPHER_AES) {
    aes_decrypt_context& aes = ctx->aes;
    if (aes.count == 16 && !aes.iv_pending) {
      unsigned char plain[16];
      VX_AESDecrypt(&aes.aes, plain, aes.block, 16);
      unsigned n = plain[15];
      if (n >= 1 && n <= 16) {
        out.AppendBlock(plain, 16 - n);
      } else {
        // Padding length 0 or above 16: the data are not what was encrypted.
        ok = FALSE;
      }
    } else {
      // Data ended inside a block, or no block followed the IV.
      ok = aes.count != 0 || aes.blocks == 0 ? FALSE : TRUE;
    }
  }
  PDF_WipeSecret(ctx, sizeof(*ctx));
  VX_FreeMemory(ctx);
  return ok;
}

uint32_t pdf_crypthandler_general::EncryptGetSize(uint32_t, uint32_t, const unsigned char*,
                                                  uint32_t size) {
  if (m_Cipher == PDFCIPHER_AES) return (size & ~15u) + 32;
  return size;
}

VX_BOOL pdf_crypthandler_general::EncryptContent(uint32_t objnum, uint32_t gennum,
                                                 const unsigned char* data, uint32_t size,
                                                 unsigned char* out, uint32_t& out_size) {
  return CryptBlock(1, objnum, gennum, data, size, out, out_size);
}

VX_BOOL pdf_crypthandler_general::CryptBlock(int encrypt, uint32_t objnum, uint32_t gennum,
                                             const unsigned char* data, uint32_t size,
                                             unsigned char* out, uint32_t& out_size) {
  if (m_Cipher == PDFCIPHER_NONE) return TRUE;
  unsigned char key[32];
  int len = ObjectKey(objnum, gennum, key);
  if (m_Cipher == PDFCIPHER_RC4) {
    VX_ASSERT(out_size == size);  // dest_size == src_size
    if (out != data) memmove(out, data, size);
    VX_RC4CryptBlock(out, (int)size, key, len);
    PDF_WipeSecret(key, sizeof(key));
    return TRUE;
  }
  VX_AESSetKey(m_pAESContext, 16, key, len);
  PDF_WipeSecret(key, sizeof(key));
  if (!encrypt) {
    // One-call decryption: IV, blocks, padding.
    vx_binary_buf buf;
    void* ctx = DecryptStart(objnum, gennum);
    DecryptStream(ctx, data, size, buf);
    VX_BOOL ok = DecryptFinish(ctx, buf);
    memcpy(out, buf.GetBuffer(), buf.GetSize());
    out_size = (uint32_t)buf.GetSize();
    return ok;
  }
  VX_DWORD iv_words[4];
  if (!VX_Random_GenerateCrypto(iv_words, 4)) return FALSE;
  unsigned char iv[16];
  memcpy(iv, iv_words, 16);
  uint32_t whole = size & ~15u;
  unsigned char last[16];
  uint32_t rest = size - whole;
  memcpy(last, data + whole, rest);
  memset(last + rest, (int)(16 - rest), 16 - rest);
  // The input may overlap the output: keep the tail before writing.
  memmove(out + 16, data, whole);
  memcpy(out, iv, 16);
  VX_AESSetIV(m_pAESContext, iv);
  if (whole) VX_AESEncrypt(m_pAESContext, out + 16, out + 16, whole);
  VX_AESEncrypt(m_pAESContext, out + 16 + whole, last, 16);
  out_size = whole + 32;
  return TRUE;
}
