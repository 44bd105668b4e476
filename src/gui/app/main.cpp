// deltrove: the windows of the program.
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <cstdio>
#include <cstring>
#include <string>

#include "gui/app/qs_app.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
    // --data-folder (not in any usage text) prints the folder that hilight.txt,
    // the help files and the shared Deltro.cfg are read from and ends without a
    // window, so that an installation can be checked without a display.
    if (argc == 2 && std::strcmp(argv[1], "--data-folder") == 0) {
        const std::string folder = platform::DataFolder();
        std::printf("%s\n", folder.c_str());
        return folder.empty() ? 1 : 0;
    }
    // Other arguments are Qt's own (such as -platform); the program itself takes none.
    QApplication application(argc, argv);
    // The installed desktop entry and the icon of the hicolor theme: the
    // desktop matches the windows to the entry by its name, and the windows
    // show the icon (none in the build folder, where it is not installed).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Deltrove"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("deltrove")));
    app::CQsApp program;
    return program.Run();
}
