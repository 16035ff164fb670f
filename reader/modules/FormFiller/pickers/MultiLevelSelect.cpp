/*
 * Loads a dictionary into a tree once, in the constructor, then lets the user walk it with one
 * list page per level. An arrow puts a new page on top of m_Pages and the back button removes it,
 * so the last page is the level on show and those beneath keep their rows for the way back.
 * Navigation passes through SetCurrentItem, which either picks the node or hands over to
 * updateDict. A pick stores its text, sets m_bAccepted and hides the menu. List items hold bare
 * pointers into the tree, so it must outlive their use.
 */
#include "FormFiller/pickers/MultiLevelSelect.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_pinyin.h"
#include "framework/form/rf_formconfig.h"
#include "vx/vx_xml2.h"

// ------------------------------------------------------------ tree

vx_DictTree::vx_DictTree(const QString& text) : m_Text(text) {}

vx_DictTree::vx_DictTree(vx_DictTree* parent, const QString& text) : m_Text(text) {
  // One letter is added for each UTF-16 unit, so m_Initials lines up with m_Text. The other
  // constructor, used for the root, leaves it empty: the root is never a row to filter.
  for (QChar c : text) m_Initials += QLatin1Char(matchHanzi(c.unicode()));
  if (parent) parent->addChild(this);
}

vx_DictTree::~vx_DictTree() { qDeleteAll(m_Children); }

// Takes ownership: the destructor deletes the children, and theirs in turn. The child must not
// hang under another parent already, or both would delete it.
void vx_DictTree::addChild(vx_DictTree* child) {
  m_bHasChildren = 1;
  child->m_pParent = this;
  m_Children.append(child);
}

// ------------------------------------------------------------ row

MultiListWidget::MultiListWidget(const QString& text, int hasChildren, QWidget* picker)
    : QWidget(nullptr) {
  QHBoxLayout* layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(3, 0, 3, 0);
  layout->addWidget(new QLabel(text, this));
  m_pArrow = new QPushButton(this);
  m_pArrow->setMaximumSize(16, 16);
  m_pArrow->setStyleSheet(QStringLiteral(
      "QPushButton {border: 0px; image: url(:/VexoReader/Resources/indicatorButton.png);}"));
  m_pArrow->setToolTip(QObject::tr("Next Level"));
  if (!hasChildren) m_pArrow->hide();
  layout->addWidget(m_pArrow);
  // The picker arrives as a plain QWidget, so the slot is looked up by name at run time. Renaming
  // the slot would still compile but leave the arrow dead.
  QObject::connect(m_pArrow, SIGNAL(clicked()), picker, SLOT(on_indicatorbutton_pressed()));
}

// ------------------------------------------------------------ pop-up

namespace {
const int kListW = 240, kListH = 281, kMenuW = 240, kMenuH = 350;
}  // namespace

MultiLevelSelect::MultiLevelSelect(CRF_Reader* reader, QWidget* parent, vxi_xml2_node* dictElement,
                                   CRF_DCDict* dict)
    : CQV_Menu(reader, parent) {
  if (parent) installEventFilter(parent);
  setObjectName(QStringLiteral("DateTimeMenu"));
  QPalette pal = palette();
  pal.setColor(QPalette::All, QPalette::Window, QColor(190, 190, 190));
  setPalette(pal);

  m_pTitleBar = new QWidget(this);
  m_pTitleBar->setFixedHeight(RFSA_AdaptHeight(40));
  QGridLayout* grid = new QGridLayout(m_pTitleBar);
  grid->setSpacing(0);
  grid->setContentsMargins(4, 4, 4, 4);
  m_pBack = new QPushButton(m_pTitleBar);
  m_pBack->setObjectName(QStringLiteral("MultiSelect"));
  m_pTitle = new QLabel(m_pTitleBar);
  m_pClose = new QPushButton(m_pTitleBar);
  m_pClose->setObjectName(QStringLiteral("MultiSelectClose"));
  m_pBack->setFixedSize(RFSA_AdaptWidth(16), RFSA_AdaptHeight(16));
  m_pClose->setFixedSize(RFSA_AdaptWidth(16), RFSA_AdaptHeight(16));
  grid->addWidget(m_pBack, 0, 0);
  grid->addWidget(m_pTitle, 0, 1);
  grid->addWidget(m_pClose, 0, 2);
  connect(m_pClose, &QPushButton::clicked, this, &MultiLevelSelect::closeMenu);
  connect(m_pBack, &QPushButton::clicked, this, &MultiLevelSelect::DictRollBack);

  m_pSearch = new QLineEdit(this);
  m_pSearch->setObjectName(QStringLiteral("selectEdit"));
  m_pSearch->setFixedHeight(RFSA_AdaptHeight(25));
  m_pSearch->addAction(QIcon(QStringLiteral(":/VexoReader/Resources/search.png")),
                       QLineEdit::LeadingPosition);
  m_pSearch->setClearButtonEnabled(true);
  connect(m_pSearch, &QLineEdit::textChanged, this, &MultiLevelSelect::FilterItem);

  m_pListArea = new QStackedWidget(this);
  m_pListArea->setFixedSize(RFSA_AdaptWidth(kListW), RFSA_AdaptHeight(kListH));

  QWidget* body = new QWidget(this);
  body->setFixedSize(RFSA_AdaptWidth(kMenuW), RFSA_AdaptHeight(kMenuH));
  // A menu shows actions, so the whole panel goes in as the widget of a single one. The column
  // layout then moves the title bar, search box and list area from the menu to the body.
  QWidgetAction* action = new QWidgetAction(this);
  action->setDefaultWidget(body);
  addAction(action);
  QVBoxLayout* column = new QVBoxLayout(body);
  column->setSpacing(2);
  column->setContentsMargins(1, 0, 1, 0);
  column->addWidget(m_pTitleBar);
  column->addWidget(m_pSearch);
  column->addWidget(m_pListArea);
  setFixedSize(RFSA_AdaptWidth(kMenuW), RFSA_AdaptHeight(kMenuH));

  // Must come after the sizes are fixed and the controls made: the first page is placed from
  // height() and the list area's size, and SetCurrentItem uses the title and search box.
  loadDictItem(dictElement, dict, nullptr);
  if (m_pRoot) SetCurrentItem(m_pRoot, 0, 0, 1);
  if (!m_pRoot || !m_pRoot->m_bHasChildren) m_pBack->hide();
}

