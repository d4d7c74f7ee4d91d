#include "core/AppCore.h"

#include "dictionary/BundledDictionary.h"
#include "dictionary/WordSourceCatalog.h"
#include "harness/FakeModelServer.h"
#include "harness/FixtureDatabase.h"
#include "harness/ManualTimers.h"
#include "harness/QtPrinters.h"
#include "harness/RecordingPresenter.h"
#include "harness/ScriptedPasteboard.h"
#include "logs/EventLog.h"
#include "lookup/LookupEngine.h"
#include "notebook/Vocabulary.h"
#include "platform/linux/translation/LocalModelTranslationEngine.h"
#include "settings/DefaultsStore.h"
#include "settings/FilterPreferences.h"
#include "settings/Preferences.h"
#include "settings/TranslationSettings.h"
#include "settings/TriggerSettings.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class AppCoreTest : public testing::Test {
protected:
    AppCoreTest() {
        server.installed = {TranslationSettings::defaultModel};
        EXPECT_TRUE(server.listen());
        translationSettings.setEndpoint(QUrl(server.endpoint()));
        presenter.tracksLoading = true;
        core.start();
    }

    void refreshStatus() { QCoro::waitFor(translator.refreshAssetStatus()); }

    void copy(const QString& text, const ScriptedPasteboard::Content& markers = {}) {
        pasteboard.copyText(text, markers);
        core.clipboard().poll();
    }

    // Waits until the server holds a request for `path`.
    void arrived(const QByteArray& path) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.received(path); }))
            << path.toStdString() << " never reached the server";
    }

    void settle() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !core.isLookupInFlight(); }))
            << "a lookup never settled";
    }
    QString calls() const { return presenter.calls.join(u'\n'); }

    QStringList logLines() const {
        QStringList lines;
        for (auto it = log.entries().crbegin(); it != log.entries().crend(); ++it)
            lines.append(u"["_s + EventLog::label(it->kind) + u"] "_s + it->text);
        return lines;
    }

    QTemporaryDir dir;
    DefaultsStore store{dir.path() + u"/defaults.json"_s};
    EventLog log{{}, false};
    FakeModelServer server;
    TranslationSettings translationSettings{store};
    Preferences preferences{store, {}};
    TriggerSettings triggers{store};
    FilterPreferences filter{store, log};
    Vocabulary vocabulary{{.store = store, .recordingEnabled = [] { return true; }, .log = {}}};
    FixtureDatabase database{FixtureDatabase::schema() +
                             u"INSERT INTO words VALUES ('water', 'ˈwɔːtə', 'n. 水', NULL);"_s};
    BundledDictionary bundled{database.path()};
    BundledOnlyCatalog catalog;
    ScriptedPasteboard pasteboard;
    RecordingPresenter presenter;
    QStringList spoken;
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // The translator's time limits and notices run on a clock that this test never moves.
    ManualTimers timers;
    LocalModelTranslationEngine translator{translationSettings, log, [this] {
                                               auto timing =
                                                   LocalModelTranslationEngine::Timing::standard();
                                               timing.timers = &timers;
                                               return timing;
                                           }()};
    LookupEngine engine{{.bundled = bundled,
                         .catalog = catalog,
                         .translator = translator,
                         .logError = [this](const QString& c) {
                             log.append(EventLog::Kind::error, c);
                         }}};
    AppCore::Dependencies dependencies() {
        return {
            .presenter = presenter,
            .pasteboard = pasteboard,
            .translator = translator,
            .engine = engine,
            .vocabulary = vocabulary,
            .log = log,
            .preferences = preferences,
            .triggers = triggers,
            .filter = filter,
            .speak = [this](const QString& text) { spoken.append(text); },
            .openInDictionary = {},
            .now = [this] { return now; },
        };
    }
    AppCore core{dependencies()};
};

TEST_F(AppCoreTest, CopiedWordIsShownRecordedAndLoggedWithoutItsTextOncePerMinute) {
    preferences.setSpeaksOnLookup(true);
    copy(u"  water\n"_s);
    settle();
    EXPECT_EQ(presenter.calls, QStringList({u"loading:water"_s, u"show:water"_s}));
    EXPECT_TRUE(vocabulary.entry(u"water"_s, Vocabulary::Kind::word));
    EXPECT_EQ(spoken, QStringList{u"water"_s});
    EXPECT_TRUE(logLines().contains(u"[触发] 复制查词｜单词｜water"_s))
        << logLines().join(u'\n').toStdString();
    for (const EventLog::Entry& entry : log.entries())
        EXPECT_FALSE(entry.diskText.contains(u"water"_s)) << entry.diskText.toStdString();

    now = now.addSecs(59);
    copy(u"water"_s);
    EXPECT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(logLines().last(), u"[拦截] 复制查词｜与上次相同｜water"_s);
    now = now.addSecs(2);
    copy(u"water"_s);
    settle();
    EXPECT_EQ(presenter.shown.size(), 2);
}

