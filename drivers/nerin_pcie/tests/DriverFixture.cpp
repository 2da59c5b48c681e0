#include "DriverFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <stdexcept>

// The simulated kernel keeps what the driver leaks on purpose (memory that an engine may still
// write) and reports it itself; the process's own leak report would repeat it.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

void DriverTest::SetUp()
{
    kernel.reset();
    ASSERT_EQ(kernel.loadModule(), 0);
}

void DriverTest::TearDown()
{
    files.clear();
    kernel.unloadModule();
    std::vector<std::string> held = kernel.held();
    held.erase(std::remove_if(held.begin(), held.end(),
                              [this](const std::string &object) {
                                  return std::any_of(
                                      allowedHeld.begin(), allowedHeld.end(),
                                      [&](const std::string &prefix) { return object.rfind(prefix, 0) == 0; });
                              }),
               held.end());
    EXPECT_THAT(held, ::testing::IsEmpty()) << "held after the module is unloaded";
    EXPECT_THAT(kernel.faults(), ::testing::IsEmpty());
}

int DriverTest::plugBoard(uint16_t device)
{
    fake::PciBoard board;
    board.device = device;
    return plugBoard(board);
}

int DriverTest::plugBoard(const fake::PciBoard &board)
{
    int result = kernel.plug(board);
    uint8_t *bar0 = kernel.bar(0);
    if (!bar0 || board.barLength[0] < 0x70100)
        return result;
    engines.push_back(std::make_unique<fake::FakeMsgdma>(bar0, kMainDispatcher, kMainPrefetcher, kMainVector));
    for (unsigned slot = 0; slot < 3; slot++) {
        engines.push_back(
            std::make_unique<fake::FakeMsgdma>(bar0, kPushDispatcher[slot], kPushPrefetcher[slot], kPushVector[slot]));
        engines.back()->streamInput = true;
    }
    if (kernel.bar(4) && board.barLength[4] >= kA2pOffset + 4096) {
        for (auto &engine : engines)
            engine->translateThrough(kernel.bar(4) + kA2pOffset, 512);
    }
    return result;
}

fake::OpenFile &DriverTest::open()
{
    std::unique_ptr<fake::OpenFile> file = kernel.open();
    if (!file)
        throw std::runtime_error("the driver created no device node");
    files.push_back(std::move(file));
    return *files.back();
}

std::set<std::string> diagnosticsRecords(const std::vector<std::string> &events)
{
    auto root = std::find(events.begin(), events.end(), "+debugfs nerin");
    if (root == events.end())
        return {};
    auto last = root;
    for (auto it = root; it != events.end(); ++it) {
        if (it->rfind("+debugfs ", 0) == 0)
            last = it;
    }
    std::set<std::string> records;
    for (auto it = root; it != last; ++it) {
        if (it->rfind("+memory ", 0) == 0)
            records.insert(it->substr(1));
    }
    return records;
}

::testing::AssertionResult recordsReleasedAfterTheTree(const std::vector<std::string> &events,
                                                       const std::set<std::string> &records)
{
    auto removed = std::find(events.begin(), events.end(), "-debugfs nerin");
    for (const std::string &record : records) {
        auto released = std::find(events.begin(), events.end(), "-" + record);
        if (released == events.end())
            return ::testing::AssertionFailure() << record << " is never released";
        if (released < removed)
            return ::testing::AssertionFailure() << record << " is released before the tree";
    }
    return ::testing::AssertionSuccess();
}
