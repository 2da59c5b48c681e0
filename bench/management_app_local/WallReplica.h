#pragma once
// A management client's view of the project on a unit with a demo wall, for the benchmarks that
// drive the whole program: which cards of a wall file the program assigns, the project database's
// id from a save, objects read through the client's replica of the database and changes to them
// committed through it (a card-bound fixture's place, the control over IP). Main thread.

#include "management_app_local/tests/E2eClientSupport.h"
#include "zentavo_objects/FixTemplateKey.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace wall_replica {

// The template keys of the wall's cards' first nodes ("0ca10101": manufacturer, family, product)
// into *keys, and how many cards the simulator reports assigned once the program has bound them:
// those of a known type that speak protocol version 4 (it reports no assignment for the older
// versions). -1 when the file cannot be read.
int assignableCards(const QString &wallFile, std::vector<FixTemplateKey> *keys);

// The id of the project database that the replica names in every message, from saving the open
// project under the name; nullopt with the reason in *why.
std::optional<QUuid> saveProjectAs(e2e_client::ManagementClient &client, const QString &name, QString *why);

// One object of the database as the unit holds it: its key, sequence and element.
struct ReplicaObject
{
    quint32 key = 0;
    quint32 sequence = 0;
    QByteArray element;
};

// The object in the slot, asked for by an object exchange in which the client has nothing newer;
// nullopt when the unit did not answer or holds none there.
std::optional<ReplicaObject> readObject(e2e_client::ManagementClient &client, const QUuid &database, quint32 array,
                                        quint32 index);

// Commits the element as the object's next sequence; the object keeps it.
bool commitElement(e2e_client::ManagementClient &client, const QUuid &database, ReplicaObject &object,
                   const QByteArray &element);

// A fixture bound to a card: the object, the card (MAC bytes 3 to 5 of its node address) and its
// place on the canvas.
struct BoundFixture
{
    ReplicaObject object;
    quint32 card = 0;
    double x = 0.0;
    double y = 0.0;
};

// The object as a fixture bound to a card; nullopt for any other object.
std::optional<BoundFixture> boundFixture(const ReplicaObject &object);

// Commits the fixture's move to (x, y).
bool commitPlace(e2e_client::ManagementClient &client, const QUuid &database, BoundFixture &fixture, double x,
                 double y);

// Control over IP (array 0, object 12) switched on, with its web port in *webPort; false when
// the object could not be read or the change not sent.
bool enableIpControl(e2e_client::ManagementClient &client, const QUuid &database, quint16 *webPort);

} // namespace wall_replica
