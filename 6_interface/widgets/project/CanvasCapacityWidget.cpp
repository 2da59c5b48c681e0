/*
 * Keeps one CanvasCapacity in step with four editors and derives a pixel count, a pixel budget and
 * two warnings from it. Values come in from the owner through setCapacity, with the editors'
 * signals blocked, or from the user through the edit handlers, which change one field, refresh
 * what depends on it and emit the whole capacity. The count and the budget must be up to date
 * before updateOverLimit compares them. Both warnings feed isAcceptable and are shown by colour,
 * not by refusing the input.
 */
#include "widgets/project/CanvasCapacityWidget.h"

#include "widgets/style/ZentavoStyle.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "platform_definitions/PlatformDefinition.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStyle>

namespace {

// The budget of a platform whose pixel rate does not depend on the frame rate (4096 x 2160).
constexpr int FixedMaximumPixels = 8847360;

QLabel *rightAlignedLabel(QWidget *form, const char *name)
{
    auto *label = new QLabel(form);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

// A pixel number of the right column, two rows high.
QLabel *pixelNumberLabel(QWidget *form, const char *name)
{
    auto *label = new QLabel(form);
    label->setObjectName(QString::fromLatin1(name));
    label->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    return label;
}

// A typed number below the range is raised to the nearest limit when editing ends, instead of
// falling back to the previous value: with the constructor's range, 500 becomes 720.
QSpinBox *dimensionEdit(QWidget *form, const char *name)
{
    auto *edit = new QSpinBox(form);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return edit;
}

// The result is in the parent's coordinates, which suits paintEvent because it draws on that
// parent. QRect's bottom is top + height - 1, so a widget at 10 with height 21 gives (10 + 30) / 2
// = 20.
int middleY(const QWidget *widget)
{
    const QRect geometry = widget->geometry();
    return (geometry.top() + geometry.bottom()) / 2;
}

} // namespace

// The four editors take rows 0 to 3. The pixel count spans rows 0 and 1 beside width and height,
// the maximum spans rows 2 and 3 beside rate and latency, and the spacer in column 2 keeps the
// room in which paintEvent draws the brackets joining them.
void Ui::CanvasCapacityWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("CanvasCapacityWidget"));
    form->resize(400, 109);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    widthLabel = rightAlignedLabel(form, "widthLabel");
    gridLayout->addWidget(widthLabel, 0, 0);
    widthEdit = dimensionEdit(form, "widthEdit");
    gridLayout->addWidget(widthEdit, 0, 1);
    bracketSpacer = new QSpacerItem(11, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    gridLayout->addItem(bracketSpacer, 0, 2, 4, 1);
    pixelsLabel = pixelNumberLabel(form, "pixelsLabel");
    gridLayout->addWidget(pixelsLabel, 0, 3, 2, 1);

    heightLabel = rightAlignedLabel(form, "heightLabel");
    gridLayout->addWidget(heightLabel, 1, 0);
    heightEdit = dimensionEdit(form, "heightEdit");
    gridLayout->addWidget(heightEdit, 1, 1);

    frameRateLabel = rightAlignedLabel(form, "frameRateLabel");
    gridLayout->addWidget(frameRateLabel, 2, 0);
    frameRateEdit = new QDoubleSpinBox(form);
    frameRateEdit->setObjectName(QStringLiteral("frameRateEdit"));
    gridLayout->addWidget(frameRateEdit, 2, 1);
    maxPixelsLabel = pixelNumberLabel(form, "maxPixelsLabel");
    gridLayout->addWidget(maxPixelsLabel, 2, 3, 2, 1);

    ultraLowLatencyLabel = rightAlignedLabel(form, "ultraLowLatencyLabel");
    gridLayout->addWidget(ultraLowLatencyLabel, 3, 0);
    ultraLowLatencyEdit = new QCheckBox(form);
    ultraLowLatencyEdit->setObjectName(QStringLiteral("ultraLowLatencyEdit"));
    gridLayout->addWidget(ultraLowLatencyEdit, 3, 1);
}

// The two pixel labels are left out because their texts contain numbers; updatePixels and
// updateMaximum write them.
void Ui::CanvasCapacityWidget::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QCoreApplication::translate("CanvasCapacityWidget", "Form"));
    widthLabel->setText(QCoreApplication::translate("CanvasCapacityWidget", "Width"));
    heightLabel->setText(QCoreApplication::translate("CanvasCapacityWidget", "Height"));
    frameRateLabel->setText(QCoreApplication::translate("CanvasCapacityWidget", "Frame Rate"));
    ultraLowLatencyLabel->setText(QCoreApplication::translate("CanvasCapacityWidget", "Ultra Low Latency"));
}

