#pragma once
// Time bounds in tests. A bound that says "the program answered in time" must hold on a
// loaded two-core machine and in the sanitizer build, where our code runs several
// times slower; so every such bound is written for a plain build on an idle machine
// and multiplied by timeScale() where it is checked.
//
// The scale is 1 in a plain build and 5 in a sanitizer build; TEST_TIME_SCALE (a whole
// number from 1 to 100) sets it for a run, for instance on a machine slower still.
// Bounds that say "the program waited at least this long" are never scaled.

#include <QByteArray>
#include <QtGlobal>

#include <chrono>

namespace testsupport {

inline int timeScale()
{
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("TEST_TIME_SCALE", &ok);
    if (ok && fromEnvironment >= 1 && fromEnvironment <= 100)
        return fromEnvironment;
#ifdef TESTS_SANITIZED
    return 5;
#else
    return 1;
#endif
}

// A bound in milliseconds for this build and machine.
inline qint64 scaledMs(qint64 ms)
{
    return ms * timeScale();
}

inline std::chrono::milliseconds scaled(std::chrono::milliseconds bound)
{
    return bound * timeScale();
}

}  // namespace testsupport
