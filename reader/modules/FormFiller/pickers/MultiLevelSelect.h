// The dictionary picker: a tree of words shown one level at a time, with
// a title bar (back, the level's name, close) and a search box that keeps
// the words whose pinyin initials start with the typed text. A click on a
// word picks its own text.
#ifndef MULTILEVELSELECT_H
#define MULTILEVELSELECT_H

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>
#include <QWidget>

#include "framework/reader/rf_dialog_bases.h"

class CRF_DCDict;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class vxi_xml2_node;

class vx_DictTree : public QObject {
 public:
  explicit vx_DictTree(const QString& text);
  vx_DictTree(vx_DictTree* parent, const QString& text);
  ~vx_DictTree() override;
  void addChild(vx_DictTree* child);

  int m_bHasChildren = 0;
  vx_DictTree* m_pParent = nullptr;
  QString m_Text;
  QString m_Initials;
  QList<vx_DictTree*> m_Children;
};

class MultiListWidget : public QWidget {
 public:
  MultiListWidget(const QString& text, int hasChildren, QWidget* picker);
  QListWidgetItem* m_pItem = nullptr;
  QPushButton* m_pArrow = nullptr;
};

class MultiLevelSelect : public CQV_Menu {
  Q_OBJECT
 public:
  MultiLevelSelect(CRF_Reader* reader, QWidget* parent, vxi_xml2_node* dictElement,
                   CRF_DCDict* dict);
  ~MultiLevelSelect() override;

  void SetCurrentItem(vx_DictTree* node, int rollBack, int animate, int descend);
  void updateDict(int rollBack, int animate);
  void updateDictListItem(int animate);
  void loadDictItem(vxi_xml2_node* element, CRF_DCDict* dict, vx_DictTree* parent);
  void setDictTreeData(vx_DictTree* node) { SetCurrentItem(node, 0, 0, 1); }
  void UpdateTitleLabel(const QString& text);

  // For the caller and its tests.
  vx_DictTree* Root() const { return m_pRoot; }
  vx_DictTree* Current() const { return m_pCurrent; }
  QListWidget* TopList() const { return m_Pages.isEmpty() ? nullptr : m_Pages.last(); }
  int CountPages() const { return m_Pages.size(); }
  QPushButton* BackButton() const { return m_pBack; }
  QPushButton* CloseButton() const { return m_pClose; }
  QLineEdit* SearchEdit() const { return m_pSearch; }
  QLabel* TitleLabel() const { return m_pTitle; }

  int m_bAccepted = 0;
  QString m_selectedText;
  int m_nSlideDuration = 200;

 public slots:
  void FilterItem(QString text);
  void selectedDictItem(QListWidgetItem* item);
  void on_indicatorbutton_pressed();
  void DictRollBack();
  void closeMenu();
  void RollBackAnimaFinished();

 private:
  QStackedWidget* m_pListArea = nullptr;
  QVector<QListWidget*> m_Pages;
  vx_DictTree* m_pRoot = nullptr;
  QPushButton* m_pBack = nullptr;
  QPushButton* m_pClose = nullptr;
  vx_DictTree* m_pCurrent = nullptr;
  QLabel* m_pTitle = nullptr;
  QWidget* m_pTitleBar = nullptr;
  QLineEdit* m_pSearch = nullptr;
};

#endif  // MULTILEVELSELECT_H
