// The clipboard between processes, on a real X server (its own CTest entry runs these cases under
// xvfb-run with the xcb platform; elsewhere they skip): content placed by Debian's xclip is pasted
// or refused, and a copy made by a second process of this program is pasted on its copied
// positions first.

#include "models/ClipboardContent.h"
#include "models/ClipboardHelper.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/tests/CommandHarness.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <set>

namespace clipboard_across_processes_test {

using command_test::idSet;

constexpr char ChildVariable[] = "CORVANE_CLIPBOARD_CHILD";

bool onX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

std::set<quint32> fixtureIds()
{
    std::set<quint32> ids;
    auto objects = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID);
    while (objects.next())
        ids.insert(objects.id());
    return ids;
}

// A window of this process that counts the pointer's presses on it.
class ClickTarget : public QWindow
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
};

// A real press of the X pointer (xdotool) on a window of this process, as the operator's click
// before a copy; fails unless the window took it. Qt gives a copy the X time of the last event it
// saw: after another client's copy, that is the time of the notice of that copy, and the other
// client ignores the loss of a selection taken at its own time. The click's time is later.
void clickIntoThisProcess()
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is not installed (scripts/install-deps installs it)";
    ClickTarget target;
    target.setGeometry(0, 0, 64, 64);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target, 10000)) << "the window to click never showed";
    ASSERT_EQ(
        QProcess::execute(xdotool,
                          {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(target.winId()),
                           QStringLiteral("32"), QStringLiteral("32"), QStringLiteral("click"), QStringLiteral("1")}),
        0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.presses > 0; }, 10000)) << "the click never reached the window";
}

class ClipboardAcrossProcesses : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        if (!onX())
            GTEST_SKIP() << "needs an X server: run by its own CTest entry under xvfb-run";
        CommandHarnessTest::SetUp();
        harness.executor().setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
        selection = ZentavoSelectionManager::createInstance(nullptr, nullptr);
        helper = ClipboardHelper::create();
        const quint32 layer = smallProject().firstLayer;
        helper->setCurrentLayerFunction([layer] { return layer; });
        root = smallProject().fixtures[5];
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &changeCounter, [this] { ++changes; });
    }
    void TearDown() override
    {
        if (!onX())
            return;
        ClipboardHelper::destroyInstance();
        ZentavoSelectionManager::destroyInstance();
        ActionManager::destroyInstance();
        CommandHarnessTest::TearDown();
    }

    std::vector<QPointF> paste()
    {
        const std::set<quint32> before = fixtureIds();
        helper->pasteFromClipboard();
        std::vector<QPointF> positions;
        for (const quint32 id : fixtureIds())
            if (!before.count(id))
                positions.push_back(Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>()->position);
        return positions;
    }
    // Waits until this process has been told that another client took the clipboard (a change
    // after the first `changesBefore`) and the clipboard holds the format, with these bytes unless
    // they are empty. The notice also moves this process's X time on to the change: the X server
    // ignores a later copy of its own whose time is earlier than the other client's.
    bool clipboardTaken(int changesBefore, const char *format, const QByteArray &bytes = {})
    {
        const QString type = QString::fromLatin1(format);
        return QTest::qWaitFor(
            [&] {
                const QMimeData *data = QGuiApplication::clipboard()->mimeData();
                return changes > changesBefore && data && data->hasFormat(type) &&
                    (bytes.isEmpty() || data->data(type) == bytes);
            },
            10000);
    }

    ZentavoSelectionManager *selection = nullptr;
    ClipboardHelper *helper = nullptr;
    quint32 root = 0;
    // The clipboard's change notices since the case began.
    int changes = 0;
    QObject changeCounter;
};

