#pragma once

#include "AnsiString.h"

#include <exception>

// Base of the class library's exceptions: a message for the user.
class Exception : public std::exception {
public:
    explicit Exception(const AnsiString& message) : Message(message) {}
    const char* what() const noexcept override { return Message.c_str(); }

    AnsiString Message;
};

// A picture that cannot be read or made (bad file content, impossible size).
class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

// A file that cannot be opened.
class EFOpenError : public Exception {
    using Exception::Exception;
};

// A stream that ends before the data asked for, or cannot be written.
class EReadError : public Exception {
    using Exception::Exception;
};

// Misuse of a picture, such as a row index outside the bitmap.
class EInvalidGraphicOperation : public Exception {
    using Exception::Exception;
};
