/*
 * Holds what one verification found and turns it into texts, tables and icon numbers for the user.
 * The result code, the certificate, seal and timestamp statuses and the change flags are separate
 * findings, and the const methods here derive their output from them without changing them. Titles
 * and icons of the same finding test the same conditions, so a change to one usually needs the
 * same change in the other. Methods that switch on the overall code expect it to lie between 0 and
 * 8.
 */
#include "Signature/SG_VerifyResult.h"

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <QObject>

#include "Signature/SG_Signature.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_seal.h"

namespace {

const char kCrLf[] = "\r\n";

// The formatted time comes as a narrow string in the local encoding, hence fromLocal8Bit and not
// fromUtf8.
QString TimeText(const pdf_datetime& time) {
  return QString::fromLocal8Bit(RF_GetLocalDateTimeString(time.ToSystemDatetime()).c_str());
}

QString Wide(const vx_wstring& text) { return QString::fromUtf8(text.UTF8Encode().c_str()); }

}  // namespace

// Both stores are created up front, so that a result made without any handler, as for an unknown
// format, can still be asked for its certificates.
CSG_VerifyResult::CSG_VerifyResult() {
  m_SignerCertStore.Create();
  m_TimeStampCertStore.Create();
}

CSG_VerifyResult::~CSG_VerifyResult() {}

// Icon 1 goes with the "UNKNOWN" titles of GetReturnTitle and 6 with the "INVALID" ones; valid
// results get 3, or 7 for a certification. Codes 7 and 8 can go either way: code 8 with seal
// status 1 (not extracted) gives 1, with seal status 3 it gives 6.
int CSG_VerifyResult::GetReturnIconType(int certify) const {
  VX_ASSERT(m_nResult >= 0 && m_nResult <= 8);
  switch (m_nResult) {
    case 0:
    case 5:
      return certify ? 7 : 3;
    case 3:
      return 1;
    case 7:
      return IdentityUnknown() ? 1 : 6;
    case 8:
      return m_nSealMaskStatus == 1 ? 1 : 6;
    default:
      return 6;
  }
}

int CSG_VerifyResult::GetReturnIconType() const { return GetReturnIconType(0); }

QPixmap CSG_VerifyResult::GetReturnIcon(int certify) const {
  return SG_GetDefaultIcon(GetReturnIconType(certify));
}

// The certify flag changes the wording of valid results alone. A result without a signer
// certificate leaves the name empty.
QString CSG_VerifyResult::GetReturnTitle(int certify) const {
  VX_ASSERT(m_nResult >= 0 && m_nResult <= 8);
  switch (m_nResult) {
    case 0:
    case 5: {
      QString name = m_pSigner ? Wide(CRF_CertStore::GetCertName(m_pSigner, 1)) : QString();
      return certify ? QObject::tr("Document certification is VALID, signed by %1").arg(name)
                     : QObject::tr("Signature is VALID, signed by %1").arg(name);
    }
    case 3:
      return QObject::tr("Signature validity is UNKNOWN");
    case 6:
      return QObject::tr("There is a leak in this digital signature document.");
    case 7:
      return IdentityUnknown() ? QObject::tr("Signature validity is UNKNOWN")
                               : QObject::tr("Signature is INVALID");
    case 8:
      return m_nSealMaskStatus == 1 ? QObject::tr("Signature validity is UNKNOWN")
                                    : QObject::tr("Signature is INVALID");
    default:
      return QObject::tr("Signature is INVALID");
  }
}

