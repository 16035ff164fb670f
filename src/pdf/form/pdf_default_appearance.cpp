// Reading and editing default appearance strings.
#include "pdf/pdf_default_appearance.h"

#include <string.h>
#include <algorithm>
#include <vector>

#include "pdf/pdf_simple_parser.h"
#include "pdf/pdf_text.h"

namespace {

// A token is a byte span in the scanned string, not a copy, so any edit of that string makes it
// stale and calls for a new Tokenize.
struct da_token {
  int m_Start;
  int m_Length;
};

// Every token of the text with its byte span. Strings, names and
// delimiters come whole, as the word scanner reads them.
std::vector<da_token> Tokenize(const vx_string& text) {
  std::vector<da_token> tokens;
  pdf_simple_parser parser(text.AsStringC());
  // Offsets come from pointer subtraction, which relies on the words pointing into the buffer of
  // `text`.
  const unsigned char* base = text.GetPtr();
  for (;;) {
    vx_stringc word = parser.GetWord();
    if (word.GetLength() == 0) break;
    tokens.push_back({(int)(word.GetPtr() - base), word.GetLength()});
  }
  return tokens;
}

// Compares length and bytes, case included: "g" (fill) does not match "G" (stroke), nor "Tf" the
// name "/Tf".
bool TokenIs(const vx_string& text, const da_token& t, const vx_stringc& tag) {
  return t.m_Length == tag.GetLength() &&
         memcmp(text.c_str() + t.m_Start, tag.GetPtr(), t.m_Length) == 0;
}

vx_string TokenText(const vx_string& text, const da_token& t) {
  return text.Mid(t.m_Start, t.m_Length);
}

// The three tables run in parallel. Their order also fixes the colour type, which is the index
// plus one, so reordering one means reordering all of them and the type constants.
const char* const kFillColorOps[] = {"g", "rg", "k"};
const char* const kStrokeColorOps[] = {"G", "RG", "K"};
const int kColorOperands[] = {1, 3, 4};

// Leading: TL first, the older lower-case spelling second.
const char* const kLeadingOps[] = {"TL", "Tl"};
const int kOneOperand[] = {1, 1};

vx_string Num(float v) { return vx_string::FromFloat(v); }

}  // namespace

// Finds the first operator `tag` with at least `count` tokens before it and takes those tokens as
// operands, whatever they are. In "/Helv 12 Tf 0 g", Tf with 2 operands gives first token 0, start
// 0 and end 11. `found` may be null and is left untouched on failure.
bool pdf_default_appearance::FindEntry(const vx_stringc& tag, int count, entry* found,
                                       int from_byte) const {
  if (m_csDA.IsEmpty() || count < 0) return false;
  std::vector<da_token> tokens = Tokenize(m_csDA);
  // Starting at `count` keeps i - count from going negative; an operator with too few tokens
  // before it is passed over.
  for (int i = count; i < (int)tokens.size(); i++) {
    // Only the operator's own start is tested, so its operands may lie before from_byte.
    if (tokens[i].m_Start < from_byte) continue;
    if (!TokenIs(m_csDA, tokens[i], tag)) continue;
    if (found) {
      found->m_FirstToken = i - count;
      found->m_Start = tokens[i - count].m_Start;
      found->m_End = tokens[i].m_Start + tokens[i].m_Length;
    }
    return true;
  }
  return false;
}

// Rebuilds the entry with single spaces, so "/Helv   12  Tf" reads "/Helv 12 Tf". The token index
// from FindEntry fits the second Tokenize because the string has not changed in between.
vx_string pdf_default_appearance::NormalizedEntry(const vx_stringc& tag, int count) const {
  entry e;
  if (!FindEntry(tag, count, &e)) return vx_string();
  std::vector<da_token> tokens = Tokenize(m_csDA);
  vx_string out;
  for (int i = e.m_FirstToken; i <= e.m_FirstToken + count; i++) {
    if (i > e.m_FirstToken) out += ' ';
    out += TokenText(m_csDA, tokens[i]);
  }
  return out;
}

bool pdf_default_appearance::HasEntry(const vx_stringc& tag, int count) const {
  return FindEntry(tag, count, nullptr);
}

// Gives the bytes as written, inner white space included, where NormalizedEntry tidies them.
vx_string pdf_default_appearance::GetEntryString(const vx_stringc& tag, int count) const {
  entry e;
  if (!FindEntry(tag, count, &e)) return vx_string();
  return m_csDA.Mid(e.m_Start, e.m_End - e.m_Start);
}

