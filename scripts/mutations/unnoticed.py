"""Faults a first run of the list left unnoticed: each now has a test that fails on it."""

FAULTS = [
    ("a call losing between 10 and 15 % of its packets is rated one step too high",
     "sip/SipCall.cpp",
     r'if \(loss > 10\.0 \|\| jitterMs > 200 \|\| rttMs > 600\)',
     r'if (loss > 15.0 || jitterMs > 200 || rttMs > 600)',
     ["tst_sip_rules"]),
    ("a page's field no longer follows its kept text: a page opened later shows a blank field, "
     "and a sign-out leaves the last user's text",
     "qml/components/AccountText.qml",
     r'\n    onValueChanged: _show\(\)',
     r'',
     ["qml_loginpage", "qml_registerpage", "qml_airtimepage", "qml_smspage", "qml_dialerpage"]),
]
