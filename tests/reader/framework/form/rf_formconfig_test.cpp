// The embedded form configuration: what qpdf and xmllint see of a saved
// one, which embedded file is the configuration, merging, the dictionary
// JSON, and hostile or broken input that yields no configuration.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../document/docmodel_fixture.h"
#include "framework/form/rf_formconfig.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_stream.h"

namespace {

using docfix::open_doc;
using docfix::W;

std::string Sh(const std::string& s) { return vxtest::ShellQuote(s); }

// A Filespec dictionary named `name` over the embedded stream object `num`.
std::string FileEntry(const std::string& name, int num) {
  return "<< /Type /Filespec /F (" + name + ") /UF (" + name + ") /EF << /F " +
         std::to_string(num) + " 0 R >> >>";
}

std::string Stream(const std::string& data, const std::string& extra = "") {
  return "<< /Type /EmbeddedFile /Length " + std::to_string(data.size()) + " " + extra +
         " >>\nstream\n" + data + "\nendstream";
}

std::string Xml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>" + body + "</config>\n";
}

// The XML text of a configuration.
std::string Text(CRF_FormConfig* config) {
  std::unique_ptr<vxi_stream_writer> out(vxi_stream_writer::CreateMemoryStreamWriter());
  if (!config || !config->SaveStream(out.get())) return "";
  return std::string((const char*)out->GetBuffer(), out->GetSize());
}

std::vector<std::string> Words(vxi_xml2_node* dict) {
  std::vector<std::string> words;
  if (!dict) return words;
  CRF_FCDict d(dict);
  for (int i = 0; i < d.CountSubDicts(); i++)
    words.push_back(CRF_FCDict(d.GetSubDict(i)).GetName_UTF8().c_str());
  return words;
}

std::string U8(const vx_wstring& w) { return w.UTF8Encode().c_str(); }

CRF_FormConfig* FromText(const std::string& text) {
  std::unique_ptr<vxi_stream_reader> in(vxi_stream_reader::CreateMemoryStreamReader(
      (unsigned char*)text.data(), (unsigned long)text.size(), 0));
  return CRF_FormConfig::LoadStream(in.get());
}

