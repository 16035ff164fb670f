// Signing: the request a command fills (SG_VALUEPARAM), the signer that
// turns a prepared signature value into a signed revision of the file
// (reserve, save, patch the byte range and the CMS signature in, reopen),
// what a failed signing puts back, and the private folder signed files are
// written to.
#ifndef SG_SIGN_H
#define SG_SIGN_H

#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <string>
#include <vector>

#include "Signature/rf_signaturepreview.h"
#include "framework/document/rf_textpage.h"
#include "framework/security/rf_openssl.h"
#include "pdf/pdf_datetime.h"
#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

class CRF_Document;
class CRF_PageView;
class CRF_Reader;
class CRF_Seal;
class CSG_Module;
class CSG_SignatureField;
class pdf_dictionary;
class pdf_form_control;
class pdf_form_field;
class pdf_object;
class vx_dib;

// One signing request, from the command through its dialog to
// CSG_Module::CreateSignature.
struct SG_VALUEPARAM {
  SG_VALUEPARAM();
  ~SG_VALUEPARAM();
  SG_VALUEPARAM(const SG_VALUEPARAM&) = delete;
  SG_VALUEPARAM& operator=(const SG_VALUEPARAM&) = delete;

  CRF_Document* pDocument = nullptr;
  int bCertify = 0;
  int bLockAll = 0;
  int nCertifyPermission = 0;
  CRF_Seal* pSeal = nullptr;
  int bSealAcquired = 0;
  vx_wstring wsReason;
  vx_dib* pReasonPic = nullptr;  // owned
  float fReasonDpiX = 300, fReasonDpiY = 300;
  RF_SignatureStyle* pStyle = nullptr;  // owned; null: invisible
  vx_dib* pSealPic = nullptr;           // owned: the style's seal picture
  pdf_datetime SignTime;
  pdf_rect Rect;
  vx_matrix PageMatrix;
  int bByField = 0;
  vx_wstring wsCertifyNumber;
  vx_gpoint CalloutPoint;
  const pdf_form_control* pReviewControl = nullptr;
  QString DateTimeFormat;
  vx_array_tmpl<tag_RectPointInfo> TextQuads;
  vx_string ReviewFieldType;
  vx_wstring wsReviewFieldValue;
  vx_wstring wsReviewValue;
  std::vector<vx_wstring> CodeListCodes;
  std::vector<vx_wstring> CodeListTitles;
  QList<QVariant> ReviewForms;
  pdf_form_field* pSignField = nullptr;
  int nFileAction = 0;

  // Replaces the handwritten reason (a copy of `picture`); null clears it.
  void SetReasonPicture(const QImage& picture, float dpiX, float dpiY);
  // Replaces the style with a copy of `style` whose pictures are the
  // request's own copies (the seal's picture, the handwritten reason).
  void SetStyle(const RF_SignatureStyle& style, const QImage& sealPicture);
};

// A 32-bit ARGB copy of the picture as the engine's bitmap; null for a
// null picture.
vx_dib* SG_DibFromImage(const QImage& image);

// The signed data over the SHA-256 digest of the byte ranges (taken in
// order as one message), as upper-case hexadecimal digits; 0 when it cannot
// be made. The seal's own signer unless a test stands in.
using SG_RangeSigner = std::function<int(const unsigned char* digest, std::string* hex)>;
// Reads `length` bytes at `offset` of the written file into `out`; 0 when
// they cannot be read.
using SG_ReadAt = std::function<int(unsigned offset, unsigned char* out, unsigned length)>;

// The chunk the signed ranges are read and hashed in: small enough to come
// from the heap the signer goes on using (a larger one is a mapping of its
// own, on top of what signing needs), large enough that reading costs few
// calls.
enum { SG_HASH_CHUNK = 64 << 10 };

// Patches the written value object whose bytes `object` holds, read from
// `objStart` of a file of `size` bytes: Contents "(" + `estimate` zeros +
// ")" becomes "<" + hex + zeros + ">", the 34-digit ByteRange placeholder
// the range followed by spaces. The ranges are read through `read` in
// chunks of at most `chunk` bytes. 1 when both placeholders were found
// whole and the signature fits (`object` then holds the bytes to write back
// at `objStart`); on 0 the reason is in `error`.
int SG_PatchObject(std::vector<unsigned char>* object, unsigned objStart, unsigned size,
                   unsigned estimate, const SG_ReadAt& read, unsigned chunk,
                   const SG_RangeSigner& signer, QString* error);

