/*
 * Checks the template classes from three sides: their streams, their behaviour in memory and their
 * life in a project database. For streams, objects are written to bytes, read back and compared,
 * and byte arrays spelt out by hand or built by a Python script pin the layout independently of
 * the writer. Templates are compared through JSON summaries, split into what a project stream
 * carries and what it leaves out, so a new field has to be added to the right summary before these
 * tests notice it. Tests that create objects by class number or load a database register the types
 * first.
 */
#include "FixtureTemplateSamples.h"
#include "ObjectTestSupport.h"
#include "ProjectTestDatabase.h"

#include "zentavo_objects/BuiltInTemplateData.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/NameSet.h"
#include "zentavo_objects/NewProjectData.h"
#include "zentavo_objects/ObsoleteMaskProperties.h"
#include "zentavo_objects/ValueStreams.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ClassRegistry.h"
#include "archive/DatabaseFileSettings.h"
#include "archive/EditTransaction.h"

#include "testing/Bytes.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

using object_test::BytesInStream;
using object_test::cloneOf;
using object_test::failure;
using object_test::readObject;
using object_test::readValue;
using object_test::roundTrip;
using object_test::sampleFixtureTemplate;
using object_test::sampleFixtureTemplateState;
using object_test::streamOf;
using testing_support::bytes;

// Gives manufacturer, family and product in decimal, so the sample key reads 7.5.812 and a product
// of 0x100 reads 256. The stream script has to use the same form, since the texts are compared as
// they are.
QString keyText(const FixTemplateKey &key)
{
    return QStringLiteral("%1.%2.%3").arg(key.manufacturerId).arg(key.familyId).arg(key.productId);
}

// The fields a project stream holds, in the form fixture_template_streams.py states them.
QJsonObject streamFields(const FixtureTemplate &t)
{
    // Lists become joined text in their iteration order, so a changed order counts as a
    // difference. An entry here looks like 1.2.256=3, the group following the key.
    QStringList subDevices;
    for (const auto &[key, group] : t.subDevices)
        subDevices << QStringLiteral("%1=%2").arg(keyText(key)).arg(group);
    // A parameter is reduced to PID, size and visibility, for example 4660.2:4:v for the first
    // sample one. Its other members do not show here, which is why tests that care about them
    // compare the parameter lists directly as well.
    QStringList parameters;
    for (const Parameter &p : t.parameters)
        parameters << QStringLiteral("%1.%2:%3:%4")
                          .arg(p.pid.id)
                          .arg(p.pid.instance)
                          .arg(p.size)
                          .arg(p.hasFlag(Parameter::Visible) ? "v" : "-");
    QStringList patterns;
    for (const auto &[number, name] : t.testPatterns)
        patterns << QStringLiteral("%1=%2").arg(number).arg(name);
    QStringList banks;
    for (const ColCalEntry &bank : t.colourCalibrations)
        banks << QStringLiteral("%1,%2,%3,%4,%5")
                     .arg(bank.id)
                     .arg(bank.name)
                     .arg(int(bank.type))
                     .arg(int(bank.scope))
                     .arg(int(bank.hasMlcData));
    QStringList modes;
    for (const OperatingModeEntry &mode : t.operatingModes) {
        // Empty names are kept, so the slot of a name stays visible: the sample mode gives 3,A
        // bright mode,Bright||Brt||. The two texts go into one arg call, which fills both places
        // in a single pass, so a percent sign in the description is not taken for a placeholder.
        QStringList names;
        for (const QString &name : mode.names.names)
            names << name;
        modes << QStringLiteral("%1,%2,%3").arg(mode.id).arg(mode.description, names.join('|'));
    }
    QStringList fans;
    for (const FanControlSettingEntry &fan : t.fanControlSettings)
        fans << QStringLiteral("%1,%2").arg(fan.id).arg(fan.name);
    // The 32-bit unsigned values are cast to double because QJsonValue has no constructor for them
    // and the call would be ambiguous; a double holds the whole 32-bit range exactly. Enumerations
    // are compared by number, which ties the expected data to their numeric values.
    return QJsonObject{
        {"key", keyText(t.key)},
        {"name", t.name},
        {"shortName", t.shortName},
        {"maxFrameRate", t.maxFrameRate},
        {"fixtureClass", int(t.fixtureClass)},
        {"autoDetect", t.autoDetect},
        {"portCount", t.portCount},
        {"maxDevicesPerPort", t.maxDevicesPerPort},
        {"maxPixelsPerPort", double(t.maxPixelsPerPort)},
        {"subDevices", subDevices.join(';')},
        {"horizontalPixels", double(t.horizontalPixels)},
        {"verticalPixels", double(t.verticalPixels)},
        {"width", t.physicalSize.width()},
        {"height", t.physicalSize.height()},
        {"pixelOriginX", t.pixelOrigin.x()},
        {"pixelOriginY", t.pixelOrigin.y()},
        {"horizontalLdms", t.horizontalLdms},
        {"verticalLdms", t.verticalLdms},
        {"shape", int(t.shape)},
        {"shapeOrientation", int(t.shapeOrientation)},
        {"shapeRadius", t.shapeRadius},
        {"luminance", double(t.luminance)},
        {"frameDelay", t.frameDelay},
        {"loadPenalty", t.loadPenalty},
        {"rotationPenalty", t.rotationPenalty},
        {"linkIn", int(t.topologyLinks.linkIn)},
        {"linkOut", int(t.topologyLinks.linkOut)},
        {"capabilities", double(t.capabilities)},
        {"parameters", parameters.join(';')},
        {"testPatterns", patterns.join(';')},
        {"colourCalibrations", banks.join(';')},
        {"operatingModes", modes.join(';')},
        {"fanControlSettings", fans.join(';')},
        {"cobAssembly", t.cobAssembly},
        {"ledType", int(t.ledType)},
    };
}

