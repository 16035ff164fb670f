// The outcome of one verification of a signature value, and the texts and
// icons the user sees for it.
#ifndef SG_VERIFYRESULT_H
#define SG_VERIFYRESULT_H

#include <QPixmap>
#include <QString>
#include <QStringList>

#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_signature_value.h"
#include "pdf/pdf_datetime.h"
#include "vx/vx_string.h"

class CRF_Reader;
class CSG_SignatureHandler;

// Overall result codes.
enum {
  SG_RESULT_VALID = 0,
  SG_RESULT_ALTERED = 1,
  SG_RESULT_INVALID = 2,
  SG_RESULT_UNKNOWN = 3,
  SG_RESULT_FORMAT = 4,
  SG_RESULT_PERMITTED = 5,
  SG_RESULT_LEAK = 6,
  SG_RESULT_SIGNER = 7,
  SG_RESULT_SEALMASK = 8,
};

// Why the handler could not verify the signed bytes (m_nSignatureProblem).
enum {
  SG_SIGPROBLEM_NONE = 0,
  // Contents is not CMS signed data, or holds no signer.
  SG_SIGPROBLEM_NO_SIGNER = 1,
  // A signer's digest algorithm is one no longer accepted (MD5 and the like).
  SG_SIGPROBLEM_DIGEST_REFUSED = 2,
  // The signed attributes lack the content type, or name another than data.
  SG_SIGPROBLEM_CONTENT_TYPE = 3,
  // A signer's certificate is not in the signature.
  SG_SIGPROBLEM_NO_SIGNER_CERT = 4,
  // The signing-certificate attribute names another certificate than the
  // signer's.
  SG_SIGPROBLEM_SIGNING_CERT = 5,
};

// Change categories of m_nModifiedFlags.
enum {
  SG_MODIFIED_FORMDATA = 0x1,
  SG_MODIFIED_ANNOTS = 0x2,
  SG_MODIFIED_FORMATTR = 0x4,
  SG_MODIFIED_APPROVE = 0x8,
  SG_MODIFIED_OTHER = 0x10,
  SG_MODIFIED_CLEARSIGN = 0x20,
  SG_MODIFIED_ATTACHMENTS = 0x40,
};

class CSG_VerifyResult : public RF_SignatureCheckResult {
 public:
  CSG_VerifyResult();
  ~CSG_VerifyResult() override;
  CSG_VerifyResult(const CSG_VerifyResult&) = delete;
  CSG_VerifyResult& operator=(const CSG_VerifyResult&) = delete;

  QString GetReturnTitle(int certify) const;
  QPixmap GetReturnIcon(int certify) const;
  int GetReturnIconType() const;
  QString GetModifiedStatusTitle(int certify) const;
  QString GetModifiedStatusDetail(int certify) const;
  QPixmap GetModifiedStatusIcon() const;
  QString GetSignerStatusTitle(int certify) const;
  QString GetSignerStatusDetail(CRF_Reader* reader, int certify) const;
  QPixmap GetSignerStatusIcon() const;
  QString GetSealMaskStatusTitle() const;
  QString GetSealMaskStatusDetail() const { return GetSealMaskStatusTitle(); }
  QPixmap GetSealMaskStatusIcon() const;
  QString GetTimeStampTitle() const;
  QString GetTimeStampDetail() const;
  QPixmap GetTimeStampIcon() const;
  // Whether the signing time is proven or only claimed by the signer, and
  // at which time the signer's certificate was therefore judged.
  QString GetSigningTimeNote() const;
  // What the verification noted beyond the result code: why the signed
  // bytes or the signer could not be verified, and a weak digest that is
  // still accepted. Empty when there is nothing to note.
  QStringList GetVerifierNotes() const;
  int IsCurrentUserSigned(CRF_Reader* reader) const;
  int GetMasterSignerName(vx_wstring& name, int withEmail) const;
  int CanTrustSigner(CRF_Reader* reader) const;
  vx_wstring GetTimeStampSigner() const;

  // Icon numbers for SG_GetDefaultIcon.
  int GetModifiedStatusIconType() const;
  int GetSignerStatusIconType() const;
  int GetSealMaskStatusIconType() const;
  int GetTimeStampIconType() const { return m_nTimeStampStatus < 2 ? 3 : 1; }
  int GetReturnIconType(int certify) const;

  CSG_SignatureHandler* m_pHandler = nullptr;
  vx_wstring m_Server;
  vx_wstring m_Host;
  pdf_datetime m_SignedTime;
  vx_wstring m_CheckedTime;
  int m_nResult = 0;
  int m_nModifiedFlags = 0;
  int m_nCertStatus = 0;
  int m_nSealMaskStatus = 0;
  int m_nTimeStampStatus = 0;
  // 1 when a verified time stamp proves the signing time and the signer's
  // chain was judged at it; 0 when the time is the signer's own claim and
  // the chain was judged at the verification time.
  int m_nSigningTimeProven = 0;
  pdf_datetime m_TimeStampTime;
  CRF_CertStore m_SignerCertStore;
  CRF_CertStore m_TimeStampCertStore;
  int m_nDocMDP = 3;
  // The handler's own verdict on the signed bytes: 0 they verify, 1 not.
  int m_nSignatureStatus = 1;
  // Why not, when the reason is not the bytes themselves (SG_SIGPROBLEM_*).
  int m_nSignatureProblem = SG_SIGPROBLEM_NONE;
  // The signers' digest algorithm (an OpenSSL NID; the weakest when they
  // differ), 0 when none was read.
  int m_nDigestNid = 0;
  // 1 when the handler judged the signer's certificate (trusted as it is or
  // by its chain); 0 when it never could.
  int m_nSignerChecked = 0;
  // OpenSSL's verification error that decided m_nCertStatus, and its depth
  // in the chain (0 the signer); X509_V_OK when none.
  int m_nCertError = 0;
  int m_nCertErrorDepth = -1;
  // The signer's and the time-stamp authority's certificates, in the order
  // added (the store itself keeps no order).
  X509* m_pSigner = nullptr;
  X509* m_pTimeStampSigner = nullptr;

 private:
  int IdentityUnknown() const { return m_nCertStatus == -2 || m_nCertStatus == -4; }
  bool NamesNoSigner() const;
  bool SignerVerified() const;
  QString ChangeTable() const;
};

#endif  // SG_VERIFYRESULT_H
