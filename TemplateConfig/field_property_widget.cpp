/*
 * Builds a two-column dock panel that shows the properties of the selected form field and writes
 * edits back to the widget, the field or the form configuration. LoadDictsFromDocument binds the
 * panel to one document and creates the rows; after that, SetSelectedControl chooses which rows
 * are visible and fills them. User edits reach slots that first ask CanWrite, then compare with
 * the stored value, and mark the document modified only after a real change. The m_nLoading
 * counter is above zero while the panel fills its own editors, so that filling is not mistaken for
 * typing. Signature locks can also be edited by picking fields in the reader, a mode that
 * CommitPickedFields ends and stores.
 */
#include "field_property_widget.h"

#include <json/reader.h>
#include <json/value.h>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "field_editors.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_utility.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_reader.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_sigfield.h"

namespace {

// Permission bits the designer needs: modify the document, and modify
// annotations and form fields.
const unsigned int kDesignPermissionBits = 0x08 | 0x20;

// The position in this list is the number of quarter turns relative to the page, so index 3 stands
// for 270 degrees. The orientation slot multiplies the index by 90; reordering the entries would
// change what is written to widgets.
const char* const kOrientationEntries[] = {"0 degrees", "90 degrees", "180 degrees", "270 degrees"};
// The index selects the script in ShowScript and in the script editor's slot: 1 validate, 2 mouse
// up, 3 blur, and anything else calculate. Both switches have to change together with this list.
const char* const kScriptEntries[] = {"Calculate Script", "Validate Script", "Mouse Up Script",
                                      "Blur Script"};
// The index is cast to and from RF_PictureAspect, so the order here must follow that enum's
// values. AspectIndex and pictureAspectChanged also hold the count of five as a literal.
const char* const kAspectEntries[] = {"Fit to field", "Actual size", "Scale to field size",
                                      "Fit to field height", "Fit to field width"};
// Runs parallel to kLockActions: the combo index chosen from these texts is used directly as an
// index there. Indices 1 and 2 are the two kinds that carry a list of field names, and the lock
// slots test for exactly those numbers.
const char* const kLockEntries[] = {"Lock nothing", "Lock these fields",
                                    "Lock all fields except these", "Lock all fields"};
// Action names as stored in the signature lock. A stored action is looked up from index 1 onwards,
// which leaves index 0 as the result for a missing lock or an action not listed here.
const char* const kLockActions[] = {"", "Include", "Exclude", "All"};

// Q and W are the two directions of the text conversion between the document's wide strings and
// Qt's strings. Comparisons with stored values are mostly made after W, on the document's own
// type.
QString Q(const vx_wstring& text) { return RF_VXWS2QString(text.c_str()); }
vx_wstring W(const QString& text) { return RF_QString2VXWS(text); }

// Brings an angle into 0..359, negative ones included. C++ keeps the sign of the dividend in %, so
// -90 % 360 is -90; adding 360 gives 270, and the second % brings cases such as 90 + 360 = 450
// back to 90.
int Normalize360(int degrees) { return ((degrees % 360) + 360) % 360; }

// A widget without a page counts as lying on an unrotated page, so its own rotation is then shown
// and stored as it is.
int PageRotate(CRF_Widget* widget) {
  CRF_Page* page = widget->GetPage();
  return page ? CRF_Utility::GetPageRotate(page) : 0;
}

// Changes only the Text role, for all colour groups, on a copy of the widget's palette, so its
// other colours stay as they were.
void SetTextColour(QWidget* widget, Qt::GlobalColor colour) {
  QPalette palette = widget->palette();
  palette.setBrush(QPalette::All, QPalette::Text, QBrush(colour));
  widget->setPalette(palette);
}

// Lock names from the editor: parts between ";" as typed, empty ones
// dropped (an empty name locks nothing and cannot be picked).
void SplitLockNames(const QString& text, vx_objectarray_tmpl<vx_wstring>& names) {
  // Names are not trimmed: "A;;B; C" gives "A", "B" and " C" with its leading blank. The result is
  // appended to whatever the array already holds, so callers pass an empty one.
  for (const QString& part : text.split(QLatin1Char(';'), Qt::KeepEmptyParts)) {
    if (!part.isEmpty()) names.Add(W(part));
  }
}

// Counterpart of SplitLockNames for showing a stored list: the names "A" and "B" become "A;B", and
// an empty array becomes an empty text.
QString JoinNames(const vx_objectarray_tmpl<vx_wstring>& names) {
  QStringList parts;
  for (int i = 0; i < names.GetSize(); ++i) parts.append(Q(names[i]));
  return parts.join(QLatin1Char(';'));
}

// Form parameters read leniently: a member of another kind reads as empty
// or false rather than failing the whole object.
vx_wstring JsonText(const Json::Value& value) {
  if (value.isString()) return vx_wstring::FromUTF8(value.asCString());
  // A boolean is written out as a word, so a member stored as true compares equal to the text
  // "true" rather than to "1".
  if (value.isBool()) return value.asBool() ? L"true" : L"false";
  // Must come before the isDouble test, because jsoncpp answers true there for integers too. Whole
  // numbers are printed without a fraction; the unsigned branch is for values above the signed
  // 64-bit range.
  if (value.isIntegral()) {
    return vx_wstring::FromUTF8(
        (value.isInt64() ? std::to_string(value.asInt64()) : std::to_string(value.asUInt64()))
            .c_str());
  }
  // Seventeen significant digits are enough to identify a double exactly, at the price of longer
  // texts: 0.1 is rendered as 0.10000000000000001.
  if (value.isDouble()) {
    return vx_wstring::FromUTF8(QString::number(value.asDouble(), 'g', 17).toUtf8().constData());
  }
  return vx_wstring();
}

// Reduces a member to 0 or 1 so that flags can be compared directly. True, 1 and 0.5 all give 1; a
// missing member, null or a string, even the string "1", gives 0.
int JsonTruth(const Json::Value& value) {
  if (value.isBool()) return value.asBool() ? 1 : 0;
  if (value.isNumeric()) return value.asDouble() != 0 ? 1 : 0;
  return 0;
}

}  // namespace

// ------------------------------------------------------------ free functions

bool RF_CanDesignDocument(CRF_Document* document) {
  // Every condition has to hold: a document with a reader, the reader's own design permission, a
  // writable file and the document's permission bits. SetSelectedControl keeps the answer in
  // m_bEditable for the selected widget, while ChangePickFieldsStatus asks again.
  if (!document) return false;
  CRF_Reader* reader = CRF_Reader::From(document->GetReader());
  if (!reader || !reader->m_bDesignPermission) return false;
  if (document->IsFileReadOnly()) return false;
  // Comparing with the whole mask demands both bits. Permissions of 0x08 alone leave 0x08 after
  // the mask, which is not 0x28, so the answer is no; a plain non-zero test would let it pass.
  return (document->GetPermissions() & kDesignPermissionBits) == kDesignPermissionBits;
}

// Decides by two checks: the PDF field must be a Text field, and the type name that the form
// reports for it must be "text". A text field the form treats as a date or an integer therefore
// does not qualify. The handwriting value that the call also delivers is not used here.
bool RF_CanFieldHandwritingByField(CRF_Document* document, CRF_Widget* widget) {
  if (!document || !widget) return false;
  pdf_form_field* field = widget->GetFormField();
  CRF_InterForm* form = widget->GetInterForm();
  if (!field || !form || field->GetType() != pdf_form_field::Text) return false;
  vx_string type;
  int handwriting = 0;
  form->GetFieldValue(field, type, handwriting);
  return type == "text";
}

// Takes the handwriting state away from a widget whose field no longer qualifies for it, for
// example after its type became "date". It only ever switches the state off, and it does not mark
// the document as modified, which is left to the caller.
void RF_SyncFieldHandwritingState(CRF_Document* document, CRF_Widget* widget) {
  if (!document || !widget || !widget->IsFieldHandwriting()) return;
  if (!RF_CanFieldHandwritingByField(document, widget)) widget->SetFieldHandwriting(0);
}

// Reads the parameters from the JSON object kept in the widget's default value. Returns 0 for a
// null widget, an empty text, text that does not parse, or JSON that is not an object; the output
// arguments are then untouched, so callers must initialise them. On success all four are set, with
// empty or 0 for members that are missing.
int ParseFormParams_ByWidget(CRF_Widget* widget, vx_wstring& formType, int& supportPeriod,
                             int& supportSequence, vx_wstring& fillRule) {
  if (!widget) return 0;
  vx_wstring text = widget->GetWidgetDefaultValue();
  if (text.IsEmpty()) return 0;
  vx_string utf8 = text.UTF8Encode();
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  const char* begin = utf8.c_str();
  // The object test matters as much as the parse: a text such as 5 or [1] can parse, but looking
  // up a member by name is only valid in jsoncpp on an object or null.
  if (!reader->parse(begin, begin + utf8.GetLength(), &root, &errors) || !root.isObject()) return 0;
  formType = JsonText(root["type"]);
  supportPeriod = JsonTruth(root["support_period"]);
  supportSequence = JsonTruth(root["support_sequence"]);
  fillRule = JsonText(root["fill_rule"]);
  return 1;
}

// Reads the same four values from a form class of the reader's list, as kept in the item data of
// the form type combo. Flags follow QVariant's rules here, so the strings "0" and "false" give 0
// and a string such as "1" gives 1, unlike JsonTruth, which gives 0 for any string.
void ParseFormParams_ByUserData(const QMap<QString, QVariant>& entry, vx_wstring& formType,
                                int& supportPeriod, int& supportSequence, vx_wstring& fillRule) {
  formType = W(entry.value(QStringLiteral("type")).toString());
  supportPeriod = entry.value(QStringLiteral("support_period")).toBool() ? 1 : 0;
  supportSequence = entry.value(QStringLiteral("support_sequence")).toBool() ? 1 : 0;
  fillRule = W(entry.value(QStringLiteral("fill_rule")).toString());
}

namespace {

// A refused edit is said where the person looks: red text, the reason as
// the editor's tip, shown at once.
void ShowRefusal(QWidget* editor, const QString& reason) {
  // The tip is set even when the editor is not visible, so the reason can still be read later by
  // hovering. Only the immediate popup, placed at the editor's lower left corner, depends on
  // visibility.
  editor->setToolTip(reason);
  SetTextColour(editor, Qt::red);
  if (editor->isVisible())
    QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), reason, editor);
}

}  // namespace

// Tells whether the field accepts nothing but its own options. A list box does by nature; a combo
// box does unless its edit flag is set. Other kinds and a null field give false.
// on_defaultValue_TextChanged uses the answer to decide whether a typed text needs to match an
// option.
bool RF_IsClosedChoice(pdf_form_field* field) {
  // Bit 19 of a combo box's flags: the person may type a value of their own.
  const uint32_t kComboEdit = 0x40000;
  if (!field) return false;
  if (field->GetType() == pdf_form_field::ListBox) return true;
  return field->GetType() == pdf_form_field::ComboBox && !(field->GetFieldFlags() & kComboEdit);
}

// Compares position by position, so the order counts: "A;B" and "B;A" are different and lead to a
// new lock being stored. Two empty arrays are equal.
int RF_IsFieldLockArrayEqual(vx_objectarray_tmpl<vx_wstring>& a,
                             vx_objectarray_tmpl<vx_wstring>& b) {
  if (a.GetSize() != b.GetSize()) return 0;
  for (int i = 0; i < a.GetSize(); ++i) {
    if (a[i].Compare(b[i]) != 0) return 0;
  }
  return 1;
}

// ------------------------------------------------------------ frame

