// Revision-attack detector over the raw bytes of each revision.
#include "pdf/pdf_sigattack.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_parser.h"

namespace {

const int kMaxDepth = 32;

// A number entry as a 64-bit offset; false when missing or not a number.
bool Offset(const pdf_dictionary* dict, const char* key, int64_t& out) {
  pdf_object* o = dict ? dict->GetElementValue(key) : nullptr;
  if (!o || o->GetType() != PDFOBJ_NUMBER) return false;
  pdf_number* n = (pdf_number*)o;
  out = n->IsInteger() ? (int64_t)n->GetInteger() : (int64_t)n->GetNumber();
  return true;
}

// Whether a signature value hangs anywhere in the field hierarchy (Kids
// and direct elements included, depth-limited). Each dictionary is looked
// at once: a Kids array that lists a node twice, or an ancestor, would
// otherwise double the walk on every level.
bool HasSignedField(const pdf_array* fields, int depth,
                    std::unordered_set<const pdf_dictionary*>& seen) {
  if (!fields || depth > kMaxDepth) return false;
  for (int i = 0; i < fields->GetCount(); i++) {
    pdf_dictionary* f = fields->GetDict(i);
    if (!f || !seen.insert(f).second) continue;
    pdf_dictionary* v = f->GetDict("V");
    if (f->GetString("FT") == "Sig" && v && v->GetArray("ByteRange")) return true;
    if (HasSignedField(f->GetArray("Kids"), depth + 1, seen)) return true;
  }
  return false;
}

pdf_dictionary* Catalog(pdf_document* doc, const pdf_dictionary* trailer) {
  pdf_object* root = trailer ? trailer->GetElement("Root") : nullptr;
  if (!root || root->GetType() != PDFOBJ_REFERENCE) return nullptr;
  pdf_object* o = doc->GetIndirectObject(((pdf_reference*)root)->GetRefObjNum());
  return o ? o->GetDict() : nullptr;
}

}  // namespace

int pdf_signatureleck_detect::HaveSignatureInVersion(const pdf_dictionary* trailer) const {
  if (!m_pDocument) return 0;
  pdf_dictionary* catalog = Catalog(m_pDocument, trailer);
  pdf_dictionary* form = catalog ? catalog->GetDict("AcroForm") : nullptr;
  if (!form) return 0;
  pdf_array* fields = form->GetArray("Fields");
  if (!fields) return 0;
  // SigFlags is optional (some signers never write it), so a signed field
  // anywhere in the tree marks the revision as holding signatures too.
  std::unordered_set<const pdf_dictionary*> seen;
  if (HasSignedField(fields, 0, seen)) return 1;
  int64_t flags = 0;
  if (!Offset(form, "SigFlags", flags) || !(flags & 1)) return 0;
  for (int i = 0; i < fields->GetCount(); i++) {
    pdf_object* e = fields->GetElement(i);
    if (!e || e->GetType() != PDFOBJ_REFERENCE) continue;
    pdf_dictionary* f = e->GetDict();
    if (f && f->GetString("FT") == "Sig") {
      pdf_object* ft = f->GetElementValue("FT");
      if (ft && ft->GetType() == PDFOBJ_NAME) return 1;
    }
  }
  return 0;
}

int64_t pdf_signatureleck_detect::GetVersionPosition(const pdf_dictionary* trailer) {
  int64_t prev = -1;
  if (!Offset(trailer, "Prev", prev)) return -1;
  return prev;
}

void pdf_signatureleck_detect::GetVersionRange(int index, int64_t& start, int64_t& end) const {
  if (index < 0 || index >= m_Positions.GetSize()) return;
  end = m_Positions[index];
  for (int i = m_Sorted.GetSize() - 1; i >= 0; i--) {
    if (m_Sorted[i] < end) {
      start = m_Sorted[i];
      return;
    }
  }
}

int pdf_signatureleck_detect::Detect() {
  pdf_parser* parser = m_pDocument ? m_pDocument->GetParser() : nullptr;
  if (!parser || !parser->GetTrailer()) return PDF_SIGATTACK_NONE;
  // Offsets of a rebuilt cross-reference say nothing about revisions.
  if (parser->WasRebuilt()) return PDF_SIGATTACK_NOT_EXAMINED;
  vxi_stream_reader* file = parser->GetFileAccess();
  int64_t file_size = file ? (int64_t)file->GetSize() : 0;

  const pdf_dictionary* t = parser->GetTrailer();
  m_Positions.Add((int64_t)parser->GetLastXRefOffset());
  // The catalog is looked up by its current definition, so trailers naming
  // the same catalog number share one answer.
  std::unordered_map<uint32_t, int> flag_of_root;
  auto flag = [&](const pdf_dictionary* trailer) -> uint8_t {
    pdf_object* root = trailer->GetElement("Root");
    if (!root || root->GetType() != PDFOBJ_REFERENCE) return 0;
    uint32_t num = ((pdf_reference*)root)->GetRefObjNum();
    auto it = flag_of_root.find(num);
    if (it == flag_of_root.end())
      it = flag_of_root.emplace(num, HaveSignatureInVersion(trailer)).first;
    return it->second ? 1 : 0;
  };
  m_SignFlags.Add(flag(t));
  std::unordered_set<int64_t> positions_seen = {m_Positions[0]};
  const vx_array_tmpl<pdf_dictionary*>& older = parser->GetOtherTrailers();
  bool broken = false;
  for (int i = 0;; i++) {
    pdf_object* prev_obj = t->GetElementValue("Prev");
    if (!prev_obj) break;  // the oldest revision
    int64_t prev = GetVersionPosition(t);
    // A Prev that is not an offset inside the file, that names a section
    // met already, or whose trailer the parser could not read leaves
    // revisions unaccounted for.
    if (prev < 0 || prev >= file_size || !positions_seen.insert(prev).second ||
        i >= older.GetSize() || !older[i]) {
      broken = true;
      break;
    }
    m_Positions.Add(prev);
    m_SignFlags.Add(flag(t));
    t = older[i];
  }
  if (broken) return PDF_SIGATTACK_NOT_EXAMINED;

  for (int i = 0; i < m_Positions.GetSize(); i++) m_Sorted.Add(m_Positions[i]);
  m_Sorted.Add(0);
  std::sort(m_Sorted.GetData(), m_Sorted.GetData() + m_Sorted.GetSize());

  for (int k = 0; k < m_Positions.GetSize(); k++) {
    if (m_SignFlags[k] && DetectAttackInVersion(k)) return PDF_SIGATTACK_FOUND;
  }
  return PDF_SIGATTACK_NONE;
}

