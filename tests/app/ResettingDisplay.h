#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include "XvfbDisplay.h"

// An X display that resets as the real server does once its last client has left: the next
// connections are taken and closed once they have their answer (the server had not yet begun
// its reset), then closed as soon as they are opened (it is resetting), then taken and never
// answered (the server took them as it reset, and does not listen to them); the others reach
// a private Xvfb through it. It starts out as a display whose last client has just left. Its
// name is private to the network namespace the test runs in.
class ResettingDisplay : public QObject
{
    Q_OBJECT

public:
    // How many connections each reset closes at once; kForever: every one, a display that never
    // answers. DROPS: how many it closes before that, once each has had its answer; SILENCES:
    // how many it leaves unanswered after that.
    static constexpr int kForever = -1;

    explicit ResettingDisplay(int refusals, int drops = 0, int silences = 0);
    ~ResettingDisplay() override;

    // What DISPLAY names it (":91"), empty if it could not be set up.
    QString name() const { return m_name; }
    // How many connections it has closed.
    int refused() const { return m_refused; }
    // How many connections it has left unanswered.
    int unanswered() const { return m_unanswered; }

private:
    void take();

    const int m_refusals;
    const int m_drops;
    const int m_silences;
    int m_toRefuse;
    int m_toDrop;
    int m_toSilence;
    int m_refused = 0;
    int m_unanswered = 0;
    int m_clients = 0;
    QString m_name;
    QString m_target;
    QLocalServer m_server;
    XvfbDisplay m_xvfb;
};
