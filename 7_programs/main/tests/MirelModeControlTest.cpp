/*
 * Drives the application object through Mirel mode and checks what entering, finishing, showing
 * the adjustment image, copying, pasting, exporting and importing leave behind. The fixture puts
 * fresh state objects into the archive, the cases act through app(), and the outcome is read from
 * the archive, the state machine, the recorded calls and the message boxes of the headless
 * interface. Copy and export work in two steps: the request leaves a completion on the application
 * object, and the case calls it with the settings. What the application object and the headless
 * interface record is shared between steps, so it is cleared before it is counted.
 */
#include "main/tests/AppTesting.h"

#include "appengine/layers/LayerCache.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/state/StateMachine.h"
#include "engine_record/ToolSet.h"
#include "main/MirelModeControl.h"
#include "mirel/PanelParameterHooks.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/MirelModeState.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/VideoModeState.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <csignal>

namespace {

using namespace app_testing;

// The static helpers look their object up in the archive on each call, so a check made after an
// edit reads the current state and not an object held from before.
class MirelModeControlTest : public AppProjectTest
{
protected:
    void SetUp() override
    {
        AppProjectTest::SetUp();
        addObject(MISC_STATE_ARRAY_ID, std::make_unique<MirelModeState>(), mirelModeStateRef.objectId);
        addObject(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
        auto profile = std::make_unique<LiveControlProfile>();
        // Live control starts switched on, so the adjustment image case can see it go off and come
        // back.
        profile->enabled = true;
        addObject(MISC_ARRAY_ID, std::move(profile), liveControlProfileRef.objectId);
        MirelToolInterface::install(nullptr);
        // Cases count pasted entries from zero and assert that a completion was set; leftovers of
        // an earlier case would falsify both.
        app().pastedMirelData.clear();
        app().mirelCompletion = nullptr;
    }
    void TearDown() override
    {
        NotificationController::clearAll();
        // Some cases, such as the import one, end with the mode still on. It is left here, before
        // the base class takes down what the mode runs on.
        finishMirel();
        AppProjectTest::TearDown();
    }

    static const MirelModeState &mirelState() { return *Archive::getObject(mirelModeStateRef).as<MirelModeState>(); }
    static bool liveControl() { return Archive::getObject(liveControlProfileRef).as<LiveControlProfile>()->enabled; }
    static bool mirelVideo() { return Archive::getObject(videoModeStateRef).as<VideoModeState>()->mirelVideo; }
    static StateMachine &machine() { return *app().engine().toolSet->stateMachine; }
    static bool inMirelState()
    {
        // A transition asked for by the call under test may still be queued, so pending events run
        // before the configuration is read.
        machine().processPendingEvents();
        return machine().configuration().contains(machine().mirelModeState());
    }
    static void finishMirel()
    {
        // The empty question ends the mode without a box, so no answer has to be scripted, even
        // with adjustments pending.
        app().finishMirelMode(false, QString());
        machine().processPendingEvents();
    }
    // The cast is unchecked: it holds only while the headless tool is the installed instance, so a
    // case that installs another tool must not call this.
    static HeadlessMirelTool &tool() { return static_cast<HeadlessMirelTool &>(MirelToolInterface::instance()); }

    // The boxes reported after the operation, as "title | text".
    static std::vector<std::string> reported()
    {
        // Boxes may be reported through the event queue. Without this pass, a check that nothing
        // was reported could succeed too early.
        QCoreApplication::processEvents();
        std::vector<std::string> shown;
        // Title and text are joined so that one vector comparison covers the number of boxes,
        // their order and both strings.
        for (const auto &box : headless().boxes())
            shown.push_back((box.title + QStringLiteral(" | ") + box.text).toStdString());
        return shown;
    }
};

// Committing or discarding asks its question once the panels' adjustments changed (here by a
// paste of Mirel settings, which the panels take at once); with nothing changed the mode ends at
// once, without a question that would warn of changes that cannot be undone.
TEST_F(MirelModeControlTest, EnterAndFinishWithTheQuestion)
{
    app().enterMirelMode();
    EXPECT_TRUE(mirelState().modeActive);
    EXPECT_TRUE(inMirelState());
    // Entering again re-enters the state; the mode stays on.
    app().enterMirelMode();
    EXPECT_TRUE(mirelState().modeActive);
    EXPECT_TRUE(inMirelState());

    const auto paste = [] {
        // With an empty clipboard the paste still hands empty data to the hook, and that alone
        // counts as an adjustment.
        QApplication::clipboard()->clear();
        app().pasteMirel();
    };
    // An empty adjust means nothing is changed before finishing, and an empty call means nothing
    // may be finalised. The answer is scripted for each row, also where no question is expected.
    struct Row
    {
        const char *name;
        std::function<void()> adjust;
        std::function<void()> finish;
        int answer;
        bool asked;
        bool ended;
        QString call;
    };
    // The unchanged rows script Cancel on purpose: if a question were asked after all, the mode
    // would stay on and the row would fail.
    const std::vector<Row> rows = {
        {"commit, nothing changed",
         {},
         [] { app().commitMirelMode(); },
         QMessageBox::Cancel,
         false,
         true,
         QStringLiteral("finaliseMirelAdjustments 1")},
        {"discard, nothing changed",
         {},
         [] { app().discardMirelMode(); },
         QMessageBox::Cancel,
         false,
         true,
         QStringLiteral("finaliseMirelAdjustments 0")},
        {"commit cancelled", paste, [] { app().commitMirelMode(); }, QMessageBox::Cancel, true, false, QString()},
        {"discard cancelled", paste, [] { app().discardMirelMode(); }, QMessageBox::Cancel, true, false, QString()},
        {"commit", paste, [] { app().commitMirelMode(); }, QMessageBox::Ok, true, true,
         QStringLiteral("finaliseMirelAdjustments 1")},
        {"discard", paste, [] { app().discardMirelMode(); }, QMessageBox::Ok, true, true,
         QStringLiteral("finaliseMirelAdjustments 0")},
        // A change before the mode was entered again while it ran still counts.
        {"discard after entering again",
         [paste] {
             paste();
             app().enterMirelMode();
         },
         [] { app().discardMirelMode(); }, QMessageBox::Ok, true, true, QStringLiteral("finaliseMirelAdjustments 0")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // From a mode that was left: the changes of the row before are not this one's.
        finishMirel();
        app().enterMirelMode();
        ASSERT_TRUE(inMirelState());
        if (row.adjust)
            row.adjust();
        EXPECT_EQ(app().hasMirelAdjustments(), bool(row.adjust));
        // Cleared after the setup steps, because leaving the previous mode and pasting can leave
        // records too; what is counted below comes from finish alone.
        headless().clear();
        app().calls.clear();
        headless().scriptAnswer(row.answer);
        row.finish();
        // Asserted, not just expected, because the first box is indexed next.
        ASSERT_EQ(headless().boxes().size(), row.asked ? 1u : 0u);
        if (row.asked) {
            // Only the end of the text is compared, so the same check serves the commit and the
            // discard question.
            EXPECT_EQ(headless().boxes()[0].title, QStringLiteral("Exit MIREL Mode"));
            EXPECT_TRUE(headless().boxes()[0].text.endsWith(
                QStringLiteral("Mirel Mode changes? This action cannot be undone.")));
        }
        EXPECT_EQ(mirelState().modeActive, !row.ended);
        EXPECT_EQ(inMirelState(), !row.ended);
        EXPECT_EQ(app().calls, row.call.isEmpty() ? QStringList() : QStringList{row.call});
        EXPECT_EQ(app().hasMirelAdjustments(), !row.ended) << "a mode left has nothing adjusted";
    }

    // An empty question ends the mode without a box, changed or not.
    app().enterMirelMode();
    paste();
    headless().clear();
    app().finishMirelMode(true, QString());
    EXPECT_TRUE(headless().boxes().empty());
    EXPECT_FALSE(mirelState().modeActive);
    EXPECT_FALSE(inMirelState());
}

// Records the single-parameter writes.
class WriteRecorder : public PanelParameterHooks
{
public:
    // Turns each write into one line: the parameter id in decimal, the value bytes in hex, then
    // the nodes in the set's ascending order. The low 16 bits of a node are dropped, so
    // 0x010203040005 prints as 1020304, without the leading zero.
    void writePanelParameter(const std::set<quint64> &nodes, const PID &pid, const QByteArray &value, bool) override
    {
        std::string text = std::to_string(pid.id) + " " + value.toHex().toStdString() + " to";
        for (quint64 node : nodes)
            text += " " + QString::number(node >> 16, 16).toStdString();
        writes.push_back(text);
    }
    // Entries stay in call order and pile up until the case clears them.
    std::vector<std::string> writes;
};

TEST_F(MirelModeControlTest, EnteringSwitchesOffTheDisplayOfVisibleKnownPanels)
{
    // Fixtures 3 (no panel) and 5 (associated, panel known) on a visible layer; 7 on a hidden one.
    auto visible = std::make_unique<Layer>();
    auto hidden = std::make_unique<Layer>();
    hidden->visible = false;
    addObject(LAYER_ARRAY_ID, std::move(visible), 0);
    addObject(LAYER_ARRAY_ID, std::move(hidden), 1);
    commit([] {
        for (const auto &[fixtureId, layerId] : {std::pair<quint32, quint32>{3, 0}, {5, 0}, {7, 1}})
            Archive::editObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>()->layerId = layerId;
    });
    addObject(PANEL_ARRAY_ID, std::make_unique<Panel>(NodeAddress(AssociatedNode), PanelKey), 0);
    PanelTopology &topology = *app().engine().panelTopology;
    topology.addDevice(*Archive::getObject(PANEL_ARRAY_ID, 0).as<Panel>());
    // The cache is reloaded once the layers and the fixtures' layer ids are committed, so that
    // entering sees them.
    LayerCache::instance()->reload();
    WriteRecorder recorder;
    PanelParameterHooks::install(&recorder);

    app().enterMirelMode();
    // Exactly one write to one node: fixture 3 has no panel and fixture 7 sits on the hidden
    // layer, which leaves the panel of fixture 5. The value is a single zero byte.
    EXPECT_EQ(recorder.writes, std::vector<std::string>{"25 00 to 1020304"});
    EXPECT_TRUE(mirelState().modeActive);

    // No visible fixture known to the topology: nothing written, the mode still entered.
    finishMirel();
    recorder.writes.clear();
    // The fixtures stay on their visible layer; only the topology forgets the panel, so the
    // missing write is due to that alone.
    topology.reset();
    app().enterMirelMode();
    EXPECT_TRUE(recorder.writes.empty());
    EXPECT_TRUE(mirelState().modeActive);
    EXPECT_TRUE(inMirelState());

    // The hooks point at a local object, so they must be reset before it goes out of scope. The
    // checks above are EXPECTs, which do not return early, so this line is reached.
    PanelParameterHooks::install(nullptr);
    LayerCache::instance()->clear();
    commit([] {
        for (Archive::ObjectId layerId : {0u, 1u})
            Archive::removeObject(LAYER_ARRAY_ID, Archive::getObject(LAYER_ARRAY_ID, layerId));
    });
}

TEST_F(MirelModeControlTest, TheOverflowNoticeFollowsEntryAndFinish)
{
    const QUuid id = ManagementApp::mirelStateNotificationId();
    app().enterMirelMode();
    EXPECT_FALSE(NotificationController::contains(id));
    finishMirel();

    // The first entry ran without this flag and posted nothing; the flag is set before the second
    // entry, which then posts the notice.
    commit([] { Archive::editObject(mirelModeStateRef).as<MirelModeState>()->imageActive = true; });
    app().enterMirelMode();
    const auto notice = NotificationController::notification(id);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text().toStdString(),
              "Exceeded maximum number of visible pixels. Use layers to keep visible pixels less than 2073600.");
    EXPECT_EQ(notice->level, 3);
    EXPECT_EQ(notice->flags, 5u);
    app().enterMirelMode();
    EXPECT_EQ(NotificationController::notification(id), notice) << "one notice";
    finishMirel();
    EXPECT_FALSE(NotificationController::contains(id));
}

TEST_F(MirelModeControlTest, TheAdjustmentImageSuspendsLiveControl)
{
    QSignalSpy presses(&app(), &ManagementApp::pressMirelVideoButton);
    app().setMirelVideoEnabled(true);
    EXPECT_FALSE(liveControl());
    EXPECT_TRUE(mirelVideo());
    // Switched on again while it shows: the flag saved first stays.
    app().setMirelVideoEnabled(true);
    EXPECT_FALSE(liveControl());
    app().setMirelVideoEnabled(false);
    // Had the second switch-on saved the flag again, it would have saved false, and switching off
    // would leave live control off.
    EXPECT_TRUE(liveControl()) << "restored";
    EXPECT_FALSE(mirelVideo());
    // One signal for each of the three calls. Its argument runs opposite to the requested state:
    // false for switching on, true for switching off.
    ASSERT_EQ(presses.count(), 3);
    EXPECT_EQ(presses[0][0].toBool(), false);
    EXPECT_EQ(presses[2][0].toBool(), true);

    // Off writes back the saved flag, whatever the profile holds then.
    commit([] { Archive::editObject(liveControlProfileRef).as<LiveControlProfile>()->enabled = false; });
    app().setMirelVideoEnabled(true);
    // The saved flag is false here and the profile is set to true while the image shows. Ending at
    // false tells a restored flag apart from one simply switched on.
    commit([] { Archive::editObject(liveControlProfileRef).as<LiveControlProfile>()->enabled = true; });
    app().setMirelVideoEnabled(false);
    EXPECT_FALSE(liveControl());
}

TEST_F(MirelModeControlTest, CopyAndPasteThroughTheClipboard)
{
    QGuiApplication::clipboard()->clear();
    app().pasteMirel();
    ASSERT_EQ(app().pastedMirelData.size(), 1u);
    EXPECT_TRUE(app().pastedMirelData[0].isEmpty()) << "no Mirel data: empty data to the hook";

    // The request alone does not supply the settings; the clipboard is checked after the
    // completion has been called with them.
    app().copyMirel();
    ASSERT_TRUE(app().mirelCompletion);
    // The length is given because the data holds a zero byte: 2 + 8 + 2 = 12 bytes, of which a
    // plain string constructor would keep only the first 10.
    const QByteArray settings("\x01\x02settings\x00\xff", 12);
    app().mirelCompletion(settings);
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->data(QStringLiteral("application/x-mavreltech-corvane-mirel")), settings);
    app().pasteMirel();
    // The empty paste above is still listed, so the settings are the second entry.
    ASSERT_EQ(app().pastedMirelData.size(), 2u);
    EXPECT_EQ(app().pastedMirelData[1], settings);
}

TEST_F(MirelModeControlTest, ExportToRealFiles)
{
    QTemporaryDir folder;
    const QByteArray settings(3000, 'm');
    // The choice is scripted before the export asks for it. A second member of 0 accepts the path,
    // while 1 cancels although a path is given. The ASSERT returns from the lambda only, so the
    // checks after the call still run.
    const auto exportTo = [&](const UserInterface::FileChoice &choice, const QByteArray &data) {
        headless().clear();
        headless().scriptFileChoice(choice);
        app().exportMirel();
        ASSERT_TRUE(app().mirelCompletion);
        app().mirelCompletion(data);
    };

    const QString path = folder.filePath(QStringLiteral("wall.mirel"));
    exportTo({path, 0}, settings);
    EXPECT_TRUE(reported().empty());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), settings);
    // Read before the later exports, which could raise the counts: one export takes the filter off
    // once and puts it back once.
    EXPECT_EQ(tool().filterRemovals, 1);
    EXPECT_EQ(tool().filterInstalls, 1);

    // Cancelled: nothing written or reported.
    exportTo({folder.filePath(QStringLiteral("cancelled.mirel")), 1}, settings);
    EXPECT_TRUE(reported().empty());
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("cancelled.mirel"))));

    // The parent folders do not exist in the fresh directory, so opening the file fails.
    const QString missingFolder = folder.filePath(QStringLiteral("no/such/folder.mirel"));
    exportTo({missingFolder, 0}, settings);
    EXPECT_EQ(
        reported(),
        std::vector<std::string>{"Error exporting MIREL Settings | Failed to open " + missingFolder.toStdString()});

    // A write that fails (the file size limit) is reported, and the old file stays as it was.
    struct rlimit old
    { };
    getrlimit(RLIMIT_FSIZE, &old);
    // By default, writing past the limit raises this signal and ends the process. With it ignored,
    // the write returns an error that the export can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again
    // without privileges. The 8192 bytes below do not fit into 1024.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    exportTo({path, 0}, QByteArray(8192, 'n'));
    // The limit holds for the whole process, so it is lifted before anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(reported(),
              std::vector<std::string>{"Error exporting MIREL Settings | Failed to save " + path.toStdString()});
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The 3000 bytes of the first export must still be there. Overwriting the file in place would
    // have lost them, as at most 1024 new bytes fit.
    EXPECT_EQ(kept.readAll(), settings);
}

