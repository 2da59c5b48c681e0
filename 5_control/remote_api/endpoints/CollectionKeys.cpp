/*
 * Lists the objects of three project arrays as collection keys and translates between keys and the
 * texts that address them. Panels go by serial number and fixture templates by name, while groups
 * are only listed, by number. The public functions pass an array id and a NameOf function to
 * shared helpers; that function also filters, since it gives no name for an object of another
 * class. Texts are lower case with "%" and "/" escaped by encodeKeyName, and decodeKeyName undoes
 * the escaping before keyFromText compares names. Archive exceptions are caught in the helpers and
 * become an error code, an invalid key or an empty text.
 */
#include "remote_api/endpoints/EndPointHandlers.h"

#include "remote_api/endpoints/HandlerServices.h"

#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ConstArrayIterator.h"
#include "vortan_core/Log.h"

#include <functional>
#include <mutex>
#include <set>
#include <utility>

namespace RemoteApi {
namespace {

// The name a collection addresses an object by, as it stands in the project; none for an
// object of another class.
using NameOf = std::function<std::optional<QString>(const Archive::ObjectBase &object)>;

std::optional<QString> panelSerial(const Archive::ObjectBase &object)
{
    const auto *panel = dynamic_cast<const Panel *>(&object);
    return panel ? std::optional<QString>(panel->serialNumber()) : std::nullopt;
}

std::optional<QString> templateName(const Archive::ObjectBase &object)
{
    const auto *fixtureTemplate = dynamic_cast<const FixtureTemplate *>(&object);
    return fixtureTemplate ? std::optional<QString>(fixtureTemplate->name) : std::nullopt;
}

std::optional<QString> groupObject(const Archive::ObjectBase &object)
{
    // Groups are addressed by number, so the empty name only says that the object is a group.
    return dynamic_cast<const Group *>(&object) ? std::optional<QString>(QString()) : std::nullopt;
}

// Code 6 without a project; otherwise every object of the array, its id plus offset.
TransactionResult listObjectKeys(Archive::ArrayId arrayId, const NameOf &nameOf, quint32 offset, QList<QVariant> &keys)
{
    // A missing project is told apart from an empty one, which returns Ok without adding keys.
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    try {
        Archive::ConstArrayIterator objects = Archive::ConstArrayIterator::committed(arrayId);
        while (objects.next()) {
            // Only the presence of a name counts here: an object with an empty name is listed as
            // well. With offset 1, object 0 is listed as key 1.
            if (nameOf(*objects.object()))
                keys << QVariant(quint32(objects.id() + offset));
        }
    } catch (const Archive::archive_exception &error) {
        logMessage(LogPriorities::Warning, "Remote control: cannot list array %u: %s", arrayId, error.what());
        // Keys appended before the exception stay in the list, so the caller has to go by the
        // code.
        return TransactionResult(Code::InternalError);
    }
    return TransactionResult(Code::Ok);
}

// Reports a clash of two names that address the same element text, once per array and text.
void reportClash(Archive::ArrayId arrayId, const QString &text, Archive::ObjectId kept, Archive::ObjectId other)
{
    // The set lives as long as the process, so a clash already logged is not logged again, even
    // when other objects clash over the same text later. The inner scope releases the lock before
    // the message is written.
    static std::mutex mutex;
    static std::set<std::pair<Archive::ArrayId, QString>> reported;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!reported.emplace(arrayId, text).second)
            return;
    }
    logMessage(LogPriorities::Warning,
               "Remote control: objects %u and %u of array %u are both addressed as \"%s\"; %u answers", kept, other,
               arrayId, text.toUtf8().constData(), kept);
}

