/*
 * Builds a tool bar as a four-row grid and wires its sixteen buttons: fifteen mirror shared
 * actions of MirelModeTool, and the last one switches the video while it is held. setupUi creates
 * the widgets, and its index order is a contract: keyLabels(), buttons(), the key texts in
 * retranslateUi and the action list in bindActions are matched by position alone. The constructor
 * then sizes the buttons, binds whatever actions exist and sets icons and colours, while showEvent
 * repeats the binding for actions made later. Pressing and releasing the video button goes out
 * through MirelToolHooks, and the checked state comes back through setVideoButtonChecked.
 */
#include "widgets/canvas/MirelModeToolBarWidget.h"

#include "widgets/canvas/MirelModeTool.h"
#include "widgets/canvas/MirelToolHooks.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QPalette>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionToolButton>

#include <iterator>

namespace {

// Makes a vertical separator that is fixed in width and free to grow in height, so it can span
// several grid rows. The form owns it, as it owns the widgets of the two helpers below.
QFrame *toolBarLine(QWidget *form, const char *name)
{
    auto *line = new QFrame(form);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMinimumSize(6, 0);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    policy.setHorizontalStretch(6);
    line->setSizePolicy(policy);
    return line;
}

// Bold label without text; retranslateUi supplies the text, so that a language change needs no new
// widgets.
QLabel *toolBarLabel(QWidget *form, const char *name, Qt::Alignment alignment = Qt::AlignCenter)
{
    auto *label = new QLabel(form);
    label->setObjectName(QString::fromLatin1(name));
    QFont font;
    font.setWeight(75);
    label->setFont(font);
    label->setAlignment(alignment);
    return label;
}

// The 32 by 32 icon size is only a starting value: the constructor replaces it with a scaled one
// for the action buttons, while the video button keeps it.
QToolButton *toolBarButton(QWidget *form, const char *name)
{
    auto *button = new QToolButton(form);
    button->setObjectName(QString::fromLatin1(name));
    button->setIconSize(QSize(32, 32));
    return button;
}

// Looks the text up at the time of the call. The context string must equal the one in the
// QT_TRANSLATE_NOOP marks of retranslateUi; with another context the lookup finds nothing and
// returns the source text.
QString toolBarText(const char *text)
{
    return QCoreApplication::translate("MirelModeToolBarWidget", text);
}

} // namespace

