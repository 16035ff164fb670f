// A name index of a form's top-level field dictionaries, so that adding or
// renaming each field of a large form does not walk every sibling. It only
// answers while the form's Fields array still holds exactly the elements it
// saw (compared pointer by pointer); otherwise the caller walks the array.
#ifndef SRC_PDF_FORM_PDF_FIELD_LEVEL_INDEX_H
#define SRC_PDF_FORM_PDF_FIELD_LEVEL_INDEX_H

#include <memory>
#include <string>

class pdf_array;
class pdf_dictionary;

// Results of pdf_field_level_index::Find.
enum pdf_level_answer : int {
  PDF_LEVEL_UNKNOWN = 0,  // walk the array
  PDF_LEVEL_ABSENT = 1,   // no element has the name
  PDF_LEVEL_FOUND = 2,    // `found` is the only element with the name
};

// One form's index; the form owns it, so it goes with the form. Not
// locked: the form's structure changes on one thread at a time.
class pdf_field_level_index {
 public:
  pdf_field_level_index();
  ~pdf_field_level_index();
  pdf_field_level_index(const pdf_field_level_index&) = delete;
  pdf_field_level_index& operator=(const pdf_field_level_index&) = delete;

  // The dictionary of `level` (the form's Fields array) whose T reads as
  // `part`. Only names of printable ASCII are answered.
  pdf_level_answer Find(pdf_array* level, const std::string& part, pdf_dictionary*& found);
  // `level` gained `dict` as its last element, under the name `part`
  // (printable ASCII, stored as such).
  void Added(pdf_array* level, pdf_dictionary* dict, const std::string& part);
  // `level` lost its element at `index`, which was `dict`.
  void Removed(pdf_array* level, int index, pdf_dictionary* dict);
  // Forgets what was seen (the form changed its names some other way).
  void Drop();

  struct level_index;  // what was seen, private to the index's source

 private:
  // Null until a large level is looked up, and after Drop.
  std::unique_ptr<level_index> m_pIndex;
};

#endif  // SRC_PDF_FORM_PDF_FIELD_LEVEL_INDEX_H
