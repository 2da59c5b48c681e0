#pragma once
// Which fixture of the project runs on which discovered panel (misc_state array 9, object 1): per
// fixture id the panel id (object id in the panel array, 0xFFFFFFFF none), the panel's interface,
// the class of the fixture's template and the panel's highest frame rate. The panel controller
// commits its two pending lists into `fixtures` and `secondaryFixtures`; an index from panel id to
// fixture id over both is kept by the operations and rebuilt after reading. Edit it only as the
// copy of an open transaction, through the operations (which keep the index, the display count
// and the frame-rate caches right).

#include "zentavo_objects/Panel.h"

#include "archive/ObjectBase.h"

#include <QtGlobal>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

class ConfiguredFixtures : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 122; }
    static constexpr quint32 NoPanel = 0xFFFFFFFF;
    static constexpr quint32 NoFixture = 0xFFFFFFFF;

    // Nested in other values it travels in a type block of its code (179).
    struct Entry
    {
        static constexpr uint32_t staticTypeId() { return 179; }
        uint32_t typeId() const { return staticTypeId(); }

        qint32 fixtureClass = -1; // a FixtureClass number, -1 unknown; streamed as its low 8 bits
        quint32 panelId = NoPanel;
        Panel::Interface interface;
        double maxFrameRate = 0.0; // Hz

        bool operator==(const Entry &other) const
        {
            return fixtureClass == other.fixtureClass && panelId == other.panelId && interface == other.interface &&
                maxFrameRate == other.maxFrameRate;
        }
    };

    ConfiguredFixtures() = default;

    // Streams before version 404 start with the empty base block and hold the two caches without
    // their optional blocks.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // Inserts or replaces the fixture's entry and points the index of its panel at it.
    void setFixture(quint32 fixtureId, const Entry &entry);
    void setSecondaryFixture(quint32 fixtureId, const Entry &entry);
    // An absent id changes nothing.
    void removeFixture(quint32 fixtureId);
    void removeSecondaryFixture(quint32 fixtureId);

    // From `fixtures`, else `secondaryFixtures`; NoPanel when neither holds the fixture.
    quint32 panelOfFixture(quint32 fixtureId) const;
    // NoFixture when no entry names the panel.
    quint32 fixtureOfPanel(quint32 panelId) const;

    // The highest and lowest panel limits of `fixtures`; 0 when it is empty.
    double maxFrameRate() const;
    double minFrameRate() const;

    quint32 displayFixtureCount() const { return m_displayFixtureCount; }
    const std::map<quint32, Entry> &fixtures() const { return m_fixtures; }
    const std::map<quint32, Entry> &secondaryFixtures() const { return m_secondaryFixtures; }

    // Fixture and Subdevice panels show pixels; root nodes and distribution units do not.
    static bool isDisplayClass(qint32 fixtureClass) { return fixtureClass == 0 || fixtureClass == 2; }

private:
    void setEntry(std::map<quint32, Entry> &map, quint32 fixtureId, const Entry &entry);
    void removeEntry(std::map<quint32, Entry> &map, quint32 fixtureId);
    void unindex(quint32 panelId, quint32 fixtureId);
    void rebuildIndex();
    void computeFrameRates() const;
    void frameRatesChanged();

    std::map<quint32, Entry> m_fixtures;
    std::map<quint32, Entry> m_secondaryFixtures;
    std::unordered_map<quint32, quint32> m_panelIndex;
    quint32 m_displayFixtureCount = 0;
    mutable std::optional<double> m_maxFrameRateCache;
    mutable std::optional<double> m_minFrameRateCache;
};

// The body of the entry block: uint8 class, uint32 panel id, interface block, double rate. The
// class reads back as 0 to 255.
InStream &operator>>(InStream &in, ConfiguredFixtures::Entry &entry);
OutStream &operator<<(OutStream &out, const ConfiguredFixtures::Entry &entry);
