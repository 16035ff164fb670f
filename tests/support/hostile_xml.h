// XML documents that declare entities, in every encoding libxml2 decodes,
// for the tests of every place that reads XML from outside. A body is a
// document without a prologue in which "@" stands for an entity reference;
// each shape declares its entity in a document type declaration and puts
// its reference there. Everything is ASCII before encoding.
#ifndef TESTS_SUPPORT_HOSTILE_XML_H
#define TESTS_SUPPORT_HOSTILE_XML_H

#include <string>
#include <vector>

namespace hostile_xml {

struct shape {
  const char* name;
  std::string doctype;  // the declaration, for a root named "R"
  std::string ref;      // what stands for each "@"
};

// Texts that must never reach anything these documents feed: an internal
// entity's text, a file's, a billion laughs', a long entity's.
inline std::vector<std::string> Leaks() {
  return {"INJECTED", "CANARY", "lollollol", "QQQQQQQQQQQQ"};
}

// `canary` is the path of a file holding "CANARY" that external entities name.
inline std::vector<shape> Shapes(const std::string& canary) {
  std::string laughs = "<!ENTITY l0 \"lol\">";
  for (int i = 1; i <= 9; i++) {
    laughs += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; k++) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  // One 50,000-character entity referenced 20,000 times: a billion laughs
  // libxml2's amplification check lets through, costly wherever it is read.
  std::string refs;
  for (int i = 0; i < 20000; i++) refs += "&q;";
  return {
      {"internal", "<!DOCTYPE R [<!ENTITY e \"INJECTED\">]>", "&e;"},
      {"external", "<!DOCTYPE R [<!ENTITY e SYSTEM \"file://" + canary + "\">]>", "&e;"},
      {"parameter", "<!DOCTYPE R [<!ENTITY % p \"<!ENTITY e 'INJECTED'>\"> %p;]>", "&e;"},
      {"external_parameter",
       "<!DOCTYPE R [<!ENTITY % p SYSTEM \"file://" + canary + "\"> %p;<!ENTITY e \"INJECTED\">]>",
       "&e;"},
      {"billion_laughs", "<!DOCTYPE R [" + laughs + "]>", "&l9;"},
      {"long_entity", "<!DOCTYPE R [<!ENTITY q \"" + std::string(50000, 'Q') + "\">]>", refs},
  };
}

enum encoding { UTF8, UTF16LE, UTF16BE, UTF7, UTF32LE, UTF32BE };
inline std::vector<encoding> Encodings() {
  return {UTF8, UTF16LE, UTF16BE, UTF7, UTF32LE, UTF32BE};
}
inline const char* Name(encoding e) {
  static const char* const names[] = {"UTF-8", "UTF-16LE", "UTF-16BE",
                                      "UTF-7", "UTF-32LE", "UTF-32BE"};
  return names[e];
}

// ASCII text in the encoding: UTF-16 and UTF-32 little-endian with a byte
// order mark, UTF-32 big-endian without one (libxml2 knows it by its first
// "<"), UTF-7 after a declaration naming it, every character but letters,
// digits and spaces in its base64 form.
inline std::string Encode(const std::string& ascii, encoding e) {
  std::string out;
  switch (e) {
    case UTF8:
      return ascii;
    case UTF16LE:
    case UTF16BE:
      out = e == UTF16LE ? "\xFF\xFE" : "\xFE\xFF";
      for (char c : ascii) {
        if (e == UTF16BE) out += '\0';
        out += c;
        if (e == UTF16LE) out += '\0';
      }
      return out;
    case UTF32LE:
      out = std::string("\xFF\xFE\0\0", 4);
      for (char c : ascii) out += std::string(1, c) + std::string(3, '\0');
      return out;
    case UTF32BE:
      for (char c : ascii) out += std::string(3, '\0') + std::string(1, c);
      return out;
    case UTF7: {
      static const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      out = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>";
      for (char c : ascii) {
        bool direct =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
        if (direct) {
          out += c;
          continue;
        }
        // Two bytes of UTF-16BE, 0x00 and the character, as three digits.
        unsigned v = (unsigned char)c;
        out += '+';
        out += kB64[0];
        out += kB64[(v >> 4) & 15];
        out += kB64[(v & 15) << 2];
        out += '-';
      }
      return out;
    }
  }
  return out;
}

// The body with every "@" replaced by `ref`.
inline std::string Fill(const std::string& body, const std::string& ref) {
  std::string out;
  for (char c : body) out += c == '@' ? ref : std::string(1, c);
  return out;
}

// The hostile document: the shape's declaration, renamed for the body's
// root, then the body with the shape's references.
inline std::string Hostile(const shape& s, const std::string& root, const std::string& body,
                           encoding e) {
  std::string doctype = s.doctype;
  doctype.replace(doctype.find(" R "), 3, " " + root + " ");
  return Encode(doctype + Fill(body, s.ref), e);
}

// The sound document of about the same size: the references replaced by
// as many plain characters.
inline std::string Sound(const shape& s, const std::string& body, encoding e) {
  return Encode(Fill(body, std::string(s.ref.size(), 'z')), e);
}

inline bool Leaked(const std::string& text) {
  for (const std::string& leak : Leaks())
    if (text.find(leak) != std::string::npos) return true;
  return false;
}

}  // namespace hostile_xml

#endif  // TESTS_SUPPORT_HOSTILE_XML_H
