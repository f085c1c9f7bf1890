// The segment joiner, the reversal and the trimming commands, with the scratch file
// they pass their text through.
#include "uikit/control.h"
#include "settingsfile/settingsfile.h"
#include "clipharvest/form1.h"
#include "clipharvest/joiner.h"
#include "clipharvest/scratchfile.h"
#include "clipharvest/settings.h"
#include "clipharvest/trimmer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace clipharvest;

namespace {

// Opening a FIFO waits for the other end. Should the code under test still be inside
// after a few seconds, the test stops with a message instead of hanging until CTest's
// time-out.
class Watchdog {
public:
    // The thread starts here and sleeps on the condition variable. The predicate is tested before
    // the wait and after each wake-up, so neither an early finish nor a spurious wake-up counts as
    // a time-out. With m_done still false after ten seconds, qFatal ends the whole process, as a
    // thread stuck in a blocking open could not be made to return from here.
    Watchdog()
        : m_thread([this] {
              std::unique_lock lock(m_mutex);
              if (!m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_done; }))
                  qFatal("the scratch file's open waited on a FIFO");
          })
    {
    }
    // Ends the watch. The flag is set under the mutex, so the thread cannot test it as false and
    // then miss the notification. The join must come before the members go: destroying a
    // std::thread that is still joinable calls std::terminate.
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    // Declared last on purpose: members are initialised in order of declaration, and the thread
    // uses the mutex, the condition variable and the flag as soon as it starts.
    std::thread m_thread;
};

// A file that cannot be opened gives a marker text instead of an empty array, so a failed open
// shows up in the comparison and is not taken for an empty file.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The permission bits of the path itself. lstat does not follow a symlink, the mask drops the file
// type, and -1 for a failed call equals no real mode.
int modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

}  // namespace

// The tests mostly try a command twice on the same data: as a plain function on strings, and
// through the form, by filling its text boxes, running the command and reading the boxes back.
class TestClipTools : public QObject {
    Q_OBJECT

    std::unique_ptr<Form1> form;

    // Maps the group size of a data row to the form's command for it. The form has one method per
    // size, from two to six, so another number fails the test.
    void clickJoin(int n)
    {
        switch (n) {
        case 2:
            form->joinTwo();
            break;
        case 3:
            form->joinThree();
            break;
        case 4:
            form->joinFour();
            break;
        case 5:
            form->joinFive();
            break;
        case 6:
            form->joinSix();
            break;
        default:
            QFAIL("no such join command");
        }
    }
    // The status text expected after a join. The line break and the full-width spaces belong to
    // it, since it is compared whole. In the rows of join_data the episodes are the lines divided
    // by the group size, rounded up: 7 lines in groups of 5 give 2.
    static QString status(int lines, int episodes)
    {
        return QStringLiteral("提示：总共有%1个数据。\r\n　　　成功生成%2集电影！").arg(lines).arg(episodes);
    }

private slots:
    // Qt Test runs this before each data row as well as before each plain test, so no row sees box
    // contents left by another.
    void init() { form = std::make_unique<Form1>(); }
    void cleanup()
    {
        // The form is destroyed while the overrides it may have been built under still stand.
        // Clearing them afterwards keeps a test's scratch path from reaching the next test.
        form.reset();
        settingsfile::clearOverrides();
    }