int pdf_signatureleck_detect::DetectAttackInVersion(int index) {
  pdf_parser* parser = m_pDocument ? m_pDocument->GetParser() : nullptr;
  if (!parser || index < 0 || index >= m_Positions.GetSize()) return 0;
  int64_t start = 0, end = m_Positions[index];
  GetVersionRange(index, start, end);
  vxi_stream_reader* file = parser->GetFileAccess();
  int64_t file_size = file ? (int64_t)file->GetSize() : 0;
  // Both ends included, clipped to the file.
  int64_t length = std::min(end, file_size - 1) - start + 1;
  if (start < 0 || start >= file_size || length <= 0) return 0;
  vx_array_tmpl<uint32_t> numbers;
  vx_array_tmpl<int> offsets;
  parser->ParseIndirectObjectsAtRange(numbers, offsets, (int)start, (int)length);
  return CheckAttack(numbers, offsets);
}

int pdf_signatureleck_detect::IsSignature(uint32_t objnum, int64_t offset) {
  pdf_parser* parser = m_pDocument ? m_pDocument->GetParser() : nullptr;
  if (!parser || offset < 0 || offset > 0x7FFFFFFF) return 0;
  pdf_object* o = parser->ParseIndirectObjectAt(nullptr, (int)offset, objnum);
  if (!o) return 0;
  int result = 0;
  if (o->GetType() == PDFOBJ_DICTIONARY) {
    pdf_object* type = ((pdf_dictionary*)o)->GetElementValue("Type");
    result = type && type->GetType() == PDFOBJ_NAME && type->GetString() == "Sig";
  }
  o->Destroy();
  return result;
}

int pdf_signatureleck_detect::HaveSameObjectInRange(const vx_array_tmpl<uint32_t>& numbers,
                                                    int first, int end) {
  if (first < 0 || first >= numbers.GetSize() || first >= end) return 0;
  // A hash set keeps the test linear in the range.
  std::unordered_set<uint32_t> seen;
  for (int j = first; j < numbers.GetSize() && j < end; j++) {
    if (!seen.insert(numbers[j]).second) return 1;
  }
  return 0;
}

int pdf_signatureleck_detect::CheckAttack(const vx_array_tmpl<uint32_t>& numbers,
                                          const vx_array_tmpl<int>& offsets) {
  pdf_parser* parser = m_pDocument ? m_pDocument->GetParser() : nullptr;
  if (!parser || numbers.GetSize() == 0) return 0;
  int previous = -1;
  int n = std::min(numbers.GetSize(), offsets.GetSize());
  for (int i = 0; i < n; i++) {
    if (!IsSignature(numbers[i], offsets[i])) continue;
    m_nSignatures++;
    if (previous >= 0 && HaveSameObjectInRange(numbers, previous, i)) {
      pdf_object* a = parser->ParseIndirectObjectAt(nullptr, offsets[previous], numbers[previous]);
      pdf_object* b = parser->ParseIndirectObjectAt(nullptr, offsets[i], numbers[i]);
      int found = DetectAdjacentSignature(a ? a->GetDict() : nullptr, b ? b->GetDict() : nullptr);
      if (a) a->Destroy();
      if (b) b->Destroy();
      if (found) return 1;
    }
    previous = i;
  }
  return 0;
}

int pdf_signatureleck_detect::DetectAdjacentSignature(const pdf_dictionary* a,
                                                      const pdf_dictionary* b) {
  if (!a || !b) return 0;
  pdf_object* ra = a->GetElement("ByteRange");
  pdf_object* rb = b->GetElement("ByteRange");
  if (!ra || !rb || ra->GetType() != PDFOBJ_ARRAY || rb->GetType() != PDFOBJ_ARRAY) return 0;
  auto sum = [](const pdf_array* r) {
    int64_t total = 0;
    for (int i = 1; i < r->GetCount(); i += 2) {
      pdf_object* e = r->GetElementValue(i);
      if (e && e->GetType() == PDFOBJ_NUMBER) total += ((pdf_number*)e)->GetInteger();
    }
    return total;
  };
  return sum((pdf_array*)ra) == sum((pdf_array*)rb) ? 1 : 0;
}
