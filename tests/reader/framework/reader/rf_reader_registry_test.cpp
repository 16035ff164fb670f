// The reader's modules, handler-factory registries, event fan-outs and
// document list.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../document/docmodel_fixture.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_modules.h"
#include "framework/reader/rf_reader.h"

namespace {

using docfix::journal;

TEST(ReaderModules, FreshReaderHasTheSeventeenModules) {
  CRF_Reader reader;
  const char* names[] = {"JavaScript",         "module_text_select",
                         "module_object_view", "module_snapshot",
                         "module_form_filler", "module_form_designer",
                         "module_signature",   "module_file_attachment",
                         "module_path_annot",  "module_freetext",
                         "module_mark",        "module_comment_annot",
                         "module_ink",         "module_file_select",
                         "module_rich_text",   "module_field_multi_select",
                         "module_field_check"};
  EXPECT_EQ(17, reader.CountModules());
  for (const char* name : names) {
    IRF_Module* module = reader.GetModuleByName(name);
    ASSERT_NE(module, nullptr) << name;
    EXPECT_STREQ(name, module->GetModuleName().c_str());
  }
  EXPECT_EQ(nullptr, reader.GetModuleByName(""));
  EXPECT_EQ(nullptr, reader.GetModuleByName(nullptr));
  EXPECT_EQ(nullptr, reader.GetModuleByName("module_unknown"));
}

// Replaces one factory of the table while it lives.
struct factory_swap {
  factory_swap(int index, RF_ModuleFactory factory) : m_Index(index) {
    m_Old = RF_GetModuleFactories()[index];
    RF_GetModuleFactories()[index] = factory;
  }
  ~factory_swap() { RF_GetModuleFactories()[m_Index] = m_Old; }
  int m_Index;
  RF_ModuleFactory m_Old;
};

// A module that registers a tool factory, an annotation factory and a
// document handler, and takes them all back when deleted.
journal* g_journal = nullptr;
class test_module : public IRF_Module, public IRF_DocEventHandler {
 public:
  explicit test_module(CRF_Reader* reader) : m_pReader(reader) {
    reader->RegisterToolHandlerFactory("tool_test", &MakeTool);
    reader->RegisterAnnotHandlerFactory("Square", &MakeSquare);
    reader->RegisterDocEventHandler(this);
  }
  ~test_module() override {
    m_pReader->UnregisterToolHandlerFactory("tool_test");
    m_pReader->UnregisterAnnotHandlerFactory("Square");
    m_pReader->UnregisterDocEventHandler(this);
    if (g_journal) g_journal->push_back("module deleted");
  }
  vx_string GetModuleName() const override { return "module_mark"; }
  void OnDocDidOpen(CRF_Document*) override {
    if (g_journal) g_journal->push_back("did open");
  }
  static IRF_ToolHandler* MakeTool(CRF_Document*) {
    return new docfix::recording_tool("tool_test", g_journal);
  }
  static IRF_AnnotHandler* MakeSquare(CRF_Document*) {
    return new docfix::recording_annot_handler("Square", g_journal);
  }

