// The interpreter core: set-up, the main loop, operands, the operator table
// and resource lookup.
#include "pdf/pdf_content_parser.h"

#include <string.h>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_parser.h"
#include "pdf/pdf_text.h"
#include "pdf/pdf_type3font.h"
#include "vx/vx_conv.h"
#include "vx/vx_memory.h"

// Turns a content stream into page objects. PrepareParse must run first, because it creates the
// current states and sets the resources, matrix and object list that handlers use. Parse then
// reads one element at a time: numbers, names and objects wait in a small ring of operands, and a
// keyword is looked up in the sorted operator table. Its handler reads the operands backwards from
// the newest and changes the states or adds objects. The operands are dropped after each keyword,
// known or not, unless the handler aborts the parse. A missing font or color space is recorded in
// a flag.
pdf_stream_content_parser::pdf_stream_content_parser()
    : m_pDocument(nullptr),
      m_pPageResources(nullptr),
      m_pObjectList(nullptr),
      m_pResources(nullptr),
      m_Level(0),
      m_ParamStartPos(0),
      m_ParamCount(0),
      m_bAbort(FALSE),
      m_pSyntax(nullptr),
      m_pCurStates(nullptr),
      m_pPathPoints(nullptr),
      m_PathPointCount(0),
      m_PathAllocSize(0),
      m_PathStartX(0),
      m_PathStartY(0),
      m_PathCurrentX(0),
      m_PathCurrentY(0),
      m_PathClipType(0),
      m_bResourceMissing(FALSE),
      m_ClipCount(0),
      m_pStateStack(nullptr),
      m_StateCount(0),
      m_StateAlloc(0),
      m_nSkippedSaves(0),
      m_bColored(FALSE),
      m_CompatCount(0),
      m_pLastImage(nullptr) {
  // Zeroed slots read as type 0 with a null object, which is also what ReleaseParam leaves behind,
  // so an unused slot never appears to own anything.
  memset(m_ParamBuf, 0, sizeof(m_ParamBuf));
  memset(m_Type3Data, 0, sizeof(m_Type3Data));
}

// Operands can still be held here, since Parse returns without clearing them after an abort, at
// the object limit, or when data ends without a closing keyword. Saved states are likewise left
// over when q outnumbers Q. Each saved state is deleted singly before the array of pointers that
// holds them is freed.
pdf_stream_content_parser::~pdf_stream_content_parser() {
  ClearAllParams();
  ReleaseClipTexts();
  for (int i = 0; i < m_StateCount; i++) delete m_pStateStack[i];
  VX_FreeMemory(m_pStateStack);
  delete m_pCurStates;
  VX_FreeMemory(m_pPathPoints);
}

// Null arguments have separate meanings: without a base matrix, box or options the members keep
// their present values, and without resources the page's are used, which is how a form lacking its
// own dictionary still finds its fonts. That choice is made once here for the whole dictionary;
// later lookups do not fall back to the page name by name.
void pdf_stream_content_parser::PrepareParse(pdf_document* doc, pdf_dictionary* page_resources,
                                             const vx_matrix* base_matrix, pdf_pageobjects* objects,
                                             pdf_dictionary* resources, const pdf_rect* bbox,
                                             const pdf_parse_options* options,
                                             const pdf_all_states* states, int level) {
  memset(m_Type3Data, 0, sizeof(m_Type3Data));
  m_pDocument = doc;
  m_pPageResources = page_resources;
  if (base_matrix) m_mtContentToUser = *base_matrix;
  m_pObjectList = objects;
  m_pResources = resources ? resources : page_resources;
  if (bbox) m_BBox = *bbox;
  if (options) m_Options = *options;
  m_Level = level;
  // Deleting first lets the same parser be prepared again without leaking the earlier states.
  delete m_pCurStates;
  m_pCurStates = new pdf_all_states;
  if (states) {
    // The caller's states are copied, so operators in this content change the parser's own set and
    // a nested form starts from what surrounds it.
    m_pCurStates->Copy(*states);
  } else {
    // With nothing to inherit, the records are requested through GetModify up front, before any
    // operator or SetGraphicStates works with them.
    m_pCurStates->m_GeneralState.GetModify();
    m_pCurStates->m_GraphState.GetModify();
    m_pCurStates->m_TextState.GetModify();
    m_pCurStates->m_ColorState.GetModify();
  }
}

