#include "FingerSample.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QPixmap>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("FingerSampleClass", text); }

const char* const kRowNames[5] = {"label_2", "label_3", "label_4", "label_5", "label_6"};
const char* const kStateNames[5] = {"firstFingerLabel", "secondFingerLabel", "thirdFingerLabel",
                                    "fourthFingerLabel", "fifthFingerLabel"};

}  // namespace

FingerSample::FingerSample(QWidget* parent) : QMainWindow(parent) { SetupForm(); }

FingerSample::~FingerSample() {}

void FingerSample::SetupForm() {
  setObjectName(QStringLiteral("FingerSampleClass"));
  resize(649, 461);
  QFont font(QString::fromUtf8("宋体"));
  font.setPointSize(11);
  setFont(font);
  QWidget* central = new QWidget(this);
  central->setObjectName(QStringLiteral("centralWidget"));
  m_pOutputLabel = new QLabel(central);
  m_pOutputLabel->setObjectName(QStringLiteral("outputLabel"));
  m_pOutputLabel->setGeometry(80, 340, 481, 61);
  m_pImageLabel = new QLabel(central);
  m_pImageLabel->setObjectName(QStringLiteral("imageLabel"));
  m_pImageLabel->setGeometry(270, 80, 291, 241);
  for (int i = 0; i < 5; ++i) {
    const int y = 80 + 50 * i;
    m_pRowLabels[i] = new QLabel(central);
    m_pRowLabels[i]->setObjectName(QLatin1String(kRowNames[i]));
    m_pRowLabels[i]->setGeometry(20, y, 131, 31);
    m_pRowLabels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pStateLabels[i] = new QLabel(central);
    m_pStateLabels[i]->setObjectName(QLatin1String(kStateNames[i]));
    m_pStateLabels[i]->setGeometry(170, y, 101, 31);
  }
  setCentralWidget(central);
  RetranslateForm();
}

void FingerSample::RetranslateForm() {
  setWindowTitle(Tr("Fingerprint Sample"));
  static const char* const rows[5] = {QT_TRANSLATE_NOOP("FingerSampleClass", "Fingerprint 1:"),
                                      QT_TRANSLATE_NOOP("FingerSampleClass", "Fingerprint 2:"),
                                      QT_TRANSLATE_NOOP("FingerSampleClass", "Fingerprint 3:"),
                                      QT_TRANSLATE_NOOP("FingerSampleClass", "Fingerprint 4:"),
                                      QT_TRANSLATE_NOOP("FingerSampleClass", "Fingerprint 5:")};
  for (int i = 0; i < 5; ++i) {
    m_pRowLabels[i]->setText(Tr(rows[i]));
    m_pStateLabels[i]->setText(Tr(QT_TRANSLATE_NOOP("FingerSampleClass", "Unsampled")));
  }
  m_pOutputLabel->clear();
  m_pImageLabel->clear();
}

void FingerSample::ShowMessage(const QString& text) { m_pOutputLabel->setText(text); }

void FingerSample::ShowImage(const QImage& image) {
  m_pImageLabel->setScaledContents(true);
  m_pImageLabel->setPixmap(QPixmap::fromImage(image));
}

void FingerSample::SetFireFunc(FingerSample_FireFunc func, void* context) {
  m_pFireFunc = func;
  m_pFireContext = context;
}

void FingerSample::ExecFireFunc(const QString& name, const QStringList& args) {
  if (m_pFireFunc) m_pFireFunc(m_pFireContext, name, args);
}
