// Optional content: visibility of groups, membership dictionaries and
// visibility expressions under configurations and usages; radio-button
// groups; the editing wrappers; edits surviving an incremental save; damaged
// data that loops or nests without end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_creator.h"
#include "pdf/pdf_ocg.h"
#include "pdf/pdf_ocg_ext.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

using namespace pdfopen;

namespace {

// Objects 1..7 of every test document: catalog, page tree, one page, the
// OCProperties dictionary (4) and the groups g1 (5), g2 (6), g3 (7). The page
// names membership dictionaries 8 and 9 in its resources. Extra objects
// start at 8.
std::vector<std::string> OcBodies(const std::string& ocprops,
                                  const std::vector<std::string>& extra = {},
                                  const std::string& g1 = "", const std::string& g2 = "",
                                  const std::string& g3 = "") {
  // The position in this vector is the object number minus one, so ocprops at index 3 becomes
  // object 4 and g1 at index 4 becomes object 5. The references in the tests are literal numbers
  // and depend on this order; a new fixed entry would shift the groups and the extras.
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /OCProperties 4 0 R >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
      ocprops,
      "<< /Type /OCG /Name (G1) " + g1 + " >>",
      "<< /Type /OCG /Name (G2) " + g2 + " >>",
      "<< /Type /OCG /Name (G3) " + g3 + " >>",
  };
  // The first extra becomes object 8, the second object 9, and so on. Tests that pass extras write
  // these numbers into their own references.
  for (const std::string& e : extra) bodies.push_back(e);
  return bodies;
}

// Builds a PDF from the bodies in memory and opens it. Body 1 is taken as the catalog, so a
// caller's vector has to begin with it.
struct oc_doc {
  explicit oc_doc(const std::vector<std::string>& bodies)
      : file(BuildPdf(bodies, "/Root 1 0 R", "1.6").data), open(file) {}
  pdf_document* doc() const { return open.doc(); }
  // Gives nullptr for a number that resolves to no object, so a test can hand the result straight
  // to a visibility call and see how an absent group is treated.
  pdf_dictionary* obj(uint32_t n) const {
    pdf_object* o = doc()->GetIndirectObject(n);
    return o ? o->GetDict() : nullptr;
  }
  // The array counterpart of obj(), for an indirect object that is itself an array, such as a
  // visibility expression stored as object 8.
  pdf_array* arr(uint32_t n) const {
    pdf_object* o = doc()->GetIndirectObject(n);
    return o ? o->GetArray() : nullptr;
  }
  // Members are initialised in declaration order, and open is built from file, so file has to stay
  // declared first. On destruction open goes first, while the bytes still exist.
  std::string file;
  opened open;
};

// The prefix and the different names used by the save tests ("in.pdf", "props-in.pdf", "new.pdf")
// keep them from overwriting each other's files in the scratch directory.
std::string Scratch(const std::string& name) { return vxtest::ScratchDir() + "/ocg-" + name; }

using pdfopen::QpdfProblems;

// The group's name as UTF-8, so an a-umlaut compares as the bytes C3 A4. A group whose name can't
// be read gives "", which looks the same as an empty name. The cast is there because the wrapper
// is built from a non-const pointer.
std::string Name(const pdf_dictionary* group) {
  vx_wstring name;
  if (!pdf_oc_group(const_cast<pdf_dictionary*>(group)).GetName(name)) return "";
  return vx_string::FromUnicode(name).c_str();
}

