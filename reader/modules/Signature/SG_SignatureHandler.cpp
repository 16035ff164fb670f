#include "Signature/SG_SignatureHandler.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/ess.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/ts.h>
#include <openssl/x509.h>

#include <string.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Signature/SG_Signature.h"
#include "Signature/SG_VerifyResult.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_openssl.h"
#include "framework/security/rf_seal.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_image_source.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_dib.h"
#include "vx/vx_stream.h"

namespace {

CRF_Reader* ReaderOf(CSG_SignatureField* field) {
  CSG_Signatures* signatures = field ? field->GetSignatures() : nullptr;
  CRF_Document* doc = signatures ? signatures->GetDocument() : nullptr;
  return doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
}

// Feeds the ranges through the digest BIO in chunks; 0 when a range
// cannot be read.
int DigestRanges(BIO* bio, const SG_SignedRanges& ranges) {
  std::vector<unsigned char> chunk(64 * 1024);
  for (size_t i = 0; i < ranges.offsets.size(); ++i) {
    int offset = ranges.offsets[i], left = ranges.lengths[i];
    while (left > 0) {
      int n = left < (int)chunk.size() ? left : (int)chunk.size();
      if (!ranges.file->ReadAt(offset, chunk.data(), n)) return 0;
      if (BIO_write(bio, chunk.data(), n) != n) return 0;
      offset += n;
      left -= n;
    }
  }
  return 1;
}

pdf_datetime FromAsn1Time(const ASN1_GENERALIZEDTIME* time) {
  pdf_datetime result;
  struct tm tm;
  memset(&tm, 0, sizeof(tm));
  if (time && ASN1_TIME_to_tm(time, &tm)) {
    time_t epoch = timegm(&tm);
    result.ToGMTDatetime(static_cast<long>(epoch));
  }
  return result;
}

// The elements of a DER SEQUENCE (or of an explicit tag's SEQUENCE) as
// their encodings; false when it does not parse.
bool Elements(const unsigned char* p, long length, std::vector<std::string>& out) {
  const unsigned char* end = p + length;
  while (p < end) {
    const unsigned char* at = p;
    long size = 0;
    int tag = 0, cls = 0;
    int r = ASN1_get_object(&p, &size, &tag, &cls, end - p);
    if (r & 0x80 || r == 0x21 || size > end - p) return false;
    p += size;
    out.emplace_back(reinterpret_cast<const char*>(at), static_cast<size_t>(p - at));
  }
  return true;
}

// The contents of the element `der` (its header stripped); false when it
// is not one whole element.
bool Contents(const std::string& der, const unsigned char*& p, long& length) {
  p = reinterpret_cast<const unsigned char*>(der.data());
  int tag = 0, cls = 0;
  int r = ASN1_get_object(&p, &length, &tag, &cls, static_cast<long>(der.size()));
  return !(r & 0x80) && r != 0x21 &&
         length == static_cast<long>(der.size()) -
                       (p - reinterpret_cast<const unsigned char*>(der.data()));
}

// The signer's revocation-information archival attribute: its CRLs ([0])
// and OCSP responses ([1]), each a SEQUENCE OF inside an explicit tag.
void ReadArchival(CMS_SignerInfo* si, RF_CarriedRevocation& carried) {
  static const ASN1_OBJECT* archival = OBJ_txt2obj("1.2.840.113583.1.1.8", 1);
  int at = archival ? CMS_signed_get_attr_by_OBJ(si, archival, -1) : -1;
  X509_ATTRIBUTE* attribute = at >= 0 ? CMS_signed_get_attr(si, at) : nullptr;
  ASN1_TYPE* type = attribute && X509_ATTRIBUTE_count(attribute) == 1
                        ? X509_ATTRIBUTE_get0_type(attribute, 0)
                        : nullptr;
  if (!type || type->type != V_ASN1_SEQUENCE) return;
  // The value holds the whole SEQUENCE, its header too.
  std::string whole(reinterpret_cast<const char*>(type->value.sequence->data),
                    static_cast<size_t>(type->value.sequence->length));
  const unsigned char* body = nullptr;
  long size = 0;
  std::vector<std::string> parts;
  if (!Contents(whole, body, size) || !Elements(body, size, parts)) return;
  for (const std::string& part : parts) {
    unsigned char tag = static_cast<unsigned char>(part[0]);
    if (tag != 0xA0 && tag != 0xA1) continue;
    const unsigned char* p = nullptr;
    long length = 0;
    std::vector<std::string> list, items;
    if (!Contents(part, p, length) || !Elements(p, length, list) || list.size() != 1 ||
        !Contents(list[0], p, length) || !Elements(p, length, items))
      continue;
    std::vector<std::string>& into = tag == 0xA0 ? carried.crls : carried.ocsps;
    into.insert(into.end(), items.begin(), items.end());
  }
}

// The CRLs a SignedData carries in its own crls field, as DER: the
// signature's, or a time-stamp token's.
void ReadSignedDataCRLs(STACK_OF(X509_CRL) * crls, RF_CarriedRevocation& carried) {
  for (int i = 0; i < sk_X509_CRL_num(crls) && i < 256; ++i) {
    unsigned char* der = nullptr;
    int size = i2d_X509_CRL(sk_X509_CRL_value(crls, i), &der);
    if (size > 0 && static_cast<size_t>(size) <= RF_GetExchangeLimits().maxCRL)
      carried.crls.emplace_back(reinterpret_cast<const char*>(der), static_cast<size_t>(size));
    OPENSSL_free(der);
  }
}

// The CRLs of the signer's time-stamp token's own SignedData.
void ReadTokenCRLs(CMS_SignerInfo* si, RF_CarriedRevocation& carried) {
  ASN1_STRING* sequence = static_cast<ASN1_STRING*>(CMS_unsigned_get0_data_by_OBJ(
      si, OBJ_nid2obj(NID_id_smime_aa_timeStampToken), -3, V_ASN1_SEQUENCE));
  if (!sequence || ASN1_STRING_length(sequence) <= 0) return;
  const unsigned char* data = ASN1_STRING_get0_data(sequence);
  std::unique_ptr<PKCS7, void (*)(PKCS7*)> token(
      d2i_PKCS7(nullptr, &data, ASN1_STRING_length(sequence)), PKCS7_free);
  if (token && PKCS7_type_is_signed(token.get()) && token->d.sign)
    ReadSignedDataCRLs(token->d.sign->crl, carried);
}

// The document's /DSS: its CRLs and OCSPs streams, decoded.
void ReadDSS(CSG_SignatureField* field, RF_CarriedRevocation& carried) {
  CSG_Signatures* signatures = field ? field->GetSignatures() : nullptr;
  CRF_Document* doc = signatures ? signatures->GetDocument() : nullptr;
  pdf_document* pdf = doc ? doc->GetPDFDocument() : nullptr;
  pdf_dictionary* root = pdf ? pdf->GetRoot() : nullptr;
  pdf_dictionary* dss = root ? root->GetDict("DSS") : nullptr;
  if (!dss) return;
  const struct {
    const char* key;
    std::vector<std::string>* into;
    size_t cap;
  } lists[] = {{"CRLs", &carried.crls, RF_GetExchangeLimits().maxCRL},
               {"OCSPs", &carried.ocsps, RF_GetExchangeLimits().maxOCSP}};
  for (const auto& list : lists) {
    pdf_array* array = dss->GetArray(list.key);
    for (int i = 0; array && i < array->GetCount() && i < 256; ++i) {
      pdf_object* item = array->GetElementValue(i);
      if (!item || item->GetType() != PDFOBJ_STREAM) continue;
      pdf_stream_acc acc;
      if (!acc.LoadAllData(static_cast<pdf_stream*>(item), FALSE, 0, FALSE,
                           static_cast<uint32_t>(list.cap)))
        continue;
      list.into->emplace_back(reinterpret_cast<const char*>(acc.GetData()), acc.GetSize());
    }
  }
}

// A token's time later than now (a minute of clock skew allowed) proves
// nothing: no authority may vouch for a time still to come.
bool FromTheFuture(const ASN1_GENERALIZEDTIME* time) {
  time_t soon = ::time(nullptr) + 60;
  return !time || X509_cmp_time(time, &soon) > 0;
}

// The time-stamp token of a signer: 1 verified (its own signature, its
// imprint of the signature bytes, a time not in the future and its
// signer's chain, under the verdict's rules and mode), 2 present but not
// verified, 0 none.
int CheckTimeStamp(CMS_SignerInfo* si, CRF_Reader* reader, const RF_CertCheck& rules,
                   int onlineCheck, CSG_VerifyResult* result) {
  ASN1_STRING* sequence = static_cast<ASN1_STRING*>(CMS_unsigned_get0_data_by_OBJ(
      si, OBJ_nid2obj(NID_id_smime_aa_timeStampToken), -3, V_ASN1_SEQUENCE));
  if (!sequence || ASN1_STRING_length(sequence) <= 0) return 0;
  const unsigned char* data = ASN1_STRING_get0_data(sequence);
  PKCS7* token = d2i_PKCS7(nullptr, &data, ASN1_STRING_length(sequence));
  if (!token) return 2;
  std::unique_ptr<PKCS7, void (*)(PKCS7*)> tokenOwner(token, PKCS7_free);
  STACK_OF(PKCS7_SIGNER_INFO)* infos = PKCS7_get_signer_info(token);
  PKCS7_SIGNER_INFO* tsi =
      infos && sk_PKCS7_SIGNER_INFO_num(infos) > 0 ? sk_PKCS7_SIGNER_INFO_value(infos, 0) : nullptr;
  X509* tsCert =
      tsi && PKCS7_type_is_signed(token) ? PKCS7_cert_from_signer_info(token, tsi) : nullptr;
  if (tsCert) {
    result->m_TimeStampCertStore.Add(tsCert);
    result->m_pTimeStampSigner = result->m_TimeStampCertStore.Find(tsCert);
  }
  CRF_CertStore* system = reader ? reader->GetSystemCertStore() : nullptr;
  if (!tsCert || !system || !system->GetStore()) return 2;
  TS_VERIFY_CTX* ctx = TS_VERIFY_CTX_new();
  if (!ctx) return 2;
  // The token's signature, its version and its imprint of our signature
  // bytes; its signer must chain to the reader's anchors.
  TS_VERIFY_CTX_set_flags(ctx, TS_VFY_VERSION | TS_VFY_DATA | TS_VFY_SIGNATURE);
  const ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(si);
  BIO* imprint = BIO_new_mem_buf(ASN1_STRING_get0_data(value), ASN1_STRING_length(value));
  TS_VERIFY_CTX_set_data(ctx, imprint);
  // The authority's chain under the same rules as the signer's.
  X509_STORE* store =
      CRF_CertStore::NewVerdictStore(system->GetStore(), RF_CERT_PURPOSE_TIME_STAMPING);
  if (store) TS_VERIFY_CTX_set_store(ctx, store);
  int ok = store ? TS_RESP_verify_token(ctx, token) : 0;
  TS_VERIFY_CTX_free(ctx);
  if (ok != 1) return 2;
  TS_TST_INFO* info = PKCS7_to_TS_TST_INFO(token);
  if (!info) return 2;
  bool future = FromTheFuture(TS_TST_INFO_get_time(info));
  pdf_datetime genTime = FromAsn1Time(TS_TST_INFO_get_time(info));
  TS_TST_INFO_free(info);
  if (future) return 2;
  result->m_TimeStampTime = genTime;
  RF_CertCheck check = rules;
  check.purpose = RF_CERT_PURPOSE_TIME_STAMPING;
  check.anchor = 0;
  int status = CRF_CertStore::VerifyCert(system->GetStore(), tsCert, token->d.sign->cert,
                                         &result->m_TimeStampTime, onlineCheck, check);
  return status == RF_CERT_VALID ? 1 : 2;
}

// The digests a signature may be made with: SHA-1 (still accepted, and
// noted) and the SHA-2 family. MD5 and anything else never verify.
bool AcceptedDigest(int nid) {
  return nid == NID_sha1 || nid == NID_sha224 || nid == NID_sha256 || nid == NID_sha384 ||
         nid == NID_sha512;
}

// The signed attributes, when there are any, name the content as data; so
// does the signed data itself. A signature over other content (a
// time-stamp token's, say) is no signature of the document.
bool ContentIsData(CMS_ContentInfo* cms, CMS_SignerInfo* si) {
  if (OBJ_obj2nid(CMS_get0_eContentType(cms)) != NID_pkcs7_data) return false;
  if (CMS_signed_get_attr_count(si) < 0) return true;
  int at = CMS_signed_get_attr_by_NID(si, NID_pkcs9_contentType, -1);
  if (at < 0 || CMS_signed_get_attr_by_NID(si, NID_pkcs9_contentType, at) >= 0) return false;
  X509_ATTRIBUTE* attribute = CMS_signed_get_attr(si, at);
  if (X509_ATTRIBUTE_count(attribute) != 1) return false;
  ASN1_TYPE* type = X509_ATTRIBUTE_get0_type(attribute, 0);
  return type && type->type == V_ASN1_OBJECT && OBJ_obj2nid(type->value.object) == NID_pkcs7_data;
}

// The signed attribute `nid` decoded with `d2i`: null when absent; false
// when present and not one well-formed value.
template <typename T>
bool OneAttribute(CMS_SignerInfo* si, int nid, T* (*d2i)(T**, const unsigned char**, long),
                  T** out) {
  *out = nullptr;
  if (CMS_signed_get_attr_by_NID(si, nid, -1) < 0) return true;
  ASN1_STRING* value = static_cast<ASN1_STRING*>(
      CMS_signed_get0_data_by_OBJ(si, OBJ_nid2obj(nid), -3, V_ASN1_SEQUENCE));
  if (!value) return false;
  const unsigned char* p = ASN1_STRING_get0_data(value);
  *out = d2i(nullptr, &p, ASN1_STRING_length(value));
  return *out != nullptr;
}

// The ESS signing-certificate attributes (v1, v2), where present, name the
// signer's own certificate (and the others they list are among the
// signature's): OpenSSL's check, as its CAdES verification makes it. A
// signature without them is not refused (CMS, not CAdES).
bool SigningCertificateHolds(CMS_ContentInfo* cms, CMS_SignerInfo* si, X509* signer) {
  ESS_SIGNING_CERT* v1 = nullptr;
  ESS_SIGNING_CERT_V2* v2 = nullptr;
  bool ok = OneAttribute(si, NID_id_smime_aa_signingCertificate, d2i_ESS_SIGNING_CERT, &v1) &&
            OneAttribute(si, NID_id_smime_aa_signingCertificateV2, d2i_ESS_SIGNING_CERT_V2, &v2);
  if (ok && (v1 || v2)) {
    STACK_OF(X509)* chain = sk_X509_new_null();
    STACK_OF(X509)* certs = CMS_get1_certs(cms);
    ok = chain && sk_X509_push(chain, signer);
    for (int i = 0; ok && i < sk_X509_num(certs); ++i)
      if (X509_cmp(sk_X509_value(certs, i), signer))
        ok = sk_X509_push(chain, sk_X509_value(certs, i));
    ok = ok && OSSL_ESS_check_signing_certs(v1, v2, chain, 0) > 0;
    sk_X509_free(chain);
    sk_X509_pop_free(certs, X509_free);
  }
  ESS_SIGNING_CERT_free(v1);
  ESS_SIGNING_CERT_V2_free(v2);
  return ok;
}

// Every signer's signature over the byte ranges, through OpenSSL's CMS
// verification with the ranges as the detached content: 0 when all of
// them verify, 1 otherwise; `problem` says why when the bytes are not the
// reason.
int VerifySigners(CMS_ContentInfo* cms, const SG_SignedRanges& ranges, CSG_VerifyResult* result) {
  STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms);
  int count = infos ? sk_CMS_SignerInfo_num(infos) : 0;
  std::unique_ptr<BIO, void (*)(BIO*)> chain(BIO_new(BIO_s_null()), BIO_free_all);
  if (!chain) return 1;
  int status = 0;
  for (int i = 0; i < count; ++i) {
    CMS_SignerInfo* si = sk_CMS_SignerInfo_value(infos, i);
    X509* signer = nullptr;
    X509_ALGOR* digest = nullptr;
    CMS_SignerInfo_get0_algs(si, nullptr, &signer, &digest, nullptr);
    const ASN1_OBJECT* object = nullptr;
    if (digest) X509_ALGOR_get0(&object, nullptr, nullptr, digest);
    int nid = object ? OBJ_obj2nid(object) : NID_undef;
    // The weakest digest of all is the one shown.
    if (!result->m_nDigestNid || !AcceptedDigest(nid) || nid == NID_sha1)
      result->m_nDigestNid = nid;
    if (!signer) {
      if (!result->m_nSignatureProblem) result->m_nSignatureProblem = SG_SIGPROBLEM_NO_SIGNER_CERT;
      status = 1;
    } else if (!AcceptedDigest(nid)) {
      result->m_nSignatureProblem = SG_SIGPROBLEM_DIGEST_REFUSED;
      status = 1;
    } else if (!ContentIsData(cms, si)) {
      if (!result->m_nSignatureProblem) result->m_nSignatureProblem = SG_SIGPROBLEM_CONTENT_TYPE;
      status = 1;
    }
    if (status) continue;
    const EVP_MD* md = EVP_get_digestbynid(nid);
    BIO* mdBio = md ? BIO_new(BIO_f_md()) : nullptr;
    if (!mdBio || !BIO_set_md(mdBio, md)) {
      BIO_free(mdBio);
      return 1;
    }
    chain.reset(BIO_push(mdBio, chain.release()));
  }
  if (status || !count || !ranges.file) return 1;
  // One pass over the file feeds every signer's digest.
  if (!DigestRanges(chain.get(), ranges)) return 1;
  for (int i = 0; i < count; ++i) {
    CMS_SignerInfo* si = sk_CMS_SignerInfo_value(infos, i);
    // The signature over the signed attributes (when there are any; their
    // rules too), then the content's digest against the messageDigest, or,
    // without attributes, the signature over the content's digest.
    if (CMS_signed_get_attr_count(si) >= 0 && CMS_SignerInfo_verify(si) <= 0) return 1;
    if (CMS_SignerInfo_verify_content(si, chain.get()) <= 0) return 1;
    X509* signer = nullptr;
    CMS_SignerInfo_get0_algs(si, nullptr, &signer, nullptr, nullptr);
    if (!SigningCertificateHolds(cms, si, signer)) {
      result->m_nSignatureProblem = SG_SIGPROBLEM_SIGNING_CERT;
      return 1;
    }
  }
  return 0;
}

