// The standard password security handler (revisions 2 to 6) and the
// public-key handler.
#include "pdf/pdf_security.h"

#include <string.h>

#include "vx/vx_crypt.h"
#include "vx/vx_sha512.h"
#include "vx/vx_util.h"

#include "pdf/pdf_parser.h"

static const unsigned char kPadding[32] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// Passwords of the AES-256 revisions are cut to this many bytes.
static const uint32_t kMaxAES256Password = 127;

namespace {

// A stack buffer that is wiped when it goes out of scope.
template <size_t N>
struct secret_buf {
  unsigned char data[N];
  secret_buf() { memset(data, 0, N); }
  ~secret_buf() { PDF_WipeSecret(data, N); }
  operator unsigned char*() { return data; }
};

// Fills buf with bytes from the operating system's random source.
bool RandomBytes(unsigned char* buf, int size) {
  VX_DWORD words[16];
  while (size > 0) {
    int n = size < (int)sizeof(words) ? size : (int)sizeof(words);
    if (!VX_Random_GenerateCrypto(words, (n + 3) / 4)) return false;
    memcpy(buf, words, n);
    buf += n;
    size -= n;
  }
  PDF_WipeSecret(words, sizeof(words));
  return true;
}

void AES256CBC(bool encrypt, const unsigned char key[32], const unsigned char* in,
               unsigned char* out, uint32_t size) {
  VX_AES_CONTEXT ctx;
  static const unsigned char zero_iv[16] = {0};
  VX_AESSetKey(&ctx, 16, key, 32);
  VX_AESSetIV(&ctx, zero_iv);
  if (encrypt)
    VX_AESEncrypt(&ctx, out, in, size);
  else
    VX_AESDecrypt(&ctx, out, in, size);
  PDF_WipeSecret(&ctx, sizeof(ctx));
}

void PadPassword(const unsigned char* password, uint32_t len, unsigned char out[32]) {
  if (len > 32) len = 32;
  if (len) memcpy(out, password, len);
  memcpy(out + len, kPadding, 32 - len);
}

// The RC4 key made from an owner password (revisions 2 to 4).
void OwnerKey(int revision, int key_len, const unsigned char* owner_pass, uint32_t owner_len,
              unsigned char key[16]) {
  secret_buf<32> padded;
  PadPassword(owner_pass, owner_len, padded);
  unsigned char digest[16];
  VX_MD5Generate(padded, 32, digest);
  // Each round hashes the key's length of the previous digest, as
  // established readers do (it matters below 128 bits).
  if (revision > 2) {
    for (int i = 0; i < 50; i++) VX_MD5Generate(digest, key_len, digest);
  }
  memcpy(key, digest, key_len);
  PDF_WipeSecret(digest, sizeof(digest));
}

// RC4 over data with the key, then (revision 3 on) with the key XORed with
// each of the given values in turn.
void RC4Rounds(unsigned char* data, int size, const unsigned char* key, int key_len, bool up) {
  unsigned char round_key[32];
  for (int i = 0; i < 20; i++) {
    int x = up ? i : 19 - i;
    for (int j = 0; j < key_len; j++) round_key[j] = key[j] ^ (unsigned char)x;
    VX_RC4CryptBlock(data, size, round_key, key_len);
  }
  PDF_WipeSecret(round_key, sizeof(round_key));
}

// The cipher and key length named by an encryption dictionary.
bool LoadCryptInfo(pdf_dictionary* dict, int& cipher, int& key_len) {
  cipher = PDFCIPHER_RC4;
  key_len = 0;
  int version = dict->GetInteger("V");
  if (version < 4) {
    key_len = version < 2 ? 5 : dict->GetInteger("Length", 40) / 8;
    return key_len >= 1 && key_len <= 32;
  }
  pdf_dictionary* filters = dict->GetDict("CF");
  if (!filters) return false;
  vx_string stm = dict->GetString("StmF");
  vx_string str = dict->GetString("StrF");
  if (stm != str) return false;
  if (stm == "Identity") {
    cipher = PDFCIPHER_NONE;
    return true;
  }
  pdf_dictionary* filter = filters->GetDict(stm);
  if (!filter) return false;
  int length = filter->GetInteger("Length", 0);
  if (!length) length = dict->GetInteger("Length", 128);
  key_len = length < 40 ? length : length / 8;
  vx_string method = filter->GetString("CFM");
  if (method == "AESV2") {
    cipher = PDFCIPHER_AES;
  } else if (method == "AESV3") {
    // AES-256 keys are 32 bytes whatever Length says.
    cipher = PDFCIPHER_AES;
    key_len = 32;
  } else if (method == "None") {
    // The standard's "no decryption" method: data pass unchanged.
    cipher = PDFCIPHER_NONE;
    return true;
  }
  return key_len >= 1 && key_len <= 32;
}

}  // namespace

