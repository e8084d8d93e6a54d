// A real full disk, a read-only disk and a missing print folder: a small
// tmpfs is mounted for each test (as root; otherwise the test is skipped),
// a company copied onto it, the disk filled or made read-only, and then a
// BTCP save, a BTCK check run, a printed list and an employee import must
// show their error number (or the import its message) and leave every file
// as a clean run leaves it before or after, with nothing half written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "checks/btck.h"
#include "compute/btcp.h"
#include "fault_util.h"
#include "management/btmg.h"
#include "pay/cli.h"
#include "shared/company_lock.h"
#include "pay/demo.h"
#include "shared/company_record.h"
#include "shared/deposit_record.h"

namespace bt::test {
namespace {

namespace fs = std::filesystem;

// A tmpfs of a few hundred kilobytes on a directory of its own, unmounted
// and removed however the test ends.
class SmallDisk {
 public:
  explicit SmallDisk(int kilobytes) {
    std::string tmpl = (fs::temp_directory_path() / "bt-disk-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      why_ = std::string("mkdtemp: ") + std::strerror(errno);
      return;
    }
    path_ = tmpl;
    const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0700";
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0)
      why_ = std::string("mount -t tmpfs: ") + std::strerror(errno);
    else
      mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) ::rmdir(path_.c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::string& path() const { return path_; }

  // Writes a filler file until no byte more fits.
  void fill() {
    int fd = ::open((path_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    std::vector<char> chunk(4096, 'x');
    for (std::size_t n = chunk.size(); n > 0;) {
      if (::write(fd, chunk.data(), n) < 0) {
        ASSERT_EQ(errno, ENOSPC);
        n /= 2;
      }
    }
    ::close(fd);
  }
  bool remount_read_only() {
    return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string path_;
  std::string why_;
  bool mounted_ = false;
};

const RecordSizes program_files = {{"EMPLOYEE.DAT", E::size},
                                   {"PAYROLL.DAT", P::size},
                                   {"COMPANY.DAT", CompanyHead::record_length}};
const RecordSizes chore_files = {{"EMPLOYEE.DAT", E::size},
                                 {"PAYROLL.DAT", P::size},
                                 {"COMPANY.DAT", CompanyHead::record_length},
                                 {"DEPOSIT.DAT", DepositRecord::size}};

// 19 paychecks of 213 bytes end 49 bytes short of a 4096-byte page, so the
// next one needs space the full disk does not have.
constexpr int padding_paychecks = 14;

struct ProgramCase {
  const char* name;
  Outcome (*program)(Context&);
  const char* keys;
};

const ProgramCase program_cases[] = {
    {"BTCP save", &btcp::run, "P{Enter}{Enter}40{Down}5{Enter}{F2}{Enter}{Esc}{Esc}"},
    {"BTCK check run", &btck::run, "8{F10}{Esc}"},
    {"BTMG printed list", &btmg::run, "A{F10}{Esc}"},
};

const char* const import_csv =
    "employee_number,last_name,first_name,pay_frequency,status,regular_rate\n"
    "1,Abbott,Ann,52,1,10.25\n"
    ",Newman,Nora,26,1,12.00\n";

Ran import_employees(const std::string& company, const std::string& csv) {
  const std::string args[] = {"pay", "import-employees", company, csv};
  const char* argv[] = {args[0].c_str(), args[1].c_str(), args[2].c_str(), args[3].c_str()};
  std::ostringstream out, err;
  Ran r;
  r.status = pay::run_command_line(
      4, argv, [](const auto&) { return 99; }, out, err);
  r.message = err.str();
  return r;
}

class SmallDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small filesystem for the test needs root";
    disk = std::make_unique<SmallDisk>(256);
    if (!disk->mounted()) GTEST_SKIP() << "no small filesystem for the test: " << disk->why();
    company = disk->path() + "/co";
  }

  // The company of the program cases in dir.
  static void make_program_company(const std::string& dir) {
    fs::create_directory(dir);
    make_company(dir, padding_paychecks);
  }
  static void make_chore_company(const std::string& dir) {
    pay::write_demo_company(dir);
    write_bytes(fs::path(dir).parent_path().string() + "/staff.csv",
                Bytes(import_csv, import_csv + std::strlen(import_csv)));
  }
  // The files of a clean run of the case on an ordinary disk.
  static DirState clean_after(const ProgramCase& c) {
    TempDir d;
    make_program_company(d.file("co"));
    Program p(d.file("co"));
    Ran r = p.run(c.program, c.keys);
    EXPECT_TRUE(r.errors.empty()) << c.name << ": the clean run failed";
    return snapshot(d.file("co"));
  }

  std::unique_ptr<SmallDisk> disk;
  std::string company;
};

TEST_F(SmallDiskTest, ADiskFullShowsError61AndLeavesTheFilesAsTheyWere) {
  for (const ProgramCase& c : program_cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(company);
    fs::remove(disk->path() + "/filler");
    make_program_company(company);
    const DirState before = snapshot(company);
    disk->fill();
    Program p(company);
    Ran r = p.run(c.program, c.keys);
    EXPECT_EQ(r.errors, std::vector<int>{61});
    const DirState got = snapshot(company);
    const DirState after = clean_after(c);
    EXPECT_EQ(state_fault({before, after}, got, program_files), "");
    // Nothing of the job in the print folder.
    EXPECT_TRUE(fs::is_empty(company + "/print"));
    // A check run's marks, numbers and job are one: none of them stays.
    EXPECT_TRUE(got == before) << "a file changed";
  }
}

TEST_F(SmallDiskTest, AnImportOnAFullDiskFailsWithItsMessageAndChangesNothing) {
  make_chore_company(company);
  const DirState before = snapshot(company);
  disk->fill();
  Ran r = import_employees(company, disk->path() + "/staff.csv");
  EXPECT_EQ(r.status, pay::exit_failed);
  EXPECT_NE(r.message.find(company + "/EMPLOYEE.DAT.tmp: No space left on device"),
            std::string::npos)
      << r.message;
  DirState got = snapshot(company);
  got.erase(lock_file_name);  // the company lock's own file, empty
  EXPECT_EQ(state_fault({before}, got, chore_files), "");
  // With room again the same import goes through.
  fs::remove(disk->path() + "/filler");
  r = import_employees(company, disk->path() + "/staff.csv");
  EXPECT_EQ(r.status, pay::exit_ok) << r.message;
}

TEST_F(SmallDiskTest, AReadOnlyDiskShowsError70AndChangesNothing) {
  for (const ProgramCase& c : program_cases) {
    SCOPED_TRACE(c.name);
    make_program_company(company);
    ASSERT_TRUE(disk->remount_read_only()) << std::strerror(errno);
    const DirState before = snapshot(company);
    Program p(company);
    Ran r = p.run(c.program, c.keys);
    EXPECT_EQ(r.errors, std::vector<int>{70});
    EXPECT_TRUE(snapshot(company) == before);
    // A fresh disk for the next case.
    disk = std::make_unique<SmallDisk>(256);
    ASSERT_TRUE(disk->mounted()) << disk->why();
    company = disk->path() + "/co";
  }
}

TEST_F(SmallDiskTest, AnImportOnAReadOnlyDiskFailsWithItsMessage) {
  make_chore_company(company);
  ASSERT_TRUE(disk->remount_read_only()) << std::strerror(errno);
  const DirState before = snapshot(company);
  Ran r = import_employees(company, disk->path() + "/staff.csv");
  EXPECT_EQ(r.status, pay::exit_failed) << r.message;
  EXPECT_NE(r.message.find("Read-only file system"), std::string::npos) << r.message;
  EXPECT_TRUE(snapshot(company) == before);
}

// The largest file this process may write, for as long as it lives; the
// signal a write past it raises is ignored, so the write fails with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool set() const { return set_; }

 private:
  rlimit old_{};
  void (*old_signal_)(int) = SIG_DFL;
  bool set_ = false;
};

// Needs no mount: a file that may not grow past 4096 bytes takes 49 bytes
// of the 20th paycheck and refuses the rest, as a full disk does.
TEST(FileSizeLimit, APaycheckThatDoesNotFitIsNotLeftHalfWritten) {
  TempDir d;
  make_company(d.path(), padding_paychecks);
  const DirState before = snapshot(d.path());
  Program p(d.path());
  Ran r;
  {
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.set()) << std::strerror(errno);
    r = p.run(program_cases[0].program, program_cases[0].keys);
  }
  EXPECT_EQ(r.errors, std::vector<int>{61});  // EFBIG counts as a full disk
  EXPECT_TRUE(snapshot(d.path()) == before) << bytes_of(d.file("PAYROLL.DAT")).size();
}

// Needs no mount: the print folder of the settings is simply not there.
TEST(MissingPrintFolder, APrintJobShowsError53AndCreatesNothing) {
  for (const ProgramCase& c : program_cases) {
    if (c.program == &btcp::run) continue;  // the save prints nothing
    SCOPED_TRACE(c.name);
    TempDir d;
    make_company(d.path());
    fs::remove(d.file("print"));
    const DirState before = snapshot(d.path());
    Program p(d.path());
    Ran r = p.run(c.program, c.keys);
    EXPECT_EQ(r.errors, std::vector<int>{53});
    EXPECT_FALSE(fs::exists(d.file("print")));
    if (c.program == &btmg::run) {
      EXPECT_TRUE(snapshot(d.path()) == before);
    }
  }
}

}  // namespace
}  // namespace bt::test
