"""Faults of how the account watches the registrar's link come back after losing it."""

FAULTS = [
    ("the probe knocks on the transport's usual port rather than the registrar's own",
     "sip/SipAccount.cpp",
     r'quint16\(port > 0 \? port : \(tls \? 5061 : 5060\)\)',
     r'quint16(tls ? 5061 : 5060)',
     ["tst_sip_rig_registrationLossIsSeenWithinSeconds"]),
    ("a failure the stack reports itself (no route) starts no watch on the link: only the retry timer brings it back",
     "sip/SipAccount.cpp",
     r'scheduleRetry\(\);\n        if \(m_failure == Failure::Unreachable\)\n            watchLink\(\);',
     r'scheduleRetry();',
     ["tst_sip_rig_registrationLossIsSeenWithinSeconds"]),
    ("the probe tries once and gives up",
     "sip/LinkProbe.cpp",
     r'm_timer\.setInterval\(kIntervalMs\);',
     r'm_timer.setInterval(kIntervalMs);\n    m_timer.setSingleShot(true);',
     ["tst_sip_rig_registrationLossIsSeenWithinSeconds"]),
]
