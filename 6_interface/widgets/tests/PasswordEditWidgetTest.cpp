// The password wizard over the real ProcessorProperties of a temporary unit: the steps and their
// buttons for set, change and clear, the wait after a wrong current password on a manual clock,
// the stored digest and the files it lands in, and the returns to the overview.

#include "SettingsPagesFixture.h"

#include "os/threads/WaitClock.h"
#include "testing/Grabs.h"
#include "widgets/settings/PasswordEditWidget.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using settings_test::UnitSettings;
using Step = PasswordEditWidget::Step;

const QString Password = QString::fromUtf8("pässwörd");

QByteArray md5(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

class PasswordEditWidgetTest : public ::testing::Test
{
protected:
    void open()
    {
        page = std::make_unique<PasswordEditWidget>(nullptr, clock);
        page->resize(600, 300);
        page->show();
    }

    // What the page offers: the step, then the field and the two buttons as "text(state)".
    std::string state() const
    {
        auto buttonState = [](const QPushButton *button) {
            if (!button->isVisible())
                return std::string("-");
            return button->text().toStdString() + (button->isEnabled() ? "" : "(off)");
        };
        return std::to_string(int(page->step())) + " " + (page->passwordEdit()->isVisible() ? "edit" : "-") + " " +
            buttonState(page->backButton()) + " " + buttonState(page->nextButton());
    }

    // Key presses that carry the characters (QTest's key clicks take ASCII alone).
    void type(const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(page->passwordEdit(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(page->passwordEdit(), &release);
        }
    }
    void next() { QTest::mouseClick(page->nextButton(), Qt::LeftButton); }
    void back() { QTest::mouseClick(page->backButton(), Qt::LeftButton); }
    void advanceMs(int ms)
    {
        clock.advanceMs(uint64_t(ms));
        QCoreApplication::processEvents();
    }

    void setPassword(const QString &text)
    {
        next();
        type(text);
        next();
        type(text);
        next();
    }

    UnitSettings unit;
    ManualWaitClock clock;
    std::unique_ptr<PasswordEditWidget> page;
};

TEST_F(PasswordEditWidgetTest, SettingAPasswordStoresOnlyItsDigest)
{
    open();
    EXPECT_EQ(state(), "0 - - Set");
    next();
    EXPECT_EQ(state(), "2 edit Cancel Next(off)");
    type(Password);
    EXPECT_EQ(state(), "2 edit Cancel Next");
    next();
    EXPECT_EQ(state(), "3 edit Back Save(off)");
    // A confirmation that differs, in letter case too, keeps Save off.
    type(QString::fromUtf8("pässwörD"));
    EXPECT_EQ(state(), "3 edit Back Save(off)");
    page->passwordEdit()->clear();
    type(Password);
    EXPECT_EQ(state(), "3 edit Back Save");
    QTest::keyClick(page->passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(state(), "4 - Clear Change");

    EXPECT_TRUE(unit.properties().data().hasPassword);
    EXPECT_TRUE(unit.properties().checkAuthDigest(md5(Password.toUtf8())));
    EXPECT_FALSE(unit.properties().checkAuthDigest(md5(Password.toLatin1())));
    for (const QString &path : {ProcessorProperties::xmlFilePath(), ProcessorProperties::legacyFilePath()}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(Password.toUtf8())) << qPrintable(path);
        EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char *>(Password.utf16()), Password.size() * 2)))
            << qPrintable(path);
        EXPECT_FALSE(bytes.contains(md5(Password.toUtf8()))) << qPrintable(path);
        EXPECT_FALSE(bytes.contains(md5(Password.toUtf8()).toHex())) << qPrintable(path);
        struct stat status = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << qPrintable(path);
        EXPECT_EQ(status.st_mode & 07777, 0600u) << qPrintable(path);
    }
}

TEST_F(PasswordEditWidgetTest, TheStepsFollowTheirButtons)
{
    // Each row: the keys, then the state after them. "n" is Next (the right button), "b" the left
    // one, "e" Escape, "t" Tab in the field, "r" the right current password, "w" a wrong one, "x"
    // some new text.
    struct Case
    {
        bool passwordSet;
        const char *actions;
        const char *state;
    };
    const Case cases[] = {
        {false, "", "0 - - Set"},
        {false, "n", "2 edit Cancel Next(off)"},
        {false, "nb", "0 - - Set"},
        {false, "nxn", "3 edit Back Save(off)"},
        {false, "nxnb", "2 edit Cancel Next(off)"},
        {false, "nxnbx", "2 edit Cancel Next"},
        {false, "nxte", "0 - - Set"},
        {true, "", "0 - Clear Change"},
        {true, "n", "1 edit Cancel Next(off)"},
        {true, "nr", "1 edit Cancel Next"},
        {true, "nrn", "2 edit Cancel Next(off)"},
        {true, "nrt", "2 edit Cancel Next(off)"},
        {true, "nrnxnx", "3 edit Back Save"},
        {true, "nrnxnxn", "4 - Clear Change"},
        {true, "nw", "1 edit Cancel Next"},
        {true, "nwn", "1 edit Cancel Next(off)"},
        {true, "b", "1 edit Cancel Clear(off)"},
        {true, "br", "1 edit Cancel Clear"},
        {true, "brn", "5 - - Set"},
        {true, "bwn", "1 edit Cancel Clear(off)"},
        {true, "bb", "0 - Clear Change"},
        {true, "nre", "0 - Clear Change"},
    };
    for (const Case &c : cases) {
        unit.properties().setAuthDigest(c.passwordSet ? md5("right") : QByteArray());
        open();
        for (const char *action = c.actions; *action; ++action) {
            switch (*action) {
            case 'n':
                next();
                break;
            case 'b':
                back();
                break;
            case 'e':
                QTest::keyClick(page.get(), Qt::Key_Escape);
                break;
            case 't':
                QTest::keyClick(page->passwordEdit(), Qt::Key_Tab);
                break;
            case 'r':
                type("right");
                break;
            case 'w':
                type("wrong");
                break;
            case 'x':
                type("x");
                break;
            }
        }
        EXPECT_EQ(state(), c.state) << c.actions << (c.passwordSet ? " with a password" : "");
        page.reset();
        advanceMs(PasswordEditWidget::LongestRetryDelayMs);
    }
}

