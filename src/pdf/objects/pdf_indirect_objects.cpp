// The indirect object table: numbered objects loaded on first use, new
// objects numbered, deletions remembered for the writer.
#include "pdf/pdf_limits.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_syntax.h"
#include "vx/vx_lock.h"

// Limits how many references in a row an import follows, and with that the depth of the recursion.
static const int kMaxImportDepth = PDF_MAX_IMPORT_DEPTH;

namespace {}  // namespace

// The number itself serves as the map key in the shape of a pointer; it is never dereferenced.
// GetNextAssoc casts it back.
static void* Slot(uint32_t objnum) { return (void*)(uintptr_t)objnum; }

pdf_indirect_objects::pdf_indirect_objects(pdf_parser* parser)
    : m_pParser(parser), m_IndirectObjs(10), m_LastObjNum(0), m_Loading(), m_LoadDepth(0) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Recursive, because methods that hold the lock call others that take it: ImportExternalObject
  // reaches AddIndirectObject, and parsing an object may ask for further ones.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_Mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  m_IndirectObjs.InitHashTable(1013, TRUE);
  // Numbering of new objects continues after the parser's last number, so they do not collide with
  // objects that are still unloaded.
  m_LastObjNum = ParserLastObjNum();
}

pdf_indirect_objects::~pdf_indirect_objects() {
  VX_POSITION pos = m_IndirectObjs.GetStartPosition();
  // The table owns its objects, including those marked as deleted, which stay in it until now.
  while (pos) {
    void* key = nullptr;
    void* value = nullptr;
    m_IndirectObjs.GetNextAssoc(pos, key, value);
    if (value) static_cast<pdf_object*>(value)->Destroy();
  }
  m_IndirectObjs.RemoveAll();
  pthread_mutex_destroy(&m_Mutex);
}

// Returns the object from the table or parses it on first use and keeps it there. The table
// remains the owner. Null stands for an invalid or deleted number, a load that is cyclic or nested
// too deeply, or a failed parse.
pdf_object* pdf_indirect_objects::GetIndirectObject(uint32_t objnum, PARSE_CONTEXT* context) {
  if (objnum == 0 || objnum == PDF_DELETED_OBJNUM) return nullptr;
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  void* value = nullptr;
  if (m_IndirectObjs.Lookup(Slot(objnum), value)) {
    pdf_object* obj = static_cast<pdf_object*>(value);
    // A deleted object stays in the table under its number, so the lookup ends here and the file's
    // copy is not loaded again.
    if (!obj || obj->m_ObjNum == PDF_DELETED_OBJNUM) return nullptr;
    return obj;
  }
  if (!m_pParser) return nullptr;
  // A stream whose Length names another stream, and so on, would otherwise
  // recurse until the stack ends; a cycle would never end.
  if (m_LoadDepth >= PDF_MAX_NESTED_LOADS) return nullptr;
  for (int i = 0; i < m_LoadDepth; i++)
    if (m_Loading[i] == objnum) return nullptr;
  // The numbers being parsed form a stack. If object 7 needs 9 and 9 needs 7, the second request
  // for 7 finds it in the stack and gets null. The decrement after the parse must run on every
  // path.
  m_Loading[m_LoadDepth++] = objnum;
  pdf_object* obj = ParserParseObject(objnum, context);
  m_LoadDepth--;
  if (!obj) return nullptr;
  // An object parsed for its type only is not entered in the table, so the table will not destroy
  // it.
  if (context && (context->m_Flags & PDF_PARSE_TYPE_ONLY)) return obj;
  // A nested request may have stored the number meanwhile.
  if (m_IndirectObjs.Lookup(Slot(objnum), value) && value) {
    // The stored object wins, since the nested request may already have handed out pointers to it;
    // the new duplicate is dropped.
    obj->Destroy();
    pdf_object* stored = static_cast<pdf_object*>(value);
    return stored->m_ObjNum == PDF_DELETED_OBJNUM ? nullptr : stored;
  }
  obj->m_ObjNum = objnum;
  obj->m_bModified = 0;
  m_IndirectObjs.SetAt(Slot(objnum), obj);
  if (m_LastObjNum < objnum) m_LastObjNum = objnum;
  return obj;
}

