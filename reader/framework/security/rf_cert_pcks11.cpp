/*
 * Wraps OpenSSL certificates and trust stores: certificates are parsed from DER or PEM, read field
 * by field and judged. A CRF_Cert holds one X509 and a flag saying whether to free it; a
 * CRF_CertStore owns an X509_STORE, which must be created before loading and keeps the pointers
 * that lookups hand out. Verification copies the store's certificates into a separate anchor
 * store, gathers CRLs and runs OpenSSL with a callback that notes undecided revocations. It then
 * asks distribution points, carried OCSP answers and, on request, responders, and lastly compares
 * the chain with the revocation proofs it holds.
 */
#include "framework/security/rf_cert_pcks11.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <string.h>

#include <QCoreApplication>
#include <QFile>
#include <QtDebug>

#include <memory>
#include <string>
#include <vector>

#include "framework/base/rf_app_services.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_raster_image.h"
#include "framework/base/rf_utility.h"
#include "framework/security/rf_openssl.h"
#include "vx/vx_conv.h"
#include "vx/vx_crypt.h"
#include "vx/vx_dib.h"

namespace {

// A seal picture is a few hundred pixels each way; a larger one is refused.
const qint64 kMaxSealPixels = 4096 * 4096;

struct BioFree {
  void operator()(BIO* b) const { BIO_free_all(b); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

// An empty path counts as a failed open, so callers need to test only for null. The caller closes
// the file.
FILE* OpenPath(const vx_wstring& path, const wchar_t* mode) {
  if (path.IsEmpty()) return nullptr;
  return VXSYS_wfopen(path.c_str(), mode);
}

X509* ReadDERFile(const vx_wstring& path) {
  FILE* f = OpenPath(path, L"rb");
  if (!f) return nullptr;
  X509* x = d2i_X509_fp(f, nullptr);
  fclose(f);
  return x;
}

// Returns the first certificate of the file and reads no further; AddLookup is the one that takes
// whole bundles.
X509* ReadPEMFile(const vx_wstring& path) {
  FILE* f = OpenPath(path, L"rb");
  if (!f) return nullptr;
  // BIO_CLOSE hands the file to the BIO, which closes it when bio goes out of scope. Only when no
  // BIO was made is the file closed by hand; doing both would close it twice.
  BioPtr bio(BIO_new_fp(f, BIO_CLOSE));
  if (!bio) {
    fclose(f);
    return nullptr;
  }
  return PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
}

X509* ReadMemory(const uint8_t* bytes, int length, bool pem) {
  if (!bytes || length <= 0) return nullptr;
  // The BIO reads the caller's bytes in place, so they must stay valid until this returns. The
  // X509 built from them holds its own data.
  BioPtr bio(BIO_new_mem_buf(bytes, length));
  if (!bio) return nullptr;
  return pem ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)
             : d2i_X509_bio(bio.get(), nullptr);
}

vx_string BioText(BIO* bio) {
  char* data = nullptr;
  // The bytes belong to the BIO, so the text has to be built before the BIO is freed.
  long size = BIO_get_mem_data(bio, &data);
  return size > 0 ? vx_string(data, static_cast<int>(size)) : vx_string();
}

// Reads exactly `count` digits; -1 when a non-digit is due.
int Digits(const char*& p, const char* end, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) {
    // p has moved past the digits read so far even on failure, so a caller that gets -1 gives up
    // and does not retry. On "0731" with a count of 2, the first call gives 7 and leaves p at
    // "31".
    if (p >= end || *p < '0' || *p > '9') return -1;
    value = value * 10 + (*p++ - '0');
  }
  return value;
}

}  // namespace

// ------------------------------------------------------------ free helpers

vx_wstring ASN1_STRING_to_VXWS(const ASN1_STRING* text) {
  if (!text) return vx_wstring();
  unsigned char* utf8 = nullptr;
  int length = ASN1_STRING_to_UTF8(&utf8, text);
  // OpenSSL allocates the buffer for an empty string too, so this branch frees it as well. After a
  // failure utf8 is still null, and freeing null does nothing.
  if (length <= 0) {
    OPENSSL_free(utf8);
    return vx_wstring();
  }
  vx_wstring result = vx_wstring::FromUTF8(reinterpret_cast<const char*>(utf8), length);
  OPENSSL_free(utf8);
  return result;
}

// Returns the time in UTC, or 1 January 1970 for what it cannot read. *error is set to 1 first and
// cleared only at the end, so every early return reports failure. "240131120000Z" gives 31 January
// 2024, 12:00:00, and "240131140000+0200" gives the same instant.
pdf_datetime ASN1_TIME_get(const ASN1_TIME* time, int* error) {
  const pdf_datetime epoch(1970, 1, 1, 0, 0, 0, 0, 0);
  if (error) *error = 1;
  if (!time || !ASN1_TIME_check(time)) return epoch;
  int type = ASN1_STRING_type(time);
  if (type != V_ASN1_UTCTIME && type != V_ASN1_GENERALIZEDTIME) return epoch;
  const char* p = reinterpret_cast<const char*>(ASN1_STRING_get0_data(time));
  int length = ASN1_STRING_length(time);
  if (!p || length <= 0 || p[length] != '\0') return epoch;
  const char* end = p + length;
  bool general = type == V_ASN1_GENERALIZEDTIME;
  int year = Digits(p, end, general ? 4 : 2);
  if (year < 0) return epoch;
  // Two-digit years follow the X.509 window: 49 means 2049 and 50 means 1950.
  if (!general) year += year < 50 ? 2000 : 1900;
  // Variables in one declaration are initialised from left to right, so month takes its digits
  // before day. A missing digit gives -1, which the range test below refuses.
  int month = Digits(p, end, 2), day = Digits(p, end, 2);
  int hour = Digits(p, end, 2), minute = Digits(p, end, 2);
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59)
    return epoch;
  int second = 0;
  // Seconds may be left out, as in "2401311200Z", and then stay 0. A leap second, 60, is refused.
  if (p < end && *p >= '0' && *p <= '9') {
    second = Digits(p, end, 2);
    if (second < 0 || second > 59) return epoch;
  }
  // Fractions of a second are dropped, not rounded.
  if (general)
    while (p < end && (*p == '.' || *p == ',' || (*p >= '0' && *p <= '9'))) ++p;
  // The zone must be Z or a signed offset; a time with neither is refused, as its instant cannot
  // be known. "+0530" gives 5 * 3600 + 30 * 60 = 19800 seconds, which are subtracted below.
  int offset = 0;
  if (p < end && *p == 'Z') {
    ++p;
  } else if (p < end && (*p == '+' || *p == '-')) {
    int sign = *p++ == '-' ? -1 : 1;
    int zh = Digits(p, end, 2), zm = Digits(p, end, 2);
    if (zh < 0 || zh > 12 || zm < 0 || zm > 59) return epoch;
    offset = sign * (zh * 3600 + zm * 60);
  } else {
    return epoch;
  }
  if (p != end) return epoch;
  pdf_datetime result(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                      static_cast<unsigned short>(day), static_cast<unsigned short>(hour),
                      static_cast<unsigned short>(minute), static_cast<unsigned short>(second), 0,
                      0);
  // A local time east of UTC lies that much before the same UTC reading.
  if (offset) result.AddSeconds(-offset);
  if (error) *error = 0;
  return result;
}

