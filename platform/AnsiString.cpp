/*
 * Keeps text as UTF-8 bytes in text_ but counts and addresses it in characters, starting from 1.
 * SequenceLength decides where a character ends, and the members that count or index step through
 * the text with it, so they agree even on malformed bytes. Access by index walks from the start of
 * the text; for a pass over all characters Chars is cheaper than repeated indexing.
 */
#include "AnsiString.h"

#include <charconv>
#include <stdexcept>

namespace {

// Length in bytes of the well-formed UTF-8 sequence starting at text[at], or 1 when the bytes
// there do not form one (so that any byte string splits into characters).
std::size_t SequenceLength(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    // Leads 0xC0 and 0xC1 could only begin overlong forms, and those above 0xF4 lie beyond
    // Unicode, so they count as single bytes.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    // A sequence cut off by the end of the text is not read past it; its lead byte counts as one
    // character.
    if (length == 1 || at + length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

char32_t Decode(const std::string& text, std::size_t at, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 1)
        return lead;
    // The shift leaves the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
    // For the bytes C5 BC, 5 shifted by 6 bits plus 0x3C gives 0x17C, the letter ż.
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return value;
}

} // namespace

// The reverse of Decode: 0x17C becomes C5 BC. Zero becomes one NUL byte, not an empty string.
std::string EncodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

AnsiString::AnsiString(char32_t character) : text_(EncodeUtf8(character)) {}

int AnsiString::Length() const {
    int count = 0;
    for (std::size_t at = 0; at < text_.size(); at += SequenceLength(text_, at))
        ++count;
    return count;
}

// An index below 1 gives 0 and one past the end gives the text's size, both valid offsets for
// substr, erase and insert.
std::size_t AnsiString::ByteOffset(int index) const {
    std::size_t at = 0;
    for (int position = 1; position < index && at < text_.size(); ++position)
        at += SequenceLength(text_, at);
    return at;
}

char32_t AnsiString::operator[](int index) const {
    if (index < 1)
        return 0;
    const std::size_t at = ByteOffset(index);
    if (at >= text_.size())
        return 0;
    return Decode(text_, at, SequenceLength(text_, at));
}

AnsiString AnsiString::SubString(int index, int count) const {
    if (count <= 0)
        return {};
    if (index < 1) {
        // The places before the first character use up part of the count: SubString(0, 3) gives
        // characters 1 and 2.
        count += index - 1;
        index = 1;
        if (count <= 0)
            return {};
    }
    const std::size_t begin = ByteOffset(index);
    std::size_t end = begin;
    for (int i = 0; i < count && end < text_.size(); ++i)
        end += SequenceLength(text_, end);
    return AnsiString(text_.substr(begin, end - begin));
}

int AnsiString::Pos(const AnsiString& part) const {
    if (part.text_.empty())
        return 0;
    int position = 1;
    // Compares only where a character starts and returns a character position: "b" in "żb" is
    // found at 2, though it is the third byte.
    for (std::size_t at = 0; at < text_.size(); at += SequenceLength(text_, at), ++position)
        if (text_.compare(at, part.text_.size(), part.text_) == 0)
            return position;
    return 0;
}

AnsiString& AnsiString::Delete(int index, int count) {
    // Unlike SubString, an index below 1 is not clipped but leaves the text unchanged.
    if (index < 1 || count <= 0)
        return *this;
    const std::size_t begin = ByteOffset(index);
    std::size_t end = begin;
    for (int i = 0; i < count && end < text_.size(); ++i)
        end += SequenceLength(text_, end);
    text_.erase(begin, end - begin);
    return *this;
}

AnsiString& AnsiString::Insert(const AnsiString& part, int index) {
    // Indexes below 1 insert at the front, those past the end append.
    text_.insert(index < 1 ? 0 : ByteOffset(index), part.text_);
    return *this;
}

std::vector<char32_t> AnsiString::Chars() const {
    std::vector<char32_t> chars;
    for (std::size_t at = 0; at < text_.size();) {
        const std::size_t length = SequenceLength(text_, at);
        chars.push_back(Decode(text_, at, length));
        at += length;
    }
    return chars;
}

int AnsiString::ToInt() const {
    int value = 0;
    const char* first = text_.data();
    const char* last = first + text_.size();
    // from_chars accepts neither leading spaces nor a plus sign, so both are skipped here.
    while (first < last && *first == ' ')
        ++first;
    if (first < last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole rest must be used up: " +12" gives 12, while "12 ", an empty text and a value too
    // large for int all throw.
    if (error != std::errc() || end != last || first == last)
        throw std::invalid_argument("'" + text_ + "' is not a valid integer value");
    return value;
}

int AnsiString::ToIntDef(int fallback) const {
    try {
        return ToInt();
    } catch (const std::invalid_argument&) {
        return fallback;
    }
}

AnsiString IntToStr(int value) { return AnsiString(std::to_string(value)); }

int StrToInt(const AnsiString& text) { return text.ToInt(); }
