// Writes every sound file of the game into a game folder: speech through the espeak-ng
// command (Polish voice), the menu music from MenuMelody.
//
//   sound_generator ESPEAK_NG GAME_DIR [JOBS]
//
// The output depends only on the texts compiled in and on the synthesiser: the same bytes on
// every run. Texts reach the synthesiser as argument vector elements, never through a shell.
// Each file is written under a temporary name and renamed into place; sound files under
// Data/Res/Snd that the game no longer asks for are removed. Every sound is brought to one
// A-weighted level, so that a held vowel is no louder than a word or a sentence. Exits 1 with a
// message on the first failure (a synthesiser error, a sound that is silent or of an implausible
// length, or one that would need more than a little limiting to reach the level).

#include "Loudness.h"
#include "MenuMelody.h"
#include "SoundNames.h"
#include "SoundTexts.h"
#include "Wave.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The level of every sound (LoudnessDb) and the highest sample, -1 dB of full scale. A sound
// whose peaks stand far above its level (a plosive burst, a sharp onset) would pass the ceiling
// at that level: the limiter lowers the gain around those peaks alone (by about 2 dB at the
// most, as the summary line says); more than kMaxLimitingDb would be heard, and stops the build.
constexpr double kLevelDb = -20;
constexpr int kCeiling = 29205;
constexpr double kMaxLimitingDb = 4;
// The synthesiser ends every sound in about 0.4 s of silence; the game waits for a sound's
// end, so only a short lead-in and fade-out are kept.
constexpr double kLeadSeconds = 0.02;
constexpr double kTrailSeconds = 0.03;
constexpr double kMinSeconds = 0.2;
constexpr double kMaxSeconds = 6.0;

struct Job {
    std::string file; // relative to the game folder
    Speech speech;
};

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes next to path and renames, so that a reader never sees half a file.
void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    const fs::path part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + part.string());
    }
    fs::rename(part, path);
}

// Runs the synthesiser with argv (no shell) and waits for it; throws unless it exits with 0.
void Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed: " + std::string(std::strerror(errno)));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " failed with status " + std::to_string(status));
}

// Synthesises, trims and levels the job's sound and writes it; returns the limiter's largest
// reduction in dB.
double Synthesise(const std::string& espeak, const fs::path& gameDir, const fs::path& scratch,
                  const Job& job) {
    if (job.speech.text.empty() || job.speech.text[0] == '-')
        throw std::runtime_error("text would read as an option");
    const fs::path raw = scratch / (fs::path(job.file).filename().string() + "." +
                                    std::to_string(std::hash<std::string>()(job.file)) + ".wav");
    Run({espeak, "-b", "1", "-v", kSpeechVoice, "-s", std::to_string(job.speech.wordsPerMinute),
         "-w", raw.string(), job.speech.text});
    Pcm sound = ReadWave(ReadFile(raw));
    fs::remove(raw);
    if (sound.Peak() < 1000)
        throw std::runtime_error("the synthesiser produced silence");
    TrimSilence(sound, kLeadSeconds, kTrailSeconds);
    if (sound.Seconds() < kMinSeconds || sound.Seconds() > kMaxSeconds)
        throw std::runtime_error("implausible length of " + std::to_string(sound.Seconds()) + " s");
    const double limiting = Level(sound.samples, sound.sampleRate, kLevelDb, kCeiling);
    if (limiting > kMaxLimitingDb)
        throw std::runtime_error("the level needs " + std::to_string(limiting) + " dB of limiting");
    WriteFile(gameDir / job.file, WaveBytes(sound));
    return limiting;
}

// Removes .snd files below Data/Res/Snd that are not in keep (left from an older list).
void RemoveStale(const fs::path& gameDir, const std::set<std::string>& keep) {
    const fs::path root = gameDir / "Data/Res/Snd";
    std::vector<fs::path> stale;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".snd" &&
            !keep.count(entry.path().lexically_relative(gameDir).generic_string()))
            stale.push_back(entry.path());
    for (const fs::path& p : stale)
        fs::remove(p);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: sound_generator ESPEAK_NG GAME_DIR [JOBS]\n";
        return 2;
    }
    const std::string espeak = argv[1];
    const fs::path gameDir = argv[2];
    const auto started = std::chrono::steady_clock::now();

    try {
        const unsigned jobsWanted = argc == 4 ? static_cast<unsigned>(std::stoul(argv[3]))
                                              : std::thread::hardware_concurrency();
        const std::vector<std::string> all = AllSoundFiles();
        const std::vector<std::string> music = MenuMusic();
        const std::map<std::string, Speech> texts = SpeechTexts();

        std::vector<Job> jobs;
        for (const std::string& file : all) {
            if (std::find(music.begin(), music.end(), file) != music.end())
                continue;
            const auto it = texts.find(file);
            if (it == texts.end())
                throw std::logic_error("no speech for " + file);
            jobs.push_back({file, it->second});
        }
        if (jobs.size() + music.size() != all.size() || texts.size() != jobs.size())
            throw std::logic_error("the speech texts and the sound list disagree");

        for (const std::string& file : all)
            fs::create_directories((gameDir / file).parent_path());
        const fs::path scratch =
            fs::temp_directory_path() / ("sound_generator." + std::to_string(getpid()));
        fs::create_directories(scratch);

        for (const std::string& file : music)
            WriteFile(gameDir / file, MenuMelodyMidi());

        std::vector<double> limited(jobs.size(), 0); // each written by one worker
        std::atomic<std::size_t> next{0};
        std::atomic<bool> failed{false};
        std::mutex errorLock;
        std::string error;
        const unsigned workers = std::clamp(jobsWanted, 1u, 64u);
        {
            std::vector<std::jthread> threads;
            for (unsigned w = 0; w < workers; ++w)
                threads.emplace_back([&] {
                    for (std::size_t i; !failed && (i = next++) < jobs.size();) {
                        try {
                            limited[i] = Synthesise(espeak, gameDir, scratch, jobs[i]);
                        } catch (const std::exception& e) {
                            std::lock_guard lock(errorLock);
                            if (!failed.exchange(true))
                                error = jobs[i].file + " (\"" + jobs[i].speech.text +
                                        "\"): " + e.what();
                        }
                    }
                });
        }
        fs::remove_all(scratch);
        if (failed) {
            std::cerr << "sound_generator: " << error << "\n";
            return 1;
        }
        RemoveStale(gameDir, {all.begin(), all.end()});

        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::size_t limitedCount = 0;
        double mostLimited = 0;
        for (double db : limited) {
            limitedCount += db > 0;
            mostLimited = std::max(mostLimited, db);
        }
        std::printf(
            "sound_generator: %zu sounds in %.1f s with %u workers; %zu limited, by %.1f dB "
            "at the most\n",
            all.size(), seconds, workers, limitedCount, mostLimited);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "sound_generator: " << e.what() << "\n";
        return 1;
    }
}
