// Every place the reader takes XML from outside, fed documents that declare
// entities (internal, external, parameter, a billion laughs, one long
// entity referenced 20,000 times), each in UTF-8, UTF-16 LE and BE, UTF-7
// and UTF-32: the modification records on open, save and export, the XFDF,
// XML and history imports, the form configuration, the XMP packet and the
// settings file. None may give an entity's text, lose a save or cost more
// than the same flow on sound documents of the same sizes, run in the same
// child (time as a ratio; memory against the sound run's growth).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/docmodel_fixture.h"
#include "framework/base/rf_setting.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "hostile_xml.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_metadata.h"
#include "test_support.h"
#include "vx/vx_stream.h"

namespace {

using docfix::open_doc;
using docfix::W;

std::string Scratch(const std::string& name) { return vxtest::ScratchDir() + "/" + name; }

std::string StreamObject(const std::string& data, const std::string& extra = "") {
  return "<< " + extra + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// A form with one empty text field T1 whose Info lists `records` (when not
// empty) as its ModRecords stream and whose catalog names `xmp` (when not
// empty) as its metadata.
std::string FormFile(const std::string& name, const std::string& records,
                     const std::string& xmp = "") {
  std::vector<std::string> bodies = {
      "<< /Type /Annot /Subtype /Widget /Rect [5 5 95 20] /FT /Tx /T (T1) >>",        // 4
      records.empty() ? "<< /Title (t) >>" : "<< /Title (t) /ModRecords [6 0 R] >>",  // 5
      StreamObject(records, "/Type /ModRecords /Subtype /XML"),                       // 6
      StreamObject(xmp, "/Type /Metadata /Subtype /XML"),                             // 7
  };
  std::string catalog = "/AcroForm << /Fields [4 0 R] >>";
  if (!xmp.empty()) catalog += " /Metadata 7 0 R";
  return docfix::WriteDoc(name, {"4 0 R"}, bodies, catalog, "/Root 1 0 R /Info 5 0 R");
}

struct form_doc : open_doc {
  explicit form_doc(const std::string& path)
      : open_doc(path,
                 [this](CRF_Document* doc) { reader.CRF_Reader::InstallMessageHandlers(doc); }) {
    form = doc ? RF_GetInterForm(doc, 1) : nullptr;
    if (doc) doc->SetInitialized(1);
  }
  std::string Value() {
    pdf_form_field* field = form ? form->GetField(L"T1") : nullptr;
    return field ? field->GetFieldValue().UTF8Encode().c_str() : "(none)";
  }
  CRF_InterForm* form = nullptr;
};

std::string S(const vx_string& s) { return std::string(s.c_str(), (size_t)s.GetLength()); }

// Each entry point: its root, a body ("@" for each reference) and a run
// over one document that gives 0 when a hostile document gave nothing of
// its entities and lost nothing (for a sound one the same work is done and
// `read` says whether its text arrived).
struct entry_point {
  const char* name;
  std::string root;
  std::string body;
  std::function<int(const std::string& xml, bool* read)> run;
};

const char kRecords[] =
    "<mod_records><version id=\"v@\" auto_save=\"0\" user_name=\"@\"><record name=\"T1\" "
    "old_val=\"@\" new_val=\"z@\" reason=\"@\"/></version></mod_records>";

std::vector<entry_point> EntryPoints() {
  std::vector<entry_point> points;
  points.push_back(
      {"records on open", "mod_records", kRecords, [](const std::string& xml, bool* read) {
         open_doc d(FormFile("records_open.pdf", xml));
         if (!d.doc) return 10;
         std::unique_ptr<CRF_ModifyRecords> list(
             CRF_ModifyRecords::LoadFromPDFDocument(d.doc->GetPDFDocument(), nullptr, true));
         std::string text = list ? S(list->ExportModifiedData()) : "";
         *read = text.find("zzz") != std::string::npos;
         return hostile_xml::Leaked(text) ? 11 : 0;
       }});
  points.push_back(
      {"records on save", "mod_records", kRecords, [](const std::string& xml, bool* read) {
         std::string path = FormFile("records_save.pdf", xml);
         {
           open_doc d(path);
           if (!d.doc) return 20;
           pdf_datetime now;
           d.doc->AddDocumentModifyRecord(nullptr, now, 0, 0, L"T1", vx_wstring(), L"", 0, 0, 0,
                                          L"typed", 0, 0, 0, vx_wstring());
           if (!d.doc->Save(nullptr, 0)) return 21;
         }
         open_doc again(path);
         if (!again.doc) return 22;
         std::string text = S(CRF_ModifyRecords::LoadFromPDFDocument(again.doc->GetPDFDocument()));
         *read = text.find("zzz") != std::string::npos;
         // What was typed is kept, whatever the older records held.
         if (text.find("typed") == std::string::npos) return 23;
         return hostile_xml::Leaked(text) ? 24 : 0;
       }});
  points.push_back(
      {"records export", "mod_records", kRecords, [](const std::string& xml, bool* read) {
         open_doc d(FormFile("records_export.pdf", xml));
         if (!d.doc) return 30;
         std::string json = S(d.doc->GetModifiedData());
         std::string text = S(CRF_ModifyRecords::LoadFromPDFDocument(d.doc->GetPDFDocument()));
         *read = json.find("zzz") != std::string::npos && text.find("zzz") != std::string::npos;
         return hostile_xml::Leaked(json) || hostile_xml::Leaked(text) ? 31 : 0;
       }});
  auto import = [](int kind) {
    return [kind](const std::string& xml, bool* read) {
      std::string file = Scratch("import.xml");
      if (!vxtest::WriteFile(file, xml)) return 40;
      form_doc d(FormFile("import.pdf", ""));
      if (!d.form) return 41;
      int result = kind == 0   ? d.form->ImportFromXFDF(W(file))
                   : kind == 1 ? d.form->ImportFromXML(W(file))
                               : d.form->ImportHistoryFormData(xml.data(), (int)xml.size());
      std::string value = d.Value();
      *read = result == 1 && value.find("zzz") != std::string::npos;
      return hostile_xml::Leaked(value) ? 42 : 0;
    };
  };
  points.push_back({"XFDF import", "xfdf",
                    "<xfdf><fields><field name=\"T1\"><value>@</value></field></fields></xfdf>",
                    import(0)});
  points.push_back({"XML import", "fields", "<fields><T1>@</T1></fields>", import(1)});
  points.push_back(
      {"history import", "form", "<form><field name=\"T1\">@</field></form>", import(2)});
  points.push_back({"form configuration", "config",
                    "<config><dict name=\"d@\"><word name=\"@\"/></dict><fields><field "
                    "name=\"T1\" export_name=\"@\"/></fields></config>",
                    [](const std::string& xml, bool* read) {
                      std::unique_ptr<vxi_stream_reader> in(
                          vxi_stream_reader::CreateMemoryStreamReader(
                              (unsigned char*)xml.data(), (unsigned long)xml.size(), 0));
                      std::unique_ptr<CRF_FormConfig> config(CRF_FormConfig::LoadStream(in.get()));
                      vx_memory_streamwriter out;
                      std::string text;
                      if (config && config->SaveStream(&out))
                        text.assign((const char*)out.GetBuffer(), out.GetSize());
                      *read = text.find("zzz") != std::string::npos;
                      return hostile_xml::Leaked(text) ? 50 : 0;
                    }});
  points.push_back(
      {"XMP", "x:xmpmeta",
       "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
       "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
       "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" pdf:Producer=\"@\"><pdf:Keywords>@"
       "</pdf:Keywords></rdf:Description></rdf:RDF></x:xmpmeta>",
       [](const std::string& xml, bool* read) {
         open_doc d(FormFile("xmp.pdf", "", xml));
         if (!d.doc) return 60;
         pdf_metadata meta;
         meta.LoadDoc(d.doc->GetPDFDocument());
         vx_wstring producer, keywords;
         meta.GetXMPString("pdf:Producer", producer);
         meta.GetXMPString("pdf:Keywords", keywords);
         std::string text = S(producer.UTF8Encode()) + S(keywords.UTF8Encode());
         // An edit rewrites the packet: only one the XML reader takes.
         int edited = meta.SetXMPString("pdf:Keywords", L"new");
         *read = edited && text.find("zzz") != std::string::npos;
         return hostile_xml::Leaked(text) ? 61 : 0;
       }});
  points.push_back({"settings file", "app", "<app><a v=\"@\">@</a></app>",
                    [](const std::string& xml, bool* read) {
                      std::string file = Scratch("settings.xml");
                      if (!vxtest::WriteFile(file, xml)) return 70;
                      std::unique_ptr<CRF_Setting> settings(
                          CRF_Setting::CreateFromFile(vx_string(file.c_str())));
                      std::string value =
                          settings ? S(settings->GetUTF8String("app.a", vx_string())) : "";
                      *read = settings && value.find("zzz") != std::string::npos;
                      return hostile_xml::Leaked(value) ? 71 : 0;
                    }});
  return points;
}

TEST(XmlEntryPoints, DeclaredEntitiesGiveNothingPromptly) {
  std::string canary = Scratch("canary.txt");
  ASSERT_TRUE(vxtest::WriteFile(canary, "CANARY"));
  const std::vector<hostile_xml::shape> shapes = hostile_xml::Shapes(canary);
  const std::vector<hostile_xml::encoding> encodings = hostile_xml::Encodings();
  for (const entry_point& point : EntryPoints()) {
    SCOPED_TRACE(point.name);
    // The fixture is sound: its UTF-8 document reads through this entry.
    bool read = false;
    ASSERT_EQ(0, point.run(hostile_xml::Sound(shapes[0], point.body, hostile_xml::UTF8), &read));
    EXPECT_TRUE(read) << "the sound document reads";

    std::vector<std::string> hostile, sound, what;
    for (const hostile_xml::shape& s : shapes)
      for (hostile_xml::encoding e : encodings) {
        hostile.push_back(hostile_xml::Hostile(s, point.root, point.body, e));
        sound.push_back(hostile_xml::Sound(s, point.body, e));
        what.push_back(std::string(s.name) + " in " + hostile_xml::Name(e));
      }
    auto all = [&](const std::vector<std::string>& docs) {
      for (size_t i = 0; i < docs.size(); i++) {
        bool unused = false;
        int rc = point.run(docs[i], &unused);
        if (docs.data() == hostile.data() && (rc || unused)) return (int)(1 + i);
      }
      return 0;
    };
    std::function<int()> reference = [&] { return all(sound); };
    vxtest::measured_run alone = vxtest::RunMeasured(reference);
    ASSERT_EQ(0, alone.code);
    vxtest::cost_ratio run = vxtest::RunAgainstReference(
        reference, [&] { return all(hostile); }, 2, 20);
    ASSERT_GE(run.code, 0) << "stopped past 20 times the sound documents' cost";
    EXPECT_TRUE(run.reference_ok);
    EXPECT_EQ(0, run.code) << (run.code > 0 ? what[run.code - 1] : "")
                           << " gave its entities' text or lost the save";
    printf(
        "[ figures  ] %s: %zu hostile documents %.3f s, %.2f times the sound ones' %.3f s; "
        "%ld KiB (sound alone %ld KiB)\n",
        point.name, hostile.size(), run.work, run.Ratio(), run.reference, run.growth_kb,
        alone.growth_kb);
    // Refused at once, most cost next to nothing; the XMP reader, which
    // reads past a declaration (its entities read as nothing), about as
    // much as the sound packets.
    EXPECT_LE(run.Ratio(), 3.0);
    // The sanitizer's quarantine keeps up to 256 MiB of freed memory.
    EXPECT_LE(run.growth_kb, 2 * std::max(alone.growth_kb, 0L) + 256 * 1024);
  }
}

}  // namespace