// Creates all children, places them in the grid, and only then fills in the texts. The member
// pointers are null until this has run, so nothing may call keyLabels() or buttons() for use
// before it.
void Ui::MirelModeToolBarWidget::setupUi(QWidget *form)
{
    // A name the caller has already given is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("MirelModeToolBarWidget"));
    form->resize(550, 96);
    form->setWindowTitle(QString());
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(1);
    gridLayout->setContentsMargins(4, 4, 4, 4);
    // Row 0 holds nothing but this expanding spacer, which takes up spare height above the content
    // in rows 1 to 3.
    gridLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 20);

    // Row 1 holds the group titles, row 2 the key labels and row 3 the buttons. The separators
    // stand in columns 1, 8, 11 and 19 and span all three rows, so each title spans just the
    // columns between two of them: label_14 starts at column 2 and spans 6, which is columns 2 to
    // 7.
    line_4 = toolBarLine(form, "line_4");
    gridLayout->addWidget(line_4, 1, 1, 3, 1);
    label_14 = toolBarLabel(form, "label_14");
    gridLayout->addWidget(label_14, 1, 2, 1, 6);
    line = toolBarLine(form, "line");
    gridLayout->addWidget(line, 1, 8, 3, 1);
    label_15 = toolBarLabel(form, "label_15");
    gridLayout->addWidget(label_15, 1, 9, 1, 2);
    line_2 = toolBarLine(form, "line_2");
    gridLayout->addWidget(line_2, 1, 11, 3, 1);

    // The title of the colour group is a row of its own: arrow, key hint, title, key hint, arrow.
    // The layout has no parent until addLayout hands it to the grid, which is why its widgets are
    // given the form as parent directly.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(8);
    // Only the left margin is forced to zero; the other three are read first and written back
    // unchanged.
    int left = 0, top = 0, right = 0, bottom = 0;
    horizontalLayout->getContentsMargins(&left, &top, &right, &bottom);
    horizontalLayout->setContentsMargins(0, top, right, bottom);
    arrowLeftLabel = new QLabel(form);
    arrowLeftLabel->setObjectName(QStringLiteral("arrowLeftLabel"));
    horizontalLayout->addWidget(arrowLeftLabel);
    // Both key hints get the same stretch and label_17 gets none, so spare width is shared between
    // the two hints on either side of the title.
    QSizePolicy shared(QSizePolicy::Preferred, QSizePolicy::Preferred);
    shared.setHorizontalStretch(1);
    colourBackLabel = toolBarLabel(form, "colourBackLabel", Qt::AlignLeft | Qt::AlignVCenter);
    colourBackLabel->setSizePolicy(shared);
    horizontalLayout->addWidget(colourBackLabel);
    label_17 = toolBarLabel(form, "label_17");
    horizontalLayout->addWidget(label_17);
    colourNextLabel = toolBarLabel(form, "colourNextLabel", Qt::AlignRight | Qt::AlignVCenter);
    colourNextLabel->setSizePolicy(shared);
    horizontalLayout->addWidget(colourNextLabel);
    arrowRightLabel = new QLabel(form);
    arrowRightLabel->setObjectName(QStringLiteral("arrowRightLabel"));
    arrowRightLabel->setMinimumSize(0, 0);
    arrowRightLabel->setScaledContents(false);
    horizontalLayout->addWidget(arrowRightLabel);
    // Spans columns 12 to 18, the seven colour buttons.
    gridLayout->addLayout(horizontalLayout, 1, 12, 1, 7);

    line_3 = toolBarLine(form, "line_3");
    gridLayout->addWidget(line_3, 1, 19, 3, 1);
    label_19 = toolBarLabel(form, "label_19");
    gridLayout->addWidget(label_19, 1, 20);

    // The five arrays from here on are parallel: entry i of each describes the same button. For i
    // = 8 they give whiteLabel and whiteButton, both in column 12. A new button needs an entry at
    // the same position in every one, and in the lists of the other methods too.
    const char *const labelNames[] = {"allSeamsLabel",
                                      "horizontalSeamsLabel",
                                      "verticalSeamsLabel",
                                      "allEdgeSeamsLabel",
                                      "horizontalEdgeSeamsLabel",
                                      "verticalEdgeSeamsLabel",
                                      "smallModulesLabel",
                                      "largeModulesLabel",
                                      "whiteLabel",
                                      "redLabel",
                                      "greenLabel",
                                      "blueLabel",
                                      "cyanLabel",
                                      "magentaLabel",
                                      "yellowLabel",
                                      "videoLabel"};
    const char *const buttonNames[] = {"allSeamsButton",
                                       "horizontalSeamsButton",
                                       "verticalSeamsButton",
                                       "allEdgeSeamsButton",
                                       "horizontalEdgeSeamsButton",
                                       "verticalEdgeSeamsButton",
                                       "smallModulesButton",
                                       "largeModulesButton",
                                       "whiteButton",
                                       "redButton",
                                       "greenButton",
                                       "blueButton",
                                       "cyanButton",
                                       "magentaButton",
                                       "yellowButton",
                                       "videoButton"};
    // The gaps at 8, 11 and 19 are the separator columns, so a column cannot be computed from the
    // index by a fixed offset.
    const int columns[] = {2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 14, 15, 16, 17, 18, 20};
    // Holds the addresses of the member pointers, not their values, because the members are still
    // null here and the loop below assigns them through this array.
    QLabel **labels[] = {&allSeamsLabel,
                         &horizontalSeamsLabel,
                         &verticalSeamsLabel,
                         &allEdgeSeamsLabel,
                         &horizontalEdgeSeamsLabel,
                         &verticalEdgeSeamsLabel,
                         &smallModulesLabel,
                         &largeModulesLabel,
                         &whiteLabel,
                         &redLabel,
                         &greenLabel,
                         &blueLabel,
                         &cyanLabel,
                         &magentaLabel,
                         &yellowLabel,
                         &videoLabel};
    QToolButton **toolButtons[] = {&allSeamsButton,
                                   &horizontalSeamsButton,
                                   &verticalSeamsButton,
                                   &allEdgeSeamsButton,
                                   &horizontalEdgeSeamsButton,
                                   &verticalEdgeSeamsButton,
                                   &smallModulesButton,
                                   &largeModulesButton,
                                   &whiteButton,
                                   &redButton,
                                   &greenButton,
                                   &blueButton,
                                   &cyanButton,
                                   &magentaButton,
                                   &yellowButton,
                                   &videoButton};
    for (int i = 0; i < 16; ++i) {
        *labels[i] = toolBarLabel(form, labelNames[i]);
        gridLayout->addWidget(*labels[i], 2, columns[i]);
    }
    // Column 0 has only this expanding spacer, which takes up spare width to the left of the first
    // separator.
    gridLayout->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 0);
    for (int i = 0; i < 16; ++i) {
        *toolButtons[i] = toolBarButton(form, buttonNames[i]);
        gridLayout->addWidget(*toolButtons[i], 3, columns[i]);
    }
    // Must follow both loops, since it dereferences every label.
    retranslateUi(form);
    // Finds children by object name, so it has to come after they are created and named. The video
    // handlers do not follow its on_name_signal pattern and are connected by hand in the
    // constructor.
    QMetaObject::connectSlotsByName(form);
}

