// Destinations, filespecs, link annotations and page labels: light
// accessors over catalog and annotation objects they do not own.
//
// Filespecs and URIs come from the document. These classes only
// read and write them as data: nothing here opens, runs or resolves a file
// or a URL, and callers must check a name before acting on it.
#ifndef PDF_LINK_H
#define PDF_LINK_H

#include "vx/vx_coordinates.h"
#include "vx/vx_map.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class pdf_array;
class pdf_dictionary;
class pdf_document;
class pdf_object;
class pdf_stream;
class vxi_stream_reader;

// Zoom modes of a destination (pdf_dest::GetZoomMode); 0 is an unknown or
// missing mode.
#define PDFZOOM_XYZ 1
#define PDFZOOM_FITPAGE 2
#define PDFZOOM_FITHORZ 3
#define PDFZOOM_FITVERT 4
#define PDFZOOM_FITRECT 5
#define PDFZOOM_FITBBOX 6
#define PDFZOOM_FITBHORZ 7
#define PDFZOOM_FITBVERT 8

// A destination: normally an array [page mode params...] whose page is a page
// dictionary (local destinations) or a page number (remote destinations); for
// a named destination a string or a name.
class pdf_dest {
 public:
  pdf_dest() : m_pObj(nullptr) {}
  pdf_dest(pdf_object* obj) : m_pObj(obj) {}  // NOLINT: a wrapper, implicit by design

  // A new direct array [page /Mode]: the page is a reference to the page
  // dictionary at `page_index` of the document (the number itself without a
  // document, as remote destinations store it). Null for an unknown mode or
  // a page index the document does not have. The caller stores or releases it.
  static pdf_dest Create(pdf_document* doc, int page_index, int zoom_mode);

  pdf_object* GetObject() const { return m_pObj; }
  bool IsNull() const { return m_pObj == nullptr; }

  // The string value: the name of a named destination.
  vx_string GetRemoteName() const;
  // The zero-based page index: a page dictionary's index in the document
  // (-1 when the dictionary is not one of its pages), a page number's value;
  // 0 when the object is not an array or names no page.
  int GetPageIndex(pdf_document* doc) const;
  // As GetPageIndex, but a page dictionary gives its object number.
  int GetPageObjNum() const;
  // One of PDFZOOM_*, 0 for an unknown or missing mode.
  int GetZoomMode() const;
  // The mode's parameters: element i + 2 as a number (0 when absent or null).
  int GetParamCount() const;
  float GetParam(int i) const;
  // True when parameter i is present as a number (an XYZ null means
  // "keep the current value").
  bool HasParam(int i) const;
  // Appends a parameter; false, changing nothing, unless the destination is
  // an array that already holds page and mode (a damaged file's may not).
  bool AddParam(float value);

  pdf_object* m_pObj;
};

// A filespec: a dictionary, a string (bare file name) or a stream
// (an embedded file held directly).
class pdf_file_spec {
 public:
  // A new direct dictionary /Type /Filespec; whoever stores it takes it over.
  pdf_file_spec();
  explicit pdf_file_spec(pdf_object* obj) : m_pObj(obj) {}

  pdf_object* GetObject() const { return m_pObj; }

  // A dictionary whose "FS" is /URL.
  VX_BOOL IsURL() const;
  // The file name as a path of this platform ("UF", else "F", else "DOS",
  // "Mac", "Unix"); a URL unchanged. 0 without a name.
  VX_BOOL GetFileName(vx_wstring& name) const;
  // The embedded file: "EF"/"F" of a dictionary, or the stream itself.
  pdf_stream* GetFileStream() const;
  // Stores the name ("F" as UTF-8 and "UF" as text on a dictionary; the bytes
  // of a string). A URL is stored as given, a path in the PDF path form.
  void SetFileName(const wchar_t* name, int is_url);
  // Embeds the reader's data (copied now, so the reader may go away) as a new
  // stream of the document, named after the last component of `path`.
  // Returns 0 when the data cannot be read; nothing is changed then.
  VX_BOOL SetEmbeddedFile(pdf_document* doc, vxi_stream_reader* file, const wchar_t* path);