pdf_object* pdf_indirect_objects::GetLoadedObject(uint32_t objnum) {
  if (objnum == 0 || objnum == PDF_DELETED_OBJNUM) return nullptr;
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  void* value = nullptr;
  if (!m_IndirectObjs.Lookup(Slot(objnum), value) || !value) return nullptr;
  pdf_object* obj = static_cast<pdf_object*>(value);
  return obj->m_ObjNum == PDF_DELETED_OBJNUM ? nullptr : obj;
}

int pdf_indirect_objects::GetIndirectType(uint32_t objnum) {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  void* value = nullptr;
  if (m_IndirectObjs.Lookup(Slot(objnum), value) && value)
    return static_cast<pdf_object*>(value)->GetType();
  return m_pParser ? ParserObjectType(objnum) : 0;
}

// Gives the object the next free number and makes the table its owner. An object that already has
// a number is returned under it with nothing changed. A result of 0 means the object was not
// taken, so the caller still has to destroy it, as ImportExternalImpl does.
uint32_t pdf_indirect_objects::AddIndirectObject(pdf_object* obj) {
  if (!obj) return 0;
  if (obj->m_ObjNum) return obj->m_ObjNum;
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  // Numbers stay below the value that marks a deleted object.
  if (m_LastObjNum >= PDF_DELETED_OBJNUM - 1) return 0;
  m_LastObjNum++;
  obj->m_ObjNum = m_LastObjNum;
  obj->m_bModified = 1;
  m_IndirectObjs.SetAt(Slot(m_LastObjNum), obj);
  return m_LastObjNum;
}

// Destroys the object and forgets its entry, so pointers to it become invalid. With a parser, a
// later request for the number parses it again. This differs from DeleteIndirectObject, whose mark
// makes the number stay empty.
void pdf_indirect_objects::ReleaseIndirectObject(uint32_t objnum) {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  void* value = nullptr;
  if (!m_IndirectObjs.Lookup(Slot(objnum), value) || !value) return;
  pdf_object* obj = static_cast<pdf_object*>(value);
  if (obj->m_ObjNum == PDF_DELETED_OBJNUM) return;
  obj->Destroy();
  m_IndirectObjs.RemoveKey(Slot(objnum));
}

void pdf_indirect_objects::DeleteIndirectObject(uint32_t objnum) {
  void* value = nullptr;
  // The object is only marked, not destroyed, so pointers held elsewhere remain valid until the
  // table goes.
  if (m_IndirectObjs.Lookup(Slot(objnum), value) && value)
    static_cast<pdf_object*>(value)->m_ObjNum = PDF_DELETED_OBJNUM;
  if (m_pParser) ParserDeleteObject(objnum);
}

void pdf_indirect_objects::InsertIndirectObject(uint32_t objnum, pdf_object* obj) {
  if (objnum == 0 || objnum == PDF_DELETED_OBJNUM || !obj) return;
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  void* value = nullptr;
  // Whatever held the number is destroyed, unless it is the very object being inserted, which
  // would otherwise be stored after its destruction.
  if (m_IndirectObjs.Lookup(Slot(objnum), value) && value && value != obj)
    static_cast<pdf_object*>(value)->Destroy();
  obj->m_ObjNum = objnum;
  obj->m_bModified = 0;
  m_IndirectObjs.SetAt(Slot(objnum), obj);
  if (m_LastObjNum < objnum) m_LastObjNum = objnum;
}

