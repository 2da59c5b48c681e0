#include "firmware/ProcessorFirmwareLibrary.h"

#include "PackageTestSupport.h"

#include "testing/Files.h"
#include "zentavo_session_data/StorageLocations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace firmware_testing;

// Indexing, an import and the reload may validate two packages of one name at once: each must
// unpack into a folder of its own, or one would read the other's manifest or lose it mid-read.
TEST(PackageValidationThreads, SameNamedPackagesValidateAtTheSameTime)
{
    UnitRoot root;
    ASSERT_TRUE(root.isValid());
    ScopedModel model(6);
    const QString first = root.path("/mnt/firmware/update.fw");
    const QString second = root.path("/media/usb/update.fw");
    ASSERT_TRUE(writePackage(first, entriesOfModel(6, "3.1.0"), QByteArray(VarroOrlenTag, 4)));
    ASSERT_TRUE(writePackage(second, entriesOfModel(6, "3.2.0"), QByteArray(VarroOrlenTag, 4)));

    constexpr int Rounds = 40;
    std::atomic<int> failures{0};
    std::atomic<bool> go{false};
    auto validate = [&](const QString &path, SoftwareVersion expected) {
        while (!go.load())
            std::this_thread::yield();
        for (int i = 0; i < Rounds; ++i) {
            SoftwareVersion version;
            QString error;
            if (!ProcessorFirmwareLibrary::validatePackage(QFileInfo(path), i % 2 == 0, &version, &error) ||
                version != expected)
                failures.fetch_add(1);
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(validate, first, SoftwareVersion(3, 1, 0));
    threads.emplace_back(validate, second, SoftwareVersion(3, 2, 0));
    threads.emplace_back(validate, first, SoftwareVersion(3, 1, 0));
    go.store(true);
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(testing_support::folderEntries(temporaryDirectory() + "/firmware_validate"), QStringList());
}

} // namespace
