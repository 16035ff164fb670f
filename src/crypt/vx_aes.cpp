// Rijndael block cipher (AES for 16-byte blocks) with CBC chaining.
// Table-driven: the S-boxes and the four round tables per direction are
// computed at compile time from the field arithmetic, so no hand-typed table
// can hold a wrong entry.
#include "vx/vx_crypt.h"

namespace {

// Multiplies by x in the AES field GF(2^8). A bit shifted out of the top is folded back by XOR
// with 0x1B, and the cast drops bit 8. For example 0x57 gives 0xAE, and 0x80 gives 0x1B.
constexpr VX_BYTE XTime(VX_BYTE a) {
  return static_cast<VX_BYTE>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
}

// Shift-and-add multiplication in which XOR is the addition: each set bit of b adds the matching
// doubling of a. GfMul(0x57, 3) is 0x57 ^ 0xAE = 0xF9. The loop ends when b runs out of bits, so b
// == 0 yields 0.
constexpr VX_BYTE GfMul(VX_BYTE a, VX_BYTE b) {
  VX_BYTE r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return r;
}

// Rotates right by one byte. MakeTables derives tables 1 to 3 of each direction from table 0 with
// it.
constexpr VX_DWORD Ror8(VX_DWORD w) { return (w >> 8) | (w << 24); }

struct AesTables {
  VX_BYTE S[256] = {};
  VX_BYTE Si[256] = {};
  VX_DWORD Te[4][256] = {};
  VX_DWORD Td[4][256] = {};
};

constexpr AesTables MakeTables() {
  AesTables t;
  // Multiplicative inverses by walking powers of the generator 3.
  VX_BYTE exp[256] = {};
  VX_BYTE log[256] = {};
  VX_BYTE x = 1;
  // Stops after 255 steps because the powers of 3 visit every nonzero byte once and then return to
  // 1. Zero has no logarithm, so log[0] is never set here.
  for (int i = 0; i < 255; ++i) {
    exp[i] = x;
    log[x] = static_cast<VX_BYTE>(i);
    x = GfMul(x, 3);
  }
  for (int i = 0; i < 256; ++i) {
    // The inverse of 3^n is 3^(255-n). The modulo handles i == 1, whose logarithm is 0: index 255
    // wraps to exp[0] = 1. Zero has no inverse and is mapped to itself.
    VX_BYTE inv = i == 0 ? 0 : exp[(255 - log[i]) % 255];
    VX_BYTE s = inv;
    VX_BYTE r = inv;
    // Affine step: XORs the inverse with its four left rotations, then with 0x63. For i = 1 this
    // gives 0x1F ^ 0x63 = 0x7C, so S[1] = 0x7C and Si[0x7C] = 1.
    for (int k = 0; k < 4; ++k) {
      r = static_cast<VX_BYTE>((r << 1) | (r >> 7));
      s ^= r;
    }
    s ^= 0x63;
    t.S[i] = s;
    t.Si[s] = static_cast<VX_BYTE>(i);
  }
  // Needs a second pass: Si is filled in S-box output order, so it is complete only once the loop
  // above has ended.
  for (int i = 0; i < 256; ++i) {
    VX_BYTE s = t.S[i];
    // One word holds a substituted byte times the MixColumns column 2, 1, 1, 3, top byte first.
    // S[0] = 0x63 gives Te[0][0] = 0xC66363A5, and the rotation below makes Te[1][0] = 0xA5C66363.
    // Td does the same with Si and the inverse column 14, 9, 13, 11.
    VX_DWORD e = (VX_DWORD(GfMul(s, 2)) << 24) | (VX_DWORD(s) << 16) | (VX_DWORD(s) << 8) |
                 VX_DWORD(GfMul(s, 3));
    VX_BYTE si = t.Si[i];
    VX_DWORD d = (VX_DWORD(GfMul(si, 14)) << 24) | (VX_DWORD(GfMul(si, 9)) << 16) |
                 (VX_DWORD(GfMul(si, 13)) << 8) | VX_DWORD(GfMul(si, 11));
    for (int k = 0; k < 4; ++k) {
      t.Te[k][i] = e;
      t.Td[k][i] = d;
      e = Ror8(e);
      d = Ror8(d);
    }
  }
  return t;
}

// Being constexpr, the tables need no start-up code and cannot be used before they are
// initialised.
constexpr AesTables kT = MakeTables();

// Block columns and key words are big-endian, so row 0 of the state sits in the top byte. The
// table lookups and shift amounts below depend on that layout.
inline VX_DWORD LoadBE(const VX_BYTE* p) {
  return (VX_DWORD(p[0]) << 24) | (VX_DWORD(p[1]) << 16) | (VX_DWORD(p[2]) << 8) | VX_DWORD(p[3]);
}

inline void StoreBE(VX_BYTE* p, VX_DWORD v) {
  p[0] = VX_BYTE(v >> 24);
  p[1] = VX_BYTE(v >> 16);
  p[2] = VX_BYTE(v >> 8);
  p[3] = VX_BYTE(v);
}

inline VX_DWORD SubWord(VX_DWORD w) {
  return (VX_DWORD(kT.S[w >> 24]) << 24) | (VX_DWORD(kT.S[(w >> 16) & 0xFF]) << 16) |
         (VX_DWORD(kT.S[(w >> 8) & 0xFF]) << 8) | VX_DWORD(kT.S[w & 0xFF]);
}

// Row shift offsets of Rijndael for Nb = 4, 6 and 8 block words.
template <int Nb>
struct Shifts {
  // c1 to c3 say how many columns to the right rows 1 to 3 are fetched from when encrypting; row 0
  // stays put. With Nb = 8, column 0 is built from columns 0, 1, 3 and 4.
  static constexpr int c1 = 1;
  static constexpr int c2 = Nb == 8 ? 3 : 2;
  static constexpr int c3 = Nb == 8 ? 4 : 3;
};

// General form for any supported block width. The input is fully loaded into s before anything is
// stored, so in and out may be the same buffer.
template <int Nb>
void EncryptBlock(const VX_AES_CONTEXT* ctx, const VX_BYTE* in, VX_BYTE* out) {
  constexpr int c1 = Shifts<Nb>::c1, c2 = Shifts<Nb>::c2, c3 = Shifts<Nb>::c3;
  const VX_DWORD* rk = ctx->encKeys;
  VX_DWORD s[Nb], t[Nb];
  for (int j = 0; j < Nb; ++j) s[j] = LoadBE(in + 4 * j) ^ rk[j];
  const int nr = ctx->Nr;
  for (int r = 1; r < nr; ++r) {
    rk += Nb;
    // Each lookup does the byte substitution and column mix in one go, and the choice of source
    // column does the row shift. Results go to t because every new column still needs old columns
    // from s.
    for (int j = 0; j < Nb; ++j) {
      t[j] = kT.Te[0][s[j] >> 24] ^ kT.Te[1][(s[(j + c1) % Nb] >> 16) & 0xFF] ^
             kT.Te[2][(s[(j + c2) % Nb] >> 8) & 0xFF] ^ kT.Te[3][s[(j + c3) % Nb] & 0xFF] ^ rk[j];
    }
    for (int j = 0; j < Nb; ++j) s[j] = t[j];
  }
  rk += Nb;
  // The last round has no column mix, so it uses the plain S-box instead of Te.
  for (int j = 0; j < Nb; ++j) {
    VX_DWORD w = (VX_DWORD(kT.S[s[j] >> 24]) << 24) |
                 (VX_DWORD(kT.S[(s[(j + c1) % Nb] >> 16) & 0xFF]) << 16) |
                 (VX_DWORD(kT.S[(s[(j + c2) % Nb] >> 8) & 0xFF]) << 8) |
                 VX_DWORD(kT.S[s[(j + c3) % Nb] & 0xFF]);
    StoreBE(out + 4 * j, w ^ rk[j]);
  }
}

template <int Nb>
void DecryptBlock(const VX_AES_CONTEXT* ctx, const VX_BYTE* in, VX_BYTE* out) {
  // Inverse shifts: column j takes row r from column j - c_r.
  constexpr int c1 = Nb - Shifts<Nb>::c1, c2 = Nb - Shifts<Nb>::c2, c3 = Nb - Shifts<Nb>::c3;
  // decKeys is already in the order of use and adapted to the Td tables by aes_setup, so this
  // walks forward just as encryption does.
  const VX_DWORD* rk = ctx->decKeys;
  VX_DWORD s[Nb], t[Nb];
  for (int j = 0; j < Nb; ++j) s[j] = LoadBE(in + 4 * j) ^ rk[j];
  const int nr = ctx->Nr;
  for (int r = 1; r < nr; ++r) {
    rk += Nb;
    for (int j = 0; j < Nb; ++j) {
      t[j] = kT.Td[0][s[j] >> 24] ^ kT.Td[1][(s[(j + c1) % Nb] >> 16) & 0xFF] ^
             kT.Td[2][(s[(j + c2) % Nb] >> 8) & 0xFF] ^ kT.Td[3][s[(j + c3) % Nb] & 0xFF] ^ rk[j];
    }
    for (int j = 0; j < Nb; ++j) s[j] = t[j];
  }
  rk += Nb;
  for (int j = 0; j < Nb; ++j) {
    VX_DWORD w = (VX_DWORD(kT.Si[s[j] >> 24]) << 24) |
                 (VX_DWORD(kT.Si[(s[(j + c1) % Nb] >> 16) & 0xFF]) << 16) |
                 (VX_DWORD(kT.Si[(s[(j + c2) % Nb] >> 8) & 0xFF]) << 8) |
                 VX_DWORD(kT.Si[s[(j + c3) % Nb] & 0xFF]);
    StoreBE(out + 4 * j, w ^ rk[j]);
  }
}

// The 16-byte block (the only one CBC uses) with the rounds written out.
template <>
void EncryptBlock<4>(const VX_AES_CONTEXT* ctx, const VX_BYTE* in, VX_BYTE* out) {
  const VX_DWORD* rk = ctx->encKeys;
  VX_DWORD s0 = LoadBE(in) ^ rk[0], s1 = LoadBE(in + 4) ^ rk[1];
  VX_DWORD s2 = LoadBE(in + 8) ^ rk[2], s3 = LoadBE(in + 12) ^ rk[3];
  // r only counts: Nr = 10 gives nine table rounds, and the final round follows the loop. All four
  // t values must be computed before any s is overwritten.
  for (int r = ctx->Nr - 1; r > 0; --r) {
    rk += 4;
    VX_DWORD t0 = kT.Te[0][s0 >> 24] ^ kT.Te[1][(s1 >> 16) & 0xFF] ^ kT.Te[2][(s2 >> 8) & 0xFF] ^
                  kT.Te[3][s3 & 0xFF] ^ rk[0];
    VX_DWORD t1 = kT.Te[0][s1 >> 24] ^ kT.Te[1][(s2 >> 16) & 0xFF] ^ kT.Te[2][(s3 >> 8) & 0xFF] ^
                  kT.Te[3][s0 & 0xFF] ^ rk[1];
    VX_DWORD t2 = kT.Te[0][s2 >> 24] ^ kT.Te[1][(s3 >> 16) & 0xFF] ^ kT.Te[2][(s0 >> 8) & 0xFF] ^
                  kT.Te[3][s1 & 0xFF] ^ rk[2];
    VX_DWORD t3 = kT.Te[0][s3 >> 24] ^ kT.Te[1][(s0 >> 16) & 0xFF] ^ kT.Te[2][(s1 >> 8) & 0xFF] ^
                  kT.Te[3][s2 & 0xFF] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  const VX_BYTE* S = kT.S;
  StoreBE(out, ((VX_DWORD(S[s0 >> 24]) << 24) | (VX_DWORD(S[(s1 >> 16) & 0xFF]) << 16) |
                (VX_DWORD(S[(s2 >> 8) & 0xFF]) << 8) | S[s3 & 0xFF]) ^
                   rk[0]);
  StoreBE(out + 4, ((VX_DWORD(S[s1 >> 24]) << 24) | (VX_DWORD(S[(s2 >> 16) & 0xFF]) << 16) |
                    (VX_DWORD(S[(s3 >> 8) & 0xFF]) << 8) | S[s0 & 0xFF]) ^
                       rk[1]);
  StoreBE(out + 8, ((VX_DWORD(S[s2 >> 24]) << 24) | (VX_DWORD(S[(s3 >> 16) & 0xFF]) << 16) |
                    (VX_DWORD(S[(s0 >> 8) & 0xFF]) << 8) | S[s1 & 0xFF]) ^
                       rk[2]);
  StoreBE(out + 12, ((VX_DWORD(S[s3 >> 24]) << 24) | (VX_DWORD(S[(s0 >> 16) & 0xFF]) << 16) |
                     (VX_DWORD(S[(s1 >> 8) & 0xFF]) << 8) | S[s2 & 0xFF]) ^
                        rk[3]);
}

// Mirror of the specialisation above; rows 1 to 3 come from the columns to the left, so column 0
// reads columns 0, 3, 2, 1. Both specialisations must stay ahead of aes_setup, which names these
// instances when it stores their addresses.
template <>
void DecryptBlock<4>(const VX_AES_CONTEXT* ctx, const VX_BYTE* in, VX_BYTE* out) {
  const VX_DWORD* rk = ctx->decKeys;
  VX_DWORD s0 = LoadBE(in) ^ rk[0], s1 = LoadBE(in + 4) ^ rk[1];
  VX_DWORD s2 = LoadBE(in + 8) ^ rk[2], s3 = LoadBE(in + 12) ^ rk[3];
  for (int r = ctx->Nr - 1; r > 0; --r) {
    rk += 4;
    VX_DWORD t0 = kT.Td[0][s0 >> 24] ^ kT.Td[1][(s3 >> 16) & 0xFF] ^ kT.Td[2][(s2 >> 8) & 0xFF] ^
                  kT.Td[3][s1 & 0xFF] ^ rk[0];
    VX_DWORD t1 = kT.Td[0][s1 >> 24] ^ kT.Td[1][(s0 >> 16) & 0xFF] ^ kT.Td[2][(s3 >> 8) & 0xFF] ^
                  kT.Td[3][s2 & 0xFF] ^ rk[1];
    VX_DWORD t2 = kT.Td[0][s2 >> 24] ^ kT.Td[1][(s1 >> 16) & 0xFF] ^ kT.Td[2][(s0 >> 8) & 0xFF] ^
                  kT.Td[3][s3 & 0xFF] ^ rk[2];
    VX_DWORD t3 = kT.Td[0][s3 >> 24] ^ kT.Td[1][(s2 >> 16) & 0xFF] ^ kT.Td[2][(s1 >> 8) & 0xFF] ^
                  kT.Td[3][s0 & 0xFF] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  const VX_BYTE* Si = kT.Si;
  StoreBE(out, ((VX_DWORD(Si[s0 >> 24]) << 24) | (VX_DWORD(Si[(s3 >> 16) & 0xFF]) << 16) |
                (VX_DWORD(Si[(s2 >> 8) & 0xFF]) << 8) | Si[s1 & 0xFF]) ^
                   rk[0]);
  StoreBE(out + 4, ((VX_DWORD(Si[s1 >> 24]) << 24) | (VX_DWORD(Si[(s0 >> 16) & 0xFF]) << 16) |
                    (VX_DWORD(Si[(s3 >> 8) & 0xFF]) << 8) | Si[s2 & 0xFF]) ^
                       rk[1]);
  StoreBE(out + 8, ((VX_DWORD(Si[s2 >> 24]) << 24) | (VX_DWORD(Si[(s1 >> 16) & 0xFF]) << 16) |
                    (VX_DWORD(Si[(s0 >> 8) & 0xFF]) << 8) | Si[s3 & 0xFF]) ^
                       rk[2]);
  StoreBE(out + 12, ((VX_DWORD(Si[s3 >> 24]) << 24) | (VX_DWORD(Si[(s2 >> 16) & 0xFF]) << 16) |
                     (VX_DWORD(Si[(s1 >> 8) & 0xFF]) << 8) | Si[s0 & 0xFF]) ^
                        rk[3]);
}

inline VX_DWORD InvMixColumnWord(VX_DWORD w) {
  // Td[k][Si[S[x]]] would be the identity path; Td applied to S-box output
  // undoes the S-box folded into Td, leaving InvMixColumns alone.
  return kT.Td[0][kT.S[w >> 24]] ^ kT.Td[1][kT.S[(w >> 16) & 0xFF]] ^
         kT.Td[2][kT.S[(w >> 8) & 0xFF]] ^ kT.Td[3][kT.S[w & 0xFF]];
}

// Expands the key for both directions and selects the block functions. Lengths are in bytes. The
// chaining value iv is left untouched and has to be set separately.
void aes_setup(VX_AES_CONTEXT* ctx, int blocklen, const VX_BYTE* key, int keylen) {
  VX_ASSERT(blocklen == 16 || blocklen == 24 || blocklen == 32);
  VX_ASSERT(keylen == 16 || keylen == 24 || keylen == 32);
  const int Nb = blocklen / 4;
  const int Nk = keylen / 4;
  // The larger of block and key size decides the round count. A 16-byte block with a 32-byte key
  // gives 8 + 6 = 14 rounds and 4 * 15 = 60 key words; the widest block needs 8 * 15 = 120.
  const int Nr = (Nb > Nk ? Nb : Nk) + 6;
  const int total = Nb * (Nr + 1);
  ctx->Nb = Nb;
  ctx->Nr = Nr;
  VX_DWORD* w = ctx->encKeys;
  for (int i = 0; i < Nk; ++i) w[i] = LoadBE(key + 4 * i);
  VX_BYTE rcon = 1;
  for (int i = Nk; i < total; ++i) {
    VX_DWORD temp = w[i - 1];
    if (i % Nk == 0) {
      // At each key-length boundary the previous word is rotated left by a byte, substituted and
      // XORed with the round constant in its top byte. The constant doubles in the field: 1, 2, 4
      // up to 0x80, then 0x1B and 0x36.
      temp = SubWord((temp << 8) | (temp >> 24)) ^ (VX_DWORD(rcon) << 24);
      rcon = XTime(rcon);
    } else if (Nk > 6 && i % Nk == 4) {
      // Keys of 32 bytes get an additional substitution halfway through each group of eight words.
      temp = SubWord(temp);
    }
    w[i] = w[i - Nk] ^ temp;
  }
  VX_DWORD* d = ctx->decKeys;
  // Stores the round keys in reverse order; with Nb = 4 and Nr = 10, d[0..3] is w[40..43]. Td
  // mixes the columns before the key is XORed in, so the inner keys must go through the same
  // inverse mix. The first and last keys are added outside the mixing rounds and are copied as
  // they are.
  for (int r = 0; r <= Nr; ++r) {
    const VX_DWORD* src = w + (Nr - r) * Nb;
    for (int j = 0; j < Nb; ++j)
      d[r * Nb + j] = (r == 0 || r == Nr) ? src[j] : InvMixColumnWord(src[j]);
  }
  // With the block lengths accepted above, the default case can only mean Nb = 8.
  switch (Nb) {
    case 4:
      ctx->encrypt = EncryptBlock<4>;
      ctx->decrypt = DecryptBlock<4>;
      break;
    case 6:
      ctx->encrypt = EncryptBlock<6>;
      ctx->decrypt = DecryptBlock<6>;
      break;
    default:
      ctx->encrypt = EncryptBlock<8>;
      ctx->decrypt = DecryptBlock<8>;
      break;
  }
}

void aes_encrypt_cbc(VX_AES_CONTEXT* ctx, VX_BYTE* dest, const VX_BYTE* src, VX_DWORD len) {
  VX_ASSERT((len & 15) == 0);
  // The chaining works on 16-byte blocks only; a wider Rijndael block would
  // read past them.
  VX_ASSERT(ctx->Nb == 4);
  VX_BYTE block[16];
  // block starts as the chaining value and after each pass holds the latest ciphertext, which is
  // XORed into the next plaintext. For two blocks: C1 = E(P1 ^ iv), C2 = E(P2 ^ C1).
  for (int j = 0; j < 4; ++j) StoreBE(block + 4 * j, ctx->iv[j]);
  for (VX_DWORD off = 0; off < len; off += 16) {
    for (int k = 0; k < 16; ++k) block[k] ^= src[off + k];
    ctx->encrypt(ctx, block, block);
    memcpy(dest + off, block, 16);
  }
  // Keeps the last ciphertext block, so a message may be split over several calls at 16-byte
  // boundaries. A zero len leaves iv as it was.
  for (int j = 0; j < 4; ++j) ctx->iv[j] = LoadBE(block + 4 * j);
}

void aes_decrypt_cbc(VX_AES_CONTEXT* ctx, VX_BYTE* dest, const VX_BYTE* src, VX_DWORD len) {
  VX_ASSERT((len & 15) == 0);
  VX_ASSERT(ctx->Nb == 4);
  VX_BYTE chain[16], cipher[16], plain[16];
  for (int j = 0; j < 4; ++j) StoreBE(chain + 4 * j, ctx->iv[j]);
  for (VX_DWORD off = 0; off < len; off += 16) {
    // Read the ciphertext before writing: dest may be src.
    memcpy(cipher, src + off, 16);
    // Decrypts into a separate buffer, since the ciphertext in cipher is still needed as the next
    // chaining value.
    ctx->decrypt(ctx, cipher, plain);
    for (int k = 0; k < 16; ++k) dest[off + k] = plain[k] ^ chain[k];
    memcpy(chain, cipher, 16);
  }
  for (int j = 0; j < 4; ++j) ctx->iv[j] = LoadBE(chain + 4 * j);
}

}  // namespace

extern "C" {

void VX_AESSetKey(void* context, int blocklen, const VX_BYTE* key, int keylen) {
  aes_setup(static_cast<VX_AES_CONTEXT*>(context), blocklen, key, keylen);
}

// Call after VX_AESSetKey, because the number of words read from iv depends on the Nb set there.
// Encryption and decryption both advance this one chaining value, so set it again before starting
// a new message or changing direction.
void VX_AESSetIV(void* context, const VX_BYTE* iv) {
  VX_AES_CONTEXT* ctx = static_cast<VX_AES_CONTEXT*>(context);
  for (int j = 0; j < ctx->Nb; ++j) ctx->iv[j] = LoadBE(iv + 4 * j);
}

void VX_AESEncrypt(void* context, VX_BYTE* dest, const VX_BYTE* src, VX_DWORD size) {
  aes_encrypt_cbc(static_cast<VX_AES_CONTEXT*>(context), dest, src, size);
}

void VX_AESDecrypt(void* context, VX_BYTE* dest, const VX_BYTE* src, VX_DWORD size) {
  aes_decrypt_cbc(static_cast<VX_AES_CONTEXT*>(context), dest, src, size);
}

}  // extern "C"
