// The real `quillet` binary: its answers, exit codes and messages, settings and notebook.
#include "harness/QtPrinters.h"
#include "harness/QuilletProcess.h"
#include "settings/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QuilletProcess::Run quillet(const QStringList& arguments, const QString& dictionary = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!dictionary.isEmpty())
        environment.insert(u"QUILLET_DICTIONARY_PATH"_s, dictionary);
    return QuilletProcess::run(arguments, environment);
}

QJsonObject json(const QuilletProcess::Run& run) {
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

// Each test gets its own settings and log folders.
class CommandLineTest : public testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
    }
    void TearDown() override {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_STATE_HOME");
    }
    QTemporaryDir config;
    QTemporaryDir state;
};

class LookupCommandTest : public CommandLineTest {
protected:
    void SetUp() override {
        if (!QFile::exists(AppPaths::wordDatabase()))
            GTEST_SKIP() << "the word database was not built";
        CommandLineTest::SetUp();
    }
};

const QString kAssetsMissing = u"整句翻译需要本地翻译模型，可在「设置 › 词典与翻译」下载。"_s;

QStringList starred() {
    QStringList texts;
    const QuilletProcess::Run run =
        quillet({u"notebook"_s, u"list"_s, u"--starred"_s, u"--json"_s});
    for (const QJsonValue& entry : QJsonDocument::fromJson(run.out.toUtf8()).array())
        texts.append(entry.toObject()[u"text"_s].toString());
    return texts;
}

} // namespace

TEST_F(LookupCommandTest, WordLookupInPlainTextAndJson) {
    const QuilletProcess::Run run = quillet({u"lookup"_s, u"water"_s});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(u"water /"_s)) << lines[0].toStdString();
    EXPECT_EQ(lines.mid(1, 3), (QStringList{u"简明英汉词典"_s, u"名词"_s, u"① 水"_s}));

    const QJsonObject answer = json(quillet({u"lookup"_s, u"--json"_s, u"Went"_s}));
    EXPECT_EQ(answer[u"term"_s].toString(), u"Went"_s);
    EXPECT_EQ(answer[u"source"_s][u"id"_s].toString(), u"bundled"_s);
    EXPECT_EQ(answer[u"entries"_s][0][u"headword"_s].toString(), u"go"_s);
    EXPECT_TRUE(answer[u"translation"_s].isNull());
}

