// Grabs the editor's window, as it shows a font given on the command line, into a PNG file:
//   glyphon_screenshot <font file> <png file>
// Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen) for the same picture everywhere.
#include "glyphon/core/view_render.h"
#include "glyphon/qt/main_form.h"
#include "glyphon/qt/qt_dialogs.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(glyphon::AppTitle));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: glyphon_screenshot <font file> <png file>\n", stderr);
        return 2;
    }
    glyphon::TQtDialogs dialogs;
    glyphon::TMainForm form(dialogs, {arguments[1].toStdString()});
    dialogs.SetParent(&form);
    form.show();
    QApplication::processEvents();
    if (!form.grab().toImage().save(arguments[2], "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", arguments[2].toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