// Writes lower-case pairs with a space between them and none at the end: the bytes 0A FF give "0a
// ff".
vx_string RF_CertHexStringFromString(const vx_string& bytes) {
  vx_string out;
  static const char kHex[] = "0123456789abcdef";
  for (int i = 0; i < bytes.GetLength(); ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (i) out += ' ';
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

vx_string RF_CertHexStringFromData(const vx_binary_buf& buffer) {
  if (buffer.IsEmpty()) return vx_string();
  return RF_CertHexStringFromString(
      vx_string(buffer.GetBuffer(), static_cast<int>(buffer.GetSize())));
}

// ------------------------------------------------------------ CRF_Cert

CRF_Cert::~CRF_Cert() {
  if (m_bOwns && m_pX509) X509_free(m_pX509);
}

// Frees the old certificate if this object owned it, then takes over the caller's reference. x
// must not be the certificate already held, which would be freed before it is stored; the Load
// methods pass one they have just parsed.
void CRF_Cert::Adopt(X509* x) {
  if (m_bOwns && m_pX509) X509_free(m_pX509);
  m_pX509 = x;
  m_bOwns = 1;
}

// With own 0 the wrapper never frees x, so x must outlive it. With 1 the caller gives its
// reference away.
CRF_Cert* CRF_Cert::CreateWith(X509* x, int own) {
  CRF_Cert* cert = new CRF_Cert(x);
  cert->m_bOwns = own ? 1 : 0;
  return cert;
}

CRF_Cert* CRF_Cert::CreateFromDER(const vx_wstring& path) {
  X509* x = ReadDERFile(path);
  return x ? CreateWith(x, 1) : nullptr;
}

CRF_Cert* CRF_Cert::CreateFromPEM(const vx_wstring& path) {
  X509* x = ReadPEMFile(path);
  return x ? CreateWith(x, 1) : nullptr;
}

CRF_Cert* CRF_Cert::CreateFromDER(const uint8_t* bytes, int length) {
  X509* x = ReadMemory(bytes, length, false);
  return x ? CreateWith(x, 1) : nullptr;
}

CRF_Cert* CRF_Cert::CreateFromPEM(const uint8_t* bytes, int length) {
  X509* x = ReadMemory(bytes, length, true);
  return x ? CreateWith(x, 1) : nullptr;
}

// The new certificate is parsed before Adopt runs, so a failed load leaves the old one in place.
// The other Load methods keep the same order.
int CRF_Cert::LoadDER(const vx_wstring& path) {
  X509* x = ReadDERFile(path);
  if (!x) return 0;
  Adopt(x);
  return 1;
}

int CRF_Cert::LoadPEM(const vx_wstring& path) {
  X509* x = ReadPEMFile(path);
  if (!x) return 0;
  Adopt(x);
  return 1;
}

int CRF_Cert::LoadDER(const uint8_t* bytes, int length) {
  X509* x = ReadMemory(bytes, length, false);
  if (!x) return 0;
  Adopt(x);
  return 1;
}

int CRF_Cert::LoadPEM(const uint8_t* bytes, int length) {
  X509* x = ReadMemory(bytes, length, true);
  if (!x) return 0;
  Adopt(x);
  return 1;
}

int CRF_Cert::SaveDER(const vx_wstring& path) const {
  if (!m_pX509) return 0;
  FILE* f = OpenPath(path, L"wb");
  if (!f) return 0;
  int ok = i2d_X509_fp(f, m_pX509);
  // Buffered bytes may reach the disk only in fclose, so its failure makes the save fail too. A
  // partly written file may then remain.
  if (fclose(f) != 0) ok = 0;
  return ok;
}

int CRF_Cert::SavePEM(const vx_wstring& path) const {
  if (!m_pX509) return 0;
  FILE* f = OpenPath(path, L"wb");
  if (!f) return 0;
  // BIO_NOCLOSE leaves the file open when the BIO is freed, so that fclose can be called here and
  // its result checked.
  BIO* bio = BIO_new_fp(f, BIO_NOCLOSE);
  int ok = bio && PEM_write_bio_X509(bio, m_pX509) ? 1 : 0;
  BIO_free(bio);
  if (fclose(f) != 0) ok = 0;
  return ok;
}

// Empties the wrapper, whose destructor then frees nothing. If the wrapper owned the certificate,
// the caller must now free it.
X509* CRF_Cert::Detach() {
  X509* x = m_pX509;
  m_pX509 = nullptr;
  m_bOwns = 0;
  return x;
}

int CRF_Cert::GetVersion() const {
  // The encoded version counts from 0: an X.509 v3 certificate stores 2 and this returns 3. A
  // result of 0 means there is no certificate.
  return m_pX509 ? static_cast<int>(X509_get_version(m_pX509)) + 1 : 0;
}

// Gives upper-case hex with two digits for each byte: serial 2571 becomes "0A0B". CertToString
// builds on this text, so a change of format would break the lookup by string.
vx_string CRF_Cert::GetSerialNumber() const {
  if (!m_pX509) return vx_string();
  BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(m_pX509), nullptr);
  if (!bn) return vx_string();
  char* hex = BN_bn2hex(bn);
  vx_string text = hex ? vx_string(hex) : vx_string();
  OPENSSL_free(hex);
  BN_free(bn);
  return text;
}

// A missing certificate or an unreadable date comes back as 1 January 1970, the answer
// ASN1_TIME_get gives on failure.
pdf_datetime CRF_Cert::GetValidityNotBefore() const {
  return ASN1_TIME_get(m_pX509 ? X509_get0_notBefore(m_pX509) : nullptr, nullptr);
}

pdf_datetime CRF_Cert::GetValidityNotAfter() const {
  return ASN1_TIME_get(m_pX509 ? X509_get0_notAfter(m_pX509) : nullptr, nullptr);
}

unsigned int CRF_Cert::GetKeyUsage() const {
  if (!m_pX509) return 0;
  // Called for its side effect: OpenSSL parses and caches the extensions. A certificate without a
  // key usage extension then gives UINT32_MAX, all bits set, because it restricts nothing.
  X509_check_ca(m_pX509);
  return X509_get_key_usage(m_pX509);
}

// Lets OpenSSL print the first extension with this nid. An absent extension and one that OpenSSL
// cannot print both give an empty string.
vx_wstring CRF_Cert::PrintExtension(int nid) const {
  if (!m_pX509) return vx_wstring();
  int index = X509_get_ext_by_NID(m_pX509, nid, -1);
  if (index < 0) return vx_wstring();
  X509_EXTENSION* ext = X509_get_ext(m_pX509, index);
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || X509V3_EXT_print(bio.get(), ext, 0, 0) <= 0) return vx_wstring();
  return vx_wstring::FromUTF8(BioText(bio.get()));
}

vx_wstring CRF_Cert::GetKeyUsageString() const { return PrintExtension(NID_key_usage); }
vx_wstring CRF_Cert::GetExtendKeyUsageString() const { return PrintExtension(NID_ext_key_usage); }
vx_wstring CRF_Cert::GetAuthorityInfo() const { return PrintExtension(NID_info_access); }
vx_wstring CRF_Cert::GetCRLDistributionPoints() const {
  return PrintExtension(NID_crl_distribution_points);
}

// The bytes are the extension's whole DER value, so the text for a 20-byte identifier begins with
// "04 14", the tag and length.
vx_string CRF_Cert::GetKeyID() const {
  if (!m_pX509) return vx_string();
  int index = X509_get_ext_by_NID(m_pX509, NID_subject_key_identifier, -1);
  if (index < 0) return vx_string();
  ASN1_OCTET_STRING* data = X509_EXTENSION_get_data(X509_get_ext(m_pX509, index));
  return RF_CertHexStringFromString(
      vx_string(ASN1_STRING_get0_data(data), ASN1_STRING_length(data)));
}

// Takes the whole DER value too, which may hold the issuer's name and serial number besides the
// key identifier.
vx_string CRF_Cert::GetAuthorityKeyID() const {
  if (!m_pX509) return vx_string();
  int index = X509_get_ext_by_NID(m_pX509, NID_authority_key_identifier, -1);
  if (index < 0) return vx_string();
  ASN1_OCTET_STRING* data = X509_EXTENSION_get_data(X509_get_ext(m_pX509, index));
  return CRF_Utility::StringToHex(vx_string(ASN1_STRING_get0_data(data), ASN1_STRING_length(data)));
}

