// PDF objects: the nine kinds, their getters and setters, value comparison
// and deep copies.
#include "pdf/pdf_objects.h"
#include "pdf/pdf_limits.h"

#include "pdf/pdf_stream_acc.h"
#include "pdf/pdf_text.h"
#include "pdf_internal.h"

// Reference chains and nested containers are walked with these bounds, so a
// cycle of references or a hostile nesting cannot run away.
static const int kMaxReferenceChain = PDF_MAX_REFERENCE_CHAIN;
// Shared by copying and comparison. It also sizes the path array in clone_state, so the bounds
// checks in CloneImpl have to change together with it.
static const int kMaxCopyDepth = PDF_MAX_COPY_DEPTH;
// The most decoded bytes a text value held in a stream may have.
static const uint32_t kMaxStreamText = 16u << 20;

// Follows references until a non-reference, at most kMaxReferenceChain steps.
static const pdf_object* FollowReferences(const pdf_object* obj) {
  // The limit is tested before each step, so a chain of exactly kMaxReferenceChain references
  // still resolves and one more gives null. A null obj, or a step that resolves to nothing, ends
  // the loop and comes back as null, which callers have to check.
  for (int i = 0; obj && obj->GetType() == PDFOBJ_REFERENCE; i++) {
    if (i >= kMaxReferenceChain) return nullptr;
    obj = obj->GetDirect();
  }
  return obj;
}

// ---------------------------------------------------------------- pdf_object

pdf_object* pdf_object::CreateBoolean(VX_BOOL value) { return new pdf_boolean(value); }
pdf_object* pdf_object::CreateName(const vx_stringc& name) { return new pdf_name(name); }
pdf_object* pdf_object::CreateNull() { return new pdf_null(); }

// Looks only at this object itself: a reference to a boolean gives 0 here, whereas GetInteger
// would follow it.
VX_BOOL pdf_object::GetBooleanValue() const {
  return m_Type == PDFOBJ_BOOLEAN ? static_cast<const pdf_boolean*>(this)->m_bValue : 0;
}

void pdf_object::SetBooleanValue(VX_BOOL value) {
  if (m_Type != PDFOBJ_BOOLEAN) return;
  // Any nonzero value is stored as 1, because GetInteger hands the field out as a number and
  // IdenticalImpl compares two booleans with a plain ==. Storing 2 would make two true values
  // differ.
  static_cast<pdf_boolean*>(this)->m_bValue = value ? 1 : 0;
  MarkModified();
}

// An object with a number can be reached through references and is kept by the indirect object
// table, so letting go of it here does nothing. Only an unnumbered object, which has a single
// holder, is destroyed.
void pdf_object::Release() {
  if (m_ObjNum == 0) Destroy();
}

// Deletes unconditionally, so callers test m_ObjNum first. The cast to the concrete class makes
// the matching destructor run, and for arrays and dictionaries that destructor goes on to destroy
// the unnumbered children. A new kind of object needs its own case here.
void pdf_object::Destroy() {
  switch (m_Type) {
    case PDFOBJ_BOOLEAN:
      delete static_cast<pdf_boolean*>(this);
      break;
    case PDFOBJ_NUMBER:
      delete static_cast<pdf_number*>(this);
      break;
    case PDFOBJ_STRING:
      delete static_cast<pdf_string*>(this);
      break;
    case PDFOBJ_NAME:
      delete static_cast<pdf_name*>(this);
      break;
    case PDFOBJ_ARRAY:
      delete static_cast<pdf_array*>(this);
      break;
    case PDFOBJ_DICTIONARY:
      delete static_cast<pdf_dictionary*>(this);
      break;
    case PDFOBJ_STREAM:
      delete static_cast<pdf_stream*>(this);
      break;
    case PDFOBJ_NULL:
      delete static_cast<pdf_null*>(this);
      break;
    case PDFOBJ_REFERENCE:
      delete static_cast<pdf_reference*>(this);
      break;
    default:
      VX_ASSERT(!"unknown object kind");
  }
}

// Only the outermost container gets the flag. For a number in a dictionary that belongs to a
// stream, the walk goes number, dictionary, stream, and the stream is marked. This depends on
// m_pContainer being set and on the containers never forming a loop, since the walk has no bound.
void pdf_object::MarkModified() {
  pdf_object* obj = this;
  while (obj->m_pContainer) obj = obj->m_pContainer;
  obj->m_bModified = 1;
}

// Only the three kinds that hold other objects or data carry an identity; 0 means that the object
// has none.
uint64_t pdf_object::GetIdentity() const {
  switch (m_Type) {
    case PDFOBJ_ARRAY:
      return static_cast<const pdf_array*>(this)->m_Identity.Get();
    case PDFOBJ_DICTIONARY:
      return static_cast<const pdf_dictionary*>(this)->m_Identity.Get();
    case PDFOBJ_STREAM:
      return static_cast<const pdf_stream*>(this)->m_Identity.Get();
    default:
      return 0;
  }
}

