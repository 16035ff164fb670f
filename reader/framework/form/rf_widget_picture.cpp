// Picture and handwriting appearances: an image placed in a new form
// XObject by the field's aspect, or fitted and centred.
#include "framework/form/rf_widget_picture.h"

#include <QByteArray>
#include <QImage>

#include <math.h>
#include <string.h>

#include <memory>

#include "framework/base/rf_geometry.h"
#include "framework/base/rf_image.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_raster_image.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_buffer.h"
#include "vx/vx_dib.h"
#include "vx/vx_image.h"
#include "vx/vx_stream.h"

namespace {

// Turns Qt's dots per metre into dots per inch by division: 11811 dots per metre come out at about
// 300.
const double kInchesPerMetre = 39.37008;
const float kDefaultDpi = 300.0f;

// The widget's box moved to the origin, so that right is its width and top its height. A widget
// from 100 to 250 across and 700 to 750 up gives right 150 and top 50.
pdf_rect WidgetBox(CRF_Widget* widget) {
  pdf_rect rect = widget->GetRect();
  rect.Normalize();
  return pdf_rect(0, rect.right - rect.left, 0, rect.top - rect.bottom);
}

void AppendNumber(vx_bytetext_buf& out, float value) {
  // Values within 0.0001 of a whole number are written as integers, so 150.00003 becomes 150. The
  // size limit keeps the cast within the integer's range.
  double whole = floor(value + 0.5);
  if (fabs(value - whole) < 0.0001 && fabs(whole) < 2e9)
    out << static_cast<long long>(whole);
  else
    out << value;
}

// The form's content, uncompressed, and IM0 naming the image.
void FillForm(pdf_stream* form, pdf_document* document, pdf_stream* image,
              const vx_string& content) {
  pdf_dictionary* dict = form->GetDict();
  pdf_dictionary* resources = new pdf_dictionary;
  pdf_dictionary* xobjects = new pdf_dictionary;
  // The reference stores just the object number, so the image must already be an indirect object
  // of this document.
  xobjects->SetAtReference("IM0", document, image->GetObjNum());
  resources->SetAt("XObject", xobjects);
  dict->SetAt("Resources", resources);
  form->SetData(reinterpret_cast<const unsigned char*>(content.c_str()),
                static_cast<uint32_t>(content.GetLength()), FALSE, FALSE);
}

// Reads four bytes a pixel with alpha in the last, so the bitmap has to be in the Argb format. A
// row that cannot be read counts as not opaque, which keeps the mask.
bool IsOpaque(const vx_dib& bitmap) {
  for (int y = 0; y < bitmap.GetHeight(); y++) {
    const uint8_t* row = bitmap.GetScanline(y);
    if (!row) return false;
    for (int x = 0; x < bitmap.GetWidth(); x++) {
      if (row[x * 4 + 3] != 0xFF) return false;
    }
  }
  return true;
}

// TIFF through the engine's reader (Qt has none here); the first page.
vx_dib* DecodeTiff(const QByteArray& bytes, float& xdpi, float& ydpi) {
  vx_memory_streamreader reader(reinterpret_cast<VX_LPBYTE>(const_cast<char*>(bytes.constData())),
                                bytes.size(), FALSE);
  std::unique_ptr<vxi_image_decoder> decoder(VX_NewTifDecoder());
  if (!decoder || !decoder->Init(&reader, FALSE)) return nullptr;
  // Held in 64 bits so that the product cannot overflow before it is compared: 70000 by 70000 is
  // already beyond 32 bits.
  const qint64 w = decoder->GetWidth(), h = decoder->GetHeight();
  if (w < 1 || h < 1 || w * h > RF_PICTURE_MAX_PIXELS) return nullptr;
  std::unique_ptr<vx_dib> bitmap(decoder->Decode());
  if (!bitmap || (bitmap->GetFormat() != VX_DIB_Argb && !bitmap->ConvertFormat(VX_DIB_Argb)))
    return nullptr;
  int x = 0, y = 0;
  decoder->GetDPI(&x, &y);
  xdpi = x > 0 ? static_cast<float>(x) : kDefaultDpi;
  ydpi = y > 0 ? static_cast<float>(y) : kDefaultDpi;
  return bitmap.release();
}

// The picture of the bytes with its resolution, or null. Only the raster
// kinds are read, and the header's size is checked before anything is
// decoded, so a small file that claims a huge picture costs nothing.
vx_dib* DecodePicture(const QByteArray& bytes, float& xdpi, float& ydpi) {
  const QByteArray format = RF_RasterImageFormat(bytes);
  if (format.isEmpty()) return nullptr;
  // PNG and JPEG through the engine's codecs, which tell a file without a
  // resolution (300 dpi then) from one that gives it.
  if (format == "png" || format == "jpeg") {
    const QSize size = RF_RasterImageSize(bytes);
    if (!size.isValid() || size.width() < 1 || size.height() < 1) return nullptr;
    // The cast comes before the multiplication so that the product is formed in 64 bits.
    if (static_cast<qint64>(size.width()) * size.height() > RF_PICTURE_MAX_PIXELS) return nullptr;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    VXCODEC_ImageType kind = format == "png" ? VXCODEC_IMAGE_PNG : VXCODEC_IMAGE_JPG;
    return RF_ReadImage(data, bytes.size(), kind, xdpi, ydpi);
  }
  if (format == "tiff") return DecodeTiff(bytes, xdpi, ydpi);
  QImage image = RF_ReadRasterImage(bytes, RF_PICTURE_MAX_PIXELS);
  if (image.isNull()) return nullptr;
  // Qt gives a file without a resolution the default of a new image: that
  // counts as unknown, as zero does.
  const QImage fresh(1, 1, QImage::Format_ARGB32);
  xdpi = image.dotsPerMeterX() > 0 && image.dotsPerMeterX() != fresh.dotsPerMeterX()
             ? static_cast<float>(image.dotsPerMeterX() / kInchesPerMetre)
             : kDefaultDpi;
  ydpi = image.dotsPerMeterY() > 0 && image.dotsPerMeterY() != fresh.dotsPerMeterY()
             ? static_cast<float>(image.dotsPerMeterY() / kInchesPerMetre)
             : kDefaultDpi;
  // Brings the image to four bytes a pixel, which the row copy below counts on.
  image = image.convertToFormat(QImage::Format_ARGB32);
  std::unique_ptr<vx_dib> bitmap(new vx_dib);
  if (!bitmap->Create(image.width(), image.height(), VX_DIB_Argb)) return nullptr;
  // Copied row by row because the two images may pad their rows differently.
  for (int y = 0; y < image.height(); y++)
    memcpy(bitmap->GetBuffer() + static_cast<size_t>(y) * bitmap->GetPitch(),
           image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
  return bitmap.release();
}

// A new indirect image object of the bitmap; an opaque one needs no mask.
pdf_stream* AddImage(pdf_document* document, vx_dib* bitmap) {
  // The conversion changes the caller's bitmap in place; its width and height stay valid for the
  // placement that follows.
  if (IsOpaque(*bitmap) && !bitmap->ConvertFormat(VX_DIB_Rgb)) return nullptr;
  pdf_image image(document);
  if (image.SetImage(bitmap, 0) != PDF_IMAGEWRITE_OK || !image.GetStream()) return nullptr;
  pdf_stream* stream = image.GetStream();
  // A stream that already has an object number is registered, and adding it again would give it a
  // second one.
  if (stream->GetObjNum() == 0 && !document->AddIndirectObject(stream)) return nullptr;
  return stream;
}

}  // namespace

// PDF draws an image into a unit square, so width and height are the scale and x and y the lower
// left corner. Sizes 150 and 50 at 0, 25 give "q 150 0 0 50 0 25 cm /IM0 Do Q". The name must
// match the one FillForm puts in the resources.
vx_string RF_ImagePlacement(float width, float height, float x, float y) {
  vx_bytetext_buf out;
  out << "q ";
  AppendNumber(out, width);
  out << " 0 0 ";
  AppendNumber(out, height);
  out << " ";
  AppendNumber(out, x);
  out << " ";
  AppendNumber(out, y);
  out << " cm /IM0 Do Q";
  return out.GetString();
}

pdf_stream* RF_NewWidgetForm(CRF_Widget* widget, pdf_document* document, bool indirect) {
  if (!widget || !document) return nullptr;
  pdf_rect box = WidgetBox(widget);
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Type", "XObject");
  dict->SetAtName("Subtype", "Form");
  dict->SetAtRect("BBox", box);
  // The content is laid out in the unrotated box, and this matrix turns the finished form by the
  // widget's rotation.
  dict->SetAtMatrix("Matrix", RF_GetTransformMatrix(widget->GetRotate(), box));
  pdf_stream* form = new pdf_stream(nullptr, 0, dict);
  // When adding fails nothing else owns the new stream, so it is destroyed here. A form made with
  // indirect false has no object number yet and cannot go to RF_SetNormalAppearance as it stands.
  if (indirect && !document->AddIndirectObject(form)) {
    form->Destroy();
    return nullptr;
  }
  return form;
}

void RF_SetNormalAppearance(CRF_Widget* widget, pdf_document* document, pdf_stream* form) {
  pdf_dictionary* annot = widget ? widget->GetAnnotDict() : nullptr;
  if (!annot || !form) return;
  pdf_dictionary* ap = annot->GetDict("AP");
  if (!ap) {
    ap = new pdf_dictionary;
    annot->SetAt("AP", ap);
  } else {
    // Just the normal appearance is replaced; other entries of an existing AP dictionary stay.
    ap->RemoveAt("N");
  }
  ap->SetAtReference("N", document, form->GetObjNum());
  // Without this the widget could go on drawing the appearance it had cached before.
  widget->ClearCachedAP();
}

// A false return leaves the widget's appearance as it was, because the new one is set in the last
// step, after everything that can fail.
bool RF_ResetAppearance_FileSelect(CRF_Widget* widget) {
  if (!widget || !widget->IsPicture()) return false;
  pdf_form_field* field = widget->GetFormField();
  CRF_Document* doc = widget->GetDocument();
  pdf_document* document = doc ? doc->GetPDFDocument() : nullptr;
  if (!field || !document) return false;
  pdf_object* value = field->GetFieldObjectValue();
  if (!value || value->GetType() != PDFOBJ_DICTIONARY) return false;
  pdf_stream* file = CRF_FileSpec(value->GetDict()).GetFileStream();
  if (!file) return false;
  pdf_stream_acc acc;
  if (!acc.LoadAllData(file) || !acc.GetData() || acc.GetSize() == 0 || acc.GetSize() > 0x7FFFFFFF)
    return false;
  // The byte array borrows the loaded data without copying, so acc must stay alive until decoding
  // is done. The size limit above keeps the cast to int in range.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(acc.GetData()),
                                             static_cast<int>(acc.GetSize()));
  float xdpi = kDefaultDpi, ydpi = kDefaultDpi;
  std::unique_ptr<vx_dib> bitmap(DecodePicture(bytes, xdpi, ydpi));
  if (!bitmap) {
    RF_Log(RF_LOG_GENERAL, "picture field: no usable picture, shown as text");
    return false;
  }
  if (xdpi <= 0) xdpi = kDefaultDpi;
  if (ydpi <= 0) ydpi = kDefaultDpi;
  // Pixels over dots per inch give inches, and 72 points make an inch: 600 pixels at 300 dpi are
  // 144 points wide.
  const float wpt = bitmap->GetWidth() / xdpi * 72;
  const float hpt = bitmap->GetHeight() / ydpi * 72;
  pdf_stream* image = AddImage(document, bitmap.get());
  if (!image) return false;

