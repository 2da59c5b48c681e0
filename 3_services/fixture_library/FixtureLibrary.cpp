/*
 * Keeps the pack data, the manufacturers' sources, the template cache and the models in step. An
 * edit runs in a change scope, and when the outermost scope ends, closeChange emits the signals on
 * which receivers rebuild what depends on the edit. The pack data decides which pack supplies a
 * key; updateFixtureCache then visits the sources, loads templates and removes the sources that
 * failed. Most look-ups just pass the question to the member that holds the answer.
 */
#include "fixture_library/FixtureLibrary.h"

#include "vortan_core/Log.h"
#include "vortan_core/MessageHandler.h"
#include "vortan_core/ProgressReporter.h"

#include <map>
#include <utility>

namespace {

// The source name printed with the library's internal errors.
constexpr const char *FixtureLibrarySource = "src/fixture_library/fixture_library";

} // namespace

// Holds references only, so the library and the handler must outlive the scope. Closing in the
// destructor keeps the nesting count balanced on early returns and exceptions too.
FixtureLibrary::ChangeScope::ChangeScope(FixtureLibrary &library, ProgressReporter &handler, bool forceRefreshes)
    : m_library(library), m_handler(handler)
{
    m_library.openChange(forceRefreshes);
}

FixtureLibrary::ChangeScope::~ChangeScope()
{
    m_library.closeChange(m_handler);
}

FixtureLibrary::FixtureLibrary(int parameterScope)
    : QObject(nullptr), m_fixtureCache(quint32(parameterScope)), m_models(*this), m_parameterScope(parameterScope)
{
    // The manufacturers order their sources by pack position but do not hold the order themselves,
    // so they ask the pack data through this callback. The pack data is declared before them and
    // is thus destroyed after them.
    m_manufacturers.setPackPositions([this](const FixturePack::Id &id) {
        const std::optional<quint32> index = m_data.indexOfPack(id);
        return index ? *index : ManusContainer::NotInOrder;
    });
    // Views drop their rows when a change begins and get fresh ones when it ends. Slots run in the
    // order of connection, so receivers connected later to the end signal find the models already
    // reset.
    connect(this, &FixtureLibrary::beginChangeFixtures, &m_models, [this] { m_models.resetModels(); });
    connect(this, &FixtureLibrary::endChangeFixtures, &m_models, [this](bool) { m_models.resetModels(); });
}

FixtureLibrary::~FixtureLibrary() = default;

std::unique_ptr<FixtureLibrary> &FixtureLibrary::instanceHolder()
{
    static std::unique_ptr<FixtureLibrary> pInstance;
    return pInstance;
}

// Any call while a library is registered is fatal, even one that passes null.
void FixtureLibrary::setInstance(FixtureLibrary *library)
{
    std::unique_ptr<FixtureLibrary> &pInstance = instanceHolder();
    if (pInstance)
        reportFatalError("Trap: 'pInstance' is TRUE", __LINE__, FixtureLibrarySource);
    pInstance.reset(library);
}

FixtureLibrary *FixtureLibrary::instance()
{
    return instanceHolder().get();
}

bool FixtureLibrary::hasAnyFixture()
{
    const FixtureLibrary *library = instance();
    if (!library)
        return false;
    for (const auto &entry : library->m_fixtureCache.entries()) {
        // A key whose template did not load does not count, so the cache can have entries while
        // the answer is false.
        if (entry.first != FixTemplateCache::BuiltInKey && library->m_fixtureCache.fixtureTemplate(entry.first))
            return true;
    }
    return false;
}

bool FixtureLibrary::isChangingFixtures() const
{
    // Stays true while the two end signals run, because closeChange drops the details only after
    // them.
    return m_changeDetails && m_changeDetails->changeNestCount != 0;
}

void FixtureLibrary::openChange(bool forceRefreshes)
{
    if (!m_changeDetails) {
        m_changeDetails = ChangeDetails();
        // Emitted before the count is raised, so receivers still see isChangingFixtures() as
        // false.
        emit beginChangeFixtures();
    }
    ++m_changeDetails->changeNestCount;
    // The flag is only ever set, not cleared, within a bracket: an outer scope with false and an
    // inner one with true end with endChangeFixtures(true).
    if (forceRefreshes)
        m_changeDetails->forceRefreshes = true;
}

