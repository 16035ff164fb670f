#include "fields_widget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QTreeWidget>
#include <QVariantMap>
#include <functional>

#include "designer_fields.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"

namespace {

QString Q(const vx_wstring& text) { return RF_VXWS2QString(text.c_str()); }

QVariant Ptr(void* p) { return QVariant::fromValue(p); }

QVariantMap Data(QTreeWidgetItem* item) { return item->data(0, Qt::UserRole).toMap(); }

QString IconFor(int kind) {
  switch (kind) {
    case pdf_form_field::PushButton:
      return QStringLiteral(":/TemplateConfig/Resources/button.png");
    case pdf_form_field::RadioButton:
      return QStringLiteral(":/TemplateConfig/Resources/Radio.png");
    case pdf_form_field::CheckBox:
      return QStringLiteral(":/TemplateConfig/Resources/CheckBox.png");
    case pdf_form_field::Text:
    case pdf_form_field::RichText:
    case pdf_form_field::File:
      return QStringLiteral(":/TemplateConfig/Resources/Textfield.png");
    case pdf_form_field::ListBox:
      return QStringLiteral(":/TemplateConfig/Resources/ListBox.png");
    case pdf_form_field::ComboBox:
      return QStringLiteral(":/TemplateConfig/Resources/DropDown.png");
    case pdf_form_field::Sign:
      return QStringLiteral(":/TemplateConfig/Resources/Signature.png");
    default:
      return QString();
  }
}

QTreeWidgetItem* NewGroupItem(pdf_form_field* field) {
  QTreeWidgetItem* group = new QTreeWidgetItem;
  QString name = Q(field->GetFullName());
  group->setText(0, name);
  group->setIcon(0, QIcon(QStringLiteral(":/TemplateConfig/Resources/Group.png")));
  QVariantMap data;
  data["type"] = int(VexoFieldsWidget::GroupItem);
  data["field"] = name;
  data["value"] = Ptr(field);
  group->setData(0, Qt::UserRole, data);
  return group;
}

}  // namespace

QTreeWidgetItem* FindFieldTreeItem(QTreeWidget* tree, const QString& fieldName) {
  std::function<QTreeWidgetItem*(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    QVariantMap data = Data(item);
    if (data.size() >= 3 && data.value("field").toString() == fieldName) return item;
    for (int i = 0; i < item->childCount(); i++) {
      if (QTreeWidgetItem* found = walk(item->child(i))) return found;
    }
    return static_cast<QTreeWidgetItem*>(nullptr);
  };
  for (int i = 0; tree && i < tree->topLevelItemCount(); i++) {
    if (QTreeWidgetItem* found = walk(tree->topLevelItem(i))) return found;
  }
  return nullptr;
}

int FindInsertIndex(QTreeWidgetItem* parent, QTreeWidgetItem* item) {
  int index = Data(item).value("widget_index").toInt();
  for (int i = 0; i < parent->childCount(); i++) {
    if (Data(parent->child(i)).value("widget_index").toInt() > index) return i;
  }
  return parent->childCount();
}

VexoFieldsWidget::VexoFieldsWidget(CRF_Reader* reader, QWidget* parent)
    : QDockWidget(parent), m_pReader(reader), m_pTree(nullptr) {
  setAllowedAreas(Qt::AllDockWidgetAreas);
  setFeatures(QDockWidget::NoDockWidgetFeatures);
  setWindowTitle(tr("List of Field Name"));
  QWidget* body = new QWidget(this);
  QHBoxLayout* layout = new QHBoxLayout(body);
  m_pTree = new QTreeWidget(body);
  m_pTree->setHeaderHidden(true);
  m_pTree->setColumnCount(1);
  layout->addWidget(m_pTree);
  setWidget(body);
  connect(m_pTree, &QTreeWidget::itemClicked, this, &VexoFieldsWidget::on_itemClicked);
}

VexoFieldsWidget::~VexoFieldsWidget() {}

