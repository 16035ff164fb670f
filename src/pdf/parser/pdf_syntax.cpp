// The PDF lexer and object parser.
#include "pdf/pdf_syntax.h"

#include <stdlib.h>

#include "pdf/pdf_crypthandler.h"
#include "pdf_internal.h"

// Turns the bytes of a file into words and the words into PDF objects. ReadChar and
// ReadCharBackward serve single bytes from a window over the file, GetNextWord collects them in
// m_WordBuffer, and GetObjectImpl picks the object from that word, recursing for arrays and
// dictionaries and reaching ReadStream through ReadDictionary. m_Pos counts from the header
// offset, while the window works with absolute file offsets. Cursor and word buffer are shared by
// all of this, so a nested parse overwrites both, and code that needs them afterwards saves them
// first. InitParser has to run before anything can be read.
static const int kWindowSize = 512;
// Longer words are still read to their end, but the bytes past this limit are dropped. The
// terminating zero comes on top, so a buffer for a word needs kMaxWord + 1 bytes.
static const uint32_t kMaxWord = 256;

// ------------------------------------------------------ pdf_simple_memory_reader

VX_BOOL pdf_simple_memory_reader::Read(void* buffer, int count) {
  // The sum is formed in 64 bits so that a large count cannot overflow and slip under the size.
  if (count < 0 || m_Pos < 0 || (int64_t)m_Pos + count > m_Size) return FALSE;
  if (count) memcpy(buffer, m_pData + m_Pos, count);
  m_Pos += count;
  return TRUE;
}

VX_BOOL pdf_simple_memory_reader::ReadAt(int offset, void* buffer, int count) {
  if (count < 0 || offset < 0 || (int64_t)offset + count > m_Size) return FALSE;
  if (count) memcpy(buffer, m_pData + offset, count);
  return TRUE;
}

// --------------------------------------------------------- pdf_syntax_parser

pdf_syntax_parser::pdf_syntax_parser()
    : m_Pos(0),
      m_bFileStream(0),
      m_MetadataObjnum(0),
      m_pFileAccess(nullptr),
      m_HeaderOffset(0),
      m_FileLen(0),
      m_pFileBuf((uint8_t*)VX_AllocMemory(kWindowSize)),
      m_BufSize(kWindowSize),
      m_BufOffset(0),
      m_BufValid(0),
      m_pCryptoHandler(nullptr),
      m_WordSize(0),
      m_bIsNumber(0),
      m_bCommentBeforeWord(0),
      m_NoEndstreamFrom(-1) {
  m_WordBuffer[0] = 0;
}

pdf_syntax_parser::~pdf_syntax_parser() {
  if (m_pFileBuf) VX_FreeMemory(m_pFileBuf);
}

// The reader is borrowed: the destructor frees just the window, so the reader has to stay alive
// while the parser is in use.
void pdf_syntax_parser::InitParser(vxi_stream_reader* reader, int start_offset) {
  m_pFileAccess = reader;
  m_HeaderOffset = start_offset;
  m_FileLen = reader ? reader->GetSize() : 0;
  if (m_FileLen < 0) m_FileLen = 0;
  m_Pos = 0;
  m_BufOffset = 0;
  m_BufValid = 0;
  // The remembered position of a failed "endstream" search belongs to the previous input.
  m_NoEndstreamFrom = -1;
  if (!m_pFileAccess || !m_pFileBuf) return;
  int n = m_FileLen < m_BufSize ? m_FileLen : m_BufSize;
  // If this first read fails, the window stays empty and ReadChar tries again on demand.
  if (n > 0 && m_pFileAccess->ReadAt(0, m_pFileBuf, n)) m_BufValid = n;
}

VX_BOOL pdf_syntax_parser::ReadChar(int64_t abs_pos, uint8_t& ch) {
  if (abs_pos < 0 || abs_pos >= m_FileLen) return FALSE;
  int pos = (int)abs_pos;
  if (pos >= m_BufOffset && pos < m_BufOffset + m_BufValid) {
    ch = m_pFileBuf[pos - m_BufOffset];
    return TRUE;
  }
  if (!m_pFileAccess || !m_pFileBuf) return FALSE;
  int n = m_FileLen < m_BufSize ? m_FileLen : m_BufSize;
  // The window starts at the wanted byte, which suits forward reading, but is pulled back near the
  // end so that it stays full. In a file of 1000 bytes, position 900 loads bytes 488 to 999.
  int start = pos < m_FileLen - n ? pos : m_FileLen - n;
  // The window is marked empty before the read because a failed read may leave the buffer partly
  // overwritten.
  m_BufValid = 0;
  if (!m_pFileAccess->ReadAt(start, m_pFileBuf, n)) return FALSE;
  m_BufOffset = start;
  m_BufValid = n;
  ch = m_pFileBuf[pos - m_BufOffset];
  return TRUE;
}

