/*
 * Walks the chunks of a WAV file held in memory and returns at the first samples chunk. The format
 * chunk has to come before it, since the frame size decides where the samples are cut. The result
 * is written only in that last step, so a failure leaves the caller's struct as it was.
 */
#include "capture_wav.h"

#include <QtEndian>

namespace {

quint32 U32(const QByteArray& b, int at) {
  return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData() + at));
}

quint16 U16(const QByteArray& b, int at) {
  return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(b.constData() + at));
}

// Lets a caller report and leave in one statement; error may be null.
bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

bool RF_ParseWav(const QByteArray& bytes, RF_WavData& wav, QString* error) {
  if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
    return Fail(error, QStringLiteral("not a RIFF WAVE file"));
  QAudioFormat format;
  bool haveFormat = false;
  int at = 12;
  while (at + 8 <= bytes.size()) {
    const QByteArray id = bytes.mid(at, 4);
    const quint32 size = U32(bytes, at + 4);
    // The size is a full 32-bit value, so the end is computed in 64 bits; in int a size near 4 GB
    // would wrap and pass the check.
    const qint64 body = at + 8;
    if (body + static_cast<qint64>(size) > bytes.size()) {
      // A recorder stopped before it finished writes the data size as 0 or
      // too large; the samples that are there still play.
      if (id != "data")
        return Fail(error,
                    QStringLiteral("chunk \"%1\" runs past the end").arg(QString::fromLatin1(id)));
    }
    if (id == "fmt ") {
      if (size < 16) return Fail(error, QStringLiteral("format chunk too short"));
      const quint16 tag = U16(bytes, body);
      const quint16 channels = U16(bytes, body + 2);
      const quint32 rate = U32(bytes, body + 4);
      const quint16 bits = U16(bytes, body + 14);
      const bool pcm = tag == 1 || (tag == 0xFFFE && size >= 40);
      const bool flt = tag == 3 && bits == 32;
      if (!pcm && !flt) return Fail(error, QStringLiteral("codec %1 is not PCM").arg(tag));
      if (channels == 0 || rate == 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return Fail(error, QStringLiteral("unusable format: %1 channels, %2 Hz, %3 bits")
                               .arg(channels)
                               .arg(rate)
                               .arg(bits));
      format.setCodec(QStringLiteral("audio/pcm"));
      format.setByteOrder(QAudioFormat::LittleEndian);
      format.setChannelCount(channels);
      format.setSampleRate(static_cast<int>(rate));
      format.setSampleSize(bits);
      // WAV stores 8-bit samples unsigned and wider integers signed.
      format.setSampleType(flt ? QAudioFormat::Float
                               : (bits == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt));
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return Fail(error, QStringLiteral("samples before the format chunk"));
      const qint64 available = bytes.size() - body;
      const qint64 length = (size == 0 || static_cast<qint64>(size) > available)
                                ? available
                                : static_cast<qint64>(size);
      // A cut recording may end inside a frame. With 16-bit stereo a frame is 4 bytes, so 4103
      // bytes give 4100.
      const int frame = format.bytesPerFrame();
      wav.format = format;
      wav.samples = bytes.mid(static_cast<int>(body), static_cast<int>(length - length % frame));
      return true;
    }
    // An odd chunk is followed by a pad byte its size leaves out: a body at 20 with size 5 leads
    // to 26.
    at = static_cast<int>(body + static_cast<qint64>(size) + (size & 1));
  }
  return Fail(error, haveFormat ? QStringLiteral("no samples") : QStringLiteral("no format chunk"));
}
