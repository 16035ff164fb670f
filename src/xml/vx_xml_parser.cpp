// Lenient single-pass XML reader over blocks of bytes, and the composer.
#include "vx/vx_buffer.h"
#include "vx/vx_conv.h"
#include "vx/vx_memory.h"
#include "vx/vx_stream.h"
#include "vx/vx_xml.h"
#include "vx/vx_xml_bounds.h"

namespace {

struct ByteTypes {
  VX_BYTE v[256];
  constexpr ByteTypes() : v() {
    for (int c = 0; c < 256; ++c) {
      VX_BYTE t = 0;
      if (c <= 0x20 || c == 0xFE || c == 0xFF) t |= 0x01;
      bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x80 && c <= 0xFD);
      bool digit = c >= '0' && c <= '9';
      if (letter) t |= 0x02 | 0x08 | 0x10;
      if (digit) t |= 0x04 | 0x10 | 0x20;
      if (c == ':' || c == '_') t |= 0x08;
      if (c == '-' || c == '.' || c == '_') t |= 0x10;
      if (c >= 'a' && c <= 'f') t |= 0x40;
      if (c >= 'A' && c <= 'F') t |= 0x60;
      v[c] = t;
    }
  }
};
constexpr ByteTypes kByteTypes;

// Growable wide text with the UTF-8 decoding rules of the core library:
// a lead byte replaces an unfinished sequence, stray continuation bytes and
// 0xFE/0xFF are ignored, an unfinished sequence produces nothing.
class TextRun {
 public:
  TextRun() : m_pBuf(nullptr), m_nLen(0), m_nCap(0), m_nPending(0), m_Acc(0) {}
  ~TextRun() { VX_FreeMemory(m_pBuf); }
  void Input(VX_BYTE b) {
    if (b < 0x80) {
      m_nPending = 0;
      Append(b);
    } else if (b >= 0xC0) {
      if (b < 0xE0) {
        m_nPending = 1;
        m_Acc = VX_DWORD(b & 0x1F) << 6;
      } else if (b < 0xF0) {
        m_nPending = 2;
        m_Acc = VX_DWORD(b & 0x0F) << 12;
      } else if (b < 0xF8) {
        m_nPending = 3;
        m_Acc = VX_DWORD(b & 0x07) << 18;
      } else if (b < 0xFC) {
        m_nPending = 4;
        m_Acc = VX_DWORD(b & 0x03) << 24;
      } else if (b < 0xFE) {
        m_nPending = 5;
        m_Acc = VX_DWORD(b & 0x01) << 30;
      }
    } else if (m_nPending) {
      --m_nPending;
      m_Acc |= VX_DWORD(b & 0x3F) << (6 * m_nPending);
      if (!m_nPending) Append(m_Acc);
    }
  }
  void DropPending() { m_nPending = 0; }
  void Append(VX_DWORD code) {
    if (m_nLen == m_nCap) {
      int cap = m_nCap ? m_nCap * 2 : 64;
      m_pBuf = static_cast<wchar_t*>(
          VX_ReallocMemoryOrAbort(m_pBuf, static_cast<size_t>(cap) * sizeof(wchar_t)));
      m_nCap = cap;
    }
    m_pBuf[m_nLen++] = static_cast<wchar_t>(code);
  }
  void Clear() {
    m_nLen = 0;
    m_nPending = 0;
  }
  void TrimTrailing() {
    while (m_nLen > 0) {
      wchar_t c = m_pBuf[m_nLen - 1];
      if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n') break;
      --m_nLen;
    }
  }
  int GetLength() const { return m_nLen; }
  vx_wstring Take() {
    vx_wstring s(m_pBuf, m_nLen);
    Clear();
    return s;
  }

 private:
  wchar_t* m_pBuf;
  int m_nLen;
  int m_nCap;
  int m_nPending;
  VX_DWORD m_Acc;
};

}  // namespace

const VX_BYTE* const g_XML_ByteTypes = kByteTypes.v;

// ------------------------------------------------------------------ block readers