void VexoFieldsWidget::LoadFieldsFromDocument(CRF_Document* document) {
  if (!document) return;
  CRF_InterForm* form = RF_GetInterForm(document, 1);
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  if (!pdfForm || pdfForm->CountFields() == 0) return;
  std::map<pdf_form_control*, int> order = RF_FieldTreeOrder(pdfForm);
  int unlisted = static_cast<int>(order.size());
  std::vector<RF_FieldRecord> records;
  auto add = [&](pdf_page* pdfPage, int pageIndex, pdf_form_control* control,
                 const pdf_rect& rect) {
    RF_FieldRecord r;
    r.control = control;
    r.page = pageIndex;
    auto it = control ? order.find(control) : order.end();
    r.order = it != order.end() ? it->second : unlisted++;
    RF_SetRecordRect(r, pdfPage, rect);
    records.push_back(r);
  };
  for (int i = 0; i < document->GetPageCount(); i++) {
    CRF_Page* page = document->GetPage(i);
    pdf_page* pdfPage = page ? page->GetPDFPage() : nullptr;
    if (!pdfPage) continue;
    if (page->IsAnnotsLoaded()) {
      for (int k = 0; k < page->CountAnnots(); k++) {
        CRF_Annot* annot = page->GetAnnotAt(k);
        CRF_Widget* widget =
            annot && annot->GetType() == "Widget" ? dynamic_cast<CRF_Widget*>(annot) : nullptr;
        if (widget) add(pdfPage, i, widget->GetFormControl(), annot->GetRect());
      }
      continue;
    }
    pdf_dictionary* pageDict = page->GetPageDict();
    pdf_array* annots = pageDict ? pageDict->GetArray("Annots") : nullptr;
    for (int k = 0; annots && k < annots->GetCount(); k++) {
      pdf_dictionary* dict = annots->GetDict(k);
      if (!dict || dict->GetString("Subtype") != "Widget") continue;
      add(pdfPage, i, pdfForm->GetControlByDict(dict), dict->GetRect("Rect"));
    }
  }
  RF_SortFieldRecords(records);

  QTreeWidgetItem* pageItem = nullptr;
  int lastPage = -1;
  QMap<pdf_form_field*, QTreeWidgetItem*> groups;
  for (const RF_FieldRecord& r : records) {
    pdf_form_control* control = r.control;
    pdf_form_field* field = control ? control->GetField() : nullptr;
    if (!field) continue;
    if (!pageItem || r.page != lastPage) {
      pageItem = new QTreeWidgetItem(m_pTree);
      pageItem->setText(0, tr("Page %1").arg(r.page + 1));
      lastPage = r.page;
      groups.clear();
    }
    QVariantMap data;
    data["type"] = int(WidgetItem);
    data["value"] = Ptr(control);
    data["widget_index"] = r.position;
    QTreeWidgetItem* item = new QTreeWidgetItem;
    item->setData(0, Qt::UserRole, data);
    item->setIcon(0, QIcon(IconFor(field->GetType())));
    if (field->GetType() == pdf_form_field::RadioButton) {
      QTreeWidgetItem* group = groups.value(field, nullptr);
      if (!group) {
        group = NewGroupItem(field);
        pageItem->addChild(group);
        groups[field] = group;
      }
      item->setText(0, Q(control->GetExportValue()));
      group->addChild(item);
    } else {
      item->setText(0, Q(field->GetFullName()));
      pageItem->addChild(item);
    }
    m_ControlMap[control] = item;
  }
}

void VexoFieldsWidget::ReloadFieldsFromDocument(CRF_Document* document) {
  m_pTree->clear();
  m_ControlMap.clear();
  LoadFieldsFromDocument(document);
}

void VexoFieldsWidget::SetSelectedControl(pdf_form_control* control) {
  if (!control) {
    m_pTree->setCurrentItem(nullptr);
    return;
  }
  QTreeWidgetItem* item = m_ControlMap.value(control, nullptr);
  if (!item || m_pTree->currentItem() == item) return;
  m_pTree->setCurrentItem(item, 0, QItemSelectionModel::SelectCurrent);
}

pdf_form_control* VexoFieldsWidget::GetSelectedControl() const {
  QTreeWidgetItem* item = m_pTree->currentItem();
  if (!item) return nullptr;
  QVariantMap data = Data(item);
  if (data.size() < 2 || data.value("type").toInt() != WidgetItem) return nullptr;
  return static_cast<pdf_form_control*>(data.value("value").value<void*>());
}

