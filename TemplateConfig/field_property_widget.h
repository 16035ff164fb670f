// The designer's "Field Setting" panel: a two-column table of the selected
// form field's properties. Rows a field's kind lacks are hidden; each
// finished edit is compared with the stored value and, when it differs,
// written once to the field, its widget or its entry of the embedded form
// configuration, and the document is marked modified.
#ifndef TEMPLATECONFIG_FIELD_PROPERTY_WIDGET_H
#define TEMPLATECONFIG_FIELD_PROPERTY_WIDGET_H

#include <QDockWidget>
#include <QMap>
#include <QString>
#include <QVariant>

#include "vx/vx_array.h"
#include "vx/vx_string.h"

class CRF_Document;
class CRF_FormConfig;
class CRF_InterForm;
class CRF_Reader;
class CRF_Widget;
class FieldCheckCombox;
class FieldCombox;
class FieldLineEdit;
class FieldTextEdit;
class QCheckBox;
class QPushButton;
class QTableWidget;
class pdf_form_control;
class pdf_form_field;

class VexoFieldPropertyWidget : public QDockWidget {
  Q_OBJECT
 public:
  enum PropertyItem : int {
    ExportNameItem = 0,
    AltNameItem = 1,
    TypeItem = 2,
    MaxLenItem = 3,
    FontSizeItem = 4,
    CommonPropertyItem = 5,
    TextPropertyItem = 6,
    OrientationItem = 7,
    FormTypeItem = 8,
    FillRuleItem = 9,
    OptionValueItem = 10,
    DefaultValueItem = 11,
    AutoFillItem = 12,
    OptionsItem = 13,
    TermsItem = 14,
    JavaScriptItem = 15,
    TabFieldItem = 16,
    FillUrlItem = 17,
    CalculateItem = 18,  // never built
    PictureItem = 21,
    DataItem = 22,
    SignatureLockItem = 23
  };

  explicit VexoFieldPropertyWidget(QWidget* parent = nullptr);
  ~VexoFieldPropertyWidget() override;

