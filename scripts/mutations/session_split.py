"""Faults of the session, call, sign-up and password-reset view models split apart."""

FAULTS = [
    ("signing out leaves the current call up on the retired account",
     "viewmodels/CallVM.cpp",
     r'(if \(account == m_sipAccount\)\n        return;\n    if \()m_currentCall\)',
     r'\1false)',
     ["tst_authvm"]),
    ("a cancelled sign-up's late confirmed code still signs in",
     "viewmodels/SignUpVM.cpp",
     r'    m_replies\.dropPending\(\);\n',
     r'',
     ["tst_authvm"]),
    ("the session stays SigningUp once a sign-up reply has come",
     "viewmodels/AuthVM.cpp",
     r'(void AuthVM::endSignUpRequest\(\)\n\{\n)    setState\(Idle\);\n',
     r'\1',
     ["tst_authvm"]),
    ("a sign-out leaves the sign-up's step and number for the next user",
     "viewmodels/SignUpVM.cpp",
     r'app->sessionScope\(\)->join\(this, &SignUpVM::m_signUp\)',
     r'app->sessionScope()->guard()',
     ["tst_authvm"]),
]
