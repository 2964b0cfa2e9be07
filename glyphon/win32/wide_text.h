#pragma once

#include <string>
#include <string_view>

namespace glyphon {

// The core's texts are UTF-8, the wide Win32 API's UTF-16: every text crosses here. Invalid
// sequences become U+FFFD rather than being dropped.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

} // namespace glyphon
