/*
 * Creates the preset tool's shared actions and ties them to the preset editor in both directions.
 * A user's choice of aspect ratio or mask goes through the action groups to the editor, and the
 * editor's change signals bring the checked states back in line. Child states hung into the state
 * machine start and stop recording and the Spectrel mode as their parent states are entered and
 * left. The actions sit in one process-wide table read by static accessors, so a panel needs no
 * pointer to the tool. The constructor fills that table before connecting or translating, because
 * both look actions up by index.
 */
#include "appengine/tools/PresetTool.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/PresetEditor.h"

#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QPointer>
#include <QState>

#include <array>

namespace {

// The values index the table in actions() and ActionCount gives its size, so it has to stay last.
// A new entry must be created in the constructor before retranslate runs, which uses the looked-up
// pointer without a null test.
enum ActionIndex {
    ResetViewport,
    SnapToCanvas,
    SnapToInput,
    FreeAspect,
    FourByThree,
    SixteenByNine,
    ColourMask,
    PositionMask,
    VideoMask,
    SpectrelMask,
    ActionCount
};

std::array<QPointer<QAction>, ActionCount> &actions()
{
    // A QPointer turns null by itself when the tool deletes its child actions, so the accessors
    // then return null and not a dangling pointer. The table is shared by the whole process; a
    // second tool would overwrite its slots.
    static std::array<QPointer<QAction>, ActionCount> held;
    return held;
}

QAction *action(ActionIndex index)
{
    return actions()[size_t(index)].data();
}

QString toolText(const char *text)
{
    // The fixed context has to match the one in the translation files; a text that isn't found
    // there comes back unchanged.
    return QCoreApplication::translate("PresetTool", text);
}

// Sets the checked state without the action's signals; the previous blocking state comes back.
void setCheckedQuietly(QAction *action, bool checked)
{
    const bool blocked = action->blockSignals(true);
    action->setChecked(checked);
    action->blockSignals(blocked);
}

} // namespace

