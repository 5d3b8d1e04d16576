"""Faults of a start whose SIP stack cannot start, and of a settings file that no longer reads
as settings."""

FAULTS = [
    ("a SIP stack that cannot start ends the program",
     "app/main.cpp",
     r'if \(!root\.start\(\)\)\n        qWarning\(\)',
     r'if (!root.start())\n        return 1;\n    qWarning()',
     ["tst_startup"]),
    ("a SIP stack that cannot start is not said",
     "app/main.cpp",
     r'qWarning\(\) << "SIP could not start',
     r'qDebug() << "SIP could not start',
     ["tst_startup"]),
    ("a stack that could not start reports itself started",
     "sip/SipEndpoint.cpp",
     r'        m_logSink\.reset\(\);\n        return false;',
     r'        m_logSink.reset();\n        return true;',
     ["tst_startup"]),
]
