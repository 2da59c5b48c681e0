/*
 * Ties a fixed table of key characters to preset numbers through window shortcuts. The constructor
 * makes a shortcut for each table entry, an activation runs an ApplyPresetCommand, and keyText
 * reads the same table, so the character shown for a preset matches the key that applies it.
 */
#include "widgets/presets/PresetHotKeys.h"

#include "commands/CommandExecutor.h"
#include "commands/PresetCommands.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <memory>

namespace {

const char KeyTable[] = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";

} // namespace

PresetHotKeys::PresetHotKeys(QWidget *parentWidget) : QObject(parentWidget)
{
    for (int i = 0; i < Count; ++i) {
        const QKeySequence sequence(QStringLiteral("Ctrl+Alt+Shift+") + QLatin1Char(KeyTable[i]),
                                    QKeySequence::NativeText);
        auto *shortcut = new QShortcut(sequence, parentWidget, nullptr, nullptr, Qt::WindowShortcut);
        const int position = i + 1;
        // The handler captures just the number and belongs to the shortcut, so the connection ends
        // when the shortcut is deleted.
        connect(shortcut, &QShortcut::activated, shortcut, [position] { applyPreset(position); });
        m_shortcuts[size_t(i)] = shortcut;
    }
}

PresetHotKeys::~PresetHotKeys()
{
    // Keys that outlived their object would still apply presets.
    for (const QPointer<QShortcut> &shortcut : m_shortcuts)
        delete shortcut.data();
}

void PresetHotKeys::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Shortcuts the parent widget has already destroyed read as null and are passed over.
    for (const QPointer<QShortcut> &shortcut : m_shortcuts)
        if (shortcut)
            shortcut->setEnabled(enabled);
}

void PresetHotKeys::applyPreset(int position)
{
    // A command the executor does not take is destroyed with the pointer.
    std::unique_ptr<ArchiveCommand> command = std::make_unique<ApplyPresetCommand>(position);
    executeCommand(command);
}

QString PresetHotKeys::keyText(int position)
{
    // Position 10 reads index 9, "0", and position 36 reads index 35, "Z"; 0 and 37 would fall
    // outside the characters.
    if (position < 1 || position > Count)
        return QString();
    return QString(QLatin1Char(KeyTable[position - 1]));
}

PresetHotKeys *createPresetHotKeys(QWidget *parentWidget)
{
    return new PresetHotKeys(parentWidget);
}
