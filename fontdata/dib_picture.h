#pragma once

#include "fontdata/color_table.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fontdata {

// Largest picture the reader and the bitmap accept, in pixels on a side and in all: far above
// any sheet (1024 x 1024), far below what would exhaust memory.
constexpr int MaxPictureSide = 32768;
constexpr std::int64_t MaxPicturePixels = std::int64_t{1} << 24;

// A picture as read from a BMP file or clipboard data, keeping its size, bit depth and colour
// table. Rows are counted from the top whatever order the data stored them in.
class TDibPicture {
public:
    // The empty picture: 0 x 0, bit count 0.
    TDibPicture() = default;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // 1, 4, 8, 24 or 32; 0 for the empty picture.
    int BitCount() const { return FBitCount; }
    bool IsEmpty() const { return FWidth == 0 || FHeight == 0; }
    bool IsIndexed() const { return FBitCount >= 1 && FBitCount <= 8; }

    // The colour table of an indexed picture, as many entries as the data gave.
    const std::vector<TBgrQuad>& ColorTable() const { return FColorTable; }

    // Row y of an indexed picture, one colour index a byte. Throws std::out_of_range for a row
    // outside the picture, std::logic_error for a picture that is not indexed.
    std::span<const std::uint8_t> IndexRow(int y) const;

    // Colour of pixel (x, y); an index past the colour table gives black, the reserved byte is
    // always 0. Throws std::out_of_range outside the picture.
    TBgrQuad PixelColor(int x, int y) const;

    // Builds a picture; used by the readers and by tests. indices (width * height bytes) for bit
    // counts up to 8, colors (width * height entries) for 24 and 32.
    static TDibPicture MakeIndexed(int width, int height, int bitCount,
                                   std::vector<TBgrQuad> colorTable,
                                   std::vector<std::uint8_t> indices);
    static TDibPicture MakeTrueColor(int width, int height, int bitCount,
                                     std::vector<TBgrQuad> colors);

private:
    int FWidth = 0;
    int FHeight = 0;
    int FBitCount = 0;
    std::vector<TBgrQuad> FColorTable;
    std::vector<std::uint8_t> FIndices;
    std::vector<TBgrQuad> FColors;
};

// Reads a BMP file: "BM", a 12-, 40-, 108- or 124-byte information header, bottom-up or
// top-down rows, 1, 4, 8, 24 or 32 bits a pixel without compression (32 bits also with bit
// fields). Empty data gives the empty picture. Anything else, data that ends before the header,
// colour table or rows, and sizes above the limits throw EInvalidDib. Never reads outside data.
TDibPicture ReadBmpFile(std::span<const std::uint8_t> data);

// Reads clipboard bitmap data: the same bytes as a BMP file without its 14-byte file header,
// the rows right after the information header, bit fields and colour table. Empty data gives
// the empty picture; errors as ReadBmpFile.
TDibPicture ReadDib(std::span<const std::uint8_t> data);

// A BMP file of clipboard bitmap data (ReadDib's form): the 14-byte file header put before it,
// its offset pointing past the information header, bit fields and colour table. Throws
// EInvalidDib for data ReadDib refuses; empty data gives empty data.
std::vector<std::uint8_t> BmpFileFromDib(std::span<const std::uint8_t> data);

// Reads a BMP file from disk. Throws common::EInOutError when it cannot be read, else as
// ReadBmpFile.
TDibPicture LoadBmpFile(const std::string& fileName);

} // namespace fontdata
