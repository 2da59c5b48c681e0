// The on-screen console over a local console server and a controller with recording endpoint
// handlers: the prompt, running a line and its reply, the keys that keep the cursor after the
// prompt, the history, notifications arriving while a line is typed, and the password asked
// before any command when the unit has one (nothing of it drawn).

#include "ConsoleServerTesting.h"
#include "ControllerRegistry.h"

#include "widgets/console/ConsoleWindow.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/EndPointRegistry.h"
#include "servers/LocalConsoleServer.h"
#include "testing/Grabs.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QInputMethodEvent>
#include <QJsonObject>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace RemoteApi;

namespace {

// A probe of the drawn view: some pixel of the rectangle differs from the view's background, so
// text was drawn there. The grab is kept when none does.
::testing::AssertionResult hasText(const QImage &image, const QRect &rect, const QString &name)
{
    const QRgb background = image.pixel(image.width() / 2, image.height() / 2);
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) != background)
                return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "nothing drawn in the probed lines; grab kept as "
                                         << Grabs::keep(image, name).toStdString();
}

class ConsoleWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QApplication::setCursorFlashTime(0); // a steady cursor, the same in every grab
        remote_test::installTestRegistry();
        server = console_test::startConsoleServer(controller);
        ASSERT_NE(server, nullptr);
    }
    void TearDown() override
    {
        window.reset();
        ProcessorProperties::destroy();
        initialiseRegistry();
    }

    void open()
    {
        window = std::make_unique<ConsoleWindow>(*server);
        view()->setFocus();
    }
    QTextEdit *view() const { return window->textView(); }
    std::string text() const { return view()->toPlainText().toStdString(); }
    void type(const QString &keys) { QTest::keyClicks(view(), keys); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(view(), key, modifiers); }
    void runLine(const QString &line)
    {
        type(line);
        key(Qt::Key_Return);
    }
    QString currentLine() const { return view()->textCursor().block().text(); }
    int columnOfCursor() const { return view()->textCursor().positionInBlock(); }
    std::string handlerCalls() { return std::exchange(remote_test::handlers().calls, {}).join(" | ").toStdString(); }

    RemoteIoController controller{{RemoteIoController::LocalConsoleServer}};
    LocalConsoleServer *server = nullptr;
    std::unique_ptr<ConsoleWindow> window;
};

