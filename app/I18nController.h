#pragma once

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

class QTranslator;

namespace ztl {

// Chooses the interface language, remembers it in "ui/language" and installs the matching
// message catalogue; the QML engine is retranslated on every change. Qt's own catalogues and
// the default locale follow the same choice, so the dialogs Qt draws (the file picker's
// buttons, dates and sizes) speak the window's language.
class I18nController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString effectiveLanguage READ effectiveLanguage NOTIFY languageChanged)
    Q_PROPERTY(QVariantList availableLanguages READ availableLanguages CONSTANT)

public:
    explicit I18nController(QObject* parent = nullptr);
    ~I18nController() override;

    QString language() const { return m_language; }
    QString effectiveLanguage() const { return m_effectiveLanguage; }
    QVariantList availableLanguages() const { return m_availableLanguages; }

    Q_INVOKABLE void setLanguage(const QString& code);
    void loadSavedLanguage();
    void setEngine(QQmlEngine* engine);

Q_SIGNALS:
    void languageChanged();

private:
    void applyLanguage(const QString& code);
    static QVariantMap languageEntry(const QString& code, const QString& name,
                                     const QString& nativeName);
    void applyQtLanguage(const QLocale& locale);

    QTranslator* translator;
    // Qt's catalogues of its widgets and of its Qt Quick controls and dialogs.
    QTranslator* qtBaseTranslator;
    QTranslator* qtQuickTranslator;
    QPointer<QQmlEngine> engine;
    QString m_language = QStringLiteral("auto");
    QString m_effectiveLanguage = QStringLiteral("en");
    QVariantList m_availableLanguages;
};

} // namespace ztl
