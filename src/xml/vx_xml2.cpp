// XML documents over libxml2.
#include "vx/vx_xml2.h"

#include <libxml/HTMLparser.h>
#include <libxml/c14n.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlmemory.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

#include <memory>
#include <mutex>

#include "vx/vx_stream.h"

namespace {

// The copy has to come from the same allocator as the other hooks, because libxml2 later releases
// it through FreeHook.
char* StrdupHook(const char* str) {
  if (!str) return nullptr;
  size_t len = strlen(str) + 1;
  char* p = static_cast<char*>(VX_AllocMemory(len));
  if (p) memcpy(p, str, len);
  return p;
}

void* MallocHook(size_t size) { return VX_AllocMemory(size); }
void* ReallocHook(void* p, size_t size) { return VX_ReallocMemory(p, size); }
void FreeHook(void* p) { VX_FreeMemory(p); }

void CleanupAtExit() { xmlCleanupParser(); }

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
const char* C(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// Takes a libxml2 string result into a vx_string and releases it.
vx_string TakeXmlString(xmlChar* s) {
  if (!s) return vx_string();
  vx_string out(C(s));
  xmlFree(s);
  return out;
}

// Characters XML 1.0 cannot carry; they are dropped from attribute values.
bool IsDroppedControl(wchar_t c) { return c < 32 && c != 9 && c != 10 && c != 13; }

// Links `node` (detached) under `parent` before `before` (null: at the end)
// without the text-node merging of xmlAddChild, which could free the node a
// wrapper holds.
void LinkChild(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before) {
  // A node made by xmlNewNode belongs to no document yet, so the whole subtree takes over the
  // parent's document before it is linked in.
  if (node->doc != parent->doc) xmlSetTreeDoc(node, parent->doc);
  node->parent = parent;
  // Putting B before C in the list A, C sets B's links to A and C, then A's next and C's prev to
  // B. If `before` is the first child, the parent's `children` pointer moves instead. `last` needs
  // no change here, since `before` still follows the new node.
  if (before) {
    node->next = before;
    node->prev = before->prev;
    if (before->prev)
      before->prev->next = node;
    else
      parent->children = node;
    before->prev = node;
  } else {
    node->next = nullptr;
    node->prev = parent->last;
    if (parent->last)
      parent->last->next = node;
    else
      parent->children = node;
    parent->last = node;
  }
}

// Feeds libxml2 from the stream's current position. With 10000 bytes left and a 4000-byte buffer,
// successive calls return 4000, 4000 and 2000, and then 0, which libxml2 takes as the end of
// input.
int ReadCallback(void* context, char* buffer, int len) {
  vxi_stream_reader* reader = static_cast<vxi_stream_reader*>(context);
  int left = reader->GetSize() - reader->GetPos();
  if (left <= 0 || len <= 0) return 0;
  int n = len < left ? len : left;
  // A failed read is an error, not an early end of the document.
  if (!reader->Read(buffer, n)) return -1;
  return n;
}

// The stream reader belongs to whoever started the parse, so closing the input must not release
// it.
int CloseCallback(void*) { return 0; }

}  // namespace

namespace {

// The hooks go in before libxml2 allocates anything.
void SetMemoryHooks() {
  static std::once_flag once;
  // Both VXXML2_Init and the context layer come through here; whichever is second finds the hooks
  // already set and does nothing.
  std::call_once(once, [] { xmlMemSetup(FreeHook, MallocHook, ReallocHook, StrdupHook); });
}

}  // namespace

void VXXML2_Init() {
  // This must precede xmlInitParser, which allocates: a block taken from one allocator would
  // otherwise be handed to the other one when freed.
  SetMemoryHooks();
  // The parser's global tables are made with the first document or node: a
  // program that never reads or writes XML never touches them.
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    // Global clean-up once, when nothing can still use libxml2.
    atexit(CleanupAtExit);
  });
}

// The library context points libxml2 at the core memory manager; the rest
// waits for the first use.
namespace {
void InitXmlLayer(void*) { SetMemoryHooks(); }
const vx_context_layer kXmlLayer = {nullptr, InitXmlLayer, nullptr, false};
VX_CONTEXT_LAYER(VX_CONTEXT_XML, kXmlLayer);
}  // namespace

// ------------------------------------------------------------------ node

vx_xml2_node::vx_xml2_node(const char* name, const char* nsURI, const char* prefix)
    : m_pDoc(nullptr),
      m_pNode(nullptr),
      m_pChildren(nullptr),
      m_nChildren(0),
      m_nCapacity(0),
      m_bOwnedByDoc(0) {
  VXXML2_Init();
  // The new node has no document and no parent. Until it is made a root, this wrapper is what
  // frees it.
  m_pNode = xmlNewNode(nullptr, X(name ? name : ""));
  if (nsURI || prefix) {
    xmlNsPtr ns = xmlNewNs(m_pNode, X(nsURI), X(prefix));
    xmlSetNs(m_pNode, ns);
  }
}

// The temporary UTF-8 name lives until the delegated constructor returns, which is long enough
// because xmlNewNode copies the name.
vx_xml2_node::vx_xml2_node(const wchar_t* name, const char* nsURI, const char* prefix)
    : vx_xml2_node(vx_string::FromUnicode(name ? name : L"").c_str(), nsURI, prefix) {}