// A name may repeat an attribute, such as OU; only its first entry is returned. A nonzero issuer
// reads the issuer's name instead of the subject's.
vx_wstring CRF_Cert::NameEntry(int issuer, int nid) const {
  if (!m_pX509) return vx_wstring();
  X509_NAME* name = issuer ? X509_get_issuer_name(m_pX509) : X509_get_subject_name(m_pX509);
  int index = X509_NAME_get_index_by_NID(name, nid, -1);
  if (index < 0) return vx_wstring();
  return ASN1_STRING_to_VXWS(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
}

// Joins the entries in the order the certificate stores them, as in "C=XX,O=Example,CN=Test". An
// attribute type that OpenSSL does not know appears as "UNDEF".
static vx_wstring NameText(const X509_NAME* name) {
  vx_wstring out;
  for (int i = 0; name && i < X509_NAME_entry_count(name); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    int nid = OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry));
    const char* sn = OBJ_nid2sn(nid);
    if (i) out += L",";
    out += vx_wstring::FromUTF8(sn ? sn : "");
    out += L"=";
    out += ASN1_STRING_to_VXWS(X509_NAME_ENTRY_get_data(entry));
  }
  return out;
}

vx_wstring CRF_Cert::GetSubject() const {
  return m_pX509 ? NameText(X509_get_subject_name(m_pX509)) : vx_wstring();
}

vx_wstring CRF_Cert::GetIssuer() const {
  return m_pX509 ? NameText(X509_get_issuer_name(m_pX509)) : vx_wstring();
}

void CRF_Cert::GetPublicKey(vx_binary_buf& buffer) const {
  buffer.Clear();
  EVP_PKEY* key = m_pX509 ? X509_get0_pubkey(m_pX509) : nullptr;
  if (!key) return;
  int length = i2d_PublicKey(key, nullptr);
  if (length <= 0 || !buffer.SetSize(static_cast<size_t>(length))) return;
  // The first call, with null, only measured the length. This one moves the pointer past the bytes
  // it writes, so it gets a copy of the buffer's address.
  unsigned char* p = buffer.GetBuffer();
  i2d_PublicKey(key, &p);
}

vx_wstring CRF_Cert::GetSignatureAlgorithm() const {
  if (!m_pX509) return vx_wstring();
  const char* sn = OBJ_nid2sn(X509_get_signature_nid(m_pX509));
  return vx_wstring::FromUTF8(sn ? sn : "");
}

// Appends to what buffer already holds, unlike GetPublicKey and GetCertData, which empty it first.
int CRF_Cert::GetSignature(vx_binary_buf& buffer) const {
  if (!m_pX509) return 0;
  const ASN1_BIT_STRING* signature = nullptr;
  X509_get0_signature(&signature, nullptr, m_pX509);
  if (!signature || ASN1_STRING_length(signature) <= 0) return 0;
  return buffer.AppendBlock(ASN1_STRING_get0_data(signature),
                            static_cast<size_t>(ASN1_STRING_length(signature)))
             ? 1
             : 0;
}

int CRF_Cert::GetCertData(vx_binary_buf& buffer) const {
  buffer.Clear();
  if (!m_pX509) return 0;
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || !i2d_X509_bio(bio.get(), m_pX509)) return 0;
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  return size > 0 && buffer.AppendBlock(data, static_cast<size_t>(size)) ? 1 : 0;
}

// Hashes the complete DER encoding from GetCertData, not only the signed part, and appends the 20
// digest bytes to buffer.
bool CRF_Cert::GetFingerPrint_SHA1(vx_binary_buf& buffer) const {
  vx_binary_buf der;
  if (!GetCertData(der)) return false;
  VX_SHA1_CONTEXT context;
  VX_BYTE digest[20];
  VX_SHA1Start(&context);
  VX_SHA1Update(&context, der.GetBuffer(), static_cast<int>(der.GetSize()));
  VX_SHA1Finish(&context, digest);
  return buffer.AppendBlock(digest, sizeof digest);
}

// Returns the raw contents of a private extension, or an empty string when it is absent. OpenSSL's
// object table is global to the process: the first call registers the OID under its name and later
// calls find it there, so name must be unique and keep to one OID.
vx_string CRF_Cert::PrivateExtension(const char* oid, const char* name) const {
  if (!m_pX509) return vx_string();
  int nid = OBJ_sn2nid(name);
  if (nid == NID_undef) nid = OBJ_create(oid, name, name);
  if (nid == NID_undef) return vx_string();
  int index = X509_get_ext_by_NID(m_pX509, nid, -1);
  if (index < 0) return vx_string();
  ASN1_OCTET_STRING* data = X509_EXTENSION_get_data(X509_get_ext(m_pX509, index));
  return vx_string(ASN1_STRING_get0_data(data), ASN1_STRING_length(data));
}

// Here and in the getters below, OID and short name form a fixed pair. PrivateExtension looks the
// name up first, so a name reused for another OID would still read the OID registered first.
vx_wstring CRF_Cert::GetSealMIME() const {
  return vx_wstring::FromUTF8(PrivateExtension("2.16.840.1.559017.1.1", "qv_seal_mask_mime"));
}
vx_wstring CRF_Cert::GetUserID() const {
  return vx_wstring::FromUTF8(PrivateExtension("2.16.840.1.559017.1.3", "qv_user_id"));
}
vx_wstring CRF_Cert::GetUserIDCardType() const {
  return vx_wstring::FromUTF8(PrivateExtension("2.16.840.1.559017.1.4", "qv_id_card_type"));
}
vx_wstring CRF_Cert::GetUserIDCard() const {
  return vx_wstring::FromUTF8(PrivateExtension("2.16.840.1.559017.1.5", "qv_id_card"));
}
vx_wstring CRF_Cert::GetUserMobile() const {
  return vx_wstring::FromUTF8(PrivateExtension("2.16.840.1.559017.1.6", "qv_mobile"));
}

QImage CRF_Cert::LoadSealPic() const {
  vx_string bytes = PrivateExtension("2.16.840.1.559017.1.2", "qv_seal_mask");
  if (bytes.IsEmpty()) return QImage();
  // A picture the certificate carries, read by the raster readers alone.
  return RF_ReadRasterImage(QByteArray(bytes.c_str(), bytes.GetLength()), kMaxSealPixels);
}

// The caller deletes the returned picture. On failure the result is null and dpiX and dpiY keep
// their values.
vx_dib_source* CRF_Cert::LoadSealPic(float& dpiX, float& dpiY) const {
  QImage image = LoadSealPic();
  if (image.isNull()) return nullptr;
  // The copy below relies on four bytes for each pixel, whatever format the picture had.
  image = image.convertToFormat(QImage::Format_ARGB32);
  vx_dib* dib = new vx_dib();
  if (!dib->Create(image.width(), image.height(), VX_DIB_Argb)) {
    delete dib;
    return nullptr;
  }
  int rowBytes = image.width() * 4;
  // Copies row by row because the two images may pad their rows differently; only the pixel bytes
  // are taken.
  for (int y = 0; y < image.height(); ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(dib->GetBuffer() + y * dib->GetPitch());
    memcpy(row, image.constScanLine(y), static_cast<size_t>(rowBytes));
    // Turns opaque white into transparent white, so the picture's background does not cover what
    // lies beneath it. The match is exact: 0xFFFEFEFE stays opaque.
    for (int x = 0; x < image.width(); ++x)
      if (row[x] == 0xFFFFFFFFu) row[x] = 0x00FFFFFFu;
  }
  // A metre has 39.37008 inches, so 11811 dots per metre give about 300 dpi. A picture that states
  // no resolution gets 300 too.
  dpiX = static_cast<float>(image.dotsPerMeterX() / 39.37008);
  dpiY = static_cast<float>(image.dotsPerMeterY() / 39.37008);
  if (dpiX == 0) dpiX = 300;
  if (dpiY == 0) dpiY = 300;
  return dib;
}

