// Mesh-shading data: a bit reader, vertices and the box of a mesh.
#include <string.h>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_function.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pattern.h"
#include "pdf/pdf_stream_acc.h"

// Turns packed mesh-shading data into vertices, colours and a bounding box, reading bit fields
// from one moving position. pdf_mesh_stream::Load has to succeed first, because it sets up the bit
// reader, the field widths and the decode ranges that the other reads share. GetFlag, GetCoords
// and GetColor each consume bits, so they must be called in record order, as GetVertex does before
// it aligns to a byte. PDF_GetShadingBBox walks the same records but passes over the colours.
void pdf_bitstream::Init(const uint8_t* data, uint32_t size) {
  m_pData = data;
  m_BitSize = data ? (uint64_t)size * 8 : 0;
  m_BitPos = 0;
}

uint32_t pdf_bitstream::GetBits(uint32_t n) {
  // A field that does not fit whole returns 0 and leaves the position alone, so 0 can be a value
  // or the end of the data. Testing m_BitPos against m_BitSize first keeps the unsigned
  // subtraction from wrapping.
  if (n == 0 || n > 32 || m_BitPos >= m_BitSize || n > m_BitSize - m_BitPos) return 0;
  uint64_t value = 0;
  for (uint32_t i = 0; i < n; i++) {
    uint64_t bit = m_BitPos + i;
    // Bits come highest first: with 0xA5 at the start, two reads of 4 bits give 10 and then 5.
    value = (value << 1) | ((m_pData[bit / 8] >> (7 - bit % 8)) & 1);
  }
  m_BitPos += n;
  return (uint32_t)value;
}

// Rounds up to the next whole byte and leaves an aligned position as it is: 13 becomes 16, 16
// stays 16.
void pdf_bitstream::ByteAlign() { m_BitPos = (m_BitPos + 7) / 8 * 8; }

pdf_mesh_stream::pdf_mesh_stream()
    : m_pFuncs(nullptr),
      m_pCS(nullptr),
      m_nFuncs(0),
      m_nCoordBits(0),
      m_nCompBits(0),
      m_nFlagBits(0),
      m_nComps(0),
      m_CoordMax(0),
      m_CompMax(0),
      m_xmin(0),
      m_xmax(0),
      m_ymin(0),
      m_ymax(0),
      m_pStream(nullptr) {
  memset(m_ColorMin, 0, sizeof(m_ColorMin));
  memset(m_ColorMax, 0, sizeof(m_ColorMax));
}

pdf_mesh_stream::~pdf_mesh_stream() { delete m_pStream; }

static VX_BOOL ValidBits(int bits) { return bits > 0 && bits <= 32; }

int pdf_mesh_stream::Load(pdf_stream* stream, pdf_function** funcs, int nfuncs,
                          pdf_colorspace* cs) {
  if (!stream || !cs) return 0;
  delete m_pStream;
  m_pStream = new pdf_stream_acc;
  m_pStream->LoadAllData(stream, FALSE, 0, FALSE);
  // The bit reader keeps a bare pointer into the accessor's data, so m_pStream must live as long
  // as reads are made.
  m_BitStream.Init(m_pStream->GetData(), m_pStream->GetSize());
  m_pFuncs = funcs;
  m_nFuncs = nfuncs;
  m_pCS = cs;
  pdf_dictionary* dict = stream->GetDict();
  if (!dict) return 0;
  int coord_bits = dict->GetInteger("BitsPerCoordinate");
  int comp_bits = dict->GetInteger("BitsPerComponent");
  int flag_bits = dict->GetInteger("BitsPerFlag");
  // Sizes outside 1..32 bits cannot be read as one value.
  if (!ValidBits(coord_bits) || !ValidBits(comp_bits) || flag_bits < 0 || flag_bits > 32) return 0;
  m_nCoordBits = (uint32_t)coord_bits;
  m_nCompBits = (uint32_t)comp_bits;
  m_nFlagBits = (uint32_t)flag_bits;
  // Shifting a 32-bit one by 32 is undefined in C++, hence the separate case; 8 bits give 255.
  m_CoordMax = m_nCoordBits == 32 ? 0xFFFFFFFFu : (1u << m_nCoordBits) - 1;
  m_CompMax = m_nCompBits == 32 ? 0xFFFFFFFFu : (1u << m_nCompBits) - 1;
  // With functions, a vertex stores one parameter that the functions turn into colour; otherwise
  // it stores one value per component.
  m_nComps = nfuncs ? 1 : cs->CountComponents();
  // The decode pairs and gathered outputs hold eight components.
  if (m_nComps <= 0 || m_nComps > PDF_MESH_MAX_COMPONENTS) return 0;
  pdf_array* decode = dict->GetArray("Decode");
  if (!decode || decode->GetCount() != 4 + m_nComps * 2) return 0;
  m_xmin = decode->GetNumber(0);
  m_xmax = decode->GetNumber(1);
  m_ymin = decode->GetNumber(2);
  m_ymax = decode->GetNumber(3);
  for (int i = 0; i < m_nComps; i++) {
    m_ColorMin[i] = decode->GetNumber(4 + i * 2);
    m_ColorMax[i] = decode->GetNumber(5 + i * 2);
  }
  return 1;
}

