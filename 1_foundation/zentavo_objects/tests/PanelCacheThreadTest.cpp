// Caches that reads fill, reached from several threads at once as the engine and the main thread
// reach one committed panel record: the decoded versions of a Panel and the process-wide layout
// tables.

#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/Panel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int CacheThreadCount = 6;
constexpr int Rounds = 200;

// Runs each function on threads of its own, released together; counts the calls that returned
// false.
int failuresOnThreads(const std::vector<std::function<bool()>> &checks)
{
    std::atomic<bool> go{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (const auto &check : checks)
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < Rounds; ++round)
                if (!check())
                    ++failures;
        });
    go = true;
    for (std::thread &thread : threads)
        thread.join();
    return failures.load();
}

Panel panelWithVersions()
{
    Panel panel;
    panel.parameters[Panel::FirmwareVersionPid] = {1, QByteArray("\x03\x04\x00\x00\x00\x07", 6)};
    return panel;
}

TEST(PanelCacheThreadTest, VersionsOfOneSharedPanel)
{
    const Panel panel = panelWithVersions();
    std::vector<std::function<bool()>> checks;
    for (int index = 0; index < CacheThreadCount; ++index)
        checks.push_back([&] {
            const PanelVersionInfo info = panel.versionInfo();
            return info.isValid() && info.configurationRevision == 7;
        });
    // Copies of the record, as a transaction makes, while the others fill its cache.
    checks.push_back([&] {
        const Panel copy(panel);
        return copy.versionInfo().configuration == SoftwareVersion(3, 4, 0);
    });
    EXPECT_EQ(failuresOnThreads(checks), 0);
}

TEST(PanelCacheThreadTest, VersionsOfAPanelThatReportsNone)
{
    // Every read decodes again: the cache never becomes valid.
    const Panel panel;
    std::vector<std::function<bool()>> checks(CacheThreadCount, [&] { return !panel.versionInfo().isValid(); });
    EXPECT_EQ(failuresOnThreads(checks), 0);
}

TEST(PanelCacheThreadTest, LayoutTablesFilledAndReadAtOnce)
{
    Panel::clearLayouts();
    const FixTemplateKey key(1, 2, 3);
    std::vector<std::function<bool()>> checks;
    // The panel processor replaces and erases; the controllers read what is there.
    checks.push_back([&] {
        ParametricLayout layout;
        layout.words = {1, 2, 3, 4};
        Panel::setLayoutMap(key, std::make_shared<const QByteArray>(64, 'x'));
        Panel::setParametricLayout(key, layout);
        Panel::eraseLayouts(key);
        return true;
    });
    for (int index = 0; index < CacheThreadCount; ++index)
        checks.push_back([&] {
            const std::shared_ptr<const QByteArray> map = Panel::findLayoutMap(key);
            ParametricLayout layout;
            const bool found = Panel::findParametricLayout(key, layout);
            return (!map || map->size() == 64) && (!found || layout.words[3] == 4);
        });
    EXPECT_EQ(failuresOnThreads(checks), 0);
    Panel::clearLayouts();
}

TEST(PanelCacheThreadTest, ChromaticityCachesOfOneSharedRecord)
{
    const Chromaticities gamut;
    const Chromaticities reference;
    const Matrix3 expected = reference.rgbToXyzMatrix();
    const QPointF expectedWhite = reference.whitePointInside();
    std::vector<std::function<bool()>> checks;
    for (int index = 0; index < CacheThreadCount; ++index)
        checks.push_back(
            [&] { return gamut.rgbToXyzMatrix() == expected && gamut.whitePointInside() == expectedWhite; });
    checks.push_back([&] {
        const Chromaticities copy(gamut);
        return copy.rgbToXyzMatrix() == expected;
    });
    EXPECT_EQ(failuresOnThreads(checks), 0);
}

} // namespace