int vx_xml_databuf_acc::ReadNextBlock(int bRestart) {
  if (bRestart) m_dwCurPos = 0;
  if (m_dwCurPos >= m_dwSize) return 0;
  m_dwCurPos = m_dwSize;
  return 1;
}

vx_xml_datastream_acc::vx_xml_datastream_acc(vxi_stream_reader* pFileRead)
    : m_pFileRead(pFileRead), m_pBuffer(nullptr), m_dwBufferSize(0), m_nStart(0), m_dwSize(0) {
  VX_ASSERT(m_pFileRead != nullptr);
}

vx_xml_datastream_acc::~vx_xml_datastream_acc() { VX_FreeMemory(m_pBuffer); }

int vx_xml_datastream_acc::IsEOF() {
  return m_nStart + static_cast<int>(m_dwSize) >= m_pFileRead->GetSize();
}

int vx_xml_datastream_acc::ReadNextBlock(int bRestart) {
  if (bRestart) {
    m_nStart = 0;
    m_dwSize = 0;
  }
  m_nStart += static_cast<int>(m_dwSize);
  m_dwSize = 0;
  int total = m_pFileRead->GetSize();
  if (m_nStart >= total) return 0;
  size_t size = static_cast<size_t>(total - m_nStart);
  if (size > 32768) size = 32768;
  if (!m_pBuffer) {
    m_pBuffer = static_cast<VX_BYTE*>(VX_AllocMemory(size));
    if (!m_pBuffer) return 0;
    m_dwBufferSize = size;
  }
  if (size > m_dwBufferSize) size = m_dwBufferSize;
  if (!m_pFileRead->ReadAt(m_nStart, m_pBuffer, static_cast<int>(size))) return 0;
  m_dwSize = size;
  return 1;
}

// ------------------------------------------------------------------ parser

vx_xml_parser::vx_xml_parser()
    : m_pDataAcc(nullptr),
      m_bOwnedStream(0),
      m_nOffset(0),
      m_bSaveSpaceChars(0),
      m_pBuffer(nullptr),
      m_dwBufferSize(0),
      m_nBufferOffset(0),
      m_dwIndex(0) {}

vx_xml_parser::~vx_xml_parser() {
  if (m_pDataAcc && m_bOwnedStream) m_pDataAcc->Release();
}

int vx_xml_parser::Init(VX_BYTE* pBuffer, unsigned int size) {
  if (size == 0) return 0;
  m_pDataAcc = new vx_xml_databuf_acc(pBuffer, size);
  return Init(1);
}

int vx_xml_parser::Init(vxi_stream_reader* pFileRead) {
  if (!pFileRead) return 0;
  m_pDataAcc = new vx_xml_datastream_acc(pFileRead);
  return Init(1);
}

int vx_xml_parser::Init(vxi_buffer_reader* pBuffer) {
  if (!pBuffer) return 0;
  m_pDataAcc = pBuffer;
  return Init(0);
}

int vx_xml_parser::Init(int bOwndedStream) {
  if (!m_pDataAcc) return 0;
  m_bOwnedStream = bOwndedStream;
  m_nOffset = 0;
  return ReadNextBlock();
}

int vx_xml_parser::ReadNextBlock() {
  if (!m_pDataAcc->ReadNextBlock(0)) return 0;
  m_pBuffer = m_pDataAcc->GetBlockBuffer();
  m_dwBufferSize = m_pDataAcc->GetBlockSize();
  m_nBufferOffset = static_cast<size_t>(m_pDataAcc->GetBlockOffset());
  m_dwIndex = 0;
  return m_dwBufferSize > 0;
}

int vx_xml_parser::IsEOF() {
  if (!m_pDataAcc->IsEOF()) return 0;
  return m_dwIndex >= m_dwBufferSize;
}

int vx_xml_parser::HaveAvailData(unsigned int& index) {
  if (m_dwIndex >= m_dwBufferSize) {
    if (m_pDataAcc->IsEOF() || !ReadNextBlock()) return 0;
  }
  index = static_cast<unsigned int>(m_dwIndex);
  return 1;
}

bool vx_xml_parser::PeekByte(VX_BYTE& ch) {
  unsigned int index;
  if (!HaveAvailData(index)) return false;
  ch = m_pBuffer[m_dwIndex];
  UpdateOffset();
  return true;
}

