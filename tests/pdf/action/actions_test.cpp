// Actions, follow-up chains, additional actions and document scripts: read
// and set per action type, loops in "Next" chains and rendition trees,
// edits kept across incremental saves, and document scripts of real files
// compared with what qpdf reads.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_action.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_link.h"
#include "pdf/pdf_nametree.h"
#include "pdf/pdf_text.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

using namespace pdfopen;
using pdftest::Str;
using pdftest::WStr;

namespace {

std::string Fixture(const std::string& name) { return vxtest::DataDir() + "/pdf/actions/" + name; }
std::string U8(const vx_wstring& w) { return Str(w.UTF8Encode()); }
vx_wstring W(const std::string& s) { return vx_wstring::FromUTF8(s.c_str(), (int)s.size()); }

// A document built from object bodies: 1 catalog (with the extra entries),
// 2 page tree, 3 the only page, 4.. the given objects.
std::string Doc(const std::string& catalog_extra, const std::vector<std::string>& objects = {}) {
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>",
                                     "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"};
  // The order fixes the numbers: the first extra body becomes object 4, the next one 5. References
  // inside the test texts rely on this, so a body added in the middle shifts all that follow it.
  for (auto& o : objects) bodies.push_back(o);
  return BuildPdf(bodies).data;
}

// Gives null for a number without an object, so the result can go straight into a wrapper, which
// then is a null action.
pdf_dictionary* Obj(pdf_document* doc, uint32_t num) {
  pdf_object* o = doc->GetIndirectObject(num);
  return o ? o->GetDict() : nullptr;
}

// A direct action dictionary parsed from text.
struct parsed {
  // References in the text can be resolved only when a table is given; most rows need none,
  // because they hold direct values.
  explicit parsed(const std::string& text, pdf_indirect_objects* table = nullptr)
      : obj(pdftest::Parse(text, table)) {}
  // The dictionary dies with this object, so a wrapper made from dict() must not be used longer
  // than it. Tests that hand a dictionary over to an action call pdftest::Parse themselves
  // instead.
  ~parsed() {
    if (obj) obj->Destroy();
  }
  pdf_dictionary* dict() const { return obj ? obj->GetDict() : nullptr; }
  pdf_object* obj;
};

using pdfopen::QpdfProblems;

// ------------------------------------------------------------------ types

TEST(ActionTypes, CreateEveryType) {
  // Declared before the opened document, so it is destroyed after it.
  context_scope ctx;
  opened f(Doc(""));
  ASSERT_EQ(f.result(), 0);
  // The loop ties three things together: the enum value, its place in g_sATypes and the name
  // stored in the dictionary. Inserting a type in the middle of only one of them breaks the match.
  for (int t = 0; t <= 18; t++) {
    uint32_t last = f.doc()->GetLastObjNum();
    pdf_action a = pdf_action::CreateAction(f.doc(), (pdf_action::ActionType)t);
    ASSERT_FALSE(a.IsNull()) << t;
    // With a document the new action becomes an indirect object at once and takes the next free
    // number.
    EXPECT_EQ(a.GetDict()->GetObjNum(), last + 1) << t;
    EXPECT_EQ(a.GetDict()->GetString("Type"), "Action");
    EXPECT_EQ(a.GetTypeName(), g_sATypes[t]);
    EXPECT_EQ((int)a.GetType(), t);
  }
  EXPECT_EQ(Str(pdf_action::CreateAction(f.doc(), pdf_action::Hide).GetTypeName()), "Hide");
  // The values just outside 0 to 18 give a null action and do not index the name table.
  EXPECT_TRUE(pdf_action::CreateAction(f.doc(), (pdf_action::ActionType)19).IsNull());
  EXPECT_TRUE(pdf_action::CreateAction(f.doc(), (pdf_action::ActionType)-1).IsNull());
  pdf_action by_name = pdf_action::CreateAction(f.doc(), vx_string("GoTo3DView"));
  EXPECT_EQ(by_name.GetType(), pdf_action::GoTo3DView);
  // Without a document the dictionary stays direct.
  pdf_action loose = pdf_action::CreateAction(nullptr, pdf_action::URI);
  EXPECT_EQ(loose.GetDict()->GetObjNum(), 0u);
  // A dictionary made without a document has no owner, so the test destroys it.
  loose.GetDict()->Destroy();
}

TEST(ActionTypes, UnknownTypes) {
  struct row {
    const char* text;
    int type;
  } rows[] = {{"<< /S /Unknown >>", 0},      {"<< >>", 0},           {"<< /S /  >>", 0},
              {"<< /S /Bogus >>", 0},        {"<< /S (GoTo) >>", 1}, {"<< /S /GoTo3DView >>", 18},
              {"<< /S /SetOCGState >>", 15}, {"<< /S /gotor >>", 0}};
  // The type is read from S whether it is a name or a string, so (GoTo) gives 1. The comparison
  // minds case: gotor is not GoToR and gives 0, the same as an empty, absent or unknown name.
  for (const row& r : rows) {
    parsed p(r.text);
    EXPECT_EQ((int)pdf_action(p.dict()).GetType(), r.type) << r.text;
  }
  EXPECT_EQ(pdf_action().GetType(), pdf_action::Unknown);
}

// ------------------------------------------------------------------ destinations, files, URI

TEST(ActionRead, Destinations) {
  context_scope ctx;
  // The catalog holds both ways of naming a destination: the name tree under Names for strings,
  // and the older Dests dictionary for names. Each entry has a zoom mode of its own, so the mode
  // that comes back tells which one was found.
  opened f(Doc(
      "/Names << /Dests << /Names [(intro) [3 0 R /Fit]] >> >> /Dests << /old [3 0 R /FitH 5] >>",
      {"<< /S /GoTo /D [3 0 R /XYZ 1 2 3] >>",       // 4
       "<< /S /GoTo /D (intro) >>",                  // 5
       "<< /S /GoTo /D /old >>",                     // 6
       "<< /S /GoToR /F (other.pdf) /D (intro) >>",  // 7
       "<< /S /URI /D [3 0 R /Fit] >>",              // 8
       "<< /S /GoTo /D 5 >>",                        // 9
       "<< /S /GoTo /D (missing) >>"}));             // 10
  ASSERT_EQ(f.result(), 0);
  pdf_document* doc = f.doc();
  EXPECT_EQ(pdf_action(Obj(doc, 4)).GetDest(doc).GetZoomMode(), PDFZOOM_XYZ);
  EXPECT_EQ(pdf_action(Obj(doc, 5)).GetDest(doc).GetZoomMode(), PDFZOOM_FITPAGE);
  EXPECT_EQ(pdf_action(Obj(doc, 6)).GetDest(doc).GetZoomMode(), PDFZOOM_FITHORZ);
  EXPECT_EQ(pdf_action(Obj(doc, 6)).GetDest(doc).GetPageIndex(doc), 0);
  // A remote file's named destination is that file's business.
  EXPECT_EQ(Str(pdf_action(Obj(doc, 7)).GetDest(doc).GetRemoteName()), "intro");
  // The D of this action is valid, but a URI action has no destination, so the type decides before
  // the entry is read.
  EXPECT_TRUE(pdf_action(Obj(doc, 8)).GetDest(doc).IsNull());
  EXPECT_TRUE(pdf_action(Obj(doc, 9)).GetDest(doc).IsNull());
  EXPECT_TRUE(pdf_action(Obj(doc, 10)).GetDest(doc).IsNull());
  // A named destination can be looked up only through the document, so without one the result is
  // null.
  EXPECT_TRUE(pdf_action(Obj(doc, 5)).GetDest(nullptr).IsNull());
  // Set and read back.
  pdf_action a(Obj(doc, 8));
  // The type has to change first, since GetDest on a URI action stays null whatever D holds.
  a.GetDict()->SetAtName("S", "GoTo");
  a.SetDest(pdf_dest::Create(doc, 0, PDFZOOM_FITBBOX));
  EXPECT_EQ(a.GetDest(doc).GetZoomMode(), PDFZOOM_FITBBOX);
  // A destination held elsewhere is copied, not shared.
  pdf_action b(Obj(doc, 4));
  // The destination is still held by the other action's dictionary. Sharing one direct object
  // between two parents would give it two owners, hence the different pointers but equal content.
  b.SetDest(pdf_action(Obj(doc, 8)).GetDest(doc));
  EXPECT_NE(b.GetDict()->GetElement("D"), a.GetDict()->GetElement("D"));
  EXPECT_EQ(b.GetDest(doc).GetZoomMode(), PDFZOOM_FITBBOX);
}

TEST(ActionRead, FilePaths) {
  context_scope ctx;
  struct row {
    const char* text;
    const char* path;
  } rows[] = {
      {"<< /S /GoToR /F (dir/other.pdf) >>", "dir/other.pdf"},
      {"<< /S /Launch /F << /Type /Filespec /UF (visit.pdf) /F (plain.txt) >> >>", "visit.pdf"},
      {"<< /S /Launch /Win << /F (setup.exe) /P (-x) >> >>", "setup.exe"},
      {"<< /S /Launch /F (a.txt) /Win << /F (setup.exe) >> >>", "a.txt"},
      {"<< /S /SubmitForm /F << /FS /URL /F (https://example.org/s) >> >>",
       "https://example.org/s"},
      {"<< /S /ImportData /F (data.fdf) >>", "data.fdf"},
      {"<< /S /URI /F (x.pdf) >>", ""},
      {"<< /S /GoToE /F (x.pdf) >>", ""},
  };
  // The rows show the order of choice. UF comes before F inside a file specification, the action's
  // own F comes before the one in Win, and Win serves only when F is absent. URI and GoToE actions
  // give no path even when they have an F.
  for (const row& r : rows) {
    parsed p(r.text);
    EXPECT_EQ(U8(pdf_action(p.dict()).GetFilePath()), r.path) << r.text;
  }
  // Four backslashes in the source are two in the PDF text, where a pair stands for one, so the
  // folder reads back as C:\tmp.
  parsed launch("<< /S /Launch /Win << /F (setup.exe) /D (C:\\\\tmp) /O (open) /P (-x) >> >>");
  pdf_lwin_param win = pdf_action(launch.dict()).GetWinParam();
  ASSERT_FALSE(win.IsNull());
  EXPECT_EQ(Str(win.GetFileName()), "setup.exe");
  EXPECT_EQ(Str(win.GetDefaultDir()), "C:\\tmp");
  EXPECT_EQ(Str(win.GetOperation()), "open");
  EXPECT_EQ(Str(win.GetParameter()), "-x");
  parsed uri("<< /S /URI /Win << /F (x) >> >>");
  // Win is read for Launch actions only.
  EXPECT_TRUE(pdf_action(uri.dict()).GetWinParam().IsNull());
  // Setting a path and a Win dictionary.
  parsed gotor("<< /S /GoToR >>");
  pdf_action g(gotor.dict());
  g.SetFilePath(L"/data/trial/visit 2.pdf", 0);
  EXPECT_EQ(U8(g.GetFilePath()), "/data/trial/visit 2.pdf");
  parsed l2("<< /S /Launch >>");
  pdf_action l(l2.dict());
  l.SetWinParam(pdf_lwin_param(static_cast<pdf_dictionary*>(pdftest::Parse("<< /F (run.exe) >>"))));
  // The action has no F of its own, so the path is found through the Win dictionary just set.
  EXPECT_EQ(U8(l.GetFilePath()), "run.exe");
}