// Takes a single step: a non-reference returns itself, not a copy, and a reference returns
// whatever the table holds under its number, which can be null or another reference. Code that
// needs the end of a chain goes through FollowReferences.
pdf_object* pdf_object::GetDirect() const {
  if (m_Type != PDFOBJ_REFERENCE) return const_cast<pdf_object*>(this);
  const pdf_reference* ref = static_cast<const pdf_reference*>(this);
  if (!ref->m_pObjList) return nullptr;
  return ref->m_pObjList->GetIndirectObject(ref->m_RefObjNum, nullptr);
}

// Asks the table for the type by number instead of requesting the object as GetDirect does. A
// reference without a table gives 0.
int pdf_object::GetDirectType() const {
  if (m_Type != PDFOBJ_REFERENCE) return m_Type;
  const pdf_reference* ref = static_cast<const pdf_reference*>(this);
  if (!ref->m_pObjList) return 0;
  return ref->m_pObjList->GetIndirectType(ref->m_RefObjNum);
}

// Walks the chain in its own loop rather than through FollowReferences, because it requests each
// object with the one-argument form of GetIndirectObject. Booleans count as 0 or 1; other kinds,
// broken references and chains that are too long all give 0, so a result of 0 does not prove that
// a number was there.
int pdf_object::GetInteger() const {
  const pdf_object* obj = this;
  for (int i = 0; i <= kMaxReferenceChain; i++) {
    switch (obj->m_Type) {
      case PDFOBJ_BOOLEAN:
        return static_cast<const pdf_boolean*>(obj)->m_bValue;
      case PDFOBJ_NUMBER:
        return static_cast<const pdf_number*>(obj)->GetInteger();
      case PDFOBJ_REFERENCE: {
        const pdf_reference* ref = static_cast<const pdf_reference*>(obj);
        if (!ref->m_pObjList) return 0;
        // The object is loaded whole, as any other request would load it: it
        // is kept in the table, so a stream cut to its dictionary here would
        // stay cut. The table ends loads that nest too deep or in a cycle.
        obj = ref->m_pObjList->GetIndirectObject(ref->m_RefObjNum);
        if (!obj) return 0;
        break;
      }
      default:
        return 0;
    }
  }
  return 0;
}

// Stricter than GetInteger: a boolean gives 0 here even when it is true.
float pdf_object::GetNumber() const {
  const pdf_object* obj = FollowReferences(this);
  if (!obj || obj->m_Type != PDFOBJ_NUMBER) return 0;
  return static_cast<const pdf_number*>(obj)->GetNumber();
}

// Strings and names come back as their stored bytes, with no text decoding; GetUnicodeText does
// the decoding. Arrays, dictionaries, streams, nulls and unresolved references give an empty
// string.
vx_string pdf_object::GetString() const {
  const pdf_object* obj = FollowReferences(this);
  if (!obj) return vx_string();
  switch (obj->m_Type) {
    case PDFOBJ_BOOLEAN:
      return static_cast<const pdf_boolean*>(obj)->m_bValue ? "true" : "false";
    case PDFOBJ_NUMBER:
      return static_cast<const pdf_number*>(obj)->GetString();
    case PDFOBJ_STRING:
      return static_cast<const pdf_string*>(obj)->m_String;
    case PDFOBJ_NAME:
      return static_cast<const pdf_name*>(obj)->m_Name;
    default:
      return vx_string();
  }
}

// Does not follow references, so a reference gives empty text. The dictionary getter of the same
// name resolves its entry before calling this.
vx_wstring pdf_object::GetUnicodeText(vx_charmap* map) const {
  switch (m_Type) {
    case PDFOBJ_STRING:
      return PDF_DecodeText(static_cast<const pdf_string*>(this)->m_String, map);
    case PDFOBJ_NAME:
      return PDF_DecodeText(static_cast<const pdf_name*>(this)->m_Name, map);
    case PDFOBJ_STREAM: {
      // Text read through a dictionary entry never needs more than this;
      // a stream that decodes to more gives no text.
      pdf_stream_acc acc;
      acc.LoadAllData(static_cast<const pdf_stream*>(this), FALSE, 0, FALSE, kMaxStreamText);
      return PDF_DecodeText(acc.GetData(), acc.GetSize(), map);
    }
    default:
      return vx_wstring();
  }
}

pdf_array* pdf_object::GetArray() const {
  const pdf_object* obj = FollowReferences(this);
  if (!obj || obj->m_Type != PDFOBJ_ARRAY) return nullptr;
  return const_cast<pdf_array*>(static_cast<const pdf_array*>(obj));
}

pdf_dictionary* pdf_object::GetDict() const {
  const pdf_object* obj = FollowReferences(this);
  if (!obj) return nullptr;
  if (obj->m_Type == PDFOBJ_DICTIONARY)
    return const_cast<pdf_dictionary*>(static_cast<const pdf_dictionary*>(obj));
  // A stream answers with its own dictionary, so callers can read entries without caring which of
  // the two kinds they were given.
  if (obj->m_Type == PDFOBJ_STREAM) return static_cast<const pdf_stream*>(obj)->GetDict();
  return nullptr;
}

