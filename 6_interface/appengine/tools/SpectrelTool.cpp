/*
 * Turns clicks on the Spectrel and test pattern actions into edit transactions on two project
 * objects, and turns changes of those objects into state machine events and checked states. A
 * click does not touch the state machine directly: the mode edit is committed, its change signal
 * reaches onSpectrelStateChanged, and that posts the enter or exit event. The actions sit in one
 * static set that belongs to the first tool built; a later tool shares them but neither
 * retranslates nor clears them. projectLoaded has to run before refreshFromProject, because
 * entering the mode needs the video input tracker that it fetches.
 */
#include "appengine/tools/SpectrelTool.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/state/StateMachine.h"

#include "platform_definitions/PlatformDefinition.h"

#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ObjectChangeSignal.h"
#include "vortan_core/Log.h"

#include <QAction>
#include <QState>

namespace spectrel_tool {

// The actions of the class, created by the first tool and parented to it.
struct SpectrelActions
{
    // The tool that created the actions and is their QObject parent. Null means that the pointers
    // below are null too.
    QObject *owner = nullptr;
    QAction *spectrel = nullptr;
    QAction *exit = nullptr;
    QAction *outOfGamut = nullptr;
    QAction *overbright = nullptr;
    QAction *targetOff = nullptr;
    QAction *targetMomentary = nullptr;
    QAction *targetSticky = nullptr;
    std::array<QAction *, SpectrelTool::OutputActionCount> outputs{};
};

SpectrelActions &spectrelActions()
{
    static SpectrelActions actions;
    return actions;
}

// The output actions' patterns, in the order of outputActions.
constexpr std::array<TestPatternType, SpectrelTool::OutputActionCount> OutputPatterns{
    TestPatternType::White, TestPatternType::Red,     TestPatternType::Green,  TestPatternType::Blue,
    TestPatternType::Cyan,  TestPatternType::Magenta, TestPatternType::Yellow, TestPatternType(0)};

// Indexed together with OutputPatterns and the texts in retranslate, so a change of order has to
// be made in all three.
constexpr std::array<const char *, SpectrelTool::OutputActionCount> OutputIcons{
    ":/icons/output_white_32x32.png",  ":/icons/output_red_32x32.png",  ":/icons/output_green_32x32.png",
    ":/icons/output_blue_32x32.png",   ":/icons/output_cyan_32x32.png", ":/icons/output_magenta_32x32.png",
    ":/icons/output_yellow_32x32.png", ":/icons/output_live_32x32.png"};

// Sets a check mark without emitting toggled, which the output actions turn into an edit. If Red
// is on and the user checks Blue, the refresh unchecks Red; with signals on, that would call
// setTestPattern(Red, false) and switch the output straight back to video. A null action is
// accepted, since the set is empty when no tool owns it.
void setSpectrelActionChecked(QAction *action, bool checked)
{
    if (!action)
        return;
    // The earlier blocking state is put back rather than cleared, so a caller that already blocks
    // the action's signals keeps them blocked.
    const bool blocked = action->blockSignals(true);
    action->setChecked(checked);
    action->blockSignals(blocked);
}

// Reads back the pattern number that createActions stored in the action's data; the Show Video
// action yields 0.
TestPatternType patternOf(const QAction *action)
{
    return TestPatternType(action->data().toUInt());
}

// The committed object, null without it or without a project database.
template<class T> std::shared_ptr<const T> committedObject(const Archive::ObjectRef &ref)
{
    try {
        return Archive::getObject(ref).shareAs<T>();
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

std::shared_ptr<const SpectrelState> committedSpectrelState()
{
    return committedObject<SpectrelState>(spectrelStateRef);
}

// Runs the edit on the committed SpectrelState; false when nothing was committed.
bool editSpectrelState(const std::function<bool(SpectrelState &)> &edit)
{
    // The result of the edit decides whether the transaction commits. A missing state object gives
    // false before the edit runs, so the callbacks can rely on a valid reference.
    return Archive::runEditTransaction([&] {
        Archive::ObjectPtr object = Archive::editObject(spectrelStateRef);
        auto *state = object.as<SpectrelState>();
        return state && edit(*state);
    });
}

} // namespace spectrel_tool

using namespace spectrel_tool;

QAction *SpectrelTool::spectrelAction()
{
    return spectrelActions().spectrel;
}
QAction *SpectrelTool::exitAction()
{
    return spectrelActions().exit;
}
QAction *SpectrelTool::outOfGamutAction()
{
    return spectrelActions().outOfGamut;
}
QAction *SpectrelTool::overbrightAction()
{
    return spectrelActions().overbright;
}
QAction *SpectrelTool::targetPatternOffAction()
{
    return spectrelActions().targetOff;
}
QAction *SpectrelTool::targetPatternMomentaryAction()
{
    return spectrelActions().targetMomentary;
}
QAction *SpectrelTool::targetPatternStickyAction()
{
    return spectrelActions().targetSticky;
}
const std::array<QAction *, SpectrelTool::OutputActionCount> &SpectrelTool::outputActions()
{
    return spectrelActions().outputs;
}

// The actions are made before retranslate gives them their texts. For a second tool both calls
// return early, because the set already has an owner, but its link to the state machine is still
// set up.
SpectrelTool::SpectrelTool(StateMachine *stateMachine, QObject *parent) : QObject(parent), m_stateMachine(stateMachine)
{
    createActions();
    if (m_stateMachine && m_stateMachine->spectrelModeState()) {
        // Active whenever the parallel Spectrel mode state is: leaving that state by any event
        // writes the mode back to off.
        m_spectrelChildState = new QState(m_stateMachine->spectrelModeState());
        // This does not loop. When the exit began with the mode being switched off in the object,
        // the call finds modeEnabled already false and commits nothing.
        connect(m_spectrelChildState, &QState::exited, this, [this] { setSpectrelModeEnabled(false); });
    }
    retranslate();
}

// Empties the static set before the QObject base destructor deletes the child actions, so the
// static getters return null instead of dangling pointers. A tool that is not the owner leaves the
// set alone.
SpectrelTool::~SpectrelTool()
{
    if (spectrelActions().owner == this)
        spectrelActions() = SpectrelActions();
}

void SpectrelTool::createActions()
{
    SpectrelActions &actions = spectrelActions();
    // One set serves every tool, so the first owner's actions and connections stay in place.
    if (actions.owner)
        return;
    actions.owner = this;
    const auto make = [this](std::initializer_list<const char *> icons, bool checkable) {
        auto *action = new QAction(this);
        QStringList files;
        for (const char *icon : icons)
            files << QString::fromLatin1(icon);
        if (!files.isEmpty())
            action->setIcon(iconFromFiles(files));
        action->setCheckable(checkable);
        return action;
    };
    actions.spectrel = make({":/icons/spectrel_16x16.png", ":/icons/spectrel_32x32.png"}, false);
    actions.spectrel->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_D));
    // Stays hidden until setPlatform or refreshFromProject finds Spectrel supported.
    actions.spectrel->setVisible(false);
    actions.exit = make({":/icons/back_22x22.png"}, false);
    actions.outOfGamut = make({":/icons/spectrel_out_of_gamut_32x32.png"}, true);
    actions.overbright = make({":/icons/spectrel_overbright_32x32.png"}, true);
    actions.targetOff = make({}, true);
    actions.targetMomentary = make({}, true);
    actions.targetSticky = make({}, true);
    for (size_t index = 0; index < OutputActionCount; ++index) {
        QAction *output = make({OutputIcons[index]}, true);
        output->setData(int(OutputPatterns[index]));
        actions.outputs[index] = output;
        // Connected to toggled, not triggered, so unchecking counts as well: clicking the checked
        // Red action calls setTestPattern with Red and false, which returns the output to video.
        // It also fires on a setChecked from code, which is why refreshes go through
        // setSpectrelActionChecked.
        connect(output, &QAction::toggled, this, [this, output](bool on) { setTestPattern(patternOf(output), on); });
    }