QString CSG_VerifyResult::GetModifiedStatusTitle(int certify) const {
  VX_ASSERT(m_nResult >= 0 && m_nResult <= 8);
  switch (m_nResult) {
    case 1:
      // Code 1 covers two situations: the bytes no longer match, or the signature cannot prove
      // anything about them. The named problems say which proof is lacking, so that the user is
      // not told of an alteration that nobody found.
      switch (m_nSignatureProblem) {
        case SG_SIGPROBLEM_NO_SIGNER:
          return QObject::tr(
              "The signature holds no signer: it does not show that the document is unchanged.");
        case SG_SIGPROBLEM_DIGEST_REFUSED:
          return QObject::
              tr("The signature uses a digest algorithm that is no longer accepted (%1): it does "
                 "not show that the document is unchanged.")
                  .arg(QString::fromLatin1(m_nDigestNid ? OBJ_nid2sn(m_nDigestNid) : "unknown"));
        case SG_SIGPROBLEM_CONTENT_TYPE:
          return QObject::tr(
              "The signature's signed attributes do not name the signed content as data: it "
              "does not show that the document is unchanged.");
        case SG_SIGPROBLEM_NO_SIGNER_CERT:
          return QObject::tr(
              "The signature does not carry its signer's certificate: it does not show that the "
              "document is unchanged.");
        case SG_SIGPROBLEM_SIGNING_CERT:
          return QObject::tr(
              "The signature's signing-certificate attribute names another certificate than its "
              "signer's: it does not show that the document is unchanged.");
        default:
          return QObject::tr(
              "The document has been altered or corrupted since the Signature was applied.");
      }
    case 2:
      // A signature that does not verify says nothing about later changes.
      return QObject::tr(
          "The document could not be checked for changes: the signature is invalid.");
    case 3:
      return QObject::tr(
          "The document could not be checked for changes: the signature format is not "
          "supported.");
    case 4:
      return QObject::tr(
          "This signature is invalid because there are errors in the formatting or information "
          "contained in this signature.");
    case 6:
      return QObject::tr(
          "There is a leak in this digital signature document, please connect document "
          "provider.");
    default:
      // Codes 0, 5, 7 and 8 end here. A doubtful signer or seal says nothing against the
      // document's content, so the change flags alone decide the text.
      if (m_nModifiedFlags) return QObject::tr("The document has some permitted changes.");
      return certify ? QObject::tr(
                           "The document has not been modified since this signature was "
                           "certified.")
                     : QObject::tr(
                           "The document has not been modified since this signature was "
                           "applied.");
  }
}

// Lays out two label and value pairs a row, with a tab before each cell, and tests one flag bit
// for each pair. The rows must keep this pattern for the columns to line up. The last row has a
// single pair and no line break, so the caller can end the text there.
QString CSG_VerifyResult::ChangeTable() const {
  auto change = [this](int bit) {
    return (m_nModifiedFlags & bit) ? QObject::tr("Modified") : QObject::tr("Unmodified");
  };
  auto yesNo = [this](int bit) {
    return (m_nModifiedFlags & bit) ? QObject::tr("Yes") : QObject::tr("No");
  };
  QString table;
  table += "\t" + QObject::tr("Form Attributes:") + "\t" + change(SG_MODIFIED_FORMATTR) + "\t" +
           QObject::tr("Form Data:") + "\t" + change(SG_MODIFIED_FORMDATA) + kCrLf;
  table += "\t" + QObject::tr("Annots Data:") + "\t" + change(SG_MODIFIED_ANNOTS) + "\t" +
           QObject::tr("Approve Sign:") + "\t" + yesNo(SG_MODIFIED_APPROVE) + kCrLf;
  table += "\t" + QObject::tr("Clear Sign:") + "\t" + yesNo(SG_MODIFIED_CLEARSIGN) + "\t" +
           QObject::tr("Attachments Data:") + "\t" + yesNo(SG_MODIFIED_ATTACHMENTS) + kCrLf;
  table += "\t" + QObject::tr("Other Data:") + "\t" + change(SG_MODIFIED_OTHER);
  return table;
}

QString CSG_VerifyResult::GetModifiedStatusDetail(int certify) const {
  VX_ASSERT(m_nResult >= 0 && m_nResult <= 8);
  QString detail;
  if (certify) {
    // The levels 1, 2 and 3 run from strictest to loosest and each get their own sentence;
    // SG_Verify takes the level from the value's GetAccessACP().
    switch (m_nDocMDP) {
      case 1:
        detail = QObject::tr(
            "The certifier has specified that no changes to the document are "
            "permitted.");
        break;
      case 2:
        detail = QObject::tr(
            "The certifier has specified that only Form Fill-in and Signing are allowed for this "
            "document. No other changes are permitted.");
        break;
      case 3:
        detail = QObject::tr(
            "The certifier has specified that only Form Fill-in, Signing and Commenting are "
            "allowed for this document. No other changes are permitted.");
        break;
      default:
        break;
    }
    detail += kCrLf;
    detail += kCrLf;
  }
  switch (m_nResult) {
    case 1:
      // With a named problem the signature proved nothing, so a table of modified parts would
      // mislead. The title already tells the whole story.
      if (m_nSignatureProblem != SG_SIGPROBLEM_NONE) {
        detail += GetModifiedStatusTitle(certify);
        break;
      }
      detail += QObject::tr(
                    "The document has been altered or corrupted since the Signature was applied:") +
                kCrLf + ChangeTable();
      break;
    case 2:
    case 3:
    case 4:
    case 6:
      detail += GetModifiedStatusTitle(certify);
      break;
    default:
      if (m_nModifiedFlags)
        detail += QObject::tr("The document has some permitted changes:") + kCrLf + ChangeTable();
      else
        detail += GetModifiedStatusTitle(certify);
      break;
  }
  return detail;
}

