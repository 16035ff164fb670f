// Copying objects from one document into another with renumbering. The walk
// keeps its own work list instead of recursing, so long chains of objects
// cannot exhaust the stack, and records each copy in the number map before
// walking it, so that cycles of references end.
#include "pdf/pdf_document.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_objects.h"

namespace {

// Steps 1-5 of a copy; the copy is queued for its own references.
unsigned int CopyTarget(pdf_document* doc, pdf_reference* ref, pdf_objnum_map* map,
                        vx_array_tmpl<pdf_object*>& pending) {
  if (!ref) return 0;
  pdf_object* target = ref->GetDirect();
  if (!target) return 0;
  pdf_dictionary* dict =
      target->GetType() == PDFOBJ_DICTIONARY ? static_cast<pdf_dictionary*>(target) : nullptr;
  // Page-tree nodes are not imported: the reference keeps its number.
  if (dict && dict->GetString("Type") == "Pages") return ref->GetRefObjNum();
  unsigned int mapped = 0;
  if (map->Lookup(ref->GetRefObjNum(), mapped) && mapped) return mapped;
  pdf_object* copy = target->Clone(FALSE);
  if (!copy) return 0;
  if (copy->GetType() == PDFOBJ_DICTIONARY &&
      static_cast<pdf_dictionary*>(copy)->GetString("Type") == "Page") {
    copy->Release();
    return 0;
  }
  unsigned int num = doc->AddIndirectObject(copy);
  if (!num) {
    copy->Destroy();
    return 0;
  }
  map->SetAt(ref->GetRefObjNum(), num);
  pending.Add(copy);
  return num;
}

// Points the references inside one object at the destination.
void FixReferences(pdf_object* root, pdf_document* doc, pdf_objnum_map* map,
                   vx_array_tmpl<pdf_object*>& pending) {
  vx_array_tmpl<pdf_object*> stack;
  stack.Add(root);
  while (stack.GetSize()) {
    pdf_object* obj = stack[stack.GetSize() - 1];
    stack.SetSize(stack.GetSize() - 1);
    if (!obj) continue;
    switch (obj->GetType()) {
      case PDFOBJ_REFERENCE: {
        pdf_reference* ref = static_cast<pdf_reference*>(obj);
        // Already a reference into the destination: nothing to copy.
        if (ref->GetObjList() == doc) break;
        unsigned int num = CopyTarget(doc, ref, map, pending);
        ref->SetRef(doc, num);
        break;
      }
      case PDFOBJ_ARRAY: {
        pdf_array* array = static_cast<pdf_array*>(obj);
        int count = array->GetCount();
        for (int i = count - 1; i >= 0; i--) {
          pdf_object* e = array->GetElement(i);
          if (e) stack.Add(e);
        }
        break;
      }
      case PDFOBJ_DICTIONARY: {
        pdf_dictionary* dict = static_cast<pdf_dictionary*>(obj);
        VX_POSITION pos = dict->GetStartPosition();
        while (pos) {
          vx_string key;
          pdf_object* value = dict->GetNextElement(pos, key);
          if (value) stack.Add(value);
        }
        break;
      }
      case PDFOBJ_STREAM:
        stack.Add(static_cast<pdf_stream*>(obj)->GetDict());
        break;
      default:
        break;
    }
  }
}

void Drain(pdf_document* doc, pdf_objnum_map* map, vx_array_tmpl<pdf_object*>& pending) {
  while (pending.GetSize()) {
    pdf_object* obj = pending[pending.GetSize() - 1];
    pending.SetSize(pending.GetSize() - 1);
    FixReferences(obj, doc, map, pending);
  }
}

}  // namespace

VX_BOOL PDF_UpdateObjRefs(pdf_object* obj, pdf_document* doc, pdf_objnum_map* map) {
  if (!obj || !doc || !map) return TRUE;
  vx_array_tmpl<pdf_object*> pending;
  FixReferences(obj, doc, map, pending);
  Drain(doc, map, pending);
  return TRUE;
}

unsigned int PDF_GetNewRefObjNum(pdf_document* doc, pdf_reference* ref, pdf_objnum_map* map) {
  if (!doc || !ref || !map) return 0;
  vx_array_tmpl<pdf_object*> pending;
  unsigned int num = CopyTarget(doc, ref, map, pending);
  Drain(doc, map, pending);
  return num;
}