// ---------------------------------------------------------------------------
// Key and hash computations
// ---------------------------------------------------------------------------
void CalcEncryptKey(pdf_dictionary* dict, const unsigned char* password, uint32_t pass_len,
                    unsigned char* key_out, int key_len, VX_BOOL ignore_metadata,
                    pdf_array* id_array) {
  if (key_len > 16) key_len = 16;
  int revision = dict->GetInteger("R");
  secret_buf<32> padded;
  PadPassword(password, pass_len, padded);
  VX_MD5_CONTEXT md5;
  VX_MD5Start(&md5);
  VX_MD5Update(&md5, padded, 32);
  vx_string owner = dict->GetString("O");
  VX_MD5Update(&md5, owner.GetPtr(), owner.GetLength());
  uint32_t perms = (uint32_t)dict->GetInteger("P");
  unsigned char p[4] = {(unsigned char)perms, (unsigned char)(perms >> 8),
                        (unsigned char)(perms >> 16), (unsigned char)(perms >> 24)};
  VX_MD5Update(&md5, p, 4);
  if (id_array) {
    vx_string id = id_array->GetString(0);
    VX_MD5Update(&md5, id.GetPtr(), id.GetLength());
  }
  if (!ignore_metadata && revision > 2 && !dict->GetBoolean("EncryptMetadata", TRUE)) {
    static const unsigned char ff[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    VX_MD5Update(&md5, ff, 4);
  }
  unsigned char digest[16];
  VX_MD5Finish(&md5, digest);
  if (revision > 2) {
    for (int i = 0; i < 50; i++) VX_MD5Generate(digest, key_len, digest);
  }
  memcpy(key_out, digest, key_len);
  PDF_WipeSecret(digest, sizeof(digest));
  PDF_WipeSecret(&md5, sizeof(md5));
}

void PDF_AES256_Hash(int revision, const unsigned char* password, uint32_t pass_len,
                     const unsigned char* salt, const unsigned char* udata, unsigned char out[32]) {
  if (pass_len > kMaxAES256Password) pass_len = kMaxAES256Password;
  uint32_t udata_len = udata ? 48 : 0;
  secret_buf<64> k;
  VX_SHA256_CONTEXT sha;
  VX_SHA256Start(&sha);
  VX_SHA256Update(&sha, password, pass_len);
  VX_SHA256Update(&sha, salt, 8);
  if (udata) VX_SHA256Update(&sha, udata, udata_len);
  VX_SHA256Finish(&sha, k);
  PDF_WipeSecret(&sha, sizeof(sha));
  if (revision < 6) {
    memcpy(out, k, 32);
    return;
  }
  // The iterated hash: at least 64 rounds of AES-128-CBC over 64 copies of
  // password, current hash and user data, each hashed with SHA-256, -384
  // or -512 as the encrypted bytes decide.
  uint32_t k_len = 32;
  uint32_t max_unit = kMaxAES256Password + 64 + 48;
  unsigned char* k1 = static_cast<unsigned char*>(VX_AllocMemory(max_unit * 64));
  unsigned char* e = static_cast<unsigned char*>(VX_AllocMemory(max_unit * 64));
  if (!k1 || !e) {
    // Without memory no hash can be made; an all-zero result never matches.
    VX_FreeMemory(k1);
    VX_FreeMemory(e);
    memset(out, 0, 32);
    return;
  }
  for (int round = 1;; round++) {
    uint32_t unit = pass_len + k_len + udata_len;
    unsigned char* p = k1;
    memcpy(p, password, pass_len);
    memcpy(p + pass_len, k, k_len);
    if (udata) memcpy(p + pass_len + k_len, udata, udata_len);
    for (int i = 1; i < 64; i++) memcpy(k1 + i * unit, k1, unit);
    uint32_t total = unit * 64;  // a multiple of 16, since 64 is
    VX_AES_CONTEXT aes;
    VX_AESSetKey(&aes, 16, k, 16);
    VX_AESSetIV(&aes, k + 16);
    VX_AESEncrypt(&aes, e, k1, total);
    PDF_WipeSecret(&aes, sizeof(aes));
    // The first 16 bytes as a big number modulo 3 equal their byte sum
    // modulo 3, since 256 leaves 1.
    unsigned sum = 0;
    for (int i = 0; i < 16; i++) sum += e[i];
    switch (sum % 3) {
      case 0:
        VX_SHA256Generate(e, total, k);
        k_len = 32;
        break;
      case 1:
        VX_SHA384Generate(e, total, k);
        k_len = 48;
        break;
      default:
        VX_SHA512Generate(e, total, k);
        k_len = 64;
        break;
    }
    unsigned last = e[total - 1];
    if (round >= 64 && last <= (unsigned)(round - 32)) break;
  }
  memcpy(out, k, 32);
  PDF_WipeSecret(k1, max_unit * 64);
  PDF_WipeSecret(e, max_unit * 64);
  VX_FreeMemory(k1);
  VX_FreeMemory(e);
}

// ---------------------------------------------------------------------------
// Standard handler
// ---------------------------------------------------------------------------
pdf_securityhandler_standard::pdf_securityhandler_standard()
    : m_Version(0),
      m_Revision(0),
      m_pParser(nullptr),
      m_pEncryptDict(nullptr),
      m_bOwner(0),
      m_Permissions(0),
      m_Cipher(0),
      m_KeyLen(0),
      m_pIDArray(nullptr) {
  memset(m_EncryptKey, 0, sizeof(m_EncryptKey));
}

pdf_securityhandler_standard::~pdf_securityhandler_standard() {
  PDF_WipeSecret(m_EncryptKey, sizeof(m_EncryptKey));
}

VX_BOOL pdf_securityhandler_standard::ReadDict(pdf_dictionary* dict) {
  if (!dict) return FALSE;
  m_pEncryptDict = dict;
  m_bOwner = FALSE;
  m_Version = dict->GetInteger("V");
  m_Revision = dict->GetInteger("R");
  m_Permissions = dict->GetInteger("P", -1);
  if (!LoadCryptInfo(dict, m_Cipher, m_KeyLen)) return FALSE;
  // The MD5-based revisions yield at most 16 key bytes.
  if (m_Revision < 5 && m_KeyLen > 16) m_KeyLen = 16;
  if (m_Revision >= 5 && m_Cipher != PDFCIPHER_NONE) m_KeyLen = 32;
  return TRUE;
}

VX_BOOL pdf_securityhandler_standard::LoadDict(pdf_dictionary* dict) { return ReadDict(dict); }

VX_BOOL pdf_securityhandler_standard::OnInit(pdf_parser* parser, pdf_dictionary* dict) {
  if (!parser) return FALSE;
  const vx_string& password = parser->GetPassword();
  VX_BOOL ok =
      OnInit(dict, password.GetPtr(), (uint32_t)password.GetLength(), parser->GetIDArray());
  m_pParser = parser;
  return ok;
}

VX_BOOL pdf_securityhandler_standard::OnInit(pdf_dictionary* dict, const unsigned char* password,
                                             uint32_t pass_len, pdf_array* id_array) {
  m_pIDArray = id_array;
  if (!ReadDict(dict)) return FALSE;
  if (m_Cipher == PDFCIPHER_NONE) return TRUE;
  return CheckPasswords(password, pass_len);
}

VX_BOOL pdf_securityhandler_standard::CheckPasswords(const unsigned char* password,
                                                     uint32_t pass_len) {
  VX_BOOL owner_ok = m_Revision >= 5 ? AES256_CheckPassword(password, pass_len, TRUE, m_EncryptKey)
                                     : CheckOwnerPassword(password, pass_len, m_EncryptKey);
  if (owner_ok) {
    if (pass_len) {
      m_bOwner = TRUE;
      return TRUE;
    }
    // An empty owner password only counts when the empty password is the
    // user password as well.
    VX_BOOL user_ok = m_Revision >= 5 ? AES256_CheckPassword(password, 0, FALSE, m_EncryptKey)
                                      : (CheckUserPassword(password, 0, FALSE, m_EncryptKey) ||
                                         CheckUserPassword(password, 0, TRUE, m_EncryptKey));
    if (!user_ok) return FALSE;
    m_bOwner = TRUE;
    return TRUE;
  }
  if (m_Revision >= 5) return AES256_CheckPassword(password, pass_len, FALSE, m_EncryptKey);
  return CheckUserPassword(password, pass_len, FALSE, m_EncryptKey) ||
         CheckUserPassword(password, pass_len, TRUE, m_EncryptKey);
}

VX_BOOL pdf_securityhandler_standard::GetCryptInfo(int& cipher, const unsigned char*& key,
                                                   int& key_len) {
  cipher = m_Cipher;
  key = m_EncryptKey;
  key_len = m_KeyLen;
  return TRUE;
}

VX_BOOL pdf_securityhandler_standard::IsMetadataEncrypted() {
  return m_pEncryptDict ? m_pEncryptDict->GetBoolean("EncryptMetadata", TRUE) : TRUE;
}

pdf_crypthandler* pdf_securityhandler_standard::CreateCryptoHandler() {
  return new pdf_crypthandler_general;
}

VX_BOOL pdf_securityhandler_standard::CheckPassword(const unsigned char* password,
                                                    uint32_t pass_len, VX_BOOL owner,
                                                    unsigned char* key_out) {
  secret_buf<32> local;
  if (!key_out) key_out = local;
  if (m_Revision >= 5) return AES256_CheckPassword(password, pass_len, owner, key_out);
  if (owner) return CheckOwnerPassword(password, pass_len, key_out);
  return CheckUserPassword(password, pass_len, FALSE, key_out) ||
         CheckUserPassword(password, pass_len, TRUE, key_out);
}

VX_BOOL pdf_securityhandler_standard::CheckUserPassword(const unsigned char* password,
                                                        uint32_t pass_len, VX_BOOL ignore_metadata,
                                                        unsigned char* key_out) {
  if (!m_pEncryptDict || m_KeyLen < 1) return FALSE;
  CalcEncryptKey(m_pEncryptDict, password, pass_len, key_out, m_KeyLen, ignore_metadata,
                 m_pIDArray);
  vx_string user = m_pEncryptDict->GetString("U");
  if (user.GetLength() < 16) return FALSE;
  unsigned char check[32];
  int key_len = m_KeyLen > 16 ? 16 : m_KeyLen;
  if (m_Revision == 2) {
    memcpy(check, kPadding, 32);
    VX_RC4CryptBlock(check, 32, key_out, key_len);
  } else {
    memcpy(check, user.GetPtr(), 16);
    RC4Rounds(check, 16, key_out, key_len, false);
    unsigned char expect[16];
    VX_MD5_CONTEXT md5;
    VX_MD5Start(&md5);
    VX_MD5Update(&md5, kPadding, 32);
    if (m_pIDArray) {
      vx_string id = m_pIDArray->GetString(0);
      VX_MD5Update(&md5, id.GetPtr(), id.GetLength());
    }
    VX_MD5Finish(&md5, expect);
    return memcmp(check, expect, 16) == 0;
  }
  return memcmp(check, user.GetPtr(), 16) == 0;
}

vx_string pdf_securityhandler_standard::GetUserPassword(const unsigned char* owner_pass,
                                                        uint32_t owner_len) {
  if (!m_pEncryptDict || m_KeyLen < 1) return vx_string();
  int key_len = m_KeyLen > 16 ? 16 : m_KeyLen;
  secret_buf<16> key;
  OwnerKey(m_Revision, key_len, owner_pass, owner_len, key);
  vx_string owner = m_pEncryptDict->GetString("O");
  int len = owner.GetLength() < 32 ? owner.GetLength() : 32;
  secret_buf<32> user;
  memcpy(user, owner.GetPtr(), len);
  if (m_Revision == 2)
    VX_RC4CryptBlock(user, len, key, key_len);
  else
    RC4Rounds(user, len, key, key_len, false);
  // Trailing bytes that match the padding at their position are padding.
  while (len > 0 && user.data[len - 1] == kPadding[len - 1]) len--;
  vx_string result((const char*)user.data, len);
  return result;
}

VX_BOOL pdf_securityhandler_standard::CheckOwnerPassword(const unsigned char* password,
                                                         uint32_t pass_len,
                                                         unsigned char* key_out) {
  vx_string user = GetUserPassword(password, pass_len);
  VX_BOOL ok = CheckUserPassword(user.GetPtr(), (uint32_t)user.GetLength(), FALSE, key_out) ||
               CheckUserPassword(user.GetPtr(), (uint32_t)user.GetLength(), TRUE, key_out);
  if (user.GetLength()) PDF_WipeSecret(user.GetBuffer(user.GetLength()), user.GetLength());
  return ok;
}

VX_BOOL pdf_securityhandler_standard::AES256_CheckPassword(const unsigned char* password,
                                                           uint32_t pass_len, VX_BOOL owner,
                                                           unsigned char* key_out) {
  if (!m_pEncryptDict) return FALSE;
  vx_string o = m_pEncryptDict->GetString("O");
  vx_string u = m_pEncryptDict->GetString("U");
  if (o.GetLength() < 48 || u.GetLength() < 48) return FALSE;
  const unsigned char* s = owner ? o.GetPtr() : u.GetPtr();
  const unsigned char* udata = owner ? u.GetPtr() : nullptr;
  secret_buf<32> hash;
  PDF_AES256_Hash(m_Revision, password, pass_len, s + 32, udata, hash);
  if (memcmp(hash, s, 32) != 0) return FALSE;
  if (!key_out) return TRUE;
  PDF_AES256_Hash(m_Revision, password, pass_len, s + 40, udata, hash);
  vx_string wrapped = m_pEncryptDict->GetString(owner ? "OE" : "UE");
  if (wrapped.GetLength() < 32) return FALSE;
  AES256CBC(false, hash, wrapped.GetPtr(), key_out, 32);
  vx_string perms = m_pEncryptDict->GetString("Perms");
  if (perms.GetLength() < 16) return FALSE;
  unsigned char block[16];
  AES256CBC(false, key_out, perms.GetPtr(), block, 16);
  uint32_t p = (uint32_t)m_Permissions;
  bool good = block[9] == 'a' && block[10] == 'd' && block[11] == 'b' &&
              block[0] == (unsigned char)p && block[1] == (unsigned char)(p >> 8) &&
              block[2] == (unsigned char)(p >> 16) && block[3] == (unsigned char)(p >> 24);
  if (good && block[8] == 'T') good = IsMetadataEncrypted();
  if (good && block[8] == 'F') good = !IsMetadataEncrypted();
  PDF_WipeSecret(block, sizeof(block));
  return good;
}

VX_BOOL pdf_securityhandler_standard::AES256_SetPassword(pdf_dictionary* dict,
                                                         const unsigned char* password,
                                                         uint32_t pass_len, VX_BOOL owner) {
  if (!dict) return FALSE;
  // Validation and key salts come fresh from the system's random source.
  unsigned char salts[16];
  if (!RandomBytes(salts, 16)) return FALSE;
  vx_string u;
  const unsigned char* udata = nullptr;
  if (owner) {
    u = dict->GetString("U");
    if (u.GetLength() < 48) return FALSE;
    udata = u.GetPtr();
  }
  unsigned char entry[48];
  PDF_AES256_Hash(m_Revision, password, pass_len, salts, udata, entry);
  memcpy(entry + 32, salts, 16);
  secret_buf<32> key;
  PDF_AES256_Hash(m_Revision, password, pass_len, salts + 8, udata, key);
  unsigned char wrapped[32];
  AES256CBC(true, key, m_EncryptKey, wrapped, 32);
  dict->SetAtString(owner ? "O" : "U", vx_string(entry, 48));
  dict->SetAtString(owner ? "OE" : "UE", vx_string(wrapped, 32));
  return TRUE;
}

VX_BOOL pdf_securityhandler_standard::AES256_SetPerms(pdf_dictionary* dict, uint32_t permissions,
                                                      VX_BOOL encrypt_metadata) {
  if (!dict) return FALSE;
  unsigned char block[16];
  block[0] = (unsigned char)permissions;
  block[1] = (unsigned char)(permissions >> 8);
  block[2] = (unsigned char)(permissions >> 16);
  block[3] = (unsigned char)(permissions >> 24);
  memset(block + 4, 0xFF, 4);
  block[8] = encrypt_metadata ? 'T' : 'F';
  block[9] = 'a';
  block[10] = 'd';
  block[11] = 'b';
  if (!RandomBytes(block + 12, 4)) return FALSE;
  unsigned char out[16];
  AES256CBC(true, m_EncryptKey, block, out, 16);
  PDF_WipeSecret(block, sizeof(block));
  dict->SetAtString("Perms", vx_string(out, 16));
  return TRUE;
}

VX_BOOL pdf_securityhandler_standard::OnCreate(pdf_dictionary* dict, pdf_array* id_array,
                                               const unsigned char* user_pass, uint32_t user_len,
                                               const unsigned char* owner_pass,
                                               uint32_t owner_len) {
  if (!dict) return FALSE;
  if (dict->GetInteger("R") == 5) {
    // The single-round hash of revision 5 is too cheap to guess against:
    // new AES-256 security uses the iterated hash of revision 6.
    dict->SetAtInteger("R", 6);
  }
  if (!ReadDict(dict)) return FALSE;
  m_pIDArray = id_array;
  if (!owner_pass || !owner_len) {
    owner_pass = user_pass;
    owner_len = user_len;
  }
  if (m_Revision < 5) {
    int key_len = m_KeyLen;
    secret_buf<16> okey;
    OwnerKey(m_Revision, key_len, owner_pass, owner_len, okey);
    unsigned char o[32];
    PadPassword(user_pass, user_len, o);
    if (m_Revision == 2) {
      VX_RC4CryptBlock(o, 32, okey, key_len);
    } else {
      RC4Rounds(o, 32, okey, key_len, true);
    }
    dict->SetAtString("O", vx_string(o, 32));
    CalcEncryptKey(dict, user_pass, user_len, m_EncryptKey, key_len, FALSE, id_array);
    unsigned char u[32];
    if (m_Revision == 2) {
      memcpy(u, kPadding, 32);
      VX_RC4CryptBlock(u, 32, m_EncryptKey, key_len);
    } else {
      VX_MD5_CONTEXT md5;
      VX_MD5Start(&md5);
      VX_MD5Update(&md5, kPadding, 32);
      if (id_array) {
        vx_string id = id_array->GetString(0);
        VX_MD5Update(&md5, id.GetPtr(), id.GetLength());
      }
      VX_MD5Finish(&md5, u);
      RC4Rounds(u, 16, m_EncryptKey, key_len, true);
      VX_MD5Generate(u, 16, u + 16);
    }
    dict->SetAtString("U", vx_string(u, 32));
    return TRUE;
  }
  // A fresh file key from the system's random source.
  if (!RandomBytes(m_EncryptKey, 32)) return FALSE;
  m_KeyLen = 32;
  if (!AES256_SetPassword(dict, user_pass, user_len, FALSE)) return FALSE;
  if (!AES256_SetPassword(dict, owner_pass, owner_len, TRUE)) return FALSE;
  return AES256_SetPerms(dict, (uint32_t)m_Permissions, dict->GetBoolean("EncryptMetadata", TRUE));
}

VX_BOOL pdf_securityhandler_standard::ModifyR5Permissions(pdf_dictionary* dict,
                                                          uint32_t permissions,
                                                          VX_BOOL encrypt_metadata) {
  if (!dict || m_Revision < 5 || m_KeyLen != 32) return FALSE;
  dict->SetAtInteger("P", (int)permissions);
  dict->SetAtBoolean("EncryptMetadata", encrypt_metadata);
  m_Permissions = (int)permissions;
  return AES256_SetPerms(dict, permissions, encrypt_metadata);
}

VX_BOOL pdf_securityhandler_standard::ModifyR5Passwords(pdf_dictionary* dict,
                                                        const unsigned char* user_pass,
                                                        uint32_t user_len,
                                                        const unsigned char* owner_pass,
                                                        uint32_t owner_len) {
  if (!dict || m_Revision < 5 || m_KeyLen != 32) return FALSE;
  if (user_len != 0xFFFFFFFF) {
    if (!AES256_SetPassword(dict, user_pass, user_len, FALSE)) return FALSE;
    if (!owner_pass || !owner_len) {
      owner_pass = user_pass;
      owner_len = user_len;
    }
  }
  return AES256_SetPassword(dict, owner_pass, owner_len, TRUE);
}

// ---------------------------------------------------------------------------
// Public-key handler
// ---------------------------------------------------------------------------
pdf_securityhandler_pubkey::pdf_securityhandler_pubkey()
    : m_bOwner(FALSE), m_Permissions(0xFFFFFFFF), m_Cipher(0), m_KeyLen(0), m_bMetadata(TRUE) {
  memset(m_EncryptKey, 0, sizeof(m_EncryptKey));
}

pdf_securityhandler_pubkey::~pdf_securityhandler_pubkey() {
  PDF_WipeSecret(m_EncryptKey, sizeof(m_EncryptKey));
}

VX_BOOL pdf_securityhandler_pubkey::OnInit(pdf_parser*, pdf_dictionary* dict) {
  m_bOwner = FALSE;
  m_Permissions = 0xFFFFFFFF;
  if (!dict || !LoadCryptInfo(dict, m_Cipher, m_KeyLen)) return FALSE;
  if (m_Cipher == PDFCIPHER_NONE) return TRUE;
  if (dict->GetInteger("V") > 3) {
    pdf_dictionary* filters = dict->GetDict("CF");
    pdf_dictionary* filter = filters ? filters->GetDict(dict->GetString("StrF")) : nullptr;
    if (!filter) return FALSE;
    m_bMetadata = filter->GetBoolean("EncryptMetadata", TRUE);
  }
  // Certificate-based decryption is not available.
  return FALSE;
}

VX_BOOL pdf_securityhandler_pubkey::GetCryptInfo(int& cipher, const unsigned char*& key,
                                                 int& key_len) {
  cipher = m_Cipher;
  key = m_EncryptKey;
  key_len = m_KeyLen;
  return TRUE;
}

pdf_crypthandler* pdf_securityhandler_pubkey::CreateCryptoHandler() {
  return new pdf_crypthandler_general;
}

namespace {

class pdf_securityhandler_keyed : public pdf_securityhandler {
 public:
  pdf_securityhandler_keyed(int cipher, const unsigned char* key, int key_len, uint32_t permissions,
                            VX_BOOL owner, VX_BOOL metadata)
      : m_Cipher(cipher),
        m_KeyLen(key_len),
        m_Permissions(permissions),
        m_bOwner(owner),
        m_bMetadata(metadata) {
    memset(m_EncryptKey, 0, sizeof(m_EncryptKey));
    if (key_len > 0) memcpy(m_EncryptKey, key, (size_t)key_len);
  }
  ~pdf_securityhandler_keyed() override { PDF_WipeSecret(m_EncryptKey, sizeof(m_EncryptKey)); }
  VX_BOOL OnInit(pdf_parser*, pdf_dictionary*) override { return TRUE; }
  uint32_t GetPermissions() override { return m_Permissions; }
  VX_BOOL IsOwner() override { return m_bOwner; }
  VX_BOOL GetCryptInfo(int& cipher, const unsigned char*& key, int& key_len) override {
    cipher = m_Cipher;
    key = m_EncryptKey;
    key_len = m_KeyLen;
    return TRUE;
  }
  VX_BOOL IsMetadataEncrypted() override { return m_bMetadata; }
  pdf_crypthandler* CreateCryptoHandler() override { return new pdf_crypthandler_general; }

 private:
  int m_Cipher;
  int m_KeyLen;
  uint32_t m_Permissions;
  VX_BOOL m_bOwner;
  VX_BOOL m_bMetadata;
  unsigned char m_EncryptKey[32];
};

}  // namespace

pdf_securityhandler* PDF_CreateKeyedSecurityHandler(pdf_securityhandler* source) {
  int cipher = 0, key_len = 0;
  const unsigned char* key = nullptr;
  if (!source || !source->GetCryptInfo(cipher, key, key_len)) return nullptr;
  if (key_len < 0 || key_len > 32 || (key_len > 0 && !key)) return nullptr;
  return new pdf_securityhandler_keyed(cipher, key, key_len, source->GetPermissions(),
                                       source->IsOwner(), source->IsMetadataEncrypted());
}

pdf_securityhandler* PDF_CreateStandardSecurityHandler() {
  return new pdf_securityhandler_standard;
}

pdf_securityhandler* PDF_CreatePubKeyHandler(void*) { return new pdf_securityhandler_pubkey; }

VX_BOOL PDF_PubKeyVerify(const unsigned char*, uint32_t, unsigned char*, uint32_t&) {
  return FALSE;
}