vx_dib* CRF_Cert::LoadSealMask() const {
  float dpiX = 0, dpiY = 0;
  vx_dib_source* picture = LoadSealPic(dpiX, dpiY);
  if (!picture) return nullptr;
  // The cast holds because LoadSealPic builds a vx_dib and returns it through its base type. The
  // picture is ours to delete once the mask is made.
  vx_dib* mask = static_cast<vx_dib*>(picture)->GetAlphaMask();
  delete picture;
  return mask;
}

// ------------------------------------------------------------ CRF_CertStore

CRF_CertStore::~CRF_CertStore() { X509_STORE_free(m_pStore); }

// A second call keeps the present store and its contents. Until one call has succeeded, the
// loaders and Add return 0.
int CRF_CertStore::Create() {
  if (!m_pStore) m_pStore = X509_STORE_new();
  return m_pStore ? 1 : 0;
}

// Replaces the store instead of clearing it, so pointers obtained from GetCert or Find must not be
// used afterwards unless the caller holds a reference of its own.
void CRF_CertStore::Empty() {
  if (!m_pStore) return;
  X509_STORE_free(m_pStore);
  m_pStore = X509_STORE_new();
}

int CRF_CertStore::LoadFile(const QString& path) {
  if (!m_pStore || path.isEmpty()) return 0;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  if (!AddLookup(file.readAll())) return 0;
  // This is the total of the whole store, not the number of items this file brought.
  return GetCertCount();
}

int CRF_CertStore::LoadMySystem() {
  IRF_AppServices* app = RF_GetAppServices();
  if (!app) return 0;
  return LoadFile(app->GetApplicationFolder() + QStringLiteral("/certs/cacert.pem"));
}

// A result of 1 means that the text was read, not that something was added; the single additions
// are not reported.
int CRF_CertStore::AddLookup(const QByteArray& pem) {
  if (!m_pStore || pem.isEmpty()) return 0;
  BioPtr bio(BIO_new_mem_buf(pem.constData(), pem.size()));
  STACK_OF(X509_INFO)* items =
      bio ? PEM_X509_INFO_read_bio(bio.get(), nullptr, nullptr, nullptr) : nullptr;
  if (!items) return 0;
  for (int i = 0; i < sk_X509_INFO_num(items); ++i) {
    X509_INFO* item = sk_X509_INFO_value(items, i);
    // One item can carry a certificate and a CRL together, so both are tested. The store takes its
    // own references, which is why the items can be freed afterwards.
    if (item->x509) X509_STORE_add_cert(m_pStore, item->x509);
    if (item->crl) X509_STORE_add_crl(m_pStore, item->crl);
  }
  sk_X509_INFO_pop_free(items, X509_INFO_free);
  return 1;
}

// Parses as AddLookup does but changes no store. Items with only a private key are passed over,
// and one with both a certificate and a CRL counts once.
int CRF_CertStore::CountPEMItems(const QByteArray& pem) {
  if (pem.isEmpty()) return 0;
  BioPtr bio(BIO_new_mem_buf(pem.constData(), pem.size()));
  STACK_OF(X509_INFO)* items =
      bio ? PEM_X509_INFO_read_bio(bio.get(), nullptr, nullptr, nullptr) : nullptr;
  if (!items) return 0;
  int count = 0;
  for (int i = 0; i < sk_X509_INFO_num(items); ++i) {
    X509_INFO* item = sk_X509_INFO_value(items, i);
    if (item->x509 || item->crl) ++count;
  }
  sk_X509_INFO_pop_free(items, X509_INFO_free);
  return count;
}

// Copies certificates only: GetCert gives null for a CRL, which is skipped. The two stores then
// share the X509 objects through their reference counts.
int CRF_CertStore::LoadFromCertStore(CRF_CertStore* other) {
  if (!other || !other->m_pStore || !m_pStore) return 0;
  for (int i = 0; i < other->GetCertCount(); ++i) {
    X509* x = other->GetCert(i);
    if (x) X509_STORE_add_cert(m_pStore, x);
  }
  return GetCertCount();
}

// Counts CRLs as well as certificates. It is the bound for GetCert's index, not the number of
// certificates.
int CRF_CertStore::GetCertCount() const {
  if (!m_pStore) return 0;
  return sk_X509_OBJECT_num(X509_STORE_get0_objects(m_pStore));
}

// The pointer belongs to the store and must not be freed. Loops must expect null in between: with
// two certificates and one CRL, one of the indexes 0 to 2 gives null.
X509* CRF_CertStore::GetCert(int index) const {
  if (!m_pStore || index < 0 || index >= GetCertCount()) return nullptr;
  return X509_OBJECT_get0_X509(sk_X509_OBJECT_value(X509_STORE_get0_objects(m_pStore), index));
}

X509* CRF_CertStore::GetFirst() const { return GetCertCount() > 0 ? GetCert(0) : nullptr; }

int CRF_CertStore::Add(X509* x) { return m_pStore && x ? X509_STORE_add_cert(m_pStore, x) : 0; }

X509* CRF_CertStore::AddDER(const uint8_t* bytes, int length) {
  X509* x = ReadMemory(bytes, length, false);
  if (!x) return nullptr;
  Add(x);
  // A certificate the store already has is not added again, and Find then returns the earlier
  // object. The result must come from Find, as the parsed copy is freed here and the caller needs
  // a pointer the store keeps.
  X509* stored = Find(x);
  X509_free(x);
  return stored;
}

X509* CRF_CertStore::AddPEM(const uint8_t* bytes, int length) {
  X509* x = ReadMemory(bytes, length, true);
  if (!x) return nullptr;
  Add(x);
  X509* stored = Find(x);
  X509_free(x);
  return stored;
}

X509* CRF_CertStore::Find(X509* x) const {
  if (!m_pStore || !x) return nullptr;
  // OpenSSL searches by object, so x is wrapped in a probe that holds its own reference. The match
  // compares whole certificates; the same subject alone is not enough.
  X509_OBJECT* probe = X509_OBJECT_new();
  if (!probe || !X509_OBJECT_set1_X509(probe, x)) {
    X509_OBJECT_free(probe);
    return nullptr;
  }
  X509_STORE_lock(m_pStore);
  X509_OBJECT* match = X509_OBJECT_retrieve_match(X509_STORE_get0_objects(m_pStore), probe);
  X509* found = match ? X509_OBJECT_get0_X509(match) : nullptr;
  X509_STORE_unlock(m_pStore);
  X509_OBJECT_free(probe);
  return found;
}

// Compares only the subject's common name, and the first certificate that has it wins. No
// signature or key identifier is looked at.
X509* CRF_CertStore::FindIssuer(const vx_wstring& name) const {
  if (name.IsEmpty()) return nullptr;
  for (int i = 0; i < GetCertCount(); ++i) {
    X509* x = GetCert(i);
    if (x && CRF_Cert(x).GetSubjectCommonName() == name) return x;
  }
  return nullptr;
}