// The reader's judgement of one signer's certificate at `time` (null:
// now): trusted as it is, or by a chain to the reader's anchors, and in
// either case fit for signing documents with a key strong enough.
int JudgeSigner(CRF_Reader* reader, X509* signer, STACK_OF(X509) * certs, const pdf_datetime* time,
                const RF_CertCheck& rules, int onlineCheck, CSG_VerifyResult* result) {
  CRF_CertStore* system = reader ? reader->GetSystemCertStore() : nullptr;
  RF_CertCheck check = rules;
  check.purpose = RF_CERT_PURPOSE_DOCUMENT_SIGNING;
  check.anchor = CRF_CertStore::CertCanTrust(reader, signer) ? 1 : 0;
  int status = CRF_CertStore::VerifyCert(system ? system->GetStore() : nullptr, signer, certs, time,
                                         onlineCheck, check);
  if (status != RF_CERT_VALID && !result->m_nCertError) {
    result->m_nCertError = check.error;
    result->m_nCertErrorDepth = check.errorDepth;
  }
  return status;
}

}  // namespace

// ------------------------------------------------------------ base

int CSG_SignatureHandler::CanHandle(const pdf_dictionary* value) const {
  if (GetName() == "Default") return 1;
  return value && value->GetString("SubFilter") == GetName();
}

