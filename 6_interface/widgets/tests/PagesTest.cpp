// The menu widget's built-in icons, the safe switch-off page
// (pictures by processor type, the Reboot button) and the one-notification widget.
#include "widgets/dialogs/FileDialogs.h"
#include "widgets/menu/MenuWidget.h"
#include "widgets/notifications/NotificationWidget.h"
#include "widgets/pages/ShutdownWidget.h"

#include "appengine/notifications/NotificationController.h"
#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The icons of the menu's back button and of the reboot, restart and shutdown actions are built
// in, at their size and twice it.
TEST(MenuWidget, TheBackRestartAndShutdownIconsAreBuiltIn)
{
    // Each entry gives the path of the plain icon and its side in pixels. The "@2x" name is
    // derived from the path below, so an icon added here must exist in both sizes.
    const struct
    {
        const char *path;
        int size;
    } icons[] = {{":/icons/back_22x22.png", 22}, {":/icons/restart_32x32.png", 32}, {":/icons/shutdown_32x32.png", 32}};
    for (const auto &icon : icons) {
        const QString path = QString::fromLatin1(icon.path);
        EXPECT_EQ(QPixmap(path).size(), QSize(icon.size, icon.size)) << icon.path;
        EXPECT_EQ(QPixmap(QString(path).replace(".png", "@2x.png")).size(), QSize(2 * icon.size, 2 * icon.size))
            << icon.path;
    }
    MenuWidget menu;
    EXPECT_FALSE(menu.backButton()->icon().isNull());
}