VX_BOOL pdf_syntax_parser::ReadCharBackward(int64_t abs_pos, uint8_t& ch) {
  if (abs_pos < 0 || abs_pos >= m_FileLen) return FALSE;
  int pos = (int)abs_pos;
  if (pos >= m_BufOffset && pos < m_BufOffset + m_BufValid) {
    ch = m_pFileBuf[pos - m_BufOffset];
    return TRUE;
  }
  if (!m_pFileAccess || !m_pFileBuf) return FALSE;
  int n = m_FileLen < m_BufSize ? m_FileLen : m_BufSize;
  // Here the window ends at the wanted byte, so that a backward scan finds the next bytes already
  // loaded: position 900 in a file of 1000 bytes loads 389 to 900.
  int start = pos - m_BufSize + 1;
  if (start < 0) start = 0;
  if (start > m_FileLen - n) start = m_FileLen - n;
  m_BufValid = 0;
  if (!m_pFileAccess->ReadAt(start, m_pFileBuf, n)) return FALSE;
  m_BufOffset = start;
  m_BufValid = n;
  ch = m_pFileBuf[pos - m_BufOffset];
  return TRUE;
}

VX_BOOL pdf_syntax_parser::GetNextCharFromFile(uint8_t& ch) {
  // The cursor moves only after a successful read, so hitting the end leaves it in place.
  if (!ReadChar((int64_t)m_Pos + m_HeaderOffset, ch)) return FALSE;
  m_Pos++;
  return TRUE;
}

VX_BOOL pdf_syntax_parser::GetCharAt(int pos, uint8_t& ch) {
  return ReadChar((int64_t)pos + m_HeaderOffset, ch);
}

VX_BOOL pdf_syntax_parser::GetCharAtBackward(int pos, uint8_t& ch) {
  return ReadCharBackward((int64_t)pos + m_HeaderOffset, ch);
}

// Returns the number of bytes stored, which is below count when the data end early.
uint32_t pdf_syntax_parser::GetBinary(uint8_t* buffer, uint32_t count) {
  uint32_t i = 0;
  for (; i < count; i++) {
    if (!GetNextChar(buffer[i])) break;
  }
  return i;
}

// Reads past the window straight from the file, all or nothing: on failure the cursor does not
// move.
VX_BOOL pdf_syntax_parser::ReadBlock(uint8_t* buffer, uint32_t count) {
  if (!m_pFileAccess) return FALSE;
  int64_t abs = (int64_t)m_Pos + m_HeaderOffset;
  if (abs < 0 || count > 0x7FFFFFFFu || abs + count > (int64_t)m_FileLen) return FALSE;
  if (!m_pFileAccess->ReadAt((int)abs, buffer, (int)count)) return FALSE;
  m_Pos += (int)count;
  return TRUE;
}

void pdf_syntax_parser::ToNextLine() {
  uint8_t ch;
  while (GetNextChar(ch)) {
    if (ch == '\n') return;
    if (ch == '\r') {
      // CR LF counts as one line end. The LF is looked at first and taken only if it is there,
      // since a lone CR also ends the line.
      if (GetCharAt(m_Pos, ch) && ch == '\n') m_Pos++;
      return;
    }
  }
}

// Leaves the cursor on the first byte of the next word, unlike GetNextWord, which consumes the
// word.
void pdf_syntax_parser::ToNextWord() {
  uint8_t ch;
  while (GetCharAt(m_Pos, ch)) {
    if (PDF_IsWhiteSpace(ch)) {
      m_Pos++;
    } else if (ch == '%') {
      m_Pos++;
      while (GetNextChar(ch))
        if (ch == '\r' || ch == '\n') break;
    } else {
      return;
    }
  }
}

