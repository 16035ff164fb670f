// The one linear scan of an XML packet against the bounds both readers
// share. It follows the markup as the readers do, so that nothing a reader
// builds (elements, attributes, text) escapes the count: quotes open and
// close values only inside tags, comments, CDATA sections, processing
// instructions and declarations end where the readers end them.
#include "vx/vx_xml_bounds.h"

#include <string.h>

#include "vx/vx_stream.h"
#include "vx/vx_xml.h"

namespace {

enum State : int {
  kText,
  kLt,         // after '<'
  kBang,       // after "<!"
  kBangDash,   // after "<!-"
  kBangCdata,  // inside "<![CDATA[" so far
  kComment,
  kCdata,
  kPi,
  kDecl,    // a declaration ("<!DOCTYPE", or another "<!")
  kDeclLt,  // '<' inside a declaration's internal subset
  kDeclBang,
  kDeclComment,
  kDeclPi,
  kEndTag,
  kTagName,  // a start tag's name
  kTag,      // inside a start tag, between attributes
  kAttrName,
  kAttrAfterName,
  kAttrEquals,
  kValue,     // inside a quoted attribute value
  kTagSlash,  // after the '/' of "/>"
};

// The element tree's classes of bytes. libxml2 takes 0xFE and 0xFF (and
// every character past 0xFF) for name characters, never for white space:
// the scan reading libxml2's text takes them so too. Where the scan sees a
// name character or white space that libxml2 refuses, libxml2 stops there.
bool IsSpace(VX_DWORD c, bool bytes) {
  if (c >= 256) return false;
  return bytes ? g_XML_IsWhiteSpace((VX_BYTE)c) : c <= 0x20;
}
bool IsNameIntro(VX_DWORD c, bool bytes) {
  if (c >= 256 || (!bytes && c >= 0xFE)) return true;
  return g_XML_IsNameIntro((VX_BYTE)c);
}
bool IsNameChar(VX_DWORD c, bool bytes) {
  if (c >= 256 || (!bytes && c >= 0xFE)) return true;
  return g_XML_IsNameChar((VX_BYTE)c) || c == ':';
}

// The encodings whose markup characters are the ASCII bytes, and those of
// sixteen or thirty-two bits whose code units the scan reads.
bool AsciiMarkup(const char* name) {
  static const char* const kPrefixes[] = {
      "utf-8",     "utf8",  "us-ascii",    "ascii", "iso-8859-", "iso8859-",
      "iso_8859-", "latin", "windows-125", "cp125", "shift_jis", "shift-jis",
      "sjis",      "euc-",  "gb2312",      "gbk",   "gb18030",   "big5",
      "koi8-",     "cp936", "cp949",       "cp932", "ms932"};
  for (const char* prefix : kPrefixes)
    if (strncmp(name, prefix, strlen(prefix)) == 0) return true;
  return false;
}

bool WideMarkup(const char* name) {
  static const char* const kPrefixes[] = {"utf-16", "utf16",  "ucs-2", "ucs2",     "ucs-4",
                                          "ucs4",   "utf-32", "utf32", "iso-10646"};
  for (const char* prefix : kPrefixes)
    if (strncmp(name, prefix, strlen(prefix)) == 0) return true;
  return false;
}

}  // namespace

const char* VXXML_BoundsText(int result) {
  switch (result) {
    case VX_XML_BOUNDS_OK:
      return "within bounds";
    case VX_XML_BOUNDS_INPUT:
      return "too large";
    case VX_XML_BOUNDS_ATTRIBUTES:
      return "an element with too many attributes";
    case VX_XML_BOUNDS_NAME:
      return "a name too long";
    case VX_XML_BOUNDS_TEXT:
      return "a text too long";
    case VX_XML_BOUNDS_NODES:
      return "too many nodes";
    case VX_XML_BOUNDS_ENCODING:
      return "an encoding that can hide markup";
  }
  return "past the bounds";
}

vx_xml_bounds::vx_xml_bounds(bool bytes)
    : m_Result(VX_XML_BOUNDS_OK),
      m_Scanned(0),
      m_Width(bytes ? 1 : 0),
      m_BigEndian(false),
      m_HeadSize(0),
      m_PendingSize(0),
      m_State(kText),
      m_Match(0),
      m_Quote(0),
      m_Brackets(0),
      m_Text(0),
      m_Name(0),
      m_Attributes(0),
      m_Nodes(0),
      m_Bytes(bytes),
      m_First(true),
      m_InRoot(false),
      m_DeclarationSize(0),
      m_Utf7(false),
      m_Utf7Shifted(false),
      m_Utf7Any(false),
      m_Utf7Bits(0),
      m_Utf7Count(0) {}

