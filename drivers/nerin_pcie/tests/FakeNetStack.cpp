/*
 * Implements the kernel's network, tasklet, delayed-work and spinlock calls for a driver built in
 * user space. The C functions at the end are what the driver links against; those with state to
 * keep pass it to the one NetStack, and tests drive the same object from the other side. Tasklets
 * and work are only queued when scheduled and run when a test asks, or in tasklet_kill, so the
 * test decides the interleaving. Buffers and devices are acquired and released by name in the
 * simulated kernel, and breaches of the calls' rules are reported there as faults.
 */
#include "FakeNetStack.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The address is part of the name, so a release matches exactly the buffer that was acquired.
std::string pointerName(const char *kind, const void *pointer)
{
    char text[48];
    std::snprintf(text, sizeof text, "%s %p", kind, pointer);
    return text;
}

} // namespace

namespace fake {

NetStack &NetStack::get()
{
    static NetStack stack;
    return stack;
}

// Only forgets its pointers: it frees nothing and does not touch the flags inside queued tasklets
// or work.
void NetStack::reset()
{
    received.clear();
    events.clear();
    registerResult = 0;
    failAllocations = 0;
    device_ = nullptr;
    scheduled_.clear();
    work_.clear();
}

int NetStack::open()
{
    if (!device_ || device_->fake_up)
        return -EINVAL;
    const int result = device_->netdev_ops->ndo_open(device_);
    // The device counts as up only when its open succeeded, so a failed open can be tried again.
    device_->fake_up = result == 0;
    return result;
}

int NetStack::stop()
{
    if (!device_ || !device_->fake_up)
        return -EINVAL;
    device_->fake_up = 0;
    return device_->netdev_ops->ndo_stop(device_);
}

netdev_tx_t NetStack::transmit(const std::vector<uint8_t> &frame, size_t linearBytes)
{
    auto *skb = static_cast<sk_buff *>(std::calloc(1, sizeof(sk_buff)));
    Kernel::get().acquire(pointerName("skb", skb));
    // A 100-byte frame with linearBytes 40 gives 40 bytes in data, 60 in the fragment, len 100 and
    // data_len 60. The default leaves the whole frame linear.
    const size_t linear = std::min(linearBytes, frame.size());
    skb->data = static_cast<unsigned char *>(std::malloc(linear + 1));
    std::memcpy(skb->data, frame.data(), linear);
    if (linear < frame.size()) {
        skb->fake_fragment = static_cast<unsigned char *>(std::malloc(frame.size() - linear));
        std::memcpy(skb->fake_fragment, frame.data() + linear, frame.size() - linear);
    }
    skb->len = unsigned(frame.size());
    skb->data_len = unsigned(frame.size() - linear);
    skb->dev = device_;
    // The buffer now belongs to the driver, which has to free it; until then the kernel lists it
    // as held.
    return device_->netdev_ops->ndo_start_xmit(skb, device_);
}

int NetStack::runSoftInterrupts()
{
    int ran = 0;
    while (!scheduled_.empty()) {
        tasklet_struct *t = scheduled_.front();
        // Dequeued and unflagged before the callback, so a tasklet can schedule itself again; the
        // loop then runs it in the same call.
        scheduled_.erase(scheduled_.begin());
        t->fake_scheduled = 0;
        t->callback(t);
        ran++;
    }
    return ran;
}

int NetStack::runDelayedWork()
{
    std::vector<delayed_work *> due;
    // The swap puts work that rearms itself into the emptied list, so it waits for the next call.
    // The requested delay plays no part here.
    due.swap(work_);
    for (delayed_work *work : due) {
        work->fake_pending = 0;
        work->work.func(&work->work);
    }
    return int(due.size());
}

bool NetStack::workPending() const
{
    return !work_.empty();
}

void NetStack::schedule(tasklet_struct *t)
{
    if (t->fake_scheduled)
        return;
    t->fake_scheduled = 1;
    scheduled_.push_back(t);
}

void NetStack::kill(tasklet_struct *t)
{
    // The kernel waits until a scheduled tasklet has run.
    if (t->fake_scheduled) {
        // Taken off the queue and run on the spot, so the callback has finished before the kill is
        // recorded.
        scheduled_.erase(std::remove(scheduled_.begin(), scheduled_.end(), t), scheduled_.end());
        t->fake_scheduled = 0;
        t->callback(t);
    }
    events.push_back("tasklet kill");
}

void NetStack::scheduleWork(delayed_work *work)
{
    if (work->fake_pending)
        return;
    work->fake_pending = 1;
    work_.push_back(work);
}

// Drops the work without running it, and records the event even when nothing was pending.
void NetStack::cancelWork(delayed_work *work)
{
    work_.erase(std::remove(work_.begin(), work_.end(), work), work_.end());
    work->fake_pending = 0;
    events.push_back("cancel work");
}

} // namespace fake