// At the end of the data the word is empty but m_bIsNumber is still 1, so callers must test the
// size as well as the flag.
void pdf_syntax_parser::GetNextWord() {
  m_WordSize = 0;
  m_bIsNumber = 1;
  m_bCommentBeforeWord = 0;
  uint8_t ch;
  // White space and comments.
  for (;;) {
    if (!GetNextChar(ch)) {
      m_WordBuffer[0] = 0;
      return;
    }
    if (PDF_IsWhiteSpace(ch)) continue;
    if (ch == '%') {
      m_bCommentBeforeWord = 1;
      for (;;) {
        if (!GetNextChar(ch)) {
          m_WordBuffer[0] = 0;
          return;
        }
        if (ch == '\r' || ch == '\n') break;
      }
      continue;
    }
    break;
  }
  if (PDF_IsDelimiter(ch)) {
    m_bIsNumber = 0;
    m_WordBuffer[m_WordSize++] = ch;
    if (ch == '/') {
      for (;;) {
        if (!GetCharAt(m_Pos, ch)) break;
        // The byte that ends a name is only looked at, not taken, so "/A/B" gives two words.
        if (!PDF_IsRegular(ch) && !PDF_IsNumeric(ch)) break;
        m_Pos++;
        if (m_WordSize < kMaxWord) m_WordBuffer[m_WordSize++] = ch;
      }
    } else if (ch == '<' || ch == '>') {
      uint8_t next;
      if (GetCharAt(m_Pos, next) && next == ch) {
        m_Pos++;
        m_WordBuffer[m_WordSize++] = ch;
      }
    }
    m_WordBuffer[m_WordSize] = 0;
    return;
  }
  for (;;) {
    if (m_WordSize < kMaxWord) m_WordBuffer[m_WordSize++] = ch;
    if (!PDF_IsNumeric(ch)) m_bIsNumber = 0;
    // The terminating byte stays unread for the next call: "12]" gives "12" and then "]".
    if (!GetCharAt(m_Pos, ch)) break;
    if (PDF_IsWhiteSpace(ch) || PDF_IsDelimiter(ch)) break;
    m_Pos++;
  }
  m_WordBuffer[m_WordSize] = 0;
}

vx_string pdf_syntax_parser::GetNextWord(VX_BOOL& is_number) {
  GetNextWord();
  is_number = m_bIsNumber;
  return vx_string((const char*)m_WordBuffer, (int)m_WordSize);
}

vx_string pdf_syntax_parser::GetKeyword() {
  GetNextWord();
  return vx_string((const char*)m_WordBuffer, (int)m_WordSize);
}

// Returns 0 for a word that is not a number, which the caller cannot tell from a real 0.
uint32_t pdf_syntax_parser::GetDirectNum() {
  GetNextWord();
  if (!m_bIsNumber || !m_WordSize) return 0;
  // Decimal digits up to the first other byte, as atoi reads them, without
  // relying on overflow.
  const uint8_t* p = m_WordBuffer;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint64_t v = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (*p - '0');
    // Clamping at every digit keeps v small enough that the next multiplication by ten fits in 64
    // bits, however long the word is.
    if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
  }
  uint32_t r = (uint32_t)v;
  // A negative number wraps modulo 2^32: "-5" gives 0xFFFFFFFB, which reads as -5 again in a
  // 32-bit int.
  return negative ? (uint32_t)(0u - r) : r;
}

static bool WordIs(const uint8_t* word, uint32_t size, const char* literal) {
  size_t n = strlen(literal);
  return size == n && memcmp(word, literal, n) == 0;
}

// Expects the opening parenthesis to be consumed already. A string that is never closed yields the
// bytes gathered up to the end of the data.
vx_string pdf_syntax_parser::ReadString() {
  pdfi::bytes out;
  enum { kNormal, kEscape, kOctal1, kOctal2, kEscapeCR } state = kNormal;
  int nesting = 0;
  int octal = 0;
  uint8_t ch;
  while (GetNextChar(ch)) {
    // A byte that merely ends an escape is run through the new state without reading another. In
    // "\53x" the x first completes the octal value 43, a plus sign, and is then added as itself.
    for (bool again = true; again;) {
      again = false;
      switch (state) {
        case kNormal:
          if (ch == '(') {
            out.push(ch);
            nesting++;
          } else if (ch == ')') {
            // Balanced inner parentheses belong to the string; the closing one at nesting 0 ends
            // it and is not stored.
            if (nesting == 0) return out.str();
            out.push(ch);
            nesting--;
          } else if (ch == '\\') {
            state = kEscape;
          } else {
            out.push(ch);
          }
          break;
        case kEscape:
          state = kNormal;
          if (ch >= '0' && ch <= '7') {
            octal = ch - '0';
            state = kOctal1;
          } else if (ch == '\n') {
          } else if (ch == '\r') {
            // A backslash before a line break joins the lines and adds nothing. After a CR one
            // more byte must be seen, because a following LF is part of the same break.
            state = kEscapeCR;
          } else if (ch == 'b') {
            out.push(0x08);
          } else if (ch == 'f') {
            out.push(0x0C);
          } else if (ch == 'n') {
            out.push(0x0A);
          } else if (ch == 'r') {
            out.push(0x0D);
          } else if (ch == 't') {
            out.push(0x09);
          } else {
            out.push(ch);
          }
          break;
        case kOctal1:
        case kOctal2:
          if (ch >= '0' && ch <= '7') {
            if (state == kOctal1) {
              octal = octal * 8 + (ch - '0');
              state = kOctal2;
            } else {
              // A third digit completes the escape: "\101" goes 1, 8, 65, the letter A. The mask
              // drops the ninth bit, so "\777" becomes 255.
              out.push((uint8_t)((octal * 8 + (ch - '0')) & 0xFF));
              state = kNormal;
            }
          } else {
            out.push((uint8_t)octal);
            state = kNormal;
            again = true;
          }
          break;
        case kEscapeCR:
          state = kNormal;
          if (ch != '\n') again = true;
          break;
      }
    }
  }
  return out.str();
}