// The text is read according to the kind the object already has, and that kind never changes: on a
// name it replaces the name, on a number it is parsed, and on an array, dictionary, stream, null
// or reference it is ignored without marking anything modified.
void pdf_object::SetString(const vx_stringc& text) {
  switch (m_Type) {
    case PDFOBJ_BOOLEAN:
      // The match is exact and case-sensitive, so "true" stores 1 while "TRUE", "1" or an empty
      // text store 0.
      static_cast<pdf_boolean*>(this)->m_bValue = vx_string(text) == "true" ? 1 : 0;
      break;
    case PDFOBJ_NUMBER:
      static_cast<pdf_number*>(this)->SetString(text);
      // pdf_number::SetString has already marked the change, hence the return instead of a break.
      return;
    case PDFOBJ_STRING:
      static_cast<pdf_string*>(this)->m_String = text;
      break;
    case PDFOBJ_NAME:
      static_cast<pdf_name*>(this)->m_Name = text;
      break;
    default:
      return;
  }
  MarkModified();
}

// Acts on strings and streams only; for other kinds, names included, the call has no effect.
void pdf_object::SetUnicodeText(const wchar_t* text, int length) {
  if (m_Type == PDFOBJ_STRING) {
    static_cast<pdf_string*>(this)->m_String = PDF_EncodeText(text, length);
    MarkModified();
  } else if (m_Type == PDFOBJ_STREAM) {
    vx_string bytes = PDF_EncodeText(text, length);
    static_cast<pdf_stream*>(this)->SetData(pdfi::Bytes(bytes), (uint32_t)pdfi::Len(bytes), FALSE,
                                            FALSE);
  }
}

VX_BOOL pdf_object::IsIdentical(const pdf_object* other) const { return IdenticalImpl(other, 0); }

// Compares by value. The depth grows by one for each nested container, and past kMaxCopyDepth the
// answer is FALSE, so two equal trees nested deeper than that count as different.
VX_BOOL pdf_object::IdenticalImpl(const pdf_object* other, int depth) const {
  const pdf_object* a = this;
  const pdf_object* b = other;
  if (depth > kMaxCopyDepth) return FALSE;
  // Brings both sides to the same kind before comparing. Two references stop here at once and are
  // compared by number without loading their targets. When just one side is a reference it is
  // followed: a reference to the number 5 equals a direct 5. A reference that resolves to null
  // leaves the loop with FALSE.
  for (int hops = 0;; hops++) {
    if (a == b) return TRUE;
    if (!a || !b) return FALSE;
    if (a->m_Type == b->m_Type) break;
    if (hops >= 2 * kMaxReferenceChain) return FALSE;
    if (a->m_Type == PDFOBJ_REFERENCE)
      a = a->GetDirect();
    else if (b->m_Type == PDFOBJ_REFERENCE)
      b = b->GetDirect();
    else
      return FALSE;
  }
  switch (a->m_Type) {
    case PDFOBJ_BOOLEAN:
      return static_cast<const pdf_boolean*>(a)->m_bValue ==
             static_cast<const pdf_boolean*>(b)->m_bValue;
    case PDFOBJ_NUMBER:
      return static_cast<const pdf_number*>(a)->Identical(static_cast<const pdf_number*>(b));
    case PDFOBJ_STRING:
      return static_cast<const pdf_string*>(a)->m_String ==
             static_cast<const pdf_string*>(b)->m_String;
    case PDFOBJ_NAME:
      return static_cast<const pdf_name*>(a)->m_Name == static_cast<const pdf_name*>(b)->m_Name;
    case PDFOBJ_ARRAY: {
      const pdf_array* x = static_cast<const pdf_array*>(a);
      const pdf_array* y = static_cast<const pdf_array*>(b);
      if (x->GetCount() != y->GetCount()) return FALSE;
      for (int i = 0; i < x->GetCount(); i++) {
        const pdf_object* e = x->GetElement(i);
        const pdf_object* f = y->GetElement(i);
        // The same pointer on both sides, including two empty slots, is equal without further
        // work. An empty slot against a filled one fails on the next line, whichever side it is
        // on.
        if (e == f) continue;
        if (!e || !e->IdenticalImpl(f, depth + 1)) return FALSE;
      }
      return TRUE;
    }
    case PDFOBJ_DICTIONARY:
      // The depth is passed on unchanged because the dictionary method adds one itself for each
      // value it compares.
      return static_cast<const pdf_dictionary*>(a)->IdenticalImpl(
          static_cast<const pdf_dictionary*>(b), depth);
    case PDFOBJ_STREAM:
      return static_cast<const pdf_stream*>(a)->Identical(static_cast<const pdf_stream*>(b));
    case PDFOBJ_NULL:
      return TRUE;
    case PDFOBJ_REFERENCE:
      // Only the object numbers are compared, not the tables, so the result is meaningful for
      // references that belong to the same table.
      return static_cast<const pdf_reference*>(a)->m_RefObjNum ==
             static_cast<const pdf_reference*>(b)->m_RefObjNum;
  }
  return FALSE;
}