int CSG_SignatureHandler::QueryOwnFormat(const char* subFilter) const {
  if (!subFilter) return 0;
  vx_string name = GetName();
  size_t length = strlen(subFilter);
  // The whole name, or a beginning of it that is not empty.
  return length > 0 && length <= (size_t)name.GetLength() &&
         memcmp(name.c_str(), subFilter, length) == 0;
}

int CSG_SignatureHandler::Verify(CSG_SignatureField*, CSG_SignatureV*, const unsigned char*,
                                 unsigned int, const SG_SignedRanges&, int, CSG_VerifyResult**) {
  return 0;
}

int CSG_SignatureHandler::CanClearSignature(CRF_Reader* reader,
                                            const CSG_VerifyResult* result) const {
  return result && result->m_pSigner && CRF_SealStore::IsCurrentUser(reader, result->m_pSigner) ? 1
                                                                                                : 0;
}

CSG_VerifyResult* CSG_SignatureHandler::NewResult(CSG_SignatureV* value,
                                                  CSG_VerifyResult** result) {
  VX_ASSERT(result);
  CSG_VerifyResult* made = new CSG_VerifyResult;
  *result = made;
  made->m_pHandler = this;
  if (value) {
    made->m_Server = value->GetServer();
    made->m_Host = value->GetHost();
    made->m_SignedTime = value->GetSignedTime();
  }
  return made;
}