    void join_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("episodes");
        QTest::addColumn<QString>("added");
        // A group left partial gets one line break at the end. Here A and B fill the first group
        // and C stands alone in the second.
        QTest::newRow("2: A B C") << "A\r\nB\r\nC" << 2 << 3 << 2 << "A|B\r\nC\r\n";
        // When the last group is full, its own break is followed by the closing one, so the added
        // text ends in an empty line.
        QTest::newRow("2: A B, full last group") << "A\r\nB" << 2 << 2 << 1 << "A|B\r\n\r\n";
        QTest::newRow("3: A B C D") << "A\r\nB\r\nC\r\nD" << 3 << 4 << 2 << "A|B|C\r\nD\r\n";
        QTest::newRow("2: ends with a line break") << "A\r\nB\r\n" << 2 << 3 << 2 << "A|B\r\n\r\n";
        // The line break added to the input makes an empty box count as one empty line, hence one
        // line and one episode.
        QTest::newRow("2: empty input") << "" << 2 << 1 << 1 << "\r\n";
        // Grouping and counting treat a lone CR differently. With the added break the text ends in
        // CR CR LF: grouping reads C and then an empty line, which gives "C|", while the count of
        // 3 follows the CR LF pairs alone.
        QTest::newRow("2: ends with a lone CR") << "A\r\nB\r\nC\r" << 2 << 3 << 2 << "A|B\r\nC|\r\n\r\n";
        // The lone CR splits A from B, so three items are grouped and two lines come out. The
        // status still says 2 and 1, as the text has just two CR LF pairs once the closing one is
        // added.
        QTest::newRow("2: lone CR inside") << "A\rB\r\nC" << 2 << 2 << 1 << "A|B\r\nC\r\n";
        QTest::newRow("2: lone LF stays in its line") << "A\nB\r\nC" << 2 << 2 << 1 << "A\nB|C\r\n\r\n";
        // A # is ordinary text to the joiner, unlike in the reversal, where it splits a line.
        QTest::newRow("2: # is no separator") << "A#B\r\nC" << 2 << 2 << 1 << "A#B|C\r\n\r\n";
        QTest::newRow("4: partial group") << "1\r\n2\r\n3\r\n4\r\n5" << 4 << 5 << 2 << "1|2|3|4\r\n5\r\n";
        QTest::newRow("5: partial group of two")
            << "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7" << 5 << 7 << 2 << "1|2|3|4|5\r\n6|7\r\n";
        QTest::newRow("6: one full group") << "1\r\n2\r\n3\r\n4\r\n5\r\n6" << 6 << 6 << 1 << "1|2|3|4|5|6\r\n\r\n";
        // Characters that a single-byte or Chinese code page may lack must come through the
        // scratch file unchanged.
        QTest::newRow("2: outside the code page") << "한국\r\n🎬" << 2 << 2 << 1 << "한국|🎬\r\n\r\n";
    }
    void join()
    {
        QFETCH(QString, input);
        QFETCH(int, n);
        QFETCH(int, lines);
        QFETCH(int, episodes);
        QFETCH(QString, added);
        // The plain function is given the closing line break that the form's path through the
        // scratch file adds by itself, so both are tried on the same text.
        const JoinResult pure = joinSegments(input + QStringLiteral("\r\n"), n);
        QCOMPARE(pure.appended, added);
        QCOMPARE(pure.status, status(lines, episodes));

        uikit::control<uikit::TextBox>(form.get(), "Text12")->setText(input);
        // Text already in the box shows that a join appends its result and does not replace what
        // is there. The last comparison shows that the input box is left as it was.
        uikit::control<uikit::TextBox>(form.get(), "Text13")->setText(QStringLiteral("earlier\r\n"));
        clickJoin(n);
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text11")->text(), status(lines, episodes));
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text13")->text(), QStringLiteral("earlier\r\n") + added);
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text12")->text(), input);
    }

    void scratchFile()
    {
        QCOMPARE(form->settings().scratch, defaultScratchPath());
        QVERIFY(defaultScratchPath().startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
        // One text covers three things: Korean and emoji characters need Unicode, and the lone CR
        // must stay in the file as typed although the joiner ends a line at it.
        const QString input = QStringLiteral("한국\r\n🎬\rC");
        uikit::control<uikit::TextBox>(form.get(), "Text12")->setText(input);
        form->joinTwo();
        QFile file(form->settings().scratch);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), input + QStringLiteral("\r\n"));
        // No read or write permission may be left for the group or for others. The mask leaves the
        // owner's bits and the execute bits out of the comparison.
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text13")->text(), QStringLiteral("한국|🎬\r\nC\r\n"));

        // Each run replaces the content.
        uikit::control<uikit::TextBox>(form.get(), "Text16")->setText(QStringLiteral("x"));
        // The new content is much shorter than the join's, so a write that did not cut the old
        // file would leave a tail behind "x" and its line break.
        form->trimBack();
        file.close();
        // Opening by path again starts at the beginning of whatever file is there now, whether it
        // was rewritten in place or replaced by another.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("x\r\n"));
    }

    void scratchFileUnwritable()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A path below a plain file can be neither created nor written.
        settingsfile::setValueOverride(QStringLiteral("clipharvest"), QStringLiteral("files/scratch"),
                                       dir.filePath(QStringLiteral("file/testfile.txt")));
        // The form made by init was built before the override was set, so a new one is needed to
        // work with the changed path.
        form = std::make_unique<Form1>();
        uikit::control<uikit::TextBox>(form.get(), "Text12")->setText(QStringLiteral("A\r\nB\r\nC\r"));
        form->joinTwo();
        // The same result as the join_data row that ends in a lone CR: without a usable file the
        // text is still split and grouped in the same way.
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text13")->text(), QStringLiteral("A|B\r\nC|\r\n\r\n"));
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text11")->text(), status(3, 2));
        uikit::control<uikit::TextBox>(form.get(), "Text16")->setText(QStringLiteral("a.swf\r\nb.swf"));
        uikit::control<uikit::TextBox>(form.get(), "Text20")->setText(QStringLiteral(".swf"));
        form->trimBack();
        // The last line ends in CR alone, the same ending as when the scratch file is used.
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text16")->text(), QStringLiteral("a\r\nb\r"));
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text12")->text(), QStringLiteral("a\r\nb\r"));
    }

    // What may sit at the scratch file's path, and whether the file is used.
    void scratchFileSafety_data()
    {
        // The kind is matched word for word in scratchFileSafety, so a new row needs a branch
        // there unless the plain folder suits it. viaFile says whether the text is expected to
        // pass through the file; the results of the commands must be the same either way.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("viaFile");
        QTest::newRow("plain file in a private folder") << "private" << true;
        QTest::newRow("missing folder is made 0700") << "missing folder" << true;
        QTest::newRow("older file open to others becomes 0600") << "older file" << true;
        QTest::newRow("symlink to a file outside") << "symlink" << false;
        QTest::newRow("symlink to a missing file") << "dangling symlink" << false;
        // A hard link looks like a regular file even to lstat; what gives it away is a link count
        // above one.
        QTest::newRow("hard link to a file outside") << "hard link" << false;
        QTest::newRow("world-writable folder") << "world-writable" << false;
        QTest::newRow("group-writable folder") << "group-writable" << false;
        QTest::newRow("/tmp itself") << "tmp" << false;
        QTest::newRow("folder of another user") << "other user" << false;
        QTest::newRow("FIFO at the path") << "fifo" << false;
    }
    void scratchFileSafety()
    {
        QFETCH(QString, kind);
        QFETCH(bool, viaFile);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(::chmod(QFile::encodeName(tmp.path()).constData(), 0700) == 0);
        const QString folder = tmp.filePath(QStringLiteral("folder"));
        // Not const, as the /tmp row puts its own path here before the override is set.
        QString path = folder + QStringLiteral("/testfile.txt");
        const QString outside = tmp.filePath(QStringLiteral("outside.txt"));
        const QByteArray outsideBytes("not to be touched\n");
        if (kind != QLatin1String("missing folder"))
            QVERIFY(QDir().mkdir(folder));
        // The dangling link is left out here, so its target stays missing. The file object closes
        // at the end of the block, so the bytes are on disk before the link is made.
        if (kind == QLatin1String("symlink") || kind == QLatin1String("hard link")) {
            QFile f(outside);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(outsideBytes);
        }
        if (kind == QLatin1String("symlink") || kind == QLatin1String("dangling symlink"))
            QVERIFY(QFile::link(outside, path));
        else if (kind == QLatin1String("hard link"))
            QVERIFY(::link(QFile::encodeName(outside).constData(), QFile::encodeName(path).constData()) == 0);
        else if (kind == QLatin1String("older file")) {
            // The old content is longer than the "x" line written later, and the mode is widened
            // after closing. The row therefore checks both that the file is cut and that its mode
            // is narrowed.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an older and longer content\r\n");
            f.close();
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        } else if (kind == QLatin1String("world-writable"))
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        else if (kind == QLatin1String("group-writable"))
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0770) == 0);
        else if (kind == QLatin1String("tmp")) {
            if ((modeOf(QStringLiteral("/tmp")) & S_IWOTH) == 0)
                QSKIP("/tmp is not writable by others here");
            // The process number keeps test runs that go on at the same time apart. A leftover
            // with the same name is removed first, so that a file found at the end can only come
            // from this run.
            path = QStringLiteral("/tmp/clipharvest-scratch-test-%1.txt").arg(::getpid());
            QFile::remove(path);
        } else if (kind == QLatin1String("other user")) {
            // Only the superuser can give a folder away.
            if (::chown(QFile::encodeName(folder).constData(), 65534, 65534) != 0)
                QSKIP("cannot make a folder of another user here");
        } else if (kind == QLatin1String("fifo"))
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);

        settingsfile::setValueOverride(QStringLiteral("clipharvest"), QStringLiteral("files/scratch"), path);
        form = std::make_unique<Form1>();
        uikit::control<uikit::TextBox>(form.get(), "Text12")->setText(QStringLiteral("A\r\nB\r\nC"));
        // Declared outside the block so that the watchdog is gone before the comparisons begin: it
        // times the two calls that may open the path and nothing else.
        ScratchRelay relay;
        {
            const Watchdog watchdog;
            form->joinTwo();
            // The form does not show which way its text went, so the relay is also called directly
            // for its viaFile flag. It runs second, so the file ends up holding its "x" line and
            // not the joined input.
            relay = relayThroughScratch(path, QStringLiteral("x"));
        }
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text11")->text(), status(3, 2));
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text13")->text(), QStringLiteral("A|B\r\nC\r\n"));
        QCOMPARE(relay.content, QStringLiteral("x\r\n"));
        QCOMPARE(relay.viaFile, viaFile);

        // Built after both calls, so it describes the path as they left it.
        const QFileInfo info(path);
        if (viaFile) {
            QVERIFY(info.isFile() && !info.isSymLink());
            QCOMPARE(modeOf(path), 0600);
            QCOMPARE(readBytes(path), QByteArray("x\r\n"));
            if (kind == QLatin1String("missing folder"))
                QCOMPARE(modeOf(folder), 0700);
        } else if (kind == QLatin1String("symlink") || kind == QLatin1String("hard link")) {
            // Three things are checked: the file outside keeps its bytes, the link has not been
            // swapped for a plain file, and reading through the path still gives the outside
            // bytes.
            QCOMPARE(readBytes(outside), outsideBytes);
            QCOMPARE(info.isSymLink(), kind == QLatin1String("symlink"));
            QCOMPARE(readBytes(path), outsideBytes);
        } else if (kind == QLatin1String("dangling symlink")) {
            // Writing through a dangling link would create its target, so the link must remain and
            // the target must still be missing.
            QVERIFY(info.isSymLink());
            QVERIFY(!QFileInfo::exists(outside));
        } else if (kind == QLatin1String("fifo")) {
            struct stat st {};
            QVERIFY(::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        } else {
            // The finding is stored before the file is removed, because a failing QVERIFY2 returns
            // at once and would leave the file in /tmp. exists() follows links, so a dangling one
            // is asked for separately.
            const bool left = info.exists() || info.isSymLink();
            QFile::remove(path);
            QVERIFY2(!left, "a scratch file was written into a folder others may write into");
        }
    }

    void reverse_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Items end at CR LF, at a lone CR or at #, and come out last first, each closed with CR
        // LF. The empty item after the final separator is dropped, but the empty line before it
        // counts, so the result starts with a line break.
        QTest::newRow("joined lines with a closing empty line") << "A|B\r\nC|D\r\n\r\n"
                                                                << "\r\nC|D\r\nA|B\r\n";
        QTest::newRow("# splits a line") << "A#B\r\n"
                                         << "B\r\nA\r\n";
        QTest::newRow("no separator at all") << "A|B"
                                             << "A|B\r\n";
        QTest::newRow("hand-typed line") << "xyz"
                                         << "xyz\r\n";
        QTest::newRow("last line without a break is kept") << "A\r\nB"
                                                           << "B\r\nA\r\n";
        QTest::newRow("text after the last # is kept") << "A\r\nB#C"
                                                       << "C\r\nB\r\nA\r\n";
        QTest::newRow("ending in # drops only the empty item") << "A#"
                                                               << "A\r\n";
        QTest::newRow("lone CR ends an item") << "A\rB\r"
                                              << "B\r\nA\r\n";
        QTest::newRow("lone LF stays in its item") << "A\nB\r\nC\r\n"
                                                   << "C\r\nA\nB\r\n";
        // The only item is the empty one after the last separator, which is dropped, so not even a
        // line break is written.
        QTest::newRow("empty") << ""
                               << "";
    }
    void reverse()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QCOMPARE(reverseLines(before), after);
        uikit::control<uikit::TextBox>(form.get(), "Text13")->setText(before);
        // The reversal must leave the status box alone, which a known text placed there beforehand
        // shows. The joined box, in contrast, is replaced and not appended to.
        uikit::control<uikit::TextBox>(form.get(), "Text11")->setText(QStringLiteral("status"));
        form->reverseJoined();
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text13")->text(), after);
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text11")->text(), QStringLiteral("status"));
    }

    void trim_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("command");  // 18 front, 19 back, 15 both
        QTest::addColumn<QString>("front");
        QTest::addColumn<QString>("removal");
        QTest::addColumn<QString>("result");  // the new Text16 and Text12
        const QString base = QStringLiteral("http://www.56.com/");
        const QString list = base + "n_1.swf\r\n" + base + "n_2.swf";
        // The expected texts follow one pattern: trimmed lines are each closed with CR LF and the
        // last character is then missing, which leaves a CR at the end.
        QTest::newRow("front: base address") << list << 18 << base << ""
                                             << "n_1.swf\r\nn_2.swf\r";
        // The final break produces an empty last line. It lacks the front marker, and one such
        // line makes the whole command fail, so the input comes back untouched.
        QTest::newRow("front: list ending with a break fails") << list + "\r\n" << 18 << base << "" << list + "\r\n";
        QTest::newRow("both: ending with a break fails") << list + "\r\n" << 15 << base << ".swf" << list + "\r\n";
        // Removal from the back does not need to find its text, so the empty last line passes and
        // becomes one more line in the result.
        QTest::newRow("back: ending with a break completes") << list + "\r\n"
                                                             << 19 << ""
                                                             << ".swf" << base + "n_1\r\n" + base + "n_2\r\n\r";
        // The front step keeps what follows the marker, so the "x" before the address goes too,
        // although it is not part of the marker.
        QTest::newRow("both") << "x" + list << 15 << base << ".swf"
                              << "n_1\r\nn_2\r";
        QTest::newRow("back: text found nowhere") << "a\r\nb" << 19 << ""
                                                  << ".flv"
                                                  << "a\r\nb\r";
        QTest::newRow("back: found nowhere, ending with a break") << "a\r\nb\r\n"
                                                                  << 19 << ""
                                                                  << ".flv"
                                                                  << "a\r\nb\r\n\r";
        // The line is cut at both markers and the piece between them is kept, so "post" is lost
        // along with "pre".
        QTest::newRow("front: marker twice keeps the middle") << "pre|mid|post" << 18 << "|"
                                                              << ""
                                                              << "mid\r";
        QTest::newRow("front: marker missing in a line fails") << "a=1\r\nb" << 18 << "="
                                                               << ""
                                                               << "a=1\r\nb";
        QTest::newRow("front: empty marker fails") << "a\r\nb" << 18 << ""
                                                   << ""
                                                   << "a\r\nb";
        QTest::newRow("front: case-sensitive") << "HTTP://x/n_1" << 18 << "http://x/"
                                               << ""
                                               << "HTTP://x/n_1";
        QTest::newRow("back: empty removal") << "a.swf\r\nb" << 19 << ""
                                             << ""
                                             << "a.swf\r\nb\r";
        // The text is removed wherever it occurs in a line, not just at its end.
        QTest::newRow("back: .swf inside a line") << "a.swfb.swf" << 19 << ""
                                                  << ".swf"
                                                  << "ab\r";
        QTest::newRow("back: lone LF stays in the line") << "ax\nbx" << 19 << ""
                                                         << "x"
                                                         << "a\nb\r";
        QTest::newRow("back: lone CR ends a line") << "ax\rbx" << 19 << ""
                                                   << "x"
                                                   << "a\r\nb\r";
        QTest::newRow("back: empty box") << "" << 19 << ""
                                         << ".swf"
                                         << "\r";
        QTest::newRow("front: empty box") << "" << 18 << "x"
                                          << ""
                                          << "";
        // A result ends in CR, and the added break turns that into an extra empty line. The marker
        // is missing there, so a second front trim changes nothing.
        QTest::newRow("front: again on a result") << "n_1\r" << 18 << "n_"
                                                  << ""
                                                  << "n_1\r";
    }
    void trim()
    {
        QFETCH(QString, input);
        QFETCH(int, command);
        QFETCH(QString, front);
        QFETCH(QString, removal);
        QFETCH(QString, result);
        uikit::control<uikit::TextBox>(form.get(), "Text16")->setText(input);
        uikit::control<uikit::TextBox>(form.get(), "Text19")->setText(front);
        uikit::control<uikit::TextBox>(form.get(), "Text20")->setText(removal);
        // Both boxes must hold the result afterwards. In the failing rows this shows that Text12
        // is overwritten with the unchanged input.
        uikit::control<uikit::TextBox>(form.get(), "Text12")->setText(QStringLiteral("earlier"));
        if (command == 18)
            form->trimFront();
        else if (command == 19)
            form->trimBack();
        else
            form->trimBoth();
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text16")->text(), result);
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text12")->text(), result);
        // The boxes that a command does not name are not read.
        TrimOptions options;
        // Command 18 turns on the front step alone, 19 the back step alone, and 15 differs from
        // both numbers and so turns on the two together.
        options.front = command != 19;
        options.back = command != 18;
        options.frontMarker = front;
        options.removal = removal;
        // A failed trim returns no value. Falling back to the input, without the added break,
        // gives what the form shows in that case.
        QCOMPARE(trimLines(input + QStringLiteral("\r\n"), options).value_or(input), result);
    }

    void trimReadsOnlyItsOwnBox()
    {
        // The text holds both the front marker and the text to remove, so a command that also read
        // the other box would give a different result: the front trim leaves "b" and the back trim
        // "a=b".
        uikit::control<uikit::TextBox>(form.get(), "Text16")->setText(QStringLiteral("a.swf=b"));
        uikit::control<uikit::TextBox>(form.get(), "Text19")->setText(QStringLiteral("="));
        uikit::control<uikit::TextBox>(form.get(), "Text20")->setText(QStringLiteral(".swf"));
        form->trimFront();
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text16")->text(), QStringLiteral("b\r"));
        // The first command replaced the box with its result, so the input is put back before the
        // second.
        uikit::control<uikit::TextBox>(form.get(), "Text16")->setText(QStringLiteral("a.swf=b"));
        form->trimBack();
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text16")->text(), QStringLiteral("a=b\r"));
    }
};

// Supplies main with the application object that the form's widgets need to exist before they are
// created.
QTEST_MAIN(TestClipTools)
#include "tst_tools.moc"
