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

    // Replaces what the object holds in `value` with `next`, then tells what changed.
    template <typename Value>
    static void replace(QObject* object, Value& value, Value next)
    {
        const PropertySnapshot before(object);
        value = std::move(next);
        before.notifyChanges(object);
    }

private:
    static QList<QVariant> read(const QObject* object);

    QList<QVariant> m_values;
};

} // namespace ztl
