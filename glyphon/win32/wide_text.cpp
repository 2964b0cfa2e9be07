#include "glyphon/win32/wide_text.h"

#include "common/encoding.h"

namespace glyphon {

// wchar_t is a UTF-16 unit on Windows, so the conversions are a change of the unit's type.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring Widen(std::string_view utf8)
{
    const std::u16string text = common::NarrowToUtf16(utf8);
    return std::wstring(text.begin(), text.end());
}

std::string Narrow(std::wstring_view utf16)
{
    return common::Utf16ToUtf8(std::u16string(utf16.begin(), utf16.end()));
}

} // namespace glyphon
