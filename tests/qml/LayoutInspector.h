#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

// Walks the shown items under a root and says, in words a developer can act on, where the
// window's layout fails its reader:
// - a control's or a text's box (a text's as drawn, so a line that runs past its item counts)
//   leaves the window or the part of it its ancestors let show; what a flickable holds may lie
//   anywhere within its content, since scrolling brings it into view;
// - a text cut by its own clip, or shortened with an ellipsis, unless it is named as elided
//   by design (its full text is reachable another way);
// - a text field too narrow to show the first 16 characters of its text (a whole
//   international number);
// - two controls or texts drawn over each other (scroll bars, which lie over what they scroll
//   by design, are left out).
class LayoutInspector
{
public:
    explicit LayoutInspector(QStringList elidedByDesign);

    QStringList faults(QQuickItem* root);
    // Where the control with the window's keyboard focus is not wholly in sight: cut by what an
    // ancestor shows (a scrolled view, the part above a pinned strip) or by the window's edge.
    // Empty while it shows whole, or while nothing inside the window has the focus.
    static QString focusFault(QQuickWindow* window);
    // Where an item is not wholly in sight: outside the window or what a clipping ancestor
    // shows; empty when it shows whole.
    static QString sightFault(const QQuickItem* item);
    // Texts under a root that do not stand out from what is drawn behind them, measured on the
    // window's rendered pixels: in each text's box the most common colour is its background, and its ink the pixel that
    // differs most from it or the text's own colour, whichever stands out less. Small
    // text needs a contrast ratio of 4.5:1, large text (24 px, or 18.7 px bold) 3:1. Disabled
    // text is left out, as it is meant dim.
    static QStringList contrastFaults(QQuickItem* root);

private:
    struct Box
    {
        QQuickItem* item;
        QRectF drawn;   // in the scene
        QRectF visible; // the part of drawn that actually shows
    };

    void walk(QQuickItem* item, const QRectF& reachable, const QRectF& shown);
    void check(QQuickItem* item, const QRectF& box, const QRectF& reachable, const QRectF& shown);
    void findOverlaps();
    bool reported(QQuickItem* a, QQuickItem* b) const;
    static bool isControl(const QQuickItem* item);
    static bool isText(const QQuickItem* item);
    static QString describe(const QQuickItem* item);
    static QString rect(const QRectF& r);

    QStringList m_elidedByDesign;
    QStringList m_faults;
    QList<Box> m_boxes;
    QSet<QPair<QQuickItem*, QQuickItem*>> m_overlapping;
};
