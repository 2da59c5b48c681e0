#pragma once
// Owns one Qt signal connection and disconnects it when destroyed or replaced.

#include <QMetaObject>

class ScopedConnection
{
public:
    ScopedConnection() = default;
    ScopedConnection(const QMetaObject::Connection &connection) : m_connection(connection) { }
    ScopedConnection(ScopedConnection &&other) noexcept : m_connection(other.release()) { }
    ScopedConnection(const ScopedConnection &) = delete;
    ScopedConnection &operator=(const ScopedConnection &) = delete;
    ScopedConnection &operator=(ScopedConnection &&other) noexcept;
    ~ScopedConnection();

    // Disconnects the held connection, then takes the new one.
    void reset(QMetaObject::Connection &&connection);
    void assign(const QMetaObject::Connection &connection);
    // Hands the connection over without disconnecting it; the object is left empty.
    QMetaObject::Connection release();

    bool isConnected() const { return bool(m_connection); }
    const QMetaObject::Connection &connection() const { return m_connection; }

private:
    void disconnectHeld();

    QMetaObject::Connection m_connection;
};
