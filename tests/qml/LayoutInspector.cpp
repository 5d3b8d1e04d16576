/*
 * Checks a shown Qt Quick item tree for layout and legibility problems and reports each one as a
 * sentence. faults() clears the per-run state and starts walk() at the whole window. walk()
 * descends the tree carrying two rectangles: what scrolling can bring into reach, and what
 * actually shows. For each visible text or control it calls check(), which adds direct faults to
 * m_faults and records the item's drawn and visible box in m_boxes. findOverlaps() then compares
 * those boxes pairwise, using m_overlapping so that nested overlaps are told once. The static
 * contrastFaults(), sightFault() and focusFault() need none of that state; contrastFaults() reads
 * a grab of the window's pixels.
 */
#include "tests/qml/LayoutInspector.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <cmath>
#include <utility>

namespace {
// Layouts place items on fractional pixels; half a pixel is no fault.
constexpr qreal kSlack = 0.5;
// The longest international phone number, with its "+".
constexpr int kNumberLength = 16;

bool within(const QRectF& box, const QRectF& area)
{
    return box.left() >= area.left() - kSlack && box.top() >= area.top() - kSlack
           && box.right() <= area.right() + kSlack && box.bottom() <= area.bottom() + kSlack;
}

// The relative luminance and contrast ratio of the accessibility guidelines (WCAG 2).
qreal luminance(QRgb rgb)
{
    // Turns an sRGB channel of 0 to 255 into linear light. 255 gives 1.0. Dark values fall on the
    // straight part of the curve: 10 is 0.039, and 0.039 / 12.92 ≈ 0.003.
    const auto channel = [](int value) {
        const qreal c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// The ratio is at least 1 and the same whichever colour comes first: white on black gives (1 +
// 0.05) / (0 + 0.05) = 21, and two equal colours give 1.
qreal contrast(QRgb a, QRgb b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Covers editable fields as well as plain texts, unlike isText(), because every kind of drawn
// glyph needs contrast.
bool drawsText(const QQuickItem* item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput")
           || item->inherits("QQuickTextEdit");
}

void collectTexts(QQuickItem* item, const QRectF& shown, QList<QPair<QQuickItem*, QRectF>>& texts)
{
    // Skipping a disabled item also skips its whole subtree, so dimmed text inside a disabled
    // control is never measured.
    if (!item->isVisible() || item->opacity() < 0.01 || !item->isEnabled())
        return;
    if (drawsText(item) && !item->property("text").toString().trimmed().isEmpty()) {
        // Only a text shown whole: part of one scrolled away is measured where it is in view.
        // Its item too, as a padded label's text box leaves out the padding it is drawn after.
        const QRectF box = item->mapRectToScene(
            item->boundingRect().united(QRectF(0, 0, item->width(), item->height())));
        if (within(box, shown))
            texts.append({item, box});
    }
    // Only a clipping item narrows what its descendants count as shown. For example, a clipped 100
    // px high view at y 200 limits its children to y 200 to 300.
    const QRectF childShown = item->clip()
        ? shown & item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
        : shown;
    for (QQuickItem* child : item->childItems())
        collectTexts(child, childShown, texts);
}

// Walks strictly above item, so an item is not its own ancestor, and a null item gives false.
bool isAncestor(const QQuickItem* ancestor, const QQuickItem* item)
{
    for (const QQuickItem* it = item ? item->parentItem() : nullptr; it; it = it->parentItem()) {
        if (it == ancestor)
            return true;
    }
    return false;
}
} // namespace

// Holds the objectNames of texts whose truncation check() lets pass.
LayoutInspector::LayoutInspector(QStringList elidedByDesign)
    : m_elidedByDesign(std::move(elidedByDesign))
{
}

QStringList LayoutInspector::faults(QQuickItem* root)
{
    // All three members are cleared so that one inspector can run again without carrying faults,
    // boxes or overlaps from an earlier root.
    m_faults.clear();
    m_boxes.clear();
    m_overlapping.clear();
    if (!root || !root->window())
        return {QStringLiteral("nothing shown to inspect")};
    // Both the reachable and the shown area start as the whole window; walk() narrows them as it
    // meets clipping items and widens reach inside flickables.
    const QRectF window(QPointF(0, 0), root->window()->size());
    walk(root, window, window);
    // Has to come after walk(), which fills m_boxes.
    findOverlaps();
    return m_faults;
}

QStringList LayoutInspector::contrastFaults(QQuickItem* root)
{
    QQuickWindow* window = root ? root->window() : nullptr;
    if (!window)
        return {QStringLiteral("nothing shown to measure")};
    // RGB32 lets each scanline below be read directly as QRgb values.
    const QImage image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    // Boxes are in scene units and the image is in device pixels: at ratio 2, a 10×10 box at (5,5)
    // covers 20×20 pixels at (10,10).
    const qreal ratio = image.devicePixelRatio();
    QList<QPair<QQuickItem*, QRectF>> texts;
    collectTexts(root, QRectF(QPointF(0, 0), window->size()), texts);
    QStringList faults;
    for (const auto& [item, box] : std::as_const(texts)) {
        // Intersecting with the image's rectangle keeps the pixel loops inside the image when a
        // box reaches the window's edge.
        const QRect pixels = QRectF(box.topLeft() * ratio, box.size() * ratio).toAlignedRect()
                                 & image.rect();
        QHash<QRgb, int> counts;
        // Counts each colour with its alpha forced opaque, so pixels of the same colour with
        // different alpha bytes count as one colour.
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                ++counts[line[x] | 0xff000000];
        }
        // The most frequent colour is taken as the background. On a tie, the first one met in hash
        // order wins.
        QRgb background = 0;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                background = it.key();
            }
        }
        QRgb ink = background;
        // best starts at 1, so a box of a single colour reports a ratio of 1 with ink equal to the
        // background.
        qreal best = 1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            const qreal c = contrast(it.key(), background);
            if (c > best) {
                best = c;
                ink = it.key();
            }
        }
        // The pixel that differs most may lie in the box beside the glyphs (a border, a focus
        // ring): the colour the text asks for is measured against the background too, unless
        // the glyphs themselves are the box's most common colour (large text on a gradient).
        const QColor asked = item->property("color").value<QColor>();
        // The colour the text asks for replaces the measured ink only when it is opaque, differs
        // from the background and stands out less. The result is therefore the lesser of the two
        // contrasts.
        if (asked.alpha() == 255 && asked.rgb() != (background | 0xff000000)
            && contrast(asked.rgb(), background) < best) {
            best = contrast(asked.rgb(), background);
            ink = asked.rgb();
        }
        const QFont font = item->property("font").value<QFont>();
        // Without a pixel size, points are converted at 96 dpi: 12 pt becomes 16 px, and 14 pt
        // becomes 18.67 px.
        const qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 4 / 3;
        // 18.66 rather than 18.67 lets 14 pt bold (18.666… px) count as large.
        const bool large = size >= 24 || (size >= 18.66 && font.weight() >= QFont::Bold);
        const qreal needed = large ? 3.0 : 4.5;
        // A tolerance of 0.005 keeps a ratio that prints as the needed value from being reported;
        // 4.497, for example, prints as 4.50.
        if (best + 0.005 < needed)
            faults << QStringLiteral("%1 %2: %3:1, %4 on %5, where %6 text needs %7:1")
                          .arg(describe(item), rect(box))
                          .arg(best, 0, 'f', 2)
                          .arg(QColor(ink).name(), QColor(background).name(),
                               large ? QStringLiteral("large") : QStringLiteral("small"))
                          .arg(needed);
    }
    return faults;
}

