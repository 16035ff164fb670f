/*
 * Finds the revisions of a PDF file that a signature closed and keeps each one as its own parsed
 * copy. Loading goes through the file's revision lengths in ascending order, parses the file cut
 * at each length, and keeps the result only when a signed value was written since the previous
 * length. Lookups then go by field and value object numbers, or by where a signature's byte range
 * ends. The manager owns the kept revisions, so pointers to them last until it is cleared,
 * reloaded or deleted.
 */
#include "Signature/SG_PDFVersion.h"

#include <QObject>
#include <QProgressBar>

#include <string.h>

#include <algorithm>

#include "Signature/SG_ModifyDetector.h"
#include "Signature/SG_Module.h"
#include "framework/base/rf_utility.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_stream.h"

// The 0 for other types makes a caller's "offset < start" test drop unused objects, but only while
// start is above 0. For the first revision start is 0 and that test drops nothing.
int SG_ObjectDefinitionOffset(pdf_parser* parser, uint32_t objnum) {
  uint8_t type = parser->GetObjectType(objnum);
  if (type != PDFOBJTYPE_FILE && type != PDFOBJTYPE_OBJSTM_MEMBER) return 0;
  return parser->GetObjectOffset(objnum);
}

// ------------------------------------------------------------ one revision

CSG_PDFVersion::CSG_PDFVersion(pdf_document* doc, pdf_parser* parser, int ownsParser)
    : m_pDocument(doc),
      m_bOwnsParser(ownsParser),
      m_pParser(parser),
      m_pVersionDoc(parser ? parser->GetDocument() : nullptr) {}

// The parser is closed and deleted only when this object owns it. LoadLatestVersion passes 0
// because its parser still serves the open document.
CSG_PDFVersion::~CSG_PDFVersion() {
  if (m_bOwnsParser && m_pParser) {
    m_pParser->CloseParser(0);
    delete m_pParser;
  }
}

int CSG_PDFVersion::GetLength() const {
  vxi_stream_reader* file = m_pParser ? m_pParser->GetFileAccess() : nullptr;
  return file ? file->GetSize() : 0;
}

// Both object numbers are copied out here, and lookups compare only these numbers. A null field
// sets them back to 0, the mark for "no signature".
void CSG_PDFVersion::SetSignatureFieldDict(pdf_dictionary* field) {
  m_pSignatureField = field;
  m_nFieldObjNum = field ? field->GetObjNum() : 0;
  pdf_dictionary* value = field ? field->GetDict("V") : nullptr;
  m_nValueObjNum = value ? value->GetObjNum() : 0;
}

pdf_dictionary* CSG_PDFVersion::AnalysisSignatureField(int start) {
  if (!m_pParser || !m_pVersionDoc) return nullptr;
  // Objects defined in this increment are those whose cross-reference entry
  // points past its start; a member of an object stream by the stream's
  // offset. Ascending numbers keep the answer stable.
  uint32_t last = m_pParser->GetLastObjNum();
  for (uint32_t n = 1; n <= last; ++n) {
    // With revisions ending at 1000 and 1800, the second call has start 1000: an object defined at
    // offset 400 is skipped, one at 1200 is examined.
    if (SG_ObjectDefinitionOffset(m_pParser, n) < start) continue;
    if (m_pParser->GetObjectType(n) == PDFOBJTYPE_FILE && m_pParser->GetObjectOffset(n) == 0)
      continue;
    pdf_object* obj = m_pVersionDoc->GetIndirectObject(n);
    pdf_dictionary* field = obj ? obj->GetDict() : nullptr;
    if (!field || obj->GetType() != PDFOBJ_DICTIONARY || field->GetString("FT") != "Sig") continue;
    pdf_dictionary* value = field->GetDict("V");
    // A value without a Type entry passes through the "Sig" default. A value without an object
    // number of its own is skipped, since its offset could not be looked up below.
    if (!value || !value->GetObjNum() || value->GetString("Type", "Sig") != "Sig") continue;
    // A value with no byte range or no contents cannot be a signature: it
    // closes no signed revision.
    if (!SG_IsSignedSignatureDict(value)) continue;
    // The value itself must be written in this increment: a field that
    // only refers to an older value does not make a signed revision.
    if (SG_ObjectDefinitionOffset(m_pParser, value->GetObjNum()) < start) continue;
    return field;
  }
  return nullptr;
}

