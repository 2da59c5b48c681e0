// The panel frame: its texts, the content widget it holds, Close and Pin as signals, and the
// flash in the grab; binding a model (its tool-bar action, the title, the refresh hook), actions
// added to it, and the Pin button's pictures.
#include "property_widgets/PropertiesWidgetContainer.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace properties_container_test {

// The checks share one container and build on each other: the content widget is replaced and then
// removed before the actions are triggered.
TEST(PropertiesWidgetContainerTest, TextsContentAndActions)
{
    PropertiesWidgetContainer container;
    container.resize(300, 200);
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    EXPECT_EQ(container.pinAction()->text(), QStringLiteral("Pin"));
    EXPECT_EQ(container.closeAction()->text(), QStringLiteral("Close"));
    EXPECT_EQ(container.pinAction()->objectName(), QStringLiteral("pinButton"));
    EXPECT_EQ(container.closeAction()->objectName(), QStringLiteral("closeButton"));
    EXPECT_FALSE(container.pinAction()->isVisible()) << "hidden until the column shows it";
    EXPECT_TRUE(container.pinAction()->isCheckable());
    EXPECT_EQ(container.shownTitle(), QString());

    // The container already has a content widget when it is constructed. The QPointer turns null
    // when that widget is deleted, which is how its deletion is noticed below.
    const QPointer<QWidget> first = container.contentWidget();
    ASSERT_TRUE(first);
    // Setting the widget that is already the content must not count as a replacement, or the
    // container would schedule its own current content for deletion.
    container.setContentWidget(first);
    EXPECT_EQ(container.contentWidget(), first.data());
    auto *form = new QWidget;
    form->setLayout(new QVBoxLayout);
    container.setContentWidget(form);
    // The margins land on the content's own layout, so the form gets its layout before it is
    // handed over. The value is dpiScaled(4) cut to an integer, the same on all four sides.
    const int margin = int(dpiScaled(4));
    EXPECT_EQ(form->layout()->contentsMargins(), QMargins(margin, margin, margin, margin));
    EXPECT_EQ(form->parentWidget(), &container);
    // A deferred delete is only a posted event, and no event loop is running here to deliver it.
    // Sending the DeferredDelete events by hand, for all receivers, lets the next check see the
    // result.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the replaced content is deleted later";
    container.setContentWidget(nullptr);
    EXPECT_EQ(container.contentWidget(), nullptr);

    // Three calls touch the pin, but only changes of its state are signalled: the trigger checks
    // it (true), setPinChecked(true) finds it checked already, and setPinChecked(false) unchecks
    // it (false). That makes two signals.
    QSignalSpy closed(&container, &PropertiesWidgetContainer::closeRequested);
    QSignalSpy pinned(&container, &PropertiesWidgetContainer::pinToggled);
    container.closeAction()->trigger();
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
    // Halfway across and 10 pixels above the bottom of the 200 high container, so away from the
    // frame's edge. This pixel has the background colour at rest and the frame's colour at the
    // start of a flash.
    const QPoint inside(150, 190);
    const QString name = QStringLiteral("panel-frame");
    EXPECT_TRUE(Grabs::pixelIs(Grabs::image(container.grab()), QPoint(0, 150), QColor(32, 64, 128), name));
    EXPECT_TRUE(Grabs::pixelIs(Grabs::image(container.grab()), inside, QColor(18, 18, 18), name));
    container.flash();
    EXPECT_TRUE(container.isFlashing());
    // No events are processed between flash() and the grab, so the animation has not advanced and
    // the full colour can be expected.
    EXPECT_TRUE(Grabs::pixelIs(Grabs::image(container.grab()), inside, QColor(32, 64, 128), name));
    // Flashing again starts from the beginning.
    container.flash();
    EXPECT_TRUE(container.isFlashing());
    // The fade needs a running event loop. qWaitFor provides one and returns as soon as the flash
    // ends, with 5000 ms as the limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !container.isFlashing(); }, 5000));
    EXPECT_TRUE(Grabs::pixelIs(Grabs::image(container.grab()), inside, QColor(18, 18, 18), name));
}

using panel_testing::FakePropertyModel;

