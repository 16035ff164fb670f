// Optional content: editing the groups, usage dictionaries, group sets,
// usage applications, configurations, visibility expressions, membership
// dictionaries and the document's optional-content properties.
//
// Setters of a wrapper over a null dictionary or array stop the process by
// assertion; getters over null return 0, null or empty. Objects handed to a
// setter become owned by what they are stored in.
#ifndef PDF_OCG_EXT_H
#define PDF_OCG_EXT_H

#include "pdf/pdf_ocg.h"

// Stores a text string under the key, or removes the key for empty text.
void PDF_OCG_SetWideStringValue(pdf_dictionary* dict, const vx_stringc& key,
                                const vx_wstring& text);
// Adds a name to a name-or-array entry ("Intent", "Category") unless present.
void PDF_OCG_AddNameElement(pdf_dictionary* dict, const vx_stringc& key, const vx_stringc& name);
// Inserts an operand into a visibility expression at operand index i (an
// index outside the operands appends); an empty array first gets /And.
// Returns the operand index used.
int PDF_OCG_AddElementToVE(pdf_array* expression, pdf_object* element, int i);

// A group's "Usage" dictionary. State setters: non-zero writes /ON, 0 writes
// /OFF, a negative value removes the state.
class pdf_oc_usage_ext {
 public:
  explicit pdf_oc_usage_ext(pdf_dictionary* usage = nullptr) : m_pDict(usage) {}
  pdf_dictionary* GetDict() const { return m_pDict; }

  int GetCreatorInfo(vx_wstring& creator, vx_string& subtype) const;
  void SetCreatorInfo(const vx_wstring& creator, const vx_stringc& subtype);
  int GetLanguageInfo(vx_string& lang, int& preferred) const;
  void SetLanguageInfo(const vx_stringc& lang, int preferred);
  int GetExportState() const;
  void SetExportState(int state);
  int GetZoomRange(float& min, float& max) const;
  void SetZoomRange(float min, float max);
  int GetPrintInfo(vx_string& subtype, int& state) const;
  void SetPrintInfo(const vx_stringc& subtype, int state);
  int GetViewState() const;
  void SetViewState(int state);
  int GetUserType(vx_string& type, vx_objectarray_tmpl<vx_wstring>& names) const;
  void SetUserType(const vx_stringc& type, const vx_objectarray_tmpl<vx_wstring>& names);
  int GetPageElementType(vx_string& subtype) const;
  void SetPageElementType(const vx_stringc& subtype);

 protected:
  pdf_dictionary* SubDict(const vx_stringc& key, int create) const;
  void DropIfEmpty(const vx_stringc& key);
  void SetState(const vx_stringc& category, const vx_stringc& key, int state);

  pdf_dictionary* m_pDict;
};

class pdf_oc_group_ext : public pdf_oc_group {
 public:
  explicit pdf_oc_group_ext(pdf_dictionary* group = nullptr) : pdf_oc_group(group) {}

  // A new group (an indirect dictionary of the document) with the name.
  static pdf_dictionary* Create(pdf_document* doc, const vx_wstring& name);

  void SetName(const vx_wstring& name);
  void AddIntent(const vx_stringc& intent);
  // Stores the usage dictionary, or removes "Usage" for null. An indirect
  // object is stored as a reference into `table` (which it then needs).
  void SetUsage(pdf_dictionary* usage, pdf_indirect_objects* table = nullptr);
  // The "Usage" dictionary, created (direct) when missing.
  pdf_dictionary* GetOrCreateUsage();
};

class pdf_oc_groupset_ext : public pdf_oc_groupset {
 public:
  explicit pdf_oc_groupset_ext(pdf_object* obj = nullptr) : pdf_oc_groupset(obj) {}

  // The group's array position (already there, or where a reference to it
  // was inserted; an index outside the array appends); -1 for a null group
  // or when the set is a single other dictionary.
  int InsertGroup(pdf_document* doc, pdf_dictionary* group, int position);
  // Inserts the nested set; -1 for null, when the set is not an array, or
  // when the insertion would make a set contain itself or give a direct array
  // a second owner.
  int InsertSubGroupSet(pdf_array* subset, int position);
  // Remove the first element that is the object; 0 when the set is not an
  // array, else 1.
  int RemoveGroup(const pdf_dictionary* group);
  int RemoveSubGroupSet(const pdf_array* subset);
  // Sets (or, for empty text, removes) the leading text label.
  void SetSubGroupSetName(const vx_wstring& name);
};

// A usage application dictionary (an "AS" entry of a configuration).
class pdf_oc_usageapp_ext {
 public:
  explicit pdf_oc_usageapp_ext(pdf_dictionary* app = nullptr) : m_pDict(app) {}
  pdf_dictionary* GetDict() const { return m_pDict; }

  int GetEventName(vx_string& name) const;
  void SetEventName(const vx_stringc& name);
  pdf_array* GetGroups() const;
  // Stores the array (indirect: as a reference into `table`), or removes
  // "OCGs" for null.
  void SetGroups(pdf_array* groups, pdf_indirect_objects* table = nullptr);
  int HasCategory(const vx_stringc& category) const;
  void AddCategory(const vx_stringc& category);

 protected:
  pdf_dictionary* m_pDict;
};

