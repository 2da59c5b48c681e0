#pragma once
// The events that other threads and the launch post to the application object. Each type is
// registered once, on first use.

#include <QEvent>

#include <QtGlobal>

#include <functional>
#include <future>
#include <set>

// Runs a callable on the main thread. The poster may hand a promise and wait on its future: the
// promise is fulfilled after the callable has run, and it is failed (broken_promise) when the
// event is destroyed without having run, as when the event queue is discarded at shutdown, so
// that no waiting thread waits for ever. The poster owns the promise and hands it to one event
// only; the promise must outlive the event.
class RunOnMainEvent : public QEvent
{
public:
    explicit RunOnMainEvent(std::function<void()> callable, std::promise<void> *promise = nullptr);
    ~RunOnMainEvent() override;
    RunOnMainEvent(const RunOnMainEvent &) = delete;
    RunOnMainEvent &operator=(const RunOnMainEvent &) = delete;

    static QEvent::Type eventType();

    // Calls the callable, then fulfils the promise; an exception of the callable fails the promise
    // with it (and goes no further). A second call does nothing.
    void run();

private:
    std::function<void()> m_callable;
    std::promise<void> *m_promise;
    bool m_done = false;
};

// Posted once by the constructor of the processor-side application: the application object runs
// its launch when it receives it.
class ApplicationLaunchedEvent : public QEvent
{
public:
    ApplicationLaunchedEvent() : QEvent(eventType()) { }
    static QEvent::Type eventType();
};

// Posted by the configured-fixture handling with the fixtures whose connection changed: the
// application sends them the seam and module correction switches of the project's Mirel settings.
class FixtureConnectionEvent : public QEvent
{
public:
    explicit FixtureConnectionEvent(std::set<quint32> fixtureIds)
        : QEvent(eventType()), fixtureIds(std::move(fixtureIds))
    { }
    static QEvent::Type eventType();

    const std::set<quint32> fixtureIds;
};
