/*
 * Keeps an 8-bit bitmap as one vector of width times height colour indices, rows from the top.
 * Every row access goes through the bounds-checked Row. DrawUnscaled maps another picture's
 * colours onto this bitmap's table by nearest squared distance, caching each match. ToBmpFile
 * builds the BMP bytes that ToDib trims and SaveToBmpFile writes.
 */
#include "fontdata/bitmap8.h"

#include "common/file_util.h"
#include "fontdata/byte_io.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace fontdata {

namespace {

void CheckBitmapSize(int width, int height)
{
    // The product is taken in 64 bits so that two large sides cannot overflow int before the pixel
    // limit is checked.
    if (width < 0 || height < 0 || width > MaxPictureSide || height > MaxPictureSide ||
        std::int64_t{width} * height > MaxPicturePixels) {
        throw std::invalid_argument("TBitmap8: size out of range");
    }
}

// Reserved is ignored; each term is at most 255 squared, so the sum fits in int.
int ColorDistance(const TBgrQuad& a, const TBgrQuad& b)
{
    const int db = a.Blue - b.Blue;
    const int dg = a.Green - b.Green;
    const int dr = a.Red - b.Red;
    return db * db + dg * dg + dr * dr;
}

// Only a strictly smaller distance replaces the best, so ties keep the lowest index; an exact
// match (distance 0) stops the scan.
std::uint8_t NearestEntry(const TColorTable& table, const TBgrQuad& color)
{
    std::size_t best = 0;
    int bestDistance = ColorDistance(table[0], color);
    for (std::size_t i = 1; i < table.size() && bestDistance > 0; ++i) {
        const int distance = ColorDistance(table[i], color);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// Blue, green and red fill the low 24 bits, so colours differing only in Reserved share one cache
// entry.
std::uint32_t ColorKey(const TBgrQuad& color)
{
    return std::uint32_t{color.Blue} | (std::uint32_t{color.Green} << 8) |
           (std::uint32_t{color.Red} << 16);
}

} // namespace

TBitmap8::TBitmap8(int width, int height)
{
    SetSize(width, height);
}

void TBitmap8::SetSize(int width, int height)
{
    CheckBitmapSize(width, height);
    // A size that fails the check throws before anything changes; a valid one zeroes every pixel,
    // even at the same size.
    FPixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    FWidth = width;
    FHeight = height;
}

void TBitmap8::Fill(std::uint8_t index)
{
    std::fill(FPixels.begin(), FPixels.end(), index);
}

std::span<std::uint8_t> TBitmap8::Row(int y)
{
    if (y < 0 || y >= FHeight) {
        throw std::out_of_range("TBitmap8::Row: row out of range");
    }
    // Row y starts at y times the width: with a width of 10, row 3 is bytes 30 to 39.
    return std::span(FPixels).subspan(static_cast<std::size_t>(y) * std::size_t(FWidth),
                                      static_cast<std::size_t>(FWidth));
}

std::span<const std::uint8_t> TBitmap8::Row(int y) const
{
    if (y < 0 || y >= FHeight) {
        throw std::out_of_range("TBitmap8::Row: row out of range");
    }
    return std::span(FPixels).subspan(static_cast<std::size_t>(y) * std::size_t(FWidth),
                                      static_cast<std::size_t>(FWidth));
}

void TBitmap8::DrawUnscaled(const TDibPicture& picture)
{
    // Only the overlap is drawn; pixels outside it keep their values.
    const int w = std::min(FWidth, picture.Width());
    const int h = std::min(FHeight, picture.Height());
    if (w <= 0 || h <= 0) {
        return;
    }
    if (picture.IsIndexed()) {
        // One match per colour-table entry of the picture; indices past its table are black.
        std::array<std::uint8_t, 256> map{};
        for (std::size_t i = 0; i < map.size(); ++i) {
            const TBgrQuad color =
                i < picture.ColorTable().size() ? picture.ColorTable()[i] : TBgrQuad{};
            map[i] = NearestEntry(FColorTable, color);
        }
        for (int y = 0; y < h; ++y) {
            const auto in = picture.IndexRow(y);
            auto out = Row(y);
            for (std::size_t x = 0; x < static_cast<std::size_t>(w); ++x) {
                out[x] = map[in[x]];
            }
        }
        return;
    }
    // Each distinct colour is matched once, so the table scan runs per colour, not per pixel.
    std::unordered_map<std::uint32_t, std::uint8_t> matched;
    for (int y = 0; y < h; ++y) {
        auto out = Row(y);
        for (int x = 0; x < w; ++x) {
            const TBgrQuad color = picture.PixelColor(x, y);
            auto [it, inserted] = matched.try_emplace(ColorKey(color), 0);
            if (inserted) {
                it->second = NearestEntry(FColorTable, color);
            }
            out[static_cast<std::size_t>(x)] = it->second;
        }
    }
}

common::TByteArray TBitmap8::ToBmpFile() const
{
    using byte_io::AppendU16;
    using byte_io::AppendU32;
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives a stride of 8.
    const std::size_t stride = (static_cast<std::size_t>(FWidth) + 3) & ~std::size_t{3};
    const std::size_t imageSize = stride * static_cast<std::size_t>(FHeight);
    common::TByteArray out;
    out.reserve(BmpPixelOffset + imageSize);
    out.push_back('B');
    out.push_back('M');
    AppendU32(out, static_cast<std::uint32_t>(BmpPixelOffset + imageSize));
    AppendU16(out, 0);
    AppendU16(out, 0);
    AppendU32(out, BmpPixelOffset);
    // Information header: a positive height means bottom-up rows, then one plane, 8 bits, no
    // compression, the image size, and four zero fields.
    AppendU32(out, BmpInfoHeaderSize);
    AppendU32(out, static_cast<std::uint32_t>(FWidth));
    AppendU32(out, static_cast<std::uint32_t>(FHeight));
    AppendU16(out, 1);
    AppendU16(out, 8);
    AppendU32(out, 0);
    AppendU32(out, static_cast<std::uint32_t>(imageSize));
    for (int i = 0; i < 4; ++i) {
        AppendU32(out, 0);
    }
    for (const TBgrQuad& entry : FColorTable) {
        out.insert(out.end(), {entry.Blue, entry.Green, entry.Red, entry.Reserved});
    }
    // Bottom row first, as the positive height declares, each followed by zeros up to the stride.
    for (int y = FHeight - 1; y >= 0; --y) {
        const auto row = Row(y);
        out.insert(out.end(), row.begin(), row.end());
        out.resize(out.size() + stride - row.size(), 0);
    }
    return out;
}

common::TByteArray TBitmap8::ToDib() const
{
    common::TByteArray file = ToBmpFile();
    // Dropping the 14-byte file header leaves the information header, colour table and pixels.
    file.erase(file.begin(), file.begin() + BmpFileHeaderSize);
    return file;
}

void TBitmap8::SaveToBmpFile(const std::string& fileName) const
{
    const common::TByteArray bytes = ToBmpFile();
    common::WriteFileAtomic(
        fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace fontdata
