#pragma once
// A full-page message: a large picture painted over the middle of the page, a line of bold text
// below it (kept 200 pixels below the middle) and one button under the text. Main thread only.

#include <QPixmap>
#include <QWidget>

class QLabel;
class QPushButton;

class ZentavoPromptWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZentavoPromptWidget(QWidget *parent = nullptr);

    // Stores the picture and repaints.
    void setPixmap(const QPixmap &pixmap);
    const QPixmap &pixmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent *event) override;

    QLabel *m_label;
    QPushButton *m_button;

private:
    QPixmap m_pixmap;
};
