/*
 * Runs rows of undoable commands against a small project and checks the project text, the undo
 * stack, the refusal messages, the log and the object events against what the row expects. For
 * each row the test class builds a new project and hands the row to the harness. The harness
 * snapshots the committed database, executes the commands, then either checks how the last one was
 * refused or failed, or walks the stack back and forth comparing snapshots. Its executor is
 * installed globally while it lives, and an event filter labels events with the step the harness
 * has set. The stack is emptied before the project is replaced. Helpers for tests build commands,
 * mark translations and edit the colour of the edit preset.
 */
#include "commands/tests/CommandHarness.h"

#include "commands/ArchiveObjectEvent.h"
#include "testing/LogCapture.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoProperties.h"

#include "archive/Archive.h"
#include "archive/ArchiveDirectory.h"
#include "archive/ConstArrayIterator.h"
#include "archive/Database.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectElement.h"
#include "archive/TextOutStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sstream>

namespace command_test {

namespace {

// The fixtures' adjustment items.

// Each array by name, then its objects by ascending id: the id and the object element.
void writeProject(OutStream &out)
{
    Archive::Database &database = Archive::database();
    for (Archive::ArrayId arrayId : database.arrayOrder()) {
        out << Archive::arrayName(arrayId);
        // Iterates committed objects, so edits still pending in an open transaction do not show up
        // in a snapshot.
        for (auto objects = Archive::ConstArrayIterator::committed(arrayId); objects.next();) {
            out << quint32(objects.id());
            Archive::writeObjectElement(out, objects.object().get());
        }
    }
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
    // that returns a value. If the file does not open, the result is empty and the test is already
    // marked failed.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The stream writes a durable file; on a memory file system that costs nothing.
QString snapshotFolder()
{
    const QString memory = QStringLiteral("/dev/shm");
    // An empty result tells the caller to use Qt's default temporary folder. QTemporaryDir
    // replaces the six X with a unique suffix.
    return QDir(memory).exists() ? memory + QStringLiteral("/command-snapshot-XXXXXX") : QString();
}

std::string idsText(const Bitvector &ids)
{
    std::string text = "{";
    for (uint32_t id = 0; id < ids.size(); ++id) {
        if (ids.test(id))
            text += (text.size() > 1 ? "," : "") + std::to_string(id);
    }
    return text + "}";
}

} // namespace

// Writes the project to a text file in a temporary folder and reads it back, so that two project
// states can be compared as strings and a mismatch is readable.
ProjectSnapshot snapshotProject()
{
    const QString folder = snapshotFolder();
    QTemporaryDir dir = folder.isEmpty() ? QTemporaryDir() : QTemporaryDir(folder);
    const QString path = dir.filePath(QStringLiteral("project.txt"));
    {
        // The inner block ends the stream before the file is read; the folder and the file go away
        // when dir is destroyed.
        TextOutStream text(Archive::database().streamVersion());
        text.open(path);
        writeProject(text);
        text.close();
    }
    return readAll(path).toStdString();
}

Archive::archive_exception injectedDatabaseError()
{
    return Archive::archive_exception(Archive::CommitFailure, 0, Archive::INVALID_ID, Archive::INVALID_OBJECT);
}

EditStepCommand::EditStepCommand(std::function<void()> redo, std::function<void()> undo, const QString &text)
    : ArchiveCommand([text] { return text; }), m_redo(std::move(redo)), m_undo(std::move(undo))
{ }

Outcome pushed(int entries)
{
    return {Outcome::Kind::Pushed, entries, std::nullopt};
}

// With no text given, run expects that nothing at all was shown; it does not mean that the message
// is ignored.
Outcome refused()
{
    return {Outcome::Kind::Refused, -1, std::nullopt};
}

// Joins title and message just as showRefusal does, since run compares the two strings whole.
Outcome refused(const std::string &title, const std::string &message)
{
    return {Outcome::Kind::Refused, -1, title + " | " + message};
}

Outcome failedRedo()
{
    return {Outcome::Kind::FailedRedo, -1, std::nullopt};
}

Outcome failedUndo()
{
    return {Outcome::Kind::FailedUndo, -1, std::nullopt};
}

// Records the object events sent to the application object, each with the step it came in.
class CommandHarness::EventRecorder : public QObject
{
public:
    // The step is set by run before each phase and starts every event line, so the same event on
    // redo and on undo gives different lines.
    std::string step;
    std::vector<std::string> events;