TEST(ActionRead, URIBase) {
  context_scope ctx;
  struct row {
    const char* uri;
    bool with_base;
    const char* expect;
  } rows[] = {
      {"page.html", true, "http://example.org/page.html"},
      {":odd", true, "http://example.org/:odd"},
      {"mailto:a@b", true, "mailto:a@b"},
      {"https://x.org/", true, "https://x.org/"},
      {"page.html", false, "page.html"},
  };
  // The base is put in front unless the URI has a colon after its first character, which is taken
  // as the end of a scheme. So mailto:a@b stays as it is, while ":odd", with its colon at the very
  // start, is prefixed.
  for (const row& r : rows) {
    opened f(Doc(r.with_base ? "/URI << /Base (http://example.org/) >>" : "",
                 {std::string("<< /S /URI /URI (") + r.uri + ") >>"}));
    ASSERT_EQ(f.result(), 0);
    pdf_action a(Obj(f.doc(), 4));
    EXPECT_EQ(Str(a.GetURI(f.doc())), r.expect) << r.uri;
    // Without a document nothing can be prefixed; no crash.
    EXPECT_EQ(Str(a.GetURI(nullptr)), r.uri);
  }
  parsed notu("<< /S /GoTo /URI (x) >>");
  // The type is not URI, so the entry is ignored and the result is empty.
  EXPECT_EQ(Str(pdf_action(notu.dict()).GetURI(nullptr)), "");
}

// ------------------------------------------------------------------ JavaScript

TEST(ActionScript, StoredByLength) {
  context_scope ctx;
  opened f(Doc(""));
  ASSERT_EQ(f.result(), 0);
  struct row {
    int length;
    bool doc;
    bool stream;
  } rows[] = {{64, true, false}, {65, true, true}, {65, false, false}, {1, false, false}};
  // A script of up to 64 characters is kept as a string, and from 65 on it becomes a stream. A
  // stream must be an indirect object, which needs a document, so without one a long script
  // remains a string.
  for (const row& r : rows) {
    pdf_action a = pdf_action::CreateAction(f.doc(), pdf_action::JavaScript);
    std::string js(r.length, 'x');
    a.SetJavaScript(r.doc ? f.doc() : nullptr, vx_string(js.c_str(), (int)js.size()));
    pdf_object* stored = a.GetDict()->GetElement("JS");
    ASSERT_NE(stored, nullptr);
    if (r.stream) {
      // The action holds only a reference; GetDirect follows it to the stream itself.
      ASSERT_EQ(stored->GetType(), PDFOBJ_REFERENCE);
      pdf_object* s = stored->GetDirect();
      ASSERT_EQ(s->GetType(), PDFOBJ_STREAM);
      // The stream is stored as plain bytes at this point, with no filter named.
      EXPECT_FALSE(static_cast<pdf_stream*>(s)->GetDict()->KeyExist("Filter"));
    } else {
      EXPECT_EQ(stored->GetType(), PDFOBJ_STRING) << r.length;
    }
    // Reading gives the same text from either form, so callers need not know which was chosen.
    EXPECT_EQ(U8(a.GetJavaScript()), js);
  }
  pdf_action a = pdf_action::CreateAction(f.doc(), pdf_action::JavaScript);
  a.SetJavaScript(f.doc(), vx_wstring(L"app.alert('\u00e9\u4e2d');"));
  EXPECT_EQ(WStr(a.GetJavaScript()), L"app.alert('\u00e9\u4e2d');");
  // An empty script removes the entry instead of storing an empty string.
  a.SetJavaScript(f.doc(), vx_wstring());
  EXPECT_FALSE(a.GetDict()->KeyExist("JS"));
  // A script is set again first, so that the byte-string overload has something to remove in its
  // turn.
  a.SetJavaScript(f.doc(), vx_string("x"));
  a.SetJavaScript(f.doc(), vx_string());
  EXPECT_FALSE(a.GetDict()->KeyExist("JS"));
  pdf_action().SetJavaScript(f.doc(), vx_string("x"));  // no action: nothing
  EXPECT_EQ(U8(pdf_action().GetJavaScript()), "");
}

// ------------------------------------------------------------------ renditions

TEST(ActionRendition, CountAndWalk) {
  context_scope ctx;
  opened f(Doc(
      "", {"<< /S /Rendition /R << /N (only) >> >>",  // 4: S absent
           "<< /S /Rendition /R << /S /SR /R [<< /S /MR /N (a) >> 6 0 R << /N (d) >>] >> >>",  // 5
           "<< /S /SR /R [<< /N (b) >> 7 0 R << /N (c) >>] >>",                                // 6
           "<< /S /SR /R [6 0 R 7 0 R] >>",  // 7: contains itself
           "<< /S /Rendition /R 7 0 R >>",   // 8
           "<< /S /Rendition /R (x) >>"}));  // 9
  ASSERT_EQ(f.result(), 0);
  pdf_document* doc = f.doc();
  // A rendition without S counts as a single one and not as a selector.
  EXPECT_EQ(pdf_action(Obj(doc, 4)).CountRenditions(), 1);
  EXPECT_EQ(U8(pdf_action(Obj(doc, 4)).GetRendition(0).GetRenditionName()), "only");
  pdf_action nested(Obj(doc, 5));
  // The walk goes depth first and counts only the renditions that are not selectors. It meets a,
  // then enters object 6 for b, passes through 7, which leads only back to 6 and itself, returns
  // for c and ends with d.
  ASSERT_EQ(nested.CountRenditions(), 4);
  std::string order;
  for (int i = 0; i < 4; i++) order += U8(nested.GetRendition(i).GetRenditionName());
  EXPECT_EQ(order, "abcd");
  // Selectors that contain themselves end the walk.
  EXPECT_EQ(pdf_action(Obj(doc, 8)).CountRenditions(), 2);
  // An R that is no dictionary holds no rendition.
  EXPECT_EQ(pdf_action(Obj(doc, 9)).CountRenditions(), 0);
  int counter = 0;
  EXPECT_EQ(PDF_ACTION_FindRendition(nullptr, counter, 0), nullptr);
  // An index past the end stops the program instead of returning null, so callers must stay below
  // CountRenditions(), here 4.
  EXPECT_DEATH(pdf_action(Obj(doc, 5)).GetRendition(4), "pDict != nullptr");
}

TEST(ActionRendition, InsertAndRemove) {
  context_scope ctx;
  opened f(Doc("", {"<< /S /Rendition /R << /N (old) >> >>", "<< /S /Rendition >>"}));
  ASSERT_EQ(f.result(), 0);
  pdf_document* doc = f.doc();
  pdf_action a(Obj(doc, 4));
  // These are parsed without a document, so their object number is 0 until an insertion makes them
  // indirect.
  pdf_dictionary* r1 = static_cast<pdf_dictionary*>(pdftest::Parse("<< /S /MR /N (new1) >>"));
  pdf_dictionary* r2 = static_cast<pdf_dictionary*>(pdftest::Parse("<< /S /MR /N (new2) >>"));
  pdf_dictionary* r3 = static_cast<pdf_dictionary*>(pdftest::Parse("<< /S /MR /N (new3) >>"));
  // The media rendition R becomes a selector holding it, then the new one.
  EXPECT_EQ(a.InsertRendition(doc, r1, 0), 0);
  // The insertion added the new rendition to the document.
  EXPECT_NE(r1->GetObjNum(), 0u);
  pdf_dictionary* r = a.GetDict()->GetDict("R");
  EXPECT_EQ(r->GetString("S"), "SR");
  // Element 1 is the old rendition. It was a direct dictionary inside the action, and moving it
  // into the selector made it an object of its own with a reference in its place.
  EXPECT_EQ(r->GetArray("R")->GetElement(1)->GetType(), PDFOBJ_REFERENCE);
  auto names = [&]() {
    std::string s;
    for (int i = 0; i < a.CountRenditions(); i++)
      s += U8(a.GetRendition(i).GetRenditionName()) + ",";
    return s;
  };
  EXPECT_EQ(names(), "new1,old,");
  // An index of -1 appends, and so does one past the end. The result is the place actually taken,
  // 2 here and 3 for the request of 99 below.
  EXPECT_EQ(a.InsertRendition(doc, r2, -1), 2);
  EXPECT_EQ(a.InsertRendition(doc, r3, 99), 3);
  EXPECT_EQ(names(), "new1,old,new2,new3,");
  // Only the entry in the list goes; the object itself stays in the document, and the test uses r2
  // again further down.
  a.RemoveRendition(r2);
  EXPECT_EQ(names(), "new1,old,new3,");
  a.RemoveRendition(nullptr);
  // An action without R takes the rendition itself.
  pdf_action b(Obj(doc, 5));
  // Asked for place 5 but with nothing there yet, the rendition becomes R itself and the result is
  // 0.
  EXPECT_EQ(b.InsertRendition(doc, r2, 5), 0);
  EXPECT_EQ(b.GetDict()->GetElement("R")->GetType(), PDFOBJ_REFERENCE);
  // r3 is not part of this action, so nothing changes.
  b.RemoveRendition(r3);
  EXPECT_EQ(b.CountRenditions(), 1);
  b.RemoveRendition(r2);
  // Taking away a sole rendition removes R as well, so that no empty entry is left.
  EXPECT_FALSE(b.GetDict()->KeyExist("R"));
}

