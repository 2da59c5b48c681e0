/*
 * Reduces variants of different types to one whole number, so that segment data and model values
 * can be compared with each other.
 */
#include "video_panels/SegmentNumbers.h"

#include "vortan_core/ScaleMode.h"
#include "vortan_widgets/SegmentedControl.h"
#include "zentavo_objects/HdrFormat.h"
#include "zentavo_objects/SpectrelTargets.h"

namespace {

// Matches the exact registered type and leaves the number untouched otherwise, so the caller can
// try one enumeration after another.
template<typename Enum> bool segmentEnumNumber(const QVariant &value, qlonglong &number)
{
    if (value.userType() != qMetaTypeId<Enum>())
        return false;
    number = qlonglong(value.value<Enum>());
    return true;
}

} // namespace

std::optional<qlonglong> segmentNumberOf(const QVariant &value)
{
    qlonglong number = 0;
    if (segmentEnumNumber<HdrFormat>(value, number) || segmentEnumNumber<Spectrel::RgbTargets>(value, number) ||
        segmentEnumNumber<Vortan::ScaleMode>(value, number))
        return number;
    // There is no conversion from text or floating point: true matches a segment holding 1, but
    // 1.0 matches nothing.
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Char:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

int findSegmentNumber(const SegmentedControl *control, const QVariant &value)
{
    const std::optional<qlonglong> wanted = segmentNumberOf(value);
    // Two empty optionals compare equal, so without this check a value with no number would match
    // the first segment that has none either.
    if (!control || !wanted)
        return -1;
    for (int index = 0; index < control->count(); ++index) {
        if (segmentNumberOf(control->itemData(index)) == wanted)
            return index;
    }
    return -1;
}
