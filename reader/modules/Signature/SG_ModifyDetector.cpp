#include "Signature/SG_ModifyDetector.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "Signature/SG_AppearanceCheck.h"
#include "Signature/SG_Module.h"
#include "Signature/SG_PDFVersion.h"
#include "Signature/SG_Signature.h"
#include "framework/base/rf_app_services.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_modrecords.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_page_render.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_sigattack.h"
#include "pdf/pdf_sigfield.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_dib.h"

namespace {

// Deep enough for any real field tree or name tree, short of a loop.
const int kMaxDepth = 64;

uint32_t RefNum(const pdf_object* obj) {
  if (!obj) return 0;
  if (obj->GetType() == PDFOBJ_REFERENCE)
    return static_cast<const pdf_reference*>(obj)->GetRefObjNum();
  return obj->GetObjNum();
}

std::wstring Key(const vx_wstring& text) { return std::wstring(text.c_str()); }

vx_wstring ValueText(pdf_object* value) {
  if (!value) return vx_wstring();
  pdf_object* direct = value->GetDirect();
  if (!direct) return vx_wstring();
  switch (direct->GetType()) {
    case PDFOBJ_STRING:
      return direct->GetUnicodeText();
    case PDFOBJ_NAME:
    case PDFOBJ_NUMBER:
    case PDFOBJ_BOOLEAN:
      return vx_wstring::FromUTF8(direct->GetString().c_str());
    case PDFOBJ_ARRAY: {
      vx_wstring text;
      pdf_array* array = direct->GetArray();
      for (int i = 0; array && i < array->GetCount(); ++i) {
        if (i) text += L",";
        text += ValueText(array->GetElementValue(i));
      }
      return text;
    }
    default:
      return vx_wstring();
  }
}

// Walks what `start` reaches by references: `enter(n)` says whether to go
// into object n (the first time it is met), `follow(key)` whether to go on
// through a dictionary's entry; `withStart` enters the start too when it is
// an object of its own.
void Walk(pdf_object* start, const std::function<bool(uint32_t)>& enter,
          const std::function<bool(const vx_string&)>& follow, bool withStart = false) {
  std::vector<pdf_object*> stack;
  std::unordered_set<uint32_t> seen;
  if (start && withStart && start->GetType() != PDFOBJ_REFERENCE && start->GetObjNum()) {
    seen.insert(start->GetObjNum());
    if (!enter(start->GetObjNum())) return;
  }
  if (start) stack.push_back(start);
  while (!stack.empty()) {
    pdf_object* obj = stack.back();
    stack.pop_back();
    if (!obj) continue;
    if (obj->GetType() == PDFOBJ_REFERENCE) {
      uint32_t n = RefNum(obj);
      if (!n || !seen.insert(n).second || !enter(n)) continue;
      stack.push_back(obj->GetDirect());
      continue;
    }
    if (obj->GetType() == PDFOBJ_STREAM) obj = static_cast<pdf_stream*>(obj)->GetDict();
    if (!obj) continue;
    if (obj->GetType() == PDFOBJ_ARRAY) {
      pdf_array* array = static_cast<pdf_array*>(obj);
      for (int i = 0; i < array->GetCount(); ++i) stack.push_back(array->GetElement(i));
    } else if (obj->GetType() == PDFOBJ_DICTIONARY) {
      pdf_dictionary* dict = static_cast<pdf_dictionary*>(obj);
      VX_POSITION pos = dict->GetStartPosition();
      vx_string key;
      while (pos) {
        pdf_object* value = dict->GetNextElement(pos, key);
        if (follow(key)) stack.push_back(value);
      }
    }
  }
}

bool Everything(const vx_string&) { return true; }

// Every object reachable from `start` by references, added to `reached`.
void Reach(pdf_object* start, std::unordered_set<uint32_t>& reached) {
  Walk(
      start, [&](uint32_t n) { return reached.insert(n).second; }, Everything);
}

void ReachRoot(pdf_object* root, std::unordered_set<uint32_t>& reached) {
  if (!root) return;
  if (root->GetObjNum()) reached.insert(root->GetObjNum());
  Reach(root, reached);
}

std::set<vx_string> Keys(pdf_dictionary* dict) {
  std::set<vx_string> keys;
  if (!dict) return keys;
  VX_POSITION pos = dict->GetStartPosition();
  vx_string key;
  while (pos) {
    dict->GetNextElement(pos, key);
    keys.insert(key);
  }
  return keys;
}

std::set<vx_string> KeyUnion(pdf_dictionary* a, pdf_dictionary* b) {
  std::set<vx_string> keys = Keys(a);
  std::set<vx_string> more = Keys(b);
  keys.insert(more.begin(), more.end());
  return keys;
}

bool SameKey(pdf_dictionary* a, pdf_dictionary* b, const vx_string& key) {
  return SG_SameEntry(a ? a->GetElement(key) : nullptr, b ? b->GetElement(key) : nullptr);
}

// The name tree's leaves: key text → value.
void NameTreeLeaves(pdf_dictionary* node, std::map<vx_string, pdf_object*>& out,
                    std::unordered_set<uint32_t>& seen, int depth) {
  if (!node || depth > kMaxDepth) return;
  if (node->GetObjNum() && !seen.insert(node->GetObjNum()).second) return;
  pdf_array* names = node->GetArray("Names");
  for (int i = 0; names && i + 1 < names->GetCount(); i += 2)
    out.emplace(names->GetString(i), names->GetElement(i + 1));
  pdf_array* kids = node->GetArray("Kids");
  for (int i = 0; kids && i < kids->GetCount(); ++i)
    NameTreeLeaves(kids->GetDict(i), out, seen, depth + 1);
}

std::map<vx_string, pdf_object*> EmbeddedFiles(pdf_dictionary* catalog) {
  std::map<vx_string, pdf_object*> out;
  pdf_dictionary* names = catalog ? catalog->GetDict("Names") : nullptr;
  std::unordered_set<uint32_t> seen;
  NameTreeLeaves(names ? names->GetDict("EmbeddedFiles") : nullptr, out, seen, 0);
  return out;
}

vx_wstring FileSpecName(pdf_object* file, const vx_string& key) {
  pdf_dictionary* dict = file ? file->GetDict() : nullptr;
  if (dict) {
    if (dict->KeyExist("UF")) return dict->GetUnicodeText("UF");
    if (dict->KeyExist("F")) return dict->GetUnicodeText("F");
  }
  return vx_wstring::FromUTF8(key.c_str());
}

// The dictionary up a field's Parent chain that holds its value.
pdf_dictionary* ValueHolder(pdf_dictionary* dict) {
  for (int depth = 0; dict && depth < kMaxDepth; ++depth, dict = dict->GetDict("Parent"))
    if (dict->KeyExist("V")) return dict;
  return nullptr;
}

// A new signature field the reader itself adds as its normal work on a
// certified document: the file marked not applicable or void (or the mark
// withdrawn), or a review of a field or of a data list, signed in the same
// update. Such a field is a signing, not an edit of what was certified.
bool IsWorkflowSignature(pdf_dictionary* field) {
  pdf_dictionary* holder = ValueHolder(field);
  pdf_dictionary* value = holder ? holder->GetDict("V") : nullptr;
  if (!value || !value->GetArray("ByteRange") || value->GetString("Contents").IsEmpty())
    return false;
  pdf_dictionary* tabrix = value->GetDict("Tabrix");
  int action = tabrix ? tabrix->GetInteger("FileAction") : 0;
  if (action >= 1 && action <= 4) return true;
  for (pdf_dictionary* d = field; d; d = d == holder ? nullptr : d->GetDict("Parent"))
    if (pdf_signature_field(d).IsReview()) return true;
  return false;
}

// A document time-stamp: a signature value that holds a time-stamp token
// over the file, added to keep validation data verifiable later.
bool IsDocTimeStamp(pdf_dictionary* value) {
  return value && (value->GetString("Type") == "DocTimeStamp" ||
                   value->GetString("SubFilter") == "ETSI.RFC3161");
}

// Whether the widget or annotation's face lies over something the page
// draws (its rectangle meets the box of a page object), on `page` of
// `doc`; a hidden one or one without a normal appearance covers nothing.
bool CoversPageContent(pdf_dictionary* annot, pdf_document* doc, int page) {
  if (!annot || !doc || page < 0 || page >= doc->GetPageCount()) return false;
  if (annot->GetInteger("F") & 2) return false;
  pdf_dictionary* ap = annot->GetDict("AP");
  if (!ap || !ap->GetElementValue("N")) return false;
  pdf_rect rect = annot->GetRect("Rect");
  rect.Normalize();
  if (!(rect.right > rect.left) || !(rect.top > rect.bottom)) return false;
  pdf_dictionary* dict = doc->GetPage(page);
  if (!dict) return false;
  pdf_page content;
  content.Load(doc, dict, FALSE);
  content.ParseContent(nullptr);
  VX_POSITION pos = content.GetFirstObjectPosition();
  while (pos) {
    pdf_pageobject* object = content.GetNextObject(pos);
    if (!object) continue;
    if (object->m_Right >= rect.left && object->m_Left <= rect.right &&
        object->m_Top >= rect.bottom && object->m_Bottom <= rect.top)
      return true;
  }
  return false;
}

// The roles by which a revision reaches an object. What an object is comes
// from where the file puts it, never from its own Type, FT or Subtype keys,
// which whoever writes the update chooses.
enum : unsigned {
  kRoleCatalog = 1u << 0,
  kRolePageTree = 1u << 1,  // a node of the page tree or its Kids
  kRolePage = 1u << 2,
  kRoleDrawn = 1u << 3,  // what a page's content and resources reach
  kRoleAnnotList = 1u << 4,
  kRoleAnnot = 1u << 5,
  kRoleFace = 1u << 6,  // an annotation's appearances and captions
  kRoleForm = 1u << 7,
  kRoleDefaults = 1u << 8,    // the form's default resources and their kinds
  kRoleDefaultRes = 1u << 9,  // what they name
  kRoleField = 1u << 10,
  kRoleFieldList = 1u << 11,
  kRoleSigValue = 1u << 12,  // the value dictionary of a signature field
  kRoleSigHeld = 1u << 13,   // what such a value holds
  kRoleSigned = 1u << 14,    // a value, or part of one, the signature covers
  kRoleNames = 1u << 15,
  kRoleOutlines = 1u << 16,
  kRoleInfo = 1u << 17,
  kRoleOptional = 1u << 18,
  kRoleDSS = 1u << 19,
  kRoleRecords = 1u << 20,  // XMP metadata and the reader's own records
  kRoleOther = 1u << 21,    // reached otherwise
};

// The roles a walk through outlines, name trees or the document
// information stops at: their destinations name pages, which keep their
// own roles.
const unsigned kStructural = kRoleCatalog | kRolePageTree | kRolePage | kRoleAnnotList |
                             kRoleAnnot | kRoleForm | kRoleDefaults | kRoleField | kRoleFieldList |
                             kRoleSigValue;

unsigned RoleOf(const std::unordered_map<uint32_t, unsigned>& roles, uint32_t n) {
  auto it = roles.find(n);
  return it == roles.end() ? 0 : it->second;
}

// Gives `role` to every object reachable from `start`, not entering one
// that already has a role of `stopAt`; `skip`, when set, is a key whose
// value is not followed.
void Mark(pdf_object* start, unsigned role, std::unordered_map<uint32_t, unsigned>& roles,
          unsigned stopAt, const char* skip = nullptr) {
  Walk(
      start,
      [&](uint32_t n) {
        if (RoleOf(roles, n) & stopAt) return false;
        roles[n] |= role;
        return true;
      },
      [skip](const vx_string& key) { return !skip || key != skip; });
}

void Give(pdf_object* obj, unsigned role, std::unordered_map<uint32_t, unsigned>& roles) {
  uint32_t n = RefNum(obj);
  if (n) roles[n] |= role;
}

// Why no level permits a change to an object of these roles (empty when
// some level may): `was` its roles in the signed revision, `now` in the
// newer state.
std::string NeverPermitted(unsigned was, unsigned now) {
  unsigned both = was | now;
  if (both & kRoleDrawn) return " drawn by a page";
  if (both & kRolePageTree) return " of the page tree";
  if (was & kRoleSigned) return " of a signed signature value";
  if (both & kRoleOutlines) return " of the outlines";
  if (both & kRoleOptional) return " of the optional content";
  if (was & kRoleDefaultRes) return " of the form's default resources";
  return std::string();
}

bool ShowsDocTitle(pdf_dictionary* catalog) {
  pdf_dictionary* prefs = catalog ? catalog->GetDict("ViewerPreferences") : nullptr;
  return prefs && prefs->GetBoolean("DisplayDocTitle");
}

bool Overlap(pdf_rect a, pdf_rect b) {
  a.Normalize();
  b.Normalize();
  return std::min(a.right, b.right) > std::max(a.left, b.left) &&
         std::min(a.top, b.top) > std::max(a.bottom, b.bottom);
}

// Every object the drawing of `start` can read: not the page tree above
// it, nor where its links and actions lead.
void ReachDrawing(pdf_object* start, std::unordered_set<uint32_t>& reached) {
  Walk(
      start, [&](uint32_t n) { return reached.insert(n).second; },
      [](const vx_string& key) {
        return !(key == "Parent" || key == "P" || key == "Dest" || key == "A" || key == "AA" ||
                 key == "V" || key == "Kids");
      },
      true);
}

// What page `page` draws from: itself, what its drawing reads, and what it
// inherits from the nodes above it; of its annotations only their list and
// the annotations themselves, which draw inside their own rectangles.
void ReachPage(pdf_dictionary* page, std::unordered_set<uint32_t>& reached) {
  if (!page) return;
  if (page->GetObjNum()) reached.insert(page->GetObjNum());
  VX_POSITION pos = page->GetStartPosition();
  vx_string key;
  while (pos) {
    pdf_object* value = page->GetNextElement(pos, key);
    if (key == "Parent") continue;
    if (key != "Annots") {
      ReachDrawing(value, reached);
      continue;
    }
    if (RefNum(value)) reached.insert(RefNum(value));
    pdf_array* annots = value ? value->GetArray() : nullptr;
    for (int i = 0; annots && i < annots->GetCount(); ++i)
      if (RefNum(annots->GetElement(i))) reached.insert(RefNum(annots->GetElement(i)));
  }
  pdf_dictionary* node = page->GetDict("Parent");
  for (int depth = 0; node && depth < kMaxDepth; ++depth, node = node->GetDict("Parent")) {
    if (node->GetObjNum()) reached.insert(node->GetObjNum());
    for (const char* key : {"Resources", "MediaBox", "CropBox", "Rotate"})
      ReachDrawing(node->GetElement(key), reached);
  }
}

// Page `index` of `doc` drawn at `dpi` with its annotations, as viewers
// show it; false when it cannot be drawn.
bool DrawPage(pdf_document* doc, int index, float dpi, vx_dib& bitmap, vx_matrix& matrix) {
  pdf_dictionary* dict = doc->GetPage(index);
  if (!dict) return false;
  pdf_page page;
  page.Load(doc, dict, TRUE);
  pdf_page_render_params params;
  if (!PDF_GetPageBitmapSize(&page, dpi, 0, &params.m_Width, &params.m_Height)) return false;
  params.m_bAnnotations = true;
  if (!bitmap.Create(params.m_Width, params.m_Height, VX_DIB_Rgb)) return false;
  page.GetDisplayMatrix(matrix, 0, 0, params.m_Width, params.m_Height, 0);
  return PDF_RenderPage(&page, &bitmap, params) == PDF_RENDER_DONE;
}

}  // namespace

