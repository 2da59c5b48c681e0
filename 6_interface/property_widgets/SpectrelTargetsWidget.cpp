/*
 * Shows and edits a set of colour targets: a selector for the whole set, a selector with X and Y
 * for each primary, and for white a selector with either X and Y or a temperature. Model values
 * arrive in updatePropertyValue and updatePropertyFlags, which find the editor through control()
 * and write values with its signals blocked; user edits leave through editModelValue. Two item
 * lists feed the selectors, and setTargetChoices must fill them before a kind can be shown. The
 * per-colour selectors see the lists through filters that hide the match-input entry unless the
 * whole set is on it.
 */
#include "property_widgets/SpectrelTargetsWidget.h"

#include "property_models/ColourTargetsPropertyModel.h"
#include "vortan_widgets/DragValWidget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>

#include <cmath>

namespace {

using TargetsModel = ColourTargetsPropertyModel;

// refreshTargets walks every number from the first to the last of these; a number without an
// editor is ignored, because control() returns null for it.
constexpr int FirstTargetsProperty = TargetsModel::TargetsType;
constexpr int LastTargetsProperty = TargetsModel::WhiteTemperature;
// One integer step of a coordinate edit is 0.0001 of chromaticity.
constexpr double CoordinateSteps = 10000.0;
// Upper limits in edit steps: 8000 steps are 0.8 for X and 9000 steps are 0.9 for Y.
constexpr int MaximumXSteps = 8000;
constexpr int MaximumYSteps = 9000;
constexpr int MinimumTemperature = 2000;
// Besides limiting the editor, this caps a model value before it is narrowed to int.
constexpr int MaximumTemperature = 11000;

QLabel *targetsRowLabel(QWidget *form, const char *name)
{
    auto *label = new QLabel(form);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The selector starts without rows; the widget's constructor gives it one of the shared lists or
// filters.
QComboBox *targetsSelector(QWidget *form, const char *name)
{
    auto *selector = new QComboBox(form);
    selector->setObjectName(QLatin1String(name));
    return selector;
}

// "X" edit and "Y" edit of a primary, then a spacer.
QHBoxLayout *targetsCoordinateRow(QWidget *form, const char *name, QLabel *&xLabel, DragValWidget *&xEdit,
                                  QLabel *&yLabel, DragValWidget *&yEdit, const QString &prefix)
{
    // The row has no parent until the caller adds it to the grid, whereas the labels and edits
    // belong to the form from the start.
    auto *row = new QHBoxLayout;
    row->setObjectName(QLatin1String(name));
    xLabel = new QLabel(form);
    // The prefix completes the object names: "red" gives redXLabel, redXEdit, redYLabel and
    // redYEdit.
    xLabel->setObjectName(prefix + QStringLiteral("XLabel"));
    xEdit = new DragValWidget(form);
    xEdit->setObjectName(prefix + QStringLiteral("XEdit"));
    yLabel = new QLabel(form);
    yLabel->setObjectName(prefix + QStringLiteral("YLabel"));
    yEdit = new DragValWidget(form);
    yEdit->setObjectName(prefix + QStringLiteral("YEdit"));
    row->addWidget(xLabel);
    row->addWidget(xEdit);
    row->addWidget(yLabel);
    row->addWidget(yEdit);
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}

// The row of a selector whose Qt::UserRole data is the value, or -1.
template<class Kind> int targetsSelectorRow(const QComboBox *selector, const QVariant &value)
{
    // The stored type must match exactly. A plain integer or the other enum is not converted but
    // gives -1, which leaves the selector without a current entry.
    if (!value.isValid() || value.userType() != qMetaTypeId<Kind>())
        return -1;
    const Kind wanted = value.value<Kind>();
    // The rows are those the selector shows, after any filter. A kind that the filter hides is
    // therefore not found, and the result is a row that can go straight to setCurrentIndex.
    for (int row = 0; row < selector->count(); ++row) {
        const QVariant data = selector->itemData(row);
        if (data.userType() == qMetaTypeId<Kind>() && data.value<Kind>() == wanted)
            return row;
    }
    return -1;
}

// A chromaticity in edit steps, rounded to the nearest step (a stored 0.69 is 6899.99... steps)
// and limited in double before it becomes an integer.
int coordinateSteps(double value)
{
    // NaN has no place in the limits below and no defined integer result, so it reads as 0.
    if (std::isnan(value))
        return 0;
    // For example, 0.3127 becomes 3127. The limit of a million steps keeps huge or infinite input
    // within int; the narrower range of the editor is set separately in setupCoordinate.
    return int(std::lround(qBound(-1.0e6, value * CoordinateSteps, 1.0e6)));
}

// Fills only the kinds, not the texts: retranslate() names the entries from this data, so it has
// to run after each fill. The list takes ownership of the items.
template<class Kind> void fillTargetsList(QStandardItemModel *list, const QList<Kind> &kinds)
{
    list->clear();
    for (Kind kind : kinds) {
        auto *item = new QStandardItem;
        item->setData(QVariant::fromValue(kind), Qt::UserRole);
        list->appendRow(item);
    }
}

} // namespace

// ---- TargetsTypeFilterModel --------------------------------------------------------------------

TargetsTypeFilterModel::TargetsTypeFilterModel(QObject *parent) : QSortFilterProxyModel(parent) { }

void TargetsTypeFilterModel::setShowAll(bool showAll)
{
    // Without a change the rows are not filtered again, so the selectors on this filter keep their
    // current entry.
    if (showAll == m_showAll)
        return;
    m_showAll = showAll;
    invalidateFilter();
}

// One class serves both lists, since the type of the row's data tells which enum to compare. Only
// the match-input entry is ever hidden; a row with other data, or none, stays.
bool TargetsTypeFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_showAll || !sourceModel())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!index.isValid())
        return true;
    const QVariant data = index.data(Qt::UserRole);
    if (data.userType() == qMetaTypeId<Spectrel::RgbTargets>())
        return data.value<Spectrel::RgbTargets>() != Spectrel::RgbTargets::MatchInput;
    if (data.userType() == qMetaTypeId<Spectrel::WhiteTargets>())
        return data.value<Spectrel::WhiteTargets>() != Spectrel::WhiteTargets::MatchInput;
    return true;
}

