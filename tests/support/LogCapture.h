/*
 * Replaces Qt's message handler while alive, storing each message as category and text instead of
 * passing it on, and restores the earlier handler when destroyed. A static pointer leads the free
 * handler to the live object, and a mutex guards the list against threads that log.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

// Collects "category: text" of every message logged while it exists (one at a time).
class LogCapture
{
public:
    LogCapture() { previous = qInstallMessageHandler(&LogCapture::handle); instance() = this; }
    ~LogCapture() { qInstallMessageHandler(previous); instance() = nullptr; }

    QStringList lines() const { QMutexLocker lock(&mutex); return captured; }
    // Counts matching lines, not occurrences: a line holding the needle twice adds one.
    int count(const QString& needle) const
    {
        QMutexLocker lock(&mutex);
        int n = 0;
        for (const QString& line : captured)
            n += line.contains(needle) ? 1 : 0;
        return n;
    }
    void clear() { QMutexLocker lock(&mutex); captured.clear(); }

private:
    static LogCapture*& instance() { static LogCapture* current = nullptr; return current; }
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (LogCapture* self = instance()) {
            QMutexLocker lock(&self->mutex);
            // A message logged without a category is filed under default, so its text can still be
            // matched.
            self->captured << QString::fromUtf8(context.category ? context.category : "default")
                                  + QStringLiteral(": ") + message;
        }
    }

    mutable QMutex mutex;
    QStringList captured;
    QtMessageHandler previous = nullptr;
};