int CSG_VerifyResult::GetModifiedStatusIconType() const {
  VX_ASSERT(m_nResult >= 0 && m_nResult <= 8);
  // Indexed by the result code, so the order of the nine entries is fixed by the codes. Code 3
  // gives icon 1, as the document could not be checked; codes 7 and 8 give 3, because their fault
  // lies with the signer or the seal and not with the document.
  static const int kIcons[] = {3, 6, 6, 1, 6, 3, 6, 3, 3};
  return kIcons[m_nResult];
}

QPixmap CSG_VerifyResult::GetModifiedStatusIcon() const {
  return SG_GetDefaultIcon(GetModifiedStatusIconType());
}

// A missing certificate alone is not enough: if the certificate status holds a failure and no
// problem explains the gap, the result is false. With no signer, status -2 and no named problem,
// the title then says that the identity is unknown, which tells the user more.
bool CSG_VerifyResult::NamesNoSigner() const {
  return !m_pSigner && (m_nCertStatus == 0 || m_nSignatureProblem == SG_SIGPROBLEM_NO_SIGNER ||
                        m_nSignatureProblem == SG_SIGPROBLEM_NO_SIGNER_CERT);
}

// Shared by the title and the icon of the signer, so that "verified" and icon 3 appear together.
bool CSG_VerifyResult::SignerVerified() const {
  // Nobody is verified when the signature names no signer, when the signer
  // was never judged, or when its signature does not verify (anyone can
  // carry a sound certificate).
  return m_nCertStatus == 0 && m_pSigner && m_nSignerChecked && m_nSignatureStatus == 0;
}

// The tests run from the strongest objection to the weakest, and "verified" is what remains when
// none applies. A status of 0 is not proof by itself: with m_nSignerChecked unset the answer is
// "not checked". The unnamed argument has no effect, as certifications use the same wording.
QString CSG_VerifyResult::GetSignerStatusTitle(int) const {
  if (NamesNoSigner()) return QObject::tr("The signature names no signer that could be verified.");
  switch (m_nCertStatus) {
    case 0:
      break;
    case -2:
      return QObject::tr("The Signer's identity is unknown.");
    case -4:
      return QObject::tr("The revocation status of the Signer's certificate is unknown.");
    default:
      return QObject::tr("The Signer's identity is invalid.");
  }
  if (!m_nSignerChecked) return QObject::tr("The Signer's identity was not checked.");
  if (!SignerVerified())
    return QObject::tr("The Signer's identity is not proven: the signature does not verify.");
  return QObject::tr("The Signer is verified!");
}

QString CSG_VerifyResult::GetSignerStatusDetail(CRF_Reader* reader, int certify) const {
  QString detail = GetSignerStatusTitle(certify);
  // The certificate's status text is added for a signer failure, and also for result 7 when the
  // status itself is 0.
  if (m_nResult == 7 || m_nCertStatus != 0)
    detail += CRF_CertStore::CertStatusGetString(m_nCertStatus);
  if (IsCurrentUserSigned(reader)) {
    detail += kCrLf;
    detail += certify ? QObject::tr("Certified by the current user.")
                      : QObject::tr("Signed by the current user.");
  }
  return detail;
}

// The statuses -2 and -4 mean something could not be found out, so they get icon 1 like an
// unproven signer; other nonzero statuses are failures and get 6.
int CSG_VerifyResult::GetSignerStatusIconType() const {
  switch (m_nCertStatus) {
    case 0:
      return SignerVerified() ? 3 : 1;
    case -2:
    case -4:
      return 1;
    default:
      return 6;
  }
}

QPixmap CSG_VerifyResult::GetSignerStatusIcon() const {
  return SG_GetDefaultIcon(GetSignerStatusIconType());
}

