#pragma once
// Standard error as the process writes it, captured while one of these lives: the
// programs tell settings problems on file descriptor 2 directly, past Qt's message
// handler, so the capture happens on the descriptor.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryFile>

#include <cstdio>

#include <unistd.h>

namespace testsupport {

class StderrCapture {
public:
    StderrCapture()
    {
        if (!m_file.open())
            return;
        std::fflush(stderr);
        m_saved = ::dup(2);
        if (m_saved >= 0)
            ::dup2(m_file.handle(), 2);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Ends the capture; the lines written meanwhile that start with prefix (the
    // program's name and a colon), without their line breaks.
    QList<QByteArray> linesStartingWith(const QByteArray &prefix)
    {
        restore();
        QFile in(m_file.fileName());
        QList<QByteArray> lines;
        if (!in.open(QIODevice::ReadOnly))
            return {QByteArray("<capture unreadable>")};
        for (const QByteArray &line : in.readAll().split('\n'))
            if (line.startsWith(prefix))
                lines.append(line);
        return lines;
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

}  // namespace testsupport
