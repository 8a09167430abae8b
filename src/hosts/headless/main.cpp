// egadesk-headless: runs the desktop without a screen, driven by a script.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "hosts/headless/runner.h"

namespace {

constexpr const char* kUsage =
    "usage: egadesk-headless [--script FILE|-] [--snap FILE.png] [--state FILE.json] [--no-mouse]\n"
    "Runs the desktop in the current folder (which holds KAV.CFG), playing the script's input.\n";

bool ReadAll(std::istream& in, std::string& text) {
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

bool ReadScript(const std::string& path, std::string& text) {
  if (path == "-") return ReadAll(std::cin, text);
  std::ifstream in(path, std::ios::binary);
  return in && ReadAll(in, text);
}

int Refuse(const std::string& message) {
  std::cerr << "egadesk-headless: " << message << '\n' << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  headless::Options options;
  std::string scriptPath;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--no-mouse") {
      options.noMouse = true;
    } else if (arg == "--script" || arg == "--snap" || arg == "--state") {
      std::string& into = arg == "--script" ? scriptPath : arg == "--snap" ? options.snapPath : options.statePath;
      if (!value(into) || into.empty()) return Refuse(std::string(arg) + " needs a file name");
    } else {
      return Refuse("unknown option '" + std::string(arg) + "'");
    }
  }

  std::string script;
  if (!scriptPath.empty() && !ReadScript(scriptPath, script)) {
    std::cerr << "egadesk-headless: cannot read script " << scriptPath << '\n';
    return 2;
  }
  headless::Result result = headless::RunScript(script, options);
  std::fwrite(result.output.data(), 1, result.output.size(), stdout);
  std::fflush(stdout);
  if (!result.error.empty()) std::cerr << "egadesk-headless: " << result.error << '\n';
  return result.exitCode;
}
