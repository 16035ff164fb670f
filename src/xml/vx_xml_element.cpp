// XML element tree: names, attributes and the ordered child list.
#include <string>
#include <unordered_map>

#include "vx/vx_memory.h"
#include "vx/vx_xml.h"

namespace {
// Child pairs are addressed by unsigned indexes kept below 2^30.
const unsigned int kMaxChildIndex = 1u << 30;

// An empty space matches a record of any prefix, so a search for "id" also accepts "x:id". A
// non-empty space must equal the record's prefix exactly. The index path in Find has to give the
// same answers as this test.
bool Matches(const vx_xml_attribute& a, const vx_stringc& space, const vx_stringc& name) {
  if (vx_stringc(a.m_AttrName) != name) return false;
  return space.IsEmpty() || vx_stringc(a.m_QSpaceName) == space;
}
}  // namespace

// Splits at the first colon only: "a:b:c" gives "a" and "b:c". Without a colon only bsName is
// written, and an empty input writes neither output, so callers pass fresh strings when they need
// an empty prefix to mean "none".
void VXXML_SplitQualifiedName(const vx_stringc& bsFullName, vx_string& bsSpace, vx_string& bsName) {
  int len = bsFullName.GetLength();
  if (len == 0) return;
  const VX_BYTE* p = bsFullName.GetPtr();
  for (int i = 0; i < len; ++i) {
    if (p[i] == ':') {
      bsSpace = vx_string(p, i);
      bsName = vx_string(p + i + 1, len - i - 1);
      return;
    }
  }
  bsName = bsFullName;
}

// ------------------------------------------------------------------ attribute map

// The first record of each (prefix, name) and of each name.
struct vx_xml_attribute_map::index {
  // Both maps hold positions in m_pMap, not pointers, so they are valid only while no earlier
  // record is removed or moved.
  std::unordered_map<std::string, int> exact;
  std::unordered_map<std::string, int> byName;
};

namespace {
// Fewer attributes than this are searched in order.
const int kIndexFrom = 8;

// The zero byte keeps the two parts apart: ("a", "bc") and ("ab", "c") would otherwise give the
// same key.
std::string Key(const vx_stringc& space, const vx_stringc& name) {
  std::string key(reinterpret_cast<const char*>(space.GetPtr()), space.GetLength());
  key += '\0';
  key.append(reinterpret_cast<const char*>(name.GetPtr()), name.GetLength());
  return key;
}
}  // namespace

vx_xml_attribute_map::vx_xml_attribute_map()
    : m_pMap(nullptr), m_nSize(0), m_nCapacity(0), m_pIndex(nullptr), m_nIndexed(0) {}

vx_xml_attribute_map::~vx_xml_attribute_map() { RemoveAll(); }

// Resetting m_nIndexed along with the pointer makes the next indexed Find start again from record
// 0.
void vx_xml_attribute_map::DropIndex() {
  delete m_pIndex;
  m_pIndex = nullptr;
  m_nIndexed = 0;
}

// Returns the position of the first matching record, or -1. Although const, it may build or extend
// the index, so concurrent lookups on one map need a lock around them.
int vx_xml_attribute_map::Find(const vx_stringc& space, const vx_stringc& name) const {
  if (m_nSize < kIndexFrom) {
    for (int i = 0; i < m_nSize; ++i)
      if (Matches(*m_pMap[i], space, name)) return i;
    return -1;
  }
  if (!m_pIndex) {
    m_pIndex = new index;
    m_nIndexed = 0;
  }
  // Catches up with records appended since the last search. With 8 records indexed and a ninth
  // added, only position 8 is read here. A record's names are read once, so they must be set
  // before the first indexed search after Add and not changed later without dropping the index.
  for (; m_nIndexed < m_nSize; ++m_nIndexed) {
    const vx_xml_attribute& a = *m_pMap[m_nIndexed];
    // emplace keeps the first record of a key.
    m_pIndex->exact.emplace(Key(a.m_QSpaceName, a.m_AttrName), m_nIndexed);
    m_pIndex->byName.emplace(
        std::string(reinterpret_cast<const char*>(a.m_AttrName.GetPtr()), a.m_AttrName.GetLength()),
        m_nIndexed);
  }
  // With no prefix given, the first record of that name wins whatever its prefix, just as Matches
  // decides in the short search.
  if (space.IsEmpty()) {
    auto it = m_pIndex->byName.find(
        std::string(reinterpret_cast<const char*>(name.GetPtr()), name.GetLength()));
    return it == m_pIndex->byName.end() ? -1 : it->second;
  }
  auto it = m_pIndex->exact.find(Key(space, name));
  return it == m_pIndex->exact.end() ? -1 : it->second;
}