// Sets texts only and creates nothing, so it can be repeated. It leaves the buttons alone: the
// action buttons take their text from their actions, and the video button gets its text in
// retranslate().
void Ui::MirelModeToolBarWidget::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QString());
    label_14->setText(toolBarText("Seams"));
    label_15->setText(toolBarText("Colour"));
    arrowLeftLabel->setText(QString());
    colourBackLabel->setText(toolBarText("Ctrl+Space"));
    label_17->setText(toolBarText("Display Colour"));
    colourNextLabel->setText(toolBarText("Space"));
    arrowRightLabel->setText(QString());
    label_19->setText(toolBarText("Video"));
    // The keys of the tool's actions and key handling.
    static const char *const keys[] = {
        QT_TRANSLATE_NOOP("MirelModeToolBarWidget", "F1"), QT_TRANSLATE_NOOP("MirelModeToolBarWidget", "F2"),
        QT_TRANSLATE_NOOP("MirelModeToolBarWidget", "F3"), QT_TRANSLATE_NOOP("MirelModeToolBarWidget", "F4"),
        QT_TRANSLATE_NOOP("MirelModeToolBarWidget", "F5"), QT_TRANSLATE_NOOP("MirelModeToolBarWidget", "F6"),
        QT_TRANSLATE_NOOP("MirelModeToolBarWidget", "F7"), QT_TRANSLATE_NOOP("MirelModeToolBarWidget", "F8"),
        QT_TRANSLATE_NOOP("MirelModeToolBarWidget", "A"),  QT_TRANSLATE_NOOP("MirelModeToolBarWidget", "S"),
        QT_TRANSLATE_NOOP("MirelModeToolBarWidget", "D"),  QT_TRANSLATE_NOOP("MirelModeToolBarWidget", "F"),
        QT_TRANSLATE_NOOP("MirelModeToolBarWidget", "G"),  QT_TRANSLATE_NOOP("MirelModeToolBarWidget", "H"),
        QT_TRANSLATE_NOOP("MirelModeToolBarWidget", "J"),  QT_TRANSLATE_NOOP("MirelModeToolBarWidget", "Tab"),
    };
    // The keys are stored untranslated and translated here on every call. They are matched by
    // position: index 8 puts "A" over the white button and index 15 puts "Tab" over the video
    // button. The list must therefore have at least as many entries as keyLabels().
    const auto labels = keyLabels();
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i]->setText(toolBarText(keys[i]));
}

