#include "widgets/pages/ShutdownWidget.h"

#include "hardware/BoardServices.h"
#include "widgets/base/StyledFrame.h"
#include "zentavo_objects/IconFiles.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

ShutdownWidget::ShutdownWidget(QWidget *parent, std::function<bool()> reboot)
    : QWidget(parent), m_renderLabel(new QLabel(this)), m_rebootButton(new QToolButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_renderLabel, 0, Qt::AlignCenter);
    layout->addWidget(new StyledFrame(QFrame::HLine));
    auto *message = new QLabel(tr("It is now safe to switch off the processor"), this);
    message->setAlignment(Qt::AlignHCenter);
    QFont font = message->font();
    font.setPointSize(18);
    message->setFont(font);
    layout->addWidget(message);
    m_rebootButton->setText(tr("Reboot"));
    m_rebootButton->setToolTip(tr("Reboot the processor"));
    m_rebootButton->setIcon(iconFromFiles({QStringLiteral(":/icons/restart_32x32.png")}));
    const int iconSize = int(dpiScaled(32));
    m_rebootButton->setIconSize(QSize(iconSize, iconSize));
    m_rebootButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_rebootButton->setAutoRaise(true);
    m_rebootButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_rebootButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    if (!reboot)
        reboot = [] { return Hardware::reboot(); };
    connect(m_rebootButton, &QToolButton::clicked, this, [reboot] { reboot(); });
}

QString ShutdownWidget::renderPath(int type)
{
    switch (type) {
    case 0:
    case 1:
        return QStringLiteral(":/renders/Casko_640x180.png");
    case 3:
        return QStringLiteral(":/renders/Dunlo_640x180.png");
    case 4:
        return QStringLiteral(":/renders/Ferro_640x180.png");
    case 7:
        return QStringLiteral(":/renders/Varro_640x180.png");
    case 9:
        return QStringLiteral(":/renders/Orlen_640x180.png");
    default:
        return QString();
    }
}

void ShutdownWidget::setProcessorType(int type)
{
    const QString path = renderPath(type);
    // On a dense screen the double-size picture, shown at its pixel size as every length here is.
    m_renderLabel->setPixmap(path.isEmpty() ? QPixmap() : filePixmap(path));
}
