"""Faults of the session scope: one user's replies, texts and sign-in reaching the next."""

FAULTS = [
    ("a reply sent before the session ended is still applied",
     "viewmodels/StaleReplyGuard.h",
     r'if \(\*epoch == sentIn && \*session == sessionSentIn\)',
     r'if (*epoch == sentIn)',
     ["tst_sessionscope"]),
    ("the SMS page's last error is shown to the next user",
     "viewmodels/SmsVM.cpp",
     r'std::exchange\(m_account, AccountState\(\)\)',
     r'std::exchange(m_account, [this] { AccountState kept; kept.lastError = m_account.lastError; return kept; }())',
     ["tst_sessionscope", "tst_smsvm"]),
    ("a cancelled password reset's late verification still signs in",
     "viewmodels/PasswordResetVM.cpp",
     r'    m_replies\.dropPending\(\);\n',
     r'',
     ["tst_authvm"]),
    ("another account finds the last user's number in the dialler",
     "viewmodels/CallVM.cpp",
     r'if \(std::exchange\(m_typed, Typed\(\)\) == Typed\(\)\)',
     r'if (m_typed == m_typed)',
     ["tst_sessionscope"]),
]