// Wraps an existing libxml2 node without looking at its children; callers that need wrappers below
// it run LoadSubNodes afterwards. The wrapper starts out owning the node, so a document's root has
// to be marked with SetOwnedByDoc.
vx_xml2_node::vx_xml2_node(_xmlNode* node)
    : m_pDoc(nullptr),
      m_pNode(node),
      m_pChildren(nullptr),
      m_nChildren(0),
      m_nCapacity(0),
      m_bOwnedByDoc(0) {}

// Child wrappers go first, and each unlinks and frees its own libxml2 node, so xmlFreeNode below
// finds just the unwrapped rest, such as text. In the other order the child wrappers would be left
// pointing at freed nodes. A root owned by its document is left for xmlFreeDoc.
vx_xml2_node::~vx_xml2_node() {
  DestroyChildWrappers();
  if (!m_bOwnedByDoc && m_pNode) {
    xmlUnlinkNode(m_pNode);
    xmlFreeNode(m_pNode);
  }
}

void vx_xml2_node::DestroyChildWrappers() {
  // The fields are cleared before anything is deleted, so this node already counts as childless
  // while its children are destroyed.
  vx_xml2_node** children = m_pChildren;
  int n = m_nChildren;
  m_pChildren = nullptr;
  m_nChildren = m_nCapacity = 0;
  for (int i = 0; i < n; ++i) delete children[i];
  VX_FreeMemory(children);
}

vxi_xml2_node* vxi_xml2_node::Create(const char* name) { return new vx_xml2_node(name); }
vxi_xml2_node* vxi_xml2_node::Create(const char* name, const char* nsURI, const char* prefix) {
  return new vx_xml2_node(name, nsURI, prefix);
}
vxi_xml2_node* vxi_xml2_node::Create(const wchar_t* name) { return new vx_xml2_node(name); }
vxi_xml2_node* vxi_xml2_node::Create(const wchar_t* name, const char* nsURI, const char* prefix) {
  return new vx_xml2_node(name, nsURI, prefix);
}

// A node outside a document has nowhere to record the change, so this does nothing for it.
void vx_xml2_node::MarkModified() {
  if (m_pDoc) m_pDoc->SetModified(1);
}

// Mirrors the element children, in document order and down the whole subtree. Text, comments and
// other nodes get no wrapper, so an index into the wrappers is not an index into the libxml2 child
// list. Call it once, on a node without wrappers: it appends and does not check for existing ones.
void vx_xml2_node::LoadSubNodes() {
  for (xmlNodePtr c = m_pNode->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    vx_xml2_node* w = new vx_xml2_node(c);
    // Set before the recursion, which copies the document pointer from each node to the children
    // it wraps.
    w->m_pDoc = m_pDoc;
    InsertWrapper(m_nChildren, w);
    w->LoadSubNodes();
  }
}

// A subtree that changes documents needs the recursive form; otherwise its descendants would
// report their changes to the old document.
void vx_xml2_node::SetXMLDoc(vx_xml2_doc* pDoc, int bRecursive) {
  m_pDoc = pDoc;
  if (!bRecursive) return;
  for (int i = 0; i < m_nChildren; ++i) m_pChildren[i]->SetXMLDoc(pDoc, 1);
}

int vx_xml2_node::IndexOf(vxi_xml2_node* pNode) const {
  for (int i = 0; i < m_nChildren; ++i)
    if (m_pChildren[i] == pNode) return i;
  return -1;
}

// Adds to the wrapper array alone; the caller links the libxml2 node. Index m_nChildren appends,
// and the memmove then moves nothing.
void vx_xml2_node::InsertWrapper(int index, vx_xml2_node* pNode) {
  if (m_nChildren == m_nCapacity) {
    // Capacity runs 4, 8, 16 and so on, so a fifth child makes the array grow from 4 to 8 entries.
    int cap = m_nCapacity ? m_nCapacity * 2 : 4;
    m_pChildren = static_cast<vx_xml2_node**>(
        VX_ReallocMemoryOrAbort(m_pChildren, static_cast<size_t>(cap) * sizeof(vx_xml2_node*)));
    m_nCapacity = cap;
  }
  memmove(m_pChildren + index + 1, m_pChildren + index,
          static_cast<size_t>(m_nChildren - index) * sizeof(vx_xml2_node*));
  m_pChildren[index] = pNode;
  ++m_nChildren;
}

// Forgets the pointer without deleting the wrapper or unlinking its node. The caller has to do one
// or the other, or the node stays in the tree with nothing wrapping it.
void vx_xml2_node::RemoveWrapperAt(int index) {
  memmove(m_pChildren + index, m_pChildren + index + 1,
          static_cast<size_t>(m_nChildren - index - 1) * sizeof(vx_xml2_node*));
  --m_nChildren;
}

vx_string vx_xml2_node::GetName() { return vx_string(m_pNode->name ? C(m_pNode->name) : ""); }

vx_wstring vx_xml2_node::GetUnicodeName() const {
  return vx_wstring::FromUTF8(m_pNode->name ? C(m_pNode->name) : "");
}