// The object as written, with the writer's spacing evened out: one space
// between tokens, none inside brackets.
std::string Text(const pdf_object* obj) {
  // Works on the characters alone and does not know about tokens: "[ 5 0 R  6 0 R ]" becomes "[5 0
  // R 6 0 R]", but a double space inside a literal string would shrink to one as well. Expected
  // strings in the tests have to be written in this evened-out form.
  std::string in = pdftest::Write(obj), out;
  for (char c : in) {
    // Drops a space at the very start, after another space and after an opening bracket. Runs of
    // spaces therefore never reach the output.
    if (c == ' ' && (out.empty() || out.back() == ' ' || out.back() == '[')) continue;
    // One pop is enough, since the line before has let through at most one space in a row.
    if (c == ']' && !out.empty() && out.back() == ' ') out.pop_back();
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

const pdf_oc_context::UsageType kView = pdf_oc_context::View;
const pdf_oc_context::UsageType kDesign = pdf_oc_context::Design;
const pdf_oc_context::UsageType kPrint = pdf_oc_context::Print;
const pdf_oc_context::UsageType kExport = pdf_oc_context::Export;

// ---------------------------------------------------------------------------
// Group visibility under configurations and usages
// ---------------------------------------------------------------------------

TEST(OcgVisibility, GroupUnderConfigurationsAndUsages) {
  // Declared before the documents and contexts, so that by reverse order of destruction it
  // outlives them. The other tests in this file keep the same order.
  context_scope ctx;
  const char* kOCGs = "/OCGs [5 0 R 6 0 R] ";  // g3 (7) is not listed
  // One question to one small document: ocprops is object 4, g1 the extra keys of object 5, group
  // the object number asked about. In "AS last entry wins", g1 is in OFF, the first AS entry says
  // OFF and the second ON, so export gives 1. In "not listed in OCGs", g3 is off by base state and
  // by list, yet gives 1, because a group missing from OCGs is not governed by the configuration.
  struct row {
    const char* label;
    std::string ocprops;
    std::string g1;  // extra keys of g1
    pdf_oc_context::UsageType usage;
    uint32_t group;
    int visible;
  } rows[] = {
      {"empty default config", std::string("<<") + kOCGs + "/D << >> >>", "", kView, 5, 1},
      {"no configuration at all", std::string("<<") + kOCGs + ">>", "", kView, 5, 1},
      {"OFF list", std::string("<<") + kOCGs + "/D << /OFF [5 0 R] >> >>", "", kView, 5, 0},
      {"OFF list, print", std::string("<<") + kOCGs + "/D << /OFF [5 0 R] >> >>", "", kPrint, 5, 0},
      {"base OFF, ON list", std::string("<<") + kOCGs + "/D << /BaseState /OFF /ON [5 0 R] >> >>",
       "", kView, 5, 1},
      {"base OFF, other group",
       std::string("<<") + kOCGs + "/D << /BaseState /OFF /ON [5 0 R] >> >>", "", kView, 6, 0},
      {"base Unchanged", std::string("<<") + kOCGs + "/D << /BaseState /Unchanged >> >>", "", kView,
       5, 1},
      {"in ON and OFF", std::string("<<") + kOCGs + "/D << /ON [5 0 R] /OFF [5 0 R] >> >>", "",
       kView, 5, 0},
      {"lone dictionary as OFF", std::string("<<") + kOCGs + "/D << /OFF 5 0 R >> >>", "", kView, 5,
       0},
      {"not listed in OCGs", std::string("<<") + kOCGs + "/D << /BaseState /OFF /OFF [7 0 R] >> >>",
       "", kView, 7, 1},
      {"default config wins over Configs",
       std::string("<<") + kOCGs + "/D << /OFF [5 0 R] >> /Configs [<< /ON [5 0 R] >>] >>", "",
       kView, 5, 0},
      {"no D: first Configs entry for viewing",
       std::string("<<") + kOCGs +
           "/Configs [<< /Intent /Design /OFF [6 0 R] >> << /OFF [5 0 R] >>] >>",
       "", kView, 5, 0},
      {"no D: design-only configuration skipped",
       std::string("<<") + kOCGs +
           "/Configs [<< /Intent /Design /OFF [6 0 R] >> << /OFF [5 0 R] >>] >>",
       "", kView, 6, 1},
      {"AS print entry, print",
       std::string("<<") + kOCGs +
           "/D << /AS [<< /Event /Print /OCGs [5 0 R] /Print << /PrintState /OFF >> >>] >> >>",
       "", kPrint, 5, 0},
      {"AS print entry, view",
       std::string("<<") + kOCGs +
           "/D << /AS [<< /Event /Print /OCGs [5 0 R] /Print << /PrintState /OFF >> >>] >> >>",
       "", kView, 5, 1},
      {"AS last entry wins",
       std::string("<<") + kOCGs +
           "/D << /AS [<< /Event /Export /OCGs [5 0 R] /Export << /ExportState /OFF >> >> "
           "<< /Event /Export /OCGs [5 0 R] /Export << /ExportState /ON >> >>] /OFF [5 0 R] >> >>",
       "", kExport, 5, 1},
      {"Usage PrintState OFF, print", std::string("<<") + kOCGs + "/D << >> >>",
       "/Usage << /Print << /PrintState /OFF >> >>", kPrint, 5, 0},
      {"Usage PrintState OFF, view decided by config",
       std::string("<<") + kOCGs + "/D << /OFF [5 0 R] >> >>",
       "/Usage << /Print << /PrintState /OFF >> >>", kView, 5, 0},
      {"Usage PrintState OFF, export", std::string("<<") + kOCGs + "/D << >> >>",
       "/Usage << /Print << /PrintState /OFF >> >>", kExport, 5, 1},
      {"Usage ExportState OFF, export", std::string("<<") + kOCGs + "/D << >> >>",
       "/Usage << /Export << /ExportState /OFF >> >>", kExport, 5, 0},
      {"Usage ViewState OFF, design falls back to view", std::string("<<") + kOCGs + "/D << >> >>",
       "/Usage << /View << /ViewState /OFF >> >>", kDesign, 5, 0},
      {"Usage ViewState OFF, print falls back to view", std::string("<<") + kOCGs + "/D << >> >>",
       "/Usage << /View << /ViewState /OFF >> >>", kPrint, 5, 0},
      {"Usage PrintState ON beats config OFF",
       std::string("<<") + kOCGs + "/D << /OFF [5 0 R] >> >>",
       "/Usage << /Print << /PrintState /ON >> >>", kPrint, 5, 1},
      {"Intent Design is always visible", std::string("<<") + kOCGs + "/D << /OFF [5 0 R] >> >>",
       "/Intent /Design", kView, 5, 1},
      {"Intent Design, print", std::string("<<") + kOCGs + "/D << /OFF [5 0 R] >> >>",
       "/Intent /Design", kPrint, 5, 1},
      {"Intent [/Design /View] takes part", std::string("<<") + kOCGs + "/D << /OFF [5 0 R] >> >>",
       "/Intent [/Design /View]", kView, 5, 0},
      {"Intent /All takes part", std::string("<<") + kOCGs + "/D << /OFF [5 0 R] >> >>",
       "/Intent /All", kView, 5, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.label);
    // A document of its own for each row, so neither the configuration nor a remembered state
    // passes from one row to the next.
    oc_doc d(OcBodies(r.ocprops, {}, r.g1));
    ASSERT_NE(d.doc(), nullptr);
    pdf_oc_context context(d.doc(), r.usage);
    EXPECT_EQ(context.CheckOCGVisible(d.obj(r.group)), r.visible);
    // With no override set in the context, loading the state must agree with the checked
    // visibility; the two part ways after SetOCGState, which changes what CheckOCGVisible answers.
    EXPECT_EQ(context.LoadOCGState(d.obj(r.group)), r.visible);
  }
}

TEST(OcgVisibility, NamedConfigurationsAndProperties) {
  context_scope ctx;
  // Configuration indexes run over D first and then over Configs in order: 0 is "Everything", 1 is
  // object 8 by reference, 2 is the direct "Print layout" dictionary. That makes three, with both
  // kinds of entry among them.
  oc_doc d(
      OcBodies("<< /OCGs [5 0 R 6 0 R 7 0 R] /D << /Name (Everything) /OFF [7 0 R] >> "
               "/Configs [8 0 R << /Name (Print layout) /BaseState /OFF /ON [7 0 R] >>] >>",
               {"<< /Name (Only G1) /BaseState /OFF /ON [5 0 R] >>"}));
  pdf_oc_properties props(d.doc());
  ASSERT_EQ(props.CountConfigs(), 3);
  pdf_dictionary* only_g1 = props.GetConfig(1);
  pdf_dictionary* print_layout = props.GetConfig(2);
  ASSERT_EQ(only_g1, d.obj(8));
  ASSERT_NE(print_layout, nullptr);
  // An index past the end or below zero gives null instead of an entry.
  EXPECT_EQ(props.GetConfig(3), nullptr);
  EXPECT_EQ(props.GetConfig(-1), nullptr);

  // Expected states per configuration. The default turns only g3 off, giving 1 1 0. "Only G1"
  // starts from OFF and turns g1 on, giving 1 0 0. "Print layout" starts from OFF and turns g3 on,
  // giving 0 0 1.
  struct row {
    pdf_dictionary* config;
    int g1, g2, g3;
  } rows[] = {{nullptr, 1, 1, 0}, {only_g1, 1, 0, 0}, {print_layout, 0, 0, 1}};
  for (const row& r : rows) {
    // Through the visibility context...
    pdf_oc_context context(d.doc(), kView);
    // The null row stands for the default configuration: the context then has to answer from D.
    context.SetConfig(r.config);
    EXPECT_EQ(context.CheckOCGVisible(d.obj(5)), r.g1);
    EXPECT_EQ(context.CheckOCGVisible(d.obj(6)), r.g2);
    EXPECT_EQ(context.CheckOCGVisible(d.obj(7)), r.g3);
    // ...and through the properties' current configuration: the same answer.
    pdf_oc_properties p(d.doc());
    // Null is not passed on here, since a newly made properties object already starts at the
    // default configuration.
    if (r.config) {
      ASSERT_EQ(p.SetCurrentConfig(r.config), 1);
    }
    EXPECT_EQ(p.GetGroupState(d.obj(5)), r.g1);
    EXPECT_EQ(p.GetGroupState(d.obj(6)), r.g2);
    EXPECT_EQ(p.GetGroupState(d.obj(7)), r.g3);
  }
  // A dictionary that belongs to no configuration list is refused with 0, and the current
  // configuration stays at index 0.
  pdf_dictionary stranger;
  EXPECT_EQ(props.SetCurrentConfig(&stranger), 0);
  EXPECT_EQ(props.GetCurrentConfig(), props.GetConfig(0));
}

TEST(OcgVisibility, CacheOverridesAndObservers) {
  context_scope ctx;
  oc_doc d(OcBodies("<< /OCGs [5 0 R 6 0 R 7 0 R] /D << /OFF [6 0 R] >> >>"));
  // Counts the calls and keeps the arguments of the last one, so a test can tell a missing
  // notification from one with the wrong group or state.
  struct counter : pdfi_oc_notify {
    void OnOCGStateChanged(pdf_document* doc, pdf_dictionary* group, int state) override {
      calls++;
      last_doc = doc;
      last_group = group;
      last_state = state;
    }
    int calls = 0;
    pdf_document* last_doc = nullptr;
    pdf_dictionary* last_group = nullptr;
    int last_state = -1;
  } a, b;
  // The observer list is static, shared by all contexts and documents, and holds plain pointers. a
  // and b live on this stack frame, so they have to be taken out again before the test returns.
  pdf_oc_properties::AddOCNotify(&a);
  pdf_oc_properties::AddOCNotify(&a);  // once only
  pdf_oc_properties::AddOCNotify(&b);

  pdf_oc_context context(d.doc(), kView);
  pdf_dictionary* g1 = d.obj(5);
  // The third argument decides whether observers hear of the change. One call on a, although it
  // was added twice, shows that a second registration is ignored.
  context.SetOCGState(g1, 0, 1);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(a.last_doc, d.doc());
  EXPECT_EQ(a.last_group, g1);
  EXPECT_EQ(a.last_state, 0);
  context.SetOCGState(g1, 0, 1);  // no change: nobody hears of it
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(context.CheckOCGVisible(g1), 0);
  context.SetOCGState(d.obj(6), 1, 0);  // without notification
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(context.CheckOCGVisible(d.obj(6)), 1);
  // A null group is ignored: no observer is called for it.
  context.SetOCGState(nullptr, 1, 1);
  EXPECT_EQ(a.calls, 1);

  // The document is untouched; a reset returns to what it says.
  pdf_oc_context fresh(d.doc(), kView);
  EXPECT_EQ(fresh.CheckOCGVisible(g1), 1);
  pdf_oc_context copy(d.doc(), kView);
  // The overrides travel with CopyContext: the copy hides g1, while the fresh context on the same
  // document shows it.
  copy.CopyContext(context);
  EXPECT_EQ(copy.CheckOCGVisible(g1), 0);
  // Both overrides go at once. g1 returns to visible, and g2, which was forced on, returns to
  // hidden through the OFF list.
  context.ResetOCContext();
  EXPECT_EQ(context.CheckOCGVisible(g1), 1);
  EXPECT_EQ(context.CheckOCGVisible(d.obj(6)), 0);

  pdf_oc_properties::RemoveOCNotify(&a);
  pdf_oc_properties::RemoveOCNotify(&b);
  // The state does change here, so an observer still registered would be called; the counter
  // staying at 1 proves the removal.
  context.SetOCGState(g1, 0, 1);
  EXPECT_EQ(a.calls, 1);
  // The list is static, so this also depends on earlier tests in the same process having removed
  // their observers.
  EXPECT_EQ(pdf_oc_properties::gs_OCNotifiers.GetSize(), 0);
}

TEST(OcgVisibility, MergeTakesStatesWithoutExplicitUsage) {
  context_scope ctx;
  // g2 has its own print state; g1 has none.
  oc_doc d(OcBodies("<< /OCGs [5 0 R 6 0 R] /D << >> >>", {}, "",
                    "/Usage << /Print << /PrintState /ON >> >>"));
  // Both groups are hidden in the viewing context without notification. Before the merge the print
  // context shows both: g1 because nothing hides it, g2 because of its PrintState.
  pdf_oc_context view(d.doc(), kView);
  view.SetOCGState(d.obj(5), 0, 0);
  view.SetOCGState(d.obj(6), 0, 0);
  pdf_oc_context print(d.doc(), kPrint);
  EXPECT_EQ(print.CheckOCGVisible(d.obj(5)), 1);
  EXPECT_EQ(print.CheckOCGVisible(d.obj(6)), 1);
  print.MergeContext(view);
  EXPECT_EQ(print.CheckOCGVisible(d.obj(5)), 0);  // follows the viewer
  EXPECT_EQ(print.CheckOCGVisible(d.obj(6)), 1);  // keeps its print state
  // Same usage: nothing to merge.
  pdf_oc_context other_view(d.doc(), kView);
  // Source and target both have the View usage, so g1 stays at 1 here although the source holds it
  // at 0.
  other_view.MergeContext(view);
  EXPECT_EQ(other_view.CheckOCGVisible(d.obj(5)), 1);
}

// A group freed while a context remembers it: a group made later at the same
// address gets its own state, and a merge does not read the freed one.
TEST(OcgVisibility, FreedAndRemadeGroupsNeverGetAnotherGroupsState) {
  context_scope ctx;
  // The empty OFF array is written out on purpose, because the loop appends to the existing array
  // and removes from it.
  oc_doc d(OcBodies("<< /OCGs [5 0 R] /D << /OFF [] >> >>"));
  pdf_document* doc = d.doc();
  pdf_array* ocgs = d.obj(4)->GetArray("OCGs");
  pdf_array* off = d.obj(4)->GetDict("D")->GetArray("OFF");
  ASSERT_TRUE(ocgs && off);
  // Both contexts live through all the rounds. If they were made anew in the loop, no remembered
  // entry could outlast the group it belongs to, and the test would show nothing.
  pdf_oc_context view(doc, kView);
  pdf_oc_context print(doc, kPrint);
  // Hidden and visible rounds alternate, so when the allocator hands out the same address again,
  // the state left from the round before is the wrong one: round 0 expects 0, round 1 expects 1.
  // Many rounds make such a reuse likely, though no single round can count on it.
  for (int round = 0; round < 200; round++) {
    SCOPED_TRACE(round);
    const bool hidden = round % 2 == 0;
    pdf_dictionary* group = new pdf_dictionary;
    group->SetAtName("Type", "OCG");
    uint32_t objnum = doc->AddIndirectObject(group);
    ocgs->AddReference(doc, objnum);
    if (hidden) off->AddReference(doc, objnum);
    EXPECT_EQ(view.CheckOCGVisible(group), hidden ? 0 : 1);
    // The new group has no usage of its own, so the print context takes over the viewer's state
    // and must give the same answer.
    print.MergeContext(view);
    EXPECT_EQ(print.CheckOCGVisible(group), hidden ? 0 : 1);
    // The references go before the object does. The last entry is the one added in this round, so
    // g1 at the front of OCGs is never touched.
    ocgs->RemoveAt(ocgs->GetCount() - 1);
    if (hidden) off->RemoveAt(off->GetCount() - 1);
    // From here on group dangles and must not be used, while both contexts may still remember its
    // address. The merge that follows runs in exactly this condition.
    doc->ReleaseIndirectObject(objnum);
    print.MergeContext(view);
  }
  EXPECT_EQ(view.CheckOCGVisible(d.obj(5)), 1);
}

TEST(OcgVisibility, MarkedContentItems) {
  context_scope ctx;
  oc_doc d(OcBodies("<< /OCGs [5 0 R 6 0 R] /D << /OFF [5 0 R] >> >>"));
  pdf_oc_context context(d.doc(), kView);
  // g1 is off and g2 is on. A mark can hide content only if its tag is "OC" and its third field is
  // 1; the two items that fail one of these conditions also point at the hidden g1, to show that
  // they are passed over.
  pdf_oc_mark_item visible_oc = {"OC", d.obj(6), 1};
  pdf_oc_mark_item hidden_oc = {"OC", d.obj(5), 1};
  pdf_oc_mark_item hidden_inline = {"OC", d.obj(5), 0};
  pdf_oc_mark_item other_tag = {"Span", d.obj(5), 1};
  // Content without marks is visible.
  EXPECT_EQ(context.CheckMarksVisible(nullptr, 0), 1);
  pdf_oc_mark_item a[] = {visible_oc, other_tag, hidden_inline};
  EXPECT_EQ(context.CheckMarksVisible(a, 3), 1);
  // The visible mark comes first, so the check may not stop at the first mark that passes: one
  // hidden mark among several is enough to hide the content.
  pdf_oc_mark_item b[] = {visible_oc, hidden_oc};
  EXPECT_EQ(context.CheckMarksVisible(b, 2), 0);
}

// ---------------------------------------------------------------------------
// Membership dictionaries and visibility expressions
// ---------------------------------------------------------------------------

TEST(OcgMembership, PoliciesAndExpressions) {
  context_scope ctx;
  // g1 hidden, g2 visible, g3 hidden.
  const std::string ocprops = "<< /OCGs [5 0 R 6 0 R 7 0 R] /D << /OFF [5 0 R 7 0 R] >> >>";
  // The text of one membership dictionary and its expected visibility. For [g1 g2], AnyOff gives 1
  // because g1 is off, and AllOff gives 0 because g2 is on. For [/Or [/And g2 [/Not g3]] g1], Not
  // g3 is 1, so And is 1 and Or is 1 although g1 is off.
  struct row {
    const char* ocmd;
    int visible;
  } rows[] = {
      // Policies over [g1 g2].
      {"<< /Type /OCMD /OCGs [5 0 R 6 0 R] >>", 1},
      {"<< /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AnyOn >>", 1},
      {"<< /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AllOn >>", 0},
      {"<< /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AnyOff >>", 1},
      {"<< /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AllOff >>", 0},
      {"<< /Type /OCMD /OCGs [5 0 R 7 0 R] /P /AllOff >>", 1},
      {"<< /Type /OCMD /OCGs [5 0 R 7 0 R] /P /AnyOn >>", 0},
      {"<< /Type /OCMD /OCGs [6 0 R] /P /AllOn >>", 1},
      // Empty lists name no group, so the membership has no effect.
      {"<< /Type /OCMD /OCGs [] /P /AllOn >>", 1},
      {"<< /Type /OCMD /OCGs [] /P /AllOff >>", 1},
      {"<< /Type /OCMD /OCGs [] /P /AnyOn >>", 1},
      {"<< /Type /OCMD /OCGs [] /P /AnyOff >>", 1},
      // A single group dictionary.
      {"<< /Type /OCMD /OCGs 5 0 R /P /AnyOff >>", 1},
      {"<< /Type /OCMD /OCGs 5 0 R >>", 0},
      // Missing, ill-typed, unknown.
      {"<< /Type /OCMD >>", 1},
      {"<< /Type /OCMD /OCGs 12 >>", 1},
      {"<< /Type /OCMD /OCGs [5 0 R 6 0 R] /P /Sometimes >>", 1},    // read as AnyOn
      {"<< /Type /OCMD /OCGs [null 6 0 R 42 (x)] /P /AllOn >>", 1},  // non-groups are skipped
      {"<< /Type /OCMD /OCGs [null] /P /AnyOn >>", 1},
      {"<< /Type /OCMD /OCGs [null 42] /P /AnyOff >>", 1},
      // Visibility expressions take precedence over P and OCGs.
      {"<< /Type /OCMD /OCGs [6 0 R] /VE [/And 5 0 R 6 0 R] >>", 0},
      {"<< /Type /OCMD /VE [/Or 5 0 R 6 0 R] >>", 1},
      {"<< /Type /OCMD /VE [/And 5 0 R 6 0 R] >>", 0},
      {"<< /Type /OCMD /VE [/Not [/And 5 0 R 6 0 R]] >>", 1},
      {"<< /Type /OCMD /VE [/Not 5 0 R] >>", 1},
      {"<< /Type /OCMD /VE [/Not 6 0 R] >>", 0},
      {"<< /Type /OCMD /VE [/And 6 0 R] >>", 1},
      {"<< /Type /OCMD /VE [/Or [/And 6 0 R [/Not 7 0 R]] 5 0 R] >>", 1},
      {"<< /Type /OCMD /VE [/And 99 0 R 6 0 R] >>", 1},  // a missing operand changes nothing
      {"<< /Type /OCMD /VE [/And 6 0 R 3] >>", 0},       // a non-group operand counts as hidden
      {"<< /Type /OCMD /VE [/And] >>", 0},
      {"<< /Type /OCMD /VE [/Not] >>", 0},
      {"<< /Type /OCMD /VE [/Not (x)] >>", 0},
      {"<< /Type /OCMD /VE [/Xor 6 0 R 6 0 R] >>", 0},
      {"<< /Type /OCMD /VE [] >>", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.ocmd);
    // The row's dictionary is the only extra and therefore object 8.
    oc_doc d(OcBodies(ocprops, {r.ocmd}));
    pdf_oc_context context(d.doc(), kView);
    EXPECT_EQ(context.CheckOCGVisible(d.obj(8)), r.visible);
    EXPECT_EQ(context.LoadOCMDState(d.obj(8), 1), r.visible);
  }
}

// Appends a chain of one-operand "And" expressions, one object each, from
// object number `first`: the top one at depth 0, the innermost one at depth
// `levels` naming g2 (visible). Returns the object number after the chain.
uint32_t AddAndChain(std::vector<std::string>& bodies, uint32_t first, int levels) {
  // The body pushed for step i becomes object first + i, so it names first + i + 1. With first 10
  // and levels 2, object 10 names 11, 11 names 12, and 12 is [/And 6 0 R]; the result is 13. It
  // holds only if the next body pushed really gets the number `first`.
  for (int i = 0; i < levels; i++)
    bodies.push_back("[/And " + std::to_string(first + i + 1) + " 0 R]");
  bodies.push_back("[/And 6 0 R]");
  return first + levels + 1;
}

TEST(OcgMembership, ExpressionsThatNestOrLoop) {
  context_scope ctx;
  const std::string ocprops = "<< /OCGs [5 0 R 6 0 R] /D << /OFF [5 0 R] >> >>";
  {
    // Depth 32 is evaluated; depth 33 counts as hidden.
    std::vector<std::string> extra = {"<< /Type /OCMD /VE 10 0 R >>", ""};
    // The two entries already in extra are objects 8 and 9, so the first chain starts at 10. It
    // takes 33 objects, 10 to 42, and next is 43.
    uint32_t next = AddAndChain(extra, 10, 32);
    // The second dictionary was left empty above because its target is known only after the first
    // chain has been laid out.
    extra[1] = "<< /Type /OCMD /VE " + std::to_string(next) + " 0 R >>";
    AddAndChain(extra, next, 33);
    oc_doc d(OcBodies(ocprops, extra));
    pdf_oc_context context(d.doc(), kView);
    EXPECT_EQ(context.CheckOCGVisible(d.obj(8)), 1);
    // All links are "And" and the innermost group is visible, so the one thing that can turn this
    // result to 0 is the depth.
    EXPECT_EQ(context.CheckOCGVisible(d.obj(9)), 0);
    // The same chain that gave 1 from level 0 gives 0 from level 1, because its innermost
    // expression moves from depth 32 to 33. This pins the limit to the exact level.
    EXPECT_EQ(context.GetOCGVE(d.obj(8)->GetArray("VE"), 0, 1), 0);  // started one level down
    EXPECT_EQ(context.GetOCGVE(nullptr, 0, 0), 0);
  }
  {
    // Thirty levels of expressions that each name the next one twice: shared
    // parts are evaluated once, so this ends at once.
    std::vector<std::string> extra = {"<< /Type /OCMD /VE 9 0 R >>"};
    // Step i becomes object 9 + i and names object 10 + i twice. Evaluated without sharing, the
    // last of the 30 expressions would be reached 2 to the power 29 times, over 500 million; a
    // lost cache shows up as a test that does not end in reasonable time.
    const int kLevels = 30;
    for (int i = 0; i < kLevels; i++) {
      std::string next = std::to_string(10 + i) + " 0 R";
      extra.push_back(i + 1 < kLevels ? "[/And " + next + " " + next + "]" : "[/Or 6 0 R 5 0 R]");
    }
    oc_doc d(OcBodies(ocprops, extra));
    pdf_oc_context context(d.doc(), kView);
    EXPECT_EQ(context.CheckOCGVisible(d.obj(8)), 1);
    EXPECT_EQ(context.LoadOCMDState(d.obj(8), 1), 1);
  }
  {
    // Expressions that refer back to themselves are hidden, whatever else
    // they say.
    oc_doc d(OcBodies(ocprops, {"<< /Type /OCMD /VE 10 0 R >>", "<< /Type /OCMD /VE 11 0 R >>",
                                "[/Or 6 0 R 10 0 R]", "[/Not [/And 11 0 R]]",
                                "<< /Type /OCMD /VE 13 0 R >>", "[/Not 14 0 R]", "[/Not 13 0 R]"}));
    // Dictionary 8 holds [/Or g2 <itself>] and gives 0 although g2 is on. Dictionary 9 holds a Not
    // around an And that leads back to it, where merely counting the inner part as hidden would
    // turn the result to 1. Dictionary 12 uses two Nots that name each other. A loop therefore has
    // to decide the whole expression, not one operand.
    pdf_oc_context context(d.doc(), kView);
    EXPECT_EQ(context.CheckOCGVisible(d.obj(8)), 0);
    EXPECT_EQ(context.CheckOCGVisible(d.obj(9)), 0);
    EXPECT_EQ(context.CheckOCGVisible(d.obj(12)), 0);
  }
  {
    // Absurdly many sub-expressions: malformed, hidden. A modest number is fine.
    auto wide = [](int n) {
      // An "Or" with n visible sub-expressions. By its logic it is visible for any n above 0, so a
      // 0 can come only from a limit on the number of expressions, which lies somewhere between
      // 100 and 10000.
      std::string s = "<< /Type /OCMD /VE [/Or";
      for (int i = 0; i < n; i++) s += " [/And 6 0 R]";
      return s + "] >>";
    };
    oc_doc d(OcBodies(ocprops, {wide(100), wide(10000)}));
    pdf_oc_context context(d.doc(), kView);
    EXPECT_EQ(context.CheckOCGVisible(d.obj(8)), 1);
    EXPECT_EQ(context.CheckOCGVisible(d.obj(9)), 0);
  }
}

TEST(OcgMembership, DamagedFileWithLoopsEverywhere) {
  context_scope ctx;
  // Opened from a file on disk, so the object numbers below are those of that file and not the
  // layout of OcBodies. The parser stays in scope for the whole test because the document is
  // reached through it.
  std::unique_ptr<pdf_parser> parser(new pdf_parser);
  ASSERT_EQ(parser->StartParse((vxtest::DataDir() + "/pdf/ocg/ocg-loops.pdf").c_str()),
            PDFPARSE_ERROR_SUCCESS);
  pdf_document* doc = parser->GetDocument();
  // Unlike oc_doc::obj this does not check for null, so it may be called only with numbers that
  // the file defines.
  auto obj = [&](uint32_t n) { return doc->GetIndirectObject(n)->GetDict(); };
  pdf_dictionary *g1 = obj(5), *g2 = obj(6), *g3 = obj(7);

  pdf_oc_context context(doc, kView);
  EXPECT_EQ(context.CheckOCGVisible(g1), 1);
  EXPECT_EQ(context.CheckOCGVisible(g2), 0);
  EXPECT_EQ(context.CheckOCGVisible(obj(8)), 0);   // [/Or g1 <itself>]
  EXPECT_EQ(context.CheckOCGVisible(obj(9)), 0);   // [/Not <itself>]
  EXPECT_EQ(context.CheckOCGVisible(obj(13)), 1);  // AllOn over [g1 <the list>]

  pdf_oc_properties props(doc);
  vx_array_tmpl<void*> groups;
  // A page index of -1 asks for the groups of the whole document, 0 for those of the first page.
  EXPECT_EQ(props.GetOCGroups(groups, -1), 3);
  vx_array_tmpl<void*> pages;
  EXPECT_EQ(props.RetrieveOCGPages(g1, pages), 1);
  vx_array_tmpl<void*> on_page;
  EXPECT_EQ(props.GetOCGroups(on_page, 0), 2);  // g1 from the expression and from the OCMD list
  pdf_oc_groupset order(props.GetOCGroupOrder());
  EXPECT_EQ(order.CountElements(), 3);
  // The second element of the order is the order array itself. It comes back as the same pointer,
  // so a recursive walk over sub-sets needs its own guard against going round.
  EXPECT_EQ(order.GetSubGroupSet(1), (pdf_array*)order);

  // Radio-button groups that contain themselves.
  pdf_oc_properties_ext edit(doc);
  // Turning g2 on has to find its radio partners through sets that contain themselves, switch g1
  // and g3 off, and come to an end.
  ASSERT_EQ(edit.SetGroupState(g2, 1), 1);
  EXPECT_EQ(edit.GetGroupState(g2), 1);
  EXPECT_EQ(edit.GetGroupState(g1), 0);
  EXPECT_EQ(edit.GetGroupState(g3), 0);
  // The context answered before the document was edited. The reset drops what it remembers, so the
  // radio check that follows starts from the edited document.
  context.ResetOCContext();
  context.SetOCGState(g3, 1, 0);
  EXPECT_EQ(context.CheckOCGVisible(g2), 0);
  EXPECT_EQ(context.CheckOCGVisible(g3), 1);

  // Removing a group walks the looping Order tree once.
  EXPECT_GE(edit.RemoveGroup(g2), 4);
  pdf_oc_groupset_ext order_ext(edit.GetOCGroupOrder());
  EXPECT_EQ(order_ext.FindGroup(g2), -1);
  EXPECT_EQ(pdf_oc_groupset(order_ext.GetSubGroupSet(2)).FindGroup(g2), -1);
  EXPECT_EQ(edit.GetGroupState(g2), 1);  // no longer listed: on

  // Nothing may be nested into itself.
  pdf_array* order_array = order_ext;
  // Inserting the array into itself is refused with -1.
  EXPECT_EQ(order_ext.InsertSubGroupSet(order_array, -1), -1);
  pdf_array* holder = new pdf_array;
  // This is the indirect case: holder only refers to the order array, but inserting it would close
  // a loop of two steps.
  holder->AddReference(doc, order_array->GetObjNum());
  EXPECT_EQ(order_ext.InsertSubGroupSet(holder, -1), -1);
  // A refused set is not taken over, so the test still owns holder and has to destroy it.
  holder->Destroy();
  pdf_oc_visibleexp_ext ve(doc->GetIndirectObject(14)->GetArray());
  // Expressions follow the same rule as group sets: an array can't become its own operand.
  EXPECT_EQ(ve.AddSubVisibleExp(ve.GetArray(), 0), -1);
}

// ---------------------------------------------------------------------------
// Radio-button groups
// ---------------------------------------------------------------------------

TEST(OcgRadioButtons, TurningOneOnTurnsTheOthersOff) {
  context_scope ctx;
  // g1 and g2 form one radio set and g3 sits alone in another, so a change in the first set must
  // leave g3 as it is.
  oc_doc d(
      OcBodies("<< /OCGs [5 0 R 6 0 R 7 0 R] /D << /ON [5 0 R] /OFF [6 0 R 7 0 R] "
               "/RBGroups [[5 0 R 6 0 R] [7 0 R]] >> >>"));
  pdf_dictionary *g1 = d.obj(5), *g2 = d.obj(6), *g3 = d.obj(7);
  struct counter : pdfi_oc_notify {
    void OnOCGStateChanged(pdf_document*, pdf_dictionary* group, int state) override {
      changes.push_back(std::make_pair(group, state));
    }
    // Keeps the changes in the order they arrive, which the checks below rely on: the group that
    // was asked for comes first, then the partner that it switches off.
    std::vector<std::pair<pdf_dictionary*, int>> changes;
  } seen;
  pdf_oc_properties::AddOCNotify(&seen);
  pdf_oc_context context(d.doc(), kView);
  // A single call gives two notifications, g2 on and g1 off. g3 belongs to the other set and is
  // not reported.
  context.SetOCGState(g2, 1, 1);
  pdf_oc_properties::RemoveOCNotify(&seen);
  ASSERT_EQ(seen.changes.size(), 2u);
  EXPECT_EQ(seen.changes[0], std::make_pair(g2, 1));
  EXPECT_EQ(seen.changes[1], std::make_pair(g1, 0));
  EXPECT_EQ(context.CheckOCGVisible(g1), 0);
  context.SetOCGState(g3, 1, 0);  // alone in its group
  EXPECT_EQ(context.CheckOCGVisible(g2), 1);
  EXPECT_EQ(context.CheckOCGVisible(g3), 1);

  pdf_oc_properties_ext props(d.doc());
  // This edits the document's configuration, where g1 is still on; the overrides made in the
  // context above did not reach it. Turning g2 on moves g1 to off here too.
  ASSERT_EQ(props.SetGroupState(g2, 1), 1);
  EXPECT_EQ(props.GetGroupState(g1), 0);
  EXPECT_EQ(props.GetGroupState(g2), 1);
  EXPECT_EQ(props.GetGroupState(g3), 0);
  ASSERT_EQ(props.SetGroupState(g2, 0), 1);  // off: the others stay as they are
  EXPECT_EQ(props.GetGroupState(g1), 0);
  EXPECT_EQ(props.GetGroupState(g2), 0);
}

// ---------------------------------------------------------------------------
// Editing wrappers
// ---------------------------------------------------------------------------

TEST(OcgEdit, IntentsNamesAndUsage) {
  context_scope ctx;
  oc_doc d(OcBodies("<< /OCGs [5 0 R 6 0 R] /D << >> >>", {}, "/Intent /View"));
  pdf_oc_group_ext g1(d.obj(5));
  // The existing entry is a single name, so a second intent turns it into an array. Adding the
  // same intent again leaves the array as it is.
  g1.AddIntent("Design");
  EXPECT_EQ(Text(d.obj(5)->GetElement("Intent")), "[/View/Design]");
  g1.AddIntent("Design");
  EXPECT_EQ(Text(d.obj(5)->GetElement("Intent")), "[/View/Design]");
  EXPECT_TRUE(g1.HasIntent("Design"));
  pdf_oc_group_ext g2(d.obj(6));
  // Without an Intent entry a group counts as having the intent View. Adding "Design" then writes
  // that name alone and does not keep the implied View, as the saved-file test checks with
  // HasIntent("View").
  EXPECT_TRUE(g2.HasIntent("View"));
  EXPECT_FALSE(g2.HasIntent("Design"));
  g2.AddIntent("Design");
  EXPECT_EQ(Text(d.obj(6)->GetElement("Intent")), "/Design");

  g2.SetName(L"Schicht \u00e4");
  EXPECT_EQ(Name(d.obj(6)), "Schicht \xC3\xA4");
  // An empty name removes the key instead of storing an empty string.
  g2.SetName(L"");
  EXPECT_FALSE(d.obj(6)->KeyExist("Name"));
  // A wrapper around null may be asked and gives 0.
  EXPECT_EQ(pdf_oc_group(nullptr).GetViewState(), 0);

  // Usage dictionary: sub-dictionaries come and go with their content.
  pdf_oc_usage_ext usage(g1.GetOrCreateUsage());
  usage.SetCreatorInfo(L"Vexo", "Artwork");
  vx_wstring creator;
  vx_string subtype;
  ASSERT_EQ(g1.GetCreatorInfo(creator, subtype), 1);
  EXPECT_EQ(pdftest::WStr(creator), L"Vexo");
  EXPECT_EQ(pdftest::Str(subtype), "Artwork");
  // With both values empty the whole CreatorInfo sub-dictionary goes, not just its two entries.
  usage.SetCreatorInfo(L"", "");
  EXPECT_FALSE(usage.GetDict()->KeyExist("CreatorInfo"));
  usage.SetLanguageInfo("de-CH", 1);
  vx_string lang;
  int preferred = 0;
  ASSERT_EQ(usage.GetLanguageInfo(lang, preferred), 1);
  EXPECT_EQ(pdftest::Str(lang), "de-CH");
  EXPECT_EQ(preferred, 1);
  usage.SetLanguageInfo("", 0);
  EXPECT_EQ(usage.GetLanguageInfo(lang, preferred), 0);
  usage.SetZoomRange(1.5f, 8);
  float zmin = 0, zmax = 0;
  ASSERT_EQ(g1.GetZoomRange(zmin, zmax), 1);
  EXPECT_FLOAT_EQ(zmin, 1.5f);
  EXPECT_FLOAT_EQ(zmax, 8);

  vx_objectarray_tmpl<vx_wstring> names;
  names.Add(L"Ann");
  names.Add(L"Bob");
  names.Add(L"Cy");
  // Several names are stored as an array, while the single name further down is stored as a plain
  // string. GetUserType hands back a list, so callers need not know which form the file uses.
  usage.SetUserType("Ind", names);
  EXPECT_EQ(Text(usage.GetDict()->GetDict("User")->GetElement("Name")), "[(Ann)(Bob)(Cy)]");
  vx_string type;
  vx_objectarray_tmpl<vx_wstring> back;
  ASSERT_EQ(g1.GetUserType(type, back), 1);
  EXPECT_EQ(pdftest::Str(type), "Ind");
  ASSERT_EQ(back.GetSize(), 3);
  EXPECT_EQ(pdftest::WStr(back[2]), L"Cy");
  vx_objectarray_tmpl<vx_wstring> one;
  one.Add(L"Ann");
  // The empty type leaves no Type key behind, so the dictionary holds the name and nothing else.
  usage.SetUserType("", one);
  EXPECT_EQ(Text(usage.GetDict()->GetDict("User")), "<</Name(Ann)>>");

  usage.SetPageElementType("HF");
  ASSERT_EQ(g1.GetPageElementType(subtype), 1);
  EXPECT_EQ(pdftest::Str(subtype), "HF");
  usage.SetPageElementType("");
  EXPECT_FALSE(usage.GetDict()->KeyExist("PageElement"));
}

TEST(OcgEdit, UsageStatesDecideVisibility) {
  context_scope ctx;
  oc_doc d(OcBodies("<< /OCGs [5 0 R 6 0 R] /D << >> >>"));
  pdf_oc_group_ext g1(d.obj(5));
  pdf_oc_usage_ext usage(g1.GetOrCreateUsage());
  // One setter per usage, paired with the usage whose context should obey it. The lambdas capture
  // nothing, which lets them convert to a plain function pointer.
  struct row {
    const char* label;
    void (*set)(pdf_oc_usage_ext&, int);
    pdf_oc_context::UsageType usage;
  } rows[] = {
      {"view", [](pdf_oc_usage_ext& u, int s) { u.SetViewState(s); }, kView},
      {"print", [](pdf_oc_usage_ext& u, int s) { u.SetPrintInfo("Watermark", s); }, kPrint},
      {"export", [](pdf_oc_usage_ext& u, int s) { u.SetExportState(s); }, kExport},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.label);
    for (int state : {0, 1}) {
      r.set(usage, state);
      // A new context for each state, so the answer is loaded from the edited dictionary and not
      // taken from the state before.
      pdf_oc_context context(d.doc(), r.usage);
      EXPECT_EQ(context.CheckOCGVisible(d.obj(5)), state);
    }
    // -1 removes the entry instead of storing a state. Without this a leftover ViewState could
    // take part in the print row, since printing falls back to it.
    r.set(usage, -1);  // back to the configuration's say
  }
  // 0 here means that there is no entry. The getter gives the same value for a stored OFF, so tell
  // the two apart with KeyExist where it matters.
  EXPECT_EQ(g1.GetViewState(), 0);
  EXPECT_EQ(g1.GetExportState(), 0);
  vx_string subtype;
  int state = -1;
  ASSERT_EQ(g1.GetPrintInfo(subtype, state), 1);  // the subtype stays
  EXPECT_EQ(pdftest::Str(subtype), "Watermark");
  EXPECT_FALSE(usage.GetDict()->KeyExist("View"));
  EXPECT_FALSE(usage.GetDict()->KeyExist("Export"));
}

TEST(OcgEdit, GroupSets) {
  context_scope ctx;
  oc_doc d(
      OcBodies("<< /OCGs [5 0 R 6 0 R 7 0 R] /D << /Order [(Layers) 5 0 R [6 0 R 7 0 R]] >> >>"));
  pdf_oc_properties props(d.doc());
  pdf_oc_groupset_ext order(props.GetOCGroupOrder());
  EXPECT_EQ(order.CountElements(), 2);
  EXPECT_EQ(order.GetGroup(0), d.obj(5));
  EXPECT_EQ(order.IsSubGroupSet(1), 1);
  EXPECT_EQ(order.IsSubGroupSet(0), 0);
  EXPECT_EQ(order.GetGroup(-1), nullptr);
  // Two kinds of index are in play. CountElements, GetGroup and IsSubGroupSet skip the leading
  // label, so g1 is element 0; FindGroup answers with the position in the raw array, where the
  // label takes place 0 and g1 is at 1. It does not descend into the nested set, hence -1 for g2.
  EXPECT_EQ(order.FindGroup(d.obj(5)), 1);
  EXPECT_EQ(order.FindGroup(d.obj(6)), -1);
  vx_wstring label;
  ASSERT_EQ(order.GetSubGroupSetName(label), 1);
  EXPECT_EQ(pdftest::WStr(label), L"Layers");

  // For a group already present, the insert gives its existing raw position and adds nothing.
  EXPECT_EQ(order.InsertGroup(d.doc(), d.obj(5), 0), 1);  // already there
  EXPECT_EQ(order.CountElements(), 2);
  pdf_dictionary* g4 = pdf_oc_group_ext::Create(d.doc(), L"G4");
  EXPECT_EQ(order.InsertGroup(d.doc(), g4, 1), 1);
  EXPECT_EQ(order.InsertGroup(d.doc(), nullptr, 1), -1);
  pdf_array* sub = new pdf_array;
  // -1 appends. The answer 4 is a raw position: the label, two groups and the nested set stand
  // before it.
  EXPECT_EQ(order.InsertSubGroupSet(sub, -1), 4);
  EXPECT_EQ(order.InsertSubGroupSet(sub, -1), -1);  // already owned
  EXPECT_EQ(pdf_oc_groupset_ext(sub).InsertGroup(d.doc(), d.obj(7), -1), 0);
  EXPECT_EQ(order.RemoveSubGroupSet(sub), 1);
  EXPECT_EQ(order.RemoveGroup(d.obj(5)), 1);
  // The second call finds nothing and still gives 1, so the result can't be used to learn whether
  // a group was there.
  EXPECT_EQ(order.RemoveGroup(d.obj(5)), 1);  // nothing left to remove
  // An empty label removes the leading string, and raw positions then move down by one. The text
  // below shows the groups alone.
  order.SetSubGroupSetName(L"");
  EXPECT_EQ(Text((pdf_array*)order), "[" + std::to_string(g4->GetObjNum()) + " 0 R [6 0 R 7 0 R]]");
  order.SetSubGroupSetName(L"Ebenen");
  EXPECT_EQ(order.CountElements(), 2);

  // A single dictionary as a set.
  pdf_oc_groupset_ext single(d.obj(6));
  EXPECT_EQ(single.CountElements(), 1);
  EXPECT_EQ(single.GetGroup(0), d.obj(6));
  EXPECT_EQ(single.GetGroup(1), nullptr);
  EXPECT_EQ(single.FindGroup(d.obj(6)), 0);
  EXPECT_EQ(single.InsertGroup(d.doc(), d.obj(6), -1), 0);
  EXPECT_EQ(single.InsertGroup(d.doc(), d.obj(7), -1), -1);
  EXPECT_EQ(single.RemoveGroup(d.obj(6)), 0);
  EXPECT_EQ(pdf_oc_groupset(nullptr).CountElements(), 0);
}

TEST(OcgEdit, VisibilityExpressionsAndMemberships) {
  context_scope ctx;
  oc_doc d(
      OcBodies("<< /OCGs [5 0 R 6 0 R] /D << /OFF [6 0 R] >> >>", {"[/And 5 0 R [/Not 6 0 R]]"}));
  pdf_oc_visibleexp_ext ve(d.arr(8));
  // The operator is not counted, so the two operands have the indexes 0 and 1. FindGroup follows
  // the same numbering here, unlike in a group set, where it counts the label.
  EXPECT_EQ(ve.CountElements(), 2);
  EXPECT_EQ(ve.GetOperator(), pdf_oc_visibleexp_ext::And);
  EXPECT_EQ(ve.IsSubVisibleExp(1), 1);
  EXPECT_EQ(ve.GetGroup(0), d.obj(5));
  EXPECT_EQ(ve.GetGroup(2), nullptr);
  EXPECT_EQ(ve.FindGroup(d.obj(5)), 0);
  EXPECT_EQ(pdf_oc_visibleexp_ext(ve.GetSubVisibleExp(1)).GetOperator(),
            pdf_oc_visibleexp_ext::Not);
  ve.RemoveElement(1);
  EXPECT_EQ(Text(d.arr(8)), "[/And 5 0 R]");
  // An index past the operands changes nothing, as the text checked below confirms.
  ve.RemoveElement(5);
  EXPECT_EQ(ve.AddGroup(d.doc(), d.obj(5), 0), 0);  // already an operand
  // Operand index 0 means directly after the operator, so g2 lands before g1 and the operator
  // stays in front.
  EXPECT_EQ(ve.AddGroup(d.doc(), d.obj(6), 0), 0);
  EXPECT_EQ(Text(d.arr(8)), "[/And 6 0 R 5 0 R]");
  ve.SetOperator(pdf_oc_visibleexp_ext::Or);
  EXPECT_EQ(ve.GetOperator(), pdf_oc_visibleexp_ext::Or);

  pdf_array* fresh = new pdf_array;
  pdf_oc_visibleexp_ext empty(fresh);
  // The array is empty, so the wrapper first puts "And" in front. Index 3 lies past the end, and
  // the group becomes operand 0.
  EXPECT_EQ(empty.AddGroup(d.doc(), d.obj(6), 3), 0);
  EXPECT_EQ(Text(fresh), "[/And 6 0 R]");
  pdf_array* inner = new pdf_array;
  pdf_oc_visibleexp_ext(inner).SetOperator(
      pdf_oc_visibleexp_ext::Not);  // empty array gets its operator
  pdf_oc_visibleexp_ext(inner).AddGroup(d.doc(), d.obj(6), -1);
  EXPECT_EQ(Text(inner), "[/Not 6 0 R]");
  // The nested expression becomes operand 1, after g2. From now on fresh holds inner, and fresh
  // itself is handed to the membership dictionary below.
  EXPECT_EQ(empty.AddSubVisibleExp(inner, -1), 1);

  // An OCMD built with the wrappers and evaluated.
  pdf_dictionary* ocmd = pdf_oc_membership_ext::Create(d.doc());
  pdf_oc_membership_ext m(ocmd);
  EXPECT_EQ(m.GetVisiblePolicy(), pdf_oc_membership_ext::AnyOn);
  m.SetVisiblePolicy(pdf_oc_membership_ext::AllOff);
  EXPECT_EQ(m.GetVisiblePolicy(), pdf_oc_membership_ext::AllOff);
  pdf_array* groups = new pdf_array;
  groups->AddReference(d.doc(), 6);
  m.SetGroups(groups);
  // One context is used while the dictionary changes three times, and the expected answers go 1,
  // 0, 1. A remembered result for a membership dictionary would make the later checks fail.
  pdf_oc_context context(d.doc(), kView);
  EXPECT_EQ(context.CheckOCGVisible(ocmd), 1);  // g2 is off
  // The expression wins over the policy: AllOff over [g2] would still give 1, but "g2 and not g2"
  // is 0 whatever g2 is.
  m.SetVisibilityExpression(fresh);             // [/And g2 [/Not g2]]
  EXPECT_EQ(context.CheckOCGVisible(ocmd), 0);
  // Object 8 is already an indirect object, so the document is passed along and a reference is
  // stored instead of the array. g1 is on, which makes the "Or" visible.
  m.SetVisibilityExpression(d.arr(8), d.doc());  // stored as a reference: [/Or g2 g1]
  EXPECT_EQ(Text(ocmd->GetElement("VE")), "8 0 R");
  EXPECT_EQ(context.CheckOCGVisible(ocmd), 1);
  m.SetVisibilityExpression(nullptr);
  EXPECT_EQ(m.GetVisibilityExpression(), nullptr);
}

TEST(OcgEdit, ConfigurationsAndUsageApplications) {
  context_scope ctx;
  oc_doc d(OcBodies("<< /OCGs [5 0 R 6 0 R] /D << /ON [5 0 R] /OFF [6 0 R] >> >>"));
  pdf_oc_properties_ext props(d.doc());
  EXPECT_EQ(props.CountConfigs(), 1);
  pdf_oc_config_ext def(props.GetConfig(0));
  // The configuration has no BaseState entry, and a missing entry reads as Unchanged.
  EXPECT_EQ(def.GetBaseState(), pdf_oc_config_ext::Unchanged);
  EXPECT_EQ(props.GetGroupState(d.obj(5)), 1);
  EXPECT_EQ(props.GetGroupState(d.obj(6)), 0);
  // The group moves from one list to the other instead of merely being added, so it never stands
  // in both. The emptied OFF list stays as an empty array.
  ASSERT_EQ(props.SetGroupState(d.obj(6), 1), 1);
  EXPECT_EQ(Text(def.GetDict()->GetElement("ON")), "[5 0 R 6 0 R]");
  EXPECT_EQ(Text(def.GetDict()->GetElement("OFF")), "[]");
  pdf_dictionary stranger;
  EXPECT_EQ(props.SetGroupState(&stranger, 1), 0);

  // With a base state the lists still count (and a turned-on group is on).
  def.SetBaseState(pdf_oc_config_ext::OFF);
  EXPECT_EQ(def.GetBaseState(), pdf_oc_config_ext::OFF);
  EXPECT_EQ(props.GetGroupState(d.obj(6)), 1);
  ASSERT_EQ(props.SetGroupState(d.obj(6), 0), 1);
  EXPECT_EQ(props.GetGroupState(d.obj(6)), 0);
  def.SetBaseState(pdf_oc_config_ext::ON);
  ASSERT_EQ(props.SetGroupState(d.obj(5), 0), 1);
  EXPECT_EQ(props.GetGroupState(d.obj(5)), 0);

  def.SetDescName(L"Standard");
  def.SetCreator(L"Vexo");
  vx_wstring text;
  ASSERT_EQ(def.GetDescName(text), 1);
  EXPECT_EQ(pdftest::WStr(text), L"Standard");
  def.SetListMode(pdf_oc_config_ext::VisiblePages);
  EXPECT_EQ(def.GetListMode(), pdf_oc_config_ext::VisiblePages);
  // AllPages is the default and is expressed by the absence of the key, so setting it removes
  // ListMode.
  def.SetListMode(pdf_oc_config_ext::AllPages);
  EXPECT_FALSE(def.GetDict()->KeyExist("ListMode"));
  def.AddIntent("Design");
  EXPECT_EQ(def.HasIntent("Design"), 1);
  EXPECT_EQ(def.HasIntent("View"), 0);

  // Usage applications.
  pdf_dictionary* app = new pdf_dictionary;
  pdf_oc_usageapp_ext a(app);
  a.SetEventName("Print");
  a.AddCategory("Print");
  a.AddCategory("Print");
  EXPECT_EQ(a.HasCategory("Print"), 1);
  EXPECT_EQ(a.HasCategory(""), 0);
  pdf_array* app_groups = new pdf_array;
  app_groups->AddReference(d.doc(), 5);
  a.SetGroups(app_groups);
  // Given the document, the call makes app an indirect object, which is why its object number is
  // no longer 0. The second call finds it present and leaves the count at 1.
  def.AddUsageApp(app, d.doc());
  def.AddUsageApp(app, d.doc());
  EXPECT_EQ(def.CountUsageApps(), 1);
  EXPECT_EQ(def.FindUsageApp(app), 0);
  EXPECT_NE(app->GetObjNum(), 0u);
  vx_string event;
  ASSERT_EQ(pdf_oc_usageapp_ext(def.GetUsageApp(0)).GetEventName(event), 1);
  EXPECT_EQ(pdftest::Str(event), "Print");
  def.RemoveUsageApp(app);
  EXPECT_EQ(def.CountUsageApps(), 0);

  // Configurations come and go; the current one is never left dangling.
  pdf_dictionary* alt = new pdf_dictionary;
  // The second argument 0 adds alt to the alternatives, and adding it again has no effect. A 1, as
  // used below, replaces the default configuration.
  props.AddConfig(alt, 0);
  props.AddConfig(alt, 0);
  EXPECT_EQ(props.CountConfigs(), 2);
  EXPECT_EQ(props.GetConfig(1), alt);
  pdf_dictionary* old_default = props.GetConfig(0);
  EXPECT_EQ(props.GetCurrentConfig(), old_default);
  pdf_dictionary* replacement = new pdf_dictionary;
  // From here on old_default dangles, and so does the dictionary wrapped by def; neither may be
  // used again. The properties object must move its current configuration along, as the next two
  // checks show.
  props.AddConfig(replacement, 1);  // the direct old default is destroyed
  EXPECT_EQ(props.GetConfig(0), replacement);
  EXPECT_EQ(props.GetCurrentConfig(), replacement);
  ASSERT_EQ(props.SetCurrentConfig(alt), 1);
  // alt is current at this moment, so its removal makes the default configuration current again.
  props.RemoveConfig(alt);
  EXPECT_EQ(props.HasConfig(alt), 0);
  EXPECT_EQ(props.GetCurrentConfig(), replacement);
  // With the last configuration gone the current one is null. Setting a state then gives 0, as
  // there is nowhere to write it, while reading a state gives 1.
  props.RemoveConfig(replacement);
  EXPECT_EQ(props.GetCurrentConfig(), nullptr);
  EXPECT_EQ(props.SetGroupState(d.obj(5), 1), 0);
  EXPECT_EQ(props.GetGroupState(d.obj(5)), 1);
}

TEST(OcgEdit, CountConfigsAndGroupLists) {
  context_scope ctx;
  {
    oc_doc d(OcBodies("<< /OCGs [5 0 R 6 0 R] /D << >> >>"));
    EXPECT_EQ(pdf_oc_properties(d.doc()).CountConfigs(), 1);
  }
  {
    // D counts as a configuration, so two entries in Configs make three, and index 2 is the second
    // of them.
    oc_doc d(OcBodies(
        "<< /OCGs [5 0 R 6 0 R] /D << >> /Configs [<< /Name (c1) >> << /Name (c2) >>] >>"));
    pdf_oc_properties props(d.doc());
    EXPECT_EQ(props.CountConfigs(), 3);
    vx_wstring name;
    pdf_oc_config_ext(props.GetConfig(2)).GetDescName(name);
    EXPECT_EQ(pdftest::WStr(name), L"c2");
  }
  {
    oc_doc d(OcBodies("<< /OCGs [5 0 R 6 0 R] /D << >> >>"));
    // The groups still exist as objects, but nothing leads to them from the catalog. Counts drop
    // to 0, and groups read as visible in the properties and in the context.
    d.doc()->GetRoot()->RemoveAt("OCProperties");
    pdf_oc_properties props(d.doc());
    EXPECT_EQ(props.CountConfigs(), 0);
    EXPECT_EQ(props.GetCurrentConfig(), nullptr);
    EXPECT_EQ(props.GetGroupState(d.obj(5)), 1);
    pdf_oc_context context(d.doc(), kView);
    EXPECT_EQ(context.CheckOCGVisible(d.obj(5)), 1);
  }
}

TEST(OcgEdit, LoneGroupInsteadOfAList) {
  context_scope ctx;
  oc_doc d(OcBodies("<< /OCGs 5 0 R /D << /OFF 5 0 R >> >>"));
  pdf_oc_properties_ext props(d.doc());
  EXPECT_EQ(props.GetGroupState(d.obj(5)), 1);  // "OCGs" must be an array to list anything
  // Adding g2 turns the lone OCGs entry into an array that keeps g1. Only now does g1 count as
  // listed, so its OFF entry takes effect and its state changes from 1 to 0 without being set.
  ASSERT_EQ(props.AddGroup(d.obj(6), 1), 1);
  EXPECT_EQ(Text(props.GetGroups()), "[5 0 R 6 0 R]");
  EXPECT_EQ(props.GetGroupState(d.obj(5)), 0);
  EXPECT_EQ(props.GetGroupState(d.obj(6)), 1);
  pdf_oc_context context(d.doc(), kView);
  EXPECT_EQ(context.CheckOCGVisible(d.obj(5)), 0);
  EXPECT_EQ(props.RemoveGroup(d.obj(5)), 3);  // OCGs, OFF and Order
  // The lone dictionary under OFF becomes an empty array once its group is removed.
  EXPECT_EQ(Text(props.GetCurrentConfig()->GetElement("OFF")), "[]");
  EXPECT_EQ(Text(props.GetOCGroupOrder()), "[6 0 R]");
}

// Every reader and editor over optional-content data whose entries are
// missing or of the wrong kind: nothing stops, and what cannot be read counts
// as absent.
TEST(OcgEdit, MalformedEntriesCountAsAbsent) {
  context_scope ctx;
  struct row {
    const char* ocprops;
    int g1_visible;
  } rows[] = {
      {"<< /OCGs 12 /D [1 2] /Configs << >> >>", 1},
      {"null", 1},
      {"<< /OCGs [5 0 R 6 0 R null 3 (x)] /D << /ON (x) /OFF 7 /Order 5 0 R /RBGroups [null 5 0 R "
       "[null 6 0 R]] "
       "/Locked 3 /AS [1 null << /Event 3 /OCGs 5 0 R >> << /OCGs [5 0 R] /View 3 >>] /BaseState 7 "
       "/Intent 4 >> >>",
       1},
      {"<< /OCGs [5 0 R 6 0 R] /D 99 0 R /Configs [null 1 0 R 5] >>", 1},
      {"<< /OCGs [5 0 R 6 0 R] /D << /OFF [5 0 R] /Order [[[[(x)]]] 6] /RBGroups 5 0 R >> >>", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.ocprops);
    // The groups are damaged as well: g1 has a number as its Intent and a name as its Usage. In
    // the last row g1 is still hidden by OFF, so an unreadable Intent counts like a missing one
    // and does not exempt the group.
    std::vector<std::string> bodies = OcBodies(
        r.ocprops,
        {"<< /Type /OCMD /OCGs [5 0 R] /VE 3 /P 5 >>", "<< /Type /OCMD /OCGs (x) /VE [3 4] >>"},
        "/Intent 5 /Usage /Print", "/Usage << /Print (x) /View << /ViewState 3 >> >>");
    // Index 2 is the page, object 3. It is replaced to give it a Properties dictionary with a
    // number, the two damaged membership dictionaries and g1.
    bodies[2] =
        "<< /Type /Page /Parent 2 0 R /Resources << /Properties << /A 3 /B 8 0 R /C 9 0 R /D 5 0 R "
        ">> >> >>";
    oc_doc d(bodies);
    ASSERT_NE(d.doc(), nullptr);
    for (auto usage : {kView, kDesign, kPrint, kExport}) {
      pdf_oc_context context(d.doc(), usage);
      // Covers the properties dictionary, the three groups and the two memberships. The results
      // are not compared, because the point is that each call returns, whatever kind of object it
      // gets.
      for (uint32_t n = 4; n <= 9; n++) context.CheckOCGVisible(d.obj(n));
      if (usage == kView) {
        EXPECT_EQ(context.CheckOCGVisible(d.obj(5)), r.g1_visible);
      }
      // The override stays in this context, so the next usage in the loop starts from the
      // unchanged document.
      context.SetOCGState(d.obj(5), 1, 1);
    }
    pdf_oc_properties_ext props(d.doc());
    vx_array_tmpl<void*> out;
    props.GetOCGroups(out, -1);
    props.GetOCGroups(out, 0);
    props.RetrieveOCGPages(d.obj(6), out);
    for (int i = 0; i < props.CountConfigs(); i++) {
      pdf_oc_config_ext config(props.GetConfig(i));
      config.GetBaseState();
      config.CountUsageApps();
      config.GetUsageApp(0);
      // Walks the group types by their numeric value, from ONGroups to Locked. A new type is
      // covered only if its value lies between these two.
      for (int t = pdf_oc_config_ext::ONGroups; t <= pdf_oc_config_ext::Locked; t++) {
        pdf_oc_groupset set(config.GetGroupTree((pdf_oc_config_ext::OCGroupType)t));
        for (int e = 0; e < set.CountElements(); e++) {
          set.GetGroup(e);
          set.GetSubGroupSet(e);
        }
      }
    }
    props.IsGroupLocked(d.obj(5));
    vx_string subtype;
    int state = 0;
    pdf_oc_group(d.obj(6)).GetPrintInfo(subtype, state);
    pdf_oc_group(d.obj(6)).GetViewState();
    // The edits come after the reads, since they may repair or remove the very entries that the
    // readers are meant to meet in their damaged form.
    props.SetGroupState(d.obj(5), 1);
    props.SetGroupState(d.obj(6), 0);
    props.RemoveGroup(d.obj(6));
    // Adding a group has to work on a damaged dictionary and also in the "null" row, where there
    // is no dictionary yet and one has to be made.
    if (d.doc()->GetRoot()->GetDict("OCProperties") || std::string(r.ocprops) == "null") {
      EXPECT_EQ(props.AddGroup(pdf_oc_group_ext::Create(d.doc(), L"Added"), 1), 1);
    }
  }
}

TEST(OcgPages, GroupsUsedByPages) {
  context_scope ctx;
  // Page 1 names g1 directly and an OCMD over g2; page 2 inherits resources
  // naming an OCMD whose expression names g3; page 3 names nothing.
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /OCProperties 4 0 R >>",
      "<< /Type /Pages /Count 3 /Kids [3 0 R 8 0 R 11 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /Resources << /Properties << /A 5 0 R /B 9 0 R /C 7 0 R >> >> "
      ">>",
      "<< /OCGs [5 0 R 6 0 R] /D << >> >>",
      "<< /Type /OCG /Name (G1) >>",
      "<< /Type /OCG /Name (G2) >>",
      "<< /Type /OCG /Name (Unlisted) >>",
      "<< /Type /Pages /Count 1 /Parent 2 0 R /Kids [10 0 R] /Resources << /Properties << /M 12 0 "
      "R >> >> >>",
      "<< /Type /OCMD /OCGs [6 0 R] >>",
      "<< /Type /Page /Parent 8 0 R >>",
      "<< /Type /Page /Parent 2 0 R /Resources << >> >>",
      "<< /Type /OCMD /VE [/Not [/Or 6 0 R 5 0 R]] >>",
  };
  oc_doc d(bodies);
  ASSERT_EQ(d.doc()->GetPageCount(), 3);
  pdf_oc_properties props(d.doc());
  vx_array_tmpl<void*> all;
  EXPECT_EQ(props.GetOCGroups(all, -1), 2);
  // The groups expected for each page, in the order they are found. On page 0, /A gives g1, /B
  // gives g2 through its membership, and /C names object 7, which is not in OCGs and is left out.
  // On page 1 the expression names 6 before 5. Page 7 doesn't exist and gives an empty list.
  struct row {
    int page;
    std::vector<uint32_t> groups;
  } rows[] = {{0, {5, 6}}, {1, {6, 5}}, {2, {}}, {7, {}}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.page);
    vx_array_tmpl<void*> out;
    ASSERT_EQ(props.GetOCGroups(out, r.page), (int)r.groups.size());
    for (size_t i = 0; i < r.groups.size(); i++) EXPECT_EQ(out[(int)i], (void*)d.obj(r.groups[i]));
  }
  vx_array_tmpl<void*> pages;
  // g2 is never named directly by a page; both hits come through membership dictionaries, once
  // from its group list and once from its expression.
  EXPECT_EQ(props.RetrieveOCGPages(d.obj(6), pages), 2);
  EXPECT_EQ(pages[0], (void*)d.doc()->GetPage(0));
  EXPECT_EQ(pages[1], (void*)d.doc()->GetPage(1));
  EXPECT_EQ(props.RetrieveOCGPages(nullptr, pages), 0);
  EXPECT_EQ(props.IsOCGInPage(d.doc()->GetPage(2), d.obj(5)), 0);
}

