/*
 * Turns BMP file bytes or clipboard bitmap bytes into a TDibPicture, and wraps clipboard bytes in
 * a BMP file header. ReadLayout parses the information header, bit-field masks and colour table
 * into a TDibLayout, checking each length against the data. DecodeAt then checks that the pixel
 * rows fit, and DecodeRows unpacks each stored row into top-first indices or colours for
 * MakeIndexed or MakeTrueColor. ReadBmpFile and ReadDib differ only in where the information
 * header starts and how the row offset is found.
 */
#include "fontdata/dib_picture.h"

#include "common/file_util.h"
#include "fontdata/byte_io.h"
#include "fontdata/errors.h"

#include <bit>
#include <limits>
#include <stdexcept>
#include <utility>

namespace fontdata {

namespace {

using byte_io::ReadI32;
using byte_io::ReadU16;
using byte_io::ReadU32;

// Only these two compression values get past ReadLayout; any other value throws EInvalidDib.
constexpr std::uint32_t CompressionNone = 0;
constexpr std::uint32_t CompressionBitFields = 3;

// The picture described by an information header, with every length checked against the data.
struct TDibLayout {
    int Width = 0;
    int Height = 0;
    bool TopDown = false;
    int BitCount = 0;
    bool BitFields = false;
    // Masks as read from offset 40; DecodeRows builds the first colour byte from Masks[2] and the
    // third from Masks[0].
    std::uint32_t Masks[3] = {};
    std::vector<TBgrQuad> ColorTable;
    // Where the colour table ends, counted from the start of the information header.
    std::uint64_t TableEnd = 0;
    // Bytes per stored row, padded to a multiple of 4.
    std::uint64_t Stride = 0;
};

// One colour channel of a bit-field pixel: where it sits and how wide it is.
struct TChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;
};

// A zero mask throws, since it would leave countr_zero at 32 and no channel to scale.
TChannel MakeChannel(std::uint32_t mask)
{
    if (mask == 0) {
        throw EInvalidDib();
    }
    TChannel channel{mask, std::countr_zero(mask), 0};
    // With the mask's low zeros shifted out, one run of ones plus 1 is a power of two: 0x00FF0000
    // gives 0xFF, and 0xFF & 0x100 is 0. A gapped mask like 0b101 gives 5 & 6 = 4 and throws.
    const std::uint32_t bits = mask >> channel.Shift;
    // The mask must be one run of set bits.
    if ((bits & (bits + 1)) != 0) {
        throw EInvalidDib();
    }
    channel.Bits = std::popcount(bits);
    return channel;
}

// Scales a channel to 8 bits. Wider channels drop their low bits, so a 10-bit value is shifted
// right by 2. Narrower ones are scaled with rounding: a 5-bit 16 gives (4080 + 15) / 31 = 132, and
// 31 gives 255.
std::uint8_t ChannelValue(const TChannel& channel, std::uint32_t pixel)
{
    const std::uint32_t value = (pixel & channel.Mask) >> channel.Shift;
    if (channel.Bits >= 8) {
        return static_cast<std::uint8_t>(value >> (channel.Bits - 8));
    }
    const std::uint32_t max = (1u << channel.Bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

// The product is taken in 64 bits. A picture within the side limit can still fail the pixel limit:
// 32768 x 32768 is 2^30 pixels, above 2^24.
void CheckSize(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0 || width > MaxPictureSide || height > MaxPictureSide ||
        width * height > MaxPicturePixels) {
        throw EInvalidDib();
    }
}

// 16 bits a pixel is not among these, so such data throws.
bool IsKnownBitCount(int bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

// Reads the information header at the start of info, the bit fields and the colour table.
TDibLayout ReadLayout(std::span<const std::uint8_t> info)
{
    // Four bytes are needed before the header size itself can be read.
    if (info.size() < 4) {
        throw EInvalidDib();
    }
    const std::uint32_t headerSize = ReadU32(info, 0);
    if (headerSize != 12 && headerSize != 40 && headerSize != 108 && headerSize != 124) {
        throw EInvalidDib();
    }
    if (info.size() < headerSize) {
        throw EInvalidDib();
    }
    TDibLayout layout;
    std::int64_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t compression = CompressionNone;
    std::uint64_t colorsUsed = 0;
    std::uint64_t entrySize = 4;
    // The 12-byte header has unsigned 16-bit width and height and 3-byte colour-table entries; the
    // longer headers share the signed 32-bit fields of the 40-byte one.
    if (headerSize == 12) {
        layout.Width = ReadU16(info, 4);
        height = ReadU16(info, 6);
        planes = ReadU16(info, 8);
        layout.BitCount = ReadU16(info, 10);
        entrySize = 3;
    } else {
        layout.Width = ReadI32(info, 4);
        height = ReadI32(info, 8);
        planes = ReadU16(info, 12);
        layout.BitCount = ReadU16(info, 14);
        compression = ReadU32(info, 16);
        colorsUsed = ReadU32(info, 32);
    }
    // A negative height marks top-down rows. height is 64-bit, so negating a read of -2^31 cannot
    // overflow, and CheckSize then rejects it.
    if (height < 0) {
        layout.TopDown = true;
        height = -height;
    }
    CheckSize(layout.Width, height);
    layout.Height = static_cast<int>(height);
    if (planes != 1 || !IsKnownBitCount(layout.BitCount)) {
        throw EInvalidDib();
    }
    std::uint64_t tableStart = headerSize;
    // Bit fields with any bit count other than 32 fall through to the next branch and throw.
    if (compression == CompressionBitFields && layout.BitCount == 32) {
        layout.BitFields = true;
        // The masks sit at offset 40 either way: right after the 40-byte header, which then
        // has them before its colour table, or as fields of the longer headers.
        constexpr std::uint64_t maskPos = 40;
        // For the 40-byte header the 12 mask bytes come before the colour table; the longer
        // headers hold them inside.
        if (headerSize == 40) {
            tableStart += 12;
        }
        if (info.size() < maskPos + 12) {
            throw EInvalidDib();
        }
        for (std::size_t i = 0; i < 3; ++i) {
            layout.Masks[i] = ReadU32(info, maskPos + 4 * i);
        }
    } else if (compression != CompressionNone) {
        throw EInvalidDib();
    }
    // For 24 and 32 bits a nonzero colorsUsed still reserves table bytes that are skipped but not
    // kept.
    std::uint64_t tableEntries = colorsUsed;
    if (layout.BitCount <= 8) {
        const std::uint64_t fullTable = std::uint64_t{1} << layout.BitCount;
        // Zero means a full table: 8 bits gives 256 entries, 1024 bytes after a 40-byte header.
        if (tableEntries == 0) {
            tableEntries = fullTable;
        }
        if (tableEntries > fullTable) {
            throw EInvalidDib();
        }
    }
    // At most 2^32 entries of 4 bytes, so this sum cannot overflow 64 bits.
    layout.TableEnd = tableStart + tableEntries * entrySize;
    if (layout.TableEnd > info.size()) {
        throw EInvalidDib();
    }
    if (layout.BitCount <= 8) {
        layout.ColorTable.resize(tableEntries);
        for (std::size_t i = 0; i < tableEntries; ++i) {
            const std::size_t pos = tableStart + i * entrySize;
            // The fourth byte of a 4-byte entry is dropped; the reserved byte is always 0 here.
            layout.ColorTable[i] = TBgrQuad{info[pos], info[pos + 1], info[pos + 2], 0};
        }
    }
    // Example: width 10 at 4 bits is 40 bits, (40 + 31) / 32 = 2 words, so 8 bytes a row.
    layout.Stride = (std::uint64_t(layout.Width) * std::uint64_t(layout.BitCount) + 31) / 32 * 4;
    return layout;
}

// Leftmost pixels sit in the high bits: at 1 bit, x = 10 is bit 5 of byte 1; at 4 bits, even x
// takes the high nibble.
std::uint8_t IndexAt(std::span<const std::uint8_t> row, int x, int bitCount)
{
    const auto ux = static_cast<std::size_t>(x);
    switch (bitCount) {
    case 1:
        return (row[ux / 8] >> (7 - ux % 8)) & 1;
    case 4:
        return ux % 2 == 0 ? static_cast<std::uint8_t>(row[ux / 2] >> 4) : row[ux / 2] & 0x0F;
    default:
        return row[ux];
    }
}

// Decodes the rows that start at pixels; the caller has checked they lie inside the data.
TDibPicture DecodeRows(TDibLayout layout, std::span<const std::uint8_t> pixels)
{
    const int w = layout.Width;
    const int h = layout.Height;
    const auto pixelCount = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    auto storedRow = [&](int y) {
        // Bottom-up data stores the top row last: with h = 3, output row 0 is stored row 2.
        const int s = layout.TopDown ? y : h - 1 - y;
        return pixels.subspan(static_cast<std::size_t>(s) * layout.Stride, layout.Stride);
    };
    if (layout.BitCount <= 8) {
        std::vector<std::uint8_t> indices(pixelCount);
        for (int y = 0; y < h; ++y) {
            const auto row = storedRow(y);
            std::uint8_t* out = indices.data() + static_cast<std::size_t>(y) * std::size_t(w);
            for (int x = 0; x < w; ++x) {
                out[x] = IndexAt(row, x, layout.BitCount);
            }
        }
        return TDibPicture::MakeIndexed(w, h, layout.BitCount, std::move(layout.ColorTable),
                                        std::move(indices));
    }
    std::vector<TBgrQuad> colors(pixelCount);
    TChannel channels[3];
    if (layout.BitFields) {
        for (int i = 0; i < 3; ++i) {
            channels[i] = MakeChannel(layout.Masks[i]);
        }
    }
    // 3 for 24 bits, 4 for 32; bit fields only occur with 32 bits, so the four-byte read stays
    // inside the row.
    const std::size_t bytesPerPixel = static_cast<std::size_t>(layout.BitCount) / 8;
    for (int y = 0; y < h; ++y) {
        const auto row = storedRow(y);
        TBgrQuad* out = colors.data() + static_cast<std::size_t>(y) * std::size_t(w);
        for (std::size_t x = 0; x < static_cast<std::size_t>(w); ++x) {
            const std::size_t pos = x * bytesPerPixel;
            if (layout.BitFields) {
                const std::uint32_t pixel = ReadU32(row, pos);
                // The TBgrQuad order is reversed against Masks: channels[2] fills the first byte,
                // channels[0] the third.
                out[x] =
                    TBgrQuad{ChannelValue(channels[2], pixel), ChannelValue(channels[1], pixel),
                             ChannelValue(channels[0], pixel), 0};
            } else {
                // The fourth byte of a 32-bit pixel is unused or alpha; neither has a place in an
                // editor colour.
                out[x] = TBgrQuad{row[pos], row[pos + 1], row[pos + 2], 0};
            }
        }
    }
    return TDibPicture::MakeTrueColor(w, h, layout.BitCount, std::move(colors));
}

TDibPicture DecodeAt(TDibLayout layout, std::span<const std::uint8_t> data, std::uint64_t offset)
{
    // Stride is at most about 131072 and height at most 32768, so the product fits easily. The
    // check subtracts rather than adding offset + rowsSize, so neither side can overflow.
    const std::uint64_t rowsSize = layout.Stride * std::uint64_t(layout.Height);
    if (offset > data.size() || rowsSize > data.size() - offset) {
        throw EInvalidDib();
    }
    return DecodeRows(std::move(layout), data.subspan(offset, rowsSize));
}

} // namespace

// The span views FIndices and stays valid only while the picture lives.
std::span<const std::uint8_t> TDibPicture::IndexRow(int y) const
{
    if (!IsIndexed()) {
        throw std::logic_error("TDibPicture::IndexRow: the picture has no colour indices");
    }
    if (y < 0 || y >= FHeight) {
        throw std::out_of_range("TDibPicture::IndexRow: row out of range");
    }
    return std::span(FIndices).subspan(static_cast<std::size_t>(y) * std::size_t(FWidth),
                                       static_cast<std::size_t>(FWidth));
}

// Indices are not checked against the table when built, so a short table is handled here by a
// value-initialised quad.
TBgrQuad TDibPicture::PixelColor(int x, int y) const
{
    if (x < 0 || x >= FWidth || y < 0 || y >= FHeight) {
        throw std::out_of_range("TDibPicture::PixelColor: pixel out of range");
    }
    const std::size_t i = static_cast<std::size_t>(y) * std::size_t(FWidth) + std::size_t(x);
    if (!IsIndexed()) {
        return FColors[i];
    }
    const std::uint8_t index = FIndices[i];
    return index < FColorTable.size() ? FColorTable[index] : TBgrQuad{};
}

// Width or height 0 with an empty index vector is accepted and gives an empty picture.
TDibPicture TDibPicture::MakeIndexed(int width, int height, int bitCount,
                                     std::vector<TBgrQuad> colorTable,
                                     std::vector<std::uint8_t> indices)
{
    if (bitCount < 1 || bitCount > 8 || width < 0 || height < 0 ||
        indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("TDibPicture::MakeIndexed: inconsistent picture");
    }
    TDibPicture picture;
    picture.FWidth = width;
    picture.FHeight = height;
    picture.FBitCount = bitCount;
    picture.FColorTable = std::move(colorTable);
    for (TBgrQuad& entry : picture.FColorTable) {
        entry.Reserved = 0;
    }
    picture.FIndices = std::move(indices);
    return picture;
}

TDibPicture TDibPicture::MakeTrueColor(int width, int height, int bitCount,
                                       std::vector<TBgrQuad> colors)
{
    // The reserved byte is cleared so callers never see alpha or padding bytes.
    if ((bitCount != 24 && bitCount != 32) || width < 0 || height < 0 ||
        colors.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("TDibPicture::MakeTrueColor: inconsistent picture");
    }
    TDibPicture picture;
    picture.FWidth = width;
    picture.FHeight = height;
    picture.FBitCount = bitCount;
    picture.FColors = std::move(colors);
    for (TBgrQuad& entry : picture.FColors) {
        entry.Reserved = 0;
    }
    return picture;
}

TDibPicture ReadBmpFile(std::span<const std::uint8_t> data)
{
    // Empty input is the empty picture, not an error; any other short input throws below.
    if (data.empty()) {
        return TDibPicture();
    }
    constexpr std::size_t FileHeaderSize = 14;
    if (data.size() < FileHeaderSize || data[0] != 'B' || data[1] != 'M') {
        throw EInvalidDib();
    }
    TDibLayout layout = ReadLayout(data.subspan(FileHeaderSize));
    // The row offset stored at byte 10 of the file header is measured from the start of the file.
    std::uint64_t offset = ReadU32(data, 10);
    // Some writers leave the offset 0; the rows then follow the colour table.
    if (offset == 0) {
        offset = FileHeaderSize + layout.TableEnd;
    }
    // The rows may not start inside the information header. ReadLayout has already checked the
    // four bytes read here.
    if (offset < FileHeaderSize + ReadU32(data, FileHeaderSize)) {
        throw EInvalidDib();
    }
    return DecodeAt(std::move(layout), data, offset);
}

TDibPicture ReadDib(std::span<const std::uint8_t> data)
{
    if (data.empty()) {
        return TDibPicture();
    }
    // Clipboard data has no row offset; the rows start where the colour table ends.
    TDibLayout layout = ReadLayout(data);
    const std::uint64_t offset = layout.TableEnd;
    return DecodeAt(std::move(layout), data, offset);
}

std::vector<std::uint8_t> BmpFileFromDib(std::span<const std::uint8_t> data)
{
    if (data.empty()) {
        return {};
    }
    // Reading the whole picture checks that the rows are there too, as a paste would.
    ReadDib(data);
    constexpr std::uint64_t FileHeaderSize = 14;
    // The file-size field is 32 bits, so larger data cannot be described.
    const std::uint64_t fileSize = FileHeaderSize + data.size();
    if (fileSize > 0xFFFFFFFFu) {
        throw EInvalidDib();
    }
    // The layout is read a second time just for TableEnd, the same offset ReadDib used.
    const std::uint64_t offset = FileHeaderSize + ReadLayout(data).TableEnd;
    std::vector<std::uint8_t> file(FileHeaderSize, 0);
    file[0] = 'B';
    file[1] = 'M';
    // Size and offset go little-endian at bytes 2 and 10; bytes 6 to 9 stay 0.
    for (int i = 0; i < 4; ++i) {
        file[static_cast<std::size_t>(2 + i)] = static_cast<std::uint8_t>(fileSize >> (8 * i));
        file[static_cast<std::size_t>(10 + i)] = static_cast<std::uint8_t>(offset >> (8 * i));
    }
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

TDibPicture LoadBmpFile(const std::string& fileName)
{
    // The whole file is read into memory and parsed as bytes.
    const std::string bytes = common::ReadFileBytes(fileName);
    return ReadBmpFile(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

} // namespace fontdata
