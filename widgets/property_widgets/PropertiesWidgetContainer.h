#pragma once
// The frame in which a property panel stands in the column of property editors: a rounded frame
// outlined in the highlight colour, a title bar with the panel's title, a checkable Pin action
// (object name "pinButton", hidden until the column shows it) and a Close action ("closeButton"),
// and one content widget below. Close emits closeRequested, the Pin action's toggle pinToggled;
// flash lights the frame up in the highlight colour and fades it back within 400 ms. Panels
// derive from it, give it their content and their title. Texts are set on polish and language
// change. Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QWidget>

class QAction;
class QLabel;
class QToolBar;
class QVBoxLayout;
class QVariantAnimation;

class PropertiesWidgetContainer : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit PropertiesWidgetContainer(QWidget *parent = nullptr);
    ~PropertiesWidgetContainer() override;

    // Replaces the content widget (the old one is deleted later); null leaves the area empty.
    void setContentWidget(QWidget *widget);
    QWidget *contentWidget() const { return m_content; }

    void setPinActionVisible(bool visible);
    // Sets the Pin action's checked state; a change emits pinToggled, as a click does.
    void setPinChecked(bool checked);
    QAction *pinAction() const { return m_pinAction; }
    QAction *closeAction() const { return m_closeAction; }
    QString shownTitle() const;

    // Stops the highlight animation and starts it again from its beginning.
    void flash();
    bool isFlashing() const;

    // The panel's own title; empty in the base.
    virtual QString title() const { return QString(); }
    void retranslate() override;

signals:
    void closeRequested();
    void pinToggled(bool pinned);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QToolBar *m_toolBar;
    QLabel *m_titleLabel;
    QAction *m_pinAction;
    QAction *m_closeAction;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout;
    QVariantAnimation *m_highlight;
};
