// The colour, text and general parts of the graphic state, the bundles, and
// graphics-state parameter dictionaries.
#include "pdf/pdf_graphicstate.h"

#include <math.h>
#include <string.h>

#include "pdf/pdf_document.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_text.h"

// ------------------------------------------------------------ colour state

pdf_color_state_data::pdf_color_state_data(const pdf_color_state_data& src)
    : vx_object(), m_FillRGB(src.m_FillRGB), m_StrokeRGB(src.m_StrokeRGB), m_RefCount(1) {
  m_FillColor.Copy(&src.m_FillColor);
  m_StrokeColor.Copy(&src.m_StrokeColor);
}

// An RGB value of 0 is black, which is also the initial colour PDF gives DeviceGray.
void pdf_color_state_data::Default() {
  m_FillRGB = m_StrokeRGB = 0;
  m_FillColor.SetColorSpace(pdf_colorspace::GetStockCS(PDFCS_DEVICEGRAY));
  m_StrokeColor.SetColorSpace(pdf_colorspace::GetStockCS(PDFCS_DEVICEGRAY));
}

// Works on references, so the fill and stroke setters share it. A null cs keeps the colour's
// current space; a colour that has none yet falls back to DeviceGray.
void pdf_color_state::SetColor(pdf_color& color, uint32_t& rgb, pdf_colorspace* cs,
                               const float* values, int count) {
  if (cs)
    color.SetColorSpace(cs);
  else if (color.IsNull())
    color.SetColorSpace(pdf_colorspace::GetStockCS(PDFCS_DEVICEGRAY));
  pdf_colorspace* space = color.GetColorSpace();
  // Three components with a count of 1 stop here and leave rgb as it was, although the space may
  // already have been switched above. Surplus values are accepted.
  if (!space || count < space->CountComponents()) return;
  color.SetValue(values);
  int r = 0, g = 0, b = 0;
  // All bits set marks a colour that could not be turned into RGB.
  rgb = color.GetRGB(r, g, b) ? vx_rgb_encode(r, g, b) : 0xFFFFFFFFu;
}

// SetColor writes through references into the data block, so the modifiable block has to be
// fetched first.
void pdf_color_state::SetFillColor(pdf_colorspace* cs, const float* values, int count) {
  pdf_color_state_data* data = GetModify();
  SetColor(data->m_FillColor, data->m_FillRGB, cs, values, count);
}

void pdf_color_state::SetStrokeColor(pdf_colorspace* cs, const float* values, int count) {
  pdf_color_state_data* data = GetModify();
  SetColor(data->m_StrokeColor, data->m_StrokeRGB, cs, values, count);
}

// ------------------------------------------------------------ text state

pdf_text_state_data::pdf_text_state_data()
    : m_pFont(nullptr),
      m_FontSize(1.0f),
      m_CharSpace(0),
      m_WordSpace(0),
      m_Matrix{1, 0, 0, 1},
      m_TextMode(0),
      m_CTM{1, 0, 0, 1},
      m_RefCount(1) {}

pdf_text_state_data::pdf_text_state_data(const pdf_text_state_data& src)
    : vx_object(),
      m_pFont(src.m_pFont),
      m_FontSize(src.m_FontSize),
      m_CharSpace(src.m_CharSpace),
      m_WordSpace(src.m_WordSpace),
      m_TextMode(src.m_TextMode),
      m_RefCount(1) {
  // The two matrices are plain arrays, which the initialiser list does not copy; without these
  // lines the new state would hold undefined values.
  memcpy(m_Matrix, src.m_Matrix, sizeof(m_Matrix));
  memcpy(m_CTM, src.m_CTM, sizeof(m_CTM));
}

// m_Matrix holds a, c, b, d.
float pdf_text_state_data::GetFontSizeH() const {
  // The horizontal size is the length of the vector (a, b) times the font size: a = 3, b = 4 and
  // size 2 give 2 * 5 = 10. The absolute value matters when the font size is negative.
  float a = m_Matrix[0], b = m_Matrix[2];
  return fabsf(m_FontSize * sqrtf(a * a + b * b));
}

float pdf_text_state_data::GetFontSizeV() const {
  // Same reckoning on (c, d). With c = 0, d = -1 and size 12 the result is 12, so a vertical flip
  // does not show in it.
  float c = m_Matrix[1], d = m_Matrix[3];
  return fabsf(m_FontSize * sqrtf(c * c + d * d));
}

