/*
 * Walks the visible windows of the program and writes one line for each thing a test can aim at or
 * read. describe takes each visible top-level window and its visible children, and addWidget adds
 * the widget's own line and those of its actions, items, tabs, presets, chip or scene. They share
 * one Lines object, which collects the text and keeps separators out of the fields. write saves
 * the result as a file, and startFromEnvironment calls write from a polling timer when a request
 * file appears.
 */
#include "widgets/main_window/E2eWidgetMap.h"

#include "vortan_core/Log.h"
#include "widgets/devices/DiscoveredPanelsChipWidget.h"
#include "widgets/main_window/MainWindow.h"
#include "widgets/notifications/NotificationWidget.h"
#include "widgets/presets/PresetDirectoryWidget.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QStringList>
#include <QTabBar>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

namespace E2eWidgetMap {

namespace {

// Items of a view looked at, at most: the first rows of long lists are enough to choose from.
constexpr int MaxItemsPerView = 400;
constexpr int RequestPollMs = 50;

// A tab or line end left in a text would shift the fields or split the entry. Each character is
// replaced on its own, so a carriage return with a line feed gives two spaces.
QString field(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // The Unicode line separator, which some readers also take for a line end.
    text.replace(QChar(0x2028), QLatin1Char(' '));
    return text;
}

QString nameOf(const QObject *object)
{
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}

class Lines
{
public:
    void add(const char *kind, const QString &name, const QString &className, const QRect &screen, bool enabled,
             const QString &text = QString())
    {
        m_stream << kind << '\t' << field(name) << '\t' << field(className) << '\t' << screen.x() << '\t' << screen.y()
                 << '\t' << screen.width() << '\t' << screen.height() << '\t' << (enabled ? 1 : 0) << '\t'
                 << field(text) << '\n';
    }
    // A state has no place: the empty QRect writes 0 for x, y, width and height, and the enabled
    // field is 1.
    void state(const QString &name, const QString &text) { add("state", name, QString(), QRect(), true, text); }
    QString text()
    {
        m_stream.flush();
        return m_text;
    }

private:
    // Declared before m_stream, which holds its address, so that the stream is destroyed while its
    // string still exists.
    QString m_text;
    QTextStream m_stream{&m_text};
};

QRect onScreen(const QWidget *widget, const QRect &local)
{
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// The first type that matches gives the text; a widget of none of these types gives an empty
// string. A button's text keeps its shortcut ampersand, and a spin box's text includes its prefix
// and suffix.
QString widgetText(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return spin->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->currentText();
    if (const auto *notification = qobject_cast<const NotificationWidget *>(widget))
        return notification->textLabel()->text();
    if (const auto *presets = qobject_cast<const PresetDirectoryWidget *>(widget))
        return QStringLiteral("tiles=%1 recording=%2").arg(presets->tileCount()).arg(presets->isRecording() ? 1 : 0);
    return QString();
}

void addActions(Lines &lines, const QWidget *holder)
{
    // An unnamed action goes by its text here, since the class name would be the same for all
    // plain actions. Hidden actions, separators and actions without a valid rectangle cannot be
    // clicked and are left out.
    if (const auto *menu = qobject_cast<const QMenu *>(holder)) {
        for (QAction *action : menu->actions()) {
            const QRect place = menu->actionGeometry(action);
            if (action->isVisible() && !action->isSeparator() && place.isValid())
                lines.add("action", action->objectName().isEmpty() ? action->text() : action->objectName(),
                          nameOf(menu), onScreen(menu, place), action->isEnabled(), action->text());
        }
    } else if (const auto *bar = qobject_cast<const QMenuBar *>(holder)) {
        // An entry that opens a menu goes by that menu's name. The lines of the open menu carry
        // the same name in their class field, so the two can be matched.
        for (QAction *action : bar->actions()) {
            const QRect place = bar->actionGeometry(action);
            if (action->isVisible() && place.isValid())
                lines.add("action", action->menu() ? nameOf(action->menu()) : nameOf(action), nameOf(bar),
                          onScreen(bar, place), action->isEnabled(), action->text());
        }
    } else if (const auto *button = qobject_cast<const QToolButton *>(holder)) {
        // A tool button without a default action adds no action line; with one, the whole button
        // is the place to click.
        if (QAction *action = button->defaultAction())
            lines.add("action", action->objectName().isEmpty() ? action->text() : action->objectName(), nameOf(button),
                      onScreen(button, button->rect()), action->isEnabled(), action->text());
    }
}

void addItems(Lines &lines, const QAbstractItemView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const QRect port = view->viewport()->rect();
    int looked = 0;
    // Depth first over the rows whose parents are laid out; a row outside the viewport is left out.
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty() && looked < MaxItemsPerView) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        for (int row = model->rowCount(parent) - 1; row >= 0 && looked < MaxItemsPerView; --row) {
            const QModelIndex index = model->index(row, 0, parent);
            ++looked;
            // visualRect answers in viewport coordinates, so the place is compared with the
            // viewport's rectangle and mapped to the screen through the viewport, not through the
            // view with its frame and headers.
            const QRect place = view->visualRect(index);
            // A row without a laid-out rectangle, such as one under a collapsed parent, is skipped
            // together with its children.
            if (place.isEmpty())
                continue;
            // The centre decides, so that a click in the middle of a listed item lands on it. In a
            // viewport 200 high, a row 24 high at y 180 has its centre at 191 and is listed; at y
            // 190 the centre is 201 and it is left out.
            if (port.contains(place.center()))
                lines.add("item", nameOf(view), QString(), onScreen(view->viewport(), place),
                          (model->flags(index) & Qt::ItemIsEnabled) != 0, index.data(Qt::DisplayRole).toString());
            // Tested also for a row outside the viewport, because its children can be in view
            // while the row itself is scrolled off the top.
            if (model->hasChildren(index))
                pending.push_back(index);
        }
    }
}

void addWidget(Lines &lines, const QWidget *widget)
{
    const QRect screen = onScreen(widget, widget->rect());
    const QString className = QString::fromLatin1(widget->metaObject()->className());
    // A widget with no object name gets no line of its own unless it is a button with a text, but
    // its actions, items and tabs are still added below.
    if (!widget->objectName().isEmpty())
        lines.add("widget", widget->objectName(), className, screen, widget->isEnabled(), widgetText(widget));
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->text().isEmpty())
        lines.add("button", QString(button->text()).remove(QLatin1Char('&')), className, screen, button->isEnabled(),
                  button->text());
    addActions(lines, widget);
    if (const auto *view = qobject_cast<const QAbstractItemView *>(widget))
        addItems(lines, view);
    if (const auto *bar = qobject_cast<const QTabBar *>(widget)) {
        for (int tab = 0; tab < bar->count(); ++tab)
            lines.add("tab", nameOf(bar), QString(), onScreen(bar, bar->tabRect(tab)), bar->isTabEnabled(tab),
                      bar->tabText(tab));
    }
    if (const auto *presets = qobject_cast<const PresetDirectoryWidget *>(widget)) {
        const QSize cell(qRound(presets->cellWidth()), qRound(presets->cellHeight()));
        // Starts at 1 and runs one past the count: 4 tiles give the entries 1 to 5, and an empty
        // directory still gives entry 1.
        for (quint64 number = 1; number <= presets->tileCount() + 1; ++number)
            lines.add("preset", QString::number(number), nameOf(presets),
                      onScreen(presets, QRect(presets->cellOfNumber(double(number)), cell)), true);
    }
    if (const auto *chip = qobject_cast<const DiscoveredPanelsChipWidget *>(widget)) {
        QStringList items;
        for (unsigned item = 0; item < chip->itemCount(); ++item)
            items << chip->itemText(item);
        lines.add("chip", chip->title(), nameOf(chip->parentWidget()), screen, chip->state() != chip->Disabled,
                  items.join(QStringLiteral(" | ")));
    }
    if (const auto *view = qobject_cast<const QGraphicsView *>(widget)) {
        if (!view->objectName().isEmpty()) {
            // Two scene points are mapped to the screen and their distance is written as the size:
            // at a scale of 0.5 the 1000 units give 500 pixels. mapFromScene rounds to whole
            // pixels, which over so long a distance hardly changes the scale read from it.
            const QPoint origin = view->viewport()->mapToGlobal(view->mapFromScene(QPointF(0, 0)));
            const QPoint far = view->viewport()->mapToGlobal(view->mapFromScene(QPointF(1000, 1000)));
            lines.add("scene", view->objectName(), QString::fromLatin1(view->metaObject()->className()),
                      QRect(origin, QSize(far.x() - origin.x(), far.y() - origin.y())), view->isEnabled());
        }
    }
}

} // namespace

