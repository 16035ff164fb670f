// The content interpreter: runs the operators of a content stream and turns
// paths, clips, state changes, colours, text, images, form XObjects,
// shadings and marked content into page objects and graphic states. Also
// the progressive driver that feeds a page's or a form's content to it in
// slices between pause checks.
#ifndef PDF_CONTENT_PARSER_H
#define PDF_CONTENT_PARSER_H

#include <stdint.h>

#include "pdf/pdf_graphicstate.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_path.h"
#include "vx/vx_string.h"

class pdf_colorspace;
class pdf_dictionary;
class pdf_document;
class pdf_font;
class pdf_form;
class pdf_image;
class pdf_object;
class pdf_page;
class pdf_pageobject;
class pdf_pageobject_image;
class pdf_pageobject_text;
class pdf_stream;
class pdf_stream_acc;
class pdf_stream_parser;
class pdf_type3_char;
class vxi_pause;

#define PDF_CONTENT_PARAM_BUF_SIZE 16

class pdf_stream_content_parser {
 public:
  pdf_stream_content_parser();
  ~pdf_stream_content_parser();
  pdf_stream_content_parser(const pdf_stream_content_parser&) = delete;
  pdf_stream_content_parser& operator=(const pdf_stream_content_parser&) = delete;

  void PrepareParse(pdf_document* doc, pdf_dictionary* page_resources, const vx_matrix* base_matrix,
                    pdf_pageobjects* objects, pdf_dictionary* resources, const pdf_rect* bbox,
                    const pdf_parse_options* options, const pdf_all_states* states, int level);
  // Runs the operators of the buffer; stops after max_objects new objects
  // (0: no limit) or on abort. Returns the position reached.
  uint32_t Parse(const uint8_t* data, uint32_t size, uint32_t max_objects);

  // Operands, 0 the newest.
  void AddNumberParam(const char* text, int length);
  void AddNameParam(const char* text, int length);
  void AddObjectParam(pdf_object* obj);
  void ClearAllParams();
  uint32_t CountParams() const { return m_ParamCount; }
  pdf_object* GetObject(uint32_t index);
  vx_string GetString(uint32_t index);
  float GetNumber(uint32_t index);
  int GetInteger(uint32_t index);

  pdf_colorspace* FindColorSpace(const vx_string& name);
  pdf_object* FindResourceObj(const vx_stringc& category, const vx_string& name);
  // The font of a Font resource; the stock Helvetica (and the missing flag)
  // when the resource is absent; null when its dictionary does not load.
  pdf_font* FindFont(const vx_string& name);

  // Shares the current general state, clip path and marks with a new
  // object, and the colour, text and graph states when asked.
  void SetGraphicStates(pdf_pageobject* obj, VX_BOOL color, VX_BOOL text, VX_BOOL graph);
  // Refreshes the text state's rendering matrix from the horizontal
  // scaling, text matrix, CTM and base matrix.
  void OnChangeTextMatrix();
  // One text object for the segments of a text-showing operator, placed at
  // the current text position, which then moves past it.
  void AddTextObject(const vx_string* strings, float initial_kerning, const float* kernings,
                     int count);
  // An image object for a stream (loaded) or an already loaded image; null
  // with neither.
  pdf_pageobject_image* AddImage(pdf_stream* stream, pdf_image* image, VX_BOOL is_inline);
  void AddForm(pdf_stream* stream);

  VX_BOOL IsAborted() const { return m_bAbort; }
  VX_BOOL IsResourceMissing() const { return m_bResourceMissing; }
  pdf_all_states* GetCurStates() const { return m_pCurStates; }
  // Glyph metrics of a Type 3 glyph procedure: width x, width y and the
  // d1 box (left, bottom, right, top); 1 after d0, 0 after d1.
  const float* GetType3Data() const { return m_Type3Data; }
  VX_BOOL IsType3Colored() const { return m_bColored; }
  int GetCompatDepth() const { return m_CompatCount; }
  const pdf_content_mark& GetContentMark() const { return m_CurContentMark; }
  // Clip paths taken from the content so far (W and W* followed by paint).
  int CountClips() const { return m_ClipCount; }

