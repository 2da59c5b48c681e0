#include "remote_api/endpoints/EndPointHandlers.h"

#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/registry/RegistryTables.h"

#include "commands/PresetCommands.h"
#include "commands/PresetMaintenanceCommands.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QString>

#include <cmath>
#include <limits>
#include <memory>

// The recorded presets (presets/items/{number}): their names and whether each is the active one;
// and the active preset (presets/active): its name and number, and recalling a preset by number
// through the command the preset panel runs. Presets are addressed by their user number, a whole
// number from 1 to 129.

namespace RemoteApi {
namespace {

namespace PresetId {
constexpr EndPointId ActiveName = 0;
constexpr EndPointId ActiveNumber = 1;
constexpr EndPointId Name = 255;
constexpr EndPointId Status = 256;
} // namespace PresetId

using PresetDirectory = ArchiveDirectory<Preset, PRESET_ARRAY_ID>;

// The highest user number a client addresses: the capacity of the preset array.
constexpr double HighestPresetNumber = 129.0;

// What the lookups read: the directory and the edit preset, both committed; either missing
// answers as without a project.
struct PresetProject
{
    std::shared_ptr<const PresetDirectory> directory;
    std::shared_ptr<const EditPreset> editPreset;
};

std::optional<PresetProject> presetProject()
{
    PresetProject project{committedAs<PresetDirectory>(presetDirectoryRef), committedAs<EditPreset>(editPresetRef)};
    if (!project.directory || !project.editPreset)
        return std::nullopt;
    return project;
}

// A preset found by its user number, or the active one (number 0 and no preset when none is).
struct FoundPreset
{
    double number = 0.0;
    std::shared_ptr<const Preset> preset;
};

// The user number a key or value names as an unsigned integer; none when it is no number (the
// collection's key for a text that is not one included).
std::optional<double> presetNumberOf(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number == double(NoPresetKey))
        return std::nullopt;
    return number < 0.0 ? number : std::trunc(number);
}

ResponseCode findPreset(const PresetProject &project, const QVariant &key, FoundPreset &found)
{
    found = FoundPreset();
    if (key.isNull()) {
        const quint32 activeId = project.editPreset->activePresetId;
        if (activeId == Archive::INVALID_OBJECT)
            return Code::Ok;
        found.preset = committedAs<Preset>(Archive::ObjectRef(Archive::CURRENT_DATABASE, PRESET_ARRAY_ID, activeId));
        if (found.preset) {
            const std::optional<decimal> number = project.directory->numberOf(activeId);
            found.number = number ? *number : std::numeric_limits<double>::infinity();
        }
        return Code::Ok;
    }
    const std::optional<double> number = presetNumberOf(key);
    if (!number)
        return Code::BadParameterType;
    if (*number < 1.0 || *number > HighestPresetNumber)
        return Code::BadParameterValue;
    const Archive::ObjectId id = project.directory->objectIdOf(*number);
    if (id == Archive::INVALID_OBJECT)
        return Code::ObjectNotFound;
    found.preset = committedAs<Preset>(Archive::ObjectRef(Archive::CURRENT_DATABASE, PRESET_ARRAY_ID, id));
    if (!found.preset)
        return Code::ObjectNotFound;
    found.number = *number;
    return Code::Ok;
}

// The stored name, or "Preset " and the number for a preset without one.
QString presetName(const FoundPreset &found)
{
    if (!found.preset->name.isEmpty())
        return found.preset->name;
    return QStringLiteral("Preset ") + QString::number(found.number, 'g', 6);
}

// The active number as text: "-" for a preset without a number, else its whole part.
QString activeNumberText(const FoundPreset &found)
{
    if (!found.preset)
        return QStringLiteral("0");
    if (!std::isfinite(found.number))
        return QStringLiteral("-");
    return QString::number(std::trunc(found.number), 'f', 0);
}

// The handlers of one preset item: none found gives the lookup's code as the overall code.
std::optional<FoundPreset> presetItem(const QVariant &key, TransactionResult &refusal)
{
    if (!isProjectLoaded()) {
        refusal = TransactionResult(Code::NoProjectLoaded);
        return std::nullopt;
    }
    const std::optional<PresetProject> project = presetProject();
    if (!project) {
        refusal = TransactionResult(Code::NoProjectLoaded);
        return std::nullopt;
    }
    // An item path always names a number; the null key, which names the active preset, is none.
    FoundPreset found;
    const ResponseCode code = key.isNull() ? Code::BadParameterType : findPreset(*project, key, found);
    if (code != Code::Ok) {
        refusal = TransactionResult(code);
        return std::nullopt;
    }
    return found;
}

EndPointResult getPresetStatus(const FoundPreset &found)
{
    const std::shared_ptr<const EditPreset> editPreset = committedAs<EditPreset>(editPresetRef);
    if (!editPreset)
        return statusResult(Code::NoProjectLoaded);
    const bool active = editPreset->activePresetId == found.preset->id();
    return valueResult(active ? QStringLiteral("Active") : QStringLiteral("Inactive"));
}

EndPointResult setPresetName(const FoundPreset &found, const QVariant &value)
{
    if (!value.isValid() || !value.canConvert<QString>())
        return statusResult(Code::BadParameterType);
    const QString name = value.toString();
    if (name == found.preset->name)
        return statusResult(Code::Ok);
    return commandResult(std::make_unique<SetPresetNameCommand>(found.number, name));
}

EndPointResult recallPreset(const QVariant &value)
{
    // A null value would name the active preset.
    if (!value.isValid() || value.isNull())
        return statusResult(Code::BadParameterType);
    const std::optional<PresetProject> project = presetProject();
    if (!project)
        return statusResult(Code::NoProjectLoaded);
    FoundPreset found;
    const ResponseCode code = findPreset(*project, value, found);
    if (code != Code::Ok)
        return statusResult(code);
    if (project->editPreset->activePresetId == found.preset->id())
        return statusResult(Code::Ok);
    return commandResult(std::make_unique<ApplyPresetCommand>(found.number));
}

} // namespace