TEST_F(ConsoleWindowTest, ALineRunsAndItsReplyFollowsWithANewPrompt)
{
    open();
    EXPECT_TRUE(window->isMaximized());
    EXPECT_TRUE(view()->viewport()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(text(), ">");
    EXPECT_EQ(window->connectionId(), 0);
    const QImage fresh = Grabs::image(view()->grab());

    runLine(QStringLiteral("get output/global-colour/gamma"));
    EXPECT_EQ(text(), ">get output/global-colour/gamma\ngamma=2.2\n\n>");
    EXPECT_EQ(window->history(), QStringList{">get output/global-colour/gamma"});
    EXPECT_TRUE(view()->textCursor().atEnd());
    const QImage replied = Grabs::image(view()->grab());
    const int lineHeight = view()->fontMetrics().lineSpacing();
    EXPECT_TRUE(hasText(replied, QRect(8, lineHeight + 4, 200, lineHeight), "console_reply"));
    EXPECT_FALSE(hasText(fresh, QRect(8, lineHeight + 4, 200, lineHeight), "console_fresh"))
        << "the fresh window draws nothing below its prompt";

    // A bare prompt is recorded and rejected; ">" inside a line is dropped.
    key(Qt::Key_Return);
    EXPECT_EQ(window->history().last(), ">");
    EXPECT_TRUE(view()->toPlainText().endsWith("\n>\nOperation not recognised\n>"));
    runLine(QStringLiteral("set output/global-colour/ga>mma=2.5>"));
    EXPECT_TRUE(view()->toPlainText().endsWith("\n>set output/global-colour/ga>mma=2.5>\ngamma=2.5\n\n>"));
    EXPECT_EQ(window->history().last(), ">set output/global-colour/ga>mma=2.5>");

    // The window's connection goes with it.
    window.reset();
    EXPECT_TRUE(controller.calls().contains("removeSubscriber 0 0"));
}

TEST_F(ConsoleWindowTest, TheCursorKeysKeepToTheCommandLine)
{
    open();
    key(Qt::Key_Backspace);
    key(Qt::Key_Left);
    EXPECT_EQ(text(), ">");
    EXPECT_EQ(columnOfCursor(), 1);

    type(QStringLiteral("get abc"));
    key(Qt::Key_Home);
    EXPECT_EQ(columnOfCursor(), 1);
    key(Qt::Key_Backspace);
    EXPECT_EQ(text(), ">get abc");
    key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(columnOfCursor(), 8);
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(columnOfCursor(), 1);
    key(Qt::Key_End);
    key(Qt::Key_Left);
    key(Qt::Key_Backspace);
    EXPECT_EQ(text(), ">get ac");
    // A and E with other modifiers are typed.
    key(Qt::Key_End);
    QTest::keyClick(view(), 'A', Qt::ShiftModifier);
    EXPECT_EQ(text(), ">get acA");
    // Home with any modifier goes to just after the prompt.
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(columnOfCursor(), 1);
    key(Qt::Key_End);

    // Return on an earlier line only brings the cursor back to the end.
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    type(QStringLiteral("output/global-colour/gamma"));
    key(Qt::Key_Return);
    view()->moveCursor(QTextCursor::Start);
    key(Qt::Key_Return);
    EXPECT_TRUE(view()->textCursor().atEnd());
    EXPECT_EQ(window->history().size(), 1);
    EXPECT_EQ(text(), ">get output/global-colour/gamma\ngamma=2.2\n\n>");
}

TEST_F(ConsoleWindowTest, UpAndDownStepThroughTheHistoryPageUpAndDownJump)
{
    open();
    key(Qt::Key_Up);
    key(Qt::Key_PageUp);
    key(Qt::Key_Down);
    EXPECT_EQ(text(), ">") << "an empty history changes nothing";

    runLine(QStringLiteral("get output/global-colour/gamma"));
    runLine(QStringLiteral("get output/global-colour/limit"));
    runLine(QStringLiteral("get output/global-colour/brightness"));
    const QString output = view()->toPlainText();
    const auto lastLineIs = [&](const char *line) {
        EXPECT_EQ(view()->toPlainText().toStdString(), (output.chopped(1) + QString::fromUtf8(line)).toStdString());
        EXPECT_TRUE(view()->textCursor().atEnd());
    };
    key(Qt::Key_Up);
    lastLineIs(">get output/global-colour/brightness");
    key(Qt::Key_Up);
    lastLineIs(">get output/global-colour/limit");
    key(Qt::Key_Down);
    lastLineIs(">get output/global-colour/brightness");
    key(Qt::Key_Down);
    lastLineIs(">");
    key(Qt::Key_Down);
    lastLineIs(">");
    key(Qt::Key_PageUp);
    lastLineIs(">get output/global-colour/gamma");
    key(Qt::Key_Up);
    lastLineIs(">get output/global-colour/gamma");
    key(Qt::Key_PageDown);
    lastLineIs(">get output/global-colour/brightness");

    // A line taken from the history runs again.
    key(Qt::Key_PageUp);
    key(Qt::Key_Return);
    EXPECT_TRUE(view()->toPlainText().endsWith(">get output/global-colour/gamma\ngamma=2.2\n\n>"));
    EXPECT_EQ(window->history().size(), 4);

    // Stepping from an output line edits the command line, not the output.
    view()->moveCursor(QTextCursor::Start);
    key(Qt::Key_Up);
    EXPECT_TRUE(view()->toPlainText().startsWith(">get output/global-colour/gamma\ngamma=2.2\n"));
    EXPECT_TRUE(view()->toPlainText().endsWith("\n>get output/global-colour/gamma"));
}

TEST_F(ConsoleWindowTest, ANotificationLandsBelowTheLineBeingTyped)
{
    open();
    runLine(QStringLiteral("subscribe output/global-colour"));
    EXPECT_EQ(text(), ">subscribe output/global-colour\nSubscribed to output/global-colour\n>");
    type(QStringLiteral("get out"));
    server->publish(window->connectionId(), splitPath(QStringLiteral("output/global-colour"), QLatin1Char('/')),
                    QJsonObject{{QStringLiteral("gamma"), 2.2}});
    EXPECT_EQ(text(),
              ">subscribe output/global-colour\nSubscribed to output/global-colour\n>get out\noutput/global-colour : "
              "{\"gamma\":2.2}");
    EXPECT_EQ(currentLine(), QStringLiteral(">get out"));
    type(QStringLiteral("put/global-colour/gamma"));
    EXPECT_EQ(currentLine(), QStringLiteral(">get output/global-colour/gamma"));

    // The typed line is no longer the last: Return only moves to the end.
    key(Qt::Key_Return);
    EXPECT_EQ(window->history().size(), 1);
    EXPECT_TRUE(view()->textCursor().atEnd());
    EXPECT_EQ(handlerCalls(), "");

    // A notification for another connection is not shown here.
    server->publish(quint16(window->connectionId() + 1),
                    splitPath(QStringLiteral("output/global-colour"), QLatin1Char('/')), QJsonObject());
    EXPECT_TRUE(view()->toPlainText().endsWith(" : {\"gamma\":2.2}"));

    // A stopped server answers through the window.
    server->stop();
    key(Qt::Key_End);
    key(Qt::Key_Return);
    EXPECT_TRUE(view()->toPlainText().endsWith("\nServer not running\n>"));
}

TEST_F(ConsoleWindowTest, WithAProcessorPasswordNoCommandRunsBeforeItIsGiven)
{
    ProcessorProperties::create();
    ProcessorProperties::instance()->setAuthDigest(QCryptographicHash::hash("s3cret", QCryptographicHash::Md5));
    open();
    EXPECT_TRUE(window->awaitingPassword());
    EXPECT_EQ(text(), "Password: ");
    const QImage asked = Grabs::image(view()->grab());

    // Nothing typed is drawn, not even the cursor's move.
    type(QStringLiteral("get output/global-colour/gamma"));
    EXPECT_EQ(text(), "Password: ");
    EXPECT_TRUE(Grabs::sameImage(Grabs::image(view()->grab()), asked, "console_password_typed"));
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("composed"));
    QCoreApplication::sendEvent(view(), &composed);
    EXPECT_EQ(text(), "Password: ");
    key(Qt::Key_Up);
    key(Qt::Key_Home);
    key(Qt::Key_Return);
    EXPECT_EQ(text(), "Password: \nWrong password\nPassword: ");
    EXPECT_TRUE(window->history().isEmpty());
    EXPECT_EQ(handlerCalls(), "");

    // Backspace takes back a typed character.
    type(QStringLiteral("s3cretx"));
    key(Qt::Key_Backspace);
    key(Qt::Key_Return);
    EXPECT_FALSE(window->awaitingPassword());
    EXPECT_EQ(text(), "Password: \nWrong password\nPassword: \n>");
    EXPECT_FALSE(view()->toPlainText().contains("s3cret"));

    runLine(QStringLiteral("get output/global-colour/gamma"));
    EXPECT_TRUE(view()->toPlainText().endsWith("\n>get output/global-colour/gamma\ngamma=2.2\n\n>"));
}

// A password set while the window is open is asked for at the next line, which does not run.
TEST_F(ConsoleWindowTest, APasswordSetLaterIsAskedForAtTheNextLine)
{
    ProcessorProperties::create();
    open();
    runLine(QStringLiteral("get output/global-colour/gamma"));
    EXPECT_EQ(window->history().size(), 1);
    ProcessorProperties::instance()->setAuthDigest(QCryptographicHash::hash("pw", QCryptographicHash::Md5));
    runLine(QStringLiteral("get output/global-colour/limit"));
    EXPECT_TRUE(window->awaitingPassword());
    EXPECT_EQ(window->history().size(), 1);
    EXPECT_TRUE(view()->toPlainText().endsWith("\n>get output/global-colour/limit\nPassword: "));
    runLine(QStringLiteral("pw"));
    runLine(QStringLiteral("get output/global-colour/limit"));
    EXPECT_TRUE(view()->toPlainText().endsWith("\n>get output/global-colour/limit\nlimit=64\n\n>"));
}

} // namespace
