#pragma once

#include <QLocalServer>
#include <QObject>
#include <QProcess>
#include <QString>

// An X display that resets as the real server does once its last client has left: the next
// connections are closed as soon as they are opened; the others reach a private Xvfb through
// it. It starts out as a display whose last client has just left. Its name is private to the
// network namespace the test runs in.
class ResettingDisplay : public QObject
{
    Q_OBJECT

public:
    // How many connections each reset closes; kForever: every one, a display that never answers.
    static constexpr int kForever = -1;

    explicit ResettingDisplay(int refusals);
    ~ResettingDisplay() override;

    // What DISPLAY names it (":91"), empty if it could not be set up.
    QString name() const { return m_name; }
    // How many connections it has closed.
    int refused() const { return m_refused; }

private:
    void take();

    const int m_refusals;
    int m_toRefuse;
    int m_refused = 0;
    int m_clients = 0;
    QString m_name;
    QString m_target;
    QLocalServer m_server;
    QProcess m_xvfb;
};
