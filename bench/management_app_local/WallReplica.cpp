/*
 * Counts the assignable cards in a wall file, and reads and changes single project objects through
 * a management client's replica of the database. Saving the project yields the database id that
 * each later read and commit must carry. A read brings back an object's sequence together with its
 * raw element bytes. The helpers for fixtures and IP control check those bytes, patch a few of
 * them at fixed offsets and send the whole element back. Each commit goes through commitElement,
 * which raises the sequence held in the object.
 */
#include "bench/management_app_local/WallReplica.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>

#include <algorithm>

namespace wall_replica {

namespace {

constexpr quint32 FixtureType = 100;
constexpr quint16 IpControlType = 241;
constexpr quint32 IpControlArray = 0;
constexpr quint32 IpControlIndex = 12;
// The fixed fields that end a fixture's element: position (two doubles), rotation (double),
// stacking order, group, layer (32 bits each) and the locked flag.
constexpr int FixtureTailBytes = 16 + 8 + 4 + 4 + 4 + 1;
// Request ids of the object exchanges, one apart for each slot.
constexpr quint32 FirstExchangeId = 1000;

} // namespace

int assignableCards(const QString &wallFile, std::vector<FixTemplateKey> *keys)
{
    QFile file(wallFile);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // A file that opens but is not JSON, or has no "cards" array, gives an empty array here and so
    // the result 0, not -1.
    const QJsonArray cards = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("cards")).toArray();
    int assignable = 0;
    for (const QJsonValue &card : cards) {
        const QString key = card.toObject()
                                .value(QStringLiteral("nodes"))
                                .toArray()
                                .at(0)
                                .toObject()
                                .value(QStringLiteral("template"))
                                .toString();
        // The text is hexadecimal: "0ca10102" gives maker 0x0CA1, family 0x01 and product 0x02.
        // Text that does not parse becomes 0.
        const quint32 value = key.toUInt(nullptr, 16);
        const quint16 maker = quint16(value >> 16);
        if (maker == 0x032C) { // the wall's hub type, which the demo pack does not describe
            continue;
        }
        const bool current = card.toObject().value(QStringLiteral("version")).toInt() >= 4;
        const FixTemplateKey fixtureKey(quint8(value), quint8(value >> 8), maker);
        // Each key is listed once, and keys the caller already had in the vector stay. Cards with
        // an older version add their key too, although they are not counted.
        if (std::find(keys->begin(), keys->end(), fixtureKey) == keys->end()) {
            keys->push_back(fixtureKey);
        }
        assignable += current ? 1 : 0;
    }
    return assignable;
}

std::optional<QUuid> saveProjectAs(e2e_client::ManagementClient &client, const QString &name, QString *why)
{
    e2e_client::Frame frame;
    if (!client.send(e2e_client::SaveProjectAs, e2e_client::nameRequest(name)) ||
        !client.waitFor(e2e_client::ProjectSaved, frame)) {
        *why = QStringLiteral("the project was not saved");
        return std::nullopt;
    }
    e2e_client::PayloadReader saved(frame.payload);
    // The fields must be read in the order they were sent; the text between the result and the id
    // is read only to step over it.
    const auto result = saved.read<quint8>();
    saved.read<QString>();
    const auto database = saved.read<QUuid>();
    if (result != e2e_client::Saved) {
        *why = QStringLiteral("the project was not saved (%1)").arg(result);
        return std::nullopt;
    }
    return database;
}

