// The signature module "module_signature": the reader's digital
// signatures. It keeps, through its document event handler, one
// collection of signature fields per open document, registers the sign,
// review and certify tools and tells the form layer which fields the
// signatures lock.
#ifndef SG_MODULE_H
#define SG_MODULE_H

#include <QString>

#include <map>

#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_textpage.h"
#include "framework/reader/rf_module_commands.h"
#include "vx/vx_string.h"

class CRF_Reader;
class CRF_Widget;
class CSG_AnnotHandler;
class CSG_Module;
class CSG_SignatureField;
class CSG_Signatures;
class IRF_AnnotHandler;
class pdf_form_control;
struct SG_VALUEPARAM;

// The default format of review callouts.
struct SG_FormatInfo {
  vx_string sFontName = "Helvetica";
  float fFontSize = 11;
  unsigned int nTextColor = 0;
  unsigned int nBorderColor = 0;
  unsigned int nFillColor = 0xFFFFFF;
  int bNoFill = 1;
  int bBold = 0;
  int bItalic = 0;
};

// Opaque to this layer: the signed revisions of a document.
class CSG_PDFVersionMgr;

class CSG_EventHandler : public IRF_DocEventHandler {
 public:
  explicit CSG_EventHandler(CSG_Module* module);
  ~CSG_EventHandler() override;

  void OnDocDidOpen(CRF_Document* doc) override;
  void OnDocWillClose(CRF_Document* doc) override;
  void OnDocDidClose(CRF_Document* doc) override;
  void OnDocDidSave(CRF_Document* doc) override;
  void OnDocDidModify(CRF_Document* doc) override;

  CSG_Signatures* GetSignaturesForDocument(CRF_Document* doc) const;
  // The signed revisions of the document, loaded on first request under
  // the reader's signature lock; null without a parsed file.
  CSG_PDFVersionMgr* GetVersionsForDocument(CRF_Document* doc);
  void DropVersions(CRF_Document* doc);
  // 1 while the document's collection is being deleted and after, until
  // the document itself is gone.
  int DocumentIsClosed(CRF_Document* doc) const;
  CSG_AnnotHandler* GetAnnotHandler() const { return m_pAnnotHandler; }

 private:
  CSG_Module* m_pModule;
  // By document serial number: an address can come back for another
  // document, a serial number never does.
  std::map<quint64, CSG_Signatures*> m_SignatureMap;
  std::map<quint64, CSG_PDFVersionMgr*> m_VersionMap;
  // The handler of signature widgets and the reader's form-reset sink.
  CSG_AnnotHandler* m_pAnnotHandler = nullptr;
  quint64 m_nClosingSerial = 0;
};

// The module is also the page view's command taker (IRF_SignatureCommands):
// the view posts sign, certify and by-field commands and delivers them here.
class CSG_Module : public IRF_Module, public IRF_SignatureCommands {
 public:
  explicit CSG_Module(CRF_Reader* reader);
  ~CSG_Module() override;

  int Init();
  void Clean();
  vx_string GetModuleName() const override { return "module_signature"; }

  CRF_Reader* GetReader() const { return m_pReader; }
  CSG_EventHandler* GetEventHandler() const { return m_pEventHandler; }
  const SG_FormatInfo& GetFormatInfo() const { return m_FormatInfo; }
  // The module of a reader, or null.
  static CSG_Module* FromReader(CRF_Reader* reader);

  // ---- signing commands (SG_Commands.cpp): 1 when a signature was made
  int CreateSignature(CRF_PageView* view, CSG_SignatureField* field, SG_VALUEPARAM* request,
                      int appearance);
  int CertifyDocument(CRF_PageView* view);
  int AddCertifySignature(CRF_PageView* view, const pdf_rect& rect) override;
  int AddSignSignature(CRF_PageView* view, const pdf_rect& rect) override;
  int AddSignSignatureByField(CRF_PageView* view, CSG_SignatureField* field);
  // Signs a review of `control`'s field: a callout from `point` to the
  // text box `rect` (page space) around the text `quads`.
  int AddReviewSignature(CRF_PageView* view, const vx_gpoint& point, const pdf_rect& rect,
                         const pdf_form_control* control,
                         const vx_array_tmpl<tag_RectPointInfo>& quads) override;

  // ---- the page view's commands by widget
  // Signs the widget's signature field; 0 for a widget without an
  // unsigned signature field of this module.
  int AddSignSignatureByField(CRF_PageView* view, CRF_Annot* widget) override;
  int IsSimpleSignatureField(CRF_Annot* widget) override;

  // ---- whole-file states (SG_FileState.cpp): `set` declares the file not
  // applicable or void, false withdraws it; signed with the user's seal
  // opened by `password`, placed by the JSON `params` (empty: invisible).
  // 1 when the signature was made; 0 leaves the document as it was.
  int AddFileNASignature(CRF_PageView* view, bool set, const vx_wstring& reason,
                         const vx_string& password, const QString& params);
  int AddFileVoidSignature(CRF_PageView* view, bool set, const vx_wstring& reason,
                           const vx_string& password, const QString& params);

 private:
  // A new signature widget becomes the request's review callout.
  void MakeReviewCallout(CRF_Widget* widget, SG_VALUEPARAM* request);

  CRF_Reader* m_pReader;
  CSG_EventHandler* m_pEventHandler = nullptr;
  SG_FormatInfo m_FormatInfo;
};

// The tools' factories; null for a document of a reader without the module.
IRF_ToolHandler* CreateSignToolHandler(CRF_Document* doc);
IRF_ToolHandler* CreateReviewToolHandler(CRF_Document* doc);
IRF_ToolHandler* CreateCertifyToolHandler(CRF_Document* doc);

CSG_Module* RF_CreateSignatureModule(CRF_Reader* reader);
// Puts the signature module into the reader's module table (in place of
// its stand-in); readers made afterwards load it.
void SG_InstallModule();

#endif  // SG_MODULE_H
