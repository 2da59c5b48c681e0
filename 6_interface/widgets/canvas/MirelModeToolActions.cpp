// The Mirel mode's shared actions, their check states, the selection modes and the writers of the
// items' archived flags.

#include "widgets/canvas/MirelModeTool.h"

#include "appengine/actions/ActionManager.h"
#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/EditTransaction.h"
#include "models/ClipboardHelper.h"
#include "vortan_widgets/WidgetHelpers.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>

#include <algorithm>
#include <array>
#include <set>
#include <type_traits>

// Creates the mode's shared actions and turns their triggers into edits of the archive. The static
// pointers below are null until createActions fills them, and retranslateActions and
// syncActionsWithModeData dereference them, so createActions has to run first. A selection action
// goes through applySelectionMode, which stores the mode in the archived MirelModeData and leaves
// the tool's own selectionMode member alone. The item setters all hand an editor to editItems,
// which runs it per fixture inside one transaction and commits only if a flag really changed.
// MirelListedIds gives most of those editors a fast test of whether a record is listed.
QAction *MirelModeTool::fineControlsAction = nullptr;
QAction *MirelModeTool::hideAdjustmentsAction = nullptr;
QAction *MirelModeTool::horizontalSeamsAction = nullptr;
QAction *MirelModeTool::verticalSeamsAction = nullptr;
QAction *MirelModeTool::allSeamsAction = nullptr;
QAction *MirelModeTool::allEdgeSeamsAction = nullptr;
QAction *MirelModeTool::horizontalEdgeSeamsAction = nullptr;
QAction *MirelModeTool::verticalEdgeSeamsAction = nullptr;
QAction *MirelModeTool::modulesAction = nullptr;
QAction *MirelModeTool::panelsAction = nullptr;
QAction *MirelModeTool::whiteAction = nullptr;
QAction *MirelModeTool::redAction = nullptr;
QAction *MirelModeTool::greenAction = nullptr;
QAction *MirelModeTool::blueAction = nullptr;
QAction *MirelModeTool::cyanAction = nullptr;
QAction *MirelModeTool::magentaAction = nullptr;
QAction *MirelModeTool::yellowAction = nullptr;
QAction *MirelModeTool::seamCorrectionAction = nullptr;
QAction *MirelModeTool::moduleCorrectionAction = nullptr;
QAction *MirelModeTool::resetSeamsAction = nullptr;
QAction *MirelModeTool::resetModulesAction = nullptr;
QActionGroup *MirelModeTool::selectionActionGroup = nullptr;
QActionGroup *MirelModeTool::colourActionGroup = nullptr;