// ------------------------------------------------------------ helpers

int SG_SameEntry(const pdf_object* a, const pdf_object* b) {
  if (!a || !b) return a == b;
  if (a->GetType() != b->GetType()) return 0;
  switch (a->GetType()) {
    case PDFOBJ_REFERENCE:
      return RefNum(a) == RefNum(b);
    case PDFOBJ_NUMBER:
      return a->GetNumber() == b->GetNumber();
    case PDFOBJ_BOOLEAN:
      return a->GetBooleanValue() == b->GetBooleanValue();
    case PDFOBJ_NULL:
      return 1;
    case PDFOBJ_STRING:
    case PDFOBJ_NAME:
      return a->GetString() == b->GetString();
    case PDFOBJ_ARRAY: {
      const pdf_array* x = static_cast<const pdf_array*>(a);
      const pdf_array* y = static_cast<const pdf_array*>(b);
      if (x->GetCount() != y->GetCount()) return 0;
      for (int i = 0; i < x->GetCount(); ++i)
        if (!SG_SameEntry(x->GetElement(i), y->GetElement(i))) return 0;
      return 1;
    }
    case PDFOBJ_DICTIONARY: {
      pdf_dictionary* x = const_cast<pdf_dictionary*>(static_cast<const pdf_dictionary*>(a));
      pdf_dictionary* y = const_cast<pdf_dictionary*>(static_cast<const pdf_dictionary*>(b));
      for (const vx_string& key : KeyUnion(x, y))
        if (!SameKey(x, y, key)) return 0;
      return 1;
    }
    default:
      // A direct stream cannot be told apart by entries: count it changed.
      return a == b;
  }
}

int SG_GetPageIndex(pdf_dictionary* dict, pdf_document* doc) {
  if (!dict || !doc) return -1;
  pdf_object* p = dict->GetElement("P");
  if (!p || p->GetType() != PDFOBJ_REFERENCE) return -1;
  pdf_dictionary* page = p->GetDict();
  pdf_array* annots = page ? page->GetArray("Annots") : nullptr;
  for (int i = 0; annots && i < annots->GetCount(); ++i)
    if (RefNum(annots->GetElement(i)) == dict->GetObjNum() && dict->GetObjNum())
      return doc->GetPageIndex(RefNum(p));
  return -1;
}

int SG_IsSignedSignatureDict(pdf_dictionary* value) {
  return value && value->GetArray("ByteRange") && !value->GetString("Contents").IsEmpty();
}

// ------------------------------------------------------------ entry points

CSG_PDFVersionMgr* CSG_ModifyDetector::GetVersionMgr(CRF_Document* doc) {
  if (!doc) return nullptr;
  CSG_Module* module = CSG_Module::FromReader(CRF_Reader::From(doc->GetReader()));
  CSG_EventHandler* handler = module ? module->GetEventHandler() : nullptr;
  return handler ? handler->GetVersionsForDocument(doc) : nullptr;
}

int CSG_ModifyDetector::GetSignedVersionCount(CRF_Document* doc) {
  CSG_PDFVersionMgr* mgr = GetVersionMgr(doc);
  return mgr ? mgr->GetVersionCount() : 0;
}

int CSG_ModifyDetector::GetAccessACP(pdf_dictionary* value) {
  int level = 3;
  pdf_array* references = value ? value->GetArray("Reference") : nullptr;
  for (int i = 0; references && i < references->GetCount(); ++i) {
    pdf_dictionary* reference = references->GetDict(i);
    if (!reference) continue;
    int p = 3;
    if (reference->GetString("TransformMethod") == "DocMDP") {
      pdf_dictionary* params = reference->GetDict("TransformParams");
      p = params && params->KeyExist("P") ? params->GetInteger("P") : 2;
    }
    level = std::min(level, p);
  }
  // A level outside 1-3 is read as the strictest.
  return level < 1 ? 1 : level;
}

int CSG_ModifyDetector::GetDocumentAccessACP(pdf_document* doc) {
  pdf_dictionary* catalog = doc ? doc->GetRoot() : nullptr;
  pdf_dictionary* perms = catalog ? catalog->GetDict("Perms") : nullptr;
  pdf_dictionary* docmdp = perms ? perms->GetDict("DocMDP") : nullptr;
  return docmdp ? GetAccessACP(docmdp) : 3;
}

int CSG_ModifyDetector::LeakDetect(pdf_document* doc) {
  VX_ASSERT(nullptr != doc);
  if (!doc->GetParser()) return 0;
  pdf_signatureleck_detect detector(doc);
  return detector.Detect();
}

int CSG_ModifyDetector::LeakDetect(const unsigned char* data, unsigned int length) {
  if (!data || !length) return -1;
  pdf_parser parser;
  if (parser.StartParse(data, length) != PDFPARSE_ERROR_SUCCESS) return -1;
  int result = LeakDetect(parser.GetDocument()) != 0 ? 1 : 0;
  parser.CloseParser(0);
  return result;
}

int CSG_ModifyDetector::CheckVersion(CRF_Document* doc, CSG_SignatureField* field) {
  CSG_PDFVersionMgr* mgr = GetVersionMgr(doc);
  if (!doc || !mgr) return SG_CHECK_UNCHANGED;
  pdf_dictionary* fieldDict = field ? field->GetValueFieldDict() : nullptr;
  pdf_dictionary* value = fieldDict ? fieldDict->GetDict("V") : nullptr;
  if (!fieldDict || !fieldDict->GetObjNum() || !value) return SG_CHECK_CANNOT;
  // The revision the signature covers is where its byte range ends, not
  // where its field or value happens to be written: an update may rewrite
  // the field over a copy of the value, and what it wrote besides must
  // still be judged.
  int index = mgr->GetVersionIndexOfValue(value);
  if (index < 0) return SG_CHECK_CANNOT;
  return CheckVersion(doc, index);
}

int CSG_ModifyDetector::CheckVersion(CRF_Document* doc, int index) {
  CSG_PDFVersionMgr* mgr = GetVersionMgr(doc);
  if (!doc || !mgr) return SG_CHECK_UNCHANGED;
  CSG_PDFVersion* version = mgr->GetVersion(index);
  VX_ASSERT(version);
  if (!version) return SG_CHECK_CANNOT;
  CSG_PDFVersion* latest = mgr->LoadLatestVersion();
  int result = CheckVersion(doc, version, latest);
  m_pOwnedLatest = latest;
  m_pNewer = nullptr;
  return result;
}

int CSG_ModifyDetector::CheckVersionStep(CRF_Document* doc, int index) {
  CSG_PDFVersionMgr* mgr = GetVersionMgr(doc);
  if (!doc || !mgr) return SG_CHECK_UNCHANGED;
  if (index + 1 < mgr->GetVersionCount())
    return CheckVersion(doc, mgr->GetVersion(index), mgr->GetVersion(index + 1));
  return CheckVersion(doc, index);
}

void CSG_ModifyDetector::ResetCheckStatus() {
  delete m_pOwnedLatest;
  m_pOwnedLatest = nullptr;
  m_pSigned = m_pNewer = nullptr;
  m_pOldDoc = m_pNewDoc = nullptr;
  m_bUnknownChange = m_bSignatureChanged = 0;
  m_bPermitted = 1;
  m_bLockAll = 0;
  m_LockedFields.clear();
  m_bLaterLockAll = 0;
  m_LaterLocked.clear();
  m_Changed.clear();
  m_Same.clear();
  m_Equivalent.clear();
  m_StandsFor.clear();
  m_OldRoles.clear();
  m_NewRoles.clear();
  m_bInfoChecked = m_bDefaultsChecked = 0;
  m_nPagesDrawn = 0;
  m_Examined.clear();
  m_Roots.clear();
  m_RootOwners.clear();
  m_nRootOwner = 0;
  m_Unreached.clear();
  m_OldFields.clear();
  m_NewFields.clear();
  m_FieldArrays.clear();
  m_NewAnnots.clear();
  m_OldAnnots.clear();
  m_NewAnnotArrays.clear();
  m_FilledFields.clear();
  m_CreatedFields.clear();
  m_RemovedFields.clear();
  m_ChangedProperties.clear();
  m_ClearedSignatures.clear();
  m_CreatedAnnots.clear();
  m_RemovedAnnots.clear();
  m_ModifiedAnnots.clear();
  m_AddedAttachments.clear();
  m_RemovedAttachments.clear();
  m_ModifiedAttachments.clear();
  m_UnknownReasons.clear();
  m_OtherChanges.clear();
  delete m_pModifyRecords;
  m_pModifyRecords = nullptr;
  delete m_pFaces;
  m_pFaces = nullptr;
  m_pDoc = nullptr;
  m_bOwnSigning = 0;
}

int CSG_ModifyDetector::GetModifiedFlags() const {
  int flags = 0;
  if (!m_FilledFields.empty()) flags |= 0x1;
  if (!m_CreatedAnnots.empty() || !m_RemovedAnnots.empty() || !m_ModifiedAnnots.empty())
    flags |= 0x2;
  if (!m_CreatedFields.empty() || !m_RemovedFields.empty() || !m_ChangedProperties.empty())
    flags |= 0x4;
  if (m_bSignatureChanged) flags |= 0x8;
  if (m_bUnknownChange || !m_OtherChanges.empty()) flags |= 0x10;
  if (!m_ClearedSignatures.empty()) flags |= 0x20;
  if (!m_AddedAttachments.empty() || !m_RemovedAttachments.empty() ||
      !m_ModifiedAttachments.empty())
    flags |= 0x40;
  return flags;
}

void CSG_ModifyDetector::Unknown(const std::string& why) {
  m_bUnknownChange = 1;
  m_bPermitted = 0;
  if (m_UnknownReasons.size() < 64) m_UnknownReasons.push_back(why);
}

// ------------------------------------------------------------ the check