// Returns copies of the pointers as they are now, so an array taken before setupUi would hold
// nulls. The order is that of the grid columns.
std::array<QLabel *, 16> Ui::MirelModeToolBarWidget::keyLabels() const
{
    return {allSeamsLabel,
            horizontalSeamsLabel,
            verticalSeamsLabel,
            allEdgeSeamsLabel,
            horizontalEdgeSeamsLabel,
            verticalEdgeSeamsLabel,
            smallModulesLabel,
            largeModulesLabel,
            whiteLabel,
            redLabel,
            greenLabel,
            blueLabel,
            cyanLabel,
            magentaLabel,
            yellowLabel,
            videoLabel};
}

// Same order as keyLabels(). The video button must stay last: the constructor leaves out the last
// entry, and bindActions stops before it.
std::array<QToolButton *, 16> Ui::MirelModeToolBarWidget::buttons() const
{
    return {allSeamsButton,
            horizontalSeamsButton,
            verticalSeamsButton,
            allEdgeSeamsButton,
            horizontalEdgeSeamsButton,
            verticalEdgeSeamsButton,
            smallModulesButton,
            largeModulesButton,
            whiteButton,
            redButton,
            greenButton,
            blueButton,
            cyanButton,
            magentaButton,
            yellowButton,
            videoButton};
}

// Relies on the children existing once the base class is constructed, as the body uses them at
// once.
MirelModeToolBarWidget::MirelModeToolBarWidget(QWidget *parent)
    : TranslatableWidget<QWidget, Ui::MirelModeToolBarWidget>(parent)
{
    // The conversion drops any fraction, giving a whole number of pixels.
    const int iconSide = int(dpiScaled(32));
    const auto toolButtons = buttons();
    // The bound i + 1 < size stops at index 14, so the video button at index 15, which has no
    // action, is left out and set up separately below.
    for (size_t i = 0; i + 1 < toolButtons.size(); ++i) {
        toolButtons[i]->setIconSize(QSize(iconSide, iconSide));
        toolButtons[i]->setAutoRaise(true);
        // As wide as the button of its icon alone, however long the action's text: a button
        // whose action has no icon shows the text cut at its edge (the tool tip gives it whole)
        // instead of widening the tool bar, and with it the work area, beyond the screen.
        QStyleOptionToolButton option;
        // Copies the button's state, font metrics and palette into the option. The icon size is
        // read from the button afterwards, so it must already have been set above.
        option.initFrom(toolButtons[i]);
        option.iconSize = toolButtons[i]->iconSize();
        option.toolButtonStyle = Qt::ToolButtonIconOnly;
        // The style adds its own frame and margins to the icon size. If it added 6 pixels to a 32
        // pixel icon, the limit would be 38, whatever the text.
        const QSize iconButton =
            toolButtons[i]->style()->sizeFromContents(QStyle::CT_ToolButton, &option, option.iconSize, toolButtons[i]);
        toolButtons[i]->setMaximumWidth(iconButton.width());
    }
    // Actions the tool has not made yet are skipped here and picked up by showEvent.
    bindActions();

    videoButton->setIcon(iconFromFiles({QStringLiteral(":/icons/output_live_32x32.png")}));
    videoButton->setCheckable(true);
    videoButton->setAutoRaise(true);

    // Starts from a label's existing palette so that only the text colour changes, and for every
    // colour group, disabled included. The group titles keep their own colour.
    QPalette keyPalette = allSeamsLabel->palette();
    keyPalette.setBrush(QPalette::All, QPalette::WindowText, QBrush(QColor(224, 224, 224)));
    for (QLabel *label : keyLabels())
        label->setPalette(keyPalette);
    colourBackLabel->setPalette(keyPalette);
    colourNextLabel->setPalette(keyPalette);

    arrowLeftLabel->setPixmap(pixmapFromFile(QStringLiteral(":/icons/arrow_left_22x22.png"), 22));
    arrowRightLabel->setPixmap(pixmapFromFile(QStringLiteral(":/icons/arrow_right_22x22.png"), 22));

    // Uses pressed and released instead of clicked because the effect lasts as long as the button
    // is held, and clicked comes only once the hold is over.
    connect(videoButton, &QAbstractButton::pressed, this, &MirelModeToolBarWidget::videoPressed);
    connect(videoButton, &QAbstractButton::released, this, &MirelModeToolBarWidget::videoReleased);

    // Gives the video button its first text, which setupUi does not set. Inside a constructor the
    // virtual call runs this class's own version.
    retranslate();
}

