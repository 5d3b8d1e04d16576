"""Faults of a password-reset code request cut off after the service acted: the code may have
been sent, so its step opens and says how to check."""

FAULTS = [
    ("a password-reset code request of unknown outcome reads as not sent, to try again",
     "viewmodels/PasswordResetVM.cpp",
     r'\} else if \(result\.error == QLatin1String\(kOutcomeUnknown\)\) \{\n        // The code may',
     r'} else if (false) {\n        // The code may',
     ["tst_authvm", "qml_loginpage"]),
    ("the reset dialog keeps the channel step when the code may have been sent",
     "qml/pages/LoginPage.qml",
     r'function onPasswordResetCodeUnconfirmed\(message\) \{\n            resetDialog\.refuse\(3, message\)',
     r'function onPasswordResetCodeUnconfirmed(message) {\n            resetDialog.refuse(2, message)',
     ["qml_loginpage"]),
]