int CSG_ModifyDetector::CheckVersion(CRF_Document* doc, CSG_PDFVersion* signedVersion,
                                     CSG_PDFVersion* newer) {
  ResetCheckStatus();
  m_pSigned = signedVersion;
  m_pNewer = newer;
  m_pDoc = doc;
  if (!signedVersion || !newer || !signedVersion->GetVersionDocument() ||
      !newer->GetVersionDocument())
    return m_nLastResult = SG_CHECK_CANNOT;
  m_pOldDoc = signedVersion->GetVersionDocument();
  m_pNewDoc = newer->GetVersionDocument();
  m_nPermission = GetDocumentAccessACP(m_pOldDoc);
  pdf_dictionary* field = signedVersion->GetSignatureFieldDict();
  pdf_dictionary* value = field ? field->GetDict("V") : nullptr;
  pdf_array* range = value ? value->GetArray("ByteRange") : nullptr;
  if (!range || range->GetCount() < 1 || range->GetInteger(0) != 0) return SG_CHECK_CANNOT;
  // A value dictionary without its required Filter is no signature that a
  // verdict of valid can stand on, whatever its handler made of it.
  if (!value->GetElementValue("Filter")) {
    Unknown("signature value without a Filter");
    return m_nLastResult = SG_CHECK_CANNOT;
  }
  // A rebuilt cross-reference no longer tells which revision wrote what.
  if (signedVersion->GetParser()->WasRebuilt() || newer->GetParser()->WasRebuilt())
    return SG_CHECK_CANNOT;

  ComputeChangedObjects();
  if (!newer->GetSignatureFieldDict() && doc && doc->IsModified()) AddLatestModifiedObjects(doc);
  if (m_Changed.empty() && !m_bUnknownChange) return m_nLastResult = SG_CHECK_UNCHANGED;
  CollectFields(m_pOldDoc, m_OldFields, m_FieldArrays);
  CollectFields(m_pNewDoc, m_NewFields, m_FieldArrays);
  CollectRoles(m_pOldDoc, signedVersion->GetParser(), m_OldRoles, 1);
  CollectRoles(m_pNewDoc, newer->GetParser(), m_NewRoles, 0);
  // An object is changed by a new value, not by being written again;
  // except where a later hybrid section names it, whose table and stream
  // readers may merge otherwise than we do (a table that lists it free
  // beside a stream that defines it again).
  std::unordered_set<int> signedSections;
  for (const pdf_xref_section_info& section : signedVersion->GetParser()->GetSections())
    signedSections.insert(section.offset);
  std::unordered_set<uint32_t> hybrid;
  for (const pdf_xref_section_info& section : newer->GetParser()->GetSections())
    if (section.stream_offset && !signedSections.count(section.offset))
      hybrid.insert(section.named.begin(), section.named.end());
  for (uint32_t n : m_Changed)
    if (!hybrid.count(n) && SameValue(n)) m_Same.insert(n);
  // A new object stands in for an old one only when it was proved equal to
  // that one alone and the newer state reaches it in no role the old one
  // did not have: pointed at from elsewhere besides, it is judged on its
  // own.
  for (auto& entry : m_StandsFor) {
    if (entry.second.size() != 1) continue;
    unsigned was = RoleOf(m_OldRoles, *entry.second.begin());
    unsigned now = RoleOf(m_NewRoles, entry.first);
    if (!(now & ~was)) m_Equivalent.insert(entry.first);
  }
  LoadLockedFields(field);
  LoadLaterLocks();
  int permitted = CheckPermitChanges();
  if (permitted) {
    CompareDrawnPages();
    permitted = m_bPermitted;
  }
  m_nLastResult = permitted ? SG_CHECK_PERMITTED : SG_CHECK_NOT_PERMITTED;
  return m_nLastResult;
}

void CSG_ModifyDetector::ComputeChangedObjects() {
  pdf_parser* oldParser = m_pSigned->GetParser();
  pdf_parser* newParser = m_pNewer->GetParser();
  // Every object whose cross-reference entry differs: written anew, moved
  // into another object stream, or pointed at other bytes of the file
  // without being written again.
  uint32_t last = std::max(oldParser->GetLastObjNum(), newParser->GetLastObjNum());
  for (uint32_t n = 1; n <= last; ++n) {
    uint8_t oldType = oldParser->GetObjectType(n), newType = newParser->GetObjectType(n);
    int oldUsed = oldType != PDFOBJTYPE_FREE, newUsed = newType != PDFOBJTYPE_FREE;
    if (!oldUsed && !newUsed) continue;
    bool same = oldType == newType &&
                oldParser->GetObjectOffset(n) == newParser->GetObjectOffset(n) &&
                oldParser->GetObjectGenNum(n) == newParser->GetObjectGenNum(n);
    if (same && newType == PDFOBJTYPE_OBJSTM_MEMBER)
      same = oldParser->m_CrossRef[(int)n] == newParser->m_CrossRef[(int)n] &&
             oldParser->GetObjectStreamIndex(n) == newParser->GetObjectStreamIndex(n);
    if (!same) m_Changed.insert(n);
  }
  NameWhatLaterSectionsName(oldParser, newParser);
  // The document's identity: its catalog, encryption and first identifier.
  pdf_dictionary* oldTrailer = oldParser->GetTrailer();
  pdf_dictionary* newTrailer = newParser->GetTrailer();
  if (!SameKey(oldTrailer, newTrailer, "Root")) Unknown("trailer Root changed");
  if (!SameKey(oldTrailer, newTrailer, "Encrypt")) Unknown("trailer Encrypt changed");
  pdf_array* oldID = oldTrailer ? oldTrailer->GetArray("ID") : nullptr;
  pdf_array* newID = newTrailer ? newTrailer->GetArray("ID") : nullptr;
  vx_string oldFirst = oldID ? oldID->GetString(0) : vx_string();
  vx_string newFirst = newID ? newID->GetString(0) : vx_string();
  // A file signed without an identifier gets one on its next save: that
  // names the same document.
  if (!oldFirst.IsEmpty() && oldFirst != newFirst) Unknown("trailer ID changed");
}

void CSG_ModifyDetector::NameWhatLaterSectionsName(pdf_parser* oldParser, pdf_parser* newParser) {
  // Readers merge cross-reference sections in their own ways: whatever
  // entry a merge keeps, every number a section or an object stream
  // written after the signed revision names is a change to judge, and one
  // it names ambiguously can never pass.
  std::unordered_set<int> signedSections;
  for (const pdf_xref_section_info& section : oldParser->GetSections())
    signedSections.insert(section.offset);
  for (const pdf_xref_section_info& section : newParser->GetSections()) {
    if (signedSections.count(section.offset)) continue;
    for (uint32_t n : section.named) m_Changed.insert(n);
    for (uint32_t n : section.ambiguous) {
      m_Changed.insert(n);
      Unknown("cross-reference section at byte " + std::to_string(section.offset) +
              " names object " + std::to_string(n) + " ambiguously");
    }
  }
  std::unordered_map<uint32_t, std::vector<uint32_t>> members;
  auto membersOf = [&](uint32_t stream) -> const std::vector<uint32_t>& {
    auto it = members.find(stream);
    if (it == members.end()) {
      it = members.emplace(stream, std::vector<uint32_t>()).first;
      newParser->GetObjectStreamMembers(stream, it->second);
    }
    return it->second;
  };
  uint32_t last = newParser->GetLastObjNum();
  for (uint32_t n = 1; n <= last; ++n) {
    uint8_t type = newParser->GetObjectType(n);
    bool sameEntry = oldParser->GetObjectType(n) == type &&
                     oldParser->GetObjectOffset(n) == newParser->GetObjectOffset(n);
    if (type == PDFOBJTYPE_OBJSTM && !sameEntry) {
      // An object stream written since: all it holds.
      for (uint32_t member : membersOf(n))
        if (member) m_Changed.insert(member);
      continue;
    }
    if (type != PDFOBJTYPE_OBJSTM_MEMBER) continue;
    uint32_t stream = (uint32_t)newParser->m_CrossRef[(int)n];
    uint32_t place = newParser->GetObjectStreamIndex(n);
    const std::vector<uint32_t>& held = membersOf(stream);
    if (place > 0 && (place > held.size() || held[place - 1] != n)) {
      m_Changed.insert(n);
      Unknown("the entry of object " + std::to_string(n) + " names place " +
              std::to_string(place - 1) + " of object stream " + std::to_string(stream) +
              ", which holds another object");
    }
    bool streamKept = oldParser->GetObjectType(stream) == newParser->GetObjectType(stream) &&
                      oldParser->GetObjectOffset(stream) == newParser->GetObjectOffset(stream);
    bool entryKept = oldParser->GetObjectType(n) == type &&
                     (uint32_t)oldParser->m_CrossRef[(int)n] == stream &&
                     oldParser->GetObjectStreamIndex(n) == place;
    if (streamKept && !entryKept) {
      // Pointed at other bytes of a stream the signature covers: no writer
      // needs that to save a change.
      m_Changed.insert(n);
      Unknown("object " + std::to_string(n) + " pointed into object stream " +
              std::to_string(stream) + " of the signed revision");
    }
  }
}

void CSG_ModifyDetector::AddLatestModifiedObjects(CRF_Document* doc) {
  pdf_document* pdf = doc->GetPDFDocument();
  if (!pdf) return;
  VX_POSITION pos = pdf->GetStartPosition();
  while (pos) {
    uint32_t objnum = 0;
    pdf_object* obj = nullptr;
    pdf->GetNextAssoc(pos, objnum, obj);
    if (objnum == PDF_DELETED_OBJNUM || !obj) continue;
    if (obj->IsModified() || objnum > m_pNewer->GetParser()->GetLastObjNum())
      m_Changed.insert(objnum);
  }
}

void CSG_ModifyDetector::ReadFieldLocks(pdf_dictionary* value, const field_map& fields,
                                        std::set<std::wstring>& locked, int& all,
                                        std::vector<std::wstring>* added) {
  pdf_array* references = value ? value->GetArray("Reference") : nullptr;
  for (int i = 0; references && i < references->GetCount(); ++i) {
    pdf_dictionary* reference = references->GetDict(i);
    if (!reference || reference->GetString("TransformMethod") != "FieldMDP") continue;
    pdf_dictionary* params = reference->GetDict("TransformParams");
    if (!params) continue;
    vx_string action = params->GetString("Action");
    pdf_array* list = params->GetArray("Fields");
    std::set<std::wstring> named;
    for (int k = 0; list && k < list->GetCount(); ++k) {
      pdf_object* name = list->GetElementValue(k);
      if (name && name->GetType() == PDFOBJ_STRING) named.insert(Key(name->GetUnicodeText()));
    }
    if (action == "All") {
      all = 1;
    } else if (action == "Include") {
      for (const std::wstring& name : named)
        if (locked.insert(name).second && added) added->push_back(name);
    } else if (action == "Exclude") {
      for (auto& entry : fields) {
        std::wstring name = Key(entry.second.fullName);
        if (!name.empty() && !named.count(name) && locked.insert(name).second && added)
          added->push_back(name);
      }
    }
  }
}

void CSG_ModifyDetector::LoadLaterLocks() {
  // Signatures the newer state has that the signed revision did not: a
  // lock one of them carries binds it and the signatures after it, and
  // what its signing does to the fields it locks (marking them read-only)
  // goes with that signing.
  for (auto& entry : m_NewFields) {
    if (entry.second.kind != "Sig") continue;
    pdf_dictionary* holder = ValueHolder(entry.second.dict);
    pdf_object* v = holder ? holder->GetElement("V") : nullptr;
    pdf_dictionary* value = v ? v->GetDict() : nullptr;
    if (!SG_IsSignedSignatureDict(value)) continue;
    auto old = m_OldFields.find(entry.first);
    pdf_dictionary* oldHolder = old == m_OldFields.end() ? nullptr : ValueHolder(old->second.dict);
    if (oldHolder && SG_SameEntry(oldHolder->GetElement("V"), v)) continue;
    ReadFieldLocks(value, m_NewFields, m_LaterLocked, m_bLaterLockAll, nullptr);
  }
}

int CSG_ModifyDetector::IsLockedLater(const vx_wstring& name) const {
  return m_bLaterLockAll || Locks(m_LaterLocked, name);
}

void CSG_ModifyDetector::LoadLockedFields(pdf_dictionary* field) {
  std::unordered_set<uint32_t> visited;
  LoadLockedFields(field, visited, 0);
}

void CSG_ModifyDetector::LoadLockedFields(pdf_dictionary* field,
                                          std::unordered_set<uint32_t>& visited, int depth) {
  // A signature field locked by this one brings its own locks along: what
  // it froze when it was signed must stay frozen too. Each signature is
  // read once, so signatures that lock each other end.
  if (!field || depth > kMaxDepth) return;
  if (field->GetObjNum() && !visited.insert(field->GetObjNum()).second) return;
  std::vector<std::wstring> added;
  // Every field is locked already when one says All; nothing further can
  // be added then.
  ReadFieldLocks(field->GetDict("V"), m_OldFields, m_LockedFields, m_bLockAll, &added);
  if (added.empty()) return;
  // The locked signature fields as the signed revision has them, in
  // ascending object numbers so the result never depends on hash order.
  std::set<std::wstring> names(added.begin(), added.end());
  std::map<uint32_t, pdf_dictionary*> signatures;
  for (auto& entry : m_OldFields)
    if (entry.second.kind == "Sig" && entry.second.dict && names.count(Key(entry.second.fullName)))
      signatures[entry.first] = entry.second.dict;
  for (auto& entry : signatures) LoadLockedFields(entry.second, visited, depth + 1);
}

