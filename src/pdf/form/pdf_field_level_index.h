// A name index of a form's top-level field dictionaries, so that adding or
// renaming each field of a large form does not walk every sibling. It only
// answers while the form's Fields array still holds exactly the elements it
// saw (compared pointer by pointer); otherwise the caller walks the array.
#ifndef SRC_PDF_FORM_PDF_FIELD_LEVEL_INDEX_H
#define SRC_PDF_FORM_PDF_FIELD_LEVEL_INDEX_H

#include <string>

class pdf_array;
class pdf_dictionary;
class pdf_interactive_form;

// Results of PDF_FieldLevelFind.
enum pdf_level_answer {
  PDF_LEVEL_UNKNOWN = 0,  // walk the array
  PDF_LEVEL_ABSENT = 1,   // no element has the name
  PDF_LEVEL_FOUND = 2,    // `found` is the only element with the name
};

// The dictionary of `level` (the form's Fields array) whose T reads as
// `part`. Only names of printable ASCII are answered.
pdf_level_answer PDF_FieldLevelFind(const pdf_interactive_form* form, pdf_array* level,
                                    const std::string& part, pdf_dictionary*& found);
// `level` gained `dict` as its last element, under the name `part`
// (printable ASCII, stored as such).
void PDF_FieldLevelAdded(const pdf_interactive_form* form, pdf_array* level, pdf_dictionary* dict,
                         const std::string& part);
// `level` lost its element at `index`, which was `dict`.
void PDF_FieldLevelRemoved(const pdf_interactive_form* form, pdf_array* level, int index,
                           pdf_dictionary* dict);
// Forgets the form's index (the form changed its names some other way, or
// goes).
void PDF_FieldLevelDrop(const pdf_interactive_form* form);

#endif  // SRC_PDF_FORM_PDF_FIELD_LEVEL_INDEX_H
