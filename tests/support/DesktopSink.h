#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

// Swallows the mail draft and the folder a support bundle opens, while it exists.
class DesktopSink : public QObject
{
    Q_OBJECT

public:
    DesktopSink()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
    }
    ~DesktopSink() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

public Q_SLOTS:
    void open(const QUrl&) {}
};
