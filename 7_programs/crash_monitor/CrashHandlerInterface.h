#pragma once
// What both crash programs do with a crashed or ended application: send the report, save it at a
// chosen path, save it on the unit, restart, shut down, or leave. Each answers whether it did it.
// Main thread.

class CrashHandlerInterface
{
public:
    virtual ~CrashHandlerInterface() = default;

    virtual bool doSend() = 0;
    virtual bool doSave() = 0;
    virtual bool doAutoSave() = 0;
    virtual bool doRestart() = 0;
    virtual bool doShutdown() = 0;
    virtual bool doExit() = 0;
};