TEST_F(AppCoreTest, RefusalsAreLoggedKeptForRetryingAndSecretsLeaveNoTrace) {
    struct Case {
        QString text;
        ScriptedPasteboard::Content markers;
        RejectReason reason;
        bool keepsCopy = true;
    };
    const QList<Case> cases = {
        {u"https://example.com/a"_s, {}, RejectReason::urlOrPath},
        {u"这是中文"_s, {}, RejectReason::notEnglish},
        {u"sk-live-4f9aC0ffee1234567890abcd"_s, {}, RejectReason::secretLike, false},
        {u"correct horse battery"_s,
         {{u"x-kde-passwordManagerHint"_s, "secret"}},
         RejectReason::concealed,
         false},
        {u"DB_HOST=db\nDB_PASSWORD=Tr0ub4dor&3"_s, {}, RejectReason::secretLike, false},
        // An address keeps its reason, but its password leaves no trace either.
        {u"https://alice:Tr0ub4dor@db.example.com/a"_s, {}, RejectReason::urlOrPath, false},
    };
    for (const Case& c : cases) {
        copy(c.text, c.markers);
        const std::string name = c.text.toStdString();
        ASSERT_TRUE(core.lastRejection()) << name;
        EXPECT_EQ(core.lastRejection()->reason, c.reason) << name;
        EXPECT_TRUE(logLines().last().startsWith(u"[拦截] 复制查词｜"_s +
                                                 RejectReasons::description(c.reason)))
            << name;
        EXPECT_EQ(core.lastRejection()->text.has_value(), c.keepsCopy) << name;
        EXPECT_EQ(logLines().join(u'\n').contains(u"Tr0ub4dor"_s), false) << name;
        EXPECT_EQ(logLines().join(u'\n').contains(c.text), c.keepsCopy) << name;
    }
    EXPECT_TRUE(presenter.calls.isEmpty()) << "copies are refused without a word";

    // A secret cannot be looked up anyway; an ordinary refusal can.
    core.retryLastRejection();
    EXPECT_TRUE(presenter.calls.isEmpty());
    copy(u"https://example.com/b"_s);
    core.retryLastRejection();
    settle();
    EXPECT_EQ(presenter.calls.first(), u"loading:https://example.com/b!"_s);

    // On demand, a refusal is shown: with the offer to look it up anyway only when kept.
    presenter.calls.clear();
    EXPECT_FALSE(core.passesOnDemandFilter(u"~/notes.txt"_s, false, u"划词"_s));
    EXPECT_FALSE(core.passesOnDemandFilter(u"hunter2 is fine"_s, true, u"划词"_s));
    EXPECT_FALSE(core.passesOnDemandFilter(u"ghp_Xk29aLq81mZt7PvWc0dRy"_s, false, u"划词"_s));
    EXPECT_FALSE(core.lastRejection()->text);
    EXPECT_TRUE(core.passesOnDemandFilter(u"water"_s, false, u"划词"_s));
    EXPECT_EQ(presenter.calls,
              QStringList({u"refusal:看起来是网址或文件路径"_s, u"notice:来自密码管理器"_s,
                           u"notice:可能是密码或密钥"_s}));
}

TEST_F(AppCoreTest, NewerLookupSupersedesTheOneStillLoading) {
    refreshStatus();
    server.routes.insert("/api/chat", {FakeModelServer::Misbehaviour::held});
    QSignalSpy settled(&core, &AppCore::lookupSettled);
    core.run(u"The first sentence is slow."_s, false);
    arrived("/api/chat");
    core.run(u"water"_s, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.size() == 2; })) << calls().toStdString();
    // Whatever the server sends now reaches a request that is gone.
    server.release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.closedConnections() > 0; }));
    EXPECT_EQ(presenter.calls, QStringList({u"loading:The first sentence is slow."_s,
                                            u"loading:water"_s, u"show:water"_s}));
    for (const QString& line : logLines())
        EXPECT_FALSE(line.startsWith(u"[错误]"_s)) << line.toStdString();
}

TEST_F(AppCoreTest, CancelledLookupCollapsesOnlyItsOwnLoadingState) {
    refreshStatus();
    server.routes.insert("/api/chat", {FakeModelServer::Misbehaviour::held});
    QSignalSpy settled(&core, &AppCore::lookupSettled);
    const QString first = u"A slow sentence to translate."_s;
    core.run(first, false);
    core.run(u"Another slow sentence here."_s, false);
    // The panel still shows the first query's loading state (as when the second run was
    // never shown), so the first run's cancellation folds the panel, once.
    presenter.setLoading(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.size() == 1; }));
    EXPECT_EQ(settled[0][0].toString(), first);
    EXPECT_EQ(presenter.calls.count(u"collapse"_s), 1) << calls().toStdString();
    EXPECT_TRUE(logLines().contains(u"[结果] 查询中断，收起面板｜"_s + first));
    EXPECT_TRUE(core.isLookupInFlight()) << "the second lookup still runs";
}

