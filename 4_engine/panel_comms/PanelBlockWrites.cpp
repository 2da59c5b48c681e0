// What goes to the cards as blocks: layout maps (blocks 16 and 17, combined for the sub-devices of
// a root), root-node configurations (block 15), panel profile data (block 48), panel images
// (block 208) and firmware reloads (block 0) with the 8.6 rule. Block data is never copied: each
// transfer reads an implicitly shared QByteArray through its own QBuffer, which goes with the
// transfer however it ends.

#include "panel_comms/BlockTransferHandler.h"

#include "zentavo_objects/BaseFixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "vortan_core/Log.h"

#include <QBuffer>

#include <array>
#include <cstdio>
#include <mutex>

namespace {

std::unique_ptr<QIODevice> readOnlyBuffer(const QByteArray &data)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

bool isValidKey(quint32 key)
{
    const FixTemplateKey k = PanelNetwork::templateKeyFromValue(key);
    return k.productId != 0xFF && k.familyId != 0xFF && k.manufacturerId != 0xFFFF;
}

// A pre-release mark (either of the two top bits) ranks below 0, any other value above 0 above it.
int suffixRank(quint8 value)
{
    if (value & 0xC0)
        return -1;
    return value ? 1 : 0;
}

// Parameter {220, 0} is read back once profile data has been written.
void onProfileWritten(const TransactionResult *result)
{
    if (result->status == TransactionResult::Done)
        static_cast<PanelController *>(result->context)->readParameter(NodeAddress(result->nodeAddress), PID(220, 0));
}

} // namespace

