// Clearing a signature: the records of what goes, the removal of the value
// (or of a placeholder field), the upload and the "signatureCleared" event.
// One routine serves the widget's menu, a form reset and the signatures
// panel.
#ifndef SG_CLEAR_H
#define SG_CLEAR_H

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

#include "vx/vx_string.h"

class CRF_ModifyRecords;
class CSG_Module;
class CSG_SignatureField;
class CSG_Signatures;
class QWidget;
struct RF_ModifyParams;

// How the clearing came about: the user's choice removes a newly added
// field; a form reset only clears its value.
enum SG_ClearOrigin : int { SG_CLEAR_BY_USER = 0, SG_CLEAR_BY_RESET = 1 };

// Asks the user for the reason with the clear dialog; 1 with the reason,
// 0 when cancelled.
int SG_AskClearReason(CSG_Module* module, QWidget* parent, vx_wstring& reason);
// Tests and tools answer in place of the dialog.
typedef std::function<int(vx_wstring& reason)> SG_ClearReasonAsker;
void SG_SetClearReasonAsker(SG_ClearReasonAsker asker);

// Clears the field's signature with that reason. The rights are checked
// again here: 0, nothing changed, when the current user may not clear it.
int SG_ClearSignature(CSG_Module* module, CSG_SignatureField* field, const vx_wstring& reason,
                      SG_ClearOrigin origin);
// The menu's and the panel's way: asks for the reason, then clears.
int SG_ClearSignatureByUser(CSG_Module* module, CSG_SignatureField* field, QWidget* parent);
// The signed fields the current user may clear, newest first; values never
// verified are verified (offline) first.
std::vector<CSG_SignatureField*> SG_ClearableSignatures(CSG_Module* module,
                                                        CSG_Signatures* signatures);

// The records of clearing the field: one per reviewed entry of a review,
// else one for the signature itself. What the signature held becomes the
// old value and what was there before it the new one.
void SG_BuildClearRecords(CSG_SignatureField* field, const RF_ModifyParams& params,
                          const vx_string& now, CRF_ModifyRecords& records);
// The "signatureCleared" argument: compact JSON, keys in byte order.
QByteArray SG_ClearingJson(const QVariantMap& members);
// The upload address with the serial number as a query value of its own.
QString SG_UploadAddress(const vx_wstring& address, const vx_string& serial);

#endif  // SG_CLEAR_H
