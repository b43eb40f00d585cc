#include "Loudness.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <deque>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

namespace {

// The pole frequencies of the analog A-weighting, in Hz.
constexpr double kF1 = 20.598997;
constexpr double kF2 = 107.65265;
constexpr double kF3 = 737.86223;
constexpr double kF4 = 12194.217;

constexpr double kBlockSeconds = 0.02;
constexpr double kGateDb = -40;
constexpr double kLevelTolerance = 0.05;
constexpr int kLevelPasses = 30;
constexpr double kLimiterFadeSeconds = 0.005;
constexpr double kLimiterHoldSeconds = 0.005;

// The weighting runs at four times the sound's rate: there the bilinear transform keeps to the
// analog curve within 0.3 dB up to 10 kHz, where at the synthesiser's 22050 Hz it would fall
// 5 dB short by 8 kHz and make the sibilants' hiss count for too little.
constexpr int kDoublings = 2;
constexpr int kHalfBandTaps = 32; // input samples either side of an interpolated one

// The input at twice its sample rate: the even samples are the input's, the odd ones
// interpolated between them by a half-band low-pass (a Blackman-windowed sinc).
std::vector<double> Upsampled(const std::vector<double>& input) {
    double taps[kHalfBandTaps]; // for the input samples i + 1 and i - j of output 2 i + 1
    const double span = 2.0 * kHalfBandTaps;
    for (int j = 0; j < kHalfBandTaps; ++j) {
        const double n = 2 * j + 1; // distance in output samples
        const double window = 0.42 + 0.5 * std::cos(std::numbers::pi * n / span) +
                              0.08 * std::cos(2 * std::numbers::pi * n / span);
        taps[j] = window * std::sin(std::numbers::pi * n / 2) / (std::numbers::pi * n / 2);
    }
    const std::ptrdiff_t count = std::ptrdiff_t(input.size());
    const auto at = [&](std::ptrdiff_t i) { return i >= 0 && i < count ? input[i] : 0.0; };
    std::vector<double> out(2 * input.size());
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        double odd = 0;
        for (int j = 0; j < kHalfBandTaps; ++j)
            odd += taps[j] * (at(i - j) + at(i + 1 + j));
        out[2 * i] = input[i];
        out[2 * i + 1] = odd;
    }
    return out;
}

double Power(double db) {
    return std::pow(10.0, db / 10);
}
double Amplitude(double db) {
    return std::pow(10.0, db / 20);
}

// The running minimum of values over [n - half, n + half].
std::vector<double> RunningMinimum(const std::vector<double>& values, std::size_t half) {
    const std::size_t count = values.size();
    std::vector<double> out(count);
    std::deque<std::size_t> window; // indexes of increasing values
    std::size_t next = 0;
    for (std::size_t n = 0; n < count; ++n) {
        for (; next < count && next <= n + half; ++next) {
            while (!window.empty() && values[window.back()] >= values[next])
                window.pop_back();
            window.push_back(next);
        }
        while (window.front() + half < n)
            window.pop_front();
        out[n] = values[window.front()];
    }
    return out;
}

// The mean of values over [n - half, n + half], the values beyond the ends taken as 1.
std::vector<double> RunningMean(const std::vector<double>& values, std::size_t half) {
    const std::size_t count = values.size();
    std::vector<double> sums(count + 1, 0);
    for (std::size_t n = 0; n < count; ++n)
        sums[n + 1] = sums[n] + values[n];
    std::vector<double> out(count);
    const double width = double(2 * half + 1);
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t from = n > half ? n - half : 0;
        const std::size_t to = std::min(count, n + half + 1);
        const double outside = width - double(to - from);
        out[n] = (sums[to] - sums[from] + outside) / width;
    }
    return out;
}

// x times gain, with the gain lowered around every sample that would exceed ceiling so that
// none does; reduction gets the largest lowering in dB.
std::vector<std::int16_t> Limited(const std::vector<std::int16_t>& x, double gain, int ceiling,
                                  int sampleRate, double& reduction) {
    const std::size_t count = x.size();
    std::vector<double> allowed(count, 1.0);
    bool limits = false;
    for (std::size_t n = 0; n < count; ++n) {
        const double magnitude = std::abs(double(x[n]) * gain);
        if (magnitude > ceiling) {
            allowed[n] = ceiling / magnitude;
            limits = true;
        }
    }
    if (limits) {
        // Every mean below takes only minima whose windows hold n itself, so the gain at n
        // never exceeds what n allows.
        const std::size_t fade = std::size_t(kLimiterFadeSeconds * sampleRate);
        const std::size_t hold = fade + std::size_t(kLimiterHoldSeconds * sampleRate);
        allowed = RunningMean(RunningMinimum(allowed, hold), fade);
    }
    double lowest = 1.0;
    std::vector<std::int16_t> out(count);
    for (std::size_t n = 0; n < count; ++n) {
        lowest = std::min(lowest, allowed[n]);
        const double y = std::round(double(x[n]) * gain * allowed[n]);
        out[n] = static_cast<std::int16_t>(std::clamp(y, -double(ceiling), double(ceiling)));
    }
    reduction = -20 * std::log10(lowest);
    return out;
}

} // namespace

