#pragma once
// For every panel type a loaded pack provides: the pack that wins it and the template loaded
// from that pack; plus the built-in distribution-box template (812, 255, 255) that no pack
// provides. A template is handed out only once it loaded whole: an entry made for a pack that
// does not win, or whose load failed, answers none. The library's thread only.

#include "fixture_library/FixturePack.h"

#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/PlatformKey.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

class FixTemplateCache
{
public:
    // The maker's own manufacturer id; its keys are answered without a pack.
    static constexpr quint16 OwnManufacturerId = 812;
    static constexpr FixTemplateKey BuiltInKey = FixTemplateKey(255, 255, OwnManufacturerId);
    static bool isOwnManufacturer(const FixTemplateKey &key) { return key.manufacturerId == OwnManufacturerId; }

    struct Entry
    {
        Entry();
        Entry(const Entry &other);
        Entry &operator=(const Entry &other);
        Entry(Entry &&) = default;
        Entry &operator=(Entry &&) = default;

        FixturePack::Id winningPackId;
        // Absent after dropTemplate.
        std::unique_ptr<FixtureTemplate> fixtureTemplate;
        // The template was read whole from the winning pack (or is the built-in one).
        bool loaded = false;
    };

    // `templateLoadOption` is the scope filter handed to FixturePack::loadFixtureTemplate.
    explicit FixTemplateCache(quint32 templateLoadOption = 0) : m_templateLoadOption(templateLoadOption) { }

    void clear() { m_entries.clear(); }
    // Removes every entry whose key the predicate selects, keys in ascending order.
    void eraseIf(const std::function<bool(const FixTemplateKey &)> &predicate);
    void ensureBuiltInTemplate();
    // Adds the entry, replacing one of the key.
    void insert(const FixTemplateKey &key, const Entry &entry) { m_entries[key] = entry; }

    // Called for each (key, pack listing it): makes the entry, and for the winner that has not
    // won yet reads its template. The failure text of a failed read (the pack's name for the
    // key); the entry then keeps the winner, so the failure is reported once, and answers none.
    std::optional<QString> loadWinningTemplate(const FixTemplateKey &key, const FixturePack::Id &packId,
                                               FixturePack &pack, bool isWinner);
    // When packId wins the key: the next loadWinningTemplate for it reads the template again,
    // into the same object; until then the entry keeps its template.
    void markStale(const FixTemplateKey &key, const FixturePack::Id &packId);
    // Drops the template of the key when packId wins it.
    void dropTemplate(const FixTemplateKey &key, const FixturePack::Id &packId);

    // The loaded template of the key; null for other keys of manufacturer 812 than the built-in.
    const FixtureTemplate *fixtureTemplate(const FixTemplateKey &key) const;
    bool isWinningPack(const FixTemplateKey &key, const FixturePack::Id &id) const;
    std::optional<PlatformKey> platformKeyOf(const FixTemplateKey &key) const;
    std::optional<QString> fixtureNameOf(const FixTemplateKey &key) const;
    // Whether the key's template runs on the platform (mode 4 also accepts other platforms, and
    // for a factory FPGA other card types only when the template's card type is 3).
    bool matchesPlatform(const FixTemplateKey &key, const PlatformKey &platform, int mode) const;

    const std::map<FixTemplateKey, Entry> &entries() const { return m_entries; }
    std::size_t size() const { return m_entries.size(); }

private:
    quint32 m_templateLoadOption;
    std::map<FixTemplateKey, Entry> m_entries;
};
