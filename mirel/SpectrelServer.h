#pragma once
// The calibration server.
// Stand-in until the class itself is built: the constructor and the calls that the engine record and its tool set
// make, doing nothing. Main thread.

#include <QObject>
#include <QTimer>

class SpectrelServer : public QObject
{
public:
    explicit SpectrelServer(QObject *parent = nullptr) : QObject(parent)
    {
        m_refreshTimer.setSingleShot(true);
        m_refreshTimer.setInterval(1000);
    }
    ~SpectrelServer() override = default;

    // The single-shot gamut refresh timer (1000 ms).
    QTimer &refreshTimer() { return m_refreshTimer; }
    virtual void stopRefreshTimer() { m_refreshTimer.stop(); }

private:
    QTimer m_refreshTimer;
};
