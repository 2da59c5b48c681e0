/*
 * Holds the packs read from the pack folder in memory by id and answers look-ups from them, with
 * the open project's own pack as the fallback. The pack manager does the work on the files, while
 * this class owns the loaded packs and registers them with the base library. Operations that
 * change the library open a ChangeScope, and as it ends the handlers connected in the constructor
 * update the template cache and write the pack order and preferences. Installing, deleting and
 * restoring consult m_exportingPacks, because an export keeps the event loop turning and other
 * calls can arrive while its copy runs.
 */
#include "fixture_library/DiskFixtureLibrary.h"

#include "vortan_core/MessageHandler.h"
#include "vortan_core/ProgressReporter.h"
#include "zentavo_objects/FileType.h"
#include "zentavo_objects/ReceiverCardNames.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <unistd.h>

namespace {

// Callers may pass a null handler when nobody listens; the text is then dropped.
void reportLibraryMessage(MessageHandler *messages, const QString &text)
{
    if (messages)
        messages->report(text);
}

// updateProjectTemplates skips templates of this family in its added and changed lists, so they
// are not put into the project pack there.
constexpr quint8 DistributionFamilyId = 255;

} // namespace

DiskFixtureLibrary::DiskFixtureLibrary(const QString &packFolder, const QString &builtInPackFolder, int parameterScope,
                                       FixturePackManager::FlushFunction flush)
    : FixtureLibrary(parameterScope),
      m_packManager(packFolder, builtInPackFolder, std::move(flush)),
      m_projectPack(std::make_unique<ProjectFixPack>()),
      m_panelImageCache(this)
{
    // The cache is updated while the change is still open. The look-up goes through findPack, so
    // the project pack is found as well as the installed ones.
    connect(this, &FixtureLibrary::aboutToEndChangeFixtures, this, [this](ProgressReporter &handler) {
        updateFixtureCache([this](const FixturePack::Id &id) { return findPack(id); }, handler, nullptr);
    });
    // Saving hangs on the end of the change, so the operations that reorder, add or delete packs
    // need no save call of their own.
    connect(this, &FixtureLibrary::endChangeFixtures, this, [this](bool) { savePackOrder(); });
    connect(this, &FixtureLibrary::endChangeFixtures, this, [this](bool) { savePackPreferences(); });
}

DiskFixtureLibrary::~DiskFixtureLibrary() = default;

// Loading and unloading.

bool DiskFixtureLibrary::loadLibrary(ProgressReporter &handler, MessageHandler *messages)
{
    ProgressReporter::ScopedStage indeterminate(&handler);
    // Opened before the unload below, so that the unload's own scope nests in this one and both
    // steps belong to one change.
    ChangeScope scope(*this, handler, false);
    if (m_loaded)
        unloadLibrary(handler, nullptr);
    handler.setText(tr("Fixture Library"));
    bool result = false;
    {
        ProgressReporter::ScopedStage stage(&handler, 4);
        loadResourceManufacturers();
        handler.setPosition(1);
        // Must come before the packs are loaded: a built-in pack expanded here is then picked up
        // by the same load.
        m_packManager.addMissingBuiltinPacks(handler, messages);
        handler.setPosition(2);
        result = internalLoadAllPacks(handler, messages);
        handler.setPosition(3);
        m_loaded = true;
    }
    // Before the scope closes: the cache of this load is built after the signal.
    emit libraryLoaded();
    return result;
}

void DiskFixtureLibrary::unloadLibrary(ProgressReporter &handler, MessageHandler *)
{
    ChangeScope scope(*this, handler, false);
    handler.setDetailText(tr("unloading existing packs"));
    releaseAll();
}

bool DiskFixtureLibrary::loadResourceManufacturers()
{
    return loadManufacturerNames(resourcesDirectory() + QStringLiteral("/manufacturers.xml"));
}

