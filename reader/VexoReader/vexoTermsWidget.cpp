/*
 * Shows dictionary words as buttons in wrapped rows and narrows them while the user types.
 * LoadTerms turns each word into a DictTextButton inside a FlowLayout; FilterItem then hides
 * buttons and moves the matches forward, relying on the layout to give hidden ones no room. A
 * click travels from the button's ButtonClicked through ItembuttonClicked to textChange, carrying
 * the term's value and not its caption. Because painting replaces the caption with a shortened
 * one, listing and resizing work from the stored full text.
 */
#include "vexoTermsWidget.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidgetItem>
#include <algorithm>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_pinyin.h"
#include "framework/form/rf_formconfig.h"
#include "framework/reader/rf_dialog_bases.h"
#include "vx/vx_xml2.h"

// ------------------------------------------------------------ flow layout

FlowLayout::FlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), m_nHSpace(hSpacing), m_nVSpace(vSpacing) {
  setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing)
    : m_nHSpace(hSpacing), m_nVSpace(vSpacing) {
  setContentsMargins(margin, margin, margin, margin);
}

// Deletes only the layout items; the widgets belong to their parent widget. clear() is the one
// that deletes the widgets too.
FlowLayout::~FlowLayout() {
  QLayoutItem* item;
  while ((item = takeAt(0))) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { m_Items.append(item); }

void FlowLayout::insertWidget(int index, QWidget* widget) {
  addChildWidget(widget);
  // The index is clamped: with three items, -1 inserts at 0 and 9 appends at 3. As the list is
  // changed directly, invalidate() must follow to drop cached sizes.
  m_Items.insert(std::max(0, std::min(index, (int)m_Items.size())), new QWidgetItemV2(widget));
  invalidate();
}

int FlowLayout::count() const { return m_Items.size(); }

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < m_Items.size() ? m_Items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  // The caller owns the returned item. The null for an index out of range is what ends the loops
  // in the destructor and in clear().
  return index >= 0 && index < m_Items.size() ? m_Items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return Qt::Orientations(); }

bool FlowLayout::hasHeightForWidth() const { return true; }

// Runs the same placement as setGeometry but moves nothing, so the height reported and the rows
// later laid out agree.
int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), true); }

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  doLayout(rect, false);
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

QSize FlowLayout::minimumSize() const {
  QSize size(-1, -1);
  // Takes the largest minimum in each direction, not the sum, so the layout may shrink to a single
  // column: items of 60x20 and 40x30 give 60x30 plus margins.
  for (QLayoutItem* item : m_Items) size = size.expandedTo(item->minimumSize());
  int left, top, right, bottom;
  getContentsMargins(&left, &top, &right, &bottom);
  return size + QSize(left + right, top + bottom);
}

int FlowLayout::horizontalSpacing() const {
  return m_nHSpace >= 0 ? m_nHSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const {
  return m_nVSpace >= 0 ? m_nVSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

// Used when no spacing was given: a widget parent supplies its style's metric, a parent layout its
// own spacing. A result of -1 makes doLayout ask the style again for each widget.
int FlowLayout::smartSpacing(QStyle::PixelMetric pm) const {
  QObject* parent = this->parent();
  if (!parent) return -1;
  if (parent->isWidgetType()) {
    QWidget* w = static_cast<QWidget*>(parent);
    return w->style()->pixelMetric(pm, nullptr, w);
  }
  return static_cast<QLayout*>(parent)->spacing();
}

void FlowLayout::clear() {
  QLayoutItem* item;
  while ((item = takeAt(0))) {
    // The item is already out of the list here, so the layout cannot remove it a second time when
    // the widget dies.
    delete item->widget();
    delete item;
  }
}

// Example with width 200, no margins, gaps of 10 and three items of 80x30: the limit is 199, the
// first two start at x = 0 and 90, and the third would end at 260, so it wraps to x = 0, y = 40.
// The result is 70.
int FlowLayout::doLayout(const QRect& rect, bool testOnly) const {
  int left, top, right, bottom;
  getContentsMargins(&left, &top, &right, &bottom);
  const int x0 = rect.x() + left, limit = rect.right() - right;
  int x = x0, y = rect.y() + top, lineHeight = 0;
  for (QLayoutItem* item : m_Items) {
    QWidget* w = item->widget();
    int spaceX = horizontalSpacing();
    if (spaceX == -1 && w)
      spaceX = w->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                         Qt::Horizontal);
    int spaceY = verticalSpacing();
    if (spaceY == -1 && w)
      spaceY =
          w->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);
    // A hidden item takes no room.
    if (w && w->isHidden()) continue;
    const QSize hint = item->sizeHint();
    // lineHeight is 0 until a row has an item, so an item wider than the room is placed where it
    // is instead of leaving an empty row above it.
    if (x + hint.width() > limit && lineHeight > 0) {
      x = x0;
      y = y + lineHeight + spaceY;
      lineHeight = 0;
    }
    if (!testOnly) item->setGeometry(QRect(QPoint(x, y), hint));
    x = x + hint.width() + spaceX;
    lineHeight = std::max(lineHeight, hint.height());
  }
  return y + lineHeight - rect.y() + bottom;
}