  void LoadDictsFromDocument(CRF_Document* document);
  void ReloadDictsFromDocument(CRF_Document* document);
  void SetSelectedControl(pdf_form_control* control);
  bool HandleShotcutKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);
  void ChangePickFieldsStatus();
  void SetPropertyWidgetEnable(bool enabled, bool editable);
  void SetHandwritingForUI(bool handwriting);
  void setPropertyHidden(PropertyItem item, bool hidden);
  void setPropertyValue(PropertyItem item, QString text);
  QString GetFieldTypeString(pdf_form_field* field, CRF_InterForm* form);

  // For the frame and tests: the table, an item's row (-1 without one),
  // its value cell's widget and whether the row is hidden.
  QTableWidget* GetTable() const { return m_pTable; }
  int GetPropertyRow(PropertyItem item) const { return m_RowMap.value(item, -1); }
  QWidget* GetPropertyEditor(PropertyItem item) const;
  bool IsPropertyHidden(PropertyItem item) const;
  CRF_Widget* GetCurrentWidget() const { return m_pWidget; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private slots:
  void saveFieldConfig(QObject* sender, QString text);
  void on_hideCheckBox_stateChanged(int state);
  void on_readOnlyCheckBox_stateChanged(int state);
  void on_handwritingCheckBox_stateChanged(int state);
  void on_allowRichTextCheckBox_stateChanged(int state);
  void on_combCheckBox_stateChanged(int state);
  void on_orientationComboBox_currentIndexChanged(int currentIndex);
  void on_altName_TextChanged(QObject* sender, QString text);
  void on_maxLen_TextChanged(QObject* sender, QString text);
  void on_fontSize_TextChanged(QObject* sender, QString text);
  void on_defaultValue_TextChanged(QObject* sender, QString text);
  void on_tab_TextChanged(QObject* sender, QString text);

  void on_formTypeComboBox_currentIndexChanged(int currentIndex);
  void on_fillRule_TextChanged(QObject* sender, QString text);
  void on_optionValueComboBox_textChanged(QObject* sender, QString text);
  void OptionsTextChange(QString text);
  void termsTextChange(QString text);
  void on_javaScriptComboBox_currentIndexChanged(int currentIndex);
  void on_javaScriptTextEdit_textChanged(QObject* asender, QString currentText);
  void pictureStateChanged(int state);
  void dataStateChanged(int state);
  void pictureAspectChanged(QObject* sender, QString text);
  void dataFNSChanged(QObject* sender, QString text);
  void on_signatureLockComboBox_currentIndexChanged(int index);
  void on_signatureLockTextEdit_textChanged(QObject* sender, QString text);
  void on_signatureLockPushButton_clicked();

 private:
  // Builders.
  void AppendRow(PropertyItem item, const char* label, QWidget* editor, int height);
  QWidget* MakeCheckGroup(const QList<QCheckBox*>& boxes);
  void initExportNameControl();
  void initAltNameControl();
  void initTypeControl();
  void initMaxLenControl();
  void initFontSizeControl();
  void initCommonPropertyControl();
  void initTextPropertyControl();
  void initOrientationControl();
  void initFormTypeControl();
  void initFillRuleControl();
  void initOptionValueControl();
  void initDefaultValueControl();
  void initAutoFillControl();
  void initOptionsControl();
  void initTermsControl();
  void initJavaScriptControl();
  void initTabControl();
  void initFillUrlControl();
  void initPictureControl();
  void initDataControl();
  void initSignatureLockControl();
  void LoadAutoFillItem();
  void LoadOptionsItem();
  void LoadTermsItem();

  // Loaders.
  void setCommonProperty();
  void setTextProperty();
  void setOrientationValue();
  void setOptionValue();
  void setFormTypeValue();
  void setFillRuleValue();
  void setJavaScriptValue();
  void setCalculateValue();
  void setPictureValue();
  void setDataValue();
  void setSignatureLockValue();
  void ShowScript(int kind);

  // Helpers.
  CRF_Reader* Reader() const;
  pdf_form_field* CurrentField() const;
  int CurrentKind() const;
  // A handler may write: a document, a current widget, the panel
  // editable and no selection being loaded.
  bool CanWrite() const;
  void MarkModified();
  int ShownOrientationIndex();
  void SetComboTextColour(QWidget* combo, bool red);
  // Ends pick-fields mode, storing the picked names when they differ.
  void CommitPickedFields(bool refillEditor);
  void WriteFormParams(const QMap<QString, QVariant>* cls, const QString* fillRule);

  CRF_Document* m_pDocument;
  CRF_FormConfig* m_pFormConfig;
  CRF_Widget* m_pWidget;
  QTableWidget* m_pTable;
  QMap<PropertyItem, int> m_RowMap;
  bool m_bEditable;
  int m_nLoading;
  int m_nShownOrientation;

  FieldLineEdit* m_pExportNameEdit;
  FieldLineEdit* m_pAltNameEdit;
  FieldLineEdit* m_pTypeEdit;
  FieldLineEdit* m_pMaxLenEdit;
  FieldLineEdit* m_pFontSizeEdit;
  FieldLineEdit* m_pTabEdit;
  FieldLineEdit* m_pFillUrlEdit;
  FieldTextEdit* m_pDefaultValueEdit;
  FieldCombox* m_pOrientationCombo;
  FieldCombox* m_pAutoFillCombo;
  QCheckBox* m_pHideCheck;
  QCheckBox* m_pReadOnlyCheck;
  QCheckBox* m_pHandwritingCheck;
  QCheckBox* m_pRichTextCheck;
  QCheckBox* m_pCombCheck;
  FieldCombox* m_pFormTypeCombo;
  FieldTextEdit* m_pFillRuleEdit;
  FieldCombox* m_pOptionValueCombo;
  FieldCombox* m_pOptionsCombo;
  FieldCheckCombox* m_pTermsCombo;
  FieldCombox* m_pScriptCombo;
  FieldTextEdit* m_pScriptEdit;
  QCheckBox* m_pPictureCheck;
  FieldCombox* m_pAspectCombo;
  QCheckBox* m_pDataCheck;
  FieldLineEdit* m_pFNSEdit;
  FieldCombox* m_pLockCombo;
  FieldTextEdit* m_pLockEdit;
  QPushButton* m_pPickButton;
};

// The designer may change a document's fields: the reader's design
// permission is on, the file is writable and the document's permission
// bits allow modifying it (0x08) and its form fields (0x20). The property
// and data-definition panels share it.
bool RF_CanDesignDocument(CRF_Document* document);
// A plain text field whose value type is "text" may take handwriting.
bool RF_CanFieldHandwritingByField(CRF_Document* document, CRF_Widget* widget);
// Clears the handwriting flag (and lock) of a field that may no longer
// take it.
void RF_SyncFieldHandwritingState(CRF_Document* document, CRF_Widget* widget);
// The form parameters of the widget's default value (a JSON object): 1 with
// the outputs set, else 0 with them untouched.
int ParseFormParams_ByWidget(CRF_Widget* widget, vx_wstring& formType, int& supportPeriod,
                             int& supportSequence, vx_wstring& fillRule);
// The same members of one form class (missing ones give "" and 0).
void ParseFormParams_ByUserData(const QMap<QString, QVariant>& entry, vx_wstring& formType,
                                int& supportPeriod, int& supportSequence, vx_wstring& fillRule);
// A list box, or a combo box without its edit flag: its value and default
// value can only be one of its options.
bool RF_IsClosedChoice(pdf_form_field* field);
// 1 when both lists hold the same names in the same order.
int RF_IsFieldLockArrayEqual(vx_objectarray_tmpl<vx_wstring>& a,
                             vx_objectarray_tmpl<vx_wstring>& b);

#endif  // TEMPLATECONFIG_FIELD_PROPERTY_WIDGET_H
