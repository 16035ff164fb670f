// Rich-text appearances: the HTML is laid out by Qt's text document, drawn
// into a one-page PDF in a private temporary folder, and that page's
// content and resources become the widget's form XObject.
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_geometry.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_widget.h"
#include "framework/form/rf_widget_picture.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_parser.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_buffer.h"
#include "vx/vx_dib.h"

namespace {

// The private folders' name; only such a folder is ever removed.
const char kFolderPrefix[] = "lumivo-rtf-";
// The largest page a PDF may have (200 inches).
const float kMaxSide = 14400.0f;

// Empty is kept apart from failed because the callers differ: RF_GenerateAppreaceStream_RTF takes
// an empty document as a successful blank form, while RF_Print2Document gives a path for kPrinted
// alone.
enum print_result : int { kPrintFailed, kPrinted, kPrintEmpty };

// Text layout needs the GUI application's fonts; a tool without one gets
// the plain-text fallback rather than an abort.
bool CanLayOutText() {
  // The cast gives null both when no application object exists and when it is a plain
  // QCoreApplication, so either case counts as unable.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The sides are signed, so a rectangle with swapped edges fails here; the form generators
// normalize theirs first. Written as positive tests, the checks also reject NaN sides.
bool UsableRect(const pdf_rect& rect) {
  float w = rect.right - rect.left, h = rect.top - rect.bottom;
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
}

// The inert text document with the HTML, in Helvetica at the integer part
// of the size; null when it holds nothing to draw.
std::unique_ptr<QTextDocument> MakeDocument(const vx_wstring& html, float fontSize) {
  // Null stands for two cases, no GUI application and nothing to draw, so a caller that must tell
  // them apart has to call CanLayOutText itself first.
  if (!CanLayOutText()) return nullptr;
  std::unique_ptr<QTextDocument> doc(RF_NewInertTextDocument());
  QFont font(QStringLiteral("Helvetica"));
  // The fraction is cut, not rounded: 10.9 gives 10. Sizes below 1, including 0, become 12, since
  // setPointSize needs a value above zero.
  font.setPointSize(fontSize >= 1 ? static_cast<int>(fontSize) : 12);
  // The default font applies to text for which the HTML names no font or size of its own.
  doc->setDefaultFont(font);
  doc->setHtml(RF_VXWS2QString(html.c_str()));
  // Images go before the emptiness test, so HTML that consists of nothing but a picture counts as
  // empty.
  RF_RemoveTextImages(doc.get());
  if (doc->isEmpty()) return nullptr;
  return doc;
}

// Draws the document on one page of the rectangle's size, in points, into
// the device.
print_result PrintTo(QIODevice* out, const pdf_rect& rect, const vx_wstring& html, float fontSize) {
  // The application check is repeated here because MakeDocument's null is read as empty two lines
  // on. Without it, a tool with no GUI application would report kPrintEmpty and its caller would
  // accept a blank form as a success.
  if (!UsableRect(rect) || !CanLayOutText()) return kPrintFailed;
  std::unique_ptr<QTextDocument> doc = MakeDocument(html, fontSize);
  if (!doc) return kPrintEmpty;
  QPdfWriter writer(out);
  // One device unit per point, so the text is laid out at its point size.
  writer.setResolution(72);
  // At 72 units per inch a box of 200 by 50 points gives a page of 200 by 50 units.
  QSizeF size(rect.right - rect.left, rect.top - rect.bottom);
  // ExactMatch keeps Qt from replacing the size with a standard paper size that is merely close to
  // it.
  writer.setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch));
  // Margins would shrink writer.width() and writer.height(), which set the layout area below.
  writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  // The layout must measure fonts against the writer, not the screen: at 72 dpi a 12 point font is
  // 12 units high, at 96 dpi it would be 16 and lines would wrap elsewhere.
  doc->documentLayout()->setPaintDevice(&writer);
  // The width sets where lines wrap. No further page is ever started, so text that runs past the
  // height falls outside the one page.
  doc->setPageSize(QSizeF(writer.width(), writer.height()));
  QPainter painter;
  if (!painter.begin(&writer)) return kPrintFailed;
  doc->drawContents(&painter);
  // Ending the painter is what completes the PDF, so the callers flush and read the file only
  // after this has returned.
  return painter.end() ? kPrinted : kPrintFailed;
}