    // The remaining actions use triggered, which setChecked does not emit. The checkable ones pass
    // on the state they have after the click.
    connect(actions.spectrel, &QAction::triggered, this, [this] { setSpectrelModeEnabled(true); });
    connect(actions.exit, &QAction::triggered, this, [this] { setSpectrelModeEnabled(false); });
    connect(actions.outOfGamut, &QAction::triggered, this, [this](bool checked) { setHighlightOutOfGamut(checked); });
    connect(actions.overbright, &QAction::triggered, this, [this](bool checked) { setHighlightOverbright(checked); });
    connect(actions.targetOff, &QAction::triggered, this,
            [this] { setShowTargetOnDrag(SpectrelState::ShowTargetOnDrag::Off); });
    connect(actions.targetMomentary, &QAction::triggered, this,
            [this] { setShowTargetOnDrag(SpectrelState::ShowTargetOnDrag::Momentary); });
    connect(actions.targetSticky, &QAction::triggered, this,
            [this] { setShowTargetOnDrag(SpectrelState::ShowTargetOnDrag::Sticky); });
}

void SpectrelTool::retranslate()
{
    const SpectrelActions &actions = spectrelActions();
    // The texts come from the owner alone. This also keeps null actions from being dereferenced
    // below when the set is empty.
    if (actions.owner != this)
        return;
    const auto set = [](QAction *action, const QString &text, const QString &tip) {
        action->setText(text);
        action->setToolTip(tip);
        action->setStatusTip(tip);
    };
    actions.spectrel->setText(tr("Spectrel"));
    actions.spectrel->setToolTip(tr("Spectrel"));
    set(actions.exit, tr("Exit"), tr("Exit Spectrel"));
    set(actions.outOfGamut, tr("Out-of-gamut"), tr("Highlight out-of-gamut pixels"));
    set(actions.overbright, tr("Overbright"), tr("Highlight overbright pixels"));
    set(actions.targetOff, tr("Off"), tr("Don't change test pattern"));
    set(actions.targetMomentary, tr("Momentary"), tr("Show primary colour when editing target"));
    set(actions.targetSticky, tr("Sticky"), tr("Set primary colour when editing target"));
    // In the order of OutputPatterns, with Show Video last for pattern 0.
    const std::array<QString, OutputActionCount> texts{
        tr("Set Output To White"), tr("Set Output To Red"),     tr("Set Output To Green"),  tr("Set Output To Blue"),
        tr("Set Output To Cyan"),  tr("Set Output To Magenta"), tr("Set Output To Yellow"), tr("Show Video")};
    for (size_t index = 0; index < OutputActionCount; ++index) {
        actions.outputs[index]->setText(texts[index]);
        actions.outputs[index]->setStatusTip(texts[index]);
    }
}

