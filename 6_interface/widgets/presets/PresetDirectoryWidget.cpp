/*
 * Shows the stored presets as tiles in number order or, while recording, a fixed set of numbered
 * slots. reload takes the preset directory and the tile count from the archive; count and idAt
 * feed them to the base grid, and painting reads the presets afresh. A press changes the
 * selection, a double click applies the preset, and a click while recording hands the slot's
 * number to the editor. Renames and deletions run as commands, and the tiles follow when
 * handlePresetArrayChange reloads. Recording is switched by the state machine through
 * setRecording, not by the widget itself.
 */
#include "widgets/presets/PresetDirectoryWidget.h"

#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/main_window/MainWindow.h"
#include "widgets/presets/PresetHotKeys.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "appengine/drawing/KeyboardModifierMonitor.h"
#include "appengine/selection/IdChangeSet.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/PresetEditor.h"
#include "commands/ArchiveCommand.h"
#include "commands/CommandExecutor.h"
#include "commands/PresetCommands.h"
#include "commands/PresetMaintenanceCommands.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ArrayChangeSignal.h"
#include "archive/ArrayObjectChange.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QState>
#include <QTextEdit>

#include <cmath>
#include <iterator>
#include <optional>

namespace {

// Lengths at 96 dpi, to be passed through dpiScaled. The band is the strip at the top of a tile
// that the name leaves free for the number and the kind icons.
constexpr double presetPanelLabelBand = 18;
constexpr double presetPanelIconSize = 10;
constexpr int presetPanelPresetType = ZentavoSelectionManager::Presets;

// The kinds in the order of their icons; drawn from the last, so each has a fixed slot counted
// from the tile's right edge.
struct PresetPanelKindIcon
{
    // Tested with a bitwise and against a preset's kinds, so one preset can show several icons.
    quint32 kind;
    const char *path;
};
constexpr PresetPanelKindIcon presetPanelKindIcons[] = {
    {Preset::Colour, ":/icons/preset_colour_16x16.png"},
    {Preset::Position, ":/icons/preset_position_16x16.png"},
    {Preset::VideoInput, ":/icons/preset_video_17x16.png"},
    {Preset::SpectrelColourSpace, ":/icons/spectrel_16x16.png"},
};

// The decimal label of a preset number: its whole part.
QString presetPanelNumberText(double number)
{
    // Checked before the cast, because converting a negative, infinite or NaN value to an unsigned
    // integer is undefined. 12.5 gives "12".
    if (!std::isfinite(number) || number < 0)
        return QString();
    return QString::number(static_cast<quint64>(number));
}

} // namespace

PresetDirectoryWidget::PresetDirectoryWidget(StateMachine *machine, PresetEditor *editor, PresetHotKeys *hotKeys,
                                             KeyboardModifierMonitor *monitor, QWidget *parent)
    : PresetButtonsWidget(parent),
      m_disabledTile(hiDpiFilePath(QStringLiteral(":/images/style/tile_square_disabled.png"))),
      m_indicatorOff(hiDpiFilePath(QStringLiteral(":/images/style/tile_indicator_off.png"))),
      m_indicatorOn(hiDpiFilePath(QStringLiteral(":/images/style/tile_indicator_on.png"))),
      m_machine(machine),
      m_editor(editor),
      m_hotKeys(hotKeys),
      m_monitor(monitor)
{
    setObjectName(QStringLiteral("PresetDirectoryWidget"));
    // Strong focus includes focus by click: a click on the grid takes the focus from the name
    // editor, which ends a rename.
    setFocusPolicy(Qt::StrongFocus);

    // Entered and left with the record-preset state, which is parallel; the machine owns it.
    if (m_machine && m_machine->recordPresetState()) {
        // The machine may outlive the widget, so the connections below name this as their context
        // and end with it.
        auto *recording = new QState(m_machine->recordPresetState());
        connect(recording, &QState::entered, this, [this] { setRecording(true); });
        connect(recording, &QState::exited, this, [this] { setRecording(false); });
    }
    if (m_editor) {
        connect(m_editor, &PresetEditor::activePresetChanged, this, [this] { update(); });
        connect(m_editor, &PresetEditor::kindMaskChanged, this, [this] {
            // The editor's kinds are drawn on the hovered recording slot alone, so in other cases
            // the change shows nowhere.
            if (m_recording && std::isfinite(hoverId()))
                update();
        });
    }
    if (m_monitor)
        connect(m_monitor, &KeyboardModifierMonitor::modifiersChanged, this, [this] { update(); });
    // Tried again by each reload, since there may be no selection manager yet.
    followSelection();
}