bool vx_xml_parser::NextByte(VX_BYTE& ch) {
  if (!PeekByte(ch)) return false;
  ++m_dwIndex;
  UpdateOffset();
  return true;
}

void vx_xml_parser::SkipWhiteSpaces() {
  VX_BYTE ch;
  while (PeekByte(ch) && g_XML_IsWhiteSpace(ch)) ++m_dwIndex;
  UpdateOffset();
}

void vx_xml_parser::GetName(vx_string& space, vx_string& name) {
  vx_string segment;
  char chunk[64];
  int n = 0;
  VX_BYTE ch;
  while (PeekByte(ch)) {
    if (ch == ':') {
      if (n) segment += vx_stringc(chunk, n);
      n = 0;
      space = segment;
      segment.Empty();
    } else if (g_XML_IsNameChar(ch)) {
      if (n == static_cast<int>(sizeof(chunk))) {
        segment += vx_stringc(chunk, n);
        n = 0;
      }
      chunk[n++] = static_cast<char>(ch);
    } else {
      break;
    }
    ++m_dwIndex;
  }
  UpdateOffset();
  if (n) segment += vx_stringc(chunk, n);
  name = segment;
}

void vx_xml_parser::GetTagName(vx_string& space, vx_string& name, int& bEndTag, int bStartTag) {
  space.Empty();
  name.Empty();
  bEndTag = 0;
  bool search = !bStartTag;
  VX_BYTE ch;
  for (;;) {
    if (search) {
      do {
        if (!NextByte(ch)) return;
      } while (ch != '<');
    }
    search = true;
    if (!PeekByte(ch)) return;
    if (ch == '!') {
      ++m_dwIndex;
      VX_BYTE c2;
      if (PeekByte(c2) && c2 == '-') {
        ++m_dwIndex;
        if (PeekByte(c2) && c2 == '-') ++m_dwIndex;
        SkipLiterals("-->");
      } else {
        // A document-type (or other) declaration, with any internal subset.
        SkipDeclaration();
      }
      continue;
    }
    if (ch == '?') {
      ++m_dwIndex;
      SkipLiterals("?>");
      continue;
    }
    if (ch == '/') {
      ++m_dwIndex;
      bEndTag = 1;
    }
    GetName(space, name);
    return;
  }
}

void vx_xml_parser::SkipDeclaration() {
  // Up to the '>' that closes the declaration: quoted literals may hold '>',
  // and an internal subset in [...] holds declarations, comments and
  // processing instructions of its own.
  int brackets = 0;
  VX_BYTE quote = 0;
  VX_BYTE ch;
  while (NextByte(ch)) {
    if (quote) {
      if (ch == quote) quote = 0;
    } else if (ch == '"' || ch == '\'') {
      quote = ch;
    } else if (ch == '[') {
      ++brackets;
    } else if (ch == ']') {
      if (brackets) --brackets;
    } else if (ch == '>') {
      if (!brackets) return;
    } else if (ch == '<' && brackets) {
      VX_BYTE c2;
      if (!PeekByte(c2)) return;
      if (c2 == '?') {
        ++m_dwIndex;
        SkipLiterals("?>");
      } else if (c2 == '!') {
        ++m_dwIndex;
        if (PeekByte(c2) && c2 == '-') {
          ++m_dwIndex;
          if (PeekByte(c2) && c2 == '-') ++m_dwIndex;
          SkipLiterals("-->");
        }
      }
    }
  }
}

void vx_xml_parser::SkipLiterals(const vx_stringc& str) {
  // Finds the terminator with proper overlap handling, so that "]]]>" ends a
  // CDATA section and "??>" a processing instruction.
  const VX_BYTE* term = str.GetPtr();
  int len = str.GetLength();
  if (len == 0) return;
  int matched = 0;
  VX_BYTE ch;
  while (NextByte(ch)) {
    if (ch == term[matched]) {
      if (++matched == len) return;
      continue;
    }
    // Longest suffix of (matched prefix + ch) that is a prefix of term.
    int k = matched;
    while (k > 0) {
      // candidate: term[matched - k + 1 .. matched - 1] + ch == term[0 .. k - 1]
      int start = matched - k + 1;
      bool ok = term[k - 1] == ch;
      for (int i = 0; ok && i < k - 1; ++i) ok = term[start + i] == term[i];
      if (ok) break;
      --k;
    }
    matched = k;
  }
}