bool DiskFixtureLibrary::internalLoadAllPacks(ProgressReporter &handler, MessageHandler *messages)
{
    handler.setDetailText(tr("loading fixture packs"));
    ProgressReporter::ScopedStage stage(&handler, 3);
    releaseAll();
    m_loadedPacks.clear();
    m_panelImageCache.clear();
    // The manager hands over each pack it could read through the callback, and storeLoadedPack
    // takes ownership by move. The callback also carries the bundle format, which registerPack
    // needs.
    m_packManager.loadAvailablePacks(
        [this, &handler](const FixturePack::Id &id, FixturePack &&pack, FixturePack::BundleFormat format) {
            storeLoadedPack(handler, id, std::move(pack), format);
        },
        handler, messages);
    handler.advance();
    registerProjectPack();
    FixturePackIdVec savedOrder;
    m_packManager.loadPackOrder(savedOrder);
    FixturePackPreferences savedPreferences;
    m_packManager.loadPackPreferences(savedPreferences);
    // Applied last, once the installed packs and the project pack are registered, since an order
    // or a preference refers to packs by id.
    applySavedOrder(savedOrder, savedPreferences);
    handler.advance();
    return true;
}

bool DiskFixtureLibrary::internalLoadPack(const FixturePack::Id &id, ProgressReporter &handler,
                                          MessageHandler *messages)
{
    // Uses the same storing callback as the full load, so a pack loaded alone is owned and
    // registered in the same way. The result is the manager's.
    return m_packManager.loadAvailablePack(
        id,
        [this, &handler](const FixturePack::Id &loadedId, FixturePack &&pack, FixturePack::BundleFormat format) {
            storeLoadedPack(handler, loadedId, std::move(pack), format);
        },
        handler, messages);
}

void DiskFixtureLibrary::storeLoadedPack(ProgressReporter &handler, const FixturePack::Id &id, FixturePack &&pack,
                                         FixturePack::BundleFormat format)
{
    // The index operator creates an empty entry for a new id. For an id that is already present
    // the new content is moved into the existing object, so a pointer got earlier from findPack
    // still points to a live pack.
    std::unique_ptr<FixturePack> &stored = m_loadedPacks[id];
    if (stored)
        *stored = std::move(pack);
    else
        stored = std::make_unique<FixturePack>(std::move(pack));
    registerPack(handler, id, *stored, format);
}

void DiskFixtureLibrary::registerProjectPack()
{
    // Each template key of the project gets the project pack as a source, in the way
    // addProjectTemplates does for templates added later.
    for (const auto &fixture : m_projectPack->fixtures)
        addManufacturerSource(*m_projectPack, fixture.first);
    models().addPackContentModel(m_projectPack->id);
}

void DiskFixtureLibrary::clearCaches()
{
    m_loadedPacks.clear();
    m_panelImageCache.clear();
    m_loaded = false;
}

void DiskFixtureLibrary::forgetPack(const FixturePack::Id &id, ProgressReporter &handler, MessageHandler *messages)
{
    // The base goes first, while the pack object still exists; erasing the map entry then destroys
    // it. Pointers from findPack to this pack are invalid afterwards.
    FixtureLibrary::forgetPack(id, handler, messages);
    m_loadedPacks.erase(id);
}

void DiskFixtureLibrary::eraseImageCacheEntries(const FixturePack::Id &id)
{
    m_panelImageCache.erasePackEntries(id);
}

std::optional<QString> DiskFixtureLibrary::cachePanelImages(const FixTemplateKey &key, const FixturePack::Id &packId,
                                                            const FixturePack *pack)
{
    // Without a pack nothing is registered and the result is empty.
    return pack ? m_panelImageCache.registerPackFixture(key, packId, *pack) : std::nullopt;
}

void DiskFixtureLibrary::savePackOrder()
{
    // The save runs from a signal handler that has no reporter to pass on, so its progress goes to
    // a local one.
    ProgressReporter silent;
    m_packManager.savePackOrder(packOrder(), silent);
}

void DiskFixtureLibrary::savePackPreferences()
{
    ProgressReporter silent;
    m_packManager.savePackPreferences(libraryData().preferences(), silent);
}