namespace {

// HiDpi icons are built by iconFromFiles and Plain ones by QIcon directly from the one path; None
// leaves the action without an icon, so its entry may carry a null path.
enum class MirelIconKind { None, HiDpi, Plain };

struct MirelActionEntry
{
    // Address of the static pointer that receives the new action, so one loop can fill all of them
    // from the table.
    QAction **action;
    const char *icon;
    MirelIconKind iconKind;
    // Left empty for an action without a key; createActions then sets no shortcut at all.
    QKeySequence shortcut;
};

// The three flags of one item record.
// The item ids listed for one fixture as one bit per item the fixture may have: its seams, its
// modules and its panel item are numbered in ranges of their own (MirelItems), so a selection of
// every seam of 2,200 fixtures is marked and looked up without sorting or searching. An id outside
// the fixture's ranges belongs to no record of it and is not kept.
class MirelListedIds
{
public:
    // The fixture index is widened to 64 bits before it is multiplied, so the range starts cannot
    // overflow however large the index is. The ids may come in any order and may repeat, since
    // marking a bit twice changes nothing.
    MirelListedIds(quint32 fixtureId, const std::vector<qint32> &ids)
        : m_firstSeam(qint64(fixtureId) * MirelItems::MaxSeams),
          m_firstModule(MirelItems::FirstModuleId + qint64(fixtureId) * MirelItems::MaxModules),
          m_panel(MirelItems::FirstPanelId + qint64(fixtureId))
    {
        // The bits of one word are gathered in a register while the ids stay within it (a
        // selection lists a fixture's items mostly in order), so that the marking does not wait
        // on its own last store for each of the wall's million seams.
        quint64 *word = nullptr;
        quint64 bits = 0;
        // Collects bits for one word and stores them only when the target word changes. With seam
        // offsets 3, 5 and 70, the first two gather 8 | 32 = 40 for word 0; offset 70 stores that
        // and starts word 1 with bit 6, which is 64. Stores are ORed in, so returning to an
        // earlier word keeps its bits.
        const auto mark = [&](quint64 *target, quint64 bit) {
            if (target != word) {
                if (word)
                    *word |= bits;
                word = target;
                bits = 0;
            }
            bits |= bit;
        };
        for (const qint32 id : ids) {
            // The conversion to unsigned makes one comparison check both ends of the range: an id
            // just below the first seam gives -1, which wraps to the largest 64-bit value and
            // fails the test like an id that is too high.
            if (const quint64 seam = quint64(id - m_firstSeam); seam < quint64(MirelItems::MaxSeams)) {
                mark(&m_seams[seam / 64], quint64(1) << (seam % 64));
                m_anySeam = true;
            } else if (const quint64 module = quint64(id - m_firstModule); module < quint64(MirelItems::MaxModules)) {
                mark(&m_modules[module / 64], quint64(1) << (module % 64));
                m_anyModule = true;
            } else if (id == m_panel) {
                m_panelListed = true;
            }
        }
        // The last word gathered has not been stored by mark, which stores only on a change of
        // word. The pointer is still null when no seam or module id was in range.
        if (word)
            *word |= bits;
    }
    // Whether any seam or module is listed: a selection of one kind skips the other's records.
    bool anySeam() const { return m_anySeam; }
    bool anyModule() const { return m_anyModule; }
    // One subtraction and compare per range: Select All asks this for every seam of the wall.
    bool count(qint32 id) const
    {
        // Uses the same range arithmetic as the constructor; the two must stay in step, or the
        // lookup would read a different bit from the one marked.
        if (const quint64 seam = quint64(id - m_firstSeam); seam < quint64(MirelItems::MaxSeams))
            return (m_seams[seam / 64] >> (seam % 64)) & 1;
        if (const quint64 module = quint64(id - m_firstModule); module < quint64(MirelItems::MaxModules))
            return (m_modules[module / 64] >> (module % 64)) & 1;
        return id == m_panel && m_panelListed;
    }

private:
    qint64 m_firstSeam;
    qint64 m_firstModule;
    qint64 m_panel;
    // Both range sizes must be multiples of 64: the division truncates, so a remainder would leave
    // the last ids of the range without a word.
    std::array<quint64, MirelItems::MaxSeams / 64> m_seams{};
    std::array<quint64, MirelItems::MaxModules / 64> m_modules{};
    bool m_anySeam = false;
    bool m_anyModule = false;
    bool m_panelListed = false;
};

// The return value tells a real change from a repeated value. It travels up through the editors to
// editItems, where a run without any change is not committed.
template<typename Record> bool writeMirelFlag(Record &record, bool Record::*flag, bool value)
{
    if (record.*flag == value)
        return false;
    record.*flag = value;
    return true;
}

// Writes the flag on the listed records; true when one changed.
template<typename Record>
bool writeListedMirelFlags(std::vector<Record> &records, const MirelListedIds &listed, bool Record::*flag, bool value)
{
    // The record type picks which kind has to be listed, so a list of modules alone skips the scan
    // of the seams and the other way round. The panel item is a single record outside these
    // vectors and goes through writePanelMirelFlag.
    if (!(std::is_same_v<Record, MirelSeam> ? listed.anySeam() : listed.anyModule()))
        return false;
    bool changed = false;
    for (Record &record : records) {
        // The id test comes first so that a record that is not listed is never written. The loop
        // does not stop at the first change, because every listed record needs the value.
        if (listed.count(record.id) && writeMirelFlag(record, flag, value))
            changed = true;
    }
    return changed;
}

// The panel item takes a pointer to a MirelModule flag, the same as the entries of the modules
// vector, so callers pass one member pointer to both writers.
bool writePanelMirelFlag(MirelItems &items, const MirelListedIds &listed, bool MirelModule::*flag, bool value)
{
    return listed.count(items.panelItem.id) && writeMirelFlag(items.panelItem, flag, value);
}

// The edit that writes one flag of the listed seams.
auto seamFlagEdit(bool MirelSeam::*flag, bool value)
{
    // Flag and value are captured by copy because the closure is returned and runs after this
    // function has ended.
    return [flag, value](quint32 fixtureId, MirelItems &items, const std::vector<qint32> &ids) {
        const MirelListedIds listed(fixtureId, ids);
        return writeListedMirelFlags(items.seams, listed, flag, value);
    };
}

} // namespace

