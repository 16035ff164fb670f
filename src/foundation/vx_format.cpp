// The printf-style engine of the string classes. Each conversion is
// produced on its own with a bounded call (numbers through snprintf on a
// buffer of the measured size, strings and characters converted here), so
// the output can never overrun: the old single-pass size estimate counted
// wide arguments in characters but wrote them as multi-byte UTF-8.
#include "vx_format.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include "vx/vx_conv.h"

namespace {

// Expands a printf-style format in one left-to-right walk, for byte and wide output alike. Literal
// runs are copied as they are; each conversion is parsed into a fresh spec, its argument is read
// at the width the spec names, and an overload chosen by the output type appends the text. Plain
// integers are converted by hand, while other numbers go through snprintf with a rebuilt
// conversion string. The results gather in the caller's buffer without a terminator. A separate
// routine turns a float into short decimal text without an exponent.
struct FormatSpec {
  bool bMinus = false;
  bool bPlus = false;
  bool bZero = false;
  bool bSpace = false;
  bool bHash = false;
  int nWidth = 0;
  int nPrecision = -1;  // -1: none
  char size = 0;        // 0, 'h', 'l', 'q' (ll) or 'L'
};

// Does not return, so the parser can call it in the middle of a conversion and never goes on to
// read an argument whose type it does not know.
[[noreturn]] void FormatFault(const char* what, const char* func) {
  VX_AssertFailed(what, func, __FILE__, __LINE__);
}

void AppendNarrow(vx_format_output* out, const char* s, size_t n) { out->Append(s, n); }
void AppendNarrow(vx_wformat_output* out, const char* s, size_t n) {
  if (!n) return;
  wchar_t* dst = out->Extend(n);
  // Going through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes 233 and not a
  // negative value where char is signed.
  for (size_t i = 0; i < n; i++) dst[i] = static_cast<unsigned char>(s[i]);
  out->Commit(n);
}

// The printf "%…" text of one number, measured first and then written.
template <class Out, class V>
void AppendPrintf(Out* out, const char* sub, V value) {
  char stack[128];
  int n = snprintf(stack, sizeof(stack), sub, value);
  if (n < 0) return;
  // snprintf returns the length without the terminator, so 127 characters still fit the stack
  // buffer, while 128 need 129 bytes and take the heap path.
  if (static_cast<size_t>(n) < sizeof(stack)) {
    AppendNarrow(out, stack, static_cast<size_t>(n));
    return;
  }
  char* heap = static_cast<char*>(VX_AllocMemoryOrAbort(static_cast<size_t>(n) + 1));
  int m = snprintf(heap, static_cast<size_t>(n) + 1, sub, value);
  if (m > 0) AppendNarrow(out, heap, static_cast<size_t>(m < n ? m : n));
  VX_FreeMemory(heap);
}

// Plain "%d", "%u", "%x" and "%X" (no flags, width or precision) without
// going through snprintf: the common case of object numbers and lengths.
bool IsPlain(const FormatSpec& s) {
  // The size modifier is left out of the test because it only decides how the argument is read; by
  // this point the value is already widened.
  return !s.bMinus && !s.bPlus && !s.bZero && !s.bSpace && !s.bHash && s.nWidth == 0 &&
         s.nPrecision < 0;
}

// Digits are produced lowest first, so the buffer is filled backwards from its end. The largest
// 64-bit value has 20 decimal digits, which with a sign fits in 24. Radix 16 needs fewer.
template <class Out>
void AppendPlainInteger(Out* out, unsigned long long magnitude, bool negative, unsigned radix,
                        bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char buf[24];
  char* end = buf + sizeof(buf);
  char* p = end;
  // The test comes last so that zero still yields one digit.
  do {
    *--p = digits[magnitude % radix];
    magnitude /= radix;
  } while (magnitude);
  if (negative) *--p = '-';
  AppendNarrow(out, p, static_cast<size_t>(end - p));
}

// "%" + flags + width + precision + `mods` + `conv`, with "*" resolved.
void BuildSub(char* sub, size_t size, const FormatSpec& s, const char* mods, char conv) {
  // At most five flags and the terminator are stored.
  char flags[8];
  int f = 0;
  if (s.bMinus) flags[f++] = '-';
  if (s.bPlus) flags[f++] = '+';
  if (s.bZero) flags[f++] = '0';
  if (s.bSpace) flags[f++] = ' ';
  if (s.bHash) flags[f++] = '#';
  flags[f] = 0;
  char width[16] = "";
  if (s.nWidth > 0) snprintf(width, sizeof(width), "%d", s.nWidth);
  char prec[16] = "";
  // Precision 0 is written out as ".0", since it means something different from no precision at
  // all.
  if (s.nPrecision >= 0) snprintf(prec, sizeof(prec), ".%d", s.nPrecision);
  // For "%-8.3hd" the integer path passes "ll" and gets "%-8.3lld": the short was already cut to
  // size when it was read.
  snprintf(sub, size, "%%%s%s%s%s%c", flags, width, prec, mods, conv);
}

// Width counts elements of the output, bytes or wide characters. "%6s" with "abcd" gives two
// spaces first, "%-6s" puts them last. The zero flag has no effect on text.
template <class Out, class T>
void AppendPadded(Out* out, const FormatSpec& s, const T* text, size_t n) {
  size_t width = static_cast<size_t>(s.nWidth);
  // The comparison guards the unsigned subtraction, which would wrap when the text is longer than
  // the width.
  size_t pad = width > n ? width - n : 0;
  if (!s.bMinus) out->Fill(' ', pad);
  out->Append(text, n);
  if (s.bMinus) out->Fill(' ', pad);
}

// printf prints "(null)" for a null string unless a precision below 6 cuts
// it to nothing.
const char* NullText(const FormatSpec& s) {
  return (s.nPrecision < 0 || s.nPrecision >= 6) ? "(null)" : "";
}

// Byte output pieces -------------------------------------------------------
void PutByteString(vx_format_output* out, const FormatSpec& s, const char* str) {
  if (!str) str = NullText(s);
  // With a precision the scan stops at that many bytes, so the string needs no terminator within
  // them.
  size_t n = s.nPrecision >= 0 ? strnlen(str, static_cast<size_t>(s.nPrecision)) : strlen(str);
  AppendPadded(out, s, str, n);
}

// Wide text as UTF-8; a precision bounds the bytes without splitting a
// character.
void PutWideString(vx_format_output* out, const FormatSpec& s, const wchar_t* str) {
  if (!str) {
    PutByteString(out, s, nullptr);
    return;
  }
  vx_format_output tmp;
  // Without a precision the limit is the largest size_t, so the loop below needs no separate case.
  size_t limit = s.nPrecision >= 0 ? static_cast<size_t>(s.nPrecision) : static_cast<size_t>(-1);
  for (; *str; ++str) {
    VX_BYTE bytes[6];
    int n = VX_EncodeUTF8Char(static_cast<VX_DWORD>(*str), bytes);
    // With precision 3 and two characters of two bytes each, the first is kept and the second
    // would reach 4, so the text ends at 2 bytes. Stopping here also keeps a shorter later
    // character from slipping in.
    if (tmp.Length() + static_cast<size_t>(n) > limit) break;
    tmp.Append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
  }
  // Padding needs the length in encoded bytes, which is why the text is gathered in a temporary
  // first.
  AppendPadded(out, s, tmp.Data(), tmp.Length());
}

// The width is measured against the encoded bytes, and a precision is ignored.
void PutWideChar(vx_format_output* out, const FormatSpec& s, wint_t ch) {
  VX_BYTE bytes[6];
  int n = VX_EncodeUTF8Char(static_cast<VX_DWORD>(static_cast<wchar_t>(ch)), bytes);
  AppendPadded(out, s, reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
}

// The length is passed as 1, so a zero character is written like any other.
void PutByteChar(vx_format_output* out, const FormatSpec& s, int ch) {
  char c = static_cast<char>(static_cast<unsigned char>(ch));
  AppendPadded(out, s, &c, 1);
}

// Wide output pieces -------------------------------------------------------
void PutWideString(vx_wformat_output* out, const FormatSpec& s, const wchar_t* str) {
  if (!str) {
    // The byte-string overload for wide output hands its null strings to this one, so the text is
    // widened here directly.
    const char* null = NullText(s);
    vx_wformat_output tmp;
    AppendNarrow(&tmp, null, strlen(null));
    AppendPadded(out, s, tmp.Data(), tmp.Length());
    return;
  }
  size_t n = s.nPrecision >= 0 ? wcsnlen(str, static_cast<size_t>(s.nPrecision)) : wcslen(str);
  AppendPadded(out, s, str, n);
}

// UTF-8 text decoded; a precision bounds the characters.
void PutByteString(vx_wformat_output* out, const FormatSpec& s, const char* str) {
  if (!str) {
    PutWideString(out, s, nullptr);
    return;
  }
  vx_wformat_output tmp;
  size_t limit = s.nPrecision >= 0 ? static_cast<size_t>(s.nPrecision) : static_cast<size_t>(-1);
  VX_UTF8DecodeState st;
  // The limit is checked in decoded characters before each byte. A sequence cut off by the end of
  // the string adds nothing, because only its last byte completes a character.
  for (const VX_BYTE* p = reinterpret_cast<const VX_BYTE*>(str); *p && tmp.Length() < limit; ++p) {
    VX_DWORD code;
    if (VX_UTF8DecodeStep(&st, *p, &code)) tmp.Push(static_cast<wchar_t>(code));
  }
  AppendPadded(out, s, tmp.Data(), tmp.Length());
}

void PutWideChar(vx_wformat_output* out, const FormatSpec& s, wint_t ch) {
  wchar_t c = static_cast<wchar_t>(ch);
  AppendPadded(out, s, &c, 1);
}

void PutByteChar(vx_wformat_output* out, const FormatSpec& s, int ch) {
  // A single byte is widened by value, not decoded as UTF-8, so the result lies in 0..255.
  wchar_t c = static_cast<unsigned char>(ch);
  AppendPadded(out, s, &c, 1);
}

// The engine, over the format's element type. In a byte format "%s" is a
// byte string and "%S" a wide one; a wide format swaps the two.
#define VX_FORMAT_ASSERT(cond) ((cond) ? (void)0 : VX_AssertFailed(#cond, func, __FILE__, __LINE__))

// C is the element type of the format and Out the matching buffer. bWideFormat settles what an
// unmodified string or character conversion expects; func is the name reported when a format is
// rejected.
template <class C, class Out>
void FormatImpl(Out* out, const C* lpszFormat, va_list args, bool bWideFormat, const char* func) {
  va_list ap;
  // Reading goes through a copy, so the caller's args is not advanced; va_end below pairs with
  // this copy.
  va_copy(ap, args);
  const C* p = lpszFormat;
  while (*p) {
    if (*p != '%') {
      const C* q = p;
      while (*q && *q != '%') q++;
      out->Append(p, static_cast<size_t>(q - p));
      p = q;
      continue;
    }
    p++;
    // Only an immediate second percent sign is a literal. "%5%" reaches the default case and
    // faults.
    if (*p == '%') {
      out->Push('%');
      p++;
      continue;
    }
    FormatSpec s;
    // Flags; "*" here or in the width position reads the width argument.
    for (;; p++) {
      if (*p == '-') {
        s.bMinus = true;
      } else if (*p == '+') {
        s.bPlus = true;
      } else if (*p == '0') {
        s.bZero = true;
      } else if (*p == ' ') {
        s.bSpace = true;
      } else if (*p == '#') {
        s.bHash = true;
      } else {
        break;
      }
    }
    if (*p == '*') {
      int nWidth = va_arg(ap, int);
      // A negative width argument fails here, whereas C's printf would take it as left alignment.
      VX_FORMAT_ASSERT(nWidth >= 0);
      s.nWidth = nWidth;
      p++;
    } else {
      int nWidth = 0;
      while (*p >= '0' && *p <= '9') {
        // Once the value reaches 100000000 further digits are skipped but not added, so it stays
        // at or below 999999999 and cannot overflow an int. "1234567890" gives 123456789.
        if (nWidth < 100000000) nWidth = nWidth * 10 + static_cast<int>(*p - '0');
        p++;
      }
      VX_FORMAT_ASSERT(nWidth >= 0);
      s.nWidth = nWidth;
    }
    if (*p == '.') {
      p++;
      // A dot with no digits after it means precision 0, as in C.
      int nPrecision = 0;
      if (*p == '*') {
        nPrecision = va_arg(ap, int);
        p++;
      } else {
        while (*p >= '0' && *p <= '9') {
          if (nPrecision < 100000000) nPrecision = nPrecision * 10 + static_cast<int>(*p - '0');
          p++;
        }
      }
      VX_FORMAT_ASSERT(nPrecision >= 0);
      s.nPrecision = nPrecision;
    }
    if (*p == 'I') FormatFault("the size prefix I64 is not supported in formats", func);
    // Size modifiers: F and N are ignored, L marks long double (long long
    // for integers), h a short or single-byte argument, l a long or wide one,
    // ll a long long.
    for (;; p++) {
      if (*p == 'F' || *p == 'N') continue;
      if (*p == 'L') {
        s.size = 'L';
      } else if (*p == 'h') {
        // A second h is rejected, so "%hhd" faults.
        if (s.size == 'h') FormatFault("unsupported conversion in format", func);
        s.size = 'h';
      } else if (*p == 'l') {
        // The first l selects long, the second turns it into long long.
        s.size = s.size == 'l' ? 'q' : 'l';
      } else {
        break;
      }
    }
    C conv = *p;
    // This must come before the step forward, which would otherwise move past the terminator.
    if (!conv) FormatFault("format ends inside a conversion", func);
    p++;
    switch (conv) {
      case 'c':
      case 'C': {
        // In a byte format %c and %hC take a byte character, %lc and %C a wide one. In a wide
        // format %c, %lc and %lC are wide, %hc and %C are bytes.
        bool wide = bWideFormat
                        ? !((conv == 'C' && s.size != 'l') || (conv == 'c' && s.size == 'h'))
                        : ((conv == 'c' && s.size == 'l') || (conv == 'C' && s.size != 'h'));
        if (wide) {
          // Small types are promoted when passed through "...", hence wint_t here and int for the
          // byte character.
          PutWideChar(out, s, va_arg(ap, wint_t));
        } else {
          PutByteChar(out, s, va_arg(ap, int));
        }
        break;
      }
      case 's':
      case 'S': {
        bool wide = bWideFormat
                        ? !((conv == 'S' && s.size != 'l') || (conv == 's' && s.size == 'h'))
                        : ((conv == 's' && s.size == 'l') || (conv == 'S' && s.size != 'h'));
        if (wide) {
          PutWideString(out, s, va_arg(ap, const wchar_t*));
        } else {
          PutByteString(out, s, va_arg(ap, const char*));
        }
        break;
      }
      case 'd':
      case 'i': {
        long long v;
        if (s.size == 'h') {
          // Keeps only the low 16 bits: "%hd" with 70000 prints 4464.
          v = static_cast<short>(va_arg(ap, int));
        } else if (s.size == 'l') {
          v = va_arg(ap, long);
        } else if (s.size == 'q' || s.size == 'L') {
          v = va_arg(ap, long long);
        } else {
          v = va_arg(ap, int);
        }
        if (IsPlain(s)) {
          unsigned long long magnitude = static_cast<unsigned long long>(v);
          // Negating in unsigned arithmetic is defined even for the smallest long long, whose
          // magnitude 2^63 has no signed counterpart.
          if (v < 0) magnitude = 0 - magnitude;
          AppendPlainInteger(out, magnitude, v < 0, 10, false);
          break;
        }
        char sub[64];
        // The value is a long long whatever size was asked for, so the rebuilt conversion must
        // carry "ll" to match it.
        BuildSub(sub, sizeof(sub), s, "ll", static_cast<char>(conv));
        AppendPrintf(out, sub, v);
        break;
      }
      case 'o':
      case 'u':
      case 'x':
      case 'X': {
        unsigned long long v;
        if (s.size == 'h') {
          v = static_cast<unsigned short>(va_arg(ap, int));
        } else if (s.size == 'l') {
          v = va_arg(ap, unsigned long);
        } else if (s.size == 'q' || s.size == 'L') {
          v = va_arg(ap, unsigned long long);
        } else {
          v = va_arg(ap, unsigned int);
        }
        // Octal goes through snprintf even when plain.
        if (IsPlain(s) && conv != 'o') {
          AppendPlainInteger(out, v, false, conv == 'u' ? 10 : 16, conv == 'X');
          break;
        }
        char sub[64];
        BuildSub(sub, sizeof(sub), s, "ll", static_cast<char>(conv));
        AppendPrintf(out, sub, v);
        break;
      }
      case 'p': {
        void* v = va_arg(ap, void*);
        char sub[64];
        BuildSub(sub, sizeof(sub), s, "", 'p');
        AppendPrintf(out, sub, v);
        break;
      }
      case 'e':
      case 'f':
      case 'g':
      case 'G': {
        char sub[64];
        // Only L changes the argument type. A float arrives promoted to double, so "%f" and "%lf"
        // read the same.
        if (s.size == 'L') {
          long double v = va_arg(ap, long double);
          BuildSub(sub, sizeof(sub), s, "L", static_cast<char>(conv));
          AppendPrintf(out, sub, v);
        } else {
          double v = va_arg(ap, double);
          BuildSub(sub, sizeof(sub), s, "", static_cast<char>(conv));
          AppendPrintf(out, sub, v);
        }
        break;
      }
      case 'n': {
        // Counts what the output holds so far, in bytes for a byte format and in wide characters
        // for a wide one.
        int written = static_cast<int>(out->Length());
        if (s.size == 'h') {
          *va_arg(ap, short*) = static_cast<short>(written);
        } else if (s.size == 'l') {
          *va_arg(ap, long*) = written;
        } else if (s.size == 'q' || s.size == 'L') {
          *va_arg(ap, long long*) = written;
        } else {
          *va_arg(ap, int*) = written;
        }
        break;
      }
      default:
        FormatFault("unsupported conversion in format", func);
    }
  }
  va_end(ap);
}

#undef VX_FORMAT_ASSERT

}  // namespace

void VX_FormatBytes(vx_format_output* out, const char* format, va_list args) {
  FormatImpl(out, format, args, false, "vx_string::FormatV");
}

void VX_FormatWide(vx_wformat_output* out, const wchar_t* format, va_list args) {
  FormatImpl(out, format, args, true, "vx_wstring::FormatV");
}

// Scales the magnitude by growing powers of ten until the rounded value has six digits or six
// decimals are used, then splits it and drops trailing zeros. 1.5 reaches 150000 at k = 5, splits
// into 1 and 50000, and gives "1.5".
int VX_FormatFloat(float value, char* buf, size_t bufSize) {
  // Handled before the sign is looked at, so negative zero and NaN both give "0".
  if (value == 0.0f || isnan(value)) {
    snprintf(buf, bufSize, "0");
    return 1;
  }
  bool negative = value < 0;
  float m = fabsf(value);
  // Infinity becomes the largest finite value, so the output is still made of digits.
  if (isinf(m)) m = 3.402823466e+38f;  // the largest float
  static const float kPow10[7] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f, 1000000.0f};
  int k = 0;
  double v = 0;
  for (k = 0;; k++) {
    // Single precision on purpose: the product and the rounding term.
    float scaled = m * kPow10[k];
    float rounded = scaled + 0.5f;
    v = floor(static_cast<double>(rounded));
    if (v > 99999 || k == 6) break;
  }
  // A magnitude that rounds to zero at six decimals loses its sign too, so no "-0" appears.
  if (v == 0) {
    snprintf(buf, bufSize, "0");
    return 1;
  }
  // Values this large may exceed 64 bits, so they are printed from the double and skip the integer
  // split below.
  if (k == 0) {
    // Whole numbers of any size, without an exponent.
    return snprintf(buf, bufSize, "%s%.0f", negative ? "-" : "", v);
  }
  // At least one scaling step was taken, and the step before gave at most 99999, so the value is
  // around a million at most and fits easily.
  unsigned long long iv = static_cast<unsigned long long>(v);
  unsigned long long pow = 1;
  for (int i = 0; i < k; i++) pow *= 10;
  unsigned long long whole = iv / pow;
  unsigned long long frac = iv % pow;
  int len = snprintf(buf, bufSize, "%s%llu", negative ? "-" : "", whole);
  if (frac) {
    char digits[24];
    // Padding to k digits keeps the zeros after the point: 0.05 stops at k = 6 with 50000, which
    // becomes "050000" and then, trimmed, "05".
    snprintf(digits, sizeof(digits), "%0*llu", k, frac);
    int n = k;
    while (n > 0 && digits[n - 1] == '0') n--;
    len += snprintf(buf + len, bufSize - static_cast<size_t>(len), ".%.*s", n, digits);
  }
  return len;
}
