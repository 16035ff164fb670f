// A small library over byte strings: Base64, hexadecimal text, MD5 and SHA-1
// digests, DES and triple DES, and RC4. No Qt and no engine types; pure
// functions, safe on any thread. These ciphers serve formats that others
// write or read; they protect nothing this system stores on its own.
#ifndef QV_UTILITY_H
#define QV_UTILITY_H

#include <string>

enum QV_DES_MODE : int {
  QV_DES_ECB = 0,
  QV_DES_ECB_ALT = 1,
  QV_DES_CBC = 2,
  QV_DES_CFB8 = 3,
  QV_DES_NONE = 4,
  QV_DES3_ECB = 5,
  QV_DES3_CBC = 6,
};

std::string QV_Base64Encode(const unsigned char* data, unsigned int len);
std::string QV_Base64Encode(std::string& data);
// Stops at the first '=' or character outside the alphabet.
std::string QV_Base64Decode(const std::string& text);
std::string QV_HexEncode(const unsigned char* data, unsigned int len);
std::string QV_HexEncode(const std::string& data);
std::string QV_HexEncodeLower(const std::string& data);
// Skips non-hex characters; an odd last digit is a high half.
std::string QV_HexDecode(const std::string& text);
std::string QV_MD5Digest(const std::string& data);
std::string QV_SHA1Digest(const std::string& data);

// Block modes fill the last block with zero bytes (kept on decryption);
// CBC and CFB start from a fixed vector. Modes 4 and unknown give "".
std::string QV_DES_Encrypt(std::string data, std::string key, int mode);
std::string QV_DES_Decrypt(std::string data, std::string key, int mode);

// RC4 state: a block of this size (the core library's RC4 context).
const unsigned int QV_RC4_STATE_SIZE = (2 + 256) * sizeof(int);
void QV_RC4Setup(void* state, const unsigned char* key, unsigned int keyLen);
void QV_RC4Crypt(void* state, unsigned char* data, unsigned int len);
void QV_RC4_CryptBlock(unsigned char* data, unsigned int len, const unsigned char* key,
                       unsigned int keyLen);
void QV_RC4_Crypt(std::string& data, const std::string& key);

#endif  // QV_UTILITY_H
