// Preview mode: the active template shown as a filled-in form. The window
// copies the template in memory, fills the copy's empty fields with
// samples that fit their kind and data type, and shows the copy read-only
// in the frame's second view; the template itself never changes.
#include "TemplateConfigPreview.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>

#include "TemplateConfig.h"
#include "VexoPdfDesigner.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_fieldvalue.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_interform.h"

namespace {

std::unique_ptr<TC_PreviewSampler>& SharedSampler() {
  static std::unique_ptr<TC_PreviewSampler> sampler;
  return sampler;
}

TC_PreviewCopier& Copier() {
  static TC_PreviewCopier copier;
  return copier;
}

// A number with p decimals, two when the script gives none.
QString Decimal(float number, int precision) {
  return QString::asprintf("%.*f", precision < 1 ? 2 : precision, static_cast<double>(number));
}

QString DateSample(const QString& pattern, const char* fallback, const QDateTime& now) {
  QString pdfPattern = pattern.isEmpty() ? QString::fromLatin1(fallback) : pattern;
  return now.toString(convertDTFormat_PDF2QT(pdfPattern));
}

}  // namespace

QString convertDTFormat_PDF2QT(const QString& pattern) {
  // Whole runs of one letter swap case, not just pairs: the scripts'
  // single "m" (AFDate_Format's "m/d/yy") and "mmm" are months too, and a
  // literal "11" must stay a number.
  return RF_DTFormatPDF2QT(pattern);
}

TC_PreviewSampler& TC_GetPreviewSampler() {
  std::unique_ptr<TC_PreviewSampler>& sampler = SharedSampler();
  if (!sampler) sampler.reset(new TC_PreviewSampler(std::random_device()()));
  return *sampler;
}

void TC_SetPreviewCopier(TC_PreviewCopier copier) { Copier() = std::move(copier); }

void TC_SeedPreviewSamples(quint32 seed) {
  std::unique_ptr<TC_PreviewSampler>& sampler = SharedSampler();
  if (sampler)
    sampler->Seed(seed);
  else
    sampler.reset(new TC_PreviewSampler(seed));
}

QString TC_PreviewSample(const TC_SampleField& field, TC_PreviewSampler& sampler,
                         const QDateTime& now) {
  switch (field.kind) {
    case pdf_form_field::RadioButton:
    case pdf_form_field::CheckBox:
    case pdf_form_field::ListBox:
    case pdf_form_field::ComboBox:
      if (field.choices.isEmpty()) return QString();
      return field.choices.at(sampler.Next() % field.choices.size());
    case pdf_form_field::Text:
    case pdf_form_field::RichText:
      break;
    default:
      return QString();
  }
  const vx_string& type = field.type;
  if (type == "text") return QStringLiteral("String");
  if (type == "integer") return QString::number(sampler.Next());
  if (type == "float" || type == "percent") {
    // Single precision, as the form scripts' numbers are shown.
    float number = static_cast<float>(sampler.Next()) / 100.0f;
    QString text = Decimal(number, field.precision);
    return type == "percent" ? text + QLatin1Char('%') : text;
  }
  if (type == "date") return DateSample(field.pattern, "yyyy-mm-dd", now);
  if (type == "time") return DateSample(field.pattern, "HH:MM:ss", now);
  if (type == "datetime") return DateSample(field.pattern, "yyyy-mm-dd HH:MM:ss", now);
  return QLatin1String("");
}