// A copy that follows references tracks the objects whose copies are in
// progress, so that a reference back to one of them (a cycle) becomes an
// empty slot instead of a copy without end, and bounds the number of objects
// it makes, so that objects shared many times over cannot multiply without
// limit.
struct pdf_object::clone_state {
  // When false, references are copied as references and the path is never consulted.
  VX_BOOL follow;
  // Numbers of the indirect objects being copied right now, outermost first. CloneImpl refuses to
  // push once path_len exceeds kMaxCopyDepth, so the highest index written is kMaxCopyDepth and
  // the array cannot overflow.
  uint32_t path[kMaxCopyDepth + 2];
  int path_len;
  // Shared by the whole recursion and lowered by every CloneImpl call that gets past the limits. A
  // followed reference to a number costs two: one for the reference and one for the number.
  size_t budget;
};
static const size_t kMaxCopiedObjects = PDF_MAX_COPIED_OBJECTS;

pdf_object* pdf_object::Clone(VX_BOOL follow_references) const {
  clone_state state;
  state.follow = follow_references;
  state.path_len = 0;
  // The starting object goes on the path first, so that a reference back to it is caught. Copying
  // object 5, an array that holds a reference to 5, with following on gives an array with one
  // empty slot.
  if (m_ObjNum && m_ObjNum != PDF_DELETED_OBJNUM) state.path[state.path_len++] = m_ObjNum;
  state.budget = kMaxCopiedObjects;
  return CloneImpl(state, 0);
}

// Returns a new object that the caller owns, or null when a limit is reached or a followed
// reference cannot be copied. A null does not abort the copy: an array keeps an empty slot, a
// dictionary drops the key, and the rest goes on.
pdf_object* pdf_object::CloneImpl(clone_state& state, int depth) const {
  if (depth > kMaxCopyDepth || state.budget == 0) return nullptr;
  state.budget--;
  const VX_BOOL follow = state.follow;
  switch (m_Type) {
    case PDFOBJ_BOOLEAN:
      return new pdf_boolean(static_cast<const pdf_boolean*>(this)->m_bValue);
    case PDFOBJ_NUMBER: {
      const pdf_number* n = static_cast<const pdf_number*>(this);
      // Passes the raw value storage for integers and reals alike, so a real is copied bit for bit
      // and not converted through text or int.
      return new pdf_number(n->m_bInteger, &n->m_Integer);
    }
    case PDFOBJ_STRING: {
      const pdf_string* s = static_cast<const pdf_string*>(this);
      return new pdf_string(s->m_String, s->m_bHex);
    }
    case PDFOBJ_NAME:
      return new pdf_name(static_cast<const pdf_name*>(this)->m_Name);
    case PDFOBJ_NULL:
      return new pdf_null();
    case PDFOBJ_REFERENCE: {
      const pdf_reference* ref = static_cast<const pdf_reference*>(this);
      if (!follow) return new pdf_reference(ref->m_pObjList, ref->m_RefObjNum);
      pdf_object* target = GetDirect();
      if (!target || state.path_len > kMaxCopyDepth) return nullptr;
      // Checks only the objects still in progress, not all those copied so far. An array with two
      // references to object 7 therefore gets two separate copies of it, since 7 is taken off the
      // path after the first.
      for (int i = 0; i < state.path_len; i++)
        if (state.path[i] == ref->m_RefObjNum) return nullptr;
      state.path[state.path_len++] = ref->m_RefObjNum;
      pdf_object* copy = target->CloneImpl(state, depth + 1);
      state.path_len--;
      return copy;
    }
    case PDFOBJ_ARRAY: {
      const pdf_array* src = static_cast<const pdf_array*>(this);
      pdf_array* copy = new pdf_array;
      int count = src->GetCount();
      // The slots are created up front so that each element keeps its index even when an earlier
      // one could not be copied. If the array cannot grow, the copy stays empty.
      if (count && !copy->m_ObjArray.SetSize(count, -1)) return copy;
      for (int i = 0; i < count; i++) {
        const pdf_object* elem = src->GetElement(i);
        pdf_object* e = elem ? elem->CloneImpl(state, depth + 1) : nullptr;
        copy->m_ObjArray[i] = e;
      }
      return copy;
    }
    case PDFOBJ_DICTIONARY: {
      const pdf_dictionary* src = static_cast<const pdf_dictionary*>(this);
      pdf_dictionary* copy = new pdf_dictionary;
      VX_POSITION pos = src->GetStartPosition();
      while (pos) {
        vx_string key;
        pdf_object* v = src->GetNextElement(pos, key);
        pdf_object* c = v ? v->CloneImpl(state, depth + 1) : nullptr;
        // A value that cannot be copied (an unresolvable reference) leaves
        // its key out.
        if (c) copy->AppendNew(key, c);
      }
      return copy;
    }
    case PDFOBJ_STREAM: {
      const pdf_stream* src = static_cast<const pdf_stream*>(this);
      pdf_stream_acc acc;
      // The bytes are taken from the stream through the accessor and then detached from it, so
      // that they outlive acc and can be given to the new stream.
      acc.LoadAllData(src, TRUE, 0, FALSE);
      uint32_t size = acc.GetSize();
      unsigned char* data = acc.DetachData();
      pdf_dictionary* dict = nullptr;
      if (src->m_pDict) {
        pdf_object* d = src->m_pDict->CloneImpl(state, depth + 1);
        dict = static_cast<pdf_dictionary*>(d);
      }
      // Without a buffer the size must drop to 0, or the new stream and its Length would claim
      // bytes that do not exist.
      if (!data) size = 0;
      pdf_stream* copy = new pdf_stream(data, size, dict);
      if (dict) {
        // The container link has to be in place before Length is set. SetAtInteger marks the
        // outermost container, which is then the copy, and the flag is cleared below; without the
        // link the flag would land on the dictionary and stay there.
        dict->m_pContainer = copy;
        // The copy holds decrypted bytes, whose count may differ from the
        // stored Length.
        dict->SetAtInteger("Length", (int)size);
        copy->m_bModified = 0;
      }
      return copy;
    }
  }
  return nullptr;
}

