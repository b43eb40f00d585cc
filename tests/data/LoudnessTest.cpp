#include "Loudness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 22050; // the synthesiser's

std::vector<std::int16_t> Sine(double hz, double amplitude, double seconds) {
    std::vector<std::int16_t> samples(std::size_t(seconds * kRate));
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = std::int16_t(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * double(n) / kRate)));
    return samples;
}

// The RMS level of a sine of amplitude, in dB of full scale.
double SineDb(double amplitude) {
    return 20 * std::log10(amplitude / std::sqrt(2.0) / 32768);
}

int Peak(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (std::int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

} // namespace

// The filter against the A-weighting of IEC 61672 at its exact band frequencies 10^(k/10) Hz
// (31.5 Hz is band 15, 8 kHz band 39), in dB as its table gives them, at the rate the
// measurement runs it (four times the synthesiser's).
TEST(Loudness, AWeightingFollowsTheStandardCurve) {
    const struct {
        int band;
        double db, tolerance;
    } points[] = {
        {15, -39.4, 0.1}, {18, -26.2, 0.1}, {20, -19.1, 0.1}, {24, -8.6, 0.1}, {27, -3.2, 0.1},
        {30, 0.0, 0.01},  {33, 1.2, 0.1},   {36, 1.0, 0.1},   {39, -1.1, 0.2}, {40, -2.5, 0.4},
    };
    const AWeighting weighting(4 * kRate);
    for (const auto& p : points)
        EXPECT_NEAR(weighting.GainDb(std::pow(10.0, p.band / 10.0)), p.db, p.tolerance)
            << "band " << p.band;
}

// The whole measurement on known signals: a sine keeps its level less the weighting's at its
// frequency (nothing at 1 kHz, 19.1 dB at 100 Hz, the hiss of the sibilants counted as the
// standard counts it), and silence or a faint floor around the sound is left out.
TEST(Loudness, MeasuresTheWeightedLevelOfTheAudiblePart) {
    const struct {
        double hz, amplitude, weighting, tolerance;
    } sines[] = {
        {1000, 16384, 0, 0.05},  {1000, 1000, 0, 0.05},    {100, 16384, -19.1, 0.15},
        {4000, 16384, 1.0, 0.2}, {7943, 16384, -1.1, 0.3}, {10000, 16384, -2.5, 0.5},
    };
    for (const auto& sine : sines)
        EXPECT_NEAR(LoudnessDb(Sine(sine.hz, sine.amplitude, 1), kRate),
                    SineDb(sine.amplitude) + sine.weighting, sine.tolerance)
            << sine.hz << " Hz";

    // One second of silence and one of a faint hum (-60 dB) around two seconds of tone.
    std::vector<std::int16_t> padded(kRate, 0);
    const std::vector<std::int16_t> hum = Sine(1000, 16, 1), tone = Sine(1000, 16384, 2);
    padded.insert(padded.end(), tone.begin(), tone.end());
    padded.insert(padded.end(), hum.begin(), hum.end());
    EXPECT_NEAR(LoudnessDb(padded, kRate), SineDb(16384), 0.1);

    EXPECT_EQ(LoudnessDb(std::vector<std::int16_t>(kRate, 0), kRate), -INFINITY);
}

// A sound is scaled to the level; one whose peaks stand far above it (a tone with sharp
// clicks) is limited around the clicks and still reaches the level under the ceiling.
TEST(Loudness, LevelReachesTheTargetUnderTheCeiling) {
    std::vector<std::int16_t> tone = Sine(1000, 3000, 1);
    EXPECT_EQ(Level(tone, kRate, -20, 29205), 0.0);
    EXPECT_NEAR(LoudnessDb(tone, kRate), -20, 0.05);
    EXPECT_NEAR(Peak(tone), 0.1 * std::sqrt(2.0) * 32768, 50); // the sine's own peak

    std::vector<std::int16_t> clicked = Sine(1000, 3000, 1);
    for (std::size_t n = 1000; n < clicked.size(); n += 2205)
        clicked[n] = 30000;
    const double reduction = Level(clicked, kRate, -20, 29205);
    EXPECT_GT(reduction, 3);
    EXPECT_NEAR(LoudnessDb(clicked, kRate), -20, 0.05);
    EXPECT_LE(Peak(clicked), 29205);

    std::vector<std::int16_t> silence(kRate, 0);
    EXPECT_EQ(Level(silence, kRate, -20, 29205), 0.0);
    EXPECT_EQ(Peak(silence), 0);
}