PresetDirectoryWidget::~PresetDirectoryWidget() = default;

void PresetDirectoryWidget::refresh()
{
    // The reload comes first, because the layout's next heightForWidth works from the count it
    // caches.
    reload();
    updateGeometry();
}

void PresetDirectoryWidget::handlePresetArrayChange(const Archive::ArrayChangeSignal &change)
{
    // The edit preset has no tile, so a change to it alone alters nothing here. A change that
    // includes other objects, or carries no list, reloads.
    if (change.changes && change.changes->size() == 1 && change.changes->begin()->objectId == editPresetRef.objectId)
        return;
    reload();
    // While recording the number of slots is fixed, so the wanted height cannot have changed.
    if (!m_recording)
        updateGeometry();
    update();
}

void PresetDirectoryWidget::updateKindIcons(const std::shared_ptr<const PlatformDefinition> &definition)
{
    // Cleared before the test, so a null definition removes the icons and a repeated call does not
    // append a second set.
    m_kindIcons.clear();
    if (!definition)
        return;
    for (const PresetPanelKindIcon &icon : presetPanelKindIcons)
        m_kindIcons.emplace_back(icon.kind, pixmapFromFile(QLatin1String(icon.path), int(presetPanelIconSize)));
}

void PresetDirectoryWidget::followSelection()
{
    ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
    // The check against m_selection keeps repeated calls from connecting twice, which would
    // repaint twice for one change.
    if (!selection || selection == m_selection)
        return;
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection;
    connect(selection, &SelectionManager::selectionChanged, this,
            [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                // Both sets are looked at, since a tile has to lose its selected look as well as
                // gain it.
                if (deselected.hasType(presetPanelPresetType) || selected.hasType(presetPanelPresetType))
                    update();
            });
}

// Directory and count are emptied before the archive is read, and updateRows runs after the try
// whatever happened, so a failed read leaves an empty grid and not the previous tiles.
void PresetDirectoryWidget::reload()
{
    followSelection();
    m_directory.reset();
    m_tileCount = 0;
    try {
        Archive::ConstObjectPtr directory = Archive::getObject(presetDirectoryRef);
        if (directory.as<PresetDirectory>())
            m_directory = std::move(directory);
        // Every committed preset but the edit preset, which has no number; never below none.
        quint64 presets = Archive::objectCount(PRESET_ARRAY_ID, Archive::CURRENT_DATABASE);
        if (presets > 0 && Archive::getObject(editPresetRef))
            --presets;
        // Set after the last call that can throw, so a failure leaves the count at 0.
        m_tileCount = presets;
    } catch (const Archive::archive_exception &) {
        // No project database: nothing to show.
    }
    updateRows();
}

const PresetDirectory *PresetDirectoryWidget::directory() const
{
    return m_directory.as<PresetDirectory>();
}

// Gives an empty handle for a missing directory, an unknown number and an archive failure alike,
// so callers have one case to test.
Archive::ConstObjectPtr PresetDirectoryWidget::storedPreset(double number) const
{
    const PresetDirectory *presets = directory();
    if (!presets)
        return Archive::ConstObjectPtr();
    try {
        const PresetDirectory::iterator found = presets->find(number, Archive::CURRENT_DATABASE);
        return found.atEnd() ? Archive::ConstObjectPtr() : found.handle();
    } catch (const Archive::archive_exception &) {
        return Archive::ConstObjectPtr();
    }
}

quint64 PresetDirectoryWidget::count() const
{
    return m_recording ? quint64(RecordingSlots) : m_tileCount;
}

double PresetDirectoryWidget::idAt(unsigned int index) const
{
    // The base passes a negative index as a large unsigned value. It has to stop here, before
    // index + 1: for -1 that sum would wrap to 0 and pass for a slot number.
    if (index > unsigned(RecordingSlots - 1))
        return noTile();
    if (m_recording)
        return double(index + 1);
    const PresetDirectory *presets = directory();
    // The last row may have empty cells, and std::next must not run past the end of the map.
    if (!presets || index >= presets->byNumber().size())
        return noTile();
    // With presets 1, 2.5 and 7, index 1 gives 2.5: the id is the preset's number, not its place
    // in the grid.
    return std::next(presets->byNumber().begin(), long(index))->first;
}

