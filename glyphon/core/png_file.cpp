/*
 * Saves an 8-bit bitmap as a PNG file through a codec passed in by the caller, and recognises PNG
 * data by its leading signature and PNG file names by their extension. SavePngFile asks the codec
 * to encode before it calls the atomic file writer, so an encoding failure throws before the file
 * is touched.
 */
#include "glyphon/core/png_file.h"

#include "common/file_util.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace glyphon {

namespace {

constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

} // namespace

void SavePngFile(const IPngCodec& codec, const fontdata::TBitmap8& bitmap,
                 const std::string& fileName)
{
    const common::TByteArray bytes = codec.WritePng(bitmap);
    common::WriteFileAtomic(
        fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool IsPngData(std::span<const std::uint8_t> data)
{
    // Data shorter than the signature is rejected before the comparison, so std::equal never reads
    // past its end. Any bytes after the signature are ignored.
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
    // Only the tail is lowered, because Extension is already lower case: "A.PNG" and "b.Png"
    // match, while "c.pngx" does not.
    return std::equal(tail.begin(), tail.end(), Extension.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

} // namespace glyphon
