#pragma once

// Wave sounds under the Windows call the game was written against, played through the mixer
// on one channel of this program's own: one sound at a time.
//
// Sounds without an audio device: when no device can be opened (no sound card, or
// SDL_AUDIODRIVER names a driver that is missing), every call behaves as with a device but
// plays silently. A silent sound still occupies the channel for its length, measured from the
// wave's frames and rate, so SND_SYNC still waits that long and SND_NOSTOP still drops requests
// meanwhile: the game's pacing, which waits for its sounds, stays the same.

constexpr unsigned SND_SYNC = 0x0000;         // return when the sound has ended
constexpr unsigned SND_ASYNC = 0x0001;        // return at once, the sound goes on playing
constexpr unsigned SND_NODEFAULT = 0x0002;    // accepted; there is never a default sound
constexpr unsigned SND_NOSTOP = 0x0010;       // drop the request while a sound is playing
constexpr unsigned SND_FILENAME = 0x00020000; // accepted; fileName always names a file

// Plays the RIFF/WAVE file fileName, written in the Windows form ("Data\Res\Snd\zaba.snd");
// the file is recognised by its content, whatever its extension. module is ignored.
//
// Without SND_NOSTOP the sound that is playing stops and the new one starts. With SND_NOSTOP
// the request is dropped, and false returned, while a sound is playing: it is neither queued
// nor mixed, and a synchronous request returns at once. SND_SYNC returns once the sound has
// ended (at the earliest after its length), or when another thread stopped it; SND_ASYNC
// returns at once.
//
// A missing, unreadable or broken file, or a format the mixer cannot decode, returns false and
// leaves the sound that is playing alone. So do flags other than the five above. A null
// fileName stops the sound that is playing and returns true.
//
// The audio device opens on the first call. Safe from any thread.
bool PlaySoundA(const char* fileName, void* module, unsigned flags);

// Opens the audio device if no call has tried yet, and tells whether a real device is open;
// false means that sounds and music play silently.
bool SoundDeviceOpen();

// Stops every sound and all music, closes every MCI alias and the audio device. Call it before
// the program quits SDL, while no other thread plays. A later call opens the device anew.
void ShutdownSound();