bool vx_xml_bounds::Feed(const void* data, size_t size) {
  const VX_BYTE* p = static_cast<const VX_BYTE*>(data);
  while (size && m_Result == VX_XML_BOUNDS_OK) {
    if (m_Scanned + 1 > VX_XML_MAX_INPUT_BYTES) {
      Fail(VX_XML_BOUNDS_INPUT);
      break;
    }
    if (!m_Width) {
      // The first four bytes tell the code unit, as libxml2 reads them.
      m_Head[m_HeadSize++] = *p++;
      --size;
      ++m_Scanned;
      if (m_HeadSize < 4) continue;
      const VX_BYTE* h = m_Head;
      m_Width = 1;
      if ((h[0] == 0 && h[1] == 0 && h[2] == 0xFE && h[3] == 0xFF) ||
          (h[0] == 0 && h[1] == 0 && h[2] == 0 && h[3] == '<')) {
        m_Width = 4;
        m_BigEndian = true;
      } else if ((h[0] == 0xFF && h[1] == 0xFE && h[2] == 0 && h[3] == 0) ||
                 (h[0] == '<' && h[1] == 0 && h[2] == 0 && h[3] == 0)) {
        m_Width = 4;
      } else if ((h[0] == 0xFE && h[1] == 0xFF) || (h[0] == 0 && h[1] == '<')) {
        m_Width = 2;
        m_BigEndian = true;
      } else if ((h[0] == 0xFF && h[1] == 0xFE) || (h[0] == '<' && h[1] == 0)) {
        m_Width = 2;
      } else if (h[0] == 0x4C && h[1] == 0x6F && h[2] == 0xA7 && h[3] == 0x94) {
        Fail(VX_XML_BOUNDS_ENCODING);  // EBCDIC
        break;
      }
      const VX_BYTE head[4] = {h[0], h[1], h[2], h[3]};
      m_HeadSize = 0;
      m_Scanned -= 4;
      Feed(head, 4);
      continue;
    }
    m_Pending[m_PendingSize++] = *p++;
    --size;
    ++m_Scanned;
    if (m_PendingSize < m_Width) continue;
    VX_DWORD c = 0;
    for (int i = 0; i < m_Width; ++i) {
      const int at = m_BigEndian ? i : m_Width - 1 - i;
      c = c << 8 | m_Pending[at];
    }
    m_PendingSize = 0;
    if (m_Utf7)
      Utf7(c);
    else
      Unit(c);
  }
  return m_Result == VX_XML_BOUNDS_OK;
}

int vx_xml_bounds::Finish() {
  if (!m_Width && m_HeadSize) {
    // Fewer than four bytes: read as they are.
    const VX_BYTE head[4] = {m_Head[0], m_Head[1], m_Head[2], m_Head[3]};
    const int n = m_HeadSize;
    m_Width = 1;
    m_HeadSize = 0;
    m_Scanned -= n;
    Feed(head, n);
  }
  return m_Result;
}

void vx_xml_bounds::Utf7(VX_DWORD b) {
  // Direct characters stand for themselves; "+...-" is base64 of UTF-16.
  int value = -1;
  if (b >= 'A' && b <= 'Z')
    value = (int)(b - 'A');
  else if (b >= 'a' && b <= 'z')
    value = (int)(b - 'a' + 26);
  else if (b >= '0' && b <= '9')
    value = (int)(b - '0' + 52);
  else if (b == '+')
    value = 62;
  else if (b == '/')
    value = 63;
  if (m_Utf7Shifted) {
    if (value >= 0) {
      m_Utf7Bits = m_Utf7Bits << 6 | (VX_DWORD)value;
      m_Utf7Count += 6;
      m_Utf7Any = true;
      if (m_Utf7Count >= 16) {
        m_Utf7Count -= 16;
        Unit((m_Utf7Bits >> m_Utf7Count) & 0xFFFF);
      }
      return;
    }
    m_Utf7Shifted = false;
    const bool plus = !m_Utf7Any && b == '-';
    m_Utf7Bits = 0;
    m_Utf7Count = 0;
    if (plus)
      Unit('+');
    else if (b != '-')
      Unit(b);
    return;
  }
  if (b == '+') {
    m_Utf7Shifted = true;
    m_Utf7Any = false;
    m_Utf7Bits = 0;
    m_Utf7Count = 0;
    return;
  }
  Unit(b);
}

