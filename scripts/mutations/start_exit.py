"""Faults of a start that meets a lock file."""

FAULTS = [
    ("a lock file nobody holds is read as a running copy's",
     "app/InstanceLock.cpp",
     r'Holder holder = Holder::None;',
     r'Holder holder = Holder::Running;',
     ["tst_startup"]),
    ("a lock file nobody holds that cannot be replaced is read as a running copy's",
     "app/InstanceLock.cpp",
     r'            if \(problem\)\n                \*problem = QStringLiteral\("no running copy holds it',
     r'            return Outcome::HeldByAnother;\n            if (problem)\n                *problem = QStringLiteral("no running copy holds it',
     ["tst_startup"]),
    ("a running copy's lock is taken for one nobody holds",
     "app/InstanceLock.cpp",
     r'    case Holder::Running:\n        return true;',
     r'    case Holder::Running:\n        return false;',
     ["tst_startup"]),
]
