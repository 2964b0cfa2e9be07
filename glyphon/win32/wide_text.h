#pragma once

#include <string>
#include <string_view>

namespace glyphon {

// The core speaks UTF-8 (file names included); the Win32 API speaks UTF-16. Every text crossing
// between them goes through these two, so a name in any script reaches its file.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

} // namespace glyphon
