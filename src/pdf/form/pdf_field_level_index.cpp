/*
 * Finds the dictionary in a large array whose T equals a given name, through a hash index instead
 * of reading every T. One index is held at a time; Find rebuilds it when the array or its elements
 * differ from those last seen. Added and Removed carry a single edit over to the index, called
 * after the array has changed, and discard the index when the edit does not fit. When the index
 * can't settle the question, Find answers PDF_LEVEL_UNKNOWN and the caller has to search by other
 * means.
 */
#include "form/pdf_field_level_index.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "pdf/pdf_objects.h"

namespace {

// Below this many elements walking the array costs less than the index.
const int kMinIndexed = 32;

}  // namespace

// Each dictionary in `keys` is also in exactly one of `names` or `specials`. `elements` holds
// non-dictionaries too, so its positions match the array's. The pointers are not owned.
struct pdf_field_level_index::level_index {
  pdf_array* array = nullptr;
  // The array's elements as last seen, unresolved.
  std::vector<pdf_object*> elements;
  // Dictionaries whose T is a string of printable ASCII, by that string.
  std::unordered_map<std::string, std::vector<pdf_dictionary*>> names;
  // Each indexed dictionary's key; the others (T absent, not a string, or
  // with other bytes) are in `specials`, checked one by one.
  std::unordered_map<pdf_dictionary*, std::string> keys;
  std::vector<pdf_dictionary*> specials;
  // The elements seen could not be indexed (a dictionary listed twice).
  bool unusable = false;
};

namespace {

using level_index = pdf_field_level_index::level_index;

// The unsigned cast keeps bytes from 0x80 up from turning negative. An empty string passes.
bool Printable(const char* bytes, size_t length) {
  for (size_t i = 0; i < length; i++) {
    unsigned char c = (unsigned char)bytes[i];
    if (c < 0x20 || c >= 0x7F) return false;
  }
  return true;
}

// The dictionary's T when it is a string of printable ASCII.
bool PlainName(const pdf_dictionary* dict, std::string& name) {
  // Printable ASCII bytes read the same in PDF's own text encoding, so for these names comparing
  // bytes equals comparing text.
  pdf_object* t = dict->GetElementValue("T");
  if (!t || t->GetType() != PDFOBJ_STRING) return false;
  const vx_string& raw = static_cast<const pdf_string*>(t)->GetBytes();
  if (!Printable(raw.c_str(), (size_t)raw.GetLength())) return false;
  name.assign(raw.c_str(), (size_t)raw.GetLength());
  return true;
}

// Compares element pointers only. A T rewritten inside an unchanged dictionary is not noticed, and
// its old key stays until the index is rebuilt or dropped.
bool SameElements(const level_index& index, pdf_array* level) {
  if (index.array != level || (size_t)level->GetCount() != index.elements.size()) return false;
  for (size_t i = 0; i < index.elements.size(); i++)
    if (level->GetElement((int)i) != index.elements[i]) return false;
  return true;
}

void Build(level_index& index, pdf_array* level) {
  index = level_index();
  index.array = level;
  int count = level->GetCount();
  index.elements.reserve((size_t)count);
  for (int i = 0; i < count; i++) {
    // Recorded before any test, so even an unusable index has the full list; SameElements then
    // recognises the array and Find answers at once without rebuilding.
    index.elements.push_back(level->GetElement(i));
    pdf_dictionary* dict = level->GetDict(i);
    if (!dict || index.unusable) continue;
    std::string name;
    bool plain = PlainName(dict, name);
    // The emplace fails when the dictionary was met earlier in the array: one key can't describe
    // two places.
    if (!index.keys.emplace(dict, plain ? name : std::string()).second) {
      index.unusable = true;
      continue;
    }
    if (plain)
      index.names[name].push_back(dict);
    else
      index.specials.push_back(dict);
  }
}

// Whether a dictionary not indexed by name could read as `part`: its T is
// text in another encoding.
bool SpecialMatches(const pdf_dictionary* dict, const std::string& part) {
  pdf_object* t = dict->GetElementValue("T");
  if (!t) return false;
  vx_wstring text = t->GetUnicodeText();
  if ((size_t)text.GetLength() != part.size()) return false;
  for (size_t i = 0; i < part.size(); i++)
    if (text[(int)i] != (wchar_t)(unsigned char)part[i]) return false;
  return true;
}

// Removes one occurrence, which is enough because no dictionary is indexed twice.
void Erase(std::vector<pdf_dictionary*>& list, pdf_dictionary* dict) {
  auto at = std::find(list.begin(), list.end(), dict);
  if (at != list.end()) list.erase(at);
}

}  // namespace