// Expects the "<" to be consumed already. Bytes that are not hex digits, white space included, are
// passed over.
vx_string pdf_syntax_parser::ReadHexString() {
  pdfi::bytes out;
  int high = -1;
  uint8_t ch;
  while (GetNextChar(ch)) {
    if (ch == '>') break;
    int v;
    if (ch >= '0' && ch <= '9')
      v = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      v = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      v = ch - 'A' + 10;
    else
      continue;
    if (high < 0) {
      high = v;
    } else {
      out.push((uint8_t)(high * 16 + v));
      high = -1;
    }
  }
  // A missing last digit counts as 0: "<901>" gives the bytes 0x90 and 0x10.
  if (high >= 0) out.push((uint8_t)(high * 16));
  return out.str();
}

// The object numbered m_MetadataObjnum is read as plain data even when the parser has a crypto
// handler.
bool pdf_syntax_parser::IsEncryptedStream(uint32_t objnum) const {
  return m_pCryptoHandler && objnum != m_MetadataObjnum;
}

// The entry itself must be a name; a reference to one does not count.
bool pdf_syntax_parser::IsXRefStreamDict(const pdf_dictionary* dict) {
  const pdf_object* type = dict ? dict->GetElement("Type") : nullptr;
  return type && type->GetType() == PDFOBJ_NAME && type->GetString() == "XRef";
}

pdf_object* pdf_syntax_parser::GetObject(pdf_indirect_objects* table, uint32_t objnum,
                                         uint32_t gennum, int depth, PARSE_CONTEXT* context) {
  return GetObjectImpl(table, objnum, gennum, depth, context, false);
}

pdf_object* pdf_syntax_parser::GetObjectByStrict(pdf_indirect_objects* table, uint32_t objnum,
                                                 uint32_t gennum, int depth,
                                                 PARSE_CONTEXT* context) {
  return GetObjectImpl(table, objnum, gennum, depth, context, true);
}

int pdf_syntax_parser::GetObjectType(pdf_indirect_objects* table) {
  PARSE_CONTEXT context = {};
  context.m_Flags = PDF_PARSE_TYPE_ONLY;
  // With the type-only flag the returned pointer is a type code, not an object, and must not be
  // dereferenced or released. Null, and so 0, means that no object starts here.
  return (int)(intptr_t)GetObject(table, 0, 0, 0, &context);
}

#define TYPE_RESULT(kind) ((pdf_object*)(intptr_t)(kind))