TEST_F(MirelModeControlTest, ImportFromRealFiles)
{
    QTemporaryDir folder;
    // Each import from a mode just entered: what was pasted is the mode's change, a refusal none.
    const auto importFrom = [](const QString &path) {
        finishMirel();
        app().enterMirelMode();
        headless().clear();
        app().pastedMirelData.clear();
        headless().scriptFileName(path);
        app().importMirel();
        // Checked on each import, so a refused file is also shown to leave the mode free to end
        // without a question.
        EXPECT_EQ(app().hasMirelAdjustments(), !app().pastedMirelData.empty());
    };
    // The local file object closes on return, which flushes the data before the import reads it.
    // The lambda returns a value, so it can use EXPECT but not ASSERT.
    const auto write = [&folder](const QString &name, const QByteArray &data) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    };

    const QString good = write(QStringLiteral("good.mirel"), QByteArray("settings block"));
    importFrom(good);
    EXPECT_TRUE(reported().empty());
    ASSERT_EQ(app().pastedMirelData.size(), 1u);
    EXPECT_EQ(app().pastedMirelData[0], QByteArray("settings block"));

    // No file chosen: nothing read or reported.
    headless().clear();
    app().pastedMirelData.clear();
    // No file name is scripted after the clear, so the import gets none.
    app().importMirel();
    EXPECT_TRUE(reported().empty());
    EXPECT_TRUE(app().pastedMirelData.empty());

    const QString empty = write(QStringLiteral("empty.mirel"), QByteArray());
    QFile large(folder.filePath(QStringLiteral("large.mirel")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that must be refused; resizing sets the length
    // without building that much data here.
    ASSERT_TRUE(large.resize(ManagementApp::MaxMirelFileBytes + 1));
    large.close();
    const QString missing = folder.filePath(QStringLiteral("missing.mirel"));
    const std::vector<std::pair<QString, std::string>> refused = {
        {empty, " does not contain valid MIREL data"},
        {large.fileName(), " does not contain valid MIREL data"},
        {missing, ""},
    };
    for (const auto &[path, suffix] : refused) {
        SCOPED_TRACE(path.toStdString());
        importFrom(path);
        // An empty suffix selects the open failure, which ends with the path; otherwise the path
        // comes first and the suffix follows it.
        const std::string text = suffix.empty() ? "Failed to open " + path.toStdString() : path.toStdString() + suffix;
        EXPECT_EQ(reported(), std::vector<std::string>{"Error importing MIREL Settings | " + text});
        EXPECT_TRUE(app().pastedMirelData.empty());
    }
}

} // namespace
