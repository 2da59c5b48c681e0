#pragma once
// The achievable luminance of every fixture type of the project (misc_state array 9, object 13),
// keyed by the template index the fixture usage tracker gives, with the smallest non-zero and the
// largest value that the luminance model shows. The panel processor stores the values; the
// interface reads the limits.
//
// Stream form (every version): a map block of uint32 index to uint16 nits; then the lowest and
// the highest value, each an optional block (bool present, uint16 when present).
//
// A plain value owned by the project database. The limits are cached values: the setters drop
// them and the readers work them out again from the map when they are absent, without storing
// them, so a committed object may be read from several threads.

#include "archive/ObjectBase.h"

#include <QtGlobal>

#include <map>
#include <memory>
#include <optional>

class OutputColorimetryState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 220; }
    // The tracker's index of an unused template.
    static constexpr quint32 NoTemplateIndex = 0xFFFFFFFF;
    // The limits shown when no fixture type has a luminance from 1 to 65534 nits.
    static constexpr quint16 UnknownLuminance = 4000;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    std::optional<quint16> luminanceFor(quint32 templateIndex) const;
    // NoTemplateIndex is ignored.
    void setLuminance(quint32 templateIndex, quint16 luminanceNits);
    void removeTemplate(quint32 templateIndex);
    quint16 lowestFixtureLuminance() const;
    quint16 highestFixtureLuminance() const;

    const std::map<quint32, quint16> &luminances() const { return m_luminances; }
    const std::optional<quint16> &lowest() const { return m_lowest; }
    const std::optional<quint16> &highest() const { return m_highest; }
    // Stores the limits as the readers work them out (both stay absent when there are none).
    void updateLimits();

private:
    struct Limits
    {
        std::optional<quint16> lowest;
        std::optional<quint16> highest;
    };
    Limits computeLimits() const;

    std::map<quint32, quint16> m_luminances;
    std::optional<quint16> m_lowest;
    std::optional<quint16> m_highest;
};
