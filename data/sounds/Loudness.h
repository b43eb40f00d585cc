#pragma once

#include <cstdint>
#include <vector>

// The A-weighting filter of IEC 61672 for one sample rate: the analog weighting (poles at
// 20.6 Hz twice, 107.7 Hz, 737.9 Hz and 12194 Hz twice, four zeros at 0 Hz) carried over by
// the bilinear transform, as three second-order sections, with its gain set to exactly 0 dB
// at 1 kHz.
class AWeighting {
public:
    explicit AWeighting(int sampleRate);

    // The weighted signal, from a filter at rest.
    std::vector<double> Filter(const std::vector<double>& input) const;
    // The filter's gain at frequency hz, in dB.
    double GainDb(double hz) const;

private:
    struct Section {
        double b0, b1, b2, a1, a2;
    };
    int rate_;
    Section sections_[3];
};

// The A-weighted level of a sound in dB of full scale (a sine of amplitude 32768 at 1 kHz is
// -3.01 dB), over its audible part only: the mean power of the 20 ms blocks whose weighted
// power reaches -40 dB of the loudest block's, the quieter blocks (pauses, lead-in, trail)
// left out. -inf for silence. The sound is interpolated to four times its rate for the
// weighting, which then follows the standard curve up to 10 kHz.
double LoudnessDb(const std::vector<std::int16_t>& samples, int sampleRate);

// Scales samples so that their LoudnessDb becomes targetDb (to within 0.05 dB) and no sample
// exceeds ceiling. Where the gain would lift a sample above the ceiling, the gain is lowered
// around that peak alone by a smooth limiter that looks both ways (the full reduction within
// 5 ms of the peak, faded in and out over the 10 ms beyond), and the overall gain raised to make
// up the level lost. Silence stays silent. Returns the largest reduction the limiter applied, in
// dB (0 when no peak reached the ceiling); throws std::runtime_error when the level cannot be
// reached.
double Level(std::vector<std::int16_t>& samples, int sampleRate, double targetDb, int ceiling);
