// Bringing the main window forward among real Qt windows on the offscreen platform.
#include "platform/desktop/QtWindowActivation.h"

#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace rz {
namespace {

TEST(QtWindowActivation, WithoutAWindowThatCanBeTheMainOneNothingIsRaised)
{
    QtWindowActivation activation;
    EXPECT_FALSE(activation.raiseMainWindow());

    QWindow panel;
    panel.setProperty("panel", true);
    panel.show();
    QWindow tool;
    tool.setFlags(Qt::Tool);
    tool.show();
    QWindow popup;
    popup.setFlags(Qt::Popup);
    popup.show();
    QWindow closed; // a main window that was closed, not minimised
    QWindow owner;
    QWindow dialog;
    dialog.setFlags(Qt::Dialog);
    dialog.setTransientParent(&owner);
    dialog.show();
    EXPECT_FALSE(activation.raiseMainWindow());
    EXPECT_FALSE(closed.isVisible());
}

TEST(QtWindowActivation, TheMainWindowIsRestoredShownAndAskedToBecomeActive)
{
    QtWindowActivation activation;
    QWindow callWindow;
    callWindow.setProperty("panel", true);
    callWindow.show();
    QWindow main;
    main.showMinimized();
    ASSERT_TRUE(main.windowStates().testFlag(Qt::WindowMinimized));

    EXPECT_TRUE(activation.raiseMainWindow());
    EXPECT_FALSE(main.windowStates().testFlag(Qt::WindowMinimized));
    EXPECT_TRUE(main.isVisible());
    QGuiApplication::processEvents();
    // The offscreen platform grants the activation; a Wayland compositor may not, which is
    // no error.
    EXPECT_EQ(QGuiApplication::focusWindow(), &main);
}

} // namespace
} // namespace rz

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