MultiLevelSelect::~MultiLevelSelect() { delete m_pRoot; }

// Fills the tree from the XML element or, only when that is null, from the flat dict. Each word
// becomes the parent of the words nested in it, giving one level per depth. A top element not
// named "dict" yields no root, and then no page is made.
void MultiLevelSelect::loadDictItem(vxi_xml2_node* element, CRF_DCDict* dict, vx_DictTree* parent) {
  if (element) {
    if (!parent && element->GetName() == "dict") {
      m_pRoot = new vx_DictTree(QString::fromUtf8(element->GetAttrUTF8String("name").c_str()));
      parent = m_pRoot;
    }
    if (!parent) return;
    const int count = element->CountElements();
    for (int i = 0; i < count; i++) {
      vxi_xml2_node* child = element->GetElement(i);
      if (!child || child->GetName() != "word") continue;
      vx_DictTree* node =
          new vx_DictTree(parent, QString::fromUtf8(child->GetAttrUTF8String("name").c_str()));
      loadDictItem(child, nullptr, node);
    }
  } else if (dict) {
    if (!parent) {
      m_pRoot = new vx_DictTree(RF_VXWS2QString(dict->m_wsName.c_str()));
      parent = m_pRoot;
    }
    for (int i = 0; i < dict->m_Words.GetSize(); i++)
      new vx_DictTree(parent, RF_VXWS2QString(dict->m_Words[i].c_str()));
  }
}

void MultiLevelSelect::UpdateTitleLabel(const QString& text) {
  m_pTitle->clear();
  m_pTitle->setText(text);
  m_pTitle->setAlignment(Qt::AlignCenter);
}

// With descend set, the node's own level opens; without it the node itself is picked, even if it
// has words below. m_pCurrent becomes the node either way.
void MultiLevelSelect::SetCurrentItem(vx_DictTree* node, int rollBack, int animate, int descend) {
  if (!node) return;
  m_pCurrent = node;
  // Clearing a box that holds text runs FilterItem while the old page is still the last one, so
  // that page gets all its rows back and is unfiltered when the user returns to it.
  m_pSearch->clear();
  m_pSearch->setFocus();
  UpdateTitleLabel(node->m_Text);
  if (descend) {
    updateDict(rollBack, animate);
    return;
  }
  m_selectedText = node->m_Text;
  m_bAccepted = 1;
  hide();
}

