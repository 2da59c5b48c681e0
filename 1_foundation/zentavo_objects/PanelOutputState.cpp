/*
 * Sorts panels into two running counts and streams them; countPanel only adds, so a new tally has
 * to start from zeroed fields.
 */
#include "zentavo_objects/PanelOutputState.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void PanelOutputState::read(InStream &in)
{
    in >> oldFirmwarePanelCount >> quentUnsupportedPanelCount;
}

void PanelOutputState::write(OutStream &out) const
{
    out << oldFirmwarePanelCount << quentUnsupportedPanelCount;
}

std::unique_ptr<Archive::ObjectBase> PanelOutputState::clone() const
{
    return copyWithoutId(*this);
}

void PanelOutputState::countPanel(const SoftwareVersion &firmware, bool templateHasQuent)
{
    // The template matters only from 3.2 on: firmware 3.1 counts as unsupported even when its
    // template has Quent.
    if (firmware.major <= 2) {
        ++oldFirmwarePanelCount;
        ++quentUnsupportedPanelCount;
    } else if (firmware.major == 3 && firmware.minor <= 1) {
        ++quentUnsupportedPanelCount;
    } else if (!templateHasQuent) {
        ++quentUnsupportedPanelCount;
    }
}
