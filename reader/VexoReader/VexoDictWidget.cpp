/*
 * Shows dictionaries as trees and types a clicked entry into the focused form field. Loading fills
 * one tree from the reader's global dictionaries and the other from the form configuration's XML.
 * Both trees share the same click slots, which pass an item without children to
 * InsertIntoFocusedField and toggle an item with children on a double click.
 */
#include "VexoDictWidget.h"

#include <QHBoxLayout>
#include <QSplitter>

#include "PFF_FormField.h"
#include "PFF_FormFiller.h"
#include "PFF_Module.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_reader.h"
#include "vx/vx_xml2.h"

namespace {

// Depth bound of the form configuration's nesting, which comes from files.
const int kMaxDictDepth = 32;

// Recurses through the XML elements, one tree level for each nesting level. Called with depth 0
// for a dictionary, it adds levels at depths 0 to 31 and stops at 32, so deeper elements are
// dropped without notice. A null node adds nothing.
void AddChildren(QTreeWidgetItem* parent, vxi_xml2_node* node, int depth) {
  if (depth >= kMaxDictDepth) return;
  for (int i = 0; node && i < node->CountElements(); i++) {
    vxi_xml2_node* child = node->GetElement(i);
    if (!child) continue;
    QTreeWidgetItem* item = new QTreeWidgetItem(parent);
    item->setText(0, QString::fromUtf8(child->GetAttrUTF8String("name").c_str()));
    AddChildren(item, child, depth + 1);
  }
}

}  // namespace

// Keeps the width the base class computes and replaces the height, so rows are equally tall
// whatever their text.
QSize VexoDictItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  return QSize(QStyledItemDelegate::sizeHint(option, index).width(), RFSA_AdaptHeight(44));
}

VexoDictWidget::VexoDictWidget(CRF_Reader* reader, QWidget* parent)
    : QWidget(parent), m_pReader(reader) {
  setObjectName(QStringLiteral("dictWidget"));
  setMinimumWidth(RFSA_AdaptWidth(150));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(245, 245, 245));
  setPalette(pal);
  auto makeTree = [this]() {
    CQV_TreeWidget* tree = new CQV_TreeWidget(this);
    // Without a focus policy a click does not take the keyboard focus from the page, whose focused
    // annotation InsertIntoFocusedField asks for.
    tree->setFocusPolicy(Qt::NoFocus);
    tree->setHeaderHidden(true);
    tree->setStyleSheet(QStringLiteral("font-size:11pt;"));
    // A view does not take ownership of its delegate, so the tree is made its parent.
    tree->setItemDelegate(new VexoDictItemDelegate(tree));
    tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // No kinetic scrolling by the mouse: QScroller's gesture recognizer
    // is never freed by Qt, and per-pixel scrolling serves the mouse well.
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(tree, &QTreeWidget::itemClicked, this, &VexoDictWidget::on_dictTreeWidget_itemClicked);
    connect(tree, &QTreeWidget::itemDoubleClicked, this,
            &VexoDictWidget::on_dictTreeWidget_itemDoubleClicked);
    return tree;
  };
  m_pDictTree = makeTree();
  m_pDictTree->setObjectName(QStringLiteral("dictTreeWidget"));
  m_pFormTree = makeTree();
  m_pFormTree->setObjectName(QStringLiteral("formConfigTreeWidget"));
  QSplitter* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(m_pFormTree);
  splitter->addWidget(m_pDictTree);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  splitter->setStyleSheet(
      QStringLiteral("QSplitter::handle{border-image: url(:/TemplateConfig/Resources/"
                     "SplitterV.png);}QSplitter::handle:vertical {height: 5px;}"));
  QHBoxLayout* layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 4, 0);
  layout->addWidget(splitter);
  // An explicitly hidden child stays hidden when the panel is shown, so the splitter gives its
  // room to the other tree and the stretch factors have no effect until this one is shown.
  m_pFormTree->hide();
}

VexoDictWidget::~VexoDictWidget() {}

