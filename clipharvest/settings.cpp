#include "clipharvest/settings.h"

#include "settingsfile/settingsfile.h"
#include "webreq/engine.h"

#include <QStandardPaths>

namespace clipharvest {

namespace {

const QString kProgram = QStringLiteral("clipharvest");

// The file as read, or nothing of it at all when it is broken: the reader keeps none
// of the keys read before a fault.
class IniReader {
public:
    IniReader() : m_ini(kProgram)
    {
        const QString fault = m_ini.fault();
        if (!fault.isEmpty())
            settingsfile::warnOnce(
                QStringLiteral("clipharvest: ignoring %1: %2; using the defaults").arg(m_ini.filePath(), fault));
    }

    QString value(const QString &key, const QString &fallback) const
    {
        const QString v = m_ini.value(key);
        return v.isEmpty() ? fallback : v;
    }

    // Page addresses are built by appending a path to a base address, and only http
    // and https addresses are fetched: anything else would only make every fetch fail.
    QString baseAddress(const QString &key, const QString &fallback) const
    {
        const QString v = value(key, fallback);
        if (webreq::isFetchable(v))
            return v;
        settingsfile::warnOnce(QStringLiteral("clipharvest: ignoring %1 in %2: not an absolute http or https address")
                                   .arg(key, m_ini.origin(key)));
        return fallback;
    }

private:
    settingsfile::Reader m_ini;
};

}  // namespace

QString defaultScratchPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/clipharvest/testfile.txt");
}

Settings loadSettings()
{
    const IniReader ini;
    Settings s;
    s.site56 = ini.baseAddress(QStringLiteral("sites/site56"), QStringLiteral("http://www.56.com/"));
    s.tudou = ini.baseAddress(QStringLiteral("sites/tudou"), QStringLiteral("http://www.tudou.com/"));
    s.sina = ini.baseAddress(QStringLiteral("sites/sina"), QStringLiteral("http://you.video.sina.com.cn/"));
    s.youku = ini.baseAddress(QStringLiteral("sites/youku"), QStringLiteral("http://www.youku.com/"));
    // Only shown in a read-only box, never opened or fetched.
    s.info1 = ini.value(QStringLiteral("notes/info1"), QStringLiteral("http://www.imdb.com/"));
    s.info2 = ini.value(QStringLiteral("notes/info2"), QStringLiteral("http://www.mtime.com/"));
    s.scratch = ini.value(QStringLiteral("files/scratch"), defaultScratchPath());
    return s;
}

}  // namespace clipharvest
