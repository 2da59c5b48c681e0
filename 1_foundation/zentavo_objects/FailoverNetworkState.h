#pragma once
// What the redundancy manager currently knows (misc_state array 9, object 11): whether this unit
// is the active processor (unknown until decided) and, while a partner is known, the partner's
// role, serial, name and how long it or its video has been missing (0 while present).
//
// Edit it only as the copy of an open transaction.

#include "zentavo_objects/FailoverRole.h"

#include "archive/ObjectBase.h"

#include <QString>

#include <optional>

class FailoverNetworkState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 184; }

    struct Partner
    {
        FailoverRole role = FailoverRole::Primary;
        QString serial;
        QString name;
        quint32 absenceDuration = 0;
        quint32 videoAbsenceDuration = 0;
    };

    FailoverNetworkState() = default;
    FailoverNetworkState(const FailoverNetworkState &) = default;
    FailoverNetworkState &operator=(const FailoverNetworkState &) = default;

    // The same layout at every version.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // The only setter that makes the partner known.
    void setPartnerRole(FailoverRole role);
    // These change a known partner only.
    void setPartnerSerial(const QString &serial);
    void setPartnerName(const QString &name);
    void setPartnerAbsenceDuration(quint32 duration);
    void setPartnerVideoAbsenceDuration(quint32 duration);

    // "name (serial)", or the serial alone when the partner has no name; empty without a partner.
    QString partnerText() const;

    std::optional<bool> active;
    std::optional<Partner> partner;
};
