/*
 * Reads WAVE bytes into samples, trims their quiet ends and writes them out as a file again.
 * ReadWave walks the chunks with the little-endian readers and fills a Pcm, TrimSilence replaces
 * that Pcm's samples in place, and WaveBytes puts a fixed header before them. Nothing is kept
 * between calls: the Pcm alone carries the sound from step to step.
 */
#include "Wave.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// The top byte is widened to unsigned first, since 0x80 or more shifted by 24 would overflow a
// signed int. Neither this nor U16 checks bounds; the caller must know that the bytes are there.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Checks the length itself, so asking past the end simply answers false; an empty file fails
// ReadWave's first test this way.
bool Tag(const std::vector<std::uint8_t>& b, std::size_t at, const char* tag) {
    return b.size() >= at + 4 && std::string(b.begin() + at, b.begin() + at + 4) == tag;
}

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

// Samples are widened to int because the absolute value of -32768 does not fit 16 bits.
int Pcm::Peak() const {
    int peak = 0;
    for (std::int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

Pcm ReadWave(const std::vector<std::uint8_t>& bytes) {
    if (!Tag(bytes, 0, "RIFF") || !Tag(bytes, 8, "WAVE"))
        throw std::runtime_error("not a RIFF/WAVE file");
    Pcm sound;
    bool haveFormat = false;
    std::size_t at = 12;
    // Besides the 8 header bytes, this guarantees body <= bytes.size(), so the subtraction for the
    // data length below cannot wrap.
    while (at + 8 <= bytes.size()) {
        const std::size_t size = U32(bytes, at + 4);
        const std::size_t body = at + 8;
        if (Tag(bytes, at, "fmt ")) {
            if (size < 16 || body + 16 > bytes.size())
                throw std::runtime_error("short fmt chunk");
            if (U16(bytes, body) != 1 || U16(bytes, body + 2) != 1 || U16(bytes, body + 14) != 16)
                throw std::runtime_error("not 16-bit mono PCM");
            sound.sampleRate = static_cast<int>(U32(bytes, body + 4));
            haveFormat = true;
        } else if (Tag(bytes, at, "data")) {
            if (!haveFormat)
                throw std::runtime_error("data chunk before the fmt chunk");
            // Whole samples only: 7 bytes give 3 samples and the odd byte is dropped.
            const std::size_t length = std::min(size, bytes.size() - body) / 2;
            sound.samples.resize(length);
            for (std::size_t i = 0; i < length; ++i)
                sound.samples[i] = static_cast<std::int16_t>(U16(bytes, body + 2 * i));
            return sound;
        }
        // RIFF pads odd chunks to an even length: a body of 5 bytes takes 6. Without the extra
        // byte every later tag would be read one byte off.
        at = body + size + (size & 1);
    }
    throw std::runtime_error("no data chunk");
}

void TrimSilence(Pcm& sound, double lead, double trail) {
    // 220 samples at 22050 Hz. The minimum of 1 keeps the loop advancing at rates below 100 Hz.
    const std::size_t window = std::max<std::size_t>(1, std::size_t(sound.sampleRate) / 100);
    // A peak of 10000 gives 200. For pure silence it is 0, which every window reaches, so silence
    // is kept whole.
    const double threshold = 0.02 * sound.Peak();
    const std::size_t count = sound.samples.size();
    std::size_t first = count, last = 0; // first and one past the last loud sample
    for (std::size_t at = 0; at < count; at += window) {
        const std::size_t end = std::min(count, at + window);
        double energy = 0;
        for (std::size_t i = at; i < end; ++i)
            energy += double(sound.samples[i]) * sound.samples[i];
        if (std::sqrt(energy / double(end - at)) >= threshold) {
            first = std::min(first, at);
            last = end;
        }
    }
    // An empty sound ends here, with both marks at 0.
    if (first >= last)
        return;
    // The inner minimum stops the unsigned subtraction at the sound's start: with 440 quiet
    // samples and a lead of 1102, begin is 0 and the fade lasts 440. lead and trail must not be
    // negative.
    const std::size_t begin = first - std::min(first, std::size_t(lead * sound.sampleRate));
    const std::size_t end = std::min(count, last + std::size_t(trail * sound.sampleRate));
    std::vector<std::int16_t> kept(sound.samples.begin() + std::ptrdiff_t(begin),
                                   sound.samples.begin() + std::ptrdiff_t(end));
    // Both fades lie wholly in the kept quiet, so the loud part is never scaled; a length of 0
    // skips its loop and the division.
    const std::size_t fadeIn = first - begin, fadeOut = end - std::min(end, last);
    for (std::size_t i = 0; i < fadeIn; ++i)
        kept[i] = static_cast<std::int16_t>(kept[i] * double(i) / double(fadeIn));
    for (std::size_t i = 0; i < fadeOut; ++i)
        kept[kept.size() - 1 - i] =
            static_cast<std::int16_t>(kept[kept.size() - 1 - i] * double(i) / double(fadeOut));
    sound.samples = std::move(kept);
}

std::vector<std::uint8_t> WaveBytes(const Pcm& sound) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(sound.samples.size() * 2);
    std::vector<std::uint8_t> b;
    b.reserve(44 + dataBytes);
    PutTag(b, "RIFF");
    // Counts everything after these first 8 bytes: 1000 samples make 2000 data bytes and 2036
    // here.
    Put32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);                                                // PCM
    Put16(b, 1);                                                // mono
    Put32(b, static_cast<std::uint32_t>(sound.sampleRate));     // frames per second
    Put32(b, static_cast<std::uint32_t>(sound.sampleRate) * 2); // bytes per second
    Put16(b, 2);                                                // bytes per frame
    Put16(b, 16);                                               // bits per sample
    PutTag(b, "data");
    Put32(b, dataBytes);
    for (std::int16_t s : sound.samples)
        Put16(b, static_cast<std::uint16_t>(s));
    return b;
}
