// The in-memory PDF document: the indirect-object table plus the catalog, the
// Info dictionary, the file identifiers, a lazily filled list of the pages'
// object numbers, the per-document data of the page and render modules, and
// the file status of a case report form.
//
// Thread contract: a document, its objects, fonts and caches are used by
// one thread at a time; different documents may be used on different
// threads at once (they share only the library context's layers).
#ifndef PDF_DOCUMENT_H
#define PDF_DOCUMENT_H

#include <unordered_map>

#include "pdf/pdf_objects.h"
#include "vx/vx_array.h"
#include "vx/vx_string.h"

class pdf_parser;
class pdf_colorspace;
class pdf_font;
class pdf_font_encoding;
class vx_font;
class pdf_image;
class pdf_icc_profile;
class pdf_pattern;
class pdf_stream_acc;
class pdf_docpage_data;
class pdf_docrender_data;

// File status values kept in the Info dictionary.
#define PDF_FILESTATUS_NORMAL 0
#define PDF_FILESTATUS_NA 1
#define PDF_FILESTATUS_VOID 2

class pdfi_enumpage_handler {
 public:
  virtual ~pdfi_enumpage_handler() {}
  // Non-zero to go on, 0 to stop.
  virtual VX_BOOL OnEnumPage(pdf_dictionary* page) = 0;
};

class pdf_document : public pdf_indirect_objects {
 public:
  explicit pdf_document(pdf_parser* parser);
  pdf_document();
  ~pdf_document();

  // Reads the catalog, Info, file identifiers and page count from the
  // parser's trailer.
  void LoadDoc();
  // Recounts the pages and resizes the page list.
  void LoadPages();
  // A new document: catalog, empty page-tree root and empty Info.
  void CreateNewDoc();
  void SetRootObjNum(int objnum);
  void SetInfoObjNum(int objnum);

  pdf_dictionary* GetRoot() const { return m_pRootDict; }
  pdf_dictionary* GetInfo() const { return m_pInfoDict; }
  // The Info dictionary, made (as an indirect object the saved trailer refers
  // to) when the document has none; a direct Info of the opened trailer
  // keeps its entries. Null when the object cannot be added.
  pdf_dictionary* GetOrCreateInfo();
  const vx_string& GetID1() const { return m_ID1; }
  const vx_string& GetID2() const { return m_ID2; }
  pdf_parser* GetParser() const { return m_pParser; }

  // Pages.
  int GetPageCount() const { return m_PageList.GetSize(); }
  // Recounts from the tree without touching the page list.
  int _GetPageCount();
  pdf_dictionary* GetPage(int index);
  // The zero-based index of the page with that object number; -1 when it is
  // not a page, or the document has no catalog or page tree.
  int GetPageIndex(uint32_t objnum);
  void EnumPages(pdfi_enumpage_handler* handler);
  pdf_dictionary* CreateNewPage(int index);
  void DeletePage(int index);
  pdf_stream* GetPageContentModify(pdf_dictionary* page);
  VX_BOOL IsContentUsedElsewhere(uint32_t objnum, pdf_dictionary* page);
  VX_BOOL IsFormStream(uint32_t objnum, VX_BOOL& is_form);

  // Security and caches.
  uint32_t GetUserPermissions() const;
  VX_BOOL IsOwner() const;
  void ClearPageData();
  void ClearRenderData();
  pdf_docpage_data* GetPageData() const { return m_pDocPage; }
  pdf_docrender_data* GetRenderData() const { return m_pDocRender; }

  // Resource loaders, cached in the page data (defined with the page layer).
  // The colour space of a name or array; with resources, a device family is
  // replaced by the resources' DefaultGray, DefaultRGB or DefaultCMYK space.
  pdf_colorspace* LoadColorSpace(pdf_object* cs_obj, pdf_dictionary* resources = nullptr);
  // The pattern (or with shading set, the shading of the sh operator) of a
  // dictionary or stream, cached per object; null for other objects.
  pdf_pattern* LoadPattern(pdf_object* obj, VX_BOOL shading);
  // The profile of an ICC stream with its component count, cached per stream.
  pdf_icc_profile* LoadIccProfile(pdf_stream* stream, int components);
  // The decoded font program of a font-file stream; null for a null stream.
  pdf_stream_acc* LoadFontFile(pdf_stream* stream);
  // The image of an image stream (or a reference to one), made once per
  // indirect stream and owned by the page data; a direct stream gets a new
  // image the caller releases. Null for anything but a stream.
  pdf_image* LoadImageF(pdf_object* obj);
  // The font of a font dictionary, made once per dictionary and owned by
  // the page data; null when the dictionary does not load as a font.
  pdf_font* LoadFont(pdf_dictionary* font_dict);
  // Makes every direct stream (streams) and direct dictionary (dicts)
  // nested inside `obj` a new indirect object, referenced from its place.
  void ConvertIndirectObjects(pdf_object* obj, VX_BOOL streams, VX_BOOL dicts);

