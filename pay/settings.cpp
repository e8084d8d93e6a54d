// Reading company.toml. Each table lists its settings with the check that
// guards it; whatever the file holds beyond them is refused, and of all the
// problems found the one nearest the top of the file is reported.
#include "pay/settings.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "btrt/file.h"
#include "btrt/run_error.h"
#include "btrt/util.h"
#include "shared/company_record.h"

namespace bt::pay {
namespace {

// In bytes, 1048576; a file of exactly this size is still read, as the check refuses only larger
// ones.
constexpr std::uintmax_t largest_settings_file = 1 << 20;
// Below 2^24 (16777216), so a float field holds every whole amount up to this limit exactly.
constexpr double largest_amount = 9999999;

// One refused setting, kept until the whole file has been looked at.
struct Problem {
  std::uint32_t line;  // 0: the file as a whole (a missing setting)
  std::string text;
};

// Checks single values and collects what is wrong with them. A check that fails records a problem
// and answers nullopt, so the caller leaves its field alone and reading goes on; load_settings
// asks ok() once at the end and calls fail_first() if needed.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  void problem(std::uint32_t line, const std::string& setting, const std::string& what) {
    problems_.push_back({line, "setting " + setting + ": " + what});
  }
  // Takes the line of the value itself; unknown keys, which have no value worth checking, are
  // reported through the other overload with the line of the key.
  void problem(const toml::node& n, const std::string& setting, const std::string& what) {
    problem(n.source().begin.line, setting, what);
  }

  // Needs at least one problem, as the result of min_element is used unchecked. Among problems on
  // the same line the one recorded first wins.
  [[noreturn]] void fail_first() const {
    auto first = std::min_element(
        problems_.begin(), problems_.end(), [](const Problem& a, const Problem& b) {
          auto key = [](const Problem& p) { return p.line == 0 ? UINT32_MAX : p.line; };
          return key(a) < key(b);
        });
    if (first->line == 0) throw SettingsError(file_ + ": " + first->text);
    throw SettingsError(file_ + " line " + std::to_string(first->line) + ": " + first->text);
  }
  bool ok() const { return problems_.empty(); }

  // A short text of printable characters; the screens and the printer show
  // single bytes, so nothing beyond plain ASCII is taken.
  std::optional<std::string> text(const toml::node& n, const std::string& setting,
                                  std::size_t max_length) {
    const auto* s = n.as_string();
    if (!s) {
      problem(n, setting, "expected a text");
      return std::nullopt;
    }
    const std::string& v = s->get();
    if (v.size() > max_length) {
      problem(n, setting,
              "expected a text of at most " + std::to_string(max_length) + " characters");
      return std::nullopt;
    }
    // Line breaks and tabs, which TOML allows in a text, fall below 32 and are refused here too.
    // An empty text passes, so callers that need content test for it themselves.
    for (unsigned char c : v) {
      if (c < 32 || c > 126) {
        problem(n, setting, "expected plain printable characters (letters, digits, punctuation)");
        return std::nullopt;
      }
    }
    return v;
  }

  // Takes a TOML integer or float, so 4 and 4.0 read alike. The bounds 0 and max are both allowed;
  // too_big is the whole message for a value above max.
  std::optional<double> number(const toml::node& n, const std::string& setting, double max,
                               const std::string& too_big) {
    double v;
    if (const auto* i = n.as_integer())
      v = static_cast<double>(i->get());
    else if (const auto* f = n.as_floating_point())
      v = f->get();
    else {
      problem(n, setting, "expected a number");
      return std::nullopt;
    }
    // Must come before the range checks: TOML can write nan, and every comparison with it is
    // false, so it would pass both of them.
    if (!std::isfinite(v)) {
      problem(n, setting, "expected a finite number");
      return std::nullopt;
    }
    if (v < 0) {
      problem(n, setting, "expected a number that is not negative");
      return std::nullopt;
    }
    if (v > max) {
      problem(n, setting, too_big);
      return std::nullopt;
    }
    return v;
  }

