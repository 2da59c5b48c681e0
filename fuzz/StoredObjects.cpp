/*
 * Supplies object elements to start fuzzing from, both well-formed and hostile. The well-formed
 * side is a list built once, with the samples first and then a default object for each registered
 * class the samples leave out. The hostile side writes two objects that differ in one field, finds
 * that field by comparing their bytes and overwrites it with a value out of range. Types must be
 * registered before objects are created or written, so both entry points do that first.
 */
#include "StoredObjects.h"

#include "FuzzStreams.h"

#include "zentavo_objects/tests/ObjectSamples.h"

#include "archive/BinaryOutStream.h"
#include "archive/ClassRegistry.h"
#include "archive/ObjectElement.h"
#include "zentavo_objects/FixtureErrors.h"
#include "zentavo_objects/LegacyProjectProperties.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/TypeRegistry.h"

#include <QBuffer>
#include <QDataStream>
#include <QPolygon>

#include <set>
#include <stdexcept>

namespace fuzz {

QByteArray objectElementBytes(const Archive::ObjectBase &object)
{
    return writtenBytes([&](OutStream &out) { Archive::writeObjectElement(out, &object); });
}

const std::vector<StoredObject> &storedObjects()
{
    // The list is built on the first call and shared by all later ones, so the returned reference
    // stays valid for the rest of the process.
    static const std::vector<StoredObject> objects = [] {
        ZentavoObjects::registerTypes();
        std::vector<StoredObject> all;
        std::set<uint32_t> sampled;
        for (const object_test::Sample &sample : object_test::storedObjectSamples()) {
            std::shared_ptr<const Archive::ObjectBase> object = sample.make();
            // The type is noted so that the loop below adds default objects only for classes
            // without a sample.
            sampled.insert(object->typeId());
            all.push_back({QLatin1String(sample.name), object});
        }
        const Archive::ClassRegistry &registry = Archive::ClassRegistry::instance();
        // The registry is probed code by code, so the bound has to stay above the highest code in
        // use; a class beyond it would get no default object.
        for (uint32_t code = 0; code < 4096; ++code) {
            if (sampled.count(code) || !registry.contains(code))
                continue;
            try {
                std::shared_ptr<const Archive::ObjectBase> object = registry.create<Archive::ObjectBase>(code);
                all.push_back({QStringLiteral("default-") + registry.tagName(code), object});
            } catch (const std::runtime_error &) {
                // a value class or an abstract entry: no object element of its own
            }
        }
        return all;
    }();
    return objects;
}

namespace {

// The element of `object` with the 32-bit field that differs between `object` and `other`
// (written as 1 and 2, say) set to `value`: fields that no writer of the system puts on a stream.
QByteArray withField(const Archive::ObjectBase &object, const Archive::ObjectBase &other, quint32 value)
{
    QByteArray bytes = objectElementBytes(object);
    const QByteArray changed = objectElementBytes(other);
    int last = 0;
    // Numbers are stored high byte first, so 1 and 2 first differ in their last byte, 00 00 00 01
    // against 00 00 00 02. The two values must therefore differ in the low byte alone.
    while (last < bytes.size() && last < changed.size() && bytes[last] == changed[last])
        ++last;
    // Equal elements, or a difference too near the start to have three bytes before it, mean the
    // pair was chosen badly. Throwing avoids patching some other field.
    if (last < 3 || last >= bytes.size())
        throw std::logic_error("no differing 32-bit field");
    // With the difference at offset 20, the bytes 17 to 20 are replaced, highest first: 255 is
    // written as 00 00 00 FF.
    for (int i = 0; i < 4; ++i)
        bytes[last - 3 + i] = char(value >> (8 * (3 - i)));
    return bytes;
}

} // namespace

QByteArray withProjectVersion(const QByteArray &element)
{
    QByteArray data;
    // QDataStream writes big-endian by default, so the high byte of the version comes first.
    QDataStream(&data, QIODevice::WriteOnly) << quint16(ProjectStreamVersion);
    return data + element;
}

std::vector<NamedInput> storedObjectRegressions()
{
    ZentavoObjects::registerTypes();
    std::vector<NamedInput> inputs;

    TestPatternProperties horizontal;
    horizontal.gradientOrientation = Qt::Horizontal;
    TestPatternProperties vertical;
    vertical.gradientOrientation = Qt::Vertical;
    inputs.push_back(
        {QStringLiteral("test-pattern-direction-255"), withProjectVersion(withField(horizontal, vertical, 255))});

    LegacyProjectProperties legacyOne;
    legacyOne.patternValue = 1;
    LegacyProjectProperties legacyTwo;
    legacyTwo.patternValue = 2;
    inputs.push_back(
        {QStringLiteral("legacy-direction-255"), withProjectVersion(withField(legacyOne, legacyTwo, 255))});

    // A stored error detail holding a polygon whose count is far beyond the data.
    const FixtureErrors::Key key{7, FixtureErrorType::Unspecified};
    // The pair differs in the number of points, 1 against 2, which is written before the points.
    // After the patch the element claims 0x7FFFFFF0 points and still holds one.
    FixtureErrors one;
    one.set(key, QVariant(QPolygon(QVector<QPoint>{QPoint(1, 2)})));
    FixtureErrors two;
    two.set(key, QVariant(QPolygon(QVector<QPoint>{QPoint(1, 2), QPoint(3, 4)})));
    inputs.push_back(
        {QStringLiteral("fixture-errors-huge-polygon"), withProjectVersion(withField(one, two, 0x7FFFFFF0))});
    return inputs;
}

} // namespace fuzz