TEST(ActionRendition, AnnotAndOperation) {
  context_scope ctx;
  opened f(Doc("", {"<< /S /Rendition /OP 4 >>", "<< /S /Movie /Operation /Pause >>",
                    "<< /S /URI >>", "<< /Type /Annot /Subtype /Screen >>"}));
  ASSERT_EQ(f.result(), 0);
  pdf_document* doc = f.doc();
  pdf_action rend(Obj(doc, 4)), movie(Obj(doc, 5)), uri(Obj(doc, 6));
  // A Rendition action keeps its operation as a number in OP, a Movie action as a name in
  // Operation. The getter turns both into a number: Pause gives 2 and Resume gives 3. Other types
  // give 0.
  EXPECT_EQ(rend.GetOperationType(), 4);
  EXPECT_EQ(movie.GetOperationType(), 2);
  EXPECT_EQ(uri.GetOperationType(), 0);
  movie.SetOperationType(3);
  EXPECT_EQ(Str(movie.GetDict()->GetString("Operation")), "Resume");
  movie.SetOperationType(7);  // ignored
  EXPECT_EQ(movie.GetOperationType(), 3);
  rend.SetOperationType(1);
  EXPECT_EQ(rend.GetOperationType(), 1);
  // A type that has no operation ignores the setter, so no OP may appear in the dictionary.
  uri.SetOperationType(1);
  EXPECT_FALSE(uri.GetDict()->KeyExist("OP"));
  pdf_dictionary* screen = Obj(doc, 7);
  // The key depends on the type: AN for a Rendition action, Annotation for a Movie action. The URI
  // action takes no annotation and must stay unchanged.
  rend.SetAnnot(doc, screen);
  movie.SetAnnot(doc, screen);
  uri.SetAnnot(doc, screen);
  EXPECT_EQ(rend.GetAnnot(), screen);
  EXPECT_EQ(movie.GetAnnot(), screen);
  EXPECT_TRUE(movie.GetDict()->KeyExist("Annotation"));
  EXPECT_EQ(uri.GetAnnot(), nullptr);
  EXPECT_FALSE(uri.GetDict()->KeyExist("AN"));
  // A direct annotation is made indirect.
  pdf_dictionary* direct = static_cast<pdf_dictionary*>(pdftest::Parse("<< /Subtype /Screen >>"));
  rend.SetAnnot(doc, direct);
  EXPECT_NE(direct->GetObjNum(), 0u);
  EXPECT_EQ(rend.GetAnnot(), direct);
  // Passing null takes the entry out again.
  rend.SetAnnot(doc, nullptr);
  EXPECT_FALSE(rend.GetDict()->KeyExist("AN"));
}

// ------------------------------------------------------------------ optional-content states

std::string States(const pdf_action& a) {
  // Builds a text such as "ON g1 g2;OFF g3;" so that one comparison covers the states, their order
  // and their groups. The group array is declared inside the loop because the getter adds to what
  // it is given; one array outside would repeat the earlier groups. A question mark shows that a
  // counted state could not be read.
  std::string s;
  for (int i = 0; i < a.CountOCGStates(); i++) {
    pdf_action::OCGState st;
    vx_array_tmpl<void*> groups;
    if (!a.GetOCGStates(i, st, groups)) return s + "?";
    s += g_sOCGState[st];
    for (int g = 0; g < groups.GetSize(); g++)
      s += " " + Str(((pdf_dictionary*)groups[g])->GetString("Name"));
    s += ";";
  }
  return s;
}

TEST(ActionOCG, StatesReadAndEdited) {
  context_scope ctx;
  opened f(Doc("", {"<< /S /SetOCGState /State [/ON 5 0 R 6 0 R /OFF 7 0 R] >>",   // 4
                    "<< /Type /OCG /Name (g1) >>", "<< /Type /OCG /Name (g2) >>",  // 5, 6
                    "<< /Type /OCG /Name (g3) >>",                                 // 7
                    "<< /S /SetOCGState /State [/Toggle 12 (x) 5 0 R /Other] >>",  // 8
                    "<< /S /SetOCGState >>"}));                                    // 9
  ASSERT_EQ(f.result(), 0);
  pdf_document* doc = f.doc();
  pdf_action a(Obj(doc, 4));
  // State is one flat array in which a name opens a state and the groups after it belong to it, so
  // five elements give two states here.
  EXPECT_EQ(a.CountOCGStates(), 2);
  EXPECT_EQ(States(a), "ON g1 g2;OFF g3;");
  pdf_action::OCGState st;
  vx_array_tmpl<void*> groups;
  // The null put in first is still there afterwards, which makes two entries for a state with one
  // group.
  groups.Add(nullptr);  // not cleared by the getter
  EXPECT_EQ(a.GetOCGStates(1, st, groups), 1);
  EXPECT_EQ(groups.GetSize(), 2);
  // An index past the end or below zero gives 0 and no state.
  EXPECT_EQ(a.GetOCGStates(2, st, groups), 0);
  EXPECT_EQ(a.GetOCGStates(-1, st, groups), 0);
  // Non-dictionary elements are skipped; an unknown name reads as Toggle.
  EXPECT_EQ(States(pdf_action(Obj(doc, 8))), "Toggle g1;Toggle;");
  // The result is a place in the array and not a number of a state: Toggle, 12, (x) and the
  // reference fill places 0 to 3, so the state with index 1 begins at 4.
  EXPECT_EQ(PDF_ACTION_FindOCGStatesPos(pdf_action(Obj(doc, 8)).GetDict()->GetArray("State"), 1),
            4);
  EXPECT_EQ(PDF_ACTION_FindOCGStatesPos(nullptr, 0), -1);

  vx_array_tmpl<void*> g3;
  g3.Add(Obj(doc, 7));
  pdf_dictionary* fresh =
      static_cast<pdf_dictionary*>(pdftest::Parse("<< /Type /OCG /Name (g4) >>"));
  vx_array_tmpl<void*> g4;
  g4.Add(fresh);
  // The new state is placed before the one that had index 1. Its group was a direct dictionary and
  // becomes an indirect object, since the array refers to groups by reference.
  EXPECT_EQ(a.InsertOCGStates(doc, 1, pdf_action::Toggle, g4), 1);
  EXPECT_NE(fresh->GetObjNum(), 0u);
  EXPECT_EQ(States(a), "ON g1 g2;Toggle g4;OFF g3;");
  // An index past the end appends, and the result is the place taken.
  EXPECT_EQ(a.InsertOCGStates(doc, 10, pdf_action::ON, g3), 3);
  EXPECT_EQ(States(a), "ON g1 g2;Toggle g4;OFF g3;ON g3;");
  // Replacing changes only the groups; the state keeps its name, so ON stays ON.
  EXPECT_EQ(a.ReplaceOCGStates(doc, 0, g3), 1);
  EXPECT_EQ(States(a), "ON g3;Toggle g4;OFF g3;ON g3;");
  // Unlike an insertion, a replacement outside the range is refused and not moved to the end.
  EXPECT_EQ(a.ReplaceOCGStates(doc, 9, g3), 0);
  EXPECT_EQ(a.ReplaceOCGStates(doc, -1, g3), 0);
  a.RemoveOCGStates(0);
  EXPECT_EQ(States(a), "Toggle g4;OFF g3;ON g3;");
  // The index counts the states as they are now: after the first removal three are left, so 2 is
  // the last. The two calls after it are out of range and do nothing.
  a.RemoveOCGStates(2);
  a.RemoveOCGStates(7);
  a.RemoveOCGStates(-1);
  EXPECT_EQ(States(a), "Toggle g4;OFF g3;");
  // A damaged file's action without a state array takes no insertion and
  // stays as it was.
  pdf_action bare(Obj(doc, 9));
  EXPECT_EQ(bare.InsertOCGStates(doc, 0, pdf_action::ON, g3), -1);
  EXPECT_EQ(bare.CountOCGStates(), 0);
  EXPECT_FALSE(bare.GetDict()->KeyExist("State"));
}

// ------------------------------------------------------------------ target lists

std::string Targets(pdf_action* a) {
  // Gives one word for each target: a string as it is, a field dictionary as # and its T. A
  // referenced field shows up as "#field" because GetField follows the reference.
  pdf_action_fields fields(a);
  std::string s;
  for (int i = 0; i < fields.GetFieldsCount(); i++) {
    pdf_object* t = fields.GetField(i);
    if (!t)
      s += "null,";
    else if (t->GetType() == PDFOBJ_STRING)
      s += Str(t->GetString()) + ",";
    else if (t->GetType() == PDFOBJ_DICTIONARY)
      s += "#" + Str(static_cast<pdf_dictionary*>(t)->GetString("T")) + ",";
    else
      s += "?,";
  }
  return s;
}