// The fields only template files hold.
QJsonObject templateFileFields(const FixtureTemplate &t)
{
    // These fields have to stay out of streamFields: the round-trip test expects them back at
    // their defaults, while the clone test expects them copied.
    QStringList gains;
    for (const auto &[value, text] : t.currentGainSettings)
        gains << QStringLiteral("%1=%2").arg(value).arg(text);
    return QJsonObject{
        {"author", t.author},
        {"tilewrightVersion", t.tilewrightVersion.toString(true)},
        {"revision", t.revision},
        {"md5Sum", t.md5Sum},
        {"timestamp", t.timestamp},
        {"note", t.note},
        {"icType", double(quint32(t.icType))},
        {"platform",
         QStringLiteral("%1/%2/%3")
             .arg(int(t.platformKey.fpgaType))
             .arg(int(t.platformKey.cardType))
             .arg(int(t.platformKey.physicalLayer))},
        {"releaseStatus", int(t.releaseStatus)},
        {"externalEeprom", t.externalEeprom},
        {"defaultCurrentGain", t.defaultCurrentGain},
        {"gainControl", int(t.gainControl)},
        {"currentGainSettings", gains.join(';')},
    };
}

// Every field on one line, so that a failure shows the whole state.
std::string describe(const FixtureTemplate &t)
{
    QJsonObject all = streamFields(t);
    const QJsonObject more = templateFileFields(t);
    // The two summaries share no key, so insert never replaces a value here. QJsonObject keeps its
    // keys sorted, so equal fields give equal text whatever the order of insertion.
    for (auto it = more.begin(); it != more.end(); ++it)
        all.insert(it.key(), it.value());
    return QJsonDocument(all).toJson(QJsonDocument::Compact).toStdString();
}

// One stream and what reading it must lead to. A non-empty failure makes it a case that must be
// refused, and expect and rewrite are then not looked at.
struct StreamCase
{
    QString name;
    uint16_t version = 0;
    QByteArray data;
    QJsonObject expect;
    QString failure;
    bool rewrite = false; // the writer must give these very bytes back
};

// The cases of fixture_template_streams.py, or none (with the reason) when it cannot run.
std::vector<StreamCase> pythonCases(QString &whyNot)
{
    // A missing interpreter is reported through whyNot instead of failing, so the caller can skip
    // the test on machines without Python.
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python)) {
        whyNot = QStringLiteral("no /usr/bin/python3 to build the streams");
        return {};
    }
    QProcess process;
    // The script name is relative, so it is found only if the test runs with the script's folder
    // as its working directory.
    process.start(python, {QStringLiteral("fixture_template_streams.py")});
    // waitForFinished also returns false when the process could not start or is still running
    // after 60 seconds. In the last case the destructor of the local QProcess kills it.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        whyNot = QStringLiteral("the stream builder failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    std::vector<StreamCase> cases;
    // Output that is not valid JSON gives an empty array, so the loop does nothing and the check
    // after it supplies the reason.
    for (const QJsonValue &value : QJsonDocument::fromJson(process.readAllStandardOutput()).array()) {
        const QJsonObject object = value.toObject();
        StreamCase c;
        // A key missing from the object gives a null value and so a default: without "failure" the
        // stream must be readable, and without "rewrite" the bytes are not compared.
        c.name = object.value("name").toString();
        c.version = uint16_t(object.value("version").toInt());
        c.data = QByteArray::fromHex(object.value("hex").toString().toLatin1());
        c.expect = object.value("expect").toObject();
        c.failure = object.value("failure").toString();
        c.rewrite = object.value("rewrite").toBool();
        cases.push_back(c);
    }
    if (cases.empty())
        whyNot = QStringLiteral("the stream builder gave no cases");
    return cases;
}