// An object that has a number is shared by a new reference to it in the given table, and an
// unnumbered one is copied deeply with its inner references kept. Either way the caller gets a new
// object to own.
pdf_object* pdf_object::CloneRef(pdf_indirect_objects* table) const {
  if (m_ObjNum) return new pdf_reference(table, m_ObjNum);
  return Clone(FALSE);
}

// ---------------------------------------------------------------- pdf_number

pdf_number::pdf_number(int value) : pdf_object(PDFOBJ_NUMBER), m_bInteger(1), m_Integer(value) {}
pdf_number::pdf_number(float value) : pdf_object(PDFOBJ_NUMBER), m_bInteger(0), m_Float(value) {}
pdf_number::pdf_number(const vx_stringc& text)
    : pdf_object(PDFOBJ_NUMBER), m_bInteger(1), m_Integer(0) {
  // The preset integer 0 gives both fields a defined value before the parser is handed the kind
  // flag and the value storage.
  PDF_String2Number(text, m_bInteger, &m_Integer);
}
pdf_number::pdf_number(VX_BOOL is_integer, const void* value)
    : pdf_object(PDFOBJ_NUMBER), m_bInteger(is_integer ? 1 : 0) {
  // Copies raw bits without conversion, so value must point to an int when is_integer is set and
  // to a float otherwise. It relies on m_Integer and m_Float sharing their storage.
  memcpy(&m_Integer, value, sizeof(m_Integer));
}

vx_string pdf_number::GetString() const {
  return m_bInteger ? vx_string::FromInteger(m_Integer, 1) : vx_string::FromFloat(m_Float);
}

void pdf_number::SetInteger(int value) {
  m_bInteger = 1;
  m_Integer = value;
  MarkModified();
}

void pdf_number::SetNumber(float value) {
  m_bInteger = 0;
  m_Float = value;
  MarkModified();
}

void pdf_number::SetString(const vx_stringc& text) {
  PDF_String2Number(text, m_bInteger, &m_Integer);
  MarkModified();
}

VX_BOOL pdf_number::Identical(const pdf_number* other) const {
  // Kind and stored bits must both match: the integer 1 and the real 1.0 are not identical, though
  // GetNumber reads them as the same amount.
  return m_bInteger == other->m_bInteger && m_Integer == other->m_Integer;
}

// ---------------------------------------------------------------- pdf_string

pdf_string::pdf_string(const vx_wstring& text)
    : pdf_object(PDFOBJ_STRING),
      m_String(PDF_EncodeText(text.c_str(), text.GetLength())),
      m_bHex(0) {}

// ------------------------------------------------------------- pdf_reference

void pdf_reference::SetRef(pdf_indirect_objects* table, uint32_t objnum) {
  // The reference only points at the table and does not own it, so the table must outlive the
  // reference. The object number is not checked here; a bad one shows up when GetDirect is called.
  m_pObjList = table;
  m_RefObjNum = objnum;
  MarkModified();
}

// ----------------------------------------------------------------- pdf_array

pdf_array::~pdf_array() {
  // The array owns its unnumbered elements only. Numbered ones are left alone because the table
  // and other references may still use them.
  for (int i = 0; i < m_ObjArray.GetSize(); i++) {
    pdf_object* e = m_ObjArray[i];
    if (e && e->m_ObjNum == 0) e->Destroy();
  }
  m_ObjArray.SetSize(0, -1);
}

