#pragma once
// The line edit that filters lists: a magnifier inside its left edge, a clear button at its right
// edge while it holds text (and is enabled and editable), the placeholder " Search". Up and Down
// are handed to the owner as upPressed and downPressed while the focus stays here; Escape clears
// the field, and only a field with text takes Escape from the application's shortcuts; Undo and
// Redo are left to the application's actions. Focus selects all text. Texts are translated in the
// context "SearchField". Main thread only.

#include <QLineEdit>
#include <QPixmap>

class QAction;

class SearchField : public QLineEdit
{
    Q_OBJECT

public:
    explicit SearchField(QWidget *parent = nullptr);

    QAction *clearAction() const { return m_clearAction; }
    QSize minimumSizeHint() const override;

signals:
    void upPressed();
    void downPressed();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslate();
    void updateClearAction(const QString &text);
    int frameWidth() const;

    QPixmap m_magnifier;
    QAction *m_clearAction;
};