// Operands count from the left: for Tf, index 0 is the font name and 1 the size. A bad index or a
// missing entry gives an empty string.
vx_string pdf_default_appearance::GetEntryParam(const vx_stringc& tag, int count, int index) const {
  if (index < 0 || index >= count) return vx_string();
  entry e;
  if (!FindEntry(tag, count, &e)) return vx_string();
  std::vector<da_token> tokens = Tokenize(m_csDA);
  return TokenText(m_csDA, tokens[e.m_FirstToken + index]);
}

// Takes out the first matching entry only and leaves the white space around it.
void pdf_default_appearance::RemoveEntry(const vx_stringc& tag, int count) {
  entry e;
  if (!FindEntry(tag, count, &e)) return;
  m_csDA.Delete(e.m_Start, e.m_End - e.m_Start);
}

// The new entry goes to the end even if the old one stood elsewhere; ReplaceOrAppend is the one
// that keeps the place. `count` only steers the removal, while as many operands are written as
// `params` holds.
void pdf_default_appearance::SetEntry(const vx_stringc& tag, int count,
                                      const vx_objectarray_tmpl<vx_string>& params) {
  RemoveEntry(tag, count);
  if (!m_csDA.IsEmpty()) m_csDA += ' ';
  for (int i = 0; i < params.GetSize(); i++) {
    m_csDA += params[i];
    m_csDA += ' ';
  }
  m_csDA += tag;
}

// Removes every entry of the given operators (tags[i] with counts[i]
// operands) and puts `text` where the first of them stood; without one,
// `text` goes to the front or the end.
void pdf_default_appearance::ReplaceOrAppend(const char* const* tags, const int* counts,
                                             int tag_count, const vx_string& text, bool at_front) {
  int insert_at = -1;
  for (int t = 0; t < tag_count; t++) {
    entry e;
    // Each search scans the string afresh because the deletion shifted all later offsets. The loop
    // ends since every pass removes one operator.
    while (FindEntry(tags[t], counts[t], &e)) {
      m_csDA.Delete(e.m_Start, e.m_End - e.m_Start);
      // Text after an earlier place never moves it.
      if (insert_at < 0 || e.m_Start < insert_at) insert_at = e.m_Start;
    }
  }
  // Empty text turns the call into a plain removal of all the listed operators.
  if (text.IsEmpty()) return;
  // No separator is added, because the spaces around the removed entry are still there.
  if (insert_at >= 0) {
    m_csDA.Insert(insert_at, text.c_str());
  } else if (at_front) {
    m_csDA = m_csDA.IsEmpty() ? text : text + vx_string(" ") + m_csDA;
  } else {
    m_csDA += ' ';
    m_csDA += text;
  }
}

// ---------------------------------------------------------------- font

bool pdf_default_appearance::HasFont() const { return HasEntry("Tf", 2); }

vx_string pdf_default_appearance::GetFontString() const { return NormalizedEntry("Tf", 2); }

// Both outputs are cleared first, so any early return reports an empty name and size 0. The name
// comes back decoded and without its slash.
void pdf_default_appearance::GetFont(vx_string& name, float& size) const {
  name.Empty();
  size = 0;
  vx_string tag = GetEntryParam("Tf", 2, 0);
  // Only a name names a font: "[ 12 Tf" or "Helv 12 Tf" give none, and
  // neither does a name that decodes to nothing or holds a NUL, which no
  // resource dictionary can list.
  if (tag.GetLength() < 2 || tag[0] != '/') return;
  // The slash comes off before decoding, so a slash produced by the decoding stays part of the
  // name.
  vx_string decoded = PDF_NameDecode(tag.Mid(1));
  if (decoded.IsEmpty() || memchr(decoded.c_str(), 0, (size_t)decoded.GetLength())) return;
  name = decoded;
  size = PDF_String2Float(GetEntryParam("Tf", 2, 1).AsStringC());
}

// Takes the name with or without its leading slash; an empty one changes nothing. A font that
// replaces none goes to the front, while the other setters append.
void pdf_default_appearance::SetFont(vx_string name, float size) {
  if (name.IsEmpty()) return;
  vx_string text("/");
  text += PDF_NameEncode(name[0] == '/' ? name.Mid(1) : name);
  text += ' ';
  text += Num(size);
  text += " Tf";
  const char* const tags[] = {"Tf"};
  const int counts[] = {2};
  ReplaceOrAppend(tags, counts, 1, text, true);
}

