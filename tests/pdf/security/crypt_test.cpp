// Per-object encryption and decryption: keys, AES layout and padding, RC4,
// piecewise decryption and damaged cipher text.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_crypt.h"
#include "test_hex.h"
#include "test_support.h"
#include "vx/vx_buffer.h"
#include "vx/vx_crypt.h"

namespace {

using vxtest::Hex;

// Encrypts in two steps: EncryptGetSize gives the room to allocate, then EncryptContent fills the
// buffer and sets the real length, which cuts the returned string. A failed call is only recorded,
// so the caller still gets a string.
std::string Encrypt(pdf_crypthandler_general& h, uint32_t objnum, uint32_t gennum,
                    const std::string& plain) {
  uint32_t size =
      h.EncryptGetSize(objnum, gennum, (const unsigned char*)plain.data(), (uint32_t)plain.size());
  // The extra byte keeps the vector non-empty, so out.data() points at real storage even if the
  // size is 0.
  std::vector<unsigned char> out(size + 1);
  // Starts as the plain length; a handler without a cipher leaves this value as it was, as
  // NoCipherPassesDataThrough checks.
  uint32_t out_size = (uint32_t)plain.size();
  EXPECT_TRUE(h.EncryptContent(objnum, gennum, (const unsigned char*)plain.data(),
                               (uint32_t)plain.size(), out.data(), out_size));
  return std::string((const char*)out.data(), out_size);
}

// Decrypts in pieces of the given size (0: one piece).
std::string Decrypt(pdf_crypthandler_general& h, uint32_t objnum, uint32_t gennum,
                    const std::string& data, size_t piece = 0, VX_BOOL* finished = nullptr) {
  vx_binary_buf out;
  void* ctx = h.DecryptStart(objnum, gennum);
  size_t pos = 0;
  // A piece of 0 would never advance the loop below. Empty data skips the loop altogether and goes
  // straight from DecryptStart to DecryptFinish.
  if (!piece) piece = data.size() ? data.size() : 1;
  while (pos < data.size()) {
    size_t n = std::min(piece, data.size() - pos);
    EXPECT_TRUE(h.DecryptStream(ctx, (const unsigned char*)data.data() + pos, (uint32_t)n, out));
    pos += n;
  }
  // Damage shows in this result, not in DecryptStream, which is expected to succeed for every
  // piece. Whatever was decrypted before the failure is still returned.
  VX_BOOL ok = h.DecryptFinish(ctx, out);
  if (finished) *finished = ok;
  return std::string((const char*)out.GetBuffer(), out.GetSize());
}

// Shorter keys in these tests are the first key_len bytes of this array.
const unsigned char kKey32[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                  17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

TEST(CryptHandler, RoundTripsInOneCallAndInPieces) {
  struct {
    int cipher;
    int key_len;
  } configs[] = {{PDFCIPHER_RC4, 5}, {PDFCIPHER_RC4, 16}, {PDFCIPHER_AES, 16}, {PDFCIPHER_AES, 32}};
  for (const auto& cfg : configs) {
    pdf_crypthandler_general h;
    ASSERT_TRUE(h.Init(cfg.cipher, kKey32, cfg.key_len));
    // Lengths on both sides of the 16-byte AES block edges, where the amount of padding changes.
    for (size_t len : {0, 1, 15, 16, 17, 31, 32, 33, 100}) {
      std::string plain;
      // 7 is odd, so the byte values do not repeat within 256 positions, and a lost, doubled or
      // swapped block changes the text.
      for (size_t i = 0; i < len; i++) plain += (char)(i * 7 + 3);
      SCOPED_TRACE(testing::Message()
                   << "cipher " << cfg.cipher << " key " << cfg.key_len << " len " << len);
      std::string enc = Encrypt(h, 12, 0, plain);
      if (cfg.cipher == PDFCIPHER_AES) {
        // 16 bytes of IV plus the text padded up to the next full block, with a whole block added
        // when it already fits: 15 bytes give 32, 16 give 48.
        EXPECT_EQ(enc.size(), (len / 16) * 16 + 32);
        EXPECT_GE(h.DecryptGetSize((uint32_t)enc.size()), len);
      } else {
        EXPECT_EQ(enc.size(), len);
        if (len) {
          EXPECT_NE(enc, plain);
        }
      }
      // Pieces of 1 and 5 bytes split the IV and the blocks, 16 matches them and 17 drifts across
      // their edges; the result must not depend on the cut.
      for (size_t piece : {0, 1, 5, 16, 17}) {
        VX_BOOL ok = FALSE;
        EXPECT_EQ(Hex(Decrypt(h, 12, 0, enc, piece, &ok)), Hex(plain)) << "piece " << piece;
        EXPECT_TRUE(ok);
      }
      // The length is passed explicitly because cipher text can contain zero bytes. Decrypt then
      // replaces the string's content in place.
      vx_string text(enc.data(), (int)enc.size());
      h.Decrypt(12, 0, text);
      EXPECT_EQ(Hex(std::string(text.c_str(), text.GetLength())), Hex(plain));
      // Another object (or generation) has another key, except with AES-256.
      if (len >= 16 && !(cfg.cipher == PDFCIPHER_AES && cfg.key_len == 32)) {
        // Checked from 16 bytes up, since a very short or empty text could match by chance even
        // under the wrong key.
        EXPECT_NE(Decrypt(h, 13, 0, enc), plain);
        EXPECT_NE(Decrypt(h, 12, 1, enc), plain);
      }
    }
  }
}

TEST(CryptHandler, AESIsFreshEachTime) {
  pdf_crypthandler_general h;
  ASSERT_TRUE(h.Init(PDFCIPHER_AES, kKey32, 16));
  std::string a = Encrypt(h, 1, 0, "same text"), b = Encrypt(h, 1, 0, "same text");
  EXPECT_NE(a.substr(0, 16), b.substr(0, 16)) << "IVs repeat";
}

// The per-object key and the AES layout (IV, CBC, padding) checked with
// openssl: AES-128 uses MD5(key, object number, generation, "sAlT"),
// AES-256 the file key itself.
TEST(CryptHandler, AESLayoutAndKeysMatchOpenssl) {
  VX_REQUIRE_TOOL("openssl");
  std::string dir = vxtest::ScratchDir();
  struct {
    int key_len;
    uint32_t objnum, gennum;
    std::string plain;
  } cases[] = {
      {16, 70000, 1, ""},
      {16, 5, 0, "BT /F1 12 Tf (Hello) Tj ET"},
      {16, 0xFFFFFF, 0xFFFF, std::string(32, 'x')},
      {32, 9, 2, ""},
      {32, 9, 2, "0123456789abcdef0123"},
  };
  // 70000 needs all three object number bytes, and 0xFFFFFF with 0xFFFF fills every number byte of
  // the key seed. The empty and 32-byte texts end in a block that is padding only.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key_len << " " << c.objnum << " " << c.plain.size());
    pdf_crypthandler_general h;
    ASSERT_TRUE(h.Init(PDFCIPHER_AES, kKey32, c.key_len));
    std::string enc = Encrypt(h, c.objnum, c.gennum, c.plain);
    std::string key((const char*)kKey32, c.key_len);
    if (c.key_len == 16) {
      unsigned char buf[32 + 9], digest[16];
      memcpy(buf, kKey32, 16);
      // Both numbers go in low byte first, three bytes for the object and two for the generation.
      unsigned char tail[9] = {(unsigned char)c.objnum,
                               (unsigned char)(c.objnum >> 8),
                               (unsigned char)(c.objnum >> 16),
                               (unsigned char)c.gennum,
                               (unsigned char)(c.gennum >> 8),
                               's',
                               'A',
                               'l',
                               'T'};
      memcpy(buf + 16, tail, 9);
      VX_MD5Generate(buf, 25, digest);
      key.assign((const char*)digest, 16);
    }
    std::string in = dir + "/cipher.bin";
    // The IV leads the cipher text; openssl takes it through -iv, so the file holds only the
    // blocks after it.
    vxtest::WriteFile(in, enc.substr(16));
    std::string plain;
    std::string cmd = std::string("openssl enc -d -aes-") + (c.key_len == 16 ? "128" : "256") +
                      "-cbc -K " + Hex(key) + " -iv " + Hex(enc.substr(0, 16)) + " -in " +
                      vxtest::ShellQuote(in);
    // openssl strips the padding itself and fails when it is malformed, so exit code 0 also
    // vouches for the padding.
    ASSERT_EQ(vxtest::RunCommand(cmd, &plain), 0);
    EXPECT_EQ(Hex(plain), Hex(c.plain));
  }
}

TEST(CryptHandler, RC4ObjectKey) {
  // Object 70000, generation 1: MD5 over the key, 70 11 01, 01 00; RC4 with
  // the first key length + 5 bytes of it.
  const unsigned char key[5] = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5};
  const unsigned char seed[10] = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0x70, 0x11, 0x01, 0x01, 0x00};
  unsigned char digest[16];
  VX_MD5Generate(seed, 10, digest);
  std::string text = "RC4 object key check";
  std::string expect = text;
  // Works in place, turning the copy of the text into the expected cipher text. The 10 is the 5
  // key bytes plus 5.
  VX_RC4CryptBlock((unsigned char*)&expect[0], (int)expect.size(), digest, 10);

  pdf_crypthandler_general h;
  ASSERT_TRUE(h.Init(PDFCIPHER_RC4, key, 5));
  EXPECT_EQ(Hex(Encrypt(h, 70000, 1, text)), Hex(expect));
  EXPECT_EQ(Decrypt(h, 70000, 1, expect), text);
}

