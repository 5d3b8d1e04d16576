#include "app/QuickAccessibility.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

const char* const kWindow = R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 300; height: 400; visible: true
    Column {
        Button { objectName: "enabledButton"; text: "Go" }
        Button { objectName: "disabledButton"; text: "Stop"; enabled: false }
        Button {
            property bool on: false
            objectName: "stateButton"
            text: "Mute"
            Accessible.checkable: true
            Accessible.checked: on
        }
        Item {
            objectName: "disabledGroup"
            enabled: false
            width: 100; height: 40
            Button { objectName: "buttonInDisabledGroup"; text: "Inner" }
        }
        TextField { objectName: "plainField"; text: "visible text"; Accessible.name: "Email" }
        TextField {
            property string accessibleName: "Password"
            objectName: "passwordField"
            echoMode: TextInput.Password
            text: "demo1234"
        }
        Item {
            objectName: "transparentLayer"
            opacity: 0
            width: 100; height: 40
            Item { width: 100; height: 40
                Button { objectName: "buttonUnderTransparent"; text: "Hidden" } }
        }
        Item {
            objectName: "opaqueLayer"
            width: 100; height: 40
            Button { objectName: "buttonUnderOpaque"; text: "Shown" }
        }
    }
    Flickable {
        objectName: "unclippedView"
        x: 160; width: 120; height: 100
        contentHeight: 300
        Button { objectName: "topOfView"; text: "Top" }
        Button { objectName: "lowInView"; y: 200; text: "Low" }
    }
    Item {
        x: 160; y: 150; width: 120; height: 60
        clip: true
        Button { objectName: "insideClip"; text: "In" }
        Button { objectName: "besideClip"; x: 125; text: "Out" }
    }
}
)";

} // namespace

