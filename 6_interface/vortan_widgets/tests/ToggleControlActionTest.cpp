#include "vortan_widgets/ToggleControlAction.h"
#include "vortan_widgets/ToggleControlWidget.h"

#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <gtest/gtest.h>

namespace {

double scale()
{
    return logicalDpi() / 96.0;
}

QPixmap picture(const char *name)
{
    QPixmap pixmap(hiDpiFilePath(QStringLiteral(":/images/style/%1.png").arg(QLatin1String(name))));
    pixmap.setDevicePixelRatio(1);
    return pixmap;
}

// A widget of the style in the state, grabbed.
QPixmap grabToggle(int style, bool checked, bool enabled)
{
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: #16181A"));
    window.setAutoFillBackground(true);
    ToggleControlAction action(style, &window);
    action.setObjectName(QStringLiteral("toggle"));
    action.setChecked(checked);
    action.setEnabled(enabled);
    QToolBar bar(&window);
    bar.addAction(&action);
    window.resize(200, 100);
    window.show();
    // The widget declares no meta-object of its own: it is found by the action's name.
    auto *widget = bar.findChild<ToggleControlWidget *>(QStringLiteral("toggle"));
    EXPECT_NE(widget, nullptr);
    if (!widget)
        return QPixmap();
    EXPECT_EQ(widget->size(), widget->sizeHint());
    return widget->grab();
}

void dblClickOnce(QWidget *widget)
{
    const QPoint centre = widget->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

} // namespace

TEST(ToggleControlActionTest, CheckableByStyleAndItsWidgetCarriesTheName)
{
    for (int style : {0, 1, 2}) {
        ToggleControlAction action(style, nullptr);
        EXPECT_EQ(action.toggleStyle(), style);
        EXPECT_EQ(action.kind(), style);
        EXPECT_EQ(action.isCheckable(), style != 0) << style;
    }
    ToggleControlAction plain(nullptr);
    EXPECT_EQ(plain.toggleStyle(), 0);
    EXPECT_FALSE(plain.isCheckable());
    plain.setToggleStyle(ToggleControlAction::TileButton);
    EXPECT_TRUE(plain.isCheckable());
    // The same style again leaves a checkable state set by hand alone.
    plain.setCheckable(false);
    plain.setToggleStyle(ToggleControlAction::TileButton);
    EXPECT_FALSE(plain.isCheckable());
    plain.setToggleStyle(0);
    EXPECT_FALSE(plain.isCheckable());

    QToolBar bar;
    ToggleControlAction action(ToggleControlAction::SlideSwitch, &bar);
    action.setObjectName(QStringLiteral("scalingToggle"));
    action.setText(QStringLiteral("Enable"));
    bar.addAction(&action);
    bar.show();
    auto *button = bar.findChild<ToggleControlWidget *>(QStringLiteral("scalingToggle"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toggleStyle(), ToggleControlWidget::SlideSwitch);
    QSignalSpy toggled(&action, &QAction::toggled);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(action.isChecked());
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    // The widget follows the action.
    action.setChecked(false);
    EXPECT_FALSE(button->isChecked());
    action.setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
}

TEST(ToggleControlActionTest, SizeIsFortyByTwentyScaledForEveryStyle)
{
    for (int style : {0, 1, 2}) {
        ToggleControlWidget widget(style, nullptr);
        const QSize expected(int(40 * scale()), int(20 * scale()));
        EXPECT_EQ(widget.sizeHint(), expected) << style;
        EXPECT_EQ(widget.minimumSizeHint(), expected) << style;
        EXPECT_EQ(widget.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        EXPECT_EQ(widget.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
}

// Each picture and state: the grab is the bare button's background with the picture drawn
// centred at its pixel size over it, and nothing else (no text, icon or frame).
TEST(ToggleControlActionTest, PaintsThePictureOfItsStateCentred)
{
    struct Case
    {
        int style;
        bool checked;
        bool enabled;
        const char *picture;
        QPoint knob; // a point inside the picture's solid part, at 96 DPI
        QColor knobColour;
    };
    const Case cases[] = {
        {ToggleControlWidget::TileButton, false, true, "tile_button_off", {16, 8}, QColor(0x40, 0x40, 0x40)},
        {ToggleControlWidget::TileButton, false, false, "tile_button_off", {16, 8}, QColor(0x40, 0x40, 0x40)},
        {ToggleControlWidget::TileButton, true, true, "tile_button_on", {16, 8}, QColor(0xe0, 0xe0, 0xe0)},
        {ToggleControlWidget::TileButton, true, false, "tile_button_on", {16, 8}, QColor(0xe0, 0xe0, 0xe0)},
        {ToggleControlWidget::SlideSwitch, false, true, "tile_slide_off", {8, 8}, QColor(0xb4, 0xb4, 0xb4)},
        {ToggleControlWidget::SlideSwitch, false, false, "tile_slide_off_disabled", {8, 8}, QColor(0x50, 0x50, 0x50)},
        {ToggleControlWidget::SlideSwitch, true, true, "tile_slide_on", {24, 8}, QColor(0xe0, 0xe0, 0xe0)},
        {ToggleControlWidget::SlideSwitch, true, false, "tile_slide_on", {24, 8}, QColor(0xe0, 0xe0, 0xe0)},
    };
    const QPixmap background = grabToggle(ToggleControlWidget::NoToggle, false, true);
    ASSERT_FALSE(background.isNull());
    for (const Case &c : cases) {
        const QString name =
            QStringLiteral("toggle_%1_%2_%3").arg(QLatin1String(c.picture)).arg(c.checked).arg(c.enabled);
        const QPixmap pic = picture(c.picture);
        ASSERT_EQ(pic.size(), QSize(32, 16) * (scale() > 1.5 ? 2 : 1)) << c.picture;
        const QImage grab = Grabs::image(grabToggle(c.style, c.checked, c.enabled));
        ASSERT_EQ(grab.size(), background.size());
        QPixmap expected = background;
        {
            QPainter painter(&expected);
            const QPointF topLeft((expected.width() - pic.width()) / 2.0, (expected.height() - pic.height()) / 2.0);
            painter.drawPixmap(QRectF(topLeft, QSizeF(pic.size())), pic, QRectF(pic.rect()));
        }
        EXPECT_TRUE(Grabs::sameImage(grab, Grabs::image(expected), name));
        const int factor = pic.width() / 32;
        const QPoint origin((grab.width() - pic.width()) / 2, (grab.height() - pic.height()) / 2);
        EXPECT_TRUE(Grabs::pixelIs(grab, origin + c.knob * factor, c.knobColour, name));
    }
}

TEST(ToggleControlActionTest, NoToggleDrawsNothing)
{
    QWidget window;
    window.setAutoFillBackground(true);
    window.setStyleSheet(QStringLiteral("background: #16181A"));
    ToggleControlAction action(ToggleControlAction::TileButton, &window);
    action.setText(QStringLiteral("Text that must not be drawn"));
    ToggleControlWidget widget(ToggleControlWidget::NoToggle, &window);
    widget.setDefaultAction(&action);
    widget.setChecked(true);
    widget.move(10, 10);
    window.resize(100, 50);
    window.show();
    widget.resize(widget.sizeHint());
    const QImage grab = Grabs::image(widget.grab());
    EXPECT_EQ(grab.size(), QSize(int(40 * scale()), int(20 * scale())));
    EXPECT_TRUE(Grabs::regionIs(grab, grab.rect(), grab.pixelColor(0, 0), QStringLiteral("toggle_none")));
}

TEST(ToggleControlActionTest, DoubleClickTogglesOnce)
{
    QToolBar bar;
    ToggleControlAction action(ToggleControlAction::SlideSwitch, &bar);
    action.setObjectName(QStringLiteral("toggle"));
    bar.addAction(&action);
    bar.show();
    auto *widget = bar.findChild<ToggleControlWidget *>(QStringLiteral("toggle"));
    ASSERT_NE(widget, nullptr);
    QSignalSpy toggled(&action, &QAction::toggled);
    dblClickOnce(widget);
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_TRUE(action.isChecked());
    EXPECT_FALSE(widget->isDown());
}

TEST(ToggleControlActionTest, WorksInsideAMenu)
{
    QMenu menu;
    ToggleControlAction action(ToggleControlAction::SlideSwitch, &menu);
    action.setObjectName(QStringLiteral("menuToggle"));
    menu.addAction(&action);
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    auto *widget = menu.findChild<ToggleControlWidget *>(QStringLiteral("menuToggle"));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->size(), widget->sizeHint());
    QSignalSpy toggled(&action, &QAction::toggled);
    QTest::mouseClick(widget, Qt::LeftButton);
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(action.isChecked());
    const QImage grab = Grabs::image(widget->grab());
    const QPixmap on = picture("tile_slide_on");
    const QPoint origin((grab.width() - on.width()) / 2, (grab.height() - on.height()) / 2);
    EXPECT_TRUE(Grabs::pixelIs(grab, origin + QPoint(24, 8) * (on.width() / 32), QColor(0xe0, 0xe0, 0xe0),
                               QStringLiteral("toggle_in_menu")));
}
