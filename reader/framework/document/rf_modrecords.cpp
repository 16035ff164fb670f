/*
 * Records changes to named values, each with an old and a new state, user details and dates, and
 * turns the list into JSON text and back. RF_ParseModifyParams or RF_BuildModifyParams fills an
 * RF_ModifyParams, and CRF_ModifyRecords copies its identity into records that it owns by pointer.
 * A name map beside the record array serves look-ups, so code that adds or removes records must
 * keep both in step. Unless the list keeps all, later changes to a name fold into its first
 * record, which disappears once the value is back where it began. Export and import work from the
 * same member tables, and an escape scheme carries characters the text formats cannot hold.
 */
#include "framework/document/rf_modrecords.h"
#include "framework/document/rf_document_host.h"

#include <json/reader.h>
#include <json/writer.h>
#include <limits.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "framework/base/rf_json.h"
#include "framework/base/rf_log.h"
#include "pdf/pdf_datetime.h"
#include "vx/vx_xml2.h"

namespace {

// Names that an extra attribute may not take. RF_ParseModifyParams skips them among the JSON
// members, and IsRecordMember asks for them on import, so a name added here stops being carried as
// an extra value.
const char* const kEmbeddedAttrs[] = {
    "id",          "server",       "user_id",        "user_name",
    "auto_fill",   "name",         "modify_type",    "old_val",
    "old_na",      "old_void",     "old_hw",         "new_val",
    "new_na",      "new_void",     "new_hw",         "reason",
    "signed",      "review",       "signer",         "sign_field",
    "sign_date",   "lock_fields",  "version_json",   "serial_number",
    "signature",   "create_date",  "modify_date",    "app_name",
    "app_version", "machine_name", "system_version", "modified_time",
    "na_time",     "void_time",    "hw_time",        "checked_time"};

vx_wstring W(const std::string& utf8) {
  return vx_wstring::FromUTF8(utf8.c_str(), (int)utf8.size());
}

// Without a provider the identity texts become empty instead of keeping what params held before.
// The reason and the five times have no provider source, so they are emptied in either case.
void FillFromProvider(IRF_ModifyRecordAppProvider* provider, RF_ModifyParams& params) {
  params.m_wsServer = provider ? provider->MR_GetServer() : vx_wstring();
  params.m_wsUserID = provider ? provider->MR_GetUserID() : vx_wstring();
  params.m_wsUserName = provider ? provider->MR_GetUserName() : vx_wstring();
  params.m_wsMachineName = provider ? provider->MR_GetMachineName() : vx_wstring();
  params.m_wsSystemVersion = provider ? provider->MR_GetSystemVersion() : vx_wstring();
  params.m_wsAppName = provider ? provider->MR_GetAppName() : vx_wstring();
  params.m_wsAppVersion = provider ? provider->MR_GetAppVersion() : vx_wstring();
  params.m_wsReason.Empty();
  params.m_sModifiedTime.Empty();
  params.m_sNATime.Empty();
  params.m_sVoidTime.Empty();
  params.m_sHWTime.Empty();
  params.m_sCheckedTime.Empty();
}

// A JSON member as text: numbers in decimal or fixed six decimals,
// booleans by name; null, arrays and objects give empty text.
std::string MemberText(const Json::Value& value) {
  switch (value.type()) {
    case Json::stringValue:
      return value.asString();
    case Json::intValue:
      return std::to_string(value.asLargestInt());
    case Json::uintValue:
      return std::to_string(value.asLargestUInt());
    // A real keeps six decimals even when whole: 2.5 gives "2.500000" and 3.0 gives "3.000000",
    // while the integer 3 gives "3".
    case Json::realValue: {
      char buf[64];
      snprintf(buf, sizeof buf, "%f", value.asDouble());
      return buf;
    }
    case Json::booleanValue:
      return value.asBool() ? "true" : "false";
    default:
      return std::string();
  }
}

// The extra attributes are replaced as a whole, not merged. The server and the five times of the
// parameters are not carried into the record; dates are set by the callers.
void CopyIdentity(const RF_ModifyParams& params, CRF_ModifyRecord& record) {
  record.m_wsUserID = params.m_wsUserID;
  record.m_wsUserName = params.m_wsUserName;
  record.m_wsReason = params.m_wsReason;
  record.m_wsAppName = params.m_wsAppName;
  record.m_wsAppVersion = params.m_wsAppVersion;
  record.m_wsMachineName = params.m_wsMachineName;
  record.m_wsSystemVersion = params.m_wsSystemVersion;
  record.m_ExtraAttrs = params.m_ExtraAttrs;
}

// A state is the value together with its NA, void and HW flags. A record whose two states agree
// describes no net change, which is why AddModifyRecord drops it.
bool SameState(const CRF_ModifyRecord& r) {
  return r.m_wsOldVal == r.m_wsNewVal && r.m_nOldNA == r.m_nNewNA && r.m_nOldVoid == r.m_nNewVoid &&
         r.m_nOldHW == r.m_nNewHW;
}

}  // namespace

// ------------------------------------------------------------ parameters

bool RF_IsEmbededAttr(const char* name) {
  // A null name counts as not fixed. The comparison is exact and case-sensitive, so "ID" is not
  // taken for "id".
  if (!name) return false;
  for (const char* fixed : kEmbeddedAttrs) {
    if (strcmp(fixed, name) == 0) return true;
  }
  return false;
}

// The result has a fixed width with the largest unit first, which is what lets InsertByDate order
// records by comparing the texts with strcmp. Another date form would need another comparison
// there.
vx_string RF_ModifyRecordDate() {
  pdf_datetime now;
  now.CurrentSystem();
  return now.ToSystemDateTimeString();
}