// Remembers the support flag even when there are no actions yet, as refreshFromProject reads it
// later. The visibility is applied whichever tool owns the set.
void SpectrelTool::setPlatform(bool spectrelSupported, bool variant)
{
    m_spectrelSupported = spectrelSupported;
    const SpectrelActions &actions = spectrelActions();
    if (!actions.owner)
        return;
    actions.spectrel->setVisible(spectrelSupported);
    actions.outOfGamut->setVisible(!variant);
    actions.overbright->setVisible(!variant);
}

// Edits the stored flag and nothing else. The state machine follows when the change comes back
// through spectrelStateChanged, so a click and a change from elsewhere take the same path.
void SpectrelTool::setSpectrelModeEnabled(bool enabled)
{
    editSpectrelState([enabled](SpectrelState &state) {
        if (state.modeEnabled == enabled)
            return false;
        state.setModeEnabled(enabled);
        return true;
    });
}

void SpectrelTool::setHighlightOutOfGamut(bool on)
{
    // The click has already flipped the check mark. After a commit it agrees with the object;
    // after a failure it has to be taken back from the object.
    if (!editSpectrelState([on](SpectrelState &state) {
            state.highlightOutOfGamut = on;
            return true;
        }))
        resyncSpectrelActions();
}

void SpectrelTool::setHighlightOverbright(bool on)
{
    if (!editSpectrelState([on](SpectrelState &state) {
            state.highlightOverbright = on;
            return true;
        }))
        resyncSpectrelActions();
}

