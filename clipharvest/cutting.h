#pragma once
// The cutting family: an extract between a start marker (plus an offset) and an end
// marker (plus an offset), positions 1-based on UTF-16 text. The variants differ in
// which occurrence of each marker they take.

#include <QString>
#include <QStringList>
#include <QStringMatcher>
#include <QStringView>

#include <functional>
#include <optional>

namespace clipharvest {

QString extract(const QString &text, const QString &startMark, int startOffset, const QString &endMark,
                int endOffset);  // first, first (cut)
QString extractToLast(const QString &text, const QString &startMark, int startOffset, const QString &endMark,
                      int endOffset);  // first, last (cut1)
QString extractFromLast(const QString &text, const QString &startMark, int startOffset, const QString &endMark,
                        int endOffset);  // last, first (cut2)
QString extractLastToLast(const QString &text, const QString &startMark, int startOffset, const QString &endMark,
                          int endOffset);  // last, last (cut3)
// The text without its last count characters. (cut4)
QString dropLast(const QString &text, int count);

// The marker guard: the text between the first startMark (plus startOffset) and the
// first endMark, or nullopt when either marker is missing or the end marker comes
// before that start. extract() of such markers has no real extract, and a collector must
// tell "missing" from "empty".
std::optional<QString> extractChecked(const QString &text, const QString &startMark, int startOffset,
                                      const QString &endMark);
// extractChecked for one pair of markers over many texts: the same extract, as a view of
// the text. The markers' search tables are built once, not on every search of a long text.
class CheckedCut {
public:
    CheckedCut(const QString &startMark, int startOffset, const QString &endMark);
    std::optional<QStringView> in(QStringView text) const;

private:
    QStringMatcher m_start;
    QStringMatcher m_end;
    int m_offset;
};

// The text without the spaces (U+0020 only) at both ends.
QString trimSpaces(const QString &s);

// The identifier in an address: the text after the first mark, up to the next mark or
// the end, with every occurrence of drop deleted. Empty when the mark is absent.
QString idAfter(const QString &address, const QString &mark, const QString &drop);

// The entries a per-line generator works through: the text with every CR read as
// "#", cut at every "#", without the part after the last cut. Every entry but the
// first begins with the LF of the line break in front of it.
QStringList lineEntries(const QString &text);
// The episode page address of an entry: the part between its first and second "$"
// (to the end with one "$"); nullopt when it has no "$".
std::optional<QString> entryAddress(const QString &entry);

// A count stated on a page. Any whole number is a count, negatives and zero too; only
// text that is no number, or a number above the cap (however many digits it has),
// stops a collector.
struct Count {
    enum Kind { Number, NotANumber, AboveCap } kind = NotANumber;
    qint64 value = 0;  // when Number; a negative count is kept as it stands
};
Count readCount(const QString &text, qint64 cap);
// The album caps: a count beyond this is no album's, and taking it would mean
// fetching list pages for days.
constexpr qint64 kMostVideos = 1000000;
// List pages for a count at perPage entries a page: at least one.
qint64 listPages(qint64 count, qint64 perPage);
// The addresses of list pages 1 to pages, in fetch order.
QStringList pageAddresses(qint64 pages, const std::function<QString(qint64 page)> &address);

}  // namespace clipharvest
