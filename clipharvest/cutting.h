#pragma once
// The cutting family: an extract between a start marker (plus an offset) and an end
// marker (plus an offset), positions 1-based on UTF-16 text. The variants differ in
// which occurrence of each marker they take.

#include <QString>

QString cut(const QString &text, const QString &startMark, int startOffset, const QString &endMark, int endOffset);   // first, first
QString cut1(const QString &text, const QString &startMark, int startOffset, const QString &endMark, int endOffset);  // first, last
QString cut2(const QString &text, const QString &startMark, int startOffset, const QString &endMark, int endOffset);  // last, first
QString cut3(const QString &text, const QString &startMark, int startOffset, const QString &endMark, int endOffset);  // last, last
// The text without its last count characters.
QString cut4(const QString &text, int count);
