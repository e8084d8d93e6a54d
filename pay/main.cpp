// PAY: starts a run of the package on a company (settings, lock, shared
// block), shows the main menu and hands over to the program chosen; it is
// started again, with the block kept, whenever a program hands control back.
// The command line and the company chores are in cli.cpp.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "btrt/file.h"
#include "btrt/ncurses_terminal.h"
#include "btrt/run_error.h"
#include "pay/cli.h"
#include "pay/company_lock.h"
#include "pay/pay_menu.h"
#include "pay/settings.h"
#include "shared/block_store.h"
#include "shared/company_record.h"
#include "shared/deposit_record.h"
#include "shared/employee_record.h"
#include "shared/main/program_main.h"
#include "shared/payroll_record.h"

namespace {

using namespace bt;

constexpr const char* block_file_name = ".pay-block";

// Exit statuses besides 0 and 1.
constexpr int exit_bad_settings = pay::exit_usage;
constexpr int exit_in_use = pay::exit_company_in_use;

// The block a program left when it handed control back to PAY.
std::optional<SharedBlock> handed_back_block() {
  const char* path = std::getenv(block_env);
  if (!path || !*path) return std::nullopt;
  auto block = load_block(path);
  if (!block || block->start_token != token_menu_system || block->company_dir.empty())
    return std::nullopt;
  return block;
}

// A fresh run keeps nothing of an earlier one.
void forget_inherited_run() {
  if (const char* fd = std::getenv(lock_env)) {
    int n = std::atoi(fd);
    if (n > 2) ::close(n);
  }
  ::unsetenv(lock_env);
  ::unsetenv(block_env);
}

// The programs open the data files by their plain names and expect them to
// be there; a company starts with empty ones.
void create_missing_files(const SharedBlock& b) {
  EmployeeFile::open(b.employee_file_name).close();
  PayrollFile::open(b.payroll_file_name).close();
  DepositFile::open(b.deposit_file_name).close();
  btrt::File::open(b.company_file_name, btrt::File::Mode::create).close();
  if (b.printer_device == "file" || b.printer_device == "pdf") {
    std::error_code ec;
    if (!std::filesystem::is_directory(b.printer_target, ec)) {
      std::filesystem::create_directories(b.printer_target, ec);
      if (ec) btrt::throw_os_error(ec.value(), "create the print folder", b.printer_target);
      std::filesystem::permissions(b.printer_target, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, ec);
    }
  }
}

void remove_block_file(const std::string& path) {
  if (!path.empty()) ::unlink(path.c_str());
}

int run(const std::optional<std::string>& company, const char* argv0) {
  SharedBlock block;
  pay::CompanyLock lock;
  std::string block_path;

  std::optional<SharedBlock> back = company ? std::nullopt : handed_back_block();
  try {
    if (back) {
      block = std::move(*back);
      block_path = std::getenv(block_env);
      if (const char* fd = std::getenv(lock_env))
        lock = pay::CompanyLock::adopt(std::atoi(fd), block.company_dir);
      if (!lock.held()) {
        lock = pay::CompanyLock::take(block.company_dir);
        ::setenv(lock_env, std::to_string(lock.fd()).c_str(), 1);
      }
    } else {
      forget_inherited_run();
      std::string dir = company ? *company : "";
      if (dir.empty()) {
        const char* env = std::getenv(company_env);
        dir = env && *env ? env : ".";
      }
      try {
        block = pay::load_settings(dir);
      } catch (const pay::SettingsError& e) {
        std::cerr << "pay: " << e.what() << "\n";
        if (!std::filesystem::exists(std::filesystem::path(dir) / pay::settings_file_name))
          std::cerr << "pay: a new company is set up by: pay init DIR; a demo company to try "
                       "the package by: pay demo DIR\n";
        return exit_bad_settings;
      }
      lock = pay::CompanyLock::take(block.company_dir);
      block_path = block.company_dir + "/" + block_file_name;
      // Holding the lock, any block file found here is left from a run
      // that did not end.
      remove_block_file(block_path);
      save_block(block, block_path);
      ::setenv(block_env, block_path.c_str(), 1);
      ::setenv(lock_env, std::to_string(lock.fd()).c_str(), 1);
    }
  } catch (const pay::CompanyInUse& e) {
    std::cerr << "pay: " << e.what() << "\n";
    return exit_in_use;
  } catch (const btrt::RunError& e) {
    std::cerr << "pay: " << e.what() << "\n";
    if (!back) remove_block_file(block_path);
    return 1;
  }

  try {
    if (::chdir(block.company_dir.c_str()) != 0)
      btrt::throw_os_error(errno, "change to the company directory", block.company_dir);
    create_missing_files(block);
  } catch (const btrt::RunError& e) {
    std::cerr << "pay: " << e.what() << "\n";
    remove_block_file(block_path);
    return 1;
  }

  const std::string exe_dir = running_exe_dir(argv0);
  Outcome outcome;
  try {
    auto terminal = btrt::make_ncurses_terminal();
    btrt::Ui ui(*terminal, block.colours);
    Context ctx{block, ui, exe_dir};
    outcome = pay::run_pay_menu(ctx);
    terminal->suspend();
  } catch (const std::exception& e) {
    std::cerr << "pay: " << e.what() << "\n";
    remove_block_file(block_path);
    return 1;
  }
  if (outcome.kind == Outcome::Kind::end) {
    remove_block_file(block_path);
    return 0;
  }
  // Returns only when the program could not be started.
  int status = carry_out(outcome, block, exe_dir);
  remove_block_file(block_path);
  return status;
}

}  // namespace

// The command line decides; the main menu is one of its answers.
int main(int argc, char** argv) {
  const char* argv0 = argv[0];
  return bt::pay::run_command_line(
      argc, argv,
      [argv0](const std::optional<std::string>& company) { return run(company, argv0); }, std::cout,
      std::cerr);
}
