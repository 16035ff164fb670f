// The PDF lexer and object parser, reading from a random-access reader
// through a small window, and a minimal reader over a memory block.
#ifndef PDF_SYNTAX_H
#define PDF_SYNTAX_H

#include "pdf/pdf_limits.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"
#include "vx/vx_stream.h"

class pdf_crypthandler;

// Reader over a memory block it does not own.
class pdf_simple_memory_reader : public vxi_stream_reader {
 public:
  pdf_simple_memory_reader(const unsigned char* data, int size)
      : m_pData(data), m_Size(size), m_Pos(0) {}
  ~pdf_simple_memory_reader() override {}

  int GetSize() const override { return m_Size; }
  int GetPos() const override { return m_Pos; }
  VX_BOOL SeekPos(int pos) override {
    m_Pos = pos;
    return TRUE;
  }
  VX_BOOL Read(void* buffer, int count) override;
  VX_BOOL ReadAt(int offset, void* buffer, int count) override;

 private:
  const unsigned char* m_pData;
  int m_Size;
  int m_Pos;
};

class pdf_syntax_parser : public vx_object {
 public:
  pdf_syntax_parser();
  ~pdf_syntax_parser();

  pdf_syntax_parser(const pdf_syntax_parser&) = delete;
  pdf_syntax_parser& operator=(const pdf_syntax_parser&) = delete;

  // Binds the reader; position 0 stands for absolute offset start_offset.
  void InitParser(vxi_stream_reader* reader, int start_offset);

  int GetPos() const { return m_Pos; }
  void SetPos(int pos) { m_Pos = pos; }
  vxi_stream_reader* GetFileAccess() const { return m_pFileAccess; }
  int GetHeaderOffset() const { return m_HeaderOffset; }
  int GetFileLen() const { return m_FileLen; }

  // Decryption of strings and streams; null for an unencrypted document.
  void SetEncrypt(pdf_crypthandler* crypt) { m_pCryptoHandler = crypt; }
  pdf_crypthandler* GetCryptoHandler() const { return m_pCryptoHandler; }
  // Streams of this object are neither decrypted nor given a crypt handler.
  void SetExemptObjNum(uint32_t objnum) { m_MetadataObjnum = objnum; }
  // 0 (the default): a stream's bytes are read (and decrypted) into memory
  // it owns. 1: streams become windows on the reader, which must then
  // outlive every stream parsed: only the file parser, whose document keeps
  // its reader, asks for it; a parser over a reader of its own scope (a
  // memory block, an object stream's data) never does.
  void SetFileStreamOption(uint32_t file_streams) { m_bFileStream = file_streams; }

  // Words.
  void GetNextWord();
  vx_string GetNextWord(VX_BOOL& is_number);
  vx_string GetKeyword();
  // The next word as an unsigned decimal number; 0 when it is not a number.
  uint32_t GetDirectNum();
  const unsigned char* GetWordBuf() const { return m_WordBuffer; }
  uint32_t GetWordSize() const { return m_WordSize; }
  VX_BOOL IsNumberWord() const { return m_bIsNumber; }
  VX_BOOL HadCommentBeforeWord() const { return m_bCommentBeforeWord; }

  // Parses one object. objnum and gennum are those of the enclosing indirect
  // object (decryption, exemption). With PDF_PARSE_TYPE_ONLY in the context
  // the result is not an object but the kind cast to a pointer (see
  // GetObjectType), or null.
  pdf_object* GetObject(pdf_indirect_objects* table, uint32_t objnum, uint32_t gennum,
                        int depth = 0, PARSE_CONTEXT* context = nullptr);
  // The same with strict rules at the top level: an unterminated array, a
  // dictionary value that fails to parse give null.
  pdf_object* GetObjectByStrict(pdf_indirect_objects* table, uint32_t objnum, uint32_t gennum,
                                int depth = 0, PARSE_CONTEXT* context = nullptr);
  // The kind of the next object without building it (0 when none).
  int GetObjectType(pdf_indirect_objects* table);