// ---- The form ----------------------------------------------------------------------------------

void Ui::SpectrelTargetsWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("SpectrelTargetsWidget"));
    form->resize(284, 150);
    gridLayout_2 = new QGridLayout(form);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));

    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    targetsTypeEdit = targetsSelector(form, "targetsTypeEdit");
    horizontalLayout_2->addWidget(targetsTypeEdit);
    horizontalLayout_2->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The selector of the whole set spans the three columns that the rows below use for label,
    // selector and edits.
    gridLayout_2->addLayout(horizontalLayout_2, 0, 0, 1, 3);

    redLabel = targetsRowLabel(form, "redLabel");
    redTargetTypeEdit = targetsSelector(form, "redTargetTypeEdit");
    horizontalLayout_3 = targetsCoordinateRow(form, "horizontalLayout_3", redXLabel, redXEdit, redYLabel, redYEdit,
                                              QStringLiteral("red"));
    greenLabel = targetsRowLabel(form, "greenLabel");
    greenTargetTypeEdit = targetsSelector(form, "greenTargetTypeEdit");
    horizontalLayout_4 = targetsCoordinateRow(form, "horizontalLayout_4", greenXLabel, greenXEdit, greenYLabel,
                                              greenYEdit, QStringLiteral("green"));
    blueLabel = targetsRowLabel(form, "blueLabel");
    blueTargetTypeEdit = targetsSelector(form, "blueTargetTypeEdit");
    horizontalLayout_5 = targetsCoordinateRow(form, "horizontalLayout_5", blueXLabel, blueXEdit, blueYLabel, blueYEdit,
                                              QStringLiteral("blue"));
    gridLayout_2->addWidget(redLabel, 1, 0);
    gridLayout_2->addWidget(redTargetTypeEdit, 1, 1);
    gridLayout_2->addLayout(horizontalLayout_3, 1, 2);
    gridLayout_2->addWidget(greenLabel, 2, 0);
    gridLayout_2->addWidget(greenTargetTypeEdit, 2, 1);
    gridLayout_2->addLayout(horizontalLayout_4, 2, 2);
    gridLayout_2->addWidget(blueLabel, 3, 0);
    gridLayout_2->addWidget(blueTargetTypeEdit, 3, 1);
    gridLayout_2->addLayout(horizontalLayout_5, 3, 2);

    whiteLabel = targetsRowLabel(form, "whiteLabel");
    whiteTargetTypeEdit = targetsSelector(form, "whiteTargetTypeEdit");
    // White has two alternative editors in one grid cell. The stack holds a page for X and Y, one
    // for the temperature and an empty one; updatePropertyFlags picks the page.
    whiteEditStack = new QStackedWidget(form);
    whiteEditStack->setObjectName(QStringLiteral("whiteEditStack"));

    // The pages are created without a parent and pass to the stack with addWidget.
    whiteTargetPage = new QWidget;
    whiteTargetPage->setObjectName(QStringLiteral("whiteTargetPage"));
    gridLayout_3 = new QGridLayout(whiteTargetPage);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setContentsMargins(0, 0, 0, 0);
    whiteXLabel = new QLabel(whiteTargetPage);
    whiteXLabel->setObjectName(QStringLiteral("whiteXLabel"));
    whiteXEdit = new DragValWidget(whiteTargetPage);
    whiteXEdit->setObjectName(QStringLiteral("whiteXEdit"));
    whiteYLabel = new QLabel(whiteTargetPage);
    whiteYLabel->setObjectName(QStringLiteral("whiteYLabel"));
    whiteYEdit = new DragValWidget(whiteTargetPage);
    whiteYEdit->setObjectName(QStringLiteral("whiteYEdit"));
    gridLayout_3->addWidget(whiteXLabel, 0, 0);
    gridLayout_3->addWidget(whiteXEdit, 0, 1);
    gridLayout_3->addWidget(whiteYLabel, 0, 3);
    gridLayout_3->addWidget(whiteYEdit, 0, 4);
    gridLayout_3->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 5);
    whiteEditStack->addWidget(whiteTargetPage);

    whiteTemperaturePage = new QWidget;
    whiteTemperaturePage->setObjectName(QStringLiteral("whiteTemperaturePage"));
    gridLayout_4 = new QGridLayout(whiteTemperaturePage);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    gridLayout_4->setContentsMargins(0, 0, 0, 0);
    whiteTemperatureEdit = new DragValWidget(whiteTemperaturePage);
    whiteTemperatureEdit->setObjectName(QStringLiteral("whiteTemperatureEdit"));
    gridLayout_4->addWidget(whiteTemperatureEdit, 0, 0);
    gridLayout_4->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    whiteEditStack->addWidget(whiteTemperaturePage);

    noWhitePage = new QWidget;
    noWhitePage->setObjectName(QStringLiteral("noWhitePage"));
    whiteEditStack->addWidget(noWhitePage);
    // The empty page stays up until the flags make X or the temperature visible.
    whiteEditStack->setCurrentWidget(noWhitePage);

    gridLayout_2->addWidget(whiteLabel, 4, 0);
    gridLayout_2->addWidget(whiteTargetTypeEdit, 4, 1);
    gridLayout_2->addWidget(whiteEditStack, 4, 2);

    // Needs all labels in place, so it follows the creation of the rows and pages.
    retranslateUi(form);
    QMetaObject::connectSlotsByName(form);
}