  // Operator handlers.
  void Handle_FillStrokePath();
  void Handle_EOFillStrokePath();
  void Handle_BeginImage();
  void Handle_SetColorSpace_Stroke();
  void Handle_FillPathOld();
  void Handle_SetGray_Stroke();
  void Handle_SetLineCap();
  void Handle_SetCMYKColor_Stroke();
  void Handle_SetMiterLimit();
  void Handle_RestoreGraphState();
  void Handle_SetRGBColor_Stroke();
  void Handle_StrokePath();
  void Handle_SetColor_Stroke();
  void Handle_SetColorPS_Stroke();
  void Handle_Clip();
  void Handle_EOClip();
  void Handle_CloseFillStrokePath();
  void Handle_CloseEOFillStrokePath();
  void Handle_CurveTo_123();
  void Handle_ConcatMatrix();
  void Handle_SetColorSpace_Fill();
  void Handle_SetDash();
  void Handle_FillPath();
  void Handle_EOFillPath();
  void Handle_SetGray_Fill();
  void Handle_SetExtendGraphState();
  void Handle_ClosePath();
  void Handle_SetFlat();
  void Handle_SetLineJoin();
  void Handle_SetCMYKColor_Fill();
  void Handle_LineTo();
  void Handle_MoveTo();
  void Handle_EndPath();
  void Handle_SaveGraphState();
  void Handle_Rectangle();
  void Handle_SetRGBColor_Fill();
  void Handle_SetRenderIntent();
  void Handle_CloseStrokePath();
  void Handle_SetColor_Fill();
  void Handle_SetColorPS_Fill();
  void Handle_CurveTo_23();
  void Handle_SetLineWidth();
  void Handle_CurveTo_13();
  // Text.
  void Handle_BeginText();
  void Handle_EndText();
  void Handle_SetTextMatrix();
  void Handle_SetHorzScale();
  void Handle_SetFont();
  void Handle_SetCharSpace();
  void Handle_SetWordSpace();
  void Handle_SetTextLeading();
  void Handle_SetTextRise();
  void Handle_SetTextRenderMode();
  void Handle_MoveTextPoint();
  void Handle_MoveTextPoint_SetLeading();
  void Handle_MoveToNextLine();
  void Handle_ShowText();
  void Handle_NextLineShowText();
  void Handle_NextLineShowText_Space();
  void Handle_ShowText_Positioning();
  // XObjects, images, shadings, marked content, Type 3 metrics and
  // compatibility sections.
  void Handle_ExecuteXObject();
  void Handle_ShadeFill();
  void Handle_BeginImageData() {}
  void Handle_EndImage() {}
  void Handle_BeginMarkedContent();
  void Handle_BeginMarkedContent_Dictionary();
  void Handle_EndMarkedContent();
  void Handle_MarkPlace() {}
  void Handle_MarkPlace_Dictionary() {}
  void Handle_SetCharWidth();
  void Handle_SetCachedDevice();
  void Handle_BeginSectionUndefined() { m_CompatCount++; }
  void Handle_EndSectionUndefined() {
    if (m_CompatCount > 0) m_CompatCount--;
  }
  void Handle_Invalid() {}

 private:
  struct param {
    int type;  // 0 object, 2 number, 4 short name
    union {
      pdf_object* obj;
      struct {
        int is_integer;
        union {
          int i;
          float f;
        };
      } number;
      struct {
        int len;
        char buf[32];
      } name;
    };
  };
  param* NextParam();
  void ReleaseParam(param& p);
  param* ParamAt(uint32_t index);

