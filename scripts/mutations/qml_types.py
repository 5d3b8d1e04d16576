"""Faults of the documents' enumeration names and of the window's onboarding record."""

FAULTS = [
    ("the sign-in page compares the state with a name its view model does not declare",
     "qml/pages/LoginPage.qml",
     r'App\.auth\.state === AuthVM\.Registering',
     r'App.auth.state === AuthVM.Registring',
     ["qml_lint_enums"]),
    ("an address holding a comma is stored as the entries of its pieces",
     "qml/components/OnboardingRecord.qml",
     r'return key\.replace\(/%/g, "%25"\)\.replace\(/,/g, "%2C"\)',
     r'return key',
     ["qml_onboardingrecord"]),
    ("the introduction done before the first sign-in is dropped instead of passed to that account",
     "qml/components/OnboardingRecord.qml",
     r'\n        markOnboardingSeen\(email\)\n',
     r'\n',
     ["qml_onboardingrecord"]),
]
