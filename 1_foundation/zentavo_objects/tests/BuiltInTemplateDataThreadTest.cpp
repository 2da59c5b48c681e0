#include "zentavo_objects/BuiltInTemplateData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The distribution unit's set is built on its first request; two threads asking at once must get
// the one set, built once.
TEST(BuiltInTemplateDataThreadTest, ConcurrentFirstRequestsBuildTheClassThreeSetOnce)
{
    std::atomic<int> ready{0};
    const std::vector<Parameter> *seen[2] = {nullptr, nullptr};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < 2) { }
            seen[i] = &builtInParameters(3);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0]->size(), 31u);
}

// The per-module list is filled while another thread may already read it.
TEST(BuiltInTemplateDataThreadTest, LdmTemplatesMayBeAddedWhileRead)
{
    std::thread adder([] {
        for (quint16 i = 0; i < 50; ++i)
            addLdmParameterTemplate(Parameter::define(PID(600 + i, 0), 2, Parameter::Access::ReadWrite,
                                                      Parameter::Type::ByteArray, Parameter::Unit::Dimensionless, 8,
                                                      Parameter::Scope::All));
    });
    size_t last = 0;
    for (int i = 0; i < 50; ++i) {
        const size_t size = ldmParameters(1, 1).size();
        EXPECT_GE(size, last);
        last = size;
    }
    adder.join();
    EXPECT_GE(ldmParameters(1, 1).size(), 4u + 50u);
}

} // namespace
