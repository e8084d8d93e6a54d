// PAY's run: the company is taken (settings, lock, block file) before the
// main menu is drawn, and every way out removes the block file unless a
// program was started to carry the run on.
#include "pay/pay_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "btrt/file.h"
#include "btrt/run_error.h"
#include "pay/cli.h"
#include "pay/pay_menu.h"
#include "pay/settings.h"
#include "shared/block_store.h"
#include "shared/company_lock.h"
#include "shared/company_record.h"
#include "shared/deposit_record.h"
#include "shared/employee_record.h"
#include "shared/payroll_record.h"
#include "shared/start_mend.h"

namespace bt::pay {
namespace {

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

}  // namespace

int run_pay(const std::optional<std::string>& company, const PayDevices& devices) {
  std::ostream& err = devices.err;
  SharedBlock block;
  CompanyLock lock;
  std::string block_path;

  std::optional<SharedBlock> back = company ? std::nullopt : handed_back_block();
  try {
    if (back) {
      block = std::move(*back);
      block_path = std::getenv(block_env);
      lock = CompanyLock::inherited(block.company_dir);
      if (!lock.held()) {
        lock = CompanyLock::take(block.company_dir);
        ::setenv(lock_env, std::to_string(lock.fd()).c_str(), 1);
      }
      remove_stale_temporaries(block.company_dir, company_file_names(block));
    } else {
      forget_inherited_run();
      std::string dir = company ? *company : "";
      if (dir.empty()) {
        const char* env = std::getenv(company_env);
        dir = env && *env ? env : ".";
      }
      try {
        block = load_settings(dir, devices.now);
      } catch (const SettingsError& e) {
        err << "pay: " << e.what() << "\n";
        if (!std::filesystem::exists(std::filesystem::path(dir) / settings_file_name))
          err << "pay: a new company is set up by: pay init DIR; a demo company to try "
                 "the package by: pay demo DIR\n";
        return exit_usage;
      }
      lock = CompanyLock::take(block.company_dir);
      block_path = block.company_dir + "/" + block_file_name;
      // Holding the lock, any block file or temporary found here is left
      // from a run that did not end.
      remove_stale_temporaries(block.company_dir, company_file_names(block));
      remove_block_file(block_path);
      save_block(block, block_path);
      ::setenv(block_env, block_path.c_str(), 1);
      ::setenv(lock_env, std::to_string(lock.fd()).c_str(), 1);
    }
  } catch (const CompanyInUse& e) {
    err << "pay: " << e.what() << "\n";
    return exit_company_in_use;
  } catch (const btrt::RunError& e) {
    err << "pay: " << e.what() << "\n";
    if (!back) remove_block_file(block_path);
    return exit_failed;
  }

  try {
    if (::chdir(block.company_dir.c_str()) != 0)
      btrt::throw_os_error(errno, "change to the company directory", block.company_dir);
    create_missing_files(block);
    // Holding the company: no program of this run may see a pay run that
    // an earlier one left half done. A check run is left to the program
    // started next (Write Checks says on its menu what it mended), as the
    // menu itself reads no paycheck.
    for (const std::string& line :
         mend_interrupted_runs(block.payroll_file_name, block.company_file_name, false))
      err << "pay: " << line << "\n";
  } catch (const btrt::RunError& e) {
    err << "pay: " << e.what() << "\n";
    remove_block_file(block_path);
    return exit_failed;
  }

  Outcome outcome;
  try {
    auto terminal = devices.terminal();
    btrt::Ui ui(*terminal, block.colours);
    Context ctx{block, ui, devices.exe_dir};
    ctx.now = devices.now;
    ctx.program = "PAY";
    outcome = run_pay_menu(ctx);
    terminal->suspend();
  } catch (const std::exception& e) {
    err << "pay: " << e.what() << "\n";
    remove_block_file(block_path);
    return exit_failed;
  }
  if (outcome.kind == Outcome::Kind::end) {
    remove_block_file(block_path);
    return exit_ok;
  }
  // The lock stays with the program started; it returns only when that
  // program could not be started.
  int status = devices.carry_out(outcome, block);
  remove_block_file(block_path);
  return status;
}

}  // namespace bt::pay
