"""Faults of what a screen reader is told shows: a scrolling view's viewport and clipping items."""

FAULTS = [
    ("what a scrolling view has scrolled out of its viewport still reads as showing",
     "app/QuickAccessibility.cpp",
     r'if \(outOfSight\(\)\)\n            state\.offscreen = true;',
     r'',
     ["tst_quickaccessibility", "qml_showing"]),
    ("an unclipped scrolling view is not taken for one",
     "app/QuickAccessibility.cpp",
     r'if \(!it->clip\(\) && !it->inherits\("QQuickFlickable"\)\)',
     r'if (!it->clip())',
     ["tst_quickaccessibility"]),
    ("an item below the viewport is taken for one above it",
     "app/QuickAccessibility.cpp",
     r'box\.top\(\) >= shown\.bottom\(\)',
     r'box.top() <= shown.bottom()',
     ["tst_quickaccessibility", "qml_showing"]),
]
