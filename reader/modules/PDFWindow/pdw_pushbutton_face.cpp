// A push button's face: icon and caption laid out by the caption position
// of the widget's MK entry.
#include <math.h>

#include "PDFEdit/vxe_edit.h"
#include "PDFWindow/pdw_image.h"
#include "PDFWindow/pdw_utils.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_buffer.h"

namespace {

bool NonEmpty(const pdf_rect& r) { return r.left < r.right && r.bottom < r.top; }

// Splits rect into the icon's and the caption's parts.
void Layout(const pdf_rect& rect, int position, bool automatic, float cw, float ch, pdf_rect& icon,
            pdf_rect& caption) {
  const float l = rect.left, r = rect.right, b = rect.bottom, t = rect.top;
  const float w = r - l, h = t - b;
  icon = caption = pdf_rect();
  switch (position) {
    case 0:
      caption = rect;
      break;
    case 1:
      icon = rect;
      break;
    case 2: {
      const float y = automatic ? b + h / 3 : b + ch;
      if (!automatic && y > t) {
        caption = rect;
        break;
      }
      icon = pdf_rect(l, r, y, t);
      caption = pdf_rect(l, r, b, y);
      break;
    }
    case 3: {
      if (!automatic && b + ch > t) {
        caption = rect;
        break;
      }
      const float y = automatic ? t - h / 3 : t - ch;
      icon = pdf_rect(l, r, b, y);
      caption = pdf_rect(l, r, y, t);
      break;
    }
    case 4: {
      float x;
      if (automatic) {
        if (w <= cw) {
          caption = rect;
          break;
        }
        x = w / 3 <= cw ? r - cw : r - w / 3;
      } else {
        if (l + cw > r) {
          caption = rect;
          break;
        }
        x = r - cw;
      }
      icon = pdf_rect(l, x, b, t);
      caption = pdf_rect(x, r, b, t);
      break;
    }
    case 5: {
      float x;
      if (automatic) {
        if (w <= cw) {
          caption = rect;
          break;
        }
        x = w / 3 <= cw ? l + cw : l + w / 3;
      } else {
        if (l + cw > r) {
          caption = rect;
          break;
        }
        x = l + cw;
      }
      caption = pdf_rect(l, x, b, t);
      icon = pdf_rect(x, r, b, t);
      break;
    }
    case 6:
      icon = caption = rect;
      break;
    default:
      break;
  }
}

}  // namespace

vx_string CPDW_Utils::GetPushButtonAppStream(const pdf_rect& rect, IVXE_FontMap* font_map,
                                             pdf_stream* icon, const pdf_icon_fit& fit,
                                             const vx_wstring& caption,
                                             const CPDW_Color& text_color, float font_size,
                                             int position) {
  IVXE_Edit* edit = IVXE_Edit::NewEdit();
  if (!edit) return vx_string();
  const bool automatic = fabsf(font_size) < 0.0001f;
  edit->SetFontMap(font_map);
  edit->SetAlignmentH(1, 1);
  edit->SetAlignmentV(1, 1);
  edit->SetMultiLine(0, 1);
  edit->SetAutoReturn(0, 1);
  if (automatic) {
    edit->SetAutoFontSize(1, 1);
  } else {
    edit->SetFontSize(font_size, 1);
  }
  edit->Initialize();
  edit->SetText(caption.c_str());
  const pdf_rect content = edit->GetContentRect();
  const float cw = content.right - content.left, ch = content.top - content.bottom;

  // Without an icon the caption positions that share the face fall back to
  // caption only.
  if (!icon && position >= 2 && position <= 5) position = 0;
  pdf_rect icon_rect, caption_rect;
  Layout(rect, position, automatic, cw, ch, icon_rect, caption_rect);

  vx_bytetext_buf content_text;
  if (NonEmpty(icon_rect)) {
    pdf_icon_fit icon_fit = fit;
    CPDW_Icon window;
    PDW_CREATEPARAM param;
    param.dwFlags = PDWS_VISIBLE;
    window.Create(param);
    window.SetPDFStream(icon);
    window.SetIconFit(&icon_fit);
    window.Move(icon_rect, 1, 0);
    content_text << window.GetImageAppStream();
    window.Destroy();
  }
  if (NonEmpty(caption_rect)) {
    edit->SetPlateRect(caption_rect, 1);
    const vx_string text = GetEditAppStream(edit, vx_gpoint(0, 0));
    if (!text.IsEmpty()) {
      content_text << "BT\n" << GetColorAppStream(text_color, 1) << text << "ET\n";
    }
  }
  IVXE_Edit::DelEdit(edit);
  if (content_text.GetSize() == 0) return vx_string();
  vx_bytetext_buf out;
  out << "q\n"
      << rect.left << " " << rect.bottom << " " << rect.right - rect.left << " "
      << rect.top - rect.bottom << " re W n\n"
      << content_text.GetString() << "Q\n";
  return out.GetString();
}
