// What the signing commands check and show: the fields a signature's lock
// leaves unfilled, whether a field is signed, and the dialogs and message
// boxes the commands run (tests stand in for them).
#ifndef SG_COMMANDS_H
#define SG_COMMANDS_H

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class CRF_Document;
class CRF_Reader;
class CRF_PageView;
class CSG_Module;
class CSG_SignatureField;
class pdf_dictionary;
class pdf_form_field;
struct SG_VALUEPARAM;

// 1 when the field dictionary has a V whose Contents is a non-empty string
// and which has a ByteRange array.
int RF_IsSigned(pdf_dictionary* fieldDict);
// 1 when the field still needs a value; `doc` is not used.
int RF_IsFieldUnfilled(CRF_Document* doc, pdf_form_field* field);
int RF_HasUnfilledLockFields(CSG_SignatureField* field);
// Appends each covered unfilled field's name and its label (alternate name,
// else the name).
void RF_GetUnfilledLockFields(CSG_SignatureField* field, QStringList& names, QStringList& labels);
QStringList RF_GetQueriesByLockFields(CSG_SignatureField* field);

// The text of the unfilled-fields question: labels shown literally.
QString SG_UnfilledQuestion(const QString& head, const QStringList& labels);

enum SG_DialogKind : int { SG_DIALOG_SIGN = 0, SG_DIALOG_CERTIFY = 1 };

// What the commands show. Empty members use the real dialogs and boxes.
struct SG_CommandUI {
  // Runs the sign or certify dialog on the request; 1 when accepted.
  std::function<int(SG_DialogKind kind, SG_VALUEPARAM* request, CSG_Module* module)> runDialog;
  // A message box titled `title`; the button pressed.
  std::function<int(QMessageBox::Icon icon, const QString& title, const QString& text,
                    QMessageBox::StandardButtons buttons)>
      messageBox;
};
void SG_SetCommandUI(const SG_CommandUI& ui);

// A warning box titled "Prompt" with an OK button, its text shown as plain
// text: texts made from a file's values must not be read as markup. The
// caller deletes it.
QMessageBox* SG_MakePlainWarningBox(CRF_Reader* reader, const QString& text);
// Shows that box (or the command UI's stand-in); the button pressed.
int SG_ShowPlainWarning(CRF_Reader* reader, const QString& text);

// 1 when the document's certification (level 1 or 2) forbids a new
// signature field; the user is told so. Signing an existing field is not
// asked here.
int SG_RefusesNewSignatureField(CRF_Document* doc);

// The document's certify action reaches the module through this.
int SG_CertifyFromDocument(CRF_PageView* view);

#endif  // SG_COMMANDS_H