void VexoFieldsWidget::UpdateControl(pdf_form_control* control) {
  QTreeWidgetItem* item = control ? m_ControlMap.value(control, nullptr) : nullptr;
  if (item) item->setText(0, Q(control->GetExportValue()));
}

void VexoFieldsWidget::UpdateControls(vx_array_tmpl<pdf_form_control*>& oldControls,
                                      vx_array_tmpl<pdf_form_control*>& newControls) {
  for (int i = 0; i < oldControls.GetSize() && i < newControls.GetSize(); i++) {
    pdf_form_control* o = oldControls[i];
    pdf_form_control* n = newControls[i];
    QTreeWidgetItem* item = o ? m_ControlMap.value(o, nullptr) : nullptr;
    pdf_form_field* field = n ? n->GetField() : nullptr;
    if (!item || !field) continue;
    if (n != o) {
      m_ControlMap.remove(o);
      m_ControlMap[n] = item;
      QVariantMap data = Data(item);
      data["value"] = Ptr(n);
      item->setData(0, Qt::UserRole, data);
    }
    if (field->GetType() != pdf_form_field::RadioButton) {
      item->setText(0, Q(field->GetFullName()));
      continue;
    }
    item->setText(0, Q(n->GetExportValue()));
    QString name = Q(field->GetFullName());
    QTreeWidgetItem* parent = item->parent();
    bool underGroup = parent && Data(parent).value("type").toInt() == GroupItem;
    QTreeWidgetItem* group = FindFieldTreeItem(m_pTree, name);
    if (!group) {
      group = NewGroupItem(field);
      if (underGroup) {
        QTreeWidgetItem* page = parent->parent();
        page->insertChild(page->indexOfChild(parent) + 1, group);
      } else if (parent) {
        // A widget that was no radio button: its group takes its place.
        parent->insertChild(parent->indexOfChild(item), group);
      } else {
        m_pTree->addTopLevelItem(group);
      }
    }
    if (group == parent) continue;
    bool current = m_pTree->currentItem() == item;
    if (parent) {
      parent->removeChild(item);
      if (underGroup && parent->childCount() == 0) {
        if (QTreeWidgetItem* page = parent->parent()) page->removeChild(parent);
        delete parent;
      }
    }
    group->insertChild(FindInsertIndex(group, item), item);
    if (current) m_pTree->setCurrentItem(item);
  }
}

void VexoFieldsWidget::on_itemClicked(QTreeWidgetItem* item, int) {
  if (!item) return;
  QVariantMap data = Data(item);
  if (data.size() < 2) return;
  pdf_form_control* control = nullptr;
  int type = data.value("type").toInt();
  if (type == WidgetItem) {
    control = static_cast<pdf_form_control*>(data.value("value").value<void*>());
  } else if (type == GroupItem) {
    pdf_form_field* field = static_cast<pdf_form_field*>(data.value("value").value<void*>());
    if (!field || field->CountControls() == 0) return;
    control = field->GetControl(0);
  }
  SetSelectedControl(control);
  if (!control) return;
  CRF_Document* document = m_pReader ? m_pReader->GetCurrentDocument() : nullptr;
  CRF_InterForm* form = document ? RF_GetInterForm(document, 1) : nullptr;
  CRF_Widget* widget = form ? form->GetWidget(control) : nullptr;
  if (!widget) return;
  document->SetSelectedAnnot(widget);
  CRF_Page* page = widget->GetPage();
  int pageIndex = page ? page->GetPageIndex() : 0;
  pdf_rect rect = widget->GetRect();
  CRF_DocView* view = document->GetCurrentDocView();
  if (view) {
    pdf_rect visible = view->GetPageVisibleRect(pageIndex);
    bool inside = rect.left >= visible.left && rect.right <= visible.right &&
                  rect.bottom >= visible.bottom && rect.top <= visible.top;
    if (inside)
      document->UpdateAllViews(nullptr);
    else
      view->GotoPageView(pageIndex, rect.left, rect.top);
  }
  emit widgetClicked(control);
}
