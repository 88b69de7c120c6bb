// The messages page on the test instances of the shared objects (MessagesSetup).
#include "MessagesSetup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(ui_messages, rz::test::MessagesSetup)