// The direction of (a, b) in radians: a = 0 and b = 1 give a quarter turn, about 1.571.
float pdf_text_state_data::GetBaselineAngle() const { return atan2f(m_Matrix[2], m_Matrix[0]); }

// For a pure rotation the second term is the negative of the baseline angle, so the sum is 0. With
// a = 1, b = 0, c = 1, d = 1 the baseline is 0 and the shear is atan2(1, 1), about 0.785.
float pdf_text_state_data::GetShearAngle() const {
  return GetBaselineAngle() + atan2f(m_Matrix[1], m_Matrix[3]);
}

// ------------------------------------------------------------ general state

pdf_general_state_data::pdf_general_state_data()
    : m_BlendType(PDF_BLEND_NORMAL),
      m_pSoftMask(nullptr),
      m_SMaskMatrix(0, 0, 0, 0, 0, 0),
      m_StrokeAlpha(1.0f),
      m_FillAlpha(1.0f),
      m_pTR(nullptr),
      m_pTransferFunc(nullptr),
      m_RenderIntent(0),
      m_StrokeAdjust(0),
      m_AlphaSource(0),
      m_TextKnockout(0),
      m_StrokeOP(0),
      m_FillOP(0),
      m_OPMode(0),
      m_pBG(nullptr),
      m_pUCR(nullptr),
      m_pHT(nullptr),
      m_Flatness(1.0f),
      m_Smoothness(0),
      m_RefCount(1) {
  // The name and m_BlendType describe the same mode and must start out in agreement, here as
  // Normal.
  memset(m_BlendMode, 0, sizeof(m_BlendMode));
  strcpy(m_BlendMode, "Normal");
}

// Soft mask, transfer, BG, UCR and HT pointers are taken over as they stand, nothing is cloned, so
// both states refer to the same objects. A new field needs an entry in this list too.
pdf_general_state_data::pdf_general_state_data(const pdf_general_state_data& src)
    : vx_object(),
      m_BlendType(src.m_BlendType),
      m_Matrix(src.m_Matrix),
      m_pSoftMask(src.m_pSoftMask),
      m_SMaskMatrix(src.m_SMaskMatrix),
      m_StrokeAlpha(src.m_StrokeAlpha),
      m_FillAlpha(src.m_FillAlpha),
      m_pTR(src.m_pTR),
      m_pTransferFunc(src.m_pTransferFunc),
      m_RenderIntent(src.m_RenderIntent),
      m_StrokeAdjust(src.m_StrokeAdjust),
      m_AlphaSource(src.m_AlphaSource),
      m_TextKnockout(src.m_TextKnockout),
      m_StrokeOP(src.m_StrokeOP),
      m_FillOP(src.m_FillOP),
      m_OPMode(src.m_OPMode),
      m_pBG(src.m_pBG),
      m_pUCR(src.m_pUCR),
      m_pHT(src.m_pHT),
      m_Flatness(src.m_Flatness),
      m_Smoothness(src.m_Smoothness),
      m_RefCount(1) {
  memcpy(m_BlendMode, src.m_BlendMode, sizeof(m_BlendMode));
}

// The first four characters of a name as one word, zero-padded.
static uint32_t Tag4(const vx_stringc& name) {
  // "LW" becomes 0x4C570000. Characters past the fourth are ignored, so "SMask" has the tag of
  // "SMas". The cast to uint8_t keeps a byte above 0x7F from sign-extending over the earlier ones.
  uint32_t tag = 0;
  for (int i = 0; i < 4; i++)
    tag = tag << 8 | (i < name.GetLength() ? (uint8_t)name.GetPtr()[i] : 0);
  return tag;
}
// Builds the same word as Tag4, first character in the top byte, but as a constant so that it can
// serve as a case label. Both must keep the same byte order or no case would match.
#define TAG4(a, b, c, d)                                                                       \
  ((uint32_t)(uint8_t)(a) << 24 | (uint32_t)(uint8_t)(b) << 16 | (uint32_t)(uint8_t)(c) << 8 | \
   (uint32_t)(uint8_t)(d))

