/*
 * Shows the data definitions by table in a docked tree and binds one to designer fields on a
 * double-click. The search text takes effect when Return is pressed; the extension text is read
 * only at the double-click, where it shapes the new field name. A bind goes to the one selected
 * widget or, while the field-select tool is current, to the picked controls with a running number.
 * Both ways check for a name clash, rename, and only then apply the definition, because a rename
 * can hand back another control. The frame is then told which controls were replaced by which.
 */
#include "datadef_widget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTreeWidgetItem>

#include "designer_fields.h"
#include "field_property_widget.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/reader/rf_reader.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_interform.h"

namespace {

QString Q(const vx_wstring& text) { return RF_VXWS2QString(text.c_str()); }
vx_wstring W(const QString& text) { return RF_QString2VXWS(text); }

const char kFormParamsField[] = "_tabrix_params_";

// The name of the current tool decides between a single and a batch bind; no document or no tool
// means single.
bool FieldSelectToolActive(CRF_Document* document) {
  IRF_ToolHandler* tool = document ? document->GetCurrentToolHandler() : nullptr;
  return tool && tool->GetName() == "tool_field_select";
}

// A field of another kind already under the name (the first at or below
// it, as the form finds names).
bool KindClash(pdf_interactive_form* form, const vx_wstring& name, pdf_form_field* field) {
  // A field of the same kind is no clash: a text field may take the name of another text field,
  // but not that of a check box.
  pdf_form_field* other = form->GetField(0, name);
  return other && other != field && other->GetType() != field->GetType();
}

}  // namespace

VexoDataDefWidget::VexoDataDefWidget(CRF_Reader* reader, QWidget* parent)
    : QDockWidget(parent), m_pReader(reader) {
  setAllowedAreas(Qt::AllDockWidgetAreas);
  // Without features the panel can't be closed, moved or floated by the person.
  setFeatures(QDockWidget::NoDockWidgetFeatures);

  QWidget* title = new QWidget(this);
  // The style sheet below selects by this object name, so the grey stays on the bar and does not
  // spread to the label and edits in it.
  title->setObjectName("qv_dock_title_bar");
  title->setContentsMargins(4, 0, 4, 0);
  title->setFixedHeight(24);
  title->setStyleSheet("QWidget#qv_dock_title_bar{background:rgb(218, 218, 218);}");
  QHBoxLayout* bar = new QHBoxLayout(title);
  bar->setMargin(0);
  bar->setSpacing(0);
  QLabel* label = new QLabel(tr("Data Specification"), title);
  label->setTextFormat(Qt::PlainText);
  label->setFixedSize(100, 24);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  bar->addWidget(label);
  bar->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  m_pSearchEdit = new QLineEdit(title);
  m_pSearchEdit->setObjectName("fieldSearchLineEdit");
  m_pSearchEdit->setContentsMargins(4, 0, 4, 0);
  m_pSearchEdit->setFixedSize(160, 24);
  m_pSearchEdit->setPlaceholderText(tr("Please input search keys"));
  bar->addWidget(m_pSearchEdit);
  m_pExtentEdit = new QLineEdit(title);
  m_pExtentEdit->setObjectName("fieldExtentLineEdit");
  m_pExtentEdit->setFixedSize(160, 24);
  m_pExtentEdit->setPlaceholderText(tr("Please input field extension"));
  bar->addWidget(m_pExtentEdit);
  setTitleBarWidget(title);

  m_pTree = new CQV_TreeWidget(this);
  m_pTree->setObjectName("qv_config_tree");
  // A click in the tree leaves the keyboard focus where it was.
  m_pTree->setFocusPolicy(Qt::NoFocus);
  m_pTree->setColumnCount(2);
  m_pTree->setHeaderLabels({tr("Name"), tr("Chinese Name")});
  m_pTree->setColumnWidth(0, RFSA_AdaptWidth(120));
  setWidget(m_pTree);

  connect(m_pTree, &QTreeWidget::itemDoubleClicked, this,
          &VexoDataDefWidget::on_defTreeWidget_itemDoubleClicked);
  connect(m_pSearchEdit, &QLineEdit::returnPressed, this,
          &VexoDataDefWidget::on_fieldSearchLineEdit_returnPressed);
  connect(m_pExtentEdit, &QLineEdit::returnPressed, this,
          &VexoDataDefWidget::on_fieldExtentLineEdit_returnPressed);
}