TEST(FormConfig, SavedIncrementallyAsAttachmentToolsAgree) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("xmllint");
  VX_REQUIRE_TOOL("cmp");
  std::string path = docfix::WriteDoc("config_save.pdf", {""}, {});
  std::string before;
  ASSERT_TRUE(vxtest::ReadFile(path, &before));
  std::string xml;
  {
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    std::unique_ptr<CRF_FormConfig> config(CRF_FormConfig::Create());
    EXPECT_TRUE(config->IsModified());
    // Two levels: visits, then their days.
    CRF_FCDict visits(config->AddDict(L"visits"));
    CRF_FCDict v1(visits.AddSubDict(L"Visit 1"));
    v1.AddSubDict(L"Day 1");
    v1.AddSubDict_UTF8("Tag 2 \xC3\xA9");
    visits.AddSubDict(L"Visit 2");
    CRF_FCDict(config->AddDict(L"units")).AddSubDict(L"mg");
    CRF_FCField field(config->AddField(L"vitals.weight"));
    field.SetExportName(L"WEIGHT <kg> & \"net\"");
    field.SetAutoFill(L"@currentDate");
    field.SetOptions(L"units");
    field.SetFillUrl(L"https://example.org/options?a=1&b=2");
    field.SetECS(L"ecs\x01text");
    // An imported configuration replaces "units" and adds a field.
    std::unique_ptr<CRF_FormConfig> other(CRF_FormConfig::Create());
    CRF_FCDict units(other->AddDict(L"units"));
    units.AddSubDict(L"g");
    units.AddSubDict(L"kg");
    CRF_FCField(other->AddField(L"vitals.height")).SetExportName(L"HEIGHT");
    ASSERT_EQ(1, config->Import(other.get(), nullptr));

    ASSERT_EQ(1, config->SaveToDocument(d.doc->GetPDFDocument()));
    EXPECT_FALSE(config->IsModified());
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
    xml = Text(config.get());
  }
  // An incremental update: the old file is the new one's start.
  ASSERT_TRUE(vxtest::WriteFile(path + ".before", before));
  EXPECT_EQ(0, vxtest::RunCommand("cmp -n " + std::to_string(before.size()) + " " + Sh(path) + " " +
                                  Sh(path + ".before")));
  EXPECT_EQ("", pdfopen::QpdfProblems(path));
  std::string list;
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --list-attachments " + Sh(path), &list));
  EXPECT_NE(std::string::npos, list.find("__tabrix_config__.xml")) << list;
  std::string shown;
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --show-attachment=__tabrix_config__.xml " + Sh(path) +
                                      " | xmllint --noout - 2>&1",
                                  &shown));
  EXPECT_EQ("", shown);
  // What xmllint reads is what we wrote: the field names and one attribute.
  std::string names;
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --show-attachment=__tabrix_config__.xml " + Sh(path) +
                                      " | xmllint --xpath '//field/@name' -",
                                  &names));
  EXPECT_EQ(" name=\"vitals.weight\"\n name=\"vitals.height\"\n", names);
  std::string exportName;
  ASSERT_EQ(0,
            vxtest::RunCommand(
                "qpdf --show-attachment=__tabrix_config__.xml " + Sh(path) +
                    " | xmllint --xpath 'string(//field[@name=\"vitals.weight\"]/@exportName)' -",
                &exportName));
  EXPECT_EQ("WEIGHT <kg> & \"net\"\n", exportName);

  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  std::unique_ptr<CRF_FormConfig> loaded(CRF_FormConfig::LoadFromDocument(d.doc->GetPDFDocument()));
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(loaded->IsModified());
  EXPECT_EQ(xml, Text(loaded.get()));
  EXPECT_EQ((std::vector<std::string>{"Visit 1", "Visit 2"}), Words(loaded->GetDict(L"visits")));
  EXPECT_EQ((std::vector<std::string>{"Day 1", "Tag 2 \xC3\xA9"}),
            Words(CRF_FCDict(loaded->GetDict(L"visits")).GetSubDict(0)));
  EXPECT_EQ((std::vector<std::string>{"g", "kg"}), Words(loaded->GetDict(L"units")));
  CRF_FCField field(loaded->GetField(L"vitals.weight"));
  EXPECT_EQ("vitals.weight", U8(field.GetName()));
  EXPECT_EQ("WEIGHT <kg> & \"net\"", U8(field.GetExportName()));
  EXPECT_EQ("@currentDate", U8(field.GetAutoFill()));
  EXPECT_EQ("units", U8(field.GetOptions()));
  EXPECT_EQ("https://example.org/options?a=1&b=2", U8(field.GetFillUrl()));
  // The control character is dropped on the way into the XML.
  EXPECT_EQ("ecstext", U8(field.GetECS()));
  EXPECT_EQ("HEIGHT", U8(CRF_FCField(loaded->GetField(L"vitals.height")).GetExportName()));
  EXPECT_EQ("", U8(CRF_FCField(loaded->GetField(L"nothing")).GetExportName()));
}

