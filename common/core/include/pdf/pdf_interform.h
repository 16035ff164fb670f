// The document's interactive form as far as the object layer needs it: the
// field hierarchy under the catalog's "AcroForm" dictionary, indexed by full
// field name, with one pdf_form_field per full name and one pdf_form_control
// per widget annotation. Action and metadata code use it to find every field
// and widget (shared actions, completion status); the form engine builds on
// these classes.
//
// Hostile hierarchies end: dictionaries deeper than 32 levels are ignored, a
// dictionary is loaded once per form, "Parent" chains are followed at most
// 32 steps, and fields deeper than 32 levels of the name tree are neither
// counted nor reachable by index (the form still owns and frees them).
//
// Field kinds, values, check states and choice options live in the field's
// dictionaries; the field object caches only its kind, flags and the font
// and size of its default appearance.
//
// Changes a user can see are announced to the form's notifier when the
// operation's notify argument is non-zero and a notifier is installed; a
// negative answer to a "Before" call refuses the change, which then writes
// nothing and sends no "After" call.
#ifndef PDF_INTERFORM_H
#define PDF_INTERFORM_H

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdf/pdf_action.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_default_appearance.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_map.h"
#include "vx/vx_string.h"

class pdf_document;
class pdf_fdf_document;
class vx_dib_source;
class pdf_font;
class pdf_field_level_index;
class pdf_interactive_form;
class pdf_form_field;
class pdf_form_control;
class pdf_xfa_form;
class pdf_page;
class vx_render_device;

// Field flags (Ff) the object layer reads.
#define PDF_FIELDFLAG_READONLY 0x1
#define PDF_FIELDFLAG_REQUIRED 0x2
#define PDF_FIELDFLAG_NOEXPORT 0x4
#define PDF_FIELDFLAG_RADIO 0x8000
#define PDF_FIELDFLAG_PUSHBUTTON 0x10000
#define PDF_FIELDFLAG_COMBO 0x20000
#define PDF_FIELDFLAG_FILESELECT 0x100000
#define PDF_FIELDFLAG_MULTISELECT 0x200000
// Rich text for text fields; radios in unison for buttons.
#define PDF_FIELDFLAG_RICHTEXT 0x2000000
#define PDF_FIELDFLAG_RADIOSINUNISON 0x2000000

// Application kind codes (pdf_form_field::GetFieldType).
#define PDF_FIELDTYPE_UNKNOWN 0
#define PDF_FIELDTYPE_PUSHBUTTON 1
#define PDF_FIELDTYPE_CHECKBOX 2
#define PDF_FIELDTYPE_RADIOBUTTON 3
#define PDF_FIELDTYPE_COMBOBOX 4
#define PDF_FIELDTYPE_LISTBOX 5
#define PDF_FIELDTYPE_TEXTFIELD 6
#define PDF_FIELDTYPE_SIGNATURE 7

// The full name of any dictionary: the "T" texts of it and its "Parent"
// chain joined by "."; dictionaries without "T" (or with an empty one) add
// nothing.
vx_wstring PDF_GetFullName(const pdf_dictionary* dict);

// An inheritable field attribute: the key's value in the dictionary or the
// nearest ancestor of its "Parent" chain that has it (references followed).
pdf_object* PDF_GetFieldAttr(const pdf_dictionary* dict, const vx_stringc& key);

// Annotation flags (F) that hide a widget: invisible, hidden, no view.
#define PDF_ANNOTFLAG_INVISIBLE 0x1
#define PDF_ANNOTFLAG_HIDDEN 0x2
#define PDF_ANNOTFLAG_NOVIEW 0x20

// The observer of a form, implemented by the form layer. "Before" calls may
// refuse (negative result) and may rewrite the text passed by reference; an
// operation that stores the text it announced stores it as rewritten.
class pdf_form_notify {
 public:
  virtual ~pdf_form_notify() {}
  // A text, rich text, combo-box or file value is about to change.
  virtual int BeforeValueChange(pdf_form_field* field, vx_wstring& value) = 0;
  virtual void AfterValueChange(pdf_form_field* field) = 0;
  // A list-box selection is about to change.
  virtual int BeforeSelectionChange(pdf_form_field* field, vx_wstring& value) = 0;
  virtual void AfterSelectionChange(pdf_form_field* field) = 0;
  // Check states changed; old_states holds one byte per non-null widget in
  // widget order, 1 where that widget was checked before.
  virtual void AfterCheckedStatusChange(pdf_form_field* field,
                                        const vx_array_tmpl<unsigned char>& old_states) = 0;
  virtual int BeforeFormReset(pdf_interactive_form* form) = 0;
  virtual void AfterFormReset(pdf_interactive_form* form) = 0;
  virtual int BeforeFormImportData(pdf_interactive_form* form) = 0;
  virtual void AfterFormImportData(pdf_interactive_form* form) = 0;
};

// A count that moves whenever some field's value may have become or stopped
// being handwriting, or fields came or went (one count for every form):
// what a caller keeps of which fields hold handwriting stays good while the
// count stands.
uint64_t PDF_HandwritingSerial();
void PDF_NoteHandwritingChange();

// Tree of partial field names. A node standing for a field carries it; a
// node owns its children, never the fields.
class pdf_field_tree : public vx_object {
 public:
  struct tree_node {
    tree_node* m_pParent;
    vx_array_tmpl<tree_node*> m_Children;
    vx_wstring m_csShortName;
    pdf_form_field* m_pField;
  };

  pdf_field_tree();
  ~pdf_field_tree();
  pdf_field_tree(const pdf_field_tree&) = delete;
  pdf_field_tree& operator=(const pdf_field_tree&) = delete;

  // Creates the path's missing nodes and sets the field on the last one. A
  // name that is empty or begins with "." stores nothing (returns 0).
  VX_BOOL SetField(const vx_wstring& name, pdf_form_field* field);
  pdf_form_field* GetField(const vx_wstring& name) const;
  // The node the path leads to (the root for a name beginning with "."),
  // null for an empty name or a partial name without a node.
  tree_node* FindNode(const vx_wstring& name) const;
  // Unlinks and deletes the path's node and everything below it; returns the
  // field it carried.
  pdf_form_field* RemoveField(const vx_wstring& name);
  void RemoveAll();

  // Fields at and below a node, in index order (pre-order, children in
  // insertion order, a field hiding what lies below it; 32 levels at most).
  int CountFields(const tree_node* node) const;
  pdf_form_field* GetFieldByIndex(const tree_node* node, int index) const;
  // The same lookup counting down in place: *remaining is lowered by one for
  // every field passed, so after a miss it holds the fields still to skip.
  // Null for a null node or pointer.
  static pdf_form_field* FindFieldByIndex(const tree_node* node, int* remaining);

