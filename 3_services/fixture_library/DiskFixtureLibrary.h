#pragma once
// The fixture library of packs on disk: the pack manager keeps the bundles and expanded packs of
// the pack folder (and the built-in packs it expands), the loaded packs are read from there, and
// the open project's own templates serve, as one more pack, the keys no installed pack provides.
// Adds loading and unloading of the whole library and the operations that change what is
// installed or how it is ranked.
//
// The main thread only, like the base. exportPack copies the bundle on a thread of the global
// pool while it keeps the event loop turning; while that copy runs the pack's files stay: deleting
// the pack, replacing it and restoring the defaults are refused.

#include "fixture_library/FixtureLibrary.h"
#include "fixture_library/FixturePackManager.h"
#include "fixture_library/PanelFirmwareImageCache.h"
#include "fixture_library/ProjectFixPack.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class DiskFixtureLibrary : public FixtureLibrary
{
    Q_OBJECT

public:
    // The two folders go to the pack manager, and with them the flush that makes its writes
    // durable (the storage layer's sync when none is given).
    DiskFixtureLibrary(const QString &packFolder, const QString &builtInPackFolder, int parameterScope,
                       FixturePackManager::FlushFunction flush = {});
    ~DiskFixtureLibrary() override;

    // Installs the bundle at the path, which must hold the announced pack: it is checked, installed
    // and loaded before the registered pack of that id (which keeps its place in the order) and,
    // with removeExistingIssues, the other issues of its release are removed. A bundle that fails
    // leaves the installed packs as they were.
    bool addPack(const QString &path, const FixturePack::Id &packId, bool removeExistingIssues,
                 ProgressReporter &handler, MessageHandler *messages) override;
    // Deleting forgets the packs and removes their files, a built-in pack with a marker that keeps
    // it away (deleteAllPacks leaves none: the built-in packs return at the next load). True when
    // every id was loaded and all its files went.
    bool deletePack(const FixturePack::Id &id, ProgressReporter &handler, MessageHandler *messages) override;
    bool deletePacks(const std::vector<FixturePack::Id> &ids, ProgressReporter &handler,
                     MessageHandler *messages) override;
    bool deleteAllPacks(ProgressReporter &handler, MessageHandler *messages) override;
    // Moves the block of count packs at oldIdx so that it lands at newIdx; false, with nothing
    // moved, for a block outside the order or a target inside the block.
    bool movePacks(uint oldIdx, uint newIdx, uint count, ProgressReporter &handler, MessageHandler *messages) override;
    // Accepted only as a permutation of the current order.
    bool setPackOrder(const std::vector<FixturePack::Id> &order, ProgressReporter &handler,
                      MessageHandler *messages) override;
    // Empties the pack folder, expands the built-in packs again and, with reload, loads them. True
    // when every step succeeded.
    bool restoreDefaults(bool reload, ProgressReporter &handler, MessageHandler *messages) override;
    // The keys, a root node's with its sub-devices, prefer the pack (stored as given).
    void setPackPreference(const std::set<FixTemplateKey> &keys, const FixturePack::Id &version,
                           ProgressReporter &handler) override;
    void clearPackPreference(const std::set<FixTemplateKey> &keys, ProgressReporter &handler) override;
    // Copies the pack's bundle file to the destination, which must not exist: into a temporary
    // file beside it that takes the destination's name once complete. A cancel of the handler
    // ends the wait at once with false; the copy then stops on its own and its temporary file
    // goes, as it does when the copy fails.
    bool exportPack(const FixturePack::Id &id, const QFileInfo &destination, ProgressReporter &handler) const override;

    std::optional<PlatformKey> platformKey(const FixTemplateKey &key) const override;
    QString fixtureName(const FixTemplateKey &key) const override;
    // The base answer, else the project pack when it holds the key.
    FixturePack::Id sourcePackOf(const FixTemplateKey &key) const override;
    void forgetPack(const FixturePack::Id &id, ProgressReporter &handler, MessageHandler *messages) override;
    void eraseImageCacheEntries(const FixturePack::Id &id) override;
    std::optional<QString> cachePanelImages(const FixTemplateKey &key, const FixturePack::Id &packId,
                                            const FixturePack *pack) override;
    void clearCaches() override;

    // Expands the missing built-in packs and loads every installed pack, the saved order and the
    // saved preferences; a loaded library is unloaded first. Packs that fail are reported by the
    // pack manager and left out. Always true.
    virtual bool loadLibrary(ProgressReporter &handler, MessageHandler *messages);
    // Empties the library; the files stay.
    virtual void unloadLibrary(ProgressReporter &handler, MessageHandler *messages);

    // The loaded pack, else the project pack for its id, else null.
    FixturePack *findPack(const FixturePack::Id &id) const;
    FixturePack *packAt(quint32 index) const;
    // The panel image version the key should run; without one, zero versions and revision 0xFFFF.
    PanelImageVersion panelImageVersion(const FixTemplateKey &key) const;
    // Attaches the handle to the key's image for the receiver card type; the error text otherwise.
    std::optional<QString> buildPanelImage(PanelImageHandle &handle, const FixTemplateKey &key, int cardType);
    // The key's Config image from the pack that supplies it; false when there is none.
    bool firmwareImage(const FixTemplateKey &key, int cardType, QByteArray &output) const;
    // The factory image of the receiver card type in the factory image directory; empty without.
    QString factoryImagePath(int receiverCardType) const;
    void setFactoryImageDirectory(const QString &path);
    bool loadResourceManufacturers();
    bool internalLoadAllPacks(ProgressReporter &handler, MessageHandler *messages);
    bool internalLoadPack(const FixturePack::Id &id, ProgressReporter &handler, MessageHandler *messages);

    // The open project's templates.
    void addProjectTemplates(const std::vector<FixtureTemplate> &templates, ProgressReporter &handler);
    void updateProjectTemplates(const std::vector<FixtureTemplate> &added, const std::vector<FixtureTemplate> &removed,
                                const std::vector<FixtureTemplate> &changed);
    void clearProjectTemplates(ProgressReporter &handler);
    // Unloads and forgets the installed packs (files stay); signals libraryCleaned unless the
    // library was empty.
    void cleanLibrary();
    // Unloads now, or after the open change bracket has ended.
    void unloadLibraryWhenIdle();
    // Forgets and removes the packs; the number of ids that were not loaded or not removed.
    int deletePacksInternal(const std::vector<FixturePack::Id> &ids, bool suppressBuiltIn, ProgressReporter &handler,
                            MessageHandler *messages);

    bool isLoaded() const { return m_loaded; }
    FixturePackManager &packManager() { return m_packManager; }
    const ProjectFixPack &projectPack() const { return *m_projectPack; }

private:
    struct ReceiverCard
    {
        QString name;
        PlatformKey platformKey;
    };

    void storeLoadedPack(ProgressReporter &handler, const FixturePack::Id &id, FixturePack &&pack,
                         FixturePack::BundleFormat format);
    void registerProjectPack();
    bool addPackInScope(const QString &path, const FixturePack::Id &packId, bool removeExistingIssues,
                        ProgressReporter &handler, MessageHandler *messages);
    std::set<FixTemplateKey> affectedKeys(const std::set<FixTemplateKey> &keys) const;
    bool isExporting(const FixturePack::Id &id) const { return m_exportingPacks.count(id) != 0; }
    const ReceiverCard *receiverCard(const FixTemplateKey &key) const;
    void savePackOrder();
    void savePackPreferences();

    FixturePackManager m_packManager;
    QString m_factoryImageDirectory;
    bool m_loaded = false;
    std::unique_ptr<ProjectFixPack> m_projectPack;
    // Filled lazily by questions about distribution-unit keys.
    mutable PanelFirmwareImageCache m_panelImageCache;
    std::map<FixTemplateKey, ReceiverCard> m_receiverCards;
    std::map<FixturePack::Id, std::unique_ptr<FixturePack>> m_loadedPacks;
    // The packs whose bundle an export is copying (an export may run inside another one's loop).
    mutable std::multiset<FixturePack::Id> m_exportingPacks;
};
