// PAY: starts a run of the package on a company (settings, lock, shared
// block), shows the main menu and hands over to the program chosen; it is
// started again, with the block kept, whenever a program hands control back.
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
#include "pay/calc.h"
#include "pay/company_lock.h"
#include "pay/demo.h"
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
constexpr int exit_bad_settings = 2;
constexpr int exit_in_use = 3;

void usage(std::ostream& out) {
  out << "Usage: pay [--company DIR]\n"
         "       pay demo DIR\n"
         "       pay calc < LINES\n"
         "\n"
         "Shows the BRISKTALLY main menu for the company in DIR: the directory\n"
         "given, else $"
      << company_env
      << ", else the current directory. The\n"
         "company's settings are DIR/company.toml.\n"
         "\n"
         "  --company DIR   the company directory\n"
         "  demo DIR        write a demo company into the new directory DIR\n"
         "  calc            the paycheck calculator: JSON lines in, answers out\n"
         "  --help          show this text\n";
}

struct Args {
  enum class Action { run, demo, help } action = Action::run;
  std::optional<std::string> company;
  std::string demo_dir;
};

std::optional<Args> parse_args(int argc, char** argv) {
  Args a;
  if (argc == 3 && std::string(argv[1]) == "demo") {
    a.action = Args::Action::demo;
    a.demo_dir = argv[2];
    return a;
  }
  for (int i = 1; i < argc; ++i) {
    std::string s = argv[i];
    if (s == "--help" || s == "-h") {
      a.action = Args::Action::help;
    } else if (s == "--company" && i + 1 < argc && !a.company) {
      a.company = argv[++i];
    } else if (s.starts_with("--company=") && !a.company) {
      a.company = s.substr(10);
    } else {
      return std::nullopt;
    }
  }
  if (a.company && a.company->empty()) return std::nullopt;
  return a;
}

int write_demo(const std::string& dir) {
  try {
    pay::write_demo_company(dir);
  } catch (const std::exception& e) {
    std::cerr << "pay: " << e.what() << "\n";
    return 1;
  }
  std::cout << "The demo company is in " << dir << ". Start it with: pay --company " << dir << "\n";
  return 0;
}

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

int run(const Args& args, const char* argv0) {
  SharedBlock block;
  pay::CompanyLock lock;
  std::string block_path;

  std::optional<SharedBlock> back = args.company ? std::nullopt : handed_back_block();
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
      std::string dir = args.company ? *args.company : "";
      if (dir.empty()) {
        const char* env = std::getenv(company_env);
        dir = env && *env ? env : ".";
      }
      try {
        block = pay::load_settings(dir);
      } catch (const pay::SettingsError& e) {
        std::cerr << "pay: " << e.what() << "\n";
        if (!std::filesystem::exists(std::filesystem::path(dir) / pay::settings_file_name))
          std::cerr << "pay: a demo company to try the package is written by: pay demo DIR\n";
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

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "calc") return bt::pay::calc_main(argc, argv);
  auto args = parse_args(argc, argv);
  if (!args) {
    usage(std::cerr);
    return exit_bad_settings;
  }
  switch (args->action) {
    case Args::Action::help:
      usage(std::cout);
      return 0;
    case Args::Action::demo:
      return write_demo(args->demo_dir);
    case Args::Action::run:
      break;
  }
  return run(*args, argv[0]);
}
