#pragma once
// The tiles of the unit's links: failover (this unit's role in a redundant pair, each processor's
// video source and which one is active), control (remote IP control with its 500 ms activity LED,
// live control and processor stacking) and camera (camera shutter synchronisation: the rate, its
// multiplier and the shutter speed or angle; with the stacking badge). Main thread.

#include "pipeline_tiles/PipelineTile.h"

#include "zentavo_objects/StackingTypes.h"

#include <QPen>
#include <QStaticText>
#include <QTimer>

class FailoverTile : public PipelineTile
{
    Q_OBJECT

public:
    explicit FailoverTile(PropertyWidgetList *propertyWidgets);

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;
    void paintContent(QPainter *painter, const QRectF &content) override;
    QPixmap indicatorPixmap() const override;

private:
    quint32 ownStatus() const { return m_role != 0 ? m_backupStatus : m_primaryStatus; }

    quint32 m_offline = 0;
    bool m_failoverEnabled = false;
    quint32 m_role = 0;
    quint32 m_primaryStatus = 0;
    quint32 m_primarySource = 0;
    quint32 m_backupStatus = 0;
    quint32 m_backupSource = 0;
    QPixmap m_sourceOk;
    QPixmap m_sourceMissing;
    QPixmap m_blueIndicator;
};

class ControlTile : public PipelineTile
{
    Q_OBJECT

public:
    explicit ControlTile(PropertyWidgetList *propertyWidgets);

    // Started by every result of an IP command; its time-out repaints, ending the LED's 500 ms.
    const QTimer &activityTimer() const { return m_activityTimer; }
    // The LED pixmaps the IP LED shows now: green or red within 500 ms of the last command's time
    // stamp (property 19), else white when IP control is enabled, else off.
    QPixmap ipLed() const;
    QPixmap liveLed() const;
    // The text of the stacking line.
    QString stackingText() const;

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;
    void paintContent(QPainter *painter, const QRectF &content) override;

private:
    bool m_offline = false;
    bool m_liveEnabled = false;
    bool m_liveReceiving = false;
    bool m_ipEnabled = false;
    bool m_lastIpOk = false;
    StackingMode m_stackingMode = StackingMode::Disabled;
    bool m_leaderPresent = false;
    quint32 m_memberCount = 0;
    std::optional<uint> m_lastProperty2;
    QTimer m_activityTimer;
    QPixmap m_ledGreen;
    QPixmap m_ledOff;
    QPixmap m_ledRed;
    QPixmap m_ledWhite;
    QPixmap m_stackingGreen;
    QPixmap m_stackingGrey;
    QPixmap m_stackingRed;
    QPixmap m_stackingWhite;
};

class CameraTile : public StackingTile
{
    Q_OBJECT

public:
    explicit CameraTile(PropertyWidgetList *propertyWidgets);

    QString title() const override;
    void retranslate() override;

    QString rateText() const { return m_rateText.text(); }
    QString multiplierText() const { return m_multiplierText.text(); }
    bool isMultiplied() const { return m_multiplied; }
    // The shutter line shown under the rate for a camera viewer, empty when none.
    QString shutterText() const;
    const QPixmap &clapper() const { return m_clapper; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;
    void paintContent(QPainter *painter, const QRectF &content) override;

private:
    void updateRateText(double rate);
    void repaintUnlessOffline();
    int shutterMode() const;
    void paintRateLine(QPainter *painter, const QRectF &rect);

    QStaticText m_rateText;
    QStaticText m_multiplierText;
    bool m_multiplied = false;
    bool m_multiplierVisible = true;
    QPixmap m_clapper;
    QPen m_textPen;
    QPen m_warningPen;
    QPen m_dividerPen;
};