QString LayoutInspector::focusFault(QQuickWindow* window)
{
    QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
    // Focus on the content item itself means that no item inside the window has it.
    if (!focused || focused == window->contentItem())
        return {};
    const QString fault = sightFault(focused);
    // The prefix is added only to a non-empty fault, so an empty string still means no fault.
    return fault.isEmpty() ? fault : QStringLiteral("has the keyboard focus: ") + fault;
}

QString LayoutInspector::sightFault(const QQuickItem* item)
{
    // The caller must pass an item that is in a window, since item->window() is used without a
    // check.
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    QRectF shown(QPointF(0, 0), item->window()->size());
    for (const QQuickItem* it = item->parentItem(); it; it = it->parentItem()) {
        // Only clipping ancestors cut what is shown. A non-clipping parent smaller than its child
        // hides nothing.
        if (it->clip())
            shown &= it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
    }
    if (within(box, shown))
        return {};
    return QStringLiteral("%1 is at %2, but only %3 of the window shows there")
        .arg(describe(item), rect(box), rect(shown));
}

bool LayoutInspector::isControl(const QQuickItem* item)
{
    // activeFocusOnTab also counts any custom item that Tab can reach.
    return item->inherits("QQuickControl") || item->inherits("QQuickTextInput")
           || item->inherits("QQuickTextEdit") || item->activeFocusOnTab();
}

