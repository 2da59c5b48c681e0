#pragma once
// The panel of the work area's Presets tab: the project's recorded presets as tiles of the preset
// grid, where presets are selected (a press; Control adds or removes), applied (a double click,
// through ApplyPresetCommand), renamed inline, deleted one by one or all, and recorded.
//
// Two presentations. Browsing: the stored presets packed in ascending preset number, each with its
// number (or, while Shift + Control + Alt is held and the hot keys are enabled, its hot-key
// character), name, content icons, the active-preset indicator and a selected, unselected or
// disabled (not applicable on this unit) background. Recording, while the state machine is in
// its record-preset state (the panel adds a child state to it): all 128 numbers, stored or empty;
// the pointer over a number previews, dimmed, the kinds recording would store, and a click
// records there. Hiding the panel asks the state machine to leave recording.
//
// The panel reads the committed preset directory and presets of the current database and edits
// only through commands. The directory and the tile count are refreshed by refresh (a project
// loaded) and handlePresetArrayChange (a committed change of the preset array); a change of the
// edit preset alone does not reload. A missing database or directory shows no tiles.
//
// The state machine, the editor, the hot keys and the modifier monitor are not owned and must
// outlive the panel. Main thread only.

#include "widgets/presets/PresetButtonsWidget.h"

#include "command_helpers/PresetDirectory.h"

#include "archive/ObjectHandle.h"

#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <memory>
#include <utility>
#include <vector>

class KeyboardModifierMonitor;
class PlatformDefinition;
class PresetEditor;
class PresetHotKeys;
class QTextEdit;
class StateMachine;
class ZentavoSelectionManager;

namespace Archive {
class ArrayChangeSignal;
} // namespace Archive

class PresetDirectoryWidget : public PresetButtonsWidget
{
    Q_OBJECT

public:
    static constexpr int RecordingSlots = 128;

    PresetDirectoryWidget(StateMachine *machine, PresetEditor *editor, PresetHotKeys *hotKeys,
                          KeyboardModifierMonitor *monitor, QWidget *parent = nullptr);
    ~PresetDirectoryWidget() override;

    // Reloads the directory and relayouts; a project has been loaded.
    void refresh();
    // A committed change of the preset array; one that touches only the edit preset is ignored.
    void handlePresetArrayChange(const Archive::ArrayChangeSignal &change);
    // The content-kind icons: the four kinds with a definition, none without.
    void updateKindIcons(const std::shared_ptr<const PlatformDefinition> &definition);

    bool isRecording() const { return m_recording; }
    quint64 tileCount() const { return m_tileCount; }
    // The preset number being renamed, 0 when no rename runs.
    double renamingNumber() const { return m_renamingNumber; }
    // The inline name editor, null before the first rename.
    QTextEdit *nameEditor() const { return m_nameEditor; }

    // The content of the number's tile and where it is drawn (for the tests and the editor).
    QRectF nameRect(const QPointF &cell) const;
    QPointF kindIconPosition(const QPointF &cell, int slot) const;
    QPointF indicatorPosition(const QPointF &cell) const;
    QPoint cellOfNumber(double number) const;

    // Starts an inline rename of the stored preset of the number; commits any running one first.
    void startRename(double number);
    // Commits the running rename when its text was edited and closes the editor.
    void finishRename();

protected:
    void drawTile(bool selected, QPainter *painter, int x, int y, double id) override;
    quint64 count() const override;
    void tilePressed(int button, int modifiers, int kind, double id) override;
    void tileClicked(int modifiers, double id) override;
    double idAt(unsigned int index) const override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // The names of unnamed presets ("Preset %1") and the menu are translated as they are drawn:
    // a language change repaints.
    void changeEvent(QEvent *event) override;

private:
    const PresetDirectory *directory() const;
    // The committed preset stored under the number, or an empty handle.
    Archive::ConstObjectPtr storedPreset(double number) const;
    bool isUsable(double number) const;
    bool isPresetSelected(double number) const;
    void reload();
    // Connects to the global selection manager's changes when it is not followed yet: the panel
    // may be built before the manager exists (it is looked up again at every reload).
    void followSelection();
    void setRecording(bool on);
    void drawPresetLabel(double number, QPainter *painter, int x, int y);
    void drawStoredTile(double number, const Archive::ConstObjectPtr &preset, QPainter *painter, int x, int y);
    void drawKindIcons(quint32 kinds, QPainter *painter, int x, int y, bool dimmed);
    void drawActiveIndicator(double number, const Archive::ConstObjectPtr &preset, QPainter *painter, int x, int y);
    void paintTiles(QPainter &painter);

    Archive::ConstObjectPtr m_directory;
    bool m_recording = false;
    QTextEdit *m_nameEditor = nullptr;
    double m_renamingNumber = 0;
    bool m_nameEdited = false;
    QPixmap m_disabledTile;
    QPixmap m_indicatorOff;
    QPixmap m_indicatorOn;
    std::vector<std::pair<quint32, QPixmap>> m_kindIcons;
    StateMachine *m_machine;
    PresetEditor *m_editor;
    PresetHotKeys *m_hotKeys;
    KeyboardModifierMonitor *m_monitor;
    QPointer<ZentavoSelectionManager> m_selection;
};