// Covers only the fixed labels. The entries of the selectors change with the offered choices and
// are named in SpectrelTargetsWidget::retranslate.
void Ui::SpectrelTargetsWidget::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QString());
    const auto text = [](const char *source) { return QCoreApplication::translate("SpectrelTargetsWidget", source); };
    redLabel->setText(text("Red"));
    greenLabel->setText(text("Green"));
    blueLabel->setText(text("Blue"));
    whiteLabel->setText(text("White"));
    for (QLabel *label : {redXLabel, greenXLabel, blueXLabel, whiteXLabel})
        label->setText(text("X"));
    for (QLabel *label : {redYLabel, greenYLabel, blueYLabel, whiteYLabel})
        label->setText(text("Y"));
}

// ---- SpectrelTargetsWidget ---------------------------------------------------------------------

SpectrelTargetsWidget::SpectrelTargetsWidget(QWidget *parent)
    : TranslatableWidget(parent),
      m_rgbList(new QStandardItemModel(this)),
      m_whiteList(new QStandardItemModel(this)),
      m_rgbFilter(new TargetsTypeFilterModel(this)),
      m_whiteFilter(new TargetsTypeFilterModel(this))
{
    m_rgbFilter->setSourceModel(m_rgbList);
    m_whiteFilter->setSourceModel(m_whiteList);
    // The whole-set selector takes the list unfiltered, so match input can always be picked there.
    // The three primaries share one filter, hence the same rows, but each selector keeps its own
    // current entry.
    targetsTypeEdit->setModel(m_rgbList);
    for (QComboBox *selector : {redTargetTypeEdit, greenTargetTypeEdit, blueTargetTypeEdit})
        selector->setModel(m_rgbFilter);
    whiteTargetTypeEdit->setModel(m_whiteFilter);
    // The lists are refilled, filtered and translated while the widget lives, so the width has to
    // follow the contents.
    for (QComboBox *selector : {redTargetTypeEdit, greenTargetTypeEdit, blueTargetTypeEdit, whiteTargetTypeEdit})
        selector->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    setupCoordinate(redXEdit, TargetsModel::RedTargetX, MaximumXSteps);
    setupCoordinate(redYEdit, TargetsModel::RedTargetY, MaximumYSteps);
    setupCoordinate(greenXEdit, TargetsModel::GreenTargetX, MaximumXSteps);
    setupCoordinate(greenYEdit, TargetsModel::GreenTargetY, MaximumYSteps);
    setupCoordinate(blueXEdit, TargetsModel::BlueTargetX, MaximumXSteps);
    setupCoordinate(blueYEdit, TargetsModel::BlueTargetY, MaximumYSteps);
    setupCoordinate(whiteXEdit, TargetsModel::WhiteTargetX, MaximumXSteps);
    setupCoordinate(whiteYEdit, TargetsModel::WhiteTargetY, MaximumYSteps);

    whiteTemperatureEdit->setDecimals(0);
    // Both pairs are equal because one integer step is one kelvin; the coordinates need a scale
    // between the two.
    whiteTemperatureEdit->setRange(MinimumTemperature, MaximumTemperature, MinimumTemperature, MaximumTemperature);
    whiteTemperatureEdit->setText(QStringLiteral("K"));
    // A typed temperature goes once, when the editor closes: applied keystroke by keystroke, the
    // first digit of "6500" would retarget the wall to the clamped 2000 K and leave an undo step.
    whiteTemperatureEdit->setOption(DragValWidget::CommitWhileTyping, false);
    whiteTemperatureEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(whiteTemperatureEdit, &DragValWidget::valueChanged, this,
            [this](int value) { editModelValue(TargetsModel::WhiteTemperature, value); });

    connectSelector(targetsTypeEdit, TargetsModel::TargetsType);
    connectSelector(redTargetTypeEdit, TargetsModel::RedTargetType);
    connectSelector(greenTargetTypeEdit, TargetsModel::GreenTargetType);
    connectSelector(blueTargetTypeEdit, TargetsModel::BlueTargetType);
    connectSelector(whiteTargetTypeEdit, TargetsModel::WhiteTargetType);
}

