// Throughput of our digests and AES-CBC side by side with OpenSSL's EVP on
// the same buffers.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <vector>

#include "bench_check.h"
#include "vx/vx_crypt.h"

namespace {

// A linear congruential generator with a fixed seed fills the buffer, so equal sizes give equal
// bytes and each library works on the same input. Bits 16 to 23 of the state are used because the
// low bits of such a generator repeat after short periods.
std::vector<VX_BYTE> Buffer(size_t n) {
  std::vector<VX_BYTE> b(n);
  VX_DWORD x = 12345;
  for (auto& c : b) {
    x = x * 1103515245 + 12345;
    c = VX_BYTE(x >> 16);
  }
  return b;
}

void BM_VX_MD5(benchmark::State& state) {
  auto buf = Buffer(size_t(state.range(0)));
  VX_BYTE out[16];
  VX_MD5Generate(buf.data(), buf.size(), out);
  // The digest made before the timed loop is the reference for the digests made inside it.
  const uint64_t want = BenchChecksum(out, sizeof out);
  bench_check check(state);
  for (auto _ : state) {
    VX_MD5Generate(buf.data(), buf.size(), out);
    check.Add(BenchChecksum(out, sizeof out));
  }
  check.Expect(want, "digest");
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_VX_SHA256(benchmark::State& state) {
  auto buf = Buffer(size_t(state.range(0)));
  VX_BYTE out[32];
  VX_SHA256Generate(buf.data(), VX_DWORD(buf.size()), out);
  const uint64_t want = BenchChecksum(out, sizeof out);
  bench_check check(state);
  for (auto _ : state) {
    VX_SHA256Generate(buf.data(), VX_DWORD(buf.size()), out);
    check.Add(BenchChecksum(out, sizeof out));
  }
  check.Expect(want, "digest");
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void OsslDigestBench(benchmark::State& state, const EVP_MD* md) {
  auto buf = Buffer(size_t(state.range(0)));
  // EVP_MAX_MD_SIZE has room for whichever digest md selects. EVP_Digest sets len to the bytes it
  // wrote, 16 for MD5 and 32 for SHA-256, so the checksum never reads the unwritten rest of out.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(buf.data(), buf.size(), out, &len, md, nullptr);
  const uint64_t want = BenchChecksum(out, len);
  bench_check check(state);
  for (auto _ : state) {
    EVP_Digest(buf.data(), buf.size(), out, &len, md, nullptr);
    check.Add(BenchChecksum(out, len));
  }
  check.Expect(want, "digest");
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
void BM_OpenSSL_MD5(benchmark::State& state) { OsslDigestBench(state, EVP_md5()); }
void BM_OpenSSL_SHA256(benchmark::State& state) { OsslDigestBench(state, EVP_sha256()); }

// keylen is in bytes and at most 32, the size of the key array; with 16 only its first half is the
// key. The buffer must hold at least one 16-byte block, since run() reads the last 16 bytes of the
// output.
void VxAesBench(benchmark::State& state, int keylen, bool encrypt) {
  auto buf = Buffer(size_t(state.range(0)));
  std::vector<VX_BYTE> out(buf.size());
  VX_BYTE key[32] = {1, 2, 3}, iv[16] = {};
  alignas(16) VX_BYTE ctx[VX_AES_CONTEXT_SIZE];
  VX_AESSetKey(ctx, 16, key, keylen);
  auto run = [&] {
    // Starting each run from the same IV makes encryption give the same last block every time; a
    // chain carried on from the previous run would change it.
    VX_AESSetIV(ctx, iv);
    if (encrypt)
      VX_AESEncrypt(ctx, out.data(), buf.data(), VX_DWORD(buf.size()));
    else
      VX_AESDecrypt(ctx, out.data(), buf.data(), VX_DWORD(buf.size()));
    // The last block depends on every block before it (CBC).
    return BenchChecksum(out.data() + out.size() - 16, 16);
  };
  const uint64_t want = run();
  bench_check check(state);
  for (auto _ : state) check.Add(run());
  check.Expect(want, "last block");
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
void BM_VX_AES128_CBC_Encrypt(benchmark::State& s) { VxAesBench(s, 16, true); }
void BM_VX_AES256_CBC_Encrypt(benchmark::State& s) { VxAesBench(s, 32, true); }
void BM_VX_AES256_CBC_Decrypt(benchmark::State& s) { VxAesBench(s, 32, false); }

void OsslAesBench(benchmark::State& state, const EVP_CIPHER* cipher, bool encrypt) {
  auto buf = Buffer(size_t(state.range(0)));
  // EVP_CipherUpdate may write up to a block more than its input length, hence the spare room.
  std::vector<VX_BYTE> out(buf.size() + 32);
  VX_BYTE key[32] = {1, 2, 3}, iv[16] = {};
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  bench_check check(state);
  for (auto _ : state) {
    int n = 0;
    // Initialising inside the loop puts the IV back for each iteration, and it makes key setup
    // part of the time measured here.
    EVP_CipherInit_ex(c, cipher, nullptr, key, iv, encrypt ? 1 : 0);
    // Without padding, whole blocks come out as they go in: 1 << 20 bytes in, 1 << 20 bytes out,
    // so n equals buf.size() and no final call is needed. With padding on, decryption would hold
    // back the last block and n would be 16 less.
    EVP_CIPHER_CTX_set_padding(c, 0);
    EVP_CipherUpdate(c, out.data(), &n, buf.data(), int(buf.size()));
    check.Add(n);
  }
  check.Expect(buf.size(), "bytes ciphered");
  EVP_CIPHER_CTX_free(c);
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
void BM_OpenSSL_AES128_CBC_Encrypt(benchmark::State& s) {
  OsslAesBench(s, EVP_aes_128_cbc(), true);
}
void BM_OpenSSL_AES256_CBC_Encrypt(benchmark::State& s) {
  OsslAesBench(s, EVP_aes_256_cbc(), true);
}
void BM_OpenSSL_AES256_CBC_Decrypt(benchmark::State& s) {
  OsslAesBench(s, EVP_aes_256_cbc(), false);
}

}  // namespace

// The size, 1,048,576 bytes, is a multiple of 16, as the unpadded AES runs require.
BENCHMARK(BM_VX_MD5)->Arg(1 << 20);
BENCHMARK(BM_OpenSSL_MD5)->Arg(1 << 20);
BENCHMARK(BM_VX_SHA256)->Arg(1 << 20);
BENCHMARK(BM_OpenSSL_SHA256)->Arg(1 << 20);
BENCHMARK(BM_VX_AES128_CBC_Encrypt)->Arg(1 << 20);
BENCHMARK(BM_OpenSSL_AES128_CBC_Encrypt)->Arg(1 << 20);
BENCHMARK(BM_VX_AES256_CBC_Encrypt)->Arg(1 << 20);
BENCHMARK(BM_OpenSSL_AES256_CBC_Encrypt)->Arg(1 << 20);
BENCHMARK(BM_VX_AES256_CBC_Decrypt)->Arg(1 << 20);
BENCHMARK(BM_OpenSSL_AES256_CBC_Decrypt)->Arg(1 << 20);
