/*
 * Runs two threads against state that loading and layout code keep outside any object passed
 * around. The legacy hand-over values must be separate for each thread, while the panel layout
 * cache is one instance that both threads use at once.
 */
#include "zentavo_objects/LegacyHandOver.h"
#include "zentavo_objects/PanelLayoutCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// An old project read on a worker thread while the main thread opens another one.
TEST(LegacyHandOverThreadTest, AWorkerThreadsReadDoesNotReachTheProjectBeingOpened)
{
    beginLegacyLoad();
    legacyCanvasBackgroundImage() = QByteArray("main");
    std::thread worker([] {
        // The main thread has already stored its image, so an empty one here shows that this
        // thread has its own.
        EXPECT_TRUE(legacyCanvasBackgroundImage().isEmpty());
        beginLegacyLoad();
        for (int i = 0; i < 1000; ++i) {
            legacyCanvasBackgroundImage() = QByteArray::number(i);
            legacyVideoImage() = QByteArray::number(i);
            legacyGroupPlacements()[quint32(i)] = GroupPlacement();
        }
    });
    // The worker writes key 7 too, along with 999 others; one entry with rotation 999 at the end
    // shows that the maps never mixed.
    for (int i = 0; i < 1000; ++i)
        legacyGroupPlacements()[7].rotation = i;
    worker.join();
    EXPECT_EQ(legacyCanvasBackgroundImage(), QByteArray("main"));
    EXPECT_TRUE(legacyVideoImage().isEmpty());
    ASSERT_EQ(legacyGroupPlacements().size(), 1u);
    EXPECT_EQ(legacyGroupPlacements().at(7).rotation, 999.0);
    beginLegacyLoad();
}

// The engine thread publishes layouts while the panel controller's thread reads them.
TEST(PanelLayoutCacheThreadTest, PublishingAndReadingFromTwoThreads)
{
    PanelLayoutCache &cache = PanelLayoutCache::instance();
    cache.clear();
    const FixTemplateKey key(5, 6, 7);
    std::atomic<bool> done{false};
    std::thread engine([&] {
        for (int i = 0; i < 2000; ++i) {
            cache.setLayoutMap(key, std::make_shared<const QByteArray>(QByteArray::number(i)));
            ParametricLayout layout;
            layout.words.fill(quint64(i));
            cache.setParametricLayout(key, layout);
            // The last erase is at 1900, so the later rounds publish again and the map from round
            // 1999 is there after the join.
            if (i % 100 == 0)
                cache.eraseLayouts(key);
        }
        done = true;
    });
    // Finding nothing is normal here, before the first publication or just after an erase.
    while (!done) {
        // A map handed out stays whole while the engine replaces it.
        if (const std::shared_ptr<const QByteArray> map = cache.findLayoutMap(key)) {
            EXPECT_FALSE(map->isEmpty());
        }
        ParametricLayout layout;
        if (cache.findParametricLayout(key, layout)) {
            // The engine fills the words with one number, so two different words would mean a
            // layout copied halfway through an update.
            EXPECT_EQ(layout.words[0], layout.words[3]);
        }
    }
    engine.join();
    EXPECT_EQ(*cache.findLayoutMap(key), QByteArray("1999"));
    cache.clear();
}

} // namespace
