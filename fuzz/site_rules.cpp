// The rule sites' reader and runner on rule files and pages taken from the input: the
// rule file is read as a settings file, each of its sites parsed, and every site that
// parses run over the input's pages, which a fetcher hands out in turn (then fails),
// never going to the network.
// Layout: reverse (1 byte), the address, the rule file, then the pages, separated by
// 0x1F.

#include "fuzzinput.h"
#include "siterules/siterules.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class Pages final : public webreq::Fetcher {
public:
    explicit Pages(const QList<QByteArray> &pages) : m_pages(pages) {}
    webreq::Reply get(const QString &) override
    {
        ++m_fetches;
        if (m_next < m_pages.size())
            return webreq::Reply::success(m_pages.at(m_next++));
        return webreq::Reply::failed(webreq::Failure::Refused, QStringLiteral("no more pages"));
    }
    int fetches() const { return m_fetches; }

private:
    QList<QByteArray> m_pages;
    qsizetype m_next = 0;
    int m_fetches = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzin::Input in(data, size);
    const bool reverse = in.flag();
    const QString address = QString::fromUtf8(in.part());
    const QByteArray ini = in.part();
    const QList<QByteArray> pages = in.rest().split(fuzzin::kSeparator);

    static QTemporaryDir dir;
    FUZZ_CHECK(dir.isValid());
    // A name of its own for every input: QSettings keeps what it read of a file and
    // may take it again for a file of the same name, size and time.
    static int serial = 0;
    const QString path = dir.filePath(QStringLiteral("sites-%1.ini").arg(++serial));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(ini) == ini.size());
    }
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } removeAfter{path};
    const siterules::SiteFile file = siterules::readSiteFile(path);
    for (const QString &name : file.sites) {
        const siterules::Parsed parsed = siterules::parseRule(name, file.values.value(name));
        FUZZ_CHECK(parsed.rule.has_value() != parsed.error.has_value());
        if (!parsed.rule) {
            FUZZ_CHECK(parsed.error->section == QStringLiteral("site.") + name);
            FUZZ_CHECK(!parsed.error->message.isEmpty());
            continue;
        }
        siterules::Rule rule = *parsed.rule;
        // Few pages are given; a small cap keeps a run of failing fetches short.
        rule.pageCap = std::min<qint64>(rule.pageCap, 50);
        Pages site(pages);
        int explained = 0;
        siterules::RunOptions options;
        options.reverse = reverse;
        options.explain = [&explained](const QString &) { ++explained; };
        const siterules::RunResult result = siterules::run(rule, site, address, options);
        FUZZ_CHECK(site.fetches() <= rule.pageCap + result.entries);
        FUZZ_CHECK(explained > 0);
        if (result.badAddress)
            FUZZ_CHECK(site.fetches() == 0 && result.lines.isEmpty());
        if (!rule.lineEnd.isEmpty())
            FUZZ_CHECK(result.lines.isEmpty() || result.lines.endsWith(rule.lineEnd));
    }
    return 0;
}