// Appends the stream's data after its filters have been undone, since the result is stored as one
// plain content stream. A null object, one that does not resolve to a stream, or one that fails to
// load adds nothing.
void AppendDecoded(vx_bytetext_buf& out, pdf_object* object) {
  pdf_object* direct = object ? object->GetDirect() : nullptr;
  if (!direct || direct->GetType() != PDFOBJ_STREAM) return;
  pdf_stream_acc acc;
  if (!acc.LoadAllData(static_cast<pdf_stream*>(direct)) || !acc.GetData()) return;
  out.AppendBlock(acc.GetData(), acc.GetSize());
}

// The page's content into `form`; kPrinted when it was copied.
bool CopyPrintedPage(const QString& path, pdf_stream* form, pdf_document* document) {
  // The printed file is read back with the program's own parser, which needs the path in the file
  // system's 8-bit encoding.
  pdf_parser parser;
  if (parser.StartParse(QFile::encodeName(path).constData()) != PDFPARSE_ERROR_SUCCESS)
    return false;
  pdf_document* printed = parser.GetDocument();
  pdf_dictionary* page = printed && printed->GetPageCount() > 0 ? printed->GetPage(0) : nullptr;
  bool copied = false;
  if (page) {
    // One map serves the whole copy and starts empty, as its numbers concern only this printed
    // file.
    pdf_objnum_map map;
    copied = PDF_CopyFormDataFromPage(page, form, document, &map);
  }
  // The page belongs to the parser's document, so the parser is closed only after the copying is
  // done.
  parser.CloseParser();
  return copied;
}

}  // namespace

void RF_RemoveTextImages(QTextDocument* document) {
  if (!document) return;
  // Positions first, removed from the end so earlier ones stay valid.
  std::vector<std::pair<int, int>> images;
  // A fragment is a run of text in one format, so neighbouring images with equal formats can share
  // one; this is why a length is stored along with each position.
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      QTextFragment fragment = it.fragment();
      if (fragment.isValid() && fragment.charFormat().isImageFormat())
        images.emplace_back(fragment.position(), fragment.length());
    }
  }
  // With images at 3 and 8, removing the one at 3 first would move the other to 7 and the stored 8
  // would hit the wrong character.
  for (auto it = images.rbegin(); it != images.rend(); ++it) {
    QTextCursor cursor(document);
    // The first call puts anchor and cursor at the start, the second moves only the cursor, which
    // leaves exactly the fragment selected.
    cursor.setPosition(it->first);
    cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
}

// Returns the path of the finished PDF, or an empty string when the folder, the file or the print
// fails or there is nothing to draw.
QString RF_Print2Document(const pdf_rect& rect, const vx_wstring& html, float fontSize) {
  QTemporaryDir folder(QDir::tempPath() + "/" + kFolderPrefix + "XXXXXX");
  if (!folder.isValid()) return QString();
  QTemporaryFile file(folder.path() + "/XXXXXX.pdf");
  if (!file.open()) return QString();
  // The flush pushes Qt's buffered bytes out, and a failure such as a full disk shows up here
  // before the path is handed on.
  if (PrintTo(&file, rect, html, fontSize) != kPrinted || !file.flush()) return QString();
  // Kept for the caller, who removes it with RF_RemovePrintedDocument;
  // every other path above leaves nothing behind.
  file.setAutoRemove(false);
  // Both switches are needed: the folder removes its contents along with itself, so the file would
  // vanish even with its own removal off.
  folder.setAutoRemove(false);
  QString path = file.fileName();
  file.close();
  return path;
}

