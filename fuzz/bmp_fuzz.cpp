// The BMP file and clipboard bitmap readers. A picture that reads keeps to the limits and its bit
// depth; clipboard data reads as the same picture as the file made of it (a file header whose
// pixel offset is 0 puts the rows right after the colour table, as the clipboard data has them);
// an indexed picture written back as an 8-bit bitmap reads back to the same indices and colours;
// drawing a picture onto a bitmap gives each pixel the first entry of least distance.
#include "fontdata/bitmap8.h"
#include "fontdata/dib_picture.h"
#include "fontdata/errors.h"
#include "fuzz/fuzz_support.h"

#include <optional>

namespace {

using fontdata::TBgrQuad;
using fontdata::TDibPicture;

std::optional<TDibPicture> ReadFile(std::span<const std::uint8_t> data)
{
    try {
        return fontdata::ReadBmpFile(data);
    } catch (const fontdata::EInvalidDib&) {
        return std::nullopt;
    }
}

std::optional<TDibPicture> ReadClipboard(std::span<const std::uint8_t> data)
{
    try {
        return fontdata::ReadDib(data);
    } catch (const fontdata::EInvalidDib&) {
        return std::nullopt;
    }
}

bool SameRow(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool SamePicture(const TDibPicture& a, const TDibPicture& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCount() != b.BitCount() ||
        a.ColorTable() != b.ColorTable()) {
        return false;
    }
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (!(a.PixelColor(x, y) == b.PixelColor(x, y))) {
                return false;
            }
        }
        if (a.IsIndexed() && !SameRow(a.IndexRow(y), b.IndexRow(y))) {
            return false;
        }
    }
    return true;
}

void CheckPicture(const TDibPicture& picture)
{
    if (picture.IsEmpty()) {
        FUZZ_CHECK(picture.BitCount() == 0);
        return;
    }
    FUZZ_CHECK(picture.Width() > 0 && picture.Width() <= fontdata::MaxPictureSide);
    FUZZ_CHECK(picture.Height() > 0 && picture.Height() <= fontdata::MaxPictureSide);
    const int bits = picture.BitCount();
    FUZZ_CHECK(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32);
    if (!picture.IsIndexed()) {
        return;
    }
    FUZZ_CHECK(picture.ColorTable().size() <= (std::size_t{1} << bits));
    for (int y = 0; y < picture.Height(); ++y) {
        const auto row = picture.IndexRow(y);
        FUZZ_CHECK(row.size() == static_cast<std::size_t>(picture.Width()));
        for (std::uint8_t index : row) {
            FUZZ_CHECK(index < (1u << bits));
        }
    }
}

// The indexed picture as the editor writes bitmaps: 8 bits a pixel, 256 colours.
void CheckWrittenBack(const TDibPicture& picture)
{
    fontdata::TBitmap8 bitmap(picture.Width(), picture.Height());
    std::copy(picture.ColorTable().begin(), picture.ColorTable().end(),
              bitmap.ColorTable().begin());
    for (int y = 0; y < picture.Height(); ++y) {
        const auto row = picture.IndexRow(y);
        std::copy(row.begin(), row.end(), bitmap.Row(y).begin());
    }
    const common::TByteArray file = bitmap.ToBmpFile();
    const common::TByteArray dib = bitmap.ToDib();
    for (const std::optional<TDibPicture>& back : {ReadFile(file), ReadClipboard(dib)}) {
        FUZZ_CHECK(back && back->BitCount() == 8);
        FUZZ_CHECK(back->Width() == picture.Width() && back->Height() == picture.Height());
        FUZZ_CHECK(std::equal(back->ColorTable().begin(), back->ColorTable().end(),
                              bitmap.ColorTable().begin(), bitmap.ColorTable().end()));
        for (int y = 0; y < picture.Height(); ++y) {
            FUZZ_CHECK(SameRow(back->IndexRow(y), picture.IndexRow(y)));
        }
    }
}

int Distance(const TBgrQuad& a, const TBgrQuad& b)
{
    const int db = a.Blue - b.Blue;
    const int dg = a.Green - b.Green;
    const int dr = a.Red - b.Red;
    return db * db + dg * dg + dr * dr;
}

void CheckDrawn(const TDibPicture& picture, std::uint8_t seed)
{
    constexpr int Side = 24;
    fontdata::TBitmap8 bitmap(Side, Side);
    // A table with repeated and near colours, so ties and near misses both occur.
    for (std::size_t i = 0; i < bitmap.ColorTable().size(); ++i) {
        const auto v = static_cast<std::uint8_t>((i * 37 + seed) & 0xF8);
        bitmap.ColorTable()[i] =
            TBgrQuad{v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(i & 0xF0), 0};
    }
    constexpr std::uint8_t Untouched = 0xEE;
    bitmap.Fill(Untouched);
    bitmap.DrawUnscaled(picture);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const std::uint8_t index = bitmap.Row(y)[std::size_t(x)];
            if (x >= picture.Width() || y >= picture.Height()) {
                FUZZ_CHECK(index == Untouched);
                continue;
            }
            const TBgrQuad color = picture.PixelColor(x, y);
            const int distance = Distance(bitmap.ColorTable()[index], color);
            for (std::size_t i = 0; i < bitmap.ColorTable().size(); ++i) {
                const int other = Distance(bitmap.ColorTable()[i], color);
                FUZZ_CHECK(other > distance || (other == distance && i >= index));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::TBytes input(data, data + size);
    const std::optional<TDibPicture> picture = ReadFile(input);
    if (picture) {
        CheckPicture(*picture);
        if (picture->IsIndexed()) {
            CheckWrittenBack(*picture);
        }
        if (!picture->IsEmpty()) {
            CheckDrawn(*picture, size > 0 ? data[0] : 0);
        }
    }
    // Empty clipboard data is the empty picture, while a file needs its information header.
    if (size <= 14) {
        return 0;
    }
    const fuzz::TBytes clipboard(input.begin() + 14, input.end());
    fuzz::TBytes file = input;
    file[0] = 'B';
    file[1] = 'M';
    std::fill(file.begin() + 10, file.begin() + 14, std::uint8_t{0});
    const std::optional<TDibPicture> fromClipboard = ReadClipboard(clipboard);
    const std::optional<TDibPicture> fromFile = ReadFile(file);
    FUZZ_CHECK(fromClipboard.has_value() == fromFile.has_value());
    if (fromClipboard) {
        CheckPicture(*fromClipboard);
        FUZZ_CHECK(SamePicture(*fromClipboard, *fromFile));
    }
    return 0;
}
