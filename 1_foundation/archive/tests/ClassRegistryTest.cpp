/*
 * Tests the registry that ties numeric type codes to tags and to the factories that create objects
 * from either. The tests all work on ClassRegistry::instance(), so the probe types are registered
 * under codes above 60000 that differ from test to test, since registering a code twice throws.
 * Refusals are mostly compared by their exact text, which failure() takes from the exception.
 */
#include "ProbeObject.h"
#include "StreamTestSupport.h"

#include "archive/ClassRegistry.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Archive::ClassRegistry;
using archive_test::failure;

struct Probe
{
    // Non-zero, so that reading 41 back shows the factory ran this initialiser.
    int value = 41;
};

struct OtherProbe
{ };

TEST(ClassRegistryTest, ValueKindsAndArchiveKinds)
{
    ClassRegistry &registry = ClassRegistry::instance();
    struct Case
    {
        uint32_t code;
        const char *tag;
    } cases[] = {
        {36, "int64"},        {0, "int32"},
        {8, "map"},           {18, "NULL"},
        {24, "bitvector"},    {39, "variant"},
        {40, "duration"},     {50, "ArchiveDatabase"},
        {51, "ArchiveArray"}, {54, "ArchiveFileObjectPtr"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(registry.tagName(c.code), QLatin1String(c.tag));
        EXPECT_EQ(registry.codeForTag(QLatin1String(c.tag)), c.code);
    }
    // 17 is a gap in the codes, right before 18; the failed lookups below count on it staying
    // unregistered.
    EXPECT_FALSE(registry.contains(17));
}

TEST(ClassRegistryTest, FailedLookupsThrowTheirTexts)
{
    ClassRegistry &registry = ClassRegistry::instance();
    EXPECT_EQ(failure([&] { registry.tagName(17); }), "Bad registry lookup, number 17");
    EXPECT_EQ(failure([&] { registry.create<Probe>(60000); }), "Bad registry lookup, id 60000");
    // 50 is registered, as ArchiveDatabase, but cannot be created, so it fails differently from
    // the unknown 60000.
    EXPECT_EQ(failure([&] { registry.create<Probe>(50); }), "Trying to make an abstract object, id 50");
    EXPECT_EQ(failure([&] { registry.createShared(60000); }), "Bad registry lookup, id 60000");
    EXPECT_EQ(failure([&] { registry.createShared(50); }), "Trying to make an abstract object, id 50");
    EXPECT_EQ(failure([&] { registry.codeForTag(QStringLiteral("Map")); }), "Bad registry lookup, string Map");
    EXPECT_EQ(failure([&] { registry.createFromTag<Probe>(QStringLiteral("Nope")); }), "Bad registry lookup, tag Nope");
    // The tag is found first and gives code 8; creation then fails by code, so the message names
    // the id and not the tag.
    EXPECT_EQ(failure([&] { registry.createFromTag<Probe>(QStringLiteral("map")); }),
              "Trying to make an abstract object, id 8");
}

TEST(ClassRegistryTest, CreatesRegisteredClassesByCodeAndTag)
{
    ClassRegistry &registry = ClassRegistry::instance();
    registry.registerValueClass<Probe>(60001, QStringLiteral("TestProbe"));
    std::unique_ptr<Probe> byCode = registry.create<Probe>(60001);
    ASSERT_TRUE(byCode);
    EXPECT_EQ(byCode->value, 41);
    EXPECT_TRUE(registry.createFromTag<Probe>(QStringLiteral("TestProbe")));
    // Asking for another kind than the entry creates is refused rather than miscast.
    EXPECT_THROW(registry.create<OtherProbe>(60001), std::runtime_error);
    // Probe does not derive from ObjectBase, so its entry cannot supply a shared object.
    EXPECT_EQ(failure([&] { registry.createShared(60001); }),
              "Registry code 60001 (TestProbe) does not create this kind of value");

    // An object class made shared is the class made by create, with one owner.
    archive_test::ProbeObject::registerClass();
    const std::shared_ptr<Archive::ObjectBase> shared = registry.createShared(archive_test::ProbeObject::Code);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared.use_count(), 1);
    EXPECT_EQ(shared->typeId(), archive_test::ProbeObject::Code);
    // typeid looks through the base pointers and compares the classes actually created.
    EXPECT_EQ(typeid(*shared), typeid(*registry.create<Archive::ObjectBase>(archive_test::ProbeObject::Code)));
}

TEST(ClassRegistryTest, DuplicateCodeIsRefusedAndFirstTagWins)
{
    ClassRegistry &registry = ClassRegistry::instance();
    registry.registerValueClass<Probe>(60010, QStringLiteral("SharedTag"));
    // The code alone decides: a different tag does not make 60010 free again.
    EXPECT_EQ(failure([&] { registry.registerAbstract(60010, QStringLiteral("Other")); }),
              "Duplicate registration for code 60010");
    EXPECT_THROW(registry.registerAbstract(8, QStringLiteral("map")), std::logic_error);

    // A tag may repeat under a new code. Both codes then give SharedTag, but the way back from the
    // tag stays with the first, 60010.
    registry.registerValueClass<OtherProbe>(60011, QStringLiteral("SharedTag"));
    EXPECT_EQ(registry.codeForTag(QStringLiteral("SharedTag")), 60010u);
    EXPECT_EQ(registry.tagName(60011), QStringLiteral("SharedTag"));
    EXPECT_EQ(registry.tagName(60010), QStringLiteral("SharedTag"));
}

} // namespace
