#include "XConnectionLoss.h"

#include <X11/Xlib.h>

#include <unistd.h>

namespace {

void (*g_onLost)() = nullptr;
int g_exitCode = 1;
// A message box runs in a forked child with a connection of its own; its loss is only its own.
pid_t g_process = 0;

int ConnectionLost(Display*) {
    static const char message[] = "Trelvistano Zr.K: the connection to the display was lost\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    if (getpid() == g_process && g_onLost)
        g_onLost();
    _exit(g_exitCode);
}

} // namespace

void XConnectionLoss::Install(void (*onLost)(), int exitCode) {
    g_onLost = onLost;
    g_exitCode = exitCode;
    g_process = getpid();
    XSetIOErrorHandler(ConnectionLost);
}
