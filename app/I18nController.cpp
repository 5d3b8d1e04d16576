#include "app/I18nController.h"

#include <QCoreApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QSettings>
#include <QTranslator>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcI18n, "ztl.i18n")
const QString kLanguageKey = QStringLiteral("ui/language");
}

I18nController::I18nController(QObject* parent)
    : QObject(parent)
    , translator(new QTranslator)
    , m_availableLanguages{
          languageEntry(QStringLiteral("auto"), QStringLiteral("System default"), QString()),
          languageEntry(QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("English")),
          languageEntry(QStringLiteral("zh"), QStringLiteral("Chinese"), QStringLiteral("中文")),
          languageEntry(QStringLiteral("hi"), QStringLiteral("Hindi"), QStringLiteral("हिन्दी")),
          languageEntry(QStringLiteral("es"), QStringLiteral("Spanish"), QStringLiteral("Español")),
          languageEntry(QStringLiteral("fr"), QStringLiteral("French"), QStringLiteral("Français")),
          languageEntry(QStringLiteral("ar"), QStringLiteral("Arabic"), QStringLiteral("العربية")),
          languageEntry(QStringLiteral("bn"), QStringLiteral("Bengali"), QStringLiteral("বাংলা")),
          languageEntry(QStringLiteral("ru"), QStringLiteral("Russian"), QStringLiteral("Русский")),
          languageEntry(QStringLiteral("pt"), QStringLiteral("Portuguese"), QStringLiteral("Português")),
          languageEntry(QStringLiteral("de"), QStringLiteral("German"), QStringLiteral("Deutsch")),
      }
{
}

I18nController::~I18nController()
{
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

QVariantMap I18nController::languageEntry(const QString& code, const QString& name,
                                          const QString& nativeName)
{
    return {{QStringLiteral("code"), code},
            {QStringLiteral("name"), name},
            {QStringLiteral("nativeName"), nativeName}};
}

void I18nController::applyLanguage(const QString& code)
{
    QCoreApplication::removeTranslator(translator);

    if (code.isEmpty() || code == QLatin1String("auto"))
        m_effectiveLanguage = QLocale::system().name().section(QLatin1Char('_'), 0, 0).toLower();
    else
        m_effectiveLanguage = code;

    if (m_effectiveLanguage == QLatin1String("en")) {
        qCInfo(lcI18n) << "language = en (source) — no translator";
        return;
    }
    const QString path = QStringLiteral(":/i18n/zentaloop_%1.qm").arg(m_effectiveLanguage);
    if (translator->load(path)) {
        QCoreApplication::installTranslator(translator);
        qCInfo(lcI18n) << "loaded translator for" << m_effectiveLanguage;
    } else {
        qCInfo(lcI18n) << "no translation file at" << path << "— falling back to source";
    }
}

void I18nController::loadSavedLanguage()
{
    m_language = QSettings().value(kLanguageKey, QStringLiteral("auto")).toString();
    applyLanguage(m_language);
}

void I18nController::setLanguage(const QString& code)
{
    if (code == m_language)
        return;
    m_language = code;
    QSettings().setValue(kLanguageKey, code);
    applyLanguage(code);
    if (engine)
        engine->retranslate();
    Q_EMIT languageChanged();
}

void I18nController::setEngine(QQmlEngine* qmlEngine)
{
    engine = qmlEngine;
}

} // namespace ztl
