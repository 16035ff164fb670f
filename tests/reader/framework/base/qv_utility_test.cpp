/*
 * Checks the Base64, hex, digest, DES and RC4 helpers against fixed values, round trips and
 * independent command-line tools. RandomBytes makes repeatable binary input, and RunOn passes such
 * input to a tool through a scratch file and returns what the tool printed. The digest and cipher
 * comparisons feed the same bytes to both sides, so they depend on tool options that switch off
 * padding and line wrapping. Tests that need a tool name it with VX_REQUIRE_TOOL before the first
 * RunOn.
 */
#include "framework/base/qv_utility.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on every
// run and a failure can be repeated.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char& ch : out) ch = static_cast<char>(gen() & 0xFF);
  return out;
}

// Runs a tool over the bytes of a scratch file and returns its output.
std::string RunOn(const std::string& command, const std::string& input) {
  // The same scratch name is overwritten by each call. The data goes in through a file because it
  // can hold zero bytes, which a command line cannot carry.
  std::string path = vxtest::ScratchDir() + "/in.bin";
  EXPECT_TRUE(vxtest::WriteFile(path, input));
  std::string out;
  EXPECT_EQ(0, vxtest::RunCommand(command + " < " + vxtest::ShellQuote(path), &out)) << command;
  return out;
}

TEST(QVUtilityTest, Base64) {
  const struct {
    const char* plain;
    const char* encoded;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    std::string plain = c.plain;
    EXPECT_EQ(c.encoded, QV_Base64Encode(plain));
    EXPECT_EQ(c.plain, QV_Base64Decode(c.encoded));
  }
  EXPECT_EQ("foo", QV_Base64Decode("Zm9v\nYmFy"));    // a line break ends decoding
  EXPECT_EQ("foobar", QV_Base64Decode("Zm9vYmFyZ"));  // 4k + 1: the last is dropped
  // A null pointer gives an empty result even with a non-zero length.
  EXPECT_EQ("", QV_Base64Encode(nullptr, 3));
}

TEST(QVUtilityTest, Hex) {
  // The explicit length matters: the first byte is zero, and without it the string would be empty.
  EXPECT_EQ("00FF7F", QV_HexEncode(std::string("\x00\xff\x7f", 3)));
  EXPECT_EQ("00ff7f", QV_HexEncodeLower(std::string("\x00\xff\x7f", 3)));
  EXPECT_EQ("", QV_HexEncode(std::string()));
  // Characters that are not hex digits are skipped, so "4g1" is read as 41, the letter A.
  EXPECT_EQ("A", QV_HexDecode("4g1"));
  // A last digit without a partner becomes the high half of its byte: c gives C0.
  EXPECT_EQ(std::string("\xab\xc0", 2), QV_HexDecode("abc"));
  EXPECT_EQ(std::string("\x01\x23", 2), QV_HexDecode(" 01:23 "));
}

TEST(QVUtilityTest, DigestsAgreeWithCoreutils) {
  EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", QV_HexEncodeLower(QV_MD5Digest("")));
  EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", QV_HexEncodeLower(QV_SHA1Digest("abc")));
  VX_REQUIRE_TOOL("md5sum");
  VX_REQUIRE_TOOL("sha1sum");
  VX_REQUIRE_TOOL("base64");
  // 55 bytes is the longest message whose digest padding still fits in one 64-byte block; 64 fills
  // a block and pushes the padding into a second one.
  for (size_t n : {1u, 55u, 64u, 1000u}) {
    SCOPED_TRACE(n);
    std::string data = RandomBytes(n, static_cast<unsigned>(n));
    // The tool prints the digest followed by a file name, so only the 32 hex digits are kept;
    // SHA-1 has 40.
    EXPECT_EQ(QV_HexEncodeLower(QV_MD5Digest(data)), RunOn("md5sum", data).substr(0, 32));
    EXPECT_EQ(QV_HexEncodeLower(QV_SHA1Digest(data)), RunOn("sha1sum", data).substr(0, 40));
    // -w0 stops the tool from breaking lines, which QV_Base64Encode does not do.
    EXPECT_EQ(QV_Base64Encode(data), RunOn("base64 -w0", data));
    EXPECT_EQ(data, QV_Base64Decode(QV_Base64Encode(data)));
  }
}