// Returns true when the JSON was an object and its members were used. For null, unparsable or
// non-object input it returns false, but params still holds the provider's values, so the caller
// can go on with them.
bool RF_ParseModifyParams(IRF_ModifyRecordAppProvider* provider, const char* json,
                          RF_ModifyParams& params) {
  if (!json) {
    FillFromProvider(provider, params);
    return false;
  }
  Json::Value root;
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  size_t len = strlen(json);
  if (!RF_ParseJson(builder, json, json + len, root) || !root.isObject()) {
    FillFromProvider(provider, params);
    return false;
  }
  // Looking up an absent key in a non-const Json::Value adds that key with a null value. The keys
  // asked for here are all fixed names, so the loop over the member names further down skips the
  // ones added this way.
  auto text = [&root](const char* key) {
    const Json::Value& v = root[key];
    return v.isNull() ? std::string() : MemberText(v);
  };
  params.m_wsServer = W(text("server"));
  params.m_wsUserID = W(text("user_id"));
  params.m_wsUserName = W(text("user_name"));
  params.m_wsAppName = W(text("app_name"));
  params.m_wsAppVersion = W(text("app_version"));
  params.m_wsMachineName = W(text("machine_name"));
  params.m_wsSystemVersion = W(text("system_version"));
  params.m_wsReason = W(text("reason"));
  params.m_sModifiedTime = text("modified_time").c_str();
  params.m_sNATime = text("na_time").c_str();
  params.m_sVoidTime = text("void_time").c_str();
  params.m_sHWTime = text("hw_time").c_str();
  params.m_sCheckedTime = text("checked_time").c_str();
  // The JSON wins and the provider fills what it left empty. The server and the user id have no
  // such fallback: when the JSON lacks them they stay empty.
  if (provider) {
    if (params.m_wsUserName.IsEmpty()) params.m_wsUserName = provider->MR_GetUserName();
    if (params.m_wsMachineName.IsEmpty()) params.m_wsMachineName = provider->MR_GetMachineName();
    if (params.m_wsSystemVersion.IsEmpty())
      params.m_wsSystemVersion = provider->MR_GetSystemVersion();
    if (params.m_wsAppName.IsEmpty()) params.m_wsAppName = provider->MR_GetAppName();
    if (params.m_wsAppVersion.IsEmpty()) params.m_wsAppVersion = provider->MR_GetAppVersion();
  }
  // Whatever is not a fixed name becomes an extra attribute, turned into text by MemberText:
  // {"level": 7} is kept as "7", and a null member as empty text. Objects and arrays have no text
  // form and are left out.
  for (const std::string& name : root.getMemberNames()) {
    if (name.empty() || RF_IsEmbededAttr(name.c_str())) continue;
    const Json::Value& v = root[name];
    if (v.isObject() || v.isArray()) continue;
    // Extra names must be valid XML attribute names. A bad one costs that member alone; the rest
    // of the parameters are still taken.
    if (!VXXML2_IsAttributeName(name.c_str())) {
      RF_Log(RF_LOG_READER, "modification parameters: extra name is no XML name; left out");
      continue;
    }
    params.m_ExtraAttrs[name] = W(MemberText(v));
  }
  return true;
}

// Given parameters are taken whole and the provider is then not asked, even for empty fields. The
// caller may pass the same object as given and out, in which case nothing is copied.
void RF_BuildModifyParams(IRF_ModifyRecordAppProvider* provider, const RF_ModifyParams* given,
                          RF_ModifyParams& out) {
  if (given) {
    if (given != &out) out = *given;
    return;
  }
  FillFromProvider(provider, out);
}

namespace {

// Lengths are compared first, so std::equal never reads past the end of the shorter text.
bool Same(const std::wstring& kept, const vx_wstring& w) {
  return kept.size() == (size_t)w.GetLength() && std::equal(kept.begin(), kept.end(), w.c_str());
}

bool Same(const std::string& kept, const vx_string& s) {
  return kept.size() == (size_t)s.GetLength() && std::equal(kept.begin(), kept.end(), s.c_str());
}

std::wstring Keep(const vx_wstring& w) { return std::wstring(w.c_str(), w.GetLength()); }
std::string Keep(const vx_string& s) { return std::string(s.c_str(), s.GetLength()); }

// The inputs of the last text made on this thread (standard strings, so
// that nothing of the library's allocator outlives it at thread exit).
struct value_params_memo {
  // False until the first MemoKeep. Without it, parameters that are all empty would match a fresh
  // memo and get its empty text back.
  bool valid = false;
  // The slots follow the order MemoKeys sets up: eight texts of the parameters and then the reason
  // in use. The narrow slots hold the five times and then the date.
  std::wstring wide[9];
  std::string narrow[6];
  std::vector<std::pair<std::string, std::wstring>> extra;
  std::string text;
};

// The parameters' texts in a fixed order; the date and reason last.
void MemoKeys(const RF_ModifyParams& p, const vx_string& date, const vx_wstring& reason,
              const vx_wstring* wide[9], const vx_string* narrow[6]) {
  // MemoHolds and MemoKeep both take their order from here, so the two cannot drift apart. A new
  // parameter that enters the JSON text must be added here too, or a change in it would go
  // unnoticed and the old text be returned. The pointers refer to the caller's objects and are
  // good only while those live.
  const vx_wstring* w[9] = {&p.m_wsServer,        &p.m_wsUserID,     &p.m_wsUserName,
                            &p.m_wsAppName,       &p.m_wsAppVersion, &p.m_wsMachineName,
                            &p.m_wsSystemVersion, &p.m_wsReason,     &reason};
  const vx_string* n[6] = {&p.m_sModifiedTime, &p.m_sNATime,      &p.m_sVoidTime,
                           &p.m_sHWTime,       &p.m_sCheckedTime, &date};
  std::copy(w, w + 9, wide);
  std::copy(n, n + 6, narrow);
}

bool MemoHolds(const value_params_memo& memo, const RF_ModifyParams& p, const vx_string& date,
               const vx_wstring& reason) {
  // The equal sizes checked here are what make indexing memo.extra in the loop over the attributes
  // valid.
  if (!memo.valid || memo.extra.size() != p.m_ExtraAttrs.size()) return false;
  const vx_wstring* wide[9];
  const vx_string* narrow[6];
  MemoKeys(p, date, reason, wide, narrow);
  for (int i = 0; i < 9; i++)
    if (!Same(memo.wide[i], *wide[i])) return false;
  for (int i = 0; i < 6; i++)
    if (!Same(memo.narrow[i], *narrow[i])) return false;
  size_t i = 0;
  for (const auto& extra : p.m_ExtraAttrs) {
    if (memo.extra[i].first != extra.first || !Same(memo.extra[i].second, extra.second))
      return false;
    i++;
  }
  return true;
}

// Takes deep copies of the inputs, because the parameters may change or go away before the next
// call compares against them.
void MemoKeep(value_params_memo& memo, const RF_ModifyParams& p, const vx_string& date,
              const vx_wstring& reason, const std::string& text) {
  const vx_wstring* wide[9];
  const vx_string* narrow[6];
  MemoKeys(p, date, reason, wide, narrow);
  for (int i = 0; i < 9; i++) memo.wide[i] = Keep(*wide[i]);
  for (int i = 0; i < 6; i++) memo.narrow[i] = Keep(*narrow[i]);
  memo.extra.clear();
  for (const auto& extra : p.m_ExtraAttrs) memo.extra.emplace_back(extra.first, Keep(extra.second));
  memo.text = text;
  memo.valid = true;
}

}  // namespace

