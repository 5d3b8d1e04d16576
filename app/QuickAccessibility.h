#pragma once

namespace ztl {

// What a screen reader learns of the window's items, put right where Qt 6.4's accessibility
// bridge gets it wrong: a disabled item reads as enabled, and a password field hands out its
// text in clear while dropping the name it was given, and what a scrolling view has scrolled
// out of its viewport reads as showing. install() makes the interface of each
// Qt Quick item that Qt would make one for: Qt Quick's own, with those answers put right and
// everything else as Qt gives it. A password field's name is read from its "accessibleName" property, since Qt
// blanks the one set through Accessible.name. Costs nothing until an assistive technology
// asks for the tree.
class QuickAccessibility
{
public:
    static void install();
};

} // namespace ztl