  pdf_rect box = WidgetBox(widget);
  const float W = box.right, H = box.top;
  int aspect = widget->GetPictureAspect();
  if (aspect == RF_PictureAspect_Fit) {
    // Fit becomes whichever side is the tighter one. A 144 by 72 picture in a 150 by 50 box
    // compares 1.44 with 0.96 and is fitted by height, which makes it 100 wide with a margin of 25
    // on both sides.
    aspect = H > 0 && W > 0 && hpt / H > wpt / W ? RF_PictureAspect_Height : RF_PictureAspect_Width;
  }
  vx_string content;
  switch (aspect) {
    case RF_PictureAspect_Actual:
      // A picture larger than the box gets negative offsets, stays centred and is clipped by the
      // form's BBox.
      content = RF_ImagePlacement(wpt, hpt, (W - wpt) / 2, (H - hpt) / 2);
      break;
    case RF_PictureAspect_Scale:
      content = RF_ImagePlacement(W, H, 0, 0);
      break;
    case RF_PictureAspect_Height:
      content = RF_ImagePlacement(H * wpt / hpt, H, (W - H * wpt / hpt) / 2, 0);
      break;
    // Fitting by width also serves any aspect value not listed. The 144 by 72 picture would become
    // 150 by 75 in that box, starting at -12.5, so its top and bottom are cut.
    default:
      content = RF_ImagePlacement(W, W * hpt / wpt, 0, (H - W * hpt / wpt) / 2);
      break;
  }
  pdf_stream* form = RF_NewWidgetForm(widget, document);
  if (!form) return false;
  FillForm(form, document, image, content);
  RF_SetNormalAppearance(widget, document, form);
  return true;
}

