// Action dictionaries: type, files, URI, scripts, renditions, optional-
// content states, follow-up actions and sharing between fields.
#include "pdf/pdf_action.h"
#include "pdf/pdf_limits.h"

#include <unordered_set>

#include "action/pdf_action_internal.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_link.h"
#include "pdf/pdf_nametree.h"
#include "pdf/pdf_text.h"

// Reads and edits action dictionaries in place, with m_pDict as the state shared by pdf_action's
// methods and the S entry deciding which keys many of them touch. Getters with no dictionary or an
// unfitting type generally answer with an empty value, zero or null. Edits that store another
// object go through the pdfact helpers, which keep object numbers and container links in step, so
// that an object has a single holder and is otherwise reached by reference. Rendition trees and
// Next chains are walked depth first, with a depth limit and a set of visited dictionaries. The
// order of the type table matters, because its indexes are cast to and from ActionType.
const char* const g_sATypes[] = {
    "Unknown",    "GoTo",        "GoToR",     "GoToE", "Launch",     "Thread",    "URI",
    "Sound",      "Movie",       "Hide",      "Named", "SubmitForm", "ResetForm", "ImportData",
    "JavaScript", "SetOCGState", "Rendition", "Trans", "GoTo3DView", ""};

// Indexed by the numeric value of OCGState, so the order here must match that enum: 0 is ON, 1 is
// OFF and 2 is Toggle.
const char* const g_sOCGState[] = {"ON", "OFF", "Toggle", ""};

namespace {

// Number of named entries in g_sATypes, from Unknown at 0 to GoTo3DView at 18. A new type has to
// be added to the table, the enum and this count together.
const int kActionTypes = 19;
// Scripts longer than this go into a stream of their own.
const int kMaxInlineScript = 64;
// Limits both the rendition walk and the follow-up walk. Both start at depth 0 and stop once depth
// exceeds this value, so the level equal to it is still visited.
const int kMaxDepth = PDF_MAX_ACTION_DEPTH;

}  // namespace

// ------------------------------------------------------------------ helpers

pdf_dictionary* pdfact::AsDict(pdf_object* obj) {
  // Null is accepted so that callers can pass the result of GetElement straight in. The second
  // test is needed because a reference may resolve to nothing.
  if (!obj) return nullptr;
  obj = obj->GetDirect();
  return obj && obj->GetType() == PDFOBJ_DICTIONARY ? static_cast<pdf_dictionary*>(obj) : nullptr;
}

// Gives the object a number. A direct object that sits in a container stays
// there (the writer then writes it as a reference), so the container is
// marked for saving and no longer counts as the object's outermost holder.
uint32_t pdfact::MakeIndirect(pdf_document* doc, pdf_object* obj) {
  // An object that already has a number keeps it, so calling this repeatedly on the same object is
  // harmless and gives the same number.
  if (obj->GetObjNum()) return obj->GetObjNum();
  pdf_object* container = obj->GetContainer();
  uint32_t num = doc->AddIndirectObject(obj);
  if (container && num) {
    container->MarkModified();
    obj->m_pContainer = nullptr;
  }
  return num;
}

// An index outside the array means append: with 3 elements, both -1 and 7 become 3. Setting the
// container afterwards is what lets later checks, such as those in SetDest and InsertField, see
// that the object is already held.
void pdfact::InsertInArray(pdf_array* array, int index, pdf_object* obj) {
  if (index < 0 || index > array->GetCount()) index = array->GetCount();
  array->InsertAt(index, obj);
  obj->m_pContainer = array;
}

// A copy of a value that moves into a new array: references stay references,
// and an indirect object is referred to rather than duplicated.
pdf_object* pdfact::MovableCopy(pdf_document* doc, pdf_object* value) {
  if (value->GetObjNum()) {
    // A reference can't be built without a document, so a numbered value gives null here when doc
    // is null and the caller has to test for it.
    if (doc) return new pdf_reference(doc, value->GetObjNum());
    return nullptr;
  }
  return value->Clone(FALSE);
}

// ------------------------------------------------------------------ small wrappers

vx_string pdf_lwin_param::GetFileName() const {
  // The getters of this wrapper give an empty string when there is no dictionary behind it, which
  // is what GetWinParam returns for an action without launch parameters.
  return m_pDict ? m_pDict->GetString("F") : vx_string();
}
vx_string pdf_lwin_param::GetDefaultDir() const {
  return m_pDict ? m_pDict->GetString("D") : vx_string();
}
vx_string pdf_lwin_param::GetOperation() const {
  return m_pDict ? m_pDict->GetString("O") : vx_string();
}
vx_string pdf_lwin_param::GetParameter() const {
  return m_pDict ? m_pDict->GetString("P") : vx_string();
}
void pdf_lwin_param::SetFileName(const vx_string& bytes) {
  // The setters write straight into the wrapped dictionary. When the wrapper came from
  // GetWinParam, that is the action's own Win entry, so the action changes without a call to
  // SetWinParam. With no dictionary they do nothing.
  if (m_pDict) m_pDict->SetAtString("F", bytes);
}
void pdf_lwin_param::SetDefaultDir(const vx_string& bytes) {
  if (m_pDict) m_pDict->SetAtString("D", bytes);
}
void pdf_lwin_param::SetOperation(const vx_string& bytes) {
  if (m_pDict) m_pDict->SetAtString("O", bytes);
}
void pdf_lwin_param::SetParameter(const vx_string& bytes) {
  if (m_pDict) m_pDict->SetAtString("P", bytes);
}

