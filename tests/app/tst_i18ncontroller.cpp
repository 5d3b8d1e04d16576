/*
 * Checks I18nController, which offers the language choices, loads a translator for the chosen
 * code, switches Qt's own texts and the default QLocale with it, and saves the choice under
 * "ui/language". The tests expect each new choice to emit languageChanged once and log one line in
 * the ztl.i18n category, and a repeated choice to do nothing. init() clears the settings, so each
 * slot starts from "auto" with no saved choice.
 */
#include "app/I18nController.h"

#include "tests/support/LogCapture.h"

#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

class TestI18nController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Empties the settings before each slot, so no saved language carries over from one slot to
    // the next.
    void init() { QSettings().clear(); }

    // The list is "auto" followed by ten codes, each entry a map with a code, an English name and
    // a native name.
    void offersElevenChoices()
    {
        ztl::I18nController i18n;
        QStringList codes;
        for (const QVariant& entry : i18n.availableLanguages())
            codes << entry.toMap().value(QStringLiteral("code")).toString();
        QCOMPARE(codes, (QStringList{"auto", "en", "zh", "hi", "es", "fr", "ar", "bn", "ru", "pt", "de"}));
        // Index 5 is "fr": "auto" is 0, then en, zh, hi, es, fr.
        const QVariantMap french = i18n.availableLanguages().at(5).toMap();
        QCOMPARE(french.value(QStringLiteral("name")).toString(), QStringLiteral("French"));
        QCOMPARE(french.value(QStringLiteral("nativeName")).toString(), QStringLiteral("Français"));
        QCOMPARE(i18n.language(), QStringLiteral("auto"));
        // "auto" is what is chosen, while the language actually in use here is reported as "en".
        QCOMPARE(i18n.effectiveLanguage(), QStringLiteral("en"));
    }

    void switchesAndPersists_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("logLine");
        // English is the source language, so no translator is loaded.
        QTest::newRow("english is the source") << "en" << "language = en (source) — no translator";
        QTest::newRow("french catalogue") << "fr" << "loaded translator for \"fr\"";
        // A catalogue that exists is loaded even when it has no translations.
        QTest::newRow("empty spanish catalogue") << "es" << "loaded translator for \"es\"";
        QTest::newRow("empty arabic catalogue") << "ar" << "loaded translator for \"ar\"";
        QTest::newRow("empty portuguese catalogue") << "pt" << "loaded translator for \"pt\"";
        // Without a catalogue the source texts are used, yet the code is still chosen, saved and
        // reported.
        QTest::newRow("no german catalogue")
            << "de" << "no translation file at \":/i18n/zentaloop_de.qm\" — falling back to source";
        // A code missing from the offered list is accepted the same way as "de".
        QTest::newRow("code outside the list")
            << "it" << "no translation file at \":/i18n/zentaloop_it.qm\" — falling back to source";
    }

    void switchesAndPersists()
    {
        QFETCH(QString, code);
        QFETCH(QString, logLine);
        ztl::I18nController i18n;
        QSignalSpy changed(&i18n, &ztl::I18nController::languageChanged);
        LogCapture log;

        i18n.setLanguage(code);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(i18n.language(), code);
        QCOMPARE(i18n.effectiveLanguage(), code);
        QCOMPARE(QSettings().value(QStringLiteral("ui/language")).toString(), code);
        // Exactly one log line per switch, prefixed with its category.
        QCOMPARE(log.lines(), QStringList{QStringLiteral("ztl.i18n: ") + logLine});
    }

    void sameChoiceAgainDoesNothing()
    {
        ztl::I18nController i18n;
        i18n.setLanguage(QStringLiteral("de"));
        // The saved value is changed behind the controller's back; it must still be there after
        // the repeated choice, which proves that nothing was written.
        QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("changed elsewhere"));
        QSignalSpy changed(&i18n, &ztl::I18nController::languageChanged);
        LogCapture log;
        i18n.setLanguage(QStringLiteral("de"));
        QCOMPARE(changed.size(), 0);
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(QSettings().value(QStringLiteral("ui/language")).toString(),
                 QStringLiteral("changed elsewhere"));
    }

    void frenchTextsComeAndGo()
    {
        // Looks the text up again on each call, so it reflects whichever translator is installed
        // at that moment.
        const auto wrongPassword = [] {
            return QCoreApplication::translate("ztl::AuthVM", "Wrong password.");
        };
        ztl::I18nController i18n;
        i18n.setLanguage(QStringLiteral("fr"));
        QCOMPARE(wrongPassword(), QStringLiteral("Mot de passe incorrect."));
        i18n.setLanguage(QStringLiteral("es"));
        // The Spanish catalogue is empty, so the English text shows that the French translator was
        // removed, not just outranked.
        QCOMPARE(wrongPassword(), QStringLiteral("Wrong password."));
        i18n.setLanguage(QStringLiteral("fr"));
        // Switching back to the source language removes the French translator as well.
        i18n.setLanguage(QStringLiteral("en"));
        QCOMPARE(wrongPassword(), QStringLiteral("Wrong password."));
    }

    // Qt's own texts (the buttons of its dialogs) and the default locale (dates, file sizes)
    // follow the choice, and leave with it.
    void qtTextsAndLocaleFollow()
    {
        // Qt's own context for its dialog buttons, which is translated by Qt's catalogue rather
        // than the program's.
        const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
        ztl::I18nController i18n;
        i18n.setLanguage(QStringLiteral("fr"));
        QCOMPARE(cancel(), QStringLiteral("Annuler"));
        QCOMPARE(QLocale().language(), QLocale::French);
        // The default locale is switched too, so byte counts are spelled in the chosen language.
        QCOMPARE(QLocale().formattedDataSize(98), QStringLiteral("98 octets"));
        i18n.setLanguage(QStringLiteral("en"));
        QCOMPARE(cancel(), QStringLiteral("Cancel"));
        QCOMPARE(QLocale().language(), QLocale::English);
        QCOMPARE(QLocale().formattedDataSize(98), QStringLiteral("98 bytes"));
    }

    void appliesTheSavedChoiceSilently()
    {
        // Saved before the controller exists, as a previous run would have left it.
        QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("es"));
        ztl::I18nController i18n;
        QSignalSpy changed(&i18n, &ztl::I18nController::languageChanged);
        // Loading a saved choice applies it without emitting languageChanged.
        i18n.loadSavedLanguage();
        QCOMPARE(i18n.language(), QStringLiteral("es"));
        QCOMPARE(i18n.effectiveLanguage(), QStringLiteral("es"));
        QCOMPARE(changed.size(), 0);
    }

    void retranslatesALiveEngineOnly()
    {
        ztl::I18nController i18n;
        // The controller is given an engine that is deleted before the next switch.
        auto* engine = new QQmlEngine;
        i18n.setEngine(engine);
        i18n.setLanguage(QStringLiteral("fr"));
        delete engine;
        QSignalSpy changed(&i18n, &ztl::I18nController::languageChanged);
        // The switch must still complete, emitting the signal once and saving "pt", without the
        // deleted engine.
        i18n.setLanguage(QStringLiteral("pt"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(QSettings().value(QStringLiteral("ui/language")).toString(), QStringLiteral("pt"));
    }
};

// QQmlEngine needs an application object, which this macro creates.
QTEST_MAIN(TestI18nController)
#include "tst_i18ncontroller.moc"
