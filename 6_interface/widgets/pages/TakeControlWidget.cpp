#include "widgets/pages/TakeControlWidget.h"

#include "platform_definitions/PlatformDefinition.h"
#include "widgets/base/StyledFrame.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char *const takeControlContext = "TakeControlWidget";

struct TakeControlPicture
{
    int modelId;
    const char *model;
    const char *resource;
};

const TakeControlPicture takeControlPictures[] = {
    {0, "Casko", ":/renders/Casko_remote_1280x720.png"}, {1, "Dunlo", ":/renders/Dunlo_remote_1280x720.png"},
    {2, "Ferro", ":/renders/Ferro_remote_1280x720.png"}, {3, "Varro", ":/renders/Varro_remote_1280x720.png"},
    {6, "Orlen", ":/renders/Orlen_remote_1280x720.png"},
};

// A plain 1280 x 720 picture of a unit front with the model's name, for a model whose render is
// not among the resources.
QPixmap takeControlPlainPicture(const QString &model)
{
    QPixmap picture(1280, 720);
    picture.fill(QColor(30, 32, 36));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 124, 130), 6));
    painter.setBrush(QColor(52, 55, 60));
    painter.drawRoundedRect(QRectF(140, 250, 1000, 220), 18, 18);
    QFont font = painter.font();
    font.setPixelSize(96);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(220, 222, 226));
    painter.drawText(QRectF(140, 250, 1000, 220), Qt::AlignCenter, model);
    return picture;
}

} // namespace

TakeControlWidget::TakeControlWidget(QAction *takeControlAction, QWidget *parent)
    : QWidget(parent),
      m_action(takeControlAction),
      m_renderLabel(new QLabel(this)),
      m_messageLabel(new QLabel(this)),
      m_button(new QToolButton(this))
{
    m_renderLabel->setObjectName(QStringLiteral("renderLabel"));
    m_renderLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    QFont messageFont = font();
    messageFont.setPointSize(14);
    m_messageLabel->setFont(messageFont);
    m_messageLabel->setAlignment(Qt::AlignHCenter);
    m_button->setObjectName(QStringLiteral("takeControlButton"));
    const int iconSide = int(dpiScaled(32));
    m_button->setIconSize(QSize(iconSide, iconSide));
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    if (takeControlAction) {
        m_button->setDefaultAction(takeControlAction);
        connect(takeControlAction, &QAction::changed, this, &TakeControlWidget::updateMessage);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_renderLabel, 0, Qt::AlignCenter);
    layout->addWidget(new StyledFrame(QFrame::HLine));
    layout->addWidget(m_messageLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    updateMessage();
}

QPixmap TakeControlWidget::remotePicture(int modelId)
{
    for (const TakeControlPicture &entry : takeControlPictures) {
        if (entry.modelId != modelId)
            continue;
        QPixmap picture(QLatin1String(entry.resource));
        return picture.isNull() ? takeControlPlainPicture(QLatin1String(entry.model)) : picture;
    }
    return QPixmap();
}

void TakeControlWidget::setPlatformModel(int modelId)
{
    const QPixmap picture = remotePicture(modelId);
    if (picture.isNull()) {
        m_renderLabel->clear();
        return;
    }
    m_renderLabel->setPixmap(picture.scaledToWidth(int(dpiScaled(640)), Qt::FastTransformation));
}

void TakeControlWidget::setPlatformConfiguration(quint32, const BlankSlateWidget::Platform &platform)
{
    setPlatformModel(platform.definition ? int(platform.definition->platformType()) : -1);
}

void TakeControlWidget::updateMessage()
{
    const bool busy = m_action && !m_action->isEnabled();
    m_messageLabel->setText(busy ? QCoreApplication::translate(takeControlContext,
                                                               "This processor is being controlled remotely.\n"
                                                               "It is currently busy with a disk operation.")
                                 : QCoreApplication::translate(takeControlContext,
                                                               "This processor is being controlled remotely.\n"
                                                               "Do you want to take control from the remote user?"));
}
