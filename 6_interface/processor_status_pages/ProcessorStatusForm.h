#pragma once
// The read-only two-column form of a hardware status page, built from a table: per column a list
// of section headings (SettingsHeaderLabel spanning both grid columns), rows (a caption aligned
// right and vertically centred, then a value label), fixed gaps of 20 x 10, blocks (a sub-widget
// with a grid of its own spanning both columns, so that hiding it hides its rows) and the closing
// expanding spacer of 20 x 0. Captions, headings and the defaults marked translated are set again
// by retranslate, in the page's translation context; the other defaults only once. Main thread.

#include <QSize>
#include <QString>

#include <map>
#include <vector>

class QGridLayout;
class QLabel;
class QWidget;

namespace ProcessorStatusForm {

enum class Kind { Heading, Row, Gap, BeginBlock, EndBlock, Stretch };

struct Item
{
    Kind kind = Kind::Gap;
    // Heading or caption text (translated); null for the others.
    const char *text = nullptr;
    // Heading, caption or block object name; null: a generic "label_<n>" for a caption.
    const char *object = nullptr;
    // Row: the value label's object name. Block: its grid's object name.
    const char *display = nullptr;
    const char *defaultText = nullptr;
    bool translatedDefault = false;
};

inline Item heading(const char *text, const char *object)
{
    return {Kind::Heading, text, object, nullptr, nullptr, false};
}
inline Item row(const char *text, const char *caption, const char *display, const char *defaultText)
{
    return {Kind::Row, text, caption, display, defaultText, false};
}
// A row whose default text is set again with every retranslation.
inline Item translatedRow(const char *text, const char *caption, const char *display, const char *defaultText)
{
    return {Kind::Row, text, caption, display, defaultText, true};
}
inline Item gap()
{
    return {};
}
inline Item beginBlock(const char *object, const char *layout)
{
    return {Kind::BeginBlock, nullptr, object, layout, nullptr, false};
}
inline Item endBlock()
{
    return {Kind::EndBlock, nullptr, nullptr, nullptr, nullptr, false};
}
inline Item stretch()
{
    return {Kind::Stretch, nullptr, nullptr, nullptr, nullptr, false};
}

struct Layout
{
    const char *context;
    const char *objectName;
    QSize size;
    std::vector<Item> left;
    std::vector<Item> right;
};

class Form
{
public:
    // Builds the form on the page: the page's grid "gridLayout" holding the column widgets "widget"
    // (grid "gridLayout_2") and "widget_2" (grid "gridLayout_4"), every inner grid with margins 0.
    void build(QWidget *page, const Layout &layout);
    void retranslate(QWidget *page);

    QGridLayout *gridLayout = nullptr;

    // The value label of that object name; null for a name the form does not have.
    QLabel *display(const QString &object) const;
    // The caption of the row of that value label; null as above.
    QLabel *caption(const QString &display) const;
    // Every value label, in table order.
    const std::vector<QLabel *> &displays() const { return m_displays; }

private:
    struct Translated
    {
        QLabel *label;
        const char *text;
    };

    void buildColumn(QWidget *column, const char *layoutName, const std::vector<Item> &items);

    const char *m_context = nullptr;
    int m_genericNames = 0;
    std::vector<Translated> m_translated;
    std::vector<QLabel *> m_displays;
    std::map<QString, QLabel *> m_byName;
    std::map<QString, QLabel *> m_captions;
};

} // namespace ProcessorStatusForm
