#pragma once
// The current errors that belong to fixtures rather than to devices on the panel network
// (misc_state array 9, object 18): at most one entry per fixture and kind, each with the detail
// its watcher supplied (an invalid QVariant when it had none). Watchers write it through
// FixtureErrorUpdater; the fixture commands remove the entries of the fixtures they delete.
// Edit it only as the copy of an open transaction.

#include "zentavo_objects/SeverityLevel.h"

#include "archive/ObjectBase.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <map>
#include <memory>

enum class FixtureErrorType : quint8 {
    Unspecified = 0,
    CalvioUnsupportedPanel = 1,
    RedundancyCabling = 2,
};
Q_DECLARE_METATYPE(FixtureErrorType)

// The kind's text, translated in the context "FixtureErrors"; empty for any other value.
QString fixtureErrorTypeText(FixtureErrorType type);
// Error for the Calvio and redundancy kinds, None otherwise.
SeverityLevel fixtureErrorTypeSeverity(FixtureErrorType type);

class FixtureErrors : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 303; }

    // Ordered by fixture id, then kind.
    struct Key
    {
        quint32 fixtureId = 0;
        FixtureErrorType type = FixtureErrorType::Unspecified;

        bool operator==(const Key &other) const { return fixtureId == other.fixtureId && type == other.type; }
        bool operator<(const Key &other) const
        {
            return fixtureId != other.fixtureId ? fixtureId < other.fixtureId : type < other.type;
        }
    };

    // The same layout at every version; a key named twice keeps the detail read last.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // Inserts the entry or replaces the detail of the existing one.
    void set(const Key &key, const QVariant &detail);
    void remove(const Key &key);
    void removeFixture(quint32 fixtureId);
    bool hasErrors(quint32 fixtureId) const;
    // The highest severity of the fixture's kinds; None when it has no entry.
    SeverityLevel maxSeverity(quint32 fixtureId) const;
    bool hasErrorOfSeverity(quint32 fixtureId, SeverityLevel severity) const;
    bool contains(const Key &key) const { return entries.count(key) != 0; }
    // Null when absent.
    const QVariant *find(const Key &key) const;

    std::map<Key, QVariant> entries;

private:
    // The entries of one fixture.
    std::pair<std::map<Key, QVariant>::const_iterator, std::map<Key, QVariant>::const_iterator>
    fixtureRange(quint32 fixtureId) const;
};