    bool eventFilter(QObject *, QEvent *event) override
    {
        const char *kind = nullptr;
        if (event->type() == ObjectCreatedEvent::eventType())
            kind = "created";
        else if (event->type() == ObjectRemovedEvent::eventType())
            kind = "removed";
        else if (event->type() == FixturesRemovedFromGroupEvent::eventType())
            kind = "left group";
        else if (event->type() == PresetRecordedEvent::eventType())
            kind = "recorded";
        else if (event->type() == PresetAppliedEvent::eventType())
            kind = "applied";
        // An event of another type leaves kind null and is not recorded. The cast below holds only
        // for classes derived from ArchiveObjectEvent, so a kind added above must be one too. A
        // creation of objects 3 and 5 of archive type 7 during the first pass becomes "redo
        // created 7 {3,5}".
        if (kind) {
            const auto *objectEvent = static_cast<const ArchiveObjectEvent *>(event);
            events.push_back(step + " " + kind + " " + std::to_string(objectEvent->archiveTypeId) + " " +
                             idsText(objectEvent->objectIds));
        }
        // Returning false lets the event go on to its receiver, so recording does not change what
        // the program does.
        return false;
    }
};

// The application object must exist before a harness is built, as the event filter is installed on
// it. The executor instance is global, so a second harness alive at the same time would replace
// this one's.
CommandHarness::CommandHarness() : m_recorder(std::make_unique<EventRecorder>())
{
    CommandExecutor::setInstance(&m_executor);
    QCoreApplication::instance()->installEventFilter(m_recorder.get());
}

CommandHarness::~CommandHarness()
{
    // The filter and the global executor pointer are taken back before the members they refer to
    // are destroyed.
    QCoreApplication::instance()->removeEventFilter(m_recorder.get());
    CommandExecutor::setInstance(nullptr);
    m_stack.clear();
}

void CommandHarness::showRefusal(const QString &title, const QString &message)
{
    m_shown.push_back(title.toStdString() + " | " + message.toStdString());
}

// Only the last command of a row may be refused or fail; the ones before it must be pushed.
// Refused and failed rows end early, and a pushed row goes on through undo, redo and a second
// undo.
void CommandHarness::run(const CommandRow &row)
{
    SCOPED_TRACE(row.name);
    m_stack.clear();
    m_shown.clear();
    m_recorder->events.clear();
    if (row.setup)
        row.setup();
    ASSERT_FALSE(row.commands.empty());

    const Outcome &outcome = row.outcome;
    const size_t last = row.commands.size() - 1;
    // The last command of a failing row gets a pointer to this local, and its flags are switched
    // on later, just before the step that should fail. The failing paths clear the stack before
    // returning, so no entry outlives it.
    InjectedFailure failure;
    const bool failing = outcome.kind == Outcome::Kind::FailedRedo || outcome.kind == Outcome::Kind::FailedUndo;
    // Taken after setup, so whatever the setup changed belongs to the state that undo must
    // restore.
    const ProjectSnapshot before = snapshotProject();
    ProjectSnapshot beforeLast = before;
    // Capture starts after setup, so messages logged by the setup do not count in the checks
    // below.
    testing_support::LogCapture log;
    m_recorder->step = "redo";
    for (size_t n = 0; n <= last; ++n) {
        if (n == last) {
            // Earlier commands have already changed the project, so a refusal or a failed redo is
            // compared with this state and not with the one before the row.
            beforeLast = snapshotProject();
            failure.redo = outcome.kind == Outcome::Kind::FailedRedo;
        }
        const int entriesBefore = m_stack.count();
        // Each command is built only after the earlier ones have run, so a factory can read the
        // project they left behind.
        std::unique_ptr<ArchiveCommand> command = row.commands[n](n == last && failing ? &failure : nullptr);
        ASSERT_NE(command, nullptr);
        const bool executed = executeCommand(command);
        // A row with a failed undo also needs its last command pushed first, as otherwise there
        // would be nothing to undo.
        if (n < last || outcome.kind == Outcome::Kind::Pushed || outcome.kind == Outcome::Kind::FailedUndo) {
            ASSERT_TRUE(executed) << "command " << n << " was not pushed; shown: "
                                  << (m_shown.empty() ? std::string("nothing") : m_shown.back());
            continue;
        }
        EXPECT_FALSE(executed);
        EXPECT_EQ(m_stack.count(), entriesBefore) << "no entry for the last command";
        EXPECT_EQ(snapshotProject(), beforeLast) << "the project is as before the last command";
        if (outcome.kind == Outcome::Kind::Refused) {
            // executeCommand works on the caller's own pointer, so a refusal shows in that it is
            // still set afterwards.
            EXPECT_NE(command, nullptr) << "a refused command stays with the caller";
            const std::vector<std::string> expectedShown =
                outcome.shown ? std::vector<std::string>{*outcome.shown} : std::vector<std::string>{};
            EXPECT_EQ(m_shown, expectedShown);
        } else {
            EXPECT_EQ(log.lines().size(), 1u) << log.text();
            EXPECT_TRUE(log.contains("failed on redo")) << log.text();
        }
        m_stack.clear();
        return;
    }

    // A negative count means one entry per command: three commands expect 3 entries. A row whose
    // three commands merge into one has to say 1.
    const int entries = outcome.entries >= 0 ? outcome.entries : int(row.commands.size());
    EXPECT_EQ(m_stack.count(), entries) << "undo entries";
    if (row.undoText) {
        EXPECT_EQ(m_stack.text(m_stack.count() - 1).toStdString(), *row.undoText);
    }
    const ProjectSnapshot after = snapshotProject();
    // The predicate runs here and once more after the redo, so it must hold both times and must
    // not change the project.
    if (row.predicate)
        row.predicate();

    if (outcome.kind == Outcome::Kind::FailedUndo) {
        // Set only now, so that the command's redo went through and the undo is the first step to
        // meet the failure.
        failure.undo = true;
        m_recorder->step = "undo";
        m_stack.undo();
        EXPECT_EQ(snapshotProject(), after) << "a failed undo changes nothing";
        EXPECT_EQ(m_stack.count(), entries - 1) << "and its entry is dropped";
        EXPECT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_TRUE(log.contains("failed on undo")) << log.text();
        m_stack.clear();
        return;
    }

    // Every entry of the run is undone and redone; merged commands are one entry.
    const int undos = m_stack.count();
    // Loops over the real stack count and not the expected one, so a wrong count, which is not
    // fatal above, still gets a full walk.
    auto undoAll = [&] {
        for (int n = 0; n < undos; ++n)
            m_stack.undo();
    };
    auto redoAll = [&] {
        for (int n = 0; n < undos; ++n)
            m_stack.redo();
    };
    m_recorder->step = "undo";
    undoAll();
    EXPECT_EQ(snapshotProject(), before) << "undo";
    m_recorder->step = "redo again";
    redoAll();
    EXPECT_EQ(snapshotProject(), after) << "redo after undo";
    if (row.predicate)
        row.predicate();
    // The second undo shows that the redo also restored what the commands need to undo themselves
    // again.
    m_recorder->step = "undo again";
    undoAll();
    EXPECT_EQ(snapshotProject(), before) << "undo again";
    EXPECT_TRUE(log.lines().empty()) << log.text();
    // The expected lines cover all four steps in order: redo, undo, redo again and undo again.
    if (row.events) {
        EXPECT_EQ(m_recorder->events, *row.events);
    }
    m_stack.clear();
}

namespace {

std::unique_ptr<Fixture> fixtureOf(Archive::ObjectId templateId, QPointF position, Archive::ObjectId group,
                                   Archive::ObjectId layer)
{
    auto fixture = std::make_unique<Fixture>(templateId);
    fixture->position = position;
    fixture->groupId = group;
    fixture->layerId = layer;
    return fixture;
}

} // namespace

// Builds the project in two stages: the settings, templates, groups and layers come first through
// add, then everything that refers to them is written in one transaction.
SmallProject::SmallProject()
    : ProjectTestDatabase(
          {{PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 2200},
           {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 999},
           {FIXTURE_TEMPLATE_STATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template_state"), 128},
           {MIREL_ITEMS_ARRAY_ID, 0x80000000u, QStringLiteral("mirel_items"), 2200},
           {5, 0x80000000u, QStringLiteral("control"), 512}})
{
    auto canvas = std::make_unique<CanvasProperties>();
    canvas->capacity.resolution = QSize(1920, 1080);
    canvas->capacity.frameRate = FrameRate(50, false);
    add(MISC_ARRAY_ID, std::move(canvas), canvasPropertiesRef.objectId);
    auto video = std::make_unique<VideoProperties>();
    video->genlockFrameRate = FrameRate(50, false);
    add(MISC_ARRAY_ID, std::move(video), videoPropertiesRef.objectId);

    auto panel = std::make_unique<FixtureTemplate>();
    panel->name = QStringLiteral("panel");
    panel->key = panelKey;
    panel->setDimensions(320, 160, 800, 400);
    panelTemplate = add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(panel));
    auto otherPanel = std::make_unique<FixtureTemplate>();
    otherPanel->name = QStringLiteral("other panel");
    otherPanel->key = otherPanelKey;
    otherPanel->setDimensions(160, 160, 500, 500);
    otherPanelTemplate = add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(otherPanel));
    auto root = std::make_unique<FixtureTemplate>();
    root->name = QStringLiteral("root");
    root->key = rootKey;
    root->fixtureClass = FixtureClass::RootNode;
    root->portCount = 4;
    rootTemplate = add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(root));
    groupA = add(GROUP_ARRAY_ID, std::make_unique<Group>());
    groupB = add(GROUP_ARRAY_ID, std::make_unique<Group>());
    firstLayer = add(LAYER_ARRAY_ID, std::make_unique<Layer>());
    secondLayer = add(LAYER_ARRAY_ID, std::make_unique<Layer>());