// ------------------------------------------------------------ PKCS#7

namespace {

// The signed data of Contents; null when it is none.
CMS_ContentInfo* SignedDataOf(const unsigned char* contents, unsigned int contentsLength) {
  const unsigned char* data = contents;
  CMS_ContentInfo* cms =
      contents && contentsLength ? d2i_CMS_ContentInfo(nullptr, &data, contentsLength) : nullptr;
  if (cms && OBJ_obj2nid(CMS_get0_type(cms)) != NID_pkcs7_signed) {
    CMS_ContentInfo_free(cms);
    cms = nullptr;
  }
  return cms;
}

// Finds every signer's certificate among the signature's certificates (by
// issuer and serial number or by subject key identifier) and lists them
// in the result, the first as its signer; the number of signers.
int ListSigners(CMS_ContentInfo* cms, CSG_VerifyResult* result) {
  STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms);
  int count = infos ? sk_CMS_SignerInfo_num(infos) : 0;
  if (count <= 0) return 0;
  CMS_set1_signers_certs(cms, nullptr, 0);
  ERR_clear_error();
  for (int i = 0; i < count; ++i) {
    X509* signer = nullptr;
    CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(infos, i), nullptr, &signer, nullptr, nullptr);
    if (!signer) continue;
    result->m_SignerCertStore.Add(signer);
    if (!result->m_pSigner) result->m_pSigner = result->m_SignerCertStore.Find(signer);
  }
  return count;
}

}  // namespace