// ------------------------------------------------------------------ operands

void pdf_stream_content_parser::ReleaseParam(param& p) {
  // Only type 0 owns an object. Types 2 (number) and 4 (short name) keep their value in the slot
  // itself, so the type has to be tested before the pointer.
  if (p.type == 0 && p.obj) p.obj->Destroy();
  p.type = 0;
  p.obj = nullptr;
}

// Hands out the slot for the newest operand of a ring; the caller must set its type and value.
// With all slots in use and the start at 0, slot 0 is released, the start moves to 1 and slot 0
// becomes the newest, so the count stays the same and the order is kept. An overlong operand list
// therefore keeps its last operands, the ones nearest the operator.
pdf_stream_content_parser::param* pdf_stream_content_parser::NextParam() {
  uint32_t index;
  if (m_ParamCount == PDF_CONTENT_PARAM_BUF_SIZE) {
    // Full: the oldest operand makes room for the newest.
    index = m_ParamStartPos;
    ReleaseParam(m_ParamBuf[index]);
    m_ParamStartPos = (m_ParamStartPos + 1) % PDF_CONTENT_PARAM_BUF_SIZE;
  } else {
    index = (m_ParamStartPos + m_ParamCount) % PDF_CONTENT_PARAM_BUF_SIZE;
    m_ParamCount++;
  }
  return &m_ParamBuf[index];
}

// Walks from the start position and wraps, because the live slots need not begin at index 0. Any
// pointer obtained from GetObject is invalid after this.
void pdf_stream_content_parser::ClearAllParams() {
  for (uint32_t i = 0; i < m_ParamCount; i++)
    ReleaseParam(m_ParamBuf[(m_ParamStartPos + i) % PDF_CONTENT_PARAM_BUF_SIZE]);
  m_ParamStartPos = 0;
  m_ParamCount = 0;
}

// A negative length means the text is null-terminated. The conversion decides whether the value is
// an integer or a float, and GetNumber relies on that flag to read the right member.
void pdf_stream_content_parser::AddNumberParam(const char* text, int length) {
  param* p = NextParam();
  p->type = 2;
  vx_stringc word(text, length < 0 ? (int)strlen(text) : length);
  VXSYS_aton(word, &p->number.is_integer, &p->number.i);
}

void pdf_stream_content_parser::AddNameParam(const char* text, int length) {
  vx_stringc raw(text, length < 0 ? (int)strlen(text) : length);
  // Escapes are decoded only if a # is present, so A#20B becomes "A B" while ordinary names skip
  // that work. The text is expected without its leading slash.
  vx_string name =
      memchr(raw.GetPtr(), '#', (size_t)raw.GetLength()) ? PDF_NameDecode(raw) : vx_string(raw);
  param* p = NextParam();
  // The slot's own buffer serves names of up to 32 bytes, measured after decoding. A longer one
  // becomes a pdf_name object owned by the slot, and GetString hides the difference from handlers.
  if (name.GetLength() > 32) {
    p->type = 0;
    p->obj = new pdf_name(name);
    return;
  }
  p->type = 4;
  p->name.len = name.GetLength();
  memcpy(p->name.buf, name.c_str(), (size_t)p->name.len);
}

// The slot takes ownership: the object is destroyed when the operand is cleared or pushed out of
// the ring.
void pdf_stream_content_parser::AddObjectParam(pdf_object* obj) {
  param* p = NextParam();
  p->type = 0;
  p->obj = obj;
}

