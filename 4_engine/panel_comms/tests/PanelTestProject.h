/*
 * Holds the data a controller test runs against and reads back what was committed.
 * PanelTestProject creates the fixed objects on construction; addTemplate then stores a panel type
 * twice, in the database and in a map that lookup serves to the controller. The reading methods
 * query the archive anew on each call, so they can be polled while events are pumped.
 * FirmwareTable answers firmware questions from maps the test fills, and NotificationRecorder
 * takes events before they are delivered. testCard and nodeOf build on the same MAC prefix, so one
 * last byte names both a card and its node.
 */
#pragma once
// The project side of a panel controller test: a project database with the panel array, the
// ConfiguredFixtures object and an edit preset; panel types both in the project and in a small
// stand-in library; fixtures bound to node addresses; the notifications the controller posts;
// and a firmware table standing in for the engine's fixture library.

#include "panel_comms/PanelController.h"

#include "notifications_system/NotificationEvent.h"
#include "panel_simulator/PanelWall.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/PanelProgress.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/SpectralPreviewPanelInfo.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/ConstArrayIterator.h"

#include <QCoreApplication>

#include <map>
#include <memory>
#include <vector>

namespace panel_test {

// A test fills the two public maps directly. They are independent, so a key may have a version
// without an image or the reverse.
class FirmwareTable : public PanelFirmwareLibrary
{
public:
    PanelVersionInfo firmwareVersion(const FixTemplateKey &key) const override
    {
        const auto found = versions.find(key);
        // An unknown key is no error here; it yields a default version record.
        return found == versions.end() ? PanelVersionInfo() : found->second;
    }
    std::optional<QByteArray> firmwareImage(const FixTemplateKey &key, quint8 cardType, QString *error) const override
    {
        // An image in the table is returned for every card type and leaves the error untouched.
        // Without one the base class decides and may report.
        const auto found = images.find(key);
        if (found != images.end())
            return found->second;
        return PanelFirmwareLibrary::firmwareImage(key, cardType, error);
    }
    std::map<FixTemplateKey, PanelVersionInfo> versions;
    std::map<FixTemplateKey, QByteArray> images;
};

// Takes the notification events of the application object.
class NotificationRecorder : public QObject
{
public:
    // A filter on the application object sees the events of all objects in its thread, hence the
    // type check in eventFilter. The destructor takes it off again.
    NotificationRecorder() { QCoreApplication::instance()->installEventFilter(this); }
    ~NotificationRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }

    // "online <serial> <mac>" / "offline <serial> <mac>", in order.
    std::vector<std::string> seen;

    bool eventFilter(QObject *, QEvent *event) override
    {
        // Returning false lets other events go on to their receivers; without this check the whole
        // application would stand still.
        if (event->type() != NotificationEvent::eventType())
            return false;
        // The cast relies on the type check just above.
        const auto *notification = static_cast<NotificationEvent *>(event);
        if (const auto *online = std::get_if<PanelOnlineEventPayload>(&notification->payload))
            seen.push_back("online " + online->panel.serialNumber.toStdString() + " " +
                           online->panel.macAddress.toStdString());
        if (const auto *offline = std::get_if<PanelOfflineEventPayload>(&notification->payload))
            seen.push_back("offline " + offline->panel.serialNumber.toStdString() + " " +
                           offline->panel.macAddress.toStdString());
        // Notifications stop here and reach no receiver, including those with a payload of another
        // kind, which are not recorded.
        return true;
    }
};

// Parameter 3, the serial, is the only string; the others are raw bytes. Flags passed in replace
// the default, so a caller that wants more than Cacheable has to repeat it, as parameter 700 does.
inline Parameter definition(quint16 id, quint8 size, Parameter::Access access, quint32 flags = Parameter::Cacheable)
{
    return Parameter::define(PID(id, 0), size, access, id == 3 ? Parameter::Type::String : Parameter::Type::ByteArray,
                             Parameter::Unit::Dimensionless, flags, Parameter::Scope::All);
}

