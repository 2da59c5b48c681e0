#pragma once
// The frame in which a property panel stands in the column of property editors: a rounded frame
// outlined in the highlight colour, a title bar with the panel's title, a checkable Pin action
// (object name "pinButton", hidden until the column shows it) and a Close action ("closeButton"),
// and one content widget below. Close emits closeRequested, the Pin action's toggle pinToggled;
// flash lights the frame up in the highlight colour and fades it back within 400 ms. Panels
// derive from it, give it their content (usually a UiPayload of their form) and their title, and
// re-read their model in refreshProperties, which runs after every binding and language change.
// The model's action for toolBarActionProperty heads the title bar; actions added to the
// container stand just left of Pin. Texts are set on polish and language change. Main thread.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include <QIcon>
#include <QToolButton>
#include <QWidgetAction>

#include <climits>

class QAction;
class QLabel;
class QToolBar;
class QVBoxLayout;
class QVariantAnimation;

// The checkable Pin toggle of the title bar; its button shows the pinned picture while checked.
class PinAction : public QWidgetAction
{
    Q_OBJECT

public:
    explicit PinAction(QObject *parent = nullptr);

protected:
    QWidget *createWidget(QWidget *parent) override;
};

// The Pin button: the pin_on picture while checked, else pin_off; a checked button is drawn
// raised, never pressed.
class PinWidget : public QToolButton
{
    Q_OBJECT

public:
    explicit PinWidget(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void actionEvent(QActionEvent *event) override;
    void nextCheckState() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateIcon();

    QIcon m_pinnedIcon;
    QIcon m_unpinnedIcon;
};

class PropertiesWidgetContainer : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    // A panel's generated form as the container's content: built without a parent, its texts set
    // again on every polish and language change. The form object lives in the panel.
    template<typename Form> class UiPayload : public TranslatableWidget<QWidget, Ui::NoForm>
    {
    public:
        explicit UiPayload(Form *form) : m_form(form) { m_form->setupUi(this); }
        void retranslate() override { m_form->retranslateUi(this); }

    private:
        Form *m_form;
    };

    explicit PropertiesWidgetContainer(QWidget *parent = nullptr);
    ~PropertiesWidgetContainer() override;

    // Nothing for the bound model. Otherwise the old model's tool-bar action leaves the title bar,
    // the new one's heads it, then the title and refreshProperties follow; nothing at all for
    // null when no live model is bound.
    void setModel(AbstractPropertyModel *model) override;

    // Replaces the content widget (the old one is deleted later); null leaves the area empty.
    void setContentWidget(QWidget *widget);
    QWidget *contentWidget() const { return m_content; }

    void setCloseVisible(bool visible);
    void setPinActionVisible(bool visible);
    // Sets the Pin action's checked state; a change emits pinToggled, as a click does.
    void setPinChecked(bool checked);
    QAction *pinAction() const { return m_pinAction; }
    QAction *closeAction() const { return m_closeAction; }
    QToolBar *toolBar() const { return m_toolBar; }
    QString shownTitle() const;

    // Stops the highlight animation and starts it again from its beginning.
    void flash();
    bool isFlashing() const;
    QVariantAnimation *highlightAnimation() const { return m_highlight; }

    // title, or the model's title when that is empty, or nothing without a model; plain text.
    void refreshTitle();
    // The bound model's action for toolBarActionProperty; null without one.
    QAction *toolBarAction();

    // The panel's own title; empty in the base.
    virtual QString title() const { return QString(); }
    // The property whose model action heads the title bar; none in the base.
    virtual int toolBarActionProperty() const { return INT_MAX; }
    // Re-reads the panel's values and flags; empty in the base.
    virtual void refreshProperties() { }
    void retranslate() override;

signals:
    void closeRequested();
    void pinToggled(bool pinned);

protected:
    void paintEvent(QPaintEvent *event) override;
    void actionEvent(QActionEvent *event) override;
    // For a panel's destructor: the children, deleted after the panel's own part is gone (a
    // focused editor then still reports its edit), no longer reach the panel.
    void disconnectChildren();

private:
    QToolBar *m_toolBar;
    QLabel *m_titleLabel;
    QAction *m_titleLabelAction;
    PinAction *m_pinAction;
    QAction *m_closeAction;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout;
    QVariantAnimation *m_highlight;
};