void vx_xml2_node::SetNamespace(const char* nsURI, const char* prefix) {
  xmlNsPtr ns = xmlNewNs(m_pNode, X(nsURI), X(prefix));
  if (ns) xmlSetNs(m_pNode, ns);
  MarkModified();
}

void vx_xml2_node::SetAssociatedNamespace(vxi_xml2_node* pNode) {
  if (!pNode) return;
  // The xmlNs is shared, not copied. It belongs to the element that declares it, so that element
  // has to live as long as this node refers to it.
  xmlSetNs(m_pNode, static_cast<vx_xml2_node*>(pNode)->m_pNode->ns);
  MarkModified();
}

// Anything that is not a text node reports 0, not just elements.
int vx_xml2_node::GetType() const { return m_pNode->type == XML_TEXT_NODE ? 1 : 0; }

void vx_xml2_node::SetType(VXXML2_NodeType type) {
  bool toText = type == VXXML2_TEXT_NODE;
  if ((m_pNode->type == XML_TEXT_NODE) == toText) {
    MarkModified();
    return;
  }
  // libxml2 frees a node by its type, so the node is replaced by a new one
  // of the other type (text keeps the content, an element keeps the name)
  // rather than relabelled.
  xmlNodePtr old = m_pNode;
  xmlNodePtr fresh;
  if (toText) {
    // The child wrappers must go while their nodes still exist, because the old element is freed
    // further down.
    DestroyChildWrappers();
    xmlChar* content = xmlNodeGetContent(old);
    fresh = xmlNewDocText(old->doc, content);
    if (content) xmlFree(content);
  } else {
    fresh = xmlNewDocNode(old->doc, nullptr, X("text"), nullptr);
    if (fresh && old->content) xmlNodeAddContent(fresh, old->content);
  }
  if (!fresh) return;
  // Replacing in place keeps the position among the siblings. A detached node has no place to keep
  // and is just swapped.
  if (old->parent) {
    xmlReplaceNode(old, fresh);
  }
  xmlFreeNode(old);
  // The wrapper object stays the same and takes the new node, so pointers held by the parent's
  // array or by callers remain valid.
  m_pNode = fresh;
  MarkModified();
}

vx_string vx_xml2_node::GetContent() const { return vx_string::FromUnicode(GetUnicodeContent()); }

void vx_xml2_node::SetContent(const char* content) {
  // A null content becomes the empty string here, and the text reaches libxml2 through the wide
  // and then the UTF-8 setter.
  vx_wstring wide = vx_wstring::FromUTF8(content ? content : "");
  SetUnicodeContent(wide.c_str());
}

vx_wstring vx_xml2_node::GetUnicodeContent() const {
  return vx_wstring::FromUTF8(GetUTF8Content());
}

void vx_xml2_node::SetUnicodeContent(const wchar_t* content) {
  vx_string utf8 = vx_string::FromUnicode(content ? content : L"");
  SetUTF8Content(utf8.c_str());
}

// For an element, xmlNodeGetContent joins the text of all descendants: <a>x<b>y</b></a> gives
// "xy".
vx_string vx_xml2_node::GetUTF8Content() const { return TakeXmlString(xmlNodeGetContent(m_pNode)); }

void vx_xml2_node::SetUTF8Content(const char* content) {
  if (!content) content = "";
  if (m_pNode->type == XML_ELEMENT_NODE) {
    // Element content is read as markup by libxml2: escape so that '&' and
    // '<' stay text.
    xmlChar* escaped = xmlEncodeEntitiesReentrant(m_pNode->doc, X(content));
    // The wrappers of the element children go with the old content.
    DestroyChildWrappers();
    xmlNodeSetContent(m_pNode, escaped);
    if (escaped) xmlFree(escaped);
  } else {
    // Text and other leaf nodes store the bytes as they are.
    xmlNodeSetContent(m_pNode, X(content));
  }
  MarkModified();
}

int vx_xml2_node::CountNodes() { return m_nChildren; }

vxi_xml2_node* vx_xml2_node::GetNode(int index) {
  VX_ASSERT(index >= 0 && index < m_nChildren);
  return m_pChildren[index];
}

void vx_xml2_node::AddNode(vxi_xml2_node* pNode) { InsertNode(-1, pNode); }

// Takes over a detached node, such as one from Create, Clone or UnlinkNode; from then on this
// wrapper deletes it along with its other children. Index -1 appends. Any other index must name an
// existing wrapped child, and the new node goes directly in front of it.
void vx_xml2_node::InsertNode(int index, vxi_xml2_node* pNode) {
  if (!pNode) return;
  vx_xml2_node* w = static_cast<vx_xml2_node*>(pNode);
  if (index == -1) {
    LinkChild(m_pNode, w->m_pNode, nullptr);
    InsertWrapper(m_nChildren, w);
  } else {
    VX_ASSERT(index >= 0 && index < m_nChildren);
    // The neighbour is found through the wrapper array, so unwrapped text between two elements
    // stays in front of the inserted node.
    LinkChild(m_pNode, w->m_pNode, m_pChildren[index]->m_pNode);
    InsertWrapper(index, w);
  }
  // Below the root, nodes are freed by their wrappers and not by the document, so the flag has to
  // be off.
  w->m_bOwnedByDoc = 0;
  w->SetXMLDoc(m_pDoc, 1);
  MarkModified();
}

