#pragma once
// A small stored class for the archive tests, registered under code 60100 ("ProbeObject"):
// an int32 value and a name. Streams before version 404 hold the empty base block first.

#include "archive/ClassRegistry.h"
#include "archive/InStream.h"
#include "archive/ObjectBase.h"
#include "archive/OutStream.h"

#include <memory>
#include <mutex>

namespace archive_test {

class ProbeObject : public Archive::ObjectBase
{
public:
    static constexpr uint32_t Code = 60100;

    ProbeObject() = default;
    explicit ProbeObject(qint32 value, QString name = QString()) : value(value), name(std::move(name)) { }

    void read(InStream &in) override
    {
        readBaseBlock(in);
        in >> value >> name;
    }
    void write(OutStream &out) const override { out << value << name; }
    uint32_t typeId() const override { return Code; }
    std::unique_ptr<Archive::ObjectBase> clone() const override { return std::make_unique<ProbeObject>(*this); }

    // Registers the class once per test program.
    static void registerClass()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            Archive::ClassRegistry::instance().registerObjectClass<ProbeObject>(Code, QStringLiteral("ProbeObject"));
        });
    }

    qint32 value = 0;
    QString name;
};

inline std::shared_ptr<ProbeObject> probe(qint32 value, const QString &name = QString())
{
    return std::make_shared<ProbeObject>(value, name);
}

// The value of the probe a handle holds, -1 without one.
template<class Handle> qint32 valueOf(const Handle &object)
{
    const ProbeObject *found = object.template as<ProbeObject>();
    return found ? found->value : -1;
}

} // namespace archive_test
