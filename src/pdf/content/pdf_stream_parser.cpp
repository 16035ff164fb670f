// The content-stream lexer.
#include "pdf/pdf_stream_parser.h"

#include <string.h>

#include <string>

#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"
#include "vx/vx_limits.h"

// Longer strings are cut to this many bytes.
static const size_t kMaxStringLength = 32767;

pdf_stream_parser::pdf_stream_parser(const uint8_t* data, uint32_t size)
    : m_pBuf(data), m_Size(data ? size : 0), m_Pos(0), m_WordSize(0), m_pLastObj(nullptr) {
  m_WordBuffer[0] = 0;
}

pdf_stream_parser::~pdf_stream_parser() {
  if (m_pLastObj) m_pLastObj->Destroy();
}

VX_BOOL pdf_stream_parser::SkipSpace() {
  while (m_Pos < m_Size) {
    uint8_t ch = m_pBuf[m_Pos];
    if (PDF_IsWhiteSpace(ch)) {
      m_Pos++;
    } else if (ch == '%') {
      while (m_Pos < m_Size && m_pBuf[m_Pos] != '\r' && m_pBuf[m_Pos] != '\n') m_Pos++;
      if (m_Pos < m_Size) m_Pos++;
    } else {
      return TRUE;
    }
  }
  return FALSE;
}

int pdf_stream_parser::ParseNextElement() {
  if (m_pLastObj) {
    m_pLastObj->Destroy();
    m_pLastObj = nullptr;
  }
  m_WordSize = 0;
  m_WordBuffer[0] = 0;
  if (!SkipSpace()) return EndOfData;
  uint8_t ch = m_pBuf[m_Pos];
  if (PDF_IsDelimiter(ch) && ch != '/') {
    m_pLastObj = ReadNextObject(FALSE, FALSE);
    return Object;
  }
  VX_BOOL numeric = TRUE;
  while (m_Pos < m_Size) {
    ch = m_pBuf[m_Pos];
    if (m_WordSize > 0 && (PDF_IsWhiteSpace(ch) || PDF_IsDelimiter(ch))) break;
    if (!PDF_IsNumeric(ch)) numeric = FALSE;
    if (m_WordSize < PDF_CONTENT_WORD_MAX) m_WordBuffer[m_WordSize++] = (char)ch;
    m_Pos++;
    // The slash of a name is its only delimiter.
    if (m_WordSize == 1 && ch == '/') {
      while (m_Pos < m_Size && !PDF_IsWhiteSpace(m_pBuf[m_Pos]) &&
             !PDF_IsDelimiter(m_pBuf[m_Pos])) {
        if (m_WordSize < PDF_CONTENT_WORD_MAX) m_WordBuffer[m_WordSize++] = (char)m_pBuf[m_Pos];
        m_Pos++;
      }
      m_WordBuffer[m_WordSize] = 0;
      return Name;
    }
  }
  m_WordBuffer[m_WordSize] = 0;
  if (numeric) return Number;
  if (m_WordSize == 5 && !memcmp(m_WordBuffer, "false", 5)) {
    m_pLastObj = new pdf_boolean(FALSE);
    return Object;
  }
  if (m_WordSize == 4 && !memcmp(m_WordBuffer, "true", 4)) {
    m_pLastObj = new pdf_boolean(TRUE);
    return Object;
  }
  if (m_WordSize == 4 && !memcmp(m_WordBuffer, "null", 4)) {
    m_pLastObj = new pdf_null;
    return Object;
  }
  return Keyword;
}

void pdf_stream_parser::GetNextWord(VX_BOOL& is_number) {
  m_WordSize = 0;
  m_WordBuffer[0] = 0;
  is_number = TRUE;
  if (!SkipSpace()) {
    is_number = FALSE;
    return;
  }
  uint8_t ch = m_pBuf[m_Pos++];
  m_WordBuffer[m_WordSize++] = (char)ch;
  if (PDF_IsDelimiter(ch)) {
    is_number = FALSE;
    if (ch == '/') {
      while (m_Pos < m_Size) {
        ch = m_pBuf[m_Pos];
        if (!PDF_IsNumeric(ch) && !PDF_IsRegular(ch)) break;
        if (m_WordSize < PDF_CONTENT_WORD_MAX) m_WordBuffer[m_WordSize++] = (char)ch;
        m_Pos++;
      }
    } else if ((ch == '<' || ch == '>') && m_Pos < m_Size && m_pBuf[m_Pos] == ch) {
      m_WordBuffer[m_WordSize++] = (char)ch;
      m_Pos++;
    }
    m_WordBuffer[m_WordSize] = 0;
    return;
  }
  if (!PDF_IsNumeric(ch)) is_number = FALSE;
  while (m_Pos < m_Size) {
    ch = m_pBuf[m_Pos];
    if (PDF_IsWhiteSpace(ch) || PDF_IsDelimiter(ch)) break;
    if (!PDF_IsNumeric(ch)) is_number = FALSE;
    if (m_WordSize < PDF_CONTENT_WORD_MAX) m_WordBuffer[m_WordSize++] = (char)ch;
    m_Pos++;
  }
  m_WordBuffer[m_WordSize] = 0;
}