  // Takes only a TOML integer between lo and hi, both included; 2.0 is refused even when 2 is in
  // range.
  std::optional<std::int64_t> whole(const toml::node& n, const std::string& setting,
                                    std::int64_t lo, std::int64_t hi) {
    const auto* i = n.as_integer();
    const std::string range = "from " + std::to_string(lo) + " to " + std::to_string(hi);
    if (!i) {
      problem(n, setting, "expected a whole number " + range);
      return std::nullopt;
    }
    if (i->get() < lo || i->get() > hi) {
      problem(n, setting, "expected a whole number " + range);
      return std::nullopt;
    }
    return i->get();
  }

  // A choice among a few texts, shown as "", "1" or "2".
  std::optional<std::string> choice(const toml::node& n, const std::string& setting,
                                    const std::vector<std::string>& allowed) {
    auto v = text(n, setting, 64);
    if (v && std::find(allowed.begin(), allowed.end(), *v) != allowed.end()) return v;
    // Reported only when text() gave a value; otherwise text() has already recorded the problem
    // and a second one would be noise.
    if (v) problem(n, setting, "expected " + one_of(allowed, true));
    return std::nullopt;
  }

  // "MM-DD-YYYY" as a text, or a TOML date such as 1991-01-15.
  std::optional<std::string> date(const toml::node& n, const std::string& setting) {
    std::string v;
    if (const auto* d = n.as_date()) {
      // Ten characters and the closing zero fit. The TOML date 1991-01-15 becomes 01-15-1991, so
      // both ways of writing a date pass through the same check below.
      char buf[16];
      std::snprintf(buf, sizeof buf, "%02u-%02u-%04u", unsigned{d->get().month},
                    unsigned{d->get().day}, unsigned{d->get().year});
      v = buf;
    } else if (const auto* s = n.as_string()) {
      v = s->get();
    } else {
      problem(n, setting, "expected a date MM-DD-YYYY");
      return std::nullopt;
    }
    if (!btrt::valid_date(v)) {
      problem(n, setting, "expected a date MM-DD-YYYY");
      return std::nullopt;
    }
    return v;
  }

  // All or nothing: the first element that fails ends the reading, and no shortened list is
  // returned. An empty array is a valid answer.
  std::optional<std::vector<std::string>> texts(const toml::node& n, const std::string& setting,
                                                std::size_t max_count, std::size_t max_length) {
    const auto* a = n.as_array();
    if (!a) {
      problem(n, setting, "expected an array of texts");
      return std::nullopt;
    }
    if (a->size() > max_count) {
      problem(n, setting, "expected at most " + std::to_string(max_count) + " texts");
      return std::nullopt;
    }
    std::vector<std::string> out;
    for (const auto& e : *a) {
      auto v = text(e, setting, max_length);
      if (!v) return std::nullopt;
      out.push_back(*v);
    }
    return out;
  }

  // The last item is joined with "or", the others with commas: file, pdf, command with quotes
  // gives: one of "file", "pdf" or "command".
  static std::string one_of(const std::vector<std::string>& allowed, bool quoted) {
    std::string s = "one of ";
    for (std::size_t i = 0; i < allowed.size(); ++i) {
      if (i > 0) s += i + 1 == allowed.size() ? " or " : ", ";
      s += quoted ? "\"" + allowed[i] + "\"" : allowed[i];
    }
    return s;
  }

 private:
  std::string file_;
  std::vector<Problem> problems_;
};

using Handler = std::function<void(Reader&, const toml::node&, const std::string& setting)>;
using Table = std::map<std::string, Handler>;

// The handler keeps a reference to field, which must outlive it. A refused value leaves the field
// as it was, so defaults have to be set before the handlers run.
Handler text_into(std::string& field, std::size_t max_length) {
  return [&field, max_length](Reader& r, const toml::node& n, const std::string& s) {
    if (auto v = r.text(n, s, max_length)) field = *v;
  };
}

