// The name tables built on first use, reached by several threads at once. Each test runs in a
// process of its own under ctest, so its threads race to the very first use.

#include "zentavo_objects/LedDriverNames.h"
#include "zentavo_objects/LedDriverRules.h"
#include "zentavo_objects/ParameterStrings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int ThreadCount = 8;

// Runs the function on every thread, released together; counts the calls that returned false.
int failuresOnAllThreads(const std::function<bool()> &check)
{
    std::atomic<bool> go{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int index = 0; index < ThreadCount; ++index)
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            if (!check())
                ++failures;
        });
    go = true;
    for (std::thread &thread : threads)
        thread.join();
    return failures.load();
}

TEST(NameTablesThreadTest, FirstLedDriverLookupsFillTheTableOnce)
{
    EXPECT_EQ(failuresOnAllThreads([] {
                  return keyName(LedDriverType::MBI5153) == QLatin1String("MBI5153") &&
                      fromKeyName<LedDriverType>(QStringLiteral("ICND1065S")) == LedDriverType::ICND1065S;
              }),
              0);
    fillLedDriverTable();
    EXPECT_EQ(vocabularyTable<LedDriverType>().size(), 59u);
}

TEST(NameTablesThreadTest, FirstParameterNameLookupsBuildTheTableOnce)
{
    EXPECT_EQ(failuresOnAllThreads([] {
                  const ParameterStrings::Name name = ParameterStrings::name(PID(41739, 34), false);
                  return name.found && name.text == QLatin1String("Config Reg 1315");
              }),
              0);
}

TEST(NameTablesThreadTest, FirstColourOrderSetsAndTablesAreBuiltOnce)
{
    EXPECT_EQ(failuresOnAllThreads([] {
                  return singleIcOrders().size() == 6 && multiIcOrders(true).size() == 30 &&
                      multiIcOrders(false).size() == 6 &&
                      keyName(ColourOrder::SingleColour) == QLatin1String("Single Colour");
              }),
              0);
}

} // namespace