// Look-ups.

FixturePack::Id DiskFixtureLibrary::sourcePackOf(const FixTemplateKey &key) const
{
    // A valid answer of the base wins. The project pack is asked only after that, and a default
    // id, which tells the caller that no pack has the key, comes last.
    const FixturePack::Id base = FixtureLibrary::sourcePackOf(key);
    if (FixturePackManager::isValidId(base))
        return base;
    if (m_projectPack->templates().count(key) != 0)
        return m_projectPack->id;
    return FixturePack::Id();
}

const DiskFixtureLibrary::ReceiverCard *DiskFixtureLibrary::receiverCard(const FixTemplateKey &key) const
{
    const auto it = m_receiverCards.find(key);
    return it == m_receiverCards.end() ? nullptr : &it->second;
}

std::optional<PlatformKey> DiskFixtureLibrary::platformKey(const FixTemplateKey &key) const
{
    // Receiver cards are looked up only for keys of the own manufacturer. A key without a card
    // entry falls through to the base, as in fixtureName.
    if (FixTemplateCache::isOwnManufacturer(key)) {
        if (const ReceiverCard *card = receiverCard(key))
            return card->platformKey;
    }
    return FixtureLibrary::platformKey(key);
}

QString DiskFixtureLibrary::fixtureName(const FixTemplateKey &key) const
{
    if (FixTemplateCache::isOwnManufacturer(key)) {
        if (const ReceiverCard *card = receiverCard(key))
            return card->name;
    }
    return FixtureLibrary::fixtureName(key);
}

FixturePack *DiskFixtureLibrary::findPack(const FixturePack::Id &id) const
{
    const auto it = m_loadedPacks.find(id);
    if (it != m_loadedPacks.end())
        return it->second.get();
    return id == m_projectPack->id ? m_projectPack.get() : nullptr;
}

FixturePack *DiskFixtureLibrary::packAt(quint32 index) const
{
    // An index outside the order gives no id and so a null pack.
    const std::optional<FixturePack::Id> id = packIdAt(index);
    return id ? findPack(*id) : nullptr;
}

PanelImageVersion DiskFixtureLibrary::panelImageVersion(const FixTemplateKey &key) const
{
    if (const std::optional<PanelImageVersion> served = m_panelImageCache.panelImageVersion(key))
        return *served;
    PanelImageVersion none;
    none.packVersion = SoftwareVersion(0, 0, 0, 0);
    none.toolVersion = SoftwareVersion(0, 0, 0, 0);
    none.revision = 0xFFFF;
    return none;
}

std::optional<QString> DiskFixtureLibrary::buildPanelImage(PanelImageHandle &handle, const FixTemplateKey &key,
                                                           int cardType)
{
    return m_panelImageCache.buildPanelImage(key, handle, cardType);
}

bool DiskFixtureLibrary::firmwareImage(const FixTemplateKey &key, int cardType, QByteArray &output) const
{
    // Goes through this class's sourcePackOf, so a key that only the project holds is answered
    // from the project pack. When no pack is found the output is left untouched; when the pack has
    // no image it is overwritten with an empty array.
    const FixturePack *pack = findPack(sourcePackOf(key));
    if (!pack)
        return false;
    output = pack->firmwareImage(key, cardType);
    return !output.isEmpty();
}

QString DiskFixtureLibrary::factoryImagePath(int receiverCardType) const
{
    // Three cases give an empty path: no directory set, no file name for the card type, and a file
    // that is not in the directory.
    if (m_factoryImageDirectory.isEmpty())
        return QString();
    const QString name = factoryImageFileName(CardType(receiverCardType));
    const QDir directory(m_factoryImageDirectory);
    return !name.isEmpty() && directory.exists(name) ? directory.absoluteFilePath(name) : QString();
}

