// Verification of signature values: the checks shared by the module, its
// tools and its tests.
#ifndef SG_VERIFY_H
#define SG_VERIFY_H

#include <vector>

#include "Signature/SG_SignatureHandler.h"

class pdf_dictionary;
class vxi_stream_reader;

// 1 and the ranges when the value's ByteRange is [0 a b c] with
// 0 < a < b, its gap exactly this value's Contents and b + c the end of a
// revision (less trailing white space) within the file; else 0.
int SG_CheckByteRange(pdf_dictionary* value, vxi_stream_reader* file,
                      const std::vector<int>& revisionEnds, SG_SignedRanges& ranges);
// The result code from the handler's status, the modification check and
// the signer's and seal's statuses.
int SG_ResultFromFindings(int handlerStatus, int check, int certStatus, int sealStatus);
// Sets the collection's verify step and the values' result deleter.
void SG_InstallVerification();

#endif  // SG_VERIFY_H