// Only the first four characters are compared, apart from the names that begin with "Colo". A
// result of -1 means the name is unknown, which SetBlendMode relies on.
static int BlendTypeFromName(const vx_stringc& name) {
  switch (Tag4(name)) {
    case TAG4('N', 'o', 'r', 'm'):
    case TAG4('C', 'o', 'm', 'p'):
      return PDF_BLEND_NORMAL;
    case TAG4('M', 'u', 'l', 't'):
      return PDF_BLEND_MULTIPLY;
    case TAG4('S', 'c', 'r', 'e'):
      return PDF_BLEND_SCREEN;
    case TAG4('O', 'v', 'e', 'r'):
      return PDF_BLEND_OVERLAY;
    case TAG4('D', 'a', 'r', 'k'):
      return PDF_BLEND_DARKEN;
    case TAG4('L', 'i', 'g', 'h'):
      return PDF_BLEND_LIGHTEN;
    // Three modes share these four letters and are told apart by length: ColorDodge has 10
    // characters, ColorBurn 9, and any other length counts as Color.
    case TAG4('C', 'o', 'l', 'o'):
      if (name.GetLength() == 10) return PDF_BLEND_COLORDODGE;
      if (name.GetLength() == 9) return PDF_BLEND_COLORBURN;
      return PDF_BLEND_COLOR;
    case TAG4('H', 'a', 'r', 'd'):
      return PDF_BLEND_HARDLIGHT;
    case TAG4('S', 'o', 'f', 't'):
      return PDF_BLEND_SOFTLIGHT;
    case TAG4('D', 'i', 'f', 'f'):
      return PDF_BLEND_DIFFERENCE;
    case TAG4('E', 'x', 'c', 'l'):
      return PDF_BLEND_EXCLUSION;
    // The name has three letters, so the fourth byte is the zero padding; a longer name such as
    // "Hues" does not match.
    case TAG4('H', 'u', 'e', 0):
      return PDF_BLEND_HUE;
    case TAG4('S', 'a', 't', 'u'):
      return PDF_BLEND_SATURATION;
    case TAG4('L', 'u', 'm', 'i'):
      return PDF_BLEND_LUMINOSITY;
    default:
      return -1;
  }
}

void pdf_general_state_data::SetBlendMode(const vx_stringc& name) {
  // An overlong name is ignored whole: both the stored text and the type keep their earlier
  // values.
  if (name.GetLength() > 15) return;
  memset(m_BlendMode, 0, sizeof(m_BlendMode));
  memcpy(m_BlendMode, name.GetPtr(), (size_t)name.GetLength());
  int type = BlendTypeFromName(name);
  // An unknown name keeps its text in m_BlendMode while the type falls back to Normal, so the two
  // can differ after this. The report is skipped when there is no module manager.
  if (type < 0) {
    if (pdf_module_mgr* mgr = pdf_module_mgr::Get()) mgr->ReportError(2, "Unsupported Blend Type");
    type = PDF_BLEND_NORMAL;
  }
  m_BlendType = type;
}

// 0 stands for RelativeColorimetric as well as for names that are not recognised, since neither
// has a case of its own.
int RI_StringToId(const vx_string& name) {
  switch (Tag4(name)) {
    case TAG4('A', 'b', 's', 'o'):
      return 1;
    case TAG4('S', 'a', 't', 'u'):
      return 2;
    case TAG4('P', 'e', 'r', 'c'):
      return 3;
    default:
      return 0;
  }
}

void pdf_general_state::SetRenderIntent(const vx_string& name) {
  GetModify()->m_RenderIntent = RI_StringToId(name);
}

// ------------------------------------------------------------ bundles

pdf_graphic_states::~pdf_graphic_states() {
  // General, text, colour, graph state, clip path: the members go in the
  // reverse of their declaration order.
}

// Only the colour state is reset; clip path, graph, text and general states stay as they are. The
// old colour data is let go first, so the defaults are not written over it.
void pdf_graphic_states::DefaultStates() {
  m_ColorState.SetNull();
  m_ColorState.GetModify()->Default();
}

void pdf_graphic_states::CopyStates(const pdf_graphic_states& src) {
  m_ClipPath = src.m_ClipPath;
  m_GraphState = src.m_GraphState;
  m_ColorState = src.m_ColorState;
  m_TextState = src.m_TextState;
  m_GeneralState = src.m_GeneralState;
}

pdf_all_states::pdf_all_states()
    : m_TextX(0),
      m_TextY(0),
      m_TextLineX(0),
      m_TextLineY(0),
      m_TextLeading(0),
      m_TextRise(0),
      m_TextHorzScale(1.0f) {}