QString MirelModeTool::adjustmentPrompt()
{
    // Translated on each call rather than kept, so the text follows a change of language.
    return tr("Press +/- to make adjustments, or use mouse wheel. Hold Ctrl to toggle fine control.");
}

// Each action and group is a child of the tool and is deleted with it. The steps depend on their
// order: the table fills the static pointers and shortcuts first, and the connections, texts and
// groups then use them.
void MirelModeTool::createActions()
{
    const std::vector<MirelActionEntry> entries{
        {&fineControlsAction, nullptr, MirelIconKind::None, {}},
        {&hideAdjustmentsAction, nullptr, MirelIconKind::None, {}},
        {&horizontalSeamsAction, ":/icons/mirel_horizontal_seams_32x32.png", MirelIconKind::HiDpi, Qt::Key_F2},
        {&verticalSeamsAction, ":/icons/mirel_vertical_seams_32x32.png", MirelIconKind::HiDpi, Qt::Key_F3},
        {&allSeamsAction, ":/icons/mirel_all_seams_32x32.png", MirelIconKind::HiDpi, Qt::Key_F1},
        {&allEdgeSeamsAction, ":/icons/mirel_all_panel_seams_32x32.png", MirelIconKind::HiDpi, Qt::Key_F4},
        {&horizontalEdgeSeamsAction, ":/icons/mirel_horizontal_panel_seams_32x32.png", MirelIconKind::HiDpi,
         Qt::Key_F5},
        {&verticalEdgeSeamsAction, ":/icons/mirel_vertical_panel_seams_32x32.png", MirelIconKind::HiDpi, Qt::Key_F6},
        {&modulesAction, ":/icons/mirel_module_32x32.png", MirelIconKind::HiDpi, Qt::Key_F7},
        {&panelsAction, ":/icons/mirel_panel_32x32.png", MirelIconKind::HiDpi, Qt::Key_F8},
        {&whiteAction, ":/icons/output_white_32x32.png", MirelIconKind::HiDpi, Qt::Key_A},
        {&redAction, ":/icons/output_red_32x32.png", MirelIconKind::HiDpi, Qt::Key_S},
        {&greenAction, ":/icons/output_green_32x32.png", MirelIconKind::HiDpi, Qt::Key_D},
        {&blueAction, ":/icons/output_blue_32x32.png", MirelIconKind::HiDpi, Qt::Key_F},
        {&cyanAction, ":/icons/output_cyan_32x32.png", MirelIconKind::HiDpi, Qt::Key_G},
        {&magentaAction, ":/icons/output_magenta_32x32.png", MirelIconKind::HiDpi, Qt::Key_H},
        {&yellowAction, ":/icons/output_yellow_32x32.png", MirelIconKind::HiDpi, Qt::Key_J},
        {&seamCorrectionAction, ":/icons/32x32/mirel_enable_seam_correction.png", MirelIconKind::Plain, {}},
        {&moduleCorrectionAction, ":/icons/32x32/mirel_enable_module_cms.png", MirelIconKind::Plain, {}},
        {&resetSeamsAction, ":/icons/32x32/mirel_reset_seams.png", MirelIconKind::Plain, {}},
        {&resetModulesAction, ":/icons/32x32/mirel_reset_modules.png", MirelIconKind::Plain, {}},
    };
    for (const MirelActionEntry &entry : entries) {
        auto *action = new QAction(this);
        if (entry.iconKind == MirelIconKind::HiDpi)
            action->setIcon(iconFromFiles({QString::fromLatin1(entry.icon)}));
        else if (entry.iconKind == MirelIconKind::Plain)
            action->setIcon(QIcon(QString::fromLatin1(entry.icon)));
        if (!entry.shortcut.isEmpty())
            action->setShortcut(entry.shortcut);
        *entry.action = action;
    }
    // Nothing can be reset until something is selected, so both start disabled.
    for (QAction *action : {resetSeamsAction, resetModulesAction})
        action->setEnabled(false);
    // The two reset actions are left out: they are one-time commands with no state to show.
    for (QAction *action : {fineControlsAction, hideAdjustmentsAction, horizontalSeamsAction, verticalSeamsAction,
                            allSeamsAction, allEdgeSeamsAction, horizontalEdgeSeamsAction, verticalEdgeSeamsAction,
                            modulesAction, panelsAction, whiteAction, redAction, greenAction, blueAction, cyanAction,
                            magentaAction, yellowAction, seamCorrectionAction, moduleCorrectionAction}) {
        action->setCheckable(true);
    }

    // The on/off settings listen to toggled, which also fires when setChecked changes the state
    // from code, for example in syncActionsWithModeData. The selection and colour actions listen
    // to triggered, which setChecked does not emit, so updating their check marks from code does
    // not run their slots.
    connect(fineControlsAction, &QAction::toggled, this, &MirelModeTool::toggleMirelFineControls);
    connect(hideAdjustmentsAction, &QAction::toggled, this, &MirelModeTool::enableHideAdjustments);
    connect(horizontalSeamsAction, &QAction::triggered, this, &MirelModeTool::selectHorizontalSeams);
    connect(verticalSeamsAction, &QAction::triggered, this, &MirelModeTool::selectVerticalSeams);
    connect(allSeamsAction, &QAction::triggered, this, &MirelModeTool::selectAllSeams);
    connect(allEdgeSeamsAction, &QAction::triggered, this, &MirelModeTool::selectAllEdgeSeams);
    connect(horizontalEdgeSeamsAction, &QAction::triggered, this, &MirelModeTool::selectHorizontalEdgeSeams);
    connect(verticalEdgeSeamsAction, &QAction::triggered, this, &MirelModeTool::selectVerticalEdgeSeams);
    connect(modulesAction, &QAction::triggered, this, &MirelModeTool::selectModules);
    connect(panelsAction, &QAction::triggered, this, &MirelModeTool::selectPanels);
    connect(whiteAction, &QAction::triggered, this, &MirelModeTool::setWhite);
    connect(redAction, &QAction::triggered, this, &MirelModeTool::setRed);
    connect(greenAction, &QAction::triggered, this, &MirelModeTool::setGreen);
    connect(blueAction, &QAction::triggered, this, &MirelModeTool::setBlue);
    connect(cyanAction, &QAction::triggered, this, &MirelModeTool::setCyan);
    connect(magentaAction, &QAction::triggered, this, &MirelModeTool::setMagenta);
    connect(yellowAction, &QAction::triggered, this, &MirelModeTool::setYellow);
    connect(seamCorrectionAction, &QAction::toggled, this, &MirelModeTool::enableSeamCorrection);
    connect(moduleCorrectionAction, &QAction::toggled, this, &MirelModeTool::enableModuleCMS);
    connect(resetSeamsAction, &QAction::triggered, this, &MirelModeTool::resetSeams);
    connect(resetModulesAction, &QAction::triggered, this, &MirelModeTool::resetModules);

    // Has to follow the loop that sets the shortcuts, because the tool tips are built from them.
    retranslateActions();

    // A QActionGroup is exclusive by default, so checking one selection mode unchecks the previous
    // one. The colours get a group of their own so that a colour and a mode can be checked
    // together.
    selectionActionGroup = new QActionGroup(this);
    for (QAction *action : {horizontalSeamsAction, verticalSeamsAction, allSeamsAction, allEdgeSeamsAction,
                            horizontalEdgeSeamsAction, verticalEdgeSeamsAction, modulesAction, panelsAction}) {
        selectionActionGroup->addAction(action);
    }
    colourActionGroup = new QActionGroup(this);
    for (QAction *action : {whiteAction, redAction, greenAction, blueAction, cyanAction, magentaAction, yellowAction})
        colourActionGroup->addAction(action);
}

