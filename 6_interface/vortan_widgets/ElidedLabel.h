#pragma once
// One line of text shortened with an ellipsis to the width the label is given; while shortened
// the label answers tool tips itself with the full text. It may shrink to nothing; widened
// beyond its text it shows the text whole again. A new elide mode shows at the next text change
// or resize. No frame is drawn, whatever frame shape is set. Main thread only.

#include <QFrame>
#include <QString>

class ElidedLabel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text)

public:
    ElidedLabel(const QString &text, QWidget *parent);
    explicit ElidedLabel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QString elidedText() const { return m_elidedText; }
    bool isElided() const { return m_isElided; }
    // Re-elides even when the text is unchanged.
    void setText(const QString &text);
    void clear();
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return m_elideMode; }
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_text;
    QString m_elidedText;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_isElided = false;
    mutable QSize m_sizeHint{-1, -1};
};