// The base class part goes through CopyStates, the rest field by field. A field added to
// pdf_all_states needs a line here, or the target would keep its old value.
void pdf_all_states::Copy(const pdf_all_states& src) {
  CopyStates(src);
  m_TextMatrix = src.m_TextMatrix;
  m_CTM = src.m_CTM;
  m_TextX = src.m_TextX;
  m_TextY = src.m_TextY;
  m_TextLineX = src.m_TextLineX;
  m_TextLineY = src.m_TextLineY;
  m_TextLeading = src.m_TextLeading;
  m_TextRise = src.m_TextRise;
  m_TextHorzScale = src.m_TextHorzScale;
}

// Fills the dash array of a graph state from a PDF array, each value scaled.
static void SetDashes(pdf_graph_state_data* state, pdf_array* dashes, float scale) {
  // A null array asks for zero dashes, which means a solid line.
  int count = dashes ? dashes->GetCount() : 0;
  // When the state refuses the count, no dash is written. The loop below then runs to the count
  // held by the state rather than to the array's.
  if (!state->SetDashCount(count)) return;
  for (int i = 0; i < state->m_nDashCount; i++) state->m_pDashes[i] = dashes->GetNumber(i) * scale;
}

void pdf_all_states::SetLineDash(pdf_array* dashes, float phase, float scale) {
  pdf_graph_state_data* state = m_GraphState.GetModify();
  // Phase and dashes take the same scale so that the pattern keeps its proportions: phase 2 and
  // dashes 4 2 at scale 0.5 become phase 1 and dashes 2 1.
  state->m_fDashPhase = phase * scale;
  SetDashes(state, dashes, scale);
}

