// Help, message boxes and starting programs and documents: what the Windows calls receive
// and what is left in the caller's fields.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "bytes.h"
#include "library.h"
#include "messages.h"
#include "win32_message_box.h"
#include "win32_shell.h"

namespace {

// Cuts or fills the text to exactly width bytes with fill, and adds no terminator.
std::string padded(const std::string& s, size_t width, char fill = ' ') {
  std::string f = s;
  f.resize(width, fill);
  return f;
}

// ---------------------------------------------------------------------------------------
class KitbagHelp : public testing::Test {
 protected:
  // The fixture records shell calls, which are read back through win32_test_win_help_calls, and
  // stops recording in TearDown.
  void SetUp() override { win32_test_shell_record(true); }
  void TearDown() override { win32_test_shell_stop(); }
  // The window bytes are read big-endian, so WinHelp receives the handle 0x00010203.
  unsigned char window[4] = {0x00, 0x01, 0x02, 0x03};
  // The help file name ends at its NUL, and the 'x' filler up to 60 bytes is ignored.
  std::string help_file = padded(std::string("AJUDA.HLP") + '\0', 60, 'x');
};

TEST_F(KitbagHelp, KeywordLosesItsTrailingSpaces) {
  std::string keyword = padded("CLIENT", 32);
  ChamaHelp(window, help_file.data(), keyword.data());
  auto calls = win32_test_win_help_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].window, reinterpret_cast<HWND>(0x00010203));
  EXPECT_EQ(calls[0].help_file, "AJUDA.HLP");
  EXPECT_EQ(calls[0].command, HELP_KEY);
  EXPECT_EQ(calls[0].keyword, "CLIENT");
  // Trimming does not touch the caller's keyword field.
  EXPECT_EQ(keyword, padded("CLIENT", 32));
}

TEST_F(KitbagHelp, FullKeywordPassedWholeAndNothingAfterIt) {
  // The keyword field is 32 bytes, and nothing after it may be read.
  std::string keyword = std::string(32, 'K') + "beyond";
  ChamaHelp(window, help_file.data(), keyword.data());
  EXPECT_EQ(win32_test_win_help_calls().at(0).keyword, std::string(32, 'K'));
}

TEST_F(KitbagHelp, HelpFileWithoutNulIsCutAtItsField) {
  // Without a NUL the whole 60-byte field is taken and its trailing spaces removed.
  std::string file = padded("AJUDA.HLP", 60) + "beyond";
  std::string keyword = padded("", 32);
  ChamaHelp(window, file.data(), keyword.data());
  EXPECT_EQ(win32_test_win_help_calls().at(0).help_file, "AJUDA.HLP");
}

TEST_F(KitbagHelp, CloseIgnoresTheKeyword) {
  std::string keyword1 = padded("ONE", 32), keyword2 = std::string(32, 'Z');
  // FechaHelp sends HELP_QUIT with data 0 whatever the keyword holds.
  FechaHelp(window, help_file.data(), keyword1.data());
  FechaHelp(window, help_file.data(), keyword2.data());
  auto calls = win32_test_win_help_calls();
  ASSERT_EQ(calls.size(), 2u);
  for (const WinHelpCall& call : calls) {
    EXPECT_EQ(call.command, HELP_QUIT);
    EXPECT_EQ(call.data, 0u);
    EXPECT_EQ(call.help_file, "AJUDA.HLP");
  }
}

// ---------------------------------------------------------------------------------------
class KitbagExecute : public testing::Test {
 protected:
  void TearDown() override { win32_test_shell_stop(); }
};

