#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QMetaProperty;

namespace ztl {

// The window's own values in the settings store (the tab it remembers, the colour scheme, who
// has seen the onboarding), kept as Qt's Settings type keeps them: each property a document
// declares on it is read from its category once the object is complete and written back as
// it changes. A value is declared on it, and aliased from where it is used: an alias declared
// on it does not report its changes here. Qt's type writes around the settings file's check
// (it wrote a damaged file over at the window's first start on it); here every write asks the
// check first, as the program's other writes do.
class SettingsStore : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    QML_ELEMENT

public:
    explicit SettingsStore(QObject* parent = nullptr);

    QString category() const { return m_category; }
    void setCategory(const QString& category);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void categoryChanged();

private Q_SLOTS:
    void store();

private:
    QString key(const QMetaProperty& property) const;

    QString m_category;
    // By key: the value last read or written.
    QHash<QString, QVariant> m_values;
};

} // namespace ztl
