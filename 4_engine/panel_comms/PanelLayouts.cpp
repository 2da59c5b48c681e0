// Assignment frames (type 4) and the hold a connection keeps on a card. Layout maps and the other
// block transfers come with the block transfer handling; until then their entry points log.

#include "panel_comms/PanelController.h"

#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "os/net/NetworkInterfaces.h"
#include "vortan_core/Log.h"

#include <QDebug>

#include <cstdio>
#include <mutex>

namespace {

constexpr size_t AssignmentBufferSize = 110;
constexpr int AssignmentLength = 46;

void put16(quint8 *bytes, size_t at, quint32 value)
{
    bytes[at] = quint8(value >> 8);
    bytes[at + 1] = quint8(value);
}

void putLength(quint8 *frame, int length)
{
    frame[2] = quint8((frame[2] & 0xF8) | ((length >> 8) & 7));
    frame[3] = quint8(length);
}

} // namespace

bool PanelController::sendAssignment(const Panel &panel, PanelMap::iterator node, bool assign)
{
    const PanelEntry &entry = node->second;
    const int version = entry.common->protocolVersion;
    quint8 frame[AssignmentBufferSize] = {};
    frame[0] = 1;
    frame[1] = quint8(version << 4 | PanelNetwork::AssignmentFrame);
    int length = AssignmentLength;
    bool layoutSent = false;

    if (assign) {
        put16(frame, 4, 6000);
        frame[38] = quint8(m_maxTemplateSetting);
        ColourParameters colour;
        if (node->first.isRootNode() && entry.fixtureId == -1) {
            colour.colourSpace = *colourSpacePreset(ColourSpaceKind::Bt709);
        } else {
            const auto *preset = Archive::getObject(editPresetRef).as<Preset>();
            if (preset && preset->colourPreset) {
                colour = preset->colourPreset->parametersFor(Archive::ObjectRef(
                    Archive::CURRENT_DATABASE, FIXTURE_ARRAY_ID, Archive::ObjectId(entry.fixtureId)));
            } else {
                // A project without an edit preset (from a stick or a peer) is no reason to stop the
                // unit: the card gets the default colour settings.
                logMessage(LogPriorities::Warning, "Panel %s: no edit preset, default colour settings sent",
                           qPrintable(node->first.toString()));
                colour.colourSpace = *colourSpacePreset(ColourSpaceKind::Bt709);
            }
            const FixtureTemplate *fixtureTemplate = fixtureTemplateOf(entry.fixtureId);
            if (!fixtureTemplate || !fixtureTemplate->findParameter(PID(211, 0)))
                colour.lowEndBoost = 0;
            if (!fixtureTemplate || !fixtureTemplate->findParameter(PID(212, 0)))
                colour.umbrelEnabled = false;
        }
        const ColourSpace &space = colour.colourSpace;
        if (node->first.isRootNode()) {
            put16(frame, 26, colour.applyLimitOverride(4000, 0xFFFF));
            const quint16 coordinates[8] = {space.redX,  space.redY,  space.greenX, space.greenY,
                                            space.blueX, space.blueY, space.whiteX, space.whiteY};
            for (size_t i = 0; i < 8; ++i)
                put16(frame, 8 + 2 * i, coordinates[i]);
        } else {
            std::fill(frame + 8, frame + 28, 0xFF);
        }
        const std::array<qint16, 5> curve = gammaCurveParameters(space.kind, space.gamma);
        for (size_t i = 0; i < curve.size(); ++i)
            put16(frame, 28 + 2 * i, quint16(curve[i]));
        put16(frame, 6, colour.lowEndBoost);
        frame[39] = colour.umbrelEnabled ? 1 : 0;

        if (entry.layoutState & LayoutAssigned) {
            if (version == 1) {
                std::fprintf(stderr, "Panel::findParametricLayout 0x%08x failed\n", entry.templateKey);
            } else if (version == 2) {
                ParametricLayout layout;
                if (Panel::findParametricLayout(PanelNetwork::templateKeyFromValue(entry.templateKey), layout)) {
                    for (size_t copy = 0; copy < 2; ++copy)
                        for (size_t word = 0; word < layout.words.size(); ++word)
                            for (size_t b = 0; b < 8; ++b)
                                frame[46 + 32 * copy + 8 * word + b] = quint8(layout.words[word] >> (56 - 8 * b));
                    frame[46 + 32 + 1] = 1;
                    length = 110;
                    layoutSent = true;
                } else {
                    std::fprintf(stderr, "Panel::findParametricLayout 0x%08x failed\n", entry.templateKey);
                }
            } else {
                frame[51] = 6;
                length = 84;
                layoutSent = true;
            }
        }
    }

    // The partner port of a redundant loop, so that the card can tell the two ends apart.
    const qint32 port = panel.interface.output;
    if (port >= 0 && port < 64 && ((m_redundantPrimaryOutputs >> port) & 1)) {
        const auto interfaceMac = [this](quint32 output) {
            const auto found = m_portInterfaces.find(output);
            return networkInterfaceMac(found == m_portInterfaces.end() ? 0 : int(found->second));
        };
        const quint32 partner = m_redundancyMode == 2 ? quint32(port) + 10
            : m_redundancyMode == 1                   ? quint32(port) + 1
                                                      : quint32(port);
        const MacAddress own = interfaceMac(quint32(port));
        const MacAddress other = interfaceMac(partner);
        frame[39] |= 2;
        std::copy(own.begin() + 3, own.end(), frame + 40);
        std::copy(other.begin() + 3, other.end(), frame + 43);
    }
    putLength(frame, length);
    sendFrame(panel.nodeAddress.getMacAddress(), panel.interface, frame, length);
    return layoutSent;
}

void PanelController::connectToPanel(NodeAddress node, bool connect)
{
    qDebug("PanelController connectToPanel: %s", qPrintable(node.toString()));
    ReadLocker locked(m_panelsLock);
    std::lock_guard<RecursiveMutex> archiveLocked(m_archiveMutex);
    try {
        Archive::EditTransaction transaction;
        const auto found = m_panels.find(node);
        if (found != m_panels.end()) {
            CommonData &common = *found->second.common;
            const qint32 before = common.assignment;
            const qint32 after =
                connect ? qint32(quint32(before) | 0x40000000u) : qint32(quint32(before) & ~0x40000000u);
            common.assignment = after;
            if ((after != 0) != (before != 0)) {
                if (const std::shared_ptr<const Panel> panel = nodePanel(node, found->second))
                    sendAssignment(*panel, found, connect);
            }
        }
        transaction.commit();
    } catch (const Archive::archive_exception &) { }
}