 private:
  CRF_Reader* m_pReader;
};

TEST(ReaderModules, NullFactorySkippedAndModulesRegisterTheirHandlers) {
  journal log;
  g_journal = &log;
  {
    factory_swap none(0, [](CRF_Reader*) -> IRF_Module* { return nullptr; });
    factory_swap mark(10, [](CRF_Reader* r) -> IRF_Module* { return new test_module(r); });
    CRF_Reader reader;
    EXPECT_EQ(16, reader.CountModules());
    EXPECT_EQ(nullptr, reader.GetModuleByName("JavaScript"));
    EXPECT_NE(nullptr, reader.GetToolHandlerFactoryByName("tool_test"));
    EXPECT_NE(nullptr, reader.GetAnnotHandlerFactoryByType("Square"));

    std::string path = docfix::WriteDoc("registry_modules.pdf", {""}, {});
    pdfopen::context_scope ctx;
    CRF_Document* doc = CRF_Document::ParseFile(&reader, docfix::W(path).c_str(), RF_OPEN_LOCAL);
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(nullptr, doc->GetToolHandlerByName("tool_test"));
    EXPECT_NE(nullptr, doc->GetAnnotHandlerByType("Square"));
    EXPECT_NE(nullptr, doc->GetAnnotHandlerByType("Link"));
    CRF_Document::CloseDocument(&reader, doc);
    EXPECT_EQ(journal({"did open"}), log);
    reader.UnloadAllModules();
    EXPECT_EQ(0, reader.CountModules());
    EXPECT_EQ(nullptr, reader.GetToolHandlerFactoryByName("tool_test"));
  }
  EXPECT_EQ(journal({"did open", "module deleted"}), log);
  g_journal = nullptr;
}

IRF_ToolHandler* ToolA(CRF_Document*) { return new docfix::recording_tool("a", nullptr); }
IRF_ToolHandler* ToolB(CRF_Document*) { return new docfix::recording_tool("b", nullptr); }
IRF_AnnotHandler* AnnotA(CRF_Document*) {
  return new docfix::recording_annot_handler("Square", nullptr);
}

TEST(ReaderRegistries, FactoriesReplaceByNameAndIgnoreEmptyNames) {
  CRF_Reader reader;
  struct step {
    const char* name;
    RF_ToolHandlerFactory factory;
    const char* lookup;
    RF_ToolHandlerFactory expected;
  } steps[] = {
      {"pan", ToolA, "pan", ToolA},        // registered
      {"pan", ToolB, "pan", ToolB},        // replaced by name
      {"", ToolA, "", nullptr},            // empty name ignored
      {nullptr, ToolA, nullptr, nullptr},  // null name ignored
      {"pan", nullptr, "pan", ToolB},      // null factory changes nothing
      {"zoom", ToolA, "pan", ToolB},       // another name leaves it alone
  };
  for (const step& s : steps) {
    reader.RegisterToolHandlerFactory(s.name, s.factory);
    EXPECT_EQ(s.expected, reader.GetToolHandlerFactoryByName(s.lookup))
        << (s.name ? s.name : "(null)");
  }
  reader.UnregisterToolHandlerFactory("pan");
  EXPECT_EQ(nullptr, reader.GetToolHandlerFactoryByName("pan"));
  EXPECT_EQ(ToolA, reader.GetToolHandlerFactoryByName("zoom"));

  reader.RegisterAnnotHandlerFactory("Square", AnnotA);
  reader.RegisterAnnotHandlerFactory("", AnnotA);
  EXPECT_EQ(AnnotA, reader.GetAnnotHandlerFactoryByType("Square"));
  EXPECT_EQ(nullptr, reader.GetAnnotHandlerFactoryByType(""));
  reader.UnregisterAnnotHandlerFactory("Square");
  EXPECT_EQ(nullptr, reader.GetAnnotHandlerFactoryByType("Square"));
}

TEST(ReaderRegistries, DocumentGetsTheLinkHandlerWithoutFactories) {
  CRF_Reader reader;
  std::string path = docfix::WriteDoc("registry_link.pdf", {""}, {});
  pdfopen::context_scope ctx;
  CRF_Document* doc = CRF_Document::ParseFile(&reader, docfix::W(path).c_str(), RF_OPEN_LOCAL);
  ASSERT_NE(doc, nullptr);
  IRF_AnnotHandler* link = doc->GetAnnotHandlerByType("Link");
  ASSERT_NE(link, nullptr);
  EXPECT_STREQ("Link", link->GetType().c_str());
  CRF_Document::CloseDocument(&reader, doc);
}

// Records "<name>:<event>" and may run something during a call.
class recording_handlers : public IRF_AppEventHandler,
                           public IRF_DocEventHandler,
                           public IRF_PageEventHandler,
                           public IRF_AnnotEventHandler,
                           public IRF_UndoEventHandler {
 public:
  recording_handlers(std::string name, journal* log) : m_Name(std::move(name)), m_pLog(log) {}
  void OnActivateApp(int) override { Log("activate"); }
  void OnSettingChanged(CRF_Setting*) override { Log("settings"); }
  void OnDocWillSave(CRF_Document*) override { Log("willsave"); }
  void OnPageVisible(CRF_PageView*) override { Log("visible"); }
  void OnAnnotDidModify(CRF_PageView*, CRF_Annot*, int flag) override {
    Log("modified" + std::to_string(flag));
  }
  void BeforeUndo(IRF_UndoItem*) override { Log("beforeundo"); }
  void AfterAdd(IRF_UndoItem*) override { Log("afteradd"); }
  std::function<void()> during;

 private:
  void Log(const std::string& what) {
    m_pLog->push_back(m_Name + ":" + what);
    if (during) {
      auto call = during;
      during = nullptr;
      call();
    }
  }
  std::string m_Name;
  journal* m_pLog;
};

TEST(ReaderEvents, EachListFansOutInOrderTwiceRegisteredTwiceCalled) {
  CRF_Reader reader;
  journal log;
  recording_handlers a("a", &log), b("b", &log);
  struct list_case {
    const char* what;
    std::function<void()> subscribe;
    std::function<void()> unsubscribe_a;
    std::function<void()> fire;
    const char* event;
  } cases[] = {
      {"app",
       [&] {
         reader.RegisterAppEventHandler(&a), reader.RegisterAppEventHandler(&b),
             reader.RegisterAppEventHandler(&a);
       },
       [&] { reader.UnregisterAppEventHandler(&a); }, [&] { reader.OnActivateApp(1); }, "activate"},
      {"doc",
       [&] {
         reader.RegisterDocEventHandler(&a), reader.RegisterDocEventHandler(&b),
             reader.RegisterDocEventHandler(&a);
       },
       [&] { reader.UnregisterDocEventHandler(&a); }, [&] { reader.OnDocWillSave(nullptr); },
       "willsave"},
      {"page",
       [&] {
         reader.RegisterPageEventHandler(&a), reader.RegisterPageEventHandler(&b),
             reader.RegisterPageEventHandler(&a);
       },
       [&] { reader.UnregisterPageEventHandler(&a); }, [&] { reader.OnPageVisible(nullptr); },
       "visible"},
      {"annot",
       [&] {
         reader.RegisterAnnotEventHandler(&a), reader.RegisterAnnotEventHandler(&b),
             reader.RegisterAnnotEventHandler(&a);
       },
       [&] { reader.UnregisterAnnotEventHandler(&a); },
       [&] { reader.OnAnnotDidModify(nullptr, nullptr, 7); }, "modified7"},
      {"undo",
       [&] {
         reader.RegisterUndoEventHandler(&a), reader.RegisterUndoEventHandler(&b),
             reader.RegisterUndoEventHandler(&a);
       },
       [&] { reader.UnregisterUndoEventHandler(&a); }, [&] { reader.BeforeUndo(nullptr); },
       "beforeundo"},
  };
  for (const list_case& c : cases) {
    log.clear();
    c.subscribe();
    c.fire();
    std::string e = c.event;
    EXPECT_EQ(journal({"a:" + e, "b:" + e, "a:" + e}), log) << c.what;
    log.clear();
    c.unsubscribe_a();
    c.fire();
    EXPECT_EQ(journal({"b:" + e, "a:" + e}), log) << c.what;
    c.unsubscribe_a();
    c.unsubscribe_a();  // not registered any more: nothing happens
    log.clear();
    c.fire();
    EXPECT_EQ(journal({"b:" + e}), log) << c.what;
  }
  EXPECT_EQ(0, reader.RegisterDocEventHandler(nullptr));
  reader.UnregisterAppEventHandler(&b);
  reader.UnregisterDocEventHandler(&b);
  reader.UnregisterPageEventHandler(&b);
  reader.UnregisterAnnotEventHandler(&b);
  reader.UnregisterUndoEventHandler(&b);
}

TEST(ReaderEvents, HandlerRegisteredDuringFanOutWaitsForTheNext) {
  CRF_Reader reader;
  journal log;
  recording_handlers a("a", &log), late("late", &log);
  a.during = [&] { reader.RegisterDocEventHandler(&late); };
  reader.RegisterDocEventHandler(&a);
  reader.OnDocWillSave(nullptr);
  EXPECT_EQ(journal({"a:willsave"}), log);
  reader.OnDocWillSave(nullptr);
  EXPECT_EQ(journal({"a:willsave", "a:willsave", "late:willsave"}), log);
  reader.UnregisterDocEventHandler(&a);
  reader.UnregisterDocEventHandler(&late);
}

TEST(ReaderEvents, UndoStackStepsReachUndoHandlers) {
  CRF_Reader reader;
  journal log;
  recording_handlers a("a", &log);
  reader.RegisterUndoEventHandler(&a);
  reader.OnUndoStep(nullptr, 1, 0);
  reader.OnUndoStep(nullptr, 0, 1);
  reader.OnUndoStep(nullptr, 2, 1);  // AfterRedo: not recorded by this handler
  EXPECT_EQ(journal({"a:beforeundo", "a:afteradd"}), log);
  reader.UnregisterUndoEventHandler(&a);
}

TEST(ReaderDocuments, CurrentIndexAndExactPaths) {
  CRF_Reader reader;
  std::string path = docfix::WriteDoc("registry_Paths.pdf", {""}, {});
  pdfopen::context_scope ctx;
  CRF_Document* doc = CRF_Document::ParseFile(&reader, docfix::W(path).c_str(), RF_OPEN_LOCAL);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(nullptr, reader.GetCurrentDocument());  // -1 at construction
  reader.SetCurrentDocumentIndex(0);
  EXPECT_EQ(doc, reader.GetCurrentDocument());
  reader.SetCurrentDocumentIndex(reader.CountDocuments());
  EXPECT_EQ(nullptr, reader.GetCurrentDocument());
  EXPECT_EQ(nullptr, reader.GetActiveDocView());

  std::string lower = path;
  lower.replace(lower.find("Paths"), 5, "paths");
  struct {
    std::string path;
    int opened;
  } cases[] = {{path, 1}, {lower, 0}, {"", 0}};
  for (const auto& c : cases) {
    int index = -7;
    EXPECT_EQ(c.opened, reader.IsDocumentOpened(docfix::W(c.path).c_str(), index)) << c.path;
    EXPECT_EQ(c.opened ? 0 : -7, index);
  }
  int index = -7;
  EXPECT_EQ(0, reader.IsDocumentOpened(nullptr, index));
  EXPECT_EQ(0, reader.GetDocumentIndex(doc));
  EXPECT_EQ(-1, reader.GetDocumentIndex(nullptr));
  CRF_Document::CloseDocument(&reader, doc);
}

}  // namespace