void MultiLevelSelect::updateDict(int rollBack, int animate) {
  if (!m_pCurrent) return;
  const QSize area = m_pListArea->size();
  // Pages are children of the menu, not of m_pListArea, so they are laid by hand over the strip at
  // the bottom that it occupies: unscaled, 350 - 281 = 69.
  const int top = height() - area.height();
  if (!rollBack) {
    updateDictListItem(animate);
  } else if (m_Pages.size() > 1) {
    delete m_Pages.takeLast();
    QListWidget* page = m_Pages.last();
    page->show();
    page->raise();
    if (animate && m_nSlideDuration > 0) {
      QPropertyAnimation* slide = new QPropertyAnimation(page, "geometry", this);
      slide->setDuration(m_nSlideDuration);
      slide->setStartValue(QRect(QPoint(-area.width(), top), area));
      slide->setEndValue(QRect(QPoint(0, top), area));
      connect(slide, &QPropertyAnimation::finished, this, &MultiLevelSelect::RollBackAnimaFinished);
      slide->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
      page->move(0, top);
      // Without an animation there is no finished signal, so its slot is called here.
      RollBackAnimaFinished();
    }
  }
  m_pBack->setVisible(m_pCurrent->m_pParent != nullptr);
  // A level without words: the node itself is the pick. The root is never
  // picked this way: an empty dictionary offers nothing to accept.
  if (!m_pCurrent->m_bHasChildren && m_pCurrent->m_pParent) {
    m_selectedText = m_pCurrent->m_Text;
    m_bAccepted = 1;
    hide();
  }
}

void MultiLevelSelect::updateDictListItem(int animate) {
  if (!m_pCurrent) return;
  QListWidget* list = new QListWidget(this);
  // Keeps the keyboard in the search box while rows are clicked.
  list->setFocusPolicy(Qt::NoFocus);
  list->setFixedSize(m_pListArea->size());
  list->setObjectName(QStringLiteral("dictList"));
  m_Pages.append(list);
  list->show();
  list->raise();
  connect(list, &QListWidget::itemClicked, this, &MultiLevelSelect::selectedDictItem);
  for (vx_DictTree* child : m_pCurrent->m_Children) {
    MultiListWidget* row = new MultiListWidget(child->m_Text, child->m_bHasChildren, this);
    QListWidgetItem* item = new QListWidgetItem(list);
    item->setData(Qt::UserRole, QVariant::fromValue<void*>(child));
    item->setToolTip(child->m_Text);
    item->setSizeHint(QSize(m_pListArea->width() - 4, RFSA_AdaptHeight(30)));
    list->setItemWidget(item, row);
    // The arrow knows only the row it sits in; this link leads on to the item and, through NodeOf,
    // to the tree node.
    row->m_pItem = item;
  }
  const QSize area = m_pListArea->size();
  const int top = height() - area.height();
  if (animate && m_nSlideDuration > 0) {
    QPropertyAnimation* slide = new QPropertyAnimation(list, "geometry", this);
    slide->setDuration(m_nSlideDuration);
    slide->setStartValue(QRect(QPoint(area.width(), top), area));
    slide->setEndValue(QRect(QPoint(0, top), area));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
  } else {
    list->move(0, top);
  }
}

static vx_DictTree* NodeOf(QListWidgetItem* item) {
  return item ? static_cast<vx_DictTree*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

// Hides rows of the top page only and removes none. Matching starts at the first initial: a word
// with initials "bjs" stays for "BJ" and is hidden for "js".
void MultiLevelSelect::FilterItem(QString text) {
  if (!m_pCurrent || m_Pages.isEmpty()) return;
  QListWidget* list = m_Pages.last();
  for (int i = 0; i < list->count(); i++) {
    QListWidgetItem* item = list->item(i);
    vx_DictTree* node = NodeOf(item);
    const bool keep =
        text.isEmpty() || (node && node->m_Initials.startsWith(text, Qt::CaseInsensitive));
    item->setHidden(!keep);
  }
}

void MultiLevelSelect::selectedDictItem(QListWidgetItem* item) {
  SetCurrentItem(NodeOf(item), 0, 1, 0);
}

// Works only when called through a signal, as sender() is null otherwise. MultiListWidget has no
// Q_OBJECT, so the row is recognised by dynamic_cast rather than qobject_cast.
void MultiLevelSelect::on_indicatorbutton_pressed() {
  QWidget* button = qobject_cast<QWidget*>(sender());
  MultiListWidget* row = button ? dynamic_cast<MultiListWidget*>(button->parentWidget()) : nullptr;
  if (!row) return;
  SetCurrentItem(NodeOf(row->m_pItem), 0, 1, 1);
}

void MultiLevelSelect::DictRollBack() {
  if (m_pCurrent && m_pCurrent->m_pParent) SetCurrentItem(m_pCurrent->m_pParent, 1, 1, 1);
}

// Leaves m_bAccepted alone, so closing without a pick reads as 0 to the caller.
void MultiLevelSelect::closeMenu() { hide(); }

// Drops the current row of the page returned to, left over from the earlier visit.
void MultiLevelSelect::RollBackAnimaFinished() {
  if (!m_Pages.isEmpty()) m_Pages.last()->setCurrentItem(nullptr);
}