// Returns 1 and copies the value when found. On a miss it returns 0 and leaves attribute as it
// was, so callers that need a default set it themselves.
int vx_xml_attribute_map::Lookup(const vx_stringc& space, const vx_stringc& name,
                                 vx_wstring& attribute) const {
  int i = Find(space, name);
  if (i < 0) return 0;
  attribute = m_pMap[i]->m_Value;
  return 1;
}

// The range is only asserted here; callers check the index against the size first, as
// GetAttrByIndex does.
const vx_xml_attribute& vx_xml_attribute_map::GetAt(int index) const {
  VX_ASSERT(m_pMap != nullptr);
  VX_ASSERT(index >= 0 && index < m_nSize);
  return *m_pMap[index];
}

// Replaces the value of the first match or appends a new record. A null value is stored as an
// empty string. Changing only the value leaves the index correct, since it is keyed on names
// alone.
void vx_xml_attribute_map::SetAt(const vx_stringc& space, const vx_stringc& name,
                                 const wchar_t* value) {
  int i = Find(space, name);
  if (i >= 0) {
    m_pMap[i]->m_Value = value ? value : L"";
    return;
  }
  // The names are filled in before any other search can run, so the index never takes in a record
  // that is still blank.
  vx_xml_attribute& a = Add();
  a.m_QSpaceName = space;
  a.m_AttrName = name;
  a.m_Value = value ? value : L"";
}

// Appends a blank record for the caller to fill. Each record is its own allocation and the array
// holds only pointers, so growth (4, 8, 16...) does not move records: a returned reference stays
// good until that record is removed.
vx_xml_attribute& vx_xml_attribute_map::Add() {
  if (m_nSize == m_nCapacity) {
    int cap = m_nCapacity ? m_nCapacity * 2 : 4;
    m_pMap = static_cast<vx_xml_attribute**>(
        VX_ReallocMemoryOrAbort(m_pMap, static_cast<size_t>(cap) * sizeof(vx_xml_attribute*)));
    m_nCapacity = cap;
  }
  vx_xml_attribute* a = new vx_xml_attribute;
  m_pMap[m_nSize++] = a;
  return *a;
}

// Removes the first match only; a missing name is no error. Later records close the gap and keep
// their order, so positions past it drop by one.
void vx_xml_attribute_map::RemoveAt(const vx_stringc& space, const vx_stringc& name) {
  int i = Find(space, name);
  if (i < 0) return;
  delete m_pMap[i];
  // With 5 records and i = 1, the 3 pointers from position 2 on move down by one. For the last
  // record the count is 0.
  memmove(m_pMap + i, m_pMap + i + 1,
          static_cast<size_t>(m_nSize - i - 1) * sizeof(vx_xml_attribute*));
  --m_nSize;
  // The records after it moved: the index is made again when needed.
  DropIndex();
}

// Leaves an empty map that can be filled again, since the next Add starts from capacity 0.
void vx_xml_attribute_map::RemoveAll() {
  for (int i = 0; i < m_nSize; ++i) delete m_pMap[i];
  VX_FreeMemory(m_pMap);
  m_pMap = nullptr;
  m_nSize = m_nCapacity = 0;
  DropIndex();
}

// ------------------------------------------------------------------ element

vx_xml_element::vx_xml_element()
    : m_pParent(nullptr), m_pChildren(nullptr), m_nChildren(0), m_nChildCapacity(0) {}

// Takes prefix and name as given, without looking for a colon in either.
vx_xml_element::vx_xml_element(const vx_stringc& qSpace, const vx_stringc& tagName)
    : m_pParent(nullptr),
      m_QSpaceName(qSpace),
      m_TagName(tagName),
      m_pChildren(nullptr),
      m_nChildren(0),
      m_nChildCapacity(0) {}

vx_xml_element::vx_xml_element(const vx_stringc& qTagName)
    : m_pParent(nullptr), m_pChildren(nullptr), m_nChildren(0), m_nChildCapacity(0) {
  SetTag(qTagName);
}

