#pragma once

#include <QByteArrayList>
#include <QObject>

class QNetworkReply;

namespace ztl {

// Takes a reply's body as it comes, no more than a piece a turn of the loop: read whole as it
// finishes, or whole each time some came while the loop was busy, a list of tens of megabytes
// is copied into fresh memory in one turn. Tells once, when the reply has finished and all its
// body is taken; a reply that was aborted (time-out, TLS failure) has none.
class BodyPieces : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kPieceBytes = 256 * 1024;

    // Lives as long as the reply.
    explicit BodyPieces(QNetworkReply* reply);

Q_SIGNALS:
    void taken(const QByteArrayList& pieces);

private:
    void takePiece();
    void takeNextPiece();

    QNetworkReply* m_reply;
    QByteArrayList m_pieces;
    bool m_finished = false;
    // A piece is to be taken in a later turn.
    bool m_next = false;
};

} // namespace ztl
