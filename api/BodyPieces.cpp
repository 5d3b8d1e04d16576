/*
 * Reads a reply's body one kPieceBytes piece per event-loop turn, queueing a zero-delay
 * takeNextPiece while bytes remain, and emits the pieces once finished has come and no read is
 * queued.
 */
#include "api/BodyPieces.h"

#include <QNetworkReply>
#include <QTimer>

#include <utility>

namespace ztl {

BodyPieces::BodyPieces(QNetworkReply* reply)
    : QObject(reply)
    , m_reply(reply)
{
    connect(reply, &QIODevice::readyRead, this, &BodyPieces::takePiece);
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_finished = true;
        takePiece();
    });
}

void BodyPieces::takePiece()
{
    if (m_reply->isOpen() && m_reply->bytesAvailable() > 0)
        m_pieces.append(m_reply->read(kPieceBytes));
    // The exchange lets only one queued read exist at a time.
    if (m_reply->isOpen() && m_reply->bytesAvailable() > 0 && !std::exchange(m_next, true))
        QTimer::singleShot(0, this, &BodyPieces::takeNextPiece);
    if (!m_finished || m_next)
        return;
    m_finished = false;
    if (!m_reply->isOpen())
        m_pieces.clear();
    Q_EMIT taken(std::exchange(m_pieces, {}));
}

void BodyPieces::takeNextPiece()
{
    m_next = false;
    takePiece();
}

} // namespace ztl