MirelModeToolBarWidget::~MirelModeToolBarWidget() = default;

// May be called any number of times: a null action is skipped and a button already showing its
// action is left alone. If the tool has replaced an action, the button moves to the new one. The
// button does not take ownership of the action.
void MirelModeToolBarWidget::bindActions()
{
    // Follows the order of buttons() without the video button. Names differ at two positions:
    // modulesAction goes to smallModulesButton at index 6 and panelsAction to largeModulesButton
    // at index 7.
    QAction *const actions[] = {MirelModeTool::allSeamsAction,
                                MirelModeTool::horizontalSeamsAction,
                                MirelModeTool::verticalSeamsAction,
                                MirelModeTool::allEdgeSeamsAction,
                                MirelModeTool::horizontalEdgeSeamsAction,
                                MirelModeTool::verticalEdgeSeamsAction,
                                MirelModeTool::modulesAction,
                                MirelModeTool::panelsAction,
                                MirelModeTool::whiteAction,
                                MirelModeTool::redAction,
                                MirelModeTool::greenAction,
                                MirelModeTool::blueAction,
                                MirelModeTool::cyanAction,
                                MirelModeTool::magentaAction,
                                MirelModeTool::yellowAction};
    const auto toolButtons = buttons();
    for (size_t i = 0; i < std::size(actions); ++i) {
        if (actions[i] && toolButtons[i]->defaultAction() != actions[i])
            toolButtons[i]->setDefaultAction(actions[i]);
    }
}

// Show events can arrive many times, which bindActions allows for. An action still missing now
// leaves its button unbound until the next show.
void MirelModeToolBarWidget::showEvent(QShowEvent *event)
{
    bindActions();
    QWidget::showEvent(event);
}

void MirelModeToolBarWidget::retranslate()
{
    videoButton->setText(toolBarText("Display Video"));
}

// Changes only the look. setChecked emits neither pressed nor released, so a report from the
// application does not switch the video again.
void MirelModeToolBarWidget::setVideoButtonChecked(bool checked)
{
    videoButton->setChecked(checked);
}

// The flag is the reverse of the button: holding it down turns the Mirel video off, which brings
// up the input video.
void MirelModeToolBarWidget::videoPressed()
{
    MirelToolHooks::instance().setMirelVideoEnabled(false);
}

// Passes true whatever the state was before the press, so a hold that began with the input video
// already showing ends with it off as well.
void MirelModeToolBarWidget::videoReleased()
{
    MirelToolHooks::instance().setMirelVideoEnabled(true);
    // A checkable button toggles itself on a click before released is emitted, so its state here
    // depends on what it was during the hold. Clearing it last leaves it unchecked in either case.
    videoButton->setChecked(false);
}
