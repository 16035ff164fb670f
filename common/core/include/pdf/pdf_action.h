// Typed access to PDF action dictionaries (Type /Action, S the action type),
// to additional-actions ("AA") dictionaries keyed by trigger, and to the
// document-level JavaScript actions of the catalog's "JavaScript" name tree.
//
// These classes only read and write dictionaries. Launch targets, URIs,
// filespecs, form-submission URLs and scripts come from the document
// and are handed back as data: nothing here opens, resolves or runs them;
// whoever acts on them must check them first.
//
// All wrappers are light values around a dictionary they do not own; every
// getter tolerates a null dictionary. Walks over follow-up actions ("Next")
// and rendition trees end on loops and are bounded in depth.
#ifndef PDF_ACTION_H
#define PDF_ACTION_H

#include "pdf/pdf_objects.h"
#include "vx/vx_array.h"
#include "vx/vx_string.h"

class pdf_document;
class pdf_interactive_form;
class pdf_dest;
class pdf_file_spec;
class pdf_action;

// Type names indexed by pdf_action::ActionType, then an empty terminator.
extern const char* const g_sATypes[];
// State names indexed by pdf_action::OCGState, then an empty terminator.
extern const char* const g_sOCGState[];
// Trigger keys indexed by pdf_aaction::AActionType, then an empty terminator.
extern const char* const g_sAATypes[];

// The Launch action's "Win" dictionary (file, directory, operation and
// parameters of a program start, as the document states them).
class pdf_lwin_param {
 public:
  explicit pdf_lwin_param(pdf_dictionary* dict = nullptr) : m_pDict(dict) {}
  pdf_dictionary* GetDict() const { return m_pDict; }
  VX_BOOL IsNull() const { return m_pDict == nullptr; }

  vx_string GetFileName() const;    // "F"
  vx_string GetDefaultDir() const;  // "D"
  vx_string GetOperation() const;   // "O"
  vx_string GetParameter() const;   // "P"
  void SetFileName(const vx_string& bytes);
  void SetDefaultDir(const vx_string& bytes);
  void SetOperation(const vx_string& bytes);
  void SetParameter(const vx_string& bytes);

  pdf_dictionary* m_pDict;
};

// A rendition dictionary (media rendition "MR" or selector "SR").
class pdf_rendition {
 public:
  explicit pdf_rendition(pdf_dictionary* dict) : m_pDict(dict) { VX_ASSERT(m_pDict != nullptr); }
  pdf_dictionary* GetDict() const { return m_pDict; }
  // "S" with the default "MR".
  vx_string GetSubtype() const;
  // "N" as text.
  vx_wstring GetRenditionName() const;

  pdf_dictionary* m_pDict;
};

class pdf_action {
 public:
  enum ActionType : int {
    Unknown = 0,
    GoTo,
    GoToR,
    GoToE,
    Launch,
    Thread,
    URI,
    Sound,
    Movie,
    Hide,
    Named,
    SubmitForm,
    ResetForm,
    ImportData,
    JavaScript,
    SetOCGState,
    Rendition,
    Trans,
    GoTo3DView,
  };
  static_assert(GoTo3DView == 18, "type numbers are positions in g_sATypes");
  enum OCGState : int { ON = 0, OFF = 1, Toggle = 2 };

  explicit pdf_action(pdf_dictionary* dict = nullptr) : m_pDict(dict) {}
  pdf_dictionary* GetDict() const { return m_pDict; }
  VX_BOOL IsNull() const { return m_pDict == nullptr; }
  bool operator==(const pdf_action& other) const { return m_pDict == other.m_pDict; }
  bool operator!=(const pdf_action& other) const { return m_pDict != other.m_pDict; }

  // A new action dictionary (Type /Action, S the type name); with a document
  // it becomes the document's next indirect object.
  static pdf_action CreateAction(pdf_document* doc, ActionType type);
  static pdf_action CreateAction(pdf_document* doc, const vx_string& type_name);

  // The number of S in the type table; 0 for no action or an unknown S.
  ActionType GetType() const;
  vx_string GetTypeName() const;

  // GoTo/GoToR: "D" as an explicit destination array, a named destination
  // resolved through the document; null otherwise.
  pdf_dest GetDest(pdf_document* doc) const;
  void SetDest(const pdf_dest& dest);

  // GoToR, Launch, SubmitForm, ImportData: the file name of "F"; Launch
  // without "F" gives the "F" of its "Win" dictionary. Never opened here.
  vx_wstring GetFilePath() const;
  void SetFilePath(const vx_wstring& path, int flag = 0);
  // Launch: the "Win" dictionary.
  pdf_lwin_param GetWinParam() const;
  void SetWinParam(const pdf_lwin_param& param);

  // URI: the "URI" bytes, prefixed with the catalog's URI "Base" when they
  // carry no scheme (no ':' after the first byte).
  vx_string GetURI(pdf_document* doc) const;
  // Sets "URI" (action of type URI only).
  void SetURI(const vx_string& uri);

  // JavaScript (and other types' "JS"): the script text; empty when absent.
  vx_wstring GetJavaScript() const;
  // Stores the script: up to 64 bytes (or without a document) as a string,
  // longer scripts as an indirect unfiltered stream; empty text removes JS.
  void SetJavaScript(pdf_document* doc, const vx_string& bytes);
  void SetJavaScript(pdf_document* doc, const vx_wstring& text);

