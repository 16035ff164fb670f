// The content interpreter: runs the operators of a content stream and turns
// paths, clips, state changes and colours into page objects and graphic
// states. Text, image, XObject, shading and marked-content operators are
// read past without effect for now.
#ifndef PDF_CONTENT_PARSER_H
#define PDF_CONTENT_PARSER_H

#include <stdint.h>

#include "pdf/pdf_graphicstate.h"
#include "pdf/pdf_pageobjects.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_path.h"
#include "vx/vx_string.h"

class pdf_colorspace;
class pdf_dictionary;
class pdf_document;
class pdf_object;
class pdf_stream_parser;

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

  VX_BOOL IsAborted() const { return m_bAbort; }
  VX_BOOL IsResourceMissing() const { return m_bResourceMissing; }
  pdf_all_states* GetCurStates() const { return m_pCurStates; }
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
};

#endif  // PDF_CONTENT_PARSER_H