// A missing S counts as MR, the same default that the rendition search and the insert and remove
// methods use.
vx_string pdf_rendition::GetSubtype() const { return m_pDict->GetString("S", "MR"); }
vx_wstring pdf_rendition::GetRenditionName() const { return m_pDict->GetUnicodeText("N"); }

// ------------------------------------------------------------------ creation and type

pdf_action pdf_action::CreateAction(pdf_document* doc, ActionType type) {
  // The range check protects the table lookup. A value outside 0 to 18 gives an action without a
  // dictionary, which the other methods treat as empty.
  if ((int)type < 0 || (int)type >= kActionTypes) return pdf_action();
  return CreateAction(doc, vx_string(g_sATypes[type]));
}

// With a document the new dictionary is registered there and gets a number. Without one it stays
// direct and unheld, which is the form InsertSubAction can move into another action when it too is
// called without a document.
pdf_action pdf_action::CreateAction(pdf_document* doc, const vx_string& type_name) {
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Type", "Action");
  dict->SetAtName("S", type_name);
  if (doc) doc->AddIndirectObject(dict);
  return pdf_action(dict);
}

vx_string pdf_action::GetTypeName() const {
  return m_pDict ? m_pDict->GetString("S") : vx_string();
}

// The position of the matching name is the enum value: "URI" is found at index 6 and returned as
// (ActionType)6. A missing or unlisted S gives Unknown.
pdf_action::ActionType pdf_action::GetType() const {
  vx_string s = GetTypeName();
  if (s.IsEmpty()) return Unknown;
  for (int i = 0; g_sATypes[i][0]; i++)
    if (s == g_sATypes[i]) return (ActionType)i;
  return Unknown;
}

// ------------------------------------------------------------------ destinations and files

pdf_dest pdf_action::GetDest(pdf_document* doc) const {
  if (!m_pDict) return pdf_dest();
  vx_string s = GetTypeName();
  // Other types give an empty destination even if they hold a D entry.
  if (s != "GoTo" && s != "GoToR") return pdf_dest();
  pdf_object* d = m_pDict->GetElementValue("D");
  if (!d) return pdf_dest();
  // An explicit destination needs no lookup, so this case works for both types and without a
  // document.
  if (d->GetType() == PDFOBJ_ARRAY) return pdf_dest(d);
  if (d->GetType() != PDFOBJ_STRING && d->GetType() != PDFOBJ_NAME) return pdf_dest();
  // A remote file's named destination lives in that file: the name itself
  // is the answer, to be looked up there.
  if (s == "GoToR") return pdf_dest(d);
  // A local named destination has to be looked up through the document's catalog, so without a
  // document or a root the result is empty.
  pdf_dictionary* root = doc ? doc->GetRoot() : nullptr;
  if (!root) return pdf_dest();
  pdf_name_tree dests(root, "Dests");
  return pdf_dest(dests.LookupNamedDest(root, d->GetString()));
}

void pdf_action::SetDest(const pdf_dest& dest) {
  pdf_object* obj = dest.GetObject();
  // An empty destination leaves the present D entry as it is rather than removing it.
  if (!m_pDict || !obj) return;
  // The action takes a fresh destination over; one that belongs elsewhere is
  // copied, since an object cannot have two holders.
  if (obj->GetObjNum() || obj->GetContainer()) obj = obj->Clone(FALSE);
  m_pDict->SetAt("D", obj);
}

vx_wstring pdf_action::GetFilePath() const {
  if (!m_pDict) return vx_wstring();
  vx_string s = GetTypeName();
  if (s != "GoToR" && s != "Launch" && s != "SubmitForm" && s != "ImportData") return vx_wstring();
  vx_wstring path;
  // F takes precedence. Once it is present its result is returned even if no name could be read
  // from it, and Win is not consulted.
  if (pdf_object* f = m_pDict->GetElementValue("F")) {
    pdf_file_spec(f).GetFileName(path);
    return path;
  }
  if (s == "Launch") {
    if (pdf_dictionary* win = pdfact::AsDict(m_pDict->GetElement("Win"))) {
      // The launch parameters hold the name as bytes in the local encoding, hence the conversion
      // to a wide string.
      vx_string name = win->GetString("F");
      path = vx_wstring::FromLocal(name.c_str(), name.GetLength());
    }
  }
  return path;
}

