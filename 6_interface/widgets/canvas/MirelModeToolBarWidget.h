#pragma once
// The tool bar of the Mirel mode: large buttons for the tool's eight selection modes and seven
// panel colours, each under the key that does the same, a hint for the keys that step through
// the colours, and "Display Video", which shows the input video on the wall while it is held.
// The selection and colour buttons show and trigger the tool's shared actions (bound when the
// tool has made them: at construction or, failing that, when the tool bar is shown). The video button
// is checked exactly while the input video is shown: the application tells every video switch
// (also by the Tab key or the canvas) through setVideoButtonChecked. Main thread.

#include "widgets/base/TranslatableWidget.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include <array>

namespace Ui {
struct MirelModeToolBarWidget
{
    QGridLayout *gridLayout = nullptr;
    QFrame *line_4 = nullptr;
    QLabel *label_14 = nullptr;
    QFrame *line = nullptr;
    QLabel *label_15 = nullptr;
    QFrame *line_2 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *arrowLeftLabel = nullptr;
    QLabel *colourBackLabel = nullptr;
    QLabel *label_17 = nullptr;
    QLabel *colourNextLabel = nullptr;
    QLabel *arrowRightLabel = nullptr;
    QFrame *line_3 = nullptr;
    QLabel *label_19 = nullptr;
    QLabel *allSeamsLabel = nullptr;
    QLabel *horizontalSeamsLabel = nullptr;
    QLabel *verticalSeamsLabel = nullptr;
    QLabel *allEdgeSeamsLabel = nullptr;
    QLabel *horizontalEdgeSeamsLabel = nullptr;
    QLabel *verticalEdgeSeamsLabel = nullptr;
    QLabel *smallModulesLabel = nullptr;
    QLabel *largeModulesLabel = nullptr;
    QLabel *whiteLabel = nullptr;
    QLabel *redLabel = nullptr;
    QLabel *greenLabel = nullptr;
    QLabel *blueLabel = nullptr;
    QLabel *cyanLabel = nullptr;
    QLabel *magentaLabel = nullptr;
    QLabel *yellowLabel = nullptr;
    QLabel *videoLabel = nullptr;
    QToolButton *allSeamsButton = nullptr;
    QToolButton *horizontalSeamsButton = nullptr;
    QToolButton *verticalSeamsButton = nullptr;
    QToolButton *allEdgeSeamsButton = nullptr;
    QToolButton *horizontalEdgeSeamsButton = nullptr;
    QToolButton *verticalEdgeSeamsButton = nullptr;
    QToolButton *smallModulesButton = nullptr;
    QToolButton *largeModulesButton = nullptr;
    QToolButton *whiteButton = nullptr;
    QToolButton *redButton = nullptr;
    QToolButton *greenButton = nullptr;
    QToolButton *blueButton = nullptr;
    QToolButton *cyanButton = nullptr;
    QToolButton *magentaButton = nullptr;
    QToolButton *yellowButton = nullptr;
    QToolButton *videoButton = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);

    // The sixteen key labels of the middle row and the buttons under them, left to right.
    std::array<QLabel *, 16> keyLabels() const;
    std::array<QToolButton *, 16> buttons() const;
};
} // namespace Ui

class MirelModeToolBarWidget : public TranslatableWidget<QWidget, Ui::MirelModeToolBarWidget>
{
    Q_OBJECT

public:
    explicit MirelModeToolBarWidget(QWidget *parent = nullptr);
    ~MirelModeToolBarWidget() override;

    void retranslate() override;

    // Checked while the wall shows the input video instead of the adjustment image.
    void setVideoButtonChecked(bool checked);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Binds each selection and colour button to its action once the tool has made it.
    void bindActions();
    void videoPressed();
    void videoReleased();
};