// Returns a new object that the caller owns, or null. When a word starts no object, it remains in
// m_WordBuffer, and the array branch looks there to learn what stopped it.
pdf_object* pdf_syntax_parser::GetObjectImpl(pdf_indirect_objects* table, uint32_t objnum,
                                             uint32_t gennum, int depth, PARSE_CONTEXT* context,
                                             bool strict) {
  // Bounds the recursion, so that deeply nested input cannot exhaust the stack.
  if (depth > PDF_PARSER_MAX_DEPTH) return nullptr;
  bool type_only = context && (context->m_Flags & PDF_PARSE_TYPE_ONLY);
  int begin_pos = m_Pos;
  GetNextWord();
  if (!m_WordSize) return nullptr;
  if (m_bIsNumber) {
    // The first number is copied because looking ahead for a reference overwrites the word buffer.
    uint8_t first[kMaxWord + 1];
    uint32_t first_size = m_WordSize;
    memcpy(first, m_WordBuffer, m_WordSize + 1);
    int after_first = m_Pos;
    GetNextWord();
    if (m_bIsNumber && m_WordSize) {
      GetNextWord();
      if (WordIs(m_WordBuffer, m_WordSize, "R")) {
        if (type_only) return TYPE_RESULT(PDFOBJ_REFERENCE);
        uint32_t refnum = (uint32_t)strtoul((const char*)first, nullptr, 10);
        // strtoul accepts a minus sign and wraps the result, so a negative object number is set to
        // 0 instead.
        if (first[0] == '-') refnum = 0;
        return new pdf_reference(table, refnum);
      }
    }
    // Not a reference, so the words looked at are given back. In "[1 2 3]", reading 1 also looks
    // at 2 and 3, then returns to just behind the 1.
    m_Pos = after_first;
    if (type_only) return TYPE_RESULT(PDFOBJ_NUMBER);
    return new pdf_number(pdfi::View(first, (int)first_size));
  }
  if (WordIs(m_WordBuffer, m_WordSize, "true") || WordIs(m_WordBuffer, m_WordSize, "false")) {
    if (type_only) return TYPE_RESULT(PDFOBJ_BOOLEAN);
    return new pdf_boolean(m_WordBuffer[0] == 't');
  }
  if (WordIs(m_WordBuffer, m_WordSize, "null")) {
    if (type_only) return TYPE_RESULT(PDFOBJ_NULL);
    return new pdf_null;
  }
  if (WordIs(m_WordBuffer, m_WordSize, "(") || WordIs(m_WordBuffer, m_WordSize, "<")) {
    if (type_only) return TYPE_RESULT(PDFOBJ_STRING);
    bool hex = m_WordBuffer[0] == '<';
    vx_string bytes = hex ? ReadHexString() : ReadString();
    // Strings nested in arrays and dictionaries are decrypted with the numbers of the enclosing
    // indirect object, which is why objnum and gennum are passed down through the recursion.
    if (m_pCryptoHandler && !bytes.IsEmpty()) m_pCryptoHandler->Decrypt(objnum, gennum, bytes);
    return new pdf_string(bytes, hex);
  }
  if (WordIs(m_WordBuffer, m_WordSize, "[")) {
    if (type_only) return TYPE_RESULT(PDFOBJ_ARRAY);
    pdf_array* array = new pdf_array;
    for (;;) {
      // Elements are parsed without the context and without strictness: the context describes the
      // outermost object, and strict applies to this array's own closing bracket.
      pdf_object* e = GetObjectImpl(table, objnum, gennum, depth + 1, nullptr, false);
      if (!e) break;
      array->Add(e);
    }
    // Any word that starts no object ends the loop, not just "]". Without strict, the elements
    // read so far are kept as the array.
    bool closed = WordIs(m_WordBuffer, m_WordSize, "]");
    if (strict && !closed) {
      array->Destroy();
      return nullptr;
    }
    return array;
  }
  if (m_WordBuffer[0] == '/') {
    if (type_only) return TYPE_RESULT(PDFOBJ_NAME);
    return new pdf_name(PDF_NameDecode(pdfi::View(m_WordBuffer + 1, (int)m_WordSize - 1)));
  }
  if (WordIs(m_WordBuffer, m_WordSize, "<<")) {
    if (type_only) return TYPE_RESULT(PDFOBJ_DICTIONARY);
    return ReadDictionary(table, objnum, gennum, depth, context, strict, begin_pos);
  }
  if (WordIs(m_WordBuffer, m_WordSize, ">>")) {
    // The word is given back so that an enclosing dictionary still finds its end when a value is
    // missing, as in "/A >>", or an array is unclosed, as in "/A [1 2 >>".
    m_Pos = begin_pos;
    return nullptr;
  }
  return nullptr;
}