  const tree_node* GetRoot() const { return &m_Root; }

 private:
  // Children by (parent, partial name), so that a form of thousands of
  // fields under one parent loads in linear time. Entries leave with their
  // nodes.
  struct child_key {
    const tree_node* m_pParent;
    std::wstring m_Name;
    bool operator==(const child_key& other) const {
      return m_pParent == other.m_pParent && m_Name == other.m_Name;
    }
  };
  struct child_key_hash {
    size_t operator()(const child_key& key) const {
      return std::hash<std::wstring>()(key.m_Name) ^
             (std::hash<const void*>()(key.m_pParent) * 31u);
    }
  };

  tree_node* Lookup(const tree_node* parent, const vx_wstringc& name) const;
  tree_node* Walk(const vx_wstring& name, VX_BOOL create) const;
  void DeleteNode(tree_node* node);
  // The whole form's fields in index order, listed again after a change:
  // scripts and lock checks ask for field i of thousands in turn.
  const std::vector<pdf_form_field*>& Order() const;
  void ForgetOrder() {
    m_OrderValid.store(false, std::memory_order_release);
    PDF_NoteHandwritingChange();
  }

  tree_node m_Root;
  mutable std::unordered_map<child_key, tree_node*, child_key_hash> m_ChildIndex;
  mutable std::vector<pdf_form_field*> m_Order;
  mutable std::atomic<bool> m_OrderValid{false};
  // Readers on other threads (drawing) may both find the list stale.
  mutable std::mutex m_OrderLock;
};

// One terminal field: its dictionary and its widgets in the order found.
class pdf_form_field : public vx_object {
 public:
  // Internal kinds, set from FT and Ff by SyncFieldFlags.
  enum Type : int {
    Unknown = 0,
    PushButton = 1,
    RadioButton = 2,
    CheckBox = 3,
    Text = 4,
    RichText = 5,
    File = 6,
    ListBox = 7,
    ComboBox = 8,
    Sign = 9
  };

  pdf_form_field(pdf_interactive_form* form, pdf_dictionary* dict);

  pdf_interactive_form* GetInterForm() const { return m_pForm; }
  pdf_dictionary* GetFieldDict() const { return m_pDict; }
  vx_wstring GetFullName() const { return PDF_GetFullName(m_pDict); }
  // Inherited "Ff" (0 when absent) and "FT" (empty when absent).
  uint32_t GetFieldFlags() const;
  vx_string GetFieldTypeName() const;

  // Re-reads FT and Ff (inherited) and classifies the field; an unknown or
  // missing FT leaves the kind as it was. Text and choice kinds load their
  // default appearance when it is first asked for (GetFont, GetFontSize).
  void SyncFieldFlags();
  int GetType() const { return m_Type; }
  // The application kind code (PDF_FIELDTYPE_...).
  int GetFieldType() const;
  VX_BOOL IsReadOnly() const { return (GetFieldFlags() & PDF_FIELDFLAG_READONLY) != 0; }
  void SetReadOnly(VX_BOOL bReadOnly);
  VX_BOOL IsRichText() const { return m_Type == RichText; }
  // TU and TM (inherited); written on the own dictionary when they differ.
  // The text forms write a PDF text string, the byte forms the bytes as given.
  vx_wstring GetAlternateName() const;
  void SetAlternateName(const vx_wstring& name);
  void SetAlternateName(const vx_string& bytes);
  vx_wstring GetMappingName() const;
  void SetMappingName(const vx_wstring& name);
  void SetMappingName(const vx_string& bytes);
  // Writes Ff on the own dictionary when it differs, and re-classifies.
  void SetFieldFlags(uint32_t flags);

  int CountControls() const { return m_ControlList.GetSize(); }
  pdf_form_control* GetControl(int index) const;
  // Removes a control from the field (not deleting it): its entry of a
  // check box's or radio button's Opt array, and its widget from Kids.
  void DeleteControl(const pdf_form_control* control);
  int GetControlIndex(const pdf_form_control* control) const {
    return control ? m_ControlList.Find((pdf_form_control*)control) : -1;
  }

  // The field's "AA" dictionary, inherited through the "Parent" chain; null
  // when none.
  pdf_aaction GetAdditionalAction() const;
  // Nothing when the dictionary already is the inherited one; a null
  // dictionary removes the own "AA"; otherwise the own "AA" refers to the
  // dictionary, made an indirect object first when it is not one. A
  // dictionary held directly inside another object is copied first, so
  // that no object has two owners.
  void SetAdditionalAction(const pdf_aaction& aaction);

  // True when some widget is neither invisible, hidden nor "no view" and
  // its Rect (corners in any order) has an area.
  VX_BOOL IsVisible() const;

  // The default appearance: the font named by the Tf operator of DA
  // (inherited, else the form's DA), looked up in the form's DR Font
  // dictionary, and its size. Font null and size 0 until one is found.
  // Loaded on first ask: opening a form loads none of its fonts.
  void LoadDA();
  pdf_font* GetFont() const;
  float GetFontSize() const;