TEST(QVUtilityTest, DesLengthsAndRoundTrips) {
  const std::string key = "8bytekey";
  // Block modes fill the input with zeros up to a multiple of 8, so 9 gives 16 and 17 gives 24.
  // CFB8 works byte by byte and keeps the length. The no-cipher mode, unknown modes and empty
  // input give an empty result.
  const struct {
    int mode;
    size_t in;
    size_t out;
  } cases[] = {
      {QV_DES_ECB, 8, 8},  {QV_DES_ECB, 9, 16}, {QV_DES_CBC, 8, 8},    {QV_DES_CBC, 9, 16},
      {QV_DES_CFB8, 5, 5}, {QV_DES3_ECB, 3, 8}, {QV_DES3_CBC, 17, 24}, {QV_DES_NONE, 8, 0},
      {7, 8, 0},           {-1, 8, 0},          {QV_DES_CBC, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " n " << c.in);
    std::string data = RandomBytes(c.in, 7);
    std::string enc = QV_DES_Encrypt(data, key, c.mode);
    EXPECT_EQ(c.out, enc.size());
    if (c.out == 0) continue;
    std::string dec = QV_DES_Decrypt(enc, key, c.mode);
    ASSERT_EQ(c.out, dec.size());
    EXPECT_EQ(data, dec.substr(0, c.in));
    // Decryption does not strip the filling: 9 bytes come back as 16, the last 7 of them zero.
    // Callers have to keep the true length themselves.
    EXPECT_EQ(std::string(c.out - c.in, '\0'), dec.substr(c.in));
  }
  // Both ECB modes are the same cipher.
  std::string data = RandomBytes(16, 3);
  EXPECT_EQ(data, QV_DES_Decrypt(QV_DES_Encrypt(data, key, 0), key, 1));
  // Triple-DES key parts: 16 bytes give a zero third part, 8 bytes a zero
  // second part and a third equal to the first.
  std::string k16 = RandomBytes(16, 5);
  EXPECT_EQ(QV_DES_Encrypt(data, k16 + std::string(8, '\0'), QV_DES3_ECB),
            QV_DES_Encrypt(data, k16, QV_DES3_ECB));
  std::string k8 = RandomBytes(8, 6);
  EXPECT_EQ(QV_DES_Encrypt(data, k8 + std::string(8, '\0') + k8, QV_DES3_CBC),
            QV_DES_Encrypt(data, k8, QV_DES3_CBC));
}

TEST(QVUtilityTest, CiphersAgreeWithOpenSsl) {
  VX_REQUIRE_TOOL("openssl");
  // QV_DES_Encrypt takes no initial vector, so the CBC and CFB8 rows agree only as long as its
  // built-in start value equals this one.
  const std::string iv = "3a1fc7e0b2d4968f";
  const std::string k1 = RandomBytes(8, 11);
  const std::string k3 = RandomBytes(24, 12);
  // OpenSSL 3 keeps DES and RC4 in its legacy provider. Naming a provider turns off the automatic
  // loading of the default one, so both are listed.
  const std::string legacy = " -provider legacy -provider default";
  const struct {
    int mode;
    const char* cipher;
    bool useIv;
    bool triple;
  } cases[] = {
      {QV_DES_ECB, "des-ecb", false, false},     {QV_DES_CBC, "des-cbc", true, false},
      {QV_DES_CFB8, "des-cfb8", true, false},    {QV_DES3_ECB, "des-ede3", false, true},
      {QV_DES3_CBC, "des-ede3-cbc", true, true},
  };
  for (const auto& c : cases) {
    // All sizes are multiples of 8, since -nopad makes openssl refuse a partial block.
    for (size_t n : {8u, 40u, 1024u}) {
      SCOPED_TRACE(testing::Message() << c.cipher << " n " << n);
      std::string data = RandomBytes(n, static_cast<unsigned>(n + c.mode));
      const std::string& key = c.triple ? k3 : k1;
      std::string cmd = "openssl enc -" + std::string(c.cipher) + " -nopad -K " +
                        QV_HexEncodeLower(key) + (c.useIv ? " -iv " + iv : "") + legacy;
      EXPECT_EQ(RunOn(cmd + " -e", data), QV_DES_Encrypt(data, key, c.mode));
      // Random bytes serve as ciphertext too: without padding, every whole block decrypts to
      // something both sides must agree on.
      EXPECT_EQ(RunOn(cmd + " -d", data), QV_DES_Decrypt(data, key, c.mode));
    }
  }
  for (size_t n : {1u, 300u}) {
    SCOPED_TRACE(n);
    std::string data = RandomBytes(n, 21);
    std::string key = RandomBytes(16, 22);
    std::string ours = data;
    // RC4 works in place, hence the copy that keeps data for the tool.
    QV_RC4_Crypt(ours, key);
    EXPECT_EQ(RunOn("openssl enc -rc4 -K " + QV_HexEncodeLower(key) + legacy, data), ours);
  }
}

TEST(QVUtilityTest, Rc4StreamsContinue) {
  std::string key = "Key";
  std::string whole = "Plaintext";
  QV_RC4_Crypt(whole, key);
  EXPECT_EQ("BBF316E8D940AF0AD3", QV_HexEncode(whole));  // the classic test vector
  // Two running indexes and the 256-entry permutation of RC4.
  int state[2 + 256];
  QV_RC4Setup(state, reinterpret_cast<const unsigned char*>(key.data()), 3);
  std::string parts = "Plaintext";
  // Splitting the nine bytes as 4 + 5 must not show: the second call goes on from the state the
  // first one left.
  QV_RC4Crypt(state, reinterpret_cast<unsigned char*>(&parts[0]), 4);
  QV_RC4Crypt(state, reinterpret_cast<unsigned char*>(&parts[4]), 5);
  EXPECT_EQ(whole, parts);
  // RC4 is its own inverse, so the same key run again from the start restores the text.
  QV_RC4_Crypt(parts, key);
  EXPECT_EQ("Plaintext", parts);
}

}  // namespace