// A configuration dictionary ("D" or a "Configs" entry).
class pdf_oc_config_ext {
 public:
  enum BaseState : int { ON = 0, OFF = 1, Unchanged = 2 };
  enum ListMode : int { AllPages = 0, VisiblePages = 1 };
  enum OCGroupType : int { ONGroups = 0, OFFGroups = 1, Order = 2, RBGroups = 3, Locked = 4 };

  explicit pdf_oc_config_ext(pdf_dictionary* config = nullptr) : m_pDict(config) {}
  pdf_dictionary* GetDict() const { return m_pDict; }

  int GetDescName(vx_wstring& name) const;
  void SetDescName(const vx_wstring& name);
  int GetCreator(vx_wstring& creator) const;
  void SetCreator(const vx_wstring& creator);
  // 0 "ON", 1 "OFF", 2 anything else (also absent).
  int GetBaseState() const;
  void SetBaseState(BaseState state);
  int HasIntent(const vx_stringc& intent) const;
  void AddIntent(const vx_stringc& intent);

  int CountUsageApps() const;
  pdf_dictionary* GetUsageApp(int index) const;
  int FindUsageApp(const pdf_dictionary* app) const;
  void AddUsageApp(pdf_dictionary* app, pdf_document* doc);
  void RemoveUsageApp(const pdf_dictionary* app);

  int GetListMode() const;
  void SetListMode(ListMode mode);
  pdf_object* GetGroupTree(OCGroupType type) const;
  // Stores the array (indirect: as a reference into `table`), or removes the
  // key for null.
  void SetGroupTree(OCGroupType type, pdf_array* tree, pdf_indirect_objects* table = nullptr);

 protected:
  pdf_dictionary* m_pDict;
};

// A visibility expression: operator at position 0, operand i at i + 1.
class pdf_oc_visibleexp_ext {
 public:
  enum VisibilityOperator : int { And = 0, Or = 1, Not = 2 };

  explicit pdf_oc_visibleexp_ext(pdf_array* expression = nullptr) : m_pArray(expression) {}
  pdf_array* GetArray() const { return m_pArray; }

  int GetOperator() const;
  void SetOperator(VisibilityOperator op);
  int CountElements() const;
  int IsSubVisibleExp(int i) const;
  pdf_dictionary* GetGroup(int i) const;
  pdf_array* GetSubVisibleExp(int i) const;
  int FindGroup(const pdf_dictionary* group) const;
  // Adds a reference to the group (made indirect when needed) unless it
  // already is an operand; returns its operand index.
  int AddGroup(pdf_document* doc, pdf_dictionary* group, int i);
  // Adds the sub-expression; -1 when that would make the expression contain
  // itself or give a direct array a second owner.
  int AddSubVisibleExp(pdf_array* sub, int i);
  void RemoveElement(int i);

 protected:
  pdf_array* m_pArray;
};

// A membership dictionary (OCMD).
class pdf_oc_membership_ext {
 public:
  enum VisiblePolicy : int { AllOn = 0, AnyOn = 1, AnyOff = 2, AllOff = 3 };

  explicit pdf_oc_membership_ext(pdf_dictionary* ocmd = nullptr) : m_pDict(ocmd) {}
  pdf_dictionary* GetDict() const { return m_pDict; }

  // A new, empty membership dictionary (an indirect object of the document).
  static pdf_dictionary* Create(pdf_document* doc);

  pdf_array* GetGroups() const;
  // The setters store the array (indirect: as a reference into `table`), or
  // remove the key for null.
  void SetGroups(pdf_array* groups, pdf_indirect_objects* table = nullptr);
  int GetVisiblePolicy() const;
  void SetVisiblePolicy(VisiblePolicy policy);
  pdf_array* GetVisibilityExpression() const;
  void SetVisibilityExpression(pdf_array* expression, pdf_indirect_objects* table = nullptr);

 protected:
  pdf_dictionary* m_pDict;
};

class pdf_oc_properties_ext : public pdf_oc_properties {
 public:
  explicit pdf_oc_properties_ext(pdf_document* doc) : pdf_oc_properties(doc) {}

  // Stores the array as "OCGs" (creating "OCProperties"); null removes it.
  void SetGroups(pdf_array* groups);
  // Adds the configuration to "Configs", or with `make_default` makes it "D".
  void AddConfig(pdf_dictionary* config, int make_default);
  void RemoveConfig(pdf_dictionary* config);
  // Turns the group on or off in the current configuration ("ON"/"OFF"
  // arrays, created when missing); turning it on turns off the other groups
  // of its radio-button groups. 0 when there is no current configuration or
  // the group is not listed in "OCGs".
  int SetGroupState(pdf_dictionary* group, int on);

  // Lists a group in the document: "OCGs", the default configuration's
  // "Order" and its state (creating "OCProperties" and "D" when missing).
  // The group is made indirect when needed. 0 for null.
  int AddGroup(pdf_dictionary* group, int on);
  // Removes every mention of the group from "OCGs" and from every
  // configuration ("ON", "OFF", "Order", "RBGroups", "Locked", "AS").
  // Returns the number of entries removed.
  int RemoveGroup(const pdf_dictionary* group);
};

#endif  // PDF_OCG_EXT_H
