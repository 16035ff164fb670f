// DES stays on OpenSSL's legacy block functions: the formats need exactly
// these modes and paddings.
#define OPENSSL_API_COMPAT 0x10100000L
#include "framework/qv_utility.h"

#include <string.h>

#include <algorithm>

#include <openssl/des.h>
#include <openssl/evp.h>

namespace {

// A character's index is the six-bit value it stands for, so Base64Value must stay the exact
// inverse of this order.
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Every CBC and CFB call starts from this vector (3a1fc7e0b2d4968f).
const unsigned char kFixedIV[8] = {0x3a, 0x1f, 0xc7, 0xe0, 0xb2, 0xd4, 0x96, 0x8f};

// Gives -1 for every other character, '=' and line breaks included, which QV_Base64Decode takes as
// the end of the data.
int Base64Value(char ch) {
  if (ch >= 'A' && ch <= 'Z') return ch - 'A';
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
  if (ch >= '0' && ch <= '9') return ch - '0' + 52;
  if (ch == '+') return 62;
  if (ch == '/') return 63;
  return -1;
}

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Returns the raw digest bytes, 16 for MD5 and 20 for SHA-1, not hex text. An empty string means
// that OpenSSL failed.
std::string Digest(const EVP_MD* md, const std::string& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!EVP_Digest(data.data(), data.size(), out, &len, md, nullptr)) return std::string();
  return std::string(reinterpret_cast<char*>(out), len);
}

// Copies at most 8 bytes of the key from offset `from` and leaves zeros behind them. A 10-byte key
// read from offset 8 gives its last 2 bytes and six zeros.
void KeyPart(const std::string& key, size_t from, size_t count, DES_cblock& part) {
  memset(part, 0, sizeof(DES_cblock));
  if (from < key.size())
    memcpy(part, key.data() + from, std::min(count, std::min<size_t>(8, key.size() - from)));
}

// Serves both directions; enc picks one. The result has the padded length and decryption does not
// strip the zeros, so 5 bytes encrypted in a block mode come back as 8 and the caller must know
// the real length. An unknown mode gives an empty string.
std::string DesRun(const std::string& input, const std::string& key, int mode, int enc) {
  if (input.empty()) return std::string();
  if (mode < 0 || mode > 6 || mode == QV_DES_NONE) return std::string();
  std::string data = input;
  // The block modes need whole 8-byte blocks: 13 bytes get 3 zeros. CFB8 works byte by byte and
  // keeps the length. out is sized after this step, since the block calls write whole blocks.
  if (mode != QV_DES_CFB8 && data.size() % 8) data.append(8 - data.size() % 8, '\0');
  std::string out(data.size(), '\0');
  unsigned char* in = reinterpret_cast<unsigned char*>(&data[0]);
  unsigned char* dst = reinterpret_cast<unsigned char*>(&out[0]);
  DES_cblock iv;
  // The CBC and CFB calls overwrite the vector they are given, so they get a copy and the constant
  // stays intact.
  memcpy(iv, kFixedIV, 8);
  // The numeric order of the modes matters: those up to QV_DES_CFB8 run single DES with one 8-byte
  // key, those above it triple DES.
  if (mode <= QV_DES_CFB8) {
    DES_cblock k;
    KeyPart(key, 0, 8, k);
    DES_key_schedule ks;
    // The unchecked call ignores parity bits and does not test for weak keys, so it takes whatever
    // 8 bytes KeyPart delivers.
    DES_set_key_unchecked(&k, &ks);
    if (mode == QV_DES_ECB || mode == QV_DES_ECB_ALT) {
      for (size_t i = 0; i < data.size(); i += 8)
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(in + i),
                        reinterpret_cast<DES_cblock*>(dst + i), &ks, enc);
    } else if (mode == QV_DES_CBC) {
      DES_ncbc_encrypt(in, dst, static_cast<long>(data.size()), &ks, &iv, enc);
    } else {
      // The 8 is the number of bits fed back at each step, not a length.
      DES_cfb_encrypt(in, dst, 8, static_cast<long>(data.size()), &ks, &iv, enc);
    }
    return out;
  }
  DES_cblock k1, k2, k3;
  size_t n = key.size();
  // The key length decides how the three keys are filled. 20 bytes give k3 the last 4 bytes and
  // four zeros; 10 bytes give k2 the last 2 and repeat k1 as k3; below 8 bytes all three are
  // equal, which makes triple DES give the same result as single DES.
  if (n >= 24) {
    KeyPart(key, 0, 8, k1);
    KeyPart(key, 8, 8, k2);
    KeyPart(key, 16, 8, k3);
  } else if (n >= 16) {
    KeyPart(key, 0, 8, k1);
    KeyPart(key, 8, 8, k2);
    KeyPart(key, 16, 8, k3);
  } else if (n >= 8) {
    KeyPart(key, 0, 8, k1);
    KeyPart(key, 8, 8, k2);
    memcpy(k3, k1, 8);
  } else {
    KeyPart(key, 0, 8, k1);
    memcpy(k2, k1, 8);
    memcpy(k3, k1, 8);
  }
  DES_key_schedule s1, s2, s3;
  DES_set_key_unchecked(&k1, &s1);
  DES_set_key_unchecked(&k2, &s2);
  DES_set_key_unchecked(&k3, &s3);
  if (mode == QV_DES3_ECB) {
    for (size_t i = 0; i < data.size(); i += 8)
      DES_ecb3_encrypt(reinterpret_cast<const_DES_cblock*>(in + i),
                       reinterpret_cast<DES_cblock*>(dst + i), &s1, &s2, &s3, enc);
  } else {
    DES_ede3_cbc_encrypt(in, dst, static_cast<long>(data.size()), &s1, &s2, &s3, &iv, enc);
  }
  return out;
}

}  // namespace