void DiskFixtureLibrary::setFactoryImageDirectory(const QString &path)
{
    // An empty path switches the factory images off but leaves receiver cards entered by an
    // earlier call in place.
    m_factoryImageDirectory = path;
    if (path.isEmpty())
        return;
    // One entry per receiver card model: the card's family (its type) and product.
    static const std::pair<CardType, quint8> models[] = {
        {CardType::Lomex, 1}, {CardType::Lomex, 3}, {CardType::LomexPlus, 1}, {CardType::LomexPlus, 3},
        {CardType::Lomex, 4}, {CardType::Tarvo, 1}, {CardType::Tarvo, 3},
    };
    for (const auto &[cardType, productId] : models) {
        // The key is built from product, family and manufacturer, in that order. The entry {Lomex,
        // 3} becomes product 3 in the family numbered by CardType::Lomex, and its name ends in
        // "3". Setting the directory again rewrites the same seven entries.
        const FixTemplateKey key(productId, quint8(cardType), FixTemplateCache::OwnManufacturerId);
        ReceiverCard card;
        card.name = tr("%1 receiver card %2").arg(receiverCardTypeText(cardType)).arg(productId);
        card.platformKey = PlatformKey{FpgaType::Factory, cardType, PhysicalLayer::Lvcmos};
        m_receiverCards[key] = card;
    }
}

// Pack operations.

bool DiskFixtureLibrary::addPack(const QString &path, const FixturePack::Id &packId, bool removeExistingIssues,
                                 ProgressReporter &handler, MessageHandler *messages)
{
    handler.setText(tr("Fixture Library"));
    ProgressReporter::ScopedStage stage(&handler, 3);
    ChangeScope scope(*this, handler, false);
    return addPackInScope(path, packId, removeExistingIssues, handler, messages);
}

bool DiskFixtureLibrary::addPackInScope(const QString &path, const FixturePack::Id &packId, bool removeExistingIssues,
                                        ProgressReporter &handler, MessageHandler *messages)
{
    // The bundle must be the pack it was announced as, before anything installed is touched.
    const FixturePack::Id bundleId = FixturePack::readBundleId(path);
    if (!FixturePackManager::isValidId(bundleId)) {
        reportLibraryMessage(messages, tr("Invalid fixture pack %1").arg(path));
        return false;
    }
    if (bundleId != packId) {
        reportLibraryMessage(messages,
                             tr("The pack file '%1' holds the pack %2, not the pack %3 it was sent as.")
                                 .arg(path, bundleId.toString(), packId.toString()));
        return false;
    }
    // Checked before the manager touches any file, because the running copy reads the bundle that
    // the new one would replace.
    if (isExporting(packId)) {
        reportLibraryMessage(messages,
                             tr("The pack %1 is being exported and cannot be replaced now.").arg(packId.toString()));
        return false;
    }
    // Taken now because forgetPack below drops the id from the library; -1 means that the pack was
    // not there before.
    const int prior = indexOfPack(packId);
    handler.setPosition(1);

    // The manager checks the bundle whole (copied, extracted, loaded) before it replaces the
    // installed pack of that id; a bundle that fails leaves it as it was.
    const FixturePack::Id newId = m_packManager.addPack(path, handler, messages);
    if (!FixturePackManager::isValidId(newId))
        return false;
    handler.setPosition(2);

    // By now the new files are in place, so only the loaded copy of the earlier pack is dropped
    // here. Its progress goes to a silent reporter and does not disturb the three steps of
    // addPack.
    if (hasPack(packId)) {
        ProgressReporter silent;
        forgetPack(packId, silent, messages);
    }
    const bool result = internalLoadPack(newId, handler, messages);
    // Gives a replaced pack its rank back. If it stood at index 2 and the reload registered it at
    // index 5, the block of one pack moves from 5 to 2. A pack that is new to the library stays
    // where registration put it.
    if (result && prior != -1) {
        const int index = indexOfPack(newId);
        if (index != -1)
            moveInPackOrder(quint32(index), quint32(prior), 1);
    }
    if (result && removeExistingIssues) {
        // Ascending id order; the pack just installed stays.
        std::vector<FixturePack::Id> olderIssues;
        // The ids are collected first and deleted afterwards, so the list of loaded packs does not
        // change while it is walked. Inserting at the front reverses the sequence in which
        // loadedPackIds gives them.
        for (const FixturePack::Id &id : loadedPackIds()) {
            if (id.isSameRelease(packId) && id != newId)
                olderIssues.insert(olderIssues.begin(), id);
        }
        // Built-in issues are removed without being suppressed. The number of failures is not
        // used, so the result tells about the installed pack alone.
        deletePacksInternal(olderIssues, false, handler, messages);
    }
    return result;
}