QByteArray PanelController::RootNodeConfiguration::bytes() const
{
    static_assert(4 + 4 * RootNodeSlots == RootNodeConfigurationSize, "a count and four bytes per slot");
    std::array<quint8, RootNodeConfigurationSize> bytes{};
    for (size_t i = 0; i < 4; ++i)
        bytes[i] = quint8(count >> (8 * i));
    for (size_t slot = 0; slot < entries.size(); ++slot) {
        const FixTemplateKey key = PanelNetwork::templateKeyFromValue(entries[slot]);
        const size_t at = 4 + 4 * slot;
        bytes[at] = key.productId;
        bytes[at + 1] = key.familyId;
        bytes[at + 2] = quint8(key.manufacturerId);
        bytes[at + 3] = quint8(key.manufacturerId >> 8);
    }
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

void PanelController::queueLayoutTransfer(PanelMap::iterator node, int which)
{
    PanelEntry &entry = node->second;
    if (entry.common->protocolVersion > 2) {
        reportInternalError("Assert: 'iPanel->second.common->protocolVersion <= ZorvinProtocol::PROTOCOL_VERSION_2' "
                            "is FALSE",
                            __LINE__, __FILE__);
        return;
    }
    if (entry.panelId == -1) {
        reportInternalError("Assert: 'iPanel->second.panelId != Archive::INVALID_OBJECT' is FALSE", __LINE__, __FILE__);
        return;
    }
    const quint8 block = quint8(LayoutBlock + which);
    const auto hasBlock = [block](const std::shared_ptr<BlockTransferHandler> &handler) {
        return handler->blockId() == block;
    };

    PanelMap::iterator target = node;
    QByteArray bytes;
    if (node->first.isRootNode()) {
        if (std::any_of(entry.blockTransfers.begin(), entry.blockTransfers.end(), hasBlock))
            return;
        const std::shared_ptr<const QByteArray> map =
            Panel::findLayoutMap(PanelNetwork::templateKeyFromValue(entry.templateKey));
        if (!map) {
            std::fprintf(stderr, "Panel::findLayoutMap 0x%08x failed\n", entry.templateKey);
            return;
        }
        bytes = *map;
    } else {
        const MacAddress mac = node->first.getMacAddress();
        while (target != m_panels.begin() && !target->first.isRootNode())
            --target;
        if (!target->first.isRootNode() || target->first.getMacAddress() != mac) {
            reportInternalError("Assert: 'iPanel->first.getMacAddress() == macAddress' is FALSE", __LINE__, __FILE__);
            return;
        }
        // A combined map not yet started is replaced by one that includes this sub-device; a
        // running one finishes and the new one waits behind it.
        auto &transfers = target->second.blockTransfers;
        for (auto each = transfers.begin(); each != transfers.end();) {
            if ((*each)->blockId() == block && !(*each)->isRunning())
                each = transfers.erase(each);
            else
                ++each;
        }
        for (auto sub = std::next(target); sub != m_panels.end() && sub->first.getMacAddress() == mac; ++sub) {
            if (!(sub->second.layoutState & LayoutAssigned))
                continue;
            const std::shared_ptr<const QByteArray> map =
                Panel::findLayoutMap(PanelNetwork::templateKeyFromValue(sub->second.templateKey));
            if (!map || map->isEmpty()) {
                std::fprintf(stderr, "Panel::findLayoutMap 0x%08x failed\n", sub->second.templateKey);
                continue;
            }
            QByteArray part = *map;
            part[0] = char(quint8(sub->first.subSlot()));
            bytes.append(part);
        }
        target->second.layoutState |= LayoutCombinedQueued;
    }
    // Without taking the assignment: the card's announcements start it.
    std::shared_ptr<BlockTransferHandler> handler = makeHandler(target->first, target->second, {});
    handler->startWrite(block, 0, readOnlyBuffer(bytes));
    target->second.blockTransfers.push_back(std::move(handler));
}

void PanelController::writeProfileData(const IdSet &panelIds, const QByteArray &data)
{
    for (size_t id = 0; id < panelIds.size(); ++id) {
        if (!panelIds.test(id))
            continue;
        const std::shared_ptr<const Panel> panel = committedPanel(qint32(id));
        if (!panel)
            continue;
        std::unique_ptr<QIODevice> device = readOnlyBuffer(data);
        writeBlock(device, panel->nodeAddress, ProfileBlock, 0, {onProfileWritten, this});
    }
}

void PanelController::writePanelImage(NodeAddress node, const QByteArray &data)
{
    if (data.isEmpty() || node.value == 0)
        return;
    std::unique_ptr<QIODevice> device = readOnlyBuffer(data);
    writeBlock(device, node, PanelImageBlock, 0);
}

void PanelController::writeRootNodeConfiguration(NodeAddress node, const QByteArray &data)
{
    std::unique_ptr<QIODevice> device = readOnlyBuffer(data);
    writeBlock(device, node, RootNodeConfigurationBlock, 0, {onRootNodeConfigured, this});
}

void PanelController::writeRootNodeConfigurations(const std::set<NodeAddress> &nodes, const QByteArray &data)
{
    for (const NodeAddress &node : nodes)
        writeRootNodeConfiguration(node, data);
}

void PanelController::configureRootNodes(const FixtureIdSet &fixtureIds)
{
    for (size_t id = 0; id < fixtureIds.size(); ++id)
        if (fixtureIds.test(id))
            configureRootNode(qint32(id));
}

void PanelController::buildRootNodeConfiguration(
    const BaseFixture &root, const FixtureTemplate &rootTemplate, RootNodeConfiguration &record,
    const FixtureLookup &fixtures, const std::function<const FixtureTemplate *(const BaseFixture &)> &types)
{
    record = RootNodeConfiguration();
    const quint32 ports = rootTemplate.portCount;
    if (ports == 0)
        return;
    const quint32 perPort = 256 / ports;
    const quint32 n = std::min<quint32>(perPort, rootTemplate.maxDevicesPerPort);
    const quint64 pixelLimit = rootTemplate.maxPixelsPerPort;
    for (quint32 port = 0; port < ports && port <= 255; ++port) {
        const quint32 base = port * perPort;
        if (base >= RootNodeSlots)
            break;
        quint32 current = root.linkTarget(quint8(port));
        if (current == Archive::INVALID_OBJECT)
            continue;
        // More ports than slots (no slot per port), a limit of 0 or a base at the last slot: the
        // chain ends before it writes, so nothing lands outside the 255 slots.
        const quint32 limit = std::min<quint32>(n, RootNodeSlots - base);
        qint32 group = -1;
        quint64 pixels = 0;
        for (quint32 j = 0; j < limit;) {
            const BaseFixture *fixture = fixtures(current);
            const FixtureTemplate *type = fixture ? types(*fixture) : nullptr;
            if (!type)
                break;
            const qint32 g = rootTemplate.subDeviceGroup(type->key);
            if (group != -1 && g != group)
                break;
            pixels += quint64(type->horizontalPixels) * type->verticalPixels;
            if (pixels > pixelLimit)
                break;
            const quint32 key = PanelNetwork::templateKeyValue(type->key);
            if (isValidKey(key)) {
                record.entries[base + j] = key;
                ++record.count;
            }
            ++j;
            if (j == n || j == limit || pixels == pixelLimit)
                break;
            current = fixture->linkTarget(BaseFixture::LegacyLinkIndex);
            group = g;
            if (current == Archive::INVALID_OBJECT)
                break;
        }
    }
}

void PanelController::configureRootNode(qint32 fixtureId)
{
    if (fixtureId < 0)
        return;
    const Archive::ConstObjectPtr fixtureObject = Archive::getObject(FIXTURE_ARRAY_ID, Archive::ObjectId(fixtureId));
    const auto *fixture = fixtureObject.as<BaseFixture>();
    if (!fixture || fixture->nodeAddress == 0)
        return;
    const NodeAddress address(fixture->nodeAddress);
    const auto *type = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId).as<FixtureTemplate>();
    if (!type || type->fixtureClass != FixtureClass::RootNode || type->autoDetect)
        return;
    if (std::none_of(fixture->links.begin(), fixture->links.end(),
                     [](const auto &link) { return link.first != BaseFixture::LegacyLinkIndex; }))
        return;

    RootNodeConfiguration expected;
    buildRootNodeConfiguration(
        *fixture, *type, expected,
        [](quint32 id) { return Archive::getObject(FIXTURE_ARRAY_ID, id).as<BaseFixture>(); },
        [](const BaseFixture &each) {
            return Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, each.templateId).as<FixtureTemplate>();
        });

    RootNodeConfiguration actual;
    {
        ReadLocker locked(m_panelsLock);
        const PanelMap::iterator root = m_panels.find(address);
        if (root == m_panels.end())
            return;
        const MacAddress mac = address.getMacAddress();
        for (auto sub = std::next(root); sub != m_panels.end() && sub->first.getMacAddress() == mac; ++sub) {
            const quint32 slot = sub->first.subSlot();
            if (slot == 0 || slot > RootNodeSlots || !isValidKey(sub->second.templateKey))
                continue;
            actual.entries[slot - 1] = sub->second.templateKey;
            ++actual.count;
        }
    }
    if (expected == actual)
        return;
    writeRootNodeConfiguration(address, expected.bytes());
}