// Gives the parameters as one line of JSON with a newline at its end, or empty text for null
// params. With a record, its modification date and reason are used; without one, the current time
// and the reason of the parameters. The date is part of the memo's key, so without a record the
// text is made anew once the clock text changes.
vx_wstring RF_GetValueParams(RF_ModifyParams* params, CRF_ModifyRecord* record) {
  if (!params) return vx_wstring();
  vx_string date = record ? record->m_sModifyDate : RF_ModifyRecordDate();
  const vx_wstring& reason = record ? record->m_wsReason : params->m_wsReason;
  // A calculation records a value per field, mostly by the same user in
  // the same second: the text made for the same inputs is made once.
  static thread_local value_params_memo memo;
  if (MemoHolds(memo, *params, date, reason)) return W(memo.text);
  Json::Value root(Json::objectValue);
  auto utf8 = [](const vx_wstring& w) { return std::string(w.UTF8Encode().c_str()); };
  root["server"] = utf8(params->m_wsServer);
  root["user_id"] = utf8(params->m_wsUserID);
  root["user_name"] = utf8(params->m_wsUserName);
  root["machine_name"] = utf8(params->m_wsMachineName);
  root["system_version"] = utf8(params->m_wsSystemVersion);
  root["app_name"] = utf8(params->m_wsAppName);
  root["app_version"] = utf8(params->m_wsAppVersion);
  root["modify_date"] = date.c_str();
  root["reason"] = utf8(reason);
  const struct {
    const char* key;
    const vx_string* value;
  } times[] = {{"modified_time", &params->m_sModifiedTime},
               {"na_time", &params->m_sNATime},
               {"void_time", &params->m_sVoidTime},
               {"hw_time", &params->m_sHWTime},
               {"checked_time", &params->m_sCheckedTime}};
  // Times that are empty are left out of the text, unlike the identity members, which are written
  // even when empty.
  for (const auto& t : times) {
    if (!t.value->IsEmpty()) root[t.key] = t.value->c_str();
  }
  // Extra values are written last and so would replace a fixed member of the same name;
  // RF_ParseModifyParams keeps the fixed names out of m_ExtraAttrs.
  for (const auto& extra : params->m_ExtraAttrs) {
    if (!extra.first.empty()) root[extra.first] = utf8(extra.second);
  }
  // One builder per thread: making its settings cost as much as the text.
  static thread_local const Json::StreamWriterBuilder builder = [] {
    Json::StreamWriterBuilder made;
    made["indentation"] = "";
    return made;
  }();
  std::string text = Json::writeString(builder, root) + "\n";
  // The memo takes the text with its newline, so a repeated call returns exactly what this one
  // does.
  MemoKeep(memo, *params, date, reason, text);
  return W(text);
}

// ------------------------------------------------------------ XML-safe text

namespace {

// Starts an escape: the mark, the code in upper-case hex, then a semicolon. U+0001 becomes the
// mark followed by "1;". U+FDD0 is a Unicode noncharacter, so ordinary text has little reason to
// hold it, and where it does occur it is escaped itself, which keeps decoding unambiguous.
const uint32_t kEscapeMark = 0xFDD0;

// The characters XML 1.0 allows. Control codes other than tab, line feed and carriage return fall
// outside, as do surrogates, U+FFFE and U+FFFF.
bool IsXmlChar(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool NeedsEscape(uint32_t c) { return c == kEscapeMark || !IsXmlChar(c); }

// JSON holds every character; only the mark, NUL (which ends the texts
// of C readers) and codes that are no character (lone surrogates, past
// U+10FFFF) are escaped.
bool NeedsJsonEscape(uint32_t c) {
  return c == kEscapeMark || c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
}

// The hex is written without leading zeros and with capitals, the one letter case HexDigit accepts
// when reading it back.
void AppendEscape(uint32_t c, std::u32string& out) {
  char hex[16];
  snprintf(hex, sizeof hex, "%X;", (unsigned)c);
  out += (char32_t)kEscapeMark;
  for (const char* p = hex; *p; p++) out += (char32_t)*p;
}

int HexDigit(uint32_t c) {
  if (c >= '0' && c <= '9') return (int)(c - '0');
  if (c >= 'A' && c <= 'F') return (int)(c - 'A' + 10);
  return -1;
}

// The escape at `at` (the mark): its code and length, or false when the
// text there is not one.
bool ReadEscape(const std::u32string& text, size_t at, uint32_t& code, size_t& length) {
  // At most eight digits are read, which just fit 32 bits, so value cannot overflow.
  uint32_t value = 0;
  size_t i = at + 1;
  for (; i < text.size() && i - at <= 8; i++) {
    int digit = HexDigit(text[i]);
    if (digit < 0) break;
    value = value * 16 + (uint32_t)digit;
  }
  // At least one digit and a closing semicolon are required; otherwise the mark stands as plain
  // text. For the mark followed by "1;" the loop stops at at + 2, so the code is 1 and the length
  // 3, counting both the mark and the semicolon.
  if (i == at + 1 || i >= text.size() || text[i] != ';') return false;
  code = value;
  length = i + 1 - at;
  return true;
}

// One wide character becomes one code; surrogates are not joined into pairs.
std::u32string Codes(const vx_wstring& text) {
  std::u32string out;
  out.reserve((size_t)text.GetLength());
  const wchar_t* p = text.c_str();
  for (int i = 0; i < text.GetLength(); i++) out += (char32_t)(uint32_t)p[i];
  return out;
}

// The buffer is written by index and its length set through ReleaseBuffer, so a zero code among
// the characters does not end the text. Empty input returns before a buffer of no size is asked
// for.
vx_wstring Wide(const std::u32string& codes) {
  vx_wstring out;
  if (codes.empty()) return out;
  wchar_t* buf = out.GetBuffer((int)codes.size());
  for (size_t i = 0; i < codes.size(); i++) buf[i] = (wchar_t)codes[i];
  out.ReleaseBuffer((int)codes.size());
  return out;
}

// Strict UTF-8: the code of the sequence at `at` and its length, or false
// for a byte that starts no valid sequence (overlong forms, surrogates and
// codes past U+10FFFF included).
bool DecodeUtf8(const unsigned char* p, size_t size, size_t at, uint32_t& code, size_t& length) {
  unsigned char b = p[at];
  if (b < 0x80) {
    code = b;
    length = 1;
    return true;
  }
  // n is the length the lead byte promises and min the smallest code that needs that length. C0
  // and C1 are refused as lead bytes because they could only start overlong forms. The bytes E2 82
  // AC go from 0x2 to 0x82 to 0x20AC.
  size_t n;
  uint32_t min;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2, code = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, code = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, code = b & 0x07, min = 0x10000;
  } else {
    return false;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (at + n > size) return false;
  for (size_t i = 1; i < n; i++) {
    if ((p[at + i] & 0xC0) != 0x80) return false;
    code = (code << 6) | (p[at + i] & 0x3F);
  }
  // The bytes E0 80 80 decode to 0, below the minimum 0x800, and so are refused as overlong. When
  // false is returned, code may hold a half-built value and length is not set.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  length = n;
  return true;
}

// Does no range check of its own. The mark U+FDD0 takes the three-byte branch and gives EF B7 90,
// the sequence RF_UnescapeXmlText searches for.
void AppendUtf8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += (char)c;
  } else if (c < 0x800) {
    out += (char)(0xC0 | (c >> 6));
    out += (char)(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += (char)(0xE0 | (c >> 12));
    out += (char)(0x80 | ((c >> 6) & 0x3F));
    out += (char)(0x80 | (c & 0x3F));
  } else {
    out += (char)(0xF0 | ((c >> 18) & 0x07));
    out += (char)(0x80 | ((c >> 12) & 0x3F));
    out += (char)(0x80 | ((c >> 6) & 0x3F));
    out += (char)(0x80 | (c & 0x3F));
  }
}

void AppendUtf8(const std::u32string& codes, std::string& out) {
  for (char32_t c : codes) AppendUtf8((uint32_t)c, out);
}

}  // namespace