bool vx_xml_bounds::CheckDeclaredEncoding() {
  // m_Declaration holds "xml version=... encoding='...'" in lower case.
  m_Declaration[m_DeclarationSize] = 0;
  if (strncmp(m_Declaration, "xml", 3) != 0 || !IsSpace((VX_BYTE)m_Declaration[3], true))
    return true;
  const char* at = strstr(m_Declaration, "encoding");
  if (!at) return true;
  at += 8;
  while (*at && (IsSpace((VX_BYTE)*at, true) || *at == '=')) ++at;
  if (*at != '"' && *at != '\'') return true;
  const char quote = *at++;
  char name[64];
  int n = 0;
  while (*at && *at != quote && n < 63) name[n++] = *at++;
  name[n] = 0;
  if (m_Width == 1 && (strcmp(name, "utf-7") == 0 || strcmp(name, "utf7") == 0 ||
                       strcmp(name, "unicode-1-1-utf-7") == 0)) {
    // What follows the declaration is read as UTF-7, as libxml2 reads it.
    m_Utf7 = true;
    return true;
  }
  return m_Width == 1 ? AsciiMarkup(name) : WideMarkup(name);
}

void vx_xml_bounds::Unit(VX_DWORD c) {
  switch (m_State) {
    case kText:
      if (c == '<') {
        // An XML declaration stands first, after a byte-order mark at most.
        m_First = m_Nodes == 0 && m_Text <= (VX_UINT64)(m_Width == 1 ? 3 : 1);
        if (m_Text) Node();
        m_Text = 0;
        m_State = kLt;
      } else {
        Text();
      }
      return;
    case kLt:
      if (c == '!') {
        m_State = kBang;
      } else if (c == '?') {
        Node();
        m_Text = 0;
        m_Match = 0;
        m_State = kPi;
      } else if (c == '/') {
        m_Name = 0;
        m_Match = 0;
        m_State = kEndTag;
      } else {
        Node();
        m_Name = 0;
        m_Attributes = 0;
        m_State = kTagName;
        Unit(c);
        return;
      }
      if (c != '?') m_First = false;
      return;
    case kBang:
      m_First = false;
      m_Text = 0;
      if (c == '-') {
        m_State = kBangDash;
      } else if (c == '[' && m_InRoot) {
        m_Match = 1;
        m_State = kBangCdata;
      } else if (m_InRoot) {
        // Inside the root the element tree skips to the next '>'.
        m_Quote = 0;
        m_Brackets = -1;
        m_State = kDecl;
        Unit(c);
      } else {
        m_Quote = 0;
        m_Brackets = 0;
        m_State = kDecl;
        Unit(c);
      }
      return;
    case kBangDash:
      // "<!-" opens a comment in both readers (the second '-' or not).
      Node();
      m_Text = 0;
      m_Match = 0;
      m_State = kComment;
      if (c != '-') Unit(c);
      return;
    case kBangCdata: {
      static const char kOpen[] = "[CDATA[";
      if (c == (VX_BYTE)kOpen[m_Match]) {
        if (!kOpen[++m_Match]) {
          Node();
          m_Text = 0;
          m_Match = 0;
          m_State = kCdata;
        }
        return;
      }
      // Not CDATA: the element tree skips to "]]>", after this character.
      Node();
      m_Text = 0;
      m_Match = 0;
      m_State = kCdata;
      return;
    }
    case kComment:
    case kDeclComment:
      Text(3);
      if (c == '-') {
        if (m_Match < 2) ++m_Match;
      } else if (c == '>' && m_Match == 2) {
        m_Match = 0;
        m_State = m_State == kComment ? kText : kDecl;
      } else {
        m_Match = 0;
      }
      return;
    case kCdata:
      Text(3);
      if (c == ']') {
        if (m_Match < 2) ++m_Match;
      } else if (c == '>' && m_Match == 2) {
        m_Match = 0;
        m_Text = 0;
        m_State = kText;
      } else {
        m_Match = 0;
      }
      return;
    case kPi:
    case kDeclPi:
      Text(2);
      if (m_State == kPi && m_First && m_DeclarationSize < (int)sizeof(m_Declaration) - 1)
        m_Declaration[m_DeclarationSize++] =
            c < 128 ? (char)(c >= 'A' && c <= 'Z' ? c + 32 : c) : '?';
      if (c == '?') {
        m_Match = 1;
      } else if (c == '>' && m_Match == 1) {
        m_Match = 0;
        if (m_State == kPi) {
          if (m_First && !m_Bytes && !CheckDeclaredEncoding()) Fail(VX_XML_BOUNDS_ENCODING);
          m_First = false;
          m_Text = 0;
          m_State = kText;
        } else {
          m_State = kDecl;
        }
      } else {
        m_Match = 0;
      }
      return;
    case kDecl:
      Text();
      if (m_Brackets < 0) {
        if (c == '>') {
          m_Text = 0;
          m_State = kText;
        }
      } else if (m_Quote) {
        if (c == m_Quote) m_Quote = 0;
      } else if (c == '"' || c == '\'') {
        m_Quote = c;
      } else if (c == '[') {
        ++m_Brackets;
      } else if (c == ']') {
        if (m_Brackets) --m_Brackets;
      } else if (c == '>') {
        if (!m_Brackets) {
          m_Text = 0;
          m_State = kText;
        }
      } else if (c == '<' && m_Brackets) {
        m_State = kDeclLt;
      }
      return;
    case kDeclLt:
      Text();
      if (c == '?') {
        m_Match = 0;
        m_State = kDeclPi;
      } else if (c == '!') {
        m_State = kDeclBang;
      } else {
        m_State = kDecl;
        Unit(c);
      }
      return;
    case kDeclBang:
      Text();
      if (c == '-') {
        // The second '-' is taken when it comes.
        m_Match = 0;
        m_State = kDeclComment;
      } else {
        m_State = kDecl;
        Unit(c);
      }
      return;
    case kEndTag:
      // The name, white space, then one character (the '>' when all is
      // well): the element tree reads on after it, whatever it is.
      if (IsNameChar(c, m_Bytes) && m_State == kEndTag && m_Match == 0) {
        Name();
      } else if (IsSpace(c, m_Bytes)) {
        m_Match = 1;
      } else {
        m_Match = 0;
        m_Text = 0;
        m_State = kText;
      }
      return;
    case kTagName:
      if (IsNameChar(c, m_Bytes)) {
        Name();
        return;
      }
      m_State = kTag;
      Unit(c);
      return;
    case kTag:
      // Between attributes: another name, or the end of the tag. Anything
      // else drops the element in the element tree and is read past.
      if (IsSpace(c, m_Bytes)) return;
      if (IsNameIntro(c, m_Bytes)) {
        if (++m_Attributes > VX_XML_MAX_ATTRIBUTES) Fail(VX_XML_BOUNDS_ATTRIBUTES);
        Node();
        m_Name = 0;
        Name();
        m_State = kAttrName;
        return;
      }
      EndOfTag(c);
      return;
    case kAttrName:
      if (IsNameChar(c, m_Bytes)) {
        Name();
        return;
      }
      m_State = kAttrAfterName;
      Unit(c);
      return;
    case kAttrAfterName:
      if (IsSpace(c, m_Bytes)) return;
      if (c == '=') {
        m_State = kAttrEquals;
        return;
      }
      EndOfTag(c);
      return;
    case kAttrEquals:
      if (IsSpace(c, m_Bytes)) return;
      if (c == '"' || c == '\'') {
        m_Quote = c;
        m_Text = 0;
        m_State = kValue;
        return;
      }
      // No value: the next attribute or the end of the tag.
      m_State = kTag;
      Unit(c);
      return;
    case kValue:
      if (c == m_Quote) {
        m_Quote = 0;
        m_State = kTag;
      } else {
        Text();
      }
      return;
    case kTagSlash:
      // "/>" closes an empty element; the element tree takes the next
      // character as the '>'.
      m_Text = 0;
      m_State = kText;
      return;
  }
}

