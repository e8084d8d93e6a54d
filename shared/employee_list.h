// The employee list that pick lists and summaries show: one entry per live
// employee, in alphabetical order of last name, then first name.
#pragma once

#include <vector>

#include "btrt/screen.h"
#include "shared/employee_record.h"

namespace bt {

// Entries of every record that is neither empty nor deleted: the name as
// "Last, First I" in characters 1-35, the record number from 36 (36-39 up to 9999).
std::vector<btrt::PickEntry> build_employee_list(EmployeeFile& file);

}  // namespace bt
