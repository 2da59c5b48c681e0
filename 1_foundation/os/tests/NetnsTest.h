#pragma once
// The fixture of the tests that run on a network sandbox: a fresh sandbox per test whose peer end
// holds 10.77.0.1/24, and a temporary folder for the servers' files. Without what a sandbox needs
// (root, iproute2) the test is skipped with the reason.

#include "NetworkSandbox.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class NetnsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString reason = NetworkSandbox::unavailableReason();
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        sandbox = std::make_unique<NetworkSandbox>();
        ASSERT_TRUE(sandbox->error().isEmpty()) << sandbox->error().toStdString();
        ASSERT_TRUE(directory.isValid());
        peer({"addr", "add", "10.77.0.1/24", "dev", sandbox->peerInterface()});
    }

    // ip(8) in the peer's namespace; the test fails when it does.
    void peer(const QStringList &ipArguments)
    {
        bool ok = false;
        sandbox->run("ip", QStringList{"-n", sandbox->peerNamespace()} + ipArguments, &ok);
        ASSERT_TRUE(ok) << ipArguments.join(' ').toStdString();
    }
    void peerLink(bool up) { peer({"link", "set", sandbox->peerInterface(), up ? "up" : "down"}); }

    std::unique_ptr<NetworkSandbox> sandbox;
    QTemporaryDir directory;
};
