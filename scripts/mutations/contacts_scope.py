"""Faults of the contacts' session end and of the in-call silence countdown."""

FAULTS = [
    ("the next account signing in finds the last user's contacts, search and message: the book's "
     "value stays in the model, outside the session",
     "viewmodels/ContactsModel.cpp",
     r'    scope->join\(this, &ContactsModel::m_account, &ContactsModel::sessionEnding,\n                &ContactsModel::sessionEnded\);\n',
     r'',
     ["tst_sessionscope"]),
    ("a start that does not resume the stored session shows its contacts on the sign-in side",
     "viewmodels/ContactsModel.cpp",
     r'if \(!m_session->isAuthenticated\(\)\) \{\n',
     r'if (false) {\n',
     ["tst_contactsmodel", "tst_authvm"]),
    ("a far end without RTCP is counted down towards an end it will never meet",
     "sip/FarEndWatch.cpp",
     r'if \(!m_rtcpSeen\)\n        return 0;',
     r'if (m_held && !m_rtcpSeen)\n        return 0;',
     ["tst_sip_rules", "tst_sip_rig_aFarEndWithoutMediaIsAskedAtTheSipLevel"]),
    ("the question to the far end stays shown once it has answered",
     "sip/SipCall.cpp",
     r'if \(askingFarEnd\(\) != wasAsking\) \{\n        Q_EMIT askingFarEndChanged\(\);',
     r'if (false) {\n        Q_EMIT askingFarEndChanged();',
     ["tst_sip_rig_aFarEndWithoutMediaIsAskedAtTheSipLevel"]),
]
