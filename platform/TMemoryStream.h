#pragma once

#include "AnsiString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum TSeekOrigin { soFromBeginning, soFromCurrent, soFromEnd };

// A growable block of bytes with a read/write position.
class TMemoryStream {
public:
    // Replaces the content with the whole file and rewinds; throws EFOpenError when the file
    // cannot be read.
    void LoadFromFile(const AnsiString& fileName);
    // Writes the whole content; throws EFOpenError when the file cannot be written.
    void SaveToFile(const AnsiString& fileName) const;

    // Copies up to count bytes from the position on; returns how many were copied.
    std::size_t Read(void* buffer, std::size_t count);
    // Copies exactly count bytes or throws EReadError.
    void ReadBuffer(void* buffer, std::size_t count);
    // Writes count bytes at the position, growing the stream as needed.
    std::size_t Write(const void* buffer, std::size_t count);
    // Moves the position (clamped to 0..Size()) and returns it.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin);
    void Clear();
    void SetSize(std::size_t size);

    std::uint8_t* Memory() { return data_.data(); }
    const std::uint8_t* Memory() const { return data_.data(); }
    std::size_t Size() const { return data_.size(); }
    std::size_t Position() const { return position_; }
    void SetPosition(std::size_t position) { position_ = position < data_.size() ? position : data_.size(); }

private:
    std::vector<std::uint8_t> data_;
    std::size_t position_ = 0;
};
