/*
 * Checks a proxy that stands in front of a property model: reads, edits and steps made on the
 * proxy are compared with what a recording source stored, and the source's change signals with
 * what the proxy emits in turn. The tests attach the source with setSourceModel, then drive either
 * side and read the spies. The two proxy types differ in that one keeps the base behaviour and the
 * other alters values and flags on the way out, which shows whether announcements pass through the
 * overrides. Further tests take the source away, replace it or destroy it.
 */
#include "vortan_widgets/AbstractProxyPropertyModel.h"

#include <QAction>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

namespace {

using Flags = AbstractPropertyModel::Flags;

// A source with stored values, flags and one action, whose edits and steps are recorded; change
// and setFlags announce like a real model's change handler does.
class SourceModel : public AbstractPropertyModel
{
public:
    explicit SourceModel(QString title) : m_title(std::move(title)) { }

    QString title() const override { return m_title; }
    // A property never stored gives an invalid QVariant, which is how the tests tell "no value"
    // from a value of 0.
    QVariant value(int property) const override
    {
        const auto found = m_values.find(property);
        return found == m_values.end() ? QVariant() : found->second;
    }
    bool setValue(int property, const QVariant &value) override
    {
        // Property 1 is the only editable one. A refused edit returns here, before anything is
        // stored or announced.
        if (property != 1)
            return false;
        change(property, value);
        return true;
    }
    bool stepValue(int property, const QVariant &steps) override
    {
        // Recorded before the answer is decided, so a refused step overwrites the last one too.
        lastSteps = steps;
        return property == 1;
    }
    QVariant description(int property, int form) const override
    {
        // Form 0 gives title and number, such as "first 4" for property 4 of the source "first";
        // other forms give an invalid value.
        return form == 0 ? QVariant(QStringLiteral("%1 %2").arg(m_title).arg(property)) : QVariant();
    }
    Flags flags(int property) const override
    {
        const auto found = m_flags.find(property);
        // Until setFlags has stored something for the property, the base class's default flags
        // apply.
        return found == m_flags.end() ? AbstractPropertyModel::flags(property) : found->second;
    }
    // The address of a member, the same on each call, so a test can compare the proxy's pointer
    // with the source's.
    QAction *action(int property) override { return property == 1 ? &m_action : nullptr; }
    void retranslate() override { ++retranslated; }
    void refresh() override { }

    void change(int property, const QVariant &value)
    {
        // Stored before the signal goes out, so whoever reads the value back while handling it
        // gets the new one.
        m_values[property] = value;
        emitValueChanged(property);
    }
    void setFlags(int property, Flags flags)
    {
        // As with values, the flags are in place before they are announced.
        m_flags[property] = flags;
        emitFlagsChanged(property);
    }

    QVariant lastSteps;
    int retranslated = 0;

private:
    QString m_title;
    std::map<int, QVariant> m_values;
    std::map<int, Flags> m_flags;
    QAction m_action;
};

// Overrides nothing but refresh, so the tests see the base proxy's own behaviour.
class PlainProxy : public AbstractProxyPropertyModel
{
public:
    void refresh() override { }
};

// Shows property 2 disabled and every value doubled, whatever the source says.
class AdjustingProxy : public PlainProxy
{
public:
    QVariant value(int property) const override
    {
        const QVariant source = AbstractProxyPropertyModel::value(property);
        // An invalid value is passed on as it is: toInt would turn it into 0, and a missing value
        // would look like a real one. A stored 21 comes out as 42.
        return source.isValid() ? QVariant(source.toInt() * 2) : source;
    }
    Flags flags(int property) const override
    {
        Flags result = AbstractProxyPropertyModel::flags(property);
        if (property == 2)
            result &= ~Flags(AbstractPropertyModel::Enabled);
        return result;
    }
};

TEST(AbstractProxyPropertyModel, WithoutASourceNothingIsShownOrEdited)
{
    PlainProxy proxy;
    SourceModel plain(QStringLiteral("plain"));
    // A plain model is enabled and visible by default; the proxy without a source is neither.
    EXPECT_EQ(plain.flags(3), Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible));
    // Property 1 is among them because SourceModel would accept its edits and steps.
    for (int property : {0, 1, 31}) {
        EXPECT_EQ(proxy.flags(property), Flags()) << property;
        EXPECT_FALSE(proxy.value(property).isValid());
        EXPECT_FALSE(proxy.description(property).isValid());
        EXPECT_FALSE(proxy.setValue(property, 4));
        EXPECT_FALSE(proxy.stepValue(property, 1));
        EXPECT_EQ(proxy.action(property), nullptr);
    }
    EXPECT_TRUE(proxy.title().isEmpty());
    EXPECT_EQ(proxy.context(), nullptr);
    proxy.retranslate();