void FixtureLibrary::closeChange(ProgressReporter &handler)
{
    if (!m_changeDetails)
        return;
    // The count stays at 1 while the signals run. A scope that a receiver opens then raises it to
    // 2 and lowers it to 1 again, so it joins this change and does not signal a second time.
    if (m_changeDetails->changeNestCount == 1) {
        emit aboutToEndChangeFixtures(handler);
        // Read after the first signal, so a scope opened by one of its receivers can still ask for
        // forced refreshes.
        const bool forceRefreshes = m_changeDetails->forceRefreshes;
        emit endChangeFixtures(forceRefreshes);
        m_changeDetails.reset();
        return;
    }
    --m_changeDetails->changeNestCount;
}

std::optional<PlatformKey> FixtureLibrary::platformKey(const FixTemplateKey &key) const
{
    return m_fixtureCache.platformKeyOf(key);
}

QString FixtureLibrary::fixtureName(const FixTemplateKey &key) const
{
    if (const std::optional<QString> name = m_fixtureCache.fixtureNameOf(key))
        return *name;
    // The manufacturer is in lower-case hex without padding, the rest in decimal: 0x1A2B, 3 and 7
    // give "Unknown 0x1a2b,3,7".
    return tr("Unknown 0x%1,%2,%3").arg(key.manufacturerId, 0, 16).arg(key.familyId).arg(key.productId);
}

FixturePack::Id FixtureLibrary::sourcePackOf(const FixTemplateKey &key) const
{
    if (FixTemplateCache::isOwnManufacturer(key))
        return FixturePack::Id();
    return m_data.winningPackOf(key).value_or(FixturePack::Id());
}

// The order matters: pruning asks sourcePackOf which keys this pack supplies, and that answer
// comes from the pack data. If the pack were removed from the data first, it would win no key and
// its templates would stay in the cache.
void FixtureLibrary::forgetPack(const FixturePack::Id &id, ProgressReporter &, MessageHandler *)
{
    m_models.removePackContentModel(id);
    removeManufacturerSources(id);
    pruneFixTemplateCache(id);
    m_data.removePack(id);
}

void FixtureLibrary::eraseImageCacheEntries(const FixturePack::Id &) { }

// The base library keeps no panel images, so it reports no error, which updateFixtureCache takes
// as success. A derived library overrides this together with the two other empty hooks.
std::optional<QString> FixtureLibrary::cachePanelImages(const FixTemplateKey &, const FixturePack::Id &,
                                                        const FixturePack *)
{
    return std::nullopt;
}

void FixtureLibrary::clearCaches() { }

const FixtureTemplate *FixtureLibrary::findFixtureTemplate(const FixTemplateKey &key) const
{
    return m_fixtureCache.fixtureTemplate(key);
}

bool FixtureLibrary::isCachedFrom(const FixTemplateKey &key, const FixturePack::Id &packId) const
{
    return m_fixtureCache.isWinningPack(key, packId);
}

// Goes through the whole cache on each call, so its cost grows with the number of cached
// templates. The end hint saves time when the keys arrive in ascending order and does not affect
// the result.
std::set<FixTemplateKey> FixtureLibrary::rootKeysOf(const FixTemplateKey &key) const
{
    std::set<FixTemplateKey> roots;
    for (const auto &entry : m_fixtureCache.entries()) {
        const FixtureTemplate *root = m_fixtureCache.fixtureTemplate(entry.first);
        if (root && root->fixtureClass == FixtureClass::RootNode && root->isSubDevice(key))
            roots.insert(roots.end(), entry.first);
    }
    return roots;
}

bool FixtureLibrary::matchesPlatform(const FixTemplateKey &key, const PlatformKey &platform, int mode) const
{
    return !FixTemplateCache::isOwnManufacturer(key) && m_fixtureCache.matchesPlatform(key, platform, mode);
}

QString FixtureLibrary::manufacturerName(quint16 manufacturerId) const
{
    if (manufacturerId == FixTemplateCache::OwnManufacturerId)
        return QStringLiteral("Mavrel");
    // A name that came with the packs goes before the one in the separate name table, which is
    // asked only when the packs give none.
    if (const std::optional<QString> name = m_manufacturers.nameOf(manufacturerId))
        return *name;
    if (const std::optional<QString> name = m_manufacturerNames.nameOf(manufacturerId))
        return *name;
    return tr("Unknown manufacturer");
}

bool FixtureLibrary::hasPack(const FixturePack::Id &id) const
{
    return m_data.findPack(id) != nullptr;
}

FixturePackIdSet FixtureLibrary::loadedPackIds() const
{
    return m_data.loadedPackIds();
}

FixturePackIdSet FixtureLibrary::packsContainingFixture(const FixTemplateKey &key) const
{
    return m_data.packsContainingFixture(key);
}