// Each id counts for two steps, forgetting and removing, and one that is skipped advances by two
// at once. With three ids of which one is not loaded, the stage has six steps and the result is 1.
// An id listed twice fails the second time, because the first pass has already forgotten it.
int DiskFixtureLibrary::deletePacksInternal(const std::vector<FixturePack::Id> &ids, bool suppressBuiltIn,
                                            ProgressReporter &handler, MessageHandler *messages)
{
    if (ids.empty())
        return 0;
    int failures = 0;
    ProgressReporter::ScopedStage stage(&handler, 2 * ids.size());
    for (const FixturePack::Id &id : ids) {
        // Only installed packs: the project pack is not deleted this way.
        const auto loaded = m_loadedPacks.find(id);
        if (loaded == m_loadedPacks.end()) {
            handler.advance(2);
            ++failures;
            continue;
        }
        // Copied because forgetPack destroys the pack, while the message and the progress text
        // need its name.
        const QString name = loaded->second->name;
        if (isExporting(id)) {
            reportLibraryMessage(messages, tr("The pack %1 is being exported and cannot be deleted now.").arg(name));
            handler.advance(2);
            ++failures;
            continue;
        }
        handler.setDetailText(tr("deleting pack %1").arg(name));
        // The pack leaves memory before its files go. If removing the files then fails, the id
        // counts as a failure but the pack is already forgotten.
        forgetPack(id, handler, messages);
        handler.advance();
        if (!m_packManager.removePack(id, suppressBuiltIn, handler, messages))
            ++failures;
        handler.advance();
    }
    return failures;
}

bool DiskFixtureLibrary::deletePack(const FixturePack::Id &id, ProgressReporter &handler, MessageHandler *messages)
{
    return deletePacks({id}, handler, messages);
}

bool DiskFixtureLibrary::deletePacks(const std::vector<FixturePack::Id> &ids, ProgressReporter &handler,
                                     MessageHandler *messages)
{
    ProgressReporter::ScopedStage stage(&handler, 2);
    handler.setText(tr("Fixture Library"));
    ChangeScope scope(*this, handler, false);
    // Built-in packs are suppressed here, so that the next load does not bring back what the user
    // deleted.
    const int failures = deletePacksInternal(ids, true, handler, messages);
    handler.setPosition(1);
    return failures == 0;
}

bool DiskFixtureLibrary::deleteAllPacks(ProgressReporter &handler, MessageHandler *messages)
{
    ProgressReporter::ScopedStage stage(&handler, 2);
    handler.setText(tr("Fixture Library"));
    ChangeScope scope(*this, handler, false);
    // Passes false for the suppression, unlike deletePacks, so addMissingBuiltinPacks can expand
    // the built-in packs again.
    const int failures = deletePacksInternal(packOrder(), false, handler, messages);
    handler.setPosition(1);
    return failures == 0;
}

bool DiskFixtureLibrary::movePacks(uint oldIdx, uint newIdx, uint count, ProgressReporter &handler, MessageHandler *)
{
    ProgressReporter::ScopedStage stage(&handler, 2);
    handler.setText(tr("Fixture Library"));
    ChangeScope scope(*this, handler, false);
    // A refused move still opens and closes the scope; the order written at its end is then the
    // unchanged one.
    const bool moved = moveInPackOrder(oldIdx, newIdx, count);
    handler.setPosition(1);
    return moved;
}

