// Grabs the editor's window after glyphs were imported from a font file, for the README:
//   glyphon_import_screenshot <font file> <TrueType file> <png file>
// The Russian alphabet, U+0410 to U+044F, goes to glyphs 0xC0 to 0xFF of the font, drawn 14 rows
// from ascender to descender (the height the sample font's glyphs were drawn at), and the
// enlarged view shows Zhe. Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen).
#include "glyphon/core/font_import.h"
#include "glyphon/core/view_render.h"
#include "glyphon/qt/main_form.h"
#include "glyphon/qt/qt_dialogs.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(glyphon::AppTitle));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 4) {
        std::fputs("usage: glyphon_import_screenshot <font file> <TrueType file> <png file>\n",
                   stderr);
        return 2;
    }
    glyphon::TQtDialogs dialogs;
    glyphon::TMainForm form(dialogs, {arguments[1].toStdString()});
    dialogs.SetParent(&form);
    glyphon::TFontImportRequest request;
    request.FontFileName = arguments[2].toStdString();
    request.PixelHeight = 14;
    request.FirstGlyph = 0xC0;
    request.FirstChar = U'\u0410';
    request.LastChar = U'\u044F';
    try {
        const glyphon::TImportOutcome outcome =
            glyphon::ImportGlyphsFromFont(form.Editor(), request);
        std::printf("%s\n", outcome.Text.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    form.Editor().SelectChar(0xC6);
    form.show();
    QApplication::processEvents();
    if (!form.grab().toImage().save(arguments[3], "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", arguments[3].toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