pdf_object* pdf_stream_parser::ReadNextObject(VX_BOOL allow_nested_array, VX_BOOL in_array,
                                              int depth) {
  VX_BOOL is_number;
  GetNextWord(is_number);
  if (m_WordSize == 0) return nullptr;
  vx_stringc word(m_WordBuffer, (int)m_WordSize);
  if (is_number) return new pdf_number(word);
  char first = m_WordBuffer[0];
  if (first == '(') return new pdf_string(ReadString());
  if (first == '<' && m_WordSize == 1) return new pdf_string(ReadHexString(), TRUE);
  if (first == '/')
    return new pdf_name(PDF_NameDecode(vx_stringc(m_WordBuffer + 1, (int)m_WordSize - 1)));
  if (word == "<<") {
    // Containers nested deeper are hostile; the whole one reads as nothing.
    if (depth >= PDF_CONTENT_MAX_NESTING) return nullptr;
    pdf_dictionary* dict = new pdf_dictionary;
    while (1) {
      GetNextWord(is_number);
      if (m_WordSize == 2 && m_WordBuffer[0] == '>' && m_WordBuffer[1] == '>') return dict;
      if (m_WordSize == 0 || m_WordBuffer[0] != '/') {
        dict->Destroy();
        return nullptr;
      }
      vx_string key = PDF_NameDecode(vx_stringc(m_WordBuffer + 1, (int)m_WordSize - 1));
      pdf_object* value = ReadNextObject(TRUE, FALSE, depth + 1);
      if (!value) {
        dict->Destroy();
        return nullptr;
      }
      dict->SetAt(key, value);
    }
  }
  if (first == '[') {
    if ((!allow_nested_array && in_array) || depth >= PDF_CONTENT_MAX_NESTING) return nullptr;
    pdf_array* array = new pdf_array;
    while (1) {
      pdf_object* obj = ReadNextObject(allow_nested_array, TRUE, depth + 1);
      if (obj) {
        array->Add(obj);
        continue;
      }
      if (m_WordSize == 0 || m_WordBuffer[0] == ']') return array;
    }
  }
  if (word == "true") return new pdf_boolean(TRUE);
  if (word == "false") return new pdf_boolean(FALSE);
  if (word == "null") return new pdf_null;
  return nullptr;
}

vx_string pdf_stream_parser::ReadString() {
  std::string buf;
  int state = 0, depth = 0, octal = 0;
  while (m_Pos < m_Size) {
    uint8_t ch = m_pBuf[m_Pos++];
    switch (state) {
      case 0:
        if (ch == ')') {
          if (depth == 0) goto done;
          depth--;
          buf += (char)ch;
        } else if (ch == '(') {
          depth++;
          buf += (char)ch;
        } else if (ch == '\\') {
          state = 1;
        } else {
          buf += (char)ch;
        }
        break;
      case 1:
        state = 0;
        if (ch >= '0' && ch <= '7') {
          octal = ch - '0';
          state = 2;
        } else if (ch == 'n') {
          buf += '\n';
        } else if (ch == 'r') {
          buf += '\r';
        } else if (ch == 't') {
          buf += '\t';
        } else if (ch == 'b') {
          buf += '\b';
        } else if (ch == 'f') {
          buf += '\f';
        } else if (ch == '\r') {
          state = 4;
        } else if (ch != '\n') {
          buf += (char)ch;
        }
        break;
      case 2:
      case 3:
        if (ch >= '0' && ch <= '7') {
          octal = octal * 8 + (ch - '0');
          if (state == 3) {
            buf += (char)(octal & 0xFF);
            state = 0;
          } else {
            state = 3;
          }
        } else {
          buf += (char)(octal & 0xFF);
          state = 0;
          m_Pos--;  // the byte is read again in the normal state
        }
        break;
      case 4:
        state = 0;
        if (ch != '\n') m_Pos--;
        break;
    }
  }
done:
  if (buf.size() > kMaxStringLength) buf.resize(kMaxStringLength);
  return vx_string(buf.data(), (int)buf.size());
}

static int HexValue(uint8_t ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

vx_string pdf_stream_parser::ReadHexString() {
  std::string buf;
  int high = -1;
  while (m_Pos < m_Size) {
    uint8_t ch = m_pBuf[m_Pos++];
    if (ch == '>') break;
    int v = HexValue(ch);
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      buf += (char)(high * 16 + v);
      high = -1;
    }
  }
  if (high >= 0) buf += (char)(high * 16);
  if (buf.size() > kMaxStringLength) buf.resize(kMaxStringLength);
  return vx_string(buf.data(), (int)buf.size());
}

