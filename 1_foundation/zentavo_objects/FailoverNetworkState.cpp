/*
 * Keeps, streams and words what is known about the other processor. Both optionals travel as a
 * presence flag followed by their value, but only the active flag sits inside an Optional block.
 * The role setter creates the partner and the other setters ignore an unknown one, so the role has
 * to be set first.
 */
#include "zentavo_objects/FailoverNetworkState.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void FailoverNetworkState::read(InStream &in)
{
    // Start from unknown, since a false flag on the stream assigns nothing below.
    active.reset();
    partner.reset();
    in.beginType(Archive::TypeCode::Optional);
    bool present = false;
    in >> present;
    if (present) {
        bool value = false;
        in >> value;
        active = value;
    }
    in.endType(Archive::TypeCode::Optional);

    in >> present;
    // There is no Optional block around the partner, and the writer must leave it out too.
    if (present) {
        Partner known;
        known.role = readEnum8<FailoverRole>(in);
        in >> known.serial >> known.name >> known.absenceDuration >> known.videoAbsenceDuration;
        partner = known;
    }
}

void FailoverNetworkState::write(OutStream &out) const
{
    out.beginType(Archive::TypeCode::Optional, true);
    out << active.has_value();
    if (active)
        out << *active;
    out.endType(Archive::TypeCode::Optional);

    out << partner.has_value();
    if (partner) {
        writeEnum8(out, partner->role);
        out << partner->serial << partner->name << partner->absenceDuration << partner->videoAbsenceDuration;
    }
}

std::unique_ptr<Archive::ObjectBase> FailoverNetworkState::clone() const
{
    return copyWithoutId(*this);
}

void FailoverNetworkState::setPartnerRole(FailoverRole role)
{
    // A new partner starts with empty texts and zero durations; a known one keeps them when its
    // role changes.
    if (!partner)
        partner = Partner();
    partner->role = role;
}

void FailoverNetworkState::setPartnerSerial(const QString &serial)
{
    if (partner)
        partner->serial = serial;
}

void FailoverNetworkState::setPartnerName(const QString &name)
{
    if (partner)
        partner->name = name;
}

void FailoverNetworkState::setPartnerAbsenceDuration(quint32 duration)
{
    if (partner)
        partner->absenceDuration = duration;
}

void FailoverNetworkState::setPartnerVideoAbsenceDuration(quint32 duration)
{
    if (partner)
        partner->videoAbsenceDuration = duration;
}

QString FailoverNetworkState::partnerText() const
{
    if (!partner)
        return QString();
    if (partner->name.isEmpty())
        return partner->serial;
    // Both texts go in with one arg call, so a "%2" inside the name is kept as text and not
    // replaced by the serial.
    return QStringLiteral("%1 (%2)").arg(partner->name, partner->serial);
}