namespace {

// The predicate picks the scheme, XML or JSON. Text that needs no escape is returned as it came;
// otherwise the clean start is taken over in one piece and the test goes on character by character
// from the first hit.
vx_wstring Escape(const vx_wstring& value, bool (*needs)(uint32_t)) {
  const wchar_t* p = value.c_str();
  int length = value.GetLength();
  int i = 0;
  while (i < length && !needs((uint32_t)p[i])) i++;
  if (i == length) return value;
  std::u32string out(Codes(value), 0, (size_t)i);
  for (; i < length; i++) {
    uint32_t c = (uint32_t)p[i];
    if (needs(c))
      AppendEscape(c, out);
    else
      out += (char32_t)c;
  }
  return Wide(out);
}

// Works on UTF-8 bytes and also carries bytes that are not valid UTF-8, so that any byte string
// can be stored as text and restored exactly. Valid sequences that need no escape are copied byte
// for byte.
vx_string Escape(const vx_string& value, bool (*needs)(uint32_t)) {
  const unsigned char* p = (const unsigned char*)value.c_str();
  size_t size = (size_t)value.GetLength();
  std::string out;
  bool changed = false;
  for (size_t i = 0; i < size;) {
    uint32_t code;
    size_t length;
    std::u32string escape;
    // A byte that starts no valid sequence is written as the code 0xDC00 plus its value: FF
    // becomes the mark followed by "DCFF;". Bytes below 0x80 decode by themselves, so these codes
    // lie in DC80 to DCFF, and valid UTF-8 yields no such code. One byte is consumed and decoding
    // resumes at the next.
    if (!DecodeUtf8(p, size, i, code, length)) {
      AppendEscape(0xDC00 + p[i], escape);
      length = 1;
    } else if (needs(code)) {
      AppendEscape(code, escape);
    } else {
      out.append((const char*)p + i, length);
      i += length;
      continue;
    }
    AppendUtf8(escape, out);
    changed = true;
    i += length;
  }
  return changed ? vx_string(out.data(), (int)out.size()) : value;
}

}  // namespace

// The result holds only characters that XML allows, and RF_UnescapeXmlText gives the original
// back.
vx_wstring RF_EscapeXmlText(const vx_wstring& value) { return Escape(value, NeedsEscape); }

vx_string RF_EscapeXmlText(const vx_string& value) { return Escape(value, NeedsEscape); }

// Uses the same escape form as the XML variant but for fewer characters: U+0001 stays as it is,
// while NUL and the mark are escaped. RF_UnescapeXmlText therefore decodes both.
vx_wstring RF_EscapeJsonText(const vx_wstring& value) { return Escape(value, NeedsJsonEscape); }

vx_string RF_EscapeJsonText(const vx_string& value) { return Escape(value, NeedsJsonEscape); }

vx_wstring RF_UnescapeXmlText(const vx_wstring& stored) {
  // Most texts hold no mark: they are shared, not copied.
  const wchar_t* begin = stored.c_str();
  const wchar_t* end = begin + stored.GetLength();
  if (std::find(begin, end, (wchar_t)kEscapeMark) == end) return stored;
  std::u32string text = Codes(stored);
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    uint32_t code;
    size_t length;
    if (text[i] == kEscapeMark && ReadEscape(text, i, code, length)) {
      out += (char32_t)code;
      // The loop's own increment supplies the last step past the semicolon. A mark that starts no
      // complete escape falls to the other branch and is kept as text.
      i += length - 1;
    } else {
      out += text[i];
    }
  }
  return Wide(out);
}

vx_string RF_UnescapeXmlText(const vx_string& stored) {
  const unsigned char* p = (const unsigned char*)stored.c_str();
  size_t size = (size_t)stored.GetLength();
  // The mark is EF B7 90 in UTF-8.
  if (std::string((const char*)p, size).find("\xEF\xB7\x90") == std::string::npos) return stored;
  // The codes are matched for escapes while starts remembers where each began in the bytes, so
  // that everything outside an escape can be copied unchanged, invalid bytes included. The extra
  // entry for the end gives the last code a length too.
  std::u32string text;
  std::vector<size_t> starts;
  for (size_t i = 0; i < size;) {
    uint32_t code;
    size_t length;
    if (!DecodeUtf8(p, size, i, code, length)) {
      code = 0xDC00 + p[i];
      length = 1;
    }
    text += (char32_t)code;
    starts.push_back(i);
    i += length;
  }
  starts.push_back(size);
  std::string out;
  out.reserve(size);
  for (size_t i = 0; i < text.size(); i++) {
    uint32_t code;
    size_t length;
    // A code past U+10FFFF has no UTF-8 form, so such an escape is left in the text as it stands.
    if (text[i] == kEscapeMark && ReadEscape(text, i, code, length) && code <= 0x10FFFF) {
      // Codes DC80 to DCFF stand for single raw bytes, as the byte version of Escape writes them:
      // DCFF turns back into the one byte FF. Encoding them as characters would give three bytes
      // instead.
      if (code >= 0xDC80 && code <= 0xDCFF)
        out += (char)(code - 0xDC00);
      else
        AppendUtf8(code, out);
      i += length - 1;
    } else {
      out.append((const char*)p + starts[i], starts[i + 1] - starts[i]);
    }
  }
  return vx_string(out.data(), (int)out.size());
}

// ------------------------------------------------------------ one record

