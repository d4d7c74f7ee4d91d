#include "filter/TextFilter.h"

#include <gtest/gtest.h>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

// The predicate holds for every text of `yes` and for none of `no`.
void expectSplit(bool (*predicate)(QStringView), std::initializer_list<QString> yes,
                 std::initializer_list<QString> no) {
    for (const QString& text : yes)
        EXPECT_TRUE(predicate(text)) << text.toStdString();
    for (const QString& text : no)
        EXPECT_FALSE(predicate(text)) << text.toStdString();
}

QString words(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += u"word "_s;
    return text;
}

} // namespace

TEST(TextFilter, urlsPathsAddressesAndDomains) {
    // A scheme wins over blanks, but several lines are a passage that mentions an address.
    expectSplit(TextFilter::looksLikeURLOrPath,
                {u"  git+ssh://host/repo.git  "_s, u"http://example.com/two words"_s,
                 u"jane.doe@example.com"_s, u"~/Documents"_s, u"c:\\Users\\jane"_s,
                 u"www.example"_s, u"quillet.io"_s, u"docs.example.dev/guide/intro"_s},
                {u"  git+ssh://host/repo.git \n"_s, u"jane@localhost"_s, u"example.comx"_s,
                 u"see example.com for details"_s});
}

TEST(TextFilter, sharedLinksAreShortMessagesAroundALink) {
    // A link quoted inside a sentence, with prose on both sides, is not shared.
    const QString link = u"https://youtu.be/dQw4w9WgXcQ?t=42"_s;
    expectSplit(TextFilter::looksLikeSharedLink,
                {link, u"Five words before the link "_s + link, words(20) + link,
                 u"【好物推荐】复制这段 https://m.tb.cn/h.5Xq2 打开淘宝"_s,
                 u"Read it: "_s + link + u" ok"_s},
                {words(21) + link, u"The report at "_s + link + u" is worth reading"_s});
}

TEST(TextFilter, englishNeedsThreeAsciiLettersPerIdeograph) {
    // Kana, hangul and CJK stops are no ideographs; one character may hold two ideographs
    // (U+16FE4). A letter sharing its character with a combining accent, a zero-width
    // joiner, a spacing mark or a prepended sign is no ASCII letter.
    expectSplit(TextFilter::looksLikeEnglish,
                {u"The word 世界 means world"_s, u"abc中"_s, u"abあ한。"_s, u"abc中\U00016FE4"_s},
                {u"ab中"_s, u"学习English单词"_s, u"ab\U00020000"_s, u"ab〇"_s, u"ab\u0301c中"_s,
                 u"ab\u200Dc中"_s, u"ab\u0903c中"_s, u"\u0600abc中"_s, u"2024-05-01"_s});
}

TEST(TextFilter, secretsAreKnownKeysOrLongTokensThatReadAsRandom) {
    // A known prefix makes a key even of an identifier's shape, but not with a blank in it.
    expectSplit(TextFilter::hasSecretPrefix,
                {u"AKIAR4nd0mK3yMaterial7xQ9z"_s, u"xoxb-user-name-token"_s},
                {u"Sk-R4nd0mK3yMaterial7xQ9z"_s, u"ghp_R4nd0mK3y Material7xQ9z"_s});
    // Twelve characters at least (not UTF-16 units). Random letters are keys even in an
    // identifier's shape; words, names, product codes and identifiers are not.
    expectSplit(TextFilter::looksLikeSecret,
                {u"aB3xK9pQz2Lm"_s, u"correct#horse9"_s, u"deadbeefcafebabe0123456789abcdef"_s,
                 u"github_pat_user_name_token"_s, u"xqzvbkwjrtplmnhd"_s, u"QWHZKXPLMRTVBNSD"_s,
                 u"LeXSyYVgsnRoUYAf"_s, u"P4SNL3DIYI8GIG2U"_s, u"Kl4j-bE:|wA=W9e{"_s,
                 u"Zr4kW8qB1nX0tLpC5vYh/2sJ9mFgD3aQe7uRiO6cT"_s},
                {u"aB3xK9pQz2L"_s,
                 u"aB3xK9pQz2L\u0301"_s,
                 u"covid19vaccine"_s,
                 u"sk-12345"_s,
                 u"getUserName2"_s,
                 u"x86_64_linux_gnu"_s,
                 u"Mother-in-law's"_s,
                 u"Jean-Baptiste’s"_s,
                 u"base64EncodedString"_s,
                 u"Aa1! with blanks"_s,
                 u"internationalization"_s,
                 u"Solzhenitsyn"_s,
                 u"WH-1000XM4-Black"_s,
                 u"CONFIG_NET_IPV4_TCP"_s,
                 u"AES256GCMMode"_s,
                 u"v11.13.19-beta.9"_s,
                 u"2021-08-27T04:41:18+01:00"_s,
                 u"#WorldCup2026"_s,
                 u"==============="_s,
                 u"AAAARRRRGGGGHHHH"_s,
                 u"uiuc-sugar!karl"_s,
                 u"II,III,IV,V,VI"_s});
}

// A statistical guard on the randomness estimate: fixed-seed tokens of the alphabets keys
// are written in. bench/filter-corpus measures the rates on many more.
TEST(TextFilter, randomTokensOfSixteenCharactersAreAlmostAlwaysSecrets) {
    const QString alphabets[] = {
        u"abcdefghijklmnopqrstuvwxyz"_s,
        u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"_s,
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+/"_s,
        u"0123456789abcdef"_s,
    };
    quint32 state = 20261124;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (const QString& alphabet : alphabets) {
        int secrets = 0;
        constexpr int kTokens = 400;
        for (int n = 0; n < kTokens; ++n) {
            QString token;
            for (int i = 0; i < 16; ++i)
                token += alphabet[qsizetype(next() % quint32(alphabet.size()))];
            secrets += TextFilter::looksLikeSecret(token) ? 1 : 0;
        }
        EXPECT_GE(secrets, kTokens * 97 / 100) << alphabet.toStdString();
    }
}

TEST(TextFilter, codeIdentifiersAreSeveralWordLikeParts) {
    // A combining mark stays inside its letter; a part reads as a word with a vowel.
    expectSplit(TextFilter::looksLikeCodeIdentifier,
                {u"getUserName"_s, u"user_id"_s, u"user.name"_s, u"std::vector"_s,
                 u"HTTPServerFactory"_s, u"nai\u0308veBayes"_s},
                {u"Hello"_s, u"user_id2"_s, u"iPhone"_s, u"ab_cd"_s, u"rgb_hsv"_s});
}

TEST(TextFilter, kindTellsWordsFromSentences) {
    for (const QString& word :
         {u"hello"_s, u"don’t"_s, u"well-being"_s, u"  naïve\n"_s, u"e\u0301cole"_s, u""_s})
        EXPECT_EQ(TextFilter::kind(word), QueryKind::word) << word.toStdString();
    for (const QString& sentence :
         {u"hello world"_s, u"3D"_s, u"e.g."_s, u"hello!"_s, u"new\u00A0york"_s})
        EXPECT_EQ(TextFilter::kind(sentence), QueryKind::sentence) << sentence.toStdString();
}
