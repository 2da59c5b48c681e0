#pragma once
// The panels' on-screen display controller.
// Stand-in until the on-screen display controller lands: the constructor and the calls that the engine record and its
// tool set make, doing nothing. Main thread.

#include <QObject>

class PanelOsdController : public QObject
{
public:
    explicit PanelOsdController(QObject *parent = nullptr) : QObject(parent) { }
    ~PanelOsdController() override = default;
};