// The one bounds check behind the read accessors: a bad index gives null, just as an empty slot
// does, and the typed getters turn both into 0, an empty string or null.
pdf_object* pdf_array::GetElement(int i) const {
  if (i < 0 || i >= m_ObjArray.GetSize()) return nullptr;
  return m_ObjArray[i];
}

// Resolves one reference step. The GetArray, GetDict and GetStream below build on it, so an
// element that leads to a second reference gives null there, while pdf_object::GetArray would
// follow the whole chain.
pdf_object* pdf_array::GetElementValue(int i) const {
  pdf_object* e = GetElement(i);
  return e ? e->GetDirect() : nullptr;
}

int pdf_array::GetInteger(int i) const {
  pdf_object* e = GetElement(i);
  return e ? e->GetInteger() : 0;
}

float pdf_array::GetNumber(int i) const {
  pdf_object* e = GetElement(i);
  return e ? e->GetNumber() : 0;
}

vx_string pdf_array::GetString(int i) const {
  pdf_object* e = GetElement(i);
  return e ? e->GetString() : vx_string();
}

pdf_array* pdf_array::GetArray(int i) const {
  pdf_object* e = GetElementValue(i);
  return e && e->GetType() == PDFOBJ_ARRAY ? static_cast<pdf_array*>(e) : nullptr;
}

pdf_dictionary* pdf_array::GetDict(int i) const {
  pdf_object* e = GetElementValue(i);
  if (!e) return nullptr;
  if (e->GetType() == PDFOBJ_DICTIONARY) return static_cast<pdf_dictionary*>(e);
  if (e->GetType() == PDFOBJ_STREAM) return static_cast<pdf_stream*>(e)->GetDict();
  return nullptr;
}

pdf_stream* pdf_array::GetStream(int i) const {
  pdf_object* e = GetElementValue(i);
  return e && e->GetType() == PDFOBJ_STREAM ? static_cast<pdf_stream*>(e) : nullptr;
}

void pdf_array::SetAt(int i, pdf_object* obj) {
  // The index is a precondition guarded only by this assertion; unlike GetElement, the method has
  // no fallback for a bad one.
  VX_ASSERT(m_Type == PDFOBJ_ARRAY && i >= 0 && i < m_ObjArray.GetSize());
  pdf_object* old = m_ObjArray[i];
  // Storing the same pointer again must not destroy it first, hence the comparison with obj. A
  // different unnumbered element is destroyed, so pointers to it become invalid.
  if (old != obj && old && old->m_ObjNum == 0) old->Destroy();
  m_ObjArray[i] = obj;
  MarkModified();
}

void pdf_array::InsertAt(int i, pdf_object* obj) {
  pdf_object** slot = (pdf_object**)m_ObjArray.InsertSpaceAt(i, 1);
  if (slot) *slot = obj;
  MarkModified();
}

void pdf_array::RemoveAt(int i) {
  VX_ASSERT(m_Type == PDFOBJ_ARRAY && i >= 0 && i < m_ObjArray.GetSize());
  pdf_object* old = m_ObjArray[i];
  if (old && old->m_ObjNum == 0) old->Destroy();
  m_ObjArray.RemoveAt(i, 1);
  MarkModified();
}

void pdf_array::Add(pdf_object* obj) {
  // Links the element to this array so that later changes to it reach the outermost container
  // through MarkModified. The array takes over an unnumbered object.
  if (obj) obj->m_pContainer = this;
  m_ObjArray.Add(obj);
  MarkModified();
}

void pdf_array::Add(pdf_object* obj, pdf_indirect_objects* table) {
  // A numbered object is not stored itself; a new reference to it takes its place, and the object
  // stays with its present holder. Unnumbered objects are stored directly.
  if (obj && obj->m_ObjNum) obj = new pdf_reference(table, obj->m_ObjNum);
  m_ObjArray.Add(obj);
}

void pdf_array::AddInteger(int value) { Add(new pdf_number(value)); }
void pdf_array::AddNumber(float value) { Add(new pdf_number(value)); }
void pdf_array::AddString(const vx_string& bytes) { Add(new pdf_string(bytes)); }
void pdf_array::AddName(const vx_string& name) { Add(new pdf_name(name)); }
void pdf_array::AddReference(pdf_indirect_objects* table, uint32_t objnum) {
  Add(new pdf_reference(table, objnum));
}

VX_BOOL pdf_array::Identical(const pdf_array* other) const { return IsIdentical(other); }

// ------------------------------------------------------------ pdf_dictionary

pdf_dictionary::~pdf_dictionary() {
  VX_POSITION pos = m_Map.GetStartPosition();
  while (pos) {
    // The map holds plain pointers and frees nothing itself, so the values are destroyed during
    // the walk and the entries dropped afterwards.
    pdf_object* v = (pdf_object*)m_Map.GetNextValue(pos);
    if (v && v->m_ObjNum == 0) v->Destroy();
  }
  m_Map.RemoveAll();
}

