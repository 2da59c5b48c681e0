#include "hardware/CeaExtensionBlock.h"
#include "hardware/CeaVicTimings.h"
#include "hardware/Edid.h"
#include "hardware/EdidBaseBlock.h"
#include "hardware/EdidBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

QByteArray buildEdid(const EdidBuilder &request)
{
    EdidBaseBlock base;
    base.setDefaults();
    CeaExtensionBlock extension;
    if (!request.build(base, extension))
        return QByteArray();
    return edidBytes(base, extension);
}

// The main thread and the EDID worker may both build their first EDID at once; the CTA-861 timing
// table is built then. Each test runs in a process of its own, so this is the table's first use.
TEST(EdidThreads, TwoFirstBuildsAtOnceGiveTheSameEdid)
{
    EdidBuilder request;
    request.monitorName = QStringLiteral("Corvane");
    request.flags = EdidBuilder::VideoCapabilityBlock;
    for (float rate : {24.0f, 25.0f, 30.0f, 50.0f, 60.0f}) {
        request.timings.insert(EdidTiming{3840, 2160, rate, false});
        request.timings.insert(EdidTiming{1920, 1080, rate, false});
    }

    std::atomic<int> ready{0};
    QByteArray results[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i] = std::thread([&, i] {
            ++ready;
            while (ready.load() < 2) { }
            results[i] = buildEdid(request);
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    EXPECT_EQ(ceaVicTimings().size(), 63u);
    ASSERT_EQ(results[0].size(), 256);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_TRUE(isValidEdid(results[0]));
}

} // namespace
