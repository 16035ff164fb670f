// The recorder's WAV files read back for playing: the sample format and
// where the samples are.
#ifndef CAPTURE_WAV_H
#define CAPTURE_WAV_H

#include <QAudioFormat>
#include <QByteArray>
#include <QString>

struct RF_WavData {
  QAudioFormat format;
  QByteArray samples;
};

// Reads a RIFF WAVE file of integer PCM (8, 16, 24 or 32 bits) or 32-bit
// float samples. False with `error` set when the bytes are not such a file
// (too short, another container, a compressed codec, a chunk running past
// the end); `wav` is then untouched.
bool RF_ParseWav(const QByteArray& bytes, RF_WavData& wav, QString* error);

#endif  // CAPTURE_WAV_H
