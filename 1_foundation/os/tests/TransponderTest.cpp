/*
 * Tests a list that hands signals to the transponders attached to it, above all when the list
 * changes during a delivery. notify calls receive on the notifying thread, walks the transponders
 * in address order and holds a lock that the same thread may take again, so a receiver can detach,
 * destroy others or notify from inside its callback. The list is declared before the transponders
 * in these tests and so outlives them, as they detach from it when destroyed.
 */
#include "os/threads/Transponder.h"
#include "os/threads/Thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct TextSignal : Transponder::Signal
{
    std::string text;
    explicit TextSignal(std::string t) : text(std::move(t)) { }
};

// Keeps the texts it receives and then runs an optional callback, through which a test makes a
// receiver act in the middle of a delivery.
struct Recording : Transponder
{
    std::vector<std::string> received;
    std::function<void(Recording &, const TextSignal &)> onReceive;

    void receive(const Signal &signal) override
    {
        // The pointer form of dynamic_cast gives null for other kinds of signal, which are passed
        // over.
        if (auto *text = dynamic_cast<const TextSignal *>(&signal)) {
            // Recorded before the callback runs, so a delivery still counts when the callback
            // detaches the receiver or throws.
            received.push_back(text->text);
            if (onReceive)
                onReceive(*this, *text);
        }
    }
};

// Leaves receive as the base class has it, so a signal reaches it without effect.
struct Silent : Transponder
{ };

TEST(TransponderListTest, EmptyListDeliversNothing)
{
    TransponderList list;
    list.notify(TextSignal("x"));
    EXPECT_EQ(list.size(), 0u);
}

TEST(TransponderListTest, DeliversToEveryAttachedTransponder)
{
    TransponderList list;
    Recording a, b;
    Silent silent;
    a.attach(list);
    b.attach(list);
    silent.attach(list);
    EXPECT_EQ(list.size(), 3u);
    list.notify(TextSignal("one"));
    EXPECT_EQ(a.received, std::vector<std::string>{"one"});
    EXPECT_EQ(b.received, std::vector<std::string>{"one"});
    a.detach();
    b.detach();
    silent.detach();
}

TEST(TransponderListTest, AttachTwiceKeepsOneEntryDetachTwiceIsHarmless)
{
    TransponderList list;
    Recording a;
    a.attach(list);
    // Adds the same pointer directly, past attach; the list must still hold it once, or the single
    // detach below would leave an entry behind.
    list.add(&a);
    EXPECT_EQ(list.size(), 1u);
    a.detach();
    a.detach();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(a.list(), nullptr);
}

TEST(TransponderListTest, DestroyedTransponderDetaches)
{
    TransponderList list;
    {
        Recording a;
        a.attach(list);
    }
    EXPECT_EQ(list.size(), 0u);
}

TEST(TransponderListTest, ReceiverMayDetachItselfDuringDelivery)
{
    TransponderList list;
    Recording t[3];
    for (Recording &r : t)
        r.attach(list);
    // The transponder leaves while the walk stands on it. Signal "a" must still reach all three,
    // while "b" reaches only the two that remain.
    t[1].onReceive = [](Recording &self, const TextSignal &) { self.detach(); };
    list.notify(TextSignal("a"));
    for (Recording &r : t)
        EXPECT_EQ(r.received.size(), 1u);
    EXPECT_FALSE(list.contains(&t[1]));
    list.notify(TextSignal("b"));
    EXPECT_EQ(t[1].received.size(), 1u);
    EXPECT_EQ(t[0].received.size(), 2u);
    t[0].detach();
    t[2].detach();
}