int CSG_AdobePPKLiteHandler::Verify(CSG_SignatureField* field, CSG_SignatureV* value,
                                    const unsigned char* contents, unsigned int contentsLength,
                                    const SG_SignedRanges& ranges, int onlineCheck,
                                    CSG_VerifyResult** resultOut) {
  CSG_VerifyResult* result = NewResult(value, resultOut);
  result->m_nResult = 1;
  std::unique_ptr<CMS_ContentInfo, void (*)(CMS_ContentInfo*)> cms(
      SignedDataOf(contents, contentsLength), CMS_ContentInfo_free);
  // No signed data or no signer: nobody vouches for anything, and no
  // signer may read as verified.
  if (!cms || !ListSigners(cms.get(), result)) {
    result->m_nSignatureProblem = SG_SIGPROBLEM_NO_SIGNER;
    result->m_nCertStatus = RF_CERT_INVALID;
    return 1;
  }
  int status = VerifySigners(cms.get(), ranges, result);
  ERR_clear_error();
  result->m_nResult = status;
  result->m_nSignatureStatus = status;
  STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get());
  CMS_SignerInfo* first = sk_CMS_SignerInfo_value(infos, 0);

  // Each signer: trusted as it is, or by a chain to the reader's anchors.
  // Certificates carried in the signature only help to build the chain.
  // The chain is judged at the signing time only when a verified time
  // stamp proves that time: the time in the value is whatever the signer
  // wrote, and a back-dated one must not make a revoked or expired
  // certificate good, so without proof the chain is judged now.
  CRF_Reader* reader = ReaderOf(field);
  // One set of rules for every chain of this verdict: the mode, and the
  // revocation data the file carries beside the store's and the network's.
  // Every source of it is judged alike: the archival attributes, the
  // SignedData's own CRLs and those of the time-stamp token, the /DSS.
  RF_CarriedRevocation carried;
  for (int i = 0; i < sk_CMS_SignerInfo_num(infos); ++i)
    ReadArchival(sk_CMS_SignerInfo_value(infos, i), carried);
  STACK_OF(X509_CRL)* ownCRLs = CMS_get1_crls(cms.get());
  ReadSignedDataCRLs(ownCRLs, carried);
  sk_X509_CRL_pop_free(ownCRLs, X509_CRL_free);
  ReadTokenCRLs(first, carried);
  ReadDSS(field, carried);
  RF_CertCheck rules;
  rules.carried = &carried;
  result->m_nTimeStampStatus = CheckTimeStamp(first, reader, rules, onlineCheck, result);
  result->m_nSigningTimeProven = result->m_nTimeStampStatus == 1 ? 1 : 0;
  pdf_datetime provenTime = result->m_TimeStampTime;
  bool proven = result->m_nSigningTimeProven && provenTime.ToEpoch() > 0;
  STACK_OF(X509)* certs = CMS_get1_certs(cms.get());
  result->m_nCertStatus = RF_CERT_VALID;
  for (int i = 0; i < sk_CMS_SignerInfo_num(infos) && result->m_nCertStatus == RF_CERT_VALID; ++i) {
    X509* signer = nullptr;
    CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(infos, i), nullptr, &signer, nullptr, nullptr);
    result->m_nCertStatus = signer
                                ? JudgeSigner(reader, signer, certs, proven ? &provenTime : nullptr,
                                              rules, onlineCheck, result)
                                : RF_CERT_INVALID;
  }
  sk_X509_pop_free(certs, X509_free);
  result->m_nSignerChecked = 1;

  // The seal: only a visible signature by a certificate that carries a
  // seal picture has one to compare.
  result->m_nSealMaskStatus = 0;
  if (result->m_pSigner && !RF_IsInvisibleSignatureField(field)) {
    CRF_Cert cert(result->m_pSigner);
    if (!cert.LoadSealPic().isNull()) {
      result->m_nSealMaskStatus = 1;
      std::unique_ptr<vx_dib> mask(cert.LoadSealMask());
      if (mask) result->m_nSealMaskStatus = RF_VerifySealMask(field, value, mask.get());
    }
  }
  return status;
}

