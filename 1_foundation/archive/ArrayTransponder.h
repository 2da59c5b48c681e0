#pragma once
// Watches one array: each commit that changes it delivers one ArrayChangeSignal with every
// change of that array, re-emitted as the Qt signal arrayChanged and passed to the optional
// callback. Threads and lifetime as for ObjectTransponder.

#include "archive/ArchiveTypes.h"
#include "archive/ArrayChangeSignal.h"

#include "os/threads/Transponder.h"

#include <QObject>

namespace Archive {

class ArrayTransponder : public QObject, public Transponder
{
    Q_OBJECT

public:
    using Callback = void (*)(void *userData, const ArrayChangeSignal &signal);

    // Database id 0 is resolved to the current database now and kept. Code 3 for an unknown
    // database, 8 for an unknown array; nothing is attached then.
    explicit ArrayTransponder(ArrayId arrayId, DatabaseId databaseId = CURRENT_DATABASE);
    ~ArrayTransponder() override;

    void receive(const Transponder::Signal &signal) override;

    DatabaseId databaseId() const { return m_databaseId; }
    ArrayId arrayId() const { return m_arrayId; }
    void setCallback(Callback callback, void *userData);

signals:
    void arrayChanged(Archive::ArrayChangeSignal signal);

private:
    DatabaseId m_databaseId;
    ArrayId m_arrayId;
    Callback m_callback = nullptr;
    void *m_userData = nullptr;
};

} // namespace Archive
