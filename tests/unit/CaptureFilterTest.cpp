#include "core/CaptureFilter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using CaptureFilter::Channel;

namespace {

const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

std::optional<RejectReason> check(const QString& text, Channel channel = Channel::onDemand,
                                  CaptureFilter::Settings settings = {}) {
    return CaptureFilter::firstRejection({text, channel}, settings, std::nullopt, kNow);
}

// English prose of exactly `length` characters that passes every text rule.
QString prose(qsizetype length) {
    const QString sentence = u"Reading slowly is a habit worth keeping for years. "_s;
    QString text;
    while (text.size() < length)
        text += sentence;
    text.truncate(length);
    if (text.back() == u' ')
        text.back() = u'x';
    return text;
}

std::string name(std::optional<RejectReason> reason) {
    return reason ? RejectReasons::caseName(*reason).toStdString() : "accepted";
}

} // namespace

TEST(CaptureFilter, firstBrokenRuleGivesTheReason) {
    const std::pair<QString, std::optional<RejectReason>> cases[] = {
        {u" \t\n\u2029 "_s, RejectReason::empty},
        {u"  serendipity \n"_s, std::nullopt},
        {u"https://example.com/shared"_s, RejectReason::urlOrPath}, // also a shared link
        {u"Watch this clip https://youtu.be/dQw4w9WgXcQ"_s, RejectReason::sharedLink},
        {u"今天天气很好，我们去公园吧"_s, RejectReason::notEnglish},
        {u"ghp_user_name_token_value"_s, RejectReason::secretLike}, // before codeIdentifier
        {u"getUserName"_s, RejectReason::codeIdentifier},
        {u"aB3xK9pQz2L"_s, std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(name(check(text)), name(expected)) << text.toStdString();
}

TEST(CaptureFilter, concealedTextIsRefusedBeforeItsContentIsJudged) {
    const auto concealed = [](const QString& text) {
        return CaptureFilter::firstRejection({text, Channel::clipboard, true}, {}, {}, kNow);
    };
    EXPECT_EQ(concealed(u"hunter2"_s), RejectReason::concealed);
    EXPECT_EQ(concealed(u"  "_s), RejectReason::empty);
}

TEST(CaptureFilter, lengthLimitCountsCharacters) {
    const CaptureFilter::Settings longLimit{TranslationLimit::long_};
    EXPECT_EQ(check(prose(2000)), std::nullopt);
    EXPECT_EQ(check(prose(2001)), RejectReason::tooLong);
    EXPECT_EQ(check(u"  "_s + prose(2000) + u"\n\n"_s), std::nullopt); // measured after trimming
    EXPECT_EQ(check(prose(5000), Channel::onDemand, longLimit), std::nullopt);
    EXPECT_EQ(check(prose(5001), Channel::onDemand, longLimit), RejectReason::tooLong);
    // One character each, several UTF-16 units: a combining accent, a skin tone, a ZWJ family.
    const QString clusters =
        u" e\u0301 \U0001F44D\U0001F3FD \U0001F469\u200D\U0001F469\u200D\U0001F467"_s;
    EXPECT_EQ(check(prose(2000 - 6) + clusters), std::nullopt);
    EXPECT_EQ(check(prose(2001 - 6) + clusters), RejectReason::tooLong);
}

TEST(CaptureFilter, sameTextWithinAMinuteIsADuplicate) {
    const auto at = [](const QString& text, qint64 msAgo, const QString& previous) {
        return CaptureFilter::firstRejection({text, Channel::clipboard}, {},
                                             PreviousQuery{previous, kNow.addMSecs(-msAgo)}, kNow);
    };
    EXPECT_EQ(at(u"carry on"_s, 59'900, u"carry on"_s), RejectReason::duplicate);
    EXPECT_EQ(at(u" carry on\n"_s, 59'900, u"carry on"_s), RejectReason::duplicate);
    EXPECT_EQ(at(u"carry on"_s, 60'000, u"carry on"_s), std::nullopt);
    EXPECT_EQ(at(u"carry out"_s, 1'000, u"carry on"_s), std::nullopt);
}

TEST(CaptureFilter, showsEverythingLetsOnlyIgnorableReasonsThroughOnTheClipboard) {
    const CaptureFilter::Settings everything{TranslationLimit::standard, true};
    struct Row {
        QString text;
        std::optional<RejectReason> onDemand; // with the setting on, selections still filter
        std::optional<RejectReason> clipboard;
    };
    const Row rows[] = {
        {u"https://example.com/page"_s, RejectReason::urlOrPath, std::nullopt},
        {u"Look at this https://example.com/p"_s, RejectReason::sharedLink, std::nullopt},
        {u"这是中文"_s, RejectReason::notEnglish, std::nullopt},
        {u"getUserName"_s, RejectReason::codeIdentifier, std::nullopt},
        {u"sk_live_9fQ2mV7xLp4RzT8wKc1Nd3Hy"_s, RejectReason::secretLike, RejectReason::secretLike},
        {u"Tr0ub4dor&3xyz"_s, RejectReason::secretLike, RejectReason::secretLike},
        {prose(2001), RejectReason::tooLong, RejectReason::tooLong},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(name(check(row.text, Channel::onDemand, everything)), name(row.onDemand))
            << row.text.toStdString();
        EXPECT_EQ(name(check(row.text, Channel::clipboard, everything)), name(row.clipboard))
            << row.text.toStdString();
        EXPECT_EQ(name(check(row.text, Channel::clipboard)), name(row.onDemand))
            << row.text.toStdString();
    }

    const auto remote = [](Channel channel, CaptureFilter::Settings settings) {
        return CaptureFilter::firstRejection({u"hello"_s, channel, false, true}, settings,
                                             std::nullopt, kNow);
    };
    EXPECT_EQ(remote(Channel::clipboard, {}), RejectReason::remoteClipboard);
    EXPECT_EQ(remote(Channel::clipboard, everything), std::nullopt);
    EXPECT_EQ(remote(Channel::onDemand, {}), std::nullopt);
}
