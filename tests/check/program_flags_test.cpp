// The two programs' only command-line flags: --help and --version answer and exit; anything
// else is refused with the usage on stderr. (With no argument they run as always; the
// end-to-end tests cover that.)
#include <gtest/gtest.h>

#include <string>

#include "fixtures/scratch_dir.hpp"

namespace {

struct FlagCase {
  const char* exe;
  const char* args;
  int status;
  const char* out;  // part of stdout ("" = stdout must be empty)
  const char* err;  // part of stderr ("" = stderr must be empty)
};

const FlagCase kFlags[] = {
    {HAKE_NEW_EXE, "--version", 0, "new-hakecast 3.00", ""},
    {HAKE_OLD_EXE, "--version", 0, "hakecast 2.01", ""},
    {HAKE_NEW_EXE, "--help", 0, "Usage: new-hakecast [--help | --version]", ""},
    {HAKE_OLD_EXE, "--help", 0, "(proj.ctl)", ""},
    {HAKE_NEW_EXE, "ple4.ctl", 2, "", "new-hakecast: unknown argument 'ple4.ctl'\nUsage:"},
    {HAKE_OLD_EXE, "--version --help", 2, "", "hakecast: unknown argument '--version'"},
};

TEST(ProgramFlags, AnswerOrRefuse) {
  for (const FlagCase& k : kFlags) {
    hake::testing::ScratchDir s("flags");
    const std::string cmd = "cd '" + s.dir().string() + "' && " + k.exe + " " + k.args +
                            " > o 2> e < /dev/null";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << cmd;
    EXPECT_EQ(WEXITSTATUS(raw), k.status) << cmd;
    const std::string out = s.read("o"), err = s.read("e");
    if (*k.out) EXPECT_NE(out.find(k.out), std::string::npos) << cmd << "\n" << out;
    else EXPECT_EQ(out, "") << cmd;
    if (*k.err) EXPECT_NE(err.find(k.err), std::string::npos) << cmd << "\n" << err;
    else EXPECT_EQ(err, "") << cmd;
    // Nothing of a run happens: no banner, no sel.OUT.
    EXPECT_EQ(out.find("Program HAKECAST"), std::string::npos);
    EXPECT_FALSE(s.exists("sel.OUT"));
  }
}

}  // namespace
