// Base64 runs on the foundation's codec, the digests and RC4 on vx_crypt;
// DES stays on OpenSSL's legacy block functions: the formats need exactly
// these modes and paddings.
#define OPENSSL_API_COMPAT 0x10100000L
#include "framework/base/qv_utility.h"

#include <string.h>

#include <algorithm>

#include <openssl/des.h>

#include "vx/vx_crypt.h"
#include "vx/vx_util.h"

namespace {

// Every CBC and CFB call starts from this vector (3a1fc7e0b2d4968f).
const unsigned char kFixedIV[8] = {0x3a, 0x1f, 0xc7, 0xe0, 0xb2, 0xd4, 0x96, 0x8f};

// The foundation's codec works on ints: longer inputs go through in pieces
// of whole groups.
const unsigned int kBase64Piece = 3u << 28;

// Returns -1 for anything that isn't a hexadecimal digit, which QV_HexDecode uses to skip
// characters.
int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

const VX_BYTE* Bytes(const std::string& data) {
  return reinterpret_cast<const VX_BYTE*>(data.data());
}

// Copies at most 8 key bytes beginning at from and fills the rest with zeros. A 12-byte key read
// from 8 gives its last four bytes and four zeros.
void KeyPart(const std::string& key, size_t from, size_t count, DES_cblock& part) {
  memset(part, 0, sizeof(DES_cblock));
  if (from < key.size())
    memcpy(part, key.data() + from, std::min(count, std::min<size_t>(8, key.size() - from)));
}

// Both directions run through here, with enc choosing between them. Empty input, QV_DES_NONE and a
// mode outside 0 to 6 give an empty string.
std::string DesRun(const std::string& input, const std::string& key, int mode, int enc) {
  if (input.empty()) return std::string();
  if (mode < 0 || mode > 6 || mode == QV_DES_NONE) return std::string();
  std::string data = input;
  // The block modes need whole 8-byte blocks, so 13 bytes are filled up with zeros to 16.
  // Decryption does not strip them, so a caller who needs the exact length has to keep it. CFB8
  // works byte by byte and keeps the length.
  if (mode != QV_DES_CFB8 && data.size() % 8) data.append(8 - data.size() % 8, '\0');
  std::string out(data.size(), '\0');
  unsigned char* in = reinterpret_cast<unsigned char*>(&data[0]);
  unsigned char* dst = reinterpret_cast<unsigned char*>(&out[0]);
  DES_cblock iv;
  // The chaining functions update the vector they are given, so each call works on a copy of the
  // constant.
  memcpy(iv, kFixedIV, 8);
  // This relies on the enum order: the single DES modes come up to QV_DES_CFB8 and the triple DES
  // modes after it.
  if (mode <= QV_DES_CFB8) {
    DES_cblock k;
    KeyPart(key, 0, 8, k);
    DES_key_schedule ks;
    // The unchecked variant accepts keys whatever their parity bits are, which is needed because
    // the key bytes come straight from the caller's string.
    DES_set_key_unchecked(&k, &ks);
    if (mode == QV_DES_ECB || mode == QV_DES_ECB_ALT) {
      for (size_t i = 0; i < data.size(); i += 8)
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(in + i),
                        reinterpret_cast<DES_cblock*>(dst + i), &ks, enc);
    } else if (mode == QV_DES_CBC) {
      DES_ncbc_encrypt(in, dst, static_cast<long>(data.size()), &ks, &iv, enc);
    } else {
      DES_cfb_encrypt(in, dst, 8, static_cast<long>(data.size()), &ks, &iv, enc);
    }
    return out;
  }
  DES_cblock k1, k2, k3;
  size_t n = key.size();
  if (n >= 24) {
    KeyPart(key, 0, 8, k1);
    KeyPart(key, 8, 8, k2);
    KeyPart(key, 16, 8, k3);
  } else if (n >= 16) {
    KeyPart(key, 0, 8, k1);
    KeyPart(key, 8, 8, k2);
    KeyPart(key, 16, 8, k3);
  } else if (n >= 8) {
    // With 8 to 15 bytes the third key repeats the first. A 12-byte key gives bytes 0 to 7, then
    // bytes 8 to 11 with four zeros, then bytes 0 to 7 again.
    KeyPart(key, 0, 8, k1);
    KeyPart(key, 8, 8, k2);
    memcpy(k3, k1, 8);
  } else {
    // With three equal keys the middle step undoes the first, so the result equals single DES with
    // that key.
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
  // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((static_cast<size_t>(len) + 2) / 3 * 4);
  vx_base64_encoder encoder;
  std::wstring chars;
  // Each piece but the last is a multiple of three bytes, so padding can appear only at the very
  // end and the parts join into one valid text.
  for (unsigned int at = 0; at < len; at += kBase64Piece) {
    const int piece = static_cast<int>(std::min(kBase64Piece, len - at));
    // The first call, without a buffer, returns the size needed and the second fills it. The codec
    // writes wide characters, which are narrowed below; the alphabet is plain ASCII, so nothing is
    // lost.
    chars.resize(static_cast<size_t>(encoder.Encode(data + at, piece, nullptr)));
    const int written = encoder.Encode(data + at, piece, &chars[0]);
    for (int k = 0; k < written; ++k) out += static_cast<char>(chars[static_cast<size_t>(k)]);
  }
  return out;
}

std::string QV_Base64Encode(std::string& data) {
  return QV_Base64Encode(reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<unsigned int>(data.size()));
}

std::string QV_Base64Decode(const std::string& text) {
  // The characters up to the first '=' or one outside the alphabet; a last
  // lone character carries no whole byte.
  std::wstring chars;
  for (char ch : text) {
    if (ch == '=' || VX_DefaultBase64Decoder(static_cast<unsigned char>(ch)) == 0xFF) break;
    chars += static_cast<wchar_t>(static_cast<unsigned char>(ch));
  }
  // A character carries 6 bits, so one left over can't form a byte: of 5 characters 4 are decoded.
  if (chars.size() % 4 == 1) chars.pop_back();
  std::string out;
  vx_base64_decoder decoder;
  // The piece length fits an int and is a multiple of four, so no group is split between two
  // calls.
  for (size_t at = 0; at < chars.size(); at += 4u << 28) {
    const int piece = static_cast<int>(std::min<size_t>(4u << 28, chars.size() - at));
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(decoder.Decode(&chars[at], piece, nullptr)));
    const int written =
        decoder.Decode(&chars[at], piece, reinterpret_cast<VX_BYTE*>(&out[0]) + start);
    // The buffer was sized from the first call's answer and is now set to the count really
    // written, so the next piece joins without a gap.
    out.resize(start + static_cast<size_t>(written));
  }
  return out;
}

