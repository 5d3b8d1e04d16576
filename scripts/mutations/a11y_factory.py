"""Faults of the accessible part the program makes for each Qt Quick item."""

FAULTS = [
    ("every item gets an accessible part, those Qt leaves out of the tree too",
     "app/QuickAccessibility.cpp",
     r'if \(!item \|\| !QQuickItemPrivate::get\(item\)->isAccessible\)',
     r'if (!item)',
     ["tst_quickaccessibility"]),
    ("a password field hands its characters out in clear through the text interface",
     "app/QuickAccessibility.cpp",
     r'if \(!isPassword\(\)\)\n(\s*)return QAccessibleQuickItem::text\(start, end\);',
     r'return QAccessibleQuickItem::text(start, end);',
     ["tst_quickaccessibility"]),
    ("a disabled item reads as enabled and focusable",
     "app/QuickAccessibility.cpp",
     r'if \(!item\(\)->isEnabled\(\)\) \{',
     r'if (false) {',
     ["tst_quickaccessibility"]),
]