// F is written whatever the action's type, while GetFilePath reads it back just for GoToR, Launch,
// SubmitForm and ImportData.
void pdf_action::SetFilePath(const vx_wstring& path, int flag) {
  if (!m_pDict) return;
  pdf_file_spec fs;
  fs.SetFileName(path.c_str(), flag);
  m_pDict->SetAt("F", fs.GetObject());
}

pdf_lwin_param pdf_action::GetWinParam() const {
  if (!m_pDict || GetTypeName() != "Launch") return pdf_lwin_param();
  return pdf_lwin_param(pdfact::AsDict(m_pDict->GetElement("Win")));
}

void pdf_action::SetWinParam(const pdf_lwin_param& param) {
  // Storing the action's own dictionary under its Win key would make it contain itself, so that
  // case is refused along with missing dictionaries.
  if (!m_pDict || !param.m_pDict || param.m_pDict == m_pDict) return;
  pdf_dictionary* win = param.m_pDict;
  // A dictionary that belongs elsewhere is copied rather than shared.
  if (win->GetObjNum() == 0 && win->GetContainer() && win->GetContainer() != m_pDict)
    win = static_cast<pdf_dictionary*>(win->Clone(FALSE));
  // This test comes after the copy above, which applies to direct dictionaries only. A numbered
  // one is therefore left alone and the action keeps its former Win entry.
  if (win->GetObjNum()) return;  // an indirect dictionary needs a document to be referred to
  m_pDict->SetAt("Win", win);
}

// ------------------------------------------------------------------ URI

vx_string pdf_action::GetURI(pdf_document* doc) const {
  if (!m_pDict || GetTypeName() != "URI") return vx_string();
  vx_string uri = m_pDict->GetString("URI");
  pdf_dictionary* root = doc ? doc->GetRoot() : nullptr;
  pdf_dictionary* uri_dict = root ? root->GetDict("URI") : nullptr;
  // A colon at position 0, or none at all, marks the URI as relative. With Base "x:/a/", "b.htm"
  // becomes "x:/a/b.htm", while "mailto:b" has its colon at 6 and stays unchanged. The two parts
  // are joined as they are, with no separator added.
  if (uri_dict && uri.Find(':') <= 0) {
    vx_string base = uri_dict->GetString("Base");
    uri = base + uri;
  }
  return uri;
}

void pdf_action::SetURI(const vx_string& uri) {
  if (!m_pDict || GetTypeName() != "URI") return;
  m_pDict->SetAtString("URI", uri);
}

// ------------------------------------------------------------------ JavaScript

vx_wstring pdf_action::GetJavaScript() const {
  if (!m_pDict) return vx_wstring();
  // The type is not checked, so a script carried by another kind of action, such as a rendition,
  // is read as well. The value may be a string or a stream, matching the two forms SetJavaScript
  // writes.
  pdf_object* js = m_pDict->GetElementValue("JS");
  return js ? js->GetUnicodeText() : vx_wstring();
}

void pdf_action::SetJavaScript(pdf_document* doc, const vx_string& bytes) {
  if (!m_pDict) return;
  // An empty script removes the entry instead of storing an empty string.
  if (bytes.IsEmpty()) {
    m_pDict->RemoveAt("JS");
    return;
  }
  // With a document, 64 bytes still go inline and 65 go into a stream. Without one the script is
  // stored inline at any length, since a stream has to be an indirect object and needs a number to
  // be referred to.
  if (!doc || bytes.GetLength() <= kMaxInlineScript) {
    m_pDict->SetAtString("JS", bytes);
    return;
  }
  pdf_stream* stream = new pdf_stream(nullptr, 0, new pdf_dictionary);
  stream->SetData((const unsigned char*)bytes.c_str(), (uint32_t)bytes.GetLength(), FALSE, FALSE);
  uint32_t num = doc->AddIndirectObject(stream);
  m_pDict->SetAtReference("JS", doc, num);
}

void pdf_action::SetJavaScript(pdf_document* doc, const vx_wstring& text) {
  if (!m_pDict) return;
  if (text.IsEmpty()) {
    m_pDict->RemoveAt("JS");
    return;
  }
  // Encoding comes first, so the inline limit is measured in encoded bytes and not in characters.
  SetJavaScript(doc, PDF_EncodeText(text.c_str(), text.GetLength()));
}

// ------------------------------------------------------------------ renditions

namespace {

// Numbers the MR renditions depth first through a counter shared by all levels. For a selector
// holding A, a nested selector with B and C, and then D, wanted 2 passes A as 0 and B as 1 and
// returns C, leaving the counter at 3.
pdf_dictionary* FindRendition(pdf_dictionary* dict, int& counter, int wanted, int depth,
                              std::unordered_set<const pdf_dictionary*>& seen) {
  // A dictionary met a second time is skipped, so a rendition listed twice is counted once and
  // keeps the index of its first place.
  if (!dict || depth > kMaxDepth || !seen.insert(dict).second) return nullptr;
  if (dict->GetString("S", "MR") == "MR") {
    bool match = counter == wanted;
    counter++;
    return match ? dict : nullptr;
  }
  // Whatever is not MR is treated as a selector. It takes no index itself, and without an R array
  // it adds nothing to the count.
  pdf_array* kids = dict->GetArray("R");
  if (!kids) return nullptr;
  for (int i = 0; i < kids->GetCount(); i++) {
    if (pdf_dictionary* found =
            FindRendition(pdfact::AsDict(kids->GetElement(i)), counter, wanted, depth + 1, seen))
      return found;
  }
  return nullptr;
}

}  // namespace