class PanelTestProject
{
public:
    // Further arrays (beside the panel array) for the tests of the controller's users.
    explicit PanelTestProject(std::vector<Archive::ArrayDefinition> further = {})
        : m_database(withPanelArray(std::move(further)))
    {
        // These objects are stored under the ids of their well-known references, since the code
        // under test looks them up through those and not by searching.
        m_database.add(MISC_STATE_ARRAY_ID, std::make_unique<ConfiguredFixtures>(), configuredFixturesRef.objectId);
        m_database.add(MISC_STATE_ARRAY_ID, std::make_unique<PanelProgress>(), panelProgressRef.objectId);
        m_database.add(MISC_ARRAY_ID, std::make_unique<SpectralPreviewDirectory>(),
                       spectralPreviewDirectoryRef.objectId);
        auto preset = std::make_unique<Preset>();
        preset->colourPreset = std::make_unique<ColourPreset>();
        m_database.add(PRESET_ARRAY_ID, std::move(preset), 0);
    }

    // A panel type of the library and the project: firmware {2,0} 8 bytes, serial {3,0} 16,
    // configuration {28,0} 6, frame rate {214,0} 2 (read at discovery), {700,0} 2 (read-write,
    // stored per fixture), {701,0} write-only, the batch hash {1222,0} 4. Further definitions
    // follow those.
    Archive::ObjectId addTemplate(const FixTemplateKey &key, FixtureClass fixtureClass = FixtureClass::Fixture,
                                  const std::vector<Parameter> &further = {})
    {
        auto type = std::make_unique<FixtureTemplate>();
        type->key = key;
        type->fixtureClass = fixtureClass;
        type->addParameter(definition(2, 8, Parameter::Access::ReadOnly), false);
        type->addParameter(definition(3, 16, Parameter::Access::ReadOnly), false);
        type->addParameter(definition(28, 6, Parameter::Access::ReadOnly), false);
        type->addParameter(definition(214, 2, Parameter::Access::ReadOnly), false);
        type->addParameter(
            definition(700, 2, Parameter::Access::ReadWrite, Parameter::Cacheable | Parameter::Persistent), false);
        type->addParameter(definition(701, 2, Parameter::Access::WriteOnly), false);
        type->addParameter(definition(1222, 4, Parameter::Access::ReadOnly), false);
        // The name follows from the key, so product 7 becomes "Panel 7"; tests compare it with the
        // name of the spectral entry.
        type->name = QStringLiteral("Panel %1").arg(key.productId);
        for (const Parameter &parameter : further)
            type->addParameter(parameter, false);
        // The copy must be made before the object is moved into the database below. The two are
        // separate from then on, and adding the same key again overwrites the library's copy.
        m_library[key] = *type;
        // The id is that of the project's object, the one addFixture expects.
        return m_database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(type));
    }

    Archive::ObjectId addFixture(Archive::ObjectId templateId, quint64 nodeAddress)
    {
        auto fixture = std::make_unique<Fixture>(templateId);
        fixture->nodeAddress = nodeAddress;
        return m_database.add(FIXTURE_ARRAY_ID, std::move(fixture));
    }

    void setFixtureNode(Archive::ObjectId fixtureId, quint64 nodeAddress)
    {
        Archive::EditTransaction transaction;
        // The id must name an existing fixture, as the result of the cast is used unchecked.
        Archive::editObject(FIXTURE_ARRAY_ID, fixtureId).as<BaseFixture>()->nodeAddress = nodeAddress;
        transaction.commit();
    }

    PanelController::TemplateLookup lookup()
    {
        // Captures this, so the project has to outlive whoever holds the function. The pointers
        // stay valid when more types are added, because a map does not move its elements; an
        // unknown key gives null.
        return [this](const FixTemplateKey &key) -> const FixtureTemplate * {
            const auto found = m_library.find(key);
            return found == m_library.end() ? nullptr : &found->second;
        };
    }

    // The committed panel of a node, null when there is none.
    std::shared_ptr<const Panel> panelOf(NodeAddress node) const
    {
        // Walks the committed panels only, so a change still inside an open transaction is not
        // seen. The first panel with the address is returned with shared ownership and outlives
        // the iterator.
        Archive::ConstArrayIterator panels = Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID);
        while (panels.next())
            if (const auto *panel = panels.object().as<Panel>(); panel && panel->nodeAddress == node)
                return panels.object().shareAs<Panel>();
        return nullptr;
    }
    size_t panelCount() const { return Archive::objectCount(PANEL_ARRAY_ID); }
    object_test::ProjectTestDatabase &database() { return m_database; }

    // The spectral preview entry filed under the hash, null when there is none.
    const SpectralPreviewPanelInfo *spectralEntry(quint32 hash) const
    {
        const auto *directory = Archive::getObject(spectralPreviewDirectoryRef).as<SpectralPreviewDirectory>();
        // The directory is keyed by double, which holds every 32-bit hash exactly: 0xAABBCCDD is
        // 2864434397 with no rounding. A missing directory and a hash that is not filed both end
        // as null.
        const Archive::ObjectId id = directory ? directory->objectIdOf(double(hash)) : Archive::INVALID_OBJECT;
        if (id == Archive::INVALID_OBJECT)
            return nullptr;
        return Archive::getObject(SPECTRAL_PREVIEW_PARAMS_ARRAY_ID, id).as<SpectralPreviewPanelInfo>();
    }
    // Returns a copy, so a test can compare the values before and after a change.
    std::vector<quint16> progress() const { return Archive::getObject(panelProgressRef).as<PanelProgress>()->values; }

    ConfiguredFixtures configured() const
    {
        return *Archive::getObject(configuredFixturesRef).as<ConfiguredFixtures>();
    }