// ------------------------------------------------------------ manager

CSG_PDFVersionMgr::~CSG_PDFVersionMgr() { Clear(); }

void CSG_PDFVersionMgr::Clear() {
  for (CSG_PDFVersion* version : m_Versions) delete version;
  m_Versions.clear();
  m_Lengths.clear();
}

CSG_PDFVersionMgr* CSG_PDFVersionMgr::LoadFromDocument(CRF_Reader* reader, pdf_document* doc) {
  CSG_PDFVersionMgr* mgr = new CSG_PDFVersionMgr(doc);
  if (!mgr->_Load(reader)) {
    delete mgr;
    return nullptr;
  }
  return mgr;
}

// Versions handed out earlier are deleted here, even when the new load fails; the manager is then
// left empty and returns 0.
int CSG_PDFVersionMgr::ReloadFromDocument(CRF_Reader* reader, pdf_document*) {
  Clear();
  return _Load(reader);
}

int CSG_PDFVersionMgr::_Load(CRF_Reader* reader) {
  pdf_parser* parser = m_pDocument ? m_pDocument->GetParser() : nullptr;
  if (!parser || !parser->GetFileAccess()) return 0;
  vx_array_tmpl<int> lengths;
  parser->GetLengthOfVersions(lengths);
  if (lengths.GetSize() == 0) return 0;
  int size = parser->GetFileAccess()->GetSize();
  // A length of 0 or less, or one past the end of the file, cannot mark a revision and is dropped.
  for (int i = 0; i < lengths.GetSize(); ++i)
    if (lengths[i] > 0 && lengths[i] <= size) m_Lengths.push_back(lengths[i]);
  // Each length is the start of the next increment, so the loop below needs them ascending and
  // distinct: 1800, 1000, 1800 becomes 1000, 1800.
  std::sort(m_Lengths.begin(), m_Lengths.end());
  m_Lengths.erase(std::unique(m_Lengths.begin(), m_Lengths.end()), m_Lengths.end());
  QProgressBar* bar = reader ? reader->GetProgressBar() : nullptr;
  if (bar) {
    bar->setFormat(QObject::tr("Loading file all versions...") + QStringLiteral("%p%"));
    bar->setRange(0, static_cast<int>(m_Lengths.size()));
    bar->setValue(0);
    bar->show();
  }
  int previous = 0;
  for (size_t i = 0; i < m_Lengths.size(); ++i) {
    CSG_PDFVersion* version = _LoadVersion(m_Lengths[i]);
    // For lengths 1000, 1800 and 2500 with a signature written only between 1000 and 1800, three
    // revisions are parsed and one is kept.
    pdf_dictionary* field = version ? version->AnalysisSignatureField(previous) : nullptr;
    if (field) {
      version->SetSignatureFieldDict(field);
      m_Versions.push_back(version);
    } else {
      delete version;
    }
    // The start moves on even past a revision that failed to parse or had no signature, so the
    // next one is judged by its own increment alone.
    previous = m_Lengths[i];
    if (bar) bar->setValue(static_cast<int>(i + 1));
  }
  if (bar) {
    bar->hide();
    bar->reset();
  }
  // Success means the file has revisions, not that one is signed: the version list may be empty.
  return 1;
}

CSG_PDFVersion* CSG_PDFVersionMgr::_LoadVersion(int length) {
  return SG_LoadRevision(m_pDocument, length);
}

CSG_PDFVersion* SG_LoadRevision(pdf_document* doc, int length) {
  pdf_parser* source = doc ? doc->GetParser() : nullptr;
  vxi_stream_reader* file = source ? source->GetFileAccess() : nullptr;
  if (!file || length <= 0) return nullptr;
  vxi_stream_reader* window =
      vxi_stream_reader::CreateSubStreamReader(file, 0, std::min(length, file->GetSize()));
  if (!window) return nullptr;
  pdf_parser* parser = new pdf_parser;
  // The key is taken over from the document's parser before StartParse, so that it is in place
  // when parsing begins.
  parser->UseFileKeyOf(source);
  if (parser->StartParse(window, 0, 1) != PDFPARSE_ERROR_SUCCESS) {
    delete parser;
    return nullptr;
  }
  return new CSG_PDFVersion(doc, parser, 1);
}

