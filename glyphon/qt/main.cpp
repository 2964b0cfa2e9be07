#include "common/file_util.h"
#include "glyphon/core/editor.h"
#include "glyphon/core/view_render.h"
#include "glyphon/qt/main_form.h"
#include "glyphon/qt/qt_dialogs.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    // Before the application object: the usage needs no display.
    if (glyphon::AsksForUsage(std::vector<std::string>(argv + std::min(argc, 1), argv + argc))) {
        std::fputs(glyphon::UsageText, stdout);
        return 0;
    }
    // A save past the file-size limit is an error to show, not the end of the unsaved work.
    common::FailWritesPastFileSizeLimit();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(glyphon::AppTitle));

    std::vector<std::string> arguments;
    const QStringList qtArguments = QApplication::arguments();
    for (qsizetype i = 1; i < qtArguments.size(); ++i) {
        arguments.push_back(qtArguments[i].toStdString());
    }

    glyphon::TQtDialogs dialogs;
    glyphon::TMainForm form(dialogs, arguments);
    dialogs.SetParent(&form);
    form.show();
    // The keyboard goes to the new window also where no window manager hands it over.
    form.activateWindow();
    return QApplication::exec();
}