using fake::Kernel;
using fake::NetStack;

extern "C" {

void synchronize_irq(unsigned int irq)
{
    // The event carries the interrupt's index from kFirstIrq, so kFirstIrq + 2 is recorded as
    // "synchronize irq 2".
    NetStack::get().events.push_back("synchronize irq " + std::to_string(irq - Kernel::kFirstIrq));
}

void spin_lock(spinlock_t *lock)
{
    if (lock->fake_held)
        Kernel::get().fault("spinlock taken twice (a deadlock)");
    lock->fake_held = 1;
}

void spin_unlock(spinlock_t *lock)
{
    if (!lock->fake_held)
        Kernel::get().fault("spinlock released that is not held");
    lock->fake_held = 0;
}

void tasklet_schedule(struct tasklet_struct *t)
{
    NetStack::get().schedule(t);
}

void tasklet_kill(struct tasklet_struct *t)
{
    NetStack::get().kill(t);
}

bool schedule_delayed_work(struct delayed_work *dw, unsigned long delay)
{
    dw->fake_delay = delay;
    // Read before scheduleWork sets the flag: the result is true only when this call queued the
    // work.
    const bool queued = !dw->fake_pending;
    NetStack::get().scheduleWork(dw);
    return queued;
}

bool cancel_delayed_work_sync(struct delayed_work *dw)
{
    const bool pending = dw->fake_pending != 0;
    NetStack::get().cancelWork(dw);
    return pending;
}

struct net_device *alloc_netdev(int sizeof_priv, const char *name, unsigned char, void (*setup)(struct net_device *))
{
    auto *dev = static_cast<net_device *>(std::calloc(1, sizeof(net_device)));
    dev->fake_priv = std::calloc(1, size_t(sizeof_priv));
    // The name is a format that gets unit number 0, so a name ending in "%d" ends in "0".
    std::snprintf(dev->name, sizeof dev->name, name, 0);
    Kernel::get().acquire("netdev");
    setup(dev);
    return dev;
}

void free_netdev(struct net_device *dev)
{
    // When the device is not held, nothing is freed or even read, so a second free does not touch
    // released memory.
    if (!Kernel::get().release("netdev"))
        return;
    if (dev->fake_up)
        Kernel::get().fault("netdev freed while open");
    std::free(dev->fake_priv);
    std::free(dev);
}

int register_netdev(struct net_device *dev)
{
    // A failed registration leaves no device and no held object. The result stays in force until
    // the test changes it or resets the stack.
    if (const int result = NetStack::get().registerResult)
        return result;
    Kernel::get().acquire("netdev registration");
    NetStack::get().registered(dev);
    return 0;
}

void unregister_netdev(struct net_device *dev)
{
    // Has to come before unregistered(), because stop() finds the device through the pointer that
    // unregistered() clears.
    if (dev->fake_up)
        NetStack::get().stop();
    NetStack::get().unregistered();
    Kernel::get().release("netdev registration");
}

void ether_setup(struct net_device *dev)
{
    dev->flags = 0;
}

void netif_start_queue(struct net_device *dev)
{
    dev->fake_queue_stopped = 0;
}

void netif_stop_queue(struct net_device *dev)
{
    dev->fake_queue_stopped = 1;
    NetStack::get().events.push_back("stop queue");
}

void netif_wake_queue(struct net_device *dev)
{
    dev->fake_queue_stopped = 0;
    NetStack::get().events.push_back("wake queue");
}

struct sk_buff *netdev_alloc_skb(struct net_device *dev, unsigned int length)
{
    if (NetStack::get().failAllocations > 0) {
        NetStack::get().failAllocations--;
        return nullptr;
    }
    auto *skb = static_cast<sk_buff *>(std::calloc(1, sizeof(sk_buff)));
    skb->data = static_cast<unsigned char *>(std::malloc(length + 1));
    skb->dev = dev;
    skb->fake_fragment = nullptr;
    skb->data_len = length; // room left, until skb_put_data fills it
    Kernel::get().acquire(pointerName("skb", skb));
    return skb;
}

void *skb_put_data(struct sk_buff *skb, const void *data, unsigned int len)
{
    // In a buffer with room for 100 bytes, putting 60 leaves len 60 and room 40; another 50 would
    // then be a fault and copy nothing.
    if (len > skb->data_len) {
        Kernel::get().fault("skb_put_data beyond the allocated length");
        return skb->data;
    }
    void *at = skb->data + skb->len;
    std::memcpy(at, data, len);
    skb->len += len;
    skb->data_len -= len;
    return at;
}

__be16 eth_type_trans(struct sk_buff *skb, struct net_device *)
{
    if (skb->len < 14) {
        Kernel::get().fault("eth_type_trans of a frame shorter than its header");
        return 0;
    }
    // Builds the value with the first wire byte lowest, so on a little-endian machine it has
    // network order in memory: bytes 08 00 give 0x0008. The data pointer does not move past the
    // header, so netif_rx still records whole frames.
    return __be16(skb->data[12] | skb->data[13] << 8);
}

void dev_kfree_skb_any(struct sk_buff *skb)
{
    if (!skb || !Kernel::get().release(pointerName("skb", skb)))
        return;
    std::free(skb->data);
    std::free(skb->fake_fragment);
    std::free(skb);
}

int netif_rx(struct sk_buff *skb)
{
    // Copied first, because the call takes over the buffer and frees it.
    NetStack::get().received.emplace_back(skb->data, skb->data + skb->len);
    dev_kfree_skb_any(skb);
    return 0;
}

int skb_copy_bits(const struct sk_buff *skb, int offset, void *to, int len)
{
    // Both values are non-negative ints by the time they are added, so the unsigned sum cannot
    // wrap.
    if (offset < 0 || len < 0 || unsigned(offset) + unsigned(len) > skb->len)
        return -EFAULT;
    const unsigned linear = skb->len - skb->data_len;
    auto *out = static_cast<unsigned char *>(to);
    for (int i = 0; i < len; i++) {
        const unsigned at = unsigned(offset + i);
        // With 40 linear bytes, offset 39 is the last byte of data and offset 40 the first of the
        // fragment.
        out[i] = at < linear ? skb->data[at] : skb->fake_fragment[at - linear];
    }
    return 0;
}

// With 40 linear bytes, offset 14 and length 20 give a pointer into data, while offset 30 and
// length 20 cross into the fragment and are copied to buffer. A range beyond the frame gives null.
void *skb_header_pointer(const struct sk_buff *skb, int offset, int len, void *buffer)
{
    const unsigned linear = skb->len - skb->data_len;
    if (offset >= 0 && len >= 0 && unsigned(offset) + unsigned(len) <= linear)
        return skb->data + offset;
    return skb_copy_bits(skb, offset, buffer, len) == 0 ? buffer : nullptr;
}

int net_ratelimit(void)
{
    return 1;
}

} // extern "C"