CRF_ModifyRecords* CSG_ModifyDetector::GetModifyRecords(CRF_Document* doc) {
  if (m_pModifyRecords) return m_pModifyRecords;
  IRF_AppServices* app = RF_GetAppServices();
  bool strongAudit = app && app->IsStrongAudit();
  if (m_pNewer && m_pNewer->GetVersionDocument()) {
    m_pModifyRecords = CRF_ModifyRecords::LoadFromPDFDocument(m_pNewer->GetVersionDocument(),
                                                              nullptr, strongAudit);
  } else if (doc && doc->GetPDFDocument()) {
    CRF_ModifyRecords& pending = doc->GetModifyRecords();
    m_pModifyRecords =
        CRF_ModifyRecords::LoadFromPDFDocument(doc->GetPDFDocument(), &pending, strongAudit);
    // A file that never kept records has no place for them yet; the
    // changes made since it opened are still the later side's records.
    if (!m_pModifyRecords && pending.GetCount() > 0) {
      m_pModifyRecords = new CRF_ModifyRecords(strongAudit);
      m_pModifyRecords->AddModifyRecords(pending);
    }
  }
  return m_pModifyRecords;
}

int CSG_ModifyDetector::Locks(const std::set<std::wstring>& names, const vx_wstring& name) {
  // A lock on a field holds for its descendants too.
  std::wstring full = Key(name);
  for (const std::wstring& locked : names)
    if (full == locked ||
        (full.size() > locked.size() && full.compare(0, locked.size(), locked) == 0 &&
         full[locked.size()] == L'.'))
      return 1;
  return 0;
}

int CSG_ModifyDetector::IsLocked(const vx_wstring& name) const {
  return m_bLockAll || Locks(m_LockedFields, name);
}

void CSG_ModifyDetector::CollectFields(pdf_document* doc, field_map& fields,
                                       std::unordered_set<uint32_t>& arrays) {
  pdf_dictionary* catalog = doc ? doc->GetRoot() : nullptr;
  pdf_dictionary* form = catalog ? catalog->GetDict("AcroForm") : nullptr;
  pdf_object* top = form ? form->GetElement("Fields") : nullptr;
  if (!top) return;
  if (RefNum(top)) arrays.insert(RefNum(top));
  struct item {
    pdf_object* ref;
    vx_wstring parentName;
    vx_string parentKind;
    int depth;
  };
  std::vector<item> stack;
  pdf_array* array = top->GetArray();
  for (int i = array ? array->GetCount() - 1 : -1; i >= 0; --i)
    stack.push_back({array->GetElement(i), vx_wstring(), vx_string(), 0});
  std::unordered_set<uint32_t> seen;
  while (!stack.empty()) {
    item it = stack.back();
    stack.pop_back();
    pdf_dictionary* dict = it.ref ? it.ref->GetDict() : nullptr;
    uint32_t n = RefNum(it.ref);
    if (!dict || it.depth > kMaxDepth || (n && !seen.insert(n).second)) continue;
    field_node node;
    node.dict = dict;
    node.fullName = it.parentName;
    if (dict->KeyExist("T")) {
      if (!node.fullName.IsEmpty()) node.fullName += L".";
      node.fullName += dict->GetUnicodeText("T");
    }
    node.kind = dict->KeyExist("FT") ? dict->GetString("FT") : it.parentKind;
    if (n) fields[n] = node;
    pdf_object* kids = dict->GetElement("Kids");
    if (RefNum(kids)) arrays.insert(RefNum(kids));
    pdf_array* kidArray = kids ? kids->GetArray() : nullptr;
    for (int i = kidArray ? kidArray->GetCount() - 1 : -1; i >= 0; --i)
      stack.push_back({kidArray->GetElement(i), node.fullName, node.kind, it.depth + 1});
  }
}

void CSG_ModifyDetector::CollectPages(pdf_document* doc, std::unordered_map<uint32_t, int>& annots,
                                      std::unordered_map<uint32_t, int>& annotArrays,
                                      std::unordered_set<uint32_t>* pageReach) {
  int count = doc->GetPageCount();
  for (int i = 0; i < count; ++i) {
    pdf_dictionary* page = doc->GetPage(i);
    if (!page) continue;
    pdf_object* list = page->GetElement("Annots");
    if (RefNum(list)) annotArrays[RefNum(list)] = i;
    pdf_array* array = list ? list->GetArray() : nullptr;
    for (int k = 0; array && k < array->GetCount(); ++k)
      if (RefNum(array->GetElement(k))) annots.emplace(RefNum(array->GetElement(k)), i);
    if (pageReach) {
      // What the page draws: its content and resources, inherited ones too.
      Reach(page->GetElement("Contents"), *pageReach);
      pdf_dictionary* node = page;
      for (int depth = 0; node && depth < kMaxDepth; ++depth) {
        if (node->KeyExist("Resources")) {
          Reach(node->GetElement("Resources"), *pageReach);
          break;
        }
        node = node->GetDict("Parent");
      }
    }
  }
}

int CSG_ModifyDetector::IsUnreachableNew(uint32_t n) {
  // Only an object the signed revision did not have: one it had keeps its
  // number's meaning, reached or not.
  pdf_parser* oldParser = m_pSigned->GetParser();
  if (n <= oldParser->GetLastObjNum() && oldParser->GetObjectType(n) != PDFOBJTYPE_FREE) return 0;
  return !RoleOf(m_NewRoles, n);
}

void CSG_ModifyDetector::AddRoot(pdf_object* obj) {
  if (!obj) return;
  m_Roots.push_back(obj);
  m_RootOwners.push_back(m_nRootOwner);
}

void CSG_ModifyDetector::CollectFaces(std::unordered_map<uint32_t, std::vector<uint32_t>>& faces) {
  for (auto& entry : m_NewAnnots) {
    pdf_object* obj = m_pNewDoc->GetIndirectObject(entry.first);
    pdf_dictionary* annot = obj ? obj->GetDict() : nullptr;
    if (!annot) continue;
    // Its appearances in every state, nested forms and their resources,
    // and the icons and captions a widget's face is made from.
    std::unordered_set<uint32_t> drawn;
    Reach(annot->GetElement("AP"), drawn);
    Reach(annot->GetElement("MK"), drawn);
    for (uint32_t n : drawn) faces[n].push_back(entry.first);
  }
}

void CSG_ModifyDetector::FaceChanged(uint32_t n) {
  pdf_object* obj = m_pNewDoc->GetIndirectObject(n);
  pdf_dictionary* annot = obj ? obj->GetDict() : nullptr;
  if (!annot) return;
  auto field = m_NewFields.find(n);
  // A filled field's face goes with its value, judged with the fill.
  if (field != m_NewFields.end() && m_FilledFields.count(Key(field->second.fullName))) return;
  if (field != m_NewFields.end()) {
    // A field that shows other than what it holds: no level permits it.
    _SG_ModifiedState state;
    state.name = field->second.fullName;
    state.type = field->second.kind;
    state.page_index = SG_GetPageIndex(annot, m_pNewDoc);
    state.note = "appearance changed without a value change";
    m_ChangedProperties.emplace(Key(state.name), state);
    NotPermitted();
    return;
  }
  if (annot->GetString("Subtype") == "Widget") {
    Unknown("face of widget " + std::to_string(n) + " outside the form changed");
    return;
  }
  auto page = m_NewAnnots.find(n);
  _SG_ModifiedState state =
      AnnotState(annot, m_pNewDoc, page == m_NewAnnots.end() ? -1 : page->second);
  state.old_val = state.new_val = annot->GetUnicodeText("Contents");
  m_ModifiedAnnots.push_back(state);
  if (m_nPermission < 3) NotPermitted();
}

void CSG_ModifyDetector::CheckFileStatus() {
  int before = m_pOldDoc->GetFileStatus(), after = m_pNewDoc->GetFileStatus();
  if (before == after) return;
  // The reader marks a file not applicable or void, or withdraws the mark,
  // only with a signed field of that action in the same update.
  for (auto& entry : m_NewFields) {
    if (m_OldFields.count(entry.first) || entry.second.kind != "Sig") continue;
    if (!IsWorkflowSignature(entry.second.dict)) continue;
    pdf_dictionary* value = ValueHolder(entry.second.dict)->GetDict("V");
    pdf_dictionary* tabrix = value ? value->GetDict("Tabrix") : nullptr;
    int action = tabrix ? tabrix->GetInteger("FileAction") : 0;
    int status = action == 1 ? 1 : action == 2 ? 2 : 0;
    if (action >= 1 && action <= 4 && status == after) return;
  }
  std::string why = "file status " + std::to_string(before) + " changed to " +
                    std::to_string(after) + " without its signed file action";
  if (m_nPermission == 1) {
    Unknown(why);
    return;
  }
  // Listed, not refused, where the level permits more than the workflow.
  m_bUnknownChange = 1;
  if (m_UnknownReasons.size() < 64) m_UnknownReasons.push_back(why);
}

_SG_ModifiedState CSG_ModifyDetector::AnnotState(pdf_dictionary* annot, pdf_document* doc,
                                                 int page) const {
  _SG_ModifiedState state;
  state.name = annot->GetUnicodeText("NM");
  state.page_index = page >= 0 ? page : SG_GetPageIndex(annot, doc);
  state.type = annot->GetString("Subtype");
  return state;
}