TEST(ActionFields, HideAndSubmitTargets) {
  context_scope ctx;
  opened f(Doc("", {"<< /S /Hide /T (name) >>",                     // 4
                    "<< /S /Hide /T 6 0 R >>",                      // 5
                    "<< /T (field) /FT /Tx >>",                     // 6
                    "<< /S /ResetForm /Fields [(a) 6 0 R (b)] >>",  // 7
                    "<< /S /SubmitForm /Fields (notarray) >>",      // 8
                    "<< /S /SubmitForm >>"}));                      // 9
  ASSERT_EQ(f.result(), 0);
  pdf_document* doc = f.doc();
  pdf_action hide(Obj(doc, 4));
  // The helper hides where the targets are kept: a Hide action has them in T, the form actions in
  // Fields.
  pdf_action_fields hf(&hide);
  EXPECT_EQ(hf.GetFieldsCount(), 1);
  EXPECT_EQ(Targets(&hide), "name,");
  EXPECT_EQ(hf.GetField(1), nullptr);
  // The key goes with the last target, so no empty entry stays behind.
  hf.RemoveField(0);
  EXPECT_FALSE(hide.GetDict()->KeyExist("T"));
  hf.InsertField(-1, new pdf_string(vx_string("again")));
  // A single Hide target is stored bare. Only a second one turns the entry into an array.
  EXPECT_EQ(hide.GetDict()->GetElement("T")->GetType(), PDFOBJ_STRING);

  // A single referenced target stays a reference when the list grows.
  pdf_action hide_ref(Obj(doc, 5));
  pdf_action_fields rf(&hide_ref);
  rf.InsertField(0, new pdf_string(vx_string("first")));
  pdf_array* t = hide_ref.GetDict()->GetArray("T");
  ASSERT_NE(t, nullptr);
  // The reference itself was moved into the new array, so the field is neither copied nor held
  // twice.
  EXPECT_EQ(t->GetElement(1)->GetType(), PDFOBJ_REFERENCE);
  EXPECT_EQ(t->GetDict(1), Obj(doc, 6));
  EXPECT_EQ(Targets(&hide_ref), "first,#field,");

  pdf_action reset(Obj(doc, 7));
  pdf_action_fields ff(&reset);
  EXPECT_EQ(Targets(&reset), "a,#field,b,");
  vx_array_tmpl<void*> all;
  // The null shows that GetAllFields clears the array first: three entries come back and not four.
  // The getter for optional-content states does the opposite and adds to what is there.
  all.Add(nullptr);
  ff.GetAllFields(all);
  EXPECT_EQ(all.GetSize(), 3);
  ff.InsertField(1, new pdf_string(vx_string("x")));
  // A place past the end appends.
  ff.InsertField(99, new pdf_string(vx_string("end")));
  EXPECT_EQ(Targets(&reset), "a,x,#field,b,end,");
  ff.RemoveField(17);  // outside: nothing
  // Removing place 0 five times empties the list, because the remaining targets move up each time.
  for (int i = 0; i < 5; i++) ff.RemoveField(0);
  EXPECT_FALSE(reset.GetDict()->KeyExist("Fields"));
  // An indirect object cannot move into the list.
  ff.InsertField(-1, Obj(doc, 6));
  EXPECT_FALSE(reset.GetDict()->KeyExist("Fields"));

  pdf_action submit(Obj(doc, 8));
  // Fields is a string here and not an array, so it counts as no targets.
  EXPECT_EQ(pdf_action_fields(&submit).GetFieldsCount(), 0);
  pdf_action empty(Obj(doc, 9));
  pdf_action_fields ef(&empty);
  ef.InsertField(-1, new pdf_string(vx_string("s")));
  // For a form action even a single target is put into an array, unlike the bare T of a Hide
  // action.
  EXPECT_NE(empty.GetDict()->GetArray("Fields"), nullptr);
  EXPECT_EQ(Targets(&empty), "s,");
  ef.RemoveAllFields();
  EXPECT_EQ(ef.GetFieldsCount(), 0);
  // A wrapper around no action answers with zero targets, and its calls do nothing.
  pdf_action_fields none(nullptr);
  EXPECT_EQ(none.GetFieldsCount(), 0);
  none.RemoveAllFields();
}

// ------------------------------------------------------------------ follow-up actions

std::string Chain(const pdf_action& a) {
  // Gives the object numbers in the order in which the walk meets them, starting with the action
  // itself. A direct action would show as 0.
  vx_array_tmpl<pdf_dictionary*> chain;
  a.GetActionChain(chain);
  std::string s;
  for (int i = 0; i < chain.GetSize(); i++) s += std::to_string(chain[i]->GetObjNum()) + " ";
  return s;
}

TEST(ActionNext, CountGetInsertRemove) {
  context_scope ctx;
  opened f(Doc("", {"<< /S /GoTo /Next 5 0 R >>",       // 4: a single reference
                    "<< /S /URI /URI (u) >>",           // 5
                    "<< /S /Named /N /NextPage >>",     // 6
                    "<< /S /Named /Next [5 0 R 7] >>",  // 7: array with junk
                    "<< /S /Named /Next (junk) >>"}));  // 8
  ASSERT_EQ(f.result(), 0);
  pdf_document* doc = f.doc();
  pdf_action a(Obj(doc, 4));
  // A lone reference in Next counts as one follow-up, the same as an array with one entry.
  EXPECT_EQ(a.GetSubActionsCount(), 1);
  EXPECT_EQ(a.GetSubAction(0).GetDict(), Obj(doc, 5));
  EXPECT_TRUE(a.GetSubAction(1).IsNull());
  // The result tells success and not a place. The single reference becomes an array, with object 6
  // at place 0 and the old follow-up 5 after it.
  EXPECT_EQ(a.InsertSubAction(0, doc, pdf_action(Obj(doc, 6))), 1);
  pdf_array* next = a.GetDict()->GetArray("Next");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(a.GetSubActionsCount(), 2);
  EXPECT_EQ(a.GetSubAction(0).GetDict(), Obj(doc, 6));
  // The old follow-up stays a reference to the same action.
  EXPECT_EQ(next->GetElement(1)->GetType(), PDFOBJ_REFERENCE);
  EXPECT_EQ(a.GetSubAction(1).GetDict(), Obj(doc, 5));
  // A fresh action without a document moves in directly.
  pdf_action loose = pdf_action::CreateAction(nullptr, pdf_action::Named);
  EXPECT_EQ(a.InsertSubAction(7, nullptr, loose), 1);
  // The wrapper compares equal only because the dictionary was moved in as it is and not copied.
  EXPECT_EQ(a.GetSubAction(2), loose);
  a.RemoveSubAction(9);
  EXPECT_EQ(a.GetSubActionsCount(), 3);
  // The higher place is removed first, so the second index still means what it did. The loose
  // action and object 6 go, which leaves 5.
  a.RemoveSubAction(2);
  a.RemoveSubAction(0);
  EXPECT_EQ(a.GetSubAction(0).GetDict(), Obj(doc, 5));

  pdf_action junk(Obj(doc, 7));
  // The count covers the entries of the array and not the valid ones, so the number 7 is counted
  // and then read as a null action. A caller that loops over the count must check for null.
  EXPECT_EQ(junk.GetSubActionsCount(), 2);
  EXPECT_TRUE(junk.GetSubAction(1).IsNull());
  // A Next that is neither a dictionary nor an array counts as no follow-up.
  EXPECT_EQ(pdf_action(Obj(doc, 8)).GetSubActionsCount(), 0);
  pdf_action single(Obj(doc, 5));
  single.InsertSubAction(0, doc, pdf_action(Obj(doc, 6)));
  EXPECT_EQ(single.GetSubActionsCount(), 1);
  single.RemoveSubAction(1);
  EXPECT_EQ(single.GetSubActionsCount(), 1);
  single.RemoveSubAction(0);
  // Removing the only follow-up removes the key.
  EXPECT_FALSE(single.GetDict()->KeyExist("Next"));
  // An empty action is refused, both as the one to insert and as the one to insert into.
  EXPECT_EQ(a.InsertSubAction(0, doc, pdf_action()), 0);
  EXPECT_EQ(pdf_action().InsertSubAction(0, doc, a), 0);
}

// Chains that loop end in every walk, and no edit makes a new loop.
TEST(ActionNext, LoopsEnd) {
  context_scope ctx;
  opened f(Doc("", {"<< /S /JavaScript /JS (a) /Next 4 0 R >>",  // 4: itself
                    "<< /S /GoTo /Next [6 0 R 5 0 R] >>",        // 5: itself, second
                    "<< /S /URI /Next 7 0 R >>",                 // 6
                    "<< /S /Named /Next [5 0 R] >>",             // 7: back to 5
                    "<< /S /Named >>"}));                        // 8
  ASSERT_EQ(f.result(), 0);
  pdf_document* doc = f.doc();
  pdf_action self(Obj(doc, 4)), five(Obj(doc, 5)), six(Obj(doc, 6)), seven(Obj(doc, 7)),
      eight(Obj(doc, 8));
  EXPECT_EQ(Chain(self), "4 ");
  // The walk takes a follow-up before the next entry of the array and leaves out what it has
  // already met. From 5 it goes to 6 and on to 7; 7 leads back to 5, and the second entry of 5 is
  // 5 itself.
  EXPECT_EQ(Chain(five), "5 6 7 ");
  EXPECT_EQ(Chain(seven), "7 5 6 ");
  // The count and the getter look at one level only, so they still show the entry that loops; only
  // the walk leaves it out.
  EXPECT_EQ(self.GetSubActionsCount(), 1);
  EXPECT_EQ(self.GetSubAction(0), self);
  // Inserting what would reach back is refused and changes nothing.
  EXPECT_EQ(eight.InsertSubAction(0, doc, eight), 0);
  EXPECT_FALSE(eight.GetDict()->KeyExist("Next"));
  EXPECT_EQ(eight.InsertSubAction(0, doc, six), 1);  // 8 -> 6 -> 7 -> 5 -> 6: loops, but not to 8
  EXPECT_EQ(Chain(eight), "8 6 7 5 ");
  // Object 8 already leads to 6, so this would close a new loop and is refused. The one follow-up
  // that 6 had stays.
  EXPECT_EQ(six.InsertSubAction(0, doc, eight), 0);  // 6 -> 8 -> 6
  EXPECT_EQ(six.GetSubActionsCount(), 1);
  pdf_action fresh = pdf_action::CreateAction(doc, pdf_action::Named);
  // A new action may lead into an existing loop, because nothing in that loop leads back to the
  // new action.
  EXPECT_EQ(fresh.InsertSubAction(0, doc, self), 1);
  EXPECT_EQ(Chain(fresh), std::to_string(fresh.GetDict()->GetObjNum()) + " 4 ");
  // Removing from a looping chain.
  five.RemoveSubAction(1);
  EXPECT_EQ(Chain(five), "5 6 7 ");
  // This cuts the way from 7 back to 5. Seen from 5 nothing changes, since 7 is still reached
  // through 6, but 7 now stands alone.
  seven.RemoveSubAction(0);
  EXPECT_EQ(Chain(five), "5 6 7 ");
  EXPECT_EQ(Chain(seven), "7 ");
  self.RemoveSubAction(0);
  EXPECT_EQ(self.GetSubActionsCount(), 0);
  // A bounded walk stops at the limit.
  vx_array_tmpl<pdf_dictionary*> chain;
  // The second argument is the largest number of actions to collect, the first one included.
  five.GetActionChain(chain, 2);
  EXPECT_EQ(chain.GetSize(), 2);
}