std::optional<ReplicaObject> readObject(e2e_client::ManagementClient &client, const QUuid &database, quint32 array,
                                        quint32 index)
{
    using namespace e2e_client::replication;
    // Slot 12, for example, asks with id 1012, and the wait below accepts the reply by that same
    // id.
    const quint32 requestId = FirstExchangeId + index;
    e2e_client::PayloadWriter request;
    request << requestId << array << index << quint32(0) << false << EndOfList << EndOfList;
    QByteArray reply;
    if (!client.sendReplication(message(database, ObjectExchange, request.bytes())) ||
        !client.waitForReplicationReply(ObjectExchangeReply, requestId, 15000, &reply)) {
        return std::nullopt;
    }
    // Database id, kind, request id, array id, index, sequence, stamp, the element; then the ends
    // of the slot and array lists and the status.
    constexpr int ElementAt = 16 + 4 * 6;
    constexpr int AfterElement = 4 + 4 + 4;
    // The fixed parts take 40 + 12 = 52 bytes, so a reply of 52 bytes or fewer carries no element.
    // One of 59 bytes carries an element of 7.
    if (reply.size() <= ElementAt + AfterElement) {
        return std::nullopt;
    }
    e2e_client::PayloadReader head(reply);
    head.read<QUuid>();
    // Steps over kind, request id, array id and index, which leaves the reader at the sequence.
    for (int i = 0; i < 4; ++i) {
        head.read<quint32>();
    }
    ReplicaObject object;
    object.sequence = head.read<quint32>();
    object.key = key(array, index);
    object.element = reply.mid(ElementAt, reply.size() - ElementAt - AfterElement);
    return object;
}

bool commitElement(e2e_client::ManagementClient &client, const QUuid &database, ReplicaObject &object,
                   const QByteArray &element)
{
    using namespace e2e_client::replication;
    // An object read at sequence 7 goes out as 8 and its next commit as 9, so successive changes
    // must use the same object. Element and sequence move on whatever the send returns.
    object.element = element;
    return client.sendReplication(
        message(database, Commit, commitOf(object.key, Modified, ++object.sequence, element)));
}

std::optional<BoundFixture> boundFixture(const ReplicaObject &object)
{
    // The head takes 20 bytes and the tail 37, so from 57 bytes on the two cannot overlap.
    if (object.element.size() < 2 + 4 + 6 + 8 + FixtureTailBytes) {
        return std::nullopt;
    }
    e2e_client::PayloadReader element(object.element);
    const auto type = element.read<quint16>();
    element.read<quint32>(); // panel type
    element.read<quint16>();
    const auto links = element.read<quint32>();
    const auto node = element.read<quint64>();
    if (type != FixtureType || links != 0 || node == 0) {
        return std::nullopt;
    }
    BoundFixture fixture;
    fixture.object = object;
    // Drops the low 16 bits and keeps the next 24: node 0xAA1234560001 gives card 0x123456.
    fixture.card = quint32(node >> 16) & 0xFFFFFF;
    // The tail is located from the end, so the length of whatever lies between head and tail does
    // not matter.
    e2e_client::PayloadReader tail(object.element.right(FixtureTailBytes));
    const auto place = tail.read<QPointF>();
    fixture.x = place.x();
    fixture.y = place.y();
    return fixture;
}

bool commitPlace(e2e_client::ManagementClient &client, const QUuid &database, BoundFixture &fixture, double x, double y)
{
    QByteArray element = fixture.object.element;
    // The position opens the tail. In an element of 100 bytes, bytes 63 to 78 are replaced by as
    // many new ones and the rest goes back unchanged.
    element.replace(element.size() - FixtureTailBytes, 16, (e2e_client::PayloadWriter() << QPointF(x, y)).bytes());
    return commitElement(client, database, fixture.object, element);
}

bool enableIpControl(e2e_client::ManagementClient &client, const QUuid &database, quint16 *webPort)
{
    // The element: its type, then enabled (a byte), the telnet and the web port.
    std::optional<ReplicaObject> profile = readObject(client, database, IpControlArray, IpControlIndex);
    // Two bytes of type, one of the flag and two for each port make 7; any other size is refused
    // before a field is read.
    if (!profile || profile->element.size() != 7) {
        return false;
    }
    e2e_client::PayloadReader fields(profile->element);
    const auto type = fields.read<quint16>();
    fields.read<bool>();
    fields.read<quint16>();
    *webPort = fields.read<quint16>();
    // *webPort is already written at this point, so the caller may use it only when the result is
    // true.
    if (type != IpControlType) {
        return false;
    }
    QByteArray element = profile->element;
    // The flag follows the two-byte type, hence offset 2. Both ports keep the values just read.
    element[2] = 1;
    return commitElement(client, database, *profile, element);
}

} // namespace wall_replica
