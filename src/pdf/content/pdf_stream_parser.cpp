// The content-stream lexer.
#include "pdf/pdf_stream_parser.h"

#include <string.h>

#include <string>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_decoders.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"
#include "vx/vx_memory.h"

// Longer strings are cut to this many bytes.
static const size_t kMaxStringLength = 32767;

// The bytes are read in place and the destructor doesn't free them, so the buffer must outlive the
// parser. A null buffer gets size 0, which makes each loop over m_Pos end before the first read.
pdf_stream_parser::pdf_stream_parser(const uint8_t* data, uint32_t size)
    : m_pBuf(data), m_Size(data ? size : 0), m_Pos(0), m_WordSize(0), m_pLastObj(nullptr) {
  m_WordBuffer[0] = 0;
}

pdf_stream_parser::~pdf_stream_parser() {
  // An object still held in m_pLastObj belongs to the parser and goes with it.
  if (m_pLastObj) m_pLastObj->Destroy();
}

// Stops on the first byte that is neither white space nor part of a comment and returns TRUE, or
// returns FALSE at the end of the data. A comment ends at CR or LF; of a CR LF pair the LF is then
// skipped as ordinary white space.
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

// Reads one element and reports its kind. Name, Number and Keyword leave their text in
// m_WordBuffer, while Object leaves its result in m_pLastObj. The object of the previous call is
// destroyed first, so a pointer to it must not be used after this call.
int pdf_stream_parser::ParseNextElement() {
  if (m_pLastObj) {
    m_pLastObj->Destroy();
    m_pLastObj = nullptr;
  }
  m_WordSize = 0;
  m_WordBuffer[0] = 0;
  if (!SkipSpace()) return EndOfData;
  uint8_t ch = m_pBuf[m_Pos];
  // A name is left to the word loop below, which returns it as text without building an object.
  // Other delimiters start a string, an array or a dictionary. ReadNextObject gives null for a
  // stray closing bracket, so Object can come with a null m_pLastObj.
  if (PDF_IsDelimiter(ch) && ch != '/') {
    m_pLastObj = ReadNextObject(FALSE, FALSE);
    return Object;
  }
  VX_BOOL numeric = TRUE;
  while (m_Pos < m_Size) {
    ch = m_pBuf[m_Pos];
    // The test on m_WordSize lets the first byte in even when it is the slash of a name; without
    // it the loop would stop there without moving.
    if (m_WordSize > 0 && (PDF_IsWhiteSpace(ch) || PDF_IsDelimiter(ch))) break;
    if (!PDF_IsNumeric(ch)) numeric = FALSE;
    // An overlong word is cut but still consumed to its end, so that its tail isn't read as
    // another element. The closing zero may land at index PDF_CONTENT_WORD_MAX, so the buffer
    // needs one byte more than that.
    if (m_WordSize < PDF_CONTENT_WORD_MAX) m_WordBuffer[m_WordSize++] = (char)ch;
    m_Pos++;
    // The slash of a name is its only delimiter.
    if (m_WordSize == 1 && ch == '/') {
      while (m_Pos < m_Size && !PDF_IsWhiteSpace(m_pBuf[m_Pos]) &&
             !PDF_IsDelimiter(m_pBuf[m_Pos])) {
        if (m_WordSize < PDF_CONTENT_WORD_MAX) m_WordBuffer[m_WordSize++] = (char)m_pBuf[m_Pos];
        m_Pos++;
      }
      // The slash stays in the buffer, and escapes in the name are not decoded here, unlike in
      // ReadNextObject.
      m_WordBuffer[m_WordSize] = 0;
      return Name;
    }
  }
  m_WordBuffer[m_WordSize] = 0;
  // Just the kind of each byte was tested, not whether together they form a proper number.
  if (numeric) return Number;
  // The length is compared as well, so a longer word that begins with "false" stays a keyword.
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

// The word reader behind ReadNextObject. Unlike ParseNextElement it hands out delimiters as words
// of their own. A word size of 0 means the data has ended, and callers rely on that to stop.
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
      // "<<" and ">>" become one word of two bytes. In "<48>" the byte after "<" differs, so the
      // word is a single "<" and a hex string follows.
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

// Builds the object that starts at the next word; the caller owns the result. Null can mean the
// end of the data, a closing bracket, an unknown word or a refused container. The caller tells
// these apart by the word still in m_WordBuffer, so it must look before reading another.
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
      // A key has to be a name. Anything else, or the end of the data, discards the entries read
      // so far, whereas an unfinished array is returned as it stands.
      if (m_WordSize == 0 || m_WordBuffer[0] != '/') {
        dict->Destroy();
        return nullptr;
      }
      vx_string key = PDF_NameDecode(vx_stringc(m_WordBuffer + 1, (int)m_WordSize - 1));
      // Arrays within arrays are allowed below a dictionary, whatever the caller allowed for
      // itself. In "<< /A >>" this call reads the ">>" as the value and returns null, so the whole
      // dictionary is dropped.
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
      // The failed call left its last word behind. "]" or no word ends the array; any other word
      // is passed over, so "[1 foo 2]" gives the two numbers 1 and 2.
      if (m_WordSize == 0 || m_WordBuffer[0] == ']') return array;
    }
  }
  if (word == "true") return new pdf_boolean(TRUE);
  if (word == "false") return new pdf_boolean(FALSE);
  if (word == "null") return new pdf_null;
  return nullptr;
}