void CRF_CertStore::Remove(X509* x) {
  if (!m_pStore || !x) return;
  X509_OBJECT* probe = X509_OBJECT_new();
  if (!probe || !X509_OBJECT_set1_X509(probe, x)) {
    X509_OBJECT_free(probe);
    return;
  }
  X509_STORE_lock(m_pStore);
  STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(m_pStore);
  X509_OBJECT* match = X509_OBJECT_retrieve_match(objects, probe);
  if (match) {
    // The entry is taken straight out of the store's list, under its lock. Deleting it from the
    // stack does not free it, so X509_OBJECT_free must drop the store's reference. x stays usable
    // afterwards only if the caller holds a reference too.
    sk_X509_OBJECT_delete_ptr(objects, match);
    X509_OBJECT_free(match);
  }
  X509_STORE_unlock(m_pStore);
  X509_OBJECT_free(probe);
}

// Reverses CertToString by computing the text of each certificate until one is equal; the first
// match is returned.
X509* CRF_CertStore::StringToCert(const vx_wstring& text) const {
  if (text.IsEmpty()) return nullptr;
  for (int i = 0; i < GetCertCount(); ++i) {
    X509* x = GetCert(i);
    if (x && CertToString(x) == text) return x;
  }
  return nullptr;
}

// Tests only whether this very certificate is in the host's system store. No chain is built, and
// neither dates nor revocation are looked at.
bool CRF_CertStore::CertCanTrust(IRF_CertHost* reader, X509* x) {
  if (!reader || !x) return false;
  CRF_CertStore* store = reader->GetSystemCertStore();
  return store && store->Find(x) != nullptr;
}

bool CRF_CertStore::IsSystemCert(IRF_CertHost* reader, X509* x) { return CertCanTrust(reader, x); }

X509* CRF_CertStore::CertClone(X509* x) { return x ? X509_dup(x) : nullptr; }

// True outside the validity period on either side, so also for a certificate that is not valid
// yet. An end date that cannot be read counts as 1970 and makes the certificate overdue.
bool CRF_CertStore::CertOverdue(X509* x) {
  assert(x);
  pdf_datetime now;
  now.CurrentGMT();
  long t = now.ToEpoch();
  CRF_Cert cert(x);
  return t < cert.GetValidityNotBefore().ToEpoch() || t > cert.GetValidityNotAfter().ToEpoch();
}

// Encodes the hex text of the serial number, not its bytes: serial 1 is the text "01" and becomes
// "MDE=".
vx_wstring CRF_CertStore::CertToString(X509* x) {
  if (!x) return vx_wstring();
  QByteArray serial(CRF_Cert(x).GetSerialNumber().c_str());
  return RF_QString2VXWS(QString::fromLatin1(serial.toBase64()));
}

// With withEmail set, the result has the form "Name <address>", and the brackets appear even when
// the address is empty.
vx_wstring CRF_CertStore::GetCertName(X509* x, int withEmail) {
  if (!x) return vx_wstring();
  CRF_Cert cert(x);
  vx_wstring name = cert.GetSubjectCommonName();
  if (withEmail) {
    name += L" <";
    name += cert.GetSubjectEmail();
    name += L">";
  }
  return name;
}

vx_wstring CRF_CertStore::GetCertDN(X509* x) { return x ? CRF_Cert(x).GetSubject() : vx_wstring(); }

namespace {

// Outside the identifiers OpenSSL gives its own purposes.
const int kDocumentSigningPurpose = 0x4453;

// The extended key usage names the document-signing purpose of either of
// its two common registrations.
bool NamesDocumentSigning(const X509* x) {
  // This decodes a fresh copy that must be freed. It is null when the extension is absent or
  // malformed; the loop is then skipped and the answer is false.
  EXTENDED_KEY_USAGE* usages =
      static_cast<EXTENDED_KEY_USAGE*>(X509_get_ext_d2i(x, NID_ext_key_usage, nullptr, nullptr));
  bool found = false;
  for (int i = 0; usages && i < sk_ASN1_OBJECT_num(usages) && !found; ++i) {
    char text[80];
    // The last argument asks for dotted numbers, so the comparison does not depend on the names
    // OpenSSL knows.
    if (OBJ_obj2txt(text, sizeof text, sk_ASN1_OBJECT_value(usages, i), 1) <= 0) continue;
    found = !strcmp(text, "1.3.6.1.4.1.311.10.3.12") || !strcmp(text, "1.2.840.113583.1.1.5");
  }
  sk_ASN1_OBJECT_pop_free(usages, ASN1_OBJECT_free);
  return found;
}

// OpenSSL calls this for each certificate it checks against the purpose, with ca set for those
// above the leaf, which only have to be able to act as a CA. A leaf without a usage extension
// reads as UINT32_MAX and passes that test; one that has the extension must name a signing use.
int CheckDocumentSigning(const X509_PURPOSE*, const X509* constX, int ca) {
  X509* x = const_cast<X509*>(constX);  // the getters only read the cached extensions
  if (ca) return X509_check_ca(x) != 0;
  uint32_t usage = X509_get_key_usage(x);
  if (usage != UINT32_MAX && !(usage & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION))) return 0;
  uint32_t extended = X509_get_extended_key_usage(x);
  if (extended != UINT32_MAX && !(extended & (XKU_SMIME | XKU_ANYEKU)) && !NamesDocumentSigning(x))
    return 0;
  return 1;
}

// Registered once with OpenSSL; the trust of an anchor is read as for
// e-mail signing, as `openssl cms -verify -purpose smimesign` reads it.
int DocumentSigningPurpose() {
  // A function's static is initialised once, even with several threads, so the purpose is not
  // added twice. If OpenSSL refuses it, its own S/MIME signing purpose is used.
  static const int id =
      X509_PURPOSE_add(kDocumentSigningPurpose, X509_TRUST_EMAIL, 0, CheckDocumentSigning,
                       "document signing", "docsign", nullptr) == 1
          ? kDocumentSigningPurpose
          : X509_PURPOSE_SMIME_SIGN;
  return id;
}

// Errors that say only that no CRL could tell a certificate's status:
// the status is unknown, and other sources may still tell it.
bool RevocationUntold(int error) {
  // Used in two places that must agree: JudgeCallback lets the verification go on past these
  // errors, and CertStatusFromVerifyError reports them as unknown revocation. Adding an error here
  // changes both.
  switch (error) {
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_CRL_HAS_EXPIRED:
    case X509_V_ERR_CRL_NOT_YET_VALID:
    case X509_V_ERR_DIFFERENT_CRL_SCOPE:
    case X509_V_ERR_UNHANDLED_CRITICAL_CRL_EXTENSION:
    case X509_V_ERR_UNABLE_TO_GET_CRL_ISSUER:
    case X509_V_ERR_CRL_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CRL_SIGNATURE:
    case X509_V_ERR_ERROR_IN_CRL_LAST_UPDATE_FIELD:
    case X509_V_ERR_ERROR_IN_CRL_NEXT_UPDATE_FIELD:
    case X509_V_ERR_KEYUSAGE_NO_CRL_SIGN:
    case X509_V_ERR_CRL_PATH_VALIDATION_ERROR:
      return true;
    default:
      return false;
  }
}

// A certificate whose status no CRL told, and its issuer in the chain.
struct Untold {
  // Both pointers hold references taken in JudgeCallback and dropped by Judgement::Clear, because
  // the chain they come from ends with its context.
  X509* cert = nullptr;
  X509* issuer = nullptr;
  int error = 0;
};

// Carries data into and out of JudgeCallback through the context's app data. time and crls are
// borrowed and must outlive the verification; the entries of untold are owned. A null time means
// the present moment.
struct Judgement {
  const pdf_datetime* time = nullptr;
  STACK_OF(X509_CRL) * crls = nullptr;  // those the verification sees
  std::vector<Untold> untold;
  ~Judgement() { Clear(); }
  void Clear() {
    for (Untold& u : untold) {
      X509_free(u.cert);
      X509_free(u.issuer);
    }
    untold.clear();
  }
};

