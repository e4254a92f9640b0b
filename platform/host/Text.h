// The one converter between the layer's UTF-16 and the UTF-8 of the world
// around it: window titles, addresses, page messages, file names. Standard
// C++ only, so that every host and the layer can share it.
#pragma once

#include <string>
#include <string_view>

namespace zhost {

// Text. Neither direction fails or drops text: a lone surrogate becomes
// U+FFFD, and so does each maximal subpart of an ill-formed UTF-8 sequence
// (the practice of the Unicode standard and of web browsers).
std::string Utf8(std::u16string_view text);
std::u16string Utf16(std::string_view text);
// For C interfaces that may hand over null: it reads as empty text.
std::u16string Utf16(const char* text);

// File names, lossless: the file system's bytes for a path of the layer, and
// back. A "\" is a separator and becomes "/"; a "\" inside a name is U+F05C;
// a byte that is not part of valid UTF-8 is U+DC00 + byte. Any byte string
// comes back unchanged from ModelPath through NativePath.
std::string NativePath(std::u16string_view path);
std::u16string ModelPath(std::string_view native);

}  // namespace zhost