// Deletes the node with its subtree, so the caller's pointer is dead afterwards. A node that is
// not a direct child is ignored.
void vx_xml2_node::RemoveNode(vxi_xml2_node* pNode) {
  int i = IndexOf(pNode);
  if (i < 0) return;
  RemoveWrapperAt(i);
  delete static_cast<vx_xml2_node*>(pNode);
  MarkModified();
}

// Unlike the overload taking a pointer, this detaches the child and hands it to the caller, who
// then has to delete it or insert it elsewhere. An index out of range gives null.
vxi_xml2_node* vx_xml2_node::RemoveNode(int index) {
  if (index < 0 || index >= m_nChildren) return nullptr;
  vx_xml2_node* w = m_pChildren[index];
  RemoveWrapperAt(index);
  xmlUnlinkNode(w->m_pNode);
  MarkModified();
  return w;
}

// Detaches the child without deleting it; ownership passes to the caller.
void vx_xml2_node::UnlinkNode(vxi_xml2_node* pNode) {
  int i = IndexOf(pNode);
  if (i < 0) return;
  RemoveWrapperAt(i);
  xmlUnlinkNode(static_cast<vx_xml2_node*>(pNode)->m_pNode);
  MarkModified();
}

void vx_xml2_node::RemoveAllChildren() {
  DestroyChildWrappers();
  // Read after the wrappers are gone: they unlinked and freed their own nodes, so what remains is
  // the unwrapped content such as text and comments. Taking the list earlier could leave `rest`
  // pointing at a freed element.
  xmlNodePtr rest = m_pNode->children;
  m_pNode->children = m_pNode->last = nullptr;
  if (rest) {
    for (xmlNodePtr c = rest; c; c = c->next) c->parent = nullptr;
    xmlFreeNodeList(rest);
  }
  MarkModified();
}

// Counts the wrapped children, so a child turned into text by SetType still counts, and
// GetElement(index) uses the same numbering.
int vx_xml2_node::CountElements() { return m_nChildren; }

vxi_xml2_node* vx_xml2_node::GetElement(int index) { return GetNode(index); }

// The comparison is case-sensitive and uses the name without its prefix, since libxml2 keeps the
// prefix in the namespace: a parsed <p:item> matches "item".
int vx_xml2_node::CountElements(const char* name) {
  VX_ASSERT(name != nullptr && *name != 0);
  int n = 0;
  for (int i = 0; i < m_nChildren; ++i)
    if (m_pChildren[i]->m_pNode->name && strcmp(C(m_pChildren[i]->m_pNode->name), name) == 0) ++n;
  return n;
}

vxi_xml2_node* vx_xml2_node::GetElement(const char* name) { return GetElement(name, 0); }

// `index` counts just the children with this name. Among a, b, a, asking for "a" with index 1
// skips the first a, lowers the index to 0 and returns the third child. Too few matches give null.
vxi_xml2_node* vx_xml2_node::GetElement(const char* name, int index) {
  VX_ASSERT(name != nullptr && *name != 0);
  VX_ASSERT(index >= 0);
  for (int i = 0; i < m_nChildren; ++i) {
    if (m_pChildren[i]->m_pNode->name && strcmp(C(m_pChildren[i]->m_pNode->name), name) == 0) {
      if (index-- == 0) return m_pChildren[i];
    }
  }
  return nullptr;
}

namespace {

// Well-formed UTF-8 only: no overlong forms, surrogates or code points
// past U+10FFFF (libxml2's name check reads some of those as letters).
bool IsWellFormedUtf8(const unsigned char* s) {
  while (*s) {
    // The lead byte gives the number of continuation bytes. C0 and C1 are left out because they
    // could only start overlong forms, and bytes above F4 because they lie past U+10FFFF.
    unsigned c = *s;
    int extra = c < 0x80                 ? 0
                : c >= 0xC2 && c <= 0xDF ? 1
                : c >= 0xE0 && c <= 0xEF ? 2
                : c >= 0xF0 && c <= 0xF4 ? 3
                                         : -1;
    if (extra < 0) return false;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes. E2 82 AC starts with 2, becomes 0x82 after the second byte and 0x20AC after
    // the third.
    unsigned cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int i = 1; i <= extra; i++) {
      // A string cut off inside a sequence fails here, because its terminating zero is not a
      // continuation byte; nothing after it is read.
      if ((s[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i] & 0x3F);
    }
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    s += extra + 1;
  }
  return true;
}

}  // namespace

// Accepts a plain name without a colon or surrounding blanks. Names starting with "xml" in any
// letter case are turned down, which covers "xmlns" too.
bool VXXML2_IsAttributeName(const char* name) {
  if (!name || !*name || strncasecmp(name, "xml", 3) == 0) return false;
  if (!IsWellFormedUtf8(reinterpret_cast<const unsigned char*>(name))) return false;
  VXXML2_Init();
  return xmlValidateNCName(X(name), 0) == 0;
}