// ------------------------------------------------------------ term button

namespace {
// Terms are data: an "&" is shown, never read as a shortcut mark.
QString Shown(const QString& text) {
  // "A&B" becomes "A&&B", which the button draws as "A&B". Captions must pass through here, while
  // m_FullText stays unescaped.
  return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
}  // namespace

DictTextButton::DictTextButton(const QString& text, const QString& desc, QWidget* parent)
    : QPushButton(Shown(text), parent), m_Value(desc.isEmpty() ? text : desc), m_FullText(text) {
  // Without focus, a click on a term leaves the keyboard focus where the user was typing.
  setFocusPolicy(Qt::NoFocus);
  setToolTip(m_Value);
  // Adds one letter for each character, so a prefix typed into the search box lines up with the
  // start of the term.
  for (QChar c : text) m_Initials += QLatin1Char(pinyinFirstLetter(c.unicode()));
  connect(this, &QPushButton::clicked, this, &DictTextButton::thisclicked);
}

void DictTextButton::thisclicked() { emit ButtonClicked(m_Value); }

void DictTextButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  // The next paint shows the text elided to the button's width.
  const QString elided = Shown(fontMetrics().elidedText(m_FullText, Qt::ElideMiddle, width()));
  // setText asks for another paint, so the comparison is needed to stop the repainting once the
  // caption fits. Eliding starts from m_FullText, which lets letters return when the button
  // widens.
  if (elided != text()) setText(elided);
}

// ------------------------------------------------------------ panel

vexoTermsWidget::vexoTermsWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("termsWidget"));
  setMinimumWidth(200);
  setFocusPolicy(Qt::NoFocus);
  m_pMainLayout = new QVBoxLayout(this);
  m_pMainLayout->setSpacing(10);
  const int m = RFSA_AdaptWidth(10);
  m_pMainLayout->setContentsMargins(m, m, m, m);
  QWidget* content = new QWidget(this);
  m_pFlow = new FlowLayout(content, -1, -1, -1);
  m_pFlow->setSpacing(0);
  m_pFlow->setContentsMargins(0, 0, 0, 0);
  QScrollArea* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("scrollWidget"));
  scroll->setWidget(content);
  // Lets the content follow the width of the scroll area, which is the width the rows wrap at.
  scroll->setWidgetResizable(true);
  scroll->setFocusPolicy(Qt::NoFocus);
  m_pTitle = new QLabel(tr("Terms"), this);
  m_pTitle->setTextFormat(Qt::PlainText);
  QPalette pal = m_pTitle->palette();
  pal.setColor(QPalette::WindowText, QColor(136, 136, 136));
  m_pTitle->setPalette(pal);
  QFont font(QStringLiteral("Microsoft YaHei"));
  font.setPointSize(16);
  m_pTitle->setFont(font);
  m_pTitle->setScaledContents(true);
  m_pSearch = new QLineEdit(this);
  m_pSearch->addAction(QIcon(QStringLiteral(":/VexoReader/Resources/search.png")),
                       QLineEdit::LeadingPosition);
  m_pSearch->setClearButtonEnabled(true);
  m_pSearch->setFixedHeight(RFSA_AdaptHeight(25));
  m_pSearch->setObjectName(QStringLiteral("selectEdit"));
  connect(m_pSearch, &QLineEdit::textChanged, this, &vexoTermsWidget::FilterItem);
  m_pMainLayout->addWidget(m_pTitle);
  m_pMainLayout->addWidget(m_pSearch);
  m_pMainLayout->addWidget(scroll);
}