// A panel that places the model's action 5 at the head of the title bar and counts its refreshes.
class CountingPanel : public PropertiesWidgetContainer
{
public:
    // While customTitle is empty the container shows the bound model's title; any other text takes
    // precedence over it.
    QString title() const override { return customTitle; }
    int toolBarActionProperty() const override { return 5; }
    void refreshProperties() override { ++refreshes; }

    QString customTitle;
    int refreshes = 0;
};

TEST(PropertiesWidgetContainerTest, RebindingMovesTheToolBarActionAndRefreshes)
{
    // Locals are destroyed in reverse order, so at the end of the test both models go before the
    // panel, which is then still bound to a.
    CountingPanel panel;
    FakePropertyModel a(QStringLiteral("Alpha"));
    FakePropertyModel b(QStringLiteral("Beta"));
    QAction *actionA = a.addAction(5, QStringLiteral("A"));
    QAction *actionB = b.addAction(5, QStringLiteral("B"));
    // Reads the tool bar anew on each call, because every rebinding changes its actions.
    const auto actions = [&] { return panel.toolBar()->actions(); };

    panel.setModel(&a);
    EXPECT_EQ(actions().first(), actionA) << "at the far left";
    EXPECT_EQ(panel.toolBarAction(), actionA);
    EXPECT_EQ(panel.shownTitle(), QStringLiteral("Alpha"));
    EXPECT_EQ(panel.refreshes, 1);
    panel.setModel(&a);
    EXPECT_EQ(panel.refreshes, 1) << "the bound model again changes nothing";

    // The old model's action has to leave the bar before the new one takes the head, or the panel
    // would offer actions of a model it no longer shows.
    panel.setModel(&b);
    EXPECT_FALSE(actions().contains(actionA));
    EXPECT_EQ(actions().first(), actionB);
    EXPECT_EQ(panel.shownTitle(), QStringLiteral("Beta"));
    EXPECT_EQ(panel.refreshes, 2);

    panel.customTitle = QStringLiteral("Own");
    panel.refreshTitle();
    EXPECT_EQ(panel.shownTitle(), QStringLiteral("Own")) << "the panel's title before the model's";
    // Cleared without a refresh of its own: setModel(nullptr) below updates the title, and with
    // "Own" still set the title would not become empty.
    panel.customTitle.clear();

    panel.setModel(nullptr);
    EXPECT_FALSE(actions().contains(actionB));
    EXPECT_EQ(panel.shownTitle(), QString());
    EXPECT_EQ(panel.refreshes, 3);
    EXPECT_EQ(panel.toolBarAction(), nullptr);

    {
        // The model dies at the end of the block while still bound. Binding it makes the fourth
        // refresh; its destruction adds none.
        FakePropertyModel gone(QStringLiteral("Gone"));
        panel.setModel(&gone);
    }
    EXPECT_EQ(panel.refreshes, 4);
    panel.setModel(nullptr);
    EXPECT_EQ(panel.refreshes, 4) << "null on a destroyed model does nothing";

    // A language change: new texts, the model's title again, and the refresh.
    panel.setModel(&a);
    a.setTitle(QStringLiteral("Alpha Two"));
    QEvent languageChange(QEvent::LanguageChange);
    // sendEvent delivers at once and leaves ownership with the caller, so an event on the stack
    // will do and the results can be checked directly afterwards.
    QApplication::sendEvent(&panel, &languageChange);
    EXPECT_EQ(panel.shownTitle(), QStringLiteral("Alpha Two"));
    // The fifth refresh came from binding a again after the destroyed model, the sixth from the
    // language change.
    EXPECT_EQ(panel.refreshes, 6);
    EXPECT_EQ(panel.pinAction()->text(), QStringLiteral("Pin"));
}