CSG_PDFVersion* CSG_PDFVersionMgr::GetVersion(int index) const {
  return index >= 0 && index < GetVersionCount() ? m_Versions[index] : nullptr;
}

CSG_PDFVersion* CSG_PDFVersionMgr::GetVersionBySignatureFieldObjNum(uint32_t field,
                                                                    uint32_t value) const {
  return GetVersion(GetVersionIndex(field, value));
}

// Both numbers must match, so the same field with another value object gives -1. Field 0 is
// refused because it stands for "none".
int CSG_PDFVersionMgr::GetVersionIndex(uint32_t field, uint32_t value) const {
  if (!field) return -1;
  for (int i = 0; i < GetVersionCount(); ++i)
    if (m_Versions[i]->GetSignatureFieldObjNum() == field &&
        m_Versions[i]->GetSignatureValueObjNum() == value)
      return i;
  return -1;
}

// Only the second pair of the range is used: [0 840 960 1042] ends at 960 + 1042 = 2002, which
// matches a revision of 2000 bytes if the last two bytes are blank.
int CSG_PDFVersionMgr::GetVersionIndexOfValue(pdf_dictionary* value) const {
  pdf_array* range = value ? value->GetArray("ByteRange") : nullptr;
  pdf_parser* parser = m_pDocument ? m_pDocument->GetParser() : nullptr;
  vxi_stream_reader* file = parser ? parser->GetFileAccess() : nullptr;
  if (!range || range->GetCount() != 4 || !file) return -1;
  // The sum is made in 64 bits, as two large int values could overflow before the comparison with
  // the file size.
  long long end = (long long)range->GetInteger(2) + range->GetInteger(3);
  if (range->GetInteger(2) < 0 || range->GetInteger(3) < 0 || end > file->GetSize()) return -1;
  for (int i = 0; i < GetVersionCount(); ++i) {
    long long length = m_Versions[i]->GetLength();
    // The covered bytes may take the end-of-line after "%%EOF" along: the
    // same white space the byte-range check lets through.
    if (length > end || end - length > 16) continue;
    // The buffer size must stay equal to the limit of 16 tested above. With a count of 0 nothing
    // is read and the revision matches at once.
    unsigned char tail[16];
    int count = (int)(end - length);
    if (count && !file->ReadAt((int)length, tail, count)) continue;
    bool blank = true;
    for (int k = 0; k < count; ++k)
      if (tail[k] && !strchr(" \t\r\n\f", tail[k])) blank = false;
    if (blank) return i;
  }
  return -1;
}

uint32_t CSG_PDFVersionMgr::GetVersionSignatureFieldObjNum(int index) const {
  CSG_PDFVersion* version = GetVersion(index);
  return version ? version->GetSignatureFieldObjNum() : 0;
}

// Versions are appended by ascending length, so the last one is the newest signed revision.
uint32_t CSG_PDFVersionMgr::GetLatestVersionSignatureFieldObjNum() const {
  return m_Versions.empty() ? 0 : m_Versions.back()->GetSignatureFieldObjNum();
}

// No signature field is set on this version, so both of its object numbers stay 0.
CSG_PDFVersion* CSG_PDFVersionMgr::LoadLatestVersion() const {
  return new CSG_PDFVersion(m_pDocument, m_pDocument ? m_pDocument->GetParser() : nullptr, 0);
}

// The first request for a document may load and parse all its revisions through the event handler.
// Each missing link on the way, from reader to value, ends in an empty string.
vx_string CSG_PDFVersionMgr::GetVersionSignature(CRF_Document* doc, uint32_t field,
                                                 uint32_t value) {
  if (!doc || !field) return vx_string();
  CSG_Module* module = CSG_Module::FromReader(CRF_Reader::From(doc->GetReader()));
  CSG_EventHandler* handler = module ? module->GetEventHandler() : nullptr;
  CSG_PDFVersionMgr* mgr = handler ? handler->GetVersionsForDocument(doc) : nullptr;
  CSG_PDFVersion* version = mgr ? mgr->GetVersionBySignatureFieldObjNum(field, value) : nullptr;
  pdf_dictionary* fieldDict = version ? version->GetSignatureFieldDict() : nullptr;
  pdf_dictionary* valueDict = fieldDict ? fieldDict->GetDict("V") : nullptr;
  if (!valueDict) return vx_string();
  return CRF_Utility::StringToHex(valueDict->GetString("Contents"));
}
