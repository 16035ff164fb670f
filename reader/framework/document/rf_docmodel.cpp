/*
 * Builds a document around a parser, ties it to its host, views, pages, handlers and form layer,
 * and writes it back to disk. The opening routes differ in where the bytes come from, then load
 * the parser, which the document owns from then on, and announce the document to the host. Saving
 * first makes sure the source bytes are still sound, adds a version of the pending modification
 * records, writes a temporary file, renames it over the target, and in the routes that keep the
 * document on that file parses it again. Queued work carries a serial number instead of a pointer,
 * so it does nothing once the document is closed. The modified, upload and typing flags together
 * decide what the host shows in the title.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <atomic>

#include <memory>
#include <set>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QUuid>

#include "framework/base/rf_app_services.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_action_handler.h"
#include "framework/document/rf_doc_changes.h"
#include "framework/document/rf_docmodel.h"

#include "framework/document/rf_jsruntime.h"
#include "framework/document/rf_modrecords.h"
#include "framework/document/rf_signedversion.h"
#include "framework/document/rf_source_file.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_link.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_sigfield.h"
#include "vx/vx_stream.h"

namespace {

// Open documents by serial number, so that work posted for a document finds
// it only while it is open (a closed document's address may be reused).
QHash<quint64, CRF_Document*>& LiveDocuments() {
  // Built at the first call, so the map exists whenever the first document registers. It has no
  // lock: documents are created, looked up and destroyed on one thread.
  static QHash<quint64, CRF_Document*> documents;
  return documents;
}
// Counts from 1 and is never set back, so a lookup of serial 0 finds no document and a closed
// document's number is not given out again.
quint64 g_NextSerial = 1;

}  // namespace

// Makes an empty shell: there is no parser and no PDF until Load, and all permission bits stand
// until Load reads the real ones. m_bInitialized starts at 0, which keeps SetModified from
// notifying the host or marking the change as the user's while the document is still being set up.
CRF_Document::CRF_Document(IRF_DocumentHost* reader, int design)
    : CRF_Undo(reader),
      m_pFrame(nullptr),
      m_bWebURL(0),
      m_bTempFile(0),
      m_bShowAnnots(1),
      m_bUserModified(0),
      m_bAnnotModified(0),
      m_bUploadNeeded(0),
      m_bDesign(design),
      m_bControlSelection(0),
      m_pReader(reader),
      m_pParser(nullptr),
      m_pPDFDoc(nullptr),
      m_nOpenType(RF_OPEN_LOCAL),
      m_pParentDoc(nullptr),
      m_pFSDict(nullptr),
      m_dwPermissions(0xFFFFFFFFu),
      m_pCurrentDocView(nullptr),
      m_pCurrentToolHandler(nullptr),
      m_pCurrentAnnot(nullptr),
      m_pMouseOverAnnot(nullptr),
      m_pMouseOverPageView(nullptr),
      m_bPageViewCaptured(0),
      m_bModified(0),
      m_bInitialized(0),
      m_bIncrementalSave(1),
      m_bClosing(0),
      m_pJSRuntime(nullptr),
      m_nSerial(g_NextSerial++),
      m_pModifyRecords(nullptr),
      m_bSignedVersion(0),
      m_pFieldValueStateHook(nullptr),
      m_pFormLayer(nullptr) {
  // The services may be absent, and then the records start without strong audit.
  IRF_AppServices* app = RF_GetAppServices();
  m_pModifyRecords = new CRF_ModifyRecords(app && app->IsStrongAudit());
  // Registered last, once the members are set, so FromSerial does not hand out a half-built
  // document.
  LiveDocuments().insert(m_nSerial, this);
}

// The order of the teardown matters: whatever points into something else goes before the thing it
// points into. So the tool is deactivated first, then come the views, the pages, the form layer,
// the handlers, the scripts, and at the end the parser.
CRF_Document::~CRF_Document() {
  // From here queued requests for this document find nothing, even though the object still exists
  // for the rest of the teardown.
  LiveDocuments().remove(m_nSerial);
  RF_ForgetDocumentChanges(this);
  // Callbacks during the teardown look at this flag: GetJSRuntime makes no new runtime, and focus
  // requests return at once. CloseDocument has set it already, but a document that failed to load
  // is deleted directly.
  m_bClosing = 1;
  m_wsPendingFocusField.Empty();
  m_pCurrentAnnot = nullptr;
  m_pMouseOverAnnot = nullptr;
  m_pMouseOverPageView = nullptr;
  // The tool hears of its end while pages and views still exist, since it may have to drop what it
  // holds in them.
  if (m_pCurrentToolHandler) m_pCurrentToolHandler->OnDeactivate();
  m_pCurrentToolHandler = nullptr;
  // Views outlive their document: their rendering stops here.
  for (int i = 0; i < m_DocViewArray.GetSize(); i++) m_DocViewArray[i]->OnDocumentClosing();
  // Slots of pages nobody asked for hold null, which delete accepts.
  for (int i = 0; i < m_PageArray.GetSize(); i++) delete m_PageArray[i];
  m_PageArray.RemoveAll();
  // After the pages: their widgets tell the form layer as they go.
  SetFieldValueStateHook(nullptr);
  delete m_pFormLayer;
  m_pFormLayer = nullptr;
  // Waits until the pages are gone, because their annotations point at the handlers deleted here.
  ClearMessageHandlers();
  ClearUndo();
  // A runtime is given back to the factory that made it and is not deleted directly.
  if (m_pJSRuntime) {
    IRF_DocumentServices* services = RF_GetDocumentServices();
    IRF_JSRuntimeFactory* factory = services ? services->GetJSRuntimeFactory() : nullptr;
    if (factory) factory->DeleteJSRuntime(m_pJSRuntime);
    m_pJSRuntime = nullptr;
  }
  // The parser supplied m_pPDFDoc, which is not deleted separately, so it outlasts everything
  // above that works on the PDF.
  delete m_pParser;
  delete m_pModifyRecords;
}

// Gives null for a document that is closed or in its destructor. Look the serial up again each
// time instead of keeping the pointer across queued work.
CRF_Document* CRF_Document::FromSerial(quint64 serial) {
  return LiveDocuments().value(serial, nullptr);
}

// Takes ownership of the parser at once, even when it then fails: the destructor deletes it, so a
// caller that gets 0 deletes the document and leaves the parser alone.
int CRF_Document::Load(pdf_parser* parser) {
  m_pParser = parser;
  m_pPDFDoc = parser->GetDocument();
  if (!m_pPDFDoc) return 0;
  // The permission bits mean something only in an encrypted file; without an Encrypt dictionary
  // everything is allowed.
  m_dwPermissions = parser->GetEncryptDict() ? parser->GetPermissions() : 0xFFFFFFFFu;
  int count = m_pPDFDoc->GetPageCount();
  // Only the slots are made here. A file of 12 pages gets 12 of them, and GetPage builds a page
  // when it is first asked for.
  if (count < 0 || !m_PageArray.SetSize(count)) return 0;
  return 1;
}

// The common end of the Parse methods that open a document in its own right. The parser must have
// parsed successfully and belongs to the document from here, also on failure.
CRF_Document* CRF_Document::Open(IRF_DocumentHost* reader, pdf_parser* parser, int type,
                                 const vx_wstring& path) {
  CRF_Document* doc = new CRF_Document(reader);
  if (!doc->Load(parser)) {
    delete doc;
    return nullptr;
  }
  // Type and path are set before the host is called, so its callbacks already see them.
  doc->m_nOpenType = type;
  doc->m_wsFilePath = path;
  if (reader) {
    // The host may prepare in the first call, the handlers are in place before the document is
    // listed, and the last call comes when both are done.
    reader->OnDocWillOpen(doc);
    reader->InstallMessageHandlers(doc);
    reader->AddDocument(doc);
    reader->OnDocDidOpen(doc);
  }
  return doc;
}

CRF_Document* CRF_Document::ParseFile(IRF_DocumentHost* reader, const wchar_t* path, int type,
                                      const char* password) {
  // A null or empty path is refused before a parser is made.
  if (!path || !*path) return nullptr;
  pdf_parser* parser = new pdf_parser;
  // Null means that no password is given; an empty string is still passed on. It has to be set
  // before parsing, which is when the file is decrypted.
  if (password) parser->SetPassword(password);
  // Read through a private copy of the file, so that another program's
  // change to it never leaves the document without its own bytes.
  CRF_SourceFile* source = CRF_SourceFile::Open(path);
  int result = source ? parser->StartParse(source, 0, 1) : PDFPARSE_ERROR_FILE;
  // A source that could not be opened arrives here as a file error, so both failures share one way
  // out. No document exists yet, so the parser is deleted here.
  if (result != PDFPARSE_ERROR_SUCCESS) {
    RF_Log(RF_LOG_READER, "ParseFile: the file does not open (error %d)", result);
    delete parser;
    return nullptr;
  }
  CRF_Document* doc = Open(reader, parser, type, vx_wstring(path));
  if (doc) {
    // Stamps the file as it was opened; CheckFileOnDisk later compares the file on disk with this
    // stamp before a save.
    doc->NoteFileOnDisk();
    // A save that ended before its rename (a kill, a power cut) left its
    // hidden temporary beside the file: the file itself is whole.
    const int removed = RF_RemoveStaleSaveTemps(RF_SaveTarget(RF_VXWS2QString(path)));
    // The search ran only after the file had opened, so leftovers stay where they are when the
    // file itself cannot be read.
    if (removed > 0)
      RF_Log(RF_LOG_READER, "ParseFile: %d unfinished save file(s) beside the file removed",
             removed);
  }
  return doc;
}

// Makes no copy of its own before parsing; ParseOwnedMemory is the variant for bytes that may go
// away after the call. The document has no path, so Save refuses it until SaveToNewFile gives it
// one.
CRF_Document* CRF_Document::ParseMemory(IRF_DocumentHost* reader, const void* data, int size,
                                        int type) {
  if (!data || size <= 0) return nullptr;
  pdf_parser* parser = new pdf_parser;
  int result = parser->StartParse((const unsigned char*)data, (unsigned)size);
  if (result != PDFPARSE_ERROR_SUCCESS) {
    RF_Log(RF_LOG_READER, "ParseMemory: the data does not open (error %d)", result);
    delete parser;
    return nullptr;
  }
  return Open(reader, parser, type, vx_wstring());
}

// A null stream is the one case where nothing is taken over; otherwise the caller must not touch
// the stream again, even when null comes back.
CRF_Document* CRF_Document::ParseStream(IRF_DocumentHost* reader, vxi_stream_reader* stream,
                                        int type) {
  if (!stream) return nullptr;
  pdf_parser* parser = new pdf_parser;
  // The parser owns the stream from here, whatever the outcome.
  int result = parser->StartParse(stream, 0, 1);
  if (result != PDFPARSE_ERROR_SUCCESS) {
    RF_Log(RF_LOG_READER, "ParseStream: the stream does not open (error %d)", result);
    delete parser;
    return nullptr;
  }
  return Open(reader, parser, type, vx_wstring());
}

// Copies the bytes first, so the document does not depend on the caller's array. The copy passes
// from this method to the stream and then to the parser, and each failure below frees it through
// whoever holds it at that moment.
CRF_Document* CRF_Document::ParseOwnedMemory(IRF_DocumentHost* reader, const QByteArray& data,
                                             int type) {
  if (data.isEmpty()) return nullptr;
  // The buffer has to come from this allocator, as it is released with VX_FreeMemory.
  unsigned char* bytes = static_cast<unsigned char*>(VX_AllocMemory(data.size()));
  if (!bytes) return nullptr;
  memcpy(bytes, data.constData(), data.size());
  vxi_stream_reader* input = vxi_stream_reader::CreateMemoryStreamReader(bytes, data.size(), 1);
  // Without a stream the buffer still belongs to this method; once the stream exists it must not
  // be freed here.
  if (!input) {
    VX_FreeMemory(bytes);
    return nullptr;
  }
  pdf_parser* parser = new pdf_parser;
  int result = parser->StartParse(input, 0, 1);
  if (result != PDFPARSE_ERROR_SUCCESS) {
    RF_Log(RF_LOG_READER, "ParseOwnedMemory: the data does not open (error %d)", result);
    delete parser;
    return nullptr;
  }
  return Open(reader, parser, type, vx_wstring());
}

// Takes over the data in every outcome, so callers neither free nor reuse it after the call. The
// buffer must come from VX_AllocMemory. The parent may be null, and then no file key is passed on.
CRF_Document* CRF_Document::OpenOwnedBytes(IRF_DocumentHost* reader, unsigned char* data,
                                           uint32_t size, CRF_Document* parent,
                                           unsigned int permissions) {
  vxi_stream_reader* input = vxi_stream_reader::CreateMemoryStreamReader(data, size, 1);
  if (!input) {
    VX_FreeMemory(data);
    return nullptr;
  }
  pdf_parser* parser = new pdf_parser;
  // The parent's password is long wiped; an encrypted version opens with
  // the file key the parent derived from it.
  if (parent && parent->m_pParser) parser->UseFileKeyOf(parent->m_pParser);
  int result = parser->StartParse(input, 0, 1);
  if (result != PDFPARSE_ERROR_SUCCESS) {
    RF_Log(RF_LOG_READER, "A version of the document does not open (error %d)", result);
    delete parser;
    return nullptr;
  }
  CRF_Document* doc = new CRF_Document(reader);
  if (!doc->Load(parser)) {
    delete doc;
    return nullptr;
  }
  // Parent and permissions are in place before the host hears of the document. The permissions are
  // assigned directly, replacing what Load read, because a change notice makes no sense for a
  // document the host does not know yet.
  doc->m_pParentDoc = parent;
  doc->m_dwPermissions = permissions;
  if (reader) {
    reader->OnDocWillOpen(doc);
    reader->InstallMessageHandlers(doc);
    reader->AddDocument(doc);
    reader->OnDocDidOpen(doc);
  }
  return doc;
}

// A signed revision is the beginning of the parent's file: an incremental save appends, so the
// first length bytes are the file as it was when signed. These bytes are copied and opened as a
// document of their own.
CRF_Document* CRF_Document::ParseSignedVersion(IRF_DocumentHost* reader, CRF_Document* document,
                                               uint32_t length) {
  pdf_parser* parser = document ? document->GetParser() : nullptr;
  vxi_stream_reader* file = parser ? parser->GetFileAccess() : nullptr;
  // A parent without a stream, an empty revision and one longer than the file are all refused. The
  // sizes are compared as 64-bit values, so a large unsigned length does not turn negative in this
  // test.
  if (!file || length == 0 || (int64_t)length > (int64_t)file->GetSize()) return nullptr;
  unsigned char* bytes = static_cast<unsigned char*>(VX_AllocMemory(length));
  if (!bytes) return nullptr;
  if (!file->ReadAt(0, bytes, (int)length)) {
    VX_FreeMemory(bytes);
    return nullptr;
  }
  // Opened with all bits set, then narrowed below. If the parent allows everything, 0xFFFFFFFF &
  // ~0x528 leaves 0xFFFFFAD7. That differs from the starting value, so SetPermissions does not
  // return early and the host is told.
  CRF_Document* doc = OpenOwnedBytes(reader, bytes, length, document, 0xFFFFFFFFu);
  if (!doc) return nullptr;
  doc->m_bSignedVersion = 1;
  // A signed revision is for reading: it keeps only what its parent allows
  // and never modifying, annotating, filling or assembling.
  doc->SetPermissions(doc->m_dwPermissions & document->GetPermissions() & ~0x528u);
  return doc;
}

// Also notes which signature the revision belongs to, so that GetSignedVersion can find it again.
// The parent is kept by serial, because it may close before this document does.
CRF_Document* CRF_Document::ParseSignedVersion(IRF_DocumentHost* reader, CRF_Document* document,
                                               const IRF_SignedVersion* version) {
  if (!version || !document) return nullptr;
  CRF_Document* doc = ParseSignedVersion(reader, document, version->GetRevisionLength());
  if (!doc) return nullptr;
  doc->m_nSignedParentSerial = document->GetSerial();
  doc->m_nSignedLength = version->GetRevisionLength();
  doc->m_nSignedFieldObjNum = version->GetSignatureFieldObjNum();
  doc->m_nSignedValueObjNum = version->GetSignatureValueObjNum();
  return doc;
}

// Looks the version up afresh at each call and keeps no pointer to it, since the parent may have
// been closed or saved in the meantime. If the revision was opened at 5000 bytes and the same
// signature now closes 5200, the lengths differ and the result is null.
IRF_SignedVersion* CRF_Document::GetSignedVersion() const {
  if (!m_bSignedVersion || !m_nSignedFieldObjNum) return nullptr;
  IRF_SignedVersionProvider* provider = RF_GetSignedVersionProvider();
  CRF_Document* parent = FromSerial(m_nSignedParentSerial);
  if (!provider || !parent) return nullptr;
  IRF_SignedVersion* version =
      provider->FindSignedVersion(parent, m_nSignedFieldObjNum, m_nSignedValueObjNum);
  // The parent saved since: the same signature closes the same bytes, or
  // this document no longer shows that revision.
  return version && version->GetRevisionLength() == m_nSignedLength ? version : nullptr;
}

// Writes the source with its unsaved changes into memory and opens the result as a separate
// document, so later edits to one do not reach the other. The source becomes the parent, which
// also lets an encrypted copy open with its file key.
CRF_Document* CRF_Document::ParseCopyedVersion(IRF_DocumentHost* reader, CRF_Document* source) {
  if (!source || !source->m_pPDFDoc) return nullptr;
  vx_memory_streamwriter out;
  pdf_creator creator(source->m_pPDFDoc);
  // Incremental: the source's bytes and its changes, so every object keeps
  // its number.
  uint32_t flags = source->m_pParser ? PDFCREATE_INCREMENTAL : 0;
  if (!creator.Create(&out, flags) || out.GetSize() <= 0) return nullptr;
  uint32_t size = (uint32_t)out.GetSize();
  // The writer keeps its own buffer and frees it on return, so the new document needs a copy it
  // can own.
  unsigned char* bytes = static_cast<unsigned char*>(VX_AllocMemory(size));
  if (!bytes) return nullptr;
  memcpy(bytes, out.GetBuffer(), size);
  return OpenOwnedBytes(reader, bytes, size, source, source->GetPermissions());
}

// Closes and deletes the document; the caller's pointer is dead afterwards.
void CRF_Document::CloseDocument(IRF_DocumentHost* reader, CRF_Document* document) {
  if (!document) return;
  if (reader) reader->OnDocWillClose(document);
  // Set between the two notices: the first still finds a working document, while the later ones
  // can no longer start scripts or move the focus in it.
  document->m_bClosing = 1;
  if (reader) {
    reader->RemoveDocument(document);
    reader->OnDocDidClose(document);
  }
  delete document;
}

// The XFA key in the AcroForm dictionary separates XFA from plain PDF, and NeedsRendering in the
// catalog then separates dynamic from static. NeedsRendering without XFA still counts as plain
// PDF.
int CRF_Document::GetDocumentType() const {
  pdf_dictionary* root = m_pPDFDoc ? m_pPDFDoc->GetRoot() : nullptr;
  pdf_dictionary* acroform = root ? root->GetDict("AcroForm") : nullptr;
  if (!acroform || !acroform->KeyExist("XFA")) return RF_DOCTYPE_PDF;
  return root->GetBoolean("NeedsRendering") ? RF_DOCTYPE_XFA_DYNAMIC : RF_DOCTYPE_XFA_STATIC;
}

// A redirect path, while set, stands in for the document's own path. The result refers to a
// member, so copy it before calling something that changes the paths.
const vx_wstring& CRF_Document::GetFilePath() const {
  return m_wsRedirectPath.IsEmpty() ? m_wsFilePath : m_wsRedirectPath;
}

int CRF_Document::IsEncrypted() const { return m_pParser && m_pParser->GetEncryptDict(); }

namespace {

// Field trees come from files: each dictionary is looked at once, so a
// Kids array that lists a node twice (or its own ancestor) costs nothing.
int AnySigned(pdf_dictionary* field, int depth, std::set<const pdf_dictionary*>& seen) {
  // The insert fails for a dictionary already seen, which ends loops. The top fields count as
  // depth 0, so nodes at depth 32 are still read and those at 33 are not.
  if (!field || depth > 32 || !seen.insert(field).second) return 0;
  // Looks at the node's own FT entry. A node that is not a signed signature is not the end of the
  // search: its Kids are searched as well.
  if (field->GetString("FT") == "Sig" && pdf_signature_field(field).IsSigned()) return 1;
  pdf_array* kids = field->GetArray("Kids");
  for (int i = 0; kids && i < kids->GetCount(); i++) {
    if (AnySigned(kids->GetDict(i), depth + 1, seen)) return 1;
  }
  return 0;
}

}  // namespace

int CRF_Document::HasSignedSignature() const {
  pdf_dictionary* root = m_pPDFDoc ? m_pPDFDoc->GetRoot() : nullptr;
  pdf_dictionary* form = root ? root->GetDict("AcroForm") : nullptr;
  pdf_array* fields = form ? form->GetArray("Fields") : nullptr;
  // One set serves all top-level fields, so a subtree reachable from two of them is walked once.
  std::set<const pdf_dictionary*> seen;
  for (int i = 0; fields && i < fields->GetCount(); i++) {
    if (AnySigned(fields->GetDict(i), 0, seen)) return 1;
  }
  return 0;
}

// Gives 0 for a document without certification, 1 when it forbids any change, 2 when it allows
// filling and signing, and 3 for the remaining, wider permission. The callers below compare these
// numbers directly.
int CRF_Document::CertifyLevel() const {
  vx_wstring name, rzbh;
  vx_string time;
  unsigned int mask = 0;
  if (!PDF_GetCertifyInformation(m_pPDFDoc, name, rzbh, time, mask)) return 0;
  if ((int)mask == PDF_SIGPERM_NOCHANGE) return 1;
  if ((int)mask == PDF_SIGPERM_FILLSIGN) return 2;
  return 3;
}

// Signing an existing field needs either the annotating or the filling permission. Of the
// certification levels only 1 refuses it: 0, 2 and 3 pass.
int CRF_Document::CanFillSign() const {
  if (!m_pPDFDoc || !m_bInitialized || !m_pReader || !m_pReader->IsSignPermissionOn()) return 0;
  if (GetDocumentType() == RF_DOCTYPE_XFA_DYNAMIC || IsEncrypted()) return 0;
  if (!(m_dwPermissions & (RF_PERM_ANNOTATE | RF_PERM_FILLFORM))) return 0;
  int level = CertifyLevel();
  return level == 0 || level >= 2 ? 1 : 0;
}

// Stricter than CanFillSign: the annotating permission is required, signed revisions are excluded,
// and level 2 refuses as well, since it covers filling and signing but not new annotations. Levels
// 0 and 3 pass.
int CRF_Document::CanAnnotSign() const {
  if (!m_pPDFDoc || !m_bInitialized || !m_pReader || !m_pReader->IsSignPermissionOn()) return 0;
  if (m_bSignedVersion || IsEncrypted() || !(m_dwPermissions & RF_PERM_ANNOTATE)) return 0;
  int level = CertifyLevel();
  return level == 0 || level == 3 ? 1 : 0;
}

// In PDF a certification has to be the first signature, so a single signed field rules it out,
// whatever its kind.
int CRF_Document::CanCertify() const {
  if (!m_pPDFDoc || !m_bInitialized || !m_pReader || !m_pReader->IsSignPermissionOn()) return 0;
  if (m_bSignedVersion || IsEncrypted() || !(m_dwPermissions & RF_PERM_ANNOTATE)) return 0;
  return HasSignedSignature() ? 0 : 1;
}

int CRF_Document::IsFileReadOnly() const {
  return m_pPDFDoc && m_pPDFDoc->GetFileStatus() != PDF_FILESTATUS_NORMAL;
}

int CRF_Document::IsFileNA() const { return m_pPDFDoc && m_pPDFDoc->IsFileNA(); }

int CRF_Document::IsFileVoid() const { return m_pPDFDoc && m_pPDFDoc->IsFileVoid(); }

void CRF_Document::RefreshSignaturesNaviga() {
  for (int i = 0; i < m_DocViewArray.GetSize(); i++) m_DocViewArray[i]->ReloadSignaturesNaviga(0);
}

// Setting the same value again tells the host nothing, so callers need not compare first.
void CRF_Document::SetPermissions(unsigned int permissions) {
  if (permissions == m_dwPermissions) return;
  m_dwPermissions = permissions;
  if (m_pReader) m_pReader->OnDocPermissionsDidChange(this);
}

// Builds the page at its first use and keeps it in the array, which owns it. An index out of range
// gives null; a valid one fills an empty slot, including one left by OnPageInserted.
CRF_Page* CRF_Document::GetPage(int index) {
  if (index < 0 || index >= m_PageArray.GetSize()) return nullptr;
  if (!m_PageArray[index]) m_PageArray[index] = new CRF_Page(this, index);
  return m_PageArray[index];
}

// Parses again into the parser the document already has, so m_pPDFDoc and the page objects are
// kept. The second argument to StartParse is 1 here and 0 where a file is first opened.
bool CRF_Document::ReadBack(const wchar_t* path) {
  if (!m_pParser || !path) return false;
  CRF_SourceFile* source = CRF_SourceFile::Open(path);
  const bool ok = source && m_pParser->StartParse(source, 1, 1) == PDFPARSE_ERROR_SUCCESS;
  // Dropped even when the parse fails: what was cached came from the earlier state of the parser
  // and may no longer fit it.
  DropAppearanceCaches();
  // What the document reads is its file as it stands now.
  if (ok && path && GetFilePath() == vx_wstring(path)) NoteFileOnDisk();
  // A path other than the document's own, such as the temporary one in MoveToLocalFile, leaves the
  // stamp alone; that caller notes the file itself.
  return ok;
}

void CRF_Document::NoteFileOnDisk() {
  const vx_wstring& path = GetFilePath();
  // A document without a path gets a blank stamp, so an old one is not compared with a file it
  // never stood for.
  m_DiskStamp = path.IsEmpty() ? RF_FileStamp() : RF_ReadFileStamp(RF_VXWS2QString(path.c_str()));
}

// Used when the document's content comes from a kept copy and not from its own file. If the copy
// begins with the bytes of the file, the file is the base the copy was built on and can be stamped
// as known; the same goes for a missing file. Otherwise the file differs from what the copy
// continues, and no stamp may vouch for it.
void CRF_Document::NoteFileBehindKeptCopy(const QString& copy) {
  const QString own = RF_VXWS2QString(GetFilePath().c_str());
  if (own.isEmpty() || !QFileInfo::exists(own) || RF_FileStartsWith(copy, own))
    NoteFileOnDisk();
  else
    ForgetFileOnDisk();
}

// Compares the cheap stamp first and the bytes only when the stamp differs. A file that was merely
// touched, or rewritten with identical content, therefore counts as the same and does not block a
// save.
int CRF_Document::CheckFileOnDisk() const {
  const vx_wstring& path = GetFilePath();
  // Without a path there is no file to protect, so this is reported as gone and not as changed.
  if (path.IsEmpty()) return RF_DISK_GONE;
  const QString file = RF_VXWS2QString(path.c_str());
  const int state = RF_CompareFileStamp(m_DiskStamp, file);
  // Only a stamp that was noted can be matched by content: an unnoted one
  // (a kept copy's form) stands for a file the document never read.
  if (state != RF_DISK_CHANGED || !m_DiskStamp.valid) return state;
  // Bytes can be compared only when the document was read through a source file; for other streams
  // the verdict of the stamp stands.
  CRF_SourceFile* source = GetSourceFile();
  return source && source->SameBytesAs(file) ? RF_DISK_SAME : state;
}

// The parser may read from a memory stream or one handed in by a caller; the cast then gives null,
// and callers must expect that.
CRF_SourceFile* CRF_Document::GetSourceFile() const {
  return m_pParser ? dynamic_cast<CRF_SourceFile*>(m_pParser->GetFileAccess()) : nullptr;
}

void CRF_Document::SetPendingTyping(int pending) {
  // Reduced to 0 or 1, so that 5 after 1 is not taken for a change.
  const int flag = pending ? 1 : 0;
  if (flag == m_bPendingTyping) return;
  // Typing that is not yet committed affects the title alone: the document is not marked modified
  // and its change count stays.
  m_bPendingTyping = flag;
  if (m_pReader && m_bInitialized)
    m_pReader->OnUpdateTitle(this, flag || m_bModified || m_bUploadNeeded);
}

void CRF_Document::DropAppearanceCaches() {
  for (int i = 0; i < m_PageArray.GetSize(); i++) {
    CRF_Page* page = m_PageArray[i];
    // Pages that were never built have no annotations with a cache, and building them just for
    // this would be wasted work.
    if (!page) continue;
    for (int j = 0; j < page->CountAnnots(); j++)
      if (CRF_Annot* annot = page->GetAnnotAt(j)) annot->ClearCachedAP();
  }
}

int CRF_Document::GetPageIndex(const CRF_Page* page) const {
  // Null is turned away first because unbuilt slots hold null: a search for it would return the
  // first page nobody has opened.
  return page ? m_PageArray.Find(const_cast<CRF_Page*>(page)) : -1;
}

// ------------------------------------------------------------ handlers

int CRF_Document::RegisterToolHandler(IRF_ToolHandler* handler) {
  // On success the map owns the handler; on 0 it was not taken, and it stays with the caller.
  if (!handler) return 0;
  vx_string name = handler->GetName();
  if (name.IsEmpty()) return 0;
  void* old = nullptr;
  if (m_ToolHandlerMap.Lookup(name, old) && old != handler) {
    IRF_ToolHandler* replaced = static_cast<IRF_ToolHandler*>(old);
    // The tool in use must be let go before it is deleted, or the current pointer would lead to
    // freed memory. Registering the same handler again deletes nothing.
    if (replaced == m_pCurrentToolHandler) SetCurrentToolHandler(nullptr);
    delete replaced;
  }
  m_ToolHandlerMap.SetAt(name, handler);
  return 1;
}

// Ownership passes as in RegisterToolHandler, but a replaced handler is set aside and not deleted.
int CRF_Document::RegisterAnnotHandler(IRF_AnnotHandler* handler) {
  if (!handler) return 0;
  vx_string type = handler->GetType();
  if (type.IsEmpty()) return 0;
  void* old = nullptr;
  // Annotations made by a replaced handler keep pointing at it: it lives on
  // until the document closes.
  if (m_AnnotHandlerMap.Lookup(type, old) && old != handler)
    m_RetiredAnnotHandlers.Add(static_cast<IRF_AnnotHandler*>(old));
  m_AnnotHandlerMap.SetAt(type, handler);
  return 1;
}

IRF_ToolHandler* CRF_Document::GetToolHandlerByName(const char* name) const {
  void* handler = nullptr;
  if (!name || !*name || !m_ToolHandlerMap.Lookup(name, handler)) return nullptr;
  return static_cast<IRF_ToolHandler*>(handler);
}

IRF_AnnotHandler* CRF_Document::GetAnnotHandlerByType(const char* type) const {
  void* handler = nullptr;
  if (!type || !*type || !m_AnnotHandlerMap.Lookup(type, handler)) return nullptr;
  return static_cast<IRF_AnnotHandler*>(handler);
}

// The handler maps own their values, so each is deleted here. No annotation may still be using
// one, which is why the destructor runs this after the pages.
void CRF_Document::ClearMessageHandlers() {
  // The current tool is one of the map's entries, so this pointer is cleared before the entry
  // goes.
  m_pCurrentToolHandler = nullptr;
  VX_POSITION pos = m_ToolHandlerMap.GetStartPosition();
  while (pos) {
    vx_string key;
    void* value = nullptr;
    m_ToolHandlerMap.GetNextAssoc(pos, key, value);
    delete static_cast<IRF_ToolHandler*>(value);
  }
  m_ToolHandlerMap.RemoveAll();
  pos = m_AnnotHandlerMap.GetStartPosition();
  while (pos) {
    vx_string key;
    void* value = nullptr;
    m_AnnotHandlerMap.GetNextAssoc(pos, key, value);
    delete static_cast<IRF_AnnotHandler*>(value);
  }
  m_AnnotHandlerMap.RemoveAll();
  for (int i = 0; i < m_RetiredAnnotHandlers.GetSize(); i++) delete m_RetiredAnnotHandlers[i];
  m_RetiredAnnotHandlers.RemoveAll();
}

// ------------------------------------------------------------ views

void CRF_Document::AddDocView(CRF_DocView* view) {
  if (view && m_DocViewArray.Find(view) < 0) m_DocViewArray.Add(view);
}

void CRF_Document::DeleteDocView(CRF_DocView* view) {
  // A view that was never added, or was removed before, changes nothing, not even the focus.
  int index = m_DocViewArray.Find(view);
  if (index < 0) return;
  // In-place editing ends while the view still stands: what was typed is
  // kept, and no editor is left drawing into a view that is gone.
  if (GetFocusAnnot() && !m_bClosing) SetFocusAnnot(nullptr);
  m_DocViewArray.RemoveAt(index);
  if (m_pCurrentDocView == view) m_pCurrentDocView = nullptr;
  // The page view under the mouse belongs to the view that is leaving, so it and the annotation
  // found through it are forgotten. One in another view stays.
  if (m_pMouseOverPageView && m_pMouseOverPageView->GetDocView() == view) {
    m_pMouseOverPageView = nullptr;
    m_pMouseOverAnnot = nullptr;
  }
}

CRF_DocView* CRF_Document::GetDocView(int index) const {
  if (index < 0 || index >= m_DocViewArray.GetSize()) return nullptr;
  return m_DocViewArray[index];
}

void CRF_Document::SetCurrentDocView(CRF_DocView* view) {
  if (view == m_pCurrentDocView) return;
  // Changed before the selection is dropped, so whatever runs because of that already sees the new
  // view.
  m_pCurrentDocView = view;
  if (GetSelectedAnnot()) SetSelectedAnnot(nullptr);
  if (view) view->InvalidateView(nullptr);
}

void CRF_Document::UpdateAllViews(CRF_DocView* except) {
  for (int i = 0; i < m_DocViewArray.GetSize(); i++) {
    if (m_DocViewArray[i] != except) m_DocViewArray[i]->InvalidateView(nullptr);
  }
}

// Repaints one part of a page in each view that shows it. The rectangle is converted per page
// view, since each can have its own zoom and scroll position.
void CRF_Document::UpdateAllViews(CRF_Page* page, const pdf_rect& rect) {
  int index = GetPageIndex(page);
  // A page that is not in this document has no index, and nothing is repainted.
  if (index < 0) return;
  for (int i = 0; i < m_DocViewArray.GetSize(); i++) {
    CRF_PageView* pageView = m_DocViewArray[i]->GetPageView(index);
    if (!pageView) continue;
    vx_rect box = pageView->ViewRectFromDocRect(rect);
    pageView->InvalidateRect(&box);
  }
}

// ------------------------------------------------------------ state

void CRF_Document::SelectControl(pdf_form_control* control) {
  if (control && m_SelectedControls.Find(control) < 0) m_SelectedControls.Add(control);
}

void CRF_Document::UnselectControl(pdf_form_control* control) {
  int at = m_SelectedControls.Find(control);
  if (at >= 0) m_SelectedControls.RemoveAt(at);
}

int CRF_Document::IsControlSelected(pdf_form_control* control) const {
  return control && m_SelectedControls.Find(control) >= 0;
}

void CRF_Document::FireEvent(const QString& event, const QStringList& arguments) {
  if (m_pReader) m_pReader->ExecFireFunc(event, arguments);
}

// The central place for the modified state. Each call with a true value raises the change count,
// even if the document was modified already, before it is initialized, or with notify at 0.
// Clearing the state does not lower the count.
void CRF_Document::SetModified(int modified, int notify) {
  m_bModified = modified;
  if (modified) RF_NoteDocumentChange(this);
  if (!modified)
    m_bUserModified = 0;
  else if (m_bInitialized)
    m_bUserModified = 1;
  // The title still shows unsaved work after SetModified(0, 1) if an upload is due or typing is
  // pending, because the three flags are joined here.
  if (m_bInitialized && notify) {
    if (m_pReader) {
      if (modified) m_pReader->OnDocDidModify(this);
      m_pReader->OnUpdateTitle(this, modified || m_bUploadNeeded || m_bPendingTyping);
    }
    if (m_pCurrentDocView) m_pCurrentDocView->InvalidateView(nullptr);
  }
  // Sent on every call; notify only governs the host notices and the repaint above.
  FireEvent("isModifiedChanged");
}

// Sets the annotation flag in addition to the general state. A plain SetModified leaves the
// annotation flag as it was.
void CRF_Document::SetAnnotModified(int modified, int notify) {
  m_bAnnotModified = modified;
  SetModified(modified, notify);
}

// Says that the server lacks the latest state, which is separate from being saved locally: a save
// clears m_bModified, but this flag stays until it is reset here.
void CRF_Document::SetUploadNeeded(int needed) {
  m_bUploadNeeded = needed;
  if (needed) RF_NoteDocumentChange(this);
  if (m_pReader) m_pReader->OnUpdateTitle(this, needed || m_bModified);
  FireEvent("isModifiedChanged");
}

// ------------------------------------------------------------ scripts

IRF_JSRuntime* CRF_Document::GetJSRuntime() {
  // Made at the first request and kept until the destructor gives it back. While the document
  // closes an existing runtime is still returned, but no new one is started.
  if (m_pJSRuntime) return m_pJSRuntime;
  IRF_DocumentServices* services = RF_GetDocumentServices();
  IRF_JSRuntimeFactory* factory = services ? services->GetJSRuntimeFactory() : nullptr;
  if (!factory || m_bClosing) return nullptr;
  m_pJSRuntime = factory->NewJSRuntime(this);
  return m_pJSRuntime;
}

// OpenAction holds either an array, which is a destination to jump to, or a dictionary, which is
// an action to run. Other types are ignored.
void CRF_Document::ProcOpenAction() {
  pdf_dictionary* root = m_pPDFDoc ? m_pPDFDoc->GetRoot() : nullptr;
  pdf_object* open = root ? root->GetElementValue("OpenAction") : nullptr;
  if (!open) return;
  if (open->GetType() == PDFOBJ_ARRAY) {
    pdf_dest dest(open);
    // A jump needs a view and is dropped without one; an action below is passed on even when the
    // current view is null.
    if (m_pCurrentDocView) m_pCurrentDocView->GotoPage(dest);
    return;
  }
  if (open->GetType() != PDFOBJ_DICTIONARY) return;
  IRF_DocumentServices* services = RF_GetDocumentServices();
  CRF_ActionHandler* handler = services ? services->GetActionHandler() : nullptr;
  if (handler) handler->DoAction_Document(pdf_action(open->GetDict()), this, m_pCurrentDocView);
}

// ------------------------------------------------------------ jumps

void CRF_Document::FocusFieldWithoutClick(const vx_wstring& fullName) {
  // The flag has to be set after the call, because JumpAndFocusWidget clears it. That is in time,
  // as the request is queued and cannot be delivered before this method returns.
  JumpAndFocusWidget(fullName, false);
  m_bPendingFocusNoClick = true;
}

// Notes the field as the pending one and queues the delivery, so the caller finishes before the
// focus moves. An empty name queues nothing but overwrites the pending one, which cancels a
// request still under way.
void CRF_Document::JumpAndFocusWidget(const vx_wstring& fullName, bool flag) {
  m_wsPendingFocusField = fullName;
  m_bPendingFocusNoClick = false;
  if (fullName.IsEmpty() || m_bClosing) return;
  // Only the name travels: the widget is looked up when the request is
  // handled, and a document closed meanwhile is never reached.
  quint64 serial = m_nSerial;
  // Serial and name are captured by value, as both the caller's string and this document may be
  // gone when the lambda runs.
  vx_wstring name = fullName;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app,
      [serial, name]() {
        CRF_Document* doc = CRF_Document::FromSerial(serial);
        if (doc) doc->DeliverFocusRequest(name);
      },
      Qt::QueuedConnection);
}

// One field may have widgets on several pages. The one on the current page wins, otherwise the
// first in page order: with widgets on pages 0, 3 and 5, a view at page 3 gets that of page 3, and
// a view at page 4 gets that of page 0.
CRF_Annot* CRF_Document::FindWidget(const vx_wstring& fullName) {
  CRF_PageView* current = m_pCurrentDocView ? m_pCurrentDocView->GetCurrentPageView() : nullptr;
  // Without a view this is -1, which matches no page, so the first widget is used.
  int currentIndex = current ? current->GetPageIndex() : -1;
  CRF_Annot* first = nullptr;
  for (int i = 0; i < GetPageCount(); i++) {
    CRF_Page* page = GetPage(i);
    if (!page) continue;
    // Annotations are read from the page on demand and have to be loaded before they are counted.
    page->LoadAnnots();
    for (int j = 0; j < page->CountAnnots(); j++) {
      CRF_Annot* annot = page->GetAnnotAt(j);
      if (!annot->IsWidget() || PDF_GetFullName(annot->GetAnnotDict()) != fullName) continue;
      if (i == currentIndex) return annot;
      if (!first) first = annot;
    }
  }
  return first;
}

void CRF_Document::DeliverFocusRequest(const vx_wstring& fullName) {
  // A later request replaces an earlier one that is still on its way.
  if (m_bClosing || fullName.IsEmpty() || fullName != m_wsPendingFocusField) return;
  // Cleared before the focus moves, so a new request raised meanwhile is not wiped out. After
  // requests for "a" and then "b", the delivery of "a" does not match and stops, and "b" goes
  // through; two requests for the same name act once.
  m_wsPendingFocusField.Empty();
  bool click = !m_bPendingFocusNoClick;
  m_bPendingFocusNoClick = false;
  FocusWidget(FindWidget(fullName), click);
}

// Moves the focus by keyboard. Signature fields and push buttons take the focus alone here,
// because FocusWidget would click them, and reaching a button with Tab must not press it.
void CRF_Document::TabToWidget(CRF_Annot* widget) {
  if (!widget || m_bClosing) return;
  pdf_dictionary* dict = widget->GetAnnotDict();
  pdf_object* ft = PDF_GetFieldAttr(dict, "FT");
  vx_string type = ft ? ft->GetString() : vx_string();
  pdf_object* ff = PDF_GetFieldAttr(dict, "Ff");
  int flags = ff ? ff->GetInteger() : 0;
  // 0x10000 is the push button bit of Ff; a Btn field without it is a check box or radio button
  // and goes to FocusWidget.
  if (type != "Sig" && !(type == "Btn" && (flags & 0x10000))) {
    FocusWidget(widget);
    return;
  }
  if (m_pCurrentDocView) m_pCurrentDocView->GotoPage(widget->GetPage()->GetPageIndex());
  SetFocusAnnot(widget);
}

// Shows the widget's page and then focuses or clicks, depending on the kind of field. Text fields,
// check boxes, radio buttons and list boxes take the focus alone: a click would, for instance,
// flip a check box the user only jumped to.
void CRF_Document::FocusWidget(CRF_Annot* widget, bool click) {
  if (!widget || m_bClosing) return;
  CRF_Page* page = widget->GetPage();
  // Goes first, because the click below needs a page view for this page.
  if (m_pCurrentDocView) m_pCurrentDocView->GotoPage(page->GetPageIndex());
  pdf_dictionary* dict = widget->GetAnnotDict();
  pdf_object* ft = PDF_GetFieldAttr(dict, "FT");
  vx_string type = ft ? ft->GetString() : vx_string();
  pdf_object* ff = PDF_GetFieldAttr(dict, "Ff");
  int flags = ff ? ff->GetInteger() : 0;
  bool pushButton = type == "Btn" && (flags & 0x10000);
  // A list box shows its items without opening: a click at its centre
  // would choose the item lying there, so it takes the focus alone and
  // its value changes only by the user's own choice.
  bool listBox = type == "Ch" && !(flags & 0x20000);
  if (type == "Tx" || (type == "Btn" && !pushButton) || listBox) {
    SetFocusAnnot(widget);
    return;
  }
  // Other kinds open through a click at the widget's centre, unless the
  // request came from a script.
  if (!click) return;
  CRF_PageView* view =
      m_pCurrentDocView ? m_pCurrentDocView->GetPageView(page->GetPageIndex()) : nullptr;
  IRF_AnnotHandler* handler = widget->GetAnnotHandler();
  // A handler may decline a widget, and then no click is sent.
  if (!view || !handler || !handler->CanAnswer(widget)) return;
  vx_rect box = handler->GetViewBBox(view, widget);
  // The box is in view coordinates, as the click has to be. Edges at 100 and 180 give 140.
  vx_point center((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  _RF_PointerInfo info;
  // Lives until the method returns, so it covers both halves of the click.
  CRF_BusyHandler busy(this);
  handler->OnLButtonDown(view, widget, info, center);
  // Pressing can run scripts that remove the widget or change the field, so both are asked again
  // before the release is sent. The page checks the pointer before the widget is used.
  if (page->IsValidAnnot(widget) && handler->CanAnswer(widget))
    handler->OnLButtonUp(view, widget, info, center);
}

// ------------------------------------------------------------ saving

bool CRF_Document::WriteFile(const wchar_t* path) {
  if (!m_pPDFDoc || !path || !*path) return false;
  pdf_creator creator(m_pPDFDoc);
  // An incremental save appends to the bytes that were read, so it needs a parser; a document made
  // from nothing is written in full.
  uint32_t flags = m_bIncrementalSave && m_pParser ? PDFCREATE_INCREMENTAL : 0;
  if (!creator.Create(path, flags)) {
    RF_Log(RF_LOG_READER, "Save: the document could not be written");
    return false;
  }
  return true;
}

namespace {

// Forces the file's bytes to the disk, so that a rename never exposes a
// file the system has not written yet.
bool SyncFile(const QByteArray& path, bool directory) {
  // fsync works on a descriptor opened for reading. For a folder it stores the directory entry,
  // which is what makes a rename last.
  int fd = ::open(path.constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// A file nobody may write stays as it is: the rename below would replace
// it whatever its permissions say. The bits are asked too, as the super
// user may write anything.
bool IsWriteProtected(const QByteArray& path) {
  struct stat st;
  // A target that does not exist yet cannot be protected; it is a new file.
  if (::stat(path.constData(), &st) != 0) return false;
  if (::access(path.constData(), W_OK) != 0) return true;
  // The mask takes the write bits of owner, group and others. Mode 0444 leaves 0 and is protected;
  // 0644 leaves 0200 and is not.
  return (st.st_mode & 0222) == 0;
}

}  // namespace

// Writes a temporary file, gives it the old file's permissions, flushes it, lets the callback see
// it and renames it over the target. Until the rename the target is untouched, so any failure
// before it costs only the temporary. m_nLastSaveError holds the cause when false is returned for
// a usable path.
bool CRF_Document::WriteFileAtomically(const wchar_t* path, RF_SaveCallback callback, void* data) {
  if (!path || !*path) return false;
  QString finalPath = RF_SaveTarget(RF_VXWS2QString(path));
  // Cleared so that a step can name its own cause; a failure that named none is turned into the
  // general one at the end.
  m_nLastSaveError = RF_SAVE_OK;
  QFileInfo info(finalPath);
  if (!info.absoluteDir().exists()) {
    RF_Log(RF_LOG_READER, "Save: the file's folder is gone");
    m_nLastSaveError = RF_SAVE_FOLDER_GONE;
    return false;
  }
  if (IsWriteProtected(QFile::encodeName(finalPath))) {
    RF_Log(RF_LOG_READER, "Save: the file is read-only");
    m_nLastSaveError = RF_SAVE_READ_ONLY;
    return false;
  }
  // The temporary file sits beside the target: a rename within one file
  // system replaces the target in one step, so a crash leaves either the
  // old file or the new one, never half of it. It stays locked while it is
  // written, so that only one a save left behind is taken for a leftover.
  QString temp;
  // Reset first, so a failure that sets no errno is not explained by an older one.
  errno = 0;
  const int lock = RF_CreateSaveTemp(finalPath, &temp);
  if (lock < 0) {
    // Kept at once, since any later library call may overwrite errno.
    const int cause = errno;
    // An exhausted quota is reported like a full disk, because the remedy is the same. A refusal
    // here concerns the folder and not the file, whose own protection was tested above.
    m_nLastSaveError = cause == ENOSPC || cause == EDQUOT    ? RF_SAVE_DISK_FULL
                       : cause == EROFS                      ? RF_SAVE_READ_ONLY
                       : cause == EACCES || cause == EPERM   ? RF_SAVE_FOLDER_READ_ONLY
                       : cause == ENOENT || cause == ENOTDIR ? RF_SAVE_FOLDER_GONE
                                                             : RF_SAVE_FAILED;
    errno = cause;
    RF_Log(RF_LOG_READER, "Save: no temporary file beside the target (errno %d)", errno);
    return false;
  }
  // Closes the descriptor on every way out of the method, so the lock lasts through the write, the
  // flush and the rename.
  struct lock_holder {
    int fd;
    ~lock_holder() { ::close(fd); }
  } holder{lock};
  vx_wstring tempPath = RF_QString2VXWS(temp);
  QByteArray tempName = QFile::encodeName(temp);
  // diskFull reads errno after the write, so an older value must not be left in it.
  errno = 0;
  bool ok = WriteFile(tempPath.c_str());
  // A disk that filled up is said so: the person needs another place or
  // room, not another permission.
  auto diskFull = [&]() {
    if (errno == ENOSPC || errno == EDQUOT) return true;
    struct statvfs fs;
    // errno may have been lost on the way up, so little free space counts as well. With 4096-byte
    // blocks, 63 free ones make 258048 bytes, below the limit of 262144, and 64 reach it exactly
    // and do not count as full.
    return ::statvfs(QFile::encodeName(info.absolutePath()).constData(), &fs) == 0 &&
           (qint64)fs.f_bavail * (qint64)fs.f_frsize < 256 * 1024;
  };
  if (!ok) m_nLastSaveError = diskFull() ? RF_SAVE_DISK_FULL : RF_SAVE_FAILED;
  // The new file takes the place of the old one, so it takes its
  // permissions too: a private file must not become readable by others.
  struct stat old;
  // When there is no old file, stat fails and the new file keeps the mode it was created with.
  if (ok && ::stat(QFile::encodeName(finalPath).constData(), &old) == 0 &&
      ::chmod(tempName.constData(), old.st_mode & 07777) != 0) {
    RF_Log(RF_LOG_READER, "Save: the saved file could not take the old file's permissions");
    ok = false;
  }
  // Has to come before the rename; the other way round, a power cut could leave the target's name
  // on a file whose bytes never reached the disk.
  if (ok && !SyncFile(tempName, false)) {
    RF_Log(RF_LOG_READER, "Save: the written file could not be flushed");
    m_nLastSaveError = diskFull() ? RF_SAVE_DISK_FULL : RF_SAVE_FAILED;
    ok = false;
  }
  // The callback gets the path of the finished temporary, not of the target. A result of 0
  // abandons the save and leaves the old file in place.
  if (ok && callback && !callback(this, tempPath.c_str(), data)) {
    RF_Log(RF_LOG_READER, "Save: the save callback failed");
    ok = false;
  }
  if (ok && ::rename(tempName.constData(), QFile::encodeName(finalPath).constData()) != 0) {
    RF_Log(RF_LOG_READER, "Save: the saved file could not be moved into place");
    ok = false;
  }
  if (!ok) {
    // Steps such as the permissions, the callback and the rename set no cause of their own.
    if (m_nLastSaveError == RF_SAVE_OK) m_nLastSaveError = RF_SAVE_FAILED;
    QFile::remove(temp);
    return false;
  }
  // The result is not used: the new file is already in place, and this only makes the rename
  // itself survive a power cut.
  SyncFile(QFile::encodeName(info.absolutePath()), true);
  return true;
}

// An incremental save copies the bytes the document was read from. If those were overwritten in
// the file itself, the result would mix two files, so the save is refused. A file replaced by a
// rename is a different case, which RefuseChangedFile handles.
bool CRF_Document::RefuseDamagedSource() {
  // A document without a parser has no source bytes to lose.
  if (!m_pParser) return false;
  // The document's own copy of what it read: whole, whatever the file is.
  if (CRF_SourceFile* source = GetSourceFile())
    if (source->WaitForCopy()) return false;
  if (!RF_ChangedInPlace(m_DiskStamp, RF_VXWS2QString(GetFilePath().c_str()))) return false;
  RF_Log(RF_LOG_READER, "Save: the file was written over in place while open; nothing written");
  m_nLastSaveError = RF_SAVE_SOURCE_CHANGED;
  return true;
}

// Refuses only a changed file. One that is gone passes, so saving writes it anew.
bool CRF_Document::RefuseChangedFile() {
  if (CheckFileOnDisk() != RF_DISK_CHANGED) return false;
  RF_Log(RF_LOG_READER, "Save: the file on disk is no longer the one opened; nothing written");
  m_nLastSaveError = RF_SAVE_CHANGED_ON_DISK;
  return true;
}

// Puts the pending records into the PDF as one version, before the file is written so that the
// file contains it. Returns the version's index; added is 1 only if the array really holds an
// entry there, which tells the caller whether there is something to take out after a failure.
int CRF_Document::WriteModifyData(int autoSave, CRF_ModifyRecord* record,
                                  vx_array_tmpl<CRF_ModifyRecord*>* written, int* added) {
  *added = 0;
  CRF_ModifyRecord version;
  if (record) {
    // The caller's record is copied, so the original stays as it was; without one, a save record
    // is made from the host's data.
    version = *record;
  } else {
    RF_ModifyParams params;
    RF_BuildModifyParams(m_pReader, nullptr, params);
    version = CRF_ModifyRecord::MakeSaveModifyRecord(
        params, RF_ModifyRecordDate(), m_pReader ? m_pReader->MR_GenerateUUID() : RF_GenerateUUID(),
        0);
  }
  IRF_AppServices* app = RF_GetAppServices();
  // Without the services all versions are kept.
  bool allVersions = app ? app->IsFileAudit() : true;
  int index = CRF_ModifyRecords::UpdateModRecordsByModifiedData(
      m_pReader, m_pPDFDoc, autoSave, version, *m_pModifyRecords, allVersions, written);
  pdf_dictionary* info = m_pPDFDoc ? m_pPDFDoc->GetInfo() : nullptr;
  pdf_array* array = info ? info->GetArray("ModRecords") : nullptr;
  // The array is fetched after the update, which may have created it. Index 2 with three entries
  // counts as added; a negative index does not.
  if (index >= 0 && array && array->GetCount() > index) *added = 1;
  return index;
}

bool CRF_Document::Save(CRF_ModifyRecord* record, int notify) {
  vx_wstring path = GetFilePath();
  // Preset so that an early return leaves a failure behind and not the result of an earlier save;
  // the refusals replace it with their own cause.
  m_nLastSaveError = RF_SAVE_FAILED;
  if (path.IsEmpty() || !m_pPDFDoc) return false;
  // Another program's or reader's work on the file is never written over.
  if (RefuseChangedFile()) return false;
  return WriteRevision(path.c_str(), record, notify, false);
}

// The common part of Save and SaveToNewFile: write, read back, clear the state. With moving set,
// the document belongs to the new path afterwards.
bool CRF_Document::WriteRevision(const wchar_t* path, CRF_ModifyRecord* record, int notify,
                                 bool moving) {
  // Asked before the host is told and before a version is added, so a refusal leaves nothing to
  // undo.
  if (RefuseDamagedSource()) return false;
  if (notify && m_pReader) m_pReader->OnDocWillSave(this);
  vx_array_tmpl<CRF_ModifyRecord*> written;
  int added = 0;
  int index = WriteModifyData(0, record, &written, &added);
  bool ok = WriteFileAtomically(path, nullptr, nullptr);
  if (ok) {
    // The path changes before ReadBack, which stamps the file only if it is the document's own.
    if (moving) {
      m_wsFilePath = path;
      m_wsRedirectPath.Empty();
    }
    // The document goes on from the file now on disk, so the next save
    // appends to it and keeps this one.
    if (!ReadBack(path)) {
      RF_Log(RF_LOG_READER, "Save: the saved file could not be read back");
      // The file on disk is still the one just written, so it is stamped anyway; otherwise the
      // next save would take it for someone else's change.
      NoteFileOnDisk();
    }
    // Only what the file now holds leaves the list.
    m_pModifyRecords->RemoveRecords(written);
    SetModified(0, notify);
  } else if (added) {
    // The file does not hold this version, so it is taken out of the document again. Left in, it
    // would stand beside the one the next attempt adds.
    CRF_ModifyRecords::RemoveModRecordsStream(m_pPDFDoc, index);
  }
  // Sent after a failed write too, so each OnDocWillSave has its counterpart.
  if (notify && m_pReader) m_pReader->OnDocDidSave(this);
  return ok;
}

// Writes a copy and leaves the document as it is: its path, modified state and modification
// records do not change.
bool CRF_Document::SaveAs(const wchar_t* path, int notify) {
  m_nLastSaveError = RF_SAVE_FAILED;
  if (!path || !*path) return false;
  if (vx_wstring(path) == GetFilePath() && RefuseChangedFile()) return false;
  if (notify && m_pReader) m_pReader->OnDocWillSave(this);
  bool ok = WriteFileAtomically(path, nullptr, nullptr);
  if (notify && m_pReader) m_pReader->OnDocDidSave(this);
  return ok;
}

// Writes a version of the records to the target. Only when the target is the document's own path
// does the document go on from the new file and count as saved; for another path it keeps its
// records and stays modified.
int CRF_Document::SaveAs(int unused, CRF_ModifyRecord* record, const wchar_t* target,
                         RF_SaveCallback callback, void* callbackData, int flag) {
  m_nLastSaveError = RF_SAVE_FAILED;
  if (!target || !*target || !m_pPDFDoc) return 0;
  if (vx_wstring(target) == GetFilePath() && RefuseChangedFile()) return 0;
  vx_array_tmpl<CRF_ModifyRecord*> written;
  int added = 0;
  int index = WriteModifyData(0, record, &written, &added);
  bool ok = WriteFileAtomically(target, callback, callbackData);
  // The paths are compared as text, so another spelling of the same file counts as another target.
  bool inPlace = ok && vx_wstring(target) == GetFilePath();
  if (inPlace) {
    if (!ReadBack(target)) RF_Log(RF_LOG_READER, "SaveAs: the saved file could not be read back");
    m_pModifyRecords->RemoveRecords(written);
    // Without notify the title is not updated here, but isModifiedChanged is still fired.
    SetModified(0, 0);
  } else if (added) {
    // The document's own file does not hold this version: it goes again.
    CRF_ModifyRecords::RemoveModRecordsStream(m_pPDFDoc, index);
  }
  return ok ? 1 : 0;
}

bool CRF_Document::SaveToNewFile(const wchar_t* path, int notify) {
  m_nLastSaveError = RF_SAVE_FAILED;
  if (!path || !*path || !m_pPDFDoc) return false;
  // The last argument makes the document move to the new path, but only once the write has
  // succeeded.
  return WriteRevision(path, nullptr, notify, true);
}

// Writes the current state elsewhere without counting as a save: path, modified flag and record
// list stay, so nothing pending is lost if the copy is never used.
bool CRF_Document::SaveAutoSaveCopy(const wchar_t* path) {
  if (!path || !*path || !m_pPDFDoc || RefuseDamagedSource()) return false;
  int added = 0;
  WriteModifyData(1, nullptr, nullptr, &added);
  // The trailing auto-save version stays in the document: the next save
  // or auto-save rewrites it with every record since the last save.
  return WriteFileAtomically(path, nullptr, nullptr);
}

namespace {

// Only local files: a caller's text with a scheme ("http://...",
// "file://...") is never taken for a path.
bool IsLocalPath(const QString& path) {
  if (path.isEmpty() || path.contains("://")) return false;
  // A relative path would depend on the working directory of the process, so it is refused too.
  return QFileInfo(path).isAbsolute();
}

}  // namespace

// Puts a copy of one file in the place of another and makes the document read from it. The copy is
// proven readable before the rename, so the target is replaced only by a file that opens.
bool CRF_Document::MoveToLocalFile(const QString& from, const QString& to) {
  if (!m_pParser || !IsLocalPath(from) || !IsLocalPath(to)) return false;
  if (IsWriteProtected(QFile::encodeName(to))) {
    RF_Log(RF_LOG_READER, "The document's file is read-only");
    return false;
  }
  QFileInfo target(to);
  // Hidden and in the target's folder, so that the rename stays within one file system. For
  // report.pdf the name is .report.pdf., 32 hex digits and .tmp, which keeps two moves apart.
  QString temp = target.absolutePath() + "/." + target.fileName() + "." +
                 QUuid::createUuid().toString(QUuid::Id128) + ".tmp";
  if (!QFile::copy(from, temp)) {
    RF_Log(RF_LOG_READER, "The document's file could not be copied");
    return false;
  }
  vx_wstring tempPath = RF_QString2VXWS(temp);
  // What the document reads now, which may differ from the copied source.
  vx_wstring currentPath = m_wsFilePath;
  // The copy is read before anything else changes: a copy that does not
  // open leaves the document on its old file.
  bool ok = SyncFile(QFile::encodeName(temp), false) && ReadBack(tempPath.c_str());
  // The copy has the permissions of the private temporary file it came
  // from: the user's file keeps its own (who else may read it).
  if (ok && target.exists()) QFile::setPermissions(temp, QFile::permissions(to));
  // The rename changes the name and not the content, so what the parser has just read stays valid.
  if (ok && ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(to).constData()) != 0)
    ok = false;
  if (!ok) {
    RF_Log(RF_LOG_READER, "The document could not be moved to its new file");
    QFile::remove(temp);
    // The parser may be on the temporary file by now, so it is pointed back at the file it had
    // before.
    if (!ReadBack(currentPath.c_str()))
      RF_Log(RF_LOG_READER, "The document's old file could not be read again");
    return false;
  }
  // Both names can lead to the same file, for instance through a symbolic link; removing the
  // source would then delete the file just put in place.
  if (QFileInfo(from).canonicalFilePath() != QFileInfo(to).canonicalFilePath()) QFile::remove(from);
  m_wsFilePath = RF_QString2VXWS(to);
  m_wsRedirectPath.Empty();
  // ReadBack ran under the temporary name and took no stamp, so it is taken now that the path is
  // set.
  NoteFileOnDisk();
  m_nOpenType = RF_OPEN_LOCAL;
  m_pModifyRecords->ClearModifyRecords();
  SetUploadNeeded(0);
  return true;
}

bool CRF_Document::SaveOfficeDocument(const QString& path) {
  QString source = RF_VXWS2QString(m_wsSourceURL.c_str());
  // The source address is used when it is an absolute local path. Anything else, such as a web
  // address, falls back to the file the document was opened from.
  QString from = IsLocalPath(source) ? source : RF_VXWS2QString(m_wsFilePath.c_str());
  return MoveToLocalFile(from, path);
}

bool CRF_Document::SaveRedirect2Direct(const vx_wstring& target) {
  // An empty target means going back to where the document came from. If that is a web address,
  // MoveToLocalFile refuses it.
  vx_wstring to = target.IsEmpty() ? m_wsSourceURL : target;
  if (!MoveToLocalFile(RF_VXWS2QString(m_wsFilePath.c_str()), RF_VXWS2QString(to.c_str())))
    return false;
  // Forgotten only after success, so a failed attempt can be repeated.
  m_wsSourceURL.Empty();
  return true;
}

// Writes the document back into the file specification of the parent that holds it. Nothing
// reaches the disk here.
bool CRF_Document::SaveAttachment() {
  if (!IsAttachment() || !m_pPDFDoc) return false;
  vx_memory_streamwriter out;
  pdf_creator creator(m_pPDFDoc);
  if (!creator.Create(&out, m_pParser ? PDFCREATE_INCREMENTAL : 0)) return false;
  // The last argument is 0 because the buffer stays with the writer. The reader is declared after
  // it and so is destroyed first.
  std::unique_ptr<vxi_stream_reader> data(vxi_stream_reader::CreateMemoryStreamReader(
      out.GetBuffer(), (unsigned long)out.GetSize(), 0));
  CRF_FileSpec filespec(m_pFSDict);
  if (!data || !filespec.ReAttachFileStream(filespec.GetDA_F(), data.get())) return false;
  // The change moves from the attachment to its parent, which now has to be saved to keep it.
  SetModified(0, 0);
  m_pParentDoc->SetModified(1, 1);
  return true;
}

// Returns the object number of the new file specification, or 0 when nothing was attached.
uint32_t CRF_Document::AttachFile(const vx_wstring& path) {
  if (!m_pPDFDoc || path.IsEmpty()) return 0;
  CRF_FileSpec filespec(nullptr);
  // The object has to exist before the file can be attached to it, which is why the failure below
  // must delete it again.
  uint32_t num = filespec.CreateFileSpecObj(m_pPDFDoc);
  if (!num) return 0;
  // A file that cannot be read or listed leaves no objects behind.
  if (!filespec.AttachFile(path) ||
      !CRF_FileAttachment(m_pPDFDoc).AddFileAttachment(filespec.GetDict())) {
    filespec.DeleteFileSpecObj(m_pPDFDoc);
    return 0;
  }
  SetModified(1, 1);
  return num;
}

// ------------------------------------------------------------ records

namespace {

// The records live in the Info dictionary (one standing directly in the
// trailer is moved into an object of its own on save): a file without one
// keeps the list but can store nothing, which the caller and the log are
// told.
bool RecordsCanBeStored(pdf_document* doc) {
  pdf_dictionary* trailer = doc && doc->GetParser() ? doc->GetParser()->GetTrailer() : nullptr;
  // Either place will do: an Info dictionary the document already offers, or one written directly
  // into the trailer.
  if (doc && (doc->GetInfo() || (trailer && trailer->GetDict("Info")))) return true;
  RF_Log(RF_LOG_READER,
         "ModRecords: the file has no Info dictionary; the modification records are not stored");
  return false;
}

}  // namespace

// Notes one change of a field's value or state. A result of 0 means an empty name, no change, or a
// record that is kept in memory but cannot be stored in this file; in the last case the record and
// the field state are still updated.
int CRF_Document::AddDocumentModifyRecord(void* params, const pdf_datetime& time,
                                          int updateValueState, int autoFill,
                                          const vx_wstring& name, const vx_wstring& altName,
                                          const vx_wstring& oldValue, int oldNA, int oldVoid,
                                          int oldHW, const vx_wstring& newValue, int newNA,
                                          int newVoid, int newHW, const vx_wstring& reason) {
  if (name.IsEmpty()) return 0;
  // The text alone does not decide: the same value with a different flag is a change and is
  // recorded.
  if (oldValue == newValue && oldNA == newNA && oldVoid == newVoid && oldHW == newHW) return 0;
  // The form layer keeps the field states; a first change brings it.
  GetFormLayer(1);
  RF_ModifyParams built;
  RF_BuildModifyParams(m_pReader, static_cast<RF_ModifyParams*>(params), built);
  // A reason given directly wins over the one in the parameters, which in turn may be null.
  if (!reason.IsEmpty()) built.m_wsReason = reason;
  vx_wstring id = m_pReader ? m_pReader->MR_GenerateUUID() : RF_GenerateUUID();
  CRF_ModifyRecord* record = m_pModifyRecords->AddModifyRecord(
      built, time.ToSystemDateTimeString(), id, autoFill, name, altName, oldValue, oldNA, oldVoid,
      oldHW, newValue, newNA, newVoid, newHW);
  // The field's state follows its value even when the change cancelled an
  // earlier one out of the list.
  if (updateValueState && m_pFieldValueStateHook) {
    m_pFieldValueStateHook->UpdateFieldValueState(
        this, name, newValue, newHW, time.ToPDFDateTimeString(), built.m_wsReason, built.m_wsUserID,
        built.m_wsUserName, RF_GetValueParams(&built, record));
  }
  // Comes last, so the auto-save version includes the record just added.
  if (m_pReader && m_pReader->IsAutoSaveOn()) AddAutoSaveRecord();
  return RecordsCanBeStored(m_pPDFDoc) ? 1 : 0;
}

// Unlike a value change, a signature is recorded without comparing old and new, and it neither
// updates the field state nor adds an auto-save version.
int CRF_Document::AddDocumentSignatureModifyRecord(
    const pdf_datetime& time, const vx_wstring& userID, const vx_wstring& userName, int fileAction,
    int unused, int isSigned, const vx_wstring& name, const vx_wstring& altName, int review,
    const vx_wstring& oldVal, int oldNA, int oldVoid, int oldHW, const vx_wstring& newVal,
    int newNA, int newVoid, int newHW, const char* paramsJson, const vx_wstring& signField,
    const vx_wstring& signer, const vx_string& signDate, const vx_wstring& lockFields,
    const vx_string& versionJson, const vx_string& serialNumber, const vx_string& signature) {
  if (name.IsEmpty()) return 0;
  RF_ModifyParams params;
  RF_ParseModifyParams(m_pReader, paramsJson, params);
  // The JSON is read first, and user details given as arguments then replace those in it; empty
  // ones leave it as it is.
  if (!userID.IsEmpty()) params.m_wsUserID = userID;
  if (!userName.IsEmpty()) params.m_wsUserName = userName;
  vx_wstring id = m_pReader ? m_pReader->MR_GenerateUUID() : RF_GenerateUUID();
  m_pModifyRecords->AddSignatureModifyRecord(
      params, time.ToSystemDateTimeString(), id, fileAction, unused, isSigned, name, altName,
      review, oldVal, oldNA, oldVoid, oldHW, newVal, newNA, newVoid, newHW, signField, signer,
      signDate, lockFields, versionJson, serialNumber, signature);
  return RecordsCanBeStored(m_pPDFDoc) ? 1 : 0;
}

void CRF_Document::AddDocumentModifyRecords(CRF_ModifyRecords& records) {
  m_pModifyRecords->AddModifyRecords(records);
}

vx_string CRF_Document::GetModifiedData() {
  // The page gets the records as JSON; a masked field's values never leave
  // the reader.
  IRF_DocumentHost* reader = m_pReader;
  return CRF_ModifyRecords::LoadJSON(
      m_pPDFDoc ? m_pPDFDoc->GetInfo() : nullptr,
      [reader](const vx_wstring& name) { return reader && reader->IsMaskField(name); });
}

void CRF_Document::ImportAutoSaveModifiedData() {
  // Uses the same keep-all setting as the document's own list, so the restored records are held by
  // the same rule as those they join.
  CRF_ModifyRecords restored(m_pModifyRecords->IsKeepAll());
  CRF_ModifyRecords::LoadAutoSaveModRecords(m_pPDFDoc, restored);
  m_pModifyRecords->AddModifyRecords(restored);
  // The restored records are not in a regular save yet, so the document counts as modified; an
  // empty result leaves it alone.
  if (restored.GetCount() > 0) SetModified(1, 1);
}

vx_string RF_LoadMaskedModRecords(IRF_DocumentHost* reader, CRF_Document* doc,
                                  pdf_dictionary* dict) {
  // Every export to the page goes through here, so a masked field's values
  // never leave the reader.
  return CRF_ModifyRecords::LoadXML(
      dict, [reader](const vx_wstring& name) { return reader && reader->IsMaskField(name); });
}

// ------------------------------------------------------------ form layer

namespace {
// Atomic, so that it may be set on one thread and read on another. It is null until a factory is
// installed.
std::atomic<RF_FormLayerFactory> g_FormLayerFactory{nullptr};
}  // namespace

void RF_SetFormLayerFactory(RF_FormLayerFactory factory) { g_FormLayerFactory.store(factory); }

// With create at 0 it only reports what exists. Otherwise the layer is built once and owned by the
// document; without a factory the result stays null, and a later call tries again.
IRF_FormLayer* CRF_Document::GetFormLayer(int create) {
  if (!m_pFormLayer && create && m_pPDFDoc) {
    RF_FormLayerFactory factory = g_FormLayerFactory.load();
    if (factory) m_pFormLayer = factory(this);
  }
  return m_pFormLayer;
}

namespace {
CRF_Document::RF_CertifyHandler g_CertifyHandler = nullptr;
}  // namespace

void CRF_Document::SetCertifyHandler(RF_CertifyHandler handler) { g_CertifyHandler = handler; }

// Gives 0 without calling the handler when none is installed or certifying is not allowed, so the
// handler need not repeat the checks of CanCertify.
int CRF_Document::CertifyDocument(CRF_PageView* view) {
  if (!g_CertifyHandler || !CanCertify()) return 0;
  return g_CertifyHandler(view);
}

bool CRF_Document::DeletePages(int, int) { return false; }

// Makes room in the page array for a page already inserted in the PDF. An index equal to the size
// appends: with 3 pages, 3 is accepted and 4 is refused.
bool CRF_Document::OnPageInserted(int index) {
  if (index < 0 || index > m_PageArray.GetSize()) return false;
  // Page views are found by page index, and the pages behind the new one move up by one, so the
  // old views are dropped before the array changes.
  for (int i = 0; i < m_DocViewArray.GetSize(); i++) m_DocViewArray[i]->ClearPageViews();
  // The slot stays null until GetPage builds the page at its first use.
  CRF_Page* none = nullptr;
  return m_PageArray.InsertAt(index, none) != 0;
}
