// The panel frame: its texts, the content widget it holds, Close and Pin as signals, and the
// flash in the grab.
#include "widgets/property_widgets/PropertiesWidgetContainer.h"

#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace properties_container_test {

TEST(PropertiesWidgetContainerTest, TextsContentAndActions)
{
    PropertiesWidgetContainer container;
    container.resize(300, 200);
    container.show();
    // The texts are set on polish, so the window has to be shown before they are compared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    EXPECT_EQ(container.pinAction()->text(), QStringLiteral("Pin"));
    EXPECT_EQ(container.closeAction()->text(), QStringLiteral("Close"));
    EXPECT_EQ(container.pinAction()->objectName(), QStringLiteral("pinButton"));
    EXPECT_EQ(container.closeAction()->objectName(), QStringLiteral("closeButton"));
    EXPECT_FALSE(container.pinAction()->isVisible()) << "hidden until the column shows it";
    EXPECT_TRUE(container.pinAction()->isCheckable());
    EXPECT_EQ(container.shownTitle(), QString());

    const QPointer<QWidget> first = container.contentWidget();
    ASSERT_TRUE(first);
    // Setting the widget already held must keep it as the content.
    container.setContentWidget(first);
    EXPECT_EQ(container.contentWidget(), first.data());
    auto *form = new QWidget;
    form->setLayout(new QVBoxLayout);
    container.setContentWidget(form);
    // The container puts its own margins on the layout of the content it is given, four units
    // scaled for the screen.
    const int margin = int(dpiScaled(4));
    EXPECT_EQ(form->layout()->contentsMargins(), QMargins(margin, margin, margin, margin));
    EXPECT_EQ(form->parentWidget(), &container);
    // deleteLater() only posts an event, and no event loop is running here, so the deferred
    // deletions are delivered by hand. The QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the replaced content is deleted later";
    container.setContentWidget(nullptr);
    EXPECT_EQ(container.contentWidget(), nullptr);

    QSignalSpy closed(&container, &PropertiesWidgetContainer::closeRequested);
    QSignalSpy pinned(&container, &PropertiesWidgetContainer::pinToggled);
    container.closeAction()->trigger();
    // The trigger checks the action and gives the first pinToggled. setPinChecked(true) changes
    // nothing and stays silent; setPinChecked(false) gives the second.
    container.pinAction()->trigger();
    container.setPinChecked(true);
    container.setPinChecked(false);
    EXPECT_EQ(closed.count(), 1);
    ASSERT_EQ(pinned.count(), 2);
    EXPECT_TRUE(pinned.at(0).at(0).toBool());
    EXPECT_FALSE(pinned.at(1).at(0).toBool());
}

TEST(PropertiesWidgetContainerTest, TheFrameFlashesInTheHighlightColourAndFadesBack)
{
    PropertiesWidgetContainer container;
    container.resize(300, 200);
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    // In the 300 by 200 frame this point lies in the interior, ten pixels above the bottom. The
    // point (0, 150) lies on the left outline, which has the highlight colour even at rest.
    const QPoint inside(150, 190);
    const QString name = QStringLiteral("panel-frame");
    EXPECT_TRUE(Grabs::pixelIs(Grabs::image(container.grab()), QPoint(0, 150), QColor(32, 64, 128), name));
    EXPECT_TRUE(Grabs::pixelIs(Grabs::image(container.grab()), inside, QColor(18, 18, 18), name));
    container.flash();
    EXPECT_TRUE(container.isFlashing());
    // Grabbed before the event loop runs again, so the animation still stands at its start and the
    // interior has the full highlight colour.
    EXPECT_TRUE(Grabs::pixelIs(Grabs::image(container.grab()), inside, QColor(32, 64, 128), name));
    // Flashing again starts from the beginning.
    container.flash();
    EXPECT_TRUE(container.isFlashing());
    // qWaitFor processes events, which lets the animation advance. The limit is far above the 400
    // ms of the fade to allow for slow machines.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !container.isFlashing(); }, 5000));
    EXPECT_TRUE(Grabs::pixelIs(Grabs::image(container.grab()), inside, QColor(18, 18, 18), name));
}

} // namespace properties_container_test
