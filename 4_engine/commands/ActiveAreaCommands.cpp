#include "commands/ActiveAreaCommands.h"

#include "command_helpers/PresetDirectory.h"
#include "commands/CommandExecutor.h"

#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <utility>

namespace {

constexpr char SetActiveAreaText[] = QT_TRANSLATE_NOOP("QObject", "Set Active Area");
constexpr char SetAspectRatioText[] = QT_TRANSLATE_NOOP("QObject", "Set Active Area Aspect Ratio");
constexpr char SetScalerEnabledText[] = QT_TRANSLATE_NOOP("QObject", "Set Scaler Enabled");
constexpr char SetScalerModeText[] = QT_TRANSLATE_NOOP("QObject", "Set Scaler Mode");

constexpr unsigned int AreaEditNeverMerges = ~0u;

// The committed active area of the current preset, null when it has none.
const ActiveAreaPreset *committedActiveArea(Archive::ConstObjectPtr &holder)
{
    const Preset *preset = committedCurrentPreset(holder);
    return preset ? preset->activeAreaPreset.get() : nullptr;
}

// The current preset's active area in the open transaction with the fade time set to 0; null
// when the preset has none.
ActiveAreaPreset *editedActiveArea(Archive::ObjectPtr &holder)
{
    Preset *preset = editedCurrentPreset(holder);
    if (!preset)
        return nullptr;
    preset->fadeTimeMs = 0;
    return preset->activeAreaPreset.get();
}

// The preset keeps the lock in a byte, the command in 32 bits.
void exchangeLock(quint32 &lock, quint8 &stored)
{
    const quint8 previous = stored;
    stored = quint8(lock);
    lock = previous;
}

bool negativeEdgesAllowed()
{
    const CommandExecutor *executor = CommandExecutor::instance();
    const auto platform = executor ? executor->platformDefinition() : nullptr;
    return platform && (platform->features & PlatformFeature::ViewportEditing);
}

// Within the limits, the size limits truncated to whole pixels; sizes in 64 bits, so that
// extreme edges cannot overflow.
bool withinLimits(const QRect &area, const ActiveAreaLimits &limits)
{
    const qint64 width = qint64(area.right()) - area.left() + 1;
    const qint64 height = qint64(area.bottom()) - area.top() + 1;
    const auto whole = [](double value) { return qint64(value); };
    return area.left() >= limits.minimumLeft && area.left() <= limits.maximumLeft && area.top() >= limits.minimumTop &&
        area.top() <= limits.maximumTop && width >= whole(limits.minimumWidth) &&
        width - 1 < whole(limits.maximumWidth) && height >= whole(limits.minimumHeight) &&
        height - 1 < whole(limits.maximumHeight);
}

} // namespace

SetActiveAreaCommand::SetActiveAreaCommand(const QRect &area, AspectRatioLock lock, unsigned int mergeKey)
    : ArchiveCommand(translatedUndoText<SetActiveAreaText>),
      m_area(area),
      m_lock(quint32(lock == AspectRatioLock::KeepReference ? AspectRatioLock::Free : lock)),
      m_mergeKey(mergeKey)
{ }

bool SetActiveAreaCommand::prepare()
{
    const Archive::ConstObjectPtr canvasObject = Archive::getObject(canvasPropertiesRef);
    const auto *canvas = canvasObject.as<CanvasProperties>();
    Archive::ConstObjectPtr holder;
    const ActiveAreaPreset *current = committedActiveArea(holder);
    if (!canvas || !current)
        return false;
    const ActiveAreaLimits limits =
        activeAreaLimits(AspectRatioLock(m_lock), canvas->capacity.resolution, negativeEdgesAllowed());
    if (!withinLimits(m_area, limits))
        return false;
    if (!current->flag) {
        m_changesScaler = true;
        m_scalerEnabled = true;
    }
    return true;
}

bool SetActiveAreaCommand::mergeWith(const QUndoCommand *other)
{
    const auto *command = static_cast<const SetActiveAreaCommand *>(other);
    return m_mergeKey != AreaEditNeverMerges && command->m_mergeKey == m_mergeKey;
}

void SetActiveAreaCommand::exchange()
{
    Archive::ObjectPtr holder;
    ActiveAreaPreset *area = editedActiveArea(holder);
    if (!area)
        return;
    std::swap(m_area, area->area);
    exchangeLock(m_lock, area->modeByte);
    if (m_changesScaler)
        std::swap(m_scalerEnabled, area->flag);
}

SetActiveAreaAspectRatioCommand::SetActiveAreaAspectRatioCommand(AspectRatioLock lock)
    : ArchiveCommand(translatedUndoText<SetAspectRatioText>), m_lock(quint32(lock))
{ }

bool SetActiveAreaAspectRatioCommand::prepare()
{
    if (m_lock == quint32(AspectRatioLock::KeepReference))
        return false;
    Archive::ConstObjectPtr holder;
    const ActiveAreaPreset *current = committedActiveArea(holder);
    if (!current || current->modeByte == m_lock)
        return false;
    const qint64 height = qint64(current->area.bottom()) - current->area.top() + 1;
    if (m_lock == quint32(AspectRatioLock::FourByThree) || m_lock == quint32(AspectRatioLock::SixteenByNine)) {
        const qint64 width = m_lock == quint32(AspectRatioLock::FourByThree) ? (4 * height) / 3 : (16 * height) / 9;
        m_area = current->area;
        m_area.setRight(int(current->area.left() + width - 1));
        m_changesArea = true;
    }
    if (!current->flag) {
        m_changesScaler = true;
        m_scalerEnabled = true;
    }
    return true;
}

void SetActiveAreaAspectRatioCommand::exchange()
{
    Archive::ObjectPtr holder;
    ActiveAreaPreset *area = editedActiveArea(holder);
    if (!area)
        return;
    exchangeLock(m_lock, area->modeByte);
    if (m_changesArea)
        std::swap(m_area, area->area);
    if (m_changesScaler)
        std::swap(m_scalerEnabled, area->flag);
}

SetScalerEnabledCommand::SetScalerEnabledCommand(bool enabled)
    : ArchiveCommand(translatedUndoText<SetScalerEnabledText>), m_enabled(enabled)
{ }

bool SetScalerEnabledCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const ActiveAreaPreset *current = committedActiveArea(holder);
    return current && current->flag != m_enabled;
}

void SetScalerEnabledCommand::exchange()
{
    Archive::ObjectPtr holder;
    if (ActiveAreaPreset *area = editedActiveArea(holder))
        std::swap(m_enabled, area->flag);
}

SetScalerModeCommand::SetScalerModeCommand(ScalingInterpolationMode mode)
    : ArchiveCommand(translatedUndoText<SetScalerModeText>), m_mode(mode)
{ }

void SetScalerModeCommand::exchange()
{
    Archive::ObjectPtr holder;
    ActiveAreaPreset *area = editedActiveArea(holder);
    if (!area)
        return;
    const ScalingInterpolationMode previous = area->secondModeByte;
    area->secondModeByte = quint8(m_mode);
    m_mode = previous;
}
