#include "harness/QtPrinters.h"
#include "settings/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The binary under test sits beside the test program in the build's bin folder.
QString quilletExecutable() {
    const QString overridden = qEnvironmentVariable("QUILLET_EXECUTABLE");
    return overridden.isEmpty() ? QCoreApplication::applicationDirPath() + u"/quillet"_s
                                : overridden;
}

struct ProcessRun {
    int exitCode = -1;
    QString out;
    QString err;
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

// Runs the real `quillet` binary. `arguments` are raw bytes so invalid UTF-8 can be passed.
ProcessRun quillet(const QList<QByteArray>& arguments, const QString& dictionary = {}) {
    const QString executable = quilletExecutable();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!dictionary.isEmpty())
        environment.insert(u"QUILLET_DICTIONARY_PATH"_s, dictionary);
    process.setProcessEnvironment(environment);
    QStringList decoded;
    for (const QByteArray& argument : arguments)
        decoded.append(QString::fromLocal8Bit(argument));
    process.start(executable, decoded);
    process.waitForFinished(30'000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

class CommandLineTest : public testing::Test {
protected:
    void SetUp() override {
        if (!QFile::exists(AppPaths::wordDatabase()))
            GTEST_SKIP() << "the word database was not built";
    }
};

const QString kAssetsMissing = u"整句翻译需要本地翻译模型，可在「设置 › 词典与翻译」下载。"_s;

} // namespace

TEST_F(CommandLineTest, WordLookupPrintsHeadlineSourceAndSenses) {
    const ProcessRun run = quillet({"lookup", "water"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(u"water /"_s)) << lines[0].toStdString();
    EXPECT_EQ(lines[1], u"简明英汉词典"_s);
    EXPECT_EQ(lines[2], u"名词"_s);
    EXPECT_EQ(lines[3], u"① 水"_s);
}

TEST_F(CommandLineTest, JsonLookupCarriesEveryField) {
    const QJsonObject json = quillet({"lookup", "--json", "Went"}).json();
    EXPECT_EQ(json[u"term"_s].toString(), u"Went"_s);
    EXPECT_EQ(json[u"payload"_s].toString(), u"dictionary"_s);
    const QJsonObject source = json[u"source"_s].toObject();
    EXPECT_EQ(source[u"id"_s].toString(), u"bundled"_s);
    EXPECT_EQ(source[u"shortName"_s].toString(), u"简明英汉"_s);
    const QJsonObject entry = json[u"entries"_s].toArray().at(0).toObject();
    EXPECT_EQ(entry[u"headword"_s].toString(), u"go"_s);
    EXPECT_TRUE(entry[u"homographIndex"_s].isNull());
    EXPECT_TRUE(entry[u"rawFallback"_s].isNull());
    const QJsonObject section = entry[u"sections"_s].toArray().at(0).toObject();
    EXPECT_EQ(section[u"senses"_s].toArray().at(0).toString(), u"went 的变化形式"_s);
    EXPECT_TRUE(section[u"label"_s].isNull());
    EXPECT_TRUE(json[u"translation"_s].isNull());
    EXPECT_TRUE(json[u"phonetic"_s].isNull());
    EXPECT_TRUE(json[u"copyText"_s].toString().startsWith(u"go /"_s));
}

TEST_F(CommandLineTest, RefusedTextsExitOneWithTheirMessage) {
    struct Case {
        QList<QByteArray> arguments;
        QString caseName;
        QString message;
    };
    const QByteArray huge(100'000, 'a');
    const QList<Case> cases = {
        {{"lookup"}, u"empty"_s, u"剪贴板里没有可查的文本"_s},
        {{"lookup", "   "}, u"empty"_s, u"剪贴板里没有可查的文本"_s},
        {{"lookup", "https://example.com/a"}, u"urlOrPath"_s, u"看起来是网址或文件路径"_s},
        {{"lookup", "getUserName"}, u"codeIdentifier"_s, u"看起来是代码"_s},
        {{"lookup", "ghp_abcdefghijklmnopqrstuvwxyz0123456789"},
         u"secretLike"_s,
         u"可能是密码或密钥"_s},
        {{"lookup", "这是中文"}, u"notEnglish"_s, u"不是英文"_s},
        {{"lookup", huge}, u"tooLong"_s, u"超出翻译上限"_s},
    };
    for (const Case& c : cases) {
        const ProcessRun plain = quillet(c.arguments);
        EXPECT_EQ(plain.exitCode, 1) << c.caseName.toStdString();
        EXPECT_EQ(plain.out, c.message) << c.caseName.toStdString();

        QList<QByteArray> jsonArguments = c.arguments;
        jsonArguments.insert(1, "--json");
        const QJsonObject json = quillet(jsonArguments).json();
        EXPECT_EQ(json[u"rejected"_s].toString(), c.caseName);
        EXPECT_EQ(json[u"message"_s].toString(), c.message);
        EXPECT_FALSE(json[u"reason"_s].toString().isEmpty());
    }
}

TEST_F(CommandLineTest, InvalidUtf8ArgumentIsRefusedNotACrash) {
    // QProcess would re-encode the bytes, so the shell passes them raw.
    QProcess process;
    process.start(u"/bin/sh"_s, {u"-c"_s, u"exec \"$0\" lookup \"$(printf '\\377\\376\\300')\""_s,
                                 quilletExecutable()});
    ASSERT_TRUE(process.waitForFinished(30'000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), u"不是英文"_s);
}

TEST_F(CommandLineTest, SentenceWithoutTranslatorFailsWithAssetsMessage) {
    const ProcessRun plain = quillet({"lookup", "The", "cat", "sat."});
    EXPECT_EQ(plain.exitCode, 2);
    EXPECT_EQ(plain.err, kAssetsMissing);
    const ProcessRun json = quillet({"lookup", "--json", "The cat sat."});
    EXPECT_EQ(json.exitCode, 2);
    EXPECT_EQ(json.json()[u"error"_s].toString(), kAssetsMissing);
}

TEST_F(CommandLineTest, MissingOrCorruptDatabaseOnlySilencesTheBundledSource) {
    QTemporaryDir dir;
    QFile corrupt(dir.filePath(u"corrupt.sqlite"_s));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write(QByteArray(4096, '\x5a'));
    corrupt.close();
    for (const QString& path : {dir.filePath(u"missing.sqlite"_s), corrupt.fileName()}) {
        // The next source in the order answers (the system's dictd dictionaries)…
        const ProcessRun word = quillet({"lookup", "--json", "water"}, path);
        EXPECT_EQ(word.exitCode, 0) << path.toStdString();
        EXPECT_NE(word.json()[u"source"_s].toObject()[u"id"_s].toString(), u"bundled"_s);
        // …and a word nobody knows goes on to the translator, which is not there.
        const ProcessRun unknown = quillet({"lookup", "qwzxvbnmplk"}, path);
        EXPECT_EQ(unknown.exitCode, 2) << path.toStdString();
        EXPECT_EQ(unknown.err, kAssetsMissing);
    }
}

TEST_F(CommandLineTest, CheckReportsTheVerdictAlone) {
    EXPECT_EQ(quillet({"check", "--json", "hello"}).json()[u"kind"_s].toString(), u"word"_s);
    const ProcessRun sentence = quillet({"check", "--json", "hello", "world"});
    EXPECT_EQ(sentence.exitCode, 0);
    EXPECT_EQ(sentence.json()[u"kind"_s].toString(), u"sentence"_s);
    const ProcessRun refused = quillet({"check", "/usr/bin"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, u"看起来是网址或文件路径"_s);
}

TEST_F(CommandLineTest, UsageErrorsExit64) {
    for (const QList<QByteArray>& arguments :
         {QList<QByteArray>{"frobnicate"}, QList<QByteArray>{"lookup", "--bogus", "x"}}) {
        const ProcessRun run = quillet(arguments);
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_TRUE(run.err.startsWith(u"用法：quillet"_s)) << run.err.toStdString();
    }
    EXPECT_EQ(quillet({"check", "--", "--json"}).out, u"可以查询：单词"_s)
        << "text after -- is not an option";
}

TEST_F(CommandLineTest, LogShowsTheNewestRedactedLines) {
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    const ProcessRun empty = quillet({"log"});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_TRUE(empty.out.startsWith(u"还没有日志"_s)) << empty.out.toStdString();

    quillet({"lookup", "water"});
    quillet({"lookup", "/usr/bin"});
    const QStringList lines = quillet({"log"}).out.split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(u" [触发] 命令行｜单词｜‹5 字›"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(u" [结果] 词典｜‹"_s)) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(u" [拦截] 命令行｜疑似 URL / 文件路径｜‹8 字›"_s));

    EXPECT_EQ(quillet({"log", "--lines", "1"}).out, lines[2]);
    EXPECT_EQ(quillet({"log", "--lines", "0"}).exitCode, 64);
    EXPECT_EQ(quillet({"log", "--lines"}).exitCode, 64);
    qunsetenv("XDG_STATE_HOME");
}

TEST_F(CommandLineTest, SettingsAreReadAndChangedThroughTheSettingsObjects) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString file = config.filePath(u"Quillet/defaults.json"_s);

    const ProcessRun list = quillet({"settings", "list"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_TRUE(list.out.contains(u"trigger.hotKey = {\"keyCode\":2,\"modifiers\":6400}"_s))
        << list.out.toStdString();
    EXPECT_TRUE(list.out.contains(u"hoverDwellSeconds = 0.3"_s));

    EXPECT_EQ(quillet({"settings", "set", "trigger.pointerKey", "command"}).exitCode, 0);
    EXPECT_EQ(quillet({"settings", "get", "trigger.pointerKey"}).out, u"command"_s);
    EXPECT_EQ(quillet({"settings", "set", "dictionaryOrder", "[\"bundled\"]"}).exitCode, 0);

    const ProcessRun unknown = quillet({"settings", "get", "trigger.nonsense"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(u"trigger.nonsense"_s));
    const ProcessRun wrongType = quillet({"settings", "set", "speaksOnLookup", "maybe"});
    EXPECT_EQ(wrongType.exitCode, 1);
    EXPECT_EQ(wrongType.err, u"「speaksOnLookup」需要布尔值（true 或 false），收到「maybe」。"_s);
    EXPECT_EQ(quillet({"settings", "set", "trigger.pointerKey", "shift"}).exitCode, 1);
    EXPECT_EQ(quillet({"settings", "get"}).exitCode, 64);

    // A settings file that cannot be read is kept aside; the program starts with defaults.
    QFile corrupt(file);
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly | QIODevice::Truncate));
    corrupt.write("{\"trigger.pointerKey\": \"control\",,,");
    corrupt.close();
    EXPECT_EQ(quillet({"settings", "get", "trigger.pointerKey"}).out, u"option"_s);
    const QStringList kept =
        QDir(config.filePath(u"Quillet"_s)).entryList({u"defaults.json.unreadable-*"_s});
    ASSERT_EQ(kept.size(), 1);
    QFile keptFile(config.filePath(u"Quillet/"_s + kept.first()));
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), QByteArray("{\"trigger.pointerKey\": \"control\",,,"));
    qunsetenv("XDG_CONFIG_HOME");
}
