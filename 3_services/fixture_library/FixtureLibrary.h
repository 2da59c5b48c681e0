#pragma once
// The one fixture library of the process: the loaded packs (a header each, their order and the
// per-key preferences), the manufacturers and sources they provide, and the template of every
// panel type loaded from the pack that wins it. Every change of the content runs inside a change
// scope; the outermost scope's end signals once, and the library's own receivers then rebuild the
// template cache, refresh the models and (on disk) store the order and preferences.
//
// Abstract: packs on disk, the project's templates and the pack operations come with
// DiskFixtureLibrary. Lives on the thread that created it (the application's main thread) and is
// used there only; no locks. A progress handler that processes events may let another operation
// run inside a change: it opens a nested scope and joins the open bracket.

#include "fixture_library/FixtureLibraryModels.h"
#include "fixture_library/FixturePack.h"
#include "fixture_library/internals/FixTemplateCache.h"
#include "fixture_library/internals/FixtureLibraryData.h"
#include "fixture_library/internals/ManufacturersCache.h"
#include "fixture_library/internals/ManusContainer.h"

#include "zentavo_objects/PlatformKey.h"

#include <QFileInfo>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class MessageHandler;
class ProgressReporter;

class FixtureLibrary : public QObject
{
    Q_OBJECT

public:
    // The pack of an id (a loaded pack, the project pack), null when there is none.
    using PackLookup = std::function<FixturePack *(const FixturePack::Id &)>;

    // Opens a change on construction and closes it on destruction. Scopes nest; only the
    // outermost one signals, with its own handler, and with forceRefreshes when any scope of the
    // bracket asked for it.
    class ChangeScope
    {
    public:
        ChangeScope(FixtureLibrary &library, ProgressReporter &handler, bool forceRefreshes);
        ~ChangeScope();
        ChangeScope(const ChangeScope &) = delete;
        ChangeScope &operator=(const ChangeScope &) = delete;

    private:
        FixtureLibrary &m_library;
        ProgressReporter &m_handler;
    };

    // A QObject without parent. `parameterScope` (0 all, 1 calibration, 2 processor) filters the
    // parameters and calibrations of every template loaded.
    explicit FixtureLibrary(int parameterScope);
    ~FixtureLibrary() override;

    // Registers the process's library and takes ownership of it; a second registration is fatal.
    static void setInstance(FixtureLibrary *library);
    // The registered library, null before registration.
    static FixtureLibrary *instance();
    // Whether a library is registered and lists a panel type besides the built-in one.
    static bool hasAnyFixture();

    bool isChangingFixtures() const;
    int parameterScope() const { return m_parameterScope; }

    // Pack operations. Each returns what happened: false when the operation did not do what was
    // asked, with the failure texts handed to the message handler (which may be null).
    virtual bool addPack(const QString &path, const FixturePack::Id &packId, bool removeExistingIssues,
                         ProgressReporter &handler, MessageHandler *messages) = 0;
    virtual bool deletePack(const FixturePack::Id &id, ProgressReporter &handler, MessageHandler *messages) = 0;
    virtual bool deletePacks(const std::vector<FixturePack::Id> &ids, ProgressReporter &handler,
                             MessageHandler *messages) = 0;
    virtual bool deleteAllPacks(ProgressReporter &handler, MessageHandler *messages) = 0;
    virtual bool movePacks(uint oldIdx, uint newIdx, uint count, ProgressReporter &handler,
                           MessageHandler *messages) = 0;
    virtual bool setPackOrder(const std::vector<FixturePack::Id> &order, ProgressReporter &handler,
                              MessageHandler *messages) = 0;
    virtual bool restoreDefaults(bool reload, ProgressReporter &handler, MessageHandler *messages) = 0;
    virtual void setPackPreference(const std::set<FixTemplateKey> &keys, const FixturePack::Id &version,
                                   ProgressReporter &handler) = 0;
    virtual void clearPackPreference(const std::set<FixTemplateKey> &keys, ProgressReporter &handler) = 0;
    virtual bool exportPack(const FixturePack::Id &id, const QFileInfo &destination,
                            ProgressReporter &handler) const = 0;

    // The cached template's platform key and name ("Unknown 0x<manufacturer>,<family>,<product>"
    // without one).
    virtual std::optional<PlatformKey> platformKey(const FixTemplateKey &key) const;
    virtual QString fixtureName(const FixTemplateKey &key) const;
    // The pack that supplies the key: the preferred pack, else the first of the order that lists
    // it; the null id for none and for the maker's own keys.
    virtual FixturePack::Id sourcePackOf(const FixTemplateKey &key) const;
    // Removes the pack from the library (content model, sources, cached templates it supplies,
    // header, place in the order, preferences naming it). Touches no file.
    virtual void forgetPack(const FixturePack::Id &id, ProgressReporter &handler, MessageHandler *messages);
    virtual void eraseImageCacheEntries(const FixturePack::Id &id);
    // Notes the panel images a source provides; an error text makes the source fail.
    virtual std::optional<QString> cachePanelImages(const FixTemplateKey &key, const FixturePack::Id &packId,
                                                    const FixturePack *pack);
    virtual void clearCaches();

