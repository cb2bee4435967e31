// quillon-cli's usage: asked for, it is the answer (standard output, exit 0);
// after a mistake it is the complaint (standard error, exit 2).
#include "base/version.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::runCli;

TEST(CliUsage, HelpGoesToStandardOutputAndMistakesToStandardError)
{
    QTemporaryDir data;
    const QList<QStringList> helps = {{"--help"}, {"-h"}, {"ls", "--help"}, {"mif", "-h"}};
    for (const QStringList &help : helps) {
        SCOPED_TRACE(help.join(u' ').toStdString());
        const auto r = runCli(help, data.path());
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.out.startsWith("usage: quillon-cli")) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("rename-entity"));
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
    const QList<QStringList> mistakes = {{}, {"no-such-command"}, {"ls"}, {"delete", "x.xml"}};
    for (const QStringList &args : mistakes) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const auto r = runCli(args, data.path());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains("usage: quillon-cli")) << r.err.toStdString();
    }
}

TEST(CliUsage, VersionNamesTheProgramAndTheBuildsVersion)
{
    QTemporaryDir data;
    const auto r = runCli({"--version"}, data.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("quillon-cli " QUILLON_VERSION));
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}