// A long chain is cut at the nesting bound instead of recursing on.
TEST(ActionNext, DeepChainBounded) {
  context_scope ctx;
  std::vector<std::string> objs;
  // Object 4 names 5, object 5 names 6 and so on, which gives a straight chain of 200 actions
  // without a loop. Only a bound on the depth can end the walk early.
  for (int i = 0; i < 200; i++)
    objs.push_back("<< /S /Named /Next " + std::to_string(5 + i) + " 0 R >>");
  opened f(Doc("", objs));
  ASSERT_EQ(f.result(), 0);
  vx_array_tmpl<pdf_dictionary*> chain;
  pdf_action(Obj(f.doc(), 4)).GetActionChain(chain);
  // The first action and 32 levels of follow-ups below it.
  EXPECT_EQ(chain.GetSize(), 33);
}

// ------------------------------------------------------------------ additional actions

TEST(AAction, WalkAndTriggers) {
  context_scope ctx;
  // One dictionary covers the cases of the walk: two real triggers, a known key whose value is no
  // action, and the key Zz, which names no trigger.
  opened f(Doc("", {"<< /K 5 0 R /C 6 0 R /X /NotADict /Zz 5 0 R >>",  // 4
                    "<< /S /JavaScript /JS (k) >>",                    // 5
                    "<< /S /JavaScript /JS (c) >>"}));                 // 6
  ASSERT_EQ(f.result(), 0);
  pdf_document* doc = f.doc();
  pdf_aaction aa(Obj(doc, 4));
  VX_POSITION pos = aa.GetStartPosition();
  std::vector<std::pair<int, uint32_t>> seen;
  while (pos) {
    // Set anew for each entry to a value that none of the entries has. It comes back as 20 for X,
    // which shows that the walk leaves the type alone when the value is not a dictionary.
    pdf_aaction::AActionType type = pdf_aaction::DocumentPrinted;  // left alone for non-actions
    pdf_action a = aa.GetNextAction(pos, type);
    seen.push_back({(int)type, a.IsNull() ? 0u : a.GetDict()->GetObjNum()});
  }
  // Pairs of trigger and object number: K gives 12, C gives 11, X keeps the preset 20 with no
  // action, and the unknown key gives 21 but still hands over its action.
  std::vector<std::pair<int, uint32_t>> expect = {{12, 5}, {11, 6}, {20, 0}, {21, 5}};
  EXPECT_EQ(seen, expect);
  // Both triggers are stored under the key C, so either one reads the same entry. Which one is
  // meant depends on whether the dictionary belongs to a field or to a page.
  EXPECT_EQ(aa.GetAction(pdf_aaction::Calculate), aa.GetAction(pdf_aaction::ClosePage));
  EXPECT_EQ(aa.GetAction(pdf_aaction::Calculate).GetDict(), Obj(doc, 6));
  EXPECT_TRUE(aa.GetAction(pdf_aaction::CursorExit).IsNull());
  // ActionExist asks only whether the key is there, while GetAction also needs a dictionary behind
  // it, so the two differ for X.
  EXPECT_EQ(aa.ActionExist(pdf_aaction::CursorExit), 1);
  EXPECT_EQ(aa.ActionExist(pdf_aaction::Format), 0);
  aa.RemoveAction(pdf_aaction::Calculate);
  // The two triggers share a key, so removing one removes the other.
  EXPECT_EQ(aa.ActionExist(pdf_aaction::ClosePage), 0);

  pdf_aaction none;
  // A wrapper without a dictionary has nothing to walk, and its reads and removals do nothing.
  EXPECT_EQ(none.GetStartPosition(), nullptr);
  EXPECT_TRUE(none.GetAction(pdf_aaction::KeyStroke).IsNull());
  none.RemoveAction(pdf_aaction::KeyStroke);
  pdf_aaction::AActionType t = pdf_aaction::KeyStroke;
  VX_POSITION p = nullptr;
  EXPECT_TRUE(none.GetNextAction(p, t).IsNull());

  // An empty wrapper acquires a dictionary: indirect with a document...
  pdf_aaction fresh;
  fresh.SetAction(doc, pdf_aaction::Validate, pdf_action(Obj(doc, 5)));
  ASSERT_FALSE(fresh.IsNull());
  EXPECT_NE(fresh.GetDict()->GetObjNum(), 0u);
  // The action is an object of the document, so the new dictionary refers to it and does not hold
  // it.
  EXPECT_EQ(fresh.GetDict()->GetElement("V")->GetType(), PDFOBJ_REFERENCE);
  EXPECT_EQ(fresh.GetAction(pdf_aaction::Validate).GetDict(), Obj(doc, 5));
  // ... and direct, holding the action itself, without one.
  pdf_aaction loose;
  pdf_action js = pdf_action::CreateAction(nullptr, pdf_action::JavaScript);
  loose.SetAction(nullptr, pdf_aaction::Format, js);
  ASSERT_FALSE(loose.IsNull());
  EXPECT_EQ(loose.GetDict()->GetObjNum(), 0u);
  // The same pointer: without a document the action moves in as it is, and from here on the
  // dictionary owns it.
  EXPECT_EQ(loose.GetDict()->GetElement("F"), js.GetDict());
  // An indirect action cannot be held without a document: nothing changes.
  loose.SetAction(nullptr, pdf_aaction::KeyStroke, pdf_action(Obj(doc, 5)));
  EXPECT_FALSE(loose.GetDict()->KeyExist("K"));
  // A direct action held by another dictionary is copied.
  loose.SetAction(nullptr, pdf_aaction::Calculate, js);
  EXPECT_NE(loose.GetDict()->GetElement("C"), js.GetDict());
  loose.SetAction(nullptr, pdf_aaction::Calculate, pdf_action());
  // Nothing else owns this dictionary, so the test destroys it. The script action inside goes with
  // it and must not be destroyed a second time.
  loose.GetDict()->Destroy();
}

// Before an action is edited, the question is whether another field uses it too. The answer
// depends on who asks: the uses by the asking field and its own widgets do not count, those by
// other fields do. Fields a and b share one whole dictionary, c has a direct one of its own, and d
// passes its actions on to two widgets.
TEST(AAction, Sharing) {
  context_scope ctx;
  opened f(Doc("/AcroForm << /Fields [4 0 R 5 0 R 6 0 R 10 0 R] >>",
               {"<< /T (a) /FT /Tx /Subtype /Widget /AA 7 0 R >>",                 // 4
                "<< /T (b) /FT /Tx /Subtype /Widget /AA 7 0 R >>",                 // 5
                "<< /T (c) /FT /Tx /Subtype /Widget /AA << /K 8 0 R >> >>",        // 6
                "<< /F 9 0 R >>",                                                  // 7
                "<< /S /JavaScript /JS (k) >>",                                    // 8
                "<< /S /JavaScript /JS (f) >>",                                    // 9
                "<< /T (d) /FT /Tx /AA << /V 13 0 R >> /Kids [11 0 R 12 0 R] >>",  // 10
                "<< /Subtype /Widget /Parent 10 0 R >>",                           // 11
                "<< /Subtype /Widget /Parent 10 0 R >>",                           // 12
                "<< /S /JavaScript /JS (v) >>"}));                                 // 13
  ASSERT_EQ(f.result(), 0);
  pdf_document* doc = f.doc();
  pdf_interactive_form form(doc);
  ASSERT_EQ(form.CountFields(), 4);
  // The widgets of the asking field inherit its actions: not shared.
  EXPECT_EQ(pdf_action(Obj(doc, 13)).IsSharedAction(&form, Obj(doc, 10)), 0);
  // Asked for field a, the same action counts as shared, since it is field d that uses it.
  EXPECT_EQ(pdf_action(Obj(doc, 13)).IsSharedAction(&form, Obj(doc, 4)), 1);
  pdf_aaction shared(Obj(doc, 7));
  EXPECT_EQ(shared.IsSharedAAction(&form, Obj(doc, 4)), 1);
  EXPECT_EQ(shared.IsSharedAAction(&form, Obj(doc, 5)), 1);
  // A direct dictionary lies inside a single parent, so it cannot be shared.
  pdf_aaction direct(Obj(doc, 6)->GetDict("AA"));
  EXPECT_EQ(direct.IsSharedAAction(&form, Obj(doc, 6)), 0);
  // Actions: 9 is used by a and b, 8 only by c.
  EXPECT_EQ(pdf_action(Obj(doc, 9)).IsSharedAction(&form, Obj(doc, 4)), 1);
  EXPECT_EQ(pdf_action(Obj(doc, 8)).IsSharedAction(&form, Obj(doc, 6)), 0);
  // Field a does not use this action at all, so the one use by c is a use by another field.
  EXPECT_EQ(pdf_action(Obj(doc, 8)).IsSharedAction(&form, Obj(doc, 4)), 1);
  parsed loose("<< /S /JavaScript >>");
  // An action without an object number cannot be referred to from a second place, so it is never
  // shared.
  EXPECT_EQ(pdf_action(loose.dict()).IsSharedAction(&form, nullptr), 0);
  EXPECT_EQ(pdf_action(Obj(doc, 8)).IsSharedAction(nullptr, nullptr), 0);
}

// ------------------------------------------------------------------ document scripts

std::string Scripts(pdf_document* doc) {
  // The entries have the form "name=script;", the same as the text gathered from qpdf below, so
  // the two can be compared directly. A script that ends in a semicolon therefore shows two.
  pdf_docjs_actions js(doc);
  std::string s;
  for (int i = 0; i < js.CountJSActions(); i++) {
    vx_wstring name;
    pdf_action a = js.GetJSAction(i, name);
    s += U8(name) + "=" + (a.IsNull() ? "null" : U8(a.GetJavaScript())) + ";";
  }
  return s;
}

