// The utility routines: dates, names, texts, rounding, pay-frequency words,
// state codes, number texts and the file search and delete services.
#pragma once

#include <string>
#include <string_view>

namespace btrt {

// Dates. A payroll date is "MM-DD-YYYY". date_text gives "MM/DD/YYYY";
// a text that is not a date comes back as it stands.
std::string date_text(std::string_view date);
// "01-15-1991" -> "910115"; "000000" when the text is not a date.
std::string date_to_yymmdd(std::string_view date);
// "910115" -> "01/15/91"; blank (8 blanks) when the value is 0 or not a date.
std::string yymmdd_date_text(std::string_view yymmdd);
// "01-15-1991" -> "January 15, 1991".
std::string long_date_text(std::string_view date);
// Accepts "1/5/91", "01-05-1991", "010591", "01051991" and gives "01-05-1991";
// empty when the text is not a valid calendar date. Two-digit years are 19YY.
std::string normalise_date(std::string_view typed);
bool valid_date(std::string_view date);  // "MM-DD-YYYY" and a real calendar day

// "John", "Q", "Public" -> "John Q. Public" (trailing blanks dropped; no
// initial, no period).
std::string full_name(std::string_view first, std::string_view initial, std::string_view last);
// The same into out, which keeps its room from name to name.
void full_name(std::string_view first, std::string_view initial, std::string_view last,
               std::string& out);

// Text centred in width (80 or 130) columns: blanks in front, none behind.
std::string centre_text(std::string_view text, int width);
// Length without trailing blanks and zero bytes.
int trimmed_length(std::string_view text);
std::string trim_right(std::string_view text);
// The same without a copy.
std::string_view trimmed_right(std::string_view text);
// Position (1-based) of the first character with code ch from start, 0 when none.
int cut(std::string_view text, int start, unsigned char ch);
std::string upper_case(std::string_view text);

// Rounding of money: half a cent (half a dollar) goes away from zero. The
// amount is taken as the decimal value it prints as, so 2.675 stored in
// single precision rounds to 2.68.
double round_cents(double amount);
double round_dollars(double amount);

// "Weekly", "Bi-Weekly", "Semi-Monthly", "Monthly", "Quarterly",
// "Semi-Annually", "Annually", "Daily"; any other count is "Weekly".
std::string pay_frequency_text(int periods_per_year);

// Upper-cases code; answers "ER" when it is not a state code (the 50 states,
// DC, PR, VI, GU).
std::string state_code_check(std::string_view code);

// A value as a field shows it: shortest text that reads back as the same
// single, without exponent or leading blank ("40", "12.5", "0").
std::string value_display_text(double value);
// The standard number-to-text form: a leading blank for a value that is not
// negative (" 53", "-2", " 1003", " 12.5").
std::string number_text(double value);
// Numeric value of a text the classic way: leading blanks skipped, digits,
// sign and one point read until the first other character; 0 when none.
double text_value(std::string_view text);

// File search: 0 when the file exists; file delete: 0 on success.
int file_search(std::string_view name);
int file_delete(std::string_view name);

// Threads a job may hand its pieces to beside its own: one fewer than the
// processors the process may run on, at most most, none on one processor.
unsigned helper_threads(unsigned most);

}  // namespace btrt
