#pragma once

#include "AnsiString.h"
#include "Exception.h"

#include <cstdint>
#include <exception>

// The program's own error: a code and the Polish text the user sees. The inherited message is
// always "Blad" and never shown.
class CBlad : public Exception {
public:
    CBlad(std::int16_t code, const AnsiString& text) : Exception("Blad"), text(text), code(code) {}

    std::int16_t GetCode() const { return code; }

    AnsiString text;
    std::int16_t code;
};

// The texts of the codes.
inline const char* const kBrakZasobow = "Brak Zasobów\nPrzeinstaluj Trelvistano";        // 1
inline const char* const kZmienRozdzielczosc = "Zmień Rozdzielczość na conajmniej 1024x768"; // 2
inline const char* const kPowtorzoneLosowanie = "Powtórzone losowanie obiektów";            // 3
inline const char* const kZaMaloSlow = "Za malo slow do losowania";                          // 9
inline const char* const kBrakBitmapy = "Brak Bitmapy w dll";                                // 100
inline const char* const kScanInitError = "Inicialization error in SCan Function sch.17";    // 101, 102

// A caught failure as the error to report: a CBlad as it is, any other exception as code 1.
inline CBlad AsBlad(const std::exception& failure) {
    if (const auto* error = dynamic_cast<const CBlad*>(&failure))
        return *error;
    return CBlad(1, kBrakZasobow);
}