void RF_RemovePrintedDocument(const QString& path) {
  if (path.isEmpty()) return;
  QFileInfo info(path);
  QDir folder = info.absoluteDir();
  QString name = folder.dirName();
  // Only a file in one of our own folders of the temporary folder.
  if (!name.startsWith(QLatin1String(kFolderPrefix))) return;
  QDir parent(folder);
  // Canonical paths are compared so that a temporary folder reached through a symbolic link still
  // matches.
  if (!parent.cdUp() || QFileInfo(parent.absolutePath()).canonicalFilePath() !=
                            QFileInfo(QDir::tempPath()).canonicalFilePath())
    return;
  QFile::remove(info.absoluteFilePath());
  // rmdir takes only an empty folder, so one that still holds other files stays in place.
  parent.rmdir(name);
}

// Resources and contents are handled independently: a page with no contents still passes on its
// resources and leaves the stream's data as it was.
bool PDF_CopyFormDataFromPage(pdf_dictionary* page, pdf_stream* stream, pdf_document* document,
                              pdf_objnum_map* map) {
  if (!page || !stream || !document || !map) return true;
  if (pdf_dictionary* resources = page->GetDict("Resources")) {
    // The clone is altered instead of the page's own dictionary, and its references are adjusted
    // to the target document before the form receives it.
    pdf_object* copy = resources->Clone(FALSE);
    if (copy) {
      PDF_UpdateObjRefs(copy, document, map);
      stream->GetDict()->SetAt("Resources", copy);
    }
  }
  pdf_object* contents = page->GetElementValue("Contents");
  pdf_object* direct = contents ? contents->GetDirect() : nullptr;
  if (!direct) return true;
  vx_bytetext_buf out;
  // Contents may be one stream or an array of streams that together form a single program, so the
  // array's parts are joined in order inside one marked section.
  if (direct->GetType() == PDFOBJ_ARRAY) {
    pdf_array* parts = static_cast<pdf_array*>(direct);
    if (parts->GetCount() < 1) return true;
    // The /Tx BMC and EMC pair marks the variable text of a form field, which is how PDF viewers
    // find the part to replace when the value changes.
    out << "/Tx BMC\n";
    for (int i = 0; i < parts->GetCount(); i++) AppendDecoded(out, parts->GetElement(i));
    out << "EMC\n";
  } else if (direct->GetType() == PDFOBJ_STREAM) {
    out << "/Tx BMC\n";
    AppendDecoded(out, direct);
    out << "EMC\n";
  } else {
    return true;
  }
  stream->SetData(out.GetBuffer(), static_cast<uint32_t>(out.GetSize()), FALSE, FALSE);
  return true;
}

pdf_stream* RF_GenerateAppreaceStream_RTF(pdf_document* document, CRF_Widget* widget,
                                          const vx_wstring& text, bool* rendered) {
  // Set to true up front, so a null result with true means that the form could not be created or
  // numbered, and a null result with false that the render failed.
  if (rendered) *rendered = true;
  if (text.IsEmpty()) return RF_NewWidgetForm(widget, document);
  // Numbered only once the render is known to have worked (or when the
  // caller takes an empty stream for a failure).
  pdf_stream* form = RF_NewWidgetForm(widget, document, false);
  if (!form) return nullptr;
  pdf_rect box = widget->GetRect();
  box.Normalize();
  bool ok = false;
  {
    // The folder (mode 0700) and the file go when this scope ends, on every
    // path.
    QTemporaryDir folder(QDir::tempPath() + "/" + kFolderPrefix + "XXXXXX");
    // Declared after the folder and therefore destroyed before it: the file is closed and removed
    // first, then its folder.
    QTemporaryFile file(folder.path() + "/XXXXXX.pdf");
    if (folder.isValid() && file.open()) {
      // The file is still open when CopyPrintedPage reads it by name, hence the flush in between.
      // An empty document skips the copy and leaves the form without content.
      print_result printed = PrintTo(&file, box, text, widget->GetFontSize());
      if (printed == kPrintEmpty)
        ok = true;
      else if (printed == kPrinted && file.flush())
        ok = CopyPrintedPage(file.fileName(), form, document);
    }
  }
  // A caller that passed `rendered` gets null here and no object enters the document. One that
  // passed null gets the form all the same, numbered like a good one.
  if (!ok) {
    RF_Log(RF_LOG_GENERAL, "rich text: the render failed");
    if (rendered) {
      *rendered = false;
      form->Destroy();
      return nullptr;
    }
  }
  // Until this succeeds the document does not hold the form, so each failure before or at this
  // point has to destroy it.
  if (!document->AddIndirectObject(form)) {
    form->Destroy();
    return nullptr;
  }
  return form;
}