// Collects direct children in order and does not descend. The pointers still belong to `node` and
// die with those children; null or empty arguments give an empty list.
std::vector<vxi_xml2_node*> VXXML2_GetElements(vxi_xml2_node* node, const char* name) {
  std::vector<vxi_xml2_node*> found;
  if (!node || !name || !*name) return found;
  int count = node->CountElements();
  for (int i = 0; i < count; ++i) {
    vxi_xml2_node* child = node->GetElement(i);
    if (child->GetName() == name) found.push_back(child);
  }
  return found;
}

void vx_xml2_node::RemoveElements(const char* name) {
  if (!name) return;
  bool removed = false;
  // Runs backwards because each removal shifts the later entries down; a forward loop would skip
  // the second of two neighbouring matches.
  for (int i = m_nChildren - 1; i >= 0; --i) {
    vx_xml2_node* w = m_pChildren[i];
    if (w->m_pNode->name && strcmp(C(w->m_pNode->name), name) == 0) {
      RemoveWrapperAt(i);
      delete w;
      removed = true;
    }
  }
  if (removed) MarkModified();
}

// LoadSubNodes wraps no text, so text read from a document is not counted. A text child shows up
// here once it has a wrapper, for example after SetType.
int vx_xml2_node::CountTexts() {
  int n = 0;
  for (int i = 0; i < m_nChildren; ++i)
    if (m_pChildren[i]->m_pNode->type == XML_TEXT_NODE) ++n;
  return n;
}

vxi_xml2_node* vx_xml2_node::GetText(int index) {
  VX_ASSERT(index >= 0);
  for (int i = 0; i < m_nChildren; ++i) {
    if (m_pChildren[i]->m_pNode->type == XML_TEXT_NODE) {
      if (index-- == 0) return m_pChildren[i];
    }
  }
  return nullptr;
}

// Namespace declarations are kept apart from the attributes in libxml2 and are not part of this
// count.
int vx_xml2_node::GetAttrCount() {
  int n = 0;
  for (xmlAttrPtr a = m_pNode->properties; a; a = a->next) ++n;
  return n;
}

void vx_xml2_node::GetAttr(int index, vx_string& name, vx_wstring& value) {
  // Without attributes both outputs keep what the caller put in them.
  if (!m_pNode->properties) return;
  xmlAttrPtr a = m_pNode->properties;
  for (int i = 0; a && i < index; ++i) a = a->next;
  VX_ASSERT(index >= 0 && a != nullptr);
  name = C(a->name);
  // The value of this very attribute, also when several share its name.
  value = vx_wstring::FromUTF8(TakeXmlString(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a))));
}

void vx_xml2_node::AddAttr(const char* name, const wchar_t* value) {
  if (!name || !*name) return;
  vx_string utf8 = vx_string::FromUnicode(value ? value : L"");
  // xmlNewProp appends without looking for an attribute of the same name, so a second call adds a
  // duplicate; the SetAttr methods replace the value instead.
  xmlNewProp(m_pNode, X(name), X(utf8.c_str()));
  MarkModified();
}

void vx_xml2_node::InsertAttr(int index, const char* name, const wchar_t* value) {
  if (!name || !*name) return;
  VX_ASSERT(index >= 0);
  int count = GetAttrCount();
  // An element without attributes accepts index 0 alone. With attributes present, an index at or
  // past the count leaves the new one at the end.
  if (count == 0 && index != 0) return;
  vx_string utf8 = vx_string::FromUnicode(value ? value : L"");
  xmlAttrPtr attr = xmlNewProp(m_pNode, X(name), X(utf8.c_str()));  // appended last
  if (attr && index < count) {
    // Move it in front of attribute number `index`.
    xmlAttrPtr before = m_pNode->properties;
    for (int i = 0; i < index; ++i) before = before->next;
    // The tail is cut before attr->prev is overwritten, or the list would become a loop. Inserting
    // d at index 1 of a, b, c first gives a, b, c, d, then ends c, and links d between a and b: a,
    // d, b, c.
    if (attr->prev) attr->prev->next = nullptr;
    attr->next = before;
    attr->prev = before->prev;
    if (before->prev)
      before->prev->next = attr;
    else
      m_pNode->properties = attr;
    before->prev = attr;
  }
  MarkModified();
}

void vx_xml2_node::RemoveAttr(const char* name) {
  if (!name) return;
  xmlAttrPtr a = xmlHasProp(m_pNode, X(name));
  if (!a) return;
  xmlRemoveProp(a);
  MarkModified();
}

// The default stands in for a missing attribute only; one that is present but empty gives the
// empty string.
vx_string vx_xml2_node::GetAttrString(const char* name, const char* defValue) {
  vx_string v;
  if (LookupAttrString(name, v)) return v;
  return vx_string(defValue);
}

void vx_xml2_node::SetAttrString(const char* name, const char* value) {
  vx_wstring wide = vx_wstring::FromUTF8(value ? value : "");
  SetAttrUnicodeString(name, wide.c_str());
}

vx_wstring vx_xml2_node::GetAttrUnicodeString(const char* name, const wchar_t* defValue) {
  vx_wstring v;
  if (LookupAttrUnicodeString(name, v)) return v;
  return vx_wstring(defValue);
}

