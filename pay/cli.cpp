// The command line, defined once with CLI11: `pay --help` and every
// command's --help come from these definitions. Each command opens the
// company through its settings, does its work and maps what happened onto
// the exit statuses.
#include "pay/cli.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "btrt/file.h"
#include "btrt/run_error.h"
#include "btrt/util.h"
#include "pay/calc.h"
#include "pay/chores/check.h"
#include "pay/chores/company_files.h"
#include "pay/chores/deposits.h"
#include "pay/chores/employees.h"
#include "pay/chores/init.h"
#include "pay/chores/new_year.h"
#include "pay/chores/output_file.h"
#include "pay/chores/pay_run_day.h"
#include "pay/chores/payroll_export.h"
#include "pay/chores/report.h"
#include "pay/demo.h"
#include "pay/settings.h"
#include "shared/block_store.h"
#include "shared/company_lock.h"
#include "shared/start_mend.h"

namespace bt::pay {
namespace {

// Turns the arguments of `pay` into one call of a chore, and the outcome of that chore into an
// exit status. CLI11 stores what it parses in a single Choices, and run_command_line then takes
// the branch of the command that was named, or starts the menu when there was none. Commands on an
// existing company keep one order: find its files, refuse an output path that names one of them,
// take the lock and clear up after earlier runs, then work. This happens inside guarded, which
// turns exceptions into a message and a status. calc stands apart and reads its own arguments.
struct Choices {
  std::string company;
  std::string dir;
  // To the exports an empty path or "-" means standard output; the imports require a path and take
  // "-" as standard input.
  std::string file;
  bool replace = false;
  InitOptions init;
  // Holds MM-DD-YYYY once date_check has rewritten it. Both export-payroll and run store here,
  // which cannot clash because at most one command is parsed.
  std::string date;
  // Zero stands for "not given" here and in quarter: the range checks admit only 1 to 12 and 1 to
  // 4, so the export can test both for truth.
  int month = 0;
  int quarter = 0;
  bool year = false;
  bool all = false;
  ReportRequest report;
  std::string hours;
  bool dry_run = false;
  bool json = false;
};

// Holds the whole input in memory, which serves the deposit rows and the hours file; the employee
// import goes through input_source instead.
std::string read_input(const std::string& path) {
  if (path == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
  auto bytes = btrt::read_whole_file(path);
  return std::string(bytes.begin(), bytes.end());
}

// An import's CSV a piece at a time, so that a large file is never held whole.
CsvSource input_source(const std::string& path) {
  if (path == "-")
    return [](char* buf, std::size_t size) {
      // At the end of the input read() gets fewer bytes than asked and marks the stream as failed,
      // but gcount() still tells how many arrived. With 10 bytes left and room for 4096 the answer
      // is 10; the next call reads nothing and answers 0.
      std::cin.read(buf, static_cast<std::streamsize>(size));
      return static_cast<std::size_t>(std::cin.gcount());
    };
  // The file is opened here and not at the first read, so a path that cannot be opened fails
  // before the import takes the lock. The shared_ptr keeps it open for as long as the reader or a
  // copy of it lives.
  auto file = std::make_shared<btrt::File>(btrt::File::open(path, btrt::File::Mode::read_only));
  // The position lives inside the reader, hence mutable, and advances by what was really read:
  // after pieces of 4096 and 100 bytes the next read starts at 4196.
  return [file, at = std::uint64_t{0}](char* buf, std::size_t size) mutable {
    const std::size_t n = file->read_at(at, std::span(reinterpret_cast<std::uint8_t*>(buf), size));
    at += n;
    return n;
  };
}

std::string source_name(const std::string& path) {
  return path == "-" ? "standard input" : path;
}

// Only a count of 1 takes the singular: 0 gives "0 rows", 1 gives "1 row".
std::string records(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A command's work, with its failures turned into messages and statuses.
int guarded(std::ostream& err, const std::function<int()>& work) {
  // The first handler that matches wins, so the specific types must stand before std::exception.
  // Placed after it, CompanyInUse, which is a runtime_error, would end as exit_failed and lose its
  // own status.
  try {
    return work();
  } catch (const SettingsError& e) {
    err << "pay: " << e.what() << "\n";
    return exit_usage;
  } catch (const CompanyInUse& e) {
    // The message can promise this because hold_company takes the lock before it clears, mends or
    // writes anything: a refused lock ends the command first.
    err << "pay: " << e.what() << " Nothing was changed.\n";
    return exit_company_in_use;
  } catch (const std::exception& e) {
    err << "pay: " << e.what() << "\n";
    return exit_failed;
  }
}

// Every chore holds the company for as long as it reads or writes its files,
// and first clears what an interrupted write of an earlier run left there
// and mends the runs an earlier start left unfinished.
CompanyLock hold_company(const CompanyFiles& files, std::ostream& err, bool check_runs = true) {
  // The lock must come first, since the temporaries and unfinished runs handled below could
  // otherwise belong to a run that is still at work. The caller has to keep the returned lock in a
  // named variable until its work is done; a discarded result would be destroyed at once.
  CompanyLock lock = CompanyLock::take(files.dir);
  std::vector<std::string> names = {files.employee, files.payroll, files.company, files.deposit,
                                    files.dir + "/" + block_file_name};
  // An import through a link writes its temporary beside the link's target.
  for (const std::string* linked : {&files.employee, &files.deposit}) {
    // Only a target that differs from the plain path is added, because the plain path is in names
    // already.
    try {
      if (std::string target = written_path(*linked); target != *linked) names.push_back(target);
    } catch (const ChoreRefused&) {
      // A loop of links: the chore itself says so.
    }
  }
  remove_stale_temporaries(files.dir, names);
  // These lines go to err and not to out, where they would end up among the rows of an export to
  // standard output.
  for (const std::string& line : mend_interrupted_runs(files.payroll, files.company, check_runs))
    err << "pay: " << line << "\n";
  return lock;
}

// Serves both imports: deposits chooses the way of reading, the chore and the file named in the
// closing message, while lock, mode and summary are common to the two.
int import_command(const Choices& c, bool deposits, std::ostream& out, std::ostream& err) {
  return guarded(err, [&] {
    const CompanyFiles files = company_files(c.dir);
    // One of text and csv is filled and the other stays empty, to match the chore called below.
    // Deposits are read completely before the lock is taken, so slow standard input does not keep
    // the company locked. The employee rows are read piece by piece while it is held.
    const std::string text = deposits ? read_input(c.file) : std::string();
    const CsvSource csv = deposits ? CsvSource() : input_source(c.file);
    // No run of the package may write the file while it is replaced.
    CompanyLock lock = hold_company(files, err);
    const ImportMode mode = c.replace ? ImportMode::replace : ImportMode::update;
    ImportSummary s = deposits ? import_deposits(files, text, source_name(c.file), mode)
                               : import_employees(files, csv, source_name(c.file), mode);
    const std::string& target = deposits ? files.deposit : files.employee;
    // The rows imported are the sum of both counts: 3 updated and 2 added print as "5 rows
    // imported (3 updated, 2 new)". The number of records in the file is reported separately.
    out << target << ": " << records(s.updated + s.added, "row", "rows") << " imported ("
        << s.updated << " updated, " << s.added << " new); the file holds "
        << records(s.records, "record", "records") << ".\n";
    return exit_ok;
  });
}

// An export never takes the place of the company's own files.
void refuse_company_file(const CompanyFiles& files, const std::string& path) {
  // Both forms mean standard output, so there is no path to compare.
  if (path.empty() || path == "-") return;
  namespace fs = std::filesystem;
  std::error_code ec;
  // weakly_canonical resolves links and dots, yet accepts a path whose last parts do not exist. A
  // new export file therefore gets through, while a link to the employee file is recognised as
  // that file, which a comparison of the plain strings would miss.
  const fs::path target = fs::weakly_canonical(path, ec);
  for (const std::string& own : {files.employee, files.payroll, files.company, files.deposit,
                                 files.dir + "/" + settings_file_name}) {
    if (target == fs::weakly_canonical(own, ec))
      throw ChoreRefused(path + " is a file of the company itself; export into another file");
  }
}

// Frame of the three exports. run_export gets the company's files and the output, and answers the
// number of records for the message. The path is checked before OutputFile is constructed, so one
// of the company's own files is refused before anything is done to it.
template <typename Export>
int export_command(const Choices& c, const char* what, std::ostream& out, std::ostream& err,
                   Export&& run_export) {
  return guarded(err, [&] {
    const CompanyFiles files = company_files(c.dir);
    refuse_company_file(files, c.file);
    CompanyLock lock = hold_company(files, err);
    OutputFile file(c.file, out);
    std::int64_t n = run_export(files, file);
    // Said only when the CSV went into a file; on standard output the sentence would follow the
    // rows and become part of the data.
    if (!c.file.empty() && c.file != "-")
      out << std::to_string(n) << " " << what << " written to " << c.file << ".\n";
    return exit_ok;
  });
}

// Every call binds DIR to the same c.dir. The empty type name keeps CLI11's type word out of the
// help text.
void add_dir(CLI::App* cmd, Choices& c) {
  cmd->add_option("DIR", c.dir, "the company directory")->required()->type_name("");
}

// Help texts broken into lines of at most 78 characters.
std::string wrapped(const std::string& text) {
  // Takes the text word by word and starts a new line when a blank and the next word would pass
  // 78. With 70 characters in the line, a word of 7 still fits (70 + 1 + 7 = 78) and one of 8
  // moves down. A longer word than 78 is not split but gets a line to itself.
  std::string out, line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > 78) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    // Steps over the blank. After the last word end equals the size of the text, so at passes it
    // and the loop stops.
    at = end + 1;
  }
  return out + line;
}

std::string columns_note(const std::vector<Column>& columns) {
  return "Columns: " + column_names(columns) + ".";
}

}  // namespace

int run_command_line(int argc, const char* const* argv, const RunMenu& run_menu, std::ostream& out,
                     std::ostream& err) {
  // The options added below keep references into c, so it has to live until the parse is over. It
  // is declared before app for that reason and read by the branches afterwards.
  Choices c;
  CLI::App app{wrapped("BRISKTALLY payroll for the 1991 tax year. Without a command, shows the "
                       "main menu for the company in DIR: the directory given with --company, "
                       "else $" +
                       std::string(company_env) +
                       ", else the current directory. The company's settings are DIR/" +
                       settings_file_name + ".") +
                   "\n",
               "pay"};
  // No command at all is valid, as it means the main menu; two in one call are refused by the
  // parser.
  app.require_subcommand(0, 1);
  app.add_option("--company", c.company, "the company directory of the main menu")
      ->type_name("DIR");
  app.footer("Each command tells more with: pay COMMAND --help");

  CLI::App* demo = app.add_subcommand("demo", "write a demo company into a new directory");
  add_dir(demo, c);

  CLI::App* init =
      app.add_subcommand("init", "set up a new company: commented settings, empty files");
  add_dir(init, c);
  // capture_default_str puts the value that c.init.name holds at this moment into the help, so the
  // default is defined in InitOptions alone.
  init->add_option("--name", c.init.name, "the company name (up to 40 characters)")
      ->capture_default_str();
  init->add_option("--state", c.init.state, "the company's two-letter state code")
      ->capture_default_str();

  const std::string employee_columns_note = columns_note(employee_columns());
  CLI::App* import_employees_cmd =
      app.add_subcommand("import-employees", "import employees from a CSV file");
  add_dir(import_employees_cmd, c);
  import_employees_cmd->add_option("FILE", c.file, "the CSV file (UTF-8); - for standard input")
      ->required()
      ->type_name("");
  import_employees_cmd->add_flag(
      "--replace", c.replace,
      "rebuild the employee file from the rows alone (default: rows replace the records of "
      "their employee_number, rows without one are added)");
  import_employees_cmd->footer(wrapped(employee_columns_note +
                                       " Required: last_name, pay_frequency, status. Nothing is "
                                       "written when any row is bad."));

  CLI::App* export_employees_cmd =
      app.add_subcommand("export-employees", "write the employees as CSV");
  add_dir(export_employees_cmd, c);
  export_employees_cmd->add_option("FILE", c.file, "the CSV file (default: standard output)")
      ->type_name("");
  export_employees_cmd->footer(wrapped(
      employee_columns_note +
      " The same columns as the import, so that an export imports back to the identical file."));

  CLI::App* export_payroll_cmd =
      app.add_subcommand("export-payroll", "write the paychecks of a period as CSV");
  add_dir(export_payroll_cmd, c);
  export_payroll_cmd->add_option("FILE", c.file, "the CSV file (default: standard output)")
      ->type_name("");
  // Accepts a date by answering an empty string and rewrites v to the normalised form. It has to
  // be attached with transform(): CLI11 lets a transform change the value, whereas check() would
  // only test it and leave the date as typed. Code that cuts the year out at a fixed place relies
  // on the rewriting.
  const CLI::Validator date_check(
      [](std::string& v) -> std::string {
        std::string d = btrt::normalise_date(v);
        if (d.empty()) return "expected a date MM-DD-YYYY, not \"" + v + "\"";
        v = d;
        return "";
      },
      "");
  auto* date = export_payroll_cmd->add_option("--date", c.date, "the paychecks of one payroll date")
                   ->type_name("MM-DD-YYYY")
                   ->transform(date_check);
  auto* month = export_payroll_cmd->add_option("--month", c.month, "the paychecks of a month")
                    ->type_name("M")
                    ->check(CLI::Range(1, 12));
  auto* quarter =
      export_payroll_cmd->add_option("--quarter", c.quarter, "the paychecks of a quarter")
          ->type_name("Q")
          ->check(CLI::Range(1, 4));
  auto* year =
      export_payroll_cmd->add_flag("--year", c.year, "every paycheck of the year (the default)");
  // An exclusion works in both directions, so each pair is named once: three for the date, two for
  // the month and one for the quarter cover all six pairs of the four options.
  date->excludes(month)->excludes(quarter)->excludes(year);
  month->excludes(quarter)->excludes(year);
  quarter->excludes(year);
  export_payroll_cmd->add_flag("--all", c.all, "deleted paychecks too");
  export_payroll_cmd->footer(wrapped(
      columns_note(payroll_columns()) +
      " Amounts in dollars and cents; hours, pieces, rates, weeks and check numbers as stored."));

  CLI::App* export_deposits_cmd =
      app.add_subcommand("export-deposits", "write the tax deposits as CSV");
  add_dir(export_deposits_cmd, c);
  export_deposits_cmd->add_option("FILE", c.file, "the CSV file (default: standard output)")
      ->type_name("");
  export_deposits_cmd->footer(wrapped(columns_note(deposit_columns())));

  CLI::App* import_deposits_cmd =
      app.add_subcommand("import-deposits", "import tax deposits from a CSV file");
  add_dir(import_deposits_cmd, c);
  import_deposits_cmd->add_option("FILE", c.file, "the CSV file (UTF-8); - for standard input")
      ->required()
      ->type_name("");
  import_deposits_cmd->add_flag(
      "--replace", c.replace,
      "rebuild the deposit file from the rows alone (default: rows replace the records of "
      "their record_number, rows without one are added)");
  import_deposits_cmd->footer(wrapped(columns_note(deposit_columns()) +
                                      " Required: amount, kind, quarter. Nothing is written when "
                                      "any row is bad."));

  CLI::App* check_cmd =
      app.add_subcommand("check", "report damage in the data files, changing nothing");
  add_dir(check_cmd, c);
  check_cmd->footer(wrapped(
      "Reports record counts, lengths that are not whole records, paychecks of employee numbers "
      "outside the employee file, check dates that are not MM-DD-YYYY, amounts that are not "
      "numbers or infinite, and totals that do not add up from their parts to the cent. Exit "
      "status: 0 clean, 1 findings, 2 a file cannot be read."));

  CLI::App* report_cmd = app.add_subcommand(
      "report", "print a report without the screen, as text, PDF or JSON figures");
  report_cmd->add_option("KIND", c.report.kind, "the report (below)")
      ->required()
      ->type_name("")
      ->check(CLI::Validator(
          [](std::string& v) -> std::string {
            // An empty answer accepts the name. The list of kinds is put together only for the
            // refusal.
            if (find_report_kind(v)) return "";
            std::string names;
            for (const auto& k : report_kinds())
              names += (names.empty() ? "" : ", ") + std::string(k.name);
            return "there is no report \"" + v + "\"; the reports are " + names;
          },
          ""));
  add_dir(report_cmd, c);
  auto* report_date =
      report_cmd->add_option("--date", c.report.date, "the date of the report (see below)")
          ->type_name("MM-DD-YYYY")
          ->transform(date_check);
  auto* report_month = report_cmd->add_option("--month", c.report.month, "a month")
                           ->type_name("M")
                           ->check(CLI::Range(1, 12));
  auto* report_quarter = report_cmd->add_option("--quarter", c.report.quarter, "a quarter")
                             ->type_name("Q")
                             ->check(CLI::Range(1, 4));
  auto* report_year = report_cmd->add_flag("--year", c.report.year, "the whole year");
  report_date->excludes(report_month)->excludes(report_quarter)->excludes(report_year);
  report_month->excludes(report_quarter)->excludes(report_year);
  report_quarter->excludes(report_year);
  report_cmd->add_option("--employee", c.report.employee, "one employee's number")
      ->type_name("N")
      ->check(CLI::Range(1, 32767));
  report_cmd
      ->add_option("--mode", c.report.mode,
                   "the W-2 forms' paper: 1 the screen's layout, 2 continuous forms, 3 IRS "
                   "sheets, 4 substitute forms on plain paper (default), 6 laser sheets")
      ->type_name("1|2|3|4|6")
      ->check(CLI::IsMember({1, 2, 3, 4, 6}));
  report_cmd
      ->add_option("--kind", c.report.summary,
                   "which summary: pay, hours, deduction, tax, misc or consolidated")
      ->type_name("KIND")
      ->check(CLI::IsMember({"pay", "hours", "deduction", "tax", "misc", "consolidated"}));
  report_cmd
      ->add_option("--state", c.report.state, "the state of the return (default: the company's)")
      ->type_name("XX");
  report_cmd->add_option("--out", c.report.out, "the output file (default: standard output)")
      ->type_name("FILE");
  report_cmd
      ->add_option("--archive", c.report.archive,
                   "the year kept by pay new-year (its paychecks and deposits)")
      ->type_name("YEAR")
      ->check(CLI::Range(1900, 2099));
  report_cmd
      ->add_option("--format", c.report.format,
                   "text: the printed pages; pdf: the same pages as the PDF printer lays them "
                   "out; json: the report's figures by name")
      ->type_name("text|pdf|json")
      ->transform(CLI::CheckedTransformer(std::map<std::string, ReportFormat>{
          {"text", ReportFormat::text}, {"pdf", ReportFormat::pdf}, {"json", ReportFormat::json}}));
  {
    std::string kinds = "Reports:\n";
    for (const auto& k : report_kinds()) {
      std::string line = "  " + std::string(k.name);
      // Pads the name to a column of 20 but leaves at least one blank. With the two blanks in
      // front, a name of 5 letters makes 7 and is filled up to 20; one of 18 makes 20 and grows to
      // 21, so it never touches its description.
      line.resize(std::max<std::size_t>(line.size() + 1, 20), ' ');
      kinds += line + std::string(k.what);
      // options is a set of bits, so the note about the date appears only for the kinds that have
      // option_date set.
      if (k.options & option_date) kinds += "; --date: " + std::string(k.date_meaning);
      kinds += "\n";
    }
    // Only the closing paragraph goes through wrapped, which breaks at blanks and counts a newline
    // as an ordinary character. The table above it would come out with its lines broken in the
    // wrong places.
    report_cmd->footer(kinds + wrapped("An option a report does not take is refused. The pages "
                                       "are the printout of the report exactly as the programs "
                                       "print it; nothing is written when the report fails."));
  }

  CLI::App* run_cmd = app.add_subcommand(
      "run", "make the paychecks of a payroll date for every active employee at once");
  add_dir(run_cmd, c);
  run_cmd->add_option("--date", c.date, "the payroll date")
      ->required()
      ->type_name("MM-DD-YYYY")
      ->transform(date_check);
  run_cmd->add_option("--hours", c.hours, "the hours of the hourly and piece workers (CSV)")
      ->type_name("FILE.csv");
  run_cmd->add_flag("--dry-run", c.dry_run, "show the paychecks without writing anything");
  // The transformer turns the word into the bool: "json" sets it, "text" clears it, and without
  // the option the false from Choices selects text.
  run_cmd->add_option("--format", c.json, "text: lines and totals; json: the same by name")
      ->type_name("text|json")
      ->transform(
          CLI::CheckedTransformer(std::map<std::string, bool>{{"text", false}, {"json", true}}));
  run_cmd->footer(wrapped(
      "Salaried employees (and pay frequency 360) are paid their salary for the period; hourly "
      "and piece workers need a row in the hours file, whose columns are employee_number and "
      "any of: " +
      column_names(hours_columns()) +
      ". Employees who already have a paycheck for the date are left out, so running it again "
      "makes no second paycheck. A bad hours file is refused as a whole, and nothing is "
      "written."));

  CLI::App* new_year_cmd = app.add_subcommand(
      "new-year", "keep the year's payroll and tax deposits in the archive, then empty them");
  add_dir(new_year_cmd, c);
  new_year_cmd->footer(wrapped(
      "The payroll and tax deposit files are copied to DIR/archive/1991/ first; an archive that "
      "is there already is never overwritten, and then nothing is emptied. pay report KIND DIR "
      "--archive 1991 reads the archived year."));

  // The calculator reads its own arguments.
  CLI::App* calc = app.add_subcommand("calc", "the paycheck calculator: JSON lines in and out");
  // prefix_command ends CLI11's own parsing at calc and leaves what follows in remaining(), so the
  // calculator's options are not refused here as unknown.
  calc->prefix_command();
  // Without a name this removes the help flag, so that `pay calc --help` also reaches the
  // calculator.
  calc->set_help_flag();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A request for help arrives as an exception too, with status 0, and exit() prints the help to
    // out. Real errors go to err, and CLI11's various codes for them all become exit_usage.
    int status = app.exit(e, out, err);
    return status == 0 ? exit_ok : exit_usage;
  }