// Each selector is entered once, so one that contains itself (directly or
// through others) ends the walk instead of recursing without end.
pdf_dictionary* PDF_ACTION_FindRendition(pdf_dictionary* rendition, int& counter, int wanted) {
  std::unordered_set<const pdf_dictionary*> seen;
  return FindRendition(rendition, counter, wanted, 0, seen);
}

int pdf_action::CountRenditions() const {
  if (!m_pDict) return 0;
  pdf_dictionary* r = pdfact::AsDict(m_pDict->GetElement("R"));
  if (!r) return 0;
  int counter = 0;
  // The counter starts at 0 and can't equal -1, so nothing matches, the whole tree is walked and
  // the counter ends as the number of MR renditions.
  PDF_ACTION_FindRendition(r, counter, -1);
  return counter;
}

// The index counts MR renditions across nested selectors and must lie between 0 and
// CountRenditions() - 1. Any other index, or a missing R entry, leaves no dictionary to wrap and
// trips the assertion.
pdf_rendition pdf_action::GetRendition(int index) const {
  VX_ASSERT(m_pDict != nullptr);
  pdf_dictionary* r = pdfact::AsDict(m_pDict->GetElement("R"));
  int counter = 0;
  pdf_dictionary* pDict = index >= 0 ? PDF_ACTION_FindRendition(r, counter, index) : nullptr;
  VX_ASSERT(pDict != nullptr);
  return pdf_rendition(pDict);
}

// The index is a place among the top selector's direct choices, not the flattened number
// GetRendition takes. If R is a single rendition and index is 0, a selector holding the old one is
// built and the new one goes in front, giving [new, old] and 0. With index -1 the result is [old,
// new] and 1.
int pdf_action::InsertRendition(pdf_document* pDocument, pdf_dictionary* pRenditionDict,
                                int index) {
  VX_ASSERT(m_pDict != nullptr && pDocument != nullptr && pRenditionDict != nullptr);
  // The rendition is stored by reference in both branches below, so it needs a number before
  // either of them runs.
  uint32_t num = pdfact::MakeIndirect(pDocument, pRenditionDict);
  pdf_object* r_obj = m_pDict->GetElementValue("R");
  pdf_dictionary* r = pdfact::AsDict(r_obj);
  if (!r) {
    m_pDict->SetAtReference("R", pDocument, num);
    return 0;
  }
  pdf_array* target = nullptr;
  vx_string s = r->GetString("S", "MR");
  if (s == "SR") target = r->GetArray("R");
  if (!target) {
    pdf_dictionary* selector = new pdf_dictionary;
    selector->SetAtName("S", "SR");
    target = new pdf_array;
    // The old rendition is kept as the selector's first choice (a selector
    // without choices has nothing to keep).
    if (s != "SR") {
      // The old rendition must be numbered before SetAt replaces R, because the new array can only
      // refer to it by that number.
      uint32_t old = pdfact::MakeIndirect(pDocument, r);
      target->AddReference(pDocument, old);
    }
    selector->SetAt("R", target);
    m_pDict->SetAt("R", selector);
  }
  // An index outside the list appends, and the position is worked out here so that the return
  // value tells where the rendition really went.
  int pos = (index >= 0 && index < target->GetCount()) ? index : target->GetCount();
  pdfact::InsertInArray(target, pos, new pdf_reference(pDocument, num));
  return pos;
}

void pdf_action::RemoveRendition(pdf_dictionary* rendition) {
  if (!rendition || !m_pDict) return;
  pdf_dictionary* r = pdfact::AsDict(m_pDict->GetElement("R"));
  if (!r) return;
  // With a single rendition there is no list to edit, so the whole R entry goes, provided it is
  // the one asked for.
  if (r->GetString("S", "MR") == "MR") {
    if (r == rendition) m_pDict->RemoveAt("R");
    return;
  }
  pdf_array* kids = r->GetArray("R");
  if (!kids) return;
  // Compares dictionaries by identity and looks at the top selector's own choices only; renditions
  // inside nested selectors are not reached. The first match is removed, and a selector emptied
  // this way stays in place for InsertRendition to fill again.
  for (int i = 0; i < kids->GetCount(); i++) {
    if (pdfact::AsDict(kids->GetElement(i)) == rendition) {
      kids->RemoveAt(i);
      return;
    }
  }
}

