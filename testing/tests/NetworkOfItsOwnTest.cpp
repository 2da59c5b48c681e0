// The network of a test program's own, made in a child process so that this one keeps its
// network: as root a namespace of its own with its loopback up, without root the machine's
// network and the reason, which the cases that need their own network skip with.

#include "testing/NetworkOfItsOwn.h"
#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

constexpr uid_t Nobody = 65534;

// The inode of the network namespace the calling thread is in.
ino_t networkNamespace()
{
    struct stat status
    { };
    return ::stat("/proc/thread-self/ns/net", &status) == 0 ? status.st_ino : 0;
}

// Whether a connection to a listener on 127.0.0.1 is made: the loopback interface is up.
bool loopbackConnects()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bool connected = listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::listen(listener, 1) == 0 && ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    connected = connected && client >= 0 &&
        ::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(client);
    ::close(listener);
    return connected;
}

struct Outcome
{
    bool entered = false;
    std::string whyNot;
    std::string without;
    bool ownNamespace = false;
    bool loopbackConnects = false;
};

// What a NetworkOfItsOwn made in a child process finds, the child running as the user given.
Outcome inChild(uid_t user)
{
    const ino_t before = networkNamespace();
    int results[2];
    EXPECT_EQ(::pipe(results), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(results[0]);
        if (::geteuid() != user &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0))
            ::_exit(2);
        const testing_support::NetworkOfItsOwn network;
        const std::string text = std::string(network.entered() ? "1" : "0") +
            (networkNamespace() != before ? "1" : "0") + (loopbackConnects() ? "1" : "0") + network.whyNot() + '\n' +
            testing_support::withoutNetworkOfItsOwn();
        (void)!::write(results[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(results[1]);
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = ::read(results[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    ::close(results[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    Outcome outcome;
    if (text.size() < 3)
        return outcome;
    outcome.entered = text[0] == '1';
    outcome.ownNamespace = text[1] == '1';
    outcome.loopbackConnects = text[2] == '1';
    const size_t lineEnd = text.find('\n');
    outcome.whyNot = text.substr(3, lineEnd - 3);
    outcome.without = lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1);
    return outcome;
}

TEST(NetworkOfItsOwn, AsRootTheProcessHasOneWithItsLoopbackUp)
{
    SKIP_UNLESS_ROOT("make a network namespace");
    const Outcome outcome = inChild(0);
    EXPECT_TRUE(outcome.entered) << outcome.whyNot;
    EXPECT_TRUE(outcome.ownNamespace);
    EXPECT_TRUE(outcome.loopbackConnects);
    EXPECT_EQ(outcome.whyNot, "");
    EXPECT_EQ(outcome.without, "");
}

// Without root (as nobody, where the test runs as root) the machine's network stays, and the cases
// that need their own network are told why.
TEST(NetworkOfItsOwn, WithoutRootTheMachinesNetworkStaysAndTheReasonIsGiven)
{
    const Outcome outcome = inChild(testing_support::isRoot() ? Nobody : ::geteuid());
    EXPECT_FALSE(outcome.entered);
    EXPECT_FALSE(outcome.ownNamespace);
    EXPECT_EQ(outcome.whyNot, "the process does not run as root");
    EXPECT_EQ(outcome.without, outcome.whyNot);
}

TEST(NetworkOfItsOwn, AProgramThatMakesNoneIsInNone)
{
    EXPECT_EQ(testing_support::withoutNetworkOfItsOwn(), "the program enters none");
}

} // namespace