TEST(OcgPages, CorpusFileWithALayer) {
  context_scope ctx;
  std::string path = Corpus("018-base64-image/base64image.pdf");
  std::unique_ptr<pdf_parser> parser(new pdf_parser);
  ASSERT_EQ(parser->StartParse(path.c_str()), PDFPARSE_ERROR_SUCCESS);
  pdf_document* doc = parser->GetDocument();
  pdf_oc_properties props(doc);
  vx_array_tmpl<void*> groups;
  // Exactly one group is expected, because the checks below work on entry 0.
  ASSERT_EQ(props.GetOCGroups(groups, -1), 1);
  pdf_dictionary* layer = (pdf_dictionary*)groups[0];
  EXPECT_EQ(Name(layer), "PDF Annotator");
  vx_array_tmpl<void*> pages;
  EXPECT_EQ(props.RetrieveOCGPages(layer, pages), 1);
  for (auto usage : {kView, kPrint, kExport, kDesign}) {
    pdf_oc_context context(doc, usage);
    EXPECT_EQ(context.CheckOCGVisible(layer), 1);
  }
  EXPECT_EQ(pdf_oc_groupset(props.GetOCGroupOrder()).FindGroup(layer), 0);
}

// ---------------------------------------------------------------------------
// Edits survive an incremental save
// ---------------------------------------------------------------------------