  // New fonts. A face written as a font of the Windows character set
  // (widths from the face, no program embedded): CJK sets (128, 129, 134,
  // 136) as a Type 0 font over a predefined CMap, vertical when asked;
  // ANSI, default and symbol sets as WinAnsi TrueType; the Thai, Central
  // European, Cyrillic, Greek, Turkish, Hebrew, Arabic and Baltic sets as
  // TrueType with Differences from their code page; any other set with
  // codes 32 to 127 only. Null for a null face.
  pdf_font* AddFont(vx_font* font, int charset, VX_BOOL vertical);
  // AddFont of the system's substitute for the face name.
  pdf_font* AddNativeTrueTypeFont(const vx_string& face, unsigned char charset);
  // A standard Type 1 font (aliases such as "Arial" accepted), reused from
  // the document's fonts when one without program and widths has the same
  // encoding; null for a name that is no standard font.
  pdf_font* AddStandardFont(const char* name, const pdf_font_encoding* encoding);
  // Appends every distinct resource of the category ("Font", "ExtGState",
  // ...) of the page-tree nodes and of the forms they draw, each made
  // indirect when held directly, in ascending object numbers.
  void BuildResourceList(const char* category, vx_array_tmpl<void*>& out);

  // File status ("FileStatus" / "FileStatusReason" in Info; Info is made
  // when missing so the status is never silently lost).
  void SetFileStatus(int status, const vx_wstring& reason);
  int GetFileStatus() const;
  vx_wstring GetFileStatusReason() const;
  VX_BOOL IsFileNA() const { return GetFileStatus() == PDF_FILESTATUS_NA; }
  VX_BOOL IsFileVoid() const { return GetFileStatus() == PDF_FILESTATUS_VOID; }

  // Used by the file parser: sets the table's last object number.
  void SetLastObjNum(uint32_t objnum) { m_LastObjNum = objnum; }

  pdf_dictionary* m_pRootDict;
  pdf_dictionary* m_pInfoDict;
  vx_string m_ID1;
  vx_string m_ID2;
  vx_array_tmpl<uint32_t> m_PageList;
  pdf_docpage_data* m_pDocPage;
  pdf_docrender_data* m_pDocRender;

 private:
  void Init();
  pdf_dictionary* GetPagesDict() const;
  int CountPages(pdf_dictionary* node, int depth, vx_ptr2ptr_map& seen);
  pdf_dictionary* FindPage(pdf_dictionary* node, int& n, int index, int depth,
                           vx_ptr2ptr_map& seen);
  int FindPageIndex(pdf_dictionary* node, uint32_t objnum, int& skip, int& count, int depth,
                    vx_ptr2ptr_map& seen);
  VX_BOOL EnumNode(pdf_dictionary* node, pdfi_enumpage_handler* handler, int depth,
                   vx_ptr2ptr_map& seen);
  VX_BOOL UpdateTree(pdf_dictionary* node, int& n, pdf_dictionary* page, bool insert, int depth);
  void ResetPageCache();
  void FillPageList();
  void FillNode(pdf_dictionary* node, long long pos, long long end, int depth,
                vx_ptr2ptr_map& seen);

  // The page list was filled by one walk of the tree: an entry still 0 has
  // no page behind it (unless the tree holds pages as direct objects).
  bool m_bPageListFilled = false;
  bool m_bDirectPages = false;
  // Object number to the first page-list index holding it; built on demand
  // from a filled page list, dropped when pages are inserted or deleted.
  std::unordered_map<uint32_t, int> m_PageIndex;
};

#endif  // PDF_DOCUMENT_H