// Appends to both trees; use ReloadDictsFromDocument to replace their contents. The reader is
// taken from the document, not from m_pReader. A missing global configuration skips just the first
// part, and a missing form configuration ends the method with the first tree already filled.
void VexoDictWidget::LoadDictsFromDocument(CRF_Document* doc) {
  if (!doc) return;
  CRF_Reader* reader = CRF_Reader::From(doc->GetReader());
  if (CRF_DictConfig* config = reader ? reader->GetGlobalDictConfig() : nullptr) {
    vx_objectarray_tmpl<vx_wstring> names;
    config->GetAllDictNames(names);
    for (int i = 0; i < names.GetSize(); i++) {
      CRF_DCDict* dict = config->GetDict(names[i].c_str());
      if (!dict) continue;
      QTreeWidgetItem* top = new QTreeWidgetItem(m_pDictTree);
      top->setText(0, RF_VXWS2QString(dict->m_wsName.c_str()));
      for (int k = 0; k < dict->m_Words.GetSize(); k++)
        (new QTreeWidgetItem(top))->setText(0, RF_VXWS2QString(dict->m_Words[k].c_str()));
    }
  }
  CRF_InterForm* form = RF_GetInterForm(doc, 1);
  CRF_FormConfig* config = form ? form->GetFormConfig() : nullptr;
  if (!config) return;
  vx_objectarray_tmpl<vx_wstring> names;
  config->GetAllDictNames(names);
  for (int i = 0; i < names.GetSize(); i++) {
    vxi_xml2_node* node = config->GetDict(names[i].c_str());
    if (!node) continue;
    CRF_FCDict dict(node);
    QTreeWidgetItem* top = new QTreeWidgetItem(m_pFormTree);
    top->setText(0, QString::fromUtf8(dict.GetName_UTF8().c_str()));
    AddChildren(top, node, 0);
  }
}

void VexoDictWidget::ReloadDictsFromDocument(CRF_Document* doc) {
  m_pDictTree->clear();
  m_pFormTree->clear();
  LoadDictsFromDocument(doc);
}

// Each test guards the ones after it: the reader and document first, then the rights to fill, then
// the focused annotation and its field. A false result means no text was passed on.
bool VexoDictWidget::InsertIntoFocusedField(const QString& text) {
  if (text.isEmpty() || !m_pReader) return false;
  CPFF_FormFiller* filler = CPFF_Module::GetFormFiller(m_pReader);
  CRF_Document* doc = m_pReader->GetCurrentDocument();
  if (!filler || !doc || !m_pReader->IsFillPermissionOn()) return false;
  // The mask 0x120 joins the bits 0x100 and 0x20, and either one is enough: permissions of 0x20
  // pass, while 0x4 gives 0 and is refused.
  if (doc->IsFileReadOnly() || !doc->IsInitialized() || !(doc->GetPermissions() & 0x120))
    return false;
  CRF_Annot* focus = doc->GetFocusAnnot();
  if (!focus || focus->GetType() != "Widget") return false;
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(focus);
  if (!widget || widget->GetFieldType() != 6) return false;
  // Read-only fields take no text.
  pdf_form_field* field = widget->GetFormField();
  if (field && (field->GetFieldFlags() & 1)) return false;
  CPFF_FormField* target = filler->GetFormFiller(focus);
  if (!target) return false;
  // The converted string is a temporary that lives until this statement ends, so its pointer is
  // valid during the call but must not be kept.
  target->InsertText(RF_QString2VXWS(text).c_str());
  return true;
}

// The result is ignored, so a click that cannot be typed passes without a message.
void VexoDictWidget::on_dictTreeWidget_itemClicked(QTreeWidgetItem* item, int) {
  if (!item || item->childCount() > 0) return;
  InsertIntoFocusedField(item->text(0));
}

// Asks the item for its own tree, which lets one slot serve both trees.
void VexoDictWidget::on_dictTreeWidget_itemDoubleClicked(QTreeWidgetItem* item, int) {
  if (!item || item->childCount() == 0) return;
  if (item->isExpanded())
    item->treeWidget()->collapseItem(item);
  else
    item->treeWidget()->expandItem(item);
}
