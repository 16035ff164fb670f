// Reading the recorder's WAV files back for playing.
#include <gtest/gtest.h>

#include <QtEndian>

#include "capture/capture_wav.h"

namespace {

// WAV stores its numbers little-endian whatever the host's order: 44100 (0xAC44) becomes the bytes
// 44 AC 00 00.
QByteArray U32(quint32 v) {
  QByteArray b(4, '\0');
  qToLittleEndian<quint32>(v, reinterpret_cast<uchar*>(b.data()));
  return b;
}

QByteArray U16(quint16 v) {
  QByteArray b(2, '\0');
  qToLittleEndian<quint16>(v, reinterpret_cast<uchar*>(b.data()));
  return b;
}

// A negative `declared` writes the body's true size; 0 or more is written as given, so a header
// can lie about its body. No pad byte is added after an odd body: the caller appends it, as the
// LIST case does.
QByteArray Chunk(const char* id, const QByteArray& body, qint64 declared = -1) {
  return QByteArray(id, 4) + U32(declared < 0 ? body.size() : static_cast<quint32>(declared)) +
         body;
}

// Builds the 16-byte format body. The byte rate and frame size are derived: 2 channels of 16 bits
// at 44100 give 176400 bytes a second and 4 bytes a frame.
QByteArray Fmt(quint16 tag, quint16 channels, quint32 rate, quint16 bits) {
  return Chunk("fmt ", U16(tag) + U16(channels) + U32(rate) + U32(rate * channels * bits / 8) +
                           U16(channels * bits / 8) + U16(bits));
}

// The RIFF size leaves out its own 8-byte header but counts "WAVE": a 24-byte format chunk and a
// 16-byte data chunk give 44, in a file of 52 bytes.
QByteArray Wave(const QByteArray& chunks) {
  return "RIFF" + U32(4 + chunks.size()) + "WAVE" + chunks;
}

}  // namespace

TEST(capture_wav, reads_formats_and_samples) {
  // Eight bytes make two whole frames both as 16-bit stereo and as 32-bit mono, so nothing is cut
  // unless a case adds to them.
  const QByteArray samples = QByteArray::fromHex("0100020003000400");
  struct Case {
    const char* what;
    QByteArray file;
    int channels, rate, bits;
    QAudioFormat::SampleType type;
    // Samples come back byte for byte, with no conversion. In the last case 10 bytes are present
    // and 1000 declared: the size is limited to the 10, then to two 4-byte frames, which leaves 8.
    QByteArray expected;
  } cases[] = {
      {"16-bit stereo", Wave(Fmt(1, 2, 44100, 16) + Chunk("data", samples)), 2, 44100, 16,
       QAudioFormat::SignedInt, samples},
      {"8-bit mono is unsigned", Wave(Fmt(1, 1, 8000, 8) + Chunk("data", "\x80\x81\x7f")), 1, 8000,
       8, QAudioFormat::UnSignedInt, "\x80\x81\x7f"},
      {"32-bit float", Wave(Fmt(3, 1, 48000, 32) + Chunk("data", samples)), 1, 48000, 32,
       QAudioFormat::Float, samples},
      // Chunks the player does not need are stepped over, odd sizes padded.
      {"a list chunk first",
       Wave(Chunk("LIST", "abc") + QByteArray(1, '\0') + Fmt(1, 2, 44100, 16) +
            Chunk("data", samples)),
       2, 44100, 16, QAudioFormat::SignedInt, samples},
      // A recording cut off before its header was finished still plays.
      {"data size 0", Wave(Fmt(1, 2, 44100, 16) + Chunk("data", samples, 0)), 2, 44100, 16,
       QAudioFormat::SignedInt, samples},
      {"data size past the end, partial frame dropped",
       Wave(Fmt(1, 2, 44100, 16) + Chunk("data", samples + "\x05\x06", 1000)), 2, 44100, 16,
       QAudioFormat::SignedInt, samples},
  };
  for (const Case& c : cases) {
    RF_WavData wav;
    QString error;
    // A refused file ends the whole test here, as the format checks below would have nothing to
    // look at.
    ASSERT_TRUE(RF_ParseWav(c.file, wav, &error)) << c.what << ": " << error.toStdString();
    EXPECT_EQ(wav.format.channelCount(), c.channels) << c.what;
    EXPECT_EQ(wav.format.sampleRate(), c.rate) << c.what;
    EXPECT_EQ(wav.format.sampleSize(), c.bits) << c.what;
    EXPECT_EQ(wav.format.sampleType(), c.type) << c.what;
    EXPECT_EQ(wav.format.byteOrder(), QAudioFormat::LittleEndian) << c.what;
    EXPECT_EQ(wav.samples, c.expected) << c.what;
  }
}

// Each file breaks one rule, so the reason shows which check refused it. A format chunk that
// declares 4000 bytes and holds 16 is an error, unlike an overlong data chunk, which is read up to
// the end of the file.
TEST(capture_wav, refuses_other_files_with_a_reason) {
  const QByteArray samples = QByteArray::fromHex("01000200");
  struct Case {
    const char* what;
    QByteArray file;
    // Codec numbers are reported in decimal, so tag 0x55 reads as 85.
    const char* reason;
  } cases[] = {
      {"empty", QByteArray(), "not a RIFF WAVE file"},
      {"another RIFF kind", "RIFF" + U32(4) + "AVI ", "not a RIFF WAVE file"},
      {"compressed", Wave(Fmt(0x55, 2, 44100, 16) + Chunk("data", samples)), "codec 85 is not PCM"},
      {"no channels", Wave(Fmt(1, 0, 44100, 16) + Chunk("data", samples)), "unusable format"},
      {"12 bits", Wave(Fmt(1, 1, 44100, 12) + Chunk("data", samples)), "unusable format"},
      {"short format", Wave(Chunk("fmt ", "12345678") + Chunk("data", samples)),
       "format chunk too short"},
      {"samples first", Wave(Chunk("data", samples) + Fmt(1, 2, 44100, 16)),
       "samples before the format chunk"},
      {"format past the end", Wave(Chunk("fmt ", QByteArray(16, '\1'), 4000)),
       "chunk \"fmt \" runs past the end"},
      {"no samples", Wave(Fmt(1, 2, 44100, 16)), "no samples"},
      {"nothing but the header", Wave(QByteArray()), "no format chunk"},
  };
  for (const Case& c : cases) {
    RF_WavData wav;
    // A marker that must survive: a failed parse may not leave half-read samples in the caller's
    // object.
    wav.samples = "untouched";
    QString error;
    EXPECT_FALSE(RF_ParseWav(c.file, wav, &error)) << c.what;
    // Only the start is compared, so a message may go on with further detail.
    EXPECT_TRUE(error.startsWith(QLatin1String(c.reason))) << c.what << ": " << error.toStdString();
    EXPECT_EQ(wav.samples, QByteArray("untouched")) << c.what;
  }
}
