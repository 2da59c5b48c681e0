/*
 * Keeps one entry per panel type, with the pack that wins it and the template read from that pack.
 * Loading is driven from outside, once per key and pack; markStale and dropTemplate reset the
 * recorded winner so that the next call for the winning pack reads again. The lookups all go
 * through fixtureTemplate(), which answers only for loaded entries. The pointers it returns are
 * owned by the cache.
 */
#include "fixture_library/internals/FixTemplateCache.h"

#include "zentavo_objects/BuiltInTemplateData.h"

FixTemplateCache::Entry::Entry() : fixtureTemplate(std::make_unique<FixtureTemplate>()) { }

// Copies the template itself, so two entries never share one; an absent template stays absent.
FixTemplateCache::Entry::Entry(const Entry &other)
    : winningPackId(other.winningPackId),
      fixtureTemplate(other.fixtureTemplate ? std::make_unique<FixtureTemplate>(*other.fixtureTemplate) : nullptr),
      loaded(other.loaded)
{ }

FixTemplateCache::Entry &FixTemplateCache::Entry::operator=(const Entry &other)
{
    if (this != &other) {
        // The copy is made before anything here changes, so an exception while copying leaves this
        // entry intact. The second step uses the move assignment and therefore does not recurse.
        Entry copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void FixTemplateCache::eraseIf(const std::function<bool(const FixTemplateKey &)> &predicate)
{
    // Erasing invalidates the iterator, so the loop continues from the one that erase returns.
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = predicate(it->first) ? m_entries.erase(it) : std::next(it);
}

void FixTemplateCache::ensureBuiltInTemplate()
{
    // Repeated calls are harmless, but clear() removes this entry too, and it is then gone until
    // the next call.
    if (m_entries.count(BuiltInKey) != 0)
        return;
    Entry entry;
    FixtureTemplate &distributionBox = *entry.fixtureTemplate;
    distributionBox.key = BuiltInKey;
    distributionBox.name = QStringLiteral("Sorel");
    distributionBox.shortName = QStringLiteral("Sorel");
    distributionBox.fixtureClass = FixtureClass::DistributionUnit;
    for (const Parameter &parameter : builtInParameters(qint32(FixtureClass::DistributionUnit)))
        distributionBox.addParameter(parameter, false);
    entry.loaded = true;
    m_entries.emplace(BuiltInKey, std::move(entry));
}

std::optional<QString> FixTemplateCache::loadWinningTemplate(const FixTemplateKey &key, const FixturePack::Id &packId,
                                                             FixturePack &pack, bool isWinner)
{
    // Creates the entry even for a pack that does not win; it stays unloaded, so lookups find
    // nothing in it.
    Entry &entry = m_entries[key];
    // No value means either nothing to do or a successful read. If pack A has won and B now
    // arrives as winner, the ids differ and B is read; a second call for B ends here.
    if (!isWinner || entry.winningPackId == packId)
        return std::nullopt;
    entry.winningPackId = packId;
    entry.loaded = false;
    // Only a dropped template needs a new object. Otherwise the old one is refilled in place, so
    // pointers handed out earlier stay valid but see the new contents.
    if (!entry.fixtureTemplate)
        entry.fixtureTemplate = std::make_unique<FixtureTemplate>();
    *entry.fixtureTemplate = FixtureTemplate();
    if (pack.loadFixtureTemplate(key, *entry.fixtureTemplate, int(m_templateLoadOption))) {
        entry.loaded = true;
        return std::nullopt;
    }
    // Nothing of a half-read template is handed out.
    *entry.fixtureTemplate = FixtureTemplate();
    return pack.fixtureName(key);
}

void FixTemplateCache::markStale(const FixTemplateKey &key, const FixturePack::Id &packId)
{
    const auto it = m_entries.find(key);
    // Only the id is reset: the template stays available, while isWinningPack() answers false for
    // this pack until the reload.
    if (it != m_entries.end() && it->second.winningPackId == packId)
        it->second.winningPackId = FixturePack::Id();
}

void FixTemplateCache::dropTemplate(const FixTemplateKey &key, const FixturePack::Id &packId)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end() || it->second.winningPackId != packId)
        return;
    // Destroys the object, so pointers obtained from fixtureTemplate() for this key must no longer
    // be used.
    it->second.fixtureTemplate.reset();
    it->second.loaded = false;
    it->second.winningPackId = FixturePack::Id();
}

const FixtureTemplate *FixTemplateCache::fixtureTemplate(const FixTemplateKey &key) const
{
    if (key.manufacturerId == OwnManufacturerId && key.familyId != BuiltInKey.familyId)
        return nullptr;
    const auto it = m_entries.find(key);
    if (it == m_entries.end() || !it->second.loaded)
        return nullptr;
    return it->second.fixtureTemplate.get();
}

bool FixTemplateCache::isWinningPack(const FixTemplateKey &key, const FixturePack::Id &id) const
{
    const auto it = m_entries.find(key);
    return it != m_entries.end() && it->second.winningPackId == id;
}

std::optional<PlatformKey> FixTemplateCache::platformKeyOf(const FixTemplateKey &key) const
{
    const FixtureTemplate *found = fixtureTemplate(key);
    return found ? std::optional<PlatformKey>(found->platformKey) : std::nullopt;
}

std::optional<QString> FixTemplateCache::fixtureNameOf(const FixTemplateKey &key) const
{
    const FixtureTemplate *found = fixtureTemplate(key);
    return found ? std::optional<QString>(found->name) : std::nullopt;
}

bool FixTemplateCache::matchesPlatform(const FixTemplateKey &key, const PlatformKey &platform, int mode) const
{
    const FixtureTemplate *found = fixtureTemplate(key);
    if (!found)
        return false;
    const PlatformKey &own = found->platformKey;
    constexpr int AnyPlatformMode = 4;
    // For a platform without the factory FPGA the whole key has to match, unless mode 4 accepts it
    // anyway.
    if (platform.fpgaType != FpgaType::Factory)
        return platform == own || mode == AnyPlatformMode;
    // With a factory FPGA only the card types are compared, so a different physical layer still
    // matches. If the card types differ, mode 4 helps only a template made for Lomex.
    return platform.cardType == own.cardType || (mode == AnyPlatformMode && own.cardType == CardType::Lomex);
}