// Sets up one X or Y edit that works in whole steps and shows them as a chromaticity. With a
// maximum of 8000 the integers 0 to 8000 appear as 0.0000 to 0.8000, so the fourth decimal is
// exactly one step.
void SpectrelTargetsWidget::setupCoordinate(DragValWidget *edit, int property, int maximum)
{
    edit->setDecimals(4);
    edit->setRange(0, maximum, 0.0, maximum / CoordinateSteps);
    // As with the temperature, a half-typed coordinate must not reach the model.
    edit->setOption(DragValWidget::CommitWhileTyping, false);
    edit->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The way back from coordinateSteps: 3127 steps are sent as 0.3127. Dividing by a double keeps
    // the fraction that integer division would drop.
    connect(edit, &DragValWidget::valueChanged, this,
            [this, property](int steps) { editModelValue(property, steps / CoordinateSteps); });
}

void SpectrelTargetsWidget::connectSelector(QComboBox *selector, int property)
{
    // QComboBox sends activated only for a choice by the user, not for setCurrentIndex, so showing
    // a model value does not send it back as an edit.
    connect(selector, qOverload<int>(&QComboBox::activated), this, [this, selector, property](int row) {
        // The row counts in the selector's own, possibly filtered, model, so the kind must be read
        // through the selector and not from the source list.
        const QVariant kind = selector->itemData(row);
        if (kind.isValid())
            editModelValue(property, kind);
    });
}

// Replaces the kinds on offer. Clearing a list loses the current entry of each selector on it, so
// the model's values are shown again at the end.
void SpectrelTargetsWidget::setTargetChoices(const QList<Spectrel::RgbTargets> &rgbTargets,
                                             const QList<Spectrel::WhiteTargets> &whiteTargets)
{
    {
        // Emptying and refilling the lists moves the current index several times; none of these
        // steps may be announced. The block ends before the refresh below, which blocks each
        // editor itself.
        const QSignalBlocker blockers[] = {QSignalBlocker(targetsTypeEdit), QSignalBlocker(redTargetTypeEdit),
                                           QSignalBlocker(greenTargetTypeEdit), QSignalBlocker(blueTargetTypeEdit),
                                           QSignalBlocker(whiteTargetTypeEdit)};
        fillTargetsList(m_rgbList, rgbTargets);
        fillTargetsList(m_whiteList, whiteTargets);
        // The new items have no text yet.
        retranslate();
    }
    refreshTargets();
}

