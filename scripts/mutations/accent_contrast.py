"""Faults of the text colours in the accents' hues and of the fills that carry white labels."""

FAULTS = [
    ("an error on the light palette is drawn in the fill's red again (3.7:1 on the window)",
     "qml/Theme.qml",
     r'accentRedText: dark \? "#F27A82" : "#B42D38"',
     r'accentRedText: dark ? "#F27A82" : accentRed',
     ["qml_windowfit", "qml_theme"]),
    ("links, tabs and the selected entry on the dark palette take the fill's blue (3.5:1 on a card)",
     "qml/Theme.qml",
     r'primaryText: dark \? "#6FA3F7"',
     r'primaryText: dark ? primary',
     ["qml_windowfit", "qml_theme"]),
    ("a ringing call's Accept label is white on the light green again (2.3:1)",
     "qml/pages/CallPage.qml",
     r'colorBase: Theme\.accentGreenFill\n',
     r'colorBase: Theme.accentGreen\n',
     ["qml_windowfit"]),
    ("a form's error (the sign-in page's failure reason among them) is drawn in the fill's red",
     "qml/components/FormError.qml",
     r'color: Theme\.accentRedText',
     r'color: Theme.accentRed',
     ["qml_windowfit"]),
]