  // ---- values
  // The current or default value as text: the export value of the checked
  // widget for buttons; V (RV first for rich text, DV as a fallback) or DV
  // for the others. A handwriting stream in the own V reads as empty; a
  // file-select value reads as the file name of its Filespec dictionary.
  vx_wstring GetFieldValue() const { return InternalGetValue(FALSE); }
  vx_wstring GetFieldDefaultValue() const { return InternalGetValue(TRUE); }
  // Stores a value. Fails (0, nothing stored) for values longer than
  // PDF_FORM_MAX_VALUE_LENGTH, file-select fields, signature fields, fields
  // of unknown kind, list-box values that match no option (an empty one
  // clears the list's choice) and changes the notifier refuses; push buttons
  // take nothing and succeed. With bNoAP the widgets' appearances are left as they are, for
  // callers that draw them themselves or refresh once after more changes.
  VX_BOOL SetFieldValue(const vx_wstring& value, int notify = 0, int bNoAP = 0) {
    return InternalSetValue(value, FALSE, notify, bNoAP);
  }
  VX_BOOL SetFieldDefaultValue(const vx_wstring& value) {
    return InternalSetValue(value, TRUE, 0, 1);
  }
  // Regenerates the appearance of every widget of a text, combo or list
  // field when the form generates appearances (the argument is not used);
  // buttons and check boxes keep theirs.
  void UpdateAP(pdf_form_control* control);
  // The own V (DV) as an object, references followed; null when absent.
  pdf_object* GetFieldObjectValue() const;
  pdf_object* GetFieldDefaultObjectValue() const;
  // The own V (DV) when it is a stream, else null.
  pdf_stream* GetFieldStreamValue() const;
  pdf_stream* GetFieldDefaultStreamValue() const;
  // File-select fields only (others: 0). Stores the object as V (DV), or
  // removes the key for null; an indirect object is stored as a reference,
  // a direct one is taken over when the result is 1 (on 0 the caller keeps
  // it).
  VX_BOOL SetFieldFileObjectValue(pdf_object* object, int notify = 0) {
    return InternalSetFileObjectValue(object, FALSE, notify);
  }
  VX_BOOL SetFieldDefaultFileObjectValue(pdf_object* object) {
    return InternalSetFileObjectValue(object, TRUE, 0);
  }
  // V (inherited) as text; RV (inherited) as text; empty when absent.
  vx_wstring GetPlainText() const;
  vx_wstring GetRichTextString() const;
  // Writes RV: the text form as a PDF text string, the byte form as given.
  void SetRichTextString(const vx_wstring& text);
  void SetRichTextString(const vx_string& bytes);
  // DS (inherited) as bytes; written only when it differs, empty removes it.
  vx_string GetDefaultStyle() const;
  void SetDefaultStyle(const vx_string& style);
  int GetMaxLen() const;
  // Text kinds only; 0 or less removes MaxLen.
  void SetMaxLen(int len);

  // ---- check boxes and radio buttons (kinds CheckBox and RadioButton)
  // Check boxes always, radio buttons with the unison flag: widgets with
  // the same export value are checked together.
  VX_BOOL IsUnison() const;
  // Export value of the first checked (default-checked) widget; empty when none.
  vx_wstring GetCheckValue(VX_BOOL bDefault) const;
  // Checks the first widget exporting the value and unchecks the others; an
  // empty value means "Off".
  VX_BOOL SetCheckValue(const vx_wstring& value, VX_BOOL bDefault, int notify = 0);
  // Checks or unchecks one widget and keeps V in step; 0 when there was
  // nothing to do.
  VX_BOOL CheckControl(int index, VX_BOOL bChecked, int notify = 0);
  VX_BOOL DefaultCheckControl(int index, VX_BOOL bChecked);
  // Rebuilds on-state names, Opt, V, DV and check states, giving the widget
  // at index (-1: none) the export value. Opt is used when an export value
  // needs Unicode or equal export values must stay apart (not in unison).
  void UpdateCheckOpt(int index, const wchar_t* value, int notify = 0);
  // Re-derives Opt, on-state names, V and DV after the unison flag changed.
  void UpdateUnisonStatus(int notify = 0);

  // ---- choice options and selection (list and combo boxes)
  // List boxes announce selection changes, combo boxes value changes.
  int CountOptions() const;
  // which 0: export value, 1: label.
  vx_wstring GetOptionText(int index, int which) const;
  vx_wstring GetOptionValue(int index) const { return GetOptionText(index, 0); }
  vx_wstring GetOptionLabel(int index) const { return GetOptionText(index, 1); }
  int FindOption(const vx_wstring& value) const { return FindOptionValue(value, 0); }
  int FindOptionValue(const vx_wstring& value, int start) const;
  int InsertOption(const vx_wstring& label, int index, int notify = 0);
  VX_BOOL SetOptionText(int index, int which, const vx_wstring& text);
  VX_BOOL SetOptionLabel(int index, const vx_wstring& label, int notify = 0);
  // Changes an option's export value and keeps it selected when it was.
  VX_BOOL SetOptionValue(int index, const vx_wstring& value, int notify = 0);
  // Removes an option, deselecting it first and shifting the selected
  // indices above it down by one.
  VX_BOOL DeleteOption(int index, int notify = 0);
  VX_BOOL ClearOptions(int notify = 0);

  VX_BOOL IsItemSelected(int index) const;
  VX_BOOL IsOptionSelected(int index) const;
  int CountSelectedItems() const;
  int CountSelectedOptions() const;
  int GetSelectedOptionIndex(int n) const;
  int GetSelectedIndex(int n) const;
  // Appends the texts of the selected values (V, else I) of this field; the
  // field argument is not read.
  void GetSelectedItemValues(const pdf_form_field* field,
                             vx_objectarray_tmpl<vx_wstring>& values) const;
  VX_BOOL SetItemSelection(int index, VX_BOOL bSelected, int notify = 0);
  // List boxes: selects exactly the options with these export values (the
  // first option of each value), announced as one selection change. Fails
  // with nothing changed when a value matches no option, or when several
  // values are given to a list without multiple selection.
  VX_BOOL SetSelectedValues(const vx_objectarray_tmpl<vx_wstring>& values, int notify = 0,
                            int bNoAP = 0);
  VX_BOOL SelectOption(int index, VX_BOOL bSelected, int notify = 0);
  VX_BOOL ClearSelection(int notify = 0);
  // Removes I only.
  VX_BOOL ClearSelectedOptions(int notify = 0);
  int GetDefaultSelectedItem() const;
  VX_BOOL IsItemDefaultSelected(int index) const;
  VX_BOOL SetItemDefaultSelection(int index, VX_BOOL bSelected);
  int GetTopVisibleIndex() const;
  void SetTopVisibleIndex(int index);

  // ---- clinical-data extensions: the own private "Tabrix" dictionary (no
  // inheritance). Getters give empty text or false without it; setters make
  // it first; an empty text or false removes the key.
  pdf_dictionary* GetPrivateDict() const;
  pdf_dictionary* GetOrCreatePrivateDict();
  vx_wstring GetDataSpecName() const;
  void SetDataSpecName(const vx_wstring& text);
  vx_wstring GetDataSpec() const;
  void SetDataSpec(const vx_wstring& text);
  vx_wstring GetCodeName() const;
  void SetCodeName(const vx_wstring& text);
  void GetCodeList(vx_objectarray_tmpl<vx_wstring>& codes,
                   vx_objectarray_tmpl<vx_wstring>& titles) const;
  void SetCodeList(const vx_objectarray_tmpl<vx_wstring>& codes,
                   const vx_objectarray_tmpl<vx_wstring>& titles);
  // Export values and labels of the inherited Opt array, in order.
  void GetEmbededCodeList(vx_objectarray_tmpl<vx_wstring>& codes,
                          vx_objectarray_tmpl<vx_wstring>& titles) const;
  VX_BOOL IsFieldHW() const;
  void SetFieldHW(VX_BOOL flag);
  vx_wstring GetFieldVarName() const;
  void SetFieldVarName(const vx_wstring& text);
  vx_wstring GetFieldTerms() const;
  void SetFieldTerms(const vx_wstring& text);
  vx_wstring GetFieldTermCategory() const;
  void SetFieldTermCategory(const vx_wstring& text);
  VX_BOOL IsForbidReviewSign() const;
  void SetForbidReviewSign(VX_BOOL flag);

