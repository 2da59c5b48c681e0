#pragma once
// Ctrl+Alt+Shift shortcuts for the first 36 presets: position i (0 to 35) uses character i of
// "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ" (preset 10 is "0", preset 11 "A") and applies preset
// number i + 1 through the command executor, whether or not the project has that preset (the
// command decides). The shortcuts are window-wide shortcuts of the parent widget; the owner
// enables them only while a project is open and no task mode is active.
//
// The object and its shortcuts live as long as the parent widget. Main thread only.

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

class QShortcut;
class QWidget;

class PresetHotKeys : public QObject
{
    Q_OBJECT

public:
    static constexpr int Count = 36;

    // Makes the 36 shortcuts on parentWidget, which becomes the object's parent; enabled.
    explicit PresetHotKeys(QWidget *parentWidget);
    ~PresetHotKeys() override;

    // Enables or disables all shortcuts; nothing when the state is already held.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // The one-character key text of a preset position 1 to 36; a null string for any other.
    static QString keyText(int position);
    // Applies the preset of the position through the command executor, which refuses a position
    // without a preset (the refused command is destroyed).
    static void applyPreset(int position);

private:
    std::array<QPointer<QShortcut>, Count> m_shortcuts;
    bool m_enabled = true;
};

// The creation that the main work area runs when it is built: the hot keys on that widget.
PresetHotKeys *createPresetHotKeys(QWidget *parentWidget);