int CSG_ModifyDetector::CheckPermitChanges() {
  const int P = m_nPermission;
  std::unordered_map<uint32_t, int> oldArrays;
  std::unordered_set<uint32_t> pageReach;
  CollectPages(m_pOldDoc, m_OldAnnots, oldArrays, nullptr);
  CollectPages(m_pNewDoc, m_NewAnnots, m_NewAnnotArrays, &pageReach);
  pdf_dictionary* newCatalog = m_pNewDoc->GetRoot();
  pdf_dictionary* oldCatalog = m_pOldDoc->GetRoot();
  uint32_t catalogNum = newCatalog ? newCatalog->GetObjNum() : 0;
  pdf_object* formEntry = newCatalog ? newCatalog->GetElement("AcroForm") : nullptr;
  uint32_t formNum = RefNum(formEntry);
  pdf_object* namesEntry = newCatalog ? newCatalog->GetElement("Names") : nullptr;
  uint32_t namesNum = RefNum(namesEntry);
  uint32_t ownField = m_pNewer->GetSignatureFieldObjNum();
  std::vector<uint32_t> pending;
  // The values of the reader's own workflow signatures added since: their
  // signing is allowed even where the level allows no other signature.
  m_WorkflowValues.clear();
  for (auto& entry : m_NewFields) {
    if (m_OldFields.count(entry.first) || entry.second.kind != "Sig") continue;
    if (!IsWorkflowSignature(entry.second.dict)) continue;
    pdf_dictionary* holder = ValueHolder(entry.second.dict);
    if (RefNum(holder->GetElement("V"))) m_WorkflowValues.insert(RefNum(holder->GetElement("V")));
  }

  // The catalog, its form dictionary and its name dictionary are compared
  // as a whole, whichever of them changed.
  bool catalogChanged = m_Changed.count(catalogNum) || (formNum && m_Changed.count(formNum)) ||
                        (namesNum && m_Changed.count(namesNum));
  if (catalogChanged) {
    m_Examined.insert(catalogNum);
    if (formNum) m_Examined.insert(formNum);
    if (namesNum) m_Examined.insert(namesNum);
    CheckCatalog(oldCatalog, newCatalog);
  }
  CheckAttachments(oldCatalog, newCatalog);

  CheckInfo();
  bool dssListed = false;
  for (uint32_t n : m_Changed) {
    // Written again as it was, or new in place of an object of the same
    // value: nothing anyone sees differs.
    if (m_Same.count(n) || m_Equivalent.count(n)) {
      m_Examined.insert(n);
      continue;
    }
    const unsigned was = RoleOf(m_OldRoles, n), now = RoleOf(m_NewRoles, n);
    const unsigned roles = was | now;
    pdf_object* obj = m_pNewDoc->GetIndirectObject(n);
    // Every role the object has, in either state, must permit its change,
    // whichever comparison took it.
    std::string never = obj ? NeverPermitted(was, now) : std::string();
    if (!never.empty()) {
      m_Examined.insert(n);
      if (was & kRoleSigned) m_bSignatureChanged = 1;
      Unknown("object " + std::to_string(n) + never + " changed");
      continue;
    }
    if (m_Examined.count(n)) continue;
    // What this change brings along belongs to this object only.
    m_nRootOwner = n;
    if (!obj) {
      // Freed: harmless only for what signing or clearing drops, a
      // signature's value.
      pdf_object* old = m_pOldDoc->GetIndirectObject(n);
      if (old && (!(was & (kRoleSigValue | kRoleSigHeld)) ||
                  (was & ~(kRoleSigValue | kRoleSigHeld | kRoleSigned)) || now))
        Unknown("object " + std::to_string(n) + " freed");
      m_Examined.insert(n);
      continue;
    }
    m_Examined.insert(n);
    pdf_dictionary* dict = obj->GetType() == PDFOBJ_DICTIONARY ? obj->GetDict() : nullptr;
    // The roles judged here; the rest are judged below, with what the
    // permitted changes brought along.
    unsigned covered = 0;
    if (dict && n == ownField) {
      covered |= kRoleField | kRoleAnnot;
      m_bOwnSigning = 1;
      pdf_dictionary* holder = ValueHolder(dict);
      if (P == 1 && !IsWorkflowSignature(dict) &&
          !IsDocTimeStamp(holder ? holder->GetDict("V") : nullptr))
        NotPermitted();
      AddRoot(dict->GetElement("AP"));
      AddRoot(dict->GetElement("V"));
    } else if (m_NewFields.count(n) || m_OldFields.count(n)) {
      covered |= kRoleField | kRoleAnnot;
      if (dict)
        CheckField(n);
      else
        Unknown("field " + std::to_string(n) + " is not a dictionary");
    }
    if (roles & kRolePage) {
      covered |= kRolePage;
      pdf_object* old = m_pOldDoc->GetIndirectObject(n);
      pdf_dictionary* oldPage =
          old && old->GetType() == PDFOBJ_DICTIONARY ? old->GetDict() : nullptr;
      if (!(was & kRolePage) || !oldPage)
        Unknown("page " + std::to_string(n) + " added");
      else if (!(now & kRolePage) || !dict)
        Unknown("page " + std::to_string(n) + " taken out");
      else
        CheckPage(oldPage, dict);
    }
    if (roles & kRoleAnnotList) {
      // A page's own Annots array changed: compare it as the page.
      covered |= kRoleAnnotList;
      auto list = m_NewAnnotArrays.find(n);
      pdf_dictionary* page =
          list == m_NewAnnotArrays.end() ? nullptr : m_pNewDoc->GetPage(list->second);
      pdf_object* old = page ? m_pOldDoc->GetIndirectObject(page->GetObjNum()) : nullptr;
      pdf_dictionary* oldPage = old ? old->GetDict() : nullptr;
      if (!oldPage)
        Unknown("annotation list " + std::to_string(n) + " of a new page");
      else
        CheckPage(oldPage, page);
    }
    if (roles & kRoleFieldList) covered |= kRoleFieldList;  // compared field by field
    if ((now & kRoleSigValue) && !(roles & kRoleField)) {
      covered |= kRoleSigValue;
      m_bSignatureChanged = 1;
      if (P == 1 && !m_WorkflowValues.count(n) && !IsDocTimeStamp(dict)) NotPermitted();
      AddRoot(obj);
    }
    if ((roles & kRoleAnnot) && !(covered & kRoleAnnot)) {
      covered |= kRoleAnnot;
      if (dict)
        CheckAnnot(n, dict);
      else
        Unknown("annotation " + std::to_string(n) + " is not a dictionary");
    }
    covered |= kRoleInfo;  // judged as a whole
    if (roles & kRoleDefaults) {
      covered |= kRoleDefaults;
      pdf_dictionary* oldForm = oldCatalog ? oldCatalog->GetDict("AcroForm") : nullptr;
      pdf_dictionary* newForm = newCatalog ? newCatalog->GetDict("AcroForm") : nullptr;
      CheckDefaults(oldForm ? oldForm->GetDict("DR") : nullptr,
                    newForm ? newForm->GetDict("DR") : nullptr);
    }
    // A resource the form's defaults name anew: judged with them.
    if (!(was & kRoleDefaultRes)) covered |= kRoleDefaultRes;
    if (roles & kRoleDSS) {
      covered |= kRoleDSS;
      if (!dssListed) m_OtherChanges.push_back("validation data (DSS) changed");
      dssListed = true;
    }
    covered |= kRoleRecords;
    if (!roles || (roles & ~covered)) {
      m_Examined.erase(n);
      pending.push_back(n);
    }
  }
  m_nRootOwner = 0;
  CheckFileStatus();

  // Fields the newer state no longer has.
  for (auto& entry : m_OldFields) {
    if (m_NewFields.count(entry.first) || entry.second.fullName.IsEmpty()) continue;
    if (!entry.second.dict->KeyExist("T")) continue;  // a widget: its field decides
    _SG_ModifiedState state;
    state.name = entry.second.fullName;
    state.type = entry.second.dict->GetString("FT");
    state.old_val = ValueText(entry.second.dict->GetElement("V"));
    m_RemovedFields.emplace(Key(state.name), state);
    NotPermitted();
  }

  // What the rest may be: brought along by a permitted change and drawn by
  // no page, or the file's bookkeeping.
  std::unordered_set<uint32_t> allowed;
  for (pdf_object* root : m_Roots) ReachRoot(root, allowed);
  // What each annotation on a page shows. A face is drawn: a change to it
  // is that annotation's change, passed only when that annotation's own
  // permitted change brought it, whatever else also points at it.
  std::unordered_map<uint32_t, std::vector<uint32_t>> faces;
  CollectFaces(faces);
  std::unordered_map<uint32_t, std::unordered_set<uint32_t>> brought;
  std::unordered_set<uint32_t> judged;
  for (uint32_t n : pending) {
    if (m_Examined.count(n)) continue;
    m_Examined.insert(n);
    pdf_object* obj = m_pNewDoc->GetIndirectObject(n);
    pdf_dictionary* dict = obj ? obj->GetDict() : nullptr;
    vx_string type = dict ? dict->GetString("Type") : vx_string();
    // The file's own machinery, reached from nowhere.
    if (obj && obj->GetType() == PDFOBJ_STREAM && !RoleOf(m_OldRoles, n) &&
        !RoleOf(m_NewRoles, n) &&
        (type == "XRef" || type == "ObjStm" || type == "Metadata" || type == "DataRecords" ||
         type == "ModRecords"))
      continue;
    auto face = faces.find(n);
    if (face != faces.end() && !pageReach.count(n)) {
      for (uint32_t annot : face->second) {
        auto own = brought.find(annot);
        if (own == brought.end()) {
          own = brought.emplace(annot, std::unordered_set<uint32_t>()).first;
          for (size_t k = 0; k < m_Roots.size(); ++k)
            if (m_RootOwners[k] == annot) ReachRoot(m_Roots[k], own->second);
        }
        if (!own->second.count(n) && judged.insert(annot).second) FaceChanged(annot);
      }
      continue;
    }
    if (allowed.count(n) && !pageReach.count(n)) continue;
    // Written but reached from nowhere (a face replaced before saving): no
    // reader can ever show it.
    if (IsUnreachableNew(n)) {
      m_Unreached.push_back(n);
      continue;
    }
    Unknown("object " + std::to_string(n) + (pageReach.count(n) ? " drawn by a page" : "") +
            " changed");
  }
  // A permitted result names what changed, so that it never reads as an
  // untouched document: what no category took is listed by object number.
  if (m_bPermitted && NothingListed() && !m_bOwnSigning && !m_Changed.empty()) {
    std::string what = "objects";
    int listed = 0;
    for (uint32_t n : m_Changed) {
      if (++listed > 16) {
        what += " ...";
        break;
      }
      what += " " + std::to_string(n);
    }
    m_OtherChanges.push_back(what + " written again");
  }
  return m_bPermitted;
}

bool CSG_ModifyDetector::NothingListed() const {
  return m_FilledFields.empty() && m_CreatedFields.empty() && m_RemovedFields.empty() &&
         m_ChangedProperties.empty() && m_ClearedSignatures.empty() && m_CreatedAnnots.empty() &&
         m_RemovedAnnots.empty() && m_ModifiedAnnots.empty() && m_AddedAttachments.empty() &&
         m_RemovedAttachments.empty() && m_ModifiedAttachments.empty() && m_OtherChanges.empty() &&
         m_UnknownReasons.empty();
}

bool CSG_ModifyDetector::FaceObjectsChanged(pdf_dictionary* widget) {
  std::unordered_set<uint32_t> reached;
  ReachRoot(widget->GetElement("AP"), reached);
  for (uint32_t n : reached)
    if (m_Changed.count(n) && !m_Same.count(n)) return true;
  return false;
}

std::unordered_set<uint32_t> CSG_ModifyDetector::SignedFonts(uint32_t n) {
  std::unordered_set<uint32_t> fonts;
  pdf_dictionary* catalog = m_pOldDoc->GetRoot();
  pdf_dictionary* form = catalog ? catalog->GetDict("AcroForm") : nullptr;
  pdf_dictionary* dr = form ? form->GetDict("DR") : nullptr;
  pdf_dictionary* named = dr ? dr->GetDict("Font") : nullptr;
  VX_POSITION pos = named ? named->GetStartPosition() : nullptr;
  vx_string key;
  while (pos) {
    uint32_t font = RefNum(named->GetNextElement(pos, key));
    if (font) fonts.insert(font);
  }
  pdf_object* old = m_pOldDoc->GetIndirectObject(n);
  pdf_dictionary* widget = old ? old->GetDict() : nullptr;
  if (widget) Reach(widget->GetElement("AP"), fonts);
  for (auto it = fonts.begin(); it != fonts.end();)
    it = m_Changed.count(*it) && !m_Same.count(*it) ? fonts.erase(it) : std::next(it);
  return fonts;
}

CSG_AppearanceCheck* CSG_ModifyDetector::Faces() {
  if (!m_pFaces) {
    // The newer state as a file: a signed revision's bytes, or the file as
    // it is now (with its unsaved changes, when it has some).
    bool pending = !m_pNewer->GetSignatureFieldDict() && m_pDoc && m_pDoc->IsModified();
    m_pFaces = new CSG_AppearanceCheck(m_pDoc, pending ? 0 : m_pNewer->GetLength());
  }
  return m_pFaces;
}

