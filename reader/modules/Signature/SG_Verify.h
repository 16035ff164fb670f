// Verification of signature values: the checks shared by the module, its
// tools and its tests.
#ifndef SG_VERIFY_H
#define SG_VERIFY_H

#include <stdint.h>

#include <string>
#include <vector>

#include "Signature/SG_SignatureHandler.h"
#include "vx/vx_string.h"

class CSG_Module;
class CSG_SignatureV;
class CSG_Signatures;
class CSG_VerifyResult;
class QString;
class QStringList;
class pdf_dictionary;
class vxi_stream_reader;

// Verifies the value: the handler of its SubFilter over its validated byte
// ranges, then the changes after it. Keeps the result as the value's last
// and returns its code (0-8).
int SG_Verify(CSG_SignatureV* value, CSG_Module* module, int onlineCheck);
// The value's last result; null before the first verification.
CSG_VerifyResult* SG_GetLastCheckedResult(const CSG_SignatureV* value);
// 1 when the current user may clear the signature: the newest of the
// document, signed by that user.
int SG_CanClear(const CSG_SignatureV* value);
// The signature panel's title (empty before verification) and its four
// detail lines, then what the verification noted (a weak digest, why the
// signer's certificate failed).
QString SG_GetValidityTitleForPanel(const CSG_SignatureV* value);
void SG_GetValidityDetailForPanel(const CSG_SignatureV* value, QStringList& lines);
// The revision-attack check over the signed bytes: 1 found, 0 none, -1
// the gap holds objects or the bytes do not parse.
int SG_LeckDetect(CSG_SignatureV* value);

// 1 and the ranges when the value's ByteRange is [0 a b c] with
// 0 < a < b, its gap exactly this value's Contents and b + c the end of a
// revision (less trailing white space) within the file; else 0.
int SG_CheckByteRange(pdf_dictionary* value, vxi_stream_reader* file,
                      const std::vector<int>& revisionEnds, SG_SignedRanges& ranges);
// The result code from the handler's status, the modification check and
// the signer's and seal's statuses.
int SG_ResultFromFindings(int handlerStatus, int check, int certStatus, int sealStatus);
// A signature that closed a revision of the file and whose field the
// document as it is now no longer has, because a later update put another
// catalog or other pages in place of the signed ones: a change its signer
// never allowed, so it reads altered.
struct SG_RemovedSignature {
  vx_wstring name;
  uint32_t fieldObjNum = 0;
  uint32_t valueObjNum = 0;
  int revisionLength = 0;
  int result = 1;  // SG_RESULT_ALTERED
};
// Every such signature of the collection's document, oldest first. A
// field dropped from the same catalog and pages (what clearing the newest
// signature does) is not listed: the other signatures' checks judge it.
std::vector<SG_RemovedSignature> SG_FindRemovedSignatures(CSG_Signatures* signatures);
// The value dictionary's own entries as the revision the signature covers
// holds them: those bytes are signed, whatever a later update wrote over
// the object. `changed` names the entries (Reason, Name, M, Location,
// ContactInfo) whose value in the file as it is now differs.
struct SG_SignedValueInfo {
  vx_wstring reason, name, location, contactInfo, time;
  std::vector<std::string> changed;
};
// 1 with the signed revision's entries; 0 with the current ones when no
// signed revision holds the value (an unsigned value, a range that ends at
// no revision's end).
int SG_GetSignedValueInfo(const CSG_SignatureV* value, SG_SignedValueInfo& info);
// Sets the collection's verify step.
void SG_InstallVerification();

#endif  // SG_VERIFY_H
