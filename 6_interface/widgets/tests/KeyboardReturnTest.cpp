// The keyboard given back to the main window (or the modal window still open) when a question, a
// dialog or a menu goes, and given to the main window when it shows. The offscreen platform
// activates every window it shows, as a window manager would; the X server of a unit without one
// leaves the focus outside the program's windows instead (on the screen's root), which each case
// makes so right after the change: a plain window that is no widget of the program, "elsewhere",
// takes the focus.

#include "widgets/main_window/KeyboardReturn.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QString nameOf(const QWidget *widget)
{
    return widget ? widget->objectName() : QStringLiteral("none");
}

// The window of that name active within the time, or the name of the one that is.
::testing::AssertionResult becomesActive(const QString &name)
{
    for (int i = 0; i < 100 && nameOf(QApplication::activeWindow()) != name; ++i)
        QTest::qWait(20);
    if (nameOf(QApplication::activeWindow()) == name)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "active: " << nameOf(QApplication::activeWindow()).toStdString();
}

class KeyboardReturnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        elsewhere.resize(10, 10);
        elsewhere.show();
        main = std::make_unique<QWidget>();
        main->setObjectName(QStringLiteral("main"));
        main->resize(400, 300);
        new KeyboardReturn(main.get());
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    void TearDown() override { main.reset(); }

    // The focus gone from every window of the program, as the X server leaves it when the window
    // that had it goes and no window manager passes it on.
    void focusGoesNowhere() { elsewhere.requestActivate(); }

    QWindow elsewhere;
    std::unique_ptr<QWidget> main;
};

// Each opened over the active main window and closed as the operator closes it; then the focus
// goes nowhere, and the main window has the keyboard again.
TEST_F(KeyboardReturnTest, TheMainWindowTakesTheKeyboardBackWhenAQuestionADialogOrAMenuGoes)
{
    struct Case
    {
        const char *what;
        std::function<QWidget *(QWidget *)> open;
        Qt::Key closeKey;
    };
    const Case cases[] = {
        {"a question closed by Enter",
         [](QWidget *parent) {
             auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Shutdown"), QStringLiteral("Sure?"),
                                         QMessageBox::Ok | QMessageBox::Cancel, parent);
             box->setDefaultButton(QMessageBox::Ok);
             box->open();
             return box;
         },
         Qt::Key_Return},
        {"a modal dialog closed by Escape",
         [](QWidget *parent) {
             auto *dialog = new QDialog(parent);
             dialog->open();
             return dialog;
         },
         Qt::Key_Escape},
        {"a dialog that is not modal closed by Escape",
         [](QWidget *parent) {
             auto *dialog = new QDialog(parent);
             dialog->show();
             dialog->activateWindow();
             return dialog;
         },
         Qt::Key_Escape},
        {"a menu closed by Escape",
         [](QWidget *parent) {
             auto *menu = new QMenu(parent);
             menu->addAction(QStringLiteral("Copy"));
             menu->popup(parent->mapToGlobal(QPoint(20, 20)));
             return menu;
         },
         Qt::Key_Escape},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> opened(c.open(main.get()));
        opened->setObjectName(QStringLiteral("opened"));
        if (opened->windowType() == Qt::Popup)
            ASSERT_TRUE(QTest::qWaitForWindowExposed(opened.get()));
        else
            ASSERT_TRUE(QTest::qWaitForWindowActive(opened.get()));
        QTest::keyClick(opened.get(), c.closeKey);
        ASSERT_FALSE(opened->isVisible());
        focusGoesNowhere();
        EXPECT_TRUE(becomesActive(QStringLiteral("main")));
    }
}

// A question asked from a modal dialog: when the question goes the dialog, still open, gets the
// keyboard; when the dialog goes, the main window.
TEST_F(KeyboardReturnTest, TheModalWindowStillOpenTakesTheKeyboardBack)
{
    QDialog dialog(main.get());
    dialog.setObjectName(QStringLiteral("dialog"));
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QMessageBox question(QMessageBox::Question, QStringLiteral("Delete"), QStringLiteral("Sure?"),
                         QMessageBox::Yes | QMessageBox::No, &dialog);
    question.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&question));
    QTest::keyClick(&question, Qt::Key_Escape);
    focusGoesNowhere();
    EXPECT_TRUE(becomesActive(QStringLiteral("dialog")));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    focusGoesNowhere();
    EXPECT_TRUE(becomesActive(QStringLiteral("main")));
}

// The main window takes the keyboard when it shows; nothing is asked for a tool tip that goes, or
// while the main window is hidden.
TEST_F(KeyboardReturnTest, TheKeyboardIsTakenAtShowAndLeftAloneOtherwise)
{
    main->hide();
    main->show();
    focusGoesNowhere();
    EXPECT_TRUE(becomesActive(QStringLiteral("main"))) << "at show";

    QWidget tip(main.get(), Qt::ToolTip);
    tip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tip));
    focusGoesNowhere();
    tip.hide();
    QTest::qWait(50);
    EXPECT_EQ(QGuiApplication::focusWindow(), &elsewhere) << "after a tool tip";

    QDialog dialog(main.get());
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    main->hide();
    dialog.reject();
    focusGoesNowhere();
    QTest::qWait(50);
    EXPECT_EQ(QGuiApplication::focusWindow(), &elsewhere) << "with the main window hidden";
}

} // namespace