// Refuses, wherever it stands in a chain, a certificate whose key cannot
// sign safely whatever its size (RF_KeyCanSign): OpenSSL calls this for
// every certificate it accepts, in every verification made with a verdict
// store (the signer's, the authority's and a responder's chains).
int GuardKeys(int ok, X509_STORE_CTX* ctx) {
  // Only a certificate OpenSSL has just accepted is examined; an error already found passes
  // through unchanged.
  X509* current = ok ? X509_STORE_CTX_get_current_cert(ctx) : nullptr;
  if (current && !RF_KeyCanSign(X509_get0_pubkey(current))) {
    // The error is set before 0 is returned, or the context would give no reason for the stop.
    // CertStatusFromVerifyError turns it into RF_CERT_INVALID.
    X509_STORE_CTX_set_error(ctx, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
  }
  return ok;
}

// Lets the verification go on past what our own rules decide: a
// certificate whose status no CRL told (noted, for the other sources), the
// anchor's own revocation (never asked), a CRL newer than the proven
// signing time, and a revocation after that time.
int JudgeCallback(int ok, X509_STORE_CTX* ctx) {
  // Returning 1 lets OpenSSL go on, 0 stops it. This callback replaces the GuardKeys callback
  // inherited from the store, so it has to call GuardKeys itself or keys would go unexamined.
  if (ok) return GuardKeys(ok, ctx);
  Judgement* judgement = static_cast<Judgement*>(X509_STORE_CTX_get_app_data(ctx));
  int error = X509_STORE_CTX_get_error(ctx);
  X509* current = X509_STORE_CTX_get_current_cert(ctx);
  STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(ctx);
  // Without all three there is nothing to weigh, so the error stands.
  if (!judgement || !current || !chain) return 0;
  int depth = X509_STORE_CTX_get_error_depth(ctx);
  // A CRL issued after the proven signing time (and before now) is the
  // best word on it: what it lists was revoked by now, and when.
  X509_CRL* crl = X509_STORE_CTX_get0_current_crl(ctx);
  // Must come before the next test, which would note the same error as an untold status. The
  // comparison with now is negative only for an earlier time and 0 for an unreadable one, which is
  // not accepted. Signed in March, list issued in May, checked in June: the list is used.
  if (error == X509_V_ERR_CRL_NOT_YET_VALID && judgement->time && crl &&
      X509_cmp_time(X509_CRL_get0_lastUpdate(crl), nullptr) < 0)
    return 1;
  if (RevocationUntold(error)) {
    // The last certificate of the chain is the anchor and has no issuer above it. In a chain of
    // three, depth 2 passes here, while depth 1 is noted with the certificate at index 2 as its
    // issuer.
    if (depth + 1 >= sk_X509_num(chain)) return 1;
    // One certificate can raise several of these errors; only the first is kept, so it is asked
    // about once.
    for (const Untold& u : judgement->untold)
      if (X509_cmp(u.cert, current) == 0) return 1;
    Untold u;
    u.cert = current;
    u.issuer = sk_X509_value(chain, depth + 1);
    u.error = error;
    X509_up_ref(u.cert);
    X509_up_ref(u.issuer);
    judgement->untold.push_back(u);
    return 1;
  }
  if (error == X509_V_ERR_CERT_REVOKED && judgement->time) {
    // OpenSSL does not say which CRL revoked it: every entry of the
    // certificate on the CRLs of its issuer must be later than the time.
    bool listed = false, before = false;
    for (int i = 0; i < sk_X509_CRL_num(judgement->crls); ++i) {
      X509_CRL* candidate = sk_X509_CRL_value(judgement->crls, i);
      X509_REVOKED* entry = nullptr;
      if (X509_NAME_cmp(X509_CRL_get_issuer(candidate), X509_get_issuer_name(current)) ||
          X509_CRL_get0_by_cert(candidate, &entry, current) != 1 || !entry)
        continue;
      listed = true;
      before = before || RF_CRL_entry_revoked_at(entry, judgement->time);
    }
    // listed is needed as well: when none of the lists names the certificate, nothing shows when
    // it was revoked, and the error stands. Signed in March and revoked in May passes; revoked in
    // February does not.
    if (listed && !before) return 1;
  }
  return 0;
}

// The trusted certificates of `store` in a store of their own, so that the
// CRLs a verification sees are only those chosen for it.
X509_STORE* AnchorsOf(X509_STORE* store) {
  X509_STORE* anchors = X509_STORE_new();
  // Returns a list with its own references, and the new store takes further ones, so the list can
  // be freed here. If no store was made, certs is null, its count is -1 and the loop is skipped.
  STACK_OF(X509)* certs = anchors ? X509_STORE_get1_all_certs(store) : nullptr;
  for (int i = 0; i < sk_X509_num(certs); ++i)
    X509_STORE_add_cert(anchors, sk_X509_value(certs, i));
  sk_X509_pop_free(certs, X509_free);
  return anchors;
}

X509_CRL* ParseDERCRL(const std::string& der) {
  // The size limit is applied before any parsing.
  if (der.empty() || der.size() > RF_GetExchangeLimits().maxCRL) return nullptr;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  return d2i_X509_CRL(nullptr, &p, static_cast<long>(der.size()));
}

// With `current`, every current CRL of `store` and of the file (issued
// before now, not past its nextUpdate now nor at the judged time: an
// out-of-date list proves no certificate good, wherever it comes from):
// all of them, for OpenSSL to choose by issuer, key and scope (a CA that
// rolled its key over has a current list under each key, both of the
// same name). Without, every CRL of both: any may prove a revocation.
STACK_OF(X509_CRL) * CandidateCRLs(X509_STORE* store, const RF_CarriedRevocation* carried,
                                   const pdf_datetime* time, bool current) {
  STACK_OF(X509_CRL)* crls = sk_X509_CRL_new_null();
  if (!crls) return nullptr;
  // The store's objects are read under its lock. Each CRL gets its own reference, since it is used
  // long after the lock is released.
  X509_STORE_lock(store);
  STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
    X509_CRL* crl = X509_OBJECT_get0_X509_CRL(sk_X509_OBJECT_value(objects, i));
    if (crl && (!current || RF_CRL_is_current(crl, time)) && X509_CRL_up_ref(crl) &&
        !sk_X509_CRL_push(crls, crl))
      X509_CRL_free(crl);
  }
  X509_STORE_unlock(store);
  // ParseDERCRL returns an owned CRL, so one that is out of date or could not be pushed is freed
  // here. Unreadable data gives null, which X509_CRL_free ignores.
  for (size_t i = 0; carried && i < carried->crls.size(); ++i) {
    X509_CRL* crl = ParseDERCRL(carried->crls[i]);
    if (!crl || (current && !RF_CRL_is_current(crl, time)) || !sk_X509_CRL_push(crls, crl))
      X509_CRL_free(crl);
  }
  return crls;
}

void FreeCRLs(STACK_OF(X509_CRL) * list) { sk_X509_CRL_pop_free(list, X509_CRL_free); }

// Adds `crl` (owned) to `list` unless the same list is there already;
// true when added.
bool AddCRL(STACK_OF(X509_CRL) * list, X509_CRL* crl) {
  // X509_CRL_match gives 0 for the same list. VerifyCert starts its second round on a true result,
  // so a duplicate has to return false.
  for (int i = 0; crl && i < sk_X509_CRL_num(list); ++i)
    if (X509_CRL_match(sk_X509_CRL_value(list, i), crl) == 0) {
      X509_CRL_free(crl);
      return false;
    }
  if (crl && sk_X509_CRL_push(list, crl)) return true;
  X509_CRL_free(crl);
  return false;
}

