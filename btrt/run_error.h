// Run-time errors: every failure of a file, the disk or the printer becomes one
// of these, carrying the classic error number that the error screen shows and
// the manual lists under "Error Codes".
#pragma once

#include <stdexcept>
#include <string>

namespace btrt {

// The error numbers this package uses (the manual's "Error Codes" table).
namespace err {
constexpr int illegal_function_call = 5;
constexpr int overflow = 6;
constexpr int out_of_memory = 7;
constexpr int device_timeout = 24;
constexpr int device_fault = 25;
constexpr int bad_file_number = 52;
constexpr int file_not_found = 53;
constexpr int bad_file_mode = 54;
constexpr int device_io_error = 57;
constexpr int file_already_exists = 58;
constexpr int disk_full = 61;
constexpr int input_past_end = 62;
constexpr int bad_record_number = 63;
constexpr int bad_file_name = 64;
constexpr int too_many_files = 67;
constexpr int device_unavailable = 68;
constexpr int permission_denied = 70;
constexpr int disk_not_ready = 71;
constexpr int path_file_access_error = 75;
constexpr int path_not_found = 76;
}  // namespace err

class RunError : public std::runtime_error {
 public:
  RunError(int number, const std::string& context)
      : std::runtime_error(context), number_(number) {}
  int number() const noexcept { return number_; }

 private:
  int number_;
};

// Maps an operating-system errno to the error number shown to the user.
int error_number_for_errno(int os_error) noexcept;

// Throws a RunError for os_error, with "what: path: reason" as its context.
[[noreturn]] void throw_os_error(int os_error, const std::string& what, const std::string& path);

}  // namespace btrt
