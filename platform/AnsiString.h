#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The system's text type: UTF-8 bytes with character-level operations.
//
// Character positions start at 1, and Length() counts characters, so a Polish letter such
// as "ż" (two bytes) is one character. Copies are independent values; nothing relies on two
// copies sharing changes.
// Invalid UTF-8 is never rejected: each byte that does not start a well-formed sequence counts
// as one character of its own.
class AnsiString {
public:
    AnsiString() = default;
    AnsiString(const char* text) : text_(text ? text : "") {}
    AnsiString(std::string text) : text_(std::move(text)) {}
    AnsiString(std::string_view text) : text_(text) {}
    explicit AnsiString(char32_t character);

    // Number of characters (not bytes).
    int Length() const;
    int ByteLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }

    // The character at 1-based position index; 0 when index is outside 1..Length().
    char32_t operator[](int index) const;
    // Up to count characters from 1-based position index; clipped to the text, empty when
    // nothing of the range lies inside it.
    AnsiString SubString(int index, int count) const;
    // 1-based character position of the first occurrence of part, 0 when absent or part is empty.
    int Pos(const AnsiString& part) const;
    // Removes up to count characters from 1-based position index.
    AnsiString& Delete(int index, int count);
    // Inserts part before 1-based position index (at the end when index is past it).
    AnsiString& Insert(const AnsiString& part, int index);
    // The text's characters as code points.
    std::vector<char32_t> Chars() const;

    // Decimal value of the text; throws std::invalid_argument when it is not a whole number.
    int ToInt() const;
    int ToIntDef(int fallback) const;

    const char* c_str() const { return text_.c_str(); }
    const std::string& str() const { return text_; }

    AnsiString& operator+=(const AnsiString& other) {
        text_ += other.text_;
        return *this;
    }
    friend AnsiString operator+(AnsiString left, const AnsiString& right) { return left += right; }
    friend AnsiString operator+(const char* left, const AnsiString& right) {
        return AnsiString(left) += right;
    }
    friend bool operator==(const AnsiString&, const AnsiString&) = default;
    friend std::strong_ordering operator<=>(const AnsiString&, const AnsiString&) = default;

private:
    // Byte offset of 1-based character position index, clamped to [0, size].
    std::size_t ByteOffset(int index) const;

    std::string text_;
};

AnsiString IntToStr(int value);
// Throws std::invalid_argument for text that is not a whole number.
int StrToInt(const AnsiString& text);

// UTF-8 encoding of one code point.
std::string EncodeUtf8(char32_t character);

template <>
struct std::hash<AnsiString> {
    std::size_t operator()(const AnsiString& text) const noexcept {
        return std::hash<std::string>()(text.str());
    }
};