// Starts just after the opening parenthesis. State 0 is plain text, 1 follows a backslash, 2 and 3
// follow one and two octal digits, and 4 follows a backslash with CR. Balanced inner parentheses
// belong to the text and are tracked by depth. Without a closing parenthesis the string runs to
// the end of the data.
vx_string pdf_stream_parser::ReadString() {
  std::string buf;
  int state = 0, depth = 0, octal = 0;
  while (m_Pos < m_Size) {
    uint8_t ch = m_pBuf[m_Pos++];
    switch (state) {
      case 0:
        if (ch == ')') {
          // A break would leave just the switch, not the loop around it.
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
          // A backslash before a line end joins the lines and adds nothing. State 4 also swallows
          // the LF of a CR LF pair.
          state = 4;
        } else if (ch != '\n') {
          // An unknown escape stands for the byte itself, which is how "\(" and "\\" come through.
          buf += (char)ch;
        }
        break;
      case 2:
      case 3:
        if (ch >= '0' && ch <= '7') {
          // "\101" runs 1, 8, 65 and adds "A". Three digits can exceed a byte: "\777" is 511, and
          // the mask leaves 255.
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
          // In "\53)" the value 43 is complete once ")" shows up, and that byte must still close
          // the string.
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
  // The cut comes after the scan, so m_Pos is past the whole string however long it was.
  if (buf.size() > kMaxStringLength) buf.resize(kMaxStringLength);
  return vx_string(buf.data(), (int)buf.size());
}

static int HexValue(uint8_t ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Pairs hex digits into bytes and skips other bytes up to ">". A high of -1 means no digit is
// waiting, since 0 is a valid digit. An odd last digit counts as the high half: "<486>" gives 0x48
// and 0x60.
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

// Passes over path operators together with their operands, one group at a time, without running
// them. On the first group that isn't one, m_Pos returns to the start of that group so that the
// normal parse sees its operands too. For "10 20 m 30 40 l S" it stops before "S".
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
        // A number that runs straight into another byte is left for ParseNextElement to split.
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
    // An operator without operands ends the skipping, and so does a delimiter, which gives a
    // length of 0.
    if (!path_op) {
      m_Pos = group_start;
      return;
    }
    if (m_Pos < m_Size) m_Pos++;
  }
}

// Allocates at least one byte, so a null result means that the allocation failed, not that the
// data was empty.
static uint8_t* CopyBytes(const uint8_t* src, uint32_t size) {
  uint8_t* buf = (uint8_t*)VX_AllocMemory(size ? size : 1);
  if (buf && size) memcpy(buf, src, size);
  return buf;
}

// Reads the data of an inline image into a stream built on dict. The keys are looked up by their
// full names, so PDF_ReplaceAbbr has to run on the dictionary first. With decode set, the first
// filter is undone and taken out of the dictionary; otherwise the encoded bytes are kept along
// with their filters.
pdf_stream* pdf_stream_parser::ReadInlineStream(pdf_document* doc, pdf_dictionary* dict,
                                                VX_BOOL decode, pdf_dictionary* resources) {
  if (m_Pos >= m_Size || !dict) return nullptr;
  // Just one white-space byte separates the operator from the data; a second one may already be
  // image data.
  if (PDF_IsWhiteSpace(m_pBuf[m_Pos])) m_Pos++;
  vx_string filter;
  pdf_dictionary* params = nullptr;
  pdf_object* filter_obj = dict->GetElementValue("Filter");
  if (filter_obj && filter_obj->GetType() == PDFOBJ_ARRAY) {
    // With a list of filters the first one is undone here, using the first entry of the parameter
    // list.
    filter = static_cast<pdf_array*>(filter_obj)->GetString(0);
    pdf_array* parms = dict->GetArray("DecodeParms");
    params = parms ? parms->GetDict(0) : nullptr;
  } else if (filter_obj) {
    filter = filter_obj->GetString();
    params = dict->GetDict("DecodeParms");
  }
  long long width = dict->GetInteger("Width"), height = dict->GetInteger("Height");
  // Without a colour space a pixel takes one bit, as in an image mask.
  long long bits_per_row = width;
  pdf_object* cs_obj = dict->GetElementValue("ColorSpace");
  if (cs_obj) {
    int comps = 3;
    pdf_object* named = nullptr;
    if (cs_obj->GetType() == PDFOBJ_NAME && resources) {
      pdf_dictionary* spaces = resources->GetDict("ColorSpace");
      // A name may refer to an entry in the resources; if it isn't there, the name itself is
      // loaded as a colour space.
      named = spaces ? spaces->GetElementValue(cs_obj->GetString()) : nullptr;
    }
    if (doc) {
      pdf_colorspace* cs = doc->LoadColorSpace(named ? named : cs_obj, nullptr);
      if (cs) comps = cs->CountComponents();
    } else if (pdf_colorspace* cs = pdf_colorspace::Load(nullptr, named ? named : cs_obj)) {
      comps = cs->CountComponents();
      cs->ReleaseCS();
    }
    bits_per_row = (long long)dict->GetInteger("BitsPerComponent") * width * comps;
  }
  // Rows are padded to whole bytes. A mask 10 wide takes (10 + 7) / 8 = 2 bytes a row; 10 pixels
  // of 3 components at 8 bits take 30, so 4 rows make 120.
  long long raw = (bits_per_row + 7) / 8 * height;
  // Negative or huge sizes from hostile dictionaries read what is there.
  if (raw < 0 || raw > 0x7FFFFFFF) raw = 0x7FFFFFFF;
  uint32_t start = m_Pos, left = m_Size - m_Pos;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!filter.IsEmpty()) {
    uint8_t* decoded = nullptr;
    unsigned decoded_size = (unsigned)raw;
    unsigned consumed = PDF_DecodeInlineStream(m_pBuf + start, left, (int)width, (int)height,
                                               filter, params, decoded, decoded_size);
    // A count beyond the remaining bytes is treated as a failure, since it would move m_Pos past
    // the end.
    VX_BOOL failed = consumed == PDF_DECODE_FAILED || consumed > left;
    if (decode) {
      if (!failed) m_Pos += consumed;
      data = failed ? nullptr : decoded;
      size = failed ? 0 : decoded_size;
      if (failed) VX_FreeMemory(decoded);
      // The filter just undone must go, or a later reader would apply it to decoded data. From a
      // list of two, the second stays in place.
      if (filter_obj->GetType() == PDFOBJ_ARRAY) {
        static_cast<pdf_array*>(filter_obj)->RemoveAt(0);
        pdf_array* parms = dict->GetArray("DecodeParms");
        if (parms && parms->GetCount()) parms->RemoveAt(0);
      } else {
        dict->RemoveAt("Filter");
        dict->RemoveAt("DecodeParms");
      }
    } else {
      // Decoding served here to find where the data ends; the result itself isn't wanted.
      VX_FreeMemory(decoded);
      // Still encoded: up to the last element before EI.
      m_Pos = start + (failed ? 0 : consumed);
      uint32_t end = m_Pos;
      while (1) {
        int type = ParseNextElement();
        if (type == EndOfData) break;
        if (type == Keyword && m_WordSize == 2 && !memcmp(m_WordBuffer, "EI", 2)) break;
        // Recorded after each element that isn't EI, so the data ends before EI and the caller
        // reads EI next. The loop overwrites the word buffer and destroys the last object.
        end = m_Pos;
      }
      size = end - start;
      data = CopyBytes(m_pBuf + start, size);
      m_Pos = end;
    }
  } else {
    size = (uint32_t)raw < left ? (uint32_t)raw : left;
    data = CopyBytes(m_pBuf + start, size);
    m_Pos += size;
  }
  // Replaces whatever length the dictionary claimed with the number of bytes stored.
  dict->SetAt("Length", new pdf_number((int)size));
  pdf_stream* stream = new pdf_stream(data ? data : (uint8_t*)VX_AllocMemory(1), size, dict);
  return stream;
}

// ------------------------------------------------------------ abbreviations

static const char* const kKeyAbbr[][2] = {
    {"BPC", "BitsPerComponent"}, {"CS", "ColorSpace"}, {"D", "Decode"},
    {"DP", "DecodeParms"},       {"F", "Filter"},      {"H", "Height"},
    {"IM", "ImageMask"},         {"I", "Interpolate"}, {"W", "Width"}};
// Kept apart from the keys because "I" means Interpolate as a key and Indexed as a value. The
// callers pass the row counts 9 and 11 as plain numbers, so a new row needs those raised too.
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

// Expands short names in place, through nested arrays and dictionaries. Full names aren't in the
// tables, so a second run changes nothing. The depth limit bounds the recursion.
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
  // The keys are gathered first because renaming entries during the walk could upset the position
  // it depends on.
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
      // The value now sits under the full key, and both the lookup and the write below have to use
      // it. "/CS /G" becomes "/ColorSpace /DeviceGray".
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