    Archive::EditTransaction transaction(id());
    auto tracker = std::make_unique<FixtureUsageTracker>();
    // The templates are registered with the tracker before the fixtures that use them are counted.
    for (Archive::ObjectId templateId : {panelTemplate, otherPanelTemplate, rootTemplate})
        tracker->addTemplate(*Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId).as<FixtureTemplate>());
    struct Placed
    {
        Archive::ObjectId templateId;
        QPointF position;
        Archive::ObjectId group;
        Archive::ObjectId layer;
    };
    // The order fixes the indexes in fixtures: 0 to 2 are group A, 3 and 4 group B, and 5 is the
    // root, which has a layer but no group. The first layer thus holds 0, 1, 2 and 5, the second 3
    // and 4. Tests that rely on an index break if a row is inserted.
    const Placed placed[] = {
        {panelTemplate, {0, 0}, groupA, firstLayer},
        {panelTemplate, {320, 0}, groupA, firstLayer},
        {otherPanelTemplate, {640, 0}, groupA, firstLayer},
        {panelTemplate, {0, 400}, groupB, secondLayer},
        {otherPanelTemplate, {320, 400}, groupB, secondLayer},
        {rootTemplate, {1200, 800}, Archive::INVALID_OBJECT, firstLayer},
    };
    for (const Placed &p : placed) {
        auto fixture = fixtureOf(p.templateId, p.position, p.group, p.layer);
        // The tracker has to see the fixture before its ownership moves into the archive two lines
        // on.
        tracker->addFixture(*fixture);
        // Starting from the invalid id lets addObject assign one and write it back; the fixture
        // list, the layer and the group then use that id.
        Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
        Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(std::move(fixture)));
        fixtures.push_back(fixtureId);
        Archive::editObject(LAYER_ARRAY_ID, p.layer).as<Layer>()->addFixture(fixtureId);
        if (p.group != Archive::INVALID_OBJECT)
            Archive::editObject(GROUP_ARRAY_ID, p.group).as<Group>()->addFixture(fixtureId);
    }
    // addObject takes the id as a variable it can write to, so the fixed id of the reference is
    // copied into one first.
    Archive::ObjectId trackerId = fixtureUsageTrackerRef.objectId;
    Archive::addObject(USAGE_TRACKER_ARRAY_ID, trackerId, Archive::ObjectPtr(std::move(tracker)));

    // The edit preset: colour with group A's override and gains, placements of both groups.
    auto colour = std::make_unique<ColourPreset>();
    ColourParameters overridden;
    overridden.luminance = 300;
    colour->groupParameters[groupA] = overridden;
    ColourGains gains;
    gains.red = 0x1000;
    colour->groupGains[groupA] = gains;
    auto positions = std::make_unique<PositionPreset>();
    positions->addGroupPlacement(groupA, QPointF(10, 20), QPointF(480, 80), 0);
    positions->addGroupPlacement(groupB, QPointF(0, 0), QPointF(240, 480), 90);
    auto editPreset = std::make_unique<Preset>();
    editPreset->name = QStringLiteral("edit");
    editPreset->setColourPreset(colour);
    editPreset->setPositionPreset(positions);
    Archive::ObjectId presetId = editPresetRef.objectId;
    Archive::addObject(PRESET_ARRAY_ID, presetId, Archive::ObjectPtr(std::move(editPreset)));

    // Preset 1: colour defaults and group B's placement; preset 2: only group A's placement.
    auto firstColour = std::make_unique<ColourPreset>();
    auto firstPositions = std::make_unique<PositionPreset>();
    firstPositions->addGroupPlacement(groupB, QPointF(5, 5), QPointF(240, 480), 0);
    auto first = std::make_unique<Preset>();
    first->name = QStringLiteral("first");
    first->setColourPreset(firstColour);
    first->setPositionPreset(firstPositions);
    Archive::addObject(PRESET_ARRAY_ID, firstPreset, Archive::ObjectPtr(std::move(first)));
    auto secondPositions = std::make_unique<PositionPreset>();
    secondPositions->addGroupPlacement(groupA, QPointF(-10, 0), QPointF(480, 80), 45);
    auto second = std::make_unique<Preset>();
    second->name = QStringLiteral("second");
    second->setPositionPreset(secondPositions);
    Archive::addObject(PRESET_ARRAY_ID, secondPreset, Archive::ObjectPtr(std::move(second)));

    auto directory = std::make_unique<ArchiveDirectory<Preset, PRESET_ARRAY_ID>>();
    directory->enter(1, firstPreset);
    directory->enter(2, secondPreset);
    Archive::ObjectId directoryId = presetDirectoryRef.objectId;
    Archive::addObject(MISC_ARRAY_ID, directoryId, Archive::ObjectPtr(std::move(directory)));

    auto groupTracker = std::make_unique<GroupUsageTracker>();
    // The presets were added in this transaction, which is not committed yet, so they are read as
    // pending objects. A preset added to the project later in this constructor must also be passed
    // to the tracker.
    for (Archive::ObjectId id : {Archive::ObjectId(editPresetRef.objectId), firstPreset, secondPreset})
        groupTracker->addPreset(*Archive::getPendingObject(PRESET_ARRAY_ID, id).as<Preset>());
    trackerId = groupUsageTrackerRef.objectId;
    Archive::addObject(USAGE_TRACKER_ARRAY_ID, trackerId, Archive::ObjectPtr(std::move(groupTracker)));
    transaction.commit();
}

