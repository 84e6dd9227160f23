#include "common/svg_tools.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

namespace korv::test {

ToolRun runTool(const std::string& tool, const std::string& arguments, const TempDir& dir) {
    if (tool.empty())
        ADD_FAILURE() << "a tool the chart tests need was not found when the build was "
                         "configured; scripts/install-deps.sh installs it";
    const std::string out = dir.file("tool.out"), err = dir.file("tool.err");
    const std::string command = "'" + tool + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
}

void expectFileWellFormedAndDrawable(const std::string& path) {
    const TempDir dir;  // the tools' output and the drawing: the caller's directory stays as it was
    const std::string png = dir.file("chart.png");
    const ToolRun lint = runTool(KORV_XMLLINT, "--noout '" + path + "'", dir);
    EXPECT_EQ(lint.status, 0) << lint.err;
    EXPECT_EQ(lint.err, "");
    const ToolRun draw = runTool(KORV_RSVG_CONVERT, "-o '" + png + "' '" + path + "'", dir);
    EXPECT_EQ(draw.status, 0) << draw.err;
    EXPECT_EQ(draw.err, "");
    ASSERT_TRUE(fileExists(png));
    EXPECT_EQ(readFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

void expectWellFormedAndDrawable(const std::string& svg) {
    const TempDir dir;
    const std::string path = dir.file("chart.svg");
    writeFile(path, svg);
    expectFileWellFormedAndDrawable(path);
}

std::string xpathString(const std::string& svg, const std::string& expression) {
    const TempDir dir;
    const std::string path = dir.file("chart.svg");
    writeFile(path, svg);
    ToolRun run = runTool(KORV_XMLLINT, "--xpath \"" + expression + "\" '" + path + "'", dir);
    EXPECT_EQ(run.status, 0) << run.err;
    // xmllint ends the value with a line feed of its own.
    if (run.out.ends_with('\n'))
        run.out.pop_back();
    return run.out;
}

}  // namespace korv::test