// Index 0 is the newest operand, so handlers count back from the operator. For "10 20 30" starting
// at slot 0, index 0 gives slot 0 + 3 - 1 - 0 = 2, the 30, and index 2 gives the 10. An index past
// the count gives null, which the getters turn into 0, an empty string or null.
pdf_stream_content_parser::param* pdf_stream_content_parser::ParamAt(uint32_t index) {
  if (index >= m_ParamCount) return nullptr;
  uint32_t real = (m_ParamStartPos + m_ParamCount - 1 - index) % PDF_CONTENT_PARAM_BUF_SIZE;
  return &m_ParamBuf[real];
}

float pdf_stream_content_parser::GetNumber(uint32_t index) {
  param* p = ParamAt(index);
  if (!p) return 0;
  // Integers are converted to float, so those beyond 24 bits of precision may be rounded.
  if (p->type == 2) return p->number.is_integer ? (float)p->number.i : p->number.f;
  if (p->type == 0) return p->obj ? p->obj->GetNumber() : 0;
  return 0;
}

// Rounds to nearest with halves away from zero: 2.5 becomes 3 and -2.5 becomes -3. Values outside
// the int range are clamped before the cast, which would otherwise be undefined, and a value that
// is not a number gives 0.
int pdf_stream_content_parser::GetInteger(uint32_t index) {
  float v = GetNumber(index);
  if (v != v) return 0;
  float x = v > 0 ? v + 0.5f : v - 0.5f;
  if (x >= 2147483647.0f) return 0x7FFFFFFF;
  if (x <= -2147483648.0f) return (int)0x80000000;
  return (int)x;
}

// Numbers are not turned into text: a type 2 operand gives an empty string, the same as a missing
// one.
vx_string pdf_stream_content_parser::GetString(uint32_t index) {
  param* p = ParamAt(index);
  if (!p) return vx_string();
  if (p->type == 4) return vx_string(p->name.buf, p->name.len);
  if (p->type == 0 && p->obj) return p->obj->GetString();
  return vx_string();
}

// Converts a number or short name into a real object in place, so a second call returns the same
// pointer. The slot remains the owner; callers must neither destroy the result nor keep it beyond
// the current operator.
pdf_object* pdf_stream_content_parser::GetObject(uint32_t index) {
  param* p = ParamAt(index);
  if (!p) return nullptr;
  if (p->type == 2) {
    pdf_object* obj =
        p->number.is_integer ? new pdf_number(p->number.i) : new pdf_number(p->number.f);
    p->type = 0;
    p->obj = obj;
  } else if (p->type == 4) {
    pdf_object* obj = new pdf_name(vx_stringc(p->name.buf, p->name.len));
    p->type = 0;
    p->obj = obj;
  }
  return p->obj;
}

// ------------------------------------------------------------------ resources

pdf_object* pdf_stream_content_parser::FindResourceObj(const vx_stringc& category,
                                                       const vx_string& name) {
  // A null result covers missing resources, a missing category and a missing name alike. No flag
  // is set here, because for some callers, such as the Default color space lookup, absence is
  // normal.
  if (!m_pResources) return nullptr;
  pdf_dictionary* dict = m_pResources->GetDict(category);
  return dict ? dict->GetElementValue(name) : nullptr;
}

pdf_colorspace* pdf_stream_content_parser::FindColorSpace(const vx_string& name) {
  if (name == "Pattern") return pdf_colorspace::GetStockCS(PDFCS_PATTERN);
  if (name == "DeviceGray" || name == "DeviceCMYK" || name == "DeviceRGB") {
    // Mid(6) cuts off "Device", so DeviceGray is looked up as DefaultGray. If the resources define
    // that entry it replaces the device space; if not, the stock space is used and nothing counts
    // as missing.
    vx_string def = vx_string("Default") + name.Mid(6);
    pdf_object* obj = FindResourceObj("ColorSpace", def);
    if (obj && m_pDocument) return m_pDocument->LoadColorSpace(obj, nullptr);
    int family = name == "DeviceGray"  ? PDFCS_DEVICEGRAY
                 : name == "DeviceRGB" ? PDFCS_DEVICERGB
                                       : PDFCS_DEVICECMYK;
    return pdf_colorspace::GetStockCS(family);
  }
  pdf_object* obj = FindResourceObj("ColorSpace", name);
  if (!obj) {
    m_bResourceMissing = TRUE;
    return nullptr;
  }
  return m_pDocument ? m_pDocument->LoadColorSpace(obj, nullptr) : nullptr;
}

