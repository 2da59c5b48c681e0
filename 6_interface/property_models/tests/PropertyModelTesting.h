#pragma once
// What the property models' tests share: a record of a model's change signals as short strings,
// and the forwarding of one stored object's or array's committed changes to a handler, as the
// platform configuration forwards them in the program. Main thread only.

#include "property_model_core/AbstractPropertyModel.h"

#include "appengine/dialogs/MessageBoxes.h"

#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/ArrayTransponder.h"
#include "archive/ObjectRef.h"
#include "archive/ObjectTransponder.h"

#include <QObject>

#include <gtest/gtest.h>

#include <deque>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace property_model_test {

// A value as short text: "-" for an invalid one, "true"/"false", numbers (also of the stacking,
// HDR format, gamut, marker mode and failover enumerations), a frame or "none" for an optional
// frame, "WxH" for sizes, "(l,t,r,b)" for rectangles (edges), otherwise the QVariant's string.
std::string text(const QVariant &value);

// Every valueChanged ("v<id>=<value>") and flagsChanged ("f<id>=0x<flags>") of a model, in order.
class SignalRecord
{
public:
    explicit SignalRecord(AbstractPropertyModel &model);

    // The signals since the last call, joined by spaces.
    std::string take();

private:
    std::vector<std::string> m_entries;
    QMetaObject::Connection m_values;
    QMetaObject::Connection m_flags;
};

// Adds a default T at the reference unless the project holds one there.
template<class T> void ensureObject(object_test::ProjectTestDatabase &project, const Archive::ObjectRef &ref)
{
    if (!Archive::getObject(ref).as<T>())
        project.add(ref.arrayId, std::make_unique<T>(), ref.objectId);
}

// A change signal whose new object is the given one (null: removed), for handlers fed by hand.
Archive::ObjectChangeSignal changeTo(std::shared_ptr<const Archive::ObjectBase> object);

// Calls the handler with every committed change of the object while it lives.
class ObjectFollower
{
public:
    ObjectFollower(const Archive::ObjectRef &ref, std::function<void(const Archive::ObjectChangeSignal &)> handler);

private:
    Archive::ObjectTransponder m_transponder;
};

// The same for every commit that changes the array.
class ArrayFollower
{
public:
    ArrayFollower(Archive::ArrayId arrayId, std::function<void(const Archive::ArrayChangeSignal &)> handler);

private:
    Archive::ArrayTransponder m_transponder;
};

// Answers questions as scripted (No when the script is empty) and records every box as
// "<kind> <title>: <text>"; every box has no default button and a question Yes and No.
class ScriptedBoxes : public MessageBoxes
{
public:
    QMessageBox::StandardButton show(Kind kind, QWidget *, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) override
    {
        shown.push_back(std::to_string(int(kind)) + " " + title.toStdString() + ": " + text.toStdString());
        EXPECT_EQ(defaultButton, QMessageBox::NoButton);
        if (kind != Kind::Question)
            return QMessageBox::Ok;
        EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
        if (answers.empty())
            return QMessageBox::No;
        const QMessageBox::StandardButton answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<QMessageBox::StandardButton> answers;
    std::vector<std::string> shown;
};

} // namespace property_model_test