// Parses one object from text such as "12 0 obj ..." and stores it under the number given there.
// The size limit exists because the reader takes an int.
pdf_object* pdf_indirect_objects::ImportIndirectObject(const unsigned char* data, uint32_t size) {
  if (!data || !size || size > 0x7FFFFFFFu) return nullptr;
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  pdf_simple_memory_reader reader(data, (int)size);
  pdf_syntax_parser parser;
  parser.SetFileStreamOption(0);
  parser.InitParser(&reader, 0);
  uint32_t objnum = parser.GetDirectNum();
  if (objnum == 0 || objnum == PDF_DELETED_OBJNUM) return nullptr;
  void* value = nullptr;
  // A number already in the table keeps its object, and the rest of the data is not read.
  if (m_IndirectObjs.Lookup(Slot(objnum), value) && value) return static_cast<pdf_object*>(value);
  uint32_t gennum = parser.GetDirectNum();
  if (parser.GetKeyword() != "obj") return nullptr;
  pdf_object* obj = parser.GetObject(this, objnum, gennum, 0, nullptr);
  if (!obj) return nullptr;
  obj->m_ObjNum = objnum;
  if (gennum) m_GenNums.SetAt(objnum, gennum);
  m_IndirectObjs.SetAt(Slot(objnum), obj);
  if (m_LastObjNum < objnum) m_LastObjNum = objnum;
  return obj;
}

// Copies an object from another document, together with everything it refers to. The map leads
// from source numbers to numbers here; passing the same map to several calls lets them share
// copies, but it must serve one source document only, as the keys are that document's numbers.
pdf_object* pdf_indirect_objects::ImportExternalObject(
    pdf_object* obj, vx_map_tmpl<unsigned int, unsigned int>* numbers) {
  if (!obj || !numbers) return nullptr;
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  return ImportExternalImpl(obj, numbers, 0);
}

pdf_object* pdf_indirect_objects::ImportExternalImpl(
    pdf_object* obj, vx_map_tmpl<unsigned int, unsigned int>* numbers, int depth) {
  if (!obj || depth > kMaxImportDepth) return nullptr;
  if (obj->GetType() == PDFOBJ_REFERENCE) obj = obj->GetDirect();
  if (!obj) return nullptr;
  pdf_object* copy = obj->Clone(FALSE);
  if (!copy) return nullptr;
  // The copy gets its number first, so objects that refer back to it find
  // it in the number map instead of importing it again.
  uint32_t newnum = AddIndirectObject(copy);
  if (!newnum) {
    copy->Destroy();
    return nullptr;
  }
  // Has to precede RemapReferences. If source object 5 becomes 12 and one of its children refers
  // back to 5, the lookup there finds 12 and the cycle ends.
  if (obj->m_ObjNum && obj->m_ObjNum != PDF_DELETED_OBJNUM) numbers->SetAt(obj->m_ObjNum, newnum);
  RemapReferences(copy, numbers, depth);
  return copy;
}

// Points every reference inside a copied object at this table, importing
// the objects they reach.
void pdf_indirect_objects::RemapReferences(pdf_object* obj,
                                           vx_map_tmpl<unsigned int, unsigned int>* numbers,
                                           int depth) {
  if (!obj || depth > kMaxImportDepth) return;
  switch (obj->GetType()) {
    case PDFOBJ_REFERENCE: {
      pdf_reference* ref = static_cast<pdf_reference*>(obj);
      unsigned int mapped = 0;
      if (numbers->Lookup(ref->m_RefObjNum, mapped)) {
        ref->m_pObjList = this;
        ref->m_RefObjNum = mapped;
        return;
      }
      // The copied reference still points into the source document, so it has to be resolved
      // before its list and number are rewritten below.
      pdf_object* target = ref->GetDirect();
      uint32_t oldnum = ref->m_RefObjNum;
      // Only following a reference adds to the depth; nested arrays and dictionaries pass it on
      // unchanged. Past the limit the import yields null, and the reference ends up with number 0.
      pdf_object* imported = target ? ImportExternalImpl(target, numbers, depth + 1) : nullptr;
      if (imported) {
        ref->m_pObjList = this;
        ref->m_RefObjNum = imported->m_ObjNum;
      } else if (oldnum) {
        // Nothing to import: the reference goes nowhere in this document.
        ref->m_pObjList = this;
        ref->m_RefObjNum = 0;
      }
      return;
    }
    case PDFOBJ_ARRAY: {
      pdf_array* array = static_cast<pdf_array*>(obj);
      for (int i = 0; i < array->GetCount(); i++)
        RemapReferences(array->GetElement(i), numbers, depth);
      return;
    }
    case PDFOBJ_DICTIONARY: {
      pdf_dictionary* dict = static_cast<pdf_dictionary*>(obj);
      VX_POSITION pos = dict->GetStartPosition();
      while (pos) {
        vx_string key;
        RemapReferences(dict->GetNextElement(pos, key), numbers, depth);
      }
      return;
    }
    case PDFOBJ_STREAM:
      // A stream's references are in its dictionary, so its data needs no remapping.
      RemapReferences(static_cast<pdf_stream*>(obj)->GetDict(), numbers, depth);
      return;
  }
}