pdf_dictionary* pdf_action::GetAnnot() const {
  if (!m_pDict) return nullptr;
  vx_string s = GetTypeName();
  if (s == "Rendition") return pdfact::AsDict(m_pDict->GetElement("AN"));
  if (s == "Movie") return pdfact::AsDict(m_pDict->GetElement("Annotation"));
  return nullptr;
}

void pdf_action::SetAnnot(pdf_document* pDocument, pdf_dictionary* annot) {
  VX_ASSERT(m_pDict != nullptr && pDocument != nullptr);
  vx_string s = GetTypeName();
  // The two types keep their annotation under different keys. The choice must agree with GetAnnot,
  // or a stored annotation would not be read back.
  const char* key = s == "Rendition" ? "AN" : s == "Movie" ? "Annotation" : nullptr;
  if (!key) return;
  if (!annot) {
    m_pDict->RemoveAt(key);
    return;
  }
  // The annotation is stored by reference, so the action points at the same dictionary instead of
  // holding a second copy.
  uint32_t num = pdfact::MakeIndirect(pDocument, annot);
  m_pDict->SetAtReference(key, pDocument, num);
}

namespace {
// The position in this table is the operation number used by both the getter and the setter, so
// "Pause" reads as 2 and 2 is written as "Pause".
const char* const kMovieOps[] = {"Play", "Stop", "Pause", "Resume"};
}

int pdf_action::GetOperationType() const {
  if (!m_pDict) return 0;
  vx_string s = GetTypeName();
  if (s == "Rendition") return m_pDict->GetInteger("OP");
  if (s == "Movie") {
    vx_string op = m_pDict->GetString("Operation");
    for (int i = 0; i < 4; i++)
      if (op == kMovieOps[i]) return i;
  }
  // An unlisted Movie operation ends here too, so it reads the same as "Play", which is also 0.
  return 0;
}

// A Rendition keeps its operation as a plain number and takes it as given. For a Movie the number
// indexes kMovieOps, so values outside 0 to 3 are ignored.
void pdf_action::SetOperationType(int op) {
  if (!m_pDict) return;
  vx_string s = GetTypeName();
  if (s == "Rendition") {
    m_pDict->SetAtInteger("OP", op);
  } else if (s == "Movie" && op >= 0 && op < 4) {
    m_pDict->SetAtName("Operation", kMovieOps[op]);
  }
}

// ------------------------------------------------------------------ optional-content states

int PDF_ACTION_FindOCGStatesPos(const pdf_array* states, int index) {
  // State is a flat array in which each name starts a group run that lasts until the next name. In
  // [ON g1 g2 OFF g3], index 0 is at position 0, index 1 at position 3, and index 2 gives -1. A
  // null array also gives -1, so callers need no test of their own.
  if (!states || index < 0) return -1;
  int seen = 0;
  for (int i = 0; i < states->GetCount(); i++) {
    pdf_object* e = states->GetElementValue(i);
    if (!e || e->GetType() != PDFOBJ_NAME) continue;
    if (seen == index) return i;
    seen++;
  }
  return -1;
}

namespace {

// An element that resolves to nothing is not a name, so it belongs to the run around it and does
// not end it.
bool IsName(const pdf_array* a, int i) {
  pdf_object* e = a->GetElementValue(i);
  return e && e->GetType() == PDFOBJ_NAME;
}

void InsertGroups(pdf_document* doc, pdf_array* states, int pos,
                  const vx_array_tmpl<void*>& groups) {
  for (int j = 0; j < groups.GetSize(); j++) {
    // The list holds untyped pointers, so callers must pass dictionaries and nothing else.
    pdf_dictionary* group = (pdf_dictionary*)groups[j];
    VX_ASSERT(group != nullptr);
    uint32_t num = pdfact::MakeIndirect(doc, group);
    // Adding j to the position keeps the groups in the caller's order, since each insertion moves
    // the rest of the array one place up.
    pdfact::InsertInArray(states, pos + j, new pdf_reference(doc, num));
  }
}

}  // namespace

int pdf_action::CountOCGStates() const {
  if (!m_pDict) return 0;
  pdf_array* states = m_pDict->GetArray("State");
  if (!states) return 0;
  int count = 0;
  for (int i = 0; i < states->GetCount(); i++)
    if (IsName(states, i)) count++;
  return count;
}

// Returns 1 when the index exists and 0 otherwise, in which case state and groups are left
// untouched. Groups are appended to what the caller's array already holds.
int pdf_action::GetOCGStates(int index, OCGState& state, vx_array_tmpl<void*>& groups) const {
  if (!m_pDict) return 0;
  pdf_array* states = m_pDict->GetArray("State");
  int pos = PDF_ACTION_FindOCGStatesPos(states, index);
  if (pos < 0) return 0;
  vx_string name = states->GetElementValue(pos)->GetString();
  // Any name besides ON and OFF is read as Toggle.
  state = name == "ON" ? ON : name == "OFF" ? OFF : Toggle;
  for (int i = pos + 1; i < states->GetCount() && !IsName(states, i); i++) {
    if (pdf_dictionary* group = pdfact::AsDict(states->GetElement(i))) groups.Add(group);
  }
  return 1;
}

