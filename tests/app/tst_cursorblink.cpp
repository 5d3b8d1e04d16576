#include "app/CursorBlink.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

#include <memory>

namespace {

const char* const kWindow = R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 300; height: 120; visible: true
    TextField { objectName: "field"; focus: true }
}
)";

// The platform's flash time in the test: a blink every 40 ms, so that a window that blinks draws
// many frames in any stretch the test waits.
constexpr int kFlashMs = 80;
constexpr int kBlinkMs = 400;

} // namespace

// A focused field blinks after input and rests after a while without: resting, the flash time
// is 0, no timer runs, and the window draws nothing; any kind of input brings the blinking back
// and still reaches the field.
class TestCursorBlink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        QGuiApplication::styleHints()->setCursorFlashTime(kFlashMs);
        m_blink = ztl::CursorBlink::install(kBlinkMs);
        m_engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(m_engine.get());
        component.setData(kWindow, QUrl(QStringLiteral("qrc:/tst_cursorblink.qml")));
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_field = m_window->findChild<QQuickItem*>(QStringLiteral("field"));
        QVERIFY(m_field);
        m_field->forceActiveFocus();
        connect(m_window.get(), &QQuickWindow::frameSwapped, this, [this] { ++m_frames; });
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_engine.reset();
    }

    void inputWakesTheCursor_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("typed");
        QTest::newRow("key") << QStringLiteral("key") << QStringLiteral("7");
        QTest::newRow("click") << QStringLiteral("click") << QString();
        QTest::newRow("input method") << QStringLiteral("input method") << QStringLiteral("é");
    }

    void inputWakesTheCursor()
    {
        QFETCH(QString, input);
        QFETCH(QString, typed);
        m_field->setProperty("text", QString());
        QTRY_VERIFY_WITH_TIMEOUT(m_blink->resting(), 5 * kBlinkMs);
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);
        QVERIFY(!drawsWithin(6 * kFlashMs));

        if (input == QLatin1String("key")) {
            QTest::keyClick(m_window.get(), Qt::Key_7, Qt::NoModifier);
        } else if (input == QLatin1String("click")) {
            QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                              m_field->mapToScene(QPointF(10, 10)).toPoint());
        } else {
            QInputMethodEvent event;
            event.setCommitString(typed);
            QCoreApplication::sendEvent(m_field, &event);
        }
        QVERIFY(!m_blink->resting());
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), kFlashMs);
        QVERIFY(drawsWithin(6 * kFlashMs));
        // The input was seen, not taken.
        QCOMPARE(m_field->property("text").toString(), typed);
    }

    void returningToTheProgramWakesTheCursor()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_blink->resting(), 5 * kBlinkMs);
        QWindowSystemInterface::handleApplicationStateChanged<QWindowSystemInterface::SynchronousDelivery>(
            Qt::ApplicationInactive);
        QVERIFY(m_blink->resting());
        QWindowSystemInterface::handleApplicationStateChanged<QWindowSystemInterface::SynchronousDelivery>(
            Qt::ApplicationActive);
        QVERIFY(!m_blink->resting());
        QVERIFY(drawsWithin(6 * kFlashMs));
    }

private:
    // Whether the window draws a frame within the time.
    bool drawsWithin(int ms)
    {
        QTest::qWait(2 * kFlashMs); // a frame already asked for
        m_frames = 0;
        QTest::qWait(ms);
        return m_frames > 0;
    }

    ztl::CursorBlink* m_blink = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_field = nullptr;
    int m_frames = 0;
};

QTEST_MAIN(TestCursorBlink)
#include "tst_cursorblink.moc"
