#pragma once

#include <QList>
#include <QVariant>

#include <utility>

class QObject;

namespace ztl {

// What an object's properties read at one moment. Once the object has replaced what it holds,
// notifyChanges() sends the NOTIFY signal of every property that now reads differently, each
// signal once: a view model that replaces its value this way cannot leave a property's signal
// out, whatever members the value gains.
class PropertySnapshot
{
public:
    explicit PropertySnapshot(const QObject* object);

    void notifyChanges(QObject* object) const;

    // Replaces what the object holds in `value` with `next`, then tells what changed; returns
    // what it held, for the caller to let go of where it sees fit.
    template <typename Value>
    static Value replace(QObject* object, Value& value, Value next)
    {
        const PropertySnapshot before(object);
        Value held = std::exchange(value, std::move(next));
        before.notifyChanges(object);
        return held;
    }

private:
    static QList<QVariant> read(const QObject* object);

    QList<QVariant> m_values;
};

} // namespace ztl
