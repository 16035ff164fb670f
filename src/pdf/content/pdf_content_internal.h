// The form streams being parsed on this thread, outermost first: a form
// met again while its own content is parsed draws nothing, so content that
// draws itself ends instead of nesting to the limit.
#ifndef PDF_CONTENT_INTERNAL_H
#define PDF_CONTENT_INTERNAL_H

class pdf_stream;

VX_BOOL PDF_IsOnParseStack(const pdf_stream* stream);

class pdf_parse_stack_entry {
 public:
  explicit pdf_parse_stack_entry(const pdf_stream* stream);
  ~pdf_parse_stack_entry();
  pdf_parse_stack_entry(const pdf_parse_stack_entry&) = delete;
  pdf_parse_stack_entry& operator=(const pdf_parse_stack_entry&) = delete;

 private:
  const pdf_stream* m_pStream;
};

#endif  // PDF_CONTENT_INTERNAL_H