    // Look-ups. A key, id or index that is not there answers none, null, -1 or false.
    // The loaded template of the key; null for the maker's own keys other than the distribution
    // box, for a key without a cache entry and for one whose template did not load.
    const FixtureTemplate *findFixtureTemplate(const FixTemplateKey &key) const;
    bool isCachedFrom(const FixTemplateKey &key, const FixturePack::Id &packId) const;
    // The cached root nodes that list the key among their sub-devices.
    std::set<FixTemplateKey> rootKeysOf(const FixTemplateKey &key) const;
    bool matchesPlatform(const FixTemplateKey &key, const PlatformKey &platform, int mode) const;
    QString manufacturerName(quint16 manufacturerId) const;
    bool hasPack(const FixturePack::Id &id) const;
    FixturePackIdSet loadedPackIds() const;
    FixturePackIdSet packsContainingFixture(const FixTemplateKey &key) const;
    std::set<quint8> loadedIssues(const FixturePack::Id &id) const;
    FixturePackIdVec packOrder() const;
    std::optional<FixturePack::Id> packIdAt(quint32 index) const;
    int indexOfPack(const FixturePack::Id &id) const;
    QStringList packNames() const;
    std::optional<QString> packName(const FixturePack::Id &id) const;
    std::optional<QString> packFileName(const FixturePack::Id &id) const;
    std::optional<quint8> packBundleFormat(const FixturePack::Id &id) const;
    bool isBuiltInPack(const FixturePack::Id &id) const;
    // "<name>: <version> Issue <letter>".
    std::optional<QString> packDisplayName(const FixturePack::Id &id) const;
    QAbstractItemModel *packContentModel(const FixturePack::Id &id) const;

    // The models the interface shows; they live as long as the library.
    FixtureLibraryModel *fixtureLibraryModel() { return &m_models.fixtureLibraryModel(); }
    QAbstractProxyModel *fixtureLibraryProxyModel() { return &m_models.fixtureLibraryModel(); }
    FixturePackHeadersModel *packHeadersModel() { return &m_models.packHeadersModel(); }
    FixtureListModel *fixtureListModel() { return &m_models.fixtureListModel(); }

    const FixtureLibraryData &libraryData() const { return m_data; }
    const ManusContainer &manufacturers() const { return m_manufacturers; }
    const FixTemplateCache &fixtureCache() const { return m_fixtureCache; }
    const ManufacturersCache &manufacturerNames() const { return m_manufacturerNames; }

    // Edits that open no change scope of their own; their callers run inside one.
    void addManufacturerSource(const FixturePack &pack, const FixTemplateKey &key);
    void removeManufacturerSources(const FixturePack::Id &id);
    void removeManufacturerSource(const FixTemplateKey &key, const FixturePack::Id &id);
    void addManufacturer(const ManusContainer::ManuEntry &manufacturer);
    void addPackInformation(const FixturePack::Id &id, const FixturePackHeader &header);
    void insertFixtureCacheEntry(const FixTemplateKey &key, const FixTemplateCache::Entry &entry);
    // Drops the cached templates of the keys the pack supplies now, and its panel images.
    void pruneFixTemplateCache(const FixturePack::Id &id);

signals:
    void beginChangeFixtures();
    // Direct connections only: the handler is the outermost scope's.
    void aboutToEndChangeFixtures(ProgressReporter &handler);
    void endChangeFixtures(bool forceRefreshes);
    void libraryCleaned();
    void libraryLoaded();

protected:
    // Visits every source of every manufacturer and loads the template of each key whose winner
    // changed; failed sources leave the manufacturers, and their texts go to `messages` once.
    void updateFixtureCache(const PackLookup &packs, ProgressReporter &handler, MessageHandler *messages);
    // Header at the top of the order (replacing one of the id), sources, content model.
    void registerPack(ProgressReporter &handler, const FixturePack::Id &id, const FixturePack &pack,
                      FixturePack::BundleFormat format);
    // Makes the saved order a permutation of the loaded packs and keeps the saved preferences
    // that name one.
    void applySavedOrder(const FixturePackIdVec &savedOrder, const FixturePackPreferences &savedPreferences);
    // Block move and replacement of the pack order; false when nothing was asked that can be done.
    bool moveInPackOrder(quint32 oldIdx, quint32 newIdx, quint32 count);
    bool replacePackOrder(const FixturePackIdVec &order);
    void setPreference(const FixTemplateKey &key, const FixturePack::Id &id) { m_data.setPreference(key, id); }
    void clearPreference(const FixTemplateKey &key) { m_data.clearPreference(key); }
    // Empties manufacturers, templates and pack data, and the caches of the derived library.
    void releaseAll();
    // The key's template is read again from the pack at the end of the change.
    void markCachedTemplateStale(const FixTemplateKey &key, const FixturePack::Id &id)
    {
        m_fixtureCache.markStale(key, id);
    }
    // Replaces the manufacturer name table by the file's; false when it does not read.
    bool loadManufacturerNames(const QString &path);
    FixtureLibraryModels &models() { return m_models; }

private:
    struct ChangeDetails
    {
        int changeNestCount = 0;
        bool forceRefreshes = false;
    };

    void openChange(bool forceRefreshes);
    void closeChange(ProgressReporter &handler);
    // The sources follow the pack order, so a look-up by (key, pack) finds them after a reorder.
    void packOrderChanged();

    static std::unique_ptr<FixtureLibrary> &instanceHolder();

    ManufacturersCache m_manufacturerNames;
    FixtureLibraryData m_data;
    ManusContainer m_manufacturers;
    FixTemplateCache m_fixtureCache;
    FixtureLibraryModels m_models;
    int m_parameterScope;
    std::optional<ChangeDetails> m_changeDetails;
};
