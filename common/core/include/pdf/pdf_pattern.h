// Patterns (tiling cells and shadings) and the readers of mesh-shading data.
#ifndef PDF_PATTERN_H
#define PDF_PATTERN_H

#include <stdint.h>

#include "vx/vx_coordinates.h"
#include "vx/vx_system.h"

class pdf_colorspace;
class pdf_document;
class pdf_form;
class pdf_function;
class pdf_object;
class pdf_stream;
class pdf_stream_acc;

#define PDFPATTERN_TILING 1
#define PDFPATTERN_SHADING 2

class pdf_pattern {
 public:
  virtual ~pdf_pattern() {}
  pdf_pattern(const pdf_pattern&) = delete;
  pdf_pattern& operator=(const pdf_pattern&) = delete;

  pdf_object* m_pPatternObj;
  int m_PatternType;
  vx_matrix m_Pattern2Form;
  pdf_document* m_pDocument;

 protected:
  pdf_pattern() : m_pPatternObj(nullptr), m_PatternType(0), m_pDocument(nullptr) {}
};

class pdf_tiling_pattern : public pdf_pattern {
 public:
  pdf_tiling_pattern(pdf_document* doc, pdf_object* obj);
  ~pdf_tiling_pattern() override;
  // Parses the pattern cell once; 0 without a stream.
  int Load();

  int m_bColored;
  pdf_rect m_BBox;
  float m_XStep;
  float m_YStep;
  pdf_form* m_pForm;
};

// Up to four functions of a shading.
#define PDF_SHADING_MAX_FUNCS 4

class pdf_shading_pattern : public pdf_pattern {
 public:
  // With sh set, obj is the shading itself (the sh operator).
  pdf_shading_pattern(pdf_document* doc, pdf_object* obj, int sh);
  ~pdf_shading_pattern() override;
  int Load();
  int Reload();

  pdf_object* m_pShadingObj;
  int m_bShadingObj;
  int m_ShadingType;
  pdf_colorspace* m_pCS;
  pdf_function* m_pFunctions[PDF_SHADING_MAX_FUNCS];
  int m_nFuncs;

 private:
  void Clear();
};

// Bits most significant first over bytes it does not own.
class pdf_bitstream {
 public:
  pdf_bitstream() : m_BitPos(0), m_BitSize(0), m_pData(nullptr) {}
  void Init(const uint8_t* data, uint32_t size);
  // The next n bits (at most 32); 0 and no move past the end.
  uint32_t GetBits(uint32_t n);
  void ByteAlign();
  VX_BOOL IsEOF() const { return m_BitPos >= m_BitSize; }
  uint64_t GetPos() const { return m_BitPos; }
  void SkipBits(uint64_t n) { m_BitPos += n; }

 private:
  uint64_t m_BitPos;
  uint64_t m_BitSize;
  const uint8_t* m_pData;
};

struct pdf_mesh_vertex {
  float x, y;
  float r, g, b;
};

class pdf_mesh_stream {
 public:
  pdf_mesh_stream();
  ~pdf_mesh_stream();
  pdf_mesh_stream(const pdf_mesh_stream&) = delete;
  pdf_mesh_stream& operator=(const pdf_mesh_stream&) = delete;

  // 0 on missing bit sizes, a bad Decode array or more than 8 components.
  int Load(pdf_stream* stream, pdf_function** funcs, int nfuncs, pdf_colorspace* cs);
  int GetFlag();
  void GetCoords(float& x, float& y);
  void GetColor(float& r, float& g, float& b);
  int GetVertex(pdf_mesh_vertex& vertex, const vx_matrix* matrix);
  int GetVertexRow(pdf_mesh_vertex* vertex, int count, const vx_matrix* matrix);

  pdf_function** m_pFuncs;
  pdf_colorspace* m_pCS;
  int m_nFuncs;
  uint32_t m_nCoordBits;
  uint32_t m_nCompBits;
  uint32_t m_nFlagBits;
  int m_nComps;
  uint32_t m_CoordMax;
  uint32_t m_CompMax;
  float m_xmin, m_xmax, m_ymin, m_ymax;
  float m_ColorMin[8];
  float m_ColorMax[8];
  pdf_stream_acc* m_pStream;
  pdf_bitstream m_BitStream;
};

// The box of a mesh shading's points in the space of the matrix; empty on
// any failure.
pdf_rect PDF_GetShadingBBox(pdf_stream* stream, int type, const vx_matrix* matrix,
                            pdf_function** funcs, int nfuncs, pdf_colorspace* cs);

#endif  // PDF_PATTERN_H