// The issuer of `x` among `untrusted` and the certificates of `store`; a
// reference the caller frees, or null.
X509* IssuerAmong(X509* x, STACK_OF(X509) * untrusted, X509_STORE* store) {
  // X509_cmp gives 0 for x itself, so a self-signed certificate is not named as its own issuer.
  // The certificates that came with the chain are tried before those of the store.
  for (int i = 0; i < sk_X509_num(untrusted); ++i) {
    X509* candidate = sk_X509_value(untrusted, i);
    if (X509_cmp(candidate, x) && X509_check_issued(candidate, x) == X509_V_OK &&
        X509_up_ref(candidate))
      return candidate;
  }
  X509* found = nullptr;
  STACK_OF(X509)* certs = X509_STORE_get1_all_certs(store);
  for (int i = 0; i < sk_X509_num(certs) && !found; ++i) {
    X509* candidate = sk_X509_value(certs, i);
    if (X509_cmp(candidate, x) && X509_check_issued(candidate, x) == X509_V_OK &&
        X509_up_ref(candidate))
      found = candidate;
  }
  // Freeing the list drops only its own references; found holds another and survives.
  sk_X509_pop_free(certs, X509_free);
  return found;
}

// Whether any proof the verification holds (a CRL of the store, the file
// or the network, current or not; an OCSP answer the file carries) shows
// `cert` revoked by `issuer` at or before `time`: such a proof stands
// wherever it comes from.
bool ProvenRevoked(X509* cert, X509* issuer, STACK_OF(X509_CRL) * crls, STACK_OF(X509_CRL) * older,
                   const RF_CarriedRevocation* carried, STACK_OF(X509) * untrusted,
                   X509_STORE* anchors, const pdf_datetime* time) {
  // Either list may be null: its count is then -1 and the inner loop does not run.
  for (STACK_OF(X509_CRL) * list : {crls, older})
    for (int i = 0; i < sk_X509_CRL_num(list); ++i)
      if (RF_CRL_revokes(sk_X509_CRL_value(list, i), cert, issuer, time)) return true;
  // -4 is the answer for revoked. Any other result proves nothing here and gives false.
  return carried &&
         RF_OCSP_carried_status(carried->ocsps, cert, issuer, untrusted, anchors, time) == -4;
}

// Each certificate of a verified chain with its issuer, the leaf first;
// with `trustedIssuer`, the chain's one certificate (trusted as it is) with
// that issuer.
std::vector<std::pair<X509*, X509*>> ChainPairs(STACK_OF(X509) * verified, X509* trustedIssuer) {
  // Leaf, CA and root give (leaf, CA) and (CA, root). A pair's index is the depth of its first
  // certificate, which VerifyCert stores as errorDepth. The pointers are borrowed from the chain
  // and from trustedIssuer, so both must outlive the pairs.
  std::vector<std::pair<X509*, X509*>> pairs;
  for (int i = 0; verified && i + 1 < sk_X509_num(verified); ++i)
    pairs.emplace_back(sk_X509_value(verified, i), sk_X509_value(verified, i + 1));
  if (trustedIssuer && sk_X509_num(verified) > 0)
    pairs.emplace_back(sk_X509_value(verified, 0), trustedIssuer);
  return pairs;
}

}  // namespace

// Separates a chain that leads to no trusted certificate from one that is broken. An error not
// named here becomes RF_CERT_INVALID unless it only says that no CRL told the status.
int CRF_CertStore::CertStatusFromVerifyError(int error) {
  switch (error) {
    case X509_V_OK:
      return RF_CERT_VALID;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
      return RF_CERT_NOT_TIME_VALID;
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_INVALID_CA:
      return RF_CERT_IDENTITY_UNKNOWN;
    case X509_V_ERR_CERT_REVOKED:
      return RF_CERT_REVOKED;
    default:
      return RevocationUntold(error) ? RF_CERT_REVOCATION_UNKNOWN : RF_CERT_INVALID;
  }
}

int CRF_CertStore::VerifyCert(X509_STORE* store, X509* x, STACK_OF(X509) * chain,
                              const pdf_datetime* time, int onlineCheck) {
  // Verifies with a default RF_CertCheck and drops the error details it collects.
  RF_CertCheck check;
  return VerifyCert(store, x, chain, time, onlineCheck, check);
}

// The caller frees the result, which is null when store is null or memory runs out.
X509_STORE* CRF_CertStore::NewVerdictStore(X509_STORE* store, int purpose) {
  X509_STORE* anchors = store ? AnchorsOf(store) : nullptr;
  if (!anchors) return nullptr;
  // What every verification made with this store inherits: the responder's
  // and the authority's chains as well as the signer's. Certificate
  // policies are always processed, so that a CA's requireExplicitPolicy
  // holds; any policy is acceptable to the verdict itself.
  X509_STORE_set_verify_cb(anchors, GuardKeys);
  X509_VERIFY_PARAM* param = X509_STORE_get0_param(anchors);
  X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_POLICY_CHECK);
  ASN1_OBJECT* any = OBJ_dup(OBJ_nid2obj(NID_any_policy));
  // The parameters take over the object only on success, so a failed call leaves it to be freed
  // here.
  if (!any || !X509_VERIFY_PARAM_add0_policy(param, any)) ASN1_OBJECT_free(any);
  // Level 2 asks for at least 112 bits of security, which refuses RSA keys shorter than 2048 bits.
  // Other purposes keep the default level.
  if (purpose == RF_CERT_PURPOSE_DOCUMENT_SIGNING || purpose == RF_CERT_PURPOSE_TIME_STAMPING)
    X509_VERIFY_PARAM_set_auth_level(param, 2);
  return anchors;
}

