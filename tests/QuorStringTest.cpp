/*
 * Pins down QuorString's splitting, searching, trimming, caseless comparison and UTF-8 conversion,
 * mostly at the edges: absent characters, ranges past the end and malformed text.
 */
#include <gtest/gtest.h>

#include "halvane/QuorString.h"

using namespace halvane;

namespace {

std::u16string s(const QuorString& q) { return std::u16string(q.view()); }

TEST(QuorString, LastCharacterSplits) {
    // Two dots: splitting at the first would give "mods" and "v2/units.rbf".
    QuorString p(u"mods.v2/units.rbf");
    EXPECT_EQ(s(p.beforeLast(u'.')), u"mods.v2/units");
    EXPECT_EQ(s(p.afterLast(u'.')), u"rbf");
    QuorString none(u"units");
    EXPECT_EQ(s(none.beforeLast(u'.')), u"units");  // absent: the whole text
    EXPECT_EQ(s(none.afterLast(u'.')), u"");        // absent: nothing
}

TEST(QuorString, IndexOfMidAndTrim) {
    QuorString t(u"a\nb\nc");
    EXPECT_EQ(t.indexOf(u'\n'), 1u);
    EXPECT_EQ(t.indexOf(u'\n', 2), 3u);
    // The third argument bounds the search: here only the 'a' at 0 is examined, not the newline at
    // 1.
    EXPECT_EQ(t.indexOf(u'\n', 0, 1), QuorString::npos);
    EXPECT_EQ(t.indexOf(u'z'), QuorString::npos);
    // A count past the end is cut to what remains; a start past the end gives an empty string.
    EXPECT_EQ(s(t.mid(2, 100)), u"b\nc");
    EXPECT_EQ(s(t.mid(9)), u"");
    EXPECT_EQ(s(QuorString(u" \t name.txt\r\n").trimWhitespace()), u"name.txt");
    EXPECT_TRUE(QuorString(u"  \r\n").trimWhitespace().isEmpty());
}

TEST(QuorString, CaselessComparison) {
    EXPECT_EQ(QuorString(u"RbF").compareCaseless("rbf"), 0);
    EXPECT_EQ(QuorString(u"a.rbf").compareCaseless(QuorString(u"A.RBF")), 0);
    EXPECT_NE(QuorString(u"a.rbf").compareCaseless(QuorString(u"a.rb")), 0);
    EXPECT_NE(QuorString(u"rbf").compareCaseless("txt"), 0);
}

TEST(QuorString, Utf8RoundTrip) {
    std::string utf8 = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
    QuorString w = QuorString::fromUtf8(utf8);
    EXPECT_EQ(w.length(), 9u);  // the emoji is two units
    EXPECT_EQ(w.toUtf8(), utf8);
    // Bytes that are not UTF-8 come back as themselves.
    EXPECT_EQ(s(QuorString::fromUtf8("\xFF")), u"\xDCFF");
    // A Latin-1 byte, a lead byte cut short, an encoded surrogate and a lead byte beyond U+10FFFF.
    for (std::string bytes : {"caf\xE9.txt", "\xC3", "a\xED\xA0\x80z", "\xF5\x80"})
        EXPECT_EQ(QuorString::fromUtf8(bytes).toUtf8(), bytes);
    // Unlike U+DCFF above, which stands for a raw byte, U+D800 becomes U+FFFD, so this direction
    // loses it.
    EXPECT_EQ(QuorString(u"a\xD800z").toUtf8(), "a\xEF\xBF\xBDz");  // a lone surrogate
}

}  // namespace