  // ---- the field's state entry in Info "FieldStates" (keyed by the digest
  // of the full name). Writers make Info, FieldStates and the entry when
  // missing; readers give false or empty text.
  void SetFieldNA(VX_BOOL flag, const vx_wstring& reason, const vx_wstring& user_id,
                  const vx_wstring& user_name, const vx_string& time);
  void SetFieldVoid(VX_BOOL flag, const vx_wstring& reason, const vx_wstring& user_id,
                    const vx_wstring& user_name, const vx_string& time);
  // Clearing removes the reviewer and time but keeps Checked false.
  void SetFieldUserChecked(VX_BOOL flag, const vx_wstring& user_id, const vx_wstring& user_name,
                           const vx_string& time);
  void SetAllowEmpty(VX_BOOL flag);
  VX_BOOL IsFieldNA() const;
  VX_BOOL IsFieldVoid() const;
  VX_BOOL IsFieldUserChecked() const;
  VX_BOOL IsAllowEmpty() const;
  VX_BOOL IsFieldFinalValueHW() const;
  vx_wstring GetFieldFinalValue() const;
  vx_wstring GetFieldFinalValueParams() const;
  vx_wstring GetFieldValueParams() const { return GetFieldFinalValueParams(); }
  vx_string GetFieldLastModified() const;
  vx_wstring GetFieldModifiedReason() const;
  vx_wstring GetFieldLastUserID() const;
  vx_wstring GetFieldLastUserName() const;

  // ---- handwriting values: a Base64 JPEG in an unfiltered stream (HW true,
  // HWFormat Base64, M the time of writing) set as the own V. Storing locks
  // the fields named by the field's Lock and records in the value's
  // PrevReadonly those that were read-only already; clearing unlocks the
  // others. 1 on success, 0 when refused (nothing made or changed).
  VX_BOOL SetFieldHWBase64Value(const vx_string& data, const vx_string& time, int notify = 0);
  // The same for a bitmap, stored as an image with HW, Width, Height, HDPI
  // and VDPI; 0 (nothing made) for a bitmap the image writer refuses.
  VX_BOOL SetFieldHWValue(const vx_dib_source* bitmap, float hdpi, float vdpi,
                          const vx_string& time, int notify = 0);
  // Removes a handwriting value; 0 (nothing changed) when V is not one.
  VX_BOOL ClearFieldHWValue(int notify = 0);
  // Sets V (DV) to the object, or removes it for null, announcing an empty
  // text; an indirect object is stored as a reference, a direct one taken
  // over (on refusal the caller keeps it).
  VX_BOOL InternalSetHWObjectValue(pdf_object* object, VX_BOOL bDefault, int notify);
  VX_BOOL IsFieldValueHW() const;
  vx_string GetFieldValueHWFormat() const;

  // Restores the default value; 1 when something changed, 0 when nothing
  // was to be done or the change was refused.
  VX_BOOL ResetField(int notify = 0);

  pdf_interactive_form* m_pForm;
  pdf_dictionary* m_pDict;
  vx_array_tmpl<pdf_form_control*> m_ControlList;

 private:
  vx_wstring InternalGetValue(VX_BOOL bDefault) const;
  VX_BOOL InternalSetValue(const vx_wstring& value, VX_BOOL bDefault, int notify, int bNoAP);
  // Installs a new handwriting stream as V: undoes the earlier value's lock,
  // sets V and locks anew.
  void StoreHWStream(pdf_stream* stream, VX_BOOL had_handwriting);
  VX_BOOL InternalSetFileObjectValue(pdf_object* object, VX_BOOL bDefault, int notify);
  pdf_object* GetAttr(const char* key) const { return PDF_GetFieldAttr(m_pDict, key); }
  pdf_array* GetOptArray() const;
  pdf_array* GetSelectedArray() const;
  // The installed notifier when notify is set, else null.
  pdf_form_notify* Notifier(int notify) const;
  // Announces an option or selection change in the way of the field's kind;
  // FALSE when refused.
  VX_BOOL NotifyBeforeChoice(int notify, vx_wstring& text);
  void NotifyAfterChoice(int notify);

  // UpdateAP after a value or selection change, under the process-wide
  // switch; a setter that calls others refreshes once, at its end.
  void RefreshAP();

  int m_Type;
  int m_nRefreshHold = 0;
  uint32_t m_Flags;
  float m_FontSize;
  pdf_font* m_pFont;  // the document's font cache owns it
  bool m_bDAPending = false;
};

// Check boxes always, radio buttons with the unison flag (inherited).
VX_BOOL PDF_FormField_IsUnison(const pdf_form_field* field);
// Appends 1 for each checked and 0 for each unchecked widget of the field,
// null widgets skipped.
void PDF_SaveCheckedFieldStatus(const pdf_form_field* field,
                                vx_array_tmpl<unsigned char>& statuses);

// The icon fit of a push button (MK IF): how its icon is scaled and placed.
// A setter on a wrapper without a dictionary makes a direct one and keeps it
// (SetIconFit then stores it in the widget).
class pdf_icon_fit {
 public:
  // SW: always, when bigger, when smaller, never.
  enum ScaleMethod : int { Always = 0, Bigger = 1, Smaller = 2, Never = 3 };

  explicit pdf_icon_fit(pdf_dictionary* dict = nullptr) : m_pDict(dict) {}
  pdf_dictionary* GetDict() const { return m_pDict; }

  ScaleMethod GetScaleMethod() const;
  void SetScaleMethod(ScaleMethod method);
  // S: true unless "A" (anamorphic).
  VX_BOOL IsProportionalScale() const;
  void ProportionalScale(int bProportional);
  // A: where the icon sits in the spare room, 0.5 and 0.5 by default.
  void GetIconPosition(float& x, float& y) const;
  void SetIconPosition(float x, float y);
  // FB: scale to the full widget box, ignoring its border.
  VX_BOOL GetFittingBounds() const;
  void SetFittingBounds(int bFittingBounds);

 private:
  pdf_dictionary* Writable();
  pdf_dictionary* m_pDict;
};

// One widget annotation and its field.
class pdf_form_control : public vx_object {
 public:
  pdf_form_control(pdf_interactive_form* form, pdf_form_field* field, pdf_dictionary* widget)
      : m_pForm(form), m_pField(field), m_pWidgetDict(widget) {}

