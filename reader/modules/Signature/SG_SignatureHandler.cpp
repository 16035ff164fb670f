#include "Signature/SG_SignatureHandler.h"

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/ts.h>
#include <openssl/x509.h>

#include <string.h>

#include <memory>
#include <unordered_set>

#include "Signature/SG_Signature.h"
#include "Signature/SG_VerifyResult.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_seal.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_image_source.h"
#include "pdf/pdf_interform.h"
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

// The time-stamp token of a signer: 1 verified (its own signature, its
// imprint of the signature bytes and its signer's chain), 2 present but
// not verified, 0 none.
int CheckTimeStamp(PKCS7_SIGNER_INFO* si, CRF_Reader* reader, CSG_VerifyResult* result) {
  ASN1_TYPE* attribute = PKCS7_get_attribute(si, NID_id_smime_aa_timeStampToken);
  if (!attribute || attribute->type != V_ASN1_SEQUENCE || !attribute->value.sequence ||
      attribute->value.sequence->length <= 0)
    return 0;
  const unsigned char* data = attribute->value.sequence->data;
  PKCS7* token = d2i_PKCS7(nullptr, &data, attribute->value.sequence->length);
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
  BIO* imprint =
      BIO_new_mem_buf(ASN1_STRING_get0_data(si->enc_digest), ASN1_STRING_length(si->enc_digest));
  TS_VERIFY_CTX_set_data(ctx, imprint);
  X509_STORE_up_ref(system->GetStore());
  TS_VERIFY_CTX_set_store(ctx, system->GetStore());
  int ok = TS_RESP_verify_token(ctx, token);
  TS_VERIFY_CTX_free(ctx);
  if (ok != 1) return 2;
  TS_TST_INFO* info = PKCS7_to_TS_TST_INFO(token);
  if (!info) return 2;
  result->m_TimeStampTime = FromAsn1Time(TS_TST_INFO_get_time(info));
  TS_TST_INFO_free(info);
  int status = CRF_CertStore::VerifyCert(system->GetStore(), tsCert, token->d.sign->cert,
                                         &result->m_TimeStampTime, 1);
  return status == RF_CERT_VALID ? 1 : 2;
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

int CSG_AdobePPKLiteHandler::Verify(CSG_SignatureField* field, CSG_SignatureV* value,
                                    const unsigned char* contents, unsigned int contentsLength,
                                    const SG_SignedRanges& ranges, int onlineCheck,
                                    CSG_VerifyResult** resultOut) {
  CSG_VerifyResult* result = NewResult(value, resultOut);
  result->m_nResult = 1;
  const unsigned char* data = contents;
  PKCS7* p7 = contents && contentsLength ? d2i_PKCS7(nullptr, &data, contentsLength) : nullptr;
  if (!p7) return 1;
  std::unique_ptr<PKCS7, void (*)(PKCS7*)> owner(p7, PKCS7_free);
  if (!PKCS7_type_is_signed(p7) || !p7->d.sign) return 1;
  STACK_OF(PKCS7_SIGNER_INFO)* infos = PKCS7_get_signer_info(p7);
  PKCS7_SIGNER_INFO* si =
      infos && sk_PKCS7_SIGNER_INFO_num(infos) > 0 ? sk_PKCS7_SIGNER_INFO_value(infos, 0) : nullptr;
  X509* signer = si ? PKCS7_cert_from_signer_info(p7, si) : nullptr;
  if (!signer) return 1;
  result->m_SignerCertStore.Add(signer);
  result->m_pSigner = result->m_SignerCertStore.Find(signer);

  const ASN1_OBJECT* digestObject = nullptr;
  X509_ALGOR_get0(&digestObject, nullptr, nullptr, si->digest_alg);
  const EVP_MD* md = digestObject ? EVP_get_digestbyobj(digestObject) : nullptr;
  int nid = md ? EVP_MD_type(md) : NID_undef;
  // SHA-1 and the SHA-2 family; anything weaker does not verify.
  bool accepted = nid == NID_sha1 || nid == NID_sha256 || nid == NID_sha384 || nid == NID_sha512;
  int status = 1;
  if (accepted && ranges.file) {
    BIO* mdBio = BIO_new(BIO_f_md());
    BIO* sink = BIO_new(BIO_s_null());
    if (mdBio && sink && BIO_set_md(mdBio, md)) {
      BIO* chain = BIO_push(mdBio, sink);
      if (DigestRanges(chain, ranges) && PKCS7_signatureVerify(chain, p7, si, signer) >= 1)
        status = 0;
      BIO_free_all(chain);
    } else {
      BIO_free(mdBio);
      BIO_free(sink);
    }
  }
  result->m_nResult = status;
  result->m_nSignatureStatus = status;

  // The signer: trusted as it is, or by a chain to the reader's anchors.
  // Certificates carried in the signature only help to build the chain.
  // The chain is judged at the signing time only when a verified time
  // stamp proves that time: the time in the value is whatever the signer
  // wrote, and a back-dated one must not make a revoked or expired
  // certificate good, so without proof the chain is judged now.
  CRF_Reader* reader = ReaderOf(field);
  result->m_nTimeStampStatus = CheckTimeStamp(si, reader, result);
  result->m_nSigningTimeProven = result->m_nTimeStampStatus == 1 ? 1 : 0;
  if (!CRF_CertStore::CertCanTrust(reader, signer)) {
    CRF_CertStore* system = reader ? reader->GetSystemCertStore() : nullptr;
    pdf_datetime provenTime = result->m_TimeStampTime;
    bool proven = result->m_nSigningTimeProven && provenTime.ToEpoch() > 0;
    result->m_nCertStatus =
        CRF_CertStore::VerifyCert(system ? system->GetStore() : nullptr, signer, p7->d.sign->cert,
                                  proven ? &provenTime : nullptr, onlineCheck);
  }

  // The seal: only a visible signature by a certificate that carries a
  // seal picture has one to compare.
  result->m_nSealMaskStatus = 0;
  if (!RF_IsInvisibleSignatureField(field)) {
    CRF_Cert cert(signer);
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
  // Recognised, not checked: such a signature never reads as valid.
  CSG_VerifyResult* result = NewResult(value, resultOut);
  const unsigned char* data = contents;
  PKCS7* p7 = contents && contentsLength ? d2i_PKCS7(nullptr, &data, contentsLength) : nullptr;
  if (p7) {
    STACK_OF(PKCS7_SIGNER_INFO)* infos =
        PKCS7_type_is_signed(p7) ? PKCS7_get_signer_info(p7) : nullptr;
    PKCS7_SIGNER_INFO* si = infos && sk_PKCS7_SIGNER_INFO_num(infos) > 0
                                ? sk_PKCS7_SIGNER_INFO_value(infos, 0)
                                : nullptr;
    X509* signer = si ? PKCS7_cert_from_signer_info(p7, si) : nullptr;
    if (signer) {
      result->m_SignerCertStore.Add(signer);
      result->m_pSigner = result->m_SignerCertStore.Find(signer);
    }
    PKCS7_free(p7);
  }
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