// Only texts are replaced here; shortcuts, check states and connections survive, so it can run
// again after each change of language.
void MirelModeTool::retranslateActions()
{
    const auto texts = [](QAction *action, const QString &text, const QString &toolTip, const QString &statusTip) {
        action->setText(text);
        action->setToolTip(toolTip);
        action->setStatusTip(statusTip);
    };
    texts(fineControlsAction, tr("Fine Controls"), tr("Toggle fine controls when making adjustments"),
          tr("Toggle fine controls when making adjustments"));
    texts(hideAdjustmentsAction, tr("Hide Selection When Making Adjustments"),
          tr("Hide Selection When Making Adjustments"), tr("Hide Selection When Making Adjustments"));
    // For these actions one text serves as label, status tip and tool tip, with the shortcut
    // passed along for the tool tip.
    const std::vector<std::pair<QAction *, QString>> shortcutActions{
        {horizontalSeamsAction, tr("Select Horizontal Seams Only")},
        {verticalSeamsAction, tr("Select Vertical Seams Only")},
        {allSeamsAction, tr("Select Horizontal And Vertical Seams")},
        {allEdgeSeamsAction, tr("Select Seams On Panel Edges")},
        {horizontalEdgeSeamsAction, tr("Select Horizontal Seams On Panel Edges")},
        {verticalEdgeSeamsAction, tr("Select Vertical Seams On Panel Edges")},
        {modulesAction, tr("Select Modules")},
        {panelsAction, tr("Select Panels")},
        {whiteAction, tr("Set Panels To White")},
        {redAction, tr("Set Panels To Red")},
        {greenAction, tr("Set Panels To Green")},
        {blueAction, tr("Set Panels To Blue")},
        {cyanAction, tr("Set Panels To Cyan")},
        {magentaAction, tr("Set Panels To Magenta")},
        {yellowAction, tr("Set Panels To Yellow")},
    };
    for (const auto &[action, text] : shortcutActions) {
        action->setText(text);
        action->setStatusTip(text);
        setActionToolTip(action, action->shortcut(), text);
    }
    texts(seamCorrectionAction, tr("Enable Seam Brightness Correction"),
          tr("Apply user-configured brightness adjustments to the edge of each LED module to correct for "
             "mechanical alignment tolerances."),
          tr("Enable Seam Correction"));
    texts(moduleCorrectionAction, tr("Enable Module Colour Correction"),
          tr("Apply user-configured adjustments to the colours displayed by each LED module."),
          tr("Enable Module Correction"));
    texts(resetSeamsAction, tr("Reset Selected Seams"), tr("Reset Selected Seams"), tr("Reset Selected Seams"));
    texts(resetModulesAction, tr("Reset Selected Modules"), tr("Reset Selected Modules"), tr("Reset Selected Modules"));
}