// The same on a whole file image, the value object at [objStart, objEnd);
// on 0 the image must not be kept.
int SG_PatchPlaceholders(unsigned char* buffer, unsigned size, unsigned objStart, unsigned objEnd,
                         unsigned estimate, const SG_RangeSigner& signer, QString* error);

// The same on the written file at `path`, read in chunks and patched in
// place (only the value object is written); on 0 the file must not be kept.
int SG_PatchFile(const QString& path, unsigned objStart, unsigned objEnd, unsigned estimate,
                 const SG_RangeSigner& signer, QString* error, unsigned chunk = SG_HASH_CHUNK);

// What a signing command changes in memory before the file is written, so
// that a signing that fails gives the document back as it was: the signature
// field's and widget's entries, every field's flags, SigFlags, Perms, the
// Info dictionary's RZBH and the modification records.
class SG_SignSnapshot {
 public:
  SG_SignSnapshot(CRF_Document* doc, CSG_SignatureField* field);
  ~SG_SignSnapshot();
  SG_SignSnapshot(const SG_SignSnapshot&) = delete;
  SG_SignSnapshot& operator=(const SG_SignSnapshot&) = delete;
  // Puts it all back; the field's prepared value is dropped.
  void Restore();

 private:
  struct entry {
    pdf_dictionary* dict;
    std::string key;
    pdf_object* value;  // a clone, or null when absent
  };
  void Keep(pdf_dictionary* dict, const char* key);

  CRF_Document* m_pDoc;
  CSG_SignatureField* m_pField;
  std::vector<entry> m_Entries;
  std::vector<std::pair<pdf_dictionary*, int>> m_FieldFlags;
  int m_nRecords = 0;
  int m_bHadInfo = 0;
  int m_bModified = 0;
  unsigned int m_dwPermissions = 0;
};

// Writes a signed revision of the field's document.
class CSG_SignatureSigner {
 public:
  CSG_SignatureSigner(CSG_Module* module, CSG_SignatureField* field);

  // Signs into `target` (a new private file); `fieldName` names a field the
  // command made for this signature, or null. 1 when the signed file was
  // written and reopened; 0 and nothing reopened, uploaded or announced
  // otherwise (the caller puts the document back).
  int Sign(const wchar_t* target, const wchar_t* fieldName, pdf_datetime& time);
  // The save's callback: patches the written file before it takes the
  // target's place; 0 stops the save.
  static int OnSaving(CRF_Document* doc, const wchar_t* path, void* pThis);
  int Serialize(const wchar_t* path);

  // Tests stand in for the seal's signer.
  static void SetRangeSignerForTests(SG_RangeSigner signer);
  // The time-stamp authority in place of the application's settings
  // (null: the settings again).
  static void SetTimeStampServer(const RF_TimeStampServer* server);
  const QString& GetError() const { return m_Error; }

 private:
  CSG_Module* m_pModule;
  CSG_SignatureField* m_pField;
  CRF_Document* m_pDoc;
  uint32_t m_nObjNum = 0;
  unsigned m_cbEstimate = 20480;
  QString m_Error;
};

// The reserved size of Contents in hexadecimal digits.
enum { SG_SIGNATURE_ESTIMATE = 20480 };

// The per-user private folder (0700) signed files go to; empty when it
// cannot be had safely (not ours, not a folder, other modes).
QString SG_PrivateSignFolder();
// A new empty file (0600) in that folder; empty on failure.
QString SG_NewSignTarget();
// Removes the signed file a document was opened from, once it closes, and
// the folder when it is left empty.
void SG_TrackSignedFile(CRF_Document* doc, const QString& path);
void SG_OnDocumentClosed(CRF_Document* doc);
void SG_RemoveSignFile(const QString& path);

// A compact JSON object with its keys in byte order, texts as UTF-8.
QByteArray SG_CompactJson(const QVariantMap& map);

#endif  // SG_SIGN_H