// Links the editors in reading order after the given widget and returns the last one, from which a
// caller can continue the chain. With a null start the chain simply begins at the whole-set
// selector. Both white editors are included, whichever page is up.
QWidget *SpectrelTargetsWidget::chainTabOrder(QWidget *from)
{
    QWidget *const chain[] = {
        targetsTypeEdit, redTargetTypeEdit,   redXEdit,  redYEdit,  greenTargetTypeEdit, greenXEdit,
        greenYEdit,      blueTargetTypeEdit,  blueXEdit, blueYEdit, whiteTargetTypeEdit, whiteXEdit,
        whiteYEdit,      whiteTemperatureEdit};
    QWidget *previous = from;
    for (QWidget *next : chain) {
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
    return previous;
}

void SpectrelTargetsWidget::refreshTargets()
{
    // Without a model the editors are left as they are.
    if (!model())
        return;
    // The kind of the whole set first, so that the filters follow it before the per-colour
    // selectors are filled.
    for (int property = FirstTargetsProperty; property <= LastTargetsProperty; ++property)
        refreshPropertyValue(property);
    // Flags are applied for the whole range too, so that both alternatives for white are seen and
    // the stack ends on the right page.
    for (int property = FirstTargetsProperty; property <= LastTargetsProperty; ++property)
        refreshPropertyFlags(property);
}

// The single mapping from property to editor, used for values and flags alike. Each result is
// either a QComboBox or a DragValWidget, and updatePropertyValue relies on that: another kind of
// editor would need its own branch there.
QWidget *SpectrelTargetsWidget::control(int property) const
{
    switch (property) {
    case TargetsModel::TargetsType:
        return targetsTypeEdit;
    case TargetsModel::RedTargetType:
        return redTargetTypeEdit;
    case TargetsModel::RedTargetX:
        return redXEdit;
    case TargetsModel::RedTargetY:
        return redYEdit;
    case TargetsModel::GreenTargetType:
        return greenTargetTypeEdit;
    case TargetsModel::GreenTargetX:
        return greenXEdit;
    case TargetsModel::GreenTargetY:
        return greenYEdit;
    case TargetsModel::BlueTargetType:
        return blueTargetTypeEdit;
    case TargetsModel::BlueTargetX:
        return blueXEdit;
    case TargetsModel::BlueTargetY:
        return blueYEdit;
    case TargetsModel::WhiteTargetType:
        return whiteTargetTypeEdit;
    case TargetsModel::WhiteTargetX:
        return whiteXEdit;
    case TargetsModel::WhiteTargetY:
        return whiteYEdit;
    case TargetsModel::WhiteTemperature:
        return whiteTemperatureEdit;
    default:
        // Callers take null as a property that is not shown here and ignore it.
        return nullptr;
    }
}

// Shows or hides the match-input entry in the per-colour selectors. It follows the kind of the
// whole set: with match input there, the single colours may show it too.
void SpectrelTargetsWidget::setShowAll(bool showAll)
{
    if (showAll == m_rgbFilter->showAll() && showAll == m_whiteFilter->showAll())
        return;
    {
        // Filtering can remove the current row and make a selector jump to another one; that is no
        // edit. The whole-set selector is not filtered and needs no block.
        const QSignalBlocker blockers[] = {QSignalBlocker(redTargetTypeEdit), QSignalBlocker(greenTargetTypeEdit),
                                           QSignalBlocker(blueTargetTypeEdit), QSignalBlocker(whiteTargetTypeEdit)};
        m_rgbFilter->setShowAll(showAll);
        m_whiteFilter->setShowAll(showAll);
    }
    // Rows came or went under the per-colour selectors: show the model's kinds again.
    if (model()) {
        // An entry that was missing a moment ago can now be found, and one that went away leaves
        // its selector blank. None of these properties is TargetsType, so their update does not
        // lead back here.
        for (int property : {TargetsModel::RedTargetType, TargetsModel::GreenTargetType, TargetsModel::BlueTargetType,
                             TargetsModel::WhiteTargetType})
            refreshPropertyValue(property);
    }
}

void SpectrelTargetsWidget::updatePropertyValue(int property, const QVariant &value)
{
    QWidget *widget = control(property);
    if (!widget)
        return;
    // The filters must change before any per-colour kind is looked up, or match input would not be
    // among the rows. An invalid value or one of another type counts as not matching the input,
    // which hides the entry.
    if (property == TargetsModel::TargetsType) {
        const bool matchInput = value.userType() == qMetaTypeId<Spectrel::RgbTargets>() &&
            value.value<Spectrel::RgbTargets>() == Spectrel::RgbTargets::MatchInput;
        setShowAll(matchInput);
    }
    if (auto *selector = qobject_cast<QComboBox *>(widget)) {
        const QSignalBlocker blocker(selector);
        // White has its own enum, so the lookup must use the matching type; with the wrong one no
        // row would compare equal. A result of -1 clears the selection.
        selector->setCurrentIndex(property == TargetsModel::WhiteTargetType
                                      ? targetsSelectorRow<Spectrel::WhiteTargets>(selector, value)
                                      : targetsSelectorRow<Spectrel::RgbTargets>(selector, value));
        return;
    }
    // The cast is unchecked: whatever control() returns that is not a selector is a DragValWidget.
    auto *edit = static_cast<DragValWidget *>(widget);
    const QSignalBlocker blocker(edit);
    // Turns false for an invalid value and, below, for one that does not convert; in both cases
    // the edit is cleared at the end instead of showing a false 0.
    bool ok = value.isValid();
    if (property == TargetsModel::WhiteTemperature) {
        const qulonglong kelvin = ok ? value.toULongLong(&ok) : 0;
        // Limited while still 64 bits wide, so that a huge value cannot wrap in the int: 20000 is
        // shown as 11000.
        if (ok)
            edit->setValue(int(qMin<qulonglong>(kelvin, MaximumTemperature)));
    } else {
        const double coordinate = ok ? value.toDouble(&ok) : 0.0;
        if (ok)
            edit->setValue(coordinateSteps(coordinate));
    }
    if (!ok)
        edit->clear();
}

void SpectrelTargetsWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    QWidget *widget = control(property);
    if (!widget)
        return;
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    // Enabling applies to every editor, but visibility only to the white ones handled below.
    widget->setEnabled(enabled);
    switch (property) {
    case TargetsModel::WhiteTargetType:
        // The white row comes and goes as a whole, with its label and whichever page is up.
        whiteTargetTypeEdit->setVisible(visible);
        whiteLabel->setVisible(visible);
        whiteEditStack->setVisible(visible);
        break;
    case TargetsModel::WhiteTargetX:
    // X stands for the X and Y page when the page is chosen. A visible alternative brings its page
    // up; a hidden one selects the empty page only if the other is hidden as well. So if the
    // temperature becomes visible and X is then reported hidden, the temperature page stays, and
    // the order of the two reports does not matter.
    case TargetsModel::WhiteTemperature: {
        widget->setVisible(visible);
        const bool temperature = property == TargetsModel::WhiteTemperature;
        const int other = temperature ? TargetsModel::WhiteTargetX : TargetsModel::WhiteTemperature;
        if (visible)
            whiteEditStack->setCurrentWidget(temperature ? whiteTemperaturePage : whiteTargetPage);
        else if (!propertyFlags(other).testFlag(AbstractPropertyModel::Visible))
            whiteEditStack->setCurrentWidget(noWhitePage);
        break;
    }
    // Y follows its own flag but has no say in the page.
    case TargetsModel::WhiteTargetY:
        widget->setVisible(visible);
        break;
    // For the primaries and the whole set the visible flag is ignored; these editors stay in place
    // and are only enabled or disabled.
    default:
        break;
    }
}

void SpectrelTargetsWidget::onModelChanged()
{
    refreshTargets();
}

// Names each entry from the kind stored in it, so it serves both a change of language and a fresh
// fill. Only texts change and the rows stay, so current entries survive; the filtered selectors
// get the new names through their source list.
void SpectrelTargetsWidget::retranslate()
{
    for (int row = 0; row < m_rgbList->rowCount(); ++row) {
        QStandardItem *item = m_rgbList->item(row);
        item->setText(colourSpaceTargetName(item->data(Qt::UserRole).value<Spectrel::RgbTargets>()));
    }
    for (int row = 0; row < m_whiteList->rowCount(); ++row) {
        QStandardItem *item = m_whiteList->item(row);
        item->setText(whiteTargetName(item->data(Qt::UserRole).value<Spectrel::WhiteTargets>()));
    }
}