pdf_object* pdf_syntax_parser::ReadDictionary(pdf_indirect_objects* table, uint32_t objnum,
                                              uint32_t gennum, int depth, PARSE_CONTEXT* context,
                                              bool strict, int begin_pos) {
  if (context) context->m_DictStart = (uint32_t)begin_pos;
  pdf_dictionary* dict = new pdf_dictionary;
  for (;;) {
    int word_pos = m_Pos;
    GetNextWord();
    if (!m_WordSize) {
      dict->Destroy();
      return nullptr;
    }
    if (WordIs(m_WordBuffer, m_WordSize, ">>")) break;
    if (WordIs(m_WordBuffer, m_WordSize, "endobj")) {
      // A dictionary without ">>" ends at "endobj", which is left unread for the code that expects
      // it after the object.
      m_Pos = word_pos;
      break;
    }
    // Anything that is not a name cannot be a key; it is passed over until the next name or the
    // end.
    if (m_WordBuffer[0] != '/') continue;
    vx_string key = PDF_NameDecode(pdfi::View(m_WordBuffer + 1, (int)m_WordSize - 1));
    pdf_object* value = GetObjectImpl(table, objnum, gennum, depth + 1, nullptr, false);
    if (!value) {
      if (strict) {
        dict->Destroy();
        return nullptr;
      }
      // The key is dropped with its missing value, and reading resumes behind the point where the
      // value failed.
      continue;
    }
    // A later duplicate of a key replaces the earlier value, however many
    // keys the dictionary has (the key map finds keys of large maps through
    // a hash index, so this costs no scan).
    if (dict->KeyExist(key))
      dict->SetAt(key, value);
    else
      dict->AppendNew(key, value);
    dict->m_bModified = 1;
  }
  if (depth == 0 && m_pCryptoHandler && IsXRefStreamDict(dict)) {
    // Cross-reference streams are stored unencrypted, their strings too
    // (readers need the file identifier before they have a key): read the
    // object again without decrypting anything.
    dict->Destroy();
    m_Pos = begin_pos;
    pdf_crypthandler* crypt = m_pCryptoHandler;
    // Without a handler the second pass also fails the test above, so it cannot start a third one.
    m_pCryptoHandler = nullptr;
    pdf_object* plain = GetObjectImpl(table, objnum, gennum, depth, context, strict);
    m_pCryptoHandler = crypt;
    return plain;
  }
  if (context) context->m_DictEnd = (uint32_t)m_Pos;
  // The cursor stays right behind the dictionary with "stream" unread; ReloadFileStream depends on
  // that.
  if (context && (context->m_Flags & PDF_PARSE_NO_STREAM)) return dict;
  int after_dict = m_Pos;
  GetNextWord();
  if (WordIs(m_WordBuffer, m_WordSize, "stream")) {
    pdf_stream* stream = ReadStream(dict, context, objnum, gennum);
    if (!stream) {
      // A failing ReadStream leaves the dictionary to its caller, so it is destroyed here.
      dict->Destroy();
      return nullptr;
    }
    return stream;
  }
  // The word looked at was not "stream"; giving it back leaves a following "endobj" unread.
  m_Pos = after_dict;
  return dict;
}