PresetTool::PresetTool(PresetEditor *presetEditor, StateMachine *stateMachine, QObject *parent)
    : QObject(parent),
      m_presetEditor(presetEditor),
      m_stateMachine(stateMachine),
      m_aspectGroup(new QActionGroup(this)),
      m_maskGroup(new QActionGroup(this))
{
    // The tool is the parent and so the owner; the table merely refers to the action. An empty
    // icon list leaves the action without an icon, as for the aspect choices.
    auto make = [this](ActionIndex index, const QStringList &icons) {
        auto *created = new QAction(this);
        if (!icons.isEmpty())
            created->setIcon(iconFromFiles(icons));
        actions()[size_t(index)] = created;
        return created;
    };
    QAction *reset = make(ResetViewport, {QStringLiteral(":/icons/reset_to_defaults_16x16.png")});
    reset->setEnabled(false);
    make(SnapToCanvas, {QStringLiteral(":/icons/scaler_reset_to_canvas_16x16.png")});
    QAction *toInput = make(SnapToInput, {QStringLiteral(":/icons/scaler_reset_to_input_16x16.png")});
    toInput->setEnabled(false);

    m_aspectGroup->setExclusive(true);
    for (ActionIndex index : {FreeAspect, FourByThree, SixteenByNine}) {
        QAction *aspect = make(index, {});
        aspect->setCheckable(true);
        m_aspectGroup->addAction(aspect);
    }
    // An exclusive group doesn't check anything by itself, so the starting choice is set here.
    action(FreeAspect)->setChecked(true);

    // The masks are independent bits, so several can be on at once; the group serves to bring
    // their triggered signals together in one connection.
    m_maskGroup->setExclusive(false);
    const struct
    {
        ActionIndex index;
        const char *small;
        const char *large;
        int kind;
        Qt::Key key;
    } masks[] = {
        {ColourMask, ":/icons/preset_colour_16x16.png", ":/icons/preset_colour_22x22.png", Preset::Colour, Qt::Key_C},
        {PositionMask, ":/icons/preset_position_16x16.png", ":/icons/preset_position_22x22.png", Preset::Position,
         Qt::Key_P},
        {VideoMask, ":/icons/preset_video_17x16.png", ":/icons/preset_video_23x22.png", Preset::VideoInput, Qt::Key_V},
        {SpectrelMask, ":/icons/spectrel_16x16.png", ":/icons/spectrel_23x22.png", Preset::SpectrelColourSpace,
         Qt::Key_D},
    };
    for (const auto &mask : masks) {
        QAction *toggle = make(mask.index, {QString::fromLatin1(mask.small), QString::fromLatin1(mask.large)});
        toggle->setCheckable(true);
        toggle->setChecked(true);
        // Hidden until startRecording shows it. Qt also disables the shortcut of a hidden action,
        // so the plain letters C, P, V and D don't trigger the masks outside a recording.
        toggle->setVisible(false);
        // The kind travels with the action: maskToggled and synchroniseMasks read it back as the
        // bit to change or to test.
        toggle->setData(mask.kind);
        toggle->setShortcut(QKeySequence(mask.key));
        m_maskGroup->addAction(toggle);
    }

    if (m_presetEditor) {
        connect(reset, &QAction::triggered, m_presetEditor, &PresetEditor::resetViewport);
        connect(action(SnapToCanvas), &QAction::triggered, m_presetEditor, &PresetEditor::snapActiveAreaToCanvas);
        connect(toInput, &QAction::triggered, m_presetEditor, &PresetEditor::snapActiveAreaToInput);
        // The group emits triggered when the user picks an action, not on setChecked, so
        // synchroniseAspect doesn't lead back here and write the lock a second time.
        connect(m_aspectGroup, &QActionGroup::triggered, this, [this](QAction *chosen) {
            const AspectRatioLock lock = chosen == action(FourByThree) ? AspectRatioLock::FourByThree
                : chosen == action(SixteenByNine)                      ? AspectRatioLock::SixteenByNine
                                                                       : AspectRatioLock::Free;
            m_presetEditor->setAspectRatioLock(lock);
        });
        connect(m_maskGroup, &QActionGroup::triggered, this, &PresetTool::maskToggled);
    }

    // The states are followed through observer children (every leaf of the machine is parallel).
    if (m_stateMachine && m_presetEditor) {
        if (QState *spectrel = m_stateMachine->spectrelModeState()) {
            // The machine's state owns the observer. Qt drops the connections when the receiving
            // object is destroyed, even if the state lives on.
            auto *observer = new QState(spectrel);
            connect(observer, &QState::entered, m_presetEditor, &PresetEditor::enterSpectrelMode);
            connect(observer, &QState::exited, m_presetEditor, &PresetEditor::exitSpectrelMode);
        }
        if (QState *record = m_stateMachine->recordPresetState()) {
            auto *observer = new QState(record);
            connect(observer, &QState::entered, this, &PresetTool::startRecording);
            connect(observer, &QState::exited, this, &PresetTool::stopRecording);
        }
    }
    if (m_presetEditor) {
        connect(m_presetEditor, &PresetEditor::kindMaskChanged, this, &PresetTool::synchroniseMasks);
        connect(m_presetEditor, &PresetEditor::aspectRatioLockChanged, this, &PresetTool::synchroniseAspect);
    }
    // Comes last, since it writes to all ten actions and needs them created.
    retranslate();
}

PresetTool::~PresetTool() = default;

QAction *PresetTool::resetViewportAction()
{
    return action(ResetViewport);
}
QAction *PresetTool::snapToCanvasAction()
{
    return action(SnapToCanvas);
}
QAction *PresetTool::snapToInputAction()
{
    return action(SnapToInput);
}
QAction *PresetTool::freeAspectAction()
{
    return action(FreeAspect);
}
QAction *PresetTool::fourByThreeAction()
{
    return action(FourByThree);
}
QAction *PresetTool::sixteenByNineAction()
{
    return action(SixteenByNine);
}
QAction *PresetTool::colourMaskAction()
{
    return action(ColourMask);
}
QAction *PresetTool::positionMaskAction()
{
    return action(PositionMask);
}
QAction *PresetTool::videoMaskAction()
{
    return action(VideoMask);
}
QAction *PresetTool::spectrelMaskAction()
{
    return action(SpectrelMask);
}

void PresetTool::retranslate()
{
    // The status tip repeats the tool tip and is set for the viewport and snap actions alone. The
    // two ratios are plain literals because they read the same in any language.
    auto set = [](ActionIndex index, const QString &text, const QString &tip, bool statusTip) {
        QAction *a = action(index);
        a->setText(text);
        a->setToolTip(tip);
        if (statusTip)
            a->setStatusTip(tip);
    };
    set(ResetViewport, toolText("Reset Viewport"), toolText("Set the viewport to the resolution of the current input"),
        true);
    set(SnapToCanvas, toolText("Snap To Canvas"), toolText("Set the active area to the canvas dimensions"), true);
    set(SnapToInput, toolText("Snap To Input"), toolText("Set the active area to the resolution of the current input"),
        true);
    set(FreeAspect, toolText("Free"), toolText("Free"), false);
    set(FourByThree, QStringLiteral("4:3"), QStringLiteral("4:3"), false);
    set(SixteenByNine, QStringLiteral("16:9"), QStringLiteral("16:9"), false);
    set(ColourMask, toolText("Toggle Colour Mask"), toolText("Toggle Colour Mask"), false);
    set(PositionMask, toolText("Toggle Position Mask"), toolText("Toggle Position Mask"), false);
    set(VideoMask, toolText("Toggle Video Mask"), toolText("Toggle Video Mask"), false);
    set(SpectrelMask, toolText("Toggle Spectrel Mask"), toolText("Toggle Spectrel Mask"), false);
}