// Streams of every layout, built apart from the C++ stream code, each with what it must read as.
TEST(FixtureTemplateTest, ReadsEveryLayoutAtBothSidesOfEachThreshold)
{
    QString whyNot;
    const std::vector<StreamCase> cases = pythonCases(whyNot);
    // An empty list means skipped, not passed, and the reason appears in the test report.
    if (cases.empty())
        GTEST_SKIP() << whyNot.toStdString();
    for (const StreamCase &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        if (!c.failure.isEmpty()) {
            // The expected text only has to occur somewhere in the reported failure, so wording
            // around it may change. A stream that reads without an error fails the check too, as
            // long as failure then returns a text that lacks the expected part.
            FixtureTemplate fresh;
            BytesInStream in(c.data, c.version);
            EXPECT_NE(failure([&] { fresh.read(in.stream()); }).find(c.failure.toStdString()), std::string::npos);
            continue;
        }
        const std::unique_ptr<FixtureTemplate> read = readObject<FixtureTemplate>(c.data, c.version);
        ASSERT_TRUE(read);
        // The loop visits the keys the script states, so by itself it would miss a field the
        // script does not know. The comparison of the key lists after it closes that gap: a field
        // added to streamFields must be added to the script too.
        const QJsonObject found = streamFields(*read);
        for (auto it = c.expect.begin(); it != c.expect.end(); ++it) {
            EXPECT_EQ(found.value(it.key()), it.value())
                << it.key().toStdString() << ": "
                << QJsonDocument(QJsonObject{{"found", found.value(it.key())}}).toJson().toStdString();
        }
        EXPECT_EQ(found.keys(), c.expect.keys()) << "the builder states every stream field";
        // Older layouts are read but not written again here, so the byte comparison is limited to
        // the cases whose script entry asks for it.
        if (c.rewrite) {
            EXPECT_BYTES(streamOf([&](OutStream &out) { read->write(out); }), c.data);
        }
    }
}

// What the writer emits reads back equal; the fields of template files only are left out.
TEST(FixtureTemplateTest, CurrentLayoutRoundTripsWithoutTheTemplateFileFields)
{
    // The sample differs from the defaults in the template-file fields, so one of them slipping
    // into the stream would show against the summary of a fresh template below. The JSON is
    // compared as text so that a failure prints both sides.
    const std::unique_ptr<FixtureTemplate> original = sampleFixtureTemplate();
    const std::unique_ptr<FixtureTemplate> read = roundTrip(*original);
    ASSERT_TRUE(read);
    EXPECT_EQ(QJsonDocument(streamFields(*read)).toJson().toStdString(),
              QJsonDocument(streamFields(*original)).toJson().toStdString());
    // Covers what the short parameter text leaves out, such as the default value 0xFFFFFFF6, the
    // unit and the scope.
    EXPECT_EQ(read->parameters, original->parameters);
    EXPECT_EQ(QJsonDocument(templateFileFields(*read)).toJson().toStdString(),
              QJsonDocument(templateFileFields(FixtureTemplate())).toJson().toStdString());
    // A sub-device without a group keeps it: the 32-bit group reads back as -1.
    EXPECT_EQ(read->subDeviceGroup(FixTemplateKey(9, 1, 0x42)), FixtureTemplate::NoGroup);
}

TEST(FixtureTemplateTest, CloneCopiesEveryFieldWithAnIndexOfItsOwn)
{
    const std::unique_ptr<FixtureTemplate> original = sampleFixtureTemplate();
    const std::unique_ptr<FixtureTemplate> copy = cloneOf(*original);
    ASSERT_TRUE(copy);
    EXPECT_EQ(describe(*copy), describe(*original));
    // The lookup goes through an index that holds addresses. Copying those addresses along with
    // the list would make the copy find elements of the original, which dangle once the original
    // is gone, so the copy has to build its own.
    const Parameter *found = copy->findParameter(PID(0x20, 0));
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, original->findParameter(PID(0x20, 0))) << "the copy's index points into its own list";
    EXPECT_EQ(found, &copy->parameters[1]);
}

TEST(FixtureTemplateTest, ParameterListFindsTheFrontmostOfAPid)
{
    // The three definitions share PID 7.1 and differ in size alone, so the size tells which of
    // them a lookup found.
    ParameterList list;
    Parameter first = Parameter::define(PID(7, 1), 1, Parameter::Access::ReadOnly, Parameter::Type::UnsignedInt,
                                        Parameter::Unit::Dimensionless, Parameter::Cacheable, Parameter::Scope::All);
    Parameter second = first;
    second.size = 2;
    Parameter third = first;
    third.size = 3;

    list.add(first, false);
    list.add(second, false);
    ASSERT_EQ(list.size(), 2u);
    ASSERT_NE(list.find(PID(7, 1)), nullptr);
    EXPECT_EQ(list.find(PID(7, 1))->size, 1) << "a later one at the end is not found";
    // The instance is part of the lookup: 7.0 is not found although 7.1 is there.
    EXPECT_EQ(list.find(PID(7, 0)), nullptr);

    // Adding at the front must also redirect the index. The sizes now run 3, 1, 2, and the lookup
    // moves from the definition of size 1 to that of size 3.
    list.add(third, true);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list.find(PID(7, 1))->size, 3) << "one added at the front is found";
    EXPECT_EQ(list[0].size, 3);
    EXPECT_EQ(list[2].size, 2);

    // Copy, assignment and move are checked by address, because equal contents would not reveal an
    // index that still points into the source list.
    const ParameterList copy = list;
    EXPECT_EQ(copy.find(PID(7, 1)), &copy[0]);
    ParameterList assigned;
    assigned = copy;
    EXPECT_EQ(assigned.find(PID(7, 1)), &assigned[0]);
    ParameterList moved = std::move(assigned);
    EXPECT_EQ(moved.find(PID(7, 1)), &moved[0]);
    // Clearing has to empty the index as well; an entry left behind would point to a destroyed
    // parameter.
    list.clear();
    EXPECT_EQ(list.find(PID(7, 1)), nullptr);
    EXPECT_TRUE(list.empty());
}

