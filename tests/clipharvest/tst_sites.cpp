// The table of sites against what lists the collectors from it: the window's tabs,
// buttons and boxes, the marker tables, the command line's commands and the sample
// sites each collector is tried on.

#include "clipharvest/form1.h"
#include "clipharvest/markertables.h"
#include "clipharvest/sites.h"
#include "samplesites.h"
#include "uikit/control.h"

#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace clipharvest;

class TstSites : public QObject {
    Q_OBJECT

private slots:
    void keysAndCommandsAreUnique()
    {
        QSet<int> keys;
        QSet<QString> commands;
        for (const Site &row : sites()) {
            QVERIFY(!keys.contains(int(row.key)));
            keys.insert(int(row.key));
            QCOMPARE(&site(row.key), &row);
            const QString command = QLatin1String(row.command);
            QVERIFY2(!commands.contains(command), qPrintable(command));
            commands.insert(command);
            QVERIFY(!row.boxes.empty());
        }
    }

    void markerTablesInRowOrder()
    {
        const QList<const settingsfile::MarkerSet *> sets = markerSets();
        QCOMPARE(sets.size(), qsizetype(sites().size()));
        for (size_t i = 0; i < sites().size(); ++i)
            QCOMPARE(sets.at(qsizetype(i)), &sites()[i].markers());
    }

    // A generator reads the lines of an address collector on its own tab.
    void generatorsFollowACollector()
    {
        for (const Site &row : sites()) {
            if (!row.isGenerator())
                continue;
            const Site &lead = site(row.follows);
            QVERIFY(!lead.isGenerator());
            QCOMPARE(lead.tabCaption(), row.tabCaption());
            QCOMPARE(QLatin1String(lead.sample), QLatin1String(row.sample));
        }
    }

    // Each row's tab, its buttons on that tab and the boxes it fills are in the window.
    void windowHasEveryRow()
    {
        auto form = std::make_unique<Form1>();
        auto *tabs = uikit::control<QTabWidget>(form.get(), "SSTab1");
        QVERIFY(tabs);
        for (const Site &row : sites()) {
            int tab = -1;
            for (int t = 0; t < tabs->count(); ++t)
                if (tabs->tabText(t) == row.tabCaption())
                    tab = t;
            QVERIFY2(tab >= 0, qPrintable(row.tabCaption()));
            for (const QString &caption : row.buttonCaptions().split(u'/')) {
                bool found = false;
                for (QWidget *w : form->tabControls(tab))
                    if (auto *b = qobject_cast<QPushButton *>(w); b && b->text() == caption)
                        found = true;
                QVERIFY2(found, qPrintable(row.tabCaption() + u' ' + caption));
            }
            for (const SiteBox &box : row.boxes)
                QVERIFY2(form->findChild<QWidget *>(QLatin1String(box.control)), box.control);
        }
    }

    // Every button of every row has a run on its sample site.
    void sampleSitesTryEveryButton()
    {
        const samplesites::SampleSet set = samplesites::buildSampleSet(QStringLiteral("http://127.0.0.1:1/"));
        for (const Site &row : sites()) {
            const samplesites::SiteKey key{samplesites::Program::Clipharvest, QLatin1String(row.sample)};
            QVERIFY2(set.sample(key), row.sample);
            for (const QString &caption : row.buttonCaptions().split(u'/')) {
                bool found = false;
                for (const samplesites::ExpectedRun *run : set.runsOf(key))
                    if (run->command == caption)
                        found = true;
                QVERIFY2(found, qPrintable(QLatin1String(row.sample) + u' ' + caption));
            }
        }
    }

    void pageCountReaders()
    {
        // The collectors that read a count from their first page and fetch its list pages.
        QStringList readers;
        for (const Site &row : sites())
            if (row.readsPageCount)
                readers << QLatin1String(row.command);
        QCOMPARE(readers, (QStringList{"56", "sina", "youku"}));
    }
};

QTEST_MAIN(TstSites)
#include "tst_sites.moc"