void PresetTool::setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition)
{
    m_definition = std::move(definition);
    // Hides the mask at once if the feature goes away during a recording. A definition that brings
    // the feature doesn't show the mask here; the next startRecording does.
    if (!hasSpectrel())
        action(SpectrelMask)->setVisible(false);
}

bool PresetTool::hasSpectrel() const
{
    return m_definition && (m_definition->features & PresetEditor::SpectrelFeature) != 0;
}

void PresetTool::startRecording()
{
    // Runs when the observer state is entered. The editor is used without a test because the
    // constructor makes this connection only when there is one.
    for (ActionIndex index : {ColourMask, PositionMask, VideoMask})
        action(index)->setVisible(true);
    if (hasSpectrel())
        action(SpectrelMask)->setVisible(true);
    m_presetEditor->startRecording();
}

void PresetTool::stopRecording()
{
    for (ActionIndex index : {ColourMask, PositionMask, VideoMask})
        action(index)->setVisible(false);
    // Nothing is left to hide without the feature: either startRecording didn't show this mask, or
    // setPlatformDefinition has hidden it since.
    if (hasSpectrel())
        action(SpectrelMask)->setVisible(false);
    m_presetEditor->stopRecording();
}

void PresetTool::maskToggled(QAction *toggled)
{
    // Changes the bits of the toggled kind and keeps the others. With kinds 7 and an action
    // holding bit 2, unchecking gives 0 | 5 = 5, and checking it again gives 2 | 5 = 7. Qt flips
    // the checked state before it emits triggered, so isChecked already tells the new state.
    const auto bits = PresetEditor::Kinds::Int(toggled->data().toUInt());
    const auto kinds = PresetEditor::Kinds::Int(m_presetEditor->kinds());
    m_presetEditor->setKinds(PresetEditor::Kinds((toggled->isChecked() ? bits : 0) | (kinds & ~bits)));
}

void PresetTool::synchroniseMasks()
{
    const bool blocked = m_maskGroup->blockSignals(true);
    // The editor's bits decide: with kinds 5, an action holding 4 is checked and one holding 2 is
    // not. setChecked doesn't emit triggered, so maskToggled isn't called and nothing is written
    // back to the editor.
    const auto kinds = PresetEditor::Kinds::Int(m_presetEditor->kinds());
    for (QAction *mask : m_maskGroup->actions())
        mask->setChecked((mask->data().toUInt() & kinds) != 0);
    m_maskGroup->blockSignals(blocked);
}

void PresetTool::synchroniseAspect()
{
    const AspectRatioLock lock = m_presetEditor->aspectRatioLock();
    if (lock == AspectRatioLock::KeepReference) {
        // None checked: the exclusive group must let go of its checked action first.
        m_aspectGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        for (ActionIndex index : {FreeAspect, FourByThree, SixteenByNine})
            setCheckedQuietly(action(index), false);
        m_aspectGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        return;
    }
    // KeepReference has returned above and must not get here, where it would turn into FreeAspect.
    // The same fallback would catch a newly added lock value until it gets a case of its own.
    const ActionIndex checked = lock == AspectRatioLock::FourByThree ? FourByThree
        : lock == AspectRatioLock::SixteenByNine                     ? SixteenByNine
                                                                     : FreeAspect;
    setCheckedQuietly(action(checked), true);
}

void PresetTool::handleSelectionChange()
{
    const ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
    // The editor gets one array and its selected ids at a time, so with fixtures and groups both
    // selected the groups are left out. A missing selection manager counts as an empty selection:
    // -1 with an empty set.
    if (selection && selection->isSelected(FIXTURE_ARRAY_ID, SelectionManager::AnyObject))
        m_presetEditor->setSelection(FIXTURE_ARRAY_ID, selection->selection(FIXTURE_ARRAY_ID));
    else if (selection && selection->isSelected(GROUP_ARRAY_ID, SelectionManager::AnyObject))
        m_presetEditor->setSelection(GROUP_ARRAY_ID, selection->selection(GROUP_ARRAY_ID));
    else
        m_presetEditor->setSelection(-1, Bitvector());
}
