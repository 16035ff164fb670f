/*
 * Checks the conversions between engine values and their Qt or text forms: colours, strings, key
 * flags, dates and parts of URLs. Most tests walk a table of inputs and expected results, with
 * SCOPED_TRACE naming the failing row. The local-time test depends on process-wide state, so it
 * changes the time zone through ZoneScope, which puts the old one back at the end of each block.
 */
#include "framework/base/rf_convert.h"

#include <stdlib.h>
#include <time.h>
#include <string>

#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "vx/vx_graphstate.h"

namespace {

// The colour is in the engine's packing, with red in the low byte: "#ff0000" is 0x0000FF.
struct ColorCase {
  const char* text;
  unsigned int colour;
};

TEST(RFConvertTest, StringToColour) {
  // The digits after # are read as one hex number, and its low 24 bits are the colour. So "#fff"
  // is 0x000FFF with red 0, and the first pair of "#AABBCCDD" falls off the top. A letter that is
  // no hex digit counts as 0, a blank ends the number, and text without # gives 0.
  const ColorCase cases[] = {
      {"  #ff0000", vx_rgb_encode(0xFF, 0, 0)},
      {"red", 0},
      {"", 0},
      {"#fff", vx_rgb_encode(0x00, 0x0F, 0xFF)},
      {"#AABBCCDD", vx_rgb_encode(0xBB, 0xCC, 0xDD)},
      {"#12G456", vx_rgb_encode(0x12, 0x04, 0x56)},
      {"#12 34", vx_rgb_encode(0, 0, 0x12)},
      {"#a1b2c3", vx_rgb_encode(0xA1, 0xB2, 0xC3)},
      {"#", 0},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.colour, RF_String2Color(c.text));
  }
  EXPECT_EQ(0u, RF_String2Color(nullptr));
  EXPECT_EQ(0x0000FFu, RF_String2Color("#ff0000"));
}

TEST(RFConvertTest, ColourToStringRoundTrip) {
  EXPECT_STREQ("#a1b2c3", RF_Color2String(RF_String2Color("#A1B2C3")).c_str());
  EXPECT_STREQ("#000000", RF_Color2String(0).c_str());
  // Bits above blue do not show.
  EXPECT_STREQ("#ff0000", RF_Color2String(0xFF0000FFu).c_str());
}