// The reverse of idAt. Slot 3 is at index 2 while recording; otherwise the index is the number of
// entries before the preset, counted step by step. An unknown number gives the corner of the grid.
QPoint PresetDirectoryWidget::cellOfNumber(double number) const
{
    if (m_recording)
        return tilePosition(int(number) - 1);
    const PresetDirectory *presets = directory();
    if (!presets)
        return QPoint(0, 0);
    const auto found = presets->findNumber(number);
    if (found == presets->byNumber().end())
        return QPoint(0, 0);
    return tilePosition(int(std::distance(presets->byNumber().begin(), found)));
}

// A number without a stored preset counts as usable; the answer is false just for a preset that
// exists and is not marked recorded.
bool PresetDirectoryWidget::isUsable(double number) const
{
    const Archive::ConstObjectPtr stored = storedPreset(number);
    const Preset *preset = stored.as<Preset>();
    return !preset || preset->recorded;
}

// The selection is kept by object id, not by preset number, hence the lookup first.
bool PresetDirectoryWidget::isPresetSelected(double number) const
{
    const Archive::ConstObjectPtr stored = storedPreset(number);
    ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
    if (!stored || !selection)
        return false;
    return selection->isSelected(presetPanelPresetType, stored.id());
}

// At 96 dpi the rectangle starts 6 right of and 24 below the cell's corner, is 68 wide and is 50
// less the indicator's height high. startRename places the editor by it too, so the editor covers
// exactly the drawn name.
QRectF PresetDirectoryWidget::nameRect(const QPointF &cell) const
{
    const double margin = dpiScaled(TileMargin);
    const double inset = dpiScaled(LabelInset);
    const double edge = dpiScaled(TileEdge);
    return QRectF(cell.x() + margin + inset, cell.y() + dpiScaled(presetPanelLabelBand) + margin + inset,
                  edge - 2 * inset, edge - dpiScaled(presetPanelLabelBand) - m_indicatorOn.height() - 2 * inset);
}

// Slots count from 1 at the right: at 96 dpi slot 1 starts at x + 64 and slot 4 at x + 28, 12
// apart.
QPointF PresetDirectoryWidget::kindIconPosition(const QPointF &cell, int slot) const
{
    const double margin = dpiScaled(TileMargin);
    return QPointF(cell.x() + dpiScaled(TileEdge) - (margin + dpiScaled(presetPanelIconSize)) * slot,
                   cell.y() + margin + dpiScaled(LabelInset));
}

// Centred across the tile and flush with its bottom edge; nameRect leaves out the same height.
QPointF PresetDirectoryWidget::indicatorPosition(const QPointF &cell) const
{
    const double margin = dpiScaled(TileMargin);
    const double edge = dpiScaled(TileEdge);
    return QPointF(cell.x() + margin + (edge - m_indicatorOn.width()) * 0.5,
                   cell.y() + margin + edge - m_indicatorOn.height());
}

void PresetDirectoryWidget::drawTile(bool selected, QPainter *painter, int x, int y, double id)
{
    // While recording, each slot gets the plain tile, neither selected nor disabled.
    if (m_recording || isUsable(id)) {
        PresetButtonsWidget::drawTile(selected && !m_recording, painter, x, y, id);
        return;
    }
    const double margin = dpiScaled(TileMargin);
    drawPixmap(*painter, x + margin, y + margin, m_disabledTile);
}

void PresetDirectoryWidget::drawPresetLabel(double number, QPainter *painter, int x, int y)
{
    QString text;
    const Qt::KeyboardModifiers hotKeyModifiers = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // The comparison is exact: Shift, Ctrl and Alt must be held with no further modifier. In this
    // mode a preset without a hot key gets an empty label, not its number.
    if (m_monitor && m_hotKeys && m_monitor->modifiers() == hotKeyModifiers && m_hotKeys->isEnabled()) {
        // Only the whole numbers 1 to 36 have a hot key.
        if (number >= 1 && number <= PresetHotKeys::Count && number == std::floor(number))
            text = PresetHotKeys::keyText(int(number));
    } else {
        text = presetPanelNumberText(number);
    }
    drawLabel(text, painter, x, y);
}

