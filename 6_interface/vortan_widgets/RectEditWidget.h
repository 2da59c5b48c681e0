#pragma once
// Edits an integer rectangle through four spin boxes (left, top, width, height), optionally
// bounded by a RectConstrainer, and reports each change as the new rectangle with the edges that
// changed. An edit is reported 500 ms after the box last changed (the edit stays open, so the
// next report starts again from the same rectangle) and committed when the box finishes editing,
// another box changes or the rectangle is set. The timer runs on the given clock (the system's in
// the program). Main thread only.

#include "vortan_widgets/Edges.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>

class ClockTimer;
class QLabel;
class QSpinBox;
class RectConstrainer;
class WaitClock;

class RectEditWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int CommitDelayMs = 500;

    explicit RectEditWidget(QWidget *parent = nullptr);
    RectEditWidget(WaitClock &clock, QWidget *parent);

    QRect rect() const { return m_committedRect; }
    void setRect(const QRect &rect);
    // The constrainer is not owned and may go first.
    void setConstrainer(RectConstrainer *constrainer);
    void setTabOrder(QWidget *before, QWidget *after);

signals:
    void rectChanged(QRect rect, Vortan::Edges edges);

public slots:
    void onEdit();
    void onEditFinished();
    void commitEdit(bool showMods);
    void commitEdit();

protected:
    void changeEvent(QEvent *event) override;

private:
    enum Box { X, Y, Width, Height, BoxCount };

    void updateRanges();
    Vortan::Edges constrain(QRect &rect, Vortan::Edges edges);
    void updateBoxes(Vortan::Edges edges);
    void retranslate();

    QRect m_committedRect;
    QRect m_editRect;
    std::array<QLabel *, BoxCount> m_labels{};
    std::array<QSpinBox *, BoxCount> m_boxes{};
    int m_pendingEdge = 0;
    QPointer<RectConstrainer> m_constrainer;
    ClockTimer *m_commitTimer;
};
