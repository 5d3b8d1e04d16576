#include "app/QuickAccessibility.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QPointer>
#include <QQuickItem>
#include <QSet>

namespace ztl {

namespace {

// Items whose interface Qt is making at the moment, asked for by our own factory: Qt's
// factory answers for them.
QSet<const QObject*>& underConstruction()
{
    static QSet<const QObject*> objects;
    return objects;
}

class PatchedItem final : public QAccessibleInterface, public QAccessibleTextInterface
{
public:
    PatchedItem(QQuickItem* item, QAccessibleInterface* inner)
        : m_item(item)
        , m_inner(inner)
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
        QAccessible::deleteAccessibleInterface(m_innerId);
    }

    bool isValid() const override { return m_item && m_inner->isValid(); }
    QObject* object() const override { return m_inner->object(); }
    QWindow* window() const override { return m_inner->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return m_inner->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return m_inner->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return m_inner->childAt(x, y); }
    QAccessibleInterface* parent() const override { return m_inner->parent(); }
    QAccessibleInterface* child(int index) const override { return m_inner->child(index); }
    int childCount() const override { return m_inner->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return m_inner->indexOfChild(child);
    }
    QRect rect() const override { return m_inner->rect(); }
    QAccessible::Role role() const override { return m_inner->role(); }
    QColor foregroundColor() const override { return m_inner->foregroundColor(); }
    QColor backgroundColor() const override { return m_inner->backgroundColor(); }
    void virtual_hook(int id, void* data) override { m_inner->virtual_hook(id, data); }

    QString text(QAccessible::Text type) const override
    {
        if (!isPassword())
            return m_inner->text(type);
        switch (type) {
        case QAccessible::Name:
            return m_item->property("accessibleName").toString();
        case QAccessible::Value:
            return masked();
        default:
            return m_inner->text(type);
        }
    }

    void setText(QAccessible::Text type, const QString& text) override
    {
        m_inner->setText(type, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = m_inner->state();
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
        return m_inner->interface_cast(type);
    }

    // The text interface of a password field: its mask, with Qt's cursor and selection.
    void selection(int index, int* start, int* end) const override
    {
        innerText()->selection(index, start, end);
    }
    int selectionCount() const override { return innerText()->selectionCount(); }
    void addSelection(int start, int end) override { innerText()->addSelection(start, end); }
    void removeSelection(int index) override { innerText()->removeSelection(index); }
    void setSelection(int index, int start, int end) override
    {
        innerText()->setSelection(index, start, end);
    }
    int cursorPosition() const override { return innerText()->cursorPosition(); }
    void setCursorPosition(int position) override { innerText()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        const QString mask = masked();
        start = qBound(0, start, int(mask.size()));
        end = qBound(start, end, int(mask.size()));
        return mask.mid(start, end - start);
    }
    int characterCount() const override { return int(masked().size()); }
    QRect characterRect(int offset) const override { return innerText()->characterRect(offset); }
    int offsetAtPoint(const QPoint& point) const override
    {
        return innerText()->offsetAtPoint(point);
    }
    void scrollToSubstring(int start, int end) override
    {
        innerText()->scrollToSubstring(start, end);
    }
    QString attributes(int offset, int* start, int* end) const override
    {
        return innerText()->attributes(offset, start, end);
    }

private:
    bool isPassword() const
    {
        return m_item && m_inner->role() == QAccessible::EditableText
               && m_inner->state().passwordEdit;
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
        return static_cast<QAccessibleTextInterface*>(
            m_inner->interface_cast(QAccessible::TextInterface));
    }

    QPointer<QQuickItem> m_item;
    QAccessibleInterface* m_inner;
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