    // Back to that after the source is taken away.
    proxy.setSourceModel(&plain);
    EXPECT_EQ(proxy.title(), QStringLiteral("plain"));
    proxy.setSourceModel(nullptr);
    EXPECT_EQ(proxy.sourceModel(), nullptr);
    EXPECT_EQ(proxy.flags(1), Flags());
    EXPECT_TRUE(proxy.title().isEmpty());
    // The source still emits after its removal; a count of 0 shows that the proxy no longer
    // listens.
    QSignalSpy values(&proxy, &AbstractPropertyModel::valueChanged);
    plain.change(1, 9);
    EXPECT_EQ(values.count(), 0);
}

TEST(AbstractProxyPropertyModel, EveryCallGoesToTheSourceUnchanged)
{
    SourceModel source(QStringLiteral("first"));
    // Set before the source is attached, so the proxy can know these values only by asking the
    // source for them.
    source.change(1, 7);
    source.setFlags(2, AbstractPropertyModel::Visible | AbstractPropertyModel::Warning);
    PlainProxy proxy;
    // The spies exist before setSourceModel, so a signal sent while the source is being attached
    // would be counted.
    QSignalSpy values(&proxy, &AbstractPropertyModel::valueChanged);
    QSignalSpy flags(&proxy, &AbstractPropertyModel::flagsChanged);
    proxy.setSourceModel(&source);
    // Changing the source announces nothing.
    EXPECT_EQ(values.count() + flags.count(), 0);

    EXPECT_EQ(proxy.title(), QStringLiteral("first"));
    EXPECT_EQ(proxy.value(1), QVariant(7));
    EXPECT_FALSE(proxy.value(5).isValid());
    EXPECT_EQ(proxy.description(4), QVariant(QStringLiteral("first 4")));
    EXPECT_FALSE(proxy.description(4, 1).isValid());
    EXPECT_EQ(proxy.flags(2), Flags(AbstractPropertyModel::Visible | AbstractPropertyModel::Warning));
    EXPECT_EQ(proxy.action(1), source.action(1));
    EXPECT_EQ(proxy.action(2), nullptr);
    EXPECT_TRUE(proxy.stepValue(1, -3));
    // Has to be read before the next step, which is refused but still recorded as 1.
    EXPECT_EQ(source.lastSteps, QVariant(-3));
    EXPECT_FALSE(proxy.stepValue(2, 1));
    EXPECT_FALSE(proxy.setValue(2, 1));
    proxy.retranslate();
    EXPECT_EQ(source.retranslated, 1);

    // An accepted edit comes back as the source's change, once, through the proxy.
    EXPECT_TRUE(proxy.setValue(1, 8));
    // One signal in all: the refused edit of property 2 above sent none, and the accepted one was
    // not doubled.
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values[0][0].toInt(), 1);
    EXPECT_EQ(values[0][1], QVariant(8));
}