TEST(DocScripts, ReadFixture) {
  context_scope ctx;
  opened f(ReadAll(Fixture("docjs.pdf")));
  ASSERT_EQ(f.result(), 0);
  pdf_docjs_actions js(f.doc());
  EXPECT_EQ(js.CountJSActions(), 3);
  EXPECT_EQ(Scripts(f.doc()),
            "Alpha=var a = 1;;Beta=var b = 2;;Gamma=app.alert('This document-level script is long "
            "enough to be "
            "kept in a compressed stream.');;");
  // The result is the place in name order, and the search minds case, so "gamma" gives -1.
  EXPECT_EQ(js.FindJSAction(L"Gamma"), 2);
  EXPECT_EQ(js.FindJSAction(L"gamma"), -1);
  EXPECT_EQ(U8(js.GetJSAction(L"Beta").GetJavaScript()), "var b = 2;");
  EXPECT_TRUE(js.GetJSAction(L"Zeta").IsNull());
  vx_wstring name;
  // Places outside 0 to 2 give a null action, unlike a rendition index, which must be valid.
  EXPECT_TRUE(js.GetJSAction(3, name).IsNull());
  EXPECT_TRUE(js.GetJSAction(-1, name).IsNull());
}

TEST(DocScripts, CreatedWhenMissing) {
  context_scope ctx;
  opened f(Doc(""));
  ASSERT_EQ(f.result(), 0);
  pdf_docjs_actions js(f.doc());
  EXPECT_EQ(js.CountJSActions(), 0);
  EXPECT_EQ(js.FindJSAction(L"init"), -1);
  // The result is 0 when nothing was removed and 1 when something was.
  EXPECT_EQ(js.RemoveJSAction(0), 0);
  pdf_action a = pdf_action::CreateAction(f.doc(), pdf_action::JavaScript);
  a.SetJavaScript(f.doc(), vx_wstring(L"var x;"));
  // The result is the place of the script, so 0 is a success and -1 a refusal. The catalog had no
  // Names entry, and the first script creates it.
  EXPECT_EQ(js.SetJSAction(L"init", a), 0);
  EXPECT_NE(f.doc()->GetRoot()->GetDict("Names"), nullptr);
  EXPECT_EQ(js.CountJSActions(), 1);
  EXPECT_EQ(js.GetJSAction(L"init"), a);
  // A script needs a name and an action; without either, nothing is stored.
  EXPECT_EQ(js.SetJSAction(vx_wstring(), a), -1);
  EXPECT_EQ(js.SetJSAction(L"z", pdf_action()), -1);
  // Names are kept sorted, so "a" goes before "init" and moves it to place 1. A place remembered
  // from before an insertion may point to another script afterwards.
  EXPECT_EQ(js.SetJSAction(L"a", a), 0);
  EXPECT_EQ(js.FindJSAction(L"init"), 1);
  EXPECT_EQ(js.RemoveJSAction(0), 1);
  // Both names refer to the same action, so it must still be readable through "init" after "a" has
  // been removed.
  EXPECT_EQ(Scripts(f.doc()), "init=var x;;");
  EXPECT_EQ(js.RemoveJSAction(5), 0);
  // The object can be made without a document, but using it that way stops the program.
  EXPECT_DEATH(pdf_docjs_actions(nullptr).CountJSActions(), "m_pDocument != nullptr");
}

// ------------------------------------------------------------------ edits kept across saves

TEST(ActionSave, EditsSurviveIncrementalSave) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  std::string file = vxtest::ScratchDir() + "/actions-edit.pdf";
  std::string out = vxtest::ScratchDir() + "/actions-edit-incr.pdf";
  // The edits work on a copy, so the fixture stays as it is for the other tests.
  ASSERT_TRUE(vxtest::WriteFile(file, ReadAll(Fixture("docjs.pdf"))));
  {
    // The parser and its document live only inside this block. They are gone before the saved file
    // is opened, so what is read back can come only from the file.
    std::unique_ptr<pdf_parser> parser(new pdf_parser);
    ASSERT_EQ(parser->StartParse(file.c_str()), 0);
    pdf_document* doc = parser->GetDocument();
    // Document scripts: one added (long: a stream), one replaced, one removed.
    pdf_docjs_actions js(doc);
    pdf_action added = pdf_action::CreateAction(doc, pdf_action::JavaScript);
    std::string long_js =
        "function check() { return this.getField('name').value.length > 0; } // visit 2";
    added.SetJavaScript(doc, W(long_js));
    EXPECT_GE(js.SetJSAction(L"Delta", added), 0);
    // Made without a document and therefore direct, so this also covers storing an action that has
    // no object number yet.
    pdf_action replaced = pdf_action::CreateAction(nullptr, pdf_action::JavaScript);
    replaced.SetJavaScript(nullptr, vx_wstring(L"var a = 10;"));
    EXPECT_GE(js.SetJSAction(L"Alpha", replaced), 0);
    // The place is looked up right before the removal, because the insertion of "Delta" has
    // changed the order.
    EXPECT_EQ(js.RemoveJSAction(js.FindJSAction(L"Beta")), 1);
    // Page: open trigger added, close trigger removed.
    pdf_dictionary* page = doc->GetPage(0);
    pdf_aaction page_aa(page->GetDict("AA"));
    pdf_action goto_action = pdf_action::CreateAction(doc, pdf_action::GoTo);
    goto_action.SetDest(pdf_dest::Create(doc, 0, PDFZOOM_FITPAGE));
    page_aa.SetAction(doc, pdf_aaction::PageOpen, goto_action);
    page_aa.RemoveAction(pdf_aaction::ClosePage);
    // Document: did-print added.
    pdf_aaction doc_aa(doc->GetRoot()->GetDict("AA"));
    pdf_action named = pdf_action::CreateAction(doc, pdf_action::Named);
    named.GetDict()->SetAtName("N", "FirstPage");
    doc_aa.SetAction(doc, pdf_aaction::DocumentPrinted, named);
    // A field whose form had no AA gets one; the widget's focus action goes.
    pdf_interactive_form form(doc);
    ASSERT_EQ(form.CountFields(), 2);
    pdf_form_field* kid = form.GetField(1);
    ASSERT_EQ(U8(kid->GetFullName()), "group.kid");
    pdf_aaction widget_aa = kid->GetControl(0)->GetAdditionalAction();
    // The wrapper is a copy, but it stands for the same dictionary in the document, so the removal
    // reaches the file.
    widget_aa.RemoveAction(pdf_aaction::GetFocus);
    pdf_form_field* name_field = form.GetField(0);
    pdf_aaction shared = name_field->GetAdditionalAction();
    // Both fields refer to object 17, which the next two checks confirm. Editing it in place would
    // change the group as well.
    EXPECT_EQ(shared.GetDict()->GetObjNum(), 17u);
    EXPECT_EQ(shared.IsSharedAAction(&form, name_field->GetFieldDict()), 1);
    EXPECT_EQ(shared.IsSharedAAction(&form, kid->GetFieldDict()), 1);
    pdf_action calc = pdf_action::CreateAction(doc, pdf_action::JavaScript);
    calc.SetJavaScript(doc, vx_wstring(L"event.value = 1;"));
    // The name field therefore gets a dictionary of its own. SetAction creates it as an indirect
    // object, since a document is passed, and the field's AA is then pointed at it, which leaves
    // 17 untouched.
    pdf_aaction own;
    own.SetAction(doc, pdf_aaction::Calculate, calc);
    name_field->GetFieldDict()->SetAtReference("AA", doc, own.GetDict()->GetObjNum());
    // Follow-up chain, hide targets and rendition on the URI action.
    pdf_action uri(Obj(doc, 18));
    pdf_action hide = pdf_action::CreateAction(doc, pdf_action::Hide);
    pdf_action_fields(&hide).InsertField(-1, new pdf_string(vx_string("name")));
    // The second target is a field, which is an indirect object and can be listed only by
    // reference.
    pdf_action_fields(&hide).InsertField(-1, new pdf_reference(doc, 13));
    EXPECT_EQ(uri.InsertSubAction(0, doc, hide), 1);
    EXPECT_EQ(uri.InsertSubAction(0, doc, pdf_action(Obj(doc, 14))), 0);  // 14 leads back to 18
    pdf_creator creator(doc);
    // An incremental save appends the changed objects to the old bytes, so an edit whose object
    // was not marked as changed would be lost here.
    ASSERT_TRUE(creator.Create(out.c_str(), PDFCREATE_INCREMENTAL));
  }
  // qpdf judges the structure first; the reads below then check the content with the library
  // itself.
  EXPECT_EQ(QpdfProblems(out), "");
  opened back(ReadAll(out));
  ASSERT_EQ(back.result(), 0);
  pdf_document* doc = back.doc();
  EXPECT_EQ(
      Scripts(doc),
      "Alpha=var a = 10;;Delta=function check() { return this.getField('name').value.length > 0; } "
      "// visit 2;Gamma=app.alert('This document-level script is long enough to be kept in a "
      "compressed stream.');;");
  pdf_aaction page_aa(doc->GetPage(0)->GetDict("AA"));
  EXPECT_EQ(page_aa.GetAction(pdf_aaction::PageOpen).GetType(), pdf_action::GoTo);
  EXPECT_EQ(page_aa.GetAction(pdf_aaction::PageOpen).GetDest(doc).GetPageIndex(doc), 0);
  EXPECT_EQ(page_aa.ActionExist(pdf_aaction::ClosePage), 0);
  // PageOpen and OpenPage are two triggers with keys of their own, so adding the first has left
  // object 9 in its place.
  EXPECT_EQ(page_aa.GetAction(pdf_aaction::OpenPage).GetDict()->GetObjNum(), 9u);
  pdf_aaction doc_aa(doc->GetRoot()->GetDict("AA"));
  EXPECT_EQ(Str(doc_aa.GetAction(pdf_aaction::DocumentPrinted).GetDict()->GetString("N")),
            "FirstPage");
  pdf_interactive_form form(doc);
  ASSERT_EQ(form.CountFields(), 2);
  EXPECT_EQ(
      U8(form.GetField(0)->GetAdditionalAction().GetAction(pdf_aaction::Calculate).GetJavaScript()),
      "event.value = 1;");
  EXPECT_EQ(
      form.GetField(1)->GetControl(0)->GetAdditionalAction().ActionExist(pdf_aaction::GetFocus), 0);
  // The once shared dictionary now serves the group alone.
  EXPECT_EQ(form.GetField(1)->GetAdditionalAction().GetDict()->GetObjNum(), 17u);
  // The counterpart to the check before the save: with the name field gone to its own dictionary,
  // only the group still uses 17.
  EXPECT_EQ(pdf_aaction(Obj(doc, 17)).IsSharedAAction(&form, Obj(doc, 16)), 0);
  pdf_action uri(Obj(doc, 18));
  // The new Hide action comes first and the old follow-up 14 after it. The refused insertion has
  // left no trace.
  ASSERT_EQ(uri.GetSubActionsCount(), 2);
  pdf_action hide = uri.GetSubAction(0);
  EXPECT_EQ(hide.GetType(), pdf_action::Hide);
  EXPECT_EQ(pdf_action_fields(&hide).GetFieldsCount(), 2);
  EXPECT_EQ(uri.GetSubAction(1).GetDict()->GetObjNum(), 14u);
}

