// The leak test's search: a fault here would let it pass over a leak.
#include "harness/FragmentSearch.h"

#include "harness/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Encoding = FragmentSearch::Encoding;

QByteArray utf16(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

TEST(FragmentSearchTest, AnyTwelveCharactersOfATextAreFoundInEitherEncodingWherever) {
    const QStringList texts = {u"AKIAQX7ZK3LMN2PRT5VW"_s, u"ghp_9fQ2xLmT7vRk1sZc"_s};
    const QByteArray filler(1000, '\xa5');
    const struct {
        const char* name;
        QByteArray image;
        qsizetype text;
        Encoding encoding;
        qsizetype offset;
    } cases[] = {
        {"whole, at the start", texts[0].toUtf8() + filler, 0, Encoding::utf8, 0},
        {"a middle run, at the very end", filler + texts[1].mid(6, 12).toUtf8(), 1, Encoding::utf8,
         1000},
        {"UTF-16, unaligned", filler + 'x' + utf16(texts[1].mid(5, 12)) + filler, 1,
         Encoding::utf16, 1001},
        {"the last twelve characters", filler + texts[0].right(12).toUtf8(), 0, Encoding::utf8,
         1000},
    };
    const FragmentSearch search(texts);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<FragmentSearch::Hit> hits = search.find(c.image);
        ASSERT_EQ(hits.size(), 1);
        EXPECT_EQ(hits[0].text, c.text);
        EXPECT_EQ(hits[0].encoding, c.encoding);
        EXPECT_EQ(hits[0].offset, c.offset);
    }
}

TEST(FragmentSearchTest, EachCopyCountsOnceAndShorterRunsNotAtAll) {
    const QString text = u"Tr0ub4dor&3xQ9pLmZ"_s;
    const FragmentSearch search({text});
    const QByteArray copy = text.toUtf8();
    EXPECT_EQ(search.find(copy + "--" + copy + "--" + utf16(text)).size(), 3);
    // Eleven characters, and twelve with one changed, are chance.
    EXPECT_TRUE(search.find(copy.left(11) + "--" + copy.mid(6, 11)).isEmpty());
    QByteArray changed = copy;
    changed[6] = 'X';
    EXPECT_TRUE(search.find(changed.left(12) + "--" + changed.mid(1, 12)).isEmpty());
}

} // namespace
