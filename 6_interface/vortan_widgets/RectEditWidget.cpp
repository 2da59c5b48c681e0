#include "vortan_widgets/RectEditWidget.h"

#include "os/threads/ClockTimer.h"
#include "vortan_widgets/RectConstrainer.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// The edge each box edits: x the left, y the top, width the right, height the bottom.
constexpr std::array<int, 4> boxEdges = {Vortan::LeftEdge, Vortan::TopEdge, Vortan::RightEdge, Vortan::BottomEdge};

} // namespace

RectEditWidget::RectEditWidget(QWidget *parent) : RectEditWidget(systemWaitClock(), parent) { }

RectEditWidget::RectEditWidget(WaitClock &clock, QWidget *parent)
    : QWidget(parent), m_commitTimer(new ClockTimer(clock, this))
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    static const char *const names[] = {"x", "y", "width", "height"};
    for (int i = 0; i < BoxCount; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_boxes[i] = new QSpinBox(this);
        m_boxes[i]->setObjectName(QLatin1String(names[i]) + QStringLiteral("Box"));
        m_boxes[i]->setRange(-32768, 32767);
        layout->addWidget(m_labels[i], i / 2, 2 * (i % 2));
        layout->addWidget(m_boxes[i], i / 2, 2 * (i % 2) + 1);
        connect(m_boxes[i], QOverload<int>::of(&QSpinBox::valueChanged), this, &RectEditWidget::onEdit);
        connect(m_boxes[i], &QSpinBox::editingFinished, this, &RectEditWidget::onEditFinished);
    }
    layout->setColumnStretch(4, 1);
    retranslate();
    m_commitTimer->setSingleShot(true);
    m_commitTimer->setInterval(CommitDelayMs);
    connect(m_commitTimer, &ClockTimer::timeout, this, QOverload<>::of(&RectEditWidget::commitEdit));
}

void RectEditWidget::setRect(const QRect &rect)
{
    if (m_commitTimer->isActive()) {
        m_commitTimer->stop();
        commitEdit(true);
    }
    if (rect == m_committedRect)
        return;
    m_committedRect = rect;
    m_editRect = rect;
    constrain(m_editRect, Vortan::AllEdges);
    updateBoxes(Vortan::AllEdges);
}

void RectEditWidget::setConstrainer(RectConstrainer *constrainer)
{
    if (m_constrainer)
        disconnect(m_constrainer, nullptr, this, nullptr);
    m_constrainer = constrainer;
    updateRanges();
    if (m_constrainer)
        connect(m_constrainer, &RectConstrainer::constraintsChanged, this, &RectEditWidget::updateRanges);
}

void RectEditWidget::updateRanges()
{
    m_editRect = m_committedRect;
    if (m_constrainer) {
        RectConstrainer &c = *m_constrainer;
        const std::array<std::pair<int, int>, BoxCount> ranges = {{{c.minimumX(), c.maximumX()},
                                                                   {c.minimumY(), c.maximumY()},
                                                                   {c.minimumWidth(), c.maximumWidth()},
                                                                   {c.minimumHeight(), c.maximumHeight()}}};
        for (int i = 0; i < BoxCount; ++i) {
            const QSignalBlocker blocker(m_boxes[i]);
            m_boxes[i]->setRange(ranges[i].first, ranges[i].second);
        }
        constrain(m_editRect, Vortan::AllEdges);
    }
    updateBoxes(Vortan::AllEdges);
}

void RectEditWidget::setTabOrder(QWidget *before, QWidget *after)
{
    QWidget::setTabOrder(before, m_boxes[X]);
    QWidget::setTabOrder(m_boxes[X], m_boxes[Y]);
    QWidget::setTabOrder(m_boxes[Y], m_boxes[Width]);
    QWidget::setTabOrder(m_boxes[Width], m_boxes[Height]);
    QWidget::setTabOrder(m_boxes[Height], after);
}

void RectEditWidget::onEdit()
{
    m_commitTimer->stop();
    int edge = 0;
    for (int i = 0; i < BoxCount; ++i) {
        if (sender() == m_boxes[i])
            edge = boxEdges[i];
    }
    // An edit of another box is committed before this one starts.
    if (m_pendingEdge != 0 && m_pendingEdge != edge)
        commitEdit(true);
    m_pendingEdge = edge;
    m_commitTimer->start();
}

void RectEditWidget::onEditFinished()
{
    m_commitTimer->stop();
    commitEdit(true);
}

void RectEditWidget::commitEdit()
{
    commitEdit(false);
}

void RectEditWidget::commitEdit(bool showMods)
{
    if (m_pendingEdge == 0)
        return;
    QRect r = m_editRect;
    switch (m_pendingEdge) {
    case Vortan::LeftEdge:
        r.moveLeft(m_boxes[X]->value());
        break;
    case Vortan::TopEdge:
        r.moveTop(m_boxes[Y]->value());
        break;
    case Vortan::RightEdge:
        r.setRight(r.left() + m_boxes[Width]->value() - 1);
        break;
    case Vortan::BottomEdge:
        r.setBottom(r.top() + m_boxes[Height]->value() - 1);
        break;
    }
    const Vortan::Edges edges = constrain(r, Vortan::Edges(QFlag(m_pendingEdge)));
    if (r != m_editRect)
        emit rectChanged(r, edges);
    if (!showMods)
        return;
    m_editRect = r;
    m_committedRect = r;
    updateBoxes(edges);
    m_pendingEdge = 0;
}

Vortan::Edges RectEditWidget::constrain(QRect &rect, Vortan::Edges edges)
{
    if (!m_constrainer)
        return edges;
    return edges | m_constrainer->constrain(rect, edges);
}

void RectEditWidget::updateBoxes(Vortan::Edges edges)
{
    const std::array<int, BoxCount> values = {m_editRect.left(), m_editRect.top(), m_editRect.width(),
                                              m_editRect.height()};
    for (int i = 0; i < BoxCount; ++i) {
        if (!(edges & boxEdges[i]) || m_boxes[i]->hasFocus())
            continue;
        const QSignalBlocker blocker(m_boxes[i]);
        m_boxes[i]->setValue(values[i]);
    }
}

void RectEditWidget::retranslate()
{
    m_labels[X]->setText(tr("Left"));
    m_labels[Y]->setText(tr("Top"));
    m_labels[Width]->setText(tr("Width"));
    m_labels[Height]->setText(tr("Height"));
}

void RectEditWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