void CSG_ModifyDetector::CheckField(uint32_t n) {
  const int P = m_nPermission;
  auto newIt = m_NewFields.find(n);
  auto oldIt = m_OldFields.find(n);
  if (newIt == m_NewFields.end()) {
    // Dropped from the form but still written: the removal step lists it.
    return;
  }
  const field_node& now = newIt->second;
  if (oldIt == m_OldFields.end()) {
    if (now.kind == "Sig") {
      bool workflow = IsWorkflowSignature(now.dict);
      // Listed whether permitted or not: a signature added is a change.
      pdf_dictionary* holder = ValueHolder(now.dict);
      pdf_dictionary* value = holder ? holder->GetDict("V") : nullptr;
      bool stamp = IsDocTimeStamp(value) && SG_IsSignedSignatureDict(value);
      _SG_ModifiedState state;
      state.name = now.fullName.IsEmpty()
                       ? vx_wstring::FromUTF8(("object " + std::to_string(n)).c_str())
                       : now.fullName;
      state.type = "Sig";
      state.page_index = SG_GetPageIndex(now.dict, m_pNewDoc);
      std::string note;
      if (value && SG_IsSignedSignatureDict(value)) {
        state.new_val = value->GetUnicodeText("Name");
        state.signer = value->GetUnicodeText("Name");
        note = stamp ? "document time-stamp added" : "signature field added and signed";
      } else if (value) {
        // A value that is no signature (no byte range or no contents)
        // names no signer, whatever its entries say.
        note = "signature field added; its value cannot be a signature";
      } else {
        note = "signature field added";
      }
      // What a person sees over the signed page: said, whoever drew it.
      if (CoversPageContent(now.dict, m_pOldDoc, state.page_index))
        note += "; its face covers page content";
      state.note = note.c_str();
      if (value && SG_IsSignedSignatureDict(value))
        m_ChangedProperties.emplace(Key(state.name), state);
      else
        m_CreatedFields.emplace(Key(state.name), state);
      if (P < 3 && !workflow && !stamp) {
        NotPermitted();
        return;
      }
      AddRoot(now.dict->GetElement("AP"));
      // What a review or file mark keeps beside its value.
      if (workflow) AddRoot(now.dict->GetElement("Tabrix"));
      return;
    }
    if (!now.fullName.IsEmpty()) {
      _SG_ModifiedState state;
      state.name = now.fullName;
      state.type = now.kind;
      state.page_index = SG_GetPageIndex(now.dict, m_pNewDoc);
      state.new_val = ValueText(now.dict->GetElement("V"));
      std::string note = now.kind == "Tx"    ? "text field added"
                         : now.kind == "Btn" ? "button field added"
                         : now.kind == "Ch"  ? "choice field added"
                                             : "field added";
      if (CoversPageContent(now.dict, m_pOldDoc, state.page_index))
        note += "; its face covers page content";
      state.note = note.c_str();
      m_CreatedFields.emplace(Key(state.name), state);
    }
    NotPermitted();
    return;
  }
  const field_node& was = oldIt->second;
  pdf_dictionary* oldDict = was.dict;
  pdf_dictionary* newDict = now.dict;
  int locked = IsLocked(was.fullName);
  bool isSig = was.kind == "Sig";
  bool ok = true;
  auto property = [&](const vx_wstring& oldVal, const vx_wstring& newVal) {
    _SG_ModifiedState state;
    state.name = was.fullName;
    state.type = newDict->GetString("FT");
    state.page_index = SG_GetPageIndex(oldDict, m_pOldDoc);
    state.old_val = oldVal;
    state.new_val = newVal;
    m_ChangedProperties.emplace(Key(state.name), state);
  };
  // Identity and every other entry.
  if (was.fullName != now.fullName || was.kind != now.kind) {
    property(was.fullName, now.fullName);
    ok = false;
  }
  for (const vx_string& key : KeyUnion(oldDict, newDict)) {
    if (key == "V" || key == "AP" || key == "AS" || key == "Kids") continue;
    if (SameKey(oldDict, newDict, key)) continue;
    // A signature field's flags and its face's font go with signing it.
    if ((key == "F" || key == "DA") && isSig && P != 1 && !locked) continue;
    // A field a later signature locks is marked read-only by that signing,
    // the signing this level already judges.
    if (key == "Ff" && P != 1 && IsLockedLater(was.fullName) &&
        (oldDict->GetInteger("Ff") | 1) == newDict->GetInteger("Ff"))
      continue;
    property(vx_wstring(), vx_wstring());
    ok = false;
    break;
  }
  // The value.
  pdf_object* oldV = oldDict->GetElement("V");
  pdf_object* newV = newDict->GetElement("V");
  bool valueChanged = !SG_SameEntry(oldV, newV);
  bool sameValue = false;
  if (valueChanged && oldV && newV) {
    // The same value under another number, or written out again.
    sameValue = SameValue(oldV, newV);
    if (sameValue && !isSig) valueChanged = false;
  }
  if (valueChanged && isSig) {
    pdf_dictionary* oldValue = oldV ? oldV->GetDict() : nullptr;
    pdf_dictionary* newValue = newV ? newV->GetDict() : nullptr;
    if (oldValue && !newValue) {
      _SG_ModifiedState state;
      state.name = was.fullName;
      state.type = oldDict->GetString("FT");
      state.page_index = SG_GetPageIndex(oldDict, m_pOldDoc);
      state.old_val = oldValue->GetUnicodeText("Name");
      state.signer = oldValue->GetUnicodeText("Name");
      state.reason = oldValue->GetUnicodeText("Reason");
      m_ClearedSignatures.emplace(Key(state.name), state);
      if (!(P > 2 && !locked)) ok = false;
    } else if (!oldValue && newValue) {
      // Listed at every level: a signing is a change the verdict names.
      property(vx_wstring(), newValue->GetUnicodeText("Name"));
      m_ChangedProperties[Key(was.fullName)].note = "signed";
      if (P == 1) ok = false;
    } else {
      property(oldValue ? oldValue->GetUnicodeText("Name") : vx_wstring(),
               newValue ? newValue->GetUnicodeText("Name") : vx_wstring());
      if (P == 1 || locked) ok = false;
      // What a signature covers stays as it was signed: its signer, time,
      // reason and place are signed bytes.
      if (SG_IsSignedSignatureDict(oldValue) && !sameValue) {
        m_ChangedProperties[Key(was.fullName)].note = "signed value rewritten";
        m_bSignatureChanged = 1;
        ok = false;
      }
    }
  } else if (valueChanged) {
    _SG_ModifiedState state;
    state.name = was.fullName;
    state.type = newDict->GetString("FT");
    state.page_index = SG_GetPageIndex(oldDict, m_pOldDoc);
    state.old_val = ValueText(oldV);
    state.new_val = ValueText(newV);
    m_FilledFields.emplace(Key(state.name), state);
    if (P == 1 || locked) ok = false;
  }
  // The face. What a person sees of a field is what its value says: a face
  // changed with no value change is never permitted, and a filled field's
  // face (new, or the one it was signed with) must be the one the reader
  // makes for its new value.
  bool apChanged = !SameKey(oldDict, newDict, "AP") || FaceObjectsChanged(newDict);
  bool faceChanged = apChanged || !SameKey(oldDict, newDict, "AS");
  pdf_dictionary* oldHolder = ValueHolder(oldDict);
  pdf_dictionary* newHolder = ValueHolder(newDict);
  bool shownChanged = !SG_SameEntry(oldHolder ? oldHolder->GetElement("V") : nullptr,
                                    newHolder ? newHolder->GetElement("V") : nullptr);
  auto faceRecord = [&](const std::string& why) {
    _SG_ModifiedState state;
    state.name = was.fullName;
    state.type = newDict->GetString("FT");
    state.page_index = SG_GetPageIndex(oldDict, m_pOldDoc);
    state.old_val = ValueText(oldHolder ? oldHolder->GetElement("V") : nullptr);
    state.new_val = ValueText(newHolder ? newHolder->GetElement("V") : nullptr);
    state.note = why.c_str();
    auto it = m_ChangedProperties.emplace(Key(state.name), state).first;
    if (it->second.note.IsEmpty()) it->second.note = why.c_str();
  };
  if (faceChanged || (shownChanged && !isSig && newDict->KeyExist("AP"))) {
    std::string why;
    if (!shownChanged && !isSig && !oldDict->KeyExist("AP")) {
      // A field signed with no face at all that now has the face of its
      // own value: what any reader draws for it, nothing a person sees
      // differently.
      if (!Faces()->ShowsValue(n, 1, SignedFonts(n), &why)) ok = false;
    } else if (!shownChanged) {
      why = "appearance changed without a value change";
      ok = false;
    } else if (!isSig && ok && !Faces()->ShowsValue(n, apChanged, SignedFonts(n), &why)) {
      ok = false;
    }
    if (!why.empty()) faceRecord(why);
  }
  // The widgets under a field that holds the value show it too, whether
  // they were written again (their own comparison) or not (here).
  pdf_array* kids = shownChanged && !isSig && ok ? newDict->GetArray("Kids") : nullptr;
  for (int i = 0; kids && i < kids->GetCount() && ok; ++i) {
    pdf_dictionary* kid = kids->GetDict(i);
    uint32_t k = kid ? kid->GetObjNum() : 0;
    if (!k || m_Changed.count(k) || kid->KeyExist("T") || !kid->KeyExist("AP")) continue;
    std::string why;
    if (!Faces()->ShowsValue(k, 0, SignedFonts(k), &why)) {
      faceRecord(why);
      ok = false;
    }
  }
  // The face goes with the field's record, permitted or not.
  AddRoot(newDict->GetElement("AP"));
  if (!ok) {
    NotPermitted();
    return;
  }
  if (isSig) AddRoot(newV);
}

void CSG_ModifyDetector::CheckAnnot(uint32_t n, pdf_dictionary* annot) {
  m_nRootOwner = n;
  if (annot->GetString("Subtype") == "Widget") {
    // A widget outside the form: nothing permits it.
    Unknown("widget " + std::to_string(n) + " outside the form");
    return;
  }
  pdf_object* old = m_pOldDoc->GetIndirectObject(n);
  auto page = m_NewAnnots.find(n);
  _SG_ModifiedState state =
      AnnotState(annot, m_pNewDoc, page == m_NewAnnots.end() ? -1 : page->second);
  if (old) {
    pdf_dictionary* oldDict = old->GetDict();
    state.old_val = oldDict ? oldDict->GetUnicodeText("Contents") : vx_wstring();
    state.new_val = annot->GetUnicodeText("Contents");
    m_ModifiedAnnots.push_back(state);
  } else {
    state.new_val = annot->GetUnicodeText("Contents");
    if (state.name.IsEmpty())
      state.name = vx_wstring::FromUTF8(("object " + std::to_string(n)).c_str());
    if (CoversPageContent(annot, m_pOldDoc, state.page_index))
      state.note = "its face covers page content";
    m_CreatedAnnots.push_back(state);
  }
  if (m_nPermission < 3) {
    NotPermitted();
    return;
  }
  AddRoot(annot->GetElement("AP"));
  AddRoot(annot->GetElement("Popup"));
}

void CSG_ModifyDetector::CheckPage(pdf_dictionary* oldPage, pdf_dictionary* newPage) {
  for (const vx_string& key : KeyUnion(oldPage, newPage)) {
    if (key == "Annots") continue;
    if (!SameKey(oldPage, newPage, key)) {
      Unknown("page " + std::to_string(newPage->GetObjNum()) + " entry " + key.c_str() +
              " changed");
      return;
    }
  }
  std::vector<uint32_t> before, after;
  pdf_array* oldList = oldPage->GetArray("Annots");
  pdf_array* newList = newPage->GetArray("Annots");
  for (int i = 0; oldList && i < oldList->GetCount(); ++i)
    before.push_back(RefNum(oldList->GetElement(i)));
  for (int i = 0; newList && i < newList->GetCount(); ++i)
    after.push_back(RefNum(newList->GetElement(i)));
  for (uint32_t n : before) {
    if (std::find(after.begin(), after.end(), n) != after.end()) continue;
    pdf_object* old = n ? m_pOldDoc->GetIndirectObject(n) : nullptr;
    pdf_dictionary* dict = old ? old->GetDict() : nullptr;
    if (!dict || dict->GetString("Subtype") == "Widget" || m_OldFields.count(n)) {
      // A widget taken off its page hides a field: never permitted.
      Unknown("annotation " + std::to_string(n) + " taken off a page");
      continue;
    }
    m_RemovedAnnots.push_back(AnnotState(dict, m_pOldDoc, -1));
    m_RemovedAnnots.back().old_val = dict->GetUnicodeText("Contents");
    if (m_nPermission < 3) NotPermitted();
  }
  for (uint32_t n : after) {
    if (!n) {
      Unknown("direct annotation on a page");
      continue;
    }
    if (std::find(before.begin(), before.end(), n) != before.end()) continue;
    if (m_NewFields.count(n)) continue;  // the field comparison has it
    pdf_object* obj = m_pNewDoc->GetIndirectObject(n);
    pdf_dictionary* dict = obj ? obj->GetDict() : nullptr;
    if (!dict) {
      Unknown("annotation " + std::to_string(n) + " is not a dictionary");
      continue;
    }
    if (m_Examined.insert(n).second) CheckAnnot(n, dict);
  }
  CheckDrawingOrder(oldPage, newPage);
}

void CSG_ModifyDetector::CheckCatalog(pdf_dictionary* oldCatalog, pdf_dictionary* newCatalog) {
  if (!oldCatalog || !newCatalog) {
    Unknown("catalog missing");
    return;
  }
  for (const vx_string& key : KeyUnion(oldCatalog, newCatalog)) {
    if (key == "Metadata" || key == "Version" || key == "DataRecords" || key == "ModRecords")
      continue;
    if (key == "AcroForm") {
      CheckAcroForm(oldCatalog->GetDict("AcroForm"), newCatalog->GetDict("AcroForm"));
      continue;
    }
    if (key == "Names") {
      CheckNames(oldCatalog->GetDict("Names"), newCatalog->GetDict("Names"));
      continue;
    }
    if (key == "DSS") {
      // Validation data added (or extended) after signing, the standard way
      // to keep a signature verifiable later: permitted at every level and
      // listed. What it holds is brought along by it; anything a page
      // draws is still judged as drawn.
      if (SameKey(oldCatalog, newCatalog, key)) continue;
      pdf_object* dss = newCatalog->GetElement("DSS");
      m_OtherChanges.push_back(!oldCatalog->KeyExist("DSS") ? "validation data (DSS) added"
                               : dss                        ? "validation data (DSS) changed"
                                                            : "validation data (DSS) removed");
      AddRoot(dss);
      continue;
    }
    if (!SameKey(oldCatalog, newCatalog, key))
      Unknown(std::string("catalog entry ") + key.c_str() + " changed");
  }
}

void CSG_ModifyDetector::CheckNames(pdf_dictionary* oldNames, pdf_dictionary* newNames) {
  for (const vx_string& key : KeyUnion(oldNames, newNames)) {
    if (key == "EmbeddedFiles") continue;  // the attachment comparison
    if (SameKey(oldNames, newNames, key)) continue;
    // Scripts never; other name trees only where commenting is allowed,
    // and listed then.
    if (key == "JavaScript" || m_nPermission != 3)
      Unknown(std::string("name tree ") + key.c_str() + " changed");
    else
      m_OtherChanges.push_back(std::string("name tree ") + key.c_str() + " changed");
  }
}

void CSG_ModifyDetector::CheckAcroForm(pdf_dictionary* oldForm, pdf_dictionary* newForm) {
  if (!oldForm || !newForm) {
    if (oldForm != newForm) Unknown("form dictionary added or removed");
    return;
  }
  CheckDefaults(oldForm->GetDict("DR"), newForm->GetDict("DR"));
  for (const vx_string& key : KeyUnion(oldForm, newForm)) {
    if (key == "DR" || key == "SigFlags" || key == "Fields") continue;
    if (!SameKey(oldForm, newForm, key))
      Unknown(std::string("form dictionary entry ") + key.c_str() + " changed");
  }
}

