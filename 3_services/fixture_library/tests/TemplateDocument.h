#pragma once
// A small builder of template documents for the tests: a valid version-60 panel type by default
// (identity, name, one operating mode), each part replaceable or removable, further elements
// placed before the identity or after the operating modes (an error stops the reading of the
// elements after it). No file of any existing product is used.

#include "fixture_library/FixtureTemplateStreamer.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <optional>

namespace template_test {

struct TemplateDocument
{
    std::optional<int> streamVersion = 60;
    QString rootAttributes;
    QString before; // elements before the identity
    QString identity = QStringLiteral("<Identity ManufacturerId='0x032C' FamilyId='1' ProductId='2'/>");
    QString name = QStringLiteral("<Name>Test panel</Name>");
    QString operatingModes = QStringLiteral(
        "<OperatingModes><OperatingMode><Id>0</Id><Description>Only</Description></OperatingMode></OperatingModes>");
    QString body; // elements after the operating modes

    QByteArray toXml() const
    {
        QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        if (streamVersion)
            text += QStringLiteral("<?StreamVersion %1?>\n").arg(*streamVersion);
        text += QStringLiteral("<Fixture%1>").arg(rootAttributes.isEmpty() ? QString() : ' ' + rootAttributes);
        text += before + identity + name + operatingModes + body + QStringLiteral("</Fixture>\n");
        return text.toUtf8();
    }
};

// The document with the physical properties of a 4 by 2 panel and the given extra children.
inline TemplateDocument withPhysical(const QString &children)
{
    TemplateDocument document;
    document.body = QStringLiteral("<PhysicalProperties><Dimensions><HorizontalPixels>4</HorizontalPixels>"
                                   "<VerticalPixels>2</VerticalPixels><Width>40</Width><Height>20</Height>"
                                   "</Dimensions>") +
        children + QStringLiteral("</PhysicalProperties>");
    return document;
}

struct Loaded
{
    bool ok = false;
    QString message;
    FixtureTemplate fixtureTemplate;
    quint32 streamVersion = 0;
};

inline Loaded loadTemplate(const QByteArray &xml, Parameter::Scope scopeFilter = Parameter::Scope::All)
{
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    FixtureTemplateStreamer streamer(FixtureTemplateStreamer::CurrentStreamVersion, scopeFilter);
    Loaded loaded;
    const auto [ok, message] = streamer.load(&buffer, loaded.fixtureTemplate);
    loaded.ok = ok;
    loaded.message = message;
    loaded.streamVersion = streamer.streamVersion;
    return loaded;
}

inline Loaded loadTemplate(const TemplateDocument &document, Parameter::Scope scopeFilter = Parameter::Scope::All)
{
    return loadTemplate(document.toXml(), scopeFilter);
}

inline QByteArray savedTemplate(const FixtureTemplate &fixtureTemplate)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    FixtureTemplateStreamer streamer;
    if (!streamer.save(&buffer, fixtureTemplate))
        return QByteArray();
    return data;
}

} // namespace template_test
