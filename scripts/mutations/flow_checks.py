"""Faults the tests that read the shared service double's log by what their own program did catch."""

FAULTS = [
    ("once the service answers again, the network re-checks go on",
     "app/NetworkStatus.cpp",
     r'(?s)(void NetworkStatus::clearApiFailure\(\)\n\{\n    apiFailing = false;\n)    recheckTimer\.stop\(\);\n(.*?void NetworkStatus::onRecheckTimer\(\)\n\{\n)    if \(!recheckWanted\(\)\)\n        return;\n',
     r'\1\2',
     ["tst_networkrecovery"]),
]
