/*
 * Keeps one connection handle and disconnects it before it is replaced or the object dies; a move
 * hands the handle over.
 */
#include "os/threads/ScopedConnection.h"

#include <QObject>

#include <utility>

ScopedConnection &ScopedConnection::operator=(ScopedConnection &&other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

ScopedConnection::~ScopedConnection()
{
    disconnectHeld();
}

void ScopedConnection::disconnectHeld()
{
    // False for an empty handle and for a connection that Qt has already dropped.
    if (m_connection)
        QObject::disconnect(m_connection);
}

void ScopedConnection::reset(QMetaObject::Connection &&connection)
{
    disconnectHeld();
    m_connection = std::move(connection);
}

void ScopedConnection::assign(const QMetaObject::Connection &connection)
{
    disconnectHeld();
    m_connection = connection;
}

QMetaObject::Connection ScopedConnection::release()
{
    QMetaObject::Connection held = std::move(m_connection);
    // Leaves nothing for the destructor to disconnect, as the caller now holds the handle.
    m_connection = QMetaObject::Connection();
    return held;
}
