/*
 * Connects the Calvio profile widgets and client packets with the project's cached profiles and
 * the panel controller. Widget calls come in through the delegate interface; client packets are
 * first resolved to a cached profile and then take the same remove and upload paths. Uploads
 * filter the chosen panels by type before asking for the controller and reading the curves. The
 * application object creates the delegate on first use and hands it the profile folder and a
 * function that looks up the current controller.
 */
#include "management_app_local/LocalCalvioDelegate.h"

#include "management_app_local/LocalManagementApp.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"
#include "fixture_library/CalvioProfiles.h"
#include "panel_comms/PanelController.h"
#include "processor_comms/CalvioPackets.h"
#include "zentavo_objects/CachedProfile.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/StorageLocations.h"

#include "archive/Archive.h"
#include "vortan_core/Log.h"
#include "widgets/calvio/AvailableProfiles.h"

#include <QDir>
#include <QFile>

namespace local_calvio {

// Manufacturer goes above bit 16, family into bits 8 to 15, product into the low 8 bits:
// manufacturer 1, family 2, product 3 give 0x010203, or 66051. Different keys give different
// numbers as long as family and product each fit in 8 bits.
int packedKey(const FixTemplateKey &key)
{
    return int(quint32(key.manufacturerId) << 16 | quint32(key.familyId) << 8 | key.productId);
}

// The one id of the bit set; -1 for none or several.
qint64 onlyId(const Bitvector &ids)
{
    // Looks at two elements at the most: {7} gives 7, {7, 9} gives -1. The result is 64 bits wide
    // so that -1 cannot be mistaken for a quint32 id.
    auto it = ids.begin();
    if (it == ids.end())
        return -1;
    const quint32 first = *it;
    return ++it == ids.end() ? qint64(first) : -1;
}

// The panel of the id; empty also when the database holds no panel array.
Archive::ConstObjectPtr panelObject(quint32 id)
{
    // The exception ends here, so one failed lookup does not abort uploadProfile's loop over the
    // ids.
    try {
        return Archive::getObject(PANEL_ARRAY_ID, id);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

} // namespace local_calvio

// The engine is kept by reference and must outlive the delegate.
LocalCalvioDelegate::LocalCalvioDelegate(ZentavoAppEngine &engine, QString profileFolder,
                                         std::function<PanelController *()> panelController)
    : m_engine(engine), m_profileFolder(std::move(profileFolder)), m_panelController(std::move(panelController))
{ }

QObject *LocalCalvioDelegate::availableProfiles()
{
    // Null until the tool set and its profile list exist. The caller gets a plain pointer and must
    // not delete it.
    if (!m_engine.toolSet || !m_engine.toolSet->availableProfiles)
        return nullptr;
    return m_engine.toolSet->availableProfiles.get();
}

int LocalCalvioDelegate::currentPanelTypeKey()
{
    // A fixture leads to its type through its template, while a panel carries the key itself; both
    // are packed alike, so the results can be compared. -1 stands for no single type: no selection
    // manager, another kind of selection, or not exactly one object.
    ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
    if (!selection)
        return -1;
    const qint32 kind = selection->currentKind();
    if (kind == ZentavoSelectionManager::Fixtures) {
        // Two fixtures of the same type also end as -1, since the ids are counted and the types
        // not compared.
        const qint64 id = local_calvio::onlyId(selection->selection(ZentavoSelectionManager::Fixtures));
        const auto *fixture = id < 0 ? nullptr : Archive::getObject(FIXTURE_ARRAY_ID, quint32(id)).as<Fixture>();
        const auto *type = fixture
            ? Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId).as<FixtureTemplate>()
            : nullptr;
        return type ? local_calvio::packedKey(type->key) : -1;
    }
    if (kind == ZentavoSelectionManager::Panels) {
        const qint64 id = local_calvio::onlyId(selection->selection(ZentavoSelectionManager::Panels));
        const auto *panel = id < 0 ? nullptr : Archive::getObject(PANEL_ARRAY_ID, quint32(id)).as<Panel>();
        return panel ? local_calvio::packedKey(panel->key) : -1;
    }
    return -1;
}

Bitvector LocalCalvioDelegate::selectedPanels()
{
    // Asks for the panel selection whatever the current kind is, unlike currentPanelTypeKey.
    ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
    return selection ? selection->selection(ZentavoSelectionManager::Panels) : Bitvector();
}

bool LocalCalvioDelegate::importProfileBundle(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logMessage(LogPriorities::Warning, "Calvio profile: cannot open %s: %s", qPrintable(path),
                   qPrintable(file.errorString()));
        return false;
    }
    const QByteArray bundle = file.readAll();
    return bool(Calvio::addCachedProfile(m_profileFolder, bundle));
}