bool PanelController::firmwareReloadAllowed(const PanelVersionInfo &panel, const PanelVersionInfo &library)
{
    const SoftwareVersion eightSix{0, 8, 6, 0};
    const bool panelIsEightSix =
        panel.firmware == eightSix && panel.configuration == SoftwareVersion() && panel.configurationRevision == 0xFFFF;
    if (!panelIsEightSix || library.firmware.major != 0)
        return true;
    // Older than 8.6 (negative), equal (0) or newer, field by field.
    const auto compare = [](int l, int v) { return l < v ? -1 : l > v ? 1 : 0; };
    const int steps[] = {
        compare(library.firmware.minor, 8),
        compare(library.firmware.patch, 6),
        compare(suffixRank(library.firmware.suffix), 0),
        (library.configuration.major || library.configuration.minor) ? 1 : 0,
        library.configuration.patch ? 1 : 0,
        compare(suffixRank(library.configuration.suffix), 0),
        library.configurationRevision != 0xFFFF ? -1 : 0,
    };
    for (int step : steps)
        if (step != 0)
            return step > 0;
    return true;
}

void PanelController::reloadFirmware(const IdSet &panelIds)
{
    std::set<NodeAddress> handOver;
    {
        ReadLocker locked(m_panelsLock);
        std::lock_guard<RecursiveMutex> reloadLocked(m_reloadTracker.mutex);
        for (size_t id = 0; id < panelIds.size(); ++id) {
            if (!panelIds.test(id))
                continue;
            const std::shared_ptr<const Panel> panel = committedPanel(qint32(id));
            if (!panel || !panel->hasParameter(PID(2, 0), true))
                continue;
            const PanelMap::iterator node = m_panels.find(panel->nodeAddress);
            if (node == m_panels.end() || !node->second.blockTransfers.empty())
                continue;
            if (node->second.panelId != qint32(id)) {
                reportInternalError("Assert: 'iPanel->second.panelId == panelId' is FALSE", __LINE__, __FILE__);
                continue;
            }
            const PanelVersionInfo library =
                m_fixtureLibrary ? m_fixtureLibrary->firmwareVersion(panel->key) : PanelVersionInfo();
            if (!firmwareReloadAllowed(panel->versionInfo(), library))
                continue;
            if (!findTemplate(panel->key) || !m_fixtureLibrary)
                continue;
            QString error;
            const std::optional<QByteArray> image =
                m_fixtureLibrary->firmwareImage(panel->key, panel->cardType(0), &error);
            if (!image)
                continue;

            PanelEntry &entry = node->second;
            ++m_reloadTracker.pendingReloads;
            m_reloadTracker.nodeAddresses.insert(node->first);
            m_reloadTracker.firmwareImages.push_back(*image);
            entry.doingReload = true;
            std::shared_ptr<BlockTransferHandler> handler = makeHandler(node->first, entry, {});
            handler->startWrite(FirmwareBlock, 0, readOnlyBuffer(*image));
            entry.blockTransfers.push_back(std::move(handler));
            if (entry.common->assignment == 0) {
                entry.common->assignment = qint32(BlockTransferAssignment);
                sendAssignment(*panel, node, true);
                waitForAssignment(entry);
            } else if (entry.blockTransfers.size() == 1) {
                startBlockTransfers(node, handOver);
            }
        }
    }
    if (!handOver.empty())
        rebootPanels(handOver);
}