void vx_xml_bounds::EndOfTag(VX_DWORD c) {
  m_Text = 0;
  if (c == '>') {
    m_InRoot = true;
    m_State = kText;
  } else if (c == '/') {
    m_State = kTagSlash;
  } else {
    m_State = kText;
  }
}

int VXXML_CheckBounds(const void* data, size_t size, bool bytes, VX_UINT64* scanned) {
  vx_xml_bounds bounds(bytes);
  if (size > VX_XML_MAX_INPUT_BYTES) {
    if (scanned) *scanned = 0;
    return VX_XML_BOUNDS_INPUT;
  }
  bounds.Feed(data, size);
  const int result = bounds.Finish();
  if (scanned) *scanned = bounds.GetScanned();
  return result;
}

int VXXML_CheckStreamBounds(vxi_stream_reader* stream, int from, bool bytes, VX_UINT64* scanned) {
  vx_xml_bounds bounds(bytes);
  if (scanned) *scanned = 0;
  if (!stream) return VX_XML_BOUNDS_OK;
  const int total = stream->GetSize();
  if (from < 0 || total < from) return VX_XML_BOUNDS_OK;
  if ((VX_UINT64)(total - from) > VX_XML_MAX_INPUT_BYTES) return VX_XML_BOUNDS_INPUT;
  const int position = stream->GetPos();
  VX_BYTE block[32768];
  for (int at = from; at < total;) {
    const int n = total - at < (int)sizeof(block) ? total - at : (int)sizeof(block);
    // What cannot be read is left to the reader, which fails on it too.
    if (!stream->ReadAt(at, block, n)) break;
    if (!bounds.Feed(block, (size_t)n)) break;
    at += n;
  }
  stream->SeekPos(position);
  const int result = bounds.Finish();
  if (scanned) *scanned = bounds.GetScanned();
  return result;
}
