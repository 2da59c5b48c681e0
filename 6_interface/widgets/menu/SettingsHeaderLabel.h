#pragma once
// The heading of a settings page: its text bold ("label_style" 1) and centred between two
// horizontal rules in #404040. Main thread only.

#include <QLabel>

class SettingsHeaderLabel : public QLabel
{
public:
    explicit SettingsHeaderLabel(QWidget *parent = nullptr);
    ~SettingsHeaderLabel() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