TEST_F(KitbagExecute, StartsTheProgramAndLeavesNulsInTheField) {
  // The process id in the folder name keeps concurrent test processes apart.
  auto folder = std::filesystem::temp_directory_path() / ("kitbag_exec_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::string target = (folder / "started").string();
  std::string command = "touch " + target;
  std::string field = padded(command, 200);
  kitbag::return_code = 12;
  // Nothing is recorded here, so the command really runs. Executar returns kitbag::return_code
  // (12) and turns the field's trailing spaces into NULs.
  EXPECT_EQ(Executar(field.data()), 12);
  EXPECT_EQ(field, command + std::string(200 - command.size(), '\0'));
  bool started = false;
  // The started program may finish after Executar returns, so the target is polled up to 100
  // times, 50 ms apart.
  for (int i = 0; i < 100 && !started; ++i) {
    started = std::filesystem::exists(target);
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(started);
  std::filesystem::remove_all(folder);
  kitbag::return_code = 0;
}

TEST_F(KitbagExecute, BlankCommandBecomesNulsAndAnEmptyCommand) {
  win32_test_shell_record(true);
  std::string field(200, ' ');
  Executar(field.data());
  EXPECT_EQ(field, std::string(200, '\0'));
  auto calls = win32_test_win_exec_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command_line, "");
  EXPECT_EQ(calls[0].show, SW_SHOW);
}

TEST_F(KitbagExecute, FullFieldIsPassedWholeAndNothingAfterIt) {
  win32_test_shell_record(true);
  // The field's last byte is not blank, so all 200 bytes form the command and the bytes after them
  // are ignored.
  std::string field = std::string(199, 'p') + "q" + "beyond";
  Executar(field.data());
  EXPECT_EQ(win32_test_win_exec_calls().at(0).command_line, std::string(199, 'p') + "q");
}

// ---------------------------------------------------------------------------------------
MessageBoxRecord make_box(const std::string& title, const std::string& message,
                          const char* styles = "00000000000000000000") {
  MessageBoxRecord r;
  std::memset(&r, '?', sizeof r);
  // The window is given as nine decimal digits, so 000004660 reaches MessageBox as handle 4660.
  std::memcpy(r.window, "000004660", 9);
  std::memcpy(r.title, padded(title, 80).data(), 80);
  std::memcpy(r.message, padded(message, 80).data(), 80);
  std::memcpy(r.style, styles, 20);
  return r;
}

class KitbagMessageBox : public testing::Test {
 protected:
  void TearDown() override { win32_test_message_box_stop(); }
};

struct CaptionCase {
  std::string title;
  std::string caption;
};

class KitbagCaption : public testing::TestWithParam<CaptionCase> {
 protected:
  void TearDown() override { win32_test_message_box_stop(); }
};

TEST_P(KitbagCaption, EndsBeforeTheFirstDoubleSpace) {
  // Scripts the answers that the recorded boxes give, in order.
  win32_test_message_box_script({1});
  MessageBoxRecord record = make_box(GetParam().title, "Texto");
  MsgBox(&record);
  // The 80-byte title is cut at its first pair of spaces, so a leading pair gives an empty
  // caption. A title with no double space keeps all 80 bytes, even with one trailing space.
  EXPECT_EQ(win32_test_message_box_calls().at(0).caption, GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KitbagCaption,
    testing::Values(CaptionCase{"Aviso", "Aviso"},
                    CaptionCase{"Cadastro de clientes", "Cadastro de clientes"},
                    CaptionCase{"Primeira  Segunda", "Primeira"},
                    CaptionCase{"  Recuado", ""},
                    CaptionCase{std::string(40, 'T') + " " + std::string(39, 'U'),
                                std::string(40, 'T') + " " + std::string(39, 'U')},
                    CaptionCase{std::string(79, 'T') + " ", std::string(79, 'T') + " "}));

TEST_F(KitbagMessageBox, StylesAreAddedAndTheAnswerStored) {
  win32_test_message_box_script({6});
  // The numbers in the style field are added, so the 4 and the 32 in it give type 36.
  MessageBoxRecord record = make_box("Pergunta", "Confirma?", "00004000320000000000");
  kitbag::return_code = 21;
  // MsgBox returns kitbag::return_code (21) unchanged and stores the box's answer 6 as five
  // digits.
  EXPECT_EQ(MsgBox(&record), 21);
  kitbag::return_code = 0;
  auto calls = win32_test_message_box_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].type, 36u);
  EXPECT_EQ(calls[0].text, "Confirma?");
  EXPECT_EQ(calls[0].window, reinterpret_cast<HWND>(4660));
  EXPECT_EQ(std::string(record.answer, 5), "00006");
}

