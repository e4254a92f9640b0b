// Reading the fuzzers' inputs: lines of tab-separated fields, and UTF-8
// made into UTF-16 where a byte that is not UTF-8 becomes the lone surrogate
// U+DC00 + byte, so every string a page could hand over is reachable (the
// program's own converter, host/Text.h, would make them U+FFFD).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Fields = std::vector<std::string>;

// At most `maxLines` lines of the input, each split at tabs.
std::vector<Fields> Lines(const std::uint8_t* data, size_t size, size_t maxLines);
std::u16string Utf16(const std::string& bytes);
// Raw UTF-16 units, little-endian, a trailing odd byte dropped.
std::u16string Units(const std::uint8_t* data, size_t size);
long Integer(const std::string& field);
double Real(const std::string& field);

// Stops the run with a message: libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(const std::string& what);

}  // namespace fuzz