Handler choice_into(std::string& field, std::vector<std::string> allowed) {
  return [&field, allowed](Reader& r, const toml::node& n, const std::string& s) {
    if (auto v = r.choice(n, s, allowed)) field = *v;
  };
}

// The limit is checked on the double, before the value is narrowed to the type of the field.
template <typename T>
Handler number_into(T& field, double max, std::string too_big) {
  return [&field, max, too_big](Reader& r, const toml::node& n, const std::string& s) {
    if (auto v = r.number(n, s, max, too_big)) field = static_cast<T>(*v);
  };
}

Handler amount_into(float& field) {
  return number_into(field, largest_amount, "expected an amount of at most 9999999");
}
// Social security and Medicare rates are fractions; a 6.2 is a percent typed
// by mistake and would withhold six times the wages.
Handler fraction_into(float& field) {
  return number_into(field, 1.0, "expected a fraction such as 0.062, not a percent");
}
// The number is stored as typed, not divided by 100: 4.1 stays 4.1. Fields read by fraction_into
// hold 0.041 for the same rate, so the two must not be swapped.
Handler percent_into(float& field) {
  return number_into(field, 100.0, "expected a percent of at most 100");
}

// The cast keeps the value only if lo to hi fits the type of the field; choose the bounds with
// that in mind.
template <typename T>
Handler whole_into(T& field, std::int64_t lo, std::int64_t hi) {
  return [&field, lo, hi](Reader& r, const toml::node& n, const std::string& s) {
    if (auto v = r.whole(n, s, lo, hi)) field = static_cast<T>(*v);
  };
}

// A data file is opened by its plain name in the company directory; a name
// that leads elsewhere, or onto PAY's own files, is refused.
Handler file_name_into(std::string& field) {
  return [&field](Reader& r, const toml::node& n, const std::string& s) {
    // text() lets an empty text through, so the test below asks for emptiness first; front() and
    // back() need at least one character.
    auto v = r.text(n, s, 64);
    if (!v) return;
    bool plain = !v->empty() && v->find('/') == std::string::npos &&
                 v->find("..") == std::string::npos && v->front() != '.' && v->back() != ' ' &&
                 *v != settings_file_name;
    if (!plain) {
      r.problem(n, s, "expected a plain file name inside the company directory");
      return;
    }
    field = *v;
  };
}

// Writes all six fields, clearing those past the end of the list: two names fill the first two and
// leave four empty. The reader has already limited the list to six.
void set_names(SharedBlock& b, const std::vector<std::string>& deductions) {
  std::string* fields[] = {&b.deduction_name1, &b.deduction_name2, &b.deduction_name3,
                           &b.deduction_name4, &b.deduction_name5, &b.deduction_name6};
  for (std::size_t i = 0; i < 6; ++i) *fields[i] = i < deductions.size() ? deductions[i] : "";
}

// Type i belongs to deduction i by position. Only the first four deductions have a type field,
// hence the shorter list.
void set_types(SharedBlock& b, const std::vector<std::string>& types) {
  std::string* fields[] = {&b.deduction_type1, &b.deduction_type2, &b.deduction_type3,
                           &b.deduction_type4};
  for (std::size_t i = 0; i < 4; ++i) *fields[i] = i < types.size() ? types[i] : "";
}

// Uses the local time zone, so the date is the one on the user's calendar, in the same MM-DD-YYYY
// form the settings use.
std::string today_text(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m-%d-%Y", &tm);
  return buf;
}

