/*
 * Builds BMP and DIB bytes from a TBmpShape in layouts other writers use, so reader tests can try
 * the short 12-byte header, longer headers, top-down rows, bit-field masks, short colour tables
 * and a gap before the pixels. Put writes little-endian fields, Encode scales a colour component
 * into a mask's bits, and EncodeBmp assembles header, masks, colour table and padded rows, then
 * puts the 14-byte file header in front when asked. Pixels are given as palette indices;
 * true-colour formats look each colour up in Palette.
 */
#pragma once

#include "common/types.h"
#include "fontdata/color_table.h"

#include <cstdint>
#include <vector>

namespace fontdata::test {

// Describes a BMP as other programs write it, for the encoder below.
struct TBmpShape {
    // 12 selects the short header with 16-bit sizes and three-byte table entries. 40 selects the
    // usual header, and a larger value adds masks, an alpha mask and a colour-space tag and is
    // zero-filled to this size.
    std::uint32_t HeaderSize = 40;
    int BitCount = 8;
    int Width = 5;
    int Height = 3;
    // When true, the height is written negative and the rows are stored top row first.
    bool TopDown = false;
    // Writes compression 3 and the three masks, and codes true-colour pixels through those masks.
    bool BitFields = false;
    std::uint32_t Masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF}; // red, green, blue
    // 0 gives an indexed picture the full 2^BitCount table entries.
    std::uint32_t ColorsUsed = 0;
    // Bytes left between the colour table and the rows (files only).
    std::uint32_t Gap = 0;
    // Colour table for indexed pictures; true-colour pixels are coded from it too.
    std::vector<TBgrQuad> Palette;
    // Width * Height indices into Palette, top row first.
    std::vector<std::uint8_t> Indices;
};

// Writes the low bytes of value, least significant first.
inline void Put(common::TByteArray& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
    }
}

// Shifts the mask down to its lowest set bit and scales the 0..255 component to the field's
// maximum, rounding. For example, mask 0x7C00 gives shift 10 and max 31, and 128 becomes (128 * 31
// + 127) / 255 = 16, placed at bit 10. A mask of 0 yields 0.
inline std::uint32_t Encode(std::uint8_t component, std::uint32_t mask)
{
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    const std::uint32_t max = mask >> shift;
    return ((component * max + 127) / 255) << shift;
}