// Writes the high half of each byte first, so 0xAF becomes "AF". Null data gives an empty string.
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

// Characters that aren't digits are skipped, even between the two halves of a byte. A last single
// digit counts as the high half, as in PDF hex strings: "41 5" gives 0x41 and 0x50.
std::string QV_HexDecode(const std::string& text) {
  std::string out;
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

std::string QV_MD5Digest(const std::string& data) {
  VX_BYTE digest[16];
  VX_MD5Generate(Bytes(data), data.size(), digest);
  // The digest is binary and may contain zero bytes, so the string is built with an explicit
  // length. QV_HexEncode gives the readable form.
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

std::string QV_SHA1Digest(const std::string& data) {
  VX_SHA1_CONTEXT context;
  VX_SHA1Start(&context);
  // The update function takes its length as an int, so the data goes in by pieces of 1 << 30
  // bytes. The digest doesn't depend on where the input is split.
  for (size_t at = 0; at < data.size(); at += 1u << 30)
    VX_SHA1Update(&context, Bytes(data) + at,
                  static_cast<int>(std::min<size_t>(1u << 30, data.size() - at)));
  VX_BYTE digest[20];
  VX_SHA1Finish(&context, digest);
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

std::string QV_DES_Encrypt(std::string data, std::string key, int mode) {
  return DesRun(data, key, mode, DES_ENCRYPT);
}

std::string QV_DES_Decrypt(std::string data, std::string key, int mode) {
  return DesRun(data, key, mode, DES_DECRYPT);
}

// Callers supply the state as raw storage of this size, and a larger context would be written past
// its end.
static_assert(sizeof(VX_RC4_CONTEXT) <= QV_RC4_STATE_SIZE, "the RC4 state must fit the caller's");

// Must run before QV_RC4Crypt on the same state, and again to restart the key stream.
void QV_RC4Setup(void* state, const unsigned char* key, unsigned int keyLen) {
  VX_RC4_CONTEXT* context = static_cast<VX_RC4_CONTEXT*>(state);
  if (!key || keyLen == 0) {
    // An empty key leaves the identity: callers must give one.
    context->x = context->y = 0;
    for (int i = 0; i < 256; ++i) context->m[i] = i;
    return;
  }
  VX_RC4Setup(context, key, keyLen);
}

// Works in place and serves both directions, since RC4 combines the data with the key stream by
// XOR. The position is kept in the state, so consecutive calls continue one stream.
void QV_RC4Crypt(void* state, unsigned char* data, unsigned int len) {
  for (unsigned int at = 0; at < len; at += 1u << 30)
    VX_RC4Crypt(state, data + at, static_cast<int>(std::min(1u << 30, len - at)));
}

// The state lives only for this call, so each block starts at the beginning of the key stream and
// can be processed without regard to the others.
void QV_RC4_CryptBlock(unsigned char* data, unsigned int len, const unsigned char* key,
                       unsigned int keyLen) {
  VX_RC4_CONTEXT state;
  QV_RC4Setup(&state, key, keyLen);
  QV_RC4Crypt(&state, data, len);
}

// Changes the string in place without changing its length; a second call with the same key
// restores it.
void QV_RC4_Crypt(std::string& data, const std::string& key) {
  if (data.empty()) return;
  QV_RC4_CryptBlock(
      reinterpret_cast<unsigned char*>(&data[0]), static_cast<unsigned int>(data.size()),
      reinterpret_cast<const unsigned char*>(key.data()), static_cast<unsigned int>(key.size()));
}
