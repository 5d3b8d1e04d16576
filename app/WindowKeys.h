#pragma once

#include <QObject>

namespace ztl {

// The keyboard rules every window of the program follows, at the one place every key and every
// move of the focus crosses, so a control declared on any page follows them with no key
// handling of its own:
// - Return and Enter (the keypad's) press the button with the keyboard focus as Space does: a
//   Qt Quick Controls button of any kind (push, tool, tab, radio, check box, switch, delegate),
//   a combo box (it opens its list, or takes the entry its open list highlights), and any item
//   that reads as a button or a link to a screen reader (Accessible.role) and answers Space
//   itself. Elsewhere (a text field, a list) the keys go on as they came: Return in a form's
//   field still submits the form. A held key presses once.
// - Focus moved while the keyboard is in use shows its ring wherever it lands. Qt draws a
//   control's ring for focus that came by Tab; focus that a closing dialog, sheet or picker
//   hands back, or that the program moves after a key (a step's field, a layer's first
//   control), comes with another reason and no ring. While the user's last press was a key,
//   such focus reaches the control as focus that came by key; after a click it stays as it
//   came, and a pointer leaves no ring behind.
class WindowKeys final : public QObject
{
    Q_OBJECT

public:
    // Watches the application's events; once per program, after the application object exists.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    bool pressAsSpace(QObject* watched, QEvent* event);
    bool ringFocus(QObject* watched, QEvent* event);

    bool m_keyboardLast = false;
};

} // namespace ztl
