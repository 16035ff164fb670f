// Damaged form configurations and dictionary JSON: whatever a template or
// a server sends, reading it neither crashes nor hangs, and a configuration
// that reads saves to text that reads back with the same names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../input_mutation.h"
#include "framework/form/rf_formconfig.h"
#include "vx/vx_stream.h"

namespace {

// Puts configuration XML and dictionary JSON, both whole and damaged, through the readers and
// checks what comes back. FromText and Text turn a configuration from text into an object and
// back, while Names, helped by Walk, flattens its content into one comparable string. The first
// test loads an input, saves it, loads the result again and compares the two flattened strings,
// then imports the configuration into an empty one. The second loads JSON twice and compares what
// both loads list. Each check is a callback given to mutation::Run, which answers false when a
// rule is broken.
CRF_FormConfig* FromText(const std::string& text) {
  std::unique_ptr<vxi_stream_reader> in(vxi_stream_reader::CreateMemoryStreamReader(
      (unsigned char*)text.data(), (unsigned long)text.size(), 0));
  return CRF_FormConfig::LoadStream(in.get());
}

// A failed save gives an empty string, which the first test then tries to load like any other
// text.
std::string Text(CRF_FormConfig* config) {
  std::unique_ptr<vxi_stream_writer> out(vxi_stream_writer::CreateMemoryStreamWriter());
  if (!config->SaveStream(out.get())) return "";
  return std::string((const char*)out->GetBuffer(), out->GetSize());
}

// Every word below a dictionary, depth first, bounded like the tree.
void Walk(vxi_xml2_node* node, int depth, std::string& out) {
  CRF_FCDict dict(node);
  out += dict.GetName_UTF8().c_str();
  out += '/';
  if (depth > 64) return;
  for (int i = 0; i < dict.CountSubDicts(); i++) Walk(dict.GetSubDict(i), depth + 1, out);
  // The results are dropped; the loop only runs the estimate calls on damaged trees.
  for (int i = 0; i < dict.CountSubDicts_Estimate(); i++) dict.GetSubDict_Estimate(i);
}

// The names and words of a configuration as one text.
std::string Names(CRF_FormConfig* config) {
  std::string out;
  vx_objectarray_tmpl<vx_wstring> names;
  config->GetAllDictNames(names);
  for (int i = 0; i < names.GetSize(); i++) {
    vxi_xml2_node* dict = config->GetDict(names[i].c_str());
    if (dict) Walk(dict, 0, out);
    // Written even when the lookup found nothing, so the number of names still shows in the text.
    out += '|';
  }
  vx_objectarray_tmpl<vx_wstring> fields;
  config->GetAllFieldNames(fields);
  for (int i = 0; i < fields.GetSize(); i++) {
    CRF_FCField field(config->GetField(fields[i].c_str()));
    out += (field.GetName() + field.GetExportName() + field.GetAutoFill() + field.GetOptions() +
            field.GetFillUrl() + field.GetECS())
               .UTF8Encode()
               .c_str();
    out += '|';
  }
  return out;
}

TEST(FormConfigMutation, DamagedXmlReadsOrIsRefused) {
  // Between them the seeds hold nested words, escaped characters, missing, empty and repeated
  // names, a second "fields" element, a declared encoding that differs from the bytes, and nested
  // entities, where &f; stands for nine letters e.
  const std::vector<std::string> seeds = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><dict name=\"visits\"><word "
      "name=\"Visit 1\"><word name=\"Day 1\"/><word name=\"Tag 2 \xC3\xA9\"/></word><word "
      "name=\"Visit 2\"/></dict><dict name=\"units\"><word name=\"kg\"/></dict><fields><field "
      "name=\"vitals.weight\" exportName=\"W &lt;kg&gt; &amp; &quot;n&quot;\" autoFill=\"1\" "
      "options=\"units\" fillUrl=\"https://h/x?a=1\" ECS=\"e\"/><field "
      "name=\"vitals.height\"/></fields></config>\n",
      "<config><dict name=\"\"/><dict/><fields><field/><field name=\"a\"/><field "
      "name=\"a\"/></fields><fields><field name=\"b\"/></fields><other/></config>",
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?><config><dict name=\"x\">"
      "<word name=\"&#x1F600;\"/><junk/></dict></config>",
      "<!DOCTYPE config [<!ENTITY e \"eee\"><!ENTITY f \"&e;&e;&e;\">]><config><dict "
      "name=\"&f;\"/><![CDATA[ x ]]><!-- c --><?pi x?></config>",
  };
  int runs = mutation::Run("formconfig", seeds, [](const std::string& input) {
    std::unique_ptr<CRF_FormConfig> config(FromText(input));
    // Refusing an input is a valid outcome; the checks below bind only what loaded.
    if (!config) return true;
    std::string names = Names(config.get());
    std::string text = Text(config.get());
    std::unique_ptr<CRF_FormConfig> again(FromText(text));
    // Once a configuration has loaded, its own saved text may not be refused.
    if (!again || Names(again.get()) != names) return false;
    // Merging it into an empty configuration keeps every name.
    std::unique_ptr<CRF_FormConfig> merged(CRF_FormConfig::Create());
    if (!merged->Import(config.get(), nullptr)) return false;
    vx_objectarray_tmpl<vx_wstring> a, b;
    config->GetAllFieldNames(a);
    merged->GetAllFieldNames(b);
    // The target starts empty, so its field count comes from the import alone.
    return a.GetSize() == b.GetSize();
  });
  // More runs than seeds means that altered inputs were tried too.
  EXPECT_GT(runs, (int)seeds.size());
}

