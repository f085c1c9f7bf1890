// The segment joiner, the reversal and the trimming commands, with the scratch file
// they pass their text through.
#include "form1.h"
#include "joiner.h"
#include "settings.h"
#include "trimmer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The rows of join, reverse and trim each go through the code twice, once by the free function and
// once by the form's command with its text boxes, and both must give the same text.
class TestClipTools : public QObject {
    Q_OBJECT

    std::unique_ptr<Form1> form;

    // Commands 8 to 12 join 2 to 6 lines. The QFAIL leaves only this helper, so the caller would
    // go on to its comparisons.
    void clickJoin(int n)
    {
        switch (n) {
        case 2: form->Command8Click(); break;
        case 3: form->Command9Click(); break;
        case 4: form->Command10Click(); break;
        case 5: form->Command11Click(); break;
        case 6: form->Command12Click(); break;
        default: QFAIL("no such join command");
        }
    }
    // Expected status text. In the rows below, episodes is lines divided by n, rounded up: 7 lines
    // in groups of 5 make 2.
    static QString status(int lines, int episodes)
    {
        return QStringLiteral("提示：总共有%1个数据。\r\n　　　成功生成%2集电影！").arg(lines).arg(episodes);
    }

private slots:
    // Runs before each data row as well as each test, so no box text or scratch path carries over.
    void init() { form = std::make_unique<Form1>(); }
    void cleanup() { form.reset(); }

