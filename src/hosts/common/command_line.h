// The command line of both hosts: long options in the `--opt value` and
// `--opt=value` forms, each at most once, and plain words (a folder) after
// them. The usage text is made from the same table the parser reads, so
// what `--help` says is what the program takes.
#pragma once

#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/error.h"

namespace hosts {

// The version both programs report and every recording names.
extern const char* const kVersion;

struct OptionRule {
  const char* name;       // without the dashes: "script"
  const char* valueName;  // "FILE", or nullptr for an option without a value
  const char* help;       // one line for the usage text
};

struct CommandLine {
  std::map<std::string, std::string, std::less<>> options;  // by name; "" for an option without a value
  std::vector<std::string> words;                           // everything that is not an option

  bool Has(std::string_view name) const { return options.find(name) != options.end(); }
  std::string Value(std::string_view name) const {
    auto found = options.find(name);
    return found == options.end() ? std::string() : found->second;
  }
};

// Reads argv[1..]. `--help`/`-h` and `--version` are options like the
// others. An error for an unknown option, a missing or empty value, a value
// given to an option that takes none, or an option given twice. `--` ends
// the options; a separate value that begins with "--" is taken as a missing
// value rather than as a file of that name.
Error ParseCommandLine(int argc, char** argv, std::span<const OptionRule> rules, CommandLine& line);

// A path from the command line, made absolute before the working folder is
// entered so it still names what the person meant; "" and "-" (standard
// output or input) stay as they are.
std::string FromStartFolder(const std::string& path);

// Standard output carries one thing a tool can read: an error when two of
// the `outputs` (option names) are given as "-".
Error OneStandardOutput(const CommandLine& line, std::initializer_list<std::string_view> outputs);
// The option among `outputs` given as "-" ("--state"), "" for none.
std::string StandardOutputOption(const CommandLine& line, std::initializer_list<std::string_view> outputs);

// "usage: PROGRAM SYNOPSIS\nSUMMARY\n\noptions:\n  --opt VALUE  help\n..."
std::string UsageText(std::string_view program, std::string_view synopsis, std::string_view summary,
                      std::span<const OptionRule> rules);

}  // namespace hosts
