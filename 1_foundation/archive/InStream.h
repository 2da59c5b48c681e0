#pragma once
// The reading side of every archive stream: one virtual operation per value kind, type blocks
// named by registry codes, the stream version of the data and context values passed from whoever
// drives a read to the objects being read. Binary, text and replication-message streams
// implement it.
//
// A stream belongs to one thread at a time. Every failure is a std::runtime_error (or a subclass
// such as version_exception); a reader that meets one must give up the whole read.
//
// Counts read from a stream come from outside (a project file, a peer): check them with
// checkCount before they drive a loop or an allocation.

#include "archive/DateTime.h"

#include "os/util/Bitvector.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QUuid>
#include <QVariant>

#include <cstdint>
#include <vector>

class InStream
{
public:
    // The version of a stream that never read a header: newer than every threshold.
    static constexpr uint16_t NewestVersion = 0xFFFF;
    static constexpr uint64_t UnknownLength = ~uint64_t(0);

    InStream() = default;
    virtual ~InStream();
    InStream(const InStream &) = delete;
    InStream &operator=(const InStream &) = delete;

    virtual bool isOpen() const = 0;
    virtual bool isValid() const;

    virtual InStream &operator>>(qint64 &value) = 0;
    virtual InStream &operator>>(qint32 &value) = 0;
    virtual InStream &operator>>(qint16 &value) = 0;
    virtual InStream &operator>>(qint8 &value) = 0;
    virtual InStream &operator>>(quint64 &value) = 0;
    virtual InStream &operator>>(quint32 &value) = 0;
    virtual InStream &operator>>(quint16 &value) = 0;
    virtual InStream &operator>>(quint8 &value) = 0;
    virtual InStream &operator>>(float &value) = 0;
    virtual InStream &operator>>(double &value) = 0;
    virtual InStream &operator>>(bool &value) = 0;
    virtual InStream &operator>>(QString &value) = 0;
    virtual InStream &operator>>(QPoint &value) = 0;
    virtual InStream &operator>>(QPointF &value) = 0;
    virtual InStream &operator>>(QByteArray &value) = 0;
    virtual InStream &operator>>(QUuid &value) = 0;
    virtual InStream &operator>>(QDateTime &value) = 0;
    virtual InStream &operator>>(QDate &value) = 0;
    virtual InStream &operator>>(QTime &value) = 0;
    virtual InStream &operator>>(QRect &value) = 0;
    virtual InStream &operator>>(QRectF &value) = 0;
    virtual InStream &operator>>(QSize &value) = 0;
    virtual InStream &operator>>(QSizeF &value) = 0;
    virtual InStream &operator>>(QVariant &value) = 0;
    virtual InStream &operator>>(QStringList &value) = 0;
    // Built from the operations above: the "bitvector" block (a uint32 bit count, then the bits
    // packed least significant first as raw bytes), the "DateTime" block of seven uint8, and the
    // platform's long types through the int64 operation.
    virtual InStream &operator>>(Bitvector &value);
    virtual InStream &operator>>(DateTime &value);
    virtual InStream &operator>>(long &value);
    virtual InStream &operator>>(unsigned long &value);

    // Opens a type block: reads its code and throws "Tag mismatch when trying to read opening tag
    // <tag of code>" when it is another. Returns the code.
    virtual uint32_t beginType(uint32_t code) = 0;
    virtual void endType(uint32_t code) = 0;
    virtual void readRaw(char *destination, uint32_t length) = 0;
    // The code of the next type block without consuming it.
    virtual uint16_t peekType() = 0;
    virtual void checkStatus() = 0;

    // Bytes not yet read, or UnknownLength when the source cannot tell (a socket).
    virtual uint64_t bytesLeft() const;
    // Throws when count elements of at least minimumBytesEach bytes each cannot fit in the bytes
    // left: a count read from the stream must pass this before it sizes anything.
    void checkCount(uint64_t count, uint64_t minimumBytesEach) const;

    uint16_t version() const { return m_version; }
    void setVersion(uint16_t version) { m_version = version; }

    // Context values: index 0 holds the id of the object being read while an array is loaded.
    // Setting grows the list (new entries invalid); reading beyond the end gives an invalid value.
    void setContext(int index, const QVariant &value);
    QVariant context(int index) const;
    void clearContext() { m_context.clear(); }

private:
    uint16_t m_version = NewestVersion;
    std::vector<QVariant> m_context;
};