std::set<quint8> FixtureLibrary::loadedIssues(const FixturePack::Id &id) const
{
    return m_data.issuesOf(id);
}

FixturePackIdVec FixtureLibrary::packOrder() const
{
    return m_data.packOrder();
}

std::optional<FixturePack::Id> FixtureLibrary::packIdAt(quint32 index) const
{
    return m_data.packIdAt(index);
}

int FixtureLibrary::indexOfPack(const FixturePack::Id &id) const
{
    const std::optional<quint32> index = m_data.indexOfPack(id);
    return index ? int(*index) : -1;
}

QStringList FixtureLibrary::packNames() const
{
    QStringList names;
    for (const FixturePack::Id &id : m_data.packOrder()) {
        // An id without a header is left out, so the list can be shorter than the order; a
        // position in it is a pack index only when each id has a header.
        if (const FixturePackHeader *header = m_data.findPack(id))
            names << header->name;
    }
    return names;
}

std::optional<QString> FixtureLibrary::packName(const FixturePack::Id &id) const
{
    const FixturePackHeader *header = m_data.findPack(id);
    return header ? std::optional<QString>(header->name) : std::nullopt;
}

std::optional<QString> FixtureLibrary::packFileName(const FixturePack::Id &id) const
{
    return m_data.bundleFileNameOf(id);
}

std::optional<quint8> FixtureLibrary::packBundleFormat(const FixturePack::Id &id) const
{
    return m_data.bundleFormatOf(id);
}

bool FixtureLibrary::isBuiltInPack(const FixturePack::Id &id) const
{
    return m_data.isBuiltInPack(id);
}

std::optional<QString> FixtureLibrary::packDisplayName(const FixturePack::Id &id) const
{
    return m_data.packTitle(id);
}

QAbstractItemModel *FixtureLibrary::packContentModel(const FixturePack::Id &id) const
{
    return m_models.packContentModel(id);
}

void FixtureLibrary::addManufacturerSource(const FixturePack &pack, const FixTemplateKey &key)
{
    m_manufacturers.addPackFixture(pack, key, m_manufacturerNames);
}

void FixtureLibrary::removeManufacturerSources(const FixturePack::Id &id)
{
    m_manufacturers.removePackSources(id);
}

void FixtureLibrary::removeManufacturerSource(const FixTemplateKey &key, const FixturePack::Id &id)
{
    m_manufacturers.removeSource(key, id);
}

void FixtureLibrary::addManufacturer(const ManusContainer::ManuEntry &manufacturer)
{
    m_manufacturers.addManufacturer(manufacturer);
}

void FixtureLibrary::addPackInformation(const FixturePack::Id &id, const FixturePackHeader &header)
{
    m_models.addPackContentModel(id);
    m_data.addPack(id, header);
}

void FixtureLibrary::insertFixtureCacheEntry(const FixTemplateKey &key, const FixTemplateCache::Entry &entry)
{
    m_fixtureCache.insert(key, entry);
}

void FixtureLibrary::pruneFixTemplateCache(const FixturePack::Id &id)
{
    // Asks which pack supplies the key now, not which one the template was loaded from, so call
    // this before changing the order, the preferences or the pack data.
    m_fixtureCache.eraseIf([this, &id](const FixTemplateKey &key) { return sourcePackOf(key) == id; });
    eraseImageCacheEntries(id);
}