// Applies the dictionary entry by entry to the graph, text and general states; keys without a case
// are ignored. A null gs only records the current matrix. target may be null, in which case the
// background alpha flag is not raised.
void pdf_all_states::ProcessExtGS(pdf_dictionary* gs, pdf_document* doc, pdf_pageobjects* target) {
  pdf_general_state_data* general = m_GeneralState.GetModify();
  if (!gs) {
    general->m_Matrix = m_CTM;
    return;
  }
  // The entries come in whatever order the dictionary yields, so cases where one key overrides
  // another ask KeyExist instead of relying on order.
  VX_POSITION pos = gs->GetStartPosition();
  while (pos) {
    vx_string key;
    pdf_object* element = gs->GetNextElement(pos, key);
    pdf_object* value = element ? element->GetDirect() : nullptr;
    // GetNextElement has already moved pos on, so skipping an entry that resolves to nothing
    // cannot stall the loop.
    if (!value) continue;
    int type = value->GetType();
    switch (Tag4(key)) {
      case TAG4('L', 'W', 0, 0):
        m_GraphState.GetModify()->m_fWidth = value->GetNumber();
        break;
      case TAG4('L', 'C', 0, 0):
        m_GraphState.GetModify()->m_nCap = value->GetInteger();
        break;
      case TAG4('L', 'J', 0, 0):
        m_GraphState.GetModify()->m_nJoin = value->GetInteger();
        break;
      case TAG4('M', 'L', 0, 0):
        m_GraphState.GetModify()->m_fMiterLimit = value->GetNumber();
        break;
      // The value is a pair of dash array and phase: [[3 2] 1] gives dashes 3 and 2 with phase 1.
      // Without an inner array the whole entry is skipped and the phase stays too.
      case TAG4('D', 0, 0, 0): {
        if (type != PDFOBJ_ARRAY) break;
        pdf_array* dash = static_cast<pdf_array*>(value);
        pdf_array* inner = dash->GetArray(0);
        if (!inner) break;
        pdf_graph_state_data* state = m_GraphState.GetModify();
        state->m_fDashPhase = dash->GetNumber(1);
        SetDashes(state, inner, 1.0f);
        break;
      }
      case TAG4('R', 'I', 0, 0):
        if (type == PDFOBJ_NAME) m_GeneralState.SetRenderIntent(value->GetString());
        break;
      case TAG4('O', 'P', 0, 0):
        general->m_StrokeOP = value->GetInteger();
        // OP alone governs filling as well. When op is present its own case sets m_FillOP, so OP
        // true with op false ends as stroke 1 and fill 0 in either order.
        if (!gs->KeyExist("op")) general->m_FillOP = value->GetInteger();
        break;
      case TAG4('o', 'p', 0, 0):
        general->m_FillOP = value->GetInteger();
        break;
      case TAG4('O', 'P', 'M', 0):
        general->m_OPMode = value->GetInteger();
        break;
      case TAG4('F', 'o', 'n', 't'): {
        if (type != PDFOBJ_ARRAY) break;
        pdf_array* font = static_cast<pdf_array*>(value);
        pdf_text_state_data* text = m_TextState.GetModify();
        // The array is font, then size; only the size at index 1 is read.
        text->m_FontSize = font->GetNumber(1);
        // Fonts load through the document's font cache, which the font
        // layer fills; until then the state keeps no font.
        (void)doc;
        break;
      }
      case TAG4('B', 'G', 0, 0):
        // BG2 takes precedence over BG wherever it stands in the dictionary; UCR2 and TR2 do the
        // same for UCR and TR.
        if (!gs->KeyExist("BG2")) general->m_pBG = value;
        break;
      case TAG4('B', 'G', '2', 0):
        general->m_pBG = value;
        break;
      case TAG4('U', 'C', 'R', 0):
        if (!gs->KeyExist("UCR2")) general->m_pUCR = value;
        break;
      case TAG4('U', 'C', 'R', '2'):
        general->m_pUCR = value;
        break;
      case TAG4('T', 'R', 0, 0):
        if (gs->KeyExist("TR2")) break;
        // A name such as Identity is not a function object, so it is stored as null, meaning no
        // transfer function.
        general->m_pTR = type == PDFOBJ_NAME ? nullptr : value;
        break;
      case TAG4('T', 'R', '2', 0):
        general->m_pTR = type == PDFOBJ_NAME ? nullptr : value;
        break;
      case TAG4('H', 'T', 0, 0):
        general->m_pHT = value;
        break;
      case TAG4('F', 'L', 0, 0):
        general->m_Flatness = value->GetNumber();
        break;
      case TAG4('S', 'M', 0, 0):
        general->m_Smoothness = value->GetNumber();
        break;
      case TAG4('S', 'A', 0, 0):
        general->m_StrokeAdjust = value->GetInteger();
        break;
      case TAG4('B', 'M', 0, 0): {
        pdf_object* name = value;
        // An array lists modes by preference, and just the first is considered: [/Multiply
        // /Screen] selects Multiply. If that element is not a name, the current mode stays.
        if (type == PDFOBJ_ARRAY) name = static_cast<pdf_array*>(value)->GetElementValue(0);
        if (!name || name->GetType() != PDFOBJ_NAME) break;
        general->SetBlendMode(name->GetString());
        // Tests the numeric order of the blend constants, so renumbering them would change which
        // modes raise the flag. It must follow SetBlendMode, which stores the type read here.
        if (general->m_BlendType >= PDF_BLEND_SCREEN && target)
          target->m_bBackgroundAlphaNeeded = 1;
        break;
      }
      case TAG4('S', 'M', 'a', 's'):
        if (type == PDFOBJ_DICTIONARY) {
          general->m_pSoftMask = value;
          // The mask is tied to the matrix in force when it is set, so later changes to m_CTM do
          // not move it.
          general->m_SMaskMatrix = m_CTM;
        } else {
          // Anything but a dictionary, such as the name None, removes the mask. The old mask
          // matrix stays behind and has no meaning without one.
          general->m_pSoftMask = nullptr;
        }
        break;
      // Tags are case-sensitive: CA is the stroke alpha, ca below the fill alpha.
      case TAG4('C', 'A', 0, 0):
        general->m_StrokeAlpha = PDF_ClipFloat(value->GetNumber());
        break;
      case TAG4('c', 'a', 0, 0):
        general->m_FillAlpha = PDF_ClipFloat(value->GetNumber());
        break;
      case TAG4('A', 'I', 'S', 0):
        general->m_AlphaSource = value->GetInteger();
        break;
      case TAG4('T', 'K', 0, 0):
        general->m_TextKnockout = value->GetInteger();
        break;
      default:
        break;
    }
  }
  // Recorded after the entries, and in the early return for a null gs as well, so m_Matrix is set
  // on either path.
  general->m_Matrix = m_CTM;
}
