// SHA-384 and SHA-512 against openssl, over lengths around the block and
// padding boundaries, fed whole and in pieces.
#include <gtest/gtest.h>

#include <string>

#include "test_hex.h"
#include "test_support.h"
#include "vx/vx_sha512.h"

namespace {

using vxtest::Hex;

TEST(SHA512, MatchesOpenssl) {
  VX_REQUIRE_TOOL("openssl");
  std::string dir = vxtest::ScratchDir();
  // Blocks are 128 bytes, and padding takes one marker byte plus a 16-byte length: 111 + 1 + 16 =
  // 128 fits in one block, while 112 needs a second.
  for (size_t len : {0, 1, 3, 111, 112, 113, 127, 128, 129, 255, 1000}) {
    std::string data;
    for (size_t i = 0; i < len; i++) data += (char)(i * 31 + len);
    std::string path = dir + "/in.bin";
    ASSERT_TRUE(vxtest::WriteFile(path, data));
    for (int bits : {384, 512}) {
      SCOPED_TRACE(testing::Message() << "sha" << bits << " len " << len);
      std::string out;
      ASSERT_EQ(
          vxtest::RunCommand(
              "openssl dgst -sha" + std::to_string(bits) + " -r " + vxtest::ShellQuote(path), &out),
          0);
      // The -r format puts the hex digest first on the line, at four bits per digit: 96 digits for
      // SHA-384 and 128 for SHA-512.
      std::string expect = out.substr(0, bits / 4);
      VX_BYTE digest[64];
      size_t n = bits / 8;
      const VX_BYTE* p = (const VX_BYTE*)data.data();
      if (bits == 384)
        VX_SHA384Generate(p, len, digest);
      else
        VX_SHA512Generate(p, len, digest);
      EXPECT_EQ(Hex(digest, n), expect);
      // The same in uneven pieces.
      VX_SHA512_CONTEXT ctx;
      bits == 384 ? VX_SHA384Start(&ctx) : VX_SHA512Start(&ctx);
      // Steps run 1, 4, 13, 40, 121, 104 and so on, never above 130, so pieces straddle block
      // edges. The last one is trimmed to what remains; length 0 makes no Update call.
      for (size_t pos = 0, step = 1; pos < len; pos += step, step = step * 3 % 130 + 1) {
        size_t take = std::min(step, len - pos);
        bits == 384 ? VX_SHA384Update(&ctx, p + pos, take) : VX_SHA512Update(&ctx, p + pos, take);
      }
      bits == 384 ? VX_SHA384Finish(&ctx, digest) : VX_SHA512Finish(&ctx, digest);
      EXPECT_EQ(Hex(digest, n), expect);
    }
  }
}

}  // namespace
