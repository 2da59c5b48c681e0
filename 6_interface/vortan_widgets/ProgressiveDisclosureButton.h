#pragma once
// A checkable button drawn as a disclosure arrow (right when closed, down when open) followed by
// its text; it shows the widgets given to it while checked and hides them while unchecked. It
// starts unchecked, so added widgets are hidden at once; a removed widget is shown whatever the
// state, and a destroyed one leaves the set by itself. The widgets are not owned.
//
// Main thread only.

#include <QAbstractButton>
#include <QSet>

class ProgressiveDisclosureButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ProgressiveDisclosureButton(QWidget *parent = nullptr);

    void addWidget(QWidget *widget);
    void removeWidget(QWidget *widget);
    bool holds(QWidget *widget) const { return m_widgets.contains(widget); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    void forget(QObject *object);

    QSet<QWidget *> m_widgets;
};