VexoFieldPropertyWidget::VexoFieldPropertyWidget(QWidget* parent)
    : QDockWidget(parent),
      m_pDocument(nullptr),
      m_pFormConfig(nullptr),
      m_pWidget(nullptr),
      m_pTable(nullptr),
      m_bEditable(false),
      m_nLoading(0),
      m_nShownOrientation(0),
      m_pExportNameEdit(nullptr),
      m_pAltNameEdit(nullptr),
      m_pTypeEdit(nullptr),
      m_pMaxLenEdit(nullptr),
      m_pFontSizeEdit(nullptr),
      m_pTabEdit(nullptr),
      m_pFillUrlEdit(nullptr),
      m_pDefaultValueEdit(nullptr),
      m_pOrientationCombo(nullptr),
      m_pAutoFillCombo(nullptr),
      m_pHideCheck(nullptr),
      m_pReadOnlyCheck(nullptr),
      m_pHandwritingCheck(nullptr),
      m_pRichTextCheck(nullptr),
      m_pCombCheck(nullptr),
      m_pFormTypeCombo(nullptr),
      m_pFillRuleEdit(nullptr),
      m_pOptionValueCombo(nullptr),
      m_pOptionsCombo(nullptr),
      m_pTermsCombo(nullptr),
      m_pScriptCombo(nullptr),
      m_pScriptEdit(nullptr),
      m_pPictureCheck(nullptr),
      m_pAspectCombo(nullptr),
      m_pDataCheck(nullptr),
      m_pFNSEdit(nullptr),
      m_pLockCombo(nullptr),
      m_pLockEdit(nullptr),
      m_pPickButton(nullptr) {
  // Only the frame and an empty table are made here. The property rows need a document and are
  // created by LoadDictsFromDocument, which is why the editor pointers start as null and many
  // methods test them.
  setAllowedAreas(Qt::AllDockWidgetAreas);
  // Without any dock features the user can neither close, move nor float the panel.
  setFeatures(QDockWidget::NoDockWidgetFeatures);
  QWidget* content = new QWidget(this);
  QHBoxLayout* layout = new QHBoxLayout(content);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 4, 0);
  m_pTable = new QTableWidget(content);
  // The object name is what the style sheet below selects on, so the background applies to this
  // table and not to widgets nested inside it. The two strings must stay the same.
  m_pTable->setObjectName(QStringLiteral("field_property_container"));
  m_pTable->setStyleSheet(
      QStringLiteral("QTableWidget#field_property_container{background:#f0f0f0;}"));
  m_pTable->setColumnCount(2);
  m_pTable->setColumnWidth(0, 100);
  m_pTable->horizontalHeader()->setVisible(false);
  // The value column takes the rest of the width, also before the first
  // resize of the panel reaches the table.
  m_pTable->horizontalHeader()->setStretchLastSection(true);
  m_pTable->verticalHeader()->setVisible(false);
  m_pTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(m_pTable);
  setWidget(content);

  setWindowTitle(tr("Field Setting"));
  QWidget* title = new QWidget(this);
  title->setObjectName(QStringLiteral("qv_dock_title_bar"));
  title->setStyleSheet(QStringLiteral("QWidget#qv_dock_title_bar{background:rgb(218, 218, 218);}"));
  title->setContentsMargins(4, 0, 4, 0);
  title->setFixedHeight(24);
  QHBoxLayout* titleLayout = new QHBoxLayout(title);
  titleLayout->setContentsMargins(0, 0, 0, 0);
  QLabel* label = new QLabel(tr("Field Setting"), title);
  // A label guesses between plain and rich text by default; fixing the format shows a translated
  // title literally.
  label->setTextFormat(Qt::PlainText);
  label->setFixedSize(60, 24);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  titleLayout->addWidget(label);
  titleLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  setTitleBarWidget(title);
}

VexoFieldPropertyWidget::~VexoFieldPropertyWidget() {}

// Null until a document has been bound, and possibly null afterwards as well, so callers check the
// result each time they use it.
CRF_Reader* VexoFieldPropertyWidget::Reader() const {
  return m_pDocument ? CRF_Reader::From(m_pDocument->GetReader()) : nullptr;
}

pdf_form_field* VexoFieldPropertyWidget::CurrentField() const {
  return m_pWidget ? m_pWidget->GetFormField() : nullptr;
}

int VexoFieldPropertyWidget::CurrentKind() const {
  pdf_form_field* field = CurrentField();
  return field ? field->GetType() : pdf_form_field::Unknown;
}

// The common gate of the slots that store a value. It fails while no field is selected, while the
// document may not be designed, and while m_nLoading is above zero because code is filling the
// editors. A new slot that writes without asking it would store values merely by selecting a
// field.
bool VexoFieldPropertyWidget::CanWrite() const {
  return m_pDocument && m_pWidget && CurrentField() && m_bEditable && m_nLoading == 0;
}

// Uses m_pDocument without a test. Callers must have passed CanWrite, or have obtained a reader
// through the document, before they get here.
void VexoFieldPropertyWidget::MarkModified() { m_pDocument->SetModified(1, 1); }

// Returns the widget in the value column. For grouped rows such as the check boxes or the
// signature lock this is the container, not one of the controls inside it.
QWidget* VexoFieldPropertyWidget::GetPropertyEditor(PropertyItem item) const {
  int row = GetPropertyRow(item);
  return row < 0 ? nullptr : m_pTable->cellWidget(row, 1);
}

// A row that was never built counts as hidden, the same answer as for one that exists but is not
// shown.
bool VexoFieldPropertyWidget::IsPropertyHidden(PropertyItem item) const {
  int row = GetPropertyRow(item);
  return row < 0 || m_pTable->isRowHidden(row);
}

// The shortcut gets the key first. A handled key is accepted and goes no further; everything else
// takes the normal dock widget path.
void VexoFieldPropertyWidget::keyPressEvent(QKeyEvent* event) {
  if (HandleShotcutKey(event->key(), event->modifiers(), event->text())) {
    event->accept();
    return;
  }
  QDockWidget::keyPressEvent(event);
}

void VexoFieldPropertyWidget::keyReleaseEvent(QKeyEvent* event) {
  QDockWidget::keyReleaseEvent(event);
}

void VexoFieldPropertyWidget::resizeEvent(QResizeEvent* event) {
  QDockWidget::resizeEvent(event);
  // Keeps the value column at the table's width less 102, just over the 100 of the label column: a
  // table 400 wide gets a value column of 298. The table test covers a resize that arrives before
  // the constructor has created it.
  if (m_pTable) m_pTable->setColumnWidth(1, m_pTable->width() - 102);
}

// ------------------------------------------------------------ building

void VexoFieldPropertyWidget::AppendRow(PropertyItem item, const char* label, QWidget* editor,
                                        int height) {
  // Rows are only ever appended, so the number stored in m_RowMap stays valid. Later lookups go
  // through that map and not through fixed numbers, because a control whose initialisation is
  // skipped moves all following rows up by one.
  int row = m_pTable->rowCount();
  m_pTable->insertRow(row);
  // The callers pass the label marked with QT_TR_NOOP, which only registers it for translation;
  // the actual lookup happens here.
  QTableWidgetItem* name = new QTableWidgetItem(tr(label));
  name->setFlags(name->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEditable));
  name->setData(Qt::BackgroundRole, QBrush(QColor(0xf0, 0xf0, 0xf0)));
  m_pTable->setItem(row, 0, name);
  m_pTable->setItem(row, 1, new QTableWidgetItem());
  // The table takes ownership of the editor with this call.
  m_pTable->setCellWidget(row, 1, editor);
  m_pTable->setRowHeight(row, height);
  m_RowMap.insert(item, row);
}

// Puts check boxes side by side in one cell. They are created without a parent, and ownership
// passes to the group here; the expanding spacer at the end keeps them packed to the left.
QWidget* VexoFieldPropertyWidget::MakeCheckGroup(const QList<QCheckBox*>& boxes) {
  QWidget* group = new QWidget(this);
  QHBoxLayout* layout = new QHBoxLayout(group);
  layout->setContentsMargins(8, 0, 0, 0);
  layout->setSpacing(16);
  for (QCheckBox* box : boxes) {
    box->setParent(group);
    box->setFixedHeight(32);
    box->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
  }
  layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  return group;
}

void VexoFieldPropertyWidget::LoadDictsFromDocument(CRF_Document* document) {
  // The rows are built once: after a first success m_pDocument is set and every later call returns
  // here. If the form or its configuration is missing, nothing has been stored yet, so a later
  // call can still succeed.
  if (!document || m_pDocument) return;
  CRF_InterForm* form = RF_GetInterForm(document, 1);
  CRF_FormConfig* config = form ? form->GetFormConfig() : nullptr;
  if (!config) return;
  // Both members have to be set before the init calls, since several of these read the reader, the
  // data specification or the dictionary names through m_pDocument.
  m_pDocument = document;
  m_pFormConfig = config;
  // The order of the init calls is the order of the rows in the panel.
  initExportNameControl();
  initAltNameControl();
  initTypeControl();
  initMaxLenControl();
  initFontSizeControl();
  initCommonPropertyControl();
  initTextPropertyControl();
  initOrientationControl();
  initFormTypeControl();
  initFillRuleControl();
  initOptionValueControl();
  initDefaultValueControl();
  initAutoFillControl();
  initOptionsControl();
  initTermsControl();
  initJavaScriptControl();
  initTabControl();
  initFillUrlControl();
  initPictureControl();
  initDataControl();
  initSignatureLockControl();
  // No field is selected yet, so the panel starts empty and greyed. m_pWidget is null at this
  // point, which the handwriting test inside tolerates.
  SetPropertyWidgetEnable(false, false);
}

// Refills the three lists whose entries come from the document or the reader. Each loader keeps
// the text currently shown, so a reload does not lose what is in the box. The argument is ignored;
// the bound document is used.
void VexoFieldPropertyWidget::ReloadDictsFromDocument(CRF_Document*) {
  LoadAutoFillItem();
  LoadOptionsItem();
  LoadTermsItem();
}

static FieldLineEdit* NewLineEdit(QWidget* parent) {
  FieldLineEdit* edit = new FieldLineEdit(parent);
  edit->setObjectName(QStringLiteral("fieldedit"));
  return edit;
}

static FieldTextEdit* NewTextEdit(QWidget* parent) {
  FieldTextEdit* edit = new FieldTextEdit(parent);
  edit->setObjectName(QStringLiteral("fieldtextedit"));
  return edit;
}

// Creates the single-choice boxes of the panel. Editable ones allow texts outside the list, while
// the others, such as the script, aspect and lock boxes, limit the user to the entries.
static FieldCombox* NewCombo(QWidget* parent, bool editable) {
  FieldCombox* combo = new FieldCombox(true, parent);
  combo->setObjectName(QStringLiteral("fieldcombox"));
  combo->setEditable(editable);
  return combo;
}

// A box that shows but does not take typing looks like one: greyed, out of
// the tab order, and its tip says where the value comes from.
static void ShowAsReadOnly(FieldLineEdit* edit, const QString& tip) {
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::NoFocus);
  edit->setToolTip(tip);
  edit->setStyleSheet(QStringLiteral("QLineEdit { background: #ececec; color: #5f5f5f; }"));
}

void VexoFieldPropertyWidget::initExportNameControl() {
  m_pExportNameEdit = NewLineEdit(this);
  ShowAsReadOnly(m_pExportNameEdit,
                 tr("Read-only: the export name follows the field's name. Rename the field "
                    "(Field Replace) to change it."));
  connect(m_pExportNameEdit, &FieldLineEdit::FieldTextChanged, this,
          &VexoFieldPropertyWidget::saveFieldConfig);
  AppendRow(ExportNameItem, QT_TR_NOOP("Export Name"), m_pExportNameEdit, 32);
}

void VexoFieldPropertyWidget::initAltNameControl() {
  m_pAltNameEdit = NewLineEdit(this);
  // The editors hand over themselves and their text. Slots that serve one editor ignore the
  // sender; saveFieldConfig, which serves several, needs it to tell them apart.
  connect(m_pAltNameEdit, &FieldLineEdit::FieldTextChanged, this,
          &VexoFieldPropertyWidget::on_altName_TextChanged);
  AppendRow(AltNameItem, QT_TR_NOOP("Alternate Name"), m_pAltNameEdit, 32);
}

void VexoFieldPropertyWidget::initTypeControl() {
  m_pTypeEdit = NewLineEdit(this);
  ShowAsReadOnly(m_pTypeEdit, tr("Read-only: the kind of the field."));
  AppendRow(TypeItem, QT_TR_NOOP("Type"), m_pTypeEdit, 32);
}