AWeighting::AWeighting(int sampleRate) : rate_(sampleRate) {
    if (sampleRate <= 0)
        throw std::invalid_argument("sample rate " + std::to_string(sampleRate));
    const double k = 2.0 * sampleRate;
    const auto omega = [](double hz) { return 2 * std::numbers::pi * hz; };
    // Each analog section (b2 s² + b1 s + b0) / (s² + a1 s + a0), s = k (1 - 1/z) / (1 + 1/z).
    const auto bilinear = [k](double b2, double b1, double b0, double a1, double a0) {
        const double norm = k * k + a1 * k + a0;
        return Section{(b2 * k * k + b1 * k + b0) / norm, 2 * (b0 - b2 * k * k) / norm,
                       (b2 * k * k - b1 * k + b0) / norm, 2 * (a0 - k * k) / norm,
                       (k * k - a1 * k + a0) / norm};
    };
    const double w1 = omega(kF1), w2 = omega(kF2), w3 = omega(kF3), w4 = omega(kF4);
    sections_[0] = bilinear(1, 0, 0, 2 * w1, w1 * w1);
    sections_[1] = bilinear(1, 0, 0, w2 + w3, w2 * w3);
    sections_[2] = bilinear(0, 0, 1, 2 * w4, w4 * w4);
    const double atKilohertz = std::pow(10.0, GainDb(1000) / 20);
    sections_[0].b0 /= atKilohertz;
    sections_[0].b1 /= atKilohertz;
    sections_[0].b2 /= atKilohertz;
}

std::vector<double> AWeighting::Filter(const std::vector<double>& input) const {
    std::vector<double> signal = input;
    for (const Section& s : sections_) {
        double z1 = 0, z2 = 0; // transposed direct form II
        for (double& v : signal) {
            const double y = s.b0 * v + z1;
            z1 = s.b1 * v - s.a1 * y + z2;
            z2 = s.b2 * v - s.a2 * y;
            v = y;
        }
    }
    return signal;
}

double AWeighting::GainDb(double hz) const {
    const std::complex<double> z = std::polar(1.0, 2 * std::numbers::pi * hz / rate_);
    const std::complex<double> zi = 1.0 / z;
    std::complex<double> h = 1;
    for (const Section& s : sections_)
        h *= (s.b0 + s.b1 * zi + s.b2 * zi * zi) / (1.0 + s.a1 * zi + s.a2 * zi * zi);
    return 20 * std::log10(std::abs(h));
}

double LoudnessDb(const std::vector<std::int16_t>& samples, int sampleRate) {
    std::vector<double> signal(samples.begin(), samples.end());
    int rate = sampleRate;
    for (int n = 0; n < kDoublings; ++n) {
        signal = Upsampled(signal);
        rate *= 2;
    }
    const std::vector<double> weighted = AWeighting(rate).Filter(signal);
    const std::size_t block = std::max<std::size_t>(1, std::size_t(kBlockSeconds * rate));
    std::vector<double> powers;
    for (std::size_t at = 0; at < weighted.size(); at += block) {
        const std::size_t end = std::min(weighted.size(), at + block);
        double energy = 0;
        for (std::size_t i = at; i < end; ++i)
            energy += weighted[i] * weighted[i];
        powers.push_back(energy / double(end - at) / (32768.0 * 32768.0));
    }
    const double loudest = powers.empty() ? 0 : *std::max_element(powers.begin(), powers.end());
    if (loudest <= 0)
        return -std::numeric_limits<double>::infinity();
    double sum = 0;
    int counted = 0;
    for (double p : powers)
        if (p >= loudest * Power(kGateDb)) {
            sum += p;
            ++counted;
        }
    return 10 * std::log10(sum / counted);
}

double Level(std::vector<std::int16_t>& samples, int sampleRate, double targetDb, int ceiling) {
    const double start = LoudnessDb(samples, sampleRate);
    if (!std::isfinite(start))
        return 0;
    double gain = Amplitude(targetDb - start);
    double reduction = 0;
    for (int pass = 0; pass < kLevelPasses; ++pass) {
        std::vector<std::int16_t> out = Limited(samples, gain, ceiling, sampleRate, reduction);
        const double level = LoudnessDb(out, sampleRate);
        if (std::abs(level - targetDb) <= kLevelTolerance) {
            samples = std::move(out);
            return reduction;
        }
        gain *= Amplitude(targetDb - level);
    }
    throw std::runtime_error("the level of " + std::to_string(targetDb) +
                             " dB cannot be reached under the peak limit");
}
