// The window tests, each a Qt Test object run by the one test program.
#pragma once

#include <QObject>
#include <memory>

// DELTROVE_GUI_TEST_CLASSES(X): X(FooBarTest) for each file gui/foo_bar_test.cpp
// of the window test list in tests/CMakeLists.txt.
#include "gui_test_classes.h"

namespace gui_tests {

// Each test file defines the factory of its class: MakeFooBarTest().
#define DELTROVE_DECLARE_GUI_TEST(testClass) std::unique_ptr<QObject> Make##testClass();
DELTROVE_GUI_TEST_CLASSES(DELTROVE_DECLARE_GUI_TEST)
#undef DELTROVE_DECLARE_GUI_TEST

}  // namespace gui_tests