vx_xml_element::~vx_xml_element() {
  RemoveChildren();
  VX_FreeMemory(m_pChildren);
  m_AttrMap.RemoveAll();
}

void vx_xml_element::SetTag(const vx_stringc& qSpace, const vx_stringc& tagname) {
  m_QSpaceName = qSpace;
  m_TagName = tagname;
}

// Splits into fresh locals so that a name without a colon also clears any prefix the element had
// before.
void vx_xml_element::SetTag(const vx_stringc& qTagName) {
  VX_ASSERT(!qTagName.IsEmpty());
  vx_string space, name;
  VXXML_SplitQualifiedName(qTagName, space, name);
  m_QSpaceName = space;
  m_TagName = name;
}

// Joins prefix and name with a colon when asked, the reverse of SetTag with one argument. Without
// a prefix both forms give the bare name.
vx_string vx_xml_element::GetTagName(int bQualified) const {
  if (bQualified && !m_QSpaceName.IsEmpty()) {
    vx_string s = m_QSpaceName;
    s += ':';
    s += m_TagName;
    return s;
  }
  return m_TagName;
}

// The qualified form is the prefix itself; the other resolves that prefix to its URI through the
// ancestors.
vx_string vx_xml_element::GetNamespace(int bQualified) const {
  if (bQualified) return m_QSpaceName;
  return GetNamespaceURI(m_QSpaceName);
}

// Walks from this element up to the root, so the nearest declaration wins. Prefix "a" is looked up
// as the attribute "xmlns:a", and an empty prefix as "xmlns". With no declaration on the way the
// result is an empty string. The walk relies on m_pParent, which InsertChildElement sets, so a
// detached subtree sees only its own declarations.
vx_string vx_xml_element::GetNamespaceURI(const vx_stringc& qName) const {
  for (const vx_xml_element* e = this; e; e = e->m_pParent) {
    vx_wstring uri;
    int found = qName.IsEmpty() ? e->m_AttrMap.Lookup(vx_stringc(), "xmlns", uri)
                                : e->m_AttrMap.Lookup("xmlns", qName, uri);
    if (found) return vx_string::FromUnicode(uri);
  }
  return vx_string();
}

void vx_xml_element::GetAttrByIndex(int index, vx_string& space, vx_string& name,
                                    vx_wstring& value) const {
  // Out of range, the three outputs keep what they held.
  if (index < 0 || index >= m_AttrMap.GetSize()) return;
  const vx_xml_attribute& a = m_AttrMap.GetAt(index);
  space = a.m_QSpaceName;
  name = a.m_AttrName;
  value = a.m_Value;
}

int vx_xml_element::HasAttr(const vx_stringc& qName) const {
  vx_wstring unused;
  return GetAttrValue(qName, unused);
}

int vx_xml_element::GetAttrValue(const vx_stringc& name, vx_wstring& attribute) const {
  vx_string space, local;
  VXXML_SplitQualifiedName(name, space, local);
  return m_AttrMap.Lookup(space, local, attribute);
}

int vx_xml_element::GetAttrValue(const vx_stringc& space, const vx_stringc& name,
                                 vx_wstring& attribute) const {
  return m_AttrMap.Lookup(space, name, attribute);
}

// The return value tells a missing attribute from one that reads as zero, as both leave 0 in
// attribute. The other numeric getters follow the same rule.
int vx_xml_element::GetAttrInteger(const vx_stringc& name, int& attribute) const {
  vx_wstring v;
  if (!GetAttrValue(name, v)) {
    attribute = 0;
    return 0;
  }
  attribute = v.GetInteger();
  return 1;
}

int vx_xml_element::GetAttrInteger(const vx_stringc& space, const vx_stringc& name,
                                   int& attribute) const {
  vx_wstring v;
  if (!GetAttrValue(space, name, v)) {
    attribute = 0;
    return 0;
  }
  attribute = v.GetInteger();
  return 1;
}

int vx_xml_element::GetAttrFloat(const vx_stringc& name, float& attribute) const {
  vx_wstring v;
  if (!GetAttrValue(name, v)) {
    attribute = 0;
    return 0;
  }
  attribute = v.GetFloat();
  return 1;
}

int vx_xml_element::GetAttrFloat(const vx_stringc& space, const vx_stringc& name,
                                 float& attribute) const {
  vx_wstring v;
  if (!GetAttrValue(space, name, v)) {
    attribute = 0;
    return 0;
  }
  attribute = v.GetFloat();
  return 1;
}