CRF_ModifyRecord::CRF_ModifyRecord()
    : m_nFileAction(0),
      m_nAutoFill(0),
      m_nOldNA(0),
      m_nOldVoid(0),
      m_nOldHW(0),
      m_nNewNA(0),
      m_nNewVoid(0),
      m_nNewHW(0),
      m_nReview(0),
      m_nSigned(0) {}

// Gives a record without a name and with both states empty. Creation and modification date start
// out equal; folding in a later change moves only the latter.
CRF_ModifyRecord CRF_ModifyRecord::MakeSaveModifyRecord(const RF_ModifyParams& params,
                                                        const vx_string& date, const vx_wstring& id,
                                                        int fileAction) {
  CRF_ModifyRecord record;
  record.m_wsID = id;
  record.m_nFileAction = fileAction;
  CopyIdentity(params, record);
  record.m_sCreateDate = date;
  record.m_sModifyDate = date;
  return record;
}

// Builds on the save record, so identity, dates, id and file action are set in one place, and then
// adds the two states and the signature fields.
CRF_ModifyRecord CRF_ModifyRecord::MakeSignatureModifyRecord(
    const RF_ModifyParams& params, const vx_string& date, const vx_wstring& id, int fileAction,
    int unused, int isSigned, const vx_wstring& name, const vx_wstring& altName, int review,
    const vx_wstring& oldVal, int oldNA, int oldVoid, int oldHW, const vx_wstring& newVal,
    int newNA, int newVoid, int newHW, const vx_wstring& signField, const vx_wstring& signer,
    const vx_string& signDate, const vx_wstring& lockFields, const vx_string& versionJson,
    const vx_string& serialNumber, const vx_string& signature) {
  CRF_ModifyRecord record = MakeSaveModifyRecord(params, date, id, fileAction);
  record.m_nSigned = isSigned;
  record.m_wsName = name;
  record.m_wsAltName = altName;
  record.m_nReview = review;
  record.m_wsOldVal = oldVal;
  record.m_nOldNA = oldNA;
  record.m_nOldVoid = oldVoid;
  record.m_nOldHW = oldHW;
  record.m_wsNewVal = newVal;
  record.m_nNewNA = newNA;
  record.m_nNewVoid = newVoid;
  record.m_nNewHW = newHW;
  record.m_wsSignField = signField;
  record.m_wsSigner = signer;
  record.m_sSignDate = signDate;
  record.m_wsLockFields = lockFields;
  record.m_sVersionJson = versionJson;
  record.m_sSerialNumber = serialNumber;
  record.m_sSignature = signature;
  return record;
}

// The void flag is looked at before the NA flag, and both before the value. Old "12" and new empty
// gives "3", but if the void flag was set by the same change the answer is "6". Two empty values
// without a flag change give "1". The HW flags play no part.
vx_string CRF_ModifyRecord::GetModifyType() const {
  if (m_nNewVoid != m_nOldVoid) return m_nNewVoid ? "6" : "7";
  if (m_nNewNA != m_nOldNA) return m_nNewNA ? "4" : "5";
  if (m_wsOldVal.IsEmpty()) return "1";
  return m_wsNewVal.IsEmpty() ? "3" : "2";
}

// ------------------------------------------------------------ the list

CRF_ModifyRecords::CRF_ModifyRecords(bool keepAll) : m_bKeepAll(keepAll), m_bSorted(true) {}

// The members need valid starting values because the assignment clears the list first; the
// assignment then sets them from the other list.
CRF_ModifyRecords::CRF_ModifyRecords(const CRF_ModifyRecords& other)
    : m_bKeepAll(false), m_bSorted(true) {
  *this = other;
}

// Copies each record, so both lists own their own. Append rebuilds the name map and finds out
// again whether the dates are in order. Self-assignment must return first, as clearing would
// delete the very records to be copied.
CRF_ModifyRecords& CRF_ModifyRecords::operator=(const CRF_ModifyRecords& other) {
  if (this == &other) return *this;
  ClearModifyRecords();
  m_bKeepAll = other.m_bKeepAll;
  for (int i = 0; i < other.m_Records.GetSize(); i++)
    Append(new CRF_ModifyRecord(*other.m_Records[i]));
  return *this;
}

CRF_ModifyRecords::~CRF_ModifyRecords() { ClearModifyRecords(); }

CRF_ModifyRecord* CRF_ModifyRecords::GetAt(int index) const {
  // An index out of range gives nullptr. The pointer remains the list's and is good until that
  // record is removed or the list is cleared.
  return index >= 0 && index < m_Records.GetSize() ? m_Records[index] : nullptr;
}

// Takes ownership of the record, whose name and creation date must be set beforehand: they decide
// its map entry and its place.
void CRF_ModifyRecords::InsertByDate(CRF_ModifyRecord* record) {
  // After every record of an equal or earlier date, so equal dates keep
  // their order of arrival. While the list is in date order the place is
  // found by halving, which keeps long lists fast to fill.
  const char* date = record->m_sCreateDate.c_str();
  int count = m_Records.GetSize();
  int at = count;
  if (m_bSorted) {
    int low = 0, high = count;
    // With creation times 10:00, 10:05 and 10:05, a new 10:05 looks at places 1 and 2, finds
    // neither later, and ends at 3, behind its equals.
    while (low < high) {
      int mid = low + (high - low) / 2;
      if (strcmp(m_Records[mid]->m_sCreateDate.c_str(), date) > 0)
        high = mid;
      else
        low = mid + 1;
    }
    at = low;
  } else {
    // Halving needs ordered dates. In a list out of order the record goes before the first one
    // with a later date, or to the end if there is none.
    for (int i = 0; i < count; i++) {
      if (strcmp(m_Records[i]->m_sCreateDate.c_str(), date) > 0) {
        at = i;
        break;
      }
    }
  }
  m_Records.InsertAt(at, record);
  // The map holds the record added last under a name, which in a list that keeps all need not be
  // the last one in date order.
  m_NameMap.SetAt(record->m_wsName, record);
}

// Takes ownership and adds at the end whatever the date. Comparing with the last record is enough
// to keep m_bSorted true to the list; once false, it stays so until the list is cleared.
void CRF_ModifyRecords::Append(CRF_ModifyRecord* record) {
  CRF_ModifyRecord* last = GetLastModifyRecord();
  if (last && strcmp(last->m_sCreateDate.c_str(), record->m_sCreateDate.c_str()) > 0)
    m_bSorted = false;
  m_Records.Add(record);
  m_NameMap.SetAt(record->m_wsName, record);
}