pdf_field_level_index::pdf_field_level_index() = default;
pdf_field_level_index::~pdf_field_level_index() = default;

// `found` is set only with PDF_LEVEL_FOUND and is null otherwise. Short arrays, empty names and
// names with other bytes are left to the caller.
pdf_level_answer pdf_field_level_index::Find(pdf_array* level, const std::string& part,
                                             pdf_dictionary*& found) {
  found = nullptr;
  if (!level || part.empty() || level->GetCount() < kMinIndexed ||
      !Printable(part.data(), part.size()))
    return PDF_LEVEL_UNKNOWN;
  if (!m_pIndex) m_pIndex.reset(new level_index);
  if (!SameElements(*m_pIndex, level)) Build(*m_pIndex, level);
  const level_index& index = *m_pIndex;
  if (index.unusable) return PDF_LEVEL_UNKNOWN;
  // Specials are checked first, since one that reads as `part` makes the answer unclear even when
  // `names` holds a match too.
  for (pdf_dictionary* dict : index.specials)
    if (SpecialMatches(dict, part)) return PDF_LEVEL_UNKNOWN;
  auto it = index.names.find(part);
  if (it == index.names.end() || it->second.empty()) return PDF_LEVEL_ABSENT;
  // Two dictionaries sharing the name give no single answer, so the choice is left to the caller.
  if (it->second.size() > 1) return PDF_LEVEL_UNKNOWN;
  found = it->second.front();
  return PDF_LEVEL_FOUND;
}

// Expects `dict` already appended as the last element, with `part` as its T: an index of 40
// elements fits an array of 41 that ends in `dict`.
void pdf_field_level_index::Added(pdf_array* level, pdf_dictionary* dict, const std::string& part) {
  if (!m_pIndex) return;
  level_index& index = *m_pIndex;
  bool follows = index.array == level && !index.unusable &&
                 (size_t)level->GetCount() == index.elements.size() + 1 &&
                 level->GetDict(level->GetCount() - 1) == dict;
  // The emplace comes last, so it runs only when the other tests hold; it fails if the dictionary
  // was already listed.
  if (!follows || !Printable(part.data(), part.size()) || !index.keys.emplace(dict, part).second) {
    m_pIndex.reset();
    return;
  }
  index.elements.push_back(level->GetElement(level->GetCount() - 1));
  index.names[part].push_back(dict);
}

// Expects the element already gone from the array and index_at to be its former position. `dict`
// serves only as a lookup key and is never dereferenced.
void pdf_field_level_index::Removed(pdf_array* level, int index_at, pdf_dictionary* dict) {
  if (!m_pIndex) return;
  level_index& index = *m_pIndex;
  auto key = index.keys.find(dict);
  bool follows = index.array == level && !index.unusable && index_at >= 0 &&
                 (size_t)index_at < index.elements.size() &&
                 (size_t)level->GetCount() + 1 == index.elements.size() && key != index.keys.end();
  if (!follows) {
    m_pIndex.reset();
    return;
  }
  // A position that does not fit the real edit leaves `elements` unlike the array, and the next
  // Find rebuilds.
  index.elements.erase(index.elements.begin() + index_at);
  auto named = index.names.find(key->second);
  // A special has an empty key, so this may reach the list of dictionaries with an empty T; Erase
  // then finds nothing there and the call on `specials` does the work.
  if (named != index.names.end()) {
    Erase(named->second, dict);
    if (named->second.empty()) index.names.erase(named);
  }
  Erase(index.specials, dict);
  // Must come last, as key->second is still needed for the lookup in `names`.
  index.keys.erase(key);
}

// Forces the next Find that needs an index to build a new one, as after a T changed in place.
void pdf_field_level_index::Drop() { m_pIndex.reset(); }