// ---------------------------------------------------------------- colours

bool pdf_default_appearance::FindColor(int kind, int& type, entry* found) const {
  // Kind 0 means fill; any other value means stroke.
  const char* const* ops = kind == 0 ? kFillColorOps : kStrokeColorOps;
  // The table order decides, not the place in the string: "1 0 0 rg 0 g" reports type 1, the grey
  // entry.
  for (int i = 0; i < 3; i++) {
    if (FindEntry(ops[i], kColorOperands[i], found)) {
      type = i + 1;
      return true;
    }
  }
  // `type` is set on failure too, so callers may read it without testing the result.
  type = PDF_DA_COLOR_NONE;
  return false;
}

bool pdf_default_appearance::HasColor(int kind) const {
  int type;
  return FindColor(kind, type, nullptr);
}

vx_string pdf_default_appearance::GetColorString(int kind) const {
  int type;
  if (!FindColor(kind, type, nullptr)) return vx_string();
  const char* const* ops = kind == 0 ? kFillColorOps : kStrokeColorOps;
  return NormalizedEntry(ops[type - 1], kColorOperands[type - 1]);
}

// `components` must have room for four floats. All four are zeroed first, so those beyond the
// operand count of the found type read as 0.
void pdf_default_appearance::GetColor(int& type, float* components, int kind) const {
  for (int i = 0; i < 4; i++) components[i] = 0;
  if (!FindColor(kind, type, nullptr)) return;
  const char* const* ops = kind == 0 ? kFillColorOps : kStrokeColorOps;
  int n = kColorOperands[type - 1];
  for (int i = 0; i < n; i++)
    components[i] = PDF_String2Float(GetEntryParam(ops[type - 1], n, i).AsStringC());
}

