#include "app/QuickAccessibility.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QPointer>
#include <QQuickItem>
#include <QSet>

#include <type_traits>

namespace ztl {

namespace {

// Items whose interface Qt is making at the moment, asked for by our own factory: Qt's
// factory answers for them.
QSet<const QObject*>& underConstruction()
{
    static QSet<const QObject*> objects;
    return objects;
}

// Holds nothing of Qt's but the id of Qt's interface for the item: the cache owns that one and
// may delete it first (the application's end empties the cache in no set order), so it is looked
// up on every call and, once gone, ours answers as an invalid interface.
class PatchedItem final : public QAccessibleInterface, public QAccessibleTextInterface
{
public:
    PatchedItem(QQuickItem* item, QAccessibleInterface* inner)
        : m_item(item)
        , m_innerId(QAccessible::uniqueId(inner))
    {
        // A change of the effective enabled state is news for whoever asked for the item.
        m_enabledWatch = QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
            QAccessible::State changed;
            changed.disabled = true;
            QAccessibleStateChangeEvent event(item, changed);
            QAccessible::updateAccessibility(&event);
        });
    }

    ~PatchedItem() override
    {
        QObject::disconnect(m_enabledWatch);
        // Qt's interface lives in the same cache, under an id nobody else knows.
        if (inner())
            QAccessible::deleteAccessibleInterface(m_innerId);
    }

    bool isValid() const override
    {
        const QAccessibleInterface* qt = inner();
        return m_item && qt && qt->isValid();
    }
    QObject* object() const override { return m_item; }
    QWindow* window() const override { return pass(&QAccessibleInterface::window, nullptr); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        const QAccessibleInterface* qt = inner();
        return qt ? qt->relations(match)
                  : QList<QPair<QAccessibleInterface*, QAccessible::Relation>>();
    }
    QAccessibleInterface* focusChild() const override
    {
        return pass(&QAccessibleInterface::focusChild, nullptr);
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QAccessibleInterface* qt = inner();
        return qt ? qt->childAt(x, y) : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return pass(&QAccessibleInterface::parent, nullptr);
    }
    QAccessibleInterface* child(int index) const override
    {
        const QAccessibleInterface* qt = inner();
        return qt ? qt->child(index) : nullptr;
    }
    int childCount() const override { return pass(&QAccessibleInterface::childCount, 0); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QAccessibleInterface* qt = inner();
        return qt ? qt->indexOfChild(child) : -1;
    }
    QRect rect() const override { return pass(&QAccessibleInterface::rect, QRect()); }
    QAccessible::Role role() const override
    {
        return pass(&QAccessibleInterface::role, QAccessible::NoRole);
    }
    QColor foregroundColor() const override
    {
        return pass(&QAccessibleInterface::foregroundColor, QColor());
    }
    QColor backgroundColor() const override
    {
        return pass(&QAccessibleInterface::backgroundColor, QColor());
    }
    void virtual_hook(int id, void* data) override
    {
        if (QAccessibleInterface* qt = inner())
            qt->virtual_hook(id, data);
    }

    QString text(QAccessible::Text type) const override
    {
        const QAccessibleInterface* qt = inner();
        if (!qt)
            return {};
        if (!isPassword())
            return qt->text(type);
        switch (type) {
        case QAccessible::Name:
            return m_item->property("accessibleName").toString();
        case QAccessible::Value:
            return masked();
        default:
            return qt->text(type);
        }
    }

    void setText(QAccessible::Text type, const QString& text) override
    {
        if (QAccessibleInterface* qt = inner())
            qt->setText(type, text);
    }

    QAccessible::State state() const override
    {
        const QAccessibleInterface* qt = inner();
        if (!qt) {
            QAccessible::State gone;
            gone.invalid = true;
            return gone;
        }
        QAccessible::State state = qt->state();
        if (!m_item)
            return state;
        if (!m_item->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        if (insideTransparent())
            state.invisible = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && isPassword())
            return static_cast<QAccessibleTextInterface*>(this);
        QAccessibleInterface* qt = inner();
        return qt ? qt->interface_cast(type) : nullptr;
    }

