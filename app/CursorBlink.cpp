/*
 * Keeps the cursor blinking only for a while after input. install filters every application event
 * and wakes on input or on the application turning active. Each wake restores the saved flash time
 * and restarts a single-shot timer, whose timeout sets the flash time to zero. It needs a
 * QGuiApplication to exist.
 */
#include "app/CursorBlink.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWindow>

namespace ztl {

CursorBlink* CursorBlink::install(int blinkMs)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* blink = new CursorBlink(blinkMs, app);
    app->installEventFilter(blink);
    connect(app, &QGuiApplication::applicationStateChanged, blink, [blink](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            blink->wake();
    });
    blink->wake();
    return blink;
}

CursorBlink::CursorBlink(int blinkMs, QObject* parent)
    : QObject(parent)
    , m_flashTime(QGuiApplication::styleHints()->cursorFlashTime())
{
    m_restTimer.setSingleShot(true);
    m_restTimer.setInterval(blinkMs);
    connect(&m_restTimer, &QTimer::timeout, this, &CursorBlink::rest);
}

bool CursorBlink::resting() const
{
    return QGuiApplication::styleHints()->cursorFlashTime() == 0 && !m_restTimer.isActive();
}

bool CursorBlink::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        // Once per input, at the window it came to.
        if (qobject_cast<QWindow*>(watched))
            wake();
        break;
    case QEvent::InputMethod:
        // Sent straight to the field.
        wake();
        break;
    default:
        break;
    }
    // Never consumes the event: input still reaches its target.
    return false;
}

void CursorBlink::wake()
{
    QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
    // Restarting pushes the rest back, e.g. a key at 3 s into a 10000 ms period lights the cursor
    // until 13 s.
    m_restTimer.start();
}

void CursorBlink::rest()
{
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

} // namespace ztl
