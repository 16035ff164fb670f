// The server calls that fill the reader's clinical data: the data
// specification, the global, subject and SAS data, and the dictionaries,
// against the scripted stand-in server.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <gtest/gtest.h>

#include "framework/base/rf_convert.h"
#include "framework/form/rf_formconfig.h"
#include "framework/network/rf_network.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "test_support.h"
#include "zaz_stand_in.h"

namespace {

// An answer whose body is the given text as it stands, so it need not be valid JSON. The text is
// read as UTF-8, which the non-ASCII characters in kVars need.
QJsonObject Body(const QByteArray& text, int status = 200) {
  return QJsonObject{{"status", status}, {"body", QString::fromUtf8(text)}};
}

const QByteArray kDataSpec =
    R"({"data_spec_table_list": [{"name": "DM", "data_specs": [{"name": "AGE", "min": "18"}]}]})";
// Holds values that are easily lost on the way: a fraction, an integer beyond 32 bits, nested
// lists, null, non-ASCII text and characters special to markup.
const QByteArray kVars =
    R"({"status": "success", "global_data": {"site": "Lyon", "n": 12, "r": 0.1, "big": 12345678901234,
        "nested": {"a": [1, "二", null, true]}},
        "subject_data": [{"id": "S1", "visits": [1, 2]}, {"id": "S2"}],
        "sas_data": {"AE": [{"AETERM": "headache & <fever>"}]}})";