QVariant keyFromText(Archive::ArrayId arrayId, const NameOf &nameOf, const QString &text)
{
    // A text with an unknown escape names no object. The decoded text is compared as it is with
    // lower-case names, so it must arrive in lower case.
    const std::optional<QString> wanted = decodeKeyName(text);
    if (!wanted)
        return QVariant();
    std::optional<Archive::ObjectId> found;
    try {
        Archive::ConstArrayIterator objects = Archive::ConstArrayIterator::committed(arrayId);
        while (objects.next()) {
            const std::optional<QString> name = nameOf(*objects.object());
            if (!name || name->toLower() != *wanted)
                continue;
            // The first match in iteration order wins. The scan goes on after it only to find a
            // second one worth reporting, and stops there.
            if (!found) {
                found = objects.id();
                continue;
            }
            reportClash(arrayId, text, *found, objects.id());
            break;
        }
    } catch (const Archive::archive_exception &) {
        // No project database: no object to name.
        return QVariant();
    }
    return found ? QVariant(quint32(*found)) : QVariant();
}

QString keyToText(Archive::ArrayId arrayId, const NameOf &nameOf, const QVariant &key)
{
    bool ok = false;
    // The key is taken as the object id itself, which fits lists made with offset 0.
    const quint32 id = key.toUInt(&ok);
    if (!ok || !key.isValid())
        return QString();
    try {
        const Archive::ConstObjectPtr object = Archive::getObject(arrayId, id);
        if (!object)
            return QString();
        const std::optional<QString> name = nameOf(*object);
        // The text is empty for a missing object, for one of another class and for one whose name
        // is empty, so it does not tell these apart.
        return name ? encodeKeyName(*name) : QString();
    } catch (const Archive::archive_exception &) {
        return QString();
    }
}

} // namespace

QString encodeKeyName(const QString &name)
{
    const QString lower = name.toLower();
    QString text;
    text.reserve(lower.size());
    for (const QChar c : lower) {
        // "%" is escaped as well, since a name that contains "%2f" literally would otherwise
        // decode to "/". "A/B 50%" becomes "a%2fb 50%25".
        if (c == QLatin1Char('%'))
            text += QLatin1String("%25");
        else if (c == QLatin1Char('/'))
            text += QLatin1String("%2f");
        else
            text += c;
    }
    return text;
}

std::optional<QString> decodeKeyName(const QString &text)
{
    QString name;
    name.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('%')) {
            name += text[i];
            continue;
        }
        // Near the end mid returns fewer than two characters, so a cut-off escape such as "ab%2"
        // matches neither code and is refused.
        const QString code = text.mid(i + 1, 2).toLower();
        if (code == QLatin1String("25"))
            name += QLatin1Char('%');
        else if (code == QLatin1String("2f"))
            name += QLatin1Char('/');
        else
            return std::nullopt;
        // Steps over the two digits; the loop's own increment passes the "%". In "a%2fb" the index
        // goes from 1 to 3, then on to "b" at 4.
        i += 2;
    }
    return name;
}

// The key is the plain object id, the same number that deviceKeyFromText returns and
// deviceKeyToText expects.
TransactionResult listDeviceKeys(QList<QVariant> &keys)
{
    return listObjectKeys(PANEL_ARRAY_ID, panelSerial, 0, keys);
}

TransactionResult listGroupKeys(QList<QVariant> &keys)
{
    // Group numbers count from 1; the object id counts from 0.
    return listObjectKeys(GROUP_ARRAY_ID, groupObject, 1, keys);
}

TransactionResult listPanelTypeKeys(QList<QVariant> &keys)
{
    return listObjectKeys(FIXTURE_TEMPLATE_ARRAY_ID, templateName, 0, keys);
}

QVariant deviceKeyFromText(const QString &text)
{
    return keyFromText(PANEL_ARRAY_ID, panelSerial, text);
}

QString deviceKeyToText(const QVariant &key)
{
    return keyToText(PANEL_ARRAY_ID, panelSerial, key);
}

// Two templates whose names differ only in case share one text; the first in the array answers and
// the clash is logged.
QVariant panelTypeKeyFromText(const QString &text)
{
    return keyFromText(FIXTURE_TEMPLATE_ARRAY_ID, templateName, text);
}

QString panelTypeKeyToText(const QVariant &key)
{
    return keyToText(FIXTURE_TEMPLATE_ARRAY_ID, templateName, key);
}

} // namespace RemoteApi