QString describe(const States &states)
{
    Lines lines;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        lines.add("window", nameOf(window), QString::fromLatin1(window->metaObject()->className()), window->geometry(),
                  window->isEnabled(), window->windowTitle());
        addWidget(lines, window);
        for (QWidget *child : window->findChildren<QWidget *>()) {
            // findChildren goes through all levels and also finds dialogs and menus that have this
            // window as parent. Those are top-level windows with a turn of their own, so the
            // window() test keeps them from being listed twice.
            if (child->isVisible() && child->window() == window)
                addWidget(lines, child);
        }
    }
    QWidget *modal = QApplication::activeModalWidget();
    lines.state(QStringLiteral("modal"), modal ? nameOf(modal) : QString());
    QWidget *active = QApplication::activeWindow();
    lines.state(QStringLiteral("active"), active ? nameOf(active) : QString());
    if (const MainWindow *main = MainWindow::instance())
        lines.state(QStringLiteral("pages"), QString::number(main->pageStack().size()));
    // States may be empty, and calling an empty std::function throws.
    if (states) {
        for (const auto &[name, text] : states())
            lines.state(name, text);
    }
    return lines.text();
}

bool write(const QString &path, const States &states)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The count written is not tested here: QSaveFile remembers a write error, and commit then
    // fails and leaves the old file in place.
    file.write(describe(states).toUtf8());
    return file.commit();
}

void startFromEnvironment(QObject *parent, const States &states)
{
    const QString path = qEnvironmentVariable("CORVANE_E2E_WIDGET_MAP");
    if (path.isEmpty())
        return;
    auto *timer = new QTimer(parent);
    timer->setInterval(RequestPollMs);
    // The path and the states are captured by value, because the timer runs long after this call
    // has returned. Whatever the states function refers to must live as long as the parent, which
    // owns the timer.
    QObject::connect(timer, &QTimer::timeout, timer, [path, states] {
        const QString request = path + QStringLiteral(".request");
        // The request is removed before the map is written, so a request made during the writing
        // is served at a later tick, and the request file being gone does not yet mean that the
        // new map is there. If the removal fails nothing is written and the next tick tries again.
        if (QFileInfo::exists(request) && QFile::remove(request) && !write(path, states))
            logMessage(LogPriorities::Warning, "The widget map was not written to %s", qPrintable(path));
    });
    timer->start();
}

} // namespace E2eWidgetMap
