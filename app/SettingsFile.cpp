#include "app/SettingsFile.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSettings>
#include <QStringDecoder>

namespace ztl {
namespace {

Q_LOGGING_CATEGORY(lcSettings, "ztl.app")

bool isText(const QByteArray& content)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(content);
    return !utf8.hasError() && !content.contains('\0');
}

// What the process learnt of its settings file: writes may come from any object, and the
// window learns it from whichever SettingsFile it reads.
struct Finding
{
    QMutex mutex;
    QString damagedPath;
    QPointer<SettingsFile> watcher;
};

Finding& finding()
{
    static Finding state;
    return state;
}

} // namespace

SettingsFile::SettingsFile(QObject* parent)
    : QObject(parent)
{
    {
        QMutexLocker lock(&finding().mutex);
        finding().watcher = this;
    }
    writable();
}

QString SettingsFile::damagedPath() const
{
    QMutexLocker lock(&finding().mutex);
    return finding().damagedPath;
}

QString SettingsFile::damage(const QSettings& settings)
{
    if (settings.status() == QSettings::AccessError)
        return QStringLiteral("the settings file %1 cannot be read").arg(settings.fileName());
    // The settings reader takes most random bytes without a word, as keys of nobody's; the
    // file it writes is always UTF-8 text.
    QFile file(settings.fileName());
    const bool text = !file.open(QIODevice::ReadOnly) || isText(file.readAll());
    if (settings.status() == QSettings::FormatError || !text) {
        return QStringLiteral("the settings file %1 is damaged (not in the settings format)")
            .arg(settings.fileName());
    }
    return {};
}

bool SettingsFile::writable()
{
    // A settings object made now reads the file again where it changed since it was last read.
    // One it cannot read at all QSettings does not write either.
    const QSettings settings;
    const QString why = settings.status() == QSettings::AccessError ? QString() : damage(settings);
    if (why.isEmpty())
        return true;
    QPointer<SettingsFile> watcher;
    {
        QMutexLocker lock(&finding().mutex);
        if (!finding().damagedPath.isEmpty())
            return false;
        finding().damagedPath = settings.fileName();
        watcher = finding().watcher;
    }
    qCWarning(lcSettings).noquote()
        << "settings not saved:" << why
        << "— it is left as it is, and what changes until the program ends is not kept";
    // Once the write that found it is over, and what it changed shows: a page that comes with
    // it takes the keyboard as it shows, and would take it from the window's notice.
    if (watcher)
        QMetaObject::invokeMethod(watcher, &SettingsFile::damagedPathChanged, Qt::QueuedConnection);
    return false;
}

} // namespace ztl
