// The spectral preview follows the active preset's spectral light settings and the preview's
// parameters: the entries that changed (or, for new parameters, all of them) are computed again
// after the change that is being delivered.
#include "management_app_local/LocalManagementApp.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "remote_api/controller/LocalRemoteIoController.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/SpectralPreview.h"
#include "zentavo_objects/SpectralPreviewUiParams.h"
#include "zentavo_objects/WellKnownObjects.h"

namespace local_spectral {

using Entries = std::map<quint32, VeridelParameters>;

// Every entry of the preset: the default one under the global key, then the groups'.
Entries allEntries(const Preset &preset)
{
    Entries entries;
    if (!preset.colourPreset)
        return entries;
    entries[GlobalSpectralSettingsKey] = preset.colourPreset->veridel;
    for (const auto &[group, settings] : preset.colourPreset->groupVeridel)
        entries[group] = settings;
    return entries;
}

// The entries of the new preset that the old one lacks or holds otherwise.
Entries changedEntries(const Preset *oldPreset, const Preset &newPreset)
{
    const Entries before = oldPreset ? allEntries(*oldPreset) : Entries();
    Entries changed;
    for (const auto &[key, settings] : allEntries(newPreset)) {
        const auto found = before.find(key);
        if (found == before.end() || found->second != settings)
            changed[key] = settings;
    }
    return changed;
}

} // namespace local_spectral

void LocalManagementApp::queueSpectralPreview(std::map<quint32, VeridelParameters> entries,
                                              std::shared_ptr<const SpectralPreviewUiParams> parameters)
{
    if (entries.empty() || !parameters)
        return;
    QMetaObject::invokeMethod(
        this, [entries = std::move(entries), parameters] { runSpectralPreview(entries, *parameters); },
        Qt::QueuedConnection);
}

void LocalManagementApp::onEditPresetChange(const Archive::ObjectChangeSignal &signal)
{
    ManagementApp::onEditPresetChange(signal);
    if (const auto *newPreset = signal.newObject.as<Preset>()) {
        std::shared_ptr<const SpectralPreviewUiParams> parameters;
        try {
            parameters = Archive::getObject(spectralPreviewUiParamsRef).shareAs<SpectralPreviewUiParams>();
        } catch (const Archive::archive_exception &) { }
        queueSpectralPreview(local_spectral::changedEntries(signal.oldObject.as<Preset>(), *newPreset), parameters);
    }
    if (m_remoteIo)
        m_remoteIo->onEditPresetChanged();
}

void LocalManagementApp::onSpectralPreviewUiParamsChange(const Archive::ObjectChangeSignal &signal)
{
    ManagementApp::onSpectralPreviewUiParamsChange(signal);
    const auto parameters = signal.newObject.shareAs<SpectralPreviewUiParams>();
    if (!parameters)
        return;
    Archive::ConstObjectPtr active;
    try {
        active = Archive::getObject(editPresetRef);
    } catch (const Archive::archive_exception &) { }
    if (const auto *preset = active.as<Preset>())
        queueSpectralPreview(local_spectral::allEntries(*preset), parameters);
}
