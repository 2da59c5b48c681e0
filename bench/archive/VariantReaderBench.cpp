// Throughput of the variant reader on the values a project and the processor packets carry
// (numbers, flags, short texts, identifiers, times, small lists and maps), beside Qt's own
// variant reader over the same bytes: the path variants took before they were bounded.
#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"
#include "archive/BinaryStreamFormat.h"

#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Compares two readers on identical input: ordinaryValues builds a repeatable mix of variants,
// writtenValues serialises them once into a byte array, and each benchmark decodes that array from
// the start in every iteration. The writing happens before the timed loop, so only reading is
// measured. Both loops read exactly ValueCount values, which must match the number written.
constexpr int ValueCount = 10000;

std::vector<QVariant> ordinaryValues(bool withContainers)
{
    std::vector<QVariant> values;
    for (int i = 0; i < ValueCount; ++i) {
        // Kinds 7 to 9 are the containers, so a modulus of 7 leaves them out. For example, i = 17
        // gives a string list with containers (17 % 10 = 7) and a flag without them (17 % 7 = 3).
        switch (i % (withContainers ? 10 : 7)) {
        case 0:
            values.emplace_back(i);
            break;
        case 1:
            values.emplace_back(quint32(i) * 7u);
            break;
        case 2:
            values.emplace_back(i * 0.25);
            break;
        case 3:
            values.emplace_back(i % 2 == 0);
            break;
        case 4:
            values.emplace_back(QStringLiteral("Panel %1 on port B").arg(i));
            break;
        case 5:
            // A version 5 identifier is derived from its name, so the same i gives the same bytes
            // in every run, unlike a random one.
            values.emplace_back(QUuid::createUuidV5(QUuid(), QString::number(i)));
            break;
        case 6:
            values.emplace_back(QDateTime(QDate(2024, 1, 1).addDays(i % 300), QTime(12, 0), Qt::UTC));
            break;
        case 7:
            values.emplace_back(QStringList{QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")});
            break;
        case 8:
            values.emplace_back(QVariantList{i, QStringLiteral("gain"), 1.5});
            break;
        default:
            values.emplace_back(
                QVariantMap{{QStringLiteral("fixture"), i}, {QStringLiteral("name"), QStringLiteral("Wall")}});
            break;
        }
    }
    return values;
}

QByteArray writtenValues(bool withContainers)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(0xFFFF);
    out.setDevice(&buffer);
    for (const QVariant &value : ordinaryValues(withContainers))
        out << value;
    return data;
}

void BM_VariantReader(benchmark::State &state)
{
    const QByteArray data = writtenValues(state.range(0) != 0);
    for (auto _ : state) {
        // A new buffer and reader start each pass at the first byte. Their setup is timed too, but
        // is spread over 10,000 values.
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        BinaryInStream in;
        in.setDevice(&buffer);
        QVariant value;
        for (int i = 0; i < ValueCount; ++i) {
            in >> value;
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * ValueCount);
}
// One iteration is a whole pass, so 1000 microseconds shown means 100 nanoseconds a value.
BENCHMARK(BM_VariantReader)->ArgName("containers")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Anchor: Qt's reader (QMetaType::load for every type), unbounded.
void BM_QtVariantReader(benchmark::State &state)
{
    const QByteArray data = writtenValues(state.range(0) != 0);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        // This has to come before the first read, since stream settings affect only the reads that
        // follow them.
        BinaryStreamFormat::resetDataStream(stream);
        QVariant value;
        for (int i = 0; i < ValueCount; ++i) {
            stream >> value;
            benchmark::DoNotOptimize(value);
        }
        // QDataStream keeps its first error status until it is reset, so one check after the loop
        // covers every value of the pass.
        if (stream.status() != QDataStream::Ok)
            state.SkipWithError("Qt's reader failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * ValueCount);
}
BENCHMARK(BM_QtVariantReader)->ArgName("containers")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
