#pragma once
// The three fixture sites served by a loopback server, and what a run over each
// must leave in the boxes. Pages name their own addresses with "@BASE@", replaced
// here by the server's base address.

#include <loopbackserver.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSettings>
#include <QString>

namespace reeltest {

inline QByteArray page(const QString &relative, const QString &base, bool lfOnly = false)
{
    QByteArray bytes = testsupport::fixtureBytes(QStringLiteral("reelgather/fixtures/") + relative);
    bytes.replace("@BASE@", base.toUtf8());
    if (lfOnly)
        bytes.replace("\r\n", "\n");
    return bytes;
}

inline QString withBase(QString text, const QString &base)
{
    return text.replace(QStringLiteral("@BASE@"), base);
}

// Youku: a play list of two listing pages; Text1 = base + kYoukuPath.
inline const QString kYoukuPath = QStringLiteral("playlist_show/id_750026.html");
inline void serveYouku(testsupport::LoopbackServer &s, bool lfOnly = false)
{
    const QString b = s.base();
    s.serveBytes("/playlist_show/id_750026_orderby_9_page_1.html", page("youku/list1.html", b, lfOnly));
    s.serveBytes("/playlist_show/id_750026_orderby_9_page_2.html", page("youku/list2.html", b, lfOnly));
    s.serveBytes("/v_show/id_XMA1.html", page("youku/video1.html", b, lfOnly));
    s.serveBytes("/v_show/id_XMA3.html", page("youku/video3.html", b, lfOnly));
}
inline const QString kYoukuText2 = QStringLiteral("第1集开端$@BASE@v_show/id_XMA1.html\r\n"
                                                  "第2集$<li>@BASE@v_show/id_XMA2.html\r\n"
                                                  "第3集$@BASE@v_show/id_XMA3.html\r\n");
inline const QString kYoukuText3 = QStringLiteral("第1集开端$\tXMTAx\r\nvar p=1;第3集$XMTA3\r\n");
inline const QList<QByteArray> kYoukuListing
    = {"/playlist_show/id_750026_orderby_9_page_1.html", "/playlist_show/id_750026_orderby_9_page_2.html"};
inline const QList<QByteArray> kYoukuRequests
    = kYoukuListing + QList<QByteArray>{"/v_show/id_XMA1.html", "/v_show/id_XMA3.html"};

// 56: an album of two listing pages in the directory w48/; Text4 = base + k56Path.
inline const QString k56Path = QStringLiteral("w48/album-aid-3319826.html");
inline void serve56(testsupport::LoopbackServer &s, bool lfOnly = false)
{
    const QString b = s.base();
    s.serveBytes("/w48/album-p-1_aid-3319826.html", page("site56/album1.html", b, lfOnly));
    s.serveBytes("/w48/album-p-2_aid-3319826.html", page("site56/album2.html", b, lfOnly));
    for (int i = 1; i <= 3; ++i)
        s.serveBytes(QStringLiteral("/w48/play_album-aid-3319826_vid-MTE%1.html").arg(i).toLatin1(),
                     page(QStringLiteral("site56/video%1.html").arg(i), b, lfOnly));
}
inline const QString k56Text5 = QStringLiteral("第一集上$play_album-aid-3319826_vid-MTE1.html\r\n"
                                               "第二集$play_album-aid-3319826_vid-MTE2.html\r\n"
                                               "第三集$play_album-aid-3319826_vid-MTE3.html\r\n");
inline const QString k56Text6 = QStringLiteral("第一集上$v_MTE1\r\n第二集$player/v_MTE2\r\n第三集$v_MTE3\r\n");
inline const QList<QByteArray> k56Listing = {"/w48/album-p-1_aid-3319826.html", "/w48/album-p-2_aid-3319826.html"};
inline const QList<QByteArray> k56Requests = k56Listing
    + QList<QByteArray>{"/w48/play_album-aid-3319826_vid-MTE1.html", "/w48/play_album-aid-3319826_vid-MTE2.html",
                        "/w48/play_album-aid-3319826_vid-MTE3.html"};

// Tudou: one feed; Text7 = base + kTudouPath.
inline const QString kTudouPath = QStringLiteral("playlist/id/2236535/");
inline const QByteArray kTudouFeed = "/playlist/rss.do?lid=2236535";
inline void serveTudou(testsupport::LoopbackServer &s, bool lfOnly = false)
{
    s.serveBytes(kTudouFeed, page("tudou/feed.xml", s.base(), lfOnly), "text/xml");
}
inline const QString kTudouText8 = QStringLiteral("第一集$111222\r\n第二集$333444\r\n");

// Points the three base addresses at the server, in the test's own config directory.
inline void writeSettings(const QString &base, const QString &home)
{
    const QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
    QDir().mkpath(dir);
    QSettings ini(dir + QStringLiteral("/reelgather.ini"), QSettings::IniFormat);
    ini.clear();
    ini.setValue(QStringLiteral("sites/youku"), base);
    ini.setValue(QStringLiteral("sites/site56"), base);
    ini.setValue(QStringLiteral("sites/tudou"), base);
    ini.setValue(QStringLiteral("about/home"), home);
    ini.sync();
}

}  // namespace reeltest