  // Rendition actions: media renditions under "R", depth first.
  int CountRenditions() const;
  pdf_rendition GetRendition(int index) const;
  int InsertRendition(pdf_document* doc, pdf_dictionary* rendition, int index = -1);
  void RemoveRendition(pdf_dictionary* rendition);
  // Rendition "AN" / Movie "Annotation".
  pdf_dictionary* GetAnnot() const;
  void SetAnnot(pdf_document* doc, pdf_dictionary* annot);
  // Rendition "OP" / Movie "Operation" (0 Play, 1 Stop, 2 Pause, 3 Resume).
  int GetOperationType() const;
  void SetOperationType(int op);

  // SetOCGState: the states of "State", each a name followed by groups.
  int CountOCGStates() const;
  int GetOCGStates(int index, OCGState& state, vx_array_tmpl<void*>& groups) const;
  // Inserts a state and its groups before the index-th state (appends past
  // the end); returns the new state's index, or -1 when the action has no
  // "State" array (a damaged file's action), leaving it unchanged.
  int InsertOCGStates(pdf_document* doc, int index, OCGState state,
                      const vx_array_tmpl<void*>& groups);
  int ReplaceOCGStates(pdf_document* doc, int index, const vx_array_tmpl<void*>& groups);
  void RemoveOCGStates(int index);

  // Follow-up actions ("Next": one action or an array of them).
  int GetSubActionsCount() const;
  pdf_action GetSubAction(unsigned int index) const;
  // Returns 0 (nothing changed) when the action would reach itself through
  // its own "Next" chain, or when there is nothing to insert.
  int InsertSubAction(unsigned int index, pdf_document* doc, const pdf_action& action);
  void RemoveSubAction(unsigned int index);
  // Every action reachable through "Next" chains in run order (depth first,
  // this action first), each once; at most `limit` actions and 32 levels.
  void GetActionChain(vx_array_tmpl<pdf_dictionary*>& chain, int limit = 1024) const;

  // Whether this (indirect) action is also used as an additional action of a
  // field or widget other than the asking dictionary.
  int IsSharedAction(pdf_interactive_form* form, pdf_dictionary* asking) const;

  pdf_dictionary* m_pDict;
};

// The target list of Hide ("T") and SubmitForm/ResetForm ("Fields") actions.
class pdf_action_fields {
 public:
  explicit pdf_action_fields(pdf_action* action) : m_pAction(action) {}

  int GetFieldsCount() const;
  void GetAllFields(vx_array_tmpl<void*>& fields) const;
  pdf_object* GetField(int index) const;
  // The action dictionary takes the target over; -1 appends.
  void InsertField(int index, pdf_object* target);
  void RemoveField(int index);
  void RemoveAllFields();

  pdf_action* m_pAction;

 private:
  pdf_dictionary* Dict() const { return m_pAction ? m_pAction->m_pDict : nullptr; }
  vx_string Key() const;
  pdf_object* List() const;
};

class pdf_aaction {
 public:
  enum AActionType : int {
    CursorEnter = 0,
    CursorExit,
    ButtonDown,
    ButtonUp,
    GetFocus,
    LoseFocus,
    PageOpen,
    PageClose,
    PageVisible,
    PageInvisible,
    OpenPage,
    ClosePage,
    KeyStroke,
    Format,
    Validate,
    Calculate,
    CloseDocument,
    SaveDocument,
    DocumentSaved,
    PrintDocument,
    DocumentPrinted,
    NumberOfActions,  // keys outside the table
  };

  explicit pdf_aaction(pdf_dictionary* dict = nullptr) : m_pDict(dict) {}
  pdf_dictionary* GetDict() const { return m_pDict; }
  VX_BOOL IsNull() const { return m_pDict == nullptr; }

  VX_POSITION GetStartPosition() const;
  pdf_action GetNextAction(VX_POSITION& pos, AActionType& type) const;
  int ActionExist(AActionType type) const;
  pdf_action GetAction(AActionType type) const;
  // Stores the action under the trigger; an empty wrapper gets a dictionary
  // of its own first (attaching it to an owner is the caller's business).
  void SetAction(pdf_document* doc, AActionType type, const pdf_action& action);
  void RemoveAction(AActionType type);
  int IsSharedAAction(pdf_interactive_form* form, pdf_dictionary* asking) const;

  pdf_dictionary* m_pDict;
};

// Document-level scripts: the catalog's "JavaScript" name tree.
class pdf_docjs_actions {
 public:
  explicit pdf_docjs_actions(pdf_document* doc) : m_pDocument(doc) {}

  int CountJSActions() const;
  pdf_action GetJSAction(int index, vx_wstring& name) const;
  pdf_action GetJSAction(const vx_wstring& name) const;
  int SetJSAction(const vx_wstring& name, const pdf_action& action);
  int FindJSAction(const vx_wstring& name) const;
  int RemoveJSAction(int index);

  pdf_document* m_pDocument;
};

// The media rendition at `wanted` (or none when wanted < 0) in the depth-
// first walk of a rendition tree; `counter` counts the media renditions
// passed. Selectors that contain themselves end the walk.
pdf_dictionary* PDF_ACTION_FindRendition(pdf_dictionary* rendition, int& counter, int wanted = -1);
// The array position of the index-th state name of a "State" array; -1 when
// there is none.
int PDF_ACTION_FindOCGStatesPos(const pdf_array* states, int index);

#endif  // PDF_ACTION_H