// Carries archived settings to the check marks. Without newData there is nothing to show and the
// actions keep their state.
void MirelModeTool::syncActionsWithModeData(const MirelModeData *oldData, const MirelModeData *newData)
{
    if (!newData)
        return;
    const std::vector<std::pair<QAction *, bool MirelModeData::*>> flags{
        {seamCorrectionAction, &MirelModeData::seamCorrectionEnabled},
        {moduleCorrectionAction, &MirelModeData::moduleCmsEnabled},
        {hideAdjustmentsAction, &MirelModeData::hideAdjustments},
        {fineControlsAction, &MirelModeData::fineControls},
    };
    for (const auto &[action, flag] : flags) {
        // Without oldData all four flags are applied; later only those that differ. If only
        // fineControls went from true to false, just fineControlsAction is unchecked, and its
        // toggled signal runs toggleMirelFineControls.
        if (!oldData || oldData->*flag != newData->*flag)
            action->setChecked(newData->*flag);
    }
}

// Stores the mode as a bit set in the archived settings. Choosing the mode that is already stored
// returns before the commit, so it makes no new change.
void MirelModeTool::applySelectionMode(int mode)
{
    try {
        Archive::EditTransaction transaction;
        auto *data = Archive::editObject(mirelModeDataRef).as<MirelModeData>();
        if (!data || data->selectionMask == mode)
            return;
        data->selectionMask = mode;
        transaction.commit();
    } catch (const Archive::archive_exception &) {
        // The mode stays as stored.
    }
}