std::unique_ptr<object_test::ProjectTestDatabase> CommandHarnessTest::makeProject()
{
    return std::make_unique<SmallProject>();
}

void CommandHarnessTest::runRows(const std::vector<CommandRow> &rows)
{
    for (const CommandRow &row : rows)
        runRow(row);
}

// Every row gets its own project, so rows do not depend on each other or on their order.
void CommandHarnessTest::runRow(const CommandRow &row)
{
    harness.stack().clear();
    // Released before makeProject runs; a plain assignment would build the new project while the
    // old one still existed.
    m_project.reset();
    m_project = makeProject();
    CommandRow ready = row;
    // Replaces the setup in a copy of the row, so that beforeCommands runs after the row's own
    // setup but still before the first snapshot. The references it captures stay valid because run
    // finishes within this call.
    ready.setup = [&] {
        if (row.setup)
            row.setup();
        beforeCommands();
    };
    harness.run(ready);
}

CommandFactory once(std::unique_ptr<ArchiveCommand> command)
{
    // A std::function must be copyable and a unique_ptr is not, so the command sits behind a
    // shared pointer that all copies of the factory share. After the first call it is null, and a
    // second call fails the check below.
    auto held = std::make_shared<std::unique_ptr<ArchiveCommand>>(std::move(command));
    return [held](const InjectedFailure *failure) {
        EXPECT_EQ(failure, nullptr) << "a command built beforehand cannot fail on purpose";
        EXPECT_NE(*held, nullptr) << "handed over once only";
        return std::move(*held);
    };
}

