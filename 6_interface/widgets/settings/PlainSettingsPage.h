#pragma once
// A settings page that holds only its title, centred: it keeps the place of a page whose own
// widget is plugged into the settings screen's page table later. Main thread.

#include <QWidget>

class QLabel;

class PlainSettingsPage : public QWidget
{
public:
    explicit PlainSettingsPage(const QString &title, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_titleLabel; }

private:
    QLabel *m_titleLabel;
};
