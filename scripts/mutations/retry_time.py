"""Faults of when a rate-limited page says to try again: the minute and the day named."""

FAULTS = [
    ("a time to try again on another day is named without its date",
     "viewmodels/FailureText.cpp",
     r'    if \(at\.date\(\) == QDate::currentDate\(\)\)\n',
     r'    if (true)\n',
     ["tst_failuretext"]),
    ("the minute named is rounded down, before the moment the service named",
     "viewmodels/FailureText.cpp",
     r'retryAt\.toLocalTime\(\)\.addMSecs\(59999\)',
     r'retryAt.toLocalTime()',
     ["tst_failuretext"]),
]