// The result must not depend on the current directory, because run_pay changes into the company
// directory and goes on using paths built from it. The path is tidied as text only:
// /srv/acme/../beta/ becomes /srv/beta. The root alone keeps its slash.
std::string absolute_dir(const std::string& dir) {
  std::error_code ec;
  auto p = std::filesystem::absolute(dir.empty() ? "." : dir, ec);
  if (ec) return dir;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Every failure leaves as a SettingsError, which run_pay answers with the usage exit status; a
// RunError let through would be answered as a failed run.
std::string read_settings_text(const std::string& path) {
  const btrt::PathInfo info = btrt::path_info(path);
  if (!info.exists) throw SettingsError(path + ": file not found");
  if (!info.regular) throw SettingsError(path + ": not a file");
  // The size is looked at before reading, so a huge file named company.toml is never loaded into
  // memory.
  if (info.size > largest_settings_file)
    throw SettingsError(path + ": file too large for a settings file");
  try {
    auto bytes = btrt::read_whole_file(path);
    return std::string(bytes.begin(), bytes.end());
  } catch (const btrt::RunError& e) {
    throw SettingsError(path + ": cannot be read (" + e.what() + ")");
  }
}

// Record 4 of the company setup file, when there is one; a value that is
// not a usable check number counts as 0.
float last_check_number_of(const std::string& settings_path, const std::string& company_file) {
  // A new company has no setup file yet; that is no error and counts as no check written.
  if (!btrt::file_exists(company_file)) return 0;
  try {
    // NaN, infinity, zero and negative values all end as 0.
    float v = read_company_head(company_file).get(CompanyHead::last_check_number);
    return std::isfinite(v) && v > 0 ? v : 0.0f;
  } catch (const btrt::RunError& e) {
    // The message names both files, since the user asked for the settings but the trouble lies in
    // the setup file they point to.
    throw SettingsError(settings_path + ": company setup file " + company_file +
                        " cannot be read (" + e.what() + ")");
  }
}

}  // namespace