private:
    // Static because it runs in the constructor's initialiser list, before the database it
    // prepares the arrays for exists.
    static std::vector<Archive::ArrayDefinition> withPanelArray(std::vector<Archive::ArrayDefinition> arrays)
    {
        // The panel array always goes first; further arrays keep their order behind it.
        arrays.insert(arrays.begin(), {PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 2048});
        return arrays;
    }

    object_test::ProjectTestDatabase m_database;
    std::map<FixTemplateKey, FixtureTemplate> m_library;
};

} // namespace panel_test

namespace panel_test {

// A card of the tests: MAC 00:1a:2b:3c:4d:<last>, serial "SN<last>", firmware 1.4 (8 bytes from
// version 3, 6 before), a frame rate of 50 Hz and parameter 700.
inline SimulatedCard testCard(quint8 last, int version, int port, const FixTemplateKey &rootKey,
                              const std::vector<quint8> &subSlots = {}, const FixTemplateKey &subKey = {})
{
    SimulatedCard card;
    card.mac = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, last};
    card.version = version;
    card.port = port;
    card.statusA = 0x81;
    card.statusB = 0x01;
    card.writeTransaction = 0;
    // The root sits in sub-slot 0, so the further slots should be other numbers, or they would
    // share its parameter map.
    card.nodes.push_back({0, rootKey});
    for (quint8 slot : subSlots)
        card.nodes.push_back({slot, subKey});
    QByteArray serial = QByteArray("SN") + QByteArray::number(last);
    // Padded with zeros to the 16 bytes the template defines: "SN7" gets 13 of them.
    serial.append(16 - serial.size(), '\0');
    // Root and sub-nodes each get their own map with the same values, so a test can change one
    // node alone.
    for (const SimulatedNode &node : card.nodes) {
        auto &parameters = card.parameters[node.subSlot];
        parameters[{2, 0}] = QByteArray::fromHex(version <= 2 ? "010400000000" : "0104000000000000");
        parameters[{3, 0}] = serial;
        parameters[{28, 0}] = QByteArray::fromHex("000003e90001");
        // The rate is stored high byte first: 0x0032 is 50.
        parameters[{214, 0}] = QByteArray::fromHex("0032");
        parameters[{700, 0}] = QByteArray::fromHex("0000");
        parameters[{701, 0}] = QByteArray::fromHex("0000");
        // Zero stands for no batch hash, so these cards set off no spectral reads until a test
        // overwrites it, as startCards does.
        parameters[{1222, 0}] = QByteArray::fromHex("00000000");
    }
    return card;
}

inline NodeAddress nodeOf(quint8 last, quint16 subSlot = 0)
{
    // The MAC fills the upper 48 bits and the sub-slot the lower 16: last 7 with sub-slot 2 gives
    // 0x001A2B3C4D070002. The prefix must match the MAC in testCard, or lookups by node would miss
    // the card.
    return NodeAddress(0x001A2B3C4D000000ull | quint64(last) << 16 | subSlot);
}

} // namespace panel_test
