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

    // Each class under the name its file gives it; a class named otherwise
    // would never run under its CTest entry, so it fails here.
    struct NamedTest {
        const char* name;
        std::unique_ptr<QObject> test;
    };
    std::vector<NamedTest> tests;
#define DELTROVE_MAKE_GUI_TEST(testClass) \
    tests.push_back({#testClass, gui_tests::Make##testClass()});
    DELTROVE_GUI_TEST_CLASSES(DELTROVE_MAKE_GUI_TEST)
#undef DELTROVE_MAKE_GUI_TEST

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
    for (const auto& [registered, test] : tests) {
        const QString name = QString::fromLatin1(registered);
        if (!only.isEmpty() && only != name) continue;
        ran = true;
        const QString className =
            QString::fromLatin1(test->metaObject()->className()).section(QStringLiteral("::"), -1);
        if (className != name) {
            std::fprintf(
                stderr,
                "the file of %s holds the class %s; a file foo_bar_test.cpp holds FooBarTest\n",
                registered, qPrintable(className));
            ++failed;
            continue;
        }
        if (QTest::qExec(test.get(), qtArguments) != 0) ++failed;
    }
    if (!ran) {
        std::fprintf(stderr, "no test class named %s\n", qPrintable(only));
        return 2;
    }
    return failed == 0 ? 0 : 1;
}