    // The text interface of a password field: its mask, with Qt's cursor and selection.
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (QAccessibleTextInterface* text = innerText())
            text->selection(index, start, end);
    }
    int selectionCount() const override
    {
        QAccessibleTextInterface* text = innerText();
        return text ? text->selectionCount() : 0;
    }
    void addSelection(int start, int end) override
    {
        if (QAccessibleTextInterface* text = innerText())
            text->addSelection(start, end);
    }
    void removeSelection(int index) override
    {
        if (QAccessibleTextInterface* text = innerText())
            text->removeSelection(index);
    }
    void setSelection(int index, int start, int end) override
    {
        if (QAccessibleTextInterface* text = innerText())
            text->setSelection(index, start, end);
    }
    int cursorPosition() const override
    {
        QAccessibleTextInterface* text = innerText();
        return text ? text->cursorPosition() : 0;
    }
    void setCursorPosition(int position) override
    {
        if (QAccessibleTextInterface* text = innerText())
            text->setCursorPosition(position);
    }
    QString text(int start, int end) const override
    {
        const QString mask = masked();
        start = qBound(0, start, int(mask.size()));
        end = qBound(start, end, int(mask.size()));
        return mask.mid(start, end - start);
    }
    int characterCount() const override { return int(masked().size()); }
    QRect characterRect(int offset) const override
    {
        QAccessibleTextInterface* text = innerText();
        return text ? text->characterRect(offset) : QRect();
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        QAccessibleTextInterface* text = innerText();
        return text ? text->offsetAtPoint(point) : -1;
    }
    void scrollToSubstring(int start, int end) override
    {
        if (QAccessibleTextInterface* text = innerText())
            text->scrollToSubstring(start, end);
    }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        QAccessibleTextInterface* text = innerText();
        return text ? text->attributes(offset, start, end) : QString();
    }

private:
    bool isPassword() const
    {
        const QAccessibleInterface* qt = inner();
        return m_item && qt && qt->role() == QAccessible::EditableText
               && qt->state().passwordEdit;
    }

    // Qt looks at the item's own opacity only; what a transparent layer holds is not seen either.
    bool insideTransparent() const
    {
        for (const QQuickItem* it = m_item->parentItem(); it; it = it->parentItem()) {
            if (qFuzzyIsNull(it->opacity()))
                return true;
        }
        return false;
    }

    // What the field shows: one mask character per character typed.
    QString masked() const { return m_item ? m_item->property("displayText").toString() : QString(); }

    QAccessibleTextInterface* innerText() const
    {
        QAccessibleInterface* qt = inner();
        return qt ? static_cast<QAccessibleTextInterface*>(
                   qt->interface_cast(QAccessible::TextInterface))
                  : nullptr;
    }

    // An id that the cache has freed may already name another interface.
    QAccessibleInterface* inner() const
    {
        QAccessibleInterface* qt = QAccessible::accessibleInterface(m_innerId);
        return qt && m_item && qt->object() == m_item.data() ? qt : nullptr;
    }

    // Passes a query without arguments on to Qt's interface while it exists.
    template <typename Result>
    Result pass(Result (QAccessibleInterface::*query)() const,
                typename std::common_type<Result>::type gone) const
    {
        const QAccessibleInterface* qt = inner();
        return qt ? (qt->*query)() : gone;
    }

    QPointer<QQuickItem> m_item;
    QAccessible::Id m_innerId;
    QMetaObject::Connection m_enabledWatch;
};

// Consulted before Qt Quick's own factory (the last installed is asked first). Qt makes its
// interface through the cache, which then holds both; every query for the item gets ours.
QAccessibleInterface* patchedFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QQuickItem") || underConstruction().contains(object))
        return nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item)
        return nullptr;
    underConstruction().insert(object);
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(object);
    underConstruction().remove(object);
    if (!inner)
        return nullptr;
    return new PatchedItem(item, inner);
}

} // namespace

void QuickAccessibility::install()
{
    QAccessible::installFactory(patchedFactory);
}

} // namespace ztl