bool RF_ResetAppearance_RichTextField(CRF_Widget* widget, const wchar_t* text,
                                      vx_wstring* plainText) {
  pdf_form_field* field = widget ? widget->GetFormField() : nullptr;
  CRF_Document* doc = widget ? widget->GetDocument() : nullptr;
  pdf_document* document = doc ? doc->GetPDFDocument() : nullptr;
  if (!field || !document) return false;
  // Sources in order of preference: the given text, the field's rich text, then its plain value. A
  // null and an empty `text` are treated alike.
  vx_wstring rich = text && *text ? vx_wstring(text) : field->GetRichTextString();
  if (rich.IsEmpty()) rich = field->GetFieldValue();
  bool rendered = false;
  // Passing `rendered` selects the mode in which a failed render gives null, so the existing
  // appearance is replaced only by a form that worked.
  pdf_stream* form = RF_GenerateAppreaceStream_RTF(document, widget, rich, &rendered);
  if (!form) {
    // An empty N would hide the value; the caller lays out its plain text.
    if (plainText) *plainText = RF_RichText2PlainText(rich);
    return false;
  }
  RF_SetNormalAppearance(widget, document, form);
  return true;
}

// The caller owns the returned bitmap, which has three bytes per pixel. Null covers an unusable
// rectangle or resolution, nothing to draw, too many pixels and failed allocations alike.
vx_dib* RF_RTF2Image(const pdf_rect& rect, const vx_wstring& html, float fontSize, float xdpi,
                     float ydpi) {
  QByteArray unused;
  if (!UsableRect(rect) || xdpi <= 0 || ydpi <= 0) return nullptr;
  std::unique_ptr<QTextDocument> doc = MakeDocument(html, fontSize);
  if (!doc) return nullptr;
  const double W = rect.right - rect.left, H = rect.top - rect.bottom;
  // The layout works at 96 units per inch, so a box 72 points wide is 96 units wide whatever the
  // output resolution; wrapping therefore does not depend on xdpi or ydpi.
  QSizeF page(W * 96 / 72, H * 96 / 72);
  doc->setPageSize(page);
  const long width = lround(W * xdpi / 72), height = lround(H * ydpi / 72);
  // Short boxes can round to zero pixels and are refused. The product is formed in double so that
  // it cannot overflow before the comparison.
  if (width < 1 || height < 1 || static_cast<double>(width) * height > RF_PICTURE_MAX_PIXELS)
    return nullptr;
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
  if (image.isNull()) return nullptr;
  // A new QImage has undefined pixels, and an opaque white ground means nothing is lost when the
  // alpha channel is dropped at the end.
  image.fill(Qt::white);
  // Qt wants dots per metre: 300 dpi times 39.37008 inches rounds to 11811.
  image.setDotsPerMeterX(static_cast<int>(lround(xdpi * 39.37008)));
  image.setDotsPerMeterY(static_cast<int>(lround(ydpi * 39.37008)));
  {
    // The inner scope ends the painter before the pixels are read.
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // Maps layout units to pixels: at 300 dpi the 72 point box has 300 pixels for 96 units, a
    // factor of 3.125. Each axis has its own factor, as the resolutions may differ.
    painter.scale(width / page.width(), height / page.height());
    doc->drawContents(&painter);
  }
  std::unique_ptr<vx_dib> bitmap(new vx_dib);
  if (!bitmap->Create(image.width(), image.height(), VX_DIB_Argb)) return nullptr;
  // Copied row by row because the bitmap's pitch need not equal the image's row length.
  for (int y = 0; y < image.height(); y++)
    memcpy(bitmap->GetBuffer() + static_cast<size_t>(y) * bitmap->GetPitch(),
           image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
  if (!bitmap->ConvertFormat(VX_DIB_Rgb)) return nullptr;
  return bitmap.release();
}

QByteArray RF_RTF2Image2(const pdf_rect& rect, const vx_wstring& html, float fontSize, float xdpi,
                         float ydpi) {
  std::unique_ptr<vx_dib> bitmap(RF_RTF2Image(rect, html, fontSize, xdpi, ydpi));
  if (!bitmap) return QByteArray();
  QImage image(bitmap->GetWidth(), bitmap->GetHeight(), QImage::Format_RGB888);
  if (image.isNull()) return QByteArray();
  for (int y = 0; y < bitmap->GetHeight(); y++) {
    // Both sides may pad their rows, so each row's start is asked for anew rather than carried on
    // from the last.
    const uint8_t* from = bitmap->GetBuffer() + static_cast<size_t>(y) * bitmap->GetPitch();
    uchar* to = image.scanLine(y);
    // The bitmap holds B, G, R; the image R, G, B.
    for (int x = 0; x < bitmap->GetWidth(); x++) {
      to[x * 3] = from[x * 3 + 2];
      to[x * 3 + 1] = from[x * 3 + 1];
      to[x * 3 + 2] = from[x * 3];
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPG")) return QByteArray();
  return bytes;
}

// The counterpart of RF_GenerateAppreaceStream_RTF that shows the text as a JPEG picture: the
// result does not depend on fonts, but the text is pixels.
pdf_stream* RF_GenerateAppreaceStream_RTF2(pdf_document* document, CRF_Widget* widget,
                                           const vx_wstring& text) {
  if (!document || !widget || text.IsEmpty()) return nullptr;
  pdf_rect box = widget->GetRect();
  box.Normalize();
  QByteArray jpeg = RF_RTF2Image2(box, text, widget->GetFontSize(), 300, 300);
  if (jpeg.isEmpty()) return nullptr;
  pdf_image image(document);
  if (image.SetJpegImage(reinterpret_cast<const uint8_t*>(jpeg.constData()),
                         static_cast<uint32_t>(jpeg.size())) != PDF_IMAGEWRITE_OK ||
      !image.GetStream())
    return nullptr;
  pdf_stream* picture = image.GetStream();
  // The form's resources refer to the picture by object number, so it must have a nonzero one
  // before the reference is made.
  if (picture->GetObjNum() == 0 && !document->AddIndirectObject(picture)) return nullptr;
  pdf_stream* form = RF_NewWidgetForm(widget, document);
  if (!form) return nullptr;
  form->GetDict()->SetAtInteger("FormType", 1);
  pdf_dictionary* resources = new pdf_dictionary;
  pdf_dictionary* xobjects = new pdf_dictionary;
  xobjects->SetAtReference("IM0", document, picture->GetObjNum());
  resources->SetAt("XObject", xobjects);
  form->GetDict()->SetAt("Resources", resources);
  // The picture is placed at the box's size in points, not in pixels, so the 300 dpi affects only
  // its sharpness.
  const float W = box.right - box.left, H = box.top - box.bottom;
  vx_string content = RF_ImagePlacement(W, H, 0, 0) + "\n";
  form->SetData(reinterpret_cast<const unsigned char*>(content.c_str()),
                static_cast<uint32_t>(content.GetLength()), FALSE, FALSE);
  return form;
}