// Adding at the front keeps every earlier definition where it was (the index holds addresses).
TEST(FixtureTemplateTest, ManyFrontInsertionsKeepTheIndexRight)
{
    ParameterList list;
    // With 5000 parameters over 700 ids, each id occurs seven or eight times. As 700 is even, i
    // and its id are both even or both odd, so even ids always go to the front and odd ids to the
    // end. For id 2 the last one added, i = 4902, must be found; for id 3 it is the first, i = 3.
    for (quint16 i = 0; i < 5000; ++i) {
        Parameter parameter;
        parameter.pid = PID(i % 700, 0);
        parameter.size = quint8(i);
        list.add(parameter, i % 2 == 0);
    }
    for (quint16 id = 0; id < 700; ++id) {
        const Parameter *found = list.find(PID(id, 0));
        ASSERT_NE(found, nullptr);
        // A plain search from the front serves as the reference. Addresses are compared, so an
        // index entry pointing to an equal but different element fails.
        const auto frontmost =
            std::find_if(list.begin(), list.end(), [&](const Parameter &p) { return p.pid.id == id; });
        EXPECT_EQ(found, &*frontmost) << id;
    }
}

// The state the registry's factory creates and older streams leave in place; the IC type has a
// fixed value too (none: not known), written back as "???".
TEST(FixtureTemplateTest, FactoryStateHoldsTheDefaults)
{
    // The registry creates objects by class number, so the types must be registered before it is
    // asked for 101, the template, and 214, the state.
    ZentavoObjects::registerTypes();
    const std::unique_ptr<Archive::ObjectBase> created = Archive::ClassRegistry::instance().create(101);
    const auto *t = dynamic_cast<const FixtureTemplate *>(created.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->icType, LedDriverType::Invalid);
    EXPECT_EQ(t->key, FixTemplateKey());
    EXPECT_EQ(t->revision, 0xFFFF);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ(t->platformKey, (PlatformKey{FpgaType::Invalid, CardType::Invalid, PhysicalLayer::Invalid}));
    EXPECT_EQ(t->releaseStatus, ReleaseStatus::Invalid);
    EXPECT_EQ(t->maxDevicesPerPort, 0xFFFF);
    EXPECT_EQ(t->maxPixelsPerPort, 0xFFFFFFFFu);
    // Minus one each way is what a default QSizeF holds, which tells a size never set from one of
    // zero.
    EXPECT_EQ(t->physicalSize, QSizeF(-1.0, -1.0));
    EXPECT_EQ(t->horizontalLdms, 1);
    EXPECT_EQ(t->verticalLdms, 1);
    EXPECT_EQ(t->loadPenalty, 1.0);
    EXPECT_TRUE(t->rotationPenalty);
    EXPECT_EQ(t->gainControl, GainControl::None);
    EXPECT_EQ(t->fixtureClass, FixtureClass::Fixture);
    const std::unique_ptr<Archive::ObjectBase> createdState = Archive::ClassRegistry::instance().create(214);
    const auto *state = dynamic_cast<const FixtureTemplateState *>(createdState.get());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->key, FixTemplateKey());
    EXPECT_TRUE(state->gamuts.empty());
}