TransactionResult getPreset(const QVariant &key, const EndPointIdSet &ids)
{
    TransactionResult refusal;
    const std::optional<FoundPreset> found = presetItem(key, refusal);
    if (!found)
        return refusal;
    return fetchSettings(ids, [&found](ZentavoEndPointId id) {
        switch (EndPointId(id)) {
        case PresetId::Name:
            return valueResult(presetName(*found));
        case PresetId::Status:
            return getPresetStatus(*found);
        default:
            return EndPointResult();
        }
    });
}

TransactionResult setPreset(const QVariant &key, const EndPointValueMap &values)
{
    TransactionResult refusal;
    const std::optional<FoundPreset> found = presetItem(key, refusal);
    if (!found)
        return refusal;
    return applySettings(values, [&found](ZentavoEndPointId id, const QVariant &value) {
        return EndPointId(id) == PresetId::Name ? setPresetName(*found, value) : EndPointResult();
    });
}

TransactionResult getActivePreset(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    const std::optional<PresetProject> project = presetProject();
    if (!project)
        return TransactionResult(Code::NoProjectLoaded);
    FoundPreset found;
    findPreset(*project, QVariant(), found);
    return fetchSettings(ids, [&found](ZentavoEndPointId id) {
        switch (EndPointId(id)) {
        case PresetId::ActiveName:
            return valueResult(found.preset ? presetName(found) : QString());
        case PresetId::ActiveNumber:
            return valueResult(activeNumberText(found));
        default:
            return EndPointResult();
        }
    });
}

TransactionResult setActivePreset(const QVariant & /*key*/, const EndPointValueMap &values)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    if (!presetProject())
        return TransactionResult(Code::NoProjectLoaded);
    return applySettings(values, [](ZentavoEndPointId id, const QVariant &value) {
        return EndPointId(id) == PresetId::ActiveNumber ? recallPreset(value) : EndPointResult();
    });
}

TransactionResult listPresetKeys(QList<QVariant> &keys)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    const std::shared_ptr<const PresetDirectory> directory = committedAs<PresetDirectory>(presetDirectoryRef);
    if (!directory)
        return TransactionResult(Code::NoProjectLoaded);
    for (const auto &entry : directory->byNumber())
        keys << QVariant(entry.first);
    return TransactionResult(Code::Ok);
}

} // namespace RemoteApi
