"""Faults of a long list taken a piece at a time as it comes, and of an account's history let go
of off the window's thread."""

FAULTS = [
    ("a long reply's pieces are put together in the wrong order",
     "api/BodyPieces.cpp",
     r'        m_pieces\.append\(m_reply->read\(kPieceBytes\)\);\n',
     r'        m_pieces.prepend(m_reply->read(kPieceBytes));\n',
     ["tst_apiclient", "tst_historyvm"]),
    ("a long reply is handed on as it finishes, before the pieces still waiting in it are taken",
     "api/BodyPieces.cpp",
     r'    if \(!m_finished \|\| m_next\)\n',
     r'    if (!m_finished)\n',
     ["tst_apiclient"]),
    ("the piece after a full one waits for more of the reply to come, which may never come",
     "api/BodyPieces.cpp",
     r'QTimer::singleShot\(0, this, &BodyPieces::takeNextPiece\);',
     r'm_next = false;',
     ["tst_apiclient"]),
    ("the lists keep the ended session's rows until a worker has freed them",
     "viewmodels/HistoryModel.cpp",
     r'    QList<HistoryEntry> shown = std::exchange\(entries, std::move\(rows\)\);\n',
     r'    QList<HistoryEntry> shown = entries;\n    entries.append(std::move(rows));\n',
     ["tst_historyvm"]),
]
