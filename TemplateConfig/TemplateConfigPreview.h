// Preview mode's sample values: what an empty field of the preview copy
// shows, drawn from a generator that tests can seed so that a preview is
// repeatable.
#ifndef TEMPLATECONFIG_TEMPLATECONFIGPREVIEW_H
#define TEMPLATECONFIG_TEMPLATECONFIGPREVIEW_H

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <random>

#include "vx/vx_string.h"

class CRF_Document;
class IRF_DocumentHost;

// A form script's date-time pattern as a Qt pattern: months ("m" in the
// scripts) and minutes ("M") swap their letter case, whatever the length
// of the run; "tt" becomes "AP"; everything else stays.
QString convertDTFormat_PDF2QT(const QString& pattern);

// Non-negative numbers in [0, 2^31 - 1], like the C library's rand(), but
// with a state of its own: a seed gives the same samples on every machine.
class TC_PreviewSampler {
 public:
  explicit TC_PreviewSampler(quint32 seed) : m_Engine(seed) {}
  int Next() { return static_cast<int>(m_Engine() >> 1); }
  void Seed(quint32 seed) { m_Engine.seed(seed); }

 private:
  std::mt19937 m_Engine;
};

// The designer window's sampler: seeded from the system's entropy at the
// first use unless TC_SeedPreviewSamples came first.
TC_PreviewSampler& TC_GetPreviewSampler();
void TC_SeedPreviewSamples(quint32 seed);

// What the sample of one field depends on: the engine's internal field
// kind (pdf_form_field::Type), the data type, pattern and decimals the
// form layer reads from its format script, and the export values (check
// boxes, radio buttons) or option values (list and combo boxes) to pick
// from.
struct TC_SampleField {
  int kind = 0;
  vx_string type;
  QString pattern;
  int precision = -1;
  QStringList choices;
};

// The sample value, or a null string when the field gets none (push
// buttons, file selects, signatures, a choice field without choices).
QString TC_PreviewSample(const TC_SampleField& field, TC_PreviewSampler& sampler,
                         const QDateTime& now);

// Fills every empty field of the preview copy with its sample: skips
// push buttons, signatures, the hidden form-parameter field, locked
// fields and fields that hold a value. Returns the number of fields set.
int TC_FillPreviewSamples(CRF_Document* copy, TC_PreviewSampler& sampler, const QDateTime& now);

// How the window copies a template for preview: the in-memory copy of the
// document layer unless set (tests set a failing one); null restores it.
using TC_PreviewCopier = std::function<CRF_Document*(IRF_DocumentHost*, CRF_Document*)>;
void TC_SetPreviewCopier(TC_PreviewCopier copier);

#endif  // TEMPLATECONFIG_TEMPLATECONFIGPREVIEW_H
