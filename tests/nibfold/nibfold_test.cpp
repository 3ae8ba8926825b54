// Runs the nibfold program on temporary folder trees and checks its screen, its renames and
// its exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_tree.h"

namespace {

// Report lines carry a NUL byte just before their newline, so the expected texts append it from
// this one-byte string; a string literal holding "\0" would end there when turned into a
// std::string.
const std::string kNul(1, '\0');

// The program beside this test program, unless TEST_BIN_DIR names its folder.
std::string nibfold_program() {
  // TEST_BIN_DIR, when set, names the folder that holds the program; otherwise the program is
  // looked for beside the running test binary, found through the Linux /proc/self/exe link.
  if (const char* folder = std::getenv("TEST_BIN_DIR")) return std::string(folder) + "/nibfold";
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/nibfold";
}

// True when an unprivileged user can reach and run `path`: every folder on the way can be
// searched by others and the file itself read and run by them.
bool others_can_run(const std::string& path) {
  std::filesystem::path p = std::filesystem::absolute(path);
  struct stat st;
  // The program itself needs both read and execute rights for others; having only one of them is
  // not enough.
  if (stat(p.c_str(), &st) != 0 || (st.st_mode & (S_IROTH | S_IXOTH)) != (S_IROTH | S_IXOTH)) return false;
  // Each folder from the program's parent up to the root needs the search (execute) bit for
  // others, or an unprivileged user cannot reach the file.
  for (p = p.parent_path(); !p.empty(); p = p.parent_path()) {
    if (stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
    // The parent of "/" is "/" itself, so without this stop the loop would never end.
    if (p == p.root_path()) break;
  }
  return true;
}

struct RunResult {
  int exit_code;
  std::string output;
};

// Runs nibfold in `folder` with `input` on its standard input (then closed).
RunResult run_nibfold(const std::string& folder, const std::string& input = "", bool unprivileged = false) {
  // The folder to walk and whether to run as an unprivileged user go to ChildProcess; this helper
  // is used for runs that need no operator answer beyond `input`.
  auto child = ChildProcess::start_program(nibfold_program(), {folder, unprivileged});
  child->write_input(input);
  // The output is read only after finish(), so it holds everything the program printed before it
  // exited.
  int code = child->finish();
  return {code, child->output()};
}

std::string report_line(const std::string& folder, const std::string& old_name,
                        const std::string& new_name, const std::string& outcome) {
  // Builds folder, backslash, old name, " - ", new name, ". _", outcome, NUL and newline; for
  // example ("/t", "A.TXT", "a.txt", "-OK  ") gives "/t\A.TXT - a.txt. _-OK  " plus NUL and
  // newline. The outcome texts "-OK  " and "-ERRO" are both five characters wide.
  return folder + "\\" + old_name + " - " + new_name + ". _" + outcome + kNul + "\n";
}

std::string folder_trace(const std::string& folder) {
  // The folder is padded with NULs to 255 characters before the " \n", so it must be shorter than
  // 255; a 6-character folder gets 249 NULs. Callers with long paths check that size first.
  return "W-TMH = 000 \nW-DIRORI = " + folder + std::string(255 - folder.size(), '\0') + " \n" +
         "Partindo de __(" + folder + ").\n";
}

// The "Partindo de __(" lines and the report lines, in the order shown.
std::vector<std::string> walk_lines(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    // A last line with no newline is still taken, up to the end of the output.
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    // rfind with position 0 tests for a prefix; ". _-" appears in report lines of either outcome.
    // The kept lines lose their newline but keep the NUL.
    if (line.rfind("Partindo de __(", 0) == 0 || line.find(". _-") != std::string::npos)
      lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TEST(Nibfold, AnEmptyFolderShowsTheClearedScreenTheTraceAndItsFolderLine) {
  TempTree tree;
  RunResult run = run_nibfold(tree.path());
  EXPECT_EQ(run.exit_code, 0);
  // A run over an empty folder prints only the leading "  \n" line, the trace and its own folder
  // line.
  EXPECT_EQ(run.output, "  \n" + folder_trace(tree.path()));
}

TEST(Nibfold, RenamesEachFileToLowerCaseWithItsReportLine) {
  TempTree tree;
  tree.write_file("A.TXT", "maiusculas");
  tree.write_file("b.txt", "minusculas");
  tree.write_file("Relatorio.TXT", "relatorio");
  tree.write_file("\xC9XITO.TXT", "acento");  // cp1252 capital E acute stays as it is
  RunResult run = run_nibfold(tree.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "  \n" + folder_trace(tree.path()) +
                            report_line(tree.path(), "A.TXT", "a.txt", "-OK  ") +
                            report_line(tree.path(), "b.txt", "b.txt", "-OK  ") +
                            report_line(tree.path(), "Relatorio.TXT", "relatorio.txt", "-OK  ") +
                            report_line(tree.path(), "\xC9XITO.TXT", "\xC9xito.txt", "-OK  "));
  // The content checks below show that each rename keeps the file's data.
  EXPECT_EQ(tree.names(), (std::vector<std::string>{"a.txt", "b.txt", "relatorio.txt", "\xC9xito.txt"}));
  EXPECT_EQ(tree.read_file("a.txt"), "maiusculas");
  EXPECT_EQ(tree.read_file("b.txt"), "minusculas");
}

TEST(Nibfold, SkipsNamesThatBeginWithAPoint) {
  TempTree tree;
  tree.write_file(".CONFIG", "");
  tree.make_folder(".hidden");
  tree.write_file(".hidden/X.TXT", "");
  tree.write_file("Y.TXT", "");
  // Only Y.TXT is reported and no folder line appears for .hidden, so that folder is never
  // entered.
  RunResult run = run_nibfold(tree.path());
  EXPECT_EQ(walk_lines(run.output),
            (std::vector<std::string>{"Partindo de __(" + tree.path() + ").",
                                      tree.path() + "\\Y.TXT - y.txt. _-OK  " + kNul}));
  EXPECT_TRUE(tree.exists(".CONFIG"));
  EXPECT_TRUE(tree.exists(".hidden/X.TXT"));
}

TEST(Nibfold, WalksThreeLevelsDepthFirstAndKeepsFolderNames) {
  TempTree tree;
  tree.make_folder("DADOS/NIVEL2/NIVEL3");
  tree.make_folder("VAZIA");
  tree.write_file("DADOS/A1.TXT", "1");
  tree.write_file("DADOS/NIVEL2/B2.TXT", "2");
  tree.write_file("DADOS/NIVEL2/NIVEL3/C3.TXT", "3");
  tree.write_file("Z.TXT", "z");
  RunResult run = run_nibfold(tree.path());
  EXPECT_EQ(run.exit_code, 0);
  const std::string dados = tree / "DADOS", nivel2 = dados + "/NIVEL2", nivel3 = nivel2 + "/NIVEL3";
  // The expected order takes entries by name and enters each folder when it is met, so A1.TXT in
  // DADOS comes before NIVEL2, and the root's Z.TXT comes after DADOS and VAZIA.
  EXPECT_EQ(walk_lines(run.output),
            (std::vector<std::string>{
                "Partindo de __(" + tree.path() + ").",
                "Partindo de __(" + dados + ").",
                dados + "\\A1.TXT - a1.txt. _-OK  " + kNul,
                "Partindo de __(" + nivel2 + ").",
                nivel2 + "\\B2.TXT - b2.txt. _-OK  " + kNul,
                "Partindo de __(" + nivel3 + ").",
                nivel3 + "\\C3.TXT - c3.txt. _-OK  " + kNul,
                "Partindo de __(" + tree / "VAZIA" + ").",
                tree.path() + "\\Z.TXT - z.txt. _-OK  " + kNul,
            }));
  EXPECT_NE(run.output.find(folder_trace(nivel3)), std::string::npos)
      << "each level shows its trace before its folder line";
  EXPECT_EQ(tree.read_file("DADOS/NIVEL2/NIVEL3/c3.txt"), "3");
  // Folder names keep their case; only file names are lowered.
  EXPECT_EQ(tree.names(), (std::vector<std::string>{"DADOS", "VAZIA", "z.txt"}));
  EXPECT_EQ(tree.names("DADOS"), (std::vector<std::string>{"NIVEL2", "a1.txt"}));
}

TEST(Nibfold, AReportLineLongerThan500CharactersIsCut) {
  TempTree tree;
  // Three 60-character segments keep the folder path under 255, so folder_trace still applies to
  // it, while the 200-character names push the report line past 500.
  std::string relative = std::string(60, 'p') + "/" + std::string(60, 'q') + "/" + std::string(60, 'r');
  tree.make_folder(relative);
  std::string folder = tree / relative;
  ASSERT_LT(folder.size(), 255u);
  std::string name = std::string(196, 'N') + ".TXT";
  std::string lower = std::string(196, 'n') + ".txt";
  tree.write_file(relative + "/" + name, "longo");
  RunResult run = run_nibfold(folder);
  std::string full = folder + "\\" + name + " - " + lower + ". _-OK  " + kNul;
  ASSERT_GT(full.size(), 500u);
  // Only the first 500 characters of the line are shown, which drops the NUL and the tail of the
  // new name, but a newline still follows and the rename itself still happens.
  EXPECT_EQ(run.output, "  \n" + folder_trace(folder) + full.substr(0, 500) + "\n");
  EXPECT_EQ(tree.read_file(relative + "/" + lower), "longo");
}

// Renaming A.TXT to a.txt fails because a.txt already exists, so this run shows the "-ERRO" line
// and then waits on its standard input.
TEST(Nibfold, AFailedRenameWaitsForTheOperatorAndLosesNothing) {
  TempTree tree;
  tree.write_file("A.TXT", "maiusculas");
  tree.write_file("a.txt", "minusculas");
  tree.write_file("Z.TXT", "depois");
  auto child = ChildProcess::start_program(nibfold_program(), {tree.path()});
  ASSERT_TRUE(child->wait_for_output(" Aguardando seu OK.\n", 10000)) << child->output();
  // For 500 ms the program neither prints nor exits, which shows it is blocked on the prompt.
  EXPECT_TRUE(child->quiet_and_running_for(500)) << "nothing more happens until Enter";
  EXPECT_NE(child->output().find(report_line(tree.path(), "A.TXT", "a.txt", "-ERRO") +
                                 " Aguardando seu OK.\n"),
            std::string::npos)
      << child->output();
  // Z.TXT is not yet reported, so the walk is paused at the failed file rather than going on past
  // it.
  EXPECT_EQ(child->output().find("Z.TXT"), std::string::npos);
  // Enter lets the walk go on, and Z.TXT is then renamed.
  child->write_input("\n");
  EXPECT_EQ(child->finish(), 0);
  EXPECT_NE(child->output().find(report_line(tree.path(), "Z.TXT", "z.txt", "-OK  ")), std::string::npos);
  EXPECT_EQ(tree.read_file("A.TXT"), "maiusculas");
  EXPECT_EQ(tree.read_file("a.txt"), "minusculas");
  EXPECT_EQ(tree.read_file("z.txt"), "depois");
}

TEST(Nibfold, AFileInAReadOnlyFolderIsReportedAsFailed) {
  TempTree tree;
  tree.make_folder("RO");
  tree.write_file("RO/B.TXT", "protegido");
  // Root ignores folder rights, so the failing rename needs an unprivileged run; that run is
  // skipped when such a user could not reach the program.
  if (geteuid() == 0 && !others_can_run(nibfold_program()))
    GTEST_SKIP() << "root ignores folder rights and the build folder cannot be reached by an "
                    "unprivileged user here";
  tree.open_to_everyone();
  ASSERT_EQ(chmod((tree / "RO").c_str(), 0555), 0);
  // The "\n" answers the prompt that the failed rename raises, so the run can end.
  RunResult run = run_nibfold(tree.path(), "\n", /*unprivileged=*/true);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.output.find(report_line(tree / "RO", "B.TXT", "b.txt", "-ERRO") + " Aguardando seu OK.\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(tree.read_file("RO/B.TXT"), "protegido");
}

TEST(Nibfold, FoldersWithASpaceAreSkippedAndTheWalkStaysInPlace) {
  TempTree tree;
  tree.make_folder("My Docs");
  tree.make_folder("My");
  tree.make_folder("Sub");
  tree.write_file("My Docs/X.TXT", "");
  tree.write_file("My/M.TXT", "");
  tree.write_file("Sub/Y.TXT", "");
  tree.write_file("Z.TXT", "");
  RunResult run = run_nibfold(tree.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(tree.exists("My Docs/X.TXT")) << "a folder with a space is not entered";
  EXPECT_TRUE(tree.exists("My/m.txt"));
  // "My" is entered but "My Docs" is not, so the skip follows the space in the name, not a shared
  // prefix.
  EXPECT_EQ(run.output.find("Partindo de __(" + tree / "My Docs"), std::string::npos);
  EXPECT_TRUE(tree.exists("Sub/y.txt"));
  EXPECT_TRUE(tree.exists("z.txt"));
  std::vector<std::string> lines = walk_lines(run.output);
  ASSERT_FALSE(lines.empty());
  // The last walk line is the root's own Z.TXT, so skipping a folder did not move the walk out of
  // its folder.
  EXPECT_EQ(lines.back(), tree.path() + "\\Z.TXT - z.txt. _-OK  " + kNul) << "the walk went on in its folder";
}

TEST(Nibfold, StartedInAFolderWithASpaceItRenamesItsFilesButEntersNoSubfolder) {
  TempTree tree;
  tree.make_folder("Com Espaco/SUB");
  tree.write_file("Com Espaco/A.TXT", "");
  tree.write_file("Com Espaco/SUB/B.TXT", "");
  RunResult run = run_nibfold(tree / "Com Espaco");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(tree.exists("Com Espaco/a.txt"));
  EXPECT_TRUE(tree.exists("Com Espaco/SUB/B.TXT"));
}

TEST(Nibfold, AFolderPathOf255OrMoreRenamesItsFilesAndComesBack) {
  TempTree tree;
  const std::string segment(60, 'L');
  const std::string level3 = segment + "1/" + segment + "2/" + segment + "3";
  const std::string level4 = level3 + "/" + segment + "4";
  tree.make_folder(level4 + "/SUB");
  // level3 still fits in 255 characters while level4 does not, so the limit falls between the two
  // levels.
  ASSERT_LT((tree / level3).size(), 255u);
  ASSERT_GE((tree / level4).size(), 255u);
  tree.write_file(level4 + "/DEEP.TXT", "fundo");
  tree.write_file(level4 + "/SUB/S.TXT", "");
  tree.write_file(level3 + "/ZZ.TXT", "");
  tree.write_file("Z.TXT", "");
  RunResult run = run_nibfold(tree.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(tree.read_file(level4 + "/deep.txt"), "fundo");
  // The folder line at that level shows an empty path, and its report line starts directly at the
  // backslash.
  EXPECT_NE(run.output.find("Partindo de __().\n\\DEEP.TXT - deep.txt. _-OK  " + kNul), std::string::npos)
      << "the level whose path does not fit has no path to show";
  EXPECT_TRUE(tree.exists(level4 + "/SUB/S.TXT")) << "no way back from below it: not entered";
  EXPECT_TRUE(tree.exists(level3 + "/zz.txt")) << "the walk came back to the parent";
  EXPECT_TRUE(tree.exists("z.txt"));
}

TEST(Nibfold, SymbolicLinksToFoldersAreNotEntered) {
  TempTree tree, outside;
  outside.write_file("FORA.TXT", "fora");
  tree.write_file("A.TXT", "");
  // LOOP points back at the folder itself and would loop forever if followed; OUT leads outside
  // the tree.
  ASSERT_EQ(symlink(".", (tree / "LOOP").c_str()), 0);
  ASSERT_EQ(symlink(outside.path().c_str(), (tree / "OUT").c_str()), 0);
  RunResult run = run_nibfold(tree.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(walk_lines(run.output),
            (std::vector<std::string>{"Partindo de __(" + tree.path() + ").",
                                      tree.path() + "\\A.TXT - a.txt. _-OK  " + kNul}));
  EXPECT_TRUE(outside.exists("FORA.TXT"));
}

TEST(Nibfold, AnUnreadableCurrentFolderEndsTheRunWithItsMessage) {
  TempTree tree;
  tree.make_folder("gone");
  const std::string folder = tree / "gone", program = nibfold_program();
  // In the child, the program is started only after it has entered the folder and that folder has
  // been removed, so it runs in a current folder that no longer exists.
  auto child = ChildProcess::start_function([&] {
    if (chdir(folder.c_str()) == 0 && rmdir(folder.c_str()) == 0)
      exec_program(program);
  });
  EXPECT_EQ(child->finish(), 0);
  // Reading the deleted folder fails; the program shows "Lendo pasta atual" and still exits with
  // 0.
  EXPECT_EQ(child->output(), "  \nLendo pasta atual \n");
}

}  // namespace