int pdf_action::InsertOCGStates(pdf_document* pDocument, int index, OCGState state,
                                const vx_array_tmpl<void*>& groups) {
  VX_ASSERT(pDocument != nullptr && m_pDict != nullptr);
  pdf_array* pState = m_pDict->GetArray("State");
  // A missing State array is not created here; the action must already have one.
  if (!pState) return -1;
  int pos = PDF_ACTION_FindOCGStatesPos(pState, index);
  int new_index = index;
  // An index that matches no state appends. For [ON g1 OFF g2], index 1 inserts at position 2,
  // ahead of OFF, while index 5 inserts at position 4 and returns 2. The count has to be taken
  // before the new name goes in.
  if (pos < 0) {
    new_index = CountOCGStates();
    pos = pState->GetCount();
  }
  int s = (int)state;
  // Keeps the lookup in g_sOCGState within its three names; an unexpected state is written as
  // Toggle.
  if (s < 0 || s > 2) s = Toggle;
  pdfact::InsertInArray(pState, pos, pdf_object::CreateName(g_sOCGState[s]));
  InsertGroups(pDocument, pState, pos + 1, groups);
  return new_index;
}

int pdf_action::ReplaceOCGStates(pdf_document* pDocument, int index,
                                 const vx_array_tmpl<void*>& groups) {
  if (index < 0 || !m_pDict) return 0;
  pdf_array* states = m_pDict->GetArray("State");
  int pos = PDF_ACTION_FindOCGStatesPos(states, index);
  if (pos < 0) return 0;
  // The document is needed just to build references, so an empty list may come without one and
  // simply clears the state's groups.
  VX_ASSERT(pDocument != nullptr || groups.GetSize() == 0);
  while (pos + 1 < states->GetCount() && !IsName(states, pos + 1)) states->RemoveAt(pos + 1);
  // The state name itself stays at pos. The loop above removes at pos + 1 repeatedly, because
  // later elements slide down into that place, and the new groups then fill the same gap.
  InsertGroups(pDocument, states, pos + 1, groups);
  return 1;
}

void pdf_action::RemoveOCGStates(int index) {
  if (index < 0 || !m_pDict) return;
  pdf_array* states = m_pDict->GetArray("State");
  int pos = PDF_ACTION_FindOCGStatesPos(states, index);
  if (pos < 0) return;
  // Once the name is gone its first group sits at pos. Removing index 0 from [ON g1 OFF g2] leaves
  // [g1 OFF g2], and the loop then removes g1 and stops at OFF. Left behind, those groups would
  // join the preceding state.
  states->RemoveAt(pos);
  while (pos < states->GetCount() && !IsName(states, pos)) states->RemoveAt(pos);
}

// ------------------------------------------------------------------ follow-up actions

int pdf_action::GetSubActionsCount() const {
  // Next may be a single action or an array. Array elements are counted without looking at their
  // type, so GetSubAction can return an action without a dictionary for an index within the count.
  if (!m_pDict) return 0;
  pdf_object* next = m_pDict->GetElementValue("Next");
  if (!next) return 0;
  if (next->GetType() == PDFOBJ_DICTIONARY) return 1;
  if (next->GetType() == PDFOBJ_ARRAY) return static_cast<pdf_array*>(next)->GetCount();
  return 0;
}

pdf_action pdf_action::GetSubAction(unsigned int index) const {
  if (!m_pDict) return pdf_action();
  pdf_object* next = m_pDict->GetElementValue("Next");
  if (!next) return pdf_action();
  if (next->GetType() == PDFOBJ_DICTIONARY)
    return index == 0 ? pdf_action(static_cast<pdf_dictionary*>(next)) : pdf_action();
  if (next->GetType() == PDFOBJ_ARRAY) {
    pdf_array* array = static_cast<pdf_array*>(next);
    // The comparison is unsigned, so a negative index converted by the caller becomes a large
    // number and is rejected here.
    if (index >= (unsigned)array->GetCount()) return pdf_action();
    return pdf_action(pdfact::AsDict(array->GetElement((int)index)));
  }
  return pdf_action();
}

namespace {

// Adds an action before its follow-ups. If A is followed by B and C, and B by D, the order is A,
// B, D, C. An action reachable by several paths is listed once, at the first path that reaches it.
void CollectChain(pdf_dictionary* dict, vx_array_tmpl<pdf_dictionary*>& chain, int limit, int depth,
                  std::unordered_set<const pdf_dictionary*>& seen) {
  if (!dict || depth > kMaxDepth || chain.GetSize() >= limit || !seen.insert(dict).second) return;
  chain.Add(dict);
  pdf_action action(dict);
  int count = action.GetSubActionsCount();
  for (int i = 0; i < count && chain.GetSize() < limit; i++)
    CollectChain(action.GetSubAction(i).GetDict(), chain, limit, depth + 1, seen);
}

}  // namespace