bool DiskFixtureLibrary::setPackOrder(const std::vector<FixturePack::Id> &order, ProgressReporter &handler,
                                      MessageHandler *)
{
    ProgressReporter::ScopedStage stage(&handler, 2);
    handler.setText(tr("Fixture Library"));
    handler.setDetailText(tr("reordering packs"));
    ChangeScope scope(*this, handler, false);
    const bool accepted = replacePackOrder(order);
    if (accepted)
        handler.setPosition(1);
    return accepted;
}

// Widens a selection to the keys a preference has to cover. Keys without a template and templates
// of other classes are dropped. A root node with two sub-devices yields three keys, and a
// sub-device that was also selected itself appears once, since the result is a set. Sub-devices
// are followed one level deep.
std::set<FixTemplateKey> DiskFixtureLibrary::affectedKeys(const std::set<FixTemplateKey> &keys) const
{
    std::set<FixTemplateKey> affected;
    for (const FixTemplateKey &key : keys) {
        const FixtureTemplate *found = findFixtureTemplate(key);
        if (!found)
            continue;
        switch (found->fixtureClass) {
        case FixtureClass::Fixture:
        case FixtureClass::DistributionUnit:
            affected.insert(key);
            break;
        case FixtureClass::RootNode:
            affected.insert(key);
            for (const auto &subDevice : found->subDevices)
                affected.insert(subDevice.first);
            break;
        default:
            break;
        }
    }
    return affected;
}

void DiskFixtureLibrary::setPackPreference(const std::set<FixTemplateKey> &keys, const FixturePack::Id &version,
                                           ProgressReporter &handler)
{
    ProgressReporter::ScopedStage stage(&handler, 3);
    {
        // The inner block ends the change, and with it the cache update, before the save below.
        // affectedKeys is evaluated once, before the first preference changes.
        ChangeScope scope(*this, handler, false);
        for (const FixTemplateKey &key : affectedKeys(keys))
            setPreference(key, version);
    }
    handler.setPosition(1);
    m_packManager.savePackPreferences(libraryData().preferences(), handler);
    handler.setPosition(2);
}

void DiskFixtureLibrary::clearPackPreference(const std::set<FixTemplateKey> &keys, ProgressReporter &handler)
{
    ProgressReporter::ScopedStage stage(&handler, 2);
    {
        // Closed before the save for the same reason as in setPackPreference.
        ChangeScope scope(*this, handler, false);
        for (const FixTemplateKey &key : affectedKeys(keys))
            clearPreference(key);
    }
    handler.setPosition(1);
    m_packManager.savePackPreferences(libraryData().preferences(), handler);
}

bool DiskFixtureLibrary::restoreDefaults(bool reload, ProgressReporter &handler, MessageHandler *messages)
{
    // Any running export blocks the restore, not just one of a certain pack, because the clean
    // empties the whole folder.
    if (!m_exportingPacks.empty()) {
        reportLibraryMessage(messages, tr("A pack is being exported; the default packs cannot be restored now."));
        return false;
    }
    handler.setText(tr("Fixture Library"));
    ProgressReporter::ScopedStage stage(&handler, reload ? 4 : 3);
    ChangeScope scope(*this, handler, true);
    unloadLibrary(handler, messages);
    handler.advance();
    // A failed clean is remembered but does not stop the steps that follow, so the built-in packs
    // are still expanded and the library is still loaded.
    bool ok = m_packManager.clean(handler, messages);
    handler.advance();
    m_packManager.addMissingBuiltinPacks(handler, messages);
    // After the clean no built-in pack is suppressed: each one must be installed again.
    for (const auto &builtIn : m_packManager.builtinFiles())
        ok = m_packManager.isInstalled(builtIn.first) && ok;
    handler.advance();
    if (reload) {
        // The call stands before the && so that the library is loaded even when an earlier step
        // has failed.
        ok = loadLibrary(handler, messages) && ok;
        handler.advance();
    }
    return ok;
}