pdf_font* pdf_stream_content_parser::FindFont(const vx_string& name) {
  pdf_object* obj = FindResourceObj("Font", name);
  if (obj) obj = obj->GetDirect();
  if (!obj || obj->GetType() != PDFOBJ_DICTIONARY) {
    m_bResourceMissing = TRUE;
    // Text in an unknown font is still given a usable font, while the flag records that the
    // resource was absent.
    return pdf_font::GetStockFont("Helvetica");
  }
  pdf_font* font = m_pDocument ? m_pDocument->LoadFont(static_cast<pdf_dictionary*>(obj)) : nullptr;
  // Glyph procedures without resources of their own use those of the
  // content that shows them.
  if (font && font->GetFontType() == PDFFONT_TYPE3)
    static_cast<pdf_type3_font*>(font)->SetPageResources(m_pResources);
  return font;
}

void pdf_stream_content_parser::SetGraphicStates(pdf_pageobject* obj, VX_BOOL color, VX_BOOL text,
                                                 VX_BOOL graph) {
  // The general state, clip path and content mark go to every object. Color, text and graph states
  // are copied only on request, so each caller chooses the ones its kind of object draws with.
  obj->m_GeneralState = m_pCurStates->m_GeneralState;
  obj->m_ClipPath = m_pCurStates->m_ClipPath;
  obj->m_ContentMark.AssignRef(m_CurContentMark);
  if (color) obj->m_ColorState = m_pCurStates->m_ColorState;
  if (text) obj->m_TextState = m_pCurStates->m_TextState;
  if (graph) obj->m_GraphState = m_pCurStates->m_GraphState;
}

// ------------------------------------------------------------------ dispatch

typedef void (pdf_stream_content_parser::*handler_fn)();

// One row of the operator table: the packed name and the member function that carries it out.
struct op_entry {
  uint32_t key;
  handler_fn handler;
};

// Packs up to three characters from the top byte down and leaves the rest zero: BT becomes
// 0x42540000. Numeric order is then alphabetical order with a shorter name before its extensions,
// as in B, B*, BDC. A new operator must be inserted in that order or the binary search can miss
// it.
#define OPKEY1(a) ((uint32_t)(uint8_t)(a) << 24)
#define OPKEY2(a, b) (OPKEY1(a) | (uint32_t)(uint8_t)(b) << 16)
#define OPKEY3(a, b, c) (OPKEY2(a, b) | (uint32_t)(uint8_t)(c) << 8)

using P = pdf_stream_content_parser;

