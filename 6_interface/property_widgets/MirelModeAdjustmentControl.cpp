/*
 * Turns wheel movement into batched nudges for one adjustment type and shows that type's title,
 * key and held state. Steps from the wheel gather in a pending sum, which a single-shot timer
 * hands to the link. Notices from the link reach each control alike, so a control compares them
 * with its own type or asks the link about it.
 */
#include "property_widgets/MirelModeAdjustmentControl.h"

#include "property_widgets/MirelAdjustmentLink.h"
#include "widgets/editors/ThumbWheelWidget.h"

#include "mirel/MirelInterface.h"
#include "zentavo_objects/AdjustmentKeyTable.h"
#include "zentavo_objects/IconFiles.h"

#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Adjustment = Zentavo::MirelAdjustmentType;

// The title of a type; null for a value outside the types.
QString mirelControlTitle(int type)
{
    // White and master variants share a title with each other, as the heading over each row of
    // controls tells them apart.
    switch (Adjustment(type)) {
    case Adjustment::Hue:
        return MirelModeAdjustmentControl::tr("Hue");
    case Adjustment::Saturation:
        return MirelModeAdjustmentControl::tr("Saturation");
    case Adjustment::Luminance:
    case Adjustment::WhiteLuminance:
    case Adjustment::MasterLuminance:
    case Adjustment::SeamLuminance:
        return MirelModeAdjustmentControl::tr("Luminance");
    case Adjustment::WhiteRedGain:
    case Adjustment::MasterRedGain:
        return MirelModeAdjustmentControl::tr("Red Gain");
    case Adjustment::WhiteGreenGain:
    case Adjustment::MasterGreenGain:
        return MirelModeAdjustmentControl::tr("Green Gain");
    case Adjustment::WhiteBlueGain:
    case Adjustment::MasterBlueGain:
        return MirelModeAdjustmentControl::tr("Blue Gain");
    case Adjustment::SeamStartLuminance:
        return MirelModeAdjustmentControl::tr("Start Luminance");
    case Adjustment::SeamEndLuminance:
        return MirelModeAdjustmentControl::tr("End Luminance");
    }
    return QString();
}

