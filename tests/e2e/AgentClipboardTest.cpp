#include "AgentProcess.h"
#include "filter/RejectReason.h"
#include "harness/ForeignClipboard.h"
#include "harness/QuilletProcess.h"
#include "harness/StoredSettings.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using namespace LogLines;

namespace {

// The agent under a real desktop: copies come through the X clipboard, answers are read from
// its event-log echo and from its panel window.
class AgentClipboardTest : public testing::Test {
protected:
    void startAgent(AgentProcess::Options options = {}) {
        ASSERT_TRUE(agent.start(options));
        ASSERT_TRUE(agent.waitForLine(exactly(u"[触发] Quillet 已启动"_s), 10000))
            << text(agent.lines());
    }

    QString copy(const QString& content) {
        EXPECT_TRUE(clipboard.copy(content.toUtf8()));
        return content;
    }

    static QString refusal(RejectReason reason) {
        return u"[拦截] 复制查词｜"_s + RejectReasons::description(reason);
    }

    AgentProcess agent;
    ForeignClipboard clipboard;
};

TEST_F(AgentClipboardTest, CopiedWordIsAnsweredRecordedAndAMinuteLaterLookedUpAgain) {
    startAgent();
    copy(u"water"_s);
    ASSERT_TRUE(agent.waitForLine(startingWith(u"[结果] 词典｜water 水"_s))) << text(agent.lines());
    const auto panel = Desktop::waitForPanelState(startingWith(u"Quillet 面板｜result｜water"_s));
    ASSERT_TRUE(panel) << Desktop::panelState().value_or(u"<no panel>"_s).toStdString();
    EXPECT_TRUE(panel->section(u'｜', 3, 3).startsWith(u"bundled"_s)) << panel->toStdString();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, agent.home());
    // The answer comes as the notebook's write begins; the command reads what it wrote.
    StoredSettings::waitForWriters(agent.home());
    const QuilletProcess::Run notebook =
        QuilletProcess::run({u"notebook"_s, u"list"_s, u"--json"_s}, environment);
    EXPECT_TRUE(notebook.out.contains(u"\"water\""_s)) << notebook.out.toStdString();

    qsizetype mark = agent.mark();
    copy(u"water"_s);
    ASSERT_TRUE(agent.waitForLine(startingWith(refusal(RejectReason::duplicate)),
                                  AgentProcess::lineTimeoutMs, mark))
        << text(agent.linesSince(mark));

    agent.advanceClock(61);
    mark = agent.mark();
    copy(u"water"_s);
    ASSERT_TRUE(agent.waitForLine(startingWith(u"[触发] 复制查词｜单词｜water"_s),
                                  AgentProcess::lineTimeoutMs, mark))
        << text(agent.lines());
    EXPECT_TRUE(agent.waitForLine(startingWith(u"[结果] 词典｜water"_s),
                                  AgentProcess::lineTimeoutMs, mark));
    EXPECT_EQ(agent.linesSince(mark).filter(u"[结果] 词典｜water"_s).size(), 1)
        << text(agent.linesSince(mark));
}

