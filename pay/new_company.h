// What a new company directory starts with, shared by the demo and
// `pay init`: the standard file names and the checks before writing.
#pragma once

#include <string>

namespace bt::pay {

namespace standard_files {
constexpr const char* employee = "EMPLOYEE.DAT";
constexpr const char* payroll = "PAYROLL.DAT";
constexpr const char* company = "COMPANY.DAT";
constexpr const char* deposit = "DEPOSIT.DAT";
constexpr const char* print_folder = "print";
}  // namespace standard_files

// Why dir cannot take a new company ("DIR is not a directory", or the name
// of a company file already in it); empty when it can.
std::string company_dir_taken(const std::string& dir, std::string* file_found = nullptr);

// Creates dir (owner only) when it does not exist; throws RunError.
void make_company_dir(const std::string& dir);

}  // namespace bt::pay
