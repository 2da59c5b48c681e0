#include "processor_status_pages/ProcessorStatusForm.h"

#include "widgets/menu/SettingsHeaderLabel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QWidget>

namespace ProcessorStatusForm {

void Form::build(QWidget *page, const Layout &layout)
{
    m_context = layout.context;
    if (page->objectName().isEmpty())
        page->setObjectName(QString::fromLatin1(layout.objectName));
    page->resize(layout.size);
    gridLayout = new QGridLayout(page);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    auto *left = new QWidget(page);
    left->setObjectName(QStringLiteral("widget"));
    auto *right = new QWidget(page);
    right->setObjectName(QStringLiteral("widget_2"));
    gridLayout->addWidget(left, 0, 0);
    gridLayout->addWidget(right, 0, 1);
    buildColumn(left, "gridLayout_2", layout.left);
    buildColumn(right, "gridLayout_4", layout.right);
    retranslate(page);
}

void Form::buildColumn(QWidget *column, const char *layoutName, const std::vector<Item> &items)
{
    auto *grid = new QGridLayout(column);
    grid->setObjectName(QString::fromLatin1(layoutName));
    grid->setContentsMargins(0, 0, 0, 0);
    // The grid items go into: the column's grid, or the open block's.
    QGridLayout *target = grid;
    QWidget *parent = column;
    int outerRow = 0;
    int row = 0;
    for (const Item &item : items) {
        switch (item.kind) {
        case Kind::Heading: {
            auto *header = new SettingsHeaderLabel(parent);
            header->setObjectName(QString::fromLatin1(item.object));
            target->addWidget(header, row++, 0, 1, 2);
            m_translated.push_back({header, item.text});
            break;
        }
        case Kind::Row: {
            auto *caption = new QLabel(parent);
            caption->setObjectName(item.object ? QString::fromLatin1(item.object)
                                               : QStringLiteral("label_%1").arg(++m_genericNames));
            caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            auto *display = new QLabel(parent);
            const QString name = QString::fromLatin1(item.display);
            display->setObjectName(name);
            display->setText(QString::fromLatin1(item.defaultText));
            target->addWidget(caption, row, 0);
            target->addWidget(display, row++, 1);
            m_translated.push_back({caption, item.text});
            if (item.translatedDefault)
                m_translated.push_back({display, item.defaultText});
            m_displays.push_back(display);
            m_byName[name] = display;
            m_captions[name] = caption;
            break;
        }
        case Kind::Gap:
            target->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), row++, 0);
            break;
        case Kind::BeginBlock: {
            auto *block = new QWidget(column);
            block->setObjectName(QString::fromLatin1(item.object));
            auto *blockGrid = new QGridLayout(block);
            blockGrid->setObjectName(QString::fromLatin1(item.display));
            blockGrid->setContentsMargins(0, 0, 0, 0);
            grid->addWidget(block, row, 0, 1, 2);
            outerRow = row + 1;
            target = blockGrid;
            parent = block;
            row = 0;
            break;
        }
        case Kind::EndBlock:
            target = grid;
            parent = column;
            row = outerRow;
            break;
        case Kind::Stretch:
            target->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), row++, 0);
            break;
        }
    }
}

void Form::retranslate(QWidget *page)
{
    page->setWindowTitle(QCoreApplication::translate(m_context, "Form"));
    for (const Translated &entry : m_translated)
        entry.label->setText(QCoreApplication::translate(m_context, entry.text));
}

QLabel *Form::display(const QString &object) const
{
    const auto found = m_byName.find(object);
    return found == m_byName.end() ? nullptr : found->second;
}

QLabel *Form::caption(const QString &display) const
{
    const auto found = m_captions.find(display);
    return found == m_captions.end() ? nullptr : found->second;
}

} // namespace ProcessorStatusForm