void MirelModeTool::selectHorizontalSeams()
{
    applySelectionMode(HorizontalSeams);
}

void MirelModeTool::selectVerticalSeams()
{
    applySelectionMode(VerticalSeams);
}

void MirelModeTool::selectAllSeams()
{
    // 60 is 4 + 8 + 16 + 32, so all four seam bits are set and seamInMode accepts every seam.
    applySelectionMode(AllSeams);
}

void MirelModeTool::selectAllEdgeSeams()
{
    // 48 is 16 + 32. Without the bits 4 and 8, seamInMode accepts a seam only if it lies on a
    // panel edge.
    applySelectionMode(EdgeSeams);
}

void MirelModeTool::selectHorizontalEdgeSeams()
{
    applySelectionMode(HorizontalEdgeSeams);
}

void MirelModeTool::selectVerticalEdgeSeams()
{
    applySelectionMode(VerticalEdgeSeams);
}

void MirelModeTool::selectModules()
{
    applySelectionMode(Modules);
}

void MirelModeTool::selectPanels()
{
    applySelectionMode(Panels);
}

void MirelModeTool::selectLDMMode() { }

// Takes the number of selected modules. Actions 3 and 5 need exactly one, while 4 and 6 accept
// several but need module correction switched on; 4 also needs Mirel data on the clipboard. With
// three modules and correction on, 3 and 5 are disabled, 6 is enabled and 4 depends on the
// clipboard.
void MirelModeTool::setCopyActionsState(size_t modules)
{
    ActionManager *manager = ActionManager::instance();
    if (!manager)
        return;
    // The pointer is null until createActions has run; that counts as correction being off.
    const bool moduleCorrection = moduleCorrectionAction && moduleCorrectionAction->isChecked();
    const auto enable = [manager](int id, bool enabled) {
        // An id the manager has no action for is skipped.
        if (QAction *action = manager->action(id))
            action->setEnabled(enabled);
    };
    enable(3, modules == 1);
    enable(5, modules == 1);
    enable(4, modules > 0 && moduleCorrection && ClipboardHelper::hasMirelData());
    enable(6, modules > 0 && moduleCorrection);
}

