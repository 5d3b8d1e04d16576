#include "XvfbDisplay.h"

#include "tests/support/TestTime.h"

XvfbDisplay::~XvfbDisplay()
{
    end();
}

bool XvfbDisplay::start()
{
    // Several servers starting at once now and then fail to compile their keymap, and end.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (startOnce())
            return true;
        m_process.kill();
        m_process.waitForFinished(ztl::test::stretched(10000));
    }
    qWarning("Xvfb did not start: %s", m_process.readAllStandardError().constData());
    return false;
}

bool XvfbDisplay::startOnce()
{
    // It names itself on its standard output once it is ready. It never resets: a display
    // that resets is the test's to play.
    m_process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                             QStringLiteral("-screen"), QStringLiteral("0"),
                                             QStringLiteral("800x600x24"),
                                             QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                             QStringLiteral("-noreset")});
    while (!m_process.canReadLine() && m_process.waitForReadyRead(ztl::test::stretched(30000))) {
    }
    bool ok = false;
    const int number = m_process.readLine().trimmed().toInt(&ok);
    m_number = ok ? number : -1;
    return ok;
}

void XvfbDisplay::end()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    m_process.waitForFinished(ztl::test::stretched(10000));
}
