/*
 * Turns the argument list into a map of options and a list of plain words, checked in one pass
 * against a table the caller supplies. The same table yields the aligned help text, through the
 * label helper. The standard output checks read the filled CommandLine, so they come after a
 * successful parse. Nothing here prints or exits: `--help` is stored like the rest and the caller
 * acts on it.
 */
#include "hosts/common/command_line.h"

#include <algorithm>
#include <filesystem>

#ifndef EGADESK_VERSION
#define EGADESK_VERSION "unknown"
#endif

namespace hosts {

const char* const kVersion = EGADESK_VERSION;

namespace {

// The result points into the caller's table; nullptr means no rule has that name.
const OptionRule* Find(std::span<const OptionRule> rules, std::string_view name) {
  for (const OptionRule& rule : rules)
    if (name == rule.name) return &rule;
  return nullptr;
}

std::string Label(const OptionRule& rule) {
  std::string label = std::string("--") + rule.name;
  if (rule.valueName) label += std::string(" ") + rule.valueName;
  return label;
}

// What a missing value is called in the message: "a file name" for FILE.
std::string ValueNoun(std::string_view valueName) {
  // A prefix test, so a longer value name that starts with FILE gets this wording too; the others
  // must match exactly.
  if (valueName.starts_with("FILE")) return "a file name";
  if (valueName == "FOLDER") return "a folder name";
  if (valueName == "N") return "a number";
  return "a value";
}

}  // namespace

// Stops at the first error, and `line` then keeps what was read before it.
Error ParseCommandLine(int argc, char** argv, std::span<const OptionRule> rules, CommandLine& line) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // An empty argument and a lone "-" count as words, not options.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-' || (arg == "-")) {
      line.words.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Rewritten before the lookup, so `-h` works only if the table has a "help" rule.
    if (arg == "-h") arg = "--help";
    if (arg.substr(0, 2) != "--") return Error("unknown option '" + std::string(arg) + "'");
    // The states of one option: its name, then its value joined by '=' or
    // standing in the next argument, then the check that it is new.
    std::string_view name = arg.substr(2);
    std::string_view joined;
    bool hasJoined = false;
    // Only the first '=' splits: `--out=a=b` is name "out", value "a=b".
    if (size_t eq = name.find('='); eq != std::string_view::npos) {
      joined = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasJoined = true;
    }
    const OptionRule* rule = Find(rules, name);
    if (!rule) return Error("unknown option '--" + std::string(name) + "'");
    std::string value;
    if (!rule->valueName) {
      if (hasJoined) return Error("--" + std::string(name) + " takes no value");
    } else if (hasJoined) {
      value = joined;
    } else if (i + 1 < argc && std::string_view(argv[i + 1]).substr(0, 2) != "--") {
      // Stepping `i` keeps the value from being read again as a word. A value of "-" or "-5" is
      // accepted here.
      value = argv[++i];
    }
    if (rule->valueName && value.empty())
      return Error("--" + std::string(name) + " needs " + ValueNoun(rule->valueName));
    // emplace leaves an existing entry alone, so the first value stays when a repeat is refused.
    if (!line.options.emplace(std::string(name), value).second)
      return Error("--" + std::string(name) + " given more than once");
  }
  return Error();
}

std::string FromStartFolder(const std::string& path) {
  if (path.empty() || path == "-") return path;
  std::error_code ignored;
  // The error_code form does not throw on failure but gives an empty path, and the original text
  // is returned.
  std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : absolute.string();
}

std::string StandardOutputOption(const CommandLine& line, std::initializer_list<std::string_view> outputs) {
  for (std::string_view name : outputs)
    if (line.Value(name) == "-") return "--" + std::string(name);
  return "";
}

Error OneStandardOutput(const CommandLine& line, std::initializer_list<std::string_view> outputs) {
  std::vector<std::string> dashed;
  for (std::string_view name : outputs)
    if (line.Value(name) == "-") dashed.push_back("--" + std::string(name));
  // An option not given reads as "" and never counts; with three dashed, the message names the
  // first two.
  if (dashed.size() < 2) return Error();
  return Error(dashed[0] + " - and " + dashed[1] +
               " - both ask for standard output, where the two would run together; give one a file");
}

std::string UsageText(std::string_view program, std::string_view synopsis, std::string_view summary,
                      std::span<const OptionRule> rules) {
  size_t width = 0;
  for (const OptionRule& rule : rules) width = std::max(width, Label(rule).size());
  std::string text = "usage: " + std::string(program) + " " + std::string(synopsis) + "\n" + std::string(summary) +
                     "\n\noptions:\n";
  for (const OptionRule& rule : rules) {
    std::string label = Label(rule);
    // `width` is the longest label, so the subtraction cannot wrap. With "--script FILE" (13)
    // longest, "--help" (6) gets 9 spaces.
    text += "  " + label + std::string(width - label.size() + 2, ' ') + rule.help + "\n";
  }
  return text;
}

}  // namespace hosts
