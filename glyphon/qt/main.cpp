#include "glyphon/core/view_render.h"
#include "glyphon/qt/main_form.h"
#include "glyphon/qt/qt_dialogs.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char* argv[])
{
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
    return QApplication::exec();
}
