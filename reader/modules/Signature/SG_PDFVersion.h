// The signed revisions of an open document: each revision of the file that
// a signature closed, parsed on its own from the file truncated at its end.
#ifndef SG_PDFVERSION_H
#define SG_PDFVERSION_H

#include <stdint.h>

#include <vector>

#include "framework/document/rf_signedversion.h"
#include "vx/vx_string.h"

class CRF_Document;
class CRF_Reader;
class pdf_dictionary;
class pdf_document;
class pdf_parser;

class CSG_PDFVersion : public IRF_SignedVersion {
 public:
  CSG_PDFVersion(pdf_document* doc, pdf_parser* parser, int ownsParser);
  ~CSG_PDFVersion() override;
  CSG_PDFVersion(const CSG_PDFVersion&) = delete;
  CSG_PDFVersion& operator=(const CSG_PDFVersion&) = delete;

  pdf_document* GetDocument() const { return m_pDocument; }
  pdf_parser* GetParser() const { return m_pParser; }
  pdf_document* GetVersionDocument() const { return m_pVersionDoc; }
  // The revision's length in bytes (the whole file for the latest).
  int GetLength() const;
  void SetSignatureFieldDict(pdf_dictionary* field);
  pdf_dictionary* GetSignatureFieldDict() const { return m_pSignatureField; }
  uint32_t GetSignatureFieldObjNum() const override { return m_nFieldObjNum; }
  uint32_t GetSignatureValueObjNum() const override { return m_nValueObjNum; }
  uint32_t GetRevisionLength() const override {
    int length = GetLength();
    return length > 0 ? static_cast<uint32_t>(length) : 0;
  }
  // The signature field whose value was written in the bytes from `start`
  // to the revision's end, the lowest object number first; null when none.
  pdf_dictionary* AnalysisSignatureField(int start);

 private:
  pdf_document* m_pDocument;
  int m_bOwnsParser;
  pdf_parser* m_pParser;
  pdf_document* m_pVersionDoc;
  uint32_t m_nFieldObjNum = 0;
  uint32_t m_nValueObjNum = 0;
  pdf_dictionary* m_pSignatureField = nullptr;
};

class CSG_PDFVersionMgr {
 public:
  explicit CSG_PDFVersionMgr(pdf_document* doc) : m_pDocument(doc) {}
  ~CSG_PDFVersionMgr();
  CSG_PDFVersionMgr(const CSG_PDFVersionMgr&) = delete;
  CSG_PDFVersionMgr& operator=(const CSG_PDFVersionMgr&) = delete;

  // Null when the document has no parser or the file no revision.
  static CSG_PDFVersionMgr* LoadFromDocument(CRF_Reader* reader, pdf_document* doc);
  int ReloadFromDocument(CRF_Reader* reader, pdf_document* doc);
  int GetVersionCount() const { return static_cast<int>(m_Versions.size()); }
  CSG_PDFVersion* GetVersion(int index) const;
  CSG_PDFVersion* GetVersionBySignatureFieldObjNum(uint32_t field, uint32_t value) const;
  int GetVersionIndex(uint32_t field, uint32_t value) const;
  // The signed revision a signature value covers: the one whose end is the
  // end of the value's byte range (less trailing white space), whatever
  // object numbers later updates give the field or the value. -1 when the
  // range ends at no signed revision's end.
  int GetVersionIndexOfValue(pdf_dictionary* value) const;
  CSG_PDFVersion* GetVersionOfValue(pdf_dictionary* value) const {
    return GetVersion(GetVersionIndexOfValue(value));
  }
  uint32_t GetVersionSignatureFieldObjNum(int index) const;
  uint32_t GetLatestVersionSignatureFieldObjNum() const;
  // The file as it is now, over the document's own parser; the caller
  // deletes it.
  CSG_PDFVersion* LoadLatestVersion() const;
  // The lengths of every revision of the file, ascending.
  const std::vector<int>& GetAllLengths() const { return m_Lengths; }
  // The revision's Contents as upper-case hexadecimal; empty when unknown.
  static vx_string GetVersionSignature(CRF_Document* doc, uint32_t field, uint32_t value);

  int _Load(CRF_Reader* reader);
  CSG_PDFVersion* _LoadVersion(int length);

 private:
  void Clear();
  pdf_document* m_pDocument;
  std::vector<CSG_PDFVersion*> m_Versions;
  std::vector<int> m_Lengths;
};

// The first `length` bytes of the file of `doc` parsed on their own, in a
// parser and document of their own: changing them changes nothing of
// `doc`. Null when they do not parse.
CSG_PDFVersion* SG_LoadRevision(pdf_document* doc, int length);

// The offset at which an object is defined in a parser's file (the offset of
// its object stream for a member); 0 when it is not in use.
int SG_ObjectDefinitionOffset(pdf_parser* parser, uint32_t objnum);

#endif  // SG_PDFVERSION_H
