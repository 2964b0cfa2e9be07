#include "glyphon/core/png_file.h"

#include "common/file_util.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>

namespace glyphon {

namespace {

constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Deflate's limits: the longest match, and how far back a match may reach.
constexpr std::size_t MaxMatch = 258;
constexpr std::size_t MinMatch = 3;
constexpr std::size_t MaxDistance = 32768;

const std::array<std::uint32_t, 256>& CrcTable()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    return table;
}

std::uint32_t Crc32(std::span<const std::uint8_t> data)
{
    const auto& table = CrcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const std::uint8_t b : data) {
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(std::span<const std::uint8_t> data)
{
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void PutBigEndian32(common::TByteArray& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// Bits of a deflate stream, least significant first.
class TBitWriter {
public:
    explicit TBitWriter(common::TByteArray& out)
        : FOut(out)
    {
    }
    void Bits(std::uint32_t value, int count)
    {
        FBuffer |= value << FCount;
        FCount += count;
        while (FCount >= 8) {
            FOut.push_back(static_cast<std::uint8_t>(FBuffer));
            FBuffer >>= 8;
            FCount -= 8;
        }
    }
    // A Huffman code goes out most significant bit first.
    void Code(std::uint32_t code, int length)
    {
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) {
            reversed = (reversed << 1) | ((code >> i) & 1);
        }
        Bits(reversed, length);
    }
    void Flush()
    {
        if (FCount > 0) {
            FOut.push_back(static_cast<std::uint8_t>(FBuffer));
        }
        FBuffer = 0;
        FCount = 0;
    }

private:
    common::TByteArray& FOut;
    std::uint32_t FBuffer = 0;
    int FCount = 0;
};

// A literal or length symbol in deflate's fixed Huffman code.
void FixedSymbol(TBitWriter& bits, int symbol)
{
    if (symbol < 144) {
        bits.Code(static_cast<std::uint32_t>(0x30 + symbol), 8);
    } else if (symbol < 256) {
        bits.Code(static_cast<std::uint32_t>(0x190 + symbol - 144), 9);
    } else if (symbol < 280) {
        bits.Code(static_cast<std::uint32_t>(symbol - 256), 7);
    } else {
        bits.Code(static_cast<std::uint32_t>(0xC0 + symbol - 280), 8);
    }
}

void FixedMatch(TBitWriter& bits, std::size_t length, std::size_t distance)
{
    static constexpr std::array<std::uint16_t, 29> LengthBase = {
        3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr std::array<std::uint8_t, 29> LengthExtra = {
        0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr std::array<std::uint16_t, 30> DistanceBase = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static constexpr std::array<std::uint8_t, 30> DistanceExtra = {
        0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

    std::size_t l = LengthBase.size() - 1;
    while (LengthBase[l] > length) {
        --l;
    }
    FixedSymbol(bits, 257 + static_cast<int>(l));
    bits.Bits(static_cast<std::uint32_t>(length - LengthBase[l]), LengthExtra[l]);

    std::size_t d = DistanceBase.size() - 1;
    while (DistanceBase[d] > distance) {
        --d;
    }
    bits.Code(static_cast<std::uint32_t>(d), 5);
    bits.Bits(static_cast<std::uint32_t>(distance - DistanceBase[d]), DistanceExtra[d]);
}

std::size_t MatchLength(std::span<const std::uint8_t> data, std::size_t pos, std::size_t distance)
{
    if (distance == 0 || distance > pos || distance > MaxDistance) {
        return 0;
    }
    const std::size_t limit = std::min(MaxMatch, data.size() - pos);
    std::size_t length = 0;
    while (length < limit && data[pos + length] == data[pos + length - distance]) {
        ++length;
    }
    return length;
}

// A zlib stream of one deflate block with the fixed code. Matches are looked for one byte back
// and one row back only: blank cells and flat strokes are runs and repeated rows.
common::TByteArray ZlibCompress(std::span<const std::uint8_t> data, std::size_t rowStride)
{
    common::TByteArray out = {0x78, 0x01};
    TBitWriter bits(out);
    bits.Bits(1, 1); // the last block
    bits.Bits(1, 2); // fixed Huffman code
    std::size_t pos = 0;
    while (pos < data.size()) {
        const std::size_t run = MatchLength(data, pos, 1);
        const std::size_t repeat = MatchLength(data, pos, rowStride);
        const std::size_t length = std::max(run, repeat);
        if (length >= MinMatch) {
            FixedMatch(bits, length, repeat >= run ? rowStride : 1);
            pos += length;
        } else {
            FixedSymbol(bits, data[pos]);
            ++pos;
        }
    }
    FixedSymbol(bits, 256); // end of block
    bits.Flush();
    PutBigEndian32(out, Adler32(data));
    return out;
}

void PutChunk(common::TByteArray& out, const char* type, std::span<const std::uint8_t> data)
{
    PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian32(out, Crc32(std::span(out).subspan(start)));
}

} // namespace

common::TByteArray ToPngFile(const fontdata::TBitmap8& bitmap)
{
    const auto width = static_cast<std::size_t>(bitmap.Width());
    const auto height = static_cast<std::size_t>(bitmap.Height());

    common::TByteArray header;
    PutBigEndian32(header, static_cast<std::uint32_t>(width));
    PutBigEndian32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(),
                  {8, 3, 0, 0, 0}); // 8 bits, indexed, deflate, no filter or interlace

    common::TByteArray palette;
    for (const fontdata::TBgrQuad& entry : bitmap.ColorTable()) {
        palette.insert(palette.end(), {entry.Red, entry.Green, entry.Blue});
    }

    // Every row starts with filter type 0: the bytes as they stand.
    const std::size_t stride = width + 1;
    common::TByteArray rows(stride * height);
    for (std::size_t y = 0; y < height; ++y) {
        const auto row = bitmap.Row(static_cast<int>(y));
        std::copy(row.begin(), row.end(),
                  rows.begin() + static_cast<std::ptrdiff_t>(y * stride + 1));
    }

    common::TByteArray file(PngSignature.begin(), PngSignature.end());
    PutChunk(file, "IHDR", header);
    PutChunk(file, "PLTE", palette);
    PutChunk(file, "IDAT", ZlibCompress(rows, stride));
    PutChunk(file, "IEND", {});
    return file;
}

void SavePngFile(const fontdata::TBitmap8& bitmap, const std::string& fileName)
{
    const common::TByteArray bytes = ToPngFile(bitmap);
    common::WriteFileAtomic(
        fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool IsPngData(std::span<const std::uint8_t> data)
{
    return data.size() >= PngSignature.size() &&
           std::equal(PngSignature.begin(), PngSignature.end(), data.begin());
}

bool IsPngFileName(const std::string& fileName)
{
    constexpr std::string_view Extension = ".png";
    if (fileName.size() < Extension.size()) {
        return false;
    }
    const std::string_view tail =
        std::string_view(fileName).substr(fileName.size() - Extension.size());
    return std::equal(tail.begin(), tail.end(), Extension.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

} // namespace glyphon