TEST(TransponderListTest, ReceiverMayDetachTheNextTransponder)
{
    // Whichever transponder comes first in address order detaches every other one; none of the
    // detached ones may be called afterwards, and the walk must not touch them.
    TransponderList list;
    std::vector<std::unique_ptr<Recording>> all;
    for (int i = 0; i < 8; ++i) {
        all.push_back(std::make_unique<Recording>());
        all.back()->attach(list);
    }
    // Shared by the callbacks through the reference capture, so only the first one called does the
    // removing.
    bool first = true;
    for (auto &r : all) {
        r->onReceive = [&](Recording &self, const TextSignal &) {
            if (!first)
                return;
            first = false;
            for (auto &other : all) {
                // The running receiver spares itself, since its own callback is still executing.
                // Resetting the others destroys them, and their destructors detach them in
                // mid-walk.
                if (other.get() != &self)
                    other.reset();
            }
        };
    }
    list.notify(TextSignal("x"));
    EXPECT_EQ(list.size(), 1u);
    for (auto &r : all) {
        if (r)
            r->detach();
    }
}

TEST(TransponderListTest, NestedNotifyReachesEveryoneBeforeTheOuterWalkContinues)
{
    TransponderList list;
    Recording t[3];
    for (Recording &r : t)
        r.attach(list);
    // The first receiver in address order raises the nested signal.
    Recording *lowest = &t[0];
    for (Recording &r : t)
        lowest = std::min(lowest, &r);
    lowest->onReceive = [&list](Recording &, const TextSignal &s) {
        // Only the outer text raises a nested signal; without this test the inner delivery would
        // call back here without end.
        if (s.text == "outer")
            list.notify(TextSignal("inner"));
    };
    list.notify(TextSignal("outer"));
    for (Recording &r : t) {
        // The lowest receiver has "outer" first and raises "inner" from there. The nested walk
        // reaches the other two before the outer one does, so they see "inner" first.
        const std::vector<std::string> expected =
            &r == lowest ? std::vector<std::string>{"outer", "inner"} : std::vector<std::string>{"inner", "outer"};
        EXPECT_EQ(r.received, expected);
        r.detach();
    }
}

TEST(TransponderListTest, ThrowingReceiverStopsDeliveryAndReleasesTheLock)
{
    TransponderList list;
    Recording t[2];
    for (Recording &r : t) {
        r.attach(list);
        r.onReceive = [](Recording &, const TextSignal &) { throw std::runtime_error("receiver failed"); };
    }
    EXPECT_THROW(list.notify(TextSignal("x")), std::runtime_error);
    // The text is stored before the throw and the exception ends the walk, so exactly one of the
    // two has received it.
    EXPECT_EQ(t[0].received.size() + t[1].received.size(), 1u);

    // Another thread can take the lock afterwards.
    struct Adder
    {
        explicit Adder(TransponderList *l) : list(l) { }
        TransponderList *list;
        Silent silent;
        Thread thread;
        static void run(void *self)
        {
            auto *a = static_cast<Adder *>(self);
            a->silent.attach(*a->list);
            a->silent.detach();
        }
    } adder(&list);
    // It has to be a second thread, because the lock lets its owner in again and a leftover lock
    // would go unnoticed here. If it were still held, attach would block and the join would never
    // return.
    adder.thread.start(Adder::run, &adder, "adder", 0);
    adder.thread.join();
    for (Recording &r : t)
        r.detach();
}

TEST(TransponderListTest, ConcurrentAttachAndNotify)
{
    TransponderList list;
    Recording watcher;
    watcher.attach(list);
    struct Churn
    {
        explicit Churn(TransponderList *l) : list(l) { }
        TransponderList *list;
        Thread thread;
        static void run(void *self)
        {
            auto *c = static_cast<Churn *>(self);
            for (int i = 0; i < 500; ++i) {
                Silent s;
                s.attach(*c->list);
                s.detach(); // before destruction starts: a delivery may be under way
            }
        }
    } churn(&list);
    churn.thread.start(Churn::run, &churn, "churn", 0);
    for (int i = 0; i < 500; ++i)
        list.notify(TextSignal("n"));
    churn.thread.join();
    // The watcher stays attached throughout, so the coming and going of other entries must cost it
    // none of the 500 signals. Its vector is touched by this thread alone, which is the one that
    // notifies.
    EXPECT_EQ(watcher.received.size(), 500u);
    watcher.detach();
}

} // namespace
