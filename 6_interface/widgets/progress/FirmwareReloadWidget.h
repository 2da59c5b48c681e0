#pragma once
// The page that covers the interface while the unit reloads its processor firmware. The reload
// holds the main thread and reports to this page, so after every report the page has the pending
// events processed (paints, timers, posted events) except user input and socket notifications,
// and the screen stays current. User input posted to the event queue is not covered by that
// exclusion in Qt, so the page holds any that would be delivered during a report and posts it
// again, in its order, once the outermost report returns; ready sockets that Qt's GLib dispatcher
// would still hand out wait for the event loop as well. Nothing cancels a reload: the Cancel
// button is hidden. Main thread.

#include "widgets/progress/ZentavoProgressWidget.h"

class FirmwareReloadWidget : public ZentavoProgressWidget
{
public:
    explicit FirmwareReloadWidget(QWidget *parent = nullptr);

    void setProgress(quint64 done, quint64 total) override;
    void setText(const QString &text) override;
};
