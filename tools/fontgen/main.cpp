// Renders a sample font for glyphon from a font installed with the system:
//   fontgen <output file> [family] [pixel size]
// Glyph g shows the Windows-1252 character g: 32 to 126 and 128 to 255 are drawn (an undefined
// code of the code page leaves an empty glyph), 0 to 31 and 127 are absent from the file. The
// ASCII map points 32 to 126 at their glyphs. Glyphs are 16 rows high with 2 bits a pixel:
// anti-aliased coverage becomes the editor's colours 0 (background), 3 and 2 (greys) and 1
// (white), by the same mapping as glyphs imported in the editor. Run it on the offscreen platform
// (QT_QPA_PLATFORM=offscreen).
#include "common/encoding.h"
#include "fontdata/font_file.h"
#include "fontdata/font_state.h"
#include "glyphon/core/font_import.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

constexpr int GlyphHeight = 16;
constexpr int GlyphCount = 256;

bool IsDrawn(int glyph)
{
    return (glyph >= 32 && glyph < 127) || glyph >= 128;
}

fontdata::TCharRecord RenderGlyph(const QFont& font, char16_t ch)
{
    const QFontMetrics metrics(font);
    const QString text(QChar(static_cast<ushort>(ch)));
    fontdata::TCharRecord rec;
    // A control character (an undefined code of the code page) is drawn as nothing.
    if (!QChar(static_cast<ushort>(ch)).isPrint()) {
        return rec;
    }
    const int advance = std::clamp(metrics.horizontalAdvance(text), 1, GlyphHeight);
    QImage image(GlyphHeight, GlyphHeight, QImage::Format_Grayscale8);
    image.fill(0);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.drawText(0, metrics.ascent(), text);
    painter.end();
    for (int y = 0; y < GlyphHeight; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < advance; ++x) {
            rec.Pixels[y][x] = glyphon::CoverageColour(row[x]);
        }
    }
    rec.Width = static_cast<std::uint8_t>(advance);
    return rec;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 4) {
        std::fputs("usage: fontgen <output file> [family] [pixel size]\n", stderr);
        return 2;
    }
    const QString family = arguments.size() > 2 ? arguments[2] : QStringLiteral("DejaVu Sans");
    const int pixelSize = arguments.size() > 3 ? arguments[3].toInt() : 12;

    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferFullHinting);
    const QFontInfo info(font);
    if (info.family() != family) {
        std::fprintf(stderr, "font family \"%s\" is not installed (got \"%s\")\n",
                     family.toLocal8Bit().constData(), info.family().toLocal8Bit().constData());
        return 1;
    }
    const QFontMetrics metrics(font);
    if (metrics.ascent() + metrics.descent() > GlyphHeight) {
        std::fprintf(stderr, "pixel size %d is too large for %d rows\n", pixelSize, GlyphHeight);
        return 1;
    }

    fontdata::TFontState state;
    fontdata::TFontHeader& header = state.FontHeader;
    std::memcpy(header.Prefix, "SAMPLE\0\0", sizeof header.Prefix);
    header.GlyphHeight = GlyphHeight;
    header.GlyphCount = GlyphCount;
    state.Chars.assign(GlyphCount, fontdata::TCharRecord{});
    for (int g = 0; g < GlyphCount; ++g) {
        fontdata::TCharRecord& rec = state.Chars[static_cast<std::size_t>(g)];
        if (IsDrawn(g)) {
            rec = RenderGlyph(font, common::Cp1252Char(static_cast<unsigned char>(g)));
        } else {
            rec.Empty = 1;
        }
    }
    for (int n = 0; n < 128; ++n) {
        header.AsciiMap[n] = static_cast<std::int16_t>(n >= 32 && n < 127 ? n : -1);
    }

    try {
        fontdata::SaveFontFile(state, arguments[1].toStdString());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