TEST(OcgSave, EditsSurviveIncrementalSave) {
  context_scope ctx;
  std::string in_path = Scratch("in.pdf");
  ASSERT_TRUE(vxtest::WriteFile(
      in_path,
      BuildPdf(
          OcBodies("<< /OCGs [5 0 R 6 0 R 7 0 R] /D << /Order [5 0 R 6 0 R 7 0 R] /OFF [6 0 R] "
                   "/RBGroups [[5 0 R 6 0 R]] >> >>"),
          "/Root 1 0 R", "1.6")
          .data));
  std::string original;
  vxtest::ReadFile(in_path, &original);
  std::string out_path = Scratch("out.pdf");
  uint32_t g4num = 0, ocmdnum = 0;
  {
    // Parser and document live in this block alone. They are gone before the saved file is opened
    // again, so the later checks can rest only on what was written.
    std::unique_ptr<pdf_parser> parser(new pdf_parser);
    ASSERT_EQ(parser->StartParse(in_path.c_str()), PDFPARSE_ERROR_SUCCESS);
    pdf_document* doc = parser->GetDocument();
    auto obj = [&](uint32_t n) { return doc->GetIndirectObject(n)->GetDict(); };
    pdf_oc_properties_ext props(doc);
    ASSERT_EQ(props.SetGroupState(obj(6), 1), 1);  // radio: g1 goes off
    pdf_dictionary* g4 = pdf_oc_group_ext::Create(doc, L"Neu \u00fc");
    ASSERT_EQ(props.AddGroup(g4, 0), 1);
    // The number is kept because the pointer g4 does not outlive the block. It is the only way to
    // find the new group in the re-opened file.
    g4num = g4->GetObjNum();
    EXPECT_GE(props.RemoveGroup(obj(7)), 2);  // OCGs and Order
    pdf_oc_group_ext(obj(5)).SetName(L"Renamed");
    pdf_oc_usage_ext(pdf_oc_group_ext(obj(5)).GetOrCreateUsage()).SetPrintInfo("Watermark", 0);
    pdf_dictionary* alt = new pdf_dictionary;
    pdf_oc_config_ext(alt).SetDescName(L"Alternate");
    props.AddConfig(alt, 0);
    pdf_dictionary* ocmd = pdf_oc_membership_ext::Create(doc);
    pdf_array* ve = new pdf_array;
    // The first AddGroup puts "And" in front of the empty array, and SetOperator then replaces it,
    // so the operator may be set after the operands.
    pdf_oc_visibleexp_ext(ve).AddGroup(doc, obj(5), -1);
    pdf_oc_visibleexp_ext(ve).AddGroup(doc, g4, -1);
    pdf_oc_visibleexp_ext(ve).SetOperator(pdf_oc_visibleexp_ext::Or);
    pdf_oc_membership_ext(ocmd).SetVisibilityExpression(ve);
    ocmdnum = ocmd->GetObjNum();
    pdf_creator creator(doc);
    ASSERT_TRUE(creator.Create(out_path.c_str(), PDFCREATE_INCREMENTAL));
  }
  std::string saved;
  vxtest::ReadFile(out_path, &saved);
  ASSERT_GT(saved.size(), original.size());
  // An incremental save appends: the original bytes must stand unchanged at the start of the new
  // file, with the edits after them.
  EXPECT_EQ(saved.compare(0, original.size(), original), 0);
  if (vxtest::RequireTool("qpdf")) {
    EXPECT_EQ(QpdfProblems(out_path), "");
  }

  std::unique_ptr<pdf_parser> parser(new pdf_parser);
  ASSERT_EQ(parser->StartParse(out_path.c_str()), PDFPARSE_ERROR_SUCCESS);
  pdf_document* doc = parser->GetDocument();
  auto obj = [&](uint32_t n) { return doc->GetIndirectObject(n)->GetDict(); };
  pdf_oc_properties props(doc);
  EXPECT_EQ(props.CountConfigs(), 2);
  vx_wstring alt_name;
  pdf_oc_config_ext(props.GetConfig(1)).GetDescName(alt_name);
  EXPECT_EQ(pdftest::WStr(alt_name), L"Alternate");
  vx_array_tmpl<void*> groups;
  ASSERT_EQ(props.GetOCGroups(groups, -1), 3);
  // g3 was removed and g4 appended, so the list is g1, g2, g4.
  EXPECT_EQ(groups[2], (void*)obj(g4num));
  EXPECT_EQ(Name(obj(g4num)), "Neu \xC3\xBC");
  EXPECT_EQ(Name(obj(5)), "Renamed");
  EXPECT_EQ(props.GetGroupState(obj(5)), 0);
  EXPECT_EQ(props.GetGroupState(obj(6)), 1);
  EXPECT_EQ(props.GetGroupState(obj(g4num)), 0);
  EXPECT_EQ(Text(props.GetOCGroupOrder()), "[5 0 R 6 0 R " + std::to_string(g4num) + " 0 R]");
  pdf_oc_context print(doc, kPrint);
  EXPECT_EQ(print.CheckOCGVisible(obj(5)), 0);
  pdf_oc_context view(doc, kView);
  EXPECT_EQ(view.CheckOCGVisible(obj(6)), 1);
  EXPECT_EQ(view.CheckOCGVisible(obj(7)), 1);        // removed: no longer listed
  EXPECT_EQ(view.CheckOCGVisible(obj(ocmdnum)), 0);  // g1 or g4: both off
  // g4 is overridden in this context alone. The membership that gave 0 a moment ago must now give
  // 1, so its result has to follow the states of its groups.
  view.SetOCGState(obj(g4num), 1, 0);
  EXPECT_EQ(view.CheckOCGVisible(obj(ocmdnum)), 1);
}

