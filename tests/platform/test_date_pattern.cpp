// The language library's date patterns ("mm/dd/yyyy hh:nn") as Qt display formats.

#include "platform/DatePattern.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QTime>

using quelvin::DatePatternToQtFormat;

TEST(DatePattern, TurnsPatternsIntoQtFormats) {
    struct Case {
        const char* pattern;
        const char* qt;
    };
    for (const Case c : {
             Case{"mm/dd/yyyy", "MM/dd/yyyy"},
             Case{"d.m.yy", "d.M.yy"},
             Case{"dd-mmm-yyyy", "dd-MMM-yyyy"},
             Case{"dddd, mmmm d, yyyy", "dddd, MMMM d, yyyy"},
             Case{"mm/dd/yyyy hh:nn", "MM/dd/yyyy hh:mm"},
             Case{"h:mm:ss", "h:mm:ss"},  // m right after an hour is minutes
             Case{"hh:nn:ss.zzz", "hh:mm:ss.zzz"},
             Case{"h:nn am/pm", "h:mm ap"},
             Case{"h:nn AM/PM", "h:mm AP"},
             Case{"y", "yy"},
             Case{"'Date:' dd/mm", "'Date:' dd/MM"},
             Case{"\"week\" d", "'week' d"},
             Case{"d 'o' 'Q'", "d 'o' 'Q'"},
             Case{"d 'open", "d 'open'"},   // an unclosed literal runs to the end
             Case{"dd Q mm", "dd 'Q' MM"},  // an unknown letter stays literal
             Case{"ddddd", "'ddddd'"},      // the desktop's short date: not available, kept literal
             Case{"", ""},
         }) {
        EXPECT_EQ(DatePatternToQtFormat(QString::fromUtf8(c.pattern)), QString::fromUtf8(c.qt)) << c.pattern;
    }
}

TEST(DatePattern, QtRendersTheConvertedPattern) {
    const QDateTime t(QDate(2010, 3, 1), QTime(14, 5, 9));
    EXPECT_EQ(t.toString(DatePatternToQtFormat("mm/dd/yyyy")), "03/01/2010");
    EXPECT_EQ(t.toString(DatePatternToQtFormat("'at' hh:nn, dd Q")), "at 14:05, 01 Q");
}