  pdf_interactive_form* GetInterForm() const { return m_pForm; }
  pdf_form_field* GetField() const { return m_pField; }
  pdf_dictionary* GetWidget() const { return m_pWidgetDict; }
  // The widget's Rect (all zero when absent).
  pdf_rect GetRect() const;

  // Check boxes and radio buttons: the first key of the normal appearance
  // dictionary other than "Off" (empty when none); the export value (the
  // field's Opt entry at the widget's index, else the on-state name, "Yes"
  // when empty); checked when AS is the on-state name.
  vx_string GetOnStateName() const;
  vx_wstring GetExportValue() const;
  VX_BOOL IsChecked() const;
  VX_BOOL IsDefaultChecked() const;
  // Sets AS to the on-state name or "Off".
  void CheckControl(VX_BOOL bChecked);
  // Renames the on state in AP N (and D) and AS; "Off" and empty become "Yes".
  void SetOnStateName(const vx_string& name);
  // Gives the widget a new export value ("Off" and empty become "Yes").
  void SetExportValue(const vx_wstring& value, int notify = 0);
  // True when the widget's F has none of the invisible, hidden and no-view bits.
  VX_BOOL IsVisible() const;

  // The widget's own "AA" when it has the key, else its field's inherited
  // one; null when none.
  pdf_aaction GetAdditionalAction() const;
  // Nothing when the dictionary is already the current one; otherwise AA
  // refers to it (made indirect first), or is removed for an empty one.
  void SetAdditionalAction(const pdf_aaction& aaction);
  // The same pair for the activation action A.
  pdf_action GetAction() const;
  void SetAction(const pdf_action& action);

  // ---- appearance characteristics (MK) and other widget entries
  enum HighlightingMode : int { None = 0, Invert = 1, Outline = 2, Push = 3, Toggle = 4 };
  // H, invert by default and for unknown names.
  HighlightingMode GetHighlightingMode() const;
  void SetHighlightingMode(HighlightingMode mode);
  VX_BOOL HasMKEntry(vx_string key) const;
  void RemoveMKEntry(vx_string key);
  // MK R in 0..359 (a multiple of 90 in well-formed files).
  int GetRotation() const;
  // Stores the rotation normalised to 0..359.
  void SetRotation(int degrees);
  pdf_icon_fit GetIconFit() const;
  void SetIconFit(const pdf_icon_fit& fit);
  // MK TP, the caption position; 0 removes it.
  int GetTextPosition() const;
  void SetTextPosition(int position);
  // DA: the widget's, else the field's inherited one, else the form's.
  pdf_default_appearance GetDefaultAppearance() const;
  // Stores the text as the widget's DA when it differs; empty removes DA.
  void SetDefaultAppearance(const pdf_default_appearance& da);
  // The font the DA names: from the inherited DR, the form's fonts, then the
  // page's resources; null when none.
  pdf_font* GetDefaultControlFont() const;
  // Makes DA name the font when it is one of the form's fonts.
  void SetDefaultControlFont(const pdf_font* font);
  // Q: the widget's, else the field's inherited one, else the form's.
  int GetControlAlignment() const;
  void SetControlAlignment(int q);
  // A colour array of MK ("BC", "BG") as opaque 0xAARRGGBB and its type
  // (0 none, 1 gray, 2 RGB, 3 CMYK by the array's length).
  unsigned int GetColor(int& type, vx_string key) const;
  float GetOriginalColor(int index, vx_string key) const;
  void GetOriginalColor(int& type, float* components, vx_string key) const;
  // Writes the colour as gray, RGB or CMYK (type 1-3); another type leaves
  // an empty (transparent) array. Nothing when it already reads as argb.
  void SetColor(int type, unsigned int argb, vx_string key);
  // Captions ("CA", "RC", "AC") as text; an empty caption is stored.
  vx_wstring GetCaption(vx_string key) const;
  void SetCaption(const vx_string& bytes, vx_string key);
  void SetCaption(const vx_wstring& text, vx_string key);
  // Icons ("I", "RI", "IX"); the stream must be an indirect object; null
  // removes the key.
  pdf_stream* GetIcon(vx_string key) const;
  void SetIcon(const pdf_stream* icon, vx_string key);
  // The state whose appearance shows the widget checked: the on-state
  // name, or for a radio button whose field has Opt, its index as text.
  vx_string GetCheckedAPState() const;
  // Draws the widget's appearance of the mode onto the device, with the
  // form's DR as resources; nothing for a hidden widget or without one.
  void DrawControl(vx_render_device* device, vx_matrix* matrix, pdf_page* page,
                   pdf_annot::AppearanceMode mode);

  pdf_interactive_form* m_pForm;
  pdf_form_field* m_pField;
  pdf_dictionary* m_pWidgetDict;
};

class pdf_interactive_form : public vx_object {
 public:
  // Loads the field hierarchy once. The form owns its field and control
  // objects; the dictionaries stay the document's.
  explicit pdf_interactive_form(pdf_document* doc, int bGenerateAP = 0);
  ~pdf_interactive_form();
  pdf_interactive_form(const pdf_interactive_form&) = delete;
  pdf_interactive_form& operator=(const pdf_interactive_form&) = delete;

  pdf_document* GetDocument() const { return m_pDocument; }
  pdf_dictionary* GetFormDict() const { return m_pFormDict; }

  // The observer of value, selection and check changes; not owned, null
  // removes it.
  void SetFormNotify(pdf_form_notify* notify) { m_pFormNotify = notify; }
  pdf_form_notify* GetFormNotify() const { return m_pFormNotify; }
  // The XFA packets, made when the form dictionary's "XFA" is an array;
  // null otherwise.
  pdf_xfa_form* GetXFAForm() const { return m_pXFAForm; }

  // Non-zero when the catalog has an "AcroForm" dictionary.
  VX_BOOL HasForm() const { return m_pFormDict != nullptr; }

  // Non-zero when the form counts as completed: form filling is not allowed
  // (neither the annotation bit 0x20 nor the fill-form bit 0x100 of the user
  // permissions survives, certification with DocMDP P 1 clearing both, P 2
  // clearing 0x20), or every field still open for input has been dealt
  // with. A field is open unless read-only (Ff bit 1, inherited) or marked
  // not applicable or void in the Info dictionary's "FieldStates". An open
  // signature field is dealt with when signed (V with a ByteRange array and
  // non-empty Contents) or marked "FakeField" in its private "Tabrix"
  // dictionary; any other open field only when it takes handwriting ("HW" in
  // "Tabrix") and its last recorded value was handwriting ("HW" of its
  // "FieldStates" entry). Field values themselves are not looked at.
  VX_BOOL IsFormCompleted() const;