void VexoFieldPropertyWidget::initMaxLenControl() {
  m_pMaxLenEdit = NewLineEdit(this);
  connect(m_pMaxLenEdit, &FieldLineEdit::FieldTextChanged, this,
          &VexoFieldPropertyWidget::on_maxLen_TextChanged);
  AppendRow(MaxLenItem, QT_TR_NOOP("Field Length"), m_pMaxLenEdit, 32);
}

void VexoFieldPropertyWidget::initFontSizeControl() {
  m_pFontSizeEdit = NewLineEdit(this);
  connect(m_pFontSizeEdit, &FieldLineEdit::FieldTextChanged, this,
          &VexoFieldPropertyWidget::on_fontSize_TextChanged);
  AppendRow(FontSizeItem, QT_TR_NOOP("Font Size"), m_pFontSizeEdit, 32);
}

void VexoFieldPropertyWidget::initCommonPropertyControl() {
  m_pHideCheck = new QCheckBox(tr("Hidden"));
  m_pHideCheck->setObjectName(QStringLiteral("hideCheckBox"));
  m_pReadOnlyCheck = new QCheckBox(tr("ReadOnly"));
  m_pReadOnlyCheck->setObjectName(QStringLiteral("readOnlyCheckBox"));
  m_pHandwritingCheck = new QCheckBox(tr("Handwriting"));
  m_pHandwritingCheck->setObjectName(QStringLiteral("handwritingCheckBox"));
  QWidget* group = MakeCheckGroup({m_pHideCheck, m_pReadOnlyCheck, m_pHandwritingCheck});
  connect(m_pHideCheck, &QCheckBox::stateChanged, this,
          &VexoFieldPropertyWidget::on_hideCheckBox_stateChanged);
  connect(m_pReadOnlyCheck, &QCheckBox::stateChanged, this,
          &VexoFieldPropertyWidget::on_readOnlyCheckBox_stateChanged);
  connect(m_pHandwritingCheck, &QCheckBox::stateChanged, this,
          &VexoFieldPropertyWidget::on_handwritingCheckBox_stateChanged);
  AppendRow(CommonPropertyItem, QT_TR_NOOP("Common Property"), group, 32);
}

void VexoFieldPropertyWidget::initTextPropertyControl() {
  m_pRichTextCheck = new QCheckBox(tr("Allow RTF format"));
  m_pRichTextCheck->setObjectName(QStringLiteral("allowRichTextCheckBox"));
  m_pCombCheck = new QCheckBox(tr("Comb"));
  m_pCombCheck->setObjectName(QStringLiteral("combCheckBox"));
  QWidget* group = MakeCheckGroup({m_pRichTextCheck, m_pCombCheck});
  connect(m_pRichTextCheck, &QCheckBox::stateChanged, this,
          &VexoFieldPropertyWidget::on_allowRichTextCheckBox_stateChanged);
  connect(m_pCombCheck, &QCheckBox::stateChanged, this,
          &VexoFieldPropertyWidget::on_combCheckBox_stateChanged);
  AppendRow(TextPropertyItem, QT_TR_NOOP("Text Property"), group, 32);
}

void VexoFieldPropertyWidget::initOrientationControl() {
  m_pOrientationCombo = NewCombo(this, true);
  m_pOrientationCombo->setFixedHeight(32);
  m_pOrientationCombo->setInsertPolicy(QComboBox::NoInsert);
  // The entries go in before the slot is connected. Adding the first item to an empty combo box
  // makes it the current one, and this order keeps that change from reaching the slot.
  for (const char* entry : kOrientationEntries) m_pOrientationCombo->addItem(tr(entry));
  connect(m_pOrientationCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &VexoFieldPropertyWidget::on_orientationComboBox_currentIndexChanged);
  AppendRow(OrientationItem, QT_TR_NOOP("Orientation"), m_pOrientationCombo, 33);
}

void VexoFieldPropertyWidget::initFormTypeControl() {
  CRF_Reader* reader = Reader();
  // Without a reader there are no classes to offer, so the combo stays null and the row is left
  // out. Code using the combo has to allow for that.
  if (!reader) return;
  m_pFormTypeCombo = NewCombo(this, true);
  m_pFormTypeCombo->setFixedHeight(32);
  m_pFormTypeCombo->setInsertPolicy(QComboBox::NoInsert);
  for (const QMap<QString, QVariant>& cls : reader->GetFormClassList()) {
    if (cls.isEmpty()) continue;
    // The complete class map travels with the entry as item data. The slot reads type, flags and
    // fill rule from it, so the visible name is never parsed.
    m_pFormTypeCombo->addItem(cls.value(QStringLiteral("name")).toString(), QVariant(cls));
  }
  connect(m_pFormTypeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &VexoFieldPropertyWidget::on_formTypeComboBox_currentIndexChanged);
  AppendRow(FormTypeItem, QT_TR_NOOP("Form type"), m_pFormTypeCombo, 33);
  setPropertyHidden(FormTypeItem, true);
}

void VexoFieldPropertyWidget::initFillRuleControl() {
  m_pFillRuleEdit = NewTextEdit(this);
  connect(m_pFillRuleEdit, &FieldTextEdit::FieldTextChanged, this,
          &VexoFieldPropertyWidget::on_fillRule_TextChanged);
  AppendRow(FillRuleItem, QT_TR_NOOP("Fill rule"), m_pFillRuleEdit, 96);
  setPropertyHidden(FillRuleItem, true);
}

void VexoFieldPropertyWidget::initOptionValueControl() {
  m_pOptionValueCombo = NewCombo(this, true);
  m_pOptionValueCombo->setFixedHeight(32);
  // Without a completer, typing stays exactly as entered and is not extended to a longer entry
  // that happens to begin the same way.
  m_pOptionValueCombo->setCompleter(nullptr);
  // A new text confirmed with Enter joins the list as a last entry without
  // a code; committing it applies the empty code.
  m_pOptionValueCombo->setInsertPolicy(QComboBox::InsertAtBottom);
  connect(m_pOptionValueCombo, &FieldCombox::FieldTextChanged, this,
          &VexoFieldPropertyWidget::on_optionValueComboBox_textChanged);
  AppendRow(OptionValueItem, QT_TR_NOOP("Option Value"), m_pOptionValueCombo, 32);
}

void VexoFieldPropertyWidget::initDefaultValueControl() {
  m_pDefaultValueEdit = NewTextEdit(this);
  connect(m_pDefaultValueEdit, &FieldTextEdit::FieldTextChanged, this,
          &VexoFieldPropertyWidget::on_defaultValue_TextChanged);
  AppendRow(DefaultValueItem, QT_TR_NOOP("Default Value"), m_pDefaultValueEdit, 96);
}

void VexoFieldPropertyWidget::initAutoFillControl() {
  m_pAutoFillCombo = NewCombo(this, true);
  connect(m_pAutoFillCombo, &FieldCombox::FieldTextChanged, this,
          &VexoFieldPropertyWidget::saveFieldConfig);
  LoadAutoFillItem();
  AppendRow(AutoFillItem, QT_TR_NOOP("AutoFill"), m_pAutoFillCombo, 32);
}

void VexoFieldPropertyWidget::initOptionsControl() {
  m_pOptionsCombo = NewCombo(this, true);
  m_pOptionsCombo->setInsertPolicy(QComboBox::NoInsert);
  connect(m_pOptionsCombo, &FieldCombox::FieldTextChanged, this,
          &VexoFieldPropertyWidget::saveFieldConfig);
  // Two signals with separate jobs: FieldTextChanged leads to storing the value, editTextChanged
  // follows every change of the text and only adjusts the colour.
  connect(m_pOptionsCombo, &QComboBox::editTextChanged, this,
          &VexoFieldPropertyWidget::OptionsTextChange);
  LoadOptionsItem();
  AppendRow(OptionsItem, QT_TR_NOOP("Options"), m_pOptionsCombo, 32);
}

void VexoFieldPropertyWidget::initTermsControl() {
  m_pTermsCombo = new FieldCheckCombox(true, this);
  m_pTermsCombo->setObjectName(QStringLiteral("fieldcombox"));
  m_pTermsCombo->setEditable(true);
  m_pTermsCombo->setInsertPolicy(QComboBox::NoInsert);
  connect(m_pTermsCombo, &FieldCheckCombox::FieldTextChanged, this,
          &VexoFieldPropertyWidget::saveFieldConfig);
  connect(m_pTermsCombo, &QComboBox::editTextChanged, this,
          &VexoFieldPropertyWidget::termsTextChange);
  LoadTermsItem();
  AppendRow(TermsItem, QT_TR_NOOP("Terms"), m_pTermsCombo, 32);
}

void VexoFieldPropertyWidget::initJavaScriptControl() {
  QWidget* group = new QWidget(this);
  QVBoxLayout* layout = new QVBoxLayout(group);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  // One editor serves four scripts, and this combo tells which one it currently shows. The row
  // height of 129 is the sum of the combo (32), the spacing (1) and the editor (96), so a change
  // to one of them has to be carried into AppendRow.
  m_pScriptCombo = NewCombo(group, false);
  m_pScriptCombo->setInsertPolicy(QComboBox::NoInsert);
  m_pScriptCombo->setFixedHeight(32);
  for (const char* entry : kScriptEntries) m_pScriptCombo->addItem(tr(entry));
  m_pScriptEdit = NewTextEdit(group);
  m_pScriptEdit->setFixedHeight(96);
  layout->addWidget(m_pScriptCombo);
  layout->addWidget(m_pScriptEdit);
  connect(m_pScriptCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &VexoFieldPropertyWidget::on_javaScriptComboBox_currentIndexChanged);
  connect(m_pScriptEdit, &FieldTextEdit::FieldTextChanged, this,
          &VexoFieldPropertyWidget::on_javaScriptTextEdit_textChanged);
  AppendRow(JavaScriptItem, QT_TR_NOOP("JavaScript Setting"), group, 129);
}

void VexoFieldPropertyWidget::initTabControl() {
  m_pTabEdit = NewLineEdit(this);
  connect(m_pTabEdit, &FieldLineEdit::FieldTextChanged, this,
          &VexoFieldPropertyWidget::on_tab_TextChanged);
  AppendRow(TabFieldItem, QT_TR_NOOP("Tab Field"), m_pTabEdit, 32);
}

void VexoFieldPropertyWidget::initFillUrlControl() {
  m_pFillUrlEdit = NewLineEdit(this);
  connect(m_pFillUrlEdit, &FieldLineEdit::FieldTextChanged, this,
          &VexoFieldPropertyWidget::saveFieldConfig);
  AppendRow(FillUrlItem, QT_TR_NOOP("Fill Url"), m_pFillUrlEdit, 32);
}

void VexoFieldPropertyWidget::initPictureControl() {
  QWidget* group = new QWidget(this);
  QVBoxLayout* layout = new QVBoxLayout(group);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_pPictureCheck = new QCheckBox(tr("Set to picture field."), group);
  m_pPictureCheck->setObjectName(QStringLiteral("pictureCheckBox"));
  m_pPictureCheck->setFixedHeight(32);
  m_pPictureCheck->setContentsMargins(0, 0, 0, 0);
  // The combo holds the scaling of the picture and is only usable while the check box above it is
  // on; setPictureValue and pictureStateChanged keep the two in step.
  m_pAspectCombo = NewCombo(group, false);
  m_pAspectCombo->setInsertPolicy(QComboBox::NoInsert);
  m_pAspectCombo->setFixedHeight(32);
  m_pAspectCombo->setContentsMargins(0, 0, 0, 0);
  for (const char* entry : kAspectEntries) m_pAspectCombo->addItem(tr(entry));
  layout->addWidget(m_pPictureCheck);
  layout->addWidget(m_pAspectCombo);
  connect(m_pPictureCheck, &QCheckBox::stateChanged, this,
          &VexoFieldPropertyWidget::pictureStateChanged);
  connect(m_pAspectCombo, &FieldCombox::FieldTextChanged, this,
          &VexoFieldPropertyWidget::pictureAspectChanged);
  AppendRow(PictureItem, QT_TR_NOOP("Picture Field"), group, 64);
}