TEST(FixtureTemplateTest, GeometryAndLookups)
{
    // Without dimensions the pitch is 0 instead of the result of a division by zero, and the pixel
    // origin falls back to -0.5 on both axes.
    FixtureTemplate t;
    EXPECT_EQ(t.horizontalPitch(), 0.0);
    EXPECT_EQ(t.verticalPitch(), 0.0);
    t.updatePixelOrigin();
    EXPECT_EQ(t.pixelOrigin, QPointF(-0.5, -0.5));
    // The pitch is size over count, 10 / 4 = 2.5 and 3 / 2 = 1.5, and the origin is minus half of
    // it on each axis.
    t.setDimensions(4, 2, 10.0, 3.0);
    EXPECT_EQ(t.horizontalPitch(), 2.5);
    EXPECT_EQ(t.verticalPitch(), 1.5);
    EXPECT_EQ(t.pixelOrigin, QPointF(-1.25, -0.75));
    // One zero count is enough for the fallback on both axes: x becomes -0.5 too, although the
    // four columns alone would still give -1.25.
    t.setDimensions(4, 0, 10.0, 3.0);
    EXPECT_EQ(t.pixelOrigin, QPointF(-0.5, -0.5));
    EXPECT_EQ(t.verticalPitch(), 0.0);

    EXPECT_EQ(t.subDeviceGroup(FixTemplateKey(1, 1, 1)), -1);
    EXPECT_FALSE(t.isSubDevice(FixTemplateKey(1, 1, 1)));
    t.setSubDeviceGroup(FixTemplateKey(1, 1, 1), 4);
    // Setting a group for a known key replaces the earlier one, so the lookup gives 5 and not 4.
    t.setSubDeviceGroup(FixTemplateKey(1, 1, 1), 5);
    EXPECT_EQ(t.subDeviceGroup(FixTemplateKey(1, 1, 1)), 5);
    EXPECT_TRUE(t.isSubDevice(FixTemplateKey(1, 1, 1)));

    struct PortCase
    {
        quint16 portCount;
        quint8 address;
        quint32 port;
    };
    // 0xFFFFFFFF stands for no port: it is expected for 0 or more than 256 ports and for address
    // 0. Otherwise addresses count from 1 and are shared out in equal runs. With 3 ports a run is
    // 85 long, so 85 is the last on port 0, 86 the first on port 1, and 255 lands on port 2. With
    // 256 ports a run is one address, so 255 gives port 254.
    for (const PortCase &c :
         {PortCase{0, 5, 0xFFFFFFFF}, PortCase{257, 5, 0xFFFFFFFF}, PortCase{3, 0, 0xFFFFFFFF}, PortCase{3, 86, 1},
          PortCase{3, 85, 0}, PortCase{3, 255, 2}, PortCase{256, 1, 0}, PortCase{256, 255, 254}, PortCase{1, 255, 0}}) {
        t.portCount = c.portCount;
        EXPECT_EQ(t.portOfSubDeviceAddress(c.address), c.port) << c.portCount << " ports, address " << int(c.address);
    }

    EXPECT_EQ(textLinePosition(0, QRectF(0, 0, 40, 10)), QPointF(30, 20));
    EXPECT_EQ(textLinePosition(2, QRectF(10, 5, 20, 10)), QPointF(25, 55));
    struct PointCase
    {
        qint32 link;
        qint32 shape;
        qint32 orientation;
        QPointF point;
    };
    // A side of 30 gives whole numbers for halves and thirds. With link 0 and shape 1,
    // orientations 1 to 4 select points at one or two thirds, 10 or 20, and 5 gives the centre.
    // Links 1 to 4 give the middle of the top, bottom, left and right edge; the case with link 1
    // and shape 1 shows that the edge wins over the shape. An unknown link gives the centre.
    const QRectF square(0, 0, 30, 30);
    for (const PointCase &c : {PointCase{0, 1, 1, {20, 20}}, PointCase{0, 1, 2, {10, 20}}, PointCase{0, 1, 3, {20, 10}},
                               PointCase{0, 1, 4, {10, 10}}, PointCase{0, 1, 5, {15, 15}}, PointCase{0, 0, 1, {15, 15}},
                               PointCase{1, 1, 1, {15, 0}}, PointCase{2, 0, 0, {15, 30}}, PointCase{3, 0, 0, {0, 15}},
                               PointCase{4, 0, 0, {30, 15}}, PointCase{9, 0, 0, {15, 15}}})
        EXPECT_EQ(alignedPoint(c.link, square, c.shape, c.orientation), c.point)
            << c.link << " " << c.shape << " " << c.orientation;
}

TEST(FixtureTemplateTest, BuiltInSets)
{
    // Indexed by the numeric value of the fixture class; the last two classes have no built-in
    // parameters, and neither has a value out of range such as -1.
    const std::vector<size_t> sizes{17, 13, 6, 31, 0, 0};
    for (qint32 fixtureClass = 0; fixtureClass < 6; ++fixtureClass) {
        EXPECT_EQ(builtInParameters(fixtureClass).size(), sizes[size_t(fixtureClass)]) << fixtureClass;
    }
    EXPECT_TRUE(builtInParameters(-1).empty());
    // The result points into the set passed in, so that set has to outlive its use.
    const auto findIn = [](const std::vector<Parameter> &set, const PID &pid) {
        const auto found = std::find_if(set.begin(), set.end(), [&](const Parameter &p) { return p.pid == pid; });
        return found == set.end() ? nullptr : &*found;
    };
    const Parameter *writeOnly = findIn(builtInParameters(0), PID(0x7FFF, 0));
    ASSERT_NE(writeOnly, nullptr);
    EXPECT_EQ(*writeOnly,
              Parameter::define(PID(0x7FFF, 0), 1, Parameter::Access::WriteOnly, Parameter::Type::ByteArray,
                                Parameter::Unit::Dimensionless, 9, Parameter::Scope::All));
    EXPECT_EQ(builtInParameters(0).back().pid, PID(28, 0));
    const Parameter *temperature = findIn(builtInParameters(3), PID(401, 3));
    ASSERT_NE(temperature, nullptr);
    EXPECT_EQ(temperature->type, Parameter::Type::SignedInt);
    EXPECT_EQ(temperature->minimum, 0x80000000u) << "signed definitions get the signed range";
    EXPECT_EQ(temperature->flags, 3u);
    // Instances 12 and 13 mark the upper end of a run: the first must exist and the second must
    // not.
    EXPECT_NE(findIn(builtInParameters(3), PID(1109, 12)), nullptr);
    EXPECT_EQ(findIn(builtInParameters(3), PID(1109, 13)), nullptr);
    EXPECT_EQ(findIn(builtInParameters(2), PID(2, 0)), nullptr) << "sub-devices have no PID 2";

    // The size is asserted first because the next lines index the list.
    ASSERT_EQ(colourCorrectionParameters().size(), 10u);
    EXPECT_EQ(colourCorrectionParameters()[6].pid, PID(200, 0));
    EXPECT_EQ(colourCorrectionParameters()[6].flags, 7u);

    const std::map<quint8, QString> patterns{{0, "None"}, {1, "Identify"}, {2, "White"},
                                             {3, "Red"},  {4, "Green"},    {5, "Blue"}};
    EXPECT_EQ(builtInTestPatterns(), patterns);
    const OperatingModeEntry &normal = defaultOperatingMode();
    EXPECT_EQ(normal.id, 0);
    EXPECT_EQ(normal.names.names, (std::array<QString, 5>{"Normal Mode", "Normal", "Normal", "Normal", "Normal"}));
    EXPECT_EQ(normal.description, "A general use mode");
}