  // Fields at or below the node of a full name (all fields for an empty
  // name); 0 when the name matches no node.
  int CountFields(const vx_wstring& name = vx_wstring()) const;
  // The field at the index in CountFields order; null when nothing matches.
  pdf_form_field* GetField(unsigned int index, const vx_wstring& name = vx_wstring()) const;
  // The field registered under the dictionary's full name.
  pdf_form_field* GetFieldByDict(const pdf_dictionary* dict) const;

  // All controls (empty name) or those of the field with that full name.
  int CountControls(const vx_wstring& name = vx_wstring()) const;
  pdf_form_control* GetControl(unsigned int index, const vx_wstring& name) const;
  pdf_form_control* GetControlByDict(const pdf_dictionary* widget) const;
  VX_BOOL IsValidFormField(const void* p) const;
  VX_BOOL IsValidFormControl(const void* p) const;
  // Full names of every field in index order.
  void GetAllFieldNames(vx_objectarray_tmpl<vx_wstring>& names) const;

  // Widgets of a page dictionary, in "Annots" order.
  int CountPageControls(const pdf_dictionary* page) const;
  pdf_form_control* GetPageControl(const pdf_dictionary* page, int index) const;
  // The widget whose Rect holds the point (edges included); where widgets
  // overlap, the later one in "Annots" (drawn on top) wins.
  pdf_form_control* GetControlAtPoint(const pdf_dictionary* page, float x, float y) const;
  // The next (bNext) or previous page, cyclically, holding a widget of this
  // form; -1 when none or for a page out of range.
  int GetPageWithWidget(int page, VX_BOOL bNext) const;

  // The Info "FieldStates" entry of a full name (the key is the MD5 hex of
  // the name's UTF-8 bytes); null when absent.
  pdf_dictionary* GetFieldStateEntry(const vx_wstring& full_name) const;
  // The entry, making Info, FieldStates (indirect) and the entry (with its
  // Name) when missing; null for an empty name or when Info cannot be made.
  pdf_dictionary* GetOrCreateFieldStateEntry(const vx_wstring& full_name);
  // Moves an entry to the digest of a new name (renaming a field); an entry
  // already under the new digest is kept and the old one left alone.
  void MoveFieldStateEntry(const vx_wstring& old_name, const vx_wstring& new_name);
  // Writes the last recorded value of a full name; nothing for an empty name.
  void UpdateFieldValueState(const vx_wstring& full_name, const vx_wstring& value,
                             VX_BOOL handwriting, const vx_string& last_modified,
                             const vx_wstring& reason, const vx_wstring& user_id,
                             const vx_wstring& user_name, const vx_wstring& value_params);
  // Info "ExtraFields": records of data items without a widget.
  int CountExtraFieldCount() const;
  pdf_dictionary* GetExtraField(int index) const;
  // The first record whose Name equals the name; null for an empty name.
  pdf_dictionary* GetExtraField(const vx_wstring& name) const;
  // Appends a direct record (taken over; freed when it cannot be stored).
  void AddTxtraField(pdf_dictionary* record);
  VX_BOOL HasExtraField(const vx_wstring& name) const { return GetExtraField(name) != nullptr; }
  vx_string GetExtralFieldType(const vx_wstring& name) const;
  // Value and HW of the name's state entry; FALSE (outputs untouched)
  // without one.
  VX_BOOL GetExtraFieldValue(const vx_wstring& name, vx_wstring& value, VX_BOOL& handwriting) const;

  // ---- form data. Field lists: a field takes part when its presence in
  // the list equals the include flag.
  // The first field in form order that takes part, is required (and may be
  // exported) and has an empty value (inherited); no list: every field.
  pdf_form_field* CheckRequiredFields(const vx_array_tmpl<pdf_form_field*>* fields = nullptr,
                                      VX_BOOL bInclude = TRUE) const;
  // A new FDF document (the caller's) with the values of the fields that
  // take part, flat by full name; a path names the PDF file the data
  // belongs to. A file-select value embeds the file only when the user
  // picked it in this session (AddPickedFile) and it holds at most 64 MiB;
  // otherwise its name is exported.
  pdf_fdf_document* ExportToFDF(const vx_wstring& pdf_path, VX_BOOL bSimple = FALSE) const;
  pdf_fdf_document* ExportToFDF(const vx_wstring& pdf_path,
                                const vx_array_tmpl<pdf_form_field*>& fields, VX_BOOL bInclude,
                                VX_BOOL bSimple) const;
  void AddPickedFile(const vx_wstring& path) { m_PickedFiles.Add(path); }
  // Sets field values from an FDF document (strings decoded as PDF text,
  // Kids nested at most 32 levels); 0 when it has no FDF Fields array or
  // the import was refused.
  VX_BOOL ImportFromFDF(const pdf_fdf_document* fdf, int notify = 0);
  // Each entry dictionary once per import (`seen`, made here when null), so
  // Kids that list an entry twice or loop back cost nothing.
  void FDF_ImportField(const pdf_dictionary* field, const vx_wstring& parent, int notify, int depth,
                       std::unordered_set<const pdf_dictionary*>* seen = nullptr);
  VX_BOOL ResetForm(int notify = 0);
  VX_BOOL ResetForm(const vx_array_tmpl<pdf_form_field*>& fields, VX_BOOL bInclude, int notify = 0);
  // Rebuilds every field and control object (those handed out before
  // become invalid); no notification.
  void ReloadForm();

  // Field dictionaries found by walking the raw hierarchy instead of the
  // tree: the elements of Fields for an empty name, else the Kids of the
  // dictionary the name leads to (the dictionary itself when it has none).
  int CountInternalFields(const vx_wstring& name) const;
  pdf_dictionary* GetInternalField(unsigned int index, const vx_wstring& name) const;
  // Loads the widgets of a page dictionary that the form does not know yet.
  void FixPageFields(const pdf_dictionary* page);
  // Adopts a widget met on a page: field_dict (the nearest dictionary up
  // from the widget with FT) becomes or joins a field and is linked into
  // its parent's Kids or the form's Fields when not there already.
  pdf_form_control* AdoptControl(pdf_dictionary* field_dict, pdf_dictionary* widget);