void VexoFieldPropertyWidget::initDataControl() {
  QWidget* group = new QWidget(this);
  QVBoxLayout* layout = new QVBoxLayout(group);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_pDataCheck = new QCheckBox(tr("Set to data field."), group);
  m_pDataCheck->setObjectName(QStringLiteral("dataCheckBox"));
  m_pDataCheck->setFixedHeight(32);
  m_pDataCheck->setContentsMargins(0, 0, 0, 0);
  // Belongs to the check box in the same way as the aspect combo belongs to the picture one:
  // setDataValue and dataStateChanged enable it only for a data field.
  m_pFNSEdit = NewLineEdit(group);
  m_pFNSEdit->setFixedHeight(32);
  m_pFNSEdit->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pDataCheck);
  layout->addWidget(m_pFNSEdit);
  connect(m_pDataCheck, &QCheckBox::stateChanged, this, &VexoFieldPropertyWidget::dataStateChanged);
  connect(m_pFNSEdit, &FieldLineEdit::FieldTextChanged, this,
          &VexoFieldPropertyWidget::dataFNSChanged);
  AppendRow(DataItem, QT_TR_NOOP("Data Field"), group, 64);
}

void VexoFieldPropertyWidget::initSignatureLockControl() {
  QWidget* group = new QWidget(this);
  QVBoxLayout* layout = new QVBoxLayout(group);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  m_pLockCombo = NewCombo(group, false);
  m_pLockCombo->setInsertPolicy(QComboBox::NoInsert);
  m_pLockCombo->setFixedHeight(32);
  for (const char* entry : kLockEntries) m_pLockCombo->addItem(tr(entry));
  m_pLockEdit = NewTextEdit(group);
  // The fixed heights 32, 224 and 48 plus two gaps of 1 come to 306, which just fits the row
  // height of 307 passed to AppendRow.
  m_pLockEdit->setFixedHeight(224);
  QWidget* bar = new QWidget(group);
  bar->setFixedHeight(48);
  bar->setStyleSheet(QStringLiteral("background-color:#F0F0F0;"));
  QHBoxLayout* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(4, 0, 4, 0);
  barLayout->setSpacing(8);
  QLabel* hint = new QLabel(QStringLiteral("Ctrl+Q: ") + tr("Lock these fields"), bar);
  hint->setTextFormat(Qt::PlainText);
  barLayout->addWidget(hint);
  barLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  m_pPickButton = new QPushButton(bar);
  m_pPickButton->setObjectName(QStringLiteral("signatureLockPushButton"));
  m_pPickButton->setIcon(QIcon(QStringLiteral(":/TemplateConfig/Resources/PickField.png")));
  m_pPickButton->setIconSize(QSize(32, 32));
  // A checkable button flips its state by itself on a click, before the slot runs. That is why the
  // slot sets the state explicitly on each of its paths, to show whether picking is really on.
  m_pPickButton->setCheckable(true);
  m_pPickButton->setChecked(false);
  m_pPickButton->setFixedHeight(38);
  m_pPickButton->setFixedWidth(100);
  barLayout->addWidget(m_pPickButton);
  layout->addWidget(m_pLockCombo);
  layout->addWidget(m_pLockEdit);
  layout->addWidget(bar);
  connect(m_pLockCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &VexoFieldPropertyWidget::on_signatureLockComboBox_currentIndexChanged);
  connect(m_pLockEdit, &FieldTextEdit::FieldTextChanged, this,
          &VexoFieldPropertyWidget::on_signatureLockTextEdit_textChanged);
  connect(m_pPickButton, &QPushButton::clicked, this,
          &VexoFieldPropertyWidget::on_signatureLockPushButton_clicked);
  AppendRow(SignatureLockItem, QT_TR_NOOP("Signature Lock"), group, 307);
}

void VexoFieldPropertyWidget::LoadAutoFillItem() {
  if (!m_pAutoFillCombo) return;
  // Clearing an editable combo also empties its edit text, so the text is put aside and restored
  // after the list has been rebuilt.
  QString kept = m_pAutoFillCombo->currentText();
  m_pAutoFillCombo->clear();
  m_pAutoFillCombo->addItem(QStringLiteral("@user"));
  m_pAutoFillCombo->addItem(QStringLiteral("@currentDate"));
  m_pAutoFillCombo->addItem(QStringLiteral("@currentTime"));
  CRF_Reader* reader = Reader();
  CRF_DataSpecConfig* config = reader ? reader->GetDataSpecConfig() : nullptr;
  if (config) {
    // Names listed under this key are added behind the three fixed entries, each with a leading
    // "@"; a name SITE would appear as "@SITE". Without a reader, a configuration or the key, only
    // the fixed entries are offered.
    auto it = config->m_TableDataSpecMap.find(L"_SYS_VAR_");
    if (it != config->m_TableDataSpecMap.end()) {
      for (const std::wstring& name : it->second)
        m_pAutoFillCombo->addItem(QStringLiteral("@") + QString::fromStdWString(name));
    }
  }
  m_pAutoFillCombo->setEditText(kept);
}

void VexoFieldPropertyWidget::LoadOptionsItem() {
  if (!m_pOptionsCombo || !m_pDocument) return;
  QString kept = m_pOptionsCombo->currentText();
  // Rebuilds the list from the dictionary names of the form configuration, leaving out empty ones.
  // The stored text is shown again even if it is no longer among the names; OptionsTextChange then
  // colours it.
  m_pOptionsCombo->clear();
  vx_objectarray_tmpl<vx_wstring> names;
  if (CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1))
    form->GetAllDictNamesFromFormConfig(names);
  for (int i = 0; i < names.GetSize(); ++i) {
    if (!names[i].IsEmpty()) m_pOptionsCombo->addItem(Q(names[i]));
  }
  m_pOptionsCombo->setEditText(kept);
}

void VexoFieldPropertyWidget::LoadTermsItem() {
  if (!m_pTermsCombo || !m_pDocument) return;
  QString kept = m_pTermsCombo->currentText();
  QListWidget* list = m_pTermsCombo->GetListWidget();
  list->clear();
  vx_objectarray_tmpl<vx_wstring> names;
  if (CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1))
    form->GetAllDictNamesFromFormConfig(names);
  for (int i = 0; i < names.GetSize(); ++i) {
    if (names[i].IsEmpty()) continue;
    QListWidgetItem* item = new QListWidgetItem(list);
    // Stores the position in the full name array, not in the visible list. With the names "A", ""
    // and "B" the two items carry 0 and 2, because the empty one is skipped without renumbering.
    item->setData(Qt::UserRole, i);
    QCheckBox* box = new QCheckBox(Q(names[i]), list);
    list->setItemWidget(item, box);
    // The boxes sit inside list items as widgets, so the combo learns about a tick only through
    // this connection. It has to be made anew for every box on each reload.
    connect(box, &QCheckBox::stateChanged, m_pTermsCombo, &FieldCheckCombox::stateChanged);
  }
  m_pTermsCombo->setEditText(kept);
}

// ------------------------------------------------------------ enabling and rows

void VexoFieldPropertyWidget::SetPropertyWidgetEnable(bool enabled, bool editable) {
  // These two stay read-only whatever the flags say; their texts are derived from the field and
  // only displayed.
  for (FieldLineEdit* edit : {m_pExportNameEdit, m_pTypeEdit}) {
    if (!edit) continue;
    edit->setReadOnly(true);
    edit->clear();
  }
  for (FieldLineEdit* edit :
       {m_pAltNameEdit, m_pMaxLenEdit, m_pFontSizeEdit, m_pTabEdit, m_pFillUrlEdit}) {
    if (!edit) continue;
    edit->clear();
    edit->setReadOnly(!editable);
  }
  for (FieldTextEdit* edit : {m_pDefaultValueEdit, m_pFillRuleEdit}) {
    if (!edit) continue;
    edit->clear();
    edit->setReadOnly(!editable);
  }
  // A refusal belongs to the field it was said of.
  if (m_pDefaultValueEdit) {
    m_pDefaultValueEdit->setToolTip(QString());
    SetComboTextColour(m_pDefaultValueEdit, false);
  }
  for (QCheckBox* box : {m_pHideCheck, m_pReadOnlyCheck, m_pRichTextCheck, m_pCombCheck}) {
    if (box) box->setEnabled(editable);
  }
  for (FieldCombox* combo : {m_pOrientationCombo, m_pFormTypeCombo, m_pOptionValueCombo,
                             m_pAutoFillCombo, m_pOptionsCombo}) {
    if (!combo) continue;
    combo->setEnabled(editable);
    // Removes the shown text but keeps the entries, which do not depend on the selected field for
    // most of these boxes.
    combo->clearEditText();
  }
  if (m_pTermsCombo) {
    m_pTermsCombo->setEnabled(editable);
    m_pTermsCombo->clearEditText();
  }
  // Editing rights are not enough for this box: the field also has to be one that can take
  // handwriting.
  if (m_pHandwritingCheck)
    m_pHandwritingCheck->setEnabled(editable &&
                                    RF_CanFieldHandwritingByField(m_pDocument, m_pWidget));
  // The controls are of different classes, so the list type has to be spelled out; the compiler
  // could not deduce a common pointer type from them.
  for (QWidget* control :
       std::initializer_list<QWidget*>{m_pScriptCombo, m_pPictureCheck, m_pAspectCombo,
                                       m_pDataCheck, m_pLockCombo, m_pPickButton}) {
    if (control) control->setEnabled(editable);
  }
  if (m_pScriptEdit) m_pScriptEdit->setReadOnly(!editable);
  if (m_pFNSEdit) m_pFNSEdit->setReadOnly(!editable);
  if (m_pLockEdit) m_pLockEdit->setReadOnly(!editable);
  m_pTable->clearSelection();
  m_pTable->setEnabled(enabled);
}

// Asking for a row that was never built does nothing, so callers need not know which controls were
// created.
void VexoFieldPropertyWidget::setPropertyHidden(PropertyItem item, bool hidden) {
  int row = GetPropertyRow(item);
  if (row >= 0) m_pTable->setRowHidden(row, hidden);
}

// Puts a text into a simple one-editor row and takes the focus from it. Rows with several
// controls, the orientation and the option value fall to the default case and are ignored; they
// have their own setters. If the row is missing or holds another kind of editor, the cast gives
// null and nothing happens.
void VexoFieldPropertyWidget::setPropertyValue(PropertyItem item, QString text) {
  QWidget* editor = nullptr;
  switch (item) {
    case ExportNameItem:
    case AltNameItem:
    case TypeItem:
    case MaxLenItem:
    case FontSizeItem:
    case TabFieldItem:
    case FillUrlItem: {
      FieldLineEdit* edit = qobject_cast<FieldLineEdit*>(GetPropertyEditor(item));
      if (edit) edit->setText(text);
      editor = edit;
      break;
    }
    case FillRuleItem:
    case DefaultValueItem: {
      FieldTextEdit* edit = qobject_cast<FieldTextEdit*>(GetPropertyEditor(item));
      // Plain text: values from the file are never read as markup.
      if (edit) edit->setPlainText(text);
      editor = edit;
      break;
    }
    case FormTypeItem:
    case AutoFillItem:
    case OptionsItem:
    case TermsItem: {
      // The base class is enough for setting the text and covers the plain combo as well as the
      // one with check boxes. Setting the edit text does not select an entry, so a value outside
      // the list can be shown.
      QComboBox* combo = qobject_cast<QComboBox*>(GetPropertyEditor(item));
      if (combo) combo->setEditText(text);
      editor = combo;
      break;
    }
    default:
      break;
  }
  if (editor) editor->clearFocus();
}

