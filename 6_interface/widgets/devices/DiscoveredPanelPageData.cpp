/*
 * Reads and converts the page value. The four reference getters share one template with a
 * fallback, and both QVariant conversions call metaTypeId first, so the type and its comparator
 * are registered before a variant is built or examined. The two free functions make a hue colour
 * and a two-line text.
 */
#include "widgets/devices/DiscoveredPanelPageData.h"

namespace {

template<typename T> T discoveredPanelPageRef(const DiscoveredPanelPageData::Ref &ref)
{
    if (const T *held = std::get_if<T>(&ref))
        return *held;
    // Only the first member is set here; the others keep their default initialisers, so the
    // fallback StringRef has panelId 0 and port WholeString.
    return T{0};
}

} // namespace

DiscoveredPanelPageData::TrunkRef DiscoveredPanelPageData::trunkRef() const
{
    return discoveredPanelPageRef<TrunkRef>(ref);
}

DiscoveredPanelPageData::OutputRef DiscoveredPanelPageData::outputRef() const
{
    return discoveredPanelPageRef<OutputRef>(ref);
}

DiscoveredPanelPageData::DeviceRef DiscoveredPanelPageData::deviceRef() const
{
    return discoveredPanelPageRef<DeviceRef>(ref);
}

DiscoveredPanelPageData::StringRef DiscoveredPanelPageData::stringRef() const
{
    return discoveredPanelPageRef<StringRef>(ref);
}

int DiscoveredPanelPageData::metaTypeId()
{
    // The static local makes the registration run once, even when several threads call this first.
    static const int id = [] {
        const int registered = qRegisterMetaType<DiscoveredPanelPageData>("DiscoveredPanelPageData");
        // QVariant compares the pages by value, so a chip and the browser see a page as unchanged.
        QMetaType::registerEqualsComparator<DiscoveredPanelPageData>();
        return registered;
    }();
    return id;
}

QVariant DiscoveredPanelPageData::toVariant() const
{
    metaTypeId();
    return QVariant::fromValue(*this);
}

DiscoveredPanelPageData DiscoveredPanelPageData::fromVariant(const QVariant &value)
{
    const int id = metaTypeId();
    if (value.userType() == id)
        return value.value<DiscoveredPanelPageData>();
    // convert changes the variant in place, so it works on a copy.
    QVariant converted = value;
    if (converted.isValid() && converted.convert(id))
        return converted.value<DiscoveredPanelPageData>();
    return DiscoveredPanelPageData();
}

QColor discoveredPanelsHueColour(quint32 index, quint32 count)
{
    if (count == 0)
        return QColor::fromHsvF(0, 1.0, 1.0);
    // Index 2 of 6 gives hue 1/3, a green. QColor takes hues from 0 to 1, so index must not exceed
    // count.
    return QColor::fromHsvF(double(index) / double(count), 1.0, 1.0);
}

QString discoveredPanelsTwoLines(const QString &first, const QString &second)
{
    // The two-argument arg fills both places in one pass, so a "%2" inside first stays as text.
    return QStringLiteral("%1\u2028%2").arg(first, second);
}
