#pragma once

// Xlib's side of losing the display, apart from the backend's source (Xlib's macros clash with
// the layer's names). When the connection to the X server breaks, Xlib's own handler ends the
// process with exit, whose static destructors then call into the dead connection and can wait
// for ever. Installed here, a broken connection writes one line to stderr, calls onLost in the
// process that installed it, and ends the process with _exit(exitCode).
namespace XConnectionLoss {
void Install(void (*onLost)(), int exitCode);
} // namespace XConnectionLoss