bool LayoutInspector::isText(const QQuickItem* item)
{
    // Only plain texts: text fields and editors are treated as controls by walk() and check(), so
    // their box is the item's box, not the laid-out text.
    return item->inherits("QQuickText");
}

QString LayoutInspector::rect(const QRectF& r)
{
    // Rounds to whole pixels, for example "(12,40 100×20)".
    return QStringLiteral("(%1,%2 %3×%4)")
        .arg(qRound(r.x())).arg(qRound(r.y())).arg(qRound(r.width())).arg(qRound(r.height()));
}

// "page/list/Label 'Some text'": the item, its text, and the named items above it.
QString LayoutInspector::describe(const QQuickItem* item)
{
    // Strips the numbered suffix from class names of types defined in QML, so "Label_QMLTYPE_12"
    // reads as "Label".
    static const QRegularExpression generated(QStringLiteral("_(QMLTYPE|QML)_\\d+$"));
    QString name = item->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(item->metaObject()->className()).remove(generated);
    const QVariant text = item->property("text");
    // Only string text is added, cut to its first 40 characters.
    if (text.userType() == QMetaType::QString && !text.toString().isEmpty())
        name += QStringLiteral(" '%1'").arg(text.toString().left(40));
    QStringList path{name};
    // Unnamed ancestors are left out, so the path shows only the named items.
    for (const QQuickItem* it = item->parentItem(); it; it = it->parentItem()) {
        if (!it->objectName().isEmpty())
            path.prepend(it->objectName());
    }
    return path.join(QLatin1Char('/'));
}

void LayoutInspector::walk(QQuickItem* item, const QRectF& reachable, const QRectF& shown)
{
    // Unlike collectTexts(), this inspects disabled items; only hidden or nearly transparent
    // subtrees are skipped.
    if (!item->isVisible() || item->opacity() < 0.01)
        return;
    const QRectF own = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const bool text = isText(item);
    if (text || isControl(item)) {
        // A text's box is its text as laid out, which may run past the item.
        const QRectF box = text ? item->mapRectToScene(item->boundingRect()) : own;
        const bool empty = text && item->property("text").toString().isEmpty();
        // Empty texts and boxes no wider or taller than half a pixel are not checked and never
        // take part in overlaps.
        if (!empty && box.width() > kSlack && box.height() > kSlack)
            check(item, box, reachable, shown);
    }

    QRectF childReach = reachable;
    QRectF childShown = shown;
    // A clipping item narrows both what its children can reach and what they show.
    if (item->clip()) {
        childReach &= own;
        childShown &= own;
    }
    QQuickItem* content = nullptr;
    QRectF contentReach = childReach;
    QRectF contentArea;
    if (item->inherits("QQuickFlickable")) {
        // content stays null for non-flickables, so the loop below walks every child alike.
        content = item->property("contentItem").value<QQuickItem*>();
        if (content) {
            // What a flickable holds is in reach anywhere along a direction it scrolls in.
            // A list sets no content width (-1): it is the view's.
            qreal contentWidth = item->property("contentWidth").toReal();
            qreal contentHeight = item->property("contentHeight").toReal();
            if (contentWidth < 0)
                contentWidth = item->width();
            if (contentHeight < 0)
                contentHeight = item->height();
            // contentArea is the whole content in scene coordinates, measured from the origin,
            // which a list may shift away from 0.
            const QRectF all = contentArea = content->mapRectToScene(
                QRectF(item->property("originX").toReal(), item->property("originY").toReal(),
                       contentWidth, contentHeight));
            // Reach is widened only along an axis that really scrolls. For example, content 1000
            // px high in a 400 px view spans all 1000 px vertically, while its width stays bounded
            // by the view.
            if (contentHeight > item->height() + kSlack) {
                contentReach.setTop(std::min(contentReach.top(), all.top()));
                contentReach.setBottom(std::max(contentReach.bottom(), all.bottom()));
            }
            if (contentWidth > item->width() + kSlack) {
                contentReach.setLeft(std::min(contentReach.left(), all.left()));
                contentReach.setRight(std::max(contentReach.right(), all.right()));
            }
        }
    }
    for (QQuickItem* child : item->childItems()) {
        if (child != content) {
            // Ordinary children keep the clip-narrowed reach. Only the content item's children get
            // contentReach, and all children keep childShown, so overlaps are counted only where
            // something is drawn.
            walk(child, childReach, childShown);
            continue;
        }
        // A view keeps items it no longer shows where they last were, outside its content.
        for (QQuickItem* held : content->childItems()) {
            const QRectF box = held->mapRectToScene(QRectF(0, 0, held->width(), held->height()));
            // A held item of zero size is still walked, because an empty rectangle never
            // intersects anything and its children may still be drawn.
            if (box.intersects(contentArea) || box.isEmpty())
                walk(held, contentReach, childShown);
        }
    }
}