TEST(AbstractProxyPropertyModel, TheSameSourceTwiceKeepsOneSetOfConnections)
{
    SourceModel source(QStringLiteral("first"));
    PlainProxy proxy;
    proxy.setSourceModel(&source);
    // A second set of connections would make each count below 2 instead of 1.
    proxy.setSourceModel(&source);
    QSignalSpy values(&proxy, &AbstractPropertyModel::valueChanged);
    QSignalSpy flags(&proxy, &AbstractPropertyModel::flagsChanged);
    source.change(3, 1);
    source.setFlags(3, AbstractPropertyModel::Visible);
    EXPECT_EQ(values.count(), 1);
    ASSERT_EQ(flags.count(), 1);
    EXPECT_EQ(flags[0][0].toInt(), 3);
    EXPECT_EQ(flags[0][1].value<Flags>(), Flags(AbstractPropertyModel::Visible));
}

TEST(AbstractProxyPropertyModel, AReplacedSourceNoLongerReachesTheProxy)
{
    SourceModel first(QStringLiteral("first"));
    SourceModel second(QStringLiteral("second"));
    PlainProxy proxy;
    proxy.setSourceModel(&first);
    // A connection of the proxy's own to the old source goes with the source, too.
    int ownCalls = 0;
    // The proxy is the receiver of this connection although the test made it, so replacing the
    // source has to cut everything between the two, not just what setSourceModel connected.
    QObject::connect(&first, &AbstractPropertyModel::valueChanged, &proxy, [&ownCalls] { ++ownCalls; });
    proxy.setSourceModel(&second);
    EXPECT_EQ(proxy.title(), QStringLiteral("second"));

    QSignalSpy values(&proxy, &AbstractPropertyModel::valueChanged);
    QSignalSpy flags(&proxy, &AbstractPropertyModel::flagsChanged);
    first.change(1, 5);
    first.setFlags(1, AbstractPropertyModel::Visible);
    // Counts cannot be negative, so a sum of 0 means that each of the three is 0.
    EXPECT_EQ(values.count() + flags.count() + ownCalls, 0);
    second.change(1, 6);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values[0][1], QVariant(6));
}

TEST(AbstractProxyPropertyModel, ChangesPassOnThroughTheSubclassOverrides)
{
    SourceModel source(QStringLiteral("first"));
    AdjustingProxy proxy;
    proxy.setSourceModel(&source);
    QSignalSpy values(&proxy, &AbstractPropertyModel::valueChanged);
    QSignalSpy flags(&proxy, &AbstractPropertyModel::flagsChanged);

    // The source announces 21 and the proxy 42, so the proxy has to announce its own value() and
    // not hand on the source's argument.
    source.change(2, 21);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values[0][0].toInt(), 2);
    EXPECT_EQ(values[0][1], QVariant(42));

    // Both properties get the same flags; the override takes Enabled from property 2, while
    // property 1 arrives unchanged.
    source.setFlags(2, AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
    source.setFlags(1, AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
    ASSERT_EQ(flags.count(), 2);
    EXPECT_EQ(flags[0][0].toInt(), 2);
    EXPECT_EQ(flags[0][1].value<Flags>(), Flags(AbstractPropertyModel::Visible));
    EXPECT_EQ(flags[1][1].value<Flags>(), Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible));
}

TEST(AbstractProxyPropertyModel, ADestroyedSourceLeavesTheProxyWithout)
{
    PlainProxy proxy;
    {
        // The inner block destroys the source while it is still attached; the proxy has to drop
        // its pointer by itself, as nobody calls setSourceModel(nullptr).
        SourceModel source(QStringLiteral("gone"));
        proxy.setSourceModel(&source);
    }
    EXPECT_EQ(proxy.sourceModel(), nullptr);
    EXPECT_EQ(proxy.flags(1), Flags());
    SourceModel next(QStringLiteral("next"));
    proxy.setSourceModel(&next);
    EXPECT_EQ(proxy.title(), QStringLiteral("next"));
}

} // namespace
