// Verifies certificate files against a trusted PEM bundle (certificates
// and CRLs) with CRF_CertStore::VerifyCert, offline.
//
//   vxcertverify BUNDLE.pem UNTRUSTED.pem LEAF.pem...
//
// Prints how many leaves got each status; exits 0 when every one is valid.
#include <QByteArray>
#include <QFile>
#include <QMap>

#include <cstdio>

#include "framework/security/rf_cert_pcks11.h"

// Loads the bundle into a store, builds an untrusted chain holding one certificate from the second
// file, then verifies each remaining file against both and tallies the results by status. ReadFile
// gives empty bytes for a file that cannot be opened, so its callers cannot tell that from an
// empty file.
static QByteArray ReadFile(const char* path) {
  QFile file(QString::fromLocal8Bit(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: vxcertverify BUNDLE.pem UNTRUSTED.pem LEAF.pem...\n");
    return 2;
  }
  CRF_CertStore store;
  if (!store.Create() || !store.AddLookup(ReadFile(argv[1]))) {
    fprintf(stderr, "vxcertverify: cannot read the bundle %s\n", argv[1]);
    return 2;
  }
  QByteArray untrusted = ReadFile(argv[2]);
  CRF_Cert* issuer = CRF_Cert::CreateFromPEM(
      reinterpret_cast<const uint8_t*>(untrusted.constData()), untrusted.size());
  if (!issuer) {
    fprintf(stderr, "vxcertverify: cannot read the certificate %s\n", argv[2]);
    return 2;
  }
  STACK_OF(X509)* chain = sk_X509_new_null();
  // The stack stores the bare pointer and takes no reference, so issuer has to outlive every
  // VerifyCert call. sk_X509_free then releases the stack but not the certificate.
  sk_X509_push(chain, issuer->GetX509());
  QMap<int, int> counts;
  for (int i = 3; i < argc; ++i) {
    QByteArray pem = ReadFile(argv[i]);
    CRF_Cert* leaf =
        CRF_Cert::CreateFromPEM(reinterpret_cast<const uint8_t*>(pem.constData()), pem.size());
    // A leaf that cannot be parsed is still counted, under RF_CERT_INVALID.
    int status =
        leaf ? CRF_CertStore::VerifyCert(store.GetStore(), leaf->GetX509(), chain, nullptr, 0)
             : RF_CERT_INVALID;
    ++counts[status];
    delete leaf;
  }
  sk_X509_free(chain);
  delete issuer;
  for (auto it = counts.begin(); it != counts.end(); ++it)
    printf("status %d: %d\n", it.key(), it.value());
  // Three leaves at status 0 leave one key, 0, and exit 0; a second status adds a key and gives 1.
  return counts.size() == 1 && counts.contains(0) ? 0 : 1;
}
