/*
 * Converts PNG data to and from the editor's DIB pictures through QImage. ReadPng decodes, rejects
 * pictures past the BMP size limits and picks a converter from the decoded format: palette and
 * one-bit images keep their indices and colour table, grey images get a grey-ramp table, and every
 * other format becomes 32-bit colour. WritePng goes the other way for an 8-bit indexed bitmap,
 * copying its table and rows into an indexed QImage and saving that into memory.
 */
#include "glyphon/qt/qt_png_codec.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <limits>

namespace glyphon {

namespace {

// QRgb holds red, green and blue in separate bytes; the quad takes them in blue, green, red order,
// and its fourth byte is always written as 0, so any alpha in the PNG is dropped.
fontdata::TBgrQuad ToQuad(QRgb colour)
{
    return {static_cast<std::uint8_t>(qBlue(colour)), static_cast<std::uint8_t>(qGreen(colour)),
            static_cast<std::uint8_t>(qRed(colour)), 0};
}

fontdata::TDibPicture IndexedPicture(const QImage& image)
{
    // The bit count has to be read before the conversion, because once converted every image
    // reports depth 8.
    const int bitCount = image.depth() == 1 ? 1 : 8;
    // Converting to Format_Indexed8 widens a one-bit image to one byte per pixel while keeping its
    // colour table, so the copy below handles every palette format the same way.
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
    std::vector<fontdata::TBgrQuad> table;
    for (const QRgb colour : indexed.colorTable()) {
        table.push_back(ToQuad(colour));
    }
    const auto width = static_cast<std::size_t>(indexed.width());
    std::vector<std::uint8_t> indices;
    indices.reserve(width * static_cast<std::size_t>(indexed.height()));
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* row = indexed.constScanLine(y);
        // Qt pads each scanline to a multiple of four bytes, so only the first width bytes of a
        // row are copied. A 5-pixel row, for example, occupies 8 bytes in the image but adds just
        // 5 indices.
        indices.insert(indices.end(), row, row + width);
    }
    return fontdata::TDibPicture::MakeIndexed(indexed.width(), indexed.height(), bitCount,
                                              std::move(table), std::move(indices));
}

// Qt writes a bitmap whose colour table is the grey ramp (entry i is grey i) as a grey PNG and
// reads that back as grey levels; the levels are the indices, so it comes back as it went out.
fontdata::TDibPicture GreyPicture(const QImage& image)
{
    std::vector<fontdata::TBgrQuad> ramp;
    for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        ramp.push_back({level, level, level, 0});
    }
    const auto width = static_cast<std::size_t>(image.width());
    std::vector<std::uint8_t> indices;
    indices.reserve(width * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        indices.insert(indices.end(), row, row + width);
    }
    return fontdata::TDibPicture::MakeIndexed(image.width(), image.height(), 8, std::move(ramp),
                                              std::move(indices));
}

fontdata::TDibPicture TrueColourPicture(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<fontdata::TBgrQuad> colours;
    colours.reserve(static_cast<std::size_t>(rgb.width()) * static_cast<std::size_t>(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            colours.push_back(ToQuad(row[x]));
        }
    }
    return fontdata::TDibPicture::MakeTrueColor(rgb.width(), rgb.height(), 32, std::move(colours));
}

} // namespace

fontdata::TDibPicture TQtPngCodec::ReadPng(std::span<const std::uint8_t> data) const
{
    // loadFromData takes its length as an int, so larger data is rejected here and never truncated
    // by the cast.
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw EInvalidPng();
    }
    QImage image;
    if (!image.loadFromData(data.data(), static_cast<int>(data.size()), "PNG") || image.isNull()) {
        throw EInvalidPng();
    }
    // The same limits as for BMP pictures, so no PNG makes a picture the editor would refuse.
    if (image.width() > fontdata::MaxPictureSide || image.height() > fontdata::MaxPictureSide ||
        std::int64_t{image.width()} * image.height() > fontdata::MaxPicturePixels) {
        throw EInvalidPng();
    }
    switch (image.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return IndexedPicture(image);
    case QImage::Format_Grayscale8:
        return GreyPicture(image);
    default:
        return TrueColourPicture(image);
    }
}

common::TByteArray TQtPngCodec::WritePng(const fontdata::TBitmap8& bitmap) const
{
    // A null image means Qt could not allocate a picture of that size; it is reported as a write
    // error and not as an empty PNG.
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_Indexed8);
    if (image.isNull()) {
        throw EPngWriteError();
    }
    QList<QRgb> table;
    for (const fontdata::TBgrQuad& colour : bitmap.ColorTable()) {
        table.push_back(qRgb(colour.Red, colour.Green, colour.Blue));
    }
    image.setColorTable(table);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const auto row = bitmap.Row(y);
        // Each row of the bitmap holds exactly Width indices. Scanline padding stays untouched,
        // and Qt does not write it to the file.
        std::copy(row.begin(), row.end(), image.scanLine(y));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The PNG is encoded into the QByteArray through the buffer, so the whole file is in memory
    // before it is copied out.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        throw EPngWriteError();
    }
    return common::TByteArray(bytes.begin(), bytes.end());
}

} // namespace glyphon
