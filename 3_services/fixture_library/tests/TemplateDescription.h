#pragma once
// Every field of a fixture template as one line of text, so that a failed comparison shows the
// whole state. Parameter definitions are shown with their display name (a template file stores the
// built-in name of a PID as the definition's own name) and without their default, which template
// files do not hold.

#include "zentavo_objects/FixtureTemplate.h"

#include <QStringList>

#include <string>

namespace template_test {

inline std::string describe(const FixtureTemplate &t)
{
    QStringList fields;
    const auto add = [&fields](const char *name, const QString &value) {
        fields << QStringLiteral("%1=%2").arg(QLatin1String(name), value);
    };
    const auto key = [](const FixTemplateKey &k) {
        return QStringLiteral("%1.%2.%3").arg(k.manufacturerId).arg(k.familyId).arg(k.productId);
    };
    add("meta",
        QStringList{t.author, t.tilewrightVersion.toString(true), QString::number(t.revision), t.md5Sum, t.timestamp,
                    t.note}
            .join('|'));
    add("names", t.name + '|' + t.shortName);
    add("class", QString::number(int(t.fixtureClass)));
    add("ic", QString::number(quint32(t.icType)));
    add("rate", QString::number(t.maxFrameRate, 'g', 17));
    add("key", key(t.key));
    add("platform",
        QStringLiteral("%1/%2/%3")
            .arg(int(t.platformKey.fpgaType))
            .arg(int(t.platformKey.cardType))
            .arg(int(t.platformKey.physicalLayer)));
    add("release", QString::number(int(t.releaseStatus)));
    add("eeprom", QString::number(t.externalEeprom));
    add("ports",
        QStringLiteral("%1/%2/%3/%4")
            .arg(t.autoDetect)
            .arg(t.portCount)
            .arg(t.maxDevicesPerPort)
            .arg(t.maxPixelsPerPort));
    QStringList subDevices;
    for (const auto &[subKey, group] : t.subDevices)
        subDevices << key(subKey) + ':' + QString::number(group);
    add("subDevices", subDevices.join(','));
    add("pixels", QStringLiteral("%1x%2").arg(t.horizontalPixels).arg(t.verticalPixels));
    add("size",
        QStringLiteral("%1x%2").arg(t.physicalSize.width(), 0, 'g', 17).arg(t.physicalSize.height(), 0, 'g', 17));
    add("origin", QStringLiteral("%1,%2").arg(t.pixelOrigin.x(), 0, 'g', 17).arg(t.pixelOrigin.y(), 0, 'g', 17));
    add("ldms", QStringLiteral("%1x%2").arg(t.horizontalLdms).arg(t.verticalLdms));
    add("shape",
        QStringLiteral("%1/%2/%3").arg(int(t.shape)).arg(int(t.shapeOrientation)).arg(t.shapeRadius, 0, 'g', 17));
    add("panel",
        QStringLiteral("%1/%2/%3/%4")
            .arg(t.luminance)
            .arg(t.frameDelay)
            .arg(t.loadPenalty, 0, 'g', 17)
            .arg(t.rotationPenalty));
    add("links", QStringLiteral("%1/%2").arg(int(t.topologyLinks.linkIn)).arg(int(t.topologyLinks.linkOut)));
    add("capabilities", QString::number(t.capabilities));
    QStringList parameters;
    for (const Parameter &p : t.parameters)
        parameters << QStringLiteral("%1.%2 %3 s%4 a%5 t%6 u%7 [%8,%9] sc%10 f%11")
                          .arg(p.pid.id)
                          .arg(p.pid.instance)
                          .arg(p.displayName())
                          .arg(p.size)
                          .arg(int(p.access))
                          .arg(int(p.type))
                          .arg(int(p.unit))
                          .arg(p.minimum)
                          .arg(p.maximum)
                          .arg(int(p.scope))
                          .arg(p.flags);
    add("parameters", parameters.join(';'));
    QStringList patterns;
    for (const auto &[number, name] : t.testPatterns)
        patterns << QStringLiteral("%1:%2").arg(number).arg(name);
    add("patterns", patterns.join(','));
    QStringList banks;
    for (const ColCalEntry &b : t.colourCalibrations)
        banks << QStringLiteral("%1:%2:%3:%4:%5")
                     .arg(b.id)
                     .arg(b.name)
                     .arg(int(b.type))
                     .arg(int(b.scope))
                     .arg(b.hasMlcData);
    add("banks", banks.join(','));
    QStringList modes;
    for (const OperatingModeEntry &m : t.operatingModes) {
        QStringList names;
        for (const QString &name : m.names.names)
            names << name;
        modes << QStringLiteral("%1:%2:%3").arg(m.id).arg(m.description, names.join('/'));
    }
    add("modes", modes.join(','));
    QStringList gains;
    for (const auto &[value, text] : t.currentGainSettings)
        gains << QStringLiteral("%1:%2").arg(value).arg(text);
    add("gains", QStringLiteral("%1/%2/%3").arg(t.defaultCurrentGain).arg(int(t.gainControl)).arg(gains.join(',')));
    QStringList fans;
    for (const FanControlSettingEntry &f : t.fanControlSettings)
        fans << QStringLiteral("%1:%2").arg(f.id).arg(f.name);
    add("fans", fans.join(','));
    add("cob", QString::number(t.cobAssembly));
    add("led", QString::number(int(t.ledType)));
    return fields.join(QStringLiteral("\n")).toStdString();
}

} // namespace template_test