void vexoTermsWidget::AddTerm(const QString& text, const QString& desc) {
  DictTextButton* button = new DictTextButton(text, desc, this);
  button->setObjectName(QStringLiteral("TermsItem"));
  connect(button, &DictTextButton::ButtonClicked, this, &vexoTermsWidget::ItembuttonClicked);
  // Subtracts the left and right margins of the main layout. Before the panel has its final size
  // this is provisional; resizeEvent sets the limit again.
  const int limit = width() - 2 * RFSA_AdaptWidth(10);
  if (limit > 0) button->setMaximumWidth(limit);
  addItem(button);
}

void vexoTermsWidget::LoadTerms(const QString& title, vx_array_tmpl<void*>& dictionaries) {
  m_pTitle->setText(title);
  for (int i = 0; i < dictionaries.GetSize(); i++) {
    vxi_xml2_node* dict = static_cast<vxi_xml2_node*>(dictionaries[i]);
    for (int k = 0; dict && k < dict->CountNodes(); k++) {
      vxi_xml2_node* node = dict->GetNode(k);
      if (!node || node->GetName() != "word") continue;
      AddTerm(RF_VXBS2QString(node->GetAttrString("name").c_str()),
              RF_VXBS2QString(node->GetAttrString("desc").c_str()));
    }
  }
}

void vexoTermsWidget::LoadTerms(const QString& title, const QList<CRF_DCDict*>& dicts) {
  m_pTitle->setText(title);
  for (CRF_DCDict* dict : dicts) {
    // No description is passed, so a click on such a button reports the word itself.
    for (int i = 0; dict && i < dict->m_Words.GetSize(); i++)
      AddTerm(RF_VXWS2QString(dict->m_Words[i].c_str()), QString());
  }
}

void vexoTermsWidget::clear() { m_pFlow->clear(); }

void vexoTermsWidget::addItem(QWidget* widget) { m_pFlow->addWidget(widget); }

QStringList vexoTermsWidget::Terms() const {
  QStringList out;
  for (int i = 0; i < m_pFlow->count(); i++)
    if (DictTextButton* b = qobject_cast<DictTextButton*>(m_pFlow->itemAt(i)->widget()))
      out << b->FullText();
  return out;
}

QStringList vexoTermsWidget::VisibleTerms() const {
  QStringList out;
  // isHidden() reflects the button's own state, so the answer is right even while the panel itself
  // is not on screen.
  for (int i = 0; i < m_pFlow->count(); i++)
    if (DictTextButton* b = qobject_cast<DictTextButton*>(m_pFlow->itemAt(i)->widget()))
      if (!b->isHidden()) out << b->FullText();
  return out;
}

QString vexoTermsWidget::Category() const { return m_pTitle->text(); }

void vexoTermsWidget::FilterItem(const QString& text) {
  // pos counts the matches placed so far and never exceeds i, so moving one forward does not
  // disturb the buttons still to be visited. Initials ab, cd, ac filtered by "a" end as ab, ac, cd
  // with cd hidden. An empty text shows every button but leaves the order as it is.
  int pos = 0;
  for (int i = 0; i < m_pFlow->count(); i++) {
    DictTextButton* b = qobject_cast<DictTextButton*>(m_pFlow->itemAt(i)->widget());
    if (!b) continue;
    if (text.isEmpty()) {
      b->show();
      continue;
    }
    const bool match = b->Initials().startsWith(text, Qt::CaseInsensitive);
    if (match) {
      // Matching buttons come first, in their previous order.
      delete m_pFlow->takeAt(i);
      m_pFlow->insertWidget(pos++, b);
    }
    b->setVisible(match);
  }
  m_pFlow->invalidate();
}

void vexoTermsWidget::ItembuttonClicked(QString text) { emit textChange(text); }

void vexoTermsWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int limit = event->size().width() - 2 * RFSA_AdaptWidth(10);
  for (int i = 0; i < m_pFlow->count(); i++)
    if (DictTextButton* b = qobject_cast<DictTextButton*>(m_pFlow->itemAt(i)->widget())) {
      // Restores the full caption first, so the size hint is measured from the whole term; with
      // the shortened one a button could not grow again. The next paint elides it anew.
      b->setText(Shown(b->FullText()));
      b->setMaximumWidth(limit);
    }
}

void vexoTermsWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Clearing a non-empty box fires textChanged, which runs FilterItem with an empty text and
  // brings all the buttons back.
  m_pSearch->clear();
}
