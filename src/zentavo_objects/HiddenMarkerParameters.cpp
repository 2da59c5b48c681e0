#include "zentavo_objects/HiddenMarkerParameters.h"

#include "zentavo_objects/UnsupportedStreamError.h"

namespace {

constexpr const char *ControlsName = "HiddenMarkerParameters::CommonControls";

} // namespace

void HiddenMarkerParameters::CommonControls::read(InStream &)
{
    throw UnsupportedStreamError(ControlsName, staticTypeId(), UnsupportedStreamError::Direction::Read);
}

void HiddenMarkerParameters::CommonControls::write(OutStream &) const
{
    throw UnsupportedStreamError(ControlsName, staticTypeId(), UnsupportedStreamError::Direction::Write);
}

uint32_t HiddenMarkerParameters::CommonControls::typeId() const
{
    return staticTypeId();
}

HiddenMarkerParameters::CommonControls::~CommonControls() = default;