// Draws tile, number and name in that order, so the texts lie over the tile image. The caller's
// pen is restored, as the name is drawn in grey.
void PresetDirectoryWidget::drawStoredTile(double number, const Archive::ConstObjectPtr &stored, QPainter *painter,
                                           int x, int y)
{
    const QPen pen = painter->pen();
    drawTile(isPresetSelected(number), painter, x, y, number);
    drawPresetLabel(number, painter, x, y);
    const Preset *preset = stored.as<Preset>();
    // The name is left out during a rename, when the editor lies over the same rectangle.
    if (preset && number != m_renamingNumber) {
        painter->setPen(QColor(192, 192, 192));
        const std::optional<double> shownNumber =
            std::isfinite(number) ? std::optional<double>(number) : std::optional<double>();
        painter->drawText(nameRect(QPointF(x, y)), Qt::AlignCenter | Qt::TextWordWrap,
                          presetDisplayName(*preset, shownNumber));
    }
    painter->setPen(pen);
}

void PresetDirectoryWidget::drawKindIcons(quint32 kinds, QPainter *painter, int x, int y, bool dimmed)
{
    const double opacity = painter->opacity();
    if (dimmed)
        painter->setOpacity(0.5);
    int slot = 1;
    // The slot advances for absent kinds too, so an icon keeps its place from tile to tile: Colour
    // and VideoInput alone appear in slots 4 and 2, with slots 3 and 1 empty.
    for (auto icon = m_kindIcons.rbegin(); icon != m_kindIcons.rend(); ++icon, ++slot) {
        if (kinds & icon->first)
            drawPixmap(*painter, kindIconPosition(QPointF(x, y), slot), icon->second);
    }
    painter->setOpacity(opacity);
}

// A missing or disabled preset gets no indicator at all, not an unlit one. Active is matched by
// object id; without an editor the light is off.
void PresetDirectoryWidget::drawActiveIndicator(double number, const Archive::ConstObjectPtr &stored, QPainter *painter,
                                                int x, int y)
{
    if (!stored || !isUsable(number))
        return;
    const bool active = m_editor && m_editor->isActivePreset(int(stored.id()));
    drawPixmap(*painter, indicatorPosition(QPointF(x, y)), active ? m_indicatorOn : m_indicatorOff);
}

void PresetDirectoryWidget::paintTiles(QPainter &painter)
{
    const PresetDirectory *presets = directory();
    if (!m_recording) {
        if (!presets)
            return;
        int index = 0;
        // The index places the tile, while a press turns the same index into a number through
        // byNumber, so both have to run in the same order.
        for (auto cursor = presets->begin(Archive::CURRENT_DATABASE); !cursor.atEnd(); ++cursor, ++index) {
            const QPoint cell = tilePosition(index);
            const double number = cursor.number();
            drawStoredTile(number, cursor.handle(), &painter, cell.x(), cell.y());
            if (const Preset *preset = cursor.object())
                drawKindIcons(quint32(preset->kinds), &painter, cell.x(), cell.y(), false);
            drawActiveIndicator(number, cursor.handle(), &painter, cell.x(), cell.y());
        }
        return;
    }
    const double hovered = hoverId();
    for (int slot = 1; slot <= RecordingSlots; ++slot) {
        const double number = slot;
        const QPoint cell = tilePosition(slot - 1);
        // The hovered slot shows the editor's current kinds, dimmed, even over a stored preset;
        // the other slots show what their preset holds.
        quint32 kinds = number == hovered && m_editor ? quint32(m_editor->kinds()) : 0;
        const Archive::ConstObjectPtr stored = storedPreset(number);
        if (stored) {
            drawStoredTile(number, stored, &painter, cell.x(), cell.y());
            const Preset *preset = stored.as<Preset>();
            if (number != hovered && preset)
                kinds = quint32(preset->kinds);
        } else {
            drawTile(false, &painter, cell.x(), cell.y(), number);
            drawPresetLabel(number, &painter, cell.x(), cell.y());
        }
        if (kinds != 0)
            drawKindIcons(kinds, &painter, cell.x(), cell.y(), number == hovered);
    }
}

void PresetDirectoryWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    try {
        paintTiles(painter);
    } catch (const Archive::archive_exception &) {
        // The project database went away under the held directory: draw nothing more.
    }
}

void PresetDirectoryWidget::tilePressed(int button, int modifiers, int kind, double number)
{
    // A plain press leaves the preset as the sole selection, even if it was one of several. With
    // Ctrl the press toggles this preset and keeps the others. A right press on an unselected
    // preset selects it, which matters because the menu's Delete works on the selection.
    if (kind == 1) {
        const Archive::ConstObjectPtr stored = storedPreset(number);
        ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
        if (!stored || !selection)
            return;
        const bool control = (modifiers & Qt::ControlModifier) != 0;
        const SelectionManager::SelectionFlags only(SelectionManager::Select | SelectionManager::Clear);
        if (!selection->isSelected(presetPanelPresetType, stored.id())) {
            selection->selectPreset(stored.id(),
                                    control ? SelectionManager::SelectionFlags(SelectionManager::Select) : only);
        } else if (button != Qt::RightButton) {
            selection->selectPreset(stored.id(),
                                    control ? SelectionManager::SelectionFlags(SelectionManager::Deselect) : only);
        }
        // A right press on a selected preset keeps the selection for the context menu.
        return;
    }
    // The first press of a double click has already gone through the selection branch above; this
    // second call applies the preset.
    if (kind == 2 && !m_recording && isUsable(number)) {
        std::unique_ptr<ArchiveCommand> command = std::make_unique<ApplyPresetCommand>(number);
        executeCommand(command);
    }
}

void PresetDirectoryWidget::tileClicked(int, double number)
{
    // Outside recording a click has nothing left to do, since the press has already changed the
    // selection.
    if (m_recording && m_editor)
        m_editor->recordPreset(number);
}

void PresetDirectoryWidget::leaveEvent(QEvent *event)
{
    PresetButtonsWidget::leaveEvent(event);
    if (m_recording)
        update();
}

void PresetDirectoryWidget::setRecording(bool on)
{
    // Ends the rename while the old layout still holds, because the editor was placed on a cell
    // that may now belong to another number.
    finishRename();
    m_recording = on;
    // Without tracking, moves arrive only with a button held, and the hovered slot could not show
    // its kinds.
    setAttribute(Qt::WA_MouseTracking, on);
    // count() depends on m_recording, so the rows are computed after the switch and before the
    // layout is told.
    updateRows();
    updateGeometry();
    update();
}

// Asks the machine to finish recording whether or not m_recording is set. The flag is not touched
// here: it falls when the state's exit calls setRecording(false).
void PresetDirectoryWidget::hideEvent(QHideEvent *event)
{
    PresetButtonsWidget::hideEvent(event);
    if (m_machine && m_machine->isRunning())
        m_machine->post(StateMachine::finishRecordPresetEvent);
}

// The texts are formed during painting and not cached, so a repaint is enough to bring in the new
// language.
void PresetDirectoryWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        update();
    PresetButtonsWidget::changeEvent(event);
}

void PresetDirectoryWidget::startRename(double number)
{
    const Archive::ConstObjectPtr stored = storedPreset(number);
    const Preset *preset = stored.as<Preset>();
    if (!preset)
        return;
    // One editor serves all presets, so an open rename is finished, and its edit stored, before
    // the editor is filled again. For an unknown number the return above leaves that rename open.
    finishRename();
    if (!m_nameEditor) {
        m_nameEditor = new QTextEdit(this);
        m_nameEditor->setObjectName(QStringLiteral("presetNameEditor"));
        m_nameEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_nameEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(m_nameEditor, &QTextEdit::textChanged, this, [this] { m_nameEdited = true; });
        m_nameEditor->installEventFilter(this);
    }
    {
        // Keeps the filling in of the name from reaching textChanged and counting as an edit by
        // the user.
        const QSignalBlocker blocker(m_nameEditor);
        // Plain text: a name is never markup.
        m_nameEditor->setPlainText(presetDisplayName(*preset, number));
    }
    m_nameEditor->setGeometry(nameRect(QPointF(cellOfNumber(number))).toRect());
    m_nameEdited = false;
    // From here on the rename counts as open: finishRename acts on any value but 0, and the tile
    // stops drawing its name.
    m_renamingNumber = number;
    m_nameEditor->show();
    m_nameEditor->selectAll();
    m_nameEditor->setFocus(Qt::OtherFocusReason);
    update();
}

