// The take control screen over the unit's application object with the program's widget interface:
// a management client admitted over loopback hides every open dialog and is covered by the screen
// with the model's picture; the screen's button, the application's take control action, tells
// the client to go, and the cover leaves with it.
#include "management_app_local/tests/LocalTestSupport.h"

#include "platform_configurations/PlatformConfiguration.h"
#include "platform_definitions/PlatformDefinition.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/tests/CommsTestSupport.h"
#include "widgets/main_window/MainWindow.h"
#include "widgets/pages/TakeControlWidget.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(TakeControlScreen, ARemoteClientIsCoveredUntilTheUnitsUserTakesControl)
{
    launched();
    MainWindow *window = MainWindow::instance();
    ASSERT_NE(window, nullptr);
    TakeControlWidget *cover = window->takeControlPage();
    ASSERT_EQ(cover->takeControlButton()->defaultAction(), LocalManagementApp::takeControlAction());
    ProcessorComms *comms = loopbackComms();
    comms_test::TestListener listener;
    SocketId key = SocketIds::None;
    auto client = listener.connect(*comms, &key);
    QDialog dialog;
    dialog.show();

    client->send(ConnectRequestPacket());
    auto response = client->receiveType<ConnectResponsePacket>();
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->result == LocalManagementApp::Accepted ||
                response->result == LocalManagementApp::AcceptedWithHardwareError)
        << int(response->result);
    ASSERT_TRUE(pumpUntil([&] { return window->isTakeControlShown(); }));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(window->pages()->currentWidget(), cover);
    const auto &configuration = app().platformConfiguration();
    const int model =
        configuration && configuration->definition() ? int(configuration->definition()->platformType()) : -1;
    EXPECT_EQ(cover->renderLabel()->pixmap(Qt::ReturnByValue).isNull(),
              TakeControlWidget::remotePicture(model).isNull())
        << "model " << model;

    QTest::mouseClick(cover->takeControlButton(), Qt::LeftButton);
    EXPECT_TRUE(client->receiveType<DisconnectPacket>());
    EXPECT_TRUE(pumpUntil([&] { return !window->isTakeControlShown(); }));
    EXPECT_NE(window->pages()->currentWidget(), cover);
    EXPECT_EQ(comms->connectedPeer(), SocketIds::None);
    ProcessorComms::destroyInstance();
}

} // namespace