void SpectrelTool::setShowTargetOnDrag(SpectrelState::ShowTargetOnDrag mode)
{
    // The click may have unchecked the action of the current mode, and an unchanged value may
    // bring no change signal: one action is checked again at once.
    if (editSpectrelState([mode](SpectrelState &state) {
            state.showTargetOnDrag = mode;
            return true;
        }))
        checkShowTargetAction(mode);
    else
        resyncSpectrelActions();
}

void SpectrelTool::setTestPattern(TestPatternType type, bool on)
{
    // Show Video means video whichever way its click flipped it, so checking and unchecking it
    // give the same request.
    if (type == TestPatternType(0))
        on = false;
    Archive::runEditTransaction([&] {
        const auto current = committedObject<VideoModeState>(videoModeStateRef);
        if (!current)
            return false;
        // Null when stillImage holds something other than a pattern, such as a stored frame; the
        // request then always counts as a change.
        const auto *pattern = std::get_if<TestPatternType>(&current->stillImage);
        if (pattern && *pattern == type && current->testPatternEnabled == on)
            return false;
        Archive::ObjectPtr object = Archive::editObject(videoModeStateRef);
        auto *state = object.as<VideoModeState>();
        if (!state)
            return false;
        // The pattern is written only when switching on. Going from Red to video leaves Red in
        // stillImage and clears the mode alone.
        if (on)
            state->stillImage = type;
        state->setMode(on);
        return true;
    });
    // The click flipped the action; an unchanged selection and mode bring no refresh of their
    // own, so the actions follow the object now, whether or not the edit committed.
    resyncOutputActions();
}

// Passing no old state makes updateSpectrelActions set both highlights without comparing, which is
// needed when the object did not change but the action did.
void SpectrelTool::resyncSpectrelActions()
{
    // Without the object nothing is highlighted and the drag changes nothing.
    const auto state = committedSpectrelState();
    updateSpectrelActions(nullptr, state ? *state : SpectrelState());
}

void SpectrelTool::resyncOutputActions()
{
    if (const auto state = committedObject<VideoModeState>(videoModeStateRef))
        updateTestPatternActions(*state);
    else
        updateTestPatternActions(VideoModeState());
}

// Fetches the tracker whose presence enterSpectrelMode takes as the sign of a loaded project. If
// refreshFromProject ran first, a stored enabled mode would be met with a warning and not entered.
void SpectrelTool::projectLoaded()
{
    m_videoInputs = committedObject<VideoInputUsageTracker>(videoInputUsageTrackerRef);
    resyncOutputActions();
}

// Passes the stored state as if it had just been created: with no old state, an enabled mode posts
// the enter event, while a disabled one posts nothing and only sets the actions.
void SpectrelTool::refreshFromProject()
{
    if (QAction *action = spectrelAction())
        action->setVisible(m_spectrelSupported);
    if (const auto state = committedSpectrelState())
        onSpectrelStateChanged(nullptr, *state);
}

// Drops this tool's share of the tracker. Until the next projectLoaded, enterSpectrelMode refuses
// to enter.
void SpectrelTool::releaseProject()
{
    m_videoInputs.reset();
}

// Leaves m_spectrelSupported as it is, so refreshFromProject can show the action again.
void SpectrelTool::hideSpectrelAction()
{
    if (QAction *action = spectrelAction())
        action->setVisible(false);
}

// A removed object leaves the actions and the state machine as they were. A created one arrives
// with a null old state and is treated like a freshly loaded one.
void SpectrelTool::spectrelStateChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *newState = change.newObject.as<SpectrelState>();
    if (!newState) {
        logMessage(LogPriorities::Warning, "Spectrel tool: the Spectrel state was removed");
        return;
    }
    onSpectrelStateChanged(change.oldObject.as<SpectrelState>(), *newState);
}

void SpectrelTool::videoModeStateChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *newState = change.newObject.as<VideoModeState>();
    const auto *oldState = change.oldObject.as<VideoModeState>();
    if (!newState || !oldState) {
        // Created or removed: nothing to compare; follow what is there now.
        logMessage(LogPriorities::Debug, "Spectrel tool: video mode state %s", newState ? "created" : "removed");
        if (newState)
            updateTestPatternActions(*newState);
        return;
    }
    // These two fields alone decide which output action is checked, so other changes of the object
    // need no refresh.
    if (newState->stillImage != oldState->stillImage || newState->testPatternEnabled != oldState->testPatternEnabled)
        updateTestPatternActions(*newState);
}