void PresetDirectoryWidget::finishRename()
{
    // 0 means no rename is open. Past this test m_nameEditor exists, because startRename creates
    // it before it sets the number.
    if (m_renamingNumber == 0)
        return;
    // The rename ends before the command runs or the editor hides, so that the focus leaving
    // the editor (or a box the command shows) does not end it a second time.
    const double number = m_renamingNumber;
    const bool edited = m_nameEdited;
    m_renamingNumber = 0;
    m_nameEdited = false;
    // Opening and closing the editor without typing runs no command and leaves the preset
    // untouched.
    if (edited) {
        std::unique_ptr<ArchiveCommand> command =
            std::make_unique<SetPresetNameCommand>(number, m_nameEditor->toPlainText());
        executeCommand(command);
    }
    m_nameEditor->hide();
    update();
    // Gives the keyboard back to the grid, since the hidden editor can no longer hold it.
    setFocus(Qt::OtherFocusReason);
}

// Returning true keeps an event from the editor, so the key that ends a rename does not also put a
// line break into the name.
bool PresetDirectoryWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_nameEditor || watched != m_nameEditor)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Qt::Key_Enter is the keypad key and ends the rename even with Shift; the main Return key
        // starts a new line with Shift.
        if (key->key() == Qt::Key_Enter) {
            finishRename();
            return true;
        }
        if (key->key() == Qt::Key_Return) {
            if (key->modifiers() & Qt::ShiftModifier)
                m_nameEditor->insertPlainText(QStringLiteral("\n"));
            else
                finishRename();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Losing the focus keeps the edit and does not discard it. The hide in finishRename may
        // lead back here, where the number is already 0 and nothing more happens.
        finishRename();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PresetDirectoryWidget::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu;
    const double number = tileAt(event->pos());
    ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
    const bool presetsSelected = selection && selection->currentKind() == presetPanelPresetType;
    if (std::isfinite(number) && storedPreset(number)) {
        QAction *rename = menu.addAction(tr("Rename"));
        // Rename works on the preset under the pointer and needs a single selected preset, while
        // Delete takes whatever is selected when it is chosen.
        rename->setEnabled(presetsSelected && selection->selection(presetPanelPresetType).count() == 1);
        // Captures the number, not the handle: startRename looks the preset up again and opens no
        // editor if it is gone.
        connect(rename, &QAction::triggered, this, [this, number] { startRename(number); });
        QAction *remove = menu.addAction(tr("Delete"));
        connect(remove, &QAction::triggered, this, [] {
            ZentavoSelectionManager *current = ZentavoSelectionManager::instance();
            if (!current || current->currentKind() != presetPanelPresetType)
                return;
            const Bitvector &chosen = current->selection(presetPanelPresetType);
            if (chosen.none())
                return;
            std::unique_ptr<ArchiveCommand> command = std::make_unique<ClearPresetsCommand>(chosen);
            executeCommand(command);
        });
        menu.addSeparator();
    }
    // Tests the stored presets and not count(), which while recording gives the slots even when
    // nothing is stored.
    if (m_tileCount != 0) {
        QAction *removeAll = menu.addAction(tr("Delete all"));
        connect(removeAll, &QAction::triggered, this, [] {
            // The question is handed to the command as a callback and answers true for Ok alone,
            // so Cancel or a closed box counts as no.
            const auto confirm = [] {
                return ZentavoMessageBox::question(MainWindow::instance(), QObject::tr("Delete All Presets"),
                                                   QObject::tr("Do you want to delete all presets?"),
                                                   QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                                   QDialogButtonBox::NoButton) == QDialogButtonBox::Ok;
            };
            std::unique_ptr<ArchiveCommand> command = std::make_unique<ClearAllPresetsCommand>(confirm);
            executeCommand(command);
        });
    }
    // exec returns after the menu has closed, so the chosen action's handler runs while the local
    // menu and its actions still exist.
    if (!menu.actions().isEmpty())
        menu.exec(event->globalPos());
}
