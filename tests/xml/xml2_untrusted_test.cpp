// The one XML reader on documents that declare entities, in every encoding
// libxml2 decodes: each is refused for its document type declaration (or
// as not XML at all), none gives any entity's text, and sound documents in
// the same encodings still read.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hostile_xml.h"
#include "test_support.h"
#include "vx/vx_stream.h"
#include "vx/vx_xml2.h"

namespace {

using DocPtr = std::unique_ptr<vxi_xml2_doc>;

std::string Text(vxi_xml2_doc* doc) {
  vx_memory_streamwriter out;
  if (!doc || !vxi_xml2_doc::Save(doc, &out)) return std::string();
  return std::string((const char*)out.GetBuffer(), out.GetSize());
}

TEST(Xml2Untrusted, EveryDeclarationIsRefusedInEveryEncoding) {
  std::string canary = vxtest::ScratchDir() + "/canary.txt";
  ASSERT_TRUE(vxtest::WriteFile(canary, "CANARY"));
  const std::string body = "<R a=\"x@\"><c b=\"@\">@</c></R>";
  for (const hostile_xml::shape& s : hostile_xml::Shapes(canary)) {
    for (hostile_xml::encoding e : hostile_xml::Encodings()) {
      SCOPED_TRACE(std::string(s.name) + " in " + hostile_xml::Name(e));
      std::string hostile = hostile_xml::Hostile(s, "R", body, e);
      VXXML2_ParseInfo info;
      DocPtr doc(vxi_xml2_doc::ParseMemory(hostile.data(), hostile.size(), &info));
      EXPECT_FALSE(doc) << Text(doc.get()).substr(0, 200);
      // libxml2 takes no UTF-32 with a byte order mark: not XML, refused too.
      int expected = e == hostile_xml::UTF32LE ? VXXML2_PARSE_MALFORMED : VXXML2_PARSE_DOCTYPE;
      EXPECT_EQ(expected, info.status) << VXXML2_ParseStatusText(info.status);

      std::string sound = hostile_xml::Sound(s, body, e);
      DocPtr good(vxi_xml2_doc::ParseMemory(sound.data(), sound.size(), &info));
      if (e == hostile_xml::UTF32LE) continue;
      ASSERT_TRUE(good) << VXXML2_ParseStatusText(info.status);
      EXPECT_EQ(VXXML2_PARSE_OK, info.status);
      EXPECT_EQ("c", std::string(good->GetRootElement()->GetElement(0)->GetName().c_str()));
      EXPECT_EQ(e != hostile_xml::UTF8, !info.encoding.IsEmpty()) << info.encoding.c_str();
    }
  }
}

// A declaration without an internal subset names an outside DTD that
// could declare anything: refused alike, wherever the text carries it.
TEST(Xml2Untrusted, StatusForEachKindOfInput) {
  const struct {
    std::string text;
    int status;
  } cases[] = {
      {"<!DOCTYPE r SYSTEM \"http://127.0.0.1:1/x.dtd\"><r/>", VXXML2_PARSE_DOCTYPE},
      {"<?xml version=\"1.0\"?>\n<!-- c -->\n<!DOCTYPE r><r/>", VXXML2_PARSE_DOCTYPE},
      {"<r>&undeclared;</r>", VXXML2_PARSE_MALFORMED},
      {"<r a=\"&undeclared;\"/>", VXXML2_PARSE_MALFORMED},
      {"<r>", VXXML2_PARSE_MALFORMED},
      {"<!-- only a comment -->", VXXML2_PARSE_MALFORMED},
      {"", VXXML2_PARSE_EMPTY},
      {"<r a=\"&lt;&amp;&#x41;\">&gt;</r>", VXXML2_PARSE_OK},
  };
  for (const auto& c : cases) {
    VXXML2_ParseInfo info;
    DocPtr doc(vxi_xml2_doc::ParseMemory(c.text.data(), c.text.size(), &info));
    EXPECT_EQ(c.status, info.status) << c.text;
    EXPECT_EQ(c.status == VXXML2_PARSE_OK, doc != nullptr) << c.text;
  }
  // Deeper than libxml2's default bound: not read.
  std::string deep;
  for (int i = 0; i < 1000; i++) deep += "<d>";
  for (int i = 0; i < 1000; i++) deep += "</d>";
  VXXML2_ParseInfo info;
  DocPtr doc(vxi_xml2_doc::ParseMemory(deep.data(), deep.size(), &info));
  EXPECT_FALSE(doc);
  EXPECT_EQ(VXXML2_PARSE_MALFORMED, info.status);
  // Past the input bound: refused before anything is read.
  EXPECT_FALSE(vxi_xml2_doc::ParseMemory(deep.data(), VXXML2_MAX_INPUT_BYTES + 1ull, &info));
  EXPECT_EQ(VXXML2_PARSE_TOO_LARGE, info.status);
}

}  // namespace