  if (app.get_subcommands().empty()) {
    // count() tells an option that was given from one left out, which the empty string alone could
    // not. `--company ""` is refused here instead of passing for no option at all.
    if (app.count("--company") && c.company.empty()) {
      err << "pay: --company needs a directory\n";
      return exit_usage;
    }
    return run_menu(app.count("--company") ? std::optional<std::string>(c.company) : std::nullopt);
  }
  if (app.count("--company")) {
    err << "pay: --company is for the main menu; a command names its company directory itself\n"
           "Run with --help for more information.\n";
    return exit_usage;
  }

  // A command converts to true when it was parsed. This branch and init work without hold_company,
  // as there is no company to lock until they have made one.
  if (*demo) {
    return guarded(err, [&] {
      write_demo_company(c.dir);
      out << "The demo company is in " << c.dir << ". Start it with: pay --company " << c.dir
          << "\n";
      return exit_ok;
    });
  }
  if (*init) {
    return guarded(err, [&] {
      init_company(c.dir, c.init);
      out << "A new company is in " << c.dir << ". Fill in " << c.dir << "/" << settings_file_name
          << " (name, address, state rates, deduction names),\nthen import the employees: pay "
             "import-employees "
          << c.dir << " FILE.csv\n";
      return exit_ok;
    });
  }
  if (*import_employees_cmd) return import_command(c, false, out, err);
  if (*import_deposits_cmd) return import_command(c, true, out, err);
  if (*export_employees_cmd)
    return export_command(c, "employees", out, err, [](const CompanyFiles& f, OutputFile& o) {
      return export_employees(f, o);
    });
  if (*export_deposits_cmd)
    return export_command(c, "deposits", out, err, [](const CompanyFiles& f, OutputFile& o) {
      return export_deposits(f, o);
    });
  if (*export_payroll_cmd) {
    // The parser lets at most one of these options through, so the order of the tests does not
    // matter. When none is given, kind keeps the default of PayrollPeriod.
    PayrollPeriod p;
    if (!c.date.empty()) {
      p.kind = PayrollPeriod::Kind::date;
      p.date = c.date;
    } else if (c.month) {
      p.kind = PayrollPeriod::Kind::month;
      p.number = c.month;
    } else if (c.quarter) {
      p.kind = PayrollPeriod::Kind::quarter;
      p.number = c.quarter;
    }
    p.include_deleted = c.all;
    return export_command(c, "paychecks", out, err, [&](const CompanyFiles& f, OutputFile& o) {
      return export_payroll(f, p, o);
    });
  }
  if (*check_cmd) {
    return guarded(err, [&] {
      const CompanyFiles files = company_files(c.dir);
      // Holding the company, the check mends a check run cut short, and
      // says so among its findings.
      CompanyLock lock = hold_company(files, err, false);
      CheckReport report = check_company(files, lock.held());
      print_check_report(report, out);
      // Findings are not exceptions: the status of the report passes through guarded unchanged.
      return report.status();
    });
  }
  if (*report_cmd) {
    // Options that do not suit the kind of report are a wrong command line. They are caught here,
    // outside guarded, to answer exit_usage, and before the company is opened or locked.
    try {
      check_report_request(c.report);
    } catch (const ChoreRefused& e) {
      err << "pay: " << e.what() << "\nRun with --help for more information.\n";
      return exit_usage;
    }
    return guarded(err, [&] {
      const CompanyFiles files = company_files(c.dir);
      refuse_company_file(files, c.report.out);
      CompanyLock lock = hold_company(files, err);
      run_report(files, c.report, out);
      if (!c.report.out.empty() && c.report.out != "-") {
        // The pointer can be used without a test because the validator of KIND has already found
        // this name.
        out << "Written to " << c.report.out << ": " << find_report_kind(c.report.kind)->what
            << ".\n";
      }
      return exit_ok;
    });
  }
  if (*run_cmd) {
    return guarded(err, [&] {
      const CompanyFiles files = company_files(c.dir);
      PayRunRequest request;
      request.date = c.date;
      request.dry_run = c.dry_run;
      if (!c.hours.empty()) {
        // Read before the lock is taken, so that hours arriving on standard input do not keep the
        // company locked.
        request.hours = read_input(c.hours);
        request.hours_name = source_name(c.hours);
      }
      // date_check has made the date MM-DD-YYYY, so the year starts at offset 6: "01-15-1991"
      // gives "1991". Another year only brings a warning, and it goes to err to keep the JSON on
      // out readable for a program.
      if (btrt::text_value(c.date.substr(6)) != 1991)
        err << "pay: the tax tables are for 1991, not " << c.date.substr(6)
            << "; the paychecks are computed with them anyway\n";
      CompanyLock lock = hold_company(files, err);
      const PayRunResult result = run_pay_day(files, load_settings(c.dir), request);
      if (c.json)
        out << pay_run_json(result).dump(2) << "\n";
      else
        print_pay_run(result, out);
      return exit_ok;
    });
  }
  if (*new_year_cmd) {
    return guarded(err, [&] {
      const CompanyFiles files = company_files(c.dir);
      CompanyLock lock = hold_company(files, err);
      const NewYearSummary s = start_new_year(files, 1991);
      out << "The year 1991 is kept in " << s.archive << " ("
          << records(s.paychecks, "paycheck", "paychecks") << ", "
          << records(s.deposits, "deposit", "deposits")
          << "); the payroll and tax deposit files are empty for the new year.\n";
      return exit_ok;
    });
  }
  if (*calc) {
    std::vector<std::string> args = {argc > 0 ? argv[0] : "pay", "calc"};
    for (const auto& a : calc->remaining()) args.push_back(a);
    std::vector<char*> raw;
    // raw points into the strings of args, so args must not grow or change after this loop. The
    // null pointer added behind them ends the list as in a normal argv and is not counted in the
    // size passed on.
    for (auto& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    return calc_main(static_cast<int>(args.size()), raw.data());
  }
  // Each command defined above has its branch, so this is reached only when a new command is added
  // without one.
  return exit_usage;
}

}  // namespace bt::pay