// Sorted by key.
static const op_entry kOperators[] = {
    {OPKEY1('"'), &P::Handle_NextLineShowText_Space},
    {OPKEY1('\''), &P::Handle_NextLineShowText},
    {OPKEY1('B'), &P::Handle_FillStrokePath},
    {OPKEY2('B', '*'), &P::Handle_EOFillStrokePath},
    {OPKEY3('B', 'D', 'C'), &P::Handle_BeginMarkedContent_Dictionary},
    {OPKEY2('B', 'I'), &P::Handle_BeginImage},
    {OPKEY3('B', 'M', 'C'), &P::Handle_BeginMarkedContent},
    {OPKEY2('B', 'T'), &P::Handle_BeginText},
    {OPKEY2('B', 'X'), &P::Handle_BeginSectionUndefined},
    {OPKEY2('C', 'S'), &P::Handle_SetColorSpace_Stroke},
    {OPKEY2('D', 'P'), &P::Handle_MarkPlace_Dictionary},
    {OPKEY2('D', 'o'), &P::Handle_ExecuteXObject},
    {OPKEY2('E', 'I'), &P::Handle_EndImage},
    {OPKEY3('E', 'M', 'C'), &P::Handle_EndMarkedContent},
    {OPKEY2('E', 'T'), &P::Handle_EndText},
    {OPKEY2('E', 'X'), &P::Handle_EndSectionUndefined},
    {OPKEY1('F'), &P::Handle_FillPathOld},
    {OPKEY1('G'), &P::Handle_SetGray_Stroke},
    {OPKEY2('I', 'D'), &P::Handle_BeginImageData},
    {OPKEY1('J'), &P::Handle_SetLineCap},
    {OPKEY1('K'), &P::Handle_SetCMYKColor_Stroke},
    {OPKEY1('M'), &P::Handle_SetMiterLimit},
    {OPKEY2('M', 'P'), &P::Handle_MarkPlace},
    {OPKEY1('Q'), &P::Handle_RestoreGraphState},
    {OPKEY2('R', 'G'), &P::Handle_SetRGBColor_Stroke},
    {OPKEY1('S'), &P::Handle_StrokePath},
    {OPKEY2('S', 'C'), &P::Handle_SetColor_Stroke},
    {OPKEY3('S', 'C', 'N'), &P::Handle_SetColorPS_Stroke},
    {OPKEY2('T', '*'), &P::Handle_MoveToNextLine},
    {OPKEY2('T', 'D'), &P::Handle_MoveTextPoint_SetLeading},
    {OPKEY2('T', 'J'), &P::Handle_ShowText_Positioning},
    {OPKEY2('T', 'L'), &P::Handle_SetTextLeading},
    {OPKEY2('T', 'c'), &P::Handle_SetCharSpace},
    {OPKEY2('T', 'd'), &P::Handle_MoveTextPoint},
    {OPKEY2('T', 'f'), &P::Handle_SetFont},
    {OPKEY2('T', 'j'), &P::Handle_ShowText},
    {OPKEY2('T', 'm'), &P::Handle_SetTextMatrix},
    {OPKEY2('T', 'r'), &P::Handle_SetTextRenderMode},
    {OPKEY2('T', 's'), &P::Handle_SetTextRise},
    {OPKEY2('T', 'w'), &P::Handle_SetWordSpace},
    {OPKEY2('T', 'z'), &P::Handle_SetHorzScale},
    {OPKEY1('W'), &P::Handle_Clip},
    {OPKEY2('W', '*'), &P::Handle_EOClip},
    {OPKEY1('b'), &P::Handle_CloseFillStrokePath},
    {OPKEY2('b', '*'), &P::Handle_CloseEOFillStrokePath},
    {OPKEY1('c'), &P::Handle_CurveTo_123},
    {OPKEY2('c', 'm'), &P::Handle_ConcatMatrix},
    {OPKEY2('c', 's'), &P::Handle_SetColorSpace_Fill},
    {OPKEY1('d'), &P::Handle_SetDash},
    {OPKEY2('d', '0'), &P::Handle_SetCharWidth},
    {OPKEY2('d', '1'), &P::Handle_SetCachedDevice},
    {OPKEY1('f'), &P::Handle_FillPath},
    {OPKEY2('f', '*'), &P::Handle_EOFillPath},
    {OPKEY1('g'), &P::Handle_SetGray_Fill},
    {OPKEY2('g', 's'), &P::Handle_SetExtendGraphState},
    {OPKEY1('h'), &P::Handle_ClosePath},
    {OPKEY1('i'), &P::Handle_SetFlat},
    {OPKEY1('j'), &P::Handle_SetLineJoin},
    {OPKEY1('k'), &P::Handle_SetCMYKColor_Fill},
    {OPKEY1('l'), &P::Handle_LineTo},
    {OPKEY1('m'), &P::Handle_MoveTo},
    {OPKEY1('n'), &P::Handle_EndPath},
    {OPKEY1('q'), &P::Handle_SaveGraphState},
    {OPKEY2('r', 'e'), &P::Handle_Rectangle},
    {OPKEY2('r', 'g'), &P::Handle_SetRGBColor_Fill},
    {OPKEY2('r', 'i'), &P::Handle_SetRenderIntent},
    {OPKEY1('s'), &P::Handle_CloseStrokePath},
    {OPKEY2('s', 'c'), &P::Handle_SetColor_Fill},
    {OPKEY3('s', 'c', 'n'), &P::Handle_SetColorPS_Fill},
    {OPKEY2('s', 'h'), &P::Handle_ShadeFill},
    {OPKEY1('v'), &P::Handle_CurveTo_23},
    {OPKEY1('w'), &P::Handle_SetLineWidth},
    {OPKEY1('y'), &P::Handle_CurveTo_13},
};