void pdf_stream_parser::SkipPathObject() {
  while (m_Pos < m_Size) {
    uint32_t group_start = m_Pos;
    // Number words, each ended by white space.
    int numbers = 0;
    while (1) {
      while (m_Pos < m_Size && PDF_IsWhiteSpace(m_pBuf[m_Pos])) m_Pos++;
      if (m_Pos >= m_Size) return;
      if (!PDF_IsNumeric(m_pBuf[m_Pos])) break;
      uint32_t start = m_Pos;
      while (m_Pos < m_Size && PDF_IsNumeric(m_pBuf[m_Pos])) m_Pos++;
      if (m_Pos < m_Size && !PDF_IsWhiteSpace(m_pBuf[m_Pos])) {
        m_Pos = group_start;
        return;
      }
      (void)start;
      numbers++;
    }
    uint32_t op_start = m_Pos;
    while (m_Pos < m_Size && !PDF_IsWhiteSpace(m_pBuf[m_Pos]) && !PDF_IsDelimiter(m_pBuf[m_Pos]))
      m_Pos++;
    uint32_t len = m_Pos - op_start;
    const char* op = (const char*)m_pBuf + op_start;
    VX_BOOL path_op =
        numbers > 0 && ((len == 1 && strchr("mlcvy", op[0])) || (len == 2 && !memcmp(op, "re", 2)));
    if (!path_op) {
      m_Pos = group_start;
      return;
    }
    if (m_Pos < m_Size) m_Pos++;
  }
}

uint32_t pdf_stream_parser::FindInlineImageEnd(uint32_t raw_size, VX_BOOL filtered) {
  if (m_Pos >= m_Size) return m_Pos;
  if (PDF_IsWhiteSpace(m_pBuf[m_Pos])) m_Pos++;
  uint32_t start = m_Pos;
  if (!filtered) {
    uint32_t left = m_Size - m_Pos;
    m_Pos += raw_size < left ? raw_size : left;
    return start;
  }
  // Encoded data: up to an EI keyword standing between white space.
  for (uint32_t i = m_Pos; i + 1 < m_Size; i++) {
    if (m_pBuf[i] == 'E' && m_pBuf[i + 1] == 'I' &&
        (i == start || PDF_IsWhiteSpace(m_pBuf[i - 1])) &&
        (i + 2 >= m_Size || PDF_IsWhiteSpace(m_pBuf[i + 2]) || PDF_IsDelimiter(m_pBuf[i + 2]))) {
      m_Pos = i;
      return start;
    }
  }
  m_Pos = m_Size;
  return start;
}

// ------------------------------------------------------------ abbreviations

static const char* const kKeyAbbr[][2] = {
    {"BPC", "BitsPerComponent"}, {"CS", "ColorSpace"}, {"D", "Decode"},
    {"DP", "DecodeParms"},       {"F", "Filter"},      {"H", "Height"},
    {"IM", "ImageMask"},         {"I", "Interpolate"}, {"W", "Width"}};
static const char* const kValueAbbr[][2] = {
    {"G", "DeviceGray"},       {"RGB", "DeviceRGB"},      {"CMYK", "DeviceCMYK"},
    {"I", "Indexed"},          {"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"},
    {"LZW", "LZWDecode"},      {"Fl", "FlateDecode"},     {"RL", "RunLengthDecode"},
    {"CCF", "CCITTFaxDecode"}, {"DCT", "DCTDecode"}};

static const char* FindAbbr(const char* const (*table)[2], int count, const vx_stringc& text) {
  for (int i = 0; i < count; i++)
    if (text == table[i][0]) return table[i][1];
  return nullptr;
}

void PDF_ReplaceAbbr(pdf_object* obj, int depth) {
  if (!obj || depth > PDF_CONTENT_MAX_NESTING) return;
  if (obj->GetType() == PDFOBJ_ARRAY) {
    pdf_array* array = static_cast<pdf_array*>(obj);
    for (int i = 0; i < array->GetCount(); i++) {
      pdf_object* element = array->GetElement(i);
      if (element && element->GetType() == PDFOBJ_NAME) {
        const char* full = FindAbbr(kValueAbbr, 11, element->GetString());
        if (full) array->SetAt(i, new pdf_name(full));
      } else {
        PDF_ReplaceAbbr(element, depth + 1);
      }
    }
    return;
  }
  if (obj->GetType() != PDFOBJ_DICTIONARY) return;
  pdf_dictionary* dict = static_cast<pdf_dictionary*>(obj);
  vx_objectarray_tmpl<vx_string> keys;
  VX_POSITION pos = dict->GetStartPosition();
  while (pos) {
    vx_string key;
    dict->GetNextElement(pos, key);
    keys.Add(key);
  }
  for (int i = 0; i < keys.GetSize(); i++) {
    vx_string key = keys[i];
    const char* full_key = FindAbbr(kKeyAbbr, 9, key);
    if (full_key) {
      dict->ReplaceKey(key, full_key);
      key = full_key;
    }
    pdf_object* value = dict->GetElement(key);
    if (value && value->GetType() == PDFOBJ_NAME) {
      const char* full = FindAbbr(kValueAbbr, 11, value->GetString());
      if (full) dict->SetAtName(key, full);
    } else {
      PDF_ReplaceAbbr(value, depth + 1);
    }
  }
}