void vx_xml2_node::SetAttrUnicodeString(const char* name, const wchar_t* value) {
  // libxml2 stores the value as text and escapes it when writing, so the
  // value goes in as it is; only characters XML cannot carry are dropped.
  vx_wstring kept;
  if (value) {
    int len = static_cast<int>(wcslen(value));
    wchar_t* buf = kept.GetBuffer(len + 1);
    int n = 0;
    // Tab, line feed and carriage return pass, other characters below 32 are skipped: "a", code 1,
    // "b" is stored as "ab".
    for (int i = 0; i < len; ++i)
      if (!IsDroppedControl(value[i])) buf[n++] = value[i];
    kept.ReleaseBuffer(n);
  }
  vx_string utf8 = vx_string::FromUnicode(kept);
  SetAttrUTF8String(name, utf8.c_str());
}

vx_string vx_xml2_node::GetAttrUTF8String(const char* name, const char* defValue) {
  vx_string v;
  if (LookupAttrUTF8String(name, v)) return v;
  return vx_string(defValue);
}

void vx_xml2_node::SetAttrUTF8String(const char* name, const char* value) {
  if (!name || !*name) return;
  // Replaces an existing value or creates the attribute. A null value is stored as an empty
  // string; it does not remove the attribute.
  xmlSetProp(m_pNode, X(name), X(value ? value : ""));
  MarkModified();
}

int vx_xml2_node::GetAttrInteger(const char* name, int defValue) {
  int v;
  // `v` is read only after a successful lookup, which has set it.
  return LookupAttrInteger(name, v) ? v : defValue;
}

void vx_xml2_node::SetAttrInteger(const char* name, int value) {
  char text[32];
  snprintf(text, sizeof(text), "%i", value);
  SetAttrUTF8String(name, text);
}

float vx_xml2_node::GetAttrFloat(const char* name, float defValue) {
  float v;
  return LookupAttrFloat(name, v) ? v : defValue;
}

void vx_xml2_node::SetAttrFloat(const char* name, float value) {
  char text[64];
  // %g keeps six significant digits, so 0.1234567 is stored as 0.123457.
  snprintf(text, sizeof(text), "%g", static_cast<double>(value));
  SetAttrUTF8String(name, text);
}

int vx_xml2_node::GetAttrBoolean(const char* name, int defValue) {
  int v;
  return LookupAttrBoolean(name, v) ? v : defValue;
}

void vx_xml2_node::SetAttrBoolean(const char* name, int value) {
  SetAttrUTF8String(name, value ? "true" : "false");
}

int vx_xml2_node::LookupAttr(const char* name) {
  return name && xmlHasProp(m_pNode, X(name)) ? 1 : 0;
}

int vx_xml2_node::LookupAttrString(const char* name, vx_string& value) {
  vx_wstring wide;
  if (!LookupAttrUnicodeString(name, wide)) return 0;
  value = vx_string::FromUnicode(wide);
  return 1;
}

int vx_xml2_node::LookupAttrUnicodeString(const char* name, vx_wstring& value) {
  vx_string utf8;
  if (!LookupAttrUTF8String(name, utf8)) return 0;
  value = vx_wstring::FromUTF8(utf8);
  return 1;
}

// The string, integer, float and boolean lookups all end here. On a missing attribute it returns 0
// and leaves `value` alone, which is what lets the getters fall back to their defaults.
int vx_xml2_node::LookupAttrUTF8String(const char* name, vx_string& value) {
  if (!name) return 0;
  xmlChar* v = xmlGetProp(m_pNode, X(name));
  if (!v) return 0;
  value = TakeXmlString(v);
  return 1;
}

// Returns 1 whenever the attribute exists, whatever its text; the result does not tell whether the
// text was a number.
int vx_xml2_node::LookupAttrInteger(const char* name, int& value) {
  vx_string text;
  if (!LookupAttrUTF8String(name, text)) return 0;
  value = text.GetInteger();
  return 1;
}

int vx_xml2_node::LookupAttrFloat(const char* name, float& value) {
  vx_string text;
  if (!LookupAttrUTF8String(name, text)) return 0;
  value = text.GetFloat();
  return 1;
}

int vx_xml2_node::LookupAttrBoolean(const char* name, int& value) {
  vx_string text;
  if (!LookupAttrUTF8String(name, text)) return 0;
  // Just the exact text "true" counts as set. Any other text that is present gives 0 and still
  // reports the attribute as found.
  value = text == "true" ? 1 : 0;
  return 1;
}

// Copies the subtree with its attributes and wraps it anew. The copy belongs to no document and
// has no parent, so the caller owns it until it is inserted or made a root.
vxi_xml2_node* vx_xml2_node::Clone() const {
  xmlNodePtr copy = xmlCopyNode(m_pNode, 1);
  if (!copy) return nullptr;
  vx_xml2_node* w = new vx_xml2_node(copy);
  w->LoadSubNodes();
  return w;
}

// ------------------------------------------------------------------ document

vx_xml2_doc::vx_xml2_doc() : m_pRoot(nullptr), m_pDoc(nullptr), m_bModified(0) {
  VXXML2_Init();
  m_pDoc = xmlNewDoc(X("1.0"));
}