// Returns the path of the compiled file, or an empty string if lrelease is missing or did not
// succeed. A missing tool records no test failure, so the caller has to handle the empty result.
QString buildTestTranslation(const QString &tsPath, const QString &folder)
{
    const QString lrelease = QStandardPaths::findExecutable(QStringLiteral("lrelease"));
    if (lrelease.isEmpty())
        return QString();
    // Only the last suffix is dropped: "app.de.ts" becomes "app.de.qm".
    const QString qm = QDir(folder).filePath(QFileInfo(tsPath).completeBaseName() + QStringLiteral(".qm"));
    QProcess process;
    process.start(lrelease, {tsPath, QStringLiteral("-qm"), qm});
    const bool finished = process.waitForFinished(60000);
    EXPECT_TRUE(finished) << "lrelease " << tsPath.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The exit code means something only for a process that has finished, so both are checked.
    return finished && process.exitCode() == 0 ? qm : QString();
}

// Marks texts from the QObject context, so "Move" becomes "[de] Move". For other contexts the null
// string tells Qt that there is no translation here, and it falls back to the source text.
QString MarkingTranslator::translate(const char *context, const char *sourceText, const char *, int) const
{
    if (qstrcmp(context, "QObject") != 0)
        return QString();
    return QStringLiteral("[de] ") + QString::fromUtf8(sourceText);
}

