// Runs the window tests offscreen. With a first argument naming a test class
// (FontGlueTest, ...) only that class runs; further arguments go to Qt Test.
#include <QApplication>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>
#include <vector>

#include "gui/gui_tests.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    std::vector<std::unique_ptr<QObject>> tests;
    tests.push_back(gui_tests::MakeFontGlueTest());
    tests.push_back(gui_tests::MakeColourGlueTest());
    tests.push_back(gui_tests::MakeDialogUnitsTest());
    tests.push_back(gui_tests::MakeLanguageDialogsTest());
    tests.push_back(gui_tests::MakeIconsTest());
    tests.push_back(gui_tests::MakeIconButtonTest());
    tests.push_back(gui_tests::MakeMainFormTest());
    tests.push_back(gui_tests::MakeResultWindowTest());
    tests.push_back(gui_tests::MakeProgramTest());
    tests.push_back(gui_tests::MakeViewerTest());

    QString only;
    QStringList qtArguments{QString::fromLocal8Bit(argv[0])};
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (i == 1 && !argument.startsWith(QLatin1Char('-'))) {
            only = argument;
        } else {
            qtArguments << argument;
        }
    }

    int failed = 0;
    bool ran = false;
    for (const auto& test : tests) {
        const QString name = QString::fromLatin1(test->metaObject()->className()).section(QStringLiteral("::"), -1);
        if (!only.isEmpty() && only != name) continue;
        ran = true;
        if (QTest::qExec(test.get(), qtArguments) != 0) ++failed;
    }
    if (!ran) {
        std::fprintf(stderr, "no test class named %s\n", qPrintable(only));
        return 2;
    }
    return failed == 0 ? 0 : 1;
}
