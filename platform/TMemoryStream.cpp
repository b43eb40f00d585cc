/*
 * Keeps a byte vector and one position shared by reading and writing. The position stays between 0
 * and the size after each operation, and Read relies on that when it subtracts the two unsigned
 * values.
 */
#include "TMemoryStream.h"

#include "Exception.h"
#include "Files.h"

#include <cstring>
#include <fstream>
#include <iterator>

void TMemoryStream::LoadFromFile(const AnsiString& fileName) {
    std::ifstream file(ToLinuxPath(fileName), std::ios::binary);
    if (!file)
        throw EFOpenError("Cannot open file \"" + fileName + "\"");
    // Read into a local vector first, so that a failure leaves the old content and position
    // untouched.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    if (file.bad())
        throw EFOpenError("Cannot read file \"" + fileName + "\"");
    data_ = std::move(bytes);
    position_ = 0;
}

void TMemoryStream::SaveToFile(const AnsiString& fileName) const {
    std::ofstream file(ToLinuxPath(fileName), std::ios::binary | std::ios::trunc);
    if (!file)
        throw EFOpenError("Cannot create file \"" + fileName + "\"");
    file.write(reinterpret_cast<const char*>(data_.data()), static_cast<std::streamsize>(data_.size()));
    if (!file)
        throw EFOpenError("Cannot write file \"" + fileName + "\"");
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    const std::size_t available = data_.size() - position_;
    const std::size_t n = count < available ? count : available;
    if (n > 0)
        std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
}

void TMemoryStream::ReadBuffer(void* buffer, std::size_t count) {
    // On a short read, the remaining bytes have already been copied and the position is at the end
    // when this throws.
    if (Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0)
        return 0;
    // Overwrites in place and grows only for what passes the end: 4 bytes at position 8 of a
    // 10-byte stream make it 12.
    if (position_ + count > data_.size())
        data_.resize(position_ + count);
    std::memcpy(data_.data() + position_, buffer, count);
    position_ += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == soFromCurrent)
        base = static_cast<std::int64_t>(position_);
    else if (origin == soFromEnd)
        base = static_cast<std::int64_t>(data_.size());
    std::int64_t target = base + offset;
    // On a 10-byte stream, offset -20 from the end gives 0 and offset 5 from the end gives 10.
    if (target < 0)
        target = 0;
    if (target > static_cast<std::int64_t>(data_.size()))
        target = static_cast<std::int64_t>(data_.size());
    position_ = static_cast<std::size_t>(target);
    return target;
}

void TMemoryStream::Clear() {
    data_.clear();
    position_ = 0;
}

void TMemoryStream::SetSize(std::size_t size) {
    // Growing appends zero bytes and keeps the position; shrinking pulls a position beyond the new
    // end back to it.
    data_.resize(size);
    if (position_ > size)
        position_ = size;
}
