// Fuzz entry point of the crypt and security handlers: decrypts the input
// with keys taken from it, in one call and in pieces, checks that encryption
// round-trips, and runs password checks over encryption dictionaries whose
// entries come from the input.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include "pdf/pdf_security.h"

#include "pdf/pdf_syntax.h"
#include "vx/vx_buffer.h"

static void Check(bool cond) {
  if (!cond) abort();
}

// Needs at least two bytes, because data[0] and data[1] are read before any length test and size -
// 2 would wrap; the entry point lets in no fewer than three.
static void Decryption(const uint8_t* data, size_t size) {
  int cipher = data[0] % 3;
  // For AES, bit 2 of the first byte picks a 32 or 16 byte key. Other ciphers take 1 to 32 bytes
  // from the second byte: 40 gives 1 + 40 % 32 = 9.
  int key_len = cipher == PDFCIPHER_AES ? ((data[0] & 4) ? 32 : 16) : 1 + data[1] % 32;
  unsigned char key[32] = {0};
  // A short input fills only the front of the key and leaves the rest zero. With three bytes in
  // all, one goes to the key and the body is empty.
  size_t key_bytes = std::min<size_t>(key_len, size - 2);
  memcpy(key, data + 2, key_bytes);
  const uint8_t* body = data + 2 + key_bytes;
  uint32_t body_size = (uint32_t)(size - 2 - key_bytes);
  uint32_t objnum = data[1] * 65537u, gennum = data[0];

  pdf_crypthandler_general h;
  if (!h.Init(cipher, key, key_len)) return;
  // Pieces run from 1 to 37 bytes, so many cuts fall inside a 16-byte AES block and the handler
  // has to carry partial blocks between calls.
  size_t piece = 1 + data[1] % 37;
  vx_binary_buf whole, pieces;
  void* ctx = h.DecryptStart(objnum, gennum);
  h.DecryptStream(ctx, body, body_size, whole);
  h.DecryptFinish(ctx, whole);
  // The second pass needs a context of its own, since DecryptFinish has already ended the first
  // one.
  ctx = h.DecryptStart(objnum, gennum);
  // The last piece is cut to what remains: a body of 100 with pieces of 37 goes in as 37, 37 and
  // 26. An empty body makes no call here, yet the result must still equal the one-call output.
  for (size_t pos = 0; pos < body_size; pos += piece)
    h.DecryptStream(ctx, body + pos, (uint32_t)std::min<size_t>(piece, body_size - pos), pieces);
  h.DecryptFinish(ctx, pieces);
  Check(whole.GetSize() == pieces.GetSize() &&
        (whole.GetSize() == 0 ||
         memcmp(whole.GetBuffer(), pieces.GetBuffer(), whole.GetSize()) == 0));
  // The size bound is enforced for AES only; for the other ciphers the second operand makes the
  // check pass.
  Check(whole.GetSize() <= h.DecryptGetSize(body_size) || cipher != PDFCIPHER_AES);

  uint32_t enc_size = h.EncryptGetSize(objnum, gennum, body, body_size);
  unsigned char* enc = (unsigned char*)malloc(enc_size ? enc_size : 1);
  uint32_t out_size = body_size;
  // Encryption runs for every cipher, but the round trip is compared only when it succeeds and the
  // cipher is not PDFCIPHER_NONE. From here out_size is read as the length of the encrypted data.
  if (h.EncryptContent(objnum, gennum, body, body_size, enc, out_size) &&
      cipher != PDFCIPHER_NONE) {
    vx_binary_buf back;
    ctx = h.DecryptStart(objnum, gennum);
    h.DecryptStream(ctx, enc, out_size, back);
    h.DecryptFinish(ctx, back);
    Check(back.GetSize() == body_size &&
          (body_size == 0 || memcmp(back.GetBuffer(), body, body_size) == 0));
  }
  free(enc);
}

// Password checks over a dictionary whose O, U, OE, UE and Perms come from
// the input. The iterated hash of revision 6 is costly: one check per input.
static void Passwords(const uint8_t* data, size_t size) {
  static const char* const kDicts[] = {
      "<< /V 1 /R 2 /P -4 >>",
      "<< /V 2 /R 3 /Length 128 /P -4 /EncryptMetadata false >>",
      "<< /V 4 /R 4 /P -4 /CF << /StdCF << /CFM /AESV2 >> >> /StmF /StdCF /StrF /StdCF >>",
      "<< /V 5 /R 5 /P -4 /CF << /StdCF << /CFM /AESV3 >> >> /StmF /StdCF /StrF /StdCF >>",
      "<< /V 5 /R 6 /P -4 /CF << /StdCF << /CFM /AESV3 >> >> /StmF /StdCF /StrF /StdCF >>",
  };
  const char* text = kDicts[data[0] % 5];
  pdf_simple_memory_reader reader((const unsigned char*)text, (int)strlen(text));
  pdf_syntax_parser parser;
  parser.InitParser(&reader, 0);
  pdf_object* obj = parser.GetObject(nullptr, 0, 0);
  if (!obj) return;
  pdf_dictionary* dict = obj->GetDict();
  size_t pos = 1;
  for (const char* key : {"O", "U", "OE", "UE", "Perms"}) {
    // Each entry is a length byte, taken modulo 60, followed by that many bytes. A byte of 65 at
    // offset 1 gives n = 5, the string at offsets 2 to 6 and the next length at 7. Once the input
    // runs out, the remaining entries become empty strings.
    size_t n = pos < size ? std::min<size_t>(data[pos] % 60, size - pos - 1) : 0;
    dict->SetAtString(key, pos < size ? vx_string(data + pos + 1, (int)n) : vx_string());
    pos += n + 1;
  }
  // Whatever follows the five entries is the password. If nothing is left, the pointer falls back
  // to data with length 0, so it never points past the input.
  const unsigned char* password = pos < size ? data + pos : data;
  uint32_t pass_len = pos < size ? (uint32_t)(size - pos) : 0;
  pdf_securityhandler_standard handler;
  if (handler.OnInit(dict, password, pass_len, nullptr)) {
    pdf_crypthandler* crypt = handler.CreateCryptoHandler();
    crypt->Init(dict, &handler);
    delete crypt;
  }
  obj->Destroy();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > (1u << 20)) return 0;
  Decryption(data, size);
  // The cut also bounds the password, which takes all the bytes left after the entries.
  Passwords(data, std::min<size_t>(size, 4096));
  return 0;
}