// Takes ownership of a parsed document, which must have a root element; the parse functions check
// this beforehand.
vx_xml2_doc::vx_xml2_doc(_xmlDoc* docPtr) : m_pRoot(nullptr), m_pDoc(docPtr), m_bModified(0) {
  VX_ASSERT(docPtr != nullptr && xmlDocGetRootElement(docPtr) != nullptr);
  m_pRoot = new vx_xml2_node(xmlDocGetRootElement(docPtr));
  m_pRoot->SetOwnedByDoc(1);
  // The document pointer is set before LoadSubNodes hands it down. There are no child wrappers
  // yet, so no recursion is needed.
  m_pRoot->SetXMLDoc(this, 0);
  m_pRoot->LoadSubNodes();
}

vx_xml2_doc::~vx_xml2_doc() {
  // The wrappers go first, while their nodes still exist. The root node itself is marked as owned
  // by the document and is freed by xmlFreeDoc.
  delete m_pRoot;
  if (m_pDoc) xmlFreeDoc(m_pDoc);
}

void vx_xml2_doc::SetRootElement(vxi_xml2_node* pNode) {
  vx_xml2_node* node = static_cast<vx_xml2_node*>(pNode);
  // Setting the current root again must stop here, since the code below would delete it as the old
  // root.
  if (!node || node == m_pRoot) return;
  vx_xml2_node* old = m_pRoot;
  xmlUnlinkNode(node->GetXmlNode());
  xmlDocSetRootElement(m_pDoc, node->GetXmlNode());
  if (old) {
    // xmlDocSetRootElement unlinked the old root; its wrapper frees it now.
    old->SetOwnedByDoc(0);
    delete old;
  }
  m_pRoot = node;
  node->SetOwnedByDoc(1);
  node->SetXMLDoc(this, 1);
  m_bModified = 1;
}

vxi_xml2_doc* vxi_xml2_doc::Create() { return new vx_xml2_doc(); }

namespace {
vxi_xml2_doc* WrapParsed(xmlDocPtr doc) {
  if (!doc) return nullptr;
  // An HTML read can give a document without any element, which the vx_xml2_doc constructor does
  // not accept, so it is freed here.
  if (!xmlDocGetRootElement(doc)) {
    xmlFreeDoc(doc);
    return nullptr;
  }
  return new vx_xml2_doc(doc);
}
}  // namespace

namespace {

// Set by the declaration hook of the parse running on this thread.
thread_local bool t_refusedDoctype = false;

// libxml2 calls this for "<!DOCTYPE" on the decoded text, before it reads
// the internal subset: stopping here means no entity is ever declared.
void RefuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  // The hook cannot return a result, so the flag tells Parse why the reading stopped. Being per
  // thread, it is not disturbed by a parse running on another thread.
  t_refusedDoctype = true;
  xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

void StopAtFatalError(void* context, xmlErrorPtr error) {
  // Lesser errors, such as an undeclared namespace prefix, let the reading go on.
  if (context && error && error->level == XML_ERR_FATAL)
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

}  // namespace

const char* VXXML2_ParseStatusText(int status) {
  switch (status) {
    case VXXML2_PARSE_OK:
      return "read";
    case VXXML2_PARSE_EMPTY:
      return "empty";
    case VXXML2_PARSE_MALFORMED:
      return "not well-formed XML";
    case VXXML2_PARSE_DOCTYPE:
      return "document type declaration refused";
    case VXXML2_PARSE_TOO_LARGE:
      return "too large";
    case VXXML2_PARSE_BOUNDS:
      return "past the bounds of an XML packet (attributes, names, text or nodes)";
  }
  return "unreadable";
}

vxi_xml2_doc* vxi_xml2_doc::Parse(vxi_stream_reader* pStreamReader, VXXML2_ParseInfo* pInfo) {
  VXXML2_ParseInfo local;
  VXXML2_ParseInfo& info = pInfo ? *pInfo : local;
  // Clears a reused struct, so no status or encoding from an earlier parse remains.
  info = VXXML2_ParseInfo();
  if (!pStreamReader || pStreamReader->GetSize() <= 0) {
    info.status = VXXML2_PARSE_EMPTY;
    return nullptr;
  }
  if ((uint64_t)pStreamReader->GetSize() > VXXML2_MAX_INPUT_BYTES) {
    info.status = VXXML2_PARSE_TOO_LARGE;
    return nullptr;
  }
  // Within the bounds every packet keeps: libxml2 compares each attribute
  // with every one before it, so their number is bounded before it reads.
  const int bounds = VXXML_CheckStreamBounds(pStreamReader, pStreamReader->GetPos(), false);
  if (bounds != VX_XML_BOUNDS_OK) {
    info.status = bounds == VX_XML_BOUNDS_INPUT ? VXXML2_PARSE_TOO_LARGE : VXXML2_PARSE_BOUNDS;
    return nullptr;
  }
  VXXML2_Init();
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    info.status = VXXML2_PARSE_MALFORMED;
    return nullptr;
  }
  // Each context has its own copy of the handler table, so these two hooks affect this parse
  // alone.
  ctxt->sax->internalSubset = RefuseDoctype;
  // The first error that ends well-formedness ends the reading too: libxml2
  // would read on (into text the scan above followed differently).
  ctxt->sax->serror = StopAtFatalError;
  // Left out on purpose: XML_PARSE_NOENT (substitution), XML_PARSE_DTDLOAD,
  // XML_PARSE_DTDATTR, XML_PARSE_DTDVALID, XML_PARSE_XINCLUDE and
  // XML_PARSE_HUGE (which lifts the depth and length bounds). White-space
  // text nodes stay; diagnostics stay inside libxml2.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  t_refusedDoctype = false;
  xmlDocPtr doc =
      xmlCtxtReadIO(ctxt, ReadCallback, CloseCallback, pStreamReader, nullptr, nullptr, options);
  // The tree is checked as well as the flag, so a document that carries a subset is refused even
  // if the hook did not set it.
  bool refused = t_refusedDoctype || (doc && (doc->intSubset || doc->extSubset));
  t_refusedDoctype = false;
  // Read before the context is freed, because the input and its buffer go with it. With no
  // converter in use the encoding keeps its initial value.
  if (ctxt->input && ctxt->input->buf && ctxt->input->buf->encoder &&
      ctxt->input->buf->encoder->name)
    info.encoding = ctxt->input->buf->encoder->name;
  xmlFreeParserCtxt(ctxt);
  // Tested before the check for a missing document: stopping the parser can leave no tree, and the
  // refusal would then be reported as malformed input.
  if (refused) {
    if (doc) xmlFreeDoc(doc);
    info.status = VXXML2_PARSE_DOCTYPE;
    return nullptr;
  }
  if (!doc || !xmlDocGetRootElement(doc)) {
    if (doc) xmlFreeDoc(doc);
    info.status = VXXML2_PARSE_MALFORMED;
    return nullptr;
  }
  return new vx_xml2_doc(doc);
}