void pdf_action::GetActionChain(vx_array_tmpl<pdf_dictionary*>& chain, int limit) const {
  // The caller's list is emptied first, and this action itself takes the first place, counting
  // towards the limit.
  chain.RemoveAll();
  std::unordered_set<const pdf_dictionary*> seen;
  CollectChain(m_pDict, chain, limit, 0, seen);
}

int pdf_action::InsertSubAction(unsigned int index, pdf_document* doc, const pdf_action& action) {
  if (!m_pDict || !action.m_pDict) return 0;
  // Refuse what would make the chain run into itself: this action must not
  // be reachable from the one being added (nor be that one).
  vx_array_tmpl<pdf_dictionary*> chain;
  // The chain starts with the added action itself, so this one search also catches an attempt to
  // add an action to itself.
  action.GetActionChain(chain, 0x7FFFFFFF);
  if (chain.Find(m_pDict) >= 0) return 0;

  pdf_dictionary* added = action.m_pDict;
  pdf_object* value = nullptr;
  if (doc) {
    // With a document the follow-up is shared by number, so adding one action under several
    // parents makes no copies of it.
    uint32_t num = pdfact::MakeIndirect(doc, added);
    value = new pdf_reference(doc, num);
  } else {
    // The dictionary moves in; one that belongs to another container or to
    // an object table cannot be held twice, so it is copied.
    if (added->GetObjNum()) return 0;
    value = added->GetContainer() ? added->Clone(FALSE) : added;
  }

  int pos = index > 0x7FFFFFFFu ? -1 : (int)index;  // outside the array: appended
  // Both forms are needed: the resolved one shows whether there is an array to extend in place,
  // even behind a reference, and the raw one shows whether a single follow-up was stored as a
  // reference.
  pdf_object* next = m_pDict->GetElement("Next");
  pdf_object* resolved = next ? next->GetDirect() : nullptr;
  if (resolved && resolved->GetType() == PDFOBJ_ARRAY) {
    pdfact::InsertInArray(static_cast<pdf_array*>(resolved), pos, value);
  } else if (next) {
    pdf_array* array = new pdf_array;
    // The old follow-up stays what it was: a reference stays a reference
    // (to the same action), a direct dictionary moves as a copy.
    pdf_object* old =
        next->GetType() == PDFOBJ_REFERENCE ? next->Clone(FALSE) : pdfact::MovableCopy(doc, next);
    if (old) array->Add(old);
    // The array holds one old action here, so position 0 puts the new one in front, and any other
    // position puts it behind.
    pdfact::InsertInArray(array, pos, value);
    m_pDict->SetAt("Next", array);
  } else {
    // A lone follow-up is stored without an array, which the readers above accept as a count of 1.
    m_pDict->SetAt("Next", value);
  }
  return 1;
}

// Only the link from this action is cut. The follow-ups of the removed action hang on its own
// dictionary and go with it. For a single follow-up, any index but 0 is ignored.
void pdf_action::RemoveSubAction(unsigned int index) {
  if (!m_pDict) return;
  pdf_object* next = m_pDict->GetElementValue("Next");
  if (!next) return;
  if (next->GetType() == PDFOBJ_ARRAY) {
    pdf_array* array = static_cast<pdf_array*>(next);
    if (index < (unsigned)array->GetCount()) array->RemoveAt((int)index);
  } else if (index == 0) {
    m_pDict->RemoveAt("Next");
  }
}

// ------------------------------------------------------------------ sharing

namespace {

// Matches by dictionary identity, so an equal copy of the action does not count. GetNextAction
// moves pos on, which is what ends the loop; the type it reports is not used.
bool AActionHolds(const pdf_aaction& aa, const pdf_dictionary* action) {
  if (aa.IsNull()) return false;
  VX_POSITION pos = aa.GetStartPosition();
  while (pos) {
    pdf_aaction::AActionType type = pdf_aaction::NumberOfActions;
    if (aa.GetNextAction(pos, type).GetDict() == action) return true;
  }
  return false;
}

}  // namespace

int pdf_action::IsSharedAction(pdf_interactive_form* form, pdf_dictionary* asking) const {
  // A dictionary without a number can't be referred to from several places, so it is reported as
  // not shared without searching the form.
  if (!m_pDict || m_pDict->GetObjNum() == 0 || !form) return 0;
  // The count and the lookup below must use the same name argument, so that the indexes run over
  // the same set of fields.
  int count = form->CountFields(vx_wstring());
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = form->GetField((unsigned)i, vx_wstring());
    // The asking field's widgets inherit its additional actions: they do not
    // make its own action shared.
    if (!field || field->GetFieldDict() == asking) continue;
    if (AActionHolds(field->GetAdditionalAction(), m_pDict)) return 1;
    for (int c = 0; c < field->CountControls(); c++) {
      pdf_form_control* control = field->GetControl(c);
      // When a widget is asking, just that widget is passed over. Its field and the field's other
      // widgets are still checked, so an action they also use is reported as shared.
      if (control->GetWidget() == asking) continue;
      if (AActionHolds(control->GetAdditionalAction(), m_pDict)) return 1;
    }
  }
  return 0;
}

