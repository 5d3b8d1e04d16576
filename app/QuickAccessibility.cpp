#include "app/QuickAccessibility.h"

#include <QAccessible>
#include <QQuickItem>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace ztl {

namespace {

// Qt Quick's own interface for an item, with its wrong answers put right. Being that interface
// rather than a wrapper around it, the cache holds one interface per item, owned by nobody else.
class PatchedItem final : public QAccessibleQuickItem
{
public:
    explicit PatchedItem(QQuickItem* item)
        : QAccessibleQuickItem(item)
    {
        // A change of the effective enabled state is news for whoever asked for the item.
        m_enabledWatch = QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
            QAccessible::State changed;
            changed.disabled = true;
            QAccessibleStateChangeEvent event(item, changed);
            QAccessible::updateAccessibility(&event);
        });
    }

    ~PatchedItem() override { QObject::disconnect(m_enabledWatch); }

    // A password field reads as its mask under the name it was given; Qt's text interface
    // reads the value, so it hands out the mask too.
    QString text(QAccessible::Text type) const override
    {
        if (isPassword()) {
            switch (type) {
            case QAccessible::Name:
                return item()->property("accessibleName").toString();
            case QAccessible::Value:
                return masked();
            default:
                break;
            }
        }
        return QAccessibleQuickItem::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (!isValid())
            return state;
        if (!item()->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        if (insideTransparent())
            state.invisible = true;
        if (outOfSight())
            state.offscreen = true;
        return state;
    }

private:
    bool isPassword() const
    {
        return isValid() && QAccessibleQuickItem::role() == QAccessible::EditableText
               && QAccessibleQuickItem::state().passwordEdit;
    }

    // Qt looks at the item's own opacity only; what a transparent layer holds is not seen either.
    bool insideTransparent() const
    {
        for (const QQuickItem* it = item()->parentItem(); it; it = it->parentItem()) {
            if (qFuzzyIsNull(it->opacity()))
                return true;
        }
        return false;
    }

    // Qt compares the item with the window alone. What a scrolling view holds beyond its
    // viewport (scrolled out above or below, or under a strip pinned beside the view) and what
    // any clipping item cuts away wholly is out of sight too: a screen reader's "showing".
    bool outOfSight() const
    {
        const QQuickItem* self = item();
        const QRectF box = self->mapRectToScene(self->boundingRect());
        for (const QQuickItem* it = self->parentItem(); it; it = it->parentItem()) {
            if (!it->clip() && !it->inherits("QQuickFlickable"))
                continue;
            const QRectF shown = it->mapRectToScene(it->boundingRect());
            if (box.bottom() <= shown.top() || box.top() >= shown.bottom()
                || box.right() <= shown.left() || box.left() >= shown.right())
                return true;
        }
        return false;
    }

    // What the field shows: one mask character per character typed.
    QString masked() const { return item()->property("displayText").toString(); }

    QMetaObject::Connection m_enabledWatch;
};

// Consulted before Qt Quick's own factory (the last installed is asked first), and answering
// for the same items it would: those an accessible part was asked of.
QAccessibleInterface* patchedFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QQuickItem"))
        return nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item || !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    return new PatchedItem(item);
}

} // namespace

void QuickAccessibility::install()
{
    QAccessible::installFactory(patchedFactory);
}

void QuickAccessibility::windowClosing()
{
    QAccessible::installUpdateHandler([](QAccessibleEvent*) {});
}

} // namespace ztl