// Returns the stored value without resolving references. Null can mean a missing key or a key that
// holds null; KeyExist tells the two apart.
pdf_object* pdf_dictionary::GetElement(const vx_stringc& key) const {
  void* v = nullptr;
  if (!m_Map.Lookup(key, v)) return nullptr;
  return (pdf_object*)v;
}

pdf_object* pdf_dictionary::GetElementValue(const vx_stringc& key) const {
  pdf_object* v = GetElement(key);
  return v ? v->GetDirect() : nullptr;
}

VX_BOOL pdf_dictionary::KeyExist(const vx_stringc& key) const {
  void* v = nullptr;
  return m_Map.Lookup(key, v) ? TRUE : FALSE;
}

VX_BOOL pdf_dictionary::GetBoolean(const vx_stringc& key, VX_BOOL def) const {
  pdf_object* v = GetElement(key);
  // The entry must be a boolean itself: a reference is not followed and gives def, as a missing
  // key or another kind does.
  if (!v || v->GetType() != PDFOBJ_BOOLEAN) return def;
  return static_cast<pdf_boolean*>(v)->m_bValue;
}

int pdf_dictionary::GetInteger(const vx_stringc& key) const {
  pdf_object* v = GetElement(key);
  return v ? v->GetInteger() : 0;
}

int pdf_dictionary::GetInteger(const vx_stringc& key, int def) const {
  pdf_object* v = GetElement(key);
  // The default covers only a missing entry. One that is present but is not numeric, such as a
  // name, gives 0 and not def.
  return v ? v->GetInteger() : def;
}

float pdf_dictionary::GetNumber(const vx_stringc& key) const {
  pdf_object* v = GetElement(key);
  return v ? v->GetNumber() : 0;
}

vx_string pdf_dictionary::GetString(const vx_stringc& key) const {
  pdf_object* v = GetElement(key);
  return v ? v->GetString() : vx_string();
}

vx_string pdf_dictionary::GetString(const vx_stringc& key, const vx_stringc& def) const {
  pdf_object* v = GetElement(key);
  return v ? v->GetString() : vx_string(def);
}

vx_wstring pdf_dictionary::GetUnicodeText(const vx_stringc& key, vx_charmap* map) const {
  pdf_object* v = GetElementValue(key);
  return v ? v->GetUnicodeText(map) : vx_wstring();
}

pdf_array* pdf_dictionary::GetArray(const vx_stringc& key) const {
  pdf_object* v = GetElementValue(key);
  return v && v->GetType() == PDFOBJ_ARRAY ? static_cast<pdf_array*>(v) : nullptr;
}

pdf_dictionary* pdf_dictionary::GetDict(const vx_stringc& key) const {
  pdf_object* v = GetElementValue(key);
  if (!v) return nullptr;
  if (v->GetType() == PDFOBJ_DICTIONARY) return static_cast<pdf_dictionary*>(v);
  if (v->GetType() == PDFOBJ_STREAM) return static_cast<pdf_stream*>(v)->GetDict();
  return nullptr;
}

pdf_stream* pdf_dictionary::GetStream(const vx_stringc& key) const {
  pdf_object* v = GetElementValue(key);
  return v && v->GetType() == PDFOBJ_STREAM ? static_cast<pdf_stream*>(v) : nullptr;
}

VX_POSITION pdf_dictionary::GetStartPosition() const { return m_Map.GetStartPosition(); }

// Start with GetStartPosition and call this while pos is nonzero; each call fills key and advances
// pos. The returned value is unresolved and may be null, so the end of the walk is told by pos,
// not by the result.
pdf_object* pdf_dictionary::GetNextElement(VX_POSITION& pos, vx_string& key) const {
  void* v = nullptr;
  m_Map.GetNextAssoc(pos, key, v);
  return (pdf_object*)v;
}

void pdf_dictionary::SetAt(const vx_stringc& key, pdf_object* obj) {
  pdf_object* old = GetElement(key);
  // Setting the value that is already there is no change: it must neither be destroyed nor mark
  // the container modified.
  if (old == obj && old) return;
  if (old && old->m_ObjNum == 0) old->Destroy();
  // Null serves as removal, so a null object never gets stored through this method.
  if (!obj) {
    if (old) m_Map.RemoveKey(key);
  } else {
    obj->m_pContainer = this;
    m_Map.SetAt(key, obj);
  }
  MarkModified();
}

void pdf_dictionary::SetAt(const vx_stringc& key, pdf_object* obj, pdf_indirect_objects* table) {
  VX_ASSERT(m_Type == PDFOBJ_DICTIONARY);
  pdf_object* old = GetElement(key);
  if (old == obj && old) return;
  if (old && old->m_ObjNum == 0) old->Destroy();
  if (!obj) {
    if (old) m_Map.RemoveKey(key);
    return;
  }
  // A dictionary stores a numbered object as a reference, which needs the table to resolve it
  // later. The table may be null only for unnumbered objects.
  if (obj->m_ObjNum) {
    VX_ASSERT(table != nullptr);
    obj = new pdf_reference(table, obj->m_ObjNum);
  }
  m_Map.SetAt(key, obj);
}

