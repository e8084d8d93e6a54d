// The settings every company starts with for its printer, colours and data
// files, written into the settings files that the demo and `pay init` make.
#pragma once

#include <string_view>

namespace bt::pay {

// Holds one block of TOML text in three tables, kept as a raw string so that quotes and line
// breaks stand exactly as written. The # remarks inside are TOML comments and part of the text,
// not C++ comments, so they travel with it wherever it is copied. A closing parenthesis directly
// followed by a double quote would end the literal early, so no remark or value may contain that
// pair. The text ends in a line break inside [files]: a bare key appended after it would belong to
// that table, while a new [table] header can follow directly.
inline constexpr std::string_view standard_device_settings = R"([printer]
width = 1              # 1: 80-column printer, 2: wide printer, 3: 80 columns in condensed print
condensed_code = 15    # character sent to the printer before a wide report
normal_code = 18       # character sent after it
device = "file"        # "file": a text file per print job, "pdf": a PDF file, "command": sent to command
folder = "print"       # folder of the print files, inside the company directory
# command = ["lp"]     # with device = "command": the program and its arguments

[colours]
box_colour = 11             # frames of boxes
box_fill_colour = 1         # inside of boxes that are cleared
text_colour = 14            # labels, titles and screen identifiers
value_colour = 15           # values on entry screens
alert_colour = 12           # error and warning texts
message_colour = 15         # message boxes
prompt_colour = 10          # questions and prompts of the reports
highlight_colour = 15       # highlighted letters and keys
notice_colour = 13          # one-line notices
screen_foreground = 7       # normal text (0-15)
screen_background = 1       # normal background (0-7)
alt_input_background = 3    # background of input fields when alt_colours = 1 (0-7)
report_colour = 7           # reports shown on the screen
bright_colour = 15          # input fields when alt_colours = 1, highlighted report lines (0-15)
alt_colours = 0             # 1: input fields in bright_colour on alt_input_background

[files]
employee = "EMPLOYEE.DAT"   # employee file, in the company directory
payroll = "PAYROLL.DAT"     # payroll file (one record per paycheck)
company = "COMPANY.DAT"     # company setup file (last check number and date)
deposit = "DEPOSIT.DAT"     # tax deposit file
)";

}  // namespace bt::pay
