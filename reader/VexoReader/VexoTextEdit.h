// The rich-text reader: a read-only overlay showing a field's formatted
// value over its widget. A double click tells rtfEditorDoubleClicked and
// selects nothing.
#ifndef VEXO_TEXT_EDIT_H
#define VEXO_TEXT_EDIT_H

#include <QTextDocument>
#include <QTextEdit>

// A field's rich text comes from the form: its markup may name images,
// style sheets or other resources. Only data: URLs are read; nothing is
// fetched from files or the network.
class VexoRichTextDocument : public QTextDocument {
  Q_OBJECT
 public:
  explicit VexoRichTextDocument(QObject* parent) : QTextDocument(parent) {}
  // The bytes of a data: URL, or null; "data:[type][;base64],payload".
  static QVariant DecodeDataUrl(const QUrl& url);

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

class VexoTextEdit : public QTextEdit {
  Q_OBJECT
 public:
  explicit VexoTextEdit(QWidget* parent = nullptr);

 signals:
  void rtfEditorDoubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

#endif  // VEXO_TEXT_EDIT_H
