// How the real `quillet` binary meets a mistyped or questioning command line.
#include "harness/QtPrinters.h"
#include "harness/QuilletProcess.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QuilletProcess::Run quillet(const QStringList& arguments) {
    return QuilletProcess::run(arguments, QProcessEnvironment::systemEnvironment());
}

} // namespace

// One line says what was wrong; then only the forms of the command that was mistyped.
TEST(CommandLineUsageTest, UsageErrorsSayWhatWasWrongThenThatCommandsForm) {
    const struct {
        QStringList arguments;
        QString problem;
        QString command; // whose forms follow; empty: the list of commands
    } cases[] = {
        {{u"frobnicate"_s}, u"未知命令：frobnicate"_s, {}},
        {{u"--frobnicate"_s}, u"未知选项：--frobnicate"_s, {}},
        {{u"help"_s, u"frobnicate"_s}, u"没有这个命令：frobnicate"_s, {}},
        {{u"lookup"_s, u"--bogus"_s, u"x"_s}, u"未知选项：--bogus"_s, u"lookup"_s},
        {{u"lookup"_s}, u"缺少要查的文本"_s, u"lookup"_s},
        {{u"lookup"_s, u"--json"_s, u"--"_s}, u"缺少要查的文本"_s, u"lookup"_s},
        {{u"check"_s, u"--all"_s, u"bank"_s}, u"--all 只能用于 lookup"_s, u"check"_s},
        {{u"log"_s, u"--lines"_s}, u"--lines 需要一个数字"_s, u"log"_s},
        {{u"log"_s, u"--lines"_s, u"ten"_s}, u"--lines 需要一个数字，收到「ten」"_s, u"log"_s},
        {{u"log"_s, u"--lines"_s, u"0"_s}, u"--lines 至少是 1，收到 0"_s, u"log"_s},
        {{u"log"_s, u"--tail"_s}, u"未知选项：--tail"_s, u"log"_s},
        {{u"settings"_s}, u"缺少操作：list、get 或 set"_s, u"settings"_s},
        {{u"settings"_s, u"get"_s}, u"get 需要一个键"_s, u"settings"_s},
        {{u"settings"_s, u"set"_s, u"dictionaryOrder"_s, u"[\"bundled\","_s, u"\"x\"]"_s},
         u"多余的参数：\"x\"]（值里有空格时请加引号）"_s,
         u"settings"_s},
        {{u"notebook"_s, u"star"_s}, u"缺少文本：star 需要一个单词或句子"_s, u"notebook"_s},
        {{u"notebook"_s, u"list"_s, u"--all"_s}, u"未知选项：--all"_s, u"notebook"_s},
        {{u"notebook"_s, u"export"_s, u"--format"_s, u"csv"_s},
         u"--format 需要 anki 或 plain，收到「csv」"_s,
         u"notebook"_s},
        {{u"notebook"_s, u"export"_s, u"--format"_s, u"anki"_s, u"-o"_s},
         u"-o 需要一个文件名"_s,
         u"notebook"_s},
        {{u"translate-setup"_s, u"now"_s}, u"多余的参数：now"_s, u"translate-setup"_s},
        // A control character typed into an argument is echoed, not obeyed.
        {{u"frob\x1b[2J"_s}, u"未知命令：frob\\x1B[2J"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const QuilletProcess::Run run = quillet(c.arguments);
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_TRUE(run.out.isEmpty());
        const QStringList lines = run.err.split(u'\n');
        ASSERT_GE(lines.size(), 2) << run.err.toStdString();
        EXPECT_EQ(lines[0], c.problem);
        EXPECT_TRUE(lines[1].startsWith(u"用法：quillet "_s + c.command)) << lines[1].toStdString();
        for (const QString& form : lines.mid(1))
            EXPECT_TRUE(form.contains(u"quillet "_s + c.command)) << form.toStdString();
    }
}

TEST(CommandLineUsageTest, HelpAndVersionAnswerOnStandardOutput) {
    const struct {
        QStringList arguments;
        QString begins;
    } cases[] = {
        {{u"--help"_s}, u"Quillet："_s},
        {{u"-h"_s}, u"Quillet："_s},
        {{u"help"_s}, u"Quillet："_s},
        {{u"help"_s, u"log"_s}, u"用法：quillet log"_s},
        {{u"notebook"_s, u"--help"_s}, u"用法：quillet notebook"_s},
        {{u"notebook"_s, u"export"_s, u"-h"_s}, u"用法：quillet notebook"_s},
        {{u"settings"_s, u"set"_s, u"--help"_s}, u"用法：quillet settings"_s},
        {{u"lookup"_s, u"--json"_s, u"--help"_s}, u"用法：quillet lookup"_s},
        {{u"dictionaries"_s, u"-h"_s}, u"用法：quillet dictionaries"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const QuilletProcess::Run run = quillet(c.arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.startsWith(c.begins)) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
    const QString whole = quillet({u"--help"_s}).out;
    for (const QString& command : {u"lookup"_s, u"check"_s, u"dictionaries"_s, u"log"_s,
                                   u"settings"_s, u"notebook"_s, u"translate-setup"_s})
        EXPECT_TRUE(QRegularExpression(u"\n  "_s + command + u"[ \n]"_s).match(whole).hasMatch())
            << command.toStdString();
    EXPECT_TRUE(whole.contains(u"64 用法错误"_s));

    const QuilletProcess::Run version = quillet({u"--version"_s});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(QRegularExpression(u"^quillet \\d+\\.\\d+\\.\\d+$"_s).match(version.out).hasMatch())
        << version.out.toStdString();
    // After "--" a help flag is the text to check.
    EXPECT_EQ(quillet({u"check"_s, u"--"_s, u"--help"_s}).out, u"可以查询：单词"_s);
}

TEST(CommandLineUsageTest, APastedBlockThatStartsWithDashesIsTheTextToCheck) {
    const QString pasted =
        u"-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAE"
        u"\n-----END OPENSSH PRIVATE KEY-----"_s;
    for (const QString& command : {u"check"_s, u"lookup"_s}) {
        SCOPED_TRACE(command.toStdString());
        const QuilletProcess::Run run = quillet({command, pasted});
        EXPECT_NE(run.exitCode, 64);
        EXPECT_FALSE(run.err.contains(u"b3BlbnNz"_s)) << run.err.toStdString();
    }
}
