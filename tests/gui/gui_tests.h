// The window tests, each a Qt Test object run by the one test program.
#pragma once

#include <QObject>
#include <memory>

namespace gui_tests {

std::unique_ptr<QObject> MakeFontGlueTest();
std::unique_ptr<QObject> MakeColourGlueTest();
std::unique_ptr<QObject> MakeDialogUnitsTest();
std::unique_ptr<QObject> MakeLanguageDialogsTest();
std::unique_ptr<QObject> MakeIconsTest();
std::unique_ptr<QObject> MakeIconButtonTest();
std::unique_ptr<QObject> MakeMainFormTest();
std::unique_ptr<QObject> MakeResultWindowTest();
std::unique_ptr<QObject> MakeProgramTest();
std::unique_ptr<QObject> MakeViewerTest();

}  // namespace gui_tests