TEST(ShutdownWidget, PicturesFollowTheProcessorTypeAndRebootCallsTheUnit)
{
    int reboots = 0;
    // The callback stands in for the unit: the comma expression counts the call and then returns
    // true, so a click can be checked without rebooting anything.
    ShutdownWidget page(nullptr, [&] { return ++reboots, true; });
    page.resize(800, 480);
    page.show();
    // Until a processor type is set the label holds no picture.
    EXPECT_TRUE(page.renderLabel()->pixmap(Qt::ReturnByValue).isNull());
    // An empty path means that the type has no picture. Types 0 and 1 share one, and -1 and 10
    // probe values on either side of the listed ones.
    const struct
    {
        int type;
        const char *path;
    } cases[] = {
        {0, ":/renders/Casko_640x180.png"},
        {1, ":/renders/Casko_640x180.png"},
        {3, ":/renders/Dunlo_640x180.png"},
        {4, ":/renders/Ferro_640x180.png"},
        {7, ":/renders/Varro_640x180.png"},
        {9, ":/renders/Orlen_640x180.png"},
        {2, ""},
        {5, ""},
        {6, ""},
        {8, ""},
        {10, ""},
        {-1, ""},
    };
    // One page goes through all the types, so going from 9 to 2 also checks that a type without a
    // picture clears the one shown before.
    for (const auto &test : cases) {
        EXPECT_EQ(ShutdownWidget::renderPath(test.type), QString::fromLatin1(test.path)) << test.type;
        page.setProcessorType(test.type);
        const QPixmap shown = page.renderLabel()->pixmap(Qt::ReturnByValue);
        // The first character of an empty string is 0, so a picture is expected exactly where the
        // table names a path.
        EXPECT_EQ(!shown.isNull(), *test.path != 0) << test.type;
        if (!shown.isNull()) {
            // Twice the pixels on a dense screen, where the "@2x" picture is used.
            EXPECT_EQ(shown.size(), QSize(640, 180) * int(dpiScaled(1))) << test.type;
            // With a ratio of 1.0 the size checked above is also the size at which the label lays
            // the picture out.
            EXPECT_EQ(shown.devicePixelRatio(), 1.0) << test.type;
        }
    }
    EXPECT_EQ(page.rebootButton()->text(), QStringLiteral("Reboot"));
    EXPECT_EQ(page.rebootButton()->toolTip(), QStringLiteral("Reboot the processor"));
    // The picture and the sentence are the two labels; the sentence is then found by its text.
    EXPECT_EQ(page.findChildren<QLabel *>().size(), 2);
    bool textFound = false;
    for (QLabel *label : page.findChildren<QLabel *>())
        if (label->text() == QStringLiteral("It is now safe to switch off the processor")) {
            textFound = true;
            EXPECT_EQ(label->font().pointSize(), 18);
        }
    EXPECT_TRUE(textFound);
    // The button takes no keyboard focus, so no key reboots the unit.
    QToolButton *reboot = page.rebootButton();
    EXPECT_EQ(reboot->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(reboot->iconSize(), QSize(32, 32) * int(dpiScaled(1)));
    EXPECT_EQ(reboot->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_TRUE(reboot->autoRaise());
    EXPECT_FALSE(reboot->icon().isNull());
    // The keys are sent to the page, not to the button, and the counter must still be 0 after all
    // three. The mouse click that follows is the first thing to raise it.
    page.activateWindow();
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(&page, key);
    EXPECT_EQ(reboots, 0);
    QTest::mouseClick(page.rebootButton(), Qt::LeftButton);
    EXPECT_EQ(reboots, 1);
}

TEST(NotificationWidget, ShowsTheSelectedNotificationAndFollowsItsChanges)
{
    NotificationWidget widget;
    widget.show();
    const NotificationId id = NotificationController::createId();
    Notification notification;
    QString text = QStringLiteral("Auto-save and restart in 30 seconds");
    // The lambda refers to the local text, so reading the notification gives the text of that
    // moment. Posting again under the same id is what tells the widget to read it anew, here from
    // 30 to 29 seconds.
    notification.text = [&text] { return text; };
    NotificationController::post(notification, id);
    widget.setNotificationId(id);
    EXPECT_EQ(widget.textLabel()->text(), text);
    EXPECT_TRUE(widget.dismissButton()->isVisible());
    text = QStringLiteral("Auto-save and restart in 29 seconds");
    NotificationController::post(notification, id);
    EXPECT_EQ(widget.textLabel()->text(), text);
    QTest::mouseClick(widget.dismissButton(), Qt::LeftButton);
    // Dismissing hides the notification in the controller but does not remove it, which is why it
    // can be shown again below.
    EXPECT_TRUE(NotificationController::isHidden(id));
    // The owner decides what comes next; until then the record stays readable.
    EXPECT_EQ(widget.textLabel()->text(), text);
    NotificationController::setHidden(id, false);
    EXPECT_EQ(widget.textLabel()->text(), text);
    // Even after the removal the widget keeps the last text. Only the empty id set next clears the
    // label and hides the dismiss button.
    NotificationController::remove(id);
    EXPECT_EQ(widget.textLabel()->text(), text);
    widget.setNotificationId(NotificationId());
    EXPECT_TRUE(widget.textLabel()->text().isEmpty());
    EXPECT_FALSE(widget.dismissButton()->isVisible());
    // The controller is used through static calls and is not owned by the widget, so it is emptied
    // here for the tests that follow.
    NotificationController::clearAll();
}

TEST(FileDialogs, TheChosenNameIsCleanedAndGetsTheExtension)
{
    // Only the file name is changed, the folder stays. For ".hidden:name" the leading dot goes,
    // the colon becomes an underscore and ".cdp" is added. The extension is compared without
    // regard to case, so "REPORT.CDP" stays as it is, while ".txt" counts as part of the name. A
    // name of dots alone leaves nothing, and the result is an empty path.
    const struct
    {
        const char *chosen;
        const char *path;
    } cases[] = {
        {"/tmp/report.cdp", "/tmp/report.cdp"},
        {"/tmp/report", "/tmp/report.cdp"},
        {"/tmp/report.txt", "/tmp/report.txt.cdp"},
        {"/tmp/.hidden:name", "/tmp/hidden_name.cdp"},
        {"/tmp/REPORT.CDP", "/tmp/REPORT.CDP"},
        {"/tmp/..report", "/tmp/report.cdp"},
        {"/tmp/....", ""},
    };
    for (const auto &test : cases)
        EXPECT_EQ(FileDialogs::cleanedSavePath(QString::fromLatin1(test.chosen), QStringLiteral("cdp")),
                  QString::fromLatin1(test.path))
            << test.chosen;
}

} // namespace
