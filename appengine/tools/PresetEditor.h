#pragma once
// The preset editor, as far as the platform configurations, the redundancy manager and the Calvio
// support tracker use it: the current input-lock state, announced on every change; the colour
// part of the preset being edited; and the announcement that the edited preset changed. Main
// thread. The platform and the project's closing reach it from the engine record.

#include "appengine/tools/CurrentInputLockSource.h"

#include "zentavo_objects/ColourPreset.h"

#include <QtGlobal>

#include <memory>

class PlatformDefinition;

class PresetEditor : public CurrentInputLockSource
{
    Q_OBJECT

public:
    // The bits of `changed`; replacing the whole preset sets all of AllChanged.
    using ChangeFlags = quint32;
    static constexpr ChangeFlags ColourChanged = 0x08;
    static constexpr ChangeFlags AllChanged = 0x7F;

    explicit PresetEditor(QObject *parent = nullptr);
    ~PresetEditor() override;

    bool isCurrentInputLocked() const override { return m_inputLocked; }
    // Emits currentInputLockChanged when the state changes.
    void setCurrentInputLocked(bool locked);

    // The colour part of the edited preset (the current project's edit preset) as committed; the
    // defaults when there is no project or the preset has no colour part.
    ColourPreset colourSettings() const;

    void setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition);
    const std::shared_ptr<const PlatformDefinition> &platformDefinition() const { return m_platformDefinition; }
    // The project closed: the lock of the current input is cleared.
    void projectClosed();

signals:
    void changed(PresetEditor::ChangeFlags flags);

private:
    bool m_inputLocked = false;
    std::shared_ptr<const PlatformDefinition> m_platformDefinition;
};