// SG_ResultFromFindings counts the statuses 1 and 3 against the signature. A status outside 0 to 3
// has no text, and the panel then shows an empty line.
QString CSG_VerifyResult::GetSealMaskStatusTitle() const {
  switch (m_nSealMaskStatus) {
    case 0:
      return QObject::tr("The seal mask is not supported.");
    case 1:
      return QObject::tr("The seal mask couldn't be extracted.");
    case 2:
      return QObject::tr("The seal mask is verified.");
    case 3:
      return QObject::tr("The seal mask is not verified.");
    default:
      return QString();
  }
}

int CSG_VerifyResult::GetSealMaskStatusIconType() const {
  switch (m_nSealMaskStatus) {
    // An unsupported seal mask is not held against the signature, so it shares the icon of a
    // verified one.
    case 0:
    case 2:
      return 3;
    case 1:
      return 1;
    default:
      return 6;
  }
}

QPixmap CSG_VerifyResult::GetSealMaskStatusIcon() const {
  return SG_GetDefaultIcon(GetSealMaskStatusIconType());
}

// Status 0 has no timestamp verdict to report, so the text names whose clock gave the signing
// time: the server if one was recorded, else the signer's computer.
QString CSG_VerifyResult::GetTimeStampTitle() const {
  switch (m_nTimeStampStatus) {
    case 2:
      return QObject::tr("The timestamp can't be verified.");
    case 1:
      return QObject::tr("The timestamp is verified.");
    case 0:
      // Both texts go into one arg call, which replaces %1 and %2 in a single pass. With chained
      // calls, a %2 inside the first text would be taken for a placeholder.
      if (!m_Server.IsEmpty())
        return QObject::tr("The signature time is on the clock of server: %1(%2)")
            .arg(TimeText(m_SignedTime), Wide(m_Server));
      return QObject::tr("The signature time is on the clock of signer computer: %1(%2)")
          .arg(TimeText(m_SignedTime), Wide(m_Host));
    default:
      return QString();
  }
}

// Mirrors GetTimeStampTitle case by case but puts time and address on lines of their own. A
// verified timestamp shows m_TimeStampTime, the stamp's time; without one it is m_SignedTime.
QString CSG_VerifyResult::GetTimeStampDetail() const {
  switch (m_nTimeStampStatus) {
    case 2:
      return QObject::tr("The timestamp can't be verified.");
    case 1:
      return QObject::tr("The timestamp is verified.") + kCrLf +
             QObject::tr("TimeStamp Time: %1").arg(TimeText(m_TimeStampTime));
    case 0:
      if (!m_Server.IsEmpty())
        return QObject::tr("The signature time is on the clock of server.") + kCrLf +
               QObject::tr("Server Time: %1").arg(TimeText(m_SignedTime)) + kCrLf +
               QObject::tr("Server Address: %1").arg(Wide(m_Server));
      return QObject::tr("The signature time is on the clock of signer computer.") + kCrLf +
             QObject::tr("Local Time: %1").arg(TimeText(m_SignedTime)) + kCrLf +
             QObject::tr("Client Host: %1").arg(Wide(m_Host));
    default:
      return QString();
  }
}

QString CSG_VerifyResult::GetSigningTimeNote() const {
  // Decided by m_nSigningTimeProven and not by the timestamp status. It matters because it tells
  // at which moment the certificate was judged: one that has expired since can still have been
  // good at a proven signing time.
  if (m_nSigningTimeProven)
    return QObject::tr(
        "The signing time is proven by the timestamp; the signer's certificate was checked at "
        "that time.");
  return QObject::tr(
      "The signing time is the signer's own claim; the signer's certificate was checked at the "
      "time of verification.");
}

QPixmap CSG_VerifyResult::GetTimeStampIcon() const {
  return SG_GetDefaultIcon(GetTimeStampIconType());
}

