#pragma once

// The game's one random generator, in the shape of the C library's rand()/srand(): values
// 0..2147483647. It is the game's own, so that no library (the MIDI synthesiser draws from
// the C library's generator when it starts) shifts the game's draws, and a seed replays a
// session exactly. Main thread only.
int GameRand();
void GameSrand(unsigned seed);
