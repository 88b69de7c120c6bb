// The main window's views on the test instances of the shared objects (MainWindowSetup).
#include "MainWindowSetup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(ui_main, rz::test::MainWindowSetup)