pdf_stream* pdf_syntax_parser::ReadStream(pdf_dictionary* dict, PARSE_CONTEXT* context,
                                          uint32_t objnum, uint32_t gennum) {
  // Stays 0 when Length is absent or is a reference with no object list to resolve it; the check
  // against "endstream" below then finds the real size of an unencrypted stream.
  int64_t len = 0;
  pdf_object* len_obj = dict->GetElement("Length");
  if (len_obj && !(len_obj->GetType() == PDFOBJ_REFERENCE &&
                   !static_cast<pdf_reference*>(len_obj)->GetObjList())) {
    // A referenced Length may make the table parse another object with this
    // same parser.
    int saved = m_Pos;
    // The cast turns a negative length into a large positive one, so len itself is never negative
    // and the limit below can judge it.
    len = (uint32_t)len_obj->GetInteger();
    m_Pos = saved;
  }
  if ((uint64_t)len > PDF_PARSER_MAX_STREAM_LENGTH) return nullptr;
  // The data begin after the line end that follows the "stream" keyword.
  ToNextLine();
  int data_start = m_Pos;
  if (context) context->m_DataStart = (uint32_t)data_start;
  bool encrypted = IsEncryptedStream(objnum);
  // Bytes actually present after the data start.
  int64_t available = (int64_t)m_FileLen - m_HeaderOffset - data_start;
  if (available < 0) available = 0;
  if (!encrypted || len > available) {
    // The declared length must end at "endstream"; otherwise the data run up
    // to the keyword. An encrypted stream is checked only when its length
    // overruns the data.
    int saved = m_Pos;
    bool ok = false;
    if (len <= available) {
      m_Pos = data_start + (int)len;
      GetNextWord();
      // Just the first nine bytes are compared, so a keyword run together with the next one, as in
      // "endstreamendobj", is accepted too.
      ok = m_WordSize >= 9 && memcmp(m_WordBuffer, "endstream", 9) == 0;
    }
    if (!ok) {
      m_Pos = data_start;
      int found = -1;
      // If no "endstream" follows one position, none follows a later one either. Remembering it
      // spares a file with many broken streams a scan to its end for each of them.
      if (m_NoEndstreamFrom < 0 || data_start < m_NoEndstreamFrom) {
        found = FindTag("endstream", 0);
        if (found < 0) m_NoEndstreamFrom = data_start;
      }
      if (found >= 0) {
        // The search started at data_start, so its result is directly the data length, including
        // any line break before the keyword. The dictionary is corrected to match.
        len = found;
        dict->SetAtInteger("Length", (int)len);
      }
    }
    m_Pos = saved;
  }
  // With no usable length and no keyword found, the data run at most to the end of the file.
  if (len > available) len = available;
  pdf_stream* stream;
  if (m_bFileStream) {
    // A file stream copies no bytes: it gets the reader, the absolute offset, hence the added
    // header offset, and the handler if its data are encrypted.
    stream = new pdf_stream(m_pFileAccess, encrypted ? m_pCryptoHandler : nullptr,
                            data_start + m_HeaderOffset, (uint32_t)len, dict, gennum);
    m_Pos = data_start + (int)len;
  } else {
    unsigned char* data = len ? (unsigned char*)VX_AllocMemory((size_t)len) : nullptr;
    if (len && !data) return nullptr;
    if (len && !ReadBlock(data, (uint32_t)len)) {
      VX_FreeMemory(data);
      return nullptr;
    }
    uint32_t size = (uint32_t)len;
    if (encrypted && len) {
      vx_string text((const char*)data, (int)len);
      // Decryption can change the length, so the result goes into a new buffer of its own size,
      // and that size is given to the stream.
      m_pCryptoHandler->Decrypt(objnum, gennum, text);
      VX_FreeMemory(data);
      size = (uint32_t)text.GetLength();
      data = size ? (unsigned char*)VX_AllocMemory(size) : nullptr;
      if (size && !data) return nullptr;
      if (size) memcpy(data, text.c_str(), size);
    }
    stream = new pdf_stream(data, size, dict);
  }
  dict->m_pContainer = stream;
  if (context) context->m_DataEnd = (uint32_t)(data_start + len);
  // Takes the word behind the data, normally "endstream", so that the caller continues after it.
  GetNextWord();
  return stream;
}

// ------------------------------------------------------------------- scanning

VX_BOOL pdf_syntax_parser::IsWholeWord(int pos, const unsigned char* word, int length) {
  uint8_t ch;
  // The end of the file counts as a boundary, because the read then fails.
  if (GetCharAt(pos + length, ch) && (PDF_IsRegular(ch) || PDF_IsNumeric(ch))) return FALSE;
  // A word that begins with a delimiter, such as "/Type", separates itself from what precedes it,
  // so the byte before it is not checked.
  if (length > 0 && !PDF_IsDelimiter(word[0]) && !PDF_IsWhiteSpace(word[0]) &&
      GetCharAt(pos - 1, ch) && (PDF_IsRegular(ch) || PDF_IsNumeric(ch)))
    return FALSE;
  return TRUE;
}

// Returns the distance from the starting cursor to the tag and leaves the cursor behind the tag:
// "endstream" after two other bytes gives 2 with the cursor 11 further on. After -1 the cursor
// stays where the scan stopped, so callers must restore it.
int pdf_syntax_parser::FindTag(const vx_stringc& tag, int limit) {
  const unsigned char* t = tag.GetPtr();
  int n = tag.GetLength();
  if (n <= 0) return -1;
  int start = m_Pos;
  int matched = 0;
  uint8_t ch;
  for (;;) {
    if (limit > 0 && m_Pos - start >= limit) return -1;
    if (!GetNextChar(ch)) return -1;
    if (ch == t[matched]) {
      matched++;
      if (matched == n) return m_Pos - n - start;
    } else {
      matched = ch == t[0] ? 1 : 0;
      if (matched == n) return m_Pos - n - start;
    }
  }
}