// Expects an open change, which also holds for a receiver of aboutToEndChangeFixtures. Failures
// are collected first and handled after the loops, so one bad source does not stop the others.
void FixtureLibrary::updateFixtureCache(const PackLookup &packs, ProgressReporter &handler, MessageHandler *messages)
{
    if (!(m_changeDetails && m_changeDetails->changeNestCount))
        reportInternalError("Logic error: 'changeDetails && changeDetails->changeNestCount' is FALSE", __LINE__,
                            FixtureLibrarySource);
    handler.setDetailText(tr("updating fixture cache"));

    // Ordered by key, then pack id; the first text of a pair stays.
    std::map<std::pair<FixTemplateKey, FixturePack::Id>, QString> failures;
    m_fixtureCache.ensureBuiltInTemplate();
    {
        ProgressReporter::ScopedStage all(&handler, m_manufacturers.count() + 1);
        // The pairs are copied so that the inner loop holds no iterator into the manufacturer's
        // sources while packs are looked up and the handler runs.
        std::vector<std::pair<FixTemplateKey, FixturePack::Id>> sources;
        for (const ManusContainer::ManuEntry &manufacturer : m_manufacturers.manufacturers()) {
            sources.clear();
            for (const ManusContainer::SourceEntry &source : manufacturer.sources)
                sources.emplace_back(source.key, source.packId);
            // Each source counts two steps, one for the template and one for the images: three
            // sources make a stage of 6.
            ProgressReporter::ScopedStage one(&handler, 2 * sources.size());
            for (const auto &[key, packId] : sources) {
                FixturePack *pack = packs(packId);
                // A source whose pack cannot be found is passed over, not treated as failed: it
                // stays with its manufacturer and is not reported. Both of its steps are counted
                // at once.
                if (!pack) {
                    handler.advance(2);
                    continue;
                }
                const bool isWinner = sourcePackOf(key) == packId;
                if (std::optional<QString> failed = m_fixtureCache.loadWinningTemplate(key, packId, *pack, isWinner)) {
                    failures.emplace(std::pair(key, packId), *failed);
                    continue;
                }
                handler.advance();
                if (std::optional<QString> failed = cachePanelImages(key, packId, pack)) {
                    // The template has already been loaded here, so it is dropped again; otherwise
                    // the key would stay usable although its source is about to be removed.
                    m_fixtureCache.dropTemplate(key, packId);
                    failures.emplace(std::pair(key, packId), *failed);
                }
                handler.advance();
            }
            handler.advance();
        }
    }

    if (!failures.empty()) {
        QStringList texts;
        for (const auto &[source, text] : failures) {
            // Done only now because removing a source inside the loops would change the lists they
            // walk. A key that failed in two packs has two records here and loses both sources.
            m_manufacturers.removeSource(source.first, source.second);
            texts << text;
        }
        const QString text =
            tr("The following fixtures failed to load and will not be available:\n\n %1").arg(texts.join(", "));
        // The library's own rebuild has no message handler; the log then keeps the one report.
        if (messages)
            messages->report(text);
        else
            logQString(LogPriorities::Warning, text);
    }
    handler.setDetailText(QString());
}

void FixtureLibrary::registerPack(ProgressReporter &handler, const FixturePack::Id &id, const FixturePack &pack,
                                  FixturePack::BundleFormat format)
{
    ProgressReporter::ScopedStage stage(&handler, 3);
    // The header goes in first, so the position callback set in the constructor can find the pack
    // when its sources are added.
    m_data.addPack(id, FixturePackHeader(pack, format));
    handler.advance();
    m_manufacturers.addPackFixtures(pack, m_manufacturerNames);
    handler.advance();
    m_models.addPackContentModel(id);
}

void FixtureLibrary::applySavedOrder(const FixturePackIdVec &savedOrder, const FixturePackPreferences &savedPreferences)
{
    // Declared before the scope and so destroyed after it, which matters because the scope's
    // destructor still uses the handler.
    ProgressReporter silent;
    ChangeScope scope(*this, silent, false);
    m_data.fixUpPackOrder(savedOrder);
    packOrderChanged();
    m_models.rebuildPackContentModels(m_data.packOrder());
    // The scope closes after this line, so if it is the outermost one, receivers of the end
    // signals see both the saved order and the saved preferences.
    m_data.setPreferences(savedPreferences);
}

bool FixtureLibrary::moveInPackOrder(quint32 oldIdx, quint32 newIdx, quint32 count)
{
    if (!m_data.movePacks(oldIdx, newIdx, count))
        return false;
    // Reached only when the move was made, so a refused move leaves the sources as they were. The
    // method opens no change scope of its own.
    packOrderChanged();
    return true;
}

bool FixtureLibrary::replacePackOrder(const FixturePackIdVec &order)
{
    if (!m_data.setPackOrder(order, false))
        return false;
    packOrderChanged();
    return true;
}

void FixtureLibrary::packOrderChanged()
{
    m_manufacturers.reorderSources();
}

// Everything is emptied within one change, so receivers are told once, after the last step. The
// manufacturer name table is kept.
void FixtureLibrary::releaseAll()
{
    ProgressReporter silent;
    ChangeScope scope(*this, silent, false);
    m_manufacturers.clear();
    m_fixtureCache.clear();
    m_data.clear();
    m_models.clearPackContentModels();
    m_models.resetModels();
    // A virtual call: it reaches the derived library's caches only while that object is still
    // whole. From the base destructor it would run the empty version in this class.
    clearCaches();
}

bool FixtureLibrary::loadManufacturerNames(const QString &path)
{
    // The old names go before the file is read, so a failed load does not bring them back.
    m_manufacturerNames = ManufacturersCache();
    return m_manufacturerNames.loadFromFile(path);
}
