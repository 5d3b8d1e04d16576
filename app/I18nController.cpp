/*
 * Keeps the user's language choice and the language in force, and swaps three translators on the
 * application: the program's own catalogue from the resources, and Qt's qtbase and qtdeclarative
 * catalogues. loadSavedLanguage applies the stored "ui/language" value at start, "auto" when none
 * is stored. setLanguage stores a new choice, applies it, retranslates the engine given to
 * setEngine and then emits languageChanged. Without setEngine, a change still swaps the
 * catalogues, but QML bindings are not re-evaluated.
 */
#include "app/I18nController.h"

#include "app/SettingsFile.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QSettings>
#include <QTranslator>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcI18n, "ztl.i18n")
const QString kLanguageKey = QStringLiteral("ui/language");
}

// The translators have no parent and are deleted in the destructor; "auto" has an empty native
// name.
I18nController::I18nController(QObject* parent)
    : QObject(parent)
    , translator(new QTranslator)
    , qtBaseTranslator(new QTranslator)
    , qtQuickTranslator(new QTranslator)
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
    // Each translator leaves the application before it is deleted, so the application never keeps
    // a pointer to a freed one.
    QCoreApplication::removeTranslator(translator);
    QCoreApplication::removeTranslator(qtBaseTranslator);
    QCoreApplication::removeTranslator(qtQuickTranslator);
    delete translator;
    delete qtBaseTranslator;
    delete qtQuickTranslator;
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

    // An empty code counts as "auto"; a system locale "pt_BR" gives "pt", the part before '_' in
    // lower case.
    const bool automatic = code.isEmpty() || code == QLatin1String("auto");
    if (automatic)
        m_effectiveLanguage = QLocale::system().name().section(QLatin1Char('_'), 0, 0).toLower();
    else
        m_effectiveLanguage = code;
    // m_effectiveLanguage must be set first, as applyQtLanguage tests it; in automatic mode Qt
    // gets the full system locale ("pt_BR"), not just "pt".
    applyQtLanguage(automatic ? QLocale::system() : QLocale(m_effectiveLanguage));

    if (m_effectiveLanguage == QLatin1String("en")) {
        qCInfo(lcI18n) << "language = en (source) — no translator";
        return;
    }
    const QString path = QStringLiteral(":/i18n/zentaloop_%1.qm").arg(m_effectiveLanguage);
    // On a failed load the translator stays removed, so the source English shows while
    // effectiveLanguage still names the requested code.
    if (translator->load(path)) {
        QCoreApplication::installTranslator(translator);
        qCInfo(lcI18n) << "loaded translator for" << m_effectiveLanguage;
    } else {
        qCInfo(lcI18n) << "no translation file at" << path << "— falling back to source";
    }
}

// Qt's catalogues load only for a language other than English, Qt's own, so an English window
// starts without reading them.
void I18nController::applyQtLanguage(const QLocale& locale)
{
    QLocale::setDefault(locale);
    QCoreApplication::removeTranslator(qtBaseTranslator);
    QCoreApplication::removeTranslator(qtQuickTranslator);
    if (m_effectiveLanguage == QLatin1String("en"))
        return;
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString prefix = QStringLiteral("_");
    if (qtBaseTranslator->load(locale, QStringLiteral("qtbase"), prefix, dir))
        QCoreApplication::installTranslator(qtBaseTranslator);
    if (qtQuickTranslator->load(locale, QStringLiteral("qtdeclarative"), prefix, dir))
        QCoreApplication::installTranslator(qtQuickTranslator);
}

void I18nController::loadSavedLanguage()
{
    m_language = QSettings().value(kLanguageKey, QStringLiteral("auto")).toString();
    applyLanguage(m_language);
}

void I18nController::setLanguage(const QString& code)
{
    // An unchanged code writes nothing and emits no signal; "" and "auto" differ here although
    // both mean automatic.
    if (code == m_language)
        return;
    m_language = code;
    // Where the settings file cannot be written, the choice holds for this run only.
    if (SettingsFile::writable())
        QSettings().setValue(kLanguageKey, code);
    applyLanguage(code);
    // engine is a QPointer, so an engine already destroyed is skipped.
    if (engine)
        engine->retranslate();
    Q_EMIT languageChanged();
}

void I18nController::setEngine(QQmlEngine* qmlEngine)
{
    engine = qmlEngine;
}

} // namespace ztl
