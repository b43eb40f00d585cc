/*
 * Builds the round in memory from the constant tables below. MenuMelodyMidi finds the common end
 * of all voices, then makes one Event list for the tempo track and one per voice, with ticks
 * counted from the start of the piece. Track turns such a list into a chunk, replacing absolute
 * ticks by the differences MIDI stores. The chunks are joined behind the file header, which holds
 * their number and the tick resolution.
 */
#include "MenuMelody.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kTicksPerQuarter = 480;
constexpr int kTicksPerEighth = kTicksPerQuarter / 2;
constexpr int kMicrosecondsPerQuarter = 500000; // 120 beats per minute
constexpr int kBarEighths = 8;                  // 4/4

struct Note {
    int pitch;   // MIDI key number, G major from G4 (67)
    int eighths; // length
};

// The tune, eight bars: each pair of bars repeats one phrase.
constexpr Note kPhrases[][6] = {
    {{67, 2}, {69, 2}, {71, 2}, {67, 2}},                   // Pa-nie Ja-nie
    {{71, 2}, {72, 2}, {74, 4}},                            // Rano wstań
    {{74, 1}, {76, 1}, {74, 1}, {72, 1}, {71, 2}, {67, 2}}, // Wszystkie dzwony biją
    {{67, 2}, {62, 2}, {67, 4}},                            // Bim, bam, bom
};
// Notes in use per row of kPhrases. Shorter rows are padded with zero notes up to six, so loops
// must stop at this count; change both tables together.
constexpr int kPhraseNotes[] = {4, 3, 6, 3};

struct Voice {
    int program;   // General MIDI instrument, 0-based
    int transpose; // semitones
    int velocity;
    int entryEighths; // when the voice begins
    const char* name;
};

constexpr Voice kVoices[] = {
    {73, 0, 96, 0, "Flet"},                    // flute
    {71, -12, 84, 2 * kBarEighths, "Klarnet"}, // clarinet, an octave lower
    {9, 12, 72, 4 * kBarEighths, "Dzwonki"},   // glockenspiel, an octave higher
};
constexpr int kRepeats = 2;

// A MIDI message at an absolute tick. The bytes include the status byte, as running status is not
// used, but not the delta time, which Track adds.
struct Event {
    int tick;
    int order; // at one tick: note-offs (0) before note-ons (1)
    std::vector<std::uint8_t> bytes;
};

// Appends a MIDI variable-length number: seven bits per byte, highest group first, the top bit set
// on all but the last byte. The groups are collected lowest first and written backwards, so 480 (3
// * 128 + 96) gives 0x83 0x60. The do loop makes zero still yield one byte.
void PutVarLen(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    while (n-- > 0)
        out.push_back(static_cast<std::uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

// Appends the low bytes of value, highest first, and drops anything above them: 500000 in 3 bytes
// gives 07 A1 20.
void PutBig(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> Meta(std::uint8_t type, const std::string& data) {
    std::vector<std::uint8_t> b{0xFF, type};
    PutVarLen(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// One "MTrk" chunk of the events, sorted, closed by an end-of-track event at endTick.
std::vector<std::uint8_t> Track(std::vector<Event> events, int endTick) {
    // Puts a voice's name and program change before a note that also starts at tick 0. Stability
    // keeps events with equal tick and order as they were added.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<std::uint8_t> body;
    int last = 0;
    for (const Event& e : events) {
        PutVarLen(body, static_cast<std::uint32_t>(e.tick - last));
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        last = e.tick;
    }
    // endTick must not lie before the last event, or this difference would wrap to a huge delay.
    PutVarLen(body, static_cast<std::uint32_t>(endTick - last));
    body.insert(body.end(), {0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> chunk{'M', 'T', 'r', 'k'};
    PutBig(chunk, static_cast<std::uint32_t>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// Length of one pass through the tune: four phrases of 8 eighths, each counted twice, give 64
// eighths, or eight bars.
int TuneEighths() {
    int total = 0;
    for (std::size_t p = 0; p < std::size(kPhrases); ++p)
        for (int i = 0; i < kPhraseNotes[p]; ++i)
            total += 2 * kPhrases[p][i].eighths; // each phrase is sung twice
    return total;
}

} // namespace

std::vector<std::uint8_t> MenuMelodyMidi() {
    // The last entry decides the end: (32 + 2 * 64) * 240 = 38400 ticks, and 38880 with the
    // closing rest. Every track is closed at this same tick.
    int endTick = 0;
    for (const Voice& v : kVoices)
        endTick = std::max(endTick, (v.entryEighths + kRepeats * TuneEighths()) * kTicksPerEighth);
    endTick += kTicksPerQuarter; // a beat of rest before the music ends

    std::vector<std::vector<std::uint8_t>> tracks;
    {
        std::vector<Event> conductor;
        conductor.push_back({0, 0, Meta(0x03, "Panie Janie (melodia tradycyjna)")});
        // Time signature 4/4: the denominator is stored as a power of two, so 2 means quarters.
        conductor.push_back({0, 0, {0xFF, 0x58, 0x04, 4, 2, 24, 8}});
        std::vector<std::uint8_t> tempo{0xFF, 0x51, 0x03};
        PutBig(tempo, kMicrosecondsPerQuarter, 3);
        conductor.push_back({0, 0, tempo});
        tracks.push_back(Track(conductor, endTick));
    }
    for (std::size_t channel = 0; channel < std::size(kVoices); ++channel) {
        const Voice& v = kVoices[channel];
        // The voice's index is its channel, held in the low four bits of the status bytes, so the
        // table can have 16 voices at most. In General MIDI, index 9 would be the percussion
        // channel.
        const auto ch = static_cast<std::uint8_t>(channel);
        std::vector<Event> events;
        events.push_back({0, 0, Meta(0x03, v.name)});
        events.push_back(
            {0, 0, {static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(v.program)}});
        int tick = v.entryEighths * kTicksPerEighth;
        for (int r = 0; r < kRepeats; ++r)
            for (std::size_t p = 0; p < std::size(kPhrases); ++p)
                for (int twice = 0; twice < 2; ++twice)
                    for (int i = 0; i < kPhraseNotes[p]; ++i) {
                        const Note& n = kPhrases[p][i];
                        const auto key = static_cast<std::uint8_t>(n.pitch + v.transpose);
                        const int length = n.eighths * kTicksPerEighth;
                        // Detached notes: each sounds for all but a sixteenth of a quarter.
                        events.push_back({tick,
                                          1,
                                          {static_cast<std::uint8_t>(0x90 | ch), key,
                                           static_cast<std::uint8_t>(v.velocity)}});
                        // The note-off comes 60 ticks early: an eighth sounds for 180 of its 240
                        // ticks. The gap separates repeated keys, such as the G that ends the
                        // first phrase and starts its repeat.
                        events.push_back({tick + length - kTicksPerQuarter / 8,
                                          0,
                                          {static_cast<std::uint8_t>(0x80 | ch), key, 64}});
                        tick += length;
                    }
        tracks.push_back(Track(events, endTick));
    }

    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    PutBig(file, 1, 2); // format 1
    PutBig(file, static_cast<std::uint32_t>(tracks.size()), 2);
    // With the top bit clear, this field means ticks per quarter note.
    PutBig(file, kTicksPerQuarter, 2);
    for (const auto& t : tracks)
        file.insert(file.end(), t.begin(), t.end());
    return file;
}
