// An ordered list of page objects with the dictionary and resources of the
// content stream it comes from and the state of its parse: the base of a
// page and of a form XObject. Also the options of a parse and the resource
// naming that very long lists use.
#ifndef PDF_PAGEOBJECTS_H
#define PDF_PAGEOBJECTS_H

#include "vx/vx_coordinates.h"
#include "vx/vx_map.h"
#include "vx/vx_string.h"

class pdf_colorspace;
class pdf_content_parser;
class pdf_dictionary;
class pdf_document;
class pdf_font;
class pdf_object;
class pdf_pageobject;
class pdf_stream;
class pdf_all_states;
class pdf_type3_char;
class vxi_pause;

// Transparency flags of a list.
#define PDFTRANS_GROUP 0x100
#define PDFTRANS_ISOLATED 0x200
#define PDFTRANS_KNOCKOUT 0x400

// Parse statuses.
#define PDFPARSE_NOTSTARTED 0
#define PDFPARSE_PARSING 1
#define PDFPARSE_DONE 2

// Lists of more objects than this skip the identity search when naming a
// resource and name through pdf_resource_naming.
#define PDF_RESOURCE_NAMING_THRESHOLD 4096

class pdf_form_cache;

struct pdf_parse_options {
  int m_bTextOnly = 0;
  int m_bMarkedContent = 1;
  int m_bSeparateForm = 1;
  int m_bDecodeInlineImage = 0;
  // Forms already parsed for this page, shared by every place that draws
  // them alike (not owned; a page's parse makes its own when null).
  pdf_form_cache* m_pFormCache = nullptr;
};

// Names for new resources of a long list: one scan of a category dictionary
// finds a base name that no key contains; later names extend it.
class pdf_resource_naming : public vx_object {
 public:
  pdf_resource_naming() {}
  ~pdf_resource_naming();

  pdf_resource_naming(const pdf_resource_naming&) = delete;
  pdf_resource_naming& operator=(const pdf_resource_naming&) = delete;

  vx_string GetName(pdf_dictionary* category_dict, const char* category);

 private:
  struct naming_record {
    vx_string m_BaseName;
    int m_NextNumber;
  };
  vx_string2ptr_map m_NamingCache;
};

typedef vx_map_tmpl<unsigned int, unsigned int> pdf_objnum_import_map;

class pdf_pageobjects : public vx_object {
 public:
  explicit pdf_pageobjects(int owns_objects = 1);
  ~pdf_pageobjects();

  pdf_pageobjects(const pdf_pageobjects&) = delete;
  pdf_pageobjects& operator=(const pdf_pageobjects&) = delete;

  int GetParseState() const { return m_ParseState; }
  VX_BOOL IsParsed() const { return m_ParseState == PDFPARSE_DONE; }
  // 0..100; without a parser, 100 when parsed and 0 otherwise.
  int EstimateParseProgress() const;
  // Runs the started parse until it ends or the pause (may be null) asks
  // to stop; the parser is deleted once it is done.
  void ContinueParse(vxi_pause* pause);

  // Walking and editing. Positions belong to this list.
  VX_POSITION GetFirstObjectPosition() const { return m_ObjectList.GetHeadPosition(); }
  VX_POSITION GetLastObjectPosition() const { return m_ObjectList.GetTailPosition(); }
  pdf_pageobject* GetNextObject(VX_POSITION& pos) const {
    return (pdf_pageobject*)m_ObjectList.GetNext(pos);
  }
  pdf_pageobject* GetPrevObject(VX_POSITION& pos) const {
    return (pdf_pageobject*)m_ObjectList.GetPrev(pos);
  }
  pdf_pageobject* GetObjectAt(VX_POSITION pos) const {
    return (pdf_pageobject*)m_ObjectList.GetAt(pos);
  }
  int CountObjects() const { return m_ObjectList.GetCount(); }
  int GetObjectIndex(pdf_pageobject* obj) const;
  pdf_pageobject* GetObjectByIndex(int index) const;
  // Inserts after the position, or at the head for null; takes ownership.
  VX_POSITION InsertObject(VX_POSITION after, pdf_pageobject* obj);
  // Appends at the tail; takes ownership.
  VX_POSITION AddObject(pdf_pageobject* obj) { return m_ObjectList.AddTail(obj); }
  void ReplaceObject(VX_POSITION pos, pdf_pageobject* obj);
  void RemoveObject(VX_POSITION pos);
  VX_POSITION MoveObject(VX_POSITION pos, VX_POSITION after);
  void Transform(const vx_matrix& matrix);
  // Union of the objects' boxes; zero for an empty list.
  pdf_rect CalcBoundingBox() const;

  // The name under which `obj` is found in, or registered into, this list's
  // resources of the category. With an import map the object comes from
  // another document and is copied in. `out` receives the object used.
  vx_string RealizeResource(pdf_object* obj, pdf_objnum_import_map* import_map,
                            const char* category, pdf_object** out);
  // The resource name of a colour space (its family name for a space that
  // has no PDF object).
  vx_string FindCSName(pdf_colorspace* cs);
  // Reads the transparency flags from the form dictionary's Group.
  void LoadTransInfo();

  pdf_dictionary* m_pFormDict;
  pdf_stream* m_pFormStream;
  pdf_document* m_pDocument;
  pdf_dictionary* m_pPageResources;
  pdf_dictionary* m_pResources;
  pdf_rect m_BBox;
  int m_Transparency;
  pdf_resource_naming* m_pResourceNaming;
  vx_ptr_list m_ObjectList;
  int m_bBackgroundAlphaNeeded;  // blend flag: a blend mode beyond Multiply is used
  // Content left out because it was nested deeper than the parser goes, or
  // came past the form contents one page's parse may read.
  int m_bNestingCut = 0;
  // Content left out because a content stream could not be read whole
  // (damaged, or decoding past the size limit).
  int m_bContentUnread = 0;
  int m_bReleaseMembers;
  pdf_content_parser* m_pParser;  // the running parse, owned
  int m_ParseState;
};

// A form XObject's list: resources from the form stream, else those of the
// page it is drawn on.
class pdf_form : public pdf_pageobjects {
 public:
  pdf_form(pdf_document* doc, pdf_dictionary* page_resources, pdf_stream* form_stream);
  ~pdf_form() {}

  // Form objects share a parsed form: each holds one share, the last
  // release deletes it. A new form has one share.
  pdf_form* AddShare() {
    m_nShares++;
    return this;
  }
  void ReleaseShare() {
    if (--m_nShares == 0) delete this;
  }

  // A form over the same stream holding clones of this list's objects
  // (objects without a clone are left out); not parsed.
  pdf_form* Clone() const;

  // Starts parsing the form's content (once): initial states, a matrix
  // after the form's own, the Type 3 glyph it draws, options and the
  // nesting level; all but the level may be null.
  void StartParse(const pdf_all_states* states, const vx_matrix* matrix, pdf_type3_char* type3_char,
                  const pdf_parse_options* options, int level);
  // StartParse, then the whole parse at once.
  void ParseContent(const pdf_all_states* states, const vx_matrix* matrix,
                    pdf_type3_char* type3_char, const pdf_parse_options* options, int level);

 private:
  int m_nShares = 1;
};

#endif  // PDF_PAGEOBJECTS_H