// What a screen reader is told of the window's items, through the layer the program puts in
// front of Qt's own: the states and texts Qt 6.4 gets wrong, and the rest passed on unchanged.
class TestQuickAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        ztl::QuickAccessibility::install();
        m_engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(m_engine.get());
        component.setData(kWindow, QUrl(QStringLiteral("qrc:/tst_quickaccessibility.qml")));
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // As when an assistive technology connects: the items make their accessible parts.
        QAccessible::setActive(true);
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_engine.reset();
    }

    void disabledItemsReadAsDisabled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("an enabled button") << "enabledButton" << false;
        QTest::newRow("a disabled button") << "disabledButton" << true;
        QTest::newRow("a button in a disabled group") << "buttonInDisabledGroup" << true;
    }

    void disabledItemsReadAsDisabled()
    {
        QFETCH(QString, name);
        QFETCH(bool, disabled);
        QAccessibleInterface* iface = accessible(name);
        QVERIFY(iface);
        QCOMPARE(iface->state().disabled, disabled);
        // A disabled control cannot take the focus either.
        QCOMPARE(iface->state().focusable, !disabled);
    }

    // The state follows the item when it changes.
    void enabledStateFollowsTheItem()
    {
        QQuickItem* button = item(QStringLiteral("enabledButton"));
        QAccessibleInterface* iface = accessible(QStringLiteral("enabledButton"));
        button->setEnabled(false);
        QVERIFY(iface->state().disabled);
        button->setEnabled(true);
        QVERIFY(!iface->state().disabled);
    }

    // A plain button that stands for a state (Mute) reads as a toggle whose state follows it.
    void aButtonsStatedCheckedStateReachesTheReader()
    {
        QQuickItem* button = item(QStringLiteral("stateButton"));
        QAccessibleInterface* iface = accessible(QStringLiteral("stateButton"));
        QVERIFY(iface->state().checkable);
        QVERIFY(!iface->state().checked);
        button->setProperty("on", true);
        QVERIFY(iface->state().checked);
        button->setProperty("on", false);
        QVERIFY(!iface->state().checked);
    }

    // The password field gives its mask and the name it was given; a plain field its text.
    void passwordFieldGivesOnlyItsMask()
    {
        QAccessibleInterface* password = accessible(QStringLiteral("passwordField"));
        QVERIFY(password);
        QCOMPARE(password->role(), QAccessible::EditableText);
        QVERIFY(password->state().passwordEdit);
        QCOMPARE(password->text(QAccessible::Name), QStringLiteral("Password"));
        const QString mask = password->text(QAccessible::Value);
        QCOMPARE(mask.size(), 8);
        QVERIFY2(!mask.contains(QLatin1String("demo")), qPrintable(mask));
        QCOMPARE(QSet<QChar>(mask.cbegin(), mask.cend()).size(), 1);
        QAccessibleTextInterface* text = password->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 8);
        QCOMPARE(text->text(0, 8), mask);
        QCOMPARE(text->text(2, 100), mask.mid(2));
        int start = -1;
        int end = -1;
        const QString word = text->textAtOffset(1, QAccessible::WordBoundary, &start, &end);
        QVERIFY2(!word.contains(QLatin1String("demo")), qPrintable(word));

        QAccessibleInterface* plain = accessible(QStringLiteral("plainField"));
        QVERIFY(!plain->state().passwordEdit);
        QCOMPARE(plain->text(QAccessible::Name), QStringLiteral("Email"));
        QCOMPARE(plain->textInterface()->text(0, 12), QStringLiteral("visible text"));
    }

    // A layer made transparent hides what it holds, however deep.
    void whatATransparentLayerHoldsIsNotShown()
    {
        QVERIFY(accessible(QStringLiteral("buttonUnderTransparent"))->state().invisible);
        QVERIFY(!accessible(QStringLiteral("buttonUnderOpaque"))->state().invisible);
        item(QStringLiteral("transparentLayer"))->setOpacity(1);
        QVERIFY(!accessible(QStringLiteral("buttonUnderTransparent"))->state().invisible);
        item(QStringLiteral("transparentLayer"))->setOpacity(0);
    }

    // What a scrolling view holds beyond its viewport, clipped or not, and what a clipping item
    // cuts away are out of sight, though inside the window; scrolled in, they show.
    void whatAViewScrolledOutIsNotShowing_data()
    {
        QTest::addColumn<qreal>("contentY");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offscreen");
        QTest::newRow("at the top, the top") << 0.0 << "topOfView" << false;
        QTest::newRow("at the top, below the view") << 0.0 << "lowInView" << true;
        QTest::newRow("scrolled, what came in") << 150.0 << "lowInView" << false;
        QTest::newRow("scrolled, what went out above") << 150.0 << "topOfView" << true;
        QTest::newRow("inside a clip") << 0.0 << "insideClip" << false;
        QTest::newRow("beside a clip") << 0.0 << "besideClip" << true;
    }

    void whatAViewScrolledOutIsNotShowing()
    {
        QFETCH(qreal, contentY);
        QFETCH(QString, name);
        QFETCH(bool, offscreen);
        item(QStringLiteral("unclippedView"))->setProperty("contentY", contentY);
        QCOMPARE(accessible(name)->state().offscreen, offscreen);
        QVERIFY(!accessible(name)->state().invisible);
        item(QStringLiteral("unclippedView"))->setProperty("contentY", 0.0);
    }

    // The tree is walked through the patched interfaces: an item's parent lists it among its
    // children, and an item made and dropped again leaves nothing behind that answers for it.
    void treeHoldsTogetherAsItemsComeAndGo()
    {
        QAccessibleInterface* button = accessible(QStringLiteral("buttonInDisabledGroup"));
        QAccessibleInterface* parent = button->parent();
        QVERIFY(parent);
        QVERIFY(parent->indexOfChild(button) >= 0);
        QCOMPARE(parent->child(parent->indexOfChild(button)), button);

        for (int i = 0; i < 50; ++i) {
            QQmlComponent component(m_engine.get());
            component.setData("import QtQuick.Controls\nButton { text: \"Made\"; enabled: false }",
                              QUrl());
            QPointer<QQuickItem> made(qobject_cast<QQuickItem*>(component.create()));
            QVERIFY(made);
            made->setParentItem(m_window->contentItem());
            QAccessible::setActive(true);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(made);
            QVERIFY(iface && iface->state().disabled);
            const QAccessible::Id id = QAccessible::uniqueId(iface);
            delete made;
            QCOMPARE(QAccessible::accessibleInterface(id), nullptr);
        }
    }

    // One interface per item, made without asking the cache again from inside the factory (a Qt
    // built with assertions stops there, and a second interface for the item is one the cache may
    // free first when the application ends). A factory installed last, asked first, sees each
    // class of the item once.
    void oneInterfacePerItemMadeWithoutReenteringTheCache()
    {
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport QtQuick.Controls\n"
                          "TextField { echoMode: TextInput.Password; text: \"demo1234\" }",
                          QUrl());
        std::unique_ptr<QQuickItem> made(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY(made);
        made->setParentItem(m_window->contentItem());
        QAccessible::setActive(true);

        // Showing the item may have made its interface already: it is made again while watched.
        QAccessibleInterface* first = QAccessible::queryAccessibleInterface(made.get());
        QVERIFY(first);
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(first));
        asked().clear();
        QAccessible::installFactory(spyFactory);
        QAccessibleInterface* ours = QAccessible::queryAccessibleInterface(made.get());
        QAccessible::removeFactory(spyFactory);
        QVERIFY(ours && ours->isValid());
        const QStringList classes = asked().value(made.get());
        QVERIFY(classes.contains(QStringLiteral("QQuickItem")));
        QCOMPARE(QSet<QString>(classes.cbegin(), classes.cend()).size(), classes.size());

        const QAccessible::Id oursId = QAccessible::uniqueId(ours);
        for (QAccessible::Id id = oursId - 8; id <= oursId + 8; ++id) {
            const QAccessibleInterface* other = QAccessible::accessibleInterface(id);
            QVERIFY2(!other || other == ours || other->object() != made.get(),
                     "a second interface for the item is in the cache");
        }

        // Dropped from the cache, the item is made anew with the same answers.
        QAccessible::deleteAccessibleInterface(oursId);
        QCOMPARE(QAccessible::accessibleInterface(oursId), nullptr);
        QAccessibleInterface* again = QAccessible::queryAccessibleInterface(made.get());
        QVERIFY(again && again->state().passwordEdit);
        QCOMPARE(again->text(QAccessible::Value), made->property("displayText").toString());
        QCOMPARE(again->textInterface()->text(0, 8), made->property("displayText").toString());
        const QAccessible::Id againId = QAccessible::uniqueId(again);
        made.reset();
        QCOMPARE(QAccessible::accessibleInterface(againId), nullptr);
    }

    // Items Qt gives no accessible part get none from us either; those it does, get ours.
    void onlyItemsQtMakesAPartForHaveOne_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<bool>("accessible");
        QTest::newRow("a plain item") << QByteArray("Item {}") << false;
        QTest::newRow("a rectangle") << QByteArray("Rectangle { color: \"red\" }") << false;
        QTest::newRow("an item given a role")
            << QByteArray("Item { Accessible.role: Accessible.Grouping }") << true;
        QTest::newRow("a control")
            << QByteArray("import QtQuick.Controls\nButton { text: \"Go\" }") << true;
    }

    void onlyItemsQtMakesAPartForHaveOne()
    {
        QFETCH(QByteArray, qml);
        QFETCH(bool, accessible);
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\n" + qml, QUrl());
        std::unique_ptr<QQuickItem> made(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY(made);
        made->setParentItem(m_window->contentItem());
        QAccessible::setActive(true);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(made.get());
        QCOMPARE(iface != nullptr, accessible);
        if (iface) {
            made->setEnabled(false);
            QVERIFY(iface->state().disabled);
        }
    }

private:
    // What the spy factory was asked, by object.
    static QHash<const QObject*, QStringList>& asked()
    {
        static QHash<const QObject*, QStringList> questions;
        return questions;
    }

    static QAccessibleInterface* spyFactory(const QString& className, QObject* object)
    {
        asked()[object].append(className);
        return nullptr;
    }

    QQuickItem* item(const QString& name) const
    {
        return m_window->findChild<QQuickItem*>(name);
    }

    QAccessibleInterface* accessible(const QString& name) const
    {
        QQuickItem* found = item(name);
        return found ? QAccessible::queryAccessibleInterface(found) : nullptr;
    }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

QTEST_MAIN(TestQuickAccessibility)
#include "tst_quickaccessibility.moc"
