// Signs a file as one byte range (its SHA-256 digest, read in chunks) and
// writes the DER.
//
//   vxsign pfx FILE.pfx PASSWORD DATA OUT.der
//   vxsign token PROVIDER.so PIN DATA OUT.der [TRUST.pem]
//
// "pfx" unlocks a local seal from PKCS#12; "token" takes the first seal of
// the provider's tokens and unlocks it with the PIN. The signature carries
// the seal's issuer chain: from the PKCS#12 file, or from the token and the
// trust store TRUST.pem (certificates, PEM). Prints the CPU seconds
// spent unlocking and signing ("cpu <s>"); exits 0 on success.
#include <openssl/evp.h>

#include <QByteArray>
#include <QFile>

#include <time.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/base/rf_convert.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_pkcs11_mgr.h"
#include "framework/security/rf_seal.h"
#include "framework/security/rf_signed_data.h"
#include "vx/vx_memory.h"

static double CpuSeconds() {
  struct timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

static QByteArray ReadFile(const char* path) {
  QFile file(QString::fromLocal8Bit(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int main(int argc, char** argv) {
  bool token = argc >= 2 && !strcmp(argv[1], "token");
  if ((argc != 6 && !(token && argc == 7)) || (strcmp(argv[1], "pfx") && !token)) {
    fprintf(stderr,
            "usage: vxsign pfx FILE.pfx PASSWORD DATA OUT.der\n"
            "       vxsign token PROVIDER.so PIN DATA OUT.der [TRUST.pem]\n");
    return 2;
  }
  // The data are hashed a chunk at a time: a large file is never held
  // (or mapped) whole.
  QFile input(QString::fromLocal8Bit(argv[4]));
  if (!input.open(QIODevice::ReadOnly)) {
    fprintf(stderr, "vxsign: cannot read %s\n", argv[4]);
    return 1;
  }
  double start = CpuSeconds();
  CRF_Pkcs11Mgr manager;
  std::unique_ptr<CRF_SealStore> store(CRF_SealStore::Create(nullptr));
  store->SetPkcs11Mgr(&manager);
  CRF_CertStore trust;
  trust.Create();
  if (argc == 7 && !trust.AddLookup(ReadFile(argv[6]))) {
    fprintf(stderr, "vxsign: cannot read the trust store %s\n", argv[6]);
    return 1;
  }
  store->SetTrustStore(&trust);
  CRF_Seal* seal = nullptr;
  if (!strcmp(argv[1], "pfx")) {
    QByteArray pfx = ReadFile(argv[2]);
    seal = store->AddLocalSeal(L"seal");
    seal->SetP12Data(reinterpret_cast<const unsigned char*>(pfx.constData()), pfx.size());
  } else {
    if (!manager.AttachProvider(RF_QString2VXWS(QString::fromLocal8Bit(argv[2])))) {
      fprintf(stderr, "vxsign: cannot attach %s\n", argv[2]);
      return 1;
    }
    store->LoadUSBSeals_PKCS11(1);
    seal = store->GetSeal(0);
  }
  if (!seal || !seal->AquireCertByPass(argv[3])) {
    fprintf(stderr, "vxsign: the seal does not unlock\n");
    return 1;
  }
  // OpenSSL's SHA-256, as the reader's signing takes it: Qt's own is
  // several times slower on processors with SHA instructions.
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> hash(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  bool hashed = hash && EVP_DigestInit_ex(hash.get(), EVP_sha256(), nullptr) == 1;
  std::vector<char> chunk(1 << 20);
  while (hashed) {
    qint64 n = input.read(chunk.data(), static_cast<qint64>(chunk.size()));
    if (n < 0) hashed = false;
    if (n <= 0) break;
    hashed = EVP_DigestUpdate(hash.get(), chunk.data(), static_cast<size_t>(n)) == 1;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned digestLength = 0;
  if (!hashed || EVP_DigestFinal_ex(hash.get(), digest, &digestLength) != 1 || digestLength != 32) {
    fprintf(stderr, "vxsign: cannot read %s\n", argv[4]);
    return 1;
  }
  unsigned char* hex = nullptr;
  unsigned length = 0;
  if (!RF_SignedDataOverDigest(digest, seal->GetSigner(), RF_TimeStampServer(), hex, length)) {
    fprintf(stderr, "vxsign: signing failed\n");
    return 1;
  }
  printf("cpu %.4f\n", CpuSeconds() - start);
  QByteArray der = QByteArray::fromHex(QByteArray(reinterpret_cast<const char*>(hex), length));
  VX_FreeMemory(hex);
  QFile out(QString::fromLocal8Bit(argv[5]));
  if (!out.open(QIODevice::WriteOnly) || out.write(der) != der.size()) return 1;
  return 0;
}
