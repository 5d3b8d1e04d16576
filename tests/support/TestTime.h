#pragma once

// Every native test is compiled with this header first (the ztl_test_support target): a machine
// far busier than its processors (CI, a developer's parallel builds) stretches every time limit
// of the tests by the factor ZTL_TEST_TIME_FACTOR gives (a number, at least 1; 1 when unset) —
// the QTRY_ waits, which are redefined below, waitFor() in place of QTest::qWaitFor(), and the
// waits for a process, a socket or a signal given stretched(ms). ctest's own limits follow it too
// (tests/TimeFactor.cmake). Only limits stretch: a wait still ends as soon as what it waits for
// comes.

#include <QByteArray>
#include <QtGlobal>
#include <QtCore/qtestsupport_core.h>
#include <QtTest/qtestcase.h>

#include <climits>

namespace ztl::test {

inline double timeFactor()
{
    static const double factor = [] {
        const QByteArray given = qgetenv("ZTL_TEST_TIME_FACTOR");
        bool ok = false;
        const double value = given.toDouble(&ok);
        if (given.isEmpty())
            return 1.0;
        if (!ok || value < 1) {
            qWarning("ZTL_TEST_TIME_FACTOR=%s is not a number of at least 1; the time limits stay as "
                     "they are", given.constData());
            return 1.0;
        }
        return value;
    }();
    return factor;
}

// A time limit in milliseconds, stretched; a negative one ("no limit") stays as it is.
inline int stretched(int ms)
{
    if (ms < 0)
        return ms;
    const double limit = ms * timeFactor();
    return limit >= INT_MAX ? INT_MAX : int(limit);
}

// QTest::qWaitFor() with its limit stretched.
template <typename Predicate>
bool waitFor(Predicate predicate, int ms = 5000)
{
    return QTest::qWaitFor(predicate, stretched(ms));
}

} // namespace ztl::test

// Qt's QTRY_ macros all end in QTRY_IMPL: the same loop, with the limit stretched.
#ifndef QTRY_IMPL
#error "QTRY_IMPL is no longer where the QTRY_ waits meet: stretch them where they meet now"
#endif
#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeout) \
    const int qt_test_timeoutValue = ztl::test::stretched(timeout); \
    const int qt_test_step = qt_test_timeoutValue < 350 ? qt_test_timeoutValue / 7 + 1 : 50; \
    { QTRY_LOOP_IMPL(expr, qt_test_timeoutValue, qt_test_step) } \
    QTRY_TIMEOUT_DEBUG_IMPL(expr, qt_test_timeoutValue, qt_test_step)