// Property edits: each is made on the opened file, the file is saved
// incrementally once, and each is checked on the re-opened file.
TEST(OcgSave, PropertyEditsSurviveIncrementalSave) {
  context_scope ctx;
  std::string in_path = Scratch("props-in.pdf");
  ASSERT_TRUE(vxtest::WriteFile(
      in_path, BuildPdf(OcBodies("<< /OCGs [5 0 R 6 0 R 7 0 R] /D << /Order [5 0 R 6 0 R 7 0 R] >> "
                                 "/Configs [8 0 R] >>",
                                 {"<< /Name (Alt) >>", "<< /Type /OCMD /OCGs [5 0 R] >>"}),
                        "/Root 1 0 R", "1.6")
                   .data));
  // The edits are plain function pointers and can't capture a local lambda, so the object lookup
  // is passed to them as an argument.
  typedef pdf_dictionary* (*getter)(pdf_document*, uint32_t);
  getter obj = [](pdf_document* doc, uint32_t n) { return doc->GetIndirectObject(n)->GetDict(); };
  // All edits are applied to one document before the single save, so they have to leave each
  // other's results intact. Objects 8 and 9 are the alternative configuration and a membership
  // over g1.
  struct edit {
    const char* label;
    void (*apply)(pdf_document*, getter);
    void (*check)(pdf_document*, getter);
  } edits[] = {
      {"base state, list mode, creator, intent",
       [](pdf_document* doc, getter o) {
         pdf_oc_config_ext config(o(doc, 8));
         config.SetBaseState(pdf_oc_config_ext::OFF);
         config.SetListMode(pdf_oc_config_ext::VisiblePages);
         config.SetCreator(L"Studie 7");
         config.AddIntent("Design");
       },
       [](pdf_document* doc, getter o) {
         pdf_oc_config_ext config(o(doc, 8));
         EXPECT_EQ(config.GetBaseState(), pdf_oc_config_ext::OFF);
         EXPECT_EQ(config.GetListMode(), pdf_oc_config_ext::VisiblePages);
         vx_wstring creator;
         config.GetCreator(creator);
         EXPECT_EQ(pdftest::WStr(creator), L"Studie 7");
         EXPECT_EQ(config.HasIntent("Design"), 1);
       }},
      {"locked groups and radio-button groups",
       [](pdf_document* doc, getter o) {
         pdf_oc_config_ext config(o(doc, 8));
         pdf_array* locked = new pdf_array;
         pdf_oc_groupset_ext(locked).InsertGroup(doc, o(doc, 7), -1);
         config.SetGroupTree(pdf_oc_config_ext::Locked, locked);
         pdf_array* radio = new pdf_array;
         pdf_array* set = new pdf_array;
         pdf_oc_groupset_ext(set).InsertGroup(doc, o(doc, 5), -1);
         pdf_oc_groupset_ext(set).InsertGroup(doc, o(doc, 6), -1);
         ASSERT_EQ(pdf_oc_groupset_ext(radio).InsertSubGroupSet(set, -1), 0);
         config.SetGroupTree(pdf_oc_config_ext::RBGroups, radio);
       },
       [](pdf_document* doc, getter o) {
         pdf_oc_properties props(doc);
         ASSERT_EQ(props.SetCurrentConfig(o(doc, 8)), 1);
         EXPECT_EQ(props.IsGroupLocked(o(doc, 7)), 1);
         EXPECT_EQ(props.IsGroupLocked(o(doc, 5)), 0);
         // The current configuration belongs to the wrapper object and not to the document, so
         // this second wrapper has to select object 8 again.
         pdf_oc_properties_ext edit(doc);
         edit.SetCurrentConfig(o(doc, 8));
         ASSERT_EQ(edit.SetGroupState(o(doc, 5), 1), 1);
         // g1 was turned on just before. Turning g2 on must switch it off, which shows that the
         // radio set was saved with both members.
         ASSERT_EQ(edit.SetGroupState(o(doc, 6), 1), 1);
         EXPECT_EQ(edit.GetGroupState(o(doc, 5)), 0);
       }},
      {"usage application",
       [](pdf_document* doc, getter o) {
         pdf_dictionary* app = new pdf_dictionary;
         pdf_oc_usageapp_ext a(app);
         a.SetEventName("Export");
         a.AddCategory("Export");
         pdf_array* groups = new pdf_array;
         pdf_oc_groupset_ext(groups).InsertGroup(doc, o(doc, 6), -1);
         a.SetGroups(groups);
         pdf_oc_config_ext(pdf_oc_properties(doc).GetConfig(0)).AddUsageApp(app, doc);
       },
       [](pdf_document* doc, getter) {
         pdf_oc_config_ext config(pdf_oc_properties(doc).GetConfig(0));
         ASSERT_EQ(config.CountUsageApps(), 1);
         pdf_oc_usageapp_ext a(config.GetUsageApp(0));
         vx_string event;
         a.GetEventName(event);
         EXPECT_EQ(pdftest::Str(event), "Export");
         EXPECT_EQ(a.HasCategory("Export"), 1);
         EXPECT_EQ(Text(a.GetGroups()), "[6 0 R]");
       }},
      {"labelled sub-set in the order",
       [](pdf_document* doc, getter o) {
         pdf_oc_groupset_ext order(pdf_oc_properties(doc).GetOCGroupOrder());
         // g3 is taken out of the top level before it goes into the labelled set. The result is
         // the set, g1 and g2, which gives the three elements checked later.
         order.RemoveGroup(o(doc, 7));
         pdf_array* sub = new pdf_array;
         pdf_oc_groupset_ext(sub).InsertGroup(doc, o(doc, 7), -1);
         // The label goes in front of the group already inserted; GetGroup(0) still finds g3,
         // because labels are skipped.
         pdf_oc_groupset_ext(sub).SetSubGroupSetName(L"Anh\u00e4nge");
         ASSERT_EQ(order.InsertSubGroupSet(sub, 0), 0);
       },
       [](pdf_document* doc, getter o) {
         pdf_oc_groupset order(pdf_oc_properties(doc).GetOCGroupOrder());
         ASSERT_EQ(order.CountElements(), 3);
         pdf_oc_groupset sub(order.GetSubGroupSet(0));
         vx_wstring label;
         ASSERT_EQ(sub.GetSubGroupSetName(label), 1);
         EXPECT_EQ(pdftest::WStr(label), L"Anh\u00e4nge");
         EXPECT_EQ(sub.GetGroup(0), o(doc, 7));
       }},
      {"group intent and usage entries",
       [](pdf_document* doc, getter o) {
         pdf_oc_group_ext g(o(doc, 6));
         g.AddIntent("Design");
         pdf_oc_usage_ext u(g.GetOrCreateUsage());
         u.SetCreatorInfo(L"Vexo", "Technical");
         u.SetLanguageInfo("fr", 1);
         u.SetZoomRange(0.5f, 4);
         vx_objectarray_tmpl<vx_wstring> names;
         names.Add(L"Monitor");
         names.Add(L"Sponsor");
         u.SetUserType("Org", names);
         u.SetPageElementType("FG");
         u.SetExportState(1);
         u.SetViewState(0);
       },
       [](pdf_document* doc, getter o) {
         pdf_oc_group g(o(doc, 6));
         EXPECT_EQ(g.HasIntent("Design"), 1);
         EXPECT_EQ(g.HasIntent("View"), 0);
         vx_wstring creator;
         vx_string text;
         ASSERT_EQ(g.GetCreatorInfo(creator, text), 1);
         EXPECT_EQ(pdftest::Str(text), "Technical");
         int preferred = 0;
         ASSERT_EQ(g.GetLanguageInfo(text, preferred), 1);
         EXPECT_EQ(pdftest::Str(text), "fr");
         EXPECT_EQ(preferred, 1);
         float zmin = 0, zmax = 0;
         ASSERT_EQ(g.GetZoomRange(zmin, zmax), 1);
         EXPECT_FLOAT_EQ(zmax, 4);
         vx_objectarray_tmpl<vx_wstring> names;
         ASSERT_EQ(g.GetUserType(text, names), 1);
         ASSERT_EQ(names.GetSize(), 2);
         EXPECT_EQ(pdftest::WStr(names[1]), L"Sponsor");
         ASSERT_EQ(g.GetPageElementType(text), 1);
         EXPECT_EQ(pdftest::Str(text), "FG");
         EXPECT_EQ(g.GetExportState(), 1);
         EXPECT_EQ(g.GetViewState(), 0);
         // GetViewState gives 0 for a stored OFF and for a missing entry alike, so the key itself
         // is checked to prove that the state was saved.
         EXPECT_TRUE(g.GetUsage()->GetDict("View")->KeyExist("ViewState"));
       }},
      {"membership policy and groups",
       [](pdf_document* doc, getter o) {
         pdf_oc_membership_ext m(o(doc, 9));
         m.SetVisiblePolicy(pdf_oc_membership_ext::AllOff);
         // GetGroups hands out the array inside the dictionary, so inserting into it changes the
         // membership without a SetGroups call.
         pdf_oc_groupset_ext(m.GetGroups()).InsertGroup(doc, o(doc, 7), -1);
       },
       [](pdf_document* doc, getter o) {
         pdf_oc_membership_ext m(o(doc, 9));
         EXPECT_EQ(m.GetVisiblePolicy(), pdf_oc_membership_ext::AllOff);
         EXPECT_EQ(Text(m.GetGroups()), "[5 0 R 7 0 R]");
         pdf_oc_context context(doc, kView);
         // g1 and g3 are both on, so AllOff hides the content. The AnyOn default would have shown
         // it, which makes this a check of the saved policy.
         EXPECT_EQ(context.CheckOCGVisible(o(doc, 9)), 0);
       }},
  };
  std::string out_path = Scratch("props-out.pdf");
  {
    std::unique_ptr<pdf_parser> parser(new pdf_parser);
    ASSERT_EQ(parser->StartParse(in_path.c_str()), PDFPARSE_ERROR_SUCCESS);
    for (const edit& e : edits) {
      SCOPED_TRACE(e.label);
      e.apply(parser->GetDocument(), obj);
    }
    pdf_creator creator(parser->GetDocument());
    ASSERT_TRUE(creator.Create(out_path.c_str(), PDFCREATE_INCREMENTAL));
  }
  if (vxtest::RequireTool("qpdf")) {
    EXPECT_EQ(QpdfProblems(out_path), "");
  }
  std::unique_ptr<pdf_parser> parser(new pdf_parser);
  ASSERT_EQ(parser->StartParse(out_path.c_str()), PDFPARSE_ERROR_SUCCESS);
  // The checks share one re-opened document, and the radio-button check edits it in memory. That
  // stays within configuration 8, while the later checks look at the default configuration, the
  // groups and the membership.
  for (const edit& e : edits) {
    SCOPED_TRACE(e.label);
    e.check(parser->GetDocument(), obj);
  }
}

