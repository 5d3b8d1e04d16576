"""Faults of the accessible part the program makes for each Qt Quick item."""

FAULTS = [
    ("every item gets an accessible part, those Qt leaves out of the tree too",
     "app/QuickAccessibility.cpp",
     r'if \(!item \|\| !QQuickItemPrivate::get\(item\)->isAccessible\)',
     r'if (!item)',
     ["tst_quickaccessibility"]),
    ("a password field reads out its characters, through its value and its text interface",
     "app/QuickAccessibility.cpp",
     r'return masked\(\);',
     r'break;',
     ["tst_quickaccessibility"]),
    ("a disabled item reads as enabled and focusable",
     "app/QuickAccessibility.cpp",
     r'if \(!item\(\)->isEnabled\(\)\) \{',
     r'if (false) {',
     ["tst_quickaccessibility"]),
]