  void AddPathPoint(float x, float y, int flag);
  void AddPathRect(float x, float y, float w, float h);
  void ClosePath(VX_BOOL always);
  void ParsePathObject();
  void AddPathObject(int fill_type, VX_BOOL stroke);
  void SetColor(VX_BOOL fill, pdf_colorspace* cs, const float* values, int count);
  void SetColorPS(VX_BOOL fill);
  void SetComponents(VX_BOOL fill, int max);
  VX_BOOL TextOnly() const { return m_Options.m_bTextOnly; }
  // Text-space point to list space: text matrix, CTM, base matrix.
  void ConvertTextSpace(float& x, float& y) const;
  // Moves the current text position by a kerning given in thousandths of
  // the font size (along y for vertical writing).
  void ApplyKerning(float kerning);
  void ReleaseClipTexts();

  pdf_document* m_pDocument;
  pdf_dictionary* m_pPageResources;
  pdf_pageobjects* m_pObjectList;
  pdf_dictionary* m_pResources;
  int m_Level;
  vx_matrix m_mtContentToUser;
  pdf_rect m_BBox;
  pdf_parse_options m_Options;
  param m_ParamBuf[PDF_CONTENT_PARAM_BUF_SIZE];
  uint32_t m_ParamStartPos;
  uint32_t m_ParamCount;
  VX_BOOL m_bAbort;
  pdf_stream_parser* m_pSyntax;
  pdf_all_states* m_pCurStates;
  vx_path_point* m_pPathPoints;
  int m_PathPointCount;
  int m_PathAllocSize;
  float m_PathStartX, m_PathStartY;
  float m_PathCurrentX, m_PathCurrentY;
  int m_PathClipType;
  VX_BOOL m_bResourceMissing;
  int m_ClipCount;
  pdf_all_states** m_pStateStack;
  int m_StateCount;
  int m_StateAlloc;
  int m_nSkippedSaves;
  vx_array_tmpl<pdf_pageobject_text*> m_ClipTextList;  // owned until ET
  pdf_content_mark m_CurContentMark;
  float m_Type3Data[6];
  VX_BOOL m_bColored;
  int m_CompatCount;
  vx_string m_LastImageName;
  pdf_image* m_pLastImage;  // not owned
};

// The driver of a page's or form's content: loads and joins the content
// streams, then interprets them in slices of 100 objects, asking the pause
// between steps, and finally hands Type 3 glyph metrics to their glyph and
// drops clip paths that cut nothing.
class pdf_content_parser {
 public:
  enum { NotStarted = 0, Running = 1, Done = 2 };

  pdf_content_parser();
  ~pdf_content_parser();
  pdf_content_parser(const pdf_content_parser&) = delete;
  pdf_content_parser& operator=(const pdf_content_parser&) = delete;

  void Clear();
  void Start(pdf_page* page, const pdf_parse_options* options);
  void Start(pdf_form* form, const pdf_all_states* states, const vx_matrix* matrix,
             pdf_type3_char* type3_char, const pdf_parse_options* options, int level);
  // Runs steps until done or until the pause asks to stop (null: never).
  void Continue(vxi_pause* pause);
  int GetStatus() const { return m_Status; }
  // 0 before the start, 10 while loading, 10 to 90 while interpreting,
  // 90 while finishing, 100 when done.
  int EstimateProgress() const;

 private:
  void StartInterpreting();
  void Finish();

  int m_Status;
  pdf_pageobjects* m_pObjects;
  int m_Kind;  // 0 page, 1 form
  pdf_parse_options m_Options;
  // The forms a page's parse shares, when the options brought none.
  pdf_form_cache* m_pOwnFormCache;
  pdf_type3_char* m_pType3Char;
  int m_Stage;  // 1 loading, 2 interpreting, 3 finishing
  pdf_stream_acc* m_pSingleStream;
  pdf_stream_acc** m_pStreamArray;
  uint32_t m_nStreams;
  uint8_t* m_pData;
  uint32_t m_Size;
  VX_BOOL m_bDataOwned;
  pdf_stream_content_parser* m_pParser;
  uint32_t m_CurrentOffset;
};

#endif  // PDF_CONTENT_PARSER_H