VexoDataDefWidget::~VexoDataDefWidget() {}

void VexoDataDefWidget::LoadDefinitionsFromDocument(CRF_Document* document) {
  // The definitions come from the reader's configuration; the document only has to be there.
  CRF_DataSpecConfig* config = m_pReader ? m_pReader->GetDataSpecConfig() : nullptr;
  if (!document || !config) return;
  QString key = m_pSearchEdit->text();
  for (const std::wstring& table : config->m_TableNameArray) {
    auto names = config->m_TableDataSpecMap.find(table);
    if (names == config->m_TableDataSpecMap.end()) continue;
    QString tableName = QString::fromStdWString(table);
    auto caption = config->m_TableMap.find(table);
    QString tableCaption =
        caption == config->m_TableMap.end() ? QString() : QString::fromStdWString(caption->second);
    // The table's row is made with its first matching definition, so a table without a match
    // leaves no empty row.
    QTreeWidgetItem* tableItem = nullptr;
    for (const std::wstring& name : names->second) {
      CRF_DataSpec* def = config->GetDataSpec(name.c_str());
      if (!def) continue;
      QString defName = Q(def->m_Name), cnName = Q(def->m_CnName);
      // A hit on the table name shows all its definitions: the key "dm" lists everything in a
      // table DM. The table's caption is not searched.
      bool shown = key.isEmpty() || tableName.contains(key, Qt::CaseInsensitive) ||
                   defName.contains(key, Qt::CaseInsensitive) ||
                   cnName.contains(key, Qt::CaseInsensitive);
      if (!shown) continue;
      if (!tableItem) {
        tableItem = new QTreeWidgetItem(m_pTree);
        tableItem->setText(0, tableName);
        tableItem->setText(1, tableCaption);
      }
      QTreeWidgetItem* item = new QTreeWidgetItem(tableItem);
      item->setText(0, defName);
      item->setText(1, cnName);
      // The stored name marks a definition row and is the key for looking it up again; table rows
      // carry none.
      item->setData(0, Qt::UserRole, defName);
    }
  }
}

void VexoDataDefWidget::ReloadDefinitionsFromDocument(CRF_Document* document) {
  // Loading only appends, so the old rows have to go first.
  m_pTree->clear();
  LoadDefinitionsFromDocument(document);
}

void VexoDataDefWidget::on_fieldSearchLineEdit_returnPressed() {
  m_pSearchEdit->clearFocus();
  ReloadDefinitionsFromDocument(m_pReader ? m_pReader->GetCurrentDocument() : nullptr);
}

// Nothing is rebound here; the text waits for the next double-click.
void VexoDataDefWidget::on_fieldExtentLineEdit_returnPressed() { m_pExtentEdit->clearFocus(); }

// For a definition DM/SEX with table DM and field SEX, no extension gives "DM/SEX", "_A" gives
// "DM/SEX_A" and "V1" gives "DM/V1/SEX". In a batch "_5" gives the base "DM/SEX_" with *first 5,
// so the fields become DM/SEX_5, DM/SEX_6 and on. *first is 1 in the other cases.
QString VexoDataDefWidget::NewFieldName(const CRF_DataSpec* def, const QString& extension,
                                        bool batch, int* first) {
  *first = 1;
  QString name = Q(def->m_Name);
  if (extension.isEmpty()) return name;
  if (extension.startsWith(QLatin1Char('_'))) {
    if (batch) {
      bool ok = false;
      // Only a batch reads the rest as a start number; "_0" or a negative number starts at 1, and
      // text that is no number is appended as it stands.
      int n = extension.mid(1).toInt(&ok, 10);
      if (ok) {
        *first = n > 0 ? n : 1;
        return name + QLatin1Char('_');
      }
    }
    return name + extension;
  }
  // Without a table there is no place to put the extension between table and field, so it is
  // dropped.
  if (def->m_TableName.IsEmpty()) return name;
  return Q(def->m_TableName) + QLatin1Char('/') + extension + QLatin1Char('/') +
         Q(def->m_FieldName);
}

