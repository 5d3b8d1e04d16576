/*
 * Captures what an object's own properties read, skipping those QObject declares, and later
 * re-reads them to emit the NOTIFY signal of each property whose value changed, each distinct
 * signal at most once.
 */
#include "viewmodels/PropertySnapshot.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <QSet>

namespace ztl {

PropertySnapshot::PropertySnapshot(const QObject* object)
    : m_values(read(object))
{
}

QList<QVariant> PropertySnapshot::read(const QObject* object)
{
    // QObject's own objectName is no part of any value.
    const QMetaObject* meta = object->metaObject();
    QList<QVariant> values;
    // Starting past QObject's own properties leaves objectName out, so entry 0 is the first
    // property the object's classes declare.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        values.append(meta->property(i).read(object));
    return values;
}

void PropertySnapshot::notifyChanges(QObject* object) const
{
    const QMetaObject* meta = object->metaObject();
    const QList<QVariant> now = read(object);
    const int first = QObject::staticMetaObject.propertyCount();
    QSet<int> sent;
    for (int i = 0; i < now.size(); ++i) {
        const QMetaProperty property = meta->property(first + i);
        if (!property.hasNotifySignal() || now.at(i) == m_values.at(i))
            continue;
        const QMetaMethod signal = property.notifySignal();
        // PriceVM's properties all share changed(), so any number of differing values still emits
        // it only once.
        if (sent.contains(signal.methodIndex()))
            continue;
        sent.insert(signal.methodIndex());
        signal.invoke(object, Qt::DirectConnection);
    }
}

} // namespace ztl
