#pragma once

#include "common/types.h"
#include "fontdata/color_table.h"
#include "fontdata/dib_picture.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fontdata {

// Bytes before the pixel rows of a written BMP file: file header, information header and a
// colour table of 256 entries.
constexpr int BmpFileHeaderSize = 14;
constexpr int BmpInfoHeaderSize = 40;
constexpr int BmpPixelOffset = BmpFileHeaderSize + BmpInfoHeaderSize + 256 * 4;

// An 8-bit bitmap with a 256-entry colour table: the pictures behind the editor's views and the
// sheet and glyph pictures it exchanges. Pixels are colour indices; rows count from the top.
class TBitmap8 {
public:
    // 0 x 0, all colour-table entries zero.
    TBitmap8() = default;
    // width x height, every pixel 0. Throws std::invalid_argument for a negative size or one
    // above the picture limits.
    TBitmap8(int width, int height);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Changes the size; every pixel becomes 0, the colour table stays. Throws as the constructor.
    void SetSize(int width, int height);

    TColorTable& ColorTable() { return FColorTable; }
    const TColorTable& ColorTable() const { return FColorTable; }

    // Sets every pixel to index.
    void Fill(std::uint8_t index);

    // Row y, Width() bytes. Throws std::out_of_range for a row outside the bitmap.
    std::span<std::uint8_t> Row(int y);
    std::span<const std::uint8_t> Row(int y) const;

    // Draws picture at (0, 0) at its own size, cut off at this bitmap's edges. Each pixel takes
    // the first colour-table entry nearest to its colour (squared distance in red, green and
    // blue), so a colour present in the table gives an entry of that colour.
    void DrawUnscaled(const TDibPicture& picture);

    // The BMP file: 14-byte file header, 40-byte information header, the 256-entry colour table
    // and the rows bottom row first, each padded to a multiple of 4 bytes.
    common::TByteArray ToBmpFile() const;
    // Clipboard bitmap data: the BMP file bytes from the information header on.
    common::TByteArray ToDib() const;
    // Writes ToBmpFile() through a temporary file and a rename. Throws common::EInOutError.
    void SaveToBmpFile(const std::string& fileName) const;

private:
    int FWidth = 0;
    int FHeight = 0;
    TColorTable FColorTable{};
    std::vector<std::uint8_t> FPixels;
};

} // namespace fontdata