TEST_F(LookupCommandTest, RefusedTextsExitOneWithTheirMessage) {
    const struct {
        QStringList arguments;
        QString caseName;
        QString message;
    } cases[] = {
        {{u"lookup"_s}, u"empty"_s, u"剪贴板里没有可查的文本"_s},
        {{u"lookup"_s, u"ghp_abcdefghijklmnopqrstuvwxyz0123456789"_s},
         u"secretLike"_s,
         u"可能是密码或密钥"_s},
        {{u"lookup"_s, QString(100'000, u'a')}, u"tooLong"_s, u"超出翻译上限"_s},
        {{u"check"_s, u"/usr/bin"_s}, u"urlOrPath"_s, u"看起来是网址或文件路径"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caseName.toStdString());
        const QuilletProcess::Run plain = quillet(c.arguments);
        EXPECT_EQ(plain.exitCode, 1);
        EXPECT_EQ(plain.out, c.message);

        QStringList jsonArguments = c.arguments;
        jsonArguments.insert(1, u"--json"_s);
        const QJsonObject refusal = json(quillet(jsonArguments));
        EXPECT_EQ(refusal[u"rejected"_s].toString(), c.caseName);
        EXPECT_EQ(refusal[u"message"_s].toString(), c.message);
    }
    const QJsonObject verdict = json(quillet({u"check"_s, u"--json"_s, u"hello"_s, u"world"_s}));
    EXPECT_EQ(verdict[u"kind"_s].toString(), u"sentence"_s);
}

TEST_F(LookupCommandTest, InvalidUtf8ArgumentIsRefusedNotACrash) {
    // QProcess would re-encode the bytes, so the shell passes them raw.
    QProcess process;
    process.start(u"/bin/sh"_s, {u"-c"_s, u"exec \"$0\" lookup \"$(printf '\\377\\376\\300')\""_s,
                                 QuilletProcess::executable()});
    ASSERT_TRUE(process.waitForFinished(30'000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), u"不是英文"_s);
}

TEST_F(LookupCommandTest, WithoutTranslatorOrWordDatabaseFailuresExitTwo) {
    const QuilletProcess::Run sentence = quillet({u"lookup"_s, u"The"_s, u"cat"_s, u"sat."_s});
    EXPECT_EQ(sentence.exitCode, 2);
    EXPECT_EQ(sentence.err, kAssetsMissing);
    const QuilletProcess::Run asJson = quillet({u"lookup"_s, u"--json"_s, u"The cat sat."_s});
    EXPECT_EQ(asJson.exitCode, 2);
    EXPECT_EQ(json(asJson)[u"error"_s].toString(), kAssetsMissing);

    // A missing or corrupt word database only silences the bundled source.
    QTemporaryDir dir;
    QFile corrupt(dir.filePath(u"corrupt.sqlite"_s));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write(QByteArray(4096, '\x5a'));
    corrupt.close();
    for (const QString& path : {dir.filePath(u"missing.sqlite"_s), corrupt.fileName()}) {
        const QuilletProcess::Run word = quillet({u"lookup"_s, u"--json"_s, u"water"_s}, path);
        EXPECT_EQ(word.exitCode, 0) << path.toStdString();
        EXPECT_NE(json(word)[u"source"_s][u"id"_s].toString(), u"bundled"_s);
    }
}

TEST_F(CommandLineTest, UsageErrorsExit64) {
    const QStringList cases[] = {
        {u"frobnicate"_s},
        {u"lookup"_s, u"--bogus"_s, u"x"_s},
        {u"log"_s, u"--lines"_s, u"0"_s},
        {u"log"_s, u"--lines"_s},
        {u"settings"_s, u"get"_s},
        {u"notebook"_s, u"export"_s, u"--format"_s, u"csv"_s},
    };
    for (const QStringList& arguments : cases) {
        const QuilletProcess::Run run = quillet(arguments);
        EXPECT_EQ(run.exitCode, 64) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.err.startsWith(u"用法：quillet"_s)) << run.err.toStdString();
    }
    EXPECT_EQ(quillet({u"check"_s, u"--"_s, u"--json"_s}).out, u"可以查询：单词"_s)
        << "text after -- is not an option";
}

// Without a command `quillet` becomes the agent beside it; a stand-in agent shows the handover.
TEST(AgentHandoverTest, NoCommandExecsTheAgentBesideOrSaysWhyNot) {
    QTemporaryDir folder;
    const QString command = folder.filePath(u"quillet"_s);
    ASSERT_TRUE(QFile::copy(QuilletProcess::executable(), command));
    QProcess process;
    process.start(command, {});
    ASSERT_TRUE(process.waitForFinished(10'000));
    EXPECT_EQ(process.exitCode(), 71);
    EXPECT_TRUE(
        QString::fromUtf8(process.readAllStandardError()).startsWith(u"Quillet 无法启动"_s));

    QFile agent(folder.filePath(u"quillet-agent"_s));
    ASSERT_TRUE(agent.open(QIODevice::WriteOnly));
    agent.write("#!/bin/sh\necho \"agent $$ $#\"\nexit 7\n");
    agent.close();
    agent.setPermissions(agent.permissions() | QFileDevice::ExeOwner);
    process.start(command, {});
    ASSERT_TRUE(process.waitForStarted(10'000));
    const qint64 pid = process.processId();
    ASSERT_TRUE(process.waitForFinished(10'000));
    EXPECT_EQ(process.exitCode(), 7);
    // Same process, no arguments added.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
              u"agent %1 0"_s.arg(pid));
}

TEST_F(LookupCommandTest, LogShowsTheNewestRedactedLines) {
    EXPECT_TRUE(quillet({u"log"_s}).out.startsWith(u"还没有日志"_s));
    quillet({u"lookup"_s, u"water"_s});
    quillet({u"lookup"_s, u"/usr/bin"_s});
    const QStringList lines = quillet({u"log"_s}).out.split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(u" [触发] 命令行｜单词｜‹5 字›"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(u" [结果] 词典｜‹"_s)) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(u" [拦截] 命令行｜疑似 URL / 文件路径｜‹8 字›"_s));
    EXPECT_EQ(quillet({u"log"_s, u"--lines"_s, u"1"_s}).out, lines[2]);
}

TEST_F(CommandLineTest, SettingsAreCheckedWithClearErrors) {
    const auto settings = [](const QStringList& arguments) {
        return quillet(QStringList{u"settings"_s} + arguments);
    };
    const QString list = settings({u"list"_s}).out;
    EXPECT_TRUE(list.contains(u"trigger.hotKey = {\"keyCode\":2,\"modifiers\":6400}"_s))
        << list.toStdString();
    EXPECT_TRUE(list.contains(u"hoverDwellSeconds = 0.3"_s));

    EXPECT_EQ(settings({u"set"_s, u"trigger.pointerKey"_s, u"command"_s}).exitCode, 0);
    EXPECT_EQ(settings({u"get"_s, u"trigger.pointerKey"_s}).out, u"command"_s);
    EXPECT_EQ(settings({u"set"_s, u"dictionaryOrder"_s, u"[\"bundled\"]"_s}).exitCode, 0);

    const QuilletProcess::Run unknown = settings({u"get"_s, u"trigger.nonsense"_s});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(u"trigger.nonsense"_s));
    const QuilletProcess::Run wrongType = settings({u"set"_s, u"speaksOnLookup"_s, u"maybe"_s});
    EXPECT_EQ(wrongType.exitCode, 1);
    EXPECT_EQ(wrongType.err, u"「speaksOnLookup」需要布尔值（true 或 false），收到「maybe」。"_s);
    EXPECT_EQ(settings({u"set"_s, u"trigger.pointerKey"_s, u"shift"_s}).exitCode, 1);

    // A settings file that cannot be read leaves the program with its defaults.
    QFile file(config.filePath(u"Quillet/defaults.json"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"trigger.pointerKey\": \"control\",,,");
    file.close();
    EXPECT_EQ(settings({u"get"_s, u"trigger.pointerKey"_s}).out, u"option"_s);
    // Reading leaves it where it is; the first change keeps it aside.
    EXPECT_TRUE(QDir(config.filePath(u"Quillet"_s)).entryList({u"*.unreadable-*"_s}).isEmpty());
    EXPECT_EQ(settings({u"set"_s, u"speaksOnLookup"_s, u"true"_s}).exitCode, 0);
    EXPECT_EQ(QDir(config.filePath(u"Quillet"_s)).entryList({u"*.unreadable-*"_s}).size(), 1);
}

TEST_F(CommandLineTest, NotebookStarsExportsAndClears) {
    const auto notebook = [](const QStringList& arguments) {
        return quillet(QStringList{u"notebook"_s} + arguments);
    };
    EXPECT_EQ(notebook({u"star"_s, u"Serendipity"_s}).exitCode, 0);
    EXPECT_EQ(notebook({u"star"_s, u"--sentence"_s, u"Carry on."_s}).exitCode, 0);
    EXPECT_EQ(starred(), (QStringList{u"Carry on."_s, u"serendipity"_s}));

    const QuilletProcess::Run anki =
        notebook({u"export"_s, u"--format"_s, u"anki"_s, u"--scope"_s, u"starred"_s});
    EXPECT_EQ(anki.exitCode, 0);
    EXPECT_EQ(anki.out.count(u'\n'), 1) << anki.out.toStdString();
    const QString file = config.filePath(u"notebook.txt"_s);
    EXPECT_EQ(notebook({u"export"_s, u"--format"_s, u"plain"_s, u"-o"_s, file}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(file));

    EXPECT_EQ(notebook({u"unstar"_s, u"serendipity"_s}).exitCode, 0);
    EXPECT_EQ(notebook({u"remove"_s, u"never-seen"_s}).exitCode, 1);
    EXPECT_EQ(notebook({u"clear"_s}).exitCode, 0);
    EXPECT_EQ(starred(), QStringList{u"Carry on."_s});
}

TEST_F(CommandLineTest, StarsSurviveProcessesKilledMidSave) {
    QStringList confirmed;
    for (int i = 0; i < 40; ++i) {
        const QString word = u"word"_s + QChar(u'a' + i % 26) + QChar(u'a' + i / 26);
        QProcess process;
        process.start(QuilletProcess::executable(), {u"notebook"_s, u"star"_s, word});
        process.waitForStarted();
        // Kill about half of them somewhere between start-up and the end of the save.
        if (i % 2 == 1) {
            QThread::usleep(QRandomGenerator::global()->bounded(500, 6000));
            process.kill();
        }
        process.waitForFinished(30'000);
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            confirmed.append(word);
    }
    ASSERT_GE(confirmed.size(), 20);
    const QStringList kept = starred();
    for (const QString& word : confirmed)
        EXPECT_TRUE(kept.contains(word)) << word.toStdString();
    EXPECT_TRUE(QDir(config.filePath(u"Quillet"_s)).entryList({u"*.unreadable-*"_s}).isEmpty())
        << "an interrupted save never leaves a broken file behind";
}
