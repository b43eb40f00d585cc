#pragma once

#include <cstdint>
#include <vector>

// 16-bit mono PCM sound.
struct Pcm {
    int sampleRate = 0;
    std::vector<std::int16_t> samples;

    double Seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0; }
    // The largest absolute sample value, 0 for silence.
    int Peak() const;
};

// The samples of a RIFF/WAVE file holding 16-bit mono PCM. A data chunk that claims more
// bytes than the file holds (as a writer that streams its output may leave it) is read to the
// end of the file. Throws std::runtime_error naming what is wrong with any other file.
Pcm ReadWave(const std::vector<std::uint8_t>& bytes);

// Cuts the quiet before and after the sound down to lead and trail seconds, which fade in and
// out. Quiet is every 10 ms window whose RMS level stays below 2 % of the peak sample (-34 dB),
// which leaves out the synthesiser's faint breath after a final vowel; a sound without any
// louder window is left as it is.
void TrimSilence(Pcm& sound, double lead, double trail);

// A canonical RIFF/WAVE file of the sound: a 44-byte header ("RIFF", "WAVE", a 16-byte
// "fmt " chunk of PCM format 1, one channel, 16 bits, then "data").
std::vector<std::uint8_t> WaveBytes(const Pcm& sound);
