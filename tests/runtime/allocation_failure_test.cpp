#include "runtime/allocation_failure.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "common/sanitizer.h"
#include "common/test_support.h"
#include "core/report_file.h"
#include "runtime/file_sinks.h"

namespace korv {
namespace {

// In a child process: a report file holding one record, then an allocation that cannot be
// met. The child's standard error and exit status are what the parent checks.
TEST(AllocationFailure, EndsTheRunWithAReportAndCompletesTheReportFile) {
    if (test::kAddressSanitizer) {
        GTEST_SKIP() << "the address sanitizer's operator new reports a failed allocation "
                        "itself and never calls the program's handler";
    }
    test::TempDir dir;
    const std::string reportPath = dir.file("REPORT.SON");
    const std::string errPath = dir.file("stderr");
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, 2);
        try {
            static ReportFile report;
            static ReportFileSink sink;
            installAllocationFailureHandler(&report);
            if (openReportFileInto(report, sink, reportPath)) {
                ::_exit(5);
            }
            report.writeRecord("WRITTEN BEFORE THE FAILURE");
            // More than any machine can give: the allocation fails at once.
            volatile std::size_t huge = std::size_t{1} << 60;
            char* p = new char[huge];
            p[0] = 'x';
            std::printf("%p\n", static_cast<void*>(p));
        } catch (...) {
            ::_exit(4);  // the failure came back as an exception
        }
        ::_exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(test::readFile(errPath), std::string(kOutOfMemoryReport));
    EXPECT_EQ(test::readFile(reportPath), "WRITTEN BEFORE THE FAILURE\r\n");
}

}  // namespace
}  // namespace korv
