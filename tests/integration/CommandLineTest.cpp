// The real `quillet` binary: its answers, exit codes and messages, settings and notebook.
#include "harness/QtPrinters.h"
#include "harness/QuilletProcess.h"
#include "harness/StarDictWriter.h"
#include "settings/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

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
        QString detail; // a second line in plain text
    } cases[] = {
        // An empty text is the filter's to answer; nothing else (no clipboard) is read.
        {{u"lookup"_s, u""_s}, u"empty"_s, u"空内容：参数里没有可查的文本"_s, {}},
        {{u"check"_s, u" \n "_s}, u"empty"_s, u"空内容：参数里没有可查的文本"_s, {}},
        {{u"lookup"_s, u"ghp_abcdefghijklmnopqrstuvwxyz0123456789"_s},
         u"secretLike"_s,
         u"可能是密码或密钥"_s,
         {}},
        {{u"lookup"_s, QString(2345, u'a')},
         u"tooLong"_s,
         u"超出翻译上限"_s,
         u"上限是 2000 个字符，这段有 2345 个"_s},
        {{u"check"_s, QString(2001, u'b')},
         u"tooLong"_s,
         u"超出翻译上限"_s,
         u"上限是 2000 个字符，这段有 2001 个"_s},
        {{u"check"_s, u"/usr/bin"_s}, u"urlOrPath"_s, u"看起来是网址或文件路径"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caseName.toStdString());
        const QuilletProcess::Run plain = quillet(c.arguments);
        EXPECT_EQ(plain.exitCode, 1);
        EXPECT_EQ(plain.out, c.detail.isEmpty() ? c.message : c.message + u'\n' + c.detail);

        QStringList jsonArguments = c.arguments;
        jsonArguments.insert(1, u"--json"_s);
        const QJsonObject refusal = json(quillet(jsonArguments));
        EXPECT_EQ(refusal[u"rejected"_s].toString(), c.caseName);
        EXPECT_EQ(refusal[u"message"_s].toString(), c.message);
        EXPECT_EQ(refusal[u"limit"_s].toInt(-1), c.detail.isEmpty() ? -1 : 2000);
        EXPECT_EQ(refusal[u"length"_s].toInt(-1),
                  c.detail.isEmpty() ? -1 : int(c.arguments.last().size()));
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
    // Without a translator, a sentence with no word the database knows cannot even be glossed.
    const QuilletProcess::Run sentence = quillet({u"lookup"_s, u"Zorbl"_s, u"quux"_s, u"42."_s});
    EXPECT_EQ(sentence.exitCode, 2);
    EXPECT_EQ(sentence.err, kAssetsMissing);
    const QuilletProcess::Run asJson = quillet({u"lookup"_s, u"--json"_s, u"Zorbl quux 42."_s});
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

// Without a command `quillet` becomes the agent beside it; a stand-in agent shows the handover.
TEST(AgentHandoverTest, NoCommandExecsTheAgentBesideOrSaysWhyNot) {
    QTemporaryDir folder;
    const QString command = folder.filePath(u"quillet"_s);
    ASSERT_TRUE(QFile::copy(QuilletProcess::executable(), command));
    QProcess process;
    process.start(command, {});
    ASSERT_TRUE(process.waitForFinished(10'000));
    EXPECT_EQ(process.exitCode(), 71);
    // In Chinese, without the system's English words.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()).trimmed(),
              u"Quillet 无法启动 %1：文件不存在"_s.arg(folder.filePath(u"quillet-agent"_s)));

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
    EXPECT_EQ(notebook({u"clear"_s}).exitCode, 0);
    EXPECT_EQ(starred(), QStringList{u"Carry on."_s});
}

TEST_F(CommandLineTest, SettingValuesAreCheckedForWhatTheyAre) {
    const auto set = [](const QString& key, const QString& value) {
        return quillet({u"settings"_s, u"set"_s, key, value});
    };
    const QString seconds = u"「hoverDwellSeconds」需要 0 到 10 之间的秒数，收到「%1」。"_s;
    QList<std::tuple<QString, QString, QString>> refused = {
        {u"trigger.method"_s, u"paste"_s,
         u"「trigger.method」需要 copy 或 hotKey，收到「paste」。"_s},
        {u"speaksOnLookup"_s, u"maybe"_s,
         u"「speaksOnLookup」需要布尔值（true 或 false），收到「maybe」。"_s},
    };
    for (const QString& value : {u"nan"_s, u"inf"_s, u"-inf"_s, u"1e999"_s, u"1e-1"_s, u"0x10"_s,
                                 u"-1"_s, u"10.5"_s, u""_s, u"."_s, u"1.2.3"_s})
        refused.append({u"hoverDwellSeconds"_s, value, seconds.arg(value)});
    for (const auto& [key, value, err] : refused) {
        const QuilletProcess::Run run = set(key, value);
        EXPECT_EQ(run.exitCode, 1) << value.toStdString();
        EXPECT_EQ(run.err, err);
    }
    EXPECT_EQ(set(u"trigger.pointerKey"_s, u"shift"_s).exitCode, 1);
    EXPECT_EQ(set(u"hoverDwellSeconds"_s, u"2.5"_s).out, u"hoverDwellSeconds = 2.5"_s);

    // A dictionary order names only what is installed: what `quillet dictionaries` lists.
    QStringList installed;
    const QJsonObject listed =
        QJsonDocument::fromJson(quillet({u"dictionaries"_s, u"--json"_s}).out.toUtf8()).object();
    for (const QJsonValue& row : listed[u"dictionaries"_s].toArray())
        installed.append(row[u"identifier"_s].toString());
    ASSERT_TRUE(installed.contains(u"bundled"_s));
    const struct {
        QString value;
        QString begins;
    } orders[] = {
        {u"[]"_s, u"「dictionaryOrder」不能是空列表；已安装的词典："_s},
        {u"[\"bundled\", \"stardict:nowhere\"]"_s,
         u"「dictionaryOrder」里的 stardict:nowhere 没有安装；已安装的词典："_s},
        {u"[\"bundled\", \"bundled\"]"_s, u"「dictionaryOrder」里的 bundled 出现了不止一次"_s},
    };
    const QString before = quillet({u"settings"_s, u"get"_s, u"dictionaryOrder"_s}).out;
    for (const auto& c : orders) {
        const QuilletProcess::Run run = set(u"dictionaryOrder"_s, c.value);
        EXPECT_EQ(run.exitCode, 1) << c.value.toStdString();
        EXPECT_TRUE(run.err.startsWith(c.begins)) << run.err.toStdString();
        const qsizetype listing = run.err.indexOf(u"已安装的词典："_s);
        if (listing >= 0) {
            QStringList named = run.err.sliced(listing + 7).split(u"、"_s);
            QStringList expected = installed;
            named.sort();
            expected.sort();
            EXPECT_EQ(named, expected);
        }
    }
    EXPECT_EQ(quillet({u"settings"_s, u"get"_s, u"dictionaryOrder"_s}).out, before);
}

TEST_F(CommandLineTest, NotebookRefusesWhatItWouldNotKeepAndWhatIsNotThere) {
    const auto notebook = [](const QStringList& arguments) {
        return quillet(QStringList{u"notebook"_s} + arguments);
    };
    const QString notAWord = u"不能作为单词收藏：单词只能由英文字母、连字符（-）和撇号（'）组成"_s;
    const struct {
        QStringList arguments;
        int exitCode;
        QString err;
    } cases[] = {
        {{u"star"_s, u"don't"_s, u"stop"_s},
         1,
         u"「don't stop」"_s + notAWord + u"；收藏句子请加 --sentence"_s},
        {{u"star"_s, u"Naïve"_s}, 1, u"「naïve」"_s + notAWord},
        {{u"star"_s, u"mp3"_s}, 1, u"「mp3」"_s + notAWord},
        {{u"star"_s, u"  "_s}, 1, u"没有可收藏的文本"_s},
        {{u"star"_s, u"--sentence"_s, QString(2001, u'x')},
         1,
         u"超出翻译上限\n上限是 2000 个字符，这段有 2001 个"_s},
        {{u"star"_s, u"--sentence"_s, QString(2000, u'x')}, 0, {}},
        {{u"star"_s, u"Well-being"_s}, 0, {}},
        {{u"star"_s, u"--sentence"_s, u"don't"_s, u"stop"_s}, 0, {}},
        {{u"unstar"_s, u"never-seen"_s}, 1, u"生词本里没有「never-seen」。"_s},
        {{u"remove"_s, u"--sentence"_s, u"Not here."_s}, 1, u"生词本里没有「Not here.」。"_s},
        {{u"unstar"_s, u"well-being"_s}, 0, {}},
        // Unstarring what was only starred removes it: the second time it is not there.
        {{u"unstar"_s, u"well-being"_s}, 1, u"生词本里没有「well-being」。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').left(60).toStdString());
        const QuilletProcess::Run run = notebook(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(starred(), (QStringList{u"don't stop"_s, QString(2000, u'x')}));
}

// Whatever the reason, the message is Chinese, the exit status 1 and nothing half-written.
TEST_F(CommandLineTest, ExportThatCannotBeWrittenSaysWhyAndLeavesNoPartialFile) {
    // Large enough to pass the one-block file-size limit below.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(quillet({u"notebook"_s, u"star"_s, u"--sentence"_s,
                           QString(1500, QChar(u'a' + i)) + u'.'})
                      .exitCode,
                  0);
    }
    QTemporaryDir target;
    const QString existing = target.filePath(u"existing.txt"_s);
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("earlier export\n");
    file.close();
    const QString locked = target.filePath(u"locked"_s);
    ASSERT_TRUE(QDir().mkdir(locked));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    const QString shell = u"trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\""_s;
    const struct {
        QString path;
        QString reason;
        bool fileSizeLimited = false;
        bool needsPermissions = false; // root may write anywhere
    } cases[] = {
        {u"/dev/full"_s, u"不是普通文件"_s},
        {target.path(), u"不是普通文件"_s},
        {existing, u"磁盘空间已满"_s, true},
        {locked + u"/notes.txt"_s, u"没有权限"_s, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        if (c.needsPermissions && ::geteuid() == 0)
            continue;
        const QStringList arguments{u"notebook"_s, u"export"_s, u"--format"_s,
                                    u"plain"_s,    u"-o"_s,     c.path};
        QProcess process;
        if (c.fileSizeLimited)
            process.start(u"/bin/sh"_s,
                          QStringList{u"-c"_s, shell, QuilletProcess::executable()} + arguments);
        else
            process.start(QuilletProcess::executable(), arguments);
        ASSERT_TRUE(process.waitForFinished(30'000));
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()).trimmed(),
                  u"无法写入 %1：%2"_s.arg(c.path, c.reason));
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "earlier export\n");
    EXPECT_EQ(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{u"existing.txt"_s, u"locked"_s}));
    EXPECT_TRUE(QDir(locked).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Text from a dictionary file or the notebook cannot drive the terminal it is printed to.
TEST_F(CommandLineTest, ControlCharactersArePrintedEscapedExceptInJson) {
    const QString hostile = u"\x1b]0;owned\x07n. 水\r\u009b2J"_s;
    const QString folder = QDir::homePath() + u"/.local/share/stardict/dic/hostile"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto cleanUp = qScopeGuard(
        [] { QDir(QDir::homePath() + u"/.local/share/stardict"_s).removeRecursively(); });
    StarDictWriter writer({.bookname = u"Hostile"_s});
    writer.add(u"quilletzorp"_s, hostile + u"\nvt. 第二行"_s);
    ASSERT_TRUE(writer.write(folder, u"hostile"_s));

    const auto obeyable = [](const QString& text) {
        return text.contains(QRegularExpression(u"[\\x00-\\x08\\x0B-\\x1F\\x7F-\\x9F]"_s));
    };
    for (const QStringList& arguments : {QStringList{u"lookup"_s, u"quilletzorp"_s},
                                         QStringList{u"lookup"_s, u"--all"_s, u"quilletzorp"_s}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const QuilletProcess::Run run = quillet(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_FALSE(obeyable(run.out));
        for (const QString& shown : {u"\\x1B]0"_s, u"owned\\x07n. 水"_s, u"\\x9B2J"_s})
            EXPECT_TRUE(run.out.contains(shown)) << run.out.toStdString();
    }
    // JSON escapes controls itself; the decoded text is the dictionary's own.
    const QJsonObject answer = json(quillet({u"lookup"_s, u"--json"_s, u"quilletzorp"_s}));
    EXPECT_TRUE(obeyable(answer[u"copyText"_s].toString()));

    ASSERT_EQ(
        quillet({u"notebook"_s, u"star"_s, u"--sentence"_s, u"Red\x1b[31m\nalert."_s}).exitCode, 0);
    const QString listed = quillet({u"notebook"_s, u"list"_s}).out;
    EXPECT_TRUE(listed.startsWith(u"★ Red\\x1B[31m\\x0Aalert.\t查过 0 次\t"_s))
        << listed.toStdString();
    EXPECT_EQ(starred(), QStringList{u"Red\x1b[31m\nalert."_s});
}