TEST(DictConfigMutation, DamagedJsonReadsOrIsRefused) {
  const int live = CRF_DictConfig::CountLive();
  // The last seed nests 100,000 arrays, which puts the parser's handling of depth to the test.
  const std::vector<std::string> seeds = {
      "[{\"item\": \"Visit 1\", \"name\": \"visits\"}, {\"item\": \"Visit 2\", \"name\": "
      "\"visits\"}, {\"item\": \"kg\", \"name\": \"units\"}]",
      "[{\"item\": \"\\u00e9\\ud83d\\ude00\", \"name\": \"a\"}, {\"item\": 1, \"name\": \"b\"}, "
      "[], null, {\"name\": \"c\"}, {\"item\": \"x\", \"name\": \"\"}]",
      "[[[[[[[[[[{\"item\": \"deep\", \"name\": \"d\"}]]]]]]]]]] // comment",
      std::string(100000, '[') + std::string(100000, ']'),
  };
  int runs = mutation::Run("dictconfig", seeds, [](const std::string& input) {
    std::unique_ptr<CRF_DictConfig> config(
        CRF_DictConfig::CreateFromJson(input.data(), (int)input.size()));
    if (!config) return false;  // an empty configuration is still one
    vx_objectarray_tmpl<vx_wstring> names;
    config->GetAllDictNames(names);
    size_t words = 0;
    for (int i = 0; i < names.GetSize(); i++) {
      CRF_DCDict* dict = config->GetDict(names[i].c_str());
      // Each listed name must lead to a dictionary that carries that same name.
      if (!dict || dict->m_wsName != names[i]) return false;
      // Summed over all dictionaries: the first seed gives 2 for "visits" and 1 for "units", so 3.
      words += dict->m_Words.GetSize();
    }
    // Text with a zero in it reads up to the length given, not beyond.
    std::string copy = input + std::string("\0]", 2);
    CRF_DictConfig again;
    // The length passed is that of the input, without the two added bytes: "[]" becomes four bytes
    // but is still read as two.
    again.LoadFromJson(copy.data(), (int)input.size());
    vx_objectarray_tmpl<vx_wstring> names2;
    again.GetAllDictNames(names2);
    // A word takes up at least one byte of its JSON, so more words than bytes would mean that some
    // were made up.
    return names2.GetSize() == names.GetSize() && words <= input.size();
  });
  EXPECT_GT(runs, (int)seeds.size());
  // By now the configurations of every run have gone out of scope, so the count must be back where
  // it started.
  EXPECT_EQ(live, CRF_DictConfig::CountLive());
}

}  // namespace
