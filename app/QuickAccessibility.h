#pragma once

namespace ztl {

// What a screen reader learns of the window's items, put right where Qt 6.4's accessibility
// bridge gets it wrong: a disabled item reads as enabled, a password field hands out its text
// in clear while dropping the name it was given, and what a scrolling view has scrolled out of
// its viewport reads as showing. install() makes the interface of each Qt Quick item that Qt
// would make one for: Qt Quick's own, with those answers put right and
// everything else as Qt gives it. A password field's name is read from its "accessibleName" property, since Qt
// blanks the one set through Accessible.name. Costs nothing until an assistive technology
// asks for the tree.
class QuickAccessibility
{
public:
    static void install();
    // Tells the screen reader nothing more: called once the window is done with, before its
    // items are torn down. Qt 6.4's bridge, while a reader listens for items that show or hide,
    // looks up each dying item as it leaves its parent and crashes the program on its way out.
    static void windowClosing();
};

} // namespace ztl
