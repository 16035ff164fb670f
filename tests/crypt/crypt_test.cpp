// Digests and ciphers against the published test vectors and against
// OpenSSL's implementations on random data fed in random-sized pieces.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <random>
#include <string>
#include <vector>

#include "test_hex.h"
#include "test_support.h"
#include "vx/vx_crypt.h"
#include "vx/vx_string.h"

namespace {

typedef std::vector<VX_BYTE> Bytes;

using vxtest::Hex;
// The using-declaration above keeps the pointer-and-length form visible next to this overload, so
// the inner call picks that one by its two arguments and does not recurse.
std::string Hex(const Bytes& b) { return Hex(b.data(), b.size()); }

// Reads two hex digits per byte. The bound i + 1 < size drops an odd last digit, so "abc" gives
// the single byte 0xab, and an empty string gives no bytes. A pair that does not start with a hex
// digit makes std::stoi throw.
Bytes FromHex(const std::string& h) {
  Bytes out;
  for (size_t i = 0; i + 1 < h.size(); i += 2)
    out.push_back(VX_BYTE(std::stoi(h.substr(i, 2), nullptr, 16)));
  return out;
}

Bytes RandomBytes(std::mt19937& rng, size_t n) {
  Bytes b(n);
  // The cast keeps the low 8 bits of each 32-bit draw. The standard fixes the output sequence of
  // mt19937, so a given seed yields the same bytes on each platform and a failure can be repeated.
  for (auto& c : b) c = VX_BYTE(rng());
  return b;
}

// Cuts [0, n) into random pieces, empty pieces included.
std::vector<size_t> RandomCuts(std::mt19937& rng, size_t n) {
  std::vector<size_t> pieces;
  size_t done = 0;
  while (done < n) {
    // About a third of the draws are forced to zero and the rest fall in 0 to 149, so a piece can
    // end inside a 64-byte block, cover one, or span two.
    size_t piece = rng() % 3 == 0 ? 0 : rng() % 150;
    // Trimming the last piece makes the pieces add up to exactly n, which callers rely on when
    // they advance an offset by each one. For n = 0 the loop never runs and the list is empty.
    if (piece > n - done) piece = n - done;
    pieces.push_back(piece);
    done += piece;
  }
  return pieces;
}

enum class Algo { MD5, SHA1, SHA256 };

// Runs one Start, Update per piece, Finish sequence and returns the digest in hex. The pieces must
// not add up to more than data.size(), because nothing here checks the offset. With an empty list,
// Finish follows Start directly.
std::string VxDigest(Algo a, const Bytes& data, const std::vector<size_t>& pieces) {
  VX_BYTE ctx[512];
  // Sized for the longest of the three digests. MD5 fills 16 bytes and SHA-1 fills 20, so each
  // case passes its own length to Hex and leaves the unwritten tail out.
  VX_BYTE out[32];
  size_t off = 0;
  switch (a) {
    case Algo::MD5:
      VX_MD5Start(ctx);
      // The comma operator makes the call and the advance of off one loop body. The pointer
      // argument is computed before off moves, so each call starts where the last piece ended.
      for (size_t p : pieces) VX_MD5Update(ctx, data.data() + off, p), off += p;
      VX_MD5Finish(ctx, out);
      return Hex(out, 16);
    case Algo::SHA1:
      VX_SHA1Start(ctx);
      for (size_t p : pieces) VX_SHA1Update(ctx, data.data() + off, int(p)), off += p;
      VX_SHA1Finish(ctx, out);
      return Hex(out, 20);
    case Algo::SHA256:
      VX_SHA256Start(ctx);
      for (size_t p : pieces) VX_SHA256Update(ctx, data.data() + off, p), off += p;
      VX_SHA256Finish(ctx, out);
      return Hex(out, 32);
  }
  return "";
}

std::string OsslDigest(Algo a, const Bytes& data) {
  const EVP_MD* md = a == Algo::MD5 ? EVP_md5() : a == Algo::SHA1 ? EVP_sha1() : EVP_sha256();
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // ASSERT_EQ returns void from the enclosing function and would not compile in one that returns a
  // string, so the check is EXPECT_EQ. The call stores the digest's length in len, which lets one
  // Hex call serve all three algorithms.
  EXPECT_EQ(1, EVP_Digest(data.data(), data.size(), out, &len, md, nullptr));
  return Hex(out, len);
}

TEST(Digest, PublishedVectors) {
  struct Case {
    Algo algo;
    std::string input;
    const char* digest;
  } cases[] = {
      {Algo::MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {Algo::MD5, "a", "0cc175b9c0f1b6a831c399e269772661"},
      {Algo::MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {Algo::MD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {Algo::MD5, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {Algo::MD5,
       "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {Algo::SHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {Algo::SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {Algo::SHA1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {Algo::SHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {Algo::SHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {Algo::SHA256, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {Algo::SHA1, std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {Algo::SHA256, std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    Bytes data(c.input.begin(), c.input.end());
    // The braces build a list with one element, the whole length, not a list of that many zeros.
    // For the empty inputs this still makes one Update call, with length 0.
    EXPECT_EQ(c.digest, VxDigest(c.algo, data, {data.size()}))
        << int(c.algo) << " of " << c.input.size() << " bytes";
  }
}

TEST(Digest, OneShotFormsMatchTheStreamingForms) {
  const VX_BYTE* abc = reinterpret_cast<const VX_BYTE*>("abc");
  VX_BYTE out[32];
  // A length of 0 with a valid pointer must give the digest of the empty message, so the bytes of
  // "abc" must not influence the result.
  VX_MD5Generate(abc, 0, out);
  EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", Hex(out, 16));
  VX_SHA1Generate(abc, 3, out);
  EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", Hex(out, 20));
  VX_SHA256Generate(abc, 3, out);
  EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", Hex(out, 32));
}

TEST(Digest, RandomInputsInRandomPiecesAgreeWithOpenSSL) {
  std::mt19937 rng(20261213);
  // Lengths around the padding boundaries, then random ones.
  std::vector<size_t> lengths = {1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129};
  for (int i = 0; i < 40; ++i) lengths.push_back(rng() % 5000);
  for (size_t n : lengths) {
    Bytes data = RandomBytes(rng, n);
    // The cuts are drawn once per length, so all three algorithms see the same data split at the
    // same places.
    std::vector<size_t> pieces = RandomCuts(rng, n);
    for (Algo a : {Algo::MD5, Algo::SHA1, Algo::SHA256})
      EXPECT_EQ(OsslDigest(a, data), VxDigest(a, data, pieces)) << int(a) << " length " << n;
  }
}

// ------------------------------------------------------------------ AES

TEST(Aes, Fips197ExampleVectors) {
  struct Case {
    const char* key;
    const char* cipher;
  } cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
  const VX_BYTE zero[16] = {};
  for (const Case& c : cases) {
    Bytes key = FromHex(c.key);
    alignas(16) VX_BYTE ctx[VX_AES_CONTEXT_SIZE];
    VX_AESSetKey(ctx, 16, key.data(), int(key.size()));
    // CBC XORs the first plaintext block with the chaining vector. A zero vector leaves the block
    // unchanged, so one block through this chained interface must equal the published result of
    // the bare cipher.
    VX_AESSetIV(ctx, zero);
    Bytes out(16);
    VX_AESEncrypt(ctx, out.data(), plain.data(), 16);
    EXPECT_EQ(c.cipher, Hex(out)) << c.key;
    // Encrypting left its ciphertext block in the context as the chaining value. Without this
    // reset the decryption would XOR with that block instead of zero and return the wrong
    // plaintext. The key needs no second setup for the other direction.
    VX_AESSetIV(ctx, zero);
    Bytes back(16);
    VX_AESDecrypt(ctx, back.data(), out.data(), 16);
    EXPECT_EQ(Hex(plain), Hex(back)) << c.key;
  }
}

// Serves as the reference for both directions, chosen by enc. The input must be whole 16-byte
// blocks, since padding is off.
Bytes OsslCbc(const EVP_CIPHER* cipher, bool enc, const Bytes& key, const Bytes& iv,
              const Bytes& in) {
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  Bytes out(in.size() + 32);
  int n1 = 0, n2 = 0;
  EXPECT_EQ(1, EVP_CipherInit_ex(c, cipher, nullptr, key.data(), iv.data(), enc ? 1 : 0));
  // With padding on, encryption would append an extra block and decryption would try to strip one,
  // so lengths would no longer match the tested code. With it off, the final call fails if a
  // partial block remains.
  EVP_CIPHER_CTX_set_padding(c, 0);
  EXPECT_EQ(1, EVP_CipherUpdate(c, out.data(), &n1, in.data(), int(in.size())));
  EXPECT_EQ(1, EVP_CipherFinal_ex(c, out.data() + n1, &n2));
  EVP_CIPHER_CTX_free(c);
  out.resize(size_t(n1 + n2));
  return out;
}

TEST(Aes, CbcAgreesWithOpenSSLAcrossCallsAndInPlace) {
  std::mt19937 rng(7);
  struct KeyCase {
    int keylen;
    const EVP_CIPHER* cipher;
  } keys[] = {{16, EVP_aes_128_cbc()}, {24, EVP_aes_192_cbc()}, {32, EVP_aes_256_cbc()}};
  for (const KeyCase& k : keys) {
    for (int round = 0; round < 12; ++round) {
      Bytes key = RandomBytes(rng, size_t(k.keylen));
      Bytes iv = RandomBytes(rng, 16);
      // Zero is a possible draw. The piecewise loops then make no call, and the single in-place
      // call further down gets a length of 0.
      size_t blocks = rng() % 40;
      Bytes plain = RandomBytes(rng, blocks * 16);
      Bytes expect = OsslCbc(k.cipher, true, key, iv, plain);

      // Encrypt in several calls of whole blocks: the chain carries over.
      alignas(16) VX_BYTE ctx[VX_AES_CONTEXT_SIZE];
      VX_AESSetKey(ctx, 16, key.data(), k.keylen);
      VX_AESSetIV(ctx, iv.data());
      Bytes cipher(plain.size());
      size_t done = 0;
      while (done < plain.size()) {
        // Draws 16, 32, 48 or 64 bytes. The trim on the next line keeps whole blocks, because both
        // the total and the amount done are multiples of 16: with 80 bytes, a piece of 64 leaves
        // 16.
        size_t n = 16 * (1 + rng() % 4);
        if (n > plain.size() - done) n = plain.size() - done;
        VX_AESEncrypt(ctx, cipher.data() + done, plain.data() + done, VX_DWORD(n));
        done += n;
      }
      // A mismatch ends the test here, because the decryption steps below start from this
      // ciphertext and would only report the same failure again.
      ASSERT_EQ(Hex(expect), Hex(cipher)) << "key " << k.keylen << " blocks " << blocks;

      // Decrypt in place, also in pieces.
      VX_AESSetIV(ctx, iv.data());
      Bytes buf = cipher;
      done = 0;
      while (done < buf.size()) {
        size_t n = 16 * (1 + rng() % 4);
        if (n > buf.size() - done) n = buf.size() - done;
        // Source and destination are the same memory. CBC decryption needs each ciphertext block
        // again for the block after it, so the block has to be kept before the plaintext
        // overwrites it, also across the end of a call.
        VX_AESDecrypt(ctx, buf.data() + done, buf.data() + done, VX_DWORD(n));
        done += n;
      }
      EXPECT_EQ(Hex(plain), Hex(buf));

      // Encrypt in place in one call.
      VX_AESSetIV(ctx, iv.data());
      buf = plain;
      VX_AESEncrypt(ctx, buf.data(), buf.data(), VX_DWORD(buf.size()));
      EXPECT_EQ(Hex(expect), Hex(buf));
      // OpenSSL decrypts what we wrote.
      EXPECT_EQ(Hex(plain), Hex(OsslCbc(k.cipher, false, key, iv, cipher)));
    }
  }
}

TEST(Aes, SettingTheKeyKeepsTheChainingVector) {
  Bytes key = FromHex("000102030405060708090a0b0c0d0e0f");
  Bytes iv = FromHex("0f0e0d0c0b0a09080706050403020100");
  // Both blocks hold the same bytes on purpose. If the second key setup put the chain back to the
  // initial vector, the second ciphertext block would repeat the first and the comparison with one
  // unbroken OpenSSL pass would fail.
  Bytes plain = FromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
  alignas(16) VX_BYTE ctx[VX_AES_CONTEXT_SIZE];
  VX_AESSetKey(ctx, 16, key.data(), 16);
  VX_AESSetIV(ctx, iv.data());
  Bytes first(32);
  VX_AESEncrypt(ctx, first.data(), plain.data(), 16);
  VX_AESSetKey(ctx, 16, key.data(), 16);  // chain continues from block one
  VX_AESEncrypt(ctx, first.data() + 16, plain.data() + 16, 16);
  EXPECT_EQ(Hex(OsslCbc(EVP_aes_128_cbc(), true, key, iv, plain)), Hex(first));
}

TEST(AesDeathTest, RejectsBadLengths) {
  alignas(16) VX_BYTE ctx[VX_AES_CONTEXT_SIZE];
  VX_BYTE key[32] = {};
  VX_BYTE buf[32] = {};
  // Each death statement runs in a child process, so the parent's context is untouched and still
  // needs the valid setup below. The pattern must match the text of the failed assertion, so
  // rewording that condition breaks this test.
  EXPECT_DEATH(VX_AESSetKey(ctx, 16, key, 20), "keylen == 16");
  EXPECT_DEATH(VX_AESSetKey(ctx, 8, key, 16), "blocklen == 16");
  VX_AESSetKey(ctx, 16, key, 16);
  VX_AESSetIV(ctx, key);
  EXPECT_DEATH(VX_AESEncrypt(ctx, buf, buf, 17), "\\(len & 15\\) == 0");
  EXPECT_DEATH(VX_AESDecrypt(ctx, buf, buf, 8), "\\(len & 15\\) == 0");
  // A wider Rijndael block is accepted by the key setup but cannot chain.
  VX_AESSetKey(ctx, 32, key, 32);
  // The length 16 passes the whole-block check tested above, so the assertion that fires here must
  // be the one about the block width.
  EXPECT_DEATH(VX_AESEncrypt(ctx, buf, buf, 16), "Nb == 4");
}

// ------------------------------------------------------------------ RC4

TEST(Rc4, KnownKeystreams) {
  struct Case {
    // Both are std::string because the last case is sixteen zero bytes, which a C string would cut
    // to nothing. RC4 XORs its keystream into the data, so zero plaintext yields the keystream
    // itself.
    std::string key, plain;
    const char* cipher;
  } cases[] = {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
      // First keystream bytes for the 40-bit key 0102030405.
      {std::string("\x01\x02\x03\x04\x05", 5), std::string(16, '\0'),
       "b2396305f03dc027ccc3524a0a1118a8"},
  };
  for (const Case& c : cases) {
    Bytes data(c.plain.begin(), c.plain.end());
    VX_RC4CryptBlock(data.data(), int(data.size()), reinterpret_cast<const VX_BYTE*>(c.key.data()),
                     int(c.key.size()));
    EXPECT_EQ(c.cipher, Hex(data)) << c.key;
  }
}

TEST(Rc4, PiecesEqualOneCallAndAgreeWithOpenSSL) {
  // RC4 lives in OpenSSL's legacy provider; compare with it when it loads.
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  // Loading a provider explicitly turns off OpenSSL's automatic fallback to the default one.
  // Without this line, later digest and AES lookups in the same process could find no
  // implementation.
  OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(nullptr, "default");
  EVP_CIPHER* rc4 = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
  std::mt19937 rng(99);
  for (int round = 0; round < 30; ++round) {
    Bytes key = RandomBytes(rng, 1 + rng() % 32);
    Bytes plain = RandomBytes(rng, rng() % 3000);

    Bytes one = plain;
    VX_RC4CryptBlock(one.data(), int(one.size()), key.data(), int(key.size()));

    VX_BYTE ctx[VX_RC4_CONTEXT_SIZE];
    // The key is set up once, before the loop. Each call must go on from the keystream position
    // the last one reached; a new setup per piece would restart the stream and break the match
    // with the single call.
    VX_RC4Setup(ctx, key.data(), VX_DWORD(key.size()));
    Bytes pieces = plain;
    size_t off = 0;
    for (size_t n : RandomCuts(rng, pieces.size())) {
      VX_RC4Crypt(ctx, pieces.data() + off, int(n));
      off += n;
    }
    EXPECT_EQ(Hex(one), Hex(pieces));

    if (rc4) {
      EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
      // The order of the three steps matters: choose the cipher, set the key length, then hand
      // over the key bytes. RC4 defaults to 16-byte keys, while the keys here have 1 to 32 bytes.
      ASSERT_EQ(1, EVP_CipherInit_ex(c, rc4, nullptr, nullptr, nullptr, 1));
      ASSERT_EQ(1, EVP_CIPHER_CTX_set_key_length(c, int(key.size())));
      ASSERT_EQ(1, EVP_CipherInit_ex(c, nullptr, nullptr, key.data(), nullptr, 1));
      // The extra byte gives the call a real output buffer even when the plaintext is empty; n
      // then cuts the vector to what was written.
      Bytes out(plain.size() + 1);
      int n = 0;
      ASSERT_EQ(1, EVP_CipherUpdate(c, out.data(), &n, plain.data(), int(plain.size())));
      out.resize(size_t(n));
      EVP_CIPHER_CTX_free(c);
      EXPECT_EQ(Hex(out), Hex(one));
    }
    // Crypting twice gives the plaintext back.
    VX_RC4CryptBlock(one.data(), int(one.size()), key.data(), int(key.size()));
    EXPECT_EQ(Hex(plain), Hex(one));
  }
  // Freeing a null cipher is allowed, so no check is needed when the fetch failed. The cipher goes
  // before the providers it may come from.
  EVP_CIPHER_free(rc4);
  if (legacy) OSSL_PROVIDER_unload(legacy);
  if (deflt) OSSL_PROVIDER_unload(deflt);
  // The known vectors above are checked either way.
  vxtest::Require(rc4 != nullptr, "OpenSSL legacy provider (RC4)");
}

TEST(Md5Digest, LowerCaseHex) {
  // The comparison is case-sensitive, so it also pins the digits to lower case. The temporary
  // result lives until the whole comparison has finished, which keeps the c_str() pointer valid.
  EXPECT_STREQ("d41d8cd98f00b204e9800998ecf8427e", VX_MD5Digest(vx_string()).c_str());
  EXPECT_STREQ("900150983cd24fb0d6963f7d28e17f72", VX_MD5Digest(vx_string("abc")).c_str());
  EXPECT_STREQ("7707d6ae4e027c70eea2a935c2296f21",
               VX_MD5Digest(vx_string(std::string(1000000, 'a').c_str())).c_str());
}

}  // namespace
