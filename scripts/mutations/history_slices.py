"""Faults of a long list taken a piece at a time as it comes, and of an account's history let go
of off the window's thread."""

FAULTS = [
    ("the lists keep the ended session's rows until a worker has freed them",
     "viewmodels/HistoryModel.cpp",
     r'    QList<HistoryEntry> shown = std::exchange\(entries, std::move\(rows\)\);\n',
     r'    QList<HistoryEntry> shown = entries;\n    entries.append(std::move(rows));\n',
     ["tst_historyvm"]),
]
