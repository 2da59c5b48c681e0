#include "widgets/notifications/NotificationToolBar.h"

#include "appengine/notifications/NotificationTicker.h"
#include "widgets/notifications/NotificationWidget.h"
#include "zentavo_objects/IconFiles.h"

#include <QHBoxLayout>

NotificationToolBar::NotificationToolBar(QWidget *parent, WaitClock &clock)
    : QWidget(parent),
      m_tickerWidget(new NotificationTickerWidget(this, clock)),
      m_ticker(new NotificationTicker(m_tickerWidget))
{
    setObjectName(QStringLiteral("notificationToolBar"));
    m_tickerWidget->setObjectName(QStringLiteral("notificationTicker"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tickerWidget, 1);
    const int horizontal = int(dpiScaled(5));
    const int vertical = int(dpiScaled(3));
    m_tickerWidget->setContentsMargins(horizontal, vertical, horizontal, vertical);
    m_tickerWidget->setMinimumHeight(int(dpiScaled(22)) + 2 * vertical);
    m_tickerWidget->setTicker(m_ticker);
}

NotificationToolBar::~NotificationToolBar() = default;