VX_BOOL pdf_syntax_parser::SearchWord(const vx_stringc& word, VX_BOOL whole_word, VX_BOOL forward,
                                      int limit) {
  const unsigned char* w = word.GetPtr();
  int n = word.GetLength();
  if (n <= 0) return FALSE;
  int pos = m_Pos;
  int matched = 0;
  uint8_t ch;
  int64_t steps = 0;
  if (forward) {
    for (;; pos++, steps++) {
      // A limit of 0 or less means no limit; otherwise it counts the bytes examined.
      if (limit > 0 && steps >= limit) return FALSE;
      if (!GetCharAt(pos, ch)) return FALSE;
      if (ch == w[matched])
        matched++;
      else
        matched = ch == w[0] ? 1 : 0;
      if (matched == n) {
        int match_start = pos - n + 1;
        if (!whole_word || IsWholeWord(match_start, w, n)) {
          // The cursor is set to the first byte of the match, not behind it, in both directions; a
          // failed search does not move it.
          m_Pos = match_start;
          return TRUE;
        }
        // The match was part of a longer word, so matching starts afresh with the next byte.
        matched = 0;
      }
    }
  }
  for (;; pos--, steps++) {
    if (limit > 0 && steps >= limit) return FALSE;
    if (!GetCharAtBackward(pos, ch)) return FALSE;
    // Going backward, the word is compared from its last byte to its first: "xref" is met as f, e,
    // r, x. When all have matched, pos is already the start of the word.
    if (ch == w[n - 1 - matched])
      matched++;
    else
      matched = ch == w[n - 1] ? 1 : 0;
    if (matched == n) {
      if (!whole_word || IsWholeWord(pos, w, n)) {
        m_Pos = pos;
        return TRUE;
      }
      matched = 0;
    }
  }
}

int pdf_syntax_parser::SearchMultiWord(const vx_stringc& words, VX_BOOL whole_word, int limit) {
  // Split the list at NUL bytes.
  struct candidate {
    const unsigned char* word;
    int length;
    int matched;
  };
  // Words beyond the sixteenth in the list are ignored.
  candidate list[16];
  int count = 0;
  const unsigned char* p = words.GetPtr();
  int total = words.GetLength();
  int begin = 0;
  for (int i = 0; i <= total && count < (int)VX_ArraySize(list); i++) {
    if (i == total || p[i] == 0) {
      // Empty entries are skipped and take no index, so in a list of A, an empty word and B, the
      // result for B is 1.
      if (i > begin) list[count++] = {p + begin, i - begin, 0};
      begin = i + 1;
    }
  }
  if (!count) return -1;
  int pos = m_Pos;
  uint8_t ch;
  for (int64_t steps = 0;; pos++, steps++) {
    if (limit > 0 && steps >= limit) return -1;
    if (!GetCharAt(pos, ch)) return -1;
    // All words are matched side by side in one pass, so the one that ends first in the file wins,
    // and on a tie the one listed first. The cursor is not moved; the caller learns which word was
    // found, not where.
    for (int k = 0; k < count; k++) {
      candidate& c = list[k];
      if (ch == c.word[c.matched])
        c.matched++;
      else
        c.matched = ch == c.word[0] ? 1 : 0;
      if (c.matched == c.length) {
        int match_start = pos - c.length + 1;
        if (!whole_word || IsWholeWord(match_start, c.word, c.length)) return k;
        c.matched = 0;
      }
    }
  }
}

VX_BOOL pdf_syntax_parser::ReloadFileStream(pdf_indirect_objects* table, int pos,
                                            pdf_stream* stream) {
  if (!stream) return FALSE;
  uint32_t objnum = stream->GetObjNum();
  // A memory-based stream is not asked for a generation number; 0 is used instead.
  uint32_t gennum = stream->IsMemoryBased() ? 0 : stream->GetGenNum();
  m_Pos = pos;
  // Passes over the three words of the "N G obj" header, so pos must point at its object number.
  GetNextWord();
  GetNextWord();
  GetNextWord();
  PARSE_CONTEXT context = {};
  context.m_Flags = PDF_PARSE_NO_STREAM;
  pdf_object* dict = GetObject(table, objnum, gennum, 0, &context);
  if (!dict || dict->GetType() != PDFOBJ_DICTIONARY) {
    if (dict) dict->Destroy();
    return FALSE;
  }
  // Takes the "stream" keyword that the no-stream flag left unread; after the line end the cursor
  // is at the first data byte.
  GetNextWord();
  ToNextLine();
  bool encrypted =
      IsEncryptedStream(objnum) && !IsXRefStreamDict(static_cast<pdf_dictionary*>(dict));
  // The stream receives the newly parsed dictionary, which is therefore not destroyed here as it
  // is on the failure path.
  stream->ResetFileStream(m_pFileAccess, encrypted ? m_pCryptoHandler : nullptr,
                          m_Pos + m_HeaderOffset, static_cast<pdf_dictionary*>(dict), gennum);
  return TRUE;
}
