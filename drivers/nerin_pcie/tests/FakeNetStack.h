#pragma once
// The network stack under the panel-network device in the user-space build: the one registered
// device, the frames it passed up, the soft interrupts (tasklets) and the delayed work that a
// test runs when it chooses, and transmission of a frame (linear, or with a fragment) through the
// device's operations. Socket buffers and the device are held objects of the simulated kernel, so
// a leak or a double free shows there.

#include "FakeKernel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fake {

class NetStack
{
public:
    static NetStack &get();
    void reset();

    net_device *device() const { return device_; }
    // What the device passed up with netif_rx, whole frames.
    std::vector<std::vector<uint8_t>> received;
    // Calls of the stack in order: "stop queue", "wake queue", "tasklet kill", "synchronize irq".
    std::vector<std::string> events;
    int registerResult = 0; // what the next register_netdev returns
    int failAllocations = 0; // socket buffer allocations that fail from now on

    int open();
    int stop();
    // Hands a frame to the device's transmit; linearBytes below its size puts the rest in a
    // fragment.
    netdev_tx_t transmit(const std::vector<uint8_t> &frame, size_t linearBytes = SIZE_MAX);
    bool queueStopped() const { return device_ && device_->fake_queue_stopped; }
    // Runs every scheduled tasklet (and those they schedule) and returns how many ran.
    int runSoftInterrupts();
    // Runs the delayed work that is pending, once each.
    int runDelayedWork();
    bool workPending() const;

    // The stack's side of the calls.
    void registered(net_device *dev) { device_ = dev; }
    void unregistered() { device_ = nullptr; }
    void schedule(tasklet_struct *t);
    void kill(tasklet_struct *t);
    void scheduleWork(delayed_work *work);
    void cancelWork(delayed_work *work);

private:
    NetStack() = default;
    net_device *device_ = nullptr;
    std::vector<tasklet_struct *> scheduled_;
    std::vector<delayed_work *> work_;
};

} // namespace fake