// Sets every row that varies by field kind for a text field, so no earlier call is needed to hide
// the rest. Handwriting replaces the value-related rows by the signature lock, and switching it
// off does the reverse; font size and tab field are shown in both states.
void VexoFieldPropertyWidget::SetHandwritingForUI(bool handwriting) {
  for (PropertyItem item : {MaxLenItem, TextPropertyItem, DefaultValueItem, AutoFillItem,
                            OptionsItem, TermsItem, JavaScriptItem, FillUrlItem})
    setPropertyHidden(item, handwriting);
  setPropertyHidden(FontSizeItem, false);
  setPropertyHidden(TabFieldItem, false);
  for (PropertyItem item : {OptionValueItem, PictureItem, DataItem}) setPropertyHidden(item, true);
  setPropertyHidden(SignatureLockItem, !handwriting);
}

// Buttons, signatures and unknown fields are named from the PDF field type alone. For the others
// the form's own type name decides, so a PDF text field holding dates reads "Date". A missing form
// or a type name outside the table gives "Unknown", and a null field an empty text.
QString VexoFieldPropertyWidget::GetFieldTypeString(pdf_form_field* field, CRF_InterForm* form) {
  if (!field) return QString();
  switch (field->GetType()) {
    case pdf_form_field::Unknown:
      return tr("Unknown");
    case pdf_form_field::PushButton:
      return tr("Button");
    case pdf_form_field::Sign:
      return tr("Signature");
    default:
      break;
  }
  if (!form) return tr("Unknown");
  vx_string type;
  int handwriting = 0;
  form->GetFieldValue(field, type, handwriting);
  // The table is static and filled once, so it holds untranslated texts; tr is applied at each
  // lookup and follows the current language.
  static const struct {
    const char* type;
    const char* text;
  } kTypes[] = {{"text", QT_TR_NOOP("Text")},         {"integer", QT_TR_NOOP("Integer")},
                {"float", QT_TR_NOOP("Float")},       {"percent", QT_TR_NOOP("Percent")},
                {"date", QT_TR_NOOP("Date")},         {"time", QT_TR_NOOP("Time")},
                {"datetime", QT_TR_NOOP("DateTime")}, {"file", QT_TR_NOOP("File")}};
  for (const auto& t : kTypes) {
    if (type == t.type) return tr(t.text);
  }
  return tr("Unknown");
}

// ------------------------------------------------------------ selection

void VexoFieldPropertyWidget::SetSelectedControl(pdf_form_control* control) {
  if (!m_pDocument || !m_pFormConfig) return;
  // An edit still open in the panel belongs to the field it was made on:
  // finish it before the selection moves.
  QWidget* focus = QApplication::focusWidget();
  if (focus && isAncestorOf(focus)) focus->clearFocus();

  CRF_Reader* reader = Reader();
  int previousKind = CurrentKind();
  // Picking that is still going on belongs to the old signature or handwriting field and is stored
  // for it here. The editor need not be refilled, since it is about to show another field.
  if (m_pWidget && reader && reader->IsFieldMultiSelection() &&
      (previousKind == pdf_form_field::Sign || m_pWidget->IsFieldHandwriting()))
    CommitPickedFields(false);

  CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1);
  CRF_Widget* widget = control && form ? form->GetWidget(control) : nullptr;
  // From here to the end the slots see CanWrite as false. Each way out must lower the counter
  // again; a return added without that would leave the panel unable to store anything.
  m_nLoading++;
  if (!widget || !widget->GetFormField()) {
    m_pWidget = nullptr;
    m_bEditable = false;
    SetPropertyWidgetEnable(false, false);
    m_nLoading--;
    return;
  }
  m_pWidget = widget;
  // Asked once per selection and kept; the slots rely on this answer through CanWrite until the
  // next selection.
  m_bEditable = RF_CanDesignDocument(m_pDocument);
  SetPropertyWidgetEnable(true, m_bEditable);

  pdf_form_field* field = widget->GetFormField();
  int kind = field->GetType();
  // All rows whose visibility depends on the kind of field. A new row of that sort has to be
  // listed here, otherwise show_only leaves it in the state the previous field gave it.
  static const PropertyItem kVariable[] = {
      MaxLenItem,   FontSizeItem, TextPropertyItem, OptionValueItem,  DefaultValueItem,
      AutoFillItem, OptionsItem,  TermsItem,        JavaScriptItem,   TabFieldItem,
      FillUrlItem,  PictureItem,  DataItem,         SignatureLockItem};
  auto show_only = [this](std::initializer_list<PropertyItem> shown) {
    for (PropertyItem item : kVariable) {
      bool visible = false;
      for (PropertyItem s : shown) visible = visible || s == item;
      setPropertyHidden(item, !visible);
    }
  };
  setPropertyHidden(FormTypeItem, true);
  setPropertyHidden(FillRuleItem, true);
  // A parameter field keeps JSON in its default value, so the row that would show and edit it as
  // plain text is hidden along with the other variable rows.
  if (widget->IsFormParamsField()) {
    show_only({});
  } else {
    switch (kind) {
      case pdf_form_field::PushButton:
        show_only({FontSizeItem, JavaScriptItem});
        break;
      case pdf_form_field::RadioButton:
      case pdf_form_field::CheckBox:
      case pdf_form_field::ListBox:
      case pdf_form_field::ComboBox:
        show_only({FontSizeItem, OptionValueItem, DefaultValueItem, AutoFillItem, JavaScriptItem});
        break;
      case pdf_form_field::Text:
      case pdf_form_field::RichText:
        // Text fields do not go through show_only; SetHandwritingForUI sets the same rows on its
        // own.
        SetHandwritingForUI(widget->IsFieldHandwriting() != 0);
        break;
      case pdf_form_field::File:
        show_only({FontSizeItem, JavaScriptItem, PictureItem, DataItem});
        break;
      case pdf_form_field::Sign:
        show_only({FontSizeItem, TabFieldItem, SignatureLockItem});
        break;
      default:
        show_only({});
        break;
    }
  }

  setPropertyValue(AltNameItem, Q(field->GetAlternateName()));
  setPropertyValue(TypeItem, GetFieldTypeString(field, form));
  int maxLen = field->GetMaxLen();
  // A length below 1 means no limit and is shown as an empty box, which on_maxLen_TextChanged
  // reads back as 0.
  setPropertyValue(MaxLenItem, maxLen < 1 ? QString() : QString::number(maxLen));
  // The 'g' format drops trailing zeros: 12.0 is shown as 12 and 10.5 as 10.5.
  setPropertyValue(FontSizeItem, QString::number(widget->GetFontSize(), 'g', 6));
  // A choice's default value is one line: Return and Tab end it.
  m_pDefaultValueEdit->SetSingleLine(
      kind == pdf_form_field::RadioButton || kind == pdf_form_field::CheckBox ||
      kind == pdf_form_field::ListBox || kind == pdf_form_field::ComboBox);
  vx_wstring defaultValue = field->GetFieldDefaultValue();
  // "Off" is the PDF name for the unchecked state, not an option of the field, so the box appears
  // empty instead. Only the local copy is changed.
  if ((kind == pdf_form_field::RadioButton || kind == pdf_form_field::CheckBox) &&
      defaultValue == L"Off")
    defaultValue.Empty();
  setPropertyValue(DefaultValueItem, Q(defaultValue));
  setPropertyValue(TabFieldItem, Q(widget->GetTabField()));
  setPropertyValue(TermsItem, Q(field->GetFieldTermCategory()));
  vx_wstring fullName = field->GetFullName();
  vxi_xml2_node* entry = m_pFormConfig->GetField(fullName.c_str());
  // The configuration may have no entry for the field. The export name then falls back to the full
  // name, as it does for an entry with an empty export name, and the other three texts are cleared
  // so that nothing of the previous field remains.
  if (entry) {
    CRF_FCField fc(entry);
    vx_wstring exportName = fc.GetExportName();
    setPropertyValue(ExportNameItem, Q(exportName.IsEmpty() ? fullName : exportName));
    setPropertyValue(AutoFillItem, Q(fc.GetAutoFill()));
    setPropertyValue(OptionsItem, Q(fc.GetOptions()));
    setPropertyValue(FillUrlItem, Q(fc.GetFillUrl()));
  } else {
    setPropertyValue(ExportNameItem, Q(fullName));
    setPropertyValue(AutoFillItem, QString());
    setPropertyValue(OptionsItem, QString());
    setPropertyValue(FillUrlItem, QString());
  }

  setCommonProperty();
  setTextProperty();
  setOrientationValue();
  setOptionValue();
  setFormTypeValue();
  setFillRuleValue();
  setJavaScriptValue();
  setCalculateValue();
  setPictureValue();
  setDataValue();
  // Other kinds of field have no lock to show, and their lock row is hidden.
  if (kind == pdf_form_field::Sign || widget->IsFieldHandwriting()) setSignatureLockValue();
  m_nLoading--;
}

void VexoFieldPropertyWidget::setCommonProperty() {
  if (!m_pWidget || !m_pHideCheck) return;
  for (QCheckBox* box : {m_pHideCheck, m_pReadOnlyCheck, m_pHandwritingCheck})
    box->setVisible(true);
  // Setting a check box by code emits the same signal as a click. The blockers stop it at the
  // source, and they also hold if this is called while m_nLoading is zero.
  QSignalBlocker b1(m_pHideCheck), b2(m_pReadOnlyCheck), b3(m_pHandwritingCheck);
  // The box states the opposite of what the widget stores: checked means not visible.
  // on_hideCheckBox_stateChanged inverts it again.
  m_pHideCheck->setChecked(!m_pWidget->IsVisible());
  m_pReadOnlyCheck->setChecked(m_pWidget->IsReadOnly() != 0);
  m_pHandwritingCheck->setChecked(m_pWidget->IsFieldHandwriting() != 0);
}

void VexoFieldPropertyWidget::setTextProperty() {
  if (!m_pWidget || !m_pRichTextCheck) return;
  m_pRichTextCheck->setVisible(true);
  m_pCombCheck->setVisible(true);
  QSignalBlocker b1(m_pRichTextCheck), b2(m_pCombCheck);
  m_pRichTextCheck->setChecked(m_pWidget->IsRichText() != 0);
  m_pCombCheck->setChecked(m_pWidget->IsComb() != 0);
}

// ------------------------------------------------------------ single values

void VexoFieldPropertyWidget::saveFieldConfig(QObject* sender, QString text) {
  if (!m_pFormConfig || !CanWrite()) return;
  pdf_form_field* field = CurrentField();
  vx_wstring value = W(text);
  if (sender == m_pTermsCombo) {
    if (value.Compare(field->GetFieldTermCategory()) == 0) return;
    field->SetFieldTermCategory(value);
    MarkModified();
    return;
  }
  vx_wstring (CRF_FCField::*getter)() const = nullptr;
  void (CRF_FCField::*setter)(const wchar_t*) = nullptr;
  if (sender == m_pExportNameEdit) {
    getter = &CRF_FCField::GetExportName;
    setter = &CRF_FCField::SetExportName;
  } else if (sender == m_pAutoFillCombo) {
    getter = &CRF_FCField::GetAutoFill;
    setter = &CRF_FCField::SetAutoFill;
  } else if (sender == m_pOptionsCombo) {
    getter = &CRF_FCField::GetOptions;
    setter = &CRF_FCField::SetOptions;
  } else if (sender == m_pFillUrlEdit) {
    getter = &CRF_FCField::GetFillUrl;
    setter = &CRF_FCField::SetFillUrl;
  } else {
    return;
  }
  // Entries are found by the field's full name, the same key SetSelectedControl uses for reading.
  vx_wstring name = field->GetFullName();
  vxi_xml2_node* entry = m_pFormConfig->GetField(name.c_str());
  // No entry reads as empty; one is added only for a value that differs,
  // so an unchanged commit leaves the configuration as it was.
  if (value.Compare((CRF_FCField(entry).*getter)()) == 0) return;
  if (!entry) entry = m_pFormConfig->AddField(name.c_str());
  if (!entry) return;
  CRF_FCField fc(entry);
  (fc.*setter)(value.c_str());
  MarkModified();
}

void VexoFieldPropertyWidget::on_altName_TextChanged(QObject*, QString text) {
  if (!CanWrite()) return;
  pdf_form_field* field = CurrentField();
  vx_wstring value = W(text);
  // The comparison keeps a commit without a change from marking the document as modified. The
  // other storing slots follow the same pattern.
  if (value.Compare(field->GetAlternateName()) == 0) return;
  field->SetAlternateName(value);
  MarkModified();
}