int CSG_SHA1Handler::Verify(CSG_SignatureField*, CSG_SignatureV* value,
                            const unsigned char* contents, unsigned int contentsLength,
                            const SG_SignedRanges&, int, CSG_VerifyResult** resultOut) {
  // Recognised, not checked: such a signature never reads as valid, and
  // its signer is listed but never verified.
  CSG_VerifyResult* result = NewResult(value, resultOut);
  std::unique_ptr<CMS_ContentInfo, void (*)(CMS_ContentInfo*)> cms(
      SignedDataOf(contents, contentsLength), CMS_ContentInfo_free);
  if (cms) ListSigners(cms.get(), result);
  ERR_clear_error();
  result->m_nResult = 1;
  return 1;
}

// ------------------------------------------------------------ manager

CSG_SignatureHandlersMgr::~CSG_SignatureHandlersMgr() {
  for (auto& entry : m_Handlers) delete entry.second;
  m_Handlers.clear();
  delete m_pDefault;
}

void CSG_SignatureHandlersMgr::InitDefaultHandler() {
  if (!m_pDefault) m_pDefault = new CSG_SignatureHandler;
  CSG_SignatureHandler* pkcs7 = new CSG_AdobePPKLiteHandler;
  CSG_SignatureHandler* sha1 = new CSG_SHA1Handler;
  delete RegisterHandler("adbe.pkcs7.detached", pkcs7);
  delete RegisterHandler("adbe.pkcs7.sha1", sha1);
  AddHandler(pkcs7);
  AddHandler(sha1);
}