TEST_F(ClipboardAcrossProcesses, ContentPlacedByXclip)
{
    if (qEnvironmentVariableIsSet(ChildVariable))
        GTEST_SKIP() << "the child copies only";
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    ASSERT_FALSE(xclip.isEmpty()) << "xclip is not installed (scripts/install-deps installs it)";
    QTemporaryDir folder;
    const ClipboardFixtures records = ClipboardPayload::clipboardFixturesOf(idSet({root}), false);
    const QByteArray golden = ClipboardPayload::writeFixturesPayload(ClipboardPayload::currentHeader(), records, {});
    struct Case
    {
        const char *name;
        QByteArray bytes;
        size_t pasted;
    };
    const Case cases[] = {
        {"golden", golden, 1},
        {"truncated", golden.left(golden.size() - 3), 0},
        {"a count of 0x7FFFFFFF", golden.left(20) + QByteArray("\x7F\xFF\xFF\xFF", 4), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        // xclip serves the selection from a process of its own until another client takes it.
        const int changesBefore = changes;
        ASSERT_EQ(
            QProcess::execute(xclip,
                              {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                               QString::fromLatin1(ClipboardPayload::FixturesMimeType), QStringLiteral("-i"), path}),
            0);
        ASSERT_TRUE(clipboardTaken(changesBefore, ClipboardPayload::FixturesMimeType, c.bytes))
            << "xclip's content never reached the clipboard";
        ASSERT_TRUE(QTest::qWaitFor([&] { return helper->pasteAction()->isEnabled(); }, 10000));
        EXPECT_EQ(paste().size(), c.pasted);
    }
    // Taking the clipboard back ends the last xclip.
    QGuiApplication::clipboard()->clear();
    const QMimeData *left = QGuiApplication::clipboard()->mimeData();
    EXPECT_FALSE(left && left->hasFormat(QString::fromLatin1(ClipboardPayload::FixturesMimeType)))
        << "the last xclip still serves the clipboard";
}

// Run in the child: copies the root node and serves the clipboard until another client takes it.
TEST_F(ClipboardAcrossProcesses, CopyInChild)
{
    if (!qEnvironmentVariableIsSet(ChildVariable))
        GTEST_SKIP() << "run by the parent case";
    selection->selectFixture(root, SelectionManager::Select | SelectionManager::Clear);
    helper->copyToClipboard();
    fprintf(stdout, "copied\n");
    fflush(stdout);
    bool lost = false;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [&] {
        if (!QGuiApplication::clipboard()->ownsClipboard())
            lost = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return lost; }, 60000));
}

TEST_F(ClipboardAcrossProcesses, CopyOfASecondProcessLandsOnItsPositions)
{
    if (qEnvironmentVariableIsSet(ChildVariable))
        GTEST_SKIP() << "the child copies only";
    const int changesBefore = changes;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ClipboardAcrossProcesses.CopyInChild")});
    ASSERT_TRUE(child.waitForStarted(10000));
    // Google Test's own lines ("Note: Google Test filter = ...", the case's start) come first.
    QByteArray output;
    bool copied = false;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            while (!copied && child.canReadLine()) {
                const QByteArray line = child.readLine();
                output += line;
                copied = line.trimmed() == "copied";
            }
            return copied || child.state() != QProcess::Running;
        },
        30000));
    ASSERT_TRUE(copied) << "the child did not say \"copied\"; its output:\n" << output.toStdString();
    ASSERT_TRUE(clipboardTaken(changesBefore, ClipboardPayload::FixturesMimeType))
        << "the child's copy never reached the clipboard";

    EXPECT_EQ(paste(), std::vector<QPointF>{QPointF(1200, 800)});
    EXPECT_EQ(paste(), std::vector<QPointF>{QPointF(1210, 810)});

    // Taking the clipboard ends the child.
    clickIntoThisProcess();
    ASSERT_FALSE(HasFatalFailure());
    ClipboardHelper::setMirelData(QByteArray("taken"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 30000));
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
    }
    EXPECT_EQ(child.exitCode(), 0);
}

} // namespace clipboard_across_processes_test
