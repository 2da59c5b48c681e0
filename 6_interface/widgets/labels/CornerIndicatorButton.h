#pragma once
// A tool button that paints a small tab with an LED (white when lit) and an optional short text
// into the upper right corner of its icon, and reports left clicks as singleClicked and double
// clicks as doubleClicked. There is no timer: a double click gives singleClicked, doubleClicked,
// singleClicked. The mouse never produces clicked, toggled or a check-state change. Main thread.

#include <QToolButton>

class CornerIndicatorButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CornerIndicatorButton(QWidget *parent = nullptr);

    void setLit(bool lit);
    bool isLit() const { return m_lit; }
    // Any value but 0 suppresses the tab.
    void setIndicatorHidden(int hidden);
    void setCornerText(const QString &text);
    QString cornerText() const { return m_cornerText; }

    // The tab and its LED in widget coordinates (the tab is drawn only while not hidden).
    QRect cornerTabRect() const;
    QRect ledRect() const;

signals:
    void doubleClicked();
    void singleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct TabLayout
    {
        int ledSize;
        int pad;
        int contentHeight;
        int textHeight;
        int ascent;
        QRect tab;
    };
    TabLayout tabLayout(const QFont &font) const;
    static QRect ledRectOf(const TabLayout &layout);

    bool m_lit = false;
    int m_indicatorHidden = 0;
    QString m_cornerText;
};