void CSG_ModifyDetector::CheckAttachments(pdf_dictionary* oldCatalog, pdf_dictionary* newCatalog) {
  std::map<vx_string, pdf_object*> before = EmbeddedFiles(oldCatalog);
  std::map<vx_string, pdf_object*> after = EmbeddedFiles(newCatalog);
  // The tree's own nodes and everything the entries hold.
  std::unordered_set<uint32_t> treeObjects;
  pdf_dictionary* names = newCatalog ? newCatalog->GetDict("Names") : nullptr;
  if (names) ReachRoot(names->GetElement("EmbeddedFiles"), treeObjects);
  for (auto& entry : after) {
    auto old = before.find(entry.first);
    vx_wstring name = FileSpecName(entry.second, entry.first);
    if (old == before.end()) {
      m_AddedAttachments.push_back(name);
      NotPermitted();
      continue;
    }
    bool changed = RefNum(old->second) != RefNum(entry.second) ||
                   !SG_SameEntry(old->second->GetDirect(), entry.second->GetDirect());
    std::unordered_set<uint32_t> held;
    ReachRoot(entry.second, held);
    for (uint32_t n : held)
      if (m_Changed.count(n) && !m_Same.count(n)) changed = true;
    if (changed) {
      m_ModifiedAttachments.push_back(name);
      NotPermitted();
    }
  }
  for (auto& entry : before) {
    if (after.count(entry.first)) continue;
    m_RemovedAttachments.push_back(FileSpecName(entry.second, entry.first));
    NotPermitted();
  }
  for (uint32_t n : treeObjects)
    if (m_Changed.count(n)) m_Examined.insert(n);
}

// ------------------------------------------------------------ roles and values

void CSG_ModifyDetector::CollectRoles(pdf_document* doc, pdf_parser* parser, role_map& roles,
                                      int signedRevision) {
  roles.clear();
  pdf_dictionary* catalog = doc ? doc->GetRoot() : nullptr;
  if (!catalog) return;
  if (catalog->GetObjNum()) roles[catalog->GetObjNum()] |= kRoleCatalog;

  // The pages, and the tree's nodes above them.
  std::unordered_set<uint32_t> leaves;
  int count = doc->GetPageCount();
  for (int i = 0; i < count; ++i) {
    pdf_dictionary* page = doc->GetPage(i);
    if (page && page->GetObjNum()) leaves.insert(page->GetObjNum());
  }
  {
    std::vector<std::pair<pdf_object*, int>> stack;
    std::unordered_set<uint32_t> seen;
    stack.push_back({catalog->GetElement("Pages"), 0});
    while (!stack.empty()) {
      pdf_object* node = stack.back().first;
      int depth = stack.back().second;
      stack.pop_back();
      uint32_t n = RefNum(node);
      pdf_dictionary* dict = node ? node->GetDict() : nullptr;
      if (!dict || depth > kMaxDepth || (n && !seen.insert(n).second) || leaves.count(n)) continue;
      Give(node, kRolePageTree, roles);
      pdf_object* kids = dict->GetElement("Kids");
      Give(kids, kRolePageTree, roles);
      pdf_array* array = kids ? kids->GetArray() : nullptr;
      for (int i = 0; array && i < array->GetCount(); ++i)
        stack.push_back({array->GetElement(i), depth + 1});
    }
  }
  for (int i = 0; i < count; ++i) {
    pdf_dictionary* page = doc->GetPage(i);
    if (!page) continue;
    if (page->GetObjNum()) roles[page->GetObjNum()] |= kRolePage;
    Mark(page->GetElement("Contents"), kRoleDrawn, roles, 0);
    pdf_dictionary* node = page;
    for (int depth = 0; node && depth < kMaxDepth; ++depth, node = node->GetDict("Parent")) {
      if (node->KeyExist("Resources")) {
        Mark(node->GetElement("Resources"), kRoleDrawn, roles, 0);
        break;
      }
    }
    pdf_object* list = page->GetElement("Annots");
    Give(list, kRoleAnnotList, roles);
    pdf_array* annots = list ? list->GetArray() : nullptr;
    for (int k = 0; annots && k < annots->GetCount(); ++k) {
      pdf_object* entry = annots->GetElement(k);
      Give(entry, kRoleAnnot, roles);
      pdf_dictionary* annot = entry ? entry->GetDict() : nullptr;
      if (!annot) continue;
      Mark(annot->GetElement("AP"), kRoleFace, roles, 0);
      Mark(annot->GetElement("MK"), kRoleFace, roles, 0);
      Give(annot->GetElement("Popup"), kRoleAnnot, roles);
    }
  }

  // The form: its dictionary, default resources, fields and signature values.
  pdf_object* formEntry = catalog->GetElement("AcroForm");
  Give(formEntry, kRoleForm, roles);
  pdf_dictionary* form = formEntry ? formEntry->GetDict() : nullptr;
  pdf_object* drEntry = form ? form->GetElement("DR") : nullptr;
  Give(drEntry, kRoleDefaults, roles);
  pdf_dictionary* dr = drEntry ? drEntry->GetDict() : nullptr;
  if (dr) {
    VX_POSITION pos = dr->GetStartPosition();
    vx_string key;
    while (pos) {
      pdf_object* kind = dr->GetNextElement(pos, key);
      Give(kind, kRoleDefaults, roles);
      pdf_dictionary* named = kind ? kind->GetDict() : nullptr;
      if (!named) {
        Mark(kind, kRoleDefaultRes, roles, kRoleDefaults);
        continue;
      }
      VX_POSITION at = named->GetStartPosition();
      vx_string name;
      while (at) Mark(named->GetNextElement(at, name), kRoleDefaultRes, roles, 0);
    }
  }
  pdf_object* fieldsEntry = form ? form->GetElement("Fields") : nullptr;
  Give(fieldsEntry, kRoleFieldList, roles);
  {
    struct item {
      pdf_object* ref;
      vx_string kind;
      int depth;
    };
    std::vector<item> stack;
    std::unordered_set<uint32_t> seen;
    pdf_array* top = fieldsEntry ? fieldsEntry->GetArray() : nullptr;
    for (int i = 0; top && i < top->GetCount(); ++i) stack.push_back({top->GetElement(i), "", 0});
    while (!stack.empty()) {
      item it = stack.back();
      stack.pop_back();
      uint32_t n = RefNum(it.ref);
      pdf_dictionary* dict = it.ref ? it.ref->GetDict() : nullptr;
      if (!dict || it.depth > kMaxDepth || (n && !seen.insert(n).second)) continue;
      Give(it.ref, kRoleField, roles);
      vx_string kind = dict->KeyExist("FT") ? dict->GetString("FT") : it.kind;
      pdf_object* v = dict->GetElement("V");
      pdf_dictionary* value = v ? v->GetDict() : nullptr;
      if (kind == "Sig" && value) {
        unsigned covered =
            signedRevision && SG_IsSignedSignatureDict(value) ? unsigned(kRoleSigned) : 0u;
        Give(v, kRoleSigValue | covered, roles);
        // What it holds, short of the document it names as signed data.
        VX_POSITION pos = value->GetStartPosition();
        vx_string key;
        while (pos) {
          pdf_object* entry = value->GetNextElement(pos, key);
          if (key != "Data") Mark(entry, kRoleSigHeld | covered, roles, kStructural, "Data");
        }
      }
      pdf_object* kids = dict->GetElement("Kids");
      Give(kids, kRoleFieldList, roles);
      pdf_array* array = kids ? kids->GetArray() : nullptr;
      for (int i = 0; array && i < array->GetCount(); ++i)
        stack.push_back({array->GetElement(i), kind, it.depth + 1});
    }
  }

  // The catalog's other parts, and the document information.
  Mark(catalog->GetElement("Names"), kRoleNames, roles, kStructural);
  Mark(catalog->GetElement("Outlines"), kRoleOutlines, roles, kStructural);
  Mark(catalog->GetElement("OCProperties"), kRoleOptional, roles, kStructural);
  Mark(catalog->GetElement("DSS"), kRoleDSS, roles, kStructural);
  for (const char* key : {"Metadata", "DataRecords", "ModRecords"})
    Mark(catalog->GetElement(key), kRoleRecords, roles, kStructural);
  pdf_dictionary* trailer = parser ? parser->GetTrailer() : nullptr;
  if (trailer) Mark(trailer->GetElement("Info"), kRoleInfo, roles, kStructural);

  // Whatever else the trailer reaches.
  std::unordered_set<uint32_t> reached;
  if (trailer) Reach(trailer, reached);
  ReachRoot(catalog, reached);
  for (uint32_t n : reached) {
    unsigned& role = roles[n];
    if (!role) role = kRoleOther;
  }
}

bool CSG_ModifyDetector::SameValue(uint32_t n) {
  pdf_object* a = m_pOldDoc->GetIndirectObject(n);
  pdf_object* b = m_pNewDoc->GetIndirectObject(n);
  if (!a || !b) return false;
  value_proof proof;
  if (!SameValue(a, b, 0, proof)) return false;
  // A field's value under another number is the field comparison's to
  // judge: a signature's value moved is a change of the signature.
  pdf_dictionary* x = a->GetDict();
  pdf_dictionary* y = b->GetDict();
  if ((m_OldFields.count(n) || m_NewFields.count(n)) && x && y && !SameKey(x, y, "V")) return false;
  // The new objects this proof showed equal to objects of the signed
  // revision; whether one stands in for its old one is decided once every
  // changed object is compared.
  pdf_parser* oldParser = m_pSigned->GetParser();
  for (auto& pair : proof.proven) {
    uint32_t k = pair.second;
    if (k && k != pair.first &&
        (k > oldParser->GetLastObjNum() || oldParser->GetObjectType(k) == PDFOBJTYPE_FREE))
      m_StandsFor[k].insert(pair.first);
  }
  return true;
}

bool CSG_ModifyDetector::SameValue(pdf_object* a, pdf_object* b) {
  value_proof proof;
  return SameValue(a, b, 0, proof);
}

bool CSG_ModifyDetector::SameValue(pdf_object* a, pdf_object* b, int depth, value_proof& proof) {
  if (--proof.budget < 0 || depth > kMaxDepth) return false;
  if (!a || !b) return a == b;
  bool refA = a->GetType() == PDFOBJ_REFERENCE, refB = b->GetType() == PDFOBJ_REFERENCE;
  if (refA && refB && RefNum(a) == RefNum(b)) {
    // The same object: when it changed it is judged on its own.
    return true;
  }
  if (refA && refB) {
    std::pair<uint32_t, uint32_t> pair(RefNum(a), RefNum(b));
    // Only the pair being compared is taken as equal, and only while it
    // is: a loop of equal values is equal, and nothing else is assumed.
    if (std::find(proof.active.begin(), proof.active.end(), pair) != proof.active.end())
      return true;
    // Every comparison a proof makes must hold for it to hold: a pair
    // found equal once is equal whenever the whole proof is, and need not
    // be compared again.
    if (proof.proven.count(pair)) return true;
    proof.active.push_back(pair);
    bool same = SameValue(a->GetDirect(), b->GetDirect(), depth + 1, proof);
    proof.active.pop_back();
    if (same) proof.proven.insert(pair);
    return same;
  }
  if (refA || refB) {
    // A direct value against an object: compared by value, never paired,
    // so that no other entry pointed at the same object passes with it.
    pdf_object* x = refA ? a->GetDirect() : a;
    pdf_object* y = refB ? b->GetDirect() : b;
    if (!x || !y || x->GetType() == PDFOBJ_REFERENCE || y->GetType() == PDFOBJ_REFERENCE)
      return false;
    return SameValue(x, y, depth + 1, proof);
  }
  if (a->GetType() != b->GetType()) return false;
  switch (a->GetType()) {
    case PDFOBJ_ARRAY: {
      pdf_array* x = static_cast<pdf_array*>(a);
      pdf_array* y = static_cast<pdf_array*>(b);
      if (x->GetCount() != y->GetCount()) return false;
      for (int i = 0; i < x->GetCount(); ++i)
        if (!SameValue(x->GetElement(i), y->GetElement(i), depth + 1, proof)) return false;
      return true;
    }
    case PDFOBJ_DICTIONARY: {
      pdf_dictionary* x = static_cast<pdf_dictionary*>(a);
      pdf_dictionary* y = static_cast<pdf_dictionary*>(b);
      for (const vx_string& key : KeyUnion(x, y))
        if (!SameValue(x->GetElement(key), y->GetElement(key), depth + 1, proof)) return false;
      return true;
    }
    case PDFOBJ_STREAM:
      return SameStream(static_cast<pdf_stream*>(a), static_cast<pdf_stream*>(b), depth, proof);
    default:
      return SG_SameEntry(a, b) != 0;
  }
}

