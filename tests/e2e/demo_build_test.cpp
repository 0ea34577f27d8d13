// ./demo while it builds: it says what it does and how far the build got,
// not minutes of silence. A stand-in cmake on PATH plays the build (ten
// Ninja steps, then a failure), so the test needs no compiler and ends at the
// build.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace kavro::testing {
namespace {

TEST(DemoBuild, TellsWhatItDoesAndHowFarTheBuildGot) {
    TempDir dir;
    std::filesystem::copy_file(std::string(KAVRO_SOURCE_DIR) + "/demo", dir.Path("demo"));
    dir.Write("bin/cmake",
              "#!/bin/sh\n"
              "case \"$1\" in\n"
              "--preset) echo '-- Configuring done'; exit 0 ;;\n"
              "--build)\n"
              "  i=1\n"
              "  while [ $i -le 10 ]; do echo \"[$i/10] Building CXX object step$i.o\"; "
              "i=$((i + 1)); done\n"
              "  echo 'FAILED: step10.o'; exit 1 ;;\n"
              "esac\n"
              "exit 2\n");
    chmod(dir.Path("bin/cmake").c_str(), 0755);
    chmod(dir.Path("demo").c_str(), 0755);

    const ProcessResult r = RunProcess("/bin/bash", {dir.Path("demo")}, dir.root(),
                                       {{"PATH", dir.Path("bin") + ":/usr/bin:/bin"}});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.stdoutText,
              "Building kavro, kavro-srif, kavro-index, kavro-pkt, kavro-stats and kavro-sample "
              "with CMake\n"
              "(a first build takes a few minutes; its output goes to build/demo-build.log).\n"
              "  configuring (cmake --preset default)\n"
              "  compiling (cmake --build --preset default)\n"
              "  compiled 1 of 10 steps (10%)\n"
              "  compiled 2 of 10 steps (20%)\n"
              "  compiled 3 of 10 steps (30%)\n"
              "  compiled 4 of 10 steps (40%)\n"
              "  compiled 5 of 10 steps (50%)\n"
              "  compiled 6 of 10 steps (60%)\n"
              "  compiled 7 of 10 steps (70%)\n"
              "  compiled 8 of 10 steps (80%)\n"
              "  compiled 9 of 10 steps (90%)\n"
              "  compiled 10 of 10 steps (100%)\n");
    // The build's own lines are in its log and, at the end, on the console.
    EXPECT_NE(r.stderrText.find("FAILED: step10.o\n"), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find("The build failed; its whole output is in "), std::string::npos);
    const std::string log = dir.Read("build/demo-build.log");
    EXPECT_NE(log.find("-- Configuring done\n[1/10] Building CXX object step1.o\n"),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace kavro::testing