TEST_F(AgentClipboardTest, RefusedCopiesAreLoggedAndShowNothing) {
    startAgent();
    struct Case {
        QString content;
        RejectReason reason;
    };
    const QList<Case> cases = {
        {u"https://example.com/reading?id=42"_s, RejectReason::urlOrPath},
        {u"/home/reader/Documents/notes.txt"_s, RejectReason::urlOrPath},
        {u"ghp_Xk29aLq81mZt7PvWc0dRyE4uBn6sHf3Tg5Jo"_s, RejectReason::secretLike},
        {u"今天的天气很好，我们去公园散步吧。"_s, RejectReason::notEnglish},
        {u"getUserAccountBalance"_s, RejectReason::codeIdentifier},
    };
    for (const Case& c : cases) {
        agent.drain(500);
        copy(c.content);
        EXPECT_TRUE(agent.waitForLine(startingWith(refusal(c.reason))))
            << c.content.toStdString() << "\n"
            << text(agent.lines());
    }
    EXPECT_EQ(Desktop::panelState()->section(u'｜', 1, 1), u"collapsed"_s);

    // A password manager's copy: refused, and its text appears nowhere.
    const QString secret = u"correct horse battery staple"_s;
    ASSERT_TRUE(clipboard.copy(
        {{u"text/plain;charset=utf-8"_s, secret}, {u"x-kde-passwordManagerHint"_s, u"secret"_s}}));
    EXPECT_TRUE(agent.waitForLine(exactly(refusal(RejectReason::concealed))))
        << text(agent.lines());
    agent.stop();
    EXPECT_FALSE(agent.lines().join(u'\n').contains(u"horse"_s)) << text(agent.lines());
    QFile diskLog(agent.home() + u"/.local/state/Quillet/Quillet.log"_s);
    ASSERT_TRUE(diskLog.open(QIODevice::ReadOnly));
    const QString disk = QString::fromUtf8(diskLog.readAll());
    EXPECT_TRUE(disk.contains(u"密码管理器来源"_s)) << disk.toStdString();
    EXPECT_FALSE(disk.contains(u"horse"_s) || disk.contains(u"getUserAccountBalance"_s))
        << disk.toStdString();
}

TEST_F(AgentClipboardTest, WithoutATranslationServerACopiedSentenceShowsItsGloss) {
    // The agent's translator points at a closed local port.
    startAgent();
    const QString sentence = u"She made up her mind to look forward to the ice creams."_s;
    copy(sentence);
    // The log shows the beginning of the sentence and of its gloss.
    const auto line = agent.waitForLine(startingWith(u"[结果] 逐词释义｜She made up her mind"_s));
    ASSERT_TRUE(line) << text(agent.lines());
    EXPECT_TRUE(line->contains(u" She 她；make up one's mind 下决心；"_s)) << line->toStdString();
    // A result with the gloss as its one source, and no sentence headline.
    EXPECT_TRUE(Desktop::waitForPanelState(exactly(u"Quillet 面板｜result｜｜gloss｜"_s)))
        << Desktop::panelState().value_or(QString()).toStdString();
    for (const QString& each : agent.lines())
        EXPECT_FALSE(each.startsWith(u"[错误]"_s)) << each.toStdString();
}

TEST_F(AgentClipboardTest, SurvivesTenThousandRandomCopiesWithoutGrowing) {
    AgentProcess::Options options;
    options.clipboardPollMs = 5;
    startAgent(options);
    // The agent keeps the last refused text for "仍然查询", and a random one may be megabytes
    // long: each phase ends on the same short refusal, so both samples hold alike.
    const auto settle = [this](const QString& page) {
        const qsizetype mark = agent.mark();
        copy(u"https://example.com/"_s + page);
        EXPECT_TRUE(agent.waitForLine(startingWith(refusal(RejectReason::urlOrPath)),
                                      AgentProcess::lineTimeoutMs, mark));
        agent.drain(500);
    };
    ASSERT_TRUE(clipboard.churn(500, 1, 120s));
    settle(u"warmed"_s);
    // The agent's own memory is its anonymous pages; mapped files (fonts as more glyphs are
    // drawn, libraries) are shared, clean and given back by the system under pressure.
    const qint64 heapBefore = agent.residentBytes("RssAnon");
    const qint64 totalBefore = agent.residentBytes();
    ASSERT_TRUE(clipboard.churn(10000, 2, 900s));
    settle(u"churned"_s);
    ASSERT_TRUE(agent.isRunning());
    const qint64 heapAfter = agent.residentBytes("RssAnon");
    EXPECT_LT(heapAfter - heapBefore, 5 * 1024 * 1024) << heapBefore << " → " << heapAfter;
    std::printf("anonymous %lld → %lld bytes, resident %lld → %lld bytes; %lld log lines\n",
                heapBefore, heapAfter, totalBefore, agent.residentBytes(),
                static_cast<long long>(agent.lines().size()));
}

} // namespace