TEST_F(AppCoreTest, LookupSettlesBeforeTheStatusRefreshThatMayOutliveTheCoordinator) {
    // A translation from a server the settings replaced meanwhile teaches nothing, so the
    // coordinator asks the translator for the model's state after showing it.
    server.installed = {TranslationSettings::defaultModel, u"other"_s};
    server.routes = {{"/api/tags", {FakeModelServer::Misbehaviour::garbage}},
                     {"/api/chat", {FakeModelServer::Misbehaviour::held}}};
    auto coordinator = std::make_unique<AppCore>(dependencies());
    QSignalSpy settled(coordinator.get(), &AppCore::lookupSettled);
    const QString sentence = u"Read this sentence please."_s;
    coordinator->run(sentence, false);
    arrived("/api/chat");
    server.routes.insert("/api/tags", {FakeModelServer::Misbehaviour::held});
    translationSettings.setModel(u"other"_s);
    server.release();

    // Shown, logged and settled while the state is still being asked for.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.heldCount() == 1; }));
    EXPECT_EQ(presenter.calls.last(), u"show:"_s + sentence);
    EXPECT_EQ(settled.size(), 1);
    EXPECT_FALSE(coordinator->isLookupInFlight());

    // The coordinator ends before the answer; the answer then finds nothing to touch.
    coordinator.reset();
    server.routes.remove("/api/tags");
    server.release();
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return translator.assetStatus() == TranslationAssetStatus::installed; }));
}

TEST_F(AppCoreTest, MissingModelIsAskedForOnceAndDownloadedOnRequest) {
    const QString sentence = u"Read this sentence please."_s;
    server.installed.clear();
    refreshStatus();
    core.run(sentence, true);
    EXPECT_EQ(presenter.calls, QStringList{u"languagePack:"_s + sentence});
    EXPECT_TRUE(logLines().contains(u"[拦截] 整句｜语言包未下载，已询问"_s));
    // Words are never held up, and the question is asked once per run.
    core.run(u"water"_s, true);
    core.run(sentence, true);
    settle();
    EXPECT_EQ(presenter.calls.size(), 5) << calls().toStdString();
    EXPECT_EQ(presenter.calls.last(),
              u"failure:整句翻译需要本地翻译模型，可在「设置 › 词典与翻译」下载。"_s);

    presenter.actions.downloadLanguagePack(sentence);
    ASSERT_TRUE(QTest::qWaitFor([this] { return presenter.shown.size() == 2; }))
        << calls().toStdString();
    EXPECT_TRUE(presenter.shown[1].isTranslation());
    EXPECT_EQ(translator.assetStatus(), TranslationAssetStatus::installed);
}

TEST_F(AppCoreTest, ASentenceCopiedBeforeTheTranslatorKnowsItsModelWaitsForTheAnswer) {
    const QString sentence = u"Read this sentence please."_s;
    server.installed.clear();
    server.routes.insert("/api/tags", {FakeModelServer::Misbehaviour::held});
    QCoro::Task<void> learning = core.learnTranslatorStatus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.heldCount() == 1; }));
    copy(sentence);
    EXPECT_TRUE(presenter.calls.isEmpty()) << calls().toStdString();
    // Words go ahead at once.
    copy(u"water"_s);
    settle();
    EXPECT_EQ(presenter.calls.last(), u"show:water"_s);
    // A sentence still waiting when the answer comes is asked about then; one that a later
    // copy replaced is not.
    copy(sentence);
    server.routes.remove("/api/tags");
    server.release();
    QCoro::waitFor(std::move(learning));
    EXPECT_EQ(presenter.calls.last(), u"languagePack:"_s + sentence) << calls().toStdString();
    EXPECT_EQ(logLines().filter(u"语言包未下载"_s).size(), 1);
}

TEST_F(AppCoreTest, MutingTheHotKeyMethodAndASystemPauseStopTheClipboard) {
    triggers.setMuted(true);
    EXPECT_FALSE(core.clipboard().isRunning());
    triggers.setMuted(false);
    EXPECT_TRUE(core.clipboard().isRunning());
    triggers.setMethod(TriggerSettings::Method::hotKey);
    EXPECT_FALSE(core.clipboard().isRunning());
    triggers.setMethod(TriggerSettings::Method::copy);
    core.setSystemPaused(true);
    EXPECT_FALSE(core.clipboard().isRunning());
}

TEST_F(AppCoreTest, OwnCopyIsNeverLookedUp) {
    presenter.actions.copy(u"water"_s);
    core.clipboard().poll();
    EXPECT_TRUE(presenter.calls.isEmpty());
    EXPECT_EQ(pasteboard.plainText(), u"water"_s);
}

} // namespace