void pdf_indirect_objects::ReloadFileStreams() {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  if (!m_pParser) return;
  VX_POSITION pos = m_IndirectObjs.GetStartPosition();
  while (pos) {
    void* key = nullptr;
    void* value = nullptr;
    m_IndirectObjs.GetNextAssoc(pos, key, value);
    pdf_object* obj = static_cast<pdf_object*>(value);
    // Streams held in memory do not depend on the file and are left alone.
    if (obj && obj->GetType() == PDFOBJ_STREAM && !static_cast<pdf_stream*>(obj)->IsMemoryBased())
      ParserReloadFileStream(static_cast<pdf_stream*>(obj));
  }
}

// True once any object in the table carries the flag. AddIndirectObject sets it, while loading and
// inserting clear it, so a table filled only from the file counts as unmodified.
VX_BOOL pdf_indirect_objects::IsModified() const {
  VX_POSITION pos = m_IndirectObjs.GetStartPosition();
  while (pos) {
    void* key = nullptr;
    void* value = nullptr;
    m_IndirectObjs.GetNextAssoc(pos, key, value);
    if (value && static_cast<pdf_object*>(value)->m_bModified) return TRUE;
  }
  return FALSE;
}

void pdf_indirect_objects::ClearModified() {
  VX_POSITION pos = m_IndirectObjs.GetStartPosition();
  while (pos) {
    void* key = nullptr;
    void* value = nullptr;
    m_IndirectObjs.GetNextAssoc(pos, key, value);
    if (value) static_cast<pdf_object*>(value)->m_bModified = 0;
  }
}

VX_POSITION pdf_indirect_objects::GetStartPosition() const {
  return m_IndirectObjs.GetStartPosition();
}

// Hands out entries as they are stored. Objects marked as deleted are among them, so a caller has
// to check m_ObjNum; objnum is the key and keeps the original number.
void pdf_indirect_objects::GetNextAssoc(VX_POSITION& pos, uint32_t& objnum,
                                        pdf_object*& obj) const {
  void* key = nullptr;
  void* value = nullptr;
  m_IndirectObjs.GetNextAssoc(pos, key, value);
  objnum = (uint32_t)(uintptr_t)key;
  obj = static_cast<pdf_object*>(value);
}

uint32_t pdf_indirect_objects::GetObjectGenNum(uint32_t objnum) {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  uint32_t gennum = 0;
  // Numbers recorded here take precedence over the parser's. Zero is never stored: SetObjectGenNum
  // removes the entry instead, and ImportIndirectObject skips it.
  if (m_GenNums.Lookup(objnum, gennum)) return gennum;
  return m_pParser ? ParserGenNum(objnum) : 0;
}

void pdf_indirect_objects::SetObjectGenNum(uint32_t objnum, uint32_t gennum) {
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  if (gennum)
    m_GenNums.SetAt(objnum, gennum);
  else
    m_GenNums.RemoveKey(objnum);
}