// Returns one RF_CERT status and fills check with OpenSSL's error and its depth. One or two rounds
// of X509_verify_cert run, the second only if downloads or the cache brought new CRLs.
// Certificates still untold are put to the carried OCSP answers and, with onlineCheck, to the
// responders. A last pass over the whole chain lets a proven revocation override a valid or
// unknown result.
int CRF_CertStore::VerifyCert(X509_STORE* store, X509* x, STACK_OF(X509) * chain,
                              const pdf_datetime* time, int onlineCheck, RF_CertCheck& check) {
  // Set before the first return, so a caller does not read values left by an earlier check.
  check.error = X509_V_ERR_UNSPECIFIED;
  check.errorDepth = -1;
  if (!store || !x) return RF_CERT_INVALID;
  std::unique_ptr<X509_STORE, void (*)(X509_STORE*)> anchors(NewVerdictStore(store, check.purpose),
                                                             X509_STORE_free);
  std::unique_ptr<STACK_OF(X509_CRL), void (*)(STACK_OF(X509_CRL)*)> crls(
      CandidateCRLs(store, check.carried, time, true), FreeCRLs);
  std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> verified(
      nullptr, [](STACK_OF(X509) * list) { sk_X509_pop_free(list, X509_free); });
  if (!anchors || !crls) return RF_CERT_INVALID;
  // With check.anchor, x itself becomes trusted, whoever issued it.
  if (check.anchor) X509_STORE_add_cert(anchors.get(), x);
  // A certificate trusted as it is still answers to its issuer's lists,
  // where that issuer is known.
  std::unique_ptr<X509, void (*)(X509*)> trustedIssuer(
      check.anchor ? IssuerAmong(x, chain, store) : nullptr, X509_free);
  Judgement judgement;
  judgement.time = time;
  judgement.crls = crls.get();
  int status = RF_CERT_INVALID;
  for (int round = 0;; ++round) {
    // A context serves one verification, so each round makes a new one.
    std::unique_ptr<X509_STORE_CTX, void (*)(X509_STORE_CTX*)> context(X509_STORE_CTX_new(),
                                                                       X509_STORE_CTX_free);
    if (!context || !X509_STORE_CTX_init(context.get(), anchors.get(), x, chain)) break;
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
    // A signature is judged at its signing time: a certificate that
    // expired since then still verifies.
    if (time) X509_VERIFY_PARAM_set_time(param, static_cast<time_t>(time->ToEpoch()));
    // The partial-chain flag lets the chain end at x although x may not be self-signed. OpenSSL's
    // CRL checks stay off in this case; the revocation of x is judged through its trustedIssuer
    // pair instead.
    if (check.anchor)
      X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_PARTIAL_CHAIN);
    else
      X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL);
    if (check.purpose == RF_CERT_PURPOSE_DOCUMENT_SIGNING)
      X509_STORE_CTX_set_purpose(context.get(), DocumentSigningPurpose());
    else if (check.purpose == RF_CERT_PURPOSE_TIME_STAMPING)
      X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_TIMESTAMP_SIGN);
    // set0 passes no ownership, so crls must outlive the context. judgement.crls points to the
    // same list, so CRLs added after round 0 are seen by both OpenSSL and the callback in round 1.
    X509_STORE_CTX_set0_crls(context.get(), crls.get());
    X509_STORE_CTX_set_verify_cb(context.get(), JudgeCallback);
    X509_STORE_CTX_set_app_data(context.get(), &judgement);
    // Notes from the first round must go, or a certificate whose CRL has since been fetched would
    // still count as untold.
    judgement.Clear();
    if (X509_verify_cert(context.get()) <= 0) {
      check.error = X509_STORE_CTX_get_error(context.get());
      check.errorDepth = X509_STORE_CTX_get_error_depth(context.get());
      qDebug("X509_verify_cert: error %d at depth %d", check.error, check.errorDepth);
      status = CertStatusFromVerifyError(check.error);
      break;
    }
    check.error = X509_V_OK;
    status = RF_CERT_VALID;
    // Takes references of its own, because the context ends with this round while the chain is
    // needed after the loop.
    verified.reset(X509_STORE_CTX_get1_chain(context.get()));
    std::vector<std::pair<X509*, X509*>> pairs = ChainPairs(verified.get(), trustedIssuer.get());
    // Every distribution point of the chain is read before anything is
    // concluded, whatever the store and the file hold: a list it serves
    // may prove a revocation the others leave out. Where a point gives no
    // list and no list told, every list of the issuer's name and key that
    // the cache holds, OpenSSL choosing by scope. The whole verification
    // then runs again with them.
    if (round == 0) {
      bool added = false;
      for (const auto& pair : pairs) {
        if (X509_CRL* crl = RF_CRL_download(pair.first, pair.second, time)) {
          // AddCRL must stand on the left: with added first, || would skip the call once it is
          // true, and the CRL would be neither added nor freed.
          added = AddCRL(crls.get(), crl) || added;
          continue;
        }
        bool told = true;
        // A certificate is told when the callback made no note of it; the cache is searched only
        // for the others.
        for (const Untold& u : judgement.untold) told = told && X509_cmp(u.cert, pair.first) != 0;
        if (told) continue;
        STACK_OF(X509_CRL)* cached = RF_CRL_cached(pair.second, time);
        // Each popped CRL passes to AddCRL, which keeps or frees it, so only the empty stack is
        // left to free.
        while (sk_X509_CRL_num(cached) > 0)
          added = AddCRL(crls.get(), sk_X509_CRL_pop(cached)) || added;
        sk_X509_CRL_free(cached);
      }
      // Only round 0 fetches lists, so there is at most one more round. When nothing was added, a
      // repeat could change nothing and is skipped.
      if (added) continue;
    }
    // What no CRL told, the file's OCSP answers may.
    std::vector<const Untold*> remaining;
    bool revoked = false;
    // A result of 0 means good and settles the certificate, -4 means revoked, and anything else
    // leaves it open. Without carried data, -3 stands for no answer. remaining points into
    // judgement.untold, which must not change while it is in use.
    for (const Untold& u : judgement.untold) {
      int r = check.carried ? RF_OCSP_carried_status(check.carried->ocsps, u.cert, u.issuer, chain,
                                                     anchors.get(), time)
                            : -3;
      revoked = revoked || r == -4;
      if (r != 0) remaining.push_back(&u);
    }
    // Online, the responder of every certificate of the chain that names
    // one, whatever the lists and the file said: its revocation wins, and
    // its fresh "good" tells what nothing else did.
    for (size_t i = 0; onlineCheck && !revoked && i < pairs.size(); ++i) {
      int r = RF_OCSP_cert_status(context.get(), pairs[i].first, pairs[i].second, time);
      if (r == -4) {
        revoked = true;
        check.errorDepth = static_cast<int>(i);
      } else if (r == 0) {
        // After an erase the next entry moves into position k, so k advances only when nothing was
        // removed.
        for (size_t k = 0; k < remaining.size();)
          if (X509_cmp(remaining[k]->cert, pairs[i].first) == 0)
            remaining.erase(remaining.begin() + static_cast<long>(k));
          else
            ++k;
      }
    }
    if (revoked) {
      status = RF_CERT_REVOKED;
      check.error = X509_V_ERR_CERT_REVOKED;
      break;
    }
    // The first certificate still undecided supplies the reported error.
    if (!remaining.empty()) {
      status = RF_CERT_REVOCATION_UNKNOWN;
      check.error = remaining.front()->error;
    }
    break;
  }
  // Other results already refuse the certificate. Only valid and unknown can still turn into
  // revoked below.
  if (status != RF_CERT_VALID && status != RF_CERT_REVOCATION_UNKNOWN) return status;
  // A revocation proven by the issuer stands, whichever list OpenSSL
  // chose: every pair of the chain against every proof held.
  std::vector<std::pair<X509*, X509*>> pairs = ChainPairs(verified.get(), trustedIssuer.get());
  std::unique_ptr<STACK_OF(X509_CRL), void (*)(STACK_OF(X509_CRL)*)> all(
      pairs.empty() ? nullptr : CandidateCRLs(store, check.carried, time, false), FreeCRLs);
  // Runs from the leaf upwards, so errorDepth names the revoked certificate nearest to the leaf.
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (ProvenRevoked(pairs[i].first, pairs[i].second, crls.get(), all.get(), check.carried, chain,
                      anchors.get(), time)) {
      check.error = X509_V_ERR_CERT_REVOKED;
      check.errorDepth = static_cast<int>(i);
      return RF_CERT_REVOKED;
    }
  }
  return status;
}

// Unknown identity or unknown revocation does not prevent signing; an invalid, revoked or not
// time-valid certificate does, and so does any other value.
bool CRF_CertStore::CertStatusCanSign(int status) {
  return status == RF_CERT_VALID || status == RF_CERT_IDENTITY_UNKNOWN ||
         status == RF_CERT_REVOCATION_UNKNOWN;
}

// A valid or unlisted status gives an empty string. The English text is also the key for the
// translation lookup, so changing a word here loses its translation until the catalogue is changed
// too.
QString CRF_CertStore::CertStatusGetString(int status) {
  const char* text = nullptr;
  switch (status) {
    case RF_CERT_INVALID:
      text = "This certificate or one of the certificates in the certificate chain is invalid.";
      break;
    case RF_CERT_IDENTITY_UNKNOWN:
      text =
          "The signer's identity is unknown because it has not been include in your list of "
          "trusted identities and none of its parent certificates is trust identities.";
      break;
    case RF_CERT_REVOKED:
      text =
          "Trust for this certificate or one of the certificates in the certificate chain has "
          "been revoked.";
      break;
    case RF_CERT_REVOCATION_UNKNOWN:
      text =
          "The revocation status of the certificate or one of the certificates in the "
          "certificate chain is unknown.";
      break;
    case RF_CERT_NOT_TIME_VALID:
      text =
          "This certificate or one of the certificates in the certificate chain is not "
          "time-valid.";
      break;
    default:
      return QString();
  }
  return QCoreApplication::translate("QObject", text);
}
