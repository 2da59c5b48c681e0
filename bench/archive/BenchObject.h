#pragma once
// The small stored object of the archive benchmarks: a number and a short name.

#include "archive/ClassRegistry.h"
#include "archive/InStream.h"
#include "archive/ObjectBase.h"
#include "archive/OutStream.h"

#include <QString>

#include <memory>
#include <mutex>

namespace archive_bench {

class BenchObject : public Archive::ObjectBase
{
public:
    static constexpr uint32_t Code = 61000;

    void read(InStream &in) override { in >> value >> name; }
    void write(OutStream &out) const override { out << value << name; }
    uint32_t typeId() const override { return Code; }
    std::unique_ptr<Archive::ObjectBase> clone() const override { return std::make_unique<BenchObject>(*this); }

    qint32 value = 0;
    QString name = QStringLiteral("fixture");
};

// Registers BenchObject once per process; any thread.
inline void registerBenchObject()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Archive::ClassRegistry::instance().registerObjectClass<BenchObject>(BenchObject::Code, QStringLiteral("Bench"));
    });
}

} // namespace archive_bench
