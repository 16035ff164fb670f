// Security handlers of encrypted documents: the standard password handler
// (revisions 2 to 6) and the public-key handler, which accepts only files
// whose crypt filter is Identity.
#ifndef PDF_SECURITY_H
#define PDF_SECURITY_H

#include "pdf/pdf_crypt.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_memory.h"

class pdf_parser;
class pdf_securityhandler_standard;

class pdf_securityhandler : public vx_object {
 public:
  virtual ~pdf_securityhandler() {}
  // Reads the encryption dictionary and checks the parser's password;
  // non-zero on success.
  virtual VX_BOOL OnInit(pdf_parser* parser, pdf_dictionary* encrypt_dict) = 0;
  virtual uint32_t GetPermissions() = 0;
  virtual VX_BOOL IsOwner() = 0;
  // cipher: PDFCIPHER_NONE, _RC4 or _AES; the key stays owned by the handler.
  virtual VX_BOOL GetCryptInfo(int& cipher, const unsigned char*& key, int& key_len) = 0;
  virtual VX_BOOL IsMetadataEncrypted() = 0;
  // A new crypt handler, owned by the caller.
  virtual pdf_crypthandler* CreateCryptoHandler() = 0;
  virtual pdf_securityhandler_standard* GetStandardHandler() { return nullptr; }
};

class pdf_securityhandler_standard : public pdf_securityhandler {
 public:
  pdf_securityhandler_standard();
  ~pdf_securityhandler_standard() override;

  pdf_securityhandler_standard(const pdf_securityhandler_standard&) = delete;
  pdf_securityhandler_standard& operator=(const pdf_securityhandler_standard&) = delete;

  VX_BOOL OnInit(pdf_parser* parser, pdf_dictionary* encrypt_dict) override;
  // OnInit with the password and file identifier given directly (the
  // parser's OnInit takes them from the parser).
  VX_BOOL OnInit(pdf_dictionary* encrypt_dict, const unsigned char* password, uint32_t pass_len,
                 pdf_array* id_array);
  uint32_t GetPermissions() override { return (uint32_t)m_Permissions; }
  VX_BOOL IsOwner() override { return m_bOwner; }
  VX_BOOL GetCryptInfo(int& cipher, const unsigned char*& key, int& key_len) override;
  VX_BOOL IsMetadataEncrypted() override;
  pdf_crypthandler* CreateCryptoHandler() override;
  pdf_securityhandler_standard* GetStandardHandler() override { return this; }

  int GetVersion() const { return m_Version; }
  int GetRevision() const { return m_Revision; }

  // For the writer: reads V, R, P, the cipher and key length from a prepared
  // dictionary, makes a new file key and writes O and U (revisions 2-4) or
  // O, U, OE, UE and Perms (AES-256). New AES-256 security is always written
  // as revision 6 (R is set to 6). An empty or missing owner password means
  // the user password. FALSE when nothing could be written.
  VX_BOOL OnCreate(pdf_dictionary* encrypt_dict, pdf_array* id_array,
                   const unsigned char* user_pass, uint32_t user_len,
                   const unsigned char* owner_pass, uint32_t owner_len);
  // AES-256 files: sets P and EncryptMetadata and recomputes Perms.
  VX_BOOL ModifyR5Permissions(pdf_dictionary* encrypt_dict, uint32_t permissions,
                              VX_BOOL encrypt_metadata);
  // AES-256 files: user_len 0xFFFFFFFF keeps U and UE; the owner password
  // defaults to the user password when missing or empty.
  VX_BOOL ModifyR5Passwords(pdf_dictionary* encrypt_dict, const unsigned char* user_pass,
                            uint32_t user_len, const unsigned char* owner_pass, uint32_t owner_len);