TEST_F(PasswordEditWidgetTest, AWrongCurrentPasswordDelaysTheNextCheck)
{
    unit.properties().setAuthDigest(md5("right"));
    open();
    next();
    type("wrong");
    next();
    EXPECT_EQ(page->passwordEdit()->text(), "");
    EXPECT_EQ(page->retryDelayLeftMs(), 1000);
    // Typing the right one at once does not let it through before the wait is over.
    type("right");
    EXPECT_EQ(state(), "1 edit Cancel Next(off)");
    QTest::keyClick(page->passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(page->step(), Step::EnterCurrentPassword);
    advanceMs(999);
    EXPECT_EQ(state(), "1 edit Cancel Next(off)");
    advanceMs(1);
    EXPECT_EQ(state(), "1 edit Cancel Next");

    // Each further wrong try doubles the wait, up to its bound.
    const int waits[] = {2000, 4000, 8000, 16000, 32000, 32000};
    for (const int waitMs : waits) {
        page->passwordEdit()->clear();
        type("wrong");
        next();
        EXPECT_EQ(page->retryDelayLeftMs(), waitMs);
        advanceMs(waitMs);
    }
    // Leaving the wizard does not shorten the wait; a right try ends the doubling.
    type("wrong");
    next();
    QTest::keyClick(page.get(), Qt::Key_Escape);
    next();
    EXPECT_EQ(page->retryDelayLeftMs(), 32000);
    advanceMs(32000);
    type("right");
    next();
    EXPECT_EQ(page->step(), Step::EnterNewPassword);
    QTest::keyClick(page.get(), Qt::Key_Escape);
    next();
    type("wrong");
    next();
    EXPECT_EQ(page->retryDelayLeftMs(), 1000);
    EXPECT_TRUE(unit.properties().checkAuthDigest(md5("right")));
}

TEST_F(PasswordEditWidgetTest, ChangingAndClearingNeedTheCurrentPassword)
{
    open();
    setPassword(Password);
    ASSERT_EQ(page->step(), Step::NewPasswordSet);

    // Change: the current password, then the new one twice.
    next();
    EXPECT_EQ(state(), "1 edit Cancel Next(off)");
    type(Password);
    next();
    EXPECT_EQ(state(), "2 edit Cancel Next(off)");
    type("second");
    next();
    type("second");
    next();
    EXPECT_EQ(state(), "4 - Clear Change");
    EXPECT_TRUE(unit.properties().checkAuthDigest(md5("second")));
    EXPECT_FALSE(unit.properties().checkAuthDigest(md5(Password.toUtf8())));

    // Clear: the current password alone.
    back();
    EXPECT_EQ(state(), "1 edit Cancel Clear(off)");
    type("second");
    next();
    EXPECT_EQ(state(), "5 - - Set");
    EXPECT_FALSE(unit.properties().data().hasPassword);
    EXPECT_TRUE(unit.properties().checkAuthDigest(QByteArray()));
}

TEST_F(PasswordEditWidgetTest, TheWizardReturnsToTheOverview)
{
    open();
    next();
    type("abc");
    // A change of the settings from anywhere.
    unit.properties().setLogLevel(133);
    EXPECT_EQ(state(), "0 - - Set");
    next();
    EXPECT_EQ(page->passwordEdit()->text(), "");
    type("abc");
    page->hide();
    page->show();
    EXPECT_EQ(state(), "0 - - Set");
}

TEST_F(PasswordEditWidgetTest, TheHeaderShowsTheMessageOrTheCaptions)
{
    open();
    const QImage overview = Grabs::image(page->grab());
    // The message is drawn in white at the top centre; the band below it stays untouched.
    bool white = false;
    for (int y = 0; y < 40 && !white; ++y) {
        for (int x = 0; x < overview.width() && !white; ++x)
            white = overview.pixelColor(x, y) == QColor(Qt::white);
    }
    EXPECT_TRUE(white) << qPrintable(Grabs::keep(overview, "password-overview"));

    next();
    const QImage captions = Grabs::image(page->grab());
    bool dim = false;
    for (int y = 0; y < 60 && !dim; ++y) {
        for (int x = 0; x < captions.width() && !dim; ++x)
            dim = captions.pixelColor(x, y) == QColor(32, 64, 128);
    }
    EXPECT_TRUE(dim) << qPrintable(Grabs::keep(captions, "password-captions"));
}

} // namespace