bool LocalCalvioDelegate::removeProfile(const Calvio::CachedProfile &profile)
{
    return Calvio::removeCachedProfile(profile.id());
}

// Of three panels with one of another type, skipped becomes 1 and sent 2. Each early return leaves
// sent untouched but keeps the skipped count, because the filtering runs first.
Calvio::UploadResult LocalCalvioDelegate::uploadProfile(const Bitvector &panels, const Calvio::CachedProfile &profile)
{
    // Another type's curves would be wrong for its receiver cards: only the profile's own type.
    Calvio::UploadResult result;
    PanelController::IdSet ids;
    int matching = 0;
    for (quint32 id : panels) {
        // Leaves the loop instead of passing over one id, which counts on the ids coming in
        // ascending order. Ids dropped here are in neither count.
        if (id >= ids.size())
            break;
        const Archive::ConstObjectPtr object = local_calvio::panelObject(id);
        const auto *panel = object.as<Panel>();
        if (!panel)
            continue;
        if (panel->key != profile.metadata.identity) {
            ++result.skipped;
            continue;
        }
        ids.set(id);
        ++matching;
    }
    if (result.skipped > 0)
        logMessage(LogPriorities::Info, "Calvio profile upload: %d panel(s) of another type skipped", result.skipped);
    PanelController *controller = m_panelController ? m_panelController() : nullptr;
    if (!controller) {
        logMessage(LogPriorities::Info, "Calvio profile upload: no panel controller");
        return result;
    }
    // Tested before the curves are read, so a selection without a matching panel costs no file
    // access.
    if (matching == 0)
        return result;
    const QByteArray bytes = Calvio::readProfileCurves(profile);
    if (bytes.isEmpty()) {
        logMessage(LogPriorities::Warning, "Calvio profile upload: no curves in %s", qPrintable(profile.path));
        return result;
    }
    controller->writeProfileData(ids, bytes);
    // Counts the panels handed to the controller, not confirmations from them.
    result.sent = matching;
    return result;
}

void LocalCalvioDelegate::loadStoredProfiles()
{
    // Also succeeds when the folder is already there, and creates missing parent folders.
    QDir().mkpath(m_profileFolder);
    Calvio::loadCachedProfiles(m_profileFolder);
}

// The application object's share.

QString LocalManagementApp::calvioProfileFolder()
{
    return storageDirectory() + QStringLiteral("/calvio");
}

LocalCalvioDelegate &LocalManagementApp::calvioDelegate()
{
    // The lambda reads m_panelController when it is called, so the delegate may be created before
    // the controller and still finds it later.
    if (!m_calvioDelegate)
        m_calvioDelegate = std::make_unique<LocalCalvioDelegate>(engine(), calvioProfileFolder(),
                                                                 [this] { return m_panelController; });
    return *m_calvioDelegate;
}

Calvio::OperationDelegate *LocalManagementApp::calvioOperationDelegate()
{
    return &calvioDelegate();
}

void LocalManagementApp::loadStoredProfiles()
{
    calvioDelegate().loadStoredProfiles();
}

void LocalManagementApp::handleCalvioProfilePacket(const ProcessorCommsPacket &packet)
{
    // Any type other than the remove packet is cast to an upload packet without a check, so
    // callers may pass only these two types.
    const bool remove = packet.type() == CalvioProfileRemovePacket::PacketType;
    const quint32 profileId = remove ? static_cast<const CalvioProfileRemovePacket &>(packet).profileId
                                     : static_cast<const CalvioProfileUploadPacket &>(packet).profileId;
    const Archive::ConstObjectPtr object = Archive::getObject(Calvio::CachedProfilesArrayId, profileId);
    const auto *profile = object.as<Calvio::CachedProfile>();
    if (!profile) {
        logMessage(LogPriorities::Warning, "Calvio profile %u: no such profile", profileId);
        return;
    }
    if (remove)
        calvioDelegate().removeProfile(*profile);
    else
        calvioDelegate().uploadProfile(static_cast<const CalvioProfileUploadPacket &>(packet).panels, *profile);
}
