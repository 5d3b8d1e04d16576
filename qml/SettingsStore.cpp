/*
 * Backs the properties a QML document declares on this object with QSettings. componentComplete
 * reads each stored value under its key, records the result, then connects its change notice to
 * store. store writes only the property whose notice arrived, only when its value differs from the
 * recorded one, and only while SettingsFile allows writing.
 */
#include "qml/SettingsStore.h"

#include "app/SettingsFile.h"

#include <QMetaProperty>
#include <QSettings>

namespace ztl {

SettingsStore::SettingsStore(QObject* parent)
    : QObject(parent)
{
}

void SettingsStore::setCategory(const QString& category)
{
    if (category == m_category)
        return;
    m_category = category;
    Q_EMIT categoryChanged();
}

QString SettingsStore::key(const QMetaProperty& property) const
{
    const QString name = QString::fromLatin1(property.name());
    // Category "audio" and property "volume" give "audio/volume"; an empty category gives just
    // "volume".
    return m_category.isEmpty() ? name : m_category + QLatin1Char('/') + name;
}

void SettingsStore::componentComplete()
{
    const QSettings settings;
    const QMetaObject* meta = metaObject();
    const int storeSlot = meta->indexOfSlot("store()");
    // Starting past the class's own properties leaves only those the document adds.
    for (int i = staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        QMetaProperty property = meta->property(i);
        const QVariant stored = settings.value(key(property));
        if (stored.isValid())
            property.write(this, stored);
        m_values.insert(key(property), property.read(this));
        // Connected once read, so that reading writes nothing.
        if (property.hasNotifySignal())
            QMetaObject::connect(this, property.notifySignalIndex(), this, storeSlot);
    }
}

void SettingsStore::store()
{
    const QMetaObject* meta = metaObject();
    for (int i = staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = property.read(this);
        // A value set again as it was (the notice comes all the same through an alias) is no
        // change.
        QVariant& known = m_values[key(property)];
        // Only the property whose notice called this slot is considered, and an unchanged value is
        // skipped.
        if (property.notifySignalIndex() != senderSignalIndex() || value == known)
            continue;
        known = value;
        if (SettingsFile::writable())
            QSettings().setValue(key(property), value);
    }
}

} // namespace ztl
