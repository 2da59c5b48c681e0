#pragma once
// The editor of a canvas capacity: width, height, frame rate and ultra low latency, with the
// canvas's pixel count and the processor's pixel budget beside them, joined to the editors by two
// bracket lines. A pixel count above the budget turns red, and so does a height above 2047 with
// ultra low latency; owners ask isAcceptable before they take the capacity. setCapacity never
// emits; every edit emits capacityChanged once. Main thread.

#include "widgets/base/TranslatableWidget.h"

#include "zentavo_objects/CanvasCapacity.h"

#include <QLocale>
#include <QWidget>

class PlatformDefinition;
class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QSpacerItem;
class QSpinBox;

namespace Ui {
// The generated form of the capacity editor.
struct CanvasCapacityWidget
{
    QGridLayout *gridLayout = nullptr;
    QLabel *widthLabel = nullptr;
    QSpinBox *widthEdit = nullptr;
    QSpacerItem *bracketSpacer = nullptr;
    QLabel *pixelsLabel = nullptr;
    QLabel *heightLabel = nullptr;
    QSpinBox *heightEdit = nullptr;
    QLabel *frameRateLabel = nullptr;
    QDoubleSpinBox *frameRateEdit = nullptr;
    QLabel *maxPixelsLabel = nullptr;
    QLabel *ultraLowLatencyLabel = nullptr;
    QCheckBox *ultraLowLatencyEdit = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class CanvasCapacityWidget : public TranslatableWidget<QWidget, Ui::CanvasCapacityWidget>
{
    Q_OBJECT

public:
    explicit CanvasCapacityWidget(QWidget *parent = nullptr);

    void setCapacity(const CanvasCapacity &capacity);
    const CanvasCapacity &capacity() const { return m_capacity; }
    // Reads the rate-limit feature; shows the frame-rate, ultra-low-latency and maximum rows only
    // where the budget depends on them. The maximum follows at the next setCapacity or edit.
    void setPlatformCapabilities(const PlatformDefinition *platform);

    bool isAcceptable() const;
    bool hasHeightWarning() const { return m_heightWarning; }
    int maximumPixels() const { return m_maximumPixels; }
    // Chains the four editors after previous and returns the last.
    QWidget *chainTabOrder(QWidget *previous);
    static int maximumUltraLowLatencyHeight() { return 2047; }

    void retranslate() override;

signals:
    void capacityChanged(CanvasCapacity canvasCapacity);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void widthEdited(int width);
    void heightEdited(int height);
    void frameRateEdited(double rate);
    void ultraLowLatencyEdited(bool on);
    void updatePixels();
    void updateMaximum();
    void updateOverLimit();
    void updateHeightWarning();

    CanvasCapacity m_capacity;
    bool m_capacityShown = false;
    bool m_rateLimited = false;
    int m_pixels = 0;
    int m_maximumPixels = 0;
    bool m_overLimit = false;
    bool m_heightWarning = false;
    QLocale m_locale;
};
