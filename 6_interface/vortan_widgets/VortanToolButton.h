#pragma once
// A tool button that is visible exactly when its default action is visible: hidden as soon as it
// is polished when the action is hidden, and following the action's later visibility changes.
// Main thread only.

#include <QToolButton>

class VortanToolButton : public QToolButton
{
public:
    explicit VortanToolButton(QWidget *parent = nullptr);
    ~VortanToolButton() override;

protected:
    bool event(QEvent *event) override;
    void actionEvent(QActionEvent *event) override;
};