void VexoDataDefWidget::on_defTreeWidget_itemDoubleClicked(QTreeWidgetItem* item, int) {
  // Rows with children are tables; a double-click there just folds or unfolds them.
  if (!item || item->childCount() > 0) return;
  QVariant stored = item->data(0, Qt::UserRole);
  QString name = stored.toString();
  if (!stored.isValid() || name.isEmpty()) return;
  CRF_Document* document = m_pReader ? m_pReader->GetCurrentDocument() : nullptr;
  CRF_DataSpecConfig* config = m_pReader ? m_pReader->GetDataSpecConfig() : nullptr;
  if (!document || !config) return;
  CRF_DataSpec* def = config->GetDataSpec(W(name).c_str());
  if (!def) return;
  bool batch = FieldSelectToolActive(document);
  int first = 1;
  QString newName = NewFieldName(def, m_pExtentEdit->text(), batch, &first);
  // Asked before anything is changed, so a refusal leaves the document as it was.
  if (!RF_CanDesignDocument(document)) return;
  if (batch)
    BatchApplyDataSpec(document, def, nullptr, W(newName), first);
  else
    SingleApply(document, def, W(newName));
}

void VexoDataDefWidget::ShowTips(const QString& details) {
  // Kept before exec(), which returns only once the box is closed.
  m_LastTips = details;
  QMessageBox box(QMessageBox::Information, tr("Tips"), details, QMessageBox::Ok,
                  m_pReader ? m_pReader->GetMainWidget() : nullptr);
  // Field names come from the form and the server: never markup.
  box.setTextFormat(Qt::PlainText);
  RF_TranslateButtonText(&box, QMessageBox::Ok);
  box.exec();
}

void VexoDataDefWidget::SingleApply(CRF_Document* document, CRF_DataSpec* def,
                                    const vx_wstring& newName) {
  CRF_Annot* annot = document->GetSelectedAnnot();
  CRF_Widget* widget =
      annot && annot->GetType() == "Widget" ? dynamic_cast<CRF_Widget*>(annot) : nullptr;
  pdf_form_field* field = widget ? widget->GetFormField() : nullptr;
  CRF_InterForm* form = field ? RF_GetInterForm(document, 1) : nullptr;
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  if (!pdfForm) return;
  // Checked ahead of the rename, so that a clash changes nothing.
  if (KindClash(pdfForm, newName, field)) {
    ShowTips(tr("Field name exist and type mismatch"));
    return;
  }
  pdf_form_control* control = widget->GetFormControl();
  vx_array_tmpl<pdf_form_control*> olds, news;
  // The old control is noted now because the rename overwrites the variable with the control that
  // stands for the widget afterwards.
  olds.Add(control);
  QString error;
  if (!RF_RenameDesignerControl(form, control, newName, &error)) {
    ShowTips(error);
    return;
  }
  news.Add(control);
  // The widget is looked up again, as the control may be another one after the rename.
  CRF_Widget* renamed = form->GetWidget(control);
  if (!renamed) renamed = widget;
  RF_ApplyOptions options;
  options.kind = RF_APPLY_SINGLE;
  RF_ApplyDataSpecToWidget(m_pReader, document, renamed, def, options);
  vx_wstring formType, fillRule;
  int period = 0, sequence = 0;
  // The parameter field needs a default that parses. This runs after the definition was applied,
  // so a usable default from there wins; otherwise one is built from the first form class. A class
  // of type X with period 2 and sequence 0 gives
  // {"support_period":1,"support_sequence":0,"type":"X"}.
  if (newName == W(QString::fromLatin1(kFormParamsField)) &&
      !ParseFormParams_ByWidget(renamed, formType, period, sequence, fillRule)) {
    QList<QMap<QString, QVariant>> classes = m_pReader->GetFormClassList();
    if (!classes.isEmpty()) {
      ParseFormParams_ByUserData(classes.first(), formType, period, sequence, fillRule);
      QJsonObject params;
      params["type"] = Q(formType);
      params["support_period"] = period ? 1 : 0;
      params["support_sequence"] = sequence ? 1 : 0;
      renamed->SetWidgetDefaultValue(
          W(QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact))));
    }
  }
  document->SetModified(1, 1);
  if (document->m_pFrame) document->m_pFrame->UpdateControls(olds, news);
}