// Builds the same key as the OPKEY macros and searches by halves. Words that are empty or longer
// than three characters cannot be in the table and are turned away first.
static handler_fn FindHandler(const char* word, uint32_t size) {
  if (size == 0 || size > 3) return nullptr;
  uint32_t key = 0;
  // Runs four times whatever the length, so short words are padded with zero bytes and line up
  // with the table keys.
  for (uint32_t i = 0; i < 4; i++) key = (key << 8) | (i < size ? (uint8_t)word[i] : 0);
  int low = 0, high = (int)(sizeof(kOperators) / sizeof(kOperators[0])) - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    // Both sides are compared as signed values. Table keys start with ASCII characters and stay
    // positive; a word whose first byte is 0x80 or above becomes negative, sorts below them all
    // and is not found.
    int32_t k = (int32_t)kOperators[middle].key;
    if ((int32_t)key == k) return kOperators[middle].handler;
    if ((int32_t)key < k)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return nullptr;
}

uint32_t pdf_stream_content_parser::Parse(const uint8_t* data, uint32_t size,
                                          uint32_t max_objects) {
  // Too deep a level draws nothing, marks the list as cut and reports the whole input as consumed.
  if (m_Level > PDF_CONTENT_MAX_NESTING_LEVEL) {
    if (m_pObjectList) m_pObjectList->m_bNestingCut = 1;
    return size;
  }
  // The list may already hold objects, for instance when a form is expanded into its parent's
  // list, so the limit applies only to what this call adds.
  int start_count = m_pObjectList ? m_pObjectList->CountObjects() : 0;
  pdf_stream_parser syntax(data, size);
  // Handlers such as the inline image one read on from the same syntax object. It lives on this
  // stack frame, so the pointer is reset on both ways out.
  m_pSyntax = &syntax;
  while (1) {
    int type = syntax.ParseNextElement();
    if (type == pdf_stream_parser::EndOfData) break;
    switch (type) {
      case pdf_stream_parser::Number:
        AddNumberParam(syntax.GetWord(), (int)syntax.GetWordSize());
        break;
      case pdf_stream_parser::Name:
        // Skips the leading slash, which the syntax parser leaves in the word.
        AddNameParam(syntax.GetWord() + 1, (int)syntax.GetWordSize() - 1);
        break;
      case pdf_stream_parser::Object:
        AddObjectParam(syntax.TakeObject());
        break;
      case pdf_stream_parser::Keyword: {
        handler_fn handler = FindHandler(syntax.GetWord(), syntax.GetWordSize());
        if (handler) (this->*handler)();
        // An abort returns at once with the position just after the operator, leaving its operands
        // for the destructor to release.
        if (m_bAbort) {
          m_pSyntax = nullptr;
          return syntax.GetPos();
        }
        // Runs for unknown keywords too, so their operands cannot leak into the next operator.
        ClearAllParams();
        break;
      }
    }
    int added = m_pObjectList ? m_pObjectList->CountObjects() - start_count : 0;
    // A limit of 0 means none: 0 - 1 wraps to the largest unsigned value, which no count exceeds.
    // With a limit of 5 the loop ends once 5 objects have been added, since 4 < 5.
    if (max_objects - 1 < (uint32_t)added) break;
  }
  m_pSyntax = nullptr;
  return syntax.GetPos();
}