std::string QV_Base64Encode(const unsigned char* data, unsigned int len) {
  std::string out;
  if (!data || len == 0) return out;
  out.reserve((len + 2) / 3 * 4);
  unsigned int i = 0;
  // Three bytes make four characters: "Man" gives "TWFu". The branches after the loop fill up the
  // last group, so "M" gives "TQ==".
  for (; i + 3 <= len; i += 3) {
    unsigned int v = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
    out += kBase64Alphabet[v >> 18];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
  }
  if (len - i == 1) {
    unsigned int v = data[i] << 16;
    out += kBase64Alphabet[v >> 18];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += "==";
  } else if (len - i == 2) {
    unsigned int v = data[i] << 16 | data[i + 1] << 8;
    out += kBase64Alphabet[v >> 18];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string QV_Base64Encode(std::string& data) {
  return QV_Base64Encode(reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<unsigned int>(data.size()));
}

// Stops at the first character outside the alphabet and returns what was decoded until then. A
// tail of two characters gives one byte, a tail of three gives two, and a single leftover
// character is dropped.
std::string QV_Base64Decode(const std::string& text) {
  std::string out;
  unsigned int acc = 0;
  int count = 0;
  for (char ch : text) {
    int v = Base64Value(ch);
    if (v < 0) break;
    acc = acc << 6 | static_cast<unsigned int>(v);
    if (++count == 4) {
      out += static_cast<char>((acc >> 16) & 0xFF);
      out += static_cast<char>((acc >> 8) & 0xFF);
      out += static_cast<char>(acc & 0xFF);
      acc = 0;
      count = 0;
    }
  }
  if (count >= 2) {
    // Moves a short group to where a full one would stand. "TQ" leaves 0x4D0 in acc; shifted by 12
    // it is 0x4D0000, whose top byte is 'M'.
    acc <<= 6 * (4 - count);
    out += static_cast<char>((acc >> 16) & 0xFF);
    if (count == 3) out += static_cast<char>((acc >> 8) & 0xFF);
  }
  return out;
}

std::string QV_HexEncode(const unsigned char* data, unsigned int len) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  if (!data) return out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

std::string QV_HexEncode(const std::string& data) {
  return QV_HexEncode(reinterpret_cast<const unsigned char*>(data.data()),
                      static_cast<unsigned int>(data.size()));
}

std::string QV_HexEncodeLower(const std::string& data) {
  std::string out = QV_HexEncode(data);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'F') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

// Characters that are not hex digits are skipped, so "4D 3C" and "4D3C" decode alike. An odd last
// digit becomes the high half of a byte: "4D3" gives 4D 30.
std::string QV_HexDecode(const std::string& text) {
  std::string out;
  // Holds the first digit of a pair; -1 means that none is waiting.
  int high = -1;
  for (char ch : text) {
    int v = HexValue(ch);
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out += static_cast<char>(high << 4 | v);
      high = -1;
    }
  }
  if (high >= 0) out += static_cast<char>(high << 4);
  return out;
}

std::string QV_MD5Digest(const std::string& data) { return Digest(EVP_md5(), data); }

std::string QV_SHA1Digest(const std::string& data) { return Digest(EVP_sha1(), data); }

std::string QV_DES_Encrypt(std::string data, std::string key, int mode) {
  return DesRun(data, key, mode, DES_ENCRYPT);
}

std::string QV_DES_Decrypt(std::string data, std::string key, int mode) {
  return DesRun(data, key, mode, DES_DECRYPT);
}

// state must have room for 258 ints: the two running indexes, then the permutation of 0 to 255
// that the key shuffles.
void QV_RC4Setup(void* state, const unsigned char* key, unsigned int keyLen) {
  int* s = static_cast<int*>(state);
  int* perm = s + 2;
  s[0] = 0;
  s[1] = 0;
  for (int i = 0; i < 256; ++i) perm[i] = i;
  if (!key || keyLen == 0) return;  // an empty key leaves the identity: callers must give one
  int j = 0;
  for (int i = 0; i < 256; ++i) {
    j = (j + perm[i] + key[static_cast<unsigned int>(i) % keyLen]) & 0xFF;
    int t = perm[i];
    perm[i] = perm[j];
    perm[j] = t;
  }
}

// Encrypts and decrypts alike, in place. The indexes are saved at the end, so calls of 3 and 5
// bytes give the same result as one call of 8.
void QV_RC4Crypt(void* state, unsigned char* data, unsigned int len) {
  int* s = static_cast<int*>(state);
  int* perm = s + 2;
  int i = s[0];
  int j = s[1];
  for (unsigned int n = 0; n < len; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + perm[i]) & 0xFF;
    int t = perm[i];
    perm[i] = perm[j];
    perm[j] = t;
    data[n] ^= static_cast<unsigned char>(perm[(perm[i] + perm[j]) & 0xFF]);
  }
  s[0] = i;
  s[1] = j;
}

void QV_RC4_CryptBlock(unsigned char* data, unsigned int len, const unsigned char* key,
                       unsigned int keyLen) {
  // The state lives for one call, so every block starts its keystream from the beginning.
  int state[2 + 256];
  QV_RC4Setup(state, key, keyLen);
  QV_RC4Crypt(state, data, len);
}

void QV_RC4_Crypt(std::string& data, const std::string& key) {
  if (data.empty()) return;
  QV_RC4_CryptBlock(
      reinterpret_cast<unsigned char*>(&data[0]), static_cast<unsigned int>(data.size()),
      reinterpret_cast<const unsigned char*>(key.data()), static_cast<unsigned int>(key.size()));
}
