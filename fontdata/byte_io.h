#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Little-endian reads and writes for the file formats of this folder. Readers check the length
// before they call these; the helpers themselves do not.
namespace fontdata::byte_io {

inline std::uint16_t ReadU16(std::span<const std::uint8_t> data, std::size_t pos)
{
    return static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
}

inline std::uint32_t ReadU32(std::span<const std::uint8_t> data, std::size_t pos)
{
    return std::uint32_t{data[pos]} | (std::uint32_t{data[pos + 1]} << 8) |
           (std::uint32_t{data[pos + 2]} << 16) | (std::uint32_t{data[pos + 3]} << 24);
}

inline std::int32_t ReadI32(std::span<const std::uint8_t> data, std::size_t pos)
{
    return static_cast<std::int32_t>(ReadU32(data, pos));
}

inline void AppendU16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

inline void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    AppendU16(out, value & 0xFFFF);
    AppendU16(out, value >> 16);
}

inline void PutU32(std::span<std::uint8_t> out, std::size_t pos, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[pos + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    }
}

} // namespace fontdata::byte_io
