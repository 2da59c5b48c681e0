#pragma once
// Reads a child's answers line by line. A line can reach the pipe in pieces (an unbuffered Python
// writes the text and its line feed apart), so a read waits for its end rather than for data.

#include <QByteArray>
#include <QElapsedTimer>
#include <QIODevice>

namespace testing_support {

// The device's next whole line without its line feed, or nothing within the time.
inline QByteArray readWholeLine(QIODevice &device, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!device.canReadLine()) {
        const qint64 left = timeoutMs - waited.elapsed();
        if (left <= 0 || !device.waitForReadyRead(int(left)))
            return {};
    }
    return device.readLine().trimmed();
}

} // namespace testing_support