void VexoFieldPropertyWidget::on_maxLen_TextChanged(QObject*, QString text) {
  if (!CanWrite()) return;
  pdf_form_field* field = CurrentField();
  int stored = field->GetMaxLen();
  // Treats every stored value below 1 as no limit, so that an empty box and a stored -1 count as
  // equal and nothing is written.
  if (stored < 1) stored = 0;
  QString trimmed = text.trimmed();
  int length = 0;
  bool ok = true;
  // An empty box means 0 and removes the limit. " 12 " gives 12 after trimming; "abc", "-3" and a
  // number too large for an int are all turned down, the first and last because toInt reports
  // failure.
  if (!trimmed.isEmpty()) length = trimmed.toInt(&ok);
  if (!ok || length < 0) {
    // A typo must not drop the limit: the stored length is shown again.
    QSignalBlocker block(m_pMaxLenEdit);
    m_pMaxLenEdit->setText(stored < 1 ? QString() : QString::number(stored));
    return;
  }
  if (length == stored) return;
  field->SetMaxLen(length);
  MarkModified();
}

void VexoFieldPropertyWidget::on_fontSize_TextChanged(QObject*, QString text) {
  if (!CanWrite()) return;
  float stored = m_pWidget->GetFontSize();
  QString trimmed = text.trimmed();
  float size = 0;
  bool ok = true;
  if (!trimmed.isEmpty()) size = trimmed.toFloat(&ok);
  // Text such as "nan" or "inf" can convert successfully, so the finite test is needed in addition
  // to ok. NaN is neither below zero nor close to the stored size, and would pass both of the
  // other comparisons.
  if (!ok || !std::isfinite(size) || size < 0) {
    // A typo must not make the size automatic: the stored size is shown again.
    QSignalBlocker block(m_pFontSizeEdit);
    m_pFontSizeEdit->setText(QString::number(stored, 'g', 6));
    return;
  }
  // Sizes are floats and may differ in the last digits after the trip through text, so they are
  // compared with a small tolerance instead of for equality.
  if (std::fabs(size - stored) < 0.000001f) return;
  m_pWidget->SetFontSize(size);
  MarkModified();
}

void VexoFieldPropertyWidget::on_hideCheckBox_stateChanged(int state) {
  if (!CanWrite()) return;
  bool hidden = state == Qt::Checked;
  // Both sides say "hidden", so equality means the widget already is in the wanted state.
  if (hidden == !m_pWidget->IsVisible()) return;
  m_pWidget->SetVisible(hidden ? 0 : 1);
  MarkModified();
}

void VexoFieldPropertyWidget::on_readOnlyCheckBox_stateChanged(int state) {
  if (!CanWrite()) return;
  bool on = state == Qt::Checked;
  if (on == (m_pWidget->IsReadOnly() != 0)) return;
  m_pWidget->SetReadOnly(on ? 1 : 0);
  MarkModified();
}

void VexoFieldPropertyWidget::on_handwritingCheckBox_stateChanged(int state) {
  if (!CanWrite()) return;
  bool on = state == Qt::Checked;
  if (on == (m_pWidget->IsFieldHandwriting() != 0)) return;
  // The check box may have been enabled for a field that no longer qualifies. The state is tested
  // again at the moment of the change, and the tick is taken back without triggering this slot a
  // second time. Switching off needs no such test.
  if (on && !RF_CanFieldHandwritingByField(m_pDocument, m_pWidget)) {
    QSignalBlocker block(m_pHandwritingCheck);
    m_pHandwritingCheck->setChecked(false);
    return;
  }
  m_pWidget->SetFieldHandwriting(on ? 1 : 0);
  // The visible rows depend on the handwriting state, so they are rearranged at once. The lock row
  // that may have just appeared was not filled when the field was selected, so it is filled now,
  // with m_nLoading raised because this changes the lock editor's text.
  SetHandwritingForUI(on);
  m_nLoading++;
  setSignatureLockValue();
  m_nLoading--;
  MarkModified();
}

void VexoFieldPropertyWidget::on_allowRichTextCheckBox_stateChanged(int state) {
  if (!CanWrite()) return;
  bool on = state == Qt::Checked;
  if (on == (m_pWidget->IsRichText() != 0)) return;
  m_pWidget->SetRichText(on ? 1 : 0);
  MarkModified();
}

void VexoFieldPropertyWidget::on_combCheckBox_stateChanged(int state) {
  if (!CanWrite()) return;
  bool on = state == Qt::Checked;
  if (on == (m_pWidget->IsComb() != 0)) return;
  m_pWidget->SetComb(on ? 1 : 0);
  MarkModified();
}

// Works out the orientation from the widget itself, not from the last one shown. Rotation is
// stored in absolute degrees and shown relative to the page: a widget at 0 on a page turned by 90
// gives -90, normalised 270, and so index 3.
int VexoFieldPropertyWidget::ShownOrientationIndex() {
  int page = PageRotate(m_pWidget);
  return Normalize360(m_pWidget->GetRotate() - page) / 90;
}

void VexoFieldPropertyWidget::SetComboTextColour(QWidget* combo, bool red) {
  SetTextColour(combo, red ? Qt::red : Qt::black);
}

void VexoFieldPropertyWidget::setOrientationValue() {
  if (!m_pWidget || !m_pOrientationCombo) return;
  int page = PageRotate(m_pWidget);
  int d = Normalize360(m_pWidget->GetRotate() - page);
  m_nShownOrientation = d / 90;
  QSignalBlocker block(m_pOrientationCombo);
  m_pOrientationCombo->setCurrentIndex(m_nShownOrientation);
  // Red draws attention to a field that is turned against its page; an upright one is black.
  SetComboTextColour(m_pOrientationCombo, d >= 90);
}

void VexoFieldPropertyWidget::on_orientationComboBox_currentIndexChanged(int index) {
  if (!CanWrite() || index < 0 || index > 3) return;
  // Choosing the orientation the widget already has writes nothing.
  if (index == ShownOrientationIndex()) return;
  SetComboTextColour(m_pOrientationCombo, index != 0);
  int page = PageRotate(m_pWidget);
  // The reverse of ShownOrientationIndex. On a page turned by 90, index 3 gives 90 + 270 = 360,
  // stored as 0, and reading it back yields index 3 again.
  m_pWidget->SetRotate(Normalize360(page + 90 * index));
  m_nShownOrientation = index;
  MarkModified();
}

void VexoFieldPropertyWidget::on_defaultValue_TextChanged(QObject*, QString text) {
  if (!CanWrite()) return;
  vx_wstring value = W(text);
  pdf_form_field* choice = CurrentField();
  // A list or a combo box the person cannot type into takes one of its
  // own options, by value or by shown text; anything else is refused
  // where the person looks, as the option value is.
  if (choice && !text.isEmpty() && RF_IsClosedChoice(choice)) {
    int option = -1;
    for (int i = 0; i < choice->CountOptions() && option < 0; ++i)
      if (Q(choice->GetOptionValue(i)) == text || Q(choice->GetOptionLabel(i)) == text) option = i;
    if (option < 0) {
      const QString reason =
          tr("Not saved: \"%1\" is no option of the field; its default value stays \"%2\".")
              .arg(text, Q(m_pWidget->GetWidgetDefaultValue()));
      ShowRefusal(m_pDefaultValueEdit, reason);
      return;
    }
    // What is stored is the option's value, even if its label was typed: with value "1" and label
    // "Yes", entering "Yes" stores "1". The first option that matches by either one wins.
    value = choice->GetOptionValue(option);
  }
  // The text has been accepted, so the tip and the red colour of an earlier refusal must go, even
  // when the value turns out to be unchanged.
  m_pDefaultValueEdit->setToolTip(QString());
  SetComboTextColour(m_pDefaultValueEdit, false);
  if (value.Compare(m_pWidget->GetWidgetDefaultValue()) != 0) {
    m_pWidget->SetWidgetDefaultValue(value);
    MarkModified();
  }
  int type = m_pWidget->GetFieldType();
  if ((type == PDF_FIELDTYPE_COMBOBOX || type == PDF_FIELDTYPE_LISTBOX) && m_pOptionValueCombo) {
    pdf_form_field* field = CurrentField();
    int selected = -1;
    for (int i = 0; i < field->CountOptions(); ++i) {
      if (field->IsItemSelected(i)) {
        selected = i;
        break;
      }
    }
    // Moving the current entry changes the combo's text; the raised counter keeps that from being
    // handled as a choice made by the user.
    m_nLoading++;
    m_pOptionValueCombo->setCurrentIndex(selected);
    m_nLoading--;
  }
}

void VexoFieldPropertyWidget::on_tab_TextChanged(QObject*, QString text) {
  if (!CanWrite()) return;
  vx_wstring value = W(text);
  if (value.Compare(m_pWidget->GetTabField()) == 0) return;
  m_pWidget->SetTabField(value);
  MarkModified();
}

// ------------------------------------------------------------ form parameters

void VexoFieldPropertyWidget::setFormTypeValue() {
  if (!m_pWidget || !m_pFormTypeCombo || !m_pWidget->IsFormParamsField()) return;
  vx_wstring type, fillRule;
  int period = 0, sequence = 0;
  int index = 0;
  // Only the type is compared, not the flags or the fill rule. If the parameters cannot be read or
  // no class has this type, the first entry is shown; an empty list gets index -1.
  if (ParseFormParams_ByWidget(m_pWidget, type, period, sequence, fillRule)) {
    for (int i = 0; i < m_pFormTypeCombo->count(); ++i) {
      vx_wstring ct, cfr;
      int cp = 0, cs = 0;
      ParseFormParams_ByUserData(m_pFormTypeCombo->itemData(i).toMap(), ct, cp, cs, cfr);
      if (ct.Compare(type) == 0) {
        index = i;
        break;
      }
    }
  }
  // Showing the stored class is no choice of one: nothing is written.
  QSignalBlocker block(m_pFormTypeCombo);
  m_pFormTypeCombo->setCurrentIndex(m_pFormTypeCombo->count() ? index : -1);
}

void VexoFieldPropertyWidget::setFillRuleValue() {
  if (!m_pWidget || !m_pFillRuleEdit || !m_pWidget->IsFormParamsField()) return;
  vx_wstring type, fillRule;
  int period = 0, sequence = 0;
  if (!ParseFormParams_ByWidget(m_pWidget, type, period, sequence, fillRule)) fillRule.Empty();
  setPropertyValue(FillRuleItem, Q(fillRule));
}

// Changes part of the parameter JSON: the class members if cls is given, the fill rule if fillRule
// is given. Callers pass one of them and null for the other. Nothing is written when the stored
// parameters already say the same. The pointers are only used during the call.
void VexoFieldPropertyWidget::WriteFormParams(const QMap<QString, QVariant>* cls,
                                              const QString* fillRule) {
  vx_wstring type, rule;
  int period = 0, sequence = 0;
  bool parsed = ParseFormParams_ByWidget(m_pWidget, type, period, sequence, rule) != 0;
  vx_wstring classType, classRule;
  int classPeriod = 0, classSequence = 0;
  if (cls) {
    // The class brings a fill rule too, but it takes no part in the comparison and is not written;
    // the stored rule stays when the form type changes.
    ParseFormParams_ByUserData(*cls, classType, classPeriod, classSequence, classRule);
    if (parsed && type.Compare(classType) == 0 && period == classPeriod &&
        sequence == classSequence)
      return;
  }
  if (fillRule && parsed && rule.Compare(W(*fillRule)) == 0) return;
  // Other members (VISITNUM, sequence, ...) are kept; the server's class
  // values reach the text only through the JSON writer.
  QByteArray stored = QString(Q(m_pWidget->GetWidgetDefaultValue())).toUtf8();
  // Text that is no JSON object gives an empty object, so a new one is started from the members
  // inserted below. With {"type":"A","VISITNUM":3} stored and "x" as fill rule, the result holds
  // all three members, with type and VISITNUM unchanged.
  QJsonObject object = QJsonDocument::fromJson(stored).object();
  if (cls) {
    object.insert(QStringLiteral("type"), Q(classType));
    // Flags are written as the numbers 1 and 0, which JsonTruth reads back to the same values.
    object.insert(QStringLiteral("support_period"), classPeriod ? 1 : 0);
    object.insert(QStringLiteral("support_sequence"), classSequence ? 1 : 0);
  }
  if (fillRule) object.insert(QStringLiteral("fill_rule"), *fillRule);
  QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
  m_pWidget->SetWidgetDefaultValue(W(QString::fromUtf8(text)));
  MarkModified();
}