// ------------------------------------------------------------------ target lists

vx_string pdf_action_fields::Key() const {
  // Hide keeps its targets under T, and every other type uses Fields. The type is read afresh on
  // each call, so the key follows the action's current S entry.
  pdf_dictionary* dict = Dict();
  return dict && dict->GetString("S") == "Hide" ? vx_string("T") : vx_string("Fields");
}

// "T" may hold one target or an array of them; "Fields" counts only as an
// array.
pdf_object* pdf_action_fields::List() const {
  pdf_dictionary* dict = Dict();
  if (!dict) return nullptr;
  vx_string key = Key();
  // The result points into the action's dictionary and is not a copy. A Fields entry that isn't an
  // array gives null, so the readers treat it as an empty list.
  if (key == "Fields") return dict->GetArray(key);
  return dict->GetElementValue(key);
}

int pdf_action_fields::GetFieldsCount() const {
  pdf_object* list = List();
  if (!list) return 0;
  switch (list->GetType()) {
    case PDFOBJ_ARRAY:
      return static_cast<pdf_array*>(list)->GetCount();
    case PDFOBJ_STRING:
    case PDFOBJ_DICTIONARY:
      return 1;
    default:
      return 0;
  }
}

// Elements that resolve to nothing are left out, so a position in this result can differ from the
// index GetField expects.
void pdf_action_fields::GetAllFields(vx_array_tmpl<void*>& fields) const {
  fields.RemoveAll();
  pdf_object* list = List();
  if (!list) return;
  if (list->GetType() == PDFOBJ_STRING || list->GetType() == PDFOBJ_DICTIONARY) {
    fields.Add(list);
  } else if (list->GetType() == PDFOBJ_ARRAY) {
    pdf_array* array = static_cast<pdf_array*>(list);
    for (int i = 0; i < array->GetCount(); i++)
      if (pdf_object* e = array->GetElementValue(i)) fields.Add(e);
  }
}

pdf_object* pdf_action_fields::GetField(int index) const {
  pdf_object* list = List();
  if (!list || index < 0) return nullptr;
  // A single target behaves like a list of one, in line with the count of 1 from GetFieldsCount.
  if (list->GetType() == PDFOBJ_STRING || list->GetType() == PDFOBJ_DICTIONARY)
    return index == 0 ? list : nullptr;
  if (list->GetType() == PDFOBJ_ARRAY) {
    pdf_array* array = static_cast<pdf_array*>(list);
    return index < array->GetCount() ? array->GetElementValue(index) : nullptr;
  }
  return nullptr;
}

void pdf_action_fields::InsertField(int index, pdf_object* target) {
  pdf_dictionary* dict = Dict();
  // The target moves into the list: it must be a direct object of no other
  // container (a name string, a reference to a field, a dictionary).
  if (!dict || !target || target->GetObjNum() || target->GetContainer()) return;
  // The raw entry is fetched instead of calling List, since the code below has to tell a stored
  // reference from the object it leads to.
  vx_string key = Key();
  pdf_object* stored = dict->GetElement(key);
  pdf_object* list = stored ? stored->GetDirect() : nullptr;
  if (list && list->GetType() == PDFOBJ_ARRAY) {
    pdfact::InsertInArray(static_cast<pdf_array*>(list), index, target);
    return;
  }
  if (stored) {
    pdf_array* array = new pdf_array;
    // The old target keeps its identity: a reference to a field stays a
    // reference instead of becoming a copy of the field's dictionary.
    array->Add(stored->Clone(FALSE));
    // The array holds just the old target at this point, so index 0 puts the new one first and any
    // other index puts it second.
    pdfact::InsertInArray(array, index, target);
    dict->SetAt(key, array);
    return;
  }
  // Fields is written as an array even for one target, because List would not recognise it
  // otherwise. T can hold the target directly. The index has no effect in either case.
  if (key == "Fields") {
    pdf_array* array = new pdf_array;
    array->Add(target);
    dict->SetAt(key, array);
  } else {
    dict->SetAt(key, target);
  }
}

void pdf_action_fields::RemoveField(int index) {
  pdf_dictionary* dict = Dict();
  // List gives null when there is no dictionary, so the test below covers dict as well.
  pdf_object* list = List();
  if (!list || index < 0) return;
  if (list->GetType() == PDFOBJ_ARRAY) {
    pdf_array* array = static_cast<pdf_array*>(list);
    if (index >= array->GetCount()) return;
    array->RemoveAt(index);
    // Removing the last target drops the key too, so no empty array is left behind.
    if (array->GetCount() == 0) dict->RemoveAt(Key());
  } else if (index == 0) {
    dict->RemoveAt(Key());
  }
}

void pdf_action_fields::RemoveAllFields() {
  // Drops the whole entry, whether it is an array or a single target.
  if (pdf_dictionary* dict = Dict()) dict->RemoveAt(Key());
}
