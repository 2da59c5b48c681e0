/*
 * Turns a video input key into text and moves it to and from archive streams. Both text functions
 * branch on the kind first, because the index of an internal key picks a name, while for SDI, for
 * example, it is a running number. The log text comes from fixed name tables, the interface text
 * from the translation lookup. The writer has one layout; the reader also accepts the older one
 * with a leading value.
 */
#include "zentavo_objects/VideoInputKey.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// Built on first use and kept for the life of the process.
const QStringList &kindNames()
{
    // The position is the kind's value, so the order must follow VideoInputKey::Kind: SDI is 2 and
    // stands third. videoInputKeyText handles internal keys itself, so the first entry just holds
    // the place.
    static const QStringList names{QStringLiteral("Internal"),    QStringLiteral("DVI"),
                                   QStringLiteral("SDI"),         QStringLiteral("Analog"),
                                   QStringLiteral("DisplayPort"), QStringLiteral("Screen Capture"),
                                   QStringLiteral("HDMI")};
    return names;
}

const QStringList &internalNames()
{
    static const QStringList names{QStringLiteral("Internal"), QStringLiteral("Ref In"),
                                   QStringLiteral("Active Input")};
    return names;
}

QString numbered(const QString &name, const VideoInputKey &key)
{
    // The sum is an int, so index 255 gives 256 instead of wrapping to 0; the default key reads
    // "Unknown 256".
    return name + QLatin1Char(' ') + QString::number(int(key.index) + 1);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

QString videoInputKeyText(const VideoInputKey &key)
{
    if (key.kind == VideoInputKey::Internal) {
        if (key.index < internalNames().size())
            return internalNames()[key.index];
        return numbered(QStringLiteral("Unknown"), key);
    }
    if (key.kind < quint32(kindNames().size()))
        return numbered(kindNames()[int(key.kind)], key);
    return numbered(QStringLiteral("Unknown"), key);
}

QString videoInputKeyDisplayName(const VideoInputKey &key, bool shortForm)
{
    switch (key.kind) {
    case VideoInputKey::Internal:
        switch (key.index) {
        case VideoInputKey::InternalSource:
            return tr("Internal");
        case VideoInputKey::ReferenceInput:
            return tr("Ref In");
        case VideoInputKey::ActiveInput:
            return tr("Active Input");
        default:
            return tr("Unknown");
        }
    case VideoInputKey::Dvi:
        return tr("DVI");
    case VideoInputKey::Sdi:
        if (shortForm)
            return tr("SDI");
        // The letter counts up from A, so index 2 gives "SDI C".
        return tr("SDI") + QLatin1Char(' ') + QChar(QLatin1Char('A').unicode() + key.index);
    case VideoInputKey::Analog:
        return tr("Analog");
    case VideoInputKey::DisplayPort:
        return tr("DisplayPort");
    case VideoInputKey::ScreenCapture:
        return tr("Screen Capture");
    case VideoInputKey::Hdmi:
        return tr("HDMI");
    default:
        return tr("Unknown");
    }
}

InStream &operator>>(InStream &in, VideoInputKey &key)
{
    // The value must be consumed although it is unused, or the kind would be read from the wrong
    // bytes.
    if (in.version() <= VideoInputKey::LastVersionWithLeadingValue) {
        quint16 dropped = 0;
        in >> dropped;
    }
    return in >> key.kind >> key.index;
}

OutStream &operator<<(OutStream &out, const VideoInputKey &key)
{
    return out << key.kind << key.index;
}