// One action of each kind edited through its setters, kept in a catalog
// array, saved incrementally, checked by qpdf and read back.
TEST(ActionSave, SettersOfEveryKindSurvive) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  std::string file = vxtest::ScratchDir() + "/actions-kinds.pdf";
  std::string out = vxtest::ScratchDir() + "/actions-kinds-incr.pdf";
  ASSERT_TRUE(vxtest::WriteFile(file, Doc("", {"<< /Type /OCG /Name (layer) >>"})));
  // Longer than the 64 characters that are kept as a string, so the script is saved as a stream.
  std::string long_js(300, 'j');
  {
    std::unique_ptr<pdf_parser> parser(new pdf_parser);
    ASSERT_EQ(parser->StartParse(file.c_str()), 0);
    pdf_document* doc = parser->GetDocument();
    pdf_array* list = new pdf_array;
    // The key is one of the test's own. It makes the actions reachable from the catalog and gives
    // them a fixed order in which to find them again.
    doc->GetRoot()->SetAt("VXActions", list);
    // The reference is built from the object number, so only actions created with the document can
    // be kept this way.
    auto keep = [&](const pdf_action& a) { list->AddReference(doc, a.GetDict()->GetObjNum()); };
    pdf_action gotor = pdf_action::CreateAction(doc, pdf_action::GoToR);
    gotor.SetFilePath(L"/trial/other file.pdf", 0);
    // The page lies in another file, so the destination is made without a document and carries the
    // plain page index 2.
    gotor.SetDest(pdf_dest::Create(nullptr, 2, PDFZOOM_FITPAGE));
    keep(gotor);
    pdf_action launch = pdf_action::CreateAction(doc, pdf_action::Launch);
    launch.SetWinParam(
        pdf_lwin_param(static_cast<pdf_dictionary*>(pdftest::Parse("<< /F (notes.txt) >>"))));
    keep(launch);
    pdf_action uri = pdf_action::CreateAction(doc, pdf_action::URI);
    uri.SetURI(vx_string("https://example.org/visit?id=7"));
    keep(uri);
    pdf_action js = pdf_action::CreateAction(doc, pdf_action::JavaScript);
    js.SetJavaScript(doc, vx_string(long_js.c_str(), (int)long_js.size()));
    keep(js);
    pdf_action rend = pdf_action::CreateAction(doc, pdf_action::Rendition);
    rend.InsertRendition(
        doc, static_cast<pdf_dictionary*>(pdftest::Parse("<< /S /MR /N (clip1) >>")), -1);
    // The first rendition became R itself; this second one turns R into a selector with two
    // entries.
    rend.InsertRendition(
        doc, static_cast<pdf_dictionary*>(pdftest::Parse("<< /S /MR /N (clip2) >>")), -1);
    // The annotation is parsed as a direct dictionary, and SetAnnot makes it an object of the
    // document before referring to it.
    rend.SetAnnot(doc, static_cast<pdf_dictionary*>(
                           pdftest::Parse("<< /Type /Annot /Subtype /Screen /Rect [0 0 1 1] >>")));
    rend.SetOperationType(2);
    keep(rend);
    pdf_action ocg = pdf_action::CreateAction(doc, pdf_action::SetOCGState);
    // An insertion into an action that has no State array is refused, so the array has to be there
    // first.
    ocg.GetDict()->SetAt("State", new pdf_array);
    vx_array_tmpl<void*> groups;
    groups.Add(Obj(doc, 4));
    ocg.InsertOCGStates(doc, 0, pdf_action::OFF, groups);
    keep(ocg);
    pdf_action submit = pdf_action::CreateAction(doc, pdf_action::SubmitForm);
    submit.SetFilePath(L"https://example.org/submit", 1);
    pdf_action_fields(&submit).InsertField(-1, new pdf_string(vx_string("visit.date")));
    // The follow-up is made with the document as well, so it is saved as an object of its own and
    // reached by reference.
    submit.InsertSubAction(0, doc, pdf_action::CreateAction(doc, pdf_action::ResetForm));
    keep(submit);
    pdf_creator creator(doc);
    ASSERT_TRUE(creator.Create(out.c_str(), PDFCREATE_INCREMENTAL));
  }
  EXPECT_EQ(QpdfProblems(out), "");
  opened back(ReadAll(out));
  ASSERT_EQ(back.result(), 0);
  pdf_document* doc = back.doc();
  pdf_array* list = doc->GetRoot()->GetArray("VXActions");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 7);
  // The places follow the order of the keep calls above; a new kind belongs at the end of both.
  pdf_action gotor(list->GetDict(0)), launch(list->GetDict(1)), uri(list->GetDict(2)),
      js(list->GetDict(3)), rend(list->GetDict(4)), ocg(list->GetDict(5)), submit(list->GetDict(6));
  EXPECT_EQ(U8(gotor.GetFilePath()), "/trial/other file.pdf");
  EXPECT_EQ(gotor.GetDest(doc).GetPageIndex(doc), 2);
  EXPECT_EQ(U8(launch.GetFilePath()), "notes.txt");
  EXPECT_EQ(Str(uri.GetURI(doc)), "https://example.org/visit?id=7");
  EXPECT_EQ(U8(js.GetJavaScript()), long_js);
  ASSERT_EQ(rend.CountRenditions(), 2);
  EXPECT_EQ(U8(rend.GetRendition(1).GetRenditionName()), "clip2");
  EXPECT_EQ(rend.GetAnnot()->GetString("Subtype"), "Screen");
  EXPECT_EQ(rend.GetOperationType(), 2);
  EXPECT_EQ(States(ocg), "OFF layer;");
  EXPECT_EQ(U8(submit.GetFilePath()), "https://example.org/submit");
  EXPECT_EQ(Targets(&submit), "visit.date,");
  EXPECT_EQ(submit.GetSubAction(0).GetType(), pdf_action::ResetForm);
}

// ------------------------------------------------------------------ real files

// Reads an action through every getter; 1 when the dictionary is an action.
int ReadEverything(pdf_document* doc, pdf_dictionary* dict, int* uris) {
  vx_string s = dict->GetString("S");
  // Type is optional in an action, so its absence counts as "Action". A dictionary that has an S
  // but another Type is something else and is skipped.
  if (s.IsEmpty() || dict->GetString("Type", "Action") != "Action") return 0;
  pdf_action a(dict);
  EXPECT_EQ(a.GetTypeName(), s);
  a.GetDest(doc);
  a.GetFilePath();
  a.GetWinParam();
  vx_string uri = a.GetURI(doc);
  if (a.GetType() == pdf_action::URI) {
    (*uris)++;
    EXPECT_FALSE(uri.IsEmpty());
  }
  a.GetJavaScript();
  // The count is taken once, and each place below it must then be readable: GetRendition stops the
  // program on a place that the count promised but the walk cannot find.
  for (int i = 0, c = a.CountRenditions(); i < c; i++) a.GetRendition(i);
  a.GetAnnot();
  a.GetOperationType();
  for (int i = 0, c = a.CountOCGStates(); i < c; i++) {
    pdf_action::OCGState st;
    vx_array_tmpl<void*> groups;
    EXPECT_EQ(a.GetOCGStates(i, st, groups), 1);
  }
  for (int i = 0, c = a.GetSubActionsCount(); i < c; i++) a.GetSubAction(i);
  vx_array_tmpl<pdf_dictionary*> chain;
  a.GetActionChain(chain);
  // The chain begins with the action itself, so it has at least one entry even without a
  // follow-up.
  EXPECT_GE(chain.GetSize(), 1);
  pdf_action_fields fields(&a);
  for (int i = 0, c = fields.GetFieldsCount(); i < c; i++) fields.GetField(i);
  return 1;
}

// Every action and additional-actions dictionary of the corpus read through
// every getter: nothing crashes, and what is read is consistent.
TEST(ActionCorpus, GettersOnEveryAction) {
  context_scope ctx;
  std::string list;
  vxtest::RunCommand(
      "find " + vxtest::ShellQuote(vxtest::CorpusDir() + "/sample-files") + " -name '*.pdf' | sort",
      &list);
  int actions = 0, uris = 0;
  // Splits the output of find into lines. When the last one has no line end, nl is set to the size
  // of the text, and the step to nl + 1 ends the loop.
  for (size_t pos = 0, nl; pos < list.size(); pos = nl + 1) {
    nl = list.find('\n', pos);
    if (nl == std::string::npos) nl = list.size();
    if (nl == pos) continue;
    opened f(ReadAll(list.substr(pos, nl - pos)));
    // Files that do not open are passed over, since this test is about actions and not about
    // opening.
    if (f.result() != 0) continue;
    pdf_document* doc = f.doc();
    for (uint32_t n = 1; n <= f.parser()->GetLastObjNum(); n++) {
      pdf_object* obj = doc->GetIndirectObject(n);
      // The type is checked before the dictionary is taken, so streams are left out.
      pdf_dictionary* dict = obj && obj->GetType() == PDFOBJ_DICTIONARY ? obj->GetDict() : nullptr;
      if (!dict) continue;
      // The object itself, its "A" and "OpenAction" entries, its additional
      // actions: direct action dictionaries are read as well.
      std::vector<pdf_dictionary*> candidates = {dict, dict->GetDict("A"),
                                                 dict->GetDict("OpenAction")};
      if (pdf_dictionary* aa_dict = dict->GetDict("AA")) {
        pdf_aaction aa(aa_dict);
        for (VX_POSITION p = aa.GetStartPosition(); p;) {
          pdf_aaction::AActionType t = pdf_aaction::NumberOfActions;
          candidates.push_back(aa.GetNextAction(p, t).GetDict());
        }
      }
      for (pdf_dictionary* c : candidates) {
        // An indirect action found through A, OpenAction or AA has a number of its own and comes
        // up in the outer loop anyway. Only the object itself and direct dictionaries, with number
        // 0, are read here, so no action is counted twice.
        if (c && (c == dict || c->GetObjNum() == 0)) actions += ReadEverything(doc, c, &uris);
      }
    }
  }
  // Guards against a pass with nothing tested, for example when the corpus folder is empty.
  EXPECT_GT(actions, 0);
  EXPECT_GT(uris, 0);
}