int VexoDataDefWidget::BatchApplyDataSpec(CRF_Document* document, CRF_DataSpec* def,
                                          CRF_LogicalScript* script, const vx_wstring& baseName,
                                          int first) {
  // Works only while the document is in control selection; returns 0 when nothing could be bound.
  if (!document || !def || !document->m_bControlSelection) return 0;
  // A copy is needed, since the selection it comes from is cleared before the controls are used.
  vx_array_tmpl<pdf_form_control*> picked;
  const vx_array_tmpl<pdf_form_control*>& selected = document->GetSelectedControls();
  for (int i = 0; i < selected.GetSize(); i++) picked.Add(selected[i]);
  document->ClearSelectedControls();
  document->UpdateAllViews(nullptr);
  CRF_InterForm* form = RF_GetInterForm(document, 1);
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  if (picked.GetSize() == 0 || !pdfForm) return 0;

  RF_ApplyOptions options;
  options.kind = RF_APPLY_BATCH;
  options.script = script;
  struct entry {
    pdf_form_control* control;
    vx_wstring newName;
  };
  // Names are fixed for the whole batch before the first rename, in the order of picking.
  std::vector<entry> entries;
  int number = first;
  bool firstSeen = false;
  for (int i = 0; i < picked.GetSize(); i++) {
    pdf_form_control* control = picked[i];
    pdf_form_field* field = control ? control->GetField() : nullptr;
    if (!field) continue;
    // The first control with a field sets the export value for the batch, if it is a check box or
    // radio button; it is read here, before its name changes.
    if (!firstSeen) {
      firstSeen = true;
      int kind = field->GetType();
      if (kind == pdf_form_field::CheckBox || kind == pdf_form_field::RadioButton) {
        options.hasExportValue = true;
        options.exportValue = control->GetExportValue();
      }
    }
    // With base "DM/SEX_" and first 3, three controls get DM/SEX_3, DM/SEX_4 and DM/SEX_5. A
    // control skipped later keeps its number reserved, so the others do not shift.
    entries.push_back({control, baseName + W(QString::number(number++))});
  }
  vx_array_tmpl<pdf_form_control*> olds, news;
  QStringList skipped;
  for (entry& e : entries) {
    pdf_form_field* field = e.control->GetField();
    if (!field) continue;
    // Judged against the form as the earlier renames of this batch left it.
    if (KindClash(pdfForm, e.newName, field)) {
      skipped << Q(field->GetFullName()) + QStringLiteral(" -> ") + Q(e.newName);
      continue;
    }
    pdf_form_control* control = e.control;
    QString error;
    if (!RF_RenameDesignerControl(form, control, e.newName, &error)) {
      skipped << error;
      continue;
    }
    // Both lists grow together, so the entries at one index belong to the same widget before and
    // after.
    olds.Add(e.control);
    news.Add(control);
    CRF_Widget* widget = form->GetWidget(control);
    if (widget) RF_ApplyDataSpecToWidget(m_pReader, document, widget, def, options);
  }
  // A batch in which every control was skipped leaves the document unmodified.
  if (olds.GetSize() > 0) {
    document->SetModified(1, 1);
    if (document->m_pFrame) document->m_pFrame->UpdateControls(olds, news);
  }
  if (!skipped.isEmpty())
    ShowTips(tr("Field name exist and type mismatch") + QLatin1Char('\n') +
             skipped.join(QLatin1Char('\n')));
  return olds.GetSize();
}
