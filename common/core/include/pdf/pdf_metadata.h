// Document metadata in both places PDF keeps it: the trailer's Info
// dictionary and the XMP packet of the catalog's "Metadata" stream. The
// standard Info keys are mirrored into XMP properties; the completion status
// of a case report form ("CompleteStatus", "CompleteDate") lives in Info.
//
// Typical use around a save:
//   pdf_metadata meta;
//   meta.LoadDoc(doc);
//   meta.SetString("Title", title, title);
//   meta.UpdateBeforeSave(&form, pdf_datetime());   // status + XMP write-back
//   pdf_creator(doc).Create(path, PDFCREATE_INCREMENTAL);
// XMP changes reach the document in WriteBack (UpdateBeforeSave and the
// destructor call it), so it must run before the document is saved.
#ifndef PDF_METADATA_H
#define PDF_METADATA_H

#include "pdf/pdf_datetime.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_map.h"
#include "vx/vx_string.h"

class pdf_document;
class pdf_interactive_form;
class vx_xml_element;

class pdf_metadata : public vx_object {
 public:
  pdf_metadata();
  // Writes a changed XMP packet back (WriteBack), then frees everything.
  ~pdf_metadata();

  pdf_metadata(const pdf_metadata&) = delete;
  pdf_metadata& operator=(const pdf_metadata&) = delete;

  // Takes the document's Info dictionary and parses the catalog's XMP
  // packet. The document must not be null.
  void LoadDoc(pdf_document* doc);

  // The Info value of the key as text; else, for a mirrored key, the XMP
  // property. The length of the text, or -1 when neither source has it.
  int GetString(const vx_stringc& key, vx_wstring& value);
  // The text of an XMP property ("dc:title", "pdf:Producer", ...), written
  // as an element or as an attribute of any rdf:Description. -1 when absent.
  int GetXMPString(const vx_stringc& property, vx_wstring& value);

  // Sets an Info entry as a text string, creating the Info dictionary (an
  // indirect object the trailer refers to) when the document has none.
  void SetString(const vx_stringc& key, vx_wstring value);
  // Info with infoValue and, for a mirrored key, XMP with xmpValue (dates:
  // a PDF date for Info, an XMP date for XMP).
  void SetString(const vx_stringc& key, vx_wstring infoValue, vx_wstring xmpValue);
  // Sets an XMP property, creating the packet skeleton and the property
  // where missing. 0 before LoadDoc, or when the document holds a packet
  // that could not be read (it is never replaced by a new one).
  int SetXMPString(const vx_stringc& property, const vx_wstring& value);
  // Declares a namespace prefix on the first rdf:Description.
  int AddNS(const vx_stringc& prefix, const vx_wstring& uri);

  vx_xml_element* GetRoot() const;
  vx_xml_element* GetRDF() const;
  pdf_dictionary* GetInfo() const { return m_pInfo; }
  // The Info dictionary, created (and referred to from the trailer) when
  // missing. Null before LoadDoc.
  pdf_dictionary* GetOrCreateInfo();
  // The document's file status ("FileStatus", "FileStatusReason"), with the
  // Info dictionary created first when the document has none.
  void SetFileStatus(int status, const vx_wstring& reason);
  // 1 when the XMP packet has changes not yet written back.
  int IsModified() const;

  // Refreshes "CompleteStatus"/"CompleteDate" (Info only) from the form's
  // two answers: complete and not yet marked: "1" and the date (a form
  // already marked keeps its first date); not complete: "0" and an empty
  // date. Nothing when there is no interactive-form dictionary. Values that
  // do not change are not rewritten.
  void UpdateCompletion(int has_form, int completed, const vx_wstring& date);
  // The same asking the form (HasForm, IsFormCompleted); nothing for null.
  void UpdateFormStatus(pdf_interactive_form* form, const vx_wstring& date);

  // What a save needs first: the completion status at the save time (as a
  // PDF date) and the XMP packet written into the document (with
  // "xmp:MetadataDate" = now when it changed).
  void UpdateBeforeSave(int has_form, int completed, const pdf_datetime& now);
  // The same asking the form; a null form leaves the status alone.
  void UpdateBeforeSave(pdf_interactive_form* form, const pdf_datetime& now);

  // Writes a changed packet into the document now: the catalog's "Metadata"
  // stream gets the new data in place (same object), or a new indirect
  // stream (/Type /Metadata /Subtype /XML) is made. 1 on success or when
  // nothing was changed.
  int WriteBack();
  int WriteBack(const pdf_datetime& now);

 private:
  // 1 when the XMP packet may be changed: after LoadDoc, and the document's
  // packet (if any) is well-formed XML, checked on the first call. It lives
  // apart from the rest, with SetXMPString and AddNS, so that a program
  // that only reads metadata does not link the XML library.
  int EditableXMP();
  // SetXMPString and AddNS once EditableXMP said yes.
  int PutXMPString(const vx_stringc& property, const vx_wstring& value);
  int PutNS(const vx_stringc& prefix, const vx_wstring& uri);

  struct data;
  data* m_pData;
  pdf_dictionary* m_pInfo;
};

// Two answers from the catalog's "ViewerPreferences".
class pdf_viewer_preferences {
 public:
  explicit pdf_viewer_preferences(pdf_document* doc) : m_pDoc(doc) {}
  // 1 when "Direction" is exactly "R2L".
  int IsDirectionR2L() const;
  // 0 when "PrintScaling" is "None", else 1.
  int PrintScaling() const;

 private:
  pdf_dictionary* Prefs() const;
  pdf_document* m_pDoc;
};

#endif  // PDF_METADATA_H