// The shared frame of the item setters. All fixtures of a call share one transaction, so their
// changes are stored together or not at all.
void MirelModeTool::editItems(const FixtureToMirelMap &itemIds, const ItemsEdit &edit)
{
    try {
        Archive::EditTransaction transaction;
        bool changed = false;
        for (const auto &[fixtureId, ids] : itemIds) {
            // Looks the object up for reading first, so that a fixture without items is passed
            // over before anything is opened for editing.
            if (!Archive::getObject(MIREL_ITEMS_ARRAY_ID, fixtureId).as<MirelItems>())
                continue;
            auto *items = Archive::editObject(MIREL_ITEMS_ARRAY_ID, fixtureId).as<MirelItems>();
            // The editor runs for each fixture even after an earlier one reported a change;
            // testing changed first would skip the remaining fixtures.
            if (items && edit(fixtureId, *items, ids))
                changed = true;
        }
        if (changed)
            transaction.commit();
    } catch (const Archive::archive_exception &) {
        // The whole edit is dropped.
    }
}

// Besides writing the flag, reports which seam orientations are selected. These are gathered over
// all seams of the fixtures in itemIds, not just the listed ids, so a seam selected earlier in
// such a fixture still counts.
void MirelModeTool::setItemsSelected(const FixtureToMirelMap &itemIds, bool state)
{
    if (itemIds.empty())
        return;
    bool verticalSelected = false;
    bool horizontalSelected = false;
    editItems(itemIds, [&](quint32 fixtureId, MirelItems &items, const std::vector<qint32> &ids) {
        const MirelListedIds listed(fixtureId, ids);
        bool changed = false;
        // One pass over the seams writes the flags and gathers the orientations selected (in
        // locals: the compiler keeps them in registers over the 2,200 fixtures' seams).
        bool vertical = false;
        bool horizontal = false;
        if (listed.anySeam()) {
            for (MirelSeam &seam : items.seams) {
                // The flag is compared before the bit lookup, which spares the lookup for seams
                // that already have the wanted state.
                if (seam.selected != state && listed.count(seam.id)) {
                    seam.selected = state;
                    changed = true;
                }
                // Read after the write above, so it reflects the new state: deselecting a
                // fixture's only selected vertical seam leaves vertical false.
                vertical |= seam.selected && seam.vertical;
                horizontal |= seam.selected && !seam.vertical;
            }
        } else {
            // No seam is listed, so none is written, but the orientations are still needed;
            // without this pass, selecting a module would report that no seams are selected.
            for (const MirelSeam &seam : items.seams) {
                vertical |= seam.selected && seam.vertical;
                horizontal |= seam.selected && !seam.vertical;
            }
        }
        verticalSelected |= vertical;
        horizontalSelected |= horizontal;
        // The call stands left of the || so that it runs even when a seam has already changed; the
        // other way round, short-circuiting would skip the modules. The panel line below relies on
        // the same order.
        changed = writeListedMirelFlags(items.modules, listed, &MirelModule::selected, state) || changed;
        return writePanelMirelFlag(items, listed, &MirelModule::selected, state) || changed;
    });
    size_t modules = 0;
    // Counts the tool's own map of selected modules over all fixtures, not the ids passed in,
    // since one call may list only part of the selection.
    for (const auto &entry : selectedModules)
        modules += entry.second.size();
    setCopyActionsState(modules);
    emit onSeamSelectionStateChanged(verticalSelected, horizontalSelected);
}

// Gives all listed items the same value; the overload below is for items that each bring their
// own.
void MirelModeTool::setItemsHighlighted(const FixtureToMirelMap &itemIds, bool state)
{
    if (itemIds.empty())
        return;
    editItems(itemIds, [state](quint32 fixtureId, MirelItems &items, const std::vector<qint32> &ids) {
        const MirelListedIds listed(fixtureId, ids);
        bool changed = writeListedMirelFlags(items.seams, listed, &MirelSeam::highlighted, state);
        changed = writeListedMirelFlags(items.modules, listed, &MirelModule::highlighted, state) || changed;
        return writePanelMirelFlag(items, listed, &MirelModule::highlighted, state) || changed;
    });
}