// ------------------------------------------------------------------ scripts against qpdf

// Just enough JSON for qpdf's output: objects, arrays, strings, numbers,
// literals.
struct json {
  // The kind tells which member is filled: s for strings and, as raw text, for numbers and
  // literals, a for arrays and o for objects. A fresh value is a null.
  enum kind : int { NUL, BOOL, NUM, STR, ARR, OBJ } k = NUL;
  std::string s;
  std::vector<json> a;
  std::vector<std::pair<std::string, json>> o;
  // Gives null when the key is absent and also when the value is no object, as its list is then
  // empty. The pointer leads into the tree and is good only while the tree lives unchanged.
  const json* get(const std::string& key) const {
    for (auto& kv : o)
      if (kv.first == key) return &kv.second;
    return nullptr;
  }
};

// Reads by moving one position through a text that it refers to but does not copy, so the text
// must outlive the reader. Each function starts at the current position and leaves it just behind
// what it has read.
struct json_reader {
  const std::string& t;
  size_t p = 0;
  explicit json_reader(const std::string& text) : t(text) {}
  void ws() {
    while (p < t.size() && isspace((unsigned char)t[p])) p++;
  }
  // Expects the position to be on the opening quote and leaves it behind the closing one.
  std::string str() {
    std::string out;
    p++;  // opening quote
    while (p < t.size() && t[p] != '"') {
      char c = t[p++];
      if (c != '\\') {
        out += c;
        continue;
      }
      char e = t[p++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          unsigned v = std::stoul(t.substr(p, 4), nullptr, 16);
          p += 4;
          if (v >= 0xD800 && v < 0xDC00 && t.compare(p, 2, "\\u") == 0) {
            unsigned lo = std::stoul(t.substr(p + 2, 4), nullptr, 16);
            p += 6;
            v = 0x10000 + ((v - 0xD800) << 10) + (lo - 0xDC00);
          }
          vx_wstring w((wchar_t)v, 1);
          out += Str(w.UTF8Encode());
          break;
        }
        // Covers the escapes that stand for themselves: the quote, the backslash and the slash.
        default:
          out += e;
      }
    }
    p++;
    return out;
  }
  json value(int depth = 0) {
    json v;
    ws();
    if (p >= t.size() || depth > 200) return v;
    char c = t[p];
    if (c == '{') {
      v.k = json::OBJ;
      p++;
      // A comma is simply stepped over, and white space is skipped again after each step, so the
      // loop ends on the closing brace or at the end of the text.
      for (ws(); p < t.size() && t[p] != '}'; ws()) {
        if (t[p] == ',') {
          p++;
          continue;
        }
        std::string key = str();
        ws();
        p++;  // colon
        v.o.push_back({key, value(depth + 1)});
      }
      p++;
    } else if (c == '[') {
      v.k = json::ARR;
      p++;
      for (ws(); p < t.size() && t[p] != ']'; ws()) {
        if (t[p] == ',') {
          p++;
          continue;
        }
        v.a.push_back(value(depth + 1));
      }
      p++;
    } else if (c == '"') {
      v.k = json::STR;
      v.s = str();
    } else {
      // A bare word runs up to the next separator, bracket or white space.
      size_t e = p;
      while (e < t.size() && !strchr(",]} \n\r\t", t[e])) e++;
      v.s = t.substr(p, e - p);
      // What is neither null nor a boolean is taken as a number and kept as text, since the
      // comparison needs no numeric values.
      v.k = v.s == "null" ? json::NUL : (v.s == "true" || v.s == "false") ? json::BOOL : json::NUM;
      p = e;
    }
    return v;
  }
};

// qpdf's view of a file's document scripts, as "name=script;" entries.
struct qpdf_scripts {
  // Points into the tree that the caller has parsed, so that tree must stay alive during the walk.
  const json* objects = nullptr;
  std::string path;
  std::string result;

  // qpdf writes a reference as a string such as "12 0 R" and lists the object under "obj:12 0 R".
  // The shortest reference, "1 0 R", has five characters. Other values pass through unchanged, and
  // an object that is not listed gives null. One step is taken, with no further following.
  const json* Resolve(const json* v) const {
    if (!v || v->k != json::STR || v->s.size() < 5 || v->s.compare(v->s.size() - 2, 2, " R") != 0)
      return v;
    const json* o = objects->get("obj:" + v->s);
    if (!o) return nullptr;
    // An ordinary object is listed with a value, a stream with a stream member that holds its
    // dictionary.
    if (const json* val = o->get("value")) return val;
    return o->get("stream");
  }
  // Text of a qpdf string ("u:" text, "b:" hex bytes decoded as PDF text).
  static std::string Text(const json* v) {
    if (!v || v->k != json::STR) return "";
    if (v->s.compare(0, 2, "u:") == 0) return v->s.substr(2);
    if (v->s.compare(0, 2, "b:") == 0) {
      std::string bytes;
      // Two hex digits make one byte, so "b:feff0041" gives FE FF 00 41, which PDF text rules read
      // as the letter A.
      for (size_t i = 2; i + 1 < v->s.size(); i += 2)
        bytes += (char)std::stoi(v->s.substr(i, 2), nullptr, 16);
      return Str(PDF_DecodeText(vx_string(bytes.data(), (int)bytes.size())).UTF8Encode());
    }
    return v->s;
  }
  std::string Script(const json* action) const {
    // The same word that Scripts() writes for a null action, so the two sides agree on broken
    // entries as well.
    if (!action || action->k != json::OBJ) return "null";
    const json* js = action->get("/JS");
    const json* target = Resolve(js);
    // A dict member marks a stream. A stream is always an indirect object, so js itself is still
    // the reference, and the part before the first space is its number: "12 0 R" gives 12.
    if (target && target->get("dict")) {
      std::string data;
      std::string num = js->s.substr(0, js->s.find(' '));
      // The JSON does not supply the script here, so qpdf is run again for the decoded bytes of
      // this one object.
      vxtest::RunCommand("qpdf --show-object=" + num + " --filtered-stream-data " +
                             vxtest::ShellQuote(path) + " 2>/dev/null",
                         &data);
      return Str(PDF_DecodeText(vx_string(data.data(), (int)data.size())).UTF8Encode());
    }
    return Text(target);
  }
  // Follows the name tree down to its leaves, from left to right, which gives the scripts in name
  // order. The depth limit ends the walk when a damaged tree contains itself.
  void Walk(const json* node, int depth) {
    node = Resolve(node);
    if (!node || node->k != json::OBJ || depth > 32) return;
    if (const json* names = Resolve(node->get("/Names"))) {
      // A leaf lists names and values in turn, so the step is two. A last name without a value is
      // left out.
      for (size_t i = 0; i + 1 < names->a.size(); i += 2)
        result += Text(&names->a[i]) + "=" + Script(Resolve(&names->a[i + 1])) + ";";
      return;
    }
    if (const json* kids = Resolve(node->get("/Kids")))
      for (auto& k : kids->a) Walk(&k, depth + 1);
  }
};

bool QpdfScripts(const std::string& path, std::string* scripts) {
  std::string out;
  // A non-zero exit alone is no failure, since qpdf also ends that way after mere warnings. Only
  // when it printed nothing as well is the file given up.
  if (vxtest::RunCommand("qpdf --json --json-key=qpdf " + vxtest::ShellQuote(path) + " 2>/dev/null",
                         &out) != 0 &&
      out.empty())
    return false;
  json_reader reader(out);
  json top = reader.value();
  const json* q = top.get("qpdf");
  // The qpdf member is an array with a header first and the objects second, so fewer than two
  // entries leave nothing to walk.
  if (!q || q->a.size() < 2) return false;
  qpdf_scripts walk;
  walk.objects = &q->a[1];
  walk.path = path;
  const json* trailer = walk.objects->get("trailer");
  const json* root = trailer ? walk.Resolve(trailer->get("value")->get("/Root")) : nullptr;
  const json* names = root ? walk.Resolve(root->get("/Names")) : nullptr;
  // A file without a name dictionary is still a success, with an empty text. The library must then
  // find no scripts either.
  if (names) walk.Walk(names->get("/JavaScript"), 0);
  *scripts = walk.result;
  return true;
}

TEST(DocScripts, AgreeWithQpdf) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  // The fixture comes first, so at least one file with known scripts is compared whatever the
  // corpus holds.
  std::vector<std::string> files = {Fixture("docjs.pdf")};
  std::string list;
  vxtest::RunCommand(
      "find " + vxtest::ShellQuote(vxtest::CorpusDir() + "/sample-files") + " -name '*.pdf' | sort",
      &list);
  for (size_t pos = 0, nl; pos < list.size(); pos = nl + 1) {
    nl = list.find('\n', pos);
    if (nl == std::string::npos) nl = list.size();
    if (nl > pos) files.push_back(list.substr(pos, nl - pos));
  }
  int compared = 0;
  for (const std::string& path : files) {
    opened f(ReadAll(path));
    if (f.result() != 0) continue;  // password-protected files
    std::string expect;
    // Files that qpdf cannot describe are passed over and not counted.
    if (!QpdfScripts(path, &expect)) continue;
    EXPECT_EQ(Scripts(f.doc()), expect) << path;
    compared++;
  }
  // With so many reasons to skip a file, this makes sure that enough were really compared.
  EXPECT_GT(compared, 10);
}

}  // namespace