CanvasCapacityWidget::CanvasCapacityWidget(QWidget *parent) : TranslatableWidget(parent)
{
    // The ranges come before the connections: raising a new spin box from 0 to its minimum emits
    // valueChanged, which would otherwise write 720 into the capacity and send it out.
    widthEdit->setRange(720, 4094);
    widthEdit->setSingleStep(2);
    heightEdit->setRange(720, 4095);
    frameRateEdit->setRange(23.5, 250.0);
    frameRateEdit->setDecimals(2);
    pixelsLabel->setProperty("label_style", int(ZentavoStyle::HighlightText));
    maxPixelsLabel->setProperty("label_style", int(ZentavoStyle::HighlightText));

    connect(widthEdit, qOverload<int>(&QSpinBox::valueChanged), this, &CanvasCapacityWidget::widthEdited);
    connect(heightEdit, qOverload<int>(&QSpinBox::valueChanged), this, &CanvasCapacityWidget::heightEdited);
    connect(frameRateEdit, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &CanvasCapacityWidget::frameRateEdited);
    connect(ultraLowLatencyEdit, &QCheckBox::toggled, this, &CanvasCapacityWidget::ultraLowLatencyEdited);

    // Focus given to this widget lands in the width editor, so an owner can call setFocus on the
    // whole editor. The event filter then selects the number, ready to be typed over.
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(widthEdit);
    widthEdit->installEventFilter(this);

    const int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    // The room must hold the two bracket steps of dpiScaled(5) that paintEvent draws, plus the
    // normal column spacing. A layout does not notice changeSize by itself, hence the invalidate
    // below.
    bracketSpacer->changeSize(spacing + int(dpiScaled(10) + 1.0), 0, QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    gridLayout->invalidate();
    retranslate();
}

void CanvasCapacityWidget::setCapacity(const CanvasCapacity &capacity)
{
    // The first call always shows its value: the editors hold their minimums until then, even
    // when the value equals the default that the member starts with.
    if (m_capacityShown && capacity == m_capacity)
        return;
    m_capacityShown = true;
    m_capacity = capacity;
    // Without the blockers the first setValue would run an edit handler and emit a half-applied
    // capacity. The handlers would also write the editors' rounded values back: the rate box holds
    // two decimals, whereas m_capacity keeps the rate exactly as given.
    const QSignalBlocker blockWidth(widthEdit);
    const QSignalBlocker blockHeight(heightEdit);
    const QSignalBlocker blockRate(frameRateEdit);
    const QSignalBlocker blockLatency(ultraLowLatencyEdit);
    widthEdit->setValue(capacity.resolution.width());
    heightEdit->setValue(capacity.resolution.height());
    frameRateEdit->setValue(capacity.frameRate.actualRate());
    ultraLowLatencyEdit->setChecked(capacity.ultraLowLatency);
    updatePixels();
    updateMaximum();
    updateOverLimit();
    updateHeightWarning();
}

void CanvasCapacityWidget::setPlatformCapabilities(const PlatformDefinition *platform)
{
    // A null platform counts as one without the feature, which hides the extra rows and selects
    // the fixed budget.
    m_rateLimited = platform && (platform->features & PlatformFeature::UltraLowLatency);
    for (QWidget *widget : {static_cast<QWidget *>(frameRateLabel), static_cast<QWidget *>(frameRateEdit),
                            static_cast<QWidget *>(ultraLowLatencyLabel), static_cast<QWidget *>(ultraLowLatencyEdit),
                            static_cast<QWidget *>(maxPixelsLabel)})
        widget->setVisible(m_rateLimited);
}

bool CanvasCapacityWidget::isAcceptable() const
{
    return !m_overLimit && !m_heightWarning;
}

// With a null previous the chain simply starts at the width editor. The returned widget is the one
// to which the caller links its next control.
QWidget *CanvasCapacityWidget::chainTabOrder(QWidget *previous)
{
    QWidget *chain[] = {widthEdit, heightEdit, frameRateEdit, ultraLowLatencyEdit};
    for (QWidget *next : chain) {
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
    return ultraLowLatencyEdit;
}

void CanvasCapacityWidget::retranslate()
{
    updatePixels();
    updateMaximum();
}

bool CanvasCapacityWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The event is looked at but not consumed, so the spin box still handles the focus change
    // itself.
    if (watched == widthEdit && event->type() == QEvent::FocusIn)
        widthEdit->selectAll();
    return QWidget::eventFilter(watched, event);
}

void CanvasCapacityWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // With d = 5 and the spacer starting at 100, the ticks from the editors run from 100 to 105,
    // the vertical lines stand at 105 and the arms to the pixel labels run from 105 to 110.
    const int d = int(dpiScaled(5));
    const int x0 = bracketSpacer->geometry().left();
    const int x1 = x0 + d;
    const int x2 = x1 + d;
    for (const QWidget *editor : {static_cast<QWidget *>(widthEdit), static_cast<QWidget *>(heightEdit),
                                  static_cast<QWidget *>(frameRateEdit), static_cast<QWidget *>(ultraLowLatencyEdit)})
        painter.drawLine(x0, middleY(editor), x1, middleY(editor));
    painter.drawLine(x1, middleY(pixelsLabel), x2, middleY(pixelsLabel));
    painter.drawLine(x1, middleY(maxPixelsLabel), x2, middleY(maxPixelsLabel));
    painter.drawLine(x1, middleY(widthEdit), x1, middleY(heightEdit));
    painter.drawLine(x1, middleY(frameRateEdit), x1, middleY(ultraLowLatencyEdit));
}