void MirelModeTool::setItemsHighlighted(FixtureToMirelSettingsMap itemIds)
{
    if (itemIds.empty())
        return;
    FixtureToMirelMap fixtures;
    // Indexing creates the key with an empty id list. editItems needs only the fixture indices
    // here, and the editor takes ids and flags from itemIds instead.
    for (const auto &entry : itemIds)
        fixtures[entry.first];
    editItems(fixtures, [&itemIds](quint32 fixtureId, MirelItems &items, const std::vector<qint32> &) {
        bool changed = false;
        const auto found = itemIds.find(fixtureId);
        if (found == itemIds.end())
            return false;
        // Turned into a map so that each record finds its value by id; MirelListedIds holds one
        // bit per item and could not tell "set to false" from "not listed".
        std::map<qint32, bool> flags(found->second.begin(), found->second.end());
        // Generic because seams and modules are different types. The parameter is a reference, so
        // decay_t strips it to name the record type whose highlighted member is written.
        const auto write = [&flags, &changed](auto &record) {
            const auto flag = flags.find(record.id);
            if (flag != flags.end() &&
                writeMirelFlag(record, &std::decay_t<decltype(record)>::highlighted, flag->second)) {
                changed = true;
            }
        };
        for (MirelSeam &seam : items.seams)
            write(seam);
        for (MirelModule &module : items.modules)
            write(module);
        write(items.panelItem);
        return changed;
    });
}

void MirelModeTool::setSeamsVisible(FixtureToMirelMap seamIds, bool visible)
{
    if (!seamIds.empty())
        editItems(seamIds, seamFlagEdit(&MirelSeam::visible, visible));
}

// The value goes to the enabled flag, despite the parameter's name; the visible flag is left as it
// is.
void MirelModeTool::setSeamsEnabled(FixtureToMirelMap seamIds, bool visible)
{
    if (!seamIds.empty())
        editItems(seamIds, seamFlagEdit(&MirelSeam::enabled, visible));
}

// Removes from both maps the items they share, fixture by fixture. With a = {3, 1, 3, 2} and b =
// {2, 4} for one fixture, a becomes {1, 3} and b becomes {4}. A fixture whose items were all
// shared stays in the map with an empty list.
void MirelModeTool::splitCommonItems(FixtureToMirelMap &a, FixtureToMirelMap &b)
{
    // The set algorithms below need sorted input, and removing repeats keeps a doubled id from
    // surviving in one list after its match is taken out.
    const auto sortUnique = [](std::vector<qint32> &list) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    };
    for (auto &[fixtureId, listA] : a) {
        sortUnique(listA);
        const auto found = b.find(fixtureId);
        // A fixture found only in a is still sorted and freed of repeats; one found only in b is
        // not touched.
        if (found == b.end())
            continue;
        std::vector<qint32> &listB = found->second;
        sortUnique(listB);
        // The results go into new vectors because the output of these algorithms must not overlap
        // their input, and both original lists are still needed for the second difference.
        std::vector<qint32> common;
        std::set_intersection(listA.begin(), listA.end(), listB.begin(), listB.end(), std::back_inserter(common));
        std::vector<qint32> onlyA;
        std::set_difference(listA.begin(), listA.end(), common.begin(), common.end(), std::back_inserter(onlyA));
        std::vector<qint32> onlyB;
        std::set_difference(listB.begin(), listB.end(), common.begin(), common.end(), std::back_inserter(onlyB));
        listA = std::move(onlyA);
        listB = std::move(onlyB);
    }
}

// Adds to what the list already holds and does not look for repeats, so calls with true and then
// false can build one list of mixed settings for a fixture.
void MirelModeTool::appendSettings(std::vector<std::pair<qint32, bool>> &list, const std::vector<qint32> &ids,
                                   bool value)
{
    for (const qint32 id : ids)
        list.emplace_back(id, value);
}