// Stores a copy; the argument stays the caller's. Returns the record now in the list, or nullptr
// when the change cancelled an earlier one. A record without a name finds no earlier one and is
// added.
CRF_ModifyRecord* CRF_ModifyRecords::AddModifyRecord(const CRF_ModifyRecord& record) {
  CRF_ModifyRecord* existing = GetModifyRecord(record.m_wsName);
  if (!existing || m_bKeepAll) {
    CRF_ModifyRecord* copy = new CRF_ModifyRecord(record);
    Append(copy);
    return copy;
  }
  // The record takes all fields of the new change, and then gets its first id, old state and
  // creation date back. A to B followed by B to C thus becomes A to C. Keeping the creation date
  // also keeps its place in the list valid.
  CRF_ModifyRecord first = *existing;
  *existing = record;
  existing->m_wsID = first.m_wsID;
  existing->m_wsOldVal = first.m_wsOldVal;
  existing->m_nOldNA = first.m_nOldNA;
  existing->m_nOldVoid = first.m_nOldVoid;
  existing->m_nOldHW = first.m_nOldHW;
  existing->m_sCreateDate = first.m_sCreateDate;
  // B to A after A to B leaves A to A, which is no change, so the record goes. Its own name is
  // passed by reference here; RemoveModifyRecord has finished reading it when the record is
  // deleted.
  if (SameState(*existing)) {
    RemoveModifyRecord(existing->m_wsName);
    return nullptr;
  }
  return existing;
}

// Like the overload above, but a new record is placed by date rather than at the end. When a
// record of the name exists, the id, altName and old state passed in are not used, since the first
// change already holds them.
CRF_ModifyRecord* CRF_ModifyRecords::AddModifyRecord(
    const RF_ModifyParams& params, const vx_string& date, const vx_wstring& id, int autoFill,
    const vx_wstring& name, const vx_wstring& altName, const vx_wstring& oldVal, int oldNA,
    int oldVoid, int oldHW, const vx_wstring& newVal, int newNA, int newVoid, int newHW) {
  CRF_ModifyRecord* existing = GetModifyRecord(name);
  if (!existing || m_bKeepAll) {
    CRF_ModifyRecord* record = new CRF_ModifyRecord;
    record->m_wsID = id;
    record->m_wsName = name;
    record->m_wsAltName = altName;
    record->m_nAutoFill = autoFill;
    record->m_wsOldVal = oldVal;
    record->m_nOldNA = oldNA;
    record->m_nOldVoid = oldVoid;
    record->m_nOldHW = oldHW;
    record->m_wsNewVal = newVal;
    record->m_nNewNA = newNA;
    record->m_nNewVoid = newVoid;
    record->m_nNewHW = newHW;
    CopyIdentity(params, *record);
    record->m_sCreateDate = date;
    record->m_sModifyDate = date;
    InsertByDate(record);
    return record;
  }
  // Only the new state is compared with the first old one. After "5" to "8", setting "5" again
  // with the same flags removes the record and returns nullptr.
  if (newVal == existing->m_wsOldVal && newNA == existing->m_nOldNA &&
      newVoid == existing->m_nOldVoid && newHW == existing->m_nOldHW) {
    RemoveModifyRecord(name);
    return nullptr;
  }
  existing->m_wsUserID = params.m_wsUserID;
  existing->m_wsUserName = params.m_wsUserName;
  // A change not made by auto-fill clears the flag for good: a later automatic one does not set it
  // again on this record.
  if (!autoFill) existing->m_nAutoFill = 0;
  existing->m_wsNewVal = newVal;
  existing->m_nNewNA = newNA;
  existing->m_nNewVoid = newVoid;
  existing->m_nNewHW = newHW;
  existing->m_wsReason = params.m_wsReason;
  existing->m_sModifyDate = date;
  return existing;
}

// Adds a record on every call, even where the name already has one, and never folds it into that.
// The returned pointer belongs to the list, and later look-ups of the name find this record.
CRF_ModifyRecord* CRF_ModifyRecords::AddSignatureModifyRecord(
    const RF_ModifyParams& params, const vx_string& date, const vx_wstring& id, int fileAction,
    int unused, int isSigned, const vx_wstring& name, const vx_wstring& altName, int review,
    const vx_wstring& oldVal, int oldNA, int oldVoid, int oldHW, const vx_wstring& newVal,
    int newNA, int newVoid, int newHW, const vx_wstring& signField, const vx_wstring& signer,
    const vx_string& signDate, const vx_wstring& lockFields, const vx_string& versionJson,
    const vx_string& serialNumber, const vx_string& signature) {
  CRF_ModifyRecord* record = new CRF_ModifyRecord(CRF_ModifyRecord::MakeSignatureModifyRecord(
      params, date, id, fileAction, unused, isSigned, name, altName, review, oldVal, oldNA, oldVoid,
      oldHW, newVal, newNA, newVoid, newHW, signField, signer, signDate, lockFields, versionJson,
      serialNumber, signature));
  InsertByDate(record);
  return record;
}

// Copies go through AddModifyRecord, so this list's folding rule applies and the source keeps its
// records. Adding a list to itself is refused, because in one that keeps all, each copy would
// lengthen the array being walked and the loop would not end.
void CRF_ModifyRecords::AddModifyRecords(CRF_ModifyRecords& records) {
  if (&records == this) return;
  for (int i = 0; i < records.m_Records.GetSize(); i++) AddModifyRecord(*records.m_Records[i]);
}

