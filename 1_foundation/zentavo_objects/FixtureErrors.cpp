/*
 * Keeps the fixture errors in a map sorted by fixture id and then kind, and supplies the text and
 * severity of a kind. The sorting puts a fixture's entries side by side, so the per-fixture
 * queries and removeFixture all work on the range that fixtureRange finds. Severity is worked out
 * from the kind on demand and is not stored.
 */
#include "zentavo_objects/FixtureErrors.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// A fixture id, a kind byte and the detail.
constexpr uint64_t MinimumErrorEntryBytes = Archive::minimumBytes<quint32, quint8, QVariant>();

} // namespace

QString fixtureErrorTypeText(FixtureErrorType type)
{
    switch (type) {
    case FixtureErrorType::Unspecified:
        return QCoreApplication::translate("FixtureErrors", "An unknown fixture error has occurred");
    case FixtureErrorType::CalvioUnsupportedPanel:
        return QCoreApplication::translate("FixtureErrors", "Nonuniform Calvio correction caused by unsupported panel");
    case FixtureErrorType::RedundancyCabling:
        return QCoreApplication::translate("FixtureErrors", "Incorrect redundancy cabling");
    }
    return QString();
}

SeverityLevel fixtureErrorTypeSeverity(FixtureErrorType type)
{
    switch (type) {
    case FixtureErrorType::CalvioUnsupportedPanel:
    case FixtureErrorType::RedundancyCabling:
        return SeverityLevel::Error;
    // Unspecified and unknown kinds end here, so a fixture can have errors by hasErrors while
    // maxSeverity still gives None.
    default:
        return SeverityLevel::None;
    }
}

void FixtureErrors::read(InStream &in)
{
    // The loop below only adds or overwrites, so entries from before the read would otherwise
    // remain.
    entries.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumErrorEntryBytes, [&] {
        Key key;
        quint8 type = 0;
        in >> key.fixtureId >> type;
        // The byte is not checked against the known kinds. An unknown value is kept and written
        // back unchanged, with an empty text and severity None.
        key.type = FixtureErrorType(type);
        in >> entries[key];
    });
}

void FixtureErrors::write(OutStream &out) const
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, entries, [&](const auto &entry) {
        out << entry.first.fixtureId << quint8(entry.first.type) << entry.second;
    });
}

std::unique_ptr<Archive::ObjectBase> FixtureErrors::clone() const
{
    return copyWithoutId(*this);
}

void FixtureErrors::set(const Key &key, const QVariant &detail)
{
    entries[key] = detail;
}

void FixtureErrors::remove(const Key &key)
{
    entries.erase(key);
}

void FixtureErrors::removeFixture(quint32 fixtureId)
{
    const auto [first, last] = fixtureRange(fixtureId);
    entries.erase(first, last);
}

bool FixtureErrors::hasErrors(quint32 fixtureId) const
{
    const auto [first, last] = fixtureRange(fixtureId);
    return first != last;
}

SeverityLevel FixtureErrors::maxSeverity(quint32 fixtureId) const
{
    // Starting at None also gives the answer for a fixture without entries.
    SeverityLevel highest = SeverityLevel::None;
    const auto [first, last] = fixtureRange(fixtureId);
    for (auto entry = first; entry != last; ++entry)
        highest = std::max(highest, fixtureErrorTypeSeverity(entry->first.type));
    return highest;
}

bool FixtureErrors::hasErrorOfSeverity(quint32 fixtureId, SeverityLevel severity) const
{
    const auto [first, last] = fixtureRange(fixtureId);
    return std::any_of(first, last,
                       [&](const auto &entry) { return fixtureErrorTypeSeverity(entry.first.type) == severity; });
}

const QVariant *FixtureErrors::find(const Key &key) const
{
    const auto found = entries.find(key);
    // The pointer leads into the map and is valid until that entry is erased. Null means no entry,
    // whereas a pointer to an invalid QVariant means an entry without detail.
    return found == entries.end() ? nullptr : &found->second;
}

std::pair<std::map<FixtureErrors::Key, QVariant>::const_iterator,
          std::map<FixtureErrors::Key, QVariant>::const_iterator>
FixtureErrors::fixtureRange(quint32 fixtureId) const
{
    // Kind 0 is the lowest, so the search lands on the fixture's first entry or, if it has none,
    // where that would be. With entries (5,1), (7,1), (7,2), (9,1), fixture 7 yields (7,1) up to
    // but not including (9,1); fixture 8 yields an empty range at (9,1).
    const auto first = entries.lower_bound(Key{fixtureId, FixtureErrorType(0)});
    auto last = first;
    while (last != entries.end() && last->first.fixtureId == fixtureId)
        ++last;
    return {first, last};
}