bool CSG_ModifyDetector::SameStream(pdf_stream* x, pdf_stream* y, int depth, value_proof& proof) {
  pdf_dictionary* dx = x->GetDict();
  pdf_dictionary* dy = y->GetDict();
  // Every entry but how the data is stored: what the stream is (its
  // kind, size, colours, decode arrays, masks) is its value.
  for (const vx_string& key : KeyUnion(dx, dy)) {
    if (key == "Length" || key == "Filter" || key == "DecodeParms") continue;
    if (!SameValue(dx ? dx->GetElement(key) : nullptr, dy ? dy->GetElement(key) : nullptr,
                   depth + 1, proof))
      return false;
  }
  auto same = [&](const pdf_stream_acc& p, const pdf_stream_acc& q) {
    proof.budget -= static_cast<int>(std::min<uint32_t>(p.GetSize() / 4096, 1000));
    return p.GetSize() == q.GetSize() &&
           (!p.GetSize() || memcmp(p.GetData(), q.GetData(), p.GetSize()) == 0);
  };
  // The same stored bytes through the same filters with the same
  // parameters: whatever any reader decodes them to, it decodes both alike.
  auto entry = [](pdf_dictionary* d, const char* key) { return d ? d->GetElement(key) : nullptr; };
  value_proof chain;
  chain.active = proof.active;
  chain.proven = proof.proven;
  chain.budget = proof.budget;
  bool sameChain = SameValue(entry(dx, "Filter"), entry(dy, "Filter"), depth + 1, chain) &&
                   SameValue(entry(dx, "DecodeParms"), entry(dy, "DecodeParms"), depth + 1, chain);
  proof.budget = chain.budget;
  if (sameChain) {
    pdf_stream_acc rx, ry;
    if (rx.LoadAllData(x, TRUE) && ry.LoadAllData(y, TRUE) && same(rx, ry)) {
      proof.proven.insert(chain.proven.begin(), chain.proven.end());
      return true;
    }
  }
  // Else both must decode completely, through every filter, to the same
  // data. Data our decoders leave to the image code (DCT, JPX, JBIG2,
  // CCITT) cannot be proved the same this way: another filter or
  // parameter over the same bytes draws another picture, or none.
  pdf_stream_acc da, db;
  if (!da.LoadAllData(x) || !db.LoadAllData(y)) return false;
  if (!da.GetImageDecoder().IsEmpty() || !db.GetImageDecoder().IsEmpty()) return false;
  return same(da, db);
}

void CSG_ModifyDetector::CheckInfo() {
  if (m_bInfoChecked) return;
  m_bInfoChecked = 1;
  // The document information is bookkeeping any writer updates (producer,
  // dates), except the title where the file has readers show it in place
  // of the file name.
  if (!ShowsDocTitle(m_pOldDoc->GetRoot()) && !ShowsDocTitle(m_pNewDoc->GetRoot())) return;
  pdf_dictionary* oldTrailer = m_pSigned->GetParser()->GetTrailer();
  pdf_dictionary* newTrailer = m_pNewer->GetParser()->GetTrailer();
  pdf_dictionary* oldInfo = oldTrailer ? oldTrailer->GetDict("Info") : nullptr;
  pdf_dictionary* newInfo = newTrailer ? newTrailer->GetDict("Info") : nullptr;
  pdf_object* oldTitle = oldInfo ? oldInfo->GetElementValue("Title") : nullptr;
  pdf_object* newTitle = newInfo ? newInfo->GetElementValue("Title") : nullptr;
  bool same = oldTitle && newTitle ? oldTitle->GetUnicodeText() == newTitle->GetUnicodeText()
                                   : !oldTitle && !newTitle;
  if (!same) Unknown("document title changed, shown as the window's title");
}

void CSG_ModifyDetector::CheckDefaults(pdf_dictionary* oldDR, pdf_dictionary* newDR) {
  if (m_bDefaultsChecked) return;
  m_bDefaultsChecked = 1;
  // Every reader draws fields again with these resources: a name may be
  // added (the reader adds the fonts its own faces use, as bookkeeping
  // nothing shows), none may change or go.
  for (const vx_string& kind : KeyUnion(oldDR, newDR)) {
    pdf_object* before = oldDR ? oldDR->GetElement(kind) : nullptr;
    pdf_object* after = newDR ? newDR->GetElement(kind) : nullptr;
    pdf_dictionary* x = before ? before->GetDict() : nullptr;
    pdf_dictionary* y = after ? after->GetDict() : nullptr;
    if (!x || !y) {
      if (before && !SameValue(before, after))
        Unknown(std::string("form default resources ") + kind.c_str() + " changed");
      continue;
    }
    for (const vx_string& name : KeyUnion(x, y)) {
      pdf_object* was = x->GetElement(name);
      pdf_object* now = y->GetElement(name);
      if (!was) continue;
      if (!now || !SameValue(was, now))
        Unknown(std::string("form default resource ") + kind.c_str() + " " + name.c_str() +
                " changed");
    }
  }
}

void CSG_ModifyDetector::CheckDrawingOrder(pdf_dictionary* oldPage, pdf_dictionary* newPage) {
  // A later annotation is drawn over an earlier one: two that overlap and
  // change places show another page.
  pdf_array* oldList = oldPage->GetArray("Annots");
  pdf_array* newList = newPage->GetArray("Annots");
  if (!oldList || !newList) return;
  std::unordered_map<uint32_t, int> before;
  for (int i = 0; i < oldList->GetCount(); ++i) {
    uint32_t n = RefNum(oldList->GetElement(i));
    if (n) before.emplace(n, i);
  }
  std::vector<std::pair<uint32_t, int>> kept;  // in the new order, with the old place
  std::unordered_set<uint32_t> seen;
  for (int i = 0; i < newList->GetCount(); ++i) {
    uint32_t n = RefNum(newList->GetElement(i));
    auto it = before.find(n);
    if (it != before.end() && seen.insert(n).second) kept.emplace_back(n, it->second);
  }
  bool reordered = false;
  for (size_t i = 0; i < kept.size(); ++i) {
    for (size_t j = i + 1; j < kept.size(); ++j) {
      if (kept[i].second < kept[j].second) continue;
      reordered = true;
      pdf_object* a = m_pNewDoc->GetIndirectObject(kept[i].first);
      pdf_object* b = m_pNewDoc->GetIndirectObject(kept[j].first);
      pdf_dictionary* da = a ? a->GetDict() : nullptr;
      pdf_dictionary* db = b ? b->GetDict() : nullptr;
      if (da && db && !Overlap(da->GetRect("Rect"), db->GetRect("Rect"))) continue;
      Unknown("annotations " + std::to_string(kept[i].first) + " and " +
              std::to_string(kept[j].first) + " of page " + std::to_string(newPage->GetObjNum()) +
              " drawn in another order over each other");
      return;
    }
  }
  if (reordered)
    m_OtherChanges.push_back("annotations of page " + std::to_string(newPage->GetObjNum()) +
                             " listed in another order, none over another");
}

void CSG_ModifyDetector::CompareDrawnPages() {
  int count = m_pOldDoc->GetPageCount();
  if (count != m_pNewDoc->GetPageCount()) return;  // the page tree's comparison
  std::unordered_set<uint32_t> changed;
  for (uint32_t n : m_Changed)
    if (!m_Same.count(n) && !m_Equivalent.count(n)) changed.insert(n);
  if (changed.empty()) return;
  // Whether a changed object draws on the page other than inside the
  // rectangles of the permitted changes (`inside`).
  std::set<std::pair<int, uint32_t>> inside;
  auto touched = [&](const std::unordered_set<uint32_t>& reached, int page) {
    for (uint32_t n : reached)
      if (changed.count(n) && !inside.count(std::make_pair(page, n))) return true;
    return false;
  };
  // The optional-content configuration decides what every page shows.
  std::unordered_set<uint32_t> everywhere;
  pdf_dictionary* oldCatalog = m_pOldDoc->GetRoot();
  pdf_dictionary* newCatalog = m_pNewDoc->GetRoot();
  ReachDrawing(oldCatalog ? oldCatalog->GetElement("OCProperties") : nullptr, everywhere);
  ReachDrawing(newCatalog ? newCatalog->GetElement("OCProperties") : nullptr, everywhere);
  bool all = touched(everywhere, -1) ||
             !SameValue(oldCatalog ? oldCatalog->GetElement("OCProperties") : nullptr,
                        newCatalog ? newCatalog->GetElement("OCProperties") : nullptr);
  // Where the permitted changes draw: the rectangles, as signed and as
  // now, of every annotation changed or drawing a changed face, and of the
  // widgets of every field changed.
  std::unordered_set<uint32_t> drawnChanged;
  std::unordered_map<uint32_t, std::vector<uint32_t>> faces;
  CollectFaces(faces);
  for (auto& face : faces)
    if (changed.count(face.first)) drawnChanged.insert(face.second.begin(), face.second.end());
  for (uint32_t n : changed) {
    drawnChanged.insert(n);
    for (field_map* fields : {&m_OldFields, &m_NewFields}) {
      auto it = fields->find(n);
      pdf_array* kids = it == fields->end() ? nullptr : it->second.dict->GetArray("Kids");
      for (int i = 0; kids && i < kids->GetCount(); ++i)
        drawnChanged.insert(RefNum(kids->GetElement(i)));
    }
  }
  std::unordered_map<int, std::vector<pdf_rect>> allowed;
  for (pdf_document* doc : {m_pOldDoc, m_pNewDoc}) {
    const std::unordered_map<uint32_t, int>& annots = doc == m_pOldDoc ? m_OldAnnots : m_NewAnnots;
    for (uint32_t n : drawnChanged) {
      auto at = annots.find(n);
      pdf_object* obj = at == annots.end() ? nullptr : doc->GetIndirectObject(n);
      pdf_dictionary* annot = obj ? obj->GetDict() : nullptr;
      if (!annot) continue;
      pdf_rect rect = annot->GetRect("Rect");
      rect.Normalize();
      allowed[at->second].push_back(rect);
      inside.emplace(at->second, n);
    }
  }
  // Drawing a page makes the faces a form asks readers to make and turns
  // direct annotations into objects: both states are drawn from copies of
  // their own, so that neither the signed revision the manager keeps nor
  // the open document changes.
  std::unique_ptr<CSG_PDFVersion> oldCopy, newCopy;
  CRF_Document* unsaved = nullptr;
  pdf_document* oldDrawn = nullptr;
  pdf_document* newDrawn = nullptr;
  bool opened = false;
  auto open = [&]() {
    if (opened) return oldDrawn && newDrawn;
    opened = true;
    pdf_document* file = m_pSigned->GetDocument();
    oldCopy.reset(SG_LoadRevision(file, m_pSigned->GetLength()));
    oldDrawn = oldCopy ? oldCopy->GetVersionDocument() : nullptr;
    if (!m_pNewer->GetSignatureFieldDict() && m_pDoc && m_pDoc->IsModified()) {
      // Changes not saved yet: the document as it would be saved.
      unsaved = CRF_Document::ParseCopyedVersion(nullptr, m_pDoc);
      newDrawn = unsaved ? unsaved->GetPDFDocument() : nullptr;
    } else {
      newCopy.reset(SG_LoadRevision(file, m_pNewer->GetLength()));
      newDrawn = newCopy ? newCopy->GetVersionDocument() : nullptr;
    }
    // Faces a form asks readers to make are made the same from both
    // states unless what they are made from changed, which the roles
    // judge; making them for every widget of every page drawn would cost
    // more than the whole check.
    for (pdf_document* doc : {oldDrawn, newDrawn}) {
      pdf_dictionary* root = doc ? doc->GetRoot() : nullptr;
      pdf_dictionary* form = root ? root->GetDict("AcroForm") : nullptr;
      if (form) form->RemoveAt("NeedAppearances");
    }
    return oldDrawn && newDrawn;
  };
  // A low resolution: a changed word is still dozens of pixels.
  const float dpi = 36.0f;
  const int slack = 2;
  for (int i = 0; i < count; ++i) {
    std::unordered_set<uint32_t> reached;
    ReachPage(m_pOldDoc->GetPage(i), reached);
    ReachPage(m_pNewDoc->GetPage(i), reached);
    if (!all && !touched(reached, i)) continue;
    if (!open()) {
      Unknown("the pages could not be drawn to compare");
      break;
    }
    vx_dib before, after;
    vx_matrix oldMatrix, newMatrix;
    ++m_nPagesDrawn;
    bool drawn = DrawPage(oldDrawn, i, dpi, before, oldMatrix);
    bool drawnNow = DrawPage(newDrawn, i, dpi, after, newMatrix);
    if (!drawn && !drawnNow) continue;
    if (drawn != drawnNow || before.GetWidth() != after.GetWidth() ||
        before.GetHeight() != after.GetHeight()) {
      Unknown("page " + std::to_string(i + 1) + " is drawn otherwise");
      break;
    }
    std::vector<vx_rect> holes;
    for (const pdf_rect& rect : allowed[i]) {
      pdf_rect box = rect;
      box.Transform(newMatrix);
      box.Normalize();
      holes.push_back(vx_rect(VX_FloorToInt(box.left) - slack, VX_FloorToInt(box.bottom) - slack,
                              VX_FloorToInt(box.right) + slack + 1,
                              VX_FloorToInt(box.top) + slack + 1));
    }
    int differing = 0;
    for (int y = 0; y < before.GetHeight() && !differing; ++y) {
      const uint8_t* a = before.GetScanline(y);
      const uint8_t* b = after.GetScanline(y);
      for (int x = 0; x < before.GetWidth(); ++x) {
        if (abs(a[3 * x] - b[3 * x]) <= 8 && abs(a[3 * x + 1] - b[3 * x + 1]) <= 8 &&
            abs(a[3 * x + 2] - b[3 * x + 2]) <= 8)
          continue;
        bool inside = false;
        for (const vx_rect& hole : holes)
          if (x >= hole.left && x < hole.right && y >= hole.top && y < hole.bottom) inside = true;
        if (!inside) ++differing;
      }
    }
    if (differing)
      Unknown("page " + std::to_string(i + 1) +
              " is drawn otherwise outside the changes the level permits");
  }
  if (unsaved) CRF_Document::CloseDocument(nullptr, unsaved);
}