  pdf_object* m_pObj;
};

// Sets the file name of a filespec object (see SetFileName).
void PDF_FileSpec_SetFileName(pdf_object* obj, const wchar_t* name, int is_url);
// A path of this platform, or a Windows path, in the PDF path form:
// "/" separators; "C:\dir\f" -> "/C/dir/f"; "\\server\share\f" ->
// "/server/share/f"; relative paths stay relative.
vx_wstring PDF_FileSpec_EncodeFileName(const wchar_t* path);
// A PDF path-form name as a POSIX path ("/" separators kept; "\/" escapes of
// a slash inside a component, which POSIX cannot hold, are kept as they are).
vx_wstring PDF_FileSpec_DecodeFileName(const vx_wstring& name);
// The file name as a Windows path ("/C/dir/f" -> "C:\dir\f",
// "/server/share/f" -> "\\server\share\f").
vx_wstring PDF_FileSpec_GetWin32Path(const pdf_object* obj);
// Stores a Windows path in the PDF path form.
void PDF_FileSpec_SetWin32Path(pdf_object* obj, const vx_wstring& path);

// A link annotation.
class pdf_link {
 public:
  pdf_link() : m_pDict(nullptr) {}
  pdf_link(pdf_dictionary* dict) : m_pDict(dict) {}  // NOLINT: a wrapper, implicit by design

  pdf_dictionary* GetDict() const { return m_pDict; }
  pdf_rect GetRect() const;
  // "Dest": an array, or a name or string resolved as a named destination.
  pdf_dest GetDest(pdf_document* doc) const;
  // The "A" dictionary, or null.
  pdf_dictionary* GetAction() const;

  pdf_dictionary* m_pDict;
};

// The link annotations of pages, found on first use per page.
class pdf_link_list {
 public:
  pdf_link_list() {}
  ~pdf_link_list();
  pdf_link_list(const pdf_link_list&) = delete;
  pdf_link_list& operator=(const pdf_link_list&) = delete;

  // The page's link annotation dictionaries in "Annots" order (null for a
  // null page). The list stays valid until the pdf_link_list goes away or
  // Reset() is called; call Reset() after editing a page's "Annots".
  vx_array_tmpl<pdf_dictionary*>* GetPageLinks(pdf_dictionary* page);
  int CountLinks(pdf_dictionary* page);
  // Precondition: index within the page's links.
  pdf_link GetLink(pdf_dictionary* page, int index);
  // The first link in "Annots" order whose rectangle holds the point.
  pdf_link GetLinkAtPoint(pdf_dictionary* page, float x, float y);
  void Reset();

  vx_ptr2ptr_map m_PageMap;
};

// Page labels of a document (the catalog's "PageLabels" number tree).
class pdf_page_label {
 public:
  explicit pdf_page_label(pdf_document* doc) : m_pDocument(doc) {}

  // The label of a zero-based page index.
  vx_wstring GetLabel(int page_index) const;
  // The index of the first page whose label has these text-string bytes;
  // else the text read as a page number from 1; else -1.
  int GetPageByLabel(const vx_stringc& label) const;
  int GetPageByLabel(const wchar_t* label) const;

  // Starts a label range at a page: style "D", "R", "r", "A", "a" or empty
  // (prefix only), a prefix (may be null) and the first number (1 or more).
  // Creates the catalog's "PageLabels" tree when missing; the pages before
  // `first_page` then keep their plain decimal labels. 0 for bad arguments
  // or a document without catalog; nothing changes then.
  VX_BOOL SetRange(int first_page, const vx_stringc& style, const wchar_t* prefix, int start);
  // Removes the range starting at the page; 1 when there was one.
  VX_BOOL RemoveRange(int first_page);

  pdf_document* m_pDocument;
};

#endif  // PDF_LINK_H