  vx_string ReadString();
  vx_string ReadHexString();
  pdf_stream* ReadStream(pdf_dictionary* dict, PARSE_CONTEXT* context, uint32_t objnum,
                         uint32_t gennum);

  // Bytes. The next one comes straight from the window when it is there:
  // the lexer asks for every byte of the file this way.
  VX_BOOL GetNextChar(uint8_t& ch) {
    const int64_t pos = (int64_t)m_Pos + m_HeaderOffset;
    if (pos >= 0 && pos < m_FileLen && pos >= m_BufOffset &&
        pos < (int64_t)m_BufOffset + m_BufValid) {
      ch = m_pFileBuf[pos - m_BufOffset];
      m_Pos++;
      return TRUE;
    }
    return GetNextCharFromFile(ch);
  }
  VX_BOOL GetNextCharFromFile(uint8_t& ch);
  VX_BOOL GetCharAt(int pos, uint8_t& ch);
  VX_BOOL GetCharAtBackward(int pos, uint8_t& ch);
  // Copies up to count bytes from the position, advancing; the count copied.
  uint32_t GetBinary(uint8_t* buffer, uint32_t count);
  // Reads count bytes at the position bypassing the window; advances only
  // on success.
  VX_BOOL ReadBlock(uint8_t* buffer, uint32_t count);
  void ToNextLine();
  void ToNextWord();

  // Scans.
  VX_BOOL SearchWord(const vx_stringc& word, VX_BOOL whole_word, VX_BOOL forward, int limit);
  // words: several words separated by NUL bytes. The index of the first that
  // matches, or -1; the position is unchanged.
  int SearchMultiWord(const vx_stringc& words, VX_BOOL whole_word, int limit);
  // Distance from the position to the tag's first byte (the position then
  // just after the tag), or -1.
  int FindTag(const vx_stringc& tag, int limit);
  VX_BOOL IsWholeWord(int pos, const unsigned char* word, int length);

  // Re-reads the dictionary and data position of a file-held stream whose
  // indirect object starts at pos. Decryption uses the stream's own object
  // and generation numbers.
  VX_BOOL ReloadFileStream(pdf_indirect_objects* table, int pos, pdf_stream* stream);

 protected:
  pdf_object* GetObjectImpl(pdf_indirect_objects* table, uint32_t objnum, uint32_t gennum,
                            int depth, PARSE_CONTEXT* context, bool strict);
  pdf_object* ReadDictionary(pdf_indirect_objects* table, uint32_t objnum, uint32_t gennum,
                             int depth, PARSE_CONTEXT* context, bool strict, int begin_pos);
  VX_BOOL ReadChar(int64_t abs_pos, uint8_t& ch);
  VX_BOOL ReadCharBackward(int64_t abs_pos, uint8_t& ch);
  bool IsEncryptedStream(uint32_t objnum) const;
  // A dictionary of Type XRef: a cross-reference stream, never encrypted.
  static bool IsXRefStreamDict(const pdf_dictionary* dict);

  int m_Pos;
  uint32_t m_bFileStream;
  uint32_t m_MetadataObjnum;
  vxi_stream_reader* m_pFileAccess;
  int m_HeaderOffset;
  int m_FileLen;
  uint8_t* m_pFileBuf;
  int m_BufSize;
  int m_BufOffset;
  int m_BufValid;  // bytes of the window that hold data
  pdf_crypthandler* m_pCryptoHandler;
  uint8_t m_WordBuffer[257];
  uint32_t m_WordSize;
  uint32_t m_bIsNumber;
  int m_bCommentBeforeWord;
  // A scan for "endstream" from this position on found nothing before the
  // end of the data, so later scans from further on need not run (-1: none).
  int m_NoEndstreamFrom;
};

#endif  // PDF_SYNTAX_H
