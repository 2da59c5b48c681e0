#pragma once
// Per panel type, the fixture versions that packs supply and the panel firmware images assembled
// from them. Until the image cache is built it keeps nothing: noting a source is accepted, no
// version is served and no image can be built. The library calls it wherever packs come and go,
// so the cache plugs in here without a change to the library. The library's thread only.

#include "fixture_library/FixturePack.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class FixtureLibrary;

// A read-only buffer over one assembled image, with a shared reference that keeps its bytes.
struct PanelImageHandle
{
    std::shared_ptr<const QByteArray> data;
    std::unique_ptr<QBuffer> buffer;
};

class PanelFirmwareImageCache
{
public:
    explicit PanelFirmwareImageCache(const FixtureLibrary *library) : m_library(library) { }

    const FixtureLibrary *library() const { return m_library; }

    void clear();
    // Removes the versions that came from the pack.
    void erasePackEntries(const FixturePack::Id &packId);
    // Notes the key's version in the pack; an error text when the pack cannot serve it.
    std::optional<QString> noteSource(const FixTemplateKey &key, const FixturePack::Id &packId,
                                      const FixturePack &pack);
    // The version served for the key, none when there is none.
    std::optional<FixturePack::FixtureVersion> servedVersion(const FixTemplateKey &key) const;
    // Hands the handle the image of the key's served version for the selector; the error text
    // when there is none.
    std::optional<QString> buildImage(PanelImageHandle &handle, const FixTemplateKey &key, int imageSelector);

private:
    const FixtureLibrary *m_library;
};