bool DiskFixtureLibrary::exportPack(const FixturePack::Id &id, const QFileInfo &destination,
                                    ProgressReporter &handler) const
{
    const FixturePack *pack = findPack(id);
    // The format tells which extension the bundle file has. A pack without a known format has no
    // bundle to copy, and the export fails before anything is created.
    const std::optional<quint8> format = packBundleFormat(id);
    if (!pack || !format)
        return false;
    ProgressReporter::ScopedStage stage(&handler);
    handler.setText(QStringLiteral("Fixture Library"));
    handler.setDetailText(QStringLiteral("Exporting Pack"));

    // The task gets the two paths only; the pack's files stay while it runs (see isExporting).
    const QString source = pack->directory.absolutePath() + QLatin1Char('.') +
        fileTypeExtension(*format == FixturePack::CompressedBundle ? FileType::CompressedFixturePack
                                                                   : FileType::FixturePack);
    const QString target = destination.absoluteFilePath();
    if (QFileInfo::exists(target))
        return false;
    // The copy goes to a temporary name beside the destination, made here so that its folder is
    // known to be writable, and takes the destination's name only when complete.
    QTemporaryFile partialFile(target + QStringLiteral(".partial-XXXXXX"));
    // This object is destroyed when the function returns, which after a cancel can be before the
    // task has ended. The file is therefore not tied to it, and the task removes it by name.
    partialFile.setAutoRemove(false);
    if (!partialFile.open())
        return false;
    const QString partial = partialFile.fileName();
    partialFile.close();

    // The task and this wait share the state: whichever side gives up second removes the
    // temporary file, so exactly one of them does, and an abandoned task finishes on its own.
    struct ExportTask
    {
        enum State { Running, Finished, Abandoned };
        std::atomic<int> state{Running};
        std::promise<bool> done;
    };
    // Shared ownership keeps the state and the promise alive for a task that goes on after this
    // function has returned.
    auto task = std::make_shared<ExportTask>();
    std::future<bool> result = task->done.get_future();
    // The iterator is kept so that exactly this entry can be erased at the end.
    const auto exporting = m_exportingPacks.insert(id);
    // The captures are copies and leave out the library itself, so the task does not touch its
    // members from the pool thread.
    QtConcurrent::run(QThreadPool::globalInstance(), [task, source, partial, target] {
        const auto abandoned = [&task] { return task->state.load() == ExportTask::Abandoned; };
        bool ok = false;
        {
            // The inner block closes both files before the temporary one is renamed or removed.
            QFile in(source);
            QFile out(partial);
            if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                QByteArray chunk;
                ok = true;
                while (ok && !abandoned()) {
                    // Reads 1 MiB (1 << 20 bytes) at a time, which also sets how often a cancel is
                    // noticed. A bundle of 2.5 MiB takes three reads with data and a fourth that
                    // comes back empty.
                    chunk = in.read(1 << 20);
                    if (chunk.isEmpty()) {
                        // An empty read means either the end of the file or a read error; only the
                        // file's error state tells them apart.
                        ok = in.error() == QFileDevice::NoError;
                        break;
                    }
                    ok = out.write(chunk) == chunk.size();
                }
                // The data is forced to disk before the rename, so the final name does not appear
                // on content that a crash could still lose. An abandoned copy can also get here
                // with ok set; the state check below rejects it.
                ok = ok && out.flush() && ::fsync(out.handle()) == 0;
            }
        }
        // The short circuit leaves the rename to a copy that is complete and not abandoned.
        // QFile::rename does not overwrite, so a file that has appeared at the target since the
        // first check makes the export fail.
        if (task->state.exchange(ExportTask::Finished) == ExportTask::Abandoned || !ok ||
            !QFile::rename(partial, target)) {
            QFile::remove(partial);
            ok = false;
        }
        // Comes last, so that a ready future means the file has its final name or the temporary
        // file has been dealt with.
        task->done.set_value(ok);
    });
    bool copied = false;
    for (;;) {
        // Polls with a zero timeout instead of blocking, because this thread has to keep
        // processing events while the copy runs.
        if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            copied = result.get();
            break;
        }
        // Cancelled: the wait ends now unless the task has already finished its copy (then only
        // its last step remains).
        if (handler.isCancelled() && task->state.exchange(ExportTask::Abandoned) != ExportTask::Finished)
            break;
        handler.advance();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        // User input is held back, but timers, queued signals and other events are delivered and
        // may call into this library, even into another export.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 100);
    }
    // Erasing by iterator removes one entry. With two exports of the same pack nested, erasing by
    // id would drop both and lift the protection while the outer copy still runs.
    m_exportingPacks.erase(exporting);
    return copied;
}

