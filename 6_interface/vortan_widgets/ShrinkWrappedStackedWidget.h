#pragma once
// A stacked widget whose size hints follow the current page instead of the largest one, so that a
// panel shrinks when a small page is shown; in the full-size orientations the hint over all pages
// holds. Main thread.

#include <QStackedWidget>

class ShrinkWrappedStackedWidget : public QStackedWidget
{
public:
    explicit ShrinkWrappedStackedWidget(QWidget *parent = nullptr);

    void setFullSizeOrientations(Qt::Orientations orientations);
    Qt::Orientations fullSizeOrientations() const { return m_fullSizeOrientations; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    QSize combine(QSize page, const QSize &full) const;

    Qt::Orientations m_fullSizeOrientations;
};