VX_DWORD vx_xml_parser::GetCharRef() {
  // Up to the ';', never past markup: a quote, '<', '>', '&' or white space
  // ends a broken reference unread (it gives 0), so that a stray '&' cannot
  // swallow the tags after it. Nothing longer than kMaxRef is a reference.
  const int kMaxRef = 32;
  char ref[kMaxRef];
  int n = 0;
  VX_BYTE ch;
  for (;;) {
    if (!PeekByte(ch)) return 0;
    if (ch == '"' || ch == '\'' || ch == '<' || ch == '>' || ch == '&' || g_XML_IsWhiteSpace(ch))
      return 0;
    ++m_dwIndex;
    UpdateOffset();
    if (ch == ';') break;
    if (n == kMaxRef) return 0;
    ref[n++] = static_cast<char>(ch);
  }
  VX_DWORD code = 0;
  if (n > 0 && ref[0] == '#') {
    const bool hex = n > 1 && ref[1] == 'x';
    for (int i = hex ? 2 : 1; i < n; ++i) {
      const char c = ref[i];
      if (hex) {
        if (c >= '0' && c <= '9')
          code = code * 16 + (c - '0');
        else if (c >= 'a' && c <= 'f')
          code = code * 16 + (c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
          code = code * 16 + (c - 'A' + 10);
      } else if (c >= '0' && c <= '9') {
        code = code * 10 + (c - '0');
      }
    }
    return code;
  }
  const vx_stringc name(ref, n);
  if (name == "gt") return '>';
  if (name == "lt") return '<';
  if (name == "amp") return '&';
  if (name == "apos") return '\'';
  if (name == "quot") return '"';
  return 0;
}

vx_wstring vx_xml_parser::GetAttrValue() {
  VX_BYTE quote;
  if (!PeekByte(quote) || (quote != '"' && quote != '\'')) return vx_wstring();
  ++m_dwIndex;
  TextRun run;
  VX_BYTE ch;
  while (NextByte(ch) && ch != quote) {
    if (ch == '&') {
      run.DropPending();
      run.Append(GetCharRef());
    } else {
      run.Input(ch);
    }
  }
  return run.Take();
}

void vx_xml_parser::InsertContentSegment(int bCDATA, const vx_wstring& content,
                                         vx_xml_element* pElement) {
  if (content.IsEmpty()) return;
  pElement->AddChildContent(content, bCDATA);
}

vx_xml_element* vx_xml_parser::ParseElement(vx_xml_element* pParent, int bStartTag) {
  int depth = 1;
  for (vx_xml_element* p = pParent; p; p = p->GetParent()) ++depth;
  return ParseElementAt(pParent, bStartTag, depth);
}

void vx_xml_parser::SkipElementBody() {
  // Skips the rest of an element whose name was just read, iteratively.
  int depth = 0;
  bool inTag = true;  // inside the start tag being skipped
  for (;;) {
    VX_BYTE ch;
    if (inTag) {
      // To the end of the tag, past quoted values; "/>" closes an empty element.
      VX_BYTE quote = 0, prev = 0;
      for (;;) {
        if (!NextByte(ch)) return;
        if (quote) {
          if (ch == quote) quote = 0;
        } else if (ch == '"' || ch == '\'') {
          quote = ch;
        } else if (ch == '>') {
          break;
        }
        prev = ch;
      }
      if (prev != '/') ++depth;
      if (depth == 0) return;
      inTag = false;
      continue;
    }
    if (!NextByte(ch)) return;
    if (ch != '<') continue;
    if (!PeekByte(ch)) return;
    if (ch == '!') {
      ++m_dwIndex;
      VX_BYTE c2;
      if (!PeekByte(c2)) return;
      if (c2 == '-')
        SkipLiterals("-->");
      else if (c2 == '[')
        SkipLiterals("]]>");
      else
        SkipLiterals(">");
    } else if (ch == '?') {
      ++m_dwIndex;
      SkipLiterals("?>");
    } else if (ch == '/') {
      ++m_dwIndex;
      SkipLiterals(">");
      if (--depth == 0) return;
    } else {
      inTag = true;
    }
  }
}

vx_xml_element* vx_xml_parser::ParseElementAt(vx_xml_element* pParent, int bStartTag, int depth) {
  if (IsEOF()) return nullptr;
  vx_string space, name;
  int bEndTag = 0;
  GetTagName(space, name, bEndTag, bStartTag);
  if (name.IsEmpty() || bEndTag) return nullptr;
  if (depth > kMaxDepth) {
    // Too deep for the recursive reader: drop the whole subtree.
    SkipElementBody();
    return nullptr;
  }
  vx_xml_element* pElement = new vx_xml_element(space, name);
  pElement->SetParent(pParent);

  VX_BYTE ch;
  for (;;) {
    SkipWhiteSpaces();
    if (!PeekByte(ch) || !g_XML_IsNameIntro(ch)) break;
    vx_string aspace, aname;
    GetName(aspace, aname);
    SkipWhiteSpaces();
    if (!PeekByte(ch) || ch != '=') break;
    ++m_dwIndex;
    SkipWhiteSpaces();
    vx_wstring value = GetAttrValue();
    // A name that is all prefix (":" or "p:"), or that without its empty
    // prefix does not start as a name does (":-"), names no attribute: one
    // kept would be written back as text no reader takes for one.
    const bool named =
        !aname.IsEmpty() && (!aspace.IsEmpty() || g_XML_IsNameIntro(aname.GetPtr()[0]));
    if (named) pElement->GetAttrMap().SetAt(aspace, aname, value.c_str());
  }
  SkipWhiteSpaces();
  if (!NextByte(ch) || (ch != '>' && ch != '/')) {
    delete pElement;
    return nullptr;
  }
  if (ch == '/') {
    NextByte(ch);
    return pElement;
  }

  TextRun run;
  auto flush = [&]() {
    if (!m_bSaveSpaceChars) run.TrimTrailing();
    if (run.GetLength()) InsertContentSegment(0, run.Take(), pElement);
    run.Clear();
  };
  SkipWhiteSpaces();
  while (NextByte(ch)) {
    if (ch == '&') {
      run.DropPending();
      run.Append(GetCharRef());
      continue;
    }
    if (ch != '<') {
      run.Input(ch);
      continue;
    }
    VX_BYTE c2;
    if (!NextByte(c2)) break;
    if (c2 == '!') {
      VX_BYTE c3;
      if (!PeekByte(c3)) break;
      if (c3 == '[') {
        // CDATA section: its text is kept as a CDATA content child.
        flush();
        const char kOpen[] = "[CDATA[";
        bool isCData = true;
        for (int i = 0; isCData && kOpen[i]; ++i) isCData = NextByte(c3) && c3 == VX_BYTE(kOpen[i]);
        if (!isCData) {
          SkipLiterals("]]>");
        } else {
          TextRun cdata;
          int close = 0;  // "]" bytes seen, held back until we know they are text
          while (NextByte(c3)) {
            if (c3 == ']') {
              if (++close > 2) {
                cdata.Input(']');
                close = 2;
              }
              continue;
            }
            if (c3 == '>' && close == 2) {
              close = -1;
              break;
            }
            for (; close > 0; --close) cdata.Input(']');
            close = 0;
            cdata.Input(c3);
          }
          for (; close > 0; --close) cdata.Input(']');
          if (cdata.GetLength()) InsertContentSegment(1, cdata.Take(), pElement);
        }
      } else if (c3 == '-') {
        ++m_dwIndex;
        NextByte(c3);  // the second '-'
        SkipLiterals("-->");
      } else {
        SkipLiterals(">");
      }
      SkipWhiteSpaces();
      continue;
    }
    if (c2 == '?') {
      SkipLiterals("?>");
      SkipWhiteSpaces();
      continue;
    }
    if (c2 == '/') {
      vx_string es, en;
      GetName(es, en);
      SkipWhiteSpaces();
      NextByte(ch);
      flush();
      return pElement;
    }
    flush();
    --m_dwIndex;  // c2 came from the current block
    UpdateOffset();
    vx_xml_element* pChild = ParseElementAt(pElement, 1, depth + 1);
    if (pChild) pElement->AddChildElement(pChild);
    SkipWhiteSpaces();
  }
  flush();
  return pElement;
}

// ------------------------------------------------------------------ entry points

vx_xml_element* vx_xml_element::Parse(const void* pBuffer, unsigned int size, int bSaveSpaceChars,
                                      int* pParsedSize) {
  if (size == 0 || !pBuffer) return nullptr;
  // Within the bounds every packet keeps, or not read at all.
  if (VXXML_CheckBounds(pBuffer, size, true) != VX_XML_BOUNDS_OK) {
    if (pParsedSize) *pParsedSize = 0;
    return nullptr;
  }
  vx_xml_parser parser;
  parser.SetSaveSpaceChars(bSaveSpaceChars);
  if (!parser.Init(static_cast<VX_BYTE*>(const_cast<void*>(pBuffer)), size)) return nullptr;
  vx_xml_element* root = parser.ParseElement(nullptr, 0);
  if (pParsedSize) *pParsedSize = parser.GetCurrentPos();
  return root;
}

vx_xml_element* vx_xml_element::Parse(vxi_stream_reader* pFile, int bSaveSpaceChars,
                                      int* pParsedSize) {
  if (!pFile) return nullptr;
  if (VXXML_CheckStreamBounds(pFile, 0, true) != VX_XML_BOUNDS_OK) {
    if (pParsedSize) *pParsedSize = 0;
    return nullptr;
  }
  vx_xml_parser parser;
  parser.SetSaveSpaceChars(bSaveSpaceChars);
  if (!parser.Init(pFile)) return nullptr;
  vx_xml_element* root = parser.ParseElement(nullptr, 0);
  if (pParsedSize) *pParsedSize = parser.GetCurrentPos();
  return root;
}

vx_string vx_xml_element::OutputStream() {
  vx_xml_composer composer;
  return composer.Compose(this, nullptr);
}

void vx_xml_element::OutputStream(vxi_stream_writer* pFile) {
  if (!pFile) return;
  vx_xml_composer composer;
  composer.Compose(this, pFile);
}

// ------------------------------------------------------------------ composer

namespace {

// Characters XML 1.0 can carry at all; others cannot be written, even as
// character references, and are left out.
bool IsXmlChar(VX_DWORD c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

void AppendUTF8(vx_bytetext_buf& buf, VX_DWORD c) {
  VX_BYTE bytes[8];
  int n = VX_EncodeUTF8Char(c, bytes);
  buf.AppendBlock(bytes, static_cast<size_t>(n));
}

void AppendHexRef(vx_bytetext_buf& buf, VX_DWORD c) {
  static const char kHex[] = "0123456789ABCDEF";
  char ref[7] = {'&', '#', 'x', kHex[(c >> 4) & 15], kHex[c & 15], ';', 0};
  buf << ref;
}

void AppendName(vx_bytetext_buf& buf, const vx_string& prefix, const vx_string& name) {
  if (!prefix.IsEmpty()) {
    buf << prefix;
    buf << ':';
  }
  buf << name;
}

void AppendAttrValue(vx_bytetext_buf& buf, const vx_wstring& value) {
  const wchar_t* p = value.c_str();
  int len = value.GetLength();
  for (int i = 0; i < len; ++i) {
    VX_DWORD c = static_cast<VX_DWORD>(p[i]);
    if (c == '<')
      buf << "&lt;";
    else if (c == '&')
      buf << "&amp;";
    else if (c == '"')
      buf << "&quot;";
    else if (c == '\t' || c == '\n' || c == '\r')
      AppendHexRef(buf, c);  // raw, a reader would turn them into spaces
    else if (IsXmlChar(c))
      AppendUTF8(buf, c);
  }
}

void AppendText(vx_bytetext_buf& buf, const vx_wstring& text) {
  const wchar_t* p = text.c_str();
  int len = text.GetLength();
  VX_DWORD prev = 0, prev2 = 0;  // the last two characters written
  bool first = true;
  for (int i = 0; i < len; ++i) {
    VX_DWORD c = static_cast<VX_DWORD>(p[i]);
    if (!IsXmlChar(c)) continue;
    if (c == ' ') {
      if (first || prev == ' ')
        buf << "&#x20;";
      else
        buf << ' ';
    } else if (c == '&') {
      buf << "&amp;";
    } else if (c == '<') {
      buf << "&lt;";
    } else if (c == '>' && prev == ']' && prev2 == ']') {
      buf << "&gt;";  // "]]>" may not appear in text
    } else if (c < 32) {
      AppendHexRef(buf, c);
    } else {
      AppendUTF8(buf, c);
    }
    prev2 = prev;
    prev = c;
    first = false;
  }
}

void AppendCData(vx_bytetext_buf& buf, const vx_wstring& text) {
  buf << "<![CDATA[";
  const wchar_t* p = text.c_str();
  int len = text.GetLength();
  VX_DWORD prev = 0, prev2 = 0;  // the last two characters written
  for (int i = 0; i < len; ++i) {
    VX_DWORD c = static_cast<VX_DWORD>(p[i]);
    if (!IsXmlChar(c)) continue;
    if (c == '>' && prev == ']' && prev2 == ']') {
      // "]]>" would close the section: end it between "]]" and ">".
      buf << "]]><![CDATA[>";
    } else {
      AppendUTF8(buf, c);
    }
    prev2 = prev;
    prev = c;
  }
  buf << "]]>";
}

}  // namespace

vx_xml_composer::vx_xml_composer() : m_pBuffer(new vx_bytetext_buf) {}

vx_xml_composer::~vx_xml_composer() { delete m_pBuffer; }

void vx_xml_composer::Flush(vxi_stream_writer* pFile) {
  if (pFile && m_pBuffer->GetSize()) {
    pFile->Write(m_pBuffer->GetBuffer(), static_cast<int>(m_pBuffer->GetSize()));
    m_pBuffer->Clear();
  }
}

vx_string vx_xml_composer::Compose(vx_xml_element* pElement, vxi_stream_writer* pFile) {
  ComposeElement(pElement, pFile);
  if (pFile) {
    Flush(pFile);
    return vx_string();
  }
  return m_pBuffer->GetString();
}

void vx_xml_composer::ComposeElement(vx_xml_element* pElement, vxi_stream_writer* pFile) {
  Flush(pFile);
  vx_bytetext_buf& buf = *m_pBuffer;
  buf << '<';
  AppendName(buf, pElement->m_QSpaceName, pElement->m_TagName);
  const vx_xml_attribute_map& attrs = pElement->m_AttrMap;
  for (int i = 0; i < attrs.GetSize(); ++i) {
    const vx_xml_attribute& a = attrs.GetAt(i);
    buf << ' ';
    AppendName(buf, a.m_QSpaceName, a.m_AttrName);
    buf << "=\"";
    AppendAttrValue(buf, a.m_Value);
    buf << '"';
  }
  if (pElement->m_nChildren == 0) {
    buf << "/>\r\n";
    return;
  }
  buf << '>';
  for (int i = 0; i < pElement->m_nChildren; ++i) {
    const vx_xml_element::ChildSlot& slot = pElement->m_pChildren[i];
    if (slot.kind == vx_xml_element::Element) {
      ComposeElement(static_cast<vx_xml_element*>(slot.ptr), pFile);
    } else if (slot.kind == vx_xml_element::Content) {
      const vx_xml_content* c = static_cast<const vx_xml_content*>(slot.ptr);
      if (c->m_bCDATA)
        AppendCData(*m_pBuffer, c->m_Content);
      else
        AppendText(*m_pBuffer, c->m_Content);
    }
  }
  vx_bytetext_buf& tail = *m_pBuffer;
  tail << "</";
  AppendName(tail, pElement->m_QSpaceName, pElement->m_TagName);
  tail << ">\r\n";
}