void LayoutInspector::check(QQuickItem* item, const QRectF& box, const QRectF& reachable,
                            const QRectF& shown)
{
    const QString who = describe(item);
    // Measured against reachable, not shown, so a row scrolled out of view inside a flickable is
    // not reported.
    if (!within(box, reachable))
        m_faults << QStringLiteral("%1: %2 leaves the visible area %3")
                        .arg(who, rect(box), rect(reachable));
    if (isText(item)) {
        if (item->property("truncated").toBool() && !m_elidedByDesign.contains(item->objectName()))
            m_faults << QStringLiteral("%1: shortened, its full text shows nowhere").arg(who);
        const QRectF own = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // Only a clipping text can be cut by its own box. Without a clip, the overflow is caught
        // by the reach check above.
        if (item->clip() && !within(box, own))
            m_faults << QStringLiteral("%1: cut by its own box %2").arg(who, rect(own));
    }
    // Echo mode 0 is TextInput.Normal, so password-style fields are not measured.
    if (item->inherits("QQuickTextInput") && item->property("echoMode").toInt() == 0) {
        // A field scrolls a longer text, but shows a whole international number at once.
        const QString shown = item->property("text").toString().left(kNumberLength);
        const QFontMetricsF metrics(item->property("font").value<QFont>());
        // The text's room is the width less both paddings: a field 200 px wide with 8 px on each
        // side has 184 px.
        const qreal room = item->width() - item->property("leftPadding").toReal()
                           - item->property("rightPadding").toReal();
        if (metrics.horizontalAdvance(shown) > room + kSlack)
            m_faults << QStringLiteral("%1: shows %2 px of text, less than its first %3 characters")
                            .arg(who).arg(qRound(room)).arg(kNumberLength);
    }
    // A list without rows draws nothing: what it says instead (an empty state) lies over it.
    if (item->inherits("QQuickScrollBar") || item->inherits("QQuickScrollIndicator")
        || (item->inherits("QQuickItemView") && item->property("count").toInt() == 0))
        return;
    // Only the part that shows enters m_boxes. An item hidden entirely behind its clips takes part
    // in no overlap.
    const QRectF visible = box & shown;
    if (!visible.isEmpty())
        m_boxes.append({item, box, visible});
}

bool LayoutInspector::reported(QQuickItem* a, QQuickItem* b) const
{
    // True when some pair of a and its ancestors with b and its ancestors, other than the pair (a,
    // b) itself, was found overlapping in either order.
    for (QQuickItem* x = a; x; x = x->parentItem()) {
        for (QQuickItem* y = b; y; y = y->parentItem()) {
            if ((x != a || y != b)
                && (m_overlapping.contains(qMakePair(x, y)) || m_overlapping.contains(qMakePair(y, x))))
                return true;
        }
    }
    return false;
}

void LayoutInspector::findOverlaps()
{
    QList<QPair<int, int>> pairs;
    for (int i = 0; i < m_boxes.size(); ++i) {
        for (int j = i + 1; j < m_boxes.size(); ++j) {
            const Box& a = m_boxes.at(i);
            const Box& b = m_boxes.at(j);
            // A control and a text inside it always overlap, so ancestor and descendant pairs are
            // never compared.
            if (isAncestor(a.item, b.item) || isAncestor(b.item, a.item))
                continue;
            const QRectF both = a.visible & b.visible;
            // More than 1 px each way is required, so boxes that merely touch, or meet within the
            // slack, do not count.
            if (both.width() > 1 && both.height() > 1) {
                // Every overlapping pair is gathered first, so the second pass can see outer pairs
                // however m_boxes is ordered.
                m_overlapping.insert(qMakePair(a.item, b.item));
                pairs.append({i, j});
            }
        }
    }
    // Two overlapping rows overlap in every piece they hold: only the outermost pair is told.
    for (const auto& [i, j] : std::as_const(pairs)) {
        const Box& a = m_boxes.at(i);
        const Box& b = m_boxes.at(j);
        if (!reported(a.item, b.item))
            m_faults << QStringLiteral("%1 %2 overlaps %3 %4")
                            .arg(describe(a.item), rect(a.drawn), describe(b.item), rect(b.drawn));
    }
}
