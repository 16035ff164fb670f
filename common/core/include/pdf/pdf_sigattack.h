// Checks a signed document for a revision attack: within the bytes of one
// revision, two signature dictionaries that follow each other, an object
// number defined twice between them, and both signatures covering the same
// number of bytes. Reads the file through the document's parser and
// changes nothing.
#ifndef PDF_SIGATTACK_H
#define PDF_SIGATTACK_H

#include <stdint.h>

#include "vx/vx_array.h"

class pdf_document;
class pdf_dictionary;

// Results of Detect.
#define PDF_SIGATTACK_NONE 0
#define PDF_SIGATTACK_FOUND 1
// The revisions could not be told apart (rebuilt cross-reference, broken
// Prev chain): callers verifying a signature count this as not valid.
#define PDF_SIGATTACK_NOT_EXAMINED (-1)

class pdf_signatureleck_detect {
 public:
  explicit pdf_signatureleck_detect(pdf_document* doc) : m_pDocument(doc) {}
  pdf_signatureleck_detect(const pdf_signatureleck_detect&) = delete;
  pdf_signatureleck_detect& operator=(const pdf_signatureleck_detect&) = delete;

  // One call per object: PDF_SIGATTACK_FOUND, _NONE or _NOT_EXAMINED.
  int Detect();

  // 1 when the form reached through the trailer's Root (by its current
  // definition) holds a signed field anywhere in its tree, or has SigFlags
  // bit 1 and a signature field among the indirect elements of Fields.
  int HaveSignatureInVersion(const pdf_dictionary* trailer) const;
  // The trailer's Prev, -1 when missing or not a number.
  static int64_t GetVersionPosition(const pdf_dictionary* trailer);
  // end = the revision's cross-reference offset; start = the largest known
  // offset below it (unchanged when none).
  void GetVersionRange(int index, int64_t& start, int64_t& end) const;
  int DetectAttackInVersion(int index);
  int IsSignature(uint32_t objnum, int64_t offset);
  // 1 when a number occurs twice among entries [first, end).
  static int HaveSameObjectInRange(const vx_array_tmpl<uint32_t>& numbers, int first, int end);
  int CheckAttack(const vx_array_tmpl<uint32_t>& numbers, const vx_array_tmpl<int>& offsets);
  // 1 when both ByteRange arrays sum to the same signed length.
  static int DetectAdjacentSignature(const pdf_dictionary* a, const pdf_dictionary* b);

  // What the last Detect saw: revisions (newest first) and signature
  // dictionaries met in the revisions it scanned.
  int CountRevisions() const { return m_Positions.GetSize(); }
  int CountSignatures() const { return m_nSignatures; }

 private:
  pdf_document* m_pDocument;
  vx_array_tmpl<int64_t> m_Positions;  // cross-reference offsets, newest first
  vx_array_tmpl<int64_t> m_Sorted;     // the same and 0, ascending
  vx_array_tmpl<uint8_t> m_SignFlags;  // per revision: holds signatures
  int m_nSignatures = 0;
};

#endif  // PDF_SIGATTACK_H
