// The shared views on the test instances of the four shared objects.
#include "support/ui/SharedObjectsSetup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(ui_shared, rz::test::SharedObjectsSetup)
