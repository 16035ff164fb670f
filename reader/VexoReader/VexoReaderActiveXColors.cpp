// The page's highlight switches and colours, and the application's tool-tip
// look. The reader holds the highlight values as packed RGB (red in the low
// byte), which the form layer and the widget handlers read when they draw;
// the tool-tip values live in the application object.
#include <cmath>

#include <QApplication>
#include <QRegularExpression>

#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "framework/base/rf_log.h"
#include "framework/reader/rf_app.h"
#include "vx/vx_graphstate.h"

namespace {

const char* Bool(bool on) { return on ? "true" : "false"; }

// Alpha is dropped: the reader draws highlights opaque.
unsigned int Pack(const QColor& colour) {
  return vx_rgb_encode(colour.red(), colour.green(), colour.blue());
}

QColor Unpack(unsigned int packed) {
  return QColor(static_cast<int>(packed & 0xff), static_cast<int>((packed >> 8) & 0xff),
                static_cast<int>((packed >> 16) & 0xff));
}

void LogColour(const char* slot, const QColor& colour) {
  RF_Log(RF_LOG_READER, "%s(#%02x%02x%02x)", slot, colour.red(), colour.green(), colour.blue());
}

// A text the channel could not turn into a colour arrives invalid; it
// would otherwise paint black. Refused: the stored colour stays.
bool Accepted(const char* slot, const QColor& colour) {
  if (!colour.isValid()) {
    RF_Log(RF_LOG_READER, "%s: refused, not a colour", slot);
    return false;
  }
  LogColour(slot, colour);
  return true;
}

QString TipRule(const QColor& text, const QColor& background, float size) {
  return QStringLiteral("QToolTip{border:0px solid;background:") + background.name() +
         QStringLiteral(";color:") + text.name() + QStringLiteral(";font-size:") +
         QString::number(static_cast<double>(size), 'g', 6) + QStringLiteral("pt}");
}

// Installs the tool-tip rule into the application's style sheet. Only the
// QToolTip rule changes: the shell's own rules for buttons, dialogs and
// labels must survive a page choosing its tip colours.
void ApplyTipStyle(const QColor& text, const QColor& background, float size) {
  if (!qApp) return;
  const QString sheet =
      VexoReaderActiveX::ReplaceToolTipRule(qApp->styleSheet(), TipRule(text, background, size));
  // A new sheet re-polishes every widget of the application; the same
  // values again need none of that.
  if (sheet != qApp->styleSheet()) qApp->setStyleSheet(sheet);
}

}  // namespace

QString VexoReaderActiveX::ReplaceToolTipRule(const QString& sheet, const QString& rule) {
  // A rule whose selector list is exactly QToolTip (no comments or nested
  // braces in a style sheet rule), with any white space around it.
  static const QRegularExpression tip(QStringLiteral("\\s*(?<![\\w-])QToolTip\\s*\\{[^}]*\\}"));
  QString kept = sheet;
  kept.remove(tip);
  if (kept.trimmed().isEmpty()) return rule;
  if (!kept.endsWith(QLatin1Char('\n'))) kept += QLatin1Char('\n');
  return kept + rule;
}

// A switch of the reader set through its setter (which repaints when the
// value changes) or stored as a member.
#define VX_HIGHLIGHT_SWITCH(Cap, name, logname, member, store)                         \
  bool VexoReaderActiveX::get_##Cap() const { return m_pReader && m_pReader->member; } \
  void VexoReaderActiveX::put_##Cap(bool value) {                                      \
    if (!m_pReader) return;                                                            \
    RF_Log(RF_LOG_READER, "put_" logname "(%s)", Bool(value));                         \
    store;                                                                             \
    emit name##Changed(value);                                                         \
  }