// Selects the video input of the edit preset, then posts the enter event. Without a preset or a
// tracker it logs and posts nothing.
void SpectrelTool::enterSpectrelMode()
{
    const auto preset = committedObject<Preset>(editPresetRef);
    if (!preset || !m_videoInputs) {
        // A preset that was found means the tracker is the missing part, hence the wording for
        // that case.
        logMessage(LogPriorities::Warning, "Spectrel mode not entered: %s",
                   preset ? "no project is loaded" : "the project has no edit preset");
        return;
    }
    // The tracker taken at load may have been replaced by a commit since.
    if (const auto current = committedObject<VideoInputUsageTracker>(videoInputUsageTrackerRef))
        m_videoInputs = current;
    const qint32 slot = m_videoInputs->inputSlot(preset->videoInput);
    // A negative slot means there is no input to select. The selection is then left alone, and the
    // mode is entered all the same.
    if (slot >= 0) {
        if (auto *selection = ZentavoSelectionManager::instance())
            selection->selectVideoInput(Archive::ObjectId(slot), SelectionManager::Clear | SelectionManager::Select);
    }
    if (m_stateMachine)
        m_stateMachine->post(StateMachine::enterSpectrelModeEvent);
}

// Posts events on a change of modeEnabled only: off to on enters, on to off exits, and a changed
// highlight while the mode stays on posts neither. A null old state counts as off.
void SpectrelTool::onSpectrelStateChanged(const SpectrelState *oldState, const SpectrelState &newState)
{
    if (oldState && oldState->modeEnabled && !newState.modeEnabled) {
        if (m_stateMachine)
            m_stateMachine->post(StateMachine::exitSpectrelModeEvent);
    } else if (newState.modeEnabled && (!oldState || !oldState->modeEnabled)) {
        enterSpectrelMode();
    }

    updateSpectrelActions(oldState, newState);
}

// Compares the highlights with the old state, if there is one, and sets those that differ. The
// target actions are set every time, since a click can uncheck the current one while the stored
// value stays the same.
void SpectrelTool::updateSpectrelActions(const SpectrelState *oldState, const SpectrelState &newState)
{
    const SpectrelActions &actions = spectrelActions();
    if (!oldState || oldState->highlightOutOfGamut != newState.highlightOutOfGamut)
        setSpectrelActionChecked(actions.outOfGamut, newState.highlightOutOfGamut);
    if (!oldState || oldState->highlightOverbright != newState.highlightOverbright)
        setSpectrelActionChecked(actions.overbright, newState.highlightOverbright);
    checkShowTargetAction(newState.showTargetOnDrag);
}

// Makes the three target actions exclusive. They are in no action group, so each is set here from
// the one mode.
void SpectrelTool::checkShowTargetAction(SpectrelState::ShowTargetOnDrag mode)
{
    const SpectrelActions &actions = spectrelActions();
    setSpectrelActionChecked(actions.targetOff, mode == SpectrelState::ShowTargetOnDrag::Off);
    setSpectrelActionChecked(actions.targetMomentary, mode == SpectrelState::ShowTargetOnDrag::Momentary);
    setSpectrelActionChecked(actions.targetSticky, mode == SpectrelState::ShowTargetOnDrag::Sticky);
}

// With test patterns off and Red still stored, only Show Video is checked; with them on and Green
// stored, only Green is.
void SpectrelTool::updateTestPatternActions(const VideoModeState &state)
{
    // Off counts as pattern 0, which is "Show Video"; a stored frame checks none.
    const auto *pattern = std::get_if<TestPatternType>(&state.stillImage);
    const bool showsPattern = state.testPatternEnabled;
    // The entries are null when no tool owns the set, and are then skipped.
    for (QAction *output : spectrelActions().outputs) {
        if (!output)
            continue;
        bool checked = false;
        if (!showsPattern)
            checked = patternOf(output) == TestPatternType(0);
        else if (pattern)
            checked = patternOf(output) == *pattern;
        setSpectrelActionChecked(output, checked);
    }
}