CSG_SignatureHandler* CSG_SignatureHandlersMgr::RegisterHandler(const char* name,
                                                                CSG_SignatureHandler* handler) {
  std::string key = name ? name : "";
  CSG_SignatureHandler* previous = nullptr;
  auto it = m_Handlers.find(key);
  if (it != m_Handlers.end()) previous = it->second;
  m_Handlers[key] = handler;
  return previous;
}

CSG_SignatureHandler* CSG_SignatureHandlersMgr::FindHandler(const pdf_dictionary* value) const {
  for (CSG_SignatureHandler* handler : m_aHandlers) {
    VX_ASSERT(nullptr != handler);
    if (handler->CanHandle(value)) return handler;
  }
  return nullptr;
}

CSG_SignatureHandler* CSG_SignatureHandlersMgr::QueryHandler(const char* subFilter) const {
  auto it = m_Handlers.find(subFilter ? subFilter : "");
  return it == m_Handlers.end() ? nullptr : it->second;
}

CSG_SignatureHandlersMgr* SG_GetHandlersMgr() {
  static CSG_SignatureHandlersMgr* mgr = [] {
    CSG_SignatureHandlersMgr* made = new CSG_SignatureHandlersMgr;
    made->InitDefaultHandler();
    return made;
  }();
  return mgr;
}