#define VX_HIGHLIGHT_COLOUR(Cap, name, member, store)                     \
  QColor VexoReaderActiveX::get_##Cap() const {                           \
    return m_pReader ? Unpack(m_pReader->member) : QColor();              \
  }                                                                       \
  void VexoReaderActiveX::put_##Cap(QColor value) {                       \
    if (!m_pReader || !Accepted("put_" #Cap, value)) return;              \
    unsigned int packed = Pack(value);                                    \
    store;                                                                \
    emit name##Changed(QColor(value.red(), value.green(), value.blue())); \
  }

VX_HIGHLIGHT_SWITCH(EnableHighlight, enableHighlight, "EnableHighlight", m_bHighlight,
                    m_pReader->EnableHighlight(value ? 1 : 0))
VX_HIGHLIGHT_COLOUR(HighlightColor, highlightColor, m_HighlightColor,
                    m_pReader->SetHighlightColor(packed))
VX_HIGHLIGHT_SWITCH(EnableSignatureHighlight, enableSignatureHighlight, "EnableSignatureHighlight",
                    m_bSignatureHighlight, m_pReader->EnableSignatureHighlight(value ? 1 : 0))
VX_HIGHLIGHT_COLOUR(SignatureHighlightColor, signatureHighlightColor, m_SignatureHighlightColor,
                    m_pReader->SetSignatureHighlightColor(packed))
VX_HIGHLIGHT_SWITCH(EnableDataCheckHighlight, enableDataCheckHighlight, "EnableDataCheckHighlight",
                    m_bDataCheckHighlight, m_pReader->EnableDataCheckHighlight(value ? 1 : 0))
VX_HIGHLIGHT_COLOUR(DataCheckHighlightColor, dataCheckHighlightColor, m_DataCheckHighlightColor,
                    m_pReader->SetDataCheckHighlightColor(packed))
// The page has long called marks queries; the log keeps its name.
VX_HIGHLIGHT_SWITCH(EnableMarkHighlight, enableMarkHighlight, "EnableQueryHighlight",
                    m_bMarkHighlight, m_pReader->EnableMarkHighlight(value ? 1 : 0))
VX_HIGHLIGHT_COLOUR(MarkHighlightColor, markHighlightColor, m_MarkHighlightColor,
                    m_pReader->SetMarkHighlightColor(packed))
VX_HIGHLIGHT_SWITCH(EnableMouseOverHighlight, enableMouseOverHighlight, "EnableMouseOverHighlight",
                    m_bMouseOverHighlight, m_pReader->m_bMouseOverHighlight = value ? 1 : 0)
VX_HIGHLIGHT_COLOUR(MouseOverHighlightColor, mouseOverHighlightColor, m_MouseOverHighlightColor,
                    m_pReader->m_MouseOverHighlightColor = packed)
VX_HIGHLIGHT_SWITCH(EnableRequiredHighlight, enableRequiredHighlight, "EnableRequiredHighlight",
                    m_bRequiredHighlight, m_pReader->EnableRequiredHighlight(value ? 1 : 0))
VX_HIGHLIGHT_COLOUR(FrozenHighlightColor, frozenHighlightColor, m_FrozenHighlightColor,
                    m_pReader->m_FrozenHighlightColor = packed)
VX_HIGHLIGHT_COLOUR(FieldSelectedColor, fieldSelectedColor, m_FieldSelectedColor,
                    m_pReader->m_FieldSelectedColor = packed)

// The log name is upper-case "NA", unlike the property.
QColor VexoReaderActiveX::get_NAHighlightColor() const {
  return m_pReader ? Unpack(m_pReader->m_NAHighlightColor) : QColor();
}

void VexoReaderActiveX::put_NAHighlightColor(QColor value) {
  if (!m_pReader || !Accepted("put_NAHighlightColor", value)) return;
  m_pReader->m_NAHighlightColor = Pack(value);
  emit naHighlightColorChanged(QColor(value.red(), value.green(), value.blue()));
}

// Kept by Reset: the reader's Reset does not touch it.
QColor VexoReaderActiveX::get_MaskColor() const {
  return m_pReader ? Unpack(m_pReader->GetMaskColor()) : QColor();
}

void VexoReaderActiveX::put_MaskColor(QColor value) {
  if (!m_pReader || !Accepted("put_MaskColor", value)) return;
  m_pReader->SetMaskColor(Pack(value));
  emit maskColorChanged(QColor(value.red(), value.green(), value.blue()));
}

// Comments take their colour from the annotation settings; the page's
// value is only acknowledged.
void VexoReaderActiveX::put_CommentColor(QColor value) {
  LogColour("put_CommentColor", value);
  emit commentColorChanged(value);
}

// ------------------------------------------------------------ tool tips

QColor VexoReaderActiveX::get_TipColor() const {
  CRF_App* app = CRF_App::Get();
  return app ? app->m_TipColor : QColor();
}

QColor VexoReaderActiveX::get_TipBackgroundColor() const {
  CRF_App* app = CRF_App::Get();
  return app ? app->m_TipBackgroundColor : QColor();
}

float VexoReaderActiveX::get_TipFontSize() const {
  CRF_App* app = CRF_App::Get();
  return app ? app->m_fTipFontSize : 0.0f;
}

void VexoReaderActiveX::put_TipColor(QColor value) {
  if (!Accepted("put_TipColor", value)) return;
  CRF_App* app = CRF_App::Get();
  if (app) {
    app->m_TipColor = value;
    ApplyTipStyle(value, app->m_TipBackgroundColor, app->m_fTipFontSize);
  }
  emit tipColorChanged(value);
}

void VexoReaderActiveX::put_TipBackgroundColor(QColor value) {
  if (!Accepted("put_TipBackgroundColor", value)) return;
  CRF_App* app = CRF_App::Get();
  if (app) {
    app->m_TipBackgroundColor = value;
    ApplyTipStyle(app->m_TipColor, value, app->m_fTipFontSize);
  }
  emit tipBackgroundColorChanged(value);
}

void VexoReaderActiveX::put_TipFontSize(float value) {
  // No style sheet takes a size that is not a positive number.
  if (!std::isfinite(value) || value <= 0) {
    RF_Log(RF_LOG_READER, "put_TipFontSize: refused, not a size");
    return;
  }
  RF_Log(RF_LOG_READER, "put_TipFontSize(%f)", static_cast<double>(value));
  CRF_App* app = CRF_App::Get();
  if (app) {
    app->m_fTipFontSize = value;
    ApplyTipStyle(app->m_TipColor, app->m_TipBackgroundColor, value);
  }
  emit tipFontSizeChanged(value);
}