namespace {

// The members of a record object with where they live in a record.
struct wide_member {
  const char* name;
  vx_wstring CRF_ModifyRecord::*field;
};
struct byte_member {
  const char* name;
  vx_string CRF_ModifyRecord::*field;
};
struct flag_member {
  const char* name;
  int CRF_ModifyRecord::*field;
};
// Import and export both walk these tables, and IsRecordMember searches this one and the next. A
// row is therefore enough to have a text field read, written and kept from being an extra
// attribute.
const wide_member kWideMembers[] = {{"id", &CRF_ModifyRecord::m_wsID},
                                    {"user_id", &CRF_ModifyRecord::m_wsUserID},
                                    {"user_name", &CRF_ModifyRecord::m_wsUserName},
                                    {"name", &CRF_ModifyRecord::m_wsName},
                                    {"alt_name", &CRF_ModifyRecord::m_wsAltName},
                                    {"old_val", &CRF_ModifyRecord::m_wsOldVal},
                                    {"new_val", &CRF_ModifyRecord::m_wsNewVal},
                                    {"reason", &CRF_ModifyRecord::m_wsReason},
                                    {"signer", &CRF_ModifyRecord::m_wsSigner},
                                    {"sign_field", &CRF_ModifyRecord::m_wsSignField},
                                    {"lock_fields", &CRF_ModifyRecord::m_wsLockFields},
                                    {"app_name", &CRF_ModifyRecord::m_wsAppName},
                                    {"app_version", &CRF_ModifyRecord::m_wsAppVersion},
                                    {"machine_name", &CRF_ModifyRecord::m_wsMachineName},
                                    {"system_version", &CRF_ModifyRecord::m_wsSystemVersion}};
const byte_member kByteMembers[] = {{"sign_date", &CRF_ModifyRecord::m_sSignDate},
                                    {"version_json", &CRF_ModifyRecord::m_sVersionJson},
                                    {"serial_number", &CRF_ModifyRecord::m_sSerialNumber},
                                    {"signature", &CRF_ModifyRecord::m_sSignature},
                                    {"create_date", &CRF_ModifyRecord::m_sCreateDate},
                                    {"modify_date", &CRF_ModifyRecord::m_sModifyDate}};
// IsRecordMember does not search this table, so each name here must also be in kEmbeddedAttrs;
// otherwise an import would store the flag a second time as an extra attribute.
const flag_member kFlagMembers[] = {
    {"auto_fill", &CRF_ModifyRecord::m_nAutoFill}, {"old_na", &CRF_ModifyRecord::m_nOldNA},
    {"old_void", &CRF_ModifyRecord::m_nOldVoid},   {"old_hw", &CRF_ModifyRecord::m_nOldHW},
    {"new_na", &CRF_ModifyRecord::m_nNewNA},       {"new_void", &CRF_ModifyRecord::m_nNewVoid},
    {"new_hw", &CRF_ModifyRecord::m_nNewHW},       {"signed", &CRF_ModifyRecord::m_nSigned},
    {"review", &CRF_ModifyRecord::m_nReview}};

// A member as a number: reals toward zero, booleans as 0/1, a string by
// its leading decimal number.
long long MemberInteger(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      return value.asLargestInt();
    case Json::uintValue:
      return (long long)value.asLargestUInt();
    case Json::realValue: {
      // Beyond the range a cast is undefined; only zero or not matters here.
      double d = value.asDouble();
      return d >= 9.2e18 ? LLONG_MAX : d <= -9.2e18 ? LLONG_MIN : (long long)d;
    }
    case Json::booleanValue:
      return value.asBool() ? 1 : 0;
    case Json::stringValue:
      // "1" and "1x" both give 1, while a text without leading digits, such as "true", gives 0.
      return strtoll(value.asCString(), nullptr, 10);
    default:
      return 0;
  }
}

// Both sources are needed: alt_name is in the tables but not among the fixed names, while server,
// modify_type and the times are fixed names without a row in the tables.
bool IsRecordMember(const std::string& name) {
  for (const auto& m : kWideMembers)
    if (name == m.name) return true;
  for (const auto& m : kByteMembers)
    if (name == m.name) return true;
  return RF_IsEmbededAttr(name.c_str());
}

}  // namespace

// Adds one record for each object in a JSON array and returns how many. Null, empty, unparsable or
// non-array input gives 0 and leaves the list alone. Entries are not folded, so several records of
// one name can stand side by side even in a list that does not keep all.
int CRF_ModifyRecords::ImportModifiedData(const char* data, size_t size) {
  if (!data || !size) return 0;
  Json::Value root;
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  if (!RF_ParseJson(builder, data, data + size, root) || !root.isArray()) return 0;
  int added = 0;
  for (const Json::Value& item : root) {
    if (!item.isObject()) continue;
    CRF_ModifyRecord* record = new CRF_ModifyRecord;
    // Texts hold the exact characters but for what RF_EscapeJsonText
    // escapes; files of earlier versions held the XML escape: both decode.
    for (const auto& m : kWideMembers)
      record->*m.field = RF_UnescapeXmlText(W(MemberText(item[m.name])));
    for (const auto& m : kByteMembers) {
      std::string text = MemberText(item[m.name]);
      record->*m.field = RF_UnescapeXmlText(vx_string(text.data(), (int)text.size()));
    }
    // Any number but zero becomes 1. A real is cut to an integer first, so 0.5 gives 0.
    for (const auto& m : kFlagMembers) record->*m.field = MemberInteger(item[m.name]) != 0;
    for (const std::string& name : item.getMemberNames()) {
      const Json::Value& v = item[name];
      if (name.empty() || IsRecordMember(name) || v.isArray() || v.isObject()) continue;
      if (!VXXML2_IsAttributeName(name.c_str())) {
        RF_Log(RF_LOG_READER, "modification records: extra name is no XML name; left out");
        continue;
      }
      record->m_ExtraAttrs[name] = RF_UnescapeXmlText(W(MemberText(v)));
    }
    // Records keep the order of the file. If their dates are not ascending, Append notes it and
    // InsertByDate falls back to its linear search.
    Append(record);
    added++;
  }
  return added;
}

namespace {

// "YYYY-MM-DD hh:mm:ss+hh:mm", as RF_ModifyRecordDate writes it.
bool IsRecordDate(const std::string& text) {
  // In the form, d stands for a digit and + for either sign of the offset; other characters must
  // match as they are. Ranges such as months up to 12 are not tested.
  static const char kForm[] = "dddd-dd-dd dd:dd:dd+dd:dd";
  if (text.size() != sizeof kForm - 1) return false;
  for (size_t i = 0; i < text.size(); i++) {
    char want = kForm[i], c = text[i];
    if (want == 'd' ? (c < '0' || c > '9') : want == '+' ? (c != '+' && c != '-') : c != want)
      return false;
  }
  return true;
}

// Stricter than ImportModifiedData: an entry needs a non-empty string as its name. Dates may be
// missing, null or empty but must otherwise have the record form, and flags must be booleans or
// the numbers 0 and 1. A flag given as the string "1" fails here, though the plain import would
// take it.
bool IsValidImport(const Json::Value& item) {
  if (!item.isObject() || !item["name"].isString() || item["name"].asString().empty()) return false;
  for (const char* date : {"create_date", "modify_date"}) {
    const Json::Value& v = item[date];
    if (v.isNull()) continue;
    if (!v.isString() || (!v.asString().empty() && !IsRecordDate(v.asString()))) return false;
  }
  for (const auto& m : kFlagMembers) {
    const Json::Value& v = item[m.name];
    if (v.isNull() || v.isBool()) continue;
    if (!v.isIntegral() || (v.asLargestInt() != 0 && v.asLargestInt() != 1)) return false;
  }
  return true;
}

}  // namespace