TEST(CryptHandler, DamagedAESDataFailsCleanly) {
  // Blocks made with the AES-256 file key, so the test controls the padding.
  auto block_with_last = [](unsigned char last) {
    // Returns a fixed IV followed by one encrypted block: 15 times 'p' and the chosen last byte,
    // which the handler reads as the padding length.
    unsigned char iv[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    unsigned char plain[16];
    memset(plain, 'p', 16);
    plain[15] = last;
    VX_AES_CONTEXT ctx;
    VX_AESSetKey(&ctx, 16, kKey32, 32);
    VX_AESSetIV(&ctx, iv);
    unsigned char out[16];
    VX_AESEncrypt(&ctx, out, plain, 16);
    return std::string((const char*)iv, 16) + std::string((const char*)out, 16);
  };
  // Valid padding is 1 to 16, and plain_size is 16 less that count: 5 leaves 11. The bytes before
  // the last are 'p', so only the last one is examined. With stray bytes after the block, the
  // padding is not removed and all 16 bytes come out.
  struct {
    const char* name;
    std::string data;
    bool ok;
    size_t plain_size;
  } cases[] = {
      {"empty", "", false, 0},
      {"shorter than IV", std::string(10, 'a'), false, 0},
      {"IV only", std::string(16, 'a'), false, 0},
      {"partial block", std::string(20, 'a'), false, 0},
      {"padding 0", block_with_last(0), false, 0},
      {"padding 17", block_with_last(17), false, 0},
      {"padding 255", block_with_last(255), false, 0},
      {"padding 16", block_with_last(16), true, 0},
      {"padding 1", block_with_last(1), true, 15},
      {"padding 5", block_with_last(5), true, 11},
      {"trailing partial block", block_with_last(1) + "xyz", false, 16},
  };
  pdf_crypthandler_general h;
  ASSERT_TRUE(h.Init(PDFCIPHER_AES, kKey32, 32));
  for (const auto& c : cases) {
    for (size_t piece : {0, 1, 7}) {
      // Starts as TRUE so that a damaged case passes only if DecryptFinish reports the failure.
      VX_BOOL ok = TRUE;
      std::string out = Decrypt(h, 3, 0, c.data, piece, &ok);
      EXPECT_EQ(ok != 0, c.ok) << c.name;
      EXPECT_EQ(out.size(), c.plain_size) << c.name;
    }
  }
}

TEST(CryptHandler, NoCipherPassesDataThrough) {
  pdf_crypthandler_general h;
  ASSERT_TRUE(h.Init(PDFCIPHER_NONE, nullptr, 0));
  EXPECT_EQ(h.DecryptStart(1, 0), nullptr);
  EXPECT_EQ(Decrypt(h, 1, 0, "plain (text)", 3), "plain (text)");
  vx_string s("abc");
  h.Decrypt(1, 0, s);
  EXPECT_STREQ(s.c_str(), "abc");
  unsigned char out[4] = {0};
  // A value that is neither 0 nor the input length, so any write to it would show.
  uint32_t out_size = 7;
  EXPECT_TRUE(h.EncryptContent(1, 0, (const unsigned char*)"abc", 3, out, out_size));
  EXPECT_EQ(out_size, 7u);
}

TEST(CryptHandler, InitRefusesUnusableKeys) {
  // RC4 takes 32 bytes but not 33 or 0; AES refuses lengths such as 5 and 24, while 16 and 32 are
  // used by the tests above. The 33 is longer than kKey32, so it has to be refused on the length
  // alone.
  struct {
    int cipher;
    int key_len;
    bool ok;
  } cases[] = {
      {PDFCIPHER_RC4, 33, false},
      {PDFCIPHER_RC4, 0, false},
      {PDFCIPHER_AES, 5, false},
      {PDFCIPHER_AES, 24, false},
      {7, 16, false},
      {PDFCIPHER_RC4, 32, true},
  };
  for (const auto& c : cases) {
    pdf_crypthandler_general h;
    EXPECT_EQ(h.Init(c.cipher, kKey32, c.key_len) != 0, c.ok) << c.cipher << " " << c.key_len;
  }
}

}  // namespace