void pdf_dictionary::AddValue(const vx_stringc& key, pdf_object* obj) {
  VX_ASSERT(m_Type == PDFOBJ_DICTIONARY && obj != nullptr);
  pdf_object* old = GetElement(key);
  // Destroys the replaced value unless it is the very object being stored again. In contrast to
  // SetAt, obj may not be null here, as it is used right away.
  if (old != obj && old && old->m_ObjNum == 0) old->Destroy();
  obj->m_pContainer = this;
  if (old)
    m_Map.SetAt(key, obj);
  else
    m_Map.AddValue(key, obj);
  MarkModified();
}

// For filling a fresh dictionary: it neither looks for an existing key nor marks anything
// modified. The caller must know that the key is new, as CloneImpl does, since its keys come from
// one walk over another dictionary.
void pdf_dictionary::AppendNew(const vx_stringc& key, pdf_object* obj) {
  obj->m_pContainer = this;
  m_Map.AddValue(key, obj);
}

void pdf_dictionary::RemoveAt(const vx_stringc& key) {
  void* v = nullptr;
  // Uses Lookup rather than GetElement so that a key holding null is found and removed as well.
  if (!m_Map.Lookup(key, v)) return;
  pdf_object* old = (pdf_object*)v;
  if (old && old->m_ObjNum == 0) old->Destroy();
  m_Map.RemoveKey(key);
  MarkModified();
}

void pdf_dictionary::RemoveAll() {
  VX_ASSERT(m_Type == PDFOBJ_DICTIONARY);
  // Noted before the map is emptied, so that clearing an already empty dictionary does not count
  // as a change.
  VX_BOOL had = m_Map.GetCount() > 0;
  VX_POSITION pos = m_Map.GetStartPosition();
  while (pos) {
    pdf_object* v = (pdf_object*)m_Map.GetNextValue(pos);
    if (v && v->m_ObjNum == 0) v->Destroy();
  }
  m_Map.RemoveAll();
  if (had) MarkModified();
}

// Moves the value pointer to the new key without copying it, so pointers to the value stay valid.
// Nothing happens when the old key is missing or both keys are equal.
void pdf_dictionary::ReplaceKey(const vx_stringc& oldkey, const vx_stringc& newkey) {
  VX_ASSERT(m_Type == PDFOBJ_DICTIONARY);
  void* v = nullptr;
  if (!m_Map.Lookup(oldkey, v)) return;
  if (vx_string(oldkey) == vx_string(newkey)) return;
  // The value that the new key held is let go like any replaced value.
  pdf_object* displaced = GetElement(newkey);
  // If both keys hold the same object it has to survive, because it is about to be stored under
  // the new key.
  if (displaced && displaced != (pdf_object*)v && displaced->m_ObjNum == 0) displaced->Destroy();
  m_Map.RemoveKey(oldkey);
  m_Map.SetAt(newkey, v);
  MarkModified();
}

void pdf_dictionary::SetAtBoolean(const vx_stringc& key, VX_BOOL value) {
  // This and the setters below create an unnumbered object that the dictionary then owns; SetAt
  // destroys the former unnumbered value and marks the change.
  SetAt(key, new pdf_boolean(value));
}
void pdf_dictionary::SetAtInteger(const vx_stringc& key, int value) {
  SetAt(key, new pdf_number(value));
}
void pdf_dictionary::SetAtNumber(const vx_stringc& key, float value) {
  SetAt(key, new pdf_number(value));
}
void pdf_dictionary::SetAtString(const vx_stringc& key, const vx_string& bytes) {
  SetAt(key, new pdf_string(bytes));
}
void pdf_dictionary::SetAtName(const vx_stringc& key, const vx_string& name) {
  SetAt(key, new pdf_name(name));
}
void pdf_dictionary::SetAtReference(const vx_stringc& key, pdf_indirect_objects* table,
                                    uint32_t objnum) {
  SetAt(key, new pdf_reference(table, objnum));
}

VX_BOOL pdf_dictionary::Identical(const pdf_dictionary* other) const {
  return IdenticalImpl(other, 0);
}

VX_BOOL pdf_dictionary::IdenticalImpl(const pdf_dictionary* other, int depth) const {
  if (this == other) return TRUE;
  if (!other) return FALSE;
  // With equal counts and unique keys it is enough to look up each key of this dictionary in the
  // other one: an extra key over there would mean one of these is missing. The order of the
  // entries does not matter.
  if (GetCount() != other->GetCount()) return FALSE;
  VX_POSITION pos = GetStartPosition();
  while (pos) {
    vx_string key;
    pdf_object* v = GetNextElement(pos, key);
    pdf_object* w = other->GetElement(key);
    if (v == w) continue;
    // A key missing from the other dictionary makes w null, and IdenticalImpl answers FALSE for
    // that.
    if (!v || !v->IdenticalImpl(w, depth + 1)) return FALSE;
  }
  return TRUE;
}
