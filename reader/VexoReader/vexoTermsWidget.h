// The terms panel: the terms of the focused field's dictionaries as
// buttons wrapped into rows, filtered by the pinyin initials typed into
// the search box; a click tells textChange with the term's value.
#ifndef VEXO_TERMS_WIDGET_H
#define VEXO_TERMS_WIDGET_H

#include <QLayout>
#include <QList>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include "vx/vx_array.h"

class CRF_DCDict;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// Places items left to right and wraps them into rows; an item wider than
// the room gets a row of its own.
class FlowLayout : public QLayout {
 public:
  FlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
  explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
  ~FlowLayout() override;
  void addItem(QLayoutItem* item) override;
  void insertWidget(int index, QWidget* widget);
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  int horizontalSpacing() const;
  int verticalSpacing() const;
  // Takes every item out and deletes it with its widget.
  void clear();

 private:
  int doLayout(const QRect& rect, bool testOnly) const;
  int smartSpacing(QStyle::PixelMetric pm) const;
  QList<QLayoutItem*> m_Items;
  int m_nHSpace;
  int m_nVSpace;
};

// A term's button: its text elided in the middle, its value (the
// description, else the text) as tooltip and as what a click tells.
class DictTextButton : public QPushButton {
  Q_OBJECT
 public:
  DictTextButton(const QString& text, const QString& desc, QWidget* parent);
  const QString& Initials() const { return m_Initials; }
  const QString& Value() const { return m_Value; }
  const QString& FullText() const { return m_FullText; }

 signals:
  void ButtonClicked(QString value);

 public slots:
  void thisclicked();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_Initials;
  QString m_Value;
  QString m_FullText;
};

class vexoTermsWidget : public QWidget {
  Q_OBJECT
 public:
  explicit vexoTermsWidget(QWidget* parent);
  // Buttons for the "word" children of each dictionary element
  // (vxi_xml2_node*), appended; the title becomes `title`.
  void LoadTerms(const QString& title, vx_array_tmpl<void*>& dictionaries);
  // The same from dictionaries of the reader's configuration.
  void LoadTerms(const QString& title, const QList<CRF_DCDict*>& dicts);
  void clear();
  void addItem(QWidget* widget);
  // The terms' texts in their present order, shown or not.
  QStringList Terms() const;
  QStringList VisibleTerms() const;
  QString Category() const;
  FlowLayout* GetFlowLayout() const { return m_pFlow; }
  QLineEdit* GetSearchEdit() const { return m_pSearch; }

 signals:
  void textChange(QString text);

 public slots:
  void FilterItem(const QString& text);
  void ItembuttonClicked(QString text);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void AddTerm(const QString& text, const QString& desc);
  QVBoxLayout* m_pMainLayout;
  FlowLayout* m_pFlow;
  QLabel* m_pTitle;
  QLineEdit* m_pSearch;
};

#endif  // VEXO_TERMS_WIDGET_H