  // ---- names typed by users
  // Brings a full name into its normal form (every partial name without
  // leading dots and blanks or trailing blanks, empty ones dropped, joined
  // by single dots) and tests it against the form's fields: the same name
  // is refused for another kind (application kind codes), and a name that
  // would sit above or below an existing field is refused. On success the
  // name is replaced by its normal form; on refusal it is left as it was.
  // The excluded field may keep its own name; with an excluded control it
  // is still tested when it has two or more widgets.
  VX_BOOL ValidateFieldName(vx_wstring& name, int kind, const pdf_form_field* excluded_field,
                            const pdf_form_control* excluded_control);
  VX_BOOL ValidateFieldName(vx_wstring& name, int kind);
  // For a new name of a whole field, and of one widget moved away.
  VX_BOOL ValidateFieldName(const pdf_form_field* field, vx_wstring& name);
  VX_BOOL ValidateFieldName(const pdf_form_control* control, vx_wstring& name);
  // 1 equal, 2 name1 a proper prefix of name2, 3 the reverse, 0 otherwise
  // (prefixes by characters: "a" and "ab" give 2).
  static int CompareFieldName(const vx_wstring& name1, const vx_wstring& name2);
  static int CompareFieldName(const vx_string& name1, const vx_string& name2);

  // ---- structure. Names are validated (and normalised in place) first;
  // widgets are never placed on pages here (no Rect, P or Annots).
  // A new field of the application kind (1-7), or the existing field of
  // that name; null for an empty or refused name or another kind.
  pdf_form_field* CreateField(vx_wstring& name, int kind);
  // Places a dictionary under the full name, making the missing parents,
  // and registers it; null for a null dictionary.
  pdf_form_field* CreateField(pdf_dictionary* dict, const vx_wstring& name);
  // A new widget of the field of that name, made when missing (its
  // dictionary then is its one widget).
  pdf_form_control* CreateControl(vx_wstring& name, int kind);
  // Links the widget under the field (splitting a field dictionary that is
  // its own widget) and registers it.
  pdf_form_control* AddWidgetToField(pdf_form_field*& field, pdf_dictionary* widget);
  // Moves a field, with its value and widgets, to a new full name, merging
  // it into a field already there; `field` then designates the result.
  VX_BOOL RenameField(pdf_form_field*& field, vx_wstring& newName);
  // Moves every field at or below a name (all of one kind, else nothing
  // changes and the result is 0).
  VX_BOOL RenameField(vx_wstring oldName, vx_wstring& newName);
  // Moves one widget to a new full name, keeping its export value and
  // check states; `control` then designates its new control.
  VX_BOOL RenameControl(pdf_form_control*& control, vx_wstring& newName);
  // Deletes a field and its controls; ancestors left without kids are
  // unlinked too. The dictionaries stay in the document.
  void DeleteField(pdf_form_field*& field);
  // Every field at or below the name (all fields for an empty name).
  void DeleteField(vx_wstring name);
  // One widget's control; the field goes too when it was its only one.
  void DeleteControl(pdf_form_control*& control);

  // ---- appearance generation
  // The process-wide switch (on at start) under which value setters and
  // page annotation lists regenerate appearances.
  static void EnableUpdateAP(int bUpdateAP) { m_bUpdateAP = bUpdateAP; }
  static int UpdatingAPEnabled() { return m_bUpdateAP; }
  // NeedAppearances of the form dictionary (0 without one).
  int NeedConstructAP() const;
  // Sets NeedAppearances (making the form dictionary when needed) and this
  // form's own generation flag together.
  void NeedConstructAP(int bNeedAP);
  // Non-zero when value changes regenerate this form's widget appearances.
  int IsGeneratingAP() const { return m_bGenerateAP; }
  // The first form made over a document and still alive, or null: page
  // annotation lists use it for the shared-appearance test.
  static pdf_interactive_form* GetDocumentForm(const pdf_document* doc);
  // 1 when more than one appearance entry of the form's widgets is the
  // object with that number.
  int IsAppearanceShared(unsigned int objnum);
  // Drops the appearance use counts (rebuilt on the next sharing test);
  // called whenever widgets come or go.
  void ClearAPUsage();
  // Appearance object number -> entries using it; owned, null until built.
  vx_ptr2ptr_map* m_pAPUsage;

  // ---- form dictionary: resources, default appearance, alignment
  // Makes the form dictionary when there is none and completes DR and DA.
  void InitFormDict();
  // Q of the form dictionary (0 when absent); setting makes the dictionary.
  int GetFormAlignment() const;
  void SetFormAlignment(int q);
  // DA of the form dictionary; an empty text removes it.
  pdf_default_appearance GetDefaultAppearance() const;
  void SetDefaultAppearance(const pdf_default_appearance& da);
  // A name not yet a key of the resources' `type` dictionary: the prefix
  // ("GS", "CS", "ZiTi" or "Res" by type when empty) cut or padded with
  // digits to minLength, then grown until it is free.
  static vx_string GenerateNewResourceName(const pdf_dictionary* resources, const char* type,
                                           int minLength, const char* prefix);
  // The document's standard font of the name, WinAnsi-encoded except for
  // ZapfDingbats; null for a null document or an empty name.
  static pdf_font* AddStandardFont(const pdf_document* doc, vx_string name);
  // A font made from the system's substitute for the face name in the
  // Windows character set (1: the native set).
  static pdf_font* AddSystemFont(const pdf_document* doc, vx_string faceName,
                                 unsigned char charset);
  static pdf_font* AddSystemFont(const pdf_document* doc, vx_wstring faceName,
                                 unsigned char charset);
  // The platform's native-font hooks: this platform names no native or
  // default system font, so they give an empty name and no font.
  static pdf_font* AddSystemDefaultFont(const pdf_document* doc);
  static vx_string GetNativeFont(unsigned char charset, void* logFont);
  static vx_string GetNativeFont(void* logFont);
  static pdf_font* AddNativeFont(unsigned char charset, const pdf_document* doc);
  static pdf_font* AddNativeFont(const pdf_document* doc);

  // ---- fonts listed in DR (the key is the font's tag, the name DA uses)
  int CountFormFonts() const;
  pdf_font* GetFormFont(unsigned int index, vx_string& tag) const;
  // By tag (#xx escapes decoded first).
  pdf_font* GetFormFont(vx_string tag) const;
  // By base font name without spaces.
  pdf_font* GetFormFont(vx_string fontName, vx_string& tag) const;
  pdf_font* GetNativeFormFont(unsigned char charset, vx_string& tag) const;
  pdf_font* GetNativeFormFont(vx_string& tag) const;
  VX_BOOL FindFormFont(const pdf_font* font, vx_string& tag) const;
  VX_BOOL FindFormFont(vx_string fontName, pdf_font*& font, vx_string& tag) const;
  // Lists the font under a new tag (its base font name by default); a font
  // already listed keeps its tag.
  void AddFormFont(const pdf_font* font, vx_string& tag);
  pdf_font* AddNativeFormFont(unsigned char charset, vx_string& tag);
  pdf_font* AddNativeFormFont(vx_string& tag);
  void RemoveFormFont(const pdf_font* font);
  void RemoveFormFont(vx_string tag);
  // The font DA names, and changing it (keeping DA's size).
  pdf_font* GetDefaultFormFont() const;
  void SetDefaultFormFont(const pdf_font* font);