    // A group's members are joined by "|" and each full group is closed by CRLF; whatever is left
    // over follows with a CRLF of its own. That last part is written even when it is empty, so
    // "A\r\nB" in twos gives "A|B", a break and one more break.
    void join_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("episodes");
        QTest::addColumn<QString>("added");
        QTest::newRow("2: A B C") << "A\r\nB\r\nC" << 2 << 3 << 2 << "A|B\r\nC\r\n";
        QTest::newRow("2: A B, full last group") << "A\r\nB" << 2 << 2 << 1 << "A|B\r\n\r\n";
        QTest::newRow("3: A B C D") << "A\r\nB\r\nC\r\nD" << 3 << 4 << 2 << "A|B|C\r\nD\r\n";
        QTest::newRow("2: ends with a line break") << "A\r\nB\r\n" << 2 << 3 << 2 << "A|B\r\n\r\n";
        QTest::newRow("2: empty input") << "" << 2 << 1 << 1 << "\r\n";
        // The two counts differ here. With the CRLF added the text holds three CRLF pairs, so the
        // status says 3 lines and 2 episodes, but the lone CR also ends a line, and the grouping
        // sees A, B, C and an empty fourth, giving "C|".
        QTest::newRow("2: ends with a lone CR") << "A\r\nB\r\nC\r" << 2 << 3 << 2 << "A|B\r\nC|\r\n\r\n";
        // Same split as above: two CRLF pairs make one episode in the status, while A, B and C
        // fill two output rows.
        QTest::newRow("2: lone CR inside") << "A\rB\r\nC" << 2 << 2 << 1 << "A|B\r\nC\r\n";
        QTest::newRow("2: lone LF stays in its line") << "A\nB\r\nC" << 2 << 2 << 1 << "A\nB|C\r\n\r\n";
        // Reversing does split at "#"; joining must leave it in the line.
        QTest::newRow("2: # is no separator") << "A#B\r\nC" << 2 << 2 << 1 << "A#B|C\r\n\r\n";
        QTest::newRow("4: partial group") << "1\r\n2\r\n3\r\n4\r\n5" << 4 << 5 << 2 << "1|2|3|4\r\n5\r\n";
        QTest::newRow("5: partial group of two") << "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7" << 5 << 7 << 2
                                                 << "1|2|3|4|5\r\n6|7\r\n";
        QTest::newRow("6: one full group") << "1\r\n2\r\n3\r\n4\r\n5\r\n6" << 6 << 6 << 1 << "1|2|3|4|5|6\r\n\r\n";
        QTest::newRow("2: outside the code page") << "한국\r\n🎬" << 2 << 2 << 1 << "한국|🎬\r\n\r\n";
    }
    void join()
    {
        QFETCH(QString, input);
        QFETCH(int, n);
        QFETCH(int, lines);
        QFETCH(int, episodes);
        QFETCH(QString, added);
        // The free function expects the closing CRLF already in place. The form's command adds it
        // to the box text itself, which is why Text12 below gets the bare input.
        const JoinResult pure = joinSegments(input + QStringLiteral("\r\n"), n);
        QCOMPARE(pure.appended, added);
        QCOMPARE(pure.status, status(lines, episodes));

        form->Text12->setText(input);
        // Text already in the box shows that joining appends to Text13 and does not replace it.
        form->Text13->setText(QStringLiteral("earlier\r\n"));
        clickJoin(n);
        QCOMPARE(form->Text11->text(), status(lines, episodes));
        QCOMPARE(form->Text13->text(), QStringLiteral("earlier\r\n") + added);
        QCOMPARE(form->Text12->text(), input);
    }

    void scratchFile()
    {
        QCOMPARE(form->settings.scratch, defaultScratchPath());
        QVERIFY(defaultScratchPath().startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
        const QString input = QStringLiteral("한국\r\n🎬\rC");
        form->Text12->setText(input);
        form->Command8Click();
        QFile file(form->settings.scratch);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds the box text in UTF-8 plus one CRLF, with the lone CR left as typed.
        // Characters beyond a local code page must survive the round trip.
        QCOMPARE(QString::fromUtf8(file.readAll()), input + QStringLiteral("\r\n"));
        // Neither group nor others may read or write the file, since it holds what the user typed.
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(form->Text13->text(), QStringLiteral("한국|🎬\r\nC\r\n"));

        // Each run replaces the content.
        form->Text16->setText(QStringLiteral("x"));
        // Trimming shares the scratch file with joining. Its text is shorter than the one before,
        // so bytes left from the join would show in the comparison.
        form->Command19Click();
        file.close();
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
        form->settings.scratch = dir.filePath(QStringLiteral("file/testfile.txt"));
        form->Text12->setText(QStringLiteral("A\r\nB\r\nC\r"));
        // Failing to write the scratch file must not change the outcome: the same text and counts
        // are expected as in the join row that ends with a lone CR.
        form->Command8Click();
        QCOMPARE(form->Text13->text(), QStringLiteral("A|B\r\nC|\r\n\r\n"));
        QCOMPARE(form->Text11->text(), status(3, 2));
        form->Text16->setText(QStringLiteral("a.swf\r\nb.swf"));
        form->Text20->setText(QStringLiteral(".swf"));
        form->Command19Click();
        QCOMPARE(form->Text16->text(), QStringLiteral("a\r\nb\r"));
        QCOMPARE(form->Text12->text(), QStringLiteral("a\r\nb\r"));
    }

    // An item counts only once something ends it: CRLF, a lone CR or "#". Unlike joining, no break
    // is added first, so text after the last break is lost and "A|B" alone gives nothing. Items
    // come out last first, each closed by CRLF.
    void reverse_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("joined lines with a closing empty line") << "A|B\r\nC|D\r\n\r\n" << "\r\nC|D\r\nA|B\r\n";
        QTest::newRow("# splits a line") << "A#B\r\n" << "B\r\nA\r\n";
        QTest::newRow("no separator at all") << "A|B" << "";
        QTest::newRow("last line without a break is dropped") << "A\r\nB" << "A\r\n";
        QTest::newRow("lone CR ends an item") << "A\rB\r" << "B\r\nA\r\n";
        QTest::newRow("lone LF stays in its item") << "A\nB\r\nC\r\n" << "C\r\nA\nB\r\n";
        QTest::newRow("empty") << "" << "";
    }
    void reverse()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QCOMPARE(reverseLines(before), after);
        form->Text13->setText(before);
        // A marker text, to show that reversing leaves the status box alone.
        form->Text11->setText(QStringLiteral("status"));
        form->Command26Click();
        QCOMPARE(form->Text13->text(), after);
        QCOMPARE(form->Text11->text(), QStringLiteral("status"));
    }

    // Trimmed lines are put back together with CRLF, but the very last LF is missing, so a
    // successful result ends with a lone CR. A failed trim gives the input back unchanged, without
    // that CR.
    void trim_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("command");  // 18 front, 19 back, 15 both
        QTest::addColumn<QString>("front");
        QTest::addColumn<QString>("removal");
        QTest::addColumn<QString>("result");  // the new Text16 and Text12
        const QString base = QStringLiteral("http://www.56.com/");
        const QString list = base + "n_1.swf\r\n" + base + "n_2.swf";
        QTest::newRow("front: base address") << list << 18 << base << "" << "n_1.swf\r\nn_2.swf\r";
        // The break at the end leaves an empty last line once the CRLF is added. It has no marker,
        // and one line without the marker fails the whole list.
        QTest::newRow("front: list ending with a break fails") << list + "\r\n" << 18 << base << "" << list + "\r\n";
        QTest::newRow("both: ending with a break fails") << list + "\r\n" << 15 << base << ".swf" << list + "\r\n";
        // Removing text does not need a match in every line, so the empty last line passes and
        // becomes the extra break before the closing CR.
        QTest::newRow("back: ending with a break completes") << list + "\r\n" << 19 << "" << ".swf"
                                                             << base + "n_1\r\n" + base + "n_2\r\n\r";
        QTest::newRow("both") << "x" + list << 15 << base << ".swf" << "n_1\r\nn_2\r";
        QTest::newRow("back: text found nowhere") << "a\r\nb" << 19 << "" << ".flv" << "a\r\nb\r";
        QTest::newRow("back: found nowhere, ending with a break") << "a\r\nb\r\n" << 19 << "" << ".flv" << "a\r\nb\r\n\r";
        // Front trimming keeps what stands between the first marker and the second, or the line's
        // end if there is no second.
        QTest::newRow("front: marker twice keeps the middle") << "pre|mid|post" << 18 << "|" << "" << "mid\r";
        QTest::newRow("front: marker missing in a line fails") << "a=1\r\nb" << 18 << "=" << "" << "a=1\r\nb";
        QTest::newRow("front: empty marker fails") << "a\r\nb" << 18 << "" << "" << "a\r\nb";
        QTest::newRow("front: case-sensitive") << "HTTP://x/n_1" << 18 << "http://x/" << "" << "HTTP://x/n_1";
        QTest::newRow("back: empty removal") << "a.swf\r\nb" << 19 << "" << "" << "a.swf\r\nb\r";
        QTest::newRow("back: .swf inside a line") << "a.swfb.swf" << 19 << "" << ".swf" << "ab\r";
        QTest::newRow("back: lone LF stays in the line") << "ax\nbx" << 19 << "" << "x" << "a\nb\r";
        QTest::newRow("back: lone CR ends a line") << "ax\rbx" << 19 << "" << "x" << "a\r\nb\r";
        QTest::newRow("back: empty box") << "" << 19 << "" << ".swf" << "\r";
        QTest::newRow("front: empty box") << "" << 18 << "x" << "" << "";
        // The closing CR of a result counts as one more, empty line, so front trimming cannot be
        // applied again to its own output.
        QTest::newRow("front: again on a result") << "n_1\r" << 18 << "n_" << "" << "n_1\r";
    }
    void trim()
    {
        QFETCH(QString, input);
        QFETCH(int, command);
        QFETCH(QString, front);
        QFETCH(QString, removal);
        QFETCH(QString, result);
        form->Text16->setText(input);
        form->Text19->setText(front);
        form->Text20->setText(removal);
        // Trimming overwrites Text12 too, and does so even when it fails: the rows that fail
        // expect the unchanged input there in place of this text.
        form->Text12->setText(QStringLiteral("earlier"));
        if (command == 18)
            form->Command18Click();
        else if (command == 19)
            form->Command19Click();
        else
            form->Command15Click();
        QCOMPARE(form->Text16->text(), result);
        QCOMPARE(form->Text12->text(), result);
        // The boxes that a command does not name are not read.
        TrimOptions options;
        options.front = command != 19;
        options.back = command != 18;
        options.frontMarker = front;
        options.removal = removal;
        // An empty optional means the trim failed, which for the form means the input stays;
        // value_or turns it into the same expectation.
        QCOMPARE(trimLines(input + QStringLiteral("\r\n"), options).value_or(input), result);
    }

    void trimReadsOnlyItsOwnBox()
    {
        form->Text16->setText(QStringLiteral("a.swf=b"));
        form->Text19->setText(QStringLiteral("="));
        form->Text20->setText(QStringLiteral(".swf"));
        form->Command18Click();
        QCOMPARE(form->Text16->text(), QStringLiteral("b\r"));
        // The first command has overwritten the box, so the input is set again. This time "=" is
        // in Text19 but must be ignored: only ".swf" goes, leaving "a=b".
        form->Text16->setText(QStringLiteral("a.swf=b"));
        form->Command19Click();
        QCOMPARE(form->Text16->text(), QStringLiteral("a=b\r"));
    }
};

QTEST_MAIN(TestClipTools)
#include "test_cliptools.moc"