// Works in stages: parse the text, set defaults, let one handler per setting overwrite them, check
// what involves several settings, refuse on any problem, and only then derive the remaining fields
// of the block.
SharedBlock load_settings(const std::string& company_dir, const std::function<std::time_t()>& now) {
  const std::string dir = absolute_dir(company_dir);
  const std::string path = dir + "/" + settings_file_name;
  const std::string text = read_settings_text(path);

  toml::table doc;
  try {
    // A syntax error is thrown at once, without the Reader, as there is no document to look
    // through for further problems.
    doc = toml::parse(text, path);
  } catch (const toml::parse_error& e) {
    throw SettingsError(path + " line " + std::to_string(e.source().begin.line) + ": " +
                        std::string(e.description()));
  }

  // Defaults go in before the handlers run; a setting absent from the file keeps the value given
  // here.
  SharedBlock b;
  b.employee_file_name = "EMPLOYEE.DAT";
  b.payroll_file_name = "PAYROLL.DAT";
  b.company_file_name = "COMPANY.DAT";
  b.deposit_file_name = "DEPOSIT.DAT";
  // The federal minimum wage rose from 3.80 to 4.25 on 1 April 1991; the
  // later rate is the one for most of the year.
  b.minimum_wage = 4.25f;
  b.printer_device = "file";

  // Values held back until all settings are accepted, because they are split, joined or given a
  // fallback further down.
  std::optional<std::string> today, payroll_date;
  std::vector<std::string> deductions, types, extra_pay;
  std::string folder = "print";
  std::optional<std::vector<std::string>> command;
  std::uint32_t device_line = 0, command_line = 0;

  auto& c = b.colours;
  // Maps table name to setting name to handler. The handlers refer to b and to locals of this
  // function, so the map must not outlive the call.
  std::map<std::string, Table> tables;
  tables["company"] = {
      {"name", text_into(b.company_name, 40)},
      {"address1", text_into(b.company_address1, 40)},
      {"address2", text_into(b.company_address2, 40)},
      {"city", text_into(b.company_city, 25)},
      {"state",
       [&](Reader& r, const toml::node& n, const std::string& s) {
         auto v = r.text(n, s, 2);
         if (!v) return;
         // The answer ER marks an unknown code. The length is tested as well, since text() only
         // limits it to two; the field takes the code returned by the check, not the text typed.
         std::string code = btrt::state_code_check(*v);
         if (v->size() != 2 || code == "ER") {
           r.problem(n, s, "expected a two-letter state code such as \"NY\"");
           return;
         }
         b.company_state = code;
       }},
      {"zip", text_into(b.company_zip, 10)},
      {"federal_id", text_into(b.federal_id, 15)},
      {"state_account", text_into(b.state_account, 20)},
      {"locality_name", text_into(b.locality_name, 20)},
      {"state_option", choice_into(b.state_option, {"", "5"})},
  };
  tables["payroll"] = {
      {"pay_periods",
       [&](Reader& r, const toml::node& n, const std::string& s) {
         // Only these counts are taken, and only as integers; the largest, 365, fits the 16-bit
         // field.
         static const std::vector<std::int64_t> allowed{52, 26, 24, 12, 4, 2, 1, 365};
         const auto* i = n.as_integer();
         if (!i || std::find(allowed.begin(), allowed.end(), i->get()) == allowed.end()) {
           r.problem(n, s, "expected one of 52, 26, 24, 12, 4, 2, 1 or 365");
           return;
         }
         b.pay_periods = static_cast<std::int16_t>(i->get());
       }},
      {"overtime_factor", number_into(b.overtime_factor, 10.0, "expected a factor of at most 10")},
      {"minimum_wage",
       number_into(b.minimum_wage, 1000.0, "expected an hourly wage of at most 1000")},
      {"k401_option", choice_into(b.k401_option, {"", "0", "1"})},
      {"negative_net_option", choice_into(b.negative_net_option, {"", "0", "1"})},
      {"rounding_option", choice_into(b.rounding_option, {"", "0", "1", "2", "3"})},
      {"today",
       [&](Reader& r, const toml::node& n, const std::string& s) { today = r.date(n, s); }},
      {"payroll_date",
       [&](Reader& r, const toml::node& n, const std::string& s) { payroll_date = r.date(n, s); }},
  };
  tables["rates"] = {
      {"ss_employee_rate", fraction_into(b.ss_employee_rate)},
      {"ss_employer_rate", fraction_into(b.ss_employer_rate)},
      {"ss_wage_base", amount_into(b.ss_wage_base)},
      {"hi_employee_rate", fraction_into(b.hi_employee_rate)},
      {"hi_employer_rate", fraction_into(b.hi_employer_rate)},
      {"hi_wage_base",
       number_into(b.hi_wage_base, largest_amount, "expected an amount of at most 9999999")},
      {"ui_rate", percent_into(b.ui_rate)},
      {"ui_wage_base", amount_into(b.ui_wage_base)},
      {"sdi_employee_rate", percent_into(b.sdi_employee_rate)},
      {"sdi_wage_base", amount_into(b.sdi_wage_base)},
      {"sdi_employer_rate", percent_into(b.sdi_employer_rate)},
      {"sdi_employer_wage_base", amount_into(b.sdi_employer_wage_base)},
      {"state_rate2", percent_into(b.state_rate2)},
      {"ui_employee_wage_base", amount_into(b.ui_employee_wage_base)},
  };
  tables["names"] = {
      {"deductions",
       [&](Reader& r, const toml::node& n, const std::string& s) {
         if (auto v = r.texts(n, s, 6, 10)) deductions = *v;
       }},
      {"deduction_types",
       [&](Reader& r, const toml::node& n, const std::string& s) {
         // The limit of 64 is only a ceiling on length; the loop below decides which texts are
         // allowed.
         auto v = r.texts(n, s, 4, 64);
         if (!v) return;
         for (const auto& t : *v) {
           if (t != "" && t != "0" && t != "1") {
             r.problem(n, s,
                       "expected texts \"1\" (a fraction of gross pay) or \"\" (a fixed amount)");
             return;
           }
         }
         types = *v;
       }},
      {"extra_pay",
       [&](Reader& r, const toml::node& n, const std::string& s) {
         if (auto v = r.texts(n, s, 2, 10)) extra_pay = *v;
       }},
  };
  tables["printer"] = {
      {"width", whole_into(b.printer_width, 1, 3)},
      {"condensed_code", whole_into(b.condensed_code, 0, 255)},
      {"normal_code", whole_into(b.normal_print_code, 0, 255)},
      {"device",
       [&](Reader& r, const toml::node& n, const std::string& s) {
         // Noted before the check, so that a missing command can later be reported at the line
         // that asks for it.
         device_line = n.source().begin.line;
         if (auto v = r.choice(n, s, {"file", "pdf", "command"})) b.printer_device = *v;
       }},
      {"folder",
       [&](Reader& r, const toml::node& n, const std::string& s) {
         // An empty folder must be refused here, because folder.front() is read when the printer
         // target is built.
         auto v = r.text(n, s, 200);
         if (v && v->empty())
           r.problem(n, s, "expected a folder name");
         else if (v)
           folder = *v;
       }},
      {"command",
       [&](Reader& r, const toml::node& n, const std::string& s) {
         // Noted even when the value is then refused: it tells a command that is absent from one
         // that is present but wrong.
         command_line = n.source().begin.line;
         // The first text is the program and may not be empty; later arguments may be.
         auto v = r.texts(n, s, 64, 200);
         if (v && (v->empty() || v->front().empty()))
           r.problem(n, s, "expected the command and its arguments, such as [\"lp\"]");
         else if (v)
           command = *v;
       }},
  };
  auto fg = [](int& f) { return whole_into(f, 0, 127); };
  tables["colours"] = {
      {"box_colour", fg(c.box_colour)},
      {"box_fill_colour", fg(c.box_fill_colour)},
      {"text_colour", fg(c.text_colour)},
      {"value_colour", fg(c.value_colour)},
      {"alert_colour", fg(c.alert_colour)},
      {"message_colour", fg(c.message_colour)},
      {"prompt_colour", fg(c.prompt_colour)},
      {"highlight_colour", fg(c.highlight_colour)},
      {"notice_colour", fg(c.notice_colour)},
      {"report_colour", fg(c.report_colour)},
      // These two are always a foreground on a background of their own.
      {"screen_foreground", whole_into(c.screen_foreground, 0, 15)},
      {"bright_colour", whole_into(c.bright_colour, 0, 15)},
      {"screen_background", whole_into(c.screen_background, 0, 7)},
      {"alt_input_background", whole_into(c.alt_input_background, 0, 7)},
      {"alt_colours", whole_into(c.alt_colours, 0, 1)},
  };
  // Line of each name given under [files], keyed by full setting name such as files.payroll. A
  // name left at its default has no entry.
  std::map<std::string, std::uint32_t> file_lines;
  // Wraps the plain file name handler to note the line first, so the line is known even when the
  // name is refused.
  auto file_entry = [&](std::string& field) {
    Handler h = file_name_into(field);
    return [h, &file_lines](Reader& r, const toml::node& n, const std::string& s) {
      file_lines[s] = n.source().begin.line;
      h(r, n, s);
    };
  };
  tables["files"] = {
      {"employee", file_entry(b.employee_file_name)},
      {"payroll", file_entry(b.payroll_file_name)},
      {"company", file_entry(b.company_file_name)},
      {"deposit", file_entry(b.deposit_file_name)},
  };

  Reader r(path);
  // The table is walked in key order, not in file order, which is why the problems are sorted by
  // line at the end.
  for (const auto& [key, node] : doc) {
    const std::string name(key.str());
    auto t = tables.find(name);
    if (t == tables.end()) {
      r.problem(key.source().begin.line, name, "unknown setting");
      continue;
    }
    // Catches a plain value where a table belongs, such as company = 5.
    const auto* table = node.as_table();
    if (!table) {
      r.problem(node, name, "expected a table [" + name + "]");
      continue;
    }
    for (const auto& [k, v] : *table) {
      // The full name, such as company.zip, is what the messages show and what file_lines uses as
      // its key.
      const std::string setting = name + "." + std::string(k.str());
      auto h = t->second.find(std::string(k.str()));
      if (h == t->second.end())
        r.problem(k.source().begin.line, setting, "unknown setting");
      else
        h->second(r, v, setting);
    }
  }

  // Tests presence only; a name that is there but refused already has its own problem. With the
  // whole table absent both lines report, and company.name is the one shown.
  if (!doc["company"]["name"]) r.problem(0, "company.name", "missing");
  if (!doc["company"]["state"]) r.problem(0, "company.state", "missing");

  // Two settings naming one file would let one program's records overwrite
  // another's.
  const std::pair<const char*, std::string*> files[] = {{"files.employee", &b.employee_file_name},
                                                        {"files.payroll", &b.payroll_file_name},
                                                        {"files.company", &b.company_file_name},
                                                        {"files.deposit", &b.deposit_file_name}};
  // Answers 0 for a name the file does not give.
  auto line_of = [&](const std::string& s) {
    auto it = file_lines.find(s);
    return it == file_lines.end() ? 0u : it->second;
  };
  // Compares each pair once, defaults included: employee = "PAYROLL.DAT" clashes with the default
  // payroll name even if payroll is not set.
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (*files[i].second != *files[j].second) continue;
      // The defaults all differ, so at least one name of a clashing pair was given in the file.
      // The problem is placed on the one that was; if both were, on the later in the list above.
      bool at_i = line_of(files[i].first) != 0;
      std::string at = at_i ? files[i].first : files[j].first;
      std::string other = at_i ? files[j].first : files[i].first;
      r.problem(line_of(at), at, "expected a file name different from " + other);
    }
  }

  // A command that was given but refused already has its problem, so only a truly absent one is
  // reported here.
  if (b.printer_device == "command" && !command && command_line == 0)
    r.problem(device_line, "printer.command", "required when printer.device is \"command\"");
  // Nothing is derived before this point. Past it, each value given has passed its check, and
  // command holds a value whenever the device is "command".
  if (!r.ok()) r.fail_first();

  set_names(b, deductions);
  set_types(b, types);
  b.extra_pay_name1 = extra_pay.size() > 0 ? extra_pay[0] : "";
  b.extra_pay_name2 = extra_pay.size() > 1 ? extra_pay[1] : "";

  // For a command the target carries the whole argument list as one text, with a separator between
  // arguments: three arguments give two separators. The folder setting plays no part then.
  if (b.printer_device == "command") {
    std::string joined;
    for (std::size_t i = 0; i < command->size(); ++i) {
      if (i > 0) joined += command_separator;
      joined += (*command)[i];
    }
    b.printer_target = joined;
  } else {
    // A relative folder is placed under the company directory: print in /srv/acme gives
    // /srv/acme/print. One that starts with a slash is taken as it is.
    b.printer_target = folder.front() == '/' ? folder : dir + "/" + folder;
  }

  b.company_dir = dir;
  b.start_token = token_menu_system;
  b.version = package_version;
  b.today_date = today ? *today : today_text(now());
  // Falls back on today_date, so it has to follow the line that sets it; a today given in the
  // settings therefore moves the payroll date too.
  b.payroll_date = payroll_date ? *payroll_date : b.today_date;
  // The state return's wage listing hands control to this program when left.
  b.return_program = "BTRP";
  // Comes last because it needs the accepted file name, and takes the full path because run_pay
  // has not yet changed into the company directory.
  b.last_check_number = last_check_number_of(path, dir + "/" + b.company_file_name);
  return b;
}

}  // namespace bt::pay
