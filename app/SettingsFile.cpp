#include "app/SettingsFile.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QStringDecoder>

#include <atomic>

namespace ztl {
namespace {

Q_LOGGING_CATEGORY(lcSettings, "ztl.app")

bool isText(const QByteArray& content)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(content);
    return !utf8.hasError() && !content.contains('\0');
}

} // namespace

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
    static std::atomic_bool said{false};
    if (!said.exchange(true)) {
        qCWarning(lcSettings).noquote()
            << "settings not saved:" << why
            << "— it is left as it is, and what changes until the program ends is not kept";
    }
    return false;
}

} // namespace ztl
