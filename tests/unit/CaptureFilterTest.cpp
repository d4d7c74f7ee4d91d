#include "filter/CaptureFilter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using CaptureFilter::Channel;

namespace {

const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

std::optional<RejectReason> check(const CaptureFilter::Capture& capture,
                                  CaptureFilter::Settings settings = {},
                                  qint64 previousMsAgo = 59'900) {
    const PreviousQuery previous{u"carry on"_s, kNow.addMSecs(-previousMsAgo)};
    const auto refusal = CaptureFilter::firstRejection(capture, settings, previous, kNow);
    return refusal ? std::optional(refusal->reason) : std::nullopt;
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
    using enum RejectReason;
    // One character each, several UTF-16 units: a combining accent, a skin tone, a ZWJ family.
    const QString clusters =
        u" e\u0301 \U0001F44D\U0001F3FD \U0001F469\u200D\U0001F469\u200D\U0001F467"_s;
    struct Row {
        QString text;
        std::optional<RejectReason> expected;
        bool hidden = false; // a concealed capture
    };
    const Row rows[] = {
        {u" \t\n\u2029 "_s, empty},
        {u"  "_s, empty, true},
        {u"hunter2"_s, concealed, true}, // before its content is judged
        {u"  serendipity \n"_s, std::nullopt},
        {u"https://example.com/shared"_s, urlOrPath}, // also a shared link
        {u"Watch this clip https://youtu.be/dQw4w9WgXcQ"_s, sharedLink},
        {u"今天天气很好，我们去公园吧"_s, notEnglish},
        {u"ghp_user_name_token_value"_s, secretLike}, // before codeIdentifier
        {u"getUserName"_s, codeIdentifier},
        {u"aB3xK9pQz2L"_s, std::nullopt},
        {u" carry on\n"_s, duplicate}, // within the minute, once trimmed
        {u"carry out"_s, std::nullopt},
        {prose(2000), std::nullopt},
        {prose(2001), tooLong},
        {u"  "_s + prose(2000) + u"\n\n"_s, std::nullopt}, // measured after trimming
        {prose(2000 - 6) + clusters, std::nullopt},
        {prose(2001 - 6) + clusters, tooLong},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(name(check({row.text, Channel::onDemand, row.hidden})), name(row.expected))
            << row.text.left(60).toStdString();
    }
    EXPECT_EQ(check({u"carry on"_s}, {}, 60'000), std::nullopt) << "a minute on";
    const CaptureFilter::Settings longLimit{TranslationLimit::long_};
    EXPECT_EQ(check({prose(5000)}, longLimit), std::nullopt);
    EXPECT_EQ(check({prose(5001)}, longLimit), RejectReason::tooLong);
}

// Key material refused for another reason first keeps that reason but, like a secret, no copy.
TEST(CaptureFilter, keyMaterialIsNeverKeptWhateverTheReason) {
    using enum RejectReason;
    struct Row {
        QString text;
        RejectReason reason;
        bool holdsSecrets;
    };
    const QString pem = u"-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEA\n"_s;
    const Row rows[] = {
        {u"https://alice:s3cretPass@db.example.com/app"_s, urlOrPath, true},
        {u"https://example.com/app"_s, urlOrPath, false},
        {u"Look at this https://example.com/cb?access_token=abc123"_s, sharedLink, true},
        {u"密码是 password=hunter2 请记住"_s, notEnglish, true},
        {prose(2000) + u"\n"_s + pem, tooLong, true},
        {prose(2001), tooLong, false},
        {u"Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.e30.abc"_s, secretLike, true},
        {u"for (int i = 0; i < n; ++i) {\n  f(i);\n}"_s, codeIdentifier, false},
    };
    for (const Row& row : rows) {
        const auto refusal =
            CaptureFilter::firstRejection({row.text, Channel::clipboard}, {}, std::nullopt, kNow);
        ASSERT_TRUE(refusal) << row.text.left(60).toStdString();
        EXPECT_EQ(name(refusal->reason), name(row.reason)) << row.text.left(60).toStdString();
        EXPECT_EQ(refusal->keepsNoCopy(), row.holdsSecrets) << row.text.left(60).toStdString();
    }
    // Letting addresses through on the clipboard does not let a password through.
    const auto lenient = CaptureFilter::firstRejection(
        {rows[0].text, Channel::clipboard}, {TranslationLimit::standard, true}, std::nullopt, kNow);
    ASSERT_TRUE(lenient);
    EXPECT_EQ(lenient->reason, secretLike);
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
        const std::string text = row.text.left(60).toStdString();
        EXPECT_EQ(name(check({row.text, Channel::onDemand}, everything)), name(row.onDemand))
            << text;
        EXPECT_EQ(name(check({row.text, Channel::clipboard}, everything)), name(row.clipboard))
            << text;
        EXPECT_EQ(name(check({row.text, Channel::clipboard})), name(row.onDemand)) << text;
    }

    EXPECT_EQ(check({u"hello"_s, Channel::clipboard, false, true}), RejectReason::remoteClipboard);
    EXPECT_EQ(check({u"hello"_s, Channel::clipboard, false, true}, everything), std::nullopt);
    EXPECT_EQ(check({u"hello"_s, Channel::onDemand, false, true}), std::nullopt);
}