TEST(RFConvertTest, NumericString) {
  // The test is only for digits and points in non-empty text. It does not promise a number that
  // parses: "." and "1.2.3" pass, and a sign, exponent or blank fails.
  const struct {
    const wchar_t* text;
    bool numeric;
  } cases[] = {{L"", false},    {L"3.14", true}, {L"1.2.3", true}, {L"-1", false},
               {L"1e5", false}, {L" 1", false},  {L"007", true},   {L".", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(vx_string::FromUnicode(c.text).c_str());
    EXPECT_EQ(c.numeric, RF_IsNumericString(vx_wstring(c.text)));
  }
}

TEST(RFConvertTest, StringHandsAcrossTheBoundary) {
  // Narrow strings keep the difference between null and empty, while the wide version below turns
  // null into an empty string that is not null.
  EXPECT_TRUE(RF_VXBS2QString(nullptr).isNull());
  EXPECT_FALSE(RF_VXBS2QString("").isNull());
  EXPECT_TRUE(RF_VXBS2QString("").isEmpty());
  QString fromNull = RF_VXWS2QString(nullptr);
  EXPECT_FALSE(fromNull.isNull());
  EXPECT_TRUE(fromNull.isEmpty());
  EXPECT_FALSE(RF_VXWS2QString(L"").isNull());

  EXPECT_EQ(QString::fromUtf8("Grüße 漢字"), RF_VXBS2QString("Grüße 漢字"));
  EXPECT_STREQ("Grüße 漢字", RF_QString2VXBS(QString::fromUtf8("Grüße 漢字")).c_str());
  EXPECT_TRUE(RF_QString2VXBS(QString()).IsEmpty());

  // A character beyond the basic plane: a surrogate pair in Qt, one
  // wchar_t in the engine.
  QString emoji = QString::fromUcs4(U"\U0001F600", 1);
  ASSERT_EQ(2, emoji.size());
  vx_wstring wide = RF_QString2VXWS(emoji);
  ASSERT_EQ(1, wide.GetLength());
  EXPECT_EQ(static_cast<wchar_t>(0x1F600), wide.c_str()[0]);
  EXPECT_EQ(emoji, RF_VXWS2QString(wide.c_str()));
  EXPECT_EQ(QString::fromUtf8("añ€"), RF_VXWS2QString(L"añ€"));
}

TEST(RFConvertTest, KeysAndModifiers) {
  EXPECT_EQ(static_cast<unsigned int>(Qt::Key_F5), RF_System2RFKeycode(Qt::Key_F5));
  // Each modifier has its own bit and they add up: Shift 0x01 with Control 0x02 gives 0x03.
  // GroupSwitch has no bit and is dropped without disturbing the others.
  const struct {
    Qt::KeyboardModifiers mods;
    unsigned int flags;
  } cases[] = {
      {Qt::NoModifier, 0},
      {Qt::ShiftModifier, 0x01},
      {Qt::ShiftModifier | Qt::ControlModifier, 0x03},
      {Qt::AltModifier, 0x04},
      {Qt::MetaModifier, 0x08},
      {Qt::KeypadModifier, 0x10},
      {Qt::GroupSwitchModifier, 0},
      {Qt::ShiftModifier | Qt::GroupSwitchModifier, 0x01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned int>(c.mods));
    EXPECT_EQ(c.flags, RF_System2RFFlags(c.mods));
  }
}

TEST(RFConvertTest, SignatureStamp) {
  // The time is printed as stored: the 8-hour zone is not applied, and the seconds are cut off,
  // not rounded.
  pdf_datetime dt(2024, 3, 5, 9, 7, 59, 8, 0);
  EXPECT_STREQ("2024-03-05 09:07", RF_GetDateTimeStringForSignature(dt).c_str());
  pdf_datetime early(987, 1, 2, 3, 4, 5, 0, 0);
  // The year is padded to four places with a blank, not a zero.
  EXPECT_STREQ(" 987-01-02 03:04", RF_GetDateTimeStringForSignature(early).c_str());
}

// Runs a body with the process zone set to `tz`, restoring it afterwards.
class ZoneScope {
 public:
  explicit ZoneScope(const char* tz) {
    const char* old = getenv("TZ");
    m_had = old != nullptr;
    // Copied before setenv runs, because the pointer from getenv may not stay valid once the
    // environment changes.
    if (old) m_old = old;
    setenv("TZ", tz, 1);
    // The C library takes up the new TZ when tzset runs, so each change of the variable is
    // followed by it.
    tzset();
  }
  ~ZoneScope() {
    if (m_had)
      setenv("TZ", m_old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Keeps an unset TZ apart from an empty one, which means a different zone; the destructor
  // restores whichever it was.
  bool m_had = false;
  std::string m_old;
};

TEST(RFConvertTest, LocalDateTimeCarriesTheSystemZone) {
  // The date layout expected below is checked only for system languages other than these three.
  ASSERT_NE(QLocale::French, QLocale::system().language());
  ASSERT_NE(QLocale::German, QLocale::system().language());
  ASSERT_NE(QLocale::Spanish, QLocale::system().language());
  {
    // POSIX zones count west positive: this is UTC-03:30.
    ZoneScope zone("XST3:30");
    pdf_datetime utc(2024, 3, 5, 12, 0, 0, 0, 0);
    // 12:00 less 3:30 is 08:30, and the offset is printed with its sign and minutes.
    EXPECT_STREQ("2024/03/05 08:30:00 -03'30'", RF_GetLocalDateTimeString(utc).c_str());
  }
  {
    // The sign is reversed here too: this is UTC+08:00, which carries 20:15 on the last day of
    // December over into the new year.
    ZoneScope zone("XST-8");
    pdf_datetime utc(2024, 12, 31, 20, 15, 1, 0, 0);
    EXPECT_STREQ("2025/01/01 04:15:01 +08'00'", RF_GetLocalDateTimeString(utc).c_str());
  }
}

TEST(RFConvertTest, SystemDateAndTimeFormats) {
  QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  QRegularExpression time(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
  EXPECT_TRUE(date.match(QString::fromUtf8(RF_GetSystemDateString().c_str())).hasMatch());
  EXPECT_TRUE(time.match(QString::fromUtf8(RF_GetSystemTimeString().c_str())).hasMatch());
  QDateTime now = RF_GetCurrentQDateTime();
  EXPECT_TRUE(now.isValid());
  EXPECT_EQ(0, now.time().msec());
  // Five seconds of slack, in either direction, cover the time between the two clock readings.
  EXPECT_LE(qAbs(now.secsTo(QDateTime::currentDateTime())), 5);
  EXPECT_TRUE(RF_GetCurrentQDate().isValid());
  EXPECT_TRUE(RF_GetCurrentQTime().isValid());
}

TEST(RFConvertTest, UrlHelpers) {
  const struct {
    const char* url;
    const char* base;
  } bases[] = {
      {"https://host:8080/path/a?q=1", "https://host:8080"},
      {"https://host", "https://host"},
      {"file:///tmp/x", "file://"},
      {"a/b", "a/b"},
      {"", ""},
  };
  for (const auto& c : bases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(QString::fromUtf8(c.base), RF_URL_GetBaseURL(QString::fromUtf8(c.url)));
  }
  // Values are returned as they stand in the URL, with %20 not decoded. A parameter that is
  // present but empty gives an empty string that is not null, so callers can tell it from an
  // absent one.
  const struct {
    const char* url;
    const char* name;
    const char* value;  // null: absent
  } params[] = {
      {"a.html?x=1&id=42", "id", "42"},
      {"a.html?x=1&id=42", "x", "1"},
      {"a.html?x=1&id=42", "y", nullptr},
      {"a.html?id=&x=1", "id", ""},
      {"a.html?id=a%20b", "id", "a%20b"},
      // The name is literal text, not a pattern.
      {"a.html?axb=1", "a.b", nullptr},
      {"a.html?a.b=2", "a.b", "2"},
  };
  for (const auto& c : params) {
    SCOPED_TRACE(std::string(c.url) + " " + c.name);
    QString value = RF_URL_GetParam(QString::fromUtf8(c.url), QString::fromUtf8(c.name));
    if (c.value) {
      EXPECT_EQ(QString::fromUtf8(c.value), value);
      EXPECT_FALSE(value.isNull());
    } else {
      EXPECT_TRUE(value.isNull());
    }
  }
}

}  // namespace