void vx_xml_element::SetAttrValue(const vx_stringc& name, const vx_wstring& value) {
  VX_ASSERT(!name.IsEmpty());
  vx_string space, local;
  VXXML_SplitQualifiedName(name, space, local);
  m_AttrMap.SetAt(space, local, value.c_str());
}

// Numbers are stored as text: this converts and passes on to the string overload, which splits the
// name.
void vx_xml_element::SetAttrValue(const vx_stringc& name, int value) {
  VX_ASSERT(!name.IsEmpty());
  vx_string text = vx_string::FromInteger(value, 0);
  SetAttrValue(name, vx_wstring::FromUTF8(text));
}

void vx_xml_element::SetAttrValue(const vx_stringc& name, float value) {
  VX_ASSERT(!name.IsEmpty());
  vx_string text = vx_string::FromFloat(value);
  SetAttrValue(name, vx_wstring::FromUTF8(text));
}

void vx_xml_element::RemoveAttr(const vx_stringc& name) {
  VX_ASSERT(!name.IsEmpty());
  vx_string space, local;
  VXXML_SplitQualifiedName(name, space, local);
  m_AttrMap.RemoveAt(space, local);
}

// Invalid stands both for an index past the end and for a padding slot made by InsertSlot. The
// accessors below test the type through this before casting ptr, which makes the cast match what
// the slot holds.
int vx_xml_element::GetChildType(unsigned int index) const {
  if (index >= static_cast<unsigned int>(m_nChildren)) return Invalid;
  return m_pChildren[index].kind;
}

vx_wstring vx_xml_element::GetContent(unsigned int index) const {
  if (GetChildType(index) != Content) return vx_wstring();
  return static_cast<vx_xml_content*>(m_pChildren[index].ptr)->m_Content;
}

int vx_xml_element::IsContentCDATA(unsigned int index) const {
  if (GetChildType(index) != Content) return 0;
  return static_cast<vx_xml_content*>(m_pChildren[index].ptr)->m_bCDATA;
}

// The index here counts slots of every kind, content included. The child stays owned by this
// element.
vx_xml_element* vx_xml_element::GetElement(unsigned int index) const {
  if (GetChildType(index) != Element) return nullptr;
  return static_cast<vx_xml_element*>(m_pChildren[index].ptr);
}

vx_xml_element* vx_xml_element::GetElement(const vx_stringc& qTagName) const {
  vx_string space, tag;
  VXXML_SplitQualifiedName(qTagName, space, tag);
  return GetElement(space, tag, 0);
}

int vx_xml_element::CountElements(const vx_stringc& space, const vx_stringc& tag) const {
  int count = 0;
  for (int i = 0; i < m_nChildren; ++i) {
    if (m_pChildren[i].kind != Element) continue;
    const vx_xml_element* e = static_cast<const vx_xml_element*>(m_pChildren[i].ptr);
    if (vx_stringc(e->m_TagName) == tag &&
        (space.IsEmpty() || vx_stringc(e->m_QSpaceName) == space))
      ++count;
  }
  return count;
}

// The index here counts matching elements only, not slots, and an empty space accepts any prefix.
vx_xml_element* vx_xml_element::GetElement(const vx_stringc& space, const vx_stringc& tag,
                                           int index) const {
  if (index < 0) return nullptr;
  for (int i = 0; i < m_nChildren; ++i) {
    if (m_pChildren[i].kind != Element) continue;
    vx_xml_element* e = static_cast<vx_xml_element*>(m_pChildren[i].ptr);
    if (vx_stringc(e->m_TagName) == tag &&
        (space.IsEmpty() || vx_stringc(e->m_QSpaceName) == space)) {
      // The index falls by one at each match: with index 1 the first match takes it to 0 and the
      // second is returned.
      if (index-- == 0) return e;
    }
  }
  return nullptr;
}

// Compares pointers, not names, and returns a slot index fit for RemoveChild, or -1 when pChild is
// not a direct child.
int vx_xml_element::FindElement(vx_xml_element* pChild) const {
  for (int i = 0; i < m_nChildren; ++i)
    if (m_pChildren[i].kind == Element && m_pChildren[i].ptr == pChild) return i;
  return -1;
}

