// Writes the page objects of a page or form XObject back as its content
// stream: the writing half of page editing. The generator remembers the
// states it last wrote (clip, graph, colour, text, general state and marked
// content) and writes operators only where an object's state differs, so
// objects that share state share its operators.
#ifndef PDF_CONTENT_GENERATOR_H
#define PDF_CONTENT_GENERATOR_H

#include "pdf/pdf_graphicstate.h"
#include "pdf/pdf_pageobj.h"
#include "vx/vx_buffer.h"

class pdf_dictionary;
class pdf_font;
class pdf_form;
class pdf_page;
class pdf_pageobjects;
class pdf_pageobject_text;

class pdf_content_generator {
 public:
  explicit pdf_content_generator(pdf_page* page);
  explicit pdf_content_generator(pdf_form* form);
  ~pdf_content_generator() {}
  pdf_content_generator(const pdf_content_generator&) = delete;
  pdf_content_generator& operator=(const pdf_content_generator&) = delete;

  // Writes every object and stores the result as the content stream: the
  // form's own stream, or a page stream no other page shares. A form's
  // objects are held in the space outside it, so its Matrix is undone
  // first. Nothing happens without an owner.
  void GenerateContent();
  // Appends the operators of all the owner's objects.
  void GenerateContent(vx_bytetext_buf& buf);
  // State changes and operators of one object; clip is set for a text object
  // of a clip path. 0 for the five drawable kinds, else the kind minus 1.
  int ProcessSingleObject(vx_bytetext_buf& buf, pdf_pageobject* obj, int clip);
  // Forgets the states last written, so the next object writes its own.
  void ResetLastStates();

 private:
  void ProcessClip(vx_bytetext_buf& buf, const pdf_clip_path& clip);
  void ProcessColorState(vx_bytetext_buf& buf, pdf_pageobject* obj);
  void ProcessGraphState(vx_bytetext_buf& buf, pdf_pageobject* obj);
  void ProcessTextState(vx_bytetext_buf& buf, pdf_pageobject* obj, int clip);
  void ProcessGeneralState(vx_bytetext_buf& buf, pdf_pageobject* obj);
  void ProcessContentMark(vx_bytetext_buf& buf, pdf_pageobject* obj);
  void ProcessText(vx_bytetext_buf& buf, pdf_pageobject_text* obj);
  void ProcessPath(vx_bytetext_buf& buf, pdf_pageobject_path* obj);
  void ProcessImage(vx_bytetext_buf& buf, pdf_pageobject_image* obj);
  void ProcessInlineImage(vx_bytetext_buf& buf, pdf_pageobject_image* obj);
  void ProcessShading(vx_bytetext_buf& buf, pdf_pageobject_shading* obj);
  void ProcessForm(vx_bytetext_buf& buf, pdf_pageobject_form* obj);
  // Opens a text block ("q", the text scaling, "BT") for a text state.
  void BeginText(vx_bytetext_buf& buf, const pdf_text_state_data* text);
  void BeginClipText(vx_bytetext_buf& buf);
  // A path as construction operators ("re" for a rectangle).
  void OutputPath(vx_bytetext_buf& buf, const vx_path& path);
  void EndTextBlock(vx_bytetext_buf& buf);
  // The ExtGState resource name for the five alpha and blend entries that
  // changed, empty when none did.
  vx_string FindExtGS(const pdf_general_state_data* last, const pdf_general_state_data* now);
  // The fill (fill) or stroke colour operators of a colour.
  void WriteColor(vx_bytetext_buf& buf, const pdf_color& color, bool fill);
  vx_string ResourceName(pdf_object* obj, const char* category);
  vx_string FontName(pdf_font* font);

  pdf_pageobjects* m_pOwner;
  int m_OwnerKind;  // 0 page, 1 form
  int m_TextMode;   // 1 while a text block is open
  pdf_clip_path m_LastClipPath;
  pdf_graph_state m_LastGraphState;
  pdf_text_state m_LastTextState;
  pdf_general_state m_LastGeneralState;
  pdf_color_state m_LastColorState;
  pdf_content_mark m_LastContentMark;
  float m_LastTextX;
  float m_LastTextY;
  // The scaling part (a, c, b, d) of the open text block.
  float m_BlockScale[4];
};

#endif  // PDF_CONTENT_GENERATOR_H