int pdf_mesh_stream::GetFlag() { return (int)(m_BitStream.GetBits(m_nFlagBits) & 3); }

void pdf_mesh_stream::GetCoords(float& x, float& y) {
  uint32_t v = m_BitStream.GetBits(m_nCoordBits);
  uint32_t w = m_BitStream.GetBits(m_nCoordBits);
  // Maps 0..m_CoordMax linearly onto the decode range: with 8 bits and a range of 0 to 200, a raw
  // 51 gives 40. The product is formed in double because a float cannot hold every 32-bit value.
  x = (float)(m_xmin + (double)(m_xmax - m_xmin) * v / m_CoordMax);
  y = (float)(m_ymin + (double)(m_ymax - m_ymin) * w / m_CoordMax);
}

void pdf_mesh_stream::GetColor(float& r, float& g, float& b) {
  float comps[PDF_MESH_MAX_COMPONENTS];
  for (int i = 0; i < m_nComps; i++) {
    uint32_t v = m_BitStream.GetBits(m_nCompBits);
    comps[i] = (float)(m_ColorMin[i] + (double)(m_ColorMax[i] - m_ColorMin[i]) * v / m_CompMax);
  }
  r = g = b = 0;
  if (!m_nFuncs) {
    m_pCS->GetRGB(comps, r, g, b);
    return;
  }
  // Outputs of the functions in order, as many as the space reads.
  int need = m_pCS->CountComponents();
  float outputs[16] = {0};
  int total = 0;
  for (int i = 0; i < m_nFuncs; i++) {
    const pdf_function* f = m_pFuncs[i];
    if (!f) continue;
    int count = f->CountOutputs();
    // Stops before a function could write past the 16 outputs; places left unfilled stay 0.
    if (total + count > 16) break;
    float in = comps[0];
    int n = 0;
    if (f->Call(&in, 1, outputs + total, n)) total += n;
  }
  if (need > 16) return;
  m_pCS->GetRGB(outputs, r, g, b);
}

int pdf_mesh_stream::GetVertex(pdf_mesh_vertex& vertex, const vx_matrix* matrix) {
  int flag = GetFlag();
  GetCoords(vertex.x, vertex.y);
  if (matrix) matrix->TransformPoint(vertex.x, vertex.y);
  GetColor(vertex.r, vertex.g, vertex.b);
  m_BitStream.ByteAlign();
  return flag;
}

// Reads vertices that carry no edge flag, unlike GetVertex. It returns 0 if the data ends before
// the row is full, with the earlier vertices already overwritten.
int pdf_mesh_stream::GetVertexRow(pdf_mesh_vertex* vertex, int count, const vx_matrix* matrix) {
  for (int i = 0; i < count; i++) {
    if (m_BitStream.IsEOF()) return 0;
    GetCoords(vertex[i].x, vertex[i].y);
    if (matrix) matrix->TransformPoint(vertex[i].x, vertex[i].y);
    GetColor(vertex[i].r, vertex[i].g, vertex[i].b);
    m_BitStream.ByteAlign();
  }
  return 1;
}

pdf_rect PDF_GetShadingBBox(pdf_stream* stream, int type, const vx_matrix* matrix,
                            pdf_function** funcs, int nfuncs, pdf_colorspace* cs) {
  pdf_rect rect;
  // Other types have no record layout to walk.
  if (!stream || !cs || !funcs || type < 4 || type > 7) return rect;
  pdf_mesh_stream mesh;
  if (!mesh.Load(stream, funcs, nfuncs, cs)) return rect;
  int points = type == 7 ? 16 : type == 6 ? 12 : 1;
  int colors = type >= 6 ? 4 : 1;
  bool first = true;
  while (!mesh.m_BitStream.IsEOF()) {
    uint64_t start = mesh.m_BitStream.GetPos();
    int npoints = points, ncolors = colors;
    if (type != 5) {
      int flag = (int)(mesh.m_BitStream.GetBits(mesh.m_nFlagBits) & 3);
      if (type >= 6 && flag) {
        // A patch with a nonzero flag shares an edge with the one before, so four points and two
        // colours are not stored: type 6 then has 8 points and 2 colours.
        npoints -= 4;
        ncolors -= 2;
      }
    }
    for (int i = 0; i < npoints; i++) {
      float x, y;
      mesh.GetCoords(x, y);
      if (first) {
        // The first point sets all four sides; growing the box from its initial state could take
        // in a point outside the mesh.
        rect.left = rect.right = x;
        rect.bottom = rect.top = y;
        first = false;
      } else {
        rect.UpdateRect(x, y);
      }
    }
    // Colours cannot move the box, so they are skipped by size: four colours of three 8-bit
    // components are 96 bits.
    mesh.m_BitStream.SkipBits((uint64_t)ncolors * (uint64_t)mesh.m_nComps * mesh.m_nCompBits);
    if (type == 4 || type == 5) mesh.m_BitStream.ByteAlign();
    // Reads past the end stand still; the walk ends there.
    if (mesh.m_BitStream.GetPos() == start) break;
  }
  if (matrix) rect.Transform(matrix);
  return rect;
}
