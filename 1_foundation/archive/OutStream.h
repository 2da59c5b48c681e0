#pragma once
// The writing side of every archive stream (see InStream): one virtual operation per value kind
// and type blocks named by registry codes. Writers always write the current layout; `version`
// is what the stream's header records.
//
// A stream belongs to one thread at a time. Failures are std::runtime_error.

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

class OutStream
{
public:
    static constexpr uint16_t NewestVersion = 0xFFFF;

    // safeWrite: the creator asks for a durable file. File streams are always saved durably
    // (OutStreamFile: a temporary file synced and renamed over the old one), so it only records
    // the wish.
    explicit OutStream(uint16_t version = NewestVersion, bool safeWrite = true);
    virtual ~OutStream();
    OutStream(const OutStream &) = delete;
    OutStream &operator=(const OutStream &) = delete;

    virtual bool isOpen() const = 0;
    virtual bool isValid() const;

    virtual OutStream &operator<<(qint64 value) = 0;
    virtual OutStream &operator<<(qint32 value) = 0;
    virtual OutStream &operator<<(qint16 value) = 0;
    virtual OutStream &operator<<(qint8 value) = 0;
    virtual OutStream &operator<<(quint64 value) = 0;
    virtual OutStream &operator<<(quint32 value) = 0;
    virtual OutStream &operator<<(quint16 value) = 0;
    virtual OutStream &operator<<(quint8 value) = 0;
    virtual OutStream &operator<<(float value) = 0;
    virtual OutStream &operator<<(double value) = 0;
    virtual OutStream &operator<<(bool value) = 0;
    virtual OutStream &operator<<(const QString &value) = 0;
    virtual OutStream &operator<<(const QPoint &value) = 0;
    virtual OutStream &operator<<(const QPointF &value) = 0;
    virtual OutStream &operator<<(const QByteArray &value) = 0;
    virtual OutStream &operator<<(const QUuid &value) = 0;
    virtual OutStream &operator<<(const QDateTime &value) = 0;
    virtual OutStream &operator<<(const QDate &value) = 0;
    virtual OutStream &operator<<(const QTime &value) = 0;
    virtual OutStream &operator<<(const QRect &value) = 0;
    virtual OutStream &operator<<(const QRectF &value) = 0;
    virtual OutStream &operator<<(const QSize &value) = 0;
    virtual OutStream &operator<<(const QSizeF &value) = 0;
    virtual OutStream &operator<<(const QVariant &value) = 0;
    virtual OutStream &operator<<(const QStringList &value) = 0;
    // Built from the operations above (see InStream).
    virtual OutStream &operator<<(const Bitvector &value);
    virtual OutStream &operator<<(const DateTime &value);
    virtual OutStream &operator<<(long value);
    virtual OutStream &operator<<(unsigned long value);
    // A pointer would silently be written as a bool; write the value it points at instead.
    template<class T> OutStream &operator<<(const T *) = delete;

    // hasContent matters to text streams only (a block with content spans several lines).
    virtual void beginType(uint32_t code, bool hasContent) = 0;
    virtual void endType(uint32_t code) = 0;
    virtual void writeRaw(const char *source, uint32_t length) = 0;
    virtual void checkStatus() = 0;
    // File streams put their file in place and throw when it could not be saved; the others have
    // nothing to do.
    virtual void close();

    uint16_t version() const { return m_version; }
    void setVersion(uint16_t version) { m_version = version; }
    bool safeWrite() const { return m_safeWrite; }
    void setSafeWrite(bool safeWrite) { m_safeWrite = safeWrite; }

private:
    uint16_t m_version;
    bool m_safeWrite;
};