void pdf_default_appearance::GetColor(unsigned int& argb, int& type, int kind) const {
  float c[4];
  GetColor(type, c, kind);
  // Without a colour the result is 0, alpha included, which keeps it apart from opaque black,
  // 0xFF000000.
  argb = 0;
  if (type == PDF_DA_COLOR_NONE) return;
  float r, g, b;
  if (type == PDF_DA_COLOR_GRAY) {
    r = g = b = c[0];
  } else if (type == PDF_DA_COLOR_RGB) {
    r = c[0];
    g = c[1];
    b = c[2];
  } else {
    // Black is added to each ink and the sum capped at 1, so the channel can't fall below 0: cyan
    // 0.2 with black 0.5 gives red 0.3.
    r = 1 - std::min(1.0f, c[0] + c[3]);
    g = 1 - std::min(1.0f, c[1] + c[3]);
    b = 1 - std::min(1.0f, c[2] + c[3]);
  }
  // The added half rounds to the nearest step: 0.5 becomes 128.
  auto byte = [](float v) { return (unsigned int)(int)(v * 255 + 0.5f) & 0xFF; };
  argb = 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The alpha byte is ignored. A type other than the three handled leaves `text` empty, so the call
// just removes the colour.
void pdf_default_appearance::SetColor(unsigned int argb, int type, int kind) {
  float r = ((argb >> 16) & 0xFF) / 255.0f;
  float g = ((argb >> 8) & 0xFF) / 255.0f;
  float b = (argb & 0xFF) / 255.0f;
  const char* const* ops = kind == 0 ? kFillColorOps : kStrokeColorOps;
  vx_string text;
  if (type == PDF_DA_COLOR_GRAY) {
    // The weights add up to 1, so white stays 1; pure red gives 0.3.
    text = Num(0.3f * r + 0.59f * g + 0.11f * b) + vx_string(" ") + ops[0];
  } else if (type == PDF_DA_COLOR_RGB) {
    text = Num(r) + vx_string(" ") + Num(g) + vx_string(" ") + Num(b) + vx_string(" ") + ops[1];
  } else if (type == PDF_DA_COLOR_CMYK) {
    // Black is taken out of the three inks, so the colour reads back as
    // the one given.
    float k = std::min(std::min(1 - r, 1 - g), 1 - b);
    // For 0x804000, k is about 0.498 and the inks 0, 0.251 and 0.502; 1 - (0.251 + 0.498) returns
    // the green of 0.251. The max keeps rounding from writing a negative ink.
    auto ink = [k](float v) { return std::max(0.0f, 1 - v - k); };
    text = Num(ink(r)) + vx_string(" ") + Num(ink(g)) + vx_string(" ") + Num(ink(b)) +
           vx_string(" ") + Num(k) + vx_string(" ") + ops[2];
  }
  // All three operators are passed whatever the new type, so an old colour in another colour space
  // does not survive beside it.
  ReplaceOrAppend(ops, kColorOperands, 3, text, false);
}

// ---------------------------------------------------------------- text matrix

bool pdf_default_appearance::HasTextMatrix() const { return HasEntry("Tm", 6); }

vx_string pdf_default_appearance::GetTextMatrixString() const { return NormalizedEntry("Tm", 6); }

// Without a Tm entry the result is a default-constructed matrix; call HasTextMatrix to tell the
// cases apart.
vx_matrix pdf_default_appearance::GetTextMatrix() const {
  vx_matrix m;
  if (!HasTextMatrix()) return m;
  float v[6];
  for (int i = 0; i < 6; i++) v[i] = PDF_String2Float(GetEntryParam("Tm", 6, i).AsStringC());
  m.Set(v[0], v[1], v[2], v[3], v[4], v[5]);
  return m;
}

void pdf_default_appearance::SetTextMatrix(vx_matrix m) {
  vx_string text;
  // The order a to f must match the one GetTextMatrix reads back.
  const float v[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
  for (float x : v) {
    text += Num(x);
    text += ' ';
  }
  text += "Tm";
  const char* const tags[] = {"Tm"};
  const int counts[] = {6};
  ReplaceOrAppend(tags, counts, 1, text, false);
}

// ---------------------------------------------------------------- one operand

namespace {

// An empty string returns false and leaves `out` untouched; a string without the operator also
// returns false but sets `out` to `def`. Tags are tried in order, and the first one present wins.
bool GetOne(const pdf_default_appearance& da, const char* const* tags, int tag_count, float def,
            float& out) {
  if (da.m_csDA.IsEmpty()) return false;
  out = def;
  for (int i = 0; i < tag_count; i++) {
    if (da.HasEntry(tags[i], 1)) {
      out = PDF_String2Float(da.GetEntryParam(tags[i], 1, 0).AsStringC());
      return true;
    }
  }
  return false;
}

}  // namespace

bool pdf_default_appearance::HasHorzScale() const { return HasEntry("Tz", 1); }
vx_string pdf_default_appearance::GetHorzScaleString() const { return NormalizedEntry("Tz", 1); }
// The default of 100 is a percentage, meaning unscaled text.
bool pdf_default_appearance::GetHorzScale(float& scale) const {
  const char* const tags[] = {"Tz"};
  return GetOne(*this, tags, 1, 100, scale);
}
void pdf_default_appearance::SetHorzScale(float scale) {
  const char* const tags[] = {"Tz"};
  ReplaceOrAppend(tags, kOneOperand, 1, Num(scale) + vx_string(" Tz"), false);
}

bool pdf_default_appearance::HasCharSpace() const { return HasEntry("Tc", 1); }
vx_string pdf_default_appearance::GetCharSpaceString() const { return NormalizedEntry("Tc", 1); }
bool pdf_default_appearance::GetCharSpace(float& space) const {
  const char* const tags[] = {"Tc"};
  return GetOne(*this, tags, 1, 0, space);
}
void pdf_default_appearance::SetCharSpace(float space) {
  const char* const tags[] = {"Tc"};
  ReplaceOrAppend(tags, kOneOperand, 1, Num(space) + vx_string(" Tc"), false);
}

bool pdf_default_appearance::HasLineLeading() const {
  return HasEntry(kLeadingOps[0], 1) || HasEntry(kLeadingOps[1], 1);
}
// Same preference as GetLineLeading: Tl is used only when there is no TL entry.
vx_string pdf_default_appearance::GetLineLeadingString() const {
  vx_string s = NormalizedEntry(kLeadingOps[0], 1);
  return s.IsEmpty() ? NormalizedEntry(kLeadingOps[1], 1) : s;
}
bool pdf_default_appearance::GetLineLeading(float& leading) const {
  return GetOne(*this, kLeadingOps, 2, 0, leading);
}
// Entries in both spellings are removed and a single TL is written, so an old Tl can't linger.
void pdf_default_appearance::SetLineLeading(float leading) {
  ReplaceOrAppend(kLeadingOps, kOneOperand, 2, Num(leading) + vx_string(" TL"), false);
}