TEST(FixtureTemplateTest, LdmParametersCoverEdgesAndEveryModule)
{
    // The template list that addLdmParameterTemplate extends lives outside this test and may
    // already hold entries, so the count per module is measured before the two additions instead
    // of being written down as a number.
    const size_t before = ldmParameters(1, 1).size() - 4; // two edges each way for one module
    addLdmParameterTemplate(Parameter::define(PID(530, 0), 2, Parameter::Access::ReadWrite, Parameter::Type::ByteArray,
                                              Parameter::Unit::Dimensionless, 8, Parameter::Scope::All));
    addLdmParameterTemplate(Parameter::define(PID(531, 0), 2, Parameter::Access::ReadWrite, Parameter::Type::ByteArray,
                                              Parameter::Unit::Dimensionless, 8, Parameter::Scope::All));
    const size_t perModule = before + 2;
    const std::vector<Parameter> parameters = ldmParameters(2, 3);
    // A grid of 2 by 3 has 2 * (3 + 1) = 8 edges one way and (2 + 1) * 3 = 9 the other, followed
    // by the parameters of its 6 modules. The first module therefore starts at index 17.
    ASSERT_EQ(parameters.size(), 8 + 9 + 6 * perModule);
    std::map<quint16, std::set<quint16>> instances;
    for (const Parameter &p : parameters)
        instances[p.pid.id].insert(p.pid.instance);
    EXPECT_EQ(instances[510], (std::set<quint16>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(instances[511], (std::set<quint16>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(instances[530], (std::set<quint16>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(parameters[0].flags, Parameter::Custom);
    // Module by module, each with the template list in its order.
    EXPECT_EQ(parameters[17 + perModule - 2].pid, PID(530, 0));
    EXPECT_EQ(parameters[17 + perModule - 1].pid, PID(531, 0));
    EXPECT_EQ(parameters.back().pid, PID(531, 5));
    // The same formula gives 0 * 5 + 1 * 4 = 4 edges when one count is zero.
    EXPECT_EQ(ldmParameters(0, 4).size(), 4u) << "no modules: only the edges of a 0 by 4 grid";
}

TEST(FixtureTemplateTest, NameSetNormalisesWhatItStores)
{
    NameSet names(QStringLiteral("  kept as given  "));
    EXPECT_EQ(names.name(1), "  kept as given  ") << "the one-text constructor does not trim";
    names.setName(0, QStringLiteral("  ABC  "));
    EXPECT_EQ(names.name(0), "ABC");
    // Names are cut to 63 characters, so 70 go in and 63 remain.
    names.setName(4, QString(70, 'x'));
    EXPECT_EQ(names.name(4), QString(63, 'x'));
    // There are five slots, 0 to 4; writing to index 5 is ignored and reading it gives an empty
    // text, without an error.
    names.setName(5, QStringLiteral("ignored"));
    EXPECT_EQ(names.name(5), QString());
    const NameSet copy(names);
    EXPECT_EQ(copy.name(1), "kept as given") << "a copy normalises every name";
    NameSet assigned;
    EXPECT_EQ(assigned.emptyCount(), 5);
    assigned = names;
    EXPECT_EQ(assigned.emptyCount(), 0);

    // Five different texts make an exchange of slots in the stream visible, which equal names
    // would hide.
    NameSet distinct;
    for (size_t i = 0; i < NameSet::Count; ++i)
        distinct.setName(i, QStringLiteral("name %1").arg(i));
    EXPECT_EQ(readValue<NameSet>(streamOf([&](OutStream &out) { out << distinct; }), ProjectStreamVersion), distinct);
}

TEST(FixtureTemplateTest, RecordsHaveTheirStreamForms)
{
    // Numbers go out high byte first. A text is a 32-bit length in bytes followed by two bytes for
    // each character here, so "B" has length 2 and then 0, 'B'.
    ColCalEntry bank{0x01020304, QStringLiteral("B"), CalibrationType::CorvaneRaw, Parameter::Scope::Calibration, true};
    // id, name, scope (before type), type, MLC flag.
    EXPECT_BYTES(streamOf([&](OutStream &out) { out << bank; }),
                 bytes({0x01, 0x02, 0x03, 0x04, 0, 0, 0, 2, 0, 'B', 0, 0, 0, 1, 0, 0, 0, 2, 1}));
    // The same bytes without the last one. Reading them as version 407 must not try to fetch the
    // flag, and leaves it at false.
    const QByteArray old = bytes({0x01, 0x02, 0x03, 0x04, 0, 0, 0, 2, 0, 'B', 0, 0, 0, 1, 0, 0, 0, 2});
    const ColCalEntry read = readValue<ColCalEntry>(old, 407);
    EXPECT_EQ(read.type, CalibrationType::CorvaneRaw);
    EXPECT_EQ(read.scope, Parameter::Scope::Calibration);
    EXPECT_FALSE(read.hasMlcData) << "streams up to 407 hold no MLC flag";

    // The number is written as one byte, so 0x1FF loses its high bits and goes out as 0xFF.
    FanControlSettingEntry fan{0x1FF, QStringLiteral("F")};
    EXPECT_BYTES(streamOf([&](OutStream &out) { out << fan; }), bytes({0xFF, 0, 0, 0, 2, 0, 'F'}));
    EXPECT_EQ(readValue<FanControlSettingEntry>(bytes({0x07, 0, 0, 0, 0}), 502).id, 7u);

    OperatingModeEntry mode;
    mode.id = 3;
    mode.description = QStringLiteral("D");
    const QByteArray withoutNames = bytes({3, 0, 0, 0, 2, 0, 'D'});
    // At 385 the names are not read and stay at their defaults, so the result equals the mode
    // before names are given to it below.
    EXPECT_EQ(readValue<OperatingModeEntry>(withoutNames, 385), mode) << "names only from 386";
    mode.names = NameSet(QStringLiteral("N"));
    const QByteArray current = streamOf([&](OutStream &out) { out << mode; });
    // The names follow the older fields, so the front part is unchanged from the stream without
    // names.
    EXPECT_EQ(current.left(withoutNames.size()), withoutNames);
    EXPECT_EQ(current.mid(withoutNames.size(), 2), bytes({0x01, 0x0A})) << "then the name-set block (266)";
    EXPECT_EQ(readValue<OperatingModeEntry>(current, 386), mode);

    NewProjectData project;
    project.processorModel = 3;
    project.filePath = QStringLiteral("/p");
    project.canvasCapacity = CanvasCapacity(QSize(1920, 1080), FrameRate(50.0, false));
    project.lowLatency = true;
    project.moduleColourCorrection = true;
    project.redundantNetworkLoops = 0x0A0B0C0D;
    project.failoverDefaultState = 2;
    const QByteArray projectBytes = streamOf([&](OutStream &out) { out << project; });
    EXPECT_EQ(projectBytes.left(11), bytes({3, 0, 0, 0, 4, 0, '/', 0, 'p', 0x00, 0xCD})) << "model, path, block 205";
    // The tail is four one-byte values, the loops as a 32-bit number with the high byte first, and
    // the failover state 2. What lies between head and tail, including the canvas capacity, is
    // covered by reading the whole back.
    EXPECT_EQ(projectBytes.right(9), bytes({1, 0, 1, 0, 0x0A, 0x0B, 0x0C, 0x0D, 2}));
    EXPECT_EQ(readValue<NewProjectData>(projectBytes, 502), project);

    ObsoleteMaskProperties mask;
    mask.flag = true;
    mask.firstByte = 0x11;
    mask.rect = QRect(1, 2, 3, 4);
    mask.secondByte = 0x22;
    mask.firstSigned = -2;
    mask.secondSigned = 5;
    mask.unsignedValue = 0x33;
    const QByteArray maskBytes = streamOf([&](OutStream &out) { out << mask; });
    EXPECT_EQ(maskBytes.left(2), bytes({0x11, 0x01})) << "the first byte before the flag";
    // QRect is streamed as its corners, not as its size. With x 1, y 2, width 3 and height 4 the
    // right edge is 1 + 3 - 1 = 3 and the bottom edge 2 + 4 - 1 = 5.
    EXPECT_EQ(maskBytes.mid(2, 16), bytes({0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 5})) << "then the rectangle";
    // Minus two goes out in two's complement as FF FF FF FE, between the second byte and the other
    // two numbers.
    EXPECT_EQ(maskBytes.right(13), bytes({0x22, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 5, 0, 0, 0, 0x33}));
    EXPECT_EQ(readValue<ObsoleteMaskProperties>(maskBytes, 500), mask);
}

TEST(FixtureTemplateTest, StateKeepsDistinctGamuts)
{
    const std::unique_ptr<FixtureTemplateState> state = sampleFixtureTemplateState();
    ASSERT_EQ(state->gamuts.size(), 2u);
    Chromaticities nearlyDefault;
    // Moves the default red point by a relative 1e-13, well inside the tolerance, so the insertion
    // finds the default gamut already there and adds nothing.
    nearlyDefault.setRed(QPointF(0.708 * (1 + 1e-13), 0.292));
    state->gamuts.insert(nearlyDefault);
    EXPECT_EQ(state->gamuts.size(), 2u) << "a gamut within a relative 1e-12 is the same element";

    const QByteArray written = streamOf([&](OutStream &out) { state->write(out); });
    // The product number comes first in the key, 0x032C = 812, then family 5 and manufacturer 7;
    // the set block has number 9.
    EXPECT_EQ(written.left(6), bytes({0x03, 0x2C, 5, 7, 0x00, 0x09})) << "key inline, then the set block";
    const std::unique_ptr<FixtureTemplateState> read = readObject<FixtureTemplateState>(written, 0);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->key, state->key) << "no field depends on the version";
    ASSERT_EQ(read->gamuts.size(), 2u);
    EXPECT_EQ(read->gamuts.begin()->red(), state->gamuts.begin()->red());
    const std::unique_ptr<FixtureTemplateState> copy = cloneOf(*state);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->key, state->key);
    EXPECT_EQ(copy->gamuts.size(), 2u);
}

// Templates and their states live in the project database and come back from its file in both
// encodings (the states are run-time state and are not saved).
TEST(FixtureTemplateTest, ProjectHoldingTemplatesSavesAndLoads)
{
    // Loading has to create the objects from their class numbers, so registration comes before any
    // database is opened.
    ZentavoObjects::registerTypes();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("project");
        settings.streamVersion = ProjectStreamVersion;
        settings.binary = binary;
        settings.binarySuffix = QStringLiteral("bin");
        settings.textSuffix = QStringLiteral("txt");
        const std::vector<Archive::ArrayDefinition> table{
            {FIXTURE_TEMPLATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template"), 128},
            {FIXTURE_TEMPLATE_STATE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("fixture_template_state"), 128},
            {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}};
        const QString path = dir.filePath(binary ? QStringLiteral("project.bin") : QStringLiteral("project.txt"));

        std::unique_ptr<FixtureTemplate> second = sampleFixtureTemplate();
        second->key = FixTemplateKey(1, 1, 0x0001);
        second->name = QStringLiteral("Second");
        // The expected values are copied now because the second template is moved into the
        // database below and its pointer is then empty.
        const FixtureTemplate expectedFirst = *sampleFixtureTemplate();
        const FixtureTemplate expectedSecond = *second;
        {
            const Archive::DatabaseId id = Archive::createDatabase(settings, table);
            Archive::setCurrentDatabaseId(id);
            Archive::DatabaseFileSettings file;
            file.path = path;
            file.streamVersion = ProjectStreamVersion;
            // The file does not exist yet. The second opening leaves this setting at its default,
            // since it has to load what was saved here.
            file.openExisting = false;
            Archive::openDatabase(file, id);
            Archive::EditTransaction transaction(id);
            Archive::ObjectId first = 0;
            Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, first, Archive::ObjectPtr(sampleFixtureTemplate()), id);
            // Leaves a gap between objects 0 and 5, so the file has to carry the object numbers
            // and not merely the order.
            Archive::ObjectId next = 5;
            Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, next, Archive::ObjectPtr(std::move(second)), id);
            Archive::ObjectId stateId = 0;
            Archive::addObject(FIXTURE_TEMPLATE_STATE_ARRAY_ID, stateId,
                               Archive::ObjectPtr(sampleFixtureTemplateState()), id);
            // The additions are committed before the save, so that the file is written from the
            // finished edit.
            transaction.commit();
            ASSERT_TRUE(Archive::saveDatabase(false, id));
            // The first database is gone before the second is created with the same settings, so
            // what is found afterwards can only have come from the file.
            Archive::destroyDatabase(id);
        }
        const Archive::DatabaseId id = Archive::createDatabase(settings, table);
        Archive::setCurrentDatabaseId(id);
        Archive::DatabaseFileSettings file;
        file.path = path;
        file.streamVersion = ProjectStreamVersion;
        Archive::openDatabase(file, id);
        EXPECT_EQ(Archive::objectCount(FIXTURE_TEMPLATE_ARRAY_ID, id), 2u);
        const FixtureTemplate *first = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, 0, id).as<FixtureTemplate>();
        const FixtureTemplate *fifth = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, 5, id).as<FixtureTemplate>();
        ASSERT_TRUE(first && fifth);
        // Template files' own fields are not in a project: compare what the project holds.
        EXPECT_EQ(QJsonDocument(streamFields(*first)).toJson().toStdString(),
                  QJsonDocument(streamFields(expectedFirst)).toJson().toStdString());
        EXPECT_EQ(QJsonDocument(streamFields(*fifth)).toJson().toStdString(),
                  QJsonDocument(streamFields(expectedSecond)).toJson().toStdString());
        EXPECT_EQ(fifth->parameters, expectedSecond.parameters);
        EXPECT_EQ(Archive::objectCount(FIXTURE_TEMPLATE_STATE_ARRAY_ID, id), 0u) << "run-time state is not saved";
        Archive::destroyDatabase(id);
    }
    // The last database has been destroyed, so the current number is reset to keep later tests in
    // this process from using it.
    Archive::setCurrentDatabaseId(Archive::INVALID_ID);
}

} // namespace