TEST(OcgSave, NewDocumentGetsOptionalContent) {
  context_scope ctx;
  pdf_document doc;
  doc.CreateNewDoc();
  doc.CreateNewPage(0);
  pdf_oc_properties_ext props(&doc);
  // A new document has no optional content, so there is no current configuration until the first
  // group is added.
  EXPECT_EQ(props.GetCurrentConfig(), nullptr);
  pdf_dictionary* a = pdf_oc_group_ext::Create(&doc, L"A");
  pdf_dictionary* b = pdf_oc_group_ext::Create(&doc, L"B");
  // Creates the missing OCProperties data along the way. The second argument is the initial state:
  // a starts on and b starts off, which the re-opened file has to repeat.
  ASSERT_EQ(props.AddGroup(a, 1), 1);
  ASSERT_EQ(props.AddGroup(b, 0), 1);
  ASSERT_EQ(props.AddGroup(b, 0), 1);  // listed once
  EXPECT_EQ(props.GetGroups()->GetCount(), 2);
  EXPECT_NE(props.GetCurrentConfig(), nullptr);
  std::string path = Scratch("new.pdf");
  pdf_creator creator(&doc);
  // Written without the incremental flag, since this document was never loaded from a file that
  // could be appended to.
  ASSERT_TRUE(creator.Create(path.c_str(), 0));
  if (vxtest::RequireTool("qpdf")) {
    EXPECT_EQ(QpdfProblems(path), "");
  }
  std::unique_ptr<pdf_parser> parser(new pdf_parser);
  ASSERT_EQ(parser->StartParse(path.c_str()), PDFPARSE_ERROR_SUCCESS);
  pdf_oc_properties back(parser->GetDocument());
  vx_array_tmpl<void*> groups;
  ASSERT_EQ(back.GetOCGroups(groups, -1), 2);
  EXPECT_EQ(back.GetGroupState((pdf_dictionary*)groups[0]), 1);
  EXPECT_EQ(back.GetGroupState((pdf_dictionary*)groups[1]), 0);
  // Nothing in this test sets an order, so both entries come from AddGroup, which also lists a new
  // group there.
  EXPECT_EQ(pdf_oc_groupset(back.GetOCGroupOrder()).CountElements(), 2);
}

}  // namespace