// The information header, masks, colour table and rows; with the 14-byte file header in front
// when file is true.
inline common::TByteArray EncodeBmp(const TBmpShape& s, bool file)
{
    common::TByteArray info;
    const bool indexed = s.BitCount <= 8;
    const std::size_t entries =
        indexed ? (s.ColorsUsed != 0 ? s.ColorsUsed : (std::size_t{1} << s.BitCount)) : 0;
    Put(info, s.HeaderSize, 4);
    if (s.HeaderSize == 12) {
        Put(info, static_cast<std::uint32_t>(s.Width), 2);
        Put(info, static_cast<std::uint32_t>(s.Height), 2);
        Put(info, 1, 2);
        Put(info, static_cast<std::uint32_t>(s.BitCount), 2);
    } else {
        Put(info, static_cast<std::uint32_t>(s.Width), 4);
        Put(info, static_cast<std::uint32_t>(s.TopDown ? -s.Height : s.Height), 4);
        Put(info, 1, 2);
        Put(info, static_cast<std::uint32_t>(s.BitCount), 2);
        Put(info, s.BitFields ? 3 : 0, 4);
        Put(info, 0, 4);    // image size: may be 0 without compression
        Put(info, 2835, 4); // 72 dots an inch
        Put(info, 2835, 4);
        Put(info, s.ColorsUsed, 4);
        Put(info, 0, 4);
        // Headers over 40 bytes carry the masks in place (zeros without bit fields), then the
        // alpha mask and colour-space tag; the rest up to HeaderSize is zeros.
        if (s.HeaderSize > 40) {
            for (std::uint32_t m : s.Masks) {
                Put(info, s.BitFields ? m : 0, 4);
            }
            Put(info, 0xFF000000, 4);     // alpha mask
            Put(info, 0x73524742, 4);     // colour space "sRGB"
            info.resize(s.HeaderSize, 0); // end points, gamma, and the longer header's rest
        } else if (s.BitFields) {
            for (std::uint32_t m : s.Masks) {
                Put(info, m, 4);
            }
        }
    }
    // Entries past the end of Palette are written as zero quads.
    for (std::size_t i = 0; i < entries; ++i) {
        const TBgrQuad q = i < s.Palette.size() ? s.Palette[i] : TBgrQuad{};
        info.insert(info.end(), {q.Blue, q.Green, q.Red});
        // The 12-byte header takes three-byte entries; the other headers add a fourth, reserved
        // byte.
        if (s.HeaderSize != 12) {
            info.push_back(0);
        }
    }
    const std::size_t tableEnd = info.size();
    // The gap appears only in files and lies between table and rows. It is filled with 0xEE, and
    // the pixel offset in the file header counts it.
    if (file) {
        info.resize(info.size() + s.Gap, 0xEE);
    }
    // Rows are padded to whole 32-bit words: width 5 at 8 bits gives (40 + 31) / 32 * 4 = 8 bytes.
    const std::size_t stride =
        (static_cast<std::size_t>(s.Width) * static_cast<std::size_t>(s.BitCount) + 31) / 32 * 4;
    for (int r = 0; r < s.Height; ++r) {
        // Rows are stored bottom row first unless TopDown, while Indices lists the top row first.
        const int y = s.TopDown ? r : s.Height - 1 - r;
        common::TByteArray row(stride, 0);
        for (int x = 0; x < s.Width; ++x) {
            const std::uint8_t index = s.Indices[static_cast<std::size_t>(y * s.Width + x)];
            const auto ux = static_cast<std::size_t>(x);
            // One-bit pixels fill a byte from its high bit down; four-bit pixels put the first
            // pixel in the high nibble.
            if (s.BitCount == 1) {
                row[ux / 8] = static_cast<std::uint8_t>(row[ux / 8] | (index << (7 - ux % 8)));
            } else if (s.BitCount == 4) {
                row[ux / 2] =
                    static_cast<std::uint8_t>(row[ux / 2] | (index << (ux % 2 == 0 ? 4 : 0)));
            } else if (s.BitCount == 8) {
                row[ux] = index;
            } else {
                const TBgrQuad q = s.Palette[index];
                if (s.BitFields) {
                    // The pixel value is the three components, each scaled into its own mask's
                    // bits.
                    const std::uint32_t pixel = Encode(q.Red, s.Masks[0]) |
                                                Encode(q.Green, s.Masks[1]) |
                                                Encode(q.Blue, s.Masks[2]);
                    for (int i = 0; i < 4; ++i) {
                        row[4 * ux + static_cast<std::size_t>(i)] =
                            static_cast<std::uint8_t>(pixel >> (8 * i));
                    }
                } else {
                    // Plain 24- or 32-bit pixels are stored blue, green, red; 32-bit pixels add a
                    // fourth byte.
                    const std::size_t pos = ux * static_cast<std::size_t>(s.BitCount / 8);
                    row[pos] = q.Blue;
                    row[pos + 1] = q.Green;
                    row[pos + 2] = q.Red;
                    if (s.BitCount == 32) {
                        row[pos + 3] = 0x80; // alpha, ignored
                    }
                }
            }
        }
        info.insert(info.end(), row.begin(), row.end());
    }
    if (!file) {
        return info;
    }
    common::TByteArray out;
    out.push_back('B');
    out.push_back('M');
    Put(out, static_cast<std::uint32_t>(14 + info.size()), 4);
    Put(out, 0, 4);
    // The pixel offset lies past the file header, info header, masks, table and gap; tableEnd was
    // taken before the gap was added.
    Put(out, static_cast<std::uint32_t>(14 + tableEnd + s.Gap), 4);
    out.insert(out.end(), info.begin(), info.end());
    return out;
}

} // namespace fontdata::test