// Makes room at index and stores the pair there. Returns false when the limit is reached or memory
// runs out, with the list unchanged; the caller then still owns ptr and must dispose of it.
bool vx_xml_element::InsertSlot(unsigned int index, int kind, void* ptr) {
  if (index >= kMaxChildIndex) return false;
  unsigned int size = static_cast<unsigned int>(m_nChildren);
  // An index past the end stretches the list: with 2 children, index 5 gives a size of 6 and slots
  // 2 to 4 become Invalid padding.
  unsigned int newSize = index > size ? index + 1 : size + 1;
  if (newSize >= kMaxChildIndex) return false;
  if (newSize > static_cast<unsigned int>(m_nChildCapacity)) {
    unsigned int cap = m_nChildCapacity ? static_cast<unsigned int>(m_nChildCapacity) * 2 : 4;
    // Doubling may not be enough for a far index: into an empty list, index 9 needs 10 slots where
    // the first step gives 4. As sizes stay below 2^30, the doubled capacity still fits an int.
    if (cap < newSize) cap = newSize;
    void* p = VX_ReallocMemory(m_pChildren, static_cast<size_t>(cap) * sizeof(ChildSlot));
    if (!p) return false;
    m_pChildren = static_cast<ChildSlot*>(p);
    m_nChildCapacity = static_cast<int>(cap);
  }
  // When index equals size this is a plain append: the loop does not run and nothing moves.
  if (index >= size) {
    for (unsigned int i = size; i < index; ++i) m_pChildren[i] = ChildSlot{Invalid, nullptr};
  } else {
    memmove(m_pChildren + index + 1, m_pChildren + index,
            static_cast<size_t>(size - index) * sizeof(ChildSlot));
  }
  m_pChildren[index] = ChildSlot{kind, ptr};
  m_nChildren = static_cast<int>(newSize);
  return true;
}

// The kind decides which type ptr is deleted as, so it must match the pointer stored. Padding
// slots own nothing.
void vx_xml_element::DestroySlot(const ChildSlot& slot) {
  if (slot.kind == Element)
    delete static_cast<vx_xml_element*>(slot.ptr);
  else if (slot.kind == Content)
    delete static_cast<vx_xml_content*>(slot.ptr);
}

void vx_xml_element::AddChildElement(vx_xml_element* pElement) {
  VX_ASSERT(pElement != nullptr);
  InsertChildElement(static_cast<unsigned int>(m_nChildren), pElement);
}

void vx_xml_element::AddChildContent(const vx_wstring& content, int bCDATA) {
  InsertChildContent(static_cast<unsigned int>(m_nChildren), content, bCDATA);
}

// Takes ownership of pElement in every case: on failure it is deleted here, so the caller must not
// use the pointer without knowing that it was inserted. The element must not still sit in another
// child list, because both parents would delete it.
void vx_xml_element::InsertChildElement(unsigned int index, vx_xml_element* pElement) {
  VX_ASSERT(pElement != nullptr);
  pElement->m_pParent = this;
  if (!InsertSlot(index, Element, pElement)) delete pElement;  // the element was handed over
}

void vx_xml_element::InsertChildContent(unsigned int index, const vx_wstring& content, int bCDATA) {
  vx_xml_content* c = new vx_xml_content(content, bCDATA);
  if (!InsertSlot(index, Content, c)) delete c;
}

void vx_xml_element::RemoveChildren() {
  // Detach the list first: destroying a subtree must never see it half torn.
  ChildSlot* slots = m_pChildren;
  int n = m_nChildren;
  m_pChildren = nullptr;
  m_nChildren = m_nChildCapacity = 0;
  // Deleting a child element runs its own RemoveChildren, so the recursion goes as deep as the
  // tree.
  for (int i = 0; i < n; ++i) DestroySlot(slots[i]);
  VX_FreeMemory(slots);
}

// Destroys the child with its whole subtree, so pointers into it become invalid. Later children
// move down by one, which matters to a loop that removes while counting upwards. An index past the
// end is ignored.
void vx_xml_element::RemoveChild(unsigned int index) {
  if (index >= static_cast<unsigned int>(m_nChildren)) return;
  // The slot is copied and taken off the list before its child is destroyed, so the list is
  // already whole when the child's destructor runs.
  ChildSlot slot = m_pChildren[index];
  memmove(m_pChildren + index, m_pChildren + index + 1,
          static_cast<size_t>(m_nChildren - static_cast<int>(index) - 1) * sizeof(ChildSlot));
  --m_nChildren;
  DestroySlot(slot);
}
