/*
 * Stores no versions or images, so the answers do not depend on earlier calls. An empty optional
 * means success from noteSource but no version from servedVersion.
 */
#include "fixture_library/PanelFirmwareImageCache.h"

#include <QCoreApplication>

void PanelFirmwareImageCache::clear() { }

void PanelFirmwareImageCache::erasePackEntries(const FixturePack::Id &) { }

std::optional<QString> PanelFirmwareImageCache::noteSource(const FixTemplateKey &, const FixturePack::Id &,
                                                           const FixturePack &)
{
    return std::nullopt;
}

std::optional<FixturePack::FixtureVersion> PanelFirmwareImageCache::servedVersion(const FixTemplateKey &) const
{
    return std::nullopt;
}

// Every key gets the error text, and the handle is left as it was, so callers must check the
// result before using its buffer.
std::optional<QString> PanelFirmwareImageCache::buildImage(PanelImageHandle &, const FixTemplateKey &key, int)
{
    return QCoreApplication::translate("QObject", "Could not find fixture key '%1' in the fixture library.")
        .arg(key.toString());
}