// ------------------------------------------------------------ seal mask

namespace {

void EnumImages(pdf_stream* form, vx_array_tmpl<pdf_stream*>& images,
                std::unordered_set<pdf_stream*>& walking, int depth) {
  if (!form || depth > 16 || !walking.insert(form).second) return;
  pdf_dictionary* resources = form->GetDict() ? form->GetDict()->GetDict("Resources") : nullptr;
  pdf_dictionary* xobjects = resources ? resources->GetDict("XObject") : nullptr;
  if (!xobjects) return;
  VX_POSITION pos = xobjects->GetStartPosition();
  vx_string key;
  while (pos) {
    pdf_object* entry = xobjects->GetNextElement(pos, key);
    pdf_object* direct = entry ? entry->GetDirect() : nullptr;
    if (!direct || direct->GetType() != PDFOBJ_STREAM || !direct->GetObjNum()) continue;
    pdf_stream* stream = static_cast<pdf_stream*>(direct);
    vx_string subtype = stream->GetDict()->GetString("Subtype");
    if (subtype == "Image")
      images.Add(stream);
    else if (subtype == "Form")
      EnumImages(stream, images, walking, depth + 1);
  }
}

}  // namespace

void RF_EnumAllImagesInXObject(pdf_stream* form, vx_array_tmpl<pdf_stream*>& images) {
  std::unordered_set<pdf_stream*> walking;
  EnumImages(form, images, walking, 0);
}

int RF_VerifySealMask(CSG_SignatureField* field, CSG_SignatureV* value, vx_dib* sealMask) {
  pdf_dictionary* widget = field ? field->GetWidgetDict() : nullptr;
  pdf_dictionary* ap = widget ? widget->GetDict("AP") : nullptr;
  pdf_stream* normal = ap ? ap->GetStream("N") : nullptr;
  vx_array_tmpl<pdf_stream*> images;
  RF_EnumAllImagesInXObject(normal, images);
  if (images.GetSize() < 1 || images.GetSize() > 2 || !sealMask) return 3;
  pdf_stream* reason = value ? value->GetReasonStream() : nullptr;
  std::vector<pdf_stream*> left;
  bool removed = false;
  for (int i = 0; i < images.GetSize(); ++i) {
    if (reason && !removed && images[i]->IsIdentical(reason)) {
      removed = true;
      continue;
    }
    left.push_back(images[i]);
  }
  if (left.size() != 1) return 3;
  pdf_image image(field->GetValueDocument());
  image.LoadImageF(left[0], FALSE);
  pdf_image_source* mask = nullptr;
  pdf_image_source* source = image.LoadDIBSource(&mask);
  std::unique_ptr<pdf_image_source> sourceOwner(source), maskOwner(mask);
  std::unique_ptr<vx_dib> picture(source ? source->CloneConvert(VX_DIB_8bppMask) : nullptr);
  if (!picture) return 3;
  if (picture->GetWidth() != sealMask->GetWidth() ||
      picture->GetHeight() != sealMask->GetHeight() || picture->GetBPP() != sealMask->GetBPP())
    return 3;
  for (int y = 0; y < picture->GetHeight(); ++y)
    if (memcmp(picture->GetScanline(y), sealMask->GetScanline(y), picture->GetWidth()) != 0)
      return 3;
  return 2;
}

int RF_IsInvisibleSignatureField(CSG_SignatureField* field) {
  pdf_form_control* control = field ? field->GetFormControl() : nullptr;
  pdf_dictionary* widget = field ? field->GetWidgetDict() : nullptr;
  if (!control && !widget) return 1;
  VX_ASSERT(widget != nullptr);
  int flags = widget->GetInteger("F");
  if (flags & (1 | 2 | 0x20)) return 1;
  pdf_rect rect = widget->GetRect("Rect");
  rect.Normalize();
  return rect.left >= rect.right || rect.bottom >= rect.top ? 1 : 0;
}