TEST_F(KitbagMessageBox, BlankMessageAndFailedBox) {
  win32_test_message_box_script({});  // the box fails: 0
  // 78 spaces and two NULs are trimmed to an empty text.
  MessageBoxRecord record = make_box("T", std::string(78, ' ') + std::string(2, '\0'));
  MsgBox(&record);
  EXPECT_EQ(win32_test_message_box_calls().at(0).text, "");
  EXPECT_EQ(std::string(record.answer, 5), "00000");
}

TEST_F(KitbagMessageBox, NegativeAnswerStoredAsItsMagnitude) {
  // A negative answer keeps only its magnitude, so -7 is stored as 00007.
  win32_test_message_box_script({-7});
  MessageBoxRecord record = make_box("T", "M");
  MsgBox(&record);
  EXPECT_EQ(std::string(record.answer, 5), "00007");
}

TEST_F(KitbagMessageBox, BigBoxShowsTheTextAtTheRecordsAddress) {
  win32_test_message_box_script({1});
  std::string long_text;
  for (int i = 0; i < 40; ++i) long_text += "Linha " + std::to_string(i) + " da mensagem longa. ";
  // BigMsgBox ignores the message field and shows the text at message_address, so text far longer
  // than 80 bytes appears whole. The style digit 1 gives type 1.
  MessageBoxRecord record = make_box("Longa", "ignored message field", "00000000000000000001");
  bytes::put_pointer(record.message_address, long_text.c_str());
  BigMsgBox(&record);
  auto calls = win32_test_message_box_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, long_text);
  EXPECT_EQ(calls[0].caption, "Longa");
  EXPECT_EQ(calls[0].type, 1u);
  EXPECT_EQ(std::string(record.answer, 5), "00001");
}

// ---------------------------------------------------------------------------------------
DocumentRecord make_document(const std::string& verb, const std::string& file) {
  DocumentRecord r;
  // Here the window is a native 32-bit value, not the decimal digits of MessageBoxRecord.
  bytes::put_native<uint32_t>(r.window, 0x1234);
  std::memcpy(r.verb, padded(verb, 10).data(), 10);
  std::memcpy(r.file, padded(file, 200).data(), 200);
  return r;
}

class KitbagOpenDocument : public testing::Test {
 protected:
  void SetUp() override { win32_test_shell_record(true); }
  void TearDown() override { win32_test_shell_stop(); }
};

TEST_F(KitbagOpenDocument, BlankFileDoesNothing) {
  // With a blank file name Carregar makes no shell call and leaves every byte of the record as it
  // was.
  DocumentRecord record = make_document("", ""), before = record;
  Carregar(&record);
  EXPECT_TRUE(win32_test_shell_execute_calls().empty());
  EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
}

TEST_F(KitbagOpenDocument, BlankVerbOpensAndFieldsEndInNuls) {
  // A blank verb becomes "open". Both fields have their trailing blanks turned into NULs, and
  // parameters and directory go as null pointers with SW_SHOWNORMAL.
  DocumentRecord record = make_document("", "/home/ana/relatorio.pdf");
  Carregar(&record);
  auto calls = win32_test_shell_execute_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].verb, "open");
  EXPECT_EQ(calls[0].file, "/home/ana/relatorio.pdf");
  EXPECT_EQ(calls[0].window, reinterpret_cast<HWND>(0x1234));
  EXPECT_TRUE(calls[0].parameters_null);
  EXPECT_TRUE(calls[0].directory_null);
  EXPECT_EQ(calls[0].show, static_cast<int>(SW_SHOWNORMAL));
  EXPECT_EQ(std::string(record.verb, 10), std::string("open") + std::string(6, '\0'));
  EXPECT_EQ(std::string(record.file, 200), padded("/home/ana/relatorio.pdf", 200, '\0'));
}

TEST_F(KitbagOpenDocument, FullVerbAndFileArePassedWhole) {
  // A full 10-byte verb and a full 200-byte file name are passed whole, each ending at its field's
  // boundary.
  DocumentRecord record = make_document("properties", std::string(200, 'f'));
  Carregar(&record);
  auto calls = win32_test_shell_execute_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].verb, "properties");
  EXPECT_EQ(calls[0].file, std::string(200, 'f'));
}

}  // namespace