// Which embedded file is the configuration, and what saving replaces.
TEST(FormConfig, WhichEmbeddedFileIsTheConfiguration) {
  const std::string a = Xml("<dict name=\"first\"/>");
  const std::string b = Xml("<dict name=\"second\"/>");
  const struct {
    const char* what;
    std::vector<std::string> bodies;  // objects 4 on
    std::string names;                // the EmbeddedFiles Names array
    const char* dict;                 // the dictionary the configuration holds; null: none
  } cases[] = {
      {"two of that name: the first in tree order",
       {FileEntry("__tabrix_config__.xml", 5), Stream(a), FileEntry("__tabrix_config__.xml", 7),
        Stream(b)},
       "(k1) 4 0 R (k2) 6 0 R",
       "first"},
      {"another letter case is not it",
       {FileEntry("__TABRIX_CONFIG__.XML", 5), Stream(a)},
       "(k1) 4 0 R",
       nullptr},
      {"another name first, then the configuration",
       {FileEntry("notes.xml", 5), Stream(a), FileEntry("__tabrix_config__.xml", 7), Stream(b)},
       "(a) 4 0 R (b) 6 0 R",
       "second"},
      {"no stream", {"<< /Type /Filespec /UF (__tabrix_config__.xml) >>"}, "(k) 4 0 R", nullptr},
      {"not XML",
       {FileEntry("__tabrix_config__.xml", 5), Stream("{\"json\": 1}")},
       "(k) 4 0 R",
       nullptr},
      {"a root but no config root still loads",
       {FileEntry("__tabrix_config__.xml", 5), Stream("<other><dict name=\"x\"/></other>")},
       "(k) 4 0 R",
       "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path =
        docfix::WriteDoc("config_which.pdf", {""}, c.bodies,
                         "/Names << /EmbeddedFiles << /Names [" + c.names + "] >> >>");
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    std::unique_ptr<CRF_FormConfig> config(
        CRF_FormConfig::LoadFromDocument(d.doc->GetPDFDocument()));
    if (!c.dict) {
      EXPECT_EQ(nullptr, config);
      continue;
    }
    ASSERT_NE(nullptr, config);
    EXPECT_NE(nullptr, config->GetDict(vx_wstring::FromUTF8(c.dict).c_str()));
  }

  // Saving goes into the first one again; the second keeps its data.
  std::string path =
      docfix::WriteDoc("config_twice.pdf", {""},
                       {FileEntry("__tabrix_config__.xml", 5), Stream(a),
                        FileEntry("__tabrix_config__.xml", 7), Stream(b)},
                       "/Names << /EmbeddedFiles << /Names [(k1) 4 0 R (k2) 6 0 R] >> >>");
  {
    open_doc d(path);
    std::unique_ptr<CRF_FormConfig> config(
        CRF_FormConfig::LoadFromDocument(d.doc->GetPDFDocument()));
    ASSERT_NE(nullptr, config);
    config->AddDict(L"added");
    ASSERT_EQ(1, config->SaveToDocument(d.doc->GetPDFDocument()));
    ASSERT_TRUE(d.doc->Save(nullptr, 0));
  }
  EXPECT_EQ("", pdfopen::QpdfProblems(path));
  std::string k2;
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --show-attachment=k2 " + Sh(path), &k2));
  EXPECT_EQ(b, k2);
  std::string k1;
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --show-attachment=k1 " + Sh(path), &k1));
  EXPECT_NE(std::string::npos, k1.find("<dict name=\"added\"/>")) << k1;
  EXPECT_NE(std::string::npos, k1.find("<dict name=\"first\"/>")) << k1;
}

TEST(FormConfig, NamesDictionariesAndFields) {
  // Later elements of a name win on load; the earlier stay in the XML.
  std::unique_ptr<CRF_FormConfig> config(
      FromText(Xml("<dict name=\"d\"><word name=\"old\"/></dict><dict name=\"d\"><word "
                   "name=\"new\"/></dict><dict/><dict name=\"\"/>"
                   "<fields><field name=\"f\" exportName=\"1\"/><field name=\"f\" "
                   "exportName=\"2\"/><field exportName=\"nameless\"/></fields>"
                   "<fields><field name=\"ignored\"/></fields>")));
  ASSERT_NE(nullptr, config);
  EXPECT_EQ((std::vector<std::string>{"new"}), Words(config->GetDict(L"d")));
  EXPECT_EQ("2", U8(CRF_FCField(config->GetField(L"f")).GetExportName()));
  EXPECT_EQ(nullptr, config->GetField(L"ignored"));
  vx_objectarray_tmpl<vx_wstring> names;
  config->GetAllDictNames(names);
  EXPECT_EQ(1, names.GetSize());
  names.RemoveAll();
  config->GetAllFieldNames(names);
  EXPECT_EQ(1, names.GetSize());

  // AddDict with a name that exists: the new element answers, also after
  // a save and a reload.
  vxi_xml2_node* again = config->AddDict(L"d");
  CRF_FCDict(again).AddSubDict(L"newest");
  EXPECT_EQ(again, config->GetDict(L"d"));
  std::unique_ptr<CRF_FormConfig> reloaded(FromText(Text(config.get())));
  ASSERT_NE(nullptr, reloaded);
  EXPECT_EQ((std::vector<std::string>{"newest"}), Words(reloaded->GetDict(L"d")));

  // Removing a field takes it from the XML and the names.
  config->RemoveField(L"f");
  EXPECT_EQ(nullptr, config->GetField(L"f"));
  EXPECT_EQ(std::string::npos, Text(config.get()).find("exportName=\"2\""));
  names.RemoveAll();
  config->GetAllFieldNames(names);
  EXPECT_EQ(0, names.GetSize());
  config->RemoveDict(L"d");
  EXPECT_EQ(nullptr, config->GetDict(L"d"));

  // Without "fields" the dictionaries load; AddField makes it.
  std::unique_ptr<CRF_FormConfig> bare(FromText(Xml("<dict name=\"only\"/>")));
  ASSERT_NE(nullptr, bare);
  EXPECT_NE(nullptr, bare->GetDict(L"only"));
  EXPECT_FALSE(bare->IsModified());
  ASSERT_NE(nullptr, bare->AddField(L"new"));
  EXPECT_TRUE(bare->IsModified());
  EXPECT_NE(std::string::npos, Text(bare.get()).find("<fields>"));

  // Empty names come from files: they find and change nothing.
  EXPECT_EQ(nullptr, config->AddDict(L""));
  EXPECT_EQ(nullptr, config->AddDict(nullptr));
  EXPECT_EQ(nullptr, config->GetDict(L""));
  EXPECT_EQ(nullptr, config->AddField(L""));
  EXPECT_EQ(nullptr, config->GetField(nullptr));
  config->RemoveDict(L"");
  config->RemoveField(nullptr);
  CRF_FCField none(nullptr);
  none.SetECS(L"x");
  EXPECT_EQ("", U8(none.GetECS()));
}

TEST(FormConfig, ImportReplacesWholeDictionaries) {
  std::unique_ptr<CRF_FormConfig> mine(
      FromText(Xml("<dict name=\"D\"><word name=\"W3\"/></dict><dict name=\"keep\"/>"
                   "<fields><field name=\"f\" options=\"D\"/><field name=\"g\"/></fields>")));
  std::unique_ptr<CRF_FormConfig> theirs(
      FromText(Xml("<dict name=\"D\"><word name=\"W1\"/><word name=\"W2\"/></dict>"
                   "<fields><field name=\"f\" options=\"E\"/></fields>")));
  ASSERT_NE(nullptr, mine);
  ASSERT_NE(nullptr, theirs);
  ASSERT_EQ(1, mine->Import(theirs.get(), nullptr));
  EXPECT_EQ((std::vector<std::string>{"W1", "W2"}), Words(mine->GetDict(L"D")));
  EXPECT_NE(nullptr, mine->GetDict(L"keep"));
  EXPECT_EQ("E", U8(CRF_FCField(mine->GetField(L"f")).GetOptions()));
  EXPECT_NE(nullptr, mine->GetField(L"g"));
  // One element per name is left in the XML.
  std::string text = Text(mine.get());
  EXPECT_EQ(std::string::npos, text.find("W3"));
  EXPECT_EQ(text.find("<field name=\"f\""), text.rfind("<field name=\"f\""));
  // The copies are independent of the source.
  theirs.reset();
  EXPECT_EQ((std::vector<std::string>{"W1", "W2"}), Words(mine->GetDict(L"D")));
  // Into a configuration without fields, "fields" is made.
  std::unique_ptr<CRF_FormConfig> empty(FromText(Xml("")));
  std::unique_ptr<CRF_FormConfig> src(FromText(Xml("<fields><field name=\"x\"/></fields>")));
  ASSERT_EQ(1, empty->Import(src.get(), nullptr));
  EXPECT_NE(nullptr, empty->GetField(L"x"));
}

TEST(DictConfig, JsonRows) {
  const struct {
    const char* what;
    const char* json;
    int length;  // -2: the text's own length
    bool ok;
    const char* dicts;  // "name:w1,w2;name2:..." in name order
  } cases[] = {
      {"items without name or text are skipped",
       "[{\"item\":\"A\",\"name\":\"D\"},{\"item\":\"\",\"name\":\"D\"},{\"item\":\"B\"},"
       "{\"item\":\"C\",\"name\":\"D\"}]",
       -1, true, "D:A,C"},
      {"duplicates stay, order kept, two dictionaries",
       "[{\"item\":\"x\",\"name\":\"E\"},{\"item\":\"y\",\"name\":\"F\"},{\"item\":\"x\","
       "\"name\":\"E\"}]",
       -2, true, "E:x,x;F:y"},
      {"comments allowed", "// from the server\n[{\"item\":\"a\",\"name\":\"D\"}]", -1, true,
       "D:a"},
      {"non-text members are no words",
       "[{\"item\":3,\"name\":\"D\"},{\"item\":\"a\",\"name\":[1]},{\"item\":{},\"name\":\"D\"},"
       "null,5,\"s\",{\"item\":\"ok\",\"name\":\"D\"}]",
       -1, true, "D:ok"},
      {"UTF-8 texts", "[{\"item\":\"\xC3\xA9t\xC3\xA9\",\"name\":\"\xE6\x97\xA5\"}]", -1, true,
       "\xE6\x97\xA5:\xC3\xA9t\xC3\xA9"},
      {"a root object is refused", "{\"dictionary_list\":[]}", -1, false, ""},
      {"broken text", "[{\"item\":", -1, false, ""},
      {"empty array", "[]", -1, true, ""},
      {"length 0", "[]", 0, false, ""},
      {"length cuts the text", "[{\"item\":\"a\",\"name\":\"D\"}]garbage", 27, true, "D:a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int length = c.length == -2 ? (int)strlen(c.json) : c.length;
    std::unique_ptr<CRF_DictConfig> config(CRF_DictConfig::CreateFromJson(c.json, length));
    ASSERT_NE(nullptr, config);
    std::unique_ptr<CRF_DictConfig> again(CRF_DictConfig::Create());
    EXPECT_EQ(c.ok, again->LoadFromJson(c.json, length));
    vx_objectarray_tmpl<vx_wstring> names;
    config->GetAllDictNames(names);
    std::vector<std::string> sorted;
    for (int i = 0; i < names.GetSize(); i++) sorted.push_back(U8(names[i]));
    std::sort(sorted.begin(), sorted.end());
    std::string got;
    for (const std::string& name : sorted) {
      if (!got.empty()) got += ";";
      got += name + ":";
      CRF_DCDict* dict = config->GetDict(vx_wstring::FromUTF8(name.c_str()).c_str());
      ASSERT_NE(nullptr, dict);
      EXPECT_EQ(name, U8(dict->m_wsName));
      for (int i = 0; i < dict->m_Words.GetSize(); i++)
        got += (i ? "," : "") + U8(dict->m_Words[i]);
    }
    EXPECT_EQ(c.dicts, got);
  }
  std::unique_ptr<CRF_DictConfig> config(CRF_DictConfig::Create());
  EXPECT_FALSE(config->LoadFromJson(nullptr, -1));
  // Loads add to what is there.
  ASSERT_TRUE(config->LoadFromJson("[{\"item\":\"a\",\"name\":\"D\"}]", -1));
  ASSERT_TRUE(config->LoadFromJson("[{\"item\":\"b\",\"name\":\"D\"}]", -1));
  EXPECT_EQ(2, config->GetDict(L"D")->m_Words.GetSize());
  EXPECT_EQ(config->GetDict(L"D"), config->AddDict(L"D"));
  EXPECT_EQ(nullptr, config->AddDict(L""));
  EXPECT_EQ(nullptr, config->GetDict(nullptr));
  config->RemoveDict(L"");
  config->RemoveDict(L"D");
  EXPECT_EQ(nullptr, config->GetDict(L"D"));
}

// A save that cannot list the file adds nothing and keeps the flag.
TEST(FormConfig, FailedSaveAddsNothing) {
  // A name tree whose Kids lead nowhere takes no new name.
  std::string path = docfix::WriteDoc("config_kids.pdf", {""}, {"<< /Kids [(leaf)] >>"},
                                      "/Names << /EmbeddedFiles 4 0 R >>");
  open_doc d(path);
  ASSERT_NE(d.doc, nullptr);
  pdf_document* doc = d.doc->GetPDFDocument();
  uint32_t lastBefore = doc->GetLastObjNum();
  std::unique_ptr<CRF_FormConfig> config(CRF_FormConfig::Create());
  config->AddDict(L"d");
  EXPECT_EQ(0, config->SaveToDocument(doc));
  EXPECT_TRUE(config->IsModified());
  // The objects made for the attempt are gone again.
  for (uint32_t num = lastBefore + 1; num <= doc->GetLastObjNum(); num++)
    EXPECT_EQ(nullptr, doc->GetIndirectObject(num)) << num;
  EXPECT_EQ(nullptr, CRF_FormConfig::LoadFromDocument(doc));
  EXPECT_EQ(0, config->SaveToDocument(nullptr));
}

// Blanks deflated by zlib, `mib` MiB of them, fed a MiB at a time so that
// the bomb never sits in memory whole.
std::string DeflatedBlanks(int mib) {
  std::string chunk(1u << 20, ' ');
  std::string out;
  z_stream z = {};
  if (deflateInit(&z, 1) != Z_OK) return out;
  std::vector<unsigned char> buf(1u << 16);
  for (int i = 0; i <= mib; i++) {
    z.next_in = (Bytef*)chunk.data();
    z.avail_in = i < mib ? (uInt)chunk.size() : 0;
    int flush = i < mib ? Z_NO_FLUSH : Z_FINISH;
    do {
      z.next_out = buf.data();
      z.avail_out = (uInt)buf.size();
      deflate(&z, flush);
      out.append((const char*)buf.data(), buf.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

// Outside input that must give no configuration, at no more cost than a
// sound reference run in the same child, so that a loaded machine or a
// sanitized build slows both alike. The XML cases are held to a sound
// configuration of 8,000 fields (about 1 MB); the bomb, whose cost is
// inflating up to the size limit and so bound by memory speed, to zlib
// inflating as many blanks as the limit allows.
TEST(FormConfig, HostileEmbeddedXmlGivesNothingPromptly) {
  std::string fields;
  for (int i = 0; i < 8000; i++)
    fields += "<field name=\"visit" + std::to_string(i) + ".weight\" export_name=\"WEIGHT_" +
              std::to_string(i) + "\" auto_fill=\"@currentDate\" options=\"units\"/>";
  std::string soundPath = docfix::WriteDoc(
      "config_sound.pdf", {""},
      {FileEntry("__tabrix_config__.xml", 5),
       Stream(Xml("<dict name=\"d\"><word name=\"w\"/></dict><fields>" + fields + "</fields>"))},
      "/Names << /EmbeddedFiles << /Names [(k) 4 0 R] >> >>");
  open_doc sound(soundPath);
  ASSERT_NE(sound.doc, nullptr);
  std::function<int()> loadSound = [&] {
    std::unique_ptr<CRF_FormConfig> config(
        CRF_FormConfig::LoadFromDocument(sound.doc->GetPDFDocument()));
    return config && config->GetField(L"visit7999.weight") ? 0 : 1;
  };
  // Inflating exactly the limit's worth of blanks, with zlib alone.
  std::string atLimit = DeflatedBlanks(RF_FORMCONFIG_MAX_BYTES >> 20);
  std::function<int()> inflateLimit = [&] {
    std::vector<unsigned char> out(RF_FORMCONFIG_MAX_BYTES);
    uLongf size = (uLongf)out.size();
    int rc = uncompress(out.data(), &size, (const Bytef*)atLimit.data(), (uLong)atLimit.size());
    return rc == Z_OK && size == out.size() && out[size - 1] == ' ' ? 0 : 1;
  };

  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE config [\n<!ENTITY l0 \"lol\">\n";
  for (int i = 1; i <= 9; i++)
    laughs += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
      std::string r;
      for (int k = 0; k < 10; k++) r += "&l" + std::to_string(i - 1) + ";";
      return r;
    }() + "\">\n";
  laughs += "]>\n<config><dict name=\"&l9;\"><word name=\"&l9;\"/></dict></config>\n";
  // Eight times the limit of blanks: a decoder that went on past the limit
  // would cost eight times the reference.
  std::string bomb = DeflatedBlanks(8 * (RF_FORMCONFIG_MAX_BYTES >> 20));
  ASSERT_FALSE(bomb.empty());
  std::string utf16 = "\xFF\xFE";
  for (char ch : std::string("<config><dict name=\"d\"/></config>")) {
    utf16 += ch;
    utf16 += '\0';
  }
  // The most each may cost, in runs of its reference: the XML cases take
  // next to nothing; stopping at the limit costs about what zlib takes for
  // as much (our decoder grows its buffer as it goes).
  const struct {
    const char* what;
    std::string stream;
    const std::function<int()>& reference;
    const char* referenceName;
    double maxTimesReference;
  } cases[] = {
      {"billion laughs", Stream(laughs), loadSound, "the sound configuration", 1},
      {"decodes above the limit", Stream(bomb, "/Filter /FlateDecode"), inflateLimit,
       "zlib inflating the limit", 4},
      {"UTF-16 text", Stream(utf16), loadSound, "the sound configuration", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = docfix::WriteDoc("config_hostile.pdf", {""},
                                        {FileEntry("__tabrix_config__.xml", 5), c.stream},
                                        "/Names << /EmbeddedFiles << /Names [(k) 4 0 R] >> >>");
    open_doc d(path);
    ASSERT_NE(d.doc, nullptr);
    vxtest::cost_ratio run = vxtest::RunAgainstReference(c.reference, [&] {
      std::unique_ptr<CRF_FormConfig> config(
          CRF_FormConfig::LoadFromDocument(d.doc->GetPDFDocument()));
      return config ? 1 : 0;
    });
    ASSERT_GE(run.code, 0) << "the child did not exit";
    EXPECT_TRUE(run.reference_ok) << "the reference runs";
    EXPECT_EQ(0, run.code) << "no configuration";
    printf("[ figures  ] %s: %.3f s, %.2f times %s's %.3f s\n", c.what, run.work, run.Ratio(),
           c.referenceName, run.reference);
    EXPECT_LE(run.Ratio(), c.maxTimesReference);
  }
}

// Loading costs in step with the fields: 20,000 take about ten times what
// 2,000 take. Finding each field by its position among its siblings from
// the first one made it grow with the square (20,000 fields took seconds).
TEST(FormConfig, LoadingCostGrowsInStepWithTheFields) {
  auto configDoc = [](const char* file, int n) {
    std::string fields;
    for (int i = 0; i < n; i++)
      fields +=
          "<field name=\"f" + std::to_string(i) + "\" export_name=\"E" + std::to_string(i) + "\"/>";
    return docfix::WriteDoc(
        file, {""},
        {FileEntry("__tabrix_config__.xml", 5),
         Stream(Xml("<dict name=\"d\"><word name=\"w\"/></dict><fields>" + fields + "</fields>"))},
        "/Names << /EmbeddedFiles << /Names [(k) 4 0 R] >> >>");
  };
  open_doc small(configDoc("config_2k.pdf", 2000));
  open_doc big(configDoc("config_20k.pdf", 20000));
  ASSERT_NE(small.doc, nullptr);
  ASSERT_NE(big.doc, nullptr);
  auto load = [](open_doc& d, const wchar_t* last) {
    std::unique_ptr<CRF_FormConfig> config(
        CRF_FormConfig::LoadFromDocument(d.doc->GetPDFDocument()));
    return config && config->GetField(last) && config->GetDict(L"d") ? 0 : 1;
  };
  vxtest::cost_ratio run = vxtest::RunAgainstReference([&] { return load(small, L"f1999"); },
                                                       [&] { return load(big, L"f19999"); });
  ASSERT_GE(run.code, 0) << "the child did not exit";
  EXPECT_TRUE(run.reference_ok);
  EXPECT_EQ(0, run.code);
  printf("[ figures  ] 20,000 fields %.3f s, %.1f times 2,000 fields' %.3f s\n", run.work,
         run.Ratio(), run.reference);
  EXPECT_LE(run.Ratio(), 40);
}

}  // namespace
