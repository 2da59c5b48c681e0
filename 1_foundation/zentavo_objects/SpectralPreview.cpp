/*
 * Computes the drives of the selected panel for a chosen white and stores them in the project's
 * preview output. The temperature becomes a black-body spectrum, the spectrum a display colour
 * relative to a fixed reference white, and that colour one set of drives per settings entry. All
 * edits belong to one transaction, and the early returns leave before its commit. The drive
 * calculation itself uses only its arguments, so it also works without a project.
 */
#include "zentavo_objects/SpectralPreview.h"

#include "zentavo_objects/SpectralPreviewOutput.h"
#include "zentavo_objects/SpectralPreviewPanelInfo.h"
#include "zentavo_objects/SpectralPreviewUiParams.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/Array.h"
#include "archive/EditTransaction.h"
#include "fixed_point/SpectralLightMix.h"
#include "vortan_core/ColourScience.h"
#include "vortan_core/Log.h"

#include <cmath>

namespace {

// The white that display colours are placed around.
const Spectrum &referenceWhite()
{
    // Built on the first call and shared from then on; C++ makes this initialisation safe against
    // concurrent first calls.
    static const Spectrum reference = [] {
        Spectrum spectrum;
        makeBlackBodySpectrum(spectrum, 6500);
        return spectrum;
    }();
    return reference;
}

// The panel entry filed under the hash in the committed directory, or null.
Archive::ConstObjectPtr panelEntry(quint32 batchHash)
{
    const Archive::ConstObjectPtr directoryObject = Archive::getObject(spectralPreviewDirectoryRef);
    const auto *directory = directoryObject.as<SpectralPreviewDirectory>();
    if (!directory)
        return {};
    // The directory takes a double as its key. A double holds every 32-bit integer exactly, so two
    // different hashes cannot fall together.
    const Archive::ObjectId id = directory->objectIdOf(double(batchHash));
    Archive::Array *entries = Archive::findArray(SPECTRAL_PREVIEW_PARAMS_ARRAY_ID);
    if (id == Archive::INVALID_OBJECT || !entries)
        return {};
    return entries->object(id);
}

} // namespace

Veridel::Gains computeSpectralDrives(const std::array<double, 3> &inputColour, const Veridel::RgbfPanelParams &panel,
                                     const VeridelParameters &settings)
{
    SpectralLightInputs inputs;
    inputs.colour = inputColour;
    inputs.gains = panel.rgbGains;
    // Mind the similar names: the panel's rgbCoefficients serve as lift coefficients, its
    // rgbfCoefficients as luminance weights.
    inputs.liftCoefficients = panel.rgbCoefficients;
    inputs.luminanceWeights = panel.rgbfCoefficients;
    inputs.spectralBalanceEnabled = settings.spectralBalanceEnabled;
    inputs.spectralBalancePercent = {settings.redBalance, settings.greenBalance, settings.blueBalance};
    inputs.spectralPreferencePercent = settings.spectralPreference;
    inputs.spectralBoost = settings.spectralBoost;
    const FourChannels drives = spectralLightDrives(inputs);
    Veridel::Gains gains;
    // Only the quantised form of each drive is kept. The indices follow gains.values, so the mix
    // must supply at least that many channels in the same order.
    for (size_t i = 0; i < gains.values.size(); ++i)
        gains.values[i] = drives[i].quantised;
    return gains;
}

void runSpectralPreview(const std::map<quint32, VeridelParameters> &settings, const SpectralPreviewUiParams &ui)
{
    try {
        Archive::EditTransaction transaction;
        // The output is first looked up for reading, so a project without one is left before an
        // editable object is requested.
        if (!Archive::getObject(spectralPreviewOutputRef).as<SpectralPreviewOutput>()) {
            logMessage(LogPriorities::Warning, "Spectral preview skipped: the project has no preview output");
            return;
        }
        auto *output = Archive::editObject(spectralPreviewOutputRef).as<SpectralPreviewOutput>();

        // A temperature below 0 K is no white: as an unsigned number it would be one of 4 billion K.
        if (ui.temperature < 0) {
            logMessage(LogPriorities::Warning, "Spectral preview skipped: a white of %d K is below 0 K",
                       int(ui.temperature));
            return;
        }
        Spectrum white;
        makeBlackBodySpectrum(white, uint32_t(ui.temperature));
        const CieXyz rgb = spectrumToDisplayRgb(white, referenceWhite());
        // CieXyz is only a holder of three numbers here: X, Y and Z carry red, green and blue. A
        // channel of 128 becomes 1.0, one of 64 becomes 0.5.
        const std::array<double, 3> inputColour = {rgb.X / 128.0, rgb.Y / 128.0, rgb.Z / 128.0};
        for (double level : inputColour) {
            // One infinite or NaN channel is enough to give up, before any drive is computed from
            // it.
            if (!std::isfinite(level)) {
                logMessage(LogPriorities::Warning, "Spectral preview skipped: a white of %d K gives no display colour",
                           int(ui.temperature));
                return;
            }
        }

        const Archive::ConstObjectPtr entryObject = panelEntry(ui.selectedBatchHash);
        // Without an entry for the selected hash no drives are written, yet the transaction still
        // commits.
        if (const auto *entry = entryObject.as<SpectralPreviewPanelInfo>()) {
            for (const auto &[key, parameters] : settings) {
                const Veridel::Gains drives = computeSpectralDrives(inputColour, entry->params, parameters);
                // The reserved key fills the global drives. Every other key replaces its own
                // group, and groups whose key is not in the settings are left as they are.
                if (key == GlobalSpectralSettingsKey)
                    output->global = drives;
                else
                    output->groups[key] = drives;
            }
        }
        transaction.commit();
    } catch (const Archive::archive_exception &error) {
        // Archive errors end here as a log line and the caller gets no sign of them; exceptions of
        // other types pass through to it.
        logMessage(LogPriorities::Error, "Spectral preview abandoned: %s", error.what());
    }
}