void CanvasCapacityWidget::widthEdited(int width)
{
    // Widths are kept even by rounding down: 1921 / 2 * 2 = 1920. The lower limit 720 is even, so
    // the result cannot drop below the range. The blocker keeps the corrected value from calling
    // this handler again.
    const int even = width / 2 * 2;
    m_capacity.setWidth(even);
    {
        const QSignalBlocker block(widthEdit);
        widthEdit->setValue(even);
    }
    updatePixels();
    updateOverLimit();
    emit capacityChanged(m_capacity);
}

void CanvasCapacityWidget::heightEdited(int height)
{
    m_capacity.setHeight(height);
    updatePixels();
    updateOverLimit();
    updateHeightWarning();
    emit capacityChanged(m_capacity);
}

void CanvasCapacityWidget::frameRateEdited(double rate)
{
    // The pixel count and the height rule do not depend on the rate, so just the budget and the
    // comparison with it are renewed.
    m_capacity.frameRate = FrameRate(rate, false);
    updateMaximum();
    updateOverLimit();
    emit capacityChanged(m_capacity);
}

// The mode enters both the pixel budget and the height rule, so one click can set or lift either
// warning.
void CanvasCapacityWidget::ultraLowLatencyEdited(bool on)
{
    m_capacity.ultraLowLatency = on;
    updateMaximum();
    updateOverLimit();
    updateHeightWarning();
    emit capacityChanged(m_capacity);
}

void CanvasCapacityWidget::updatePixels()
{
    m_pixels = m_capacity.resolution.width() * m_capacity.resolution.height();
    pixelsLabel->setText(m_locale.toString(m_pixels) + QLatin1Char(' ') + tr("Pixels"));
}

void CanvasCapacityWidget::updateMaximum()
{
    // The frame rate and the latency mode count only on a platform with the rate-limit feature.
    // Before setPlatformCapabilities is called the fixed budget applies.
    m_maximumPixels =
        m_rateLimited ? int(m_capacity.frameRate.pixelCapacity(m_capacity.ultraLowLatency)) : FixedMaximumPixels;
    maxPixelsLabel->setText(m_locale.toString(m_maximumPixels) + QLatin1Char(' ') + tr("Pixels Max"));
}

void CanvasCapacityWidget::updateOverLimit()
{
    // A count equal to the budget is still accepted. Against the fixed 8847360, 4094 x 2161 =
    // 8847134 fits and 4094 x 2162 = 8851228 is over.
    const bool over = m_maximumPixels < m_pixels;
    // The early return relies on the label starting with HighlightText, as the constructor sets
    // it, to match the initial false.
    if (over == m_overLimit)
        return;
    m_overLimit = over;
    const unsigned style = over ? ZentavoStyle::WarningText : ZentavoStyle::HighlightText;
    // The property too: the style applies it again when it polishes the label, which happens
    // after this when the capacity is set before the widget is first shown.
    pixelsLabel->setProperty("label_style", int(style));
    ZentavoStyle::applyTextStyle(pixelsLabel, style);
}

void CanvasCapacityWidget::updateHeightWarning()
{
    // Height 2047 passes and 2048 warns, and only while ultra low latency is on.
    const bool warning = m_capacity.ultraLowLatency && m_capacity.resolution.height() > maximumUltraLowLatencyHeight();
    if (warning == m_heightWarning)
        return;
    // The flag is stored before the line edit is looked up, so isAcceptable is right even if there
    // is no text field to colour.
    m_heightWarning = warning;
    QLineEdit *text = heightEdit->findChild<QLineEdit *>();
    if (!text)
        return;
    if (warning) {
        QPalette red = palette();
        const QColor warningRed = ZentavoStyle::colours().errorRed;
        red.setColor(QPalette::All, QPalette::Text, warningRed);
        // Selected text is drawn in its own colour role, so without this line the warning would
        // vanish while the number is selected.
        red.setColor(QPalette::All, QPalette::HighlightedText, warningRed);
        text->setPalette(red);
    } else {
        text->setPalette(palette());
    }
}
