#pragma once
// The few cutting operations the collectors share. Every comparison is exact and
// case-sensitive; lines are what lies between CR LF pairs.

#include <QString>
#include <QStringList>
#include <QStringMatcher>
#include <QStringView>

#include <optional>

namespace reelgather {

inline const QString kCrLf = QStringLiteral("\r\n");

// The text split at every CR LF, and only there: a lone CR or LF stays inside its line,
// which is where the pages' markers expect a line to end (collect::lines would break
// at the others too). A text without CR LF is one line, and one ending in CR LF ends
// in an empty line, so that joining with CR LF gives the text back. Scans start at
// line 1: line 0 is never examined.
QStringList splitAtCrLf(const QString &text);

// The lines of a text, cut as splitAtCrLf cuts it, that hold one marker: from line 1
// on, in order, each once however often it holds the marker. A collector looks for
// one marker in every page of a run, so the matcher is made once, and each text is
// searched whole instead of line by line; a hit that runs into a CR LF lies in no
// line. An empty marker is in every line.
class MarkedLines {
public:
    explicit MarkedLines(const QString &marker);

    // The next marked line of text at or after from, which is 0 or where a line
    // begins; from then names where the search goes on. False once none is left.
    bool next(QStringView text, qsizetype &from, QStringView &line) const;

private:
    QString m_marker;
    QStringMatcher m_matcher;
};

// The characters before the first occurrence of marker, or nullopt when the line
// does not hold it.
std::optional<QString> cutBefore(const QString &line, const QString &marker);

// An episode line of a listing after its replacements: address "$" title. nullopt
// when no "$" separates them. A second "$" ends the title.
struct AddressAndTitle {
    QString address;
    QString title;
};
std::optional<AddressAndTitle> splitAtDollar(const QString &line);

// A listing line of the two-pass collectors made into address and title: every
// deleteText deleted, every dollarText replaced by "$", every space deleted, cut before
// cutText, every tab deleted where dropTabs, then split at "$". nullopt where the cut
// marker or the "$" is missing.
std::optional<AddressAndTitle> cutListingLine(QString line, const QString &deleteText, const QString &dollarText,
                                              const QString &cutText, bool dropTabs);

// An episode page line made into its real address: every deleteText deleted, every
// breakText replaced by CR LF.
QString cutRealAddress(QString line, const QString &deleteText, const QString &breakText);

// cutListingLine and cutRealAddress for one run's markers, which a collector applies to
// every listing line and every episode page: the matchers are made once, where Qt's
// own search of a short line makes its table again for every call.
class ListingLineCut {
public:
    ListingLineCut(const QString &deleteText, const QString &dollarText, const QString &cutText, bool dropTabs);
    std::optional<AddressAndTitle> operator()(QStringView line) const;

private:
    QString m_delete, m_dollar, m_cut;
    QStringMatcher m_deleteMatcher, m_dollarMatcher, m_cutMatcher;
    bool m_dropTabs;
};

class RealAddressCut {
public:
    RealAddressCut(const QString &deleteText, const QString &breakText);
    QString operator()(QStringView line) const;

private:
    QString m_delete, m_break;
    QStringMatcher m_deleteMatcher, m_breakMatcher;
};

// Every occurrence removed, left to right; an empty marker removes nothing.
QString removeAll(QString text, const QString &marker);

}  // namespace reelgather
