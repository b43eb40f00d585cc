#pragma once

#include "CBlad.h"

#include <functional>

// Shows the text of a caught CBlad: in the message window while a screen layout exists, in a
// plain message box captioned "Błąd" before. Never throws.
void ReportError(const CBlad& error);

// The message window's part of ReportError: shows the text modally. Set by the application
// once the message window exists; until then the plain message box serves in every mode.
void SetMessageWindowHandler(std::function<void(const AnsiString& text)> handler);