// Expects each command to rebuild its text in retranslate, first with the marking translator
// installed and then without it. The second string of a pair is the unmarked source text.
void expectRetranslated(const std::vector<std::pair<std::unique_ptr<ArchiveCommand>, std::string>> &commands)
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    for (const auto &[command, text] : commands) {
        command->retranslate();
        EXPECT_EQ(command->text().toStdString(), "[de] " + text);
    }
    QCoreApplication::removeTranslator(&translator);
    for (const auto &[command, text] : commands) {
        command->retranslate();
        EXPECT_EQ(command->text().toStdString(), text) << "and back to the source text";
    }
}

Bitvector idSet(std::initializer_list<quint32> ids)
{
    Bitvector result;
    for (quint32 id : ids)
        result.set(id, true);
    return result;
}

// Commits once edit returns. If edit throws, the commit is not reached.
void commitEdit(const std::function<void()> &edit)
{
    Archive::EditTransaction transaction;
    edit();
    transaction.commit();
}

// Returns a copy, so a later edit does not change it. A missing edit preset and one without colour
// both give a default ColourPreset, which the caller cannot tell apart.
ColourPreset committedColour()
{
    // Keeps the object held while preset points into it and its colour is copied.
    const Archive::ConstObjectPtr held = Archive::getObject(editPresetRef);
    const auto *preset = held.as<Preset>();
    return preset && preset->colourPreset ? *preset->colourPreset : ColourPreset();
}

void editColour(const std::function<void(ColourPreset &)> &change)
{
    commitEdit([&] {
        auto *preset = Archive::editObject(editPresetRef).as<Preset>();
        // A failed assertion returns from this lambda only: change is not called, and commitEdit
        // still goes on to its commit.
        ASSERT_TRUE(preset && preset->colourPreset);
        change(*preset->colourPreset);
    });
}

} // namespace command_test
