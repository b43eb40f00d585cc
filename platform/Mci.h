#pragma once

#include "WinApi.h"

// Error codes of mciSendStringA, with their Windows values.
constexpr unsigned MCIERR_UNRECOGNIZED_KEYWORD = 259;    // a word the command does not take
constexpr unsigned MCIERR_UNRECOGNIZED_COMMAND = 261;    // the first word is no command
constexpr unsigned MCIERR_INVALID_DEVICE_NAME = 263;     // no such alias, or no such device type
constexpr unsigned MCIERR_MISSING_COMMAND_STRING = 267;  // null or blank command
constexpr unsigned MCIERR_PARAM_OVERFLOW = 268;          // the return buffer is too small
constexpr unsigned MCIERR_MISSING_STRING_ARGUMENT = 269; // "alias" without a name
constexpr unsigned MCIERR_MISSING_PARAMETER = 273;       // open without alias, seek without "to"
constexpr unsigned MCIERR_UNSUPPORTED_FUNCTION = 274;    // a seek target or status item not kept
constexpr unsigned MCIERR_FILE_NOT_FOUND = 275;
constexpr unsigned MCIERR_DEVICE_TYPE_REQUIRED = 287; // open without "sequencer!"
constexpr unsigned MCIERR_DUPLICATE_ALIAS = 289;      // the alias is already open
constexpr unsigned MCIERR_MISSING_DEVICE_NAME = 292;  // a command without its alias
constexpr unsigned MCIERR_NO_CLOSING_QUOTE = 294;
constexpr unsigned MCIERR_DUPLICATE_FLAGS = 295; // "alias" or "to" given twice
constexpr unsigned MCIERR_INVALID_FILE = 296;    // unreadable, or not a MIDI file

// The MIDI music of the game through the Windows command strings it was written against: 0 on
// success, one of the codes above otherwise. Keywords and aliases are case-insensitive; words
// are separated by blanks, and double quotes keep blanks inside a word. These commands exist:
//
//   open sequencer!FILE alias A [wait]  Loads the Standard MIDI File FILE, written in the
//                                       Windows form ("Data\Res\Snd\Men\s.snd", "Data//x.mid"),
//                                       under the alias A, positioned at the start, stopped.
//                                       Fails when A is open or FILE is no MIDI file.
//   seek A to start [wait]              Stops A and moves it back to the start.
//   play A [notify]                     Plays A once from where it is: from the start after
//                                       open or seek, from where "stop" left it after a stop.
//                                       Playing another alias makes A lose its place: A then
//                                       starts from the start.
//   stop A [wait]                       Stops A and keeps its place.
//   close A [wait], close all [wait]    Stops A (every alias) and frees it.
//   status A mode                       Writes "playing" or "stopped" into returnBuffer (a
//                                       null buffer takes nothing; a short one fails).
//
// "wait" and "notify" may follow the alias of every command and change nothing: every command
// has finished when the call returns, and no window receives a notification (callback is
// ignored). So the mode stays "playing" after the music reached its end, until stop, seek or
// close; a play that follows the end without a seek is silent, the place being the end.
//
// Without an audio device (see Sound.h) every command works the same and the music is silent.
// The same holds for a valid MIDI file that the mixer cannot play, such as when no General
// MIDI sound font is installed. When returnBuffer is not null and bufferLength is not 0 it
// receives the empty string for every command but status. Safe from any thread.
unsigned mciSendStringA(const char* command, char* returnBuffer, unsigned bufferLength,
                        HWND callback);
