// Text-field appearances that are pictures rather than laid-out text: the
// picture a file-select field holds, a handwritten value, and rich text
// (HTML) rendered by Qt's text document. The widget appearance dispatcher
// calls the three RF_Reset... entry points under the form layer's lock.
// Every stream made here is a new indirect form XObject under AP N (a
// stream another widget shares is never rewritten), with BBox (0, W, 0, H)
// and the matrix of the widget's rotation; an image is named IM0.
// Rich text never reaches a file or the network: images and style sheets
// it names are dropped before it is drawn.
#ifndef RF_WIDGET_PICTURE_H
#define RF_WIDGET_PICTURE_H

#include <QByteArray>
#include <QString>

#include "pdf/pdf_module.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_string.h"

class CRF_Widget;
class QTextDocument;
class pdf_document;
class vx_dib;

// Pictures larger than this (pixels, from the file's header) are not
// decoded; the field shows its value as text instead.
#define RF_PICTURE_MAX_PIXELS (40 * 1000 * 1000)

// A file-select picture field: its embedded picture placed by the field's
// aspect. False, with nothing changed, when the widget is no picture field
// or the picture is missing, empty, too large or undecodable: the caller
// then shows the field's value as text.
bool RF_ResetAppearance_FileSelect(CRF_Widget* widget);

// A handwritten value (an image stream, or Base64 text of one) fitted into
// the widget and centred. False, with nothing changed, when the value is no
// handwriting or gives no image.
bool RF_ResetTextFieldHandwriting(CRF_Widget* widget);

// Rich text (`text`, else the field's RV, else its value) rendered into the
// widget. An empty text gives an empty N. False, with N left as it was,
// when the render fails; `plainText` (when given) then holds the text's
// plain form (RF_RichText2PlainText), which the caller lays out as a text
// field so the value stays visible.
bool RF_ResetAppearance_RichTextField(CRF_Widget* widget, const wchar_t* text,
                                      vx_wstring* plainText);

// A new indirect form XObject holding the rendered rich text. Without
// `rendered` the stream is returned (empty when the render failed); with it
// a failed render returns null, adds nothing to the document and sets
// *rendered false.
pdf_stream* RF_GenerateAppreaceStream_RTF(pdf_document* document, CRF_Widget* widget,
                                          const vx_wstring& text, bool* rendered = nullptr);

// Renders the HTML on one page of rect's size (points, no margins) in
// Helvetica at the integer part of fontSize (12 when below 1) into a new
// PDF file in a private folder (mode 0700) of the system's temporary
// folder. The path, or empty when the text renders to nothing or the file
// cannot be written (nothing is left behind then). The caller removes the
// file with RF_RemovePrintedDocument.
QString RF_Print2Document(const pdf_rect& rect, const vx_wstring& html, float fontSize);
// Removes a file RF_Print2Document wrote, and its private folder.
void RF_RemovePrintedDocument(const QString& path);

// The page's Resources (references brought over through `map`) and its
// content, decoded and wrapped in "/Tx BMC\n" ... "EMC\n", into `stream`,
// uncompressed. Contents that are no stream or array leave the stream as
// it was. Always true.
bool PDF_CopyFormDataFromPage(pdf_dictionary* page, pdf_stream* stream, pdf_document* document,
                              pdf_objnum_map* map);

// The rich text drawn on a white bitmap of rect's size at the resolutions:
// a new VX_DIB_Rgb bitmap (the caller owns it), or null.
vx_dib* RF_RTF2Image(const pdf_rect& rect, const vx_wstring& html, float fontSize, float xdpi,
                     float ydpi);
// The same as JPEG bytes; empty on failure.
QByteArray RF_RTF2Image2(const pdf_rect& rect, const vx_wstring& html, float fontSize, float xdpi,
                         float ydpi);
// A new indirect form XObject showing the rich text as a 300 dpi JPEG
// image; null for an empty text or a failed render.
pdf_stream* RF_GenerateAppreaceStream_RTF2(pdf_document* document, CRF_Widget* widget,
                                           const vx_wstring& text);

// The first image XObject in the resources of the widget's normal
// appearance, or null.
pdf_stream* RF_FindImageStream(pdf_dictionary* widgetDict);

// The generators' common steps: a new form XObject of the widget's box and
// rotation (indirect unless asked otherwise; null without a document), and
// putting it under AP N in place of the old entry (AP made when missing).
pdf_stream* RF_NewWidgetForm(CRF_Widget* widget, pdf_document* document, bool indirect = true);
void RF_SetNormalAppearance(CRF_Widget* widget, pdf_document* document, pdf_stream* form);
// "q w 0 0 h x y cm /IM0 Do Q": whole numbers in decimal, others as the
// appearance builders write them.
vx_string RF_ImagePlacement(float width, float height, float x, float y);

// Drops every image the document's HTML named (an image a text document
// cannot load it would otherwise read from the file system by its path).
void RF_RemoveTextImages(QTextDocument* document);

#endif  // RF_WIDGET_PICTURE_H