  // ---- calculation order (CO), positions from 0
  int CountFieldsInCalculationOrder() const;
  pdf_form_field* GetFieldInCalculationOrder(int index) const;
  int FindFieldInCalculationOrder(const pdf_form_field* field) const;
  // The field's position afterwards; appended for an index out of range.
  int InsertFieldInCalculationOrder(const pdf_form_field* field, int index);
  // Moves the field before the element at index (counted before the move);
  // an index out of range moves it to the end. -1 when it is not listed.
  int MoveFieldInCalculationOrder(const pdf_form_field* field, int index);
  void RemoveFieldInCalculationOrder(const pdf_form_field* field);

 protected:
  // Drops the field's controls; with unlink_widgets their dictionaries
  // also leave the field dictionary's Kids.
  void ReleaseControls(pdf_form_field* field, bool unlink_widgets);
  // Takes a field dictionary out of the hierarchy, and ancestors left empty.
  void UnlinkFieldDict(pdf_dictionary* dict);
  // Removes the field from the tree and deletes the object.
  void ForgetField(pdf_form_field* field, const vx_wstring& name);
  bool NameConflicts(const vx_wstring& result, bool last_pass, int kind,
                     const pdf_form_field* excluded_field,
                     const pdf_form_control* excluded_control) const;
  void LoadField(pdf_dictionary* dict, int depth);
  pdf_form_field* AddTerminalField(pdf_dictionary* dict);
  pdf_form_control* AddControl(pdf_form_field* field, pdf_dictionary* widget);
  pdf_dictionary* FindInternalDict(const vx_wstring& name, pdf_array** fields) const;
  VX_BOOL PageHasControl(const pdf_dictionary* page) const;
  VX_BOOL IsFieldDealtWith(const pdf_form_field* field) const;
  uint32_t GetFillPermissions() const;

  static int m_bUpdateAP;
  // Files (add) or withdraws the form in the document-to-form registry.
  static void RegisterDocumentForm(pdf_interactive_form* form, bool add);

  pdf_document* m_pDocument;
  int m_bGenerateAP;
  pdf_dictionary* m_pFormDict;
  // Widget identity -> control (owned). Never the widget's address: a
  // widget freed behind the form's back must not lend its control to a
  // dictionary made later at the same place.
  vx_map_tmpl<uint64_t, pdf_form_control*> m_ControlMap;
  static uint64_t ControlKey(const pdf_dictionary* widget) {
    return widget ? widget->GetIdentity() : 0;
  }
  pdf_field_tree* m_pFieldTree;                   // owned
  vx_array_tmpl<pdf_form_field*> m_AllFields;     // every field made (owned)
  vx_ptr2ptr_map m_Loaded;                        // dictionaries already loaded
  pdf_form_notify* m_pFormNotify;                 // not owned
  pdf_xfa_form* m_pXFAForm;                       // owned
  vx_objectarray_tmpl<vx_wstring> m_PickedFiles;  // files the user picked
  // Top-level field names of a large form, for adding and renaming without
  // walking every sibling.
  std::unique_ptr<pdf_field_level_index> m_pLevelIndex;
};

// The form dictionary's fonts and default appearance over any form
// dictionary (the widget and appearance code uses them too). Those taking
// `formDict` by reference make the form dictionary when it is null.
void InitInterFormDict(pdf_dictionary*& formDict, pdf_document* doc);
int CountInterFormFonts(const pdf_dictionary* formDict);
pdf_font* GetInterFormFont(const pdf_dictionary* formDict, pdf_document* doc, unsigned int index,
                           vx_string& tag);
pdf_font* GetInterFormFont(const pdf_dictionary* formDict, pdf_document* doc, vx_string tag);
pdf_font* GetInterFormFont(const pdf_dictionary* formDict, pdf_document* doc, vx_string fontName,
                           vx_string& tag);
pdf_font* GetNativeInterFormFont(const pdf_dictionary* formDict, pdf_document* doc,
                                 unsigned char charset, vx_string& tag);
pdf_font* GetNativeInterFormFont(const pdf_dictionary* formDict, pdf_document* doc, vx_string& tag);
VX_BOOL FindInterFormFont(const pdf_dictionary* formDict, const pdf_font* font, vx_string& tag);
VX_BOOL FindInterFormFont(const pdf_dictionary* formDict, pdf_document* doc, vx_string fontName,
                          pdf_font*& font, vx_string& tag);
void AddInterFormFont(pdf_dictionary*& formDict, pdf_document* doc, const pdf_font* font,
                      vx_string& tag);
pdf_font* AddNativeInterFormFont(pdf_dictionary*& formDict, pdf_document* doc,
                                 unsigned char charset, vx_string& tag);
pdf_font* AddNativeInterFormFont(pdf_dictionary*& formDict, pdf_document* doc, vx_string& tag);
void RemoveInterFormFont(pdf_dictionary* formDict, const pdf_font* font);
void RemoveInterFormFont(pdf_dictionary* formDict, vx_string tag);
pdf_font* GetDefaultInterFormFont(const pdf_dictionary* formDict, pdf_document* doc);
void SetDefaultInterFormFont(pdf_dictionary*& formDict, pdf_document* doc, const pdf_font* font);

// Partial names are written in PDFDocEncoding, or as UTF-16BE when one
// of them needs it; the names under one top-level field then all use
// UTF-16BE.
// 1 when some partial name of the full name cannot be PDFDocEncoded.
int NeedPDFEncodeForFieldFullName(const vx_wstring& name);
// 1 when the T of the dictionary or of one below it (32 levels) is UTF-16BE.
int NeedPDFEncodeForFieldTree(pdf_dictionary* dict, int depth);
// FE FF and the name in UTF-16BE (surrogate pairs beyond U+FFFF).
void EncodeFieldName(const vx_wstring& name, vx_string& out);
// Rewrites every non-empty T at and below the dictionary as UTF-16BE.
void UpdateEncodeFieldName(pdf_dictionary* dict, int depth);

#endif  // PDF_INTERFORM_H
