// deltrove: the windows of the program.
#include <QApplication>

#include "gui/app/qs_app.h"

int main(int argc, char** argv) {
    // Arguments are Qt's own (such as -platform); the program itself takes none.
    QApplication application(argc, argv);
    app::CQsApp program;
    return program.Run();
}
