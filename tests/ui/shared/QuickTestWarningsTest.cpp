// Qt Quick Test programs: a warning fails the run wherever it happens, unless the
// test said it expects it.
#include <QProcess>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct QuickRun {
    // Stays -1 when the program never finished, so such a run can't be taken for a success.
    int exitCode = -1;
    QString output;
};

QuickRun runQuickTest(const QString& file)
{
    QProcess process;
    // Warnings may go to standard error; merged, they land in the one output that readAll()
    // returns.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(RZ_QUICK_TEST_PROGRAM),
                  {QStringLiteral("-input"), QStringLiteral(RZ_TEST_DATA_DIR "/") + file});
    // Also false when the program could not start. After kill() the second wait lets the process
    // end before QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    // After a crash exitCode() means nothing, so the run reports -1 but keeps its output.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

struct Case {
    const char* name;
    const char* file;
    bool passes;
    const char* said;  // in the output
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class QuickTestRun : public ::testing::TestWithParam<Case> {};

TEST_P(QuickTestRun, FailsOnEveryWarningNotExpected)
{
    const Case& c = GetParam();
    const QuickRun run = runQuickTest(QString::fromLatin1(c.file));
    EXPECT_EQ(run.exitCode == 0, c.passes) << run.output.toStdString();
    // A crash or a timeout also counts as not passing; the expected text shows that the run failed
    // for the intended reason.
    EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.said))) << run.output.toStdString();
}

// The last argument names each test after its case, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Warnings, QuickTestRun,
                         ::testing::Values(Case{"warningInATestFunction", "warns_in_test_function.qml", false, "eine Warnung"},
                                           Case{"brokenBinding", "binding_error_in_test_function.qml", false, "missing"},
                                           Case{"warningWhileLoading", "warns_while_loading.qml", false, "beim Laden"},
                                           Case{"expectedWarning", "expected_warning.qml", true, "Totals: 3 passed"}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
