#include "XvfbDisplay.h"

#include "tests/support/TestTime.h"

XvfbDisplay::~XvfbDisplay()
{
    end();
}

bool XvfbDisplay::start()
{
    // It names itself on its standard output once it is ready.
    m_process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                             QStringLiteral("-screen"), QStringLiteral("0"),
                                             QStringLiteral("800x600x24"),
                                             QStringLiteral("-nolisten"), QStringLiteral("tcp")});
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