vxi_xml2_doc* vxi_xml2_doc::ParseMemory(const void* data, size_t size, VXXML2_ParseInfo* pInfo) {
  // Checked before the size is narrowed for the reader. Parse is not reached on this path, so the
  // status is set here.
  if (size > VXXML2_MAX_INPUT_BYTES) {
    if (pInfo) {
      *pInfo = VXXML2_ParseInfo();
      pInfo->status = VXXML2_PARSE_TOO_LARGE;
    }
    return nullptr;
  }
  // The memory reader only reads; it never writes through the pointer.
  std::unique_ptr<vxi_stream_reader> reader(vxi_stream_reader::CreateMemoryStreamReader(
      static_cast<unsigned char*>(const_cast<void*>(data)), (unsigned long)size, 0));
  if (!reader && pInfo) {
    *pInfo = VXXML2_ParseInfo();
    pInfo->status = size ? VXXML2_PARSE_MALFORMED : VXXML2_PARSE_EMPTY;
  }
  // The reader is needed just for the parse, as the tree holds its own copies of the text, and it
  // is released on return.
  return reader ? Parse(reader.get(), pInfo) : nullptr;
}

vxi_xml2_doc* vxi_xml2_doc::ParseHTML(vxi_stream_reader* pStreamReader) {
  if (!pStreamReader) return nullptr;
  VXXML2_Init();
  int options = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
  htmlDocPtr doc =
      htmlReadIO(ReadCallback, CloseCallback, pStreamReader, nullptr, "UTF-8", options);
  return WrapParsed(doc);
}

int vxi_xml2_doc::Save(vxi_xml2_doc* pDoc, vxi_stream_writer* pStreamWriter, const char* encoding) {
  VX_ASSERT(pStreamWriter != nullptr);
  if (!pDoc) return 0;
  xmlChar* mem = nullptr;
  int size = 0;
  // The last argument asks for indented output. An encoding that libxml2 does not know leaves
  // `mem` null, and the function returns 0 without writing.
  xmlDocDumpFormatMemoryEnc(static_cast<vx_xml2_doc*>(pDoc)->GetXmlDoc(), &mem, &size,
                            encoding ? encoding : "UTF-8", 1);
  if (!mem) return 0;
  int result = pStreamWriter->Write(mem, size);
  xmlFree(mem);
  return result;
}

int vxi_xml2_doc::SaveCanonical(vxi_xml2_doc* pDoc, vxi_stream_writer* pStreamWriter) {
  VX_ASSERT(pStreamWriter != nullptr);
  if (!pDoc) return 0;
  xmlChar* mem = nullptr;
  // A null node set means the whole document, and the 0 leaves comments out. Canonical XML is
  // defined as UTF-8, so there is no encoding to choose.
  int size = xmlC14NDocDumpMemory(static_cast<vx_xml2_doc*>(pDoc)->GetXmlDoc(), nullptr,
                                  XML_C14N_1_0, nullptr, 0, &mem);
  // An error comes back as a negative size, so it is caught before the size reaches the writer.
  if (size <= 0 || !mem) {
    if (mem) xmlFree(mem);
    return 0;
  }
  int result = pStreamWriter->Write(mem, size);
  xmlFree(mem);
  return result;
}