// Picks out the entries that pass IsValidImport, hands them on and tags the resulting records with
// the marker. Entries that fail are counted in skipped, which may be null; it stays 0 when the
// data as a whole is no array.
int CRF_ModifyRecords::ImportCheckedData(const char* data, size_t size, const vx_wstring& marker,
                                         int* skipped) {
  if (skipped) *skipped = 0;
  if (!data || !size) return 0;
  Json::Value root;
  Json::CharReaderBuilder builder;
  if (!RF_ParseJson(builder, data, data + size, root) || !root.isArray()) return 0;
  Json::Value kept(Json::arrayValue);
  for (const Json::Value& item : root) {
    if (IsValidImport(item)) {
      kept.append(item);
    } else if (skipped) {
      (*skipped)++;
    }
  }
  if (kept.empty()) return 0;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  // The kept entries are written out as text again so that decoding, unescaping and extra
  // attributes are handled by ImportModifiedData alone.
  std::string text = Json::writeString(writer, kept);
  // ImportModifiedData adds at the end, so the records from this index on are the new ones. The
  // marker replaces an "imported" value that came with the data.
  int before = m_Records.GetSize();
  int added = ImportModifiedData(text.data(), text.size());
  for (int i = before; i < m_Records.GetSize(); i++)
    m_Records[i]->m_ExtraAttrs["imported"] = marker;
  return added;
}

// Writes the records in list order as a JSON array on one line, or an empty array for an empty
// list. ImportModifiedData reads it back.
vx_string CRF_ModifyRecords::ExportModifiedData() const {
  Json::Value root(Json::arrayValue);
  // JSON holds the exact characters (RF_EscapeJsonText).
  auto utf8 = [](const vx_wstring& w) {
    // Escaping has to come before the encoding, since it judges whole characters and not bytes.
    // The length is taken from the string, not from a terminator.
    vx_string bytes = RF_EscapeJsonText(w).UTF8Encode();
    return std::string(bytes.c_str(), (size_t)bytes.GetLength());
  };
  for (int i = 0; i < m_Records.GetSize(); i++) {
    const CRF_ModifyRecord* r = m_Records[i];
    Json::Value item(Json::objectValue);
    // Extra values first, so a fixed member of the same name wins.
    for (const auto& extra : r->m_ExtraAttrs) {
      if (!extra.first.empty()) item[extra.first] = utf8(extra.second);
    }
    for (const auto& m : kWideMembers) item[m.name] = utf8(r->*m.field);
    for (const auto& m : kByteMembers) {
      vx_string text = RF_EscapeJsonText(r->*m.field);
      item[m.name] = std::string(text.c_str(), (size_t)text.GetLength());
    }
    for (const auto& m : kFlagMembers) item[m.name] = r->*m.field ? 1 : 0;
    // Derived from the two states at each export. Import drops this member as a fixed name, so a
    // stored type cannot contradict the states.
    item["modify_type"] = r->GetModifyType().c_str();
    root.append(item);
  }
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  std::string text = Json::writeString(builder, root);
  return vx_string(text.data(), (int)text.size());
}

// The index must be valid; it is not checked here. Taking a record out cannot disturb the date
// order, so m_bSorted is left as it is.
void CRF_ModifyRecords::RemoveAtIndex(int index) {
  CRF_ModifyRecord* record = m_Records[index];
  m_Records.RemoveAt(index);
  void* mapped = nullptr;
  // The map may point to another record of the same name, and then its entry must stay.
  if (m_NameMap.Lookup(record->m_wsName, mapped) && mapped == record) {
    m_NameMap.RemoveKey(record->m_wsName);
    // An earlier record of the name becomes reachable again, so a later
    // look-up never finds a deleted one nor misses a kept one.
    for (int i = m_Records.GetSize() - 1; i >= 0; i--) {
      if (m_Records[i]->m_wsName == record->m_wsName) {
        m_NameMap.SetAt(record->m_wsName, m_Records[i]);
        break;
      }
    }
  }
  // Deleted last, because the steps above still read the record's name.
  delete record;
}

// Removes the one record the name map points to; others of that name stay and become reachable. An
// unknown or empty name does nothing.
void CRF_ModifyRecords::RemoveModifyRecord(const vx_wstring& name) {
  CRF_ModifyRecord* record = GetModifyRecord(name);
  if (!record) return;
  int index = m_Records.Find(record);
  if (index >= 0) RemoveAtIndex(index);
}

// Deletes the given records as far as they are in this list, so the caller's pointers to them are
// no longer valid afterwards. Pointers that are not in the list are ignored.
void CRF_ModifyRecords::RemoveRecords(const vx_array_tmpl<CRF_ModifyRecord*>& records) {
  // One pass over the list, so that clearing what a save of thousands of
  // records wrote stays linear.
  std::unordered_set<CRF_ModifyRecord*> gone;
  // Membership is tested by address, so the pointers passed in are not followed.
  for (int i = 0; i < records.GetSize(); i++) gone.insert(records[i]);
  std::set<std::wstring> lostNames;
  vx_array_tmpl<CRF_ModifyRecord*> kept;
  for (int i = 0; i < m_Records.GetSize(); i++) {
    CRF_ModifyRecord* record = m_Records[i];
    if (!gone.count(record)) {
      kept.Add(record);
      continue;
    }
    // Must run before the record is deleted, as it reads the name. Names are noted only where the
    // reachable record goes; for the rest the map is still right.
    if (GetModifyRecord(record->m_wsName) == record) {
      m_NameMap.RemoveKey(record->m_wsName);
      lostNames.insert(record->m_wsName.c_str());
    }
    delete record;
  }
  m_Records.RemoveAll();
  for (int i = 0; i < kept.GetSize(); i++) {
    m_Records.Add(kept[i]);
    // A name whose reachable record went reaches its last one left.
    if (lostNames.count(kept[i]->m_wsName.c_str())) m_NameMap.SetAt(kept[i]->m_wsName, kept[i]);
  }
}

// An empty name finds nothing, so records without a name are neither folded together nor removed
// by name.
CRF_ModifyRecord* CRF_ModifyRecords::GetModifyRecord(const vx_wstring& name) const {
  void* record = nullptr;
  if (name.IsEmpty() || !m_NameMap.Lookup(name, record)) return nullptr;
  return static_cast<CRF_ModifyRecord*>(record);
}

// Last in list order, which is the latest creation date only while the list is in date order. An
// empty list gives nullptr.
CRF_ModifyRecord* CRF_ModifyRecords::GetLastModifyRecord() const {
  int count = m_Records.GetSize();
  return count ? m_Records[count - 1] : nullptr;
}

// Deletes the records before the array forgets them, and empties the map so that it holds no
// pointer to them. An empty list counts as ordered, which lets InsertByDate search by halving
// again.
void CRF_ModifyRecords::ClearModifyRecords() {
  for (int i = 0; i < m_Records.GetSize(); i++) delete m_Records[i];
  m_Records.RemoveAll();
  m_NameMap.RemoveAll();
  m_bSorted = true;
}
