/*
 * Checks what happens when Return or Enter reaches a window after ztl::WindowKeys::install().
 * initTestCase builds one QML window from kWindow, and every case reuses it. Each case gives focus
 * to an item, sets the window's counters back to zero, and sends synthetic key events through
 * send(). It then reads the counters back as window properties. The cases expect one click per
 * press and release, even when the key is held, no click with Shift, and Return in a text field
 * going only to the field's own handler.
 */
#include "app/WindowKeys.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// The window the cases drive: clicks counts the button's clicks and fieldReturns counts the
// field's own Return handler, both read back as window properties.
const char* const kWindow = R"(
import QtQuick
import QtQuick.Controls
Window {
    property int clicks: 0
    property int fieldReturns: 0
    width: 300; height: 200; visible: true
    Column {
        Button { objectName: "button"; text: "Go"; onClicked: clicks += 1 }
        TextField { objectName: "field"; Keys.onReturnPressed: fieldReturns += 1 }
    }
}
)";

} // namespace

// Return and Enter at the window, as the keyboard sends them: pressed and released once, held
// (the keyboard repeats the press), with a modifier, in a field.
class TestWindowKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Quick Controls takes its style only if it is set before any control is loaded, so
        // this comes before the component is created.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        ztl::WindowKeys::install();
        m_engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(m_engine.get());
        component.setData(kWindow, QUrl(QStringLiteral("qrc:/tst_windowkeys.qml")));
        // create() returns null when the QML fails, and qobject_cast returns null when the root is
        // not a window; the check below then reports the component's errors.
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        // The window goes before the engine that created its objects.
        m_window.reset();
        m_engine.reset();
    }

    void keysOnAButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<int>("clicks");
        // One press and one release give one click. "Return held" adds five repeat pairs and still
        // expects one click, and Shift+Return expects none.
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 0 << 1;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                      << 0 << 1;
        QTest::newRow("Return held") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 5 << 1;
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                      << 0 << 0;
    }

    void keysOnAButton()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, repeats);
        QFETCH(int, clicks);
        item("button")->forceActiveFocus(Qt::TabFocusReason);
        // The window is shared by every row, so the count starts from zero for each.
        m_window->setProperty("clicks", 0);
        send(QEvent::KeyPress, key, modifiers, false);
        // A held key repeats as release and press pairs, each marked a repeat.
        for (int i = 0; i < repeats; ++i) {
            send(QEvent::KeyRelease, key, modifiers, true);
            send(QEvent::KeyPress, key, modifiers, true);
        }
        send(QEvent::KeyRelease, key, modifiers, false);
        QCOMPARE(m_window->property("clicks").toInt(), clicks);
    }

    // In a field, Return is the field's: it reaches the field's own handler, and no button.
    void returnInAField()
    {
        item("field")->forceActiveFocus(Qt::TabFocusReason);
        m_window->setProperty("clicks", 0);
        send(QEvent::KeyPress, Qt::Key_Return, {}, false);
        send(QEvent::KeyRelease, Qt::Key_Return, {}, false);
        QCOMPARE(m_window->property("fieldReturns").toInt(), 1);
        QCOMPARE(m_window->property("clicks").toInt(), 0);
    }

private:
    QQuickItem* item(const QString& name) const
    {
        auto* found = m_window->findChild<QQuickItem*>(name);
        Q_ASSERT(found);
        return found;
    }

    void send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool repeat)
    {
        // Return and Enter carry "\r" as their text, as a real keyboard sends them.
        const QString text = key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r")
                                                                           : QString();
        QKeyEvent event(type, key, modifiers, text, repeat);
        // Sent to the window rather than the item, so the event takes the window's own route to
        // the focused item.
        QCoreApplication::sendEvent(m_window.get(), &event);
    }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
