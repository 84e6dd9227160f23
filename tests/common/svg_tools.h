// The outside tools that judge a chart: an XML parser (xmllint) and an SVG renderer
// (rsvg-convert), found when the build is configured. They run through the shell, so this is
// for the native test builds only.
#pragma once

#include <string>

#include "common/test_support.h"

namespace korv::test {

struct ToolRun {
    int status;  // exit status, or -1 when the tool did not exit
    std::string out, err;
};

// Runs a tool with the arguments (already quoted for the shell); its output and errors are
// collected through files in the directory.
ToolRun runTool(const std::string& tool, const std::string& arguments, const TempDir& dir);

// Well-formed XML by xmllint, and drawn to PNG by rsvg-convert, both without a complaint.
void expectWellFormedAndDrawable(const std::string& svg);
void expectFileWellFormedAndDrawable(const std::string& path);

// The string value of an XPath expression over the document, as xmllint decodes it.
std::string xpathString(const std::string& svg, const std::string& expression);

}  // namespace korv::test