void setupMirelControlLabel(QLabel *label)
{
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setWeight(75);
    label->setFont(font);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace

MirelModeAdjustmentControl::MirelModeAdjustmentControl(QWidget *parent)
    : TranslatableWidget(parent),
      m_titleLabel(new QLabel(this)),
      m_keyLabel(new QLabel(this)),
      m_thumbWheel(new ThumbWheelWidget(this)),
      m_flushTimer(new QTimer(this)),
      m_resetButton(new QToolButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    setupMirelControlLabel(m_titleLabel);
    setupMirelControlLabel(m_keyLabel);
    QPalette keyPalette = m_keyLabel->palette();
    keyPalette.setBrush(QPalette::All, QPalette::WindowText, QBrush(QColor(224, 224, 224)));
    m_keyLabel->setPalette(keyPalette);
    m_thumbWheel->setFixedWidth(32);
    // With no end stops the wheel can be turned on in either direction for as long as needed.
    m_thumbWheel->setWrapsAround(true);
    m_resetButton->setIcon(iconFromFiles({QStringLiteral(":/icons/reset_to_defaults_16x16.png")}));
    m_resetButton->setAutoRaise(true);
    layout->addWidget(m_titleLabel, 0);
    layout->addWidget(m_keyLabel, 0);
    layout->addWidget(m_thumbWheel, 10, Qt::AlignHCenter);
    layout->addWidget(m_resetButton, 0, Qt::AlignHCenter);
    m_flushTimer->setSingleShot(true);

    MirelAdjustmentLink &link = MirelAdjustmentLink::instance();
    connect(m_thumbWheel, &QAbstractSlider::valueChanged, this, &MirelModeAdjustmentControl::addSteps);
    connect(m_flushTimer, &QTimer::timeout, this, &MirelModeAdjustmentControl::flush);
    connect(m_resetButton, &QAbstractButton::clicked, this,
            [this] { MirelAdjustmentLink::instance().resetAdjustment(m_adjustmentType); });
    // The notice carries no mask, so each control asks for the state of its own type.
    connect(&link, &MirelAdjustmentLink::adjustmentMaskChanged, this, &MirelModeAdjustmentControl::updateHighlight);
    connect(&link, &MirelAdjustmentLink::nudgeThumbWheel, this, [this](int type, int value) {
        if (type == m_adjustmentType)
            m_thumbWheel->stepBy(value);
    });
    connect(&link, &MirelAdjustmentLink::seamSelectionStateChanged, this, &MirelModeAdjustmentControl::relabelSeamEnds);
    // The type is still NoType here, so the title stays blank until setAdjustmentType gets a
    // titled type.
    retranslate();
}

void MirelModeAdjustmentControl::retranslate()
{
    setAdjustmentType(m_adjustmentType);
    m_resetButton->setText(tr("Reset"));
    m_resetButton->setToolTip(tr("Reset"));
}

void MirelModeAdjustmentControl::setAdjustmentType(int type)
{
    m_adjustmentType = type;
    const QString title = mirelControlTitle(type);
    // An unknown type gives a null title and leaves the old text, while the key hint below is
    // replaced in either case.
    if (!title.isNull())
        m_titleLabel->setText(title);
    const auto key = int(keyForAdjustment(quint32(type)));
    m_keyLabel->setText(QKeySequence(key).toString(QKeySequence::PortableText));
}

// The first step of a batch starts the timer and later ones do not restart it, since a restart
// would hold back the nudge for as long as the wheel keeps turning. Steps of 2, 3 and -1 at 0, 10
// and 20 ms go out as one nudge of 4 at about 30 ms.
void MirelModeAdjustmentControl::addSteps(int steps)
{
    if (!m_flushTimer->isActive())
        m_flushTimer->start(FlushIntervalMs);
    m_pendingSteps += steps;
}

void MirelModeAdjustmentControl::flush()
{
    // Steps of 3 and -3 within one interval end here.
    if (m_pendingSteps == 0)
        return;
    const int steps = m_pendingSteps;
    // Cleared before the call, so that steps added while the tool handles the nudge count for the
    // next batch instead of being wiped.
    m_pendingSteps = 0;
    MirelAdjustmentLink::instance().nudgeAdjustment(m_adjustmentType, steps);
}

void MirelModeAdjustmentControl::updateHighlight()
{
    const bool held = MirelAdjustmentLink::instance().isAdjustmentHeld(m_adjustmentType);
    if (held == m_highlighted)
        return;
    m_highlighted = held;
    update();
}

// A vertical seam runs from top to bottom and a horizontal one from left to right, which names its
// two ends. With both kinds selected only the neutral Start and End fit, and with neither the last
// title stays.
void MirelModeAdjustmentControl::relabelSeamEnds(bool verticalSelected, bool horizontalSelected)
{
    const bool start = m_adjustmentType == int(Adjustment::SeamStartLuminance);
    if (!start && m_adjustmentType != int(Adjustment::SeamEndLuminance))
        return;
    if (verticalSelected && horizontalSelected)
        m_titleLabel->setText(start ? tr("Start Luminance") : tr("End Luminance"));
    else if (verticalSelected)
        m_titleLabel->setText(start ? tr("Top Luminance") : tr("Bottom Luminance"));
    else if (horizontalSelected)
        m_titleLabel->setText(start ? tr("Left Luminance") : tr("Right Luminance"));
}

void MirelModeAdjustmentControl::paintEvent(QPaintEvent *event)
{
    if (!m_highlighted) {
        QWidget::paintEvent(event);
        return;
    }
    // The 4 wide pen is centred on the widget's edge, so its outer half is clipped and a frame of
    // 2 remains. The fill has an alpha of 64 out of 255, about a quarter, and the labels and wheel
    // are painted over it.
    QPainter painter(this);
    painter.setPen(QPen(QBrush(Qt::white), 4.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QColor(196, 196, 196, 64));
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1)));
}
