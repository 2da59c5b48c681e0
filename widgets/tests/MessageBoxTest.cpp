// The message box answered from a timer that finds the active modal widget: standard buttons give
// their value, added buttons their index, Escape Cancel; a box without buttons gets OK.
#include "widgets/dialogs/ZentavoMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the answer inside the box's event loop.
int answered(ZentavoMessageBox &box, std::function<void(ZentavoMessageBox *)> answer)
{
    // The zero timer is queued before exec() starts and fires only once an event loop runs, which
    // is the box's own loop. Calling answer directly would act on a box that is not yet shown, and
    // calling it after exec() would come too late, since exec() blocks until the box is answered.
    QTimer::singleShot(0, [answer] {
        auto *shown = dynamic_cast<ZentavoMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        answer(shown);
    });
    return box.exec();
}

// Compares the whole text, so a mnemonic ampersand would count as part of it. The first match
// wins, and null means that no button has this text.
QPushButton *buttonNamed(ZentavoMessageBox *box, const QString &text)
{
    for (QPushButton *button : box->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

TEST(ZentavoMessageBox, AnswersByButtonKind)
{
    ZentavoMessageBox box;
    box.setWindowTitle(QStringLiteral("Delete"));
    box.setText(QStringLiteral("Delete the project?"));
    box.setInformativeText(QStringLiteral("It cannot be restored."));
    // The two custom buttons are added first, so Keep has index 0 and Remove index 1. Their roles
    // do not affect the expected results: Keep has the reject role and still answers 0, not
    // Cancel.
    QPushButton *keep = box.addButton(QStringLiteral("Keep"), QDialogButtonBox::RejectRole);
    QPushButton *remove = box.addButton(QStringLiteral("Remove"), QDialogButtonBox::DestructiveRole);
    QPushButton *help = box.addStandardButton(QDialogButtonBox::Help);
    EXPECT_EQ(box.findChild<QLabel *>(QStringLiteral("messageText"))->font().weight(), QFont::Bold);

    // The same box is run four times, so every later run also shows that an earlier answer does
    // not carry over.
    EXPECT_EQ(answered(box, [keep](ZentavoMessageBox *) { QTest::mouseClick(keep, Qt::LeftButton); }), 0);
    EXPECT_EQ(box.clickedButton(), keep);
    EXPECT_EQ(answered(box, [remove](ZentavoMessageBox *) { QTest::mouseClick(remove, Qt::LeftButton); }), 1);
    EXPECT_EQ(answered(box, [help](ZentavoMessageBox *) { QTest::mouseClick(help, Qt::LeftButton); }),
              int(QDialogButtonBox::Help));
    // The box has no Cancel button, yet Escape must answer Cancel. The window is made active
    // first, because key handling depends on focus, and the wait lets the window system catch up.
    EXPECT_EQ(answered(box,
                       [](ZentavoMessageBox *shown) {
                           shown->activateWindow();
                           ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
                           QTest::keyClick(shown, Qt::Key_Escape);
                       }),
              int(QDialogButtonBox::Cancel));
    // The earlier runs ended with a click, so null here shows that the last run cleared the
    // remembered button.
    EXPECT_EQ(box.clickedButton(), nullptr);
    EXPECT_FALSE(box.isVisible());
}

TEST(ZentavoMessageBox, WithoutButtonsOkIsAdded)
{
    ZentavoMessageBox box;
    box.setText(QStringLiteral("Saved"));
    EXPECT_EQ(answered(box,
                       [](ZentavoMessageBox *shown) {
                           // The lookup happens inside the running box because the test itself
                           // adds no button beforehand. The expected answer is the standard value
                           // Ok, not index 0 as for a custom button.
                           QPushButton *ok = buttonNamed(shown, QStringLiteral("OK"));
                           ASSERT_NE(ok, nullptr);
                           QTest::mouseClick(ok, Qt::LeftButton);
                       }),
              int(QDialogButtonBox::Ok));
}

// The static forms: the question's buttons in the order of their values with the given default,
// else the first accepting one; the button clicked is the answer.
TEST(ZentavoMessageBox, QuestionAndCritical)
{
    // Schedules the click and returns, so it must be called before the blocking question(). The
    // pointers are captured by value because this call has ended when the timer fires; the string
    // literals behind them live on.
    const auto answer = [](const char *clicked, const char *expectedDefault) {
        QTimer::singleShot(0, [clicked, expectedDefault] {
            auto *shown = dynamic_cast<ZentavoMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->windowTitle(), QStringLiteral("Crash report is not saved"));
            QStringList texts;
            for (QPushButton *button : shown->findChildren<QPushButton *>()) {
                // A button's text may contain a mnemonic marker, so "&Yes" is compared as "Yes".
                // text() returns a copy, so the button itself keeps its marker.
                texts << button->text().remove(QLatin1Char('&'));
                if (button->isDefault()) {
                    EXPECT_EQ(button->text().remove(QLatin1Char('&')), QLatin1String(expectedDefault));
                }
            }
            EXPECT_TRUE(texts.contains(QStringLiteral("Yes")) && texts.contains(QStringLiteral("No")));
            // Returning the void click ends the search at the first match, so the failure below is
            // reached only when no text matches.
            for (QPushButton *button : shown->findChildren<QPushButton *>())
                if (button->text().remove(QLatin1Char('&')) == QLatin1String(clicked))
                    return QTest::mouseClick(button, Qt::LeftButton);
            ADD_FAILURE() << "no button " << clicked;
        });
    };
    // NoButton names no default, so Yes is expected as the first accepting button. The other
    // button is clicked, so the answer cannot be mistaken for the default.
    answer("No", "Yes");
    EXPECT_EQ(ZentavoMessageBox::question(nullptr, QStringLiteral("Crash report is not saved"), QStringLiteral("Save?"),
                                          QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::NoButton),
              QDialogButtonBox::No);
    answer("Yes", "No");
    EXPECT_EQ(ZentavoMessageBox::question(nullptr, QStringLiteral("Crash report is not saved"), QStringLiteral("Save?"),
                                          QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No),
              QDialogButtonBox::Yes);

    QTimer::singleShot(0, [] {
        auto *shown = dynamic_cast<ZentavoMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("Error"));
        // value(0) yields null for an empty list, which the next assertion reports, where indexing
        // would be out of range.
        QPushButton *ok = shown->findChildren<QPushButton *>().value(0);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    ZentavoMessageBox::critical(nullptr, QStringLiteral("Error"),
                                QStringLiteral("There was a problem saving the crash report."));
}