// The project's templates.

void DiskFixtureLibrary::addProjectTemplates(const std::vector<FixtureTemplate> &templates, ProgressReporter &handler)
{
    ChangeScope scope(*this, handler, false);
    for (const FixtureTemplate &fixtureTemplate : templates) {
        m_projectPack->addTemplate(fixtureTemplate);
        // The template is stored first, so the key already has content in the pack when the pack
        // is named as its source.
        addManufacturerSource(*m_projectPack, fixtureTemplate.key);
    }
}

void DiskFixtureLibrary::updateProjectTemplates(const std::vector<FixtureTemplate> &added,
                                                const std::vector<FixtureTemplate> &removed,
                                                const std::vector<FixtureTemplate> &changed)
{
    ProgressReporter silent;
    ChangeScope scope(*this, silent, false);
    for (const FixtureTemplate &fixtureTemplate : added) {
        if (fixtureTemplate.key.familyId == DistributionFamilyId)
            continue;
        m_projectPack->addTemplate(fixtureTemplate);
        addManufacturerSource(*m_projectPack, fixtureTemplate.key);
    }
    for (const FixtureTemplate &fixtureTemplate : removed) {
        m_projectPack->removeTemplate(fixtureTemplate);
        // Only the project pack is withdrawn as a source; an installed pack that provides the same
        // key keeps serving it.
        removeManufacturerSource(fixtureTemplate.key, m_projectPack->id);
    }
    for (const FixtureTemplate &fixtureTemplate : changed) {
        if (fixtureTemplate.key.familyId == DistributionFamilyId)
            continue;
        m_projectPack->addTemplate(fixtureTemplate);
        // A cached copy of the earlier template is read again at the end of the change.
        markCachedTemplateStale(fixtureTemplate.key, m_projectPack->id);
    }
}

void DiskFixtureLibrary::clearProjectTemplates(ProgressReporter &handler)
{
    ChangeScope scope(*this, handler, false);
    // Sources and cached templates go before the pack is emptied. The pack object itself stays and
    // is filled again by the next project.
    removeManufacturerSources(m_projectPack->id);
    pruneFixTemplateCache(m_projectPack->id);
    m_projectPack->clear();
}

void DiskFixtureLibrary::cleanLibrary()
{
    ProgressReporter silent;
    if (loadedPackIds().empty())
        return;
    // The unload empties the library before the manager drops its own record of the packs, and the
    // signal follows when both are done.
    unloadLibrary(silent, nullptr);
    m_packManager.forgetPacks();
    emit libraryCleaned();
}

void DiskFixtureLibrary::unloadLibraryWhenIdle()
{
    if (!isChangingFixtures()) {
        ProgressReporter silent;
        unloadLibrary(silent, nullptr);
        return;
    }
    // The handler has to disconnect itself, but the connection exists only once connect has
    // returned. The shared pointer is captured first and filled by the assignment.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        this, &FixtureLibrary::endChangeFixtures, this,
        [this, connection](bool) {
            // The queued connection runs this from the event loop, after the code that ended the
            // change has returned. Disconnecting first matters because the unload opens and ends a
            // change of its own, which would otherwise trigger the handler again.
            disconnect(*connection);
            ProgressReporter silent;
            unloadLibrary(silent, nullptr);
        },
        Qt::QueuedConnection);
}
