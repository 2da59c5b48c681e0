/*
 * Puts a heading and a button on a page and lets exec block its caller in a nested event loop. The
 * button's click, an empty platform configuration, destruction and, if so constructed, hiding all
 * lead to finish, which tells the loop to exit. Exec then carries on after its loop call, hides
 * the button and returns.
 */
#include "widgets/main_window/PlainWindowPage.h"

#include "vortan_core/Log.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PlainWindowPage::PlainWindowPage(const QString &heading, bool endsWhenHidden, QWidget *parent)
    : QWidget(parent),
      m_headingLabel(new QLabel(heading, this)),
      m_closeButton(new QPushButton(this)),
      m_endsWhenHidden(endsWhenHidden)
{
    m_headingLabel->setObjectName(QStringLiteral("pageHeading"));
    m_headingLabel->setProperty("label_style", 1);
    m_headingLabel->setAlignment(Qt::AlignCenter);
    m_closeButton->setObjectName(QStringLiteral("closePageButton"));
    m_closeButton->setText(QCoreApplication::translate("PlainWindowPage", "Close"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(m_headingLabel);
    layout->addWidget(m_closeButton, 0, Qt::AlignCenter);
    layout->addStretch(1);
    // Only a running page can be closed.
    m_closeButton->hide();
    connect(m_closeButton, &QPushButton::clicked, this, &PlainWindowPage::finish);
}

PlainWindowPage::~PlainWindowPage()
{
    finish();
}

void PlainWindowPage::setPlatformConfiguration(quint32, const BlankSlateWidget::Platform &platform)
{
    if (!platform.configuration)
        finish();
}

int PlainWindowPage::exec(int, bool)
{
    // One QEventLoop cannot be entered twice at once, so a call made from inside the running loop
    // leaves the first run untouched.
    if (m_loop.isRunning()) {
        logMessage(LogPriorities::Warning, "%s", "A page that already runs was run again");
        return 0;
    }
    m_closeButton->show();
    m_loop.exec();
    m_closeButton->hide();
    return 0;
}

void PlainWindowPage::finish()
{
    // Idle pages get here too, for example when hidden with no exec under way.
    if (m_loop.isRunning())
        m_loop.exit(0);
}

void PlainWindowPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_endsWhenHidden)
        finish();
}