bool RF_ResetTextFieldHandwriting(CRF_Widget* widget) {
  pdf_form_field* field = widget ? widget->GetFormField() : nullptr;
  CRF_Document* doc = widget ? widget->GetDocument() : nullptr;
  pdf_document* document = doc ? doc->GetPDFDocument() : nullptr;
  if (!field || !document || !field->IsFieldValueHW()) return false;
  pdf_stream* value = field->GetFieldStreamValue();
  if (!value) return false;
  pdf_stream* image = value;
  // Base64 text is first turned into a new image object; any other value is used directly and
  // shared by reference with the field.
  if (field->GetFieldValueHWFormat() == "Base64") {
    image = RF_AddImageStreamByImageBase64Stream(document, value);
  } else if (value->GetDict()->GetString("Subtype") != "Image" || value->GetObjNum() == 0) {
    // Only an image object can be drawn by name.
    image = nullptr;
  }
  if (!image) return false;
  const float iw = static_cast<float>(image->GetDict()->GetInteger("Width"));
  const float ih = static_cast<float>(image->GetDict()->GetInteger("Height"));
  pdf_rect box = WidgetBox(widget);
  const float W = box.right, H = box.top;
  vx_string content;
  if (W > 0.000001f && H > 0.000001f && iw > 0 && ih > 0) {
    float width, height;
    // The side with the larger ratio fills the box. A 400 by 100 image in a 150 by 50 box compares
    // 2.67 with 2, so it becomes 150 by 37.5 and sits 6.25 above the bottom.
    if (iw / W > ih / H) {
      width = W;
      height = ih * W / iw;
    } else {
      height = H;
      width = iw * H / ih;
    }
    content = RF_ImagePlacement(width, height, (W - width) / 2, (H - height) / 2);
  } else {
    // With a zero size on either side no ratio can be formed, so the image is stretched over the
    // box.
    content = RF_ImagePlacement(W, H, 0, 0);
  }
  pdf_stream* form = RF_NewWidgetForm(widget, document);
  if (!form) return false;
  FillForm(form, document, image, content);
  RF_SetNormalAppearance(widget, document, form);
  return true;
}

// Returns the first image among the normal appearance's direct resources, or null if any step on
// the way is absent. Images inside nested forms are not searched, and the stream still belongs to
// its document.
pdf_stream* RF_FindImageStream(pdf_dictionary* widgetDict) {
  pdf_dictionary* ap = widgetDict ? widgetDict->GetDict("AP") : nullptr;
  pdf_stream* normal = ap ? ap->GetStream("N") : nullptr;
  pdf_dictionary* resources = normal ? normal->GetDict()->GetDict("Resources") : nullptr;
  pdf_dictionary* xobjects = resources ? resources->GetDict("XObject") : nullptr;
  if (!xobjects) return nullptr;
  VX_POSITION pos = xobjects->GetStartPosition();
  while (pos) {
    vx_string key;
    pdf_object* entry = xobjects->GetNextElement(pos, key);
    // Entries are normally references, so they are resolved before their type is tested.
    pdf_object* direct = entry ? entry->GetDirect() : nullptr;
    if (!direct || direct->GetType() != PDFOBJ_STREAM) continue;
    pdf_stream* stream = static_cast<pdf_stream*>(direct);
    if (stream->GetDict()->GetString("Subtype") == "Image") return stream;
  }
  return nullptr;
}
