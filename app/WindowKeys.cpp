#include "app/WindowKeys.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuick/private/qquickaccessibleattached_p.h>

namespace ztl {

namespace {

bool pressesLikeSpace(const QQuickItem* item)
{
    if (!item)
        return false;
    if (item->inherits("QQuickAbstractButton"))
        return true;
    // A combo box opens its list on Space, and takes the highlighted entry as the list closes
    // (one that can be typed in holds the keyboard in its text field, which keeps Return).
    if (item->inherits("QQuickComboBox"))
        return true;
    const QQuickAccessibleAttached* accessible = QQuickAccessibleAttached::attachedProperties(item);
    return accessible
           && (accessible->role() == QAccessible::Button || accessible->role() == QAccessible::Link);
}

} // namespace

void WindowKeys::install()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new WindowKeys(app));
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (qobject_cast<QWindow*>(watched))
            m_keyboardLast = true;
        return pressAsSpace(watched, event);
    case QEvent::KeyRelease:
        return pressAsSpace(watched, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        if (qobject_cast<QWindow*>(watched))
            m_keyboardLast = false;
        return false;
    case QEvent::FocusIn:
        return ringFocus(watched, event);
    default:
        return false;
    }
}

bool WindowKeys::pressAsSpace(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QQuickWindow*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!window || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier
        || !pressesLikeSpace(window->activeFocusItem()))
        return false;
    if (key->isAutoRepeat())
        return true;
    QKeyEvent space(key->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(window, &space);
    return true;
}

bool WindowKeys::ringFocus(QObject* watched, QEvent* event)
{
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (!m_keyboardLast || (reason != Qt::PopupFocusReason && reason != Qt::OtherFocusReason)
        || !watched->inherits("QQuickControl"))
        return false;
    QFocusEvent byKey(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(watched, &byKey);
    return true;
}

} // namespace ztl