void VexoFieldPropertyWidget::on_formTypeComboBox_currentIndexChanged(int index) {
  // The parameters JSON belongs to the parameter field alone.
  if (!CanWrite() || index < 0 || !m_pWidget->IsFormParamsField()) return;
  QMap<QString, QVariant> cls = m_pFormTypeCombo->itemData(index).toMap();
  WriteFormParams(&cls, nullptr);
}

void VexoFieldPropertyWidget::on_fillRule_TextChanged(QObject*, QString text) {
  if (!CanWrite() || !m_pWidget->IsFormParamsField()) return;
  WriteFormParams(nullptr, &text);
}

// ------------------------------------------------------------ option value

void VexoFieldPropertyWidget::setOptionValue() {
  if (!m_pWidget || !m_pOptionValueCombo) return;
  m_pOptionValueCombo->clear();
  CRF_Reader* reader = Reader();
  CRF_DataSpecConfig* config = reader ? reader->GetDataSpecConfig() : nullptr;
  vx_wstring dsName = m_pWidget->GetDSName();
  CRF_DataSpec* def = config && !dsName.IsEmpty() ? config->GetDataSpec(dsName.c_str()) : nullptr;
  if (def) {
    int count = def->m_CodeArray.GetSize();
    for (int i = 0; i < count; ++i) {
      QString code = Q(def->m_CodeArray[i]);
      // The title array may be shorter than the code array; the missing titles read as empty, and
      // the entry still carries its code.
      QString title = i < def->m_TitleArray.GetSize() ? Q(def->m_TitleArray[i]) : QString();
      m_pOptionValueCombo->addItem(code + QLatin1Char(' ') + title, code);
    }
  }
  // Check boxes and radio buttons are told apart by the export value of each widget, while other
  // fields have one value for the whole field. on_optionValueComboBox_textChanged makes the same
  // distinction when storing.
  int type = m_pWidget->GetFieldType();
  vx_wstring current = type == PDF_FIELDTYPE_CHECKBOX || type == PDF_FIELDTYPE_RADIOBUTTON
                           ? m_pWidget->GetWidgetExportValue()
                           : CurrentField()->GetFieldValue();
  QString shown = Q(current);
  for (int i = 0; i < m_pOptionValueCombo->count(); ++i) {
    // The match is on the code, the display on the full text: with an entry "1 Yes", the stored
    // value "1" is shown as "1 Yes". A value outside the list is shown as it is.
    if (m_pOptionValueCombo->itemData(i).toString() == shown) {
      shown = m_pOptionValueCombo->itemText(i);
      break;
    }
  }
  m_pOptionValueCombo->setEditText(shown);
  m_pOptionValueCombo->TextColorChange();
}

void VexoFieldPropertyWidget::on_optionValueComboBox_textChanged(QObject*, QString text) {
  if (!CanWrite()) return;
  // The entry the text names, by its shown text or its code; else the
  // current entry when it is the typed text, added without a code. A text
  // that is neither (left without Enter) is not applied.
  int entry = -1;
  // The text is searched for because the current index is no help: setEditText changes the text
  // without moving the index. Entries without data are passed over, since the box added them
  // itself from typed text.
  for (int i = 0; i < m_pOptionValueCombo->count(); ++i) {
    QVariant data = m_pOptionValueCombo->itemData(i);
    if (!data.isValid()) continue;
    if (m_pOptionValueCombo->itemText(i) == text || data.toString() == text) {
      entry = i;
      break;
    }
  }
  pdf_form_field* field = CurrentField();
  int type = m_pWidget->GetFieldType();
  if (entry < 0) {
    // A typed text is no code of the list: the box took it in as an entry
    // of its own (Return), which carries no value and is not one.
    for (int i = m_pOptionValueCombo->count() - 1; i >= 0; --i)
      if (!m_pOptionValueCombo->itemData(i).isValid()) m_pOptionValueCombo->removeItem(i);
    m_nLoading++;
    m_pOptionValueCombo->setEditText(text);
    m_nLoading--;
    // A list or combo box takes one of its own options, by value or by
    // shown text.
    int option = -1;
    if (type == PDF_FIELDTYPE_COMBOBOX || type == PDF_FIELDTYPE_LISTBOX)
      for (int i = 0; i < field->CountOptions() && option < 0 && !text.isEmpty(); ++i)
        if (Q(field->GetOptionValue(i)) == text || Q(field->GetOptionLabel(i)) == text) option = i;
    if (option >= 0) {
      if (field->GetOptionValue(option).Compare(field->GetFieldValue()) != 0) {
        // The old selection is cleared first, so that the chosen option ends up as the only one
        // selected.
        field->ClearSelection(1);
        field->SetItemSelection(option, 1, 1);
        MarkModified();
      }
      m_pOptionValueCombo->setToolTip(QString());
      // Taken, though the code list does not name it.
      SetComboTextColour(m_pOptionValueCombo, false);
      return;
    }
    // Anything else is refused where the person looks: red, with the
    // reason; the field keeps its value.
    const QString reason =
        text.isEmpty()
            ? QString()
            : tr("Not saved: \"%1\" is no entry of the code list and no option of "
                 "the field; the field keeps \"%2\".")
                  .arg(text, Q(type == PDF_FIELDTYPE_CHECKBOX || type == PDF_FIELDTYPE_RADIOBUTTON
                                   ? m_pWidget->GetWidgetExportValue()
                                   : field->GetFieldValue()));
    m_pOptionValueCombo->setToolTip(reason);
    m_pOptionValueCombo->TextColorChange();
    if (!reason.isEmpty()) ShowRefusal(m_pOptionValueCombo, reason);
    return;
  }
  m_pOptionValueCombo->setToolTip(QString());
  QString code = m_pOptionValueCombo->itemData(entry).toString();
  vx_wstring value = W(code);
  // Choice fields store a selection among their options, other fields the export value of this one
  // widget.
  if (type == PDF_FIELDTYPE_COMBOBOX || type == PDF_FIELDTYPE_LISTBOX) {
    if (value.IsEmpty()) {
      // No code: no option is selected.
      if (field->CountSelectedItems() > 0 || !field->GetFieldValue().IsEmpty()) {
        field->ClearSelection(1);
        MarkModified();
      }
    } else if (value.Compare(field->GetFieldValue()) != 0) {
      int option = -1;
      for (int i = 0; i < field->CountOptions(); ++i) {
        if (field->GetOptionValue(i).Compare(value) == 0) {
          option = i;
          break;
        }
      }
      // The code list and the field's options are separate lists. A code can be listed and still
      // have no option in the field; it is then marked red and the stored value stays.
      if (option < 0) {
        SetComboTextColour(m_pOptionValueCombo, true);
        return;
      }
      field->ClearSelection(1);
      field->SetItemSelection(option, 1, 1);
      MarkModified();
    }
  } else {
    if (value.Compare(m_pWidget->GetWidgetExportValue()) != 0) {
      m_pWidget->SetWidgetExportValue(value);
      MarkModified();
      // The field list names radio widgets by their export values.
      if (type == PDF_FIELDTYPE_RADIOBUTTON && m_pDocument->m_pFrame)
        m_pDocument->m_pFrame->UpdateControl(m_pWidget->GetFormControl());
    }
  }
  m_nLoading++;
  // Replaces whatever was typed by the entry's full text, so "1" becomes "1 Yes". The counter is
  // raised so that this replacement is not handled as another edit.
  m_pOptionValueCombo->setEditText(m_pOptionValueCombo->itemText(entry));
  m_pOptionValueCombo->TextColorChange();
  m_nLoading--;
}

// ------------------------------------------------------------ options and terms

void VexoFieldPropertyWidget::OptionsTextChange(QString text) {
  if (!m_pOptionsCombo) return;
  m_pOptionsCombo->setAutoFillBackground(true);
  bool found = m_pOptionsCombo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
  SetComboTextColour(m_pOptionsCombo, !found && !text.isEmpty());
}

void VexoFieldPropertyWidget::termsTextChange(QString text) {
  if (!m_pTermsCombo) return;
  m_pTermsCombo->setAutoFillBackground(true);
  bool found = m_pTermsCombo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
  SetComboTextColour(m_pTermsCombo, !found && !text.isEmpty());
  m_pTermsCombo->TextColorChange();
}

// ------------------------------------------------------------ scripts

void VexoFieldPropertyWidget::ShowScript(int kind) {
  if (!m_pWidget || !m_pScriptEdit) return;
  vx_wstring script;
  switch (kind) {
    case 1:
      script = m_pWidget->GetValidateJS();
      break;
    case 2:
      script = m_pWidget->GetMouseUpJS();
      break;
    case 3:
      script = m_pWidget->GetBlurJS();
      break;
    default:
      script = m_pWidget->GetCalculateJS();
      break;
  }
  m_pScriptEdit->setPlainText(Q(script));
}

void VexoFieldPropertyWidget::setJavaScriptValue() {
  if (!m_pWidget || !m_pScriptCombo) return;
  m_pScriptCombo->setVisible(true);
  m_pScriptEdit->setVisible(true);
  // The combo keeps its choice when another field is selected, so the same kind of script can be
  // viewed from field to field.
  ShowScript(m_pScriptCombo->currentIndex());
}

void VexoFieldPropertyWidget::setCalculateValue() {
  // The predefined-calculation row is never built.
}

void VexoFieldPropertyWidget::on_javaScriptComboBox_currentIndexChanged(int index) {
  ShowScript(index);
}

void VexoFieldPropertyWidget::on_javaScriptTextEdit_textChanged(QObject*, QString text) {
  if (!CanWrite()) return;
  vx_wstring script = W(text);
  // The combo decides at the time of the commit where the text goes, with the same mapping as
  // ShowScript. Each case returns early if the script is unchanged and thereby skips MarkModified
  // at the end.
  switch (m_pScriptCombo->currentIndex()) {
    case 1:
      if (script.Compare(m_pWidget->GetValidateJS()) == 0) return;
      m_pWidget->SetValidateJS(script);
      break;
    case 2:
      if (script.Compare(m_pWidget->GetMouseUpJS()) == 0) return;
      m_pWidget->SetMouseUpJS(script);
      break;
    case 3:
      if (script.Compare(m_pWidget->GetBlurJS()) == 0) return;
      m_pWidget->SetBlurJS(script);
      break;
    default:
      if (script.Compare(m_pWidget->GetCalculateJS()) == 0) return;
      m_pWidget->SetCalculateJS(script);
      break;
  }
  MarkModified();
}

// ------------------------------------------------------------ picture and data

static int AspectIndex(RF_PictureAspect aspect) {
  int index = static_cast<int>(aspect);
  return index >= 0 && index <= 4 ? index : 0;
}

void VexoFieldPropertyWidget::setPictureValue() {
  if (!m_pWidget || !m_pPictureCheck) return;
  m_pPictureCheck->setVisible(true);
  m_pAspectCombo->setVisible(true);
  bool picture = CurrentKind() == pdf_form_field::File && m_pWidget->IsPicture();
  QSignalBlocker b1(m_pPictureCheck), b2(m_pAspectCombo);
  m_pPictureCheck->setChecked(picture);
  // SetPropertyWidgetEnable has enabled this combo by editing rights alone; here it is narrowed to
  // fields that really are pictures.
  m_pAspectCombo->setEnabled(m_bEditable && picture);
  m_pAspectCombo->setCurrentIndex(AspectIndex(m_pWidget->GetPictureAspect()));
}

