/*
 * Tests the table between keys and adjustments, the cache of panel layouts and the values handed
 * over while a legacy project loads. The key table is a pure lookup, but the cache and the
 * hand-over values live as long as the process and are shared by whoever calls them. Their tests
 * therefore begin by emptying them, so that the result does not depend on which tests ran before.
 */
#include "zentavo_objects/AdjustmentKeyTable.h"
#include "zentavo_objects/LegacyHandOver.h"
#include "zentavo_objects/PanelLayoutCache.h"

#include <Qt>

#include <gtest/gtest.h>

namespace {

TEST(AdjustmentKeyTableTest, KeysSelectAdjustmentsByCondition)
{
    // One key can stand for several adjustments, chosen by the three conditions. Key 1 gives 7
    // with A and B but 11 with A alone, and Q gives 0 with B, 3 with B and C, and nothing without
    // B.
    const struct
    {
        quint32 key;
        bool a, b, c;
        quint32 adjustment;
    } cases[] = {
        {Qt::Key_Q, false, true, false, 0},
        {Qt::Key_Q, false, true, true, 3},
        {Qt::Key_Q, false, false, false, NoAdjustment},
        {Qt::Key_Q, true, false, true, NoAdjustment},
        {Qt::Key_R, false, true, false, NoAdjustment},
        {Qt::Key_R, false, true, true, 6},
        {Qt::Key_1, true, true, false, 7},
        {Qt::Key_1, true, false, false, 11},
        {Qt::Key_4, true, false, false, NoAdjustment},
        {Qt::Key_3, true, false, false, 13},
        {Qt::Key_X, false, false, false, 14},
        {Qt::Key_Z, true, true, true, NoAdjustment},
    };
    for (const auto &c : cases)
        EXPECT_EQ(adjustmentForKey(c.key, c.a, c.b, c.c), c.adjustment)
            << std::hex << c.key << " A " << c.a << " B " << c.b << " C " << c.c;

    // The way back drops the conditions: 0 and 3 both lead to Q, and 14 and 15 both to X. Numbers
    // from 16 upwards have no key.
    const struct
    {
        quint32 adjustment;
        quint32 key;
    } keys[] = {{0, Qt::Key_Q},  {3, Qt::Key_Q},  {6, Qt::Key_R},   {10, Qt::Key_4},         {12, Qt::Key_2},
                {14, Qt::Key_X}, {15, Qt::Key_X}, {16, UnknownKey}, {0xFFFFFFFF, UnknownKey}};
    for (const auto &k : keys)
        EXPECT_EQ(keyForAdjustment(k.adjustment), k.key) << k.adjustment;
}

TEST(PanelLayoutCacheTest, StoresAndErasesBothLayoutsByKey)
{
    PanelLayoutCache &cache = PanelLayoutCache::instance();
    cache.clear();
    // The two keys differ in one part only, so a comparison that skipped it would mix up their
    // entries.
    const FixTemplateKey key(1, 2, 0x032C);
    const FixTemplateKey other(1, 3, 0x032C);
    EXPECT_EQ(cache.findLayoutMap(key), nullptr);

    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end and leave the array empty.
    auto first = std::make_shared<const QByteArray>("\x00\x01\x02", 3);
    cache.setLayoutMap(key, first);
    const std::shared_ptr<const QByteArray> held = cache.findLayoutMap(key);
    EXPECT_EQ(held, first);
    // Puts another array in the entry instead of changing the old one, which held still points to.
    cache.setLayoutMap(key, std::make_shared<const QByteArray>("\x00\x05", 2));
    // The reader keeps the bytes it was given.
    EXPECT_EQ(*held, QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(*cache.findLayoutMap(key), QByteArray("\x00\x05", 2));
    EXPECT_EQ(cache.findLayoutMap(other), nullptr);

    ParametricLayout layout;
    layout.words = {1, 2, 3, 4};
    cache.setParametricLayout(key, layout);
    ParametricLayout found;
    EXPECT_TRUE(cache.findParametricLayout(key, found));
    EXPECT_EQ(found, layout);
    ParametricLayout untouched;
    // Recognisable values: a failed lookup must report false and leave the caller's layout as it
    // was.
    untouched.words = {9, 9, 9, 9};
    EXPECT_FALSE(cache.findParametricLayout(other, untouched));
    EXPECT_EQ(untouched.words[0], 9u);

    cache.eraseLayouts(key);
    EXPECT_EQ(cache.findLayoutMap(key), nullptr);
    EXPECT_FALSE(cache.findParametricLayout(key, found));

    // Storing a null pointer has the effect of removing the layout map, as the next lookup shows.
    cache.setLayoutMap(other, first);
    cache.setLayoutMap(other, nullptr);
    EXPECT_EQ(cache.findLayoutMap(other), nullptr);
}

TEST(LegacyHandOverTest, ALoadStartsWithNothingOfTheProjectBefore)
{
    beginLegacyLoad();
    EXPECT_TRUE(legacyCanvasBackgroundImage().isEmpty());
    // The function returns a reference to the shared value, so this assignment fills the store
    // itself. The next beginLegacyLoad has to empty it, or the image would pass into the following
    // project.
    legacyCanvasBackgroundImage() = QByteArray("PNG");
    legacyVideoImage() = QByteArray("JPG");
    GroupPlacement placement;
    placement.rotation = 45.0;
    legacyGroupPlacements()[3] = placement;
    EXPECT_EQ(legacyGroupPlacements().at(3).rotation, 45.0);

    beginLegacyLoad();
    EXPECT_TRUE(legacyCanvasBackgroundImage().isEmpty());
    EXPECT_TRUE(legacyVideoImage().isEmpty());
    EXPECT_TRUE(legacyGroupPlacements().empty());
}

} // namespace
