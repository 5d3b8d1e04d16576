#pragma once

#include <QProcess>
#include <QString>

// A private Xvfb, ended with the object unless ended before.
class XvfbDisplay
{
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Starts it and waits until it is ready; false if it could not be.
    bool start();
    // Its number (91 for ":91"); -1 before it started.
    int number() const { return m_number; }
    QString name() const { return QStringLiteral(":%1").arg(m_number); }
    // Ends it as a desktop session's end does, and waits for it.
    void end();

private:
    bool startOnce();

    QProcess m_process;
    int m_number = -1;
};