TEST(PropertiesWidgetContainerTest, TheTitleIsPlainUpperCaseFreeSans)
{
    PropertiesWidgetContainer container;
    FakePropertyModel model(QStringLiteral("<b>Truss</b>"));
    container.setModel(&model);
    auto *label = container.findChild<QLabel *>(QStringLiteral("titleLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("<b>Truss</b>"));
    // QLabel's default format guesses from the text and would draw this title as a bold word
    // without its tags.
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << "a title that looks like markup shows literally";
    EXPECT_EQ(label->font().family(), QStringLiteral("FreeSans"));
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 9.0);
    // The upper case belongs to the font and affects drawing only, which is why text() above still
    // returns the title as the model gave it.
    EXPECT_EQ(label->font().capitalization(), QFont::AllUppercase);
    EXPECT_EQ(label->property("label_style").toInt(), 3);
    EXPECT_EQ(label->indent(), int(dpiScaled(5)));
}

TEST(PropertiesWidgetContainerTest, AddedActionsStandJustLeftOfPin)
{
    PropertiesWidgetContainer container;
    // Both actions are destroyed before the container; a QAction takes itself off its widgets when
    // it is destroyed.
    QAction first(QStringLiteral("First"));
    QAction second(QStringLiteral("Second"));
    // Each action goes directly in front of Pin, so the order of the calls is the order from left
    // to right: First, Second, Pin, Close.
    container.addAction(&first);
    container.addAction(&second);
    QList<QAction *> actions = container.toolBar()->actions();
    const int pin = actions.indexOf(container.pinAction());
    // Guards the index pin - 2 below, and also catches the -1 that indexOf returns if Pin is not
    // in the bar.
    ASSERT_GE(pin, 2);
    EXPECT_EQ(actions.at(pin - 2), &first);
    EXPECT_EQ(actions.at(pin - 1), &second);
    EXPECT_EQ(actions.at(pin + 1), container.closeAction());
    container.removeAction(&first);
    EXPECT_FALSE(container.toolBar()->actions().contains(&first));
    container.setCloseVisible(false);
    EXPECT_FALSE(container.closeAction()->isVisible());
}

TEST(PropertiesWidgetContainerTest, TheFrameAtTheHighlightsStrongestIsTheAccent)
{
    PropertiesWidgetContainer container;
    container.resize(300, 200);
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    const QPoint inside(150, 190);
    const QString name = QStringLiteral("panel-frame-value");
    // Setting the animation's time by hand reaches both ends of the fade without waiting for real
    // time to pass.
    QVariantAnimation *animation = container.highlightAnimation();
    container.flash();
    animation->setCurrentTime(0);
    EXPECT_EQ(animation->currentValue().toInt(), 20);
    EXPECT_TRUE(Grabs::pixelIs(Grabs::image(container.grab()), inside, QColor(32, 64, 128), name));
    // Reaching the full duration stops the animation, so isFlashing() is false without any event
    // processing.
    animation->setCurrentTime(animation->duration());
    EXPECT_FALSE(container.isFlashing());
    EXPECT_TRUE(Grabs::pixelIs(Grabs::image(container.grab()), inside, QColor(18, 18, 18), name));
}

TEST(PropertiesWidgetContainerTest, ThePinShowsPinOnExactlyWhileChecked)
{
    PropertiesWidgetContainer container;
    // The pin action is hidden by default; its button must be on screen to be clicked.
    container.setPinActionVisible(true);
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    auto *button = qobject_cast<QToolButton *>(container.toolBar()->widgetForAction(container.pinAction()));
    ASSERT_NE(button, nullptr);
    const QSize size(16, 16);
    const QImage on = QIcon(QStringLiteral(":/icons/pin_on_16x16.png")).pixmap(size).toImage();
    const QImage off = QIcon(QStringLiteral(":/icons/pin_off_16x16.png")).pixmap(size).toImage();
    // If neither picture could be loaded, both images would be null and equal, and the comparisons
    // below would prove nothing.
    ASSERT_FALSE(on.isNull());
    ASSERT_NE(on, off);
    const auto shownImage = [&] { return button->icon().pixmap(size).toImage(); };
    EXPECT_EQ(shownImage(), off);
    // The click goes through the button and the later calls through the container; the picture has
    // to follow the checked state on both paths.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(container.pinAction()->isChecked());
    EXPECT_EQ(shownImage(), on);
    container.setPinChecked(false);
    EXPECT_EQ(shownImage(), off) << "also when the action changes";
    container.setPinChecked(true);
    EXPECT_EQ(shownImage(), on);
}

} // namespace properties_container_test
