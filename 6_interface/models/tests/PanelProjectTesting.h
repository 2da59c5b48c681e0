/*
 * Sets up a private archive database and turns each edit of it into the change that a model's
 * handler takes. The PanelProject constructor makes its database the current one and installs a
 * template lookup over its own map; the destructor takes both away, so a project must outlive the
 * models that read through it. Its editing methods write inside a transaction and return the
 * change after the commit, so a handler that reads the archive finds the new state.
 * FakeOutputModel is separate from the archive and announces its values by signal.
 */
#pragma once
// An in-memory project for the panel and parameter tables: the arrays they read, panel types
// served as the fixture library's, and commits of panels, progress and associations that return
// the change the application object would hand on. A small output model stands for the real one
// (its properties are set directly).

#include "models/DerivedChanges.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectChangeSignal.h"
#include "command_helpers/ProjectTemplates.h"
#include "property_model_core/AbstractPropertyModel.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/PanelProgress.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <map>
#include <memory>
#include <vector>

namespace models_testing {

constexpr FixTemplateKey tileKey{1, 2, 0x0123};
constexpr FixTemplateKey rootKey{2, 2, 0x0123};

// Values set through setValue are announced; values written directly into the map are not. Tests
// use both ways on purpose.
class FakeOutputModel : public AbstractPropertyModel
{
public:
    void retranslate() override { }
    void refresh() override { }
    QVariant value(int property) const override
    {
        // A property that was never set gives an invalid QVariant. Looking it up with find keeps
        // the read from adding an entry.
        const auto found = values.find(property);
        return found == values.end() ? QVariant() : found->second;
    }
    bool setValue(int property, const QVariant &value) override
    {
        // Stored before the signal goes out, so a receiver that calls value() already gets the new
        // one. The signal is sent even if the value is the same as before.
        values[property] = value;
        emit valueChanged(property, value);
        return true;
    }
    std::map<int, QVariant> values;
};

inline Parameter parameter(quint16 id, quint16 instance, quint8 size, Parameter::Type type, Parameter::Unit unit,
                           Parameter::Access access = Parameter::Access::ReadOnly, quint32 flags = Parameter::Visible)
{
    return Parameter::define(PID(id, instance), size, access, type, unit, flags, Parameter::Scope::All);
}

class PanelProject
{
public:
    PanelProject()
    {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("panel-table");
        settings.streamVersion = ProjectStreamVersion;
        databaseId = Archive::createDatabase(settings,
                                             {{MISC_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("misc"), 32},
                                              {FIXTURE_TEMPLATE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("templates"), 64},
                                              {FIXTURE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("fixtures"), 4096},
                                              {PANEL_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("panels"), 2048},
                                              {MISC_STATE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("misc_state"), 32},
                                              {USAGE_TRACKER_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("usage"), 8},
                                              {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        // The array calls below name no database, so they depend on this one being current.
        Archive::setCurrentDatabaseId(databaseId);

        // References into a std::map stay valid when further keys are inserted, so tile can still
        // be copied after the root entry is made.
        FixtureTemplate &tile = templates[tileKey];
        tile.key = tileKey;
        tile.name = QStringLiteral("Tile");
        tile.fixtureClass = FixtureClass::Fixture;
        using T = Parameter::Type;
        using U = Parameter::Unit;
        tile.addParameter(parameter(401, 0, 2, T::SignedInt, U::DeciCelcius), false);
        tile.addParameter(parameter(400, 0, 2, T::UnsignedInt, U::Degrees), false);
        // Instances 0 and 1 of one parameter give the voltage column its two readings, as in
        // "12.1V, 12.0V".
        for (quint16 sub = 0; sub < 2; ++sub)
            tile.addParameter(parameter(0xAA42, sub, 4, T::SignedInt, U::Volts), false);
        FixtureTemplate &root = templates[rootKey];
        // Copied after the parameters were added, so the root type has the same ones. Key, name
        // and class must be set after the copy or it would overwrite them.
        root = tile;
        root.key = rootKey;
        root.name = QStringLiteral("Root");
        root.fixtureClass = FixtureClass::RootNode;
        FixtureTemplate &dorsk = templates[dorskFixTemplateKey];
        dorsk.key = dorskFixTemplateKey;
        dorsk.name = QStringLiteral("Distribution Unit");
        dorsk.fixtureClass = FixtureClass::DistributionUnit;
        // The returned pointer leads into the templates map of this object. Unknown keys give
        // null, which is how a test gets a panel of unknown type.
        setLibraryTemplateLookup([this](const FixTemplateKey &key) -> const FixtureTemplate * {
            const auto found = templates.find(key);
            return found == templates.end() ? nullptr : &found->second;
        });
    }
    ~PanelProject()
    {
        // The lookup captures this object, so it is withdrawn before the map behind it goes.
        setLibraryTemplateLookup(nullptr);
        Archive::destroyDatabase(databaseId);
    }

    // A panel of the tile type with serial "SN<id>" at 00:1a:2b:00:00:<id>, slot 0.
    static Panel panel(quint32 id, quint32 output = 0, const FixTemplateKey &key = tileKey, quint16 slot = 0)
    {
        // The slot takes the low 16 bits and the 48-bit address the rest: id 2 with slot 3 gives
        // 0x001a2b0000020003.
        Panel made(NodeAddress((quint64(0x001a2b000000) + id) << 16 | slot), key);
        made.setId(id);
        made.interface = Panel::Interface(qint32(output), 0);
        made.pendingValues[Panel::SerialNumberPid] = QByteArray("SN") + QByteArray::number(id);
        return made;
    }

    // Adds or replaces the panels and removes the ids, as one commit.
    PanelChanges commit(const std::vector<Panel> &panels, const std::vector<quint32> &removed = {})
    {
        PanelChanges changes;
        Archive::EditTransaction transaction;
        for (quint32 id : removed) {
            Archive::removeObject(PANEL_ARRAY_ID, Archive::getObject(PANEL_ARRAY_ID, id));
            changes.removed.insert(id);
        }
        for (const Panel &next : panels) {
            Archive::ObjectId id = next.id();
            // An id already in the array is overwritten in place and reported as changed; any
            // other is added as a copy and reported as added.
            if (Archive::getObject(PANEL_ARRAY_ID, id)) {
                *Archive::editObject(PANEL_ARRAY_ID, id).as<Panel>() = next;
                changes.changed.insert(id);
            } else {
                Archive::addObject(PANEL_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<Panel>(next)));
                changes.added.insert(id);
            }
        }
        transaction.commit();
        return changes;
    }

    // Sets the progress codes of the panels (the others idle) and returns the change.
    Archive::ObjectChangeSignal progress(const std::map<quint32, quint16> &codes)
    {
        // Starts from a new object each time, so a panel missing from the map loses its earlier
        // code. A test must repeat each code it wants to keep.
        return commitState(panelProgressRef, [&] {
            auto next = std::make_unique<PanelProgress>();
            for (const auto &[id, code] : codes)
                next->values[id] = code;
            return next;
        });
    }

    Archive::ObjectChangeSignal networkState(quint32 trunks = 1)
    {
        return commitState(panelNetworkStateRef, [&] { return std::make_unique<PanelNetworkState>(trunks); });
    }

    // A fixture of the tile type at the panel's address, configured (first map) to the panel.
    ConfiguredFixtureChanges associate(quint32 fixtureId, const Panel &panel)
    {
        Archive::EditTransaction transaction;
        auto fixture = std::make_unique<Fixture>();
        fixture->nodeAddress = panel.nodeAddress.value;
        Archive::ObjectId id = fixtureId;
        // Lets a test associate the same fixture id again: the old fixture is taken out first so
        // that the id is free.
        if (Archive::getObject(FIXTURE_ARRAY_ID, fixtureId))
            Archive::removeObject(FIXTURE_ARRAY_ID, Archive::getObject(FIXTURE_ARRAY_ID, fixtureId));
        Archive::addObject(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(std::move(fixture)));
        ConfiguredFixtures configured;
        // Starts from the entries already there, so earlier associations of other fixtures are
        // kept.
        if (const auto *old = Archive::getObject(configuredFixturesRef).as<ConfiguredFixtures>())
            configured = *old;
        ConfiguredFixtures::Entry entry;
        entry.fixtureClass = 0;
        entry.panelId = panel.id();
        configured.setFixture(fixtureId, entry);
        // Written in the same transaction as the fixture, so the two appear together.
        replaceState(configuredFixturesRef, std::make_unique<ConfiguredFixtures>(configured));
        transaction.commit();
        ConfiguredFixtureChanges changes;
        changes.fixturesAdded.insert(fixtureId);
        changes.panelsAdded.insert(panel.id());
        return changes;
    }

    Archive::DatabaseId databaseId = 0;
    std::map<FixTemplateKey, FixtureTemplate> templates;

private:
    // Overwrites the object behind the reference, or adds it if there is none yet. Both callers
    // have a transaction open around it, and it does not commit by itself.
    template<class T> static void replaceState(const Archive::ObjectRef &ref, std::unique_ptr<T> object)
    {
        Archive::ObjectId id = ref.objectId;
        if (Archive::getPendingObject(ref)) {
            // The assignment below copies the whole object, id included, so the new one must carry
            // the right id first.
            object->setId(id);
            *Archive::editObject(ref).template as<T>() = *object;
            return;
        }
        Archive::addObject(ref.arrayId, id, Archive::ObjectPtr(std::move(object)));
    }

    template<class Make> Archive::ObjectChangeSignal commitState(const Archive::ObjectRef &ref, Make make)
    {
        // Fetched before the edit, because the signal needs the earlier state next to the new one.
        const Archive::ConstObjectPtr before = Archive::getObject(ref);
        {
            // The block ends the transaction before the new state is read for the signal.
            Archive::EditTransaction transaction;
            replaceState(ref, make());
            transaction.commit();
        }
        return Archive::ObjectChangeSignal(databaseId, ref.arrayId, ref.objectId, Archive::getObject(ref), before);
    }
};

} // namespace models_testing