// All tests share one set of routes, so the server is started in SetUp. Most of the bad answers
// differ from a good one in a single point, which makes that point the reason for the refusal.
class NetworkClinicalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    m_pApp->m_nNetworkTimeout = 3000;
    QJsonObject routes;
    routes["/ds"] = Body(kDataSpec);
    // The same valid text as /ds; only the status differs.
    routes["/ds404"] = Body(kDataSpec, 404);
    routes["/empty"] = Body("");
    routes["/notjson"] = Body("AGE=18");
    // Valid JSON, but with an array at the top instead of an object.
    routes["/array"] = Body("[" + kDataSpec + "]");
    routes["/vars"] = Body(kVars);
    routes["/vars500"] = Body(kVars, 500);
    // The status is success, yet none of the three members has the type it needs. In /mixed below
    // only global_data has.
    routes["/wrongtypes"] = Body(
        R"({"status": "success", "global_data": [1], "subject_data": {"id": "S"}, "sas_data": "x"})");
    routes["/mixed"] = Body(
        R"({"status": "success", "global_data": {"site": "Nice"}, "subject_data": {"id": "S"},
            "sas_data": [1]})");
    routes["/failure"] =
        Body(R"({"status": "failure", "global_data": {"site": "Nice"}, "error": "denied"})");
    // UNITS comes twice, to show that entries of one name end up in one dictionary.
    routes["/dicts"] = Body(
        R"({"status": "success", "dictionary_list": [{"name": "UNITS", "item": "mg"},
            {"name": "UNITS", "item": "ml"}, {"name": "ROUTE", "item": "oral"}]})");
    routes["/dictobject"] =
        Body(R"({"status": "success", "dictionary_list": {"name": "UNITS", "item": "mg"}})");
    routes["/dictfailure"] =
        Body(R"({"status": "error", "dictionary_list": [{"name": "UNITS", "item": "mg"}]})");
    // If the server does not start, this fatal failure keeps the test body from running.
    ASSERT_TRUE(m_Server.Start(QJsonObject{{"routes", routes}}));
  }
  void TearDown() override {
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  vx_wstring Url(const char* path) { return RF_QString2VXWS(m_Server.Url(path)); }
  QByteArray LogText() const {
    QFile file(m_pApp->GetLogDir() + QStringLiteral("/log.txt"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }
  // The JSON text sorted and compacted by jq.
  std::string Jq(const QByteArray& json, const char* filter = ".") {
    // Every call overwrites the same file. That is fine for two calls in one comparison, since
    // each has finished with the file before the other begins.
    std::string path = vxtest::ScratchDir() + "/jq.json";
    EXPECT_TRUE(vxtest::WriteFile(path, json.toStdString()));
    std::string out;
    // -S sorts the keys and -c puts the value on one line, so texts that differ only in key order
    // or spacing compare equal. jq ends its output with a line break, which expected texts must
    // include.
    EXPECT_EQ(0, vxtest::RunCommand(std::string("jq -S -c ") + vxtest::ShellQuote(filter) + " " +
                                        vxtest::ShellQuote(path),
                                    &out));
    return out;
  }

  QString m_Folder;
  CRF_App* m_pApp = nullptr;
  nettest::StandIn m_Server;
  CRF_Reader m_Reader;
};

TEST_F(NetworkClinicalTest, UpdateDataSpecAppliesOnlyAWholeJsonObject) {
  CRF_DataSpecConfig* config = m_Reader.GetDataSpecConfig();
  // Marks the configuration in place: as long as OLD is found, no answer has replaced it.
  config->CheckAddDataSpec(nullptr, L"OLD")->m_Name = L"OLD";
  for (const char* path : {"/ds404", "/empty", "/notjson", "/array"}) {
    EXPECT_EQ(0, CRF_Network::UpdateDataSpec(&m_Reader, Url(path).c_str())) << path;
    EXPECT_NE(nullptr, config->GetDataSpec(L"OLD")) << path;
    EXPECT_EQ(nullptr, config->GetDataSpec(L"AGE")) << path;
  }
  EXPECT_EQ(0, CRF_Network::UpdateDataSpec(&m_Reader, L""));
  EXPECT_EQ(0, CRF_Network::UpdateDataSpec(nullptr, Url("/ds").c_str()));

  // The token in the query stays out of the log.
  vx_wstring url = RF_QString2VXWS(m_Server.Url("/ds") + "?token=s3cr3t");
  EXPECT_EQ(1, CRF_Network::UpdateDataSpec(&m_Reader, url.c_str()));
  // A good answer replaces the whole configuration and is not merged into it, so OLD is gone.
  EXPECT_EQ(nullptr, config->GetDataSpec(L"OLD"));
  // Fatal, because the next line uses the pointer.
  ASSERT_NE(nullptr, config->GetDataSpec(L"AGE"));
  EXPECT_EQ(std::wstring(L"18"), config->GetDataSpec(L"AGE")->m_Min.c_str());
  QByteArray log = LogText();
  EXPECT_TRUE(log.contains("UpdateDataSpec: Start..., url=")) << log.constData();
  EXPECT_TRUE(log.contains("UpdateDataSpec: End, status_code=200")) << log.constData();
  EXPECT_FALSE(log.contains("s3cr3t"));
}

TEST_F(NetworkClinicalTest, GlobalSubjectAndSasDataEqualTheAnswer) {
  VX_REQUIRE_TOOL("jq");
  ASSERT_TRUE(CRF_Network::UpdateGlobalVarSet(nullptr, nullptr, &m_Reader, Url("/vars").c_str()));
  // The texts are copies taken after the good answer. Further down they serve as the state that
  // later calls must leave unchanged.
  struct {
    QString text;
    const char* member;
  } cases[] = {
      {m_Reader.GetGlobalDataJson(), ".global_data"},
      {m_Reader.GetSubjectDataJson(), ".subject_data"},
      {m_Reader.GetSASDataJson(), ".sas_data"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.text.isEmpty()) << c.member;
    EXPECT_EQ(Jq(kVars, c.member), Jq(c.text.toUtf8())) << c.member;
  }
  EXPECT_EQ(QString("Lyon"), m_Reader.GetVarSet().value("site"));

  // Failures and members of the wrong type change nothing.
  for (const char* path : {"/vars500", "/failure", "/notjson", "/wrongtypes"}) {
    bool ok = CRF_Network::UpdateGlobalVarSet(nullptr, nullptr, &m_Reader, Url(path).c_str());
    // /wrongtypes is the one path that returns true: its status is success, although no member
    // could be applied.
    EXPECT_EQ(strcmp(path, "/wrongtypes") == 0, ok) << path;
    EXPECT_EQ(cases[0].text, m_Reader.GetGlobalDataJson()) << path;
    EXPECT_EQ(cases[1].text, m_Reader.GetSubjectDataJson()) << path;
    EXPECT_EQ(cases[2].text, m_Reader.GetSASDataJson()) << path;
  }
  EXPECT_FALSE(CRF_Network::UpdateGlobalVarSet(nullptr, nullptr, &m_Reader, L""));

  // Each member of the right type is applied, the others skipped.
  ASSERT_TRUE(CRF_Network::UpdateGlobalVarSet(nullptr, nullptr, &m_Reader, Url("/mixed").c_str()));
  // The new object replaces the old one entirely: n, r, big and nested are gone, not kept beside
  // the new site.
  EXPECT_EQ("{\"site\":\"Nice\"}\n", Jq(m_Reader.GetGlobalDataJson().toUtf8()));
  EXPECT_EQ(cases[1].text, m_Reader.GetSubjectDataJson());
  EXPECT_EQ(cases[2].text, m_Reader.GetSASDataJson());
}

TEST_F(NetworkClinicalTest, WorkerDownloadsAndTheGuiThreadApplies) {
  vx_wstring url = Url("/vars");
  bool ok = false;
  QThread* worker = QThread::create([&] {
    // On a worker the call returns once the answer is in and leaves the change to the reader to an
    // event for the GUI thread.
    ok = CRF_Network::UpdateGlobalVarSet(QThread::currentThread(), nullptr, &m_Reader, url.c_str());
  });
  worker->start();
  // The GUI thread does not look at its events meanwhile.
  ASSERT_TRUE(worker->wait(10000));
  delete worker;
  EXPECT_TRUE(ok);
  // The call has succeeded, but its event has not run yet, so the reader is still empty. This
  // check must come before processEvents(), which applies the data.
  EXPECT_TRUE(m_Reader.GetGlobalDataJson().isEmpty());
  QCoreApplication::processEvents();
  EXPECT_TRUE(m_Reader.GetGlobalDataJson().contains("Lyon"));
  EXPECT_TRUE(m_Reader.GetSubjectDataJson().contains("S2"));
}

TEST_F(NetworkClinicalTest, LoadFromUrlNeedsSuccessAndAnArray) {
  // The caller owns the result and deletes it; on failure the result is null.
  CRF_DictConfig* dicts = CRF_DictConfig::LoadFromURL(nullptr, &m_Reader, Url("/dicts").c_str());
  ASSERT_NE(nullptr, dicts);
  ASSERT_NE(nullptr, dicts->GetDict(L"UNITS"));
  // The two UNITS entries, mg and ml, are two words of one dictionary.
  EXPECT_EQ(2, dicts->GetDict(L"UNITS")->m_Words.GetSize());
  EXPECT_NE(nullptr, dicts->GetDict(L"ROUTE"));
  delete dicts;
  for (const char* path : {"/dictobject", "/dictfailure", "/ds404", "/notjson", "/empty"})
    EXPECT_EQ(nullptr, CRF_DictConfig::LoadFromURL(nullptr, &m_Reader, Url(path).c_str())) << path;
  // From a worker thread, which gets a network manager of its own.
  CRF_DictConfig* fromWorker = nullptr;
  vx_wstring url = Url("/dicts");
  QThread* worker = QThread::create([&] {
    fromWorker = CRF_DictConfig::LoadFromURL(QThread::currentThread(), &m_Reader, url.c_str());
  });
  worker->start();
  // Waits without handling events, so the load must not depend on the GUI thread. Only after this
  // may fromWorker be read.
  ASSERT_TRUE(worker->wait(10000));
  delete worker;
  ASSERT_NE(nullptr, fromWorker);
  EXPECT_NE(nullptr, fromWorker->GetDict(L"ROUTE"));
  delete fromWorker;
}

}  // namespace
