#pragma once
// Picking a discovered string by typing its code: every string has a small decimal code that its
// panels show on the wall, and the user types it digit by digit from the left. When the last digit
// is typed the code is looked up in the panel topology: a known code announces its string with
// stringSelected, an unknown one turns the digits red and the next digit starts a new code. The
// number of digits follows the topology's code length.
//
// A QWidgetAction, so that it can sit on a tool bar; each place that shows it gets its own
// AcceleratedAssociationWidget, which takes the digit keys and Backspace while it or a child has
// the focus; it takes the focus when it is shown and when it is clicked. Main thread only.

#include "archive/ArchiveTypes.h"

#include <QSize>
#include <QString>
#include <QWidget>
#include <QWidgetAction>

#include <functional>

class PanelTopology;

class AcceleratedAssociationTool : public QWidgetAction
{
    Q_OBJECT

public:
    enum State {
        Empty = 0,
        Partial = 1,
        Found = 2,
        NotFound = 3,
    };

    explicit AcceleratedAssociationTool(PanelTopology &topology, QObject *parent = nullptr);

    void appendDigit(int digit);
    void removeLastDigit();
    // Clears a typed code (true); false, changing nothing, when nothing was typed.
    bool reset();
    void setCodeLength(uint length);

    QString codeText() const { return m_codeText; }
    int digitCount() const { return m_digitCount; }
    uint codeLength() const { return m_codeLength; }
    State state() const { return m_state; }
    quint32 code() const { return m_code; }

signals:
    void codeChanged();
    void codeLengthChanged();
    void stateChanged();
    void stringSelected(Archive::ObjectId stringId);

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    void clearCode();
    void setState(State state);

    PanelTopology &m_topology;
    quint32 m_code = 0;
    int m_digitCount = 0;
    uint m_codeLength = 4;
    QString m_codeText;
    State m_state = Empty;
    std::function<void(State, State)> m_stateCallback;
};

// The typed code in a large font: typed digits in the text colour (red when the code names no
// string), the digits still to type in dark grey.
class AcceleratedAssociationWidget : public QWidget
{
public:
    static constexpr QRgb ErrorRed = 0xFFE11D25; // RGB (225, 29, 37)
    static constexpr QRgb RemainingGrey = 0xFF404040; // RGB (64, 64, 64)

    AcceleratedAssociationWidget(AcceleratedAssociationTool *tool, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    AcceleratedAssociationTool *m_tool;
    mutable QSize m_minimumSize{-1, -1};
};