  // Revision 5 and above: the AES-256 check; otherwise the owner check or
  // the user check. key_out (32 bytes) may be null.
  VX_BOOL CheckPassword(const unsigned char* password, uint32_t pass_len, VX_BOOL owner,
                        unsigned char* key_out);
  // Reads V, R, P, the cipher and key length without checking a password.
  VX_BOOL LoadDict(pdf_dictionary* encrypt_dict);

  VX_BOOL CheckOwnerPassword(const unsigned char* password, uint32_t pass_len,
                             unsigned char* key_out);
  VX_BOOL CheckUserPassword(const unsigned char* password, uint32_t pass_len,
                            VX_BOOL ignore_metadata, unsigned char* key_out);
  // The padded user password recovered from O with an owner password
  // (revisions 2 to 4).
  vx_string GetUserPassword(const unsigned char* owner_pass, uint32_t owner_len);
  VX_BOOL AES256_CheckPassword(const unsigned char* password, uint32_t pass_len, VX_BOOL owner,
                               unsigned char* key_out);
  VX_BOOL AES256_SetPassword(pdf_dictionary* encrypt_dict, const unsigned char* password,
                             uint32_t pass_len, VX_BOOL owner);
  VX_BOOL AES256_SetPerms(pdf_dictionary* encrypt_dict, uint32_t permissions,
                          VX_BOOL encrypt_metadata);

 protected:
  VX_BOOL ReadDict(pdf_dictionary* encrypt_dict);
  VX_BOOL CheckPasswords(const unsigned char* password, uint32_t pass_len);

  int m_Version;
  int m_Revision;
  pdf_parser* m_pParser;
  pdf_dictionary* m_pEncryptDict;
  VX_BOOL m_bOwner;
  int m_Permissions;
  int m_Cipher;
  unsigned char m_EncryptKey[32];
  int m_KeyLen;
  pdf_array* m_pIDArray;  // borrowed; from the parser or given to OnInit
};

class pdf_securityhandler_pubkey : public pdf_securityhandler {
 public:
  pdf_securityhandler_pubkey();
  ~pdf_securityhandler_pubkey() override;

  VX_BOOL OnInit(pdf_parser* parser, pdf_dictionary* encrypt_dict) override;
  uint32_t GetPermissions() override { return m_Permissions; }
  VX_BOOL IsOwner() override { return m_bOwner; }
  VX_BOOL GetCryptInfo(int& cipher, const unsigned char*& key, int& key_len) override;
  VX_BOOL IsMetadataEncrypted() override { return m_bMetadata; }
  pdf_crypthandler* CreateCryptoHandler() override;

 protected:
  VX_BOOL m_bOwner;
  uint32_t m_Permissions;
  int m_Cipher;
  int m_KeyLen;
  unsigned char m_EncryptKey[32];
  VX_BOOL m_bMetadata;
};

// The file key of revisions 2 to 4 (MD5-based).
void CalcEncryptKey(pdf_dictionary* encrypt_dict, const unsigned char* password, uint32_t pass_len,
                    unsigned char* key_out, int key_len, VX_BOOL ignore_metadata,
                    pdf_array* id_array);

// The revision 5 and 6 password hash: with revision 5 one SHA-256 over
// password, salt and udata; from revision 6 the iterated SHA-256/384/512
// hash. out receives 32 bytes. udata is the 48-byte U string or null.
void PDF_AES256_Hash(int revision, const unsigned char* password, uint32_t pass_len,
                     const unsigned char* salt, const unsigned char* udata, unsigned char out[32]);

// A handler over the file key another handler already holds (an earlier
// revision of an open file): it checks no password, so none has to be kept.
// Null when the source has no key to give.
pdf_securityhandler* PDF_CreateKeyedSecurityHandler(pdf_securityhandler* source);
pdf_securityhandler* PDF_CreateStandardSecurityHandler();
pdf_securityhandler* PDF_CreatePubKeyHandler(void* unused);
VX_BOOL PDF_PubKeyVerify(const unsigned char* data, uint32_t size, unsigned char* out,
                         uint32_t& out_size);

#endif  // PDF_SECURITY_H