void VexoFieldPropertyWidget::setDataValue() {
  if (!m_pWidget || !m_pDataCheck) return;
  m_pDataCheck->setVisible(true);
  m_pFNSEdit->setVisible(true);
  bool data = CurrentKind() == pdf_form_field::File && m_pWidget->IsData();
  QSignalBlocker block(m_pDataCheck);
  m_pDataCheck->setChecked(data);
  // Enabling follows the data state, while the read-only flag set in SetPropertyWidgetEnable
  // follows the editing rights. Typing needs both to agree.
  m_pFNSEdit->setEnabled(data);
  // The blocker above covers only the check box. This text change relies on m_nLoading being
  // raised by SetSelectedControl.
  m_pFNSEdit->setText(Q(m_pWidget->GetDataFNS()));
}

// A file field has one intent, so picture and data exclude each other. Ticking this box sets the
// picture intent and unticks the data box; unticking it returns the field to no intent. The data
// slot is the mirror image, and changes to one usually belong in both.
void VexoFieldPropertyWidget::pictureStateChanged(int state) {
  if (!CanWrite() || CurrentKind() != pdf_form_field::File) return;
  if (state == Qt::Checked) {
    if (!m_pWidget->IsPicture()) {
      m_pWidget->SetFileIntent(RF_FileIntent_Picture);
      m_pAspectCombo->setEnabled(true);
      QSignalBlocker block(m_pAspectCombo);
      m_pAspectCombo->setCurrentIndex(AspectIndex(m_pWidget->GetPictureAspect()));
      MarkModified();
    }
    // The other box is cleared silently, since its slot is meant for a user's choice and the
    // intent has already been set above.
    QSignalBlocker block(m_pDataCheck);
    m_pDataCheck->setChecked(false);
    m_pFNSEdit->setEnabled(false);
  } else if (m_pWidget->IsPicture()) {
    m_pWidget->SetFileIntent(RF_FileIntent_None);
    m_pAspectCombo->setEnabled(false);
    MarkModified();
  }
}

void VexoFieldPropertyWidget::dataStateChanged(int state) {
  if (!CanWrite() || CurrentKind() != pdf_form_field::File) return;
  if (state == Qt::Checked) {
    if (!m_pWidget->IsData()) {
      m_pWidget->SetFileIntent(RF_FileIntent_Data);
      m_pFNSEdit->setEnabled(true);
      MarkModified();
    }
    QSignalBlocker block(m_pPictureCheck);
    m_pPictureCheck->setChecked(false);
    m_pAspectCombo->setEnabled(false);
  } else if (m_pWidget->IsData()) {
    m_pWidget->SetFileIntent(RF_FileIntent_None);
    m_pFNSEdit->setEnabled(false);
    MarkModified();
  }
}

void VexoFieldPropertyWidget::pictureAspectChanged(QObject*, QString text) {
  if (!CanWrite() || CurrentKind() != pdf_form_field::File) return;
  int index = -1;
  for (int i = 0; i < 5; ++i) {
    // The combo delivers its text and not its index, so the text is matched against the translated
    // entries, the same strings that filled the box. A text that matches none leaves the aspect
    // alone.
    if (text == tr(kAspectEntries[i])) index = i;
  }
  if (index < 0) return;
  RF_PictureAspect aspect = static_cast<RF_PictureAspect>(index);
  if (m_pWidget->GetPictureAspect() == aspect) return;
  m_pWidget->SetPictureAspect(aspect);
  MarkModified();
}

void VexoFieldPropertyWidget::dataFNSChanged(QObject*, QString text) {
  if (!CanWrite() || CurrentKind() != pdf_form_field::File) return;
  vx_wstring names = W(text);
  if (names.Compare(m_pWidget->GetDataFNS()) == 0) return;
  m_pWidget->SetDataFNS(names);
  MarkModified();
}

// ------------------------------------------------------------ signature lock

void VexoFieldPropertyWidget::setSignatureLockValue() {
  if (!m_pWidget || !m_pLockCombo) return;
  m_pLockCombo->setVisible(true);
  m_pLockEdit->setVisible(true);
  m_pPickButton->setVisible(true);
  vx_string action;
  vx_objectarray_tmpl<vx_wstring> names;
  int hasLock = pdf_signature_field(CurrentField()->GetFieldDict()).GetLock(action, names);
  int index = 0;
  if (hasLock) {
    for (int i = 1; i < 4; ++i) {
      if (action == kLockActions[i]) index = i;
    }
  }
  // Showing the lock is no choice of a kind: an unknown action is shown as
  // "Lock nothing" and the stored lock stays.
  QSignalBlocker block(m_pLockCombo);
  // Blocked because the slot stores a lock; the comment above explains why showing must not do
  // that.
  m_pLockCombo->setCurrentIndex(index);
  bool listed = index == 1 || index == 2;
  m_pLockEdit->setPlainText(listed ? JoinNames(names) : QString());
  m_pLockEdit->setEnabled(listed);
  m_pLockEdit->setReadOnly(!m_bEditable);
  m_pPickButton->setEnabled(m_bEditable && listed);
  m_pPickButton->setChecked(false);
}

void VexoFieldPropertyWidget::on_signatureLockComboBox_currentIndexChanged(int index) {
  if (!CanWrite() || index < 0 || index > 3) return;
  pdf_signature_field sig(CurrentField()->GetFieldDict());
  vx_string stored;
  vx_objectarray_tmpl<vx_wstring> names;
  // Without a lock the action is emptied explicitly, so the comparison below does not depend on
  // what the failed call left in it.
  if (!sig.GetLock(stored, names)) stored.Empty();
  vx_string action(kLockActions[index]);
  if (action != stored) {
    // The names read above are handed back with the new action, so changing from Include to
    // Exclude keeps the list.
    sig.SetLock(m_pDocument->GetPDFDocument(), action, names);
    MarkModified();
  }
  if (index == 1 || index == 2) {
    m_pLockEdit->setEnabled(true);
    m_pPickButton->setEnabled(true);
    return;
  }
  // Runs after the new lock has been stored. If the clearing reaches the text slot, it finds an
  // action that is neither Include nor Exclude and returns, so it stores no empty list.
  m_pLockEdit->clear();
  CRF_Reader* reader = Reader();
  // The other kinds have no list to pick for, so picking still in progress is ended and its
  // selection dropped without being stored.
  if (reader && reader->IsFieldMultiSelection()) {
    reader->SetFieldMultiSelection(0);
    reader->UnselectAllFields();
  }
  m_pLockEdit->setEnabled(false);
  m_pPickButton->setEnabled(false);
  m_pPickButton->setChecked(false);
}

void VexoFieldPropertyWidget::on_signatureLockTextEdit_textChanged(QObject*, QString text) {
  if (!CanWrite()) return;
  pdf_signature_field sig(CurrentField()->GetFieldDict());
  vx_string action;
  vx_objectarray_tmpl<vx_wstring> stored, names;
  // Names are only stored for a lock that has a list. In the other cases the text is ignored and
  // the lock stays as it is.
  if (!sig.GetLock(action, stored) || (action != "Include" && action != "Exclude")) return;
  SplitLockNames(text, names);
  if (RF_IsFieldLockArrayEqual(names, stored)) return;
  sig.SetLock(m_pDocument->GetPDFDocument(), action, names);
  MarkModified();
}

// Ends picking and stores the selected fields as the lock's names. Pass true to update the name
// editor, false when the panel is about to show another field. The reader leaves picking mode and
// the button is released on every path that has a reader, even if nothing was stored.
void VexoFieldPropertyWidget::CommitPickedFields(bool refillEditor) {
  CRF_Reader* reader = Reader();
  if (!reader) return;
  pdf_form_field* field = CurrentField();
  // Tests the editing right directly and not CanWrite, so the loading counter does not matter
  // here. SetSelectedControl calls this before it raises the counter.
  if (field && m_bEditable) {
    pdf_signature_field sig(field->GetFieldDict());
    vx_string action;
    vx_objectarray_tmpl<vx_wstring> stored, picked;
    QJsonDocument json = QJsonDocument::fromJson(reader->GetSelectedFieldsJson().toUtf8());
    for (const QJsonValue& name : json.array()) {
      // The selection arrives as a JSON array of names. Elements that are not strings convert to
      // an empty text and are dropped together with empty names.
      if (!name.toString().isEmpty()) picked.Add(W(name.toString()));
    }
    if (sig.GetLock(action, stored) && (action == "Include" || action == "Exclude") &&
        !RF_IsFieldLockArrayEqual(picked, stored)) {
      sig.SetLock(m_pDocument->GetPDFDocument(), action, picked);
      MarkModified();
      if (refillEditor) m_pLockEdit->setPlainText(JoinNames(picked));
    }
  }
  reader->SetFieldMultiSelection(0);
  reader->UnselectAllFields();
  if (m_pPickButton) m_pPickButton->setChecked(false);
}

// Works as a switch: the first call starts picking with the stored names already selected, the
// next one commits the result. Starting requires a stored lock with the action Include or Exclude.
// It is also called for the shortcut and by ChangePickFieldsStatus, where no click has changed the
// button beforehand.
void VexoFieldPropertyWidget::on_signatureLockPushButton_clicked() {
  CRF_Reader* reader = Reader();
  if (!reader || !m_pWidget || !CurrentField()) {
    if (m_pPickButton) m_pPickButton->setChecked(false);
    return;
  }
  if (reader->IsFieldMultiSelection()) {
    CommitPickedFields(true);
    return;
  }
  vx_string action;
  vx_objectarray_tmpl<vx_wstring> names;
  pdf_signature_field sig(CurrentField()->GetFieldDict());
  if (!m_bEditable || !sig.GetLock(action, names) || (action != "Include" && action != "Exclude")) {
    m_pPickButton->setChecked(false);
    return;
  }
  reader->SetFieldMultiSelection(1);
  // Whatever was selected before is dropped first, since at commit the whole selection becomes the
  // new list.
  reader->UnselectAllFields();
  for (int i = 0; i < names.GetSize(); ++i) reader->SelectField(names[i]);
  m_pDocument->UpdateAllViews();
  m_pPickButton->setChecked(true);
}

bool VexoFieldPropertyWidget::HandleShotcutKey(int key, Qt::KeyboardModifiers modifiers,
                                               const QString&) {
  // Requires exactly Ctrl+Q; with Shift held as well the modifiers differ and the key is left to
  // others. The return value tells keyPressEvent whether the key was used.
  if (!m_pDocument || modifiers != Qt::ControlModifier || key != Qt::Key_Q) return false;
  if (!m_pWidget || !m_pLockCombo || m_pWidget->GetFieldType() != PDF_FIELDTYPE_SIGNATURE)
    return false;
  // Nothing is picked or stored where the document may not be changed.
  if (!m_bEditable) return false;
  // With "Lock these fields" already chosen, the shortcut behaves like the button and starts or
  // ends picking.
  if (m_pLockCombo->currentIndex() == 1) {
    on_signatureLockPushButton_clicked();
    return true;
  }
  {
    // The index is set without a signal and the slot is then called by hand, so it runs once and
    // is certain to be finished before picking starts.
    QSignalBlocker block(m_pLockCombo);
    m_pLockCombo->setCurrentIndex(1);
  }
  // Has to come before the button's slot, which reads the stored action and would refuse to start
  // while it is not yet Include.
  on_signatureLockComboBox_currentIndexChanged(1);
  // Picking was already on, under the other kind with a list. Only the kind changes then; calling
  // the slot again would end the picking.
  if (m_pPickButton->isChecked()) return true;
  on_signatureLockPushButton_clicked();
  return true;
}

// Entry point for toggling picking from outside the panel. It asks afresh whether the document may
// be designed and does not rely on the answer kept since the selection; the field's kind is not
// checked here, but starting still needs a stored lock with a list.
void VexoFieldPropertyWidget::ChangePickFieldsStatus() {
  if (!m_pDocument || !m_pFormConfig || !m_pWidget) return;
  if (!RF_CanDesignDocument(m_pDocument)) return;
  on_signatureLockPushButton_clicked();
}
