// The reader as the web page sees it: a widget that owns one VexoReader and
// is published on the browser window's web channels ("reader",
// "readerDialog"). This is the least facade the shell needs: showing and
// placing the reader and opening a local file; the page API grows here.
#ifndef VEXO_READER_ACTIVEX_H
#define VEXO_READER_ACTIVEX_H

#include <QString>
#include <QStringList>
#include <QWidget>

class VexoReader;
class QHBoxLayout;

class VexoReaderActiveX : public QWidget {
  Q_OBJECT
 public:
  // The flag is kept for the callers' sake and not used.
  VexoReaderActiveX(bool flag, QWidget* parent);
  ~VexoReaderActiveX() override;

  VexoReader* GetReader() const { return m_pReader; }
  // The page coordinate scaled by the browser zoom, halves away from zero.
  static int ScaleByZoom(int value, float zoom);

 public slots:
  // Shows or hides the plug-in area "reader" through the hosting window.
  void SetVisible(bool visible);
  // Places the plug-in area; page pixels times the browser zoom.
  void SetGeometry(int left, int top, int width, int height);
  // Opens a local PDF file (a dialog asks for one when the path is empty).
  bool OpenFile(QString file_path);

 signals:
  void visibleChanged(bool visible);

 private:
  static void FireEvent(void* context, const QString& event, const QStringList& arguments);
  static bool ExecScript(void* context, QString script, const QStringList& arguments);

  VexoReader* m_pReader;
  QHBoxLayout* m_pLayout;
};

#endif  // VEXO_READER_ACTIVEX_H