int TC_FillPreviewSamples(CRF_Document* copy, TC_PreviewSampler& sampler, const QDateTime& now) {
  CRF_InterForm* form = copy ? RF_GetInterForm(copy, 1) : nullptr;
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  if (!pdfForm) return 0;
  // The locks are read once: asking per field walks the whole form each
  // time, which a large template cannot afford.
  CRF_InterForm::lock_scan locks;
  form->ScanLocks(locks);
  int filled = 0;
  const int count = pdfForm->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = pdfForm->GetField(static_cast<unsigned int>(i));
    if (!field) continue;
    const int kind = field->GetType();
    if (kind == pdf_form_field::Unknown || kind == pdf_form_field::PushButton ||
        kind == pdf_form_field::Sign || kind == pdf_form_field::File)
      continue;
    const vx_wstring name = field->GetFullName();
    if (name == RF_FORMPARAMS_FIELD || form->IsLockedIn(locks, name)) continue;
    TC_SampleField sample;
    int handwriting = 0;
    vx_wstring pattern;
    vx_wstring value =
        form->GetFieldValueEx(field, sample.type, handwriting, pattern, sample.precision);
    if (!value.IsEmpty() || handwriting) continue;
    sample.kind = kind;
    sample.pattern = RF_VXWS2QString(pattern.c_str());
    if (kind == pdf_form_field::RadioButton || kind == pdf_form_field::CheckBox) {
      for (int c = 0; c < field->CountControls(); c++) {
        pdf_form_control* control = field->GetControl(c);
        if (control) sample.choices << RF_VXWS2QString(control->GetExportValue().c_str());
      }
    } else if (kind == pdf_form_field::ListBox || kind == pdf_form_field::ComboBox) {
      for (int o = 0; o < field->CountOptions(); o++)
        sample.choices << RF_VXWS2QString(field->GetOptionValue(o).c_str());
    }
    QString text = TC_PreviewSample(sample, sampler, now);
    if (text.isNull()) continue;
    const vx_wstring sampleValue = RF_QString2VXWS(text);
    // The form layer's setter asks for the locks again on every call, a
    // walk over the whole form each time: on a template of a thousand
    // fields that alone took seconds. The locks are known here, and the
    // copy's values need no modification records, so plain fields take
    // the formatted value directly; rich text keeps the full setter,
    // which writes its rich value too.
    int set = kind == pdf_form_field::RichText
                  ? form->SetFieldValue(name, sampleValue, nullptr)
                  : (field->SetFieldValue(form->OnFieldFormat(field, sampleValue), 1) ? 1 : 0);
    if (set) filled++;
  }
  return filled;
}

// ------------------------------------------------------------ the window's mode

void TemplateConfig::EnablePreviewMode(int enable) {
  const int on = enable ? 1 : 0;
  if (on == IsPreviewMode()) return;
  VexoPdfDesigner* frame = GetActivePDFFrame();
  CRF_Document* templ = frame ? frame->GetDocument() : nullptr;
  if (on) {
    if (!templ) return;
    // The copy comes first: without it there is nothing to preview, and
    // the window stays in design mode.
    CRF_Document* copy =
        Copier() ? Copier()(this, templ) : CRF_Document::ParseCopyedVersion(this, templ);
    if (!copy) {
      RF_Log(RF_LOG_CONFIG, "EnablePreviewMode: the template could not be copied");
      return;
    }
    SetDesignMode(0);
    SetReadOnlyMode(1);
    frame->EnablePreviewMode(true);
    frame->RefreshPreviewByDocument(copy);
    TC_FillPreviewSamples(copy, TC_GetPreviewSampler(), QDateTime::currentDateTime());
    CRF_Annot* focus = templ->GetFocusAnnot();
    if (focus && focus->GetType() == "Widget") {
      CRF_Widget* counterpart = RF_FindControlByControlInOldDocument(copy, focus->GetAnnotDict());
      if (counterpart) copy->SetSelectedAnnot(counterpart);
    }
    copy->UpdateAllViews();
    return;
  }
  // Leaving preview shows every frame's template, not only the active
  // one's: a frame left in preview before a switch would keep showing
  // its copy as if it were the template.
  SetDesignMode(1);
  SetReadOnlyMode(0);
  for (VexoPdfDesigner* each : Frames()) {
    if (each->IsPreviewShown()) each->EnablePreviewMode(false);
    if (CRF_Document* doc = each->GetDocument()) doc->UpdateAllViews();
  }
}