// Gathers remarks that do not change the verdict: first on the digest, then on why the certificate
// check failed. The list is empty when there is nothing to say.
QStringList CSG_VerifyResult::GetVerifierNotes() const {
  QStringList notes;
  // A refused digest or another named problem is already explained by GetModifiedStatusTitle, so
  // the SHA-1 remark is kept for signatures without one.
  if (m_nDigestNid == NID_sha1 && m_nSignatureProblem == SG_SIGPROBLEM_NONE)
    notes << QObject::tr(
        "The signature uses the SHA-1 digest: it is still accepted, but no longer considered "
        "strong.");
  // From here on the notes explain a certificate failure, which needs both a bad status and an
  // OpenSSL error code.
  if (m_nCertStatus == 0 || !m_nCertError) return notes;
  // OpenSSL counts depth from the signer's certificate at 0 upwards to its issuers. A negative
  // depth is treated as the signer's.
  QString where = m_nCertErrorDepth <= 0 ? QObject::tr("the Signer's certificate")
                                         : QObject::tr("an issuer's certificate");
  switch (m_nCertError) {
    case X509_V_ERR_EE_KEY_TOO_SMALL:
    case X509_V_ERR_CA_KEY_TOO_SMALL: {
      // The size can be given for the signer's own key alone, since no issuer certificate is
      // picked out here. The key belongs to the certificate and must not be freed. A 1024-bit RSA
      // key adds " (RSA, 1024 bits)"; without a key the sentence closes up with nothing in its
      // place.
      EVP_PKEY* key = m_pSigner && m_nCertError == X509_V_ERR_EE_KEY_TOO_SMALL
                          ? X509_get0_pubkey(m_pSigner)
                          : nullptr;
      QString size = key ? QObject::tr(" (%1, %2 bits)")
                               .arg(QString::fromLatin1(EVP_PKEY_get0_type_name(key)))
                               .arg(EVP_PKEY_get_bits(key))
                         : QString();
      notes << QObject::tr(
                   "The key of %1 is too weak%2: RSA and DSA keys need at least 2048 bits, "
                   "elliptic curves at least 224 bits.")
                   .arg(where, size);
      break;
    }
    case X509_V_ERR_APPLICATION_VERIFICATION:
      // The verdict's own refusal: a key that cannot sign safely.
      notes << QObject::tr(
                   "The key of %1 cannot vouch for anything: its RSA public exponent is below 3 "
                   "or even.")
                   .arg(where);
      break;
    case X509_V_ERR_CA_MD_TOO_WEAK:
      // `where` begins with a small letter for use inside a sentence; here it opens one, so "the
      // Signer's certificate" becomes "The Signer's certificate".
      notes << QObject::tr("%1 is signed with a digest that is too weak (SHA-1 or MD5).")
                   .arg(where.left(1).toUpper() + where.mid(1));
      break;
    case X509_V_ERR_INVALID_PURPOSE:
      notes << QObject::tr(
          "The Signer's certificate does not allow signing documents (its key usage or extended "
          "key usage).");
      break;
    default:
      // Codes without their own wording show OpenSSL's English text, a static string that is not
      // to be freed.
      notes << QObject::tr("Certificate check: %1 (%2).")
                   .arg(QString::fromLatin1(X509_verify_cert_error_string(m_nCertError)), where);
      break;
  }
  return notes;
}

// Gives 0 when the reader or the signer is missing. SG_CanClear relies on this to let users clear
// only their own signatures.
int CSG_VerifyResult::IsCurrentUserSigned(CRF_Reader* reader) const {
  if (!reader || !m_pSigner) return 0;
  return CRF_SealStore::IsCurrentUser(reader, m_pSigner) ? 1 : 0;
}

// On 0 the caller's `name` is left as it was, so the return value must be tested before the name
// is used.
int CSG_VerifyResult::GetMasterSignerName(vx_wstring& name, int withEmail) const {
  if (!m_pSigner) return 0;
  name = CRF_CertStore::GetCertName(m_pSigner, withEmail);
  return 1;
}

// The whole stored chain has to be trusted, not just the signer: the first certificate that fails
// settles the answer. The reader is handed on to the trust test unchecked.
int CSG_VerifyResult::CanTrustSigner(CRF_Reader* reader) const {
  if (!m_pSigner) return 0;
  for (int i = 0; i < m_SignerCertStore.GetCertCount(); ++i)
    if (!CRF_CertStore::CertCanTrust(reader, m_SignerCertStore.GetCert(i))) return 0;
  return 1;
}

// The name comes without the email part, and is empty when the result has no timestamp signer.
vx_wstring CSG_VerifyResult::GetTimeStampSigner() const {
  return m_pTimeStampSigner ? CRF_CertStore::GetCertName(m_pTimeStampSigner, 0) : vx_wstring();
}
